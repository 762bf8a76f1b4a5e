#pragma once

// The skills page's view models: the frame with its tabs, search and
// filters; the MCP tab's section of configured servers and the catalogue;
// and the install dialog of an npm catalogue server.

#include "core/extensoes/instalador_mcp_local.h"
#include "core/extensoes/loja_mcp.h"
#include "core/extensoes/servidor_mcp.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

class Mcp;

// `HabilidadesPage`'s state: the tab, the search shared by the tabs, each
// tab's filter, the counters of the tab labels and the skills load.
class HabilidadesPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int abaInicial READ aba WRITE definirAbaInicial NOTIFY mudou)
  Q_PROPERTY(int aba READ aba WRITE definirAba NOTIFY mudou)
  Q_PROPERTY(QString busca READ busca WRITE definirBusca NOTIFY mudou)
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(QString erroDaCarga READ erroDaCarga NOTIFY mudou)
  Q_PROPERTY(int ativas READ ativas NOTIFY mudou)
  Q_PROPERTY(int conexoes READ conexoes NOTIFY mudou)
  Q_PROPERTY(int mcpLigados READ mcpLigados NOTIFY mudou)
  Q_PROPERTY(int mcpServidores READ mcpServidores NOTIFY mudou)
  Q_PROPERTY(int mcpFerramentas READ mcpFerramentas NOTIFY mudou)
  Q_PROPERTY(QVariantList habilidadesMcp READ habilidadesMcp NOTIFY mudou)
  Q_PROPERTY(QVariantMap filtros READ filtros NOTIFY mudou)
  Q_PROPERTY(QString filtroMcp READ filtroMcp NOTIFY mudou)

public:
  explicit HabilidadesPageState(QObject *parent = nullptr);

  int aba() const { return _aba; }
  void definirAbaInicial(int a);
  void definirAba(int a);
  QString busca() const { return _busca; }
  void definirBusca(const QString &b);
  bool carregando() const { return _carregando; }
  QString erroDaCarga() const { return _erro; }
  int ativas() const;
  int conexoes() const { return 0; }
  int mcpLigados() const;
  int mcpServidores() const;
  int mcpFerramentas() const;
  // The MCP entries of the skills catalogue that match the search.
  QVariantList habilidadesMcp() const;

  QVariantMap filtros() const { return _filtros; }
  QString filtroMcp() const { return filtroDe(QStringLiteral("mcp")); }
  Q_INVOKABLE QString filtroDe(const QString &categoria) const;
  Q_INVOKABLE void escolherFiltro(const QString &categoria, const QString &chave);
  Q_INVOKABLE void recarregar();

  static int abaLimitada(int a) { return a < 0 ? 0 : a > 2 ? 2 : a; }

Q_SIGNALS:
  void mudou();

private:
  QCoro::Task<void> _carregar();
  int _aba = 0;
  QString _busca;
  QVariantMap _filtros;
  QList<Json> _catalogo;
  bool _carregando = true;
  QString _erro;
  int _vez = 0;
};

// The rows of the MCP section in one list: its header is apart; then server
// rows (or the empty line), the catalogue's state, headings and cards.
class LinhasDaSecaoMcp : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS
public:
  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(_linhas.size()); }
  QVariant data(const QModelIndex &i, int papel) const override;
  QHash<int, QByteArray> roleNames() const override;
  // Replaces the rows, telling the view only what changed when the keys
  // are the same.
  void definir(QList<QVariantMap> linhas);
  const QList<QVariantMap> &linhas() const { return _linhas; }

private:
  QList<QVariantMap> _linhas;
  QList<QByteArray> _papeis;
};

// `_MeusServidoresMcpState`: the servers, the catalogue and the operations
// that change them.
class MeusServidoresMcpState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString busca READ busca WRITE definirBusca NOTIFY mudou)
  Q_PROPERTY(QString filtro READ filtro WRITE definirFiltro NOTIFY mudou)
  Q_PROPERTY(QVariantList habilidades READ habilidades WRITE definirHabilidades NOTIFY mudou)
  Q_PROPERTY(LinhasDaSecaoMcp *linhas READ linhas CONSTANT)
  Q_PROPERTY(int listados READ listados NOTIFY mudou)
  Q_PROPERTY(QString nuvem READ nuvem NOTIFY mudou)
  Q_PROPERTY(QString dicaDaNuvem READ dicaDaNuvem NOTIFY mudou)
  Q_PROPERTY(bool nuvemComErro READ nuvemComErro NOTIFY mudou)
  Q_PROPERTY(bool podeSincronizar READ podeSincronizar NOTIFY mudou)
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(bool conectado READ conectado NOTIFY mudou)

public:
  explicit MeusServidoresMcpState(QObject *parent = nullptr);
  ~MeusServidoresMcpState() override;

  QString busca() const { return _busca; }
  void definirBusca(const QString &b);
  QString filtro() const { return _filtro; }
  void definirFiltro(const QString &f);
  QVariantList habilidades() const { return _habilidades; }
  void definirHabilidades(const QVariantList &h);
  LinhasDaSecaoMcp *linhas() { return &_linhas; }
  int listados() const { return _listados; }
  QString nuvem() const;
  QString dicaDaNuvem() const;
  bool nuvemComErro() const;
  bool podeSincronizar() const;
  bool carregando() const { return _carregando; }
  // A sync provider exists (signed in).
  bool conectado() const;

  Q_INVOKABLE void carregarLoja();
  Q_INVOKABLE void sincronizar();
  Q_INVOKABLE void alternar(const QString &slug, bool ligado);
  Q_INVOKABLE void reconectar(const QString &slug);
  Q_INVOKABLE void remover(const QString &slug);
  Q_INVOKABLE void renomear(const QString &slug, const QString &nome);
  Q_INVOKABLE QString nomeDe(const QString &slug) const;
  // The details sheet of a server, read once when it opens.
  Q_INVOKABLE QVariantMap ficha(const QString &slug) const;
  // The details sheet of a catalogue item.
  Q_INVOKABLE QVariantMap cartao(const QString &slug) const;
  // The form's first values for a server (may be empty) and an item (may
  // be empty).
  Q_INVOKABLE QVariantMap formulario(const QString &servidor, const QString &item) const;
  Q_INVOKABLE bool gerenciado(const QString &item) const;
  // The catalogue command of an item.
  Q_INVOKABLE QString comandoDoItem(const QString &item) const;
  // The options menu of a row, in order ({icone, rotulo, valor, perigo}).
  Q_INVOKABLE QVariantList itensDoMenu(bool reconectar, bool atualizar) const;
  // Saves the form; `comando` is the installer's result for a managed
  // item of the local kind, else the typed command.
  Q_INVOKABLE void salvar(const QVariantMap &valores, const QString &servidor, const QString &item,
                          const QString &comando);
  // Installs a catalogue item with the command (the installer's result for
  // a managed npm item).
  Q_INVOKABLE void instalar(const QString &item, const QString &comando);

  std::optional<ItemDaLoja> item(const QString &slug) const;
  QList<ItemDaLoja> itens() const { return _itens; }
  // Where the catalogue comes from: the sync provider's base address, else
  // the house provider's, else the built-in one.
  QString baseDaLoja() const;

Q_SIGNALS:
  void mudou();
  void avisar(const QString &texto);

private:
  void _reconstruir();
  void _reconstruirAgora();
  QCoro::Task<void> _carregar(QString base);
  QCoro::Task<void> _salvar(QVariantMap valores, QString servidor, QString item, QString comando);
  QCoro::Task<void> _instalar(QString item, QString comando);
  QList<Json> _adicionaisDe(const ServidorMcp &s) const;
  void _mostrar(const QString &texto);

  LinhasDaSecaoMcp _linhas;
  QString _busca;
  QString _filtro = QStringLiteral("todos");
  QVariantList _habilidades;
  QList<ItemDaLoja> _itens;
  bool _carregando = true;
  std::optional<QString> _erroDaLoja;
  int _listados = 0;
  bool _reconstruindo = false;
};

// `_DialogoInstalacaoMcp`'s state: one run of the installer at a time.
class InstalacaoMcpState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(MeusServidoresMcpState *secao READ secao WRITE definirSecao NOTIFY mudou)
  Q_PROPERTY(QString item MEMBER _item NOTIFY mudou)
  Q_PROPERTY(QString comando MEMBER _comando NOTIFY mudou)
  Q_PROPERTY(QString nome READ nome NOTIFY mudou)
  Q_PROPERTY(QString etapa READ etapa NOTIFY mudou)
  Q_PROPERTY(QString detalhe READ detalhe NOTIFY mudou)
  Q_PROPERTY(double fracao READ fracao NOTIFY mudou)
  Q_PROPERTY(QString bytes READ bytes NOTIFY mudou)
  Q_PROPERTY(QString resultado READ resultado NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  Q_PROPERTY(bool rodando READ rodando NOTIFY mudou)

public:
  using QObject::QObject;
  MeusServidoresMcpState *secao() const { return _secao; }
  void definirSecao(MeusServidoresMcpState *s) {
    _secao = s;
    Q_EMIT mudou();
  }
  QString nome() const;
  QString etapa() const { return _progresso.etapa; }
  QString detalhe() const { return _progresso.detalhe; }
  // -1 while the progress cannot be measured.
  double fracao() const { return _progresso.fracao.value_or(-1); }
  QString bytes() const;
  QString resultado() const { return _resultado.value_or(QString()); }
  QString erro() const { return _erro.value_or(QString()); }
  bool rodando() const { return !_resultado && !_erro; }

  Q_INVOKABLE void iniciar();

Q_SIGNALS:
  void mudou();

private:
  QCoro::Task<void> _iniciar();
  QPointer<MeusServidoresMcpState> _secao;
  QString _item, _comando;
  ProgressoInstalacaoMcp _progresso = [] {
    ProgressoInstalacaoMcp p;
    p.etapa = QStringLiteral("Preparando instalação");
    return p;
  }();
  std::optional<QString> _resultado, _erro;
  int _vez = 0;
};
