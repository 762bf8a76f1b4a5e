#include "app/fiacao_dos_ajustes.h"

#include "core/conversa/app_state.h"
#include "core/shell/ambiente.h"
#include "core/shell/bandeja.h"
#include "core/shell/idioma.h"
#include "ui/config/servicos_dos_ajustes.h"
#include "ui/raiz/controle_da_tela.h"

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
  // The root view's folder dialog; the system's file manager on a folder.
  g.worktrees.escolherPasta = [](QString inicial, QString confirmar) -> QCoro::Task<std::optional<QString>> {
    co_return co_await ControleDaTela::atual().escolherPasta(t(QStringLiteral("Raiz das worktrees")), inicial, confirmar);
  };
  g.worktrees.abrirPasta = [](QString pasta) { return QDesktopServices::openUrl(QUrl::fromLocalFile(pasta)); };
}

void ligarAjustes() { ligarGanchosDosAjustes(ServicosDosAjustes::instance().ganchos); }
