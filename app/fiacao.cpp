#include "app/fiacao.h"

#include "app/aplicativo.h"
#include "core/conversa/app_state.h"
#include "core/shell/falha_operacional.h"
#include "llm/fallback_de_motor.h"
#include "llm/llm_exception.h"

// The model transports' neighbours above them: the failure reader and the
// classification the engine fallback planning consults.
void ligarTransportes() {
  falhas::leitor = [](const std::exception_ptr &e) { return lerFalhaDeModelo(e); };
  VizinhosDoMotor &v = vizinhosDoMotor();
  v.recusaDaConta = [](const LlmException &e) {
    const std::exception_ptr erro = std::make_exception_ptr(e);
    if (reconhecerRecusaDaConta) return reconhecerRecusaDaConta(erro);
    return classificarFalhaOperacional(lerFalhaDeModelo(e)).tipo == TipoFalhaOperacional::conta;
  };
  v.classificar = [](const FalhaLida &f) {
    OpcoesDeClassificacao o;
    o.podeTrocarMotor = true;
    const FalhaOperacional r = classificarFalhaOperacional(f, o);
    return ClassificacaoDoMotor{nomeDe(r.tipo), r.recuperavel, r.rotulo};
  };
}

void ligarServicos(Aplicativo &aplicativo) {
  ligarTransportes();
  GanchosDoArranque &g = aplicativo.ganchos();
  g.bootAppState = []() -> QCoro::Task<void> { co_await AppState::instance().boot(); };
  g.encerrarAppState = []() -> QCoro::Task<void> { co_await AppState::instance().encerrar(); };
  g.configurado = [] { return AppState::instance().configured(); };
  g.algoAndando = [] { return AppState::instance()._algoAndando(); };
  g.conversasComTrabalho = [] {
    AppState &e = AppState::instance();
    int n = 0;
    for (const Conversation &c : e.conversations)
      if (e.conversaGerando(c.id) || e._conversaOcupada(c.id)) ++n;
    return n;
  };
  g.conversaAtual = [] {
    const auto &c = AppState::instance().current;
    return c ? c->id : QString();
  };
  g.tituloDaConversaAtual = [] {
    const auto &c = AppState::instance().current;
    return c ? c->title : QString();
  };
}
