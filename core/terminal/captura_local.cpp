/*
 * Takes a screenshot of a local page by running a Chromium-family browser headless.
 * CercaDeCapturaLocal judges whether an address may be captured, and localizar picks the first
 * installed browser among the paths that candidatos builds. capturar then runs it behind a
 * PortaDaCaptura, with its profile and image in a temporary folder, and returns the image bytes or
 * an error text. capturar calls neither recusa nor localizar, so both belong before it.
 */
#include "core/terminal/captura_local.h"

#include "core/terminal/porta_da_captura.h"
#include "data/base/espera_de_processo.h"
#include "data/base/guarda.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Drops trailing separators first, so "C:\Tools\" and "chrome.exe" join with a single backslash.
QString juntarWindows(QString base, const QString &resto) {
  while (base.endsWith(QLatin1Char('\\')) || base.endsWith(QLatin1Char('/'))) base.chop(1);
  return base + QLatin1Char('\\') + resto;
}

} // namespace

// Returns nullopt for an address that may be captured, and otherwise the message to show. A file
// must lie inside the project folder and also pass dentroDaCerca when one is given; a web address
// must name this device.
std::optional<QString> CercaDeCapturaLocal::recusa(const QString &endereco,
                                                    const std::function<bool(QString)> &dentroDaCerca,
                                                    const std::optional<QString> &pastaDoProjeto) {
  const QUrl u(endereco.trimmed(), QUrl::StrictMode);
  if (!u.isValid() || u.scheme().isEmpty()) return QStringLiteral("Endereço inválido. Use algo como http://localhost:3000/");
  const QString esquema = u.scheme().toLower();
  if (esquema == u"file") {
    const QString host = u.host().toLower();
    if (!host.isEmpty() && host != u"localhost")
      return QStringLiteral("Arquivo de outra máquina (file://") + u.host() + QStringLiteral(") não é aberto.");
    if (!pastaDoProjeto || pastaDoProjeto->trimmed().isEmpty())
      return QStringLiteral("file:// só vale para arquivo dentro do projeto local aberto.");
    // A file address names a path only: a query, a fragment or a NUL
    // makes it something else.
    QUrl semHost = u;
    // With a host left in, toLocalFile would give a network path such as //localhost/home/x.html.
    semHost.setHost(QString());
    const QString local = semHost.toLocalFile();
    if (u.hasQuery() || u.hasFragment() || local.isEmpty() || local.contains(QChar(0)) || !QDir::isAbsolutePath(local))
      return QStringLiteral("Caminho de arquivo inválido.");
    // Resolves ".." before the folder test: /projeto/../outro/a.html becomes /outro/a.html and is
    // found to be outside.
    const QString arquivo = QDir::cleanPath(local);
    const QString pasta = QDir::cleanPath(pastaDoProjeto->trimmed());
    if (!PortaDaCaptura::dentroDe(arquivo, pasta)) return QStringLiteral("Esse arquivo está fora da pasta do projeto: ") + arquivo;
    if (dentroDaCerca && !dentroDaCerca(arquivo)) return QStringLiteral("Fora das pastas permitidas: ") + arquivo;
    return std::nullopt;
  }
  if (esquema != u"http" && esquema != u"https")
    return QStringLiteral("Só capturo http(s) local ou file:// do projeto. Este é \"") + esquema + QStringLiteral("\".");
  if (!u.userInfo().isEmpty()) return QStringLiteral("Endereço com usuário/senha na URL não é aceito.");
  static const QStringList locais = {QStringLiteral("localhost"), QStringLiteral("127.0.0.1"), QStringLiteral("::1"),
                                     QStringLiteral("0.0.0.0")};
  // The whole host has to match, so localhost.example.com is refused. QUrl gives an IPv6 host
  // without its brackets, which is why the list has ::1.
  if (!locais.contains(u.host().toLower()))
    return QStringLiteral("Só capturo páginas deste aparelho (localhost, 127.0.0.1, [::1] ou 0.0.0.0). Para um site "
                          "da internet use ler_pagina.");
  return std::nullopt;
}

// Only builds paths, in order of preference and without looking at the disk, so the result depends
// on its arguments alone. The browser named in the environment comes first. The Windows paths are
// listed even when windows is false.
QStringList CapturaLocal::candidatos(const QMap<QString, QString> &ambiente, bool windows) {
  QStringList r;
  const QString escolhido = ambiente.value(QStringLiteral("VEXORA_NAVEGADOR")).trimmed();
  if (!escolhido.isEmpty()) r << escolhido;
  // The map's keys are case-sensitive, and the variable may be spelled either way.
  const QString caminho = ambiente.contains(QStringLiteral("PATH")) ? ambiente.value(QStringLiteral("PATH"))
                                                                    : ambiente.value(QStringLiteral("Path"));
  if (!windows)
    for (const QString &pasta : caminho.split(QLatin1Char(':')))
      if (!pasta.trimmed().isEmpty()) r << QDir(pasta.trimmed()).filePath(QStringLiteral("chromium"));
  QStringList bases = {ambiente.value(QStringLiteral("ProgramFiles"), QStringLiteral("C:\\Program Files")),
                       ambiente.value(QStringLiteral("ProgramFiles(x86)"), QStringLiteral("C:\\Program Files (x86)"))};
  if (!ambiente.value(QStringLiteral("LOCALAPPDATA")).isEmpty()) bases << ambiente.value(QStringLiteral("LOCALAPPDATA"));
  // The program is the outer loop, so Chrome is looked for under every base before Edge is.
  for (const char *programa : {"Google\\Chrome\\Application\\chrome.exe", "Microsoft\\Edge\\Application\\msedge.exe",
                               "BraveSoftware\\Brave-Browser\\Application\\brave.exe",
                               "Chromium\\Application\\chrome.exe"})
    for (const QString &b : bases) r << juntarWindows(b, QString::fromLatin1(programa));
  for (const QString &pasta : caminho.split(QLatin1Char(';'))) {
    if (pasta.trimmed().isEmpty()) continue;
    for (const char *exe : {"chrome.exe", "msedge.exe", "brave.exe", "chromium.exe"})
      r << juntarWindows(pasta, QString::fromLatin1(exe));
  }
  return r;
}

std::optional<QString> CapturaLocal::localizar() {
  QMap<QString, QString> ambiente;
  const QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  for (const QString &k : e.keys()) ambiente.insert(k, e.value(k));
  // A chosen browser that is not an existing file is passed over without an error, and the next
  // candidate is tried.
  for (const QString &c : candidatos(ambiente))
    if (QFileInfo(c).isFile()) return c;
  return std::nullopt;
}

QStringList CapturaLocal::argumentos(const QString &perfil, const QString &imagem, const QString &endereco, int largura,
                                     int altura, int esperaMs, const QStringList &cerca) {
  QStringList a = {QStringLiteral("--headless=new"),
                   QStringLiteral("--disable-gpu"),
                   QStringLiteral("--hide-scrollbars"),
                   QStringLiteral("--no-first-run"),
                   QStringLiteral("--no-default-browser-check"),
                   QStringLiteral("--disable-extensions"),
                   QStringLiteral("--disable-sync"),
                   QStringLiteral("--disable-background-networking"),
                   QStringLiteral("--mute-audio"),
                   QStringLiteral("--user-data-dir=") + perfil,
                   QStringLiteral("--screenshot=") + imagem,
                   QStringLiteral("--window-size=") + QString::number(largura) + QLatin1Char(',') +
                       QString::number(altura)};
  // Kept between 0 and 15 seconds: 20000 becomes 15000, and a negative wait becomes 0, which
  // leaves the option out.
  const int espera = std::clamp(esperaMs, 0, 15000);
  if (espera > 0) a << QStringLiteral("--virtual-time-budget=") + QString::number(espera);
  a << cerca << endereco;
  return a;
}

// The parameters are taken by value because the coroutine suspends, and references could outlive
// the caller's arguments.
QCoro::Task<CapturaDePagina> CapturaLocal::capturar(QString navegador, QString endereco, int largura, int altura,
                                                    int esperaMs, std::optional<QString> pastaDoProjeto) {
  const int limite = limiteMs(esperaMs);
  CapturaDePagina r;
  // A file page is served from its folder through the capture's proxy, so
  // that it reads nothing outside it; without a folder, its own.
  const QUrl url(endereco);
  const bool arquivo = url.isLocalFile();
  QString local;
  if (arquivo) {
    QUrl semHost(url);
    semHost.setHost(QString());
    local = semHost.toLocalFile();
  }
  PortaDaCaptura porta(arquivo ? pastaDoProjeto.value_or(QFileInfo(local).absolutePath()) : QString());
  if (!porta.iniciar()) {
    r.erro = QStringLiteral("Não consegui abrir a porta da captura neste aparelho.");
    co_return r;
  }
  if (arquivo) {
    // The browser gets the proxy's address in place of the file's. An empty one means the file is
    // not under the folder being served.
    endereco = porta.enderecoDe(local);
    if (endereco.isEmpty()) {
      r.erro = QStringLiteral("Esse arquivo está fora da pasta do projeto: ") + local;
      co_return r;
    }
  }
  // Declared before the process, so it is destroyed after it on every return, and the image and
  // profile are deleted then.
  QTemporaryDir pasta(QDir(QDir::tempPath()).filePath(QStringLiteral("vexora_captura_XXXXXX")));
  if (!pasta.isValid()) {
    r.erro = QStringLiteral("Não consegui iniciar ") + navegador + QStringLiteral(": ") + pasta.errorString();
    co_return r;
  }
  const QString imagem = pasta.filePath(QStringLiteral("pagina.png"));
  const QString perfil = pasta.filePath(QStringLiteral("perfil"));
  ProcessoFilho p(new QProcess);
  // Nobody reads the standard output, so it is discarded and cannot fill a pipe and stall the
  // browser.
  p->setStandardOutputFile(QProcess::nullDevice());
  auto erros = std::make_shared<QString>();
  // Shared between reads because a UTF-8 character can be split across two chunks, and the decoder
  // keeps the first half.
  auto decodificar = std::make_shared<QStringDecoder>(QStringDecoder::Utf8);
  QProcess *bruto = p.get();
  QObject::connect(bruto, &QProcess::readyReadStandardError, bruto, [bruto, erros, decodificar] {
    // Read even once the text is long enough, so the error pipe keeps draining. The limit is
    // tested before adding, so one chunk can pass it.
    const QByteArray pedaco = bruto->readAllStandardError();
    if (erros->size() < 8000) *erros += QString((*decodificar)(pedaco));
  });
  p->start(navegador, argumentos(perfil, imagem, endereco, largura, altura, esperaMs, porta.argumentos()));
  const bool iniciou = co_await processoIniciado(bruto, 10000);
  if (!iniciou) {
    r.erro = QStringLiteral("Não consegui iniciar ") + navegador + QStringLiteral(": ") + p->errorString();
    co_return r;
  }
  const bool terminou = co_await processoTerminado(bruto, limite);
  std::optional<int> codigo;
  if (terminou) {
    // The code is set only for a process that ended, and the timeout branch further down returns
    // before it is used. Leftover error output is added up to 8000 characters: with 7900 held, 100
    // more fit.
    codigo = p->exitCode();
    *erros += QString((*decodificar)(p->readAllStandardError())).left(std::max<qsizetype>(0, 8000 - erros->size()));
  } else {
    p->kill();
    // Gives the killed process up to two seconds to go before its files are read and its folder is
    // removed.
    co_await processoTerminado(bruto, 2000);
  }
  // Chromium names an unusable sandbox so; as root it refuses to start with
  // its own sentence, the same failure.
  r.sandboxFalhou = erros->contains(QLatin1String("No usable sandbox")) ||
                    erros->contains(QLatin1String("Running as root without --no-sandbox"));
  r.recusados = porta.recusados();
  QFile f(imagem);
  // Looked at before the timeout, so a browser that wrote the image and then hung still counts as
  // a success. A missing file has size 0.
  if (f.size() > 0 && f.open(QIODevice::ReadOnly)) {
    r.png = f.readAll();
    co_return r;
  }
  if (!terminou) {
    r.erro = QStringLiteral("O navegador não terminou em ") + QString::number(limite / 1000) +
             QStringLiteral("s e não gerou o print. Confira se o servidor local está no ar.");
    co_return r;
  }
  QString texto = QStringLiteral("O navegador saiu com código ") + QString::number(*codigo) +
                  QStringLiteral(" sem gerar o print.");
  if (!erros->trimmed().isEmpty()) {
    QStringList linhas = erros->trimmed().split(QLatin1Char('\n'));
    // Keeps the last six lines: of ten, the fifth to the tenth.
    if (linhas.size() > 6) linhas = linhas.mid(linhas.size() - 6);
    texto += QLatin1Char('\n') + linhas.join(QLatin1Char('\n'));
  }
  r.erro = texto;
  co_return r;
}
