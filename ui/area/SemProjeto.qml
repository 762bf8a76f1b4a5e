import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Area

// The panel without a project: how to open one here or on a server.
Item {
    id: sem
    objectName: "semProjeto"
    property EstadoDoProjetoPainel estado: PainelVazio.estado
    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 360)
        spacing: 14
        Icone {
            anchors.horizontalCenter: parent.horizontalCenter
            nome: "pasta"
            cor: Tema.sobreSuperficieVariante
            lado: 34
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: Idioma.t("Abra um projeto para trabalhar nele: os arquivos aparecem aqui e o terminal já começa dentro da pasta.")
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Botao {
            objectName: "pastaDesteComputador"
            anchors.horizontalCenter: parent.horizontalCenter
            highlighted: true
            text: Idioma.t("Pasta deste computador")
            onClicked: sem.estado.abrirPastaLocal()
        }
        Botao {
            objectName: "pastaNumServidor"
            // Only once the SSH screens can connect the terminal.
            visible: sem.estado.pastaNoServidor
            anchors.horizontalCenter: parent.horizontalCenter
            text: Idioma.t("Pasta num servidor")
            onClicked: sem.estado.abrirPastaRemota()
        }
    }
}
