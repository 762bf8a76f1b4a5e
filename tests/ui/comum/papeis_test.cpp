// Roles a screen reader hears, over every screen module's QML. This Qt's
// controls report their own class's role whatever `Accessible.role` says (a
// Label is always "label", never a heading or an alert), so a text with any
// other role is a Text, which reports the role it is given.
#include "fontes_qml.h"
#include "support/pastas_de_teste.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// The QML with comments and string contents blanked, so braces and words
// inside them are not read as code.
QString semComentariosNemTextos(const QString &qml) {
  QString r;
  r.reserve(qml.size());
  for (qsizetype i = 0, n = qml.size(); i < n;) {
    const QChar c = qml[i];
    if (c == u'/' && i + 1 < n && qml[i + 1] == u'/') {
      while (i < n && qml[i] != u'\n') ++i;
    } else if (c == u'/' && i + 1 < n && qml[i + 1] == u'*') {
      const qsizetype fim = qml.indexOf(QStringLiteral("*/"), i + 2);
      i = fim < 0 ? n : fim + 2;
      r += u' ';
    } else if (c == u'"' || c == u'\'' || c == u'`') {
      r += u"\"\"";
      for (++i; i < n && qml[i] != c; ++i)
        if (qml[i] == u'\\') ++i;
      ++i;
    } else {
      r += c;
      ++i;
    }
  }
  return r;
}

// The type a file's root object is of (the lines before it are imports).
QString tipoDaRaiz(const QString &codigo) {
  static const QRegularExpression raiz(QStringLiteral(R"(^\s*([A-Z][\w.]*)\s*\{)"), QRegularExpression::MultilineOption);
  return raiz.match(codigo).captured(1);
}

// The objects of a Label-based type (`rotulos`, plus the file's own inline
// components built on Label) that give themselves a role other than static
// text, as "Type: role".
QStringList rotulosComOutroPapel(const QString &qml, QSet<QString> rotulos) {
  const QString codigo = semComentariosNemTextos(qml);
  static const QRegularExpression inline_(QStringLiteral(R"(\bcomponent\s+(\w+)\s*:\s*Label\s*\{)"));
  for (auto it = inline_.globalMatch(codigo); it.hasNext();) rotulos.insert(it.next().captured(1));
  static const QRegularExpression token(QStringLiteral(R"(([A-Z][\w.]*)\s*\{|\{|\}|Accessible\.role\s*:\s*([^;\n}]+))"));
  QStringList r;
  QList<QString> pilha;
  for (auto it = token.globalMatch(codigo); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (m.captured(0) == u'}') {
      if (!pilha.isEmpty()) pilha.removeLast();
    } else if (!m.captured(2).isEmpty()) {
      const QString papel = m.captured(2).trimmed();
      if (!pilha.isEmpty() && rotulos.contains(pilha.last()) && papel != QLatin1String("Accessible.StaticText"))
        r << pilha.last() + QStringLiteral(": ") + papel;
    } else {
      pilha << m.captured(1);
    }
  }
  return r;
}

} // namespace

TEST(PapeisNoLeitor, ODetectorAcha) {
  const QSet<QString> rotulos = {QStringLiteral("Label"), QStringLiteral("Texto")};
  const struct {
    const char *qml;
    QStringList achados;
  } casos[] = {
      {"Item { Label { text: \"a\"; Accessible.role: Accessible.Heading } }", {QStringLiteral("Label: Accessible.Heading")}},
      {"Item { Text { Accessible.role: Accessible.Heading } Label { Accessible.role: Accessible.StaticText } }", {}},
      {"Label {\n  Accessible.role: podeTocar ? Accessible.Button : Accessible.StaticText\n}",
       {QStringLiteral("Label: podeTocar ? Accessible.Button : Accessible.StaticText")}},
      // A role on an object inside the label is that object's.
      {"Label { MouseArea { Accessible.role: Accessible.Button } }", {}},
      {"Item { Texto { Accessible.role: Accessible.AlertMessage } }", {QStringLiteral("Texto: Accessible.AlertMessage")}},
      {"Item { component Nome: Label { } Nome { Accessible.role: Accessible.Heading } }",
       {QStringLiteral("Nome: Accessible.Heading")}},
      {"// Label { Accessible.role: Accessible.Heading }\nText { text: \"Label { Accessible.role: x }\" }", {}},
  };
  for (const auto &c : casos) EXPECT_EQ(rotulosComOutroPapel(QString::fromUtf8(c.qml), rotulos), c.achados) << c.qml;
}

// No screen gives a Label (or a type built on one) a role it would not
// report: headings and alerts would read as plain labels.
TEST(PapeisNoLeitor, NenhumRotuloPedeUmPapelQueNaoDiz) {
  const QMap<QString, QString> fontes = fontesQml();
  ASSERT_GT(fontes.size(), 100);
  QSet<QString> rotulos = {QStringLiteral("Label")};
  for (auto it = fontes.cbegin(); it != fontes.cend(); ++it)
    if (tipoDaRaiz(semComentariosNemTextos(it.value())) == QLatin1String("Label"))
      rotulos.insert(QFileInfo(it.key()).baseName());
  QStringList achados;
  for (auto it = fontes.cbegin(); it != fontes.cend(); ++it)
    for (const QString &a : rotulosComOutroPapel(it.value(), rotulos)) achados << it.key() + QStringLiteral(": ") + a;
  EXPECT_TRUE(achados.isEmpty()) << achados.join(QLatin1Char('\n')).toStdString();
}
