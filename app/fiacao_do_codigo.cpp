/*
 * Wires the code services into the hooks that the tools, the conversation turn and the screens
 * call. Language-server answers become Json for the tools, while the project map supplies context
 * and relevant folders to the turn and is invalidated when files change. Test summaries, metrics
 * and evidence join the tools and the turn's closing. Preview requests either open a file directly
 * or first pass through the preview server, which returns the address to show. The hooks reach
 * singletons when they are called, so they use the services' current state.
 */
#include "app/fiacao_do_codigo.h"

#include "core/codigo/inteligencia_projeto.h"
#include "core/codigo/metricas_coding.h"
#include "core/codigo/previa.h"
#include "core/codigo/resumo_de_testes.h"
#include "core/codigo/servidor_previa.h"
#include "core/codigo/lsp.h"
#include "core/codigo/lsp_resumo.h"
#include "core/conversa/app_state.h"
#include "core/conversa/motor_de_turno.h"
#include "core/ferramentas/despachante.h"
#include "core/projetos/casa_vexora.h"
#include "core/projetos/projetos.h"
#include "core/shell/idioma.h"
#include "data/base/console.h"
#include "ui/area/estado_do_projeto_painel.h"
#include "ui/area/previa_na_tela.h"
#include "ui/codigo/diagnostico_coding.h"
#include "ui/mensagem/servicos_da_mensagem.h"
#include "ui/permissoes/pagina_de_permissoes.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/revisao/revisoes.h"
#include "ui/zade/servicos_do_zade.h"

// The lambdas capture nothing and can be stored for the life of the program. Each query waits for
// the language server's result and passes it on as Json, so the tools need not know the
// ResultadoLsp type.
void ligarCodigo(Ferramentas::Ganchos::Linguagem &g, VizinhosDoTurno &turno) {
  g.definicao = [](QString arquivo, qint64 linha, qint64 coluna, QString raiz) -> QCoro::Task<Json> {
    const ResultadoLsp r = co_await Lsp::instance().definicao(arquivo, linha, coluna, raiz);
    co_return r.toJson();
  };
  g.hover = [](QString arquivo, qint64 linha, qint64 coluna, QString raiz) -> QCoro::Task<Json> {
    const ResultadoLsp r = co_await Lsp::instance().hover(arquivo, linha, coluna, raiz);
    co_return r.toJson();
  };
  g.referencias = [](QString arquivo, qint64 linha, qint64 coluna, QString raiz) -> QCoro::Task<Json> {
    const ResultadoLsp r = co_await Lsp::instance().referencias(arquivo, linha, coluna, raiz);
    co_return r.toJson();
  };
  g.simbolos = [](QString arquivo, QString raiz) -> QCoro::Task<Json> {
    const ResultadoLsp r = co_await Lsp::instance().simbolos(arquivo, raiz);
    co_return r.toJson();
  };
  g.diagnosticar = [](QString arquivo, QString raiz) -> QCoro::Task<Json> {
    const ResultadoLsp r = co_await Lsp::instance().diagnosticar(arquivo, raiz);
    co_return r.toJson();
  };
  g.chamadas = [](QString arquivo, qint64 linha, qint64 coluna, QString raiz, bool entrada,
                  bool saida) -> QCoro::Task<Json> {
    const ResultadoLsp r = co_await Lsp::instance().chamadas(arquivo, linha, coluna, raiz, entrada, saida);
    co_return r.toJson();
  };
  g.prepararRenomeacao = [](QString arquivo, qint64 linha, qint64 coluna, QString novoNome,
                            QString raiz) -> QCoro::Task<Ferramentas::Ganchos::Linguagem::Renomeacao> {
    const RenomeacaoLsp e = co_await Lsp::instance().prepararRenomeacao(arquivo, linha, coluna, novoNome, raiz);
    Ferramentas::Ganchos::Linguagem::Renomeacao r;
    // Preparing a rename writes nothing here: each edit is handed over as a path with its text,
    // and applying them is left to the caller.
    for (const EdicaoLsp &x : e.edicoes) r.edicoes.append({x.caminho, x.texto});
    // What the rename reports as outside travels with the edits, so the caller can see that the
    // list may not cover it all.
    r.deFora = e.deFora;
    co_return r;
  };
  g.resumirDefinicao = [](Json dados, QString raiz, QString servidor) {
    return ResumoLsp::definicao(dados, raiz, servidor);
  };
  g.resumirDescricao = [](Json dados, QString servidor) { return ResumoLsp::descricao(dados, servidor); };
  g.resumirChamadas = [](Json dados, QString raiz, QString servidor) {
    return ResumoLsp::chamadas(dados, raiz, servidor);
  };
  // Offered only where a server can run: a project on this disk, with at
  // least one language server on the search path (looked up anew each turn).
  turno.linguagemPermitida = [](const QString &projeto) {
    // The conversation id is left empty on purpose, so the project is resolved from the name the
    // turn passes.
    const std::optional<Projeto> p = Ferramentas::instance().projetoDaConversa(QString(), projeto);
    // The cheap checks come first: without a project, or with one on a server, the search for
    // installed language servers is not made.
    return p && p->onde == OndeMora::local && !Lsp::capacidadesInstaladas().isEmpty();
  };
}

namespace {

// Only a project on this disk has a map; its registered folder is the root.
QString raizLocal(const std::optional<Projeto> &p) {
  // An empty string is this group's sign for "no local root". A local project at /home/ana/app
  // gives that path, while one reached over SSH gives "", and the callers below then skip the map.
  return p && p->onde == OndeMora::local ? p->caminho : QString();
}

// The name is looked up among the registered projects at each call, so a project that was moved or
// removed is seen as it is now. An empty name skips the lookup.
QString raizLocal(const QString &nome) {
  return nome.isEmpty() ? QString() : raizLocal(Projetos::instance().porNome(nome));
}

}  // namespace

void ligarMapa(Ferramentas::Ganchos &ferramentas, VizinhosDoTurno &turno) {
  turno.contextoDoMapa = [](std::optional<ProjetoConhecido> conhecido, QString pedido) -> QCoro::Task<QString> {
    // Only the name is taken from the known project; the folder comes from the registry, so remote
    // and unregistered projects both end up without a root.
    const QString raiz = raizLocal(conhecido ? conhecido->nome : QString());
    if (raiz.isEmpty()) co_return QString();
    try {
      const std::optional<MapaDoProjeto> mapa = co_await InteligenciaProjeto::instance().mapaDoTurno(raiz);
      if (mapa) co_return mapa->contextoPara(pedido);
    } catch (const std::exception &e) {
      // A map that cannot be built is logged and the turn goes on with empty context, since the
      // map is an aid and not a condition for answering.
      console::escrever(QStringLiteral("inteligencia-projeto"),
                        QStringLiteral("mapa indisponível: ") + QString::fromUtf8(e.what()));
    }
    co_return QString();
  };
  // The instruction files go with the folders the request touches, as the
  // map finds them. No delegated worker runs in this program, so the AGENTS
  // option is never given.
  turno.instrucoes = [](std::optional<ProjetoConhecido> conhecido, QString pedido, QString) -> QCoro::Task<QString> {
    const QString raiz = raizLocal(conhecido ? conhecido->nome : QString());
    // Declared outside the try so that a failed map leaves an empty list and the instructions are
    // still read below.
    QStringList relevantes;
    if (!raiz.isEmpty()) {
      try {
        const std::optional<MapaDoProjeto> mapa = co_await InteligenciaProjeto::instance().mapaDoTurno(raiz);
        if (mapa) relevantes = mapa->diretoriosRelevantes(pedido);
      } catch (const std::exception &e) {
        console::escrever(QStringLiteral("inteligencia-projeto"),
                          QStringLiteral("mapa indisponível: ") + QString::fromUtf8(e.what()));
      }
    }
    // The missing root is passed as an absent value, not as an empty path. Without a project the
    // call is still made, with no root and no relevant folders.
    std::optional<QString> r;
    if (!raiz.isEmpty()) r = raiz;
    const QString texto = co_await CasaVexora::instance().instrucoes(relevantes, std::nullopt, r);
    co_return texto;
  };
  ferramentas.invalidar = [](std::optional<Projeto> projeto, QString caminho) {
    // Changes in a remote project, or with no project, have no local map to refresh and are
    // ignored.
    const QString raiz = raizLocal(projeto);
    if (!raiz.isEmpty()) InteligenciaProjeto::instance().invalidar(raiz, caminho);
  };
  // The validators the index found in the project's own files.
  ferramentas.comandos.validadoresDoMapa = [](QString raiz) -> QCoro::Task<QStringList> {
    // Unlike the turn's hooks, this one catches nothing: an exception from the mapping reaches the
    // tool that asked. A map that comes back empty gives an empty list of validators.
    const std::optional<MapaDoProjeto> mapa = co_await InteligenciaProjeto::instance().mapear(raiz);
    co_return mapa ? mapa->comandos : QStringList();
  };
  turno.fechamento.invalidarMapa = [](const QString &projeto, const QStringList &caminhos) {
    // The root is resolved once, before the loop, and then every changed path is invalidated under
    // it; with an empty list nothing happens.
    const QString raiz = raizLocal(projeto);
    if (raiz.isEmpty()) return;
    for (const QString &c : caminhos) InteligenciaProjeto::instance().invalidar(raiz, c);
  };
}

void ligarResumosEMetricas(Ferramentas::Ganchos &ferramentas, VizinhosDoTurno &turno) {
  // The blocks are taken by value and moved on, so the output is not copied a second time on its
  // way to the summary.
  ferramentas.comandos.saidaComResumoDeTestes = [](QStringList blocos, QString raiz) {
    return saidaComResumoDeTestes(std::move(blocos), raiz);
  };
  // The result of registrar is returned to the closing, which decides what to do with it; the
  // evidence hook below hands nothing back.
  turno.fechamento.registrarMetricas = [](MetricasDoTurno m) { return MetricasCoding::instance().registrar(m); };
  // The upload's task is moved into a parameter of a small coroutine, whose frame then owns it.
  // The wrapper has no captures, so nothing is lost when the temporary lambda disappears at the
  // end of the statement.
  turno.fechamento.sincronizarEvidencia = [](const Message &m, const QString &modelo, const ProviderProfile &perfil,
                                             int rodadas, const AuditoriaDaTarefa &auditoria) {
    // Not waited for: the upload never holds the turn.
    [](QCoro::Task<void> t) -> QCoro::Task<void> { co_await std::move(t); }(
        AppState::instance()._sincronizarEvidenciaCoding(m, modelo, perfil, rodadas, auditoria));
  };
}

void ligarPreviasEDiagnostico() {
  GanchosDaMensagem &mensagem = ServicosDaMensagem::instance().ganchos;
  // A code block's "Ver no navegador": its text in a preview file, opened
  // in the person's default target.
  mensagem.vizinhos.abrirPrevia = [](QString codigo, QString extensao) -> QCoro::Task<void> {
    // The file must be written before the preview opens, because the target receives only its
    // path, not the code.
    const QString arquivo = Previa::gravar(codigo, extensao);
    co_await testarNoDestinoPadrao(LugarDaPrevia(), arquivo);
  };
  // The review's "Testar" buttons on a web file.
  PreviasDaRevisao &revisao = Revisoes::instance().previas;
  // The path goes straight to the preview functions here, without the preview server; the
  // finished-task hooks further down offer both ways.
  revisao.testarNoVexora = [](QString arquivo, QString titulo) {
    return testarNoVexora(LugarDaPrevia(), arquivo, titulo);
  };
  revisao.testarNoNavegador = [](QString arquivo, bool preferirChrome, bool preferirEdge) {
    return testarNoNavegador(LugarDaPrevia(), arquivo, preferirChrome, preferirEdge);
  };
  // A finished task's page and the pages a turn wrote: served from the
  // project by the preview server, shown in the preview page or a browser.
  auto &trabalho = ServicosDoZade::instance().ganchos.trabalho;
  // Serving and showing are separate steps: this hook returns the address, and the caller passes
  // it to one of the two testarUri hooks below.
  trabalho.servirPrevia = [](QString arquivo, QString pasta) -> QCoro::Task<QUrl> {
    std::optional<QString> falha;
    QUrl endereco;
    try {
      const ResultadoServidorPrevia r = co_await ServidorPrevia::instance().abrir(arquivo, pasta);
      endereco = r.uri;
    } catch (const FalhaServidorPrevia &f) {
      // Only the server's own failure type is turned into a message in the person's language;
      // other exceptions pass through unchanged.
      falha = t(mensagemFalhaServidorPrevia(f));
    }
    // Thrown after the handler has ended, as the type that carries the readable text. The address
    // is returned only when no failure was recorded, so the caller never gets an empty one from a
    // caught error.
    if (falha) throw FalhaDaPrevia(falha->toStdString());
    co_return endereco;
  };
  trabalho.testarUriNoVexora = [](QUrl endereco, QString titulo, QString caminho) {
    return testarUriNoVexora(LugarDaPrevia(), endereco, titulo, caminho);
  };
  trabalho.testarUriNoNavegador = [](QUrl endereco) { return testarUriNoNavegador(LugarDaPrevia(), endereco); };
  trabalho.testarNoVexora = [](QString arquivo, QString titulo) {
    return testarNoVexora(LugarDaPrevia(), arquivo, titulo);
  };
  trabalho.testarNoNavegador = [](QString arquivo) { return testarNoNavegador(LugarDaPrevia(), arquivo); };
  // The project panel's "Testar": the open file (its unsaved text when
  // edited) served by the preview server, in the chosen target.
  auto &projeto = EstadoDoProjetoPainel::ganchos().previa;
  projeto.ehVisivel = [](QString nome) { return Previa::ehArquivoVisivel(nome); };
  // The unnamed argument is not used. The file is served with the project's folder as its base,
  // and conteudo, when present, stands in for what is on disk.
  projeto.abrir = [](ItemArquivo item, Projeto p, QString destino, QString,
                     std::optional<QString> conteudo) -> QCoro::Task<void> {
    std::optional<QString> falha;
    QUrl endereco;
    try {
      const ResultadoServidorPrevia r = co_await ServidorPrevia::instance().abrir(item.caminho, p.caminho, conteudo);
      endereco = r.uri;
    } catch (const FalhaServidorPrevia &f) {
      falha = t(mensagemFalhaServidorPrevia(f));
    }
    // Serving has to succeed before a target is chosen; on failure neither the preview page nor a
    // browser is opened.
    if (falha) throw std::runtime_error(falha->toStdString());
    if (destino == u"vexora") {
      co_await testarUriNoVexora(LugarDaPrevia(), endereco, item.nome, item.caminho);
    } else {
      // The two flags come from the destination's name: "chrome" gives true and false, "edge"
      // gives false and true, and another name gives false twice, which asks for no particular
      // browser.
      const bool aberto = co_await testarUriNoNavegador(LugarDaPrevia(), endereco, destino == u"chrome", destino == u"edge");
      Q_UNUSED(aberto);
    }
  };
  GanchosDaPaginaDePermissoes &permissoes = ganchosDaPaginaDePermissoes();
  // The page works with names instead of the enum, so the name given here must be one that the
  // setter below can match again.
  permissoes.destinoPadrao = [] { return Previa::nome(Previa::destinoPadrao()); };
  permissoes.definirDestinoPadrao = [](QString nome) -> QCoro::Task<void> {
    // The name is compared with those of the known targets; one that matches none changes nothing
    // and raises no error.
    for (DestinoPrevia d : Previa::destinos())
      if (Previa::nome(d) == nome) co_await Previa::definirDestinoPadrao(d);
  };
  // The screen controller is looked up when a message is shown, not when the hook is set, so the
  // text goes to the controller that is current then.
  PreviasNaTela::instance().ganchos.mostrarBarra = [](QString texto) {
    Q_EMIT ControleDaTela::atual().mostrarBarra(texto);
  };
  GanchosDoDiagnostico &d = ganchosDoDiagnostico();
  d.escolherOndeSalvar = [](QString sugestao) -> QCoro::Task<std::optional<QString>> {
    co_return co_await ControleDaTela::atual().escolherOndeSalvar(t(QStringLiteral("Exportar diagnóstico sanitizado")),
                                                                   sugestao, QStringLiteral("JSON"),
                                                                   QStringLiteral("json"));
  };
  // The closing's audit as it stands when the self-test runs.
  d.auditarAcoes = [](const QList<AcaoDaIa> &acoes) {
    // The hook is read from the turn engine at the moment of the test, so a replacement made after
    // this wiring is the one exercised. It must be set by then, because an empty std::function
    // throws when called.
    return MotorDeTurno::instance().vizinhos.fechamento.auditarAcoes(acoes);
  };
}
