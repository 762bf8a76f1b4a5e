#pragma once

#include "core/documentos/itens_da_biblioteca.h"
#include "ui/comum/tarefas_da_tela.h"
#include "ui/documentos/regras_da_biblioteca.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The items the library shows, one row each, with what their row, tile and
// the viewer draw (see `BibliotecaState::linhaDe`). Loading more inserts
// rows, a deletion removes them and the selection changes only its rows.
class ItensDaBibliotecaNaTela : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("o modelo é da página da biblioteca")
public:
  explicit ItensDaBibliotecaNaTela(QObject *parent = nullptr) : QAbstractListModel(parent) {}
  int rowCount(const QModelIndex &pai = {}) const override { return pai.isValid() ? 0 : int(_linhas.size()); }
  QVariant data(const QModelIndex &i, int papel) const override;
  QHash<int, QByteArray> roleNames() const override;

  void mostrar(const QList<QVariantMap> &linhas, const QSet<QString> &selecionados);
  void marcar(const QSet<QString> &selecionados);
  QList<QVariantMap> linhas() const { return _linhas; }

private:
  QList<QVariantMap> _linhas;
  QSet<QString> _selecionados;
};

// The state of the library screen: every file the person's conversations
// hold (or one conversation's), loaded 24 messages at a time, narrowed by
// kind, origin, period and a search of what is loaded, with the selection
// and the actions on items.
class BibliotecaState : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(QString conversaId READ conversaId WRITE setConversaId NOTIFY conversaMudou)
  Q_PROPERTY(bool daConversa READ daConversa NOTIFY conversaMudou)
  // Restricted to the conversation open when the screen starts, if any
  // (the rail's library); `conversaId` is then taken from the state.
  Q_PROPERTY(bool daConversaAberta MEMBER _daConversaAberta NOTIFY conversaMudou)
  Q_PROPERTY(ItensDaBibliotecaNaTela *modelo READ modelo CONSTANT)
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(bool temMais READ temMais NOTIFY mudou)
  Q_PROPERTY(int carregados READ carregados NOTIFY mudou)
  Q_PROPERTY(QString busca READ busca WRITE setBusca NOTIFY mudou)
  Q_PROPERTY(QString visualizacao READ visualizacao WRITE setVisualizacao NOTIFY mudou)
  Q_PROPERTY(bool selecionando READ selecionando NOTIFY mudou)
  Q_PROPERTY(int selecionados READ selecionados NOTIFY mudou)
  Q_PROPERTY(bool todosSelecionados READ todosSelecionados NOTIFY mudou)
  Q_PROPERTY(bool podeBaixarSelecao READ podeBaixarSelecao NOTIFY mudou)
  Q_PROPERTY(bool podeExcluirSelecao READ podeExcluirSelecao NOTIFY mudou)
  Q_PROPERTY(QStringList tipos READ tipos NOTIFY mudou)
  Q_PROPERTY(QString origem READ origem NOTIFY mudou)
  Q_PROPERTY(QString periodo READ periodo NOTIFY mudou)
  // "erro", "carregando", "vazio", "itens" or "nadaEncontrado".
  Q_PROPERTY(QString corpo READ corpo NOTIFY mudou)
  Q_PROPERTY(QString titulo READ titulo NOTIFY mudou)
  Q_PROPERTY(QString subtitulo READ subtitulo NOTIFY mudou)
  Q_PROPERTY(QString tituloDoVazio READ tituloDoVazio NOTIFY mudou)
  Q_PROPERTY(QString textoDoVazio READ textoDoVazio NOTIFY mudou)
  // visivel, nuvem, texto, dica, barra, fracao, alerta.
  Q_PROPERTY(QVariantMap medidor READ medidor NOTIFY mudou)
public:
  explicit BibliotecaState(QObject *parent = nullptr);
  // The first load and the storage figures start once QML has set the
  // conversation.
  void classBegin() override {}
  void componentComplete() override;

  QString conversaId() const { return _conversaId; }
  void setConversaId(const QString &id);
  bool daConversa() const { return !_conversaId.trimmed().isEmpty(); }
  ItensDaBibliotecaNaTela *modelo() { return &_modelo; }
  bool carregando() const { return _carregando; }
  bool temMais() const { return _temMais; }
  int carregados() const { return int(_carregados.size()); }
  QString busca() const { return _busca; }
  void setBusca(const QString &b);
  QString visualizacao() const { return _visualizacao; }
  void setVisualizacao(const QString &v);
  bool selecionando() const { return _selecionando; }
  int selecionados() const { return int(_selecionados.size()); }
  bool todosSelecionados() const;
  bool podeBaixarSelecao() const;
  bool podeExcluirSelecao() const;
  QStringList tipos() const;
  QString origem() const { return nomeDaOrigemDoFiltro(_filtro.origem); }
  QString periodo() const { return biblioteca::nomeDoPeriodo(_periodo); }
  QString corpo() const;
  QString titulo() const;
  QString subtitulo() const;
  QString tituloDoVazio() const;
  QString textoDoVazio() const;
  QVariantMap medidor() const;

  // Loading: the first page again (pull, retry, after a filter), and the
  // next one (the footer's button). Neither starts while a load runs.
  Q_INVOKABLE void recarregar();
  Q_INVOKABLE void carregarMais();
  Q_INVOKABLE void alternarTipo(const QString &tipo);
  Q_INVOKABLE void escolherOrigem(const QString &origem);
  Q_INVOKABLE void aplicarPeriodo(const QString &periodo);
  // A chosen range ("dd/MM/yyyy" both, 1 January 2020 to today): the empty
  // text when applied, else the reason it was not.
  Q_INVOKABLE QString aplicarPeriodoEntre(const QString &de, const QString &ate);
  // The current range as the picker preselects it (de, ate; empty when
  // no range is set), and its first and last days.
  Q_INVOKABLE QVariantMap intervaloAtual() const;
  // The date chip's menu: {valor, rotulo, marcado}.
  Q_INVOKABLE QVariantList periodos() const;

  // A tap: toggles in selection mode (answers false), else answers true
  // for the caller to open the item.
  Q_INVOKABLE bool tocar(const QString &id);
  Q_INVOKABLE void comecarSelecao(const QString &id);
  // The header's "Selecionar": selection mode on with nothing selected, or off.
  Q_INVOKABLE void alternarModoDeSelecao();
  Q_INVOKABLE void selecionarCarregadasOuLimpar();
  Q_INVOKABLE void encerrarSelecao();

  // The item's menu entries {valor, rotulo, icone, curto, perigo, divisor}.
  Q_INVOKABLE QVariantList acoesDe(const QString &id) const;
  // The viewer's own copy of the visible items, and where `id` stands in it.
  Q_INVOKABLE QVariantList copiaDosVisiveis() const;
  Q_INVOKABLE int indiceVisivel(const QString &id) const;
  // Runs an action on an item. Saving and sharing go through the message
  // views' save dialog while `vista` is shown; deleting and adding a
  // sensitive item to the cloud ask first (`pedirExclusao`,
  // `pedirNuvemSensivel`).
  Q_INVOKABLE void executar(const QString &acao, const QString &id, QQuickItem *vista);
  Q_INVOKABLE void baixarSelecionadas(QQuickItem *vista);
  Q_INVOKABLE void excluirSelecionadas();
  // After the dialogs' confirmation.
  Q_INVOKABLE void excluir(const QStringList &ids);
  Q_INVOKABLE void alterarNuvem(const QString &id);
  // A remote item's address outside (http and https only), any other file
  // in the file viewer's page.
  Q_INVOKABLE void abrirArquivo(const QString &id);

  // One row as the views read it.
  static QVariantMap linhaDe(const ItemDaBiblioteca &item, bool daConversa);
  const QList<ItemDaBiblioteca> &itensCarregados() const { return _carregados; }

Q_SIGNALS:
  void conversaMudou();
  void mudou();
  void aviso(const QString &texto);
  void abrirTelaCheia(const QVariantList &itens, int indice);
  void pedirExclusao(const QStringList &ids, const QString &titulo);
  void pedirNuvemSensivel(const QString &id);
  // Items that left the library: the viewer drops them from its copy.
  void excluidos(const QStringList &ids);

private:
  struct Busca {
    QList<ItemDaBiblioteca> itens;
    int offset = 0;
    bool temMais = false;
  };
  QCoro::Task<Busca> _buscar(int offset);
  QCoro::Task<void> _recarregar();
  QCoro::Task<void> _carregarMais();
  QCoro::Task<void> _carregarStorage();
  QCoro::Task<void> _excluir(QList<ItemDaBiblioteca> itens);
  QCoro::Task<void> _alterarNuvem(ItemDaBiblioteca item);
  QCoro::Task<void> _baixarUmaAUma(QList<ItemDaBiblioteca> itens, QPointer<QQuickItem> vista);
  void _aplicarFiltro(const FiltroDaBiblioteca &f);
  void _aplicarIntervalo(biblioteca::Periodo p, biblioteca::Intervalo i);
  void _mostrar();
  QList<ItemDaBiblioteca> _visiveis() const;
  QList<ItemDaBiblioteca> _itensSelecionados() const;
  std::optional<ItemDaBiblioteca> _item(const QString &id) const;

  QString _conversaId;
  bool _daConversaAberta = false;
  bool _iniciada = false;
  QList<ItemDaBiblioteca> _carregados;
  QSet<QString> _selecionados;
  FiltroDaBiblioteca _filtro;
  QString _visualizacao = QStringLiteral("grade");
  biblioteca::Periodo _periodo = biblioteca::Periodo::todas;
  bool _selecionando = false;
  bool _carregando = false;
  bool _temMais = false;
  std::optional<QString> _erro;
  int _offset = 0;
  biblioteca::Intervalo _intervalo;
  Json _armazenamento = Json::object();
  bool _soNesteAparelho = false;
  QString _busca;
  ItensDaBibliotecaNaTela _modelo;
  TarefasDaTela _tarefas;
};
