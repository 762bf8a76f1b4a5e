import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Config

// The administration shortcuts that remain, in a framed block whose header
// folds it; unfolded while a search is typed.
Rectangle {
    id: bloco
    property SettingsPageState estado: null
    property bool movel: false
    property Flickable rolagem: null
    signal abrirAtalho(int indice)
    objectName: movel ? "ajustes-admin-bloco-mobile" : "ajustes-admin-bloco-desktop"
    visible: (estado?.atalhos.length ?? 0) > 0
    height: visible ? coluna.implicitHeight + 12 : 0
    radius: 12
    readonly property color tinta: Tema.escuro ? "#C4A7FF" : "#7C3AED"
    color: Qt.rgba(tinta.r, tinta.g, tinta.b, 0.08)
    border.color: Qt.rgba(tinta.r, tinta.g, tinta.b, 0.35)
    Column {
        id: coluna
        x: 6
        y: 6
        width: parent.width - 12
        LinhaDeBotao {
            id: cabecalho
            objectName: bloco.movel ? "ajustes-admin-sanfona-mobile" : "ajustes-admin-sanfona-desktop"
            width: parent.width
            height: 42
            enabled: bloco.estado?.cabecalhoTocavel ?? false
            Accessible.name: Idioma.t("Administração") + ", " + (bloco.estado?.atalhos.length ?? 0)
            onClicked: if (bloco.estado) bloco.estado.adminAberto = !bloco.estado.adminAberto
            contentItem: Item {}
            background: Rectangle {
                radius: 10
                color: cabecalho.hovered ? Tema.pairar : "transparent"
                border.width: cabecalho.visualFocus ? 2 : 0
                border.color: Tema.primaria
            }
            Icone {
                id: simbolo
                anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                nome: "cracha"
                cor: bloco.tinta
                lado: 16
            }
            Label {
                id: rotulo
                anchors { left: simbolo.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
                text: Idioma.t("Administração")
                color: bloco.tinta
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13)
                font.weight: Font.DemiBold
                Accessible.ignored: true
            }
            Rectangle {
                anchors { left: rotulo.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
                width: quantos.implicitWidth + 12
                height: 20
                radius: 10
                color: Qt.rgba(bloco.tinta.r, bloco.tinta.g, bloco.tinta.b, 0.18)
                Label {
                    id: quantos
                    anchors.centerIn: parent
                    text: bloco.estado?.atalhos.length ?? 0
                    color: bloco.tinta
                    font.pixelSize: Tema.tamanho(11)
                    Accessible.ignored: true
                }
            }
            Icone {
                anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                nome: bloco.estado?.blocoAberto ? "acima" : "abaixo"
                cor: bloco.tinta
                lado: 16
            }
        }
        Repeater {
            model: bloco.estado?.blocoAberto ? bloco.estado?.atalhos : []
            delegate: EntradaDoMenu {
                required property var modelData
                objectName: (bloco.movel ? "ajustes-mobile-" : "ajustes-admin-") + modelData.chave
                width: coluna.width
                movel: bloco.movel
                titulo: modelData.titulo
                icone: modelData.icone
                atual: !bloco.movel && modelData.atual
                rolagem: bloco.rolagem
                onClicked: bloco.abrirAtalho(modelData.indice)
            }
        }
    }
}
