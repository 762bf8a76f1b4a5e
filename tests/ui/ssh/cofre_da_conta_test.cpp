// The account's SSH key vault against the cloud stand-in: a key goes only
// after the person agreed, only from a regular PEM file of at most 64 KiB,
// and leaves the vault again for every project of the person.
#include "core/terminal/cofre_ssh_da_conta.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "tools/servico/nuvem_ssh_falsa.h"

#include <QFile>
#include <QHttpServer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <sys/stat.h>

namespace {

class CofreDaConta : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    store = std::make_unique<Store>(pastas.suporte, std::make_shared<CofreEmMemoria>());
    rodar(store->init());
    porta = http.listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(porta, 0);
    nuvem = std::make_unique<NuvemSshFalsa>(http);
    cofre = std::make_unique<CofreSshDaConta>(*store);
    cofre->acesso = [this]() -> QCoro::Task<std::optional<std::pair<QString, QString>>> {
      co_return std::make_pair(QStringLiteral("http://127.0.0.1:%1/v1").arg(porta), nuvem->chaveDaConta);
    };
    cofre->perguntar = [this]() -> QCoro::Task<bool> {
      ++perguntas;
      co_return resposta;
    };
  }
  void TearDown() override {
    cofre.reset();
    nuvem.reset();
    rodar(store->gravado());
    store.reset();
    ComPastas::TearDown();
  }
  QString arquivo(const QString &nome, const QByteArray &bytes) {
    const QString caminho = temporaria(nome);
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return caminho;
  }
  static QByteArray pem(qsizetype tamanho = 0) {
    QByteArray k = "-----BEGIN RSA PRIVATE KEY-----\nMIIBOgIBAAJBAKj34GkxFhD9\n-----END RSA PRIVATE KEY-----\n";
    if (tamanho > k.size()) k += QByteArray(tamanho - k.size(), '\n');
    return k;
  }
  static Projeto projeto(const QString &nome, const QString &dono = {}) {
    Projeto p;
    p.nome = nome;
    p.onde = OndeMora::ssh;
    p.host = QStringLiteral("servidor.exemplo");
    p.usuario = QStringLiteral("ana");
    p.porta = 2222;
    p.caminho = QStringLiteral("/srv/") + nome;
    p.dono = dono;
    return p;
  }
  void guardar(const Projeto &p, const QString &chave, std::optional<QString> senha = std::nullopt) {
    Servidor s;
    s.host = p.host;
    s.porta = p.porta;
    s.usuario = p.usuario;
    s.chave = chave;
    rodar(cofre->guardarChave(p, s, std::move(senha)));
  }

  QHttpServer http;
  quint16 porta = 0;
  std::unique_ptr<Store> store;
  std::unique_ptr<NuvemSshFalsa> nuvem;
  std::unique_ptr<CofreSshDaConta> cofre;
  int perguntas = 0;
  bool resposta = true;
};

} // namespace

TEST_F(CofreDaConta, PerguntaUmaVezEGuardaOPemComOsDadosDaConexao) {
  const Projeto p = projeto(QStringLiteral("api"));
  guardar(p, QStringLiteral("  ") + arquivo(QStringLiteral("id_rsa"), "\n\n  " + pem()) + QStringLiteral(" "));
  EXPECT_EQ(perguntas, 1);
  ASSERT_TRUE(nuvem->guardadas.contains(p.referenciaCofreSsh()));
  const QJsonObject o = QJsonDocument::fromJson(nuvem->guardadas.value(p.referenciaCofreSsh())).object();
  EXPECT_EQ(o.value(QStringLiteral("chave_pem")).toString(), QString::fromUtf8(pem()).trimmed());
  EXPECT_EQ(o.value(QStringLiteral("host")).toString(), p.host);
  EXPECT_EQ(o.value(QStringLiteral("porta")).toInt(), 2222);
  EXPECT_EQ(o.value(QStringLiteral("usuario")).toString(), QStringLiteral("ana"));
  EXPECT_FALSE(o.contains(QStringLiteral("senha_chave")));
  EXPECT_TRUE(store->chaveNaNuvem());
  // Later adoptions follow the answer without asking.
  const Projeto outro = projeto(QStringLiteral("web"));
  guardar(outro, arquivo(QStringLiteral("id_web"), pem()), QStringLiteral("frase secreta"));
  EXPECT_EQ(perguntas, 1);
  const QJsonObject w = QJsonDocument::fromJson(nuvem->guardadas.value(outro.referenciaCofreSsh())).object();
  EXPECT_EQ(w.value(QStringLiteral("senha_chave")).toString(), QStringLiteral("frase secreta"));
}

TEST_F(CofreDaConta, AgoraNaoDesligaENadaSai) {
  resposta = false;
  guardar(projeto(QStringLiteral("api")), arquivo(QStringLiteral("id_rsa"), pem()));
  EXPECT_EQ(perguntas, 1);
  EXPECT_FALSE(store->chaveNaNuvem());
  guardar(projeto(QStringLiteral("web")), arquivo(QStringLiteral("id_web"), pem()));
  EXPECT_EQ(perguntas, 1);
  EXPECT_TRUE(nuvem->guardadas.isEmpty());
  EXPECT_TRUE(nuvem->pedidos.isEmpty());
}

TEST_F(CofreDaConta, SoUmArquivoComumPemDeAte64KiBSai) {
  rodar(store->gravar(CofreSshDaConta::kPerguntada, true));
  const QString fifo = temporaria(QStringLiteral("fifo"));
  ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  struct Caso {
    const char *nome;
    QString caminho;
    bool sai;
  };
  const QList<Caso> casos = {
      {"64 KiB", arquivo(QStringLiteral("exato"), pem(65536)), true},
      {"um byte a mais", arquivo(QStringLiteral("grande"), pem(65537)), false},
      {"binário", arquivo(QStringLiteral("bin"), QByteArray("\x00\x01-----BEGIN", 12)), false},
      {"outro formato", arquivo(QStringLiteral("pub"), "ssh-rsa AAAAB3Nza ana@pc\n"), false},
      {"fifo", fifo, false},
      {"pasta", temporaria(), false},
      {"ausente", temporaria(QStringLiteral("nao-existe")), false},
      {"vazio", QString(), false},
  };
  int i = 0;
  for (const Caso &c : casos) {
    const Projeto p = projeto(QStringLiteral("p%1").arg(i++));
    guardar(p, c.caminho);
    EXPECT_EQ(nuvem->guardadas.contains(p.referenciaCofreSsh()), c.sai) << c.nome;
  }
  // A project hosted on the service's cloud keeps its key there already.
  const Projeto daCasa = projeto(QStringLiteral("casa"), QStringLiteral("vexora"));
  guardar(daCasa, arquivo(QStringLiteral("casa"), pem()));
  EXPECT_FALSE(nuvem->guardadas.contains(daCasa.referenciaCofreSsh()));
}

TEST_F(CofreDaConta, SemQuemPergunteNadaSai) {
  cofre->perguntar = nullptr;
  guardar(projeto(QStringLiteral("api")), arquivo(QStringLiteral("id_rsa"), pem()));
  EXPECT_TRUE(nuvem->guardadas.isEmpty());
  EXPECT_FALSE(store->lerBool(CofreSshDaConta::kPerguntada, false));
}

TEST_F(CofreDaConta, DesligarApagaAsChavesDosProjetosDaPessoa) {
  rodar(store->gravar(CofreSshDaConta::kPerguntada, true));
  const Projeto a = projeto(QStringLiteral("api"));
  Projeto b = projeto(QStringLiteral("web"));
  b.nome = b.referenciaCofreSsh();
  const Projeto daCasa = projeto(QStringLiteral("casa"), QStringLiteral("vexora"));
  Projeto local;
  local.nome = QStringLiteral("local");
  guardar(a, arquivo(QStringLiteral("a"), pem()));
  guardar(b, arquivo(QStringLiteral("b"), pem()));
  ASSERT_EQ(nuvem->guardadas.size(), 2);
  cofre->recentes = [&] { return QList<Projeto>{a, b, daCasa, local}; };
  nuvem->pedidos.clear();
  EXPECT_EQ(rodar(cofre->apagarChaves()), 2);
  EXPECT_TRUE(nuvem->guardadas.isEmpty());
  QStringList ids;
  for (const auto &p : nuvem->pedidos)
    ids << QJsonDocument::fromJson(p.corpo).object().value(QStringLiteral("conexao_id")).toString();
  // The older name form for the first; one request for the one named so.
  EXPECT_EQ(ids, (QStringList{a.referenciaCofreSsh(), QStringLiteral("api"), b.referenciaCofreSsh()}));
}
