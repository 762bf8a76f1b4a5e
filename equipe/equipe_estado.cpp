/*
 * Keeps the signed-in account's team access in memory and announces changes through `mudou`.
 * `ligar` starts it: it listens to the application state, sets the periodic timer and checks the
 * account at once. An account change leads to a reload or, on sign-out, to `limpar`. Reloads may
 * overlap, so they are numbered and an outdated answer is dropped.
 */
#include "equipe/equipe_estado.h"

#include "core/conversa/app_state.h"
#include "data/base/guarda.h"
#include "equipe/equipe_api.h"

EquipeEstado::EquipeEstado(AppState &estado, Temporizacao temporizacao, QObject *parent)
    : QObject(parent), _estado(estado), _temporizacao(std::move(temporizacao)) {}

EquipeEstado::~EquipeEstado() { dispose(); }

namespace {
EquipeEstado *&instalado() {
  static EquipeEstado *e = nullptr;
  return e;
}
} // namespace

EquipeEstado &EquipeEstado::instance() {
  if (!instalado()) instalado() = new EquipeEstado(AppState::instance());
  return *instalado();
}

// Only the pointer is replaced: the previous object is not deleted, and the installed one stays
// the caller's to keep alive.
void EquipeEstado::instalar(EquipeEstado *e) { instalado() = e; }

void EquipeEstado::ligar() {
  if (ligado) return;
  ligado = true;
  _ouvinte = connect(&_estado, &AppState::mudou, this, &EquipeEstado::_conferirConta);
  _relogio = _temporizacao(kIntervalo, true, [this] { carregar(); });
  // Someone already signed in differs from the empty `conta`, which triggers the first load; with
  // nobody signed in nothing happens.
  _conferirConta();
}

// May run more than once, as the destructor calls it too. `ligado` stays set, so `ligar` does not
// start a disposed object again.
void EquipeEstado::dispose() {
  _relogio.reset();
  disconnect(_ouvinte);
}

void EquipeEstado::_conferirConta() {
  const std::optional<QString> agora = EquipeApi::contaId();
  // The state's signal also fires for other changes; only a different account id goes further.
  if (agora == conta) return;
  conta = agora;
  if (!conta) limpar();
  else carregar();
}

QCoro::Task<void> EquipeEstado::carregar() {
  if (!EquipeApi::contaId()) co_return;
  Guarda eu(this);
  // If reloads 1 and 2 overlap and 2 answers first, `_aplicada` becomes 2 and answer 1 is dropped;
  // if 1 answers first, both apply in turn.
  const quint64 geracao = ++_geracao;
  const std::optional<QString> deQuem = EquipeApi::contaId();
  Json r;
  try {
    auto pedido = EquipeApi::pedir("GET", QStringLiteral("/acesso"));
    GUARDADO(eu, r = co_await pedido);
  } catch (...) {
    co_return;  // a background reload fails silently
  }
  // Started before the last one applied, or for another account: too old.
  if (geracao < _aplicada || EquipeApi::contaId() != deQuem) co_return;
  _aplicada = geracao;
  // Only a JSON `true` counts; a missing field or a 1 reads as not visible.
  visivel = r.is_object() && r.contains("visivel") && r["visivel"].is_boolean() && r["visivel"].get<bool>();
  QList<ResumoEquipe> novas;
  for (const Json &e : equipe::mapas(r, "equipes")) novas << ResumoEquipe::deJson(e);
  QList<ConviteEquipe> novos;
  for (const Json &c : equipe::mapas(r, "convites")) novos << ConviteEquipe::deJson(c);
  equipes = std::move(novas);
  convites = std::move(novos);
  // The stored preference is read only while no team has been chosen, so a reload never overrides
  // a choice made in this run.
  if (!ativaId) ativaId = _estado.store.lerTexto(kPreferencia);
  Q_EMIT mudou();
}

QCoro::Task<void> EquipeEstado::escolher(QString equipeId) {
  // Applied and announced before the write, so screens do not wait for storage.
  ativaId = equipeId;
  Q_EMIT mudou();
  try {
    auto gravacao = _estado.store.gravar(kPreferencia, json::u8(equipeId));
    co_await gravacao;
  } catch (...) {
    // The choice holds until the program ends.
  }
}

std::optional<ResumoEquipe> EquipeEstado::ativa() const {
  if (equipes.isEmpty()) return std::nullopt;
  if (ativaId)
    for (const ResumoEquipe &e : equipes)
      if (e.id == *ativaId) return e;
  // Also reached when the chosen team is no longer in the list.
  return equipes.first();
}

// Each pending invitation counts as one: two invitations and teams with 3 and 4 unread give 9.
qint64 EquipeEstado::naoLidas() const {
  qint64 n = convites.size();
  for (const ResumoEquipe &e : equipes) n += e.naoLidas;
  return n;
}

void EquipeEstado::limpar() {
  EquipeApi::esquecer();
  // A reload under way belongs to the account that left.
  _aplicada = ++_geracao;
  visivel = false;
  equipes.clear();
  convites.clear();
  Q_EMIT mudou();
}

bool ConversaGerenciavel::podeLevarParaEquipe() const {
  return podeLevarParaEquipe(EquipeEstado::instance().equipes);
}
