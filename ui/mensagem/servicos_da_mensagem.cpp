#include "ui/mensagem/servicos_da_mensagem.h"

#include "core/conversa/regras.h"
#include "data/base/traducao.h"
#include "ui/mensagem/regras_da_mensagem.h"

#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QGuiApplication>
#include <stdexcept>

GanchosDaMensagem::GanchosDaMensagem() {
  estado.rotuloDoModelo = [](const QString &m) { return m; };
  estado.erroParaTela = [](const std::optional<QString> &e) { return regras::erroParaTela(e, false, {}); };
  estado.souAdmin = [] { return false; };
  estado.mostrarRaciocinio = [] { return true; };
  estado.provedorDaMensagem = [](const Message &) { return std::optional<ProviderProfile>(); };
  estado.recusaDaConta = [](const QString &e) { return regras::mensagemDeRecusaDaConta(e); };
  estado.avaliarResposta = [](Message, QString, QString) -> QCoro::Task<bool> { co_return false; };
  estado.editarBlocoDeTexto = [](QString, QString, QString, QString, int) -> QCoro::Task<bool> { co_return false; };
  vizinhos.projetoDaConversa = [](const QString &) { return std::optional<links::ProjetoDoLink>(); };
  vizinhos.abrirArquivo = [](const QString &, const QString &, std::optional<int>) {};
  vizinhos.abrirNoNavegador = [](const QUrl &u) { return QDesktopServices::openUrl(u); };
  vizinhos.abrirTela = [](const QString &) {};
  vizinhos.abrirPrevia = [](QString, QString) -> QCoro::Task<void> {
    throw std::runtime_error("a prévia ainda não está disponível");
    co_return;
  };
  vizinhos.baixarArquivo = [](const QString &, const QString &) {};
  temporizacao = temporizacaoDoQt();
  agoraMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

ServicosDaMensagem::ServicosDaMensagem(QObject *parent) : QObject(parent) {}

ServicosDaMensagem &ServicosDaMensagem::instance() {
  static ServicosDaMensagem *s = new ServicosDaMensagem;
  return *s;
}

ServicosDaMensagem *ServicosDaMensagem::create(QQmlEngine *, QJSEngine *) {
  QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
  return &instance();
}

QString ServicosDaMensagem::t(const QString &texto) const { return traducao::traduzir(texto); }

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

QString ServicosDaMensagem::hostDoLink(const QString &endereco) const { return QUrl(endereco).host(); }

bool ServicosDaMensagem::previaEhVisivel(const QString &linguagem, const QString &codigo) const {
  return mensagem::previaEhVisivel(linguagem, codigo);
}
