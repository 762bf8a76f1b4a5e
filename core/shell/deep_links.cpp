/*
 * Takes links handed to the program, sorts them by kind and runs the matching action. Links that
 * arrive before a handler is installed wait in the channel and are delivered in order by iniciar.
 * Update links and most known destinations act at once, while pairing and conversation links
 * become steps in a queue that runs one at a time, so two questions to the person do not overlap.
 * The actions are hooks that may be empty.
 */
#include "core/shell/deep_links.h"

#include "core/shell/host_web.h"
#include "core/shell/idioma.h"
#include "data/base/console.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <QCoroSignal>

CanalDeLinks &CanalDeLinks::instance() {
  static CanalDeLinks c;
  return c;
}

void CanalDeLinks::instalar(std::function<void(std::optional<QString>)> handler) {
  _handler = std::move(handler);
  // Each link leaves the queue before its handler runs, so a nested call cannot deliver it twice.
  // An empty handler leaves the links waiting.
  while (_handler && !_esperando.empty()) {
    auto l = _esperando.front();
    _esperando.pop_front();
    _handler(l);
  }
}

void CanalDeLinks::onDeepLink(std::optional<QString> link) {
  if (_handler) _handler(std::move(link));
  else _esperando.push_back(std::move(link));
}

DeepLinks &DeepLinks::instance() {
  static auto *d = new DeepLinks();
  return *d;
}

namespace {

std::optional<QUrl> urlDe(const QString &link) {
  const QUrl u(link.trimmed(), QUrl::StrictMode);
  if (!u.isValid() || u.scheme().isEmpty()) return std::nullopt;
  return u;
}

// The path is decoded before the split, so an encoded slash separates too. An empty path gives no
// segments rather than a single empty one, and a trailing slash adds an empty segment at the end.
QStringList segmentos(const QUrl &u) {
  QString p = u.path(QUrl::FullyDecoded);
  if (p.startsWith(QLatin1Char('/'))) p.remove(0, 1);
  if (p.isEmpty()) return {};
  return p.split(QLatin1Char('/'));
}

} // namespace

bool DeepLinks::ehUuid(const QString &s) { return ehUuidDeConversa(s); }

// The two forms differ in strictness: the vexora one reads the first segment and ignores what
// follows, while the https one needs exactly two, so a trailing slash after the id makes three and
// is refused.
std::optional<QString> DeepLinks::conversaIdDoLink(const QString &link) {
  const auto u = urlDe(link);
  if (!u) return std::nullopt;
  const QString esquema = u->scheme().toLower(), host = u->host().toLower();
  const QStringList seg = segmentos(*u);
  if (esquema == QLatin1String("vexora") && host == QLatin1String("conversa")) {
    if (!seg.isEmpty() && ehUuid(seg.first())) return seg.first();
    return std::nullopt;
  }
  if (esquema == QLatin1String("https") && host == QString::fromLatin1(hostWebDoServico).toLower() &&
      seg.size() == 2 && seg[0] == QLatin1String("c") && ehUuid(seg[1]))
    return seg[1];
  return std::nullopt;
}

// Everything has to fit or there is no pairing: a single path segment, a secret of 32 to 96
// characters and a valid conversation id. A missing query item reads as empty and fails these
// checks.
std::optional<PareamentoExecutorDoLink> DeepLinks::pareamentoExecutorDoLink(const QString &link) {
  const auto u = urlDe(link);
  if (!u || u->scheme().toLower() != QLatin1String("vexora") ||
      u->host().toLower() != QLatin1String("executor"))
    return std::nullopt;
  static const QRegularExpression re(QStringLiteral("^pair-[a-f0-9]{32}$"));
  const QStringList seg = segmentos(*u);
  if (seg.size() != 1 || !re.match(seg[0]).hasMatch()) return std::nullopt;
  const QUrlQuery q(*u);
  const QString segredo = q.queryItemValue(QStringLiteral("secret"), QUrl::FullyDecoded);
  const QString conversa = q.queryItemValue(QStringLiteral("conversation"), QUrl::FullyDecoded);
  if (segredo.size() < 32 || segredo.size() > 96 || !ehUuid(conversa)) return std::nullopt;
  return PareamentoExecutorDoLink{seg[0], segredo, conversa};
}

bool DeepLinks::ehLinkDeAtualizacao(const QString &link) {
  const auto u = urlDe(link);
  return u && u->scheme().toLower() == QLatin1String("vexora") &&
         u->host().toLower() == QLatin1String("atualizar");
}

QString DeepLinks::textoAposAbrir(bool ok) {
  return ok ? t(QStringLiteral("Conversa aberta no Vexora."))
            : t(QStringLiteral("Entre na conta que recebeu este link para abrir a conversa."));
}

QString DeepLinks::textoAposParear(bool ok) {
  return ok ? t(QStringLiteral("Este computador foi autorizado para a conversa."))
            : t(QStringLiteral("Não foi possível autorizar. Confirme a conta e o computador escolhidos."));
}

void DeepLinks::iniciar(Acoes acoes, const QStringList &args, CanalDeLinks &canal) {
  if (_iniciado) return;
  _iniciado = true;
  // Must come before instalar, which may deliver waiting links during the call, and receber reads
  // these hooks.
  _acoes = std::move(acoes);
  canal.instalar([this](std::optional<QString> link) { receber(std::move(link)); });
  for (const QString &a : args) {
    // Only the first conversation or pairing link among the arguments is taken; an update link
    // there is passed over.
    if (conversaIdDoLink(a) || pareamentoExecutorDoLink(a)) {
      receber(a);
      break;
    }
  }
}

struct DeepLinks::Passo {
  std::function<QCoro::Task<void>()> f;
  bool feito = false;
  FimDoPasso aviso;
};

namespace {

QCoro::Task<void> pronto() { co_return; }

QCoro::Task<void> passoDePareamento(DeepLinks::Acoes acoes, PareamentoExecutorDoLink p) {
  // Without a confirmation hook the answer stays no, so nothing is paired unasked. After a refusal
  // aposParear is not called.
  bool permitido = false;
  if (acoes.confirmarPareamento) permitido = co_await acoes.confirmarPareamento(p);
  if (!permitido) {
    console::escrever(QStringLiteral("links"), QStringLiteral("pareamento recusado pela pessoa"));
    co_return;
  }
  bool ok = false;
  if (acoes.aceitarPareamento) ok = co_await acoes.aceitarPareamento(p);
  if (acoes.aposParear) acoes.aposParear(ok);
}

QCoro::Task<void> passoDeConversa(DeepLinks::Acoes acoes, QString id) {
  bool ok = false;
  if (acoes.abrirConversa) ok = co_await acoes.abrirConversa(id);
  if (acoes.aposAbrir) acoes.aposAbrir(ok);
}

} // namespace

// Not a coroutine itself: the link is sorted out here and only the queued
// step is awaited.
QCoro::Task<void> DeepLinks::receber(std::optional<QString> link) {
  if (!link) return pronto();
  const QString l = link->trimmed();
  if (ehLinkDeAtualizacao(l)) {
    if (_acoes.abrirVersaoNova) _acoes.abrirVersaoNova();
    return pronto();
  }
  if (_acoes.destinoDoLink) {
    const auto destino = _acoes.destinoDoLink(l);
    // A conversation without a tab falls through to the queue below; other destinations found are
    // opened directly.
    if (destino && !(destino->tipo == TipoDeDestino::conversa && !destino->aba)) {
      if (_acoes.abrirLinkDoAviso) _acoes.abrirLinkDoAviso(l);
      return pronto();
    }
  }
  const Acoes acoes = _acoes;
  if (const auto par = pareamentoExecutorDoLink(l)) {
    // The secret never reaches a log line.
    console::escrever(QStringLiteral("links"), QStringLiteral("pareamento de executor para a conversa ") + par->conversationId);
    const PareamentoExecutorDoLink p = *par;
    // The step takes its arguments by value, so its coroutine frame holds its own copies after
    // this function has returned.
    return enfileirar([acoes, p] { return passoDePareamento(acoes, p); });
  }
  if (const auto id = conversaIdDoLink(l)) {
    console::escrever(QStringLiteral("links"), QStringLiteral("conversa ") + *id);
    const QString c = *id;
    return enfileirar([acoes, c] { return passoDeConversa(acoes, c); });
  }
  return pronto();
}

QCoro::Task<void> DeepLinks::enfileirar(std::function<QCoro::Task<void>()> f) {
  auto passo = std::make_shared<Passo>();
  passo->f = std::move(f);
  _fila.push_back(passo);
  if (!_drenando) drenar();
  // QCoro tasks start at once, so a step that never suspends is already done here and its signal
  // has passed; awaiting it then would hang. The shared pointer keeps the signal's sender alive
  // during the wait.
  if (!passo->feito) co_await qCoro(&passo->aviso, &FimDoPasso::fim);
}

QCoro::Task<void> DeepLinks::drenar() {
  // Set before the first wait: a link arriving while a step is open only joins the queue, and this
  // same loop reaches it afterwards.
  _drenando = true;
  while (!_fila.empty()) {
    auto passo = _fila.front();
    _fila.pop_front();
    try {
      co_await passo->f();
    } catch (const std::exception &e) {
      // A step that fails this way still counts as done, so its waiter resumes without an error
      // and the next step runs.
      console::escrever(QStringLiteral("links"), QStringLiteral("falhou: ") + QString::fromUtf8(e.what()));
    }
    // Marked before the signal, so the flag is already true for whoever the signal wakes.
    passo->feito = true;
    Q_EMIT passo->aviso.fim();
  }
  _drenando = false;
}
