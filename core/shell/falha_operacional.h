#pragma once

#include "data/base/falha_lida.h"

#include <QString>
#include <chrono>
#include <exception>
#include <functional>

enum class TipoFalhaOperacional {
  rede, ssh, credencial, conta, permissao, disco, processo, transporte, modelo, ferramenta,
  cancelamento, suspensao, atualizacao, desconhecida
};

enum class AcaoRecuperacaoOperacional {
  repetirComEspera, aguardarRede, aguardarSsh, trocarMotor, solicitarAcao, retomarCheckpoint,
  encerrarCancelado, encerrarFalha
};

enum class EstadoEfeitoOperacional { naoIniciado, incerto, confirmado };

// What kind of failure it was and what to do next.
struct FalhaOperacional {
  TipoFalhaOperacional tipo = TipoFalhaOperacional::desconhecida;
  AcaoRecuperacaoOperacional acao = AcaoRecuperacaoOperacional::encerrarFalha;
  QString codigo;
  QString rotulo;
  bool recuperavel = false;
  std::chrono::milliseconds atraso{0};
};

struct OpcoesDeClassificacao {
  bool temCheckpoint = false;
  bool podeTrocarMotor = false;
  EstadoEfeitoOperacional estadoEfeito = EstadoEfeitoOperacional::naoIniciado;
};

// Never throws.
FalhaOperacional classificarFalhaOperacional(const std::exception_ptr &erro,
                                             const OpcoesDeClassificacao &opcoes = {});
FalhaOperacional classificarFalhaOperacional(const FalhaLida &erro,
                                             const OpcoesDeClassificacao &opcoes = {});

// Whether the service's own account refused the work (no credit, plan,
// limits). Start-up points it at the account client's check; unset, the
// refusal codes are recognised in the failure's kind or at the start of its
// text.
extern std::function<bool(const std::exception_ptr &)> reconhecerRecusaDaConta;

// Stored by name; a name this build does not know reads back as
// `desconhecida` / `encerrarFalha`.
QString nomeDe(TipoFalhaOperacional t);
QString nomeDe(AcaoRecuperacaoOperacional a);
QString nomeDe(EstadoEfeitoOperacional e);
TipoFalhaOperacional tipoFalhaDeNome(const QString &nome);
AcaoRecuperacaoOperacional acaoRecuperacaoDeNome(const QString &nome);
