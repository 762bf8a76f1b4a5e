// The document branches on a real project folder: a notebook edit lands
// through the gate, in the turn's checkpoint, and its undo gives the
// original bytes back; a refused edit leaves the file as it was.

#include "core/documentos/documentos.h"
#include "core/documentos/documentos_office.h"
#include "permissoes_abertas.h"
#include "core/documentos/notebook_jupyter.h"
#include "core/documentos/pacote_zip.h"
#include "core/ferramentas/despachante.h"
#include "core/projetos/ganchos_de_permissoes.h"
#include "support/pastas_de_teste.h"
#include "support/programa_externo.h"
#include "support/rodar.h"
#include "support/vigia_do_laco.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Checks the tools for notebooks, Word files, workbooks and presentations by calling them through
// atender and then reading the files back, mostly with independent programs such as python3 and
// LibreOffice. Most tests that edit follow one path: make or write a file, change it, try refused
// calls and compare bytes. Several then restore the turn's checkpoint and expect the folder's
// earlier state. The checkpoint accumulates in contexto across calls, so one restore covers the
// whole test. The external programs and their Python modules must be installed for these tests to
// pass.
const QByteArray kNotebook = "{\n \"cells\": [\n  {\n   \"cell_type\": \"code\",\n   \"execution_count\": 2,\n"
                             "   \"metadata\": {},\n   \"outputs\": [],\n   \"source\": [\n    \"x = 1\\n\",\n"
                             "    \"print(x)\"\n   ]\n  }\n ],\n \"metadata\": {\n  \"kernelspec\": {\n"
                             "   \"display_name\": \"Python 3\",\n   \"language\": \"python\",\n   \"name\": \"python3\"\n  }\n },\n \"nbformat\": 4,\n \"nbformat_minor\": 4\n}\n";

// Permissions are opened for the whole fixture, so a refusal seen in these tests comes from the
// arguments or the file, not from the gate. The invalidation hook is recorded as well, to show
// which calls report a changed path.
class RamosDeDocumentos : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    // Saved before abrirPermissoes changes the shared hooks, and put back in TearDown so that
    // later tests find them as they were.
    antes = ganchosDePermissoes();
    abrirPermissoes(ganchosDePermissoes());
    pasta = raiz.path() + QStringLiteral("/proj");
    QDir().mkpath(pasta);
    escrever(QStringLiteral("n.ipynb"), kNotebook);
    Projeto p;
    p.nome = QStringLiteral("proj");
    p.caminho = pasta;
    contexto.projeto = p;
    contexto.conversaId = QStringLiteral("c1");
    contexto.mensagemId = QStringLiteral("resposta-1");
    // Keeps just the latest record; the undo at the end of a test restores from that one.
    contexto.persistirCheckpoint = [this](CheckpointDoTurno c) -> QCoro::Task<void> {
      contexto.checkpoint = c;
      co_return;
    };
    // Collects paths in call order, with repeats kept, so the size of the list is the number of
    // reports.
    ferramentas.ganchos.invalidar = [this](std::optional<Projeto>, QString caminho) { invalidados << caminho; };
  }
  void TearDown() override {
    ganchosDePermissoes() = antes;
    ComPastas::TearDown();
  }
  // Does not create parent folders: a test that writes into a subfolder must call mkpath first, or
  // the open fails.
  void escrever(const QString &rel, const QByteArray &b) {
    QFile f(pasta + QLatin1Char('/') + rel);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
  }
  // A file that cannot be opened gives an empty array, the same result as an empty file. Tests
  // that care about absence use QFile::exists instead.
  QByteArray ler(const QString &rel) {
    QFile f(pasta + QLatin1Char('/') + rel);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  RespostaFerramenta chamar(const QString &nome, const Json &args) {
    PedidoFerramenta p;
    p.id = QStringLiteral("x");
    p.nome = nome;
    p.argumentos = args;
    return rodar(ferramentas.atender(p, contexto));
  }

  GanchosDePermissoes antes;
  QString pasta;
  Projetos projetos{nullptr};
  Checkpoints checkpoints{QString()};
  // Holds pointers to projetos and checkpoints, so both must be declared above it.
  Ferramentas ferramentas{&projetos, &checkpoints};
  ContextoDaChamada contexto;
  QStringList invalidados;
};

} // namespace

TEST_F(RamosDeDocumentos, NotebookEditadoPelaPortaComDesfazer) {
  // Cells are numbered from 1 in what the model sees and in the indice it sends back. The two
  // source lines are joined into plain text under the cell's heading.
  const RespostaFerramenta lida = chamar(QStringLiteral("editar_notebook"), {{"caminho", "n.ipynb"}, {"acao", "ler_celulas"}});
  ASSERT_TRUE(lida.ok) << lida.texto.toStdString();
  EXPECT_TRUE(lida.texto.contains(QStringLiteral("### Célula 1 [code] (execução 2)\nx = 1\nprint(x)")))
      << lida.texto.toStdString();

  // The stray spaces around the path and the action are deliberate: both must be trimmed, and the
  // answer below names the clean path.
  const RespostaFerramenta trocada = chamar(
      QStringLiteral("editar_notebook"),
      {{"caminho", " n.ipynb "}, {"acao", " substituir_celula"}, {"indice", 1}, {"fonte", "x = 2\nprint(x * 2)\n"}});
  ASSERT_TRUE(trocada.ok) << trocada.texto.toStdString();
  // Both old lines, "x = 1" and "print(x)", differ from the new ones, hence +2 -2. The newline
  // ending the new source does not count as a third line.
  EXPECT_EQ(trocada.texto, QStringLiteral("Célula 1 substituída em ") + pasta +
                               QStringLiteral("/n.ipynb (+2 -2). O notebook agora tem 1 célula(s)."));
  // Without an indice the cell goes at the end: the notebook has one cell, so the new one takes
  // position 2.
  const RespostaFerramenta inserida = chamar(QStringLiteral("editar_notebook"),
                                             {{"caminho", "n.ipynb"}, {"acao", "inserir_celula"}, {"fonte", "# fim"},
                                              {"tipo", "markdown"}});
  ASSERT_TRUE(inserida.ok) << inserida.texto.toStdString();
  EXPECT_TRUE(inserida.texto.startsWith(QStringLiteral("Célula inserida na posição 2 em "))) << inserida.texto.toStdString();
  const QByteArray depois = ler(QStringLiteral("n.ipynb"));
  // Replacing the source clears the execution count, which was 2, because the old run no longer
  // matches the code. The one-space indentation and the final newline of the original must survive
  // the rewrite.
  EXPECT_TRUE(depois.startsWith("{\n \"cells\": [\n  {\n   \"cell_type\": \"code\",\n   \"execution_count\": null,"));
  EXPECT_TRUE(depois.endsWith("\"nbformat_minor\": 4\n}\n"));
  // Three calls were made, but the read must not report a change; only the replacement and the
  // insertion do.
  EXPECT_EQ(invalidados.size(), 2);

  // Refusals leave the file alone and say why.
  struct Caso {
    Json args;
    const char *mensagem;
  };
  // The notebook holds two cells by now, which is why the message for indice 9 speaks of 1 to 2.
  // Each row breaks one rule, so its message identifies the check that answered.
  const Caso casos[] = {
      {{{"caminho", "n.txt"}, {"acao", "ler_celulas"}},
       "editar_notebook só abre notebooks .ipynb. Para outros arquivos use editar_arquivo."},
      {{{"caminho", "n.ipynb"}, {"acao", "apagar"}},
       "Ação desconhecida: \"apagar\". Use ler_celulas, substituir_celula, inserir_celula, remover_celula."},
      {{{"caminho", "n.ipynb"}, {"acao", "remover_celula"}}, "remover_celula precisa do indice da célula."},
      {{{"caminho", "n.ipynb"}, {"acao", "inserir_celula"}}, "inserir_celula precisa da fonte da célula."},
      {{{"caminho", "n.ipynb"}, {"acao", "remover_celula"}, {"indice", 9}},
       "Célula 9 não existe: o notebook tem 2 (numeradas de 1 a 2)."},
      {{{"caminho", "n.ipynb"}, {"acao", "inserir_celula"}, {"fonte", "x"}, {"tipo", "texto"}},
       "Tipo de célula inválido: texto (use code ou markdown)."},
  };
  for (const Caso &c : casos) {
    const RespostaFerramenta r = chamar(QStringLiteral("editar_notebook"), c.args);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.texto.contains(QString::fromUtf8(c.mensagem))) << r.texto.toStdString();
  }
  // Compares with the bytes after the two accepted edits, not with kNotebook, so it isolates the
  // effect of the refused calls.
  EXPECT_EQ(ler(QStringLiteral("n.ipynb")), depois);

  // nbformat's validator takes what was written.
  QProcess v;
  v.start(QStringLiteral("/usr/bin/python3"),
          {QStringLiteral("-c"), QStringLiteral("import json,sys,nbformat\nnbformat.validate(json.load(open(sys.argv[1])))"),
           pasta + QStringLiteral("/n.ipynb")});
  // Also false when the program could not be started, so a missing python3 stops the test here
  // rather than at the exit code.
  ASSERT_TRUE(v.waitForFinished(60000));
  EXPECT_EQ(v.exitCode(), 0) << v.readAllStandardError().toStdString();

  // Undo of the turn gives back the original bytes.
  ASSERT_TRUE(contexto.checkpoint);
  Acesso acesso;
  acesso.projeto = contexto.projeto;
  CheckpointDoTurno turno = *contexto.checkpoint;
  const ResultadoDeRestauracao r = rodar(checkpoints.restaurar(turno, acesso));
  EXPECT_TRUE(r.concluiu()) << r.falhas.join(u';').toStdString();
  // Two edits were made in the turn, yet undo must reach the bytes from before the first one, not
  // the state between them. Comparing bytes also catches a restore that merely rebuilds equivalent
  // JSON.
  EXPECT_EQ(ler(QStringLiteral("n.ipynb")), kNotebook);
}

// A notebook bigger than a page of reading (its outputs) is edited whole;
// one that is not UTF-8 is refused and left as it was.
TEST_F(RamosDeDocumentos, NotebookGrandeEditadoInteiroENaoUtf8Recusado) {
  // 600 * 1024 is 614,400 characters in a single output, so an edit that worked from a shortened
  // reading would lose part of it.
  const QByteArray saida(600 * 1024, 'z');
  const QByteArray grande = "{\"cells\": [{\"cell_type\": \"code\", \"execution_count\": 1, \"metadata\": {}, "
                            "\"outputs\": [{\"name\": \"stdout\", \"output_type\": \"stream\", \"text\": [\"" +
                            saida + "\"]}], \"source\": [\"print(1)\"]}, {\"cell_type\": \"markdown\", "
                            "\"metadata\": {}, \"source\": [\"# fim\"]}], \"metadata\": {}, \"nbformat\": 4, "
                            "\"nbformat_minor\": 5}";
  escrever(QStringLiteral("g.ipynb"), grande);
  // Edits the small markdown cell and leaves the one with the huge output alone; the output's
  // length is then measured from outside.
  const RespostaFerramenta r = chamar(QStringLiteral("editar_notebook"), {{"caminho", "g.ipynb"},
                                                                          {"acao", "substituir_celula"},
                                                                          {"indice", 2},
                                                                          {"fonte", "# outro fim"}});
  ASSERT_TRUE(r.ok) << r.texto.toStdString();
  QProcess v;
  // nbformat joins the list of text pieces into one string, so len gives the full output size.
  // Python counts from 0, so cells[1] is the cell the tool calls 2.
  v.start(QStringLiteral("/usr/bin/python3"),
          {QStringLiteral("-c"),
           QStringLiteral("import sys,nbformat\nnb=nbformat.read(sys.argv[1], as_version=4)\nnbformat.validate(nb)\n"
                          "print(len(nb.cells[0].outputs[0].text), nb.cells[1].source)"),
           pasta + QStringLiteral("/g.ipynb")});
  ASSERT_TRUE(v.waitForFinished(60000));
  EXPECT_EQ(v.exitCode(), 0) << v.readAllStandardError().toStdString();
  // The expected line is "614400 # outro fim": the output is complete and the new source is in
  // place.
  EXPECT_EQ(v.readAllStandardOutput().trimmed(), QByteArray::number(saida.size()) + " # outro fim");

  QByteArray latin = kNotebook;
  // The byte E9 is é in Latin-1, but followed by a quote it is not a valid UTF-8 sequence.
  // Decoding it would put a replacement character in its place, and writing that back would lose
  // the letter.
  latin.replace("x = 1", "x = \"caf\xe9\"");
  escrever(QStringLiteral("l.ipynb"), latin);
  const RespostaFerramenta recusada = chamar(
      QStringLiteral("editar_notebook"), {{"caminho", "l.ipynb"}, {"acao", "inserir_celula"}, {"fonte", "y = 2"}});
  EXPECT_FALSE(recusada.ok);
  // The whole sentence is compared, so the reason given must be the encoding and not a failure to
  // parse the JSON.
  EXPECT_EQ(recusada.texto, QStringLiteral("Erro em editar_notebook: O notebook l.ipynb não está em UTF-8; editá-lo "
                                           "aqui corromperia o texto. Nada foi mudado."));
  // The comparison is on raw bytes, since decoding both sides could hide a damaged letter.
  EXPECT_EQ(ler(QStringLiteral("l.ipynb")), latin);
}

// "ler_arquivo" reads a notebook through the rendering hook and a file that
// does not parse as one as plain text.
TEST_F(RamosDeDocumentos, LerArquivoMostraONotebookPorCelula) {
  // Returning nullopt is how the hook says "not a notebook". The parser reports that by throwing,
  // so the exception is turned into nullopt here and does not reach the tool.
  ferramentas.ganchos.renderizarNotebook = [](QString t) -> std::optional<QString> {
    try {
      return NotebookJupyter::ler(t).renderizar();
    } catch (const std::exception &) {
      return std::nullopt;
    }
  };
  RespostaFerramenta r = chamar(QStringLiteral("ler_arquivo"), {{"caminho", "n.ipynb"}});
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.texto.startsWith(QStringLiteral("[Notebook Jupyter com 1 célula(s), linguagem python."))) << r.texto.toStdString();
  // The extension says notebook but the content does not parse, so the hook gives nullopt and the
  // call still succeeds with the raw text.
  escrever(QStringLiteral("quebrado.ipynb"), "{ não é json");
  r = chamar(QStringLiteral("ler_arquivo"), {{"caminho", "quebrado.ipynb"}});
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.texto.contains(QStringLiteral("{ não é json")));
}

namespace {

// Prints one "style|text" line per paragraph, such as "Heading 1|Vendas". An empty paragraph still
// shows as "Normal|", so blank lines in the source can be checked too.
QString paragrafosPeloPythonDocx(const QString &arquivo) {
  return rodarPrograma(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral("-c"),
                        QStringLiteral("import sys, docx\nfor p in docx.Document(sys.argv[1]).paragraphs:\n"
                                       "    print(p.style.name + '|' + p.text)"),
                        arquivo});
}

} // namespace

// A Word file written and edited in one scripted turn: LibreOffice and
// python-docx read what was written, the edit leaves the other parts as
// they were, and undo of the turn gives the original bytes back.
TEST_F(RamosDeDocumentos, DocumentoWordCriadoEditadoEDesfeito) {
  QDir().mkpath(pasta + QStringLiteral("/rel"));
  // Creating over an existing file must not depend on that file being a readable document. These
  // bytes are not a zip, and undo has to return them exactly.
  escrever(QStringLiteral("rel/Antigo.docx"), "não é zip");
  const QByteArray antigo = ler(QStringLiteral("rel/Antigo.docx"));
  // The upper-case extension must be accepted and kept as typed, and the accented name has to
  // survive in the path. The text includes & and < because both need escaping in the document's
  // XML.
  const RespostaFerramenta novo = chamar(
      QStringLiteral("criar_documento"),
      {{"caminho", "rel/Relatório.DOCX"}, {"conteudo", "# Relatório\n\n## Vendas\n- item A\nTexto & <fim>"}});
  ASSERT_TRUE(novo.ok) << novo.texto.toStdString();
  EXPECT_EQ(novo.texto, QStringLiteral("Documento Word gravado: ") + pasta + QStringLiteral("/rel/Relatório.DOCX."));
  const RespostaFerramenta substituido =
      chamar(QStringLiteral("criar_documento"), {{"caminho", "rel/Antigo.docx"}, {"conteudo", "Um parágrafo só"}});
  ASSERT_TRUE(substituido.ok) << substituido.texto.toStdString();
  const QString arquivo = pasta + QStringLiteral("/rel/Relatório.DOCX");
  // Shows how the text maps to styles: "#" gives Title, "##" gives Heading 1, "-" gives a list
  // paragraph with a literal bullet, and the blank line stays as an empty paragraph.
  EXPECT_EQ(paragrafosPeloPythonDocx(arquivo),
            QStringLiteral("Title|Relatório\nNormal|\nHeading 1|Vendas\nList Paragraph|• item A\nNormal|Texto & <fim>\n"));
  const QByteArray criadoBytes = ler(QStringLiteral("rel/Relatório.DOCX"));

  // One call carries both kinds of change, a replacement and an added paragraph, and the answer
  // below must count the first and mention the second.
  const RespostaFerramenta editado =
      chamar(QStringLiteral("editar_documento"), {{"caminho", "rel/Relatório.DOCX"},
                                                  {"substituicoes", Json::array({{{"antigo", "item A"}, {"novo", "item Á"}}})},
                                                  {"acrescentar", "Conclusão"}});
  ASSERT_TRUE(editado.ok) << editado.texto.toStdString();
  EXPECT_EQ(editado.texto, QStringLiteral("Documento Word editado: ") + arquivo +
                               QStringLiteral(" (1 trocas e conteúdo acrescentado)."));
  // Only the end is compared: the replaced item keeps its list style and the addition comes after
  // the last existing paragraph.
  EXPECT_TRUE(paragrafosPeloPythonDocx(arquivo).endsWith(QStringLiteral("List Paragraph|• item Á\nNormal|Texto & <fim>\nNormal|Conclusão\n")));
  // LibreOffice opens it: its text conversion holds the edit.
  const QString perfil = QStringLiteral("-env:UserInstallation=file://") + raiz.path() + QStringLiteral("/perfil");
  // Output and user profile both live under the test's root. A private profile keeps this run from
  // being handed to a LibreOffice already open on the user's own profile.
  const QString saida = raiz.path() + QStringLiteral("/saida");
  rodarPrograma(QStringLiteral("soffice"), {QStringLiteral("--headless"), perfil, QStringLiteral("--convert-to"),
                                           QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"), saida, arquivo});
  // The converter names its result after the input file with the new extension, so Relatório.DOCX
  // becomes Relatório.txt. If the conversion failed, the file is absent and the next line stops
  // the test.
  QFile txt(saida + QStringLiteral("/Relatório.txt"));
  ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
  const QString texto = QString::fromUtf8(txt.readAll());
  EXPECT_TRUE(texto.contains(QStringLiteral("• item Á")) && texto.contains(QStringLiteral("Conclusão"))) << texto.toStdString();

  // Refused edits leave the file alone.
  const QByteArray editadoBytes = ler(QStringLiteral("rel/Relatório.DOCX"));
  struct Caso {
    Json args;
    const char *mensagem;
  };
  // rel/x.doc does not exist, yet the expected answer is about its extension. The other rows go
  // from a wrong type for the list, to a wrong type inside it, to a well-formed replacement whose
  // text is not in the document.
  const Caso casos[] = {
      {{{"caminho", "rel/x.doc"}, {"acrescentar", "x"}}, "O documento precisa terminar em .docx."},
      {{{"caminho", "rel/Relatório.DOCX"}, {"substituicoes", "x"}}, "substituicoes precisa ser uma lista de até 500 trocas."},
      {{{"caminho", "rel/Relatório.DOCX"}, {"substituicoes", Json::array({1})}}, "Cada substituição precisa ser um objeto."},
      {{{"caminho", "rel/Relatório.DOCX"}, {"substituicoes", Json::array({{{"antigo", "ausente"}, {"novo", "x"}}})}},
       "Não achei o texto exato \"ausente\"."},
  };
  for (const Caso &c : casos) {
    const RespostaFerramenta r = chamar(QStringLiteral("editar_documento"), c.args);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.texto.contains(QString::fromUtf8(c.mensagem))) << r.texto.toStdString();
  }
  EXPECT_EQ(ler(QStringLiteral("rel/Relatório.DOCX")), editadoBytes);
  // Guards the comparison above: had the accepted edit changed nothing, the two byte arrays would
  // be equal.
  EXPECT_NE(editadoBytes, criadoBytes);
  EXPECT_TRUE(invalidados.contains(arquivo));

  // Undo of the turn: the new file goes, the replaced one comes back as it was.
  ASSERT_TRUE(contexto.checkpoint);
  Acesso acesso;
  acesso.projeto = contexto.projeto;
  CheckpointDoTurno turno = *contexto.checkpoint;
  const ResultadoDeRestauracao r = rodar(checkpoints.restaurar(turno, acesso));
  EXPECT_TRUE(r.concluiu()) << r.falhas.join(u';').toStdString();
  // The file was created inside the turn, so undo means deletion, even though it was edited
  // afterwards.
  EXPECT_FALSE(QFile::exists(arquivo));
  // This one existed before the turn, so it returns with its old bytes instead of being removed.
  EXPECT_EQ(ler(QStringLiteral("rel/Antigo.docx")), antigo);
}

// A workbook written and edited in one scripted turn: openpyxl and
// LibreOffice read its cells, and undo gives the original bytes back.
TEST_F(RamosDeDocumentos, PlanilhaCriadaEditadaEDesfeita) {
  // Each inner array is a row, here with text, a number and a formula. Three rows of two give the
  // 6 cells named in the answer.
  const RespostaFerramenta criada = chamar(
      QStringLiteral("criar_planilha"),
      {{"caminho", "contas.xlsx"}, {"aba", "Vendas"},
       {"dados", Json::array({Json::array({"Item", "Valor"}), Json::array({"maçã", 1.5}), Json::array({"total", "=SUM(B2:B2)"})})}});
  ASSERT_TRUE(criada.ok) << criada.texto.toStdString();
  EXPECT_EQ(criada.texto, QStringLiteral("Planilha gravada: ") + pasta + QStringLiteral("/contas.xlsx (3 linhas, 6 células)."));
  const QString arquivo = pasta + QStringLiteral("/contas.xlsx");
  // Prints the sheet title and the row's values separated by bars, with an empty cell as nothing.
  // openpyxl returns a formula as its text by default, so the "=SUM(B2:B2)" line proves it was
  // stored as a formula and not as a result.
  const QString leitor = QStringLiteral("import sys, openpyxl\nwb = openpyxl.load_workbook(sys.argv[1])\n"
                                        "for ws in wb:\n    for row in ws.iter_rows(values_only=True):\n"
                                        "        print(ws.title + '|' + '|'.join('' if v is None else str(v) for v in row))");
  EXPECT_EQ(rodarPrograma(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), leitor, arquivo}),
            QStringLiteral("Vendas|Item|Valor\nVendas|maçã|1.5\nVendas|total|=SUM(B2:B2)\n"));
  // The sheet is asked for as "vendas" and the cell as "b2"; both must match regardless of case.
  // C1 lies outside the two columns written so far, so the edit also has to add a cell.
  const RespostaFerramenta editada = chamar(
      QStringLiteral("editar_planilha"),
      {{"caminho", "contas.xlsx"}, {"aba", "vendas"},
       {"alteracoes", Json::array({{{"celula", "b2"}, {"valor", 2}}, {{"celula", "C1"}, {"valor", "Nota"}}})}});
  ASSERT_TRUE(editada.ok) << editada.texto.toStdString();
  EXPECT_EQ(editada.texto, QStringLiteral("Planilha editada: ") + arquivo + QStringLiteral(" (2 células alteradas)."));
  // The new column widens the sheet, so rows 2 and 3 now end in a bar for their empty third cell.
  // B2 is 2 where it was 1.5, and the formula is unchanged.
  EXPECT_EQ(rodarPrograma(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), leitor, arquivo}),
            QStringLiteral("Vendas|Item|Valor|Nota\nVendas|maçã|2|\nVendas|total|=SUM(B2:B2)|\n"));
  // LibreOffice opens it and computes the formula.
  const QString perfil = QStringLiteral("-env:UserInstallation=file://") + raiz.path() + QStringLiteral("/perfil");
  const QString saida = raiz.path() + QStringLiteral("/saida");
  rodarPrograma(QStringLiteral("soffice"), {QStringLiteral("--headless"), perfil, QStringLiteral("--convert-to"),
                                           QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"),
                                           saida, arquivo});
  QFile csv(saida + QStringLiteral("/contas.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  // The total is 2, calculated from the edited B2; a stale result kept from before the edit would
  // show 1.5. The trailing commas are the empty cells of column C.
  EXPECT_EQ(QString::fromUtf8(csv.readAll()), QStringLiteral("Item,Valor,Nota\nmaçã,2,\ntotal,2,\n"));

  const QByteArray depois = ler(QStringLiteral("contas.xlsx"));
  // Three refusals: an extension other than .xlsx, an empty list of changes, and A0, which is no
  // cell because rows start at 1.
  for (const Json &ruim : {Json{{"caminho", "contas.xls"}, {"alteracoes", Json::array({{{"celula", "A1"}}})}},
                           Json{{"caminho", "contas.xlsx"}, {"alteracoes", Json::array()}},
                           Json{{"caminho", "contas.xlsx"}, {"alteracoes", Json::array({{{"celula", "A0"}, {"valor", 1}}})}}})
    EXPECT_FALSE(chamar(QStringLiteral("editar_planilha"), ruim).ok) << ruim.dump();
  // The single row is a bare number instead of a list of cells.
  EXPECT_FALSE(chamar(QStringLiteral("criar_planilha"), {{"caminho", "x.xlsx"}, {"dados", Json::array({1})}}).ok);
  EXPECT_EQ(ler(QStringLiteral("contas.xlsx")), depois);

  ASSERT_TRUE(contexto.checkpoint);
  Acesso acesso;
  acesso.projeto = contexto.projeto;
  CheckpointDoTurno turno = *contexto.checkpoint;
  const ResultadoDeRestauracao r = rodar(checkpoints.restaurar(turno, acesso));
  EXPECT_TRUE(r.concluiu()) << r.falhas.join(u';').toStdString();
  // Created and then edited in the same turn: undo removes the file instead of stopping at the
  // version from before the edit.
  EXPECT_FALSE(QFile::exists(arquivo));
}

// A workbook of 50,000 rows as openpyxl writes it (a sheet part of about
// 11 MB): the edit finds its grid, openpyxl reads the new cells and the
// untouched ones back, and the window's thread keeps turning meanwhile.
// Outside a turn: the checkpoint's copy of the file is still written and
// hashed on this thread.
TEST_F(RamosDeDocumentos, PlanilhaGrandeEditadaSemPrenderAJanela) {
  contexto.mensagemId.clear();
  const QString arquivo = pasta + QStringLiteral("/grande.xlsx");
  // Row i holds i, "item i", i * 1.5, a formula and whether i is even, so any expected row can be
  // worked out from its number. The script prints nothing, so any output means the setup went
  // wrong.
  ASSERT_EQ(rodarPrograma(QStringLiteral("/usr/bin/python3"),
                          {QStringLiteral("-c"),
                           QStringLiteral("import sys, openpyxl\nwb = openpyxl.Workbook(write_only=True)\n"
                                          "ws = wb.create_sheet('Dados')\nfor i in range(1, 50001):\n"
                                          "    ws.append([i, 'item %d' % i, i * 1.5, '=A%d*2' % i, i % 2 == 0])\n"
                                          "wb.save(sys.argv[1])"),
                           arquivo}),
            QString());
  RespostaFerramenta editada;
  // Declared outside the block because the watcher's scope ends before the result is checked.
  qint64 pausa = 0;
  {
    // The watcher lives only around the edit. The Python runs before and after are outside its
    // scope and cannot count as a pause.
    const VigiaDoLaco vigia;
    // Three kinds of change in one call: B25000 gets a new value, E49999 has no valor and is
    // cleared, and A50001 lies one row past the end, so a row has to be added.
    editada = chamar(QStringLiteral("editar_planilha"),
                     {{"caminho", "grande.xlsx"},
                      {"alteracoes", Json::array({{{"celula", "B25000"}, {"valor", "mudou"}},
                                                  {{"celula", "E49999"}},
                                                  {{"celula", "A50001"}, {"valor", 7}}})}});
    pausa = vigia.maiorPausaMs();
  }
  ASSERT_TRUE(editada.ok) << editada.texto.toStdString();
  // The old edit held the thread for seconds; a loaded machine still
  // preempts a turning loop for a tenth of a second or two.
  EXPECT_LT(pausa, 300);
  // Reads the changed rows along with neighbours and both original ends, so a change that landed
  // one row off would show.
  const QString lido = rodarPrograma(QStringLiteral("/usr/bin/python3"),
                          {QStringLiteral("-c"),
                           QStringLiteral("import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1], read_only=True)['Dados']\n"
                                          "for r in (1, 24999, 25000, 49999, 50000, 50001):\n"
                                          "    print(r, [c.value for c in ws[r]])"),
                           arquivo});
  // Row 49999 has four values instead of five because its last cell was cleared; being odd, it
  // would otherwise end in False. Row 50001 holds just the 7.
  EXPECT_EQ(lido, QStringLiteral("1 [1, 'item 1', 1.5, '=A1*2', False]\n"
                           "24999 [24999, 'item 24999', 37498.5, '=A24999*2', False]\n"
                           "25000 [25000, 'mudou', 37500, '=A25000*2', True]\n"
                           "49999 [49999, 'item 49999', 74998.5, '=A49999*2']\n"
                           "50000 [50000, 'item 50000', 75000, '=A50000*2', True]\n"
                           "50001 [7]\n"))
      << lido.toStdString();
}

// A Word document whose main part is about 30 MB: its edit runs on a
// worker too, and the window's thread keeps turning (outside a turn, as above).
TEST_F(RamosDeDocumentos, DocumentoGrandeEditadoSemPrenderAJanela) {
  contexto.mensagemId.clear();
  QString conteudo;
  // The lines differ only in their number, so the later checks can tell exactly which one was
  // changed.
  for (int i = 1; i <= 300000; ++i)
    conteudo += QStringLiteral("Linha %1 do relatório, com o texto de enchimento de sempre\n").arg(i);
  // Built directly with criarWord instead of through the tool, so the time spent creating the
  // document stays outside the measured block.
  escrever(QStringLiteral("grande.docx"), DocumentosOffice::criarWord(conteudo, QStringLiteral("Grande")));
  RespostaFerramenta editado;
  qint64 pausa = 0;
  {
    const VigiaDoLaco vigia;
    // The target sits halfway through the document, so the edit cannot finish by looking only at
    // its beginning.
    editado = chamar(QStringLiteral("editar_documento"),
                     {{"caminho", "grande.docx"},
                      {"substituicoes", Json::array({{{"antigo", "Linha 150000 do"}, {"novo", "Linha do meio do"}}})}});
    pausa = vigia.maiorPausaMs();
  }
  ASSERT_TRUE(editado.ok) << editado.texto.toStdString();
  // The old edit held the thread for seconds; a loaded machine still
  // preempts a turning loop for a tenth of a second or two.
  EXPECT_LT(pausa, 300);
  // Reads the main part straight from the package, without going through the document reader.
  const QString parte = *PacoteZip(ler(QStringLiteral("grande.docx")), 1 << 30, 1 << 30).parte(QStringLiteral("word/document.xml"));
  EXPECT_TRUE(parte.contains(QStringLiteral("Linha do meio do relatório")));
  // Together with the line above this shows a replacement and not an addition: the old number must
  // be gone as well.
  EXPECT_FALSE(parte.contains(QStringLiteral("Linha 150000 ")));
}

// A presentation written and edited in one scripted turn: LibreOffice opens
// it, our reader reads its slides, other parts stay as they were, and undo
// removes it.
TEST_F(RamosDeDocumentos, ApresentacaoCriadaEditadaEDesfeita) {
  // Each slide tests one default. The first has a blank topic, which is dropped; the second has no
  // title and mixes "-" and "•" markers, which are stripped; the third is an empty object and
  // still becomes a slide.
  const RespostaFerramenta criada = chamar(
      QStringLiteral("criar_apresentacao"),
      {{"caminho", "aula.pptx"},
       {"slides", Json::array({{{"titulo", "Começo & fim"}, {"topicos", Json::array({"um", " ", "dois"})}},
                               {{"conteudo", "- três\n• quatro\n"}}, Json::object()})}});
  ASSERT_TRUE(criada.ok) << criada.texto.toStdString();
  EXPECT_EQ(criada.texto, QStringLiteral("PowerPoint gravado: ") + pasta + QStringLiteral("/aula.pptx (3 slides)."));
  const QString arquivo = pasta + QStringLiteral("/aula.pptx");
  // Slides without a title receive "Slide 2" and "Slide 3" as their text, which is why those words
  // appear again under the reader's own headings.
  EXPECT_EQ(Documentos::lerBytes(ler(QStringLiteral("aula.pptx")), arquivo).texto,
            QStringLiteral("## Slide 1\nComeço & fim\num\ndois\n\n## Slide 2\nSlide 2\ntrês\nquatro\n\n## Slide 3\nSlide 3"));
  // This local hides the fixture member of the same name, which holds the saved permission hooks;
  // TearDown still uses the member.
  const QByteArray antes = ler(QStringLiteral("aula.pptx"));
  // A fractional slide number is cut, not rounded: 2.9 means slide 2, the one that contains
  // "três". Rounding up would look in slide 3 and not find it.
  const RespostaFerramenta editada =
      chamar(QStringLiteral("editar_apresentacao"),
             {{"caminho", "aula.pptx"}, {"substituicoes", Json::array({{{"slide", 2.9}, {"antigo", "três"}, {"novo", "3"}}})}});
  ASSERT_TRUE(editada.ok) << editada.texto.toStdString();
  // Package a is from before the edit and d from after it, so parts can be compared one by one.
  const PacoteZip a(antes, 1 << 30, 1 << 30), d(ler(QStringLiteral("aula.pptx")), 1 << 30, 1 << 30);
  for (const QString &n : a.nomes())
    if (n != u"ppt/slides/slide2.xml") {
      // Compares the unpacked bytes of each part that existed before. Slide 2 is skipped because
      // it is the one meant to change.
      EXPECT_EQ(*d.bytesDe(n), *a.bytesDe(n)) << n.toStdString();
    }
  EXPECT_TRUE(d.parte(QStringLiteral("ppt/slides/slide2.xml"))->contains(QStringLiteral("<a:t>3</a:t>")));
  // The slide number as text, a slide beyond the three that exist, and an empty list must all be
  // refused.
  for (const Json &ruim : {Json{{"caminho", "aula.pptx"}, {"substituicoes", Json::array({{{"slide", "2"}, {"antigo", "3"}}})}},
                           Json{{"caminho", "aula.pptx"}, {"substituicoes", Json::array({{{"slide", 9}, {"antigo", "3"}}})}},
                           Json{{"caminho", "aula.pptx"}, {"substituicoes", Json::array()}}})
    EXPECT_FALSE(chamar(QStringLiteral("editar_apresentacao"), ruim).ok) << ruim.dump();
  EXPECT_FALSE(chamar(QStringLiteral("criar_apresentacao"), {{"caminho", "x.pptx"}, {"slides", Json::array()}}).ok);

  const QString perfil = QStringLiteral("-env:UserInstallation=file://") + raiz.path() + QStringLiteral("/perfil");
  const QString saida = raiz.path() + QStringLiteral("/saida");
  rodarPrograma(QStringLiteral("soffice"),
                {QStringLiteral("--headless"), perfil, QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), saida, arquivo});
  // The "-" sends the extracted text to standard output, so it can be checked without another
  // file.
  const QString texto = rodarPrograma(QStringLiteral("pdftotext"), {saida + QStringLiteral("/aula.pdf"), QStringLiteral("-")});
  EXPECT_TRUE(texto.contains(QStringLiteral("Começo & fim")) && texto.contains(QStringLiteral("quatro")) &&
              texto.contains(QStringLiteral("3")))
      << texto.toStdString();

  ASSERT_TRUE(contexto.checkpoint);
  Acesso acesso;
  acesso.projeto = contexto.projeto;
  CheckpointDoTurno turno = *contexto.checkpoint;
  EXPECT_TRUE(rodar(checkpoints.restaurar(turno, acesso)).concluiu());
  // The presentation did not exist before the turn, so restoring it means removing the file.
  EXPECT_FALSE(QFile::exists(arquivo));
}

// A notebook of 10,000 cells is read a page at a time and edited in one
// step; a workbook past 100,000 cells or with a sheet name Excel forbids is
// refused before anything is written.
TEST_F(RamosDeDocumentos, NotebookDeDezMilCelulasEPlanilhasRecusadas) {
  // Each source names its own cell number, so a shift after the insertion can be seen by reading a
  // cell.
  Json celulas = Json::array();
  for (int i = 1; i <= 10000; ++i)
    celulas.push_back({{"cell_type", "code"}, {"execution_count", nullptr}, {"metadata", Json::object()},
                       {"outputs", Json::array()}, {"source", "x = " + std::to_string(i)}});
  const Json nb{{"cells", celulas}, {"metadata", Json::object()}, {"nbformat", 4}, {"nbformat_minor", 4}};
  escrever(QStringLiteral("muitas.ipynb"), QByteArray::fromStdString(nb.dump(1)) + "\n");
  const RespostaFerramenta lida =
      chamar(QStringLiteral("editar_notebook"), {{"caminho", "muitas.ipynb"}, {"acao", "ler_celulas"}});
  ASSERT_TRUE(lida.ok) << lida.texto.left(300).toStdString();
  EXPECT_TRUE(lida.texto.startsWith(QStringLiteral("[Leitura com "))) << lida.texto.left(300).toStdString();
  EXPECT_TRUE(lida.texto.contains(QStringLiteral("[Notebook Jupyter com 10000 célula(s)")));
  // Shown whole, even a heading like "### Célula 5000 [code]" and its line of code come to about
  // 30 characters a cell, near 300,000 for the notebook. Staying under 100,000 therefore proves
  // the reading was cut into pages.
  EXPECT_LT(lida.texto.size(), 100000);
  // The new cell takes number 5000 and the one that had it moves to 5001.
  const RespostaFerramenta inserida =
      chamar(QStringLiteral("editar_notebook"),
             {{"caminho", "muitas.ipynb"}, {"acao", "inserir_celula"}, {"indice", 5000}, {"fonte", "meio = True"}});
  ASSERT_TRUE(inserida.ok) << inserida.texto.toStdString();
  EXPECT_TRUE(inserida.texto.endsWith(QStringLiteral("O notebook agora tem 10001 célula(s)."))) << inserida.texto.toStdString();
  // In Python's numbering from 0, cells[4999] is the inserted cell and cells[5000] is the old
  // number 5000, whose source is "x = 5000".
  EXPECT_EQ(rodarPrograma(QStringLiteral("/usr/bin/python3"),
                          {QStringLiteral("-c"),
                           QStringLiteral("import sys,nbformat\nnb=nbformat.read(sys.argv[1], as_version=4)\n"
                                          "nbformat.validate(nb)\nprint(len(nb.cells), nb.cells[4999].source, "
                                          "nb.cells[5000].source)"),
                           pasta + QStringLiteral("/muitas.ipynb")})
                .trimmed(),
            QStringLiteral("10001 meio = True x = 5000"));

  Json grande = Json::array();
  // 1,000 rows of 100 numbers are exactly 100,000 cells, which is the limit itself; the extra row
  // below brings the total to 100,001, the smallest amount that must be refused.
  for (int i = 0; i < 1000; ++i) grande.push_back(Json(std::vector<int>(100, i)));
  grande.push_back(Json::array({"uma a mais"}));
  struct Caso {
    Json args;
    const char *mensagem;
  };
  // In the second row the data is valid, mixed types and null included, so the slash in the sheet
  // name is the only reason to refuse. In the third the first line is a proper list and the second
  // is not, so checking just the first would miss it.
  const Caso casos[] = {
      {{{"caminho", "grande.xlsx"}, {"dados", grande}}, "A planilha passa do limite de 100 mil células por criação."},
      {{{"caminho", "aba.xlsx"}, {"aba", "Q1/Q2"}, {"dados", Json::array({Json::array({1, "a", true, nullptr})})}},
       "O nome da aba deve ter até 31 caracteres e não pode conter \\ / * ? : [ ]."},
      {{{"caminho", "linha.xlsx"}, {"dados", Json::array({Json::array({1}), "solta"})}},
       "Cada linha de dados precisa ser uma lista."},
  };
  for (const Caso &c : casos) {
    const RespostaFerramenta r = chamar(QStringLiteral("criar_planilha"), c.args);
    EXPECT_FALSE(r.ok);
    // Matches the end of the answer, leaving room for whatever the dispatcher puts in front of the
    // message.
    EXPECT_TRUE(r.texto.endsWith(QString::fromUtf8(c.mensagem))) << r.texto.toStdString();
    // A refusal must come before the file is created, so not even an empty or partial workbook may
    // be left behind.
    EXPECT_FALSE(QFile::exists(pasta + QLatin1Char('/') + json::str(c.args, "caminho")));
  }
}
