#include "app/fiacao_do_mcp.h"

#include "core/conversa/app_state.h"
#include "core/conversa/motor_de_turno.h"
#include "core/extensoes/mcp.h"
#include "core/ferramentas/despachante.h"
#include "data/base/console.h"
#include "llm/llm_transport.h"

#include <QPointer>

namespace {

void soltar(QCoro::Task<void> t, const char *o) {
  [](QCoro::Task<void> t, QString oque) -> QCoro::Task<void> {
    try {
      co_await std::move(t);
    } catch (const std::exception &e) {
      console::escrever(QStringLiteral("mcp"), oque + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
  }(std::move(t), QString::fromUtf8(o));
}

} // namespace

void ligarMcp(AppState &estado, VizinhosDoTurno &turno) {
  Vizinhos::Extensoes &x = estado.vizinhos.extensoes;
  CanalHttp::agente = []() -> QString { return QStringLiteral("VexoraZade/") + versaoDoApp() + QStringLiteral(" (+vexora.app)"); };
  // The account's MCP exchange and the conversation's scope are the state's.
  x.ligarMcp = [](AppState &s) {
    QPointer<AppState> e(&s);
    Mcp &m = Mcp::instance();
    m.sincronizarConta = [e] {
      if (e) soltar(e->vizinhos.conta.sincronizarMcps(), "sincronia da conta");
    };
    m.escopoDaConversa = [e](QString id) -> QCoro::Task<std::optional<QStringList>> {
      if (!e) co_return std::nullopt;
      const std::optional<QStringList> r = co_await e->escopoMcpDaConversa(id);
      co_return r;
    };
  };
  x.carregarMcp = []() -> QCoro::Task<void> {
    Mcp::instance().carregar();
    co_return;
  };
  x.observarMcp = [](std::function<void()> f) {
    QObject::connect(&Mcp::instance(), &Mcp::mudou, &Mcp::instance(), std::move(f));
  };
  x.acordarMcp = [] { Mcp::instance().acordar(); };
  x.mcpExternos = [] {
    const Mcp &m = Mcp::instance();
    QList<regras::FichaMcp> r;
    for (const ServidorMcp &s : m.externos()) {
      regras::FichaMcp f;
      f.nome = s.nome;
      f.slug = s.slug();
      f.ligado = s.ligado;
      f.exclusivo = s.exclusivo;
      f.permiteProjetoLocal = s.permiteProjetoLocal;
      f.permiteProjetoRemoto = s.permiteProjetoRemoto;
      f.referenciaLocal = s.referenciaLocal;
      f.pronto = m.estadoDe(s) == EstadoMcp::pronto;
      r << f;
    }
    return r;
  };
  x.conectarMcp = [](QString slug) {
    const auto s = Mcp::instance().porSlug(slug);
    if (s) soltar(Mcp::instance().conectar(*s), "conexão");
  };
  x.fecharMcp = []() -> QCoro::Task<void> { co_await Mcp::instance().fecharTodos(); };

  // Each turn re-reads stale lists and offers the tools of the servers the
  // conversation may use, as they are when it starts.
  turno.ferramentasExtras = [](const Conversation &c) {
    Mcp &m = Mcp::instance();
    m.relerFerramentasSeVelhas();
    return m.especsPara(AppState::instance().mcpsOferecidosEm(c));
  };

  Ferramentas::Ganchos &g = Ferramentas::instance().ganchos;
  g.mcpMinha = [](QString nome) { return Mcp::instance().minha(nome); };
  g.mcpNomeCurto = [](QString nome) { return Mcp::instance().nomeCurto(nome); };
  g.mcpExecutar = [](QString nome, Json argumentos, QString conversaId) -> QCoro::Task<Json> {
    const ResultadoMcp r = co_await Mcp::instance().executar(nome, std::move(argumentos), conversaId);
    co_return r.paraDespachante();
  };
}
