/*
 * Declares the list model of problem reports and the page state that owns both the model and the
 * reports it shows. The page hands the model a pointer to its vector with the visible indices; the
 * view reads rows through one role and sends a row number back to ask for a decision. Changes are
 * announced by three signals, so that data and filters, the search text and the dialog refresh
 * separately.
 */
#pragma once

#include "ui/comum/tarefas_da_tela.h"
#include "ui/operacoes/regras_da_qualidade.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <optional>

// The visible reports, rebuilt when the answer, the search or a chip
// changes.
class RelatosDaAdmin : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("o estado da página o cria")

public:
  // Starts above `Qt::UserRole`, so it cannot collide with the roles Qt defines.
  enum Papel { Linha = Qt::UserRole + 1 };
  explicit RelatosDaAdmin(QObject *parent = nullptr) : QAbstractListModel(parent) {}
  // The list is flat: rows hang from the invalid root index, and a valid parent has none.
  int rowCount(const QModelIndex &pai = {}) const override { return pai.isValid() ? 0 : int(_linhas.size()); }
  QVariant data(const QModelIndex &i, int papel) const override;
  QHash<int, QByteArray> roleNames() const override { return {{Linha, "relato"}}; }
  // The vector is not copied. It must stay alive and unchanged until the next call, so pass null
  // before touching it.
  void trocar(const std::vector<operacoes::Relato> *relatos, std::vector<int> linhas, QDateTime agora);
  // Null for a row outside the list. The pointer lasts only until the reports are replaced, so
  // copy the report to keep it across a wait.
  const operacoes::Relato *em(int linha) const;

private:
  // Null while detached, and `_linhas` is then empty too.
  const std::vector<operacoes::Relato> *_relatos = nullptr;
  // Positions in `*_relatos`, in the order shown.
  std::vector<int> _linhas;
  // The moment the rows' ages are measured from, fixed until the next `trocar`.
  QDateTime _agora;
};

// "Relatos": the latest problem reports, their counters and filters, and the
// decisions, each asked in the page's dialog before one request goes. Loads
// are numbered: only the newest replaces the reports.
class RelatosAdminPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  Q_PROPERTY(bool soDesteApp READ soDesteApp WRITE setSoDesteApp NOTIFY mudou)
  Q_PROPERTY(QString filtroStatus READ filtroStatus WRITE setFiltroStatus NOTIFY mudou)
  Q_PROPERTY(QString filtroPrioridade READ filtroPrioridade WRITE setFiltroPrioridade NOTIFY mudou)
  Q_PROPERTY(QString busca READ busca WRITE setBusca NOTIFY buscaMudou)
  Q_PROPERTY(QVariantList metricas READ metricas NOTIFY mudou)
  Q_PROPERTY(QString linhaDeEspera READ linhaDeEspera NOTIFY mudou)
  Q_PROPERTY(QString resultado READ resultado NOTIFY mudou)
  Q_PROPERTY(int nRelatos READ nRelatos NOTIFY mudou)
  Q_PROPERTY(int nVisiveis READ nVisiveis NOTIFY mudou)
  Q_PROPERTY(RelatosDaAdmin *linhas READ linhas CONSTANT)
  Q_PROPERTY(bool perguntando READ perguntando NOTIFY perguntaMudou)
  Q_PROPERTY(QString perguntaTitulo READ perguntaTitulo NOTIFY perguntaMudou)
  Q_PROPERTY(QString perguntaTexto READ perguntaTexto NOTIFY perguntaMudou)
  Q_PROPERTY(QString perguntaIcone READ perguntaIcone NOTIFY perguntaMudou)

public:
  explicit RelatosAdminPageState(QObject *parent = nullptr);

  bool carregando() const { return _carregando; }
  QString erro() const { return _erro; }
  bool soDesteApp() const { return _soDesteApp; }
  // Loads at once.
  void setSoDesteApp(bool s);
  QString filtroStatus() const { return _filtroStatus; }
  void setFiltroStatus(const QString &f);
  QString filtroPrioridade() const { return _filtroPrioridade; }
  void setFiltroPrioridade(const QString &f);
  QString busca() const { return _busca; }
  void setBusca(const QString &b);
  QVariantList metricas() const;
  QString linhaDeEspera() const;
  QString resultado() const;
  int nRelatos() const { return int(_relatos.size()); }
  int nVisiveis() const { return _modelo.rowCount(); }
  // The model object stays the same for the page's whole life; only its contents are reset.
  RelatosDaAdmin *linhas() { return &_modelo; }
  const std::vector<operacoes::Relato> &relatos() const { return _relatos; }
  const operacoes::ContagemDeRelatos &contagem() const { return _contagem; }
  // Positions in `relatos()` that pass both filters and the search, worked out anew at each call.
  std::vector<int> _visiveis() const;

  bool perguntando() const { return _pendente.has_value(); }
  QString perguntaTitulo() const;
  QString perguntaTexto() const;
  QString perguntaIcone() const;
  // The last bar shown, for whoever reads the page.
  QString ultimaBarra() const { return _ultimaBarra; }

  Q_INVOKABLE void carregar();
  QCoro::Task<void> _carregar();
  // Asks about a decision on the visible row: the dialog opens.
  Q_INVOKABLE void pedirDecisao(int linha, const QString &acao);
  // "Confirmar": the one request of that question goes.
  Q_INVOKABLE void confirmar();
  // "Cancelar", Escape: nothing goes.
  Q_INVOKABLE void cancelar();
  // Takes the report itself rather than a row, because rows may shift before the request goes.
  QCoro::Task<void> _decidir(operacoes::Relato relato, QString acao);

Q_SIGNALS:
  void mudou();
  void buscaMudou();
  void perguntaMudou();
  void barra(const QString &texto);

private:
  void _recalcular();
  void _mostrar(const QString &texto);
  std::vector<operacoes::Relato> _relatos;
  operacoes::ContagemDeRelatos _contagem;
  QString _busca;
  // True from the start, since the constructor begins a load.
  bool _carregando = true;
  QString _erro;
  bool _soDesteApp = true;
  QString _filtroStatus = QStringLiteral("aguardando");
  QString _filtroPrioridade = QStringLiteral("todas");
  // The number of the newest load; one that finishes with a different number drops its result.
  int _geracao = 0;
  struct Pendente {
    operacoes::Relato relato;
    QString acao;
  };
  // Holds a value exactly while the question is open, and `perguntando` is read from it.
  std::optional<Pendente> _pendente;
  QString _ultimaBarra;
  // Declared after `_relatos` and so destroyed before it, which keeps the model's pointer valid to
  // the end.
  RelatosDaAdmin _modelo;
  // Declared last and so destroyed first, while the members its coroutines write to still exist.
  TarefasDaTela _tarefas;
};
