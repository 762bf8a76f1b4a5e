/*
 * Follows release notes from a JSON body to the pop-up: comparing versions, picking a language,
 * reading two body shapes, merging the remote list with the program's own, and choosing what to
 * show. The source fixture joins a loopback site, a list file and a preference store, and the
 * choice fixture swaps the site for a scripted body. Sources are rebuilt for each load, so what
 * carries over between loads sits in the store. Steps inside a test therefore depend on order: a
 * good feed must be loaded before a failure can fall back on its copy.
 */
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "novidades/novidades_do_app.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "tools/site/servidor_de_arquivos.h"

#include <QFile>
#include <QTimeZone>

namespace {

using namespace std::chrono_literals;

TEST(CompararVersoes, NumerosDeQualquerTamanhoEPartesQueNaoSaoNumeros) {
  const struct {
    const char *a, *b;
    int sinal;
  } casos[] = {
      {"1.2", "1.2.0", 0},
      {"1.10", "1.9", 1},
      {"2.0.0+45", "2.0.0+46", 0},
      {"1.2.3-4", "1.2.3", 1},
      {"", "0.0.1", -1},
      {"", "0", 0},
      {"1.2.x", "1.2", 0},
      {"+5", "", 0},
      {"3.1.0-beta", "3.1.0", 0},
      {"007", "7", 0},
      // Parts longer than any whole number still compare by value.
      {"1.1234567890123456789012345", "1.1234567890123456789012344", 1},
      {"1.99999999999999999999", "1.100000000000000000000", -1},
      {"3a", "0", 0},
  };
  for (const auto &c : casos) {
    const int r = compararVersoes(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
    // Only the sign of the result matters, so it is folded to -1, 0 or 1 before comparing.
    EXPECT_EQ((r > 0) - (r < 0), c.sinal) << c.a << " vs " << c.b;
    // Swapping the arguments must flip the sign. Sorting by this comparison would be unreliable
    // without that.
    const int inverso = compararVersoes(QString::fromUtf8(c.b), QString::fromUtf8(c.a));
    EXPECT_EQ((inverso > 0) - (inverso < 0), -c.sinal) << c.b << " vs " << c.a;
  }
}

TEST(LinguaNovidades, SoPortuguesJaponesOuIngles) {
  // The region and the letter case do not matter. Any other language, and an empty one, falls to
  // English.
  EXPECT_EQ(linguaNovidades(QStringLiteral("pt_BR")), u"pt");
  EXPECT_EQ(linguaNovidades(QStringLiteral("ja")), u"ja");
  EXPECT_EQ(linguaNovidades(QStringLiteral("PT-pt")), u"pt");
  EXPECT_EQ(linguaNovidades(QStringLiteral("es")), u"en");
  EXPECT_EQ(linguaNovidades(QString()), u"en");
}

// A feed item complete in the three languages.
Json itemDoFeed(const char *versao, Json extra = Json::object()) {
  Json textos = Json::object();
  // The blank bullet in the middle is deliberate: the reader has to drop it and keep "um" and
  // "dois" in order.
  for (const char *l : {"pt", "en", "ja"})
    textos[l] = {{"titulo", std::string("Título ") + l}, {"frase", "Uma frase."}, {"itens", {"um", " ", "dois"}}};
  Json o = {{"versao", versao}, {"textos", textos}};
  // The merge works on top-level keys, so an `extra` holding "textos" would replace all three
  // languages at once.
  o.update(extra);
  return o;
}

QByteArray feed(const Json &itens) { return QByteArray::fromStdString(Json{{"versoes", itens}}.dump()); }

TEST(LerNovidades, AsDuasFormasELeiturasTolerantes) {
  // Feed form: numbers read as text, blanks trimmed, empty bullets dropped.
  auto l = lerNovidades(feed({itemDoFeed("3.2.0", {{"build", 45}, {"plataformas", {"Windows", "macOS"}},
                                                  {"publicado_em", "2025-03-05T23:30:00-03:00"}}),
                             Json{{"versao", 3.1}, {"textos", {{"pt", {{"titulo", " T "}}}, {"xx", {{"titulo", "x"}}}}}},
                             Json{{"tipo", "servidor"}, {"id", "srv1"}, {"textos", {{"en", Json::object()}}}},
                             Json{{"versao", ""}, {"textos", {{"pt", {{"titulo", "sem versão"}}}}}},
                             Json{{"versao", "1.0"}, {"textos", {{"pt", "texto"}}}}, 42}));
  // Three of the six entries survive. An app item with an empty version, one whose only text is
  // not an object, and the bare 42 are dropped without failing the body. The service item stays
  // despite its empty text and lack of a version.
  ASSERT_EQ(l.size(), 3);
  EXPECT_EQ(l[0].versao, u"3.2.0");
  ASSERT_EQ(l[0].textos.size(), 3);
  EXPECT_EQ(l[0].textos[0].second.itens, (QStringList{QStringLiteral("um"), QStringLiteral("dois")}));
  EXPECT_TRUE(l[0].completa());
  // The feed says "Windows", so platform names match whatever their case.
  EXPECT_TRUE(l[0].valeEm(QStringLiteral("windows")));
  ASSERT_TRUE(l[0].publicadoEm);
  // The offset is applied: 23:30 on 5 March at -03:00 is 02:30 UTC on the 6th.
  EXPECT_EQ(l[0].publicadoEm->toUTC(), QDateTime(QDate(2025, 3, 6), QTime(2, 30), Qt::UTC));
  EXPECT_EQ(l[1].versao, u"3.1");
  // The unknown language "xx" is discarded, leaving Portuguese alone, which is not enough for a
  // complete item.
  EXPECT_EQ(l[1].textos.size(), 1);
  EXPECT_FALSE(l[1].completa());
  EXPECT_TRUE(l[2].doServidor());
  // Service items are identified by "srv:" plus their id, since they may have no version. App
  // items use the version itself as key.
  EXPECT_EQ(l[2].chave(), u"srv:srv1");

  // History form, with the Portuguese fallbacks and "notes".
  auto h = lerNovidades(R"({"releases": [
      {"version": "2.0.0", "title": "Antigo", "frase": "F", "notes": ["n1"],
       "titles": {"en": "Old"}, "frases": {"en": "S"}, "changesByLanguage": {"en": ["c"], "ja": []}},
      {"version": "", "title": "x"},
      {"version": "1.0.0", "publishedAt": "ontem", "plataformas": "android", "titles": {}}]})");
  // The second release has no version and the third has no text in any language, so only 2.0.0
  // remains. The unreadable date "ontem" does not raise an error.
  ASSERT_EQ(h.size(), 1);
  EXPECT_EQ(h[0].texto(QStringLiteral("pt")).titulo, u"Antigo");
  EXPECT_EQ(h[0].texto(QStringLiteral("pt")).itens, QStringList{QStringLiteral("n1")});
  EXPECT_EQ(h[0].texto(QStringLiteral("en")).titulo, u"Old");
  // "ja" has nothing: the Portuguese text stands in.
  EXPECT_EQ(h[0].texto(QStringLiteral("ja")).titulo, u"Antigo");
  // The empty "ja" list creates no Japanese entry, so the count stays at two and the fallback
  // happens on lookup.
  EXPECT_EQ(h[0].textos.size(), 2);
  EXPECT_EQ(lerNovidades(R"([{"version": "1", "title": "t", "plataformas": ["Android"]}])")[0].valeEm(QStringLiteral("windows")),
            false);
  // An empty or misshapen list gives no items and no exception, unlike the bodies below.
  EXPECT_TRUE(lerNovidades(R"({"versoes": []})").isEmpty());
  EXPECT_TRUE(lerNovidades(R"({"releases": 3})").isEmpty());

  // What makes the whole body unreadable.
  for (const char *ruim : {"não é json", R"({"versoes": [{"versao": "1", "textos": "pt"}]})",
                           R"([{"version": "1", "titles": ["a"]}])"})
    EXPECT_THROW(lerNovidades(ruim), NovidadesIlegiveis) << ruim;
}

TEST(JuntarNovidades, RemotaVenceEOrdemPorVersao) {
  auto remotas = lerNovidades(feed({itemDoFeed("1.0.0", {{"imagem", "remota"}}), itemDoFeed("0.9.0")}));
  auto locais = lerNovidades(feed({itemDoFeed("1.1.0"), itemDoFeed("1.0.0", {{"imagem", "local"}}),
                                   itemDoFeed("", {{"tipo", "servidor"}, {"id", "s"}})}));
  const auto r = juntarNovidades(remotas, locais);
  // Five items go in and 1.0.0 appears on both sides, so four come out. Versions run from newest
  // to oldest, with the service item after them.
  ASSERT_EQ(r.size(), 4);
  EXPECT_EQ(r[0].versao, u"1.1.0");
  EXPECT_EQ(r[1].imagem, u"remota");
  EXPECT_EQ(r[2].versao, u"0.9.0");
  EXPECT_TRUE(r[3].doServidor());
}

// The site on the loopback, the program's own list in a file and a real
// preference file.
class FonteDeNovidades : public ComPastas {
protected:
  // The base set-up runs first because the store and the list file take their paths from it.
  void SetUp() override {
    ComPastas::SetUp();
    store = std::make_unique<Store>(pastas.suporte, std::make_shared<CofreEmMemoria>());
    rodar(store->init());
    asset = suporte(QStringLiteral("history.json"));
    escreverAsset(R"({"releases": [{"version": "1.0.0", "titles": {"pt": "Local", "en": "Local", "ja": "Local"},
        "frases": {"pt": "f", "en": "f", "ja": "f"},
        "changesByLanguage": {"pt": ["a"], "en": ["a"], "ja": ["a"]}}]})");
  }
  // The old content is replaced entirely. A failed assertion leaves only this helper, not the test
  // that called it.
  void escreverAsset(const QByteArray &corpo) {
    QFile f(asset);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(corpo);
  }
  // A test for a silent host passes a shorter limit so that it need not wait the full four
  // seconds.
  FonteNovidades fonte(std::chrono::milliseconds prazo = 4s) {
    return FonteNovidades(asset, site.url(QStringLiteral("/novidades/novidades.json")), prazo);
  }
  QStringList versoes(const QList<Novidade> &l) {
    QStringList r;
    for (const auto &n : l) r << n.chave();
    return r;
  }
  // The source is taken by value, so it stays alive until `rodar` has finished the coroutine that
  // uses it.
  QList<Novidade> carregar(FonteNovidades f) { return rodar(f.carregar(*store)); }

  site::ServidorDeArquivos site;
  std::unique_ptr<Store> store;
  QString asset;
};

TEST_F(FonteDeNovidades, FeedBomFicaGuardadoEFalhasUsamACopia) {
  // Nothing published yet: the program's list alone.
  EXPECT_EQ(versoes(carregar(fonte())), QStringList{QStringLiteral("1.0.0")});
  // Falling back on the program's list writes nothing: the stored copy comes only from a feed that
  // was fetched.
  EXPECT_FALSE(store->contem(QStringLiteral("novidades_app_cache_v1")));

  const QByteArray bom = feed({itemDoFeed("1.1.0"), itemDoFeed("1.0.0", {{"imagem", "remota"}})});
  site.publicar("/novidades/novidades.json", bom, "application/json");
  auto l = carregar(fonte());
  // Version 1.0.0 is in the feed and in the program's list but shows once, and the image below
  // tells that the feed's item won.
  EXPECT_EQ(versoes(l), (QStringList{QStringLiteral("1.1.0"), QStringLiteral("1.0.0")}));
  EXPECT_EQ(l[1].imagem, u"remota");
  // The body is kept whole as text, not as parsed items, so later loads read it again with the
  // same parser.
  EXPECT_EQ(store->lerTexto(QStringLiteral("novidades_app_cache_v1")), QString::fromUtf8(bom));

  // An empty list, a 500, a body over 2 MiB, a silent host, text that is
  // not JSON: the kept copy, and it stays as it was.
  site.publicar("/novidades/novidades.json", feed(Json::array()), "application/json");
  // Two items prove that the copy was used, because the program's list alone would give one.
  EXPECT_EQ(versoes(carregar(fonte())).size(), 2);
  site.falhar("/novidades/novidades.json", {site::Falha::Tipo::status, 0, 500});
  EXPECT_EQ(versoes(carregar(fonte())).size(), 2);
  // Blanks before JSON are legal, so the 3 MiB of padding leaves size as the only reason to refuse
  // this body. Had it been accepted, the stored text would differ in the last comparison.
  site.publicar("/novidades/novidades.json", QByteArray(3 << 20, ' ') + bom, "application/json");
  EXPECT_EQ(versoes(carregar(fonte())).size(), 2);
  site.publicar("/novidades/novidades.json", "<html>", "text/html");
  EXPECT_EQ(versoes(carregar(fonte())).size(), 2);
  site.falhar("/novidades/novidades.json", {site::Falha::Tipo::silencio});
  EXPECT_EQ(versoes(carregar(fonte(150ms))).size(), 2);
  EXPECT_EQ(store->lerTexto(QStringLiteral("novidades_app_cache_v1")), QString::fromUtf8(bom));

  // A copy that no longer reads, and an unreadable program list: nothing,
  // never a failure.
  rodar(store->gravar(QStringLiteral("novidades_app_cache_v1"), Json("{")));
  escreverAsset("não é json");
  // The site is still silent from the step above, so all three sources fail here and the result is
  // an empty list.
  EXPECT_TRUE(carregar(fonte(150ms)).isEmpty());
}

TEST_F(FonteDeNovidades, CorpoSemCharsetEUtf8EComCharsetEConvertido) {
  Json item = itemDoFeed("1.1.0");
  item["textos"]["pt"]["titulo"] = "Ações";
  // `Json::array` makes it explicit that the single item is wrapped in a list.
  const QByteArray utf8 = feed(Json::array({item}));
  site.publicar("/novidades/novidades.json", utf8, "application/json");
  EXPECT_EQ(carregar(fonte())[0].texto(QStringLiteral("pt")).titulo, u"Ações");
  // In Latin-1 each accented letter is one byte, which is not valid UTF-8 here, so the declared
  // character set has to guide the conversion.
  site.publicar("/novidades/novidades.json", QString::fromUtf8(utf8).toLatin1(), "application/json; charset=ISO-8859-1");
  EXPECT_EQ(carregar(fonte())[0].texto(QStringLiteral("pt")).titulo, u"Ações");
}

// The pop-up's choice over a scripted source.
class EscolhaDoQueMostrar : public FonteDeNovidades {
protected:
  QStringList mostrar(bool jaEmUso, const char *versao) {
    // The last argument replaces the download and answers with `remoto`. Its closure lives in `f`,
    // which must outlast the coroutine because the captured `this` is read from it.
    FonteNovidades f(asset, QUrl(QStringLiteral("https://site.invalido/novidades/novidades.json")), 4s,
                     [this](QUrl, std::chrono::milliseconds) -> QCoro::Task<std::optional<QByteArray>> {
                       co_return std::optional<QByteArray>(remoto);
                     });
    return versoes(rodar(ServicoNovidades::paraMostrar(f, *store, jaEmUso, QString::fromUtf8(versao))));
  }
  void marcar(const char *versao, const QStringList &chaves) {
    FonteNovidades f(asset, QUrl(), 4s, [this](QUrl, std::chrono::milliseconds) -> QCoro::Task<std::optional<QByteArray>> {
      co_return std::optional<QByteArray>(remoto);
    });
    // Items are loaded again and picked by key, as `marcarVista` takes whole items. A key absent
    // from the loaded list is silently ignored.
    QList<Novidade> mostradas;
    for (const Novidade &n : rodar(f.carregar(*store)))
      if (chaves.contains(n.chave())) mostradas << n;
    rodar(ServicoNovidades::marcarVista(*store, QString::fromUtf8(versao), mostradas));
  }
  std::optional<QString> vista() { return store->lerTexto(QStringLiteral("novidades_app_versao_vista_v1")); }
  // Set this before calling `mostrar` or `marcar`, since both load through it.
  QByteArray remoto;
};

TEST_F(EscolhaDoQueMostrar, PrimeiraInstalacaoContaTudoComoVisto) {
  remoto = feed({itemDoFeed("3.1.0"), itemDoFeed("", {{"tipo", "servidor"}, {"id", "a"}, {"noAr", "9.0.0"},
                                                      {"publicado_em", "2025-01-01"}})});
  // Showing nothing still has an effect on a first install: the call itself records the version
  // and the service keys.
  EXPECT_TRUE(mostrar(false, "3.1.0").isEmpty());
  EXPECT_EQ(vista(), u"3.1.0");
  // The service item is marked although its "noAr" of 9.0.0 is above the running 3.1.0.
  EXPECT_EQ(store->lerLista(QStringLiteral("novidades_app_servidor_vistas_v1")), QStringList{QStringLiteral("srv:a")});
  // Already in use, nothing recorded: the current version's item shows.
  rodar(store->remover(QStringLiteral("novidades_app_versao_vista_v1")));
  EXPECT_EQ(mostrar(true, "3.1.0"), QStringList{QStringLiteral("3.1.0")});
}

TEST_F(EscolhaDoQueMostrar, VersoesDesdeAVistaAteAAtualEItensDoServico) {
  // Version 3.0.5 lies inside the range, but it has no Japanese text and so is incomplete and must
  // not show.
  const Json soPtEn = {{"versao", "3.0.5"},
                       {"textos", {{"pt", {{"titulo", "t"}, {"frase", "f"}, {"itens", {"i"}}}},
                                   {"en", {{"titulo", "t"}, {"frase", "f"}, {"itens", {"i"}}}}}}};
  // The other items each test one way to be left out: 3.2.0 is newer than the running version,
  // 3.0.0 is already seen, 3.1.5 is for another platform, "futuro" waits for 4.0 and "semdata" has
  // no date.
  remoto = feed({itemDoFeed("3.2.0"), itemDoFeed("3.1.0"), itemDoFeed("3.0.1"), itemDoFeed("3.0.0"), soPtEn,
                 itemDoFeed("3.1.5", {{"plataformas", {"android"}}}),
                 itemDoFeed("", {{"tipo", "servidor"}, {"id", "velho"}, {"publicado_em", "2024-01-01"}}),
                 itemDoFeed("", {{"tipo", "servidor"}, {"id", "novo"}, {"publicado_em", "2025-01-01"}}),
                 itemDoFeed("", {{"tipo", "servidor"}, {"id", "futuro"}, {"noAr", "4.0"}, {"publicado_em", "2025-01-01"}}),
                 itemDoFeed("", {{"tipo", "servidor"}, {"id", "semdata"}})});
  rodar(store->gravar(QStringLiteral("novidades_app_versao_vista_v1"), Json("3.0.0")));
  // 3.1.0 and 3.0.1 are newer than the seen version and not newer than the
  // running one; the service's items follow; only 3 in all.
  EXPECT_EQ(mostrar(true, "3.1.0"),
            (QStringList{QStringLiteral("3.1.0"), QStringLiteral("3.0.1"), QStringLiteral("srv:novo")}));
  // No item of the running version: no app items, only the service's.
  EXPECT_EQ(mostrar(true, "3.0.9"), (QStringList{QStringLiteral("srv:novo"), QStringLiteral("srv:velho")}));

  marcar("3.1.0", {QStringLiteral("3.1.0"), QStringLiteral("srv:novo")});
  EXPECT_EQ(vista(), u"3.1.0");
  // "velho" was cut by the limit and never marked, so it gets its turn now. The app items are gone
  // because the seen version equals the running one.
  EXPECT_EQ(mostrar(true, "3.1.0"), QStringList{QStringLiteral("srv:velho")});
  // The seen version never goes back; keys are a set.
  marcar("3.0.0", {QStringLiteral("srv:novo"), QStringLiteral("srv:velho")});
  EXPECT_EQ(vista(), u"3.1.0");
  // "novo" was marked twice and is stored once.
  EXPECT_EQ(store->lerLista(QStringLiteral("novidades_app_servidor_vistas_v1")),
            (QStringList{QStringLiteral("srv:novo"), QStringLiteral("srv:velho")}));
  EXPECT_TRUE(mostrar(true, "3.1.0").isEmpty());
}

TEST_F(EscolhaDoQueMostrar, PreferenciasDoTipoErradoNaoQuebram) {
  remoto = feed({itemDoFeed("2.0.0"), itemDoFeed("", {{"tipo", "servidor"}, {"id", "s"}, {"publicado_em", "2025-01-01"}})});
  // A number where text is expected counts as nothing recorded, so the running version's item
  // shows.
  rodar(store->gravar(QStringLiteral("novidades_app_versao_vista_v1"), Json(5)));
  // The text equals the item's key on purpose: it must not be taken as a list containing that key.
  rodar(store->gravar(QStringLiteral("novidades_app_servidor_vistas_v1"), Json("srv:s")));
  EXPECT_EQ(mostrar(true, "2.0.0"), (QStringList{QStringLiteral("2.0.0"), QStringLiteral("srv:s")}));
  Json muitas = Json::array();
  // The key that matters comes after 100,000 others, so the whole list has to be read for the item
  // to be hidden.
  for (int i = 0; i < 100'000; ++i) muitas.push_back("srv:" + std::to_string(i));
  muitas.push_back("srv:s");
  rodar(store->gravar(QStringLiteral("novidades_app_servidor_vistas_v1"), muitas));
  // Version 2.0.0 shows again because `mostrar` alone does not mark it as seen for a program
  // already in use.
  EXPECT_EQ(mostrar(true, "2.0.0"), QStringList{QStringLiteral("2.0.0")});
}

} // namespace
