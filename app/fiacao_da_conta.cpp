/*
 * Connects the account part of the application state to the screens and services that use it. Each
 * consumer owns a set of function hooks, and the code here fills them with lambdas that ask for
 * the state or the screen when they run, so a hook reads the value of that moment. Hooks that
 * return a task leave waiting and errors to their caller, while those sent through semEsperar run
 * on their own and report a failure on the console. The state must already exist when
 * ligarContaNoAparelho is called, because its own hooks are filled there.
 */
#include "app/fiacao_da_conta.h"
#include "app/fiacao_da_administracao.h"

#include "app/aplicativo.h"
#include "app/fiacao_dos_dados_da_conta.h"
#include "core/conversa/app_state.h"
#include "core/shell/bandeja.h"
#include "data/base/pastas.h"
#include "data/preferencias/store.h"
#include "mensagens/banco_mensagens.h"
#include "sync/login_social.h"
#include "data/base/console.h"
#include "data/base/espera.h"
#include "ui/comum/destino_do_aviso.h"
#include "ui/comum/layout_da_tela.h"
#include "ui/config/servicos_dos_ajustes.h"
#include "ui/conta/servicos_da_conta.h"
#include "ui/lista/trilho_do_app.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/zade/cabecalho/menu_da_conversa.h"
#include "ui/zade/servicos_do_zade.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <climits>

namespace {

using Estado = std::function<AppState &()>;

// Work nobody waits for: a failure is one console line.
void semEsperar(std::function<QCoro::Task<void>()> passo, const char *area) {
  // The lambda captures nothing and receives the work as parameters, which the coroutine's frame
  // keeps. Captures would be gone at the end of this statement, while the work may still be
  // suspended.
  [](std::function<QCoro::Task<void>()> passo, QString area) -> QCoro::Task<void> {
    try {
      co_await passo();
    } catch (const std::exception &e) {
      console::escrever(area, QString::fromUtf8(e.what()));
    }
  }(std::move(passo), QString::fromLatin1(area));
}

// One prefix covers both account pages, so "conta-entrar" and "conta-criar" count as the same
// screen.
bool paginaDaConta(const QString &chave) { return chave.startsWith(QLatin1String("conta-")); }

// The account's own side of the application state, behind the hooks its
// engine calls.
void ligarEstado(Vizinhos::Conta &c, Estado estado) {
  // In the coroutine lambdas below, estado is called before the first suspension. Captures belong
  // to the lambda object and not to the coroutine's frame, so keep them out of the code after a
  // co_await.
  c.garantirIdAparelho = [estado] { return estado().garantirIdAparelho(); };
  c.contaDoRetratoLocal = &AppState::contaDoRetratoLocal;
  c.lerAvatar = &AppState::_lerAvatar;
  c.souAdmin = [estado] { return estado().souAdmin(); };
  c.paginasParaSincronizarConta = &AppState::paginasParaSincronizarConta;
  c.carregarConta = [estado](bool forcar) -> QCoro::Task<void> {
    auto carga = estado().carregarConta(forcar);
    co_await carga;
  };
  // Without an account the answer is false.
  c.podeQb = [estado] {
    const AppState &s = estado();
    return s.conta && s.conta->qbMode;
  };
  c.registrarAparelho = [estado] { return estado().registrarAparelho(); };
  // Conversations in step with the account.
  c.sincronizar = [estado](int paginas) -> QCoro::Task<void> {
    auto run = estado().sincronizar(paginas);
    co_await run;
  };
  c.ligarEventos = [estado] { return estado().ligarEventos(); };
  // Turning the events off is plain synchronous work; the task is there because the hook's type
  // asks for one.
  c.cancelarEventos = [estado]() -> QCoro::Task<void> {
    estado().desligarEventos();
    co_return;
  };
  c.sincronizarModeloDaConversa = [estado](QString id) -> QCoro::Task<void> {
    AppState &s = estado();
    // The state can be destroyed while the database is being read, so it is reached through eu
    // after the await. A conversation that is not found ends the step without an error.
    QPointer<AppState> eu(&s);
    auto leitura = s.db.getConversation(id);
    const std::optional<Conversation> conversa = co_await leitura;
    if (!eu || !conversa) co_return;
    // The conversation stays in this coroutine's frame until the sending ends, so a reference to
    // it remains valid for that long.
    auto envio = eu->_sincronizarModeloDaConversa(*conversa);
    co_await envio;
  };
  c.atualizarNaoLidas = [estado] { return estado().atualizarNaoLidas(); };
  c.sincronizarEspaco = [estado] { return estado().sincronizarEspaco(); };
}

} // namespace

// Opens the page, suspends until the layout shows something other than an account page, then
// answers from the entrou flag. The flag is cleared first, so an earlier sign-in cannot be taken
// for this one.
QCoro::Task<bool> abrirTelaDaConta(std::function<ControleDaTela &()> tela, bool criando) {
  ControleDaTela *t = &tela();
  ServicosDaConta &servicos = ServicosDaConta::instance();
  servicos.entrou = false;
  t->abrirPagina(criando ? QStringLiteral("conta-criar") : QStringLiteral("conta-entrar"));
  // Going from "conta-entrar" to "conta-criar" keeps the wait going, as both keys carry the
  // prefix. An empty key or "avisos" ends it.
  const std::function<bool()> fechada = [t] { return !paginaDaConta(t->paginaNoLayout()); };
  const std::function<void(QObject *, Espera::Chegou)> ligar = [t, fechada](QObject *ctx, Espera::Chegou chegou) {
    QObject::connect(t, &ControleDaTela::paginaNoLayoutMudou, ctx, [fechada, chegou] {
      if (fechada()) chegou();
    });
  };
  // The person may stay on the screen for as long as they like.
  Espera espera(t, INT_MAX, ligar, fechada);
  // The limit is in milliseconds, so INT_MAX is about 24.8 days. The result comes from the flag
  // and does not depend on what ended the wait.
  co_await espera;
  co_return ServicosDaConta::instance().entrou;
}

void ligarContaNoTrilho(GanchosDoTrilho &g, Estado estado) {
  g.conta.naoLidas = [estado] { return estado().naoLidas; };
  // No usage label yet reads as an empty string.
  g.conta.resumoDoUso = [estado] { return estado().rotuloDeUso.value_or(QString()); };
  // The true means that signing out ran to its end; an exception passes on to the caller instead.
  g.conta.sair = [estado]() -> QCoro::Task<bool> {
    auto saida = estado().sairDaConta();
    co_await saida;
    co_return true;
  };
  g.conta.atualizarNaoLidas = [estado] { return estado().atualizarNaoLidas(); };
  g.conta.carregarConta = [estado](bool forcar) -> QCoro::Task<void> {
    auto carga = estado().carregarConta(forcar);
    co_await carga;
  };
}

void ligarContaNoAparelho(Aplicativo &a, Estado estado, std::function<ControleDaTela &()> tela) {
  AppState &s = estado();
  ligarEstado(s.vizinhos.conta, estado);
  ligarAdministracao(estado);
  ligarPainelDeServico(tela);
  s.vizinhos.shell.mostrarNaBandeja = [](InformacoesDaBandeja i) { Bandeja::instance().atualizar(i); };
  // The caller returns without waiting for the tray update, and a failure is written under "uso".
  a.conta.atualizarBandeja = [estado] {
    semEsperar([estado] { return estado().atualizarBandeja(true); }, "uso");
  };

  GanchosDaConta &conta = ServicosDaConta::instance().ganchos;
  conta.comecarComoConvidado = [estado] { return estado().comecarComoConvidado(); };
  conta.abrirConta = [tela](bool criando) { return abrirTelaDaConta(tela, criando); };
  conta.abrirEndereco = [](const QUrl &u) { return QDesktopServices::openUrl(u); };
  conta.copiar = [](QString texto) { QGuiApplication::clipboard()->setText(texto); };
  conta.escolherFoto = [tela](QString titulo) { return tela().escolherArquivos(std::move(titulo)); };
  // Removes an account's local messenger data. The database is closed first, because deleting
  // files under an open connection can fail on some systems or leave it writing to removed files.
  conta.apagarMensageiroDaConta = [](QString contaId) -> QCoro::Task<void> {
    auto fechamento = BancoMensagens::fechar();
    co_await fechamento;
    const QDir pasta(QDir(Pastas::atuais().suporte).filePath(QStringLiteral("mensagens")));
    const QString radical = BancoMensagens::radical(contaId);
    // SQLite keeps its write-ahead log and shared memory beside the database, so they go with it:
    // a radical "x" gives x.db, x.db-wal, x.db-shm and x.chave. A file that does not exist is
    // simply passed over.
    for (const char *fim : {".db", ".db-wal", ".db-shm", ".chave"})
      QFile::remove(pasta.filePath(radical + QLatin1String(fim)));
    // Without the system vault the key lived in the file above.
    try {
      // The files are already gone at this point, so a vault error is logged and does not make the
      // whole removal fail.
      auto apagar = Store::instance().cofre().apagar(BancoMensagens::_chaveDa(radical));
      co_await apagar;
    } catch (const std::exception &e) {
      console::escrever(QStringLiteral("conta"), QStringLiteral("chave do mensageiro: ") + QString::fromUtf8(e.what()));
    }
  };
  // Closes the screens hosted in the layout and then the controller's page, the same two steps as
  // the rail's home button.
  conta.voltarAoInicio = [tela] {
    TelasNoLayout::instance().fechar();
    tela().fecharPagina();
  };
  // The profile and the credit statement, in the hub and on their own.
  ServicosDosAjustes::instance().ganchos.paginas.perfil = [] {
    return QStringLiteral("qrc:/qt/qml/Vexora/Conta/ProfilePage.qml");
  };
  ServicosDosAjustes::instance().ganchos.paginas.creditos = [] {
    return QStringLiteral("qrc:/qt/qml/Vexora/Conta/CreditosPage.qml");
  };
  // The notice itself is not looked at: whichever one asks for credits opens the same page.
  ganchosDoDestinoDoAviso().telas.abrirCreditos = [tela](TelaDoAviso) {
    tela().abrirPagina(QStringLiteral("ajustes-creditos"));
  };
  // Social sign-in: the provider's page in the person's browser, and the
  // session it ends in.
  LoginSocial::ganchos().abrirNoNavegador = [](const QUrl &u) { return QDesktopServices::openUrl(u); };
  conta.entrarComSessao = [estado](QbSessao sessao) { return estado().entrarComSessao(std::move(sessao)); };
  conta.entrarNaConta = [estado](QString email, QString indicacao, QString nome, QString modo, QString senha) {
    return estado().entrarNaConta(std::move(email), std::move(indicacao), std::move(nome), std::move(modo),
                                  std::move(senha));
  };

  // The resource's name is dropped, so uses are counted without telling which resource it was. The
  // count runs unawaited, and a failure does not reach the feature being used.
  ServicosDoZade::instance().ganchos.estado.contarUsoDeRecurso = [estado](const QString &) {
    semEsperar([estado] { return estado().contarUsoDeRecurso(); }, "uso");
  };
  ServicosDoZade::instance().ganchos.estado.semContato = [estado] { return estado().semContato(); };
  ServicosDoCabecalho::instance().ganchos.conta.naoLidas = [estado] { return estado().naoLidas; };
  // The notices open as a page of their own, from the header and from a notice's link.
  ServicosDoCabecalho::instance().ganchos.conta.abrirAvisos = [tela] { tela().abrirPagina(QStringLiteral("avisos")); };
  ganchosDoDestinoDoAviso().telas.abrirAvisos = [tela](TelaDoAviso) { tela().abrirPagina(QStringLiteral("avisos")); };
  // The notice's handler does not wait for the new count; a failure goes to the console under
  // "conta".
  ganchosDoDestinoDoAviso().estado.atualizarNaoLidas = [estado] {
    semEsperar([estado] { return estado().atualizarNaoLidas(); }, "conta");
  };
  GanchosDosAjustes &ajustes = ServicosDosAjustes::instance().ganchos;
  ajustes.conta.naoLidas = [estado] { return estado().naoLidas; };
  // Passes false explicitly, unlike the engine's registrarAparelho hook, which leaves the argument
  // at its default.
  ajustes.aparelhos.registrar = [estado] { return estado().registrarAparelho(false); };
  ligarDadosDaConta(a, estado);
}
