import QtQuick
import Vexora.Comum

// The splash: the icon over an indeterminate bar, on the light page colour.
Rectangle {
    objectName: "TelaArranqueVexora"
    color: Tema.paginaClara

    Column {
        anchors.centerIn: parent
        spacing: 22
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "image://vexora/icone"
            width: 72
            height: 72
            sourceSize.width: 144
            sourceSize.height: 144
            smooth: true
            Accessible.role: Accessible.Graphic
            Accessible.name: "Zade Vexora IA"
        }
        BarraDeProgresso {
            id: barra
            objectName: "progressoDoArranque"
            anchors.horizontalCenter: parent.horizontalCenter
            indeterminate: true
            width: 120
            height: 3
            Accessible.name: Idioma.t("Abrindo o Vexora…")
            background: Rectangle { radius: 1.5; color: "#DCE3F3" }
            contentItem: Item {
                clip: true
                Rectangle {
                    width: 40
                    height: 3
                    radius: 1.5
                    color: Tema.semente
                    NumberAnimation on x { from: -40; to: 120; duration: 900; loops: Animation.Infinite }
                }
            }
        }
    }
}
