// A conversation deleted from the list while it answers, with messages
// waiting behind the answer, and a folder emptied while one of its
// conversations answers: through the shipped program's list, checked in the
// database file and after a restart.
#include "sessao.h"
#include "data/banco/db.h"
#include "data/preferencias/store.h"
#include "data/registros/presets.h"
#include "tools/modelos/servidor_de_modelos.h"
#include "ui/lista/lista_de_conversas.h"

#include <tuple>

namespace {

using modelos::Roteiro;
using pessoa::Json;

Json pedaco(const char *texto) {
  return modelos::pedacoDoChat({{"content", texto}});
}

// Two stored conversations, one of them in the folder "Jardim", and the
// welcome screen skipped.
void semear(const QString &suporte) {
  QDir().mkpath(suporte);
  {
    Db db(suporte);
    rodar([](Db &d) -> QCoro::Task<void> { co_await d.db(); }(db));
    rodar(db.fechar());
  }
  SQLite::Database c(QDir(suporte).filePath(Db::nomeDoArquivo).toStdString(), SQLite::OPEN_READWRITE);
  SQLite::Statement conv(c, "INSERT INTO conversations (id, title, projeto, created_at, updated_at) VALUES (?, ?, ?, ?, ?)");
  SQLite::Statement msg(c, "INSERT INTO messages (id, conversation_id, role, status, content_json, created_at, updated_at) "
                           "VALUES (?, ?, ?, 'completed', ?, ?, ?)");
  const qint64 agora = QDateTime::currentMSecsSinceEpoch() - 60000;
  for (const auto &[id, titulo, pasta] : {std::tuple{"apagar-1", "Vai ser apagada", ""},
                                          std::tuple{"jardim-1", "Canteiro de rosas", "Jardim"},
                                          std::tuple{"fica-1", "Esta fica", ""}}) {
    conv.bind(1, id);
    conv.bind(2, titulo);
    conv.bind(3, pasta);
    conv.bind(4, int64_t(agora));
    conv.bind(5, int64_t(agora));
    conv.exec();
    conv.reset();
    // A conversation is listed once it holds messages.
    for (int j = 0; j < 2; ++j) {
      msg.bind(1, std::string(id) + "-" + std::to_string(j));
      msg.bind(2, id);
      msg.bind(3, j ? "assistant" : "user");
      msg.bind(4, Json::array({Json{{"type", "text"}, {"text", j ? "Resposta antiga" : "Pergunta antiga"}}}).dump());
      msg.bind(5, int64_t(agora + j));
      msg.bind(6, int64_t(agora + j));
      msg.exec();
      msg.reset();
    }
  }
  Store store(suporte);
  rodar(store.init());
  rodar(store.gravar(QStringLiteral("pula_boasvindas"), true));
  rodar(store.gravado());
}

class Apagar : public pessoa::Sessao {
protected:
  ListaDeConversas &lista() { return *ListaDeConversas::atual(); }
  QStringList ids() {
    QStringList r;
    for (const lista::Entrada &e : lista().entradas())
      if (e.tipo == lista::TipoDeEntrada::conversa) r << e.conversa.id;
    return r;
  }
  // The stored row's folder, read apart from the program; none when the row is gone.
  std::optional<std::string> pastaGuardada(const std::string &id) {
    QDirIterator it(perfil, {Db::nomeDoArquivo}, QDir::Files, QDirIterator::Subdirectories);
    if (!it.hasNext()) return std::nullopt;
    SQLite::Database db(it.next().toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement q(db, "SELECT IFNULL(projeto, '') FROM conversations WHERE id = ?");
    q.bind(1, id);
    if (!q.executeStep()) return std::nullopt;
    return q.getColumn(0).getString();
  }
  void tocarVisivel(const QString &nome) { ASSERT_TRUE(tela::clicar(janela, visivel(nome))) << nome.toStdString(); }
  bool fechado(const QString &nome) {
    QObject *o = item<QObject>(nome);
    return o && QTest::qWaitFor([&] { return !o->property("visible").toBool(); }, 5000);
  }
  void escolher(const QString &botao, const QString &menu, const QString &valor) {
    tocarVisivel(botao);
    ASSERT_TRUE(tela::aberto(janela, menu, 5000)) << menu.toStdString();
    tocarVisivel(QStringLiteral("menu-") + valor);
    ASSERT_TRUE(fechado(menu));
  }
  void responder(const QString &botao) {
    ASSERT_TRUE(tela::aberto(janela, QStringLiteral("dialogoDaLista"), 5000));
    tocarVisivel(QStringLiteral("dialogo-") + botao);
    ASSERT_TRUE(fechado(QStringLiteral("dialogoDaLista")));
  }
  // Opens the listed conversation and sends a text through the composer.
  void conversarEm(const QString &id, const QString &texto) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return tela::visivel(visivel(QStringLiteral("linha-") + id)); }, 15000)) << id.toStdString();
    tocarVisivel(QStringLiteral("linha-") + id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pagina() && pagina()->conversaId() == id; }, 10000));
    if (tela::visivel(item(QStringLiteral("escolha-conversar")))) tocar(QStringLiteral("escolha-conversar"));
    ASSERT_TRUE(aparece(QStringLiteral("campoDoCompositor")));
    escrever(QStringLiteral("campoDoCompositor"), texto);
    enter();
  }
};

} // namespace

TEST_F(Apagar, NoMeioDaResposta) {
  modelos::ServidorDeModelos modelo;
  ASSERT_TRUE(modelo.iniciar());
  modelo.definirModelos(Json::array({Json{{"id", "m1"}}}));
  modelo.definirPadrao(QStringLiteral("chat"), modelos::ServidorDeModelos::fixture(QStringLiteral("texto_simples")));
  ProviderProfile p = presetById(QStringLiteral("custom"))->toProfile(QStringLiteral("sala"));
  p.name = QStringLiteral("Servidor da sala");
  p.baseUrl = modelo.urlV1();
  p.model = QStringLiteral("m1");
  rodar(AppState::instance().saveProvider(p, QStringLiteral("sk-sala")));
  rodar(AppState::instance().setActiveProvider(p.id));
  ASSERT_TRUE(aparece(QStringLiteral("listaAcoplada"), 15000));
  int terminados = 0;
  QObject::connect(&MotorDeTurno::instance(), &MotorDeTurno::turnoTerminou, janela, [&] { ++terminados; });

  // The folder is emptied while one of its conversations answers; the answer
  // then ends, and the conversation stays out of the folder.
  modelos::Roteiro preso = Roteiro::eventos({pedaco("Plante no outono "), pedaco("e regue pouco")}, false);
  preso.pendurar = true;
  modelo.enfileirar(preso);
  conversarEm(QStringLiteral("jardim-1"), QStringLiteral("Quando plantar rosas?"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return mostra(QStringLiteral("listaDeMensagens"), QStringLiteral("regue pouco")); }, 15000));
  // The folder's menu, by a right click on its header.
  QQuickItem *grupo = visivel(QStringLiteral("grupo-p:Jardim"));
  ASSERT_TRUE(tela::visivel(grupo));
  QTest::mouseClick(janela, Qt::RightButton, {}, grupo->mapToScene(QPointF(grupo->width() / 2, grupo->height() / 2)).toPoint());
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("menuDaPasta"), 5000));
  tocarVisivel(QStringLiteral("menu-excluir"));
  ASSERT_TRUE(fechado(QStringLiteral("menuDaPasta")));
  responder(QStringLiteral("tirar"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return pastaGuardada("jardim-1") == std::optional<std::string>(""); }, 10000));
  tocar(QStringLiteral("compositor-parar"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return terminados == 1 && MotorDeTurno::instance().turnosAndando() == 0; }, 15000));
  EXPECT_EQ(pastaGuardada("jardim-1"), std::optional<std::string>(""));
  ASSERT_TRUE(QTest::qWaitFor([] { return MotorDeTurno::instance().acompanhamentosAndando() == 0; }, 20000));

  // Deleted from the list while it answers, with two messages waiting: the
  // answer stops, the waiting ones are never sent, and nothing of it is left.
  Roteiro lento = Roteiro::eventos({pedaco("Era uma vez "), pedaco("um reino distante")});
  // A long silence before the second event: only a stopped turn ends early.
  lento.pausarEm(int(lento.corpo().indexOf("data:", 1)), 8000);
  modelo.enfileirar(lento);
  const qsizetype pedidosAntes = modelo.pedidos().size();
  conversarEm(QStringLiteral("apagar-1"), QStringLiteral("Conte uma historia longa"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return mostra(QStringLiteral("listaDeMensagens"), QStringLiteral("Era uma vez")); }, 15000));
  for (const char *texto : {"Na fila 1", "Na fila 2"}) {
    escrever(QStringLiteral("campoDoCompositor"), QString::fromLatin1(texto));
    enter();
  }
  // Stored first, then held by the queue.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return filaGuardada().size() == 2 && MotorDeTurno::instance().filaDe(QStringLiteral("apagar-1")).size() == 2;
  }, 10000));
  escolher(QStringLiteral("menuDaLinha-apagar-1"), QStringLiteral("menuDaConversa"), QStringLiteral("delete"));
  responder(QStringLiteral("apagar"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return terminados == 2 && MotorDeTurno::instance().turnosAndando() == 0; }, 15000));
  EXPECT_FALSE(pastaGuardada("apagar-1"));
  EXPECT_TRUE(mensagens("conversation_id = 'apagar-1'").empty());
  EXPECT_TRUE(filaGuardada().isEmpty());
  EXPECT_TRUE(MotorDeTurno::instance().filaDe(QStringLiteral("apagar-1")).isEmpty());
  EXPECT_EQ(modelo.pedidos().size(), pedidosAntes + 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !ids().contains(QStringLiteral("apagar-1")) && ids().contains(QStringLiteral("fica-1")); }, 5000));
  EXPECT_FALSE(AppState::instance().current);
  fotos(QStringLiteral("apagada_no_meio"));
}

// After a restart the deleted conversation and its queue are still gone,
// and the emptied folder's conversation is still out of it.
TEST_F(Apagar, Reaberta) {
  ASSERT_TRUE(aparece(QStringLiteral("listaAcoplada"), 15000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return ids().contains(QStringLiteral("fica-1")); }, 15000));
  EXPECT_FALSE(ids().contains(QStringLiteral("apagar-1")));
  EXPECT_FALSE(pastaGuardada("apagar-1"));
  EXPECT_TRUE(mensagens("conversation_id = 'apagar-1'").empty());
  EXPECT_EQ(pastaGuardada("jardim-1"), std::optional<std::string>(""));
  EXPECT_TRUE(MotorDeTurno::instance().filaDe(QStringLiteral("apagar-1")).isEmpty());
  EXPECT_TRUE(filaGuardada().isEmpty());
}

TEST(PessoaNoPrograma, ApagarEEsvaziarPastaNoMeioDaResposta) {
  if (!qEnvironmentVariableIsEmpty(pessoa::variavelDoPerfil)) GTEST_SKIP();
  if (!pessoa::Ambiente::disponivel()) GTEST_SKIP() << "sem dbus-daemon ou gnome-keyring";
  pessoa::Ambiente ambiente;
  ASSERT_TRUE(ambiente.iniciar()) << ambiente.falha;
  semear(QDir(ambiente.perfil()).filePath(QStringLiteral("suporte")));
  ambiente.sessao(QStringLiteral("Apagar.NoMeioDaResposta"));
  ambiente.sessao(QStringLiteral("Apagar.Reaberta"));
}
