/*
 * Runs the welcome screen's guest start and account entry, and fills the provider picker. The
 * guest start runs as a task of its own that writes into a shared result, while the screen waits
 * on that result up to a limit; a wait that runs out leaves the task going, and the next press
 * joins it. The picker sorts the presets into groups and marks the ones whose local server
 * answered the last search. Both classes set their busy flag before the first await, emit mudou so
 * that the page rereads the properties, and clear the flag before the final signals.
 */
#include "ui/conta/onboarding_page.h"

#include "core/conversa/app_state.h"
#include "core/conversa/traducao.h"
#include "data/base/espera.h"
#include "llm/llm_transport.h"
#include "data/base/guarda.h"
#include "data/registros/presets.h"
#include "ui/conta/servicos_da_conta.h"

namespace {

// What the guest start answers, shared by its task and the screen's wait.
struct Resultado {
  bool terminou = false;
  bool ok = false;
  std::function<void()> avisar;
};

// Both parameters are taken by value, so the coroutine keeps the result and the callable alive
// while it is suspended, even if the caller is gone.
QCoro::Task<void> correr(std::shared_ptr<Resultado> r, std::function<QCoro::Task<void>()> passo) {
  try {
    co_await passo();
    r->ok = true;
  } catch (...) {
    r->ok = false;
  }
  // Set before the call to avisar, because the wait it wakes looks at terminou to tell an end from
  // a timeout.
  r->terminou = true;
  if (r->avisar) r->avisar();
}

} // namespace

// The guest start as a task of its own, so that the screen can stop waiting
// for it without stopping it; the screen holds it until it ends.
struct OnboardingPageState::Preparo {
  std::shared_ptr<Resultado> resultado = std::make_shared<Resultado>();
  QCoro::Task<void> tarefa;
};

OnboardingPageState::OnboardingPageState(QObject *parent) : QObject(parent) {}

OnboardingPageState::~OnboardingPageState() {
  // A start that ends after the screen finds no one to tell.
  if (_preparo) _preparo->resultado->avisar = nullptr;
}

QString OnboardingPageState::versao() const {
  const QString v = versaoDoApp();
  return v == u"0.0.0" ? QString() : v;
}

QCoro::Task<void> OnboardingPageState::_comecar() {
  if (_preparando) co_return;
  Guarda eu(this);
  _preparando = true;
  _erro.clear();
  Q_EMIT mudou();
  GanchosDaConta &g = ServicosDaConta::instance().ganchos;
  // A start still running after a timeout is joined. One that has ended, well or badly, gives way
  // to a new one with a new result.
  if (!_preparo || _preparo->resultado->terminou) {
    _preparo = std::make_shared<Preparo>();
    _preparo->tarefa = correr(_preparo->resultado, g.comecarComoConvidado);
  }
  const std::shared_ptr<Resultado> r = _preparo->resultado;
  // Named, not written inside the co_await: GCC 12 destroys a capturing
  // lambda built in the awaited expression twice (its copy of `r` with it).
  const std::function<void(QObject *, Espera::Chegou)> ligar = [r](QObject *, Espera::Chegou chegou) {
    r->avisar = chegou;
  };
  const std::function<bool()> pronto = [r] { return r->terminou; };
  Espera espera(this, int(g.limiteDoConvidado.count()), ligar, pronto);
  GUARDADO(eu, co_await espera);
  // The wait is over, so a start that ends later must not call into it.
  r->avisar = nullptr;
  // Time ran out: _preparo stays set, and the next press picks up the same task.
  if (!r->terminou) {
    _preparando = false;
    _erro = traduzir("A preparação demorou demais. Confira a internet e, no Linux, se o chaveiro do sistema está "
                     "disponível. Depois tente novamente.");
    Q_EMIT mudou();
    co_return;
  }
  if (!r->ok) {
    _preparando = false;
    _erro = traduzir("Não consegui preparar o app agora. Confira sua internet e tente de novo.");
    Q_EMIT mudou();
    co_return;
  }
  // The choice to skip the welcome is stored after a good start, so a failed one does not record
  // it.
  if (_pular) {
    GUARDADO(eu, co_await g.estado().store.setPulaBoasVindas());
  }
  _preparando = false;
  Q_EMIT mudou();
  Q_EMIT concluida();
}

QCoro::Task<void> OnboardingPageState::_abrirConta(bool criando) {
  // A copy of the hook, held by this coroutine for as long as the account screen is open.
  const auto abrir = ServicosDaConta::instance().ganchos.abrirConta;
  if (!abrir) {
    _aviso = criando ? traduzir("Criar conta ainda não está disponível nesta versão do Vexora.")
                     : traduzir("Entrar na conta ainda não está disponível nesta versão do Vexora.");
    Q_EMIT mudou();
    co_return;
  }
  Guarda eu(this);
  GUARDADO(eu, const bool entrou = co_await abrir(criando));
  if (entrou) Q_EMIT concluida();
}

QVariantList SeletorDeProvedorState::grupos() const {
  static const QStringList locais{QStringLiteral("ollama"), QStringLiteral("lmstudio"), QStringLiteral("llamacpp")};
  struct Grupo {
    const char *titulo, *icone;  // icone: a name of the icon set
    std::function<bool(const Preset &)> regra;
  };
  // A preset may fall under more than one rule: a featured one with an official account shows in
  // the first two groups. The cloud group takes what no other rule claims. A group without presets
  // is still listed, with an empty list.
  const QList<Grupo> tabela{
      {"Da casa", "estrela", [](const Preset &p) { return p.featured; }},
      {"Assinaturas oficiais", "escudo", [](const Preset &p) { return p.access == ProviderAccess::contaOficial; }},
      {"Neste computador", "computador", [&](const Preset &p) { return locais.contains(p.id); }},
      {"Na nuvem", "nuvem",
       [&](const Preset &p) {
         return !p.featured && p.access != ProviderAccess::contaOficial && p.id != u"custom" && !locais.contains(p.id);
       }},
      {"Personalizado", "ajustes", [](const Preset &p) { return p.id == u"custom"; }},
  };
  QVariantList grupos;
  for (const Grupo &g : tabela) {
    QVariantList itens;
    for (const Preset &p : presets())
      if (g.regra(p))
        itens << QVariantMap{{QStringLiteral("id"), p.id},
                             {QStringLiteral("nome"), p.name},
                             {QStringLiteral("descricao"), p.hint.isEmpty() ? QString() : traduzir(p.hint)},
                             {QStringLiteral("detectado"), _detectados.contains(p.id)}};
    grupos << QVariantMap{{QStringLiteral("titulo"), traduzir(g.titulo).toUpper()},
                          {QStringLiteral("icone"), QString::fromUtf8(g.icone)},
                          {QStringLiteral("presets"), itens}};
  }
  return grupos;
}

QCoro::Task<void> SeletorDeProvedorState::_detectar() {
  if (_buscando) co_return;
  Guarda eu(this);
  _buscando = true;
  _status.clear();
  Q_EMIT mudou();
  const GanchosDaConta &g = ServicosDaConta::instance().ganchos;
  ProvedoresLocais sonda(g.alvosLocais, g.limiteDaSondagem);
  GUARDADO(eu, const auto achados = co_await sonda.detectar());
  QSet<QString> ids;
  // A set, so two answers from the same preset count as one server and that preset is chosen
  // directly.
  for (const auto &a : achados) ids.insert(a.presetId);
  if (ids.size() == 1) {
    const QString id = *ids.begin();
    _buscando = false;
    Q_EMIT mudou();
    // An id with no preset behind it goes out empty, which closes the sheet without a choice.
    Q_EMIT escolhido(presetById(id) ? id : QString());
    co_return;
  }
  _buscando = false;
  _detectados = ids;
  _status = ids.isEmpty() ? traduzir("Nenhum servidor local respondeu neste computador.")
                          : traduzir("Mais de um servidor encontrado. Escolha abaixo.");
  Q_EMIT mudou();
}
