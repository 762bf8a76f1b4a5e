/*
 * Runs the report chat from first note to registration. Each turn adds the person's note to
 * _conversa and sends the whole conversation to the desk, whose answer is added and may bring the
 * ticket that criar requires. The picture is prepared separately and waits in _anexo until
 * registration. Turns and registration share _ocupado, so neither starts while the other runs. The
 * outside calls go through the hooks of ganchosDoRelato.
 */
#include "ui/conta/estado_do_relato.h"

#include "core/conversa/traducao.h"
#include "data/base/console.h"
#include "llm/imagens.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent>
#include <QCoroFuture>

namespace {

const char *const kFalhaDaConversa = "Deu um erro para falar com a central. Tenta de novo?";
const char *const kFalhaDoRegistro = "Não consegui registrar agora. Tenta de novo?";

// Read and compacted off the UI thread; nothing for a file too big to read.
std::optional<ImagemCompactada> lerECompactar(const QString &caminho) {
  if (QFileInfo(caminho).size() > kMaximoDoPrint) return std::nullopt;
  QFile f(caminho);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  // The size is checked again on the bytes read, since the file may have grown since the first
  // check. Asking for one byte past the limit of 52428800 tells a file of exactly that size, which
  // passes, from a larger one.
  const QByteArray bytes = f.read(kMaximoDoPrint + 1);
  if (bytes.size() > kMaximoDoPrint) return std::nullopt;
  return compactarImagemAgora(bytes);
}

} // namespace

// One set for the whole program, built on first use. It lives until exit, so _criar can keep a
// reference to it across its waits.
GanchosDoRelato &ganchosDoRelato() {
  static GanchosDoRelato g;
  return g;
}

// The greeting is an ordinary assistant entry, so it also goes to the desk with every turn.
EstadoDoRelato::EstadoDoRelato(QObject *parent) : QObject(parent) {
  _acrescentar("assistant",
               traduzir("Oi! Eu sou a Lia, da Central de Relatos. Conte o que aconteceu: um erro, uma ideia ou algo "
                        "que pareceu estranho. Pode escrever do seu jeito e, se ajudar, anexe um print da tela."));
}

QVariantList EstadoDoRelato::conversa() const {
  QVariantList r;
  for (const Json &m : _conversa)
    r << QVariantMap{{QStringLiteral("papel"), json::str(m, "role")}, {QStringLiteral("texto"), json::str(m, "content")}};
  return r;
}

// Emits nothing: the caller signals once its other fields are set too.
void EstadoDoRelato::_acrescentar(const char *papel, const QString &texto) {
  _conversa.push_back({{"role", papel}, {"content", texto.toStdString()}});
}

// True means the turn has started, not that the desk answered.
bool EstadoDoRelato::enviar(const QString &texto) {
  if (texto.trimmed().isEmpty() || _ocupado) return false;
  _tarefas.iniciar(_enviar(texto));
  return true;
}

QCoro::Task<void> EstadoDoRelato::_enviar(QString texto) {
  texto = texto.trimmed();
  if (texto.isEmpty() || _ocupado) co_return;
  _acrescentar("user", texto);
  // Set before the first wait, so a second call made meanwhile is refused.
  _ocupado = true;
  Q_EMIT mudou();
  Q_EMIT aoFim();
  QPointer<EstadoDoRelato> eu(this);
  std::optional<RespostaDoRelato> resposta;
  try {
    // The desk gets a copy, so _conversa stays whole for the view and for the next turn.
    Json mensagens = _conversa;
    auto turno = ganchosDoRelato().conversar(std::move(mensagens));
    resposta = co_await std::move(turno);
  } catch (const std::exception &e) {
    // The error goes only to the log; resposta stays empty, and that is what selects the failure
    // sentence below.
    console::escrever(QStringLiteral("relatos"), QString::fromUtf8(e.what()));
  }
  if (!eu) co_return;
  if (resposta) {
    _acrescentar("assistant", resposta->resposta);
    // A ticket from an earlier turn stays when this answer brings none or is not marked pronto.
    if (resposta->pronto && resposta->ticket) _ticket = resposta->ticket;
  } else {
    // The note stays and travels with the next turns.
    _acrescentar("assistant", traduzir(kFalhaDaConversa));
  }
  _ocupado = false;
  Q_EMIT mudou();
  Q_EMIT aoFim();
}

void EstadoDoRelato::anexar() {
  if (!_ocupado) _tarefas.iniciar(_anexar());
}

QCoro::Task<void> EstadoDoRelato::_anexar() {
  QPointer<EstadoDoRelato> eu(this);
  try {
    if (!ganchosDoRelato().escolherImagem) co_return;
    auto escolha = ganchosDoRelato().escolherImagem();
    const std::optional<QString> caminho = co_await std::move(escolha);
    if (!caminho || !eu) co_return;
    const QString c = *caminho;
    // The worker gets its own copy of the path and nothing of the page, so it can finish even if
    // the page closes first.
    auto trabalho = QtConcurrent::run([c] { return lerECompactar(c); });
    const std::optional<ImagemCompactada> imagem = co_await std::move(trabalho);
    if (!eu || !imagem) co_return;
    // Stored as a data URL, replacing any earlier picture; temAnexo only asks whether this text is
    // empty.
    _anexo = QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(imagem->bytes.toBase64());
    Q_EMIT mudou();
  } catch (const std::exception &e) {
    // An unreadable picture or a failed picker: the previous one stays.
    console::escrever(QStringLiteral("relatos"), QString::fromUtf8(e.what()));
  }
}

void EstadoDoRelato::removerAnexo() {
  if (_anexo.isEmpty()) return;
  _anexo.clear();
  Q_EMIT mudou();
}

void EstadoDoRelato::criar() {
  if (!_ocupado && _ticket) _tarefas.iniciar(_criar());
}

QCoro::Task<void> EstadoDoRelato::_criar() {
  if (_ocupado) co_return;
  _ocupado = true;
  Q_EMIT mudou();
  QPointer<EstadoDoRelato> eu(this);
  // Only the person's own entries make up the report: notes "a" and "b" become "a\nb", without the
  // greeting or the desk's answers.
  QStringList doUsuario;
  for (const Json &m : _conversa)
    if (json::str(m, "role") == u"user") doUsuario << json::str(m, "content");
  const GanchosDoRelato &g = ganchosDoRelato();
  std::optional<QString> falha;
  try {
    std::optional<ContaDoRelato> conta;
    if (g.conta) {
      auto leitura = g.conta();
      conta = co_await std::move(leitura);
    }
    const QString solicitante = conta && !conta->email.isEmpty() ? conta->email : traduzir("convidado do aplicativo");
    // A guest is registered with no base, an empty key and the guest label as requester. An
    // account without an e-mail keeps its base and key but gets the same label.
    auto registro = g.criar(conta ? conta->base : std::nullopt, conta ? conta->chave : QString(),
                            doUsuario.join(u'\n'), _anexo, QStringLiteral("windows"), solicitante, _ticket,
                            g.versao ? g.versao() : QString());
    co_await std::move(registro);
  } catch (const RelatoNaoRegistrado &e) {
    // This failure brings its own sentence for the person; other exceptions are logged and shown
    // as the general one.
    falha = traduzir(e.mensagem);
  } catch (const std::exception &e) {
    console::escrever(QStringLiteral("relatos"), QString::fromUtf8(e.what()));
    falha = traduzir(kFalhaDoRegistro);
  }
  if (!eu) co_return;
  _ocupado = false;
  if (falha) {
    // The ticket, the conversation and the picture stay after a failure, so criar can be called
    // again.
    if (g.mostrarBarra) g.mostrarBarra(*falha);
  } else {
    _feito = true;
  }
  Q_EMIT mudou();
}
