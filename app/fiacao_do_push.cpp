#include "app/fiacao_do_push.h"

#include "app/aplicativo.h"
#include "core/conversa/app_state.h"
#include "core/shell/notificacoes.h"
#include "core/tarefas/missao_longa.h"
#include "sync/push.h"

void ligarPush(Aplicativo &a) {
  PushVexora &p = PushVexora::instance();
  p.mostrarAviso = [](QString titulo, QString texto, int id) {
    return Notificacoes::instance().avisar(std::move(texto), std::move(titulo), id);
  };
  a.conta.destinoDoLink = [](QString link) { return destinoDoLink(link); };
  a.conta.pushIniciar = [] { return PushVexora::instance().iniciar(); };
  a.ganchos().avisos.avisarDoAparelho = [](QString chave, QString link, QString corpo, QString titulo) {
    PushVexora::instance().avisarDoAparelho(std::move(chave), std::move(link), std::move(corpo), std::move(titulo));
  };

  Vizinhos &v = AppState::instance().vizinhos;
  v.conta.ligarPush = [] { AppState::instance()._ligarPush(); };
  v.tarefas.missoesLongas = [] {
    QList<MissaoDoAviso> lista;
    for (const MissaoLonga &m : MissoesLongas::instance().tudo())
      lista << MissaoDoAviso{m.id, m.conversaId, m.pedido, m.proximoPasso, m.ciclo, nomeDe(m.estado)};
    return lista;
  };
}
