/*
 * Connects the process-wide services by storing lambdas in hook structs, so that start-up, the
 * window, the turn engine and the permission gates reach each other without direct calls.
 * ligarServicos is the entry point and runs the wiring functions in a fixed order; ligarEstado
 * ends in ligarMotor, which fills the engine's hooks before switching it on. Hooks that call
 * instance() in their body look the service up when they run, so they see its state at that moment
 * and not at wiring time. Several hook groups are handed to more than one wiring function, so the
 * order of the calls is part of the behaviour.
 */
#include "app/fiacao.h"
#include "app/fiacao_da_web.h"
#include "app/fiacao_das_atualizacoes.h"
#include "app/fiacao_da_area.h"
#include "app/fiacao_da_equipe.h"
#include "app/fiacao_das_mensagens.h"
#include "app/fiacao_da_lista.h"
#include "app/fiacao_dos_ajustes.h"
#include "app/fiacao_da_configuracao.h"
#include "app/fiacao_da_conta.h"

#include "app/aplicativo.h"
#include "app/binding_do_vexora.h"
#include "ui/conta/estado_do_relato.h"
#include "core/config/cerebro.h"
#include "core/codigo/servidor_previa.h"
#include "core/conversa/app_state.h"
#include "core/conversa/motor_de_turno.h"
#include "core/tarefas/conclusao_deterministica.h"
#include "core/ferramentas/despachante.h"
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
#include "app/fiacao_da_revisao.h"
#include "core/ferramentas/permissoes.h"
#include "core/ferramentas/redator_de_segredos.h"
#include "llm/transporte_protegido.h"
#include "core/projetos/ganchos_de_permissoes.h"
#include "app/fiacao_de_executores.h"
#include "app/fiacao_de_ferramentas.h"
#include "app/fiacao_do_codigo.h"
#include "app/fiacao_do_mcp.h"
#include "app/fiacao_dos_hooks.h"
#include "app/fiacao_da_ia_local.h"
#include "app/fiacao_de_documentos.h"
#include "app/fiacao_do_zade.h"
#include "app/fiacao_de_provedores.h"
#include "ui/provedores/servicos_dos_provedores.h"
#include "app/fiacao_de_terminais.h"
#include "app/fiacao_do_ssh.h"
#include "app/fiacao_do_servico.h"
#include "ui/config/servicos_dos_ajustes.h"
#include "ui/extensoes/servicos_das_extensoes.h"
#include "app/fiacao_do_git.h"
#include "app/fiacao_das_missoes.h"
#include "app/fiacao_de_tarefas.h"
#include "app/fiacao_do_navegador.h"
#include "core/terminal/terminal.h"
#include "core/tarefas/tarefas.h"
#include "app/fiacao_do_cabecalho.h"
#include "ui/comum/destino_do_aviso.h"
#include "ui/documentos/servicos_dos_documentos.h"
#include "ui/zade/cabecalho/menu_da_conversa.h"
#include "ui/conta/servicos_da_conta.h"
#include "ui/zade/servicos_do_zade.h"
#include "ui/mensagem/servicos_da_mensagem.h"
#include "ui/mensagem/previas_de_link.h"
#include "ui/mensagem/video_gerado.h"
#include "ui/mensagem/visualizadores_de_arquivo.h"
#include "ui/permissoes/pedidos_de_autorizacao.h"
#include "ui/raiz/controle_da_tela.h"

#include "app/fiacao_do_push.h"
#include "sync/recusa_da_conta.h"

#include <QGuiApplication>
#include <QPointer>

// The account's hooks still waiting, by the service they need.
const QStringList &vizinhosPorConstruir() {
  // Built on the first call and shared by later ones, so the returned reference stays valid while
  // the program runs.
  static const QStringList lista = {
      // The message views: hosted screens.
      QStringLiteral("mensagem.vizinhos.abrirTela"),
      QStringLiteral("mensagem.midia.alternarNuvemDaImagem"),
      // The conversation header's menu: the account's share link.
      QStringLiteral("cabecalho.conta.compartilhar"),
      // The library's cloud actions and storage gauge: the account's cloud.
      QStringLiteral("documentos.nuvemDaConta"),
  };
  return lista;
}

void ligarTransportes() {
  falhas::leitor = [](const std::exception_ptr &e) { return lerFalhaDeModelo(e); };
  // The engine's fallback and the shell's classification know the
  // account's refusals as the message view does.
  VizinhosDoMotor &v = vizinhosDoMotor();
  // This hook and the next ask the same parser, one with the typed exception and the other with an
  // exception_ptr. Whatever refusal it recognises counts; its details are dropped and only yes or
  // no is passed on.
  v.recusaDaConta = [](const LlmException &e) { return RecusaDaConta::de(e).has_value(); };
  reconhecerRecusaDaConta = [](const std::exception_ptr &e) { return RecusaDaConta::de(e).has_value(); };
  // The engine gets a reduced copy of the shell's classification: the type as a name, whether it
  // is recoverable, and the label. The classification is made with switching engines allowed,
  // because its reader is the fallback that does the switching.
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

// Declared ahead of their bodies because ligarEstado calls the first and ligarMotor stores the
// second as a hook.
void ligarMotor();
void ligarEntregaEntreZades(AppState &a);

// The program's version from its build, for the transports, the log and
// the reports.
void ligarVersao(GanchosDoArranque::Transportes &t) {
  t.carregarVersao = []() -> QCoro::Task<std::pair<QString, QString>> {
    // Must come first: the log line and the returned pair both read the version and build back
    // through versaoDoApp and buildDoApp.
    definirVersaoDoApp(QStringLiteral(VEXORA_VERSAO), QStringLiteral(VEXORA_BUILD));
    console::escrever(QStringLiteral("arranque"), QStringLiteral("versão ") + versaoDoApp() +
                                                      QStringLiteral(" build ") +
                                                      QString::number(buildDoApp()));
    // The build goes out as text, so a build of 34 is returned as "34".
    co_return std::pair<QString, QString>(versaoDoApp(), QString::number(buildDoApp()));
  };
}

void ligarPreferencias(Aplicativo::Preferencias &p, GanchosDoArranque::Preferencias &g) {
  // With no saved window state this gives nullopt; otherwise the stored text is parsed again on
  // each call.
  p.janela = []() -> std::optional<Json> {
    const auto t = Store::instance().janela();
    return t ? json::ler(*t) : std::nullopt;
  };
  // Writes wait until the application state has loaded the store, so nothing
  // unread is overwritten.
  p.gravarJanela = [](Json j) {
    // An empty file path is the sign that the store is not loaded yet. The window state of such a
    // call is dropped, not queued, so a later call has to bring it again.
    if (Store::instance().caminhoDoArquivo().isEmpty()) return;
    Store::instance().setJanela(json::qtexto(j));
  };
  p.fecharNaBandeja = [] { return Store::instance().fecharNaBandeja(); };
  p.avisosDesktop = [] { return Store::instance().avisosDesktop(); };
  p.escalaDaFonte = [] { return Store::instance().fontScale(); };
  // The theme is the application state's: the settings page changes it there
  // and notifies.
  p.modoTema = [] {
    // Any mode that is neither light nor dark reads as "sistema", the counterpart of the fallback
    // in gravarModoTema below. The two mappings must change together, or a theme would be read
    // back as a different one.
    switch (AppState::instance().themeMode) {
    case ThemeMode::light: return QStringLiteral("claro");
    case ThemeMode::dark: return QStringLiteral("escuro");
    default: return QStringLiteral("sistema");
    }
  };
  p.gravarModoTema = [](QString modo) -> QCoro::Task<void> {
    // Text that matches neither name falls to the system theme: "claro" gives light, "escuro"
    // gives dark, and "azul" would give system.
    const ThemeMode m = modo == QLatin1String("claro")    ? ThemeMode::light
                        : modo == QLatin1String("escuro") ? ThemeMode::dark
                                                          : ThemeMode::system;
    co_await AppState::instance().setTheme(m);
  };
  g.pulaBoasVindas = [] { return Store::instance().pulaBoasVindas(); };
}

void ligarEstado(Aplicativo &a) {
  GanchosDoArranque::Estado &e = a.ganchos().estado;
  // The memory service works on the process's store and database.
  AppState::instance().cerebro = &Cerebro::instance();
  e.boot = [] { return AppState::instance().boot(); };
  // The preview servers stop beside the state's own end.
  e.encerrar = []() -> QCoro::Task<void> {
    // A QCoro task starts running as soon as it is created, so the preview servers are already
    // stopping while the state shuts down. Awaiting the task last keeps this hook from finishing
    // before the servers have.
    QCoro::Task<void> previas = ServidorPrevia::instance().encerrar();
    co_await AppState::instance().encerrar();
    co_await std::move(previas);
  };
  e.configurado = [] { return AppState::instance().configured(); };
  e.algoAndando = [] { return AppState::instance()._algoAndando(); };
  e.conversasComTrabalho = [] { return AppState::instance().quantidadeConversasComTrabalhoAtivo(); };
  e.emPrimeiroPlano = [] { return AppState::instance().emPrimeiroPlano; };
  // No open conversation reads as an empty id, and the title hook below does the same.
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
    // The open conversation is tried before the list, so its title is found even when the list
    // does not hold it. An id found in neither place gives an empty string.
    if (s.current && s.current->id == id) return s.current->title;
    for (const Conversation &c : s.conversations)
      if (c.id == id) return c.title;
    return QString();
  };
  a.estado.novoZade = [] { AppState::instance().novoZade(); };

  // The window in front is the person looking at the program.
  if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
    QObject::connect(app, &QGuiApplication::applicationStateChanged, &a, [](Qt::ApplicationState s) {
      AppState &estado = AppState::instance();
      // Both edges are worked out against the old flag, so these two lines must stay above the one
      // that overwrites it. Going from active to inactive to hidden sets saiu once, at inactive;
      // at hidden the flag is already false and nothing runs. Repeated active notices are ignored
      // in the same way.
      const bool voltou = s == Qt::ApplicationActive && !estado.emPrimeiroPlano;
      const bool saiu = s != Qt::ApplicationActive && estado.emPrimeiroPlano;
      estado.emPrimeiroPlano = s == Qt::ApplicationActive;
      if (voltou) {
        estado.vizinhos.terminais.religarCaidos();
        // Back in front: live events again, a pending sync, and an answer
        // the service finished while this one was cut off.
        estado.ligarEventos();
        estado.tentarSyncPendenteAoVoltar();
        estado.recuperarDoServidor();
      }
      // Live events stay off while the window is not in front; ligarEventos in the branch above is
      // what turns them on again.
      if (saiu) estado.desligarEventos();
    });

  // The hook receives title then text, while Notificacoes::avisar takes the text first, so the two
  // change places here. Both are strings, and the compiler would not notice a mix-up.
  AppState::instance().vizinhos.shell.avisar = [](QString titulo, QString texto) {
    Notificacoes::instance().avisar(texto, titulo);
  };
  AppState::instance().avisarConversaNova = [](QString titulo, QString texto, int id) {
    Notificacoes::instance().avisar(texto, titulo, id);
  };
  // The terminal, provider and SSH hooks go in before ligarMotor, because that call ends by
  // switching the engine on.
  ligarTerminais(AppState::instance().vizinhos, Ferramentas::instance());
  ligarProvedores(AppState::instance().vizinhos);
  ligarSsh(AppState::instance().vizinhos, Ferramentas::instance());
  ligarMotor();
}

// The turn engine answers through the transports; the neighbours it shares
// with the shell are wired here, the others keep their defaults until built.
void ligarMotor() {
  MotorDeTurno &m = MotorDeTurno::instance();
  // The engine asks for the service notice through these two hooks, so it needs no knowledge of
  // the notification class.
  m.vizinhos.iniciarServico = [](QString texto) { Notificacoes::instance().iniciarServico(texto); };
  m.vizinhos.pararServico = [] { Notificacoes::instance().pararServico(); };
  // A code-mode request that asks for an action opens its execution record.
  m.vizinhos.iniciarExecucao = [](qint64 agora, bool qb, bool codigo, QString pedido) {
    return ConclusaoDeterministica::iniciar(agora, qb, codigo, pedido);
  };
  // The same change of order as in the state's hooks, with the notice id passed through unchanged.
  m.vizinhos.avisar = [](QString titulo, QString corpo, int id) {
    Notificacoes::instance().avisar(corpo, titulo, id);
  };
  // From here to m.ligar each call fills part of the same shared groups: the engine's neighbours,
  // the state's neighbours and the tool registry. A new tool family belongs in this stretch.
  ligarProjetosEFerramentas(AppState::instance(), m.vizinhos);
  ligarGit(AppState::instance(), m.vizinhos, Ferramentas::instance(), Terminais::instance().servicos);
  ligarTarefas(AppState::instance(), Ferramentas::instance(), Tarefas::instance());
  ligarMissoes(AppState::instance(), m, Tarefas::instance());
  ligarMcp(AppState::instance(), m.vizinhos);
  ligarHooks(AppState::instance().vizinhos.extensoes);
  ligarAutomacoes(AppState::instance().vizinhos.extensoes);
  ligarDocumentos(m.vizinhos, Ferramentas::instance());
  ligarConfiguracao(AppState::instance(), m.vizinhos);
  ligarArquivoLocal(AppState::instance().vizinhos.documentos);
  ligarImportacoes(AppState::instance(), ServicosDosDocumentos::instance().ganchos);
  ligarCofreObsidian(AppState::instance(), m.vizinhos, Ferramentas::instance());
  ligarFerramentasDasMensagens(m.vizinhos, Ferramentas::instance());
  // Comes after the project, Git, task, mission and document wiring, so the engine starts with
  // those hooks already in place.
  m.ligar();
  // Only stored here. The tool below is registered when someone runs this hook with the
  // application state.
  AppState::instance().vizinhos.motor.ligarEntregaEntreZades = ligarEntregaEntreZades;
}

// The tool that sends a message into another conversation: the dispatcher's
// agent gate has asked the person before the branch runs.
void ligarEntregaEntreZades(AppState &a) {
  // The registered branch outlives this call, so it holds a guarded pointer, which becomes null if
  // the state is destroyed. A plain reference would dangle.
  QPointer<AppState> estado(&a);
  Ferramentas::instance().registrarRamo(
      QStringLiteral("mandar_para_outro_zade"), [estado](Quadro &q) -> QCoro::Task<Acao> {
        // A missing argument becomes an empty string and is not rejected here; the delivery
        // decides what to answer. The message is trimmed at once, the target only when it is
        // handed over, so the result's detail shows the target as it was written.
        const QString alvo = _textoOpcional(q.argumentos, "zade").value_or(QString());
        const QString texto = _textoOpcional(q.argumentos, "mensagem").value_or(QString()).trimmed();
        const QString conversaId = q.contexto.conversaId;
        const Idioma &idioma = Idioma::instance();
        Acao r;
        r.nome = QStringLiteral("mandar_para_outro_zade");
        r.detalhe = alvo;
        // Checked when the branch runs, not when it is registered. The pointer is not used again
        // after the await below.
        if (!estado) {
          r.resumo = QStringLiteral("Sem entrega entre conversas");
          r.texto = QStringLiteral("Esta versão do aplicativo não entrega entre conversas.");
          co_return r;
        }
        const QString resposta = co_await estado->_entregarEmOutroZade(alvo.trimmed(), texto, conversaId);
        // The delivery answers in plain text. "ok:Compras" means success, and cutting the three
        // characters of "ok:" leaves the title "Compras". Any other answer is taken as the reason
        // for the failure and becomes the result's text.
        r.ok = resposta.startsWith(QLatin1String("ok:"));
        if (r.ok) {
          const QString titulo = resposta.mid(3);
          r.resumo = idioma.texto(QStringLiteral("Mandou para")) + QLatin1Char(' ') + titulo;
          r.texto = QStringLiteral("Entregue em \"") + titulo +
                    QStringLiteral("\". A outra conversa responde por conta dela; não fique esperando aqui.");
        } else {
          r.resumo = idioma.texto(QStringLiteral("Não entreguei"));
          r.texto = resposta;
        }
        co_return r;
      });
}

void ligarBanco(Aplicativo::Banco &b) {
  // The endpoint arrives by value and is moved into the writer built from it, so the caller's copy
  // is not needed afterwards.
  b.usarEscritorRemoto = [](EndpointBancoIpc e) {
    Db::instance().usarEscritorRemoto(escritorRemotoPara(std::move(e)));
  };
  b.abrirCedo = [] { Db::instance().db(); };
  // Unlike the two hooks above, this one calls Db::instance() during wiring, so the Db object
  // exists from here on even if no hook ever runs.
  b.executarIpc = executorDoDb(Db::instance());
}

void ligarRelatos() {
  RelatoAutomatico &r = RelatoAutomatico::instance();
  r.provedor = []() -> QCoro::Task<std::optional<RelatoAutomatico::Provedor>> {
    AppState &s = AppState::instance();  // never freed
    const auto p = s.syncProvider();
    // Without a sync provider there is nobody to report to, and the hook answers nullopt before
    // any key is read.
    if (!p) co_return std::nullopt;
    // The address is copied before the await, so it stays as it was when the report began,
    // whatever happens to the provider while the key is being read.
    const QString base = p->baseUrl;
    const QString chave = co_await s.keyOf(p->id);
    co_return RelatoAutomatico::Provedor{base, chave};
  };
  // Version and build are joined with a plus sign: version 1.2.0 with build 34 gives "1.2.0+34".
  // The report chat's hook below uses the same form, so both kinds of report name a build alike.
  r.versao = []() -> QString { return versaoDoApp() + QLatin1Char('+') + QString::number(buildDoApp()); };
  // The program runs on its own binding; a test program on the toolkit's.
  r.rodandoSobTeste = [] { return rodandoSobTeste(); };

  // The report chat the person writes.
  GanchosDoRelato &g = ganchosDoRelato();
  g.escolherImagem = []() -> QCoro::Task<std::optional<QString>> {
    auto escolha = ControleDaTela::atual().escolherArquivos(traduzir("Anexar print"));
    const QStringList escolhidos = co_await std::move(escolha);
    // An empty list means no picture was chosen. If several files come back, only the first is
    // attached.
    if (escolhidos.isEmpty()) co_return std::nullopt;
    co_return escolhidos.first();
  };
  g.conta = []() -> QCoro::Task<std::optional<ContaDoRelato>> {
    AppState &s = AppState::instance();  // never freed
    const auto p = s.syncProvider();
    ContaDoRelato c;
    if (s.conta) c.email = s.conta->email.trimmed();
    // Without a provider an e-mail alone is still enough: the result then carries neither address
    // nor key. With no provider and no e-mail there is no account to give, so the answer is
    // nullopt.
    if (!p) co_return c.email.isEmpty() ? std::nullopt : std::optional(c);
    const QUrl base(p->baseUrl.trimmed());
    // Text such as "abc" parses as a valid relative URL but has no host, which is why both checks
    // are needed. A rejected address leaves base at its default, and the key is still fetched.
    if (base.isValid() && !base.host().isEmpty()) c.base = base;
    // The id is copied out first, so the key request does not refer to the provider object across
    // the suspension.
    const QString id = p->id;
    c.chave = co_await s.keyOf(id);
    co_return c;
  };
  g.versao = [] { return versaoDoApp() + QLatin1Char('+') + QString::number(buildDoApp()); };
  g.mostrarBarra = [](QString texto) { Q_EMIT ControleDaTela::atual().mostrarBarra(texto); };
}

// A history entry reported by a caller that does not wait for it; a failed
// write is logged, never thrown into nobody.
QCoro::Task<void> anotarSemEsperar(Capacidade c, QString pedido, QString decisao) {
  // The parameters are taken by value, because the caller has usually returned by the time the
  // write ends and references would dangle. The try block has to be in here: with no one awaiting
  // the task, an exception would have no caller to reach.
  try {
    co_await Permissoes::instance().anotar(c, pedido, decisao);
  } catch (const std::exception &e) {
    console::escrever(QStringLiteral("permissoes"),
                      QStringLiteral("não registrei no histórico: ") + QString::fromUtf8(e.what()));
  }
}

// The permission gates: loaded at start-up, their questions asked in the
// window's dialog, and reached by the tools and projects through their hooks.
void ligarPermissoes(Aplicativo &a) {
  Permissoes &p = Permissoes::instance();
  // The load itself is synchronous and finishes before the task is handed back; the coroutine form
  // only fits the hook's type.
  a.ganchos().permissoes.carregar = []() -> QCoro::Task<void> {
    Permissoes::instance().carregar();
    co_return;
  };
  // The text is looked up in the current language when the notice is shown, so a change of
  // language applies to later notices without wiring again.
  p.aoAvisar = [](QString texto) {
    Notificacoes::instance().avisar(Idioma::instance().texto(texto),
                                    Idioma::instance().texto(QStringLiteral("Permissões")));
  };
  // Captures the application by reference, so it must outlive any authorization request. Each path
  // that returns gives a value, false without the root view and the person's answer otherwise;
  // nullopt is not used by this implementation.
  p.aoPedirAutorizacao = [&a](Capacidade c, QString texto) -> QCoro::Task<std::optional<bool>> {
    // No root view to show the question in: refused, and the check records it.
    if (ControleDaTela::atual().fase() != QLatin1String("raiz")) co_return false;
    // Sent before the question suspends this coroutine, so the call for attention goes out while
    // the question is still open and not after its answer.
    a.arranque().avisarQuePrecisaDeVoce(PedidosDeAutorizacao::textoMostrado(texto));
    const bool sim = co_await PedidosDeAutorizacao::instance().pedirAutorizacao(c, texto);
    co_return sim;
  };

  GanchosDePermissoes &g = ganchosDePermissoes();
  // A gate key nobody knows refuses, as the defaults do.
  g.exigir = [](QString porta, QString pedido) -> QCoro::Task<void> {
    // Callers name a gate by its text key, which is resolved to a Capacidade on each call. This
    // hook and confirmar return no value, so an unknown key can only be refused by throwing;
    // autorizar and de have a value to refuse with.
    const auto c = CapacidadeInfo::deId(porta);
    if (!c) throw RecusaDePorta(porta, pedido);
    co_await Permissoes::instance().exigir(*c, pedido);
  };
  g.autorizar = [](QString porta, QString pedido) -> QCoro::Task<bool> {
    const auto c = CapacidadeInfo::deId(porta);
    // An unknown key is answered with no before the permission service is involved, so nobody is
    // asked about it.
    if (!c) co_return false;
    const bool sim = co_await Permissoes::instance().autorizar(*c, pedido);
    co_return sim;
  };
  g.confirmar = [](QString porta, QString pedido, QString motivo, QString aviso) -> QCoro::Task<void> {
    const auto c = CapacidadeInfo::deId(porta);
    if (!c) throw RecusaDePorta(porta, pedido);
    // Goes to the check that asks for confirmation on every use, so the reason and the warning are
    // passed along with the request.
    co_await Permissoes::instance().exigirConfirmacaoSempre(*c, pedido, motivo, aviso);
  };
  g.de = [](QString porta) {
    const auto c = CapacidadeInfo::deId(porta);
    // An unknown key reads as the name of negar, so a caller that shows or compares the setting
    // sees it as denied.
    return c ? nomeDe(Permissoes::instance().de(*c)) : nomeDe(Permissao::negar);
  };
  g.dentroDaCerca = [](QString caminho) { return Permissoes::instance().dentroDaCerca(caminho); };
  g.naPastaPermitida = [](QString caminho) { return Permissoes::instance().naPastaPermitida(caminho); };
  g.anotar = [](QString porta, QString pedido, QString decisao) {
    const auto c = CapacidadeInfo::deId(porta);
    // The returned task is dropped on purpose of the hook's void type. QCoro starts it at once and
    // lets it finish without its handle, so the write still takes place. An unknown key leaves no
    // history entry.
    if (c) anotarSemEsperar(*c, std::move(pedido), std::move(decisao));
  };
  g.portaDaRecusa = [](std::exception_ptr e) -> std::optional<QString> {
    // An exception_ptr can only be examined by type after rethrowing it, so this try block is a
    // type switch. Either kind of refusal gives its gate's key; any other exception falls through
    // to nullopt, meaning it was not a refusal. The pointer must not be null, since rethrowing a
    // null one is undefined.
    try {
      std::rethrow_exception(e);
    } catch (const SemPermissao &s) {
      return CapacidadeInfo::id(s.capacidade);
    } catch (const RecusaDePorta &r) {
      return r.porta;
    } catch (...) {
    }
    return std::nullopt;
  };
}

} // namespace

void ligarServicos(Aplicativo &a) {
  GanchosDoArranque &g = a.ganchos();
  // Runs ahead of all the wiring, so the service address is already applied when the transports
  // and providers below are set up.
  aplicarEnderecoDoServico();
  ligarTransportes();
  ligarVersao(g.transportes);
  ligarPreferencias(a.preferencias, g.preferencias);
  // Also wires the terminals, the providers, SSH and the whole turn engine, so the calls after
  // this one find those hooks assigned.
  ligarEstado(a);
  ligarExecutores(AppState::instance(), a.executores);
  ligarPush(a);
  // The receiver is started when start-up runs this hook, not during wiring, and it has started by
  // the time the task is returned.
  g.recebidos.iniciar = []() -> QCoro::Task<void> {
    Compartilhado::instance().iniciar();
    co_return;
  };
  ligarBanco(a.banco);
  a.traducao.revisarIdioma = [] { return Idioma::instance().revisar(); };
  ligarRelatos();
  ligarPermissoes(a);
  ligarRedacaoDeSegredos();
  // The person's switch: a missing value counts as on.
  redacaoDeSegredos().ligada = [] { return Store::instance().protegerSegredosApis(); };
  // This call and many below take a function that returns the state, not the state itself, so the
  // service is resolved when a hook needs it.
  ligarMensagens(ServicosDaMensagem::instance().ganchos, [] () -> AppState & { return AppState::instance(); });
  ligarVisualizadores(VisualizadoresDeArquivo::instance(), [] () -> AppState & { return AppState::instance(); });
  ligarPrevias(PreviasDeLink::instance(), [] () -> AppState & { return AppState::instance(); });
  ligarVideos(ClienteDoVideo::instancia(), [] () -> AppState & { return AppState::instance(); });
  ligarRevisoes(ServicosDaMensagem::instance().ganchos, []() -> AppState & { return AppState::instance(); });
  ligarLista(a);
  ligarIaLocal(a);
  ligarAtualizadorDeProvedores(g.provedores);
  ligarAjustes();
  ligarServicoDaConta(AppState::instance().vizinhos, Ferramentas::instance(), ServicosDasExtensoes::instance().ganchos,
                      ServicosDosAjustes::instance().ganchos);
  // The screen is passed as a function too: ControleDaTela::atual() is then asked at the moment of
  // use and not at wiring time.
  ligarZade(
      ServicosDoZade::instance().ganchos, []() -> AppState & { return AppState::instance(); },
      []() -> ControleDaTela & { return ControleDaTela::atual(); });
  ligarPerguntas(a);
  ligarConta(ServicosDaConta::instance().ganchos, []() -> AppState & { return AppState::instance(); });
  ligarTelasDosProvedores(ServicosDosProvedores::instance().ganchos, []() -> AppState & { return AppState::instance(); });
  ligarContaNoAparelho(
      a, []() -> AppState & { return AppState::instance(); }, []() -> ControleDaTela & { return ControleDaTela::atual(); });
  // The header's hooks are filled by two calls in a row, and the notice-destination group is
  // passed to three of the calls below. Moving one of them changes what the next finds already
  // set.
  ligarCabecalho(ServicosDoCabecalho::instance().ganchos, []() -> AppState & { return AppState::instance(); });
  ligarEquipeNoCabecalho(ServicosDoCabecalho::instance().ganchos);
  ligarDestinoDoAviso(ganchosDoDestinoDoAviso(), a, []() -> AppState & { return AppState::instance(); });
  ligarEquipe(a);
  ligarEquipeNoDestinoDoAviso(ganchosDoDestinoDoAviso());
  ligarMensageiro(a, ganchosDoDestinoDoAviso(), ServicosDasExtensoes::instance().ganchos);
  ligarArea(a);
  ligarPainelDeTarefas(a);
  ligarTelasDasMissoes();
  ligarPreviasEDiagnostico();
  ligarNavegador(a);
  ligarAtualizacoes(a);
}
