#include "runner/instancia_unica.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t modoDe(const QString &caminho) {
  struct stat st {};
  if (::lstat(QFile::encodeName(caminho).constData(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// Another local user on the same socket: python as "nobody", which binds
// (or connects) first and only then gives up root.
struct OutroUsuario {
  QProcess p;
  ~OutroUsuario() {
    p.kill();
    p.waitForFinished(5000);
  }
  void rodar(const QString &roteiro, const QStringList &argumentos) {
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), roteiro} + argumentos);
  }
  QByteArray linha() {
    if (!QTest::qWaitFor([&] { return p.canReadLine() || p.state() == QProcess::NotRunning; }, 10000)) return {};
    return p.readLine().trimmed();
  }
};

const QString kDonoDoSocket = QStringLiteral(R"(
import os, socket, sys
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
os.chmod(sys.argv[1], 0o777)
os.setgroups([]); os.setgid(65534); os.setuid(65534)
s.listen()
print("pronto", flush=True)
c, _ = s.accept()
c.settimeout(5)
try:
    print("recebeu:" + c.recv(100).decode(), flush=True)
except Exception:
    print("recebeu:", flush=True)
)");

const QString kCliente = QStringLiteral(R"(
import os, socket, sys
if sys.argv[2] != "0":
    os.setgroups([]); os.setgid(65534); os.setuid(65534)
s = socket.socket(socket.AF_UNIX)
s.connect(sys.argv[1])
s.sendall(b"L vexora://conversa/x\n")
s.settimeout(5)
try:
    print("resposta:" + s.recv(100).decode().strip(), flush=True)
except Exception:
    print("resposta:", flush=True)
)");

} // namespace

// The socket's folder is the user's alone: the runtime folder when it is so,
// else a folder of our own made closed; a runtime folder open to others, or
// someone else's, is not taken.
TEST(InstanciaUnicaNoUnix, PastaDoSocketSoDoUsuario) {
  QTemporaryDir dir;
  const QString fechada = dir.filePath(QStringLiteral("fechada")), aberta = dir.filePath(QStringLiteral("aberta"));
  ASSERT_EQ(::mkdir(QFile::encodeName(fechada).constData(), 0700), 0);
  ASSERT_EQ(::mkdir(QFile::encodeName(aberta).constData(), 0700), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(aberta).constData(), 0755), 0);
  EXPECT_EQ(InstanciaUnica::pastaDoSocket(fechada), fechada);
  for (const QString &runtime : {aberta, QString(), dir.filePath(QStringLiteral("nenhuma"))}) {
    const QString p = InstanciaUnica::pastaDoSocket(runtime);
    ASSERT_FALSE(p.isEmpty());
    EXPECT_NE(p, runtime);
    EXPECT_EQ(modoDe(p), mode_t(0700)) << p.toStdString();
  }
  const QString nome = InstanciaUnica::nomePadrao();
  EXPECT_TRUE(nome.startsWith(QLatin1Char('/'))) << nome.toStdString();
  EXPECT_EQ(modoDe(QFileInfo(nome).absolutePath()), mode_t(0700));
}

// A socket another user made first under our name: the launch hands it
// nothing and becomes the main instance itself.
TEST(InstanciaUnicaNoUnix, SocketDeOutroUsuarioNaoRecebeOLink) {
  if (::geteuid() != 0) GTEST_SKIP() << "precisa de root para agir como outro usuário";
  QTemporaryDir dir;
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  const QString caminho = dir.filePath(QStringLiteral("instancia"));
  OutroUsuario intruso;
  intruso.rodar(kDonoDoSocket, {caminho});
  ASSERT_EQ(intruso.linha(), "pronto");
  InstanciaUnica guarda(caminho);
  EXPECT_EQ(guarda.tomar(), InstanciaUnica::Papel::principal);
  EXPECT_FALSE(guarda.encaminhar({QStringLiteral("vexora://conversa/x")}, 500));
  EXPECT_EQ(intruso.linha(), "recebeu:");
}

// The main instance takes a launch's link from its own user only.
TEST(InstanciaUnicaNoUnix, PrincipalSoOuveOProprioUsuario) {
  if (::geteuid() != 0) GTEST_SKIP() << "precisa de root para agir como outro usuário";
  QTemporaryDir dir;
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  const QString caminho = dir.filePath(QStringLiteral("instancia"));
  InstanciaUnica guarda(caminho);
  ASSERT_EQ(guarda.tomar(), InstanciaUnica::Papel::principal);
  // As if its access were wider than it is: the peer's user still decides.
  ASSERT_EQ(::chmod(QFile::encodeName(caminho).constData(), 0777), 0);
  QList<std::optional<QString>> pedidos;
  QObject::connect(&guarda, &InstanciaUnica::pedidoRecebido, [&](std::optional<QString> link) { pedidos << link; });
  const struct {
    const char *usuario;
    QByteArray resposta;
    int pedidos;
  } casos[] = {{"65534", "resposta:", 0}, {"0", "resposta:ok", 1}};
  for (const auto &c : casos) {
    OutroUsuario cliente;
    cliente.rodar(kCliente, {caminho, QString::fromLatin1(c.usuario)});
    EXPECT_EQ(cliente.linha(), c.resposta) << c.usuario;
    EXPECT_EQ(pedidos.size(), c.pedidos) << c.usuario;
  }
  ASSERT_FALSE(pedidos.isEmpty());
  EXPECT_EQ(pedidos.last(), QStringLiteral("vexora://conversa/x"));
}
