#include "app/fiacao_dos_ajustes.h"

#include "core/conversa/app_state.h"
#include "core/extensoes/mcp.h"
#include "core/shell/ambiente.h"
#include "core/shell/bandeja.h"
#include "ui/config/servicos_dos_ajustes.h"
#include "ui/extensoes/servicos_das_extensoes.h"

#include <QDateTime>
#include <QDesktopServices>

void ligarGanchosDosAjustes(GanchosDosAjustes &g) {
  g.estado = []() -> AppState & { return AppState::instance(); };
  g.ambiente = []() -> Ambiente & { return Ambiente::instance(); };
  // A floating chat window has no tray, and so no window section.
  g.janela.bandejaSuportada = [] { return Bandeja::suportado(); };
  g.janela.abrirEndereco = [](const QUrl &u) { return QDesktopServices::openUrl(u); };
  g.janela.agoraMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
  g.paginas.permissoes = [] { return QStringLiteral("qrc:/qt/qml/Vexora/Permissoes/PermissoesPage.qml"); };
  g.paginas.habilidades = [] { return QStringLiteral("qrc:/qt/qml/Vexora/Extensoes/HabilidadesPage.qml"); };
}

void ligarGanchosDasExtensoes(GanchosDasExtensoes &g) {
  g.estado = []() -> AppState & { return AppState::instance(); };
  g.mcp = []() -> Mcp & { return Mcp::instance(); };
}

void ligarAjustes() {
  ligarGanchosDosAjustes(ServicosDosAjustes::instance().ganchos);
  ligarGanchosDasExtensoes(ServicosDasExtensoes::instance().ganchos);
}
