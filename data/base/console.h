#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// The one way to the console. Every diagnostic line starts with its area tag
// ("[banco]") and has its secrets scrubbed, as the local log has, before it
// is written whole to the standard error. Safe from any thread.
namespace console {

// Writes "[area] texto".
void escrever(const QString &area, const QString &texto);

// Routes Qt's own messages (toolkit warnings, QML errors) through the same
// scrubber. Called once at start-up.
void tomarMensagensDoQt();

// Where scrubbed lines go; the standard error by default.
using Destino = std::function<void(const QString &linha)>;
Destino trocarDestino(Destino novo);

// The lines written while it lives (tests), in place of the standard error.
class Captura {
public:
  Captura();
  ~Captura();
  Captura(const Captura &) = delete;
  Captura &operator=(const Captura &) = delete;

  QStringList linhas() const;
  int contar(const QString &trecho) const;

private:
  struct Dados;
  std::unique_ptr<Dados> _dados;
  Destino _anterior;
};

} // namespace console
