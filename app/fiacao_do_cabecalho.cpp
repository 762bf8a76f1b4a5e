#include "app/fiacao_do_cabecalho.h"
#include "ui/zade/servicos_do_zade.h"

#include "app/aplicativo.h"
#include "core/conversa/app_state.h"
#include "core/shell/janelas_flutuantes.h"
#include "data/banco/db.h"
#include "ui/area/area_trabalho.h"
#include "ui/comum/destino_do_aviso.h"
#include "ui/comum/faixas_do_topo.h"
#include "ui/lista/lista_de_conversas.h"
#include "ui/mensagem/servicos_da_mensagem.h"
#include "ui/zade/cabecalho/menu_da_conversa.h"

namespace {

using Estado = std::function<AppState &()>;

// The conversation list's stored changes, so its rows follow at once.
QCoro::Task<bool> fixarNaLista(QString id, bool fixada) {
  ListaDeConversas *l = ListaDeConversas::atual();
  if (!l) co_return false;
  auto mudanca = l->fixar(id, fixada);
  const bool ok = co_await mudanca;
  co_return ok;
}

QCoro::Task<bool> renomearNaLista(QString id, QString titulo) {
  ListaDeConversas *l = ListaDeConversas::atual();
  if (!l) co_return false;
  auto mudanca = l->renomear(id, titulo);
  const bool ok = co_await mudanca;
  co_return ok;
}

// A new conversation with the menu conversation's provider and project; the
// main column goes back to what it showed.
QCoro::Task<std::optional<QString>> chatLateral(Estado estado, QString id) {
  AppState &s = estado();
  const std::optional<QString> anterior = s.current ? std::optional<QString>(s.current->id) : std::nullopt;
  auto leitura = s.db.getConversation(id);
  const std::optional<Conversation> origem = co_await leitura;
  const std::optional<QString> projeto =
      origem && !origem->projeto.isEmpty() ? std::optional<QString>(origem->projeto) : std::nullopt;
  auto criacao = s.newConversation(projeto, s.provedorDaConversa(origem), false);
  const Conversation nova = co_await criacao;
  if (anterior) {
    auto volta = s.openConversation(*anterior);
    co_await volta;
  }
  co_return nova.id;
}

// A conversation of this computer's database, when no account opens links.
QCoro::Task<bool> abrirConversaLocal(Estado estado, QString id) {
  AppState &s = estado();
  auto pergunta = s.db.conversationExists(id);
  const bool existe = co_await pergunta;
  if (!existe) co_return false;
  auto abertura = s.openConversation(id);
  co_await abertura;
  co_return s.current && s.current->id == id;
}

} // namespace

void ligarCabecalho(GanchosDoMenuDaConversa &g, Estado estado) {
  g.banco.conversa = [estado](QString id) { return estado().db.getConversation(id); };
  g.banco.mensagens = [estado](QString id) { return estado().db.listMessages(id); };
  g.estado.naMemoria = [estado](QString id) -> std::optional<Conversation> {
    const AppState &s = estado();
    if (s.current && s.current->id == id) return s.current;
    for (const Conversation &c : s.conversations)
      if (c.id == id) return c;
    return std::nullopt;
  };
  g.estado.fixar = [](QString id, bool fixada) { return fixarNaLista(id, fixada); };
  g.estado.renomear = [](QString id, QString titulo) { return renomearNaLista(id, titulo); };
  g.estado.novoChatLateral = [estado](QString id) { return chatLateral(estado, id); };
  g.estado.copiar = [](QString texto) { ServicosDaMensagem::instance().copiar(texto, QStringLiteral("Copiado")); };
  g.janelas.abrir = [](QString id) { return JanelasFlutuantes::instance().abrir(id); };
  // A side chat opens beside the main one, in the work area's mosaic.
  g.area.abrirNoMosaico = [](QString id) { AreaTrabalho::instance().abrirNoMosaico(id); };
  // The share link needs the account's service: "Compartilhar" stays
  // hidden until it is built (then: ServicosDoZade::pedirCompartilhamento).
}

void ligarDestinoDoAviso(GanchosDoDestinoDoAviso &g, Aplicativo &a, Estado estado) {
  g.estado.abrirConversaPorLink = [&a, estado](QString id) -> QCoro::Task<bool> {
    if (a.conta.abrirConversaPorLink) return a.conta.abrirConversaPorLink(id);
    return abrirConversaLocal(estado, id);
  };
  g.estado.conversaAtual = [estado]() -> std::optional<QString> {
    const auto &c = estado().current;
    return c ? std::optional<QString>(c->id) : std::nullopt;
  };
  g.janela.voltarAoInicio = [&a] { a.controle().fecharPagina(); };
  g.janela.mostrarBarra = [&a](QString texto) { Q_EMIT a.controle().mostrarBarra(texto); };
  g.janela.abrirVersaoNova = [&a] { a.abrirTelaDaAtualizacao(); };
  a.lista.abrirDestinoDoAviso = [](DestinoDoAviso d) { abrirDestinoDoAviso(std::move(d)); };
  // A banner's address that is not a web one is refused in the window's bar.
  QObject::connect(&FaixasDoTopo::instance(), &FaixasDoTopo::enderecoRecusado, &a,
                   [&a](const QString &texto) { Q_EMIT a.controle().mostrarBarra(texto); });
}
