#pragma once

class QQmlEngine;

// Makes "Vexora.Mensagem" importable in the engine (its types and files are
// built into this library).
void registrarModuloDaMensagem(QQmlEngine &engine);
