#include "core/terminal/ditado.h"

#include "data/base/console.h"
#include "data/base/guarda.h"
#include "data/base/json.h"
#include "llm/http.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cmath>

namespace {

QString corpoDoErro(const std::exception &e) { return QString::fromUtf8(e.what()); }

QByteArray cabecalhoDaChave(const ProvedorDoDitado &p, const QUrl &url) {
  // A key goes in the clear only to this computer.
  const QString chave = chavePodeIrPara(url) ? p.chave : QString();
  return QByteArray("Bearer ") + chave.toUtf8();
}

} // namespace

Ditado::Ditado(std::unique_ptr<Gravador> gravador, QObject *parent)
    : QObject(parent), _gravador(std::move(gravador)) {}

Ditado &Ditado::instance() {
  static auto *d = new Ditado(novoGravadorDoSistema());
  return *d;
}

QUrl Ditado::enderecoDaTranscricao(const QString &baseUrl) {
  QUrl u(baseUrl.trimmed());
  QString caminho = u.path();
  while (caminho.endsWith(QLatin1Char('/'))) caminho.chop(1);
  u.setPath(caminho + QStringLiteral("/audio/transcriptions"));
  return u;
}

QUrl Ditado::enderecoDaSaude(const QString &baseUrl) {
  const QUrl b(baseUrl.trimmed());
  QUrl u;
  u.setScheme(b.scheme());
  u.setHost(b.host());
  u.setPort(b.port());
  u.setPath(QStringLiteral("/health"));
  return u;
}

int Ditado::limiteDaTranscricaoS(qint64 bytes) {
  const double s = double(bytes) / 1048576.0 * 30.0 + 90.0;
  return int(std::lround(std::clamp(s, 90.0, 360.0)));
}

QCoro::Task<bool> Ditado::comecar(std::function<void(QString)> destino) {
  // A second press while the recorder starts (seconds on a first run) is
  // not a second recording over the same recorder.
  if (_gravando || _transcrevendo || _comecando) co_return false;
  _comecando = true;
  _ultimoErro.reset();
  _destino = std::move(destino);
  Guarda eu(this, false);
  try {
    GUARDADO(eu, const bool pode = co_await _gravador->permitido());
    if (!pode) {
      _comecando = false;
      _ultimoErro = QStringLiteral("Preciso da permissão de microfone para ouvir você.");
      Q_EMIT mudou();
      co_return false;
    }
    const QString caminho = QDir(QDir::tempPath()).filePath(
        QStringLiteral("ditado-") + QString::number(QDateTime::currentMSecsSinceEpoch() * 1000 +
                                                    QRandomGenerator::global()->bounded(1000)) +
        QStringLiteral(".m4a"));
    _arquivoAtual = caminho;
    GUARDADO(eu, co_await _gravador->comecar(caminho, FormatoDeGravacao{}));
    _comecando = false;
    _gravando = true;
    Q_EMIT mudou();
    co_return true;
  } catch (const std::exception &e) {
    if (!eu) co_return false;
    _ultimoErro = corpoDoErro(e);
  }
  _comecando = false;
  _gravando = false;
  _arquivoAtual.reset();
  Q_EMIT mudou();
  co_return false;
}

QCoro::Task<std::optional<QString>> Ditado::parar() {
  if (!_gravando) co_return std::nullopt;
  _gravando = false;
  _transcrevendo = true;
  Q_EMIT mudou();
  Guarda eu(this, std::optional<QString>());
  std::optional<QString> texto;
  QString arquivo = _arquivoAtual.value_or(QString());
  try {
    GUARDADO(eu, const std::optional<QString> onde = co_await _gravador->parar());
    if (onde && !onde->isEmpty()) arquivo = *onde;
    const QFileInfo info(arquivo);
    if (!arquivo.isEmpty() && info.isFile() && info.size() >= kMenorGravacao) {
      GUARDADO(eu, const std::optional<QString> t = co_await _transcrever(arquivo));
      texto = t;
    }
  } catch (const std::exception &e) {
    if (!eu) co_return std::nullopt;
    _ultimoErro = corpoDoErro(e);
  }
  if (!arquivo.isEmpty()) QFile::remove(arquivo);
  _arquivoAtual.reset();
  _transcrevendo = false;
  Q_EMIT mudou();
  co_return texto;
}

QCoro::Task<std::optional<QString>> Ditado::_transcrever(QString arquivo) {
  std::optional<ProvedorDoDitado> p;
  if (provedor) p = co_await provedor();
  if (!p) {
    _ultimoErro = QStringLiteral("Sem provedor configurado para transcrever.");
    co_return std::nullopt;
  }
  try {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error(f.errorString().toStdString());
    const QByteArray audio = f.readAll();
    const QUrl url = enderecoDaTranscricao(p->baseUrl);
    const QByteArray fronteira = "----vexora" + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    QByteArray corpo;
    corpo += "--" + fronteira + "\r\nContent-Disposition: form-data; name=\"model\"\r\n\r\nwhisper-1\r\n";
    QByteArray nome = QFileInfo(arquivo).fileName().toUtf8();
    nome.replace('"', "%22").replace('\r', "").replace('\n', "");
    corpo += "--" + fronteira + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + nome +
             "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + audio + "\r\n--" + fronteira + "--\r\n";
    PedidoHttp pedido;
    pedido.metodo = "POST";
    pedido.url = url;
    pedido.cabecalhos = {cabecalho("authorization", cabecalhoDaChave(*p, url)),
                         cabecalho("content-type", "multipart/form-data; boundary=" + fronteira)};
    pedido.corpo = corpo;
    ClienteHttp cliente = newClient();
    const std::chrono::seconds limite(limiteDaTranscricaoS(audio.size()));
    auto resposta = co_await sendOrThrow(*cliente, pedido, {}, std::chrono::duration_cast<std::chrono::milliseconds>(limite));
    const QByteArray bruto = co_await resposta->lerTudo(std::chrono::milliseconds(limite), 4 * 1024 * 1024);
    if (resposta->status() >= 400) {
      _ultimoErro = QStringLiteral("Não consegui transcrever agora.");
      console::escrever(QStringLiteral("ditado"), QString::number(resposta->status()) + QStringLiteral(": ") +
                                                      QString::fromUtf8(bruto.left(2000)));
      co_return std::nullopt;
    }
    const std::optional<Json> j = json::ler(QString::fromUtf8(bruto));
    if (!j) throw std::runtime_error("a resposta não é JSON");
    if (!j->is_object()) co_return std::nullopt;
    const QString t = json::comoTexto(*j, "text", QString()).trimmed();
    if (t.isEmpty()) co_return std::nullopt;
    co_return t;
  } catch (const std::exception &e) {
    _ultimoErro = QStringLiteral("Não consegui transcrever agora.");
    console::escrever(QStringLiteral("ditado"), corpoDoErro(e));
  }
  co_return std::nullopt;
}

QCoro::Task<void> Ditado::conferirServidor() {
  std::optional<ProvedorDoDitado> p;
  if (provedor) p = co_await provedor();
  if (!p) co_return;
  Guarda eu(this);
  try {
    const QUrl url = enderecoDaSaude(p->baseUrl);
    PedidoHttp pedido;
    pedido.url = url;
    pedido.cabecalhos = {cabecalho("authorization", cabecalhoDaChave(*p, url))};
    ClienteHttp cliente = newClient();
    GUARDADO(eu, auto resposta = co_await sendOrThrow(*cliente, pedido, {}, std::chrono::milliseconds(8000)));
    GUARDADO(eu, const QByteArray bruto = co_await resposta->lerTudo(std::chrono::milliseconds(8000), 1024 * 1024));
    if (resposta->status() >= 400) co_return;
    const std::optional<Json> j = json::ler(QString::fromUtf8(bruto));
    if (!j || !j->is_object()) co_return;
    const auto stt = j->find("audio_stt");
    if (stt == j->end() || !stt->is_object()) co_return;
    const auto status = stt->find("status");
    const QString texto = status == stt->end() ? QString()
                          : status->is_string() ? QString::fromStdString(status->get<std::string>())
                                                : json::qtexto(*status);
    _servidorTranscreve = texto == u"ok";
    Q_EMIT mudou();
  } catch (const std::exception &e) {
    if (!eu) co_return;
    console::escrever(QStringLiteral("ditado"), QStringLiteral("nao conferi o servidor: ") + corpoDoErro(e));
  }
}
