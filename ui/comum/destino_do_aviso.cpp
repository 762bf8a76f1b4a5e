/*
 * Routes a notice's destination to a screen through hooks that may each be unset. The coroutine
 * switches on the destination's type, builds the screen request and hands it to the matching hook,
 * or shows a translated message in the bar when that hook is empty. Only the conversation case
 * suspends, since it waits for the link to be opened before touching the window.
 */
#include "ui/comum/destino_do_aviso.h"

#include "core/shell/idioma.h"

GanchosDoDestinoDoAviso &ganchosDoDestinoDoAviso() {
  static GanchosDoDestinoDoAviso g;
  return g;
}

std::optional<QString> contaDoWhatsapp(const GanchosDoDestinoDoAviso &g) {
  if (!g.telas.contasDoMensageiro) return std::nullopt;
  for (const auto &[id, canal] : g.telas.contasDoMensageiro())
    if (canal == QLatin1String("whatsapp")) return id;
  return std::nullopt;
}

namespace {

void barra(const GanchosDoDestinoDoAviso &g, const QString &texto) {
  // With no bar hook the message is dropped silently, so a refusal may leave no visible trace.
  if (g.janela.mostrarBarra) g.janela.mostrarBarra(t(texto));
}

// A screen whose subsystem is not in this program says so.
void abrir(const GanchosDoDestinoDoAviso &g, const std::function<void(TelaDoAviso)> &tela, TelaDoAviso pedido) {
  if (tela) tela(std::move(pedido));
  else barra(g, QStringLiteral("Esta tela ainda não está disponível nesta versão do Vexora."));
}

void tarefas(const GanchosDoDestinoDoAviso &g, std::optional<QString> aba, std::optional<QString> conversaId) {
  if (g.telas.abrirTarefas) g.telas.abrirTarefas(std::move(aba), std::move(conversaId));
  else barra(g, QStringLiteral("Esta tela ainda não está disponível nesta versão do Vexora."));
}

// An absent value becomes a null QVariant, so its key stays in `dados` and the screen can tell
// "none" from a given value.
QVariant ouNulo(const std::optional<QString> &v) { return v ? QVariant(*v) : QVariant(); }

} // namespace

// Both parameters are taken by value: the coroutine keeps its own copies across the co_await,
// whatever the caller does with its originals.
QCoro::Task<void> abrirDestinoDoAviso(DestinoDoAviso d, GanchosDoDestinoDoAviso g) {
  switch (d.tipo) {
  case TipoDeDestino::conversa: {
    if (!d.conversaId) co_return;
    // Starts as refused, so a missing hook, a false answer and an exception all end in the same
    // bar.
    bool ok = false;
    if (g.estado.abrirConversaPorLink) {
      try {
        auto abertura = g.estado.abrirConversaPorLink(*d.conversaId);
        ok = co_await abertura;
      } catch (const std::exception &) {
        ok = false;  // the service unreachable: the same answer as a foreign account
      }
    }
    if (!ok) {
      barra(g, QStringLiteral("Entre na conta que recebeu este aviso para abrir a conversa."));
      co_return;
    }
    if (g.janela.voltarAoInicio) g.janela.voltarAoInicio();
    // `conversaAtual` is read only after the link has opened, so the tab belongs to the
    // conversation now current.
    if (d.aba) tarefas(g, d.aba, g.estado.conversaAtual ? g.estado.conversaAtual() : std::nullopt);
    co_return;
  }
  case TipoDeDestino::avisos:
    // The unread count is refreshed only when there is a notices screen to open.
    if (g.telas.abrirAvisos && g.estado.atualizarNaoLidas) g.estado.atualizarNaoLidas();
    abrir(g, g.telas.abrirAvisos, TelaDoAviso{QStringLiteral("avisos"), QString(), {}});
    co_return;
  case TipoDeDestino::tarefas:
    tarefas(g, d.aba, std::nullopt);
    co_return;
  case TipoDeDestino::creditos:
    abrir(g, g.telas.abrirCreditos, TelaDoAviso{QStringLiteral("creditos"), QStringLiteral("ajustes"), {}});
    co_return;
  case TipoDeDestino::atualizar:
    if (g.janela.abrirVersaoNova) g.janela.abrirVersaoNova();
    else barra(g, QStringLiteral("Esta tela ainda não está disponível nesta versão do Vexora."));
    co_return;
  case TipoDeDestino::equipe:
    abrir(g, g.telas.abrirEquipe,
          TelaDoAviso{QStringLiteral("equipe"), QStringLiteral("equipe"),
                      {{QStringLiteral("equipeId"), ouNulo(d.equipeId)},
                       {QStringLiteral("salaId"), ouNulo(d.salaId)},
                       {QStringLiteral("convite"), ouNulo(d.convite)}}});
    co_return;
  case TipoDeDestino::mensagens: {
    // A contact alone opens on the first WhatsApp account, or on none.
    std::optional<QString> conta = d.contaMensageiro;
    // An account named by the destination wins; the lookup runs only for a contact without one.
    if (!conta && d.contato) conta = contaDoWhatsapp(g);
    abrir(g, g.telas.abrirMensagens,
          TelaDoAviso{QStringLiteral("mensagens"), QStringLiteral("mensagens"),
                      {{QStringLiteral("conta"), ouNulo(conta)}, {QStringLiteral("contato"), ouNulo(d.contato)}}});
    co_return;
  }
  }
}
