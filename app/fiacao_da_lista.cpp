/*
 * Builds the conversation list and the app rail, and fills their hooks with actions of the
 * application state and the screen. A click goes from the view model to a hook, from there to the
 * state, and the state's change signal brings both view models up to date. The state's own
 * conversation list is filled back from what the list view model loaded, so the two show the same
 * rows. Most hooks look up the state or the screen when they run and keep no copy. ligarLista
 * creates each view model once and fills its hooks before installing it.
 */
#include "app/fiacao_da_lista.h"
#include "app/fiacao_da_administracao.h"
#include "app/fiacao_da_conta.h"
#include "app/fiacao_da_equipe.h"
#include "app/fiacao_das_mensagens.h"

#include "app/fiacao_do_ssh.h"
#include "ui/area/area_trabalho.h"

#include "app/aplicativo.h"
#include "core/conversa/app_state.h"
#include "core/shell/idioma.h"
#include "core/shell/janelas_flutuantes.h"
#include "data/banco/db.h"
#include "data/base/espera.h"
#include "data/preferencias/store.h"
#include "ui/comum/layout_da_tela.h"
#include "ui/lista/lista_de_conversas.h"
#include "ui/lista/trilho_do_app.h"
#include "ui/raiz/controle_da_tela.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QPointer>

namespace {

using Estado = std::function<AppState &()>;

// This and the next helpers are free coroutines: estado and the ids are parameters, so they live
// in the frame until the work ends, even if the hook that called them is replaced meanwhile.
QCoro::Task<void> abrirNoEstado(Estado estado, QString id) {
  auto t = estado().openConversation(id);
  co_await t;
}

QCoro::Task<void> novoNoEstado(Estado estado) {
  auto t = estado().novoZade();
  co_await t;
}

QCoro::Task<bool> apagarNoEstado(Estado estado, QString id) {
  auto t = estado().deleteConversation(id);
  const bool ok = co_await t;
  // The work area drops the conversation only after the state confirms the deletion; a refused
  // deletion leaves its pane in place.
  if (ok) AreaTrabalho::instance().descartar(id);
  co_return ok;
}

QCoro::Task<bool> tirarNoEstado(Estado estado, QString pasta) {
  auto t = estado().tirarConversasDaPasta(pasta);
  co_await t;
  // The state gives no result here, so true means the step ended without an exception.
  co_return true;
}

QCoro::Task<void> novaNaPasta(Estado estado, QString pasta) {
  auto t = estado().newConversation(pasta);
  co_await t;
}

// The state re-reads its open conversation, or starts a new one when the
// list deleted it.
QCoro::Task<void> releitura(Estado estado) {
  AppState &s = estado();
  if (!s.current) co_return;
  // Copied before the read, because current can change or become empty while the coroutine is
  // suspended.
  const QString id = s.current->id;
  auto pergunta = s.db.conversationExists(id);
  const bool existe = co_await pergunta;
  // A conversation that is gone from the database cannot be reloaded, so the state moves to a new
  // one; otherwise its content is read again.
  if (!existe) {
    auto t = s.novoZade();
    co_await t;
  } else {
    auto t = s.recarregarConversaExterna(id);
    co_await t;
  }
}

// The list's first page, read once: a read already under way is awaited,
// and a database that does not answer keeps the start waiting 3 s at most.
QCoro::Task<void> primeiraPagina(ListaDeConversas *l) {
  if (l->carregou()) co_return;
  // Starts a read only when none is under way, so the page is not read twice.
  if (!l->carregando()) l->primeiraLeitura();
  // A read that stopped without loading also ends the wait, so a failed read does not hold the
  // start for the full 3000 ms.
  auto fim = [l] { return l->carregou() || !l->carregando(); };
  co_await Espera(l, 3000, [l, fim](QObject *ctx, Espera::Chegou chegou) {
    QObject::connect(l, &ListaDeConversas::estadoMudou, ctx, [fim, chegou] {
      if (fim()) chegou();
    });
  }, fim);
}

// The account deletes it first; the state's sentence when it did not.
QCoro::Task<std::optional<QString>> apagarEmTodos(AppState *s, QString id) {
  // The deletion goes through the account and can take a while; the state may be destroyed before
  // it answers.
  QPointer<AppState> eu(s);
  auto t = s->deleteConversation(id, true);
  const bool ok = co_await t;
  if (ok) {
    AreaTrabalho::instance().descartar(id);
    co_return std::nullopt;
  }
  // With the state gone there is no error text left to read.
  if (!eu) co_return std::nullopt;
  // An engaged result means the conversation was not deleted, even when the text is empty because
  // no error was recorded. Success is nullopt, so callers must test for a value and not for an
  // empty text.
  co_return std::optional<QString>(eu->erroSync.value_or(QString()));
}

// The list's row and folder actions, through the state's.
void ligarAcoesDaLista(GanchosDaLista &g, Estado estado) {
  // In these hooks the captured estado is used before the first co_await and not after it. Those
  // that return a fixed true only say that the step finished; an exception goes to the caller.
  g.fixarConversa = [estado](QString id) -> QCoro::Task<bool> {
    auto t = estado().togglePin(id);
    co_await t;
    co_return true;
  };
  g.renomearConversa = [estado](QString id, QString titulo) -> QCoro::Task<bool> {
    auto t = estado().renameConversation(id, titulo);
    co_await t;
    co_return true;
  };
  // Unlike its neighbours, this one passes on the state's own answer, so a refused move reaches
  // the list as false.
  g.moverConversa = [estado](QString id, QString pasta) -> QCoro::Task<bool> {
    auto t = estado().moverParaProjeto(id, pasta);
    const bool movida = co_await t;
    co_return movida;
  };
  g.criarPasta = [estado](QString nome) -> QCoro::Task<bool> {
    auto t = estado().criarPasta(nome);
    co_await t;
    co_return true;
  };
  g.renomearPasta = [estado](QString de, QString para) -> QCoro::Task<bool> {
    auto t = estado().renomearPasta(de, para);
    co_await t;
    co_return true;
  };
  // levando goes straight to the state, and so does the optional text on its way back.
  g.excluirPasta = [estado](QString nome, bool levando) -> QCoro::Task<std::optional<QString>> {
    auto t = estado().excluirPasta(nome, levando);
    const std::optional<QString> r = co_await t;
    co_return r;
  };
  g.reordenarPastas = [estado](QStringList ordem) -> QCoro::Task<bool> {
    auto t = estado().reordenarPastas(ordem);
    co_await t;
    co_return true;
  };
  g.alternarSincronia = [estado](QString id) -> QCoro::Task<bool> {
    auto t = estado().alternarSincronia(id);
    co_await t;
    co_return true;
  };
  g.apagarEmTodosOsAparelhos = [estado](QString id) { return apagarEmTodos(&estado(), id); };
  g.sincronizarEspaco = [estado] { return estado().sincronizarEspaco(); };
  // Asks for a sync provider, which is a different question from temConta: that one looks at
  // whether an account is present.
  g.contaLigada = [estado] { return estado().syncProvider().has_value(); };
}

} // namespace

void ligarGanchosDaLista(GanchosDaLista &g, std::function<AppState &()> estado) {
  ligarPastasDaLista(g);
  g.conta = [estado] { return estado().contaDasConversas(); };
  g.temConta = [estado] { return estado().conta.has_value(); };
  // Returns a copy of the id, so the caller holds nothing that a change of conversation could
  // invalidate.
  g.conversaAtual = [estado]() -> std::optional<QString> {
    const auto &c = estado().current;
    return c ? std::optional<QString>(c->id) : std::nullopt;
  };
  g.conversaGerando = [estado](const QString &id) { return estado().conversaGerando(id); };
  // The hooks' coroutines take what they need as parameters: a lambda's
  // captures do not outlive its call.
  g.abrirConversa = [estado](QString id) { return abrirNoEstado(estado, id); };
  g.novoZade = [estado] { return novoNoEstado(estado); };
  g.novaConversaNaPasta = [estado](QString pasta) { return novaNaPasta(estado, pasta); };
  g.conversasMudaram = [estado] { return releitura(estado); };
  g.apagarConversa = [estado](QString id) { return apagarNoEstado(estado, id); };
  g.tirarDaPasta = [estado](QString pasta) { return tirarNoEstado(estado, pasta); };
  ligarAcoesDaLista(g, estado);
  // Joins the values whose change matters to the list into one text that can be compared. An open
  // conversation c1, updated at 50 and titled Oi, with three conversations and the first updated
  // at 90, gives "c1|50|Oi|3|90". With nothing open and an empty list it is "-|0".
  g.assinatura = [estado] {
    const AppState &s = estado();
    QString a = s.current ? s.current->id + u'|' + QString::number(s.current->updatedAt) + u'|' + s.current->title
                          : QString(u'-');
    a += u'|' + QString::number(s.conversations.size());
    if (!s.conversations.isEmpty()) a += u'|' + QString::number(s.conversations.first().updatedAt);
    return a;
  };
  g.abrirEmJanela = [](QString id) { return JanelasFlutuantes::instance().abrir(id); };
  g.abrirAoLado = [](QString id) { AreaTrabalho::instance().abrirNoMosaico(id); };
  g.agoraMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

// Fills the rail's account data and its destinations. Both accessors are kept inside the hooks and
// called at each use, so they must stay valid for as long as the rail does.
void ligarGanchosDoTrilho(GanchosDoTrilho &g, std::function<AppState &()> estado,
                          std::function<ControleDaTela &()> tela) {
  // Gives the rail a snapshot in Json rather than a reference into the state, or nullopt with no
  // account.
  g.conta.conta = [estado]() -> std::optional<Json> {
    const auto &c = estado().conta;
    return c ? std::optional<Json>(c->toLocalSnapshot()) : std::nullopt;
  };
  g.conta.ligada = [estado] { return estado().syncProvider().has_value(); };
  ligarContaNoTrilho(g, estado);
  ligarAdministracaoNoTrilho(g, estado, tela);
  g.conta.provedorDaCasa = [estado] { return estado().provedorDaCasa().has_value(); };
  g.conta.painelAdmin = [] {
    // Read from the store at each call; a missing setting gives an empty string.
    return Store::instance().lerTexto(QStringLiteral("painel_admin_url")).value_or(QString());
  };
  // Home is the chat: whatever page is hosted closes.
  g.destinos.inicio = [tela] {
    // Two hosts can be showing something, the layout's own screens and the controller's page, so
    // both are closed to uncover the chat.
    TelasNoLayout::instance().fechar();
    tela().fecharPagina();
    return true;
  };
  // A page inside the layout: the settings hub on one of its destinations,
  // or a page of its own.
  auto hub = [tela](const char *destino) {
    // hub makes one handler for each destination. The handler keeps only the pointer to the text,
    // so the argument must outlive it, as the string literals below do.
    return [tela, destino] {
      tela().abrirPagina(QString::fromLatin1(destino));
      return true;
    };
  };
  g.destinos.ajustes = hub("ajustes");
  g.destinos.personalizar = hub("personalizar");
  g.menuDaLista.ajustes = hub("ajustes");
  // The two profile entries open different keys: this one goes to "ajustes-perfil", the list
  // menu's to "perfil".
  g.destinos.perfil = hub("ajustes-perfil");
  g.menuDaLista.perfil = hub("perfil");
  g.destinos.uso = hub("ajustes-uso");
  g.destinos.ajuda = hub("ajustes-descobrir");
  g.menuDaLista.habilidades = hub("ajustes-habilidades");
  g.destinos.biblioteca = hub("biblioteca");
  g.destinos.conexoes = hub("conexoes");
  g.destinos.tarefas = hub("tarefas-longas");
  g.menuDaLista.biblioteca = hub("biblioteca");
  g.menuDaLista.automacoes = hub("automacoes");
  g.menuDaLista.uso = hub("ajustes-uso");
  g.menuDaLista.avisos = hub("ajustes-avisos");
  g.abrirEndereco = [](const QUrl &u) { return QDesktopServices::openUrl(u); };
}

// The list comes first, then the state's refresh hook that uses it, then the rail. The statics
// make a repeated call reuse the same two objects.
void ligarLista(Aplicativo &a) {
  static ListaDeConversas *lista = [] {
    auto *l = new ListaDeConversas(Db::instance(), Store::instance());
    // The hooks are filled before instalar publishes the list, so whoever reaches it through the
    // installed instance finds them ready.
    ligarGanchosDaLista(l->ganchos(), []() -> AppState & { return AppState::instance(); });
    ligarEquipeNaLista(l->ganchos(), l);
    QObject::connect(&AppState::instance(), &AppState::mudou, l, [l] { l->estadoMudou_(); });
    ListaDeConversas::instalar(l);
    return l;
  }();
  a.lista.primeiraPagina = [] { return primeiraPagina(lista); };
  // The state's list is the one the list view model loaded: the mission
  // notices, the link rewrite and the titles read it.
  AppState::instance().vizinhos.conta.refreshConversations = []() -> QCoro::Task<void> {
    auto leitura = lista->recarregar();
    co_await leitura;
    // The copy is taken after the reload has ended, so the state receives the new rows and not the
    // previous ones.
    AppState::instance().conversations = lista->carregadas();
    // The state's notice of this list is no reason to read it again (at
    // start that second read ran while the root was built).
    lista->estadoLido();
  };
  static TrilhoDoApp *trilho = [] {
    // Starts with empty hooks and fills them in place through ganchos(), because the team and
    // messenger wiring also needs the finished object to connect its updates to.
    auto *t = new TrilhoDoApp(GanchosDoTrilho());
    ligarGanchosDoTrilho(
        t->ganchos(), []() -> AppState & { return AppState::instance(); },
        []() -> ControleDaTela & { return ControleDaTela::atual(); });
    QObject::connect(&AppState::instance(), &AppState::mudou, t, &TrilhoDoApp::atualizar);
    ligarEquipeNoTrilho(t->ganchos(), t);
    ligarMensageiroNoTrilho(t->ganchos(), t);
    // The rail only emits its text; the controller that is current at that moment shows it, so the
    // rail holds no reference to the screen.
    QObject::connect(t, &TrilhoDoApp::barra, t, [](const QString &texto) {
      Q_EMIT ControleDaTela::atual().mostrarBarra(texto);
    });
    TrilhoDoApp::instalar(t);
    return t;
  }();
  (void)trilho;
}
