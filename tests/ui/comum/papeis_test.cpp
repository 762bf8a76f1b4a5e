// Roles a screen reader hears, over every screen module's QML. This Qt's
// controls report their own class's role whatever `Accessible.role` says (a
// Label is always "label", never a heading or an alert; a list row always
// "list item"), so a text with any other role is a Text, which reports the
// role it is given, and a row that is a button is the theme's action row.
#include "fontes_qml.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <functional>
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

// The roles objects of the types `tipos` (plus the file's own inline
// components built on one of them) give themselves, as "Type: role", for
// the roles `recusado` refuses.
QStringList papeisRecusados(const QString &qml, QSet<QString> tipos, const std::function<bool(const QString &)> &recusado) {
  const QString codigo = semComentariosNemTextos(qml);
  static const QRegularExpression inline_(QStringLiteral(R"(\bcomponent\s+(\w+)\s*:\s*([A-Z][\w.]*)\s*\{)"));
  for (auto it = inline_.globalMatch(codigo); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (tipos.contains(m.captured(2))) tipos.insert(m.captured(1));
  }
  static const QRegularExpression token(QStringLiteral(R"(([A-Z][\w.]*)\s*\{|\{|\}|Accessible\.role\s*:\s*([^;\n}]+))"));
  QStringList r;
  QList<QString> pilha;
  for (auto it = token.globalMatch(codigo); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (m.captured(0) == u'}') {
      if (!pilha.isEmpty()) pilha.removeLast();
    } else if (!m.captured(2).isEmpty()) {
      const QString papel = m.captured(2).trimmed();
      if (!pilha.isEmpty() && tipos.contains(pilha.last()) && recusado(papel)) r << pilha.last() + QStringLiteral(": ") + papel;
    } else {
      pilha << m.captured(1);
    }
  }
  return r;
}

// The objects of a Label-based type (`rotulos`) that give themselves a role
// other than static text.
QStringList rotulosComOutroPapel(const QString &qml, const QSet<QString> &rotulos) {
  return papeisRecusados(qml, rotulos, [](const QString &p) { return p != QLatin1String("Accessible.StaticText"); });
}

// The objects of a list-row type (`linhas`) that give themselves the role of
// a button, a menu item, a tab, a link, a radio button or a check box, even
// under a condition: they read as list items.
QStringList linhasQueSeDizemBotoes(const QString &qml, const QSet<QString> &linhas) {
  static const QRegularExpression botao(
      QStringLiteral(R"(\bAccessible\.(Button|MenuItem|PageTab|Link|RadioButton|CheckBox)\b)"));
  return papeisRecusados(qml, linhas, [](const QString &p) { return p.contains(botao); });
}

// The types of every screen module built on one of `bases`, however many
// files apart, with the bases themselves.
QSet<QString> construidosSobre(const QMap<QString, QString> &fontes, QSet<QString> bases) {
  for (bool mais = true; mais;) {
    mais = false;
    for (auto it = fontes.cbegin(); it != fontes.cend(); ++it) {
      const QString nome = QFileInfo(it.key()).baseName();
      if (!bases.contains(nome) && bases.contains(tipoDaRaiz(semComentariosNemTextos(it.value())))) {
        bases.insert(nome);
        mais = true;
      }
    }
  }
  return bases;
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

TEST(PapeisNoLeitor, ODetectorDeLinhasAcha) {
  const QSet<QString> linhas = {QStringLiteral("LinhaVexora"), QStringLiteral("EntradaDoMenu")};
  const struct {
    const char *qml;
    QStringList achados;
  } casos[] = {
      {"LinhaVexora {\n  Accessible.role: Accessible.Button\n}", {QStringLiteral("LinhaVexora: Accessible.Button")}},
      {"Item { EntradaDoMenu { Accessible.role: tocavel ? Accessible.Button : Accessible.ListItem } }",
       {QStringLiteral("EntradaDoMenu: tocavel ? Accessible.Button : Accessible.ListItem")}},
      {"Item { component Opcao: LinhaVexora { } Opcao { Accessible.role: Accessible.Button } }",
       {QStringLiteral("Opcao: Accessible.Button")}},
      // A list item, a button inside a row and the action row are what they say.
      {"LinhaVexora { Accessible.role: Accessible.ListItem; Botao { Accessible.role: Accessible.Button } }", {}},
      {"LinhaDeBotao { Accessible.role: Accessible.Button } // LinhaVexora { Accessible.role: Accessible.Button }", {}},
      {"LinhaVexora { Accessible.role: Accessible.ButtonMenu }", {}},
      {"LinhaVexora { Accessible.role: Accessible.MenuItem }", {QStringLiteral("LinhaVexora: Accessible.MenuItem")}},
      {"LinhaVexora { Accessible.role: ok ? Accessible.CheckBox : Accessible.StaticText }",
       {QStringLiteral("LinhaVexora: ok ? Accessible.CheckBox : Accessible.StaticText")}},
      {"Item { LinhaVexora { Accessible.role: Accessible.PageTab } BotaoDeOpcao { Accessible.role: Accessible.RadioButton } }",
       {QStringLiteral("LinhaVexora: Accessible.PageTab")}},
  };
  for (const auto &c : casos) EXPECT_EQ(linhasQueSeDizemBotoes(QString::fromUtf8(c.qml), linhas), c.achados) << c.qml;
}

// No screen gives a list row (or a type built on one) a role it cannot say:
// it would still read "list item". A row that is a button is a LinhaDeBotao,
// a menu's row an ItemDeMenu, a tab an AbaVexora, a choice a BotaoDeOpcao or
// a check box, a link a LinhaDeLink.
TEST(PapeisNoLeitor, NenhumaLinhaDaListaPedeUmPapelQueNaoDiz) {
  const QMap<QString, QString> fontes = fontesQml();
  ASSERT_TRUE(fontes.contains(QStringLiteral("comum/LinhaVexora.qml")));
  const QSet<QString> linhas = construidosSobre(fontes, {QStringLiteral("LinhaVexora")});
  QStringList achados;
  for (auto it = fontes.cbegin(); it != fontes.cend(); ++it) {
    const QStringList a = linhasQueSeDizemBotoes(it.value(), linhas);
    if (!a.isEmpty()) achados << it.key() + QStringLiteral(": ") + a.join(QStringLiteral("; "));
  }
  EXPECT_TRUE(achados.isEmpty()) << "linhas que pedem um papel que não dizem:\n"
                                 << achados.join(QLatin1Char('\n')).toStdString();
}
