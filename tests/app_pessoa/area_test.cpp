// The work area of the shipped program as a person uses it: the panel
// buttons of a coding and of a chat conversation, the shortcuts, the
// handles, and the sizes and panels found again after a restart.
#include "sessao.h"
#include "data/banco/db.h"
#include "data/preferencias/store.h"
#include "ui/area/area_trabalho.h"

namespace {

using pessoa::Json;

// A coding conversation and a chat one, and the welcome screen skipped.
void semearArea(const QString &suporte) {
  QDir().mkpath(suporte);
  {
    // The scope closes this Db before the file is opened again below. Awaiting db() first leaves
    // the program's own schema in the file, so the raw inserts match its tables.
    Db db(suporte);
    rodar([](Db &d) -> QCoro::Task<void> { co_await d.db(); }(db));
    rodar(db.fechar());
  }
  // Opened without OPEN_CREATE, so a missing database throws here instead of leaving an empty file
  // with no tables.
  SQLite::Database c(QDir(suporte).filePath(Db::nomeDoArquivo).toStdString(), SQLite::OPEN_READWRITE);
  // A coding conversation holds its project: one without a project opens as a chat.
  const QString projeto = QDir(suporte).filePath(QStringLiteral("parser"));
  QDir().mkpath(projeto);
  SQLite::Statement conv(c, "INSERT INTO conversations (id, title, codigo, projeto, created_at, updated_at) "
                            "VALUES (?, ?, ?, ?, ?, ?)");
  SQLite::Statement msg(c, "INSERT INTO messages (id, conversation_id, role, status, content_json, created_at, updated_at) "
                           "VALUES (?, ?, ?, 'completed', ?, ?, ?)");
  const qint64 agora = QDateTime::currentMSecsSinceEpoch() - 60000;
  // The third value fills the codigo column and also decides the project: 1 binds the parser
  // folder's path, 0 binds an empty string.
  for (const auto &[id, titulo, codigo] : {std::tuple{"codigo-1", "Refatorar o parser", 1},
                                           std::tuple{"chat-1", "Receita de bolo", 0}}) {
    conv.bind(1, id);
    conv.bind(2, titulo);
    conv.bind(3, codigo);
    conv.bind(4, codigo ? projeto.toStdString() : std::string());
    conv.bind(5, int64_t(agora));
    conv.bind(6, int64_t(agora));
    conv.exec();
    // SQLite refuses new bindings on a statement that has been stepped and not reset, so both
    // statements are reset after each exec.
    conv.reset();
    for (int j = 0; j < 2; ++j) {
      // Gives ids such as codigo-1-0 for the question and codigo-1-1 for the answer. The answer is
      // stamped one millisecond later, which keeps the pair in order by time.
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

class Area : public pessoa::Sessao {
protected:
  // Waits for the row, clicks it, then waits until AreaTrabalho reports this id before looking for
  // the header's buttons. Without that middle wait the buttons found could still belong to the
  // previous conversation. A failed ASSERT leaves only this helper, and the test body goes on.
  void abrirConversa(const QString &id) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return tela::visivel(visivel(QStringLiteral("linha-") + id)); }, 15000)) << id.toStdString();
    ASSERT_TRUE(tela::clicar(janela, visivel(QStringLiteral("linha-") + id)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return AreaTrabalho::instance().conversaId() == id; }, 10000));
    ASSERT_TRUE(aparece(QStringLiteral("acoes-da-bancada-no-cabecalho")));
    assentar();
  }
  // Names the visible panel buttons in child order, with the 7 characters of "painel-" cut off:
  // "painel-resumo" gives "resumo". Returns an empty list when the header's row is not found.
  QStringList botoes() {
    QStringList r;
    QQuickItem *linha = visivel(QStringLiteral("acoes-da-bancada-no-cabecalho"));
    for (QQuickItem *c : linha ? linha->childItems() : QList<QQuickItem *>())
      if (c->objectName().startsWith(QLatin1String("painel-")) && c->isVisible()) r << c->objectName().mid(7);
    return r;
  }
  void teclar(Qt::Key k, Qt::KeyboardModifiers m) {
    QTest::keyClick(janela, k, m);
    assentar();
  }
  // Presses at the handle's centre and moves in four equal steps before releasing. With d = (-60,
  // 0) the pointer passes -15, -30, -45 and -60, so the handle sees a continuous drag and not one
  // jump.
  void arrastar(const QString &nome, QPointF d) {
    QQuickItem *p = visivel(nome);
    ASSERT_TRUE(p) << nome.toStdString();
    const QPoint de = p->mapToScene(QPointF(p->width() / 2, p->height() / 2)).toPoint();
    QTest::mousePress(janela, Qt::LeftButton, {}, de);
    for (int i = 1; i <= 4; ++i) QTest::mouseMove(janela, de + (d * i / 4).toPoint());
    QTest::mouseRelease(janela, Qt::LeftButton, {}, de + d.toPoint());
    assentar();
  }
};

} // namespace

TEST_F(Area, Primeira) {
  abrirConversa(QStringLiteral("chat-1"));
  EXPECT_EQ(botoes(), QStringList({"arquivo", "biblioteca", "resumo", "navegador", "tarefas"}));
  abrirConversa(QStringLiteral("codigo-1"));
  EXPECT_EQ(botoes(), QStringList({"projeto", "arquivo", "biblioteca", "resumo", "terminal", "navegador", "tarefas"}));

  // The summary by its shortcut, the dock by its own; the dock shows the
  // conversation's terminal.
  teclar(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
  ASSERT_TRUE(aparece(QStringLiteral("ResumoPainel")));
  teclar(Qt::Key_J, Qt::ControlModifier);
  ASSERT_TRUE(aparece(QStringLiteral("doca")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return visivel(QStringLiteral("barraDoTerminal")) != nullptr; }, 10000));
  arrastar(QStringLiteral("puxadorDoPainel"), QPointF(-60, 0));
  arrastar(QStringLiteral("puxadorDaDoca"), QPointF(0, -40));
  // Sizes after dragging 60 pixels left and 40 up. Reinicio expects the same 440 and 300, so a
  // change to either drag must be carried over there.
  EXPECT_EQ(AreaTrabalho::instance().largura(), 440);
  EXPECT_EQ(AreaTrabalho::instance().altura(), 300);
  fotos(QStringLiteral("bancada"));

  // The chat conversation keeps its own layout: closed.
  abrirConversa(QStringLiteral("chat-1"));
  EXPECT_FALSE(visivel(QStringLiteral("painelLateral")));
  EXPECT_FALSE(visivel(QStringLiteral("doca")));

  // The mosaic's ceiling follows the window.
  tamanho(1280, 520);
  // Only the height differs between the two sizes: 520 gives a ceiling of 1, and 800 gives 3. Both
  // checks poll, since the value may settle after the resize.
  EXPECT_TRUE(QTest::qWaitFor([] { return AreaTrabalho::instance().tetoDoMosaico() == 1; }, 5000));
  tamanho(1280, 800);
  EXPECT_TRUE(QTest::qWaitFor([] { return AreaTrabalho::instance().tetoDoMosaico() == 3; }, 5000));
  // Both waits must end before the session does, because Reinicio reads this layout from the
  // profile in a new process.
  rodar(AreaTrabalho::instance().gravacoesTerminadas());
  rodar(Store::instance().gravado());
}

// Needs Primeira to have run on the same profile. No shortcut is pressed here, so the open panels
// and their sizes can come only from what was stored.
TEST_F(Area, Reinicio) {
  abrirConversa(QStringLiteral("codigo-1"));
  ASSERT_TRUE(aparece(QStringLiteral("ResumoPainel")));
  ASSERT_TRUE(aparece(QStringLiteral("doca")));
  EXPECT_EQ(visivel(QStringLiteral("painelLateral"))->width(), 440);
  EXPECT_EQ(visivel(QStringLiteral("doca"))->height(), 300);
  EXPECT_TRUE(visivel(QStringLiteral("painel-resumo"))->property("ativo").toBool());
  EXPECT_TRUE(visivel(QStringLiteral("painel-terminal"))->property("ativo").toBool());
}

// Starts the sessions and checks nothing of the interface itself. When the profile variable is
// set, the process is already one of those sessions, and the skip keeps it from starting more.
TEST(PessoaNoPrograma, AreaDeTrabalhoSobreviveAoReinicio) {
  if (!qEnvironmentVariableIsEmpty(pessoa::variavelDoPerfil)) GTEST_SKIP();
  if (!pessoa::Ambiente::disponivel()) GTEST_SKIP() << "sem dbus-daemon ou gnome-keyring";
  pessoa::Ambiente ambiente;
  ASSERT_TRUE(ambiente.iniciar()) << ambiente.falha;
  semearArea(QDir(ambiente.perfil()).filePath(QStringLiteral("suporte")));
  ambiente.sessao(QStringLiteral("Area.Primeira"));
  ambiente.sessao(QStringLiteral("Area.Reinicio"));
}
