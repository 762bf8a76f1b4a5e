#pragma once

#include "data/base/json.h"

#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QSizeF>
#include <QStringList>
#include <QUrl>
#include <QCoroTask>
#include <functional>
#include <optional>

class Store;

// The kinds of side panel, in the order every list of panels follows.
enum class Painel { projeto, arquivo, biblioteca, resumo, terminal, navegador, tarefas };

QString nomeDe(Painel p);
std::optional<Painel> painelDeNome(const QString &nome);
const QList<Painel> &todosOsPaineis();

// What one conversation shows around its column.
struct LayoutConversa {
  bool doca = false;
  bool painel = false;
  Painel qual = Painel::resumo;
};

// How many conversations fit beside the main one in a chat area this big.
int tetoDoMosaicoParaEspaco(QSizeF espaco);

// What is going on behind one panel's header button.
struct AtividadeDoPainel {
  bool ocupado = false;
  int emAndamento = 0;
  bool terminalLigado = false;
  bool terminalConectando = false;
  bool terminalFalhou = false;
  bool falhaNaoVista = false;
  bool operator==(const AtividadeDoPainel &) const = default;
};

struct EntradasDaAtividade {
  int tarefasRodando = 0;
  int processosRodando = 0;
  int falhasNaoVistas = 0;
  bool terminalLigado = false;
  bool terminalConectando = false;
  bool terminalFalhou = false;
  bool navegadorCarregando = false;
};

AtividadeDoPainel calcularAtividadeDoPainel(const QStringList &ferramentasEmCurso, Painel p,
                                            const EntradasDaAtividade &e = {});

// The state of a conversation's terminal as its button shows it.
struct EstadoDoTerminalNaBancada {
  bool ligado = false;
  bool conectando = false;
  bool falhou = false;
};

// Running tasks of a conversation: all of them, and the shell commands.
struct TarefasNaBancada {
  int rodando = 0;
  int processos = 0;
};

// What the work area asks of the rest of the program; app/ assigns these
// at start-up. Unassigned, there is no conversation and nothing running.
struct GanchosDaAreaTrabalho {
  // The current conversation of the application state.
  struct Estado {
    std::function<std::optional<QString>()> idDaConversaAtual;
    std::function<bool()> modoQbAtual;
    std::function<bool()> codigoAtual;
  } estado;

  // The side panels' contents by kind: the address of a QML component that
  // takes the conversation's id in its `conversaId` property. A kind left
  // empty says that it is not available in this version.
  struct Paineis {
    std::function<QUrl()> projeto;
    std::function<QUrl()> arquivo;
    std::function<QUrl()> biblioteca;
    std::function<QUrl()> resumo;
    std::function<QUrl()> terminal;
    std::function<QUrl()> navegador;
    std::function<QUrl()> tarefas;
  } paineis;

  // What the header buttons show, for a conversation id.
  struct Atividade {
    std::function<QStringList(QString)> ferramentasEmCurso;
    std::function<TarefasNaBancada(QString)> tarefas;
    std::function<int(QString)> falhasNaoVistas;
    std::function<std::optional<EstadoDoTerminalNaBancada>(QString)> terminal;
    std::function<bool(QString)> navegadorCarregando;
  } atividade;
};

// The work area around the conversation: for each conversation its side
// panel and terminal dock, for all of them the three sizes, and the
// conversations shown side by side. Saved in "area_trabalho", but the mosaic.
class AreaTrabalho : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(double altura READ altura NOTIFY mudou)
  Q_PROPERTY(double largura READ largura NOTIFY mudou)
  Q_PROPERTY(double larguraExplorador READ larguraExplorador NOTIFY mudou)
  Q_PROPERTY(QStringList mosaico READ mosaico NOTIFY mudou)
  Q_PROPERTY(int tetoDoMosaico READ tetoDoMosaico NOTIFY mudou)
  Q_PROPERTY(bool painelAberto READ painelAberto NOTIFY mudou)
  Q_PROPERTY(bool docaAberta READ docaAberta NOTIFY mudou)
  Q_PROPERTY(QString painelAtual READ nomeDoPainelAtual NOTIFY mudou)
  // The current conversation's trimmed id; empty for none.
  Q_PROPERTY(QString conversaId READ conversaId NOTIFY mudou)
  Q_PROPERTY(QStringList paineisPermitidos READ paineisPermitidos NOTIFY mudou)
public:
  static constexpr double kAlturaPadrao = 260, kLarguraPadrao = 380, kExploradorPadrao = 280;
  // A stored layout larger than this is not read (start-up would parse it).
  static constexpr qsizetype kMaiorPreferencia = 1 << 20;

  explicit AreaTrabalho(Store &store, QObject *parent = nullptr);
  static AreaTrabalho &instance();
  static AreaTrabalho *create(QQmlEngine *, QJSEngine *);

  GanchosDaAreaTrabalho ganchos;

  bool painelPermitido(Painel p) const;
  bool painelAberto();
  bool docaAberta();
  Painel painelAtual();
  QString nomeDoPainelAtual() { return nomeDe(painelAtual()); }
  double altura() const { return _altura; }
  double largura() const { return _largura; }
  double larguraExplorador() const { return _larguraExplorador; }
  QStringList mosaico() const { return _mosaico; }
  int tetoDoMosaico() const { return _teto; }
  QString conversaId() const;
  QStringList paineisPermitidos() const;
  const QHash<QString, LayoutConversa> &porConversa() const { return _porConversa; }

  void mostrarPainelEm(Painel p);
  void abrirPainelEm(Painel p);
  void descartar(const QString &id);

  Q_INVOKABLE bool painelPermitido(const QString &nome) const;
  Q_INVOKABLE void mostrarPainelEm(const QString &nome);
  Q_INVOKABLE void abrirPainelEm(const QString &nome);
  Q_INVOKABLE void alternarDoca();
  Q_INVOKABLE void redimensionarPainel(double dx);
  Q_INVOKABLE void redimensionarDoca(double dy);
  Q_INVOKABLE void redimensionarExplorador(double dx);
  Q_INVOKABLE void abrirNoMosaico(const QString &id);
  Q_INVOKABLE void fecharDoMosaico(const QString &id);
  Q_INVOKABLE void ajustarTetoDoMosaico(int n);
  Q_INVOKABLE int tetoParaEspaco(double largura, double altura) const {
    return tetoDoMosaicoParaEspaco(QSizeF(largura, altura));
  }
  Q_INVOKABLE QString tituloDe(const QString &nome) const;
  // The registered content of a panel kind; empty when not available.
  Q_INVOKABLE QString conteudoDe(const QString &nome) const;

  void carregar();
  // The application state notified: a new current conversation, or one that
  // changed its qb or code flag, shows its own layout.
  void conversaPodeTerMudado();
public Q_SLOTS:
  // Something behind the header buttons changed.
  void avisarAtividade() { Q_EMIT atividadeMudou(); }

public:

  // Ends when every write started so far has landed.
  QCoro::Task<void> gravacoesTerminadas();

Q_SIGNALS:
  void mudou();
  void atividadeMudou();
  void _gravou();

private:
  LayoutConversa &_atual();
  QString _chaveAtual() const;
  bool _codigo() const;
  bool _qb() const;
  void _salvar();
  Json _objeto() const;
  QCoro::Task<void> _gravarEmOrdem();

  Store &_store;
  double _altura = kAlturaPadrao;
  double _largura = kLarguraPadrao;
  double _larguraExplorador = kExploradorPadrao;
  QHash<QString, LayoutConversa> _porConversa;
  // Insertion order of the layouts, so the saved object keeps it.
  QStringList _ordem;
  QStringList _mosaico;
  int _teto = 3;
  // What the current conversation was the last time the view was told.
  std::optional<QString> _vistoId;
  bool _vistoQb = false, _vistoCodigo = false;
  std::optional<Json> _pendente;
  bool _gravando = false;
};
