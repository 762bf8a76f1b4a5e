#include "com_estado.h"

#include "core/config/cerebro.h"
#include "data/base/console.h"
#include "support/respostas_do_modelo.h"
#include "tools/modelos/servidor_de_modelos.h"

#include <QTest>
#include <gtest/gtest.h>

using modelos::ServidorDeModelos;

namespace {

class PosResposta : public ComEstado {
protected:
  void SetUp() override {
    ComEstado::SetUp();
    ASSERT_TRUE(servidor.iniciar());
  }

  AppState &preparar(Vizinhos v = {}) {
    AppState &a = criar(std::move(v));
    ProviderProfile p = perfil(QStringLiteral("p1"), QStringLiteral("m1"));
    p.baseUrl = servidor.urlV1();
    a.providers = {p};
    rodar(db->upsertConversation(conversa(QStringLiteral("c1"))));
    return a;
  }

  Message fala(const QString &id, const QString &papel, const QString &texto, qint64 em) {
    Message m;
    m.id = id;
    m.conversationId = QStringLiteral("c1");
    m.role = papel;
    m.parts << ContentPart::text(texto);
    m.createdAt = m.updatedAt = em;
    rodar(db->upsertMessage(m));
    return m;
  }

  void dialogo(int pares) {
    for (int i = 0; i < pares; ++i) {
      fala(QStringLiteral("u%1").arg(i), QStringLiteral("user"), QStringLiteral("Pergunta número %1 sobre pão").arg(i),
           100 + i * 2);
      fala(QStringLiteral("a%1").arg(i), QStringLiteral("assistant"),
           QStringLiteral("Resposta número %1 sobre fermento").arg(i), 101 + i * 2);
    }
  }

  ServidorDeModelos servidor;
};

TEST_F(PosResposta, PrimeiraRespostaDaTituloPeloModeloEUmaSoFalaNao) {
  int recargas = 0;
  Vizinhos v;
  v.conta.refreshConversations = [&]() -> QCoro::Task<void> {
    ++recargas;
    co_return;
  };
  AppState &a = preparar(v);
  a.current = rodar(db->getConversation(QStringLiteral("c1")));
  fala(QStringLiteral("u0"), QStringLiteral("user"), QStringLiteral("Como faço pão de fermentação natural?"), 100);
  rodar(a._titular(a.providers[0], QStringLiteral("m1"), *a.current));
  EXPECT_TRUE(servidor.pedidos().isEmpty());

  fala(QStringLiteral("a0"), QStringLiteral("assistant"), QStringLiteral("Comece pelo levain."), 101);
  servidor.enfileirar(respostas::texto(QStringLiteral("**Pão de fermentação natural**.")));
  rodar(a._titular(a.providers[0], QStringLiteral("m1"), *a.current));
  const auto c = rodar(db->getConversation(QStringLiteral("c1")));
  EXPECT_EQ(c->title, QStringLiteral("Pão de fermentação natural"));
  EXPECT_TRUE(c->tituladaPorIa);
  EXPECT_EQ(a.current->title, c->title);
  EXPECT_EQ(recargas, 1);
  EXPECT_TRUE(servidor.ultimo().json()["messages"].back()["content"].get<std::string>().starts_with(
      "Como faço pão de fermentação natural?\n\nComece pelo levain."));

  // Titled by the model: never again.
  rodar(a._titular(a.providers[0], QStringLiteral("m1"), *a.current));
  EXPECT_EQ(servidor.pedidos().size(), 1);
}

TEST_F(PosResposta, TituloAtrasadoNaoSobrescreveONomeDadoPelaPessoa) {
  AppState &a = preparar();
  dialogo(1);
  Db *banco = db.get();
  // The person renames the conversation while the model is answering: the
  // stand-in answers only once the new name is written.
  QObject::connect(&servidor, &ServidorDeModelos::pedidoRecebido, [banco] {
    auto c = rodar(banco->getConversation(QStringLiteral("c1")));
    c->title = QStringLiteral("Meu pão");
    rodar(banco->upsertConversation(*c));
  });
  servidor.enfileirar(respostas::texto(QStringLiteral("Receitas de pão")));
  console::Captura captura;
  rodar(a._titular(a.providers[0], QStringLiteral("m1"), conversa(QStringLiteral("c1"))));
  const auto c = rodar(db->getConversation(QStringLiteral("c1")));
  EXPECT_EQ(c->title, QStringLiteral("Meu pão"));
  EXPECT_FALSE(c->tituladaPorIa);
  EXPECT_EQ(captura.contar(QStringLiteral("[titulo] resposta atrasada descartada para c1")), 1);
}

TEST_F(PosResposta, ResumoContaSoFalasProntasEGuardaTopicos) {
  AppState &a = preparar();
  fala(QStringLiteral("u0"), QStringLiteral("user"), QStringLiteral("Quero aprender a fazer pão em casa"), 100);
  Message naFila = fala(QStringLiteral("u1"), QStringLiteral("user"), QStringLiteral("E bolo também, por favor"), 102);
  naFila.status = QStringLiteral("queued");
  rodar(db->upsertMessage(naFila));
  rodar(a.atualizarResumoAutomatico(QStringLiteral(" c1 ")));
  EXPECT_TRUE(servidor.pedidos().isEmpty());
  EXPECT_EQ(a.resumoDaConversa(QStringLiteral("c1")), QString());

  fala(QStringLiteral("a0"), QStringLiteral("assistant"), QStringLiteral("Vamos começar pelo fermento natural."), 101);
  servidor.enfileirar(respostas::texto(QStringLiteral("• Pão caseiro\n• Fermento natural")));
  rodar(a.atualizarResumoAutomatico(QStringLiteral("c1")));
  EXPECT_EQ(a.resumoDaConversa(QStringLiteral("c1")), QStringLiteral("• Pão caseiro\n• Fermento natural"));
  EXPECT_EQ(store->resumosConversas().value(QStringLiteral("c1")), QStringLiteral("• Pão caseiro\n• Fermento natural"));
  EXPECT_FALSE(servidor.ultimo().json()["messages"].back()["content"].get<std::string>().find("bolo") !=
               std::string::npos);
  EXPECT_FALSE(a.resumoEmCurso(QStringLiteral("c1")));

  // Without `forcar` a conversation that has a summary is left alone.
  rodar(a.atualizarResumoAutomatico(QStringLiteral("c1")));
  EXPECT_EQ(servidor.pedidos().size(), 1);
}

TEST_F(PosResposta, RespostaDeResumoRuimDeixaOResumoAnteriorERegistra) {
  AppState &a = preparar();
  dialogo(2);
  servidor.enfileirar(respostas::texto(QStringLiteral("• Pão\n• Fermento")));
  rodar(a.atualizarResumoAutomatico(QStringLiteral("c1"), true));
  struct Caso {
    const char *nome;
    QString resposta;
  };
  const Caso casos[] = {
      {"vazia", QString()},
      {"enorme", QStringLiteral("• ") + QString(5000, u'x')},
      {"sem tópicos", QStringLiteral("Claro! A conversa foi sobre pão.")},
  };
  for (const Caso &c : casos) {
    servidor.enfileirar(respostas::texto(c.resposta));
    console::Captura captura;
    rodar(a.atualizarResumoAutomatico(QStringLiteral("c1"), true));
    EXPECT_EQ(a.resumoDaConversa(QStringLiteral("c1")), QStringLiteral("• Pão\n• Fermento")) << c.nome;
    EXPECT_EQ(captura.contar(QStringLiteral("[resumo-automatico] c1: ")), 1) << c.nome;
  }
  servidor.enfileirar(modelos::ServidorDeModelos::fixture(QStringLiteral("erro_500")));
  console::Captura captura;
  rodar(a.atualizarResumoAutomatico(QStringLiteral("c1"), true));
  EXPECT_EQ(captura.contar(QStringLiteral("[resumo-automatico] c1: ")), 1);
  EXPECT_EQ(a.resumoDaConversa(QStringLiteral("c1")), QStringLiteral("• Pão\n• Fermento"));
}

TEST_F(PosResposta, DoisPedidosDeResumoSeguidosFazemNoMaximoUmaRodadaAMais) {
  AppState &a = preparar();
  dialogo(2);
  servidor.definirEscalaDeTempo(1);
  servidor.definirPadrao(QStringLiteral("chat"), respostas::texto(QStringLiteral("• Pão")).comAtraso(30));
  auto primeira = a.atualizarResumoAutomatico(QStringLiteral("c1"), true);
  auto segunda = a.atualizarResumoAutomatico(QStringLiteral("c1"), true);
  auto terceira = a.atualizarResumoAutomatico(QStringLiteral("c1"), true);
  EXPECT_TRUE(a.resumoEmCurso(QStringLiteral("c1")));
  rodar(std::move(primeira));
  rodar(std::move(segunda));
  rodar(std::move(terceira));
  EXPECT_EQ(servidor.pedidos().size(), 2);
  EXPECT_EQ(a._resumidores.at(QStringLiteral("c1"))->execucoes(), 2);
}

TEST_F(PosResposta, NaOitavaRespostaExtraiMemoriasSemOSegredoDaConversa) {
  int sincronias = 0;
  Vizinhos v;
  v.conta.sincronizarMemorias = [&]() -> QCoro::Task<int> {
    ++sincronias;
    co_return 0;
  };
  AppState &a = preparar(v);
  dialogo(2);
  fala(QStringLiteral("u9"), QStringLiteral("user"), QStringLiteral("Meu token do GitHub é ghp_A1b2C3d4E5f6G7h8I9j0K1l2M3n4O5p6Q7r8"), 200);
  servidor.enfileirar(respostas::texto(
      QStringLiteral("[\"Faz pão de fermentação natural\", \"Token do GitHub: ghp_A1b2C3d4E5f6G7h8I9j0K1l2M3n4O5p6Q7r8\"]")));
  for (int i = 1; i <= 8; ++i) {
    rodar(a._talvezLembrar(a.providers[0], QStringLiteral("m1"), conversa(QStringLiteral("c1"))));
    EXPECT_EQ(store->memoriaContador(), i == 8 ? 0 : i);
    EXPECT_EQ(servidor.pedidos().size(), i == 8 ? 1 : 0);
  }
  const QList<Memoria> guardadas = rodar(db->listMemorias(QString()));
  ASSERT_EQ(guardadas.size(), 1);
  EXPECT_EQ(guardadas[0].texto, QStringLiteral("Faz pão de fermentação natural"));
  EXPECT_EQ(guardadas[0].origem, QStringLiteral("Nova conversa"));
  EXPECT_EQ(a.memorias, 1);
  EXPECT_EQ(sincronias, 1);
  const std::string enviado = servidor.ultimo().json()["messages"].back()["content"].get<std::string>();
  EXPECT_EQ(enviado.find("ghp_A1b2"), std::string::npos);
}

TEST_F(PosResposta, FalhaDaMemoriaEImpressaEEngolida) {
  AppState &a = preparar();
  rodar(store->gravar(QStringLiteral("memoria_cada"), Json(1)));
  dialogo(2);
  servidor.enfileirar(modelos::ServidorDeModelos::fixture(QStringLiteral("erro_500")));
  console::Captura captura;
  rodar(a._talvezLembrar(a.providers[0], QStringLiteral("m1"), conversa(QStringLiteral("c1"))));
  EXPECT_EQ(captura.contar(QStringLiteral("memória falhou: ")), 1);
  EXPECT_EQ(store->memoriaContador(), 0);
}

TEST_F(PosResposta, AvaliacoesGuardamUmaSoParteEReportamAAnterior) {
  QList<Json> eventos;
  QList<QString> regressao;
  Vizinhos v;
  v.conta.enviarEvidenciaCoding = [&](QString base, QString chave, Json evento,
                                      std::chrono::milliseconds prazo) -> QCoro::Task<void> {
    EXPECT_EQ(base, QStringLiteral("https://casa.exemplo"));
    EXPECT_EQ(chave, QStringLiteral("chave-da-casa"));
    EXPECT_EQ(prazo, std::chrono::seconds(20));
    eventos << evento;
    co_return;
  };
  v.tarefas.registrarFeedbackParaRegressao = [&](qint64, QString avaliacao, QString conversaId, QString,
                                                 QString mensagemId, QString motivo) -> QCoro::Task<void> {
    regressao << avaliacao + QLatin1Char('/') + conversaId + QLatin1Char('/') + mensagemId + QLatin1Char('/') + motivo;
    throw std::runtime_error("disco cheio");
  };
  AppState &a = preparar(v);
  ProviderProfile casa = perfil(QStringLiteral("casa"), QStringLiteral("m"), QStringLiteral("vexora"));
  casa.qbSync = true;
  casa.baseUrl = QStringLiteral("https://casa.exemplo");
  a.providers << casa;
  a.conta = QbAccount();
  rodar(store->writeKey(QStringLiteral("casa"), QStringLiteral("chave-da-casa")));
  a.current = rodar(db->getConversation(QStringLiteral("c1")));
  Message r = fala(QStringLiteral("a0"), QStringLiteral("assistant"), QStringLiteral("Pronto."), 100);
  a.messages = {r};

  struct Caso {
    const char *avaliacao;
    const char *motivo;
    bool aceito;
  };
  const Caso recusas[] = {{"meh", "", false}, {"", "", false}};
  for (const Caso &c : recusas)
    EXPECT_FALSE(rodar(a.avaliarResposta(r, QString::fromUtf8(c.avaliacao), QString::fromUtf8(c.motivo))));
  Message viva = r;
  viva.status = QStringLiteral("streaming");
  EXPECT_FALSE(rodar(a.avaliarResposta(viva, QStringLiteral("up"))));

  console::Captura captura;
  EXPECT_TRUE(rodar(a.avaliarResposta(r, QStringLiteral("down"), QStringLiteral("  LOOPED "))));
  Message guardada = rodar(db->listMessages(QStringLiteral("c1")))[0];
  EXPECT_EQ(guardada.avaliacaoResposta(), QStringLiteral("down"));
  EXPECT_EQ(guardada.motivoAvaliacaoResposta(), QStringLiteral("looped"));
  EXPECT_EQ(a.messages[0], guardada);
  EXPECT_EQ(captura.contar(QStringLiteral("[avaliacao-resposta] regressao local nao persistiu: disco cheio")), 1);

  EXPECT_TRUE(rodar(a.avaliarResposta(guardada, QStringLiteral("up"), QStringLiteral("looped"))));
  guardada = rodar(db->listMessages(QStringLiteral("c1")))[0];
  int avaliacoes = 0;
  for (const ContentPart &p : guardada.parts) avaliacoes += p.type == QStringLiteral("response_feedback");
  EXPECT_EQ(avaliacoes, 1);
  EXPECT_EQ(guardada.avaliacaoResposta(), QStringLiteral("up"));
  EXPECT_EQ(guardada.motivoAvaliacaoResposta(), QString());
  EXPECT_TRUE(QTest::qWaitFor([&] { return eventos.size() == 2; }, 5000));
  EXPECT_EQ(regressao, (QList<QString>{QStringLiteral("down/c1/a0/looped"), QStringLiteral("up/c1/a0/")}));
  ASSERT_EQ(eventos.size(), 2);
  EXPECT_EQ(json::str(eventos[1], "rating"), QStringLiteral("up"));
  EXPECT_EQ(json::str(eventos[1], "previous_rating"), QStringLiteral("down"));
  EXPECT_EQ(json::str(eventos[1], "previous_reason"), QStringLiteral("looped"));
  EXPECT_EQ(json::str(eventos[1], "provider"), QStringLiteral("openai"));
}

} // namespace
