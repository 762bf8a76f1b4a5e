/*
 * Keeps a stored list of web search servers and queries the chosen one over HTTP, turning
 * differing JSON answers into one result shape. carregar must run first: it fills the list and the
 * active id that the other methods read and change, and the store it is given is the one later
 * writes use. A search goes from pesquisar or testar to _pesquisarNo, which builds the address
 * with _endpoint, sends through _pedir and reads the answer with _resultados. User-facing failures
 * travel as FalhaPesquisa, while changes to the list or the choice are persisted before mudou is
 * emitted.
 */
#include "core/ferramentas/pesquisa_web.h"

#include "data/preferencias/store.h"
#include "llm/llm_transport.h"

#include <QUrlQuery>

using json::qs;
using json::u8;
using namespace std::chrono;

namespace {

// Indexed by the numeric value of TipoServidorPesquisa, so the order must match the enum. The same
// strings are written to the stored list, so renaming one makes saved servers of that type
// unrecognisable to deJson.
const char *const kNomes[] = {"searxng", "openWebUi", "brave", "tavily"};
const QString kCaminhoOpenWebUi = QStringLiteral("/api/v1/retrieval/process/web/search");

FalhaPesquisa falha(const QString &frase) { return FalhaPesquisa(frase); }

// A value's text form, as the stored list and the answers are read.
QString textoDe(const Json &j, const char *chave) {
  if (!j.is_object() || !j.contains(chave)) return {};
  const Json &v = j[chave];
  if (v.is_string()) return qs(v.get<std::string>());
  if (v.is_null()) return {};
  // A value that is not a string is kept as its JSON text, so a stored id of 7 reads as "7"
  // instead of being lost.
  return qs(v.dump());
}

// Returns the first key that is present and not null, so the order of the keys is their priority.
// The pointer leads into the given JSON, which must outlive it.
const Json *campo(const Json &j, std::initializer_list<const char *> chaves) {
  for (const char *c : chaves)
    if (j.is_object() && j.contains(c) && !j[c].is_null()) return &j[c];
  return nullptr;
}

// A huge title or snippet is cut before it is cleaned: the result keeps at
// most 1,200 characters anyway.
QString textoCurto(const Json *v, qsizetype teto = 20000) {
  if (!v) return {};
  QString t;
  if (v->is_string()) {
    const std::string &s = v->get_ref<const std::string &>();
    // The byte cut comes before decoding so a huge string is never converted whole. A UTF-16 unit
    // needs at most three UTF-8 bytes, so four per unit always leave enough: for 8192 units, 32768
    // bytes decode to at least 10922. A character split by the byte cut therefore falls in the
    // tail that left() drops.
    t = QString::fromUtf8(s.data(), qsizetype(std::min<size_t>(s.size(), size_t(teto) * 4)));
  } else {
    t = qs(v->dump());
  }
  return t.left(teto);
}

QString semEspacosRepetidos(QString t) {
  return t.simplified();
}

} // namespace

QString nomeDe(TipoServidorPesquisa t) { return QString::fromLatin1(kNomes[int(t)]); }

Json ServidorPesquisa::paraJson() const {
  return Json{{"id", u8(id)}, {"nome", u8(nome)}, {"tipo", u8(nomeDe(tipo))}, {"endpoint", u8(endpoint)},
              {"ativo", ativo}};
}

ServidorPesquisa ServidorPesquisa::deJson(const Json &j) {
  ServidorPesquisa s;
  s.id = textoDe(j, "id").trimmed();
  s.nome = textoDe(j, "nome").trimmed();
  s.endpoint = textoDe(j, "endpoint").trimmed();
  const QString tipo = textoDe(j, "tipo");
  // An unknown type name matches nothing and leaves the struct's default type in place. The bound
  // of 4 must follow the length of kNomes.
  for (int i = 0; i < 4; ++i)
    if (tipo == QLatin1String(kNomes[i])) s.tipo = TipoServidorPesquisa(i);
  // Only an explicit boolean false switches a server off; a missing field or one of another type
  // counts as on.
  s.ativo = !(j.is_object() && j.contains("ativo") && j["ativo"].is_boolean() && !j["ativo"].get<bool>());
  return s;
}

Json resultadoParaJson(const ResultadoPesquisa &r) {
  return Json{{"titulo", u8(r.titulo)}, {"url", u8(r.url)}, {"trecho", u8(r.trecho)}, {"fonte", u8(r.fonte)}};
}

PesquisaWeb::PesquisaWeb(QObject *parent) : QObject(parent) {}

PesquisaWeb &PesquisaWeb::instance() {
  // Never deleted, so it stays usable while other static objects are destroyed at exit.
  static PesquisaWeb *p = new PesquisaWeb();
  return *p;
}

Store &PesquisaWeb::_loja() const { return _store ? *_store : Store::instance(); }

void PesquisaWeb::carregar(Store &store) {
  // Loads once; later calls do nothing, even with another store. The flag is set on the last line,
  // so a load that throws can be tried again.
  if (_carregado) return;
  _store = &store;
  _servidores.clear();
  for (const Json &j : store.loadSearchServers()) {
    if (!j.is_object()) continue;
    ServidorPesquisa s = ServidorPesquisa::deJson(j);
    if (!s.id.isEmpty()) _servidores << s;
  }
  const QString ativo = store.activeSearchServerId().value_or(QString()).trimmed();
  _ativo = ativo.isEmpty() ? kDaCasa : ativo;
  // Needs the list filled above. A stored choice whose server is gone or switched off falls back
  // to kDaCasa in memory only; the stored id is left as it was.
  if (!servidorAtivo()) _ativo = kDaCasa;
  _carregado = true;
}

// Returns a copy, so a caller that suspends is not affected when the list changes meanwhile.
// Nothing means that no custom server applies, either by choice or because the chosen one is
// switched off.
std::optional<ServidorPesquisa> PesquisaWeb::servidorAtivo() const {
  if (_ativo == kDaCasa) return std::nullopt;
  for (const ServidorPesquisa &s : _servidores)
    if (s.id == _ativo && s.ativo) return s;
  return std::nullopt;
}

QCoro::Task<void> PesquisaWeb::selecionar(QString id) {
  bool existe = id == kDaCasa;
  for (const ServidorPesquisa &s : _servidores)
    if (s.id == id && s.ativo) existe = true;
  // An unknown or switched-off id selects kDaCasa instead of failing. When the outcome equals the
  // current choice, nothing is written and no signal is sent.
  const QString alvo = existe ? id : kDaCasa;
  if (alvo == _ativo) co_return;
  _ativo = alvo;
  co_await _loja().setActiveSearchServer(alvo);
  Q_EMIT mudou();
}

QCoro::Task<void> PesquisaWeb::_gravarLista() {
  QList<Json> lista;
  for (const ServidorPesquisa &s : _servidores) lista << s.paraJson();
  co_await _loja().saveSearchServers(lista);
}

QCoro::Task<void> PesquisaWeb::salvar(ServidorPesquisa s, std::optional<QString> chave) {
  _validar(s);
  const QString limpa = chave.value_or(QString()).trimmed();
  // A key sent in the clear could be read on the way: only to this computer.
  if (!limpa.isEmpty() && !chavePodeIrPara(_endpoint(s, QStringLiteral("teste"))))
    throw falha(QStringLiteral("Uma chave só vai por https (ou a este computador). Use um endereço https para ") +
                s.nome.trimmed() + u'.');
  // The key is written before the list, so a failed key write leaves the list untouched. A blank
  // key writes nothing and keeps the one already stored for this id.
  if (!limpa.isEmpty()) co_await _loja().writeSearchKey(s.id, limpa);
  bool trocou = false;
  for (ServidorPesquisa &x : _servidores)
    if (x.id == s.id) {
      x = s;
      trocou = true;
      break;
    }
  if (!trocou) _servidores << s;
  co_await _gravarLista();
  Q_EMIT mudou();
}

QCoro::Task<void> PesquisaWeb::remover(QString id) {
  _servidores.removeIf([&](const ServidorPesquisa &s) { return s.id == id; });
  co_await _gravarLista();
  // The server has already left the stored list, so a failure to delete its key is swallowed and
  // does not stop the steps below, which reset the choice and notify listeners.
  try {
    co_await _loja().deleteSearchKey(id);
  } catch (...) {
  }
  if (id == _ativo) {
    _ativo = kDaCasa;
    co_await _loja().setActiveSearchServer(kDaCasa);
  }
  Q_EMIT mudou();
}

QCoro::Task<bool> PesquisaWeb::possuiChave(QString id) {
  const std::optional<QString> c = co_await _loja().readSearchKey(id);
  co_return c && !c->trimmed().isEmpty();
}

void PesquisaWeb::_validar(const ServidorPesquisa &s) const {
  if (s.id.trimmed().isEmpty() || s.nome.trimmed().isEmpty()) throw falha(QStringLiteral("Informe um nome para o servidor."));
  // Called with a dummy query for its checks, since it throws on a malformed address or a scheme
  // other than http and https. Types where the key is optional are checked where the key itself is
  // known, in salvar and _pesquisarNo.
  const QUrl uri = _endpoint(s, QStringLiteral("teste"));
  // Brave and Tavily always send a key.
  if ((s.tipo == TipoServidorPesquisa::brave || s.tipo == TipoServidorPesquisa::tavily) && !chavePodeIrPara(uri))
    throw falha(QStringLiteral("Uma chave só vai por https (ou a este computador). Use um endereço https para ") +
                s.nome.trimmed() + u'.');
}

QString PesquisaWeb::enderecoPadrao(TipoServidorPesquisa t) {
  switch (t) {
  case TipoServidorPesquisa::tavily: return QStringLiteral("https://api.tavily.com/search");
  case TipoServidorPesquisa::brave: return QStringLiteral("https://api.search.brave.com/res/v1/web/search");
  default: return QStringLiteral("https://pesquisa.example.com/");
  }
}

QUrl PesquisaWeb::_endpoint(const ServidorPesquisa &s, const QString &consulta) {
  QString endereco = s.endpoint.trimmed();
  if (endereco.isEmpty()) endereco = enderecoPadrao(s.tipo);
  QUrl u(endereco, QUrl::StrictMode);
  if (!u.isValid() || u.scheme().isEmpty() || u.host().isEmpty())
    throw falha(QStringLiteral("O endereço do servidor é inválido."));
  const QString esquema = u.scheme().toLower();
  if (esquema != u"https" && esquema != u"http") throw falha(QStringLiteral("O servidor precisa usar http ou https."));
  auto comCaminho = [&u](const QString &fim) {
    QString p = u.path();
    if (p.endsWith(fim)) return;
    if (p.endsWith(u'/')) p.chop(1);
    u.setPath(p + fim);
  };
  auto comParametros = [&u](const QList<QPair<QString, QString>> &novos) {
    QUrlQuery q(u);
    for (const auto &[k, v] : novos) {
      // Replaces a parameter already in the typed address instead of sending it twice; unrelated
      // parameters stay.
      q.removeAllQueryItems(k);
      // QUrlQuery expects encoded input, so the value is encoded first. Otherwise "a&b" would end
      // the parameter at "a"; encoded as "a%26b" it stays one value.
      q.addQueryItem(k, QString::fromLatin1(QUrl::toPercentEncoding(v)));
    }
    u.setQuery(q);
  };
  switch (s.tipo) {
  case TipoServidorPesquisa::searxng:
    comCaminho(QStringLiteral("/search"));
    comParametros({{QStringLiteral("q"), consulta}, {QStringLiteral("format"), QStringLiteral("json")}});
    break;
  case TipoServidorPesquisa::openWebUi: comCaminho(kCaminhoOpenWebUi); break;
  case TipoServidorPesquisa::brave:
    comParametros({{QStringLiteral("q"), consulta}, {QStringLiteral("count"), QStringLiteral("10")}});
    break;
  case TipoServidorPesquisa::tavily: break;
  }
  return u;
}

QString PesquisaWeb::_limpar(const QString &texto) {
  // One pass: a tag runs from "<" to the next ">"; a "<" that never closes
  // stays as text (and is not searched again).
  QString t;
  t.reserve(texto.size());
  qsizetype i = 0;
  while (i < texto.size()) {
    const qsizetype abre = texto.indexOf(u'<', i);
    if (abre < 0) {
      t += QStringView(texto).mid(i);
      break;
    }
    const qsizetype fecha = texto.indexOf(u'>', abre + 1);
    if (fecha < 0) {
      t += QStringView(texto).mid(i);
      break;
    }
    t += QStringView(texto).mid(i, abre - i);
    // The space keeps words apart that only a tag separated: "um<br>dois" becomes "um dois".
    // Surplus spaces are collapsed at the end.
    t += u' ';
    i = fecha + 1;
  }
  t.replace(QLatin1String("&amp;"), QLatin1String("&"));
  t.replace(QLatin1String("&quot;"), QLatin1String("\""));
  t.replace(QLatin1String("&#39;"), QLatin1String("'"));
  return semEspacosRepetidos(t);
}

QString PesquisaWeb::_cortar(const QString &texto, int n) {
  if (texto.size() <= n) return texto;
  // Leaves room for the ellipsis, so the result never exceeds n units: with n = 240, 239 are kept
  // and one is added. n must be at least 1.
  QString t = texto.left(n - 1);
  // Never half a surrogate pair.
  if (!t.isEmpty() && t.back().isHighSurrogate()) t.chop(1);
  return t + QStringLiteral("…");
}

QList<ResultadoPesquisa> PesquisaWeb::_resultados(const ServidorPesquisa &s, const Json &resposta) {
  QList<ResultadoPesquisa> r;
  if (!resposta.is_object()) return r;
  const Json *lista = nullptr;
  if (s.tipo == TipoServidorPesquisa::brave) {
    if (resposta.contains("web") && resposta["web"].is_object() && resposta["web"].contains("results"))
      lista = &resposta["web"]["results"];
  } else {
    lista = campo(resposta, {"results", "items"});
    // Open WebUI answers its documents, or only the names of what it loaded.
    if (!lista) lista = campo(resposta, {"docs"});
    if (!lista) lista = campo(resposta, {"filenames"});
  }
  if (!lista || !lista->is_array()) return r;
  QSet<QString> vistos;
  for (const Json &bruto : *lista) {
    Json e = bruto;
    // A bare string, as in "filenames", is treated as an address. One that is not an http or https
    // URL is dropped by the check below.
    if (bruto.is_string()) e = Json{{"url", bruto}};
    if (!e.is_object()) continue;
    // A document of Open WebUI keeps its fields in "metadata".
    Json meta = e.contains("metadata") && e["metadata"].is_object() ? e["metadata"] : Json::object();
    const Json *endereco = campo(e, {"url", "link"});
    if (!endereco) endereco = campo(meta, {"link", "source", "url"});
    const QString texto = textoCurto(endereco, 8192).trimmed();
    const QUrl u(texto, QUrl::StrictMode);
    const QString esquema = u.scheme().toLower();
    if (!u.isValid() || (esquema != u"https" && esquema != u"http") || u.host().isEmpty()) continue;
    QUrl semFragmento = u;
    semFragmento.setFragment(QString());
    const QString chave = semFragmento.toString(QUrl::FullyEncoded);
    if (vistos.contains(chave)) continue;
    vistos.insert(chave);
    ResultadoPesquisa x;
    const Json *titulo = campo(e, {"title", "name"});
    if (!titulo) titulo = campo(meta, {"title"});
    x.titulo = _limpar(titulo ? textoCurto(titulo) : u.host());
    // Cleaning can empty a title made only of tags, so the host name stands in for it again.
    if (x.titulo.isEmpty()) x.titulo = u.host();
    x.titulo = _cortar(x.titulo, 240);
    const Json *trecho = campo(e, {"content", "snippet", "description"});
    if (!trecho) trecho = campo(meta, {"snippet", "description"});
    x.trecho = _cortar(_limpar(textoCurto(trecho)), 1200);
    x.url = u.toString();
    x.fonte = s.nome;
    r << x;
  }
  return r;
}

// Sends one request and returns the parsed JSON, or throws a FalhaPesquisa with a readable
// message. Arguments are taken by value because the coroutine can suspend after the caller's own
// objects are gone.
QCoro::Task<Json> PesquisaWeb::_pedir(QByteArray metodo, QUrl uri, Cabecalhos cabecalhos, std::optional<Json> corpo) {
  PedidoHttp p;
  p.metodo = metodo;
  p.url = uri;
  // Following a redirect could carry the key header to an address that chavePodeIrPara never
  // checked, so redirects are reported as failures below.
  p.seguirRedirecoes = false;
  p.cabecalhos = std::move(cabecalhos);
  p.cabecalhos << cabecalho("User-Agent", "VexoraZade/" + versaoDoApp().toUtf8() + " (+vexora.app)")
               << cabecalho("Content-Type", "application/json; charset=utf-8");
  if (corpo) p.corpo = QByteArray::fromStdString(corpo->dump());
  try {
    std::unique_ptr<RespostaHttp> r = co_await enviarEmFluxo(p, {}, limiteDaCabeca);
    // The body, bounded in size and in time: a trickling server ends here.
    const auto fim = steady_clock::now() + limiteDoCorpo;
    QByteArray bytes;
    while (true) {
      // The deadline is for the whole body, so each piece gets only the time still left, not a
      // fresh allowance.
      const auto resta = duration_cast<milliseconds>(fim - steady_clock::now());
      if (resta.count() <= 0) throw falha(QStringLiteral("O servidor demorou demais para mandar a resposta."));
      std::optional<QByteArray> pedaco;
      const auto antes = steady_clock::now();
      try {
        pedaco = co_await r->proximoPedaco(resta);
      } catch (const LlmException &) {
        // Tells a timeout from another transport error by the time spent, with 20 ms of tolerance.
        // With 5000 ms left, an error after 4985 ms is reported as a timeout, while one after 3000
        // ms is rethrown and gets the host name added below.
        if (steady_clock::now() - antes + milliseconds(20) < resta) throw;
        throw falha(QStringLiteral("O servidor demorou demais para mandar a resposta."));
      }
      if (!pedaco) break;
      bytes += *pedaco;
      // Checked after each piece, so an endless answer stops at the first piece that crosses the
      // limit.
      if (bytes.size() > kMaximoDaResposta) throw falha(QStringLiteral("A resposta do servidor passa de 2 MB."));
    }
    const int status = r->status();
    // For a POST only 303 gets the redirect message; its other 3xx answers fail in the status
    // check below.
    const bool redirecao = metodo == "GET" ? (status == 301 || status == 302 || status == 303 || status == 307 ||
                                              status == 308)
                                           : status == 303;
    if (redirecao) throw falha(QStringLiteral("O servidor redirecionou a requisição; informe o endpoint final."));
    const QString texto = QString::fromUtf8(bytes);
    if (status < 200 || status > 299) {
      const QString resumo = _cortar(texto.simplified(), 180);
      if (resumo.isEmpty()) throw falha(QStringLiteral("O servidor respondeu ") + QString::number(status) + u'.');
      throw falha(QStringLiteral("O servidor respondeu ") + QString::number(status) + QStringLiteral(": ") + resumo);
    }
    const std::optional<Json> j = json::ler(bytes.toStdString());
    if (!j) throw falha(QStringLiteral("O servidor não devolveu JSON válido."));
    co_return *j;
  } catch (const FalhaPesquisa &) {
    throw;
  } catch (const LlmException &e) {
    throw falha(QStringLiteral("Não foi possível consultar ") + uri.host() + QStringLiteral(": ") + e.mensagem);
  } catch (const std::exception &e) {
    throw falha(QStringLiteral("Não foi possível consultar ") + uri.host() + QStringLiteral(": ") +
                QString::fromUtf8(e.what()));
  }
}

QCoro::Task<QList<ResultadoPesquisa>> PesquisaWeb::_pesquisarNo(ServidorPesquisa s, QString consulta, QString chave,
                                                                int limite) {
  consulta = consulta.trimmed();
  if (consulta.isEmpty()) throw falha(QStringLiteral("A pesquisa está vazia."));
  if (consulta.size() > 500) throw falha(QStringLiteral("A pesquisa passa do limite de 500 caracteres."));
  chave = chave.trimmed();
  const bool precisaDeChave = s.tipo == TipoServidorPesquisa::brave || s.tipo == TipoServidorPesquisa::tavily;
  if (precisaDeChave && chave.isEmpty()) throw falha(s.nome + QStringLiteral(" precisa de uma chave de API."));
  // Out-of-range limits are adjusted, not refused: 0 becomes 1 and 50 becomes 10.
  limite = std::clamp(limite, 1, 10);
  const QUrl uri = _endpoint(s, consulta);
  // Checked again at sending time, because a stored key may be older than the server's present
  // address.
  if (!chave.isEmpty() && !chavePodeIrPara(uri))
    throw falha(QStringLiteral("Uma chave só vai por https (ou a este computador). Use um endereço https para ") +
                s.nome + u'.');
  // A line break in a key would start a header of its own.
  if (chave.contains(u'\n') || chave.contains(u'\r')) throw falha(QStringLiteral("A chave de API tem uma quebra de linha."));
  Cabecalhos h{cabecalho("Accept", "application/json")};
  const QByteArray k = chave.toUtf8();
  Json resposta;
  switch (s.tipo) {
  case TipoServidorPesquisa::tavily: {
    h << cabecalho("Authorization", "Bearer " + k);
    const Json corpo{{"query", u8(consulta)},     {"search_depth", "basic"},   {"max_results", limite},
                     {"include_answer", false},   {"include_raw_content", false}, {"include_images", false}};
    resposta = co_await _pedir("POST", uri, h, corpo);
    break;
  }
  case TipoServidorPesquisa::brave:
    h << cabecalho("X-Subscription-Token", k);
    resposta = co_await _pedir("GET", uri, h, std::nullopt);
    break;
  case TipoServidorPesquisa::openWebUi: {
    if (!k.isEmpty()) h << cabecalho("Authorization", "Bearer " + k);
    const Json corpo{{"queries", Json::array({u8(consulta)})}};
    resposta = co_await _pedir("POST", uri, h, corpo);
    break;
  }
  case TipoServidorPesquisa::searxng:
    if (!k.isEmpty()) h << cabecalho("Authorization", "Bearer " + k);
    resposta = co_await _pedir("GET", uri, h, std::nullopt);
    break;
  }
  QList<ResultadoPesquisa> r = _resultados(s, resposta);
  // An answer with no usable entry is a failure, so callers never receive an empty list.
  if (r.isEmpty()) throw falha(s.nome + QStringLiteral(" não devolveu resultados válidos."));
  // Only the Tavily request carries the limit, so the cut here is what enforces it for the other
  // types.
  co_return r.mid(0, limite);
}

QCoro::Task<QList<ResultadoPesquisa>> PesquisaWeb::testar(ServidorPesquisa s, QString chave) {
  _validar(s);
  QString k = chave.trimmed();
  // A blank key means the stored one, so a saved server can be tested without retyping it. The
  // server itself need not be saved or active.
  if (k.isEmpty()) {
    const std::optional<QString> guardada = co_await _loja().readSearchKey(s.id);
    k = guardada.value_or(QString());
  }
  QList<ResultadoPesquisa> r = co_await _pesquisarNo(s, QStringLiteral("Vexora pesquisa teste"), k, 3);
  co_return r;
}

QCoro::Task<QList<ResultadoPesquisa>> PesquisaWeb::pesquisar(QString consulta, int limite) {
  const std::optional<ServidorPesquisa> s = servidorAtivo();
  if (!s) throw falha(QStringLiteral("Nenhum servidor personalizado está ativo. Use a pesquisa nativa do provedor."));
  const std::optional<QString> chave = co_await _loja().readSearchKey(s->id);
  QList<ResultadoPesquisa> r = co_await _pesquisarNo(*s, consulta, chave.value_or(QString()), limite);
  co_return r;
}
