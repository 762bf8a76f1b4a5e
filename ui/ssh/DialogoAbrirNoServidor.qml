import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Ssh

// "Abrir projeto em user@host": the project's folder on the server just
// connected to, typed or picked over SFTP.
PainelDoSsh {
    id: painel
    objectName: "dialogoAbrirNoServidor"
    readonly property var dados: TelasDoSsh.dadosDe(pedido)
    title: Idioma.t("Abrir projeto em") + " " + (dados.usuario || "") + "@" + (dados.host || "")
    larguraPedida: 520
    alturaPedida: 250
    focoInicial: campo

    Connections {
        target: TelasDoSsh
        function onPastaDoServidor(p, caminho) { if (p === painel.pedido) campo.text = caminho }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 6
        Label {
            id: rotulo
            text: Idioma.t("Caminho da pasta")
            color: Tema.sobreSuperficieVariante
            font.pixelSize: Tema.tamanho(12)
            Accessible.ignored: true
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 4
            CampoDeTexto {
                id: campo
                objectName: "servidor-caminho"
                Layout.fillWidth: true
                text: painel.dados.caminho || ""
                font.family: Tema.mono
                selectByMouse: true
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                Accessible.name: rotulo.text
                onAccepted: painel.responder(text)
            }
            BotaoDeFerramenta {
                objectName: "servidor-procurar"
                icone: "pasta"
                dica: Idioma.t("Procurar no servidor")
                Accessible.name: Idioma.t("Procurar no servidor")
                onClicked: TelasDoSsh.procurarNoServidor(painel.pedido, campo.text)
            }
        }
    }
    footer: RowLayout {
        Item { Layout.fillWidth: true }
        Botao {
            objectName: "servidor-cancelar"
            Layout.bottomMargin: 16
            flat: true
            text: Idioma.t("Cancelar")
            onClicked: painel.responder(undefined)
        }
        Botao {
            objectName: "servidor-abrir"
            Layout.rightMargin: 20
            Layout.bottomMargin: 16
            highlighted: true
            text: Idioma.t("Abrir")
            onClicked: painel.responder(campo.text)
        }
    }
}
