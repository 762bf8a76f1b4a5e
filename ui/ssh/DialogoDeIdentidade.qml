import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Ssh

// The server's host key, the first time ("Primeira vez neste servidor") or
// when it changed ("A identidade deste servidor mudou"). A changed key
// closes only through its buttons.
PainelDoSsh {
    id: dialogo
    objectName: "dialogoDeIdentidade"
    readonly property var dados: TelasDoSsh.dadosDe(pedido)
    readonly property bool novo: dados.novo === true
    larguraPedida: 520
    // As tall as what it says, up to 560: the first-time question is short.
    alturaPedida: Math.min(560, Math.ceil(coluna.implicitHeight) + implicitHeaderHeight + implicitFooterHeight
                                + topPadding + bottomPadding + spacing * 2)
    title: novo ? Idioma.t("Primeira vez neste servidor") : Idioma.t("A identidade deste servidor mudou")
    icone: novo ? "escudo" : "escudoFora"
    corDoIcone: novo ? Tema.primaria : Tema.erro
    closePolicy: novo ? Popup.CloseOnEscape | Popup.CloseOnPressOutside : Popup.NoAutoClose
    focoInicial: recusar

    component Linha: RowLayout {
        id: linha
        property string rotulo
        property string valor
        property color cor: Tema.sobreSuperficie
        property bool copiavel: false
        Layout.fillWidth: true
        spacing: 8
        Label {
            Layout.preferredWidth: 96
            Layout.alignment: Qt.AlignTop
            text: linha.rotulo
            color: Tema.sobreSuperficieVariante
            font.pixelSize: Tema.tamanho(12)
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }
        TextEdit {
            Layout.fillWidth: true
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            textFormat: TextEdit.PlainText
            text: linha.valor
            color: linha.cor
            font.family: Tema.mono
            font.pixelSize: Tema.tamanho(12)
            activeFocusOnTab: false
            Accessible.role: Accessible.StaticText
            Accessible.name: linha.rotulo + ": " + linha.valor
        }
        BotaoDeFerramenta {
            visible: linha.copiavel
            icone: "copiar"
            dica: Idioma.t("Copiar")
            Accessible.name: Idioma.t("Copiar") + " " + linha.rotulo
            onClicked: TelasDoSsh.copiar(linha.valor)
        }
    }

    Flickable {
        anchors.fill: parent
        clip: true
        contentHeight: coluna.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: BarraDeRolagem {}
        ColumnLayout {
            id: coluna
            width: parent.width
            spacing: 10
            Label {
                objectName: "identidade-texto"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                color: Tema.sobreSuperficie
                text: dialogo.novo
                      ? Idioma.t("Guardo a impressão digital dele agora e confiro nas próximas vezes. Se um dia ela mudar, eu aviso.")
                      : Idioma.t("Ou ele foi reinstalado, ou tem alguém no meio do caminho se passando por ele. Se você não reinstalou este servidor agora, não conecte: a senha que você digitar vai para quem estiver do outro lado.")
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Linha { rotulo: Idioma.t("Servidor"); valor: dialogo.dados.servidor || "" }
            Linha { rotulo: Idioma.t("Tipo de chave"); valor: dialogo.dados.tipo || "" }
            Linha {
                visible: !dialogo.novo && (dialogo.dados.anterior || "") !== ""
                rotulo: Idioma.t("Era")
                valor: dialogo.dados.anterior || ""
                cor: Tema.sobreSuperficieVariante
            }
            Linha {
                objectName: "identidade-impressao"
                rotulo: dialogo.novo ? Idioma.t("Impressão digital") : Idioma.t("Agora é")
                valor: dialogo.dados.impressao || ""
                cor: dialogo.novo ? Tema.sobreSuperficie : Tema.erro
                copiavel: true
            }
            Label {
                Layout.fillWidth: true
                wrapMode: Text.WrapAnywhere
                text: Idioma.t("Para conferir, rode no servidor: ssh-keygen -lf /etc/ssh/ssh_host_ed25519_key.pub")
                color: Tema.sobreSuperficieVariante
                font.family: Tema.mono
                font.pixelSize: Tema.tamanho(11)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        Botao {
            id: recusar
            objectName: "identidade-recusar"
            Layout.bottomMargin: 16
            flat: true
            text: dialogo.novo ? Idioma.t("Cancelar") : Idioma.t("Não conectar")
            onClicked: dialogo.responder(false)
        }
        Botao {
            objectName: "identidade-aceitar"
            Layout.rightMargin: 20
            Layout.bottomMargin: 16
            highlighted: dialogo.novo
            perigo: !dialogo.novo
            text: dialogo.novo ? Idioma.t("Conectar e lembrar") : Idioma.t("Eu reinstalei, confio")
            onClicked: dialogo.responder(true)
        }
    }
}
