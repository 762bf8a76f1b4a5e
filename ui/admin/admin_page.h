/*
 * Pairs the account list's page state with the flat model that QML draws its rows from. The state
 * owns the accounts and each row borrows a pointer to one of them, so the model must be emptied
 * before the accounts are replaced. Changes to filters, view or masking, and loads that are still
 * current when they finish, end in _recalcular(), which rebuilds the rows and emits mudou. The
 * search text has a signal of its own, sent before the rows are filtered again.
 */
#pragma once

#include "core/conversa/temporizador.h"
#include "ui/admin/regras_da_admin.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>
#include <vector>

// The visible rows of the account list. Rebuilt only when the list, the
// text, a filter, the view or the masking changes.
class ContasDaAdmin : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("o estado da lista o cria")

public:
  // Custom roles start above Qt::UserRole so that they do not collide with Qt's own. A new one
  // needs a name in roleNames() and a case in data(), and Tudo then includes it.
  enum Papel {
    Nome = Qt::UserRole + 1, Email, Letra, Modelo, Presenca, Online, Minha, Admin, Suspensa, Acessos, Tokens,
    Posicao, RankingMudo, Tom, Chips, ChipsAMais, Id, Foto, Tudo
  };
  explicit ContasDaAdmin(QObject *parent = nullptr) : QAbstractListModel(parent) {}
  // A valid parent has no children, because the list is flat.
  int rowCount(const QModelIndex &pai = {}) const override { return pai.isValid() ? 0 : int(_linhas.size()); }
  QVariant data(const QModelIndex &i, int papel) const override;
  QHash<int, QByteArray> roleNames() const override;

  // conta is borrowed and must be set, since data() reads through it directly. It has to stay
  // valid until the next trocar().
  struct Linha {
    const admin::Conta *conta = nullptr;
    int posicao = 0;
    bool minha = false;
  };
  void trocar(std::vector<Linha> linhas, bool mascarar, bool ranking, QDateTime agora);
  const std::vector<Linha> &linhas() const { return _linhas; }

private:
  std::vector<Linha> _linhas;
  bool _mascarar = false;
  bool _ranking = false;
  // Reference time for the last-access texts, fixed at each trocar().
  QDateTime _agora;
  // Whether each account's picture decodes, read once as its row is drawn.
  mutable QHash<const admin::Conta *, bool> _fotoLegivel;
};

// The account list's state: the load with its generation, the search's
// pause, the filters, the views and the four figures.
class AdminPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(bool atualizando READ atualizando NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  Q_PROPERTY(QString busca READ busca WRITE setBusca NOTIFY buscaMudou)
  Q_PROPERTY(QString vista READ vista WRITE setVista NOTIFY mudou)
  Q_PROPERTY(QString filtroPapel READ filtroPapel NOTIFY mudou)
  Q_PROPERTY(QString filtroModelo READ filtroModelo NOTIFY mudou)
  Q_PROPERTY(bool mostrarTecnicas READ mostrarTecnicas WRITE setMostrarTecnicas NOTIFY mudou)
  Q_PROPERTY(bool ocultarIdentidades READ ocultarIdentidades WRITE setOcultarIdentidades NOTIFY mudou)
  Q_PROPERTY(QVariantList figuras READ figurasDaTela NOTIFY mudou)
  Q_PROPERTY(int escondidas READ escondidas NOTIFY mudou)
  Q_PROPERTY(QString resultado READ resultado NOTIFY mudou)
  Q_PROPERTY(QStringList modelos READ modelos NOTIFY mudou)
  Q_PROPERTY(QVariantList itensFiltro READ itensFiltro NOTIFY mudou)
  Q_PROPERTY(QString rotuloDoPapel READ rotuloDoPapel NOTIFY mudou)
  Q_PROPERTY(int visiveis READ nVisiveis NOTIFY mudou)
  Q_PROPERTY(ContasDaAdmin *linhas READ linhas CONSTANT)

public:
  explicit AdminPageState(QObject *parent = nullptr);
  ~AdminPageState() override;

  bool carregando() const { return _carregando; }
  bool atualizando() const { return _atualizando; }
  // Empty when the last load succeeded, and again as soon as a new one starts.
  QString erro() const { return _erro.value_or(QString()); }
  QString busca() const { return _busca; }
  void setBusca(const QString &b);
  QString vista() const { return _f.vista; }
  void setVista(const QString &v);
  QString filtroPapel() const { return _f.papel; }
  QString filtroModelo() const { return _f.modelo; }
  bool mostrarTecnicas() const { return _f.mostrarTecnicas; }
  void setMostrarTecnicas(bool m);
  bool ocultarIdentidades() const { return _ocultar; }
  void setOcultarIdentidades(bool o);
  QVariantList figurasDaTela() const;
  int escondidas() const { return int(_figuras.escondidas); }
  QString resultado() const;
  QStringList modelos() const { return _modelos; }
  QVariantList itensFiltro() const;
  QString rotuloDoPapel() const;
  int nVisiveis() const { return int(_visiveis.size()); }
  ContasDaAdmin *linhas() { return &_modelo; }
  // A load may replace these accounts, so do not keep references to the elements across one.
  const std::vector<admin::Conta> &contas() const { return _contas; }
  int geracao() const { return _geracao; }

  Q_INVOKABLE void carregar(bool silencioso = false);
  // Sends the current text at once, without the typing pause, and raises carregando.
  Q_INVOKABLE void enviarBusca() { carregar(false); }
  Q_INVOKABLE void selecionarFiltro(const QString &valor);
  QCoro::Task<void> _carregar(bool silencioso);

Q_SIGNALS:
  void mudou();
  void buscaMudou();

private:
  void _aoBuscar();
  void _recalcular(bool listaMudou = false);
  QString _busca;
  // Rows in _modelo point into this vector: empty the model before anything that moves or frees
  // its elements.
  std::vector<admin::Conta> _contas;
  // Starts true because the constructor begins a load.
  bool _carregando = true;
  bool _atualizando = false;
  std::optional<QString> _erro;
  std::unique_ptr<Temporizador> _esperaBusca;
  int _geracao = 0;
  bool _ocultar = false;
  admin::Filtros _f;
  // Indices into _contas in display order, to be recomputed whenever the accounts change.
  std::vector<int> _visiveis;
  admin::Figuras _figuras;
  // The mostrarTecnicas setting that _figuras was counted with. A mismatch with _f makes
  // _recalcular() count again.
  bool _figurasComTecnicas = false;
  QStringList _modelos;
  // Declared after _contas, so it is destroyed earlier and its row pointers do not outlive the
  // accounts.
  ContasDaAdmin _modelo;
  // The last member is destroyed first, while the others still exist.
  TarefasDaTela _tarefas;
};
