// A conversation's browser session and its panel's state over a page
// engine of the test's own: the eight-tab limit, which tab closing leaves
// active, the one installation try when the engine cannot start, the gate,
// the address field's text, and the page report as the model reads it.
#include "web_view_falso.h"

#include "data/base/json.h"
#include "support/rodar.h"
#include "ui/navegador/estado_do_navegador_painel.h"
#include "ui/navegador/sessao_de_navegador.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The member registry is separate from Navegadores::instance(), which the panels use. Tests that
// make a panel or ask the shared registry for a session therefore discard their conversation
// themselves at the end.
class Navegador : public ::testing::Test {
protected:
  void SetUp() override {
    // The real factory is saved before the fake takes its place, and TearDown puts it back for
    // later tests. Installing the fake also clears its script of failures, answers and counts, so
    // each test starts from zero.
    fabrica = ControleDeWebView::fabrica();
    WebViewFalso::instalar();
    ganchosDoNavegador() = GanchosDoNavegador();
    // No pause between an installation and the next attempt, so the retry test finishes within its
    // short waits.
    ganchosDoNavegador().esperaDepoisDaInstalacaoMs = 0;
  }
  void TearDown() override {
    ganchosDoNavegador() = GanchosDoNavegador();
    ControleDeWebView::fabrica() = fabrica;
  }
  // A panel's state as the QML panel makes it.
  std::unique_ptr<EstadoDoNavegadorPainel> painel(const QString &conversa) {
    // No QML engine builds this object, so the completion call is made by hand, after the
    // conversation id is set. The zero wait then lets pending events run before the caller looks
    // at the tab.
    auto p = std::make_unique<EstadoDoNavegadorPainel>();
    p->setConversaId(conversa);
    p->componentComplete();
    QTest::qWait(0);
    return p;
  }
  // The cast holds because the fixture's factory makes nothing but fakes; it must not be used on a
  // tab made by another factory.
  static WebViewFalso *vista(AbaDeNavegador *a) { return static_cast<WebViewFalso *>(a->controle()); }

  std::function<std::unique_ptr<ControleDeWebView>()> fabrica;
  Navegadores navegadores;
};

// Follows the active tab through the limit, closings before and at the active index, an index out
// of range, and the closing of the last tab.
TEST_F(Navegador, OitoAbasNoMaximoEFecharDeixaUmaAtivaCerta) {
  SessaoDeNavegador s;
  ASSERT_EQ(s.quantidade(), 1);
  EXPECT_EQ(s.ativa()->titulo(), QStringLiteral("Nova aba"));
  // A session is born with one tab, so seven more fill it. Each new tab becomes the active one,
  // which leaves the index at 7.
  for (int i = 1; i < SessaoDeNavegador::kMaximoDeAbas; ++i) EXPECT_TRUE(s.criarAba());
  EXPECT_EQ(s.indiceAtivo(), 7);
  EXPECT_FALSE(s.criarAba());
  EXPECT_EQ(s.quantidade(), 8);

  // The pointer is kept because closing an earlier tab shifts the indices: closing 1 moves the
  // active tab from 3 to 2, and comparing the index alone would not show that it is the same tab.
  AbaDeNavegador *terceira = s.aba(3);
  s.selecionar(3);
  s.fechar(1);  // before the active one: the same tab stays active
  EXPECT_EQ(s.ativa(), terceira);
  EXPECT_EQ(s.indiceAtivo(), 2);
  // Seven tabs are left here, so 6 is the last index; with nothing after it, the active one
  // becomes 5.
  s.selecionar(6);
  s.fechar(6);  // the active last one: the one before it
  EXPECT_EQ(s.indiceAtivo(), 5);
  // An index that does not exist is ignored: eight tabs less the two closed above are still six.
  s.fechar(42);
  EXPECT_EQ(s.quantidade(), 6);

  while (s.quantidade() > 1) s.fechar(0);
  // Kept to compare addresses and not read after the closing, since the tab it points to may be
  // gone by then.
  AbaDeNavegador *ultima = s.ativa();
  s.fechar(0);  // never none: a fresh tab takes its place
  ASSERT_EQ(s.quantidade(), 1);
  EXPECT_NE(s.ativa(), ultima);
  EXPECT_EQ(s.ativa()->titulo(), QStringLiteral("Nova aba"));
}

TEST_F(Navegador, UmaSessaoPorConversaEUmaAvulsa) {
  // Looking up a session must not create it; asking for it with de() does, and later calls return
  // the same one.
  EXPECT_EQ(navegadores.existente(QStringLiteral("c1")), nullptr);
  SessaoDeNavegador *c1 = navegadores.de(QStringLiteral("c1"));
  EXPECT_EQ(navegadores.de(QStringLiteral("c1")), c1);
  EXPECT_EQ(navegadores.existente(QStringLiteral("c1")), c1);
  // An empty id and one of blanks alone both lead to the session of "_avulsa", so a panel without
  // a conversation still has somewhere to keep its tabs.
  EXPECT_EQ(navegadores.de(QString()), navegadores.de(QStringLiteral("_avulsa")));
  EXPECT_EQ(navegadores.de(QStringLiteral("  ")), navegadores.de(QStringLiteral("_avulsa")));
  EXPECT_NE(navegadores.de(QStringLiteral("c2")), c1);

  // Watches that discarding an unknown id is silent, while discarding a real one signals exactly
  // once.
  QSignalSpy mudou(&navegadores, &Navegadores::mudou);
  navegadores.descartar(QStringLiteral("desconhecida"));
  EXPECT_EQ(mudou.count(), 0);
  navegadores.descartar(QStringLiteral("c1"));
  EXPECT_EQ(mudou.count(), 1);
  EXPECT_EQ(navegadores.existente(QStringLiteral("c1")), nullptr);
}

TEST_F(Navegador, EnderecoDoCampo) {
  // An address with http or https is kept apart from the trimmed blanks, and a dotted word without
  // spaces gets https. The rest becomes a search, including "localhost" without a scheme and a
  // javascript: text, which is thus never run. Reserved characters are percent-encoded: a bare
  // plus sign in a query could be read as a space, so "c++" becomes "c%2B%2B".
  const std::pair<const char *, const char *> casos[] = {
      {"", ""},
      {"  https://exemplo.com/a?b=1  ", "https://exemplo.com/a?b=1"},
      {"http://localhost:8080", "http://localhost:8080"},
      {"exemplo.com.br/caminho", "https://exemplo.com.br/caminho"},
      {"receita de bolo", "https://duckduckgo.com/?q=receita%20de%20bolo"},
      {"c++ & rust", "https://duckduckgo.com/?q=c%2B%2B%20%26%20rust"},
      {"localhost", "https://duckduckgo.com/?q=localhost"},
      {"javascript:alert(1)", "https://duckduckgo.com/?q=javascript%3Aalert%281%29"},
  };
  for (const auto &[texto, esperado] : casos)
    EXPECT_EQ(EstadoDoNavegadorPainel::normalizar(QString::fromUtf8(texto)), QString::fromUtf8(esperado)) << texto;
}

TEST_F(Navegador, PainelPreparaAAbaENavegaComAnotacao) {
  QList<std::pair<QString, QString>> anotados;
  // "perguntar" does not stop an address that the user enters in the field: the load below goes
  // ahead and is noted.
  ganchosDoNavegador().permissao = [] { return QStringLiteral("perguntar"); };
  ganchosDoNavegador().anotar = [&](QString d, QString r) { anotados.append({d, r}); };
  auto p = painel(QStringLiteral("c1"));
  SessaoDeNavegador *s = p->sessao();
  ASSERT_EQ(s, Navegadores::instance().de(QStringLiteral("c1")));
  ASSERT_TRUE(p->aba()->pronta());
  EXPECT_EQ(p->corpo(), QStringLiteral("inicio"));
  EXPECT_NE(p->vista(), nullptr);

  // A blank page neither changes the address nor leaves the start page.
  Q_EMIT p->aba()->controle()->enderecoMudou(QStringLiteral("about:blank"));
  EXPECT_EQ(p->corpo(), QStringLiteral("inicio"));

  // Set before navigating because the fake finishes its load inside carregar(), and the title is
  // then read by a script. The blanks around it check the trimming.
  vista(p->aba())->titulo = QStringLiteral("  Exemplo  ");
  p->ir(QStringLiteral("exemplo.com"));
  // The load is recorded at once, while the title comes from a coroutine and has to be waited for.
  ASSERT_EQ(WebViewFalso::roteiro().carregados, QList<QUrl>{QUrl(QStringLiteral("https://exemplo.com"))});
  ASSERT_TRUE(QTest::qWaitFor([&] { return p->aba()->titulo() == u"Exemplo"; }, 2000));
  EXPECT_EQ(p->corpo(), QStringLiteral("pagina"));
  EXPECT_EQ(p->aba()->textoDoCampo(), QStringLiteral("https://exemplo.com"));
  EXPECT_EQ(anotados, (QList<std::pair<QString, QString>>{{QStringLiteral("https://exemplo.com"), QStringLiteral("aberto por você")}}));

  // A page without a title is named by its host.
  ASSERT_TRUE(p->novaAba());
  ASSERT_TRUE(p->aba()->pronta());
  // The new tab has a view of its own whose title is empty, so the name falls back to the host,
  // without the path.
  p->ir(QStringLiteral("https://sem-titulo.exemplo.org/x"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return p->aba()->titulo() == u"sem-titulo.exemplo.org"; }, 2000));

  // The gate says no: an error in the tab, nothing loaded, nothing noted.
  ganchosDoNavegador().permissao = [] { return QStringLiteral("negar"); };
  // The gate is asked on each navigation, so changing the hook takes effect on a tab already in
  // use. Both totals below stay at 2, one for each page opened before.
  p->ir(QStringLiteral("outro.com"));
  EXPECT_EQ(p->corpo(), QStringLiteral("erro"));
  EXPECT_EQ(p->aba()->erroTexto(), QStringLiteral("Navegador bloqueado. Libere em Ajustes → Permissões."));
  EXPECT_EQ(WebViewFalso::roteiro().carregados.size(), 2);
  EXPECT_EQ(anotados.size(), 2);

  // The ninth tab is refused with the panel's message.
  while (s->quantidade() < SessaoDeNavegador::kMaximoDeAbas) ASSERT_TRUE(p->novaAba());
  // Created after the tabs are filled, so the single signal it counts belongs to the refused tab.
  QSignalSpy limite(p.get(), &EstadoDoNavegadorPainel::limiteDeAbas);
  EXPECT_FALSE(p->novaAba());
  ASSERT_EQ(limite.count(), 1);
  EXPECT_EQ(limite.first().first().toString(), QStringLiteral("Limite de 8 abas neste navegador."));

  Navegadores::instance().descartar(QStringLiteral("c1"));
}

// An address asked for before any panel exists waits in the tab. Once the panel has made the view,
// it is loaded one time and the pending mark is cleared.
TEST_F(Navegador, EnderecoPedidoAntesDaVistaCarregaQuandoElaFicaPronta) {
  SessaoDeNavegador *s = Navegadores::instance().de(QStringLiteral("pendente"));
  rodar(s->abrirUrl(QStringLiteral("https://exemplo.com/pedido")));
  EXPECT_TRUE(WebViewFalso::roteiro().carregados.isEmpty());
  auto p = painel(QStringLiteral("pendente"));
  ASSERT_TRUE(p->aba()->pronta());
  EXPECT_EQ(WebViewFalso::roteiro().carregados, QList<QUrl>{QUrl(QStringLiteral("https://exemplo.com/pedido"))});
  EXPECT_FALSE(p->aba()->enderecoPendente());
  Navegadores::instance().descartar(QStringLiteral("pendente"));
}

// The installation is tried at most once per tab, however often that tab is retried, and a tab
// that failed can still recover.
TEST_F(Navegador, MotorQueNaoIniciaInstalaUmaVezSo) {
  int instalacoes = 0;
  // A coroutine lambda's captures live in the lambda, not in the coroutine, so it has to outlive
  // the task; storing it in the hook does that.
  ganchosDoNavegador().instalarRuntime = [&]() -> QCoro::Task<bool> {
    ++instalacoes;
    co_return true;
  };
  // Fails once: the installation, then a new view that starts.
  WebViewFalso::roteiro().falhasAoIniciar = 1;
  auto p = painel(QStringLiteral("instala"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return p->aba()->pronta(); }, 2000));
  EXPECT_EQ(instalacoes, 1);
  // One view that failed to start and the fresh one made after the installation.
  EXPECT_EQ(WebViewFalso::roteiro().criados, 2);
  EXPECT_EQ(p->corpo(), QStringLiteral("inicio"));

  // Fails for good in a new tab: one more installation try, then the error,
  // and trying again does not install again.
  WebViewFalso::roteiro().falhasAoIniciar = 100;
  ASSERT_TRUE(p->novaAba());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !p->aba()->preparando(); }, 2000));
  // The first tab's try plus one for this tab. With 100 failures queued, the view made after the
  // installation fails as well and the tab ends in the error.
  EXPECT_EQ(instalacoes, 2);
  EXPECT_EQ(p->corpo(), QStringLiteral("erro"));
  EXPECT_TRUE(p->aba()->erroTexto().startsWith(QStringLiteral("Não consegui preparar o navegador integrado.")));
  p->tentarDeNovo();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !p->aba()->preparando(); }, 2000));
  EXPECT_EQ(instalacoes, 2);
  EXPECT_EQ(p->corpo(), QStringLiteral("erro"));
  WebViewFalso::roteiro().falhasAoIniciar = 0;
  // With the engine starting again, the same tab leaves the error without another installation.
  p->tentarDeNovo();
  ASSERT_TRUE(QTest::qWaitFor([&] { return p->aba()->pronta(); }, 2000));
  EXPECT_EQ(p->corpo(), QStringLiteral("inicio"));
  Navegadores::instance().descartar(QStringLiteral("instala"));
}

// The script's answer can arrive in several shapes; whichever it is, the model must get one JSON
// object, or nothing if there is no page or the script failed.
TEST_F(Navegador, RelatorioDaPaginaComoOModeloLe) {
  auto p = painel(QStringLiteral("relatorio"));
  SessaoDeNavegador *s = p->sessao();
  // Nothing open yet: nothing to read.
  EXPECT_FALSE(rodar(s->conteudoDaAbaAtiva()));
  vista(p->aba())->titulo = QStringLiteral("Página");
  p->ir(QStringLiteral("https://exemplo.com/"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return p->aba()->titulo() == u"Página"; }, 2000));

  const std::string objeto = R"({"title":"Página","url":"https://exemplo.com/","text":"Olá"})";
  struct Caso {
    const char *nome;
    QVariant resposta;
    std::optional<std::string> esperado;  // none: the page's text wrapped
  };
  // The second case wraps the object's text in a JSON string, so it must be decoded twice. The
  // third is a map already converted by the engine. The last is not JSON at all and has to be
  // wrapped.
  const Caso casos[] = {
      {"objeto em texto", QString::fromStdString(objeto), objeto},
      {"texto duas vezes codificado", QString::fromStdString(json::texto(Json(objeto))), objeto},
      {"objeto do motor", QVariantMap{{QStringLiteral("title"), QStringLiteral("Página")}, {QStringLiteral("n"), 2}},
       R"({"n":2,"title":"Página"})"},
      {"texto solto", QStringLiteral("só texto"), std::nullopt},
  };
  for (const Caso &c : casos) {
    WebViewFalso::roteiro().respostaDoScript = c.resposta;
    const std::optional<QString> r = rodar(s->conteudoDaAbaAtiva());
    ASSERT_TRUE(r) << c.nome;
    const std::optional<Json> j = json::ler(*r);
    ASSERT_TRUE(j && j->is_object()) << c.nome;
    if (c.esperado) {
      // Compared as parsed values, so the order of keys and the spacing do not matter.
      EXPECT_EQ(*j, Json::parse(*c.esperado)) << c.nome;
    } else {
      // Loose text carries no title or address, so these two come from the tab itself.
      EXPECT_EQ((*j)["title"], "Página");
      EXPECT_EQ((*j)["url"], "https://exemplo.com/");
      EXPECT_EQ((*j)["text"], "só texto");
    }
  }

  // A page that answers more than the report's size: cut, still one object.
  WebViewFalso::roteiro().respostaDoScript = QString(SessaoDeNavegador::kMaiorRelatorio * 2, QLatin1Char('x'));
  const std::optional<QString> grande = rodar(s->conteudoDaAbaAtiva());
  ASSERT_TRUE(grande);
  const std::optional<Json> j = json::ler(*grande);
  ASSERT_TRUE(j && j->is_object());
  // The letter x needs no escaping in JSON, so the length read back measures the cut alone. The
  // answer was twice the limit: the text must fit the limit, yet keep more than half of it.
  const qsizetype corte = QString::fromStdString((*j).value("text", "")).size();
  EXPECT_LE(corte, SessaoDeNavegador::kMaiorRelatorio);
  EXPECT_GT(corte, SessaoDeNavegador::kMaiorRelatorio / 2);

  // The script failed in the page: nothing.
  WebViewFalso::roteiro().respostaDoScript.reset();
  EXPECT_FALSE(rodar(s->conteudoDaAbaAtiva()));
  Navegadores::instance().descartar(QStringLiteral("relatorio"));
}

} // namespace
