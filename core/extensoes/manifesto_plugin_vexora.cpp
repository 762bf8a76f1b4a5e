/*
 * Converts plugin manifests between JSON and typed form, and checks a parsed manifest against the
 * rules for installing it. Reading and checking are separate steps: fromJson throws only for what
 * it cannot represent, such as a wrong schema, an unknown origin or a broken component reference.
 * validar then collects the remaining problems as sentences, so a manifest that was read is not
 * yet a valid one.
 */
#include "core/extensoes/manifesto_plugin_vexora.h"

#include <QRegularExpression>
#include <QUrl>

namespace plugins {

namespace {
// The order must follow enum OrigemPlugin: nome indexes this list with the enum value, and
// ManifestoPluginVexora::fromJson casts the position found back to the enum. Reordering one side
// alone would swap origins silently.
const QStringList &origens() {
  static const QStringList n = {QStringLiteral("vexora"), QStringLiteral("conta"), QStringLiteral("local"),
                                QStringLiteral("externo")};
  return n;
}
// Bound by position to enum TipoComponentePlugin, through nome and tipoDeNome.
const QStringList &tipos() {
  static const QStringList n = {QStringLiteral("habilidade"), QStringLiteral("mcp"), QStringLiteral("agente"),
                                QStringLiteral("hook")};
  return n;
}
} // namespace

// value() gives an empty string for a number outside the list instead of reading past it.
QString nome(OrigemPlugin o) { return origens().value(int(o)); }
QString nome(TipoComponentePlugin t) { return tipos().value(int(t)); }

std::optional<TipoComponentePlugin> tipoDeNome(const QString &n) {
  const qsizetype i = tipos().indexOf(n);
  if (i < 0) return std::nullopt;
  return TipoComponentePlugin(i);
}

QString sistemaAtual() {
#if defined(_WIN32)
  return QStringLiteral("windows");
#elif defined(__APPLE__)
  return QStringLiteral("macos");
#else
  return QStringLiteral("linux");
#endif
}

} // namespace plugins

namespace {

const char kSchema[] = "vexora.plugin.v1";

// The value's text form; absent reads as empty.
QString textoDe(const Json &j, const char *chave, bool aparar = true) {
  if (!j.is_object()) return {};
  const auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return {};
  const QString t = it->is_string() ? json::qs(it->get<std::string>()) : json::qtexto(*it);
  return aparar ? t.trimmed() : t;
}

// Values are trimmed, and blanks, nulls and repeats are dropped while the first order is kept:
// ["linux", " linux ", null] gives ["linux"]. A value that is not an array reads as an empty list.
QStringList listaStrings(const Json &j, const char *chave) {
  QStringList r;
  const auto it = j.find(chave);
  if (it == j.end() || !it->is_array()) return r;
  for (const Json &e : *it) {
    const QString t = (e.is_string() ? json::qs(e.get<std::string>()) : e.is_null() ? QString() : json::qtexto(e)).trimmed();
    if (!t.isEmpty() && !r.contains(t)) r << t;
  }
  return r;
}

Json lista(const QStringList &l) {
  Json r = Json::array();
  for (const QString &s : l) r.push_back(json::u8(s));
  return r;
}

} // namespace

ReferenciaComponentePlugin ReferenciaComponentePlugin::fromJson(const Json &j) {
  // The kind is read untrimmed and must match exactly, so " mcp" is refused; the id is trimmed.
  const auto tipo = plugins::tipoDeNome(textoDe(j, "tipo", false));
  const QString id = textoDe(j, "id");
  if (!tipo || id.isEmpty()) throw ErroDeManifesto(QStringLiteral("Referência de componente inválida."));
  return {*tipo, id};
}

Json ReferenciaComponentePlugin::toJson() const {
  Json j = Json::object();
  j["tipo"] = json::u8(plugins::nome(tipo));
  j["id"] = json::u8(id);
  return j;
}

// A server without slug or URL gives nullopt instead of an exception, and the manifest reader
// leaves it out. A broken component reference, by contrast, rejects the whole manifest.
std::optional<DefinicaoServidorMcp> DefinicaoServidorMcp::fromJson(const Json &j) {
  DefinicaoServidorMcp d;
  d.slug = textoDe(j, "slug").toLower();
  d.url = textoDe(j, "url");
  if (d.slug.isEmpty() || d.url.isEmpty()) return std::nullopt;
  // The slug stands in only when the key is absent; a present but null name stays empty.
  d.nome = j.contains("nome") ? textoDe(j, "nome") : d.slug;
  d.descricao = textoDe(j, "descricao");
  return d;
}

Json DefinicaoServidorMcp::toJson() const {
  Json j = Json::object();
  j["slug"] = json::u8(slug);
  j["nome"] = json::u8(nome);
  j["url"] = json::u8(url);
  if (!descricao.isEmpty()) j["descricao"] = json::u8(descricao);
  return j;
}

ManifestoPluginVexora ManifestoPluginVexora::fromJson(const Json &j, bool importado) {
  if (!j.is_object() || textoDe(j, "schema", false) != QLatin1String(kSchema))
    throw ErroDeManifesto(QStringLiteral("Esquema de plugin incompatível."));
  const qsizetype origem = plugins::origens().indexOf(textoDe(j, "origem", false));
  if (origem < 0) throw ErroDeManifesto(QStringLiteral("Origem inválida."));
  ManifestoPluginVexora m;
  m.origem = OrigemPlugin(origem);
  // Elements that are not objects are skipped, but an object with an unknown kind or empty id
  // throws and ends the reading.
  const auto comp = j.find("componentes");
  if (comp != j.end() && comp->is_array())
    for (const Json &e : *comp)
      if (e.is_object()) m.componentes << ReferenciaComponentePlugin::fromJson(e);
  m.id = textoDe(j, "id");
  m.nome = textoDe(j, "nome");
  m.versao = textoDe(j, "versao");
  m.descricao = textoDe(j, "descricao");
  m.versaoMinimaVexora = textoDe(j, "versao_minima_vexora");
  m.autor = textoDe(j, "autor");
  m.site = textoDe(j, "site");
  m.plataformas = listaStrings(j, "plataformas");
  m.permissoes = listaStrings(j, "permissoes");
  const auto srv = j.find("mcp_servidores");
  if (srv != j.end() && srv->is_array())
    for (const Json &e : *srv)
      if (e.is_object())
        if (auto d = DefinicaoServidorMcp::fromJson(e)) m.mcpServidores << *d;
  // The switch survives only when the caller passes importado as false and the value is a real
  // boolean true.
  m.habilitado = !importado && j.contains("habilitado") && j["habilitado"].is_boolean() && j["habilitado"].get<bool>();
  return m;
}

// Empty optional fields are left out, while componentes and habilitado are written even when empty
// or false. Reading the result back keeps the switch only with importado set to false.
Json ManifestoPluginVexora::toJson() const {
  Json j = Json::object();
  j["schema"] = kSchema;
  j["id"] = json::u8(id);
  j["nome"] = json::u8(nome);
  j["versao"] = json::u8(versao);
  j["origem"] = json::u8(plugins::nome(origem));
  if (!descricao.isEmpty()) j["descricao"] = json::u8(descricao);
  if (!versaoMinimaVexora.isEmpty()) j["versao_minima_vexora"] = json::u8(versaoMinimaVexora);
  if (!plataformas.isEmpty()) j["plataformas"] = lista(plataformas);
  if (!permissoes.isEmpty()) j["permissoes"] = lista(permissoes);
  if (!mcpServidores.isEmpty()) {
    Json s = Json::array();
    for (const DefinicaoServidorMcp &d : mcpServidores) s.push_back(d.toJson());
    j["mcp_servidores"] = s;
  }
  if (!autor.isEmpty()) j["autor"] = json::u8(autor);
  if (!site.isEmpty()) j["site"] = json::u8(site);
  Json c = Json::array();
  for (const ReferenciaComponentePlugin &r : componentes) c.push_back(r.toJson());
  j["componentes"] = c;
  j["habilitado"] = habilitado;
  return j;
}

// Goes through the checks without stopping at the first failure, so the person sees the problems
// together. An empty list of problems means valid.
ResultadoValidacaoPlugin ValidadorPluginVexora::validar(const ManifestoPluginVexora &m,
                                                         const ComponentesDisponiveis &disponiveis,
                                                         const QSet<QString> &permissoesConhecidas,
                                                         const QString &sistema) {
  // One leading character plus 1 to 63 more: slugs have 2 to 64 characters and start with a letter
  // or digit. By the same count, ids below have 3 to 128.
  static const QRegularExpression slugValido(QStringLiteral("^[a-z0-9][a-z0-9._-]{1,63}$"));
  static const QRegularExpression idValido(QStringLiteral("^[a-z0-9][a-z0-9._-]{2,127}$"));
  // Three numbers are required and a suffix is optional: "1.2.3-beta.1" passes, "1.2" does not.
  static const QRegularExpression versaoValida(QStringLiteral("^\\d+\\.\\d+\\.\\d+(?:[-+][a-zA-Z0-9.-]+)?$"));
  ResultadoValidacaoPlugin r;
  QStringList &p = r.problemas;
  if (m.mcpServidores.size() > 5) p << QStringLiteral("Um plugin não instala mais de 5 servidores MCP.");
  QSet<QString> slugsProprios;
  for (const DefinicaoServidorMcp &s : m.mcpServidores) {
    // Gathered before the components are checked, because a component may refer to a server that
    // this manifest brings itself.
    slugsProprios.insert(s.slug);
    if (!slugValido.match(s.slug).hasMatch())
      p << QStringLiteral("Identificador de servidor MCP inválido: %1.").arg(s.slug);
    const QUrl u(s.url, QUrl::StrictMode);
    if (!u.isValid() || u.scheme().toLower() != u"https" || !s.url.contains(QStringLiteral("//")) || u.host().isEmpty())
      p << QStringLiteral("O servidor MCP %1 precisa de uma URL HTTPS.").arg(s.slug);
    // A case-blind substring search over four fields: a description with the word "Tokenizer" is
    // refused, since it contains "token". Several hits in one server still give one problem.
    bool credencial = false;
    for (const QString &campo : {s.slug, s.nome, s.url, s.descricao})
      for (const char *w : {"token", "secret", "api_key"})
        credencial = credencial || campo.toLower().contains(QLatin1String(w));
    if (credencial) p << QStringLiteral("O servidor MCP %1 não pode trazer credencial.").arg(s.slug);
  }
  if (!idValido.match(m.id).hasMatch()) p << QStringLiteral("ID de plugin inválido.");
  if (m.nome.isEmpty()) p << QStringLiteral("Nome do plugin ausente.");
  if (!versaoValida.match(m.versao).hasMatch()) p << QStringLiteral("Versão semântica inválida.");
  if (m.componentes.isEmpty()) p << QStringLiteral("O plugin não referencia nenhum componente.");
  QSet<QString> vistas;
  for (const ReferenciaComponentePlugin &c : m.componentes) {
    // The key includes the kind, so mcp:x and agente:x may stand side by side, while a second
    // mcp:x is a duplicate.
    if (vistas.contains(c.chave())) p << QStringLiteral("Componente duplicado: %1.").arg(c.chave());
    vistas.insert(c.chave());
    // Only mcp components may be satisfied by the manifest itself; the other kinds must already be
    // available.
    const bool proprio = c.tipo == TipoComponentePlugin::mcp && slugsProprios.contains(c.id);
    if (!proprio && !disponiveis.value(c.tipo).contains(c.id))
      p << QStringLiteral("Componente não encontrado: %1.").arg(c.chave());
  }
  for (const QString &per : m.permissoes)
    if (!permissoesConhecidas.contains(per)) p << QStringLiteral("Permissão desconhecida: %1.").arg(per);
  // No platforms listed means no restriction. Otherwise one match with the given system, ignoring
  // case, is enough.
  if (!m.plataformas.isEmpty()) {
    bool serve = false;
    for (const QString &pl : m.plataformas) serve = serve || pl.toLower() == sistema.toLower();
    if (!serve) p << QStringLiteral("Plugin incompatível com %1.").arg(sistema);
  }
  return r;
}
