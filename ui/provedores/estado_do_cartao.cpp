/*
 * Answers a card's questions by looking its profile up again in the shared application state, so
 * the card itself keeps the id, the busy flag and the last error but no profile data. The
 * application state's change signal is passed on as the card's own, which makes QML read the
 * properties again. An id with no profile yields empty, false or generic values instead of a
 * failure. The refresh is a coroutine that raises the busy flag, fetches the models through the
 * application state and ends with either no error or a readable one.
 */
#include "ui/provedores/estado_do_cartao.h"

#include "core/conversa/app_state.h"
#include "data/base/guarda.h"
#include "llm/llm_exception.h"
#include "ui/mensagem/regras_da_mensagem.h"
#include "ui/provedores/cartao_de_provedor.h"
#include "ui/provedores/servicos_dos_provedores.h"

namespace {

AppState &app() { return ServicosDosProvedores::instance().ganchos.estado(); }

// Returns a copy, so a caller can hold the profile across a co_await even if the provider list
// changes meanwhile.
std::optional<ProviderProfile> perfil(const QString &id) {
  for (const ProviderProfile &p : app().providers)
    if (p.id == id) return p;
  return std::nullopt;
}

QString semPrefixo(QString t) {
  // 11 is the length of the prefix with its trailing space: "Exception: sem rede" becomes "sem
  // rede".
  if (t.startsWith(QLatin1String("Exception: "))) t.remove(0, 11);
  return t;
}

// The models the card shows: the visible ones, and of the house provider
// only those valid in the current conversation's mode.
QStringList mostrados(const ProviderProfile &p) {
  AppState &s = app();
  const QStringList m = p.temFiltroDeModelos() ? p.modelosParaMostrar() : p.models;
  const bool daCasa = s.ehDaCasa(p);
  return daCasa ? s.motoresDoModo(m, true, s.modoCodigoDe(s.current)) : m;
}

} // namespace

CartaoDeProvedorState::CartaoDeProvedorState(QObject *parent) : QObject(parent) {
  connect(&app(), &AppState::mudou, this, &CartaoDeProvedorState::mudou);
}

void CartaoDeProvedorState::definirPerfilId(const QString &id) {
  // Setting the same id again keeps the last error. Another id drops it, since it belonged to the
  // previous provider.
  if (id == _id) return;
  _id = id;
  _erro.clear();
  Q_EMIT mudou();
}

bool CartaoDeProvedorState::existe() const { return perfil(_id).has_value(); }

bool CartaoDeProvedorState::daCasa() const {
  const auto p = perfil(_id);
  return p && app().ehDaCasa(*p);
}

QString CartaoDeProvedorState::titulo() const {
  const auto p = perfil(_id);
  if (!p) return {};
  return app().ehDaCasa(*p) ? QStringLiteral("Vexora") : p->name;
}

static EstadoDoProvedor estadoDe(const ProviderProfile &p) { return estadoDoProvedor(p, app().ehDaCasa(p)); }

QString CartaoDeProvedorState::estadoDoProvedor() const {
  const auto p = perfil(_id);
  if (!p) return {};
  switch (estadoDe(*p)) {
  case EstadoDoProvedor::conectado: return QStringLiteral("conectado");
  case EstadoDoProvedor::contaOficial: return QStringLiteral("contaOficial");
  case EstadoDoProvedor::chavePropria: return QStringLiteral("chavePropria");
  case EstadoDoProvedor::local: return QStringLiteral("local");
  }
  // Reached only with a value outside the four cases. Without a default label the compiler can
  // warn when a new state has no name here.
  return {};
}

QString CartaoDeProvedorState::rotuloDoEstado() const {
  const auto p = perfil(_id);
  return p ? rotuloDoEstadoDoProvedor(estadoDe(*p)) : QString();
}

bool CartaoDeProvedorState::emUso() const {
  const auto a = app().activeProvider();
  return a && a->id == _id;
}

QString CartaoDeProvedorState::marca() const {
  const auto p = perfil(_id);
  if (!p) return QStringLiteral("generico");
  // value(0) gives an empty string on an empty list, where first() would be undefined.
  const QString modelo = !p->model.isEmpty() ? p->model : p->models.value(0);
  return mensagem::nomeDaMarca(mensagem::marcaProvedorDaResposta(modelo, p));
}

QVariantList CartaoDeProvedorState::fichas() const {
  const auto p = perfil(_id);
  if (!p) return {};
  QVariantList r;
  for (const QString &m : modelosDoCartao(*p, mostrados(*p)).fichas)
    r << QVariantMap{{QStringLiteral("id"), m},
                     {QStringLiteral("rotulo"), app().rotuloDoModelo(m, p->presetId)},
                     {QStringLiteral("padrao"), m == p->model}};
  return r;
}

int CartaoDeProvedorState::alem() const {
  const auto p = perfil(_id);
  return p ? int(modelosDoCartao(*p, mostrados(*p)).alem) : 0;
}

QString CartaoDeProvedorState::legenda() const {
  const auto p = perfil(_id);
  return p ? modelosDoCartao(*p, mostrados(*p)).legenda : QString();
}

QString CartaoDeProvedorState::runtimeId() const {
  const auto p = perfil(_id);
  // The house provider gets no tool id even when its profile uses an official account.
  if (!p || !p->usaContaOficial() || app().ehDaCasa(*p)) return {};
  return p->runtimeId;
}

QCoro::Task<void> CartaoDeProvedorState::_atualizar() {
  if (_ocupado) co_return;
  const auto p = perfil(_id);
  if (!p) co_return;
  Guarda eu(this);
  _ocupado = true;
  _erro.clear();
  Q_EMIT mudou();
  // The error waits in a local, because the card may be destroyed while the request is pending;
  // the member is written only after eu has been tested.
  QString erro;
  try {
    GUARDADO(eu, co_await app().fetchModels(*p));
  } catch (const LlmException &e) {
    erro = semPrefixo(e.mensagem);
  } catch (const std::exception &e) {
    erro = semPrefixo(QString::fromUtf8(e.what()));
  }
  if (!eu) co_return;
  _erro = erro;
  _ocupado = false;
  Q_EMIT mudou();
}
