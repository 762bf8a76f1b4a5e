import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Mensagem

// The page of an attached document: exactly the text the AI received from
// it, or that the app could not read it.
Rectangle {
    id: pagina
    property var parte: ({})
    signal fechar()
    objectName: "visualizadorDoc"
    color: Tema.fundo
    ModeloDoDocumento { id: modelo; parte: pagina.parte }
    Keys.onEscapePressed: pagina.fechar()
    function focarInicio() { voltar.forceActiveFocus() }
    Rectangle {
        id: barra
        width: parent.width
        height: 54
        color: Tema.superficie
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Tema.contornoVariante }
        BotaoDeIcone {
            id: voltar
            objectName: "documento-voltar"
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            icone: "voltar"
            rotulo: ServicosDaMensagem.t("Voltar")
            onClicked: pagina.fechar()
        }
        Column {
            anchors.left: voltar.right
            anchors.leftMargin: 8
            anchors.right: fora.left
            anchors.verticalCenter: parent.verticalCenter
            Text {
                objectName: "documento-nome"
                width: parent.width
                text: modelo.nome
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 15
                color: Tema.sobreSuperficie
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                text: modelo.segundaLinha
                font.pixelSize: 12
                color: Tema.sobreSuperficieVariante
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        BotaoDeIcone {
            id: fora
            objectName: "documento-abrirFora"
            visible: (pagina.parte.caminho || "").length > 0
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            icone: "abrirFora"
            rotulo: ServicosDaMensagem.t("Abrir fora do app")
            onClicked: modelo.abrirFora()
        }
    }
    IndicadorDeEspera { anchors.centerIn: parent; visible: modelo.carregando; running: visible }
    Flickable {
        id: rolagem
        visible: !modelo.carregando && modelo.temTexto
        anchors { top: barra.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        contentHeight: corpo.implicitHeight + 44
        clip: true
        ScrollBar.vertical: BarraDeRolagem {}
        Column {
            id: corpo
            x: Math.max(16, (rolagem.width - 1180) / 2)
            y: 12
            width: Math.min(1180, rolagem.width - 32)
            spacing: 10
            Text {
                text: ServicosDaMensagem.t("É este o texto que a IA recebeu deste arquivo.")
                font.pixelSize: 12
                color: Tema.sobreSuperficieVariante
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            TextEdit {
                objectName: "documento-texto"
                width: parent.width
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                text: modelo.texto
                font.pixelSize: 14
                color: Tema.sobreSuperficie
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
    Column {
        visible: !modelo.carregando && !modelo.temTexto
        anchors.centerIn: parent
        width: Math.min(parent.width - 56, 460)
        spacing: 10
        Icone { anchors.horizontalCenter: parent.horizontalCenter; nome: "bloqueio"; cor: Tema.sobreSuperficieVariante; lado: 40 }
        Text {
            objectName: "documento-falha"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: ServicosDaMensagem.t("O app não conseguiu ler este arquivo")
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Tema.sobreSuperficie
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            visible: (pagina.parte.motivo || "").length > 0
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: ServicosDaMensagem.t(pagina.parte.motivo || "")
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Tema.sobreSuperficie
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: ServicosDaMensagem.t("A IA não enxerga o conteúdo dele — só o nome do arquivo.")
            font.pixelSize: 13
            color: Tema.sobreSuperficieVariante
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
