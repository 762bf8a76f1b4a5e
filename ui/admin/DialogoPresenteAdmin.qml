import QtQuick
import QtQuick.Controls
import Vexora.Comum

// The gift form: quantity and validity side by side, the reason under them
// (500 characters, counted). "Continuar" gives the three texts trimmed.
DialogoVexora {
    id: dialogo
    objectName: "admin-presente-dialogo"
    property string nota: ""
    signal continuar(string quantidade, string validade, string motivo)
    icone: "presente"
    corDoIcone: Tema.primaria
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    width: Math.min(480, (Overlay.overlay ? Overlay.overlay.width : 480) - 32)
    focoInicial: quantidade
    Column {
        width: parent ? parent.width : 0
        spacing: 10
        Label {
            visible: dialogo.nota !== ""
            width: parent.width
            wrapMode: Text.Wrap
            text: dialogo.nota
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Row {
            width: parent.width
            spacing: 10
            Column {
                width: (parent.width - 10) / 2
                spacing: 4
                Label { text: Idioma.t("Quantidade de redefinições"); color: Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12); Accessible.ignored: true }
                CampoDeTexto {
                    id: quantidade
                    objectName: "admin-presente-quantidade"
                    width: parent.width
                    inputMethodHints: Qt.ImhDigitsOnly
                    placeholderText: Idioma.t("Quantidade de redefinições")
                    Accessible.name: Idioma.t("Quantidade de redefinições")
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                }
            }
            Column {
                width: (parent.width - 10) / 2
                spacing: 4
                Label { text: Idioma.t("Validade em dias"); color: Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12); Accessible.ignored: true }
                CampoDeTexto {
                    id: validade
                    objectName: "admin-presente-validade"
                    width: parent.width
                    inputMethodHints: Qt.ImhDigitsOnly
                    placeholderText: Idioma.t("Validade em dias")
                    Accessible.name: Idioma.t("Validade em dias")
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                }
            }
        }
        Label { text: Idioma.t("Motivo do presente"); color: Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12); Accessible.ignored: true }
        CampoDeTexto {
            id: motivo
            objectName: "admin-presente-motivo"
            width: parent.width
            maximumLength: 500
            placeholderText: Idioma.t("Motivo do presente")
            Accessible.name: Idioma.t("Motivo do presente")
            color: Tema.sobreSuperficie
            font.family: Tema.familia
        }
        Label {
            anchors.right: parent.right
            text: motivo.length + "/500"
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(11)
            Accessible.ignored: true
        }
    }
    footer: BotoesDoDialogo {
        Botao {
            objectName: "admin-presente-continuar"
            text: Idioma.t("Continuar")
            highlighted: true
            onClicked: {
                const q = quantidade.text.trim(), v = validade.text.trim(), m = motivo.text.trim()
                dialogo.close()
                dialogo.continuar(q, v, m)
            }
        }
        Botao {
            objectName: "admin-presente-cancelar"
            text: Idioma.t("Cancelar")
            onClicked: dialogo.close()
        }
    }
    // Every opening starts from the same texts.
    onAboutToShow: {
        quantidade.text = "1"
        validade.text = "30"
        motivo.text = Idioma.t("Presente da Quimbo")
    }
}
