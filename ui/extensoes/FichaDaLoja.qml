import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Extensoes

// The details sheet of a catalogue item.
DialogoVexora {
    id: ficha
    objectName: "mcp-loja-ficha"
    property MeusServidoresMcpState secao: null
    property real largura: 600
    property string alvo: ""
    property var dados: ({})
    signal acionado(string slug, string acao)
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(560, largura - 32)
    height: Math.min(620, parent ? parent.height - 48 : 620)
    closePolicy: Popup.CloseOnEscape
    icone: dados.local ? "terminal" : "nuvem"
    title: dados.nome || ""
    focoInicial: fecharFicha
    function abrirPara(slug) {
        alvo = slug
        dados = secao.cartao(slug)
        open()
    }
    Flickable {
        anchors.fill: parent
        contentHeight: coluna.implicitHeight
        clip: true
        ScrollBar.vertical: BarraDeRolagem {}
        Column {
            id: coluna
            width: parent.width
            spacing: 10
            Texto { width: parent.width; text: ficha.dados.descricao || ""; visible: text !== "" }
            Flow {
                width: parent.width
                spacing: 6
                visible: (ficha.dados.plataformas || []).length > 0
                Repeater {
                    model: ficha.dados.plataformas || []
                    Etiqueta { required property var modelData; icone: "etiqueta"; texto: modelData }
                }
                Etiqueta { visible: ficha.dados.recomendado === true; icone: "estrela"; texto: Idioma.t("Recomendado") }
            }
            Rectangle {
                visible: (ficha.dados.requisitos || "") !== ""
                width: parent.width
                height: visible ? requisitos.implicitHeight + 16 : 0
                radius: 8
                color: Tema.superficieAlta
                Texto { id: requisitos; x: 8; y: 8; width: parent.width - 16; text: ficha.dados.requisitos || "" }
            }
            Texto {
                visible: (ficha.dados.ferramentas || []).length > 0
                text: (ficha.dados.ferramentas || []).length + " " + Idioma.t("ferramentas")
                fraco: true
                tamanho: 12
            }
            Repeater {
                model: ficha.dados.ferramentas || []
                Column {
                    required property var modelData
                    width: coluna.width
                    Texto { width: parent.width; text: modelData.nome; negrito: true }
                    Texto { width: parent.width; text: modelData.descricao; visible: text !== ""; fraco: true; tamanho: 12 }
                }
            }
            Texto { width: parent.width; text: ficha.dados.revisado || ""; fraco: true; tamanho: 11 }
        }
    }
    footer: BotoesDoDialogo {
        spacing: 8
        Botao {
            objectName: "mcp-loja-ficha-acao"
            visible: (ficha.dados.acao || "") !== ""
            highlighted: true
            text: ficha.dados.rotuloDaAcao || ""
            onClicked: {
                const slug = ficha.alvo, acao = ficha.dados.acao
                ficha.close()
                ficha.acionado(slug, acao)
            }
        }
        Botao {
            id: fecharFicha
            objectName: "mcp-loja-ficha-fechar"
            text: Idioma.t("Fechar")
            onClicked: ficha.close()
        }
    }
}
