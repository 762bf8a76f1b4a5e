/*
 * Backs the message views with one process-wide object: QML calls its invokables and hears the
 * outcome through signals. Work that belongs to other subsystems goes through `ganchos`, whose
 * constructor fills in fallbacks until real functions are assigned. Slow jobs (saving, sharing,
 * the cloud switch, keeping a sensitive picture) run as coroutines started on `_tarefas`, and each
 * checks that its view is still shown before it reports. The save dialog is a round trip:
 * `pedidoDeOndeSalvar` goes out, and `responderOndeSalvar` brings the answer back to the waiting
 * coroutine.
 */
#include "ui/mensagem/servicos_da_mensagem.h"

#include "core/codigo/previa.h"
#include "core/conversa/regras.h"
#include "data/base/traducao.h"
#include "data/base/proximo_sinal.h"
#include "ui/mensagem/regras_da_mensagem.h"
#include "core/documentos/documentos.h"
#include "ui/mensagem/imagens_da_conversa.h"
#include "ui/mensagem/modelo_da_mensagem.h"
#include "ui/mensagem/previas_de_link.h"
#include "ui/mensagem/saida_de_arquivo.h"
#include "ui/mensagem/video_gerado.h"
#include "ui/mensagem/visualizadores_de_arquivo.h"

#include <QClipboard>
#include <QDateTime>
#include <QCoroFuture>
#include <QDebug>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtConcurrent>
#include <QGuiApplication>
#include <stdexcept>

// Two hooks get no default here: `vizinhos.revisarAlteracoes` and `midia.alternarNuvemDaImagem`.
// Their emptiness carries meaning (`temNuvem` reads the second one), so test them before a call:
// invoking an empty `std::function` throws.
GanchosDaMensagem::GanchosDaMensagem() {
  estado.rotuloDoModelo = [](const QString &m) { return m; };
  estado.erroParaTela = [](const std::optional<QString> &e) { return regras::erroParaTela(e, false, {}); };
  estado.souAdmin = [] { return false; };
  estado.mostrarRaciocinio = [] { return true; };
  estado.provedorDaMensagem = [](const Message &) { return std::optional<ProviderProfile>(); };
  estado.recusaDaConta = [](const QString &e) { return RecusaDaConta::de(e); };
  estado.avaliarResposta = [](Message, QString, QString) -> QCoro::Task<bool> { co_return false; };
  estado.editarBlocoDeTexto = [](QString, QString, QString, QString, int) -> QCoro::Task<bool> { co_return false; };
  vizinhos.projetoDaConversa = [](const QString &) { return std::optional<links::ProjetoDoLink>(); };
  vizinhos.abrirArquivo = [](const QString &, const QString &, std::optional<int>) {};
  vizinhos.abrirNoNavegador = [](const QUrl &u) { return QDesktopServices::openUrl(u); };
  vizinhos.abrirTela = [](const QString &) {};
  // The `co_return` after the throw is what makes this lambda a coroutine; the exception therefore
  // reaches the caller when it awaits the task, as a real hook's failure would.
  vizinhos.abrirPrevia = [](QString, QString) -> QCoro::Task<void> {
    throw std::runtime_error("a prévia ainda não está disponível");
    co_return;
  };
  plataforma.escolherOndeSalvar = [](QString sugestao) -> QCoro::Task<std::optional<QString>> {
    ServicosDaMensagem &s = ServicosDaMensagem::instance();
    // The waiter exists before the request is emitted, so an answer given during the emit itself
    // is not missed.
    ProximoSinal resposta(&s, &ServicosDaMensagem::respostaDeOndeSalvar);
    Q_EMIT s.pedidoDeOndeSalvar(sugestao);
    const auto r = co_await resposta;
    // No signal, or one whose `escolhido` is false, both mean that nothing was chosen.
    if (!r || !std::get<1>(*r)) co_return std::nullopt;
    co_return std::get<0>(*r);
  };
  plataforma.abrirArquivoLocal = [](const QString &caminho) { return QDesktopServices::openUrl(QUrl::fromLocalFile(caminho)); };
  midia.atualizarVideoGerado = [](Message m, ContentPart, std::optional<ContentPart>) -> QCoro::Task<Message> {
    co_return m;
  };
  midia.salvarImagemSensivel = [](QString, QString) -> QCoro::Task<bool> { co_return false; };
  midia.ultimoErroDoServico = [] { return std::optional<QString>(); };
  temporizacao = temporizacaoDoQt();
  agoraMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

ServicosDaMensagem::ServicosDaMensagem(QObject *parent) : QObject(parent) {}

ServicosDaMensagem &ServicosDaMensagem::instance() {
  // Allocated once and not deleted, so hooks and coroutines that still run at exit do not meet a
  // destroyed object.
  static ServicosDaMensagem *s = new ServicosDaMensagem;
  return *s;
}

ServicosDaMensagem *ServicosDaMensagem::create(QQmlEngine *, QJSEngine *) {
  // Without this the QML engine would take ownership of what `create` returns and delete the
  // shared instance along with itself.
  QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
  return &instance();
}

QString ServicosDaMensagem::t(const QString &texto) const { return traducao::traduzir(texto); }

// Only `aviso` goes through translation; `texto` reaches the clipboard exactly as given.
void ServicosDaMensagem::copiar(const QString &texto, const QString &aviso) {
  if (QClipboard *c = QGuiApplication::clipboard()) c->setText(texto);
  ultimoAvisoDeCopia = t(aviso);
  Q_EMIT avisoDeCopia(ultimoAvisoDeCopia);
}

double ServicosDaMensagem::larguraDoAvisoDeCopia(const QString &texto, double larguraDaTela) const {
  return mensagem::larguraDoAvisoDeCopia(texto.size(), larguraDaTela);
}

void ServicosDaMensagem::avisar(const QString &texto) {
  ultimoAviso = t(texto);
  Q_EMIT aviso(ultimoAviso);
}

// The project lookup comes first, so a target that resolves to a project file opens in the viewer
// even if it could also be read as something else. With an empty `conversaId` there is no project
// to ask for, and only the web check remains.
void ServicosDaMensagem::abrirLink(const QString &alvo, const QString &conversaId, const QString &rotulo) {
  if (!conversaId.isEmpty()) {
    const auto caminho = links::caminhoLocalDoLink(alvo, ganchos.vizinhos.projetoDaConversa(conversaId));
    if (caminho) {
      ganchos.vizinhos.abrirArquivo(conversaId, *caminho, links::linhaDaReferenciaDaConversa(alvo, rotulo));
      return;
    }
  }
  if (const auto url = links::uriWebSeguraDaConversa(alvo)) {
    Q_EMIT dialogoDoLink(url->toString(QUrl::FullyEncoded), rotulo);
    return;
  }
  avisar(QStringLiteral("Não consegui abrir este link."));
}

void ServicosDaMensagem::baixarArquivo(QQuickItem *vista, const QString &fonte, const QString &mime,
                                       const QString &nome) {
  // Whether a view was given is recorded now, as a separate flag: a `QPointer` turns null when its
  // item is destroyed, and later that could not be told from a call made without a view.
  _tarefas.iniciar(baixar(vista, vista != nullptr, fonte, mime.isEmpty() ? QStringLiteral("application/octet-stream") : mime,
                          nome.isEmpty() ? std::nullopt : std::optional<QString>(nome)));
}

void ServicosDaMensagem::compartilharArquivo(QQuickItem *vista, const QString &fonte, const QString &mime,
                                             const QString &nome) {
  _tarefas.iniciar(compartilhar(vista, vista != nullptr, fonte, mime,
                                nome.isEmpty() ? std::nullopt : std::optional<QString>(nome)));
}

namespace {
// Without a view the answer is true. With one, it must still exist, be visible and sit in a
// window; a null `vista` together with `temVista` true counts as gone.
bool aindaMostrada(const QPointer<QQuickItem> &vista, bool temVista) {
  return !temVista || (vista && vista->isVisible() && vista->window());
}
} // namespace

// The arguments are taken by value because the coroutine outlives the call that started it, and
// references to QML's strings would dangle after the first suspension.
QCoro::Task<void> ServicosDaMensagem::baixar(QPointer<QQuickItem> vista, bool temVista, QString fonte, QString mime,
                                             std::optional<QString> nome) {
  QString destino;
  try {
    const QString arquivo = co_await saida::arquivoDaFonte(fonte, mime, nome);
    const QString sugestao = saida::nomeSugerido(fonte, mime, nome, ganchos.agoraMs());
    const std::optional<QString> escolhido = co_await ganchos.plataforma.escolherOndeSalvar(sugestao);
    // Cancelling the dialog is not a failure, so it ends without a bar.
    if (!escolhido) co_return;
    destino = *escolhido;
    // Copied on a worker: a video or a big picture would hold the window.
    const auto copia = QtConcurrent::run([arquivo, destino] {
      // Picking the source itself as destination must stop here: the next step removes an existing
      // destination, which would then be the very file to copy. Canonical paths also match when
      // one side goes through a symbolic link.
      if (QFileInfo(arquivo).canonicalFilePath() == QFileInfo(destino).canonicalFilePath()) return true;
      // `QFile::copy` refuses to overwrite, so an existing destination has to go first.
      if (QFileInfo::exists(destino)) QFile::remove(destino);
      return QFile::copy(arquivo, destino);
    });
    const bool ok = co_await copia;
    // Thrown so that a failed copy takes the same log and bar as a failed download.
    if (!ok) throw saida::FalhaDaFonte("não consegui copiar para " + destino.toStdString());
  } catch (const std::exception &e) {
    qWarning().noquote() << "baixarArquivo:" << e.what();
    if (aindaMostrada(vista, temVista)) avisar(QStringLiteral("Não consegui salvar o arquivo"));
    co_return;
  }
  if (!aindaMostrada(vista, temVista)) co_return;
  // Assigned here instead of through `avisar`, which would translate the whole sentence: the path
  // is appended after translation and stays literal, as in "Arquivo salvo: /tmp/a.pdf".
  ultimoAviso = destino.isEmpty() ? t(QStringLiteral("Arquivo salvo")) : t(QStringLiteral("Arquivo salvo")) + QStringLiteral(": ") + destino;
  Q_EMIT aviso(ultimoAviso);
}

// The source is turned into a local file first, so a failure there is told as a sharing failure;
// `baixar` then gets that local path and tells its own failures as saving ones.
QCoro::Task<void> ServicosDaMensagem::compartilhar(QPointer<QQuickItem> vista, bool temVista, QString fonte,
                                                   QString mime, std::optional<QString> nome) {
  QString arquivo;
  try {
    arquivo = co_await saida::arquivoDaFonte(fonte, mime, nome);
  } catch (const std::exception &e) {
    qWarning().noquote() << "compartilharArquivo:" << e.what();
    if (aindaMostrada(vista, temVista)) avisar(QStringLiteral("Não consegui compartilhar o arquivo"));
    co_return;
  }
  // Checked before the dialog, so that it does not pop up for a view the person has already left.
  if (!aindaMostrada(vista, temVista)) co_return;
  co_await baixar(vista, temVista, arquivo, mime, nome);
}

void ServicosDaMensagem::visualizarTabela(const QString &textoTabulado, const QString &conversaId) {
  ArquivoVisualizavel a;
  a.nome = QStringLiteral("tabela-da-conversa.tsv");
  a.mime = QStringLiteral("text/tab-separated-values");
  a.texto = textoTabulado;
  VisualizadoresDeArquivo::instance().mostrar(a, conversaId);
}

void ServicosDaMensagem::abrirDocumento(const QVariantMap &parte) { Q_EMIT pedidoDeDocumento(parte); }

// Missing keys read as an empty name and a size of 0, and the reason is added only when there is
// one. The reason is translated here, at display time.
QString ServicosDaMensagem::rotuloDoDocumento(const QVariantMap &parte) const {
  QString r = Documentos::rotuloDe(parte.value(QStringLiteral("nome")).toString()) + QStringLiteral(" · ") +
              Documentos::tamanhoEscrito(parte.value(QStringLiteral("tamanho")).toLongLong());
  const QString motivo = parte.value(QStringLiteral("motivo")).toString();
  if (!motivo.isEmpty()) r += QStringLiteral(" · ") + t(motivo);
  return r;
}

// Empty in three cases: no conversation, no project, or a project that is not local.
QString ServicosDaMensagem::pastaDoProjeto(const QString &conversaId) const {
  if (conversaId.isEmpty()) return {};
  const auto p = ganchos.vizinhos.projetoDaConversa(conversaId);
  return p && p->local ? p->pasta : QString();
}

bool ServicosDaMensagem::marcadaComoSensivel(const QString &fonte) const { return imagens::marcadaComoSensivel(fonte); }
QString ServicosDaMensagem::semMarcaSensivel(const QString &fonte) const { return imagens::semMarcaSensivel(fonte); }

void ServicosDaMensagem::abrirImagem(const QStringList &fontes, int indice, const QString &mime,
                                     const QVariantList &sensiveis, const QVariantList &reveladas, bool daResposta,
                                     const QString &pastaPermitida) {
  // This return also protects the clamp below, whose upper bound would be -1, under its lower
  // bound of 0. With three sources, index 7 becomes 2 and index -1 becomes 0.
  if (fontes.isEmpty()) return;
  Q_EMIT pedidoDeImagem(fontes, std::clamp(indice, 0, int(fontes.size()) - 1), mime.isEmpty() ? QStringLiteral("image/jpeg") : mime,
                        sensiveis, reveladas, daResposta, pastaPermitida);
}

bool ServicosDaMensagem::fonteRemota(const QString &fonte) const { return saida::fonteRemota(fonte); }

void ServicosDaMensagem::alternarNuvemDaImagem(QQuickItem *vista, QObject *mensagem, int posicao, bool paraANuvem) {
  const auto *m = qobject_cast<ModeloDaMensagem *>(mensagem);
  if (!m || posicao < 0) {
    // The signal goes out even when nothing can be done, because the view waits for it to free its
    // label.
    Q_EMIT nuvemAlternada(vista);
    return;
  }
  // The message is passed by value, so the coroutine works on its own copy even if the model goes
  // away meanwhile.
  _tarefas.iniciar(_alternarNuvem(vista, m->mensagem(), posicao, paraANuvem));
}

QCoro::Task<void> ServicosDaMensagem::_alternarNuvem(QPointer<QQuickItem> vista, Message m, int posicao, bool paraANuvem) {
  // Stays false when the hook is empty or throws, so both end in the failure branch below.
  bool ok = false;
  try {
    if (ganchos.midia.alternarNuvemDaImagem) ok = co_await ganchos.midia.alternarNuvemDaImagem(m, posicao);
  } catch (const std::exception &e) {
    qWarning().noquote() << "alternarNuvemDaImagem:" << e.what();
  }
  if (!aindaMostrada(vista, true)) co_return;
  Q_EMIT nuvemAlternada(vista);
  if (ok) {
    avisar(paraANuvem ? QStringLiteral("Salvo na sua nuvem") : QStringLiteral("Só neste aparelho"));
    co_return;
  }
  // The service's own reason, as the state holds it.
  const std::optional<QString> erro = ganchos.midia.ultimoErroDoServico();
  if (erro && !erro->trimmed().isEmpty()) {
    // Set directly because `avisar` would pass the service's own words through translation.
    ultimoAviso = *erro;
    Q_EMIT aviso(ultimoAviso);
  } else {
    avisar(QStringLiteral("Não consegui atualizar a nuvem"));
  }
}

void ServicosDaMensagem::salvarImagemSensivel(QQuickItem *vista, const QString &conversaId, const QString &endereco) {
  _tarefas.iniciar(_salvarImagemSensivel(vista, conversaId, endereco));
}

QCoro::Task<void> ServicosDaMensagem::_salvarImagemSensivel(QPointer<QQuickItem> vista, QString conversaId,
                                                           QString endereco) {
  bool ok = false;
  try {
    ok = co_await ganchos.midia.salvarImagemSensivel(conversaId, endereco);
  } catch (const std::exception &e) {
    qWarning().noquote() << "salvarImagemSensivel:" << e.what();
  }
  // The view is required here: a null one counts as gone, and then neither the signal nor the bar
  // is sent.
  if (!aindaMostrada(vista, true)) co_return;
  Q_EMIT imagemSalva(vista);
  avisar(ok ? QStringLiteral("Salva só neste aparelho, na área privada do Vexora.")
            : QStringLiteral("Não consegui salvar: o link desta imagem já expirou ou a conexão caiu."));
}

void ServicosDaMensagem::abrirArquivoLocal(const QString &caminho) {
  if (caminho.isEmpty()) return;
  try {
    ganchos.plataforma.abrirArquivoLocal(caminho);
  } catch (...) {
  }
}

// An empty file counts as absent, so a zero-byte cover is not offered as a picture.
bool ServicosDaMensagem::existe(const QString &caminho) const {
  return !caminho.isEmpty() && QFileInfo(caminho).isFile() && QFileInfo(caminho).size() > 0;
}

QString ServicosDaMensagem::capaDoVideo(const QString &caminho) const { return video::capaDoVideo(caminho); }

QUrl ServicosDaMensagem::pastaDeDownloads() const {
  return QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
}

// An empty or non-local URL becomes an empty path with `escolhido` false, which the waiting save
// reads as a cancel.
void ServicosDaMensagem::responderOndeSalvar(const QUrl &destino) {
  const QString caminho = destino.isLocalFile() ? destino.toLocalFile() : QString();
  Q_EMIT respostaDeOndeSalvar(caminho, !caminho.isEmpty());
}

// Shares the web check with `abrirLink`, but a refused address is ignored without a bar.
void ServicosDaMensagem::abrirFonte(const QString &link, const QString &titulo) {
  if (const auto url = links::uriWebSeguraDaConversa(link)) Q_EMIT dialogoDoLink(url->toString(QUrl::FullyEncoded), titulo);
}

void ServicosDaMensagem::escolherNoDialogoDoLink(const QString &endereco, const QString &escolha) {
  // The dialog only ever holds a checked web address; check again all the
  // same, since this is reachable from QML.
  const auto url = links::uriWebSeguraDaConversa(endereco);
  if (!url) return;
  const QString texto = url->toString(QUrl::FullyEncoded);
  if (escolha == u"copiar") {
    if (QClipboard *c = QGuiApplication::clipboard()) c->setText(texto);
    avisar(QStringLiteral("Link copiado"));
  } else if (escolha == u"abrir") {
    // A hook that throws is treated like one that returns false: the address goes to the
    // clipboard, so the person can still paste it into a browser.
    bool ok = false;
    try {
      ok = ganchos.vizinhos.abrirNoNavegador(*url);
    } catch (...) {
      ok = false;
    }
    if (!ok) {
      if (QClipboard *c = QGuiApplication::clipboard()) c->setText(texto);
      avisar(QStringLiteral("Não consegui abrir o navegador. Link copiado."));
    }
  }
}

// The leading `::` picks the free function; without it the member would call itself without end.
QString ServicosDaMensagem::hostDoLink(const QString &endereco) const { return ::hostDoLink(endereco); }

bool ServicosDaMensagem::previaEhVisivel(const QString &linguagem, const QString &codigo) const {
  return Previa::ehVisivel(linguagem, codigo);
}
