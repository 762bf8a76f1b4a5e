/*
 * Builds a full application window for each test on top of services the test owns, and gives tests
 * the means to find, click, type into and read its items by object name. Process-wide singletons
 * are pointed at the fixture's store, state, projects and permissions before the window opens, and
 * let go of them again in teardown, since they outlive any one test. What a screen asks of the
 * outside world goes through hooks, some answered by real code on the loopback, others by fixed
 * replies or by lists the test reads afterwards. Lookups wait on the event loop because the
 * screens change asynchronously.
 */
#pragma once

// The SSH and folder-sharing screens as a person reaches them: the
// program's own root composition (Main.qml) over a real store, database,
// projects and terminal registry; the screens' hooks reach those, and the
// account's service is the loopback stand-in when a test gives one.

#include "core/conversa/app_state.h"
#include "sync/qb_sync.h"
#include "core/ferramentas/permissoes.h"
#include "core/projetos/conexoes_apagadas.h"
#include "core/projetos/projetos.h"
#include "core/terminal/pseudo_terminal.h"
#include "core/terminal/servidor_de_pasta.h"
#include "core/terminal/teste_da_conexao.h"
#include "data/banco/db.h"
#include "data/preferencias/chaves_conhecidas.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "ui/conta/servicos_da_conta.h"
#include "ui/provedores/servicos_dos_provedores.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/ssh/telas_do_ssh.h"
#include "ui/raiz_na_tela.h"
#include "ui/terminal/painel_do_terminal.h"
#include "ui/zade/servicos_do_zade.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

// Keys with their text, as a keyboard sends them (QTest types into widgets
// only).
inline void teclar(QWindow *janela, const QString &texto) {
  // The key code is 0, so only the event's text says what was typed, and a handler that looks for
  // a particular key sees none. "111111" becomes twelve events, each delivered before the next is
  // made.
  for (const QChar c : texto) {
    QKeyEvent desce(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(janela, &desce);
    QKeyEvent sobe(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(janela, &sobe);
  }
}

// A derived fixture changes the theme through modo(); a test changes behaviour by setting the
// plain fields or replacing single hooks after SetUp.
class RaizDoSsh : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    tela::prepararGraficos();
    cofre = std::make_shared<CofreEmMemoria>();
    store = std::make_unique<Store>(pastas.suporte, cofre);
    rodar(store->init());
    db = std::make_unique<Db>(pastas.suporte);
    estado = std::make_unique<AppState>(*store, *db);
    projetos = std::make_unique<Projetos>(store.get());
    Projetos::instalar(projetos.get());
    permissoes = std::make_unique<Permissoes>(*store);
    rodar(permissoes->definir(Capacidade::terminalLocal, Permissao::permitir));
    rodar(permissoes->definir(Capacidade::terminalSsh, Permissao::permitir));
    ServicosDoTerminal &s = Terminais::instance().servicos;
    // Copied before the assignments below, which go through a reference and change the live
    // singleton at once.
    _servicosAntes = s;
    s.store = store.get();
    s.permissoes = permissoes.get();
    s.chaves = &chaves;
    s.shell = shellLocal();
    s.pastaDeTrabalho = [this] { return temporaria(); };
    // Sharing stays on this machine. A test that needs the search to answer sets its own search
    // port before it starts sharing.
    servidorDePasta.endereco = QHostAddress(QHostAddress::LocalHost);
    servidorDePasta.portaDaProcura = 0;
    servidorDePasta.nomeDoAparelho = [] { return QStringLiteral("mesa"); };
    ligarGanchos(TelasDoSsh::instance().ganchos);

    ServicosDaConta::instance().ganchos = GanchosDaConta();

    ServicosDosProvedores::instance().ganchos = GanchosDosProvedores();
    ServicosDaConta::instance().ganchos.estado = [this]() -> AppState & { return *estado; };
    ServicosDosProvedores::instance().ganchos.estado = [this]() -> AppState & { return *estado; };
    // Kept so teardown can put back what was there, while the account and provider hooks are
    // simply reset to empty ones.
    _zade = ServicosDoZade::instance().ganchos;
    ServicosDoZade::instance().ganchos = GanchosDoZade();
    ServicosDoZade::instance().ganchos.estado.configurado = [] { return true; };

    // Opened last, so the first bindings already find every hook in place. When this fails the
    // test body is skipped but TearDown still runs, which is why the window and the store are
    // checked for null there.
    janela = tela::abrirRaiz(motor, controle, avisosDoQml, QSize(1180, 800), modo());
    ASSERT_TRUE(janela);
  }
  void TearDown() override {
    // One QML warning during the test is enough to fail it, even if every expectation in the body
    // held.
    EXPECT_TRUE(avisosDoQml.isEmpty()) << avisosDoQml.join(u'\n').toStdString();
    controle.fecharPagina();
    if (janela) tela::assentar(janela);
    // Terminals close while the services still point at this fixture's store and permissions;
    // those are put back only further down.
    rodar(Terminais::instance().fecharTodos());
    rodar(servidorDePasta.desligar());
    motor.deleteLater();
    ControleDaTela::instalar(nullptr);
    // The hooks capture this fixture, so leaving them in the singleton would let a later call
    // reach a destroyed object.
    TelasDoSsh::instance().ganchos = GanchosDoSsh();
    Terminal::confirmarIdentidade = nullptr;
    Terminais::instance().servicos = _servicosAntes;
    ServicosDoZade::instance().ganchos = _zade;
    ServicosDaConta::instance().ganchos = GanchosDaConta();
    ServicosDosProvedores::instance().ganchos = GanchosDosProvedores();
    Projetos::instalar(nullptr);
    if (store) rodar(store->gravado());
    ComPastas::TearDown();
  }

  // Also ends the name of each picture, so the same step under "claro" and "escuro" gives two
  // separate pictures.
  virtual QString modo() const { return QStringLiteral("claro"); }

  // The screens reach the test's own services; the account's service is
  // `baseDoServico` with the stand-in's key, none while it is empty.
  void ligarGanchos(GanchosDoSsh &g) {
    // The spelled-out reference return matters here and below: without it the lambda would return
    // by value.
    g.estado = [this]() -> AppState & { return *estado; };
    g.projetos = [this]() -> Projetos & { return *projetos; };
    g.terminais = []() -> Terminais & { return Terminais::instance(); };
    g.servidorDePasta = [this]() -> ServidorDePasta & { return servidorDePasta; };
    g.esteComputador = [] { return QStringLiteral("pc-de-teste"); };
    g.conta = [this]() -> std::optional<QString> { return conta; };
    // The address is read at each call, so a test may set it after the window is open.
    g.servico = [this]() -> QCoro::Task<std::optional<ContaDoServico>> {
      if (baseDoServico.isEmpty()) co_return std::nullopt;
      co_return ContaDoServico{baseDoServico, QStringLiteral("chave-da-casa"),
                               std::make_shared<QbSync>(baseDoServico, QStringLiteral("chave-da-casa"), std::chrono::seconds(20))};
    };
    g.conectarProjetoRemoto = [](QString, QString, bool) -> QCoro::Task<bool> { co_return false; };
    // The fixed last argument keeps the result the same from run to run.
    g.esquecerConexao = [this](Projeto p) { return esquecerConexao(*projetos, *store, std::move(p), 1700000000); };
    g.sincronizarEspaco = []() -> QCoro::Task<void> { co_return; };
    g.abrirConversa = [this](QString id) -> QCoro::Task<void> {
      abertas << id;
      co_return;
    };
    g.escolherArquivo = [this](QString) -> QCoro::Task<std::optional<QString>> { co_return arquivoEscolhido; };
    g.copiar = [this](QString t) { copiados << t; };
    g.aviso = [this](QString t) { barras << t; };
    g.testar = [this](Servidor s, std::optional<QString> senha, std::optional<QString> frase) {
      return testarConexao(std::move(s), std::move(senha), std::move(frase), &chaves);
    };
    // Finds nobody until a test puts its own search here; pairing, on the line below, is the real
    // client.
    g.procurar = []() -> QCoro::Task<QList<AparelhoNaRede>> { co_return QList<AparelhoNaRede>{}; };
    g.parear = [](QString codigo, QString host, int porta) { return ClienteDePasta::parear(codigo, host, porta); };
    g.fecharPastaEmRede = [this](QString nome) { fechadas << nome; };
  }

  // Null while the item is missing or hidden. Look it up again after each step instead of keeping
  // the pointer, since a list may rebuild its items.
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  bool esperarItem(const QString &nome, int ms = 10000) {
    return QTest::qWaitFor([&] { return item(nome) != nullptr; }, ms);
  }
  bool clicar(const QString &nome) {
    if (!esperarItem(nome)) return false;
    return tela::clicar(janela, item(nome));
  }
  // Types into the field as a person does: focus, then keys.
  bool digitar(const QString &nome, const QString &texto) {
    if (!esperarItem(nome)) return false;
    QQuickItem *campo = item(nome);
    // The keys are sent to the window, so the focus alone decides which field receives them.
    campo->forceActiveFocus();
    // Clears what an earlier try left; otherwise a second six-digit code could end up as twelve
    // characters.
    QMetaObject::invokeMethod(campo, "selectAll");
    QTest::keyClick(janela, Qt::Key_Delete);
    teclar(janela, texto);
    tela::assentar(janela);
    return true;
  }
  // Connects with nobody to ask about the host's key: a new one is taken.
  static void conectarSemPerguntar(Terminal &t, const Servidor &s, std::optional<QString> senha = std::nullopt) {
    // The question is shared by the whole process, so it is put back on both ways out, including
    // when the connection throws.
    const auto pergunta = Terminal::confirmarIdentidade;
    Terminal::confirmarIdentidade = nullptr;
    try {
      rodar(t.conectar(s, std::nullopt, std::move(senha)));
    } catch (...) {
      Terminal::confirmarIdentidade = pergunta;
      throw;
    }
    Terminal::confirmarIdentidade = pergunta;
  }
  // The title of an open dialog, found by name.
  QString tituloDe(const QString &dialogo) const {
    // An empty answer means either no such dialog or a dialog without a title.
    QObject *d = tela::achar(janela, dialogo);
    return d ? d->property("title").toString() : QString();
  }
  QString texto(const QString &nome) const {
    QQuickItem *i = item(nome);
    if (!i) return {};
    // A chip (Pastilha) holds its words in "texto".
    const QVariant t = i->property("text");
    // Falls back only when the item has no "text" property at all; an empty "text" is still the
    // answer.
    return (t.isValid() ? t : i->property("texto")).toString();
  }
  bool esperarTexto(const QString &nome, const std::function<bool(const QString &)> &certo, int ms = 15000) {
    // The item is checked as well because texto() gives an empty string for a missing one, which a
    // condition that accepts empty text would take as a match. The condition runs many times, so
    // it should have no side effects.
    return QTest::qWaitFor([&] { return item(nome) && certo(texto(nome)); }, ms);
  }
  void foto(const QString &nome) {
    tela::assentar(janela);
    tela::foto(janela, QStringLiteral("ssh_") + nome + u'_' + modo());
  }
  // Every control a screen reader reaches under the item has a name.
  QStringList semNome(QQuickItem *raiz) const {
    QStringList r;
    tela::arvore(QAccessible::queryAccessibleInterface(raiz), [&](QAccessibleInterface *i) {
      const QAccessible::Role papel = i->role();
      const bool controle = papel == QAccessible::Button || papel == QAccessible::EditableText ||
                            papel == QAccessible::CheckBox || papel == QAccessible::ListItem ||
                            papel == QAccessible::MenuItem;
      // A name made only of spaces counts as missing, and invisible controls are passed over. Each
      // entry reads objectName/class, so an empty list means every control checked has a name.
      if (controle && !i->state().invisible && i->text(QAccessible::Name).trimmed().isEmpty())
        r << (i->object() ? i->object()->objectName() + u'/' + QString::fromLatin1(i->object()->metaObject()->className())
                          : QStringLiteral("?"));
    });
    return r;
  }

  // The same for an open dialog: its content and its buttons.
  QStringList dialogoSemNome(const QString &nome) const {
    QObject *d = tela::achar(janela, nome);
    // A missing dialog gives a non-empty list, so a test that expects no entries fails instead of
    // passing on nothing.
    if (!d) return {QStringLiteral("sem o diálogo ") + nome};
    return semNome(d->property("contentItem").value<QQuickItem *>()) + semNome(d->property("footer").value<QQuickItem *>());
  }

  // Members are destroyed in reverse order, so the state, projects and permissions go before the
  // store and database they were built on. Keep that order when adding one.
  std::shared_ptr<CofreEmMemoria> cofre;
  std::unique_ptr<Store> store;
  std::unique_ptr<Db> db;
  std::unique_ptr<AppState> estado;
  std::unique_ptr<Projetos> projetos;
  std::unique_ptr<Permissoes> permissoes;
  ChavesConhecidas chaves;
  ServidorDePasta servidorDePasta;
  ControleDaTela controle{false};
  QQmlApplicationEngine motor;
  QQuickWindow *janela = nullptr;
  QStringList avisosDoQml;

  // By default there is an account but no service address, so the account hook answers while the
  // service hook gives none.
  std::optional<QString> conta = QStringLiteral("conta-1");
  QString baseDoServico;
  std::optional<QString> arquivoEscolhido;
  // Filled by the hooks in call order and never cleared here, so a test compares against
  // everything since its start.
  QStringList abertas, copiados, barras, fechadas;

private:
  ServicosDoTerminal _servicosAntes;
  GanchosDoZade _zade;
};
