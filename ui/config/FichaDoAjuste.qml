import QtQuick
import QtQuick.Controls
import Vexora.Comum

// A selectable chip; its label is plain text, whatever it holds.
AbstractButton {
    id: ficha
    property string rotulo: ""
    checkable: true
    implicitWidth: contentItem.implicitWidth + 24
    implicitHeight: 32
    Accessible.role: Accessible.CheckBox
    Accessible.name: rotulo
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.onPressAction: {
        ficha.toggle()
        ficha.toggled()
    }
    Keys.onReturnPressed: { ficha.toggle(); ficha.toggled() }
    Keys.onEnterPressed: { ficha.toggle(); ficha.toggled() }
    background: Rectangle {
        radius: 16
        color: ficha.checked ? Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.18)
             : ficha.hovered ? Tema.pairar : "transparent"
        border.color: ficha.visualFocus ? Tema.primaria : ficha.checked ? Tema.primaria : Tema.contornoVariante
        border.width: ficha.visualFocus ? 2 : 1
    }
    contentItem: Row {
        spacing: 4
        Icone {
            visible: ficha.checked
            anchors.verticalCenter: parent.verticalCenter
            nome: "certo"
            cor: Tema.primaria
            lado: 14
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: ficha.rotulo
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: ficha.checked ? Tema.primaria : Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12.5)
            Accessible.ignored: true
        }
    }
}
