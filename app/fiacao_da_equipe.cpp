/*
 * Connects the team space to the window, the conversation list, the conversation menu, the rail
 * and the notices. Each function fills one consumer's hooks, and the hooks ask the team singletons
 * and the current screen controller when they run. Changes travel the other way through Qt
 * signals, which make the list and the rail read their hooks again. Team state itself starts
 * later, when the a.equipe.ligar hook set by ligarEquipe is called.
 */
#include "app/fiacao_da_equipe.h"

#include "app/aplicativo.h"
#include "data/base/traducao.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include "equipe/caixa_da_equipe.h"
#include "equipe/equipe_estado.h"
#include "ui/comum/destino_do_aviso.h"
#include "ui/equipe/avisos_da_equipe.h"
#include "ui/equipe/compartilhar_na_tela.h"
#include "ui/zade/cabecalho/menu_da_conversa.h"
#include "core/conversa/app_state.h"
#include "equipe/compartilhar_conversa.h"
#include "ui/equipe/pagina_da_equipe.h"
#include "ui/equipe/secao_na_tela.h"
#include "ui/equipe/pessoas_na_tela.h"
#include "ui/equipe/sala_na_tela.h"
#include "ui/lista/lista_de_conversas.h"
#include "ui/lista/trilho_do_app.h"
#include "ui/raiz/controle_da_tela.h"

void ligarEquipe(Aplicativo &a) {
  // Made before the window: the chat list's section follows it from its first frame.
  CaixaDaEquipe::instance();
  // Sign-out and a change of account reach it through its own listener.
  a.equipe.ligar = [&a]() -> QCoro::Task<void> {
    EquipeEstado::instance().ligar();
    // Without a window the root is null, and the QPointer also becomes null if the item is
    // destroyed later. The code that receives it has to accept both cases.
    QObject *item = a.janela() && a.janela()->janela() ? static_cast<QObject *>(a.janela()->janela()->contentItem()) : nullptr;
    QPointer<QObject> raiz(item);
    ligarCaixaDaEquipe(raiz);
    co_return;
  };
  SalaNaTela::ganchos().abrirPagina = [](const QString &chave) { ControleDaTela::atual().abrirPagina(chave); };
  SalaNaTela::ganchos().escolherArquivo = []() -> QCoro::Task<std::optional<QString>> {
    auto escolha = ControleDaTela::atual().escolherArquivos(QStringLiteral("Anexar"));
    const QStringList arquivos = co_await escolha;
    // A closed dialog gives an empty list, which becomes "no file". When several files are chosen,
    // the first one is used.
    if (arquivos.isEmpty()) co_return std::nullopt;
    co_return arquivos.first();
  };
  // The room photo: one image of the types the service takes.
  SalaNaTela::ganchos().escolherImagem = []() -> QCoro::Task<std::optional<QString>> {
    // The label is translated and the patterns in parentheses are appended untouched, since the
    // file dialog filters by them, as in "Imagem (*.png *.jpg *.jpeg *.webp)".
    const QStringList tipos{traducao::traduzir(QStringLiteral("Imagem")) + QStringLiteral(" (*.png *.jpg *.jpeg *.webp)")};
    auto escolha = ControleDaTela::atual().escolherArquivos(traducao::traduzir(QStringLiteral("Mudar a foto")), tipos, true);
    const QStringList arquivos = co_await escolha;
    if (arquivos.isEmpty()) co_return std::nullopt;
    co_return arquivos.first();
  };
  // The panel's links, already checked as web addresses.
  SalaNaTela::ganchos().abrirNoNavegador = [](const QUrl &endereco) { return QDesktopServices::openUrl(endereco); };
  SalaNaTela::ganchos().copiar = [](const QString &texto) {
    if (QClipboard *c = QGuiApplication::clipboard()) c->setText(texto);
  };
  // Has to come after the assignment above: it takes the function stored there at this moment, and
  // a later change to the room's hook does not reach it.
  PessoasNaTela::copiar() = SalaNaTela::ganchos().copiar;
  // The section's highlighted row follows the page the layout hosts.
  TelaHospedada::instance().atual = [] { return ControleDaTela::atual().paginaNoLayout(); };
  // The hook above only answers when asked; this signal tells the followers that it is time to ask
  // again.
  QObject::connect(&ControleDaTela::atual(), &ControleDaTela::paginaNoLayoutMudou, &TelaHospedada::instance(),
                   &TelaHospedada::notificar);
  CompartilharNaTela::avisar() = [](const QString &texto) { ControleDaTela::atual().mostrarBarra(texto); };
}

void ligarEquipeNoCabecalho(GanchosDoMenuDaConversa &g) {
  // Both permissions are worked out at each call, so the menu follows a change of account or team
  // without being wired again.
  g.equipe.podeAdicionarPessoas = [] { return compartilhar::podeAdicionarPessoas(AppState::instance()); };
  g.equipe.podeCompartilharComEquipe = [] { return compartilhar::podeCompartilharComEquipe(EquipeEstado::instance()); };
  // The flow is held by the sharing host until it ends.
  g.equipe.compartilharConversa = [](QString id) { CompartilharNaTela::instance().iniciar(id, false); };
  // The second argument is what separates the two flows: true shares with a team, false with
  // people.
  g.equipe.compartilharComEquipe = [](QString id) { CompartilharNaTela::instance().iniciar(id, true); };
}

void ligarEquipeNaLista(GanchosDaLista &g, ListaDeConversas *lista) {
  g.salasCompartilhadas = [lista] {
    // Gathers the ids of the conversations the list has loaded and hands them to the inbox, which
    // picks the shared rooms with them in view. With no list the set is empty.
    QSet<QString> locais;
    if (lista)
      for (const Conversation &c : lista->carregadas()) locais.insert(c.id);
    QList<lista::SalaCompartilhada> r;
    for (const ConversaDaCaixa &c : CaixaDaEquipe::instance().compartilhadasParaChats(locais))
      r << lista::SalaCompartilhada{c.id(), c.nome(), c.atividade(), c.equipeId()};
    return r;
  };
  // An id for which the inbox has no shared room gives nullopt, not an empty room.
  g.compartilhadaDe = [](const QString &id) -> std::optional<lista::SalaCompartilhada> {
    const std::optional<ConversaDaCaixa> c = CaixaDaEquipe::instance().compartilhadaDe(id);
    if (!c) return std::nullopt;
    return lista::SalaCompartilhada{c->id(), c->nome(), c->atividade(), c->equipeId()};
  };
  g.abrirSala = [](QString sala, QString equipe) { SalaNaTela::abrirSalaDaEquipe(sala, equipe); };
  // Rooms open as the root's pages: their rows are highlighted by the page.
  g.telaHospedada = [] { return TelaHospedada::instance().chave(); };
  // Looks for the room's record in the inbox first and then among the rooms made in this run. When
  // both hold the id, the inbox's record wins; an id found in neither gives an empty map.
  g.registroDaSala = [](const QString &sala) -> QVariantMap {
    const CaixaDaEquipe &caixa = CaixaDaEquipe::instance();
    for (const ConversaDaCaixa &c : caixa.conversas)
      if (c.id() == sala) return acoes_equipe::paraVariant(c.mapa()).toMap();
    // A room made from a chat in this run, before the inbox lists it.
    for (const Json &j : caixa.feitasNestaExecucao)
      if (equipe::texto(j, "id") == sala) return acoes_equipe::paraVariant(j).toMap();
    return {};
  };
  g.podeAdicionarPessoas = [] { return compartilhar::podeAdicionarPessoas(AppState::instance()); };
  // The flow is held by the sharing host until it ends.
  g.compartilharConversa = [](QString id) { CompartilharNaTela::instance().iniciar(id, false); };
  // The hooks work without a list, but the refresh signals need one as receiver. Using it as
  // receiver also ends the connections when the list is destroyed.
  if (lista) {
    QObject::connect(&CaixaDaEquipe::instance(), &CaixaDaEquipe::mudou, lista, &ListaDeConversas::salasMudaram);
    QObject::connect(&TelaHospedada::instance(), &TelaHospedada::mudou, lista, &ListaDeConversas::telaMudou);
  }
}

void ligarEquipeNoTrilho(GanchosDoTrilho &g, TrilhoDoApp *trilho) {
  g.vizinhos.equipe = [] {
    const EquipeEstado &e = EquipeEstado::instance();
    // The count is 64 bits wide and is capped before it is narrowed to int: 3,000,000,000 unread
    // becomes 1,000,000, where a direct cast would not fit.
    return trilho::Presenca{e.visivel, int(std::min<qint64>(e.naoLidas(), 1'000'000))};
  };
  // The hook reports true as soon as the page has been asked for.
  g.destinos.equipe = [] {
    ControleDaTela::atual().abrirPagina(QStringLiteral("equipe"));
    return true;
  };
  // The presence hook is read on demand, so without this signal the rail would keep showing an old
  // count.
  if (trilho) QObject::connect(&EquipeEstado::instance(), &EquipeEstado::mudou, trilho, &TrilhoDoApp::atualizar);
}

void ligarEquipeNoDestinoDoAviso(GanchosDoDestinoDoAviso &g) {
  g.telas.abrirEquipe = [](TelaDoAviso t) {
    // The request is left before the page opens, so the page can find its target as it starts. A
    // key the notice does not carry arrives as an empty string.
    PaginaDaEquipe::pedirAbertura(t.dados.value(QStringLiteral("equipeId")).toString(),
                                  t.dados.value(QStringLiteral("convite")).toString(),
                                  t.dados.value(QStringLiteral("salaId")).toString());
    ControleDaTela::atual().abrirPagina(QStringLiteral("equipe"));
  };
}
