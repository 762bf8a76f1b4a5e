import QtQuick
import QtQuick.Controls
import Vexora.Comum

// A thin line, the day's label and a thin line.
Item {
    id: separador
    property string rotulo: ""
    implicitHeight: visible ? 28 : 0
    height: implicitHeight
    readonly property color linha: Qt.rgba(Tema.contornoVariante.r, Tema.contornoVariante.g, Tema.contornoVariante.b, 0.4)
    Rectangle { anchors.verticalCenter: parent.verticalCenter; x: 0; width: Math.max(0, texto.x - 10); height: 1; color: separador.linha }
    Label {
        id: texto
        objectName: "separadorDeDia"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, Math.max(40, separador.width - 48))
        text: separador.rotulo
        elide: Text.ElideRight
        color: Tema.sobreSuperficieVariante
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(11)
    }
    Rectangle { anchors.verticalCenter: parent.verticalCenter; x: texto.x + texto.width + 10; width: Math.max(0, separador.width - x); height: 1; color: separador.linha }
}
