/*
 * Turns the account's JSON and the local AI's state into the names, labels, colours, icons and
 * menu entries that the rail and its menus show. Nothing here keeps state beyond constant tables,
 * so a result depends on the arguments alone. The badge, role and name rules read the account
 * through `campo`, while the shortcuts go from `atalhosDaConta` into `ferramentasAdmin`. For the
 * local AI, `estadoVisivelDe` first reduces engine and setting to one visible state, and the name,
 * pill text and colour are then looked up from that state.
 */
#include "ui/lista/regras_do_trilho.h"

#include <QUrl>

namespace trilho {

namespace {

// A null account and JSON that is not an object both read as an empty string, so callers can
// compare fields without checking first. Trimming makes " admin " equal to "admin".
QString campo(const std::optional<Json> &conta, const char *chave) {
  return conta && conta->is_object() ? json::str(*conta, chave).trimmed() : QString();
}

} // namespace

// These strings are also what `destinoDe` searches and what the views send back, so a changed name
// must change on the view side too. The final return only serves a value outside the enumerators.
QString nomeDe(DestinoDoTrilho d) {
  switch (d) {
  case DestinoDoTrilho::inicio: return QStringLiteral("inicio");
  case DestinoDoTrilho::biblioteca: return QStringLiteral("biblioteca");
  case DestinoDoTrilho::tarefas: return QStringLiteral("tarefas");
  case DestinoDoTrilho::conexoes: return QStringLiteral("conexoes");
  case DestinoDoTrilho::personalizar: return QStringLiteral("personalizar");
  case DestinoDoTrilho::iaLocal: return QStringLiteral("iaLocal");
  case DestinoDoTrilho::equipe: return QStringLiteral("equipe");
  case DestinoDoTrilho::mensagens: return QStringLiteral("mensagens");
  case DestinoDoTrilho::ajustes: return QStringLiteral("ajustes");
  }
  return {};
}

// The order matters beyond this list: `TrilhoDoApp::destinos` walks the first eight positions
// alongside its own label and icon arrays. `ajustes` is last, so it stays outside that walk. A new
// destination placed before it shifts those arrays as well.
const QList<DestinoDoTrilho> &todosOsDestinos() {
  static const QList<DestinoDoTrilho> todos = {
      DestinoDoTrilho::inicio,       DestinoDoTrilho::biblioteca, DestinoDoTrilho::tarefas,
      DestinoDoTrilho::conexoes,     DestinoDoTrilho::personalizar, DestinoDoTrilho::iaLocal,
      DestinoDoTrilho::equipe,       DestinoDoTrilho::mensagens,  DestinoDoTrilho::ajustes};
  return todos;
}

// Searches by the names `nomeDe` gives, so the two cannot drift apart. The match is exact and
// case-sensitive: "iaLocal" is found, "ialocal" gives nullopt.
std::optional<DestinoDoTrilho> destinoDe(const QString &nome) {
  for (DestinoDoTrilho d : todosOsDestinos())
    if (nomeDe(d) == nome) return d;
  return std::nullopt;
}

QString destinoDaPagina(const QString &chave) {
  if (chave.isEmpty()) return nomeDe(DestinoDoTrilho::inicio);
  // The first two tests are prefixes, so a key such as "ajustes-conta" also marks the settings
  // destination; the remaining ones must match whole.
  if (chave.startsWith(QLatin1String("ajustes")) || chave.startsWith(QLatin1String("provedor")) ||
      chave == u"permissoes" || chave == u"diagnostico" || chave == u"uso" || chave == u"creditos" || chave == u"atualizacao")
    return nomeDe(DestinoDoTrilho::ajustes);
  // Page keys are not always destination names: "tarefas-longas" maps to "tarefas" and "ia-local"
  // to "iaLocal". A key missing here yields "", which marks no destination.
  static const QList<std::pair<QString, DestinoDoTrilho>> paginas = {
      {QStringLiteral("biblioteca"), DestinoDoTrilho::biblioteca},
      {QStringLiteral("tarefas-longas"), DestinoDoTrilho::tarefas},
      {QStringLiteral("conexoes"), DestinoDoTrilho::conexoes},
      {QStringLiteral("personalizar"), DestinoDoTrilho::personalizar},
      {QStringLiteral("ia-local"), DestinoDoTrilho::iaLocal},
      {QStringLiteral("equipe"), DestinoDoTrilho::equipe},
      {QStringLiteral("mensagens"), DestinoDoTrilho::mensagens}};
  for (const auto &[nome, destino] : paginas)
    if (chave == nome) return nomeDe(destino);
  return {};
}

QString seloDaConta(const std::optional<Json> &conta) {
  if (!conta || !conta->is_object()) return {};
  const QString papel = campo(conta, "papel");
  const QString plano = campo(conta, "plan");
  // The role is tested before the plan, so a manager on a paid plan is labelled "gerente" and not
  // by the plan.
  if (papel == u"gerente") return QStringLiteral("gerente");
  if (papel == u"admin" || plano == u"admin") return QStringLiteral("admin");
  // The plan's own label is preferred and its id is the fallback: "pro_mensal" with the label
  // "Pro" shows "Pro", without a label it shows "pro_mensal". An empty plan counts as free.
  if (!plano.isEmpty() && plano != u"free") {
    const QString rotulo = campo(conta, "plan_label");
    return rotulo.isEmpty() ? plano : rotulo;
  }
  return QStringLiteral("grátis");
}

bool seloSeTraduz(const QString &selo) { return selo == u"gerente" || selo == u"grátis"; }

// Plans are matched by exact id, after the two roles. Any other plan, and a missing account, gets
// the grey colour with no icon, so the result always carries a usable colour.
VisualDoSelo visualDoSelo(const std::optional<Json> &conta) {
  const QString papel = campo(conta, "papel");
  const QString plano = campo(conta, "plan");
  if (papel == u"admin" || plano == u"admin") return {QStringLiteral("#DC2626"), QStringLiteral("escudo")};
  if (papel == u"gerente" || plano == u"gerente") return {QStringLiteral("#D97706"), QStringLiteral("cracha")};
  if (plano == u"max_mensal") return {QStringLiteral("#7C3AED"), QStringLiteral("fita")};
  if (plano == u"pro_mensal") return {QStringLiteral("#4F46E5"), QStringLiteral("raio")};
  if (plano == u"plus_mensal") return {QStringLiteral("#2563EB"), QStringLiteral("estrela")};
  if (plano == u"beta_tester") return {QStringLiteral("#0D9488"), QStringLiteral("frasco")};
  return {QStringLiteral("#64748B"), QString()};
}

// Reads "role", not the "papel" that the badge uses. Only the role ignores case: "ADMIN" passes as
// a role but not as a plan.
bool souAdmin(const std::optional<Json> &conta) {
  if (!conta || !conta->is_object()) return false;
  return campo(conta, "role").toLower() == u"admin" || campo(conta, "plan") == u"admin";
}

QString nomeDaConta(const std::optional<Json> &conta) { return campo(conta, "name"); }

QString contagemDoSelo(int n) {
  if (n <= 0) return {};
  return n >= 100 ? QStringLiteral("99+") : QString::number(n);
}

EstadoVisivel estadoVisivelDe(const EstadoDaIaLocal &e) {
  switch (e.motor) {
  case EstadoDoMotor::erro: return EstadoVisivel::erro;
  case EstadoDoMotor::ligado: return EstadoVisivel::ligado;
  case EstadoDoMotor::ligando: return EstadoVisivel::carregando;
  case EstadoDoMotor::desligado: break;
  }
  // The engine is off here. With the setting on it is shown as loading, not off; the engine's
  // other states were returned above without looking at the setting.
  return e.ligadaNaConfiguracao ? EstadoVisivel::carregando : EstadoVisivel::desligado;
}

QString nomeDe(EstadoVisivel e) {
  switch (e) {
  case EstadoVisivel::desligado: return QStringLiteral("desligado");
  case EstadoVisivel::carregando: return QStringLiteral("carregando");
  case EstadoVisivel::ligado: return QStringLiteral("ligado");
  case EstadoVisivel::erro: return QStringLiteral("erro");
  }
  return {};
}

QString rotuloDaMarca(EstadoVisivel e) {
  switch (e) {
  case EstadoVisivel::desligado: return QStringLiteral("DESL");
  case EstadoVisivel::carregando: return QStringLiteral("…");
  case EstadoVisivel::ligado: return QStringLiteral("LIG");
  case EstadoVisivel::erro: return QStringLiteral("!");
  }
  return {};
}

QString corDaMarca(EstadoVisivel e) {
  switch (e) {
  case EstadoVisivel::desligado: return QStringLiteral("#64748B");
  case EstadoVisivel::carregando: return QStringLiteral("#D97706");
  case EstadoVisivel::ligado: return QStringLiteral("#16A34A");
  case EstadoVisivel::erro: return QStringLiteral("#DC2626");
  }
  return {};
}

// The parts depend on the engine's state: the model is left out while it is off, the speed appears
// only when it is on and the error text only after an error. An engine that is on with model "abc"
// and speed "10/s" gives "IA local · Ligada · abc · 10/s".
QString dicaDoEstado(const EstadoDaIaLocal &e, const std::function<QString(const QString &)> &t) {
  const EstadoVisivel v = estadoVisivelDe(e);
  QString estado;
  switch (e.motor) {
  case EstadoDoMotor::desligado:
    estado = v == EstadoVisivel::carregando ? t(QStringLiteral("Carregando o modelo…")) : t(QStringLiteral("Desligada"));
    break;
  case EstadoDoMotor::ligando: estado = t(QStringLiteral("Carregando o modelo…")); break;
  case EstadoDoMotor::ligado: estado = t(QStringLiteral("Ligada")); break;
  case EstadoDoMotor::erro: estado = t(QStringLiteral("Parada com erro")); break;
  }
  QStringList partes{t(QStringLiteral("IA local")), estado};
  if (e.motor != EstadoDoMotor::desligado && !e.modelo.trimmed().isEmpty()) partes << e.modelo.trimmed();
  if (e.motor == EstadoDoMotor::ligado && !e.velocidade.isEmpty()) partes << e.velocidade;
  if (e.motor == EstadoDoMotor::erro && !e.erro.trimmed().isEmpty()) partes << e.erro.trimmed();
  return partes.join(QStringLiteral(" · "));
}

QString iconeDoAtalho(const QString &icone) {
  if (icone == u"eventos") return QStringLiteral("ingresso");
  if (icone == u"painel") return QStringLiteral("painel");
  if (icone == u"agentes") return QStringLiteral("robo");
  if (icone == u"cliente") return QStringLiteral("recibo");
  return QStringLiteral("abrirFora");
}

QList<AtalhoDaConta> atalhosDaConta(const std::optional<Json> &conta) {
  QList<AtalhoDaConta> r;
  if (!conta || !conta->is_object()) return r;
  const auto it = conta->find("shortcuts");
  if (it == conta->end() || !it->is_array()) return r;
  // Elements that are not objects are skipped, so positions count the returned entries and not the
  // JSON array: [object, 5, object] yields indexes 0 and 1. The list's tools menu relies on these
  // positions.
  for (const Json &a : *it) {
    if (!a.is_object()) continue;
    r << AtalhoDaConta{json::str(a, "titulo"), json::str(a, "descricao"), json::str(a, "icone"),
                       json::str(a, "url").trimmed()};
  }
  return r;
}

QList<AcaoDoMenuAdmin> ferramentasAdmin(const std::optional<Json> &conta, const QString &painel) {
  const QString base = painel.trimmed();
  QList<AcaoDoMenuAdmin> r;
  r << AcaoDoMenuAdmin{QStringLiteral("VuDiv"), QStringLiteral("Eventos, produtores e financeiro no painel web"),
                       QStringLiteral("grafico"), QString(), base};
  for (const AtalhoDaConta &a : atalhosDaConta(conta)) {
    // The panel already has the fixed first entry, so shortcuts equal to its address or containing
    // "/painel/" are dropped. The empty test on `base` keeps an unset panel address from matching
    // shortcuts whose own address is empty.
    if ((!base.isEmpty() && a.url == base) || a.url.contains(QLatin1String("/painel/"))) continue;
    r << AcaoDoMenuAdmin{a.titulo, a.descricao, iconeDoAtalho(a.icone), QString(), a.url};
  }
  return r;
}

bool enderecoAbrivel(const QString &endereco) {
  // Strict mode makes malformed text invalid instead of repairing it. `TrilhoDoApp::abrirEndereco`
  // parses the same trimmed text in the same mode, so the address tested is the address launched;
  // keep both alike.
  const QUrl u(endereco.trimmed(), QUrl::StrictMode);
  if (!u.isValid()) return false;
  const QString esquema = u.scheme().toLower();
  return (esquema == u"http" || esquema == u"https") && !u.host().isEmpty();
}

} // namespace trilho
