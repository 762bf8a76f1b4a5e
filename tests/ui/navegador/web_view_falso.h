#pragma once

// A tab's page engine that records what it was asked and answers scripts
// with what the test gives it.
#include "ui/navegador/controle_de_web_view.h"

#include <QList>
#include <QUrl>
#include <stdexcept>

struct WebViewFalso : ControleDeWebView {
  // What the next views do; shared by every view the factory makes.
  struct Roteiro {
    int falhasAoIniciar = 0;
    std::optional<QVariant> respostaDoScript;
    QList<QUrl> carregados;
    int criados = 0;
  };
  static Roteiro &roteiro() {
    static Roteiro r;
    return r;
  }
  static void instalar() {
    roteiro() = Roteiro();
    ControleDeWebView::fabrica() = [] {
      ++roteiro().criados;
      return std::unique_ptr<ControleDeWebView>(new WebViewFalso);
    };
  }

  QCoro::Task<void> inicializar(QQmlEngine *) override {
    if (roteiro().falhasAoIniciar > 0) {
      --roteiro().falhasAoIniciar;
      throw std::runtime_error("sem motor");
    }
    _item = std::make_unique<QQuickItem>();
    co_return;
  }
  void carregar(const QUrl &u) override {
    roteiro().carregados << u;
    Q_EMIT cargaMudou(Carga::carregando);
    Q_EMIT enderecoMudou(u.toString());
    Q_EMIT cargaMudou(Carga::concluida);
  }
  void recarregar() override {}
  void voltar() override {}
  void avancar() override {}
  QCoro::Task<std::optional<QVariant>> rodarScript(QString script, int) override {
    if (script == u"document.title") co_return QVariant(titulo);
    co_return roteiro().respostaDoScript;
  }
  QQuickItem *item() const override { return _item.get(); }

  QString titulo;
  std::unique_ptr<QQuickItem> _item;
};
