#include "app/fiacao.h"

#include "app/aplicativo.h"
#include "app/binding_do_vexora.h"
#include "core/config/cerebro.h"
#include "core/conversa/app_state.h"
#include "core/conversa/motor_de_turno.h"
#include "core/shell/falha_operacional.h"
#include "core/shell/idioma.h"
#include "core/shell/notificacoes.h"
#include "core/shell/relato_automatico.h"
#include "data/base/compartilhado.h"
#include "data/base/console.h"
#include "data/base/formatos.h"
#include "data/base/texto.h"
#include "data/canal/db_ipc.h"
#include "data/preferencias/store.h"
#include "llm/fallback_de_motor.h"
#include "llm/llm_exception.h"
#include "llm/llm_transport.h"
#include "llm/openai_compat.h"
#include "app/fiacao_da_mensagem.h"
#include "app/fiacao_do_zade.h"
#include "ui/conta/servicos_da_conta.h"
#include "ui/zade/servicos_do_zade.h"
#include "ui/mensagem/servicos_da_mensagem.h"

#include <QGuiApplication>

const QStringList &vizinhosPorConstruir() {
  static const QStringList lista = {
      // Start-up: the updater, the local AI engine, the provider updater,
      // the permission gates, the workspace layout, the browser integration.
      QStringLiteral("arranque.atualizacoes"),
      QStringLiteral("arranque.iaLocal"),
      QStringLiteral("arranque.provedores"),
      QStringLiteral("arranque.permissoes"),
      QStringLiteral("arranque.areaDeTrabalho"),
      QStringLiteral("arranque.navegador"),
      // The window: account and sync, external executors, the conversation
      // list's notice pages, the updater, team space, messenger.
      QStringLiteral("aplicativo.conta"),
      QStringLiteral("aplicativo.executores"),
      QStringLiteral("aplicativo.lista"),
      QStringLiteral("aplicativo.atualizacoes"),
      QStringLiteral("aplicativo.equipe"),
      QStringLiteral("aplicativo.mensagens"),
      // The application state's neighbours, and the turn engine.
      QStringLiteral("estado.terminais"),
      QStringLiteral("estado.projetos"),
      QStringLiteral("estado.ferramentas"),
      QStringLiteral("estado.configuracao"),
      QStringLiteral("estado.tarefas"),
      QStringLiteral("estado.extensoes"),
      QStringLiteral("estado.equipe"),
      QStringLiteral("estado.conta"),
      QStringLiteral("estado.provedores"),
      QStringLiteral("estado.documentos"),
      // The delivery of a message into another chat belongs to the tool callback.
      QStringLiteral("estado.motor.ligarEntregaEntreZades"),
      // A message sent from one conversation into another's queue keeps its
      // origin: the queue does not carry it yet.
      QStringLiteral("estado.motor.enfileirarRecado"),
      // Lower layers: the account's refusal check (the classification reads
      // the refusal codes itself meanwhile), the vendor runtimes, the
      // personality service.
      QStringLiteral("falhaOperacional.reconhecerRecusaDaConta"),
      QStringLiteral("transportes.runtimeOficial"),
      QStringLiteral("store.promptDaPersonalidade"),
      // The message views: the project files, file viewer, hosted screens,
      // previews and downloads.
      QStringLiteral("mensagem.vizinhos"),
      // The chat page: sending, the send queue and the message actions of the
      // turn engine; saved commands; remote project reconnection.
      QStringLiteral("zade.motor.send"),
      QStringLiteral("zade.motor.filaDe"),
      QStringLiteral("zade.motor.filaParadaDe"),
      QStringLiteral("zade.motor.retomarFilaEm"),
      QStringLiteral("zade.motor.desativarFilaEm"),
      QStringLiteral("zade.motor.redirecionarMensagemDaFila"),
      QStringLiteral("zade.motor.removerDaFilaEm"),
      QStringLiteral("zade.motor.moverMensagemDaFilaParaBaixo"),
      QStringLiteral("zade.motor.editarMensagemNaFila"),
      QStringLiteral("zade.motor.regenerate"),
      QStringLiteral("zade.motor.deleteMessage"),
      QStringLiteral("zade.motor.editAndResend"),
      QStringLiteral("zade.estado.expandirComando"),
      QStringLiteral("zade.estado.contarUsoDeRecurso"),
      QStringLiteral("zade.estado.reconectandoProjeto"),
      // The welcome screen: the guest start and the account screens of the
      // account service.
      QStringLiteral("conta.comecarComoConvidado"),
      QStringLiteral("conta.abrirConta"),
  };
  return lista;
}

void ligarTransportes() {
  falhas::leitor = [](const std::exception_ptr &e) { return lerFalhaDeModelo(e); };
  // The engine fallback asks the shell's classification.
  VizinhosDoMotor &v = vizinhosDoMotor();
  v.recusaDaConta = [](const LlmException &e) {
    const std::exception_ptr erro = std::make_exception_ptr(e);
    if (reconhecerRecusaDaConta) return reconhecerRecusaDaConta(erro);
    return classificarFalhaOperacional(lerFalhaDeModelo(e)).tipo == TipoFalhaOperacional::conta;
  };
  v.classificar = [](const FalhaLida &f) {
    OpcoesDeClassificacao o;
    o.podeTrocarMotor = true;
    const FalhaOperacional r = classificarFalhaOperacional(f, o);
    return ClassificacaoDoMotor{nomeDe(r.tipo), r.recuperavel, r.rotulo};
  };
  // The house service knows this device by the id the account created.
  OpenAiCompat::idDoAparelho() = [] { return Store::instance().idAparelho(); };
}

namespace {

void ligarMotor();

// The program's version from its build, for the transports, the log and
// the reports.
void ligarVersao(GanchosDoArranque::Transportes &t) {
  t.carregarVersao = []() -> QCoro::Task<std::pair<QString, QString>> {
    definirVersaoDoApp(QStringLiteral(VEXORA_VERSAO), QStringLiteral(VEXORA_BUILD));
    console::escrever(QStringLiteral("arranque"), QStringLiteral("versão ") + versaoDoApp() +
                                                      QStringLiteral(" build ") +
                                                      QString::number(buildDoApp()));
    co_return std::pair<QString, QString>(versaoDoApp(), QString::number(buildDoApp()));
  };
}

void ligarPreferencias(Aplicativo::Preferencias &p, GanchosDoArranque::Preferencias &g) {
  p.janela = []() -> std::optional<Json> {
    const auto t = Store::instance().janela();
    return t ? json::ler(*t) : std::nullopt;
  };
  // Writes wait until the application state has loaded the store, so nothing
  // unread is overwritten.
  p.gravarJanela = [](Json j) {
    if (Store::instance().caminhoDoArquivo().isEmpty()) return;
    Store::instance().setJanela(json::qtexto(j));
  };
  p.fecharNaBandeja = [] { return Store::instance().fecharNaBandeja(); };
  p.avisosDesktop = [] { return Store::instance().avisosDesktop(); };
  p.escalaDaFonte = [] { return Store::instance().fontScale(); };
  // The theme is the application state's: the settings page changes it there
  // and notifies.
  p.modoTema = [] {
    switch (AppState::instance().themeMode) {
    case ThemeMode::light: return QStringLiteral("claro");
    case ThemeMode::dark: return QStringLiteral("escuro");
    default: return QStringLiteral("sistema");
    }
  };
  g.pulaBoasVindas = [] { return Store::instance().pulaBoasVindas(); };
}

void ligarEstado(Aplicativo &a) {
  GanchosDoArranque::Estado &e = a.ganchos().estado;
  // The memory service works on the process's store and database.
  AppState::instance().cerebro = &Cerebro::instance();
  e.boot = [] { return AppState::instance().boot(); };
  e.encerrar = [] { return AppState::instance().encerrar(); };
  e.configurado = [] { return AppState::instance().configured(); };
  e.algoAndando = [] { return AppState::instance()._algoAndando(); };
  e.conversasComTrabalho = [] {
    AppState &s = AppState::instance();
    int n = 0;
    for (const Conversation &c : s.conversations)
      if (s.conversaGerando(c.id) || s._conversaOcupada(c.id)) ++n;
    return n;
  };
  e.emPrimeiroPlano = [] { return AppState::instance().emPrimeiroPlano; };
  e.conversaAtual = [] {
    const auto &c = AppState::instance().current;
    return c ? c->id : QString();
  };
  e.tituloDaConversaAtual = [] {
    const auto &c = AppState::instance().current;
    return c ? c->title : QString();
  };
  e.abrirConversaFlutuante = [](QString id) {
    return AppState::instance().openConversation(id, true, false);
  };
  e.recarregarConversaExterna = [](QString id) {
    return AppState::instance().recarregarConversaExterna(id);
  };

  a.estado.tituloDaConversa = [](QString id) {
    const AppState &s = AppState::instance();
    if (s.current && s.current->id == id) return s.current->title;
    for (const Conversation &c : s.conversations)
      if (c.id == id) return c.title;
    return QString();
  };
  a.estado.novoZade = [] { AppState::instance().novoZade(); };

  // The window in front is the person looking at the program.
  if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
    QObject::connect(app, &QGuiApplication::applicationStateChanged, &a, [](Qt::ApplicationState s) {
      AppState::instance().emPrimeiroPlano = s == Qt::ApplicationActive;
    });

  AppState::instance().vizinhos.shell.avisar = [](QString titulo, QString texto) {
    Notificacoes::instance().avisar(texto, titulo);
  };
  ligarMotor();
}

// The turn engine answers through the transports; the neighbours it shares
// with the shell are wired here, the others keep their defaults until built.
void ligarMotor() {
  MotorDeTurno &m = MotorDeTurno::instance();
  m.vizinhos.iniciarServico = [](QString texto) { Notificacoes::instance().iniciarServico(texto); };
  m.vizinhos.pararServico = [] { Notificacoes::instance().pararServico(); };
  m.vizinhos.avisar = [](QString titulo, QString corpo, int id) {
    Notificacoes::instance().avisar(corpo, titulo, id);
  };
  m.ligar();
}

// Notices for the person: shown on this computer unless they are looking at
// it. The copy for their other devices goes with the account service.
void ligarAvisos(GanchosDoArranque::Avisos &a) {
  a.avisarDoAparelho = [](QString chave, QString, QString corpo, QString titulo) {
    if (AppState::instance().emPrimeiroPlano) return;
    Notificacoes::instance().avisar(corpo, titulo, 4400 + int(texto::fnv1a(chave) % 500));
  };
}

void ligarBanco(Aplicativo::Banco &b) {
  b.usarEscritorRemoto = [](EndpointBancoIpc e) {
    Db::instance().usarEscritorRemoto(escritorRemotoPara(std::move(e)));
  };
  b.abrirCedo = [] { Db::instance().db(); };
  b.executarIpc = executorDoDb(Db::instance());
}

void ligarRelatos() {
  RelatoAutomatico &r = RelatoAutomatico::instance();
  r.provedor = []() -> QCoro::Task<std::optional<RelatoAutomatico::Provedor>> {
    AppState &s = AppState::instance();  // never freed
    const auto p = s.syncProvider();
    if (!p) co_return std::nullopt;
    const QString base = p->baseUrl;
    const QString chave = co_await s.keyOf(p->id);
    co_return RelatoAutomatico::Provedor{base, chave};
  };
  r.versao = []() -> QString { return versaoDoApp() + QLatin1Char('+') + QString::number(buildDoApp()); };
  // The program runs on its own binding; a test program on the toolkit's.
  r.rodandoSobTeste = [] { return !qobject_cast<BindingDoVexora *>(QCoreApplication::instance()); };
}

} // namespace

void ligarServicos(Aplicativo &a) {
  GanchosDoArranque &g = a.ganchos();
  ligarTransportes();
  ligarVersao(g.transportes);
  ligarPreferencias(a.preferencias, g.preferencias);
  ligarEstado(a);
  ligarAvisos(g.avisos);
  g.recebidos.iniciar = []() -> QCoro::Task<void> {
    Compartilhado::instance().iniciar();
    co_return;
  };
  ligarBanco(a.banco);
  a.traducao.revisarIdioma = [] { return Idioma::instance().revisar(); };
  ligarRelatos();
  ligarMensagens(ServicosDaMensagem::instance().ganchos, [] () -> AppState & { return AppState::instance(); });
  ligarZade(
      ServicosDoZade::instance().ganchos, []() -> AppState & { return AppState::instance(); },
      []() -> ControleDaTela & { return ControleDaTela::atual(); });
  ligarConta(ServicosDaConta::instance().ganchos, []() -> AppState & { return AppState::instance(); });
}
