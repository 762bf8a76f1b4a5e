import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum

// "Escolha o servidor": the hosts of ~/.ssh/config and, below them, the
// keys alone. Nothing connects by itself: a choice fills the form.
DialogoVexora {
    id: escolha
    objectName: "escolhaDoSsh"
    property var hosts: []
    property var chaves: []
    signal escolhida(var entrada)
    title: Idioma.t("Escolha o servidor")
    parent: Overlay.overlay
    width: Math.min(520, (parent ? parent.width : 0) - 32)
    height: Math.min(520, (parent ? parent.height : 0) - 32)
    x: ((parent ? parent.width : 0) - width) / 2
    y: ((parent ? parent.height : 0) - height) / 2
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    function escolher(e) {
        escolha.close()
        escolha.escolhida(e)
    }

    component Linha: LinhaVexora {
        id: linha
        property string icone
        property string titulo
        property string subtitulo
        property string selo: ""
        property bool seloDeChave: false
        Layout.fillWidth: true
        Accessible.name: titulo + (subtitulo !== "" ? ", " + subtitulo : "") + (selo !== "" ? ", " + selo : "")
        Accessible.onPressAction: clicked()
        contentItem: RowLayout {
            spacing: 10
            Icone { nome: linha.icone; cor: Tema.sobreSuperficieVariante; lado: 18 }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    Layout.fillWidth: true
                    text: linha.titulo
                    font.bold: linha.selo !== ""
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    color: Tema.sobreSuperficie
                    Accessible.ignored: true
                }
                Label {
                    Layout.fillWidth: true
                    text: linha.subtitulo
                    elide: Text.ElideMiddle
                    textFormat: Text.PlainText
                    color: Tema.sobreSuperficieVariante
                    font.pixelSize: Tema.tamanho(11)
                    Accessible.ignored: true
                }
            }
            SeloVexora {
                visible: linha.selo !== ""
                rotulo: linha.selo
                icone: linha.seloDeChave ? "chave" : "info"
                cor: linha.seloDeChave ? Tema.primaria : Tema.sobreSuperficieVariante
            }
        }
    }

    Flickable {
        anchors.fill: parent
        clip: true
        contentHeight: coluna.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: BarraDeRolagem {}
        ColumnLayout {
            id: coluna
            width: (parent ? parent.width : 0)
            spacing: 4
            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: Idioma.t("Lidos do ~/.ssh/config deste computador. Nada conecta sozinho.")
                color: Tema.sobreSuperficieVariante
                font.pixelSize: Tema.tamanho(12)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Label {
                visible: escolha.hosts.length === 0
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: Idioma.t("Nenhum servidor no config. Dá para escolher só a chave abaixo.")
                color: Tema.sobreSuperficie
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Repeater {
                model: escolha.hosts
                Linha {
                    required property var modelData
                    required property int index
                    objectName: "ssh-host-" + index
                    icone: "servidor"
                    titulo: modelData.apelido
                    subtitulo: modelData.linha
                    selo: modelData.chave !== "" ? Idioma.t("chave") : Idioma.t("senha")
                    seloDeChave: modelData.chave !== ""
                    onClicked: escolha.escolher(modelData)
                }
            }
            Rectangle { visible: escolha.chaves.length > 0; Layout.fillWidth: true; Layout.topMargin: 6; height: 1; color: Tema.contornoVariante }
            Text {
                font.family: Tema.familia
                visible: escolha.chaves.length > 0
                text: Idioma.t("Só a chave")
                font.bold: true
                color: Tema.sobreSuperficie
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Repeater {
                model: escolha.chaves
                Linha {
                    required property var modelData
                    required property int index
                    objectName: "ssh-chave-" + index
                    icone: "chave"
                    titulo: modelData.nome
                    subtitulo: modelData.chave
                    onClicked: escolha.escolher(modelData)
                }
            }
        }
    }
}
