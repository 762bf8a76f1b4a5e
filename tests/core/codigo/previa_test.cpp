// The preview's shared pieces: which files and code blocks can be
// previewed, the preview files kept, the default target, and which browser
// an address is handed to.
#include "core/codigo/previa.h"
#include "data/preferencias/store.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Adds nothing to ComPastas. Tests that write files or preferences use this fixture, while the
// pure rules further down use plain TEST and need no folders.
class PreviaTest : public ComPastas {};

// Worked out anew at each call from the folders in force at that moment, and it does not create
// the folder. The tests that need it there make it themselves.
QString pastaDasPrevias() { return QDir(Pastas::atuais().suporte).filePath(QStringLiteral("previas")); }

// An unreadable or missing file gives a null string, which compares equal to an empty one, so a
// caller expecting text fails its comparison instead of crashing.
QString lerTexto(const QString &caminho) {
  QFile f(caminho);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

TEST_F(PreviaTest, GravarDeixaNoMaximoOnzeArquivosEMantemOsMaisNovos) {
  const QString pasta = pastaDasPrevias();
  // The folder must exist before the loop, because QFile::open creates a file but not its parent
  // folders.
  ASSERT_TRUE(QDir().mkpath(pasta));
  // Twelve older files, each a minute older than the next.
  const QDateTime agora = QDateTime::currentDateTime();
  // antiga-0 is dated 12 minutes back and antiga-11 one minute back, so a higher number means a
  // newer file. The dates are set by hand since files written in one quick loop would have nearly
  // equal times and no dependable order.
  for (int i = 0; i < 12; ++i) {
    QFile f(QDir(pasta).filePath(QStringLiteral("antiga-%1.html").arg(i)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    // The byte must reach the disk before the date is set. If it stayed in the buffer until the
    // file closed, that late write would replace the date with the current time.
    f.flush();
    f.setFileTime(agora.addSecs(-60 * (12 - i)), QFileDevice::FileModificationTime);
  }
  const QString nova = Previa::gravar(QStringLiteral("<p>olá</p>"), QStringLiteral("html"));
  EXPECT_TRUE(QFileInfo(nova).fileName().startsWith(u"previa-"));
  EXPECT_TRUE(nova.endsWith(u".html"));
  // The accented letter checks that the text is written as UTF-8, which is how lerTexto decodes
  // it.
  EXPECT_EQ(lerTexto(nova), QStringLiteral("<p>olá</p>"));
  // 12 old files plus the new one make 13. Keeping 11 means the new file and ten old ones, so
  // antiga-0 and antiga-1 are the ones that go.
  const QStringList restantes = QDir(pasta).entryList(QDir::Files);
  EXPECT_EQ(restantes.size(), 11);
  // The two oldest went; the ten newest stayed.
  EXPECT_FALSE(restantes.contains(QStringLiteral("antiga-0.html")));
  EXPECT_FALSE(restantes.contains(QStringLiteral("antiga-1.html")));
  for (int i = 2; i < 12; ++i) EXPECT_TRUE(restantes.contains(QStringLiteral("antiga-%1.html").arg(i))) << i;
}

// Five calls in a row can fall within the same clock tick, so a name built from the time alone
// could repeat. A repeated name would shrink the list in removeDuplicates and leave one preview
// overwritten by another.
TEST_F(PreviaTest, DuasPreviasNoMesmoInstanteTemArquivosProprios) {
  QStringList caminhos;
  for (int i = 0; i < 5; ++i) caminhos << Previa::gravar(QString::number(i), QStringLiteral("svg"));
  caminhos.removeDuplicates();
  ASSERT_EQ(caminhos.size(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(lerTexto(caminhos[i]), QString::number(i));
}

TEST_F(PreviaTest, GravarFalhaComMotivoQuandoAPastaNaoPodeSerCriada) {
  // A file where the folder should be.
  QFile bloqueio(pastaDasPrevias());
  // Opening for writing creates an ordinary file at the folder's path, so the folder can't be made
  // there and gravar has to report it by throwing.
  ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
  bloqueio.close();
  EXPECT_THROW(Previa::gravar(QStringLiteral("x"), QStringLiteral("html")), std::runtime_error);
}

TEST(PreviaRegras, ArquivosVisiveis) {
  struct Caso {
    const char *nome;
    bool visivel;
  };
  // The rows fix that case and outer spaces don't matter, that both slash kinds separate folders,
  // and that the last extension of the last segment decides. So "arquivo.html.txt" and
  // "pasta.html/arquivo" are refused, ".html" is accepted, and "html" without a dot is not.
  const Caso casos[] = {
      {"index.html", true},          {"INDEX.HTM", true},          {"pagina.xhtml", true},
      {"desenho.svg", true},         {"app.php", true},            {"modelo.phtml", true},
      {"  site/Index.HTML  ", true},  {"C:\\site\\index.html", true}, {"/srv/site/a.php", true},
      {"readme.md", false},          {"html", false},              {"arquivo.html.txt", false},
      {"pasta.html/arquivo", false}, {"pasta\\x.svg\\y", false},   {"", false},
      {".html", true},               {"script.js", false},         {"estilo.css", false},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(Previa::ehArquivoVisivel(QString::fromUtf8(c.nome)), c.visivel) << c.nome;
}

// A known language is enough even with empty code, as " SVG " shows. With no language, or with
// "text", the start of the code decides after leading blanks and in either case. "javascript" and
// "markdown" stay refused although their code holds an <html> tag further in.
TEST(PreviaRegras, BlocosVisiveisPelaLinguagemOuPeloInicio) {
  EXPECT_TRUE(Previa::ehVisivel(QStringLiteral("html"), QStringLiteral("qualquer")));
  EXPECT_TRUE(Previa::ehVisivel(QStringLiteral(" SVG "), {}));
  EXPECT_TRUE(Previa::ehVisivel(QStringLiteral("php"), QStringLiteral("<?php echo 1;")));
  EXPECT_TRUE(Previa::ehVisivel({}, QStringLiteral("\n\n  <!DOCTYPE html><html></html>")));
  EXPECT_TRUE(Previa::ehVisivel(QStringLiteral("text"), QStringLiteral("<HTML lang=pt>")));
  EXPECT_TRUE(Previa::ehVisivel({}, QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg'/>")));
  EXPECT_FALSE(Previa::ehVisivel(QStringLiteral("javascript"), QStringLiteral("document.write('<html>')")));
  EXPECT_FALSE(Previa::ehVisivel(QStringLiteral("markdown"), QStringLiteral("# <html>")));
  EXPECT_FALSE(Previa::ehVisivel({}, {}));
}

TEST(PreviaRegras, DestinosENomes) {
  // An ASSERT, because the lines below index up to 3 and would read past the end of a shorter
  // list. The order of the targets is part of what is checked.
  ASSERT_EQ(Previa::destinos().size(), 4);
  EXPECT_EQ(Previa::nome(Previa::destinos()[0]), QStringLiteral("vexora"));
  EXPECT_EQ(Previa::nome(Previa::destinos()[1]), QStringLiteral("navegadorPadrao"));
  EXPECT_EQ(Previa::nome(Previa::destinos()[2]), QStringLiteral("edge"));
  EXPECT_EQ(Previa::nome(Previa::destinos()[3]), QStringLiteral("chrome"));
}

TEST_F(PreviaTest, DestinoPadraoGuardadoEPadraoVexora) {
  // The store is started before the first read, which then finds no choice saved and gets vexora.
  // The last step sets vexora again to show that an explicit choice replaces chrome as well.
  rodar(Store::instance().init());
  EXPECT_EQ(Previa::destinoPadrao(), DestinoPrevia::vexora);
  rodar(Previa::definirDestinoPadrao(DestinoPrevia::chrome));
  EXPECT_EQ(Previa::destinoPadrao(), DestinoPrevia::chrome);
  rodar(Previa::definirDestinoPadrao(DestinoPrevia::vexora));
  EXPECT_EQ(Previa::destinoPadrao(), DestinoPrevia::vexora);
}

#ifndef _WIN32
// Fake browsers on the search path that note the address they were given.
class NavegadoresFalsos : public ComPastas {
protected:
  // The old PATH and the old opener are saved before anything replaces them, so that TearDown can
  // put back exactly what was there. Both belong to the whole process and would otherwise leak
  // into later tests.
  void SetUp() override {
    ComPastas::SetUp();
    caminhoAntigo = qgetenv("PATH");
    bin = temporaria(QStringLiteral("bin"));
    QDir().mkpath(bin);
    anterior = Previa::abridorDoSistema();
    // The lambda holds a pointer to this fixture, so it must not stay installed once the test
    // object is gone. It records the address and reports success without opening anything.
    Previa::abridorDoSistema() = [this](const QUrl &u) {
      doSistema << u;
      return true;
    };
  }
  void TearDown() override {
    qputenv("PATH", caminhoAntigo);
    Previa::abridorDoSistema() = anterior;
    ComPastas::TearDown();
  }
  // Writes a small shell script under a browser's name. Running it stores its first argument in
  // the note file, which is how a test learns both that the browser was started and with which
  // address.
  void instalar(const QString &nome) {
    const QString caminho = QDir(bin).filePath(nome);
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // printf '%s' adds no line break, so the note equals the address character for character.
    // QString::arg replaces the %1 and leaves %s alone, as that is not a numbered marker.
    f.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n").arg(anotacao(nome)).toUtf8());
    // Closed before it can be run, since Linux refuses to execute a file that is still open for
    // writing.
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // PATH is replaced, not extended, so a real browser on the machine can't be found in place of
    // the fake one. The script still runs because it names /bin/sh by its full path.
    qputenv("PATH", bin.toUtf8());
  }
  QString anotacao(const QString &nome) const { return QDir(bin).filePath(nome + QStringLiteral(".recebido")); }
  // The script runs in its own process and may write after the call has returned, so this polls
  // for up to 100 × 20 ms, about two seconds. The extra 20 ms is there because the shell creates
  // the file before printf fills it. If nothing arrives the result is an empty string.
  QString recebidoPor(const QString &nome) const {
    for (int i = 0; i < 100 && !QFileInfo::exists(anotacao(nome)); ++i) QThread::msleep(20);
    QThread::msleep(20);
    return lerTexto(anotacao(nome));
  }

  QByteArray caminhoAntigo;
  QString bin;
  std::function<bool(const QUrl &)> anterior;
  QList<QUrl> doSistema;
};

TEST_F(NavegadoresFalsos, SemPreferenciaVaiAoNavegadorDoSistema) {
  instalar(QStringLiteral("google-chrome"));
  EXPECT_TRUE(Previa::abrirUriFora(QUrl(QStringLiteral("http://127.0.0.1:9/a"))));
  ASSERT_EQ(doSistema.size(), 1);
  EXPECT_EQ(doSistema[0], QUrl(QStringLiteral("http://127.0.0.1:9/a")));
  // Chrome is installed but was not asked for, so its mere presence must not divert the address
  // from the system opener.
  EXPECT_FALSE(QFileInfo::exists(anotacao(QStringLiteral("google-chrome"))));
}

TEST_F(NavegadoresFalsos, ChromeOuChromiumQuandoPedido) {
  instalar(QStringLiteral("chromium"));
  EXPECT_TRUE(Previa::abrirUriFora(QUrl(QStringLiteral("http://127.0.0.1:9/x y")), true));
  // The space arrives as %20, so the browser gets the encoded form of the address.
  EXPECT_EQ(recebidoPor(QStringLiteral("chromium")), QStringLiteral("http://127.0.0.1:9/x%20y"));
  // chromium is still installed here, so this step also shows that google-chrome is preferred when
  // both are found.
  instalar(QStringLiteral("google-chrome"));
  EXPECT_TRUE(Previa::abrirUriFora(QUrl(QStringLiteral("https://exemplo.test/")), true));
  EXPECT_EQ(recebidoPor(QStringLiteral("google-chrome")), QStringLiteral("https://exemplo.test/"));
  EXPECT_TRUE(doSistema.isEmpty());
}

TEST_F(NavegadoresFalsos, EdgeVenceQuandoOsDoisSaoPedidos) {
  instalar(QStringLiteral("google-chrome"));
  instalar(QStringLiteral("microsoft-edge"));
  // The second argument asks for Chrome and the third for Edge. With both true, only the Edge
  // script may leave a note.
  EXPECT_TRUE(Previa::abrirUriFora(QUrl::fromLocalFile(temporaria(QStringLiteral("p.html"))), true, true));
  EXPECT_TRUE(recebidoPor(QStringLiteral("microsoft-edge")).startsWith(u"file:///"));
  EXPECT_FALSE(QFileInfo::exists(anotacao(QStringLiteral("google-chrome"))));
}

TEST_F(NavegadoresFalsos, NavegadorPedidoAusenteNaoAbreNada) {
  // The bin folder is empty in this test, so neither browser can be found. The call must return
  // false without falling back to the system opener.
  qputenv("PATH", bin.toUtf8());
  EXPECT_FALSE(Previa::abrirUriFora(QUrl(QStringLiteral("http://127.0.0.1:9/")), true));
  EXPECT_FALSE(Previa::abrirUriFora(QUrl(QStringLiteral("http://127.0.0.1:9/")), false, true));
  EXPECT_TRUE(doSistema.isEmpty());
}

TEST_F(NavegadoresFalsos, SoHttpHttpsEArquivo) {
  instalar(QStringLiteral("google-chrome"));
  // Each address is tried with and without a browser request, since the scheme check has to hold
  // on both routes.
  for (const char *u : {"javascript:alert(1)", "data:text/html,<b>x</b>", "ftp://exemplo.test/", "vexora://x",
                        "chrome://settings", ""}) {
    EXPECT_FALSE(Previa::abrirUriFora(QUrl(QString::fromLatin1(u)))) << u;
    EXPECT_FALSE(Previa::abrirUriFora(QUrl(QString::fromLatin1(u)), true)) << u;
  }
  EXPECT_TRUE(doSistema.isEmpty());
  // A script started by mistake would write its note a little later, so checking at once could
  // miss it.
  QThread::msleep(100);
  EXPECT_FALSE(QFileInfo::exists(anotacao(QStringLiteral("google-chrome"))));
}

TEST_F(NavegadoresFalsos, UmAbridorQueLancaNaoEscapa) {
  // The exception must turn into false inside abrirUriFora. TearDown puts the saved opener back,
  // so this one does not outlive the test.
  Previa::abridorDoSistema() = [](const QUrl &) -> bool { throw std::runtime_error("sem navegador"); };
  EXPECT_FALSE(Previa::abrirUriFora(QUrl(QStringLiteral("http://127.0.0.1:9/"))));
}
#endif

}  // namespace
