/*
 * Turns an unhandled error into a short report, posted as JSON to the service that provedor names.
 * contar is the way in: it drops test noise, scrubs secrets and paths, builds a signature and asks
 * valeMandar whether this problem still gets a slot. mandar then runs as a coroutine, scrubs
 * again, posts and emits terminouEnvio. contar swallows what is thrown, so reporting does not
 * disturb its caller.
 */
#include "core/shell/relato_automatico.h"

#include "data/base/formatos.h"
#include "data/base/json.h"
#include "data/base/guarda.h"
#include "data/base/segredos.h"
#include "data/base/texto.h"
#include "data/base/console.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QCoroNetworkReply>
#include <QCoroSignal>

RelatoAutomatico &RelatoAutomatico::instance() {
  static auto *r = new RelatoAutomatico();
  return *r;
}

RelatoAutomatico::RelatoAutomatico(QObject *parent) : QObject(parent) {}

bool RelatoAutomatico::ehRuidoDeTeste(const QString &erro, const QString &onde) {
  const QString o = onde.trimmed().toLower();
  return o == QLatin1String("qttest") || o == QLatin1String("qt test") ||
         erro.contains(QLatin1String("was changed by the test"));
}

QString RelatoAutomatico::apenasNossoEcossistema(const QString &resumo) {
  // A path starts at a drive letter with a backslash, or at a slash, and runs up to a blank,
  // quote, angle bracket, bar or closing parenthesis.
  static const QRegularExpression caminho(
      QStringLiteral("(?:[A-Za-z]:\\\\|/)[^\\s'\"<>|)]{3,}"));
  QString s;
  qsizetype desde = 0;
  auto it = caminho.globalMatch(resumo);
  while (it.hasNext()) {
    const auto m = it.next();
    s += resumo.mid(desde, m.capturedStart() - desde);
    const QString run = m.captured();
    const qsizetype ponto = run.lastIndexOf(QLatin1Char('.'));
    QString ext;
    // The limit of 6 counts the dot, so up to five characters of extension survive:
    // /tmp/a/nota.txt has its dot at 11 of 15, and .txt is kept in the placeholder. A longer
    // ending is dropped with the path.
    if (ponto > 0 && run.size() - ponto <= 6) ext = run.mid(ponto);
    s += QStringLiteral("<caminho") + ext + QLatin1Char('>');
    desde = m.capturedEnd();
  }
  s += resumo.mid(desde);

  QStringList mantidas;
  for (const QString &l : s.split(QLatin1Char('\n'))) {
    if (l.trimmed().startsWith(QLatin1Char('^'))) {
      // A caret line points into the line above it, which quotes source text: both are left out.
      if (!mantidas.isEmpty()) mantidas.removeLast();
      continue;
    }
    mantidas << l;
  }
  // Only quoted runs of 24 characters or more are replaced; shorter ones, such as a field's name,
  // stay readable.
  static const QRegularExpression citado(QStringLiteral("'[^'\"]{24,}'|\"[^'\"]{24,}\""));
  QString r = mantidas.join(QLatin1Char('\n'));
  r.replace(citado, QStringLiteral("<conteudo>"));
  return r.trimmed();
}

QString RelatoAutomatico::apenasNossaPilha(const QString &pilha) {
  // Our sources, the toolkit's and the C++ runtime's core libraries.
  static const QRegularExpression nossa(
      QStringLiteral("(vexora|VexoraZade|/app/|/core/|/data/|/llm/|libQt6|libstdc\\+\\+|libc\\.so|"
                     "\\.cpp:|\\.qml:)"));
  QStringList out;
  for (const QString &l : pilha.split(QLatin1Char('\n'))) {
    // The cap counts kept lines, so foreign frames in between do not use up the 20.
    if (out.size() >= 20) break;
    if (nossa.match(l).hasMatch()) out << l;
  }
  return out.join(QLatin1Char('\n'));
}

QString RelatoAutomatico::assinatura(const QString &tipo, const QString &onde, const QString &resumo) {
  static const QRegularExpression hex(QStringLiteral("[0-9a-f]{4,}"));
  static const QRegularExpression digitos(QStringLiteral("[0-9]+"));
  QString r = resumo.toLower();
  r.replace(hex, QStringLiteral("#"));
  r.replace(digitos, QStringLiteral("#"));
  const QByteArray d = QCryptographicHash::hash((tipo + QLatin1Char('|') + onde + QLatin1Char('|') + r).toUtf8(),
                                                QCryptographicHash::Sha256);
  return QString::fromLatin1(d.toHex().left(16));
}

bool RelatoAutomatico::valeMandar(const QString &a) {
  if (_enviados >= maximoPorExecucao || _assinaturas.contains(a)) return false;
  // The slot is spent here, before the send: a report that fails to go up is not tried again in
  // this run.
  _assinaturas.insert(a);
  ++_enviados;
  return true;
}

QString RelatoAutomatico::tipoDoErroSolto(std::exception_ptr erro) {
  const FalhaLida f = falhas::ler(erro);
  // A model failure with status 500 counts as "rede"; one with 429 is "crash" unless falhaDeRede
  // claims it.
  if (falhaDeRede(f) || (f.deModelo && f.status && *f.status > 499)) return QStringLiteral("rede");
  return QStringLiteral("crash");
}

void RelatoAutomatico::contar(const QString &erro, const QString &pilha, const QString &onde,
                              const QString &tipo) {
  try {
    if (ehRuidoDeTeste(erro, onde)) return;
    // Secrets go before anything else touches the text: a path rule or a cut
    // running first could leave part of one behind.
    const QString resumo = apenasNossoEcossistema(segredos::limpar(erro));
    const QString lugar = segredos::limpar(onde);
    const QString a = assinatura(tipo, lugar, resumo);
    // The task is not awaited, so mandar takes its strings by value: they must outlive this call.
    // The stack goes in raw and is scrubbed there.
    if (valeMandar(a)) mandar(tipo, lugar, resumo, pilha);
  } catch (...) {
  }
}

// Accepts a base with or without the version part: the paths /api, /api/v1 and /api/v1/ all give
// /api/v1/qb/relato-automatico. An invalid or hostless base gives an empty URL, on which mandar
// stops.
QUrl RelatoAutomatico::urlDoRelato(const QString &baseUrl) {
  QUrl u(baseUrl.trimmed(), QUrl::StrictMode);
  if (!u.isValid() || u.host().isEmpty()) return {};
  QString p = u.path();
  if (p.endsWith(QLatin1String("/v1/"))) p.chop(4);
  else if (p.endsWith(QLatin1String("/v1"))) p.chop(3);
  while (p.endsWith(QLatin1Char('/'))) p.chop(1);
  u.setPath(p + QStringLiteral("/v1/qb/relato-automatico"));
  u.setQuery(QString());
  u.setFragment(QString());
  return u;
}

QCoro::Task<void> RelatoAutomatico::mandar(QString tipo, QString onde, QString resumo, QString pilha) {
  Guarda eu(this);
  try {
    // The early exits up to the URL check leave without terminouEnvio; the signal marks only sends
    // that got past them or threw.
    if (rodandoSobTeste && rodandoSobTeste()) co_return;
    if (!provedor) co_return;
    GUARDADO(eu, const std::optional<Provedor> p = co_await provedor());
    if (!p || p->chave.isEmpty()) co_return;
    const QUrl url = urlDoRelato(p->baseUrl);
    if (url.isEmpty()) co_return;
    // Nothing leaves the computer before the log's secret scrubber ran over it.
    Json corpo;
    corpo["tipo"] = json::u8(tipo);
    corpo["resumo"] = json::u8(texto::cortar(segredos::limpar(resumo), 200));
    corpo["onde"] = json::u8(segredos::limpar(onde));
    corpo["versao"] = json::u8(versao ? versao() : QCoreApplication::applicationVersion());
#if defined(_WIN32)
    corpo["plataforma"] = "windows";
#else
    corpo["plataforma"] = "linux";
#endif
    // Scrubbing runs on the whole stack before lines are picked, so a secret spread over several
    // lines is still seen in one piece.
    corpo["pilha"] = json::u8(apenasNossaPilha(segredos::limpar(pilha)));
    if (!_rede) _rede = new QNetworkAccessManager(this);
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    req.setRawHeader("Authorization", "Bearer " + p->chave.toUtf8());
    req.setTransferTimeout(12000);
    QNetworkReply *r = _rede->post(req, QByteArray::fromStdString(json::texto(corpo)));
    QPointer<QNetworkReply> guarda(r);
    // The connection itself gets 8 seconds.
    QTimer::singleShot(8000, r, [guarda] {
      if (guarda && guarda->bytesAvailable() == 0 && !guarda->isFinished() &&
          !guarda->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        guarda->abort();
    });
    co_await qCoro(r).waitForFinished();
    if (guarda) {
      // Codes below ContentAccessDenied are network and proxy errors. An HTTP refusal such as 401
      // or 500 lies above and is not logged.
      if (guarda->error() != QNetworkReply::NoError && guarda->error() < QNetworkReply::ContentAccessDenied)
        console::escrever(QStringLiteral("relato"), QStringLiteral("relato automático não subiu: ") + guarda->errorString());
      guarda->readAll();
      guarda->deleteLater();
    }
  } catch (const std::exception &e) {
    console::escrever(QStringLiteral("relato"), QStringLiteral("relato automático não subiu: ") + QString::fromUtf8(e.what()));
  }
  if (eu) Q_EMIT eu->terminouEnvio();
}
