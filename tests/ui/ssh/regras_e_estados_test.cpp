// The SSH screens' rules and the states that hold no service: the remote
// picker's walk, the sessions' index and the card's texts, and the cloud
// host dialog's key.

#include "support/pastas_de_teste.h"
#include "ui/ssh/host_na_nuvem.h"
#include "ui/ssh/regras_do_ssh.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(RegrasDoSsh, CaminhosDoNavegador) {
  const std::pair<const char *, const char *> acima[] = {
      {"/", "/"}, {"", "/"}, {"/srv", "/"}, {"/srv/app/", "/srv"}, {"/srv/app/web", "/srv/app"}};
  for (const auto &[de, para] : acima) EXPECT_EQ(regras_ssh::acima(QString::fromUtf8(de)), QString::fromUtf8(para)) << de;
  EXPECT_EQ(regras_ssh::juntar(QStringLiteral("/"), QStringLiteral("srv")), u"/srv");
  EXPECT_EQ(regras_ssh::juntar(QStringLiteral("/srv"), QStringLiteral("app")), u"/srv/app");
  EXPECT_EQ(regras_ssh::ordenar({QStringLiteral("beta"), QStringLiteral("Alfa"), QStringLiteral("gama")}),
            (QStringList{QStringLiteral("Alfa"), QStringLiteral("beta"), QStringLiteral("gama")}));
  EXPECT_EQ(regras_ssh::erroDaListagem(QStringLiteral("Permission denied")), u"Sem permissão para ver esta pasta.");
  EXPECT_EQ(regras_ssh::erroDaListagem(QStringLiteral("Exception: Esta pasta não existe no servidor.")),
            u"Esta pasta não existe no servidor.");
  EXPECT_EQ(regras_ssh::nomeDoProjetoRemoto(QStringLiteral("/srv/app/")), u"app");
  EXPECT_EQ(regras_ssh::nomeDoProjetoRemoto(QStringLiteral("/")), u"/");
}

TEST(RegrasDoSsh, SessoesECartao) {
  const Json listagem = Json::parse(R"({"data": [
      {"conexao_id": "ssh-abc", "host": "a.local", "usuario": "ana", "porta": 22, "estado": "ligada"},
      {"host": "B.Local", "usuario": "Bia", "estado": "ligada"},
      {"conexao_id": "", "host": "", "usuario": "x", "estado": "caida"},
      "não é um objeto"]})");
  const regras_ssh::IndiceDeSessoes indice = regras_ssh::indexar(listagem);
  EXPECT_TRUE(indice.contains(QStringLiteral("ssh-abc")));
  EXPECT_TRUE(indice.contains(QStringLiteral("endpoint:ana@a.local:22")));
  EXPECT_TRUE(indice.contains(QStringLiteral("endpoint:bia@b.local:22")));
  EXPECT_EQ(indice.size(), 3);
  EXPECT_TRUE(regras_ssh::indexar(Json::parse("[]")).isEmpty());

  Projeto p;
  p.nome = QStringLiteral("b");
  p.onde = OndeMora::ssh;
  p.host = QStringLiteral(" b.local ");
  p.usuario = QStringLiteral("BIA");
  p.dono = QStringLiteral("vexora");
  const std::optional<Json> s = regras_ssh::sessaoDe(indice, p);
  ASSERT_TRUE(s);
  EXPECT_EQ(regras_ssh::estadoDoCartao(false, false, s), regras_ssh::EstadoDoCartao::naNuvem);
  EXPECT_EQ(regras_ssh::estadoDoCartao(false, true, s), regras_ssh::EstadoDoCartao::conectando);
  EXPECT_EQ(regras_ssh::estadoDoCartao(false, false, std::nullopt), regras_ssh::EstadoDoCartao::desconectado);
  EXPECT_EQ(regras_ssh::quemSegura(p, s, QStringLiteral("pc")), u"Nuvem do Vexora · ligada");
  EXPECT_EQ(regras_ssh::quemSegura(p, std::nullopt, QStringLiteral("pc")), u"Nuvem do Vexora · sem sessão");
  p.dono.clear();
  EXPECT_EQ(regras_ssh::quemSegura(p, std::nullopt, QStringLiteral("pc")), u"Este aparelho");
  p.dono = QStringLiteral("pc");
  EXPECT_EQ(regras_ssh::quemSegura(p, std::nullopt, QStringLiteral("pc")), u"Este computador");
  p.dono = QStringLiteral("notebook");
  EXPECT_EQ(regras_ssh::quemSegura(p, std::nullopt, QStringLiteral("pc")), u"notebook");

  p.host = QStringLiteral("b.local");
  EXPECT_EQ(regras_ssh::enderecoDoCartao(p), u"BIA@b.local");
  p.porta = 2222;
  EXPECT_EQ(regras_ssh::enderecoDoCartao(p), u"BIA@b.local:2222");
  EXPECT_EQ(regras_ssh::contagemDeConexoes(1), u"1 conexão");
  EXPECT_EQ(regras_ssh::contagemDeConexoes(3), u"3 conexões");
  EXPECT_EQ(regras_ssh::contagemDeConversas(1), u"1 conversa aqui");
  EXPECT_EQ(regras_ssh::contagemDeConversas(5), u"5 conversas aqui");
  const QDateTime quando(QDate(2026, 3, 4), QTime(5, 6));
  EXPECT_EQ(regras_ssh::ultimaConexao(quando, std::chrono::milliseconds(37)), u"Última conexão: 04/03 05:06 · Latência: 37 ms");
  EXPECT_EQ(regras_ssh::ultimaConexao(quando, std::nullopt), u"Última conexão: 04/03 05:06");
  EXPECT_EQ(regras_ssh::origemDe(QStringLiteral(" https://api.exemplo.com:8443/v1/x ")), u"https://api.exemplo.com:8443");
  EXPECT_EQ(regras_ssh::naoConsegui(QStringLiteral("Exception: falhou")), u"Não consegui: falhou");
}

class HostNaNuvem : public ComPastas {};

TEST_F(HostNaNuvem, ChaveEncontradaColadaOuDeArquivo) {
  const QString pem = QStringLiteral("-----BEGIN OPENSSH PRIVATE KEY-----\nabc\n-----END OPENSSH PRIVATE KEY-----");
  EstadoDoHostNaNuvem e;
  // Nothing found: the entry, empty, and nothing to send.
  e.abrir(QStringLiteral("ana@a:22"), CredencialSshNuvem{});
  EXPECT_FALSE(e.encontrada());
  EXPECT_FALSE(e.chaveValida());
  // The account's vault: ready at once, with the vault's passphrase.
  e.abrir(QStringLiteral("ana@a:22"), CredencialSshNuvem{OrigemCredencialSsh::cofreDaConta, pem, QStringLiteral(" frase ")});
  EXPECT_TRUE(e.encontrada());
  EXPECT_TRUE(e.doCofre());
  EXPECT_TRUE(e.chaveValida());
  EXPECT_EQ(e.senha(), u" frase ");
  e.usarOutraChave();
  EXPECT_FALSE(e.encontrada());
  EXPECT_TRUE(e.chave().isEmpty());
  EXPECT_TRUE(e.senha().isEmpty());
  EXPECT_FALSE(e.chaveValida());
  // Pasted with blank lines first: valid.
  e.setChave(QStringLiteral("\n\n  ") + pem + QStringLiteral("\n"));
  EXPECT_TRUE(e.chaveValida());
  e.setChave(QStringLiteral("ssh-ed25519 AAAA"));
  EXPECT_FALSE(e.chaveValida());

  // A key file: under 64 KiB and a PEM key, trimmed; else the sentence,
  // and the field keeps its text.
  auto arquivo = [this](const char *nome, const QByteArray &bytes) {
    const QString c = temporaria(QString::fromUtf8(nome));
    QFile f(c);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return c;
  };
  const QByteArray cabeca = "-----BEGIN OPENSSH PRIVATE KEY-----\n";
  const QString certo = arquivo("id_certo", "  " + cabeca + QByteArray(65535 - 2 - cabeca.size(), 'a'));
  const QString grande = arquivo("id_grande", cabeca + QByteArray(65536 - cabeca.size(), 'a'));
  const QString publica = arquivo("id.pub", "ssh-ed25519 AAAA ana@a");
  const QString binario = arquivo("id.bin", cabeca + QByteArray("\xff\xfe\x00", 3));
  ASSERT_EQ(QFileInfo(certo).size(), 65535);
  e.setChave(QStringLiteral("o que estava"));
  for (const QString &ruim : {grande, publica, binario, temporaria(QStringLiteral("sumiu"))}) {
    e.usarArquivo(ruim);
    EXPECT_EQ(e.erro(), u"Este arquivo não contém uma chave SSH válida.") << ruim.toStdString();
    EXPECT_EQ(e.chave(), u"o que estava");
  }
  e.usarArquivo(certo);
  EXPECT_TRUE(e.erro().isEmpty());
  EXPECT_EQ(e.arquivo(), u"id_certo");
  EXPECT_TRUE(e.chave().startsWith(QString::fromLatin1(cabeca)));
  EXPECT_TRUE(e.chaveValida());
  // Any edit clears the error.
  e.usarArquivo(grande);
  EXPECT_FALSE(e.erro().isEmpty());
  e.setChave(e.chave() + u'a');
  EXPECT_TRUE(e.erro().isEmpty());
}
