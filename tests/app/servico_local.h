// The account service's stand-in run as its own process for the shipped
// program's tests, driven by its control lines on standard input.
#pragma once

#include "programa.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

// vexora-servico-local, driven by its control lines on standard input.
class ServicoLocal {
public:
  // `mais`: further options of the program ("--equipe", NAME…).
  ServicoLocal(const QString &pasta, const QStringList &contas, const QStringList &mais = {}) {
    QStringList args{QStringLiteral("--porta"), QStringLiteral("0"), QStringLiteral("--pasta"), pasta};
    for (const QString &c : contas) args << QStringLiteral("--conta") << c;
    args << mais;
    QObject::connect(&_p, &QProcess::readyReadStandardOutput, [this] { saida += QString::fromUtf8(_p.readAllStandardOutput()); });
    _p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _p.start(aoLadoDoTeste(VEXORA_SERVICO_LOCAL), args);
    const QRegularExpression ouvindo(QStringLiteral("ouvindo em (\\S+)"));
    static_cast<void>(QTest::qWaitFor([&] { return !(base = ouvindo.match(saida).captured(1)).isEmpty(); }, 15000));
  }
  ~ServicoLocal() {
    _p.terminate();
    if (!_p.waitForFinished(5000)) _p.kill();
  }
  QJsonObject controlar(const QJsonObject &c) {
    _p.write(QJsonDocument(c).toJson(QJsonDocument::Compact) + '\n');
    const QRegularExpression linha(QStringLiteral("\\[servico\\] controle %1 (\\{.*\\})\\r?\\n").arg(++_n));
    QString r;
    static_cast<void>(QTest::qWaitFor([&] { return !(r = linha.match(saida).captured(1)).isEmpty(); }, 10000));
    return QJsonDocument::fromJson(r.toUtf8()).object();
  }
  void contas(const QString &email, const QJsonArray &contas) {
    controlar({{QStringLiteral("op"), QStringLiteral("mensageiro_contas")}, {QStringLiteral("email"), email},
               {QStringLiteral("contas"), contas}});
  }
  void injetar(const QString &email, const QJsonObject &evento) {
    controlar({{QStringLiteral("op"), QStringLiteral("mensageiro_injetar")}, {QStringLiteral("email"), email},
               {QStringLiteral("evento"), evento}});
  }
  // The person's devices: "chave_bytes", "chave_sha256", "fila", "polls".
  QJsonObject aparelhos(const QString &email) {
    return controlar({{QStringLiteral("op"), QStringLiteral("mensageiro_ler")}, {QStringLiteral("email"), email}})
        .value(QStringLiteral("aparelhos"))
        .toObject();
  }
  int vezes(const QString &pedido) const { return int(saida.count(QStringLiteral("[servico] ") + pedido + u' ')); }
  QString base, saida;

private:
  QProcess _p;
  int _n = 0;
};

// What `sqlite3` prints for a query on a file, or the dump of it.
inline QString sqlite(const QString &banco, const QString &sql) {
  QProcess s;
  s.start(QStringLiteral("sqlite3"), {banco, sql});
  if (!s.waitForFinished(10000)) return {};
  return QString::fromUtf8(s.readAllStandardOutput()).trimmed();
}
