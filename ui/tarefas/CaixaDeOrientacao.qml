import QtQuick
import QtQuick.Controls
import Vexora.Comum

// Guidance for a running worker: a text field (Enter sends, Shift+Enter
// breaks the line) and the round send button.
Item {
    id: caixa
    property string dica: Idioma.t("Corrija o rumo ou acrescente uma instrução…")
    property int linhas: 3
    property bool redonda: false
    property bool focarAoAbrir: true
    property alias texto: campo.text
    signal enviar(string texto)
    function limpar() { campo.text = "" }
    function focar() { campo.forceActiveFocus() }
    implicitHeight: Math.max(36, quadro.height)
    Rectangle {
        id: quadro
        anchors { left: parent.left; right: enviar.left; rightMargin: 6 }
        height: Math.min(campo.implicitHeight, 18 * caixa.linhas + 16)
        radius: caixa.redonda ? height / 2 : 10
        color: Tema.superficie
        border.color: campo.activeFocus ? Tema.primaria : Tema.contornoVariante
        AreaDeRolagem {
            anchors.fill: parent
            AreaDeTexto {
                id: campo
                objectName: "campoDeOrientacao"
                property Item anelDoFoco: quadro
                placeholderText: caixa.dica
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                leftPadding: caixa.redonda ? 14 : 10
                rightPadding: 10
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12.5)
                background: Item {}
                Accessible.name: caixa.dica
                EnterEnvia.ativo: true
                EnterEnvia.onEnviar: caixa.enviar(campo.text)
            }
        }
    }
    BotaoRedondo {
        id: enviar
        objectName: "enviarOrientacao"
        anchors { right: parent.right; verticalCenter: quadro.verticalCenter }
        width: 32
        height: 32
        ToolTip.visible: hovered
        ToolTip.text: Idioma.t("Enviar orientação")
        Accessible.name: Idioma.t("Enviar orientação")
        onClicked: caixa.enviar(campo.text)
        contentItem: Item {
            Icone {
                anchors.centerIn: parent
                nome: "enviar"
                cor: Tema.sobrePrimaria
                lado: 16
            }
        }
        background: Rectangle { radius: width / 2; color: enviar.down ? Qt.darker(Tema.primaria, 1.15) : Tema.primaria }
    }
    // Focused as it shows: every row holds one, shown only while open.
    onVisibleChanged: if (visible && focarAoAbrir) campo.forceActiveFocus()
    Component.onCompleted: if (visible && focarAoAbrir) campo.forceActiveFocus()
}
