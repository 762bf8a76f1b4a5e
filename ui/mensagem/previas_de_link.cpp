/*
 * Turns a web address into the preview a hover card shows. A ModeloDaPrevia asks the process-wide
 * PreviasDeLink for a BuscaDePrevia, which cards for one address share; the coroutine behind it
 * awaits `pedir`, parses the JSON into a PreviaDeLink, stores it and emits terminou. The model's
 * getters read that shared object afresh at each call, so mudou is all QML needs to refresh. Until
 * the fetch is ready, or when it fails, the host line and title fall back to the address and the
 * label.
 */
#include "ui/mensagem/previas_de_link.h"

#include "ui/mensagem/saida_de_arquivo.h"

#include <QUrl>

namespace {
QString texto(const Json &j, const char *chave) {
  if (!j.is_object() || !j.contains(chave)) return {};
  const Json &v = j[chave];
  if (v.is_string()) return QString::fromStdString(v.get<std::string>()).trimmed();
  if (v.is_null()) return {};
  // Values of other types are kept as their JSON text, so the number 42 gives "42".
  return QString::fromStdString(v.dump()).trimmed();
}
} // namespace

QString hostDoLink(const QString &endereco) {
  // Text without a scheme has no host for QUrl, so the result is then empty.
  QString h = QUrl(endereco).host().toLower();
  if (h.startsWith(QStringLiteral("www."))) h = h.mid(4);
  return h;
}

std::optional<QByteArray> PreviaDeLink::bytes(const QString &valor) {
  const QString v = valor.trimmed();
  if (!v.startsWith(QStringLiteral("data:image/"))) return std::nullopt;
  // Base64 of more than the cap cannot decode to less.
  if (v.size() > tetoDaImagem * 4 / 3 + 256) return std::nullopt;
  auto b = saida::bytesDeDataUri(v);
  // The length test above lets through up to 2796458 characters for a cap of 2097152 bytes, so the
  // decoded size is checked again.
  if (!b || b->size() > tetoDaImagem) return std::nullopt;
  return b;
}

PreviaDeLink PreviaDeLink::doJson(const Json &j, const QString &endereco) {
  PreviaDeLink p;
  p.endereco = endereco;
  p.host = texto(j, "host");
  if (p.host.isEmpty()) p.host = hostDoLink(endereco);
  p.titulo = texto(j, "title");
  p.descricao = texto(j, "description");
  p.nomeDoSite = texto(j, "site_name");
  p.imagem = bytes(texto(j, "image"));
  p.icone = bytes(texto(j, "icon"));
  return p;
}

namespace {
QCoro::Task<std::optional<Json>> semServico(QString) { co_return std::nullopt; }
} // namespace

std::function<QCoro::Task<std::optional<Json>>(QString)> PreviasDeLink::padrao() { return semServico; }

PreviasDeLink &PreviasDeLink::instance() {
  static PreviasDeLink *p = new PreviasDeLink;
  return *p;
}

void PreviasDeLink::limpar() {
  _mapa.clear();
  _ordem.clear();
}

std::shared_ptr<BuscaDePrevia> PreviasDeLink::buscar(const QString &endereco) {
  if (auto it = _mapa.constFind(endereco); it != _mapa.cend()) return *it;
  // The evicted fetch lives on in whoever holds it; only later requests start a new one.
  if (_ordem.size() >= maximo) _mapa.remove(_ordem.takeFirst());
  auto busca = std::make_shared<BuscaDePrevia>();
  // Stored before the coroutine starts: with `semServico` it runs to its end inside the call and
  // must find the entry to forget it.
  _mapa.insert(endereco, busca);
  _ordem << endereco;
  _tarefas.iniciar(_buscarAgora(endereco, busca));
  return busca;
}

QCoro::Task<void> PreviasDeLink::_buscarAgora(QString endereco, std::shared_ptr<BuscaDePrevia> busca) {
  std::optional<PreviaDeLink> r;
  try {
    const std::optional<Json> j = co_await pedir(endereco);
    if (j && j->is_object()) r = PreviaDeLink::doJson(*j, endereco);
  } catch (...) {
    // Failures never surface: the card stays simple.
  }
  if (!r) {
    // Forgotten, so the next hover asks again; only this fetch's entry.
    if (auto it = _mapa.find(endereco); it != _mapa.end() && *it == busca) {
      _mapa.erase(it);
      _ordem.removeOne(endereco);
    }
  }
  // The result is set before the signal because the slots read it.
  busca->previa = r;
  busca->pronta = true;
  Q_EMIT busca->terminou();
}

void ModeloDaPrevia::setEndereco(const QString &e) {
  if (e == _endereco) return;
  _endereco = e;
  if (!_busca && !e.isEmpty()) {
    _busca = PreviasDeLink::instance().buscar(e);
    connect(_busca.get(), &BuscaDePrevia::terminou, this, &ModeloDaPrevia::mudou);
  }
  // Also covers a fetch that had finished before the connect, whose terminou is not coming again.
  Q_EMIT mudou();
}

QString ModeloDaPrevia::estado() const {
  if (!_busca || !_busca->pronta) return QStringLiteral("link-previa-carregando");
  return _busca->previa && _busca->previa->rica() ? QStringLiteral("link-previa-rica") : QStringLiteral("link-previa-simples");
}

QString ModeloDaPrevia::linhaDoHost() const {
  const auto &p = _busca && _busca->pronta ? _busca->previa : std::nullopt;
  const QString host = p && !p->host.isEmpty() ? p->host : hostDoLink(_endereco);
  return p && !p->nomeDoSite.isEmpty() ? p->nomeDoSite + QStringLiteral(" · ") + host : host;
}

QString ModeloDaPrevia::titulo() const {
  if (_busca && _busca->pronta && _busca->previa && !_busca->previa->titulo.isEmpty()) return _busca->previa->titulo;
  const QString r = _rotulo.trimmed();
  // A label that merely repeats the address gives no title.
  return r == _endereco ? QString() : r;
}

QString ModeloDaPrevia::descricao() const {
  return _busca && _busca->pronta && _busca->previa ? _busca->previa->descricao : QString();
}

namespace {
QString comoDataUri(const std::optional<QByteArray> &b) {
  if (!b) return {};
  return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(b->toBase64());
}
} // namespace

QString ModeloDaPrevia::imagem() const {
  return _busca && _busca->pronta && _busca->previa ? comoDataUri(_busca->previa->imagem) : QString();
}

QString ModeloDaPrevia::icone() const {
  return _busca && _busca->pronta && _busca->previa ? comoDataUri(_busca->previa->icone) : QString();
}
