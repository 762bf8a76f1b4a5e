#include "app/fiacao_dos_ajustes.h"

#include "core/codigo/comandos_salvos.h"
#include "core/config/perfis_agente.h"
#include "core/conversa/app_state.h"
#include "core/extensoes/mcp.h"
#include "core/ferramentas/pesquisa_web.h"
#include "core/projetos/projetos.h"
#include "core/shell/ambiente.h"
#include "core/shell/bandeja.h"
#include "ui/config/servicos_dos_ajustes.h"

#include <QDateTime>
#include <QDesktopServices>

void ligarGanchosDosAjustes(GanchosDosAjustes &g) {
  g.estado = []() -> AppState & { return AppState::instance(); };
  g.ambiente = []() -> Ambiente & { return Ambiente::instance(); };
  // A floating chat window has no tray, and so no window section.
  g.janela.bandejaSuportada = [] { return Bandeja::suportado(); };
  g.janela.abrirEndereco = [](const QUrl &u) { return QDesktopServices::openUrl(u); };
  g.janela.agoraMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
  g.configuracao.perfis = []() -> PerfisAgente & { return PerfisAgente::instance(); };
  g.configuracao.ferramentasMcp = [] {
    QList<QPair<QString, QString>> r;
    const Mcp &mcp = Mcp::instance();
    for (const ServidorMcp &s : mcp.externos())
      for (const FerramentaMcp &f : mcp.ferramentasDe(s)) r << qMakePair(s.nome, f.nomeCompleto());
    return r;
  };
  g.configuracao.comandos = []() -> ComandosSalvos & { return ComandosSalvos::instance(); };
  // Commands of a project on another machine are not read from here.
  g.configuracao.pastaDoProjetoAberto = [] {
    const std::optional<Projeto> &p = Projetos::instance().atual;
    return p && p->onde != OndeMora::rede && p->onde != OndeMora::ssh ? p->caminho : QString();
  };
  g.configuracao.pesquisa = []() -> PesquisaWeb & { return PesquisaWeb::instance(); };
  g.paginas.permissoes = [] { return QStringLiteral("qrc:/qt/qml/Vexora/Permissoes/PermissoesPage.qml"); };
}

void ligarAjustes() { ligarGanchosDosAjustes(ServicosDosAjustes::instance().ganchos); }
