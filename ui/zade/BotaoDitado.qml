import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Zade

// The composer's dictation button: a microphone, a pulsing stop sign and a
// clock while recording, a spinner while transcribing. Hidden when the
// provider has no speech-to-text.
Row {
    id: botaoDitado
    objectName: "botaoDitado"
    property bool compacto: false
    // Receives the transcribed text.
    signal ditou(string texto)
    // A failure to tell the person.
    signal aviso(string texto)
    readonly property alias estado: vm
    visible: vm.disponivel
    spacing: 6

    EstadoDoBotaoDitado {
        id: vm
        onDitou: (texto) => botaoDitado.ditou(texto)
        onAviso: (texto) => botaoDitado.aviso(texto)
    }
    // The pulse, 0 to 1 every 1.1 s while recording; back to 0 after.
    property real _t: 0
    NumberAnimation {
        target: botaoDitado
        property: "_t"
        from: 0; to: 1
        duration: 1100
        loops: Animation.Infinite
        running: vm.gravando && botaoDitado.visible
        onRunningChanged: if (!running) botaoDitado._t = 0
    }
    Timer {
        interval: 1000
        repeat: true
        running: vm.gravando && botaoDitado.visible
        onTriggered: vm.tique()
    }

    // The recording pill.
    Rectangle {
        objectName: "pilulaDoDitado"
        visible: vm.gravando
        anchors.verticalCenter: parent.verticalCenter
        height: 26
        width: linhaDaPilula.implicitWidth + 20
        radius: 20
        color: Qt.rgba(Tema.erro.r, Tema.erro.g, Tema.erro.b, 0.12)
        Accessible.role: Accessible.StaticText
        Accessible.name: Idioma.t("Gravando") + " " + vm.relogio
        Row {
            id: linhaDaPilula
            anchors.centerIn: parent
            spacing: 6
            Rectangle {
                width: 7; height: 7; radius: 3.5
                color: Tema.erro
                opacity: 1 - 0.75 * botaoDitado._t
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                objectName: "relogioDoDitado"
                text: vm.relogio
                color: Tema.erro
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12)
                font.bold: true
                anchors.verticalCenter: parent.verticalCenter
                Accessible.ignored: true
            }
        }
    }

    AbstractButton {
        id: botao
        objectName: "compositor-ditado"
        anchors.verticalCenter: parent.verticalCenter
        width: botaoDitado.compacto ? 34 : 38
        height: width
        enabled: !vm.transcrevendo
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: vm.dica
        Accessible.onPressAction: clicked()
        ToolTip.visible: hovered
        ToolTip.text: vm.dica
        onClicked: vm.tocar()
        background: Rectangle { radius: width / 2; color: botao.hovered ? Tema.pairar : "transparent" }
        contentItem: Item {
            Rectangle {
                visible: vm.gravando
                anchors.centerIn: parent
                width: 20 + 14 * botaoDitado._t
                height: width
                radius: width / 2
                color: Qt.rgba(Tema.erro.r, Tema.erro.g, Tema.erro.b, (1 - botaoDitado._t) * 0.5)
            }
            Icone {
                visible: !vm.transcrevendo
                anchors.centerIn: parent
                nome: vm.gravando ? "parar" : "microfone"
                cor: vm.gravando ? Tema.erro : Tema.sobreSuperficieVariante
                lado: vm.gravando || !botaoDitado.compacto ? 20 : 18
                Accessible.ignored: true
            }
            IndicadorDeEspera {
                visible: vm.transcrevendo
                running: visible
                anchors.centerIn: parent
                width: 16; height: 16
                Accessible.ignored: true
            }
        }
    }
}
