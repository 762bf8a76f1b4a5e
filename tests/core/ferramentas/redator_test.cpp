#include "core/ferramentas/redator_de_segredos.h"
#include "llm/ciclo_de_ferramentas.h"
#include "llm/openai_compat.h"
#include "support/rodar.h"
#include "tools/modelos/servidor_de_modelos.h"

#include <gtest/gtest.h>

using R = RedatorDeSegredos;

namespace {
const QString M = QStringLiteral("[SEGREDO REDIGIDO PELO VEXORA]");
QString q(const char *s) { return QString::fromUtf8(s); }
} // namespace

TEST(RedatorDeSegredos, TabelaDeRegras) {
  struct Caso {
    QString entrada, saida;
  };
  const QString pem = q("-----BEGIN RSA PRIVATE KEY-----\nMIIEow\nabc\n-----END RSA PRIVATE KEY-----");
  const Caso casos[] = {
      {q("chave:\n") + pem + q("\nfim"), q("chave:\n") + M + q("\nfim")},
      {q("-----BEGIN CERTIFICATE-----\nAAA\n-----END CERTIFICATE----- e -----BEGIN PUBLIC KEY-----"),
       M + q(" e -----BEGIN PUBLIC KEY-----")},
      {q("Authorization: Bearer abcdefghijklmnop"), q("Authorization: ") + M},
      {q("curl -H 'x: Bearer abcdefghijk'"), q("curl -H 'x: Bearer abcdefghijk'")},
      {q("use bearer abcdefghijkl now"), q("use bearer ") + M + q(" now")},
      {q("Basic dXNlcjpwYXNzd29yZA=="), q("Basic ") + M},
      {q("k sk-abcdefghijklmnop1234 x"), q("k ") + M + q(" x")},
      {q("sk-curto"), q("sk-curto")},
      {q("ghp_abcdefghijklmnopqrstuvwxyz12"), M},
      {q("github_pat_11ABCDEFG0123456789_abcdefghij"), M},
      {q("xoxb-1234567890-abcdefghij"), M},
      {q("AKIAIOSFODNN7EXAMPLE"), M},
      {q("AKIAIOSFODNN7EXAMPLEX"), q("AKIAIOSFODNN7EXAMPLEX")},
      {q("AIzaSyA-abcdefghijklmnopqrstuv"), M},
      {q("password = hunter2, user = x"), q("password = ") + M + q(", user = x")},
      {q("API_KEY=abc123\nnext"), q("API_KEY=") + M + q("\nnext")},
      {q("{\"token\": \"abc\"}"), q("{\"token\": \"abc\"}")},
      {q("senha: minha senha}"), q("senha: ") + M + q("}")},
      {q("tokenizer=1"), q("tokenizer=1")},
      {q("https://user:ab@host.com"), q("https://user:ab@host.com")},
      {q("https://user:abc@host.com/x"), q("https://user:") + M + q("@host.com/x")},
      {q("postgres://admin:s3cr3t@db:5432/app"), q("postgres://admin:") + M + q("@db:5432/app")},
      {QString(), QString()},
  };
  for (const Caso &c : casos) EXPECT_EQ(R::redigir(c.entrada), c.saida) << c.entrada.toStdString();
}

TEST(RedatorDeSegredos, DiagnosticoTiraDadosPessoais) {
  struct Caso {
    QString entrada, saida;
  };
  const Caso casos[] = {
      {q("falhou para Ana.Silva@Exemplo.com.br"), q("falhou para [E-MAIL REDIGIDO]")},
      {q("pedido 12345678"), q("pedido [TELEFONE REDIGIDO]")},
      {q("pedido 1234567"), q("pedido 1234567")},
      {q("ligue +55 (11) 98765-4321"), q("ligue [TELEFONE REDIGIDO]")},
      {q("C:\\Users\\ana\\proj\\a.cpp"), q("[PASTA DO USUÁRIO]\\proj\\a.cpp")},
      {q("at /home/bob/src/x.cpp:12"), q("at [PASTA DO USUÁRIO]/src/x.cpp:12")},
      {q("token=abc em /Users/eva"), q("token=") + M},
  };
  for (const Caso &c : casos) EXPECT_EQ(R::sanitizarDiagnostico(c.entrada), c.saida) << c.entrada.toStdString();

  const Json j{{"erro", "de ana@x.com"}, {"n", 5}, {"lista", {"password=1", true, nullptr}}};
  EXPECT_EQ(R::codificarDiagnostico(j), q("{\n  \"erro\": \"de [E-MAIL REDIGIDO]\",\n  \"n\": 5,\n  \"lista\": [\n    \"password=") +
                                            M + q("\",\n    true,\n    null\n  ]\n}"));
}

TEST(RedatorDeSegredos, MensagensRedigemCopiasDeTudoQueVai) {
  OutMessage m(QStringLiteral("assistant"), QStringLiteral("minha senha=abc"));
  m.imagens.push_back(ImagemAnexa{});
  m.blocos.push_back(Json{{"type", "x"}, {"t", "password=1"}});
  PedidoFerramenta p;
  p.id = QStringLiteral("c1");
  p.nome = QStringLiteral("rodar_comando");
  p.argumentos = Json{{"comando", "export TOKEN=ghp_abcdefghijklmnopqrstuvwxyz12"}, {"n", 3}, {"l", {"sk-abcdefghijklmnop1234"}}};
  p.argumentosBrutos = QStringLiteral("{\"comando\":\"export TOKEN=ghp_abcdefghijklmnopqrstuvwxyz12\"}");
  m.pedidos.push_back(p);
  RespostaFerramenta r;
  r.id = QStringLiteral("c1");
  r.ok = true;
  r.rotulo = QStringLiteral("senha=rotulo");
  r.texto = QStringLiteral("AKIAIOSFODNN7EXAMPLE");
  r.detalhe = QStringLiteral("Bearer abcdefghijklmnop");
  r.diff = QStringLiteral("+password: x");
  r.diferenca = QStringLiteral("+1 −0");
  m.respostas.push_back(r);

  const std::vector<OutMessage> original{m};
  const auto saida = R::mensagens(original);
  ASSERT_EQ(saida.size(), 1u);
  const OutMessage &s = saida[0];
  EXPECT_EQ(s.role, QStringLiteral("assistant"));
  EXPECT_EQ(s.texto, q("minha senha=") + M);
  EXPECT_EQ(s.imagens.size(), 1u);
  EXPECT_EQ(s.blocos, m.blocos);
  EXPECT_EQ(s.pedidos[0].id, QStringLiteral("c1"));
  EXPECT_EQ(s.pedidos[0].argumentos["comando"], json::u8(q("export TOKEN=") + M));
  EXPECT_EQ(s.pedidos[0].argumentos["n"], 3);
  EXPECT_EQ(s.pedidos[0].argumentos["l"][0], json::u8(M));
  EXPECT_FALSE(s.pedidos[0].argumentosBrutos.contains(QLatin1String("ghp_")));
  EXPECT_EQ(s.respostas[0].texto, M);
  EXPECT_EQ(s.respostas[0].detalhe, q("Bearer ") + M);
  EXPECT_EQ(s.respostas[0].diff, q("+password: ") + M);
  EXPECT_EQ(s.respostas[0].rotulo, r.rotulo);
  EXPECT_EQ(s.respostas[0].diferenca, r.diferenca);
  EXPECT_EQ(original[0].texto, QStringLiteral("minha senha=abc")) << "the original stays as it was";
}

namespace {

// A model endpoint that records what each call carried and asks for one
// tool call first.
class Gravador : public TransporteDeFerramentas {
public:
  std::vector<std::vector<OutMessage>> chamadas;
  std::vector<std::optional<QString>> sistemas;
  FluxoLlm zade(QString, std::vector<OutMessage> m, QString, ZadeOptions, PerfilDoTransporte,
                std::optional<QString> system, std::optional<double>, std::vector<FerramentaSpec>) override {
    chamadas.push_back(m);
    sistemas.push_back(system);
    std::vector<LlmEvent> ev;
    if (chamadas.size() == 1) {
      PedidoFerramenta p;
      p.id = QStringLiteral("c1");
      p.nome = QStringLiteral("ler_arquivo");
      p.argumentos = Json{{"caminho", ".env"}};
      ev.push_back(LlmEvent::ferramentas({p}));
    } else {
      ev.push_back(LlmEvent::delta(QStringLiteral("pronto")));
    }
    ev.push_back(LlmEvent::done(std::nullopt));
    return FluxoLlm(gerar(std::move(ev)), std::make_shared<Cancelamento>());
  }
  QCoro::Task<QStringList> models(QString, PerfilDoTransporte &) override { co_return {}; }
  bool suportaFerramentas(const PerfilDoTransporte &, const QString &) const override { return true; }

private:
  static FluxoLlm::Gerador gerar(std::vector<LlmEvent> ev) {
    for (auto &e : ev) co_yield std::move(e);
  }
};

std::vector<std::vector<OutMessage>> rodarCiclo(bool embutido, bool ligada, std::vector<std::optional<QString>> *sistemas = nullptr) {
  auto t = std::make_shared<Gravador>();
  CicloDeFerramentas c;
  c.transport = t;
  c.modelo = QStringLiteral("m");
  c.voltas = 10;
  c.semProgresso = 6;
  c.duracao = std::chrono::minutes(15);
  c.ferramentas = {{QStringLiteral("ler_arquivo"), QStringLiteral("Lê"), Json::object()}};
  c.system = QStringLiteral("chave do sistema: sk-abcdefghijklmnop1234");
  c.mensagens = {OutMessage(QStringLiteral("user"), QStringLiteral("minha password=hunter2"))};
  c.executarFerramenta = [](PedidoFerramenta p) -> QCoro::Task<RespostaFerramenta> {
    RespostaFerramenta r;
    r.id = p.id;
    r.nome = p.nome;
    r.ok = true;
    r.texto = QStringLiteral("OPENAI_API_KEY=sk-abcdefghijklmnop1234");
    co_return r;
  };
  redacaoDeSegredos().ligada = [ligada] { return ligada; };
  c.transport = comRedacao(t, embutido);
  auto fluxo = zadeComFerramentas(c);
  (void)rodar(fluxo.todos());
  redacaoDeSegredos().ligada = nullptr;
  if (sistemas) *sistemas = t->sistemas;
  return t->chamadas;
}

bool vazou(const std::vector<std::vector<OutMessage>> &chamadas) {
  for (const auto &m : chamadas)
    for (const OutMessage &x : m) {
      if (x.texto.contains(QLatin1String("hunter2"))) return true;
      for (const auto &r : x.respostas)
        if (r.texto.contains(QLatin1String("sk-abc"))) return true;
    }
  return false;
}

} // namespace

// The loop of a provider reached with the person's key sends only redacted
// copies: the messages, the tool results and the system prompt.
TEST(RedatorDeSegredos, CicloDeProvedorComChaveDaPessoaSoMandaCopiasRedigidas) {
  ligarRedacaoDeSegredos();
  std::vector<std::optional<QString>> sistemas;
  const auto protegido = rodarCiclo(false, true, &sistemas);
  ASSERT_EQ(protegido.size(), 2u);
  EXPECT_FALSE(vazou(protegido));
  ASSERT_EQ(protegido[1].back().respostas.size(), 1u);
  EXPECT_EQ(protegido[1].back().respostas[0].texto, QStringLiteral("OPENAI_API_KEY=") + M);
  for (const auto &s : sistemas) EXPECT_EQ(s, QStringLiteral("chave do sistema: ") + M);

  EXPECT_TRUE(vazou(rodarCiclo(true, true))) << "built-in providers get the texts as they are";
  EXPECT_TRUE(vazou(rodarCiclo(false, false))) << "the person turned the protection off";
}

// The same loop over the real OpenAI-compatible transport and the loopback
// model stand-in: what reaches the provider's wire holds no secret, neither
// in the messages, the system prompt, the model's own tool call sent back
// nor the tool's result.
TEST(RedatorDeSegredos, OQueChegaAoFornecedorPeloFioVemRedigido) {
  using modelos::Json;
  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  auto pedaco = [](const Json &delta, const Json &fim) {
    return Json{{"id", "c"}, {"object", "chat.completion.chunk"}, {"model", "m"},
                {"choices", Json::array({{{"index", 0}, {"delta", delta}, {"finish_reason", fim}}})}};
  };
  ligarRedacaoDeSegredos();
  for (const bool embutido : {false, true}) {
    servidor.limpar();
    servidor.enfileirar(modelos::Roteiro::eventos(
        {pedaco({{"role", "assistant"},
                 {"tool_calls", Json::array({{{"index", 0}, {"id", "call_1"}, {"type", "function"},
                                              {"function", {{"name", "rodar_comando"},
                                                            {"arguments", "{\"comando\":\"export GITHUB_TOKEN=ghp_abcdefghijklmnopqrstuvwxyz12\"}"}}}}})}},
                nullptr),
         pedaco(Json::object(), "tool_calls")}));
    servidor.enfileirar(modelos::Roteiro::eventos({pedaco({{"content", "pronto"}}, nullptr), pedaco(Json::object(), "stop")}));

    CicloDeFerramentas c;
    c.transport = std::make_shared<OpenAiCompat>(QStringLiteral("teste"), QStringLiteral("1"));
    c.profile.id = QStringLiteral("minha-chave");
    c.profile.baseUrl = servidor.urlV1();
    c.apiKey = QStringLiteral("chave-da-pessoa");
    c.modelo = QStringLiteral("m");
    c.voltas = 10;
    c.semProgresso = 6;
    c.duracao = std::chrono::minutes(15);
    c.ferramentas = {{QStringLiteral("rodar_comando"), QStringLiteral("Roda"), Json{{"type", "object"}}}};
    c.system = QStringLiteral("chave do sistema: sk-abcdefghijklmnop1234");
    c.mensagens = {OutMessage(QStringLiteral("user"), QStringLiteral("minha password=hunter2"))};
    c.executarFerramenta = [](PedidoFerramenta p) -> QCoro::Task<RespostaFerramenta> {
      RespostaFerramenta r;
      r.id = p.id;
      r.nome = p.nome;
      r.ok = true;
      r.texto = QStringLiteral("AWS_ACCESS_KEY_ID=AKIAABCDEFGHIJKLMNOP");
      co_return r;
    };
    c.transport = comRedacao(c.transport, embutido);
    auto fluxo = zadeComFerramentas(c);
    (void)rodar(fluxo.todos());

    ASSERT_EQ(servidor.pedidos().size(), 2) << embutido;
    const QByteArray segundo = servidor.pedidos()[1].corpo;
    for (const char *segredo : {"hunter2", "sk-abcdefghijklmnop1234", "ghp_abcdefghijklmnopqrstuvwxyz12",
                                "AKIAABCDEFGHIJKLMNOP"})
      EXPECT_EQ(segundo.contains(segredo), embutido) << segredo << (embutido ? " kept for" : " sent to")
                                                     << " the provider";
    EXPECT_EQ(segundo.contains(M.toUtf8()), !embutido);
    // The key itself still goes in its header, to its own origin.
    EXPECT_EQ(servidor.pedidos()[1].cabecalho("Authorization"), QByteArray("Bearer chave-da-pessoa"));
  }
}
