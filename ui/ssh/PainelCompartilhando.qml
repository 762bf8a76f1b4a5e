import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Ssh

// "Abrir esta pasta nos meus aparelhos": shares the folder and shows the
// code to type on the other device. Closing leaves sharing on; "Parar"
// ends it.
PainelDoSsh {
    id: painel
    objectName: "painelCompartilhando"
    title: Idioma.t("Abrir esta pasta nos meus aparelhos")
    icone: "aparelhos"
    corDoIcone: Tema.primaria
    alturaPedida: 460
    focoInicial: deixar

    EstadoDoCompartilhamento {
        id: vm
        pedido: painel.pedido
    }

    Flickable {
        anchors.fill: parent
        clip: true
        contentHeight: coluna.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ColumnLayout {
            id: coluna
            width: parent.width
            spacing: 10
            Label {
                objectName: "compartilhando-pasta"
                Layout.fillWidth: true
                text: vm.nome
                elide: Text.ElideMiddle
                font.bold: true
                color: Tema.sobreSuperficie
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            IndicadorDeEspera { visible: vm.iniciando; running: visible; Layout.alignment: Qt.AlignHCenter }
            Text {
                font.family: Tema.familia
                objectName: "compartilhando-erro"
                visible: !vm.iniciando && vm.erro !== ""
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: vm.erro
                color: Tema.erro
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
            ColumnLayout {
                visible: !vm.iniciando && vm.erro === ""
                Layout.fillWidth: true
                spacing: 6
                Label {
                    text: Idioma.t("No outro aparelho, digite")
                    color: Tema.sobreSuperficieVariante
                    Layout.alignment: Qt.AlignHCenter
                    Accessible.ignored: true
                }
                TextEdit {
                    objectName: "compartilhando-codigo"
                    Layout.alignment: Qt.AlignHCenter
                    readOnly: true
                    selectByMouse: true
                    text: vm.codigo
                    color: Tema.sobreSuperficie
                    font.pixelSize: Tema.tamanho(34)
                    font.bold: true
                    font.letterSpacing: 8
                    activeFocusOnTab: false
                    Accessible.role: Accessible.StaticText
                    Accessible.name: Idioma.t("No outro aparelho, digite") + " " + vm.codigo.split("").join(" ")
                }
                Label {
                    objectName: "compartilhando-onde"
                    Layout.alignment: Qt.AlignHCenter
                    text: vm.onde
                    color: Tema.sobreSuperficieVariante
                    font.pixelSize: Tema.tamanho(12)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    Layout.preferredHeight: nota.implicitHeight + 20
                    radius: 10
                    color: Tema.superficieAlta
                    Label {
                        id: nota
                        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 10 }
                        wrapMode: Text.Wrap
                        text: Idioma.t("Os dois aparelhos precisam estar no mesmo wi-fi. Os arquivos vão direto de um para o outro: não passam pelo nosso servidor e nada fica guardado lá. Enquanto esta tela estiver aberta ou o compartilhamento ligado, o outro aparelho consegue ler e escrever nesta pasta.")
                        color: Tema.sobreSuperficie
                        font.pixelSize: Tema.tamanho(12)
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
        }
    }

    footer: RowLayout {
        spacing: 8
        Botao {
            objectName: "compartilhando-copiar"
            Layout.leftMargin: 20
            Layout.bottomMargin: 16
            visible: !vm.iniciando && vm.erro === ""
            flat: true
            text: Idioma.t("Copiar código")
            onClicked: vm.copiarCodigo()
        }
        Item { Layout.fillWidth: true }
        Botao {
            id: deixar
            objectName: "compartilhando-deixar"
            Layout.bottomMargin: 16
            text: Idioma.t("Deixar ligado")
            onClicked: vm.deixarLigado()
        }
        Botao {
            objectName: "compartilhando-parar"
            Layout.rightMargin: 20
            Layout.bottomMargin: 16
            perigo: true
            text: Idioma.t("Parar")
            onClicked: vm.parar()
        }
    }
}
