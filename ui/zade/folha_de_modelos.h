#pragma once

#include "ui/comum/tarefas_da_tela.h"
#include "data/registros/conversation.h"
#include "data/registros/provider_profile.h"

#include <QAbstractListModel>
#include <deque>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

class AppState;

// The model sheet: each provider with its models as one flat list (section
// headers, model rows, the empty line and the show-all button), so that a
// provider of 20,000 models scrolls and filters without building them all.
// Lives while the sheet is open.
class FolhaDeModelos : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  // The conversation the sheet acts on; empty for the current one (or the
  // defaults of the next new chat when there is none).
  Q_PROPERTY(QString conversaId READ conversaId WRITE definirConversaId NOTIFY mudou)
  Q_PROPERTY(QString resumo READ resumo NOTIFY mudou)
  Q_PROPERTY(QString filtro READ filtro WRITE definirFiltro NOTIFY mudou)
  Q_PROPERTY(bool filtroVisivel READ filtroVisivel NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  Q_PROPERTY(bool temCartao READ temCartao NOTIFY mudou)
  Q_PROPERTY(QStringList niveis READ niveis NOTIFY mudou)
  Q_PROPERTY(QString nivelAtual READ nivelAtual NOTIFY mudou)
  Q_PROPERTY(QString nivelPadrao READ nivelPadrao NOTIFY mudou)
  Q_PROPERTY(QString rotuloDoCartao READ rotuloDoCartao NOTIFY mudou)
  Q_PROPERTY(int quantidade READ quantidade NOTIFY mudou)

public:
  enum Papel { Tipo = Qt::UserRole + 1, Provedor, Modelo, Chave, Titulo, Detalhe, Selos, Aberto, Carregando,
               Disponivel, Dica, Selecionado, Situacao, Marca };
  Q_ENUM(Papel)

  explicit FolhaDeModelos(QObject *parent = nullptr);

  int rowCount(const QModelIndex &p = {}) const override;
  QVariant data(const QModelIndex &i, int papel) const override;
  QHash<int, QByteArray> roleNames() const override;

  QString conversaId() const { return _conversaId; }
  void definirConversaId(const QString &id);
  QString resumo() const;
  QString filtro() const { return _filtro; }
  void definirFiltro(const QString &f);
  bool filtroVisivel() const { return _filtroVisivel; }
  QString erro() const { return _erro; }
  bool temCartao() const;
  QStringList niveis() const;
  QString nivelAtual() const;
  QString nivelPadrao() const;
  QString rotuloDoCartao() const;
  int quantidade() const { return rowCount(); }

  // The opening: the provider of the conversation in view opens and its
  // list is refreshed silently.
  Q_INVOKABLE void abrir() { _tarefas.iniciar(_abrir()); }
  QCoro::Task<void> _abrir();
  Q_INVOKABLE void alternarFiltro();
  Q_INVOKABLE void alternarSecao(const QString &provedor);
  Q_INVOKABLE void alternarTodos(const QString &provedor);
  // "Atualizar lista" and "Buscar".
  Q_INVOKABLE void atualizar(const QString &provedor) { _tarefas.iniciar(_load(provedor)); }
  QCoro::Task<void> _load(QString provedor);
  // A row pressed: an available model is chosen (the sheet closes), an
  // unavailable one says why.
  Q_INVOKABLE void tocar(int linha);
  Q_INVOKABLE void escolher(const QString &provedor, const QString &modelo) {
    _tarefas.iniciar(_choose(provedor, modelo));
  }
  QCoro::Task<void> _choose(QString provedor, QString modelo);
  // The reasoning card's level: shown at once, applied, the sheet stays open.
  Q_INVOKABLE void escolherNivel(const QString &nivel) { _tarefas.iniciar(_escolherNivel(nivel)); }
  QCoro::Task<void> _escolherNivel(QString nivel);
  // The card's model line: the conversation's provider opens.
  Q_INVOKABLE void abrirSecaoDaConversa();
  Q_INVOKABLE void gerenciarProvedores();
  Q_INVOKABLE void adicionarProvedor();
  // Providers whose manual refresh is running.
  QSet<QString> carregando() const { return _carregando; }

Q_SIGNALS:
  void mudou();
  void fechar();
  void aviso(const QString &texto);

private:
  struct ModeloNaLista {
    QString id, rotulo, idMinusculo, rotuloMinusculo;
  };
  struct Linha {
    QString tipo, provedor, modelo, chave, titulo, detalhe;
    QStringList selos;
    bool aberto = false, carregando = false, disponivel = true, selecionado = false;
    QString dica, situacao, marca;
    bool operator==(const Linha &) const = default;
  };
  // A model's row built once, with the lower-cased forms the filter reads.
  struct Preparada {
    Linha linha;
    QString idMinusculo, rotuloMinusculo;
  };
  // One provider's section as it stands apart from the filter.
  struct Secao {
    QString id;
    Linha cabecalho;
    QList<Preparada> modelos;
    qsizetype total = 0;
    bool filtrado = false, todos = false;
    // The models the filter in `_filtroDosAchados` kept, by position.
    std::vector<qsizetype> achados;
  };
  // A row shown and its place among every row the sections could show:
  // both lists of a change are in that order, so one walk finds the rows
  // that come and go.
  struct Mostrada {
    const Linha *linha;
    quint64 ordem;
  };
  AppState *estado() const;
  std::optional<Conversation> conversaEmVista() const;
  // Labels and lower-cased forms, once per change of the providers.
  void _relerProvedores();
  // Every row but the filter's choice: statuses, badges and the mode's
  // models are read here, so a keystroke only picks rows.
  QList<Secao> _preparar() const;
  void _montar() {
    QList<Secao> novas = _preparar();
    _escolher(&novas);
  }
  // Picks the rows the filter keeps, from `novas` when given (which then
  // replace the sections).
  void _escolher(QList<Secao> *novas = nullptr);
  // The models of `sec` that the filter keeps, by position, testing only
  // those the last filter leaves undecided when it was a part of this one
  // or this one a part of it.
  std::vector<qsizetype> _achados(const Secao &sec) const;
  // Tells the view of the rows that leave and come between the rows shown
  // and `linhas`, and of those that stay with other data.
  void _mesclar(std::vector<Mostrada> linhas);
  const Linha &_linha(qsizetype i) const;
  QString _modeloAtual() const;

  TarefasDaTela _tarefas;
  QString _conversaId;
  std::optional<Conversation> _alvo;
  QString _filtro;
  bool _filtroVisivel = false;
  QString _erro;
  std::optional<QString> _nivelEscolhido;
  QSet<QString> _carregando, _mostrarTodos, _abertos;
  QList<ProviderProfile> _provedores;
  QHash<QString, QList<ModeloNaLista>> _modelos;
  QList<Secao> _secoes;
  // Rows shown: into `_secoes`, or into `_fixas` for the rows the filter
  // decides (headers, the empty and "show all" rows); both stay put until
  // the next choice.
  std::deque<Linha> _fixas;
  std::vector<Mostrada> _linhas;
  std::optional<QString> _filtroDosAchados;
  // While a change is told: the first `_feitas` rows are `_linhas`', the
  // rest the old rows from `_restantes`.
  bool _mesclando = false;
  std::vector<Mostrada> _antigas;
  qsizetype _feitas = 0, _restantes = 0;
};
