#include "support/silencio_de_teste.h"
#include "app/aplicativo.h"
#include "app/fiacao.h"
#include "sync/login_social.h"
#include "equipe/caixa_da_equipe.h"
#include "ui/equipe/sala_na_tela.h"
#include "ui/equipe/pessoas_na_tela.h"
#include "equipe/equipe_estado.h"
#include "mensagens/banco_mensagens.h"
#include "mensagens/mensagens_api.h"
#include "app/fiacao_da_web.h"
#include "app/fiacao_do_zade.h"
#include "ui/conta/estado_do_relato.h"
#include "ui/admin/admin_ui.h"
#include "ui/operacoes/imagem_do_agente.h"
#include "ui/ia_local/computador_da_ia_local.h"
#include "ui/novidades/novidades_do_vexora.h"
#include "ui/zade/anexos.h"
#include "ui/zade/perguntas_da_ia.h"
#include "ui/mensagem/servicos_da_mensagem.h"
#include "ui/mensagem/previas_de_link.h"
#include "ui/mensagem/video_gerado.h"
#include "ui/mensagem/visualizadores_de_arquivo.h"
#include "ui/revisao/revisao_de_codigo.h"
#include "ui/revisao/revisoes.h"
#include "ui/conta/servicos_da_conta.h"
#include "ui/provedores/servicos_dos_provedores.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/zade/servicos_do_zade.h"
#include "ui/zade/cabecalho/menu_da_conversa.h"
#include "ui/comum/destino_do_aviso.h"
#include "ui/area/area_trabalho.h"
#include "ui/area/seletor_de_projeto.h"
#include "ui/tarefas/pagina_de_tarefas_longas.h"
#include "ui/tarefas/servicos_do_painel_de_tarefas.h"
#include "ui/area/estado_do_projeto_painel.h"
#include "ui/area/previa_na_tela.h"
#include "ui/codigo/diagnostico_coding.h"
#include "core/codigo/metricas_coding.h"
#include "core/codigo/previa.h"
#include "core/codigo/servidor_previa.h"
#include "ui/permissoes/pagina_de_permissoes.h"
#include "core/config/cerebro.h"
#include "core/config/perfis_agente.h"
#include "core/config/personalidade.h"
#include "ui/config/personalidade_page.h"
#include "ui/lista/lista_de_conversas.h"
#include "ui/lista/trilho_do_app.h"
#include "ui/ssh/telas_do_ssh.h"
#include "data/banco/db.h"
#include "core/conversa/app_state.h"
#include "novidades/updater.h"
#include "core/ferramentas/permissoes.h"
#include "core/projetos/ganchos_de_permissoes.h"
#include "core/conversa/motor_de_turno.h"
#include "core/extensoes/mcp.h"
#include "core/ferramentas/catalogo_de_ferramentas.h"
#include "core/ferramentas/instrucoes_de_ferramentas.h"
#include "core/projetos/casa_vexora.h"
#include "core/projetos/projetos.h"
#include "core/shell/bandeja.h"
#include "core/shell/deep_links.h"
#include "sync/push.h"
#include "core/tarefas/missao_longa.h"
#include "core/shell/falha_operacional.h"
#include "core/shell/janelas_flutuantes.h"
#include "core/shell/notificacoes.h"
#include "core/shell/processo.h"
#include "core/shell/relato_automatico.h"
#include "data/arquivos/arquivo_atomico.h"
#include "data/base/formatos.h"
#include "data/base/traducao.h"
#include "data/preferencias/chaves_conhecidas.h"
#include "data/preferencias/store.h"
#include "app/app.h"
#include "core/ferramentas/despachante.h"
#include "core/ferramentas/perguntas_a_pessoa.h"
#include "core/ferramentas/pesquisa_web.h"
#include "tools/pesquisa/servidor_de_pesquisa.h"
#include "core/git/areas_isoladas.h"
#include "core/git/ramos_git.h"
#include "app/fiacao_do_git.h"
#include "app/fiacao_de_terminais.h"
#include "app/fiacao_dos_dados_da_conta.h"
#include "core/extensoes/sincronia_da_conta.h"
#include "core/terminal/cofre_ssh_da_conta.h"
#include "core/terminal/conexao_de_projetos.h"
#include "core/terminal/terminal.h"
#include "core/tarefas/coordenador_equipes.h"
#include "core/tarefas/tarefas.h"
#include "ui/terminal/painel_do_terminal.h"
#include "core/codigo/atalhos_do_compositor.h"
#include "core/codigo/inteligencia_projeto.h"
#include "core/codigo/metricas_projeto.h"
#include "support/repositorio_hostil.h"
#include "core/codigo/lsp.h"
#include "llm/fallback_de_motor.h"
#include "llm/llm_exception.h"
#include "llm/llm_transport.h"
#include "llm/ciclo_de_ferramentas.h"
#include "llm/openai_compat.h"
#include "data/base/pastas.h"
#include "support/pastas_de_teste.h"
#include "support/programa_externo.h"
#include "programa_ligado.h"
#include "support/rodar.h"
#include "ui/permissoes/pedidos_de_autorizacao.h"
#include "ui/config/servicos_dos_ajustes.h"
#include "ui/extensoes/servicos_das_extensoes.h"
#include "ui/documentos/servicos_dos_documentos.h"
#include "core/documentos/cofre_obsidian.h"
#include "ui/tela.h"
#include "tools/modelos/servidor_de_modelos.h"
#include "tools/servico/servico_da_conta.h"
#include "tools/servico/mensageiro_falso.h"
#include "app/fiacao_das_mensagens.h"
#include "ui/mensageiro/conversa_de_mensagens.h"
#include "ui/mensageiro/secao_de_mensagens.h"
#include "mensagens/mensagens_estado.h"
#include "data/registros/presets.h"
#include "core/conversa/regras.h"
#include "core/extensoes/automacoes.h"
#include "core/extensoes/catalogo_hooks_vexora.h"
#include "core/ferramentas/catalogo_executores_externos.h"
#include "core/ferramentas/execucoes_externas.h"
#include "tools/executor/executor_falso.h"

#include <QHostInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include "ui/modulos_qml.h"
#include <QDir>
#include <QDirIterator>
#include <QAccessible>
#include <QCryptographicHash>
#include <thread>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QProcess>
#include <QRegularExpression>
#include <QSslConfiguration>
#include "llm/fornecedores/runtime_oficial_transport.h"
#include <gtest/gtest.h>
#include <system_error>

namespace {

// A hook is assigned when it is set and is not the default its group starts
// with (every default, empty or not, has its own target type).
template <class F> bool mudou(const F &atual, const F &padrao) {
  return static_cast<bool>(atual) && atual.target_type() != padrao.target_type();
}

struct Gancho {
  QString grupo;
  QString nome;
  bool ligado;
};

#define GANCHO(grupo, atual, padrao, campo)                                                        \
  Gancho { QStringLiteral(grupo), QStringLiteral(#campo), mudou((atual).campo, (padrao).campo) }

// A hook added to a group must be listed below: these fail to compile until
// it is (every std::function has the same size).
constexpr size_t kF = sizeof(std::function<void()>);
static_assert(sizeof(GanchosDoArranque) == 22 * kF, "a start-up hook is missing from the list");
static_assert(sizeof(Aplicativo::Preferencias) == 7 * kF && sizeof(Aplicativo::Estado) == 2 * kF &&
                  sizeof(Aplicativo::Banco) == 3 * kF && sizeof(Aplicativo::Traducao) == kF &&
                  sizeof(Aplicativo::Conta) == 4 * kF && sizeof(Aplicativo::Executores) == kF &&
                  sizeof(Aplicativo::Lista) == 2 * kF && sizeof(Aplicativo::Atualizacoes) == 3 * kF &&
                  sizeof(Aplicativo::Equipe) == kF && sizeof(Aplicativo::Mensagens) == kF &&
                  sizeof(Aplicativo::Novidades) == kF,
              "a hook of the window is missing from the list");
static_assert(sizeof(Vizinhos) == 164 * kF, "a hook of the application state is missing from the list");
static_assert(sizeof(DeepLinks::Acoes) == 8 * kF && sizeof(FabricasDeTransporte) == kF &&
                  sizeof(VizinhosDoMotor) == 2 * kF &&
                  sizeof(RuntimeOficialTransport::TerminalDaConversa) == 3 * kF,
              "a hook of the links or the transports is missing from the list");
static_assert(sizeof(NovidadesDoVexora::Ganchos) == 8 * kF, "a what's-new hook is missing from the list");
static_assert(sizeof(GanchosDaLista) == 34 * kF, "a hook of the conversation list is missing from the list");
static_assert(sizeof(Ferramentas::Ganchos::Aparelho) == 3 * kF, "a device hook is missing from the list");
static_assert(sizeof(GanchosDasExtensoes) == 36 * kF, "a hook of the skills page is missing from the list");
static_assert(sizeof(GanchosDosDocumentos) == 6 * kF && sizeof(CofreObsidian::Ganchos) == 3 * kF, "a hook of the document screens is missing from the list");
static_assert(sizeof(Ferramentas::Ganchos::Linguagem) == 10 * kF,
              "a language-server hook of the dispatcher is missing from the list");
static_assert(sizeof(Ferramentas::Ganchos::Comandos) == 8 * kF,
              "a command hook of the dispatcher is missing from the list");
static_assert(sizeof(GanchosDePermissoes) == 8 * kF && sizeof(RedacaoDeSegredos) == 3 * kF,
              "a hook of the permission gates or the redaction is missing from the list");

QList<Gancho> ganchosDeArranque(const GanchosDoArranque &g) {
  const GanchosDoArranque p;
  return {
      GANCHO("arranque.transportes", g.transportes, p.transportes, carregarVersao),
      GANCHO("arranque.preferencias", g.preferencias, p.preferencias, pulaBoasVindas),
      GANCHO("arranque.estado", g.estado, p.estado, boot),
      GANCHO("arranque.estado", g.estado, p.estado, encerrar),
      GANCHO("arranque.estado", g.estado, p.estado, configurado),
      GANCHO("arranque.estado", g.estado, p.estado, algoAndando),
      GANCHO("arranque.estado", g.estado, p.estado, conversasComTrabalho),
      GANCHO("arranque.estado", g.estado, p.estado, emPrimeiroPlano),
      GANCHO("arranque.estado", g.estado, p.estado, conversaAtual),
      GANCHO("arranque.estado", g.estado, p.estado, tituloDaConversaAtual),
      GANCHO("arranque.estado", g.estado, p.estado, abrirConversaFlutuante),
      GANCHO("arranque.estado", g.estado, p.estado, recarregarConversaExterna),
      GANCHO("arranque.avisos", g.avisos, p.avisos, avisarDoAparelho),
      GANCHO("arranque.atualizacoes", g.atualizacoes, p.atualizacoes, ganchosDoAtualizador),
      GANCHO("arranque.iaLocal", g.iaLocal, p.iaLocal, iniciar),
      GANCHO("arranque.iaLocal", g.iaLocal, p.iaLocal, encerrar),
      GANCHO("arranque.provedores", g.provedores, p.provedores, iniciar),
      GANCHO("arranque.recebidos", g.recebidos, p.recebidos, iniciar),
      GANCHO("arranque.permissoes", g.permissoes, p.permissoes, carregar),
      GANCHO("arranque.areaDeTrabalho", g.areaDeTrabalho, p.areaDeTrabalho, carregar),
      GANCHO("arranque.navegador", g.navegador, p.navegador, iniciar),
      GANCHO("arranque.navegador", g.navegador, p.navegador, parar),
  };
}

QList<Gancho> ganchosDaJanela(const Aplicativo &a) {
  const Aplicativo::Preferencias pp;
  const Aplicativo::Estado pe;
  const Aplicativo::Banco pb;
  const Aplicativo::Traducao pt;
  const Aplicativo::Conta pc;
  const Aplicativo::Executores px;
  const Aplicativo::Lista pl;
  const Aplicativo::Atualizacoes pa;
  const Aplicativo::Equipe pq;
  const Aplicativo::Mensagens pm;
  const Aplicativo::Novidades pn;
  return {
      GANCHO("aplicativo.preferencias", a.preferencias, pp, janela),
      GANCHO("aplicativo.preferencias", a.preferencias, pp, gravarJanela),
      GANCHO("aplicativo.preferencias", a.preferencias, pp, fecharNaBandeja),
      GANCHO("aplicativo.preferencias", a.preferencias, pp, avisosDesktop),
      GANCHO("aplicativo.preferencias", a.preferencias, pp, escalaDaFonte),
      GANCHO("aplicativo.preferencias", a.preferencias, pp, modoTema),
      GANCHO("aplicativo.preferencias", a.preferencias, pp, gravarModoTema),
      GANCHO("aplicativo.estado", a.estado, pe, tituloDaConversa),
      GANCHO("aplicativo.estado", a.estado, pe, novoZade),
      GANCHO("aplicativo.banco", a.banco, pb, usarEscritorRemoto),
      GANCHO("aplicativo.banco", a.banco, pb, abrirCedo),
      GANCHO("aplicativo.banco", a.banco, pb, executarIpc),
      GANCHO("aplicativo.traducao", a.traducao, pt, revisarIdioma),
      GANCHO("aplicativo.conta", a.conta, pc, abrirConversaPorLink),
      GANCHO("aplicativo.conta", a.conta, pc, destinoDoLink),
      GANCHO("aplicativo.conta", a.conta, pc, atualizarBandeja),
      GANCHO("aplicativo.conta", a.conta, pc, pushIniciar),
      GANCHO("aplicativo.executores", a.executores, px, aceitarPareamentoExecutor),
      GANCHO("aplicativo.lista", a.lista, pl, abrirDestinoDoAviso),
      GANCHO("aplicativo.lista", a.lista, pl, primeiraPagina),
      GANCHO("aplicativo.atualizacoes", a.atualizacoes, pa, haVersaoMaisNova),
      GANCHO("aplicativo.atualizacoes", a.atualizacoes, pa, aoDesenharOZade),
      GANCHO("aplicativo.atualizacoes", a.atualizacoes, pa, aoMudarDePlano),
      GANCHO("aplicativo.equipe", a.equipe, pq, ligar),
      GANCHO("aplicativo.mensagens", a.mensagens, pm, ligar),
      GANCHO("aplicativo.novidades", a.novidades, pn, conferirNaAbertura),
  };
}

// The report chat's outside things (the desk's client is its default).
QList<Gancho> ganchosDoRelatoNaTela() {
  const GanchosDoRelato &g = ::ganchosDoRelato();
  const GanchosDoRelato p;
  return {GANCHO("relato", g, p, escolherImagem), GANCHO("relato", g, p, conta), GANCHO("relato", g, p, versao),
          GANCHO("relato", g, p, mostrarBarra)};
}

// The administration screens' application state and clock.
// The messenger's composer (file picker, recorder) and the list's section.
QList<Gancho> ganchosDoCompositorEDaSecao() {
  const GanchosDoCompositor &c = ConversaDeMensagens::ganchosDoCompositor();
  const GanchosDoCompositor pc;
  const GanchosDaSecaoMensagens &s = SecaoDeMensagens::ganchos();
  const GanchosDaSecaoMensagens ps;
  static_assert(sizeof(GanchosDoCompositor) == 2 * kF && sizeof(GanchosDaSecaoMensagens) == 3 * kF,
                "a messenger composer or section hook is missing from the list");
  return {GANCHO("mensagens.compositor", c, pc, escolherArquivos), GANCHO("mensagens.compositor", c, pc, novoGravador),
          GANCHO("mensagens.secao", s, ps, lerRecolhida), GANCHO("mensagens.secao", s, ps, gravarRecolhida),
          GANCHO("mensagens.secao", s, ps, abrirMensagens)};
}

QList<Gancho> ganchosDaAdministracao() {
  const GanchosDaAdmin &g = ::ganchosDaAdmin();
  const GanchosDaAdmin p;
  const GanchosDoPainel &h = ::ganchosDoPainel();
  const GanchosDoPainel q;
  return {GANCHO("admin", g, p, estado), GANCHO("admin", g, p, agora), GANCHO("admin", g, p, temporizacao),
          GANCHO("painel", h, q, escolherArquivos)};
}

// The what's-new check and pop-up.
QList<Gancho> ganchosDasNovidades() {
  const NovidadesDoVexora::Ganchos &g = NovidadesDoVexora::instance().ganchos();
  const NovidadesDoVexora::Ganchos p;
  return {
      GANCHO("novidades", g, p, store),       GANCHO("novidades", g, p, siteDaCasa),
      GANCHO("novidades", g, p, idioma),      GANCHO("novidades", g, p, emTeste),
      GANCHO("novidades", g, p, versaoAtual), GANCHO("novidades", g, p, jaEmUso),
      GANCHO("novidades", g, p, abrirPagina), GANCHO("novidades", g, p, mostrarPopup),
  };
}

QList<Gancho> ganchosDoEstado(const Vizinhos &v) {
  const Vizinhos p;
  return {
      GANCHO("estado.terminais", v.terminais, p.terminais, ligarTerminais),
      GANCHO("estado.terminais", v.terminais, p.terminais, ligarChavesConhecidas),
      GANCHO("estado.terminais", v.terminais, p.terminais, carregarChavesConhecidas),
      GANCHO("estado.terminais", v.terminais, p.terminais, conectarEReligar),
      GANCHO("estado.terminais", v.terminais, p.terminais, pararReligador),
      GANCHO("estado.terminais", v.terminais, p.terminais, terminalDe),
      GANCHO("estado.terminais", v.terminais, p.terminais, sshDe),
      GANCHO("estado.terminais", v.terminais, p.terminais, arquivarNoServidor),
      GANCHO("estado.terminais", v.terminais, p.terminais, fecharTerminais),
      GANCHO("estado.terminais", v.terminais, p.terminais, descartarTerminal),
      GANCHO("estado.terminais", v.terminais, p.terminais, descartarNavegador),
      GANCHO("estado.terminais", v.terminais, p.terminais, religarCaidos),
      GANCHO("estado.terminais", v.terminais, p.terminais, clienteDePastaEmRede),
      GANCHO("estado.terminais", v.terminais, p.terminais, conferirDitado),
      GANCHO("estado.projetos", v.projetos, p.projetos, ligarProjetos),
      GANCHO("estado.projetos", v.projetos, p.projetos, carregarProjetos),
      GANCHO("estado.projetos", v.projetos, p.projetos, projetoAtual),
      GANCHO("estado.projetos", v.projetos, p.projetos, projetosRecentes),
      GANCHO("estado.projetos", v.projetos, p.projetos, projetoPorNome),
      GANCHO("estado.projetos", v.projetos, p.projetos, irParaProjeto),
      GANCHO("estado.projetos", v.projetos, p.projetos, fecharProjeto),
      GANCHO("estado.projetos", v.projetos, p.projetos, projetosDoEspaco),
      GANCHO("estado.projetos", v.projetos, p.projetos, substituirProjetosDoEspaco),
      GANCHO("estado.projetos", v.projetos, p.projetos, esquecerProjeto),
      GANCHO("estado.projetos", v.projetos, p.projetos, renomearProjeto),
      GANCHO("estado.projetos", v.projetos, p.projetos, desfazerTurno),
      GANCHO("estado.projetos", v.projetos, p.projetos, preverDesfazerTurno),
      GANCHO("estado.projetos", v.projetos, p.projetos, desfazerArquivo),
      GANCHO("estado.projetos", v.projetos, p.projetos, desfazerHunk),
      GANCHO("estado.projetos", v.projetos, p.projetos, aceitarArquivo),
      GANCHO("estado.projetos", v.projetos, p.projetos, revisarArquivo),
      GANCHO("estado.projetos", v.projetos, p.projetos, pastaGitDaRevisao),
      GANCHO("estado.projetos", v.projetos, p.projetos, contextoGitDaRevisao),
      GANCHO("estado.ferramentas", v.ferramentas, p.ferramentas, ligarExecucoesExternas),
      GANCHO("estado.ferramentas", v.ferramentas, p.ferramentas, carregarExecutoresExternos),
      GANCHO("estado.ferramentas", v.ferramentas, p.ferramentas, carregarExecucoesExternas),
      GANCHO("estado.ferramentas", v.ferramentas, p.ferramentas, reconciliarExecucoesExternas),
      GANCHO("estado.ferramentas", v.ferramentas, p.ferramentas, carregarPesquisaWeb),
      GANCHO("estado.canal", v.canal, p.canal, cifrar),
      GANCHO("estado.canal", v.canal, p.canal, decifrar),
      GANCHO("estado.canal", v.canal, p.canal, provar),
      GANCHO("estado.canal", v.canal, p.canal, digestCifrado),
      GANCHO("estado.canal", v.canal, p.canal, projeto),
      GANCHO("estado.canal", v.canal, p.canal, tarefas),
      GANCHO("estado.canal", v.canal, p.canal, controlarTarefa),
      GANCHO("estado.canal", v.canal, p.canal, missao),
      GANCHO("estado.canal", v.canal, p.canal, atualizarObjetivo),
      GANCHO("estado.canal", v.canal, p.canal, pausarMissao),
      GANCHO("estado.canal", v.canal, p.canal, retomarTarefa),
      GANCHO("estado.ferramentas", v.ferramentas, p.ferramentas, observarPesquisaWeb),
      GANCHO("estado.ferramentas", v.ferramentas, p.ferramentas, temServidorDePesquisaAtivo),
      GANCHO("estado.ferramentas", v.ferramentas, p.ferramentas, atender),
      GANCHO("estado.ferramentas", v.ferramentas, p.ferramentas, ferramentaTemEfeito),
      GANCHO("estado.ferramentas", v.ferramentas, p.ferramentas, ferramentaMudaArquivos),
      GANCHO("estado.ferramentas", v.ferramentas, p.ferramentas, rotuloEmCurso),
      GANCHO("estado.ferramentas", v.ferramentas, p.ferramentas, perguntarEntrega),
      GANCHO("estado.configuracao", v.configuracao, p.configuracao, carregarPerfisAgente),
      GANCHO("estado.configuracao", v.configuracao, p.configuracao, carregarComandos),
      GANCHO("estado.configuracao", v.configuracao, p.configuracao, prepararCasaVexora),
      GANCHO("estado.tarefas", v.tarefas, p.tarefas, ligarTrabalhadores),
      GANCHO("estado.tarefas", v.tarefas, p.tarefas, carregarMissoesLongas),
      GANCHO("estado.tarefas", v.tarefas, p.tarefas, observarMissoesLongas),
      GANCHO("estado.tarefas", v.tarefas, p.tarefas, missoesLongas),
      GANCHO("estado.tarefas", v.tarefas, p.tarefas, esquecerMissoesLongas),
      GANCHO("estado.tarefas", v.tarefas, p.tarefas, carregarComandos),
      GANCHO("estado.tarefas", v.tarefas, p.tarefas, carregarAgentes),
      GANCHO("estado.tarefas", v.tarefas, p.tarefas, recuperarMissoesLongas),
      GANCHO("estado.tarefas", v.tarefas, p.tarefas, ligarFimDeTarefa),
      GANCHO("estado.tarefas", v.tarefas, p.tarefas, pararMissao),
      GANCHO("estado.tarefas", v.tarefas, p.tarefas, aoTerminarTarefaDaMissao),
      GANCHO("estado.tarefas", v.tarefas, p.tarefas, pararTarefas),
      GANCHO("estado.tarefas", v.tarefas, p.tarefas, aguardarGravacaoDasMissoes),
      GANCHO("estado.tarefas", v.tarefas, p.tarefas, registrarFeedbackParaRegressao),
      GANCHO("estado.tarefas", v.tarefas, p.tarefas, tarefaDaConversaFilha),
      GANCHO("estado.tarefas", v.tarefas, p.tarefas, permiteFerramenta),
      GANCHO("estado.tarefas", v.tarefas, p.tarefas, registrarEventoDaConversaFilha),
      GANCHO("estado.tarefas", v.tarefas, p.tarefas, isolarTrabalhador),
      GANCHO("estado.tarefas", v.tarefas, p.tarefas, vincularAgente),
      GANCHO("estado.tarefas", v.tarefas, p.tarefas, concluirAgente),
      GANCHO("estado.tarefas", v.tarefas, p.tarefas, estadoDaTarefa),
      GANCHO("estado.tarefas", v.tarefas, p.tarefas, registrarUsoAgente),
      GANCHO("estado.tarefas", v.tarefas, p.tarefas, temMissaoLonga),
      GANCHO("estado.tarefas", v.tarefas, p.tarefas, materialDaMissao),
      GANCHO("estado.tarefas", v.tarefas, p.tarefas, iniciarExecucao),
      GANCHO("estado.tarefas", v.tarefas, p.tarefas, missaoConcluida),
      GANCHO("estado.tarefas", v.tarefas, p.tarefas, missaoAindaEAMesma),
      GANCHO("estado.tarefas", v.tarefas, p.tarefas, vinculoDaMissaoContinuaIgual),
      GANCHO("estado.tarefas", v.tarefas, p.tarefas, pausarMissao),
      GANCHO("estado.tarefas", v.tarefas, p.tarefas, deveAguardarVagaDaMissao),
      GANCHO("estado.extensoes", v.extensoes, p.extensoes, ligarAutomacoes),
      GANCHO("estado.extensoes", v.extensoes, p.extensoes, carregarPlugins),
      GANCHO("estado.extensoes", v.extensoes, p.extensoes, registrarExecutoresDeHook),
      GANCHO("estado.extensoes", v.extensoes, p.extensoes, carregarHooks),
      GANCHO("estado.extensoes", v.extensoes, p.extensoes, carregarAutomacoes),
      GANCHO("estado.extensoes", v.extensoes, p.extensoes, registrarConclusaoDeAutomacao),
      GANCHO("estado.extensoes", v.extensoes, p.extensoes, encerrarAutomacoes),
      GANCHO("estado.extensoes", v.extensoes, p.extensoes, ligarMcp),
      GANCHO("estado.extensoes", v.extensoes, p.extensoes, carregarMcp),
      GANCHO("estado.extensoes", v.extensoes, p.extensoes, observarMcp),
      GANCHO("estado.extensoes", v.extensoes, p.extensoes, acordarMcp),
      GANCHO("estado.extensoes", v.extensoes, p.extensoes, mcpExternos),
      GANCHO("estado.extensoes", v.extensoes, p.extensoes, conectarMcp),
      GANCHO("estado.extensoes", v.extensoes, p.extensoes, fecharMcp),
      GANCHO("estado.extensoes", v.extensoes, p.extensoes, emitirEvento),
      GANCHO("estado.equipe", v.equipe, p.equipe, ligarEquipes),
      GANCHO("estado.equipe", v.equipe, p.equipe, carregarEquipes),
      GANCHO("estado.equipe", v.equipe, p.equipe, sincronizarTarefaDaEquipe),
      GANCHO("estado.equipe", v.equipe, p.equipe, aguardarEquipes),
      GANCHO("estado.conta", v.conta, p.conta, garantirIdAparelho),
      GANCHO("estado.conta", v.conta, p.conta, contaDoRetratoLocal),
      GANCHO("estado.conta", v.conta, p.conta, lerAvatar),
      GANCHO("estado.conta", v.conta, p.conta, souAdmin),
      GANCHO("estado.conta", v.conta, p.conta, paginasParaSincronizarConta),
      GANCHO("estado.conta", v.conta, p.conta, registrarAparelho),
      GANCHO("estado.conta", v.conta, p.conta, abrirConversaPorLink),
      GANCHO("estado.conta", v.conta, p.conta, ligarServidorDaCasa),
      GANCHO("estado.conta", v.conta, p.conta, sincronizarMemorias),
      GANCHO("estado.conta", v.conta, p.conta, apagarMemoriaNaConta),
      GANCHO("estado.conta", v.conta, p.conta, atualizarNaoLidas),
      GANCHO("estado.conta", v.conta, p.conta, podeQb),
      GANCHO("estado.conta", v.conta, p.conta, sincronizarEspaco),
      GANCHO("estado.conta", v.conta, p.conta, refreshConversations),
      GANCHO("estado.conta", v.conta, p.conta, carregarConta),
      GANCHO("estado.conta", v.conta, p.conta, sincronizarMcps),
      GANCHO("estado.conta", v.conta, p.conta, esquecerMcpsDaConta),
      GANCHO("estado.conta", v.conta, p.conta, sincronizarAutomacoes),
      GANCHO("estado.conta", v.conta, p.conta, sincronizar),
      GANCHO("estado.conta", v.conta, p.conta, ligarEventos),
      GANCHO("estado.conta", v.conta, p.conta, sincronizarModeloDaConversa),
      GANCHO("estado.conta", v.conta, p.conta, sondarConta),
      GANCHO("estado.conta", v.conta, p.conta, pesquisarNaCasa),
      GANCHO("estado.conta", v.conta, p.conta, ligarPesquisaDaCasa),
      GANCHO("estado.conta", v.conta, p.conta, cancelarEventos),
      GANCHO("estado.conta", v.conta, p.conta, ligarPush),
      GANCHO("estado.conta", v.conta, p.conta, enviarEvidenciaCoding),
      GANCHO("estado.provedores", v.provedores, p.provedores, modelosDoProvedor),
      GANCHO("estado.provedores", v.provedores, p.provedores, nomeLegivelDeModeloOficial),
      GANCHO("estado.provedores", v.provedores, p.provedores, niveisDoRuntimeOficial),
      GANCHO("estado.provedores", v.provedores, p.provedores, modeloRodouComoPedido),
      GANCHO("estado.provedores", v.provedores, p.provedores, registrarModeloQueRodou),
      GANCHO("estado.documentos", v.documentos, p.documentos, carregarCofreObsidian),
      GANCHO("estado.documentos", v.documentos, p.documentos, sincronizarImportacoesExternas),
      GANCHO("estado.documentos", v.documentos, p.documentos, arquivarLocalmente),
      GANCHO("estado.motor", v.motor, p.motor, gerar),
      GANCHO("estado.motor", v.motor, p.motor, tituloProvisorio),
      GANCHO("estado.motor", v.motor, p.motor, temFilaAndando),
      GANCHO("estado.motor", v.motor, p.motor, restaurarFila),
      GANCHO("estado.motor", v.motor, p.motor, esquecerFila),
      GANCHO("estado.motor", v.motor, p.motor, esquecerFilas),
      GANCHO("estado.motor", v.motor, p.motor, agendarFila),
      GANCHO("estado.motor", v.motor, p.motor, ligarEntregaEntreZades),
      GANCHO("estado.motor", v.motor, p.motor, enviar),
      GANCHO("estado.motor", v.motor, p.motor, enfileirarRecado),
      GANCHO("estado.motor", v.motor, p.motor, tamanhoDaFila),
      GANCHO("estado.motor", v.motor, p.motor, gerarTurno),
      GANCHO("estado.motor", v.motor, p.motor, enfileirar),
      GANCHO("estado.motor", v.motor, p.motor, temFila),
      GANCHO("estado.motor", v.motor, p.motor, conversasComFilaAndando),
      GANCHO("estado.motor", v.motor, p.motor, soltarFila),
      GANCHO("estado.motor", v.motor, p.motor, descartarFila),
      GANCHO("estado.motor", v.motor, p.motor, ferramentasDe),
      GANCHO("estado.motor", v.motor, p.motor, acompanhamentosAndando),
      GANCHO("estado.shell", v.shell, p.shell, avisar),
      GANCHO("estado.shell", v.shell, p.shell, mostrarNaBandeja),
  };
}

// The message views' hooks, against a fresh set of defaults.
QList<Gancho> ganchosDaMensagem() {
  const GanchosDaMensagem &g = ServicosDaMensagem::instance().ganchos;
  const GanchosDaMensagem p;
  return {
      GANCHO("mensagem.estado", g.estado, p.estado, rotuloDoModelo),
      GANCHO("mensagem.estado", g.estado, p.estado, erroParaTela),
      GANCHO("mensagem.estado", g.estado, p.estado, souAdmin),
      GANCHO("mensagem.estado", g.estado, p.estado, mostrarRaciocinio),
      GANCHO("mensagem.estado", g.estado, p.estado, provedorDaMensagem),
      GANCHO("mensagem.estado", g.estado, p.estado, recusaDaConta),
      GANCHO("mensagem.estado", g.estado, p.estado, avaliarResposta),
      GANCHO("mensagem.estado", g.estado, p.estado, editarBlocoDeTexto),
      GANCHO("mensagem.vizinhos", g.vizinhos, p.vizinhos, projetoDaConversa),
      GANCHO("mensagem.vizinhos", g.vizinhos, p.vizinhos, abrirArquivo),
      GANCHO("mensagem.vizinhos", g.vizinhos, p.vizinhos, abrirTela),
      GANCHO("mensagem.vizinhos", g.vizinhos, p.vizinhos, abrirPrevia),
      // The code review is built; the rest of the neighbours are not.
      GANCHO("mensagem.revisao", g.vizinhos, p.vizinhos, revisarAlteracoes),
      GANCHO("mensagem.midia", g.midia, p.midia, atualizarVideoGerado),
      GANCHO("mensagem.midia", g.midia, p.midia, alternarNuvemDaImagem),
      GANCHO("mensagem.midia", g.midia, p.midia, salvarImagemSensivel),
      GANCHO("mensagem.midia", g.midia, p.midia, ultimoErroDoServico),
      GANCHO("mensagem.video", ClienteDoVideo::instancia(), ClienteDoVideo(), acesso),
      GANCHO("mensagem.video", ClienteDoVideo::instancia(), ClienteDoVideo(), pasta),
      GANCHO("mensagem.arquivos", VisualizadoresDeArquivo::instance(), *VisualizadoresDeArquivo::novo(), conversaAberta),
      GANCHO("mensagem.arquivos", VisualizadoresDeArquivo::instance(), *VisualizadoresDeArquivo::novo(), mostrarNoPainel),
      Gancho{QStringLiteral("mensagem.previas"), QStringLiteral("pedir"),
             PreviasDeLink::instance().pedir.target_type() != PreviasDeLink::padrao().target_type()},
      Gancho{QStringLiteral("revisao"), QStringLiteral("abrirDaMensagem"),
             static_cast<bool>(Revisoes::instance().abrirDaMensagem)},
      Gancho{QStringLiteral("revisao.previa"), QStringLiteral("testarNoVexora"),
             static_cast<bool>(Revisoes::instance().previas.testarNoVexora)},
      Gancho{QStringLiteral("revisao.previa"), QStringLiteral("testarNoNavegador"),
             static_cast<bool>(Revisoes::instance().previas.testarNoNavegador)},
  };
}

// The conversation list's hooks: the shipped program installs a list whose
// hooks reach the state.
QList<Gancho> ganchosDaLista() {
  ListaDeConversas *l = ListaDeConversas::atual();
  if (!l) return {Gancho{QStringLiteral("lista"), QStringLiteral("instalada"), false}};
  const GanchosDaLista &g = l->ganchos();
  const GanchosDaLista p;
  return {
      GANCHO("lista", g, p, conta),
      GANCHO("lista", g, p, temConta),
      GANCHO("lista", g, p, conversaAtual),
      GANCHO("lista", g, p, conversaGerando),
      GANCHO("lista", g, p, abrirConversa),
      GANCHO("lista", g, p, novoZade),
      GANCHO("lista", g, p, novaConversaNaPasta),
      GANCHO("lista", g, p, conversasMudaram),
      GANCHO("lista", g, p, apagarConversa),
      GANCHO("lista", g, p, tirarDaPasta),
      GANCHO("lista", g, p, fixarConversa),
      GANCHO("lista", g, p, renomearConversa),
      GANCHO("lista", g, p, moverConversa),
      GANCHO("lista", g, p, criarPasta),
      GANCHO("lista", g, p, renomearPasta),
      GANCHO("lista", g, p, excluirPasta),
      GANCHO("lista", g, p, reordenarPastas),
      GANCHO("lista", g, p, apagarEmTodosOsAparelhos),
      GANCHO("lista", g, p, sincronizarEspaco),
      GANCHO("lista", g, p, contaLigada),
      GANCHO("lista", g, p, assinatura),
      GANCHO("lista", g, p, abrirEmJanela),
      GANCHO("lista", g, p, abrirAoLado),
      GANCHO("lista", g, p, alternarSincronia),
      GANCHO("lista", g, p, agoraMs),
      GANCHO("lista.equipe", g, p, salasCompartilhadas),
      GANCHO("lista.equipe", g, p, compartilhadaDe),
      GANCHO("lista.equipe", g, p, abrirSala),
      GANCHO("lista.equipe", g, p, telaHospedada),
      GANCHO("lista.equipe", g, p, registroDaSala),
      GANCHO("lista.equipe", g, p, podeAdicionarPessoas),
      GANCHO("lista.equipe", g, p, compartilharConversa),
      GANCHO("lista", g, p, pastaLocalDoGrupo),
      GANCHO("lista", g, p, abrirNosMeusAparelhos),
  };
}

// The SSH and folder-sharing screens reach the services of the program.
static_assert(sizeof(GanchosDoSsh) == 18 * kF, "a hook of the SSH screens is missing from the list");
// What a connection adopted as a project reaches of the account.
QList<Gancho> ganchosDaConexao() {
  const ServicosDaConexao &g = conexaoDeProjetos().servicos;
  const ServicosDaConexao p;
  return {GANCHO("conexao", g, p, guardarChaveNaNuvem)};
}

// The account's MCP, automation and house sync and its SSH key vault: left
// at their defaults they never reach the account, and a key never goes.
QList<Gancho> ganchosDosDadosDaConta() {
  const SincroniaDaConta &s = sincroniaDaConta();
  const SincroniaDaConta sp(Store::instance(), Mcp::instance(), Automacoes::instance(), CatalogoExecutoresExternos::instance());
  const CofreSshDaConta &c = cofreSshDaConta();
  const CofreSshDaConta cp(Store::instance());
  return {GANCHO("dadosDaConta.sincronia", s, sp, acesso),   GANCHO("dadosDaConta.sincronia", s, sp, notificar),
          GANCHO("dadosDaConta.sincronia", s, sp, paraTela), GANCHO("dadosDaConta.sincronia", s, sp, traduzir),
          GANCHO("dadosDaConta.cofreSsh", c, cp, acesso),    GANCHO("dadosDaConta.cofreSsh", c, cp, perguntar),
          GANCHO("dadosDaConta.cofreSsh", c, cp, recentes)};
}

QList<Gancho> ganchosDoSsh() {
  const GanchosDoSsh &g = TelasDoSsh::instance().ganchos;
  const GanchosDoSsh p;
  return {
      GANCHO("ssh", g, p, estado),
      GANCHO("ssh", g, p, projetos),
      GANCHO("ssh", g, p, terminais),
      GANCHO("ssh", g, p, servidorDePasta),
      GANCHO("ssh", g, p, esteComputador),
      GANCHO("ssh", g, p, conta),
      GANCHO("ssh", g, p, servico),
      GANCHO("ssh", g, p, conectarProjetoRemoto),
      GANCHO("ssh", g, p, esquecerConexao),
      GANCHO("ssh", g, p, sincronizarEspaco),
      GANCHO("ssh", g, p, abrirConversa),
      GANCHO("ssh", g, p, escolherArquivo),
      GANCHO("ssh", g, p, copiar),
      GANCHO("ssh", g, p, aviso),
      GANCHO("ssh", g, p, testar),
      GANCHO("ssh", g, p, procurar),
      GANCHO("ssh", g, p, parear),
      GANCHO("ssh", g, p, fecharPastaEmRede),
  };
}

static_assert(sizeof(GanchosDoTrilho::Conta) == 10 * kF && sizeof(GanchosDoTrilho::Vizinhos) == 3 * kF &&
                  sizeof(GanchosDoTrilho::Destinos) == 13 * kF && sizeof(GanchosDoTrilho::MenuDaLista) == 7 * kF &&
                  sizeof(GanchosDoTrilho) == 34 * kF,
              "a hook of the rail or the account menus is missing from the list");

// The rail's hooks: the shipped program installs a rail whose hooks reach
// the state and the root view.
QList<Gancho> ganchosDoTrilho() {
  TrilhoDoApp *t = TrilhoDoApp::atual();
  if (!t) return {Gancho{QStringLiteral("trilho"), QStringLiteral("instalado"), false}};
  const GanchosDoTrilho &g = t->ganchos();
  const GanchosDoTrilho p;
  return {
      GANCHO("trilho.conta", g.conta, p.conta, conta),
      GANCHO("trilho.conta", g.conta, p.conta, naoLidas),
      GANCHO("trilho.conta", g.conta, p.conta, resumoDoUso),
      GANCHO("trilho.conta", g.conta, p.conta, ligada),
      GANCHO("trilho.conta", g.conta, p.conta, provedorDaCasa),
      GANCHO("trilho.conta", g.conta, p.conta, sair),
      GANCHO("trilho.conta", g.conta, p.conta, atualizarNaoLidas),
      GANCHO("trilho.conta", g.conta, p.conta, carregarConta),
      GANCHO("trilho.conta", g.conta, p.conta, painelAdmin),
      GANCHO("trilho.conta", g.conta, p.conta, atalhosAdministracao),
      GANCHO("trilho.vizinhos", g.vizinhos, p.vizinhos, iaLocal),
      GANCHO("trilho.vizinhos", g.vizinhos, p.vizinhos, equipe),
      GANCHO("trilho.vizinhos", g.vizinhos, p.vizinhos, mensagens),
      GANCHO("trilho.destinos", g.destinos, p.destinos, inicio),
      GANCHO("trilho.destinos", g.destinos, p.destinos, biblioteca),
      GANCHO("trilho.destinos", g.destinos, p.destinos, tarefas),
      GANCHO("trilho.destinos", g.destinos, p.destinos, conexoes),
      GANCHO("trilho.destinos", g.destinos, p.destinos, personalizar),
      GANCHO("trilho.destinos", g.destinos, p.destinos, iaLocal),
      GANCHO("trilho.destinos", g.destinos, p.destinos, equipe),
      GANCHO("trilho.destinos", g.destinos, p.destinos, mensagens),
      GANCHO("trilho.destinos", g.destinos, p.destinos, ajustes),
      GANCHO("trilho.destinos", g.destinos, p.destinos, perfil),
      GANCHO("trilho.destinos", g.destinos, p.destinos, uso),
      GANCHO("trilho.destinos", g.destinos, p.destinos, ajuda),
      GANCHO("trilho.destinos", g.destinos, p.destinos, abrirTela),
      GANCHO("trilho.menuDaLista", g.menuDaLista, p.menuDaLista, perfil),
      GANCHO("trilho.menuDaLista", g.menuDaLista, p.menuDaLista, uso),
      GANCHO("trilho.menuDaLista", g.menuDaLista, p.menuDaLista, biblioteca),
      GANCHO("trilho.menuDaLista", g.menuDaLista, p.menuDaLista, habilidades),
      GANCHO("trilho.menuDaLista", g.menuDaLista, p.menuDaLista, avisos),
      GANCHO("trilho.menuDaLista", g.menuDaLista, p.menuDaLista, automacoes),
      GANCHO("trilho.menuDaLista", g.menuDaLista, p.menuDaLista, ajustes),
      GANCHO("trilho", g, p, abrirEndereco),
  };
}

// The permission authority as the tools and projects reach it, against its
// refusing defaults.
QList<Gancho> ganchosDasPermissoes() {
  const GanchosDePermissoes &g = ganchosDePermissoes();
  const GanchosDePermissoes p;
  return {
      GANCHO("permissoes.ferramentas", g, p, exigir),
      GANCHO("permissoes.ferramentas", g, p, autorizar),
      GANCHO("permissoes.ferramentas", g, p, confirmar),
      GANCHO("permissoes.ferramentas", g, p, de),
      GANCHO("permissoes.ferramentas", g, p, dentroDaCerca),
      GANCHO("permissoes.ferramentas", g, p, naPastaPermitida),
      GANCHO("permissoes.ferramentas", g, p, anotar),
      GANCHO("permissoes.ferramentas", g, p, portaDaRecusa),
  };
}

static_assert(sizeof(GanchosDoZade::Estado) == 31 * kF && sizeof(GanchosDoZade::Preferencias) == 5 * kF &&
                  sizeof(GanchosDoZade::Trabalho) == 16 * kF && sizeof(GanchosDoZade::Missoes) == 9 * kF &&
                  sizeof(GanchosDoZade::Motor) == 14 * kF && sizeof(GanchosDoZade::Telas) == kF &&
                  sizeof(GanchosDoZade::Atalhos) == 4 * kF &&
                  sizeof(GanchosDoZade::Politica) == 5 * kF && sizeof(GanchosDoZade::Raciocinio) == 4 * kF &&
                  sizeof(GanchosDoZade::Folhas) == kF && sizeof(GanchosDoZade::Mcp) == kF &&
                  sizeof(GanchosDoZade::Faixa) == 6 * kF && sizeof(anexos::Vizinhos) == 9 * kF,
              "a hook of the chat page is missing from the list");

// The chat page's and the welcome screen's hooks.
QList<Gancho> ganchosDoZade() {
  const GanchosDoZade &g = ServicosDoZade::instance().ganchos;
  const GanchosDoZade p;
  const GanchosDaConta &c = ServicosDaConta::instance().ganchos;
  const GanchosDaConta pc;
  return {
      GANCHO("zade.estado", g.estado, p.estado, conversaAtual),
      GANCHO("zade.estado", g.estado, p.estado, mensagens),
      GANCHO("zade.estado", g.estado, p.estado, mensagemEmStreaming),
      GANCHO("zade.estado", g.estado, p.estado, ferramentasEmCurso),
      GANCHO("zade.estado", g.estado, p.estado, escrevendoAgora),
      GANCHO("zade.estado", g.estado, p.estado, gerando),
      GANCHO("zade.estado", g.estado, p.estado, configurado),
      GANCHO("zade.estado", g.estado, p.estado, porQueNaoDaParaConversar),
      GANCHO("zade.estado", g.estado, p.estado, reconectandoProjeto),
      GANCHO("zade.estado", g.estado, p.estado, restaurandoConta),
      GANCHO("zade.estado", g.estado, p.estado, conectarProjetoRemoto),
      GANCHO("zade.estado", g.estado, p.estado, avisoDoMotor),
      GANCHO("zade.estado", g.estado, p.estado, dispensarAvisoDoMotor),
      GANCHO("zade.estado", g.estado, p.estado, abrirSugestaoDeZade),
      GANCHO("zade.estado", g.estado, p.estado, precisaEscolherModo),
      GANCHO("zade.estado", g.estado, p.estado, qb),
      GANCHO("zade.estado", g.estado, p.estado, modoCodigo),
      GANCHO("zade.estado", g.estado, p.estado, podeQb),
      GANCHO("zade.estado", g.estado, p.estado, temMcpExterno),
      GANCHO("zade.estado", g.estado, p.estado, nomeDaConta),
      GANCHO("zade.estado", g.estado, p.estado, rotuloDoModelo),
      GANCHO("zade.estado", g.estado, p.estado, modeloDaConversa),
      GANCHO("zade.estado", g.estado, p.estado, erroParaTela),
      GANCHO("zade.estado", g.estado, p.estado, escolherSoConversar),
      GANCHO("zade.estado", g.estado, p.estado, escolherCodar),
      GANCHO("zade.estado", g.estado, p.estado, escolherPastaDoProjeto),
      GANCHO("zade.estado", g.estado, p.estado, provedorDaConversa),
      GANCHO("zade.estado", g.estado, p.estado, escolherQb),
      GANCHO("zade.estado", g.estado, p.estado, expandirComando),
      GANCHO("zade.estado", g.estado, p.estado, contarUsoDeRecurso),
      GANCHO("zade.estado", g.estado, p.estado, semContato),
      GANCHO("zade.preferencias", g.preferencias, p.preferencias, enviarComEnter),
      GANCHO("zade.preferencias", g.preferencias, p.preferencias, acompanharResposta),
      GANCHO("zade.preferencias", g.preferencias, p.preferencias, densidade),
      GANCHO("zade.preferencias", g.preferencias, p.preferencias, estiloDosLinks),
      GANCHO("zade.preferencias", g.preferencias, p.preferencias, recolherFerramentasConcluidas),
      GANCHO("zade.trabalho", g.trabalho, p.trabalho, desfazerTurno),
      GANCHO("zade.trabalho", g.trabalho, p.trabalho, preverDesfazerTurno),
      GANCHO("zade.trabalho", g.trabalho, p.trabalho, souAdmin),
      GANCHO("zade.trabalho", g.trabalho, p.trabalho, retomarTarefa),
      GANCHO("zade.trabalho", g.trabalho, p.trabalho, recusaDaRetomada),
      GANCHO("zade.trabalho", g.trabalho, p.trabalho, cancelarRetomada),
      GANCHO("zade.trabalho", g.trabalho, p.trabalho, abrirPainelDeTarefas),
      GANCHO("zade.trabalho", g.trabalho, p.trabalho, temAreaIsolada),
      GANCHO("zade.trabalho", g.trabalho, p.trabalho, abrirAreaIsolada),
      GANCHO("zade.trabalho", g.trabalho, p.trabalho, projetoPorNome),
      GANCHO("zade.trabalho", g.trabalho, p.trabalho, abrirPasta),
      GANCHO("zade.trabalho", g.trabalho, p.trabalho, servirPrevia),
      GANCHO("zade.trabalho", g.trabalho, p.trabalho, testarUriNoVexora),
      GANCHO("zade.trabalho", g.trabalho, p.trabalho, testarUriNoNavegador),
      GANCHO("zade.trabalho", g.trabalho, p.trabalho, testarNoVexora),
      GANCHO("zade.trabalho", g.trabalho, p.trabalho, testarNoNavegador),
      GANCHO("zade.missoes", g.missoes, p.missoes, daConversa),
      GANCHO("zade.missoes", g.missoes, p.missoes, pausar),
      GANCHO("zade.missoes", g.missoes, p.missoes, parar),
      GANCHO("zade.missoes", g.missoes, p.missoes, atualizarObjetivo),
      GANCHO("zade.missoes", g.missoes, p.missoes, agentes),
      GANCHO("zade.missoes", g.missoes, p.missoes, pausarAgente),
      GANCHO("zade.missoes", g.missoes, p.missoes, retomarAgente),
      GANCHO("zade.missoes", g.missoes, p.missoes, pararAgente),
      GANCHO("zade.missoes", g.missoes, p.missoes, pararTurno),
      GANCHO("zade.motor", g.motor, p.motor, send),
      GANCHO("zade.motor", g.motor, p.motor, stop),
      GANCHO("zade.motor", g.motor, p.motor, filaDe),
      GANCHO("zade.motor", g.motor, p.motor, filaParadaDe),
      GANCHO("zade.motor", g.motor, p.motor, retomarFilaEm),
      GANCHO("zade.motor", g.motor, p.motor, desativarFilaEm),
      GANCHO("zade.motor", g.motor, p.motor, redirecionarMensagemDaFila),
      GANCHO("zade.motor", g.motor, p.motor, removerDaFilaEm),
      GANCHO("zade.motor", g.motor, p.motor, moverMensagemDaFilaParaBaixo),
      GANCHO("zade.motor", g.motor, p.motor, editarMensagemNaFila),
      GANCHO("zade.motor", g.motor, p.motor, regenerate),
      GANCHO("zade.motor", g.motor, p.motor, deleteMessage),
      GANCHO("zade.motor", g.motor, p.motor, editAndResend),
      GANCHO("zade.motor", g.motor, p.motor, ativarInternetEContinuarEm),
      GANCHO("zade.telas", g.telas, p.telas, abrirTela),
      GANCHO("zade.atalhos", g.atalhos, p.atalhos, projetoAberto),
      GANCHO("zade.atalhos", g.atalhos, p.atalhos, carregarComandos),
      GANCHO("zade.atalhos", g.atalhos, p.atalhos, comandos),
      GANCHO("zade.atalhos", g.atalhos, p.atalhos, mapaParaSugestoes),
      GANCHO("zade.raciocinio", g.raciocinio, p.raciocinio, niveis),
      GANCHO("zade.raciocinio", g.raciocinio, p.raciocinio, nivel),
      GANCHO("zade.raciocinio", g.raciocinio, p.raciocinio, padrao),
      GANCHO("zade.raciocinio", g.raciocinio, p.raciocinio, escolher),
      GANCHO("zade.politica", g.politica, p.politica, atual),
      GANCHO("zade.politica", g.politica, p.politica, aplicar),
      GANCHO("zade.politica", g.politica, p.politica, comandosFechados),
      GANCHO("zade.politica", g.politica, p.politica, abrirComandos),
      GANCHO("zade.politica", g.politica, p.politica, portas),
      GANCHO("zade.folhas", g.folhas, p.folhas, estado),
      GANCHO("zade.mcp", g.mcp, p.mcp, externos),
      GANCHO("zade.faixa", g.faixa, p.faixa, projetoAberto),
      GANCHO("zade.faixa", g.faixa, p.faixa, servidorDoTerminal),
      GANCHO("zade.faixa", g.faixa, p.faixa, servidorDoTerminalDe),
      GANCHO("zade.faixa", g.faixa, p.faixa, irPara),
      GANCHO("zade.faixa", g.faixa, p.faixa, escolherProjeto),
      GANCHO("zade.faixa", g.faixa, p.faixa, mostrarPainelDoProjeto),
      // The attachments: the others are the platform's own from the start.
      GANCHO("anexos", anexos::vizinhos(), anexos::Vizinhos(), escolherArquivos),
      GANCHO("anexos", anexos::vizinhos(), anexos::Vizinhos(), temProvedorDaCasa),
      GANCHO("anexos", anexos::vizinhos(), anexos::Vizinhos(), lerNoServidor),
      GANCHO("conta", c, pc, estado),
      GANCHO("conta", c, pc, comecarComoConvidado),
      GANCHO("conta", c, pc, abrirConta),
      GANCHO("provedores", ServicosDosProvedores::instance().ganchos, GanchosDosProvedores(), estado),
      GANCHO("provedores", ServicosDosProvedores::instance().ganchos, GanchosDosProvedores(), abrirEndereco),
      GANCHO("conta", c, pc, entrarNaConta),
      GANCHO("conta", c, pc, entrarComSessao),
      GANCHO("loginSocial", LoginSocial::ganchos(), LoginSocial::Ganchos(), abrirNoNavegador),
      GANCHO("conta", c, pc, abrirEndereco),
      GANCHO("conta", c, pc, copiar),
      GANCHO("conta", c, pc, escolherFoto),
      GANCHO("conta", c, pc, voltarAoInicio),
      GANCHO("conta", c, pc, apagarMensageiroDaConta),
  };
}

static_assert(sizeof(GanchosDoMenuDaConversa) == 16 * kF && sizeof(GanchosDoDestinoDoAviso) == 12 * kF,
              "a hook of the conversation header or the notice destinations is missing from the list");

static_assert(sizeof(GanchosDaAreaTrabalho) == 15 * kF, "a hook of the work area is missing from the list");

// The work area: the conversation it follows, its panels' contents and what
// its header buttons show.
QList<Gancho> ganchosDaArea() {
  const GanchosDaAreaTrabalho &g = AreaTrabalho::instance().ganchos;
  const GanchosDaAreaTrabalho p;
  return {
      GANCHO("area.estado", g.estado, p.estado, idDaConversaAtual),
      GANCHO("area.estado", g.estado, p.estado, modoQbAtual),
      GANCHO("area.estado", g.estado, p.estado, codigoAtual),
      GANCHO("area.paineis", g.paineis, p.paineis, projeto),
      GANCHO("area.paineis", g.paineis, p.paineis, arquivo),
      GANCHO("area.paineis", g.paineis, p.paineis, biblioteca),
      GANCHO("area.paineis", g.paineis, p.paineis, resumo),
      GANCHO("area.paineis", g.paineis, p.paineis, terminal),
      GANCHO("area.paineis", g.paineis, p.paineis, navegador),
      GANCHO("area.paineis", g.paineis, p.paineis, tarefas),
      GANCHO("area.atividade", g.atividade, p.atividade, ferramentasEmCurso),
      GANCHO("area.atividade", g.atividade, p.atividade, tarefas),
      GANCHO("area.atividade", g.atividade, p.atividade, falhasNaoVistas),
      GANCHO("area.atividade", g.atividade, p.atividade, terminal),
      GANCHO("area.atividade", g.atividade, p.atividade, navegadorCarregando),
  };
}

static_assert(sizeof(GanchosDoPainelDeTarefas) == 8 * kF, "a hook of the tasks panel is missing from the list");

// The tasks panel: the state's messages, the automations and the long tasks.
QList<Gancho> ganchosDoPainelDeTarefas() {
  const GanchosDoPainelDeTarefas &g = ServicosDoPainelDeTarefas::instance().ganchos;
  const GanchosDoPainelDeTarefas p;
  return {
      GANCHO("tarefasPainel.estado", g.estado, p.estado, mensagens),
      GANCHO("tarefasPainel.estado", g.estado, p.estado, mensagensDoTrabalhador),
      GANCHO("tarefasPainel.automacoes", g.automacoes, p.automacoes, daConversa),
      GANCHO("tarefasPainel.automacoes", g.automacoes, p.automacoes, todas),
      GANCHO("tarefasPainel.automacoes", g.automacoes, p.automacoes, painel),
      GANCHO("tarefasPainel.missoes", g.missoes, p.missoes, visivel),
      GANCHO("tarefasPainel.missoes", g.missoes, p.missoes, conversasVisiveis),
      GANCHO("tarefasPainel.missoes", g.missoes, p.missoes, cartao),
  };
}

static_assert(sizeof(GanchosDoSeletorDeProjeto) == 9 * kF, "a hook of the project selector is missing from the list");

QList<Gancho> ganchosDoSeletor() {
  const GanchosDoSeletorDeProjeto &g = SeletorDeProjeto::instance().ganchos;
  const GanchosDoSeletorDeProjeto p;
  return {
      GANCHO("seletor.projetos", g.projetos, p.projetos, recentes),
      GANCHO("seletor.projetos", g.projetos, p.projetos, atual),
      GANCHO("seletor.projetos", g.projetos, p.projetos, daquiMesmo),
      GANCHO("seletor.projetos", g.projetos, p.projetos, abrir),
      GANCHO("seletor.projetos", g.projetos, p.projetos, fechar),
      GANCHO("seletor.telas", g.telas, p.telas, escolherPasta),
      GANCHO("seletor.telas", g.telas, p.telas, reiniciarTerminal),
      GANCHO("seletor.telas", g.telas, p.telas, novaConexaoSsh),
      GANCHO("seletor.telas", g.telas, p.telas, pastaDeOutroAparelho),
  };
}

static_assert(sizeof(GanchosDoProjetoPainel) == 17 * kF, "a hook of the project panel is missing from the list");

QList<Gancho> ganchosDoProjetoPainel() {
  const GanchosDoProjetoPainel &g = EstadoDoProjetoPainel::ganchos();
  const GanchosDoProjetoPainel p;
  return {
      GANCHO("projetoPainel.estado", g.estado, p.estado, nomeDoProjeto),
      GANCHO("projetoPainel.estado", g.estado, p.estado, mensagens),
      GANCHO("projetoPainel.estado", g.estado, p.estado, ouvir),
      GANCHO("projetoPainel.conexoes", g.conexoes, p.conexoes, ouvirTerminal),
      GANCHO("projetoPainel.conexoes", g.conexoes, p.conexoes, terminalConectado),
      GANCHO("projetoPainel.conexoes", g.conexoes, p.conexoes, sftp),
      GANCHO("projetoPainel.conexoes", g.conexoes, p.conexoes, rede),
      GANCHO("projetoPainel.conexoes", g.conexoes, p.conexoes, pastaNoServidor),
      GANCHO("projetoPainel.telas", g.telas, p.telas, abrirPastaLocal),
      GANCHO("projetoPainel.telas", g.telas, p.telas, copiar),
      GANCHO("projetoPainel.telas", g.telas, p.telas, abrirPastaNoSistema),
      GANCHO("projetoPainel.tarefas", g.tarefas, p.tarefas, iniciar),
      GANCHO("projetoPainel.tarefas", g.tarefas, p.tarefas, daConversa),
      GANCHO("projetoPainel.codigo", g.codigo, p.codigo, mapear),
      GANCHO("projetoPainel.codigo", g.codigo, p.codigo, diagnosticar),
      GANCHO("projetoPainel.previa", g.previa, p.previa, ehVisivel),
      GANCHO("projetoPainel.previa", g.previa, p.previa, abrir),
  };
}

// The conversation header's menu and the notice destinations.
QList<Gancho> ganchosDoCabecalho() {
  const GanchosDoMenuDaConversa &g = ServicosDoCabecalho::instance().ganchos;
  const GanchosDoMenuDaConversa p;
  const GanchosDoDestinoDoAviso &d = ganchosDoDestinoDoAviso();
  const GanchosDoDestinoDoAviso pd;
  return {
      GANCHO("cabecalho.banco", g.banco, p.banco, conversa),
      GANCHO("cabecalho.banco", g.banco, p.banco, mensagens),
      GANCHO("cabecalho.estado", g.estado, p.estado, naMemoria),
      GANCHO("cabecalho.estado", g.estado, p.estado, fixar),
      GANCHO("cabecalho.estado", g.estado, p.estado, renomear),
      GANCHO("cabecalho.estado", g.estado, p.estado, novoChatLateral),
      GANCHO("cabecalho.estado", g.estado, p.estado, copiar),
      GANCHO("cabecalho.janelas", g.janelas, p.janelas, abrir),
      GANCHO("cabecalho.area", g.area, p.area, abrirNoMosaico),
      GANCHO("cabecalho.conta", g.conta, p.conta, compartilhar),
      GANCHO("cabecalho.conta", g.conta, p.conta, abrirAvisos),
      GANCHO("cabecalho.conta", g.conta, p.conta, naoLidas),
      GANCHO("cabecalho.equipe", g.equipe, p.equipe, podeAdicionarPessoas),
      GANCHO("cabecalho.equipe", g.equipe, p.equipe, podeCompartilharComEquipe),
      GANCHO("cabecalho.equipe", g.equipe, p.equipe, compartilharConversa),
      GANCHO("cabecalho.equipe", g.equipe, p.equipe, compartilharComEquipe),
      GANCHO("destinoDoAviso.estado", d.estado, pd.estado, abrirConversaPorLink),
      GANCHO("destinoDoAviso.estado", d.estado, pd.estado, conversaAtual),
      GANCHO("destinoDoAviso.estado", d.estado, pd.estado, atualizarNaoLidas),
      GANCHO("destinoDoAviso.janela", d.janela, pd.janela, voltarAoInicio),
      GANCHO("destinoDoAviso.janela", d.janela, pd.janela, mostrarBarra),
      GANCHO("destinoDoAviso.janela", d.janela, pd.janela, abrirVersaoNova),
      GANCHO("destinoDoAviso.telas", d.telas, pd.telas, abrirAvisos),
      GANCHO("destinoDoAviso.telas", d.telas, pd.telas, abrirCreditos),
      GANCHO("destinoDoAviso.telas", d.telas, pd.telas, abrirEquipe),
      GANCHO("destinoDoAviso.telas", d.telas, pd.telas, abrirMensagens),
      GANCHO("destinoDoAviso.telas", d.telas, pd.telas, abrirTarefas),
      GANCHO("destinoDoAviso.telas", d.telas, pd.telas, contasDoMensageiro),
  };
}

// Hooks of the services themselves: empty until someone assigns them.
#define SERVICO(grupo, campo, atual)                                                               \
  Gancho { QStringLiteral(grupo), QStringLiteral(campo), static_cast<bool>(atual) }

QList<Gancho> ganchosDosServicos() {
  const RelatoAutomatico &r = RelatoAutomatico::instance();
  const FabricasDeTransporte &t = fabricasDeTransporte();
  const RuntimeOficialTransport::TerminalDaConversa &oficial = runtimeOficialTransport()->terminal;
  const RuntimeOficialTransport::TerminalDaConversa padraoDoOficial;
  const Bandeja &b = Bandeja::instance();
  const JanelasFlutuantes &j = JanelasFlutuantes::instance();
  const DeepLinks::Acoes &l = DeepLinks::instance().acoes();
  return {
      SERVICO("relato", "provedor", r.provedor),
      SERVICO("relato", "versao", r.versao),
      SERVICO("relato", "rodandoSobTeste", r.rodandoSobTeste),
      SERVICO("falhas", "leitor", falhas::leitor),
      SERVICO("falhaOperacional", "reconhecerRecusaDaConta", reconhecerRecusaDaConta),
      SERVICO("push", "enviar", PushVexora::instance().enviar),
      SERVICO("push", "contaAtual", PushVexora::instance().contaAtual),
      SERVICO("push", "idDoAparelho", PushVexora::instance().idDoAparelho),
      SERVICO("push", "emFrente", PushVexora::instance().emFrente),
      SERVICO("push", "mostrarAviso", PushVexora::instance().mostrarAviso),
      SERVICO("transportes", "runtimeOficial", t.runtimeOficial),
      GANCHO("transportes.terminal", oficial, padraoDoOficial, sshConectado),
      GANCHO("transportes.terminal", oficial, padraoDoOficial, gravarPrivado),
      GANCHO("transportes.terminal", oficial, padraoDoOficial, rodar),
      SERVICO("motor", "recusaDaConta", vizinhosDoMotor().recusaDaConta),
      SERVICO("motor", "classificar", vizinhosDoMotor().classificar),
      SERVICO("openAiCompat", "idDoAparelho", OpenAiCompat::idDoAparelho()),
      SERVICO("arquivoAtomico", "relator", ArquivoAtomico::relator),
      SERVICO("traducao", "codigoAtual", traducao::codigoAtual),
      SERVICO("traducao", "texto", traducao::texto),
      SERVICO("notificacoes", "avisosLigados", Notificacoes::instance().avisosLigados),
      SERVICO("processo", "aoTocarNoAviso", Processo::atual().aoTocarNoAviso),
      SERVICO("bandeja", "abrirUso", b.abrirUso),
      SERVICO("bandeja", "fecharNaBandeja", b.fecharNaBandeja),
      SERVICO("bandeja", "confirmarSaida", b.confirmarSaida),
      SERVICO("bandeja", "limpezaAntesDeSair", b.limpezaAntesDeSair),
      SERVICO("janelasFlutuantes", "executor", j.executor),
      SERVICO("janelasFlutuantes", "recarregar", j.recarregar),
      SERVICO("chavesConhecidas", "aoGravar", ChavesConhecidas::instance().aoGravar),
      SERVICO("terminal", "conversaAtual", Terminal::conversaAtual),
      SERVICO("terminal", "aoConectarSsh", Terminal::aoConectarSsh),
      SERVICO("terminal", "religarPeloCofre", Terminal::religarPeloCofre),
      SERVICO("terminal", "confirmarIdentidade", Terminal::confirmarIdentidade),
      SERVICO("terminal", "store", Terminais::instance().servicos.store),
      SERVICO("terminal", "permissoes", Terminais::instance().servicos.permissoes),
      SERVICO("terminal", "chaves", Terminais::instance().servicos.chaves),
      SERVICO("terminal", "pastaDeTrabalho", Terminais::instance().servicos.pastaDeTrabalho),
      SERVICO("terminal", "antesDeComandoLocal", Terminais::instance().servicos.antesDeComandoLocal),
      SERVICO("terminal", "antesDeComandoRemoto", Terminais::instance().servicos.antesDeComandoRemoto),
      SERVICO("terminal", "projetoDoPainel", PainelDoTerminal::projetoDaConversa),
      SERVICO("terminal", "abrirArquivoDoPainel", PainelDoTerminal::aoAbrirArquivo),
      SERVICO("ferramentas", "sftpDaConversa", Ferramentas::instance().ganchos.sftpDaConversa),
      SERVICO("ferramentas", "pastaEmRede", Ferramentas::instance().ganchos.pastaEmRede),
      SERVICO("painelDoTerminal", "aoEscolherSsh", PainelDoTerminal::aoEscolherSsh),
      SERVICO("store", "promptDaPersonalidade", Store::instance().promptDaPersonalidade),
      SERVICO("deepLinks", "abrirConversa", l.abrirConversa),
      SERVICO("deepLinks", "aceitarPareamento", l.aceitarPareamento),
      SERVICO("deepLinks", "aposAbrir", l.aposAbrir),
      SERVICO("deepLinks", "aposParear", l.aposParear),
      SERVICO("deepLinks", "confirmarPareamento", l.confirmarPareamento),
      SERVICO("deepLinks", "abrirVersaoNova", l.abrirVersaoNova),
      SERVICO("deepLinks", "destinoDoLink", l.destinoDoLink),
      SERVICO("deepLinks", "abrirLinkDoAviso", l.abrirLinkDoAviso),
      SERVICO("permissoes", "aoPedirAutorizacao", Permissoes::instance().aoPedirAutorizacao),
      SERVICO("permissoes", "aoAvisar", Permissoes::instance().aoAvisar),
      SERVICO("redacao", "mensagens", redacaoDeSegredos().mensagens),
      SERVICO("redacao", "texto", redacaoDeSegredos().texto),
      SERVICO("redacao", "ligada", redacaoDeSegredos().ligada),
      SERVICO("ferramentas", "mcpMinha", Ferramentas::instance().ganchos.mcpMinha),
      SERVICO("ferramentas", "mcpNomeCurto", Ferramentas::instance().ganchos.mcpNomeCurto),
      SERVICO("ferramentas", "mcpExecutar", Ferramentas::instance().ganchos.mcpExecutar),
      SERVICO("ferramentas", "invalidar", Ferramentas::instance().ganchos.invalidar),
      SERVICO("ferramentas", "obsidianExecutar", Ferramentas::instance().ganchos.obsidianExecutar),
      SERVICO("ferramentas", "efeitoObsidian", efeitosDeFora().obsidian),
      SERVICO("ferramentas", "mensagensExecutar", Ferramentas::instance().ganchos.mensagensExecutar),
      SERVICO("ferramentas", "efeitoMensagens", efeitosDeFora().mensagens),
      SERVICO("mensageiro", "minhaConta", MensagensApi::ganchos().minhaConta),
      SERVICO("mensageiro", "provedor", MensagensApi::ganchos().provedor),
      SERVICO("mensageiro", "chaveDe", MensagensApi::ganchos().chaveDe),
      SERVICO("mensageiro", "idDoAparelho", MensagensApi::ganchos().idDoAparelho),
      SERVICO("mensageiro", "ouvir", MensagensApi::ganchos().ouvir),
      SERVICO("cofreObsidian", "gravarPreferencia", CofreObsidian::instance().ganchos.gravarPreferencia),
      SERVICO("cofreObsidian", "portaNegada", CofreObsidian::instance().ganchos.portaNegada),
      SERVICO("cofreObsidian", "autorizar", CofreObsidian::instance().ganchos.autorizar),
      SERVICO("perguntas", "responder", PerguntasAPessoa::responder()),
      SERVICO("ferramentas", "abrirNoAparelho", Ferramentas::instance().ganchos.abrirNoAparelho),
      SERVICO("ferramentas", "pesquisarNaCasa", Ferramentas::instance().ganchos.pesquisarNaCasa),
      SERVICO("ferramentas", "lerAbaAberta", Ferramentas::instance().ganchos.lerAbaAberta),
      SERVICO("ferramentas", "capturarAbaAberta", Ferramentas::instance().ganchos.capturarAbaAberta),
      SERVICO("ferramentas", "agirNaAba", Ferramentas::instance().ganchos.agirNaAba),
      SERVICO("ferramentas.aparelho", "observar", Ferramentas::instance().ganchos.aparelho.observar),
      SERVICO("ferramentas.aparelho", "agir", Ferramentas::instance().ganchos.aparelho.agir),
      SERVICO("ferramentas.aparelho", "disponivel", Ferramentas::instance().ganchos.aparelho.disponivel),
      SERVICO("ferramentas.missoes", "registrarTarefa", Ferramentas::instance().ganchos.missoes.registrarTarefa),
      SERVICO("ferramentas.missoes", "concluirTarefa", Ferramentas::instance().ganchos.missoes.concluirTarefa),
      SERVICO("mcp", "sincronizarConta", Mcp::instance().sincronizarConta),
      SERVICO("mcp", "escopoDaConversa", Mcp::instance().escopoDaConversa),
  };
}

// The skills page's hooks.
QList<Gancho> ganchosDasExtensoes() {
  const GanchosDasExtensoes &g = ServicosDasExtensoes::instance().ganchos;
  const GanchosDasExtensoes p;
  return {
      Gancho{QStringLiteral("extensoes"), QStringLiteral("estado"), static_cast<bool>(g.estado)},
      Gancho{QStringLiteral("extensoes"), QStringLiteral("mcp"), static_cast<bool>(g.mcp)},
      Gancho{QStringLiteral("extensoes"), QStringLiteral("hooks"), static_cast<bool>(g.hooks)},
      Gancho{QStringLiteral("extensoes"), QStringLiteral("plugins"), static_cast<bool>(g.plugins)},
      Gancho{QStringLiteral("extensoes"), QStringLiteral("automacoes"), static_cast<bool>(g.automacoes)},
      Gancho{QStringLiteral("extensoes"), QStringLiteral("perfis"), static_cast<bool>(g.perfis)},
      Gancho{QStringLiteral("extensoes"), QStringLiteral("escolherArquivos"), static_cast<bool>(g.escolherArquivos)},
      GANCHO("extensoes.conta", g.conta, p.conta, habilidades),
      GANCHO("extensoes.conta", g.conta, p.conta, ligarHabilidade),
      GANCHO("extensoes.conta", g.conta, p.conta, googleIniciar),
      GANCHO("extensoes.conta", g.conta, p.conta, googleEstado),
      GANCHO("extensoes.conta", g.conta, p.conta, googleDesconectar),
      GANCHO("extensoes.conta", g.conta, p.conta, githubIniciar),
      GANCHO("extensoes.conta", g.conta, p.conta, githubEstado),
      GANCHO("extensoes.conta", g.conta, p.conta, githubDesconectar),
      GANCHO("extensoes.conta", g.conta, p.conta, emailConectar),
      GANCHO("extensoes.conta", g.conta, p.conta, emailDesconectar),
      GANCHO("extensoes.conta", g.conta, p.conta, databaseConectar),
      GANCHO("extensoes.conta", g.conta, p.conta, databaseDesconectar),
      GANCHO("extensoes.conta", g.conta, p.conta, whatsappConectar),
      GANCHO("extensoes.conta", g.conta, p.conta, whatsappDesconectar),
      GANCHO("extensoes.conta", g.conta, p.conta, whatsappCoexistenciaIniciar),
      GANCHO("extensoes.conta", g.conta, p.conta, whatsappCoexistenciaEstado),
      GANCHO("extensoes.conta", g.conta, p.conta, conectoresEstado),
      GANCHO("extensoes.conta", g.conta, p.conta, conectorIniciar),
      GANCHO("extensoes.conta", g.conta, p.conta, conectorDesconectar),
      GANCHO("extensoes.conta", g.conta, p.conta, contar),
      GANCHO("extensoes.conta", g.conta, p.conta, recarregarFerramentasDaCasa),
      GANCHO("extensoes.conta", g.conta, p.conta, sincronizandoMcps),
      GANCHO("extensoes.conta", g.conta, p.conta, erroDaSincronizacaoMcp),
      GANCHO("extensoes.conta", g.conta, p.conta, sincronizarMcps),
      GANCHO("extensoes.vizinhos", g.vizinhos, p.vizinhos, conectoresOficiais),
      GANCHO("extensoes.vizinhos", g.vizinhos, p.vizinhos, recarregarMensagens),
      Gancho{QStringLiteral("extensoes"), QStringLiteral("abrirEndereco"), static_cast<bool>(g.abrirEndereco)},
      Gancho{QStringLiteral("extensoes"), QStringLiteral("agoraMs"), static_cast<bool>(g.agoraMs)},
      Gancho{QStringLiteral("extensoes"), QStringLiteral("pausa"), static_cast<bool>(g.pausa)},
  };
}

// The document screens' hooks.
QList<Gancho> ganchosDosDocumentos() {
  const GanchosDosDocumentos &g = ServicosDosDocumentos::instance().ganchos;
  return {
      Gancho{QStringLiteral("documentos"), QStringLiteral("estado"), static_cast<bool>(g.estado)},
      Gancho{QStringLiteral("documentos"), QStringLiteral("importador"), static_cast<bool>(g.importador)},
      Gancho{QStringLiteral("documentos"), QStringLiteral("escolherPasta"), static_cast<bool>(g.escolherPasta)},
      Gancho{QStringLiteral("documentos"), QStringLiteral("abrirNoNavegador"), static_cast<bool>(g.abrirNoNavegador)},
      Gancho{QStringLiteral("documentos"), QStringLiteral("fecharTelas"), static_cast<bool>(g.fecharTelas)},
      Gancho{QStringLiteral("documentos"), QStringLiteral("nuvemDaConta"), static_cast<bool>(g.nuvemDaConta)},
  };
}

// The local AI page's platform layers.
QList<Gancho> ganchosDaTelaDaIaLocal() {
  const GanchosDaTelaDaIaLocal &g = GanchosDaTelaDaIaLocal::instance();
  const GanchosDaTelaDaIaLocal p;
  static_assert(sizeof(GanchosDaTelaDaIaLocal) == 2 * kF, "a hook of the local AI page is missing from the list");
  return {Gancho{QStringLiteral("iaLocal.tela"), QStringLiteral("escolherPasta"), static_cast<bool>(g.escolherPasta)},
          GANCHO("iaLocal.tela", g, p, equipes)};
}

// The settings hub's hooks.
QList<Gancho> ganchosDosAjustes() {
  const GanchosDosAjustes &g = ServicosDosAjustes::instance().ganchos;
  const GanchosDosAjustes p;
  return {
      Gancho{QStringLiteral("ajustes"), QStringLiteral("estado"), static_cast<bool>(g.estado)},
      Gancho{QStringLiteral("ajustes"), QStringLiteral("ambiente"), static_cast<bool>(g.ambiente)},
      GANCHO("ajustes.janela", g.janela, p.janela, bandejaSuportada),
      GANCHO("ajustes.janela", g.janela, p.janela, abrirEndereco),
      GANCHO("ajustes.janela", g.janela, p.janela, agoraMs),
      GANCHO("ajustes.conta", g.conta, p.conta, naoLidas),
      GANCHO("ajustes.conta", g.conta, p.conta, apagarChavesDoCofre),
      GANCHO("ajustes.conta", g.conta, p.conta, atalhosAdministracao),
      Gancho{QStringLiteral("ajustes.configuracao"), QStringLiteral("perfis"), static_cast<bool>(g.configuracao.perfis)},
      GANCHO("ajustes.configuracao", g.configuracao, p.configuracao, ferramentasMcp),
      Gancho{QStringLiteral("ajustes.configuracao"), QStringLiteral("comandos"), static_cast<bool>(g.configuracao.comandos)},
      GANCHO("ajustes.configuracao", g.configuracao, p.configuracao, pastaDoProjetoAberto),
      Gancho{QStringLiteral("ajustes.configuracao"), QStringLiteral("pesquisa"), static_cast<bool>(g.configuracao.pesquisa)},
      GANCHO("ajustes.aparelhos", g.aparelhos, p.aparelhos, registrar),
      GANCHO("ajustes.aparelhos", g.aparelhos, p.aparelhos, listar),
      GANCHO("ajustes.aparelhos", g.aparelhos, p.aparelhos, esquecer),
      GANCHO("ajustes.atualizacao", g.atualizacao, p.atualizacao, haVersaoNova),
      Gancho{QStringLiteral("ajustes.atualizacao"), QStringLiteral("procurar"), static_cast<bool>(g.atualizacao.procurar)},
      GANCHO("ajustes.atualizacao", g.atualizacao, p.atualizacao, ler),
      Gancho{QStringLiteral("ajustes.atualizacao"), QStringLiteral("instalar"), static_cast<bool>(g.atualizacao.instalar)},
      GANCHO("ajustes.paginas", g.paginas, p.paginas, perfil),
      GANCHO("ajustes.paginas", g.paginas, p.paginas, uso),
      GANCHO("ajustes.paginas", g.paginas, p.paginas, importar),
      GANCHO("ajustes.paginas", g.paginas, p.paginas, creditos),
      GANCHO("ajustes.paginas", g.paginas, p.paginas, faturas),
      GANCHO("ajustes.paginas", g.paginas, p.paginas, avisos),
      GANCHO("ajustes.paginas", g.paginas, p.paginas, biblioteca),
      GANCHO("ajustes.paginas", g.paginas, p.paginas, iaLocal),
      GANCHO("ajustes.paginas", g.paginas, p.paginas, ssh),
      GANCHO("ajustes.worktrees", g.worktrees, p.worktrees, escolherPasta),
      GANCHO("ajustes.worktrees", g.worktrees, p.worktrees, abrirPasta),
      GANCHO("ajustes.paginas", g.paginas, p.paginas, tarefasLongas),
      GANCHO("ajustes.paginas", g.paginas, p.paginas, automacoes),
      GANCHO("ajustes.paginas", g.paginas, p.paginas, habilidades),
      GANCHO("ajustes.paginas", g.paginas, p.paginas, permissoes),
      GANCHO("ajustes.paginas", g.paginas, p.paginas, navegadores),
      GANCHO("ajustes.paginas", g.paginas, p.paginas, diagnostico),
      GANCHO("ajustes.paginas", g.paginas, p.paginas, novidades),
      GANCHO("ajustes.paginas", g.paginas, p.paginas, relatar),
      GANCHO("ajustes.paginas", g.paginas, p.paginas, atualizacao),
      GANCHO("ajustes.paginas", g.paginas, p.paginas, pareamento),
  };
}

// The turn engine's hooks that start-up assigns.
QList<Gancho> ganchosDoTurno() {
  const VizinhosDoTurno &v = MotorDeTurno::instance().vizinhos;
  const VizinhosDoTurno p;
  return {
      GANCHO("turno", v, p, sanitizar),
      GANCHO("turno", v, p, ferramentasExtras),
      GANCHO("turno", v, p, linguagemPermitida),
      GANCHO("turno", v, p, documentoParaOModelo),
      GANCHO("turno", v, p, lerDocumento),
      GANCHO("turno", v, p, contextoDoMapa),
      GANCHO("turno", v, p, desvio),
      GANCHO("turno.fechamento", v.fechamento, p.fechamento, invalidarMapa),
      GANCHO("turno.fechamento", v.fechamento, p.fechamento, rebasearArtefatos),
      GANCHO("turno.fechamento", v.fechamento, p.fechamento, registrarMetricas),
      GANCHO("turno.fechamento", v.fechamento, p.fechamento, sincronizarEvidencia),
      GANCHO("turno.fechamento", v.fechamento, p.fechamento, auditarAcoes),
      GANCHO("turno.fechamento", v.fechamento, p.fechamento, auditarExecucao),
      GANCHO("turno.fechamento", v.fechamento, p.fechamento, finalizar),
      GANCHO("turno.fechamento", v.fechamento, p.fechamento, registrarEncerramento),
      GANCHO("turno.fechamento", v.fechamento, p.fechamento, registrarAcao),
      GANCHO("turno.fechamento", v.fechamento, p.fechamento, auditarRespostas),
      GANCHO("turno.missao", v.missao, p.missao, iniciarCiclo),
      GANCHO("turno.missao", v.missao, p.missao, concluirCiclo),
      GANCHO("turno.missao", v.missao, p.missao, registrarFalha),
      GANCHO("turno.missao", v.missao, p.missao, continuar),
      GANCHO("turno", v, p, prepararArea),
      GANCHO("turno", v, p, iniciarExecucao),
      GANCHO("turno", v, p, perfisDeAgente),
  };
}

// The dispatcher's language-server hooks.
QList<Gancho> ganchosDaLinguagem() {
  const Ferramentas::Ganchos::Linguagem &g = Ferramentas::instance().ganchos.linguagem;
  const Ferramentas::Ganchos::Linguagem p;
  return {
      GANCHO("linguagem", g, p, definicao),        GANCHO("linguagem", g, p, hover),
      GANCHO("linguagem", g, p, referencias),      GANCHO("linguagem", g, p, simbolos),
      GANCHO("linguagem", g, p, diagnosticar),     GANCHO("linguagem", g, p, chamadas),
      GANCHO("linguagem", g, p, prepararRenomeacao), GANCHO("linguagem", g, p, resumirDefinicao),
      GANCHO("linguagem", g, p, resumirDescricao), GANCHO("linguagem", g, p, resumirChamadas),
  };
}

// The dispatcher's terminal, snapshot, worker and test-summary hooks.
QList<Gancho> ganchosDosComandos() {
  const Ferramentas::Ganchos::Comandos &g = Ferramentas::instance().ganchos.comandos;
  const Ferramentas::Ganchos::Comandos p;
  return {
      GANCHO("comandos", g, p, rodar),          GANCHO("comandos", g, p, responder),
      GANCHO("comandos", g, p, emPowerShell),
      GANCHO("comandos", g, p, semDesfazerDeComando), GANCHO("comandos", g, p, conversaDoTrabalhador),
      GANCHO("comandos", g, p, emSegundoPlano),
      GANCHO("comandos", g, p, validadoresDoMapa), GANCHO("comandos", g, p, saidaComResumoDeTestes),
  };
}

// The previews' and the diagnostics page's hooks, and the permissions
// page's default preview target (the previews' own permission service is
// the process's unless a test puts another).
static_assert(sizeof(GanchosDoDiagnostico) == 3 * kF && sizeof(GanchosDaPrevia) == 2 * kF,
              "a hook of the previews or the diagnostics page is missing from the list");
QList<Gancho> ganchosDasPrevias() {
  const GanchosDoDiagnostico &d = ganchosDoDiagnostico();
  const GanchosDoDiagnostico pd;
  const GanchosDaPrevia &v = PreviasNaTela::instance().ganchos;
  const GanchosDaPrevia pv;
  const GanchosDaPaginaDePermissoes &g = ganchosDaPaginaDePermissoes();
  const GanchosDaPaginaDePermissoes pg;
  // The isolation diagnostic keeps its default: it is this computer's own.
  static_assert(sizeof(GanchosDaPaginaDeTarefasLongas) == 6 * kF);
  const GanchosDaPaginaDeTarefasLongas &tl = ganchosDaPaginaDeTarefasLongas();
  const GanchosDaPaginaDeTarefasLongas ptl;
  return {
      GANCHO("tarefasLongas.pagina", tl, ptl, abrirDiagnostico),
      GANCHO("tarefasLongas.pagina", tl, ptl, conversaDeCodigo),
      GANCHO("tarefasLongas.pagina", tl, ptl, conectarNuvemDaCasa),
      GANCHO("tarefasLongas.pagina", tl, ptl, comConta),
      GANCHO("tarefasLongas.pagina", tl, ptl, seguirConta),
      GANCHO("diagnostico", d, pd, escolherOndeSalvar),
      GANCHO("diagnostico", d, pd, resumoDasMissoes),
      GANCHO("diagnostico", d, pd, auditarAcoes),
      GANCHO("previa", v, pv, mostrarBarra),
      GANCHO("permissoes.pagina", g, pg, destinoPadrao),
      GANCHO("permissoes.pagina", g, pg, definirDestinoPadrao),
  };
}

bool porConstruir(const Gancho &g) {
  const QStringList &lista = vizinhosPorConstruir();
  return lista.contains(g.grupo) || lista.contains(g.grupo + QLatin1Char('.') + g.nome);
}

} // namespace

TEST_F(ProgramaLigado, TodoGanchoDeServicoConstruidoEstaLigadoEONaoConstruidoNao) {
  ASSERT_TRUE(pronto);
  QList<Gancho> todos = ganchosDeArranque(aplicativo->ganchos());
  todos << ganchosDaJanela(*aplicativo) << ganchosDoEstado(AppState::instance().vizinhos)
        << ganchosDosServicos() << ganchosDaMensagem() << ganchosDaLista() << ganchosDoSsh() << ganchosDaConexao() << ganchosDosDadosDaConta() << ganchosDasPermissoes()
        << ganchosDoZade() << ganchosDoTrilho() << ganchosDoCabecalho() << ganchosDoTurno()
        << ganchosDaLinguagem() << ganchosDosComandos() << ganchosDosAjustes() << ganchosDasExtensoes()
        << ganchosDaArea() << ganchosDoSeletor() << ganchosDoProjetoPainel() << ganchosDosDocumentos() << ganchosDaTelaDaIaLocal() << ganchosDoPainelDeTarefas() << ganchosDasPrevias()
        << ganchosDasNovidades() << ganchosDoRelatoNaTela() << ganchosDaAdministracao();
  todos << ganchosDoCompositorEDaSecao();
  QSet<QString> conhecidos;
  for (const Gancho &g : todos) {
    conhecidos << g.grupo << g.grupo + QLatin1Char('.') + g.nome;
    if (porConstruir(g))
      EXPECT_FALSE(g.ligado) << "assigned though its neighbour is listed as not built: "
                             << g.grupo.toStdString() << "." << g.nome.toStdString();
    else
      EXPECT_TRUE(g.ligado) << "left at its default: " << g.grupo.toStdString() << "."
                            << g.nome.toStdString();
  }
  for (const QString &v : vizinhosPorConstruir())
    EXPECT_TRUE(conhecidos.contains(v)) << "no such hook group: " << v.toStdString();
}

// The administration entries of the rail and the settings hub: the
// screens of this version, to an administrator only; the rail opens one as
// the layout's page "admin-" and its untranslated title.
TEST_F(ProgramaLigado, AtalhosDaAdministracaoSoParaAdministradores) {
  ASSERT_TRUE(pronto);
  AppState &s = AppState::instance();
  const std::optional<QbAccount> antes = s.conta;
  QbAccount c;
  c.email = QStringLiteral("chefe@vexora.example.org");
  c.role = QStringLiteral("user");
  s.conta = c;
  const GanchosDoTrilho &trilho = TrilhoDoApp::atual()->ganchos();
  const GanchosDosAjustes &ajustes = ServicosDosAjustes::instance().ganchos;
  EXPECT_TRUE(trilho.conta.atalhosAdministracao().isEmpty());
  EXPECT_TRUE(ajustes.conta.atalhosAdministracao().isEmpty());
  c.role = QStringLiteral("Admin");
  s.conta = c;
  const auto noTrilho = trilho.conta.atalhosAdministracao();
  ASSERT_EQ(noTrilho.size(), 12);
  EXPECT_EQ(noTrilho[0].titulo, QStringLiteral("Visão geral"));
  EXPECT_EQ(noTrilho[1].titulo, QStringLiteral("Gerenciamento de contas"));
  EXPECT_EQ(noTrilho[2].titulo, QStringLiteral("Cobranças"));
  EXPECT_EQ(noTrilho[3].titulo, QStringLiteral("Relatos"));
  EXPECT_EQ(noTrilho[4].titulo, QStringLiteral("Qualidade das respostas"));
  EXPECT_EQ(noTrilho[11].titulo, QStringLiteral("Runtime"));
  const auto nosAjustes = ajustes.conta.atalhosAdministracao();
  ASSERT_EQ(nosAjustes.size(), 12);
  EXPECT_EQ(nosAjustes[5].pagina, QStringLiteral("qrc:/qt/qml/Vexora/Operacoes/PainelAdminPage.qml"));
  // The panel's entries name their section, the others none.
  EXPECT_EQ(nosAjustes[5].secao, QStringLiteral("mcps"));
  EXPECT_EQ(nosAjustes[11].secao, QStringLiteral("runtime"));
  EXPECT_TRUE(nosAjustes[0].secao.isEmpty());
  EXPECT_EQ(nosAjustes[0].pagina, QStringLiteral("qrc:/qt/qml/Vexora/Admin/AdminHubPage.qml"));
  EXPECT_EQ(nosAjustes[3].pagina, QStringLiteral("qrc:/qt/qml/Vexora/Operacoes/RelatosAdminPage.qml"));
  EXPECT_TRUE(trilho.destinos.abrirTela(QStringLiteral("admin-Relatos")));
  EXPECT_EQ(ControleDaTela::atual().paginaNoLayout(), QStringLiteral("admin-Relatos"));
  EXPECT_TRUE(trilho.destinos.abrirTela(QStringLiteral("admin-Visão geral")));
  EXPECT_EQ(ControleDaTela::atual().paginaNoLayout(), QStringLiteral("admin-Visão geral"));
  ControleDaTela::atual().fecharPagina();
  s.conta = antes;
}

// Start-up writes the scene graph's environment before the database's thread
// starts, which reads the environment as it opens.
// The updater of the program: start-up's two hooks installed, the build's
// version, and the build number as built (the transports' is reduced).
TEST_F(ProgramaLigado, AtualizadorComOsGanchosDoArranqueEONumeroDoBuildInteiro) {
  ASSERT_TRUE(pronto);
  const Updater &u = Updater::instance();
  EXPECT_TRUE(static_cast<bool>(u.trabalhoEmAndamento));
  EXPECT_TRUE(static_cast<bool>(u.antesDaTroca));
  EXPECT_FALSE(u.trabalhoEmAndamento());
  EXPECT_EQ(u.config().versaoAtual, QStringLiteral(VEXORA_VERSAO));
  EXPECT_EQ(u.config().buildAtual, QStringLiteral(VEXORA_BUILD).toLongLong());
  // A build without the maker's key looks for nothing.
  EXPECT_EQ(u.disponivel(), !u.config().chaves.isEmpty());
}

TEST_F(ProgramaLigado, OAmbienteEEscritoAntesDeOBancoGanharSeuFio) {
  ASSERT_TRUE(pronto);
  EXPECT_EQ(ambienteAoAbrirOBanco, int(std::size(variaveisDoQuadro)));
}

// The program's end waits for the shared pool's workers, which read statics
// the end would otherwise destroy under them.
TEST_F(ProgramaLigado, OFimEsperaOsTrabalhadoresDoPool) {
  ASSERT_TRUE(pronto);
  std::atomic<bool> comecou = false, terminou = false;
  QSemaphore solta;
  QThreadPool::globalInstance()->start([&] {
    comecou = true;
    solta.acquire();
    terminou = true;
  });
  while (!comecou) QThread::yieldCurrentThread();
  std::thread fim([] { vexoraEncerrar(); });
  solta.release();
  fim.join();
  EXPECT_TRUE(terminou);
}

// The list of the shipped program reads the program's database and opens
// what it lists in the application state.
TEST_F(ProgramaLigado, ListaLeOBancoDoProgramaEAbreNoEstado) {
  ASSERT_TRUE(pronto);
  ListaDeConversas *lista = ListaDeConversas::atual();
  ASSERT_TRUE(lista);
  Conversation c;
  c.id = QStringLiteral("da-lista");
  c.title = QStringLiteral("Da lista");
  c.createdAt = c.updatedAt = QDateTime::currentMSecsSinceEpoch();
  rodar(Db::instance().upsertConversation(c));
  Message m;
  m.id = QStringLiteral("da-lista-m");
  m.conversationId = c.id;
  m.role = QStringLiteral("user");
  m.parts = {ContentPart::text(QStringLiteral("oi"))};
  rodar(Db::instance().upsertMessage(m));
  rodar(lista->recarregar());
  bool listada = false;
  for (const auto &e : lista->entradas()) listada = listada || e.conversa.id == c.id;
  EXPECT_TRUE(listada);
  lista->abrir(c.id);
  EXPECT_TRUE(QTest::qWaitFor([] {
    return AppState::instance().current && AppState::instance().current->id == QLatin1String("da-lista");
  }, 5000));
}

// The work area follows the program's current conversation, its panels
// load the program's own views, and a conversation the list deletes takes
// its layout with it.
TEST_F(ProgramaLigado, AreaDeTrabalhoSegueAConversaEPerdeOLayoutDaApagada) {
  ASSERT_TRUE(pronto);
  AreaTrabalho &area = AreaTrabalho::instance();
  QQmlEngine motor;
  prepararMotorQml(motor);
  for (const char *tipo : {"terminal", "resumo", "tarefas", "projeto", "arquivo", "biblioteca"}) {
    const QUrl url(area.conteudoDe(QString::fromLatin1(tipo)));
    QQmlComponent c(&motor, url);
    EXPECT_TRUE(c.isReady()) << tipo << ": " << c.errorString().toStdString();
  }
  // The tasks panel's "Automações" tab holds the program's automations
  // panel, given what the tab gives it.
  QQmlComponent automacoes(&motor, ServicosDoPainelDeTarefas::instance().ganchos.automacoes.painel());
  ASSERT_TRUE(automacoes.isReady()) << automacoes.errorString().toStdString();
  std::unique_ptr<QObject> painelDeAutomacoes(automacoes.createWithInitialProperties(
      {{QStringLiteral("conversaId"), QStringLiteral("c1")}, {QStringLiteral("mostrarTodas"), false}}));
  ASSERT_TRUE(painelDeAutomacoes) << automacoes.errorString().toStdString();
  EXPECT_EQ(painelDeAutomacoes->objectName(), QStringLiteral("AutomacoesPainel"));

  Conversation c;
  c.id = QStringLiteral("da-area");
  c.title = QStringLiteral("Da área");
  c.codigo = true;
  c.createdAt = c.updatedAt = QDateTime::currentMSecsSinceEpoch();
  rodar(Db::instance().upsertConversation(c));
  rodar(AppState::instance().openConversation(c.id));
  ASSERT_EQ(area.conversaId(), c.id);
  EXPECT_TRUE(area.painelPermitido(Painel::terminal)) << "a coding conversation allows the dock";
  area.mostrarPainelEm(Painel::resumo);
  ASSERT_TRUE(area.porConversa().contains(c.id));

  ListaDeConversas *lista = ListaDeConversas::atual();
  ASSERT_TRUE(lista);
  ASSERT_TRUE(rodar(lista->apagar(c.id)));
  EXPECT_FALSE(area.porConversa().contains(c.id));
}

// The turn's attachments and the agent's file reads go through the document
// readers: a PDF's text, its reason when it has none, the model's wrapping,
// and a read document whose stored text is gone read again from its copy.
TEST_F(ProgramaLigado, DocumentosLidosPelosLeitoresDoPrograma) {
  ASSERT_TRUE(pronto);
  const auto &ler = Ferramentas::instance().ganchos.lerDocumento;
  ASSERT_TRUE(ler);
  const QByteArray pdf = "%PDF-1.4\n1 0 obj\n<< >>\nstream\nBT (texto do pdf) Tj ET\nendstream\nendobj\n";
  EXPECT_EQ(rodar(ler(QStringLiteral("pdf"), pdf)), QStringLiteral("texto do pdf"));
  try {
    rodar(ler(QStringLiteral("pdf"), QByteArray("%PDF-1.4 nada")));
    ADD_FAILURE() << "a PDF with no objects read";
  } catch (const std::exception &e) {
    EXPECT_STREQ(e.what(), "não consegui abrir o miolo do arquivo");
  }
  const VizinhosDoTurno &t = MotorDeTurno::instance().vizinhos;
  EXPECT_EQ(t.documentoParaOModelo(QStringLiteral("a.pdf"), QStringLiteral("oi")),
            QStringLiteral("[Documento anexado: a.pdf]\noi\n[fim do documento: a.pdf]"));
  QTemporaryDir d;
  QFile f(d.filePath(QStringLiteral("nota.md")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("# Nota\r\n\r\n\r\ncorpo  \r\n");
  f.close();
  EXPECT_EQ(rodar(t.lerDocumento(f.fileName())), std::optional<QString>(QStringLiteral("# Nota\n\ncorpo")));
  EXPECT_EQ(rodar(t.lerDocumento(d.filePath(QStringLiteral("sumiu.pdf")))), std::nullopt);

  // Notebooks: read cell by cell, edited by their own tool.
  const auto &notebook = Ferramentas::instance().ganchos.renderizarNotebook;
  ASSERT_TRUE(notebook);
  EXPECT_TRUE(notebook(QStringLiteral(R"({"nbformat": 4, "nbformat_minor": 4, "cells": [], "metadata": {}})"))
                  .value_or(QString())
                  .startsWith(QStringLiteral("[Notebook Jupyter com 0 célula(s).")));
  EXPECT_EQ(notebook(QStringLiteral("{")), std::nullopt);
  EXPECT_TRUE(Ferramentas::instance().temRamo(QStringLiteral("editar_notebook")));
}

// The notes vault through the program's dispatcher, gate and offered
// tools, and the import page in the settings hub.
TEST_F(ProgramaLigado, CofreDeNotasPeloDespachanteEImportacaoNosAjustes) {
  ASSERT_TRUE(pronto);
  EXPECT_EQ(ServicosDosAjustes::instance().paginaDe(QStringLiteral("importar")),
            QStringLiteral("qrc:/qt/qml/Vexora/Documentos/ImportarPage.qml"));
  QTemporaryDir d;
  QDir().mkpath(d.filePath(QStringLiteral(".obsidian")));
  QFile nota(d.filePath(QStringLiteral("Ideias.md")));
  ASSERT_TRUE(nota.open(QIODevice::WriteOnly));
  nota.write("plano da obra");
  nota.close();
  CofreObsidian &cofre = CofreObsidian::instance();
  rodar(cofre.definir(QStringLiteral("notas"), d.path()));
  EXPECT_TRUE(Store::instance().cofreObsidian().contains(QStringLiteral("\"notas\"")));
  auto nomes = [] {
    QStringList r;
    for (const FerramentaSpec &f : MotorDeTurno::instance().vizinhos.ferramentasExtras(Conversation())) r << f.nome;
    return r;
  };
  EXPECT_TRUE(nomes().contains(QStringLiteral("obsidian_buscar")));
  EXPECT_TRUE(ferramentaTemEfeito(QStringLiteral("obsidian_criar")));
  EXPECT_FALSE(ferramentaTemEfeito(QStringLiteral("obsidian_ler")));
  ContextoDaChamada contexto;
  Acao a = rodar(Ferramentas::instance().executar(QStringLiteral("obsidian_ler"), Json{{"caminho", "Ideias"}}, contexto));
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.texto, QStringLiteral("plano da obra"));
  // A write waits for the person's answer through the gate.
  Permissoes &p = Permissoes::instance();
  const auto perguntar = p.aoPedirAutorizacao;
  bool resposta = false;
  QStringList pedidos;
  p.aoPedirAutorizacao = [&](Capacidade c, QString pedido) -> QCoro::Task<std::optional<bool>> {
    if (c == Capacidade::obsidian) pedidos << pedido;
    co_return resposta;
  };
  const Json criar{{"caminho", "Nova"}, {"conteudo", "texto novo"}};
  a = rodar(Ferramentas::instance().executar(QStringLiteral("obsidian_criar"), criar, contexto));
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.resumo, QStringLiteral("Recusado no Obsidian"));
  EXPECT_FALSE(QFileInfo::exists(d.filePath(QStringLiteral("Nova.md"))));
  resposta = true;
  a = rodar(Ferramentas::instance().executar(QStringLiteral("obsidian_criar"), criar, contexto));
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.texto, QStringLiteral("Gravado e conferido em \"Nova.md\"."));
  EXPECT_EQ(pedidos.size(), 2);
  p.aoPedirAutorizacao = perguntar;
  // Denied, the vault offers nothing.
  const Permissao antes = p.de(Capacidade::obsidian);
  rodar(p.definir(Capacidade::obsidian, Permissao::negar));
  EXPECT_FALSE(nomes().contains(QStringLiteral("obsidian_buscar")));
  rodar(p.definir(Capacidade::obsidian, antes));
  rodar(cofre.desconectar());
  EXPECT_FALSE(nomes().contains(QStringLiteral("obsidian_buscar")));
  EXPECT_TRUE(Store::instance().cofreObsidian().isEmpty());
}

// What the wired hooks do, through the services that read them.
TEST_F(ProgramaLigado, GanchosLigadosAgem) {
  ASSERT_TRUE(pronto);
  // The state's memory service is the process's, over the program's store
  // and database.
  ASSERT_EQ(AppState::instance().cerebro, &Cerebro::instance());
  EXPECT_EQ(&Cerebro::instance().db, &Db::instance());
  EXPECT_EQ(&Cerebro::instance().store, &Store::instance());

  // The transports, the reports and the log carry the program's version.
  EXPECT_EQ(versaoDoApp(), QStringLiteral(VEXORA_VERSAO));
  EXPECT_EQ(aplicativo->arranque().versaoNome(), QStringLiteral(VEXORA_VERSAO));
  EXPECT_EQ(RelatoAutomatico::instance().versao(),
            QStringLiteral(VEXORA_VERSAO "+") + QString::number(buildDoApp()));
  EXPECT_FALSE(RelatoAutomatico::instance().rodandoSobTeste());  // the program's own binding
  // The main window starts the team's access state and then its inbox.
  EXPECT_TRUE(EquipeEstado::instance().ligado);
  EXPECT_TRUE(CaixaDaEquipe::instance().ligada);
  EXPECT_TRUE(SalaNaTela::ganchos().abrirPagina);
  EXPECT_TRUE(SalaNaTela::ganchos().escolherArquivo);
  EXPECT_TRUE(SalaNaTela::ganchos().copiar);
  EXPECT_TRUE(PessoasNaTela::copiar());
  EXPECT_TRUE(SalaNaTela::ganchos().abrirNoNavegador);
  // The room photo asks the window's picker for one image.
  ASSERT_TRUE(SalaNaTela::ganchos().escolherImagem);
  {
    auto escolha = SalaNaTela::ganchos().escolherImagem();
    EXPECT_TRUE(ControleDaTela::atual().umArquivoSo());
    ASSERT_EQ(ControleDaTela::atual().tiposDosArquivos().size(), 1);
    EXPECT_TRUE(ControleDaTela::atual().tiposDosArquivos()[0].endsWith(u"(*.png *.jpg *.jpeg *.webp)"));
    ControleDaTela::atual().responderArquivos({});
    EXPECT_EQ(rodar(std::move(escolha)), std::nullopt);
  }

  // A model call's status reaches the classification and the sync texts.
  struct Caso {
    int status;
    TipoFalhaOperacional tipo;
    const char *codigo;
  };
  for (const Caso &c : {Caso{403, TipoFalhaOperacional::credencial, "credencial_rejeitada"},
                        Caso{429, TipoFalhaOperacional::transporte, "limite_temporario"},
                        Caso{503, TipoFalhaOperacional::modelo, "modelo_indisponivel"}}) {
    const auto f = classificarFalhaOperacional(
        std::make_exception_ptr(LlmException(QStringLiteral("Falha HTTP"), c.status)));
    EXPECT_EQ(f.tipo, c.tipo) << c.status;
    EXPECT_EQ(f.codigo, QString::fromLatin1(c.codigo)) << c.status;
  }
  EXPECT_EQ(textoDaFalhaDeSync(std::make_exception_ptr(LlmException(QStringLiteral("x"), 401))),
            QStringLiteral("Sua sessão expirou. Entre de novo na conta para sincronizar."));
  EXPECT_TRUE(falhaDeRede(std::make_exception_ptr(
      LlmException(QStringLiteral("sem rede"), std::nullopt, QStringLiteral("rede")))));
  EXPECT_EQ(RelatoAutomatico::tipoDoErroSolto(
                std::make_exception_ptr(LlmException(QStringLiteral("x"), 502))),
            QStringLiteral("rede"));
  EXPECT_EQ(RelatoAutomatico::tipoDoErroSolto(
                std::make_exception_ptr(LlmException(QStringLiteral("x"), 404))),
            QStringLiteral("crash"));

  // The house service's device header reads the stored device id.
  rodar(Store::instance().setIdAparelho(QStringLiteral("aparelho-7")));
  EXPECT_EQ(OpenAiCompat::idDoAparelho()(), QStringLiteral("aparelho-7"));

  // "Novo chat" reaches the application state.
  AppState &s = AppState::instance();
  const Conversation c = rodar(s.newConversation(std::nullopt, std::nullopt, false));
  ASSERT_TRUE(s.current);
  EXPECT_EQ(aplicativo->estado.tituloDaConversa(c.id), c.title);

  // The message view's rating and block edit reach the state and the
  // program's database.
  Message r;
  r.id = QStringLiteral("resposta-avaliada");
  r.conversationId = c.id;
  r.role = QStringLiteral("assistant");
  r.parts << ContentPart::text(QStringLiteral("Rascunho:\n```email\nOlá\n```"));
  r.createdAt = r.updatedAt = nowMs();
  rodar(Db::instance().upsertMessage(r));
  rodar(s.openConversation(c.id));
  GanchosDaMensagem &m = ServicosDaMensagem::instance().ganchos;
  EXPECT_TRUE(rodar(m.estado.avaliarResposta(r, QStringLiteral("down"), QStringLiteral("unclear"))));
  EXPECT_TRUE(rodar(m.estado.editarBlocoDeTexto(QStringLiteral("Olá"), c.id, r.id, QStringLiteral("Oi"), 0)));
  const Message guardada = rodar(Db::instance().listMessages(c.id)).last();
  EXPECT_EQ(guardada.avaliacaoResposta(), QStringLiteral("down"));
  EXPECT_EQ(guardada.text(), QStringLiteral("Rascunho:\n```email\nOi\n```"));

  // A message one conversation sends into another reaches the engine's
  // queue (an unknown target is refused there), and the tool that sends it
  // is the dispatcher's.
  EXPECT_EQ(rodar(s.vizinhos.motor.enfileirarRecado(QStringLiteral("nao-existe"), QStringLiteral("oi"),
                                                    OrigemDoRecado{c.id, QString()})),
            ResultadoEnvio::vazio);
  EXPECT_TRUE(Ferramentas::instance().temRamo(QStringLiteral("mandar_para_outro_zade")));

  aplicativo->estado.novoZade();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !s.current; }, 10000));

  // The chat page reads the same state and rebuilds on its notifications;
  // its pages open in the root view's layout.
  GanchosDoZade &z = ServicosDoZade::instance().ganchos;
  const Conversation outra = rodar(s.newConversation(std::nullopt, std::nullopt, false));
  ASSERT_TRUE(z.estado.conversaAtual());
  EXPECT_EQ(z.estado.conversaAtual()->id, outra.id);
  EXPECT_EQ(z.estado.configurado(), s.configured());
  EXPECT_EQ(z.estado.porQueNaoDaParaConversar(), s.porQueNaoDaParaConversar());
  EXPECT_EQ(z.preferencias.enviarComEnter(), Store::instance().sendOnEnter());
  int reconstrucoes = 0;
  QObject contexto;
  QObject::connect(&ServicosDoZade::instance(), &ServicosDoZade::mudou, &contexto, [&] { ++reconstrucoes; });
  s.notifyListeners();
  EXPECT_EQ(reconstrucoes, 1);
  z.telas.abrirTela(QStringLiteral("ajustes"));
  EXPECT_EQ(ControleDaTela::atual().paginaNoLayout(), QStringLiteral("ajustes"));
  ControleDaTela::atual().fecharPagina();
  EXPECT_EQ(&ServicosDaConta::instance().ganchos.estado(), &s);
}

// Start-up loads the executors and their history and reconciles at once:
// each execution a killed run left unaccepted is submitted exactly once and
// followed to its end, but not the one whose executor's token the vault
// lacks, which sends nothing. The paired channel waits for a signed-in
// account.
TEST_F(ProgramaLigado, ExecucaoInterrompidaSegueNaPartidaSeguinteUmaVezSo) {
  ASSERT_TRUE(pronto);
  ASSERT_NE(executor, nullptr);
  AppState &s = AppState::instance();
  EXPECT_TRUE(s.reconciliacaoLigada());
  ASSERT_EQ(CatalogoExecutoresExternos::instance().itens().size(), 2);
  ExecucoesExternas &h = ExecucoesExternas::instance();
  auto registro = [&h](const char *id) {
    for (const RegistroExecucaoExterna &r : h.registros())
      if (r.localId == QString::fromLatin1(id)) return r;
    return RegistroExecucaoExterna();
  };
  // The 10 s timer may run a pass of its own meanwhile; passes never overlap.
  for (int i = 0; i < 6 && registro("exec-maquina-local").state != EstadoExecucaoExterna::concluida; ++i) {
    (void)QTest::qWaitFor([&] { return !h.reconciliando(); }, 5000);
    rodar(s.vizinhos.ferramentas.reconciliarExecucoesExternas());
  }
  const RegistroExecucaoExterna r = registro("exec-maquina-local");
  EXPECT_EQ(r.state, EstadoExecucaoExterna::concluida);
  EXPECT_FALSE(r.remoteId.isEmpty());
  EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
  EXPECT_EQ(executor->pedidosDe(QStringLiteral("execution.submit")), 1);
  EXPECT_EQ(executor->pedidosDe(QStringLiteral("execution.artifacts")), 1);
  for (const ExecutorFalso::Pedido &p : executor->pedidos()) {
    EXPECT_TRUE(p.autorizacao.isEmpty());
    if (p.metodo == u"execution.submit") {
      EXPECT_EQ(p.corpo.value(QStringLiteral("execution")).toObject().value(QStringLiteral("id")).toString(),
                QStringLiteral("exec-maquina-local"));
    }
  }
  const RegistroExecucaoExterna semToken = registro("exec-sem-token");
  EXPECT_TRUE(semToken.remoteId.isEmpty());
  EXPECT_EQ(semToken.error, QStringLiteral("Credencial do executor indisponível no cofre."));
  QFile arquivo(h.arquivo());
  ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
  EXPECT_TRUE(arquivo.readAll().contains("\"concluida\""));

  const PareamentoExecutorDoLink link{QStringLiteral("pair-0123456789abcdef0123456789abcdef"),
                                      QString(40, u's'), QStringLiteral("c1")};
  EXPECT_FALSE(rodar(aplicativo->executores.aceitarPareamentoExecutor(link)));
  EXPECT_FALSE(s.canalExecutorLigado());
}

// The rail of the shipped program reads the state's account, opens the
// screens this version has in the root view, says so for the others, and
// never hands the launcher an address that is not a web one.
TEST_F(ProgramaLigado, TrilhoAbreAsTelasQueExistemEDizQueAsOutrasNao) {
  ASSERT_TRUE(pronto);
  TrilhoDoApp *t = TrilhoDoApp::atual();
  ASSERT_TRUE(t);
  ControleDaTela &tela = ControleDaTela::atual();
  QSignalSpy barras(&tela, &ControleDaTela::mostrarBarra);
  QSignalSpy mudou(t, &TrilhoDoApp::mudou);

  AppState &s = AppState::instance();
  s.conta = QbAccount::fromJson(*json::ler(QStringLiteral(R"j({"name":"Ana","plan":"free"})j")));
  s.notifyListeners();
  EXPECT_GE(mudou.count(), 1);
  EXPECT_EQ(t->nomeDaConta(), QStringLiteral("Ana"));
  EXPECT_EQ(t->selo(), QStringLiteral("grátis"));
  EXPECT_EQ(t->ligada(), s.syncProvider().has_value());
  s.conta.reset();
  s.notifyListeners();

  t->acionar(QStringLiteral("ajustes"));
  EXPECT_EQ(tela.paginaNoLayout(), QStringLiteral("ajustes"));
  EXPECT_EQ(t->destinoDaPagina(tela.paginaNoLayout()), QStringLiteral("ajustes"));
  t->acionar(QStringLiteral("inicio"));
  EXPECT_EQ(tela.paginaNoLayout(), QString());
  t->escolherNoMenuDaLista(QStringLiteral("ajustes"));
  EXPECT_EQ(tela.paginaNoLayout(), QStringLiteral("ajustes"));
  t->escolherNoMenuDaLista(QStringLiteral("automacoes"));
  EXPECT_EQ(tela.paginaNoLayout(), QStringLiteral("automacoes"));
  // The list's "Meu perfil": the profile as a page of its own.
  t->escolherNoMenuDaLista(QStringLiteral("perfil"));
  EXPECT_EQ(tela.paginaNoLayout(), QStringLiteral("perfil"));
  EXPECT_EQ(ServicosDosAjustes::instance().paginaDe(QStringLiteral("perfil")),
            QStringLiteral("qrc:/qt/qml/Vexora/Conta/ProfilePage.qml"));
  EXPECT_EQ(ServicosDosAjustes::instance().paginaDe(QStringLiteral("creditos")),
            QStringLiteral("qrc:/qt/qml/Vexora/Conta/CreditosPage.qml"));
  // The rail account menu's profile, usage and help open the hub on them.
  for (const auto &[item, pagina] : {std::pair{"perfil", "ajustes-perfil"}, {"uso", "ajustes-uso"},
                                     {"ajuda", "ajustes-descobrir"}}) {
    t->escolherNaConta(QString::fromLatin1(item));
    EXPECT_EQ(tela.paginaNoLayout(), QString::fromLatin1(pagina)) << item;
  }
  tela.fecharPagina();
  // The hub's permissions destination opens the permissions page itself.
  EXPECT_EQ(ServicosDosAjustes::instance().paginaDe(QStringLiteral("permissoes")),
            QStringLiteral("qrc:/qt/qml/Vexora/Permissoes/PermissoesPage.qml"));
  EXPECT_EQ(ServicosDosAjustes::instance().paginaDe(QStringLiteral("memoria")),
            QStringLiteral("qrc:/qt/qml/Vexora/Config/MemoriaPage.qml"));
  EXPECT_EQ(ServicosDosAjustes::instance().paginaDe(QStringLiteral("ssh")),
            QStringLiteral("qrc:/qt/qml/Vexora/Ssh/ConexoesNoHub.qml"));
  // The library opens in the layout from the rail and the list's menu, and
  // as the hub's page.
  t->acionar(QStringLiteral("biblioteca"));
  EXPECT_EQ(tela.paginaNoLayout(), QStringLiteral("biblioteca"));
  tela.fecharPagina();
  t->escolherNoMenuDaLista(QStringLiteral("biblioteca"));
  EXPECT_EQ(tela.paginaNoLayout(), QStringLiteral("biblioteca"));
  tela.fecharPagina();
  EXPECT_EQ(ServicosDosAjustes::instance().paginaDe(QStringLiteral("biblioteca")),
            QStringLiteral("qrc:/qt/qml/Vexora/Documentos/BibliotecaNoPainel.qml"));
  EXPECT_EQ(barras.count(), 0);

  // The connections page opens in the layout from the rail.
  t->acionar(QStringLiteral("conexoes"));
  EXPECT_EQ(tela.paginaNoLayout(), QStringLiteral("conexoes"));
  tela.fecharPagina();
  EXPECT_EQ(barras.count(), 0);
  t->acionar(QStringLiteral("personalizar"));
  EXPECT_EQ(tela.paginaNoLayout(), QStringLiteral("personalizar"));
  tela.fecharPagina();
  EXPECT_EQ(barras.count(), 0);
  // The team hub: on the rail only while the service offers it, marked by
  // what waits, read again whenever the access state notifies; it opens in
  // the layout, also from a notice with its team.
  EquipeEstado &equipe = EquipeEstado::instance();
  auto pontoDaEquipe = [t]() -> std::optional<bool> {
    for (const QVariant &d : t->destinos())
      if (d.toMap().value(QStringLiteral("destino")).toString() == u"equipe") return d.toMap().value(QStringLiteral("ponto")).toBool();
    return std::nullopt;
  };
  EXPECT_FALSE(pontoDaEquipe());
  const int antes = int(mudou.count());
  equipe.visivel = true;
  equipe.convites = {ConviteEquipe{QStringLiteral("c1"), QStringLiteral("Time"), QStringLiteral("Ana"), QStringLiteral("k")}};
  Q_EMIT equipe.mudou();
  EXPECT_GT(mudou.count(), antes);
  EXPECT_EQ(pontoDaEquipe(), true);
  equipe.convites.clear();
  Q_EMIT equipe.mudou();
  EXPECT_EQ(pontoDaEquipe(), false);
  t->acionar(QStringLiteral("equipe"));
  EXPECT_EQ(tela.paginaNoLayout(), QStringLiteral("equipe"));
  EXPECT_EQ(barras.count(), 0);
  tela.fecharPagina();
  DestinoDoAviso paraEquipe;
  paraEquipe.tipo = TipoDeDestino::equipe;
  paraEquipe.equipeId = QStringLiteral("e1");
  rodar(abrirDestinoDoAviso(paraEquipe));
  EXPECT_EQ(tela.paginaNoLayout(), QStringLiteral("equipe"));
  tela.fecharPagina();
  // The messenger's inbox opens in the layout from the rail and from a
  // notice's link on its conversation.
  t->acionar(QStringLiteral("mensagens"));
  EXPECT_EQ(tela.paginaNoLayout(), QStringLiteral("mensagens"));
  EXPECT_EQ(barras.count(), 0);
  tela.fecharPagina();
  DestinoDoAviso paraMensagens;
  paraMensagens.tipo = TipoDeDestino::mensagens;
  paraMensagens.contaMensageiro = QStringLiteral("whatsapp:1");
  paraMensagens.contato = QStringLiteral("5511911110000");
  rodar(abrirDestinoDoAviso(paraMensagens));
  EXPECT_EQ(tela.paginaNoLayout(), QStringLiteral("mensagens"));
  EXPECT_EQ(barras.count(), 0);
  tela.fecharPagina();
  // Signing out empties it and the destination goes.
  equipe.limpar();
  EXPECT_FALSE(pontoDaEquipe());
  EXPECT_EQ(barras.count(), 0);
  for (const char *e : {"file:///etc/passwd", "javascript:alert(1)"}) {
    EXPECT_FALSE(t->abrirEndereco(QString::fromLatin1(e))) << e;
    ASSERT_EQ(barras.count(), 1) << e;
    EXPECT_EQ(barras.takeFirst()[0].toString(), QStringLiteral("Não consegui abrir este endereço."));
  }
}


// The shipped program answers a message through the OpenAI-compatible
// transport, with the turn engine behind the state's hooks.
TEST_F(ProgramaLigado, UmaMensagemEhRespondidaPeloTransporte) {
  ASSERT_TRUE(pronto);
  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  servidor.definirPadrao(QStringLiteral("chat"),
                         modelos::ServidorDeModelos::fixture(QStringLiteral("texto_simples")));
  AppState &s = AppState::instance();
  ProviderProfile p = provedorLocal(servidor, QStringLiteral("substituto"));
  const Conversation c = rodar(s.newConversation(std::nullopt, p, false));
  EXPECT_EQ(rodar(s.send(QStringLiteral("Oi"))), ResultadoEnvio::enviado);
  const QList<Message> l = rodar(Db::instance().listMessages(c.id));
  ASSERT_EQ(l.size(), 2);
  EXPECT_EQ(l[1].status, QStringLiteral("completed"));
  EXPECT_EQ(l[1].text(), QStringLiteral("Olá! Como posso ajudar você hoje? 🙂"));
  EXPECT_EQ(servidor.ultimo().cabecalho("Authorization"), QByteArray("Bearer chave-local"));
}

// The personality saved on its page opens the next turn of an older
// conversation, and the agent profiles of the account reach the prompt
// exactly when delegation is offered.
TEST_F(ProgramaLigado, PersonalidadeEPerfisChegamAoPromptDoTurno) {
  ASSERT_TRUE(pronto);
  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  servidor.definirPadrao(QStringLiteral("chat"), modelos::ServidorDeModelos::fixture(QStringLiteral("texto_simples")));
  AppState &s = AppState::instance();
  ProviderProfile p = provedorLocal(servidor, QStringLiteral("personalidade"));
  auto sistemas = [&] {
    QStringList r;
    for (const auto &pedido : servidor.pedidos()) {
      const Json corpo = pedido.json();
      if (!corpo.is_object() || !corpo.contains("messages") || corpo["messages"].empty()) continue;
      const Json &m = corpo["messages"][0];
      if (m.value("role", "") == "system" && m["content"].is_string()) r << json::qs(m["content"].get<std::string>());
    }
    return r;
  };
  const Conversation c = rodar(s.newConversation(std::nullopt, p, false));
  ASSERT_EQ(rodar(s.send(QStringLiteral("Oi"))), ResultadoEnvio::enviado);
  ASSERT_FALSE(sistemas().isEmpty());
  EXPECT_TRUE(sistemas().first().startsWith(promptDaPersonalidade(s.store.personalidade(), s.store.personalidadePersonalizada())))
      << sistemas().first().left(200).toStdString();

  // A profile of this account: listed exactly when delegation is offered.
  PerfilAgente perfil;
  perfil.id = QStringLiteral("perfil-prompt");
  perfil.nome = QStringLiteral("Revisora");
  perfil.descricao = QStringLiteral("Revisa diffs.");
  perfil.conta = s.store.contaLocal();
  rodar(PerfisAgente::instance().salvar(perfil));

  // The page's own state, as the person uses it: two shortcuts, one twice.
  PersonalidadeState pagina;
  pagina.escolherTom(4);
  pagina.definirPrompt(QStringLiteral("Fale como colega."));
  pagina.aplicarAtalho(4);
  pagina.aplicarAtalho(4);
  pagina.aplicarAtalho(6);
  QSignalSpy salvo(&pagina, &PersonalidadeState::aviso);
  pagina.salvar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return salvo.count() > 0; }, 10000));
  EXPECT_EQ(salvo.first().first().toString(), QStringLiteral("Personalidade aplicada a todos os chats."));
  servidor.limpar();
  rodar(s.openConversation(c.id));
  ASSERT_EQ(rodar(s.send(QStringLiteral("De novo"))), ResultadoEnvio::enviado);
  // The turn's request, whatever the first turn's follow-ups sent meanwhile.
  const QString esperado = QStringLiteral(
      "Fale como colega.\n- Prefira frases e parágrafos curtos.\n"
      "- Não encerre com frases automáticas como “posso ajudar em algo mais?”.\n\n") + kFechoDaPersonalidade;
  bool achou = false, delegacao = false, perfis = false;
  for (const auto &pedido : servidor.pedidos()) {
    const Json corpo = pedido.json();
    if (!corpo.is_object() || !corpo.contains("messages") || corpo["messages"].empty()) continue;
    const Json &m = corpo["messages"][0];
    if (m.value("role", "") != "system" || !m["content"].is_string()) continue;
    const QString sistema = json::qs(m["content"].get<std::string>());
    if (!sistema.startsWith(esperado)) continue;
    achou = true;
    if (corpo.contains("tools"))
      for (const Json &t : corpo["tools"])
        delegacao = delegacao || t["function"].value("name", "") == "delegar_em_segundo_plano";
    perfis = sistema.contains(QStringLiteral(
        "Perfis de trabalhadores disponíveis para esta conversa:\n- Revisora (perfil: perfil-prompt): Revisa diffs."));
  }
  EXPECT_TRUE(achou) << sistemas().join(u'|').left(400).toStdString();
  EXPECT_EQ(perfis, delegacao);
  EXPECT_TRUE(rodar(PerfisAgente::instance().remover(perfil.id)));
  rodar(s.store.setPersonalidade(TomPersonalidade::amigavel));
}

// "Vou codar" in the program's window: the fork, then the root view's folder
// picker (answered here as a person would), and the folder is the open
// project and the conversation's; the folder request gives way to the
// composer.
TEST_F(ProgramaLigado, VouCodarAbreAPastaEscolhidaComoProjetoDaConversa) {
  ASSERT_TRUE(pronto);
  AppState &s = AppState::instance();
  ProviderProfile p;
  p.id = QStringLiteral("codar");
  p.name = QStringLiteral("Servidor local");
  p.baseUrl = QStringLiteral("http://127.0.0.1:9/v1");
  p.model = QStringLiteral("m1");
  rodar(s.saveProvider(p));
  rodar(s.setActiveProvider(p.id));
  rodar(s.novoZade());
  QQuickWindow *w = aplicativo->janela() ? aplicativo->janela()->janela() : nullptr;
  ASSERT_TRUE(w);
  auto item = [&](const char *nome) { return tela::itemVisivel(w, QString::fromLatin1(nome)); };
  ASSERT_TRUE(QTest::qWaitFor([&] { return item("escolha-codar") != nullptr; }, 5000));

  const QString pasta = raiz->filePath(QStringLiteral("obra"));
  QDir().mkpath(pasta);
  ControleDaTela &controle = aplicativo->controle();
  QStringList pedidos;
  QObject::connect(&controle, &ControleDaTela::pedirPasta, &controle, [&](const QString &titulo) {
    pedidos << titulo;
    controle.responderPasta(QUrl::fromLocalFile(pasta));
  }, Qt::QueuedConnection);
  ASSERT_TRUE(tela::clicar(w, item("escolha-codar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return s.current && s.current->projeto == u"obra"; }, 5000));
  EXPECT_EQ(pedidos.size(), 1);
  EXPECT_TRUE(s.current->codigo);
  ASSERT_TRUE(Projetos::instance().atual);
  EXPECT_EQ(Projetos::instance().atual->caminho, pasta);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !item("pedidoDePasta") && item("compositor-seletor-modelo"); }, 3000));
  rodar(s.definirProjetoDaConversa(QString()));
  rodar(Projetos::instance().irPara(QString()));
}

// The gates the tools reach are the program's permission service, loaded at
// start-up; an "ask" gate reaches the person through the root view's dialog,
// and the answer goes back to the check.
TEST_F(ProgramaLigado, PortasDasFerramentasSaoAsDoProgramaEPerguntamNaJanela) {
  ASSERT_TRUE(pronto);
  Permissoes &p = Permissoes::instance();
  GanchosDePermissoes &g = ganchosDePermissoes();
  EXPECT_EQ(g.de(QStringLiteral("terminal_local")), QStringLiteral("negar"));  // the factory value, loaded
  EXPECT_EQ(g.de(QStringLiteral("agentes")), QStringLiteral("permitir"));
  EXPECT_EQ(g.de(QStringLiteral("porta_que_nao_existe")), QStringLiteral("negar"));

  rodar(p.definir(Capacidade::terminalLocal, Permissao::perguntar));
  PedidosDeAutorizacao &pedidos = PedidosDeAutorizacao::instance();
  std::optional<bool> resposta;
  QCoro::connect(g.autorizar(QStringLiteral("terminal_local"), QStringLiteral("make test")), aplicativo,
                 [&](bool r) { resposta = r; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return pedidos.quantidade() == 1; }, 5000));
  EXPECT_EQ(pedidos.data(pedidos.index(0), PedidosDeAutorizacao::TextoRole).toString(), QStringLiteral("make test"));
  pedidos.responder(pedidos.data(pedidos.index(0), PedidosDeAutorizacao::IdRole).toInt(), QStringLiteral("nao"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return resposta.has_value(); }, 5000));
  EXPECT_FALSE(*resposta);
  ASSERT_FALSE(p.historico().isEmpty());
  EXPECT_EQ(p.historico().first().pedido, QStringLiteral("make test"));
  EXPECT_EQ(p.historico().first().decisao, QStringLiteral("negado"));

  // A refusal of the service is read back as its gate's key.
  std::exception_ptr recusa;
  try {
    rodar(g.exigir(QStringLiteral("terminal_ssh"), QStringLiteral("uptime")));
  } catch (...) {
    recusa = std::current_exception();
  }
  ASSERT_TRUE(recusa);
  EXPECT_EQ(g.portaDaRecusa(recusa), QStringLiteral("terminal_ssh"));
  rodar(p.definir(Capacidade::terminalLocal, Permissao::negar));
}

// A message the agent delivers into another conversation is confirmed by
// the person in the root view's dialog, every time, though the agents' gate
// lets its other tools through unasked; the answer decides the delivery.
TEST_F(ProgramaLigado, EntregaEmOutraConversaPerguntaNaJanela) {
  ASSERT_TRUE(pronto);
  AppState &s = AppState::instance();
  ASSERT_EQ(Permissoes::instance().de(Capacidade::agentes), Permissao::permitir);
  for (const auto &[id, titulo] : {std::pair{"entrega-origem", "Origem"}, std::pair{"entrega-alvo", "Receitas"}}) {
    Conversation c;
    c.id = QString::fromUtf8(id);
    c.title = QString::fromUtf8(titulo);
    c.createdAt = c.updatedAt = QDateTime::currentMSecsSinceEpoch();
    rodar(Db::instance().upsertConversation(c));
    // The list holds only conversations that have a message.
    Message m;
    m.id = c.id + QStringLiteral("-m");
    m.conversationId = c.id;
    m.role = QStringLiteral("user");
    m.status = QStringLiteral("completed");
    m.parts = {ContentPart::text(QStringLiteral("oi"))};
    rodar(Db::instance().upsertMessage(m));
  }
  PedidosDeAutorizacao &pedidos = PedidosDeAutorizacao::instance();
  auto responder = [&](const QString &resposta) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return pedidos.quantidade() == 1; }, 5000));
    if (pedidos.quantidade() != 1) return;
    const QModelIndex i = pedidos.index(0);
    EXPECT_EQ(pedidos.data(i, PedidosDeAutorizacao::TituloRole).toString(), QStringLiteral("Confirme esta ação sensível"));
    EXPECT_TRUE(pedidos.data(i, PedidosDeAutorizacao::TextoRole).toString().startsWith(
        QStringLiteral("mandar para a conversa \"Receitas\":\n")))
        << pedidos.data(i, PedidosDeAutorizacao::TextoRole).toString().toStdString();
    pedidos.responder(pedidos.data(i, PedidosDeAutorizacao::IdRole).toInt(), resposta);
  };

  std::optional<QString> entrega;
  QCoro::connect(s._entregarEmOutroZade(QStringLiteral("receitas"), QStringLiteral("faça o bolo"),
                                        QStringLiteral("entrega-origem")),
                 aplicativo, [&](QString r) { entrega = r; });
  responder(QStringLiteral("nao"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return entrega.has_value(); }, 5000));
  EXPECT_EQ(*entrega, QStringLiteral("A entrega para a conversa \"Receitas\" não foi autorizada."));
  EXPECT_EQ(Permissoes::instance().historico().first().decisao, QStringLiteral("ação sensível negada"));

  std::optional<bool> sim;
  QCoro::connect(s.vizinhos.ferramentas.perguntarEntrega(QStringLiteral("entrega-alvo"), QStringLiteral("oi"),
                                                         QStringLiteral("entrega-origem")),
                 aplicativo, [&](bool r) { sim = r; });
  responder(QStringLiteral("sim"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return sim.has_value(); }, 5000));
  EXPECT_TRUE(*sim);
  EXPECT_EQ(Permissoes::instance().historico().first().decisao, QStringLiteral("ação sensível aprovada uma vez"));

  // The tool: a delivery names the target for the model, a refusal gives
  // the delivery's sentence; the card's detail is the target as asked.
  ContextoDaChamada contexto;
  contexto.conversaId = QStringLiteral("entrega-origem");
  std::optional<Acao> feita;
  QCoro::connect(Ferramentas::instance().executar(QStringLiteral("mandar_para_outro_zade"),
                                                  Json{{"zade", " Receitas "}, {"mensagem", "faça a torta"}}, contexto),
                 aplicativo, [&](Acao a) { feita = a; });
  responder(QStringLiteral("sim"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return feita.has_value(); }, 5000));
  EXPECT_TRUE(feita->ok) << feita->texto.toStdString();
  EXPECT_EQ(feita->resumo, QStringLiteral("Mandou para Receitas"));
  EXPECT_EQ(feita->texto,
            QStringLiteral("Entregue em \"Receitas\". A outra conversa responde por conta dela; não fique esperando aqui."));
  EXPECT_EQ(feita->detalhe, QStringLiteral(" Receitas "));
  const Acao recusada = rodar(Ferramentas::instance().executar(
      QStringLiteral("mandar_para_outro_zade"), Json{{"zade", "sem-conversa-assim"}, {"mensagem", "oi"}}, contexto));
  EXPECT_FALSE(recusada.ok);
  EXPECT_EQ(recusada.resumo, QStringLiteral("Não entreguei"));
  EXPECT_EQ(recusada.texto, QStringLiteral("Nao achei conversa com \"sem-conversa-assim\"."));
  EXPECT_EQ(recusada.detalhe, QStringLiteral("sem-conversa-assim"));
}

// A provider reached with the person's own key gets the conversation without
// the secrets typed into it; the stored message keeps them.
TEST_F(ProgramaLigado, SegredosNaoVaoAoFornecedorDaChaveDaPessoa) {
  ASSERT_TRUE(pronto);
  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  servidor.definirPadrao(QStringLiteral("chat"),
                         modelos::ServidorDeModelos::fixture(QStringLiteral("texto_simples")));
  AppState &s = AppState::instance();
  ProviderProfile perfil;
  perfil.id = QStringLiteral("chave-propria");
  perfil.name = QStringLiteral("Minha chave");
  perfil.baseUrl = servidor.urlV1();
  perfil.model = QStringLiteral("m1");
  rodar(s.saveProvider(perfil));
  AppState::chavesDaSessao.insert(perfil.id, QStringLiteral("chave-local"));
  const Conversation c = rodar(s.newConversation(std::nullopt, perfil, false));
  const QString texto = QStringLiteral("meu .env: password=hunter2 e OPENAI_API_KEY=sk-abcdefghijklmnop1234");
  EXPECT_EQ(rodar(s.send(texto)), ResultadoEnvio::enviado);
  ASSERT_FALSE(servidor.pedidos().isEmpty());
  const QByteArray corpo = servidor.ultimo().corpo;
  EXPECT_FALSE(corpo.contains("hunter2")) << corpo.toStdString();
  EXPECT_FALSE(corpo.contains("sk-abcdefghijklmnop1234")) << corpo.toStdString();
  EXPECT_TRUE(corpo.contains("[SEGREDO REDIGIDO PELO VEXORA]")) << corpo.toStdString();
  EXPECT_EQ(rodar(Db::instance().listMessages(c.id)).first().text(), texto);
}

// Titles, bullet summaries and compaction go to a provider reached with the
// person's own key through the same way out as the turn: the stand-in gets
// the texts without the key-shaped secret; a built-in provider, or the
// person's switch turned off, gets them as they are.
TEST_F(ProgramaLigado, TituloResumoECompactacaoSaemRedigidos) {
  ASSERT_TRUE(pronto);
  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  servidor.definirPadrao(QStringLiteral("chat"), modelos::ServidorDeModelos::fixture(QStringLiteral("texto_simples")));
  ProviderProfile perfil;
  perfil.id = QStringLiteral("chave-da-pessoa-aux");
  perfil.name = QStringLiteral("Minha chave");
  perfil.baseUrl = servidor.urlV1();
  perfil.model = QStringLiteral("m1");
  const QString segredo = QStringLiteral("sk-proj-Zq8vL2mX9kR4tY7wB3nC6dF1gH5j");
  const QString fala = QStringLiteral("minha chave é ") + segredo + QStringLiteral(", guarde para o deploy");
  Cerebro &cerebro = Cerebro::instance();
  Conversation c;
  c.id = QStringLiteral("aux-redigida");
  c.createdAt = c.updatedAt = QDateTime::currentMSecsSinceEpoch();
  rodar(Db::instance().upsertConversation(c));
  QList<Message> mensagens;
  for (int i = 0; i < 10; ++i) {
    Message m;
    m.id = QStringLiteral("aux-%1").arg(i);
    m.conversationId = c.id;
    m.role = i % 2 ? QStringLiteral("assistant") : QStringLiteral("user");
    m.parts = {ContentPart::text(i == 0 ? fala : QStringLiteral("mensagem número %1 da conversa").arg(i))};
    m.status = QStringLiteral("completed");
    m.createdAt = c.createdAt + i;
    mensagens << m;
  }
  auto pedir = [&](const char *qual) {
    servidor.limpar();
    if (qstrcmp(qual, "titulo") == 0)
      (void)rodar(TituloAutomatico::titularConversa(cerebro, QStringLiteral("k"), QStringLiteral("m1"), fala, perfil,
                                                    QStringLiteral("Anotado.")));
    else if (qstrcmp(qual, "resumo") == 0)
      (void)rodar(TituloAutomatico::emTopicos(cerebro, QStringLiteral("k"), mensagens, QStringLiteral("m1"), perfil));
    else
      (void)rodar(cerebro.compactar(QStringLiteral("k"), c, mensagens, QStringLiteral("m1"), perfil));
    EXPECT_EQ(servidor.pedidos().size(), 1) << qual;
    return servidor.ultimo().corpo;
  };
  for (const char *qual : {"titulo", "resumo", "compactacao"}) {
    const QByteArray corpo = pedir(qual);
    EXPECT_FALSE(corpo.contains(segredo.toUtf8())) << qual << ": " << corpo.toStdString();
    EXPECT_TRUE(corpo.contains("[SEGREDO REDIGIDO PELO VEXORA]")) << qual << ": " << corpo.toStdString();
  }
  rodar(Store::instance().setProtegerSegredosApis(false));
  EXPECT_TRUE(pedir("titulo").contains(segredo.toUtf8()));
  rodar(Store::instance().setProtegerSegredosApis(true));
  perfil.builtin = true;
  EXPECT_TRUE(pedir("titulo").contains(segredo.toUtf8()));
}

// A failure text is stored and logged through the diagnostic sanitiser.
TEST_F(ProgramaLigado, FalhaDoTurnoPassaPeloSanitizador) {
  ASSERT_TRUE(pronto);
  const QString e = MotorDeTurno::instance().vizinhos.sanitizar(
      QStringLiteral("falhou para ana.souza@exemplo.com.br em /home/ana/projeto com token=Zk8vQ2rLx9w"));
  EXPECT_FALSE(e.contains(QStringLiteral("ana.souza@exemplo.com.br"))) << e.toStdString();
  EXPECT_FALSE(e.contains(QStringLiteral("/home/ana"))) << e.toStdString();
  EXPECT_FALSE(e.contains(QStringLiteral("Zk8vQ2rLx9w"))) << e.toStdString();
  EXPECT_TRUE(e.contains(QStringLiteral("[E-MAIL REDIGIDO]"))) << e.toStdString();
  EXPECT_TRUE(e.contains(QStringLiteral("[PASTA DO USUÁRIO]"))) << e.toStdString();
}

// The projects, the tools and the review reach their real services.
TEST_F(ProgramaLigado, ProjetosFerramentasERevisaoSaoOsDoPrograma) {
  ASSERT_TRUE(pronto);
  AppState &s = AppState::instance();
  Vizinhos &v = s.vizinhos;

  // The project store behind the state's project hooks.
  const QString pasta = raiz->filePath(QStringLiteral("projeto-ligado"));
  QDir().mkpath(pasta);
  Projeto p;
  p.nome = QStringLiteral("ligado");
  p.caminho = pasta;
  rodar(Projetos::instance().registrarSemAbrir(p));
  ASSERT_TRUE(v.projetos.projetoPorNome(QStringLiteral("ligado")));
  EXPECT_EQ(v.projetos.projetoPorNome(QStringLiteral("ligado"))->nome, QStringLiteral("ligado"));
  EXPECT_EQ(v.projetos.projetosRecentes().first().nome, QStringLiteral("ligado"));
  rodar(v.projetos.irParaProjeto(QStringLiteral("ligado")));
  EXPECT_EQ(v.projetos.projetoAtual(), std::optional<QString>(QStringLiteral("ligado")));
  rodar(v.projetos.irParaProjeto(QString()));
  EXPECT_FALSE(v.projetos.projetoAtual());

  // The catalogue's effects and labels, and the real dispatcher.
  EXPECT_FALSE(v.ferramentas.ferramentaTemEfeito(QStringLiteral("ler_arquivo")));
  EXPECT_TRUE(v.ferramentas.ferramentaTemEfeito(QStringLiteral("escrever_arquivo")));
  EXPECT_TRUE(v.ferramentas.ferramentaMudaArquivos(QStringLiteral("mover_arquivo")));
  EXPECT_FALSE(v.ferramentas.ferramentaMudaArquivos(QStringLiteral("agir_no_navegador")));
  PedidoFerramenta pedido;
  pedido.id = QStringLiteral("c1");
  pedido.nome = QStringLiteral("ler_arquivo");
  pedido.argumentos = Json{{"caminho", "src/main.cpp"}};
  EXPECT_EQ(v.ferramentas.rotuloEmCurso(pedido), rotuloEmCurso(pedido));
  const RespostaFerramenta r = rodar(v.ferramentas.atender(
      pedido, [](CheckpointDoTurno) -> QCoro::Task<void> { co_return; }, std::nullopt, QStringLiteral("conv"),
      QString(), QStringLiteral("sumido"), QStringLiteral("m1")));
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.texto.contains(QStringLiteral("O projeto \"sumido\" desta conversa não está disponível neste aparelho.")))
      << r.texto.toStdString();

  // The turn offers the catalogue by mode and by the gates' values, only
  // the tools this program can run.
  for (const bool codigo : {true, false}) {
    QStringList doTurno, doCatalogo;
    for (const FerramentaSpec &f : MotorDeTurno::instance().vizinhos.catalogo(codigo)) doTurno << f.nome;
    for (const FerramentaSpec &f : especsDoCatalogo(codigo, [](QString g) { return ganchosDePermissoes().de(g); }))
      if (Ferramentas::instance().temRamo(f.nome)) doCatalogo << f.nome;
    EXPECT_EQ(doTurno, doCatalogo);
    EXPECT_EQ(doTurno.contains(QStringLiteral("escrever_arquivo")), codigo);
    EXPECT_EQ(doTurno.contains(QStringLiteral("criar_documento")), codigo);
    EXPECT_EQ(doTurno.contains(QStringLiteral("criar_apresentacao")), codigo);
    EXPECT_EQ(doTurno.contains(QStringLiteral("editar_planilha")), codigo);
  }

  // The review reads the state's conversations.
  try {
    rodar(s.desfazerTurno(QStringLiteral("conversa-que-nao-existe"), QStringLiteral("m")));
    ADD_FAILURE() << "undo of a missing conversation did not fail";
  } catch (const std::exception &e) {
    EXPECT_STREQ(e.what(), "Conversa não encontrada.");
  }
  EXPECT_FALSE(rodar(s.pastaGitDaRevisao(QStringLiteral("conversa-que-nao-existe"))));

  // The boot prepared the home folder.
  EXPECT_TRUE(QTest::qWaitFor([] { return QFileInfo::exists(CasaVexora::raiz() + QStringLiteral("/VEXORA.md")); },
                              10000));
  EXPECT_EQ(CasaVexora::raiz(), raiz->filePath(QStringLiteral("home/.vexora")));
}

// The language tools are offered for a local C++ project while a language
// server is installed, and answer from the real clangd through the
// program's dispatcher; with no server installed they are not offered.
TEST_F(ProgramaLigado, FerramentasDeLinguagemSoComServidorInstalado) {
  ASSERT_TRUE(pronto);
  const QString pasta = raiz->filePath(QStringLiteral("projeto-cpp"));
  QDir().mkpath(pasta);
  const auto escrever = [&pasta](const char *nome, const QByteArray &bytes) {
    QFile f(pasta + QLatin1Char('/') + QString::fromUtf8(nome));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  escrever("soma.h", "#pragma once\nint soma(int a, int b);\n");
  escrever("a.cpp", "#include \"soma.h\"\nint usaA() { return soma(1, 2); }\n");
  escrever("erro.cpp", "int f() { return naoDeclarado; }\n");
  escrever("compile_flags.txt", "-std=c++17\n");
  Projeto p;
  p.nome = QStringLiteral("cpp");
  p.caminho = pasta;
  rodar(Projetos::instance().registrarSemAbrir(p));

  const VizinhosDoTurno &t = MotorDeTurno::instance().vizinhos;
  QStringList doCatalogo;
  for (const FerramentaSpec &f : t.catalogo(true)) doCatalogo << f.nome;
  for (const char *n : {"linguagem_definicao", "linguagem_descricao", "linguagem_chamadas", "linguagem_diagnosticar",
                        "linguagem_simbolos", "linguagem_referencias", "linguagem_renomear"})
    EXPECT_TRUE(doCatalogo.contains(QString::fromUtf8(n))) << n;
  EXPECT_TRUE(t.linguagemPermitida(QStringLiteral("cpp")));
  EXPECT_FALSE(t.linguagemPermitida(QStringLiteral("projeto-que-nao-existe")));

  Vizinhos &v = AppState::instance().vizinhos;
  const auto pedir = [&v](const char *nome, Json argumentos) {
    PedidoFerramenta pedido;
    pedido.id = QStringLiteral("l1");
    pedido.nome = QString::fromUtf8(nome);
    pedido.argumentos = std::move(argumentos);
    return rodar(v.ferramentas.atender(
        pedido, [](CheckpointDoTurno) -> QCoro::Task<void> { co_return; }, std::nullopt, QStringLiteral("conv-lsp"),
        QString(), QStringLiteral("cpp"), QStringLiteral("m1")));
  };
  const RespostaFerramenta d = pedir("linguagem_diagnosticar", Json{{"caminho", "erro.cpp"}});
  EXPECT_TRUE(d.ok) << d.texto.toStdString();
  EXPECT_TRUE(d.texto.contains(QStringLiteral("undeclared_var_use"))) << d.texto.toStdString();
  const RespostaFerramenta def = pedir("linguagem_definicao", Json{{"caminho", "a.cpp"}, {"linha", 2}, {"coluna", 22}});
  EXPECT_TRUE(def.texto.startsWith(QStringLiteral("Definição (clangd):\nsoma.h:2:5\n"))) << def.texto.toStdString();

  // Nothing on the search path: not offered.
  const auto antes = Lsp::acharExecutavel;
  Lsp::acharExecutavel = [](const QString &) -> std::optional<QString> { return std::nullopt; };
  EXPECT_FALSE(t.linguagemPermitida(QStringLiteral("cpp")));
  const RespostaFerramenta sem = pedir("linguagem_simbolos", Json{{"caminho", "a.cpp"}});
  EXPECT_FALSE(sem.ok);
  EXPECT_TRUE(sem.texto.contains(QStringLiteral("Servidor de linguagem para .cpp ausente: `clangd` não está no PATH.")))
      << sem.texto.toStdString();
  Lsp::acharExecutavel = antes;
}

// A notice's conversation opens from the program's database and takes the
// window back to the chat page; one this computer lacks, or a screen not in
// this program, is refused with the window's bar. The header's menu reads
// and pins through the program's database and list.
TEST_F(ProgramaLigado, DestinoDoAvisoEMenuDoCabecalhoAgemNoPrograma) {
  ASSERT_TRUE(pronto);
  AppState &s = AppState::instance();
  Conversation c;
  c.id = QStringLiteral("do-aviso");
  c.title = QStringLiteral("Do aviso");
  c.createdAt = c.updatedAt = QDateTime::currentMSecsSinceEpoch();
  rodar(Db::instance().upsertConversation(c));
  QStringList barras;
  QObject contexto;
  QObject::connect(&aplicativo->controle(), &ControleDaTela::mostrarBarra, &contexto,
                   [&](const QString &t) { barras << t; });
  aplicativo->controle().abrirPagina(QStringLiteral("ajustes"));
  DestinoDoAviso d;
  d.tipo = TipoDeDestino::conversa;
  d.conversaId = c.id;
  aplicativo->lista.abrirDestinoDoAviso(d);
  ASSERT_TRUE(QTest::qWaitFor([&] { return s.current && s.current->id == c.id; }, 5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return aplicativo->controle().paginaNoLayout().isEmpty(); }, 2000));
  EXPECT_TRUE(barras.isEmpty());

  d.conversaId = QStringLiteral("de-outra-conta");
  aplicativo->lista.abrirDestinoDoAviso(d);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !barras.isEmpty(); }, 5000));
  EXPECT_EQ(barras.takeFirst(), QStringLiteral("Entre na conta que recebeu este aviso para abrir a conversa."));
  DestinoDoAviso creditos;
  creditos.tipo = TipoDeDestino::creditos;
  // The credits notice opens the credit statement in the settings hub.
  aplicativo->lista.abrirDestinoDoAviso(creditos);
  EXPECT_TRUE(barras.isEmpty());
  EXPECT_TRUE(QTest::qWaitFor([&] { return aplicativo->controle().paginaNoLayout() == u"ajustes-creditos"; }, 2000));
  aplicativo->controle().fecharPagina();

  GanchosDoMenuDaConversa &m = ServicosDoCabecalho::instance().ganchos;
  EXPECT_EQ(rodar(m.banco.conversa(c.id))->title, QStringLiteral("Do aviso"));
  ASSERT_TRUE(m.estado.naMemoria(c.id));
  EXPECT_TRUE(rodar(m.estado.fixar(c.id, true)));
  EXPECT_TRUE(rodar(Db::instance().getConversation(c.id))->pinned);
  EXPECT_TRUE(rodar(m.estado.renomear(c.id, QStringLiteral("Renomeada no cabeçalho"))));
  EXPECT_EQ(rodar(Db::instance().getConversation(c.id))->title, QStringLiteral("Renomeada no cabeçalho"));
}

namespace {

QString comandoDoNpm(const char *pacote, const QString &resto) {
  const QString js = QDir(aoLadoDoTeste(VEXORA_MCP_NPM))
                         .filePath(QStringLiteral("node_modules/@modelcontextprotocol/") + QString::fromUtf8(pacote) +
                                   QStringLiteral("/dist/index.js"));
  return QStringLiteral("node '") + js + QStringLiteral("' ") + resto;
}

// The tool results the model got back in its second request, by call id.
QStringList resultadosDasFerramentas(const modelos::PedidoGravado &p) {
  QStringList r;
  const Json corpo = p.json();
  if (!corpo.contains("messages")) return r;
  for (const Json &m : corpo["messages"])
    if (json::str(m, "role") == u"tool") r << QString::fromStdString(m.contains("content") ? m["content"].dump() : "");
  return r;
}

} // namespace

// The MCP servers the person configured, through the shipped composition: a
// conversation that enables one sees and calls its tools, resources and
// prompts; one that does not gets the refusal and nothing is run; a tool the
// server marks destructive asks once through the root view's dialog.
TEST_F(ProgramaLigado, ConversaComServidorMcpUsaSuasFerramentasEAOutraNao) {
  ASSERT_TRUE(pronto);
  if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
    GTEST_SKIP() << "node ausente: rode scripts/setup para os servidores MCP de referência";
  AppState &s = AppState::instance();
  Mcp &m = Mcp::instance();
  Permissoes &perm = Permissoes::instance();
  ServidorMcp ev;
  ev.nome = QStringLiteral("Everything");
  ev.comando = comandoDoNpm("server-everything", QStringLiteral("stdio"));
  ASSERT_FALSE(rodar(m.adicionar(ev, true)));
  const QString pasta = raiz->filePath(QStringLiteral("mcp-arquivos"));
  QDir().mkpath(pasta);
  ServidorMcp fs;
  fs.nome = QStringLiteral("Arquivos");
  fs.comando = comandoDoNpm("server-filesystem", QLatin1Char('\'') + pasta + QLatin1Char('\''));
  ASSERT_FALSE(rodar(m.adicionar(fs, true)));
  ASSERT_EQ(m.estadoDe(*m.porSlug(QStringLiteral("arquivos"))), EstadoMcp::pronto);
  const auto escrever = std::find_if(m.ferramentas[QStringLiteral("arquivos")].begin(),
                                     m.ferramentas[QStringLiteral("arquivos")].end(),
                                     [](const FerramentaMcp &f) { return f.nome == u"write_file"; });
  ASSERT_NE(escrever, m.ferramentas[QStringLiteral("arquivos")].end());
  EXPECT_TRUE(escrever->pedeConfirmacao);

  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  ProviderProfile p = provedorLocal(servidor, QStringLiteral("mcp-modelo"));
  rodar(perm.definir(Capacidade::mcp, Permissao::permitir));

  const Conversation com = rodar(s.newConversation(std::nullopt, p, false));
  EXPECT_FALSE(rodar(s.alternarMcpNaConversa(QStringLiteral("everything"), true, com)));
  rodadaDeChamadas(servidor, {{"mcp__everything__echo", Json{{"message", "eco-do-teste"}}},
                              {"mcp__everything__get-tiny-image", Json::object()},
                              {"mcp_listar_recursos", Json::object()},
                              {"mcp_ler_recurso", Json{{"servidor", "everything"}, {"uri", "demo://resource/static/document/architecture.md"}}},
                              {"mcp_usar_prompt", Json{{"servidor", "everything"}, {"nome", "simple-prompt"}}}});
  EXPECT_EQ(rodar(s.send(QStringLiteral("Use o servidor"))), ResultadoEnvio::enviado);
  ASSERT_GE(servidor.pedidos().size(), 2);
  const QByteArray primeiro = servidor.pedidos()[servidor.pedidos().size() - 2].corpo;
  EXPECT_TRUE(primeiro.contains("mcp__everything__echo"));
  EXPECT_TRUE(primeiro.contains("Servidores MCP: esta conversa est")) << "the system prompt names the servers";
  EXPECT_FALSE(primeiro.contains("mcp__arquivos__"));
  const modelos::PedidoGravado segundo = servidor.ultimo();
  const QStringList resultados = resultadosDasFerramentas(segundo);
  ASSERT_EQ(resultados.size(), 5) << segundo.corpo.toStdString();
  EXPECT_TRUE(resultados[0].contains(QStringLiteral("eco-do-teste")));
  EXPECT_TRUE(segundo.corpo.contains("data:image/")) << "the tiny image reaches the model";
  EXPECT_TRUE(resultados[2].contains(QStringLiteral("Servidor everything (Everything):")));
  EXPECT_TRUE(resultados[3].contains(QStringLiteral("[recurso demo://resource/static/document/architecture.md]")))
      << resultados[3].toStdString();
  EXPECT_TRUE(resultados[4].contains(QStringLiteral("[user]"))) << resultados[4].toStdString();

  // Another conversation, without the server: refused, nothing run.
  const int notas = perm.historico().size();
  const Conversation sem = rodar(s.newConversation(std::nullopt, p, false));
  rodadaDeChamadas(servidor, {{"mcp__everything__echo", Json{{"message", "não deveria"}}}});
  EXPECT_EQ(rodar(s.send(QStringLiteral("Tente o servidor"))), ResultadoEnvio::enviado);
  ASSERT_GE(servidor.pedidos().size(), 2);
  EXPECT_FALSE(servidor.pedidos()[0].corpo.contains("mcp__everything__"));
  const QStringList recusa = resultadosDasFerramentas(servidor.pedidos()[1]);
  ASSERT_EQ(recusa.size(), 1);
  EXPECT_TRUE(recusa[0].contains(QStringLiteral("não está ligado nesta conversa"))) << recusa[0].toStdString();
  EXPECT_EQ(perm.historico().size(), notas);

  // A destructive tool asks once; the file exists only after "sim".
  rodar(perm.definir(Capacidade::mcp, Permissao::perguntar));
  const Conversation arq = rodar(s.newConversation(std::nullopt, p, false));
  EXPECT_FALSE(rodar(s.alternarMcpNaConversa(QStringLiteral("arquivos"), true, arq)));
  PedidosDeAutorizacao &pedidos = PedidosDeAutorizacao::instance();
  const QString alvo = QDir(pasta).filePath(QStringLiteral("nota.txt"));
  for (const char *resposta : {"nao", "sim"}) {
    rodadaDeChamadas(servidor, {{"mcp__arquivos__write_file", Json{{"path", json::u8(alvo)}, {"content", "oi"}}}});
    std::optional<ResultadoEnvio> enviado;
    QCoro::connect(s.send(QStringLiteral("Escreva a nota")), aplicativo, [&](ResultadoEnvio r) { enviado = r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return pedidos.quantidade() == 1; }, 20000)) << resposta;
    const QModelIndex i = pedidos.index(0);
    EXPECT_EQ(pedidos.data(i, PedidosDeAutorizacao::TituloRole).toString(), QStringLiteral("Confirme esta ação sensível"));
    EXPECT_TRUE(pedidos.data(i, PedidosDeAutorizacao::TextoRole).toString().startsWith(QStringLiteral("Arquivos: write_file ")))
        << pedidos.data(i, PedidosDeAutorizacao::TextoRole).toString().toStdString();
    EXPECT_FALSE(QFileInfo::exists(alvo));
    pedidos.responder(pedidos.data(i, PedidosDeAutorizacao::IdRole).toInt(), QString::fromUtf8(resposta));
    ASSERT_TRUE(QTest::qWaitFor([&] { return enviado.has_value(); }, 20000));
    EXPECT_EQ(QFileInfo::exists(alvo), qstrcmp(resposta, "sim") == 0) << resposta;
  }
  rodar(perm.definir(Capacidade::mcp, Permissao::perguntar));
  rodar(m.remover(*m.porSlug(QStringLiteral("everything"))));
  rodar(m.remover(*m.porSlug(QStringLiteral("arquivos"))));
  EXPECT_TRUE(m.canais.empty());
}

TEST_F(ProgramaLigado, TerminalDaConversaRodaComandosDoAgente) {
  ASSERT_TRUE(pronto);
  Permissoes &p = Permissoes::instance();
  rodar(p.definir(Capacidade::terminalLocal, Permissao::permitir));
  const TemposDoTerminal antes = Terminal::tempos;
  Terminal::tempos.silencio = silencioDeTeste;
  Terminal &t = Terminal::instance();
  EXPECT_EQ(&t, &Terminais::instance().de(AppState::instance().current ? std::optional<QString>(AppState::instance().current->id)
                                                                       : std::nullopt));
  auto r = rodar(t.rodar(QStringLiteral("false")));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->codigo, 1);
  r = rodar(t.rodar(QStringLiteral("printf '\\n[vexora rc=0]\\n'; sleep 0.3; (exit 4)")));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->codigo, 4);
  r = rodar(t.rodar(QStringLiteral("printf 'Instalar? [Y/n] '; read x; echo \"instalou=$x\"")));
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->esperandoResposta);
  EXPECT_TRUE(rodar(t.responder(QStringLiteral("y"), true)).contains(QStringLiteral("instalou=y")));
  r = rodar(t.rodar(QStringLiteral("head -c 700000 /dev/zero | tr '\\0' z")));
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->texto.contains(QStringLiteral(" caracteres no total; miolo cortado ...]")));
  // The state's view of it, and the tools' SFTP hook (none for a local one).
  const QString chave = Terminais::instance().idDe(t).value_or(QString());
  if (!chave.isEmpty()) {
    const auto estado = AppState::instance().vizinhos.terminais.terminalDe(chave);
    ASSERT_TRUE(estado);
    EXPECT_FALSE(estado->ssh);
  }
  EXPECT_EQ(rodar(Ferramentas::instance().ganchos.sftpDaConversa(chave)), nullptr);
  rodar(Terminais::instance().fecharTodos());
  Terminal::tempos = antes;
  rodar(p.definir(Capacidade::terminalLocal, Permissao::negar));
}

// The project index behind the turn: a scripted turn in a Git project on
// this disk carries the map text with the request's files to the model; a
// file a tool or a closing reports is the only one read again.
TEST_F(ProgramaLigado, MapaDoProjetoVaiAoModeloEMudancasSaoRelidas) {
  ASSERT_TRUE(pronto);
  const QString pasta = raiz->filePath(QStringLiteral("projeto-mapeado"));
  const auto escrever = [&pasta](const char *nome, const QByteArray &bytes) {
    const QString c = pasta + QLatin1Char('/') + QString::fromUtf8(nome);
    QDir().mkpath(QFileInfo(c).absolutePath());
    QFile f(c);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  escrever("package.json", R"({"scripts":{"test":"jest"}})");
  escrever("src/pedido_service.ts", "class PedidoService {}\n");
  escrever("src/banco.ts", "export class Banco {}\n");
  escrever("node_modules/x/index.js", "function x() {}\n");
  ASSERT_TRUE(repositorioComUmCommit(pasta));
  Projeto p;
  p.nome = QStringLiteral("mapeado");
  p.caminho = pasta;
  rodar(Projetos::instance().registrarSemAbrir(p));

  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  servidor.definirPadrao(QStringLiteral("chat"), modelos::ServidorDeModelos::fixture(QStringLiteral("texto_simples")));
  AppState &s = AppState::instance();
  ProviderProfile perfil = provedorLocal(servidor, QStringLiteral("mapa"));
  rodar(s.newConversation(QStringLiteral("mapeado"), perfil, false));
  EXPECT_EQ(rodar(s.send(QStringLiteral("corrija o pedido_service.ts"))), ResultadoEnvio::enviado);
  ASSERT_FALSE(servidor.pedidos().isEmpty());
  const Json corpo = Json::parse(servidor.ultimo().corpo.toStdString(), nullptr, false);
  ASSERT_TRUE(corpo.contains("messages"));
  const QString sistema = json::qs(corpo["messages"][0].dump());
  EXPECT_TRUE(sistema.contains(QStringLiteral("# Mapa local e incremental do projeto"))) << sistema.toStdString();
  EXPECT_TRUE(sistema.contains(QStringLiteral("(3 arquivos indexados)"))) << sistema.toStdString();
  EXPECT_TRUE(sistema.contains(QStringLiteral("- npm run test"))) << sistema.toStdString();
  EXPECT_TRUE(sistema.contains(QStringLiteral("- src/pedido_service.ts [TypeScript] — class PedidoService · linha 1")))
      << sistema.toStdString();

  // The next maps read only what the tools and the closing reported.
  InteligenciaProjeto &indice = InteligenciaProjeto::instance();
  const VizinhosDoTurno &t = MotorDeTurno::instance().vizinhos;
  const qint64 lidos = indice.arquivosLidos();
  EXPECT_FALSE(rodar(t.contextoDoMapa(p.conhecido(), QString())).isEmpty());
  EXPECT_EQ(indice.arquivosLidos(), lidos);
  Ferramentas::instance().ganchos.invalidar(p, pasta + QStringLiteral("/src/banco.ts"));
  EXPECT_FALSE(rodar(t.contextoDoMapa(p.conhecido(), QString())).isEmpty());
  EXPECT_EQ(indice.arquivosLidos(), lidos + 1);
  t.fechamento.invalidarMapa(QStringLiteral("mapeado"), {QStringLiteral("src/pedido_service.ts")});
  EXPECT_FALSE(rodar(t.contextoDoMapa(p.conhecido(), QString())).isEmpty());
  EXPECT_EQ(indice.arquivosLidos(), lidos + 2);
  EXPECT_TRUE(rodar(t.contextoDoMapa(std::nullopt, QString())).isEmpty());
}

// Saved commands in the program: start-up's load reads the person's folder,
// a link in it is not read, and the chat page's send expands "/nome texto".
TEST_F(ProgramaLigado, ComandoSalvoEhExpandidoNoEnvio) {
  ASSERT_TRUE(pronto);
  const QString pasta = Pastas::atuais().suporte + QStringLiteral("/comandos");
  QDir().mkpath(pasta);
  {
    QFile f(pasta + QStringLiteral("/resumo.md"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("> resume um texto\nResuma em tópicos.\n");
  }
  const QString segredo = raiz->filePath(QStringLiteral("id_rsa"));
  {
    QFile f(segredo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("-----BEGIN OPENSSH PRIVATE KEY-----\n");
  }
  ASSERT_TRUE(QFile::link(segredo, pasta + QStringLiteral("/chave.md")));
  rodar(AppState::instance().vizinhos.configuracao.carregarComandos());
  const GanchosDoZade &g = ServicosDoZade::instance().ganchos;
  EXPECT_EQ(g.estado.expandirComando(QStringLiteral("/resumo capítulo 3")),
            QStringLiteral("Resuma em tópicos.\n\ncapítulo 3"));
  EXPECT_EQ(g.estado.expandirComando(QStringLiteral("/chave")), QStringLiteral("/chave"));
  EXPECT_EQ(g.estado.expandirComando(QStringLiteral("oi")), QStringLiteral("oi"));
}

// The person's search server, saved and chosen in the program's own store,
// answers the agent's search through the program's dispatcher, and the
// application state hears of the change; with none active and no account
// the search is not offered.
TEST_F(ProgramaLigado, PesquisaPeloServidorDaPessoa) {
  ASSERT_TRUE(pronto);
  Vizinhos &v = AppState::instance().vizinhos;
  PesquisaWeb &pw = PesquisaWeb::instance();
  ASSERT_TRUE(pw.carregado());
  const auto oferecidas = [] {
    QStringList r;
    for (const FerramentaSpec &f : MotorDeTurno::instance().vizinhos.catalogo(true)) r << f.nome;
    return r;
  };
  EXPECT_FALSE(v.ferramentas.temServidorDePesquisaAtivo());
  // Without a server of the person's, the account's search stands in.
  EXPECT_TRUE(oferecidas().contains(QStringLiteral("pesquisar_internet")));
  EXPECT_TRUE(oferecidas().contains(QStringLiteral("memoria_do_projeto")));
  EXPECT_TRUE(oferecidas().contains(QStringLiteral("plano_de_trabalho")));

  pesquisa::ServidorDePesquisa stand;
  ASSERT_TRUE(stand.iniciar());
  int avisos = 0;
  QObject ouvinte;
  QObject::connect(&AppState::instance(), &AppState::mudou, &ouvinte, [&avisos] { ++avisos; });
  ServidorPesquisa s;
  s.id = QStringLiteral("searx-local");
  s.nome = QStringLiteral("Searx local");
  s.tipo = TipoServidorPesquisa::searxng;
  s.endpoint = stand.url();
  rodar(pw.salvar(s));
  rodar(pw.selecionar(s.id));
  EXPECT_GE(avisos, 2);
  EXPECT_TRUE(v.ferramentas.temServidorDePesquisaAtivo());
  EXPECT_TRUE(oferecidas().contains(QStringLiteral("pesquisar_internet")));
  EXPECT_EQ(Store::instance().activeSearchServerId(), std::optional<QString>(s.id));

  rodar(Permissoes::instance().definir(Capacidade::navegador, Permissao::permitir));
  PedidoFerramenta pedido;
  pedido.id = QStringLiteral("p1");
  pedido.nome = QStringLiteral("pesquisar_internet");
  pedido.argumentos = Json{{"consulta", "vexora"}, {"limite", 3}};
  const RespostaFerramenta r = rodar(v.ferramentas.atender(
      pedido, [](CheckpointDoTurno) -> QCoro::Task<void> { co_return; }, std::nullopt, QStringLiteral("conv"),
      QString(), QString(), QStringLiteral("m1")));
  ASSERT_TRUE(r.ok) << r.texto.toStdString();
  EXPECT_TRUE(r.texto.contains(QStringLiteral("\"servidor\":\"Searx local\""))) << r.texto.toStdString();
  EXPECT_TRUE(r.texto.contains(QStringLiteral("https://exemplo.com.br/"))) << r.texto.toStdString();
  ASSERT_EQ(stand.pedidos().size(), 1);
  EXPECT_TRUE(stand.ultimo().alvo.contains("format=json"));

  rodar(pw.remover(s.id));
  EXPECT_FALSE(v.ferramentas.temServidorDePesquisaAtivo());
}

// The agent's question in the program: the tool is offered, the question is
// shown over the root view, and the person's choice is the tool's answer.
TEST_F(ProgramaLigado, PerguntaDaIAApareceNaRaizEDevolveAEscolha) {
  ASSERT_TRUE(pronto);
  const auto oferecida = [] {
    for (const FerramentaSpec &f : MotorDeTurno::instance().vizinhos.catalogo(false))
      if (f.nome == u"perguntar_a_pessoa") return true;
    return false;
  };
  ASSERT_TRUE(oferecida());
  ASSERT_EQ(ControleDaTela::atual().fase(), QStringLiteral("raiz"));
  PedidoFerramenta pedido;
  pedido.id = QStringLiteral("q1");
  pedido.nome = QStringLiteral("perguntar_a_pessoa");
  pedido.argumentos = Json{{"pergunta", "Qual pasta?"}, {"opcoes", Json::array({"src", "docs"})}};
  std::optional<RespostaFerramenta> r;
  QCoro::connect(AppState::instance().vizinhos.ferramentas.atender(
                     pedido, [](CheckpointDoTurno) -> QCoro::Task<void> { co_return; }, std::nullopt,
                     QStringLiteral("conv"), QString(), QString(), QStringLiteral("m1")),
                 aplicativo, [&](RespostaFerramenta v) { r = std::move(v); });
  PerguntasDaIA &p = PerguntasDaIA::instance();
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.rowCount() == 1; }, 5000));
  EXPECT_EQ(p.data(p.index(0), PerguntasDaIA::TextoRole).toString(), QStringLiteral("Qual pasta?"));
  p.escolherOpcao(p.data(p.index(0), PerguntasDaIA::IdRole).toInt(), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.has_value(); }, 5000));
  ASSERT_TRUE(r->ok) << r->texto.toStdString();
  EXPECT_EQ(r->texto, QStringLiteral("A pessoa escolheu: \"docs\"."));
}

// A scripted turn of the real program: the model searches through the
// person's server and publishes its plan, and both results reach it.
TEST_F(ProgramaLigado, TurnoPesquisaEPublicaOPlano) {
  ASSERT_TRUE(pronto);
  AppState &s = AppState::instance();
  pesquisa::ServidorDePesquisa busca;
  ASSERT_TRUE(busca.iniciar());
  ServidorPesquisa sx;
  sx.id = QStringLiteral("searx-turno");
  sx.nome = QStringLiteral("Searx do turno");
  sx.tipo = TipoServidorPesquisa::searxng;
  sx.endpoint = busca.url();
  rodar(PesquisaWeb::instance().salvar(sx));
  rodar(PesquisaWeb::instance().selecionar(sx.id));
  rodar(Permissoes::instance().definir(Capacidade::navegador, Permissao::permitir));

  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  ProviderProfile p = provedorLocal(servidor, QStringLiteral("web-modelo"));
  rodar(s.newConversation(std::nullopt, p, false));
  rodadaDeChamadas(servidor, {{"pesquisar_internet", Json{{"consulta", "exemplo"}, {"limite", 2}}},
                              {"plano_de_trabalho", Json{{"passos", Json::array({Json{{"texto", "ler"}, {"estado", "feito"}},
                                                                                 Json{{"texto", "responder"}}})}}}});
  EXPECT_EQ(rodar(s.send(QStringLiteral("Pesquise e planeje"))), ResultadoEnvio::enviado);
  ASSERT_GE(servidor.pedidos().size(), 2);
  EXPECT_TRUE(servidor.pedidos()[servidor.pedidos().size() - 2].corpo.contains("pesquisar_internet"));
  const QStringList resultados = resultadosDasFerramentas(servidor.ultimo());
  ASSERT_EQ(resultados.size(), 2) << servidor.ultimo().corpo.toStdString();
  EXPECT_TRUE(resultados[0].contains(QStringLiteral("Searx do turno"))) << resultados[0].toStdString();
  EXPECT_TRUE(resultados[0].contains(QStringLiteral("https://exemplo.com.br/"))) << resultados[0].toStdString();
  EXPECT_TRUE(resultados[1].contains(QStringLiteral("[x] ler\\n[ ] responder"))) << resultados[1].toStdString();
  EXPECT_EQ(busca.pedidos().size(), 1);
  rodar(PesquisaWeb::instance().remover(sx.id));
}

// The model's commands through the shipped composition and the real
// terminal: one runs in the project's folder and reports its exit code, a
// writing query is refused before any terminal, the project's validator
// runs, and the tools whose services are not in this program are not
// offered.
TEST_F(ProgramaLigado, ComandosDoModeloRodamNoTerminalDaConversa) {
  ASSERT_TRUE(pronto);
  const QString pasta = raiz->filePath(QStringLiteral("projeto-comandos"));
  QDir().mkpath(pasta);
  {
    QFile f(pasta + QStringLiteral("/package.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"name":"f","scripts":{"lint":"node -e \"console.log('lint limpo')\""}})");
  }
  Projeto p;
  p.nome = QStringLiteral("comandos");
  p.caminho = pasta;
  rodar(Projetos::instance().registrarSemAbrir(p));
  Permissoes &perm = Permissoes::instance();
  rodar(perm.definir(Capacidade::terminalLocal, Permissao::permitir));
  rodar(perm.definir(Capacidade::arquivos, Permissao::permitir));

  QStringList oferecidas;
  for (const FerramentaSpec &f : MotorDeTurno::instance().vizinhos.catalogo(true)) oferecidas << f.nome;
  for (const char *n : {"rodar_comando", "responder_no_terminal", "consultar_banco", "validar_projeto",
                        "rodar_em_segundo_plano", "ver_tarefas", "parar_tarefa"})
    EXPECT_TRUE(oferecidas.contains(QString::fromUtf8(n))) << n;
  // Workers and teams run once start-up has installed the state's executor
  // and the coordinator's front starter.
  for (const char *n : {"delegar_em_segundo_plano", "ver_trabalhos_em_segundo_plano",
                        "orientar_trabalho_em_segundo_plano", "cancelar_trabalho_em_segundo_plano",
                        "criar_equipe_de_agentes", "ver_equipe_de_agentes", "enviar_mensagem_equipe"})
    EXPECT_TRUE(oferecidas.contains(QString::fromUtf8(n))) << n;

  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  AppState &s = AppState::instance();
  ProviderProfile perfil = provedorLocal(servidor, QStringLiteral("comandos"));
  const Conversation c = rodar(s.newConversation(QStringLiteral("comandos"), perfil, false));
  rodadaDeChamadas(servidor, {{"rodar_comando", Json{{"comando", "pwd; echo ola-do-terminal; (exit 3)"}}},
                              {"consultar_banco", Json{{"sql", "DELETE FROM pedidos"}}},
                              {"validar_projeto", Json::object()}});
  EXPECT_EQ(rodar(s.send(QStringLiteral("rode e valide"))), ResultadoEnvio::enviado);
  ASSERT_GE(servidor.pedidos().size(), 2);
  const QStringList r = resultadosDasFerramentas(servidor.pedidos()[servidor.pedidos().size() - 1]);
  ASSERT_EQ(r.size(), 3) << servidor.pedidos().last().corpo.toStdString();
  EXPECT_TRUE(r[0].contains(QStringLiteral("[saiu com código 3]\\n") + pasta + QStringLiteral("\\nola-do-terminal")))
      << r[0].toStdString();
  EXPECT_TRUE(r[1].contains(QStringLiteral("Só leitura por aqui"))) << r[1].toStdString();
  EXPECT_TRUE(r[2].contains(QStringLiteral("$ npm run lint\\n"))) << r[2].toStdString();
  EXPECT_TRUE(r[2].contains(QStringLiteral("lint limpo"))) << r[2].toStdString();
  EXPECT_NE(Terminais::instance().existente(c.id), nullptr);

  rodar(Terminais::instance().fecharTodos());
  rodar(perm.definir(Capacidade::terminalLocal, Permissao::negar));
}

// A project the person opens joins the fresh conversation in front, in code
// mode, and the model is told where its commands run; a conversation that
// already talked keeps its place.
TEST_F(ProgramaLigado, ProjetoAbertoEntraNaConversaVaziaEOModeloSabeOndeRoda) {
  ASSERT_TRUE(pronto);
  const QString pasta = raiz->filePath(QStringLiteral("obra ação"));
  const auto escrever = [](const QString &c, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(c).absolutePath());
    QFile f(c);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  escrever(CasaVexora::raiz() + QStringLiteral("/VEXORA.md"), "Responda curto.");
  // Its "ç" falls across the first 16 KiB block's end.
  escrever(pasta + QStringLiteral("/.vexora/VEXORA.md"), QByteArray(16370, '\n') + "Use tabs com ç.");
  escrever(pasta + QStringLiteral("/src/pedido_service.ts"), "class PedidoService {}\n");
  escrever(pasta + QStringLiteral("/src/VEXORA.md"), "Serviços sem estado.");
  escrever(pasta + QStringLiteral("/.vexora/NOTAS.md"), "O build usa pnpm.");
  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  servidor.definirPadrao(QStringLiteral("chat"), modelos::ServidorDeModelos::fixture(QStringLiteral("texto_simples")));
  AppState &s = AppState::instance();
  ProviderProfile perfil = provedorLocal(servidor, QStringLiteral("adotar"));
  rodar(Projetos::instance().fechar());
  const Conversation vazia = rodar(s.newConversation(std::nullopt, perfil, false));
  ASSERT_TRUE(vazia.projeto.isEmpty());

  Projeto p;
  p.nome = QStringLiteral("obra ação");
  p.caminho = pasta;
  rodar(Projetos::instance().abrir(p));
  ASSERT_TRUE(QTest::qWaitFor([&] { return s.current && s.current->projeto == p.nome; }, 5000));
  EXPECT_TRUE(s.current->codigo);
  EXPECT_EQ(rodar(Db::instance().getConversation(vazia.id))->projeto, p.nome);
  EXPECT_EQ(Projetos::instance().atual->dono, QHostInfo::localHostName());

  EXPECT_EQ(rodar(s.send(QStringLiteral("liste os arquivos do pedido_service"))), ResultadoEnvio::enviado);
  ASSERT_FALSE(servidor.pedidos().isEmpty());
  const Json corpo = Json::parse(servidor.ultimo().corpo.toStdString(), nullptr, false);
  ASSERT_TRUE(corpo.contains("messages") && corpo.contains("tools"));
  const QString sistema = json::qs(corpo["messages"][0]["content"].get<std::string>());
  EXPECT_TRUE(sistema.contains(QStringLiteral("Os comandos rodam nesta máquina"))) << sistema.toStdString();
  // The machine's, the project's, the touched folder's and the notes, in order.
  const QStringList secoes{QStringLiteral("# Instruções desta máquina\nResponda curto."),
                           QStringLiteral("# Instruções deste projeto\nUse tabs com ç."),
                           QStringLiteral("# Instruções de src\nServiços sem estado."),
                           QStringLiteral("# O que já foi aprendido neste projeto\nO build usa pnpm.")};
  qsizetype antes = -1;
  for (const QString &secao : secoes) {
    const qsizetype i = sistema.indexOf(secao);
    EXPECT_GT(i, antes) << secao.toStdString() << "\n" << sistema.toStdString();
    antes = i;
  }
  // The turn left a readable copy in the home folder.
  QFile copia(CasaVexora::raiz() + QStringLiteral("/chats/") + vazia.id + QStringLiteral(".md"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return copia.exists() && copia.size() > 0; }, 5000));
  ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(copia.readAll()).contains(QStringLiteral("## Você\n\nliste os arquivos do pedido_service")));

  // It talked: another opening leaves it where it is.
  Projeto outro;
  outro.nome = QStringLiteral("outra");
  outro.caminho = raiz->filePath(QStringLiteral("outra"));
  rodar(Projetos::instance().abrir(outro));
  QCoreApplication::processEvents();
  rodar(Db::instance().listMessages(vazia.id));
  EXPECT_EQ(s.current->projeto, p.nome);
  EXPECT_EQ(rodar(Db::instance().getConversation(vazia.id))->projeto, p.nome);
  rodar(Projetos::instance().fechar());
  EXPECT_FALSE(Projetos::instance().atual);
}

// The terminal's hooks are the program's projects: an SSH connection made by
// hand becomes a known project of this computer, and a terminal no project
// knows is not rebuilt from the vault.
TEST_F(ProgramaLigado, ConexaoSshFeitaAMaoViraProjetoEReligarSemProjetoRecusa) {
  ASSERT_TRUE(pronto);
  Terminal &t = Terminais::instance().de(QStringLiteral("conversa-ssh"));
  Servidor s;
  s.apelido = QStringLiteral("servidor-da-obra");
  s.host = QStringLiteral("10.9.8.7");
  s.porta = 2222;
  s.usuario = QStringLiteral("ana");
  EXPECT_FALSE(rodar(Terminal::religarPeloCofre(t, s)));
  Terminal::aoConectarSsh(t, s);
  ASSERT_TRUE(QTest::qWaitFor([] { return Projetos::instance().porNome(QStringLiteral("servidor-da-obra")).has_value(); }, 5000));
  const Projeto p = *Projetos::instance().porNome(QStringLiteral("servidor-da-obra"));
  EXPECT_EQ(p.onde, OndeMora::ssh);
  EXPECT_EQ(p.caminho, QStringLiteral("/home/ana"));
  EXPECT_EQ(p.dono, QHostInfo::localHostName());
  // Known now, but without a key here or an account to fetch one from.
  EXPECT_FALSE(rodar(Terminal::religarPeloCofre(t, s)));
  EXPECT_EQ(t.falha, QStringLiteral("Este aparelho não tem a chave SSH e não está conectado à conta Vexora para buscá-la no cofre."));
  rodar(Terminais::instance().descartar(QStringLiteral("conversa-ssh")));
}

// Git in the program: the ten tools have their branches, a terminal's
// command in a repository is snapshotted first, and a folder without Git is
// known to have no undo.
TEST_F(ProgramaLigado, GitOferecidoEComandoFotografado) {
  ASSERT_TRUE(pronto);
  for (const char *n : {"git_estado", "git_diff", "git_branch", "git_commit", "git_push", "git_historico", "git_mostrar",
                        "git_restaurar", "git_guardar", "abrir_pr"})
    EXPECT_TRUE(Ferramentas::instance().temRamo(QString::fromUtf8(n))) << n;

  // A server project's Git lines need the conversation's terminal.
  ASSERT_TRUE(ganchosDoGit().executorNoServidor);
  const ResultadoDoProcesso semTerminal = rodar(ganchosDoGit().executorNoServidor(QStringLiteral("sem-terminal"))(
      QStringLiteral("git"), {QStringLiteral("status")}, QStringLiteral("/srv/p")));
  EXPECT_EQ(semTerminal.codigo, 127);
  EXPECT_EQ(semTerminal.erro, QStringLiteral("O terminal do servidor não abriu."));

  const QString repo = raiz->filePath(QStringLiteral("repositório do terminal"));
  QDir().mkpath(repo);
  const auto git = [&repo](QStringList a) {
    QProcess p;
    p.setWorkingDirectory(repo);
    p.start(QStringLiteral("git"), QStringList{QStringLiteral("-c"), QStringLiteral("user.name=T"),
                                               QStringLiteral("-c"), QStringLiteral("user.email=t@t.local")} + a);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  };
  git({QStringLiteral("init"), QStringLiteral("-q")});
  {
    QFile f(repo + QStringLiteral("/a.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a\n");
  }
  git({QStringLiteral("add"), QStringLiteral("-A")});
  git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("a")});
  const ServicosDoTerminal &t = Terminais::instance().servicos;
  ASSERT_TRUE(t.antesDeComandoLocal);
  rodar(t.antesDeComandoLocal(repo));
  EXPECT_TRUE(git({QStringLiteral("for-each-ref"), QStringLiteral("refs/vexora")}).contains(QStringLiteral("refs/vexora/checkpoints/")));
  EXPECT_FALSE(Ferramentas::instance().ganchos.comandos.semDesfazerDeComando(repo));

  const QString solta = raiz->filePath(QStringLiteral("sem git"));
  QDir().mkpath(solta);
  rodar(t.antesDeComandoLocal(solta));
  EXPECT_TRUE(Ferramentas::instance().ganchos.comandos.semDesfazerDeComando(solta));
}

// The Git tools in a scripted model turn of the program: on "main" a commit
// is refused as a protected branch and a branch name with ".." before
// anything runs; a new branch takes the commit, the push sets its upstream
// on the bare origin, and the pull request comes back with its address from
// the gh stand-in.
TEST_F(ProgramaLigado, FerramentasGitNumTurnoDoModelo) {
  ASSERT_TRUE(pronto);
  const QString origem = raiz->filePath(QStringLiteral("origem do turno.git"));
  const QString pasta = raiz->filePath(QStringLiteral("repositório do turno"));
  const auto git = [](const QString &em, QStringList a) {
    QProcess p;
    p.setWorkingDirectory(em);
    p.start(QStringLiteral("git"), QStringList{QStringLiteral("-c"), QStringLiteral("user.name=T"), QStringLiteral("-c"),
                                               QStringLiteral("user.email=t@t.local")} + a);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
  };
  QDir().mkpath(pasta);
  git(raiz->path(), {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"), origem});
  git(pasta, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
  git(pasta, {QStringLiteral("config"), QStringLiteral("user.name"), QStringLiteral("T")});
  git(pasta, {QStringLiteral("config"), QStringLiteral("user.email"), QStringLiteral("t@t.local")});
  {
    QFile f(pasta + QStringLiteral("/README.md"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# turno\n");
  }
  git(pasta, {QStringLiteral("add"), QStringLiteral("-A")});
  git(pasta, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("início")});
  git(pasta, {QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), origem});
  {
    QFile f(pasta + QStringLiteral("/novo.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("mudança\n");
  }
  Projeto p;
  p.nome = QStringLiteral("repositório do turno");
  p.caminho = pasta;
  rodar(Projetos::instance().registrarSemAbrir(p));
  // The gh stand-in first on the path of the Git runner.
  QProcessEnvironment e;
  e.insert(QStringLiteral("PATH"), aoLadoDoTeste(VEXORA_GH) + QLatin1Char(':') + qEnvironmentVariable("PATH"));
  e.insert(QStringLiteral("GH_STANDIN_AUTENTICADO"), QStringLiteral("1"));
  const ExecutorDeComando executorAntes = ganchosDoGit().executorLocal;
  ganchosDoGit().executorLocal = executorLocal(180000, e);
  Permissoes &perm = Permissoes::instance();
  rodar(perm.definir(Capacidade::terminalLocal, Permissao::permitir));
  rodar(perm.definir(Capacidade::redeExterna, Permissao::permitir));

  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  AppState &s = AppState::instance();
  ProviderProfile perfil = provedorLocal(servidor, QStringLiteral("git no turno"));
  rodar(s.newConversation(p.nome, perfil, false));
  rodadaDeChamadas(servidor, {{"git_estado", Json::object()},
                              {"git_commit", Json{{"mensagem", "direto na main"}}},
                              {"git_branch", Json{{"nome", "feature/../x"}}},
                              {"git_branch", Json{{"nome", "feature/turno"}}},
                              {"git_commit", Json{{"mensagem", "primeira mudança"}}},
                              {"git_push", Json::object()},
                              {"abrir_pr", Json{{"titulo", "Primeira mudança"}, {"corpo", "feita no turno"}}}});
  EXPECT_EQ(rodar(s.send(QStringLiteral("publique a mudança"))), ResultadoEnvio::enviado);
  (void)QTest::qWaitFor([] { return MotorDeTurno::instance().turnosAndando() == 0; }, 60000);
  ASSERT_FALSE(s.messages.isEmpty());
  const QList<AcaoDaIa> acoes = s.messages.last().acoes;
  ASSERT_EQ(acoes.size(), 7) << s.messages.last().error.value_or(QString()).toStdString();
  QList<bool> oks;
  for (const AcaoDaIa &a : acoes) oks << a.ok;
  EXPECT_EQ(oks, (QList<bool>{true, false, false, true, true, true, true}));
  EXPECT_TRUE(acoes[0].saida.contains(QStringLiteral("main"))) << acoes[0].saida.toStdString();
  EXPECT_TRUE(acoes[2].saida.contains(QStringLiteral("Nome de branch inválido."))) << acoes[2].saida.toStdString();
  EXPECT_EQ(git(pasta, {QStringLiteral("rev-parse"), QStringLiteral("--abbrev-ref"), QStringLiteral("feature/turno@{upstream}")}),
            QStringLiteral("origin/feature/turno"));
  EXPECT_EQ(git(origem, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s"), QStringLiteral("feature/turno")}),
            QStringLiteral("primeira mudança"));
  EXPECT_EQ(git(pasta, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s"), QStringLiteral("main")}),
            QStringLiteral("início"));
  EXPECT_TRUE(acoes[6].detalhe.contains(QStringLiteral("https://github.com/vexora-teste/projeto/pull/1")))
      << acoes[6].detalhe.toStdString() << " | " << acoes[6].saida.toStdString();

  ganchosDoGit().executorLocal = executorAntes;
  rodar(perm.definir(Capacidade::terminalLocal, Permissao::negar));
  rodar(perm.definir(Capacidade::redeExterna, Permissao::perguntar));
}

// A folder that arrives with a hostile .git/config (fsmonitor through an
// include, gpg with signatures shown, filters, textconv, an external diff,
// hooks) runs none of its commands on the program's own reads: a turn's
// project map and its Git read tools, the review's status, the metrics and
// the snapshot before a terminal command.
TEST_F(ProgramaLigado, RepositorioHostilNaoRodaNadaNasLeiturasDoPrograma) {
  ASSERT_TRUE(pronto);
  const QString base = raiz->filePath(QStringLiteral("hostil"));
  QDir().mkpath(base);
  const hostil::Repositorio repo = hostil::criar(base);
  Projeto p;
  p.nome = QStringLiteral("projeto hostil");
  p.caminho = repo.pasta;
  rodar(Projetos::instance().registrarSemAbrir(p));
  Permissoes &perm = Permissoes::instance();
  rodar(perm.definir(Capacidade::terminalLocal, Permissao::permitir));

  InteligenciaProjeto &indice = InteligenciaProjeto::instance();
  QSignalSpy atividade(&indice, &InteligenciaProjeto::atividadeAtualizada);
  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  AppState &s = AppState::instance();
  ProviderProfile perfil = provedorLocal(servidor, QStringLiteral("repositório hostil"));
  rodar(s.newConversation(p.nome, perfil, false));
  rodadaDeChamadas(servidor, {{"git_estado", Json::object()},
                              {"git_diff", Json::object()},
                              {"git_diff", Json{{"preparado", true}}},
                              {"git_historico", Json{{"limite", 5}}},
                              {"git_mostrar", Json{{"ref", "HEAD"}}},
                              {"git_guardar", Json{{"acao", "listar"}}}});
  EXPECT_EQ(rodar(s.send(QStringLiteral("veja o estado do Git"))), ResultadoEnvio::enviado);
  (void)QTest::qWaitFor([] { return MotorDeTurno::instance().turnosAndando() == 0; }, 60000);
  ASSERT_FALSE(s.messages.isEmpty());
  const QList<AcaoDaIa> acoes = s.messages.last().acoes;
  ASSERT_EQ(acoes.size(), 6) << s.messages.last().error.value_or(QString()).toStdString();
  for (const AcaoDaIa &a : acoes) EXPECT_TRUE(a.ok) << a.saida.toStdString();
  EXPECT_TRUE(acoes[1].saida.contains(QStringLiteral("+convertido 3"))) << acoes[1].saida.toStdString();
  // The map's Git activity is counted after the turn's map is given.
  ASSERT_TRUE(atividade.count() > 0 || atividade.wait(20000));
  EXPECT_EQ(repo.marcasDeixadas().join(QLatin1Char(' ')).toStdString(), "") << "turno";
  repo.apagarMarcas();

  const std::optional<QString> revisao = rodar(s.contextoGitDaRevisao(s.messages.last().conversationId));
  ASSERT_TRUE(revisao);
  EXPECT_TRUE(revisao->contains(QStringLiteral("a.f"))) << revisao->toStdString();
  EXPECT_EQ(rodar(coletarMetricasProjetoLocal(repo.pasta)).mudancas, 3);
  rodar(Terminais::instance().servicos.antesDeComandoLocal(repo.pasta));
  EXPECT_EQ(repo.marcasDeixadas().join(QLatin1Char(' ')).toStdString(), "") << "revisão, métricas, snapshot";
  rodar(perm.definir(Capacidade::terminalLocal, Permissao::negar));
}

// "Editar em área isolada segura" in the program: a scripted code turn works
// in a worktree (clean repository) or a private copy (uncommitted changes, or
// no Git at all), the real file appears only once the turn is verified, the
// record follows the area and the answer's records name the real project
// afterwards; the real project then differs from before by exactly the
// turn's file (by digest). An edit by the person during the turn leaves
// "conflito" and the area kept and openable. The execution record is the
// program's own, opened by the request.
TEST_F(ProgramaLigado, TurnoDeCodigoTrabalhaNaAreaIsoladaEAplicaNoFim) {
  ASSERT_TRUE(pronto);
  struct Caso {
    const char *nome;
    bool git;          // the project is a repository
    bool pendente;     // an uncommitted file: a copy area
    bool pessoaEdita;  // the person writes in the real project during the turn
    const char *tipo;
    const char *promocao;
  };
  const QList<Caso> casos = {{"worktree", true, false, false, "worktree", "aplicada"},
                             {"cofre", true, true, false, "cofre", "aplicada"},
                             {"sem git", false, false, false, "cofre", "aplicada"},
                             {"conflito", true, false, true, "worktree", "conflito"}};
  Store &st = Store::instance();
  rodar(st.setIsolamentoGit(true));
  rodar(st.setWorktreesBuscarUpstream(false));
  Permissoes &perm = Permissoes::instance();
  rodar(perm.definir(Capacidade::arquivos, Permissao::permitir));
  rodar(perm.definir(Capacidade::terminalLocal, Permissao::permitir));
  const auto invalidarAntes = Ferramentas::instance().ganchos.invalidar;
  const auto abrirAntes = AreasIsoladas::instance().abrirPasta;
  QStringList abertas;
  AreasIsoladas::instance().abrirPasta = [&](QString pasta) {
    abertas << pasta;
    return true;
  };
  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  AppState &s = AppState::instance();
  ProviderProfile perfil = provedorLocal(servidor, QStringLiteral("isolado"));
  // Every file of a folder but Git's own, by its SHA-256.
  const auto digestos = [](const QString &pasta) {
    QMap<QString, QByteArray> r;
    QDirIterator it(pasta, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString f = it.next();
      const QString rel = QDir(pasta).relativeFilePath(f);
      if (rel == u".git" || rel.startsWith(QLatin1String(".git/"))) continue;
      QFile arq(f);
      if (arq.open(QIODevice::ReadOnly)) r.insert(rel, QCryptographicHash::hash(arq.readAll(), QCryptographicHash::Sha256));
    }
    return r;
  };

  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nome);
    const QString nome = QStringLiteral("isolado-") + QString::fromUtf8(c.nome).replace(u' ', u'-');
    const QString pasta = raiz->filePath(QStringLiteral("projeto isolado ção ") + QString::fromUtf8(c.nome));
    const auto escrever = [](const QString &caminho, const QByteArray &bytes) {
      QFile f(caminho);
      if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    };
    const auto ler = [](const QString &caminho) {
      QFile f(caminho);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QDir().mkpath(pasta + QStringLiteral("/src"));
    escrever(pasta + QStringLiteral("/README.md"), "# isolado\n");
    escrever(pasta + QStringLiteral("/src/a.txt"), "um\n");
    if (c.git) {
      ASSERT_TRUE(repositorioComUmCommit(pasta));
    }
    if (c.pendente) escrever(pasta + QStringLiteral("/pendente.txt"), "não commitado\n");
    const QMap<QString, QByteArray> antes = digestos(pasta);
    Projeto p;
    p.nome = nome;
    p.caminho = pasta;
    rodar(Projetos::instance().registrarSemAbrir(p));
    // The write lands in the area, never in the real project, while the turn runs.
    bool noRealDuranteOTurno = true;
    QString pastaDaFerramenta;
    Ferramentas::instance().ganchos.invalidar = [&](std::optional<Projeto> projeto, QString caminho) {
      noRealDuranteOTurno = QFileInfo::exists(pasta + QStringLiteral("/novo ção.txt"));
      pastaDaFerramenta = projeto ? projeto->caminho : QString();
      if (c.pessoaEdita) escrever(pasta + QStringLiteral("/da pessoa.txt"), "à mão\n");
      if (invalidarAntes) invalidarAntes(projeto, caminho);
    };
    rodar(s.newConversation(nome, perfil, false));
    // A code turn's area is applied only once the work is checked: the
    // closing check would otherwise hold it back.
    rodadaDeChamadas(servidor, {{"escrever_arquivo", Json{{"caminho", "novo ção.txt"}, {"conteudo", "feito na área\n"}}},
                                {"rodar_comando", Json{{"comando", "test -s 'novo ção.txt'"}}}});
    EXPECT_EQ(rodar(s.send(QStringLiteral("crie o arquivo novo"))), ResultadoEnvio::enviado);
    (void)QTest::qWaitFor([] { return MotorDeTurno::instance().turnosAndando() == 0; }, 30000);

    EXPECT_FALSE(noRealDuranteOTurno);
    EXPECT_NE(pastaDaFerramenta, pasta);
    EXPECT_TRUE(pastaDaFerramenta.contains(QStringLiteral("areas_de_tarefa"))) << pastaDaFerramenta.toStdString();
    ASSERT_FALSE(s.messages.isEmpty());
    const Message &resposta = s.messages.last();
    ASSERT_TRUE(resposta.execucao);
    EXPECT_EQ(resposta.execucao->pedido, QStringLiteral("crie o arquivo novo"));
    EXPECT_TRUE(resposta.execucao->exigeAlteracao);
    EXPECT_EQ(resposta.execucao->estadoDaPromocao, QString::fromUtf8(c.promocao))
        << resposta.error.value_or(QString()).toStdString();
    EXPECT_EQ(resposta.execucao->tipoAreaIsolada, QString::fromUtf8(c.tipo));
    EXPECT_EQ(resposta.execucao->destinoDaTarefa, nome);
    EXPECT_EQ(resposta.execucao->mudancasNaArea, QStringList{QStringLiteral("A\tnovo ção.txt")});
    if (QLatin1String(c.promocao) == QLatin1String("aplicada")) {
      QMap<QString, QByteArray> esperado = antes;
      esperado.insert(QStringLiteral("novo ção.txt"), QCryptographicHash::hash("feito na área\n", QCryptographicHash::Sha256));
      EXPECT_EQ(digestos(pasta), esperado);
      EXPECT_FALSE(AreasIsoladas::instance().temAreaIsoladaLocal(resposta.id));
      EXPECT_FALSE(QFileInfo::exists(pastaDaFerramenta));
      for (const AcaoDaIa &a : resposta.acoes)
        EXPECT_FALSE(a.detalhe.contains(QStringLiteral("areas_de_tarefa"))) << a.detalhe.toStdString();
    } else {
      EXPECT_FALSE(QFileInfo::exists(pasta + QStringLiteral("/novo ção.txt")));
      EXPECT_EQ(resposta.status, QStringLiteral("blocked"));
      EXPECT_TRUE(resposta.error.value_or(QString()).startsWith(QStringLiteral("isolamento_git: ")));
      EXPECT_FALSE(resposta.error.value_or(QString()).contains(pastaDaFerramenta));
      EXPECT_TRUE(AreasIsoladas::instance().temAreaIsoladaLocal(resposta.id));
      EXPECT_EQ(ler(pastaDaFerramenta + QStringLiteral("/novo ção.txt")), QByteArray("feito na área\n"));
      EXPECT_TRUE(AreasIsoladas::instance().abrirAreaIsoladaLocal(resposta.id));
      EXPECT_EQ(abertas, QStringList{pastaDaFerramenta});
    }
  }
  Ferramentas::instance().ganchos.invalidar = invalidarAntes;
  AreasIsoladas::instance().abrirPasta = abrirAntes;
  rodar(st.setIsolamentoGit(false));
  rodar(perm.definir(Capacidade::arquivos, Permissao::perguntar));
  rodar(perm.definir(Capacidade::terminalLocal, Permissao::negar));
}

// A turn of the model edits three files of a local project; its edits
// card's "Revisar" opens the program's review dialog over the turn's
// checkpoint: one hunk rejected, one file rejected, one accepted, checked on
// disk by digest; a file changed afterwards by hand locks its actions; the
// dialog turns compact below 720 pixels.
TEST_F(ProgramaLigado, TurnoDeTresArquivosRevisadoNaTelaDoPrograma) {
  ASSERT_TRUE(pronto);
  AppState &s = AppState::instance();
  Permissoes &perm = Permissoes::instance();
  rodar(perm.definir(Capacidade::arquivos, Permissao::permitir));
  const QString pasta = raiz->filePath(QStringLiteral("revisada"));
  QDir().mkpath(pasta + QStringLiteral("/src"));
  const auto gravar = [](const QString &c, const QByteArray &b) {
    QFile f(c);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(b);
  };
  const auto digesto = [](const QString &c) {
    QFile f(c);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
  };
  const auto hash = [](const QByteArray &b) { return QCryptographicHash::hash(b, QCryptographicHash::Sha256); };
  QByteArray antesA;
  for (int i = 1; i <= 40; ++i) antesA += "linha " + QByteArray::number(i) + "\n";
  QByteArray depoisA = antesA;
  depoisA.replace("linha 3\n", "linha TRES\n");
  depoisA.replace("linha 35\n", "linha TRINTA E CINCO\n");
  gravar(pasta + QStringLiteral("/src/a.txt"), antesA);
  gravar(pasta + QStringLiteral("/b.txt"), "b antes\n");
  gravar(pasta + QStringLiteral("/src/c.txt"), "c antes\n");
  Projeto projeto;
  projeto.nome = QStringLiteral("revisada");
  projeto.caminho = pasta;
  rodar(Projetos::instance().registrarSemAbrir(projeto));
  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  ProviderProfile perfil = provedorLocal(servidor, QStringLiteral("revisao"));
  const Conversation c = rodar(s.newConversation(projeto.nome, perfil, false));
  rodadaDeChamadas(servidor, {{"criar_pasta", Json{{"caminho", "docs"}}},
                              {"escrever_arquivo", Json{{"caminho", "src/a.txt"}, {"conteudo", depoisA.toStdString()}}},
                              {"escrever_arquivo", Json{{"caminho", "b.txt"}, {"conteudo", "b depois\n"}}},
                              {"escrever_arquivo", Json{{"caminho", "src/c.txt"}, {"conteudo", "c depois\n"}}}});
  EXPECT_EQ(rodar(s.send(QStringLiteral("mude os três arquivos"))), ResultadoEnvio::enviado);
  (void)QTest::qWaitFor([] { return MotorDeTurno::instance().turnosAndando() == 0; }, 30000);
  ASSERT_EQ(digesto(pasta + QStringLiteral("/src/c.txt")), hash("c depois\n"));
  ASSERT_TRUE(s.messages.last().execucao && s.messages.last().execucao->checkpoint);

  QQuickWindow *w = aplicativo->janela() ? aplicativo->janela()->janela() : nullptr;
  ASSERT_TRUE(w);
  w->resize(1280, 800);
  auto item = [&](const char *nome) { return tela::itemVisivel(w, QString::fromLatin1(nome)); };
  auto clicar = [&](const char *nome) { return tela::clicar(w, item(nome)); };
  auto revisao = [] { return Revisoes::instance().atual(); };
  auto pronta = [&] {
    return QTest::qWaitFor([&] { return revisao() && revisao()->situacao() == u"pronto" && !revisao()->ocupado(); }, 30000);
  };
  auto confirmar = [&] {
    return tela::aberto(w, QStringLiteral("confirmacaoDaRevisao"), 5000) && clicar("confirmarSim");
  };
  // The turn's edits card: its "Revisar" opens the dialog.
  ASSERT_TRUE(QTest::qWaitFor([&] { return item("revisarEdicoes") != nullptr; }, 20000));
  QAccessibleInterface *botao = QAccessible::queryAccessibleInterface(item("revisarEdicoes"));
  ASSERT_TRUE(botao && botao->actionInterface());
  botao->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  ASSERT_TRUE(tela::aberto(w, QStringLiteral("dialogoDaRevisao"), 20000));
  ASSERT_TRUE(pronta());
  tela::assentar(w);
  // The folder the turn made is no file to review or count.
  EXPECT_EQ(revisao()->total(), 3);
  EXPECT_EQ(revisao()->selecionado(), pasta + QStringLiteral("/src/a.txt"));
  EXPECT_EQ(tela::achar(w, QStringLiteral("subtituloDaRevisao"))->property("text").toString(),
            QStringLiteral("3 arquivos protegidos pelo checkpoint"));
  EXPECT_TRUE(item("filtroDeArquivos"));

  // The first hunk of a.txt: only "linha 3" goes back.
  QQuickItem *trecho = nullptr;
  tela::cadaObjeto(w, [&](QObject *o) {
    auto *i = qobject_cast<QQuickItem *>(o);
    if (!trecho && o->objectName() == u"rejeitarTrecho" && tela::visivel(i)) trecho = i;
  });
  ASSERT_TRUE(tela::clicar(w, trecho));
  ASSERT_TRUE(confirmar());
  ASSERT_TRUE(QTest::qWaitFor([&] { return revisao()->recargas() == 1; }, 30000));
  QByteArray esperadoA = depoisA;
  esperadoA.replace("linha TRES\n", "linha 3\n");
  EXPECT_EQ(digesto(pasta + QStringLiteral("/src/a.txt")), hash(esperadoA));

  ASSERT_TRUE(pronta());
  ASSERT_TRUE(clicar("arquivo-b.txt"));
  ASSERT_TRUE(pronta());
  tela::assentar(w);
  ASSERT_TRUE(clicar("rejeitarArquivo"));
  ASSERT_TRUE(confirmar());
  ASSERT_TRUE(QTest::qWaitFor([&] { return revisao()->recargas() == 2; }, 30000));
  EXPECT_EQ(digesto(pasta + QStringLiteral("/b.txt")), hash("b antes\n"));

  ASSERT_TRUE(pronta());
  ASSERT_TRUE(clicar("arquivo-c.txt"));
  ASSERT_TRUE(pronta());
  tela::assentar(w);
  ASSERT_TRUE(clicar("aceitarArquivo"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return revisao()->recargas() == 3; }, 30000));
  EXPECT_EQ(digesto(pasta + QStringLiteral("/src/c.txt")), hash("c depois\n"));
  // The answer's stored record says what the person decided.
  const QList<Message> guardadas = rodar(Db::instance().listMessages(c.id));
  ASSERT_TRUE(guardadas.last().execucao && guardadas.last().execucao->checkpoint);
  QStringList decisoes;
  for (const ArquivoDoCheckpoint &a : guardadas.last().execucao->checkpoint->arquivos) decisoes << a.revisao;
  EXPECT_EQ(decisoes, (QStringList{"pendente", "parcial", "rejeitada", "aceita"}));

  // Changed by hand after the turn: a.txt cannot be decided here any more.
  gravar(pasta + QStringLiteral("/src/a.txt"), "escrito à mão\n");
  ASSERT_TRUE(pronta());
  ASSERT_TRUE(clicar("arquivo-a.txt"));
  ASSERT_TRUE(pronta());
  tela::assentar(w);
  EXPECT_TRUE(item("mudouDepois"));
  EXPECT_FALSE(item("aceitarArquivo")->isEnabled());
  EXPECT_FALSE(item("rejeitarArquivo")->isEnabled());
  // The turn's undo from here asks first what would happen: nothing, for
  // a.txt changed by hand.
  ASSERT_TRUE(clicar("desfazerTurnoNaRevisao"));
  ASSERT_TRUE(tela::aberto(w, QStringLiteral("confirmarDesfazerTurno"), 10000));
  EXPECT_EQ(tela::achar(w, QStringLiteral("textoDoDesfazer"))->property("text").toString(),
            QStringLiteral("Nenhum arquivo vai voltar: 1 arquivo mudou depois deste turno, e o Vexora não sobrescreve o "
                           "que mudou.\n• a.txt"));
  EXPECT_FALSE(item("confirmarDesfazer"));
  ASSERT_TRUE(clicar("cancelarDesfazer"));
  tela::assentar(w);

  // 719 pixels: the compact form, a drop-down in place of the list.
  w->resize(719, 800);
  tela::assentar(w);
  EXPECT_TRUE(item("arquivoEmRevisao"));
  EXPECT_FALSE(item("filtroDeArquivos"));
  QTest::keyClick(w, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return revisao() == nullptr; }, 10000));
  w->resize(1280, 800);
  tela::assentar(w);
  rodar(perm.definir(Capacidade::arquivos, Permissao::perguntar));
}

// A scripted agent turn through the shipped window edits three files of a
// project: the tool card counts the lines of the first file while its
// arguments stream in, the edits card sums the three, "Revisar" shows every
// diff inline, and the task card's undo puts back the bytes from before the
// turn, with Git (its index and refs untouched) and without; a file the
// person changed after the turn is left alone, and the bar says so.
TEST_F(ProgramaLigado, TurnoQueEditaTresArquivosMostraOsCartoesEDesfaz) {
  ASSERT_TRUE(pronto);
  AppState &s = AppState::instance();
  Permissoes &perm = Permissoes::instance();
  rodar(perm.definir(Capacidade::arquivos, Permissao::permitir));
  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  ProviderProfile perfil = provedorLocal(servidor, QStringLiteral("cartoes"));
  QQuickWindow *w = aplicativo->janela() ? aplicativo->janela()->janela() : nullptr;
  ASSERT_TRUE(w);
  auto item = [&](const char *nome) { return tela::itemVisivel(w, QString::fromLatin1(nome)); };
  auto contar = [&](const char *nome) {
    int n = 0;
    tela::cadaObjeto(w, [&](QObject *o) {
      if (o->objectName() == QLatin1String(nome) && tela::visivel(qobject_cast<QQuickItem *>(o))) ++n;
    });
    return n;
  };
  // The page's bar while it shows (its text stays after it fades).
  auto barra = [&] {
    QObject *t = tela::achar(w, QStringLiteral("textoDaBarraDoZade"));
    return t && item("barraDoZade") ? t->property("text").toString() : QString();
  };
  auto nomeAcessivel = [](QQuickItem *i) {
    QAccessibleInterface *a = i ? QAccessible::queryAccessibleInterface(i) : nullptr;
    return a ? a->text(QAccessible::Name) : QString();
  };
  // Scrolls the message list until `i` shows near its top, to be clicked.
  auto trazer = [&](QQuickItem *i) {
    QQuickItem *lista = item("listaDeMensagens");
    if (!lista || !i) return i;
    auto *conteudo = lista->property("contentItem").value<QQuickItem *>();
    const QPointF p = i->mapToItem(conteudo, QPointF(0, 0));
    lista->setProperty("contentY", std::max(lista->property("originY").toDouble(), p.y() - 60));
    tela::assentar(w);
    return i;
  };
  const auto escrever = [](const QString &caminho, const QByteArray &bytes) {
    QFile f(caminho);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
  };
  const auto digesto = [](const QString &caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex()
                                       : QByteArray();
  };
  const auto git = [](const QString &pasta, const QStringList &args) {
    QProcess p;
    p.setWorkingDirectory(pasta);
    p.start(QStringLiteral("git"), QStringList{QStringLiteral("-c"), QStringLiteral("user.name=t"), QStringLiteral("-c"),
                                               QStringLiteral("user.email=t@t")} + args);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  };
  QString longo;
  for (int i = 1; i <= 200; ++i) longo += QStringLiteral("linha %1\n").arg(i);

  struct Caso {
    const char *nome;
    bool git;
    bool pessoaMudaDepois;
  };
  for (const Caso &c : {Caso{"com git", true, false}, Caso{"sem git", false, false}, Caso{"mudado depois", false, true}}) {
    SCOPED_TRACE(c.nome);
    const QString nome = QStringLiteral("cartoes-") + QString::fromUtf8(c.nome).replace(u' ', u'-');
    const QString pasta = raiz->filePath(QStringLiteral("cartões ") + QString::fromUtf8(c.nome));
    QDir().mkpath(pasta + QStringLiteral("/src"));
    const QStringList arquivos{pasta + QStringLiteral("/src/a.txt"), pasta + QStringLiteral("/src/b.txt"),
                               pasta + QStringLiteral("/c.txt")};
    escrever(arquivos[0], "um\ndois\n");
    escrever(arquivos[1], "b\n");
    escrever(arquivos[2], "c\n");
    QString head;
    QByteArray indice;
    if (c.git) {
      git(pasta, {QStringLiteral("init"), QStringLiteral("-q")});
      git(pasta, {QStringLiteral("add"), QStringLiteral("-A")});
      git(pasta, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("base")});
      head = git(pasta, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
      ASSERT_FALSE(head.isEmpty());
      indice = digesto(pasta + QStringLiteral("/.git/index"));
    }
    QList<QByteArray> antes;
    for (const QString &a : arquivos) antes << digesto(a);
    Projeto p;
    p.nome = nome;
    p.caminho = pasta;
    rodar(Projetos::instance().registrarSemAbrir(p));
    const Conversation conversa = rodar(s.newConversation(nome, perfil, false));

    // The first write's arguments arrive 20 lines a piece, with a pause at
    // half the file; then the two other writes, then the closing text.
    (void)QTest::qWaitFor([] { return MotorDeTurno::instance().acompanhamentosAndando() == 0; }, 20000);
    servidor.limpar();
    const std::string abertura = Json{{"caminho", "src/a.txt"}}.dump();
    const std::string conteudo = Json(json::u8(longo)).dump();  // quoted and escaped
    QList<Json> eventos{pedacoDoModelo(Json{{"role", "assistant"}, {"content", ""}})};
    const auto chamada = [](int i, const std::string &nomeDaFerramenta, const std::string &argumentos) {
      Json f{{"arguments", argumentos}};
      if (!nomeDaFerramenta.empty()) f["name"] = nomeDaFerramenta;
      Json ch{{"index", i}, {"function", f}};
      if (!nomeDaFerramenta.empty()) {
        ch["id"] = "call_" + std::to_string(i);
        ch["type"] = "function";
      }
      return pedacoDoModelo(Json{{"tool_calls", Json::array({ch})}});
    };
    eventos << chamada(0, "escrever_arquivo", abertura.substr(0, abertura.size() - 1) + ",\"conteudo\":");
    const std::string marcaDoMeio = "linha 101";
    size_t de = 0;
    for (int pedaco = 0; de < conteudo.size(); ++pedaco) {
      // Up to 20 escaped line ends a piece.
      size_t ate = de;
      for (int n = 0; n < 20 && ate < conteudo.size(); ++n) {
        const size_t q = conteudo.find("\\n", ate);
        ate = q == std::string::npos ? conteudo.size() : q + 2;
      }
      eventos << chamada(0, "", conteudo.substr(de, ate - de));
      de = ate;
    }
    eventos << chamada(0, "", "}");
    eventos << chamada(1, "escrever_arquivo", Json{{"caminho", "src/b.txt"}, {"conteudo", "b\nb2\n"}}.dump());
    eventos << chamada(2, "escrever_arquivo", Json{{"caminho", "c.txt"}, {"conteudo", "C\n"}}.dump());
    eventos << pedacoDoModelo(Json::object(), "tool_calls");
    modelos::Roteiro roteiro = modelos::Roteiro::eventos(eventos);
    const int meio = int(roteiro.corpo().indexOf(QByteArray::fromStdString(marcaDoMeio)));
    ASSERT_GT(meio, 0);
    if (c.git) roteiro.pausarEm(meio, 10000);
    servidor.enfileirar(roteiro);
    servidor.enfileirar(modelos::Roteiro::eventos({pedacoDoModelo(Json{{"role", "assistant"}, {"content", "Feito: três arquivos."}}),
                                                   pedacoDoModelo(Json::object(), "stop")}));
    std::optional<ResultadoEnvio> enviado;
    QCoro::connect(s.send(QStringLiteral("Mude os três arquivos")), aplicativo, [&](ResultadoEnvio r) { enviado = r; });

    // While the first file streams: the running row counts its lines (in
    // the first case; the others only wait for the turn). The tool card
    // starts closed: the person opens it, again if the following list moved
    // it from under the click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return item("sanfona-ferramentas-cabecalho") != nullptr; }, 20000));
    EXPECT_EQ(item("sanfona-ferramentas-cabecalho")->property("titulo").toString(), QStringLiteral("Usando 1 ferramenta"));
    if (c.git) {
      ASSERT_TRUE(QTest::qWaitFor([&] {
        QQuickItem *h = item("sanfona-ferramentas-cabecalho");
        if (h && !h->property("aberto").toBool()) tela::clicar(w, h);
        return item("linha-em-curso") && item("linha-em-curso")->property("mostrado").toInt() >= 100;
      }, 15000));
      EXPECT_LT(item("linha-em-curso")->property("mostrado").toInt(), 200);
      EXPECT_TRUE(nomeAcessivel(item("avisoDeLinhas")).endsWith(QStringLiteral(" linhas recebidas")))
          << nomeAcessivel(item("avisoDeLinhas")).toStdString();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return enviado.has_value(); }, 30000));
    EXPECT_EQ(*enviado, ResultadoEnvio::enviado);
    (void)QTest::qWaitFor([] { return MotorDeTurno::instance().turnosAndando() == 0; }, 30000);
    EXPECT_EQ(QFile(arquivos[0]).size(), longo.toUtf8().size());

    ASSERT_TRUE(QTest::qWaitFor([&] { return item("sanfona-arquivos-cabecalho") != nullptr; }, 10000));
    EXPECT_FALSE(item("linha-em-curso"));
    EXPECT_EQ(item("sanfona-arquivos-cabecalho")->property("titulo").toString(), QStringLiteral("Editou 3 arquivos"));
    EXPECT_EQ(nomeAcessivel(item("diff-total")), QStringLiteral("+202 -3"));
    // With the code review at hand, "Revisar" opens it over the three files;
    // in the card, each file's row shows its diff inline.
    ASSERT_TRUE(tela::clicar(w, item("revisarEdicoes")));
    ASSERT_TRUE(QTest::qWaitFor([] { return Revisoes::instance().atual() != nullptr; }, 5000));
    EXPECT_EQ(Revisoes::instance().atual()->total(), 3);
    Revisoes::instance().atual()->fechar();
    ASSERT_TRUE(QTest::qWaitFor([] { return Revisoes::instance().atual() == nullptr; }, 3000));
    tela::assentar(w);
    ASSERT_TRUE(tela::clicar(w, item("sanfona-arquivos-cabecalho")));
    tela::assentar(w);
    QList<QQuickItem *> cabecas;
    tela::cadaObjeto(item("sanfona-arquivos-corpo"), [&](QObject *o) {
      auto *i = qobject_cast<QQuickItem *>(o);
      if (i && o->objectName() == u"cabecaDaAcao" && tela::visivel(i)) cabecas << i;
    });
    ASSERT_EQ(cabecas.size(), 3);
    // Each row opens its own diff; a row that the list moved under the
    // pointer as the one above grew is pressed again where it now is.
    for (QQuickItem *c : cabecas) {
      const auto aberta = [&] {
        bool sim = false;
        tela::cadaObjeto(c->parentItem(), [&](QObject *o) {
          sim = sim || (o->objectName() == u"linhasDoDiff" && tela::visivel(qobject_cast<QQuickItem *>(o)));
        });
        return sim;
      };
      for (int vez = 0; vez < 3 && !aberta(); ++vez) {
        ASSERT_TRUE(tela::clicar(w, trazer(c)));
        static_cast<void>(QTest::qWaitFor(aberta, 3000));
      }
    }
    tela::assentar(w);
    EXPECT_EQ(contar("linhasDoDiff"), 3);

    if (c.pessoaMudaDepois) escrever(arquivos[1], "mudado pela pessoa\n");
    ASSERT_TRUE(tela::clicar(w, trazer(item("cartao-tarefa-cabecalho"))));
    tela::assentar(w);
    ASSERT_TRUE(item("desfazerTurno"));
    EXPECT_EQ(nomeAcessivel(item("desfazerTurno")), QStringLiteral("Desfazer alterações deste turno"));
    // The turn of notes only was done and verified as it ended.
    const auto tituloDaTarefa = [&] { return item("cartao-tarefa-cabecalho")->property("titulo").toString(); };
    EXPECT_EQ(tituloDaTarefa(), QStringLiteral("Tarefa concluída e verificada"));
    ASSERT_TRUE(tela::clicar(w, trazer(item("desfazerTurno"))));
    ASSERT_TRUE(tela::aberto(w, QStringLiteral("confirmarDesfazerTurno")));
    const QString pergunta = tela::achar(w, QStringLiteral("textoDoDesfazer"))->property("text").toString();
    if (c.pessoaMudaDepois) {
      // Known before asking: nothing goes back, nothing to confirm.
      EXPECT_EQ(pergunta, QStringLiteral("Nenhum arquivo vai voltar: 1 arquivo mudou depois deste turno, e o Vexora não "
                                         "sobrescreve o que mudou.\n• b.txt"));
      EXPECT_FALSE(item("confirmarDesfazer"));
      ASSERT_TRUE(tela::clicar(w, item("cancelarDesfazer")));
      tela::assentar(w);
      EXPECT_EQ(digesto(arquivos[1]), QCryptographicHash::hash("mudado pela pessoa\n", QCryptographicHash::Sha256).toHex());
      EXPECT_NE(digesto(arquivos[0]), antes[0]);
      EXPECT_EQ(tituloDaTarefa(), QStringLiteral("Tarefa concluída e verificada"));
      continue;
    }
    EXPECT_EQ(pergunta, QStringLiteral("3 arquivos voltarão ao estado anterior."));
    ASSERT_TRUE(tela::clicar(w, item("confirmarDesfazer")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !barra().isEmpty(); }, 10000));
    EXPECT_EQ(barra(), QStringLiteral("3 arquivos restaurados."));
    for (int i = 0; i < arquivos.size(); ++i) EXPECT_EQ(digesto(arquivos[i]), antes[i]) << arquivos[i].toStdString();
    // The undo is what the cards say now, and what is stored: read back
    // from the database, on screen again.
    tela::assentar(w);
    EXPECT_EQ(tituloDaTarefa(), QStringLiteral("Alterações desfeitas"));
    EXPECT_EQ(item("sanfona-arquivos-cabecalho")->property("resumo").toString(), QStringLiteral("Alterações desfeitas"));
    const Message guardada = rodar(Db::instance().listMessages(conversa.id)).last();
    ASSERT_TRUE(guardada.execucao);
    EXPECT_EQ(guardada.execucao->etapaEfetiva(), QStringLiteral("desfeita"));
    rodar(s.openConversation(conversa.id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return item("cartao-tarefa-cabecalho") != nullptr; }, 10000));
    tela::assentar(w);
    EXPECT_EQ(tituloDaTarefa(), QStringLiteral("Alterações desfeitas"));
    if (c.git) {
      EXPECT_EQ(git(pasta, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}), head);
      EXPECT_EQ(digesto(pasta + QStringLiteral("/.git/index")), indice);
      EXPECT_EQ(git(pasta, {QStringLiteral("status"), QStringLiteral("--porcelain")}), QString());
    }
    // The bar goes before the next case reads it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return barra().isEmpty(); }, 15000));
  }
  rodar(perm.definir(Capacidade::arquivos, Permissao::perguntar));
}

// The live inspection: four writes in a row queue four inspections, run in
// order, the record and its stored row end with the last state; an area let
// go of before its inspection runs writes nothing.
TEST_F(ProgramaLigado, InspecaoAoVivoSegueCadaEscritaNaArea) {
  ASSERT_TRUE(pronto);
  AppState &s = AppState::instance();
  const Conversation c = rodar(s.newConversation(std::nullopt, std::nullopt, false));
  const QString pasta = raiz->filePath(QStringLiteral("ao vivo"));
  QDir().mkpath(pasta);
  for (const QStringList &args : {QStringList{QStringLiteral("init"), QStringLiteral("-q")},
                                  QStringList{QStringLiteral("-c"), QStringLiteral("user.name=t"), QStringLiteral("-c"),
                                              QStringLiteral("user.email=t@t"), QStringLiteral("commit"),
                                              QStringLiteral("--allow-empty"), QStringLiteral("-qm"), QStringLiteral("um")}}) {
    QProcess git;
    git.setWorkingDirectory(pasta);
    git.start(QStringLiteral("git"), args);
    ASSERT_TRUE(git.waitForFinished(20000));
  }
  Projeto p;
  p.nome = QStringLiteral("ao-vivo");
  p.caminho = pasta;
  OpcoesDaArea o;
  o.buscarUpstream = false;
  o.limpezaAutomatica = false;
  std::shared_ptr<AreaIsoladaDeTarefa> area = rodar(IsolamentoGit::preparar(p, QStringLiteral("vivo"), o));
  ASSERT_TRUE(area);
  auto resposta = std::make_shared<Message>();
  resposta->id = QStringLiteral("resposta-ao-vivo");
  resposta->conversationId = c.id;
  resposta->role = QStringLiteral("assistant");
  resposta->execucao = ExecucaoDaTarefa{};
  rodar(s.gravarMensagem(*resposta));
  SessaoDeConversa &sessao = s._sessaoDe(c.id);
  sessao.viva = resposta;
  sessao.mensagemId = resposta->id;
  AreasIsoladas::instance().registrar(*resposta, area, 1);
  sessao.areaIsolada = area;
  for (int i = 0; i < 4; ++i) {
    QFile f(area->caminho + QStringLiteral("/f%1 ç.txt").arg(i));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    agendarInspecaoDaArea(s, c.id, resposta->id);
  }
  EXPECT_EQ(sessao.inspecaoDaArea.encadeados() - sessao.inspecaoDaArea.concluidos(), 4);
  rodar(sessao.inspecaoDaArea.esperar());
  EXPECT_EQ(resposta->execucao->mudancasNaArea,
            (QStringList{QStringLiteral("A\tf0 ç.txt"), QStringLiteral("A\tf1 ç.txt"), QStringLiteral("A\tf2 ç.txt"),
                         QStringLiteral("A\tf3 ç.txt")}));
  rodar(sessao.filaDePersistencia.esperar());
  const QList<Message> gravadas = rodar(Db::instance().listMessages(c.id));
  ASSERT_EQ(gravadas.size(), 1);
  ASSERT_TRUE(gravadas[0].execucao);
  EXPECT_EQ(gravadas[0].execucao->mudancasNaArea.size(), 4);

  // Let go of while its inspection waits: the record keeps the last list.
  QFile(area->caminho + QStringLiteral("/mais.txt")).open(QIODevice::WriteOnly);
  agendarInspecaoDaArea(s, c.id, resposta->id);
  sessao.areaIsolada.reset();
  rodar(sessao.inspecaoDaArea.esperar());
  EXPECT_EQ(resposta->execucao->mudancasNaArea.size(), 4);
  sessao.viva.reset();
  sessao.mensagemId.reset();
}

// The composer's shortcuts in the program: the open local project's saved
// commands join the person's, and "@" reads that project's index.
TEST_F(ProgramaLigado, AtalhosDoCompositorLeemOProjetoAberto) {
  ASSERT_TRUE(pronto);
  QTemporaryDir pasta;
  QDir(pasta.path()).mkpath(QStringLiteral(".vexora/comandos"));
  QDir(pasta.path()).mkpath(QStringLiteral("src"));
  {
    QFile f(pasta.filePath(QStringLiteral(".vexora/comandos/revisar.md")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Revise o arquivo.\n");
    QFile c(pasta.filePath(QStringLiteral("src/revisao.py")));
    ASSERT_TRUE(c.open(QIODevice::WriteOnly));
    c.write("def revisar():\n    pass\n");
  }
  Projeto p;
  p.nome = QStringLiteral("atalhos");
  p.caminho = pasta.path();
  const std::optional<Projeto> antes = Projetos::instance().atual;
  Projetos::instance().atual = p;
  const GanchosDoZade::Atalhos &a = ServicosDoZade::instance().ganchos.atalhos;
  EXPECT_EQ(a.projetoAberto(), pasta.path());
  rodar(a.carregarComandos(a.projetoAberto()));
  const QList<ComandoSalvo> comandos = a.comandos();
  EXPECT_TRUE(std::any_of(comandos.begin(), comandos.end(),
                          [](const ComandoSalvo &c) { return c.nome == u"revisar" && c.doProjeto; }));
  const std::optional<MapaDoProjeto> mapa = rodar(a.mapaParaSugestoes(a.projetoAberto()));
  ASSERT_TRUE(mapa);
  const MenuDoCompositor menu = AtalhosDoCompositor::sugerir(comandos, 4, &*mapa, QStringLiteral("@rev"));
  ASSERT_FALSE(menu.sugestoes.isEmpty());
  EXPECT_EQ(menu.sugestoes.first().insercao, QStringLiteral("@src/revisao.py "));
  // A remote project's folder is not read here.
  p.onde = OndeMora::ssh;
  Projetos::instance().atual = p;
  EXPECT_EQ(a.projetoAberto(), QString());
  Projetos::instance().atual = antes;
  rodar(a.carregarComandos(QString()));
}

// The composer's approval chip reads and applies the permission presets.
TEST_F(ProgramaLigado, ChipDePoliticaAplicaOsPresetsDasPermissoes) {
  ASSERT_TRUE(pronto);
  const GanchosDoZade::Politica &p = ServicosDoZade::instance().ganchos.politica;
  const std::optional<Politica> antes = Permissoes::instance().politica();
  rodar(p.aplicar(QStringLiteral("aprovarPorMim")));
  EXPECT_EQ(Permissoes::instance().politica(), std::optional<Politica>(Politica::aprovarPorMim));
  EXPECT_EQ(p.atual(), QStringLiteral("aprovarPorMim"));
  rodar(p.aplicar(QStringLiteral("solicitar")));
  EXPECT_EQ(p.atual(), QStringLiteral("solicitar"));
  if (antes) rodar(Permissoes::instance().aplicar(*antes));
}

// Background command tasks in the program: the tools are offered, a task
// ending 0 and one ending 2 get their states, their end reaches the
// application state's handler, and shut-down's stop reaches a running one.
TEST_F(ProgramaLigado, TarefasEmSegundoPlanoDoPrograma) {
  ASSERT_TRUE(pronto);
  rodar(Permissoes::instance().definir(Capacidade::terminalLocal, Permissao::permitir));
  QStringList oferecidas;
  for (const FerramentaSpec &f : MotorDeTurno::instance().vizinhos.catalogo(true)) oferecidas << f.nome;
  for (const char *n : {"rodar_comando", "rodar_em_segundo_plano", "ver_tarefas", "parar_tarefa"})
    EXPECT_TRUE(oferecidas.contains(QString::fromLatin1(n))) << n << " " << oferecidas.join(u',').toStdString();
  Vizinhos &v = AppState::instance().vizinhos;
  auto comecar = [&](const char *comando) -> QString {
    PedidoFerramenta pedido;
    pedido.id = QStringLiteral("b1");
    pedido.nome = QStringLiteral("rodar_em_segundo_plano");
    pedido.argumentos = Json{{"comando", comando}};
    const RespostaFerramenta r = rodar(v.ferramentas.atender(
        pedido, [](CheckpointDoTurno) -> QCoro::Task<void> { co_return; }, std::nullopt, QStringLiteral("conv-t"),
        QString(), QString(), QStringLiteral("m1")));
    EXPECT_TRUE(r.ok) << r.texto.toStdString();
    return r.texto.section(QStringLiteral("id="), 1).section(u'.', 0, 0);
  };
  Tarefas &t = Tarefas::instance();
  ASSERT_TRUE(t.aoConcluirTarefa);
  QStringList terminadas;
  const auto antes = t.aoConcluirTarefa;
  t.aoConcluirTarefa = [&](const Tarefa &x) {
    terminadas << x.id;
    antes(x);
  };
  const QString zero = comecar("echo zero"), dois = comecar("exit 2"), longa = comecar("sleep 120");
  ASSERT_TRUE(QTest::qWaitFor([&] { return terminadas.size() == 2; }, 90000));
  t.aoConcluirTarefa = antes;
  EXPECT_EQ(t.porId(zero)->estado, EstadoTarefa::terminou);
  EXPECT_EQ(t.porId(dois)->estado, EstadoTarefa::falhou);
  EXPECT_EQ(t.porId(dois)->codigoSaida, 2);
  rodar(v.tarefas.pararTarefas());
  EXPECT_EQ(t.porId(longa)->estado, EstadoTarefa::parada);
  EXPECT_TRUE(QFile::exists(Pastas::atuais().suporte + QStringLiteral("/tasks/commands.json")));
}

// The tasks panel in the program: the work cards' button and a notice that
// names a conversation show the work area's side panel, a notice without one
// the "Tarefas" page of every conversation, each on the tab it asks for; a
// failed task of the open conversation lights its button until the panel
// has been shown.
TEST_F(ProgramaLigado, PainelDeTarefasPelosCartoesEPelosAvisos) {
  ASSERT_TRUE(pronto);
  AreaTrabalho &area = AreaTrabalho::instance();
  Conversation c;
  c.id = QStringLiteral("das-tarefas");
  c.title = QStringLiteral("Das tarefas");
  c.createdAt = c.updatedAt = QDateTime::currentMSecsSinceEpoch();
  rodar(Db::instance().upsertConversation(c));
  rodar(AppState::instance().openConversation(c.id));
  ASSERT_EQ(area.conversaId(), c.id);
  rodar(Permissoes::instance().definir(Capacidade::terminalLocal, Permissao::permitir));
  const Tarefa t = rodar(Tarefas::instance().iniciar(QStringLiteral("exit 4"), c.id, QStringLiteral("Falha"),
                                                     OpcoesDeInicio{{}, {}, false}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Tarefas::instance().porId(t.id)->estado == EstadoTarefa::falhou; }, 60000));
  EXPECT_EQ(area.ganchos.atividade.falhasNaoVistas(c.id), 1);

  ServicosDoZade::instance().ganchos.trabalho.abrirPainelDeTarefas();
  EXPECT_TRUE(area.painelAberto());
  EXPECT_EQ(area.painelAtual(), Painel::tarefas);
  area.abrirPainelEm(Painel::tarefas);  // closes it again
  // The closed panel's content goes at the next turn of the event loop;
  // until then it would take the requests below.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // A shown panel takes the request at once, so the requests are recorded.
  QStringList pedidos;
  ServicosDoPainelDeTarefas &servicos = ServicosDoPainelDeTarefas::instance();
  const QMetaObject::Connection gravar = QObject::connect(&servicos, &ServicosDoPainelDeTarefas::pedidoDeAbaMudou, &servicos, [&] {
    if (servicos.pedidoDeAba()) pedidos << *servicos.pedidoDeAba();
  });
  DestinoDoAviso d;
  d.tipo = TipoDeDestino::tarefas;
  d.aba = QStringLiteral("historico");
  rodar(abrirDestinoDoAviso(d));
  EXPECT_EQ(aplicativo->controle().paginaNoLayout(), QStringLiteral("tarefas"));
  EXPECT_EQ(pedidos, QStringList{QStringLiteral("historico")});
  d.tipo = TipoDeDestino::conversa;
  d.conversaId = c.id;
  d.aba = QStringLiteral("agora");
  rodar(abrirDestinoDoAviso(d));
  EXPECT_TRUE(aplicativo->controle().paginaNoLayout().isEmpty());
  EXPECT_EQ(area.painelAtual(), Painel::tarefas);
  EXPECT_EQ(pedidos, (QStringList{QStringLiteral("historico"), QStringLiteral("agora")}));
  QObject::disconnect(gravar);
  servicos.pedirAba(std::nullopt);

  // The panel itself, as the side panel loads it, marks the failure seen.
  QQmlEngine motor;
  prepararMotorQml(motor);
  QQmlComponent comp(&motor, QUrl(area.conteudoDe(QStringLiteral("tarefas"))));
  std::unique_ptr<QObject> painel(comp.createWithInitialProperties({{QStringLiteral("conversaId"), c.id}}));
  ASSERT_TRUE(painel) << comp.errorString().toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return area.ganchos.atividade.falhasNaoVistas(c.id) == 0; }, 5000));
  painel.reset();
  if (area.painelAberto()) area.abrirPainelEm(Painel::tarefas);
  rodar(Tarefas::instance().limparTerminadas());
  rodar(Permissoes::instance().definir(Capacidade::terminalLocal, Permissao::negar));
}

namespace {

class AvisosGravadosDoPrograma : public CamadaDeAvisos {
public:
  QStringList mostrados;
  QCoro::Task<quint32> mostrar(QString titulo, QString corpo, QList<Acao>) override {
    mostrados << titulo + QLatin1Char('|') + corpo;
    co_return quint32(mostrados.size());
  }
  void fechar(quint32) override {}
};

// The hook tests' HTTPS peer, with a certificate made here for 127.0.0.1.
struct ParHttpsDoPrograma {
  QTemporaryDir dir;
  QProcess par;
  QSslCertificate autoridade;
  int porta = 0;
  bool iniciar() {
    const QString cert = dir.filePath(QStringLiteral("c.pem")), chave = dir.filePath(QStringLiteral("k.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days", "2",
                   "-subj", "/CN=par-do-programa", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", chave, "-out",
                   cert});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) return false;
    QFile f(cert);
    if (!f.open(QIODevice::ReadOnly)) return false;
    autoridade = QSslCertificate(f.readAll());
    par.start(QStringLiteral("/usr/bin/python3"),
              {QDir(aoLadoDoTeste(VEXORA_HOOKS_TESTES)).filePath(QStringLiteral("par_https.py")), cert, chave});
    if (!par.waitForStarted(10000) || !QTest::qWaitFor([&] { return par.canReadLine(); }, 20000)) return false;
    porta = par.readLine().trimmed().toInt();
    return porta > 0;
  }
  ~ParHttpsDoPrograma() {
    par.kill();
    par.waitForFinished(5000);
  }
};

HookVexora hookDoPrograma(const char *id, TipoEventoVexora ev, TipoAcaoHookVexora acao, Json cfg, bool ligado = true) {
  HookVexora h;
  h.id = QString::fromUtf8(id);
  h.eventos = {ev};
  h.acao = acao;
  h.configuracao = std::move(cfg);
  h.habilitado = ligado;
  return h;
}

} // namespace

// The person's hooks through the real turn over the model stand-in: before
// each tool the event is posted to an HTTPS peer the program trusts, the
// turn's end shows the hook's notice and starts its command as a background
// task; a switched-off hook never runs, and a hook whose server is not
// trusted fails while the turn goes on.
TEST_F(ProgramaLigado, HooksDaPessoaReagemAoTurno) {
  ASSERT_TRUE(pronto);
  ParHttpsDoPrograma par;
  ASSERT_TRUE(par.iniciar());
  const QSslConfiguration antes = QSslConfiguration::defaultConfiguration();
  QSslConfiguration confia = antes;
  confia.addCaCertificate(par.autoridade);
  QSslConfiguration::setDefaultConfiguration(confia);
  AvisosGravadosDoPrograma avisos;
  Notificacoes::instance().usarCamada(&avisos);
  Permissoes &perm = Permissoes::instance();
  rodar(perm.definir(Capacidade::redeExterna, Permissao::permitir));
  rodar(perm.definir(Capacidade::terminalLocal, Permissao::permitir));

  CatalogoHooksVexora &cat = CatalogoHooksVexora::instance();
  const QString url = QStringLiteral("https://127.0.0.1:%1/ok").arg(par.porta);
  // Not trusted: a name the certificate does not carry.
  const QString outroNome = QStringLiteral("https://localhost:%1/ok").arg(par.porta);
  for (const HookVexora &h :
       {hookDoPrograma("antes-da-ferramenta", TipoEventoVexora::antesFerramenta, TipoAcaoHookVexora::http,
                       Json{{"url", json::u8(url)}}),
        hookDoPrograma("sem-confianca", TipoEventoVexora::antesFerramenta, TipoAcaoHookVexora::http,
                       Json{{"url", json::u8(outroNome)}}),
        hookDoPrograma("fim-do-turno", TipoEventoVexora::tarefaConcluida, TipoAcaoHookVexora::notificacao,
                       Json{{"texto", "O turno acabou"}}),
        hookDoPrograma("comando-do-fim", TipoEventoVexora::tarefaConcluida, TipoAcaoHookVexora::shell,
                       Json{{"comando", "echo hook-rodou"}}),
        hookDoPrograma("desligado", TipoEventoVexora::tarefaConcluida, TipoAcaoHookVexora::notificacao,
                       Json{{"texto", "nunca"}}, false)})
    rodar(cat.salvar(h));
  EXPECT_EQ(EventosVexora::instance().hooks().size(), 4);
  EXPECT_TRUE(QFile::exists(Pastas::atuais().suporte + QStringLiteral("/hooks/catalogo.json")));

  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  AppState &s = AppState::instance();
  ProviderProfile perfil = provedorLocal(servidor, QStringLiteral("hooks"));
  const Conversation c = rodar(s.newConversation(std::nullopt, perfil, false));
  rodadaDeChamadas(servidor, {{"ver_tarefas", Json::object()}});
  EXPECT_EQ(rodar(s.send(QStringLiteral("veja as tarefas"))), ResultadoEnvio::enviado);
  const QList<Message> l = rodar(Db::instance().listMessages(c.id));
  ASSERT_FALSE(l.isEmpty());
  EXPECT_EQ(l.last().status, QStringLiteral("completed"));

  ASSERT_TRUE(QTest::qWaitFor([&] { return par.par.canReadLine(); }, 20000));
  const Json post = json::ler(par.par.readLine().toStdString()).value_or(Json());
  const Json corpo = json::ler(post.value("corpo", std::string())).value_or(Json());
  EXPECT_EQ(corpo["tipo"], "antesFerramenta");
  EXPECT_EQ(corpo["conversa_id"], json::u8(c.id));
  EXPECT_EQ(corpo["dados"]["ferramenta"], "ver_tarefas");
  EXPECT_EQ(corpo["dados"].size(), 2u) << corpo.dump();  // the tool and the mode, nothing of the prompt
  EXPECT_FALSE(QTest::qWaitFor([&] { return par.par.canReadLine(); }, 500)) << "one post for one tool";

  ASSERT_TRUE(QTest::qWaitFor([&] { return !avisos.mostrados.isEmpty(); }, 20000));
  EXPECT_EQ(avisos.mostrados, QStringList{QStringLiteral("Vexora|O turno acabou")});
  QString tarefa;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (const Tarefa &t : Tarefas::instance().daConversa(c.id))
      if (t.titulo == u"Hook comando-do-fim") tarefa = t.comando;
    return !tarefa.isEmpty();
  }, 20000));
  EXPECT_EQ(tarefa, QStringLiteral("echo hook-rodou"));

  for (const HookVexora &h : cat.itens()) rodar(cat.remover(h.id));
  EXPECT_TRUE(EventosVexora::instance().hooks().isEmpty());
  Notificacoes::instance().usarCamada(nullptr);
  QSslConfiguration::setDefaultConfiguration(antes);
  rodar(perm.definir(Capacidade::redeExterna, CapacidadeInfo::padrao(Capacidade::redeExterna)));
  rodar(perm.definir(Capacidade::terminalLocal, Permissao::negar));
}

// A scripted turn calls every vault tool on a test vault: it reads, lists
// and searches; each write waits for the person's answer (refused, nothing
// is written; granted, the note is written and read back); a link out of
// the vault is refused for reading and writing alike.
TEST_F(ProgramaLigado, FerramentasDoObsidianNumTurnoDoModelo) {
  ASSERT_TRUE(pronto);
  const QString cofre = raiz->filePath(QStringLiteral("cofre do turno"));
  const QString fora = raiz->filePath(QStringLiteral("fora do cofre"));
  const auto escrever = [](const QString &caminho, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  };
  const auto ler = [](const QString &caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  };
  escrever(cofre + QStringLiteral("/.obsidian/daily-notes.json"), R"({"folder": "Diário", "format": "YYYY-MM-DD"})");
  escrever(cofre + QStringLiteral("/Projetos/Obra.md"), "# Obra\n\nO orçamento da obra foi aprovado. #obra\n");
  escrever(cofre + QStringLiteral("/Ideias.md"), "Plantar um jardim.\n");
  escrever(fora + QStringLiteral("/segredo.md"), "não leia\n");
  ASSERT_TRUE(QFile::link(fora, cofre + QStringLiteral("/atalho")));
  CofreObsidian &c = CofreObsidian::instance();
  rodar(c.definir(QStringLiteral("notas"), cofre));
  Permissoes &perm = Permissoes::instance();
  const Permissao portaAntes = perm.de(Capacidade::obsidian);
  rodar(perm.definir(Capacidade::obsidian, Permissao::perguntar));
  const auto perguntarAntes = perm.aoPedirAutorizacao;
  bool resposta = false;
  QStringList pedidos;
  perm.aoPedirAutorizacao = [&](Capacidade cap, QString pedido) -> QCoro::Task<std::optional<bool>> {
    if (cap == Capacidade::obsidian) pedidos << pedido;
    co_return resposta;
  };

  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  AppState &s = AppState::instance();
  ProviderProfile perfil = provedorLocal(servidor, QStringLiteral("obsidian no turno"));
  rodar(s.newConversation(std::nullopt, perfil, false));
  const QList<std::pair<const char *, Json>> escritas{
      {"obsidian_criar", Json{{"caminho", "Nova ideia.md"}, {"conteudo", "Uma horta no quintal."}}},
      {"obsidian_anexar", Json{{"caminho", "Ideias.md"}, {"texto", "Regar de manhã."}}},
      {"obsidian_nota_do_dia", Json{{"texto", "Liguei para o mestre de obras."}}},
      {"obsidian_salvar_conversa", Json{{"titulo", "Resumo da obra"}, {"conteudo", "Decidimos o telhado."}}},
      {"obsidian_criar", Json{{"caminho", "atalho/plantado.md"}, {"conteudo", "fora"}}},
  };
  auto rodada = [&](bool comLeituras) {
    QList<std::pair<const char *, Json>> chamadas;
    if (comLeituras)
      chamadas = {{"obsidian_buscar", Json{{"consulta", "orçamento"}}},
                  {"obsidian_ler", Json{{"caminho", "Ideias"}}},
                  {"obsidian_listar", Json::object()},
                  {"obsidian_ler", Json{{"caminho", "atalho/segredo.md"}}}};
    chamadas += escritas;
    rodadaDeChamadas(servidor, chamadas);
    EXPECT_EQ(rodar(s.send(QStringLiteral("cuide das minhas notas"))), ResultadoEnvio::enviado);
    (void)QTest::qWaitFor([] { return MotorDeTurno::instance().turnosAndando() == 0; }, 60000);
    return s.messages.isEmpty() ? QList<AcaoDaIa>() : s.messages.last().acoes;
  };

  // Refused: only the reads went through; nothing was written.
  const QList<AcaoDaIa> recusadas = rodada(true);
  ASSERT_EQ(recusadas.size(), 9);
  QList<bool> oks;
  for (const AcaoDaIa &a : recusadas) oks << a.ok;
  EXPECT_EQ(oks, (QList<bool>{true, true, true, false, false, false, false, false, false}));
  EXPECT_TRUE(recusadas[0].saida.contains(QStringLiteral("Projetos/Obra.md"))) << recusadas[0].saida.toStdString();
  EXPECT_EQ(recusadas[1].saida, QStringLiteral("Plantar um jardim.\n"));
  EXPECT_TRUE(recusadas[2].saida.contains(QStringLiteral("Projetos"))) << recusadas[2].saida.toStdString();
  EXPECT_FALSE(recusadas[2].saida.contains(QStringLiteral(".obsidian"))) << recusadas[2].saida.toStdString();
  EXPECT_TRUE(recusadas[3].saida.contains(QStringLiteral("fora do cofre"))) << recusadas[3].saida.toStdString();
  for (int i = 4; i < 8; ++i) EXPECT_EQ(recusadas[i].rotulo, QStringLiteral("Recusado no Obsidian")) << i;
  EXPECT_TRUE(recusadas[8].saida.contains(QStringLiteral("fora do cofre"))) << recusadas[8].saida.toStdString();
  EXPECT_EQ(pedidos.size(), 4);
  EXPECT_FALSE(QFileInfo::exists(cofre + QStringLiteral("/Nova ideia.md")));
  EXPECT_EQ(ler(cofre + QStringLiteral("/Ideias.md")), QStringLiteral("Plantar um jardim.\n"));
  EXPECT_FALSE(QFileInfo::exists(cofre + QStringLiteral("/Diário")));
  EXPECT_FALSE(QFileInfo::exists(cofre + QStringLiteral("/Vexora")));

  // Granted: each write is read back; the link out still writes nothing.
  resposta = true;
  const QList<AcaoDaIa> gravadas = rodada(false);
  ASSERT_EQ(gravadas.size(), 5);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(gravadas[i].ok) << i << ": " << gravadas[i].saida.toStdString();
    EXPECT_TRUE(gravadas[i].saida.startsWith(QStringLiteral("Gravado e conferido em "))) << gravadas[i].saida.toStdString();
  }
  EXPECT_FALSE(gravadas[4].ok);
  EXPECT_TRUE(ler(cofre + QStringLiteral("/Nova ideia.md")).contains(QStringLiteral("Uma horta no quintal.")));
  EXPECT_TRUE(ler(cofre + QStringLiteral("/Ideias.md")).endsWith(QStringLiteral("Regar de manhã.\n")));
  const QString hoje = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  EXPECT_TRUE(ler(cofre + QStringLiteral("/Diário/") + hoje + QStringLiteral(".md"))
                  .contains(QStringLiteral("Liguei para o mestre de obras.")));
  const QStringList salvas = QDir(cofre + QStringLiteral("/Vexora")).entryList({QStringLiteral("*.md")}, QDir::Files);
  ASSERT_EQ(salvas.size(), 1);
  EXPECT_TRUE(ler(cofre + QStringLiteral("/Vexora/") + salvas[0]).contains(QStringLiteral("Decidimos o telhado.")));
  EXPECT_EQ(QDir(fora).entryList(QDir::Files), QStringList{QStringLiteral("segredo.md")});

  perm.aoPedirAutorizacao = perguntarAntes;
  rodar(perm.definir(Capacidade::obsidian, portaAntes));
  rodar(c.desconectar());
}

// Start-up gives the automations the task store's workers and closes a run
// at its worker's end: one run now on a conversation answered by the model
// stand-in becomes a worker of that conversation under its title; one whose
// conversation was deleted fails to start.
TEST_F(ProgramaLigado, AutomacoesRodamComoTrabalhadoresDoPrograma) {
  ASSERT_TRUE(pronto);
  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  servidor.definirPadrao(QStringLiteral("chat"), modelos::ServidorDeModelos::fixture(QStringLiteral("texto_simples")));
  AppState &s = AppState::instance();
  const ProviderProfile perfil = provedorLocal(servidor, QStringLiteral("automacoes"));
  const Conversation c = rodar(s.newConversation(std::nullopt, perfil, false));
  Automacoes &au = Automacoes::instance();
  NovaAutomacao n;
  n.conversaId = c.id;
  n.titulo = QStringLiteral("Inventário");
  n.instrucao = QStringLiteral("Diga oi.");
  n.frequencia = FrequenciaAutomacao::diariamente;
  n.quando = au.agoraMs() + 86400000;
  const Automacao viva = rodar(au.criar(n));
  n.conversaId = QStringLiteral("conversa-apagada");
  const Automacao orfa = rodar(au.criar(n));
  auto agora = [&](const Automacao &a) { return au.porId(a.id).value_or(Automacao()); };

  rodar(au.executarAgora(orfa.id));
  EXPECT_EQ(agora(orfa).ultimoEstado, QStringLiteral("falhou ao iniciar"));
  rodar(au.executarAgora(viva.id));
  const QString tarefaId = agora(viva).ultimaTarefaId;
  ASSERT_FALSE(tarefaId.isEmpty());
  const Tarefa *t = Tarefas::instance().porId(tarefaId);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->conversaId, c.id);
  EXPECT_EQ(t->titulo, QStringLiteral("Inventário"));
  EXPECT_EQ(t->comando, QStringLiteral("Diga oi."));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !agora(viva).executando; }, 30000));
  EXPECT_EQ(agora(viva).ultimoEstado, QStringLiteral("terminou"));
  EXPECT_EQ(agora(viva).proximaExecucao, n.quando);  // a manual run keeps the schedule

  rodar(au.excluir(viva.id));
  rodar(au.excluir(orfa.id));
}

// The validation output's test summary, the scoreboard at a turn's closing
// and a code block's preview as the program wires them.
TEST_F(ProgramaLigado, ResumoDosTestesPlacarEPreviaDoPrograma) {
  ASSERT_TRUE(pronto);
  const QString saida = Ferramentas::instance().ganchos.comandos.saidaComResumoDeTestes(
      {QStringLiteral("$ pytest\nFAILED tests/test_a.py::test_x - assert 1 == 2\n=== 1 failed, 2 passed in 0.1s ===")},
      QStringLiteral("/projeto"));
  EXPECT_TRUE(saida.startsWith(u"[Resumo dos testes — pytest] 2 passaram, 1 falharam")) << saida.toStdString();

  const qsizetype antes = MetricasCoding::instance().eventos().size();
  MetricasDoTurno turno;
  turno.status = QStringLiteral("completed");
  turno.testes = 2;
  rodar(MotorDeTurno::instance().vizinhos.fechamento.registrarMetricas(turno));
  ASSERT_EQ(MetricasCoding::instance().eventos().size(), antes + 1);
  EXPECT_EQ(MetricasCoding::instance().eventos().last().testes, 2);

  // With the default browser as the person's target, the block's text goes
  // to a preview file opened there.
  rodar(Previa::definirDestinoPadrao(DestinoPrevia::navegadorPadrao));
  const auto abridor = Previa::abridorDoSistema();
  QList<QUrl> abertos;
  Previa::abridorDoSistema() = [&abertos](const QUrl &u) {
    abertos << u;
    return true;
  };
  rodar(ServicosDaMensagem::instance().ganchos.vizinhos.abrirPrevia(QStringLiteral("<svg/>"), QStringLiteral("svg")));
  Previa::abridorDoSistema() = abridor;
  rodar(Previa::definirDestinoPadrao(DestinoPrevia::vexora));
  ASSERT_EQ(abertos.size(), 1);
  const QString arquivo = abertos[0].toLocalFile();
  EXPECT_TRUE(arquivo.startsWith(Pastas::atuais().suporte + QStringLiteral("/previas/previa-"))) << arquivo.toStdString();
  EXPECT_TRUE(arquivo.endsWith(u".svg"));
  QFile f(arquivo);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("<svg/>"));
  EXPECT_EQ(ganchosDaPaginaDePermissoes().destinoPadrao(), QStringLiteral("vexora"));

  // A finished task's page is served from its project by the preview
  // server; a page out of the project is refused in the person's words.
  const auto &trabalho = ServicosDoZade::instance().ganchos.trabalho;
  const QString projeto = raiz->filePath(QStringLiteral("entregue"));
  QDir().mkpath(projeto);
  QFile pagina(projeto + QStringLiteral("/index.html"));
  ASSERT_TRUE(pagina.open(QIODevice::WriteOnly));
  pagina.write("<h1>pronto</h1>");
  pagina.close();
  const QUrl servida = rodar(trabalho.servirPrevia(pagina.fileName(), projeto));
  EXPECT_EQ(servida.host(), QStringLiteral("127.0.0.1"));
  EXPECT_TRUE(servida.path().endsWith(u"/index.html")) << servida.toString().toStdString();
  try {
    rodar(trabalho.servirPrevia(arquivo, projeto));
    ADD_FAILURE() << "a page out of the project was served";
  } catch (const FalhaDaPrevia &f) {
    EXPECT_FALSE(QString::fromUtf8(f.what()).isEmpty());
  }
  // The project panel's "Testar" goes the same way, to the default browser.
  abertos.clear();
  Previa::abridorDoSistema() = [&abertos](const QUrl &u) {
    abertos << u;
    return true;
  };
  ItemArquivo item{QStringLiteral("index.html"), pagina.fileName()};
  Projeto dono;
  dono.caminho = projeto;
  ASSERT_TRUE(EstadoDoProjetoPainel::ganchos().previa.ehVisivel(item.nome));
  rodar(EstadoDoProjetoPainel::ganchos().previa.abrir(item, dono, QStringLiteral("navegadorPadrao"), QString(), std::nullopt));
  Previa::abridorDoSistema() = abridor;
  ASSERT_EQ(abertos.size(), 1);
  EXPECT_EQ(abertos[0].host(), QStringLiteral("127.0.0.1"));
  rodar(ServidorPrevia::instance().encerrar());
}

namespace {

// The tool results the model read after the person's last message, in
// order, as plain texts.
QStringList textosLidosPeloModelo(const modelos::ServidorDeModelos &s) {
  const QList<modelos::PedidoGravado> pedidos = s.pedidos();
  for (auto p = pedidos.crbegin(); p != pedidos.crend(); ++p) {
    const Json corpo = p->json();
    if (!corpo.contains("messages")) continue;
    QStringList r;
    for (const Json &m : corpo["messages"]) {
      if (json::str(m, "role") == u"user") r.clear();
      if (json::str(m, "role") == u"tool") r << json::str(m, "content");
    }
    if (!r.isEmpty()) return r;
  }
  return {};
}

QByteArray digestoDe(const QString &caminho) {
  QFile f(caminho);
  return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex()
                                     : QByteArray("ausente");
}

// Gates opened for one test and put back as they were when it ends, even
// when an assertion cuts it short.
class PortasAbertas {
public:
  explicit PortasAbertas(std::initializer_list<Capacidade> portas) {
    for (Capacidade c : portas) {
      _antes.append({c, Permissoes::instance().de(c)});
      rodar(Permissoes::instance().definir(c, Permissao::permitir));
    }
  }
  ~PortasAbertas() {
    for (const auto &[c, p] : _antes) rodar(Permissoes::instance().definir(c, p));
  }

private:
  QList<std::pair<Capacidade, Permissao>> _antes;
};

// A project registered under its folder and a conversation open in it over
// the model stand-in.
Conversation conversaNoProjeto(const QString &nome, const QString &pasta, const modelos::ServidorDeModelos &servidor) {
  Projeto p;
  p.nome = nome;
  p.caminho = pasta;
  rodar(Projetos::instance().registrarSemAbrir(p));
  return rodar(AppState::instance().newConversation(nome, provedorLocal(servidor, nome), false));
}

void escreverArquivo(const QString &caminho, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(caminho).absolutePath());
  QFile f(caminho);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

} // namespace

// Through the model stand-in and the conversation's real terminal: a command
// estimated at a minute becomes a task the model follows and stops, a command
// that asks is answered, and a folder without Git carries the no-undo note.
TEST_F(ProgramaLigado, ComandoLongoViraTarefaEAPerguntaDoComandoEhRespondida) {
  ASSERT_TRUE(pronto);
  const QString pasta = raiz->filePath(QStringLiteral("projeto sem git"));
  QDir().mkpath(pasta);
  const PortasAbertas portas{Capacidade::terminalLocal};
  // The question shows after a second and a half of silence.
  const auto silencio = Terminal::tempos.silencio;
  Terminal::tempos.silencio = [silencio](QString c) {
    return c.contains(QStringLiteral("read -p")) ? std::chrono::milliseconds(1500) : silencio(c);
  };
  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  AppState &s = AppState::instance();
  conversaNoProjeto(QStringLiteral("tarefas do modelo"), pasta, servidor);

  rodadaDeChamadas(servidor, {{"rodar_comando", Json{{"comando", "sleep 300"}, {"duracao_estimada_segundos", 60}}},
                              {"rodar_comando", Json{{"comando", "read -p 'Nome? ' n; echo \"ola $n\""}}}});
  EXPECT_EQ(rodar(s.send(QStringLiteral("rode os dois"))), ResultadoEnvio::enviado);
  QStringList r = textosLidosPeloModelo(servidor);
  ASSERT_EQ(r.size(), 2) << servidor.ultimo().corpo.toStdString();
  static const QRegularExpression doId(QStringLiteral("id=(t[0-9a-f-]+)\\."));
  const QString id = doId.match(r[0]).captured(1);
  ASSERT_FALSE(id.isEmpty()) << r[0].toStdString();
  EXPECT_TRUE(r[0].startsWith(QStringLiteral("Comando longo promovido automaticamente para uma tarefa durável.")))
      << r[0].toStdString();
  ASSERT_EQ(s.messages.last().acoes.size(), 2);
  EXPECT_EQ(s.messages.last().acoes[0].ferramenta, QStringLiteral("rodar_em_segundo_plano"));
  EXPECT_EQ(s.messages.last().acoes[0].rotulo, QStringLiteral("Rodando atrás: sleep 300"));
  EXPECT_TRUE(r[1].startsWith(QStringLiteral(
      "[este projeto não está sob Git: o que ESTE comando mudar por fora das ferramentas não terá desfazer]\n"
      "[o comando está esperando uma resposta e continua rodando. Use responder_no_terminal para digitar o que ele "
      "pediu]\n")))
      << r[1].toStdString();
  ASSERT_TRUE(Tarefas::instance().porId(id));
  EXPECT_EQ(Tarefas::instance().porId(id)->estado, EstadoTarefa::rodando);

  const Json ident = json::u8(id);
  rodadaDeChamadas(servidor, {{"responder_no_terminal", Json{{"texto", "Ana"}}},
                              {"ver_tarefas", Json{{"id", ident}}},
                              {"parar_tarefa", Json{{"id", ident}}},
                              {"ver_tarefas", Json{{"id", ident}}}});
  EXPECT_EQ(rodar(s.send(QStringLiteral("responda e pare a longa"))), ResultadoEnvio::enviado);
  r = textosLidosPeloModelo(servidor);
  ASSERT_EQ(r.size(), 4) << servidor.ultimo().corpo.toStdString();
  EXPECT_TRUE(r[0].contains(QStringLiteral("ola Ana"))) << r[0].toStdString();
  const auto estadoEm = [](const QString &texto) {
    const std::optional<Json> resumo = json::ler(texto.section(QStringLiteral("\n--- saída ---\n"), 0, 0));
    return resumo ? json::str(*resumo, "estado") : QString();
  };
  EXPECT_EQ(estadoEm(r[1]), QStringLiteral("rodando")) << r[1].toStdString();
  EXPECT_EQ(r[2], QStringLiteral("Tarefa ") + id + QStringLiteral(" parada."));
  EXPECT_EQ(estadoEm(r[3]), QStringLiteral("parada")) << r[3].toStdString();
  EXPECT_EQ(Tarefas::instance().porId(id)->estado, EstadoTarefa::parada);

  Terminal::tempos.silencio = silencio;
  rodar(Terminais::instance().fecharTodos());
}

// A Django project through the model stand-in: its database read through its
// own shell, writing and meta-command queries refused before anything runs,
// and its pytest suite validated green, then red with the test summary.
TEST_F(ProgramaLigado, BancoDoDjangoEValidacaoNumTurnoDoModelo) {
  ASSERT_TRUE(pronto);
  const QString pasta = raiz->filePath(QStringLiteral("projeto-django"));
  escreverArquivo(pasta + QStringLiteral("/manage.py"),
                  "import os, sys\nos.environ.setdefault('DJANGO_SETTINGS_MODULE', 'config')\n"
                  "from django.core.management import execute_from_command_line\nexecute_from_command_line(sys.argv)\n");
  escreverArquivo(pasta + QStringLiteral("/config.py"),
                  "from pathlib import Path\nSECRET_KEY = 'teste'\nINSTALLED_APPS = []\n"
                  "DATABASES = {'default': {'ENGINE': 'django.db.backends.sqlite3', "
                  "'NAME': Path(__file__).parent / 'db.sqlite3'}}\n");
  escreverArquivo(pasta + QStringLiteral("/pyproject.toml"), "[project]\nname = \"loja\"\n");
  escreverArquivo(pasta + QStringLiteral("/test_loja.py"), "def test_soma():\n    assert 1 + 1 == 2\n");
  const QString banco = pasta + QStringLiteral("/db.sqlite3");
  const auto sqlite = [&banco](const char *sql) {
    QProcess q;
    q.start(QStringLiteral("sqlite3"), {banco, QString::fromUtf8(sql)});
    q.waitForFinished(20000);
    return QString::fromUtf8(q.readAllStandardOutput()).trimmed();
  };
  sqlite("CREATE TABLE pedidos(id INTEGER PRIMARY KEY, nome TEXT); INSERT INTO pedidos(nome) VALUES ('bolo'), ('torta');");
  // The terminal's shell finds the system Python, which has Django and
  // pytest, first.
  const QString bin = raiz->filePath(QStringLiteral("bin-do-django"));
  QDir().mkpath(bin);
  for (const char *n : {"python3", "python"})
    QFile::link(QStringLiteral("/usr/bin/python3"), bin + QLatin1Char('/') + QString::fromLatin1(n));
  const QString shell = raiz->filePath(QStringLiteral("shell-do-django"));
  escreverArquivo(shell, "#!/bin/sh\nPATH='" + bin.toUtf8() + "':$PATH\nexport PATH\nexec /bin/bash --norc \"$@\"\n");
  QFile::setPermissions(shell, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  ServicosDoTerminal &servicos = Terminais::instance().servicos;
  const QString shellAntes = servicos.shell;
  servicos.shell = shell;
  const auto silencio = Terminal::tempos.silencio;
  Terminal::tempos.silencio = [](QString) { return std::chrono::milliseconds(60000); };
  const PortasAbertas portas{Capacidade::terminalLocal, Capacidade::arquivos};
  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  AppState &s = AppState::instance();
  conversaNoProjeto(QStringLiteral("loja django"), pasta, servidor);

  rodadaDeChamadas(servidor, {{"consultar_banco", Json{{"sql", "SELECT nome FROM pedidos ORDER BY id;"}}},
                              {"consultar_banco", Json{{"sql", "SELECT 1\n.shell touch invadido"}}},
                              {"consultar_banco", Json{{"sql", "SELECT 1 \\! touch invadido"}}},
                              {"consultar_banco", Json{{"sql", "SELECT * INTO copia FROM pedidos"}}},
                              {"consultar_banco", Json{{"sql", "DELETE FROM pedidos -- limpa"}}},
                              {"validar_projeto", Json::object()}});
  EXPECT_EQ(rodar(s.send(QStringLiteral("leia o banco e valide"))), ResultadoEnvio::enviado);
  QStringList r = textosLidosPeloModelo(servidor);
  ASSERT_EQ(r.size(), 6) << servidor.ultimo().corpo.toStdString();
  EXPECT_EQ(r[0], QStringLiteral("bolo\ntorta"));
  for (int i = 1; i <= 4; ++i)
    EXPECT_TRUE(r[i].startsWith(QStringLiteral("Só leitura por aqui: SELECT, SHOW, DESCRIBE ou EXPLAIN"))) << i;
  EXPECT_FALSE(QFileInfo::exists(pasta + QStringLiteral("/invadido")));
  EXPECT_EQ(sqlite("SELECT count(*) FROM pedidos"), QStringLiteral("2"));
  EXPECT_EQ(sqlite("SELECT count(*) FROM sqlite_master WHERE name = 'copia'"), QStringLiteral("0"));
  const QList<AcaoDaIa> acoes = s.messages.last().acoes;
  ASSERT_EQ(acoes.size(), 6);
  EXPECT_EQ(acoes[0].rotulo, QStringLiteral("Consultou o banco (Django (manage.py dbshell))"));
  EXPECT_EQ(acoes[5].rotulo, QStringLiteral("Projeto validado"));
  EXPECT_TRUE(r[5].startsWith(QStringLiteral("[Resumo dos testes — pytest] 1 passaram"))) << r[5].toStdString();

  escreverArquivo(pasta + QStringLiteral("/test_loja.py"),
                  "def test_soma():\n    assert 1 + 1 == 2\n\ndef test_desconto():\n    assert 10 * 0.9 == 8\n");
  rodadaDeChamadas(servidor, {{"validar_projeto", Json{{"nivel", "completo"}}}});
  EXPECT_EQ(rodar(s.send(QStringLiteral("valide de novo"))), ResultadoEnvio::enviado);
  r = textosLidosPeloModelo(servidor);
  ASSERT_EQ(r.size(), 1);
  EXPECT_TRUE(r[0].startsWith(QStringLiteral("[Resumo dos testes — pytest] 1 passaram, 1 falharam\nFalhas:\n- "
                                             "test_loja.py::test_desconto")))
      << r[0].toStdString();
  EXPECT_TRUE(r[0].contains(QStringLiteral("\n\n--- Saída completa ---\n$ python -m pytest\n"))) << r[0].toStdString();
  EXPECT_FALSE(s.messages.last().acoes[0].ok);
  EXPECT_EQ(s.messages.last().acoes[0].rotulo, QStringLiteral("Falhou validação: python -m pytest"));

  servicos.shell = shellAntes;
  Terminal::tempos.silencio = silencio;
  rodar(Terminais::instance().fecharTodos());
}

// The seven language tools of one model turn answer from clangd on a C++
// project with its compile database; the rename across its files is undone
// with the turn, byte for byte; an SSH project is refused by all seven
// before any server starts.
TEST_F(ProgramaLigado, SeteFerramentasDeLinguagemPeloClangdNumTurnoDoModelo) {
  ASSERT_TRUE(pronto);
  const QString pasta = QFileInfo(raiz->path()).canonicalFilePath() + QStringLiteral("/projeto-clangd");
  const QStringList fontes{QStringLiteral("soma.h"), QStringLiteral("soma.cpp"), QStringLiteral("a.cpp"),
                           QStringLiteral("b.cpp"), QStringLiteral("erro.cpp")};
  escreverArquivo(pasta + QStringLiteral("/soma.h"), "#pragma once\nint soma(int a, int b);\n");
  escreverArquivo(pasta + QStringLiteral("/soma.cpp"), "#include \"soma.h\"\nint soma(int a, int b) { return a + b; }\n");
  escreverArquivo(pasta + QStringLiteral("/a.cpp"), "#include \"soma.h\"\nint usaA() {\n  int total = soma(1, 2);\n  return total;\n}\n");
  escreverArquivo(pasta + QStringLiteral("/b.cpp"), "#include \"soma.h\"\nint usaB() { return soma(3, 4); }\n");
  escreverArquivo(pasta + QStringLiteral("/erro.cpp"), "int f() { return naoDeclarado; }\n");
  Json banco = Json::array();
  for (const QString &f : fontes.mid(1))
    banco.push_back(Json{{"directory", json::u8(pasta)}, {"file", json::u8(pasta + u'/' + f)},
                         {"command", json::u8(QStringLiteral("clang++ -std=c++17 -c ") + f)}});
  escreverArquivo(pasta + QStringLiteral("/compile_commands.json"), QByteArray::fromStdString(banco.dump()));
  QMap<QString, QByteArray> antes;
  for (const QString &f : fontes) antes[f] = digestoDe(pasta + u'/' + f);
  const PortasAbertas portas{Capacidade::arquivos};
  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  AppState &s = AppState::instance();
  const Conversation c = conversaNoProjeto(QStringLiteral("calculos"), pasta, servidor);

  const Json naSoma{{"caminho", "a.cpp"}, {"linha", 3}, {"coluna", 15}};
  Json chamadas = naSoma;
  chamadas["direcao"] = "entrada";
  rodadaDeChamadas(servidor, {{"linguagem_definicao", naSoma},
                              {"linguagem_descricao", naSoma},
                              {"linguagem_chamadas", chamadas},
                              {"linguagem_diagnosticar", Json{{"caminho", "erro.cpp"}}},
                              {"linguagem_simbolos", Json{{"caminho", "a.cpp"}}},
                              {"linguagem_referencias", naSoma},
                              {"linguagem_renomear", Json{{"caminho", "soma.h"}, {"linha", 2}, {"coluna", 5},
                                                          {"novo_nome", "adicao"}}}});
  EXPECT_EQ(rodar(s.send(QStringLiteral("entenda e renomeie soma"))), ResultadoEnvio::enviado);
  const QStringList r = textosLidosPeloModelo(servidor);
  ASSERT_EQ(r.size(), 7) << servidor.ultimo().corpo.toStdString();
  // The declaration until clangd's background index has read soma.cpp,
  // the definition after: both are its answer.
  EXPECT_TRUE(r[0].contains(QRegularExpression(QStringLiteral("^Definição \\(clangd\\):\nsoma\\.(h|cpp):2:5\n"))))
      << r[0].toStdString();
  EXPECT_TRUE(r[1].startsWith(QStringLiteral("Descrição (clangd):\n"))) << r[1].toStdString();
  EXPECT_TRUE(r[1].contains(QStringLiteral("int soma(int a, int b)"))) << r[1].toStdString();
  EXPECT_TRUE(r[2].startsWith(QStringLiteral("Chamadas de soma (soma.h:2) — clangd\nQuem chama"))) << r[2].toStdString();
  for (int i : {3, 4, 5}) {
    const std::optional<Json> j = json::ler(r[i]);
    ASSERT_TRUE(j) << r[i].toStdString();
    EXPECT_EQ(json::str(*j, "servidor"), QStringLiteral("clangd"));
  }
  EXPECT_TRUE(r[3].contains(QStringLiteral("undeclared_var_use"))) << r[3].toStdString();
  EXPECT_TRUE(r[4].contains(QStringLiteral("usaA"))) << r[4].toStdString();
  EXPECT_TRUE(r[5].contains(QStringLiteral("a.cpp"))) << r[5].toStdString();
  EXPECT_TRUE(r[6].startsWith(QStringLiteral("Renomeação semântica aplicada em 4 arquivo(s)"))) << r[6].toStdString();
  const QList<AcaoDaIa> acoes = s.messages.last().acoes;
  ASSERT_EQ(acoes.size(), 7);
  for (const AcaoDaIa &a : acoes) EXPECT_TRUE(a.ok) << a.ferramenta.toStdString() << ": " << a.saida.toStdString();
  EXPECT_EQ(acoes[6].rotulo, QStringLiteral("Renomeou adicao em 4 arquivo(s)"));
  for (const char *f : {"soma.h", "soma.cpp", "a.cpp", "b.cpp"}) {
    QFile x(pasta + u'/' + QString::fromLatin1(f));
    ASSERT_TRUE(x.open(QIODevice::ReadOnly));
    const QByteArray texto = x.readAll();
    EXPECT_TRUE(texto.contains("adicao(") && !texto.contains("soma(")) << f << ": " << texto.toStdString();
  }

  const ResultadoDeRestauracao desfeito = rodar(s.desfazerTurno(c.id, s.messages.last().id));
  EXPECT_TRUE(desfeito.concluiu()) << desfeito.falhas.join(u';').toStdString();
  for (const QString &f : fontes) EXPECT_EQ(digestoDe(pasta + u'/' + f), antes[f]) << f.toStdString();

  // On an SSH server the servers do not run: every tool says so.
  ContextoDaChamada remoto;
  Projeto noServidor;
  noServidor.nome = QStringLiteral("calculos");
  noServidor.caminho = pasta;
  noServidor.onde = OndeMora::ssh;
  noServidor.host = QStringLiteral("127.0.0.1");
  remoto.projeto = noServidor;
  remoto.conversaId = QStringLiteral("conv-remota");
  const Json tudo{{"caminho", "a.cpp"}, {"linha", 3}, {"coluna", 15}, {"novo_nome", "x"}};
  for (const char *n : {"linguagem_definicao", "linguagem_descricao", "linguagem_chamadas", "linguagem_diagnosticar",
                        "linguagem_simbolos", "linguagem_referencias", "linguagem_renomear"}) {
    const Acao a = rodar(Ferramentas::instance().executar(QString::fromLatin1(n), tudo, remoto));
    EXPECT_FALSE(a.ok) << n;
    EXPECT_TRUE(a.texto.endsWith(QStringLiteral("A análise de linguagem precisa de um projeto local neste computador. "
                                                "Em projeto remoto, use o LSP do Desk/remote pareado.")))
        << n << ": " << a.texto.toStdString();
  }
}

// A delegated worker and a team of two fronts, the second waiting for the
// first, run in the program's child conversations against the model
// stand-in and report back to the model; a worker cannot delegate.
TEST_F(ProgramaLigado, TrabalhadorEEquipeDeDuasFrentesNumTurnoDoModelo) {
  ASSERT_TRUE(pronto);
  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  servidor.definirPadrao(QStringLiteral("chat"), modelos::ServidorDeModelos::fixture(QStringLiteral("texto_simples")));
  const PortasAbertas portas{Capacidade::agentes};
  AppState &s = AppState::instance();
  const Conversation c = rodar(s.newConversation(std::nullopt, provedorLocal(servidor, QStringLiteral("delegacao")), false));
  const Json frentes = Json::array(
      {Json{{"id", "api"}, {"titulo", "API"}, {"ownership", Json::array({"src/api"})}},
       Json{{"id", "docs"}, {"titulo", "Docs"}, {"ownership", Json::array({"docs"})}, {"dependencias", Json::array({"api"})}}});
  rodadaDeChamadas(servidor, {{"delegar_em_segundo_plano", Json{{"instrucao", "Liste os riscos"}, {"titulo", "Riscos"}}},
                              {"criar_equipe_de_agentes", Json{{"frentes", frentes}}}});
  EXPECT_EQ(rodar(s.send(QStringLiteral("divida o trabalho"))), ResultadoEnvio::enviado);
  // Delegating leaves the open conversation as it was.
  ASSERT_TRUE(s.current);
  EXPECT_EQ(s.current->id, c.id);
  EXPECT_EQ(s.current->providerId, QStringLiteral("delegacao"));
  QStringList r = textosLidosPeloModelo(servidor);
  ASSERT_EQ(r.size(), 2) << servidor.ultimo().corpo.toStdString();
  static const QRegularExpression doId(QStringLiteral("id=(a[0-9]+)\\."));
  const QString trabalhador = doId.match(r[0]).captured(1);
  ASSERT_FALSE(trabalhador.isEmpty()) << r[0].toStdString();
  const std::optional<Json> equipe = json::ler(r[1]);
  ASSERT_TRUE(equipe) << r[1].toStdString();
  EXPECT_EQ((*equipe)["iniciadas"].size(), 1u) << r[1].toStdString();

  Tarefas &t = Tarefas::instance();
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const Tarefa *w = t.porId(trabalhador);
    const auto plano = CoordenadorEquipes::instance().porConversa(c.id);
    return w && w->estado == EstadoTarefa::terminou && plano && plano->finalizado();
  }, 120000));
  const PlanoEquipeAgentes plano = *CoordenadorEquipes::instance().porConversa(c.id);
  for (const FrenteAgente &f : plano.frentes) EXPECT_EQ(f.estado, EstadoFrenteAgente::concluida) << f.id.toStdString();

  rodadaDeChamadas(servidor, {{"ver_trabalhos_em_segundo_plano", Json{{"id", json::u8(trabalhador)}}},
                              {"ver_equipe_de_agentes", Json::object()}});
  EXPECT_EQ(rodar(s.send(QStringLiteral("como ficou?"))), ResultadoEnvio::enviado);
  r = textosLidosPeloModelo(servidor);
  ASSERT_EQ(r.size(), 2);
  EXPECT_TRUE(r[0].contains(QStringLiteral("\n--- resultado ---\nOlá! Como posso ajudar você hoje?"))) << r[0].toStdString();
  const std::optional<Json> lido = json::ler(r[1]);
  ASSERT_TRUE(lido) << r[1].toStdString();
  EXPECT_EQ(json::str(*lido, "schema"), QStringLiteral("vexora.agent-team.v1"));

  // The worker's own conversation delegates nothing.
  PedidoFerramenta pedido;
  pedido.id = QStringLiteral("w1");
  pedido.nome = QStringLiteral("delegar_em_segundo_plano");
  pedido.argumentos = Json{{"instrucao", "Mais uma frente"}};
  const RespostaFerramenta recusa = rodar(AppState::instance().vizinhos.ferramentas.atender(
      pedido, [](CheckpointDoTurno) -> QCoro::Task<void> { co_return; }, std::nullopt, t.porId(trabalhador)->conversaFilhaId,
      QString(), QString(), QStringLiteral("m-w")));
  EXPECT_FALSE(recusa.ok);
  EXPECT_EQ(recusa.rotulo, QStringLiteral("Não abriu outro trabalhador"));
}

// The program's project panel lists the run configurations of the project's
// own files, the run file's first, then the editor's tasks, then its launch
// entries; one chosen and confirmed runs as a task of the conversation, with
// the command exactly as the file has it.
TEST_F(ProgramaLigado, ConfiguracoesDeExecucaoNoPainelDoProjeto) {
  ASSERT_TRUE(pronto);
  const QString pasta = raiz->filePath(QStringLiteral("projeto-execucoes"));
  escreverArquivo(pasta + QStringLiteral("/.vexora/run.json"),
                  R"({"configurations": [{"name": "Servidor", "command": "echo servidor"},]})");
  escreverArquivo(pasta + QStringLiteral("/.vscode/tasks.json"),
                  "// editor tasks\n{\"tasks\": [{\"label\": \"Lista\", \"command\": \"echo 'a,]' 'b,}'\"},],}\n");
  escreverArquivo(pasta + QStringLiteral("/.vscode/launch.json"),
                  R"({"configurations": [{"name": "App", "type": "node", "request": "launch", "program": "app.js"}]})");
  const PortasAbertas portas{Capacidade::terminalLocal};
  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  const Conversation c = conversaNoProjeto(QStringLiteral("execucoes"), pasta, servidor);
  rodar(Projetos::instance().irPara(QStringLiteral("execucoes")));
  AreaTrabalho &area = AreaTrabalho::instance();
  area.mostrarPainelEm(Painel::projeto);
  QQuickWindow *w = aplicativo->janela() ? aplicativo->janela()->janela() : nullptr;
  ASSERT_TRUE(w);
  auto item = [&](const QString &nome) { return tela::itemVisivel(w, nome); };
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("executarEDepurar")) != nullptr; }, 10000));
  ASSERT_TRUE(tela::clicar(w, item(QStringLiteral("executarEDepurar"))));
  ASSERT_TRUE(tela::aberto(w, QStringLiteral("folha-execucoes"), 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("executar-2")) != nullptr; }, 10000));
  tela::assentar(w);
  const QStringList nomes{QStringLiteral("Executar Servidor"), QStringLiteral("Executar Lista"), QStringLiteral("Executar App")};
  for (int i = 0; i < nomes.size(); ++i) {
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item(QStringLiteral("executar-") + QString::number(i)));
    ASSERT_TRUE(a) << i;
    EXPECT_EQ(a->text(QAccessible::Name), nomes[i]);
  }
  EXPECT_FALSE(item(QStringLiteral("depurar-0")));
  EXPECT_TRUE(item(QStringLiteral("depurar-2")));

  ASSERT_TRUE(tela::clicar(w, item(QStringLiteral("executar-1"))));
  ASSERT_TRUE(tela::aberto(w, QStringLiteral("perguntaDoPainel"), 5000));
  tela::assentar(w);
  EXPECT_EQ(item(QStringLiteral("comandoDaPergunta"))->property("text").toString(), QStringLiteral("echo 'a,]' 'b,}'"));
  ASSERT_TRUE(tela::clicar(w, item(QStringLiteral("perguntaSim"))));
  Tarefas &t = Tarefas::instance();
  std::optional<Tarefa> lista;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (const Tarefa &x : t.daConversa(c.id))
      if (x.comando == u"echo 'a,]' 'b,}'" && x.estado == EstadoTarefa::terminou) lista = x;
    return lista.has_value();
  }, 60000));
  EXPECT_EQ(lista->titulo, QStringLiteral("Execução · Lista"));
  EXPECT_TRUE(lista->saida().contains(QStringLiteral("a,] b,}"))) << lista->saida().toStdString();

  if (area.painelAberto()) area.abrirPainelEm(area.painelAtual());
  rodar(t.limparTerminadas());
  rodar(Projetos::instance().irPara(QString()));
}

// One model turn writes a workbook, a Word document and a presentation and
// edits each, and rewrites a notebook cell: LibreOffice and nbformat read
// the edits back, and undoing the turn leaves every file as it was.
TEST_F(ProgramaLigado, DocumentosDoOfficeENotebookNumTurnoDoModelo) {
  ASSERT_TRUE(pronto);
  const QString pasta = raiz->filePath(QStringLiteral("projeto-documentos"));
  escreverArquivo(pasta + QStringLiteral("/analise.ipynb"),
                  R"({"cells": [{"cell_type": "code", "execution_count": 1, "metadata": {}, "outputs": [],)"
                  R"( "source": ["x = 1"]}], "metadata": {}, "nbformat": 4, "nbformat_minor": 5})");
  const QStringList arquivos{QStringLiteral("contas.xlsx"), QStringLiteral("relatorio.docx"), QStringLiteral("aula.pptx"),
                             QStringLiteral("analise.ipynb")};
  QMap<QString, QByteArray> antes;
  for (const QString &f : arquivos) antes[f] = digestoDe(pasta + u'/' + f);
  const PortasAbertas portas{Capacidade::arquivos};
  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  AppState &s = AppState::instance();
  const Conversation c = conversaNoProjeto(QStringLiteral("documentos"), pasta, servidor);

  const Json dados = Json::array({Json::array({"Item", "Valor"}), Json::array({"maçã", 1.5}), Json::array({"total", "=SUM(B2:B2)"})});
  rodadaDeChamadas(
      servidor,
      {{"criar_planilha", Json{{"caminho", "contas.xlsx"}, {"aba", "Vendas"}, {"dados", dados}}},
       {"editar_planilha", Json{{"caminho", "contas.xlsx"}, {"alteracoes", Json::array({{{"celula", "B2"}, {"valor", 2}}})}}},
       {"criar_documento", Json{{"caminho", "relatorio.docx"}, {"conteudo", "# Relatório\n\n- item A"}}},
       {"editar_documento",
        Json{{"caminho", "relatorio.docx"}, {"substituicoes", Json::array({{{"antigo", "item A"}, {"novo", "item Bê"}}})}}},
       {"criar_apresentacao",
        Json{{"caminho", "aula.pptx"}, {"slides", Json::array({{{"titulo", "Começo"}, {"topicos", Json::array({"um"})}}})}}},
       {"editar_apresentacao",
        Json{{"caminho", "aula.pptx"}, {"substituicoes", Json::array({{{"slide", 1}, {"antigo", "um"}, {"novo", "dois"}}})}}},
       {"editar_notebook",
        Json{{"caminho", "analise.ipynb"}, {"acao", "substituir_celula"}, {"indice", 1}, {"fonte", "x = 2"}}}});
  EXPECT_EQ(rodar(s.send(QStringLiteral("prepare os documentos"))), ResultadoEnvio::enviado);
  const QList<AcaoDaIa> acoes = s.messages.last().acoes;
  ASSERT_EQ(acoes.size(), 7) << servidor.ultimo().corpo.toStdString();
  for (const AcaoDaIa &a : acoes) EXPECT_TRUE(a.ok) << a.ferramenta.toStdString() << ": " << a.saida.toStdString();

  const QString perfil = QStringLiteral("-env:UserInstallation=file://") + raiz->filePath(QStringLiteral("perfil-office"));
  const QString saida = raiz->filePath(QStringLiteral("office-lido"));
  rodarPrograma(QStringLiteral("soffice"), {QStringLiteral("--headless"), perfil, QStringLiteral("--convert-to"),
                                           QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"),
                                           saida, pasta + QStringLiteral("/contas.xlsx")});
  rodarPrograma(QStringLiteral("soffice"), {QStringLiteral("--headless"), perfil, QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                                           QStringLiteral("--outdir"), saida, pasta + QStringLiteral("/relatorio.docx"),
                                           pasta + QStringLiteral("/aula.pptx")});
  QFile csv(saida + QStringLiteral("/contas.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(csv.readAll()), QStringLiteral("Item,Valor\nmaçã,2\ntotal,2\n"));
  const QString documento = rodarPrograma(QStringLiteral("pdftotext"), {saida + QStringLiteral("/relatorio.pdf"), QStringLiteral("-")});
  EXPECT_TRUE(documento.contains(QStringLiteral("Relatório")) && documento.contains(QStringLiteral("item Bê")))
      << documento.toStdString();
  const QString slides = rodarPrograma(QStringLiteral("pdftotext"), {saida + QStringLiteral("/aula.pdf"), QStringLiteral("-")});
  EXPECT_TRUE(slides.contains(QStringLiteral("Começo")) && slides.contains(QStringLiteral("dois")) && !slides.contains(QStringLiteral("um")))
      << slides.toStdString();
  EXPECT_EQ(rodarPrograma(QStringLiteral("/usr/bin/python3"),
                          {QStringLiteral("-c"),
                           QStringLiteral("import sys, nbformat\nnb = nbformat.read(sys.argv[1], as_version=4)\n"
                                          "nbformat.validate(nb)\nprint(nb.cells[0].source)"),
                           pasta + QStringLiteral("/analise.ipynb")}),
            QStringLiteral("x = 2\n"));

  const ResultadoDeRestauracao desfeito = rodar(s.desfazerTurno(c.id, s.messages.last().id));
  EXPECT_TRUE(desfeito.concluiu()) << desfeito.falhas.join(u';').toStdString();
  for (const QString &f : arquivos) EXPECT_EQ(digestoDe(pasta + u'/' + f), antes[f]) << f.toStdString();
}

// A code turn in an isolated area with the folder fence on: the model is
// told it works in the area and where the area is; its write in the area
// passes the fence, one outside both the area and the fence is refused.
TEST_F(ProgramaLigado, AreaIsoladaEntraNaCercaEnquantoExiste) {
  ASSERT_TRUE(pronto);
  Store &st = Store::instance();
  rodar(st.setIsolamentoGit(true));
  rodar(st.setWorktreesBuscarUpstream(false));
  Permissoes &perm = Permissoes::instance();
  rodar(perm.definir(Capacidade::arquivos, Permissao::permitir));
  const QString pasta = raiz->filePath(QStringLiteral("projeto cercado ção"));
  const QString fora = raiz->filePath(QStringLiteral("fora da cerca"));
  QDir().mkpath(pasta);
  QDir().mkpath(fora);
  QFile(pasta + QStringLiteral("/README.md")).open(QIODevice::WriteOnly);
  ASSERT_TRUE(repositorioComUmCommit(pasta));
  rodar(perm.adicionarPasta(pasta));
  rodar(perm.ligarCerca(true));
  Projeto p;
  p.nome = QStringLiteral("cercado");
  p.caminho = pasta;
  rodar(Projetos::instance().registrarSemAbrir(p));
  const auto invalidarAntes = Ferramentas::instance().ganchos.invalidar;
  QString area;
  Ferramentas::instance().ganchos.invalidar = [&](std::optional<Projeto> projeto, QString caminho) {
    if (projeto) area = projeto->caminho;
    if (invalidarAntes) invalidarAntes(projeto, caminho);
  };
  // The person agrees to the write outside the project: the fence still
  // holds it back.
  const auto perguntar = perm.aoPedirAutorizacao;
  QStringList perguntas;
  perm.aoPedirAutorizacao = [&](Capacidade, QString pedido) -> QCoro::Task<std::optional<bool>> {
    perguntas << pedido;
    co_return true;
  };
  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  AppState &s = AppState::instance();
  rodar(s.newConversation(p.nome, provedorLocal(servidor, QStringLiteral("cercado")), false));
  rodadaDeChamadas(servidor, {{"escrever_arquivo", Json{{"caminho", "dentro.txt"}, {"conteudo", "na área\n"}}},
                              {"escrever_arquivo", Json{{"caminho", json::u8(fora + QStringLiteral("/fora.txt"))},
                                                        {"conteudo", "fora\n"}}}});
  EXPECT_EQ(rodar(s.send(QStringLiteral("escreva os dois arquivos"))), ResultadoEnvio::enviado);
  (void)QTest::qWaitFor([] { return MotorDeTurno::instance().turnosAndando() == 0; }, 30000);
  Ferramentas::instance().ganchos.invalidar = invalidarAntes;
  perm.aoPedirAutorizacao = perguntar;

  EXPECT_EQ(perguntas.size(), 1);
  EXPECT_TRUE(area.contains(QStringLiteral("areas_de_tarefa"))) << area.toStdString();
  ASSERT_FALSE(s.messages.isEmpty());
  ASSERT_TRUE(s.messages.last().execucao);
  EXPECT_EQ(s.messages.last().execucao->mudancasNaArea, QStringList{QStringLiteral("A\tdentro.txt")});
  EXPECT_FALSE(QFileInfo::exists(fora + QStringLiteral("/fora.txt")));
  const QStringList lidos = textosLidosPeloModelo(servidor);
  ASSERT_EQ(lidos.size(), 2);
  EXPECT_FALSE(lidos[0].contains(QStringLiteral("Fora das pastas permitidas"))) << lidos[0].toStdString();
  EXPECT_TRUE(lidos[1].contains(QStringLiteral("Fora das pastas permitidas: ") + fora)) << lidos[1].toStdString();
  const Json corpo = servidor.pedidos().first().json();
  ASSERT_TRUE(corpo.contains("messages"));
  const QString sistema = json::str(corpo["messages"][0], "content");
  EXPECT_TRUE(sistema.contains(QStringLiteral("Esta tarefa está numa área Git isolada. Trabalhe somente nela.")));
  EXPECT_TRUE(sistema.contains(QStringLiteral("Pasta de trabalho: ") + area)) << sistema.toStdString();
  // Once the turn let go of the area, the fence holds it out again.
  EXPECT_FALSE(perm.dentroDaCerca(area + QStringLiteral("/dentro.txt")));

  rodar(perm.ligarCerca(false));
  rodar(perm.removerPasta(pasta));
  rodar(st.setIsolamentoGit(false));
  rodar(perm.definir(Capacidade::arquivos, Permissao::perguntar));
}

// A deleted account's messenger store goes from this computer: its database
// files and its key file; another account's store stays.
TEST_F(ProgramaLigado, ContaExcluidaLevaOMensageiroDelaSo) {
  ASSERT_TRUE(pronto);
  const QDir pasta(QDir(Pastas::atuais().suporte).filePath(QStringLiteral("mensagens")));
  ASSERT_TRUE(QDir().mkpath(pasta.path()));
  const auto criar = [&](const QString &nome) {
    QFile f(pasta.filePath(nome));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  };
  const QString minha = BancoMensagens::radical(QStringLiteral("conta-que-sai"));
  const QString outra = BancoMensagens::radical(QStringLiteral("conta-que-fica"));
  for (const char *fim : {".db", ".db-wal", ".chave"}) criar(minha + QLatin1String(fim));
  criar(outra + QStringLiteral(".db"));
  rodar(ServicosDaConta::instance().ganchos.apagarMensageiroDaConta(QStringLiteral("conta-que-sai")));
  for (const char *fim : {".db", ".db-wal", ".chave"})
    EXPECT_FALSE(QFile::exists(pasta.filePath(minha + QLatin1String(fim)))) << fim;
  EXPECT_TRUE(QFile::exists(pasta.filePath(outra + QStringLiteral(".db"))));
  QFile::remove(pasta.filePath(outra + QStringLiteral(".db")));
}

// The account hooks wired over the service client reach the account of the
// provider linked to it: the probe, the skills, the devices and the store's
// installation count, each as the account service receives it.
TEST_F(ProgramaLigado, GanchosDaContaPeloClienteDoServico) {
  ASSERT_TRUE(pronto);
  ServicoDaConta servico;
  ASSERT_NE(servico.ouvir(), 0);
  const QString chave = servico.criarConta(QStringLiteral("ana@exemplo.test"), QStringLiteral("s"));
  servico.outroAparelhoRegistraSessao(chave, QStringLiteral("ap-2"), QStringLiteral("Notebook"), QStringLiteral("linux"));
  AppState &s = AppState::instance();
  ProviderProfile p;
  p.id = QStringLiteral("conta-do-servico");
  p.name = QStringLiteral("Vexora");
  p.baseUrl = servico.baseUrl();
  p.model = QStringLiteral("vexora");
  p.qbSync = true;
  rodar(s.saveProvider(p));
  AppState::chavesDaSessao.insert(p.id, chave);

  EXPECT_EQ(rodar(s.vizinhos.conta.sondarConta(p, chave)), regras::Disponibilidade::disponivel);
  EXPECT_EQ(rodar(s.vizinhos.conta.sondarConta(p, QStringLiteral("vx-errada"))), regras::Disponibilidade::recusada);
  GanchosDasExtensoes::Conta &conta = ServicosDasExtensoes::instance().ganchos.conta;
  EXPECT_NE(json::texto(rodar(conta.habilidades())).find("planilhas"), std::string::npos);
  rodar(conta.ligarHabilidade(QStringLiteral("planilhas"), true));
  const auto ligar = servico.pedidosDe(QStringLiteral("POST /v1/qb/skills"));
  ASSERT_EQ(ligar.size(), 1);
  EXPECT_EQ(ligar[0].corpo, QByteArray(R"({"id":"planilhas","ligar":true})"));
  rodar(conta.contar());
  EXPECT_EQ(servico.recursosUsados(chave).value(QStringLiteral("loja_instalou")).toInt(), 1);

  GanchosDosAjustes::Aparelhos &aparelhos = ServicosDosAjustes::instance().ganchos.aparelhos;
  const Json lista = rodar(aparelhos.listar(QStringLiteral("ap-1")));
  EXPECT_NE(json::texto(lista).find("ap-2"), std::string::npos) << json::texto(lista);
  const qsizetype antes = servico.sessoes(chave).size();
  rodar(aparelhos.esquecer(QStringLiteral("ap-2")));
  EXPECT_EQ(servico.sessoes(chave).size(), antes - 1);

  // Without the account nothing is counted, and the skills say so.
  rodar(s.removeProvider(p.id));
  AppState::chavesDaSessao.remove(p.id);
  servico.limparPedidos();
  rodar(conta.contar());
  EXPECT_THROW(rodar(conta.habilidades()), std::exception);
  EXPECT_TRUE(servico.pedidos().isEmpty());
}

namespace {
QCoro::Task<bool> gravarNoBanco(std::shared_ptr<BancoMensagens> b, MensagemMsg m) {
  const bool r = co_await b->gravarMensagem(m, {}, QStringLiteral("Bia"));
  co_return r;
}
} // namespace

// The messenger over the program's state: the account and key of the
// provider linked to the service, the rail's presence with its count, the
// inbox tools offered to the turn and run by the dispatcher, the send asked
// whatever the gate says.
TEST_F(ProgramaLigado, MensageiroPeloEstadoTrilhoEDespachante) {
  ASSERT_TRUE(pronto);
  ServicoDaConta servico;
  ASSERT_NE(servico.ouvir(), 0);
  const QString chave = servico.criarConta(QStringLiteral("mensagens@exemplo.test"), QStringLiteral("s"), QStringLiteral("Ana"));
  const QString id = servico.idDe(chave);
  const QString zap = QStringLiteral("whatsapp:100");
  servico.mensageiro().definirContas(id, QJsonArray{QJsonObject{{QStringLiteral("id"), zap},
                                                                {QStringLiteral("canal"), QStringLiteral("whatsapp")},
                                                                {QStringLiteral("apelido"), QStringLiteral("Loja")},
                                                                {QStringLiteral("papel"), QStringLiteral("dono")}}});
  AppState &s = AppState::instance();
  const auto nomes = [] {
    QStringList r;
    for (const FerramentaSpec &f : MotorDeTurno::instance().vizinhos.ferramentasExtras(Conversation())) r << f.nome;
    return r;
  };
  EXPECT_FALSE(nomes().contains(QStringLiteral("mensagens_listar_conversas")));
  ProviderProfile p;
  p.id = QStringLiteral("conta-das-mensagens");
  p.name = QStringLiteral("Vexora");
  p.baseUrl = servico.baseUrl();
  p.qbSync = true;
  rodar(s.saveProvider(p));
  AppState::chavesDaSessao.insert(p.id, chave);
  s.conta = QbAccount::fromJson(Json{{"id", json::u8(id)}});
  s.notifyListeners();
  MensagensEstado &m = estadoDasMensagens();
  rodar(m.carregar());
  ASSERT_TRUE(m.visivel());
  const QDateTime agora = QDateTime::currentDateTime();
  MensagemMsg msg;
  msg.contaId = zap;
  msg.conversaId = QStringLiteral("5511988887777");
  msg.id = QStringLiteral("wamid.entrada");
  msg.ts = agora.toSecsSinceEpoch() - 60;
  msg.texto = QStringLiteral("Tem o modelo azul?");
  msg.origem = QStringLiteral("webhook");
  // No Secret Service here: the store key comes from its owner-only fallback file.
  const QString pastaDasMensagens = QDir(Pastas::atuais().suporte).filePath(QStringLiteral("mensagens"));
  QDir().mkpath(pastaDasMensagens);
  QFile chaveDoBanco(QDir(pastaDasMensagens).filePath(BancoMensagens::radical(id) + QStringLiteral(".chave")));
  ASSERT_TRUE(chaveDoBanco.open(QIODevice::WriteOnly));
  chaveDoBanco.write(QByteArray(32, 'k').toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
  chaveDoBanco.close();
  const std::shared_ptr<BancoMensagens> b = rodar(m.banco());
  ASSERT_TRUE(b);
  EXPECT_TRUE(rodar(gravarNoBanco(b, msg)));
  servico.mensageiro().definirUltimaEntrada(zap, msg.conversaId, msg.ts);
  rodar(m.carregar());
  const trilho::Presenca presenca = TrilhoDoApp::atual()->ganchos().vizinhos.mensagens();
  EXPECT_TRUE(presenca.visivel);
  EXPECT_EQ(presenca.naoLidas, 1);

  EXPECT_TRUE(nomes().contains(QStringLiteral("mensagens_enviar")));
  EXPECT_TRUE(ferramentaTemEfeito(QStringLiteral("mensagens_enviar")));
  EXPECT_FALSE(ferramentaTemEfeito(QStringLiteral("mensagens_buscar")));
  ContextoDaChamada contexto;
  Permissoes &perm = Permissoes::instance();
  const Permissao antes = perm.de(Capacidade::mensagens);
  rodar(perm.definir(Capacidade::mensagens, Permissao::permitir));
  Acao a = rodar(Ferramentas::instance().executar(QStringLiteral("mensagens_ler_conversa"), Json{{"conversa", "Bia"}}, contexto));
  EXPECT_TRUE(a.ok);
  EXPECT_TRUE(a.texto.contains(QStringLiteral("Bia: Tem o modelo azul?"))) << a.texto.toStdString();
  const auto perguntar = perm.aoPedirAutorizacao;
  std::optional<bool> resposta = false;
  QStringList pedidos;
  perm.aoPedirAutorizacao = [&](Capacidade c, QString pedido) -> QCoro::Task<std::optional<bool>> {
    if (c == Capacidade::mensagens) pedidos << pedido;
    co_return resposta;
  };
  // The device id waits for the account's own service: sent as it is.
  const Json enviar{{"conversa", "5511988887777"}, {"texto", "Temos sim!"}};
  a = rodar(Ferramentas::instance().executar(QStringLiteral("mensagens_enviar"), enviar, contexto));
  EXPECT_EQ(a.resumo, QStringLiteral("Envio cancelado"));
  EXPECT_TRUE(servico.mensageiro().enviados.isEmpty());
  EXPECT_EQ(perm.historico().first().decisao, QStringLiteral("envio negado"));
  resposta = true;
  a = rodar(Ferramentas::instance().executar(QStringLiteral("mensagens_enviar"), enviar, contexto));
  EXPECT_TRUE(a.ok) << a.texto.toStdString();
  ASSERT_EQ(servico.mensageiro().enviados.size(), 1);
  EXPECT_TRUE(servico.mensageiro().enviados[0].value(QStringLiteral("pela_ia")).toBool());
  ASSERT_EQ(pedidos.size(), 2);
  EXPECT_TRUE(pedidos[1].endsWith(QStringLiteral("para Bia (+5511988887777):\n\nTemos sim!")));
  perm.aoPedirAutorizacao = perguntar;
  rodar(perm.definir(Capacidade::mensagens, antes));

  // Signed out: nothing listed, nothing offered.
  s.conta.reset();
  rodar(s.removeProvider(p.id));
  AppState::chavesDaSessao.remove(p.id);
  s.notifyListeners();
  EXPECT_FALSE(m.visivel());
  EXPECT_FALSE(nomes().contains(QStringLiteral("mensagens_listar_conversas")));
}

// The account's hooks of the program against the stand-in, whose session
// has no system vault: the sign-up the screen sends says the key was not
// kept and changes no profile; with a key held for the session, the load,
// the rail's name, usage and notices, the device on the account's list from
// the devices page, and "Sair" from the rail, whose guest start cannot keep
// its key either, ending with no account; the program's own state is put
// back as it was.
TEST_F(ProgramaLigado, ContaNoAparelhoPelosGanchosDoPrograma) {
  ASSERT_TRUE(pronto);
  ServicoDaConta servico;
  ASSERT_NE(servico.ouvir(), 0);
  const Preset casa = *presetById(QStringLiteral("vexora"));
  Preset::definirCasa(servico.baseUrl(), servico.raiz() + QStringLiteral("/conta"));
  AppState &s = AppState::instance();
  const QList<ProviderProfile> perfisAntes = s.providers;
  const QString donoAntes = s.store.contaLocal();
  TrilhoDoApp *t = TrilhoDoApp::atual();
  ASSERT_TRUE(t);

  try {
    rodar(ServicosDaConta::instance().ganchos.entrarNaConta(QStringLiteral("ana@exemplo.test"), {}, QStringLiteral("Ana"),
                                                            QStringLiteral("signup"), QStringLiteral("senha-boa-1")));
    ADD_FAILURE() << "entrou sem cofre";
  } catch (const LlmException &e) {
    EXPECT_EQ(e.mensagem, QStringLiteral("O cofre de senhas do sistema não respondeu — a chave não foi guardada."));
  }
  EXPECT_EQ(s.providers, perfisAntes);
  const QString chave = servico.chaveDe(QStringLiteral("ana@exemplo.test"));
  ASSERT_FALSE(chave.isEmpty());
  ProviderProfile p = presetById(QStringLiteral("vexora"))->toProfile(QStringLiteral("conta-da-ana"));
  p.qbSync = true;
  rodar(s.saveProvider(p));
  AppState::chavesDaSessao.insert(p.id, chave);
  rodar(s.vizinhos.conta.carregarConta(true));
  ASSERT_TRUE(s.conta);
  EXPECT_TRUE(s.vizinhos.conta.podeQb());
  EXPECT_EQ(t->nomeDaConta(), QStringLiteral("Ana"));
  servico.definirTokensDeHoje(chave, 50, 200);
  rodar(s.atualizarBandeja(true));
  EXPECT_EQ(TrilhoDoApp::atual()->ganchos().conta.resumoDoUso(), QStringLiteral("75% restante"));
  servico.avisar(chave, QStringLiteral("Oi"), QStringLiteral("Um aviso"));
  rodar(t->ganchos().conta.atualizarNaoLidas());
  EXPECT_EQ(t->naoLidas(), 1);
  EXPECT_EQ(ServicosDosAjustes::instance().ganchos.conta.naoLidas(), 1);
  rodar(ServicosDosAjustes::instance().ganchos.aparelhos.registrar());
  ASSERT_EQ(servico.sessoes(chave).size(), 1);
  EXPECT_EQ(servico.sessoes(chave)[0].toObject().value(QStringLiteral("aparelho_id")).toString(), s.store.idAparelho());

  EXPECT_TRUE(rodar(t->ganchos().conta.sair()));
  EXPECT_FALSE(s.conta);
  EXPECT_FALSE(s.syncProvider());
  EXPECT_EQ(t->naoLidas(), 0);
  AppState::chavesDaSessao.remove(p.id);

  for (const ProviderProfile &p : QList<ProviderProfile>(s.providers)) rodar(s.removeProvider(p.id));
  for (const ProviderProfile &p : perfisAntes) rodar(s.saveProvider(p));
  rodar(s._trocarDonoLocal(donoAntes));
  rodar(s.store.setContaLocal(donoAntes));
  Preset::definirCasa(casa.baseUrl, casa.keyUrl.value_or(QString()));
}

// "Buscar modelos" on a profile of a vendor's account goes through the one
// official transport the program hands out; the engine's hooks of the model
// that ran are the vendor rules.
TEST_F(ProgramaLigado, ContaOficialPeloTransporteDoPrograma) {
  ASSERT_TRUE(pronto);
  QTemporaryDir bin;
  QFile claude(QDir(bin.path()).filePath(QStringLiteral("claude")));
  ASSERT_TRUE(claude.open(QIODevice::WriteOnly));
  claude.write("#!/bin/sh\n[ \"$1\" = auth ] && echo '{\"loggedIn\": true, \"authMethod\": \"api_key\"}'\nexit 0\n");
  claude.close();
  claude.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("PATH"), bin.path() + QStringLiteral(":/usr/bin:/bin"));
  RuntimeOficial::definirAmbienteDoProcesso(env);
  struct Volta {
    ~Volta() { RuntimeOficial::definirAmbienteDoProcesso(std::nullopt); }
  } volta;

  ASSERT_TRUE(fabricasDeTransporte().runtimeOficial);
  EXPECT_EQ(fabricasDeTransporte().runtimeOficial(), fabricasDeTransporte().runtimeOficial());
  ProviderProfile p;
  p.id = QStringLiteral("oficial-teste");
  p.access = ProviderAccess::contaOficial;
  p.runtimeId = QStringLiteral("claude");
  p.baseUrl = QStringLiteral("runtime://claude");
  Vizinhos::Provedores &v = AppState::instance().vizinhos.provedores;
  const QStringList modelos = rodar(v.modelosDoProvedor(p, QString()));
  EXPECT_EQ(modelos, (QStringList{QStringLiteral("sonnet"), QStringLiteral("opus"), QStringLiteral("fable"),
                                  QStringLiteral("haiku")}));
  EXPECT_EQ(p.model, QStringLiteral("sonnet"));
  EXPECT_EQ(p.modelInfo["haiku"]["rotulo"], "Haiku");

  EXPECT_FALSE(v.modeloRodouComoPedido(QStringLiteral("opus"), QStringLiteral("claude-sonnet-4-5")));
  EXPECT_TRUE(v.registrarModeloQueRodou(p, QStringLiteral("sonnet"), QStringLiteral("claude-sonnet-4-5-20250929")));
  EXPECT_EQ(p.modelInfo["sonnet"]["rotulo"], "Sonnet 4.5");
  EXPECT_EQ(v.nomeLegivelDeModeloOficial(QStringLiteral("gpt-5.1-codex")), QStringLiteral("GPT-5.1 Codex"));
}

// Push and links in the program: a "vexora" link is read by the table only,
// the account's refusals are one check for the shell, the engine and the
// message view, and a long mission paused away from the window reaches the
// desktop through the push service, as the shell's waiting notice does.
TEST_F(ProgramaLigado, PushLinksERecusasDaContaNoPrograma) {
  ASSERT_TRUE(pronto);
  const auto tarefas = aplicativo->conta.destinoDoLink(QStringLiteral("vexora://tarefas?aba=longa"));
  ASSERT_TRUE(tarefas);
  EXPECT_EQ(tarefas->tipo, TipoDeDestino::tarefas);
  EXPECT_EQ(tarefas->aba, QStringLiteral("longa"));
  EXPECT_FALSE(aplicativo->conta.destinoDoLink(QStringLiteral("vexora://foo")));
  EXPECT_FALSE(DeepLinks::instance().acoes().destinoDoLink(QStringLiteral("vexora://equipe/convite/curto")));

  const LlmException recusa(QStringLiteral("Crie uma conta para continuar."), 429, QStringLiteral("guest_limit"));
  const LlmException outra(QStringLiteral("Erro do provedor."), 500, QStringLiteral("guest_limit"));
  EXPECT_TRUE(reconhecerRecusaDaConta(std::make_exception_ptr(recusa)));
  EXPECT_FALSE(reconhecerRecusaDaConta(std::make_exception_ptr(outra)));
  EXPECT_EQ(classificarFalhaOperacional(std::make_exception_ptr(recusa)).tipo, TipoFalhaOperacional::conta);
  EXPECT_TRUE(vizinhosDoMotor().recusaDaConta(recusa));
  EXPECT_FALSE(vizinhosDoMotor().recusaDaConta(outra));
  const auto lida = ServicosDaMensagem::instance().ganchos.estado.recusaDaConta(
      QStringLiteral("daily_limit_reached: A cota do mês acabou; volta no dia 1."));
  ASSERT_TRUE(lida);
  EXPECT_EQ(lida->retorno(), RetornoDaCota::proximoMes);

  AvisosGravadosDoPrograma avisos;
  Notificacoes::instance().usarCamada(&avisos);
  AppState &s = AppState::instance();
  // In front: nothing.
  s.emPrimeiroPlano = true;
  aplicativo->ganchos().avisos.avisarDoAparelho(QStringLiteral("na-frente"), {}, QStringLiteral("x"),
                                                 QStringLiteral("t"));
  s.emPrimeiroPlano = false;
  aplicativo->ganchos().avisos.avisarDoAparelho(QStringLiteral("aprovacao#c#1"), QStringLiteral("vexora://avisos"),
                                                 QStringLiteral("Responda"), QStringLiteral("O Vexora está esperando você"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return avisos.mostrados.size() == 1; }, 5000));
  EXPECT_EQ(avisos.mostrados[0], QStringLiteral("O Vexora está esperando você|Responda"));
  EXPECT_TRUE(Notificacoes::instance().naTela().contains(PushVexora::idDoAviso(QStringLiteral("aprovacao#c#1"))));

  const QString conversa = QStringLiteral("7d1c2e3f-4a5b-4c6d-9e8f-0a1b2c3d4e5f");
  InicioDeCiclo inicio;
  inicio.agora = QDateTime::currentMSecsSinceEpoch();
  inicio.conversaId = conversa;
  inicio.pedido = QStringLiteral("Refatorar o módulo de contas");
  ASSERT_TRUE(rodar(MissoesLongas::instance().iniciarCiclo(inicio)));
  EXPECT_EQ(avisos.mostrados.size(), 1);  // a new active mission is no notice
  rodar(MissoesLongas::instance().pausar(conversa, QStringLiteral("Falta a revisão da pessoa")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return avisos.mostrados.size() == 2; }, 5000));
  EXPECT_TRUE(avisos.mostrados[1].startsWith(QStringLiteral("Tarefa longa pausada|"))) << avisos.mostrados[1].toStdString();
  const std::optional<MissaoLonga> pausada = MissoesLongas::instance().daConversa(conversa);
  ASSERT_TRUE(pausada);
  const QString chave = pausada->id + QLatin1Char('#') + QString::number(pausada->ciclo) + QStringLiteral("#pausada");
  EXPECT_TRUE(Notificacoes::instance().naTela().contains(PushVexora::idDoAviso(chave)));

  s.emPrimeiroPlano = true;
  rodar(MissoesLongas::instance().parar(conversa, QStringLiteral("fim do teste")));
  EXPECT_EQ(avisos.mostrados.size(), 2);
  Notificacoes::instance().usarCamada(nullptr);
}
