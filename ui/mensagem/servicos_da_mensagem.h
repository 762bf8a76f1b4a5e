#pragma once

#include "core/conversa/temporizador.h"
#include "data/registros/message.h"
#include "data/registros/provider_profile.h"
#include "ui/mensagem/links_da_conversa.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>
#include <QCoroTask>
#include <functional>
#include <optional>

// What the message views need of the conversation engine (AppState and the
// preference store); app/ assigns these at start-up. The defaults are the
// safe answers of a program without those services.
struct GanchosDoEstado {
  std::function<QString(const QString &modelo)> rotuloDoModelo;
  std::function<QString(const std::optional<QString> &erro)> erroParaTela;
  std::function<bool()> souAdmin;
  std::function<bool()> mostrarRaciocinio;
  std::function<std::optional<ProviderProfile>(const Message &)> provedorDaMensagem;
  // The quota refusal a stored error carries (its message), or none.
  std::function<std::optional<QString>(const QString &erro)> recusaDaConta;
  std::function<QCoro::Task<bool>(Message m, QString avaliacao, QString motivo)> avaliarResposta;
  // (block as rendered, conversation id, message id, new text, occurrence)
  std::function<QCoro::Task<bool>(QString, QString, QString, QString, int)> editarBlocoDeTexto;
};

// Files, projects and screens of other subsystems.
struct GanchosDosVizinhos {
  std::function<std::optional<links::ProjetoDoLink>(const QString &conversaId)> projetoDaConversa;
  // Opens the file in the conversation's viewer tabs and shows the panel.
  std::function<void(const QString &conversaId, const QString &caminho, std::optional<int> linha)> abrirArquivo;
  // The external browser; false when it could not start.
  std::function<bool(const QUrl &)> abrirNoNavegador;
  std::function<void(const QString &nome)> abrirTela;
  // Writes the code to a preview file and opens it; throws with the reason.
  std::function<QCoro::Task<void>(QString codigo, QString extensao)> abrirPrevia;
  std::function<void(const QString &endereco, const QString &mime)> baixarArquivo;
  // Opens the code review of the answer's turn; empty hides "Revisar".
  std::function<void(const QString &conversaId, const QString &mensagemId)> revisarAlteracoes;
};

struct GanchosDaMensagem {
  GanchosDoEstado estado;
  GanchosDosVizinhos vizinhos;
  Temporizacao temporizacao;
  std::function<qint64()> agoraMs;
  GanchosDaMensagem();
};

// The process-wide services of the message views: hooks, the clipboard and
// the transient bars that QML shows.
class ServicosDaMensagem : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // Private, so that QML takes the one instance from `create`.
  explicit ServicosDaMensagem(QObject *parent = nullptr);

public:
  static ServicosDaMensagem &instance();
  static ServicosDaMensagem *create(QQmlEngine *, QJSEngine *);

  GanchosDaMensagem ganchos;

  Q_INVOKABLE QString t(const QString &texto) const;
  // Plain text to the clipboard, then the compact copy bar.
  Q_INVOKABLE void copiar(const QString &texto, const QString &aviso);
  Q_INVOKABLE double larguraDoAvisoDeCopia(const QString &texto, double larguraDaTela) const;
  void avisar(const QString &texto);

  // A link click: a project file opens in the viewer; a web address asks
  // first; anything else only shows the failure bar.
  Q_INVOKABLE void abrirLink(const QString &alvo, const QString &conversaId, const QString &rotulo);
  // The link dialog's choice: "copiar" or "abrir".
  Q_INVOKABLE void escolherNoDialogoDoLink(const QString &endereco, const QString &escolha);
  Q_INVOKABLE QString hostDoLink(const QString &endereco) const;
  Q_INVOKABLE bool previaEhVisivel(const QString &linguagem, const QString &codigo) const;

  // What QML's text of the last copy bar and transient bar showed (tests).
  QString ultimoAvisoDeCopia;
  QString ultimoAviso;

Q_SIGNALS:
  void avisoDeCopia(const QString &texto);
  void aviso(const QString &texto);
  void dialogoDoLink(const QString &endereco, const QString &titulo);
};
