import QtQuick
import Vexora.Comum

// The strip above an open conversation: an optional leading control, the
// conversation's icon and title, then the caller's actions (the menu
// button among them). A qb conversation is tinted green, a code one slate
// blue.
Rectangle {
    id: cabecalho
    objectName: "ConversationHeader"
    property string titulo: ""
    property bool temProjeto: false
    property bool qb: false
    property bool codigo: false
    // The leading control, if any.
    property Component inicio: null
    property bool tituloTocavel: false
    signal tocouNoTitulo()
    // The actions after the title, in order.
    default property alias acoes: linhaDasAcoes.data

    readonly property color tinta: qb ? "#16A34A" : codigo ? "#5066A3" : "transparent"
    height: 44
    color: (qb || codigo) ? Qt.tint(Tema.barraDoApp, Qt.rgba(tinta.r, tinta.g, tinta.b, 0.10)) : Tema.barraDoApp

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Qt.rgba(Tema.contornoVariante.r, Tema.contornoVariante.g, Tema.contornoVariante.b, 0.55)
    }

    Loader {
        id: lugarDoInicio
        sourceComponent: cabecalho.inicio
        active: cabecalho.inicio !== null
        x: 6
        anchors.verticalCenter: parent.verticalCenter
    }
    Icone {
        id: icone
        objectName: "iconeDoCabecalho"
        x: lugarDoInicio.active ? lugarDoInicio.x + lugarDoInicio.width + 4 : 6
        anchors.verticalCenter: parent.verticalCenter
        nome: cabecalho.temProjeto ? "pasta" : "balao"
        cor: Tema.sobreSuperficieVariante
        lado: 17
    }
    Text {
        id: rotulo
        objectName: "tituloDoCabecalho"
        anchors { left: icone.right; leftMargin: 8; right: linhaDasAcoes.left; rightMargin: 4; verticalCenter: parent.verticalCenter }
        text: cabecalho.titulo
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: Tema.sobreSuperficieVariante
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(12.5)
        font.weight: Font.DemiBold
        Accessible.role: cabecalho.tituloTocavel ? Accessible.Button : Accessible.Heading
        Accessible.name: text
        Accessible.onPressAction: if (cabecalho.tituloTocavel) cabecalho.tocouNoTitulo()
        TapHandler {
            enabled: cabecalho.tituloTocavel
            onTapped: cabecalho.tocouNoTitulo()
        }
    }
    Row {
        id: linhaDasAcoes
        objectName: "acoesDoCabecalho"
        anchors { right: parent.right; rightMargin: 2; verticalCenter: parent.verticalCenter }
        spacing: 2
    }
}
