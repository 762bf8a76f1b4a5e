import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Ssh

// "Pasta de outro aparelho meu": the devices on this network that share a
// folder; a row asks for its code and pairs.
PainelDoSsh {
    id: painel
    objectName: "painelProcurando"
    title: Idioma.t("Pasta de outro aparelho meu")
    larguraPedida: 460
    alturaPedida: 480
    focoInicial: lista

    EstadoDaProcura {
        id: vm
        pedido: painel.pedido
    }

    header: RowLayout {
        spacing: 8
        Text {
            objectName: "tituloDoDialogo"
            Layout.leftMargin: 20
            Layout.topMargin: 16
            Layout.fillWidth: true
            text: painel.title
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(18)
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        BotaoDeFerramenta {
            objectName: "procurando-de-novo"
            Layout.rightMargin: 12
            Layout.topMargin: 12
            enabled: !vm.ocupado
            icone: "atualizar"
            dica: Idioma.t("Procurar de novo")
            Accessible.name: Idioma.t("Procurar de novo")
            onClicked: vm.procurar()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: Idioma.t("No mesmo wi-fi. Os arquivos vão direto de um aparelho ao outro.")
            color: Tema.sobreSuperficieVariante
            font.pixelSize: Tema.tamanho(12)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Rectangle {
            visible: vm.erro !== ""
            Layout.fillWidth: true
            Layout.preferredHeight: textoDoErro.implicitHeight + 16
            radius: 10
            color: Qt.rgba(Tema.erro.r, Tema.erro.g, Tema.erro.b, 0.14)
            Text {
                font.family: Tema.familia
                id: textoDoErro
                objectName: "procurando-erro"
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 10 }
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: vm.erro
                color: Tema.erro
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
        }
        IndicadorDeEspera { visible: vm.ocupado; running: visible; Layout.alignment: Qt.AlignHCenter }
        Label {
            objectName: "procurando-vazio"
            visible: !vm.ocupado && vm.aparelhos.length === 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            text: Idioma.t("Nenhum aparelho está compartilhando pasta agora.") + "\n\n"
                  + Idioma.t("No outro aparelho: abra a pasta, toque nos três pontos dela e escolha ")
                  + "\"" + Idioma.t("Abrir nos meus aparelhos") + "\"."
            color: Tema.sobreSuperficieVariante
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        ListView {
            id: lista
            objectName: "procurando-lista"
            visible: vm.aparelhos.length > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            activeFocusOnTab: true
            keyNavigationEnabled: true
            model: vm.aparelhos
            Accessible.role: Accessible.List
            Accessible.name: Idioma.t("Aparelhos")
            delegate: LinhaVexora {
                required property var modelData
                required property int index
                objectName: "procurando-aparelho-" + index
                width: ListView.view.width
                enabled: !vm.ocupado
                highlighted: ListView.isCurrentItem && lista.activeFocus
                Accessible.name: modelData.nome + ", " + modelData.subtitulo
                Accessible.onPressAction: clicked()
                onClicked: codigo.perguntar(index, modelData.nome)
                contentItem: RowLayout {
                    spacing: 10
                    Icone { nome: "computador"; cor: Tema.sobreSuperficieVariante; lado: 18 }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label { Layout.fillWidth: true; text: modelData.nome; elide: Text.ElideRight; color: Tema.sobreSuperficie; Accessible.ignored: true }
                        Label {
                            Layout.fillWidth: true
                            text: modelData.subtitulo
                            elide: Text.ElideRight
                            color: Tema.sobreSuperficieVariante
                            font.pixelSize: Tema.tamanho(11)
                            Accessible.ignored: true
                        }
                    }
                    Icone { nome: "avancar"; cor: Tema.sobreSuperficieVariante; lado: 16 }
                }
            }
            Keys.onReturnPressed: if (currentIndex >= 0 && !vm.ocupado) codigo.perguntar(currentIndex, vm.aparelhos[currentIndex].nome)
        }
    }

    footer: RowLayout {
        Item { Layout.fillWidth: true }
        Botao {
            objectName: "procurando-fechar"
            Layout.rightMargin: 20
            Layout.bottomMargin: 16
            flat: true
            text: Idioma.t("Cancelar")
            onClicked: vm.fechar()
        }
    }

    DialogoDoCodigo {
        id: codigo
        onConfirmado: (indice, texto) => vm.parear(indice, texto)
    }
}
