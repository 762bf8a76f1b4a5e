#pragma once

// The code review dialog's model: the turn's changed files, the review of
// the one selected (its hunks a page at a time), the accept and restore
// actions through the caller's callbacks, and the activity and summary tabs.
// It never touches a file itself.
#include "core/projetos/checkpoints.h"
#include "data/registros/acao_da_ia.h"
#include "data/registros/execucao_da_tarefa.h"
#include "ui/comum/tarefas_da_tela.h"
#include "ui/revisao/pergunta_do_desfazer.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

// What the dialog is given, fixed for its lifetime.
struct EntradaDaRevisao {
  QList<ArquivoDoCheckpoint> arquivos;
  QList<AcaoDaIa> acoes;
  ExecucaoDaTarefa execucao;
  std::function<QCoro::Task<std::shared_ptr<ArquivoParaRevisao>>(QString caminho)> carregarRevisao;
  std::function<QCoro::Task<void>(QString caminho)> aceitarArquivo;
  std::function<QCoro::Task<void>(QString caminho)> restaurarArquivo;
  std::function<QCoro::Task<void>(QString caminho, int hunk)> restaurarHunk;
  std::function<QCoro::Task<std::optional<QString>>()> contextoGit;
  std::function<QCoro::Task<std::optional<QString>>()> pastaGit;
  // The records as the operations changed them; none keeps the ones given.
  std::function<std::optional<QList<ArquivoDoCheckpoint>>()> arquivosAtuais;
  // The whole turn's undo and its dry run, as the task card has them.
  std::function<QCoro::Task<ResultadoDeRestauracao>()> preverDesfazerTurno;
  std::function<QCoro::Task<ResultadoDeRestauracao>()> desfazerTurno;
};

// The previews of a web file, in the app and in a browser: the preview
// service's, which asks its permission gate; each gives whether it opened.
// Unset, the review offers no "Testar" buttons.
struct PreviasDaRevisao {
  std::function<QCoro::Task<bool>(QString arquivo, QString titulo)> testarNoVexora;
  std::function<QCoro::Task<bool>(QString arquivo, bool preferirChrome, bool preferirEdge)> testarNoNavegador;
};

class FluxoGitGuiado;

class RevisaoDeCodigo : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("aberta por mostrarRevisaoDeCodigo")
  Q_PROPERTY(int total READ total CONSTANT)
  Q_PROPERTY(QVariantList arquivos READ arquivos NOTIFY arquivosMudaram)
  Q_PROPERTY(QVariantList todos READ todos NOTIFY arquivosMudaram)
  Q_PROPERTY(QString filtro READ filtro WRITE setFiltro NOTIFY arquivosMudaram)
  Q_PROPERTY(QString selecionado READ selecionado NOTIFY vistaMudou)
  Q_PROPERTY(int indiceSelecionado READ indiceSelecionado NOTIFY vistaMudou)
  // "carregando", "erro" or "pronto".
  Q_PROPERTY(QString situacao READ situacao NOTIFY vistaMudou)
  Q_PROPERTY(QString erro READ erro NOTIFY vistaMudou)
  Q_PROPERTY(bool binario READ binario NOTIFY vistaMudou)
  Q_PROPERTY(bool mudou READ mudou NOTIFY vistaMudou)
  Q_PROPERTY(bool temDiff READ temDiff NOTIFY vistaMudou)
  Q_PROPERTY(int adicionadas READ adicionadas NOTIFY vistaMudou)
  Q_PROPERTY(int removidas READ removidas NOTIFY vistaMudou)
  Q_PROPERTY(int movimentos READ movimentos NOTIFY vistaMudou)
  Q_PROPERTY(QString tamanhos READ tamanhos NOTIFY vistaMudou)
  Q_PROPERTY(QString aviso READ aviso NOTIFY vistaMudou)
  Q_PROPERTY(bool visualizavel READ visualizavel NOTIFY vistaMudou)
  Q_PROPERTY(bool podeDecidir READ podeDecidir NOTIFY vistaMudou)
  Q_PROPERTY(bool ocupado READ ocupado NOTIFY vistaMudou)
  Q_PROPERTY(QVariantList hunks READ hunks NOTIFY hunksMudaram)
  Q_PROPERTY(QVariantList atividade READ atividade CONSTANT)
  Q_PROPERTY(QVariantList metricas READ metricas NOTIFY arquivosMudaram)
  Q_PROPERTY(QVariantList secoes READ secoes CONSTANT)
  Q_PROPERTY(QString estadoGit READ estadoGit NOTIFY estadoGitMudou)
  Q_PROPERTY(QString evidencias READ evidencias NOTIFY arquivosMudaram)
  Q_PROPERTY(FluxoGitGuiado *git READ git CONSTANT)
  Q_PROPERTY(PerguntaDoDesfazer *perguntaDoDesfazer READ perguntaDoDesfazer CONSTANT)
  Q_PROPERTY(bool podeDesfazerTurno READ podeDesfazerTurno NOTIFY arquivosMudaram)
public:
  explicit RevisaoDeCodigo(EntradaDaRevisao entrada, QObject *parent = nullptr);
  ~RevisaoDeCodigo() override;

  int total() const { return int(_entrada.arquivos.size()); }
  QVariantList arquivos() const;
  QVariantList todos() const;
  QString filtro() const { return _filtro; }
  void setFiltro(const QString &f);
  QString selecionado() const { return _selecionado; }
  int indiceSelecionado() const;
  QString situacao() const { return _situacao; }
  QString erro() const { return _erro; }
  bool binario() const { return _r && _r->binario; }
  bool mudou() const { return _r && _r->mudou; }
  bool temDiff() const { return _r && _r->diff && !_r->diff->hunks.empty(); }
  int adicionadas() const { return _r && _r->diff ? _r->diff->adicionadas : 0; }
  int removidas() const { return _r && _r->diff ? _r->diff->removidas : 0; }
  int movimentos() const { return _r && _r->diff ? _r->diff->movimentos : 0; }
  QString tamanhos() const;
  QString aviso() const { return _r ? _r->aviso : QString(); }
  bool visualizavel() const;
  bool podeDecidir() const;
  bool ocupado() const { return _ocupado; }
  QVariantList hunks() const;
  QVariantList atividade() const;
  QVariantList metricas() const;
  QVariantList secoes() const;
  QString estadoGit() const { return _estadoGit; }
  QString evidencias() const;
  FluxoGitGuiado *git() const { return _git; }
  PerguntaDoDesfazer *perguntaDoDesfazer() const { return _perguntaDoDesfazer; }
  bool podeDesfazerTurno() const;

  Q_INVOKABLE void selecionar(const QString &caminho);
  Q_INVOKABLE QString caminhoDe(int indice) const {
    return indice >= 0 && indice < _entrada.arquivos.size() ? _entrada.arquivos[indice].caminho : QString();
  }
  Q_INVOKABLE void aceitar();
  Q_INVOKABLE void rejeitarArquivo();
  Q_INVOKABLE void rejeitarTrecho(int hunk);
  Q_INVOKABLE void mudarPagina(int hunk, int passo);
  // Raises the reload counter: the selected file's review starts anew.
  Q_INVOKABLE void recarregar();
  Q_INVOKABLE void lerEstadoGit();
  // "Testar no Vexora" (true) or "Testar no navegador".
  Q_INVOKABLE void testar(bool noApp);
  Q_INVOKABLE void fechar();
  // "Desfazer alterações deste turno": the task card's question.
  Q_INVOKABLE void perguntarDesfazer();

  // A file that is not on this computer never reaches them.
  PreviasDaRevisao previas;
  int recargas() const { return _recargas; }

Q_SIGNALS:
  void arquivosMudaram();
  void vistaMudou();
  void hunksMudaram();
  void estadoGitMudou();
  // A transient bar: "Revisão atualizada." or the failure's own text.
  void barra(const QString &texto);
  void fechada();

private:
  QCoro::Task<void> _carregar();
  QCoro::Task<void> _executar(std::function<QCoro::Task<void>()> acao);
  QCoro::Task<void> _lerEstadoGit();
  const ArquivoDoCheckpoint *_registro(const QString &caminho) const;

  EntradaDaRevisao _entrada;
  QString _filtro;
  QString _selecionado;
  int _recargas = 0;
  // Each file view's generation: a late review or action of a view that
  // is gone changes nothing.
  quint64 _vista = 0;
  QString _situacao = QStringLiteral("carregando");
  QString _erro;
  std::shared_ptr<ArquivoParaRevisao> _r;
  QMap<int, int> _paginas;
  bool _ocupado = false;
  QString _estadoGit;
  FluxoGitGuiado *_git = nullptr;
  PerguntaDoDesfazer *_perguntaDoDesfazer = nullptr;
  TarefasDaTela _tarefas;
};
