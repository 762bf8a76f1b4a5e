#pragma once

// The account stand-in run as its own process and the program profiles
// signed into it, for the shipped-program checks of the account.
#include "programa.h"
#include "support/pastas_de_teste.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QUrl>
#include <csignal>

namespace {

const QString kEmail = QStringLiteral("ana@ex.com");
const QString kSenha = QStringLiteral("segredo123");

// vexora-servico-local as a child of the test, its console read as it comes.
class ServicoLocal {
public:
  ServicoLocal(const QString &pasta, const QStringList &args) {
    _p.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&_p, &QProcess::readyRead, [this] { console += QString::fromUtf8(_p.readAll()); });
    _p.start(aoLadoDoTeste(VEXORA_SERVICO_LOCAL),
             QStringList{QStringLiteral("--pasta"), pasta} + args);
    static_cast<void>(QTest::qWaitFor([this] { return !base().isEmpty() || _p.state() == QProcess::NotRunning; }, 15000));
  }
  ~ServicoLocal() {
    if (_p.state() == QProcess::NotRunning) return;
    continuar();
    _p.terminate();
    if (!_p.waitForFinished(5000)) {
      _p.kill();
      _p.waitForFinished(3000);
    }
  }
  QString base() const {
    return QRegularExpression(QStringLiteral("ouvindo em (\\S+)")).match(console).captured(1);
  }
  QString porta() const { return QString::number(QUrl(base()).port()); }
  QString chaveDe(const QString &email) const {
    return QRegularExpression(QStringLiteral("conta ") + QRegularExpression::escape(email) +
                              QStringLiteral("(?: \\(já existia\\))?: chave (\\S+)"))
        .match(console)
        .captured(1);
  }
  // Only this test's own child is ever signalled.
  void parar() {
    if (_p.state() == QProcess::Running) ::kill(pid_t(_p.processId()), SIGSTOP);
  }
  void continuar() {
    if (_p.state() == QProcess::Running) ::kill(pid_t(_p.processId()), SIGCONT);
  }
  void encerrar() {
    continuar();
    _p.terminate();
    _p.waitForFinished(5000);
  }
  // One control line on the stand-in's input (tools/servico/programa/
  // local.cpp), and its answer; empty when none came.
  QJsonObject controlar(const QJsonObject &c) {
    _p.write(QJsonDocument(c).toJson(QJsonDocument::Compact) + '\n');
    const QRegularExpression linha(QStringLiteral("\\[servico\\] controle %1 (\\{.*\\})\\r?\\n").arg(++_controles));
    QString r;
    static_cast<void>(QTest::qWaitFor([&] { return !(r = linha.match(console).captured(1)).isEmpty(); }, 10000));
    return QJsonDocument::fromJson(r.toUtf8()).object();
  }
  QString console;

private:
  QProcess _p;
  int _controles = 0;
};

// One call on the stand-in with an account's key; the answer's body, or
// empty on a failure.
inline QByteArray pedir(const QString &metodo, const QString &url, const QString &chave, const QJsonObject &corpo = {}) {
  QNetworkAccessManager rede;
  QNetworkRequest r{QUrl(url)};
  r.setRawHeader("Authorization", "Bearer " + chave.toUtf8());
  r.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  r.setTransferTimeout(10000);
  QNetworkReply *resposta = metodo == u"GET" ? rede.get(r) : rede.post(r, QJsonDocument(corpo).toJson());
  static_cast<void>(QTest::qWaitFor([&] { return resposta->isFinished(); }, 15000));
  const QByteArray lido = resposta->error() == QNetworkReply::NoError ? resposta->readAll() : QByteArray();
  delete resposta;
  return lido;
}

class ContaNoAparelho : public ProgramaReal {
protected:
  void SetUp() override {
    if (!BarramentoAcessivel::existe() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
      GTEST_SKIP() << "sem at-spi2-core, python3-pyatspi, xdotool ou gnome-keyring";
    ProgramaReal::SetUp();
  }
  // A profile of the program under `pasta` (the folders a run needs).
  static void prepararPerfil(const QString &pasta) {
    for (const char *d : {"home", "dados", "config", "run", "tmp"}) QDir(pasta).mkpath(QString::fromLatin1(d));
    QFile::setPermissions(QDir(pasta).filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // The program on `a11y`'s bus, pointed at `base`, drawn.
  static std::unique_ptr<Programa> abrir(const QString &pasta, BarramentoAcessivel &a11y, const QString &base) {
    auto p = std::make_unique<Programa>(pasta, aoLadoDoTeste(VEXORA_PROGRAMA));
    a11y.ligar(*p);
    QProcessEnvironment e = p->processo().processEnvironment();
    e.insert(QStringLiteral("VEXORA_SERVICO"), base);
    p->processo().setProcessEnvironment(e);
    p->iniciar();
    if (!p->esperar(QStringLiteral("[arranque] raiz desenhada"))) ADD_FAILURE() << p->saida.toStdString();
    return p;
  }
  // Ends a run as the desktop does, its writes finished.
  static void fechar(std::unique_ptr<Programa> &p) {
    p->processo().terminate();
    EXPECT_TRUE(p->processo().waitForFinished(30000)) << p->saida.toStdString();
    p.reset();
  }
  static QString ler(BarramentoAcessivel &a11y, const Programa &p, const QStringList &args, int ms = 90000) {
    return a11y.rodarScript(aoLadoDoTeste(VEXORA_LEITOR_CONTA_NO_APARELHO),
                            QStringList{args.value(0), QString::number(const_cast<Programa &>(p).processo().processId())} +
                                args.mid(1),
                            ms);
  }
  static QString arquivoDePreferencias(const QString &pasta) {
    QDirIterator it(QDir(pasta).filePath(QStringLiteral("dados")), {QStringLiteral("preferencias.json")}, QDir::Files,
                    QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
  }
  // The stored values ("valores" of the preferences' document).
  static QJsonObject preferencias(const QString &pasta) {
    QFile f(arquivoDePreferencias(pasta));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("valores")).toObject();
  }
  static bool gravarPreferencia(const QString &pasta, const QString &chave, const QJsonValue &v) {
    QFile f(arquivoDePreferencias(pasta));
    if (!f.open(QIODevice::ReadOnly)) return false;
    QJsonObject doc = QJsonDocument::fromJson(f.readAll()).object();
    f.close();
    QJsonObject valores = doc.value(QStringLiteral("valores")).toObject();
    valores[chave] = v;
    doc[QStringLiteral("valores")] = valores;
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(QJsonDocument(doc).toJson()) > 0;
  }
  // A stored value is an object or a list written as text.
  static QJsonValue valor(const QJsonObject &prefs, const QString &chave) {
    const QJsonValue v = prefs.value(chave);
    if (!v.isString()) return v;
    const QJsonDocument d = QJsonDocument::fromJson(v.toString().toUtf8());
    if (d.isObject()) return d.object();
    if (d.isArray()) return d.array();
    return v;
  }
};

} // namespace
