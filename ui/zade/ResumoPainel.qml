import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Zade

// A side view of one conversation: the points dealt with, the web sources
// its answers cited and the images sent in it.
Rectangle {
    id: painel
    objectName: "ResumoPainel"
    property string conversaId: ""
    color: Tema.superficie
    ResumoDaConversa { id: vm; conversaId: painel.conversaId }

    component Titulo: Text {
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(10.5)
        font.weight: Font.ExtraBold
        font.letterSpacing: 1.2
        font.capitalization: Font.AllUppercase
        color: Tema.sobreSuperficieVariante
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    component Mudo: Label {
        width: parent ? parent.width : 200
        wrapMode: Text.Wrap
        color: Tema.sobreSuperficieVariante
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(12)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Mudo {
        objectName: "resumo-vazio"
        visible: vm.semMensagens
        anchors.centerIn: parent
        width: parent.width - 32
        horizontalAlignment: Text.AlignHCenter
        text: Idioma.t("Comece a conversar e o resumo aparece aqui.")
    }
    Flickable {
        visible: !vm.semMensagens
        anchors { fill: parent; margins: 16 }
        contentHeight: coluna.implicitHeight
        clip: true
        ScrollBar.vertical: BarraDeRolagem {}
        Column {
            id: coluna
            width: parent.width
            spacing: 10
            Titulo { text: Idioma.t("Pontos da conversa") }
            BarraDeProgresso { visible: vm.emCurso; indeterminate: true; width: parent.width; Accessible.name: Idioma.t("Resumindo") }
            TextEdit {
                objectName: "resumo-texto"
                visible: !vm.emCurso && vm.resumo !== ""
                width: parent.width
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                text: vm.resumo
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Mudo { visible: !vm.emCurso && vm.resumo === ""; text: Idioma.t("O resumo será criado automaticamente ao concluir a resposta.") }
            Titulo { objectName: "resumo-titulo-fontes"; text: Idioma.t("Fontes da internet") + " (" + vm.fontes.length + ")" }
            Repeater {
                model: vm.fontes
                // Each opens its page outside the program: a link.
                delegate: LinhaDeLink {
                    required property var modelData
                    required property int index
                    objectName: "resumo-fonte-" + index
                    width: coluna.width
                    implicitHeight: Math.max(40, conteudoDaFonte.implicitHeight + topPadding + bottomPadding)
                    radius: 8
                    enabled: modelData.abre
                    text: modelData.titulo + ", " + modelData.host
                    onClicked: vm.abrirFonte(index)
                    id: fonte
                    Row {
                        id: conteudoDaFonte
                        x: fonte.leftPadding
                        y: fonte.topPadding
                        spacing: 8
                        Icone { nome: "elo"; lado: 16; cor: Tema.sobreSuperficieVariante }
                        Column {
                            width: coluna.width - 40
                            Label { width: parent.width; text: fonte.modelData.titulo; maximumLineCount: 2; wrapMode: Text.Wrap; elide: Text.ElideRight; textFormat: Text.PlainText; font.family: Tema.familia; font.weight: Font.DemiBold; color: Tema.sobreSuperficie; Accessible.ignored: true }
                            Label { width: parent.width; text: fonte.modelData.host; elide: Text.ElideRight; textFormat: Text.PlainText; font.family: Tema.familia; font.pixelSize: Tema.tamanho(11); color: Tema.sobreSuperficieVariante; Accessible.ignored: true }
                        }
                    }
                }
            }
            Mudo { visible: vm.fontes.length === 0; text: Idioma.t("Nenhuma. Ligue a busca na internet para a IA trazer links.") }
            Titulo { objectName: "resumo-titulo-imagens"; text: Idioma.t("Arquivos e imagens") + " (" + vm.imagens.length + ")" }
            Flow {
                width: parent.width
                spacing: 7
                Repeater {
                    model: vm.imagens
                    delegate: AbstractButton {
                        id: miniatura
                        required property string modelData
                        required property int index
                        // A sensitive picture is seen only in the lightbox, behind its own button.
                        readonly property bool sensivel: vm.sensiveis[index] === true
                        objectName: "resumo-imagem-" + index
                        width: 62; height: 62
                        padding: 0
                        Accessible.role: Accessible.Button
                        Accessible.name: sensivel ? Idioma.t("Abrir imagem sensível") : Idioma.t("Abrir imagem")
                        Accessible.onPressAction: clicked()
                        onClicked: vm.abrirImagem(index)
                        background: Rectangle {
                            radius: 8
                            color: "#9CA3AF"
                            border.width: miniatura.visualFocus || miniatura.hovered ? 2 : 0
                            border.color: Tema.primaria
                        }
                        // A child rather than the content item: that one is deferred,
                        // and the mark below reads the picture's state by its id.
                        Item {
                            anchors.fill: parent
                            clip: true
                            Image { id: foto; objectName: "resumo-foto-" + miniatura.index; anchors.fill: parent; anchors.margins: 2; visible: !miniatura.sensivel; source: miniatura.sensivel ? "" : "file://" + miniatura.modelData; fillMode: Image.PreserveAspectCrop; sourceSize.width: 124; sourceSize.height: 124; asynchronous: true }
                            Icone { anchors.centerIn: parent; visible: miniatura.sensivel || foto.status === Image.Error; nome: miniatura.sensivel ? "olhoFechado" : "fechar"; cor: "white"; lado: 18 }
                        }
                    }
                }
            }
            Mudo { visible: vm.imagens.length === 0; text: Idioma.t("Nada enviado nesta conversa.") }
        }
    }
}
