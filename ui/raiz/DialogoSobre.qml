import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Raiz

// The about dialog: icon, version and what the app is.
DialogoVexora {
    id: sobre
    anchors.centerIn: parent
    objectName: "sobreVexora"
    width: 420
    title: "Zade Vexora IA"
    focoInicial: fechar
    closePolicy: Popup.CloseOnEscape
    contentItem: Row {
        spacing: 14
        Image {
            source: "image://vexora/icone"
            width: 42
            height: 42
            sourceSize.width: 84
            sourceSize.height: 84
            Accessible.ignored: true
        }
        Column {
            spacing: 4
            Label {
                objectName: "versaoNoSobre"
                text: "v" + ControleDaTela.versao
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(14)
                Accessible.name: Idioma.t("Versão") + " " + ControleDaTela.versao
            }
            Label {
                width: sobre.availableWidth - 56
                wrapMode: Text.Wrap
                text: Idioma.t("Seu espaço de conversa, código e ferramentas de IA.")
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12.5)
            }
        }
    }
    footer: BotoesDoDialogo {
        Botao {
            id: fechar
            objectName: "fecharSobre"
            flat: true
            text: Idioma.t("Fechar")
            onClicked: sobre.close()
        }
    }
}
