#pragma once

// Registers the UI Automation stand-in (beside the test program) as the
// CUIAutomation class of the wine prefix, and removes it again. Only under
// wine: the prefix belongs to the build folder.
namespace registro_uia {
bool registrar();
void remover();
// The stand-in's count of live objects; -1 when it is not loaded.
long vivos();
} // namespace registro_uia
