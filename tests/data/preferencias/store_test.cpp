/*
 * Checks the preferences in the store: what a getter answers for an absent, valid or damaged
 * value, and what a setter leaves stored. Most keys are rows of one table, where getters and
 * setters are small lambdas that turn results and arguments into JSON, so a single loop can run
 * them all. The separate tests cover what a row cannot express: writes in flight, reopening, a
 * damaged document, start-up migrations and the personality callback. It also defines the
 * fixture's documento, which reads the file itself instead of asking the store.
 */
#include "store_teste.h"

#include "data/arquivos/log_local.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <algorithm>
#include <vector>

// Reads the file from disk, so it shows what a restart would find and not what the store holds in
// memory. A file that does not open gives a JSON null.
Json ComStore::documento() const {
  QFile f(store->caminhoDoArquivo());
  if (!f.open(QIODevice::ReadOnly)) return nullptr;
  return *json::ler(f.readAll().toStdString());
}

namespace {

// Getter results as JSON, so one table can hold every type.
Json j(bool v) { return v; }
// The overloads must match a getter's type closely. A plain int converts equally well to bool,
// qint64 and double, so a getter returning one would be ambiguous and would not compile without an
// overload of its own.
Json j(qint64 v) { return v; }
Json j(double v) { return v; }
Json j(const QString &v) { return json::u8(v); }
// An empty optional becomes null, which is why rows write nullptr as the default of a preference
// that was never stored. An empty text stays "" and remains distinct from it.
Json j(const std::optional<QString> &v) { return v ? j(*v) : Json(nullptr); }
Json j(const QStringList &v) {
  Json a = Json::array();
  for (const auto &s : v) a.push_back(json::u8(s));
  return a;
}
Json j(const std::optional<QStringList> &v) { return v ? j(*v) : Json(nullptr); }
// A QSet has no fixed order, so it is sorted before it becomes an array; otherwise the comparison
// with the table could fail from one run to the next.
Json j(const QSet<QString> &v) {
  QStringList l(v.begin(), v.end());
  l.sort();
  return j(l);
}
// Maps become JSON objects, which compare by key and value, so a row may list its entries in any
// order.
Json j(const QMap<QString, qint64> &m) {
  Json o = Json::object();
  for (auto it = m.begin(); it != m.end(); ++it) o[json::u8(it.key())] = it.value();
  return o;
}
Json j(const QMap<QString, QString> &m) {
  Json o = Json::object();
  for (auto it = m.begin(); it != m.end(); ++it) o[json::u8(it.key())] = json::u8(it.value());
  return o;
}
// The lists inside go through the QStringList overload, so an empty list appears as [] and the key
// is kept.
Json j(const QMap<QString, QStringList> &m) {
  Json o = Json::object();
  for (auto it = m.begin(); it != m.end(); ++it) o[json::u8(it.key())] = j(it.value());
  return o;
}
Json j(const std::optional<Json> &v) { return v ? *v : Json(nullptr); }
// Written out by hand: any mode that is neither light nor dark is shown as "system", the same
// fallback as in the setter of the "theme" row.
Json j(ThemeMode m) { return m == ThemeMode::light ? "light" : m == ThemeMode::dark ? "dark" : "system"; }
Json j(TomPersonalidade t) { return j(nomeDe(t)); }

// These four go the other way and turn a row's JSON argument into the type a setter takes. A row
// that gives a text to b or i makes get throw, which fails the test instead of passing a made-up
// value on.
bool b(const Json &v) { return v.get<bool>(); }
qint64 i(const Json &v) { return v.get<qint64>(); }
QString t(const Json &v) { return json::qs(v.get<std::string>()); }
// Every element must be a text here, because t asks for a string; the tolerance for mixed lists is
// tested through stored values instead.
QStringList l(const Json &v) {
  QStringList r;
  for (const auto &e : v) r << t(e);
  return r;
}

// Marks, as an expected result, that the setter must remove the preference. Null would not do,
// since it is a JSON value that could itself be stored. No row uses this text as real data.
const Json ausente = "<ausente>";

using Getter = std::function<Json(Store &)>;
using Setter = std::function<QCoro::Task<void>(Store &, const Json &)>;

// One preference with its expectations. An empty ler or escrever skips that half of the test, so a
// key with a setter and no getter, such as "push_registro", fits in the same table. guardadoLido
// and escritoGuardado look alike but run in opposite directions: the first goes from storage to
// the getter, the second from an argument to storage.
struct Chave {
  const char *chave;
  Getter ler;
  Json padrao;
  // The stored side is written raw, so it may hold a wrong type or a value that the setter would
  // not let through.
  std::vector<std::pair<Json, Json>> guardadoLido = {}; // stored value → what the getter answers
  Setter escrever = nullptr;
  std::vector<std::pair<Json, Json>> escritoGuardado = {}; // setter argument → stored value
};

// Pastes the getter call after "s." and lets overload resolution pick the fitting j. The lambda
// captures nothing; the store comes in as an argument, so the static table does not hold on to a
// store from an earlier test.
#define G(expr) [](Store &s) -> Json { return j(s.expr); }
// The expression may use v, the row's argument. The cast to void keeps setters without an
// argument, such as setPulaBoasVindas, from leaving v unused; their rows pass nullptr.
#define S(expr) [](Store &s, const Json &v) -> QCoro::Task<void> { (void)v; return s.expr; }

// More sites than the limit of 200, each with blanks and a capital letter, as in " Site0.com ", so
// that trimming, lowering and cutting are tested together.
std::vector<QString> sites300() {
  std::vector<QString> r;
  for (int n = 0; n < 300; ++n) r.push_back(QStringLiteral(" Site%1.com ").arg(n));
  return r;
}

// Holds 301 entries, because a second spelling of the first site is inserted at position 1. Being
// near the front, it falls within the part that is kept.
Json lista300() {
  Json a = Json::array();
  for (const auto &s : sites300()) a.push_back(json::u8(s));
  a.insert(a.begin() + 1, " SITE0.COM");
  return a;
}

// The expected list runs from site0.com to site199.com. The repeated site must not use up a place:
// if the list were cut to 200 before duplicates were removed, it would end at site198.com with 199
// entries.
Json primeiros200() {
  Json a = Json::array();
  for (int n = 0; n < 200; ++n) a.push_back(json::u8(QStringLiteral("site%1.com").arg(n)));
  return a;
}

// Gives the texts "0" to n-1. The row for "grupos_recolhidos" writes 250 and expects the first
// 200, so the list is cut at its end.
Json grupos(int n) {
  Json a = Json::array();
  for (int k = 0; k < n; ++k) a.push_back(json::u8(QString::number(k)));
  return a;
}

// Rows read: key, getter, default, stored and read pairs, setter, argument and stored pairs. Most
// limits are applied on both sides. For "worktrees_limite", 0 and -3 read as 15, 500 reads as 100
// and 1 stays 1, while writing 101 stores 100. "font_scale" differs: the setter stores 1.5 as
// given and the getter does the limiting, so 100 reads as 1.4, 0.5 as 0.85, and zero or a negative
// number as 1.0. A new preference needs a row here to be covered.
const std::vector<Chave> &tabela() {
  // Built on the first call, after the constants of this namespace exist. Watch the maps stored as
  // JSON text. In "pastas_em" fractions are cut toward zero, so 1.9 gives 1 and -2.5 gives -2,
  // while 1e300 and 18446744073709551615 do not fit a qint64 and lose their entry alone. In
  // "mcp_conversas" a null counts as an empty list, but a bare text drops its key.
  // "fontes_importacao_sincronizadas" is trimmed, freed of duplicates and sorted, both when read
  // and when written.
  static const std::vector<Chave> linhas = {
      // window, appearance and start
      {"theme", G(themeMode()), "system", {{"light", "light"}, {"dark", "dark"}, {"Dark", "system"}, {"x", "system"}},
       S(setThemeMode(t(v) == "dark" ? ThemeMode::dark : t(v) == "light" ? ThemeMode::light : ThemeMode::system)),
       {{"dark", "dark"}, {"system", "system"}}},
      {"font_scale", G(fontScale()), 1.0,
       {{1.25, 1.25}, {"1.5", 1.0}, {"abc", 1.0}, {0, 1.0}, {-2, 1.0}, {100, 1.4}, {0.5, 0.85}, {1.4, 1.4}}, S(setFontScale(v.get<double>())), {{1.5, 1.5}}},
      {"idioma", G(idioma()), "", {{"en", "en"}}, S(setIdioma(t(v))), {{"ja", "ja"}}},
      {"janela", G(janela()), nullptr, {{"{\"x\":1}", "{\"x\":1}"}}, S(setJanela(t(v))), {{"abc", "abc"}}},
      {"fechar_na_bandeja", G(fecharNaBandeja()), true, {{false, false}, {"no", true}}, S(setFecharNaBandeja(b(v))), {{false, false}}},
      {"pula_boasvindas", G(pulaBoasVindas()), false, {{true, true}}, S(setPulaBoasVindas()), {{nullptr, true}}},
      {"avisos_desktop", G(avisosDesktop()), true, {{false, false}}, S(setAvisosDesktop(b(v))), {{false, false}}},
      {"auto_update", G(autoUpdate()), true, {{false, false}}, S(setAutoUpdate(b(v))), {{false, false}}},
      {"versao_nova_avisada", G(versaoNovaAvisada()), 0, {{318, 318}, {"318", 0}}, S(setVersaoNovaAvisada(i(v))), {{7, 7}}},
      // conversation view and composer
      {"layout_da_conversa", G(layoutDaConversa()), "boxed", {{"full", "full"}, {"wide", "boxed"}},
       S(setLayoutDaConversa(t(v))), {{"full", "full"}, {"wide", "boxed"}}},
      {"densidade_da_conversa", G(densidadeDaConversa()), "comfortable", {{"compact", "compact"}, {"dense", "comfortable"}},
       S(setDensidadeDaConversa(t(v))), {{"compact", "compact"}, {"Compact", "comfortable"}}},
      {"estilo_links_da_conversa", G(estiloDosLinksDaConversa()), "subtle", {{"tag", "tag"}, {"loud", "subtle"}},
       S(setEstiloDosLinksDaConversa(t(v))), {{"tag", "tag"}, {"x", "subtle"}}},
      {"tamanho_cartoes_de_fontes", G(tamanhoDosCartoesDeFontes()), "medium", {{"small", "small"}, {"large", "medium"}},
       S(setTamanhoDosCartoesDeFontes(t(v))), {{"small", "small"}, {"large", "medium"}}},
      {"mostrar_cartoes_de_fontes", G(mostrarCartoesDeFontes()), true, {{false, false}}, S(setMostrarCartoesDeFontes(b(v))), {{false, false}}},
      {"show_reasoning", G(showReasoning()), true, {{false, false}}, S(setShowReasoning(b(v))), {{false, false}}},
      {"send_on_enter", G(sendOnEnter()), true, {{false, false}}, S(setSendOnEnter(b(v))), {{false, false}}},
      {"acompanhar_resposta", G(acompanharResposta()), true, {{false, false}}, S(setAcompanharResposta(b(v))), {{false, false}}},
      {"recolher_ferramentas_concluidas", G(recolherFerramentasConcluidas()), true, {{false, false}},
       S(setRecolherFerramentasConcluidas(b(v))), {{false, false}}},
      {"lateral_recolhida", G(lateralRecolhida()), false, {{true, true}}, S(setLateralRecolhida(b(v))), {{true, true}}},
      {"lateral_movel", nullptr, nullptr, {}, S(setLateralMovel(t(v))), {{"oculta", "oculta"}, {"sumida", ""}}},
      {"local_name", G(localName()), "", {{"Ana", "Ana"}}, S(setLocalName(t(v))), {{"Bia", "Bia"}}},
      // conversation list, folders and bookkeeping
      {"active_conversation", G(activeConversationId()), nullptr, {{"c1", "c1"}},
       S(setActiveConversation(v.is_null() ? std::nullopt : std::optional<QString>(t(v)))), {{"c2", "c2"}, {nullptr, ausente}}},
      {"agrupamento", G(agrupamentoSalvo()), nullptr, {{"data", "data"}}, S(setAgrupamento(t(v))), {{"projeto", "projeto"}}},
      {"estilo_lista", G(estiloLista()), "nativo", {{"abas", "abas"}, {"x", "nativo"}}, S(setEstiloLista(t(v))), {{"abas", "abas"}, {"x", "nativo"}}},
      {"grupos_recolhidos", G(gruposRecolhidos()), Json::array(), {{Json::array({"a"}), Json::array({"a"})}},
       S(setGruposRecolhidos(l(v))), {{grupos(250), grupos(200)}}},
      {"pastas_zade", G(pastas()), Json::array(), {{Json::array({"x", 1}), Json::array({"x", "1"})}}, S(setPastas(l(v))), {{Json::array({"p"}), Json::array({"p"})}}},
      {"pastas_em", G(pastasEm()), Json::object(),
       {{"{\"a\": 1.9}", {{"a", 1}}}, {"{\"a\": \"x\"}", Json::object()}, {"[1]", Json::object()}, {"", Json::object()}, {"{nope", Json::object()},
        // One unreadable entry (a text, a number no integer holds) costs only itself.
        {"{\"a\": 1, \"b\": \"x\", \"c\": 1e300, \"d\": -2.5, \"e\": 18446744073709551615}", {{"a", 1}, {"d", -2}}}},
       S(setPastasEm(QMap<QString, qint64>{{"a", i(v)}})), {{5, "{\"a\":5}"}}},
      {"pastas_apagadas", G(pastasApagadas()), Json::object(), {{"{\"b\": 2}", {{"b", 2}}}}},
      {"ordem_pastas", G(ordemPastas()), Json::array(), {}, S(setOrdemPastas(l(v))), {{Json::array({"b", "a"}), Json::array({"b", "a"})}}},
      {"ordem_pastas_em", G(ordemPastasEm()), 0, {{9, 9}}, S(setOrdemPastasEm(i(v))), {{3, 3}}},
      {"resumos_conversas", G(resumosConversas()), Json::object(),
       {{"{\"c1\": \"  tópicos \", \"c2\": \"   \", \"c3\": 7}", {{"c1", "tópicos"}, {"c3", "7"}}}, {"[]", Json::object()}}},
      {"conversas_apagadas", G(conversasApagadas()), Json::object(), {{"{\"c:1\": 10, \"r:2\": 20}", {{"c:1", 10}, {"r:2", 20}}}}},
      {"conversas_ausentes_servidor", G(conversasAusentesNoServidor()), Json::object(), {{"{\"r\": null}", Json::object()}}},
      {"faxina_duplicadas_6_75_317", G(faxinaDuplicadasFeita()), false, {{true, true}}, S(setFaxinaDuplicadasFeita()), {{nullptr, true}}},
      // new conversations, assistant and turns
      {"def_thinking", G(defaultThinking()), "auto", {{"high", "high"}}, S(setDefaultThinking(t(v))), {{"low", "low"}}},
      {"def_web_mode", G(defaultWebMode()), "auto", {{" OFF ", "off"}, {"on", "on"}, {"talvez", "auto"}},
       S(setDefaultWebMode(t(v))), {{"off", "off"}, {"sempre", "auto"}}},
      {"def_qb", G(defaultQb()), false, {{true, true}}, S(setDefaultQb(b(v))), {{true, true}}},
      {"def_vision", G(defaultVision()), true, {{false, false}}},
      {"system_prompt", G(globalSystemPrompt()), "", {{"seja breve", "seja breve"}}},
      {"personalidade", G(personalidade()), "amigavel", {{"fria", "fria"}, {"grosseira", "amigavel"}},
       S(setPersonalidade(tomPersonalidadeDe(t(v)))), {{"direta", "direta"}, {"x", "amigavel"}}},
      {"personalidade_prompt", G(personalidadePersonalizada()), json::u8(Store::textoPadraoPersonalidade()), {{"oi", "oi"}},
       S(setPersonalidadePersonalizada(t(v))), {{"  meu tom \n", "meu tom"}}},
      {"titulos_automaticos", G(titulosAutomaticos()), true, {{false, false}}, S(setTitulosAutomaticos(b(v))), {{false, false}}},
      {"memoria_ativa", G(memoriaAtiva()), true, {{false, false}}, S(setMemoriaAtiva(b(v))), {{false, false}}},
      {"memoria_cada", G(memoriaCada()), 8, {{3, 3}}},
      {"memoria_contador", G(memoriaContador()), 0, {{2, 2}}, S(setMemoriaContador(i(v))), {{5, 5}}},
      {"auto_compact", G(autoCompact()), true, {{false, false}}},
      {"compact_limit", G(compactLimit()), 12000, {{9000, 9000}, {9000.7, 9000}}},
      {"fallback_coding_automatico", G(fallbackCodingAutomatico()), true, {{false, false}}, S(setFallbackCodingAutomatico(b(v))), {{false, false}}},
      {"proteger_segredos_apis", G(protegerSegredosApis()), true, {{false, false}}, S(setProtegerSegredosApis(b(v))), {{false, false}}},
      {"som_terminar", G(somAoTerminar()), true, {{false, false}}},
      {"vibrar_terminar", G(vibrarAoTerminar()), true, {{false, false}}},
      // account and synchronisation
      {"active_provider", G(activeProviderId()), nullptr, {{"p1", "p1"}}, S(setActiveProvider(t(v))), {{"p2", "p2"}}},
      {"auto_sync", G(autoSync()), true, {{false, false}}, S(setAutoSync(b(v))), {{false, false}}},
      {"tempo_real", G(tempoReal()), true, {{false, false}}, S(setTempoReal(b(v))), {{false, false}}},
      {"last_sync", G(lastSync()), 0, {{1700000000000, 1700000000000}}, S(setLastSync(i(v))), {{0, 0}}},
      {"conta_local", G(contaLocal()), "", {{"ana@x.com", "ana@x.com"}}, S(setContaLocal(t(v))), {{"bia@x.com", "bia@x.com"}}},
      {"retrato_conta", G(retratoConta()), nullptr, {{"", nullptr}, {"[1]", nullptr}, {"{\"nome\":\"Ana\"}", {{"nome", "Ana"}}}},
       S(setRetratoConta(v.is_null() ? std::nullopt : std::optional<Json>(v))), {{{{"a", 1}}, "{\"a\":1}"}, {nullptr, ausente}}},
      {"id_aparelho", G(idAparelho()), "", {{"abc", "abc"}}, S(setIdAparelho(t(v))), {{"def", "def"}}},
      {"push_registro", nullptr, nullptr, {}, S(setPushRegistro()), {{nullptr, ""}}},
      {"chave_na_nuvem", G(chaveNaNuvem()), true, {{false, false}}, S(setChaveNaNuvem(b(v))), {{false, false}}},
      {"contar_uso_ia_local", G(contarUsoIaLocal()), false, {{true, true}}, S(setContarUsoIaLocal(b(v))), {{true, true}}},
      // projects, Git and work areas
      {"projetos", G(projetos()), nullptr, {{"[]", "[]"}}, S(setProjetos(t(v))), {{"[1]", "[1]"}}},
      {"projetos_em", G(projetosEm()), Json::object(), {{"{\"p\": 4}", {{"p", 4}}}}},
      {"projetos_apagados", G(projetosApagados()), Json::object(), {{"{\"p\": true}", Json::object()}}},
      {"isolamento_git", G(isolamentoGit()), false, {{true, true}}, S(setIsolamentoGit(b(v))), {{true, true}}},
      {"worktrees_limite", G(worktreesLimite()), 15, {{-3, 15}, {0, 15}, {500, 100}, {1, 1}, {40, 40}},
       S(setWorktreesLimite(i(v))), {{0, 15}, {-1, 15}, {101, 100}, {7, 7}}},
      {"worktrees_limpeza_automatica", G(worktreesLimpezaAutomatica()), true, {{false, false}}, S(setWorktreesLimpezaAutomatica(b(v))), {{false, false}}},
      {"worktrees_buscar_upstream", G(worktreesBuscarUpstream()), true, {{false, false}}, S(setWorktreesBuscarUpstream(b(v))), {{false, false}}},
      {"raiz_worktrees", G(raizWorktrees()), "", {{"/w", "/w"}}, S(setRaizWorktrees(t(v))), {{"  /srv/w  ", "/srv/w"}}},
      // background tasks and long missions
      {"tarefas_longas_ativas", G(tarefasLongasAtivas()), true, {{false, false}}, S(setTarefasLongasAtivas(b(v))), {{false, false}}},
      {"tarefa_longa_continuar_automaticamente", G(continuarTarefaLongaAutomaticamente()), true, {{false, false}},
       S(setContinuarTarefaLongaAutomaticamente(b(v))), {{false, false}}},
      {"tarefas_longas_simultaneas", G(maxTarefasLongasSimultaneas()), 4, {{20, 8}, {0, 1}, {3, 3}},
       S(setMaxTarefasLongasSimultaneas(i(v))), {{0, 1}, {9, 8}, {5, 5}}},
      {"tarefa_longa_duracao_minutos", G(duracaoMaximaTarefaLongaMinutos()), 480, {{10, 30}, {9999, 2880}},
       S(setDuracaoMaximaTarefaLongaMinutos(i(v))), {{29, 30}, {2881, 2880}}},
      {"tarefa_longa_orcamento_centavos", G(orcamentoTarefaLongaCentavos()), 0, {{-5, 0}, {2147483648LL, 1073741824}},
       S(setOrcamentoTarefaLongaCentavos(i(v))), {{-1, 0}, {1500, 1500}, {1073741825, 1073741824}}},
      {"tarefa_longa_perda_ssh", G(perdaSshTarefaLonga()), "aguardar", {{"pausar", "pausar"}, {"parar", "aguardar"}},
       S(setPerdaSshTarefaLonga(t(v))), {{"pausar", "pausar"}, {"parar", "aguardar"}}},
      {"tarefa_longa_perda_rede", G(perdaRedeTarefaLonga()), "aguardar", {{"pausar", "pausar"}, {"x", "aguardar"}},
       S(setPerdaRedeTarefaLonga(t(v))), {{"pausar", "pausar"}, {"", "aguardar"}}},
      {"tarefa_longa_politica_rede", G(politicaRedeTarefaLonga()), "permissoes", {{"bloqueada", "bloqueada"}, {"aberta", "permissoes"}},
       S(setPoliticaRedeTarefaLonga(t(v))), {{"bloqueada", "bloqueada"}, {"aberta", "permissoes"}}},
      {"tarefa_longa_reserva_disco_mb", G(reservaMinimaDiscoTarefaLongaMb()), 2048, {{1, 256}, {99999, 51200}},
       S(setReservaMinimaDiscoTarefaLongaMb(i(v))), {{255, 256}, {51201, 51200}}},
      {"tarefa_longa_cpu_por_tarefa_percentual", G(cpuMaximaPorTarefaLongaPercentual()), 90, {{10, 25}, {150, 100}},
       S(setCpuMaximaPorTarefaLongaPercentual(i(v))), {{24, 25}, {101, 100}}},
      {"tarefa_longa_memoria_por_tarefa_mb", G(memoriaMaximaPorTarefaLongaMb()), 4096, {{100, 512}, {100000, 65536}},
       S(setMemoriaMaximaPorTarefaLongaMb(i(v))), {{511, 512}, {65537, 65536}}},
      {"tarefa_longa_processos_por_tarefa", G(maxProcessosPorTarefaLonga()), 64, {{1, 4}, {1000, 512}},
       S(setMaxProcessosPorTarefaLonga(i(v))), {{3, 4}, {513, 512}}},
      {"tarefa_longa_processos_locais", G(maxProcessosLocaisTarefaLonga()), 4, {{0, 1}, {9, 8}},
       S(setMaxProcessosLocaisTarefaLonga(i(v))), {{0, 1}, {9, 8}}},
      // agent tools, extensions and integrations
      {"permissoes", G(permissoes()), nullptr, {{"{}", "{}"}}, S(setPermissoes(t(v))), {{"{\"a\":1}", "{\"a\":1}"}}},
      {"active_search_server", G(activeSearchServerId()), nullptr, {{"s1", "s1"}}, S(setActiveSearchServer(t(v))), {{"s2", "s2"}}},
      {"perfis_agente", G(perfisAgente()), nullptr, {{"[]", "[]"}}, S(setPerfisAgente(t(v))), {{"[2]", "[2]"}}},
      {"area_trabalho", G(areaTrabalho()), nullptr, {{"{\"c\":{}}", {{"c", Json::object()}}}, {"[]", nullptr}},
       S(setAreaTrabalho(v)), {{{{"z", 1}}, "{\"z\":1}"}}},
      {"mcp_conta_dona", G(mcpContaDona()), "", {{"a@b.c", "a@b.c"}}, S(setMcpContaDona(t(v))), {{"a@b.c", "a@b.c"}, {"", ausente}}},
      {"mcp_conversas", G(mcpsPorConversa()), Json::object(),
       {{"{\"c1\": [\"git\", 3], \"c2\": null}", {{"c1", {"git", "3"}}, {"c2", Json::array()}}}, {"{\"c1\": \"git\"}", Json::object()},
        {"{\"c1\": \"git\", \"c2\": [\"a\"]}", {{"c2", {"a"}}}}},
       S(setMcpsPorConversa(QMap<QString, QStringList>{{"c", l(v)}})), {{Json::array({"x"}), "{\"c\":[\"x\"]}"}}},
      {"mcp_cravados", G(mcpsCravados()), Json::object(), {{"{\"c\": [\"a\"]}", {{"c", {"a"}}}}}},
      {"mcp_conversas_legadas", G(mcpConversasLegadas()), nullptr, {{Json::array({"c1"}), Json::array({"c1"})}},
       S(setMcpConversasLegadas(l(v))), {{Json::array({"c2"}), Json::array({"c2"})}}},
      {"mcp_categorias", G(categoriasMcp()), Json::object(), {{"{\"git\": \"código\", \"n\": 1}", {{"git", "código"}, {"n", "1"}}}, {"x", Json::object()}},
       S(setCategoriasMcp(QMap<QString, QString>{{"git", t(v)}})), {{"dev", "{\"git\":\"dev\"}"}}},
      {"casa_ja_oferecida", nullptr, nullptr, {}, S(setCasaJaOferecida()), {{nullptr, true}}},
      {"metricas_coding", G(metricasCoding()), true, {{false, false}}, S(setMetricasCoding(b(v))), {{false, false}}},
      {"metricas_coding_sincronizadas", G(metricasCodingSincronizadas()), false, {{true, true}},
       S(setMetricasCodingSincronizadas(b(v))), {{true, true}}},
      {"metricas_coding_eventos", G(eventosMetricasCoding()), nullptr, {{"[]", "[]"}}, S(setEventosMetricasCoding(t(v))), {{"[1]", "[1]"}}},
      {"destino_previa", G(destinoPrevia()), "vexora", {{"edge", "edge"}, {"navegadorPadrao", "navegadorPadrao"}, {"firefox", "vexora"}},
       S(setDestinoPrevia(t(v))), {{"chrome", "chrome"}, {"firefox", "vexora"}}},
      {"sincronizar_importacoes", G(sincronizarImportacoes()), false, {{true, true}}, S(setSincronizarImportacoes(b(v))), {{true, true}}},
      {"fontes_importacao_sincronizadas", G(fontesDeImportacaoSincronizadas()), Json::array(),
       {{Json::array({"b", " ", "a", "b"}), Json::array({"a", "b"})}},
       S(setFontesDeImportacaoSincronizadas(l(v))), {{Json::array({" zeta ", "", "alfa", "zeta"}), Json::array({"alfa", "zeta"})}}},
      {"cofre_obsidian", G(cofreObsidian()), "", {{"/notas", "/notas"}}, S(setCofreObsidian(t(v))), {{"", ""}}},
      {"integracao_navegador_ativa", G(integracaoNavegadorAtiva()), true, {{false, false}}, S(setIntegracaoNavegadorAtiva(b(v))), {{false, false}}},
      {"politica_sites_navegador", G(politicaSitesNavegador()), "perguntar", {{"todos", "todos"}, {"nenhum", "perguntar"}},
       S(setPoliticaSitesNavegador(t(v))), {{"todos", "todos"}, {"x", "perguntar"}}},
      {"sites_bloqueados_navegador", G(sitesBloqueadosNavegador()), Json::array(), {},
       S(setSitesBloqueadosNavegador(l(v))), {{lista300(), primeiros200()}, {Json::array({" A.com", "a.COM", " "}), Json::array({"a.com"})}}},
      {"chaves_conhecidas", G(chavesConhecidas()), nullptr, {{"{}", "{}"}}, S(setChavesConhecidas(t(v))), {{"{\"h:22\":{}}", "{\"h:22\":{}}"}}},
      {"mcp_servidores", G(servidoresMcp()), nullptr, {{"[]", "[]"}}},
      {"providers", [](Store &s) -> Json { return Json(s.loadProviders().size()); }, 0, {{"", 0}, {"[{\"id\":\"a\"}]", 1}}},
      {"search_servers", [](Store &s) -> Json { Json a = Json::array(); for (auto &o : s.loadSearchServers()) a.push_back(o); return a; },
       Json::array(), {{"[{\"id\":\"s\"}, 3, \"x\"]", Json::array({{{"id", "s"}}})}, {"{", Json::array()}}},
      {"mcp_fila_sync", [](Store &s) -> Json { Json a = Json::array(); for (auto &o : s.filaSyncMcp()) a.push_back(o); return a; },
       Json::array(), {{"[{\"id\":1}, 2]", Json::array({{{"id", 1}}})}}},
  };
  // The table lives until the program ends, so the references taken by the loop in the test stay
  // valid.
  return linhas;
}

#undef G
#undef S

} // namespace

class PreferenciasTest : public ComStore {};

TEST_F(PreferenciasTest, CadaChaveComPadraoNormalizacaoELimites) {
  for (const auto &c : tabela()) {
    // Adds the key to each failure message; without it, a failed comparison in this shared loop
    // would not tell which row it belongs to.
    SCOPED_TRACE(c.chave);
    const QString chave = QString::fromLatin1(c.chave);
    if (c.ler) {
      // A new store is not empty: the personality migration has already written "personalidade".
      // Removing the key first makes sure that the default is what gets measured.
      rodar(store->remover(chave));
      EXPECT_EQ(c.ler(*store), c.padrao) << "padrão";
      for (const auto &[guardado, lido] : c.guardadoLido) {
        // gravar writes the raw value past the setter, so the getter alone must cope with it, for
        // instance with "1.5" as a text, which reads as 1.0.
        rodar(store->gravar(chave, guardado));
        EXPECT_EQ(c.ler(*store), lido) << "guardado " << guardado.dump();
      }
    }
    if (c.escrever) {
      for (const auto &[entrada, guardado] : c.escritoGuardado) {
        // Puts a known value in place before each write. A setter that does nothing would leave
        // "antes" behind and fail, and where ausente is expected there is something that must
        // really be removed.
        rodar(store->gravar(chave, "antes"));
        rodar(c.escrever(*store, entrada));
        // Looks at the stored value rather than the getter, because a getter that limits or
        // normalises would hide what was written.
        const auto v = store->valor(chave);
        if (guardado == ausente) EXPECT_FALSE(v.has_value()) << "entrada " << entrada.dump();
        else {
          ASSERT_TRUE(v.has_value()) << "entrada " << entrada.dump();
          EXPECT_EQ(*v, guardado) << "entrada " << entrada.dump();
        }
      }
    }
  }
}

TEST_F(PreferenciasTest, ModoWebAntigoEEscritaDosDois) {
  // Only the older yes-or-no key is set, with no "def_web_mode" beside it, so the mode is derived
  // from it: true becomes "on".
  rodar(store->gravar(QStringLiteral("def_web"), true));
  EXPECT_EQ(store->defaultWebMode(), QStringLiteral("on"));
  EXPECT_TRUE(store->defaultWeb());
  rodar(store->setDefaultWebMode(QStringLiteral("off")));
  // Writing the mode also writes the older key, so code that reads the yes-or-no value stays in
  // step.
  EXPECT_EQ(store->valor(QStringLiteral("def_web")), Json(false));
  EXPECT_FALSE(store->defaultWeb());
  rodar(store->setDefaultWebMode(QStringLiteral("auto")));
  // A yes-or-no value has no room for "auto", so it is stored as true, like "on".
  EXPECT_EQ(store->valor(QStringLiteral("def_web")), Json(true));
}

TEST_F(PreferenciasTest, ValoresSobrevivemComSeusTipos) {
  // A whole number held as a double is the case at risk: written as 1 it would come back as an
  // integer. The type check after the reopening guards against that.
  rodar(store->setFontScale(1.0));
  rodar(store->setVersaoNovaAvisada(12));
  rodar(store->setSendOnEnter(false));
  rodar(store->setPastas({QStringLiteral("Trabalho"), QStringLiteral("Casa")}));
  // The accent and the emoji, which takes four bytes in UTF-8 and two QChars, check the text
  // conversion in both directions.
  rodar(store->setLocalName(QStringLiteral("Zoë 😀")));
  // Attached after the five writes above, so the count of one belongs to setIdioma alone.
  QSignalSpy espiao(store.get(), &Store::mudou);
  rodar(store->setIdioma(QStringLiteral("es")));
  EXPECT_EQ(espiao.count(), 1);
  reabrir();
  EXPECT_TRUE(store->valor(QStringLiteral("font_scale"))->is_number_float());
  EXPECT_TRUE(store->valor(QStringLiteral("versao_nova_avisada"))->is_number_integer());
  EXPECT_EQ(store->fontScale(), 1.0);
  EXPECT_EQ(store->versaoNovaAvisada(), 12);
  EXPECT_FALSE(store->sendOnEnter());
  EXPECT_EQ(store->pastas(), (QStringList{QStringLiteral("Trabalho"), QStringLiteral("Casa")}));
  EXPECT_EQ(store->localName(), QStringLiteral("Zoë 😀"));
  EXPECT_EQ(store->idioma(), QStringLiteral("es"));
  // Read from the file itself: the values sit under "valores", next to the version number of the
  // document.
  const Json doc = documento();
  EXPECT_EQ(doc["versao"], Store::versaoDoDocumento);
  EXPECT_EQ(doc["valores"]["idioma"], "es");
}

TEST_F(PreferenciasTest, DuasEscritasSeguidasDeixamAUltima) {
  // Both tasks exist before either is waited for, so the second write is asked for while the first
  // may still be running.
  auto a = store->setLocalName(QStringLiteral("um"));
  auto b = store->setLocalName(QStringLiteral("dois"));
  // The new name can be read before any waiting: a setter changes the memory at the call, and the
  // task stands for the save.
  EXPECT_EQ(store->localName(), QStringLiteral("dois"));
  rodar(std::move(a));
  rodar(std::move(b));
  // After the reopening the file decides. Had the first save landed last, "um" would come back.
  reabrir();
  EXPECT_EQ(store->localName(), QStringLiteral("dois"));
}

TEST_F(PreferenciasTest, DocumentoIlegivelFicaGuardadoEComecaVazio) {
  rodar(store->setLocalName(QStringLiteral("Ana")));
  // Waits until the store has finished writing; a late save could otherwise replace the damaged
  // text that is put into the file next.
  rodar(store->gravado());
  const QString caminho = store->caminhoDoArquivo();
  {
    // The block closes the file at its end, so the bytes are on disk before the store opens it
    // again.
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Cut off in the middle of a text, as after an interrupted write, so the whole document fails
    // to parse and not just one value.
    f.write("{\"versao\":1,\"valores\":{\"local_name\":\"An");
  }
  reabrir();
  EXPECT_EQ(store->localName(), QString());
  // The unreadable document is kept under a name of its own, and the comparison below requires it
  // unchanged, byte for byte.
  const auto copias = QDir(suporte()).entryList({QStringLiteral("preferencias.json.corrupt-*")});
  ASSERT_EQ(copias.size(), 1);
  QFile copia(suporte(copias.first()));
  ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
  EXPECT_EQ(copia.readAll(), QByteArray("{\"versao\":1,\"valores\":{\"local_name\":\"An"));
  // The log is flushed first; the entry about the unreadable document is then looked up in the
  // file.
  LogLocal::instance().esvaziar();
  QFile log(QDir(LogLocal::pasta()).filePath(QStringLiteral("vexora.jsonl")));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(log.readAll().contains("preferencias_ilegiveis"));
  // The next write starts a sound document.
  rodar(store->setLocalName(QStringLiteral("Bia")));
  reabrir();
  EXPECT_EQ(store->localName(), QStringLiteral("Bia"));
}

TEST_F(PreferenciasTest, MapaComUmValorRuimGuardaOsLegiveisNaProximaGravacao) {
  // Here the document is sound and one value inside the map is not: "ontem" cannot be read as a
  // time, so "c:2" is left out and the other two remain.
  const std::string guardado = R"({"c:1": 10, "c:2": "ontem", "c:3": 30})";
  rodar(store->gravar(QStringLiteral("conversas_apagadas"), guardado));
  auto apagadas = store->conversasApagadas();
  EXPECT_EQ(apagadas, (QMap<QString, qint64>{{"c:1", 10}, {"c:3", 30}}));
  apagadas.insert(QStringLiteral("c:4"), 40);
  // The usual cycle of reading, adding and saving. It writes three entries and drops "c:2" for
  // good, which is the moment when the old text has to be set aside.
  rodar(store->setConversasApagadas(apagadas));
  reabrir();
  EXPECT_EQ(store->conversasApagadas(), (QMap<QString, qint64>{{"c:1", 10}, {"c:3", 30}, {"c:4", 40}}));
  // The text that held the unreadable entry is kept aside once.
  const QStringList aparte = QDir(suporte(QStringLiteral("preferencias-ilegiveis"))).entryList(QDir::Files);
  // One file and no more, although the map was also read before the save and again after the
  // reopening.
  ASSERT_EQ(aparte.size(), 1);
  QFile f(suporte(QStringLiteral("preferencias-ilegiveis/") + aparte.first()));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll().toStdString(), guardado);
}

TEST_F(PreferenciasTest, MigracaoDaPersonalidadeUmaVez) {
  // Recreates a profile from before the migration: a prompt, no personality and no mark. Opening
  // the fixture's store already ran the migration, so its mark and its result must be removed, or
  // the reopening would skip it.
  rodar(store->gravar(QStringLiteral("system_prompt"), "  seja direto  "));
  rodar(store->remover(QStringLiteral("personalidade_migrada_v1")));
  rodar(store->remover(QStringLiteral("personalidade")));
  reabrir();
  EXPECT_EQ(store->valor(QStringLiteral("personalidade")), Json("personalizada"));
  // The copy is trimmed, while "system_prompt" keeps its blanks, as checked below: the migration
  // copies the old text and leaves it in place.
  EXPECT_EQ(store->valor(QStringLiteral("personalidade_prompt")), Json("seja direto"));
  EXPECT_EQ(store->valor(QStringLiteral("personalidade_migrada_v1")), Json(true));
  EXPECT_EQ(store->globalSystemPrompt(), QStringLiteral("  seja direto  "));
  // Choosing another tone and reopening shows that the mark works. A second run would find the
  // prompt still there and set "personalizada" again.
  rodar(store->setPersonalidade(TomPersonalidade::fria));
  reabrir();
  EXPECT_EQ(store->personalidade(), TomPersonalidade::fria);
}

TEST_F(PreferenciasTest, MigracaoSemPromptEscolheAmigavel) {
  // A fresh installation ran the migration at `init`.
  EXPECT_EQ(store->valor(QStringLiteral("personalidade")), Json("amigavel"));
  // Without an old prompt there is nothing to copy, so the key stays absent and the getter can go
  // on answering with the standard text.
  EXPECT_FALSE(store->contem(QStringLiteral("personalidade_prompt")));
}

TEST_F(PreferenciasTest, InstrucaoVemDoServicoDePersonalidade) {
  // With no callback set, the answer is an empty text, even though a tone is already stored.
  EXPECT_EQ(store->instrucaoDePersonalidade(), QString());
  rodar(store->setPersonalidade(TomPersonalidade::personalizada));
  rodar(store->setPersonalidadePersonalizada(QStringLiteral("curto")));
  store->promptDaPersonalidade = [](TomPersonalidade t, const QString &p) -> QString {
    return nomeDe(t) + QLatin1Char(':') + p;
  };
  EXPECT_EQ(store->instrucaoDePersonalidade(), QStringLiteral("personalizada:curto"));
}
