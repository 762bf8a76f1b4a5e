/*
 * Folds one snapshot of flags into three permissions and a reason, keeping no state; each
 * permission first needs a code conversation with a project.
 */
#include "core/ferramentas/capacidades_remotas.h"

CapacidadesRemotas capacidadesRemotasPara(const SituacaoRemota &s) {
  const bool usavel = s.conversaCodigo && s.temProjeto;
  CapacidadesRemotas c;
  c.acompanhar = usavel && (s.deskPareadoOnline || s.sshConectado || s.executorOnline);
  c.controlar = usavel && s.deskPareadoOnline;
  switch (s.plataforma) {
  case PlataformaControle::desktop:
    c.executar = usavel && (s.projetoNesteAparelho || s.deskPareadoOnline || s.sshConectado || s.executorOnline);
    break;
  case PlataformaControle::mobile:
    // A paired Desk does not count here: with deskPareadoOnline as the only connection, a phone
    // gets acompanhar and controlar but not executar, and motivo is the Desk sentence below.
    c.executar = usavel && (s.sshConectado || s.executorOnline);
    break;
  case PlataformaControle::web:
    c.executar = false;
    break;
  }
  if (c.executar) return c;
  if (s.plataforma == PlataformaControle::web)
    c.motivo = QStringLiteral("O navegador acompanha e controla; a execução ocorre no Desk, SSH ou executor pareado.");
  else if (s.plataforma == PlataformaControle::mobile && s.deskPareadoOnline)
    c.motivo = QStringLiteral("O celular controla este Desk, mas não executa a pasta local dele.");
  else
    c.motivo = QStringLiteral("Nenhum executor compatível está online para esta conversa.");
  return c;
}
