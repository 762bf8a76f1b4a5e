#pragma once

#include "core/ferramentas/catalogo_de_ferramentas.h"
#include "core/projetos/checkpoints.h"
#include "core/projetos/projetos.h"
#include "llm/ciclo_de_ferramentas.h"

#include <QCoroTask>
#include <chrono>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class PesquisaWeb;
struct Quadro;

// The result of one tool run.
struct Acao {
  // The run of `q`'s tool with these texts.
  static Acao da(const Quadro &q, bool ok, QString resumo, QString texto, QString detalhe = {});

  QString nome;
  bool ok = false;
  QString resumo;  // the work card's line
  QString texto;   // what the model reads
  QString detalhe;
  std::optional<int> adicionadas;
  std::optional<int> removidas;
  QString diff;
  std::vector<ImagemAnexa> imagens;

  QString diferenca() const;
  RespostaFerramenta paraOModelo(const QString &id) const;
};

// The turn around one call, as the engine passes it.
struct ContextoDaChamada {
  // Receives the turn checkpoint each time this call records a file in it.
  std::function<void(const CheckpointDoTurno &)> aoGuardarCheckpoint;
  // Makes the checkpoint durable (the answer's execution record): awaited
  // before a recorded file is changed, and once more after the call when the
  // "after" digests moved.
  std::function<QCoro::Task<void>(CheckpointDoTurno)> persistirCheckpoint;
  std::optional<CheckpointDoTurno> checkpoint;
  QString conversaId;
  std::optional<Projeto> projeto;
  QString nomeDoProjeto;
  QString mensagemId;  // the answer message, which names the turn's checkpoint
};

// One path to keep in the turn checkpoint before a change.
struct AntesDoCaminho {
  QString caminho;
  bool existia = false;
  QByteArray bytes;
};

// What every built-in branch gets: the call's arguments and context, the
// connections of the project, and the turn checkpoint's two hooks.
struct Quadro {
  const Ferramenta &ferramenta;
  Json argumentos;
  ContextoDaChamada &contexto;
  Acesso acesso;
  std::optional<CheckpointDoTurno> checkpoint;
  std::function<QCoro::Task<void>(QString caminho, bool existia, QByteArray bytes)> guardarAntes;
  // Several paths at once (a folder's tree), made durable once.
  std::function<QCoro::Task<void>(QList<AntesDoCaminho> caminhos)> guardarVariosAntes;
  std::function<void(QString caminho, QByteArray bytes)> guardarDepois;
  // Marks a removed file in the checkpoint and hands it to the engine.
  std::function<void(QString caminho)> guardarAusencia;
};

using RamoDeFerramenta = std::function<QCoro::Task<Acao>(Quadro &)>;

// What the command tools read of a command run in a conversation's terminal.
struct SaidaDoTerminal {
  QString textoLimpo;  // without the exit-code marker lines, right-trimmed
  std::optional<int> codigo;
  bool estourouOTempo = false;
  bool terminalCaiu = false;
  bool esperandoResposta = false;
  bool deuCerto = false;
};

// The tool runtime: routes every call to its owner and always answers with
// a result, never an exception, to the model.
class Ferramentas {
public:
  explicit Ferramentas(Projetos *projetos = nullptr, Checkpoints *checkpoints = nullptr);
  static Ferramentas &instance();
  static void instalar(Ferramentas *f);

  // Neighbours, assigned at start-up; unset ones answer as if they had
  // returned nothing.
  struct Ganchos {
    std::function<QCoro::Task<std::optional<QString>>(QString conversaId)> lerAbaAberta;
    std::function<QCoro::Task<std::optional<QString>>()> capturarAbaAberta;
    std::function<QCoro::Task<QString>(QString acao, Json argumentos)> agirNaAba;
    std::function<QCoro::Task<QList<Json>>(QString consulta, int limite)> pesquisarNaCasa;
    // The SFTP session of a conversation whose terminal runs on an SSH
    // server, and the shared-folder client of a project.
    std::function<QCoro::Task<ClienteDeArquivos *>(QString conversaId)> sftpDaConversa;
    std::function<ClienteDeArquivos *(Projeto)> pastaEmRede;
    // MCP, messenger and vault tools.
    std::function<bool(QString)> mcpMinha;
    std::function<QString(QString)> mcpNomeCurto;
    std::function<QCoro::Task<Json>(QString nome, Json argumentos, QString conversaId)> mcpExecutar;
    std::function<QCoro::Task<Json>(QString nome, Json argumentos)> mensagensExecutar;
    std::function<QCoro::Task<Json>(QString nome, Json argumentos)> obsidianExecutar;
    // Coding intelligence forgets what it knew of a changed file.
    std::function<void(std::optional<Projeto>, QString caminho)> invalidar;
    // Document and notebook readers: the text of a document, or a failure
    // with its reason; the rendering of a notebook, none when it is not one.
    std::function<QCoro::Task<QString>(QString extensao, QByteArray bytes)> lerDocumento;
    std::function<std::optional<QString>(QString texto)> renderizarNotebook;
    // The language servers of coding intelligence. Each operation answers
    // {"servidor", "operacao", "dados"} or fails with the service's
    // sentence; a rename answers every file's path and whole new text, and
    // writes nothing. The three texts render definition, hover and call
    // answers for the model.
    struct Linguagem {
      using NaPosicao = std::function<QCoro::Task<Json>(QString arquivo, qint64 linha, qint64 coluna, QString raiz)>;
      using DoArquivo = std::function<QCoro::Task<Json>(QString arquivo, QString raiz)>;
      NaPosicao definicao;
      NaPosicao hover;
      NaPosicao referencias;
      DoArquivo simbolos;
      DoArquivo diagnosticar;
      std::function<QCoro::Task<Json>(QString arquivo, qint64 linha, qint64 coluna, QString raiz, bool entrada,
                                      bool saida)>
          chamadas;
      // The new text of each file (path, text), and the files that still
      // name the old symbol and were left out of the edit.
      struct Renomeacao {
        QList<std::pair<QString, QString>> edicoes;
        QStringList deFora;
      };
      std::function<QCoro::Task<Renomeacao>(QString arquivo, qint64 linha, qint64 coluna, QString novoNome,
                                            QString raiz)>
          prepararRenomeacao;
      std::function<QString(Json dados, QString raiz, QString servidor)> resumirDefinicao;
      std::function<QString(Json dados, QString servidor)> resumirDescricao;
      std::function<QString(Json dados, QString raiz, QString servidor)> resumirChamadas;
    } linguagem;
    // Hands an address (a web page, a project file's file address) to the
    // system's default application; whether one took it.
    std::function<bool(QUrl)> abrirNoAparelho;
    // The device-control service: the window in front and its controls, and
    // one mouse, keyboard or gesture action; each answers the native side's
    // map or fails with its sentence.
    struct Aparelho {
      std::function<QCoro::Task<Json>()> observar;
      std::function<QCoro::Task<Json>(QString acao, Json argumentos)> agir;
      // Whether a native side serves the channel; unset, as the two above.
      std::function<bool()> disponivel;
    } aparelho;
    // The conversation's terminal, the project snapshots taken before a
    // command, the project map's validators and the test-output reader.
    struct Comandos {
      // Runs one command in the terminal of the conversation; none when it
      // could not run (an empty command, a terminal that did not open).
      std::function<QCoro::Task<std::optional<SaidaDoTerminal>>(QString conversaId, QString comando,
                                                                std::optional<QString> pasta, QString escopo)>
          rodar;
      // Types into the conversation's terminal; the screen output that
      // followed.
      std::function<QCoro::Task<QString>(QString conversaId, QString texto, bool enter)> responder;
      // Whether the conversation's terminal reads PowerShell lines (the
      // local one on Windows) rather than a POSIX shell's.
      std::function<bool(QString conversaId)> emPowerShell;
      // Whether the folder had no snapshot to undo what the command did.
      std::function<bool(QString pasta)> semDesfazerDeComando;
      // The conversation a background worker works for, when the id is a
      // worker's own conversation.
      std::function<std::optional<QString>(QString conversaId)> conversaDoTrabalhador;
      // Starts a long command as a background task of the conversation
      // (command, title, folder, turn scope); its id and title. Refusals
      // of the gates and the limits pass to the caller.
      std::function<QCoro::Task<std::pair<QString, QString>>(QString conversaId, QString comando, QString titulo,
                                                             std::optional<QString> pasta, QString escopo)>
          emSegundoPlano;
      // The validators the project map found, ordered or not.
      std::function<QCoro::Task<QStringList>(QString raiz)> validadoresDoMapa;
      // The validators' output blocks with the summary of any test run.
      std::function<QString(QStringList blocos, QString raiz)> saidaComResumoDeTestes;
    } comandos;
    // The conversation's long mission: a task the tools start joins it, so
    // that a cycle waits for the task and records how it ended. Joining
    // answers whether the conversation has a mission; the end of a task
    // answers whether no task of the mission is still pending.
    struct Missoes {
      std::function<QCoro::Task<bool>(qint64 agora, QString conversaId, QString tarefaId)> registrarTarefa;
      std::function<QCoro::Task<bool>(qint64 agora, QString conversaId, QString saida, bool sucesso, QString tarefaId)>
          concluirTarefa;
    } missoes;
    // ripgrep's program name.
    QString programaRg = QStringLiteral("rg");
  } ganchos;

  // Branches built by other subsystems join here by tool name. A branch
  // whose service may be missing says when it can run: until then it is
  // not offered.
  void registrarRamo(const QString &nome, RamoDeFerramenta ramo, std::function<bool()> disponivel = {});
  bool temRamo(const QString &nome) const;

  // The person's search servers; the process-wide ones unless a test gives
  // its own.
  PesquisaWeb *pesquisa = nullptr;
  PesquisaWeb &pesquisaWeb() const;
  // How long a download waits for its answer's head.
  static std::chrono::milliseconds &limiteDaCabecaDoDownload();

  QCoro::Task<RespostaFerramenta> atender(PedidoFerramenta pedido, ContextoDaChamada contexto);
  // The application state's dispatcher hook: the project is found by the
  // conversation's project name (else by the turn's project text), and each
  // recorded checkpoint goes through `persistir` before the file changes.
  QCoro::Task<RespostaFerramenta> atenderDoTurno(PedidoFerramenta pedido,
                                                 std::function<QCoro::Task<void>(CheckpointDoTurno)> persistir,
                                                 std::optional<CheckpointDoTurno> checkpoint, QString conversaId,
                                                 QString projeto, QString nomeDoProjeto, QString mensagemId);
  std::optional<Projeto> projetoDaConversa(const QString &nomeDoProjeto, const QString &projeto) const;
  QCoro::Task<Acao> executar(QString nome, Json argumentos, ContextoDaChamada &contexto);

  // The tool loop's executor for one turn: the checkpoint passes from call
  // to call, and `aoGuardar` receives it each time it changes.
  ExecutarFerramenta executorDoTurno(ContextoDaChamada contexto);

  static QString _rotuloCurto(const Ferramenta &f, const Json &argumentos);
  static QString _pedidoLegivel(const Ferramenta &f, const Json &argumentos);

  // The person's review of a turn's checkpoint: the gate and the folder fence
  // are checked, the connections prepared, and restored or accepted files
  // noted in the permission history.
  QCoro::Task<ResultadoDeRestauracao> desfazerCheckpoint(CheckpointDoTurno &turno, QString conversaId,
                                                         std::optional<Projeto> projeto,
                                                         std::optional<QSet<QString>> somente = std::nullopt);
  // What `desfazerCheckpoint` of the whole turn would do now; writes nothing.
  QCoro::Task<ResultadoDeRestauracao> preverDesfazerCheckpoint(CheckpointDoTurno turno, QString conversaId,
                                                               std::optional<Projeto> projeto);
  QCoro::Task<ResultadoDeRestauracao> desfazerHunkDoCheckpoint(CheckpointDoTurno &turno, ArquivoDoCheckpoint &arquivo,
                                                               int hunk, QString conversaId,
                                                               std::optional<Projeto> projeto);
  QCoro::Task<QString> aceitarArquivoDoCheckpoint(ArquivoDoCheckpoint &arquivo, QString conversaId,
                                                 std::optional<Projeto> projeto);
  QCoro::Task<ArquivoParaRevisao> revisarArquivoDoCheckpoint(ArquivoDoCheckpoint &arquivo, QString conversaId,
                                                             std::optional<Projeto> projeto);

  Projetos &projetos() const;
  Checkpoints &checkpoints() const;

private:
  QCoro::Task<Acao> _fazer(const Ferramenta &f, Json argumentos, ContextoDaChamada &contexto);
  QCoro::Task<Acesso> _acessoDaRevisao(QString conversaId, std::optional<Projeto> projeto,
                                       const QStringList &caminhos);
  std::map<QString, RamoDeFerramenta> _ramos;
  std::map<QString, std::function<bool()>> _disponiveis;
  Projetos *_projetos;
  Checkpoints *_checkpoints;
};

// Shared helpers of the branches.
// The paths a local change touches besides the given ones: the folders a
// write creates and the file behind a link.
QList<AntesDoCaminho> _comOQueAEscritaToca(const QList<AntesDoCaminho> &lista, const std::optional<Projeto> &projeto);
QString _base(const QString &caminho);
QString _pai(const QString &caminho);
int _inteiroPositivo(const Json &valor, const QString &nome);
std::pair<int, int> _contarLinhas(const QString &antes, const QString &depois);
QString montarDiff(const QString &antes, const QString &depois);
// A required text argument: absent or null fails, naming the argument.
QString _textoObrigatorio(const Json &argumentos, const char *chave);
std::optional<QString> _textoOpcional(const Json &argumentos, const char *chave);
QString _comoTexto(const Json &valor);
std::optional<int> _inteiroOpcional(const Json &argumentos, const char *chave);
// A number argument, truncated: absent or null is none; anything but a
// number or a number's text fails, naming the argument.
std::optional<qint64> _numeroOpcional(const Json &argumentos, const char *chave);
// Paging of a text by lines ("linha_inicial", "quantidade_linhas"), numbered
// (reads) or not (renderings).
QString paginar(const QString &texto, const Json &args, bool numerar, const QString &rotulo);
QCoro::Task<ImagemAnexa> imagemParaOModelo(QByteArray bytes, int *largura = nullptr, int *altura = nullptr);
// Pages and pictures shown in the app's own preview instead (html, htm,
// xhtml, svg, php, phtml).
bool ehArquivoVisivel(const QString &caminho);
