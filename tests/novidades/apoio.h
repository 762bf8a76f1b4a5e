/*
 * Gives the update tests a local host, signing keys and an updater whose effects on the system are
 * recorded instead of carried out. A test publishes a package and its signed manifest on the host,
 * builds an updater from the fixture's configuration and hooks, runs it, then reads the recorded
 * lists and the files in the support folder. The key pairs are shared by a whole suite, while the
 * host, flags and records belong to one test. Since the hooks point back into the fixture, an
 * updater must not outlive it.
 */
#pragma once

#include "data/arquivos/arquivo_atomico.h"
#include "novidades/updater.h"
#include "support/pastas_de_teste.h"
#include "support/programa_externo.h"
#include "support/rodar.h"
#include "tools/site/servidor_de_arquivos.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// An Ed25519 key pair made by openssl, which also signs: the program's
// check meets an independent signer.
struct ChaveDeLancamento {
  // Path of the private key file, not its contents; the folder given to `nova` must exist for as
  // long as `assinar` is used.
  QString pem;
  QByteArray publica; // raw 32 bytes

  static ChaveDeLancamento nova(const QString &pasta, const QString &nome) {
    ChaveDeLancamento c;
    c.pem = QDir(pasta).filePath(nome + QStringLiteral(".pem"));
    rodarPrograma(QStringLiteral("openssl"), {"genpkey", "-algorithm", "ed25519", "-out", c.pem});
    const QString der = QDir(pasta).filePath(nome + QStringLiteral(".der"));
    rodarPrograma(QStringLiteral("openssl"), {"pkey", "-in", c.pem, "-pubout", "-outform", "DER", "-out", der});
    QFile f(der);
    // The DER form of an Ed25519 public key ends with the raw key, so the last 32 bytes drop the
    // header. If openssl wrote no file this stays empty, which the size check in `SetUp` catches.
    if (f.open(QIODevice::ReadOnly)) c.publica = f.readAll().right(32);
    return c;
  }

  // The base64 text of the signature over `corpo`, as published.
  QByteArray assinar(const QByteArray &corpo) const {
    QTemporaryDir d;
    const QString entrada = d.filePath(QStringLiteral("m")), saida = d.filePath(QStringLiteral("s"));
    QFile f(entrada);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(corpo);
    f.close();
    // Ed25519 signs the message itself rather than a digest made beforehand, hence -rawin. The
    // input was closed first so that openssl reads all its bytes.
    rodarPrograma(QStringLiteral("openssl"), {"pkeyutl", "-sign", "-inkey", pem, "-rawin", "-in", entrada, "-out", saida});
    QFile s(saida);
    if (!s.open(QIODevice::ReadOnly)) return {};
    return s.readAll().toBase64();
  }
};

inline QString somaDe(const QByteArray &b) {
  return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
}

// The maker's host on the loopback, a fresh support folder and an updater
// whose outside things are all recorded.
class ComAtualizador : public ComPastas {
protected:
  static inline const QByteArray kManifesto = "/dl/abc/win/update-win.json";
  static inline const QByteArray kPacote = "/dl/abc/win/velorin.zip";

  // Keys are made once per suite, since each one costs two runs of openssl.
  static void SetUpTestSuite() {
    _chaves = new QTemporaryDir;
    _chave = new ChaveDeLancamento(ChaveDeLancamento::nova(_chaves->path(), QStringLiteral("a")));
    _outra = new ChaveDeLancamento(ChaveDeLancamento::nova(_chaves->path(), QStringLiteral("b")));
  }
  static void TearDownTestSuite() {
    delete _chave;
    delete _outra;
    delete _chaves;
  }

  void SetUp() override {
    ComPastas::SetUp();
    ASSERT_EQ(_chave->publica.size(), 32);
    programa = home(QStringLiteral("programa/VexoraZade.exe"));
    // Makes the program's folder but not the executable.
    QDir().mkpath(QFileInfo(programa).absolutePath());
  }

  Updater::Config config() {
    Updater::Config c;
    c.manifesto = host.url(QString::fromLatin1(kManifesto));
    c.chaves = {_chave->publica};
    c.pasta = suporte();
    c.programa = programa;
    c.versaoAtual = QStringLiteral("1.0.0");
    // One below the default `codigo` of `publicarPacote`, so a package published with defaults
    // counts as newer.
    c.buildAtual = 10;
    c.intervaloDoOcioso = std::chrono::milliseconds(20);
    return c;
  }

  // The lambdas read the fixture when called, so a test may change `autoUpdate`, `avisada` or
  // `espaco` after the updater exists. `troca` is different: its pointer is copied here, so
  // replace it before calling this, or change the object it points to.
  Updater::Ganchos ganchos() {
    Updater::Ganchos g;
    // Without a test's own function, 1 TiB is reported free. An empty answer from that function is
    // passed on as it is, to stand for space that cannot be read.
    g.espacoLivre = [this](QString pasta) { return espaco ? espaco(pasta) : std::optional<qint64>(qint64(1) << 40); };
    g.autoUpdate = [this] { return autoUpdate; };
    g.versaoAvisada = [this] { return avisada; };
    g.gravarVersaoAvisada = [this](qint64 n) -> QCoro::Task<void> {
      avisada = n;
      co_return;
    };
    g.avisar = [this](QString botao, QString corpo, QString titulo) -> QCoro::Task<bool> {
      // Recorded as title, body, button, which is not the order of the parameters.
      avisos.append(titulo + QStringLiteral(" | ") + corpo + QStringLiteral(" | ") + botao);
      co_return true;
    };
    g.registrar = [this](QString evento, QString nivel, Json dados) {
      registros.append(evento + QLatin1Char(' ') + nivel + QLatin1Char(' ') + json::qtexto(dados));
    };
    g.fecharJanelas = [this] { saida.append(QStringLiteral("janelas")); };
    g.limparBandeja = [this] { saida.append(QStringLiteral("bandeja")); };
    // Recording the code lets the test process carry on past the exit, and `saida` keeps the order
    // of the closing steps.
    g.sair = [this](int codigo) { saida.append(QStringLiteral("sair ") + QString::number(codigo)); };
    g.pid = [] { return qint64(4242); };
    g.troca = troca;
    return g;
  }

  std::unique_ptr<Updater> novo() { return std::make_unique<Updater>(config(), ganchos()); }

  // Publishes a manifest signed by `chave` (none: no ".sig").
  QByteArray publicar(const Json &m, const ChaveDeLancamento *chave = nullptr, QByteArray tipo = "application/json") {
    const QByteArray corpo = QByteArray::fromStdString(m.dump());
    host.publicar(kManifesto, corpo, tipo);
    // The signature covers the very bytes served. Without a key, any signature left by an earlier
    // call is withdrawn, so it cannot linger beside the new manifest.
    if (chave) host.publicar(kManifesto + ".sig", chave->assinar(corpo), "text/plain");
    else host.retirar(kManifesto + ".sig");
    return corpo;
  }

  // A package of `n` bytes and a newer manifest for it, both published.
  QByteArray publicarPacote(qint64 n, qint64 codigo = 11, Json extra = Json::object()) {
    QByteArray p(n, Qt::Uninitialized);
    // A repeatable pattern that varies with the code: for 11 the bytes begin 11, 142, 17 (273 &
    // 255).
    for (qint64 i = 0; i < n; ++i) p[i] = char((i * 131 + codigo) & 0xff);
    host.publicar(kPacote, p);
    Json m = {{"version_code", codigo}, {"version_name", "1.1.0"}, {"url", json::u8(host.url(QString::fromLatin1(kPacote)).toString())},
              {"sha256", json::u8(somaDe(p))}, {"tamanho", n}, {"notas", "Novidades"}};
    // Extra fields override the defaults before signing, so a test can announce a wrong size, such
    // as 1000 for 300000 bytes, under a valid signature.
    for (auto it = extra.begin(); it != extra.end(); ++it) m[it.key()] = it.value();
    publicar(m, _chave);
    return p;
  }

  QString pacoteFinal(qint64 codigo = 11) const {
    return QDir(suporte()).filePath(QStringLiteral("velorin-qb-") + QString::number(codigo) + QStringLiteral(".zip"));
  }

  struct TrocaGravada : CamadaDaTroca {
    QStringList lancados;
    bool falhar = false;
    std::optional<QString> motivo;
    std::optional<QString> indisponivel() const override { return motivo; }
    void iniciarLancador(const QString &vbs) override {
      // Throws before recording, so `lancados` lists just the launches that succeeded.
      if (falhar) throw FalhaDeAtualizacao(QStringLiteral("wscript ausente"));
      lancados.append(vbs);
    }
  };

  site::ServidorDeArquivos host;
  QString programa;
  bool autoUpdate = true;
  qint64 avisada = 0;
  QStringList avisos, registros, saida;
  std::function<std::optional<qint64>(QString)> espaco;
  std::shared_ptr<TrocaGravada> troca = std::make_shared<TrocaGravada>();

  static inline QTemporaryDir *_chaves = nullptr;
  static inline ChaveDeLancamento *_chave = nullptr;
  // A second pair that `config` does not list among its keys, for manifests that are properly
  // signed but by a key the updater was not given.
  static inline ChaveDeLancamento *_outra = nullptr;
};
