#pragma once

// Which remote actions the open conversation allows right now: following its
// work from elsewhere, controlling it, and executing it, from where the
// person controls it.

#include <QString>

enum class AcaoRemota { acompanhar, controlar, executar };
enum class PlataformaControle { desktop, mobile, web };

struct CapacidadesRemotas {
  bool acompanhar = false;
  bool controlar = false;
  bool executar = false;
  QString motivo;  // why it cannot execute; empty when it can
  bool operator==(const CapacidadesRemotas &) const = default;
};

struct SituacaoRemota {
  bool conversaCodigo = false;
  bool temProjeto = false;
  bool projetoNesteAparelho = false;
  bool deskPareadoOnline = false;
  bool sshConectado = false;
  bool executorOnline = false;
  PlataformaControle plataforma = PlataformaControle::desktop;
};

CapacidadesRemotas capacidadesRemotasPara(const SituacaoRemota &s);
