import QtQuick
import Vexora.Area
import Vexora.Zade

// The panel buttons of a conversation in the mosaic: its project, and its
// own side panels, which open beside its messages.
Row {
    id: acoes
    objectName: "acoes-do-painel-do-mosaico"
    property PainelDeZadeState estado: null
    spacing: 2
    ModeloDasAcoesDoMosaico {
        id: vm
        conversaId: acoes.estado ? acoes.estado.conversa : ""
        aberto: acoes.estado ? acoes.estado.painelLateral : ""
        comProjeto: acoes.estado !== null && acoes.estado.modoCodigo && !acoes.estado.aguardandoLugar
        comTerminal: acoes.estado !== null && acoes.estado.terminalPermitido
    }
    Repeater {
        model: vm.botoes
        delegate: BotaoDePainel {
            required property var modelData
            objectName: "painel-mosaico-" + modelData.chave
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
            onClicked: {
                if (modelData.chave === "projeto") acoes.estado.abrirProjeto()
                else acoes.estado.alternarPainel(modelData.chave)
            }
        }
    }
}
