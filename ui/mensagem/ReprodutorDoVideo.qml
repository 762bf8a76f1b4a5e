import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Mensagem

// A local video as a still frame: its cover with a play mark, behind a blur
// while it is sensitive and not revealed. A tap on a revealed frame opens
// the file in the system's player; nothing plays inside the window.
AbstractButton {
    id: raiz
    property string caminho
    property real proporcao: 16 / 9
    property bool sensivel: false
    property bool revelado: !sensivel
    readonly property string capa: ServicosDaMensagem.capaDoVideo(caminho)
    objectName: "reprodutorDoVideo"
    implicitWidth: 380
    implicitHeight: width / Math.max(0.1, proporcao)
    padding: 0
    onClicked: if (revelado) ServicosDaMensagem.abrirArquivoLocal(caminho)
    Accessible.role: Accessible.Button
    Accessible.name: revelado ? ServicosDaMensagem.t("Abrir no reprodutor") : ServicosDaMensagem.t("Conteúdo sensível")
    Accessible.onPressAction: clicked()
    background: Rectangle { radius: 16; color: Tema.superficieAlta }
    Item {
        id: moldura
        anchors.fill: parent
        clip: true
        Item {
            id: conteudo
            anchors.fill: parent
            Rectangle { anchors.fill: parent; color: Tema.superficieAlta }
            Image {
                objectName: "capaDoVideo"
                anchors.fill: parent
                // The cover is looked for on each build: the client may
                // have just written it.
                visible: ServicosDaMensagem.existe(raiz.capa) && status === Image.Ready
                source: ServicosDaMensagem.existe(raiz.capa) ? "file:" + raiz.capa : ""
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                cache: false
            }
            Rectangle {
                anchors.centerIn: parent
                width: 52; height: 52; radius: 26
                color: Qt.rgba(0, 0, 0, 0.45)
                Icone { anchors.centerIn: parent; anchors.horizontalCenterOffset: 1; nome: "reproduzir"; cor: "white"; lado: 28 }
            }
        }
        Desfoque {
            anchors.fill: conteudo
            visible: !raiz.revelado
            fonte: conteudo
            desvio: 24
        }
        Botao {
            objectName: "revelarVideo"
            anchors.centerIn: parent
            visible: !raiz.revelado
            icone: "olho"
            text: ServicosDaMensagem.t("Toque para ver")
            font.pixelSize: 12
            Accessible.name: ServicosDaMensagem.t("Toque para ver")
            onClicked: raiz.revelado = true
        }
    }
}
