import QtQuick
import QtQuick.Controls
import Vexora.Comum

// One destination of the rail: a 40 px rounded square with its icon, drawn
// selected for the current destination, with an optional dot, count badge
// or the local AI's mark, and a tooltip that names it.
BotaoDeFerramenta {
    id: botao
    property string rotulo
    property bool selecionado: false
    property bool ponto: false
    property string contagem: ""
    property string marca: ""
    property string rotuloDaMarca: ""
    property color corDaMarca: "#64748B"
    // Automation finds the badge of a destination by its own key.
    property string chaveDoSelo: ""

    implicitWidth: 40
    implicitHeight: 40
    padding: 0
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    background: Rectangle {
        objectName: botao.objectName + "-fundo"
        radius: 10
        color: botao.selecionado ? Qt.rgba(Tema.superficieAlta.r, Tema.superficieAlta.g, Tema.superficieAlta.b, 0.9)
             : botao.down ? Tema.foco : botao.hovered ? Tema.pairar : "transparent"
        border.width: botao.visualFocus ? 2 : 0
        border.color: Tema.primaria
    }
    // Content as a child, not contentItem: ids there cannot be deferred.
    contentItem: Item {}
    Item {
        anchors { fill: parent; leftMargin: botao.leftPadding; rightMargin: botao.rightPadding
                  topMargin: botao.topPadding; bottomMargin: botao.bottomPadding }
        Icone {
            id: glifo
            objectName: botao.objectName + "-icone"
            anchors.centerIn: parent
            nome: botao.icone
            cor: botao.selecionado ? Tema.sobreSuperficie : Tema.sobreSuperficieVariante
            lado: 20
        }
        Rectangle {
            objectName: botao.objectName + "-ponto"
            visible: botao.ponto
            width: 7
            height: 7
            radius: 3.5
            color: Tema.erro
            x: glifo.x + glifo.width - 3
            y: glifo.y + 1
        }
        Rectangle {
            objectName: botao.chaveDoSelo
            visible: botao.contagem !== ""
            height: 15
            width: Math.max(15, textoDaContagem.implicitWidth + 8)
            radius: 7.5
            color: "#25D366"
            x: parent.width - width + 2
            y: -2
            Label {
                id: textoDaContagem
                objectName: botao.chaveDoSelo + "-texto"
                anchors.centerIn: parent
                text: botao.contagem
                color: "#FFFFFF"
                font.pixelSize: 9
                font.weight: Font.Bold
                Accessible.ignored: true
            }
        }
        // The local AI's mark hangs under the icon, its lower edge 11 px
        // below the square.
        Rectangle {
            objectName: botao.objectName + "-marca"
            visible: botao.marca !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height + 11 - height
            height: 12
            width: textoDaMarca.implicitWidth + 8
            radius: 6
            color: Qt.rgba(botao.corDaMarca.r, botao.corDaMarca.g, botao.corDaMarca.b, 0.16)
            border.width: 0.8
            border.color: botao.corDaMarca
            Label {
                id: textoDaMarca
                anchors.centerIn: parent
                text: botao.rotuloDaMarca
                color: botao.corDaMarca
                font.pixelSize: 7
                font.weight: Font.Black
                Accessible.ignored: true
            }
        }
    }
    ToolTip.visible: hovered && dica !== ""
    ToolTip.text: dica
    ToolTip.delay: 500
    Accessible.name: rotulo + (contagem !== "" ? " (" + contagem + ")" : "")
    // The mark is heard too: invitations and team messages wait.
    Accessible.description: ponto ? (dica !== "" ? dica + " · " : "") + Idioma.t("Há novidades") : dica
    Accessible.role: Accessible.Button
}
