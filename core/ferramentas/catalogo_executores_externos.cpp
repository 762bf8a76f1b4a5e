/*
 * Keeps the list of executors in memory and mirrors it to one JSON file. carregar reads and
 * validates the file on a worker thread, then replaces _itens on return; salvar and remover change
 * _itens first, have _gravar write the whole list, and emit mudou once the write succeeds. Entries
 * pass validar both when read and when saved, so the same rules hold in both directions. carregar
 * empties the list before reading, so it belongs before any change.
 */
#include "core/ferramentas/catalogo_executores_externos.h"

#include "data/arquivos/arquivo_atomico.h"
#include "data/base/console.h"
#include "data/base/pastas.h"
#include "llm/imagens.h"  // ErroDeFormato

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QtConcurrent>

namespace {

QString textoDe(const Json &j, const char *chave) { return json::comoTexto(j, chave, QString()); }

// What the worker hands back: existe tells a missing file from an empty catalogue, and an empty
// falha means the reading succeeded.
struct Leitura {
  QList<ConfiguracaoExecutorExterno> itens;
  bool existe = false;
  QString falha;
};

// Runs off the object's thread, so it touches no member and takes the path as an argument.
// Exceptions end here as text in falha.
Leitura lerCatalogo(const QString &caminho) {
  Leitura l;
  QFile f(caminho);
  if (!f.exists()) return l;
  l.existe = true;
  try {
    if (!f.open(QIODevice::ReadOnly)) throw ErroDeFormato(QStringLiteral("Não consegui ler o catálogo de executores."));
    const std::optional<Json> doc = json::ler(f.readAll().toStdString());
    if (!doc || !doc->is_object()) throw ErroDeFormato(QStringLiteral("Catálogo de executores ilegível."));
    const auto schema = doc->find("schema");
    if (schema == doc->end() || !schema->is_string() ||
        json::qs(schema->get<std::string>()) != CatalogoExecutoresExternos::kSchema)
      throw ErroDeFormato(QStringLiteral("Catálogo de executores incompatível."));
    const auto lista = doc->find("executors");
    // A missing or null list counts as an empty catalogue; any other type that is not an array
    // rejects the file.
    if (lista != doc->end() && !lista->is_null()) {
      if (!lista->is_array()) throw ErroDeFormato(QStringLiteral("Catálogo de executores incompatível."));
      QSet<QString> vistos;
      for (const Json &e : *lista) {
        // Entries that are not objects are skipped, while an object that fails validation rejects
        // the whole file.
        if (!e.is_object()) continue;
        ConfiguracaoExecutorExterno c = ConfiguracaoExecutorExterno::fromJson(e);
        if (vistos.contains(c.id)) throw ErroDeFormato(QStringLiteral("Executor duplicado: ") + c.id + QLatin1Char('.'));
        vistos.insert(c.id);
        l.itens << c;
      }
    }
  } catch (const std::exception &e) {
    // Entries read before the failure are dropped too: if the third of three is invalid, the first
    // two do not survive, so callers never see half a catalogue.
    l.itens.clear();
    l.falha = QString::fromUtf8(e.what());
  }
  return l;
}

} // namespace

void ConfiguracaoExecutorExterno::validar() const {
  // One leading letter or digit plus 2 to 127 more characters gives 3 to 128 in total: "a-1"
  // passes, "ab" and "-ab" do not.
  static const QRegularExpression formato(QStringLiteral("^[a-z0-9][a-z0-9._-]{2,127}$"));
  if (!formato.match(id).hasMatch()) throw ErroDeFormato(QStringLiteral("ID de executor inválido."));
  if (name.trimmed().isEmpty() || !endpoint.isValid() || endpoint.host().isEmpty())
    throw ErroDeFormato(QStringLiteral("Executor sem nome ou endpoint."));
  const QString esquema = endpoint.scheme();
  const QString host = endpoint.host();
  if (esquema != u"https" &&
      !(esquema == u"http" && (host == u"127.0.0.1" || host == u"localhost" || host == u"::1")))
    throw ErroDeFormato(QStringLiteral("Executor externo exige HTTPS; HTTP só é aceito no próprio aparelho."));
}

Json ConfiguracaoExecutorExterno::toJson() const {
  Json j = Json::object();
  j["id"] = json::u8(id);
  j["name"] = json::u8(name);
  j["endpoint"] = json::u8(endpoint.toString(QUrl::FullyEncoded));
  if (!vaultReference.isEmpty()) j["vaultReference"] = json::u8(vaultReference);
  j["networkAllowed"] = networkAllowed;
  return j;
}

ConfiguracaoExecutorExterno ConfiguracaoExecutorExterno::fromJson(const Json &j) {
  ConfiguracaoExecutorExterno c;
  c.id = textoDe(j, "id").trimmed();
  c.name = textoDe(j, "name").trimmed();
  c.endpoint = QUrl(textoDe(j, "endpoint"));
  c.vaultReference = textoDe(j, "vaultReference").trimmed();
  const auto rede = j.find("networkAllowed");
  // Only a JSON true grants network access; the text "true", the number 1 or a missing key leaves
  // it false.
  c.networkAllowed = rede != j.end() && rede->is_boolean() && rede->get<bool>();
  c.validar();
  return c;
}

CatalogoExecutoresExternos::CatalogoExecutoresExternos(QString arquivo, QObject *parent)
    : QObject(parent),
      _arquivo(arquivo.isEmpty() ? QDir(Pastas::atuais().suporte).filePath(QStringLiteral("executores/catalogo.json"))
                                 : arquivo) {}

CatalogoExecutoresExternos &CatalogoExecutoresExternos::instance() {
  static auto *c = new CatalogoExecutoresExternos();
  return *c;
}

QCoro::Task<void> CatalogoExecutoresExternos::carregar() {
  // The catalogue can be destroyed while the reading is awaited; the QPointer turns null then, and
  // no member is touched afterwards.
  QPointer<CatalogoExecutoresExternos> eu(this);
  _itens.clear();
  QFuture<Leitura> f = QtConcurrent::run(lerCatalogo, _arquivo);
  const Leitura l = co_await f;
  if (!eu) co_return;
  if (!l.existe) co_return;
  if (!l.falha.isEmpty()) {
    // The bad file is set aside now because the next _gravar writes to this same path. Execution
    // goes on with an empty list and still notifies.
    const QString copia = ArquivoAtomico::preservarInvalido(_arquivo);
    console::escrever(QStringLiteral("executores"),
                      QStringLiteral("catálogo posto de lado (%1): %2").arg(l.falha, copia));
  }
  _itens = l.itens;
  Q_EMIT mudou();
}

std::optional<ConfiguracaoExecutorExterno> CatalogoExecutoresExternos::porId(const QString &id) const {
  for (const auto &c : _itens)
    if (c.id == id) return c;
  return std::nullopt;
}

QCoro::Task<void> CatalogoExecutoresExternos::salvar(ConfiguracaoExecutorExterno c) {
  c.validar();
  QPointer<CatalogoExecutoresExternos> eu(this);
  bool trocado = false;
  // An entry with the same id is replaced where it stands, so editing keeps its position; a new id
  // goes to the end.
  for (auto &e : _itens)
    if (e.id == c.id) {
      e = c;
      trocado = true;
    }
  if (!trocado) _itens << c;
  co_await _gravar();
  if (eu) Q_EMIT mudou();
}

QCoro::Task<void> CatalogoExecutoresExternos::remover(QString id) {
  QPointer<CatalogoExecutoresExternos> eu(this);
  const qsizetype antes = _itens.size();
  _itens.removeIf([&](const ConfiguracaoExecutorExterno &c) { return c.id == id; });
  // An unknown id changes nothing, so there is no write and no signal.
  if (_itens.size() == antes) co_return;
  co_await _gravar();
  if (eu) Q_EMIT mudou();
}

// The id is fixed, so calling again with another address updates the one entry instead of adding a
// second. The address goes through salvar's validation, and a refusal reaches the caller.
QCoro::Task<ConfiguracaoExecutorExterno> CatalogoExecutoresExternos::registrarNuvemDaCasa(QUrl base) {
  ConfiguracaoExecutorExterno c;
  c.id = kNuvemDaCasa;
  c.name = QStringLiteral("Nuvem Quimbo");
  c.endpoint = base;
  c.vaultReference = kNuvemDaCasa;
  c.networkAllowed = false;
  co_await salvar(c);
  co_return c;
}

QCoro::Task<void> CatalogoExecutoresExternos::_gravar() {
  Json lista = Json::array();
  for (const auto &c : _itens) lista.push_back(c.toJson());
  Json doc = Json::object();
  doc["schema"] = json::u8(kSchema);
  doc["executors"] = std::move(lista);
  // The text is complete before the write is awaited, so changes made to _itens meanwhile do not
  // enter this write.
  const QString texto = json::qtexto(doc);
  co_await ArquivoAtomico::gravarTexto(_arquivo, texto);
}
