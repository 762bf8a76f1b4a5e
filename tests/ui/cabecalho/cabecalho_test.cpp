/*
 * Drives the conversation menu's model without a window, over a real database seeded with one
 * conversation and four messages. The fixture's hooks read that database or note each request in
 * passos and copiado, with janela and renomeia setting the answers two of them give. A test builds
 * a model with modelo(), awaits abrir() where it needs the entries, then awaits escolher() or
 * renomear() and checks the signals and recorded requests.
 */
#include "data/banco/db.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "ui/tela.h"
#include "ui/zade/cabecalho/menu_da_conversa.h"

#include <QCoroTimer>
#include <QQmlEngine>
#include <QTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A real database with a stored conversation, and the menu's hooks over it
// recording what the menu asks of the state and the shell.
class ComMenu : public ComPastas {
protected:
  // The base fixture goes first because the database is opened in the folder suporte() returns.
  void SetUp() override {
    ComPastas::SetUp();
    db = std::make_unique<Db>(suporte());
    Conversation c;
    c.id = QStringLiteral("c1");
    c.title = QStringLiteral("Roteiro da viagem");
    c.projeto = QStringLiteral("Viagens");
    c.createdAt = c.updatedAt = 1'780'000'000'000;
    rodar(db->upsertConversation(c));
    int n = 0;
    // Two messages the copied text must keep, each preceded by one it must leave out. They get ids
    // m1 to m4 and times one step apart, so their order is fixed.
    for (const auto &[papel, texto] : std::initializer_list<std::pair<const char *, const char *>>{
             {"system", "instruções"}, {"user", "Oi"}, {"tool", "saída"}, {"assistant", "Olá! Vamos?"}}) {
      Message m;
      m.id = QStringLiteral("m") + QString::number(++n);
      m.conversationId = c.id;
      m.role = QString::fromLatin1(papel);
      m.parts = {ContentPart::text(QString::fromUtf8(texto))};
      m.createdAt = m.updatedAt = c.createdAt + n;
      rodar(db->upsertMessage(m));
    }
    g.banco.conversa = [this](QString id) { return db->getConversation(id); };
    g.banco.mensagens = [this](QString id) { return db->listMessages(id); };
    // Nothing is held in memory, so title and pin state can only come from the database hooks.
    g.estado.naMemoria = [](QString) { return std::optional<Conversation>(); };
    g.estado.fixar = [this](QString id, bool f) -> QCoro::Task<bool> {
      passos << QStringLiteral("fixar %1 %2").arg(id).arg(f);
      co_return true;
    };
    // The request is noted even when it is refused, and renomeia is read at call time, so a test
    // can turn refusal on after the model exists.
    g.estado.renomear = [this](QString id, QString t) -> QCoro::Task<bool> {
      passos << QStringLiteral("renomear %1 %2").arg(id, t);
      co_return renomeia;
    };
    g.estado.copiar = [this](QString t) { copiado = t; };
    g.janelas.abrir = [this](QString id) {
      passos << QStringLiteral("janela ") + id;
      return janela;
    };
  }
  // Closing is awaited before the object is destroyed, and both come before the base fixture
  // cleans up. The null check covers a SetUp that stopped before creating the database.
  void TearDown() override {
    if (db) rodar(db->fechar());
    db.reset();
    ComPastas::TearDown();
  }
  // Gives the model its hooks before its conversation id and does not open it. The model receives
  // the address of g, so it must not outlive the fixture; tests keep it in a local variable.
  std::unique_ptr<ModeloDoMenuDaConversa> modelo(const QString &id) {
    auto m = std::make_unique<ModeloDoMenuDaConversa>();
    m->usarGanchos(&g);
    m->definirConversaId(id);
    return m;
  }
  // Flattens the menu to its values in order, with "|" for a divider, so that one list comparison
  // checks entries, order and grouping together.
  static QStringList valores(const ModeloDoMenuDaConversa &m) {
    QStringList r;
    for (const QVariant &v : m.itens()) {
      const QVariantMap i = v.toMap();
      r << (i.value(QStringLiteral("divisor")).toBool() ? QStringLiteral("|") : i.value(QStringLiteral("valor")).toString());
    }
    return r;
  }
  // A value that is not in the menu gives an empty string, so a missing entry fails the comparison
  // with its expected label.
  static QString rotulo(const ModeloDoMenuDaConversa &m, const QString &valor) {
    for (const QVariant &v : m.itens())
      if (v.toMap().value(QStringLiteral("valor")) == valor) return v.toMap().value(QStringLiteral("rotulo")).toString();
    return {};
  }

  std::unique_ptr<Db> db;
  GanchosDoMenuDaConversa g;
  QStringList passos;
  QString copiado;
  bool renomeia = true;
  ResultadoJanelaFlutuante janela = ResultadoJanelaFlutuante::abriu;
};

} // namespace

TEST_F(ComMenu, EntradasDependemDaConversaEDoQueExiste) {
  // avisos and compartilhar become properties of the model, while mosaico and equipe decide what
  // the hooks offer.
  struct Caso {
    const char *nome;
    QString id;
    bool avisos, compartilhar, mosaico, equipe;
    QStringList valores;
  };
  const QString c1 = QStringLiteral("c1");
  // Without a conversation, "avisos" stands alone with no divider. With one, it comes last behind
  // a second divider.
  const QList<Caso> casos = {
      {"nova sem avisos", QString(), false, false, false, false, {}},
      {"nova com avisos", QString(), true, false, false, false, {QStringLiteral("avisos")}},
      {"conversa, só o que existe", c1, false, false, false, false,
       {QStringLiteral("nome"), QStringLiteral("pin"), QStringLiteral("|"), QStringLiteral("copiar"), QStringLiteral("janela")}},
      {"conversa com tudo", c1, true, true, true, true,
       {QStringLiteral("nome"), QStringLiteral("pin"), QStringLiteral("|"), QStringLiteral("lado"), QStringLiteral("share"),
        QStringLiteral("pessoas"), QStringLiteral("equipe"), QStringLiteral("copiar"), QStringLiteral("janela"),
        QStringLiteral("|"), QStringLiteral("avisos")}},
  };
  for (const Caso &c : casos) {
    // An empty function means there is no mosaic. The side chat hook is set in every case, so only
    // this one decides whether "lado" appears. The team entries work alike: their actions are
    // always set and the two pode hooks decide.
    g.area.abrirNoMosaico = c.mosaico ? std::function<void(QString)>([](QString) {}) : nullptr;
    g.estado.novoChatLateral = [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    g.equipe.podeAdicionarPessoas = g.equipe.podeCompartilharComEquipe = [e = c.equipe] { return e; };
    g.equipe.compartilharConversa = g.equipe.compartilharComEquipe = [](QString) {};
    auto m = modelo(c.id);
    m->setProperty("comAvisos", c.avisos);
    m->setProperty("comCompartilhar", c.compartilhar);
    // The spy has to be attached before abrir() or it would miss the signal, which is expected
    // once even when the menu ends up empty.
    QSignalSpy pronto(m.get(), &ModeloDoMenuDaConversa::pronto);
    rodar(m->abrir());
    EXPECT_EQ(pronto.size(), 1) << c.nome;
    EXPECT_EQ(valores(*m), c.valores) << c.nome;
  }
}

TEST_F(ComMenu, AvisosNaoLidosNaDicaNoRotuloENoSino) {
  auto m = modelo(QString());
  m->setProperty("comAvisos", true);
  rodar(m->abrir());
  EXPECT_EQ(m->dica(), QStringLiteral("Mais opções da conversa"));
  EXPECT_EQ(rotulo(*m, QStringLiteral("avisos")), QStringLiteral("Meus avisos"));
  EXPECT_EQ(m->itens().first().toMap().value(QStringLiteral("icone")).toString(), QStringLiteral("sino"));
  // The count changes after the first opening, so the menu is opened again before the label and
  // icon are compared.
  m->definirNaoLidas(3);
  rodar(m->abrir());
  EXPECT_EQ(m->dica(), QStringLiteral("Mais opções da conversa · Meus avisos (3)"));
  EXPECT_EQ(rotulo(*m, QStringLiteral("avisos")), QStringLiteral("Meus avisos (3)"));
  EXPECT_EQ(m->itens().first().toMap().value(QStringLiteral("icone")).toString(), QStringLiteral("sinoAtivo"));
  QSignalSpy avisos(m.get(), &ModeloDoMenuDaConversa::abrirAvisos);
  rodar(m->escolher(QStringLiteral("avisos")));
  EXPECT_EQ(avisos.size(), 1);
  rodar(m->escolher(QStringLiteral("copiar")));  // nothing else works without a conversation
  EXPECT_TRUE(copiado.isEmpty());
}

// Pinned from another window: the stored flag decides the label and the change.
TEST_F(ComMenu, FixarLeOBancoACadaAbertura) {
  auto m = modelo(QStringLiteral("c1"));
  rodar(m->abrir());
  EXPECT_EQ(rotulo(*m, QStringLiteral("pin")), QStringLiteral("Fixar"));
  // This write goes straight to the database, past the model, as another window's would.
  Conversation c = *rodar(db->getConversation(QStringLiteral("c1")));
  c.pinned = true;
  rodar(db->upsertConversation(c));
  rodar(m->abrir());
  EXPECT_EQ(rotulo(*m, QStringLiteral("pin")), QStringLiteral("Desafixar"));
  rodar(m->escolher(QStringLiteral("pin")));
  // The stored flag is true, so the request is for false, which arg() writes as 0.
  EXPECT_EQ(passos, QStringList{QStringLiteral("fixar c1 0")});
}

// Renaming takes two steps: choosing "nome" only emits pedirNome with the stored title, and
// renomear() then applies the text it is given.
TEST_F(ComMenu, RenomearComecaNoTituloGuardadoEIgnoraNomeEmBranco) {
  auto m = modelo(QStringLiteral("c1"));
  rodar(m->abrir());
  QSignalSpy pedido(m.get(), &ModeloDoMenuDaConversa::pedirNome);
  rodar(m->escolher(QStringLiteral("nome")));
  ASSERT_EQ(pedido.size(), 1);
  EXPECT_EQ(pedido.first().first().toString(), QStringLiteral("Roteiro da viagem"));
  // Only spaces leave nothing after trimming, so the hook is not called. The next call shows that
  // a real name loses its outer spaces but keeps the inner one.
  rodar(m->renomear(QStringLiteral("   ")));
  EXPECT_TRUE(passos.isEmpty());
  rodar(m->renomear(QStringLiteral("  Férias 2027 ")));
  EXPECT_EQ(passos, QStringList{QStringLiteral("renomear c1 Férias 2027")});
  // A refused rename says so on the page.
  renomeia = false;
  QSignalSpy aviso(m.get(), &ModeloDoMenuDaConversa::aviso);
  rodar(m->renomear(QStringLiteral("outro")));
  ASSERT_EQ(aviso.size(), 1);
  EXPECT_EQ(aviso.first().first().toString(), QStringLiteral("Não foi possível renomear a conversa."));
}

TEST_F(ComMenu, CopiarDeixaDeForaMensagensDoSistemaEDasFerramentas) {
  auto m = modelo(QStringLiteral("c1"));
  rodar(m->abrir());
  rodar(m->escolher(QStringLiteral("copiar")));
  // Of the four messages, m2 and m4 remain. Each is an author line followed by its text, and the
  // rule stands between them but not after the last.
  EXPECT_EQ(copiado, QStringLiteral("Você\nOi\n\n---\n\nVexora\nOlá! Vamos?"));
}

TEST_F(ComMenu, NovaJanelaQueNaoAbreDizOuUsaADoChamador) {
  // Both refusals lead to the same notice and success to none. Each round has a new model and spy,
  // so the counts start from zero. escolher() is called here without abrir() first.
  for (ResultadoJanelaFlutuante r : {ResultadoJanelaFlutuante::limite, ResultadoJanelaFlutuante::jaAberta,
                                     ResultadoJanelaFlutuante::abriu}) {
    janela = r;
    auto m = modelo(QStringLiteral("c1"));
    QSignalSpy aviso(m.get(), &ModeloDoMenuDaConversa::aviso);
    rodar(m->escolher(QStringLiteral("janela")));
    EXPECT_EQ(aviso.size(), r == ResultadoJanelaFlutuante::abriu ? 0 : 1) << int(r);
    if (!aviso.isEmpty())
      EXPECT_EQ(aviso.first().first().toString(), QStringLiteral("Não consegui abrir esta conversa em outra janela."));
  }
  // The loop left three window requests behind. Clearing them lets the empty list below prove that
  // the hook was not used when janelaPropria is set.
  passos.clear();
  auto m = modelo(QStringLiteral("c1"));
  m->setProperty("janelaPropria", true);
  QSignalSpy propria(m.get(), &ModeloDoMenuDaConversa::abrirJanela);
  rodar(m->escolher(QStringLiteral("janela")));
  EXPECT_EQ(propria.size(), 1);
  EXPECT_TRUE(passos.isEmpty());
}

// The side chat lands beside the main one; a button gone meanwhile drops it.
TEST_F(ComMenu, ChatLateralVaiParaOMosaicoSeOBotaoAindaExiste) {
  QStringList mosaico;
  g.area.abrirNoMosaico = [&](QString id) { mosaico << id; };
  // The id of the source conversation is built into the new one, so "lado-de-c1" shows both that
  // c1 was passed in and that the result reached the mosaic.
  g.estado.novoChatLateral = [](QString de) -> QCoro::Task<std::optional<QString>> {
    co_return QStringLiteral("lado-de-") + de;
  };
  auto m = modelo(QStringLiteral("c1"));
  rodar(m->escolher(QStringLiteral("lado")));
  EXPECT_EQ(mosaico, QStringList{QStringLiteral("lado-de-c1")});

  std::function<void()> soltar;
  // The zero timer destroys the model while this hook is still waiting its millisecond, so the new
  // id arrives with no model left. The timer's context object lives in the coroutine, so the timer
  // is dropped if the coroutine ends first.
  g.estado.novoChatLateral = [&](QString) -> QCoro::Task<std::optional<QString>> {
    QObject sinal;
    QTimer::singleShot(0, &sinal, [&] { soltar(); });
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    co_return QStringLiteral("tarde");
  };
  auto outro = modelo(QStringLiteral("c1"));
  soltar = [&] { outro.reset(); };
  // The task is kept apart from the model, so it can still be awaited after the model is gone.
  auto t = outro->escolher(QStringLiteral("lado"));
  rodar(std::move(t));
  // Had the late result been used, "tarde" would follow as a second entry.
  EXPECT_EQ(mosaico, QStringList{QStringLiteral("lado-de-c1")});
}
