import QtQuick
import QtQuick.Controls
import Vexora.Comum

// The final summary: four tiles, the turn's criteria, evidence, pending
// items and commands, the project's Git status and the publishing panel.
AreaDeRolagem {
    id: resumo
    objectName: "resumoDaRevisao"
    property var revisao: null
    property Item camada: resumo
    contentWidth: availableWidth
    clip: true
    Column {
        width: resumo.availableWidth
        spacing: 14
        Flow {
            width: parent.width
            spacing: 10
            Repeater {
                model: resumo.revisao ? resumo.revisao.metricas : []
                delegate: Rectangle {
                    required property var modelData
                    objectName: "metrica-" + modelData.rotulo
                    width: 150; height: 72; radius: 12
                    color: Tema.superficieAlta
                    Accessible.role: Accessible.StaticText
                    Accessible.name: Idioma.t(modelData.rotulo) + ": " + modelData.valor
                    Column {
                        anchors.centerIn: parent
                        Label { anchors.horizontalCenter: parent.horizontalCenter; text: modelData.valor; font.pixelSize: Tema.tamanho(24); font.bold: true; color: Tema.sobreSuperficie; Accessible.ignored: true }
                        Label { anchors.horizontalCenter: parent.horizontalCenter; text: Idioma.t(modelData.rotulo); font.pixelSize: Tema.tamanho(12); color: Tema.sobreSuperficieVariante; Accessible.ignored: true }
                    }
                }
            }
        }
        Repeater {
            model: resumo.revisao ? resumo.revisao.secoes : []
            delegate: Column {
                required property var modelData
                objectName: "secao-" + modelData.titulo
                width: resumo.availableWidth
                spacing: 4
                Text { font.family: Tema.familia; text: Idioma.t(modelData.titulo); font.bold: true; color: Tema.sobreSuperficie; Accessible.role: Accessible.Heading; Accessible.name: text }
                Repeater {
                    model: modelData.itens
                    delegate: Label {
                        required property string modelData
                        width: resumo.availableWidth
                        wrapMode: Text.Wrap
                        text: "• " + modelData
                        textFormat: Text.PlainText
                        color: Tema.sobreSuperficie
                        Accessible.role: Accessible.StaticText
                        Accessible.name: modelData
                    }
                }
            }
        }
        Column {
            objectName: "estadoDoGit"
            visible: resumo.revisao && resumo.revisao.estadoGit !== ""
            width: parent.width
            spacing: 4
            Text { font.family: Tema.familia; text: Idioma.t("Estado do Git"); font.bold: true; color: Tema.sobreSuperficie; Accessible.role: Accessible.Heading; Accessible.name: text }
            TextEdit {
                width: parent.width
                text: resumo.revisao ? resumo.revisao.estadoGit : ""
                readOnly: true; selectByMouse: true; wrapMode: TextEdit.WrapAnywhere; textFormat: TextEdit.PlainText
                font.family: Tema.mono; font.pixelSize: Tema.tamanho(12); color: Tema.sobreSuperficie
                Accessible.role: Accessible.StaticText; Accessible.name: text
            }
        }
        PainelDoGit {
            width: parent.width
            fluxo: resumo.revisao ? resumo.revisao.git : null
            camada: resumo.camada
        }
    }
}
