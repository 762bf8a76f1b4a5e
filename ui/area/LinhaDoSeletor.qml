import QtQuick
import Vexora.Comum

// One row of the project selector: a project or an action.
LinhaVexora {
    id: linha
    property string icone: ""
    property bool atual: false
    property string detalhe: ""
    width: parent ? parent.width : 354
    focusPolicy: Qt.StrongFocus
    Accessible.onPressAction: linha.clicked()
    background: Rectangle {
        radius: 8
        color: linha.atual ? Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.16)
             : (linha.hovered || linha.visualFocus) ? Tema.pairar : "transparent"
    }
}
