// The connection dialog's test and the remote folder picker's reader,
// against a real sshd on the loopback (tests/support/sshd_de_teste.h).

#include "apoio.h"
#include "support/sshd_de_teste.h"

#include "core/terminal/cliente_ssh.h"
#include "core/terminal/teste_da_conexao.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

class TesteDoSsh : public ComTerminais, protected SshdDeTeste {
protected:
  void SetUp() override {
    ComTerminais::SetUp();
    if (!permitido()) GTEST_SKIP() << "unshare --mount não é permitido aqui (os testes de SSH rodam como root)";
    prepararSshd(temporaria(QStringLiteral("ssh")));
    terminais.servicos = servicos;
  }
  void TearDown() override {
    rodar(terminais.fecharTodos());
    parar();
    ComTerminais::TearDown();
  }
  std::optional<QString> testar(Servidor s, std::optional<QString> senha = {}, std::optional<QString> frase = {}) {
    return rodar(testarConexao(std::move(s), std::move(senha), std::move(frase), &chaves));
  }
  Terminais terminais{ServicosDoTerminal{}};
};

// The test logs in and lets go: nothing is remembered but a new host key,
// which connecting afterwards does not ask about again.
TEST_F(TesteDoSsh, TestaSemGuardarNadaAlemDaIdentidade) {
  int perguntas = 0;
  Terminal::confirmarIdentidade = [&perguntas](DesafioDeIdentidade) -> QCoro::Task<bool> {
    ++perguntas;
    co_return true;
  };
  EXPECT_EQ(testar(servidor(), QStringLiteral("senha123")), std::nullopt);
  EXPECT_EQ(perguntas, 1);
  EXPECT_TRUE(chaves.guardada(QStringLiteral("127.0.0.1"), porta, QStringLiteral("ssh-ed25519")));
  EXPECT_EQ(rodar(store->readSshPassword(QStringLiteral("127.0.0.1"), porta, QStringLiteral("vexorateste"))), std::nullopt);
  EXPECT_EQ(testar(servidor(QStringLiteral("id_pem")), std::nullopt, QStringLiteral("segredo")), std::nullopt);
  EXPECT_EQ(testar(servidor(QStringLiteral("id_openssh"))), std::nullopt);

  const std::optional<QString> errada = testar(servidor(), QStringLiteral("errada"));
  ASSERT_TRUE(errada);
  EXPECT_EQ(*errada, motivoDaFalha(FalhaSsh(FalhaSsh::Tipo::autenticacao, QString()), true, false));
  const QString semArquivo = d + QStringLiteral("/nao-existe");
  Servidor s = servidor();
  s.chave = semArquivo;
  EXPECT_EQ(testar(s), QStringLiteral("Não achei o arquivo de chave: ") + semArquivo);

  Terminal &t = terminais.de(QStringLiteral("c1"));
  rodar(t.conectar(servidor(), std::nullopt, QStringLiteral("senha123")));
  EXPECT_TRUE(t.conectado());
  EXPECT_EQ(perguntas, 1);
}

// Nobody to ask: a new key is trusted; a changed one fails the test with
// the changed-identity sentence, and stays refused.
TEST_F(TesteDoSsh, IdentidadeMudadaReprovaOTeste) {
  EXPECT_EQ(testar(servidor(), QStringLiteral("senha123")), std::nullopt);
  parar();
  iniciarSshd(QStringLiteral("host2"));
  const std::optional<QString> r = testar(servidor(), QStringLiteral("senha123"));
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, QStringLiteral("A identidade de 127.0.0.1 mudou desde a última vez. Ou o servidor foi reinstalado, ou "
                               "tem alguém no meio do caminho. Não conecte até ter certeza."));
  EXPECT_EQ(testar(servidor(), QStringLiteral("senha123")), r);
  Servidor fechado = servidor();
  fechado.porta = 1;
  EXPECT_EQ(testar(fechado, QStringLiteral("senha123")),
            QStringLiteral("O servidor respondeu, mas recusou a porta. O SSH está ligado nela?"));
}

// The picker's reader: the subfolders of a folder by their mode, without
// links, files or names no folder should have.
TEST_F(TesteDoSsh, SubpastasSoPastasDeVerdade) {
  const QString base = d + QStringLiteral("/home/arvore");
  for (const char *n : {"beta", "Alfa", "gama/dentro"}) QDir().mkpath(base + u'/' + QString::fromUtf8(n));
  QFile(base + QStringLiteral("/arquivo.txt")).open(QIODevice::WriteOnly);
  QFile::link(base + QStringLiteral("/beta"), base + QStringLiteral("/atalho"));
  // Names a hostile server could send: control characters, bytes that are
  // not UTF-8.
  QDir().mkpath(base + QStringLiteral("/cor\x1b[31m"));
  const QByteArray estranho = QFile::encodeName(base) + "/\xff\xfe";
  ASSERT_EQ(::mkdir(estranho.constData(), 0755), 0);

  Terminal &t = terminais.de(QStringLiteral("c1"));
  rodar(t.conectar(servidor(), std::nullopt, QStringLiteral("senha123")));
  ClienteSsh *c = t.ssh();
  ASSERT_TRUE(c);
  const int sftp = rodar(c->abrirSftp());
  QStringList nomes = rodar(c->subpastas(sftp, base));
  nomes.sort();
  EXPECT_EQ(nomes, (QStringList{QStringLiteral("Alfa"), QStringLiteral("beta"), QStringLiteral("gama")}));
  EXPECT_EQ(rodar(c->subpastas(sftp, base + QStringLiteral("/gama"))), QStringList{QStringLiteral("dentro")});
  try {
    rodar(c->subpastas(sftp, base + QStringLiteral("/sumiu")));
    ADD_FAILURE() << "listou uma pasta que não existe";
  } catch (const std::exception &e) {
    EXPECT_EQ(textoDaFalha(e), QStringLiteral("Esta pasta não existe no servidor."));
  }
  c->fecharSftp(sftp);
  EXPECT_ANY_THROW(rodar(c->subpastas(sftp, base)));
  // The terminal's own file client is unaffected.
  EXPECT_TRUE(rodar(c->arquivos()->existe(base + QStringLiteral("/arquivo.txt"))));
}
