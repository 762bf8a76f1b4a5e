import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Admin

// "Avisos enviados": the notices sent to everyone, how many read each, and
// the take-down after a question.
Rectangle {
    id: pagina
    objectName: "AvisosGlobaisPage"
    color: Tema.fundo
    readonly property AvisosGlobaisState estado: vm
    function focar() { atualizar.forceActiveFocus() }

    AvisosGlobaisState {
        id: vm
        onBarra: (texto) => barra.mostrar(texto)
    }

    Item {
        id: miolo
        width: Math.min(pagina.width, 720) - 32
        x: (pagina.width - width) / 2
        height: pagina.height
        Item {
            id: topo
            width: parent.width
            height: 56
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: Idioma.t("Avisos enviados")
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(22)
                font.weight: Font.Black
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            BotaoDeFerramenta {
                id: atualizar
                objectName: "avisos-atualizar"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                icone: "atualizar"
                dica: Idioma.t("Atualizar")
                Accessible.name: dica
                onClicked: vm.carregar()
            }
        }
        IndicadorDeEspera {
            anchors.centerIn: parent
            running: vm.carregando
            visible: running
            Accessible.name: Idioma.t("Carregando")
        }
        Text {
            objectName: "avisos-erro"
            anchors.centerIn: parent
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            visible: !vm.carregando && vm.erro !== ""
            text: vm.erro
            textFormat: Text.PlainText
            color: Tema.erro
            font.family: Tema.familia
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        Label {
            objectName: "avisos-vazio"
            anchors.centerIn: parent
            visible: !vm.carregando && vm.erro === "" && vm.avisos.length === 0
            text: Idioma.t("Nenhum aviso geral foi enviado ainda.")
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        ListView {
            id: lista
            objectName: "avisos-lista"
            anchors { top: topo.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
            visible: !vm.carregando && vm.erro === ""
            clip: true
            spacing: 8
            bottomMargin: 16
            ScrollBar.vertical: BarraDeRolagem {}
            model: vm.avisos
            delegate: Rectangle {
                id: cartao
                required property var modelData
                required property int index
                objectName: "aviso-" + index
                width: lista.width // qmllint disable unqualified
                implicitHeight: conteudo.implicitHeight + 24
                radius: Tema.raioDoCartao
                color: Tema.superficie
                border.color: Tema.contornoVariante
                Accessible.role: Accessible.ListItem
                Accessible.name: (modelData.titulo || "") + ". " + modelData.texto
                Accessible.description: modelData.linha
                Column {
                    id: conteudo
                    x: 14
                    y: 12
                    width: parent.width - 28 - apagar.width - 8
                    spacing: 4
                    Label { width: parent.width; text: cartao.modelData.titulo; visible: text !== ""; textFormat: Text.PlainText; wrapMode: Text.Wrap; color: Tema.sobreSuperficie; font.family: Tema.familia; font.weight: Font.Bold; Accessible.ignored: true }
                    Label { width: parent.width; text: cartao.modelData.texto; textFormat: Text.PlainText; wrapMode: Text.Wrap; lineHeight: 1.4; maximumLineCount: 40; elide: Text.ElideRight; color: Tema.sobreSuperficie; font.family: Tema.familia; Accessible.ignored: true }
                    Label { objectName: "aviso-linha"; width: parent.width; text: cartao.modelData.linha; color: Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(11); Accessible.ignored: true }
                }
                BotaoDeFerramenta {
                    id: apagar
                    objectName: "aviso-apagar"
                    anchors { right: parent.right; rightMargin: 8; top: parent.top; topMargin: 8 }
                    icone: "lixeira"
                    palette.buttonText: Tema.erro
                    dica: Idioma.t("Tirar do ar")
                    Accessible.name: dica
                    onClicked: {
                        const id = cartao.modelData.id
                        const c = confirmacaoSob.popup() as ConfirmacaoAdmin
                        c.rotuloDoSim = Idioma.t("Tirar do ar")
                        c.perguntar(Idioma.t("Tirar este aviso do ar?"),
                                    Idioma.t("Ele sai da caixa de todo mundo, inclusive de quem ainda não leu."), true,
                                    () => vm.apagar(id))
                    }
                }
            }
        }
    }
    SobDemanda {
        id: confirmacaoSob
        sourceComponent: Component { ConfirmacaoAdmin { objectName: "avisos-confirmacao" } }
    }
    BarraPassageira {
        id: barra
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 24 }
    }
}
