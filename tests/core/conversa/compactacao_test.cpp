/*
 * Tests how the application state works out a model's context window, measures how much of it a
 * conversation uses and folds old messages into a summary. Each test builds its state through
 * preparar, and most then store and open a conversation through historia. The model is a local
 * server that hands out queued answers and records the requests it gets, so a test can tell a
 * refusal from a call that returned nothing useful. Queue length and emitted events travel through
 * fixture members that the state's callbacks reach by pointer.
 */
#include "com_estado.h"

#include "data/base/console.h"
#include "support/respostas_do_modelo.h"
#include "tools/modelos/servidor_de_modelos.h"

#include <gtest/gtest.h>

using modelos::ServidorDeModelos;

namespace {

class Compactacao : public ComEstado {
protected:
  void SetUp() override {
    ComEstado::SetUp();
    ASSERT_TRUE(servidor.iniciar());
  }

  // The house provider with a window of 1000 tokens for "m1".
  AppState &preparar(Vizinhos v = {}) {
    // Reads fila at call time, so a test can change the queue length after the state has been
    // built.
    v.motor.tamanhoDaFila = [this](QString) { return fila; };
    v.extensoes.emitirEvento = [this](QString tipo, QString conversaId, Json dados, QString,
                                      QString) -> QCoro::Task<void> {
      // Flattened to type/conversation/count, so one list comparison checks the values and also
      // how many events were sent.
      eventos << tipo + QLatin1Char('/') + conversaId + QLatin1Char('/') + QString::number(json::inteiro(dados, "mensagens"));
      co_return;
    };
    AppState &a = criar(std::move(v));
    ProviderProfile p = perfil(QStringLiteral("p1"), QStringLiteral("m1"));
    p.builtin = true;
    p.baseUrl = servidor.urlV1();
    // The window is text nested under meta, yet the usage tests count with it as the number 1000.
    p.modelInfo = Json{{"m1", {{"meta", {{"n_ctx", "1000"}}}}}};
    a.providers = {p};
    rodar(db->upsertConversation(conversa(QStringLiteral("c1"))));
    return a;
  }

  // `n` messages of `tamanho` characters each, stored, the conversation open.
  void historia(AppState &a, int n, int tamanho) {
    // Ids are zero-padded (m00, m01) so sorting them as text keeps the order of writing. Roles
    // alternate from the user on, and times rise from 100, so m03 carries 103.
    for (int i = 0; i < n; ++i) {
      Message m;
      m.id = QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0'));
      m.conversationId = QStringLiteral("c1");
      m.role = i % 2 ? QStringLiteral("assistant") : QStringLiteral("user");
      m.parts << ContentPart::text(QString(tamanho, QChar(u'a' + i)));
      m.createdAt = m.updatedAt = 100 + i;
      rodar(db->upsertMessage(m));
    }
    // Opening comes after the writes because the tests read a.messages straight afterwards.
    rodar(a.openConversation(QStringLiteral("c1")));
  }

  ServidorDeModelos servidor;
  QStringList eventos;
  int fila = 0;
};

TEST_F(Compactacao, JanelaDoModeloVemDaInformacaoDoProvedorDaCasa) {
  AppState &a = preparar();
  struct Caso {
    const char *nome;
    Json info;
    std::optional<qint64> janela;
  };
  // An unusable value passes the turn to the next candidate: a context_window of 0 falls through
  // to limits and gives 32000, and 1e300, which no qint64 can hold, falls through to
  // context_length and gives 8192. With no candidate left the result is nullopt, not 0.
  const Caso casos[] = {
      {"context_window", Json{{"context_window", 128000}}, 128000},
      {"context_length real truncado", Json{{"context_length", 4096.9}}, 4096},
      {"limits", Json{{"context_window", 0}, {"limits", {{"context_window", 32000}}}}, 32000},
      {"meta n_ctx em texto", Json{{"meta", {{"n_ctx", "8192"}}}}, 8192},
      {"ilegível", Json{{"context_window", "muito"}}, std::nullopt},
      {"fora do alcance", Json{{"context_window", 1e300}, {"context_length", 8192}}, 8192},
      {"não é mapa", Json("x"), std::nullopt},
  };
  for (const Caso &c : casos) {
    a.providers[0].modelInfo = Json{{"m1", c.info}};
    // The spaces around the name check that the lookup trims it.
    EXPECT_EQ(a.janelaContextoDoModelo(QStringLiteral(" m1 ")), c.janela) << c.nome;
  }
  a.providers[0].modelInfo = Json{{"vexora-qb", {{"context_window", 10}}}, {"m2", {{"forca_qb", true}}}};
  EXPECT_TRUE(a.modeloGerenciaOProprioContexto(QStringLiteral("m2")));
  // The key is stored in lower case, so this match has to ignore case.
  EXPECT_TRUE(a.modeloGerenciaOProprioContexto(QStringLiteral("Vexora-QB")));
  EXPECT_FALSE(a.modeloGerenciaOProprioContexto(QStringLiteral("m1")));

  // Another maker's provider: no window, never self-managed.
  a.providers[0].builtin = false;
  // The entry with a window of 10 is still in modelInfo; clearing builtin is enough to hide it.
  EXPECT_EQ(a.janelaContextoDoModelo(QStringLiteral("vexora-qb")), std::nullopt);
  EXPECT_FALSE(a.modeloGerenciaOProprioContexto(QStringLiteral("vexora-qb")));
  const UsoDoContextoDetalhado u = a.usoContextoDetalhadoDe({});
  // Without a window there is nothing to divide by, so the fraction and the free tokens stay at
  // zero.
  EXPECT_EQ(u.fracao, 0);
  EXPECT_EQ(u.tokensLivres, 0);
}

TEST_F(Compactacao, UsoMedidoPeloProvedorAbsorveADiferencaNasInstrucoes) {
  AppState &a = preparar();
  historia(a, 4, 34);  // 10 tokens each
  QList<Message> lista = a.messages;
  lista[3].tokensIn = 300;
  // A queued copy has not been sent yet, so it adds neither to the message count nor to the
  // history tokens, although the list now holds five entries.
  Message naFila = lista[0];
  naFila.id = QStringLiteral("fila");
  naFila.status = QStringLiteral("queued");
  lista << naFila;
  const UsoDoContextoDetalhado u = a.usoContextoDetalhadoDe(lista);
  EXPECT_TRUE(u.medido);
  EXPECT_EQ(u.totalMensagens, 4);
  EXPECT_EQ(u.tokensDoHistorico, 40);
  // The measured 300 less the 40 estimated for the history leaves 260, which goes to the
  // instructions so that the parts add up to the total.
  EXPECT_EQ(u.tokensDasInstrucoes, 260);
  EXPECT_EQ(u.tokensUsados, 300);
  EXPECT_EQ(u.janela, 1000);
  EXPECT_DOUBLE_EQ(u.fracao, 0.3);
  EXPECT_EQ(u.tokensLivres, 700);
}

TEST_F(Compactacao, CompactaSoQuandoOResumoDevolveEspaco) {
  AppState &a = preparar();
  historia(a, 8, 34);  // 80 tokens of history in a window of 1000
  QList<Message> lista = a.messages;
  lista[7].tokensIn = 900;  // the provider measured a prompt of 90%
  a.messages = lista;
  console::Captura captura;
  rodar(a._compactarSePreciso(*a.current, a.providers[0], QStringLiteral("m1")));
  EXPECT_TRUE(servidor.pedidos().isEmpty());
  // Fullness alone does not start a compaction: 820 of the 900 tokens lie outside the history, and
  // a summary could not shrink them. The refusal is logged once and costs no model request.
  EXPECT_EQ(captura.contar(QStringLiteral("[contexto] janela em 900/1000, mas só 80 sai no resumo — não devolveria "
                                          "espaço; não compactei.")),
            1);
  EXPECT_FALSE(a.compactando);
}

TEST_F(Compactacao, CompactacaoDeixaResumoEMaisNovasEUmaMensagemEscritaNoMeioSobrevive) {
  AppState &a = preparar();
  historia(a, 10, 340);  // 1000 tokens: the window is full
  Db *banco = db.get();
  QObject::connect(&servidor, &ServidorDeModelos::pedidoRecebido, [banco] {
    // Another window writes a message in the very millisecond of the last
    // message being folded.
    Message m;
    m.id = QStringLiteral("no-meio");
    m.conversationId = QStringLiteral("c1");
    m.role = QStringLiteral("user");
    m.parts << ContentPart::text(QStringLiteral("escrita durante o resumo"));
    m.createdAt = m.updatedAt = 103;
    // The values go in as parameters, not captures: a coroutine keeps its parameters in its own
    // frame, while the lambda object dies at the end of this statement.
    [](Db *b, Message m) -> QCoro::Task<void> { co_await b->upsertMessage(m); }(banco, m);
  });
  servidor.enfileirar(respostas::texto(QStringLiteral("- o começo da conversa")));
  bool viuCompactando = false;
  // Latches the flag on each change signal, since it is already down again when the call returns.
  QObject::connect(&a, &AppState::mudou, [&] { viuCompactando = viuCompactando || a.compactando; });
  rodar(a._compactarSePreciso(*a.current, a.providers[0], QStringLiteral("m1")));
  EXPECT_TRUE(viuCompactando);
  EXPECT_FALSE(a.compactando);

  // What the next turn sends: the summary and every message not folded.
  QStringList vivas;
  QString resumo;
  for (const Message &m : a.messages) {
    if (m.role == QStringLiteral("summary")) resumo = m.text();
    else if (!m.compacted) vivas << m.id;
  }
  EXPECT_EQ(resumo, QStringLiteral("- o começo da conversa"));
  vivas.sort();
  // m00 to m03 were folded. The late message shares the time 103 with m03, so a cut made by time
  // alone would have lost it.
  EXPECT_EQ(vivas, (QStringList{QStringLiteral("m04"), QStringLiteral("m05"), QStringLiteral("m06"), QStringLiteral("m07"),
                                QStringLiteral("m08"), QStringLiteral("m09"), QStringLiteral("no-meio")}));
  // Twelve is the ten original messages, the late one and the summary.
  EXPECT_EQ(eventos, QStringList{QStringLiteral("compactacao/c1/12")});
}

TEST_F(Compactacao, ResumirAgoraRecusaSemChamarOModelo) {
  AppState &a = preparar();
  historia(a, 10, 40);
  struct Caso {
    const char *nome;
    std::function<void()> preparar;
    std::function<void()> desfazer;
  };
  // Each case sets one blocking condition and undoes it afterwards, so the next case fails for its
  // own reason only.
  const Caso casos[] = {
      {"resposta em curso", [&] { a._sessaoDe(QStringLiteral("c1")).gerando = true; },
       [&] { a._sessaoDe(QStringLiteral("c1")).gerando = false; }},
      {"outra compactação", [&] { a.compactando = true; }, [&] { a.compactando = false; }},
      {"fila esperando", [&] { fila = 1; }, [&] { fila = 0; }},
  };
  for (const Caso &c : casos) {
    c.preparar();
    EXPECT_FALSE(rodar(a.compactarAgora())) << c.nome;
    c.desfazer();
  }
  EXPECT_TRUE(servidor.pedidos().isEmpty());

  // An empty summary is a failure, and it must leave the state free for the next attempt, which
  // succeeds.
  servidor.enfileirar(respostas::texto(QString()));
  EXPECT_FALSE(rodar(a.compactarAgora()));
  servidor.enfileirar(respostas::texto(QStringLiteral("- resumo")));
  EXPECT_TRUE(rodar(a.compactarAgora()));
  EXPECT_TRUE(std::any_of(a.messages.begin(), a.messages.end(),
                          [](const Message &m) { return m.role == QStringLiteral("summary"); }));
  EXPECT_FALSE(a.compactando);
}

} // namespace
