/*
 * Fetches models from Hugging Face file by file into `.part` files, checks size and SHA-256, and
 * then gives each file its final name. Records wait in `downloads`; `_processar` starts the one
 * `_laco`, which takes the first queued record through `_baixarModelo`, `_baixarArquivo`,
 * `_abrir`, `_copiar` and `_conferirEFinalizar`. A pause is the shared flag `_pausando` plus a
 * closed client; it travels up as `PausaPedida`, which `_baixarModelo` turns into a state. Disk
 * and digest work runs on worker threads, while the records change between the awaits.
 * `gravarRegistro` saves the unfinished records, one write at a time.
 */
#include "ia_local/baixador.h"

#include "core/conversa/traducao.h"
#include "data/arquivos/arquivo_atomico.h"
#include "data/base/console.h"
#include "data/base/espera.h"
#include "data/base/guarda.h"
#include "ia_local/tls_ia_local.h"
#include "llm/http.h"

#include <QCoroFuture>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtConcurrent>
#include <openssl/evp.h>

#include <cmath>
#include <limits>

using namespace std::chrono_literals;

namespace {

// Ends a transfer once a pause was asked.
struct PausaPedida {};

// Larger than any real file; a bigger figure reads as unknown.
constexpr qint64 kMaiorTamanho = qint64(1) << 50;
// Also the spare room demanded on top of the missing bytes before a download starts.
constexpr qint64 kGiB = qint64(1) << 30;

void escreverNoConsole(const QString &texto) { console::escrever(QStringLiteral("ia-local"), texto); }

// An absent key and a JSON null both give nullptr, so the caller keeps its default; a value of
// another type throws. The pointer leads into `j`, which must outlive it.
const Json *numeroEm(const Json &j, const char *chave) {
  const auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return nullptr;
  if (!it->is_number()) throw std::runtime_error(std::string("\"") + chave + "\" não é um número");
  return &*it;
}

// Truncated, within [minimo, maximo]; a figure outside reads as `fora`.
qint64 inteiroDe(const Json &v, qint64 maximo, qint64 fora) {
  // The range is tested on the double, since converting one that does not fit an integer is
  // undefined. The lower limit mirrors the upper one, so negatives pass and callers filter them:
  // 3.9 gives 3, -3.7 gives -3, and 2e15 against 2^50 gives `fora`.
  const double d = v.get<double>();
  if (!std::isfinite(d) || d > double(maximo) || d < -double(maximo)) return fora;
  return qint64(d);
}

// Both paths are made absolute and folded before the text comparison, so "/m/../x" is judged as
// "/x". The slash added to the parent keeps "/modelos2" from counting as inside "/modelos", and
// the folder itself does not count as inside. An empty path on either side is a no.
bool dentroDe(const QString &filho, const QString &pai) {
  if (filho.isEmpty() || pai.isEmpty()) return false;
  const QString f = QDir::cleanPath(QDir(filho).absolutePath());
  QString p = QDir::cleanPath(QDir(pai).absolutePath());
  if (!p.endsWith(u'/')) p += u'/';
  return f.startsWith(p) && f.size() > p.size();
}

QString mensagemQueda() { return traduzir("A conexão caiu. Toque em \"Continuar\" para retomar de onde parou."); }
QString mensagemNaoRespondeu() { return traduzir("O servidor do modelo não respondeu direito."); }
QString mensagemSemDigest() {
  return traduzir("Não consegui conferir este arquivo: o Hugging Face não publica o SHA-256 dele.");
}

} // namespace

// ---------------------------------------------------------------- entries

QString textoDe(const Json &v) {
  // A string comes out without its quotes, null as empty text, and anything else as its JSON text:
  // the number 7 becomes "7".
  if (v.is_null()) return {};
  if (v.is_string()) return QString::fromStdString(v.get<std::string>());
  return QString::fromStdString(v.dump());
}

QString textoEm(const Json &j, const char *chave) {
  const auto it = j.find(chave);
  return it == j.end() ? QString() : textoDe(*it);
}

ArquivoDoModelo ArquivoDoModelo::fromJson(const Json &j) {
  if (!j.is_object()) throw std::runtime_error("arquivo não é um objeto");
  ArquivoDoModelo a;
  a.nome = textoEm(j, "nome");
  // An absurd size becomes -1, which `conferivel` refuses, so `_completarConferencia` looks the
  // real one up.
  if (const Json *t = numeroEm(j, "tamanho")) a.tamanho = inteiroDe(*t, kMaiorTamanho, -1);
  // `conferivel` accepts lower case only, and the final check compares this text with the
  // lower-case hex made by `Parte::digest`.
  a.sha256 = textoEm(j, "sha256").toLower();
  return a;
}

Json ArquivoDoModelo::toJson() const {
  Json j = Json::object();
  j["nome"] = nome.toStdString();
  j["tamanho"] = tamanho;
  if (!sha256.isEmpty()) j["sha256"] = sha256.toStdString();
  return j;
}

// Both figures are required: the size decides where a resume starts and how much is copied, the
// digest decides whether the result is kept.
bool ArquivoDoModelo::conferivel() const {
  static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
  return tamanho > 0 && tamanho <= kMaiorTamanho && hex.match(sha256).hasMatch();
}

// `curado` is the caller's decision; a "curado" key inside `j` is not read here. A list of the
// wrong type throws, while a figure out of range just leaves its field unset.
ModeloParaBaixar ModeloParaBaixar::fromJson(const Json &j, bool curado) {
  if (!j.is_object()) throw std::runtime_error("modelo não é um objeto");
  ModeloParaBaixar m;
  m.id = textoEm(j, "id");
  // The id stands in only when the key is absent; a null name stays empty.
  m.nome = j.contains("nome") ? textoEm(j, "nome") : m.id;
  m.repo = textoEm(j, "repo");
  if (const auto it = j.find("arquivos"); it != j.end() && !it->is_null()) {
    if (!it->is_array()) throw std::runtime_error("\"arquivos\" não é uma lista");
    for (const Json &a : *it) m.arquivos.append(ArquivoDoModelo::fromJson(a));
  }
  m.familia = textoEm(j, "familia");
  m.licenca = textoEm(j, "licenca");
  m.licencaUrl = textoEm(j, "licencaUrl");
  if (const Json *v = numeroEm(j, "parametrosB")) {
    const double d = v->get<double>();
    if (std::isfinite(d)) m.parametrosB = d;
  }
  constexpr qint64 maiorInt = std::numeric_limits<int>::max();
  // -1 marks a figure out of range, and the `n >= 0` test drops it together with negatives from
  // the text: 3e9 layers do not fit an int and leave `camadas` absent.
  if (const Json *v = numeroEm(j, "camadas")) {
    if (const qint64 n = inteiroDe(*v, maiorInt, -1); n >= 0) m.camadas = int(n);
  }
  if (const Json *v = numeroEm(j, "kvBytesPorToken")) {
    if (const qint64 n = inteiroDe(*v, kMaiorTamanho, -1); n >= 0) m.kvBytesPorToken = n;
  }
  if (const Json *v = numeroEm(j, "contextoMaximo")) {
    if (const qint64 n = inteiroDe(*v, maiorInt, -1); n >= 0) m.contextoMaximo = int(n);
  }
  if (const auto it = j.find("tags"); it != j.end() && !it->is_null()) {
    if (!it->is_array()) throw std::runtime_error("\"tags\" não é uma lista");
    for (const Json &t : *it) m.tags.append(textoDe(t));
  }
  if (const auto it = j.find("descricao"); it != j.end() && it->is_object()) {
    for (auto d = it->begin(); d != it->end(); ++d)
      m.descricao.insert(QString::fromStdString(d.key()), textoDe(d.value()));
  }
  m.curado = curado;
  return m;
}

// Optional figures are written only when known, so an absent one is still absent after a round
// trip through `fromJson`.
Json ModeloParaBaixar::toJson() const {
  Json j = Json::object();
  j["id"] = id.toStdString();
  j["nome"] = nome.toStdString();
  j["repo"] = repo.toStdString();
  Json a = Json::array();
  for (const ArquivoDoModelo &f : arquivos) a.push_back(f.toJson());
  j["arquivos"] = a;
  j["familia"] = familia.toStdString();
  j["licenca"] = licenca.toStdString();
  j["licencaUrl"] = licencaUrl.toStdString();
  if (parametrosB) j["parametrosB"] = *parametrosB;
  if (camadas) j["camadas"] = *camadas;
  if (kvBytesPorToken) j["kvBytesPorToken"] = *kvBytesPorToken;
  if (contextoMaximo) j["contextoMaximo"] = *contextoMaximo;
  Json t = Json::array();
  for (const QString &x : tags) t.push_back(x.toStdString());
  j["tags"] = t;
  Json d = Json::object();
  for (auto it = descricao.begin(); it != descricao.end(); ++it) d[it.key().toStdString()] = it.value().toStdString();
  j["descricao"] = d;
  j["curado"] = curado;
  return j;
}

// Unknown sizes (-1) count as zero, so sizes 5, -1 and 7 sum to 12 and the total can be below the
// real one. The upper clamp lets thousands of entries add up without overflowing.
qint64 ModeloParaBaixar::tamanho() const {
  qint64 soma = 0;
  for (const ArquivoDoModelo &f : arquivos) soma += std::clamp<qint64>(f.tamanho, 0, kMaiorTamanho);
  return soma;
}

FichaDoModelo ModeloParaBaixar::ficha() const {
  FichaDoModelo e;
  e.bytes = tamanho();
  e.parametrosB = parametrosB;
  e.camadas = camadas;
  e.kvBytesPorToken = kvBytesPorToken;
  // The name handed over is that of the first file, not the model's display name.
  e.nome = arquivos.isEmpty() ? QString() : arquivos.first().nome;
  return e;
}

// Tries the asked language, then English, then Portuguese. A key that exists with empty text is
// returned as it is, and with none of the three the result is empty even if other languages are
// present.
QString ModeloParaBaixar::descricaoNoIdioma(const QString &idioma) const {
  for (const QString &c : {idioma, QStringLiteral("en"), QStringLiteral("pt")})
    if (descricao.contains(c)) return descricao.value(c);
  return {};
}

// Exactly two pieces are accepted, so "dono/modelo" passes while "modelo" and "a/b/c" fail. Each
// piece starts with a letter or digit and has at most 96 characters.
bool repoValido(const QString &repo) {
  static const QRegularExpression parte(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,95}$"));
  const QStringList partes = repo.split(u'/');
  if (partes.size() != 2) return false;
  for (const QString &p : partes)
    if (p == u"." || p == u".." || !parte.match(p).hasMatch()) return false;
  return true;
}

// Subfolders are allowed: "q4/m.gguf" passes. Empty segments refuse "a//b" and "a/", and the colon
// rule refuses drive letters. `_destino` joins names without checking them, so a record must pass
// here before it enters `downloads`.
bool nomeDeArquivoSeguro(const QString &caminho) {
  if (caminho.isEmpty() || caminho.startsWith(u'/') || caminho.contains(u'\\') || caminho.contains(u':')) return false;
  for (const QString &s : caminho.split(u'/'))
    if (s.isEmpty() || s == u"." || s == u"..") return false;
  return true;
}

// ---------------------------------------------------------------- records

static const char *const kEstados[] = {"naFila", "baixando", "conferindo", "pausado", "concluido", "erro"};

// `kEstados` is indexed by the enum's value and `Download::fromJson` reads it back by position, so
// the order of the table and that of the enum must change together.
QString nomeDoEstado(EstadoDoDownload e) { return QString::fromLatin1(kEstados[int(e)]); }

double Download::progresso() const {
  const qint64 t = total();
  // Avoids dividing by zero while no size is known.
  if (t < 1) return 0;
  return std::clamp(double(baixados) / double(t), 0.0, 1.0);
}

// Malformed content gives nothing instead of throwing, so one bad entry does not stop
// `carregarRegistro` from reading the others.
std::optional<Download> Download::fromJson(const Json &j) {
  try {
    if (!j.is_object()) return std::nullopt;
    const auto m = j.find("modelo");
    if (m == j.end() || !m->is_object()) return std::nullopt;
    const auto c = m->find("curado");
    Download d;
    d.modelo = ModeloParaBaixar::fromJson(*m, c != m->end() && c->is_boolean() && c->get<bool>());
    d.pasta = textoEm(j, "pasta");
    // Stays in force when the state's text is not in `kEstados`.
    d.estado = EstadoDoDownload::pausado;
    const QString estado = textoEm(j, "estado");
    for (int i = 0; i < 6; ++i)
      if (estado == QLatin1String(kEstados[i])) d.estado = EstadoDoDownload(i);
    // Nothing runs at load: what was on its way waits for the person.
    if (d.estado == EstadoDoDownload::naFila || d.estado == EstadoDoDownload::baixando ||
        d.estado == EstadoDoDownload::conferindo)
      d.estado = EstadoDoDownload::pausado;
    // Only a figure to show until the download runs again: `_baixarArquivo` then takes the offset
    // from the part on disk.
    if (const Json *b = numeroEm(j, "baixados")) d.baixados = std::max<qint64>(0, inteiroDe(*b, kMaiorTamanho, 0));
    d.erro = textoEm(j, "erro");
    return d;
  } catch (const std::exception &) {
    return std::nullopt;
  }
}

Json Download::toJson() const {
  // States that need a running loop are saved as paused, so the registry of a program that ended
  // midway holds no transfer in progress.
  EstadoDoDownload gravado = estado;
  if (estado == EstadoDoDownload::naFila || estado == EstadoDoDownload::baixando ||
      estado == EstadoDoDownload::conferindo)
    gravado = EstadoDoDownload::pausado;
  Json j = Json::object();
  j["modelo"] = modelo.toJson();
  j["pasta"] = pasta.toStdString();
  j["estado"] = kEstados[int(gravado)];
  j["baixados"] = baixados;
  j["erro"] = erro.toStdString();
  return j;
}

// ---------------------------------------------------------------- the part file

// The part on disk and the digest of what it holds, used from the worker
// threads one call at a time.
struct Baixador::Parte {
  QFile arquivo;
  // Freed with the object. The worker lambdas capture the `shared_ptr`, so neither file nor
  // context disappears under a running call.
  EVP_MD_CTX *sha = EVP_MD_CTX_new();
  explicit Parte(const QString &caminho) : arquivo(caminho) { EVP_DigestInit_ex(sha, EVP_sha256(), nullptr); }
  ~Parte() { EVP_MD_CTX_free(sha); }

  // The digest takes the bytes before the disk does, so after a failed write the two disagree.
  // `_copiar` then throws, and this object's digest is not used for a verdict.
  bool escrever(const QByteArray &pedaco) {
    EVP_DigestUpdate(sha, pedaco.constData(), size_t(pedaco.size()));
    return arquivo.isOpen() && arquivo.write(pedaco) == pedaco.size();
  }
  // Up to `n` bytes of the open part into the digest; how many were read.
  qint64 alimentar(qint64 n) {
    // An end of file or a read error yields no bytes, which `_baixarArquivo` takes as a part that
    // shrank.
    const QByteArray b = arquivo.read(n);
    EVP_DigestUpdate(sha, b.constData(), size_t(b.size()));
    return b.size();
  }
  QString digest() {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    // Finalising ends the context: call this once, after the last byte, and feed nothing more
    // afterwards.
    EVP_DigestFinal_ex(sha, md, &n);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(md), int(n)).toHex());
  }
};

// ---------------------------------------------------------------- the downloader

Baixador::Baixador(DiscoLivre discoLivre, Endereco endereco, QObject *parent)
    : QObject(parent), discoLivre(std::move(discoLivre)),
      endereco(endereco ? std::move(endereco) : Endereco(&Baixador::enderecoNoHuggingFace)),
      criarCliente(&clienteHttpIaLocal) {}

Baixador::~Baixador() = default;

// The reference is to one object for the whole process; assigning to it changes the base of every
// address built afterwards.
QUrl &Baixador::siteDoHuggingFace() {
  static QUrl site(QStringLiteral("https://huggingface.co"));
  return site;
}

// Each segment is encoded on its own, so slashes still separate while characters such as '#' or
// '?' cannot cut the path short. "dono/modelo" with "q4/m 1.gguf" ends in
// "/dono/modelo/resolve/main/q4/m%201.gguf".
QUrl Baixador::enderecoNoHuggingFace(const QString &repo, const QString &nome) {
  QString caminho;
  for (const QString &s : repo.split(u'/')) caminho += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(s));
  caminho += QStringLiteral("/resolve/main");
  for (const QString &s : nome.split(u'/')) caminho += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(s));
  QUrl u = siteDoHuggingFace();
  QString base = u.path(QUrl::FullyEncoded);
  // `caminho` starts with a slash, so a base path of "/" would otherwise produce "//dono".
  if (base.endsWith(u'/')) base.chop(1);
  u.setPath(base + caminho, QUrl::TolerantMode);
  return QUrl::fromEncoded(u.toEncoded(), QUrl::StrictMode);
}

// The callers append ".part" to this result for the unfinished file. The space estimate, the
// transfer and `cancelar` must all build that name alike, or a part would be missed.
QString Baixador::_destino(const Download &d, const ArquivoDoModelo &f) {
  QString c = d.pasta;
  for (const QString &s : f.nome.split(u'/')) c = QDir(c).filePath(s);
  return QDir::toNativeSeparators(c);
}

// Reached for statuses other than 200 and 206, and for a 416 when nothing was being resumed.
QString Baixador::_mensagemHttp(int status) {
  if (status == 401 || status == 403)
    return traduzir("Este modelo exige login e aceite de licença no site do Hugging Face. Escolha outro.");
  if (status == 404) return traduzir("O arquivo não existe mais no Hugging Face.");
  return traduzir("O Hugging Face respondeu com erro {n}. Tente de novo em alguns minutos.")
      .replace(QStringLiteral("{n}"), QString::number(status));
}

// The id is the key: `baixar` and `carregarRegistro` both ask here before appending, which keeps
// one record per id.
std::shared_ptr<Download> Baixador::registro(const QString &id) const {
  for (const auto &d : downloads)
    if (d->id() == id) return d;
  return nullptr;
}

QCoro::Task<void> Baixador::carregarRegistro() {
  if (arquivoDoRegistro.isEmpty()) co_return;
  Guarda eu(this);
  const QString arquivo = arquivoDoRegistro;
  auto fundo1 = QtConcurrent::run([arquivo]() -> std::optional<QByteArray> {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    // Reads at most 64 MiB; a longer registry would be cut and so handled below as unreadable.
    return f.read(64 << 20);
  });
  GUARDADO(eu, const std::optional<QByteArray> lido = co_await fundo1);
  // Set even when the file could not be opened, so that `gravarRegistro` does not try to load it
  // again before writing.
  _registroLido = true;
  if (!lido) co_return;
  const std::optional<Json> j = json::ler(lido->toStdString());
  if (!j || !j->is_array()) {
    // Kept aside before the next save replaces it: its parts are still on
    // disk and this is what names them.
    const QString aparte = arquivo + QStringLiteral(".ilegivel");
    // `QFile::copy` does not overwrite, so an earlier set-aside copy has to go first.
    QFile::remove(aparte);
    QFile::copy(arquivo, aparte);
    escreverNoConsole(QStringLiteral("downloads.json ilegível, guardado em ") + aparte);
    co_return;
  }
  const QString dentro = raiz ? raiz() : QString();
  for (const Json &e : *j) {
    std::optional<Download> d = Download::fromJson(e);
    // Besides malformed and finished entries, this drops ids already known: the record in memory,
    // or the first of two in the file, wins.
    if (!d || d->estado == EstadoDoDownload::concluido || registro(d->id()) || d->id().isEmpty()) continue;
    // These paths are later written, renamed and deleted, so the folder must lie under `raiz()`
    // and every name must pass the check. Without a `raiz` the root is empty and no entry is
    // accepted.
    bool seguro = !d->modelo.arquivos.isEmpty() && dentroDe(d->pasta, dentro);
    for (const ArquivoDoModelo &f : d->modelo.arquivos) seguro = seguro && nomeDeArquivoSeguro(f.nome);
    if (!seguro) {
      escreverNoConsole(QStringLiteral("downloads.json: registro ignorado (pasta ou arquivo fora do lugar): ") +
                        d->id());
      continue;
    }
    downloads.append(std::make_shared<Download>(std::move(*d)));
  }
  Q_EMIT mudou();
}

std::shared_ptr<Download> Baixador::baixar(const ModeloParaBaixar &modelo, const QString &pastaDeModelos) {
  // For a known id the stored model and folder are kept and both arguments are ignored, which is
  // why `retomar` can pass an empty folder. An unfinished record goes back to the queue with its
  // error cleared; a finished one comes back unchanged.
  if (auto d = registro(modelo.id)) {
    if (d->estado != EstadoDoDownload::concluido) {
      d->estado = EstadoDoDownload::naFila;
      d->erro.clear();
    }
    _pedirGravacao();
    _processar();
    Q_EMIT mudou();
    return d;
  }
  bool seguro = !modelo.id.isEmpty() && !modelo.arquivos.isEmpty();
  for (const ArquivoDoModelo &f : modelo.arquivos) seguro = seguro && nomeDeArquivoSeguro(f.nome);
  // Nothing has been recorded yet at this point, so a refusal leaves no trace beyond the console
  // line, and the caller gets null.
  if (!seguro) {
    escreverNoConsole(QStringLiteral("download recusado (nome de arquivo inseguro): ") + modelo.id);
    return nullptr;
  }
  auto d = std::make_shared<Download>();
  d->modelo = modelo;
  // Unsuitable segments of the repository are skipped rather than refused: under "/m",
  // "dono/modelo" gives "/m/dono/modelo" and "a/../b" gives "/m/a/b".
  QString pasta = pastaDeModelos;
  for (const QString &s : modelo.repo.split(u'/'))
    if (!s.isEmpty() && s != u".." && s != u"." && !s.contains(u'\\') && !s.contains(u':'))
      pasta = QDir(pasta).filePath(s);
  d->pasta = pasta;
  downloads.append(d);
  _pedirGravacao();
  _processar();
  Q_EMIT mudou();
  return d;
}

void Baixador::pausar(const QString &id) {
  const auto d = registro(id);
  if (!d) return;
  if (d == atual) {
    // The flag goes up before the client is closed: closing can make the pending read fail, and
    // `_baixarModelo` tells a pause from a dropped connection by this flag.
    _pausando = true;
    if (_cliente) _cliente->fechar();
  }
  if (d->estado != EstadoDoDownload::concluido) d->estado = EstadoDoDownload::pausado;
  _pedirGravacao();
  Q_EMIT mudou();
}

void Baixador::retomar(const QString &id) {
  if (const auto d = registro(id)) baixar(d->modelo, QString());
}

// `pronto` is tested again after every wait, so whatever ended the wait, only the condition ends
// the loop. The `QPointer` ends it too when the downloader is gone; what `pronto` reads must
// change before `mudou` is emitted.
static QCoro::Task<void> esperarQue(Baixador *b, std::function<bool()> pronto) {
  QPointer<Baixador> guarda(b);
  while (guarda && !pronto()) {
    const std::function<void(QObject *, Espera::Chegou)> ligar = [b](QObject *ctx, Espera::Chegou chegou) {
      QObject::connect(b, &Baixador::mudou, ctx, chegou);
    };
    Espera e(b, 60000, ligar, pronto);
    co_await e;
  }
}

// Deletes the parts and the record; files that already have their final name stay. The id is taken
// by value because the coroutine outlives the caller's argument.
QCoro::Task<void> Baixador::cancelar(QString id) {
  const auto d = registro(id);
  if (!d) co_return;
  Guarda eu(this);
  pausar(id);
  // Until `atual` lets go of the record, a worker may still be writing the part about to be
  // deleted. `_baixarModelo` resets it before emitting `mudou`.
  const std::function<bool()> solto = [this, d] { return atual != d; };
  GUARDADO(eu, co_await esperarQue(this, solto));
  QStringList partes;
  for (const ArquivoDoModelo &f : d->modelo.arquivos) partes << _destino(*d, f) + QStringLiteral(".part");
  auto fundo2 = QtConcurrent::run([partes] {
    for (const QString &p : partes) QFile::remove(p);
    return true;
  });
  GUARDADO(eu, co_await fundo2);
  downloads.removeAll(d);
  GUARDADO(eu, co_await gravarRegistro());
  Q_EMIT mudou();
}

QCoro::Task<void> Baixador::esquecerConcluidos(std::function<bool(const Download &)> filtro) {
  const qsizetype antes = downloads.size();
  downloads.removeIf(
      [&](const std::shared_ptr<Download> &d) { return d->estado == EstadoDoDownload::concluido && filtro(*d); });
  // With nothing removed there is neither a save nor a signal.
  if (downloads.size() == antes) co_return;
  Guarda eu(this);
  GUARDADO(eu, co_await gravarRegistro());
  Q_EMIT mudou();
}

QCoro::Task<void> Baixador::ocioso() {
  const std::function<bool()> parado = [this] { return !_ocupado; };
  co_await esperarQue(this, parado);
}

void Baixador::_pedirGravacao() {
  if (arquivoDoRegistro.isEmpty()) return;
  // Started and not awaited; write errors are caught and logged inside, so they do not reach the
  // caller.
  gravarRegistro();
}

// One save after the other, each writing the records as they are when it
// starts: the last state always lands.
QCoro::Task<void> Baixador::gravarRegistro() {
  if (arquivoDoRegistro.isEmpty()) co_return;
  Guarda eu(this);
  // Each call takes a number and returns once a write that covers it has finished. If 2 and 3
  // arrive while 1 is being written, the first to wake writes once with `ate` = 3, and the other
  // finds its number covered and returns.
  const quint64 meu = ++_gravacaoPedida;
  while (_gravacaoFeita < meu) {
    if (_gravando) {
      const std::function<void(QObject *, Espera::Chegou)> ligar = [this](QObject *ctx, Espera::Chegou chegou) {
        connect(this, &Baixador::gravou, ctx, chegou);
      };
      const std::function<bool()> pronto = [this] { return !_gravando; };
      Espera espera(this, 60000, ligar, pronto);
      GUARDADO(eu, co_await espera);
      continue;
    }
    _gravando = true;
    // No await stands between this line and the building of `lista`, so the snapshot holds the
    // changes of every request counted in `ate`.
    const quint64 ate = _gravacaoPedida;
    Json lista = Json::array();
    for (const auto &d : downloads)
      if (d->estado != EstadoDoDownload::concluido) lista.push_back(d->toJson());
    const QString arquivo = arquivoDoRegistro;
    try {
      // An unreadable registry is set aside by its load before anything
      // replaces it.
      if (!_registroLido && QFileInfo::exists(arquivo)) {
        GUARDADO(eu, co_await carregarRegistro());
      }
      QDir().mkpath(QFileInfo(arquivo).absolutePath());
      GUARDADO(eu, co_await ArquivoAtomico::gravarTexto(arquivo, QString::fromStdString(lista.dump())));
    } catch (const std::exception &e) {
      escreverNoConsole(QStringLiteral("downloads.json: ") + QString::fromUtf8(e.what()));
    }
    // Advances after a failed write too: the waiting calls return with the error logged instead of
    // trying without end.
    _gravacaoFeita = ate;
    _gravando = false;
    Q_EMIT gravou();
  }
}

// `_ocupado` admits a single loop. A record queued while it runs needs no second one, because the
// loop searches the list again after each model.
void Baixador::_processar() {
  if (_ocupado) return;
  _ocupado = true;
  _laco();
}

QCoro::Task<void> Baixador::_laco() {
  Guarda eu(this);
  try {
    while (true) {
      std::shared_ptr<Download> proximo;
      // The search restarts from the front each time, since the list may have changed during the
      // await. `_baixarModelo` moves the record out of `naFila` at once, so finding it queued
      // again means someone asked for it again.
      for (const auto &d : downloads)
        if (d->estado == EstadoDoDownload::naFila) {
          proximo = d;
          break;
        }
      if (!proximo) break;
      GUARDADO(eu, co_await _baixarModelo(proximo));
    }
  } catch (const std::exception &e) {
    escreverNoConsole(QStringLiteral("downloads: ") + QString::fromUtf8(e.what()));
  }
  // Cleared before the signal, because `ocioso` tests it when `mudou` arrives.
  _ocupado = false;
  Q_EMIT mudou();
}

void Baixador::_fecharCliente() {
  if (_cliente) _cliente->fechar();
  _cliente.reset();
}

void Baixador::_avisarComCalma() {
  const qint64 agora = QDateTime::currentMSecsSinceEpoch();
  // A notice that comes too soon is dropped, not postponed, so changes of state emit `mudou`
  // directly instead of going through here.
  if (agora - _ultimoAviso < intervaloDosAvisos.count()) return;
  _ultimoAviso = agora;
  Q_EMIT mudou();
}

// Has to run before the space estimate and the transfer, which both rely on `tamanho`.
QCoro::Task<void> Baixador::_completarConferencia(std::shared_ptr<Download> d) {
  Guarda eu(this);
  bool mudouAlgo = false;
  for (ArquivoDoModelo &f : d->modelo.arquivos) {
    if (f.conferivel()) continue;
    std::optional<ArquivoDoModelo> p;
    if (publicado) {
      GUARDADO(eu, p = co_await publicado(d->modelo.repo, f.nome));
    }
    // One file without a published size and digest fails the whole model before any of its bytes
    // are transferred.
    if (!p || !p->conferivel()) throw FalhaDoDownload(mensagemSemDigest());
    f.tamanho = p->tamanho;
    f.sha256 = p->sha256;
    mudouAlgo = true;
  }
  // Saved so that a later resume does not have to ask for the same figures again.
  if (mudouAlgo) _pedirGravacao();
}

QCoro::Task<void> Baixador::_baixarModelo(std::shared_ptr<Download> d) {
  Guarda eu(this);
  atual = d;
  _pausando = false;
  d->estado = EstadoDoDownload::baixando;
  d->erro.clear();
  d->velocidade = 0;
  Q_EMIT mudou();
  // The handlers only note how the attempt ended, because C++ allows no `co_await` inside a catch
  // block and the clean-up below has to await.
  enum class Fim { ok, falha, pausa, queda } fim = Fim::ok;
  QString mensagem;
  try {
    QDir().mkpath(d->pasta);
    GUARDADO(eu, co_await _completarConferencia(d));
    QList<QPair<QString, qint64>> arquivos;
    for (const ArquivoDoModelo &f : d->modelo.arquivos) arquivos.append({_destino(*d, f), f.tamanho});
    auto fundo3 = QtConcurrent::run([arquivos] {
      qint64 soma = 0;
      for (const auto &[caminho, tamanho] : arquivos) {
        const QFileInfo final(caminho);
        if (final.exists() && final.size() == tamanho) continue;
        const QFileInfo parte(caminho + QStringLiteral(".part"));
        // Counts what is still to come: a 10 GiB file with a 4 GiB part adds 6, and a finished one
        // adds nothing. The `min` keeps an oversized part from making the sum negative.
        soma += tamanho - (parte.exists() ? std::min(parte.size(), tamanho) : 0);
      }
      return soma;
    });
    GUARDADO(eu, const qint64 falta = co_await fundo3);
    std::optional<qint64> livre;
    if (discoLivre) {
      GUARDADO(eu, livre = co_await discoLivre(d->pasta));
    }
    // With 6 GiB missing and 5 free, 6 + 1 - 5 makes the message ask for 2.0 more. When the free
    // space could not be measured, the download goes ahead.
    if (livre && *livre < falta + kGiB) {
      const double n = double(falta + kGiB - *livre) / double(kGiB);
      throw FalhaDoDownload(traduzir("Falta espaço no disco: o modelo precisa de mais {n} GB livres nesta pasta.")
                                .replace(QStringLiteral("{n}"), QString::number(n, 'f', 1)));
    }
    // Bytes of the files before the current one, so that `baixados` counts over the whole model
    // and not per file.
    qint64 a = 0;
    const QList<ArquivoDoModelo> lista = d->modelo.arquivos;
    for (const ArquivoDoModelo &f : lista) {
      GUARDADO(eu, co_await _baixarArquivo(d, f, a));
      a += f.tamanho;
    }
    d->baixados = d->total();
    d->estado = EstadoDoDownload::concluido;
    if (aoConcluir) aoConcluir(d);
  } catch (const FalhaDoDownload &e) {
    fim = Fim::falha;
    mensagem = e.mensagem;
  } catch (const PausaPedida &) {
    fim = Fim::pausa;
  } catch (const std::exception &e) {
    // While a pause is under way, an error is taken as the effect of the closed client, not as a
    // lost connection.
    fim = _pausando ? Fim::pausa : Fim::queda;
    mensagem = QString::fromUtf8(e.what());
  }
  if (!eu) co_return;
  switch (fim) {
  case Fim::ok: break;
  case Fim::falha:
    d->estado = EstadoDoDownload::erro;
    d->erro = mensagem;
    break;
  case Fim::pausa:
    // A record put back in the queue before its transfer had stopped keeps `naFila`, and `_laco`
    // picks it up again.
    if (d->estado != EstadoDoDownload::naFila) d->estado = EstadoDoDownload::pausado;
    break;
  case Fim::queda:
    d->estado = EstadoDoDownload::erro;
    d->erro = mensagemQueda();
    escreverNoConsole(QStringLiteral("download ") + d->id() + QStringLiteral(" (") + _host + QStringLiteral("): ") +
                      mensagem);
    break;
  }
  d->velocidade = 0;
  // Releases a waiting `cancelar`, which looks again at the `mudou` emitted at the end.
  atual.reset();
  _fecharCliente();
  GUARDADO(eu, co_await gravarRegistro());
  Q_EMIT mudou();
}

QCoro::Task<void> Baixador::_baixarArquivo(std::shared_ptr<Download> d, ArquivoDoModelo f, qint64 a) {
  Guarda eu(this);
  const QString final = _destino(*d, f);
  const QString caminhoDaParte = final + QStringLiteral(".part");
  const qint64 tamanho = f.tamanho;
  auto fundo4 = QtConcurrent::run([final, caminhoDaParte, tamanho]() -> qint64 {
    const QFileInfo fi(final);
    // -1 means that the final file is already there with the expected size; size alone decides,
    // and its digest is not computed again.
    if (fi.exists() && fi.size() == tamanho) return -1;
    QDir().mkpath(fi.absolutePath());
    const QFileInfo p(caminhoDaParte);
    if (!p.exists()) return 0;
    if (p.size() > tamanho) {
      QFile::remove(caminhoDaParte);
      return 0;
    }
    return p.size();
  });
  GUARDADO(eu, const qint64 existente = co_await fundo4);
  if (existente < 0) {
    d->baixados = a + tamanho;
    co_return;
  }
  qint64 c = existente;
  auto parte = std::make_shared<Parte>(caminhoDaParte);
  // The digest must cover the whole file, so the bytes already on disk are read back first. With
  // 300 of 1000 bytes present, those 300 are hashed and the request then starts at byte 300.
  if (c > 0) {
    d->estado = EstadoDoDownload::conferindo;
    Q_EMIT mudou();
    auto fundo5 = QtConcurrent::run([parte] { return parte->arquivo.open(QIODevice::ReadOnly); });
    GUARDADO(eu, const bool aberto = co_await fundo5);
    if (!aberto) throw std::runtime_error(parte->arquivo.errorString().toStdString());
    qint64 lidos = 0;
    while (lidos < c) {
      if (_pausando) throw PausaPedida{};
      // Reading in limited pieces gives a pause a chance to act between them.
      const qint64 n = std::min(pedacoDaConferencia, c - lidos);
      auto fundo6 = QtConcurrent::run([parte, n] { return parte->alimentar(n); });
      GUARDADO(eu, const qint64 veio = co_await fundo6);
      // Without this, a read that brings nothing would keep the loop turning forever.
      if (veio <= 0) throw std::runtime_error("a parte encolheu enquanto era conferida");
      lidos += veio;
      d->baixados = a + lidos;
      _avisarComCalma();
    }
    auto fundo7 = QtConcurrent::run([parte] {
      parte->arquivo.close();
      return true;
    });
    GUARDADO(eu, co_await fundo7);
    d->estado = EstadoDoDownload::baixando;
  }
  d->baixados = a + c;
  Q_EMIT mudou();
  // A part that is already complete skips the network and goes straight to the check.
  if (c < tamanho) {
    GUARDADO(eu, std::unique_ptr<RespostaHttp> r = co_await _abrir(endereco(d->modelo.repo, f.nome), c));
    if (_pausando) throw PausaPedida{};
    int status = r->status();
    // A range that does not start where the part ends is no continuation.
    if (status == 206 && c > 0) {
      const QByteArray faixa = r->cabecalho("content-range").trimmed();
      if (!faixa.startsWith(QByteArray("bytes " + QByteArray::number(c) + '-'))) status = 200;
    }
    if (status == 206 || status == 200) {
      const bool continuar = status == 206 && c > 0;
      if (!continuar) {
        // The old digest already contains the earlier bytes, so starting from zero needs a fresh
        // `Parte` as well as a truncated file.
        parte = std::make_shared<Parte>(caminhoDaParte);
        c = 0;
      }
      // Unbuffered: what was received is on disk even when the program is
      // killed before the next chunk.
      const QIODevice::OpenMode modo = QIODevice::Unbuffered | (continuar ? QIODevice::WriteOnly | QIODevice::Append
                                                                          : QIODevice::WriteOnly | QIODevice::Truncate);
      auto fundo8 = QtConcurrent::run([parte, modo] { return parte->arquivo.open(modo); });
      GUARDADO(eu, const bool aberto = co_await fundo8);
      if (!aberto) throw std::runtime_error(parte->arquivo.errorString().toStdString());
      // Resuming at 300 of 1000 passes a limit of 700, and progress continues from `a` + 300.
      GUARDADO(eu, co_await _copiar(d, *r, parte, a + c, tamanho - c));
    } else if (status == 416 && c > 0) {
      // The server has nothing past the part, which is still shorter than expected; the check
      // below then reports it as incomplete and keeps it.
      _fecharCliente();
    } else {
      _fecharCliente();
      throw FalhaDoDownload(_mensagemHttp(status));
    }
  }
  auto fundo9 = QtConcurrent::run([parte] { return parte->digest(); });
  GUARDADO(eu, const QString digest = co_await fundo9);
  GUARDADO(eu, co_await _conferirEFinalizar(d, f, caminhoDaParte, final, digest));
  d->baixados = a + tamanho;
}

QCoro::Task<std::unique_ptr<RespostaHttp>> Baixador::_abrir(QUrl url, qint64 desde) {
  Guarda eu(this, []() -> std::unique_ptr<RespostaHttp> { throw PausaPedida{}; });
  if (_pausando) throw PausaPedida{};
  _fecharCliente();
  _cliente = criarCliente();
  _cliente->limiteDaConexao = 20s;
  _cliente->limiteOcioso = 30s;
  _cliente->agente = "VexoraZade";
  _host = url.host();
  Cabecalhos extras;
  // With nothing on disk no range is sent, and the whole file is asked for.
  if (desde > 0) extras.append(cabecalho("range", "bytes=" + QByteArray::number(desde) + '-'));
  // At most eight requests, so seven redirects can be followed. An address that fails the test, or
  // a redirect without a location, ends in the exception after the loop.
  for (int i = 0; i < 8; ++i) {
    // Only https hops, carrying the range and the user agent alone.
    if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty()) break;
    ClienteHttpIaLocal *cliente = _cliente.get();
    GUARDADO(eu, std::unique_ptr<RespostaHttp> r = co_await cliente->obter(url, extras, 30s));
    const int status = r->status();
    // Anything but a redirect goes back to the caller, 404 included; `_baixarArquivo` judges the
    // status.
    if (status < 300 || status > 399) co_return r;
    const QByteArray local = r->cabecalho("location").trimmed();
    if (local.isEmpty()) break;
    url = url.resolved(QUrl::fromEncoded(local));
    _host = url.host();
  }
  throw FalhaDoDownload(mensagemNaoRespondeu());
}

QCoro::Task<void> Baixador::_copiar(std::shared_ptr<Download> d, RespostaHttp &r, std::shared_ptr<Parte> p, qint64 a,
                                    qint64 limite) {
  Guarda eu(this);
  QElapsedTimer relogio;
  relogio.start();
  qint64 janela = 0;
  qint64 escritos = 0;
  // Kept and rethrown later: the part has to be flushed and closed first, which takes an await
  // that a handler may not contain.
  std::exception_ptr falha;
  try {
    while (escritos < limite) {
      if (_pausando) throw PausaPedida{};
      ClienteHttpIaLocal *cliente = _cliente.get();
      if (!cliente) throw PausaPedida{};
      GUARDADO(eu, std::optional<QByteArray> pedaco = co_await cliente->pedaco(r));
      // An early end of the body is no error here; the size check in `_conferirEFinalizar` finds
      // the part short and keeps it for a resume.
      if (!pedaco) break;
      if (_pausando) throw PausaPedida{};
      // What is past the announced size is never written.
      if (pedaco->size() > limite - escritos) pedaco->truncate(limite - escritos);
      const QByteArray dados = std::move(*pedaco);
      auto fundo10 = QtConcurrent::run([p, dados] { return p->escrever(dados); });
      GUARDADO(eu, const bool ok = co_await fundo10);
      if (!ok) throw std::runtime_error("não consegui gravar a parte: " + p->arquivo.errorString().toStdString());
      escritos += dados.size();
      janela += dados.size();
      d->baixados = a + escritos;
      if (relogio.elapsed() >= 1000) {
        // Bytes per second over the last window of at least one second: 3,000,000 bytes in 1500 ms
        // give 2,000,000.
        d->velocidade = double(janela) * 1000.0 / double(relogio.elapsed());
        relogio.restart();
        janela = 0;
      }
      _avisarComCalma();
    }
  } catch (...) {
    falha = std::current_exception();
  }
  if (!eu) co_return;
  // Any bytes the server still sends are left with the closed connection.
  if (escritos >= limite) _fecharCliente();
  auto fundo11 = QtConcurrent::run([p] {
    p->arquivo.flush();
    const bool ok = p->arquivo.error() == QFileDevice::NoError;
    p->arquivo.close();
    return ok;
  });
  GUARDADO(eu, const bool fechado = co_await fundo11);
  // The transfer's own error comes first, then the pause, and a failed flush last, so the first
  // cause is the one reported.
  if (falha) std::rethrow_exception(falha);
  if (_pausando) throw PausaPedida{};
  if (!fechado) throw std::runtime_error("não consegui gravar a parte");
}

QCoro::Task<void> Baixador::_conferirEFinalizar(std::shared_ptr<Download> d, const ArquivoDoModelo &f, QString parte,
                                                QString final, QString digest) {
  Guarda eu(this);
  d->estado = EstadoDoDownload::conferindo;
  Q_EMIT mudou();
  const qint64 tamanho = f.tamanho;
  const QString esperado = f.sha256;
  enum class Veredito { ok, incompleto, diferente, semMover };
  auto fundo12 = QtConcurrent::run([parte, final, digest, tamanho, esperado] {
    // Size is judged before digest because the remedies differ: a short part stays to be
    // continued, while a full-sized one with the wrong digest is deleted, as resuming it would
    // only fail again.
    if (QFileInfo(parte).size() != tamanho) return Veredito::incompleto;
    if (digest != esperado) {
      QFile::remove(parte);
      return Veredito::diferente;
    }
    // `QFile::rename` does not replace an existing file, so one of another size left under the
    // final name must be removed first.
    if (QFileInfo::exists(final)) QFile::remove(final);
    return QFile::rename(parte, final) ? Veredito::ok : Veredito::semMover;
  });
  GUARDADO(eu, const Veredito v = co_await fundo12);
  if (v == Veredito::incompleto)
    throw FalhaDoDownload(traduzir("O arquivo chegou incompleto. Toque em \"Continuar\" para completar."));
  if (v == Veredito::diferente)
    throw FalhaDoDownload(
        traduzir("O arquivo chegou diferente do original (SHA-256 não confere) e foi apagado. Baixe de novo."));
  if (v == Veredito::semMover) throw std::runtime_error("não consegui dar o nome final ao arquivo");
  // The model may have more files to fetch; `concluido` is set by `_baixarModelo` after the last
  // one.
  d->estado = EstadoDoDownload::baixando;
}
