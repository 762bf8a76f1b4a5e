import QtQuick
import Vexora.Comum
import Vexora.Tarefas

// A task's details under its row: the information chips, the guidance
// toggle of a working worker, its last eight events and its output.
Rectangle {
    id: caixa
    property var dados: ({})
    signal orientar()
    height: coluna.implicitHeight + 20
    radius: 10
    color: "transparent"
    border.color: Tema.contornoVariante
    Column {
        id: coluna
        x: 10
        y: 10
        width: caixa.width - 20
        spacing: 8
        Flow {
            width: parent.width
            spacing: 6
            Repeater {
                model: caixa.dados.chips || []
                delegate: ChipDeInformacao {
                    required property var modelData
                    icone: modelData.icone
                    rotulo: modelData.rotulo
                    valor: modelData.valor
                }
            }
        }
        Botao {
            objectName: "orientarTrabalhador"
            visible: caixa.dados.podeOrientar === true
            flat: true
            text: Idioma.t("Orientar trabalhador")
            onClicked: caixa.orientar()
        }
        Text {
            visible: (caixa.dados.eventos || []).length > 0
            text: Idioma.t("Eventos recentes")
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(11)
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Repeater {
            model: caixa.dados.eventos || []
            delegate: LinhaDeEvento {
                required property var modelData
                width: coluna.width
                dados: modelData
            }
        }
        CaixaDeSaida {
            visible: (caixa.dados.saida || "") !== ""
            width: parent.width
            texto: caixa.dados.saida || ""
        }
    }
}
