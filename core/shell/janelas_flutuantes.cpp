#include "core/shell/janelas_flutuantes.h"

#include "data/base/guarda.h"
#include "data/base/pastas.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include "data/base/espera.h"
#include "data/base/console.h"
#include <chrono>
#include <future>
#include <string>
#include <iostream>
#include <thread>

namespace janela_flutuante {

bool ehProcessoFlutuante(const QStringList &args) {
  for (const QString &a : args)
    if (a.startsWith(argConversa) || a.startsWith(QLatin1String("--janela-flutuante"))) return true;
  return false;
}

QStringList argumentos(const QString &conversationId, const QString &pulso, int porta) {
  return {argConversa + QString::fromLatin1(QUrl::toPercentEncoding(conversationId)),
          argPulso + QString::fromLatin1(QUrl::toPercentEncoding(pulso)),
          argPorta + QString::number(porta)};
}

std::optional<ConfigJanelaFlutuante> config(const QStringList &args, const QString &token) {
  QString id, pulso;
  std::optional<int> porta;
  for (const QString &a : args) {
    if (a.startsWith(argConversa)) {
      id = QUrl::fromPercentEncoding(a.mid(argConversa.size()).toUtf8());
    } else if (a.startsWith(argPulso)) {
      pulso = QUrl::fromPercentEncoding(a.mid(argPulso.size()).toUtf8());
    } else if (a.startsWith(argPorta)) {
      bool ok = false;
      const int p = a.mid(argPorta.size()).toInt(&ok, 10);
      porta = ok ? std::optional<int>(p) : std::nullopt;
    }
  }
  if (id.trimmed().isEmpty() || !porta || *porta <= 0 || token.trimmed().isEmpty())
    return std::nullopt;
  return ConfigJanelaFlutuante{id.trimmed(), pulso.trimmed(), *porta, token.trimmed()};
}

QString lerTokenDaEntrada(int esperaMs) {
  // A reader thread that may stay blocked when nobody writes: it is left
  // behind on purpose, since it holds nothing but standard input.
  auto promessa = std::make_shared<std::promise<std::string>>();
  auto futuro = promessa->get_future();
  std::thread([promessa] {
    std::string linha;
    if (!std::getline(std::cin, linha)) linha.clear();
    promessa->set_value(linha);
  }).detach();
  if (futuro.wait_for(std::chrono::milliseconds(esperaMs)) != std::future_status::ready) return {};
  return QString::fromStdString(futuro.get()).trimmed();
}

} // namespace janela_flutuante

QTimer *vigiarJanelaPrincipal(const ConfigJanelaFlutuante &config, std::function<void()> aoSumir,
                              QObject *dono, int intervaloMs, qint64 limiteMs,
                              std::function<qint64()> agoraMs) {
  if (config.pulso.isEmpty()) return nullptr;
  if (!agoraMs) agoraMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
  auto *t = new QTimer(dono);
  t->setInterval(intervaloMs);
  QObject::connect(t, &QTimer::timeout, t, [t, caminho = config.pulso, aoSumir, limiteMs, agoraMs] {
    const QFileInfo info(caminho);
    const QDateTime quando = info.exists() ? info.lastModified() : QDateTime();
    if (quando.isValid() && agoraMs() - quando.toMSecsSinceEpoch() <= limiteMs) return;
    t->stop();
    console::escrever(QStringLiteral("janela-flutuante"), QStringLiteral("janela principal sumiu"));
    aoSumir();
  });
  t->start();
  return t;
}

JanelasFlutuantes &JanelasFlutuantes::instance() {
  static auto *j = new JanelasFlutuantes();
  return *j;
}

JanelasFlutuantes::JanelasFlutuantes(QObject *parent) : QObject(parent) {}

JanelasFlutuantes::~JanelasFlutuantes() {
  for (auto &a : _abertas)
    if (a.processo) a.processo->disconnect(this);
}

QStringList JanelasFlutuantes::conversasAbertas() const {
  QStringList ids;
  for (const auto &a : _abertas) ids << a.id;
  return ids;
}

ResultadoJanelaFlutuante JanelasFlutuantes::abrir(const QString &conversationIdBruto) {
  const QString id = conversationIdBruto.trimmed();
  if (id.isEmpty()) return ResultadoJanelaFlutuante::falhou;
  for (const auto &a : _abertas)
    if (a.id == id) return ResultadoJanelaFlutuante::jaAberta;
  if (cheio()) return ResultadoJanelaFlutuante::limite;
  try {
    const QString pulso = garantirPulso();
    garantirBancoIpc();
    auto *p = new QProcess(this);
    p->setProgram(programa.isEmpty() ? QCoreApplication::applicationFilePath() : programa);
    p->setArguments(janela_flutuante::argumentos(id, pulso, _servidor->endpoint().porta));
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
    p->start(QIODevice::ReadWrite);
    if (!p->waitForStarted(10000)) {
      const QString erro = p->errorString();
      delete p;
      throw std::runtime_error(erro.toStdString());
    }
    // The token goes on standard input only.
    p->write((_servidor->endpoint().token + QLatin1Char('\n')).toUtf8());
    p->closeWriteChannel();
    QPointer<QProcess> guarda(p);
    connect(p, &QProcess::finished, this, [this, guarda, id] {
      for (auto it = _abertas.begin(); it != _abertas.end(); ++it) {
        if (it->processo == guarda && it->id == id) {
          _abertas.erase(it);
          Q_EMIT janelaFechou(id);
          break;
        }
      }
      if (guarda) guarda->deleteLater();
    });
    _abertas.push_back({id, guarda});
    return ResultadoJanelaFlutuante::abriu;
  } catch (const std::exception &e) {
    console::escrever(QStringLiteral("janela-flutuante"), QStringLiteral("nao abri ") + id + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    return ResultadoJanelaFlutuante::falhou;
  }
}

QString JanelasFlutuantes::garantirPulso() {
  if (!_pulso.isEmpty()) return _pulso;
  _pulso = QDir(Pastas::atuais().temporaria)
               .absoluteFilePath(QStringLiteral("vexora-main-") +
                                 QString::number(QCoreApplication::applicationPid()) +
                                 QStringLiteral(".alive"));
  bater();
  _timer = new QTimer(this);
  _timer->setInterval(intervaloDoPulsoMs);
  connect(_timer, &QTimer::timeout, this, [this] {
    bater();
    if (recarregar && !_recarregando && !_abertas.empty()) recarregarAbertas();
  });
  _timer->start();
  return _pulso;
}

void JanelasFlutuantes::bater() {
  QFile f(_pulso);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    f.write(QByteArray::number(QDateTime::currentMSecsSinceEpoch()));
}

QCoro::Task<void> JanelasFlutuantes::recarregarAbertas() {
  _recarregando = true;
  QSet<QString> ids;
  for (const auto &a : _abertas) ids.insert(a.id);
  Guarda eu(this);
  try {
    co_await recarregar(ids);
  } catch (const std::exception &e) {
    console::escrever(QStringLiteral("janela-flutuante"), QStringLiteral("recarga falhou: ") + QString::fromUtf8(e.what()));
  }
  if (eu) _recarregando = false;
}

void JanelasFlutuantes::garantirBancoIpc() {
  if (_servidor) return;
  ExecutorBancoIpc ex = executor;
  if (!ex)
    ex = [](QString acao, Json) -> QCoro::Task<Json> {
      throw std::runtime_error("Operacao SQLite IPC desconhecida: " + acao.toStdString());
      co_return Json();
    };
  _servidor = ServidorBancoIpc::iniciar(std::move(ex));
}

QCoro::Task<void> JanelasFlutuantes::fecharTodas() {
  std::vector<Aberta> abertas;
  abertas.swap(_abertas);
  for (auto &a : abertas)
    if (a.processo && a.processo->state() != QProcess::NotRunning) a.processo->terminate();
  for (auto &a : abertas) {
    if (!a.processo || a.processo->state() == QProcess::NotRunning) continue;
    QProcess *p = a.processo.data();
    co_await Espera(
        p, 3000,
        [p](QObject *ctx, Espera::Chegou chegou) {
          QObject::connect(p, &QProcess::finished, ctx, [chegou] { chegou(); });
        },
        [p] { return p->state() == QProcess::NotRunning; });
  }
  if (_timer) {
    _timer->stop();
    _timer->deleteLater();
    _timer = nullptr;
  }
  if (!_pulso.isEmpty()) {
    QFile::remove(_pulso);
    _pulso.clear();
  }
  if (_servidor) {
    _servidor->fechar();
    _servidor.reset();
  }
}
