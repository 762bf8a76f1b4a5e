#pragma once

#include "core/shell/janelas_flutuantes.h"
#include "ui/lista/regras_da_lista.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <map>
#include <optional>

class Db;
class Store;
class QQmlEngine;
class QJSEngine;

// The model's base as the QML tools see it: an object whose signals a
// screen may connect to.
struct ModeloDeItensParaQml {
  Q_GADGET
  QML_FOREIGN(QAbstractItemModel)
  QML_ANONYMOUS
};

// What the list needs of the application state and of subsystems that may
// not exist yet; app/ assigns them. The defaults are a program without them:
// no account, nothing generating, no team rooms.
struct GanchosDaLista {
  std::function<QString()> conta = [] { return QString(); };
  std::function<bool()> temConta = [] { return false; };
  std::function<std::optional<QString>()> conversaAtual = [] { return std::optional<QString>(); };
  std::function<bool(const QString &)> conversaGerando = [](const QString &) { return false; };
  std::function<QCoro::Task<void>(QString)> abrirConversa;
  std::function<QCoro::Task<void>()> novoZade;
  std::function<QCoro::Task<void>(QString pasta)> novaConversaNaPasta;
  // The stored conversations changed under the state (rename, pin, move,
  // delete): it re-reads what it holds.
  std::function<QCoro::Task<void>()> conversasMudaram;
  // Deleting a conversation and taking a folder's conversations out of it
  // go through the state, which stops a running turn and keeps the rows
  // from being written back. Absent (a program without a state), the list
  // changes the rows itself.
  std::function<QCoro::Task<bool>(QString id)> apagarConversa;
  std::function<QCoro::Task<bool>(QString pasta)> tirarDaPasta;
  // The other row and folder actions through the state too, which stamps
  // the folders and starts the account's merge of them. Absent, the list
  // changes the rows and "pastas_zade" itself.
  std::function<QCoro::Task<bool>(QString id)> fixarConversa;
  std::function<QCoro::Task<bool>(QString id, QString titulo)> renomearConversa;
  std::function<QCoro::Task<bool>(QString id, QString pasta)> moverConversa;
  std::function<QCoro::Task<bool>(QString nome)> criarPasta;
  std::function<QCoro::Task<bool>(QString de, QString para)> renomearPasta;
  // The reason the folder was not deleted; none when it was.
  std::function<QCoro::Task<std::optional<QString>>(QString nome, bool levandoAsConversas)> excluirPasta;
  std::function<QCoro::Task<bool>(QStringList ordem)> reordenarPastas;
  // A synced conversation goes from the account first; the sentence to
  // show when the account did not confirm, none when it was deleted.
  std::function<QCoro::Task<std::optional<QString>>(QString id)> apagarEmTodosOsAparelhos;
  // The account's merge of folders and projects, offered while a provider
  // is linked to the account (signed out it would do nothing).
  std::function<QCoro::Task<void>()> sincronizarEspaco;
  std::function<bool()> contaLigada;
  // Changes whenever the state's stored list may have: the list reads again.
  std::function<QString()> assinatura = [] { return QString(); };
  // A floating window for the conversation; absent where there are none.
  std::function<ResultadoJanelaFlutuante(QString)> abrirEmJanela;
  // The conversation beside the open one in the layout's mosaic.
  std::function<void(QString)> abrirAoLado;
  // Whether a conversation syncs with the account, flipped by the state
  // (turned on, it goes up as a new conversation).
  std::function<QCoro::Task<bool>(QString id)> alternarSincronia;
  std::function<QList<lista::SalaCompartilhada>()> salasCompartilhadas = [] {
    return QList<lista::SalaCompartilhada>();
  };
  // The shared room made from a local conversation, if any ("lista.equipe"):
  // its activity in seconds raises the row's, the row shows it is shared,
  // and a tap on the row opens the room.
  std::function<std::optional<lista::SalaCompartilhada>(const QString &conversaId)> compartilhadaDe =
      [](const QString &) { return std::optional<lista::SalaCompartilhada>(); };
  // Opens a shared room in the layout; absent, its rows open nothing.
  std::function<void(QString sala, QString equipe)> abrirSala;
  // The key of the screen the layout hosts, rooms opened as the root's
  // pages included ("" for none); absent, the hosted-screens stack's only.
  // The list hears a change through `telaMudou`.
  std::function<QString()> telaHospedada;
  // A room's record as the team's room menu reads it; empty when the inbox
  // no longer holds it. Absent, shared rows have the chat's own menu only.
  std::function<QVariantMap(const QString &sala)> registroDaSala;
  // The row menu's "Adicionar pessoas": offered while it answers true, and
  // starts sharing the chat.
  std::function<bool()> podeAdicionarPessoas;
  std::function<void(QString conversaId)> compartilharConversa;
  std::function<qint64()> agoraMs;
  // A folder group's project folder on this computer (none: not a local
  // project), and the sharing panel that opens it on the person's other
  // devices.
  std::function<std::optional<QString>(QString pasta)> pastaLocalDoGrupo;
  std::function<void(QString caminho)> abrirNosMeusAparelhos;
};

// The conversation list's view model: the entries of the list, paged from
// the database (50 a page), searched on the database's worker with the
// newest search winning, and every action of its rows and folders. Stored
// changes go to the database first; a failure leaves the stored row as it
// was and says so through `falhou`.
class ListaDeConversas : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString busca READ busca NOTIFY buscaMudou)
  Q_PROPERTY(bool carregando READ carregando NOTIFY estadoMudou)
  Q_PROPERTY(bool carregou READ carregou NOTIFY estadoMudou)
  Q_PROPERTY(int conversasCarregadas READ conversasCarregadas NOTIFY estadoMudou)
  Q_PROPERTY(bool paginacao READ paginacao NOTIFY estadoMudou)
  Q_PROPERTY(int semPasta READ semPasta NOTIFY estadoMudou)
  Q_PROPERTY(int chatsNaSecao READ chatsNaSecao NOTIFY estadoMudou)
  Q_PROPERTY(QString estilo READ estilo NOTIFY estadoMudou)
  Q_PROPERTY(bool temAbas READ temAbas NOTIFY estadoMudou)
  Q_PROPERTY(QVariantList abas READ abas NOTIFY estadoMudou)
  Q_PROPERTY(int abaAtual READ abaAtual NOTIFY estadoMudou)
  Q_PROPERTY(bool temConta READ temConta NOTIFY estadoMudou)
  // Shared rooms' rows have the team's room menu.
  Q_PROPERTY(bool menuDeSalas READ menuDeSalas NOTIFY estadoMudou)

public:
  enum Papel {
    Tipo = Qt::UserRole + 1,
    Chave,
    Rotulo,
    Contagem,
    Recolhido,
    Pasta,
    Id,
    Titulo,
    Quando,
    Fixada,
    Codigo,
    Suporte,
    Gerando,
    Selecionada,
    Agrupada,
    Origem,
    SoNoAparelho,
    Ocultas,
    IdDaEquipe,
    Compartilhada,
  };
  Q_ENUM(Papel)

  ListaDeConversas(Db &db, Store &store, GanchosDaLista ganchos = {}, QObject *parent = nullptr);
  ~ListaDeConversas() override;

  static ListaDeConversas *atual();
  static void instalar(ListaDeConversas *lista);
  static ListaDeConversas *create(QQmlEngine *, QJSEngine *);

  GanchosDaLista &ganchos() { return _ganchos; }

  int rowCount(const QModelIndex &pai = {}) const override;
  QVariant data(const QModelIndex &i, int papel) const override;
  QHash<int, QByteArray> roleNames() const override;

  QString busca() const { return _busca; }
  bool carregando() const { return _carregando; }
  bool carregou() const { return _carregou; }
  int conversasCarregadas() const { return int(_carregadas.size()); }
  bool paginacao() const;
  int semPasta() const { return _porPasta.value(QString()); }
  // What the "Chats" heading counts: the conversations without a folder
  // listed under it, the pinned ones being listed above.
  int chatsNaSecao() const;
  QString estilo() const;
  bool temAbas() const;
  QVariantList abas() const;
  int abaAtual() const { return _aba; }
  bool temConta() const { return _ganchos.temConta(); }
  bool menuDeSalas() const { return static_cast<bool>(_ganchos.registroDaSala); }
  const QList<lista::Entrada> &entradas() const { return _entradas; }
  // The conversations the last read loaded, in the list's order.
  const QList<Conversation> &carregadas() const { return _carregadas; }
  int tamanhoDaPagina() const { return _pagina; }

  // Reads the page again; resolves when this read (or a newer one) is shown.
  QCoro::Task<void> recarregar();
  // The state notified: selection and activity marks, and a new read when
  // the stored list may have changed.
  void estadoMudou_();
  // The state now holds what this list read: a notice that follows with
  // the same state reads nothing again.
  void estadoLido() { _ultimaAssinatura = _ganchos.assinatura(); }
  // The team inbox changed: the shared rooms and marks are read again.
  void salasMudaram();
  // The hosted screen changed: the selected row may be another.
  void telaMudou();

  // The first read of the program's list, when a screen first shows it.
  Q_INVOKABLE void primeiraLeitura();
  Q_INVOKABLE void buscar(const QString &texto);
  Q_INVOKABLE void carregarMais();
  Q_INVOKABLE void alternarGrupo(const QString &chave);
  Q_INVOKABLE void mostrarMais(const QString &chave);
  Q_INVOKABLE void irParaAba(int indice);
  Q_INVOKABLE void definirEstilo(const QString &valor);
  Q_INVOKABLE void abrir(const QString &id);
  Q_INVOKABLE void abrirSala(const QString &sala, const QString &equipe);
  Q_INVOKABLE void novoChat();
  Q_INVOKABLE void novaConversaNaPasta(const QString &pasta);
  Q_INVOKABLE QString tituloDe(const QString &id) const;
  Q_INVOKABLE QString pastaDe(const QString &id) const;
  Q_INVOKABLE QStringList pastasParaMover() const;
  Q_INVOKABLE QVariantList itensDoMenu(const QString &id) const;
  // The team's room menu of a row: {registro, sala, equipe, extras} for a
  // shared room's row (`daSala`) or a shared chat's, whose extra row
  // "local" leads to the chat's own menu; empty when the row has none.
  Q_INVOKABLE QVariantMap menuDaSala(const QString &id, bool daSala) const;
  // The row menu's "Adicionar pessoas": shares a loaded conversation.
  Q_INVOKABLE void adicionarPessoas(const QString &id);
  Q_INVOKABLE QVariantList itensDoMenuDaPasta(const QString &nome) const;
  Q_INVOKABLE QVariantMap fichaDaPasta(const QString &nome) const;
  Q_INVOKABLE QString rotuloDoGrupo(const QString &chave) const;

  // Row and folder actions; each ends in a reload and tells a failure.
  // Toggles the pin, or sets it to `para` when given.
  QCoro::Task<bool> fixar(QString id, std::optional<bool> para = std::nullopt);
  QCoro::Task<bool> renomear(QString id, QString texto);
  QCoro::Task<bool> apagar(QString id);
  QCoro::Task<bool> moverParaPasta(QString id, QString pasta);
  QCoro::Task<bool> alternarNuvem(QString id);
  QCoro::Task<bool> criarPastaEMover(QString id, QString nome);
  QCoro::Task<bool> renomearPasta(QString de, QString para);
  // modo: "" for an empty folder, "tirar" or "levar" for one with conversations.
  QCoro::Task<bool> excluirPasta(QString nome, QString modo);
  QCoro::Task<bool> reordenarPastas(QString arrastada, QString alvo);
  QCoro::Task<int> contarNaPasta(QString nome);
  QCoro::Task<std::optional<bool>> sincronizada(QString id);

  Q_INVOKABLE void pedirFixar(const QString &id) { fixar(id); }
  Q_INVOKABLE void pedirRenomear(const QString &id, const QString &t) { renomear(id, t); }
  Q_INVOKABLE void pedirApagar(const QString &id) { apagar(id); }
  Q_INVOKABLE void pedirMover(const QString &id, const QString &p) { moverParaPasta(id, p); }
  Q_INVOKABLE void pedirNovaPasta(const QString &id, const QString &n) { criarPastaEMover(id, n); }
  Q_INVOKABLE void pedirRenomearPasta(const QString &de, const QString &para) { renomearPasta(de, para); }
  Q_INVOKABLE void abrirNosMeusAparelhos(const QString &pasta);
  Q_INVOKABLE void pedirExcluirPasta(const QString &n, const QString &modo) { excluirPasta(n, modo); }
  Q_INVOKABLE void pedirReordenar(const QString &a, const QString &b) { reordenarPastas(a, b); }
  // The folder menu's "Ressincronizar": the bar says when it is done.
  Q_INVOKABLE void pedirRessincronizar() { ressincronizar(); }
  QCoro::Task<void> ressincronizar();
  // Answers with `perguntaDaExclusao` (the folder's stored count) or
  // `perguntaDoApagar` (whether the conversation is synced).
  Q_INVOKABLE void perguntarExclusaoDaPasta(const QString &nome);
  Q_INVOKABLE void perguntarApagar(const QString &id);
  Q_INVOKABLE void abrirEmJanela(const QString &id);
  Q_INVOKABLE void abrirAoLado(const QString &id);
  // A conversation not among the loaded ones counts as syncing.
  Q_INVOKABLE bool sincronizaNaConta(const QString &id) const;
  Q_INVOKABLE void pedirAlternarNuvem(const QString &id) { alternarNuvem(id); }

Q_SIGNALS:
  void buscaMudou();
  void estadoMudou();
  void falhou(const QString &texto);
  void aviso(const QString &texto);
  void perguntaDaExclusao(const QString &nome, int quantidade);
  void perguntaDoApagar(const QString &id, bool sincronizada);
  // Something was opened: the drawer closes.
  void escolheu();
  // The database read in flight ended; the next waiting ask may read.
  void _leu();

private:
  QCoro::Task<bool> _aplicar(const char *acao, QString falha,
                             std::function<QCoro::Task<bool>(QString &recusa)> mudanca, bool avisarEstado = true);
  QCoro::Task<void> _perguntarExclusao(QString nome);
  QCoro::Task<void> _perguntarApagar(QString id);
  void _mostrar(QList<lista::Entrada> novas);
  void _refazerEntradas();
  lista::EscolhaDeEntradas _escolha(QList<LinhaDaLista> linhas) const;
  std::optional<QStringList> _filtroDaAba() const;
  QStringList _pastasConhecidas() const;
  int _tipoDaConversa(const Conversation &c) const;
  qint64 _agora() const;
  void _falhar(const QString &texto);
  QString _assinaturaDoEstado() const;
  // A folder's stored conversations beyond the page join the loaded ones,
  // once between two reads; true when any joined.
  QCoro::Task<bool> _completarPasta(QString chave, quint64 geracao);
  QCoro::Task<void> _completarPastasAbertas(quint64 geracao);

  Db &_db;
  Store &_store;
  GanchosDaLista _ganchos;
  QString _busca;
  int _pagina = 50;
  quint64 _geracao = 0;
  // The last read found more than a page.
  bool _haMais = false;
  QSet<QString> _completadas;
  bool _carregando = false;
  bool _carregou = false;
  int _aba = 0;
  QHash<QString, int> _limites;
  QList<Conversation> _carregadas;
  QMap<QString, int> _porPasta;
  // Of the grouped rows last shown: their conversations by tab type, and
  // the folders in their order.
  std::map<int, int> _conversasPorTipo;
  QStringList _pastasEmOrdem;
  QList<lista::Entrada> _entradas;
  QString _ultimaAssinatura;
  bool _lendo = false;
};
