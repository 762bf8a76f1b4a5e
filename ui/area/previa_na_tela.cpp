/*
 * Opens web previews in the program's own page or in a browser of the computer. The file launches
 * turn a path into an absolute file URL and pass it to the URI launches, which go through
 * _portaDireta before opening anything. The internal page is the state of the single
 * PreviasNaTela: mostrar fills it and suspends until fechar emits fechada. Refusals and browser
 * failures reach the person through mostrarBarra.
 */
#include "ui/area/previa_na_tela.h"

#include "core/codigo/previa.h"
#include "core/shell/idioma.h"
#include "data/base/proximo_sinal.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QFileInfo>
#include <QQmlEngine>
#include <QQuickItem>

bool LugarDaPrevia::mostrado() const {
  // _temItem tells "no item was given" from "the item was destroyed", since the QPointer is null
  // in both cases. An object that is not a QQuickItem counts as shown for as long as it lives.
  if (!_temItem) return true;
  if (!_item) return false;
  if (const auto *i = qobject_cast<QQuickItem *>(_item.data())) return i->isVisible() && i->window();
  return true;
}

PreviasNaTela &PreviasNaTela::instance() {
  static PreviasNaTela *p = new PreviasNaTela(nullptr);
  return *p;
}

PreviasNaTela *PreviasNaTela::create(QQmlEngine *, QJSEngine *) {
  // The instance is shared with C++ code, so the QML engine must not take ownership and delete it.
  QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
  return &instance();
}

QCoro::Task<void> PreviasNaTela::mostrar(QUrl uri, QString nome, QString caminhoLocal) {
  // Closing first emits fechada for whoever waits on the previous page. The new wait begins only
  // at the end, so that signal cannot end it.
  if (_aberta) fechar();
  _uri = uri;
  _nome = nome;
  _caminhoLocal = caminhoLocal;
  _aberta = true;
  Q_EMIT mudou();
  co_await ProximoSinal(this, &PreviasNaTela::fechada);
}

void PreviasNaTela::fechar() {
  // A repeated call emits nothing, so each opening gives one fechada. The flag drops before the
  // signals, so their handlers already read the page as closed.
  if (!_aberta) return;
  _aberta = false;
  Q_EMIT mudou();
  Q_EMIT fechada();
}

void PreviasNaTela::abrirNoNavegador(QObject *lugar) {
  // Held until it ends, as every coroutine a screen starts.
  static TarefasDaTela tarefas;
  // The lambda captures nothing: its parameters are copied into the coroutine's frame, while
  // captures would die with the temporary lambda at the first suspension.
  tarefas.iniciar([](LugarDaPrevia l, QUrl uri) -> QCoro::Task<void> {
    co_await testarUriNoNavegador(l, uri);
  }(LugarDaPrevia(lugar), _uri));
}

void PreviasNaTela::mostrarBarra(const LugarDaPrevia &lugar, const QString &texto) const {
  // The text is dropped when the place has left the screen or the window set no hook.
  if (lugar.mostrado() && ganchos.mostrarBarra) ganchos.mostrarBarra(texto);
}

QCoro::Task<bool> _portaDireta(LugarDaPrevia lugar, Capacidade capacidade, QString descricao) {
  PreviasNaTela &p = PreviasNaTela::instance();
  Permissoes &permissoes = p.permissoes();
  // "Ask" lets it through: the person started the action.
  if (permissoes.de(capacidade) != Permissao::negar) {
    // Written before the launch is tried, so the entry remains even if no browser opens.
    co_await permissoes.anotar(capacidade, descricao, QStringLiteral("aberto por você"));
    co_return true;
  }
  const Idioma &i = Idioma::instance();
  p.mostrarBarra(lugar, i.texto(CapacidadeInfo::nome(capacidade)) + QStringLiteral(": ") +
                            i.texto(QStringLiteral("bloqueado em Ajustes → Permissões")) + QLatin1Char('.'));
  co_return false;
}

QCoro::Task<bool> testarUriNoNavegador(LugarDaPrevia lugar, QUrl uri, bool preferirChrome, bool preferirEdge) {
  const Idioma &i = Idioma::instance();
  const QString navegador = preferirChrome ? QStringLiteral("Google Chrome")
                            : preferirEdge ? QStringLiteral("Microsoft Edge")
                                           : i.texto(QStringLiteral("Navegador padrão"));
  const QString descricao = navegador + QStringLiteral(": ") + uri.toString();
  const bool pode = co_await _portaDireta(lugar, Capacidade::aplicativos, descricao);
  if (!pode) co_return false;
  bool abriu = Previa::abrirUriFora(uri, preferirChrome, preferirEdge);
  // A named browser that does not open gets one more try with the default one, and the bar says
  // so. The default browser itself is not tried twice.
  if (!abriu && (preferirChrome || preferirEdge)) {
    abriu = Previa::abrirUriFora(uri);
    if (abriu)
      PreviasNaTela::instance().mostrarBarra(
          lugar, i.texto(preferirEdge ? QStringLiteral("Edge não encontrado; abri no navegador padrão.")
                                                         : QStringLiteral("Chrome não encontrado; abri no navegador padrão.")));
  }
  if (!abriu) PreviasNaTela::instance().mostrarBarra(lugar, i.texto(QStringLiteral("Não consegui abrir o navegador.")));
  co_return abriu;
}

QCoro::Task<bool> testarNoNavegador(LugarDaPrevia lugar, QString arquivo, bool preferirChrome, bool preferirEdge) {
  // A relative path is resolved against the working directory, as a file URL needs the full path.
  const QUrl uri = QUrl::fromLocalFile(QFileInfo(arquivo).absoluteFilePath());
  co_return co_await testarUriNoNavegador(lugar, uri, preferirChrome, preferirEdge);
}

QCoro::Task<bool> testarUriNoVexora(LugarDaPrevia lugar, QUrl uri, QString nome, std::optional<QString> caminhoLocal) {
  const QString descricao = QStringLiteral("prévia interna: ") + uri.toString();
  const bool pode = co_await _portaDireta(lugar, Capacidade::navegador, descricao);
  // The place is checked again because the screen may have gone during the wait; the page must not
  // open over something else.
  if (!pode || !lugar.mostrado()) co_return false;
  co_await PreviasNaTela::instance().mostrar(uri, nome, caminhoLocal.value_or(QString()));
  co_return true;
}

QCoro::Task<bool> testarNoVexora(LugarDaPrevia lugar, QString arquivo, QString nome) {
  const QString caminho = QFileInfo(arquivo).absoluteFilePath();
  const QUrl uri = QUrl::fromLocalFile(caminho);
  co_return co_await testarUriNoVexora(lugar, uri, nome, caminho);
}

QCoro::Task<bool> testarNoDestinoPadrao(LugarDaPrevia lugar, QString arquivo) {
  const QString vazio;
  // Each destination maps to the two preference flags, Chrome first and Edge second; both false
  // means the default browser.
  switch (Previa::destinoPadrao()) {
  case DestinoPrevia::vexora: co_return co_await testarNoVexora(lugar, arquivo, vazio);
  case DestinoPrevia::navegadorPadrao: co_return co_await testarNoNavegador(lugar, arquivo);
  case DestinoPrevia::edge: co_return co_await testarNoNavegador(lugar, arquivo, false, true);
  case DestinoPrevia::chrome: co_return co_await testarNoNavegador(lugar, arquivo, true, false);
  }
  co_return false;
}
