/*
 * Connects the account's data to the application: memories, MCP servers, automations, the SSH key
 * vault and conversations opened by link. Most of it rests on one helper that turns the signed-in
 * profile into a base address and key, asked again for each operation so that nothing keeps an old
 * account's key. Without an account the operations here that need that pair end early and quietly.
 * ligarDadosDaConta runs the four wiring steps over the hooks held by the application state. The
 * sync and vault objects are created on first use and shared by the whole process.
 */
#include "app/fiacao_dos_dados_da_conta.h"

#include "app/aplicativo.h"
#include "core/conversa/abertura_por_link.h"
#include "core/conversa/app_state.h"
#include "core/conversa/execucao_coalescida.h"
#include "core/extensoes/automacoes.h"
#include "core/extensoes/mcp.h"
#include "core/extensoes/sincronia_da_conta.h"
#include "core/ferramentas/catalogo_executores_externos.h"
#include "core/projetos/projetos.h"
#include "core/terminal/cofre_ssh_da_conta.h"
#include "data/base/console.h"
#include "data/base/traducao.h"
#include "data/preferencias/store.h"
#include "sync/memorias_da_conta.h"
#include "ui/config/servicos_dos_ajustes.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/extensoes/servicos_das_extensoes.h"
#include "ui/tarefas/pagina_de_tarefas_longas.h"

#include <QPointer>

using namespace std::chrono_literals;

namespace {

using Estado = std::function<AppState &()>;

// The pair holds the base address first and the key second, and callers rely on that order. No
// value means that no profile is signed in for sync.
QCoro::Task<std::optional<std::pair<QString, QString>>> chaveDaConta(AppState &s) {
  const std::optional<ProviderProfile> p = s.syncProvider();
  if (!p) co_return std::nullopt;
  const QString id = p->id;
  const QString base = p->baseUrl;
  auto leitura = s.keyOf(id);
  const QString chave = co_await leitura;
  co_return std::make_pair(base, chave);
}

// Runs a task that nobody waits for and writes its failure to the console under the given area,
// since no caller is there to receive it. The inner coroutine takes the task and the area as
// parameters because these live in its frame; captures would die with the temporary lambda at the
// first suspension. The area is copied into a QString for the same reason.
void semEsperar(QCoro::Task<void> t, const char *area) {
  [](QCoro::Task<void> t, QString area) -> QCoro::Task<void> {
    try {
      co_await std::move(t);
    } catch (const std::exception &e) {
      console::escrever(area, QString::fromUtf8(e.what()));
    }
  }(std::move(t), QString::fromLatin1(area));
}

// One merge at a time: the memory page's and the engine's would both create
// the same new memory on the account. A call during a run waits for the one
// folded rerun and takes its result.
struct MesclaDeMemorias {
  int mudancas = 0;
  std::optional<std::string> falha;
  std::shared_ptr<ExecucaoCoalescida> execucao;
};

// The closure given to ExecucaoCoalescida holds the shared state weakly, because that state owns
// the execution: a strong pointer would form a cycle that is never freed. The sincronizarMemorias
// hook holds the strong one and keeps it all alive.
void ligarMemorias(Vizinhos::Conta &c, Estado estado) {
  auto m = std::make_shared<MesclaDeMemorias>();
  std::weak_ptr<MesclaDeMemorias> fraca = m;
  m->execucao = std::make_shared<ExecucaoCoalescida>([estado, fraca]() -> QCoro::Task<void> {
    // Locking gives the run its own strong pointer, so the state survives until the run ends even
    // if the hook is replaced meanwhile.
    const std::shared_ptr<MesclaDeMemorias> m = fraca.lock();
    if (!m) co_return;
    // Count and failure are cleared at the start of each run, so a run without an account reports
    // 0 changes and no error, not the previous result.
    m->mudancas = 0;
    m->falha.reset();
    try {
      AppState &s = estado();
      auto leitura = chaveDaConta(s);
      const auto acesso = co_await leitura;
      if (!acesso) co_return;
      QbSync qb(acesso->first, acesso->second, 20s);
      auto mescla = mesclarMemorias(s.db, qb, s.contaDasConversas(), relogioDaMesclaDoSistema());
      m->mudancas = co_await mescla;
    } catch (const MesclaInterrompida &e) {
      // An interrupted merge may already have changed something. If it stops after 3 changes, the
      // count stays 3 and goes out with the error, while the general handler below leaves it at 0.
      m->mudancas = e.mudancas;
      m->falha = e.what();
    } catch (const std::exception &e) {
      m->falha = e.what();
    }
  });
  c.sincronizarMemorias = [m]() -> QCoro::Task<int> {
    auto vez = m->execucao->executar();
    co_await vez;
    // The failure is raised here and not inside the run, because several callers may share one run
    // and each must learn of it. Any kind of failure reaches them as MesclaInterrompida, with the
    // count made so far.
    if (m->falha) throw MesclaInterrompida(*m->falha, m->mudancas);
    co_return m->mudancas;
  };
  c.apagarMemoriaNaConta = [estado](QString remoteId) -> QCoro::Task<void> {
    auto leitura = chaveDaConta(estado());
    const auto acesso = co_await leitura;
    if (!acesso) co_return;
    QbSync qb(acesso->first, acesso->second, 20s);
    auto pedido = qb.apagarMemoria(remoteId);
    co_await pedido;
  };
}

void ligarSincronia(Vizinhos::Conta &c, Estado estado) {
  SincroniaDaConta &s = sincroniaDaConta();
  s.acesso = [estado]() -> QCoro::Task<std::optional<AcessoDaConta>> {
    AppState &e = estado();
    if (!e.conta) co_return std::nullopt;
    // The account's id is taken before waiting for the key, so it is the id of the account that
    // was signed in when the call began.
    const QString contaId = e.conta->id;
    auto leitura = chaveDaConta(e);
    const auto acesso = co_await leitura;
    if (!acesso) co_return std::nullopt;
    co_return AcessoDaConta{acesso->first, acesso->second, contaId};
  };
  s.notificar = [estado] { estado().notifyListeners(); };
  s.paraTela = [estado](QString t) { return estado().erroParaTela(t); };
  s.traduzir = [](QString t) { return traducao::traduzir(t); };
  Mcp::instance().filaCheia = [](QString frase) { sincroniaDaConta().recusarPorFilaCheia(std::move(frase)); };

  c.sincronizarMcps = [] { return sincroniaDaConta().sincronizarMcps(); };
  // Forgetting is a replacement by an empty list.
  c.esquecerMcpsDaConta = [] { return Mcp::instance().substituirRemotosDaConta({}, false); };
  c.sincronizarAutomacoes = [] { return sincroniaDaConta().sincronizarAutomacoes(); };
  c.ligarServidorDaCasa = [] { return sincroniaDaConta().ligarServidorDaCasa(false); };

  GanchosDasExtensoes::Conta &x = ServicosDasExtensoes::instance().ganchos.conta;
  x.recarregarFerramentasDaCasa = [] { return sincroniaDaConta().ligarServidorDaCasa(true); };
  x.sincronizandoMcps = [] { return sincroniaDaConta().sincronizandoMcps; };
  x.erroDaSincronizacaoMcp = [] { return sincroniaDaConta().erroDosMcps; };
  // The page's button gets no task to wait on, so failures go to the console. The hook of the same
  // name on the account returns the task and leaves errors to its caller.
  x.sincronizarMcps = [] { semEsperar(sincroniaDaConta().sincronizarMcps(), "mcp"); };

  ganchosDaPaginaDeTarefasLongas().comConta = [estado] { return estado().syncProvider().has_value(); };
  ganchosDaPaginaDeTarefasLongas().seguirConta = [estado](QObject *dono, std::function<void()> aoMudar) {
    // The connection is tied to dono: Qt drops it when that object is destroyed, so the callback
    // does not outlive the page that asked for it.
    QObject::connect(&estado(), &AppState::mudou, dono, std::move(aoMudar));
  };
  ganchosDaPaginaDeTarefasLongas().conectarNuvemDaCasa = []() -> QCoro::Task<QString> {
    auto conexao = sincroniaDaConta().conectarNuvemDaCasa();
    const ResultadoDaNuvem r = co_await conexao;
    // An empty string means that the connection worked; otherwise the text is the reason it did
    // not.
    co_return r.ok ? QString() : r.motivo;
  };
}

void ligarCofre(Estado estado) {
  CofreSshDaConta &c = cofreSshDaConta();
  c.acesso = [estado] { return chaveDaConta(estado()); };
  c.recentes = [] { return Projetos::instance().recentes; };
  c.perguntar = []() -> QCoro::Task<bool> {
    auto pergunta = ControleDaTela::atual().perguntarChaveNaNuvem();
    const bool guardar = co_await pergunta;
    co_return guardar;
  };
  ServicosDosAjustes::instance().ganchos.conta.apagarChavesDoCofre = [] { return cofreSshDaConta().apagarChaves(); };
}

void ligarLinks(Aplicativo &a, Vizinhos::Conta &c, Estado estado) {
  // The same function serves the application's hook and the state's, so a link follows one path
  // wherever it comes from. A fresh set of neighbours is built for each link.
  const auto abrir = [estado](QString id) -> QCoro::Task<bool> {
    VizinhosDoLink v;
    // A conversation only the account holds is written as the sync writes
    // any other, by the account's profile.
    v.aplicar = [estado](QbConversation remota) -> QCoro::Task<void> {
      AppState &s = estado();
      // The profile is looked up when the conversation arrives and not when the link was opened.
      // If the person has signed out in between, nothing is written.
      const std::optional<ProviderProfile> p = s.syncProvider();
      if (!p) co_return;
      auto aplicacao = s.aplicarConversaDaConta(*p, std::move(remota));
      co_await aplicacao;
    };
    v.recarregarLista = [estado] { return estado().vizinhos.conta.refreshConversations(); };
    auto abertura = abrirConversaPorLink(estado(), std::move(id), std::move(v));
    const bool ok = co_await abertura;
    co_return ok;
  };
  c.abrirConversaPorLink = abrir;
  a.conta.abrirConversaPorLink = abrir;
}

} // namespace

// Created on the first call and never deleted, so references stay valid until the process ends and
// no destructor runs during shutdown, when the singletons it uses may be gone. The vault below
// follows the same pattern.
SincroniaDaConta &sincroniaDaConta() {
  static SincroniaDaConta *s = new SincroniaDaConta(Store::instance(), Mcp::instance(), Automacoes::instance(),
                                                     CatalogoExecutoresExternos::instance());
  return *s;
}

CofreSshDaConta &cofreSshDaConta() {
  static CofreSshDaConta *c = new CofreSshDaConta(Store::instance());
  return *c;
}

// Returns before the key is stored, so the caller cannot tell whether it worked; a failure appears
// only in the console.
void guardarChaveNaContaSemEsperar(Projeto p, Servidor s, std::optional<QString> senha) {
  semEsperar(cofreSshDaConta().guardarChave(std::move(p), std::move(s), std::move(senha)), "ssh-nuvem");
}

// The state must exist already, since estado() is called here to reach its hooks.
void ligarDadosDaConta(Aplicativo &a, Estado estado) {
  Vizinhos::Conta &c = estado().vizinhos.conta;
  ligarMemorias(c, estado);
  ligarSincronia(c, estado);
  ligarCofre(estado);
  ligarLinks(a, c, estado);
}
