/*
 * Gives the program a typed face over one flat key/value document and a separate vault for
 * secrets. The inline getters name a key and a default and go through a few generic readers such
 * as lerBool, lerInt and lerTexto; the inline setters return the task of gravar, or of a private
 * helper that first packs or limits the value. Getters answer at once from shared memory, while
 * changes and vault access are tasks to await. `init` has to complete first, because until then
 * the in-memory document is an empty object. Counters, a busy flag and a signal tie the changes in
 * memory to the writes on disk.
 */
#pragma once

#include "data/preferencias/cofre_seguro.h"
#include "data/base/json.h"
#include "data/registros/provider_profile.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

enum class ThemeMode { system, light, dark };
enum class TomPersonalidade { amigavel, profissional, direta, fria, personalizada };

// The result is a bare enumerator with no empty state, so a caller cannot tell from it alone
// whether the name was recognised. nomeDe goes the other way; the two must be extended together
// when a tone is added, or a stored name would stop reading back as the tone it came from.
TomPersonalidade tomPersonalidadeDe(const QString &nome);
QString nomeDe(TomPersonalidade t);

// The preference document could not be written: the values are only in memory.
class ErroDeGravacao : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A value handed to the store that breaks its format (executor channels).
class FormatoInvalido : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A paired executor channel with its shared secret and the conversation it
// was accepted for (empty for a channel stored before that was kept).
struct CanalExecutor {
  // Needs its initialiser because an integer member would otherwise hold an indeterminate value,
  // while the QStrings start empty by themselves. It is also the first member, so aggregate
  // initialisation takes expiry, id, secret, conversation, whereas salvarCanalExecutor takes id,
  // secret, expiry, conversation. The three texts in a row can be swapped without the compiler
  // noticing.
  qint64 expiraEm = 0;
  QString id;
  QString segredo;
  QString conversaId;
};

// The keeper of settings and secrets. Settings live in one JSON document in the
// application-support folder, loaded whole at `init` and answered from memory;
// every change is written through to disk. Secrets live only in the vault;
// records in the settings carry at most a mark that a secret exists.
class Store : public QObject {
  Q_OBJECT
public:
  // An empty folder means Pastas::atuais().suporte at `init`; no vault means
  // the operating system's.
  explicit Store(QString pasta = {}, std::shared_ptr<CofreSeguro> cofre = nullptr);
  // The shared store for ordinary use. The constructor is public as well, so a separate Store with
  // its own folder and vault can exist beside this one; it has its own memory and counters, and
  // changes in one are not seen by the getters of the other.
  static Store &instance();

  // Await this before trusting a getter. `_valores` begins as an empty object and the getters are
  // const, so an earlier call does not load the document itself: sendOnEnter() would give its
  // default, true, even if the file on disk says false.
  QCoro::Task<void> init();
  QString caminhoDoArquivo() const { return _arquivo; }
  // Completes when every change made so far is on disk.
  QCoro::Task<void> gravado();
  // The same, for a change that must not pass for saved when it is only in
  // memory: fails (ErroDeGravacao) when the newest write of the document
  // failed.
  QCoro::Task<void> gravadoSemFalha();

  static QString textoPadraoPersonalidade();
  static constexpr int versaoDoDocumento = 1;

  // --- raw access, for the keys other services keep here directly ---------
  bool contem(const QString &chave) const;
  std::optional<Json> valor(const QString &chave) const;
  // `padrao` comes from the call site and a const reader does not store it. Changing the default
  // in an accessor therefore changes the behaviour for everyone who has no value stored under that
  // key, and code that reads the same key directly has to pass the same default to agree with the
  // accessor.
  bool lerBool(const QString &chave, bool padrao) const;
  qint64 lerInt(const QString &chave, qint64 padrao) const;
  double lerReal(const QString &chave, double padrao) const;
  // The empty optional is how "no text stored" reaches the caller. Accessors such as idioma()
  // flatten it to an empty string with value_or, while janela() and projetos() pass it on, so
  // their callers can still tell a setting that was never made from one saved as empty text.
  std::optional<QString> lerTexto(const QString &chave) const;
  std::optional<QStringList> lerLista(const QString &chave) const;
  // Key and value are taken by copy because a task can outlive the statement that called it; a
  // reference parameter could dangle after the first suspension. QCoro tasks start running when
  // called, so the work begins even if the result is not awaited, but a caller that drops the task
  // does not learn how it ended.
  QCoro::Task<void> gravar(QString chave, Json valor);
  QCoro::Task<void> remover(QString chave);

  // --- secrets --------------------------------------------------------------
  QCoro::Task<std::optional<QString>> readKey(QString id);
  QCoro::Task<void> writeKey(QString id, QString valor);
  QCoro::Task<void> deleteKey(QString id);
  QCoro::Task<std::optional<QString>> readSearchKey(QString id);
  QCoro::Task<void> writeSearchKey(QString id, QString valor);
  QCoro::Task<void> deleteSearchKey(QString id);
  QCoro::Task<void> gravarSegredo(QString nome, QString valor);
  // The pairing token of a project shared by another device, by the
  // project's stable identity; an empty token removes it.
  QCoro::Task<std::optional<QString>> lerFichaDeProjeto(QString identidade);
  QCoro::Task<void> gravarFichaDeProjeto(QString identidade, QString ficha);
  // For services that read their own entries directly and must tell a failed
  // read from a missing entry (the messenger). Writes go through `Store`.
  CofreSeguro &cofre() const { return *_cofre; }

  // --- window, appearance and start ---------------------------------------
  ThemeMode themeMode() const;
  QCoro::Task<void> setThemeMode(ThemeMode m);
  // The text scale within the settings slider's range; a stored value that
  // is not a number reads as 1.
  double fontScale() const;
  // Passes `v` to gravar unchanged; the range belongs to the reading side, in fontScale(). Code
  // that reads "font_scale" directly from the document therefore sees the unlimited number and
  // should use fontScale() instead.
  QCoro::Task<void> setFontScale(double v) { return gravar(QStringLiteral("font_scale"), v); }
  QString idioma() const { return lerTexto(QStringLiteral("idioma")).value_or(QString()); }
  QCoro::Task<void> setIdioma(QString v) { return _texto(QStringLiteral("idioma"), v); }
  std::optional<QString> janela() const { return lerTexto(QStringLiteral("janela")); }
  QCoro::Task<void> setJanela(QString v) { return _texto(QStringLiteral("janela"), v); }
  bool fecharNaBandeja() const { return lerBool(QStringLiteral("fechar_na_bandeja"), true); }
  QCoro::Task<void> setFecharNaBandeja(bool v) { return gravar(QStringLiteral("fechar_na_bandeja"), v); }
  bool pulaBoasVindas() const { return lerBool(QStringLiteral("pula_boasvindas"), false); }
  // A one-way mark: there is no parameter, and the only value written is true.
  // setFaxinaDuplicadasFeita and setCasaJaOferecida work alike. Going back to the unset state
  // takes `remover` or a direct `gravar` with the key.
  QCoro::Task<void> setPulaBoasVindas() { return gravar(QStringLiteral("pula_boasvindas"), true); }
  bool avisosDesktop() const { return lerBool(QStringLiteral("avisos_desktop"), true); }
  QCoro::Task<void> setAvisosDesktop(bool v) { return gravar(QStringLiteral("avisos_desktop"), v); }
  bool autoUpdate() const { return lerBool(QStringLiteral("auto_update"), true); }
  QCoro::Task<void> setAutoUpdate(bool v) { return gravar(QStringLiteral("auto_update"), v); }
  qint64 versaoNovaAvisada() const { return lerInt(QStringLiteral("versao_nova_avisada"), 0); }
  QCoro::Task<void> setVersaoNovaAvisada(qint64 v) { return gravar(QStringLiteral("versao_nova_avisada"), v); }

  // --- conversation view and composer -------------------------------------
  QString layoutDaConversa() const;
  QCoro::Task<void> setLayoutDaConversa(QString v);
  QString densidadeDaConversa() const;
  QCoro::Task<void> setDensidadeDaConversa(QString v);
  QString estiloDosLinksDaConversa() const;
  QCoro::Task<void> setEstiloDosLinksDaConversa(QString v);
  QString tamanhoDosCartoesDeFontes() const;
  QCoro::Task<void> setTamanhoDosCartoesDeFontes(QString v);
  bool mostrarCartoesDeFontes() const { return lerBool(QStringLiteral("mostrar_cartoes_de_fontes"), true); }
  QCoro::Task<void> setMostrarCartoesDeFontes(bool v) { return gravar(QStringLiteral("mostrar_cartoes_de_fontes"), v); }
  bool showReasoning() const { return lerBool(QStringLiteral("show_reasoning"), true); }
  QCoro::Task<void> setShowReasoning(bool v) { return gravar(QStringLiteral("show_reasoning"), v); }
  bool sendOnEnter() const { return lerBool(QStringLiteral("send_on_enter"), true); }
  QCoro::Task<void> setSendOnEnter(bool v) { return gravar(QStringLiteral("send_on_enter"), v); }
  bool acompanharResposta() const { return lerBool(QStringLiteral("acompanhar_resposta"), true); }
  QCoro::Task<void> setAcompanharResposta(bool v) { return gravar(QStringLiteral("acompanhar_resposta"), v); }
  bool recolherFerramentasConcluidas() const { return lerBool(QStringLiteral("recolher_ferramentas_concluidas"), true); }
  QCoro::Task<void> setRecolherFerramentasConcluidas(bool v) { return gravar(QStringLiteral("recolher_ferramentas_concluidas"), v); }
  bool lateralRecolhida() const { return lerBool(QStringLiteral("lateral_recolhida"), false); }
  QCoro::Task<void> setLateralRecolhida(bool v) { return gravar(QStringLiteral("lateral_recolhida"), v); }
  QCoro::Task<void> setLateralMovel(QString v);
  QString localName() const { return lerTexto(QStringLiteral("local_name")).value_or(QString()); }
  QCoro::Task<void> setLocalName(QString v) { return _texto(QStringLiteral("local_name"), v); }

  // --- conversation list, folders and synchronised bookkeeping -------------
  std::optional<QString> activeConversationId() const { return lerTexto(QStringLiteral("active_conversation")); }
  // The optional lets the caller say that no conversation is active, matching
  // activeConversationId(), which can return nothing. An empty QString is a different argument
  // from an empty optional, so pass std::nullopt to mean "none". setRetratoConta follows the same
  // pattern for the account snapshot.
  QCoro::Task<void> setActiveConversation(std::optional<QString> id);
  std::optional<QString> agrupamentoSalvo() const { return lerTexto(QStringLiteral("agrupamento")); }
  QCoro::Task<void> setAgrupamento(QString v) { return _texto(QStringLiteral("agrupamento"), v); }
  QString estiloLista() const;
  QCoro::Task<void> setEstiloLista(QString v);
  QStringList gruposRecolhidos() const { return _lista(QStringLiteral("grupos_recolhidos")); }
  QCoro::Task<void> setGruposRecolhidos(QStringList v);
  // The key does not match the method's name. Keys are the format on disk, so renaming one along
  // with its method would leave the list in existing documents unread, and the getter would return
  // an empty list.
  QStringList pastas() const { return _lista(QStringLiteral("pastas_zade")); }
  QCoro::Task<void> setPastas(QStringList v) { return _gravarLista(QStringLiteral("pastas_zade"), v); }
  // The folder list, this map and pastasApagadas sit under three separate keys with a setter each.
  // Nothing in these accessors ties them together, so a caller that adds, renames or deletes a
  // folder has to update each of the three that the change touches. The projects below are split
  // in the same way.
  QMap<QString, qint64> pastasEm() const { return _mapa(QStringLiteral("pastas_em")); }
  QCoro::Task<void> setPastasEm(QMap<QString, qint64> m) { return _gravarMapa(QStringLiteral("pastas_em"), m); }
  QMap<QString, qint64> pastasApagadas() const { return _mapa(QStringLiteral("pastas_apagadas")); }
  QCoro::Task<void> setPastasApagadas(QMap<QString, qint64> m) { return _gravarMapa(QStringLiteral("pastas_apagadas"), m); }
  QStringList ordemPastas() const { return _lista(QStringLiteral("ordem_pastas")); }
  QCoro::Task<void> setOrdemPastas(QStringList v) { return _gravarLista(QStringLiteral("ordem_pastas"), v); }
  qint64 ordemPastasEm() const { return lerInt(QStringLiteral("ordem_pastas_em"), 0); }
  QCoro::Task<void> setOrdemPastasEm(qint64 v) { return gravar(QStringLiteral("ordem_pastas_em"), v); }
  QMap<QString, QString> resumosConversas() const;
  QCoro::Task<void> setResumosConversas(QMap<QString, QString> m);
  QMap<QString, qint64> conversasApagadas() const { return _mapa(QStringLiteral("conversas_apagadas")); }
  QCoro::Task<void> setConversasApagadas(QMap<QString, qint64> m) { return _gravarMapa(QStringLiteral("conversas_apagadas"), m); }
  QMap<QString, qint64> conversasAusentesNoServidor() const { return _mapa(QStringLiteral("conversas_ausentes_servidor")); }
  QCoro::Task<void> setConversasAusentesNoServidor(QMap<QString, qint64> m) { return _gravarMapa(QStringLiteral("conversas_ausentes_servidor"), m); }
  // The whole key, digits included, identifies this mark. Under any other key the getter would
  // find nothing and fall back to false, which makes the step look as if it had not been done yet.
  bool faxinaDuplicadasFeita() const { return lerBool(QStringLiteral("faxina_duplicadas_6_75_317"), false); }
  QCoro::Task<void> setFaxinaDuplicadasFeita() { return gravar(QStringLiteral("faxina_duplicadas_6_75_317"), true); }

  // --- new conversations, assistant and turn behaviour ----------------------
  QString defaultThinking() const { return lerTexto(QStringLiteral("def_thinking")).value_or(QStringLiteral("auto")); }
  QCoro::Task<void> setDefaultThinking(QString v) { return _texto(QStringLiteral("def_thinking"), v); }
  QString defaultWebMode() const;
  QCoro::Task<void> setDefaultWebMode(QString modo);
  // Derived from the mode and not stored, so it cannot disagree with defaultWebMode(). Only the
  // exact text "off" gives false; any other mode counts as on, so a new mode added later is on by
  // default. To change the answer, call setDefaultWebMode.
  bool defaultWeb() const { return defaultWebMode() != QLatin1String("off"); }
  bool defaultQb() const { return lerBool(QStringLiteral("def_qb"), false); }
  QCoro::Task<void> setDefaultQb(bool v) { return gravar(QStringLiteral("def_qb"), v); }
  // Has no setter of its own, like globalSystemPrompt, memoriaCada, autoCompact, compactLimit,
  // somAoTerminar and vibrarAoTerminar. A value other than the default comes from the loaded
  // document or from a raw `gravar` with the same key.
  bool defaultVision() const { return lerBool(QStringLiteral("def_vision"), true); }
  QString globalSystemPrompt() const { return lerTexto(QStringLiteral("system_prompt")).value_or(QString()); }
  TomPersonalidade personalidade() const;
  QCoro::Task<void> setPersonalidade(TomPersonalidade t);
  QString personalidadePersonalizada() const;
  QCoro::Task<void> setPersonalidadePersonalizada(QString v);
  // Made by the personality service, which sets `promptDaPersonalidade`.
  QString instrucaoDePersonalidade() const;
  // Starts empty, and calling an empty std::function throws std::bad_function_call, so it has to
  // be set or tested before use. Being a plain callable, it spares this header an include of the
  // service. Whatever the callable captures must stay alive for as long as the store may call it.
  std::function<QString(TomPersonalidade, const QString &)> promptDaPersonalidade;
  bool titulosAutomaticos() const { return lerBool(QStringLiteral("titulos_automaticos"), true); }
  QCoro::Task<void> setTitulosAutomaticos(bool v) { return gravar(QStringLiteral("titulos_automaticos"), v); }
  bool memoriaAtiva() const { return lerBool(QStringLiteral("memoria_ativa"), true); }
  QCoro::Task<void> setMemoriaAtiva(bool v) { return gravar(QStringLiteral("memoria_ativa"), v); }
  // Read with a default of 8 but without bounds, unlike the long-task limits further down, which
  // go through _intLimitado. The same holds for compactLimit and its 12000. Code that uses these
  // numbers should not rely on a range that is not enforced here.
  qint64 memoriaCada() const { return lerInt(QStringLiteral("memoria_cada"), 8); }
  qint64 memoriaContador() const { return lerInt(QStringLiteral("memoria_contador"), 0); }
  QCoro::Task<void> setMemoriaContador(qint64 v) { return gravar(QStringLiteral("memoria_contador"), v); }
  bool autoCompact() const { return lerBool(QStringLiteral("auto_compact"), true); }
  qint64 compactLimit() const { return lerInt(QStringLiteral("compact_limit"), 12000); }
  bool fallbackCodingAutomatico() const { return lerBool(QStringLiteral("fallback_coding_automatico"), true); }
  QCoro::Task<void> setFallbackCodingAutomatico(bool v) { return gravar(QStringLiteral("fallback_coding_automatico"), v); }
  bool protegerSegredosApis() const { return lerBool(QStringLiteral("proteger_segredos_apis"), true); }
  QCoro::Task<void> setProtegerSegredosApis(bool v) { return gravar(QStringLiteral("proteger_segredos_apis"), v); }
  bool somAoTerminar() const { return lerBool(QStringLiteral("som_terminar"), true); }
  bool vibrarAoTerminar() const { return lerBool(QStringLiteral("vibrar_terminar"), true); }

  // --- account and synchronisation -----------------------------------------
  QList<ProviderProfile> loadProviders() const;
  QCoro::Task<void> saveProviders(QList<ProviderProfile> lista);
  std::optional<QString> activeProviderId() const { return lerTexto(QStringLiteral("active_provider")); }
  QCoro::Task<void> setActiveProvider(QString id) { return _texto(QStringLiteral("active_provider"), id); }
  bool autoSync() const { return lerBool(QStringLiteral("auto_sync"), true); }
  QCoro::Task<void> setAutoSync(bool v) { return gravar(QStringLiteral("auto_sync"), v); }
  bool tempoReal() const { return lerBool(QStringLiteral("tempo_real"), true); }
  QCoro::Task<void> setTempoReal(bool v) { return gravar(QStringLiteral("tempo_real"), v); }
  // Gives 0 when nothing is stored, so a missing value and a stored 0 look the same to the caller.
  // Where that difference matters, ask contem("last_sync") first.
  qint64 lastSync() const { return lerInt(QStringLiteral("last_sync"), 0); }
  QCoro::Task<void> setLastSync(qint64 v) { return gravar(QStringLiteral("last_sync"), v); }
  QString contaLocal() const { return lerTexto(QStringLiteral("conta_local")).value_or(QString()); }
  QCoro::Task<void> setContaLocal(QString v) { return _texto(QStringLiteral("conta_local"), v); }
  std::optional<Json> retratoConta() const;
  QCoro::Task<void> setRetratoConta(std::optional<Json> retrato);
  QString idAparelho() const { return lerTexto(QStringLiteral("id_aparelho")).value_or(QString()); }
  QCoro::Task<void> setIdAparelho(QString v) { return _texto(QStringLiteral("id_aparelho"), v); }
  // Takes no value: it writes an empty text under the key and does not remove the key. After it,
  // the key is still part of the document, which is not the state that `remover` leaves behind.
  QCoro::Task<void> setPushRegistro() { return _texto(QStringLiteral("push_registro"), QString()); }
  bool chaveNaNuvem() const { return lerBool(QStringLiteral("chave_na_nuvem"), true); }
  QCoro::Task<void> setChaveNaNuvem(bool v) { return gravar(QStringLiteral("chave_na_nuvem"), v); }
  bool contarUsoIaLocal() const { return lerBool(QStringLiteral("contar_uso_ia_local"), false); }
  QCoro::Task<void> setContarUsoIaLocal(bool v) { return gravar(QStringLiteral("contar_uso_ia_local"), v); }

  // --- projects, Git and work areas -----------------------------------------
  std::optional<QString> projetos() const { return lerTexto(QStringLiteral("projetos")); }
  // The text goes through as it comes, without parsing; its format belongs to the service that
  // writes it. permissoes, perfisAgente, eventosMetricasCoding and chavesConhecidas are handled
  // the same way, so a malformed text is not noticed by these setters and surfaces only when its
  // reader parses it.
  QCoro::Task<void> setProjetos(QString v) { return _texto(QStringLiteral("projetos"), v); }
  QMap<QString, qint64> projetosEm() const { return _mapa(QStringLiteral("projetos_em")); }
  QCoro::Task<void> setProjetosEm(QMap<QString, qint64> m) { return _gravarMapa(QStringLiteral("projetos_em"), m); }
  QMap<QString, qint64> projetosApagados() const { return _mapa(QStringLiteral("projetos_apagados")); }
  QCoro::Task<void> setProjetosApagados(QMap<QString, qint64> m) { return _gravarMapa(QStringLiteral("projetos_apagados"), m); }
  bool isolamentoGit() const { return lerBool(QStringLiteral("isolamento_git"), false); }
  QCoro::Task<void> setIsolamentoGit(bool v) { return gravar(QStringLiteral("isolamento_git"), v); }
  qint64 worktreesLimite() const;
  QCoro::Task<void> setWorktreesLimite(qint64 v);
  bool worktreesLimpezaAutomatica() const { return lerBool(QStringLiteral("worktrees_limpeza_automatica"), true); }
  QCoro::Task<void> setWorktreesLimpezaAutomatica(bool v) { return gravar(QStringLiteral("worktrees_limpeza_automatica"), v); }
  bool worktreesBuscarUpstream() const { return lerBool(QStringLiteral("worktrees_buscar_upstream"), true); }
  QCoro::Task<void> setWorktreesBuscarUpstream(bool v) { return gravar(QStringLiteral("worktrees_buscar_upstream"), v); }
  QString raizWorktrees() const { return lerTexto(QStringLiteral("raiz_worktrees")).value_or(QString()); }
  // Trims before storing, since spaces around a pasted path would become part of the directory
  // name. "  /srv/w " is stored as "/srv/w", and input made only of spaces becomes empty, which
  // the getter also returns when nothing is stored. The getter itself does not trim.
  QCoro::Task<void> setRaizWorktrees(QString v) { return _texto(QStringLiteral("raiz_worktrees"), v.trimmed()); }

  // --- background tasks and long missions ----------------------------------
  bool tarefasLongasAtivas() const { return lerBool(QStringLiteral("tarefas_longas_ativas"), true); }
  QCoro::Task<void> setTarefasLongasAtivas(bool v) { return gravar(QStringLiteral("tarefas_longas_ativas"), v); }
  bool continuarTarefaLongaAutomaticamente() const { return lerBool(QStringLiteral("tarefa_longa_continuar_automaticamente"), true); }
  QCoro::Task<void> setContinuarTarefaLongaAutomaticamente(bool v) { return gravar(QStringLiteral("tarefa_longa_continuar_automaticamente"), v); }
  // The range 1 to 8 is written twice, here and in the setter below, and the default 4 has to lie
  // inside it. Change both lines together, or the setter and the getter would disagree about which
  // values are valid. The other limited pairs in this section follow the same rule.
  qint64 maxTarefasLongasSimultaneas() const { return _intLimitado(QStringLiteral("tarefas_longas_simultaneas"), 4, 1, 8); }
  QCoro::Task<void> setMaxTarefasLongasSimultaneas(qint64 v) { return _gravarLimitado(QStringLiteral("tarefas_longas_simultaneas"), v, 1, 8); }
  // Minutes: the default 480 is 8 hours, and the range runs from half an hour to 2880, which is 48
  // hours. A caller that works in milliseconds has to multiply by 60000, and should do so in 64
  // bits: 2880 minutes are 172,800,000 ms.
  qint64 duracaoMaximaTarefaLongaMinutos() const { return _intLimitado(QStringLiteral("tarefa_longa_duracao_minutos"), 480, 30, 2880); }
  QCoro::Task<void> setDuracaoMaximaTarefaLongaMinutos(qint64 v) { return _gravarLimitado(QStringLiteral("tarefa_longa_duracao_minutos"), v, 30, 2880); }
  // Counted in cents, so that no rounding of fractions enters the sum. The default 0 is also the
  // lower bound, which makes a budget that was never set read the same as an explicit 0. The upper
  // bound is 2 to the power of 30, or 10,737,418.24 in whole units, and still fits a signed 32-bit
  // integer.
  qint64 orcamentoTarefaLongaCentavos() const { return _intLimitado(QStringLiteral("tarefa_longa_orcamento_centavos"), 0, 0, 1073741824); }
  QCoro::Task<void> setOrcamentoTarefaLongaCentavos(qint64 v) { return _gravarLimitado(QStringLiteral("tarefa_longa_orcamento_centavos"), v, 0, 1073741824); }
  QString perdaSshTarefaLonga() const;
  QCoro::Task<void> setPerdaSshTarefaLonga(QString v);
  QString perdaRedeTarefaLonga() const;
  QCoro::Task<void> setPerdaRedeTarefaLonga(QString v);
  QString politicaRedeTarefaLonga() const;
  QCoro::Task<void> setPoliticaRedeTarefaLonga(QString v);
  // Megabytes, with 2048 as the default; the top of the range, 51200, is 50 times 1024. The memory
  // limit below uses the same unit, with 65536 being 64 times 1024.
  qint64 reservaMinimaDiscoTarefaLongaMb() const { return _intLimitado(QStringLiteral("tarefa_longa_reserva_disco_mb"), 2048, 256, 51200); }
  QCoro::Task<void> setReservaMinimaDiscoTarefaLongaMb(qint64 v) { return _gravarLimitado(QStringLiteral("tarefa_longa_reserva_disco_mb"), v, 256, 51200); }
  qint64 cpuMaximaPorTarefaLongaPercentual() const { return _intLimitado(QStringLiteral("tarefa_longa_cpu_por_tarefa_percentual"), 90, 25, 100); }
  QCoro::Task<void> setCpuMaximaPorTarefaLongaPercentual(qint64 v) { return _gravarLimitado(QStringLiteral("tarefa_longa_cpu_por_tarefa_percentual"), v, 25, 100); }
  qint64 memoriaMaximaPorTarefaLongaMb() const { return _intLimitado(QStringLiteral("tarefa_longa_memoria_por_tarefa_mb"), 4096, 512, 65536); }
  QCoro::Task<void> setMemoriaMaximaPorTarefaLongaMb(qint64 v) { return _gravarLimitado(QStringLiteral("tarefa_longa_memoria_por_tarefa_mb"), v, 512, 65536); }
  qint64 maxProcessosPorTarefaLonga() const { return _intLimitado(QStringLiteral("tarefa_longa_processos_por_tarefa"), 64, 4, 512); }
  QCoro::Task<void> setMaxProcessosPorTarefaLonga(qint64 v) { return _gravarLimitado(QStringLiteral("tarefa_longa_processos_por_tarefa"), v, 4, 512); }
  // Not to be confused with maxProcessosPorTarefaLonga above, which has its own key, a default of
  // 64 and a range of 4 to 512. This one shares the default and range of
  // maxTarefasLongasSimultaneas, but it is stored separately, so changing one does not move the
  // other.
  qint64 maxProcessosLocaisTarefaLonga() const { return _intLimitado(QStringLiteral("tarefa_longa_processos_locais"), 4, 1, 8); }
  QCoro::Task<void> setMaxProcessosLocaisTarefaLonga(qint64 v) { return _gravarLimitado(QStringLiteral("tarefa_longa_processos_locais"), v, 1, 8); }

  // --- agent tools, extensions and integrations ----------------------------
  std::optional<QString> permissoes() const { return lerTexto(QStringLiteral("permissoes")); }
  QCoro::Task<void> setPermissoes(QString v) { return _texto(QStringLiteral("permissoes"), v); }
  QList<Json> loadSearchServers() const;
  QCoro::Task<void> saveSearchServers(QList<Json> servidores);
  std::optional<QString> activeSearchServerId() const { return lerTexto(QStringLiteral("active_search_server")); }
  QCoro::Task<void> setActiveSearchServer(QString id) { return _texto(QStringLiteral("active_search_server"), id); }
  std::optional<QString> perfisAgente() const { return lerTexto(QStringLiteral("perfis_agente")); }
  QCoro::Task<void> setPerfisAgente(QString v) { return _texto(QStringLiteral("perfis_agente"), v); }
  std::optional<Json> areaTrabalho() const;
  QCoro::Task<void> setAreaTrabalho(Json objeto);
  QString mcpContaDona() const { return lerTexto(QStringLiteral("mcp_conta_dona")).value_or(QString()); }
  QCoro::Task<void> setMcpContaDona(QString v);
  QMap<QString, QStringList> mcpsPorConversa() const { return _mapaDeListas(QStringLiteral("mcp_conversas")); }
  QCoro::Task<void> setMcpsPorConversa(QMap<QString, QStringList> m) { return _gravarMapaDeListas(QStringLiteral("mcp_conversas"), m); }
  QMap<QString, QStringList> mcpsCravados() const { return _mapaDeListas(QStringLiteral("mcp_cravados")); }
  QCoro::Task<void> setMcpsCravados(QMap<QString, QStringList> m) { return _gravarMapaDeListas(QStringLiteral("mcp_cravados"), m); }
  // Keeps the optional, whereas pastas() and the other list getters flatten a missing list to an
  // empty one through _lista. Callers can thus tell "no such list was ever saved" from "the list
  // was saved and is empty".
  std::optional<QStringList> mcpConversasLegadas() const { return lerLista(QStringLiteral("mcp_conversas_legadas")); }
  QCoro::Task<void> setMcpConversasLegadas(QStringList v) { return _gravarLista(QStringLiteral("mcp_conversas_legadas"), v); }
  QMap<QString, QString> categoriasMcp() const;
  QCoro::Task<void> setCategoriasMcp(QMap<QString, QString> m);
  QCoro::Task<void> setCasaJaOferecida() { return gravar(QStringLiteral("casa_ja_oferecida"), true); }
  bool metricasCoding() const { return lerBool(QStringLiteral("metricas_coding"), true); }
  QCoro::Task<void> setMetricasCoding(bool v) { return gravar(QStringLiteral("metricas_coding"), v); }
  // Independent of metricasCoding: this one is off by default while that one is on, and neither
  // getter looks at the other. A caller that should synchronise only when metrics are being
  // collected has to test both.
  bool metricasCodingSincronizadas() const { return lerBool(QStringLiteral("metricas_coding_sincronizadas"), false); }
  QCoro::Task<void> setMetricasCodingSincronizadas(bool v) { return gravar(QStringLiteral("metricas_coding_sincronizadas"), v); }
  std::optional<QString> eventosMetricasCoding() const { return lerTexto(QStringLiteral("metricas_coding_eventos")); }
  QCoro::Task<void> setEventosMetricasCoding(QString v) { return _texto(QStringLiteral("metricas_coding_eventos"), v); }
  // Removes the key instead of saving an empty text, so eventosMetricasCoding() afterwards returns
  // an empty optional, as it does when no events were ever stored.
  QCoro::Task<void> limparEventosMetricasCoding() { return remover(QStringLiteral("metricas_coding_eventos")); }
  QString destinoPrevia() const;
  QCoro::Task<void> setDestinoPrevia(QString v);
  bool sincronizarImportacoes() const { return lerBool(QStringLiteral("sincronizar_importacoes"), false); }
  QCoro::Task<void> setSincronizarImportacoes(bool v) { return gravar(QStringLiteral("sincronizar_importacoes"), v); }
  // The setter accepts a list but this returns a set, so duplicates collapse and the order given
  // to the setter is not available to readers. Use it for membership tests, and sort the result
  // before showing it.
  QSet<QString> fontesDeImportacaoSincronizadas() const;
  QCoro::Task<void> setFontesDeImportacaoSincronizadas(QStringList v);
  QString cofreObsidian() const { return lerTexto(QStringLiteral("cofre_obsidian")).value_or(QString()); }
  QCoro::Task<void> setCofreObsidian(QString v) { return _texto(QStringLiteral("cofre_obsidian"), v); }
  bool integracaoNavegadorAtiva() const { return lerBool(QStringLiteral("integracao_navegador_ativa"), true); }
  QCoro::Task<void> setIntegracaoNavegadorAtiva(bool v) { return gravar(QStringLiteral("integracao_navegador_ativa"), v); }
  QString politicaSitesNavegador() const;
  QCoro::Task<void> setPoliticaSitesNavegador(QString v);
  QStringList sitesBloqueadosNavegador() const { return _lista(QStringLiteral("sites_bloqueados_navegador")); }
  QCoro::Task<void> setSitesBloqueadosNavegador(QStringList v);
  std::optional<QString> chavesConhecidas() const { return lerTexto(QStringLiteral("chaves_conhecidas")); }
  QCoro::Task<void> setChavesConhecidas(QString v) { return _texto(QStringLiteral("chaves_conhecidas"), v); }

  // --- MCP servers ----------------------------------------------------------
  std::optional<QString> servidoresMcp() const { return lerTexto(QStringLiteral("mcp_servidores")); }
  QCoro::Task<void> setServidoresMcp(QString listaJson);
  // A plain function and not a task, unlike readKey: callers get the token without awaiting the
  // vault. `_tokensMcp` holds the tokens in memory for this purpose, so code that changes a token
  // has to keep that map and the vault entry in step.
  std::optional<QString> tokenMcp(const QString &slug) const;
  QCoro::Task<void> salvarTokenMcp(QString slug, QString token);
  QCoro::Task<void> apagarTokenMcp(QString slug);
  // The queue holds one entry per server: this many wait at most, and a
  // change beyond them is refused before it is made, never dropped.
  static constexpr int kTetoDaFilaMcp = 1000;
  QList<Json> filaSyncMcp() const;
  QCoro::Task<void> setFilaSyncMcp(QList<Json> fila);

  // --- SSH ------------------------------------------------------------------
  QCoro::Task<std::optional<QString>> readSshPassword(QString host, int porta, QString usuario);
  QCoro::Task<void> writeSshPassword(QString host, int porta, QString usuario, QString senha);
  QCoro::Task<void> deleteSshPassword(QString host, int porta, QString usuario);
  // Answers at once because the path is an ordinary settings key; only the password needs the
  // vault and a task. It is not const, unlike readSshLastConnection, so it cannot be called
  // through a const Store.
  std::optional<QString> readSshKeyPath(const QString &host, int porta, const QString &usuario);
  QCoro::Task<void> writeSshKeyPath(QString host, int porta, QString usuario, QString caminho);
  QCoro::Task<void> deleteSshKeyPath(QString host, int porta, QString usuario);
  std::optional<qint64> readSshLastConnection(const QString &host, int porta, const QString &usuario) const;
  QCoro::Task<void> writeSshLastConnection(QString host, int porta, QString usuario, qint64 ms);
  QCoro::Task<void> adotarCredenciaisSshSemDono(QString host, int porta, QString usuario);

  // --- browser bridge and executor channels ---------------------------------
  QCoro::Task<QMap<QString, QString>> tokensNavegador();
  QCoro::Task<void> salvarTokensNavegador(QMap<QString, QString> tokens);
  QCoro::Task<void> salvarCanalExecutor(QString id, QString segredo, qint64 expiraEm, QString conversaId = {});
  QCoro::Task<QList<CanalExecutor>> canaisExecutor();

  // --- account data ---------------------------------------------------------
  QCoro::Task<void> apagarDadosDaConta();

  // Lower-case hex SHA-256 of the UTF-8 bytes: the tail of hashed entry names.
  static QString digest(const QString &texto);

  // The local owner of a guest: the device id followed by this suffix.
  static inline const QString kSufixoDoConvidado = QStringLiteral("@convidado.vexora.local");
  // Trims and lower-cases the owner before comparing, so an id followed by the suffix in capitals
  // and surrounded by spaces still counts as a guest. Only the argument is folded, therefore the
  // suffix constant must itself stay in lower case or nothing would match. The part before the
  // suffix is not checked: the suffix alone also gives true.
  static bool ehConvidado(const QString &dono) {
    const QString d = dono.trimmed().toLower();
    return !d.isEmpty() && d.endsWith(kSufixoDoConvidado);
  }

Q_SIGNALS:
  // Carries only the key, not the new value. A listener should compare the key with the one it
  // cares about and then call the matching getter, which also applies the default and any limits.
  void mudou(const QString &chave);

private:
  void _abrirPreferencias();
  QCoro::Task<void> _migrarPersonalidade();
  QCoro::Task<void> _migrarECarregarTokensMcp();
  QCoro::Task<void> _escrever();

  // The common path for text settings: json::u8 converts the QString for the document, and the key
  // is moved because this function owns its copy. It is not a coroutine itself; it hands back
  // gravar's task, so awaiting a text setter means awaiting that write.
  QCoro::Task<void> _texto(QString chave, QString v) { return gravar(std::move(chave), json::u8(v)); }
  QCoro::Task<void> _gravarLista(QString chave, QStringList v);
  QStringList _lista(const QString &chave) const { return lerLista(chave).value_or(QStringList{}); }
  // Options and default are passed in at the call and not kept in a table, and _gravarEscolha
  // takes the same two. The getter and setter of one key must therefore name the same options and
  // default, or a choice that one side knows would be foreign to the other.
  QString _escolha(const QString &chave, const QStringList &opcoes, const QString &padrao) const;
  QCoro::Task<void> _gravarEscolha(QString chave, QString v, QStringList opcoes, QString padrao);
  // Takes the default before the bounds, while _gravarLimitado takes the value before them. All
  // are qint64, so a swapped argument compiles silently: the disk reserve passes 2048, 256, 51200,
  // meaning default, minimum, maximum.
  qint64 _intLimitado(const QString &chave, qint64 padrao, qint64 min, qint64 max) const;
  QCoro::Task<void> _gravarLimitado(QString chave, qint64 v, qint64 min, qint64 max);

  // Tolerant readers of JSON-valued keys. `inteiro`, when given, says whether
  // the stored text read without losing anything.
  QMap<QString, qint64> _mapa(const QString &chave, bool *inteiro = nullptr) const;
  // The inline getters leave `inteiro` out, so they return what could be read and say nothing
  // about losses. Code that is about to replace the value needs the flag, because it is what
  // _gravarJson expects as `anteriorInteiro`.
  QMap<QString, QStringList> _mapaDeListas(const QString &chave, bool *inteiro = nullptr) const;
  QMap<QString, QString> _mapaDeTextos(const QString &chave, bool *inteiro = nullptr) const;
  std::optional<Json> _objeto(const QString &chave, bool *inteiro = nullptr) const;
  QList<Json> _listaDeObjetos(const QString &chave, bool *inteiro = nullptr) const;
  // Holds one number per text key, while _conversasDosCanais holds one text per key: the two
  // halves of a channel that are not secret are separate maps. Both read synchronously;
  // canaisExecutor is a task because the channel's secret has to come from the vault.
  QMap<QString, qint64> _executorChannelMetadata(bool *inteiro = nullptr) const;
  QMap<QString, QString> _conversasDosCanais() const;
  QCoro::Task<void> _gravarConversasDosCanais(QMap<QString, QString> m);

  // Writes a JSON-valued key. When what is stored now did not read whole, that
  // text is first kept in a file beside the settings, so a save never silently
  // destroys what could not be read.
  QCoro::Task<void> _gravarJson(QString chave, Json valor, bool anteriorInteiro);
  // Receives only the key, so it has to find the old text in the current document. It must run
  // before the new value replaces that text; called afterwards, it would keep a copy of the wrong
  // value.
  void _preservarIlegivel(const QString &chave);
  QCoro::Task<void> _gravarMapa(QString chave, QMap<QString, qint64> m);
  QCoro::Task<void> _gravarMapaDeListas(QString chave, QMap<QString, QStringList> m);

  // Vault steps: reads fail quietly, writes and deletes throw CofreIndisponivel.
  QCoro::Task<std::optional<QString>> _lerCofre(QString nome);
  // `tambem`: further secret texts inside the value, kept out of the error too.
  QCoro::Task<void> _gravarCofre(QString nome, QString valor, QStringList tambem = {});
  QCoro::Task<void> _apagarCofre(QString nome);
  QCoro::Task<void> _apagarCofreQuieto(QString nome);

  // MCP token separation.
  static QString _slugMcp(const Json &servidor);
  static QString _mcpTokenKey(const QString &slug);
  // Leaves its input untouched and hands the result back in two parts: the record to store as the
  // return value, and the tokens as pairs in `tokens`. Ignoring the second part would lose the
  // secrets, so pass the list on; _guardarTokensOuFalhar takes the same type.
  static Json _redigirServidorMcp(const Json &servidor, QList<QPair<QString, QString>> &tokens);
  static Json _redigirFilaMcp(const Json &entrada, QList<QPair<QString, QString>> &tokens);
  // Reports its outcome as a bool, so a failure passes unnoticed if the awaited result is ignored.
  // _guardarTokensOuFalhar has no result to inspect and suits callers that must not go on when a
  // token was not kept.
  QCoro::Task<bool> _guardarTokenMcp(QString slug, QString token);
  QCoro::Task<void> _guardarTokensOuFalhar(QList<QPair<QString, QString>> tokens);

  // SSH naming.
  QString _donoDasCredenciaisSsh() const;
  QString _comDono(const QString &conexao, const QString &dono) const;
  // The owner is a parameter and is not looked up inside, so the same rule can name an entry for
  // the current owner or for another one. Host, port, user and owner together make the name:
  // reading, writing and deleting must pass the same four or they address different entries.
  QString _nomeSenhaSsh(const QString &host, int porta, const QString &usuario,
                        const QString &dono) const;
  QString _chaveCaminhoSsh(const QString &host, int porta, const QString &usuario,
                           const QString &dono) const;
  // Takes no owner, unlike the password and key-path names above. The time of the last connection
  // therefore belongs to the host, port and user alone, and changing the account does not give it
  // a new key.
  QString _chaveUltimaConexaoSsh(const QString &host, int porta, const QString &usuario) const;

  QString _pasta;
  QString _arquivo;
  // cofre() dereferences this without a check, so it must point to a vault before anyone asks for
  // it, including when the constructor was given nullptr. Ownership is shared with whoever
  // supplied the vault; a reference obtained from cofre() should not be kept beyond the life of
  // the store.
  std::shared_ptr<CofreSeguro> _cofre;
  bool _prefs = false; // the document has been opened
  // Starts as an empty object and not as a JSON null, so looking up a key before the document is
  // loaded finds nothing instead of meeting a value of the wrong kind.
  Json _valores = Json::object();
  QMap<QString, QString> _tokensMcp;

  // Disk writes run one at a time; a write always takes the newest document.
  quint64 _mudancas = 0;
  // The counterpart of `_mudancas`: one counts changes made, the other how far the disk has caught
  // up. Because a write takes the whole newest document, changes 5, 6 and 7 made while an earlier
  // write is running need only one more write, not three.
  quint64 _gravadas = 0;
  // Needed even on a single thread: a coroutine that is suspended during a write lets other code
  // run, and that code may make a change and ask for another write. The flag shows that a writer
  // is already at work.
  bool _escrevendo = false;
  // Why the newest write of the document failed; empty once one succeeds.
  QString _falhaDaGravacao;

Q_SIGNALS:
  // Has no arguments, so a listener learns only that a write has ended. It must look at the
  // counters to see whether its own change is covered, and at `_falhaDaGravacao` to see whether
  // the write succeeded. Qt signals are public members, so the leading underscore is the only sign
  // that this one is internal.
  void _escreveu();
};
