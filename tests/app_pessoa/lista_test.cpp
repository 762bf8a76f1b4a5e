// The conversation list of the shipped program over a profile of 10,000
// conversations in 200 folders: grouped, paged, searched by a word in a
// message, and a conversation renamed, moved to a new folder, pinned and
// another deleted through the real root view, each stored and still so
// after a restart.
#include "sessao.h"
#include "data/banco/db.h"
#include "data/preferencias/store.h"
#include "ui/lista/lista_de_conversas.h"

namespace {

using pessoa::Json;

constexpr int conversas = 10000;
constexpr int pastas = 200;

// Written before the program first opens the profile: the program's own
// schema, then the rows in one transaction, and the welcome screen skipped.
void semear(const QString &suporte) {
  QDir().mkpath(suporte);
  {
    Db db(suporte);
    rodar([](Db &d) -> QCoro::Task<void> { co_await d.db(); }(db));
    rodar(db.fechar());
  }
  SQLite::Database c(QDir(suporte).filePath(Db::nomeDoArquivo).toStdString(), SQLite::OPEN_READWRITE);
  SQLite::Transaction t(c);
  SQLite::Statement conv(c, "INSERT INTO conversations (id, title, projeto, created_at, updated_at, pinned) "
                            "VALUES (?, ?, ?, ?, ?, ?)");
  SQLite::Statement msg(c, "INSERT INTO messages (id, conversation_id, role, content_json, created_at, updated_at) "
                           "VALUES (?, ?, ?, ?, ?, ?)");
  const qint64 agora = QDateTime::currentMSecsSinceEpoch();
  for (int i = 0; i < conversas; ++i) {
    const std::string id = "c" + std::to_string(i);
    const qint64 quando = agora - qint64(i) * 60000;
    conv.bind(1, id);
    conv.bind(2, "Conversa " + std::to_string(i));
    // The one moved below has no folder yet: a conversation already in one
    // keeps its place.
    if (i == 7777) conv.bind(3, "");
    else conv.bind(3, "Pasta " + std::to_string(i % pastas));
    conv.bind(4, int64_t(quando));
    conv.bind(5, int64_t(quando));
    conv.bind(6, i % 500 == 0 ? 1 : 0);
    conv.exec();
    conv.reset();
    // Two words found in one conversation each.
    const std::string texto = i == 7777 ? "Quando plantar girassol no quintal?"
                              : i == 42 ? "Uma receita com abacaxi"
                                        : "Mensagem " + std::to_string(i);
    for (int j = 0; j < 2; ++j) {
      msg.bind(1, id + "-" + std::to_string(j));
      msg.bind(2, id);
      msg.bind(3, j ? "assistant" : "user");
      msg.bind(4, Json::array({Json{{"type", "text"}, {"text", j ? "Resposta" : texto}}}).dump());
      msg.bind(5, int64_t(quando + j));
      msg.bind(6, int64_t(quando + j));
      msg.exec();
      msg.reset();
    }
  }
  t.commit();
  Store store(suporte);
  rodar(store.init());
  rodar(store.gravar(QStringLiteral("pula_boasvindas"), true));
  rodar(store.gravado());
}

class Lista : public pessoa::Sessao {
protected:
  ListaDeConversas &lista() { return *ListaDeConversas::atual(); }
  QStringList ids() {
    QStringList r;
    for (const lista::Entrada &e : lista().entradas())
      if (e.tipo == lista::TipoDeEntrada::conversa) r << e.conversa.id;
    return r;
  }
  bool temGrupo(const QString &chave) {
    for (const lista::Entrada &e : lista().entradas())
      if (e.tipo == lista::TipoDeEntrada::cabecalho && e.cabecalho.chave == chave) return true;
    return false;
  }
  // The stored row, read apart from the program.
  struct Guardada {
    std::string titulo, pasta;
    bool fixada = false;
  };
  std::optional<Guardada> guardada(const std::string &id) {
    QDirIterator it(perfil, {Db::nomeDoArquivo}, QDir::Files, QDirIterator::Subdirectories);
    if (!it.hasNext()) return std::nullopt;
    SQLite::Database db(it.next().toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement q(db, "SELECT title, IFNULL(projeto, ''), pinned FROM conversations WHERE id = ?");
    q.bind(1, id);
    if (!q.executeStep()) return std::nullopt;
    return Guardada{q.getColumn(0).getString(), q.getColumn(1).getString(), q.getColumn(2).getInt() != 0};
  }
  // The search field holds exactly `texto` and the list answered it.
  void buscar(const QString &texto) {
    if (!tela::visivel(visivel(QStringLiteral("campoDeBusca")))) tocarVisivel(QStringLiteral("alternarBusca"));
    QQuickItem *campo = visivel(QStringLiteral("campoDeBusca"));
    ASSERT_TRUE(campo);
    campo->forceActiveFocus();
    QTest::keyClick(janela, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : texto) QTest::keyClick(janela, c.toLatin1());
    assentar();
  }
  void tocarVisivel(const QString &nome) { ASSERT_TRUE(tela::clicar(janela, visivel(nome))) << nome.toStdString(); }
  bool aberto(const QString &nome) { return tela::aberto(janela, nome, 5000); }
  bool fechado(const QString &nome) {
    QObject *o = item<QObject>(nome);
    return o && QTest::qWaitFor([&] { return !o->property("visible").toBool(); }, 5000);
  }
  // An entry of the row's menu, and the popup it opens.
  void escolherNoMenu(const QString &id, const QString &valor) {
    tocarVisivel(QStringLiteral("menuDaLinha-") + id);
    ASSERT_TRUE(aberto(QStringLiteral("menuDaConversa")));
    tocarVisivel(QStringLiteral("menu-") + valor);
    ASSERT_TRUE(fechado(QStringLiteral("menuDaConversa")));
  }
  // The list's question answered with a text typed in its field.
  void responder(const QString &texto, const QString &botao) {
    ASSERT_TRUE(aberto(QStringLiteral("dialogoDaLista")));
    QQuickItem *campo = visivel(QStringLiteral("campoDoDialogo"));
    if (!texto.isEmpty()) {
      ASSERT_TRUE(campo);
      campo->setProperty("text", texto);
    }
    tocarVisivel(QStringLiteral("dialogo-") + botao);
    ASSERT_TRUE(fechado(QStringLiteral("dialogoDaLista")));
  }
};

TEST_F(Lista, Cheia) {
  ASSERT_TRUE(aparece(QStringLiteral("listaAcoplada"), 15000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return ids().contains(QStringLiteral("c0")); }, 15000));
  // Pinned first, then the folders; the first page's rows, more on request.
  EXPECT_TRUE(temGrupo(QStringLiteral("fixadas")));
  EXPECT_TRUE(temGrupo(QStringLiteral("p:Pasta 1")));
  // An open folder brings its conversations beyond the first page.
  EXPECT_TRUE(QTest::qWaitFor([&] { return ids().contains(QStringLiteral("c200")); }, 10000));
  EXPECT_TRUE(lista().paginacao());
  EXPECT_FALSE(ids().contains(QStringLiteral("c60")));
  tela::foto(janela, QStringLiteral("lista_dez_mil_claro_1280x800"));
  QAccessibleInterface *mais = QAccessible::queryAccessibleInterface(item(QStringLiteral("carregarMais")));
  ASSERT_TRUE(mais && mais->actionInterface());
  mais->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(QTest::qWaitFor([&] { return ids().contains(QStringLiteral("c60")); }, 10000));

  // Found by a word in its messages, renamed, moved to a new folder, pinned.
  buscar(QStringLiteral("girassol"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return ids() == QStringList{QStringLiteral("c7777")}; }, 10000)) << ids().join(u',').toStdString();
  ASSERT_TRUE(aparece(QStringLiteral("linha-c7777")));
  escolherNoMenu(QStringLiteral("c7777"), QStringLiteral("rename"));
  responder(QStringLiteral("Girassóis do quintal"), QStringLiteral("salvar"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return guardada("c7777")->titulo == "Girassóis do quintal"; }, 5000));
  escolherNoMenu(QStringLiteral("c7777"), QStringLiteral("pasta"));
  ASSERT_TRUE(aberto(QStringLiteral("painelMover")));
  tocarVisivel(QStringLiteral("mover-nova"));
  responder(QStringLiteral("Jardim"), QStringLiteral("criar"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return guardada("c7777")->pasta == "Jardim"; }, 5000));
  escolherNoMenu(QStringLiteral("c7777"), QStringLiteral("pin"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return guardada("c7777")->fixada; }, 5000));

  // Another one found and deleted, after its question.
  buscar(QStringLiteral("abacaxi"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return ids() == QStringList{QStringLiteral("c42")}; }, 10000)) << ids().join(u',').toStdString();
  ASSERT_TRUE(aparece(QStringLiteral("linha-c42")));
  escolherNoMenu(QStringLiteral("c42"), QStringLiteral("delete"));
  responder({}, QStringLiteral("apagar"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !guardada("c42"); }, 5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return ids().isEmpty(); }, 5000));
  EXPECT_TRUE(guardada("c41"));
}

// After a restart the list shows what the first session stored.
TEST_F(Lista, Reaberta) {
  ASSERT_TRUE(aparece(QStringLiteral("listaAcoplada"), 15000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return ids().contains(QStringLiteral("c7777")); }, 15000));
  const auto fixada = std::find_if(lista().entradas().begin(), lista().entradas().end(),
                                   [](const lista::Entrada &e) { return e.conversa.id == u"c7777"; });
  EXPECT_EQ(fixada->conversa.title, QStringLiteral("Girassóis do quintal"));
  EXPECT_EQ(fixada->conversa.projeto, QStringLiteral("Jardim"));
  EXPECT_TRUE(fixada->conversa.pinned);
  ASSERT_TRUE(aparece(QStringLiteral("linha-c7777")));
  EXPECT_EQ(tela::achar<QQuickItem>(visivel(QStringLiteral("linha-c7777")), QStringLiteral("tituloDaLinha"))->property("text").toString(),
            QStringLiteral("Girassóis do quintal"));
  buscar(QStringLiteral("abacaxi"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return ids().isEmpty(); }, 10000)) << ids().join(u',').toStdString();
  EXPECT_EQ(guardada("c7777")->pasta, "Jardim");
}

} // namespace

TEST(PessoaNoPrograma, ListaDeDezMilConversas) {
  if (!qEnvironmentVariableIsEmpty(pessoa::variavelDoPerfil)) GTEST_SKIP();
  if (!pessoa::Ambiente::disponivel()) GTEST_SKIP() << "sem dbus-daemon ou gnome-keyring";
  pessoa::Ambiente ambiente;
  ASSERT_TRUE(ambiente.iniciar()) << ambiente.falha;
  semear(QDir(ambiente.perfil()).filePath(QStringLiteral("suporte")));
  ambiente.sessao(QStringLiteral("Lista.Cheia"));
  ambiente.sessao(QStringLiteral("Lista.Reaberta"));
}
