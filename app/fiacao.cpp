#include "app/fiacao.h"

#include "app/aplicativo.h"
#include "app/fiacao_da_mensagem.h"
#include "core/conversa/app_state.h"
#include "ui/mensagem/servicos_da_mensagem.h"

void ligarServicos(Aplicativo &aplicativo) {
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
  ligarMensagens(ServicosDaMensagem::instance().ganchos, [] () -> AppState & { return AppState::instance(); });
}
