/*
 * Fetches JSON over the network and turns it into models that can be downloaded. The free
 * functions only parse text: they throw when a whole document has the wrong shape and drop single
 * entries that do not qualify. The CatalogoIaLocal coroutines get their text through the
 * replaceable buscar function and hand it to those parsers. carregar steps down from the service
 * to the cache file to the embedded resource, while the Hugging Face methods throw LlmException
 * when no answer comes. Repository ids must pass repoValido before they become part of an address.
 */
#include "ia_local/catalogo_ia_local.h"

#include "data/arquivos/arquivo_atomico.h"
#include "data/base/console.h"
#include "ia_local/tls_ia_local.h"
#include "llm/llm_exception.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrlQuery>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

using namespace std::chrono_literals;

namespace {

void escreverNoConsole(const QString &texto) { console::escrever(QStringLiteral("ia-local"), texto); }

// Zero stands for a missing key, a value that is not a number, a negative one, a non-finite one
// and anything from 2^50 up. That bound keeps the double exact for whole numbers and the cast to
// qint64 defined. A fraction is cut: 12.7 gives 12.
qint64 numeroEm(const Json &j, const char *chave) {
  const auto it = j.find(chave);
  if (it == j.end() || !it->is_number()) return 0;
  const double d = it->get<double>();
  return std::isfinite(d) && d > 0 && d < double(qint64(1) << 50) ? qint64(d) : 0;
}

// Matches the tail of one part of a split model, as in "m-00002-of-00003.gguf": the first capture
// is "00002", the second "00003". lerRepositorioHf uses it both to strip the tail into a group key
// and to learn how many parts there must be.
const QRegularExpression &parteDividida() {
  static const QRegularExpression r(QStringLiteral(R"(-(\d{5})-of-(\d{5})\.gguf$)"),
                                    QRegularExpression::CaseInsensitiveOption);
  return r;
}

QString semResposta() { return QStringLiteral("sem resposta"); }

// The path and query arrive already percent-encoded. TolerantMode keeps their escapes, where
// setPath's default mode would encode each "%" again. A path in the configured site is kept as a
// prefix: "/hf/" plus "/api/models" gives "/hf/api/models".
QUrl noHuggingFace(const QString &caminho, const QString &consulta = {}) {
  QUrl u = Baixador::siteDoHuggingFace();
  QString base = u.path(QUrl::FullyEncoded);
  if (base.endsWith(u'/')) base.chop(1);
  u.setPath(base + caminho, QUrl::TolerantMode);
  if (!consulta.isEmpty()) u.setQuery(consulta, QUrl::TolerantMode);
  return u;
}

// "/api/models/<owner>/<name>", each part one encoded segment.
QString caminhoDoRepo(const QString &id) {
  // The id is split before encoding because toPercentEncoding would also turn the separating slash
  // into "%2F". value() gives an empty string, not an out-of-range access, when the id has no
  // slash.
  const QStringList p = id.split(u'/');
  return QStringLiteral("/api/models/") + QString::fromLatin1(QUrl::toPercentEncoding(p.value(0))) + u'/' +
         QString::fromLatin1(QUrl::toPercentEncoding(p.value(1)));
}

std::optional<Json> lerJson(const QString &texto) { return json::ler(texto.toStdString()); }

} // namespace

qint64 OpcaoDoRepositorio::tamanho() const {
  qint64 soma = 0;
  for (const ArquivoDoModelo &f : arquivos) soma += f.tamanho;
  return soma;
}

ModeloParaBaixar RepositorioHf::paraBaixar(const OpcaoDoRepositorio &opcao) const {
  ModeloParaBaixar m;
  // "Org/Name-GGUF" with the label "Q4_K_M" becomes "org--name-gguf-q4_k_m", so the id holds no
  // slash and differs for each label. The copy is needed because replace changes the string in
  // place.
  m.id = (QString(repo).replace(u'/', QStringLiteral("--")) + u'-' + opcao.rotulo).toLower();
  m.nome = repo.section(u'/', -1) + u' ' + opcao.rotulo;
  m.repo = repo;
  m.arquivos = opcao.arquivos;
  m.licenca = licenca;
  m.licencaUrl = licencaUrl;
  m.curado = false;
  return m;
}

QList<ModeloParaBaixar> lerCatalogo(const QString &texto) {
  const std::optional<Json> j = lerJson(texto);
  if (!j || !j->is_object() || textoEm(*j, "formato") != u"vexora.ia-local.catalogo.v1")
    throw std::runtime_error("formato de catálogo desconhecido");
  QList<ModeloParaBaixar> lista;
  const auto modelos = j->find("modelos");
  // A document without "modelos" is an empty catalogue and not an error; carregar treats the empty
  // list as no result and tries its next source.
  if (modelos == j->end()) return lista;
  if (!modelos->is_array()) throw std::runtime_error("\"modelos\" não é uma lista");
  for (const Json &e : *modelos) {
    if (!e.is_object()) continue;
    ModeloParaBaixar m = ModeloParaBaixar::fromJson(e, true);
    // One file that fails the test drops its whole entry, so a split model is not listed with some
    // of its parts. The other entries are still read.
    bool ok = !m.id.isEmpty() && !m.arquivos.isEmpty();
    for (const ArquivoDoModelo &f : m.arquivos)
      ok = ok && f.tamanho > 0 && f.nome.endsWith(QStringLiteral(".gguf"), Qt::CaseInsensitive) &&
           nomeDeArquivoSeguro(f.nome);
    // Tested last, so the console line appears only for entries that were otherwise good. The text
    // comes from the document, hence the cut at 200 characters.
    if (ok && !repoValido(m.repo)) {
      escreverNoConsole(QStringLiteral("catálogo: repositório recusado: ") + m.repo.left(200));
      ok = false;
    }
    if (ok) lista.append(std::move(m));
  }
  return lista;
}

QList<ModeloParaBaixar> catalogoEmbutido() {
  // The lambda runs once, on the first call, and its result is kept for the rest of the run,
  // including the empty list that follows a failure.
  static const QList<ModeloParaBaixar> lista = [] {
    QFile f(QStringLiteral(":/vexora/ia_local/catalogo_embutido.json"));
    if (!f.open(QIODevice::ReadOnly)) return QList<ModeloParaBaixar>();
    try {
      return lerCatalogo(QString::fromUtf8(f.readAll()));
    } catch (const std::exception &e) {
      escreverNoConsole(QStringLiteral("catálogo embutido: ") + QString::fromUtf8(e.what()));
      return QList<ModeloParaBaixar>();
    }
  }();
  return lista;
}

// The short name "mit" is compared whole because a substring test would also accept "limited". The
// prefix "cc-by-4" accepts "cc-by-4.0" but not "cc-by-nc-4.0". An empty licence is not permissive.
bool licencaPermissiva(const QString &licenca) {
  const QString l = licenca.toLower();
  return l.contains(u"apache") || l == u"mit" || l.contains(u"bsd") || l.startsWith(u"cc-by-4") || l == u"cc0-1.0" ||
         l == u"unlicense";
}

// A relative link such as "LICENSE" has no scheme and is refused; lerRepositorioHf then puts the
// repository's page in its place.
bool enderecoDeLicencaValido(const QString &endereco) {
  const QUrl u(endereco, QUrl::StrictMode);
  return u.isValid() && (u.scheme() == u"https" || u.scheme() == u"http") && !u.host().isEmpty();
}

void aplicarEnderecosDaIaLocal(const QProcessEnvironment &ambiente) {
  // The pairs point at the static addresses themselves, so an assignment here changes what later
  // requests are built from. Requests already built keep their old address, which is why this
  // belongs before the first one.
  const std::pair<const char *, QUrl *> ajustes[] = {
      {"VEXORA_HUGGINGFACE", &Baixador::siteDoHuggingFace()},
      {"VEXORA_CATALOGO_IA_LOCAL", &CatalogoIaLocal::enderecoDoCatalogo()}};
  for (const auto &[nome, alvo] : ajustes) {
    const QString valor = ambiente.value(QString::fromLatin1(nome));
    if (valor.isEmpty()) continue;
    const QUrl u(valor, QUrl::StrictMode);
    if (!u.isValid() || u.scheme() != u"https" || u.host().isEmpty() || !u.userInfo().isEmpty()) {
      escreverNoConsole(QString::fromLatin1(nome) + QStringLiteral(" recusado: use um endereço https://"));
      continue;
    }
    *alvo = u;
    escreverNoConsole(QString::fromLatin1(nome) + QStringLiteral(": ") + enderecoSemConsulta(u));
  }
}

// Turns one tree entry into a file, or nothing for a folder. The digest is read only from the
// "lfs" object, so a file without one keeps an empty sha256; the size falls back to the "lfs" size
// when the entry's own is missing or zero.
static std::optional<ArquivoDoModelo> arquivoDaEntrada(const Json &e) {
  if (!e.is_object() || textoEm(e, "type") != u"file") return std::nullopt;
  ArquivoDoModelo a;
  a.nome = textoEm(e, "path");
  a.tamanho = numeroEm(e, "size");
  const auto lfs = e.find("lfs");
  if (lfs != e.end() && lfs->is_object()) {
    a.sha256 = textoEm(*lfs, "oid").toLower();
    if (a.tamanho <= 0) a.tamanho = numeroEm(*lfs, "size");
  }
  return a;
}

std::optional<ArquivoDoModelo> arquivoNaArvore(const QString &arvore, const QString &nome) {
  const std::optional<Json> j = lerJson(arvore);
  if (!j || !j->is_array()) throw std::runtime_error("a árvore de arquivos não é uma lista");
  for (const Json &e : *j) {
    const std::optional<ArquivoDoModelo> a = arquivoDaEntrada(e);
    // The whole path is compared, with case: "q4/m.gguf" is not found by asking for "m.gguf".
    if (a && a->nome == nome) return a;
  }
  return std::nullopt;
}

RepositorioHf lerRepositorioHf(const QString &id, const QString &metadados, const QString &arvore) {
  const std::optional<Json> m = lerJson(metadados);
  if (!m || !m->is_object()) throw std::runtime_error("os dados do repositório não são um objeto");
  RepositorioHf r;
  r.repo = id;
  const auto gated = m->find("gated");
  // Only a missing field or a literal false means open. Any other value, such as true or the text
  // "auto", counts as restricted.
  r.restrito = gated != m->end() && !(gated->is_boolean() && !gated->get<bool>());
  const auto card = m->find("cardData");
  const bool temCard = card != m->end() && card->is_object();
  if (temCard) r.licenca = textoEm(*card, "license");
  const auto tags = m->find("tags");
  // The card's licence wins; the tags are read only when it gave none. The first "license:" tag is
  // taken without its eight-character prefix, so "license:mit" gives "mit".
  if (r.licenca.isEmpty() && tags != m->end() && tags->is_array()) {
    for (const Json &t : *tags) {
      const QString tag = textoDe(t);
      if (tag.startsWith(u"license:")) {
        r.licenca = tag.mid(8);
        break;
      }
    }
  }
  if (temCard) r.licencaUrl = textoEm(*card, "license_link");
  if (!enderecoDeLicencaValido(r.licencaUrl)) {
    QUrl pagina = Baixador::siteDoHuggingFace();
    // Read and written in decoded form, unlike in noHuggingFace, because the id appended here is
    // not encoded.
    QString base = pagina.path();
    if (base.endsWith(u'/')) base.chop(1);
    pagina.setPath(base + u'/' + id);
    r.licencaUrl = pagina.toString();
  }
  const std::optional<Json> a = lerJson(arvore);
  if (!a || !a->is_array()) throw std::runtime_error("a árvore de arquivos não é uma lista");
  // A QHash has no order of its own, so the keys are also listed as they are first seen. Together
  // with the stable sort at the end this keeps options of equal size in the tree's order.
  QStringList chaves;
  QHash<QString, QList<ArquivoDoModelo>> grupos;
  for (const Json &e : *a) {
    std::optional<ArquivoDoModelo> f = arquivoDaEntrada(e);
    if (!f) continue;
    const QString baixo = f->nome.toLower();
    // The test for "mmproj" looks at the whole lower-cased path, so a folder with that text in its
    // name excludes its files too.
    if (!baixo.endsWith(u".gguf") || !nomeDeArquivoSeguro(f->nome) || baixo.contains(u"mmproj")) continue;
    QString chave = f->nome;
    // "q4/m-00001-of-00003.gguf" and "q4/m-00002-of-00003.gguf" both get the key "q4/m.gguf" and
    // form one group. The folder stays in the key, so equal names in different folders do not mix.
    chave.replace(parteDividida(), QStringLiteral(".gguf"));
    if (!grupos.contains(chave)) chaves << chave;
    grupos[chave].append(*f);
  }
  for (const QString &chave : chaves) {
    QList<ArquivoDoModelo> arquivos = grupos.value(chave);
    // The part numbers are padded with zeros, so sorting by name also puts the parts in order.
    std::sort(arquivos.begin(), arquivos.end(), [](const auto &x, const auto &y) { return x.nome < y.nome; });
    const QRegularExpressionMatch dividido = parteDividida().match(arquivos.first().nome);
    // Two parts marked "of-00003" make an incomplete model, which is left out.
    if (dividido.hasMatch() && arquivos.size() != dividido.captured(2).toInt()) continue;
    // An option the downloader could not check is not offered.
    if (!std::all_of(arquivos.begin(), arquivos.end(), [](const ArquivoDoModelo &f) { return f.conferivel(); }))
      continue;
    QString tronco = chave.section(u'/', -1);
    if (tronco.endsWith(QStringLiteral(".gguf"), Qt::CaseInsensitive)) tronco.chop(5);
    OpcaoDoRepositorio o;
    // When no quantization is recognised in the name, the whole stem serves as the label.
    o.rotulo = FichaDoModelo::quantizacaoDoNome(tronco).value_or(tronco);
    o.arquivos = arquivos;
    r.opcoes.append(o);
  }
  std::stable_sort(r.opcoes.begin(), r.opcoes.end(),
                   [](const auto &x, const auto &y) { return x.tamanho() < y.tamanho(); });
  return r;
}

// ---------------------------------------------------------------- the service

CatalogoIaLocal::CatalogoIaLocal(QString arquivoDeCache)
    : buscar(&CatalogoIaLocal::_buscarDeVerdade), arquivoDeCache(std::move(arquivoDeCache)) {}

QUrl &CatalogoIaLocal::enderecoDoCatalogo() {
  static QUrl u(QStringLiteral("https://api.vexora.ia/ia-local/catalogo.json"));
  return u;
}

// Failures caught here become an empty result, so the callers decide what one means: carregar
// moves on to the cache, the Hugging Face methods throw. Since the exceptions stop here, the
// client is closed on both paths.
QCoro::Task<std::optional<QString>> CatalogoIaLocal::_buscarDeVerdade(QUrl endereco) {
  auto cliente = clienteHttpIaLocal();
  cliente->limiteDaConexao = 10s;
  cliente->agente = "VexoraZade";
  const QString nome = enderecoSemConsulta(endereco);
  std::optional<QString> texto;
  try {
    auto r = co_await cliente->obter(endereco, {}, 20s);
    if (r->status() != 200) throw std::runtime_error("HTTP " + std::to_string(r->status()));
    // Within 30 s and 16 MiB, or nothing.
    auto corpo = co_await r->lerTudo(30s, kMaiorResposta);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode converts only when its result is assigned to a QString, so hasError has to be asked
    // after this line. Being stateless, the decoder also reports a character cut off at the end of
    // the body.
    const QString decodificado = utf8.decode(corpo);
    if (utf8.hasError()) throw std::runtime_error("a resposta não é UTF-8");
    texto = decodificado;
  } catch (const LlmException &e) {
    escreverNoConsole(nome + QStringLiteral(": ") + e.mensagem);
  } catch (const std::exception &e) {
    escreverNoConsole(nome + QStringLiteral(": ") + QString::fromUtf8(e.what()));
  }
  cliente->fechar();
  co_return texto;
}

QCoro::Task<QList<ModeloParaBaixar>> CatalogoIaLocal::carregar() {
  // Copies: the caller may let this instance go while it waits.
  const Buscar buscarAqui = buscar;
  const QString cache = arquivoDeCache;
  const QUrl endereco = enderecoDoCatalogo();
  auto busca = buscarAqui(endereco);
  const std::optional<QString> texto = co_await busca;
  if (texto) {
    QList<ModeloParaBaixar> lista;
    try {
      lista = lerCatalogo(*texto);
    } catch (const std::exception &e) {
      escreverNoConsole(QStringLiteral("catálogo do serviço: ") + QString::fromUtf8(e.what()));
    }
    // A document with no usable entry is treated like no answer, so it does not overwrite a good
    // cache.
    if (!lista.isEmpty()) {
      if (!cache.isEmpty()) {
        try {
          QDir().mkpath(QFileInfo(cache).absolutePath());
          // The text is stored as received and passes lerCatalogo again when read back. A failed
          // write costs only a console line; the list just parsed is still returned.
          auto gravacao = ArquivoAtomico::gravarTexto(cache, *texto);
          co_await gravacao;
        } catch (const std::exception &e) {
          escreverNoConsole(QStringLiteral("catalogo.json: ") + QString::fromUtf8(e.what()));
        }
      }
      co_return lista;
    }
  }
  if (!cache.isEmpty()) {
    // Runs on a pool thread and captures only the path, so it touches no member. A file that is
    // missing, too large or unreadable gives an empty list, which leads to the built-in catalogue.
    auto leitura = QtConcurrent::run([cache]() -> QList<ModeloParaBaixar> {
      QFile f(cache);
      if (!f.open(QIODevice::ReadOnly) || f.size() > kMaiorResposta) return {};
      try {
        return lerCatalogo(QString::fromUtf8(f.readAll()));
      } catch (const std::exception &) {
        return {};
      }
    });
    const QList<ModeloParaBaixar> doCache = co_await leitura;
    if (!doCache.isEmpty()) co_return doCache;
  }
  co_return catalogoEmbutido();
}

QCoro::Task<QList<ResultadoDaBusca>> CatalogoIaLocal::buscarNoHuggingFace(QString texto) {
  texto = texto.trimmed();
  if (texto.isEmpty()) co_return QList<ResultadoDaBusca>();
  const Buscar buscarAqui = buscar;
  // Encoding keeps the typed text inside one parameter: "a&b" is sent as "a%26b" and cannot add a
  // parameter of its own.
  const QString consulta = QStringLiteral("search=") + QString::fromLatin1(QUrl::toPercentEncoding(texto)) +
                           QStringLiteral("&filter=gguf&sort=downloads&direction=-1&limit=30");
  auto busca = buscarAqui(noHuggingFace(QStringLiteral("/api/models"), consulta));
  const std::optional<QString> resposta = co_await busca;
  if (!resposta) throw LlmException(semResposta(), std::nullopt, QStringLiteral("rede"));
  QList<ResultadoDaBusca> lista;
  const std::optional<Json> j = lerJson(*resposta);
  // No answer at all throws above, while an answer that is not a list counts as no matches.
  if (!j || !j->is_array()) co_return lista;
  for (const Json &e : *j) {
    if (!e.is_object()) continue;
    ResultadoDaBusca r;
    r.id = e.contains("id") ? textoEm(e, "id") : textoEm(e, "modelId");
    r.downloads = numeroEm(e, "downloads");
    // Ids without a slash are skipped silently, ahead of the check that writes a console line.
    if (!r.id.contains(u'/')) continue;
    if (!repoValido(r.id)) {
      escreverNoConsole(QStringLiteral("busca: repositório recusado: ") + r.id.left(200));
      continue;
    }
    lista.append(r);
  }
  co_return lista;
}

QCoro::Task<RepositorioHf> CatalogoIaLocal::abrirRepositorio(QString id) {
  if (!repoValido(id)) throw LlmException(semResposta(), std::nullopt, QStringLiteral("rede"));
  const Buscar buscarAqui = buscar;
  // The requests run one after the other, so the tree is not asked for when the metadata fails.
  auto pedidoDosDados =
      buscarAqui(noHuggingFace(caminhoDoRepo(id), QStringLiteral("expand[]=gated&expand[]=cardData&expand[]=tags")));
  const std::optional<QString> metadados = co_await pedidoDosDados;
  if (!metadados) throw LlmException(semResposta(), std::nullopt, QStringLiteral("rede"));
  auto pedidoDaArvore =
      buscarAqui(noHuggingFace(caminhoDoRepo(id) + QStringLiteral("/tree/main"), QStringLiteral("recursive=true")));
  const std::optional<QString> arvore = co_await pedidoDaArvore;
  if (!arvore) throw LlmException(semResposta(), std::nullopt, QStringLiteral("rede"));
  co_return lerRepositorioHf(id, *metadados, *arvore);
}

QCoro::Task<std::optional<ArquivoDoModelo>> CatalogoIaLocal::publicado(QString repo, QString nome) {
  // An invalid id reads as "not published", the same as a file missing from the tree; only a
  // missing answer throws. The task runs up to its first wait before it is handed back, and buscar
  // has been copied by then, so a caller may use a temporary instance.
  if (!repoValido(repo)) co_return std::nullopt;
  const Buscar buscarAqui = buscar;
  auto pedido =
      buscarAqui(noHuggingFace(caminhoDoRepo(repo) + QStringLiteral("/tree/main"), QStringLiteral("recursive=true")));
  const std::optional<QString> arvore = co_await pedido;
  if (!arvore) throw LlmException(semResposta(), std::nullopt, QStringLiteral("rede"));
  co_return arquivoNaArvore(*arvore, nome);
}
