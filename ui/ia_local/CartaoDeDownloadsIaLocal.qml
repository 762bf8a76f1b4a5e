import QtQuick
import Vexora.Comum
import Vexora.IaLocal

// "Downloads": one block per download not finished, with its progress, its
// state and the buttons of that state. Absent when there is none.
CartaoDaIaLocal {
    id: cartao
    objectName: "ia-local-downloads"
    DownloadsDaIaLocal { id: vm }
    visible: vm.temDownloads
    icone: "baixar"
    titulo: Idioma.t("Downloads")
    Repeater {
        model: vm.linhas
        Column {
            id: bloco
            required property var dados
            readonly property var modelData: dados
            objectName: "ia-local-download-" + modelData.id
            width: parent ? parent.width : 0
            spacing: 6
            bottomPadding: 10
            Item {
                width: parent.width
                height: Math.max(nome.implicitHeight, progresso.implicitHeight)
                TextoDaIaLocal {
                    id: nome
                    anchors { left: parent.left; right: progresso.left; rightMargin: 8 }
                    text: bloco.modelData.nome
                    font.weight: Font.DemiBold
                    wrapMode: Text.NoWrap
                    elide: Text.ElideRight
                }
                TextoDaIaLocal {
                    id: progresso
                    objectName: "ia-local-progresso-" + bloco.modelData.id
                    anchors.right: parent.right
                    text: bloco.modelData.progressoTexto
                    tamanho: 12
                    fraco: true
                    wrapMode: Text.NoWrap
                }
            }
            BarraDeProgresso {
                width: parent.width
                from: 0
                to: 1
                value: bloco.modelData.progresso
                Accessible.name: bloco.modelData.nome + ": " + bloco.modelData.progressoTexto
            }
            Row {
                width: parent.width
                spacing: 8
                TextoDaIaLocal {
                    objectName: "ia-local-status-" + bloco.modelData.id
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - botaoPrincipal.width - botaoCancelar.width - 16)
                    text: bloco.modelData.status
                    tamanho: 12
                    fraco: !bloco.modelData.comErro
                    color: bloco.modelData.comErro ? Tema.erro : Tema.sobreSuperficieVariante
                }
                Botao {
                    id: botaoPrincipal
                    objectName: (bloco.modelData.ativo ? "ia-local-pausar-" : "ia-local-continuar-") + bloco.modelData.id
                    flat: true
                    text: bloco.modelData.ativo ? Idioma.t("Pausar") : Idioma.t("Continuar")
                    Accessible.name: text + " " + bloco.modelData.nome
                    onClicked: bloco.modelData.ativo ? vm.pausar(bloco.modelData.id) : vm.continuar(bloco.modelData.id)
                }
                Botao {
                    id: botaoCancelar
                    objectName: "ia-local-cancelar-" + bloco.modelData.id
                    flat: true
                    text: Idioma.t("Cancelar")
                    Accessible.name: text + " " + bloco.modelData.nome
                    onClicked: vm.cancelar(bloco.modelData.id)
                }
            }
        }
    }
}
