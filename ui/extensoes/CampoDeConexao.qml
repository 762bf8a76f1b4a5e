import QtQuick
import Vexora.Comum

// One field of a connection form: its label above, an optional hint, and,
// for a password or token, hidden text that no keyboard predicts or
// corrects.
Column {
    id: c
    property string rotulo: ""
    property alias dica: campo.placeholderText
    property alias texto: campo.text
    property alias campo: campo
    property bool secreto: false
    property int teclado: Qt.ImhNone
    spacing: 4
    Texto { text: c.rotulo; fraco: true; tamanho: 12; Accessible.ignored: true }
    CampoDeTexto {
        id: campo
        objectName: c.objectName + "-campo"
        width: c.width
        selectByMouse: true
        echoMode: c.secreto ? TextInput.Password : TextInput.Normal
        inputMethodHints: c.teclado | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                          | (c.secreto ? Qt.ImhSensitiveData | Qt.ImhHiddenText : Qt.ImhNone)
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(13)
        Accessible.name: c.rotulo
        property string nomeAcessivel: c.rotulo
        background: Rectangle {
            implicitHeight: 38
            radius: 10
            color: Tema.superficieAlta
            border.color: campo.activeFocus ? Tema.primaria : "transparent"
        }
    }
}
