/*
 * Holds the state the root view shows and turns its dialogs into awaitable questions. A question
 * stores the details the view reads back, emits a request signal and suspends until the matching
 * answer signal; the responder methods emit that signal after turning URLs into local paths.
 * Request details live in single shared fields, so a second request of the same kind overwrites
 * those of the first.
 */
#include "ui/raiz/controle_da_tela.h"

#include "data/base/proximo_sinal.h"
#include "ui/comum/esquema_do_sistema.h"

#include <QDir>
#include <QStandardPaths>
#include <QFileInfo>
#include <QJSEngine>
#include <QPointer>
#include <QWindow>
#include <utility>
#include <algorithm>

namespace {
// A QPointer goes null when the installed object is destroyed, so atual() then falls back to its
// own instance instead of a dangling one.
QPointer<ControleDaTela> g_instalado;
}

ControleDaTela::ControleDaTela(bool flutuante, QObject *parent) : QObject(parent), _flutuante(flutuante) {
  // A desktop scheme change alters the result of escuro() only in "sistema" mode, so the fixed
  // themes skip the notification.
  connect(&EsquemaDoSistema::instance(), &EsquemaDoSistema::mudou, this, [this] {
    if (_modoTema == QLatin1String("sistema")) Q_EMIT aparenciaMudou();
  });
}

ControleDaTela::~ControleDaTela() = default;

bool ControleDaTela::escuro() const {
  if (_modoTema == QLatin1String("sistema")) return EsquemaDoSistema::instance().escuro();
  return _modoTema == QLatin1String("escuro");
}

void ControleDaTela::escolherTema(const QString &modo) {
  static const QStringList modos{QStringLiteral("claro"), QStringLiteral("escuro"), QStringLiteral("sistema")};
  // An unknown mode is dropped before it can reach the state or the listeners.
  if (!modos.contains(modo)) return;
  definirAparencia(modo, _escala, _entrou);
  // Emitted even when the mode was already current, unlike aparenciaMudou.
  Q_EMIT temaEscolhido(modo);
}

ControleDaTela &ControleDaTela::atual() {
  if (g_instalado) return *g_instalado;
  static ControleDaTela padrao(false);
  return padrao;
}

void ControleDaTela::instalar(ControleDaTela *controle) { g_instalado = controle; }

ControleDaTela *ControleDaTela::create(QQmlEngine *, QJSEngine *) {
  ControleDaTela *c = &atual();
  // QML must not delete this object: it is either the application's or a function-local static.
  QJSEngine::setObjectOwnership(c, QJSEngine::CppOwnership);
  return c;
}

void ControleDaTela::definirFlutuante(bool sim) {
  if (sim == _flutuante) return;
  _flutuante = sim;
  Q_EMIT flutuanteMudou();
}

// Replaces all three values together, so a call that gives only the phase also clears the previous
// error and stack.
void ControleDaTela::definirFase(const QString &fase, const QString &erro, const QString &pilha) {
  _fase = fase;
  _erro = erro;
  _pilha = pilha;
  Q_EMIT faseMudou();
}

void ControleDaTela::definirAparencia(const QString &modo, double escala, bool entrou) {
  if (modo == _modoTema && escala == _escala && entrou == _entrou) return;
  _modoTema = modo;
  _escala = escala;
  _entrou = entrou;
  Q_EMIT aparenciaMudou();
}

double ControleDaTela::escalaDoTexto() const {
  // std::clamp needs its lower bound not above the upper one, which a negative scale would break;
  // zero or less counts as 1.
  const double escala = _escala > 0 ? _escala : 1.0;
  // The device scale is 1.0: a font scale of 1.2 gives 1.2, 0.9 gives 1.0, and 0.7 gives 0.91.
  return std::clamp(1.0, escala, 1.3 * escala);
}

QCoro::Task<std::optional<bool>> ControleDaTela::perguntarSaida(int quantidade, QString texto) {
  Q_EMIT pedirAlertaSaida(quantidade, texto);
  co_return co_await ProximoSinal(this, &ControleDaTela::alertaSaidaRespondido);
}

QCoro::Task<bool> ControleDaTela::perguntarPareamento(QString texto) {
  Q_EMIT pedirPareamento(texto);
  const auto sim = co_await ProximoSinal(this, &ControleDaTela::pareamentoRespondido);
  // No answer counts as a refusal.
  co_return sim.value_or(false);
}

QCoro::Task<bool> ControleDaTela::perguntarChaveNaNuvem() {
  Q_EMIT pedirChaveNaNuvem();
  const auto guardar = co_await ProximoSinal(this, &ControleDaTela::chaveNaNuvemRespondida);
  co_return guardar.value_or(false);
}

QCoro::Task<std::optional<QString>> ControleDaTela::escolherPasta(QString titulo, QString inicial,
                                                                  QString confirmar) {
  // Stored before the signal, since pastaInicial() and rotuloDeEscolha() read them for the dialog
  // it opens.
  _pastaPedida = inicial;
  _rotuloPedido = confirmar;
  Q_EMIT pedirPasta(titulo);
  const auto pasta = co_await ProximoSinal(this, &ControleDaTela::pastaRespondida);
  // An empty path is how responderPasta() reports a dismissal or a non-local URL.
  if (!pasta || pasta->isEmpty()) co_return std::nullopt;
  co_return *pasta;
}

void ControleDaTela::responderPasta(const QUrl &pasta) {
  Q_EMIT pastaRespondida(pasta.isLocalFile() ? pasta.toLocalFile() : QString());
}

QCoro::Task<QStringList> ControleDaTela::escolherArquivos(QString titulo, QStringList tipos, bool umSo) {
  _tiposDosArquivos = tipos;
  _umArquivoSo = umSo;
  Q_EMIT pedirArquivos(titulo);
  const auto arquivos = co_await ProximoSinal(this, &ControleDaTela::arquivosRespondidos);
  co_return arquivos.value_or(QStringList());
}

void ControleDaTela::responderArquivos(const QList<QUrl> &arquivos) {
  QStringList l;
  // Non-local URLs are skipped one by one; if none remain, the caller sees the same empty list as
  // for a dismissal.
  for (const QUrl &u : arquivos)
    if (u.isLocalFile()) l << u.toLocalFile();
  Q_EMIT arquivosRespondidos(l);
}

QCoro::Task<std::optional<QString>> ControleDaTela::escolherOndeSalvar(QString titulo, QString sugestao, QString tipo,
                                                                       QString extensao) {
  _sugestao = sugestao;
  _tipo = tipo;
  _extensao = extensao;
  Q_EMIT pedirOndeSalvar(titulo);
  const auto caminho = co_await ProximoSinal(this, &ControleDaTela::ondeSalvarRespondido);
  if (!caminho || caminho->isEmpty()) co_return std::nullopt;
  co_return *caminho;
}

void ControleDaTela::responderOndeSalvar(const QUrl &arquivo) {
  Q_EMIT ondeSalvarRespondido(arquivo.isLocalFile() ? arquivo.toLocalFile() : QString());
}

QUrl ControleDaTela::arquivoSugerido() const {
  const QString pasta = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  return QUrl::fromLocalFile(QDir(pasta.isEmpty() ? QDir::homePath() : pasta).filePath(_sugestao));
}

QStringList ControleDaTela::tiposDeSalvar() const {
  if (_extensao.isEmpty()) return {};
  // A label "Texto" with extension "txt" gives "Texto (*.txt)", so the extension comes without its
  // dot.
  return {_tipo + QStringLiteral(" (*.") + _extensao + QLatin1Char(')')};
}

QUrl ControleDaTela::pastaInicial() const {
  // A path that is gone or names a file falls back to the home folder.
  const bool existe = !_pastaPedida.isEmpty() && QFileInfo(_pastaPedida).isDir();
  return QUrl::fromLocalFile(existe ? _pastaPedida : QDir::homePath());
}

QString ControleDaTela::rotuloDeEscolha() const {
  return _rotuloPedido.isEmpty() ? QStringLiteral("Escolher pasta") : _rotuloPedido;
}

bool ControleDaTela::redimensionarPelaBorda(QWindow *janela, int bordas) {
  Q_EMIT redimensionamentoPedido(bordas);
  // The edges arrive from QML as an int holding Qt::Edge flags; a null window gives false, though
  // the signal has already gone out.
  return janela && janela->startSystemResize(Qt::Edges(bordas));
}
