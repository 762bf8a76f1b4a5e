/*
 * Connects the assistant's configuration to its readers by filling function hooks. The store gets
 * the personality prompt function, the application state gets the profile load, and the turn
 * engine gets the lookup by account and project. The profiles read the projects through a function
 * that builds a new snapshot at each call, so a changed project shows at the next read.
 */
#include "app/fiacao_da_configuracao.h"

#include "core/config/perfis_agente.h"
#include "core/config/personalidade.h"
#include "core/conversa/app_state.h"
#include "core/conversa/motor_de_turno.h"
#include "core/projetos/projetos.h"

namespace {

ProjetoDoPerfil doPerfil(const Projeto &p) {
  ProjetoDoPerfil r;
  r.nome = p.nome;
  r.caminho = p.caminho;
  r.onde = nomeDe(p.onde);
  r.host = p.host;
  r.usuario = p.usuario;
  r.porta = p.porta;
  r.dono = p.dono;
  return r;
}

} // namespace

void ligarConfiguracao(AppState &estado, VizinhosDoTurno &turno) {
  estado.store.promptDaPersonalidade = promptDaPersonalidade;
  PerfisAgente &perfis = PerfisAgente::instance();
  perfis.projetos = [] {
    const Projetos &ps = Projetos::instance();
    PerfisAgente::Projetos r;
    // With no project open, atual keeps its default value.
    if (ps.atual) r.atual = doPerfil(*ps.atual);
    for (const Projeto &p : ps.recentes) r.recentes << doPerfil(p);
    for (const Projeto &p : ps.conhecidos) r.conhecidos << doPerfil(p);
    return r;
  };
  // Nothing is awaited inside, so the load has finished when the call returns its task.
  estado.vizinhos.configuracao.carregarPerfisAgente = []() -> QCoro::Task<void> {
    PerfisAgente::instance().carregar();
    co_return;
  };
  turno.perfisDeAgente = [](const QString &conta, const QString &projeto) {
    return PerfisAgente::instance().instrucaoPara(conta, projeto);
  };
}
