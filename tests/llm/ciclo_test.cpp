// The tool loop against a scripted transport: each model call takes the next
// scripted answer, and what the loop sent is recorded.
#include "llm/ciclo_de_ferramentas.h"
#include "llm/contexto_interno.h"
#include "support/rodar.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QTimer>
#include <deque>
#include <limits>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

struct Chamada {
  std::vector<OutMessage> mensagens;
  std::optional<QString> system;
  std::vector<FerramentaSpec> ferramentas;
};

// An answer: its events, or a body that never ends.
struct Resposta {
  std::vector<LlmEvent> eventos;
  bool pendurar = false;
};

class Roteirizado : public TransporteDeFerramentas {
public:
  std::deque<Resposta> respostas;
  std::vector<Chamada> chamadas;
  bool ferramentas = true;
  int canceladas = 0;

  FluxoLlm zade(QString, std::vector<OutMessage> m, QString, ZadeOptions, PerfilDoTransporte,
                std::optional<QString> system, std::optional<double>, std::vector<FerramentaSpec> f) override {
    chamadas.push_back({m, system, f});
    Resposta r;
    if (!respostas.empty()) {
      r = respostas.front();
      respostas.pop_front();
    } else {
      r.eventos = {LlmEvent::delta(QStringLiteral("fim")), LlmEvent::done(std::nullopt)};
    }
    auto cancel = std::make_shared<Cancelamento>();
    return FluxoLlm(gerar(std::move(r), cancel, &canceladas), cancel);
  }
  QCoro::Task<QStringList> models(QString, PerfilDoTransporte &) override { co_return {}; }
  bool suportaFerramentas(const PerfilDoTransporte &, const QString &) const override { return ferramentas; }

private:
  static QCoro::Task<> disparo(QTimer &t) { co_await t; }

  static FluxoLlm::Gerador gerar(Resposta r, std::shared_ptr<Cancelamento> cancel, int *canceladas) {
    for (auto &e : r.eventos) co_yield std::move(e);
    if (!r.pendurar) co_return;
    // Hangs until cancelled, on the timer's own wait (QCoro's signal wait
    // takes the timeout through a queued call, which hands its slot a null
    // QPrivateSignal); a generator awaits a timer only through a task.
    QTimer parado;
    parado.setSingleShot(true);
    parado.start(std::chrono::hours(24));
    cancel->aoCancelar([&parado, canceladas] {
      ++*canceladas;
      parado.start(0);
    });
    co_await disparo(parado);
  }
};

PedidoFerramenta pedido(const QString &id, const QString &nome, Json args = Json::object()) {
  PedidoFerramenta p;
  p.id = id;
  p.nome = nome;
  p.argumentos = std::move(args);
  return p;
}

Resposta pedeFerramentas(std::vector<PedidoFerramenta> p, QString texto = {}) {
  Resposta r;
  if (!texto.isEmpty()) r.eventos.push_back(LlmEvent::delta(texto));
  r.eventos.push_back(LlmEvent::ferramentas(std::move(p)));
  r.eventos.push_back(LlmEvent::done(Json{{"prompt_tokens", 10}, {"completion_tokens", 2}}));
  return r;
}

Resposta responde(const QString &texto) {
  return {{LlmEvent::delta(texto), LlmEvent::done(Json{{"prompt_tokens", 10}, {"completion_tokens", 3}})}};
}

struct Cenario {
  std::shared_ptr<Roteirizado> t = std::make_shared<Roteirizado>();
  std::vector<PedidoFerramenta> executados;
  std::function<RespostaFerramenta(const PedidoFerramenta &)> ferramenta = [](const PedidoFerramenta &p) {
    RespostaFerramenta r;
    r.id = p.id;
    r.nome = p.nome;
    r.ok = true;
    r.texto = QStringLiteral("ok ") + p.id;
    return r;
  };
  CicloDeFerramentas c;

  Cenario() {
    c.transport = t;
    c.voltas = 60;
    c.semProgresso = 6;
    c.duracao = 900s;
    c.modelo = QStringLiteral("m");
    c.mensagens = {OutMessage(QStringLiteral("user"), QStringLiteral("faça"))};
    c.ferramentas = {{QStringLiteral("ler_arquivo"), QStringLiteral("Lê"), Json::object()}};
    c.system = QStringLiteral("sistema");
  }

  std::vector<LlmEvent> rodarTudo() {
    c.executarFerramenta = [this](PedidoFerramenta p) -> QCoro::Task<RespostaFerramenta> {
      executados.push_back(p);
      co_return ferramenta(p);
    };
    auto fluxo = zadeComFerramentas(c);
    return rodar(fluxo.todos());
  }
};

QStringList tipos(const std::vector<LlmEvent> &e) {
  QStringList t;
  for (const auto &x : e) t << x.type;
  return t;
}

} // namespace

TEST(Ciclo, TresRodadasEResultadosDeVolta) {
  Cenario s;
  s.t->respostas = {pedeFerramentas({pedido("c1", "ler_arquivo", {{"caminho", "a"}})}, QStringLiteral("Vou ler.")),
                    pedeFerramentas({pedido("c2", "ler_arquivo", {{"caminho", "b"}})}),
                    pedeFerramentas({pedido("c3", "ler_arquivo", {{"caminho", "c"}})}), responde(QStringLiteral("Pronto."))};
  const auto e = s.rodarTudo();
  EXPECT_EQ(tipos(e), (QStringList{"delta", "ferramentas", "acao", "ferramentas", "acao", "ferramentas", "acao", "delta",
                                   "done"}));
  ASSERT_EQ(s.executados.size(), 3u);
  EXPECT_EQ((*e.back().usage)["vexora_rodadas"], 4);
  EXPECT_EQ((*e.back().usage)["prompt_tokens"], 40);
  EXPECT_FALSE(e.back().cortada);
  // The last call saw every round: assistant with its calls, then results.
  const auto &h = s.t->chamadas.back().mensagens;
  ASSERT_EQ(h.size(), 7u);
  EXPECT_EQ(h[1].texto, "Vou ler.");
  EXPECT_EQ(h[1].pedidos[0].id, "c1");
  EXPECT_EQ(h[2].role, "tool");
  EXPECT_EQ(h[2].respostas[0].texto, "ok c1");
  EXPECT_EQ(h[6].respostas[0].id, "c3");
}

TEST(Ciclo, TetoDeVoltasLevaARecuperacaoEDepoisADesistencia) {
  Cenario s;
  s.c.voltas = 1;
  s.t->respostas = {pedeFerramentas({pedido("c1", "ler_arquivo", {{"n", 1}})}),
                    pedeFerramentas({pedido("c2", "ler_arquivo", {{"n", 2}})}),
                    pedeFerramentas({pedido("c3", "ler_arquivo", {{"n", 3}})})};
  const auto e = s.rodarTudo();
  EXPECT_EQ(tipos(e), (QStringList{"ferramentas", "acao", "reasoning", "delta", "done"}));
  EXPECT_EQ(s.executados.size(), 1u);
  EXPECT_EQ(e[2].reasoning, "\n🔎 Conferindo o que foi concluído antes de encerrar…\n");
  EXPECT_TRUE(e[3].text.startsWith(QStringLiteral("Não consegui concluir")));
  // The recovery call offers no tools and carries the note on the original history.
  ASSERT_EQ(s.t->chamadas.size(), 3u);
  EXPECT_TRUE(s.t->chamadas[2].ferramentas.empty());
  const auto &h = s.t->chamadas[2].mensagens;
  ASSERT_EQ(h.size(), 2u);
  EXPECT_TRUE(h[1].texto.contains(QStringLiteral("- SUCESSO ler_arquivo: ok c1")));
  EXPECT_TRUE(h[1].texto.contains(QStringLiteral("porque o ciclo atingiu o teto seguro;")));
  EXPECT_TRUE(mensagemDeContextoInterno(h[1].texto));
}

TEST(Ciclo, ChamadaQueFalhaRodaDuasVezesESemProgressoEncerra) {
  Cenario s;
  s.c.semProgresso = 6;
  s.ferramenta = [](const PedidoFerramenta &) -> RespostaFerramenta { throw std::runtime_error("disco cheio"); };
  for (int i = 0; i < 7; ++i) s.t->respostas.push_back(pedeFerramentas({pedido(QString::number(i), "ler_arquivo", {{"x", 1}})}));
  s.t->respostas.push_back(responde(QStringLiteral("Resumo.")));
  const auto e = s.rodarTudo();
  EXPECT_EQ(s.executados.size(), 2u);
  std::vector<RespostaFerramenta> acoes;
  for (const auto &x : e)
    if (x.type == "acao") acoes.push_back(*x.resposta);
  // Six rounds ran; the seventh request started the recovery pass.
  ASSERT_EQ(acoes.size(), 6u);
  EXPECT_EQ(acoes[0].texto, "Erro ao executar ler_arquivo: disco cheio");
  EXPECT_EQ(acoes[0].rotulo, "Falhou: ler_arquivo");
  EXPECT_TRUE(acoes[2].texto.startsWith(QStringLiteral("ERRO: esta mesma chamada de ler_arquivo ja falhou duas vezes.")));
  EXPECT_EQ(acoes[2].rotulo, "Repetição bloqueada: ler_arquivo");
  EXPECT_TRUE(s.t->chamadas.back().mensagens.back().texto.contains(
      QStringLiteral("repetiu as mesmas ferramentas sem resultado novo")));
  EXPECT_EQ(e.back().type, "done");
}

TEST(Ciclo, ArgumentosIncompletosNuncaRodam) {
  Cenario s;
  PedidoFerramenta meio = pedido("c1", "escrever_arquivo");
  meio.argumentosInvalidos = true;
  meio.argumentosBrutos = QStringLiteral("{\"caminho\": \"a.txt\", \"conteudo\": \"lin");
  s.t->respostas = {pedeFerramentas({meio}), responde(QStringLiteral("ok"))};
  const auto e = s.rodarTudo();
  EXPECT_TRUE(s.executados.empty());
  ASSERT_EQ(e[1].type, "acao");
  EXPECT_FALSE(e[1].resposta->ok);
  EXPECT_TRUE(e[1].resposta->texto.contains(QStringLiteral("chegaram incompletos")));
}

TEST(Ciclo, AreaTemporariaRedirecionaUmaVezEDepoisRecusa) {
  Cenario s;
  s.ferramenta = [](const PedidoFerramenta &p) {
    RespostaFerramenta r;
    r.id = p.id;
    r.nome = p.nome;
    r.ok = true;
    r.texto = QStringLiteral("mesma saída");
    return r;
  };
  auto escrita = [](const char *id) {
    return pedido(QString::fromLatin1(id), "rodar_comando", {{"comando", "python C:\\proj\\.VEXORA\\tmp\\teste.py"}});
  };
  s.t->respostas = {pedeFerramentas({escrita("a")}), pedeFerramentas({escrita("b")}), pedeFerramentas({escrita("c")}),
                    responde(QStringLiteral("fim"))};
  const auto e = s.rodarTudo();
  EXPECT_EQ(s.executados.size(), 2u);
  std::vector<RespostaFerramenta> acoes;
  for (const auto &x : e)
    if (x.type == "acao") acoes.push_back(*x.resposta);
  ASSERT_EQ(acoes.size(), 3u);
  EXPECT_EQ(acoes[2].rotulo, "Validação temporária interrompida");
  int redirecionamentos = 0;
  for (const auto &m : s.t->chamadas.back().mensagens)
    if (m.texto.contains(QStringLiteral("redirecionar_validacao_temporaria"))) ++redirecionamentos;
  EXPECT_EQ(redirecionamentos, 1);
}

TEST(Ciclo, AuditoriaNoMaximoDuasVezes) {
  Cenario s;
  s.c.auditarConclusao = [](const std::vector<RespostaFerramenta> &) { return QStringList{QStringLiteral("rodar os testes")}; };
  s.t->respostas = {responde(QStringLiteral("Terminei.")), responde(QStringLiteral("Terminei mesmo.")),
                    responde(QStringLiteral("Agora sim."))};
  const auto e = s.rodarTudo();
  EXPECT_EQ(tipos(e), (QStringList{"delta", "retirar_texto", "reasoning", "delta", "retirar_texto", "reasoning", "delta",
                                   "done"}));
  EXPECT_EQ(e[1].retirar, 9);
  EXPECT_EQ(s.t->chamadas.size(), 3u);
  EXPECT_TRUE(s.t->chamadas[1].mensagens.back().texto.contains(QStringLiteral("- rodar os testes")));
}

TEST(Ciclo, TruncamentoCompactaUmaVezEDepoisFalha) {
  Cenario s;
  OutMessage velha(QStringLiteral("tool"), QString());
  RespostaFerramenta grande;
  grande.id = QStringLiteral("v");
  grande.nome = QStringLiteral("ler_arquivo");
  grande.texto = QString(20000, u'x');
  RespostaFerramenta media = grande;
  media.texto = QString(3000, u'y');
  velha.respostas = {grande, media};
  s.c.mensagens = {OutMessage(QStringLiteral("user"), QStringLiteral("antes")), velha,
                   OutMessage(QStringLiteral("user"), QStringLiteral("agora"))};
  s.t->respostas = {responde(QStringLiteral("  [Conversation   HISTORY truncated] ")), responde(QStringLiteral("Certo."))};
  auto e = s.rodarTudo();
  EXPECT_EQ(tipos(e), (QStringList{"delta", "retirar_texto", "reasoning", "delta", "done"}));
  const auto &h = s.t->chamadas[1].mensagens;
  EXPECT_EQ(h[1].respostas[0].texto.size(), 4096);
  EXPECT_EQ(h[1].respostas[1].texto.size(), 3000);
  EXPECT_EQ((*e.back().usage)["vexora_recuperacoes_truncamento"], 1);
  EXPECT_EQ((*e.back().usage)["vexora_resultados_compactados"], 1);

  Cenario duas;
  duas.t->respostas = {responde(QStringLiteral("[context history truncated]")),
                       responde(QStringLiteral("[context history truncated]"))};
  EXPECT_THROW(duas.rodarTudo(), LlmException);
  // Without tools the second one is an "error" event.
  Cenario simples;
  simples.c.ferramentas.clear();
  simples.t->respostas = duas.t->respostas = {responde(QStringLiteral("[context history truncated]")),
                                              responde(QStringLiteral("[context history truncated]"))};
  e = simples.rodarTudo();
  EXPECT_EQ(e.back().type, "error");
  EXPECT_EQ(e.back().error, "resposta vazia");
}

TEST(Ciclo, LimiteDeTempoEntreEDentroDasChamadas) {
  Cenario s;
  std::chrono::milliseconds agora{0};
  s.c.duracao = 120s;
  s.c.relogio = [&agora] { return agora; };
  s.ferramenta = [&agora](const PedidoFerramenta &p) {
    agora += 200s;
    RespostaFerramenta r;
    r.id = p.id;
    r.nome = p.nome;
    r.ok = true;
    return r;
  };
  s.t->respostas = {pedeFerramentas({pedido("a", "ler_arquivo")})};
  try {
    s.rodarTudo();
    FAIL();
  } catch (const LlmException &e) {
    EXPECT_EQ(e.mensagem, "fallback_ferramentas_esgotadas: o ciclo de ferramentas atingiu o limite seguro de 2 minuto(s)");
  }

  Cenario dentro;
  dentro.c.duracao = 50ms;
  dentro.t->respostas = {{{LlmEvent::delta(QStringLiteral("a"))}, true}};
  try {
    dentro.rodarTudo();
    FAIL();
  } catch (const LlmException &e) {
    EXPECT_EQ(e.mensagem, "fallback_ferramentas_esgotadas: o ciclo de ferramentas atingiu o limite seguro de 0 segundo(s)");
  }
  EXPECT_EQ(dentro.t->canceladas, 1);
}

TEST(Ciclo, CancelarEncerraAChamadaEmCurso) {
  Cenario s;
  s.t->respostas = {{{LlmEvent::delta(QStringLiteral("a"))}, true}};
  s.c.executarFerramenta = [](PedidoFerramenta) -> QCoro::Task<RespostaFerramenta> { co_return {}; };
  auto fluxo = zadeComFerramentas(s.c);
  auto primeiro = rodar(fluxo.proximo());
  ASSERT_TRUE(primeiro);
  QTimer::singleShot(10, [&fluxo] { fluxo.cancelar(); });
  EXPECT_FALSE(rodar(fluxo.proximo()));
  EXPECT_EQ(s.t->canceladas, 1);
}

// Behind the redaction, every request of the loop goes out redacted.
TEST(Ciclo, RedacaoPassaPorTudoQueVaiAoModelo) {
  Cenario s;
  RedacaoDeSegredos &redacao = redacaoDeSegredos();
  const RedacaoDeSegredos antes = redacao;
  s.c.transport = comRedacao(s.t, false);
  redacao.mensagens = [](const std::vector<OutMessage> &m) {
    auto r = m;
    for (auto &x : r) {
      x.texto.replace(QStringLiteral("sk-segredo"), QStringLiteral("[redigido]"));
      for (auto &p : x.respostas) p.texto.replace(QStringLiteral("sk-segredo"), QStringLiteral("[redigido]"));
    }
    return r;
  };
  redacao.texto = [](const QString &t) -> std::optional<QString> { return QString(t).replace(QStringLiteral("sistema"), QStringLiteral("[s]")); };
  s.c.mensagens = {OutMessage(QStringLiteral("user"), QStringLiteral("use sk-segredo"))};
  s.ferramenta = [](const PedidoFerramenta &p) {
    RespostaFerramenta r;
    r.id = p.id;
    r.nome = p.nome;
    r.ok = true;
    r.texto = QStringLiteral("KEY=sk-segredo");
    return r;
  };
  s.t->respostas = {pedeFerramentas({pedido("a", "ler_arquivo")}), responde(QStringLiteral("ok"))};
  const auto e = s.rodarTudo();
  for (const auto &c : s.t->chamadas) {
    EXPECT_EQ(c.system, "[s]");
    for (const auto &m : c.mensagens) {
      EXPECT_FALSE(m.texto.contains(QStringLiteral("sk-segredo")));
      for (const auto &r : m.respostas) EXPECT_FALSE(r.texto.contains(QStringLiteral("sk-segredo")));
    }
  }
  // The person's own view of the result is untouched.
  EXPECT_EQ(e[1].resposta->texto, "KEY=sk-segredo");
  redacao = antes;
}

TEST(Ciclo, CaminhoSemFerramentasRepassaOCorte) {
  Cenario s;
  s.t->ferramentas = false;
  s.t->respostas = {{{LlmEvent::delta(QStringLiteral("x")), LlmEvent::done(Json{{"output_tokens", 5}}, true)}}};
  const auto e = s.rodarTudo();
  EXPECT_EQ(tipos(e), (QStringList{"delta", "done"}));
  EXPECT_TRUE(e.back().cortada);
  EXPECT_EQ((*e.back().usage)["vexora_rodadas"], 1);
  EXPECT_TRUE(s.t->chamadas[0].ferramentas.empty());
}

TEST(Ciclo, PecasPuras) {
  EXPECT_TRUE(tocaAreaTemporaria(pedido("a", "x", {{"lista", {Json{{"p", "proj/.vexora/tmp"}}}}})));
  EXPECT_FALSE(tocaAreaTemporaria(pedido("a", "x", {{"p", "proj/.vexora/tmpx"}})));
  RespostaFerramenta r;
  r.texto = QString(600, u'a');
  RespostaFerramenta igual = r;
  EXPECT_EQ(assinaturaDoProgresso(pedido("a", "x"), r), assinaturaDoProgresso(pedido("b", "x"), igual));
  igual.texto[300] = u'b'; // the middle of a long text is not looked at
  EXPECT_EQ(assinaturaDoProgresso(pedido("a", "x"), r), assinaturaDoProgresso(pedido("a", "x"), igual));
  igual.texto[0] = u'b';
  EXPECT_NE(assinaturaDoProgresso(pedido("a", "x"), r), assinaturaDoProgresso(pedido("a", "x"), igual));
  const QString compactado = _compactarResultadoAntigo(QString(20000, u'z'));
  EXPECT_EQ(compactado.size(), 4096);
  EXPECT_TRUE(compactado.startsWith(QStringLiteral("[Resultado antigo compactado pelo Vexora: 20000 caracteres;")));
  const auto soma = _somarUso(Json{{"a", 1}, {"b", "x"}}, Json{{"a", 2}, {"b", "y"}, {"c", 1.5}});
  EXPECT_EQ(*soma, Json::parse(R"({"a":3,"b":"y","c":1.5})"));
  // A vendor's counters are outside input: a sum past the range stops at its end.
  constexpr qint64 teto = std::numeric_limits<qint64>::max();
  EXPECT_EQ(*_somarUso(Json{{"a", teto - 1}}, Json{{"a", 5}}), (Json{{"a", teto}}));
  EXPECT_EQ(*_somarUso(Json{{"a", -teto}}, Json{{"a", -5}}), (Json{{"a", -teto - 1}}));
}
