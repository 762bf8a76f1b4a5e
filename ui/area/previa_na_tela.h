#pragma once

// The single entry of every web preview a person asks for (the project
// panel, task deliveries, code blocks, code review): the program's own
// preview page or a browser of the computer. Each launch is the person's
// own action, so it asks nothing, but a capability switched off in the
// permissions refuses it, and every launch is written in their history.

#include "core/ferramentas/permissoes.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

// Where a launch acts from: a transient bar shows only while that item is
// still on screen. No item stands for the window itself.
struct LugarDaPrevia {
  LugarDaPrevia() = default;
  LugarDaPrevia(QObject *item) : _item(item), _temItem(item != nullptr) {}
  bool mostrado() const;

private:
  QPointer<QObject> _item;
  bool _temItem = false;
};

struct GanchosDaPrevia {
  // The window's transient bar.
  std::function<void(QString)> mostrarBarra;
  // The permission service the gate asks; the process's when unset.
  std::function<Permissoes &()> permissoes;
};

// The preview page over the whole window: what it shows while open.
class PreviasNaTela : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool aberta READ aberta NOTIFY mudou)
  Q_PROPERTY(QUrl uri READ uri NOTIFY mudou)
  Q_PROPERTY(QString caminhoLocal READ caminhoLocal NOTIFY mudou)
  Q_PROPERTY(QString nome READ nome NOTIFY mudou)

public:
  explicit PreviasNaTela(QObject *parent) : QObject(parent) {}
  static PreviasNaTela &instance();
  static PreviasNaTela *create(QQmlEngine *, QJSEngine *);
  GanchosDaPrevia ganchos;

  bool aberta() const { return _aberta; }
  QUrl uri() const { return _uri; }
  QString caminhoLocal() const { return _caminhoLocal; }
  QString nome() const { return _nome; }

  // Opens the page (a page already open gives way to the new one) and
  // waits until it is closed.
  QCoro::Task<void> mostrar(QUrl uri, QString nome, QString caminhoLocal);
  Q_INVOKABLE void fechar();
  // The page's "Abrir no navegador": its address in the default browser.
  Q_INVOKABLE void abrirNoNavegador(QObject *lugar);

  void mostrarBarra(const LugarDaPrevia &lugar, const QString &texto) const;
  Permissoes &permissoes() const { return ganchos.permissoes ? ganchos.permissoes() : Permissoes::instance(); }

Q_SIGNALS:
  void mudou();
  void fechada();

private:
  bool _aberta = false;
  QUrl _uri;
  QString _caminhoLocal, _nome;
};

// The launches. Each gives whether something was opened.
QCoro::Task<bool> testarNoDestinoPadrao(LugarDaPrevia lugar, QString arquivo);
QCoro::Task<bool> testarNoNavegador(LugarDaPrevia lugar, QString arquivo, bool preferirChrome = false,
                                    bool preferirEdge = false);
QCoro::Task<bool> testarUriNoNavegador(LugarDaPrevia lugar, QUrl uri, bool preferirChrome = false,
                                       bool preferirEdge = false);
// True once the page was shown and closed again; false when refused.
QCoro::Task<bool> testarNoVexora(LugarDaPrevia lugar, QString arquivo, QString nome);
QCoro::Task<bool> testarUriNoVexora(LugarDaPrevia lugar, QUrl uri, QString nome,
                                    std::optional<QString> caminhoLocal = std::nullopt);
// Whether the capability lets the person's action go on; a refusal shows
// its bar, an allowed launch is written in the history.
QCoro::Task<bool> _portaDireta(LugarDaPrevia lugar, Capacidade capacidade, QString descricao);

// The embedded view's runtime installer, where the platform has one (the
// WebView2 setup next to the program on Windows; none here).
struct WebViewRuntime {
  static QCoro::Task<bool> instalarSeDisponivel();
};
