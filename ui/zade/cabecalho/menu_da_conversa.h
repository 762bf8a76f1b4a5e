#pragma once

#include "core/shell/janelas_flutuantes.h"
#include "data/registros/conversation.h"
#include "data/registros/message.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

// What the conversation header and its menu reach, one group per
// neighbour; app/ assigns them. An entry whose neighbour is absent is not
// offered.
struct GanchosDoMenuDaConversa {
  // The stored conversation and its messages, read again at each opening.
  struct Banco {
    std::function<QCoro::Task<std::optional<Conversation>>(QString)> conversa;
    std::function<QCoro::Task<QList<Message>>(QString)> mensagens;
  } banco;
  // The application state and the conversation list's stored changes.
  struct Estado {
    // The conversation as the state holds it in memory.
    std::function<std::optional<Conversation>(QString)> naMemoria;
    std::function<QCoro::Task<bool>(QString id, bool fixada)> fixar;
    std::function<QCoro::Task<bool>(QString id, QString titulo)> renomear;
    // A new conversation with the menu conversation's provider and project,
    // the main column kept on the one it showed; answers the new id.
    std::function<QCoro::Task<std::optional<QString>>(QString)> novoChatLateral;
    // Plain text on the clipboard, and the compact copy notice.
    std::function<void(QString texto)> copiar;
  } estado;
  // Floating windows of the shell.
  struct Janelas {
    std::function<ResultadoJanelaFlutuante(QString)> abrir;
  } janelas;
  // The workspace: a conversation beside the main one.
  struct Area {
    std::function<void(QString)> abrirNoMosaico;
  } area;
  // Account and sync: the chat page's sharing by link, the account
  // notices and their unread count.
  struct Conta {
    std::function<void(QString)> compartilhar;
    std::function<void()> abrirAvisos;
    std::function<int()> naoLidas;
  } conta;
  // Team space: adding people and sharing with a team.
  struct Equipe {
    std::function<bool()> podeAdicionarPessoas;
    std::function<bool()> podeCompartilharComEquipe;
    std::function<void(QString)> compartilharConversa;
    std::function<void(QString)> compartilharComEquipe;
  } equipe;
};

// The process-wide hooks of the header and its menu, and the state's
// change notice they rebuild on.
class ServicosDoCabecalho : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool temCompartilhar READ temCompartilhar NOTIFY mudou)
  Q_PROPERTY(bool temAvisos READ temAvisos NOTIFY mudou)
  Q_PROPERTY(int naoLidas READ naoLidas NOTIFY mudou)
  explicit ServicosDoCabecalho(QObject *parent = nullptr);

public:
  static ServicosDoCabecalho &instance();
  static ServicosDoCabecalho *create(QQmlEngine *, QJSEngine *);
  GanchosDoMenuDaConversa ganchos;
  void notificar() { Q_EMIT mudou(); }

  bool temCompartilhar() const { return static_cast<bool>(ganchos.conta.compartilhar); }
  bool temAvisos() const { return static_cast<bool>(ganchos.conta.abrirAvisos); }
  int naoLidas() const { return ganchos.conta.naoLidas ? ganchos.conta.naoLidas() : 0; }
  Q_INVOKABLE void compartilhar(const QString &conversaId) {
    if (ganchos.conta.compartilhar) ganchos.conta.compartilhar(conversaId);
  }
  Q_INVOKABLE void abrirAvisos() {
    if (ganchos.conta.abrirAvisos) ganchos.conta.abrirAvisos();
  }

Q_SIGNALS:
  void mudou();
};

// The texts and rules of the menu, apart from any screen.
namespace menu_da_conversa {
// "Mais opções da conversa", and the unread notices when there are some.
QString dica(int naoLidas);
// "Meus avisos", with the count in brackets from 1.
QString rotuloDosAvisos(int naoLidas);
// The whole conversation as text: the person's and the answers' messages
// under their author lines, apart by a rule.
QString textoParaCopiar(const QList<Message> &mensagens);
} // namespace menu_da_conversa

// The view model of one conversation's more-options button
// (`MenuDaConversa`) and of its header's icon: which entries it offers and
// what each does. Every step after a wait checks that the button is still
// there (this object lives with it) and drops the action otherwise.
class ModeloDoMenuDaConversa : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString conversaId READ conversaId WRITE definirConversaId NOTIFY conversaMudou)
  Q_PROPERTY(int naoLidas READ naoLidas WRITE definirNaoLidas NOTIFY naoLidasMudou)
  // The caller's own actions: sharing, the notices, another window.
  Q_PROPERTY(bool comCompartilhar MEMBER _comCompartilhar NOTIFY itensMudaram)
  Q_PROPERTY(bool comAvisos MEMBER _comAvisos NOTIFY itensMudaram)
  Q_PROPERTY(bool janelaPropria MEMBER _janelaPropria NOTIFY itensMudaram)
  Q_PROPERTY(QString chave READ chave NOTIFY conversaMudou)
  Q_PROPERTY(QString dica READ dica NOTIFY naoLidasMudou)
  Q_PROPERTY(bool temProjeto READ temProjeto NOTIFY conversaMudou)
  Q_PROPERTY(QVariantList itens READ itens NOTIFY itensMudaram)
  Q_PROPERTY(QString tituloGuardado READ tituloGuardado NOTIFY itensMudaram)

public:
  explicit ModeloDoMenuDaConversa(QObject *parent = nullptr);
  // A test gives its own hooks; otherwise the process's.
  void usarGanchos(GanchosDoMenuDaConversa *g) { _g = g; }

  QString conversaId() const { return _id; }
  void definirConversaId(const QString &id);
  int naoLidas() const { return _naoLidas; }
  void definirNaoLidas(int n);
  QString chave() const;
  QString dica() const { return menu_da_conversa::dica(_naoLidas); }
  bool temProjeto() const;
  QVariantList itens() const { return _itens; }
  QString tituloGuardado() const { return _tituloGuardado; }
  bool fixadaLida() const { return _fixada; }

  // Reads the pinned state and title again, then offers the entries
  // (`pronto`); completes when they are offered or the button is gone.
  QCoro::Task<void> abrir();
  Q_INVOKABLE void pedirAbertura() { abrir(); }
  // The chosen entry's effect; completes when it is carried out.
  QCoro::Task<void> escolher(QString valor);
  Q_INVOKABLE void pedirEscolha(const QString &valor) { escolher(valor); }
  // The rename dialog's answer; a blank name changes nothing.
  QCoro::Task<void> renomear(QString texto);
  Q_INVOKABLE void pedirRenomear(const QString &texto) { renomear(texto); }

Q_SIGNALS:
  void conversaMudou();
  void naoLidasMudou();
  void itensMudaram();
  // The entries are ready: the dropdown opens.
  void pronto();
  void pedirNome(const QString &titulo);
  void compartilhar();
  void abrirAvisos();
  void abrirJanela();
  // A transient bar of the page.
  void aviso(const QString &texto);

private:
  GanchosDoMenuDaConversa &g() const { return _g ? *_g : ServicosDoCabecalho::instance().ganchos; }
  void _montar();
  QCoro::Task<void> _copiar(QString id);
  QCoro::Task<void> _lado(QString id);

  GanchosDoMenuDaConversa *_g = nullptr;
  QString _id;
  int _naoLidas = 0;
  bool _comCompartilhar = false;
  bool _comAvisos = false;
  bool _janelaPropria = false;
  bool _fixada = false;
  QString _tituloGuardado;
  QVariantList _itens;
};
