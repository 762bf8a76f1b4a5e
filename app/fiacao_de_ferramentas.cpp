#include "app/fiacao_de_ferramentas.h"

#include "app/fiacao_do_codigo.h"
#include "app/fiacao_da_web.h"
#include "app/fiacao_do_git.h"
#include "core/git/areas_isoladas.h"

#include "core/conversa/app_state.h"
#include "core/conversa/motor_de_turno.h"
#include "core/ferramentas/catalogo_de_ferramentas.h"
#include "core/ferramentas/despachante.h"
#include "core/codigo/comandos_salvos.h"
#include "core/ferramentas/instrucoes_de_ferramentas.h"
#include "data/base/console.h"
#include "core/ferramentas/revisao_do_turno.h"
#include "core/projetos/casa_vexora.h"
#include "core/projetos/ganchos_de_permissoes.h"
#include "core/projetos/projetos.h"
#include "core/ferramentas/permissoes.h"
#include "core/ferramentas/redator_de_segredos.h"
#include "data/banco/db.h"
#include "data/base/console.h"

#include <QFileInfo>
#include <QPointer>
#include <algorithm>

namespace {

// The workspace merge's side of the projects. A project that came from the
// account is a name and a place only: nothing of this computer is read or
// reached for it here.
void ligarProjetosDoEspaco(Vizinhos::Projetos &v) {
  v.projetosDoEspaco = []() -> QCoro::Task<QList<Json>> {
    Projetos &ps = Projetos::instance();
    QList<Projeto> recentes = ps.recentes;
    bool carimbou = false;
    for (Projeto &p : recentes)
      if (p.onde == OndeMora::local && p.dono.trimmed().isEmpty() && !p.caminho.trimmed().isEmpty() &&
          caminhoCompativelComPlataforma(p.caminho) && QFileInfo(p.caminho).isDir()) {
        p.dono = ps.esteAparelho();
        carimbou = true;
      }
    if (carimbou) co_await ps.substituirRecentes(recentes);
    QList<Json> r;
    for (const Projeto &p : recentes) r << p.toSyncJson();
    co_return r;
  };
  v.substituirProjetosDoEspaco = [](QList<Json> lista) -> QCoro::Task<void> {
    Projetos &ps = Projetos::instance();
    QList<Projeto> novos;
    for (const Json &j : lista) {
      Projeto daConta;
      try {
        daConta = Projeto::fromSyncJson(j);
      } catch (const std::exception &e) {
        console::escrever(QStringLiteral("espaco"), QStringLiteral("projeto da conta ignorado: ") + QString::fromUtf8(e.what()));
        continue;
      }
      const QString nome = daConta.nome.trimmed();
      const auto proprio = std::find_if(ps.recentes.begin(), ps.recentes.end(),
                                        [&nome](const Projeto &p) { return p.nome.trimmed() == nome; });
      novos << (proprio != ps.recentes.end() ? *proprio : daConta);
    }
    co_await ps.substituirRecentes(novos);
  };
  v.esquecerProjeto = [](QString nome) -> QCoro::Task<void> {
    Projetos &ps = Projetos::instance();
    const QList<Projeto> recentes = ps.recentes;
    for (const Projeto &p : recentes)
      if (p.nome == nome) co_await ps.esquecer(p);
  };
  v.renomearProjeto = [](QString de, QString para) -> QCoro::Task<void> {
    Projetos &ps = Projetos::instance();
    QList<Projeto> recentes = ps.recentes;
    for (Projeto &p : recentes)
      if (p.nome == de) p.nome = para;
    co_await ps.substituirRecentes(recentes);
  };
}

void ligarProjetos(Vizinhos::Projetos &v) {
  // The workspace changes reach the account's sync, whenever it exists.
  v.ligarProjetos = [](AppState &s) {
    QPointer<AppState> estado(&s);
    Projetos::instance().aoSincronizarEspaco = [estado] {
      if (!estado) return;
      [](QPointer<AppState> e) -> QCoro::Task<void> {
        try {
          co_await e->vizinhos.conta.sincronizarEspaco();
        } catch (const std::exception &x) {
          console::escrever(QStringLiteral("projetos"),
                            QStringLiteral("espaço não sincronizado: ") + QString::fromUtf8(x.what()));
        }
      }(estado);
    };
    // A project the person opens joins the fresh conversation in front.
    Projetos::instance().aoAbrirProjeto = [estado](QString nome) {
      if (estado) estado->adotarProjetoAberto(nome);
    };
  };
  v.fecharProjeto = []() -> QCoro::Task<void> { co_await Projetos::instance().fechar(); };
  v.carregarProjetos = []() -> QCoro::Task<void> {
    Projetos::instance().carregar();
    co_await Projetos::instance().carregarFichas();
  };
  v.projetoAtual = []() -> std::optional<QString> {
    const auto &a = Projetos::instance().atual;
    if (!a) return std::nullopt;
    return a->nome;
  };
  v.projetosRecentes = [] {
    QList<ProjetoConhecido> r;
    for (const Projeto &p : Projetos::instance().recentes) r << p.conhecido();
    return r;
  };
  v.projetoPorNome = [](QString nome) -> std::optional<ProjetoConhecido> {
    const auto p = Projetos::instance().porNome(nome);
    if (!p) return std::nullopt;
    return p->conhecido();
  };
  v.irParaProjeto = [](QString nome) -> QCoro::Task<void> { co_await Projetos::instance().irPara(nome); };
  ligarProjetosDoEspaco(v);
}

void ligarFerramentas(Vizinhos::Ferramentas &v) {
  v.atender = [](PedidoFerramenta p, std::function<QCoro::Task<void>(CheckpointDoTurno)> aoGuardar,
                 std::optional<CheckpointDoTurno> checkpoint, QString conversaId, QString projeto,
                 QString nomeDoProjeto, QString mensagemId) -> QCoro::Task<RespostaFerramenta> {
    ContextoDaChamada c;
    c.persistirCheckpoint = std::move(aoGuardar);
    c.checkpoint = std::move(checkpoint);
    c.conversaId = conversaId;
    c.projeto = Ferramentas::instance().projetoDaConversa(nomeDoProjeto, projeto);
    c.nomeDoProjeto = nomeDoProjeto;
    c.mensagemId = mensagemId;
    // A turn in an isolated area works on the area's folder, and every file
    // change there refreshes the answer's list of changes.
    const std::shared_ptr<AreaIsoladaDeTarefa> area = AreasIsoladas::instance().ativa(mensagemId);
    if (area && c.projeto) c.projeto = area->projeto();
    const QString ferramenta = p.nome;
    RespostaFerramenta r = co_await Ferramentas::instance().atender(std::move(p), std::move(c));
    static const QSet<QString> mudamArquivos{QStringLiteral("escrever_arquivo"), QStringLiteral("editar_arquivo"),
                                             QStringLiteral("aplicar_patch"), QStringLiteral("remover_arquivo")};
    if (area && mudamArquivos.contains(ferramenta)) agendarInspecaoDaArea(AppState::instance(), conversaId, mensagemId);
    co_return r;
  };
  v.ferramentaTemEfeito = [](QString nome) { return ferramentaTemEfeito(nome); };
  v.ferramentaMudaArquivos = [](QString nome) { return ferramentaMudaArquivos(nome); };
  v.rotuloEmCurso = [](PedidoFerramenta p) { return rotuloEmCurso(p); };
  // A message into another conversation starts that conversation's turn: the
  // person confirms each one in the permission dialog, whatever the agents'
  // gate lets through unasked.
  v.perguntarEntrega = [](QString alvoId, QString texto, QString) -> QCoro::Task<bool> {
    const std::optional<Conversation> alvo = co_await Db::instance().getConversation(alvoId);
    const QString nome = alvo && !alvo->title.trimmed().isEmpty() ? alvo->title.trimmed() : alvoId;
    const QString pedido = QStringLiteral("mandar para a conversa \"") + nome + QStringLiteral("\":\n") + texto;
    const bool sim = co_await Permissoes::instance().confirmarSempre(
        Capacidade::agentes, pedido, QStringLiteral("entregar uma mensagem em outra conversa"));
    co_return sim;
  };
}

// What the turn offers the model: the catalogue by the conversation's mode
// and the gates' current values, and the tools section of its prompt.
void ligarTurno(VizinhosDoTurno &t) {
  t.ondeRoda = [](QString chave, std::optional<ProjetoConhecido> projeto) {
    return AppState::instance()._ondeRoda(chave, projeto);
  };
  // A failure text is stored and logged without secrets or personal data.
  t.sanitizar = [](const QString &texto) { return RedatorDeSegredos::sanitizarDiagnostico(texto); };
  // A tool whose service is not in this program is not offered: the model
  // would only learn that it failed.
  t.catalogo = [](bool modoCodigo) {
    std::vector<FerramentaSpec> l =
        especsDoCatalogo(modoCodigo, [](QString porta) { return ganchosDePermissoes().de(porta); });
    std::erase_if(l, [](const FerramentaSpec &f) { return !Ferramentas::instance().temRamo(f.nome); });
    return l;
  };
  t.instrucaoDeFerramentas = [](const std::vector<FerramentaSpec> &ferramentas,
                                const std::optional<ProjetoConhecido> &conhecido, const QString &pastaDaArea) {
    std::optional<Projeto> projeto;
    if (conhecido) projeto = Projetos::instance().porNome(conhecido->nome);
    if (projeto && !pastaDaArea.isEmpty()) projeto->caminho = pastaDaArea;
    return instrucaoDeFerramentas(ferramentas, projeto);
  };
}

} // namespace

void ligarProjetosEFerramentas(AppState &estado, VizinhosDoTurno &turno) {
  ligarProjetos(estado.vizinhos.projetos);
  // The review lives as long as the process's state.
  static RevisaoDoTurno *revisao = new RevisaoDoTurno(estado, Ferramentas::instance());
  ligarRevisao(estado.vizinhos.projetos, *revisao);
  ligarFerramentas(estado.vizinhos.ferramentas);
  ligarFerramentasDaWeb(estado.vizinhos.ferramentas, Ferramentas::instance());
  // The person's commands and the open project's; a folder that cannot be
  // read leaves the list as it was.
  estado.vizinhos.configuracao.carregarComandos = []() -> QCoro::Task<void> {
    const std::optional<Projeto> &p = Projetos::instance().atual;
    const QString pasta = p && p->onde != OndeMora::rede && p->onde != OndeMora::ssh ? p->caminho : QString();
    try {
      co_await ComandosSalvos::instance().carregar(pasta);
    } catch (const ComandoRecusado &e) {
      console::escrever(QStringLiteral("comandos"), e.texto);
    }
  };
  estado.vizinhos.configuracao.prepararCasaVexora = []() -> QCoro::Task<void> {
    co_await CasaVexora::instance().preparar();
  };
  ligarTurno(turno);
  ligarCodigo(Ferramentas::instance().ganchos.linguagem, turno);
  ligarMapa(Ferramentas::instance().ganchos, turno);
  ligarResumosEMetricas(Ferramentas::instance().ganchos, turno);
}
