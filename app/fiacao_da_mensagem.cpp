#include "app/fiacao_da_mensagem.h"

#include "core/conversa/app_state.h"
#include "core/conversa/midias_da_conversa.h"
#include "core/conversa/regras.h"
#include "sync/qb_sync.h"
#include "sync/recusa_da_conta.h"
#include "core/projetos/projetos.h"
#include "ui/mensagem/previas_de_link.h"
#include "ui/mensagem/servicos_da_mensagem.h"
#include "ui/mensagem/video_gerado.h"
#include "ui/mensagem/visualizadores_de_arquivo.h"


void ligarMensagens(GanchosDaMensagem &g, std::function<AppState &()> estado) {
  g.estado.rotuloDoModelo = [estado](const QString &m) { return estado().rotuloDoModelo(m); };
  g.estado.erroParaTela = [estado](const std::optional<QString> &e) { return estado().erroParaTela(e); };
  g.estado.souAdmin = [estado] { return estado().vizinhos.conta.souAdmin(); };
  g.estado.mostrarRaciocinio = [estado] { return estado().store.showReasoning(); };
  g.estado.recusaDaConta = [](const QString &e) { return RecusaDaConta::de(e); };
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
  g.vizinhos.projetoDaConversa = [estado](const QString &conversaId) -> std::optional<links::ProjetoDoLink> {
    AppState &e = estado();
    QString nome;
    if (e.current && e.current->id == conversaId) nome = e.current->projeto;
    else
      for (const Conversation &c : e.conversations)
        if (c.id == conversaId) {
          nome = c.projeto;
          break;
        }
    if (nome.isEmpty()) return std::nullopt;
    const auto p = Projetos::instance().porNome(nome);
    if (!p || p->caminho.isEmpty()) return std::nullopt;
    return links::ProjetoDoLink{p->caminho, !p->remoto() && !p->naRede()};
  };
  // A file link opens at its line in the conversation's viewer tabs.
  g.vizinhos.abrirArquivo = [](const QString &conversaId, const QString &caminho, std::optional<int> linha) {
    VisualizadoresDeArquivo::instance().mostrarCaminho(conversaId, caminho, linha);
  };
  // The pictures' and videos' calls go to the state's media service.
  g.midia.atualizarVideoGerado = [](Message m, ContentPart parte, std::optional<ContentPart> copia) {
    return MidiasDaConversa::instance().atualizarVideoGerado(std::move(m), std::move(parte), std::move(copia));
  };
  // Moving a picture to the account's cloud waits for the account's
  // service (then: MidiasDaConversa::alternarNuvemDaImagem).
  g.midia.salvarImagemSensivel = [](QString conversaId, QString endereco) {
    return MidiasDaConversa::instance().salvarImagemSensivel(std::move(conversaId), std::move(endereco));
  };
  g.midia.ultimoErroDoServico = [] { return MidiasDaConversa::instance().erro; };
  // Hosted screens and previews come with their own services; until they
  // exist the defaults refuse.
}

void ligarVideos(ClienteDoVideo &v, std::function<AppState &()> estado) {
  // The maker-hosted provider's base and key, worked out for each request.
  v.acesso = [estado]() -> QCoro::Task<std::optional<AcessoAoVideo>> {
    AppState &e = estado();
    const std::optional<ProviderProfile> casa = e.provedorDaCasa();
    if (!casa) co_return std::nullopt;
    const QString base = casa->baseUrl;
    const QString chave = co_await e.keyOf(casa->id);
    co_return AcessoAoVideo{base, chave.trimmed()};
  };
  v.pasta = [] { return pastaDaBiblioteca(QStringLiteral("videos/gerados")); };
}

void ligarVisualizadores(VisualizadoresDeArquivo &v, std::function<AppState &()> estado) {
  v.conversaAberta = [estado]() -> std::optional<QString> {
    const AppState &e = estado();
    if (!e.current) return std::nullopt;
    return e.current->id;
  };
}

void ligarPrevias(PreviasDeLink &p, std::function<AppState &()> estado) {
  // The house provider, else the account's; its key goes only to its origin
  // (QbSync refuses any other, and the clear outside this computer).
  p.pedir = [estado](QString endereco) -> QCoro::Task<std::optional<Json>> {
    AppState &e = estado();
    std::optional<ProviderProfile> perfil = e.provedorDaCasa();
    if (!perfil) perfil = e.syncProvider();
    if (!perfil) co_return std::nullopt;
    const QString id = perfil->id;
    const QString base = perfil->baseUrl;
    const QString chave = co_await e.keyOf(id);
    if (chave.trimmed().isEmpty()) co_return std::nullopt;
    QbSync qb(base, chave, std::chrono::seconds(8));
    try {
      const Json j = co_await qb.previaDeLink(endereco);
      co_return j;
    } catch (...) {
      co_return std::nullopt;
    }
  };
}
