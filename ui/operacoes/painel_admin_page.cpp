/*
 * Drives an admin panel whose sections share one JSON answer, one row model and one way of sending
 * actions. A load stores the answer in _dados; _preparar picks the lists for the section and view,
 * _refazer filters them and builds the counters, and _rows turns the matches into display rows. A
 * tap or menu choice goes back from row to JSON item through _item and ends in a details signal,
 * an editor or _agir. The lists hold pointers into _dados, so each replacement of _dados is
 * followed at once by _preparar.
 */
#include "ui/operacoes/painel_admin_page.h"

#include "core/conversa/app_state.h"
#include "data/base/guarda.h"
#include "data/base/traducao.h"
#include "ui/admin/admin_ui.h"
#include "ui/admin/regras_da_admin.h"
#include "ui/mensagem/regras_da_mensagem.h"
#include "ui/operacoes/imagem_do_agente.h"
#include "ui/operacoes/regras_do_painel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

using namespace painel;

namespace {
QString t(const char *s) { return traducao::traduzir(QString::fromUtf8(s)); }
QStringList ks(std::initializer_list<const char *> l) {
  QStringList r;
  for (const char *k : l) r << QString::fromLatin1(k);
  return r;
}
// A shared null with static lifetime, so that campo can return a reference even when there is
// nothing to refer to.
const Json kVazio = Json();
// Gives null both for a missing key and for an item that is no object, so lookups can be chained
// without checks. The reference points into the item and lives only as long as it does.
const Json &campo(const Json &item, const char *k) {
  if (!item.is_object()) return kVazio;
  const auto it = item.find(k);
  return it == item.end() ? kVazio : *it;
}
// True only for a JSON true. Together with ehFalso it keeps three cases apart: a missing or
// non-boolean field is neither true nor false, and each caller picks the default by choosing one
// of the two.
bool ehVerdade(const Json &item, const char *k) {
  const Json &v = campo(item, k);
  return v.is_boolean() && v.get<bool>();
}
// True only for an explicit false, so !ehFalso(...) reads a missing field as "on".
bool ehFalso(const Json &item, const char *k) {
  const Json &v = campo(item, k);
  return v.is_boolean() && !v.get<bool>();
}
// An id's text: empty when missing.
QString idDe(const Json &item, const char *k = "id") {
  const Json &v = campo(item, k);
  return v.is_null() ? QString() : textoDe(v, 4096);
}
QVariantMap tag(const QString &texto, const char *tom) {
  return {{QStringLiteral("texto"), texto}, {QStringLiteral("tom"), QString::fromLatin1(tom)}};
}
QVariantMap entrada(const char *rotulo, const char *valor) {
  return {{QStringLiteral("rotulo"), t(rotulo)}, {QStringLiteral("valor"), QString::fromLatin1(valor)}};
}
QVariantMap metrica(const QString &valor, const char *rotulo, const char *icone, const QString &tom,
                    const QString &legenda = {}) {
  return {{QStringLiteral("icone"), QString::fromUtf8(icone)}, {QStringLiteral("valor"), valor},
          {QStringLiteral("rotulo"), t(rotulo)},              {QStringLiteral("legenda"), legenda},
          {QStringLiteral("tom"), tom},                        {QStringLiteral("tocavel"), false}};
}
// Blank parts are left out before joining, so {"a", "", "b"} with " · " gives "a · b" and no
// separator is left hanging.
QString juntar(const QStringList &partes, const QString &sep) {
  QStringList r;
  for (const QString &p : partes)
    if (!p.trimmed().isEmpty()) r << p;
  return r.join(sep);
}
QString listaComoTexto(const Json &v) {
  if (!v.is_array()) return {};
  QStringList r;
  for (const Json &e : v) r << textoDe(e, 4096);
  return r.join(QStringLiteral(", "));
}
// The trimmed text read as a whole number; 0 when it is not one.
qint64 inteiroDoTexto(const QString &s) {
  bool ok = false;
  // The whole text has to be a number: " 8080 " gives 8080, while "80a" and an empty text give 0.
  const qint64 n = s.trimmed().toLongLong(&ok);
  return ok ? n : 0;
}
// Editor values are trimmed here, so a field holding only spaces counts as empty in the checks
// made while saving.
std::string u8(const QVariantMap &m, const char *k) { return m.value(QString::fromLatin1(k)).toString().trimmed().toStdString(); }
// The key is what the editor's values are looked up by in _salvarEditor, so it must match there.
// By default a field is editable, one line high and not numeric.
QVariantMap campoDoEditor(const char *chave, const char *rotulo, const QString &valor, bool editavel = true,
                          int minLinhas = 1, int maxLinhas = 1, bool numerico = false) {
  return {{QStringLiteral("chave"), QString::fromLatin1(chave)},
          {QStringLiteral("rotulo"), t(rotulo)},
          {QStringLiteral("valor"), valor},
          {QStringLiteral("editavel"), editavel},
          {QStringLiteral("minLinhas"), minLinhas},
          {QStringLiteral("maxLinhas"), maxLinhas},
          {QStringLiteral("numerico"), numerico}};
}
} // namespace

// ---------------------------------------------------------------- rows

QVariant LinhasDoPainel::data(const QModelIndex &i, int papel) const {
  if (papel != Linha || !i.isValid() || i.row() < 0 || size_t(i.row()) >= _linhas.size()) return {};
  const LinhaDoPainel &l = _linhas[size_t(i.row())];
  // The row's number travels along as "indice"; it is the number that tocar, entradas, escolher
  // and alternar take.
  return QVariantMap{{QStringLiteral("titulo"), l.titulo},       {QStringLiteral("secundaria"), l.secundaria},
                     {QStringLiteral("status"), l.status},       {QStringLiteral("tom"), l.tom},
                     {QStringLiteral("icone"), l.icone},         {QStringLiteral("chave"), l.chave},
                     {QStringLiteral("inicio"), l.inicio},       {QStringLiteral("marca"), l.marca},
                     {QStringLiteral("foto"), l.foto},           {QStringLiteral("emoji"), l.emoji},
                     {QStringLiteral("ponto"), l.ponto},         {QStringLiteral("ok"), l.ok},
                     {QStringLiteral("tocavel"), l.tocavel},     {QStringLiteral("chevron"), l.chevron},
                     {QStringLiteral("temSwitch"), l.temSwitch}, {QStringLiteral("ligado"), l.ligado},
                     {QStringLiteral("temMenu"), l.temMenu},     {QStringLiteral("protegido"), l.protegido},
                     {QStringLiteral("temLapis"), l.temLapis},   {QStringLiteral("indice"), i.row()}};
}

void LinhasDoPainel::trocar(std::vector<LinhaDoPainel> linhas) {
  beginResetModel();
  _linhas = std::move(linhas);
  endResetModel();
}

// ---------------------------------------------------------------- state

PainelAdminPageState::PainelAdminPageState(QObject *parent) : QObject(parent) {}

// Rebuilds the lists from the answer already held; it sends no request. Search and filter keep
// their values.
void PainelAdminPageState::setSecao(const QString &s) {
  if (s == _secao) return;
  _secao = s;
  _preparar();
}

void PainelAdminPageState::setBusca(const QString &b) {
  if (b == _busca) return;
  _busca = b;
  _refazer();
}

void PainelAdminPageState::setFiltroEstado(const QString &f) {
  if (f == _filtroEstado || (f != u"todos" && f != u"ativos" && f != u"atencao")) return;
  _filtroEstado = f;
  _refazer();
}

void PainelAdminPageState::setVisaoRegras(const QString &v) {
  if (v != u"personalizadas" && v != u"protegidas" && v != u"ferramentas") return;
  if (v == _visaoRegras) return;
  _visaoRegras = v;
  _filtroEstado = QStringLiteral("todos");
  _preparar();
}

void PainelAdminPageState::setVisaoUso(const QString &v) {
  if (v == _visaoUso || (v != u"modelos" && v != u"recentes")) return;
  _visaoUso = v;
  _preparar();
}

void PainelAdminPageState::setVisaoRuntime(const QString &v) {
  if (v == _visaoRuntime || (v != u"servicos" && v != u"entradas" && v != u"capacidades" && v != u"maquina")) return;
  _visaoRuntime = v;
  _preparar();
}

bool PainelAdminPageState::conhecida() const {
  static const QStringList secoes{"frota", "motores", "regras", "tarefas", "uso", "runtime", "mcps"};
  return secoes.contains(_secao);
}

// An empty text also means that adding is not possible here, by capability or by section;
// adicionar relies on that.
QString PainelAdminPageState::dicaAdicionar() const {
  if (!pode(QStringLiteral("add"))) return {};
  if (_secao == u"frota") return t("Adicionar agente");
  if (_secao == u"motores") return t("Adicionar motor");
  if (_secao == u"regras") return t("Adicionar regra");
  if (_secao == u"mcps") return t("Adicionar servidor MCP");
  return {};
}

// Counts the base list, even while another list, such as the recent requests, is on screen.
QString PainelAdminPageState::contagem() const {
  return admin::contagemDeResultados(_visiveisDaBase, int(_base.itens.size()));
}

bool PainelAdminPageState::temChips() const { return painel::temChips(_secao, _visaoRegras); }

QString PainelAdminPageState::nota() const {
  if (_secao != u"regras") return {};
  if (_visaoRegras == u"protegidas") return t("O núcleo é somente leitura para impedir mudanças acidentais nas regras-mãe.");
  if (_visaoRegras == u"ferramentas")
    return t("Estas ferramentas refletem o código publicado. Alterações exigem revisão e novo build do serviço.");
  return {};
}

// Looks at the unfiltered list, so a search that matches nothing does not count as having no
// rules.
bool PainelAdminPageState::semRegras() const {
  return _secao == u"regras" && _visaoRegras == u"personalizadas" && _base.itens.empty();
}

// The three vectors run in parallel: position i is the item, its search text and its health. They
// are filled in one go so that _filtrar can use one index for all of them.
PainelAdminPageState::Lista PainelAdminPageState::_listaDe(std::vector<const Json *> itens) const {
  Lista l;
  l.textos.reserve(itens.size());
  l.bons.reserve(itens.size());
  for (const Json *i : itens) {
    l.textos.push_back(textoDeBusca(*i));
    l.bons.push_back(saudavel(*i));
  }
  l.itens = std::move(itens);
  return l;
}

namespace {
// The pointers hold only while the vector is not changed, so it must be complete before this is
// called.
std::vector<const Json *> ponteiros(const std::vector<Json> &v) {
  std::vector<const Json *> r;
  r.reserve(v.size());
  for (const Json &j : v) r.push_back(&j);
  return r;
}
const Json &regrasDe(const Json &dados) { return campo(dados, "rules"); }
} // namespace

// The base list and the shown list, their search texts and health: once
// per answer and view, not per keystroke.
void PainelAdminPageState::_preparar() {
  // The capabilities are taken from the same answer as the rows, so both change together.
  _caps = painel::capacidades(_dados);
  // These vectors own the items that itensDoObjeto makes from a JSON object; other items live in
  // _dados. Clearing them leaves the old lists dangling until they are reassigned below, so
  // nothing may read _base or _mostrados in between.
  _propriosDaBase.clear();
  _propriosMostrados.clear();
  std::vector<const Json *> base;
  if (_secao == u"mcps") base = lista(_dados, "itens");
  else if (_secao == u"frota") {
    base = lista(_dados, "agents");
    // "itens" is the fallback when "agents" gives no entries.
    if (base.empty()) base = lista(_dados, "itens");
  } else if (_secao == u"motores") base = lista(_dados, "motores");
  else if (_secao == u"regras") {
    if (_visaoRegras == u"ferramentas") base = lista(_dados, "tools");
    else if (regrasDe(_dados).is_object())
      base = lista(regrasDe(_dados), _visaoRegras == u"protegidas" ? "core" : "managed");
  } else if (_secao == u"tarefas") base = lista(_dados, "bugs");
  else if (_secao == u"uso") base = lista(_dados, "por_modelo");
  else if (_secao == u"runtime") {
    // A null "capacidades" gives way to "capabilities". If the one found is an object, its entries
    // become items of their own; otherwise "itens" is used.
    const Json *c = &campo(_dados, "capacidades");
    if (c->is_null()) c = &campo(_dados, "capabilities");
    if (c->is_object()) {
      _propriosDaBase = itensDoObjeto(*c);
      base = ponteiros(_propriosDaBase);
    } else base = lista(_dados, "itens");
  }
  _base = _listaDe(std::move(base));
  // In most views the list shown is the base list, and this flag avoids keeping it twice. Code
  // that turns a row index into an item has to look at it first, as _rows and _item do.
  _mostradosSaoABase = true;
  if (_secao == u"uso" && _visaoUso == u"recentes") {
    _mostrados = _listaDe(lista(_dados, "recentes"));
    _mostradosSaoABase = false;
  } else if (_secao == u"runtime" && _visaoRuntime != u"capacidades") {
    // "entradas" reads "inputs", "maquina" reads "maquina", and the remaining view, "servicos",
    // reads "runtime".
    const char *k = _visaoRuntime == u"entradas" ? "inputs" : _visaoRuntime == u"maquina" ? "maquina" : "runtime";
    const Json &fonte = campo(_dados, k);
    std::vector<const Json *> itens;
    if (fonte.is_object()) {
      _propriosMostrados = itensDoObjeto(fonte);
      itens = ponteiros(_propriosMostrados);
    } else if (fonte.is_array()) {
      // Entries that are no objects are skipped, because the rows read their texts by key.
      for (const Json &e : fonte)
        if (e.is_object()) itens.push_back(&e);
    } else itens = lista(_dados, "itens");
    _mostrados = _listaDe(std::move(itens));
    _mostradosSaoABase = false;
  } else if (_secao == u"runtime") {
    // "capacidades" may be missing while "capabilities" is there: the
    // base list already took whichever holds.
  }
  // Drops pointers left from an earlier view, which may lead into an answer that is already gone.
  if (_mostradosSaoABase) _mostrados = Lista();
  _refazer();
}

// Returns ascending positions in the list given, not rows: if items 0, 3 and 5 of six pass, the
// result is {0, 3, 5}. The query is trimmed, lowered and encoded once, before the loop.
std::vector<int> PainelAdminPageState::_filtrar(const Lista &l) const {
  const QByteArray q = _busca.trimmed().toLower().toUtf8();
  // In a view without chips the stored filter is ignored; otherwise a choice made elsewhere would
  // hide rows with no control on screen to undo it.
  const QString chip = painel::temChips(_secao, _visaoRegras) ? _filtroEstado : QStringLiteral("todos");
  std::vector<int> r;
  for (size_t i = 0; i < l.itens.size(); ++i)
    if (passa(l.textos[i], l.bons[i], q, chip)) r.push_back(int(i));
  return r;
}

// The way back from row to item: the row holds the position in the list it was built from. With
// visible positions {0, 3, 5}, row 1 stores 3 and leads to itens[3]. Gives null when either number
// is out of range. The pointer must not be kept across an await, as a load may replace the answer
// under it.
const Json *PainelAdminPageState::_item(int linha) const {
  const auto &ls = _linhas.linhas();
  if (linha < 0 || size_t(linha) >= ls.size()) return nullptr;
  const Lista &l = _mostradosSaoABase ? _base : _mostrados;
  const int i = ls[size_t(linha)].item;
  if (i < 0 || size_t(i) >= l.itens.size()) return nullptr;
  return l.itens[size_t(i)];
}

// Runs after each change of data, view, search or filter. It filters the prepared lists, rebuilds
// the counters, then the rows, and sends mudou last so that listeners find all of them up to date.
void PainelAdminPageState::_refazer() {
  const std::vector<int> daBase = _filtrar(_base);
  _visiveisDaBase = int(daBase.size());
  // The base list is always filtered for its count; a second pass is needed only when another list
  // is on screen.
  _visiveis = _mostradosSaoABase ? daBase : _filtrar(_mostrados);
  const Json &d = _dados;
  const QString n = QString::number(_base.itens.size()), vis = QString::number(_visiveisDaBase);
  QList<QPair<QString, QString>> pares;
  _contadores.clear();
  // The service's own total wins over the size of the list received; the size is used only when
  // "total" is null or missing.
  auto totalOu = [&](size_t tamanho) {
    const Json &v = campo(d, "total");
    return v.is_null() ? QString::number(tamanho) : textoDe(v, 64);
  };
  if (_secao == u"tarefas") {
    int aguardando = 0;
    for (const Json *i : _base.itens) aguardando += campo(*i, "status") == "pending" ? 1 : 0;
    pares = {{n, t("relatos")}, {QString::number(aguardando), t("aguardando")}, {vis, t("visíveis")}};
  } else if (_secao == u"mcps") {
    const Json &noAr = campo(d, "no_ar"), &fora = campo(d, "fora");
    pares = {{totalOu(_base.itens.size()), t("servidores")},
             {noAr.is_null() ? QStringLiteral("0") : textoDe(noAr, 64), t("no ar")},
             {fora.is_null() ? QStringLiteral("0") : textoDe(fora, 64), t("fora")},
             {vis, t("visíveis")}};
  } else if (_secao == u"motores") {
    int ligados = 0;
    // An engine without "ativo" counts as on: true, false and missing give 2 of 3.
    for (const Json *i : _base.itens) ligados += ehFalso(*i, "ativo") ? 0 : 1;
    pares = {{n, t("motores")}, {QString::number(ligados), t("ligados")}, {vis, t("visíveis")}};
  } else if (_secao == u"frota") {
    pares = {{totalOu(_base.itens.size()), t("agentes")}, {vis, t("visíveis")}};
    const Json &pt = campo(d, "por_tipo");
    // Adds one counter for each type the answer lists, with its key as the label.
    if (pt.is_object())
      for (auto it = pt.begin(); it != pt.end(); ++it) pares.append({textoDe(*it, 64), QString::fromStdString(it.key())});
  }
  // The rules, usage and runtime sections leave the pairs empty and build their tiles below.
  if (!pares.isEmpty()) _contadores = painel::contadores(pares);
  if (_secao == u"regras") {
    const Json &r = regrasDe(d);
    const std::vector<const Json *> managed = lista(r, "managed");
    const Json &core = campo(r, "core");
    const Json &tools = campo(d, "tools");
    int ativas = 0;
    for (const Json *m : managed) ativas += ehFalso(*m, "enabled") ? 0 : 1;
    const Json &gm = campo(r, "managed");
    // A non-empty tool list is counted; otherwise "total_tools" is used. The clamp keeps the
    // number inside the 64-bit range, where llround has a defined result.
    const qint64 nTools = tools.is_array() && !tools.empty() ? qint64(tools.size())
                                                             : qint64(std::llround(std::clamp(num(campo(d, "total_tools")), -9e18, 9e18)));
    _contadores = {metrica(QString::number(gm.is_array() ? gm.size() : 0), "Gerenciáveis", "ajustes", QStringLiteral("brand"),
                           QString::number(ativas) + u' ' + t("ativas")),
                   metrica(QString::number(core.is_array() ? core.size() : 0), "Protegidas", "cadeado",
                           QStringLiteral("neutral"), t("núcleo operacional")),
                   metrica(QString::number(nTools), "Ferramentas de código", "codigo", QStringLiteral("success"),
                           t("catálogo técnico"))};
  } else if (_secao == u"uso") {
    const Json &r = campo(d, "resumo");
    // The figures are read from "resumo" when it is an object and from the top level of the answer
    // otherwise.
    const Json &s = r.is_object() ? r : d;
    _contadores = {metrica(milhar(campo(s, "requests")), "requisições", "rede", QStringLiteral("brand")),
                   metrica(milhar(campo(s, "in_tok")), "tokens entrada", "baixar", QStringLiteral("success")),
                   metrica(milhar(campo(s, "out_tok")), "tokens saída", "subir", QStringLiteral("warning")),
                   metrica(u'$' + fixo(num(campo(s, "custo_usd")), 2), "custo estimado", "$", QStringLiteral("brand")),
                   metrica(fixo(num(campo(s, "media_seg")), 1) + u's', "tempo médio", "relogio", QStringLiteral("brand"))};
  } else if (_secao == u"runtime") {
    const Json &m0 = campo(d, "maquina");
    const Json &m = m0.is_object() ? m0 : kVazio;
    // The tone changes above 85, so exactly 85 still has "success".
    const double cpu = num(campo(m, "cpu_pct"));
    const Json &idade = campo(d, "cache_age_s");
    _contadores = {metrica(fixo(cpu, 0) + u'%', "CPU", "grafico", cpu > 85 ? QStringLiteral("danger") : QStringLiteral("success")),
                   metrica(txt(m, ks({"memoria"})), "Memória", "pilha", QStringLiteral("brand")),
                   metrica(txt(m, ks({"disco"})), "Disco", "servidor", QStringLiteral("brand")),
                   metrica((idade.is_null() ? QStringLiteral("0") : textoDe(idade, 64)) + u's', "idade da leitura",
                           "atualizar", QStringLiteral("brand"))};
  }
  _rows(_visiveis);
  Q_EMIT mudou();
}

// Builds the rows for the positions given, each section with its own keys and fallbacks. Where a
// call names several keys, they are alternative names for the same text. The rows hold copies of
// what is shown, plus the position for the way back to the item.
void PainelAdminPageState::_rows(const std::vector<int> &visiveis) {
  const Lista &l = _mostradosSaoABase ? _base : _mostrados;
  std::vector<LinhaDoPainel> r;
  size_t teto = visiveis.size();
  // Only the rows are capped here; the counters were computed from the full lists before.
  if (_secao == u"tarefas" || _secao == u"uso") teto = std::min(teto, size_t(kLinhasDaFila));
  else if (_secao == u"regras") teto = std::min(teto, size_t(kLinhasDasRegras));
  r.reserve(teto);
  for (size_t k = 0; k < teto; ++k) {
    const int i = visiveis[k];
    const Json &it = *l.itens[size_t(i)];
    LinhaDoPainel x;
    // This is the position in the list, not the row number k; after filtering or capping _item
    // depends on it.
    x.item = i;
    if (_secao == u"tarefas") {
      x.icone = QStringLiteral("tarefas");
      x.titulo = txt(it, ks({"title", "titulo"}));
      x.secundaria = txt(it, ks({"from", "origem"}), {});
      // The key names the row an action belongs to. It has to be built the same way here and where
      // the action starts, because _agindo holds that text while the action runs.
      x.chave = QStringLiteral("tarefa:") + idDe(it);
      x.temMenu = true;
    } else if (_secao == u"uso") {
      x.icone = QStringLiteral("uso");
      x.titulo = txt(it, ks({"modelo", "model", "nome"}), t("Requisição"));
      x.tocavel = true;
      if (_visaoUso == u"recentes") {
        x.secundaria = txt(it, ks({"role"})) + QStringLiteral(" · ") + txt(it, ks({"ts"})) + QStringLiteral(" · ") +
                       txt(it, ks({"elapsed"})) + u's';
        // Input and output are added as numbers first: 1200 and 300 are shown as the formatted
        // 1500, followed by "tok".
        x.status = milhar(Json(num(campo(it, "in_tok")) + num(campo(it, "out_tok")))) + QStringLiteral(" tok");
      } else {
        // Falls back to the second key only when the first is null or missing; a 0 under the first
        // key is kept. The explicit return type hands back a reference instead of a copy.
        auto ou = [&](const char *a, const char *b) -> const Json & {
          const Json &v = campo(it, a);
          return v.is_null() ? campo(it, b) : v;
        };
        x.secundaria = milhar(ou("i", "in_tok")) + QStringLiteral(" in · ") + milhar(ou("o", "out_tok")) +
                       QStringLiteral(" out · $") + fixo(num(ou("usd", "cost_usd")), 4);
        x.status = milhar(ou("requests", "req")) + QStringLiteral(" req");
      }
    } else if (_secao == u"runtime") {
      x.icone = QStringLiteral("ajustes");
      x.titulo = txt(it, ks({"nome", "name"}));
      x.secundaria = txt(it, ks({"kind", "id"}), {});
      // Takes the first of the three fields that is not null. If all are null, v still points to a
      // valid null value, not to nothing.
      const Json *v = &campo(it, "valor");
      if (v->is_null()) v = &campo(it, "value");
      if (v->is_null()) v = &campo(it, "status");
      x.status = valorRuntime(v);
      x.tocavel = true;
    } else if (_secao == u"mcps") {
      x.icone = QStringLiteral("hub");
      x.titulo = txt(it, ks({"nome"}));
      x.secundaria = juntar({txt(it, ks({"descricao"}), {}), txt(it, ks({"rota"}), {})}, QStringLiteral(" · "));
      x.ponto = true;
      // The dot needs an explicit true: a server that does not report "responde" is shown as not
      // answering. Rules and engines below do the opposite and count as on unless told otherwise.
      x.ok = ehVerdade(it, "responde");
      x.tocavel = true;
      x.chave = QStringLiteral("mcp:") + idDe(it, "slug");
      // A server without an explicit "configurable" is marked as protected and gets no menu;
      // entradas applies the same test.
      if (ehVerdade(it, "configurable")) x.temMenu = true;
      else x.protegido = true;
    } else if (_secao == u"regras") {
      if (_visaoRegras == u"personalizadas") {
        x.icone = QStringLiteral("lista");
        x.titulo = txt(it, ks({"title", "titulo", "id"}));
        x.secundaria = txt(it, ks({"scope", "escopo"}), QStringLiteral("geral"));
        x.ponto = true;
        // The dot and the switch show the same state, and a rule without "enabled" counts as on.
        x.ok = !ehFalso(it, "enabled");
        x.chave = QStringLiteral("regra:") + idDe(it);
        x.temSwitch = pode(QStringLiteral("toggle"));
        x.ligado = x.ok;
        x.temMenu = true;
        x.tocavel = true;
      } else if (_visaoRegras == u"protegidas") {
        x.icone = QStringLiteral("cadeado");
        x.titulo = txt(it, ks({"titulo", "title", "id"}));
        x.secundaria = txt(it, ks({"scope"}), QStringLiteral("geral")) + QStringLiteral(" · ") +
                       txt(it, ks({"source", "origem"}), QStringLiteral("core"));
        x.status = t("Protegida");
        x.tocavel = x.chevron = true;
      } else {
        const bool escrita = ehVerdade(it, "write");
        x.icone = escrita ? QStringLiteral("lapis") : QStringLiteral("olho");
        x.titulo = txt(it, ks({"name", "nome"}));
        const Json &g = campo(it, "groups");
        QStringList partes;
        // Arguments and groups are each joined with commas, and juntar leaves out an empty list.
        if (campo(it, "args").is_array()) partes << listaComoTexto(campo(it, "args"));
        if (g.is_array() && !g.empty()) partes << listaComoTexto(g);
        x.secundaria = juntar(partes, QStringLiteral(" · "));
        x.status = escrita ? t("Escrita") : t("Leitura");
        x.tocavel = x.chevron = true;
      }
    } else if (_secao == u"motores") {
      x.inicio = QStringLiteral("marca");
      // The brand is looked up from provider, model, type and name in one text, so any of the four
      // can contribute to it.
      x.marca = mensagem::nomeDaMarca(mensagem::marcaProvedorDaResposta(juntar({txt(it, ks({"provedor"}), {}), txt(it, ks({"model"}), {}), txt(it, ks({"tipo"}), {}),
                        txt(it, ks({"nome"}), {})},
                       QStringLiteral(" ")), std::nullopt));
      x.titulo = txt(it, ks({"nome", "name"}));
      x.secundaria = txt(it, ks({"tipo", "provedor"}), {});
      x.ponto = true;
      x.ok = !ehFalso(it, "ativo");
      x.chave = QStringLiteral("motor:") + idDe(it, "nome");
      x.temSwitch = pode(QStringLiteral("toggle"));
      x.ligado = x.ok;
      x.temLapis = pode(QStringLiteral("edit"));
      // A tap on an engine opens its editor, so the row reacts to taps only when editing is
      // allowed.
      x.tocavel = x.temLapis;
    } else if (_secao == u"frota") {
      x.inicio = QStringLiteral("avatar");
      if (const Json &f = campo(it, "foto"); f.is_string())
        x.foto = operacoes::fotoSegura(QString::fromStdString(f.get_ref<const std::string &>()));
      x.emoji = txt(it, ks({"emoji"}), QStringLiteral("\u2726"));
      x.titulo = txt(it, ks({"nome", "name", "id"}));
      QStringList partes{txt(it, ks({"desc", "descricao", "papel"}), {})};
      if (ehFalso(it, "visivel")) partes << t("Oculto no catálogo");
      x.secundaria = juntar(partes, QStringLiteral(" · "));
      x.chave = QStringLiteral("agente:") + idDe(it);
      // The switch needs both the service's capability and an explicit "controlavel" on the agent
      // itself.
      x.temSwitch = pode(QStringLiteral("toggle")) && ehVerdade(it, "controlavel");
      x.ligado = !ehFalso(it, "enabled");
      x.temMenu = true;
      x.tocavel = pode(QStringLiteral("edit"));
    }
    // The tone is derived from the status text set above, so this has to come after the section
    // branches. Rows without a status keep the default tone.
    if (!x.status.isEmpty()) x.tom = AdminUi::adminToneForStatus(x.status);
    r.push_back(std::move(x));
  }
  _linhas.trocar(std::move(r));
}

// ---------------------------------------------------------------- load and act

void PainelAdminPageState::carregar() { _tarefas.iniciar(_carregar()); }

// Each load takes a number, and only the one whose number is still the newest when it ends may
// change the page. The request itself is not stopped by a newer load.
QCoro::Task<void> PainelAdminPageState::_carregar() {
  Guarda eu(this);
  const int g = ++_geracao;
  _carregando = true;
  _erro.clear();
  Q_EMIT mudou();
  std::exception_ptr falha;
  Json novo;
  try {
    auto pedido = admin::cliente(ganchosDaAdmin().estado());
    GUARDADO(eu, std::optional<QbSync> cliente = co_await pedido);
    if (!cliente) throw FalhaDaAdmin(t("Entre na sua conta Vexora."));
    // The section is read only now, after the client has arrived, so a switch made during that
    // wait is already taken into account.
    auto resposta = cliente->painel(_secao);
    // The client lives in this frame: the request ends before the page is
    // looked at again.
    novo = co_await resposta;
  } catch (...) {
    falha = std::current_exception();
  }
  // The guard is tested before _geracao, which is a member of a page that may be gone. An older
  // load leaves without clearing the loading state, because the newer one still runs.
  if (!eu || g != _geracao) co_return;
  if (falha) {
    _erro = admin::textoDaFalha(falha);
    // Nothing the service refused stays on screen, not even its menus.
    if (admin::recusada(falha)) {
      // No await may come between replacing _dados and _preparar: until the lists are rebuilt,
      // their pointers lead into the old answer. After a failure that is no refusal, both are left
      // alone and the old rows stay.
      _dados = Json::object();
      _preparar();
    }
  } else {
    // An answer that is no object becomes an empty one, so the section shows no items instead of
    // an error.
    _dados = novo.is_object() ? std::move(novo) : Json::object();
    _preparar();
  }
  _carregando = false;
  Q_EMIT mudou();
}

namespace {
// Goes from Qt's map to the program's JSON type by writing compact text and reading it back. If
// the text cannot be read, the action is sent with an empty object.
Json jsonDe(const QVariantMap &m) {
  const QByteArray b = QJsonDocument(QJsonObject::fromVariantMap(m)).toJson(QJsonDocument::Compact);
  return json::ler(b.toStdString()).value_or(Json::object());
}
} // namespace

// The values are converted before the task starts, so the coroutine owns its data and does not
// depend on the caller's map.
void PainelAdminPageState::agir(const QString &acao, const QVariantMap &dados, const QString &chave,
                                const QString &secao) {
  _tarefas.iniciar(_agir(acao, jsonDe(dados), chave, secao));
}

// Sends one change to the service and reloads the section on success. Arguments are taken by value
// because they must last across the awaits. While _agindo holds a key, further calls return at
// once without sending, so callers with two changes to make have to await the first.
QCoro::Task<void> PainelAdminPageState::_agir(QString acao, Json dados, QString chave, QString secao) {
  if (!_agindo.isEmpty()) co_return;
  Guarda eu(this);
  _agindo = chave;
  Q_EMIT mudou();
  std::exception_ptr falha;
  try {
    auto pedido = admin::cliente(ganchosDaAdmin().estado());
    GUARDADO(eu, std::optional<QbSync> cliente = co_await pedido);
    if (!cliente) throw FalhaDaAdmin(t("Entre na sua conta Vexora."));
    // An empty section stands for the one on screen; the agent editor passes "motores" to change
    // an engine from the fleet section.
    auto envio = cliente->acaoPainel(secao.isEmpty() ? _secao : secao, acao, std::move(dados));
    co_await envio;
  } catch (...) {
    falha = std::current_exception();
  }
  if (!eu) co_return;
  if (falha) {
    Q_EMIT barra(admin::textoDaFalha(falha), true);
  } else {
    Q_EMIT barra(t("Alteração salva."), false);
    // The reload is awaited before _agindo is cleared, so the row stays busy until it shows the
    // new state. A failed action skips the reload and only reports its error.
    auto recarga = _carregar();
    GUARDADO(eu, co_await recarga);
  }
  _agindo.clear();
  Q_EMIT mudou();
}

// ---------------------------------------------------------------- rows' actions

void PainelAdminPageState::_detalhes(const QString &titulo, const QString &corpo, const QVariantList &tags) {
  Q_EMIT detalhesPedidos(titulo, corpo, tags);
}

// Does nothing for a row without an item. Most sections only show details built from the answer
// held; engines and agents open the editor, which needs the edit capability and no action in
// progress.
void PainelAdminPageState::tocar(int linha) {
  const Json *p = _item(linha);
  if (!p) return;
  const Json &it = *p;
  if (_secao == u"uso") {
    _detalhes(_linhas.linhas()[size_t(linha)].titulo, jsonIndentado(it, 2));
  } else if (_secao == u"runtime") {
    const Json &v = campo(it, "valor");
    // The test is for the key, not its value: an entry with a null "valor" shows null, and only
    // one without the key shows the whole item.
    _detalhes(txt(it, ks({"nome", "name"})), jsonIndentado(it.contains("valor") ? v : it, 1));
  } else if (_secao == u"mcps") {
    Json corpo = Json::object();
    // Only these six fields are shown; the missing ones appear as null.
    for (const char *k : {"url", "rota", "servico", "porta", "habilidade", "fonte"}) corpo[k] = campo(it, k);
    const bool noAr = ehVerdade(it, "responde");
    _detalhes(txt(it, ks({"nome"})), jsonIndentado(corpo, 2),
              {tag(textoDoAr(noAr), noAr ? "success" : "danger"), tag(txt(it, ks({"grupo"}), t("Servidor")), "brand")});
  } else if (_secao == u"regras") {
    if (_visaoRegras == u"personalizadas")
      _detalhes(txt(it, ks({"title", "titulo"})), txt(it, ks({"body", "conteudo"}), {}, kTetoDoCorpo));
    else if (_visaoRegras == u"protegidas")
      _detalhes(txt(it, ks({"titulo", "title", "id"})), txt(it, ks({"body", "conteudo"}), {}, kTetoDoCorpo),
                {tag(t("Somente leitura"), "neutral")});
    else {
      QVariantList tags{ehVerdade(it, "write") ? tag(t("Escrita"), "warning") : tag(t("Leitura"), "success")};
      if (ehVerdade(it, "default")) tags << tag(t("Padrão"), "brand");
      _detalhes(txt(it, ks({"name", "nome"})), txt(it, ks({"doc", "descricao"}), t("Sem descrição."), kTetoDoCorpo), tags);
    }
  } else if ((_secao == u"motores" || _secao == u"frota") && pode(QStringLiteral("edit")) && _agindo.isEmpty()) {
    _abrirEditor(_secao, &it);
  }
}

// The menu is worked out from the item and the capabilities at each call, and escolher uses the
// same list as its check. An empty list means that the row has nothing to offer.
QVariantList PainelAdminPageState::entradas(int linha) const {
  const Json *p = _item(linha);
  QVariantList r;
  if (!p) return r;
  const Json &it = *p;
  auto se = [&](const char *cap, QVariantMap e) {
    if (pode(QString::fromLatin1(cap))) r << e;
  };
  if (_secao == u"tarefas") {
    se("approve", entrada("Aprovar", "approve"));
    se("requeue", entrada("Recolocar na fila", "requeue"));
    se("complete", entrada("Marcar como concluída", "complete"));
  } else if (_secao == u"mcps") {
    if (!ehVerdade(it, "configurable")) return r;
    se("edit", entrada("Editar", "editar"));
    // A draft has no toggle. For the others the value is the same in both directions and only the
    // label depends on "enabled", with a missing field read as active.
    if (pode(QStringLiteral("toggle")) && !ehVerdade(it, "draft"))
      r << (ehFalso(it, "enabled") ? entrada("Ativar", "toggle") : entrada("Desativar", "toggle"));
  } else if (_secao == u"regras" && _visaoRegras == u"personalizadas") {
    r << entrada("Detalhes", "detalhes");
    se("edit", entrada("Editar", "editar"));
    se("delete", entrada("Excluir", "excluir"));
  } else if (_secao == u"frota") {
    se("edit", entrada("Editar", "editar"));
    se("avatar", entrada("Alterar imagem", "avatar"));
  }
  return r;
}

void PainelAdminPageState::escolher(int linha, const QString &valor) {
  const Json *p = _item(linha);
  if (!p) return;
  // Only what the service lists, whatever the caller asks.
  bool oferecida = false;
  for (const QVariant &e : entradas(linha)) oferecida |= e.toMap().value(QStringLiteral("valor")).toString() == valor;
  if (!oferecida) return;
  // A copy, because the item lies inside _dados, which a load may replace while the choice is
  // still being handled.
  const Json it = *p;
  if (_secao == u"tarefas") {
    Json d = Json::object();
    d["id"] = idDe(it).toStdString();
    _tarefas.iniciar(_agir(valor, std::move(d), QStringLiteral("tarefa:") + idDe(it)));
  } else if (_secao == u"mcps") {
    if (valor == u"editar") return _abrirEditor(QStringLiteral("mcps"), &it);
    Json d = Json::object();
    d["slug"] = idDe(it, "slug").toStdString();
    const QString chave = QStringLiteral("mcp:") + idDe(it, "slug");
    // Switching on happens at once, while switching off waits for confirmar. "toggle" is the only
    // value left here, since "editar" has already returned.
    if (ehFalso(it, "enabled")) {
      _tarefas.iniciar(_agir(QStringLiteral("toggle"), std::move(d), chave));
      return;
    }
    // The question is stored before the signal goes out, so a handler that confirms straight away
    // finds it. A newer question replaces one still waiting.
    _pergunta = Pendente{QStringLiteral("toggle"), std::move(d), chave};
    Q_EMIT confirmacaoPedida(t("Desativar servidor MCP?"),
                             t("O servidor deixará de atender novas ferramentas até ser ativado novamente."),
                             t("Desativar"));
  } else if (_secao == u"regras") {
    if (valor == u"detalhes")
      return _detalhes(txt(it, ks({"title", "titulo"})), txt(it, ks({"body", "conteudo"}), {}, kTetoDoCorpo),
                       {tag(txt(it, ks({"scope", "escopo"}), QStringLiteral("geral")), "brand")});
    if (valor == u"editar") return _abrirEditor(QStringLiteral("regras"), &it);
    Json d = Json::object();
    // The id keeps its JSON type: a numeric 7 is sent as 7. The tasks above send theirs as text.
    d["id"] = campo(it, "id");
    _pergunta = Pendente{QStringLiteral("delete"), std::move(d), QStringLiteral("regra:") + idDe(it)};
    Q_EMIT confirmacaoPedida(t("Excluir regra?"), t("Esta regra personalizada será removida da camada ativa."),
                             t("Excluir"));
  } else if (_secao == u"frota") {
    if (valor == u"editar") return _abrirEditor(QStringLiteral("frota"), &it);
    // "avatar" is the only value left, as the check above lets through nothing outside the menu.
    _tarefas.iniciar(_alterarAvatar(it));
  }
}

void PainelAdminPageState::confirmar() {
  if (!_pergunta) return;
  // Taken out and cleared before the action starts, so a second confirmation finds nothing to
  // send.
  Pendente p = std::move(*_pergunta);
  _pergunta.reset();
  _tarefas.iniciar(_agir(p.acao, std::move(p.dados), p.chave));
}

void PainelAdminPageState::alternar(int linha) {
  const Json *p = _item(linha);
  // A row that exists is required before the model is indexed below. The click is also ignored
  // while another action runs, which _agir would turn away anyway.
  if (!p || !_agindo.isEmpty() || !pode(QStringLiteral("toggle"))) return;
  const LinhaDoPainel &l = _linhas.linhas()[size_t(linha)];
  if (!l.temSwitch) return;
  Json d = Json::object();
  // Engines are identified by name, agents and rules by id.
  if (_secao == u"motores") d["nome"] = idDe(*p, "nome").toStdString();
  else d["id"] = idDe(*p).toStdString();
  _tarefas.iniciar(_agir(QStringLiteral("toggle"), std::move(d), l.chave));
}

void PainelAdminPageState::adicionar() {
  // The hint is the test for whether the section allows adding, so its button text and this action
  // cannot disagree.
  if (!_agindo.isEmpty() || dicaAdicionar().isEmpty()) return;
  _abrirEditor(_secao, nullptr);
}

// ---------------------------------------------------------------- editors

void PainelAdminPageState::_abrirEditor(const QString &tipo, const Json *item) {
  Edicao e;
  e.tipo = tipo;
  // The item is copied, so a reload while the editor is open cannot pull it away.
  if (item) e.item = *item;
  const Json &it = item ? *item : kVazio;
  const bool novo = !item;
  auto v = [&](const char *k) { return txt(it, ks({k}), {}); };
  QVariantList campos;
  QVariantMap ed;
  if (tipo == u"mcps") {
    ed[QStringLiteral("titulo")] = novo ? t("Novo servidor MCP") : t("Editar servidor MCP");
    ed[QStringLiteral("largura")] = 620;
    // The identifier can be typed only for a new server; for an existing one it is locked, because
    // the service finds the entry by it. Engines and agents do the same with "nome" and "id".
    campos << campoDoEditor("slug", "Identificador", v("slug"), novo) << campoDoEditor("nome", "Nome", v("nome"))
           << campoDoEditor("descricao", "Descrição", txt(it, ks({"descricao"}), {}, kTetoDoCorpo), true, 3, 6);
    if (novo) {
      campos << campoDoEditor("rota", "Rota MCP", {}) << campoDoEditor("porta", "Porta", {}, true, 1, 1, true)
             << campoDoEditor("habilidade", "Habilidade", {}) << campoDoEditor("fonte", "Fonte de dados", {});
      ed[QStringLiteral("nota")] = t("Novos servidores ficam como rascunho até o serviço e a rota serem provisionados.");
    }
  } else if (tipo == u"regras") {
    ed[QStringLiteral("titulo")] = novo ? t("Nova regra") : t("Editar regra");
    ed[QStringLiteral("largura")] = 620;
    campos << campoDoEditor("title", "Título", txt(it, ks({"title", "titulo"}), {}))
           << campoDoEditor("scope", "Escopo", txt(it, ks({"scope", "escopo"}), QStringLiteral("geral")))
           << campoDoEditor("body", "Conteúdo", txt(it, ks({"body", "conteudo"}), {}, kTetoDoCorpo), true, 7, 16);
  } else if (tipo == u"motores") {
    ed[QStringLiteral("titulo")] = novo ? t("Adicionar motor") : t("Editar motor");
    ed[QStringLiteral("largura")] = 560;
    campos << campoDoEditor("nome", "Nome", v("nome"), novo)
           << campoDoEditor("tipo", "Tipo", txt(it, ks({"tipo"}), QStringLiteral("claude-cli")))
           << campoDoEditor("provedor", "Provedor", v("provedor")) << campoDoEditor("model", "Modelo", v("model"))
           << campoDoEditor("base_url", "Endereço base", v("base_url"))
           << campoDoEditor("obs", "Observação", txt(it, ks({"obs"}), {}, kTetoDoCorpo), true, 2, 4);
  } else if (tipo == u"frota") {
    ed[QStringLiteral("titulo")] = novo ? t("Adicionar agente") : t("Editar agente");
    ed[QStringLiteral("largura")] = 560;
    campos << campoDoEditor("id", "Identificador", v("id"), novo) << campoDoEditor("nome", "Nome", v("nome"))
           << campoDoEditor("emoji", "Ícone", txt(it, ks({"emoji"}), QStringLiteral("\u2726")))
           << campoDoEditor("tipo", "Tipo", txt(it, ks({"tipo"}), QStringLiteral("persona")))
           << campoDoEditor("grupo", "Grupo", txt(it, ks({"grupo"}), QStringLiteral("bastidores")))
           << campoDoEditor("desc", "Descrição", txt(it, ks({"desc", "descricao"}), {}, kTetoDoCorpo), true, 2, 4)
           << campoDoEditor("cuida_de", "Responsabilidades", listaComoTexto(campo(it, "cuida_de")));
    e.motorInicial = novo ? QString() : txt(it, ks({"motor"}), {});
    // An engine can be chosen only for an existing agent, and only if the service does not
    // explicitly forbid it.
    e.fixavel = !novo && !ehFalso(it, "motor_fixavel");
    QStringList escolhas;
    // The conditional makes a temporary array, which the range loop keeps alive until it ends.
    // Anything but an array gives no choices.
    for (const Json &m : campo(_dados, "motores_disponiveis").is_array() ? campo(_dados, "motores_disponiveis") : Json::array())
      escolhas << textoDe(m, 256);
    // An engine in use that the service no longer lists is put first, so the selection can still
    // show it: with {"a", "b"} available and "c" in use, the choices are "c", "a", "b".
    if (!e.motorInicial.isEmpty() && !escolhas.contains(e.motorInicial)) escolhas.prepend(e.motorInicial);
    if (e.fixavel && !escolhas.isEmpty()) {
      const QString padrao = txt(_dados, ks({"motor_padrao"}), t("borvela"));
      QVariantMap seguir;
      seguir[QStringLiteral("rotulo")] = QString(t("Seguir a frota") + QStringLiteral(" (") + padrao + u')');
      // An empty value means following the fleet; _salvarEditor sends it on as an empty engine
      // name.
      seguir[QStringLiteral("valor")] = QString();
      QVariantList motores{seguir};
      for (const QString &m : escolhas) motores << QVariantMap{{QStringLiteral("rotulo"), m}, {QStringLiteral("valor"), m}};
      ed[QStringLiteral("motores")] = motores;
      // Without choices neither key is set, and saving then falls back to the initial engine,
      // which counts as unchanged.
      ed[QStringLiteral("motor")] = e.motorInicial;
    }
    ed[QStringLiteral("visivel")] = novo || !ehFalso(it, "visivel");
  }
  ed[QStringLiteral("tipo")] = tipo;
  ed[QStringLiteral("campos")] = campos;
  // Stored before the signal, so that a handler may save immediately.
  _edicao = std::move(e);
  Q_EMIT editorPedido(ed);
}

void PainelAdminPageState::salvarEditor(const QVariantMap &valores) { _tarefas.iniciar(_salvarEditor(valores)); }

// Builds the data in the shape each section expects and sends it through _agir, as "add" without
// an item and as "edit" with one. Without an open edit it does nothing.
QCoro::Task<void> PainelAdminPageState::_salvarEditor(QVariantMap valores) {
  if (!_edicao) co_return;
  // The edit is taken over and cleared first, so saving twice sends only once.
  const Edicao e = std::move(*_edicao);
  _edicao.reset();
  Guarda eu(this);
  const bool novo = !e.item;
  const Json &it = e.item ? *e.item : kVazio;
  auto tx = [&](const char *k) { return u8(valores, k); };
  if (e.tipo == u"mcps") {
    Json d = Json::object();
    d["slug"] = tx("slug");
    d["nome"] = tx("nome");
    d["descricao"] = tx("descricao");
    if (novo) {
      d["rota"] = tx("rota");
      d["porta"] = inteiroDoTexto(valores.value(QStringLiteral("porta")).toString());
      d["habilidade"] = tx("habilidade");
      d["fonte"] = tx("fonte");
    }
    auto a = _agir(novo ? QStringLiteral("add") : QStringLiteral("edit"), std::move(d),
                   QStringLiteral("mcp:") + QString::fromStdString(tx("slug")));
    co_await a;
  } else if (e.tipo == u"regras") {
    if (tx("title").empty() || tx("body").empty()) co_return;
    Json d = Json::object();
    // An existing rule is found by its id, sent with its original JSON type. A new one has none
    // and starts enabled.
    if (!novo) d["id"] = campo(it, "id");
    d["title"] = tx("title");
    d["scope"] = tx("scope");
    d["body"] = tx("body");
    if (novo) d["enabled"] = true;
    const QString id = idDe(it);
    auto a = _agir(novo ? QStringLiteral("add") : QStringLiteral("edit"), std::move(d),
                   QStringLiteral("regra:") + (novo || id.isEmpty() ? QStringLiteral("nova") : id));
    co_await a;
  } else if (e.tipo == u"motores") {
    Json d = Json::object();
    const QString nome = idDe(it, "nome");
    // For an existing engine the name stands outside "motor" and only identifies it; a new engine
    // carries its name inside. The old name is used because the field is locked.
    if (!novo) d["nome"] = nome.toStdString();
    Json m = Json::object();
    if (novo) m["nome"] = tx("nome");
    for (const char *k : {"tipo", "provedor", "model", "base_url", "obs"}) m[k] = tx(k);
    // The current state is sent along with the edited fields, so the object states explicitly
    // whether the engine is on; the editor has no field for it.
    m["ativo"] = novo || !ehFalso(it, "ativo");
    d["motor"] = std::move(m);
    const QString chave = QStringLiteral("motor:") +
                          (novo || nome.isEmpty() ? valores.value(QStringLiteral("nome")).toString() : nome);
    auto a = _agir(novo ? QStringLiteral("add") : QStringLiteral("edit"), std::move(d), chave);
    co_await a;
  } else if (e.tipo == u"frota") {
    Json ag = Json::object();
    if (novo) ag["id"] = tx("id");
    for (const char *k : {"nome", "emoji", "tipo", "grupo", "desc", "cuida_de"}) ag[k] = tx(k);
    ag["visivel"] = valores.value(QStringLiteral("visivel"), true).toBool();
    if (novo) ag["probe_tipo"] = "online";
    Json d = Json::object();
    const QString id = idDe(it);
    // As with engines, the id outside says which agent to change, and the object in "agent" holds
    // the new values.
    if (!novo) d["id"] = id.toStdString();
    d["agent"] = std::move(ag);
    auto a = _agir(novo ? QStringLiteral("add") : QStringLiteral("edit"), std::move(d),
                   QStringLiteral("agente:") + (novo ? valores.value(QStringLiteral("id")).toString() : id));
    // Awaited to the end, reload included, because the engine change below would be turned away
    // while _agindo is still set. The guard is needed here, since this coroutine goes on using the
    // page.
    GUARDADO(eu, co_await a);
    const QString motor = valores.value(QStringLiteral("motor"), e.motorInicial).toString();
    // The engine goes out as a separate action, and only if it changed: from "a" to "a" sends
    // nothing, from "a" to an empty text sends the return to the fleet's engine.
    if (!novo && e.fixavel && motor != e.motorInicial) {
      Json m = Json::object();
      m["agente"] = id.toLower().toStdString();
      m["motor"] = motor.toStdString();
      auto b = _agir(QStringLiteral("motor_agente"), std::move(m), QStringLiteral("motor:") + id,
                     QStringLiteral("motores"));
      co_await b;
    }
  }
}

// Goes from the picker through conversion to the upload, and each step without a result ends it.
// Dismissing the picker is silent, while a file that cannot be read or is too large is reported.
// The agent is taken by value, because the list it came from may change while the picker is open.
QCoro::Task<void> PainelAdminPageState::_alterarAvatar(Json agente) {
  // Keeps the picker from opening during another action. Nothing is locked while it is open, so
  // _agir tests again before sending.
  if (!_agindo.isEmpty()) co_return;
  Guarda eu(this);
  auto escolha = operacoes::escolherImagem(t("Alterar imagem"));
  GUARDADO(eu, const std::optional<QString> caminho = co_await escolha);
  if (!caminho) co_return;
  auto conversao = operacoes::jpegParaEnviar(*caminho);
  GUARDADO(eu, const std::optional<QByteArray> jpeg = co_await conversao);
  if (!jpeg) {
    Q_EMIT barra(t("Não consegui ler a imagem."), true);
    co_return;
  }
  // The limit applies to the JPEG bytes, before Base64 adds a third: 300000 bytes still pass and
  // become 400000 characters.
  if (jpeg->size() > operacoes::kTetoDaImagem) {
    Q_EMIT barra(t("A imagem continua grande demais. Escolha outra."), true);
    co_return;
  }
  Json d = Json::object();
  d["id"] = idDe(agente).toStdString();
  d["dataurl"] = "data:image/jpeg;base64," + jpeg->toBase64().toStdString();
  auto a = _agir(QStringLiteral("avatar"), std::move(d), QStringLiteral("avatar:") + idDe(agente));
  // Nothing after this touches the page, so the await needs no guard.
  co_await a;
}
