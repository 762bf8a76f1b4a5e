// Action memory, engine fallback planning, the refusal brake and image
// generation.
#include "llm/fallback_de_motor.h"
#include "llm/freio_de_recusa.h"
#include "llm/memoria_de_acoes.h"
#include "llm/openai_compat.h"
#include "support/rodar.h"
#include "tools/modelos/servidor_de_modelos.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using modelos::Roteiro;
using modelos::ServidorDeModelos;

// Thirty-one actions are one more than the record lists, so the oldest becomes the omission line.
// The last is made different from the rest: it fails, names an MCP server, and brings a label, a
// diff and noisy output.
TEST(MemoriaDeAcoes, OmissaoServidorMcpESeisMaisRecentes) {
  QList<AcaoDaIa> acoes;
  for (int i = 0; i < 31; ++i) {
    AcaoDaIa a;
    a.ferramenta = i == 30 ? QStringLiteral("mcp__github__criar_issue") : QStringLiteral("mcp__so_um");
    a.rotulo = i == 30 ? QStringLiteral(" Abrir issue ") : QString();
    a.ok = i != 30;
    a.diferenca = i == 30 ? QStringLiteral("+1 -0") : QString();
    a.saida = i == 30 ? QStringLiteral("\x1b[31mfeito\x1b[0m   agora\n") + QString(200, u'x') : QString();
    acoes << a;
  }
  const QString r = registroDeAcoes(acoes);
  EXPECT_TRUE(r.contains(QStringLiteral("tipo=\"acoes_do_turno\"")));
  EXPECT_TRUE(r.contains(QStringLiteral("- (1 ações anteriores omitidas)")));
  // With no label, the tool name is used in its place. "mcp__so_um" lacks the third part of an MCP
  // name, so no server is shown.
  EXPECT_TRUE(r.contains(QStringLiteral("- SUCESSO mcp__so_um: mcp__so_um\n")));
  // The label is trimmed, the colour codes are removed, and runs of spaces and line breaks become
  // one space. The 200 letters that follow are cut with an ellipsis.
  const QString ultima = QStringLiteral("- FALHA mcp__github__criar_issue (servidor MCP github): Abrir issue +1 -0 → feito agora ");
  ASSERT_TRUE(r.contains(ultima)) << r.toStdString();
  EXPECT_TRUE(r.contains(QStringLiteral("x…")));
  // Thirty actions plus the omission line.
  EXPECT_EQ(r.count(QStringLiteral("\n- ")), 31);
  EXPECT_TRUE(registroDeAcoes({}).isEmpty());

  QList<Message> conversa;
  for (int i = 0; i < 10; ++i) {
    Message m;
    m.id = QString::number(i);
    m.role = QStringLiteral("assistant");
    m.acoes = {AcaoDaIa{}};
    conversa << m;
    Message u;
    u.id = QStringLiteral("u") + QString::number(i);
    u.role = QStringLiteral("user");
    conversa << u;
  }
  // Ten answers carry actions, and only the six latest keep their record. The user messages in
  // between don't use up any of the six.
  EXPECT_EQ(respostasQueLevamRegistro(conversa), (QSet<QString>{"4", "5", "6", "7", "8", "9"}));
}

namespace {
ProviderProfile perfil(const char *id, const char *modelo, QStringList modelos = {}, bool fallback = false) {
  ProviderProfile p;
  p.id = QString::fromLatin1(id);
  p.model = QString::fromLatin1(modelo);
  p.models = std::move(modelos);
  p.fallbackCoding = fallback;
  return p;
}
// Flattens each route to "profile/model", so that order and content are compared in one go.
QStringList rotas(const std::vector<RotaDeMotor> &r) {
  QStringList s;
  for (const auto &x : r) s << x.profile.id + u'/' + x.modelo;
  return s;
}
} // namespace

TEST(FallbackDeMotor, DestinosDeclaradosLimiteEQb) {
  ProviderProfile p = perfil("p", "x", {QStringLiteral("x"), QStringLiteral("qb-only")});
  p.modelInfo = Json::parse(R"({"x":{"routes_to":" a, b;a | c "},"qb-only":{"modo":"qb"}})");
  const auto sempre = [](const ProviderProfile &, const QString &) { return true; };
  // Commas, semicolons and bars all separate, and spaces are trimmed. The repeated "a" is still
  // here; the planner drops it, as the next check shows.
  EXPECT_EQ(_destinosDeclarados(p, QStringLiteral("x")), (QStringList{"a", "b", "a", "c"}));
  // "qb-only" is among the profile's models but is not offered as a destination, because its modo
  // is "qb".
  EXPECT_EQ(rotas(planejarFallbackDeMotor(QStringLiteral("x"), p, {p}, sempre)), (QStringList{"p/a", "p/b", "p/c"}));
  QList<ProviderProfile> muitos{p};
  for (const char *id : {"q", "r", "s"}) muitos << perfil(id, "m", {QStringLiteral("n")}, true);
  // The plan stops at four routes: the profile's own three come first, leaving room for one of the
  // three fallback profiles, with its main model before the other one it lists.
  EXPECT_EQ(rotas(planejarFallbackDeMotor(QStringLiteral("x"), p, muitos, sempre)), (QStringList{"p/a", "p/b", "p/c", "q/m"}));
  const auto semA = [](const ProviderProfile &, const QString &m) { return m != QLatin1String("a"); };
  ProviderProfile simples = perfil("p", "x", {QStringLiteral("x"), QStringLiteral("y")});
  // Without declared destinations, the profile's other models are used, never the one that failed.
  // The route q/a is lost because the predicate refuses model "a".
  EXPECT_EQ(rotas(planejarFallbackDeMotor(QStringLiteral("x"), simples, {simples, perfil("q", "a", {}, true)}, semA)),
            (QStringList{"p/y"}));
  EXPECT_TRUE(modeloForcaQb(p, QStringLiteral("qb-only")));
}

TEST(FallbackDeMotor, DiagnosticoECredito) {
  auto &v = vizinhosDoMotor();
  const auto antigo = v;
  // Lets the table mark an account refusal by its text alone, so two errors with the same 402 can
  // differ in just that respect.
  v.recusaDaConta = [](const LlmException &e) { return e.mensagem.startsWith(QStringLiteral("conta:")); };
  v.classificar = [](const FalhaLida &f) {
    return ClassificacaoDoMotor{f.rede ? QStringLiteral("rede") : QStringLiteral("transporte"), true, QStringLiteral("rótulo")};
  };
  struct Caso {
    LlmException erro;
    TipoDeFalhaDoMotor tipo;
    bool recuperavel;
    bool credito;
  };
  using T = TipoDeFalhaDoMotor;
  // Recovery and the switch for credit are separate answers. A plain 402 can't be recovered from
  // but allows the switch; the same code as an account refusal allows neither; a 503 can be
  // recovered from without being about credit. The last row has an ordinary 400, so there the
  // wording alone reveals the lack of credit.
  const std::vector<Caso> casos = {
      {LlmException(QStringLiteral("qualquer"), 402), T::saldo, false, true},
      {LlmException(QStringLiteral("conta: sem saldo"), 402), T::saldo, false, false},
      {LlmException(QStringLiteral("fallback_ferramentas_esgotadas: o ciclo ...")), T::cicloEsgotado, true, false},
      {LlmException(QStringLiteral("Resposta vazia")), T::respostaVazia, true, false},
      {LlmException(QStringLiteral("JSON da ferramenta quebrado")), T::ferramentaInvalida, true, false},
      {LlmException(QStringLiteral("Sem conexão"), std::nullopt, QStringLiteral("rede")), T::conexao, true, false},
      {LlmException(QStringLiteral("Limite de uso atingido (HTTP 429)"), 429), T::limiteTemporario, true, true},
      {LlmException(QStringLiteral("Provedor com erro"), 503), T::timeout, true, false},
      {LlmException(QStringLiteral("Your credit balance is too low"), 400), T::timeout, true, true},
  };
  for (const auto &c : casos) {
    const auto d = diagnosticarFalhaDoMotor(c.erro);
    EXPECT_EQ(d.tipo, c.tipo) << c.erro.mensagem.toStdString();
    EXPECT_EQ(d.recuperavel, c.recuperavel) << c.erro.mensagem.toStdString();
    EXPECT_EQ(permiteTrocaAutomaticaPorCredito(c.erro), c.credito) << c.erro.mensagem.toStdString();
  }
  v = antigo;

  RespostaFerramenta r;
  r.nome = QStringLiteral("ler_arquivo");
  r.ok = true;
  r.texto = QStringLiteral("conteúdo");
  const QString nota = notaDeTransferenciaDoMotor({QStringLiteral("testes verdes")}, QStringLiteral("saldo indisponível"),
                                                  QStringLiteral("  corrigir o bug "), {r});
  // The goal arrives with spaces around it and is trimmed, and the reason gets its full stop. The
  // opening line tells the next engine that this is not a new request.
  EXPECT_TRUE(nota.contains(QStringLiteral("[TRANSFERÊNCIA INTERNA DE MOTOR — não é uma nova solicitação]\nMotivo: saldo "
                                           "indisponível.\nObjetivo original: corrigir o bug\nCritérios de conclusão:\n- "
                                           "testes verdes\nResultados de ferramentas já preservados:\n- SUCESSO "
                                           "ler_arquivo: conteúdo\nContinue do ponto")));
}

TEST(FreioDeRecusa, EsperasDepoisNuncaENovaChave) {
  FreioDeRecusa f;
  // The clock is passed in with each call, so hours of waiting are tested without sleeping.
  const QDateTime meioDia(QDate(2026, 1, 5), QTime(12, 0));
  const LlmException recusa(QStringLiteral("Chave rejeitada"), 401);
  const LlmException rede(QStringLiteral("Sem conexão"), std::nullopt, QStringLiteral("rede"));
  const QString id = FreioDeRecusa::identidadeDe(QStringLiteral("p"), QStringLiteral("https://a"), true, false, QStringLiteral("k"));
  EXPECT_TRUE(f.podeTentar(id, meioDia));
  f.registrar(id, meioDia, &recusa);
  // The first refusal blocks for 600 seconds, and the bound is exact: 599 is too early, 600 is
  // allowed.
  EXPECT_EQ(f.liberaEm(), meioDia.addSecs(600));
  EXPECT_FALSE(f.podeTentar(id, meioDia.addSecs(599)));
  EXPECT_TRUE(f.podeTentar(id, meioDia.addSecs(600)));
  f.registrar(id, meioDia.addSecs(600), &rede); // neither counts nor resets
  EXPECT_EQ(f.recusas(), 1);
  f.registrar(id, meioDia.addSecs(600), &recusa);
  // The second refusal in a row waits an hour, counted from that refusal and not from the first.
  EXPECT_EQ(f.liberaEm(), meioDia.addSecs(600 + 3600));
  f.registrar(id, meioDia.addSecs(4200), &recusa);
  // After the third there is no release time at all; an unset value here means blocked for good,
  // as the check three days later confirms.
  EXPECT_FALSE(f.liberaEm());
  EXPECT_FALSE(f.podeTentar(id, meioDia.addDays(3)));
  const QString outra = FreioDeRecusa::identidadeDe(QStringLiteral("p"), QStringLiteral("https://a"), true, false, QStringLiteral("k2"));
  // The key is part of the identity, so entering a new one lifts the block without waiting.
  EXPECT_NE(outra, id);
  // This call also makes the new identity the current one. registrar ignores any other, as the
  // last step shows, so the registrations below depend on it.
  EXPECT_TRUE(f.podeTentar(outra, meioDia.addDays(3)));
  f.registrar(outra, meioDia, &recusa);
  // With no error passed, the attempt counts as a success and clears the refusals.
  f.registrar(outra, meioDia);
  EXPECT_EQ(f.recusas(), 0);
  f.registrar(id, meioDia, &recusa); // another identity: ignored
  EXPECT_EQ(f.recusas(), 0);
}

TEST(GeracaoDeImagem, RespostasDoProvedor) {
  ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  const QString rota = QStringLiteral("POST /v1/images/generations");
  PerfilDoTransporte p;
  p.baseUrl = servidor.urlV1();
  OpenAiCompat t(QStringLiteral("velorin-qb"), QStringLiteral("1"));
  // The default prompt has spaces on both sides, so the bodies checked below also prove that it is
  // trimmed before sending.
  auto gerar = [&](const QString &prompt = QStringLiteral(" um gato "), const QString &size = QStringLiteral("auto")) {
    return rodar(t.gerarImagem(QStringLiteral("sk-x"), QStringLiteral("img-1"), prompt, p, size));
  };
  // Queues one reply and returns the error sentence. If nothing is thrown it returns "sem falha",
  // which makes the comparison fail with a readable text.
  auto falha = [&](const Roteiro &r) {
    servidor.enfileirar(rota, r);
    try {
      gerar();
    } catch (const LlmException &e) {
      return e.mensagem;
    }
    return QStringLiteral("sem falha");
  };

  // A blank prompt is refused before anything is sent, so the server's request list stays empty.
  EXPECT_THROW(gerar(QStringLiteral("   ")), LlmException);
  EXPECT_TRUE(servidor.pedidos().isEmpty());

  servidor.enfileirar(rota, Roteiro::json(200, Json::parse(R"({"sensitive":true,"data":[{"b64_json":"aGVsbG8=","url":"https://x/y.png","revised_prompt":" gato "}]})")));
  // The inline bytes win over the address in the same entry, and the single recorded request shows
  // that the address wasn't fetched from this server. An empty size is left out of the body, while
  // "auto" is sent as it is.
  ImagemGerada g = gerar(QStringLiteral(" um gato "), QString());
  EXPECT_EQ(g.bytes, "hello");
  EXPECT_EQ(g.promptRevisado, "gato");
  EXPECT_TRUE(g.sensivel);
  EXPECT_EQ(servidor.ultimo().json().dump(), R"({"model":"img-1","prompt":"um gato"})");
  EXPECT_EQ(servidor.pedidos().size(), 1);

  // A null b64_json counts as absent, so the alternative "base64" field is read.
  servidor.enfileirar(rota, Roteiro::json(200, Json::parse(R"({"data":[{"b64_json":null,"base64":"b2k="}]})")));
  EXPECT_EQ(gerar().bytes, "oi");
  EXPECT_EQ(servidor.ultimo().json()["size"], "auto");

  EXPECT_EQ(falha(Roteiro::json(200, Json::parse(R"({"data":[{"url":"http://cdn.exemplo.com/a.png"}]})"))),
            "O provedor devolveu uma URL de imagem insegura.");
  // The scheme is right here but the host is empty, which is refused with the same sentence as
  // plain http.
  EXPECT_EQ(falha(Roteiro::json(200, Json::parse(R"({"data":[{"url":"https:///a.png"}]})"))),
            "O provedor devolveu uma URL de imagem insegura.");
  // An entry with neither field and an empty list are told apart by their messages.
  EXPECT_EQ(falha(Roteiro::json(200, Json::parse(R"({"data":[{}]})"))), "O provedor não devolveu Base64 nem URL da imagem.");
  EXPECT_EQ(falha(Roteiro::json(200, Json::parse(R"({"data":[]})"))), "O provedor não devolveu nenhuma imagem.");
  EXPECT_EQ(falha(Roteiro::json(200, Json::parse(R"({"data":[{"b64_json":"@@"}]})"))),
            "A imagem em Base64 devolvida pelo provedor está inválida.");
  EXPECT_EQ(falha(Roteiro::texto(200, "<html>")), "O provedor devolveu uma imagem em formato inválido.");
  EXPECT_EQ(falha(Roteiro::json(400, Json::parse(R"({"error":{"message":"prompt_blocked"}})"))), "Falha HTTP 400: prompt_blocked");

  // The limit is returned by reference and shared by every transport, so it can be shortened here
  // and must be set back at the end. The message still says 3 minutes because its text is fixed
  // and doesn't follow the limit.
  OpenAiCompat::limiteDaGeracao() = 100ms;
  Roteiro lenta = Roteiro::json(200, Json::object());
  lenta.atrasoCabecalhoMs = -1;
  EXPECT_EQ(falha(lenta), "A geração de imagem demorou mais de 3 minutos e foi interrompida.");
  OpenAiCompat::limiteDaGeracao() = 180s;
}
