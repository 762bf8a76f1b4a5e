#pragma once

class QQmlEngine;

// Makes every QML module of the program importable by the engine: their
// resources live under "qrc:/qt/qml", which Qt 6.4 does not search by itself.
void prepararMotorQml(QQmlEngine &motor);
