import QtQuick
import QtQuick.Controls
import Vexora.Comum

// A small pill with an icon and a text (`_etiquetaMcp`).
Rectangle {
    id: etiqueta
    property string icone: ""
    property string texto: ""
    property color cor: Tema.sobreSuperficie
    implicitWidth: linha.implicitWidth + 16
    implicitHeight: 26
    radius: 13
    color: Tema.superficieAlta
    Accessible.role: Accessible.StaticText
    Accessible.name: texto
    Row {
        id: linha
        anchors.centerIn: parent
        spacing: 5
        Icone { visible: ConjuntoDeIcones.tem(etiqueta.icone); anchors.verticalCenter: parent.verticalCenter; nome: etiqueta.icone; cor: Tema.primaria; lado: 13 }
        Label { visible: etiqueta.icone !== "" && !ConjuntoDeIcones.tem(etiqueta.icone); text: etiqueta.icone; color: Tema.primaria; font.pixelSize: 12; Accessible.ignored: true }
        Label { text: etiqueta.texto; textFormat: Text.PlainText; color: etiqueta.cor; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12); Accessible.ignored: true }
    }
}
