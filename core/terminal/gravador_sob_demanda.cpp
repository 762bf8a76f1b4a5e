#include "core/terminal/gravador.h"

#include "data/base/console.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <stdexcept>

namespace {

// Stands for the system recorder until it is first used, then hands every
// call to the one the module makes. The module stays loaded.
class GravadorSobDemanda : public Gravador {
public:
  explicit GravadorSobDemanda(QString pasta) : _pasta(std::move(pasta)) {}

  QCoro::Task<bool> permitido() override {
    // Without the module, the start says why.
    Gravador *g = real();
    if (!g) co_return true;
    co_return co_await g->permitido();
  }

  QCoro::Task<void> comecar(QString caminho, FormatoDeGravacao formato) override {
    Gravador *g = real();
    if (!g) throw std::runtime_error(QString(QStringLiteral("Não consegui gravar: ") + _falha).toStdString());
    co_await g->comecar(std::move(caminho), formato);
  }

  QCoro::Task<std::optional<QString>> parar() override {
    if (!_real) co_return std::nullopt;
    co_return co_await _real->parar();
  }

private:
  Gravador *real() {
    if (_real || !_falha.isEmpty()) return _real.get();
    const QString pasta = _pasta.isEmpty() ? QCoreApplication::applicationDirPath() : _pasta;
    QLibrary modulo(QDir(pasta).filePath(QStringLiteral("vexora_gravador")));
    using Fabrica = Gravador *(*)();
    auto fabrica = modulo.load() ? reinterpret_cast<Fabrica>(modulo.resolve("vexoraNovoGravador")) : nullptr;
    if (!fabrica) {
      console::escrever(QStringLiteral("ditado"), QStringLiteral("gravador indisponível: ") + modulo.errorString());
      _falha = QStringLiteral("o gravador deste computador não veio com o programa");
      return nullptr;
    }
    _real.reset(fabrica());
    return _real.get();
  }

  QString _pasta;
  QString _falha;
  std::unique_ptr<Gravador> _real;
};

} // namespace

std::unique_ptr<Gravador> novoGravadorDoSistema(QString pastaDoModulo) {
  return std::make_unique<GravadorSobDemanda>(std::move(pastaDoModulo));
}
