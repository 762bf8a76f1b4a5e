/*
 * Registers the QML module's types once per process and adds the resource import path to each
 * engine given.
 */
#include "ui/mensagem/modulo_da_mensagem.h"

#include <QQmlEngine>

void qml_register_types_Vexora_Mensagem();

void registrarModuloDaMensagem(QQmlEngine &engine) {
  static const bool registrado = [] {
    qml_register_types_Vexora_Mensagem();
    return true;
  }();
  (void)registrado;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}
