#pragma once

// Reading the controls of a window through UI Automation, with a budget:
// the walk goes element by element in the order of a search of all
// descendants and stops at a count or a time limit, so a window with a huge
// or slow control tree never holds the UI thread for long.

#include "runner/windows/uia_com.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vexora::win {

// One element. A property that cannot be read keeps its default: off-screen
// true, the flags false, type 0, an empty rectangle, empty texts.
class ElementoUia {
public:
  explicit ElementoUia(uia::Elemento *e) : _e(e) {}

  bool foraDaTela() const;
  bool senha() const;
  bool focavel() const;
  bool focado() const;
  int tipo() const;
  RECT retangulo() const;
  std::wstring nome() const;
  std::wstring tipoLocalizado() const;
  std::wstring idDeAutomacao() const;
  std::optional<POINT> pontoClicavel() const;

private:
  bool booleano(int propriedade, bool padrao) const;
  std::wstring texto(int propriedade) const;
  uia::Elemento *_e;
};

struct OrcamentoDoPercurso {
  size_t elementos = 140;
  std::chrono::milliseconds tempo{1500};
  // Milliseconds of a steady clock; tests pass their own.
  std::function<uint64_t()> relogio;
};

struct ResultadoDoPercurso {
  bool disponivel = false; // UI Automation answered for the window
  size_t examinados = 0;
  // Elements were left unexamined: more than the count, or the time ran out.
  bool interrompido = false;
};

// Hands each descendant of the window's element to `visitar` until it
// answers false or the budget is spent. Every UI Automation object is
// released before it returns. COM must be initialised on the thread.
ResultadoDoPercurso percorrerDescendentes(HWND janela, const OrcamentoDoPercurso &orcamento,
                                          const std::function<bool(const ElementoUia &)> &visitar);

} // namespace vexora::win
