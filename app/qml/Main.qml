import QtQuick
import QtQuick.Window
import Vexora

Window {
    id: janela
    width: 1280
    height: 860
    visible: false
    title: "Zade Vexora IA"
    color: vexora.fase === "quebrado" ? Tema.fundoQuebrado : Tema.fundo

    Loader {
        id: fase
        objectName: "fase"
        anchors.fill: parent
        source: vexora.fase === "quebrado" ? "ArranqueQuebrado.qml"
              : vexora.fase === "raiz" ? "VelorinVuDiv.qml"
              : "TelaArranqueVexora.qml"
        onStatusChanged: if (status === Loader.Error) source = "ErroNaTela.qml"
    }
}
