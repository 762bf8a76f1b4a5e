#pragma once

// The program's root composition in a shown window, opened the way the
// screen tests open it: the screen control installed, the engine's warnings
// gathered, the version, the look and the "raiz" phase set.
#include "ui/raiz/controle_da_tela.h"
#include "ui/tela.h"

#include <QQmlApplicationEngine>
#include <gtest/gtest.h>

namespace tela {

// nullptr, with the failure recorded, when the root does not load or show.
inline QQuickWindow *abrirRaiz(QQmlApplicationEngine &motor, ControleDaTela &controle, QStringList &avisos,
                               QSize tamanho, const QString &modo) {
  ControleDaTela::instalar(&controle);
  prepararMotorQml(motor);
  QObject::connect(&motor, &QQmlEngine::warnings, [&avisos](const QList<QQmlError> &erros) {
    for (const QQmlError &e : erros) avisos << e.toString();
  });
  motor.load(QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Raiz/Main.qml")));
  auto *janela = motor.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(motor.rootObjects().first());
  if (!janela) {
    ADD_FAILURE() << "a raiz não carregou: " << avisos.join(u'\n').toStdString();
    return nullptr;
  }
  janela->resize(tamanho);
  janela->show();
  if (!QTest::qWaitForWindowExposed(janela)) {
    ADD_FAILURE() << "a janela da raiz não apareceu";
    return nullptr;
  }
  controle.definirVersao(QStringLiteral("0.1.0"));
  controle.definirAparencia(modo, 1.0, true);
  controle.definirFase(QStringLiteral("raiz"));
  assentar(janela);
  return janela;
}

} // namespace tela
