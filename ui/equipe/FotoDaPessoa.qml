import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Equipe

// A person's, room's or team's round picture: the service's photo when it
// loads, otherwise a disc in the id's colour with the initial (or an icon).
// The previous photo stays while a new one loads.
Item {
    id: foto
    property string nome: ""
    property string caminho: ""
    property string semente: ""
    property real tamanho: 40
    property bool online: false
    // A name of the icon set, or a short text such as "#".
    property string icone: ""
    readonly property bool _doConjunto: icone !== "" && ConjuntoDeIcones.tem(icone)
    width: tamanho
    height: tamanho
    Accessible.ignored: true

    readonly property color _cor: FotosDaEquipe.corDe(semente !== "" ? semente : nome)
    readonly property string _desejada: FotosDaEquipe.versao >= 0 ? FotosDaEquipe.endereco(caminho) : ""
    property string _mostrada: ""
    on_DesejadaChanged: if (_desejada === "") _mostrada = ""
    readonly property int _lido: Math.round(tamanho * 3)

    Rectangle {
        objectName: "foto-disco"
        anchors.fill: parent
        radius: width / 2
        color: Qt.rgba(foto._cor.r, foto._cor.g, foto._cor.b, 0.18)
        visible: !atual.visible
        Label {
            anchors.centerIn: parent
            visible: !foto._doConjunto
            text: foto.icone !== "" ? foto.icone : FotosDaEquipe.inicial(foto.nome)
            textFormat: Text.PlainText
            color: foto._cor
            font.family: Tema.familia
            font.bold: foto.icone === ""
            font.pixelSize: Math.max(1, foto.tamanho * (foto.icone !== "" ? 0.55 : 0.44))
            Accessible.ignored: true
        }
        Icone {
            anchors.centerIn: parent
            visible: foto._doConjunto
            nome: foto._doConjunto ? foto.icone : ""
            lado: Math.max(1, Math.round(foto.tamanho * 0.55))
            cor: foto._cor
        }
    }
    // The provider hands the photo already cut round.
    Image {
        id: atual
        objectName: "foto-imagem"
        anchors.fill: parent
        source: foto._mostrada
        sourceSize.width: foto._lido
        sourceSize.height: foto._lido
        asynchronous: true
        visible: foto._mostrada !== "" && status === Image.Ready
    }
    // The next photo loads out of sight; the shown one changes once it is in.
    Image {
        visible: false
        source: foto._desejada
        sourceSize.width: foto._lido
        sourceSize.height: foto._lido
        asynchronous: true
        onStatusChanged: {
            if (status === Image.Ready) foto._mostrada = foto._desejada
            else if (status === Image.Error) foto._mostrada = ""
        }
    }
    Rectangle {
        objectName: "foto-online"
        visible: foto.online
        readonly property real lado: Math.min(14, Math.max(8, foto.tamanho * 0.3))
        width: lado
        height: lado
        radius: lado / 2
        color: "#22C55E"
        border.width: 2
        border.color: Tema.superficie
        x: foto.width - lado + 1
        y: foto.height - lado + 1
    }
}
