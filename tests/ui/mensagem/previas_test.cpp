// The link-preview cache over the real service client and the service's
// loopback stand-in.
#include "impressao.h"
#include "sync/qb_sync.h"
#include "support/rodar.h"
#include "tools/servico/servico_falso.h"
#include "ui/mensagem/previas_de_link.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {
QString u(const char *s) { return QString::fromUtf8(s); }

class Previas : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(servico.ouvir(), 0);
    PreviasDeLink::instance().limpar();
    // The cache is one instance shared by the whole process, so its fetch function is kept here
    // and put back in TearDown. The replacement captures this fixture and must not stay behind.
    _antes = PreviasDeLink::instance().pedir;
    PreviasDeLink::instance().pedir = [this](QString e) -> QCoro::Task<std::optional<Json>> {
      // The key is read on each fetch, so a test can change it midway. The client is a local of
      // the coroutine and therefore stays alive across the co_await.
      QbSync qb(servico.baseUrl() + QStringLiteral("/v1"), chave, std::chrono::seconds(8));
      try {
        const Json j = co_await qb.previaDeLink(e);
        co_return j;
      } catch (...) {
        // Whatever the client throws becomes an empty result, so a failed fetch reaches the cache
        // as a value and not as an exception.
        co_return std::nullopt;
      }
    };
  }
  void TearDown() override {
    PreviasDeLink::instance().pedir = _antes;
    PreviasDeLink::instance().limpar();
  }
  static bool esperar(const std::shared_ptr<BuscaDePrevia> &b) {
    // The wait keeps the event loop turning, which the network replies need to arrive; after 10
    // seconds it gives up and answers false.
    return QTest::qWaitFor([&] { return b->pronta; }, 10000);
  }
  ServicoFalso servico;
  QString chave = QStringLiteral("chave-da-casa");

private:
  std::function<QCoro::Task<std::optional<Json>>(QString)> _antes;
};
} // namespace

TEST_F(Previas, UmPedidoPorEnderecoEFalhaEsquecida) {
  const QString a = u("https://www.Exemplo.com/p?q=1&r=é");
  servico.previas[a] = {200, R"({"host":"  ","title":" Título ","site_name":"Exemplo","image":"https://x/y.png",
                                 "icon":"data:image/png;base64,aGVsbG8="})"};
  auto b1 = PreviasDeLink::instance().buscar(a);
  auto b2 = PreviasDeLink::instance().buscar(a);
  EXPECT_EQ(b1, b2);  // a second card while pending shares the fetch
  ASSERT_TRUE(esperar(b1));
  ASSERT_TRUE(b1->previa);
  EXPECT_EQ(b1->previa->host, u("exemplo.com"));
  EXPECT_EQ(b1->previa->titulo, u("Título"));
  EXPECT_FALSE(b1->previa->imagem);  // a web address is no picture
  EXPECT_EQ(b1->previa->icone, QByteArray("hello"));
  EXPECT_TRUE(b1->previa->rica());
  EXPECT_EQ(PreviasDeLink::instance().buscar(a), b1);
  EXPECT_EQ(servico.pedidosDePrevia, QStringList{a});

  const QString falha = u("https://falha.org/");
  auto f = PreviasDeLink::instance().buscar(falha);
  ASSERT_TRUE(esperar(f));
  EXPECT_FALSE(f->previa);
  // A failure leaves the cache, though the caller can still read it through its shared pointer.
  // The next search therefore asks the service again, giving two requests below.
  EXPECT_FALSE(PreviasDeLink::instance().temEntrada(falha));
  auto f2 = PreviasDeLink::instance().buscar(falha);
  ASSERT_TRUE(esperar(f2));
  EXPECT_EQ(servico.pedidosDePrevia.count(falha), 2);
}

TEST_F(Previas, SemChaveOuRespostaRuimFicaSimples) {
  const QString a = u("https://a.com/");
  servico.previas[a] = {200, "não é json"};
  const QString grande = u("https://b.com/");
  // The title alone takes 10 << 20 = 10,485,760 bytes, so the whole body is a little over 10 MiB
  // and yields no preview.
  servico.previas[grande] = {200, "{\"title\":\"" + QByteArray(10 << 20, 'x') + "\"}"};
  const QString foto = u("https://c.com/");
  // (5 << 19) / 3 * 4 gives 3,495,252 base64 characters, a multiple of four that needs no padding
  // and decodes to 2,621,439 bytes, about 2.5 MiB. Only the picture is refused; the preview itself
  // survives.
  servico.previas[foto] = {200, "{\"image\":\"data:image/png;base64," + QByteArray((5 << 19) / 3 * 4, 'A') + "\"}"};
  for (const QString &e : {a, grande}) {
    auto b = PreviasDeLink::instance().buscar(e);
    ASSERT_TRUE(esperar(b));
    EXPECT_FALSE(b->previa) << e.toStdString();
  }
  auto c = PreviasDeLink::instance().buscar(foto);
  ASSERT_TRUE(esperar(c));
  ASSERT_TRUE(c->previa);
  EXPECT_FALSE(c->previa->imagem);  // over 2 MiB: no picture
  EXPECT_FALSE(c->previa->rica());
  chave.clear();
  auto d = PreviasDeLink::instance().buscar(u("https://d.com/"));
  ASSERT_TRUE(esperar(d));
  EXPECT_FALSE(d->previa);
  // Without a key the fetch fails before any request reaches the service.
  EXPECT_FALSE(servico.pedidosDePrevia.contains(u("https://d.com/")));
}

TEST(PreviasDeLink, DuzentasEntradasSaiAMaisAntiga) {
  PreviasDeLink &p = PreviasDeLink::instance();
  const auto antes = p.pedir;
  p.limpar();
  int pedidos = 0;
  p.pedir = [&](QString) -> QCoro::Task<std::optional<Json>> {
    ++pedidos;
    co_return Json{{"title", "t"}};
  };
  // The bound is inclusive, so one address more than the maximum goes in and the first, s0, has to
  // leave.
  for (int i = 0; i <= PreviasDeLink::maximo; ++i) p.buscar(QStringLiteral("https://s%1.com/").arg(i));
  EXPECT_TRUE(QTest::qWaitFor([&] { return pedidos == PreviasDeLink::maximo + 1; }, 5000));
  EXPECT_EQ(p.entradas(), PreviasDeLink::maximo);
  EXPECT_FALSE(p.temEntrada(u("https://s0.com/")));
  EXPECT_TRUE(p.temEntrada(u("https://s1.com/")));
  // The card: a label equal to the address gives no title.
  ModeloDaPrevia m;
  m.setProperty("rotulo", u("https://s5.com/"));
  // This address is still cached from the loop above, so the state can be checked without waiting.
  m.setEndereco(u("https://s5.com/"));
  EXPECT_EQ(m.estado(), u("link-previa-rica"));
  ModeloDaPrevia n;
  p.pedir = [](QString) -> QCoro::Task<std::optional<Json>> { co_return std::nullopt; };
  n.setProperty("rotulo", u("https://www.Nada.com/x"));
  n.setEndereco(u("https://www.Nada.com/x"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return n.estado() == u"link-previa-simples"; }, 5000));
  EXPECT_EQ(n.titulo(), QString());
  EXPECT_EQ(n.linhaDoHost(), u("nada.com"));
  p.pedir = antes;
  p.limpar();
}
