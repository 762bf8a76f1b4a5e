import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Area

// One panel's button in the conversation header: whether its panel is open
// and what is working behind it (a spinning ring, a count, a dot).
AbstractButton {
    id: botao
    property string nome: ""
    property string dica: ""
    property bool ativo: false
    property bool ocupado: false
    property int emAndamento: 0
    property string selo: ""
    property bool terminalLigado: false
    property bool terminalConectando: false
    property bool terminalFalhou: false
    property bool falhaNaoVista: false

    readonly property color corDoEstado: terminalFalhou ? Tema.erro
                                       : (ocupado || terminalConectando) ? Tema.primaria
                                       : terminalLigado ? "#16A34A"
                                       : ativo ? Tema.primaria
                                       : Tema.sobreSuperficieVariante
    implicitWidth: 34
    implicitHeight: 34
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: dica
    Accessible.checkable: true
    Accessible.checked: ativo
    Accessible.onPressAction: botao.clicked()
    ToolTip.visible: hovered || visualFocus
    ToolTip.text: dica
    ToolTip.delay: 500

    background: Rectangle {
        radius: 8
        color: botao.ativo ? Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.16)
                           : botao.hovered ? Tema.pairar : "transparent"
    }
    // A thin ring that turns while something works.
    Rectangle {
        id: anel
        objectName: "anelDe-" + botao.nome
        visible: botao.ocupado || botao.terminalConectando
        anchors.centerIn: parent
        width: 25; height: 25; radius: 12.5
        color: "transparent"
        border.width: 1.6
        border.color: Qt.rgba(botao.corDoEstado.r, botao.corDoEstado.g, botao.corDoEstado.b, 0.72)
        Rectangle {
            width: 5; height: 5; radius: 2.5
            color: botao.corDoEstado
            x: anel.width / 2 - 2.5; y: -2.5
        }
        RotationAnimator on rotation {
            running: anel.visible
            from: 0; to: 360; duration: 1100
            loops: Animation.Infinite
        }
    }
    contentItem: Item {
        Icone {
            anchors.centerIn: parent
            nome: IconesDosPaineis.de(botao.nome)
            cor: botao.corDoEstado
            lado: 18
        }
    }
    // The count of things in progress, else an unseen failure, else the
    // terminal's state.
    Rectangle {
        objectName: "selo-" + botao.nome
        visible: botao.selo !== ""
        x: botao.width - width + 2; y: -2
        height: 15; width: Math.max(15, numero.implicitWidth + 6); radius: 7.5
        color: botao.corDoEstado
        border.width: 1.2; border.color: Tema.superficie
        Label {
            id: numero
            anchors.centerIn: parent
            text: botao.selo
            color: Tema.superficie
            font.pixelSize: 9
            font.weight: Font.Black
            Accessible.ignored: true
        }
    }
    Rectangle {
        objectName: "aviso-de-falha"
        visible: botao.selo === "" && botao.falhaNaoVista
        x: botao.width - 3 - width; y: 3
        width: 6; height: 6; radius: 3
        color: Tema.erro
        border.width: 1; border.color: Tema.superficie
    }
    Rectangle {
        objectName: "ponto-" + botao.nome
        visible: botao.selo === "" && !botao.falhaNaoVista && (botao.terminalLigado || botao.terminalFalhou)
        x: botao.width - 1 - width; y: botao.height - 1 - height
        width: 7; height: 7; radius: 3.5
        color: botao.corDoEstado
        border.width: 1; border.color: Tema.superficie
    }
}
