// The service client against the account service's stateful stand-in: every
// endpoint row as the service logs it, conditional writes against its
// revisions, and its event stream read live.
#include "llm/llm_exception.h"
#include "support/rodar.h"
#include "sync/linhas_dos_pontos.h"
#include "sync/qb_sync.h"
#include "tools/servico/servico_da_conta.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with its own service and one
// account, whose key is `chave`. A failed assertion in SetUp skips the test body.
class ContraOServico : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(servico.ouvir(), 0);
    chave = servico.criarConta(QStringLiteral("ana@exemplo.test"), QStringLiteral("senha-1"), QStringLiteral("Ana"));
    ASSERT_FALSE(chave.isEmpty());
  }
  ServicoDaConta servico;
  QString chave;
};

} // namespace

TEST_F(ContraOServico, CadaLinhaComoOServicoARecebe) {
  // The administration rows need the role.
  servico.definirPapel(chave, QStringLiteral("admin"));
  QbSync qb(servico.baseUrl(), chave);
  for (const pontos::Linha &l : pontos::linhas()) {
    // The cloud-SSH rows belong to another stand-in.
    if (l.alvo.startsWith('!')) continue;
    // Emptied per row, so that the single request expected below can only be this row's.
    servico.limparPedidos();
    // Deleting the account asks for its password, which these rows lack.
    const bool semSenha = QByteArray(l.nome).startsWith("excluirConta");
    try {
      rodar(l.chamar(qb));
    } catch (const LlmException &e) {
      // Rows on ids the account does not hold are refused; the request is
      // what this table checks.
      if (!semSenha) EXPECT_NE(e.tipo, QStringLiteral("invalid_credentials")) << l.nome;
    }
    // Read after a refusal as well as after a success. Exactly one entry means the client neither
    // retried nor sent a helper request of its own.
    const QList<ServicoDaConta::Pedido> pedidos = servico.pedidos();
    ASSERT_EQ(pedidos.size(), 1) << l.nome;
    const ServicoDaConta::Pedido &p = pedidos[0];
    EXPECT_EQ(p.metodo, l.metodo) << l.nome;
    EXPECT_EQ(p.alvo, "/v1" + l.alvo) << l.nome;
    EXPECT_EQ(p.corpo, l.corpo) << l.nome;
    // Compared on each row, so a condition sent where the row expects none fails too.
    EXPECT_EQ(p.cabecalho("If-Match"), l.ifMatch) << l.nome;
    EXPECT_EQ(p.cabecalho("Authorization"), "Bearer " + chave.toUtf8()) << l.nome;
    if (!semSenha) EXPECT_NE(p.status, 401) << l.nome;
  }
}

TEST_F(ContraOServico, EscritasCondicionaisERecusas) {
  const QString id = servico.outroAparelhoCriaConversa(chave, QStringLiteral("Primeira"));
  QbSync qb(servico.baseUrl(), chave);
  const QbConversation c = rodar(qb.get(id));
  EXPECT_EQ(c.title, QStringLiteral("Primeira"));
  ASSERT_GE(c.revision, 1);
  const QbConversation renomeada = rodar(qb.rename(id, QStringLiteral("Segunda"), c.revision));
  EXPECT_GT(renomeada.revision, c.revision);
  try {
    // Reuses the revision from the first read, which the rename above has outdated: if that read
    // gave 1 and the rename made it 2, a write conditioned on 1 must be refused.
    rodar(qb.rename(id, QStringLiteral("Terceira"), c.revision));
    FAIL();
  } catch (const LlmException &e) {
    EXPECT_EQ(e.status, 409);
    EXPECT_EQ(e.mensagem, QbSync::kConflito);
    EXPECT_EQ(e.tipo, QStringLiteral("conflict"));
  }
  // The list shows that the refused rename changed nothing: the title is still the second one.
  const QbPage pagina = rodar(qb.list());
  ASSERT_EQ(pagina.conversations.size(), 1);
  EXPECT_EQ(pagina.conversations[0].title, QStringLiteral("Segunda"));

  const QbAccount conta = rodar(qb.me());
  EXPECT_EQ(conta.email, QStringLiteral("ana@exemplo.test"));
  EXPECT_EQ(rodar(qb.sondarConta()), QbContaDisponibilidade::disponivel);
  // A key the service does not know comes back as a value of the probe, not as an exception, which
  // `rodar` would rethrow here.
  QbSync errada(servico.baseUrl(), QStringLiteral("vx-00000000000000000000000000000000"));
  EXPECT_EQ(rodar(errada.sondarConta()), QbContaDisponibilidade::recusada);

  // Signing in needs no key, only the address and password, and must give back the key the account
  // already has.
  const QbSessao sessao = rodar(QbSync::conta(servico.baseUrl(),
                                              Json{{"email", "ana@exemplo.test"}, {"password", "senha-1"}},
                                              QStringLiteral("signin")));
  EXPECT_EQ(sessao.apiKey, chave);
  EXPECT_THROW(rodar(QbSync::conta(servico.baseUrl(), Json{{"email", "ana@exemplo.test"}, {"password", "x"}},
                                   QStringLiteral("signin"))),
               LlmException);
  // No account has this address, yet the call must end without throwing, and the service must
  // still have noted the request.
  rodar(QbSync::esqueciSenha(servico.baseUrl(), QStringLiteral("ninguem@exemplo.test")));
  EXPECT_TRUE(servico.senhasEsquecidas().contains(QStringLiteral("ninguem@exemplo.test")));

  // Skills and devices as the settings and skills screens use them.
  rodar(qb.ligarHabilidade(QStringLiteral("planilhas"), true));
  const Json habilidades = rodar(qb.habilidades());
  bool ligada = false;
  // Looks through each array in the answer, so the check does not depend on which list holds the
  // skill.
  for (const auto &[chaveDaLista, lista] : habilidades.items())
    if (lista.is_array())
      for (const Json &h : lista)
        if (json::str(h, "id") == QStringLiteral("planilhas")) ligada = json::booleano(h, "ligada");
  EXPECT_TRUE(ligada) << json::texto(habilidades);
  rodar(qb.registrarUsoDeRecurso(QStringLiteral("loja_instalou")));
  EXPECT_EQ(servico.recursosUsados(chave).value(QStringLiteral("loja_instalou")).toInt(), 1);
  servico.outroAparelhoRegistraSessao(chave, QStringLiteral("ap-2"), QStringLiteral("Notebook"), QStringLiteral("linux"));
  const Json sessoes = rodar(qb.sessoes(QStringLiteral("ap-1")));
  ASSERT_TRUE(sessoes.contains("data"));
  // Counted just before the removal, so the check holds however many sessions the account has by
  // now.
  const qsizetype antes = servico.sessoes(chave).size();
  rodar(qb.esquecerSessao(QStringLiteral("ap-2")));
  EXPECT_EQ(servico.sessoes(chave).size(), antes - 1);
}

TEST_F(ContraOServico, EventosAoVivo) {
  QbSync qb(servico.baseUrl(), chave);
  // Created before the stream is read from cursor 0, so it has to arrive as the first change after
  // "ready".
  const QString antigo = servico.outroAparelhoCriaConversa(chave, QStringLiteral("Antes"));
  auto g = qb.eventos(0);
  std::vector<QbEvent> vistos;
  QString novo;
  // The coroutine uses the lambda's captures, so the lambda is kept in a named variable that
  // outlives the run.
  auto ler = [&]() -> QCoro::Task<void> {
    auto it = co_await g.begin();
    while (it != g.end()) {
      vistos.push_back(*it);
      // Created only once the first event has arrived, so this conversation can reach the reader
      // only over the stream already open.
      if (vistos.size() == 1) novo = servico.outroAparelhoCriaConversa(chave, QStringLiteral("Depois"));
      // Leaves before advancing again, since a further step would wait for an event that nothing
      // here causes.
      if (vistos.size() == 3) co_return;
      co_await ++it;
    }
  };
  rodar(ler());
  ASSERT_EQ(vistos.size(), 3u);
  EXPECT_EQ(vistos[0].nome, QStringLiteral("ready"));
  EXPECT_EQ(vistos[1].nome, QStringLiteral("conversation.updated"));
  EXPECT_EQ(vistos[1].id(), antigo);
  EXPECT_EQ(vistos[2].id(), novo);
  EXPECT_GT(vistos[2].revision(), vistos[1].revision());
  // The last event carries the account's current cursor, so the reader has caught up with every
  // change.
  EXPECT_EQ(vistos[2].revision(), servico.cursor(chave));
}
