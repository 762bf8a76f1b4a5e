/*
 * Follows a generated video from its queued job to a file on disk. The `video` helpers turn the
 * job's JSON into labels, times and file names, and `ClienteDoVideo` asks the server about the job
 * and downloads the video and its cover. `EstadoDoCartaoDoVideo` holds one card: after `iniciar`
 * finds its part in the message, a timer polls the job, replies are merged into `_info`, and a
 * ready job is downloaded. Changes go back to the message through one process-wide queue that
 * writes them in order. `PintorDoVideoSendoCriado` draws the animation of a video in the making.
 */
#include "ui/mensagem/video_gerado.h"

#include "data/arquivos/arquivo_atomico.h"
#include "data/base/console.h"
#include "data/base/guarda.h"
#include "data/base/traducao.h"
#include "llm/http.h"
#include "ui/mensagem/servicos_da_mensagem.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <cmath>
#include <deque>

using namespace std::chrono;

namespace {
QString t(const QString &s) { return traducao::traduzir(s); }
GanchosDaMidia &midia() { return ServicosDaMensagem::instance().ganchos.midia; }

QString texto(const Json &info, const char *chave) { return json::comoTexto(info, chave, QString()); }

// A key of the map whose value is null counts as absent.
bool tem(const Json &info, const char *chave) {
  // The order of the tests matters: indexing a const object requires that the key exists.
  return info.is_object() && info.contains(chave) && !info[chave].is_null();
}

std::optional<double> numero(const Json &info, const char *chave) {
  if (!info.is_object() || !info.contains(chave)) return std::nullopt;
  return json::comoReal(info[chave]);
}

// Minutes do not roll over into hours: 75 gives "1:15" and 3725 gives "62:05". The callers clamp
// first, so `s` is not negative.
QString minutosESegundos(qint64 s) {
  return QString::number(s / 60) + u':' + QStringLiteral("%1").arg(s % 60, 2, 10, QLatin1Char('0'));
}
} // namespace

namespace video {

// `fase` wins over `estado`, and with neither the job counts as queued. In the queue, position 3
// gives "3º na fila", while 1, 0 or no position gives "Próximo da fila". A value not listed here,
// "gerando" included, falls through to the last title.
QString tituloDaFaseDoVideo(const Json &info) {
  const QString chave = tem(info, "fase")     ? texto(info, "fase")
                        : tem(info, "estado") ? texto(info, "estado")
                                              : QStringLiteral("fila");
  if (chave == u"fila") {
    const qint64 n = qint64(numero(info, "posicao").value_or(0));
    if (n > 1) return t(QStringLiteral("{n}º na fila")).replace(QStringLiteral("{n}"), QString::number(n));
    return t(QStringLiteral("Próximo da fila"));
  }
  if (chave == u"esperando_placa") return t(QStringLiteral("Esperando a placa"));
  if (chave == u"finalizando") return t(QStringLiteral("Finalizando o vídeo"));
  if (chave == u"pronto") return t(QStringLiteral("Vídeo pronto"));
  if (chave == u"cancelado") return t(QStringLiteral("Vídeo cancelado"));
  if (chave == u"expirado") return t(QStringLiteral("Vídeo expirado"));
  if (chave == u"erro") return t(QStringLiteral("O vídeo não saiu"));
  return t(QStringLiteral("Gerando o vídeo"));
}

QString tempoEstimadoDoVideo(std::optional<double> segundos) {
  // Clamped before rounding, because `llround` has no defined result for a value outside the
  // integer's range.
  const qint64 n = segundos ? qint64(std::llround(std::clamp(*segundos, -1e12, 1e12))) : 0;
  if (n <= 0) return {};
  if (n >= 60)
    return t(QStringLiteral("cerca de {n} min")).replace(QStringLiteral("{n}"), QString::number((n + 59) / 60));
  // Both units round up, so the estimate errs on the long side: 61 s reads as 2 min, and 41 s as
  // 50 s. From 51 to 59 s the text says 60 s, and from 60 s on it switches to minutes.
  return t(QStringLiteral("cerca de {n} s")).replace(QStringLiteral("{n}"), QString::number((n + 9) / 10 * 10));
}

// Looks at `estado` alone. "pronto" ends the job on the server but not the card's work, since the
// file may still have to be downloaded.
bool videoTerminou(const Json &info) {
  const QString e = texto(info, "estado");
  return e == u"pronto" || e == u"erro" || e == u"cancelado" || e == u"expirado";
}

// Also a lookup key: `iniciar` finds the message's local copy by this exact name, so changing the
// pattern would orphan copies already stored in messages.
QString nomeDoVideoGerado(const QString &id) { return QStringLiteral("video-gerado-") + id.left(8) + QStringLiteral(".mp4"); }

// Width over height; a missing or unknown format is treated as 16:9.
double proporcaoDoVideo(const Json &info) {
  const QString f = texto(info, "formato");
  if (f == u"9:16") return 0.5625;
  if (f == u"1:1") return 1.0;
  return 16.0 / 9.0;
}

QString duracaoDoVideoCurta(double segundos) {
  // NaN and infinity become 0, and the ceiling of 35999 prints as "599:59". For example 83.6
  // rounds to 84 and gives "1:24".
  const double s = std::isfinite(segundos) ? std::clamp(std::round(segundos), 0.0, 35999.0) : 0.0;
  return minutosESegundos(qint64(s));
}

QString relogio(const Json &info, qint64 inicioMs, qint64 agoraMs) {
  qint64 inicio = inicioMs;
  // `criado` is in seconds and replaces the caller's start time. The clamp keeps the product with
  // 1000 well inside 64 bits. With `criado` 1000 and `agoraMs` 1075000 the result is "1:15".
  if (const auto c = numero(info, "criado")) inicio = qint64(std::clamp(*c, -1e11, 1e11)) * 1000;
  // The lower bound covers a creation time ahead of this computer's clock, which shows "0:00"
  // instead of a negative time.
  return minutosESegundos(std::clamp<qint64>((agoraMs - inicio) / 1000, 0, 359999));
}

bool idSeguroParaArquivo(const QString &id) {
  // Dots and slashes are outside the set, so an id such as "../x" fails before it can become part
  // of a path.
  static const QRegularExpression seguro(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
  return seguro.match(id).hasMatch();
}

QString capaDoVideo(const QString &caminho) {
  // Mirrors how `ClienteDoVideo` stores the pair: "a.mp4" has its cover in "a.webp". Any other
  // path comes back unchanged.
  if (caminho.endsWith(QStringLiteral(".mp4"))) return caminho.chopped(4) + QStringLiteral(".webp");
  return caminho;
}

} // namespace video

// ---------------------------------------------------------------------------

namespace {

// Encoding turns a slash inside the id into %2F, so the id stays a single segment of the address.
QString segmento(const QString &id) { return QString::fromLatin1(QUrl::toPercentEncoding(id)); }

Cabecalhos cabecalhosPara(const QString &chave, bool post) {
  Cabecalhos c{cabecalho("X-Vexora-Client", "velorin-qb")};
  if (!chave.isEmpty()) c << cabecalho("Authorization", "Bearer " + chave.toUtf8());
  if (post) c << cabecalho("Content-Type", "application/json");
  return c;
}

// The access only while its key may travel to the address: HTTPS, or plain
// HTTP on this computer.
std::optional<QUrl> enderecoCom(const AcessoAoVideo &a, const QString &caminho) {
  // Trailing slashes are dropped because each `caminho` passed in starts with its own.
  QString base = a.base.trimmed();
  while (base.endsWith(u'/')) base.chop(1);
  const QUrl url(base + caminho);
  if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
  const QString e = url.scheme().toLower();
  if (e != u"https" && e != u"http") return std::nullopt;
  if (!a.chave.isEmpty() && !chavePodeIrPara(url)) return std::nullopt;
  // A line break inside the key would end the Authorization header early and corrupt the request.
  if (a.chave.contains(u'\n') || a.chave.contains(u'\r')) return std::nullopt;
  return url;
}

// A name of its own beside the target, so two downloads never share one.
QString temporarioAoLado(const QString &alvo) {
  return alvo + QStringLiteral(".tmp-") + QString::number(QRandomGenerator::global()->generate64(), 36);
}

// A zero-byte file counts as absent, so it is fetched again instead of being served as a finished
// download.
bool presente(const QString &caminho) {
  const QFileInfo f(caminho);
  return f.isFile() && f.size() > 0;
}

// The body streamed into `arquivo`; its byte count. Past `teto` or the
// deadline it throws.
QCoro::Task<qint64> gravarCorpo(RespostaHttp &r, QFile &arquivo, qint64 teto, steady_clock::time_point fim) {
  qint64 total = 0;
  while (true) {
    // The time left is recomputed for each piece, so a server that sends a few bytes at a time
    // cannot stretch the download past `fim`.
    const auto resta = duration_cast<milliseconds>(fim - steady_clock::now());
    if (resta <= milliseconds(0)) throw std::runtime_error("o download passou do prazo");
    const std::optional<QByteArray> pedaco = co_await r.proximoPedaco(resta);
    if (!pedaco) break;
    total += pedaco->size();
    // Checked before the write, so the file on disk does not grow past `teto`.
    if (total > teto) throw std::runtime_error("o arquivo passa do tamanho máximo");
    if (arquivo.write(*pedaco) != pedaco->size()) throw std::runtime_error("não consegui gravar o arquivo");
  }
  // Writes are buffered, and a full disk may only show up here; without this check a truncated
  // file could be put in place.
  if (!arquivo.flush()) throw std::runtime_error("não consegui gravar o arquivo");
  co_return total;
}

// GET of a file into `alvo` through a temporary name: true when a 200 with
// a body came and the file is in place; false for any other answer.
QCoro::Task<bool> baixarPara(QUrl url, QString chave, QString alvo, qint64 teto, milliseconds prazo) {
  PedidoHttp p;
  p.url = url;
  p.cabecalhos = cabecalhosPara(chave, false);
  // The clock starts before the request, so the time spent waiting for the headers is taken from
  // what the body may use.
  const auto fim = steady_clock::now() + prazo;
  std::unique_ptr<RespostaHttp> r = co_await enviarEmFluxo(p, {}, prazo);
  if (r->status() != 200) co_return false;
  const QString temporario = temporarioAoLado(alvo);
  qint64 total = 0;
  {
    // The inner block closes the file before it is removed or moved into place, which some
    // platforms refuse for an open file.
    QFile f(temporario);
    if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("não consegui gravar o arquivo");
    try {
      total = co_await gravarCorpo(*r, f, teto, fim);
    } catch (...) {
      f.close();
      QFile::remove(temporario);
      throw;
    }
  }
  // An empty 200 counts as no file, which lets `baixar` go on to its second address.
  if (total == 0) {
    QFile::remove(temporario);
    co_return false;
  }
  try {
    // Only a complete body gets the final name. `presente` relies on this, since it takes any
    // non-empty file at that path for a finished download.
    co_await ArquivoAtomico::substituir(temporario, alvo);
  } catch (...) {
    QFile::remove(temporario);
    throw;
  }
  co_return true;
}

} // namespace

ClienteDoVideo &ClienteDoVideo::instancia() {
  static ClienteDoVideo *c = new ClienteDoVideo;
  return *c;
}

ClienteDoVideo::ClienteDoVideo() {
  // Until real access is assigned there is none, and the requests answer `nullopt` without
  // touching the network.
  acesso = []() -> QCoro::Task<std::optional<AcessoAoVideo>> { co_return std::nullopt; };
  pasta = [] {
    const QString p = QDir(QDir::tempPath()).filePath(QStringLiteral("vexora-videos-gerados"));
    QDir().mkpath(p);
    return p;
  };
}

QCoro::Task<std::optional<Json>> ClienteDoVideo::estado(QString id) { return _json("GET", id, {}); }
QCoro::Task<std::optional<Json>> ClienteDoVideo::cancelar(QString id) { return _json("POST", id, QStringLiteral("/cancelar")); }
QCoro::Task<std::optional<Json>> ClienteDoVideo::repetir(QString id) { return _json("POST", id, QStringLiteral("/repetir")); }

// Three outcomes: `nullopt` when there is no access, no acceptable address or the JSON is not an
// object; the server's object for a status below 400; otherwise an object with "falha" and
// "status". Callers must test for "falha" before they merge. Transport errors and a body that is
// not JSON throw, whatever the status.
QCoro::Task<std::optional<Json>> ClienteDoVideo::_json(QByteArray metodo, QString id, QString sufixo) {
  const std::optional<AcessoAoVideo> a = co_await acesso();
  if (!a) co_return std::nullopt;
  const auto url = enderecoCom(*a, QStringLiteral("/qb/video/") + segmento(id) + sufixo);
  if (!url) co_return std::nullopt;
  PedidoHttp p;
  p.metodo = metodo;
  p.url = *url;
  p.cabecalhos = cabecalhosPara(a->chave, metodo == "POST");
  if (metodo == "POST") p.corpo = QByteArrayLiteral("{}");
  const auto fim = steady_clock::now() + prazoDoJson;
  std::unique_ptr<RespostaHttp> r = co_await enviarEmFluxo(p, {}, prazoDoJson);
  // At least 1 ms, because the wait for the headers may have used up the whole deadline and left a
  // zero or negative rest.
  const auto resta = std::max(milliseconds(1), duration_cast<milliseconds>(fim - steady_clock::now()));
  const QByteArray corpo = co_await r->lerTudo(resta, 4 * 1024 * 1024);
  const std::optional<Json> j = json::ler(corpo.toStdString());
  if (!j) throw std::runtime_error("a resposta do vídeo não é JSON");
  if (!j->is_object()) co_return std::nullopt;
  if (r->status() < 400) co_return *j;
  Json falha = Json::object();
  // The server's error may be an object with a message, a plain string or something else, which is
  // kept as its JSON text. A 409 with {"error":{"message":"x"}} becomes
  // {"falha":"x","status":409}; a missing error gives an empty text.
  const Json erro = j->value("error", Json());
  if (erro.is_object()) falha["falha"] = json::u8(json::str(erro, "message"));
  else if (erro.is_string()) falha["falha"] = erro;
  else falha["falha"] = erro.is_null() ? std::string() : erro.dump();
  falha["status"] = r->status();
  co_return falha;
}

QCoro::Task<std::optional<QString>> ClienteDoVideo::baixar(QString id, std::optional<QString> cloudId) {
  // An id that could name a path outside the folder writes nothing.
  if (!video::idSeguroParaArquivo(id)) co_return std::nullopt;
  const std::optional<AcessoAoVideo> a = co_await acesso();
  if (!a) co_return std::nullopt;
  const QString alvo = QDir(pasta()).filePath(id + QStringLiteral(".mp4"));
  // An earlier download is answered from disk, without a request.
  if (presente(alvo)) co_return alvo;
  const auto url = enderecoCom(*a, QStringLiteral("/qb/video/") + segmento(id) + QStringLiteral("/arquivo"));
  if (!url) co_return std::nullopt;
  bool ok = co_await baixarPara(*url, a->chave, alvo, tetoDoVideo, prazoDoArquivo);
  // The library copy is tried only when the first address answered without a file. A timeout, a
  // full disk or an oversized body throws and skips this step.
  if (!ok && cloudId && !cloudId->isEmpty()) {
    const auto daBiblioteca = enderecoCom(*a, QStringLiteral("/qb/library/files/") + segmento(*cloudId));
    if (!daBiblioteca) co_return std::nullopt;
    ok = co_await baixarPara(*daBiblioteca, a->chave, alvo, tetoDoVideo, prazoDoArquivo);
  }
  if (!ok) co_return std::nullopt;
  // The cover is optional: its result is ignored, and `capa` logs its own failures, so the video
  // still counts as downloaded.
  co_await capa(id);
  co_return alvo;
}

// Failures are logged and answered with `nullopt` instead of being thrown. An existing cover is
// returned before access is even asked for.
QCoro::Task<std::optional<QString>> ClienteDoVideo::capa(QString id) {
  if (!video::idSeguroParaArquivo(id)) co_return std::nullopt;
  try {
    const QString alvo = QDir(pasta()).filePath(id + QStringLiteral(".webp"));
    if (presente(alvo)) co_return alvo;
    const std::optional<AcessoAoVideo> a = co_await acesso();
    if (!a) co_return std::nullopt;
    const auto url = enderecoCom(*a, QStringLiteral("/qb/video/") + segmento(id) + QStringLiteral("/capa"));
    if (!url) co_return std::nullopt;
    const bool ok = co_await baixarPara(*url, a->chave, alvo, tetoDaCapa, prazoDoJson);
    if (ok) co_return alvo;
  } catch (const std::exception &e) {
    console::escrever(QStringLiteral("video"), QStringLiteral("capa: ") + QString::fromUtf8(e.what()));
  }
  co_return std::nullopt;
}

// ---------------------------------------------------------------------------

namespace {

// The cards' writes into their messages, one after the other in the order
// they were asked: each goes over the message as the last one left it.
class GravacoesDoVideo {
public:
  // Process-wide, so a write already asked for still finishes after its card is destroyed.
  static GravacoesDoVideo &instance() {
    static GravacoesDoVideo *g = new GravacoesDoVideo;
    return *g;
  }
  // Only the first request starts `rodar`; later ones just join the queue. A card passes the same
  // shared message each time, which is how its next write starts from the result of the previous
  // one.
  void pedir(std::shared_ptr<Message> mensagem, ContentPart parte, std::optional<ContentPart> copia) {
    _fila.push_back({std::move(mensagem), std::move(parte), std::move(copia)});
    if (_andando) return;
    _andando = true;
    _tarefas.iniciar(rodar());
  }

private:
  struct Pedido {
    std::shared_ptr<Message> mensagem;
    ContentPart parte;
    std::optional<ContentPart> copia;
  };
  QCoro::Task<void> rodar() {
    while (!_fila.empty()) {
      // Copied and removed before the await, because `pedir` may add to the queue while the write
      // is suspended.
      const Pedido p = _fila.front();
      _fila.pop_front();
      try {
        const Message gravada = co_await midia().atualizarVideoGerado(*p.mensagem, p.parte, p.copia);
        *p.mensagem = gravada;
      } catch (const std::exception &e) {
        // A failed write is logged and dropped; the shared message keeps its former content, and
        // the queue moves on to the next request.
        console::escrever(QStringLiteral("video"), QStringLiteral("gravar: ") + QString::fromUtf8(e.what()));
      }
    }
    // Nothing suspends between the last look at the queue and this reset, so a request cannot slip
    // in between and be left waiting.
    _andando = false;
  }
  std::deque<Pedido> _fila;
  bool _andando = false;
  TarefasDaTela _tarefas;
};

qint64 agoraMs() { return ServicosDaMensagem::instance().ganchos.agoraMs(); }

} // namespace

// Read when a card is built, started or has its timer restarted; changing it does not affect a
// timer that is already running.
std::chrono::milliseconds EstadoDoCartaoDoVideo::intervalo{3000};

EstadoDoCartaoDoVideo::EstadoDoCartaoDoVideo(QObject *parent) : QObject(parent) {
  _inicioMs = agoraMs();
  _timer.setInterval(int(intervalo.count()));
  // A tick that comes while a query is still open is harmless: `_consultar` returns at once.
  connect(&_timer, &QTimer::timeout, this, [this] { _tarefas.iniciar(_consultar()); });
  _relogio.setInterval(1000);
  connect(&_relogio, &QTimer::timeout, this, &EstadoDoCartaoDoVideo::relogioMudou);
  // The meta line holds the info's duration and resolution too.
  connect(this, &EstadoDoCartaoDoVideo::mudou, this, &EstadoDoCartaoDoVideo::relogioMudou);
}

EstadoDoCartaoDoVideo::~EstadoDoCartaoDoVideo() = default;

void EstadoDoCartaoDoVideo::iniciar() {
  // Runs once. `_iniciado` is set only after the part is found, so a call made too early changes
  // nothing and can be repeated.
  if (_iniciado || !_modelo) return;
  const Message &m = _modelo->mensagem();
  int achado = -1;
  for (int i = 0; i < m.parts.size(); ++i)
    if (m.parts[i].type == u"video_gerado" && m.parts[i].texto.value_or(QString()) == _id) {
      achado = i;
      break;
    }
  if (achado < 0) return;
  _iniciado = true;
  // A copy of the message as it is now; `_gravar` builds its first write from it.
  _mensagem = m;
  const ContentPart &parte = m.parts[achado];
  _info = parte.infoDoVideo();
  // Later code assigns into `_info` by key, so it must be an object even when the part carries
  // nothing usable.
  if (!_info.is_object()) _info = Json::object();
  // The local file: the part's own, else the message's copy by name.
  if (parte.path && !parte.path->isEmpty() && QFileInfo(*parte.path).isFile()) _arquivo = *parte.path;
  else
    for (const ContentPart &p : m.parts)
      if (p.type == u"doc" && p.nome.value_or(QString()) == video::nomeDoVideoGerado(_id) && p.path &&
          QFileInfo(*p.path).isFile()) {
        _arquivo = *p.path;
        break;
      }
  _timer.setInterval(int(intervalo.count()));
  // Started even for a finished job, as its file may still be missing; the query below stops it
  // when nothing is left to do.
  _timer.start();
  if (!video::videoTerminou(_info)) _relogio.start();
  Q_EMIT mudou();
  // Asked right away, so the card does not show old data for a whole interval.
  _tarefas.iniciar(_consultar());
}

QString EstadoDoCartaoDoVideo::estado() const {
  return tem(_info, "estado") ? texto(_info, "estado") : QStringLiteral("fila");
}
QString EstadoDoCartaoDoVideo::fase() const { return tem(_info, "fase") ? texto(_info, "fase") : QStringLiteral("fila"); }

QString EstadoDoCartaoDoVideo::titulo() const {
  if (_baixando) return t(QStringLiteral("Baixando o vídeo"));
  return video::tituloDaFaseDoVideo(_info);
}

QString EstadoDoCartaoDoVideo::subtitulo() const {
  if (fase() == u"fila") return t(QStringLiteral("A placa faz um vídeo por vez."));
  if (fase() == u"esperando_placa") return t(QStringLiteral("A placa está ocupada com outra tarefa."));
  return {};
}

// Without data it assumes 5 s and 480p, so a job twelve seconds old reads "5 s · 480p · 0:12".
QString EstadoDoCartaoDoVideo::meta() const {
  const double duracao = numero(_info, "duracao").value_or(5);
  const QString resolucao = tem(_info, "resolucao") ? texto(_info, "resolucao") : QStringLiteral("480p");
  return QString::number(std::llround(std::clamp(duracao, -1e12, 1e12))) + QStringLiteral(" s · ") + resolucao +
         QStringLiteral(" · ") + video::relogio(_info, _inicioMs, agoraMs());
}

QString EstadoDoCartaoDoVideo::estimativa() const {
  if (_baixando) return {};
  const QString tempo = video::tempoEstimadoDoVideo(numero(_info, "estimativa_s"));
  if (tempo.isEmpty()) return {};
  return t(QStringLiteral("Fica pronto em {tempo}")).replace(QStringLiteral("{tempo}"), tempo);
}

bool EstadoDoCartaoDoVideo::voltaSozinha() const { return !texto(_info, "info").isEmpty() && fase() == u"esperando_placa"; }
bool EstadoDoCartaoDoVideo::determinado() const { return fase() == u"gerando" || fase() == u"finalizando"; }
// The job reports percent and the bar wants a fraction: 45 becomes 0.45, and values outside 0 to
// 100 stop at the ends.
double EstadoDoCartaoDoVideo::progresso() const {
  return std::clamp(numero(_info, "progresso").value_or(0) / 100.0, 0.0, 1.0);
}
QString EstadoDoCartaoDoVideo::porcento() const {
  return QString::number(std::llround(std::clamp(numero(_info, "progresso").value_or(0), -1e12, 1e12))) + u'%';
}

double EstadoDoCartaoDoVideo::larguraMaxima() const {
  const double p = proporcao();
  return p > 1.0 ? 380 : p == 1.0 ? 300 : 230;
}

QString EstadoDoCartaoDoVideo::erroDoJob() const { return texto(_info, "erro"); }
// An error can be repeated only when the job says so in "tentar_de_novo"; a cancelled job can
// always be repeated.
bool EstadoDoCartaoDoVideo::podeRepetir() const {
  return (estado() == u"erro" && json::booleano(_info, "tentar_de_novo")) || estado() == u"cancelado";
}
bool EstadoDoCartaoDoVideo::sensivel() const { return json::booleano(_info, "sensivel"); }

// A ready job without its local file still counts as "criando", so the card keeps its progress
// look until the download is done.
QString EstadoDoCartaoDoVideo::quadro() const {
  const QString e = estado();
  if (e == u"pronto" && _arquivo) return QStringLiteral("pronto");
  if (e == u"erro" || e == u"cancelado" || e == u"expirado") return QStringLiteral("parado");
  return QStringLiteral("criando");
}

QString EstadoDoCartaoDoVideo::nomeParaSalvar() const {
  return QStringLiteral("video-vexora-") + _id.left(8) + QStringLiteral(".mp4");
}

// A shallow merge: keys missing from the reply keep their old value, and nested values are
// replaced whole. A null in the reply does overwrite, and `tem` then treats that key as absent.
void EstadoDoCartaoDoVideo::_mesclar(const Json &resposta) {
  if (!resposta.is_object()) return;
  for (auto it = resposta.begin(); it != resposta.end(); ++it) _info[it.key()] = it.value();
}

void EstadoDoCartaoDoVideo::_reiniciarTimer() {
  _timer.stop();
  _timer.setInterval(int(intervalo.count()));
  _timer.start();
}

QCoro::Task<void> EstadoDoCartaoDoVideo::_consultar() {
  if (!_iniciado || _consultaEmCurso) co_return;
  // Polling ends when the job is finished and, for a ready one, its file is here. A ready job
  // without a file goes on to the download.
  if (video::videoTerminou(_info) && (estado() != u"pronto" || _arquivo)) {
    _timer.stop();
    _relogio.stop();
    co_return;
  }
  // The card can be destroyed during any await below, so `eu` has to be checked before a member is
  // touched again.
  Guarda eu(this);
  _consultaEmCurso = true;
  try {
    // The job is known to be ready and has a library copy, so its state need not be asked again.
    if (estado() == u"pronto" && !texto(_info, "cloud_id").isEmpty()) {
      _timer.stop();
      GUARDADO(eu, co_await _baixar());
      _consultaEmCurso = false;
      co_return;
    }
    GUARDADO(eu, const std::optional<Json> r = co_await ClienteDoVideo::instancia().estado(_id));
    // Without access or an address the timer keeps running, and the next tick tries again.
    if (!r) {
      _consultaEmCurso = false;
      co_return;
    }
    if (r->contains("falha")) {
      // A 404 means the server no longer knows the job, so the card marks it expired and stops
      // asking. Other refusals leave the state as it was, and the timer asks again.
      if (json::inteiro(*r, "status") == 404) {
        _info["estado"] = "expirado";
        _info["fase"] = "expirado";
        _timer.stop();
        _relogio.stop();
        Q_EMIT mudou();
      }
      _consultaEmCurso = false;
      co_return;
    }
    // Compared before the merge, which would make both sides equal.
    const bool mudouAlgo = texto(*r, "estado") != texto(_info, "estado") || texto(*r, "fase") != texto(_info, "fase");
    _mesclar(*r);
    _erro.clear();
    Q_EMIT mudou();
    // Written only on the step into a final state, so polls that repeat the same answer do not
    // write the message again.
    if (mudouAlgo && video::videoTerminou(_info)) {
      _relogio.stop();
      _gravar(std::nullopt);
    }
    if (estado() == u"pronto" && !_arquivo) {
      GUARDADO(eu, co_await _baixar());
    }
  } catch (const std::exception &e) {
    console::escrever(QStringLiteral("video"), QStringLiteral("consulta: ") + QString::fromUtf8(e.what()));
  }
  // Reached also after an exception; if the flag stayed set, each later tick would return without
  // asking.
  if (eu) _consultaEmCurso = false;
}

QCoro::Task<void> EstadoDoCartaoDoVideo::_baixar() {
  if (_baixando) co_return;
  Guarda eu(this);
  _baixando = true;
  Q_EMIT mudou();
  const QString nuvem = texto(_info, "cloud_id");
  const std::optional<QString> cloudId = nuvem.isEmpty() ? std::nullopt : std::optional<QString>(nuvem);
  try {
    GUARDADO(eu, const std::optional<QString> caminho = co_await ClienteDoVideo::instancia().baixar(_id, cloudId));
    if (!caminho) {
      _erro = t(QStringLiteral("Não consegui baixar o vídeo agora."));
    } else {
      // Set before `_gravar`, which stores this path in the video part.
      _arquivo = *caminho;
      _timer.stop();
      _relogio.stop();
      ContentPart copia;
      copia.type = QStringLiteral("doc");
      copia.path = *caminho;
      copia.mime = QStringLiteral("video/mp4");
      // The name under which `iniciar` finds this copy when the video part has no usable path of
      // its own.
      copia.nome = video::nomeDoVideoGerado(_id);
      copia.tamanho = QFileInfo(*caminho).size();
      copia.lido = false;
      copia.sensitive = json::booleano(_info, "sensivel");
      copia.storage = QStringLiteral("local");
      _gravar(copia);
    }
  } catch (const std::exception &e) {
    console::escrever(QStringLiteral("video"), QStringLiteral("baixar: ") + QString::fromUtf8(e.what()));
    // The log needs nothing from the card, but the error text does, so the card's existence is
    // checked first.
    if (eu) _erro = t(QStringLiteral("Não consegui baixar o vídeo agora."));
  }
  if (!eu) co_return;
  _baixando = false;
  Q_EMIT mudou();
}

void EstadoDoCartaoDoVideo::_gravar(std::optional<ContentPart> copia) {
  const ContentPart parte = ContentPart::videoGerado(_info, _arquivo, json::booleano(_info, "sensivel"));
  // Created once and then shared with the queue, which stores each result back into it. A fresh
  // copy of `_mensagem` each time would undo the card's earlier writes.
  if (!_gravada) _gravada = std::make_shared<Message>(_mensagem);
  GravacoesDoVideo::instance().pedir(_gravada, parte, std::move(copia));
}

QCoro::Task<void> EstadoDoCartaoDoVideo::_acao(bool repetir) {
  Guarda eu(this);
  _erro.clear();
  Q_EMIT mudou();
  try {
    std::optional<Json> r;
    if (repetir) {
      GUARDADO(eu, r = co_await ClienteDoVideo::instancia().repetir(_id));
    } else {
      GUARDADO(eu, r = co_await ClienteDoVideo::instancia().cancelar(_id));
    }
    if (!r) co_return;
    if (r->contains("falha")) {
      // The server's own text is shown, untranslated.
      _erro = json::comoTexto(*r, "falha", QString());
      Q_EMIT mudou();
      co_return;
    }
    _mesclar(*r);
    Q_EMIT mudou();
    _gravar(std::nullopt);
    // Repeating a finished job makes it active again while its timers may already be stopped, so
    // both are started. If the reply is final, as after a completed cancel, they are left alone
    // and the next poll stops them.
    if (!video::videoTerminou(_info)) {
      _reiniciarTimer();
      _relogio.start();
    }
  } catch (const std::exception &) {
    if (eu) {
      _erro = t(QStringLiteral("Sem conexão com o servidor. Tente de novo."));
      Q_EMIT mudou();
    }
  }
}

void EstadoDoCartaoDoVideo::cancelar() {
  // Once the download runs, the job is already ready on the server, and there is nothing left to
  // cancel.
  if (_baixando) return;
  _tarefas.iniciar(_acao(false));
}
void EstadoDoCartaoDoVideo::repetir() { _tarefas.iniciar(_acao(true)); }

void EstadoDoCartaoDoVideo::abrirNoReprodutor() {
  if (_arquivo) ServicosDaMensagem::instance().abrirArquivoLocal(*_arquivo);
}

// ---------------------------------------------------------------------------

PintorDoVideoSendoCriado::PintorDoVideoSendoCriado(QQuickItem *parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

void PintorDoVideoSendoCriado::setT(double t) {
  // Returning on an equal value avoids a needless repaint and breaks binding loops through
  // `mudou`.
  if (t == _t) return;
  _t = t;
  update();
  Q_EMIT mudou();
}

void PintorDoVideoSendoCriado::setCor(const QColor &c) {
  if (c == _cor) return;
  _cor = c;
  update();
  Q_EMIT mudou();
}

void PintorDoVideoSendoCriado::paint(QPainter *p) {
  const double w = width(), h = height();
  if (w <= 0 || h <= 0) return;
  ++_pinturas;
  p->setRenderHint(QPainter::Antialiasing);
  p->setPen(Qt::NoPen);
  constexpr double doisPi = 6.283185307179586;
  // Rows start at 23 and end before `h - 16`. With a radius of at most 3.1 the dots stay clear of
  // the hole strips, which cover 4 to 12 at the top and `h - 12` to `h - 4` at the bottom.
  for (double y = 23; y < h - 16; y += 14)
    for (double x = 7; x < w; x += 14) {
      // A diagonal wave scaled to 0..1, which drives opacity from 0.08 to 0.36 and radius from 0.7
      // to 3.1. When `_t` grows by 1 the sine moves one full turn, so an animation from 0 to 1
      // loops without a jump.
      const double k = (std::sin(((x + y) / (w + h) - _t) * doisPi) + 1) / 2;
      QColor c = _cor;
      c.setAlphaF(float(k * 0.28 + 0.08));
      p->setBrush(c);
      const double r = k * 2.4 + 0.7;
      p->drawEllipse(QPointF(x, y), r, r);
    }
  QColor furo = _cor;
  furo.setAlphaF(0.22f);
  p->setBrush(furo);
  // The strips slide left by one 24-pixel step per unit of `_t`, in time with the wave. Starting
  // at `-o` keeps the left edge filled: at 0.25 the offset is 6 and the first hole begins at x =
  // 0.
  const double o = std::fmod(_t * 24, 24);
  for (const double y : {4.0, h - 12})
    for (double x = -o; x < w; x += 24) p->drawRoundedRect(QRectF(x + 6, y, 12, 8), 2, 2);
}
