/*
 * Runs the form that creates or edits one provider profile, and supplies the list of profiles with
 * the active one marked. The form keeps a working profile in _p and the raw text of its inputs in
 * separate fields: preencher() copies profile to text, and _collect() writes the trimmed text back
 * before a test or a save. Both of those coroutines work on a copy of the profile and share
 * _ocupado, so one does not start while the other is under way. The list keeps no data of its own
 * and reads the application state on each call.
 */
#include "ui/conta/provider_page.h"

#include "core/conversa/app_state.h"
#include "core/conversa/traducao.h"
#include "data/base/guarda.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/registros/presets.h"
#include "llm/llm_exception.h"
#include "ui/conta/servicos_da_conta.h"

#include <QUrl>
#include <cmath>

namespace {

// Needs the estado hook to be set; the list class tests for it before coming here.
AppState &estado() { return ServicosDaConta::instance().ganchos.estado(); }

// Empty, unreadable or below 1: the automatic limit.
std::optional<qint64> limite(const QString &campo) {
  bool ok = false;
  const qint64 n = campo.trimmed().toLongLong(&ok);
  // " 12 " gives 12, while "0", "-3" and "abc" give nullopt, as does a number too big for 64 bits,
  // because toLongLong then clears ok.
  return ok && n >= 1 ? std::optional<qint64>(n) : std::nullopt;
}

QString textoDaFalha(const std::exception &e) {
  if (const auto *l = dynamic_cast<const LlmException *>(&e)) return l->mensagem;
  return QString::fromUtf8(e.what());
}

} // namespace

ProviderPageState::ProviderPageState(QObject *parent) : QObject(parent) {
  iniciarComPreset(QString());
}

void ProviderPageState::iniciarComPreset(const QString &presetId) {
  const Preset *pr = presetById(presetId);
  // An id that matches no preset falls back to the last one in the list, so the form has a profile
  // to show.
  if (!pr) pr = &presets().last();
  _p = pr->toProfile(newId());
  _novo = true;
  preencher();
}

// An id not found among the providers leaves the page as it was, with no signal.
void ProviderPageState::iniciarComPerfil(const QString &id) {
  for (const ProviderProfile &p : estado().providers) {
    if (p.id != id) continue;
    _p = p.copy();
    _novo = false;
    preencher();
    // Must follow preencher(), which clears _chave and would wipe a key that had already arrived.
    if (!_p.usaContaOficial()) _lerChave(id);
    return;
  }
}

// The id is taken by value because the coroutine outlives the caller's reference once it suspends.
QCoro::Task<void> ProviderPageState::_lerChave(QString id) {
  Guarda eu(this);
  GUARDADO(eu, const QString chave = co_await estado().keyOf(id));
  // The page may have moved to another profile during the wait; a late key must not appear under
  // the wrong one.
  if (_p.id != id) co_return;
  _chave = chave;
  Q_EMIT mudou();
}

void ProviderPageState::preencher() {
  _nome = _p.name;
  _baseUrl = _p.baseUrl;
  _chave.clear();
  _modelo = _p.model;
  _instrucao = _p.systemPrompt;
  // An unset limit shows as an empty field, which limite() turns back into nullopt, so a round
  // trip keeps it automatic.
  _voltas = _p.voltasFerramenta ? QString::number(*_p.voltasFerramenta) : QString();
  _minutos = _p.minutosCicloFerramentas ? QString::number(*_p.minutosCicloFerramentas) : QString();
  _mensagem.clear();
  Q_EMIT mudou();
}

QString ProviderPageState::titulo() const { return _novo ? traduzir("Novo provedor") : traduzir("Editar provedor"); }

bool ProviderPageState::daCasa() const { return !_novo && estado().ehDaCasa(_p); }

bool ProviderPageState::presetDaCasa() const {
  const Preset *pr = presetById(_p.presetId);
  return pr && pr->featured;
}

bool ProviderPageState::servidorLocal() const {
  const QString id = _p.presetId.value_or(QString());
  return id == u"ollama" || id == u"lmstudio" || id == u"llamacpp";
}

QString ProviderPageState::rotuloDaChaveUrl() const {
  if (!_p.keyUrl || _p.keyUrl->isEmpty()) return {};
  const QUrl u(*_p.keyUrl);
  // Shows just the host; text from which QUrl gets no host, such as an address without a scheme,
  // is shown whole.
  return traduzir("Pegar uma chave em") + QLatin1Char(' ') + (u.isValid() && !u.host().isEmpty() ? u.host() : *_p.keyUrl);
}

QString ProviderPageState::rotuloDosModelos() const {
  if (_p.models.isEmpty()) return traduzir("Buscar modelos");
  // With a filter that lets 3 of 12 models through this reads "3/12"; without one the total
  // follows in brackets.
  if (_p.temFiltroDeModelos())
    return QString::number(_p.modelosParaMostrar().size()) + QLatin1Char('/') + QString::number(_p.models.size());
  return traduzir("Todos") + QStringLiteral(" (") + QString::number(_p.models.size()) + QLatin1Char(')');
}

void ProviderPageState::definirTemperatura(double t) {
  // Keeps one decimal: 0.74 becomes 7.4, rounds to 7 and is stored as 0.7.
  _p.temperature = std::round(t * 10) / 10;
  Q_EMIT mudou();
}

int ProviderPageState::resumoLimite() const {
  // The recommended value is only shown here, not stored, so an unset limit keeps following the
  // preset.
  return int(_p.resumoLimite.value_or(limiteDeResumoRecomendado(_p.presetId)));
}

void ProviderPageState::definirResumoLimite(int v) {
  _p.resumoLimite = qint64(std::lround(double(v)));
  Q_EMIT mudou();
}

void ProviderPageState::usarResumoRecomendado() {
  _p.autoResumo = true;
  _p.resumoLimite = limiteDeResumoRecomendado(_p.presetId);
  Q_EMIT mudou();
}

// Returns a reference to _p itself; the callers copy it before their first wait.
ProviderProfile &ProviderPageState::_collect() {
  const QString nome = _nome.trimmed();
  _p.name = nome.isEmpty() ? QStringLiteral("Provedor") : nome;
  _p.baseUrl = _baseUrl.trimmed();
  _p.model = _modelo.trimmed();
  _p.systemPrompt = _instrucao.trimmed();
  _p.voltasFerramenta = limite(_voltas);
  _p.minutosCicloFerramentas = limite(_minutos);
  return _p;
}

QCoro::Task<void> ProviderPageState::_test() {
  if (_ocupado) co_return;
  Guarda eu(this);
  _ocupado = true;
  _mensagem.clear();
  Q_EMIT mudou();
  ProviderProfile p = _collect();
  AppState &s = estado();
  QString chave = _chave.trimmed();
  try {
    // An empty key field means the stored key is used for the test; an official account profile
    // goes on without one.
    if (chave.isEmpty() && !p.usaContaOficial()) {
      GUARDADO(eu, const QString guardada = co_await s.keyOf(p.id));
      chave = guardada;
    }
    GUARDADO(eu, const QStringList modelos = co_await s.vizinhos.provedores.modelosDoProvedor(p, chave));
    p.models = modelos;
    if (p.model.isEmpty() && !modelos.isEmpty()) {
      // Fills in a model only when none was typed: the preferred name if listed, else the first,
      // so a list of "a" and "b" gives "a".
      p.model = modelos.contains(QStringLiteral("Vexora")) ? QStringLiteral("Vexora") : modelos.first();
      // The text field has to follow, or the next _collect() would put the empty text back over
      // the chosen model.
      _modelo = p.model;
    }
    GUARDADO(eu, co_await s.detectarCapacidades(p, chave));
    _p = p;
    // A new profile is not stored by a test; that waits for _save().
    if (!_novo) {
      GUARDADO(eu, co_await s.saveProvider(p));
    }
    QStringList linhas{modelos.size() == 1 ? traduzir("1 modelo disponível.")
                                           : traduzir("{n} modelos disponíveis.")
                                                 .replace(QStringLiteral("{n}"), QString::number(modelos.size()))};
    if (p.qbSync) linhas << traduzir("Conta reconhecida: dá para sincronizar o histórico.");
    if (p.supportsWeb) linhas << traduzir("Pesquisa na internet habilitada.");
    if (p.supportsImageGeneration) linhas << traduzir("Geração de imagens habilitada em /v1/images/generations.");
    _mensagem = linhas.join(QLatin1Char('\n'));
    _sucesso = true;
  } catch (const std::exception &e) {
    // What the steps before the failure learnt stays in the page's copy.
    _p.models = p.models;
    _mensagem = textoDaFalha(e);
    _sucesso = false;
  }
  if (!eu) co_return;
  _ocupado = false;
  Q_EMIT mudou();
}

QCoro::Task<void> ProviderPageState::_save() {
  if (_ocupado) co_return;
  Guarda eu(this);
  ProviderProfile p = _collect();
  // Checked before _ocupado is set, so this early return leaves the page usable.
  if (p.baseUrl.isEmpty()) {
    _mensagem = traduzir("Informe a URL base do provedor.");
    _sucesso = false;
    Q_EMIT mudou();
    co_return;
  }
  _ocupado = true;
  _mensagem.clear();
  Q_EMIT mudou();
  AppState &s = estado();
  // The profile and its key are stored in one step: on any failure neither
  // stays, the page is free again and says why.
  std::optional<QString> recusa;
  try {
    std::optional<QString> chave;
    // Stays nullopt for an official account; otherwise the trimmed text is passed on, even when
    // empty.
    if (!p.usaContaOficial()) chave = _chave.trimmed();
    GUARDADO(eu, co_await s.saveProvider(p, chave));
  } catch (const CofreIndisponivel &) {
    recusa = traduzir("O cofre de senhas do sistema não respondeu — a chave não foi guardada.");
  } catch (const std::exception &e) {
    recusa = traduzir("Não consegui salvar o provedor") + QStringLiteral(": ") + textoDaFalha(e);
  }
  // The handlers above only fill the local recusa, so that members are touched after this check
  // that the page still exists.
  if (!eu) co_return;
  if (recusa) {
    _ocupado = false;
    _mensagem = *recusa;
    _sucesso = false;
    Q_EMIT mudou();
    co_return;
  }
  // Reached only once the profile is stored, so a refused save does not change the active
  // provider.
  GUARDADO(eu, co_await s.setActiveProvider(p.id));
  try {
    GUARDADO(eu, co_await s.fetchModels(p));
  } catch (const std::exception &) {
    // A provider that does not list its models yet is still saved.
  }
  if (!eu) co_return;
  _ocupado = false;
  Q_EMIT mudou();
  Q_EMIT salvo(p.id);
}

ListaDeProvedoresState::ListaDeProvedoresState(QObject *parent) : QObject(parent) {
  // Passes the state's change signal straight on, which makes bound views read provedores() again.
  if (ServicosDaConta::instance().ganchos.estado)
    connect(&estado(), &AppState::mudou, this, &ListaDeProvedoresState::mudou);
}

QVariantList ListaDeProvedoresState::provedores() const {
  QVariantList l;
  if (!ServicosDaConta::instance().ganchos.estado) return l;
  AppState &s = estado();
  const QString ativo = s.store.activeProviderId().value_or(QString());
  for (const ProviderProfile &p : s.providers)
    l << QVariantMap{{QStringLiteral("id"), p.id},
                     {QStringLiteral("nome"), p.name},
                     {QStringLiteral("modelo"), p.model},
                     {QStringLiteral("ativo"), p.id == ativo}};
  return l;
}
