import QtQuick
import Vexora.Comum

// A row's mark: a name of the icon set drawn as that icon, anything else
// (a count, a short sign) as text in the same colour.
Item {
    id: marca
    property string icone: ""
    property color cor: Tema.primaria
    property int lado: 18
    readonly property bool _doConjunto: ConjuntoDeIcones.tem(icone)
    implicitWidth: _doConjunto ? lado : texto.implicitWidth
    implicitHeight: _doConjunto ? lado : texto.implicitHeight
    Accessible.ignored: true
    Icone {
        visible: marca._doConjunto
        anchors.centerIn: parent
        nome: marca.icone
        cor: marca.cor
        lado: marca.lado
    }
    Text {
        id: texto
        visible: !marca._doConjunto
        anchors.centerIn: parent
        text: marca._doConjunto ? "" : marca.icone
        color: marca.cor
        font.pixelSize: marca.lado
        Accessible.ignored: true
    }
}
