#pragma once

#include "core/conversa/temporizador.h"
#include "data/registros/message.h"
#include "data/registros/provider_profile.h"
#include "sync/recusa_da_conta.h"
#include "ui/comum/tarefas_da_tela.h"
#include "ui/mensagem/links_da_conversa.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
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
  // The quota refusal a stored error carries, or none.
  std::function<std::optional<RecusaDaConta>(const QString &erro)> recusaDaConta;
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
  // Opens the code review of the answer's turn; empty hides "Revisar".
  std::function<void(const QString &conversaId, const QString &mensagemId)> revisarAlteracoes;
};

// What the pictures and generated videos ask of the conversation engine.
struct GanchosDaMidia {
  // Writes the job into the message (the part of the same id replaced, the
  // document copy added to a conversation that does not sync) and answers the message as
  // stored.
  std::function<QCoro::Task<Message>(Message m, ContentPart parte, std::optional<ContentPart> copia)>
      atualizarVideoGerado;
  // Moves the message's picture (its part index) to or from the cloud; none
  // until the account's service is wired, and no picture offers it.
  std::function<QCoro::Task<bool>(Message m, int indice)> alternarNuvemDaImagem;
  // Keeps a sensitive remote picture of the conversation on this computer.
  std::function<QCoro::Task<bool>(QString conversaId, QString endereco)> salvarImagemSensivel;
  // The last service failure the state holds, or none.
  std::function<std::optional<QString>()> ultimoErroDoServico;
};

// The platform's save dialog: the suggested name in, the chosen path out, or
// none when the person cancels. By default the window's dialog answers.
// A local file opens in the system's default application.
struct PlataformaDaMensagem {
  std::function<QCoro::Task<std::optional<QString>>(QString sugestao)> escolherOndeSalvar;
  std::function<bool(const QString &caminho)> abrirArquivoLocal;
};

struct GanchosDaMensagem {
  GanchosDoEstado estado;
  GanchosDosVizinhos vizinhos;
  GanchosDaMidia midia;
  PlataformaDaMensagem plataforma;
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
  Q_INVOKABLE bool ehEnderecoWeb(const QString &alvo) const { return links::uriWebSeguraDaConversa(alvo).has_value(); }
  // A citation card's press or a source card's click: the link dialog for
  // a web address; anything else does nothing.
  Q_INVOKABLE void abrirFonte(const QString &link, const QString &titulo);
  Q_INVOKABLE bool previaEhVisivel(const QString &linguagem, const QString &codigo) const;

  // A copy of the source where the person picks, told in a bar while
  // `vista` is still shown (no view: always told). "Compartilhar" ends in
  // the same dialog here.
  Q_INVOKABLE void baixarArquivo(QQuickItem *vista, const QString &fonte, const QString &mime = QStringLiteral("application/octet-stream"),
                                 const QString &nome = {});
  Q_INVOKABLE void compartilharArquivo(QQuickItem *vista, const QString &fonte, const QString &mime, const QString &nome);
  QCoro::Task<void> baixar(QPointer<QQuickItem> vista, bool temVista, QString fonte, QString mime, std::optional<QString> nome);
  QCoro::Task<void> compartilhar(QPointer<QQuickItem> vista, bool temVista, QString fonte, QString mime, std::optional<QString> nome);
  // "Visualizar" on an answer's table: the rows as "tabela-da-conversa.tsv"
  // in the conversation's viewer.
  Q_INVOKABLE void visualizarTabela(const QString &textoTabulado, const QString &conversaId);
  // The sensitive mark of a picture's address, and the lightbox over the
  // window (shown forms of the sources, one flag per source).
  // A document chip's press: the page with the text the AI received.
  Q_INVOKABLE void abrirDocumento(const QVariantMap &parte);
  // "PDF · 2 KB · reason" of a read document.
  Q_INVOKABLE QString rotuloDoDocumento(const QVariantMap &parte) const;
  // The folder of the conversation's project on this computer, or empty.
  Q_INVOKABLE QString pastaDoProjeto(const QString &conversaId) const;
  Q_INVOKABLE bool marcadaComoSensivel(const QString &fonte) const;
  // Whether the account's cloud keeps pictures: until its service is
  // wired, no picture offers "Salvar na nuvem".
  Q_INVOKABLE bool temNuvem() const { return static_cast<bool>(ganchos.midia.alternarNuvemDaImagem); }
  Q_INVOKABLE QString semMarcaSensivel(const QString &fonte) const;
  // An answer's pictures open behind the same fences as their tiles.
  Q_INVOKABLE void abrirImagem(const QStringList &fontes, int indice, const QString &mime, const QVariantList &sensiveis,
                               const QVariantList &reveladas, bool daResposta = false,
                               const QString &pastaPermitida = QString());
  // `_OndeMoraAImagem`'s tap: the picture at that part position of the
  // message to or from the cloud; the bar tells the result and
  // `nuvemAlternada` frees the label.
  Q_INVOKABLE void alternarNuvemDaImagem(QQuickItem *vista, QObject *mensagem, int posicao, bool paraANuvem);
  // The tile's "Salvar" of a sensitive remote picture; `imagemSalva` frees it.
  Q_INVOKABLE void salvarImagemSensivel(QQuickItem *vista, const QString &conversaId, const QString &endereco);
  Q_INVOKABLE bool souAdmin() const { return ganchos.estado.souAdmin(); }
  Q_INVOKABLE bool fonteRemota(const QString &fonte) const;
  // Opens a local file (a video) in the system's player; nothing is told.
  Q_INVOKABLE void abrirArquivoLocal(const QString &caminho);
  // Whether a file is on the disk now (a video's cover).
  Q_INVOKABLE bool existe(const QString &caminho) const;
  Q_INVOKABLE QString capaDoVideo(const QString &caminho) const;
  // Where the save dialog opens.
  Q_INVOKABLE QUrl pastaDeDownloads() const;
  // The window's save dialog answers here (an empty URL when cancelled).
  Q_INVOKABLE void responderOndeSalvar(const QUrl &destino);

  // What QML's text of the last copy bar and transient bar showed (tests).
  QString ultimoAvisoDeCopia;
  QString ultimoAviso;

private:
  QCoro::Task<void> _alternarNuvem(QPointer<QQuickItem> vista, Message m, int posicao, bool paraANuvem);
  QCoro::Task<void> _salvarImagemSensivel(QPointer<QQuickItem> vista, QString conversaId, QString endereco);
  TarefasDaTela _tarefas;

Q_SIGNALS:
  void avisoDeCopia(const QString &texto);
  void aviso(const QString &texto);
  void dialogoDoLink(const QString &endereco, const QString &titulo);
  void pedidoDeOndeSalvar(const QString &sugestao);
  void pedidoDeDocumento(const QVariantMap &parte);
  void pedidoDeImagem(const QStringList &fontes, int indice, const QString &mime, const QVariantList &sensiveis,
                      const QVariantList &reveladas, bool daResposta, const QString &pastaPermitida);
  void respostaDeOndeSalvar(const QString &caminho, bool escolhido);
  void nuvemAlternada(QQuickItem *vista);
  void imagemSalva(QQuickItem *vista);
};
