/*
 * Checks how an address found in a conversation is split from its punctuation, accepted as a web
 * link, described by extension, line, name and width, and resolved to a file of the project. Most
 * tests compare strings only. The last one builds folders on disk, because its answer depends on
 * which files exist and where a symbolic link leads.
 */
#include "impressao.h"
#include "ui/mensagem/links_da_conversa.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace links;

TEST(Links, SufixoDoEnderecoCru) {
  // Link and suffix joined give back the input, so no character is lost. A closing bracket leaves
  // the link only when nothing opened it: "a_(b)" stays whole. In "x)." both characters go, while
  // in "x.)" the dot that the bracket uncovers stays in the link.
  const std::tuple<const char *, const char *, const char *> casos[] = {
      {"https://a.com/x.", "https://a.com/x", "."},
      {"https://a.com/x,", "https://a.com/x", ","},
      {"https://a.com/x)", "https://a.com/x", ")"},
      {"https://a.com/x).", "https://a.com/x", ")."},
      {"https://a.com/x.)", "https://a.com/x.", ")"},
      {"https://a.com/a_(b)", "https://a.com/a_(b)", ""},
      {"https://a.com/]]", "https://a.com/", "]]"},
  };
  for (const auto &[entrada, link, sufixo] : casos) {
    const auto [l, s] = separarSufixoDoLink(QString::fromUtf8(entrada));
    EXPECT_EQ(l, QString::fromUtf8(link)) << entrada;
    EXPECT_EQ(s, QString::fromUtf8(sufixo)) << entrada;
  }
}

TEST(Links, SoHttpEHttpsComHostSaoWeb) {
  EXPECT_TRUE(uriWebSeguraDaConversa(QStringLiteral(" https://ex.com/a ")));
  EXPECT_TRUE(uriWebSeguraDaConversa(QStringLiteral("HTTP://EX.COM")));
  for (const char *t : {"javascript:alert(1)", "http://", "mailto:a@b.c", "file:///etc/passwd", "data:text/html,x",
                        "ftp://ex.com", "src/main.cpp"})
    EXPECT_FALSE(uriWebSeguraDaConversa(QString::fromUtf8(t))) << t;
}

TEST(Links, ExtensaoDownloadELinha) {
  // Query and fragment are left out before the extension is read, and it comes back in lower case.
  // A name that starts with its only dot, such as ".env", or ends in one has no extension.
  EXPECT_EQ(extensaoDe(QStringLiteral("https://a.com/r.PDF?x=1#y")), QStringLiteral("pdf"));
  EXPECT_EQ(extensaoDe(QStringLiteral("C:\\p\\.env")), QString());
  EXPECT_EQ(extensaoDe(QStringLiteral("a/b.")), QString());
  EXPECT_TRUE(linkEhDownloadDaConversa(QStringLiteral("https://a.com/r.zip"), QString()));
  EXPECT_TRUE(linkEhDownloadDaConversa(QStringLiteral("https://a.com/"), QStringLiteral("Baixar agora")));
  EXPECT_FALSE(linkEhDownloadDaConversa(QStringLiteral("https://a.com/"), QStringLiteral("arquivos")));
  // A line in the address wins over one in the label: 5 here, not 0. The label is used when the
  // address names none, as in the "linha 7" case.
  EXPECT_EQ(linhaDaReferenciaDaConversa(QStringLiteral("x.cpp#L5"), QStringLiteral("x (line 0)")), 5);
  EXPECT_EQ(linhaDaReferenciaDaConversa(QStringLiteral("src/a.cpp:12"), QString()), 12);
  EXPECT_EQ(linhaDaReferenciaDaConversa(QStringLiteral("a"), QStringLiteral("a.cpp (linha 7)")), 7);
  EXPECT_EQ(linhaDaReferenciaDaConversa(QStringLiteral("a"), QStringLiteral("b")), std::nullopt);
  EXPECT_EQ(decodificarComponenteUriSemFalhar(QStringLiteral("a%20b")), QStringLiteral("a b"));
  // A "%" without two hexadecimal digits after it is kept as written instead of making the
  // decoding fail.
  EXPECT_EQ(decodificarComponenteUriSemFalhar(QStringLiteral("100%")), QStringLiteral("100%"));
  EXPECT_EQ(nomeVisualizavelDoLink(QStringLiteral("x"), QStringLiteral("o relatório em PDF")),
            QStringLiteral("o-relatrio-em-PDF.pdf"));
  // Three characters at 8.2 each plus 2 make 26.6. Five hundred would need 4102 and stop at 720,
  // although 1000 were available.
  EXPECT_DOUBLE_EQ(larguraDoLink(QStringLiteral("abc"), false, false, 1000), 8.2 * 3 + 2);
  EXPECT_EQ(larguraDoLink(QString(500, u'a'), false, false, 1000), 720);
}

// A real project tree with a symbolic link that leads outside it.
TEST(Links, ArquivoDoProjetoNuncaForaDele) {
  QTemporaryDir raiz;
  const QString projeto = raiz.filePath(QStringLiteral("projeto"));
  const QString fora = raiz.filePath(QStringLiteral("fora"));
  QDir().mkpath(projeto + QStringLiteral("/src"));
  QDir().mkpath(fora);
  auto escrever = [](const QString &p) {
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  };
  escrever(projeto + QStringLiteral("/src/main.cpp"));
  escrever(fora + QStringLiteral("/segredo.txt"));
  // The link sits inside the project and points to the folder outside it, so "atalho/segredo.txt"
  // looks like a project path until it is resolved.
  QFile::link(fora, projeto + QStringLiteral("/atalho"));
  const ProjetoDoLink p{projeto, true};
  // The temporary folder may itself be reached through a symbolic link, so the expected path is
  // made canonical before the comparison.
  const QString real = QFileInfo(projeto + QStringLiteral("/src/main.cpp")).canonicalFilePath();

  EXPECT_EQ(caminhoLocalDoLink(QStringLiteral("src/main.cpp:12"), p), real);
  EXPECT_EQ(caminhoLocalDoLink(QStringLiteral("src/main.cpp#L3"), p), real);
  EXPECT_EQ(caminhoLocalDoLink(QUrl::fromLocalFile(real).toString(), p), real);
  EXPECT_EQ(caminhoLocalDoLink(QStringLiteral("src/main%2Ecpp"), p), real);
  // The first three name a file that does exist, so they are refused for where it is and not for
  // being absent. The folder lies inside the project but is no file.
  const std::pair<const char *, QString> recusados[] = {
      {"fora por ..", QStringLiteral("../fora/segredo.txt")},
      {"fora por atalho", QStringLiteral("atalho/segredo.txt")},
      {"absoluto fora", fora + QStringLiteral("/segredo.txt")},
      {"pasta", QStringLiteral("src")},
      {"inexistente", QStringLiteral("src/nada.cpp")},
      {"javascript", QStringLiteral("javascript:alert(1)")},
      {"mailto", QStringLiteral("mailto:a@b.c")},
      {"so linha", QStringLiteral(":12")},
  };
  for (const auto &[nome, alvo] : recusados) EXPECT_EQ(caminhoLocalDoLink(alvo, p), std::nullopt) << nome;
  EXPECT_EQ(caminhoLocalDoLink(QStringLiteral("src/main.cpp"), std::nullopt), std::nullopt);
  EXPECT_EQ(caminhoLocalDoLink(QStringLiteral("src/main.cpp"), ProjetoDoLink{projeto, false}), std::nullopt);
}
