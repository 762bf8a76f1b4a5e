import QtQuick
import QtQuick.Controls
import Vexora.Comum

// _Medidor: a framed box with its icon and title, the note at the right,
// the value (selectable) and, with a fraction, a bar that turns amber past
// 0.75 and red past 0.9.
Rectangle {
    id: medidor
    property string icone: ""
    property color cor: Tema.primaria
    property string titulo: ""
    property string valor: ""
    // Below 0: no bar.
    property real fracao: -1
    property string nota: ""
    readonly property color corDaBarra: fracao > 0.9 ? Tema.erro : fracao > 0.75 ? "#D97706" : cor
    implicitHeight: coluna.implicitHeight + 28
    radius: 12
    color: Qt.rgba(cor.r, cor.g, cor.b, 0.05)
    border.color: Tema.contornoVariante
    Accessible.role: Accessible.Grouping
    Accessible.name: titulo
    Accessible.description: nota !== "" ? valor + ". " + nota : valor
    Column {
        id: coluna
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 8
        Item {
            width: parent.width
            height: Math.max(tituloDoMedidor.implicitHeight, notaDoMedidor.implicitHeight)
            Icone { id: iconeDoMedidor; anchors.verticalCenter: parent.verticalCenter; visible: ConjuntoDeIcones.tem(medidor.icone); nome: medidor.icone; cor: medidor.cor; lado: 17 }
            Text { anchors.verticalCenter: parent.verticalCenter; visible: !ConjuntoDeIcones.tem(medidor.icone); text: medidor.icone; color: medidor.cor; font.pixelSize: Tema.tamanho(15); Accessible.ignored: true }
            Label {
                id: tituloDoMedidor
                anchors { left: iconeDoMedidor.right; leftMargin: 8; right: notaDoMedidor.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                text: medidor.titulo
                elide: Text.ElideRight
                textFormat: Text.PlainText
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13)
                font.weight: Font.DemiBold
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Label {
                id: notaDoMedidor
                objectName: medidor.objectName + "-nota"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                visible: text !== ""
                text: medidor.nota
                textFormat: Text.PlainText
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        TextEdit {
            objectName: medidor.objectName + "-valor"
            width: parent.width
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            text: medidor.valor
            color: Tema.sobreSuperficie
            selectionColor: Tema.selecao
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(14)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        BarraDeProgresso {
            objectName: medidor.objectName + "-barra"
            visible: medidor.fracao >= 0
            width: parent.width
            value: Math.max(0, Math.min(1, medidor.fracao))
            cor: medidor.corDaBarra
            Accessible.name: medidor.titulo
        }
    }
}
