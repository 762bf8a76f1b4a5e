import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Zade

// The thin band at the top of a conversation column: the mode, where a
// coding task happens, the active MCP servers and the agent's current step.
// The place pill and, while a coding conversation has no project, the step
// pill lead to the project.
Rectangle {
    id: faixa
    objectName: "faixa-de-trabalho"
    property string modo: "zadeAgent"
    property string lugar: ""
    property string mcp: ""
    property bool cravado: false
    property string etapa: ""
    property bool emCurso: false
    // The step's kind: "pronto", "trabalhando", "atencao" or "falhou".
    property string tom: "pronto"
    readonly property color corDaEtapa: tom === "falhou" ? Tema.erro : tom === "atencao" ? Tema.aviso
                                      : tom === "trabalhando" ? corDoModo : "#16A34A"
    property bool compacto: false
    property string falado: ""
    property bool acaoNoLugar: false
    property bool acaoNaEtapa: false
    signal lugarAcionado()
    signal etapaAcionada()
    readonly property bool estreita: width < 600
    readonly property color corDoModo: modo === "vibeCoding" ? Tema.primaria : modo === "qbSuporte" ? "#16A34A" : "#D97706"
    readonly property bool comLugar: modo === "vibeCoding" && lugar !== ""
    implicitHeight: conteudo.implicitHeight + 8
    color: Qt.tint(Tema.superficie, Qt.rgba(corDoModo.r, corDoModo.g, corDoModo.b, compacto ? 0.014 : 0.022))
    Accessible.role: Accessible.Grouping
    Accessible.name: falado
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Qt.rgba(Tema.contornoVariante.r, Tema.contornoVariante.g, Tema.contornoVariante.b, 0.55) }

    component Pastilha: AbstractButton {
        id: p
        property string icone: ""
        property string texto: ""
        property color cor: faixa.corDoModo
        property bool estreita: false
        property bool temAcao: false
        property string dica: ""
        property bool ocupada: false
        property bool soIcone: false
        property bool trancada: false
        // Below 44 px only the icon fits.
        readonly property bool apertada: width > 0 && width < 44
        readonly property bool semTexto: soIcone || apertada
        implicitHeight: linha.implicitHeight + (estreita ? 4 : 5)
        // From the parts' own sizes, not the row's: what shows depends on the width.
        readonly property real alemDoTexto: 2 * (estreita ? 7 : 9) + (ocupada ? (estreita ? 10 : 11) : 12) + 4
                                            + (trancada ? 15 : 0) + (temAcao ? 17 : 0) + 4
        implicitWidth: Math.min(280, soIcone ? 2 * (estreita ? 7 : 9) + 12 : alemDoTexto + Math.min(rotulo.implicitWidth, 230))
        focusPolicy: temAcao ? Qt.StrongFocus : Qt.NoFocus
        Accessible.role: temAcao ? Accessible.Button : Accessible.StaticText
        Accessible.name: temAcao ? (dica !== "" ? dica + ": " + texto : texto)
                       : semTexto ? texto : trancada && dica !== "" ? dica + ": " + texto : texto
        Accessible.onPressAction: if (temAcao) clicked()
        ToolTip.visible: hovered && (temAcao ? dica !== "" : semTexto || (trancada && dica !== ""))
        ToolTip.text: temAcao ? dica : semTexto ? texto : dica
        background: Rectangle {
            radius: 20
            color: Qt.rgba(p.cor.r, p.cor.g, p.cor.b, p.down ? 0.12 : 0.05)
            border.width: p.visualFocus ? 2 : 0.7
            border.color: p.visualFocus ? Tema.primaria : Qt.rgba(p.cor.r, p.cor.g, p.cor.b, 0.12)
        }
        contentItem: Item {}
        Row {
            id: linha
            anchors.centerIn: parent
            spacing: 4
            // A small turning mark: the step runs.
            Icone {
                visible: p.ocupada
                nome: "atualizar"
                cor: p.cor
                lado: p.estreita ? 10 : 12
                anchors.verticalCenter: parent.verticalCenter
                RotationAnimation on rotation { running: p.ocupada; from: 0; to: 360; duration: 1100; loops: Animation.Infinite }
            }
            Icone {
                visible: !p.ocupada && ConjuntoDeIcones.tem(p.icone)
                nome: p.icone
                cor: p.cor
                lado: p.estreita ? 12 : 14
                anchors.verticalCenter: parent.verticalCenter
            }
            // A mark outside the set (the state's dot) as text.
            Label {
                visible: !p.ocupada && p.icone !== "" && !ConjuntoDeIcones.tem(p.icone)
                text: p.icone
                color: p.cor
                font.pixelSize: p.icone === "\u25CF" ? 7 : (p.estreita ? 11 : 12)
                anchors.verticalCenter: parent.verticalCenter
                Accessible.ignored: true
            }
            Label {
                id: rotulo
                visible: !p.semTexto
                width: Math.min(implicitWidth, 230, Math.max(0, p.width - p.alemDoTexto))
                text: p.texto
                elide: Text.ElideRight
                textFormat: Text.PlainText
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(p.estreita ? 10 : 10.8)
                font.weight: Font.DemiBold
                anchors.verticalCenter: parent.verticalCenter
                Accessible.ignored: true
            }
            Icone {
                objectName: "pastilha-mcp-cadeado"
                visible: !p.semTexto && p.trancada
                nome: "cadeado"
                cor: p.cor
                opacity: 0.8
                lado: p.estreita ? 11 : 12
                anchors.verticalCenter: parent.verticalCenter
            }
            Icone {
                visible: !p.semTexto && p.temAcao
                nome: "abaixo"
                cor: p.cor
                lado: 13
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    Flow {
        id: conteudo
        x: 10
        y: 4
        width: parent.width - 20
        spacing: faixa.estreita ? 5 : 7
        RotuloVexora {
            modo: faixa.modo
            tamanho: faixa.estreita ? 11 : faixa.compacto ? 11.5 : 12.5
        }
        Pastilha {
            objectName: "faixa-lugar"
            visible: faixa.comLugar
            width: faixa.estreita ? Math.min(implicitWidth, Math.max(30, (conteudo.width - 90) / 3)) : implicitWidth
            icone: "pasta"
            texto: faixa.lugar
            estreita: faixa.estreita || faixa.compacto
            temAcao: faixa.acaoNoLugar
            dica: Idioma.t("Onde esta tarefa acontece")
            onClicked: faixa.lugarAcionado()
        }
        Pastilha {
            objectName: "faixa-mcp"
            visible: faixa.mcp !== ""
            width: faixa.estreita ? Math.min(implicitWidth, Math.max(30, (conteudo.width - 90) / 3)) : implicitWidth
            icone: "tomada"
            texto: faixa.mcp
            cor: "#0F766E"
            estreita: faixa.estreita || faixa.compacto
            trancada: faixa.cravado
            dica: faixa.cravado ? Idioma.t("MCP fixo nesta conversa") : Idioma.t("MCPs ativos nesta conversa")
        }
        Pastilha {
            objectName: soIcone ? "etapa-mobile-animada" : "faixa-etapa"
            width: faixa.estreita && !faixa.emCurso ? Math.min(implicitWidth, Math.max(30, (conteudo.width - 90) / 3)) : implicitWidth
            icone: "\u25CF"
            texto: faixa.etapa
            cor: faixa.corDaEtapa
            ocupada: faixa.emCurso
            estreita: faixa.estreita || faixa.compacto
            soIcone: faixa.estreita && faixa.emCurso
            temAcao: faixa.acaoNaEtapa
            dica: faixa.acaoNaEtapa ? Idioma.t("Onde esta tarefa acontece") : ""
            onClicked: faixa.etapaAcionada()
        }
    }
}
