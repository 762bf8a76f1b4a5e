/*
 * Lets a launch find out whether another one already runs and pass it a link. tomar() must come
 * first: it either leaves a listening server, whose connections go to atender(), or an open
 * connection that encaminhar() then uses. One request is a single line, "L " plus the link or just
 * "R", and the answer is "ok". Both ends check the peer's user before any byte is exchanged.
 */
#include "runner/instancia_unica.h"

#include "core/shell/host_web.h"

#include <QCryptographicHash>
#include <QDir>
#include <QPointer>
#include <QTimer>

namespace {
const QString prefixoVexora = QStringLiteral("vexora://");
QString prefixoWeb() {
  return QStringLiteral("https://") + QString::fromLatin1(hostWebDoServico) + QStringLiteral("/c/");
}
} // namespace

InstanciaUnica::InstanciaUnica(QString nome, QObject *parent) : QObject(parent), _nome(std::move(nome)) {}

InstanciaUnica::~InstanciaUnica() {
  if (_servidor) _servidor->close();
}

// Every launch must arrive at the same name, so a changed recipe would stop two builds from seeing
// each other. The first 16 hex digits of the hash keep its length fixed whatever the user or home
// folder.
QString InstanciaUnica::nomePadrao() {
  QString usuario = qEnvironmentVariable("USER");
  if (usuario.isEmpty()) usuario = qEnvironmentVariable("USERNAME");
  const QByteArray chave = (usuario + QLatin1Char('|') + QDir::homePath()).toUtf8();
  const QString nome = QStringLiteral("Quimbo.Vexora.MainInstance.") +
                       QString::fromLatin1(QCryptographicHash::hash(chave, QCryptographicHash::Sha256).toHex().left(16));
#ifdef Q_OS_WIN
  return nome;
#else
  const QString pasta = pastaDoSocket(qEnvironmentVariable("XDG_RUNTIME_DIR"));
  // An empty name makes tomar() answer semGuarda.
  return pasta.isEmpty() ? QString() : QDir(pasta).filePath(nome);
#endif
}

bool InstanciaUnica::ehProcessoFlutuante(const QStringList &args) {
  for (const QString &a : args)
    if (a.startsWith(QLatin1String("--janela-flutuante")) ||
        a.startsWith(QLatin1String("--vexora-floating-chat=")))
      return true;
  return false;
}

std::optional<QString> InstanciaUnica::linkParaEncaminhar(const QStringList &args) {
  const QString web = prefixoWeb();
  for (const QString &a : args)
    if (a.startsWith(prefixoVexora) || a.startsWith(web)) return a;
  return std::nullopt;
}

// The order matters: connect, listen, connect again, and only then remove the name. Removing it
// sooner could take the socket away from a main instance that is alive.
InstanciaUnica::Papel InstanciaUnica::tomar() {
  if (_nome.isEmpty()) return Papel::semGuarda;
  auto tentarConectar = [this] {
    auto s = std::make_unique<QLocalSocket>();
    s->connectToServer(_nome);
    if (!s->waitForConnected(1000)) return false;
    // Someone else's socket under our name gets nothing of this launch.
    if (!mesmoUsuario(s->socketDescriptor())) {
      s->abort();
      return false;
    }
    _conexao = std::move(s);
    return true;
  };
  if (tentarConectar()) return Papel::segunda;
  _servidor = std::make_unique<QLocalServer>();
  _servidor->setSocketOptions(QLocalServer::UserAccessOption);
  if (!_servidor->listen(_nome)) {
    // Another launch may have just begun listening; otherwise the name is a
    // leftover of a main instance that died.
    if (tentarConectar()) {
      _servidor.reset();
      return Papel::segunda;
    }
    QLocalServer::removeServer(_nome);
    if (!_servidor->listen(_nome)) {
      _servidor.reset();
      return Papel::semGuarda;
    }
  }
  connect(_servidor.get(), &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket *s = _servidor->nextPendingConnection()) atender(s);
  });
  return Papel::principal;
}

void InstanciaUnica::atender(QLocalSocket *s) {
  if (!mesmoUsuario(s->socketDescriptor())) {
    s->abort();
    s->deleteLater();
    return;
  }
  // The socket may be gone before a handler runs, so the handlers hold it weakly; buf lives until
  // disconnected.
  QPointer<QLocalSocket> guarda(s);
  auto *buf = new QByteArray;
  auto terminar = [guarda, buf] {
    delete buf;
    if (guarda) guarda->deleteLater();
  };
  auto *prazo = new QTimer(s);
  prazo->setSingleShot(true);
  connect(prazo, &QTimer::timeout, s, [s] { s->abort(); });
  prazo->start(5000);
  connect(s, &QLocalSocket::readyRead, this, [this, guarda, buf] {
    if (!guarda) return;
    // Reads at most one byte past the limit, enough to tell a line that is too long from one still
    // arriving.
    buf->append(guarda->read(limiteDoPedido + 1 - buf->size()));
    const qsizetype fim = buf->indexOf('\n');
    if (fim < 0) {
      if (buf->size() > limiteDoPedido) guarda->abort();
      return;
    }
    // Copied out before the disconnect below, which may emit disconnected at once and free buf.
    const QString linha = QString::fromUtf8(buf->left(fim));
    buf->clear();
    guarda->write("ok\n");
    guarda->flush();
    guarda->disconnectFromServer();
    std::optional<QString> link;
    if (linha.startsWith(QLatin1String("L "))) link = linha.mid(2);
    Q_EMIT pedidoRecebido(link);
  });
  connect(s, &QLocalSocket::disconnected, s, terminar);
}

bool InstanciaUnica::encaminhar(const QStringList &args, int esperaMs) {
  if (!_conexao) return false;
  const auto link = linkParaEncaminhar(args);
  QByteArray linha = link ? "L " + link->toUtf8() : QByteArray("R");
  // A line break inside the link would end the request early.
  linha.replace('\n', ' ');
  _conexao->write(linha + '\n');
  if (!_conexao->waitForBytesWritten(esperaMs)) return false;
  // Each wait has its own esperaMs, so the default 2000 can add up to about 4 seconds.
  const bool respondeu = _conexao->waitForReadyRead(esperaMs) && _conexao->readLine().startsWith("ok");
  _conexao->disconnectFromServer();
  return respondeu;
}
