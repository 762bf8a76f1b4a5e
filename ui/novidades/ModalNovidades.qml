import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Novidades

// The what's-new pop-up: one page per item, in the order given. However it
// closes, the items count as seen.
DialogoVexora {
    id: modal
    objectName: "ModalNovidades"
    property int pagina: 0
    readonly property var itens: NovidadesDoVexora.itens
    readonly property var rotulos: NovidadesDoVexora.rotulos
    readonly property var atual: itens.length > 0 ? itens[Math.min(pagina, itens.length - 1)] : ({})
    readonly property bool ultima: pagina >= itens.length - 1

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(TemaNovidades.larguraMaxima, larguraMaxima)
    height: Math.min(implicitHeight, (parent ? parent.height : implicitHeight) * 0.9)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: rotulos.tituloDoPopup
    focoInicial: principal
    background: Rectangle {
        color: TemaNovidades.fundo
        radius: TemaNovidades.raio
        border.width: Tema.escuro ? 1 : 0
        border.color: Tema.contornoVariante
    }
    header: Item {
        implicitHeight: cabecalho.implicitHeight + 20
        RowLayout {
            id: cabecalho
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 20; rightMargin: 12 }
            spacing: 10
            Icone {
                nome: "brilho"
                cor: TemaNovidades.destaque
                lado: 22
            }
            Text {
                objectName: "tituloDoPopupNovidades"
                Layout.fillWidth: true
                text: modal.title
                color: TemaNovidades.texto
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(18)
                font.weight: Font.Bold
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            BotaoDeFerramenta {
                objectName: "novidades-x"
                icone: "fechar"
                dica: modal.rotulos.fechar
                Accessible.name: modal.rotulos.fechar
                onClicked: modal.close()
            }
        }
    }
    onClosed: {
        pagina = 0
        NovidadesDoVexora.fechar()
    }

    contentItem: Flickable { // qmllint disable deferred-property-id
        id: rolagem
        clip: true
        implicitHeight: corpo.implicitHeight
        contentHeight: corpo.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: BarraDeRolagem {}
        ColumnLayout {
            id: corpo
            width: rolagem.width
            spacing: 10
            ImagemNovidade {
                // A new page loads its own picture.
                id: imagem
                Layout.fillWidth: true
                item: modal.atual
                rotulos: modal.rotulos
                raio: 14
            }
            Label {
                objectName: "rotuloDaNovidade"
                Layout.fillWidth: true
                text: modal.atual.rotulo || ""
                color: TemaNovidades.textoSuave
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12)
                wrapMode: Text.Wrap
                Accessible.name: text
            }
            Text {
                objectName: "tituloDaNovidade"
                Layout.fillWidth: true
                text: modal.atual.titulo || ""
                color: TemaNovidades.texto
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(22)
                font.weight: Font.Black
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Label {
                objectName: "fraseDaNovidade"
                Layout.fillWidth: true
                text: modal.atual.frase || ""
                color: TemaNovidades.texto
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(14)
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                Accessible.name: text
            }
            Repeater {
                model: modal.atual.itens || []
                delegate: RowLayout {
                    required property string modelData
                    Layout.fillWidth: true
                    spacing: 10
                    Rectangle {
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: 7
                        implicitWidth: 6
                        implicitHeight: 6
                        radius: 3
                        color: TemaNovidades.destaque
                    }
                    Text {
                        Layout.fillWidth: true
                        text: modelData
                        color: TemaNovidades.texto
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13.5)
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        Accessible.role: Accessible.ListItem
                        Accessible.name: text
                    }
                }
            }
            Botao {
                objectName: "novidades-ver-todas"
                visible: NovidadesDoVexora.comVerTodas
                flat: true
                text: modal.rotulos.verTodas
                onClicked: NovidadesDoVexora.verTodas()
            }
        }
    }

    footer: ColumnLayout {
        spacing: 12
        Row {
            objectName: "marcasDasPaginas"
            visible: modal.itens.length > 1
            Layout.alignment: Qt.AlignHCenter
            spacing: 6
            Accessible.ignored: true
            Repeater {
                model: modal.itens.length
                delegate: Rectangle {
                    required property int index
                    width: index === modal.pagina ? 18 : 7
                    height: 7
                    radius: 3.5
                    color: index === modal.pagina ? TemaNovidades.destaque : TemaNovidades.textoSuave
                    opacity: index === modal.pagina ? 1 : 0.35
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.bottomMargin: 16
            spacing: 8
            Botao {
                objectName: "novidades-pular"
                flat: true
                text: modal.rotulos.pular
                onClicked: modal.close()
            }
            Item { Layout.fillWidth: true }
            Botao {
                objectName: "novidades-anterior"
                visible: modal.pagina > 0
                text: modal.rotulos.anterior
                onClicked: modal.pagina -= 1
            }
            Botao {
                id: principal
                objectName: "novidades-ok"
                highlighted: true
                text: modal.ultima ? modal.rotulos.entendi : modal.rotulos.proxima
                onClicked: {
                    if (modal.ultima) modal.close()
                    else modal.pagina += 1
                }
            }
        }
    }
}
