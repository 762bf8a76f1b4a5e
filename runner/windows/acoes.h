#pragma once

// The "agir" method of the device-control channel: one action on the
// desktop per call, as synthetic input. The reply says only whether Windows
// accepted the input; the agent observes again to see the effect.

#include "runner/windows/arvore_uia.h"
#include "runner/windows/valor.h"

#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vexora::win {

// What the actions ask of Windows, so tests can watch the exact events.
struct EntradaDoSistema {
  // Inserts the events in one batch; answers how many were inserted.
  std::function<UINT(const std::vector<INPUT> &)> enviar;
  std::function<bool(int x, int y)> posicionarCursor;
  std::function<void(std::chrono::milliseconds)> pausar;
  // The virtual screen (every monitor); a point outside it is refused.
  std::function<RECT()> telaVirtual;
  OrcamentoDoPercurso busca{700, std::chrono::milliseconds(3000), {}};
};

const EntradaDoSistema &entradaDoWindows();

// Performs the action named by "acao" and answers {"ok", "mensagem"}.
Mapa PerformAction(const Valor &argumentos, const EntradaDoSistema &entrada = entradaDoWindows());

bool ClickAt(int x, int y, bool direito, const EntradaDoSistema &entrada = entradaDoWindows());
bool PressKeyChord(const std::vector<std::string> &nomes, const EntradaDoSistema &entrada = entradaDoWindows());
bool TypeText(const std::wstring &texto, const EntradaDoSistema &entrada = entradaDoWindows());
// The point of the control of the foreground window whose name equals the
// text (in any case), else of the first whose name contains it.
std::optional<POINT> FindTextTarget(const std::wstring &texto, const OrcamentoDoPercurso &busca = {700, std::chrono::milliseconds(3000), {}});
WORD KeyCodeFromName(const std::string &nome);

std::string mensagemDaAcao(const std::string &acao, bool ok);

} // namespace vexora::win
