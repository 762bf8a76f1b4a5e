#include "app/fiacao_das_mensagens.h"

#include "app/aplicativo.h"
#include "core/conversa/app_state.h"
#include "core/conversa/motor_de_turno.h"
#include "core/ferramentas/catalogo_de_ferramentas.h"
#include "core/ferramentas/despachante.h"
#include "core/ferramentas/permissoes.h"
#include "core/terminal/gravador.h"
#include "data/base/pastas.h"
#include "data/preferencias/store.h"
#include "mensagens/ferramentas_mensagens.h"
#include "mensagens/mensagens_api.h"
#include "mensagens/mensagens_estado.h"
#include "ui/comum/destino_do_aviso.h"
#include "ui/extensoes/servicos_das_extensoes.h"
#include "ui/lista/trilho_do_app.h"
#include "ui/mensageiro/conversa_de_mensagens.h"
#include "ui/mensageiro/pagina_de_mensagens.h"
#include "ui/mensageiro/secao_de_mensagens.h"
#include "ui/raiz/controle_da_tela.h"

#include <QDir>

namespace {

void ligarGanchosDoMensageiro(GanchosDoMensageiro &g) {
  g.minhaConta = []() -> std::optional<QString> {
    const AppState &e = AppState::instance();
    if (!e.conta) return std::nullopt;
    const QString id = e.conta->id;
    if (id.isEmpty()) return std::nullopt;
    return id;
  };
  g.provedor = []() -> std::optional<GanchosDoMensageiro::Provedor> {
    const std::optional<ProviderProfile> p = AppState::instance().syncProvider();
    if (!p) return std::nullopt;
    return GanchosDoMensageiro::Provedor{p->id, p->baseUrl};
  };
  g.chaveDe = [](QString perfilId) { return AppState::instance().keyOf(std::move(perfilId)); };
  g.idDoAparelho = [] { return AppState::instance().vizinhos.conta.garantirIdAparelho(); };
  g.ouvir = [](QObject *contexto, std::function<void()> aoMudar) {
    return QObject::connect(&AppState::instance(), &AppState::mudou, contexto, std::move(aoMudar));
  };
}

FerramentasDeMensagens &ferramentas() {
  static FerramentasDeMensagens *f = new FerramentasDeMensagens(estadoDasMensagens(), Permissoes::instance());
  return *f;
}

} // namespace

MensagensEstado &estadoDasMensagens() {
  static MensagensEstado *e = [] {
    MensagensEstado::Opcoes o;
    o.lugar = LugarDoBanco{QDir(Pastas::atuais().suporte).filePath(QStringLiteral("mensagens")), {&Store::instance()}};
    auto *novo = new MensagensEstado(std::move(o));
    MensagensEstado::instance() = novo;
    return novo;
  }();
  return *e;
}

void ligarMensageiro(Aplicativo &a, GanchosDoDestinoDoAviso &aviso, GanchosDasExtensoes &extensoes) {
  ligarGanchosDoMensageiro(MensagensApi::ganchos());
  // Sign-out and a change of account reach it through its own listener.
  a.mensagens.ligar = []() -> QCoro::Task<void> {
    estadoDasMensagens().ligar();
    co_return;
  };
  extensoes.vizinhos.recarregarMensagens = [] { estadoDasMensagens().carregar(); };
  ligarCompositorESecaoDasMensagens();
  // A notice's link opens the inbox on its conversation.
  aviso.telas.abrirMensagens = [](TelaDoAviso t) {
    PaginaDeMensagens::pedirAbertura(t.dados.value(QStringLiteral("conta")).toString(),
                                     t.dados.value(QStringLiteral("contato")).toString());
    ControleDaTela::atual().abrirPagina(QStringLiteral("mensagens"));
  };
  aviso.telas.contasDoMensageiro = [] {
    QList<std::pair<QString, QString>> r;
    for (const ContaMensageiro &c : estadoDasMensagens().contas) r.append({c.id(), c.canal()});
    return r;
  };
}

// ---- the composer's file picker and recorder; the list's section ----------------------------

void ligarCompositorESecaoDasMensagens() {
  GanchosDoCompositor &c = ConversaDeMensagens::ganchosDoCompositor();
  c.escolherArquivos = [](QString titulo) -> QCoro::Task<QStringList> {
    auto escolha = ControleDaTela::atual().escolherArquivos(std::move(titulo));
    const QStringList arquivos = co_await escolha;
    co_return arquivos;
  };
  c.novoGravador = []() -> std::shared_ptr<Gravador> { return novoGravadorDoSistema(); };
  GanchosDaSecaoMensagens &s = SecaoDeMensagens::ganchos();
  // A stored value that is not a boolean reads as open.
  s.lerRecolhida = [] { return Store::instance().lerBool(QStringLiteral("secao_mensagens_recolhida"), false); };
  s.gravarRecolhida = [](bool v) {
    [](bool valor) -> QCoro::Task<void> {
      try {
        auto g = Store::instance().gravar(QStringLiteral("secao_mensagens_recolhida"), Json(valor));
        co_await g;
      } catch (...) {
      }
    }(v);
  };
  s.abrirMensagens = [](QString conta, QString conversa) {
    if (!conta.isEmpty() && !conversa.isEmpty()) PaginaDeMensagens::pedirAbertura(conta, conversa);
    ControleDaTela::atual().abrirPagina(QStringLiteral("mensagens"));
  };
}

void ligarMensageiroNoTrilho(GanchosDoTrilho &g, TrilhoDoApp *trilho) {
  g.vizinhos.mensagens = [] {
    const MensagensEstado &e = estadoDasMensagens();
    return trilho::Presenca{e.visivel(), int(std::min<qint64>(e.naoLidas, 1'000'000))};
  };
  g.destinos.mensagens = [] {
    ControleDaTela::atual().abrirPagina(QStringLiteral("mensagens"));
    return true;
  };
  if (trilho) QObject::connect(&estadoDasMensagens(), &MensagensEstado::mudou, trilho, &TrilhoDoApp::atualizar);
}

void ligarFerramentasDasMensagens(VizinhosDoTurno &turno, Ferramentas &f) {
  f.ganchos.mensagensExecutar = [](QString nome, Json argumentos) -> QCoro::Task<Json> {
    const ResultadoDeMensagens r = co_await ferramentas().executar(std::move(nome), std::move(argumentos));
    co_return r.paraDespachante();
  };
  efeitosDeFora().mensagens = [](QString nome) -> std::optional<bool> { return FerramentasDeMensagens::escreve(nome); };
  // After what is there; none while no account is listed or the gate denies.
  auto anteriores = turno.ferramentasExtras;
  turno.ferramentasExtras = [anteriores](const Conversation &conversa) {
    std::vector<FerramentaSpec> r = anteriores ? anteriores(conversa) : std::vector<FerramentaSpec>();
    for (FerramentaSpec &s : ferramentas().especs()) r.push_back(std::move(s));
    return r;
  };
}
