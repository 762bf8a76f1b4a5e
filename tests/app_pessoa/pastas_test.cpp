// Two devices of one account, each with its own profile and vault, take
// turns with the shipped program against the account service's stand-in
// (its own process): a folder made on the first reaches the second at its
// sign-in, the second renames it through the folder menu, and the first,
// started again, has the new name after "Ressincronizar".
#include "sessao.h"

#include "data/banco/db.h"
#include "ui/lista/lista_de_conversas.h"

#include <QRegularExpression>

namespace {

const QString kEmail = QStringLiteral("ana@ex.com");
const QString kSenha = QStringLiteral("segredo123");

class Pastas : public pessoa::Sessao {
protected:
  ListaDeConversas &lista() { return *ListaDeConversas::atual(); }
  // Folder headers are keyed by "p:" and the folder's name, so a rename shows as one key
  // disappearing and another appearing.
  bool temGrupo(const QString &chave) {
    for (const lista::Entrada &e : lista().entradas())
      if (e.tipo == lista::TipoDeEntrada::cabecalho && e.cabecalho.chave == chave) return true;
    return false;
  }
  // Signs in only when no sync provider is present, then requires one, since the rest of the test
  // depends on the account.
  void entrar() {
    AppState &e = AppState::instance();
    if (!e.syncProvider()) rodar(e.entrarNaConta(kEmail, {}, {}, QStringLiteral("signin"), kSenha));
    ASSERT_TRUE(e.syncProvider().has_value());
  }
  void tocarVisivel(const QString &nome) { ASSERT_TRUE(tela::clicar(janela, visivel(nome))) << nome.toStdString(); }
  bool aberto(const QString &nome) { return tela::aberto(janela, nome, 5000); }
  // Sets the field's text directly instead of typing it. It does not wait for the dialog to close:
  // callers wait for the folder header that results.
  void responder(const QString &texto, const QString &botao) {
    ASSERT_TRUE(aberto(QStringLiteral("dialogoDaLista")));
    QQuickItem *campo = visivel(QStringLiteral("campoDoDialogo"));
    ASSERT_TRUE(campo);
    campo->setProperty("text", texto);
    tocarVisivel(QStringLiteral("dialogo-") + botao);
  }
  // The folder's menu, opened at its button as the hovered header shows it.
  void menuDaPasta(const QString &nome) {
    ASSERT_TRUE(aparece(QStringLiteral("grupo-p:") + nome)) << nome.toStdString();
    QQuickItem *grupo = visivel(QStringLiteral("grupo-p:") + nome);
    ASSERT_TRUE(grupo);
    // The pointer goes 10 pixels below the group's top edge, to rest on the header whatever the
    // group's height.
    QTest::mouseMove(janela, grupo->mapToScene(QPointF(grupo->width() / 2, 10)).toPoint());
    // The button's parent fades in on hover, so the click waits for full opacity. The result of
    // the wait is dropped because tocarVisivel fails by itself if the button cannot be clicked.
    const QString botao = QStringLiteral("menu-p:") + nome;
    (void)QTest::qWaitFor([&] {
      QQuickItem *b = item(botao);
      return b && b->parentItem() && b->parentItem()->opacity() == 1;
    }, 3000);
    tocarVisivel(botao);
    ASSERT_TRUE(aberto(QStringLiteral("menuDaPasta")));
  }
  // Needs an opacity above zero as well as the text, so a bar that has faded out with an old
  // message still in it does not count.
  bool naBarra(const QString &texto) {
    bool achou = false;
    tela::cadaObjeto(janela, [&](QObject *o) {
      if (o->objectName() == QLatin1String("barraDaLista") && o->property("texto").toString() == texto &&
          o->property("opacity").toDouble() > 0)
        achou = true;
    });
    return achou;
  }
  // The message in the bar marks the end of the sync. The next device starts only after this
  // session, so its changes must have reached the service by then.
  void ressincronizar(const QString &pasta) {
    menuDaPasta(pasta);
    tocarVisivel(QStringLiteral("menu-sincronizar"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return naBarra(QStringLiteral("Sincronizado.")); }, 30000));
  }
};

TEST_F(Pastas, PrimeiroCria) {
  entrar();
  AppState &e = AppState::instance();
  Conversation c;
  c.id = QStringLiteral("conversa-do-primeiro");
  c.title = QStringLiteral("Orçamento do telhado");
  // Read after entrar(), so the conversation is filed under the signed-in account.
  c.conta = e.contaDasConversas();
  c.createdAt = c.updatedAt = QDateTime::currentMSecsSinceEpoch();
  rodar(e.db.upsertConversation(c));
  Message m;
  m.id = QStringLiteral("mensagem-do-primeiro");
  m.conversationId = c.id;
  m.role = QStringLiteral("user");
  m.parts = {ContentPart::text(QStringLiteral("Quanto custa trocar as telhas?"))};
  m.createdAt = m.updatedAt = c.createdAt;
  rodar(e.db.upsertMessage(m));
  // The rows above went straight to the database, so the list is told to reload before its row is
  // looked for.
  rodar(lista().recarregar());
  ASSERT_TRUE(aparece(QStringLiteral("listaAcoplada"), 15000));
  ASSERT_TRUE(aparece(QStringLiteral("linha-conversa-do-primeiro"), 15000))
      << lista().conversasCarregadas() << " " << e.contaDasConversas().toStdString();
  tocarVisivel(QStringLiteral("menuDaLinha-conversa-do-primeiro"));
  ASSERT_TRUE(aberto(QStringLiteral("menuDaConversa")));
  tocarVisivel(QStringLiteral("menu-pasta"));
  ASSERT_TRUE(aberto(QStringLiteral("painelMover")));
  tocarVisivel(QStringLiteral("mover-nova"));
  responder(QStringLiteral("Obra"), QStringLiteral("criar"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return temGrupo(QStringLiteral("p:Obra")); }, 10000));
  ressincronizar(QStringLiteral("Obra"));
}

// Depends on PrimeiroCria having synced "Obra". This profile starts without the folder, so finding
// it shows that it came through the account.
TEST_F(Pastas, SegundoRenomeia) {
  entrar();
  // The sign-in's merge brings the other device's folder.
  ASSERT_TRUE(QTest::qWaitFor([&] { return temGrupo(QStringLiteral("p:Obra")); }, 30000));
  ASSERT_TRUE(aparece(QStringLiteral("grupo-p:Obra")));
  menuDaPasta(QStringLiteral("Obra"));
  tocarVisivel(QStringLiteral("menu-renomear"));
  responder(QStringLiteral("Obra nova"), QStringLiteral("renomear"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return temGrupo(QStringLiteral("p:Obra nova")); }, 10000));
  EXPECT_FALSE(temGrupo(QStringLiteral("p:Obra")));
  ressincronizar(QStringLiteral("Obra nova"));
  // Checked again after the sync, since a merge could have brought the old name back from the
  // service.
  EXPECT_FALSE(temGrupo(QStringLiteral("p:Obra")));
  tela::foto(janela, QStringLiteral("pastas_segundo_aparelho_claro"));
}

// Does not call entrar(): the sign-in must have survived from this device's first session.
TEST_F(Pastas, PrimeiroVeONovoNome) {
  ASSERT_TRUE(AppState::instance().syncProvider().has_value());
  // The new name must already be listed before the resync, because ressincronizar opens the menu
  // of the folder with that name.
  ASSERT_TRUE(QTest::qWaitFor([&] { return temGrupo(QStringLiteral("p:Obra nova")); }, 30000));
  ressincronizar(QStringLiteral("Obra nova"));
  EXPECT_TRUE(temGrupo(QStringLiteral("p:Obra nova")));
  // This device's conversation never reached the second one: its mark on
  // the account, written here, keeps it in the folder it was moved to.
  std::optional<Conversation> c = rodar(AppState::instance().db.getConversation(QStringLiteral("conversa-do-primeiro")));
  ASSERT_TRUE(c);
  // The folder list and the conversation's own field differ here: the header reads "Obra nova"
  // while the stored conversation still says "Obra".
  EXPECT_EQ(c->projeto, QStringLiteral("Obra"));
  tela::foto(janela, QStringLiteral("pastas_primeiro_aparelho_claro"));
}

} // namespace

TEST(PessoaNoPrograma, PastasEntreDoisAparelhosDaMesmaConta) {
  if (!qEnvironmentVariableIsEmpty(pessoa::variavelDoPerfil)) GTEST_SKIP();
  if (!pessoa::Ambiente::disponivel()) GTEST_SKIP() << "sem dbus-daemon ou gnome-keyring";
  // Declared before the process so that it is destroyed after it. On an early return, QProcess's
  // destructor kills the service before its folder is removed.
  QTemporaryDir pasta;
  // The stand-in writes its console to a file: the sessions block this
  // process, so nothing would read a pipe.
  QProcess servico;
  servico.setStandardOutputFile(pasta.filePath(QStringLiteral("console.txt")));
  // Append lets the error stream share the file without wiping what standard output has written.
  servico.setStandardErrorFile(pasta.filePath(QStringLiteral("console.txt")), QIODevice::Append);
  // Port 0 leaves the choice of a free port to the system, so the real address is known only from
  // the console.
  servico.start(aoLadoDoTeste(VEXORA_SERVICO_LOCAL),
                {QStringLiteral("--porta"), QStringLiteral("0"), QStringLiteral("--pasta"), pasta.filePath(QStringLiteral("estado")),
                 QStringLiteral("--conta"), kEmail + u':' + kSenha + QStringLiteral(":Ana")});
  QString base;
  // Reads the whole file again at each poll. Until the line with "ouvindo em" is there, the
  // capture is empty and the wait goes on; afterwards base holds the address that follows those
  // words.
  const auto ouvindo = [&] {
    QFile f(pasta.filePath(QStringLiteral("console.txt")));
    if (!f.open(QIODevice::ReadOnly)) return false;
    base = QRegularExpression(QStringLiteral("ouvindo em (\\S+)")).match(QString::fromUtf8(f.readAll())).captured(1);
    return !base.isEmpty();
  };
  ASSERT_TRUE(QTest::qWaitFor(ouvindo, 15000));
  pessoa::Ambiente primeiro, segundo;
  ASSERT_TRUE(primeiro.iniciar()) << primeiro.falha;
  ASSERT_TRUE(segundo.iniciar()) << segundo.falha;
  primeiro.definir(QStringLiteral("VEXORA_SERVICO"), base);
  segundo.definir(QStringLiteral("VEXORA_SERVICO"), base);
  // Each session needs what the one before it synced: the folder is created, then renamed, then
  // seen under its new name.
  primeiro.sessao(QStringLiteral("Pastas.PrimeiroCria"));
  segundo.sessao(QStringLiteral("Pastas.SegundoRenomeia"));
  primeiro.sessao(QStringLiteral("Pastas.PrimeiroVeONovoNome"));
  servico.terminate();
  servico.waitForFinished(5000);
}
