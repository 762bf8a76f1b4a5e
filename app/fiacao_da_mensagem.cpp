#include "app/fiacao_da_mensagem.h"

#include "core/conversa/app_state.h"
#include "core/conversa/regras.h"
#include "ui/mensagem/servicos_da_mensagem.h"

void ligarMensagens(GanchosDaMensagem &g, std::function<AppState &()> estado) {
  g.estado.rotuloDoModelo = [estado](const QString &m) { return estado().rotuloDoModelo(m); };
  g.estado.erroParaTela = [estado](const std::optional<QString> &e) { return estado().erroParaTela(e); };
  g.estado.souAdmin = [estado] { return estado().vizinhos.conta.souAdmin(); };
  g.estado.mostrarRaciocinio = [estado] { return estado().store.showReasoning(); };
  g.estado.recusaDaConta = [](const QString &e) { return regras::mensagemDeRecusaDaConta(e); };
  g.estado.provedorDaMensagem = [estado](const Message &m) -> std::optional<ProviderProfile> {
    AppState &e = estado();
    QString id;
    if (e.current && e.current->id == m.conversationId) id = e.current->providerId;
    else
      for (const Conversation &c : e.conversations)
        if (c.id == m.conversationId) {
          id = c.providerId;
          break;
        }
    if (id.isEmpty()) return std::nullopt;
    for (const ProviderProfile &p : e.providers)
      if (p.id == id) return p;
    return std::nullopt;
  };
  g.estado.avaliarResposta = [estado](Message m, QString avaliacao, QString motivo) {
    return estado().avaliarResposta(std::move(m), std::move(avaliacao), std::move(motivo));
  };
  g.estado.editarBlocoDeTexto = [estado](QString antigo, QString conversaId, QString mensagemId,
                                         QString novo, int posicao) {
    return estado().editarBlocoDeTextoDaMensagem(std::move(antigo), std::move(conversaId),
                                                 std::move(mensagemId), std::move(novo), posicao);
  };
  // Project files, the file viewer, hosted screens and previews come with
  // their own services; until they exist the defaults refuse.
}
