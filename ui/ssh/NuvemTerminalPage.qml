import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Ssh
import Vexora.Terminal

// The terminal of an SSH session the service keeps. Closing detaches: the
// session goes on at the service, and attaching again resumes it.
ColumnLayout {
    id: pagina
    objectName: "NuvemTerminalPage"
    property QtObject nuvem: null
    property string titulo: ""
    signal fechar()
    spacing: 0
    readonly property Item primeiro: vista
    Keys.onEscapePressed: pagina.fechar()

    EstadoDaNuvemTerminal {
        id: vm
        nuvem: pagina.nuvem
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 58
        color: Tema.barraDoApp
        Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Tema.contornoVariante }
        RowLayout {
            anchors { fill: parent; leftMargin: 8; rightMargin: 64 }
            spacing: 8
            BotaoDeFerramenta {
                objectName: "nuvem-voltar"
                icone: "voltar"
                dica: Idioma.t("Voltar")
                Accessible.name: Idioma.t("Voltar")
                onClicked: pagina.fechar()
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    text: pagina.titulo
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(16)
                    font.weight: Font.Bold
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                RowLayout {
                    spacing: 6
                    Rectangle {
                        width: 8
                        height: 8
                        radius: 4
                        color: vm.estado === "ligado" ? "#16A34A" : vm.estado === "caido" ? Tema.erro : Tema.sobreSuperficieVariante
                    }
                    Label {
                        objectName: "nuvem-estado"
                        text: vm.rotuloDoEstado
                        color: Tema.sobreSuperficieVariante
                        font.pixelSize: Tema.tamanho(11)
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
        }
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: faixa.implicitHeight + 12
        color: Tema.superficieAlta
        Label {
            id: faixa
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
            wrapMode: Text.Wrap
            text: Idioma.t("Esta sessão vive no servidor. Fechar esta tela não a derruba — o que estiver rodando continua, e você volta de onde parou.")
            color: Tema.sobreSuperficie
            font.pixelSize: Tema.tamanho(12)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    VistaDoEmulador {
        id: vista
        objectName: "nuvem-vista"
        Layout.fillWidth: true
        Layout.fillHeight: true
        emulador: vm.emulador
        escuro: Tema.escuro
        focus: true
        Accessible.role: Accessible.EditableText
        Accessible.name: Idioma.t("Tela do terminal")
        Component.onCompleted: forceActiveFocus()
    }
}
