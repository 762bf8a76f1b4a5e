/*
 * Drives a web view made from a QML component and presents it to tabs as a C++ controller.
 * inicializar has to come first; until then navigation does nothing and scripts give none. Each
 * script goes out with a number, its answer is stored under that number, and chegou wakes the
 * coroutine waiting for it.
 */
#include "ui/navegador/controle_de_web_view.h"

#include "data/base/espera.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTimer>
#include <stdexcept>

namespace {

// Over the QML WebEngineView of VistaDaAba.qml, made the first time a tab is
// shown, so the web engine loads only then.
class WebViewDoMotor : public ControleDeWebView {
public:
  ~WebViewDoMotor() override {
    // The pointer is null if the item was already destroyed elsewhere.
    if (_item) _item->deleteLater();
  }

  QCoro::Task<void> inicializar(QQmlEngine *motor) override {
    if (_item) co_return;
    if (!motor) throw std::runtime_error("sem motor de telas");
    QQmlComponent c(motor, QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Navegador/VistaDaAba.qml")));
    QObject *o = c.create();
    auto *item = qobject_cast<QQuickItem *>(o);
    if (!item) {
      delete o;
      throw std::runtime_error(c.errorString().toStdString());
    }
    // The item has no parent here, so the JavaScript garbage collector could otherwise take it
    // while this object uses it.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    _item = item;
    // Connected by text because the item's signals are declared in QML, unknown to the compiler; a
    // wrong signature shows only at run time.
    connect(item, SIGNAL(enderecoMudou(QString)), this, SIGNAL(enderecoMudou(QString)));
    connect(item, SIGNAL(cargaMudou(int)), this, SLOT(_carga(int)));
    connect(item, SIGNAL(resultado(int,QVariant,bool)), this, SLOT(_resultado(int,QVariant,bool)));
    co_return;
  }
  void carregar(const QUrl &endereco) override {
    if (_item) _item->setProperty("url", endereco);
  }
  void recarregar() override { invocar("reload"); }
  void voltar() override { invocar("goBack"); }
  void avancar() override { invocar("goForward"); }
  QQuickItem *item() const override { return _item; }

  QCoro::Task<std::optional<QVariant>> rodarScript(QString script, int limiteMs) override {
    if (!_item) co_return std::nullopt;
    const int id = ++_proximo;
    QMetaObject::invokeMethod(_item, "rodar", Q_ARG(QVariant, script), Q_ARG(QVariant, id));
    QPointer<WebViewDoMotor> eu(this);
    const std::function<void(QObject *, Espera::Chegou)> ligar = [this, id](QObject *ctx, Espera::Chegou chegou) {
      connect(this, &WebViewDoMotor::chegou, ctx, [id, chegou](int qual) {
        if (qual == id) chegou();
      });
    };
    // The script was sent before the wait begins, so its answer may already be stored and its
    // signal past.
    const std::function<bool()> pronto = [this, id] { return _respostas.contains(id); };
    Espera espera(this, limiteMs, ligar, pronto);
    co_await espera;
    // The controller may have been destroyed during the wait; test before touching its members.
    if (!eu) co_return std::nullopt;
    // Removes the answer. After a timeout there is none, and the default pair's false gives none
    // below.
    const auto r = _respostas.take(id);
    if (!r.second) co_return std::nullopt;
    co_return r.first;
  }

private:
  Q_OBJECT
  void invocar(const char *metodo) {
    if (_item) QMetaObject::invokeMethod(_item, metodo);
  }

Q_SIGNALS:
  void chegou(int id);

private Q_SLOTS:
  void _carga(int c) { Q_EMIT cargaMudou(c == 0 ? Carga::carregando : c == 1 ? Carga::concluida : Carga::outra); }
  void _resultado(int id, QVariant valor, bool ok) {
    // Stored before the signal, because the woken coroutine reads it from here.
    _respostas.insert(id, {valor, ok});
    Q_EMIT chegou(id);
  }

private:
  QPointer<QQuickItem> _item;
  int _proximo = 0;
  QHash<int, std::pair<QVariant, bool>> _respostas;
};

} // namespace

// Returned by reference, so assigning to it changes what later calls make.
std::function<std::unique_ptr<ControleDeWebView>()> &ControleDeWebView::fabrica() {
  static std::function<std::unique_ptr<ControleDeWebView>()> f = [] {
    return std::unique_ptr<ControleDeWebView>(new WebViewDoMotor);
  };
  return f;
}

#include "controle_de_web_view.moc"
