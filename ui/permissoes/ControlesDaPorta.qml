import QtQuick
import QtQuick.Controls
import Vexora.Comum

// One gate: its label, its description and the three values.
Column {
    id: controles
    // {id, nome, descricao, valor} of the gate.
    property var porta: ({ id: "", nome: "", descricao: "", valor: -1 })
    // Asked before "Liberado" is set.
    signal pedirLiberacao(var porta)
    signal escolher(string id, int valor)
    objectName: "porta_" + porta.id
    spacing: 6
    width: parent ? parent.width : 600

    Label {
        width: parent.width
        text: Idioma.t(controles.porta.nome)
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(14)
        font.weight: Font.DemiBold
    }
    Label {
        width: parent.width
        text: Idioma.t(controles.porta.descricao)
        wrapMode: Text.Wrap
        color: Tema.sobreSuperficieVariante
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(12)
    }
    Row {
        spacing: 0
        Repeater {
            model: [
                { "valor": 0, "nome": Idioma.t("Bloqueado"), "icone": "bloqueio" },
                { "valor": 1, "nome": Idioma.t("Perguntar sempre"), "icone": "ajuda" },
                { "valor": 2, "nome": Idioma.t("Liberado"), "icone": "certo" }
            ]
            delegate: Botao {
                id: valorBotao
                required property var modelData
                required property int index
                objectName: "valor_" + controles.porta.id + "_" + modelData.valor
                readonly property bool escolhido: controles.porta.valor === modelData.valor
                checkable: false
                text: modelData.nome
                Accessible.name: Idioma.t(controles.porta.nome) + ": " + modelData.nome
                Accessible.checkable: true
                Accessible.checked: escolhido
                // Measured here: no id can sit inside the deferred content item.
                TextMetrics {
                    id: medidaDoValor
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12)
                    text: valorBotao.text
                }
                contentItem: Item {
                    implicitWidth: 20 + Math.ceil(medidaDoValor.advanceWidth)
                    implicitHeight: Math.max(14, Math.ceil(medidaDoValor.height))
                    Row {
                        anchors.centerIn: parent
                        spacing: 6
                        Icone {
                            anchors.verticalCenter: parent.verticalCenter
                            nome: valorBotao.modelData.icone
                            cor: valorBotao.escolhido ? Tema.sobrePrimaria : Tema.sobreSuperficie
                            lado: 14
                        }
                        Label {
                            text: valorBotao.text
                            color: valorBotao.escolhido ? Tema.sobrePrimaria : Tema.sobreSuperficie
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(12)
                            Accessible.ignored: true
                        }
                    }
                }
                background: Rectangle {
                    implicitWidth: 150
                    implicitHeight: 34
                    radius: 8
                    color: valorBotao.escolhido ? Tema.primaria : Tema.superficieAlta
                    border.color: Tema.contornoVariante
                }
                onClicked: {
                    if (escolhido) return
                    if (modelData.valor === 2) controles.pedirLiberacao(controles.porta)
                    else controles.escolher(controles.porta.id, modelData.valor)
                }
            }
        }
    }
}
