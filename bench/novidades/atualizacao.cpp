// The updater's download (streamed to the partial file, with its notices)
// against curl -o of the same address, its SHA-256 against sha256sum of the
// same file, the resident growth of both, and how long the UI thread is held
// with the update screen open during them against the idle screen (the
// longest gap of a 1 ms heartbeat); ratios printed last.
#include "../pulso.h"
#include "../status_do_processo.h"
#include "data/arquivos/arquivo_atomico.h"
#include "novidades/updater.h"
#include "support/programa_externo.h"
#include "support/rodar.h"
#include "tools/site/servidor_de_arquivos.h"
#include "ui/modulos_qml.h"
#include "ui/novidades/estado_da_atualizacao.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// A child program run to its end while the loop serves the host.
double cronometrar(const QString &programa, const QStringList &args) {
  // The clock starts before the child does, so process start-up counts in the seconds returned.
  // Waiting in an event loop rather than blocking keeps this thread serving the host while curl
  // downloads from it.
  QProcess p;
  QEventLoop laco;
  QObject::connect(&p, &QProcess::finished, &laco, &QEventLoop::quit);
  QElapsedTimer t;
  t.start();
  p.start(programa, args);
  laco.exec();
  return t.elapsed() / 1000.0;
}

// A file that can't be opened gives an empty array, the same result as an empty file.
QByteArray lerArquivo(const QString &caminho) {
  QFile f(caminho);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

int main(int argc, char **argv) {
  // Has to come before the QGuiApplication, which picks its platform plugin as it is built. A
  // platform already set in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QTemporaryDir pasta;
  const qint64 tamanho = qint64(512) << 20;
  // 512 << 20 is 536,870,912 bytes. Zeroing them is skipped because fillRange overwrites the whole
  // buffer as 134,217,728 words of 4 bytes.
  QByteArray pacote(tamanho, Qt::Uninitialized);
  // The fixed seed gives the same package on each run, so runs can be compared.
  QRandomGenerator gerador(7);
  gerador.fillRange(reinterpret_cast<quint32 *>(pacote.data()), tamanho / 4);
  const QString soma = QString::fromLatin1(QCryptographicHash::hash(pacote, QCryptographicHash::Sha256).toHex());

  // The maker's key, made and used by openssl as the tests do.
  const QString pem = pasta.filePath(QStringLiteral("k.pem")), der = pasta.filePath(QStringLiteral("k.der"));
  rodarPrograma(QStringLiteral("openssl"), {"genpkey", "-algorithm", "ed25519", "-out", pem});
  rodarPrograma(QStringLiteral("openssl"), {"pkey", "-in", pem, "-pubout", "-outform", "DER", "-out", der});
  site::ServidorDeArquivos host;
  host.publicar("/win/p.zip", pacote);
  const Json m = {{"version_code", 2}, {"version_name", "2"}, {"sha256", json::u8(soma)}, {"tamanho", tamanho},
                  {"url", json::u8(host.url(QStringLiteral("/win/p.zip")).toString())}};
  // Serialised once: the signature covers these exact bytes, so the file signed and the manifest
  // published must both come from this array.
  const QByteArray corpo = QByteArray::fromStdString(m.dump());
  const QString entrada = pasta.filePath(QStringLiteral("m.json")), assinatura = pasta.filePath(QStringLiteral("m.sig"));
  ArquivoAtomico::gravarBytesAgora(entrada, corpo);
  rodarPrograma(QStringLiteral("openssl"), {"pkeyutl", "-sign", "-inkey", pem, "-rawin", "-in", entrada, "-out", assinatura});
  host.publicar("/win/update-win.json", corpo);
  host.publicar("/win/update-win.json.sig", lerArquivo(assinatura).toBase64());

  const double curl = cronometrar(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), pasta.filePath(QStringLiteral("curl.bin")),
                                                           host.url(QStringLiteral("/win/p.zip")).toString()});
  const double sha256sum = cronometrar(QStringLiteral("sha256sum"), {pasta.filePath(QStringLiteral("curl.bin"))});
  QFile::remove(pasta.filePath(QStringLiteral("curl.bin")));

  Updater::Config c;
  c.manifesto = host.url(QStringLiteral("/win/update-win.json"));
  // The DER form of an Ed25519 public key is 44 bytes, a 12-byte header and then the raw key, so
  // the last 32 are the key itself.
  c.chaves = {lerArquivo(der).right(32)};
  c.pasta = pasta.filePath(QStringLiteral("suporte"));
  QDir().mkpath(c.pasta);
  c.programa = QCoreApplication::applicationFilePath();
  // One below the manifest's version_code of 2, so the published package counts as newer.
  c.buildAtual = 1;
  Updater::Ganchos g;
  // Reports 1 TiB free whatever the disk really holds.
  g.espacoLivre = [](QString) { return std::optional<qint64>(qint64(1) << 40); };
  g.autoUpdate = [] { return true; };
  g.versaoAvisada = [] { return qint64(2); };
  g.avisar = [](QString, QString, QString) -> QCoro::Task<bool> { co_return true; };
  g.registrar = [](QString, QString, Json) {};
  Updater u(c, g);

  // Read with the 512 MiB package already in memory, so that is not counted as growth. The QML
  // engine and window come later, so what they allocate is.
  const double antes = anonimaMb();
  double pico = antes;
  int avisos = 0;
  QElapsedTimer relogio;
  double download = 0, verificacao = 0;
  QObject::connect(&u, &Updater::mudou, [&] {
    ++avisos;
    pico = std::max(pico, anonimaMb());
    // The zero test keeps the first moment of checking. If that comes at 2.0 s and the ready phase
    // at 2.5 s, the download is 2.0 s and the verification 0.5 s.
    if (u.fase == UpdateFase::verificando && download == 0) download = relogio.elapsed() / 1000.0;
    if (u.fase == UpdateFase::pronto) verificacao = relogio.elapsed() / 1000.0 - download;
  });
  // The update screen opens over this updater, and its forced check is the
  // download measured (its history is not published).
  usarAtualizadorNasTelas(&u);
  QQmlEngine motor;
  prepararMotorQml(motor);
  QQmlComponent tela(&motor);
  tela.setData("import QtQuick\nimport Vexora.Novidades\nWindow { width: 900; height: 900; visible: true; "
               "AtualizacaoPage { anchors.fill: parent } }",
               QUrl(QStringLiteral("qrc:/bancada/Atualizacao.qml")));
  Pulso pulso;
  // Starts before the window is created, because opening the screen sets off the check; the
  // download time therefore includes building the screen and fetching the manifest.
  relogio.start();
  std::unique_ptr<QObject> janela(tela.create());
  if (!janela) {
    std::printf("%s\n", qPrintable(tela.errorString()));
    return 1;
  }
  // Begun after the window exists, so the hold of building it stays out of the longest gap.
  pulso.comecar();
  {
    QEventLoop laco;
    // The loop is the connection's context, so the connection ends with it and notices during the
    // idle wait can't reach a destroyed loop.
    QObject::connect(&u, &Updater::mudou, &laco, [&] {
      if (u.fase == UpdateFase::pronto || u.fase == UpdateFase::erro) laco.quit();
    });
    laco.exec();
  }
  // Copied out now because the idle measurement reuses the same heartbeat.
  const qint64 baixando = pulso.maior;
  // The same screen idle.
  pulso.comecar();
  {
    QEventLoop laco;
    QTimer::singleShot(2000, &laco, &QEventLoop::quit);
    laco.exec();
  }
  const qint64 parado = pulso.maior;
  // A failed update leaves before the ratios, whose divisors may still be zero.
  if (u.fase != UpdateFase::pronto) {
    std::printf("falhou: %s\n", u.erro.value_or(QString()).toUtf8().constData());
    return 1;
  }
  std::printf("download: %.2f s (curl %.2f s); verificação: %.2f s (sha256sum %.2f s); %d avisos\n", download, curl,
              verificacao, sha256sum, avisos);
  // Above 1 means the updater was faster than curl: 1.0 s against 1.6 s prints 0.63.
  std::printf("vazão/curl: %.2f (mínimo 0.5)\n", curl / download);
  std::printf("hash/sha256sum: %.2f (mínimo 0.8)\n", sha256sum / verificacao);
  std::printf("crescimento residente: %.1f MiB (máximo 32)\n", pico - antes);
  std::printf("fio da tela preso: %lld ms baixando, %lld ms parada (máximo 50)\n", (long long)baixando, (long long)parado);
  return 0;
}
