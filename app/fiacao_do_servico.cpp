#include "app/fiacao_do_servico.h"

#include "core/conversa/app_state.h"
#include "core/conversa/regras.h"
#include "core/ferramentas/despachante.h"
#include "core/ferramentas/pesquisa_web.h"
#include "data/base/console.h"
#include "data/registros/presets.h"
#include "llm/llm_exception.h"
#include "sync/enderecos.h"
#include "sync/qb_sync.h"
#include "ui/config/servicos_dos_ajustes.h"
#include "ui/extensoes/servicos_das_extensoes.h"

#include <functional>

using namespace std::chrono_literals;

void aplicarEnderecoDoServico() {
  const QString valor = qEnvironmentVariable("VEXORA_SERVICO");
  if (!valor.isEmpty()) {
    if (const std::optional<QString> recusa = EnderecosDoServico::definir(valor))
      console::escrever(QStringLiteral("conta"), QStringLiteral("VEXORA_SERVICO recusado: ") + *recusa);
  }
  Preset::definirCasa(EnderecosDoServico::base(), EnderecosDoServico::siteDaConta());
  console::escrever(QStringLiteral("conta"), QStringLiteral("serviço: ") + EnderecosDoServico::base());
}

namespace {

const QString kSemConta = QStringLiteral("Entre na sua conta Vexora para usar este recurso da conta.");

// One call on the client of the provider linked to the account, 20 s.
QCoro::Task<Json> naConta(std::function<QCoro::Task<Json>(QbSync &)> chamar) {
  AppState &e = AppState::instance();
  const std::optional<ProviderProfile> p = e.syncProvider();
  if (!p) throw LlmException(kSemConta);
  const QString id = p->id;
  const QString base = p->baseUrl;
  auto leitura = e.keyOf(id);
  const QString chave = co_await leitura;
  QbSync cliente(base, chave, 20s);
  auto pedido = chamar(cliente);
  const Json r = co_await pedido;
  co_return r;
}

using Chamada = std::function<QCoro::Task<Json>(QbSync &)>;
std::function<QCoro::Task<Json>()> naConta(QCoro::Task<Json> (QbSync::*metodo)()) {
  return [metodo] {
    const Chamada c = [metodo](QbSync &q) { return (q.*metodo)(); };
    return naConta(c);
  };
}

QString texto(const Json &j, const char *chave) { return json::comoTexto(j, chave, QString()); }
int numero(const Json &j, const char *chave) { return int(json::inteiro(j, chave)); }

QCoro::Task<regras::Disponibilidade> sondar(ProviderProfile p, QString chave) {
  QbSync cliente(p.baseUrl, chave, 20s);
  auto sondagem = cliente.sondarConta();
  const QbContaDisponibilidade d = co_await sondagem;
  switch (d) {
  case QbContaDisponibilidade::disponivel: co_return regras::Disponibilidade::disponivel;
  case QbContaDisponibilidade::recusada: co_return regras::Disponibilidade::recusada;
  case QbContaDisponibilidade::indisponivel: break;
  }
  co_return regras::Disponibilidade::indisponivel;
}

QCoro::Task<QList<Json>> pesquisar(QString base, QString chave, QString consulta, int limite) {
  QbSync cliente(base, chave, 20s);
  auto pedido = cliente.pesquisarInternet(consulta, limite);
  const QList<Json> r = co_await pedido;
  co_return r;
}

QCoro::Task<void> evidencia(QString base, QString chave, Json evento, std::chrono::milliseconds prazo) {
  QbSync cliente(base, chave, prazo);
  auto envio = cliente.enviarEvidenciaCoding(std::move(evento));
  co_await envio;
}

// The tool service's search goes through the state's, which turns the
// service's objects into results.
void ligarPesquisa(AppState &a, Ferramentas &f) {
  AppState *estado = &a;
  f.ganchos.pesquisarNaCasa = [estado](QString consulta, int limite) -> QCoro::Task<QList<Json>> {
    auto busca = estado->_pesquisarInternetNaCasa(consulta, limite);
    const QList<ResultadoPesquisa> r = co_await busca;
    QList<Json> j;
    for (const ResultadoPesquisa &x : r) j << resultadoParaJson(x);
    co_return j;
  };
}

QCoro::Task<void> contarInstalacao() {
  AppState &e = AppState::instance();
  if (!e.syncProvider()) co_return;
  const Chamada contar = [](QbSync &q) -> QCoro::Task<Json> {
    auto envio = q.registrarUsoDeRecurso(QStringLiteral("loja_instalou"));
    co_await envio;
    co_return Json::object();
  };
  try {
    auto envio = naConta(contar);
    co_await envio;
  } catch (...) {
    // A count that did not go is not the person's concern.
  }
}

void ligarConexoes(GanchosDasExtensoes::Conta &c) {
  c.habilidades = naConta(&QbSync::habilidades);
  c.ligarHabilidade = [](QString id, bool ligar) {
    const Chamada f = [id, ligar](QbSync &q) { return q.ligarHabilidade(id, ligar); };
    return naConta(f);
  };
  c.googleIniciar = naConta(&QbSync::googleIniciar);
  c.googleEstado = naConta(&QbSync::googleEstado);
  c.googleDesconectar = naConta(&QbSync::googleDesconectar);
  c.githubIniciar = naConta(&QbSync::githubIniciar);
  c.githubEstado = naConta(&QbSync::githubEstado);
  c.githubDesconectar = naConta(&QbSync::githubDesconectar);
  // The forms' bodies carry credentials: they go as the rows say, and
  // nowhere else.
  c.emailConectar = [](Json b) {
    const Chamada f = [b](QbSync &q) {
      return q.emailConectar(texto(b, "email"), texto(b, "imap_host"), numero(b, "imap_port"), texto(b, "imap_security"),
                             texto(b, "password"), texto(b, "smtp_host"), numero(b, "smtp_port"),
                             texto(b, "smtp_security"), texto(b, "username"));
    };
    return naConta(f);
  };
  c.emailDesconectar = naConta(&QbSync::emailDesconectar);
  c.databaseConectar = [](Json b) {
    const Chamada f = [b](QbSync &q) {
      return q.databaseConectar(texto(b, "database"), texto(b, "engine"), texto(b, "host"), texto(b, "label"),
                                texto(b, "password"), numero(b, "port"), json::booleano(b, "ssl"), texto(b, "username"));
    };
    return naConta(f);
  };
  c.databaseDesconectar = naConta(&QbSync::databaseDesconectar);
  c.whatsappConectar = [](Json b) {
    const Chamada f = [b](QbSync &q) {
      return q.whatsappConectar(texto(b, "numero"), texto(b, "phone_number_id"), texto(b, "token"));
    };
    return naConta(f);
  };
  c.whatsappDesconectar = [](std::optional<QString> id) {
    const Chamada f = [id](QbSync &q) { return q.whatsappDesconectar(id.value_or(QString())); };
    return naConta(f);
  };
  c.whatsappCoexistenciaIniciar = naConta(&QbSync::whatsappCoexistenciaIniciar);
  c.whatsappCoexistenciaEstado = [](QString state) {
    const Chamada f = [state](QbSync &q) { return q.whatsappCoexistenciaEstado(state); };
    return naConta(f);
  };
  c.conectoresEstado = naConta(&QbSync::conectoresEstado);
  c.conectorIniciar = [](QString slug) {
    const Chamada f = [slug](QbSync &q) { return q.conectorIniciar(slug); };
    return naConta(f);
  };
  c.conectorDesconectar = [](QString slug) {
    const Chamada f = [slug](QbSync &q) { return q.conectorDesconectar(slug); };
    return naConta(f);
  };
  c.contar = contarInstalacao;
}

void ligarAparelhos(GanchosDosAjustes::Aparelhos &a) {
  a.listar = [](QString idAparelho) {
    const Chamada f = [idAparelho](QbSync &q) { return q.sessoes(idAparelho); };
    return naConta(f);
  };
  a.esquecer = [](QString aparelhoId) -> QCoro::Task<void> {
    const Chamada f = [aparelhoId](QbSync &q) { return q.esquecerSessao(aparelhoId); };
    auto envio = naConta(f);
    co_await envio;
  };
}

} // namespace

void ligarServicoDaConta(Vizinhos &v, Ferramentas &f, GanchosDasExtensoes &extensoes, GanchosDosAjustes &ajustes) {
  v.conta.sondarConta = sondar;
  v.conta.pesquisarNaCasa = pesquisar;
  v.conta.enviarEvidenciaCoding = evidencia;
  Ferramentas *ferramentas = &f;
  v.conta.ligarPesquisaDaCasa = [ferramentas](AppState &a) { ligarPesquisa(a, *ferramentas); };
  ligarPesquisa(AppState::instance(), f);
  ligarConexoes(extensoes.conta);
  ligarAparelhos(ajustes.aparelhos);
}
