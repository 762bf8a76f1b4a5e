/*
 * Gives the message tests a real QML window whose timers and clock they control. The fixture
 * replaces the shared service hooks before each test, so message objects created afterwards get
 * their timers from the test clock, and restores the hooks once the window is gone. A test loads a
 * QML body, sets its model, lets pending events run and then looks items up by object name. Moving
 * the clock and firing timers are separate steps.
 */
#pragma once

#include "support/pastas_de_teste.h"
#include "ui/mensagem/modelo_da_mensagem.h"
#include "ui/modulos_qml.h"
#include "ui/mensagem/servicos_da_mensagem.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <list>

// Timers that fire only when the test says so.
class RelogioDeTeste {
public:
  struct Registro {
    std::chrono::milliseconds intervalo;
    bool repetir;
    std::function<void()> disparar;
    bool ativo = true;
  };
  class Pendente : public Temporizador {
  public:
    explicit Pendente(Registro *r) : _r(r) {}
    // Dropping the handle cancels the timer, and the record stays in the list so that the pointer
    // remains valid.
    ~Pendente() override { _r->ativo = false; }
    void cancelar() override { _r->ativo = false; }

  private:
    Registro *_r;
  };

  Temporizacao temporizacao() {
    return [this](std::chrono::milliseconds i, bool repetir, std::function<void()> f) {
      _registros.push_back({i, repetir, std::move(f)});
      return std::make_unique<Pendente>(&_registros.back());
    };
  }
  // Fires every live timer of that interval once; answers how many fired.
  int disparar(std::chrono::milliseconds intervalo) {
    // The live timers are collected before any callback runs, so a timer created by a callback
    // waits for the next call.
    std::vector<Registro *> vivos;
    for (Registro &r : _registros)
      if (r.ativo && r.intervalo == intervalo) vivos.push_back(&r);
    for (Registro *r : vivos) {
      // An earlier callback in this round may have cancelled this timer.
      if (!r->ativo) continue;
      // A one-shot timer is retired before its callback, which can then start a new one and see
      // this one as finished.
      if (!r->repetir) r->ativo = false;
      r->disparar();
    }
    return int(vivos.size());
  }
  int vivos(std::chrono::milliseconds intervalo) const {
    int n = 0;
    for (const Registro &r : _registros)
      if (r.ativo && r.intervalo == intervalo) ++n;
    return n;
  }
  // Firing timers does not move this value; a test that measures elapsed time advances it first.
  qint64 agora = 1'700'000'000'000;

private:
  // A list keeps its elements in place as it grows, which the raw pointers held by the handles
  // rely on.
  std::list<Registro> _registros;
};

// Loads the real QML module in a window, with fresh hooks and a test clock.
class TelaDaMensagem : public ::testing::Test {
protected:
  void SetUp() override {
    _anteriores = ServicosDaMensagem::instance().ganchos;
    ServicosDaMensagem::instance().ganchos = GanchosDaMensagem();
    ServicosDaMensagem::instance().ganchos.temporizacao = relogio.temporizacao();
    ServicosDaMensagem::instance().ganchos.agoraMs = [this] { return relogio.agora; };
    prepararMotorQml(engine);
  }
  void TearDown() override {
    raiz = nullptr;
    // Deleting the window also deletes the root item, so the pointer is cleared first.
    janela.reset();
    ServicosDaMensagem::instance().ganchos = _anteriores;
  }

  // A window of that size holding `qml` (a body that may use `modelo`).
  QQuickItem *carregar(const QByteArray &qml, int largura = 720, int altura = 900, bool escuro = false) {
    janela = std::make_unique<QQuickWindow>();
    janela->resize(largura, altura);
    QQmlComponent c(&engine);
    c.setData(qml, QUrl(QStringLiteral("qrc:/teste/Tela.qml")));
    if (c.isError()) ADD_FAILURE() << c.errorString().toStdString();
    QObject *o = c.createWithInitialProperties({{QStringLiteral("escuro"), escuro}});
    if (!o) {
      ADD_FAILURE() << c.errorString().toStdString();
      return nullptr;
    }
    raiz = qobject_cast<QQuickItem *>(o);
    // The object parent makes the window own the item, and the visual parent is what puts it on
    // screen; neither call does the other's work.
    raiz->setParent(janela.get());
    raiz->setParentItem(janela->contentItem());
    raiz->setSize(QSizeF(largura, altura));
    janela->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
    assentar();
    return raiz;
  }

  void assentar() {
    // Handling one event can post others, so several passes run to let bindings and deferred work
    // follow.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  // Items made by repeaters and loaders hang in the visual tree only.
  static void percorrer(QQuickItem *i, const QString &nome, bool soVisiveis, QList<QQuickItem *> &r) {
    // When only visible items are wanted, a hidden item ends the search for its whole branch.
    if (!i || (soVisiveis && !i->isVisible())) return;
    if (i->objectName() == nome) r << i;
    for (QQuickItem *f : i->childItems()) percorrer(f, nome, soVisiveis, r);
  }
  template <typename T = QQuickItem>
  T *achar(const QString &nome) const {
    QList<QQuickItem *> r;
    percorrer(raiz, nome, false, r);
    if (!r.isEmpty()) return qobject_cast<T *>(r.first());
    // Popups and other objects outside the visual tree are found through QObject ownership
    // instead. This is tried only when no visual item has the name.
    return raiz ? raiz->findChild<T *>(nome) : nullptr;
  }
  QQuickItem *visivel(const QString &nome) const {
    const QList<QQuickItem *> r = todos(nome);
    return r.isEmpty() ? nullptr : r.first();
  }
  QList<QQuickItem *> todos(const QString &nome) const {
    QList<QQuickItem *> r;
    percorrer(raiz, nome, true, r);
    return r;
  }

  void capturar(const QString &nome) {
    const QString pasta = aoLadoDoTeste(VEXORA_CAPTURAS);
    QDir().mkpath(pasta);
    const QImage img = janela->grabWindow();
    EXPECT_FALSE(img.isNull());
    img.save(pasta + u'/' + nome + QStringLiteral(".png"));
  }

  // Declared before the engine and the window, so it is destroyed after them and timer handles
  // released by their objects still find their records.
  RelogioDeTeste relogio;
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> janela;
  QQuickItem *raiz = nullptr;

private:
  GanchosDaMensagem _anteriores;
};
