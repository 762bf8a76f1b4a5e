import QtQuick
import QtQuick.Controls
import Vexora

// The main window's own title bar: the system one is hidden.
Rectangle {
    id: moldura
    objectName: "MolduraDesktopVexora"
    signal sobre()
    color: Tema.barraDoApp
    Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Tema.contornoVariante; opacity: 0.4 }

    DragHandler {
        target: null
        onActiveChanged: if (active) moldura.Window.window.startSystemMove()
    }

    Row {
        anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
        spacing: 10
        Image { source: "qrc:/vexora/assets/icone.png"; width: 20; height: 20; sourceSize: Qt.size(40, 40); anchors.verticalCenter: parent.verticalCenter }
        Text {
            text: "Zade Vexora IA"
            color: Tema.sobreSuperficie
            font { family: Tema.familia; pixelSize: Tema.tamanho(14); weight: Font.DemiBold }
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: vexora.versao ? "v" + vexora.versao : ""
            color: Tema.sobreSuperficieVariante
            font { family: Tema.familia; pixelSize: Tema.tamanho(11.5) }
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Row {
        anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
        spacing: 2
        Repeater {
            model: [
                { chave: "novo", rotulo: "Novo chat" },
                { chave: "voltar", rotulo: "Voltar" },
                { chave: "ajustes", rotulo: "Ajustes" },
                { chave: "relatar", rotulo: "Relatar problema" },
                { chave: "sobre", rotulo: "Sobre" }
            ]
            delegate: ToolButton {
                objectName: "moldura_" + modelData.chave
                text: vexora.t(modelData.rotulo)
                font { family: Tema.familia; pixelSize: Tema.tamanho(12.5) }
                onClicked: modelData.chave === "sobre" ? moldura.sobre() : vexora.acaoDaMoldura(modelData.chave)
            }
        }
        ToolButton {
            objectName: "moldura_minimizar"
            text: "–"
            onClicked: moldura.Window.window.showMinimized()
        }
        ToolButton {
            objectName: "moldura_fechar"
            text: "✕"
            onClicked: moldura.Window.window.close()
        }
    }
}
