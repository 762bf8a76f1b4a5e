/*
 * Gives QML two objects over the service that permissoesDaTela() returns. PaginaDePermissoes asks
 * that service for the fence, the folders, the load notice and the history count at each read, so
 * a binding sees a new value only after mudou. Its device-control state is held in the object
 * instead and is announced apart, by controleMudou. HistoricoDePermissoes works on its own lists
 * of entries, and its totals and positions are computed from those lists rather than from the
 * service.
 */
#pragma once

#include "core/ferramentas/permissoes.h"
#include "ui/permissoes/regras_do_historico.h"

#include <QAbstractListModel>
#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

// What the permissions page reaches outside the permission service: the
// device-control integration, the default target of HTML previews and the
// folder picker. Each stays empty until its service exists.
struct GanchosDaPaginaDePermissoes {
  struct EstadoDoControle {
    bool ativo = false;
    QString plataforma;
    QString mensagem;
  };
  // The answer comes through a task, so the page needs something to show while it waits; see
  // mensagemDoControle().
  std::function<QCoro::Task<EstadoDoControle>()> estadoDoControle;
  std::function<void()> abrirConfiguracaoDoControle;
  std::function<QString()> destinoPadrao;
  std::function<QCoro::Task<void>(QString)> definirDestinoPadrao;
  // Two kinds of "nothing" meet here: an empty function means there is no picker to offer, while
  // an empty optional is a result that carries no folder.
  std::function<QCoro::Task<std::optional<QString>>()> escolherPasta;
};
// The reference is mutable, so hooks are installed by assigning to its fields. Set escolherPasta
// before QML reads temEscolhaDePasta: that property is CONSTANT, and a binding has no signal to
// make it look again.
GanchosDaPaginaDePermissoes &ganchosDaPaginaDePermissoes();

// The service the screens show; empty means the process's.
Permissoes &permissoesDaTela();
void usarPermissoesNaTela(Permissoes *p);

// The permissions page: presets, gates, device control, previews, the
// folder fence and the two all-at-once buttons. It reads the service when it
// rebuilds (after each of its own changes) and does not listen to it.
class PaginaDePermissoes : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int politica READ politica NOTIFY mudou)
  Q_PROPERTY(QVariantList politicas READ politicas CONSTANT)
  Q_PROPERTY(QVariantList portasGerais READ portasGerais NOTIFY mudou)
  Q_PROPERTY(QVariantList portasDoNavegador READ portasDoNavegador NOTIFY mudou)
  Q_PROPERTY(QVariantMap portaDoControle READ portaDoControle NOTIFY mudou)
  Q_PROPERTY(bool cerca READ cerca NOTIFY mudou)
  Q_PROPERTY(QStringList pastas READ pastas NOTIFY mudou)
  Q_PROPERTY(int totalDoHistorico READ totalDoHistorico NOTIFY mudou)
  Q_PROPERTY(QString aviso READ aviso NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  Q_PROPERTY(bool controleAtivo READ controleAtivo NOTIFY controleMudou)
  Q_PROPERTY(QString mensagemDoControle READ mensagemDoControle NOTIFY controleMudou)
  Q_PROPERTY(bool controleAndroid READ controleAndroid NOTIFY controleMudou)
  Q_PROPERTY(bool consultandoControle READ consultandoControle NOTIFY controleMudou)
  Q_PROPERTY(QString destinoPadrao READ destinoPadrao NOTIFY mudou)
  Q_PROPERTY(bool temEscolhaDePasta READ temEscolhaDePasta CONSTANT)
public:
  explicit PaginaDePermissoes(QObject *parent = nullptr);

  int politica() const;
  QVariantList politicas() const;
  QVariantList portasGerais() const;
  QVariantList portasDoNavegador() const;
  QVariantMap portaDoControle() const;
  bool cerca() const { return permissoesDaTela().cerca(); }
  QStringList pastas() const { return permissoesDaTela().pastas(); }
  int totalDoHistorico() const { return int(permissoesDaTela().historico().size()); }
  QString aviso() const { return permissoesDaTela().avisoDeCarga(); }
  QString erro() const { return _erro; }
  bool controleAtivo() const { return _controle.ativo; }
  // Before the first reading _controle holds its defaults, with an empty message, so a waiting
  // text stands in for it. The test is on _lido and not on _consultando, which lets a later query
  // keep the previous message on screen.
  QString mensagemDoControle() const { return _lido ? _controle.mensagem : QStringLiteral("Consultando o sistema…"); }
  // The platform starts as an empty string, so this is false until a state naming "android" has
  // been stored.
  bool controleAndroid() const { return _controle.plataforma == QLatin1String("android"); }
  bool consultandoControle() const { return _consultando; }
  QString destinoPadrao() const;
  bool temEscolhaDePasta() const { return static_cast<bool>(ganchosDaPaginaDePermissoes().escolherPasta); }

  Q_INVOKABLE void definir(const QString &porta, int valor);
  Q_INVOKABLE void aplicar(int politica);
  Q_INVOKABLE void liberarTudo();
  Q_INVOKABLE void bloquearTudo();
  Q_INVOKABLE void ligarCerca(bool ligada);
  Q_INVOKABLE void adicionarPasta(const QString &caminho);
  Q_INVOKABLE void escolherPasta();
  // A folder from the toolkit's picker; a cancelled or non-local choice
  // changes nothing.
  Q_INVOKABLE void adicionarPastaEscolhida(const QUrl &pasta);
  Q_INVOKABLE void removerPasta(const QString &caminho);
  Q_INVOKABLE void definirDestinoPadrao(const QString &destino);
  Q_INVOKABLE void verificarControle();
  Q_INVOKABLE void abrirConfiguracaoDoControle();
  // Makes QML read again the properties notified by mudou. It neither clears _erro nor touches the
  // device-control state, which has its own signal.
  Q_INVOKABLE void recarregar() { Q_EMIT mudou(); }

Q_SIGNALS:
  void mudou();
  void controleMudou();

private:
  void _fazer(std::function<QCoro::Task<void>()> acao);
  // The callable is taken by value because a coroutine keeps its value parameters in its frame. A
  // lambda coroutine reads its captures through the closure object, so that object must outlive
  // each suspension.
  QCoro::Task<void> _guardado(std::function<QCoro::Task<void>()> acao);
  QCoro::Task<void> _lerControle();
  QString _erro;
  GanchosDaPaginaDePermissoes::EstadoDoControle _controle;
  bool _lido = false, _consultando = false;
};

// The history tab: filters, pages of 20 and the cards of one page (at most
// 20, handed whole to the view).
class HistoricoDePermissoes : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString busca READ busca WRITE setBusca NOTIFY mudou)
  Q_PROPERTY(QString porta READ porta WRITE setPorta NOTIFY mudou)
  Q_PROPERTY(int filtro READ filtro WRITE setFiltro NOTIFY mudou)
  Q_PROPERTY(int pagina READ paginaMostrada NOTIFY mudou)
  Q_PROPERTY(int paginas READ paginas NOTIFY mudou)
  Q_PROPERTY(int total READ total NOTIFY mudou)
  Q_PROPERTY(int primeiro READ primeiro NOTIFY mudou)
  Q_PROPERTY(int ultimo READ ultimo NOTIFY mudou)
  Q_PROPERTY(bool vazio READ vazio NOTIFY mudou)
  Q_PROPERTY(QVariantList escolhasDePorta READ escolhasDePorta NOTIFY mudou)
  Q_PROPERTY(QVariantList cartoes READ cartoes NOTIFY mudou)
public:
  explicit HistoricoDePermissoes(QObject *parent = nullptr);

  QString busca() const { return _busca; }
  void setBusca(const QString &b);
  QString porta() const { return _porta; }
  void setPorta(const QString &p);
  int filtro() const { return int(_filtro); }
  void setFiltro(int f);
  int paginaMostrada() const;
  int paginas() const { return paginasDoTotal(); }
  int total() const { return int(_filtradas.size()); }
  // Pages count from 0 and positions from 1. With 45 filtered entries, page 2 starts at 2 * 20 + 1
  // = 41 and ultimo() gives min(60, 45) = 45. An empty result shows 0 for both. The 20 here and
  // the 19 below repeat kPorPagina, so a new page size has to change all three.
  int primeiro() const { return total() == 0 ? 0 : paginaMostrada() * 20 + 1; }
  int ultimo() const { return total() == 0 ? 0 : std::min(primeiro() + 19, total()); }
  // Looks at the unfiltered list: filters that match nothing give total() 0 while this stays
  // false, so a view can tell "no history" from "no match".
  bool vazio() const { return _todas.isEmpty(); }
  QVariantList escolhasDePorta() const;

  Q_INVOKABLE void anterior();
  Q_INVOKABLE void proxima();
  Q_INVOKABLE void limparFiltros();
  Q_INVOKABLE void limpar();
  Q_INVOKABLE void recarregar();

  QVariantList cartoes() const;

Q_SIGNALS:
  void mudou();

private:
  int paginasDoTotal() const;
  QList<Registro> _todas, _filtradas, _pagina;
  QString _busca, _porta;
  int _indice = 0;
  FiltroDoHistorico _filtro = FiltroDoHistorico::todos;
};
