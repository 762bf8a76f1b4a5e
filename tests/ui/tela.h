#pragma once

#include <algorithm>

// What the screen tests share: an engine with the program's QML modules, a
// search by objectName through items and popups, the accessibility tree, and
// screenshots under the build folder.
#include "support/pastas_de_teste.h"
#include "ui/modulos_qml.h"

#include <QAccessible>
#include <QDebug>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <functional>

namespace tela {

// Software rendering: pictures come out the same on any machine.
inline void prepararGraficos() {
  static const bool feito = [] {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QAccessible::setActive(true);
    return true;
  }();
  (void)feito;
}

// Walks QObject children and visual children, so that items inside loaders,
// popups and the overlay are all reached.
inline void percorrer(QObject *o, const std::function<void(QObject *)> &f, QSet<QObject *> &vistos) {
  if (!o || vistos.contains(o)) return;
  vistos.insert(o);
  f(o);
  for (QObject *c : o->children()) percorrer(c, f, vistos);
  if (auto *item = qobject_cast<QQuickItem *>(o))
    for (QQuickItem *c : item->childItems()) percorrer(c, f, vistos);
}

inline void cadaObjeto(QObject *raiz, const std::function<void(QObject *)> &f) {
  QSet<QObject *> vistos;
  percorrer(raiz, f, vistos);
  if (auto *w = qobject_cast<QQuickWindow *>(raiz)) percorrer(w->contentItem(), f, vistos);
}

template <typename T = QObject> T *achar(QObject *raiz, const QString &nome) {
  T *achado = nullptr;
  cadaObjeto(raiz, [&](QObject *o) {
    if (!achado && o->objectName() == nome) achado = qobject_cast<T *>(o);
  });
  return achado;
}

// Waits for the popup named `nome` to be open; menus and dialogs may be
// built the first time they are asked for, so it is looked up anew.
inline bool aberto(QObject *raiz, const QString &nome, int ms = 3000) {
  return QTest::qWaitFor([&] {
    QObject *o = achar(raiz, nome);
    return o && o->property("opened").toBool();
  }, ms);
}

// Visible means the item and all its ancestors are shown.
inline bool visivel(QQuickItem *i) { return i && i->isVisible() && i->window(); }

// Lets queued events, bindings and polish settle.
inline void assentar() {
  for (int i = 0; i < 4; ++i) {
    QTest::qWait(0);
    QCoreApplication::processEvents();
  }
}

// The same, and then the window's pending layout: positions read after
// this are the ones drawn next.
inline void assentar(QQuickWindow *janela) {
  assentar();
  if (janela) QQuickTest::qWaitForPolish(janela, 2000);
}

// The shown item of that name: a list keeps hidden rows for reuse.
inline QQuickItem *itemVisivel(QObject *raiz, const QString &nome) {
  QQuickItem *achado = nullptr;
  cadaObjeto(raiz, [&](QObject *o) {
    auto *i = qobject_cast<QQuickItem *>(o);
    if (!achado && i && o->objectName() == nome && visivel(i)) achado = i;
  });
  return achado;
}

// Clicks the item's centre once the window's pending layout has run: a
// row laid out late (a Flow in a popup's footer, a list relayout) would
// otherwise be hit where it stood a frame ago. That layout may also
// replace the item (a list refreshing its rows): then nothing is clicked.
// Brings an item inside a scrolled area into view, as a person scrolls to
// it before tapping.
inline void trazerAVista(QQuickItem *item) {
  for (QQuickItem *p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
    if (!p->inherits("QQuickFlickable")) continue;
    QQuickItem *conteudo = p->property("contentItem").value<QQuickItem *>();
    if (!conteudo) continue;
    const QRectF r = item->mapRectToItem(conteudo, QRectF(0, 0, item->width(), item->height()));
    const qreal y = p->property("contentY").toReal(), h = p->height();
    const qreal maximo = std::max<qreal>(0, p->property("contentHeight").toReal() - h);
    if (r.top() < y) p->setProperty("contentY", std::clamp<qreal>(r.top(), 0, maximo));
    else if (r.bottom() > y + h) p->setProperty("contentY", std::clamp<qreal>(r.bottom() - h, 0, maximo));
  }
}

inline bool clicar(QQuickWindow *janela, QQuickItem *item) {
  if (!visivel(item)) return false;
  const QPointer<QQuickItem> i(item);
  assentar(janela);
  if (!visivel(i)) return false;
  trazerAVista(i);
  assentar(janela);
  if (!visivel(i)) return false;
  const QPointF centro = i->mapToScene(QPointF(i->width() / 2, i->height() / 2));
  QTest::mouseClick(janela, Qt::LeftButton, {}, centro.toPoint());
  assentar();
  return true;
}

// Where an item stands in its window.
inline QRectF naJanela(QQuickItem *i) { return i->mapRectToScene(QRectF(0, 0, i->width(), i->height())); }

// Why the item does not sit inside the popup's frame, as far from its left
// and right edges as the popup's padding, with the frame inside the window;
// empty when it does.
inline QString foraDoQuadro(QQuickWindow *janela, QObject *popup, QQuickItem *i) {
  auto *conteudo = popup ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
  QQuickItem *quadro = conteudo ? conteudo->parentItem() : nullptr;
  if (!quadro || !i) return QStringLiteral("sem quadro ou item");
  const QRectF q = naJanela(quadro), r = naJanela(i);
  const double folga = popup->property("leftPadding").toDouble();
  QString erro;
  QDebug(&erro) << "quadro" << q << "item" << r << "folga" << folga << "janela" << janela->size();
  if (q.left() < -0.5 || q.top() < -0.5 || q.right() > janela->width() + 0.5 || q.bottom() > janela->height() + 0.5)
    return QStringLiteral("quadro fora da janela: ") + erro;
  if (r.left() < q.left() + folga - 0.5 || r.right() > q.right() - folga + 0.5 || r.top() < q.top() - 0.5 ||
      r.bottom() > q.bottom() + 0.5)
    return QStringLiteral("item fora do quadro: ") + erro;
  return QString();
}

// How far the item's right edge stands from its popup frame's right edge
// less the popup's padding: 0 for the right-most answer of a dialog whose
// foot keeps the same inner room as its content.
inline double folgaAMaisADireita(QObject *popup, QQuickItem *i) {
  auto *conteudo = popup->property("contentItem").value<QQuickItem *>();
  const QRectF q = naJanela(conteudo->parentItem()), r = naJanela(i);
  return q.right() - r.right() - popup->property("rightPadding").toDouble();
}

inline QString pastaDeFotos() {
  const QString p = aoLadoDoTeste(VEXORA_PASTA_DE_FOTOS);
  QDir().mkpath(p);
  return p;
}

inline QImage foto(QQuickWindow *janela, const QString &nome) {
  QImage img = janela->grabWindow();
  img.save(pastaDeFotos() + QLatin1Char('/') + nome + QStringLiteral(".png"));
  return img;
}

// The accessibility tree under an interface, depth first.
inline void arvore(QAccessibleInterface *i, const std::function<void(QAccessibleInterface *)> &f) {
  if (!i || !i->isValid()) return;
  f(i);
  for (int n = 0; n < i->childCount(); ++n) arvore(i->child(n), f);
}

// This program again on a private Xvfb with the xcb platform, running the
// tests of `filtro` with `extra` in its environment. `existe` is false where
// Xvfb or xclip is missing.
struct SaidaNoX {
  bool existe = true, terminou = false, passou = false;
  QByteArray saida;
};
inline SaidaNoX rodarNoXvfb(const QString &filtro, const QProcessEnvironment &extra) {
  SaidaNoX r;
  if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
    r.existe = false;
    return r;
  }
  QProcess x;
  x.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                   QStringLiteral("0"), QStringLiteral("1280x900x24"), QStringLiteral("-nolisten"),
                                   QStringLiteral("tcp")});
  if (!x.waitForStarted(10000) || !QTest::qWaitFor([&x] { return x.canReadLine(); }, 30000)) return r;
  QProcess filho;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(extra);
  env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(x.readLine()).trimmed());
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  filho.setProcessEnvironment(env);
  filho.setProcessChannelMode(QProcess::MergedChannels);
  filho.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filtro});
  if (filho.waitForStarted(10000))
    r.terminou = QTest::qWaitFor([&filho] { return filho.state() == QProcess::NotRunning; }, 240000);
  r.saida = filho.readAll();
  if (!r.terminou) filho.kill();
  x.kill();
  x.waitForFinished(10000);
  r.passou = r.terminou && filho.exitCode() == 0 && r.saida.contains("[  PASSED  ] 1 test");
  return r;
}

inline bool temLetra(const QString &s) {
  for (QChar c : s)
    if (c.isLetter()) return true;
  return false;
}

inline bool dentroDeBotao(QQuickItem *i) {
  for (QQuickItem *p = i ? i->parentItem() : nullptr; p; p = p->parentItem())
    if (p->inherits("QQuickAbstractButton")) return true;
  return false;
}

// What a screen reader finds wrong on screen: a control without words, a
// button without a press action, a text that is not exposed.
inline QStringList faltasDeAcessibilidade(QQuickWindow *janela) {
  QStringList faltas;
  cadaObjeto(janela, [&](QObject *o) {
    auto *i = qobject_cast<QQuickItem *>(o);
    if (!visivel(i) || i->opacity() == 0) return;
    const bool botao = i->inherits("QQuickAbstractButton");
    const bool texto = i->inherits("QQuickText") && temLetra(i->property("text").toString()) && !dentroDeBotao(i);
    if (!botao && !texto) return;
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(i);
    // A disabled piece left out of the tree (a menu's divider) is not read.
    if (botao && !i->isEnabled() && a && a->parent() && a->parent()->indexOfChild(a) < 0) return;
    const QString nome = a ? a->text(QAccessible::Name) : QString();
    const QString quem = i->objectName().isEmpty() ? QString::fromLatin1(i->metaObject()->className()) + u' ' +
                                                         i->property("text").toString()
                                                   : i->objectName();
    if (botao) {
      if (!temLetra(nome)) faltas << quem + QStringLiteral(": nome \"") + nome + u'"';
      if (!a || !a->actionInterface() ||
          !a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
        faltas << quem + QStringLiteral(": sem ação de apertar");
    } else if (!a || nome.isEmpty() ||
               a->role() == QAccessible::NoRole || a->role() == QAccessible::Client || a->role() == QAccessible::Pane) {
      faltas << quem + QStringLiteral(": texto escondido do leitor de tela");
    }
  });
  return faltas;
}

} // namespace tela

// Readable values in test failures.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
