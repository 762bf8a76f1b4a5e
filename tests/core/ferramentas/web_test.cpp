// The web search servers against the loopback stand-in of the four
// services, the page fence and reader, and downloads into a real project.

#include "core/ferramentas/despachante.h"
#include "core/ferramentas/leitor_de_pagina.h"
#include "core/ferramentas/pesquisa_web.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "permissoes_abertas.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "tools/pesquisa/servidor_de_pesquisa.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using modelos::Roteiro;
using pesquisa::ServidorDePesquisa;

namespace {

// The fixed name matters to the tests: it comes back as the source of each result and inside the
// error sentences.
ServidorPesquisa servidor(TipoServidorPesquisa tipo, const QString &endpoint) {
  ServidorPesquisa s;
  s.id = QStringLiteral("s1");
  s.nome = QStringLiteral("Minha busca");
  s.tipo = tipo;
  s.endpoint = endpoint;
  return s;
}

// Runs a search that is expected to fail and returns its sentence. If it succeeds, the placeholder
// text comes back, so the caller's comparison fails and shows why. An exception of another type is
// not caught here.
QString falhaDe(QCoro::Task<QList<ResultadoPesquisa>> &&t) {
  try {
    rodar(std::move(t));
  } catch (const FalhaPesquisa &f) {
    return f.frase;
  }
  return QStringLiteral("(não falhou)");
}

class Pesquisa : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(stand.iniciar());
    // Each entry tests one cleaning rule. The first has tags, an entity and loose spaces, the
    // second differs from it only after the #, the third is not a web address and the fourth has
    // no title. Two of the four should remain.
    stand.definirAchados({{QStringLiteral("Qt <b>6.4</b> &amp; você"), QStringLiteral("https://doc.qt.io/qt-6/#topo"),
                           QStringLiteral("A  documentação\n do Qt.")},
                          {QStringLiteral("Duplicado"), QStringLiteral("https://doc.qt.io/qt-6/#outro"), QString()},
                          {QStringLiteral("FTP"), QStringLiteral("ftp://arquivos.exemplo.com/"), QString()},
                          {QString(), QStringLiteral("https://sem-titulo.exemplo.com/p"), QStringLiteral("x")}});
  }
  ServidorDePesquisa stand;
  PesquisaWeb pw;
};

} // namespace

// Each service type's request reaches its path with its headers, and its
// answer shape gives the same cleaned results.
TEST_F(Pesquisa, CadaTipoPeloSeuCaminhoComOsMesmosResultados) {
  struct Caso {
    TipoServidorPesquisa tipo;
    QString endpoint;
    QString chave;
    QString rota;
  };
  const QString base = stand.url();
  // The endpoints carry extras on purpose. Brave's own parameter must survive, SearXNG's lang must
  // stay while its format is replaced, and the root addresses must be completed with the service's
  // path.
  const Caso casos[] = {
      {TipoServidorPesquisa::tavily, base + QStringLiteral("/search"), QStringLiteral("tvly-1"), ServidorDePesquisa::kTavily},
      {TipoServidorPesquisa::brave, base + QStringLiteral("/res/v1/web/search?safesearch=off"), QStringLiteral("bsk"),
       ServidorDePesquisa::kBrave},
      {TipoServidorPesquisa::searxng, base + QStringLiteral("/?lang=pt&format=html"), QString(), ServidorDePesquisa::kSearxng},
      {TipoServidorPesquisa::openWebUi, base + QStringLiteral("/"), QString(), ServidorDePesquisa::kOpenWebUi},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(nomeDe(c.tipo).toStdString());
    // Each case starts with an empty record, so the later count of one request belongs to that
    // service alone.
    stand.limpar();
    const QList<ResultadoPesquisa> r =
        rodar(pw._pesquisarNo(servidor(c.tipo, c.endpoint), QStringLiteral("qt 6 & c++"), c.chave, 50));
    // From four entries, the repeated page and the ftp address are dropped. Duplicates are
    // compared without the fragment, yet the first one keeps its #topo in the result.
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].titulo, QStringLiteral("Qt 6.4 & você"));
    EXPECT_EQ(r[0].url, QStringLiteral("https://doc.qt.io/qt-6/#topo"));
    // Runs of spaces and line breaks become one space, so the two spaces and the break in the
    // input disappear.
    EXPECT_EQ(r[0].trecho, QStringLiteral("A documentação do Qt."));
    EXPECT_EQ(r[0].fonte, QStringLiteral("Minha busca"));
    // A result without a title takes the host of its address, so the person still sees something
    // to choose by.
    EXPECT_EQ(r[1].titulo, QStringLiteral("sem-titulo.exemplo.com"));
    ASSERT_EQ(stand.pedidos().size(), 1);
    const modelos::PedidoGravado p = stand.ultimo();
    // The route constant is the method, a space and the path. The query string is not part of it
    // and is checked below through alvo.
    EXPECT_EQ(QString::fromLatin1(p.metodo + ' ' + p.caminho), c.rota);
    EXPECT_TRUE(p.cabecalho("User-Agent").startsWith("VexoraZade/"));
    switch (c.tipo) {
    case TipoServidorPesquisa::tavily:
      EXPECT_EQ(p.cabecalho("Authorization"), "Bearer tvly-1");
      EXPECT_EQ(p.json()["query"], "qt 6 & c++");
      // The search asked for 50 results and the request carries 10, so the limit is capped before
      // it is sent.
      EXPECT_EQ(p.json()["max_results"], 10);
      EXPECT_EQ(p.json()["search_depth"], "basic");
      break;
    case TipoServidorPesquisa::brave:
      EXPECT_EQ(p.cabecalho("X-Subscription-Token"), "bsk");
      EXPECT_TRUE(p.alvo.contains("safesearch=off"));
      // A space, an ampersand and plus signs must be percent-encoded. A bare & would start another
      // parameter and a bare + would be read as a space, so "c++" would reach the service changed.
      EXPECT_TRUE(p.alvo.contains("q=qt%206%20%26%20c%2B%2B"));
      EXPECT_TRUE(p.alvo.contains("count=10"));
      break;
    case TipoServidorPesquisa::searxng:
      // With no key the header is absent altogether, not sent empty.
      EXPECT_FALSE(p.temCabecalho("Authorization"));
      EXPECT_TRUE(p.alvo.contains("lang=pt"));
      EXPECT_TRUE(p.alvo.contains("format=json"));
      // The address asked for html. The parameter must be replaced and not merely added to, or the
      // service would receive two formats.
      EXPECT_FALSE(p.alvo.contains("format=html"));
      break;
    case TipoServidorPesquisa::openWebUi:
      EXPECT_FALSE(p.temCabecalho("Authorization"));
      // This service takes a list of queries in the body, even for a single one.
      EXPECT_EQ(p.json()["queries"], modelos::Json::array({"qt 6 & c++"}));
      break;
    }
  }
  // Open WebUI without its document bypass answers only what it loaded.
  stand.definirAchados({{QStringLiteral("t"), QStringLiteral("https://a.exemplo.com/"), QString()}}, false);
  // The address has no final slash here, while the table above used one; both must lead to the
  // same path.
  const QList<ResultadoPesquisa> so =
      rodar(pw._pesquisarNo(servidor(TipoServidorPesquisa::openWebUi, base), QStringLiteral("x"), QString(), 3));
  ASSERT_EQ(so.size(), 1);
  EXPECT_EQ(so[0].url, QStringLiteral("https://a.exemplo.com/"));
}

// Hostile and broken answers end in one clear sentence each.
TEST_F(Pesquisa, RespostasRuinsDaoUmaFraseClara) {
  const QString base = stand.url();
  const ServidorPesquisa sx = servidor(TipoServidorPesquisa::searxng, base);
  const QString r = ServidorDePesquisa::kSearxng;
  struct Caso {
    Roteiro roteiro;
    QString frase;
  };
  // The target is another address. The expected sentence shows that the client stops at the
  // redirect and asks for the final endpoint instead of following it.
  Roteiro redireciona = Roteiro::texto(302, QByteArray());
  redireciona.comCabecalho("Location", "http://127.0.0.1:1/search");
  Roteiro enorme = Roteiro::texto(200, "{\"results\":[");
  // Fifty blocks of 64 KiB make 3,276,800 bytes, past the 2 MB that a body may have. The spaces
  // keep the JSON unfinished but not yet invalid, so it is the size that ends the reading.
  enorme.repetindo(QByteArray(64 * 1024, ' '), 50);
  Roteiro lento = Roteiro::texto(200, "{\"results\":[");
  // The answer starts and then never ends, which exercises the time limit for the body and not the
  // one for connecting.
  lento.pendurar = true;
  // In the 500 case the body "  falha \n\n interna  " is trimmed and squeezed to "falha interna"
  // for the sentence. The 403 case has an empty body, so its sentence ends after the number.
  const Caso casos[] = {
      {redireciona, QStringLiteral("O servidor redirecionou a requisição; informe o endpoint final.")},
      {Roteiro::texto(200, "<html>não</html>"), QStringLiteral("O servidor não devolveu JSON válido.")},
      {Roteiro::texto(500, "  falha \n\n interna  "), QStringLiteral("O servidor respondeu 500: falha interna")},
      {Roteiro::texto(403, ""), QStringLiteral("O servidor respondeu 403.")},
      {enorme, QStringLiteral("A resposta do servidor passa de 2 MB.")},
      {lento, QStringLiteral("O servidor demorou demais para mandar a resposta.")},
      {Roteiro::json(200, {{"results", "nada"}}), QStringLiteral("Minha busca não devolveu resultados válidos.")},
  };
  // Shortened from the default so that the hanging answer ends the test quickly.
  pw.limiteDoCorpo = std::chrono::milliseconds(300);
  for (const Caso &c : casos) {
    // One scripted answer is queued for each search, so each case meets exactly its own.
    stand.enfileirar(r, c.roteiro);
    EXPECT_EQ(falhaDe(pw._pesquisarNo(sx, QStringLiteral("x"), QString(), 3)), c.frase);
  }
  const QString longe = QStringLiteral("Não foi possível consultar 127.0.0.1: ");
  // Stopped last, because every case above needs the server. Only the start of the sentence is
  // compared, as the rest describes the connection error.
  stand.parar();
  EXPECT_TRUE(falhaDe(pw._pesquisarNo(sx, QStringLiteral("x"), QString(), 3)).startsWith(longe));
}

// Arguments and addresses are refused before any request.
TEST_F(Pesquisa, RecusasAntesDeQualquerPedido) {
  const QString base = stand.url();
  struct Caso {
    ServidorPesquisa s;
    QString consulta;
    QString chave;
    QString frase;
  };
  // The limits are tested at their edges: a key of spaces counts as no key, a query of spaces
  // counts as empty, and 501 characters is one more than allowed.
  const Caso casos[] = {
      {servidor(TipoServidorPesquisa::brave, base), QStringLiteral("x"), QString(),
       QStringLiteral("Minha busca precisa de uma chave de API.")},
      {servidor(TipoServidorPesquisa::tavily, base), QStringLiteral("x"), QStringLiteral("  "),
       QStringLiteral("Minha busca precisa de uma chave de API.")},
      {servidor(TipoServidorPesquisa::searxng, base), QStringLiteral("   "), QString(), QStringLiteral("A pesquisa está vazia.")},
      {servidor(TipoServidorPesquisa::searxng, base), QString(501, u'a'), QString(),
       QStringLiteral("A pesquisa passa do limite de 500 caracteres.")},
      {servidor(TipoServidorPesquisa::searxng, QStringLiteral("ftp://busca.exemplo.com/")), QStringLiteral("x"),
       QString(), QStringLiteral("O servidor precisa usar http ou https.")},
      {servidor(TipoServidorPesquisa::searxng, QStringLiteral("busca")), QStringLiteral("x"), QString(),
       QStringLiteral("O endereço do servidor é inválido.")},
      // A key never goes in the clear to another computer.
      {servidor(TipoServidorPesquisa::openWebUi, QStringLiteral("http://busca.exemplo.com/")), QStringLiteral("x"),
       QStringLiteral("sk-1"),
       QStringLiteral("Uma chave só vai por https (ou a este computador). Use um endereço https para Minha busca.")},
  };
  for (const Caso &c : casos) EXPECT_EQ(falhaDe(pw._pesquisarNo(c.s, c.consulta, c.chave, 3)), c.frase);
  // The refusals that point at the local server must leave no request there, which shows that the
  // checks run before the network is used.
  EXPECT_TRUE(stand.pedidos().isEmpty());

  // SearXNG at "/" and at "/search" make the same request.
  EXPECT_EQ(PesquisaWeb::_endpoint(servidor(TipoServidorPesquisa::searxng, QStringLiteral("https://s.exemplo.com/?a=1")),
                                   QStringLiteral("q")),
            PesquisaWeb::_endpoint(servidor(TipoServidorPesquisa::searxng, QStringLiteral("https://s.exemplo.com/search?a=1")),
                                   QStringLiteral("q")));
  // An address that already has the full path comes back unchanged. The query does not appear in
  // it because this service receives it in the body.
  const QString owui = QStringLiteral("https://o.exemplo.com/api/v1/retrieval/process/web/search");
  EXPECT_EQ(PesquisaWeb::_endpoint(servidor(TipoServidorPesquisa::openWebUi, owui), QStringLiteral("q")).toString(), owui);
}

// Ten thousand results, megabyte titles: the answer is read and shaped fast,
// at most the limit, each field cut.
TEST_F(Pesquisa, RespostaEnormeDentroDosLimites) {
  modelos::Json lista = modelos::Json::array();
  for (int i = 0; i < 10000; ++i)
    lista.push_back({{"url", "https://r.exemplo.com/" + std::to_string(i)}, {"title", "t"}, {"content", "c"}});
  // The whole answer is about 1.6 MB as compact JSON, under the 2 MB limit. The test therefore
  // reaches the shaping of results instead of stopping at the size refusal.
  lista[0]["title"] = std::string(700000, 'T');
  // A long run of opening signs with no closing one is a hard input for a tag remover that
  // searches ahead from each of them.
  lista[0]["content"] = std::string(300000, '<');
  stand.definirPadrao(ServidorDePesquisa::kSearxng, Roteiro::json(200, {{"results", lista}}));
  const QList<ResultadoPesquisa> r =
      rodar(pw._pesquisarNo(servidor(TipoServidorPesquisa::searxng, stand.url()), QStringLiteral("x"), QString(), 0));
  // The limit given was 0 and one result comes back, so the lower bound is one.
  ASSERT_EQ(r.size(), 1);
  // The 240 characters include the ellipsis that marks the cut.
  EXPECT_EQ(r[0].titulo.size(), 240);
  EXPECT_TRUE(r[0].titulo.endsWith(QStringLiteral("…")));
  EXPECT_EQ(r[0].trecho.size(), 1200);
}

// The saved list, the key in the vault and the active choice.
TEST(PesquisaSalva, ListaChaveEEscolhaAtiva) {
  QTemporaryDir pasta;
  // The vault lives in memory, so the test leaves nothing in the system's own key store.
  Store store(pasta.path(), std::make_shared<CofreEmMemoria>());
  rodar(store.init());
  PesquisaWeb pw;
  pw.carregar(store);
  // With nothing saved and nothing chosen, the built-in search is the one in use.
  EXPECT_TRUE(pw.usaPesquisaDaCasa());
  ServidorPesquisa s = servidor(TipoServidorPesquisa::brave, QStringLiteral("https://b.exemplo.com/res/v1/web/search"));
  rodar(pw.salvar(s, QStringLiteral(" chave-1 ")));
  // The key was given with spaces around it and is stored trimmed, as a pasted key often brings
  // them along.
  EXPECT_EQ(rodar(store.readSearchKey(s.id)), std::optional<QString>(QStringLiteral("chave-1")));
  EXPECT_TRUE(rodar(pw.possuiChave(s.id)));
  rodar(pw.selecionar(s.id));
  ASSERT_TRUE(pw.servidorAtivo());
  EXPECT_EQ(store.activeSearchServerId(), std::optional<QString>(s.id));

  // A keyed type on plain http to another computer is refused.
  ServidorPesquisa aberto = servidor(TipoServidorPesquisa::tavily, QStringLiteral("http://t.exemplo.com/search"));
  // A new id is needed for the next check: if the refused server were saved, the list would grow
  // to two instead of replacing the first.
  aberto.id = QStringLiteral("s2");
  EXPECT_THROW(rodar(pw.salvar(aberto, QStringLiteral("k"))), FalhaPesquisa);
  EXPECT_EQ(pw.servidores().size(), 1);

  // A second object reads the same store, which proves that the list and the choice were written
  // and not just kept in memory.
  PesquisaWeb relido;
  relido.carregar(store);
  ASSERT_TRUE(relido.servidorAtivo());
  EXPECT_EQ(relido.servidorAtivo()->tipo, TipoServidorPesquisa::brave);
  rodar(relido.remover(s.id));
  EXPECT_FALSE(relido.servidorAtivo());
  // Removing the active server stores the built-in search as the choice, so no id is left pointing
  // at a server that is gone. The key leaves the vault as well.
  EXPECT_EQ(store.activeSearchServerId(), std::optional<QString>(PesquisaWeb::kDaCasa));
  EXPECT_FALSE(rodar(relido.possuiChave(s.id)));
}

// ---------------------------------------------------------------- fence

TEST(CercaDePagina, RecusaPeloTextoEPeloEnderecoResolvido) {
  const QString ip = QStringLiteral("Não abro endereços de IP direto, só nomes de site.");
  const QString interna = CercaDePagina::kInterna;
  const std::pair<const char *, QString> casos[] = {
      {"http://localhost:3000/", interna},
      {"http://localhost./", interna},
      {"https://impressora.local/", interna},
      {"https://x.internal/", interna},
      {"https://app.localhost/", interna},
      {"https://192.168.casa/", interna},
      {"http://127.0.0.1/", ip},
      {"http://2130706433/", ip},
      {"http://0x7f.1/", ip},
      {"http://[::1]/", ip},
      {"http://[::ffff:127.0.0.1]/", ip},
      {"ftp://exemplo.com/", QStringLiteral("Só abro endereços https (ou http). Este é \"ftp\".")},
      {"exemplo.com", QStringLiteral("Endereço inválido. Use algo como https://exemplo.com.br/")},
  };
  // An accepted address gives nullopt. It is turned into a marker text here so that an unexpected
  // acceptance shows up as a plain mismatch.
  for (const auto &[endereco, frase] : casos)
    EXPECT_EQ(CercaDePagina::recusa(QString::fromLatin1(endereco)).value_or(QStringLiteral("(aceito)")), frase) << endereco;
  EXPECT_FALSE(CercaDePagina::recusa(QStringLiteral("https://exemplo.com.br/artigo")));

  // Names whose lookup answers an internal address.
  const CercaDePagina::Resolvedor antes = CercaDePagina::resolvedor();
  // The lookup is shared by the whole process, so it is replaced by a fixed table that needs no
  // network, and the earlier one is put back at the end of the test.
  CercaDePagina::resolvedor() = [](QString host) -> QCoro::Task<QList<QHostAddress>> {
    // Every internal kind has a name here: private, loopback, shared carrier range, IPv4 mapped
    // into IPv6, unique local, link local, multicast and the zero address. The last name answers
    // with one outside address and one private.
    static const QHash<QString, QStringList> respostas = {
        {QStringLiteral("publico.exemplo.com"), {QStringLiteral("192.0.2.10")}},
        {QStringLiteral("casa.exemplo.com"), {QStringLiteral("192.168.0.7")}},
        {QStringLiteral("volta.exemplo.com"), {QStringLiteral("127.0.0.1")}},
        {QStringLiteral("cgnat.exemplo.com"), {QStringLiteral("100.64.1.1")}},
        {QStringLiteral("mapeado.exemplo.com"), {QStringLiteral("::ffff:10.1.2.3")}},
        {QStringLiteral("ula.exemplo.com"), {QStringLiteral("fd00::5")}},
        {QStringLiteral("elo.exemplo.com"), {QStringLiteral("fe80::1")}},
        {QStringLiteral("grupo.exemplo.com"), {QStringLiteral("239.1.1.1")}},
        {QStringLiteral("zero.exemplo.com"), {QStringLiteral("0.0.0.0")}},
        {QStringLiteral("duplo.exemplo.com"), {QStringLiteral("192.0.2.10"), QStringLiteral("10.0.0.1")}},
    };
    QList<QHostAddress> r;
    // A name missing from the table gives an empty list, which is how the case of a site that was
    // not found is produced.
    for (const QString &a : respostas.value(host)) r << QHostAddress(a);
    co_return r;
  };
  const auto conferir = [](const char *host) {
    return rodar(CercaDePagina::conferir(QUrl(QStringLiteral("https://") + QString::fromLatin1(host) + u'/')));
  };
  const auto aceito = conferir("publico.exemplo.com");
  // An accepted page yields the address that was checked, and a refused one yields the sentence to
  // show. Both come in the same variant, so the type alone says which happened.
  ASSERT_TRUE(std::holds_alternative<QHostAddress>(aceito));
  EXPECT_EQ(std::get<QHostAddress>(aceito), QHostAddress(QStringLiteral("192.0.2.10")));
  for (const char *h : {"casa.exemplo.com", "volta.exemplo.com", "cgnat.exemplo.com", "mapeado.exemplo.com",
                        "ula.exemplo.com", "elo.exemplo.com", "grupo.exemplo.com", "zero.exemplo.com",
                        "duplo.exemplo.com"}) {
    const auto r = conferir(h);
    ASSERT_TRUE(std::holds_alternative<QString>(r)) << h;
    // For duplo.exemplo.com the first address would pass, so its refusal shows that one internal
    // address among the answers is enough to reject the name.
    EXPECT_EQ(std::get<QString>(r), interna) << h;
  }
  EXPECT_EQ(std::get<QString>(conferir("sumido.exemplo.com")), QStringLiteral("Não achei o site sumido.exemplo.com."));
  CercaDePagina::resolvedor() = antes;
}

TEST(LeitorDePagina, TextoDaPagina) {
  // The rows fix the order of the steps. Block endings become line breaks, scripts and styles
  // vanish with their content, and entities are decoded once: "&amp;amp;" gives "&amp;" and not
  // "&". An unclosed script loses its tag but keeps its text, and a tag with no end stays as it
  // is.
  const std::pair<const char *, const char *> casos[] = {
      {"<p>Olá</p><script>alert(1)</script><STYLE a>x{}</STYLE>mundo", "Olá\n mundo"},
      {"a<br>b<br/>c</h2>d", "a\nb\nc\nd"},
      {"um\n\n\n\ndois", "um\n\ndois"},
      {"um \t  dois<!-- nada -->tres", "um dois tres"},
      {"&lt;b&gt; &amp;amp; &quot;x&quot; &#39;y&#39;&nbsp;z", "<b> &amp; \"x\" 'y' z"},
      {"<script>sem fim", "sem fim"}, {"<script a", "<script a"},
  };
  for (const auto &[html, texto] : casos)
    EXPECT_EQ(LeitorDePagina::_texto(QString::fromUtf8(html)), QString::fromUtf8(texto)) << html;

  // Unclosed openings do not make the passes quadratic.
  for (const char *abre : {"<script", "<!--", "<style x", "<"}) {
    // The page repeats one unclosed opening over more than two million characters. If each opening
    // caused a search to the end of the text, the work would grow with the square of the size.
    QString monte;
    while (monte.size() < 2 * 1024 * 1024) monte += QString::fromLatin1(abre) + QStringLiteral(" a ");
    QElapsedTimer t;
    t.start();
    const QString r = LeitorDePagina::_texto(monte);
    // The bound is generous so that a slow machine passes, while quadratic work on this size would
    // not.
    EXPECT_LT(t.elapsed(), 5000) << abre;
    const QString aviso = QStringLiteral("\n\n[...página cortada aqui: ela é maior que o que cabe numa resposta]");
    EXPECT_TRUE(r.endsWith(aviso));
    // The cut text has exactly the maximum length and the notice comes on top of it, so the whole
    // is longer than the maximum by the size of the notice.
    EXPECT_EQ(r.size(), LeitorDePagina::kMaximoDoTexto + aviso.size());
  }
  // Other encodings, named by the answer or by the page.
  EXPECT_EQ(LeitorDePagina::_decodificar("ol\xe1", "text/html; charset=ISO-8859-1"), QStringLiteral("olá"));
  // The answer names no charset here, so the page's own meta tag decides. The byte E1 is á in
  // windows-1252 and would be invalid as UTF-8.
  EXPECT_EQ(LeitorDePagina::_decodificar("<meta charset=\"windows-1252\">ol\xe1", ""),
            QStringLiteral("<meta charset=\"windows-1252\">olá"));
  // With no charset named anywhere, the bytes are read as UTF-8, where C3 A1 is á.
  EXPECT_EQ(LeitorDePagina::_decodificar("ol\xc3\xa1", ""), QStringLiteral("olá"));
}

// The real searx (the predecessor of SearXNG, with the same JSON answer) on
// the loopback, its one engine reading a local source: the SearXNG type
// reads its answer as the stand-in's.
TEST(PesquisaReal, SearxComFonteLocal) {
  // Python exits with 0 only when it finds the module. Any other result, including a Python that
  // cannot start, skips the test instead of failing it.
  if (QProcess::execute(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral("-c"), QStringLiteral("import importlib.util, sys; "
                                                              "sys.exit(importlib.util.find_spec('searx') is None)")}) != 0)
    GTEST_SKIP() << "searx não está instalado";
  modelos::ServidorDeModelos fonte;
  ASSERT_TRUE(fonte.iniciar());
  // This server is the source that the searx engine reads. The results pass through two hops, from
  // here to searx and from searx to the code under test.
  fonte.definirPadrao(QStringLiteral("GET /fonte"),
                      Roteiro::json(200, {{"results", modelos::Json::array({{{"url", "https://doc.qt.io/qt-6/#x"},
                                                                            {"title", "Qt <b>6</b>"},
                                                                            {"content", "Documentação do Qt"}}})}}));
  quint16 porta = 0;
  {
    // Listening without a port lets the system pick a free one. The inner scope closes the
    // listener before searx starts, otherwise the port would still be taken.
    QTcpServer livre;
    ASSERT_TRUE(livre.listen(QHostAddress::LocalHost));
    porta = livre.serverPort();
  }
  QTemporaryDir pasta;
  QFile ajustes(pasta.filePath(QStringLiteral("settings.yml")));
  ASSERT_TRUE(ajustes.open(QIODevice::WriteOnly));
  // In the settings, %1 becomes the chosen port and %2 the address of the local source, while
  // {query} is left for searx to fill in. The json format has to be listed because the search asks
  // for it.
  ajustes.write(QStringLiteral(R"(general:
    debug : False
    instance_name : "searx"
    enable_stats: False
search:
    safe_search : 0
    autocomplete : ""
    default_lang : ""
    formats: [html, json]
    ban_time_on_fail : 5
    max_ban_time_on_fail : 120
server:
    port : %1
    bind_address : "127.0.0.1"
    secret_key : "segredo-so-do-teste"
    base_url : False
    image_proxy : False
    http_protocol_version : "1.0"
    method: "GET"
ui:
    static_path : "/usr/share/python3-searx/static"
    templates_path : "/usr/share/python3-searx/templates"
    default_theme : oscar
    default_locale : ""
    theme_args :
        oscar_style : logicodev
outgoing:
    request_timeout : 5.0
    pool_connections : 10
    pool_maxsize : 10
engines:
  - name : fonte local
    engine : json_engine
    shortcut : fl
    categories : general
    search_url : %2/fonte?q={query}
    results_query : results
    url_query : url
    title_query : title
    content_query : content
    enable_http : True
locales:
    en : English
doi_resolvers:
  oadoi.org : 'https://oadoi.org/'
default_doi_resolver : 'oadoi.org'
)")
                    .arg(porta)
                    .arg(fonte.url())
                    .toUtf8());
  // Closing writes out the buffered text, so the process started below reads the complete
  // settings.
  ajustes.close();
  QProcess searx;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("SEARX_SETTINGS_PATH"), ajustes.fileName());
  searx.setProcessEnvironment(env);
  // Both output channels are joined so that one readAll in a failure message shows everything
  // searx printed.
  searx.setProcessChannelMode(QProcess::MergedChannels);
  searx.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-m"), QStringLiteral("searx.webapp")});
  ASSERT_TRUE(searx.waitForStarted());

  PesquisaWeb pw;
  const ServidorPesquisa s = servidor(TipoServidorPesquisa::searxng, QStringLiteral("http://127.0.0.1:%1/").arg(porta));
  // It listens once its engines are loaded: until then the search fails
  // with the connection's sentence.
  QList<ResultadoPesquisa> r;
  // Up to 300 tries with a pause of 100 ms give searx about 30 seconds to start, plus the time of
  // the attempts. An empty result also tries again, without the pause.
  for (int tentativa = 0; tentativa < 300 && r.isEmpty(); ++tentativa) {
    try {
      r = rodar(pw._pesquisarNo(s, QStringLiteral("qt seis"), QString(), 6));
    } catch (const FalhaPesquisa &f) {
      // Only the connection's sentence is tolerated while waiting. Another failure, or a process
      // that has already ended, stops the test at once with the reason instead of using up all the
      // tries.
      ASSERT_TRUE(f.frase.startsWith(QStringLiteral("Não foi possível consultar 127.0.0.1"))) << f.frase.toStdString();
      ASSERT_EQ(searx.state(), QProcess::Running) << searx.readAll().toStdString();
      QTest::qWait(100);
    }
  }
  ASSERT_EQ(r.size(), 1) << searx.readAll().toStdString();
  EXPECT_EQ(r[0].url, QStringLiteral("https://doc.qt.io/qt-6/#x"));
  EXPECT_EQ(r[0].titulo, QStringLiteral("Qt 6"));
  EXPECT_EQ(r[0].trecho, QStringLiteral("Documentação do Qt"));
  ASSERT_FALSE(fonte.pedidos().isEmpty());
  // The query must have travelled through searx to the source. Either encoding of the space is
  // accepted, since searx writes that request and not the code under test.
  EXPECT_TRUE(fonte.ultimo().alvo.contains("q=qt%20seis") || fonte.ultimo().alvo.contains("q=qt+seis"))
      << fonte.ultimo().alvo.toStdString();
  // The server would run forever, so it is killed, and the wait makes sure that it is gone before
  // its settings folder is removed.
  searx.kill();
  searx.waitForFinished();
}
