// The hub's rules by tables: which destinations exist, what a search finds,
// which section the wide layout shows, the administration filter, the
// splitting of the inline content, short ages and the page generations.
#include "core/shell/idioma.h"
#include "ui/config/regras_dos_ajustes.h"
#include "ui/config/settings_page.h"
#include "ui/config/contexto_page.h"
#include "ui/config/sessoes_page.h"

#include <QDateTime>

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

using namespace ajustes;

// Returns its text unchanged, so tables that use it compare with the Portuguese source strings
// whatever language the process currently has.
const Traduzir pt = [](const QString &s) { return s; };
// Asks the singleton on each call instead of capturing a language, so a change made with aplicar()
// reaches searches that already hold this function.
const Traduzir doIdioma = [](const QString &s) { return Idioma::instance().texto(s); };

QStringList ids(const QList<Destino> &l) {
  QStringList r;
  for (const Destino &d : l) r << d.id;
  return r;
}

// These are the titles stored in the destination, not their translations; that is why a search
// made in English is still compared with "Memória" below.
QStringList titulos(const QList<Destino> &l) {
  QStringList r;
  for (const Destino &d : l) r << d.titulo;
  return r;
}

} // namespace

TEST(RegrasDosAjustes, DestinosPresentesSeguemAContaEAJanela) {
  struct Caso {
    Presenca p;
    int quantos;
    bool creditos, janela;
  };
  // The two flags add independently to a base of 31: the first brings creditos, faturas and avisos
  // (31 + 3 = 34), the second brings janela (31 + 1 = 32), and both give 35. A new destination
  // changes all four counts, and the menu counts in the screen tests too.
  for (const Caso &c : {Caso{{true, true}, 35, true, true}, Caso{{false, true}, 32, false, true},
                        Caso{{false, false}, 31, false, false}, Caso{{true, false}, 34, true, false}}) {
    const QList<Destino> l = destinos(c.p);
    EXPECT_EQ(l.size(), c.quantos);
    // A copy that can be changed, because removeDuplicates() edits the list in place. It runs
    // last, and its 0 means no id occurs twice.
    QStringList i = ids(l);
    EXPECT_EQ(i.contains(u"creditos"_qs), c.creditos);
    EXPECT_EQ(i.contains(u"faturas"_qs), c.creditos);
    EXPECT_EQ(i.contains(u"avisos"_qs), c.creditos);
    EXPECT_EQ(i.contains(u"janela"_qs), c.janela);
    EXPECT_EQ(i.removeDuplicates(), 0);
  }
  const QList<Destino> todos = destinos({true, true});
  // Signed in, the account's pages follow "Conta e assinatura".
  EXPECT_EQ(ids(todos).mid(0, 9), (QStringList{"conta", "perfil", "uso", "importar", "assinatura", "creditos", "faturas",
                                               "avisos", "biblioteca"}));
  EXPECT_EQ(ids(todos).last(), u"sobre"_qs);
  int secoes = 0;
  for (const Destino &d : todos) {
    // The bool adds 0 or 1, so this counts the destinations shown as sections: 10 of the 35, the
    // other 25 being pages.
    secoes += !d.ehPagina();
    EXPECT_TRUE(grupos().contains(d.grupo)) << d.id.toStdString();
  }
  EXPECT_EQ(secoes, 10);
}

TEST(RegrasDosAjustes, NormalizacaoDaBusca) {
  // Outer spaces go, case and accents are folded, but the inner double space of "a  b" stays. "ø"
  // and "ß" come back as they are: "ø" has no accent that Unicode splits off, and "ß" is not
  // widened to "ss".
  for (const auto &[de, para] : {std::pair{"  MEMÓRIA ", "memoria"}, {"Ação Çà", "acao ca"}, {"Niño", "nino"},
                                 {"ÁÀÂÃÄÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇÑ", "aaaaaeeeeiiiiooooouuuucn"},
                                 {"a  b", "a  b"}, {"ø ß", "ø ß"}, {"", ""}})
    EXPECT_EQ(normalizarBusca(QString::fromUtf8(de)), QString::fromUtf8(para)) << de;
}

TEST(RegrasDosAjustes, BuscaAchaPorTituloGrupoETermos) {
  // Signed out, with a window: 32 destinations. This is why "fatura" below can be found just
  // through the words of "Conta e assinatura".
  const QList<Destino> l = destinos({false, true});
  struct Caso {
    const char *grupo, *busca;
    QStringList achados;
  };
  const Caso casos[] = {
      {"Todos", "memoria", {"Memória"}},
      {"Todos", "MEMÓRIA", {"Memória"}},
      {"Todos", " Memória ", {"Memória"}},
      {"Todos", "permissao", {"Permissões"}},
      {"Todos", "lembranças", {"Memória"}},
      {"IA", "git", {}},
      {"Integrações", "git", {"Habilidades", "Ferramentas do sistema"}},  // "github"
      {"Todos", "git", {"Worktrees", "Habilidades", "Ferramentas do sistema"}},
      {"Administração", "", {}},
      {"Todos", "fatura", {"Conta e assinatura"}},  // signed out: no "Faturas"
      {"Todos", "\xF0\x9F\x98\x80", {}},
      {"Todos", "\xD7\x96\xD7\x99\xD7\x9B\xD7\xA8\xD7\x95\xD7\x9F", {}},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(titulos(destinosVisiveis(l, QString::fromUtf8(c.grupo), QString::fromUtf8(c.busca), pt)), c.achados)
        << c.grupo << " / " << c.busca;
  EXPECT_EQ(destinosVisiveis(l, todos(), {}, pt).size(), l.size());
  // With no search text the group alone filters, leaving 6 of the 32.
  EXPECT_EQ(destinosVisiveis(l, u"Aplicativo"_qs, {}, pt).size(), 6);
}

// Titles and groups match in the display language; the search words, which
// are never translated, match in any.
TEST(RegrasDosAjustes, BuscaNoIdiomaDaTela) {
  // The language belongs to the whole process, so the code found here is put back on the last
  // line. The checks in between are EXPECTs, which let the test go on to that line after a
  // failure.
  const QString antes = Idioma::instance().codigo();
  Idioma::instance().aplicar(u"en"_qs);
  const QList<Destino> l = destinos({false, true});
  EXPECT_EQ(titulos(destinosVisiveis(l, todos(), u"lembranças"_qs, doIdioma)), QStringList{"Memória"});
  EXPECT_EQ(titulos(destinosVisiveis(l, todos(), u"memory"_qs, doIdioma)), QStringList{"Memória"});
  EXPECT_EQ(titulos(destinosVisiveis(l, todos(), u"system tools"_qs, doIdioma)), QStringList{"Ferramentas do sistema"});
  // In English the Portuguese title no longer matches, and the whole phrase is not among the
  // search words either. A single word such as "lembranças" still is.
  EXPECT_TRUE(destinosVisiveis(l, todos(), u"ferramentas do sistema"_qs, doIdioma).isEmpty());
  Idioma::instance().aplicar(antes);
}

TEST(RegrasDosAjustes, BuscaLongaNaoAchaNadaEPassaLogo) {
  const QList<Destino> l = destinos({true, true});
  const QString longa(10000, u'a');
  QElapsedTimer relogio;
  relogio.start();
  // left() returns the whole string once asked for its full size or more, so the lengths run from
  // 9990 to 9999 and then stay at 10000. The limit of 2000 ms below covers the 30 searches
  // together.
  for (int i = 0; i < 30; ++i) EXPECT_TRUE(destinosVisiveis(l, todos(), longa.left(9990 + i), pt).isEmpty());
  EXPECT_LT(relogio.elapsed(), 2000);
}

TEST(RegrasDosAjustes, AtalhosDaAdministracao) {
  const QStringList t{"Usuários", "Planos"};
  struct Caso {
    bool admin;
    const char *busca, *grupo;
    bool largo;
    QList<int> ficam;
  };
  // The result holds indexes into t, not titles. "admin" keeps both shortcuts though neither title
  // contains it, while "usuarios" keeps index 0 through its title without the accent. Without the
  // administrator flag nothing is kept, even for "admin".
  const Caso casos[] = {
      {false, "", "Todos", true, {}},
      {true, "", "Todos", true, {0, 1}},
      {true, "admin", "Todos", true, {0, 1}},
      {true, "usuarios", "Todos", true, {0}},
      {true, "git", "IA", false, {}},
      {true, "", "IA", true, {0, 1}},  // the chips filter only the narrow layout
      {true, "", "Administração", false, {0, 1}},
      {false, "admin", "Todos", true, {}},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(atalhosVisiveis(t, c.admin, QString::fromUtf8(c.busca), QString::fromUtf8(c.grupo), c.largo, pt), c.ficam)
        << c.busca << " / " << c.grupo;
  // The block is open when the person opened it, when the search has text after trimming, or when
  // the narrow layout has the administration group chosen. The same group in the wide layout does
  // not open it.
  EXPECT_TRUE(blocoAberto(false, u" x "_qs, true, todos()));
  EXPECT_FALSE(blocoAberto(false, u"  "_qs, true, todos()));
  EXPECT_TRUE(blocoAberto(false, {}, false, administracao()));
  EXPECT_FALSE(blocoAberto(false, {}, true, administracao()));
  EXPECT_TRUE(blocoAberto(true, {}, true, todos()));
  // While a search holds the block open its header cannot fold it. A search of one space counts as
  // no search, so the header works again.
  EXPECT_FALSE(cabecalhoDoBlocoTocavel(u"admin"_qs));
  EXPECT_TRUE(cabecalhoDoBlocoTocavel(u" "_qs));
}

TEST(RegrasDosAjustes, AgruparSeparaAsSecoes) {
  // "#" starts a section with the rest of the text as its title.
  auto ehMarcador = [](const QString &l) { return l.startsWith(u'#'); };
  auto titulo = [](const QString &l) { return l.mid(1); };
  struct Caso {
    QStringList conteudo;
    QStringList esperado;  // "title:row,row"
  };
  // Rows before the first marker are dropped, and so is a section whose title is empty together
  // with its rows: "#", "x", "#Conta" leaves just "Conta:". Two markers in a row give a section
  // without rows, which is kept.
  const Caso casos[] = {
      {{"#Conta", "a", "b", "#Sobre", "c"}, {"Conta:a,b", "Sobre:c"}},
      {{"solta", "#Conta", "a"}, {"Conta:a"}},
      {{"#", "x", "#Conta"}, {"Conta:"}},
      {{"#A", "#B", "b"}, {"A:", "B:b"}},
      {{}, {}},
  };
  for (const Caso &c : casos) {
    QStringList r;
    for (const auto &s : agrupar(c.conteudo, ehMarcador, titulo)) r << s.titulo + u':' + s.linhas.join(u',');
    EXPECT_EQ(r, c.esperado) << c.conteudo.join(u'|').toStdString();
  }
}

TEST(RegrasDosAjustes, SecaoDoLayoutLargo) {
  const QList<Destino> l = destinos({false, true});
  const QStringList secoes{"Conta", "Provedores", "Conversa", "Aparência"};
  // A destination whose section is in the list opens it, and "uso", a page, opens "Conta". The
  // fallback is "Conta" for an absent destination ("creditos" signed out), an unknown id, and
  // "sobre", which exists but is not among the sections passed here.
  for (const auto &[id, secao] : {std::pair{"aparencia", "Aparência"}, {"conversa", "Conversa"}, {"uso", "Conta"},
                                  {"creditos", "Conta"}, {"nada", "Conta"}, {"sobre", "Conta"}})
    EXPECT_EQ(grupoAberto(l, QString::fromLatin1(id), secoes, pt), QString::fromUtf8(secao)) << id;
}

TEST(RegrasDosAjustes, QuandoCurto) {
  const qint64 agora = 1'700'000'000'000;
  const qint64 min = 60'000;
  // Units are cut, not rounded: 23 h 59 min reads 23 h and 50 h reads 2 d. Less than a minute, and
  // a time in the future such as -5 min, read "agora".
  for (const auto &[antes, texto] : {std::pair{qint64(30'000), "agora"}, {59 * min, "há 59 min"}, {60 * min, "há 1 h"},
                                     {23 * 60 * min + 59 * min, "há 23 h"}, {24 * 60 * min, "há 1 d"},
                                     {50 * 60 * min, "há 2 d"}, {-5 * min, "agora"}, {min, "há 1 min"}})
    EXPECT_EQ(quandoCurto(agora, agora - antes, pt), QString::fromUtf8(texto)) << antes;
  // Stands for a language with no word before the age. The empty translation must not leave a
  // leading space.
  const Traduzir semHa = [](const QString &s) { return s == u"há" ? QString() : s; };
  EXPECT_EQ(quandoCurto(agora, agora - 5 * min, semHa), u"5 min"_qs);
}

TEST(RegrasDosAjustes, LarguraDoLayout) {
  struct Caso {
    bool hospedado;
    std::optional<double> disponivel;
    double janela;
    bool largo;
  };
  // Hosted, the measured width decides, with 760 as the first wide value; without a measurement
  // the window's width does. Not hosted, the measured width is ignored: 2000 with a window of 899
  // is narrow, and 100 with a window of 900 is wide.
  for (const Caso &c : {Caso{true, 760, 700, true}, Caso{true, 759, 1400, false}, Caso{true, std::nullopt, 800, true},
                        Caso{true, std::nullopt, 700, false}, Caso{false, 2000, 899, false}, Caso{false, 100, 900, true}})
    EXPECT_EQ(largo(c.hospedado, c.disponivel, c.janela), c.largo) << c.janela;
}

// A page closed after another was opened, or after the area went back to
// its top, changes nothing.
TEST(RegrasDosAjustes, GeracaoDasPaginas) {
  // Each abriu() returns a new number and makes the earlier ones stale; voltarAoTopo() makes the
  // latest stale too. A page that closes late compares its number before it touches the highlight.
  PilhaDoConteudo p;
  const int a = p.abriu();
  EXPECT_TRUE(p.aindaAtual(a));
  const int b = p.abriu();
  EXPECT_FALSE(p.aindaAtual(a));
  EXPECT_TRUE(p.aindaAtual(b));
  p.voltarAoTopo();
  EXPECT_FALSE(p.aindaAtual(b));
}

// The devices answer as the service may send it, bad entries included.
TEST(RegrasDosAparelhos, LeituraDaRespostaDoServico) {
  const Json r = Json::parse(R"j({"data":[
    {"aparelho_id":"a/b c","nome":"PC\u202E da sala\u0007","plataforma":"windows","versao":"1.2","vista_em":1700000000,"este":true},
    7, "x", null,
    {"aparelho_id":"t","nome":"","plataforma":"tv","vista_em":"ontem"},
    {"aparelho_id":"u","vista_em":1e30},
    {"aparelho_id":"v","vista_em":-5}
  ]})j");
  const QList<aparelhos::Aparelho> l = aparelhos::ler(r);
  // Of seven entries the number, the text and the null are skipped. The four objects stay even
  // with bad fields. This is an ASSERT because the lines below index the list.
  ASSERT_EQ(l.size(), 4);
  EXPECT_EQ(l[0].id, QStringLiteral("a/b c"));
  EXPECT_EQ(l[0].nome, QStringLiteral("PC da sala"));
  EXPECT_TRUE(l[0].este);
  // A time that is text, far out of range or negative is read as 0, which quando() shows as an
  // empty string.
  EXPECT_EQ(l[1].vistaEm, 0);
  EXPECT_EQ(l[2].vistaEm, 0);
  EXPECT_EQ(l[3].vistaEm, 0);
  EXPECT_FALSE(l[1].este);
  EXPECT_TRUE(aparelhos::ler(Json::parse(R"({"data":"x"})")).isEmpty());
  EXPECT_TRUE(aparelhos::ler(Json::parse("[]")).isEmpty());
  Json muitos = Json::object();
  muitos["data"] = Json::array();
  for (int i = 0; i < 10000; ++i) muitos["data"].push_back({{"aparelho_id", std::to_string(i)}, {"nome", std::string(500, 'n')}});
  const auto grandes = aparelhos::ler(muitos);
  // The number of devices is not capped, but a name is: 500 characters become 120.
  ASSERT_EQ(grandes.size(), 10000);
  EXPECT_EQ(grandes[0].nome.size(), 120);
}

TEST(RegrasDosAparelhos, IdadeIconeECaminho) {
  // Seconds here, unlike the milliseconds quandoCurto() takes. The wording differs as well: 90
  // seconds still reads "agora".
  const qint64 agora = 1'741'348'800;  // 2025-03-07 12:00 UTC
  const Traduzir t = [](const QString &s) { return s; };
  for (const auto &[antes, texto] : {std::pair{qint64(90), "agora"}, {59 * 60, "59 min atrás"}, {23 * 3600, "23 h atrás"},
                                     {29 * 86400, "29 dias atrás"}})
    EXPECT_EQ(aparelhos::quando(agora, double(agora - antes), t), QString::fromUtf8(texto)) << antes;
  EXPECT_EQ(aparelhos::quando(agora, 0, t), QString());
  // From 30 days on the date itself is shown. The expected text is built with the same local-time
  // conversion, so the test holds in any time zone.
  EXPECT_EQ(aparelhos::quando(agora, double(agora - 30 * 86400), t),
            QDateTime::fromSecsSinceEpoch(agora - 30 * 86400).toString(QStringLiteral("dd/MM/yyyy")));
  EXPECT_EQ(aparelhos::icone(QStringLiteral("ios")), aparelhos::icone(QStringLiteral("android")));
  EXPECT_EQ(aparelhos::icone(QStringLiteral("tv")), aparelhos::icone(QStringLiteral("qualquer")));
  EXPECT_NE(aparelhos::icone(QStringLiteral("tv")), aparelhos::icone(QStringLiteral("web")));
  // The id becomes one path segment, so the space, "?", "#" and "%" are escaped. Two dots inside a
  // longer id are harmless and stay as they are.
  EXPECT_EQ(aparelhos::caminhoDeEsquecer(QStringLiteral("b c?x#%")), QStringLiteral("/qb/sessoes/b%20c%3Fx%23%25"));
  EXPECT_EQ(aparelhos::caminhoDeEsquecer(QStringLiteral("a..b")), QStringLiteral("/qb/sessoes/a..b"));
  // Forms that would leave the segment once the path is resolved.
  for (const char *id : {"", ".", "..", "a/b", "../x", "a\\b", "/"})
    EXPECT_EQ(aparelhos::caminhoDeEsquecer(QString::fromLatin1(id)), std::nullopt) << id;
}

TEST(ContextoDaPagina, NumerosCurtos) {
  // A whole number of units has no decimals and any other value has one: 12000 is "12k" and 12500
  // is "12.5k". 1048576 is 1.048576 million, hence "1.0M", while an exact two million is "2M".
  const std::pair<qint64, const char *> casos[] = {
      {950, "950"}, {1000, "1k"}, {12000, "12k"}, {12500, "12.5k"}, {128000, "128k"}, {1048576, "1.0M"}, {2000000, "2M"}};
  for (const auto &[n, texto] : casos) EXPECT_EQ(numeroCurto(n), QString::fromLatin1(texto)) << n;
}

// The settings' update row by the updater's reading: the title's version,
// the last check's time and the button by phase.
TEST(RegrasDosAjustes, LinhaDaAtualizacaoSegueOAtualizador) {
  const auto tr = [](const QString &s) { return s; };
  const qint64 agora = 1741338300000;
  GanchosDosAjustes::Atualizacao a;
  GanchosDosAjustes::LeituraDaAtualizacao leitura;
  // Captures leitura by reference, as haVersaoNova does with nova: changing those variables later
  // changes what the next call to linhaDaAtualizacao() reads.
  a.ler = [&] { return leitura; };
  bool nova = false;
  a.haVersaoNova = [&] { return nova; };
  a.procurar = [] {};

  // No newer version and no check time yet, so the subtitle holds the version alone.
  LinhaDeAjuste l = SettingsPageState::linhaDaAtualizacao(a, QStringLiteral("1.0.0"), agora, tr);
  EXPECT_EQ(l.titulo, QStringLiteral("Você está em dia"));
  EXPECT_EQ(l.subtitulo, QStringLiteral("Versão 1.0.0"));
  EXPECT_EQ(l.valor.toMap().value(QStringLiteral("nova")).toBool(), false);
  EXPECT_TRUE(l.valor.toMap().value(QStringLiteral("procurar")).toBool());

  nova = true;
  leitura.nomeDaVersao = QStringLiteral("1.1.0");
  leitura.verificadoEm = QDateTime::fromMSecsSinceEpoch(agora - 5 * 60000);
  struct Caso {
    QString fase;
    double progresso;
    bool aguardando;
    QString botao;
    bool ativo;
  };
  // Progress is rounded to a whole percentage, 0.426 giving 43%. "pronto" can be pressed until
  // aguardando is set, and "erro" offers the update again. "checando" has the same label as "erro"
  // but is inactive, so label and state must be checked together.
  for (const Caso &c : QList<Caso>{{QStringLiteral("baixando"), 0.426, false, QStringLiteral("43%"), false},
                                   {QStringLiteral("verificando"), 0, false, QStringLiteral("Verificando"), false},
                                   {QStringLiteral("instalando"), 0, false, QStringLiteral("Instalando"), false},
                                   {QStringLiteral("pronto"), 1, false, QStringLiteral("Instalar"), true},
                                   {QStringLiteral("pronto"), 1, true, QStringLiteral("Aguardando"), false},
                                   {QStringLiteral("erro"), 0, false, QStringLiteral("Atualizar"), true},
                                   {QStringLiteral("checando"), 0, false, QStringLiteral("Atualizar"), false}}) {
    leitura.fase = c.fase;
    leitura.progresso = c.progresso;
    leitura.aguardando = c.aguardando;
    l = SettingsPageState::linhaDaAtualizacao(a, QStringLiteral("1.0.0"), agora, tr);
    EXPECT_EQ(l.titulo, QStringLiteral("Tem versão nova: 1.1.0"));
    EXPECT_EQ(l.subtitulo, QStringLiteral("Versão 1.0.0 · conferido há 5 min"));
    EXPECT_EQ(l.valor.toMap().value(QStringLiteral("botao")).toString(), c.botao) << c.fase.toStdString();
    EXPECT_EQ(l.valor.toMap().value(QStringLiteral("ativo")).toBool(), c.ativo) << c.fase.toStdString();
  }
}
