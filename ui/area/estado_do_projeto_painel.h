#pragma once

#include "core/projetos/ide_externa.h"
#include "core/codigo/mapa_do_projeto.h"
#include "core/ferramentas/configuracoes_execucao_projeto.h"
#include "core/projetos/observacao_ide.h"
#include "core/projetos/projetos.h"
#include "core/terminal/leitura_da_saida.h"
#include "data/base/json.h"
#include "data/registros/message.h"
#include "ui/area/editor_do_projeto.h"
#include "ui/area/linhas_do_explorador.h"
#include "ui/area/regras_do_projeto_painel.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QSet>
#include <QTimer>
#include <QVariantList>
#include <functional>
#include <optional>

class Tarefa;

// What the project panel reaches beyond the projects service; app/ assigns
// these at start-up. A service not built yet leaves its hook empty, and what
// depends on it is not offered.
struct GanchosDoProjetoPainel {
  // The application state.
  struct Estado {
    // The project name a conversation is bound to: the current
    // conversation first, then the list's.
    std::function<QString(QString conversaId)> nomeDoProjeto;
    // The current conversation's messages held in memory.
    std::function<QList<Message>()> mensagens;
    // Calls `aoMudar` whenever the state notifies, while `receptor` lives.
    std::function<QMetaObject::Connection(QObject *receptor, std::function<void()> aoMudar)> ouvir;
  } estado;

  // The conversation's terminal and the clients of remote projects.
  struct Conexoes {
    // Follows the conversation's terminal (made when missing).
    std::function<QMetaObject::Connection(QString conversaId, QObject *receptor, std::function<void()> aoMudar)>
        ouvirTerminal;
    std::function<bool(QString conversaId)> terminalConectado;
    // The SFTP channel of a connected terminal of the project's server;
    // none without one.
    std::function<QCoro::Task<ClienteDeArquivos *>(Projeto, QString conversaId)> sftp;
    // The client of another device's shared folder; none without one.
    std::function<ClienteDeArquivos *(Projeto)> rede;
    // A folder on the server the conversation's terminal is connected to
    // (connecting it first), as a project; none when cancelled.
    std::function<QCoro::Task<std::optional<Projeto>>()> pastaNoServidor;
  } conexoes;

  struct Telas {
    // The selector's new local project: a folder picked and opened, the
    // terminal restarted in it.
    std::function<QCoro::Task<void>()> abrirPastaLocal;
    std::function<void(QString)> copiar;
    // The project's folder in the system's file manager; the failure's text
    // when it cannot open.
    std::function<std::optional<QString>(QString pasta)> abrirPastaNoSistema;
  } telas;

  // The conversation's background tasks.
  struct Tarefas {
    // Gives the new task's id.
    std::function<QCoro::Task<QString>(QString comando, QString conversaId, QString titulo, QString pasta)> iniciar;
    // Newest first.
    std::function<QList<Tarefa>(QString conversaId)> daConversa;
  } tarefas;

  // Coding intelligence.
  struct Codigo {
    std::function<QCoro::Task<std::optional<MapaDoProjeto>>(QString raiz)> mapear;
    // The language server's diagnostics for one file.
    std::function<QCoro::Task<Json>(QString arquivo, QString raiz)> diagnosticar;
  } codigo;

  // The preview server and the browsers.
  struct Previa {
    std::function<bool(QString nome)> ehVisivel;
    // Opens the file (its unsaved text when given) in "vexora",
    // "navegadorPadrao", "edge" or "chrome".
    std::function<QCoro::Task<void>(ItemArquivo, Projeto, QString destino, QString conversaId,
                                    std::optional<QString> conteudo)>
        abrir;
  } previa;
};

// The project panel of one conversation: which project it shows, the file
// tree with its listing cache, the operations on items, the open file, and
// the tests, runs, quick open and problems sheets. QML only draws it.
class EstadoDoProjetoPainel : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(QString conversaId READ conversaId WRITE setConversaId NOTIFY conversaMudou)
  Q_PROPERTY(bool temProjeto READ temProjeto NOTIFY projetoMudou)
  Q_PROPERTY(QString rotulo READ rotulo NOTIFY projetoMudou)
  Q_PROPERTY(QString dicaDoRotulo READ dicaDoRotulo NOTIFY projetoMudou)
  Q_PROPERTY(QString nomeDoProjeto READ nomeDoProjeto NOTIFY projetoMudou)
  Q_PROPERTY(QString raiz READ raiz NOTIFY projetoMudou)
  Q_PROPERTY(bool remoto READ remoto NOTIFY projetoMudou)
  Q_PROPERTY(bool local READ local NOTIFY projetoMudou)
  Q_PROPERTY(bool pastaNoServidor READ pastaNoServidor CONSTANT)
  Q_PROPERTY(bool podeEditar READ podeEditar NOTIFY estadoMudou)
  Q_PROPERTY(bool editavel READ editavel NOTIFY estadoMudou)
  Q_PROPERTY(bool bloqueado READ bloqueado NOTIFY estadoMudou)
  Q_PROPERTY(bool carregandoRaiz READ carregandoRaiz NOTIFY estadoMudou)
  Q_PROPERTY(bool ocupado READ ocupado NOTIFY estadoMudou)
  Q_PROPERTY(QString erro READ erro NOTIFY estadoMudou)
  Q_PROPERTY(QString filtro READ filtro WRITE setFiltro NOTIFY filtroMudou)
  Q_PROPERTY(LinhasDoExplorador *linhas READ linhas CONSTANT)
  Q_PROPERTY(int emCache READ emCache NOTIFY arvoreMudou)
  Q_PROPERTY(QVariantList mudancas READ mudancas NOTIFY arvoreMudou)
  Q_PROPERTY(bool mudancasAbertas READ mudancasAbertas WRITE setMudancasAbertas NOTIFY arvoreMudou)
  Q_PROPERTY(QString selecionado READ selecionado NOTIFY arvoreMudou)
  // The inline name row: its field's text and its validation error.
  Q_PROPERTY(QString nomeEmEdicao READ nomeEmEdicao WRITE setNomeEmEdicao NOTIFY edicaoMudou)
  Q_PROPERTY(QString erroDoNome READ erroDoNome NOTIFY edicaoMudou)
  Q_PROPERTY(bool editandoNome READ editandoNome NOTIFY edicaoMudou)
  Q_PROPERTY(EditorDoProjeto *editor READ editor CONSTANT)
  Q_PROPERTY(bool comPrevia READ comPrevia CONSTANT)
  Q_PROPERTY(QVariantList problemas READ problemas NOTIFY problemasMudaram)
  Q_PROPERTY(bool analisando READ analisando NOTIFY problemasMudaram)
  Q_PROPERTY(bool escuro READ escuro WRITE setEscuro NOTIFY escuroMudou)
  Q_PROPERTY(bool podeAbrirEmIde READ podeAbrirEmIde NOTIFY projetoMudou)
  Q_PROPERTY(QVariantList editoresExternos READ editoresExternos NOTIFY editoresMudaram)
  Q_PROPERTY(bool detectandoEditores READ detectandoEditores NOTIFY editoresMudaram)
public:
  explicit EstadoDoProjetoPainel(QObject *parent = nullptr);
  ~EstadoDoProjetoPainel() override;

  static GanchosDoProjetoPainel &ganchos();

  // QML sets the conversation, then the panel starts.
  void classBegin() override {}
  void componentComplete() override { iniciar(); }

  QString conversaId() const { return _conversaId; }
  void setConversaId(const QString &id);
  // A panel for this project, whatever the conversation (the list's
  // dialog over a project's files).
  void usarProjeto(Projeto p);

  const std::optional<Projeto> &projeto() const { return _projeto; }
  bool temProjeto() const { return _projeto.has_value(); }
  QString rotulo() const { return _projeto ? _projeto->rotulo() : QString(); }
  QString dicaDoRotulo() const;
  QString nomeDoProjeto() const { return _projeto ? _projeto->nome : QString(); }
  QString raiz() const { return _projeto ? _projeto->caminho : QString(); }
  bool remoto() const { return _projeto && _projeto->onde == OndeMora::ssh; }
  bool local() const { return _projeto && _projeto->onde == OndeMora::local; }
  bool pastaNoServidor() const { return bool(ganchos().conexoes.pastaNoServidor); }
  bool podeEditar() const;
  bool editavel() const;
  bool bloqueado() const;
  bool carregandoRaiz() const { return _carregandoRaiz; }
  bool ocupado() const { return _ocupado; }
  QString erro() const { return _erro; }
  QString filtro() const { return _filtro; }
  void setFiltro(const QString &f);
  LinhasDoExplorador *linhas() { return &_linhas; }
  int emCache() const;
  QVariantList mudancas() const;
  bool mudancasAbertas() const { return _mudancasAbertas; }
  void setMudancasAbertas(bool a);
  QString selecionado() const { return _selecionado.value_or(QString()); }
  QString nomeEmEdicao() const { return _nomeEmEdicao; }
  void setNomeEmEdicao(const QString &n);
  QString erroDoNome() const { return _erroDoNome; }
  bool editandoNome() const { return _edicao.has_value(); }
  EditorDoProjeto *editor() { return &_editor; }
  bool comPrevia() const { return bool(ganchos().previa.abrir); }
  QVariantList problemas() const;
  bool analisando() const { return _analisando; }
  bool escuro() const { return _escuro; }
  void setEscuro(bool e);
  // A project of this computer whose folder is there.
  bool podeAbrirEmIde() const;
  QVariantList editoresExternos() const;
  bool detectandoEditores() const { return _detectandoEditores; }
  const QHash<QString, QList<ItemArquivo>> &cache() const { return _cache; }
  const QSet<QString> &expandidas() const { return _expandidas; }
  const QSet<QString> &adiantadas() const { return _adiantadas; }

  // The tree.
  Q_INVOKABLE void iniciar();
  Q_INVOKABLE void recarregar();
  Q_INVOKABLE void selecionar(const QString &caminho);
  Q_INVOKABLE void abrirItem(const QString &caminho);
  Q_INVOKABLE void alternar(const QString &caminho);
  // The menu of an item: maps of "acao" (empty for a divider), "texto",
  // "icone" and "perigosa".
  Q_INVOKABLE QVariantList opcoesDe(const QString &caminho) const;
  Q_INVOKABLE void agir(const QString &caminho, const QString &acao);
  Q_INVOKABLE void criarNaRaiz(bool pasta);
  Q_INVOKABLE void confirmarNome();
  Q_INVOKABLE void cancelarNome();
  Q_INVOKABLE bool aceitaSoltar(const QString &origem, const QString &pasta) const;
  Q_INVOKABLE void soltar(const QString &origem, const QString &pasta);
  Q_INVOKABLE void abrirMudanca(int indice);
  Q_INVOKABLE void navegarPara(const QString &pasta, bool fecharEditor);
  Q_INVOKABLE QVariantList segmentosDoEditor() const;
  // The project.
  Q_INVOKABLE void fecharProjeto();
  Q_INVOKABLE void abrirPastaLocal();
  Q_INVOKABLE void abrirPastaRemota();
  // The editor.
  Q_INVOKABLE void abrirArquivo(const QString &caminho);
  Q_INVOKABLE void fecharEditor();
  Q_INVOKABLE void salvar();
  Q_INVOKABLE void testarArquivo(const QString &destino);
  Q_INVOKABLE void analisarProblemas();
  // The unsaved changes, in their sheet.
  Q_INVOKABLE void mostrarDiff();
  // The sheets: each opens with `folha` once its content is ready.
  Q_INVOKABLE void abrirExecucoes();
  Q_INVOKABLE void rodarConfiguracao(int indice, bool depurar);
  Q_INVOKABLE void abrirTestes();
  Q_INVOKABLE void rodarTeste(const QString &comando);
  Q_INVOKABLE void abrirBuscaRapida();
  Q_INVOKABLE QVariantList buscarRapido(const QString &texto) const;
  Q_INVOKABLE void abrirDaBusca(const QString &relativo, qint64 tamanho);
  // The external editors' sheet, for an item or (empty) the open file.
  Q_INVOKABLE void abrirEmIde(const QString &caminho);
  Q_INVOKABLE void abrirNoEditorExterno(int indice);
  Q_INVOKABLE void abrirPastaNoSistema();
  // A dialog's answer: its kind and yes or no.
  Q_INVOKABLE void responder(const QString &pedido, bool sim);

  // The same operations, for tests that wait for them.
  QCoro::Task<void> recarregarRaiz();
  QCoro::Task<void> alternarPasta(ItemArquivo item);
  QCoro::Task<void> abrirArquivoItem(ItemArquivo item);
  QCoro::Task<void> salvarArquivo();
  QCoro::Task<void> confirmarEdicao();
  QCoro::Task<void> moverPara(ItemArquivo item, QString pasta);
  QCoro::Task<void> excluirItem(ItemArquivo item);
  QCoro::Task<void> iniciarCriacao(QString pasta, bool ehPasta);
  QCoro::Task<void> executarItem(ItemArquivo item, bool teste);
  QCoro::Task<void> navegarParaPasta(QString pasta, bool fecharEditor);
  QCoro::Task<void> analisar();
  QCoro::Task<void> carregarTestes();
  QCoro::Task<void> carregarBuscaRapida();
  QCoro::Task<void> carregarExecucoes();
  QCoro::Task<void> recarregarPreservando();
  QCoro::Task<void> visualizarArquivo(ItemArquivo item);
  QCoro::Task<void> baixarItem(ItemArquivo item);
  QCoro::Task<void> detectarEditores();
  QCoro::Task<void> abrirNoEditor(IdeExterna ide, std::optional<QString> arquivo);
  std::optional<ItemArquivo> itemDe(const QString &caminho) const;
  // Ends once every remote prefetch started so far has ended.
  QCoro::Task<void> adiantamentosTerminados();
  // The debounce before the preserving reload, in milliseconds.
  int esperaDaRecarga = 320;
  // The sheets' contents, as QML draws them.
  QVariantMap folhaDeTestes() const { return _testes; }
  QVariantList folhaDeExecucoes() const { return _execucoesMapa; }

Q_SIGNALS:
  void conversaMudou();
  void projetoMudou();
  void estadoMudou();
  void filtroMudou();
  void arvoreMudou();
  void edicaoMudou();
  void problemasMudaram();
  void escuroMudou();
  void editoresMudaram();
  // A transient bar: its text, for how long.
  void avisar(const QString &texto, int ms);
  // A question the view asks: "descartar", "excluir", "executar"; its
  // details go in `dados`.
  void perguntar(const QString &pedido, const QVariantMap &dados);
  void respondido(const QString &pedido, bool sim);
  // A sheet to open: "execucoes", "testes", "busca", "problemas", with its
  // content.
  void folha(const QString &qual, const QVariant &conteudo);
  // The file viewer's copy to hand to the download dialog.
  void baixar(const QString &fonte, const QString &nome);
  void fechar();
  void _adiantou();

private:
  struct Clientes {
    ClienteDeArquivos *sftp = nullptr;
    ClienteDeArquivos *rede = nullptr;
  };
  void _iniciar();
  void _mudou();
  void _terminalMudou();
  std::optional<Projeto> _projetoAtual() const;
  void _reconstruir();
  void _definirErro(const QString &e);
  QCoro::Task<Clientes> _clientes();
  QCoro::Task<QList<ItemArquivo>> _listar(QString pasta);
  QCoro::Task<void> _recarregarPasta(QString pasta);
  QCoro::Task<void> _adiantarFilhos(QList<ItemArquivo> listagem);
  QCoro::Task<bool> _podeFecharEditor();
  QCoro::Task<bool> _perguntar(QString pedido, QVariantMap dados);
  void _limparEditor();
  void _prepararEdicao(EdicaoNaArvore e, const QString &texto);
  QCoro::Task<void> _mutacao(std::function<QCoro::Task<void>()> operacao);
  QCoro::Task<void> _fecharProjeto();
  QCoro::Task<void> _abrirPastaLocal();
  QCoro::Task<void> _abrirPastaRemota();
  QCoro::Task<void> _rodarConfiguracao(int indice, bool depurar);
  QCoro::Task<void> _iniciarTarefa(QString comando, QString titulo, QString sucesso);
  QCoro::Task<void> _testarArquivo(QString destino);
  QCoro::Task<void> _abrirPrevia(ItemArquivo item, QString destino, std::optional<QString> conteudo);
  Acesso _acesso(const Clientes &c) const;
  QString _chaveDaPosicao(const QString &caminho) const;
  QString _semPrefixo(QString texto) const;

  QString _conversaId;
  std::optional<Projeto> _explicito;
  bool _iniciado = false;
  std::optional<Projeto> _projeto;
  QString _identidade;
  QHash<QString, QList<ItemArquivo>> _cache;
  QSet<QString> _expandidas, _carregando, _adiantadas;
  std::optional<QString> _selecionado;
  QString _erro;
  bool _carregandoRaiz = false;
  bool _ocupado = false;
  std::optional<EdicaoNaArvore> _edicao;
  QString _nomeEmEdicao;
  QString _erroDoNome;
  QString _filtro;
  QString _assinatura;
  QTimer _recarga;
  bool _conectado = false;
  QMetaObject::Connection _ouvindoEstado, _ouvindoTerminal;
  LinhasDoExplorador _linhas;
  EditorDoProjeto _editor;
  QList<ProblemaCodigo> _problemas;
  bool _analisando = false;
  bool _escuro = false;
  int _adiantando = 0;
  QList<MudancaObservada> _mudancas;
  bool _mudancasAbertas = true;
  QHash<QString, TipoMudancaObservada> _mudancaPorCaminho;
  std::optional<MapaDoProjeto> _mapa;
  QList<ConfiguracaoExecucaoProjeto> _execucoes;
  QVariantList _execucoesMapa;
  QVariantMap _testes;
  QList<IdeExterna> _editoresExternos;
  bool _detectandoEditores = false;
  // The file the external editor shows: the item the sheet was opened for.
  std::optional<QString> _arquivoParaIde;
  TarefasDaTela _tarefas;
};

// A panel that never starts, for a view made without its own: the view
// draws an empty project instead of failing on every binding.
class PainelVazio : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(EstadoDoProjetoPainel *estado READ estado CONSTANT)
public:
  explicit PainelVazio(QObject *parent = nullptr) : QObject(parent) { _estado.setParent(this); }
  EstadoDoProjetoPainel *estado() { return &_estado; }

private:
  EstadoDoProjetoPainel _estado;
};
