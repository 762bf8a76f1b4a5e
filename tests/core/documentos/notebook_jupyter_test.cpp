// Notebook editing cell by cell: the file's indentation, member order and
// final line feed survive, and what is written passes nbformat's own
// validation.

#include "core/documentos/falha_de_formato.h"
#include "core/documentos/notebook_jupyter.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// nbformat 4.5, two-space indentation, a final line feed.
const char *kNotebook45 = R"nb({
  "cells": [
    {
      "cell_type": "markdown",
      "id": "aaaaaaaa",
      "metadata": {},
      "source": [
        "# Título é\n",
        "texto"
      ]
    },
    {
      "cell_type": "code",
      "execution_count": 3,
      "id": "bbbbbbbb",
      "metadata": {
        "tags": ["x"]
      },
      "outputs": [
        {
          "name": "stdout",
          "output_type": "stream",
          "text": ["olá\n"]
        }
      ],
      "source": ["print('olá')"]
    }
  ],
  "metadata": {
    "kernelspec": {"display_name": "Python 3", "language": "python", "name": "python3"},
    "language_info": {"name": "python"}
  },
  "nbformat": 4,
  "nbformat_minor": 5
}
)nb";

QString nb(const char *t) { return QString::fromUtf8(t); }

// Runs f and gives back the text of the FalhaDeFormato it throws. An empty result means that
// nothing was thrown, so comparing with a message fails when the refusal does not happen. An
// exception of another type goes through and fails the test by itself.
QString falha(const std::function<void()> &f) {
  try {
    f();
  } catch (const FalhaDeFormato &e) {
    return e.texto();
  }
  return {};
}

// nbformat's verdict on a written notebook: empty when valid.
QString validar(const QString &texto) {
  QTemporaryDir d;
  QFile f(d.filePath(QStringLiteral("n.ipynb")));
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(texto.toUtf8());
  // Closing flushes QFile's buffer. Without it the Python process could open a file whose last
  // bytes are not on disk yet.
  f.close();
  QProcess p;
  // The system Python, where Debian installs nbformat.
  p.start(QStringLiteral("/usr/bin/python3"),
          {QStringLiteral("-c"),
           QStringLiteral("import json,sys,nbformat\nnbformat.validate(json.load(open(sys.argv[1], encoding='utf-8')))"),
           f.fileName()});
  // A validator that hangs or cannot be started makes this expectation fail, so an empty verdict
  // cannot hide it.
  EXPECT_TRUE(p.waitForFinished(60000));
  // Python prints the exception itself at the end of a traceback, so the last 600 characters hold
  // the part that tells what is invalid.
  return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError()).right(600);
}

TEST(NotebookJupyter, LidoEEscritoSemMudarVoltaIgualNoRecuoENaOrdem) {
  // The file's own indentation: two spaces, a tab, one space for a compact one.
  NotebookJupyter n(nb(kNotebook45));
  Json esperado = Json::parse(kNotebook45);
  // The values are compared after parsing, and the layout separately below: indentation and member
  // order at the start, the line feed at the end.
  EXPECT_EQ(Json::parse(n.serializar().toStdString()), esperado);
  EXPECT_TRUE(n.serializar().startsWith(QStringLiteral("{\n  \"cells\": [\n    {\n      \"cell_type\": \"markdown\",")));
  EXPECT_TRUE(n.serializar().endsWith(QStringLiteral("\"nbformat_minor\": 5\n}\n")));
  EXPECT_TRUE(n.serializar().contains(QStringLiteral("\"# Título é\\n\"")));
  // This text must come back byte for byte: tab indentation, empty containers on one line, and no
  // line feed added at the end because it had none.
  const QString tab = QStringLiteral("{\n\t\"cells\": [],\n\t\"metadata\": {},\n\t\"nbformat\": 4,\n\t\"nbformat_minor\": 4\n}");
  EXPECT_EQ(NotebookJupyter(tab).serializar(), tab);
  // A file on a single line has no indentation to copy, so one space is used. "nbformat" stays
  // first, as it was read, instead of moving after "cells".
  EXPECT_EQ(NotebookJupyter(QStringLiteral(R"({"nbformat":4,"nbformat_minor":4,"cells":[],"metadata":{}})")).serializar(),
            QStringLiteral("{\n \"nbformat\": 4,\n \"nbformat_minor\": 4,\n \"cells\": [],\n \"metadata\": {}\n}"));
}

TEST(NotebookJupyter, LeituraParaOModelo) {
  NotebookJupyter n(nb(kNotebook45));
  // The execution number appears because execution_count is 3; a null count, as in the document
  // below, leaves the heading without it. The output's own final line feed is dropped.
  EXPECT_EQ(n.renderizar(),
            QStringLiteral("[Notebook Jupyter com 2 célula(s), linguagem python. Esta é uma leitura por célula, não o "
                           "JSON do arquivo: para mudar, use editar_notebook com o número da célula.]\n\n"
                           "### Célula 1 [markdown]\n# Título é\ntexto\n\n"
                           "### Célula 2 [code] (execução 3)\nprint('olá')\n--- saídas (1) ---\n[stdout] olá"));
  // Ten lines against a limit of six: l1 to l6 are shown and the rest becomes "(+4 linhas)".
  QString dez;
  for (int i = 1; i <= 10; ++i) dez += QStringLiteral("l%1\n").arg(i);
  // One entry for each way an output is summed up. 500 characters on one line are cut at 400; a
  // stream without a name is labelled by its type; an image takes its text/plain as caption; JSON
  // and HTML are named but not shown; an error leaves its traceback out. The bare 7 yields no
  // line, yet it counts in "saídas (8)", which is followed by seven entries.
  Json saidas = Json::array({
      {{"output_type", "stream"}, {"name", "stdout"}, {"text", dez.toStdString()}},
      {{"output_type", "stream"}, {"text", std::string(500, 'x')}},
      {{"output_type", "display_data"}, {"data", {{"image/png", "iVBOR"}, {"text/plain", Json::array({"<Figure>"})}}}},
      {{"output_type", "display_data"}, {"data", {{"application/json", {{"a", 1}}}}}},
      {{"output_type", "execute_result"}, {"data", {{"text/html", "<b>"}}}},
      {{"output_type", "error"}, {"ename", "ValueError"}, {"evalue", "ruim"}, {"traceback", {"..."}}},
      {{"output_type", "misterio"}},
      7,
  });
  // The 42 is not an object but still takes a cell number, so the numbers shown match positions in
  // the list. Here the language comes from language_info alone, with no kernelspec.
  Json doc = {{"nbformat", 4}, {"nbformat_minor", 4}, {"metadata", {{"language_info", {{"name", "julia"}}}}},
              {"cells", {{{"cell_type", "code"}, {"execution_count", nullptr}, {"source", ""}, {"outputs", saidas}}, 42}}};
  const QString r = NotebookJupyter(QString::fromStdString(doc.dump())).renderizar();
  EXPECT_EQ(r, QStringLiteral("[Notebook Jupyter com 2 célula(s), linguagem julia. Esta é uma leitura por célula, "
                              "não o JSON do arquivo: para mudar, use editar_notebook com o número da célula.]\n\n"
                              "### Célula 1 [code]\n(vazia)\n--- saídas (8) ---\n"
                              "[stdout] l1\nl2\nl3\nl4\nl5\nl6\n… (+4 linhas)\n"
                              "[stream] ") +
                   QString(400, u'x') +
                   QStringLiteral("…\n[imagem image/png] <Figure>\n[display_data: application/json]\n[html]\n"
                                  "[erro] ValueError: ruim\n[misterio]\n\n### Célula 2 [corrompida]"));
}

TEST(NotebookJupyter, EdicoesPorCelula) {
  // 4.4 has no ids; new cells get none.
  const QString de44 = QStringLiteral(
      "{\n \"cells\": [\n  {\"cell_type\": \"code\", \"execution_count\": 1, \"metadata\": {}, \"outputs\": [], "
      "\"source\": [\"a\"]},\n  {\"cell_type\": \"markdown\", \"metadata\": {}, \"source\": \"b\"},\n  "
      "{\"cell_type\": \"raw\", \"metadata\": {}, \"source\": []}\n ],\n \"metadata\": {},\n \"nbformat\": 4,\n "
      "\"nbformat_minor\": 4\n}");
  NotebookJupyter n(de44);
  // Position 4 in a notebook of three cells means after the last one. With no type given the cell
  // becomes code, and CRLF turns into a plain line feed in the stored source.
  n.inserir(4, QStringLiteral("x = 1\r\ny = 2"), std::nullopt);
  EXPECT_EQ(n.quantidade(), 4);
  Json c = Json::parse(n.serializar().toStdString())["cells"][3];
  // The dump compares member order as well, since Json keeps the order of insertion.
  EXPECT_EQ(c.dump(), R"({"cell_type":"code","metadata":{},"source":["x = 1\n","y = 2"],"execution_count":null,"outputs":[]})");
  // With four cells an insertion takes positions 1 to 5, and the refusal quotes that range.
  // Nothing is inserted: the next cell still lands at index 4.
  EXPECT_EQ(falha([&] { n.inserir(6, QStringLiteral("z"), std::nullopt); }),
            QStringLiteral("Célula 6 não existe: o notebook tem 5 (numeradas de 1 a 5)."));
  // No position means the end. The type is accepted with spaces around it and in any case, and the
  // final line feed does not produce an empty last item.
  n.inserir(std::nullopt, QStringLiteral("# fim\n"), QStringLiteral(" Markdown "));
  c = Json::parse(n.serializar().toStdString())["cells"][4];
  EXPECT_EQ(c.dump(), R"({"cell_type":"markdown","metadata":{},"source":["# fim\n"]})");
  EXPECT_EQ(falha([&] { n.inserir(1, QStringLiteral("z"), QStringLiteral("texto")); }),
            QStringLiteral("Tipo de célula inválido: texto (use code ou markdown)."));
  // Replacing: a code cell keeps its type and loses its outputs; made
  // markdown it loses them and its execution count.
  n.substituir(1, QStringLiteral("b = 2"), std::nullopt);
  c = Json::parse(n.serializar().toStdString())["cells"][0];
  EXPECT_EQ(c.dump(), R"({"cell_type":"code","execution_count":null,"metadata":{},"outputs":[],"source":["b = 2"]})");
  // Here both members must disappear rather than be blanked, because nbformat's schema does not
  // allow them in a markdown cell.
  n.substituir(1, QStringLiteral("agora texto"), QStringLiteral("markdown"));
  c = Json::parse(n.serializar().toStdString())["cells"][0];
  EXPECT_EQ(c.dump(), R"({"cell_type":"markdown","metadata":{},"source":["agora texto"]})");
  EXPECT_EQ(n.fonteDe(2), QStringLiteral("b"));
  // Removing returns the source of the cell taken out. This cell stores its source as a plain
  // string and not a list, and both reads give it unchanged.
  EXPECT_EQ(n.remover(2), QStringLiteral("b"));
  EXPECT_EQ(n.quantidade(), 4);
  EXPECT_EQ(validar(n.serializar()), QString());
  EXPECT_FALSE(n.serializar().contains(QStringLiteral("\"id\"")));
  EXPECT_FALSE(n.serializar().endsWith(u'\n'));

  // 4.5 asks ids: 8 lower-case hex digits, none repeated.
  NotebookJupyter m(nb(kNotebook45));
  // Inserting at position 1 pushes the earlier cells down, so the two original ones end up as
  // cells 21 and 22, behind twenty new ones.
  for (int i = 0; i < 20; ++i) m.inserir(1, QStringLiteral("c%1").arg(i), QStringLiteral("raw"));
  const Json cells = Json::parse(m.serializar().toStdString())["cells"];
  std::set<std::string> ids;
  for (const Json &x : cells) ids.insert(x["id"].get<std::string>());
  EXPECT_EQ(ids.size(), cells.size());
  const std::string novo = cells[0]["id"].get<std::string>();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}$")).match(QString::fromStdString(novo)).hasMatch());
  // The id sits right after cell_type: 25 characters up to its opening quote, 8 digits and the
  // closing quote make 34.
  EXPECT_EQ(cells[0].dump().substr(0, 34), R"({"cell_type":"raw","id":")" + novo + "\"");
  // Cell 22 is the original code cell, whose id and tags were in the file before the edit.
  m.substituir(22, QStringLiteral("print(1)"), std::nullopt);
  EXPECT_EQ(validar(m.serializar()), QString());
  EXPECT_TRUE(m.serializar().endsWith(QStringLiteral("}\n")));

  NotebookJupyter vazio(QStringLiteral(R"({"nbformat": 4, "nbformat_minor": 5, "metadata": {}, "cells": []})"));
  // An empty notebook has its own message, as there is no range of numbers to quote, but inserting
  // at position 1 works on it.
  EXPECT_EQ(falha([&] { vazio.remover(1); }), QStringLiteral("O notebook não tem células."));
  vazio.inserir(1, QStringLiteral("primeira"), std::nullopt);
  EXPECT_EQ(vazio.quantidade(), 1);
  EXPECT_EQ(validar(vazio.serializar()), QString());
}

TEST(NotebookJupyter, EntradasRecusadas) {
  struct Caso {
    const char *texto;
    const char *mensagem;
  };
  // The version must be a number: the string "4" is refused although the message then shows a 4. A
  // "cells" of the wrong type and a missing one get the same answer.
  const Caso casos[] = {
      {"[1, 2]", "O notebook não é um objeto JSON."},
      {R"({"nbformat": 3, "cells": []})", "Só edito notebooks nbformat 4 (este é 3)."},
      {R"({"nbformat": "4", "cells": []})", "Só edito notebooks nbformat 4 (este é 4)."},
      {R"({"cells": []})", "Só edito notebooks nbformat 4 (este é desconhecido)."},
      {R"({"nbformat": 4, "cells": {}})", "O notebook não tem a lista \"cells\"."},
      {R"({"nbformat": 4})", "O notebook não tem a lista \"cells\"."},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(falha([&] { NotebookJupyter n(QString::fromUtf8(c.texto)); }), QString::fromUtf8(c.mensagem)) << c.texto;
  // Only the beginning is compared, since what follows the colon is the parser's own wording.
  EXPECT_TRUE(falha([] { NotebookJupyter n(QStringLiteral("{\"nbformat\": 4,")); })
                  .startsWith(QStringLiteral("O notebook não é um JSON válido: ")));
  // Versions above 4 are let through, and neither nbformat_minor nor metadata is needed to open a
  // notebook.
  EXPECT_EQ(NotebookJupyter(QStringLiteral(R"({"nbformat": 5, "cells": []})")).quantidade(), 0);
  // Cells that are numbers read as corrupt and cannot be edited.
  NotebookJupyter n(QStringLiteral(R"({"nbformat": 4, "nbformat_minor": 4, "cells": [1, 2]})"));
  EXPECT_TRUE(n.renderizar().endsWith(QStringLiteral("### Célula 1 [corrompida]\n\n### Célula 2 [corrompida]")));
  // The number 2 is within range, so the refusal comes from the content: a cell that is not an
  // object is not overwritten.
  EXPECT_EQ(falha([&] { n.substituir(2, QStringLiteral("x"), std::nullopt); }),
            QStringLiteral("A célula 2 está corrompida."));
  // A 50 MB output is read, and shown cut.
  Json grande = {{"nbformat", 4}, {"nbformat_minor", 4}, {"metadata", Json::object()},
                 {"cells", {{{"cell_type", "code"}, {"metadata", Json::object()}, {"source", "x"}, {"execution_count", 1},
                             {"outputs", {{{"output_type", "stream"}, {"name", "stdout"},
                                           {"text", std::string(50 << 20, 'y')}}}}}}}};
  // The output is a single line of 52,428,800 characters, so the limit on lines does not help; the
  // cut at 400 characters keeps the whole reading under 1000.
  const QString lido = NotebookJupyter(QString::fromStdString(grande.dump())).renderizar();
  EXPECT_LT(lido.size(), 1000);
}

TEST(NotebookJupyter, FonteEmLinhas) {
  // Items keep their line feed, so joining needs no separator. A line feed at the end closes the
  // last item instead of opening an empty one, and an empty source gives an empty list.
  EXPECT_EQ(NotebookJupyter::dividirFonte(QStringLiteral("a\nb")).dump(), R"(["a\n","b"])");
  EXPECT_EQ(NotebookJupyter::dividirFonte(QStringLiteral("a\n")).dump(), R"(["a\n"])");
  EXPECT_EQ(NotebookJupyter::dividirFonte(QString()).dump(), "[]");
  const Json lista = Json::array({"x\n", "y"});
  EXPECT_EQ(NotebookJupyter::juntarFonte(&lista), QStringLiteral("x\ny"));
  // A null pointer stands for a cell with no source and reads as empty text.
  EXPECT_EQ(NotebookJupyter::juntarFonte(nullptr), QString());
}

} // namespace
