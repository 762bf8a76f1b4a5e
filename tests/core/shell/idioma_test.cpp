/*
 * Checks how Idioma settles on a language code and looks up texts written in Portuguese. A stored
 * choice comes first, then the first device language it supports, then Portuguese. The device list
 * and the storage are callbacks, so a test can supply both and change them later. The last test
 * uses the shared instance instead, because the free functions for titles, numbers and translation
 * follow it.
 */
#include "core/shell/idioma.h"
#include "data/base/formatos.h"
#include "data/base/traducao.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// idiomasDoAparelho is set before iniciar, which already needs it to pick the language. The
// lambdas capture copies, so they stay valid in the Idioma returned by value.
Idioma comAparelho(QStringList idiomas, QString guardado = {}) {
  Idioma i;
  i.idiomasDoAparelho = [idiomas] { return idiomas; };
  i.iniciar([guardado] { return guardado; }, [](const QString &) {});
  return i;
}

TEST(Idioma, SegueOAparelhoSemEscolhaGuardada) {
  struct Caso { QStringList aparelho; const char *esperado; };
  // The list is walked in order: fr-FR is passed over and en-US gives "en", while pt-PT wins over
  // the en-US behind it. "C" and the empty entry are skipped too, and ja_JP counts despite its
  // underscore.
  const std::vector<Caso> casos = {
      {{QStringLiteral("es-MX")}, "es"},
      {{QStringLiteral("fr-FR"), QStringLiteral("en-US")}, "en"},
      {{QStringLiteral("fr-FR")}, "pt"},
      {{QStringLiteral("pt-PT"), QStringLiteral("en-US")}, "pt"},
      {{QStringLiteral("C"), QStringLiteral(""), QStringLiteral("ja_JP")}, "ja"},
      {{}, "pt"},
  };
  for (const auto &c : casos)
    EXPECT_EQ(comAparelho(c.aparelho).codigo(), QString::fromLatin1(c.esperado))
        << c.aparelho.join(QLatin1Char(',')).toStdString();
}

TEST(Idioma, EscolhaGuardadaVenceEFaltaDeTabelaDaPortugues) {
  Idioma ja = comAparelho({QStringLiteral("en-US")}, QStringLiteral("ja"));
  EXPECT_EQ(ja.texto(QStringLiteral("Imagens")), QStringLiteral("画像"));
  // A text the chosen table lacks is shown as written.
  EXPECT_EQ(ja.texto(QStringLiteral("Sem tradução")), QStringLiteral("Sem tradução"));
  // A stored "fr" has no table and gives "pt"; it does not fall back to the device's en-US.
  EXPECT_EQ(comAparelho({QStringLiteral("en-US")}, QStringLiteral("fr")).codigo(), QStringLiteral("pt"));

  Idioma en = comAparelho({}, QStringLiteral("en"));
  // No value is passed for {n}, so the marker must come through the lookup untouched.
  EXPECT_EQ(en.t(QStringLiteral("Agora há {n} GB livres: feche programas pesados antes de ligar.")),
            QStringLiteral("Only {n} GB free right now: close heavy programs before turning it on."));
  EXPECT_EQ(en.texto(QStringLiteral("Sem tradução")), QStringLiteral("Sem tradução"));
}

TEST(Idioma, TrocarGuardaERevisarSoSemEscolha) {
  QString guardado;
  QStringList aparelho{QStringLiteral("fr")};
  Idioma i;
  // These lambdas capture by reference, so later changes to aparelho and guardado reach i without
  // another iniciar.
  i.idiomasDoAparelho = [&] { return aparelho; };
  i.iniciar([&] { return guardado; }, [&](const QString &c) { guardado = c; });
  EXPECT_EQ(i.codigo(), QStringLiteral("pt"));
  aparelho = {QStringLiteral("es-AR")};
  // revisar reports whether the code changed: pt to es gives true, and asking again with the same
  // device list gives false.
  EXPECT_TRUE(i.revisar());
  EXPECT_EQ(i.codigo(), QStringLiteral("es"));
  EXPECT_FALSE(i.revisar());

  i.trocar(QStringLiteral("en"));
  EXPECT_EQ(guardado, QStringLiteral("en"));
  aparelho = {QStringLiteral("ja")};
  // trocar has stored "en", so the device's move to "ja" no longer counts.
  EXPECT_FALSE(i.revisar());
  EXPECT_EQ(i.codigo(), QStringLiteral("en"));
}

TEST(Idioma, LocaisEOpcoes) {
  Idioma pt = comAparelho({}, QStringLiteral("pt"));
  EXPECT_EQ(pt.locale(), QLocale(QLocale::Portuguese, QLocale::Brazil));
  EXPECT_EQ(comAparelho({}, QStringLiteral("es")).locale().language(), QLocale::Spanish);
  const QList<QLocale> l = pt.locaisSuportados();
  // Fatal on purpose, since the indexing below would run past a shorter list.
  ASSERT_EQ(l.size(), 4);
  EXPECT_EQ(l[0], QLocale(QLocale::Portuguese, QLocale::Brazil));
  EXPECT_EQ(l[1].language(), QLocale::English);
  EXPECT_EQ(l[2].language(), QLocale::Spanish);
  EXPECT_EQ(l[3].language(), QLocale::Japanese);
  // One more than the four locales, because the first option is to follow the device.
  EXPECT_EQ(Idioma::opcoes().size(), 5);
  EXPECT_EQ(Idioma::opcoes()[0].second, QStringLiteral("Como o aparelho"));
  EXPECT_EQ(Idioma::escolhaExibida(QStringLiteral("ja")), QStringLiteral("ja"));
  EXPECT_EQ(Idioma::escolhaExibida(QStringLiteral("de")), QString());
}

TEST(Idioma, TabelasMantemOsMarcadores) {
  static const QRegularExpression marcador(QStringLiteral("\\{[a-z_]+\\}"));
  auto marcadores = [](const QString &s) {
    QStringList v;
    for (auto it = marcador.globalMatch(s); it.hasNext();) v << it.next().captured();
    // Sorting lets a translation move its markers, so "{a} {b}" matches "{b} {a}". Repeats are
    // kept, so dropping one of two equal markers still fails.
    v.sort();
    return v;
  };
  // begin and end come from separate calls, so tabelasDeTraducao has to hand out the same
  // container each time.
  for (auto t = tabelasDeTraducao().begin(); t != tabelasDeTraducao().end(); ++t)
    for (auto r = t->begin(); r != t->end(); ++r)
      EXPECT_EQ(marcadores(r.key()), marcadores(r.value())) << t.key().toStdString();
}

TEST(Idioma, InstanciaGlobalGuiaOsFormatosETitulos) {
  Idioma &g = Idioma::instance();
  g.iniciar([] { return QStringLiteral("en"); }, [](const QString &) {});
  EXPECT_EQ(traducao::codigo(), QStringLiteral("en"));
  EXPECT_EQ(formatarNumero(1234.5, 1), QStringLiteral("1,234.5"));
  EXPECT_EQ(tituloDaConversa(QStringLiteral("  Nova conversa ")), QStringLiteral("New chat"));
  EXPECT_EQ(tituloDaConversa(QStringLiteral("")), QStringLiteral("New chat"));
  // A title of one's own is trimmed but not translated, even when its text is also an interface
  // text.
  EXPECT_EQ(tituloDaConversa(QStringLiteral(" Imagens ")), QStringLiteral("Imagens"));
  g.aplicar(QStringLiteral("pt"));
  EXPECT_EQ(tituloDaConversa(QStringLiteral("Nova conversa")), QStringLiteral("Nova conversa"));
  EXPECT_EQ(traducao::traduzir(QStringLiteral("Imagens")), QStringLiteral("Imagens"));
}

} // namespace
