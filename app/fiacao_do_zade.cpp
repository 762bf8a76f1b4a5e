/*
 * Fills the chat page's hook tables with lambdas that forward to the application state, the root
 * view and the process-wide services. Most hooks hold no data: each call asks the state or service
 * again, so the page sees current values. Changes travel the other way through Qt signals: the
 * state and the services that the page shows all end in ServicosDoZade::notificar, after which the
 * page reads its hooks again. The state must exist before the wiring, because its signal is
 * connected on the spot. The person's question at the end is separate and works through the root
 * view, the notice and the dialog.
 */
#include "app/fiacao_do_zade.h"
#include "app/fiacao_de_terminais.h"
#include "core/terminal/conexao_de_projetos.h"

#include "core/codigo/atalhos_do_compositor.h"
#include "core/codigo/inteligencia_projeto.h"
#include "core/conversa/app_state.h"
#include "core/conversa/motor_de_turno.h"
#include "core/conversa/traducao.h"
#include "core/extensoes/mcp.h"
#include "core/terminal/terminal.h"
#include "core/ferramentas/permissoes.h"
#include "core/git/areas_isoladas.h"
#include "core/projetos/projetos.h"
#include "core/tarefas/tarefas.h"
#include "core/shell/arranque.h"
#include "data/base/caracteres_invisiveis.h"
#include "ui/conta/servicos_da_conta.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/zade/anexos.h"
#include "core/ferramentas/extrator_remoto.h"
#include "ui/zade/perguntas_da_ia.h"
#include "ui/zade/servicos_do_zade.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

// Both accessors are copied into the lambdas, so the caller's own function objects may go away
// after the call; the AppState and ControleDaTela they return must outlive the hooks. The
// attachments' hooks are not part of g: they belong to one table shared by the process, and a
// later call replaces them there.
void ligarZade(GanchosDoZade &g, std::function<AppState &()> estado, std::function<ControleDaTela &()> tela) {
  auto &e = g.estado;
  e.conversaAtual = [estado] { return estado().current; };
  // Expands against whatever command list is loaded at that moment. It loads nothing itself, so a
  // project's commands count only after carregarComandos has finished for it.
  e.expandirComando = [](const QString &texto) {
    return AtalhosDoCompositor::expandir(texto, ComandosSalvos::instance().itens());
  };
  // The composer's shortcuts: the person's and the open local project's
  // commands, and that project's index. A project elsewhere has neither.
  auto &a = g.atalhos;
  // An empty path stands both for no open project and for one that is not local, so callers need a
  // single test before asking for commands or the index.
  a.projetoAberto = [] {
    const std::optional<Projeto> &p = Projetos::instance().atual;
    return p && p->onde == OndeMora::local ? p->caminho : QString();
  };
  a.carregarComandos = [](QString projeto) -> QCoro::Task<void> {
    co_await ComandosSalvos::instance().carregar(projeto);
  };
  a.comandos = [] { return ComandosSalvos::instance().itens(); };
  a.mapaParaSugestoes = [](QString projeto) -> QCoro::Task<std::optional<MapaDoProjeto>> {
    co_return co_await InteligenciaProjeto::instance().mapear(projeto);
  };
  // The attachments' picker is the root view's.
  anexos::vizinhos().escolherArquivos = [tela]() -> QCoro::Task<QStringList> {
    const QStringList escolhidos = co_await tela().escolherArquivos(traduzir("Arquivos"));
    co_return escolhidos;
  };
  // What the app cannot read is read by the maker's service, with the home
  // provider's key.
  anexos::vizinhos().temProvedorDaCasa = [estado] { return ExtratorRemoto::disponivel(estado()); };
  // Bytes and name are taken by value and moved on, so an attachment's content is not copied again
  // on its way to the extractor.
  anexos::vizinhos().lerNoServidor = [estado](QByteArray bytes, QString nome) {
    return ExtratorRemoto::ler(estado(), std::move(bytes), std::move(nome));
  };
  // The stored copies, with the answer being streamed as the engine holds it.
  e.mensagens = [estado] {
    // The list is a copy, so putting the live message in it leaves the state's own list untouched.
    // The match is by id: with stored messages a, b and c and a live c, only c is swapped. A live
    // message whose id is not in the list is not appended.
    AppState &s = estado();
    QList<Message> l = s.messages;
    if (!s.current) return l;
    if (const auto viva = s.mensagemViva(s.current->id))
      for (Message &m : l)
        if (m.id == viva->id) m = *viva;
    return l;
  };
  e.mensagemEmStreaming = [estado] { return estado().streamingMessageId(); };
  e.ferramentasEmCurso = [estado] { return estado().ferramentasIntercaladas(); };
  // No value means that nothing is being written now, which differs from a value whose character
  // count is 0.
  e.escrevendoAgora = [estado]() -> std::optional<std::pair<QString, qint64>> {
    const auto a = estado().escrevendoAgora();
    return a ? std::optional<std::pair<QString, qint64>>({a->caminho, a->caracteres}) : std::nullopt;
  };
  e.gerando = [estado] { return estado().streaming(); };
  e.configurado = [estado] { return estado().configured(); };
  e.porQueNaoDaParaConversar = [estado] { return estado().porQueNaoDaParaConversar(); };
  e.reconectandoProjeto = [estado] { return estado().reconectandoProjetoAtual(); };
  e.conectarProjetoRemoto = [](QString id, QString projeto, bool forcar) {
    return conexaoDeProjetos().conectarProjetoRemoto(id, projeto, forcar);
  };
  e.restaurandoConta = [estado] { return estado().carregandoConta; };
  e.avisoDoMotor = [estado](const std::optional<QString> &id) { return estado().avisoDoMotor(id); };
  e.dispensarAvisoDoMotor = [estado](const std::optional<QString> &id) { estado().dispensarAvisoDoMotor(id); };
  e.abrirSugestaoDeZade = [estado](SugestaoDeZade s) -> QCoro::Task<bool> {
    const Conversation c = co_await estado().abrirSugestaoDeZade(s);
    // An empty id is how the state reports that no conversation came out of the suggestion.
    // Returning here avoids opening a conversation with an empty id and tells the page that
    // nothing was opened.
    if (c.id.isEmpty()) co_return false;
    co_await estado().openConversation(c.id);
    co_return true;
  };
  e.precisaEscolherModo = [estado] { return estado().precisaEscolherModo(); };
  e.qb = [estado] { return estado().qb(); };
  e.modoCodigo = [estado] { return estado().modoCodigo(); };
  e.podeQb = [estado] { return estado().podeQb(); };
  e.temMcpExterno = [estado] { return estado().temMcpParaEscolher(); };
  // Three answers are kept apart: a null string for no account, a string that is not null for an
  // account without a name, and the name itself. Returning conta->name directly would make the
  // first two look the same.
  e.nomeDaConta = [estado] {
    const auto &conta = estado().conta;
    return conta ? (conta->name.isNull() ? QStringLiteral("") : conta->name) : QString();
  };
  e.rotuloDoModelo = [estado](const QString &m) { return estado().rotuloDoModelo(m); };
  // The conversation's own model wins. When there is no conversation, or its model is empty, the
  // model of the provider chosen for it is used, and without a provider the answer is an empty
  // string.
  e.modeloDaConversa = [estado] {
    AppState &s = estado();
    if (s.current && !s.current->model.isEmpty()) return s.current->model;
    const auto p = s.provedorDaConversa(s.current);
    return p ? p->model : QString();
  };
  e.provedorDaConversa = [estado] {
    AppState &s = estado();
    const auto p = s.provedorDaConversa(s.current);
    return p ? p->id : QString();
  };
  e.erroParaTela = [estado](const std::optional<QString> &x) { return estado().erroParaTela(x); };
  e.escolherSoConversar = [estado] { estado().escolherSoConversar(); };
  e.escolherCodar = [estado] { return estado().escolherCodar(); };
  e.escolherQb = [estado] { return estado().escolherQb(); };
  // A folder of this computer becomes the open project and the
  // conversation's; SSH and shared folders come with their services.
  e.escolherPastaDoProjeto = [estado, tela]() -> QCoro::Task<void> {
    const std::optional<QString> pasta = co_await tela().escolherPasta(traduzir("Escolha a pasta do projeto"));
    if (!pasta) co_return;
    Projeto p;
    // The path is cleaned before the name is taken from it, because fileName is empty for a path
    // that ends in a slash. For "/srv/loja/" the cleaned path is "/srv/loja" and the name is
    // "loja".
    p.caminho = QDir::cleanPath(*pasta);
    p.nome = QFileInfo(p.caminho).fileName();
    // A file system root has no last component: "/" stays "/" after cleaning and its file name is
    // empty. The path then serves as the name, so the project never has a blank one.
    if (p.nome.isEmpty()) p.nome = p.caminho;
    // Opening is awaited first, since the conversation receives only the project's name. By the
    // time that name is set, the project behind it has been through abrir.
    co_await Projetos::instance().abrir(p);
    co_await estado().definirProjetoDaConversa(p.nome);
  };

  auto &p = g.preferencias;
  // The preferences are read from the store on each call and not copied here, so a changed setting
  // holds from the next read.
  p.enviarComEnter = [estado] { return estado().store.sendOnEnter(); };
  p.acompanharResposta = [estado] { return estado().store.acompanharResposta(); };
  p.densidade = [estado] { return estado().store.densidadeDaConversa(); };
  p.estiloDosLinks = [estado] { return estado().store.estiloDosLinksDaConversa(); };
  p.recolherFerramentasConcluidas = [estado] { return estado().store.recolherFerramentasConcluidas(); };

  // The work cards: undo of a turn's files through its checkpoint.
  g.trabalho.desfazerTurno = [estado](QString conversa, QString mensagem) {
    return estado().desfazerTurno(conversa, mensagem);
  };
  g.trabalho.preverDesfazerTurno = [estado](QString conversa, QString mensagem) {
    return estado().preverDesfazerTurno(conversa, mensagem);
  };
  g.trabalho.souAdmin = [estado] { return estado().souAdmin(); };
  // The isolated area a turn kept, and the delivered project's folder, in
  // the desktop's file manager.
  g.trabalho.temAreaIsolada = [](const QString &id) { return AreasIsoladas::instance().temAreaIsoladaLocal(id); };
  g.trabalho.abrirAreaIsolada = [](QString id) -> QCoro::Task<bool> {
    co_return AreasIsoladas::instance().abrirAreaIsoladaLocal(id);
  };
  g.trabalho.abrirPasta = [](QString pasta) { return QDesktopServices::openUrl(QUrl::fromLocalFile(pasta)); };
  // The answer is a copy of the project, paired with whether daquiMesmo accepts it, so the card
  // can hold it without depending on the project list. No value means that no project has this
  // name.
  g.trabalho.projetoPorNome = [](const QString &nome) -> std::optional<std::pair<Projeto, bool>> {
    const std::optional<Projeto> p = Projetos::instance().porNome(nome);
    if (!p) return std::nullopt;
    return std::pair{*p, Projetos::instance().daquiMesmo(*p)};
  };
  // A long task's agent workers are the conversation's background agents.
  auto &m = g.missoes;
  // Keeps only the tasks of type agente, as pairs of id and state name. With two agents and one
  // task of another type, the list has two entries, in the order daConversa gives them.
  m.agentes = [](const QString &conversa) {
    QList<std::pair<QString, QString>> r;
    for (const Tarefa &t : Tarefas::instance().daConversa(conversa))
      if (t.tipo == TipoTarefa::agente) r << std::pair{t.id, nomeDe(t.estado)};
    return r;
  };
  m.pausarAgente = [](QString id) { return Tarefas::instance().pausar(id); };
  m.retomarAgente = [](QString id) { return Tarefas::instance().retomar(id); };
  m.pararAgente = [](QString id) { return Tarefas::instance().parar(id); };
  m.pararTurno = [estado](const QString &conversa, bool pararMissao) { estado().stopEm(conversa, pararMissao); };
  // Signal and slot are both member functions, which Qt::UniqueConnection requires: it cannot
  // recognise a repeated lambda. If the wiring runs twice, the page is still notified once per
  // change. The same holds for the other connections below.
  QObject::connect(&Tarefas::instance(), &Tarefas::mudou, &ServicosDoZade::instance(), &ServicosDoZade::notificar,
                   Qt::UniqueConnection);

  g.motor.stop = [estado] { estado().stop(); };
  g.motor.ativarInternetEContinuarEm = [estado](QString conversa, QString mensagem) {
    return estado().ativarInternetEContinuarEm(conversa, mensagem);
  };
  g.motor.send = [estado](QString texto, QList<ContentPart> anexos) {
    return estado().send(std::move(texto), std::move(anexos), false);
  };
  g.motor.filaDe = [](const QString &conversa) { return MotorDeTurno::instance().filaDe(conversa); };
  g.motor.filaParadaDe = [](const QString &conversa) -> std::optional<std::pair<QString, QString>> {
    const auto p = MotorDeTurno::instance().filaParadaDe(conversa);
    if (!p) return std::nullopt;
    // The reason's number is the index into this table, so the names must stay in the order of the
    // enum's values: a reason with value 2 gives "falhou". A value added to the enum needs its
    // name here at the same position, or the read goes past the end.
    static const char *const nomes[] = {"desativada", "interrompida", "falhou", "reaberta"};
    return std::pair{QString::fromLatin1(nomes[static_cast<int>(p->motivo)]), p->detalhe};
  };
  g.motor.retomarFilaEm = [](const QString &conversa) { MotorDeTurno::instance().retomarFilaEm(conversa); };
  g.motor.desativarFilaEm = [](const QString &conversa) { MotorDeTurno::instance().desativarFilaEm(conversa); };
  g.motor.redirecionarMensagemDaFila = [](QString conversa, QString mensagem) {
    return MotorDeTurno::instance().redirecionarMensagemDaFila(conversa, mensagem);
  };
  g.motor.removerDaFilaEm = [](QString conversa, QString mensagem) -> QCoro::Task<void> {
    co_await MotorDeTurno::instance().removerDaFilaEm(conversa, mensagem);
  };
  g.motor.moverMensagemDaFilaParaBaixo = [](QString conversa, QString mensagem) {
    return MotorDeTurno::instance().moverMensagemDaFilaParaBaixo(conversa, mensagem);
  };
  g.motor.editarMensagemNaFila = [](QString conversa, QString mensagem, QString texto) {
    return MotorDeTurno::instance().editarMensagemNaFila(conversa, mensagem, texto);
  };
  g.motor.regenerate = [estado] { return estado().regenerate(); };
  g.motor.deleteMessage = [estado](QString id) { return estado().deleteMessage(id); };
  g.motor.editAndResend = [estado](Message m, QString texto) {
    return estado().editAndResend(std::move(m), std::move(texto));
  };
  // Saved commands and project reconnection come with their services.

  g.telas.abrirTela = [tela](const QString &chave) { tela().abrirPagina(chave); };
  // The three reasoning reads all pass the conversation that is open at the time of the call, so
  // they follow the person from one conversation to another.
  g.raciocinio.niveis = [estado] { return estado().thinkingLevelsDe(estado().current); };
  g.raciocinio.nivel = [estado] { return estado().nivelRaciocinioDe(estado().current); };
  g.raciocinio.padrao = [estado] { return estado().nivelRaciocinioPadraoDe(estado().current); };
  g.raciocinio.escolher = [estado](QString nivel) -> QCoro::Task<void> { co_await estado().setThinking(nivel); };
  // The policy crosses to the page as a string, and aplicar below compares against the same three
  // spellings, so both must change together. An empty string means that Permissoes has no policy
  // to report.
  g.politica.atual = [] {
    const std::optional<Politica> p = Permissoes::instance().politica();
    if (!p) return QString();
    // The switch has no default on purpose of coverage: a compiler that checks enum switches can
    // point out a new policy here. A value outside the three cases falls through to the empty
    // string below.
    switch (*p) {
    case Politica::solicitar: return QStringLiteral("solicitar");
    case Politica::aprovarPorMim: return QStringLiteral("aprovarPorMim");
    case Politica::acessoCompleto: return QStringLiteral("acessoCompleto");
    }
    return QString();
  };
  // A string that is none of the three names changes nothing and reports no error; the task simply
  // finishes.
  g.politica.aplicar = [](QString preset) -> QCoro::Task<void> {
    if (preset == u"solicitar") co_await Permissoes::instance().aplicar(Politica::solicitar);
    else if (preset == u"aprovarPorMim") co_await Permissoes::instance().aplicar(Politica::aprovarPorMim);
    else if (preset == u"acessoCompleto") co_await Permissoes::instance().aplicar(Politica::acessoCompleto);
  };
  // Commands count as closed only when the local terminal's permission is negar. abrirComandos
  // sets it to perguntar, which makes this false again without granting commands outright.
  g.politica.comandosFechados = [] { return Permissoes::instance().de(Capacidade::terminalLocal) == Permissao::negar; };
  g.politica.abrirComandos = []() -> QCoro::Task<void> {
    co_await Permissoes::instance().definir(Capacidade::terminalLocal, Permissao::perguntar);
  };
  // Each entry pairs a capability's name with the name of its current permission, in the order of
  // CapacidadeInfo::todas.
  g.politica.portas = [] {
    QList<std::pair<QString, QString>> r;
    for (const Capacidade c : CapacidadeInfo::todas()) {
      // Stored but with nothing to guard on this computer.
      if (c == Capacidade::controleRemoto) continue;
      r.append({CapacidadeInfo::nome(c), nomeDe(Permissoes::instance().de(c))});
    }
    return r;
  };
  QObject::connect(&Permissoes::instance(), &Permissoes::mudou, &ServicosDoZade::instance(), &ServicosDoZade::notificar,
                   Qt::UniqueConnection);

  // This calls estado() during the wiring itself, unlike the hooks, which wait until the page uses
  // them.
  QObject::connect(&estado(), &AppState::mudou, &ServicosDoZade::instance(), &ServicosDoZade::notificar,
                   Qt::UniqueConnection);

  // The sheets read the state itself, and the picker the MCP service.
  g.folhas.estado = [estado]() -> AppState * { return &estado(); };
  // Builds a fresh row for each external server, so the picker works on copies and sees a change
  // only when it asks again. The connection state is read once per server, which keeps the ready
  // flag and the state's name in agreement.
  g.mcp.externos = [] {
    Mcp &m = Mcp::instance();
    QList<ServidorNaFolha> r;
    for (const ServidorMcp &s : m.externos()) {
      ServidorNaFolha f;
      f.ficha.nome = s.nome;
      f.ficha.slug = s.slug();
      f.ficha.ligado = s.ligado;
      f.ficha.exclusivo = s.exclusivo;
      f.ficha.permiteProjetoLocal = s.permiteProjetoLocal;
      f.ficha.permiteProjetoRemoto = s.permiteProjetoRemoto;
      f.ficha.referenciaLocal = s.referenciaLocal;
      const EstadoMcp e = m.estadoDe(s);
      f.ficha.pronto = e == EstadoMcp::pronto;
      // A server counts as a process when it has a command or is a local reference. The command is
      // trimmed first, so one made only of spaces counts as no command.
      f.processo = !s.comando.trimmed().isEmpty() || s.referenciaLocal;
      // The last branch takes every state not named before it, so a state added to EstadoMcp shows
      // as "erro" until it gets its own branch.
      f.estado = e == EstadoMcp::desligado      ? QStringLiteral("desligado")
                 : e == EstadoMcp::incompativel ? QStringLiteral("incompativel")
                 : e == EstadoMcp::conectando   ? QStringLiteral("conectando")
                 : e == EstadoMcp::pronto       ? QStringLiteral("pronto")
                                                : QStringLiteral("erro");
      f.ferramentas = int(m.ferramentasDe(s).size());
      f.erro = m.erroDe(s);
      f.utilidade = m.categoriaDe(f.ficha.slug) == CategoriaMcp::utilidade;
      r << f;
    }
    return r;
  };
  QObject::connect(&Mcp::instance(), &Mcp::mudou, &ServicosDoZade::instance(), &ServicosDoZade::notificar,
                   Qt::UniqueConnection);

  // The work strip: the open project and the terminal's destination; the
  // project picker and panel come with the workspace.
  g.faixa.projetoAberto = []() -> std::optional<std::pair<QString, bool>> {
    const std::optional<Projeto> &p = Projetos::instance().atual;
    if (!p) return std::nullopt;
    return std::pair{p->nome, p->onde == OndeMora::ssh};
  };
  // No value means that the terminal does not point at SSH. An empty string means that it does but
  // has no server set, or that the server's alias is blank, so callers must not treat the two
  // answers alike.
  g.faixa.servidorDoTerminal = []() -> std::optional<QString> {
    const Terminal &t = Terminal::instance();
    if (t.destino != Destino::ssh) return std::nullopt;
    return t.servidor ? t.servidor->apelido.trimmed() : QString();
  };
  // Follows the same rule for one conversation's terminal. A conversation without a terminal gives
  // no value, as does one whose terminal is not on SSH.
  g.faixa.servidorDoTerminalDe = [](const QString &conversa) -> std::optional<QString> {
    const Terminal *t = Terminais::instance().existente(conversa);
    if (!t || t->destino != Destino::ssh) return std::nullopt;
    return t->servidor ? t->servidor->apelido.trimmed() : QString();
  };
  g.faixa.irPara = [](QString projeto) -> QCoro::Task<void> { co_await Projetos::instance().irPara(projeto); };
  QObject::connect(&Projetos::instance(), &Projetos::mudou, &ServicosDoZade::instance(), &ServicosDoZade::notificar,
                   Qt::UniqueConnection);
  QObject::connect(&Terminal::instance(), &Terminal::mudou, &ServicosDoZade::instance(), &ServicosDoZade::notificar,
                   Qt::UniqueConnection);
  QObject::connect(&Terminais::instance(), &Terminais::mudou, &ServicosDoZade::instance(), &ServicosDoZade::notificar,
                   Qt::UniqueConnection);
}

void ligarConta(GanchosDaConta &g, std::function<AppState &()> estado) {
  g.estado = estado;
  // The guest start and the account screens come with the account service.
}

// The question passes through three steps: the check for a place to show it, the notice, and the
// wait for the dialog. The arranque reference is used only before that wait, so it is not touched
// again once the person answers.
QCoro::Task<std::optional<QString>> perguntarAPessoa(Arranque &arranque, QString pergunta, QStringList opcoes,
                                                     bool outra) {
  // This check comes before the notice, so the person is not called to a question that has nowhere
  // to appear. The caller gets the same empty result as for a question left unanswered.
  if (ControleDaTela::atual().fase() != QLatin1String("raiz")) co_return std::nullopt;
  // The notice carries the question with its invisible characters written out as codes, so the
  // person can see that they are there.
  arranque.avisarQuePrecisaDeVoce(texto::invisiveisComoCodigos(pergunta));
  const std::optional<QString> r = co_await PerguntasDaIA::instance().pedirRespostaDaPessoa(pergunta, opcoes, outra);
  co_return r;
}
