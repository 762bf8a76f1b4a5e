import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Extensoes

// How a WhatsApp Business number connects: through the phone app's official
// coexistence, or with the person's own API credentials.
PerguntaDaConexao {
    id: d
    objectName: "whatsapp-modo"
    width: Math.min(470, (parent ? parent.width : 470) - 32)
    title: Idioma.t("Como você usa o WhatsApp Business?")
    focoInicial: coexistencia

    function abrir(v) { abrirPergunta(v) }

    component Escolha: LinhaVexora {
        id: escolha
        property string icone: ""
        property string titulo: ""
        property string texto: ""
        width: parent ? parent.width : 0
        height: Math.max(64, colunaDaEscolha.implicitHeight + 20)
        Accessible.name: titulo
        Accessible.description: texto
        Accessible.onPressAction: clicked()
        background: Rectangle { radius: 10; color: escolha.down ? Tema.foco : escolha.hovered || escolha.visualFocus ? Tema.pairar : "transparent" }
        contentItem: Item { // qmllint disable deferred-property-id
            Icone {
                id: iconeDaEscolha
                anchors.verticalCenter: parent.verticalCenter
                width: 28
                nome: escolha.icone
                cor: Tema.primaria
                lado: 20
            }
            Column {
                id: colunaDaEscolha
                anchors { left: iconeDaEscolha.right; leftMargin: 8; right: seta.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                spacing: 2
                Texto { width: parent.width; text: escolha.titulo; negrito: true; Accessible.ignored: true }
                Texto { width: parent.width; text: escolha.texto; fraco: true; tamanho: 12; Accessible.ignored: true }
            }
            Label {
                id: seta
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                text: "\u203A"
                color: Tema.sobreSuperficieVariante
                font.pixelSize: 20
                Accessible.ignored: true
            }
        }
    }

    Column {
        width: d.availableWidth
        spacing: 4
        Escolha {
            id: coexistencia
            objectName: "whatsapp-modo-coexistencia"
            icone: "celular"
            titulo: Idioma.t("Uso no aplicativo do celular")
            texto: Idioma.t("Mantenha o mesmo número funcionando no WhatsApp Business e conecte o Vexora pela Coexistência oficial da Meta.")
            onClicked: d.responder("coexistencia")
        }
        Rectangle { width: parent.width; height: 1; color: Tema.contornoVariante }
        Escolha {
            objectName: "whatsapp-modo-api"
            icone: "nuvem"
            titulo: Idioma.t("Já tenho a API da Meta")
            texto: Idioma.t("Informe número, Phone Number ID e token permanente da sua própria conta do WhatsApp Business.")
            onClicked: d.responder("api")
        }
    }
    footer: BotoesDoDialogo {
        Botao {
            objectName: "whatsapp-modo-cancelar"
            text: Idioma.t("Cancelar")
            onClicked: d.close()
        }
    }
}
