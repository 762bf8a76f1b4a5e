import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Provedores

// A vendor tool's version line, its update button, progress, error and
// manual step; compact on a provider card, full on the official-account page.
Column {
    id: bloco
    property string runtimeId: ""
    property bool compacto: false
    readonly property var e: AtualizacaoDosProvedores.estado(runtimeId, AtualizacaoDosProvedores.revisao)
    readonly property bool mostrar: runtimeId !== "" && (e.instalada !== "" || e.atualizando)
    objectName: "provedor-bloco-versao-" + runtimeId
    visible: mostrar
    height: mostrar ? implicitHeight : 0
    spacing: 6

    Component.onCompleted: if (runtimeId !== "") AtualizacaoDosProvedores.conferirSeNovo(runtimeId)

    RowLayout {
        width: parent.width
        spacing: 8
        Label {
            objectName: "provedor-versao-" + bloco.runtimeId
            text: bloco.e.nome + " " + bloco.e.instalada
            textFormat: Text.PlainText
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(bloco.compacto ? 12 : 13)
            font.weight: Font.DemiBold
        }
        SeloVexora {
            objectName: "provedor-selo-atualizacao-" + bloco.runtimeId
            visible: !bloco.e.atualizando && bloco.e.disponivel
            rotulo: Idioma.t("Atualização disponível") + " · " + bloco.e.ultima
            cor: "#D97706"
        }
        Label {
            visible: !bloco.e.atualizando && !bloco.e.disponivel && bloco.e.ultima !== ""
            text: "· " + Idioma.t("atualizado")
            color: "#16A34A"
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12)
        }
        Item { Layout.fillWidth: true }
        IndicadorDeEspera {
            visible: bloco.e.atualizando
            running: visible
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            Accessible.name: Idioma.t("Atualizando")
        }
        Botao {
            objectName: "provedor-atualizar-cli-" + bloco.runtimeId
            visible: !bloco.e.atualizando && bloco.e.disponivel
            flat: true
            icone: "atualizar"
            text: Idioma.t("Atualizar provedor")
            Accessible.name: Idioma.t("Atualizar provedor")
            onClicked: AtualizacaoDosProvedores.atualizar(bloco.runtimeId)
        }
    }
    Label {
        objectName: "provedor-linha-" + bloco.runtimeId
        visible: bloco.e.atualizando && bloco.e.linha !== ""
        width: parent.width
        text: bloco.e.linha
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        color: Tema.sobreSuperficieVariante
        font.family: Tema.mono
        font.pixelSize: Tema.tamanho(11.5)
    }
    Label {
        objectName: "provedor-erro-" + bloco.runtimeId
        visible: !bloco.e.atualizando && bloco.e.erro !== ""
        width: parent.width
        text: bloco.e.erro
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: bloco.compacto ? 4 : 8
        elide: Text.ElideRight
        color: Tema.erro
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(12)
    }
    PassoManual {
        visible: !bloco.e.atualizando && bloco.e.passoManual !== ""
        width: parent.width
        comando: bloco.e.passoManual
    }
}
