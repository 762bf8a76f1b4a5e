import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Extensoes

// The install dialog (`_DialogoInstalacaoMcp`): runs the npm installer for
// one catalogue item as soon as it opens and shows its steps; it cannot be
// dismissed while the installer runs.
DialogoVexora {
    id: dialogo
    objectName: "mcp-instalacao"
    property MeusServidoresMcpState secao: null
    property real largura: 600
    property var _continuar: null
    readonly property alias estado: inst
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(500, largura - 32)
    closePolicy: inst.rodando ? Popup.NoAutoClose : Popup.CloseOnEscape
    title: Idioma.t("Instalar") + " " + inst.nome
    icone: "baixar"
    corDoIcone: Tema.primaria

    InstalacaoMcpState { id: inst; secao: dialogo.secao }

    function abrirPara(item, comando, continuar) {
        _continuar = continuar
        inst.item = item
        inst.comando = comando
        open()
        inst.iniciar()
    }

    Column {
        width: parent.width
        spacing: 10
        BarraDeProgresso {
            id: barra
            objectName: "mcp-instalacao-barra"
            width: parent.width
            from: 0
            to: 1
            indeterminate: inst.resultado === "" && inst.fracao < 0
            value: inst.resultado !== "" ? 1 : Math.max(0, inst.fracao)
            cor: inst.erro !== "" ? Tema.erro : Tema.primaria
            Accessible.name: etapa.text
        }
        Texto {
            id: etapa
            objectName: "mcp-instalacao-etapa"
            width: parent.width
            negrito: true
            text: inst.erro !== "" ? Idioma.t("A instalação não terminou")
                  : inst.resultado !== "" ? Idioma.t("Pacote instalado") : Idioma.t(inst.etapa)
            Accessible.role: Accessible.AlertMessage
        }
        Texto {
            objectName: "mcp-instalacao-bytes"
            visible: inst.bytes !== ""
            text: inst.bytes
            fraco: true
            tamanho: 12
        }
        Texto {
            objectName: "mcp-instalacao-detalhe"
            width: parent.width
            visible: text !== ""
            text: inst.erro !== "" ? inst.erro : Idioma.t(inst.detalhe)
            color: inst.erro !== "" ? Tema.erro : Tema.sobreSuperficieVariante
            tamanho: 12
            Accessible.role: inst.erro !== "" ? Accessible.AlertMessage : Accessible.StaticText
        }
        Texto {
            objectName: "mcp-instalacao-nota"
            width: parent.width
            visible: inst.rodando
            text: Idioma.t("Não feche o Vexora. O servidor só será marcado como instalado depois de baixar, verificar e responder ao teste.")
            fraco: true
            tamanho: 12
        }
    }
    footer: BotoesDoDialogo {
        spacing: 8
        Botao {
            id: continuar
            objectName: "mcp-instalacao-continuar"
            visible: inst.resultado !== ""
            highlighted: true
            text: Idioma.t("Continuar e testar")
            onVisibleChanged: if (visible) forceActiveFocus()
            onClicked: {
                const f = dialogo._continuar, r = inst.resultado
                dialogo._continuar = null
                dialogo.close()
                if (f) f(r)
            }
        }
        Botao {
            objectName: "mcp-instalacao-fechar"
            visible: inst.erro !== ""
            text: Idioma.t("Fechar")
            onClicked: {
                dialogo._continuar = null
                dialogo.close()
            }
        }
        Botao {
            id: tentar
            objectName: "mcp-instalacao-tentar"
            visible: inst.erro !== ""
            icone: "atualizar"
            text: Idioma.t("Tentar novamente")
            Accessible.name: Idioma.t("Tentar novamente")
            onVisibleChanged: if (visible) forceActiveFocus()
            onClicked: inst.iniciar()
        }
    }
}
