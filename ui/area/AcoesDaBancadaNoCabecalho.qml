import QtQuick
import Vexora.Area

// The panel buttons of the current conversation, as narrow as they are.
Row {
    id: acoes
    objectName: "acoes-da-bancada-no-cabecalho"
    spacing: 2
    AcoesDaBancada { id: vm }
    Repeater {
        model: vm.botoes
        onItemAdded: (indice, botao) => botao.clicked.connect(() => vm.tocar((botao as BotaoDePainel).nome))
        BotaoDePainel {
            required property var modelData
            objectName: "painel-" + modelData.nome
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            nome: modelData.nome
            dica: modelData.dica
            ativo: modelData.ativo
            ocupado: modelData.ocupado
            emAndamento: modelData.emAndamento
            selo: modelData.selo
            terminalLigado: modelData.terminalLigado
            terminalConectando: modelData.terminalConectando
            terminalFalhou: modelData.terminalFalhou
            falhaNaoVista: modelData.falhaNaoVista
        }
    }
}
