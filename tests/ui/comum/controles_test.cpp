// The finish every screen shares, over every screen module's QML: each
// control is one of the themed ones of ui/comum, never a bare Controls
// default; icons come from the program's set, never a glyph outside the
// characters every Windows text face carries (WGL4); and the set's icons
// are drawn in the colour and size asked.
#include "fontes_qml.h"
#include "support/pastas_de_teste.h"
#include "ui/comum/provedor_de_icones.h"
#include "ui/modulos_qml.h"
#include "ui/tela.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// The Controls types a screen might use bare, and the one themed file of
// ui/comum that builds on each.
const QHash<QString, QString> &temas() {
  static const QHash<QString, QString> t = {
      {QStringLiteral("Switch"), QStringLiteral("Interruptor")},
      {QStringLiteral("TextField"), QStringLiteral("CampoDeTexto")},
      {QStringLiteral("TextArea"), QStringLiteral("AreaDeTexto")},
      {QStringLiteral("ComboBox"), QStringLiteral("ListaSuspensa")},
      {QStringLiteral("CheckBox"), QStringLiteral("CaixaDeMarcar")},
      {QStringLiteral("Button"), QStringLiteral("Botao")},
      {QStringLiteral("ToolButton"), QStringLiteral("BotaoDeFerramenta")},
      {QStringLiteral("RoundButton"), QStringLiteral("BotaoRedondo")},
      {QStringLiteral("RadioButton"), QStringLiteral("BotaoDeOpcao")},
      {QStringLiteral("SpinBox"), QStringLiteral("CampoDeNumero")},
      {QStringLiteral("Slider"), QStringLiteral("Deslizante")},
      {QStringLiteral("CheckDelegate"), QStringLiteral("LinhaDeMarcar")},
      {QStringLiteral("BusyIndicator"), QStringLiteral("IndicadorDeEspera")},
      {QStringLiteral("ProgressBar"), QStringLiteral("BarraDeProgresso")},
      {QStringLiteral("TabBar"), QStringLiteral("BarraDeAbas")},
      {QStringLiteral("TabButton"), QStringLiteral("AbaVexora")},
      {QStringLiteral("Menu"), QStringLiteral("MenuVexora")},
      {QStringLiteral("MenuItem"), QStringLiteral("ItemDeMenu")},
      {QStringLiteral("ToolTip"), QStringLiteral("Dica")},
      {QStringLiteral("Dialog"), QStringLiteral("DialogoVexora")},
      {QStringLiteral("ItemDelegate"), QStringLiteral("LinhaVexora")},
      {QStringLiteral("ScrollBar"), QStringLiteral("BarraDeRolagem")},
      {QStringLiteral("ScrollIndicator"), QStringLiteral("BarraDeRolagem")},
      {QStringLiteral("ScrollView"), QStringLiteral("AreaDeRolagem")},
      {QStringLiteral("RadioDelegate"), QString()},
      {QStringLiteral("SwitchDelegate"), QString()},
      {QStringLiteral("DelayButton"), QString()},
      {QStringLiteral("RangeSlider"), QString()},
      {QStringLiteral("Dial"), QString()},
  };
  return t;
}

// The QML text with its comments blanked, and apart the contents of its
// string literals with their \u escapes read.
struct Partes {
  QString codigo;
  QString textos;
};

Partes separar(const QString &qml) {
  Partes p;
  p.codigo.reserve(qml.size());
  qsizetype i = 0;
  const qsizetype n = qml.size();
  while (i < n) {
    const QChar c = qml[i];
    if (c == u'/' && i + 1 < n && qml[i + 1] == u'/') {
      while (i < n && qml[i] != u'\n') ++i;
      continue;
    }
    if (c == u'/' && i + 1 < n && qml[i + 1] == u'*') {
      const qsizetype fim = qml.indexOf(QStringLiteral("*/"), i + 2);
      i = fim < 0 ? n : fim + 2;
      p.codigo += u' ';
      continue;
    }
    if (c == u'"' || c == u'\'' || c == u'`') {
      p.codigo += u"\"\"";
      ++i;
      while (i < n && qml[i] != c) {
        if (qml[i] == u'\\' && i + 1 < n) {
          if (qml[i + 1] == u'u') {
            bool ok = false;
            if (i + 2 < n && qml[i + 2] == u'{') {
              const qsizetype fecha = qml.indexOf(u'}', i + 3);
              const char32_t u = fecha < 0 ? 0 : qml.mid(i + 3, fecha - i - 3).toUInt(&ok, 16);
              if (ok) p.textos += QString::fromUcs4(&u, 1);
              i = fecha < 0 ? n : fecha + 1;
            } else {
              const ushort u = qml.mid(i + 2, 4).toUShort(&ok, 16);
              if (ok) p.textos += QChar(u);
              i += 6;
            }
            continue;
          }
          i += 2;
          continue;
        }
        p.textos += qml[i];
        ++i;
      }
      p.textos += u'\n';
      ++i;
      continue;
    }
    p.codigo += c;
    ++i;
  }
  return p;
}

// The bare Controls types a QML file declares objects of; `proprio` is the
// themed type the file itself defines, the one place its base may appear.
QStringList controlesSemTema(const QString &qml, const QString &proprio) {
  static const QRegularExpression declaracao(
      QString::fromUtf8(R"x((?<![\w.])(Switch|TextField|TextArea|ComboBox|CheckBox|Button|ToolButton|RoundButton|)x"
                        R"x(RadioButton|SpinBox|Slider|CheckDelegate|RadioDelegate|SwitchDelegate|DelayButton|)x"
                        R"x(RangeSlider|Dial|BusyIndicator|ProgressBar|TabBar|TabButton|Menu|MenuItem|ToolTip|Dialog|ItemDelegate|)x"
                        R"x(ScrollBar|ScrollIndicator|ScrollView)\s*\{)x"));
  QStringList r;
  for (auto it = declaracao.globalMatch(separar(qml).codigo); it.hasNext();) {
    const QString tipo = it.next().captured(1);
    if (temas().value(tipo) != proprio || proprio.isEmpty()) r << tipo;
  }
  return r;
}

// The characters above U+2100 that every Windows text face and the free
// faces the program falls back on carry (Windows Glyph List 4).
bool naWgl4(char32_t c) {
  static const QSet<char32_t> lista = {
      0x2105, 0x2113, 0x2116, 0x2122, 0x2126, 0x212E, 0x215B, 0x215C, 0x215D, 0x215E, 0x2190, 0x2191, 0x2192,
      0x2193, 0x2194, 0x2195, 0x21A8, 0x2202, 0x2206, 0x220F, 0x2211, 0x2212, 0x2215, 0x2219, 0x221A, 0x221E,
      0x221F, 0x2229, 0x222B, 0x2248, 0x2260, 0x2261, 0x2264, 0x2265, 0x2302, 0x2310, 0x2320, 0x2321, 0x2580,
      0x2584, 0x2588, 0x258C, 0x2590, 0x2591, 0x2592, 0x2593, 0x25A0, 0x25A1, 0x25AA, 0x25AB, 0x25AC, 0x25B2,
      0x25BA, 0x25BC, 0x25C4, 0x25CA, 0x25CB, 0x25CF, 0x25D8, 0x25D9, 0x25E6, 0x263A, 0x263B, 0x263C, 0x2640,
      0x2642, 0x2660, 0x2663, 0x2665, 0x2666, 0x266A, 0x266B};
  return lista.contains(c);
}

// The symbols in a QML file's texts that a text face may lack: arrows,
// technical signs, shapes, dingbats and emoji outside WGL4. Box drawing
// (the terminal's monospaced faces) and the scripts of the languages
// (CJK and beyond) are text, not icons.
QStringList glifosForaDasFontes(const QString &qml) {
  QStringList r;
  for (const char32_t c : separar(qml).textos.toUcs4()) {
    const bool texto = c < 0x2100 || (c >= 0x2500 && c <= 0x257F) || (c >= 0x3000 && c <= 0xFFFD && !(c >= 0xFE00 && c <= 0xFE0F));
    if (!texto && !naWgl4(c)) r << QString::fromUcs4(&c, 1) + QStringLiteral(" U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
  }
  r.removeDuplicates();
  return r;
}

// A window of QML written in the test, shown, with the engine's warnings.
struct Vitrine {
  bool graficos = (tela::prepararGraficos(), true);
  QQmlEngine motor;
  QStringList avisos;
  QString erro;
  std::unique_ptr<QQuickWindow> janela;
  Vitrine() {
    prepararMotorQml(motor);
    QObject::connect(&motor, &QQmlEngine::warnings, [this](const QList<QQmlError> &erros) {
      for (const QQmlError &e : erros) avisos << e.toString();
    });
  }
  bool abrir(const char *qml, const char *nome) {
    QQmlComponent c(&motor);
    c.setData(qml, QUrl(QStringLiteral("qrc:/teste/") + QLatin1String(nome)));
    erro = c.errorString();
    janela.reset(qobject_cast<QQuickWindow *>(c.create()));
    if (!janela) return false;
    janela->show();
    return QTest::qWaitForWindowExposed(janela.get());
  }
};

} // namespace

TEST(ControlesDoTema, OsDetectoresAcham) {
  const struct {
    const char *qml, *proprio;
    QStringList controles;
  } casos[] = {
      {"Item {\n    Switch { id: a }\n}", "", {QStringLiteral("Switch")}},
      {"Item { delegate: Button { } ; component C: ComboBox {} }", "", {QStringLiteral("Button"), QStringLiteral("ComboBox")}},
      {"Item { Interruptor {} CampoDeTexto {} T.Button {} }", "", {}},
      {"// Switch {\nItem { text: \"Slider { }\" }\n/* CheckBox { */", "", {}},
      {"Switch {\n}", "Interruptor", {}},
      {"Switch { TextField {} }", "Interruptor", {QStringLiteral("TextField")}},
      {"Item { ToolButton{} }", "", {QStringLiteral("ToolButton")}},
      {"Item { BusyIndicator { } TabBar { TabButton {} } Menu { MenuItem {} } }", "",
       {QStringLiteral("BusyIndicator"), QStringLiteral("TabBar"), QStringLiteral("TabButton"), QStringLiteral("Menu"),
        QStringLiteral("MenuItem")}},
      {"Item { MenuVexora { ItemDeMenu {} } Dialog {} Dial {} }", "", {QStringLiteral("Dialog"), QStringLiteral("Dial")}},
      {"ListView { delegate: ItemDelegate {} ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn } }", "",
       {QStringLiteral("ItemDelegate"), QStringLiteral("ScrollBar")}},
      {"ListView { delegate: LinhaVexora {} ScrollBar.vertical: BarraDeRolagem {} ScrollIndicator.vertical: ScrollIndicator {} }",
       "", {QStringLiteral("ScrollIndicator")}},
      {"ScrollBar { }", "BarraDeRolagem", {}},
      {"Item { ScrollView { } AreaDeRolagem { } T.ScrollView { } }", "", {QStringLiteral("ScrollView")}},
  };
  for (const auto &c : casos)
    EXPECT_EQ(controlesSemTema(QString::fromUtf8(c.qml), QString::fromUtf8(c.proprio)), c.controles) << c.qml;

  const struct {
    const char *qml;
    QStringList glifos;
  } glifos[] = {
      {"Text { text: \"\\u2715\" }", {QStringLiteral("✕ U+2715")}},
      {"Text { text: \"\\u{1F465}\" + x }", {QStringLiteral("👥 U+1F465")}},
      {"Text { text: \"✓ Salvo\" }", {QStringLiteral("✓ U+2713")}},
      {"Text { text: \"← Voltar · 1–2 … ● ▲ ≤ R$ 12,34 ×\" }", {}},
      {"Text { text: \"日本語 Olá\" } // ⚠ só no comentário", {}},
      {"Text { text: '⚙' + `▾` }", {QStringLiteral("⚙ U+2699"), QStringLiteral("▾ U+25BE")}},
  };
  for (const auto &g : glifos) EXPECT_EQ(glifosForaDasFontes(QString::fromUtf8(g.qml)), g.glifos) << g.qml;
}

// No screen uses a Controls default where the theme has its control. The
// pairs in controles_pendentes.txt still do, until their screens move; the
// list only shrinks: a pair no longer found leaves it.
TEST(ControlesDoTema, NenhumaTelaUsaUmControleSemTema) {
  QFile lista(aoLadoDoTeste(VEXORA_CONTROLES_PENDENTES));
  ASSERT_TRUE(lista.open(QIODevice::ReadOnly));
  QSet<QString> pendentes;
  for (const QByteArray &l : lista.readAll().split('\n'))
    if (!l.trimmed().isEmpty() && !l.startsWith('#')) pendentes.insert(QString::fromUtf8(l.trimmed()));
  const QMap<QString, QString> fontes = fontesQml();
  ASSERT_GT(fontes.size(), 100);
  QStringList achados;
  QSet<QString> vistos;
  for (auto it = fontes.cbegin(); it != fontes.cend(); ++it) {
    const QString proprio = it.key().startsWith(QLatin1String("comum/")) ? QFileInfo(it.key()).baseName() : QString();
    for (const QString &tipo : controlesSemTema(it.value(), proprio)) {
      const QString par = it.key() + QStringLiteral(": ") + tipo;
      vistos.insert(par);
      if (!pendentes.contains(par))
        achados << par + QStringLiteral(" (use ") +
                       (temas().value(tipo).isEmpty() ? QStringLiteral("um controle do tema") : temas().value(tipo)) +
                       QLatin1Char(')');
    }
  }
  QStringList limpos;
  for (const QString &p : std::as_const(pendentes))
    if (!vistos.contains(p)) limpos << p;
  limpos.sort();
  EXPECT_TRUE(achados.isEmpty()) << achados.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(limpos.isEmpty()) << "tire de controles_pendentes.txt:\n" << limpos.join(QLatin1Char('\n')).toStdString();
}

// No screen draws a glyph a text face may lack. The files listed in
// glifos_pendentes.txt still do, until they move to the icon set; the
// list only shrinks: a file that no longer draws one leaves it.
TEST(IconesDoTema, NenhumaTelaDesenhaUmGlifoQueAsFontesNaoTem) {
  QFile lista(aoLadoDoTeste(VEXORA_GLIFOS_PENDENTES));
  ASSERT_TRUE(lista.open(QIODevice::ReadOnly));
  QSet<QString> pendentes;
  for (const QByteArray &l : lista.readAll().split('\n'))
    if (!l.trimmed().isEmpty() && !l.startsWith('#')) pendentes.insert(QString::fromUtf8(l.trimmed()));
  const QMap<QString, QString> fontes = fontesQml();
  QStringList novos, limpos;
  for (auto it = fontes.cbegin(); it != fontes.cend(); ++it) {
    const QStringList g = glifosForaDasFontes(it.value());
    if (!g.isEmpty() && !pendentes.contains(it.key())) novos << it.key() + QStringLiteral(": ") + g.join(QLatin1Char(' '));
    if (g.isEmpty() && pendentes.contains(it.key())) limpos << it.key();
  }
  for (const QString &p : std::as_const(pendentes))
    if (!fontes.contains(p)) limpos << p;
  EXPECT_TRUE(novos.isEmpty()) << "glifos fora das fontes (use Icone):\n" << novos.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(limpos.isEmpty()) << "tire de glifos_pendentes.txt:\n" << limpos.join(QLatin1Char('\n')).toStdString();
}

// Every icon a screen names literally is in the set: an unknown name would
// draw nothing without a word.
TEST(IconesDoTema, TodoIconeNomeadoNasTelasEstaNoConjunto) {
  static const QRegularExpression bloco(
      QString::fromUtf8(R"x((?<![\w.])(Icone|BotaoDeFerramenta|BotaoDaLista|BotaoDaBarra|BotaoDeIcone|BotaoDoTrilho|BotaoRedondo)\s*\{)x"));
  static const QRegularExpression nomeado(QString::fromUtf8(R"x(^\s*(?:icone|nome)\s*:\s*(.*)$)x"),
                                          QRegularExpression::MultilineOption);
  static const QRegularExpression comparado(QString::fromUtf8(R"x([!=]==?\s*"[^"]*"|"[^"]*"\s*[!=]==?)x"));
  static const QRegularExpression literal(QString::fromUtf8(R"x("([A-Za-z0-9_]+)")x"));
  const QMap<QString, QString> fontes = fontesQml();
  QStringList faltam;
  int vistos = 0;
  for (auto it = fontes.cbegin(); it != fontes.cend(); ++it) {
    const QString &qml = it.value();
    for (auto b = bloco.globalMatch(qml); b.hasNext();) {
      // The block's own lines, up to its closing brace.
      const auto m = b.next();
      qsizetype i = m.capturedEnd(), fundo = 1;
      const qsizetype inicio = i;
      while (i < qml.size() && fundo > 0) {
        if (qml[i] == u'{') ++fundo;
        if (qml[i] == u'}') --fundo;
        ++i;
      }
      QString corpo = qml.mid(inicio, i - inicio);
      // Only its own properties, not those of the items inside it.
      corpo.remove(QRegularExpression(QString::fromUtf8(R"x(\{[^{}]*\})x")));
      for (auto n = nomeado.globalMatch(corpo); n.hasNext();) {
        QString valor = n.next().captured(1);
        if (valor.contains(QLatin1String("Idioma")) || valor.contains(QLatin1String(".t("))) continue;
        // A text compared in a condition is not a name drawn.
        valor.remove(comparado);
        for (auto l = literal.globalMatch(valor); l.hasNext();) {
          const QString nome = l.next().captured(1);
          ++vistos;
          if (!ProvedorDeIcones::existe(nome)) faltam << it.key() + QStringLiteral(": ") + nome;
        }
      }
    }
  }
  EXPECT_GT(vistos, 50);
  faltam.removeDuplicates();
  EXPECT_TRUE(faltam.isEmpty()) << faltam.join(QLatin1Char('\n')).toStdString();
}

// Each icon of the set is drawn at the size asked in the colour asked, on
// a clear ground; a name outside the set, or one that reaches out of its
// folder, draws nothing.
TEST(IconesDoTema, CadaIconeSaiNaCorENoTamanhoPedidos) {
  const QStringList nomes = ProvedorDeIcones::nomes();
  ASSERT_GT(nomes.size(), 100);
  ProvedorDeIcones p;
  for (const QString &nome : nomes) {
    QSize original;
    const QImage img = p.requestImage(nome + QStringLiteral("/2563eb"), &original, QSize(20, 20));
    ASSERT_EQ(img.size(), QSize(20, 20)) << nome.toStdString();
    EXPECT_EQ(original, QSize(24, 24)) << nome.toStdString();
    int tinta = 0;
    bool soACor = true;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QColor c = img.pixelColor(x, y);
        if (c.alpha() < 200) continue;
        ++tinta;
        soACor = soACor && qAbs(c.red() - 0x25) < 4 && qAbs(c.green() - 0x63) < 4 && qAbs(c.blue() - 0xeb) < 4;
      }
    EXPECT_GT(tinta, 8) << nome.toStdString();
    EXPECT_TRUE(soACor) << nome.toStdString();
    EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0) << nome.toStdString();
  }
  EXPECT_EQ(p.requestImage(QStringLiteral("marca"), nullptr, QSize(4000, 4000)).size(), QSize(512, 512));
  EXPECT_EQ(p.requestImage(QStringLiteral("marca/ff000080"), nullptr, QSize(16, 16)).size(), QSize(16, 16));
  // On a disc: the ground fills the circle and leaves the corners clear, the
  // icon keeps its colour at the share of the side asked, in the middle.
  const QImage disco = p.requestImage(QStringLiteral("marca/ffffff/2563eb/50"), nullptr, QSize(40, 40));
  ASSERT_EQ(disco.size(), QSize(40, 40));
  EXPECT_EQ(disco.pixelColor(1, 1).alpha(), 0);
  EXPECT_EQ(disco.pixelColor(20, 2), QColor(0x25, 0x63, 0xeb));
  int branco = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      if (disco.pixelColor(x, y) == Qt::white) {
        ++branco;
        EXPECT_TRUE(x >= 10 && x < 30 && y >= 10 && y < 30) << x << "," << y;
      }
  EXPECT_GT(branco, 8);
  for (const char *id : {"../icone", "marca.svg", "", "nada", "../marca/000000", "%2e%2e/marca", "marca/000000/ffffff/50/x"})
    EXPECT_TRUE(p.requestImage(QString::fromLatin1(id), nullptr, QSize(16, 16)).isNull()) << id;
  EXPECT_TRUE(ConjuntoDeIcones::tem(QStringLiteral("fechar")));
  EXPECT_FALSE(ConjuntoDeIcones::tem(QStringLiteral("\u2715")));
}

// The themed controls side by side, light and dark, with icons of the set:
// a switch that is on fills its track with the accent, a field keeps the
// theme's ground, a checked box draws its tick in the colour on the accent,
// a chosen list row and a scroll bar's thumb take the theme's colours, and
// each icon is drawn in the colour its control asks.
TEST(ControlesDoTema, GaleriaClaraEEscura) {
  Vitrine v;
  std::unique_ptr<QQuickWindow> &janela = v.janela;
  const QStringList &avisos = v.avisos;
  ASSERT_TRUE(v.abrir(R"(
import QtQuick
import QtQuick.Controls
import Vexora.Comum
Window {
    property bool escuro: false
    onEscuroChanged: Tema.escuro = escuro
    width: 520
    height: 450
    color: Tema.fundo
    Column {
        x: 16; y: 16
        spacing: 12
        Row {
            spacing: 16
            Interruptor { objectName: "ligado"; text: "Ligado"; checked: true }
            Interruptor { text: "Desligado" }
            Interruptor { text: "Inativo"; enabled: false; checked: true }
        }
        Row {
            spacing: 16
            CaixaDeMarcar { objectName: "marcada"; text: "Marcada"; checked: true }
            CaixaDeMarcar { text: "Em parte"; tristate: true; checkState: Qt.PartiallyChecked }
            BotaoDeOpcao { text: "Opção"; checked: true }
            BotaoDeOpcao { text: "Outra" }
        }
        Row {
            spacing: 12
            CampoDeTexto { objectName: "campo"; width: 200; placeholderText: "Texto de exemplo" }
            ListaSuspensa { width: 150; model: ["Primeira", "Segunda"] }
            CampoDeNumero { value: 3 }
        }
        Row {
            spacing: 10
            Botao { text: "Salvar"; highlighted: true }
            Botao { text: "Cancelar" }
            Botao { text: "Excluir"; perigo: true; highlighted: true }
            BotaoDeFerramenta { objectName: "comIcone"; icone: "ajustes"; dica: "Ajustes" }
            BotaoRedondo { text: "+"; highlighted: true }
        }
        Deslizante { width: 300; value: 0.4 }
        Row {
            spacing: 16
            IndicadorDeEspera { objectName: "espera"; running: true }
            BarraDeProgresso { anchors.verticalCenter: parent.verticalCenter; width: 160; value: 0.6 }
            BarraDeAbas {
                width: 220
                AbaVexora { text: "Primeira" }
                AbaVexora { text: "Segunda" }
            }
        }
        Row {
            spacing: 8
            Repeater {
                model: ["inicio", "biblioteca", "tarefas", "conexoes", "personalizar", "iaLocal", "equipe", "mensagens",
                        "ajustes", "busca", "lixeira", "copiar", "lapis", "gostei", "naoGostei", "aviso", "marca"]
                Icone { required property string modelData; nome: modelData; cor: Tema.sobreSuperficieVariante }
            }
        }
        Row {
            spacing: 16
            LinhaVexora { objectName: "linhaEscolhida"; width: 180; text: "Escolhida"; highlighted: true }
            LinhaVexora { width: 180; text: "Outra linha" }
            Flickable {
                width: 60
                height: 48
                clip: true
                contentHeight: 600
                ScrollBar.vertical: BarraDeRolagem { objectName: "rolagem"; policy: ScrollBar.AlwaysOn }
            }
        }
    }
}
)",
                      "Galeria.qml")) << v.erro.toStdString();
  const auto ponto = [&](const char *nome, QPointF p) {
    auto *i = tela::achar<QQuickItem>(janela.get(), QString::fromLatin1(nome));
    return i ? i->mapToScene(p).toPoint() : QPoint(-1, -1);
  };
  for (const bool escuro : {false, true}) {
    janela->setProperty("escuro", escuro);
    tela::assentar(janela.get());
    const QImage img = tela::foto(janela.get(), escuro ? QStringLiteral("controles_escuro") : QStringLiteral("controles_claro"));
    const QColor primaria(escuro ? "#8AB4FF" : "#2563EB"), campo(escuro ? "#11151C" : "#FFFFFF");
    // The switch's track beside its knob (the knob sits at the right when on).
    const QPoint trilho = ponto("ligado", QPointF(4 + 7, 4 + 11)) * img.devicePixelRatio();
    EXPECT_EQ(img.pixelColor(trilho), primaria) << escuro;
    EXPECT_EQ(img.pixelColor(ponto("campo", QPointF(185, 30)) * img.devicePixelRatio()).name(), campo.name()) << escuro;
    EXPECT_EQ(img.pixelColor(ponto("marcada", QPointF(4 + 2, 4 + 9)) * img.devicePixelRatio()), primaria) << escuro;
    // The tool button's icon is drawn in the text colour of the theme.
    auto *botao = tela::achar<QQuickItem>(janela.get(), QStringLiteral("comIcone"));
    ASSERT_TRUE(botao);
    const QRect area = QRect(botao->mapToScene(QPointF(0, 0)).toPoint(), botao->size().toSize());
    const QColor texto(escuro ? "#E3E6ED" : "#181C25");
    int tinta = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (const QColor p = img.pixelColor(x, y);
            qAbs(p.red() - texto.red()) < 24 && qAbs(p.green() - texto.green()) < 24 && qAbs(p.blue() - texto.blue()) < 24)
          ++tinta;
    EXPECT_GT(tinta, 10) << escuro;
    // The busy indicator's arc turns in the accent wherever it is drawn.
    auto *espera = tela::achar<QQuickItem>(janela.get(), QStringLiteral("espera"));
    ASSERT_TRUE(espera);
    const QRect areaDaEspera = QRect(espera->mapToScene(QPointF(0, 0)).toPoint(), espera->size().toSize());
    int acento = 0;
    for (int y = areaDaEspera.top(); y <= areaDaEspera.bottom(); ++y)
      for (int x = areaDaEspera.left(); x <= areaDaEspera.right(); ++x)
        if (img.pixelColor(x * img.devicePixelRatio(), y * img.devicePixelRatio()) == primaria) ++acento;
    EXPECT_GT(acento, 10) << escuro;
    // Colours over the window's ground, as the screen shows them.
    const auto sobreOFundo = [&](const QColor &cor, double alfa) {
      const QColor fundo(escuro ? "#0E1117" : "#F7F8FB");
      return QColor::fromRgbF(fundo.redF() + (cor.redF() - fundo.redF()) * alfa,
                              fundo.greenF() + (cor.greenF() - fundo.greenF()) * alfa,
                              fundo.blueF() + (cor.blueF() - fundo.blueF()) * alfa);
    };
    const auto perto = [](const QColor &a, const QColor &b) {
      return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3;
    };
    const QColor linha = img.pixelColor(ponto("linhaEscolhida", QPointF(170, 4)) * img.devicePixelRatio());
    EXPECT_TRUE(perto(linha, sobreOFundo(primaria, 0.16))) << escuro << " " << linha.name().toStdString();
    // The thumb at the top of its track, in the secondary text colour.
    const QColor polegar = img.pixelColor(ponto("rolagem", QPointF(5, 12)) * img.devicePixelRatio());
    EXPECT_TRUE(perto(polegar, sobreOFundo(QColor(escuro ? "#A9B0BE" : "#5A6272"), 0.55)))
        << escuro << " " << polegar.name().toStdString();
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(botao);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Ajustes"));
  }
  EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
}

// The action row is drawn as the list row and heard as a button: the list
// row reads "list item" whatever role it asks for. A screen reader's press
// acts once, as a click does, and never on a disabled row.
TEST(ControlesDoTema, LinhaDeBotaoTemOJeitoDaLinhaEODizerDeBotao) {
  Vitrine v;
  std::unique_ptr<QQuickWindow> &janela = v.janela;
  const QStringList &avisos = v.avisos;
  ASSERT_TRUE(v.abrir(R"(
import QtQuick
import QtQuick.Controls
import Vexora.Comum
Window {
    property bool escuro: false
    onEscuroChanged: Tema.escuro = escuro
    property int cliques: 0
    width: 420
    height: 150
    color: Tema.fundo
    Column {
        x: 16; y: 16
        spacing: 8
        Row {
            spacing: 16
            LinhaVexora { objectName: "linha"; width: 180; text: "Linha da lista"; highlighted: true; Accessible.role: Accessible.Button }
            LinhaDeBotao { objectName: "acao"; width: 180; text: "Nova conversa"; icone: "lapis"; highlighted: true; onClicked: cliques++ }
        }
        Row {
            spacing: 16
            LinhaDeBotao { objectName: "outra"; width: 180; text: "Abrir ajustes"; icone: "ajustes" }
            LinhaDeBotao { objectName: "desligada"; width: 180; text: "Desligada"; enabled: false; onClicked: cliques += 100 }
        }
    }
}
)",
                      "Acoes.qml")) << v.erro.toStdString();
  auto *linha = tela::achar<QQuickItem>(janela.get(), QStringLiteral("linha"));
  auto *acao = tela::achar<QQuickItem>(janela.get(), QStringLiteral("acao"));
  auto *desligada = tela::achar<QQuickItem>(janela.get(), QStringLiteral("desligada"));
  ASSERT_TRUE(linha && acao && desligada);
  for (const bool escuro : {false, true}) {
    janela->setProperty("escuro", escuro);
    tela::assentar(janela.get());
    const QImage img = tela::foto(janela.get(), escuro ? QStringLiteral("linha_de_acao_escuro") : QStringLiteral("linha_de_acao_claro"));
    const qreal dpr = img.devicePixelRatio();
    // The same wash where both are chosen, the same height.
    EXPECT_EQ(img.pixelColor(linha->mapToScene(QPointF(170, 4)).toPoint() * dpr),
              img.pixelColor(acao->mapToScene(QPointF(170, 4)).toPoint() * dpr))
        << escuro;
    EXPECT_EQ(acao->height(), linha->height());
    // The icon is drawn before the text, in the icon colour.
    const QColor variante(escuro ? "#A9B0BE" : "#5A6272");
    int tinta = 0;
    for (int y = 0; y < int(acao->height()); ++y)
      for (int x = 12; x < 12 + 20; ++x)
        if (const QColor p = img.pixelColor(acao->mapToScene(QPointF(x, y)).toPoint() * dpr);
            qAbs(p.red() - variante.red()) < 40 && qAbs(p.green() - variante.green()) < 40 && qAbs(p.blue() - variante.blue()) < 40)
          ++tinta;
    EXPECT_GT(tinta, 8) << escuro;
  }
  QAccessibleInterface *a = QAccessible::queryAccessibleInterface(acao);
  QAccessibleInterface *l = QAccessible::queryAccessibleInterface(linha);
  ASSERT_TRUE(a && l);
  EXPECT_EQ(l->role(), QAccessible::ListItem);
  EXPECT_EQ(a->role(), QAccessible::Button);
  EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Nova conversa"));
  EXPECT_TRUE(a->state().focusable);
  ASSERT_TRUE(a->actionInterface());
  a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(janela->property("cliques").toInt(), 1);
  EXPECT_TRUE(acao->hasActiveFocus());
  QAccessibleInterface *d = QAccessible::queryAccessibleInterface(desligada);
  ASSERT_TRUE(d && d->actionInterface());
  d->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(janela->property("cliques").toInt(), 1);
  // The keyboard presses it as it presses a button.
  QTest::keyClick(janela.get(), Qt::Key_Space);
  EXPECT_EQ(janela->property("cliques").toInt(), 2);
  EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
}

// The link row is heard as a link, which no control of this Qt says (a
// list row asking for it still reads "list item"). A screen reader's press,
// a click, Enter and Space each open it once and move the focus to it; a
// disabled one never opens.
TEST(ControlesDoTema, LinhaDeLinkSeDizLinkEAbreUmaVez) {
  Vitrine v;
  std::unique_ptr<QQuickWindow> &janela = v.janela;
  const QStringList &avisos = v.avisos;
  ASSERT_TRUE(v.abrir(R"(
import QtQuick
import QtQuick.Controls
import Vexora.Comum
Window {
    property bool escuro: false
    onEscuroChanged: Tema.escuro = escuro
    property int aberturas: 0
    width: 420
    height: 110
    color: Tema.fundo
    Column {
        x: 16; y: 16
        spacing: 8
        LinhaVexora { objectName: "linha"; width: 180; text: "Linha da lista"; Accessible.role: Accessible.Link }
        Row {
            spacing: 16
            LinhaDeLink {
                objectName: "elo"; width: 180; text: "Guia de viagem"; onClicked: aberturas++
                Text { x: parent.leftPadding; anchors.verticalCenter: parent.verticalCenter; text: parent.text; color: Tema.sobreSuperficie }
            }
            LinhaDeLink { objectName: "desligado"; width: 180; text: "Desligado"; enabled: false; onClicked: aberturas += 100 }
        }
    }
}
)",
                      "Elos.qml")) << v.erro.toStdString();
  auto *linha = tela::achar<QQuickItem>(janela.get(), QStringLiteral("linha"));
  auto *elo = tela::achar<QQuickItem>(janela.get(), QStringLiteral("elo"));
  auto *desligado = tela::achar<QQuickItem>(janela.get(), QStringLiteral("desligado"));
  ASSERT_TRUE(linha && elo && desligado);
  for (const bool escuro : {false, true}) {
    janela->setProperty("escuro", escuro);
    tela::assentar(janela.get());
    tela::foto(janela.get(), escuro ? QStringLiteral("linha_de_link_escuro") : QStringLiteral("linha_de_link_claro"));
  }
  const auto aberturas = [&] { return janela->property("aberturas").toInt(); };
  QAccessibleInterface *l = QAccessible::queryAccessibleInterface(linha);
  QAccessibleInterface *a = QAccessible::queryAccessibleInterface(elo);
  ASSERT_TRUE(l && a);
  EXPECT_EQ(l->role(), QAccessible::ListItem);
  EXPECT_EQ(a->role(), QAccessible::Link);
  EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Guia de viagem"));
  EXPECT_TRUE(a->state().focusable);
  ASSERT_TRUE(a->actionInterface());
  EXPECT_TRUE(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
  a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(aberturas(), 1);
  EXPECT_TRUE(elo->hasActiveFocus());
  QTest::keyClick(janela.get(), Qt::Key_Return);
  EXPECT_EQ(aberturas(), 2);
  QTest::keyClick(janela.get(), Qt::Key_Space);
  EXPECT_EQ(aberturas(), 3);
  ASSERT_TRUE(tela::clicar(janela.get(), elo));
  EXPECT_EQ(aberturas(), 4);
  EXPECT_TRUE(elo->hasActiveFocus());
  QAccessibleInterface *d = QAccessible::queryAccessibleInterface(desligado);
  ASSERT_TRUE(d && d->actionInterface());
  d->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  tela::clicar(janela.get(), desligado);
  EXPECT_EQ(aberturas(), 4);
  EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
}
