// The editor's colours after an edit are redone from near the edit only;
// whatever the edit, they must come out as a fresh highlight of the same
// text gives them.
#include "ui/area/editor_do_projeto.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// An editor on its own text field, colouring with no pause.
struct EditorNaTela {
  // Members are destroyed in reverse order, so the editor goes before the field it is attached to,
  // and the field before the engine that created it. Keep this order when adding members.
  QQmlEngine motor;
  std::unique_ptr<QQuickItem> campo;
  EditorDoProjeto editor;
  bool aplicado = false;

  // Returns once the first highlight has arrived or the wait has run out. The result of that wait
  // is dropped here, so a test has to check realcado() itself.
  explicit EditorNaTela(const QString &texto) {
    QQmlComponent c(&motor);
    c.setData("import QtQuick\nTextEdit { textFormat: TextEdit.PlainText }", QUrl());
    campo.reset(qobject_cast<QQuickItem *>(c.create()));
    editor.pausaDoRealce = 0;
    editor.ligar(campo.get());
    // Connected before abrir, so that the first signal can't be missed. The lambda keeps a bare
    // `this`, which holds because the engine member makes the struct impossible to copy or move.
    QObject::connect(&editor, &EditorDoProjeto::realceAplicado, [this] { aplicado = true; });
    editor.abrir({ItemArquivo{QStringLiteral("a.cpp"), QStringLiteral("/x/a.cpp"), false, 0}, texto, {}},
                 QStringLiteral("teste"));
    esperar();
  }
  // The flag is cleared after the wait and not before it, so a signal that came between the edit
  // and this call still counts. False means that 20 seconds passed without one.
  bool esperar() {
    const bool ok = QTest::qWaitFor([this] { return aplicado; }, 20000);
    aplicado = false;
    return ok;
  }
  // Each line's formats as the document draws them.
  QList<QList<QTextLayout::FormatRange>> cores() const {
    // One entry per block in document order, with an empty list for a line without colours, so
    // index i is the same line in two editors holding the same text.
    QList<QList<QTextLayout::FormatRange>> r;
    for (QTextBlock b = editor.documento()->firstBlock(); b.isValid(); b = b.next()) r << b.layout()->formats();
    return r;
  }
};

QString codigo(int linhas) {
  QString c;
  for (int i = 0; i < linhas; ++i)
    c += i % 3 == 0 ? QStringLiteral("int f%1(int x) { return x + %1; }\n").arg(i)
         : i % 3 == 1 ? QStringLiteral("const char *s%1 = \"texto %1\";\n").arg(i)
                      : QStringLiteral("struct S%1 { double d = 1.5; };\n").arg(i);
  return c;
}

// Where line `n` (from 0) starts.
int inicio(QTextDocument *d, int n) { return d->findBlockByNumber(n).position(); }

} // namespace

TEST(RealceDoEditor, DepoisDeCadaEdicaoAsCoresSaoAsDeUmRealceDoZero) {
  EditorNaTela e(codigo(400));
  QTextDocument *d = e.editor.documento();
  ASSERT_TRUE(e.editor.realcado());
  struct Caso {
    const char *nome;
    std::function<void()> editar;
  };
  const Caso casos[] = {
      {"uma letra no meio de uma linha", [&] { QTextCursor(d->findBlockByNumber(250)).insertText(QStringLiteral("y")); }},
      {"um comentário aberto que cobre o resto do arquivo",
       [&] { QTextCursor(d->findBlockByNumber(10)).insertText(QStringLiteral("/*")); }},
      {"o comentário fechado mais adiante",
       [&] { QTextCursor(d->findBlockByNumber(200)).insertText(QStringLiteral("*/")); }},
      {"o comentário aberto desfeito",
       [&] {
         QTextCursor c(d->findBlockByNumber(10));
         c.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 2);
         c.removeSelectedText();
       }},
      {"cem linhas coladas", [&] { QTextCursor(d->findBlockByNumber(150)).insertText(codigo(100)); }},
      {"oitenta linhas apagadas",
       [&] {
         QTextCursor c(d);
         c.setPosition(inicio(d, 60));
         c.setPosition(inicio(d, 140), QTextCursor::KeepAnchor);
         c.removeSelectedText();
       }},
      {"uma quebra de linha no fim de uma linha",
       [&] {
         QTextCursor c(d->findBlockByNumber(250));
         c.movePosition(QTextCursor::EndOfBlock);
         c.insertText(QStringLiteral("\n"));
       }},
      {"duas linhas juntadas",
       [&] {
         QTextCursor c(d->findBlockByNumber(251));
         c.deletePreviousChar();
       }},
      {"uma cadeia aberta na primeira linha", [&] { QTextCursor(d).insertText(QStringLiteral("\"")); }},
      {"uma linha nova no fim", [&] {
         QTextCursor c(d);
         c.movePosition(QTextCursor::End);
         c.insertText(QStringLiteral("\n/* fim"));
       }},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nome);
    c.editar();
    ASSERT_TRUE(e.esperar());
    // A second editor opens the text as it is now and colours it from nothing, which gives the
    // expected formats for this step.
    EditorNaTela zero(e.editor.texto());
    const auto agora = e.cores(), esperadas = zero.cores();
    // Equal sizes are needed before the loop, which indexes both lists with the same i.
    ASSERT_EQ(agora.size(), esperadas.size());
    for (int i = 0; i < agora.size(); ++i) ASSERT_EQ(agora[i], esperadas[i]) << "linha " << i + 1;
  }
  // Undone to the start, the colours are the first ones again.
  EditorNaTela zero(codigo(400));
  while (d->isUndoAvailable()) d->undo();
  // The wait follows the last undo. Opening the text must not be an undo step itself, or the loop
  // would go back past the 400 lines.
  ASSERT_TRUE(e.esperar());
  EXPECT_EQ(e.cores(), zero.cores());
}
