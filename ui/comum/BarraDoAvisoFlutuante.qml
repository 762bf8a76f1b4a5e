import QtQuick
import QtQuick.Controls
import Vexora.Comum

// The floating toast: a failure with the action that fixes it, and a bar
// that runs out over 8 s. It stays after that, until its action is pressed,
// it is swiped away or another bar takes its place; a passing notice goes
// once its bar has run out.
Rectangle {
    id: aviso
    objectName: "avisoFlutuante"
    // The width of the screen it floats over.
    property real larguraDaTela: parent ? parent.width : 800
    visible: AvisosFlutuantes.temAviso
    width: larguraDaTela > 760 ? 560 : larguraDaTela - 24
    height: conteudo.implicitHeight + 24
    radius: Tema.raioDaBarra
    color: Tema.superficie
    border.color: Qt.rgba(Tema.contornoVariante.r, Tema.contornoVariante.g, Tema.contornoVariante.b, 0.9)
    Accessible.role: Accessible.AlertMessage
    Accessible.name: AvisosFlutuantes.mensagem

    // Restarted for every toast.
    property real restante: 1
    NumberAnimation {
        id: contagem
        target: aviso
        property: "restante"
        from: 1; to: 0
        duration: AvisosFlutuantes.duracao
    }
    Connections {
        target: AvisosFlutuantes
        function onMudou() { aviso.reiniciar() }
    }
    function reiniciar() {
        contagem.stop()
        aviso.restante = 1
        if (AvisosFlutuantes.temAviso) contagem.start()
    }
    Component.onCompleted: reiniciar()

    Column {
        id: conteudo
        x: 14; y: 12
        width: parent.width - 28
        spacing: 9
        Row {
            width: parent.width
            spacing: 9
            Icone {
                y: 1
                nome: AvisosFlutuantes.passageiro ? "info" : "aviso"
                cor: AvisosFlutuantes.passageiro ? Tema.primaria : Tema.erro
                lado: 16
            }
            Label {
                objectName: "textoDoAvisoFlutuante"
                width: parent.width - 25 - (acao.visible ? acao.width + 9 : 0)
                text: AvisosFlutuantes.mensagem
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13)
            }
            Botao {
                id: acao
                objectName: "acaoDoAvisoFlutuante"
                visible: AvisosFlutuantes.rotuloDaAcao !== ""
                text: AvisosFlutuantes.rotuloDaAcao
                flat: true
                anchors.verticalCenter: parent.verticalCenter
                palette.buttonText: Tema.primaria
                onClicked: AvisosFlutuantes.agir()
            }
        }
        Rectangle {
            objectName: "tempoDoAvisoFlutuante"
            width: parent.width
            height: 2
            radius: 2
            color: Qt.rgba(Tema.contornoVariante.r, Tema.contornoVariante.g, Tema.contornoVariante.b, 0.5)
            Rectangle {
                objectName: "restoDoAvisoFlutuante"
                width: parent.width * aviso.restante
                height: 2
                radius: 2
                color: Qt.rgba(Tema.erro.r, Tema.erro.g, Tema.erro.b, 0.7)
            }
        }
    }

    DragHandler {
        id: arrasto
        target: null
        yAxis.enabled: false
        onActiveChanged: if (!active && Math.abs(arrasto.translation.x) > 40) AvisosFlutuantes.esconderAtual()
    }
}
