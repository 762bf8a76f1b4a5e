#include "app/fiacao_da_ia_local.h"

#include "app/aplicativo.h"
#include "core/conversa/app_state.h"
#include "core/conversa/motor_de_turno.h"
#include "ia_local/ia_local.h"
#include "ui/lista/trilho_do_app.h"

namespace {

trilho::EstadoDoMotor paraOTrilho(EstadoDoMotor e) {
  switch (e) {
  case EstadoDoMotor::desligado: return trilho::EstadoDoMotor::desligado;
  case EstadoDoMotor::ligando: return trilho::EstadoDoMotor::ligando;
  case EstadoDoMotor::ligado: return trilho::EstadoDoMotor::ligado;
  case EstadoDoMotor::erro: return trilho::EstadoDoMotor::erro;
  }
  return trilho::EstadoDoMotor::desligado;
}

} // namespace

void ligarIaLocal(Aplicativo &a) {
  static IaLocal *ia = [] {
    auto *i = new IaLocal(AppState::instance());
    IaLocal::instalar(i);
    return i;
  }();
  GanchosDoArranque::IaLocal &g = a.ganchos().iaLocal;
  g.iniciar = [] { return ia->iniciar(); };
  g.encerrar = [] { return ia->encerrar(); };
  MotorDeTurno::instance().vizinhos.desvio = [](ProviderProfile perfil, QString modelo) {
    return ia->_desvioNaGeracao(std::move(perfil), std::move(modelo));
  };
  if (TrilhoDoApp *t = TrilhoDoApp::atual()) {
    t->ganchos().vizinhos.iaLocal = [] {
      trilho::EstadoDaIaLocal e;
      e.motor = paraOTrilho(ia->motor.estado);
      e.ligadaNaConfiguracao = ia->config.ativo;
      if (ia->motor.pedido) e.modelo = ia->motor.pedido->apelido;
      if (ia->motor.tokensPorSegundo) e.velocidade = velocidadeLegivel(*ia->motor.tokensPorSegundo);
      e.erro = ia->motor.mensagem;
      return e;
    };
    QObject::connect(ia, &IaLocal::mudou, t, &TrilhoDoApp::atualizar, Qt::UniqueConnection);
  }
}
