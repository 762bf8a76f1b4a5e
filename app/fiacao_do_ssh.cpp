#include "app/fiacao_do_ssh.h"

#include "core/conversa/app_state.h"
#include "sync/qb_sync.h"
#include "core/ferramentas/despachante.h"
#include "core/projetos/conexoes_apagadas.h"
#include "core/projetos/projetos.h"
#include "core/terminal/cliente_de_pasta.h"
#include "core/terminal/conexao_de_projetos.h"
#include "core/terminal/servidor_de_pasta.h"
#include "core/terminal/teste_da_conexao.h"
#include "app/fiacao_de_terminais.h"
#include "data/preferencias/chaves_conhecidas.h"
#include "data/preferencias/store.h"
#include "ui/area/estado_do_projeto_painel.h"
#include "ui/area/seletor_de_projeto.h"
#include "ui/config/servicos_dos_ajustes.h"
#include "ui/lista/lista_de_conversas.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/ssh/telas_do_ssh.h"
#include "ui/terminal/painel_do_terminal.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QHostInfo>

namespace {

// The account's service client: the provider linked to the account and its
// key, 20 s a call.
QCoro::Task<std::optional<ContaDoServico>> servicoDaConta() {
  AppState &estado = AppState::instance();
  const std::optional<ProviderProfile> p = estado.syncProvider();
  if (!p) co_return std::nullopt;
  const QString id = p->id;
  const QString base = p->baseUrl;
  auto leitura = estado.keyOf(id);
  const QString chave = co_await leitura;
  co_return ContaDoServico{base, chave, std::make_shared<QbSync>(base, chave, std::chrono::seconds(20))};
}

// Screens started from outside QML run to their end.
TarefasDaTela &tarefas() {
  static TarefasDaTela t;
  return t;
}

void ligarTelas(GanchosDoSsh &g) {
  g.estado = []() -> AppState & { return AppState::instance(); };
  g.projetos = []() -> Projetos & { return Projetos::instance(); };
  g.terminais = []() -> Terminais & { return Terminais::instance(); };
  g.servidorDePasta = []() -> ServidorDePasta & { return ServidorDePasta::instance(); };
  g.esteComputador = [] { return QHostInfo::localHostName(); };
  g.conta = []() -> std::optional<QString> {
    const std::optional<QbAccount> &conta = AppState::instance().conta;
    if (!conta) return std::nullopt;
    return conta->id;
  };
  g.servico = servicoDaConta;
  g.conectarProjetoRemoto = [](QString conversaId, QString conexao, bool forcar) {
    return conexaoDeProjetos().conectarProjetoRemoto(conversaId, conexao, forcar);
  };
  g.esquecerConexao = [](Projeto p) {
    return esquecerConexao(Projetos::instance(), Store::instance(), std::move(p),
                           QDateTime::currentSecsSinceEpoch());
  };
  g.sincronizarEspaco = [] { return AppState::instance().vizinhos.conta.sincronizarEspaco(); };
  // The conversation shows: the page over it closes.
  g.abrirConversa = [](QString id) -> QCoro::Task<void> {
    auto abertura = AppState::instance().openConversation(id);
    co_await abertura;
    ControleDaTela::atual().fecharPagina();
  };
  g.escolherArquivo = [](QString titulo) -> QCoro::Task<std::optional<QString>> {
    auto escolha = ControleDaTela::atual().escolherArquivos(titulo);
    const QStringList arquivos = co_await escolha;
    if (arquivos.isEmpty()) co_return std::nullopt;
    co_return arquivos.first();
  };
  g.copiar = [](QString texto) {
    if (QClipboard *c = QGuiApplication::clipboard()) c->setText(texto);
  };
  g.aviso = [](QString texto) { Q_EMIT ControleDaTela::atual().mostrarBarra(texto); };
  g.testar = [](Servidor s, std::optional<QString> senha, std::optional<QString> senhaDaChave) {
    return testarConexao(std::move(s), std::move(senha), std::move(senhaDaChave), &ChavesConhecidas::instance());
  };
  g.procurar = [] { return ClienteDePasta::procurar(); };
  g.parear = [](QString codigo, QString host, int porta) { return ClienteDePasta::parear(codigo, host, porta); };
  g.fecharPastaEmRede = [](QString nome) { PastasEmRede::instance().fechar(nome); };
}

// The shared folder of a project, by its name.
ClienteDePasta *pastaEmRedeDe(const QString &nome) { return PastasEmRede::instance().de(Projetos::instance().porNome(nome)); }

} // namespace

std::optional<LeitorDoCofreSsh> cofreDaConta() {
  if (!AppState::instance().syncProvider()) return std::nullopt;
  return LeitorDoCofreSsh([](QString conexaoId) -> QCoro::Task<Json> {
    auto servico = servicoDaConta();
    const std::optional<ContaDoServico> s = co_await servico;
    if (!s) throw std::runtime_error("Entre na sua conta para usar o cofre de chaves.");
    auto leitura = s->qb->nuvemChave(conexaoId);
    const Json j = co_await leitura;
    co_return j;
  });
}

void ligarSsh(Vizinhos &v, Ferramentas &f) {
  ligarTelas(TelasDoSsh::instance().ganchos);
  // Until the root view takes it: nobody to ask (a new key is noted, a
  // changed one refused).
  Terminal::confirmarIdentidade = [](DesafioDeIdentidade d) { return TelasDoSsh::instance().perguntarIdentidade(std::move(d)); };
  PainelDoTerminal::aoEscolherSsh = [](Terminal &t) {
    tarefas().iniciar([](QPointer<Terminal> t) -> QCoro::Task<void> {
      if (!t) co_return;
      auto dialogo = TelasDoSsh::instance().conectarSsh(*t);
      co_await dialogo;
    }(&t));
  };

  ServicosDosAjustes::instance().ganchos.paginas.ssh = [] { return QStringLiteral("qrc:/qt/qml/Vexora/Ssh/ConexoesNoHub.qml"); };

  GanchosDoSeletorDeProjeto &seletor = SeletorDeProjeto::instance().ganchos;
  seletor.telas.novaConexaoSsh = []() -> QCoro::Task<void> {
    auto dialogo = TelasDoSsh::instance().novaConexaoSsh();
    const std::optional<Projeto> p = co_await dialogo;
    if (!p) co_return;
    auto abertura = Projetos::instance().abrir(*p);
    co_await abertura;
  };
  seletor.telas.pastaDeOutroAparelho = [] { return TelasDoSsh::instance().abrirPastaDeOutroAparelho(); };

  GanchosDoProjetoPainel &painel = EstadoDoProjetoPainel::ganchos();
  painel.conexoes.rede = [](Projeto p) -> ClienteDeArquivos * { return PastasEmRede::instance().de(p); };
  painel.conexoes.pastaNoServidor = [] { return TelasDoSsh::instance().novaConexaoSsh(); };

  v.terminais.clienteDePastaEmRede = [](QString projeto) { return pastaEmRedeDe(projeto) != nullptr; };
  f.ganchos.pastaEmRede = [](Projeto p) -> ClienteDeArquivos * { return PastasEmRede::instance().de(p); };
}

// The folder menu's "Abrir nos meus aparelhos": a group's project folder on
// this computer.
void ligarPastasDaLista(GanchosDaLista &g) {
  g.pastaLocalDoGrupo = [](QString nome) -> std::optional<QString> {
    const std::optional<Projeto> p = Projetos::instance().porNome(nome);
    if (!p || p->onde != OndeMora::local || p->caminho.isEmpty()) return std::nullopt;
    return p->caminho;
  };
  g.abrirNosMeusAparelhos = [](QString caminho) {
    tarefas().iniciar([](QString caminho) -> QCoro::Task<void> {
      auto painel = TelasDoSsh::instance().compartilharPasta(caminho);
      co_await painel;
    }(caminho));
  };
}
