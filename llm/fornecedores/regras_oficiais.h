#pragma once

// The vendor coding tools: their table, what their command lines carry, how
// their output lines read and what a run changed, as pure rules (this
// header's functions, regras_oficiais.cpp); the lookups and probes of
// `RuntimeOficial` are in runtime_oficial.cpp.

#include "llm/llm_event.h"
#include "llm/llm_transport.h"
#include "llm/perfil_do_transporte.h"

#include <QCoroTask>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

struct SondaDoFilho;

// Whether the tool ran what was asked (an alias resolving to its dated id,
// a dotted version written with dashes).
bool modeloRodouComoPedido(const QString &pedido, const QString &rodou);
// "Sonnet 4.5", "GPT-5.1 Codex"; empty for any other id.
QString nomeLegivelDeModeloOficial(const QString &modelo);

bool devePassarModeloAoRuntime(const QString &modelo);
// A model id that can go on a command line (a ".cmd" shim runs through
// cmd.exe) without being read as an option or as shell syntax.
bool modeloSeguroParaRuntime(const QString &modelo);
// The arguments of one run; the prompt itself goes to standard input. Throws
// LlmException for an id outside the table.
QStringList argumentosDeExecucaoRuntimeOficial(bool acessoCompleto, bool modoCodigo, const QString &nivel,
                                               const QString &modelo, const QString &pasta,
                                               const QString &prompt, const QString &runtimeId);

QString textoVisivelRuntimeOficial(const QString &runtimeId, const Json &linha);
// A text as is; of a list of blocks, only the text blocks, one a line.
QString _textoDeBlocosPublicos(const Json &conteudo);
QString modeloReportadoRuntimeOficial(const QString &runtimeId, const Json &linha);
// The tool's own reason in a line that reports a failed run (Codex's
// "turn.failed" or "error", a "result" marked as an error); empty otherwise.
QString falhaReportadaRuntimeOficial(const QString &runtimeId, const Json &linha);
// Standard error without the lines that are only the tools' warnings.
QString erroSemAvisos(const QString &erro);
QString diagnosticarErroRuntimeOficial(const QString &runtimeId, const QString &texto);
QString recadoProjetoNoutraMaquina(const QString &pasta, const QString &runtimeId);

// One file of a folder photograph.
struct _Foto {
  QString digest;
  qint64 linhas = 0;
  bool operator==(const _Foto &) const = default;
};
using Fotografia = QMap<QString, _Foto>;

// The whole conversation as the one prompt of a run.
QString _prompt(const std::vector<OutMessage> &mensagens, const std::optional<QString> &system);
// One output line: a "delta" of the text not shown yet, or nothing; a
// command report is appended to `comandos` instead.
std::optional<LlmEvent> _interpretar(const QString &runtimeId, const QString &linha, QString &visivel,
                                     std::vector<RespostaFerramenta> &comandos);
// One record per path that differs between the photographs, in path order.
std::vector<RespostaFerramenta> _acoesDeArquivo(const Fotografia &antes, const Fotografia &depois,
                                                const QString &pasta);

// What a vendor's account answered about itself.
struct EstadoRuntimeOficial {
  bool instalado = false;
  bool conectado = false;
  QString detalhe;
  bool verificavel = false;

  // The transport and the model list refuse such a state.
  bool recusa() const { return !instalado || (verificavel && !conectado); }
  bool operator==(const EstadoRuntimeOficial &) const = default;
};

// An install or update plan: the program, its arguments (never a shell line
// of ours but the plan's own), and the runtime's install page.
struct PlanoInstalacaoRuntime {
  QString programa;
  QStringList argumentos;
  QUrl pagina;
  bool operator==(const PlanoInstalacaoRuntime &) const = default;
};

struct ResultadoAtualizacaoRuntime {
  bool ok = false;
  QString versaoAnterior;
  QString versaoAtual;
  QString mensagem;
  QString passoManual;
};

// How an installed tool came onto the computer, told from its path.
enum class OrigemDoCliente { embutidoNoVexora, winget, npm, instaladorOficial };

struct ConferenciaDeVersao {
  bool atualizacaoDisponivel = false;
  QString instalada;
  QString ultima;
};

struct ProgressoInstalacaoRuntime {
  QString etapa;
  QString detalhe;
  std::optional<double> fracao;
};

struct ResultadoInstalacaoRuntime {
  bool pronto = false;
  QString mensagem;
};

// A sign-in start: already connected (nothing started), what to tell the
// person, and for Codex the https address to open.
struct InicioLoginOficial {
  bool jaConectado = false;
  QString mensagem;
  std::optional<QUrl> endereco;
};

struct ResultadoLogoutRuntime {
  bool desconectado = false;
  QString mensagem;
};

// The addresses the plans and the registry query reach: settings whose
// values are the vendors' own; tests point them at loopback stand-ins.
// The pending Codex sign-in's waits: the initialize answer, the sign-in
// answer, and how long the browser sign-in may take.
struct PrazosDoLoginCodex {
  std::chrono::milliseconds inicio{8000};
  std::chrono::milliseconds pedido{12000};
  std::chrono::milliseconds expiracao{900000};
};

struct EnderecosOficiais {
  QString registroNpm = QStringLiteral("https://registry.npmjs.org");
  QString codexPs1 = QStringLiteral("https://chatgpt.com/codex/install.ps1");
  QString codexSh = QStringLiteral("https://chatgpt.com/codex/install.sh");
  QString claudePs1 = QStringLiteral("https://claude.ai/install.ps1");
  QString claudeSh = QStringLiteral("https://claude.ai/install.sh");
  QString copilotSh = QStringLiteral("https://gh.io/copilot-install");
  QString qwenPs1 = QStringLiteral("https://qwen-code-assets.oss-cn-hangzhou.aliyuncs.com/installation/install-qwen-standalone.ps1");
  QString qwenSh = QStringLiteral("https://qwen-code-assets.oss-cn-hangzhou.aliyuncs.com/installation/install-qwen-standalone.sh");
  QString museSh = QStringLiteral("https://muse-code.dev/install.sh");
};

// Static operations on the vendor tools, keyed by runtime id. The lookups
// and probes (runtime_oficial.cpp) keep nothing between calls.
class RuntimeOficial {
public:
  RuntimeOficial() = delete;

  // The environment the lookups read and the runs inherit: the process's,
  // or one a test sets.
  static QProcessEnvironment ambienteDoProcesso();
  static void definirAmbienteDoProcesso(std::optional<QProcessEnvironment> ambiente);
  static QCoro::Task<std::optional<QString>> executavel(QString id);
  static std::optional<QString> _noPath(const QString &comando);
  static QCoro::Task<std::optional<QString>> _copilotDentroDoWinGet();
  // Creates the Qwen folders; throws FalhaDoFilho when it cannot.
  static QCoro::Task<QProcessEnvironment> _prepararAmbiente(QString id);
  static QCoro::Task<EstadoRuntimeOficial> estado(QString id);
  static QCoro::Task<EstadoRuntimeOficial> _estadoCodex(QString executavel);
  // May change the profile's model and model information; the caller stores.
  static QCoro::Task<QStringList> modelos(PerfilDoTransporte &perfil);
  static QCoro::Task<QStringList> _modelosCopilot();
  static QCoro::Task<QStringList> _modelosCodex(PerfilDoTransporte &perfil);
  // Throws LlmException unless the account answers a short test message.
  static QCoro::Task<void> validarConta(PerfilDoTransporte perfil);

  static QString comando(const QString &id);
  static QString nomeDoClienteOficial(const QString &id);
  static std::optional<QString> pacoteNpmOficial(const QString &id);
  static QUrl paginaDeInstalacao(const QString &id);
  static bool suportadoNoDispositivo(const QString &id);
  static bool precisaShell(const QString &caminho);
  // A plain command name: what may name a program on the search path.
  static bool idSeguro(const QString &id);
  static QStringList candidatosWindowsDoRuntime(const QString &id, const QMap<QString, QString> &ambiente,
                                                const QString &programa);
  static bool _runtimeQwen(const QString &id);
  // The answer of Windows' "where" for a command: the first listed ".exe"
  // that exists, else the first line; the bare command when none is listed.
  static QString lerSaidaDoWhere(const QString &comando, const QString &saida,
                                 const std::function<bool(const QString &)> &existe);
  // The environment of a run: `base` plus the Qwen folders, which with
  // APPDATA unset live under `suporte`.
  static QProcessEnvironment ambienteDoRuntime(const QString &id, const QProcessEnvironment &base,
                                               const QString &suporte);
  // The Qwen profile's runtime folder, or empty for other ids.
  static QString pastaDoRuntime(const QString &id, const QProcessEnvironment &base, const QString &suporte);
  static QString _curto(const QString &texto);

  static std::pair<bool, QString> lerStatusClaude(const QString &saida, int codigo);
  static QString _nomeDoPlano(const QString &plano);
  static QString rotuloDoApelido(const QString &apelido);
  static QStringList apelidos(const QString &runtimeId);
  static void adotarPadraoDaConta(PerfilDoTransporte &perfil, const QStringList &oferecidos, const QString &padrao);
  static QStringList modelosDoHelpDoCopilot(const QString &ajuda);
  // The "model/list" answer of the Codex app server into the profile;
  // nothing for an answer of another shape.
  static std::optional<QStringList> lerModelosCodex(PerfilDoTransporte &perfil, const Json &resultado);
  // "account/read" of the Codex app server.
  static EstadoRuntimeOficial lerContaCodex(const Json &resultado);
  static bool registrarModeloQueRodou(PerfilDoTransporte &perfil, const QString &pedido, const QString &rodou);

  // ---- versions, plans and updates (versoes_oficiais.cpp; the pure rules
  // in instalacao_oficial.cpp) ----
  static EnderecosOficiais &enderecos();
  // The vendors' install-script addresses from the environment
  // ("VEXORA_INSTALADOR_CODEX", "_CLAUDE", "_COPILOT", "_QWEN", "_MUSE"): an
  // https address, or http on this computer's loopback. The refused, each
  // with its reason.
  static QStringList definirInstaladoresDoAmbiente(const QProcessEnvironment &ambiente);
  // "windows" or this system's name; only "windows" selects the Windows plans.
  static QString plataformaAtual();
  // The tool's own "--version" text, cut; empty when missing, failed or silent.
  static QCoro::Task<QString> versaoInstalada(QString id);
  // The executable's "--version" (8 s), one run shared by the callers that
  // ask while it runs. Throws FalhaDoFilho.
  static QCoro::Task<SondaDoFilho> _sondarVersao(QString executavel, QProcessEnvironment ambiente);
  // The first "d.d.d" in the text, or empty.
  static QString versaoNumerica(const QString &texto);
  // -1, 0 or 1; 0 when either side is not a three-part version.
  static int compararVersoes(const QString &a, const QString &b);
  static QCoro::Task<QString> ultimaVersaoPublicada(QString id);
  static QCoro::Task<ConferenciaDeVersao> conferirVersao(QString id);
  static OrigemDoCliente origemDoCliente(const QString &caminho);
  // Throw LlmException with the person's sentence for an id without a plan.
  static PlanoInstalacaoRuntime planoDeInstalacao(const QString &id, const QString &plataforma = plataformaAtual());
  static PlanoInstalacaoRuntime planoDeAtualizacao(const QString &id, const QString &executavel,
                                                   const QString &plataforma = plataformaAtual());
  static QString passoManualDeAtualizacao(const QString &id, const QString &executavel,
                                          const QString &plataforma = plataformaAtual());
  // Whether the update may run with nobody asking: through npm, WinGet or
  // the tool's own command, never by running the vendor's fetched script.
  static bool atualizaSemAssistencia(const QString &id, const QString &executavel,
                                     const QString &plataforma = plataformaAtual());
  // Never throws; each cleaned output line goes to `linha` as it arrives.
  static QCoro::Task<ResultadoAtualizacaoRuntime> atualizar(QString id, std::function<void(QString)> linha = {});
  // Line breaks joined, the home folder hidden, at most 240 characters.
  // Never throws but for an id without a plan; one at a time in the program.
  static QCoro::Task<ResultadoInstalacaoRuntime> instalar(QString id,
                                                          std::function<void(ProgressoInstalacaoRuntime)> progresso = {});
  static void cancelarInstalacao();
  static bool instalando();
  // The limits of one installer and one updater run (900 and 600 s); tests shorten them.
  static std::chrono::milliseconds &limiteDaInstalacao();
  static std::chrono::milliseconds &limiteDaAtualizacao();
  static QString _linhaSeguraDaInstalacao(const QString &texto);
  static QString _linhaSeguraDaInstalacao(const QString &texto, const QString &home);
  // The shell text that downloads a script to a private file and runs it
  // only when the download succeeded.
  static QString _baixarERodar(const QString &endereco, const QString &interpretador);

  // ---- sign-in and sign-out (login_oficial.cpp) ----
  // Throw LlmException with the person's sentence.
  static QCoro::Task<InicioLoginOficial> iniciarLogin(QString id);
  static QCoro::Task<ResultadoLogoutRuntime> desconectar(QString id);
  // A new terminal window running the program, its environment carrying
  // only QWEN_HOME and QWEN_RUNTIME_DIR of `ambiente`.
  static QCoro::Task<void> _abrirClienteInterativo(QString programa, QStringList argumentos,
                                                   QProcessEnvironment ambiente = QProcessEnvironment());
  // The one pending Codex sign-in: its app server runs until the sign-in
  // completes, expires (900 s), or another start or a sign-out ends it.
  static QCoro::Task<InicioLoginOficial> _iniciarLoginCodex(QString executavel);
  // Tests shorten them.
  static PrazosDoLoginCodex &prazosDoLoginCodex();
  static void _encerrarLoginCodex();
  // The pending sign-in's app server, 0 when none.
  static qint64 pidDoLoginCodex();
  // The login command's arguments and its command name; throws LlmException
  // for an id without one ("codex" signs in over its app server).
  static std::pair<QStringList, QString> invocacaoDeLogin(const QString &id);
  static QStringList invocacaoDeLogout(const QString &id);
  // The arguments of "cmd.exe" that open a console window running the
  // program; the PowerShell command goes encoded, so cmd.exe reads none of it.
  static QStringList argumentosParaTerminalWindows(const QString &programa, const QStringList &argumentos,
                                                   const QProcessEnvironment &ambiente);
  // The PowerShell command itself (what the encoded argument decodes to).
  static QString comandoPowerShellDoTerminal(const QString &programa, const QStringList &argumentos,
                                             const QProcessEnvironment &ambiente);
};

// ---- the installation dialog's estimates (instalacao_oficial.cpp) ----
qint64 duracaoEsperadaDaInstalacaoMs(const QString &id);
// The fraction shown: the reported one, else 12 % climbing to 88 % over the
// expected duration.
double progressoVisualDaInstalacao(qint64 decorridoMs, std::optional<double> fracao, const QString &id);
// Nothing once the expected duration has passed.
std::optional<qint64> tempoRestanteVisualDaInstalacao(qint64 decorridoMs, const QString &id);
// "mm:ss".
QString _tempo(qint64 ms);
