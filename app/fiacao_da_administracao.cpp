/*
 * Fills the administration hooks of the screens, the rail and the settings hub. Both shortcut
 * lists check on each call whether the person is an administrator, then turn the same
 * atalhosDisponiveis entries into the type their own view takes. A change of account therefore
 * shows the next time a list is requested.
 */
#include "app/fiacao_da_administracao.h"

#include "core/conversa/app_state.h"
#include "ui/admin/admin_ui.h"
#include "ui/admin/vexora_admin_menu.h"
#include "ui/config/servicos_dos_ajustes.h"
#include "ui/lista/trilho_do_app.h"
#include "ui/operacoes/imagem_do_agente.h"
#include "ui/raiz/controle_da_tela.h"

#include <QDateTime>

void ligarAdministracao(std::function<AppState &()> estado) {
  GanchosDaAdmin &g = ganchosDaAdmin();
  g.estado = estado;
  g.agora = [] { return QDateTime::currentDateTime(); };
  // The timer factory is created once, during wiring, and kept inside the lambda for every later
  // timer.
  g.temporizacao = [qt = temporizacaoDoQt()](std::chrono::milliseconds intervalo, bool repetir,
                                             std::function<void()> aoDisparar) {
    return qt(intervalo, repetir, std::move(aoDisparar));
  };
}

void ligarAdministracaoNoTrilho(GanchosDoTrilho &g, std::function<AppState &()> estado,
                                std::function<ControleDaTela &()> tela) {
  g.conta.atalhosAdministracao = [estado] {
    QList<trilho::AtalhoAdmin> r;
    if (!estado().souAdmin()) return r;
    for (const AtalhoAdministracao &a : atalhosDisponiveis()) r << trilho::AtalhoAdmin{a.titulo, a.icone, a.pagina.fonte};
    return r;
  };
  g.destinos.abrirTela = [tela](QString nome) {
    // The name is used as the page key as it comes, and the answer is true whatever the name.
    tela().abrirPagina(nome);
    return true;
  };
}

void ligarAdministracaoNosAjustes(GanchosDosAjustes &g, std::function<AppState &()> estado) {
  g.conta.atalhosAdministracao = [estado] {
    QList<AtalhoDosAjustes> r;
    if (!estado().souAdmin()) return r;
    // The settings entry also carries the section within the page, which the rail's entry does
    // not.
    for (const AtalhoAdministracao &a : atalhosDisponiveis()) r << AtalhoDosAjustes{a.titulo, a.icone, a.pagina.fonte, a.pagina.secao};
    return r;
  };
}

void ligarPainelDeServico(std::function<ControleDaTela &()> tela) {
  ganchosDoPainel().escolherArquivos = [tela](QString titulo) { return tela().escolherArquivos(std::move(titulo)); };
}
