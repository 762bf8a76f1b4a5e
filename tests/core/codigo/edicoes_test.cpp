#include "core/codigo/edicoes_lsp.h"
#include "apoio.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

Json edicao(int l1, int c1, int l2, int c2, const char *novo) {
  return Json{{"range", {{"start", {{"line", l1}, {"character", c1}}}, {"end", {{"line", l2}, {"character", c2}}}}},
              {"newText", novo}};
}

QString falha(const std::function<void()> &f) {
  try {
    f();
  } catch (const ErroLsp &e) {
    return e.texto();
  }
  return QStringLiteral("não falhou");
}

} // namespace

TEST(AplicarEdicoes, CasosDeIntervalo) {
  const QString t = QStringLiteral("abc\r\ndef\nghi");
  struct Caso {
    const char *nome;
    QList<Json> edicoes;
    const char *esperado;
  } casos[] = {
      {"fim da última linha sem quebra", {edicao(2, 3, 2, 3, "!")}, "abc\r\ndef\nghi!"},
      {"caractere além do fim da linha", {edicao(1, 99, 1, 99, "X")}, "abc\r\ndefX\nghi"},
      {"o \\r conta na linha", {edicao(0, 3, 0, 4, "")}, "abc\ndef\nghi"},
      {"duas que se tocam", {edicao(0, 0, 0, 1, "A"), edicao(0, 1, 0, 2, "B")}, "ABc\r\ndef\nghi"},
      {"sem range é pulada", {Json{{"newText", "z"}}}, "abc\r\ndef\nghi"},
  };
  for (const Caso &c : casos) EXPECT_EQ(aplicarEdicoes(t, c.edicoes), QString::fromUtf8(c.esperado)) << c.nome;

  struct Ruim {
    const char *nome;
    Json edicao;
    const char *falha;
  } ruins[] = {
      {"sobrepostas", {}, "Edições LSP sobrepostas."},
      {"invertida", edicao(1, 2, 1, 1, ""), "Intervalo LSP inválido."},
      {"linha fora", edicao(9, 0, 9, 0, ""), "Linha LSP fora do arquivo."},
      {"negativa", edicao(-1, 0, 0, 0, ""), "Posição LSP inválida."},
      {"texto", Json::parse(R"({"range":{"start":{"line":"0","character":0},"end":{"line":0,"character":0}}})"), "Posição LSP inválida."},
      {"1e300", Json::parse(R"({"range":{"start":{"line":1e300,"character":0},"end":{"line":0,"character":0}}})"), "Posição LSP inválida."},
      {"10^12", edicao(0, 0, 0, 0, ""), "Linha LSP fora do arquivo."},
  };
  ruins[6].edicao["range"]["end"]["line"] = 1000000000000LL;
  EXPECT_EQ(falha([&] { aplicarEdicoes(t, {edicao(0, 0, 0, 2, "x"), edicao(0, 1, 0, 3, "y")}); }),
            QString::fromUtf8(ruins[0].falha));
  for (size_t i = 1; i < std::size(ruins); ++i)
    EXPECT_EQ(falha([&] { aplicarEdicoes(t, {ruins[i].edicao}); }), QString::fromUtf8(ruins[i].falha)) << ruins[i].nome;
}

// The server counts positions after the byte-order mark; the new text keeps
// the mark, so the file written from it starts with the same three bytes.
TEST(MaterializarEdicoes, ArquivoComMarcaDeOrdemAGuarda) {
  QTemporaryDir d;
  const QString raiz = caminhoCanonico(d.path());
  escrever(raiz + QStringLiteral("/a.cpp"), "\xEF\xBB\xBFint x;\n");
  escrever(raiz + QStringLiteral("/b.cpp"), "int x;\n");
  Json r = Json::object();
  for (const char *nome : {"/a.cpp", "/b.cpp"})
    r["changes"][uriDeArquivo(raiz + QString::fromLatin1(nome)).toStdString()] = Json::array({edicao(0, 4, 0, 5, "z")});
  const auto e = materializarEdicoes(raiz, r);
  ASSERT_EQ(e.size(), 2);
  EXPECT_EQ(e[0].texto.toUtf8(), QByteArray("\xEF\xBB\xBFint z;\n"));
  EXPECT_EQ(e[1].texto.toUtf8(), QByteArray("int z;\n"));
}

TEST(MaterializarEdicoes, SoArquivoLocalDentroDoProjetoENadaEscrito) {
  QTemporaryDir d, fora;
  const QString raiz = caminhoCanonico(d.path());
  escrever(raiz + QStringLiteral("/a.cpp"), "int x;\n");
  escrever(fora.filePath(QStringLiteral("b.cpp")), "int y;\n");
  ASSERT_TRUE(QFile::link(fora.path(), raiz + QStringLiteral("/saida")));
  const QString a = uriDeArquivo(raiz + QStringLiteral("/a.cpp"));

  EXPECT_TRUE(materializarEdicoes(raiz, Json()).isEmpty());
  // documentChanges wins over changes for one document, once; a file rename
  // operation is skipped.
  Json r = Json::object();
  r["changes"][a.toStdString()] = Json::array({edicao(0, 4, 0, 5, "errado")});
  r["documentChanges"] = Json::array({Json{{"textDocument", {{"uri", a.toStdString()}, {"version", 1}}},
                                           {"edits", Json::array({edicao(0, 4, 0, 5, "z")})}},
                                      Json{{"kind", "rename"}, {"oldUri", a.toStdString()}, {"newUri", "file:///b"}}});
  const auto e = materializarEdicoes(raiz, r);
  ASSERT_EQ(e.size(), 1);
  EXPECT_EQ(e[0], (EdicaoLsp{raiz + QStringLiteral("/a.cpp"), QStringLiteral("int z;\n")}));
  EXPECT_EQ(lerTexto(raiz + QStringLiteral("/a.cpp")), QStringLiteral("int x;\n"));

  for (const QString &u : QStringList{QStringLiteral("untitled:Untitled-1"), QStringLiteral("file://outro") + raiz + QStringLiteral("/a.cpp"),
                           a + QStringLiteral("?x=1"), a + QStringLiteral("#f")}) {
    Json c = Json::object();
    c["changes"][u.toStdString()] = Json::array({edicao(0, 0, 0, 0, "x")});
    EXPECT_EQ(falha([&] { materializarEdicoes(raiz, c); }), QStringLiteral("O servidor tentou editar um endereço não local."))
        << u.toStdString();
  }
  Json c = Json::object();
  c["changes"][uriDeArquivo(raiz + QStringLiteral("/saida/b.cpp")).toStdString()] = Json::array({edicao(0, 0, 0, 0, "x")});
  EXPECT_EQ(falha([&] { materializarEdicoes(raiz, c); }),
            QStringLiteral("O servidor tentou editar fora do projeto: ") + caminhoCanonico(fora.filePath(QStringLiteral("b.cpp"))));
}
