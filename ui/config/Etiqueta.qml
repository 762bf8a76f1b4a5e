import QtQuick
import QtQuick.Controls
import Vexora.Comum

// A small pill: highlighted, a warning, or plain.
Rectangle {
    id: etiqueta
    property string texto: ""
    property bool destaque: false
    property bool alerta: false
    property bool atencao: false
    implicitWidth: rotulo.implicitWidth + 16
    implicitHeight: 24
    radius: 12
    color: destaque ? Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.18)
         : alerta ? Qt.rgba(Tema.erro.r, Tema.erro.g, Tema.erro.b, 0.16)
         : atencao ? Qt.rgba(Tema.aviso.r, Tema.aviso.g, Tema.aviso.b, 0.16) : Tema.superficieAlta
    Label {
        id: rotulo
        anchors.centerIn: parent
        text: etiqueta.texto
        textFormat: Text.PlainText
        color: etiqueta.destaque ? Tema.primaria : etiqueta.alerta ? Tema.erro
             : etiqueta.atencao ? Tema.aviso : Tema.sobreSuperficieVariante
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(11.5)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
