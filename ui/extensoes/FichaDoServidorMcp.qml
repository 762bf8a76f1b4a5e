import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Extensoes

// A server's details sheet: its tools (with a search of its own), category
// and use tags, optional skills and where it runs. Read once when it opens.
DialogoVexora {
    id: ficha
    objectName: "mcp-ficha-compacta"
    property MeusServidoresMcpState secao: null
    property real largura: 800
    property real altura: 800
    property string alvo: ""
    property var dados: ({})
    property string buscaDaFicha: ""
    readonly property bool duasColunas: largura >= 760
    readonly property var ferramentasVistas: {
        const b = buscaDaFicha.trim().toLowerCase()
        return (dados.ferramentas || []).filter(f => b === "" || (f.nome + " " + f.descricao).toLowerCase().indexOf(b) >= 0)
    }
    signal renomear(string slug)
    signal editar(string slug)
    signal habilidade(var h)
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: largura >= 820 ? 760 : largura - 32
    height: altura >= 760 ? 700 : altura * 0.9
    closePolicy: Popup.CloseOnEscape
    title: dados.nome || ""
    icone: "raio"
    corDoIcone: Tema.primaria
    focoInicial: fecharFicha
    function abrirPara(slug) {
        alvo = slug
        buscaDaFicha = ""
        dados = secao.ficha(slug)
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
            spacing: 12
            Texto {
                objectName: "mcp-ficha-total"
                text: (ficha.dados.ferramentas || []).length + " " + Idioma.t("ferramentas")
                fraco: true
            }
            Rectangle {
                width: parent.width
                height: info.implicitHeight + 20
                radius: 10
                color: Tema.superficieAlta
                Texto {
                    id: info
                    x: 10; y: 10
                    width: parent.width - 20
                    text: Idioma.t("Servidor de ferramentas que você conectou. A IA passa a poder usar o que ele oferece, sempre atrás da permissão de Ferramentas MCP.")
                }
            }
            Flow {
                width: parent.width
                spacing: 6
                Repeater {
                    model: ficha.dados.etiquetas || []
                    Etiqueta { required property var modelData; icone: modelData.icone; texto: modelData.texto }
                }
            }
            Item {
                width: parent.width
                height: Math.max(tituloDasFerramentas.implicitHeight, buscaNaFicha.height)
                Texto {
                    id: tituloDasFerramentas
                    objectName: "mcp-ficha-contagem"
                    anchors.verticalCenter: parent.verticalCenter
                    text: Idioma.t("O que ele sabe fazer") + " (" + ficha.ferramentasVistas.length + ")"
                    negrito: true
                }
                CampoDeTexto {
                    id: buscaNaFicha
                    objectName: "mcp-ficha-busca"
                    visible: (ficha.dados.ferramentas || []).length > 0
                    anchors.right: parent.right
                    width: ficha.duasColunas ? 250 : 190
                    placeholderText: Idioma.t("Buscar servidor ou ferramenta MCP")
                    Accessible.name: Idioma.t("Buscar servidor ou ferramenta MCP")
                    onTextEdited: ficha.buscaDaFicha = text
                }
            }
            Grid {
                objectName: "mcp-ferramentas-grade-compacta"
                width: parent.width
                columns: ficha.duasColunas ? 2 : 1
                spacing: 8
                Repeater {
                    model: ficha.ferramentasVistas
                    Rectangle {
                        required property var modelData
                        width: (coluna.width - (ficha.duasColunas ? 8 : 0)) / (ficha.duasColunas ? 2 : 1)
                        height: Math.max(48, textos.implicitHeight + 16)
                        radius: 10
                        color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.06)
                        border.color: Tema.contornoVariante
                        Icone { id: chave; x: 10; y: 10; nome: "ajustes"; cor: Tema.sobreSuperficieVariante; lado: 16 }
                        Column {
                            id: textos
                            anchors { left: chave.right; leftMargin: 8; right: parent.right; rightMargin: 10; top: parent.top; topMargin: 8 }
                            Texto { width: parent.width; text: modelData.nome; negrito: true; elide: Text.ElideRight; maximumLineCount: 1; wrapMode: Text.NoWrap }
                            Texto { width: parent.width; text: modelData.descricao; visible: text !== ""; fraco: true; tamanho: 12; maximumLineCount: 2; elide: Text.ElideRight }
                        }
                    }
                }
            }
            Texto {
                objectName: "mcp-ficha-sem-ferramentas"
                visible: ficha.ferramentasVistas.length === 0
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: Idioma.t("Nenhuma ferramenta listada. O servidor pode estar desligado, fora do ar, ou ainda não respondeu.")
                fraco: true
            }
            Texto {
                visible: (ficha.dados.adicionais || []).length > 0
                text: Idioma.t("Recursos opcionais deste servidor") + " (" + (ficha.dados.adicionais || []).length + ")"
                negrito: true
            }
            Flow {
                width: parent.width
                spacing: 6
                Repeater {
                    model: ficha.dados.adicionais || []
                    Botao {
                        required property var modelData
                        icone: modelData.ligada ? "certo" : "peca"
                        text: modelData.nome
                        Accessible.name: modelData.nome
                        onClicked: ficha.habilidade(modelData)
                    }
                }
            }
            Rectangle {
                width: parent.width
                height: 36
                radius: 8
                color: Tema.superficieAlta
                Texto {
                    objectName: "mcp-ficha-rodape"
                    x: 10
                    width: parent.width - 20
                    anchors.verticalCenter: parent.verticalCenter
                    text: ficha.dados.rodape || ""
                    Accessible.name: ficha.dados.rodape || ""
                    elide: Text.ElideMiddle
                    wrapMode: Text.NoWrap
                    font.family: Tema.mono
                    tamanho: 12
                }
            }
        }
    }
    footer: BotoesDoDialogo {
        spacing: 8
        Botao {
            id: fecharFicha
            objectName: "mcp-ficha-fechar"
            text: Idioma.t("Fechar")
            onClicked: ficha.close()
        }
        Botao {
            objectName: "mcp-ficha-editar"
            visible: ficha.dados.editavel === true
            icone: "ajustes"
            text: Idioma.t("Editar")
            Accessible.name: Idioma.t("Editar")
            onClicked: {
                const slug = ficha.alvo
                ficha.close()
                ficha.editar(slug)
            }
        }
        Botao {
            objectName: "mcp-ficha-renomear"
            icone: "lapis"
            text: Idioma.t("Renomear")
            Accessible.name: Idioma.t("Renomear")
            onClicked: {
                const slug = ficha.alvo
                ficha.close()
                ficha.renomear(slug)
            }
        }
    }
}
