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
#include <functional>
#include <optional>
#include <utility>
#include <vector>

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
};
