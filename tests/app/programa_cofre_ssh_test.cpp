// The account's SSH key vault in the shipped program: signed in to the
// account service's stand-in (its own process), a person connects to a real
// sshd on the loopback with a key file from ~/.ssh, as a screen reader user
// does (tests/app/leitor_cofre_ssh.py). The connection becomes a project,
// and before its key leaves the computer the person is asked once.
#include "conta_no_aparelho.h"
#include "support/sshd_de_teste.h"

#include "core/projetos/projeto.h"

#include <QCryptographicHash>

namespace {

const QString kHost = QStringLiteral("servidor-do-cofre");
constexpr const char *kFraseDaChave = "frase-do-cofre-42";
const QString kFrase = QString::fromLatin1(kFraseDaChave);

class CofreSshNoPrograma : public ContaNoAparelho {
protected:
  void SetUp() override {
    ContaNoAparelho::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!SshdDeTeste::permitido()) GTEST_SKIP() << "unshare --mount não é permitido aqui (os testes de SSH rodam como root)";
    ssh.prepararSshd(raiz.filePath(QStringLiteral("sshd")));
    if (HasFatalFailure()) return;
    // A PEM key with a passphrase of its own, which nothing else in the run
    // holds, so that finding it anywhere means it leaked.
    ssh.gerar({"-t", "rsa", "-b", "2048", "-m", "PEM", "-N", kFraseDaChave, "-f", "id_cofre"});
    ssh.escrever(QStringLiteral("authorized_keys"), ssh.ler(QStringLiteral("authorized_keys")) + ssh.ler(QStringLiteral("id_cofre.pub")));
  }
  void TearDown() override {
    ssh.parar();
    ContaNoAparelho::TearDown();
  }

  // A profile whose ~/.ssh names the server with that key.
  QString perfil(const QString &nome) {
    const QString pasta = raiz.filePath(nome);
    prepararPerfil(pasta);
    const QDir home(QDir(pasta).filePath(QStringLiteral("home")));
    home.mkpath(QStringLiteral(".ssh"));
    const QString chave = home.filePath(QStringLiteral(".ssh/id_cofre"));
    QFile::copy(ssh.d + QStringLiteral("/id_cofre"), chave);
    QFile::setPermissions(chave, QFile::ReadOwner | QFile::WriteOwner);
    QFile config(home.filePath(QStringLiteral(".ssh/config")));
    EXPECT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral("Host %1\n  HostName 127.0.0.1\n  Port %2\n  User vexorateste\n  IdentityFile ~/.ssh/id_cofre\n")
                     .arg(kHost)
                     .arg(ssh.porta)
                     .toUtf8());
    return pasta;
  }
  static QString lerCofre(BarramentoAcessivel &a11y, Programa &p, const QStringList &passos) {
    return a11y.rodarScript(aoLadoDoTeste(VEXORA_LEITOR_COFRE_SSH),
                            QStringList{QString::number(p.processo().processId())} + passos, 150000);
  }
  // The connection as it is adopted: the server's home folder.
  Projeto conexao() const {
    Projeto p;
    p.onde = OndeMora::ssh;
    p.host = QStringLiteral("127.0.0.1");
    p.usuario = QStringLiteral("vexorateste");
    p.porta = ssh.porta;
    p.caminho = QStringLiteral("/home/vexorateste");
    return p;
  }

  SshdDeTeste ssh;
};

QString sha256(const QByteArray &b) { return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex()); }

} // namespace

// "Guardar": the stand-in keeps the key and its passphrase sealed for
// "ssh-" + the connection's stable identity, and switching the vault off in
// the settings and confirming deletes it there. "Agora não": nothing goes
// up and the switch reads off. Each in a profile of its own and a theme of
// its own, for the question's screenshots; the key and its passphrase never
// reach the stand-in's state in the clear, nor any console or log.
TEST_F(CofreSshNoPrograma, ChaveVaiAoCofreDaContaSoDepoisDoSim) {
  ServicoLocal servico(raiz.filePath(QStringLiteral("servico")),
                       {QStringLiteral("--porta"), QStringLiteral("0"), QStringLiteral("--conta"),
                        kEmail + u':' + kSenha + QStringLiteral(":Ana")});
  const QString base = servico.base();
  ASSERT_FALSE(base.isEmpty()) << servico.console.toStdString();
  const auto estado = [&] {
    QFile f(raiz.filePath(QStringLiteral("servico/estado.json")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  // The account's vault as the stand-in saved it.
  const auto salvo = [&] {
    for (const QJsonValue &c : QJsonDocument::fromJson(estado()).object().value(QStringLiteral("contas")).toArray())
      if (c.toObject().value(QStringLiteral("email")).toString() == kEmail)
        return c.toObject().value(QStringLiteral("cofre_ssh")).toObject();
    return QJsonObject();
  };
  const auto cofre = [&] {
    return servico.controlar({{QStringLiteral("op"), QStringLiteral("cofre_ssh")}, {QStringLiteral("email"), kEmail}})
        .value(QStringLiteral("chaves"))
        .toObject();
  };
  const QByteArray pem = ssh.ler(QStringLiteral("id_cofre")).trimmed();
  ASSERT_TRUE(pem.startsWith("-----BEGIN RSA PRIVATE KEY-----")) << pem.left(40).toStdString();
  // A line of the key's body: what a leak of the key would carry.
  const QByteArray corpo = pem.split('\n').value(pem.split('\n').size() / 2);
  ASSERT_GE(corpo.size(), 40);
  const QString id = conexao().referenciaCofreSsh();
  ASSERT_TRUE(id.startsWith(QStringLiteral("ssh-")));

  // The refusal by the keyboard: Enter on the answer focused at the start.
  struct Caso {
    const char *perfil, *tema, *passo, *valor;
    bool guarda;
  };
  const Caso casos[] = {{"guarda", "Claro", "responder", "Guardar", true}, {"recusa", "Escuro", "tecla", "Return", false}};
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.valor);
    const QString pasta = perfil(QString::fromLatin1(c.perfil));
    BarramentoAcessivel a11y;
    ASSERT_TRUE(a11y.pronto);
    ASSERT_TRUE(a11y.abrirCofre(QDir(pasta).filePath(QStringLiteral("cofre"))));
    auto p = abrir(pasta, a11y, base);
    ASSERT_TRUE(p);
    const qsizetype pedidosAntes = servico.console.count(QStringLiteral("POST /ssh-nuvem/guardar"));
    QString lido = lerCofre(a11y, *p,
                            {QStringLiteral("entrar"), kEmail, kSenha, QStringLiteral("tema"), QString::fromLatin1(c.tema),
                             QStringLiteral("conectar"), kHost, kFrase, QStringLiteral("pergunta")});
    ASSERT_TRUE(lido.contains(QStringLiteral("cofre: ok"))) << lido.toStdString() << p->saida.toStdString();
    // Read as a screen reader reads it: its title, the privacy sentence,
    // both answers, and the one that keeps the key here focused.
    EXPECT_TRUE(lido.contains(QStringLiteral("cofre: texto 'Conectando por SSH COM ARQUIVO DE CHAVE, no computador e dentro "
                                             "da sua conta, essa chave sobe CIFRADA para o cofre da sua conta")))
        << lido.toStdString();
    EXPECT_TRUE(lido.contains(QStringLiteral("cofre: foco 'Agora não'"))) << lido.toStdString();
    // Asked before anything of the key left.
    EXPECT_EQ(servico.console.count(QStringLiteral("POST /ssh-nuvem/guardar")), pedidosAntes) << servico.console.toStdString();
    EXPECT_FALSE(capturarTela(QStringLiteral("cofre_ssh_pergunta_") + QString::fromLatin1(c.tema).toLower() +
                              QStringLiteral(".png"))
                     .isNull());

    lido = lerCofre(a11y, *p, {QString::fromLatin1(c.passo), QString::fromLatin1(c.valor)});
    ASSERT_TRUE(lido.contains(QStringLiteral("cofre: ok"))) << lido.toStdString() << p->saida.toStdString();
    if (c.guarda) {
      ASSERT_TRUE(p->esperar(QStringLiteral("[ssh-nuvem] chave de 127.0.0.1 guardada no cofre da conta"), 30000))
          << p->saida.toStdString() << servico.console.toStdString();
      const QJsonObject guardada = cofre().value(id).toObject();
      EXPECT_EQ(guardada.value(QStringLiteral("chave_sha256")).toString(), sha256(pem)) << QJsonDocument(cofre()).toJson().toStdString();
      EXPECT_EQ(guardada.value(QStringLiteral("senha_sha256")).toString(), sha256(kFrase.toUtf8()));
      EXPECT_EQ(guardada.value(QStringLiteral("host")).toString(), QStringLiteral("127.0.0.1"));
      EXPECT_EQ(guardada.value(QStringLiteral("porta")).toInt(), ssh.porta);
      EXPECT_EQ(guardada.value(QStringLiteral("usuario")).toString(), QStringLiteral("vexorateste"));
      EXPECT_EQ(cofre().size(), 1);
      // Sealed in the saved state, with what names the connection.
      const QJsonObject selada = salvo().value(id).toObject();
      EXPECT_EQ(QStringList(selada.keys()),
                (QStringList{QStringLiteral("guardada_em"), QStringLiteral("host"), QStringLiteral("porta"),
                             QStringLiteral("selada"), QStringLiteral("usuario")}))
          << QJsonDocument(salvo()).toJson().toStdString();
      for (const QByteArray &claro : {corpo, QByteArray("PRIVATE KEY"), kFrase.toUtf8()})
        EXPECT_FALSE(estado().contains(claro)) << claro.toStdString();

      // Asked once: connected again, the key goes again without a question.
      lido = lerCofre(a11y, *p, {QStringLiteral("reconectar"), QStringLiteral("127.0.0.1"), kFrase});
      ASSERT_TRUE(lido.contains(QStringLiteral("cofre: ok"))) << lido.toStdString() << p->saida.toStdString();
      EXPECT_TRUE(QTest::qWaitFor([&] { return servico.console.count(QStringLiteral("POST /ssh-nuvem/guardar")) == pedidosAntes + 2; },
                                  30000))
          << servico.console.toStdString();
      EXPECT_EQ(cofre().size(), 1);
      lido = lerCofre(a11y, *p, {QStringLiteral("chave"), QStringLiteral("ligada"), QStringLiteral("desligar_chave"),
                                 QStringLiteral("aviso"), QStringLiteral("1 chave(s) apagada(s) do servidor.")});
      ASSERT_TRUE(lido.contains(QStringLiteral("cofre: ok"))) << lido.toStdString() << p->saida.toStdString();
      EXPECT_TRUE(cofre().isEmpty()) << QJsonDocument(cofre()).toJson().toStdString();
      EXPECT_TRUE(salvo().isEmpty()) << QJsonDocument(salvo()).toJson().toStdString();
    } else {
      lido = lerCofre(a11y, *p, {QStringLiteral("chave"), QStringLiteral("desligada")});
      ASSERT_TRUE(lido.contains(QStringLiteral("cofre: ok"))) << lido.toStdString() << p->saida.toStdString();
      EXPECT_EQ(servico.console.count(QStringLiteral("POST /ssh-nuvem/guardar")), pedidosAntes) << servico.console.toStdString();
      EXPECT_TRUE(cofre().isEmpty()) << QJsonDocument(cofre()).toJson().toStdString();
      EXPECT_TRUE(salvo().isEmpty()) << QJsonDocument(salvo()).toJson().toStdString();
    }
    // Nothing of the key in the program's output, its log or the stand-in's.
    p->processo().terminate();
    EXPECT_TRUE(p->processo().waitForFinished(30000));
    QByteArray registros = p->saida.toUtf8();
    p.reset();
    int logs = 0;
    for (QDirIterator it(pasta, {QStringLiteral("vexora.jsonl")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
      QFile f(it.next());
      if (f.open(QIODevice::ReadOnly)) registros += f.readAll();
      ++logs;
    }
    EXPECT_EQ(logs, 1);
    for (const QByteArray &claro : {corpo, kFrase.toUtf8()}) {
      EXPECT_FALSE(registros.contains(claro)) << claro.toStdString();
      EXPECT_FALSE(servico.console.toUtf8().contains(claro)) << claro.toStdString();
    }
    // Asked once: the answer is kept with the switch it chose.
    const QJsonObject prefs = preferencias(pasta);
    EXPECT_EQ(prefs.value(QStringLiteral("chave_na_nuvem_perguntada")), QJsonValue(true));
    EXPECT_EQ(prefs.value(QStringLiteral("chave_na_nuvem")), QJsonValue(false));
  }
}
