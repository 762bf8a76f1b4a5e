#include "ui/comum/layout_da_tela.h"
#include "ui/comum/regras_do_layout.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(LayoutDaTela, LarguraEColunas) {
  EXPECT_TRUE(LayoutDaTela::ehLargo(900));
  EXPECT_FALSE(LayoutDaTela::ehLargo(899));
  EXPECT_EQ(LayoutDaTela::colunas(1500), 3);
  EXPECT_EQ(LayoutDaTela::colunas(1499), 2);
  EXPECT_EQ(LayoutDaTela::colunas(899), 1);
}

TEST(LayoutDaTela, PosicaoDoDropdown) {
  using P = LayoutDaTela::Painel;
  struct Caso {
    const char *nome;
    QRectF ancora;
    double W, H, largura, alturaMax;
    P esperado;
  };
  const Caso casos[] = {
      {"abaixo", QRectF(100, 100, 80, 30), 1200, 800, 400, 480, {100, 136, 0, true, 400, 480}},
      // Near the bottom: opens upwards, 6 px above the control.
      {"acima", QRectF(100, 700, 80, 30), 1200, 800, 400, 480, {100, 0, 106, false, 400, 480}},
      {"borda direita", QRectF(1100, 100, 80, 30), 1200, 800, 400, 480, {792, 136, 0, true, 400, 480}},
      {"mais larga que a janela", QRectF(100, 100, 80, 30), 300, 800, 400, 480, {8, 136, 0, true, 284, 480}},
      // No room on either side: top limit, at least 96 px high.
      {"sem espaco", QRectF(10, 60, 80, 30), 400, 150, 400, 480, {8, 8, 0, true, 384, 134}},
      {"janela minima", QRectF(0, 0, 10, 10), 50, 40, 400, 480, {8, 8, 0, true, 34, 96}},
  };
  for (const Caso &c : casos) {
    const P p = LayoutDaTela::posicaoDoDropdown(c.ancora, c.W, c.H, c.largura, c.alturaMax);
    EXPECT_EQ(p, c.esperado) << c.nome << ": x " << p.x << " topo " << p.topo << " base " << p.base << " abaixo "
                             << p.abaixo << " largura " << p.largura << " altura " << p.alturaMaxima;
  }
}

TEST(TelasNoLayout, AbrirFecharVoltarEGeracao) {
  auto t = TelasNoLayout::nova();
  QSignalSpy mudou(t.get(), &TelasNoLayout::mudou);
  EXPECT_FALSE(t->abrirTela(QStringLiteral("ajustes")));  // not hosting: an ordinary page
  EXPECT_FALSE(t->voltar());
  t->fechar();
  EXPECT_EQ(mudou.count(), 0);  // closing nothing notifies nobody
  t->setHospeda(true);
  EXPECT_TRUE(t->abrirTela(QStringLiteral("ajustes"), QStringLiteral("ajustes")));
  const int primeira = t->geracao();
  t->abrir(QStringLiteral("avisos"));  // replaces it
  EXPECT_EQ(t->atual(), QStringLiteral("avisos"));
  EXPECT_EQ(t->geracao(), primeira + 1);
  t->fecharSeAinda(primeira);  // the old area's late check does nothing
  EXPECT_TRUE(t->temTela());
  QSignalSpy naArea(t.get(), &TelasNoLayout::voltarNaArea);
  EXPECT_TRUE(t->voltar(2));
  EXPECT_EQ(naArea.count(), 1);
  EXPECT_TRUE(t->temTela());
  t->fecharSeAinda(t->geracao());
  EXPECT_FALSE(t->temTela());
}

TEST(RegrasDoLayout, ListaAoLadoDaTelaHospedada) {
  struct Caso {
    const char *tela;
    bool aoLado;
  };
  const Caso casos[] = {
      {"", true},  // nothing hosted
      {"ajustes", false},
      {"ajustes-uso", false},
      {"ajustes-provedores", false},
      {"equipe", false},
      {"permissoes", true},
      {"avisos", true},
      {"mensagens", true},
      {"relatar", true},
      {"creditos", true},
      {"provedor-novo", true},
      {"conta-Ajustes", true},  // a prefix only at the start
      {"equipes", true},        // the team space by its exact name only
      {"Ajustes", true},        // names are lower case as written
  };
  for (const Caso &c : casos) EXPECT_EQ(layout::listaAoLadoDaTela(QString::fromUtf8(c.tela)), c.aoLado) << c.tela;
}

#include "ui/modulos_qml.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

// Five cells in three columns: a row of three and a row of two, all of one
// width; in one column, five under each other 12 px apart.
TEST(Fileira, CelulasIguaisEmLinhas) {
  QQmlEngine engine;
  prepararMotorQml(engine);
  QQmlComponent c(&engine);
  c.setData(R"QML(
import QtQuick
import Vexora.Comum
Fileira {
    width: 1512
    Rectangle { implicitHeight: 30 }
    Rectangle { implicitHeight: 50 }
    Rectangle { implicitHeight: 40 }
    Rectangle { implicitHeight: 20 }
    Rectangle { implicitHeight: 20 }
}
)QML", QUrl(QStringLiteral("qrc:/teste/Fileira.qml")));
  std::unique_ptr<QObject> o(c.create());
  ASSERT_TRUE(o) << c.errorString().toStdString();
  auto *f = qobject_cast<QQuickItem *>(o.get());
  const auto cs = f->childItems();
  ASSERT_EQ(cs.size(), 5);
  EXPECT_DOUBLE_EQ(cs[0]->width(), 496);
  EXPECT_DOUBLE_EQ(cs[4]->width(), 496);
  EXPECT_DOUBLE_EQ(cs[1]->height(), 50);
  EXPECT_DOUBLE_EQ(cs[3]->y(), 62);
  EXPECT_DOUBLE_EQ(cs[4]->x(), 508);
  f->setWidth(600);
  EXPECT_DOUBLE_EQ(cs[1]->y(), 42);
  EXPECT_DOUBLE_EQ(cs[4]->width(), 600);
  EXPECT_DOUBLE_EQ(f->implicitHeight(), 30 + 50 + 40 + 20 + 20 + 4 * 12);
}

#include <QQuickWindow>

// The count follows the window: a row narrower than the breakpoint still
// lays out side by side in a wide window, and stacks in a narrow one; a
// hidden cell takes no place, and a cell that grows moves the next row.
TEST(Fileira, ContaPelaJanelaEPulaAsEscondidas) {
  struct Caso {
    int janela;
    bool terceiraVisivel;
    double x1, y1, largura;
  };
  const Caso casos[] = {
      {1280, false, 306, 0, 294},
      {1280, true, 306, 0, 294},
      {860, false, 0, 42, 600},
  };
  for (const Caso &caso : casos) {
    QQmlEngine engine;
    prepararMotorQml(engine);
    QQmlComponent c(&engine);
    c.setData(QStringLiteral(R"QML(
import QtQuick
import QtQuick.Window
import Vexora.Comum
Window {
    width: %1
    height: 400
    property alias fileira: fileira
    Fileira {
        id: fileira
        width: 600
        Rectangle { implicitHeight: 30 }
        Rectangle { implicitHeight: 20; visible: %2 }
        Rectangle { implicitHeight: 20 }
    }
}
)QML")
                  .arg(caso.janela)
                  .arg(caso.terceiraVisivel ? u"true" : u"false")
                  .toUtf8(),
              QUrl(QStringLiteral("qrc:/teste/FileiraNaJanela.qml")));
    std::unique_ptr<QObject> o(c.create());
    ASSERT_TRUE(o) << c.errorString().toStdString();
    auto *f = o->property("fileira").value<QQuickItem *>();
    ASSERT_TRUE(f);
    const auto cs = f->childItems();
    ASSERT_EQ(cs.size(), 3);
    QQuickItem *segunda = caso.terceiraVisivel ? cs[1] : cs[2];
    EXPECT_DOUBLE_EQ(segunda->x(), caso.x1) << caso.janela;
    EXPECT_DOUBLE_EQ(segunda->y(), caso.y1) << caso.janela;
    EXPECT_DOUBLE_EQ(segunda->width(), caso.largura) << caso.janela;
    const double altura = f->implicitHeight();
    cs[0]->setImplicitHeight(80);
    EXPECT_DOUBLE_EQ(f->implicitHeight(), altura + 50) << caso.janela;
  }
}
