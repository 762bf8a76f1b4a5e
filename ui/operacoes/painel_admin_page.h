/*
 * Holds the state behind a QML panel: one section's JSON answer, the search and filter choices,
 * and the row model drawn from them. Every property but the model is announced by the one signal
 * mudou, so a change to one makes the bindings of the others evaluate again. Rows go out through
 * the model, and taps, menu choices and switches come back as a row number. Questions and editors
 * take two steps: a signal asks the view to show one, its subject is kept here meanwhile, and
 * confirmar or salvarEditor brings the reply.
 */
#pragma once

#include "data/base/json.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>
#include <optional>
#include <vector>

// One row of the service panel, as the frame's row draws it.
struct LinhaDoPainel {
  int item = -1;  // position in the shown list
  QString titulo, secundaria, status, tom, icone, chave;
  QString inicio;  // "" an icon, "marca" the brand mark of `marca`, "avatar"
  QString marca, foto, emoji;
  bool ponto = false, ok = true, tocavel = false, chevron = false;
  bool temSwitch = false, ligado = false, temMenu = false, protegido = false, temLapis = false;
};

// The rows shown; rebuilt when the answer, the search, the chip or a view
// changes.
class LinhasDoPainel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("o estado do painel o cria")

public:
  // The one role a row has, so a delegate gets the whole row as `linha`. It starts above
  // Qt::UserRole to keep clear of the roles Qt uses itself.
  enum Papel { Linha = Qt::UserRole + 1 };
  explicit LinhasDoPainel(QObject *parent = nullptr) : QAbstractListModel(parent) {}
  // A flat list: a valid parent is itself a row and rows have no children, so it gets 0.
  int rowCount(const QModelIndex &pai = {}) const override { return pai.isValid() ? 0 : int(_linhas.size()); }
  QVariant data(const QModelIndex &i, int papel) const override;
  QHash<int, QByteArray> roleNames() const override { return {{Linha, "linha"}}; }
  // Taken by value, so that a freshly built vector can be moved in instead of copied.
  void trocar(std::vector<LinhaDoPainel> linhas);
  // Refers to the model's own storage and is no snapshot; comparing rows before and after a change
  // needs a copy.
  const std::vector<LinhaDoPainel> &linhas() const { return _linhas; }

private:
  std::vector<LinhaDoPainel> _linhas;
};

// The service panel's state: one section loaded from the service, its
// search, chips and views, and its actions, one at a time. Loads are
// numbered: only the newest writes the answer, the error and the loading
// state.
class PainelAdminPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString secao READ secao WRITE setSecao NOTIFY mudou)
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  Q_PROPERTY(QString agindo READ agindo NOTIFY mudou)
  Q_PROPERTY(QString busca READ busca WRITE setBusca NOTIFY mudou)
  Q_PROPERTY(QString filtroEstado READ filtroEstado WRITE setFiltroEstado NOTIFY mudou)
  Q_PROPERTY(QString visaoRegras READ visaoRegras WRITE setVisaoRegras NOTIFY mudou)
  Q_PROPERTY(QString visaoUso READ visaoUso WRITE setVisaoUso NOTIFY mudou)
  Q_PROPERTY(QString visaoRuntime READ visaoRuntime WRITE setVisaoRuntime NOTIFY mudou)
  Q_PROPERTY(bool conhecida READ conhecida NOTIFY mudou)
  Q_PROPERTY(bool somenteLeitura READ somenteLeitura NOTIFY mudou)
  Q_PROPERTY(QString dicaAdicionar READ dicaAdicionar NOTIFY mudou)
  Q_PROPERTY(QString contagem READ contagem NOTIFY mudou)
  Q_PROPERTY(bool semResultados READ semResultados NOTIFY mudou)
  Q_PROPERTY(bool temChips READ temChips NOTIFY mudou)
  Q_PROPERTY(QVariantList contadores READ contadores NOTIFY mudou)
  Q_PROPERTY(int colunas READ colunas NOTIFY mudou)
  Q_PROPERTY(QString nota READ nota NOTIFY mudou)
  Q_PROPERTY(bool semRegras READ semRegras NOTIFY mudou)
  Q_PROPERTY(LinhasDoPainel *linhas READ linhas CONSTANT)

public:
  explicit PainelAdminPageState(QObject *parent = nullptr);

  QString secao() const { return _secao; }
  void setSecao(const QString &s);
  bool carregando() const { return _carregando; }
  QString erro() const { return _erro; }
  QString agindo() const { return _agindo; }
  QString busca() const { return _busca; }
  void setBusca(const QString &b);
  QString filtroEstado() const { return _filtroEstado; }
  void setFiltroEstado(const QString &f);
  QString visaoRegras() const { return _visaoRegras; }
  void setVisaoRegras(const QString &v);
  QString visaoUso() const { return _visaoUso; }
  void setVisaoUso(const QString &v);
  QString visaoRuntime() const { return _visaoRuntime; }
  void setVisaoRuntime(const QString &v);
  bool conhecida() const;
  // No capability at all means read only. This also holds before the first answer, as _caps starts
  // out empty.
  bool somenteLeitura() const { return _caps.isEmpty(); }
  QString dicaAdicionar() const;
  QString contagem() const;
  // Also true before anything has loaded, since the count starts at 0; carregando and erro tell
  // that case from a search that found nothing.
  bool semResultados() const { return _visiveisDaBase == 0; }
  bool temChips() const;
  QVariantList contadores() const { return _contadores; }
  int colunas() const { return _secao == u"uso" ? 5 : 4; }
  QString nota() const;
  bool semRegras() const;
  // The model is a member, so this pointer stays the same for the object's whole life, which is
  // what allows the property to be CONSTANT.
  LinhasDoPainel *linhas() { return &_linhas; }

  const Json &dados() const { return _dados; }
  const QSet<QString> &capacidades() const { return _caps; }
  // An exact, case-sensitive match of the action's name.
  bool pode(const QString &acao) const { return _caps.contains(acao); }
  int totalDaBase() const { return int(_base.itens.size()); }
  int visiveisDaBase() const { return _visiveisDaBase; }

  // The frame.
  Q_INVOKABLE void carregar();
  QCoro::Task<void> _carregar();
  Q_INVOKABLE void agir(const QString &acao, const QVariantMap &dados, const QString &chave,
                        const QString &secao = {});
  // The parameters are values on purpose: a coroutine can be suspended after its caller has
  // returned, and a reference would then dangle.
  QCoro::Task<void> _agir(QString acao, Json dados, QString chave, QString secao = {});

  // What a row offers.
  Q_INVOKABLE void tocar(int linha);
  Q_INVOKABLE QVariantList entradas(int linha) const;
  Q_INVOKABLE void escolher(int linha, const QString &valor);
  Q_INVOKABLE void alternar(int linha);
  Q_INVOKABLE void confirmar();  // the question last asked was answered yes
  Q_INVOKABLE void adicionar();
  Q_INVOKABLE void salvarEditor(const QVariantMap &valores);
  QCoro::Task<void> _salvarEditor(QVariantMap valores);
  QCoro::Task<void> _alterarAvatar(Json agente);

Q_SIGNALS:
  void mudou();
  // A transient bar; `erro` on the error colour.
  void barra(const QString &texto, bool erro);
  void detalhesPedidos(const QString &titulo, const QString &corpo, const QVariantList &tags);
  void confirmacaoPedida(const QString &titulo, const QString &texto, const QString &botao);
  void editorPedido(const QVariantMap &editor);

private:
  struct Lista {
    // Borrowed pointers: the JSON they point at must stay in place while the list is used.
    // Assigning a new answer, or growing a vector of Json that holds the items, leaves them
    // dangling.
    std::vector<const Json *> itens;
    std::vector<QByteArray> textos;
    std::vector<bool> bons;
  };
  void _preparar();
  void _refazer();
  std::vector<int> _filtrar(const Lista &l) const;
  Lista _listaDe(std::vector<const Json *> itens) const;
  const Json *_item(int linha) const;
  void _detalhes(const QString &titulo, const QString &corpo, const QVariantList &tags = {});
  void _abrirEditor(const QString &tipo, const Json *item);
  void _rows(const std::vector<int> &visiveis);

  QString _secao;
  // An object rather than null from the start, so lookups made before the first answer meet the
  // expected type.
  Json _dados = Json::object();
  QSet<QString> _caps;
  // True from construction, so the panel reads as loading, not as empty, until a load has settled
  // it.
  bool _carregando = true;
  QString _erro;
  QString _agindo;
  QString _busca;
  QString _filtroEstado = QStringLiteral("todos");
  QString _visaoRegras = QStringLiteral("personalizadas");
  QString _visaoUso = QStringLiteral("modelos");
  QString _visaoRuntime = QStringLiteral("servicos");
  int _geracao = 0;

  std::vector<Json> _propriosDaBase, _propriosMostrados;
  Lista _base, _mostrados;
  bool _mostradosSaoABase = true;
  int _visiveisDaBase = 0;
  std::vector<int> _visiveis;
  QVariantList _contadores;
  LinhasDoPainel _linhas;

  // What the question or the editor open now is about.
  struct Pendente {
    // Held by value and not as a row number, so the action confirmed is the one that was asked
    // about even if the rows are rebuilt in between.
    QString acao;
    Json dados;
    QString chave;
  };
  std::optional<Pendente> _pergunta;
  struct Edicao {
    QString tipo;
    // An owned copy, unlike the pointers in Lista, so a reload while the editor is open cannot
    // pull the item away.
    std::optional<Json> item;
    QString motorInicial;
    bool fixavel = false;
  };
  std::optional<Edicao> _edicao;
  // Declared last and so destroyed first, while the members above are still alive.
  TarefasDaTela _tarefas;
};
