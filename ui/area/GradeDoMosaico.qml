import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Area
import Vexora.Zade

// The chat area tiled: the main cell and up to three other conversations
// (side by side; the main cell left of two stacked; two rows of two), on
// thin outline-coloured gaps. A conversation dragged from the list onto it
// opens beside the main one while there is room.
Rectangle {
    id: grade
    // The main cell, placed here.
    property Item principal: null
    // Wide main window only: no mosaic in a narrow or floating one.
    property bool ativa: true
    readonly property var outros: ativa ? _outros() : []
    function _outros(): var {
        const r = []
        const todos = AreaTrabalho.mosaico
        for (let i = 0; i < todos.length; ++i) if (todos[i] !== AreaTrabalho.conversaId) r.push(todos[i])
        return r
    }
    readonly property int n: Math.min(3, outros.length)
    readonly property real margem: n > 0 ? 2 : 0
    readonly property real vao: 2
    objectName: n > 0 ? "divisor-visivel-do-mosaico" : "mosaico-vazio"
    color: n > 0 ? Qt.rgba(Tema.contornoVariante.r, Tema.contornoVariante.g, Tema.contornoVariante.b, 0.48) : "transparent"

    // Cell i (0 the main one) of the current arrangement.
    function celula(i: int): rect {
        const w = width - 2 * margem, h = height - 2 * margem
        const meiaL = (w - vao) / 2, meiaA = (h - vao) / 2
        if (n === 0) return Qt.rect(0, 0, width, height)
        if (n === 1) return Qt.rect(margem + i * (meiaL + vao), margem, meiaL, h)
        if (n === 2) return i === 0 ? Qt.rect(margem, margem, meiaL, h)
                                    : Qt.rect(margem + meiaL + vao, margem + (i - 1) * (meiaA + vao), meiaL, meiaA)
        return Qt.rect(margem + (i % 2) * (meiaL + vao), margem + Math.floor(i / 2) * (meiaA + vao), meiaL, meiaA)
    }

    Binding { target: grade.principal; property: "x"; value: grade.celula(0).x; when: grade.principal !== null }
    Binding { target: grade.principal; property: "y"; value: grade.celula(0).y; when: grade.principal !== null }
    Binding { target: grade.principal; property: "width"; value: grade.celula(0).width; when: grade.principal !== null }
    Binding { target: grade.principal; property: "height"; value: grade.celula(0).height; when: grade.principal !== null }

    // Kept row by row, so a panel that stays keeps what it holds (the text
    // being written) while others come and go.
    PaineisDoMosaico { id: paineis; conversas: grade.outros.slice(0, 3) }

    Repeater {
        model: paineis
        delegate: PainelDeZade {
            required property string conversa
            required property int index
            readonly property rect lugar: grade.celula(index + 1)
            objectName: "mosaico-" + conversa
            x: lugar.x
            y: lugar.y
            width: lugar.width
            height: lugar.height
            conversaId: conversa
            temPainelDeTarefas: AreaTrabalho.conteudoDe("tarefas") !== ""
            acoesDoCabecalho: Component { AcoesDoPainelDoMosaico {} }
            conteudoLateral: Component {
                ConteudoDoPainel {
                    prefixo: ({ navegador: "web-mosaico-", terminal: "term-mosaico-" })[painel] || (painel + "-mosaico-")
                }
            }
            onSair: AreaTrabalho.fecharDoMosaico(conversa)
        }
    }

    // A conversation of the list dropped here opens beside the main one.
    DropArea {
        id: alvo
        anchors.fill: parent
        enabled: grade.ativa
        keys: ["vexora/conversa"]
        property bool aceita: false
        function podeAbrir(id: string): bool {
            const todos = AreaTrabalho.mosaico
            for (let i = 0; i < todos.length; ++i) if (todos[i] === id) return false
            return id !== "" && id !== AreaTrabalho.conversaId
                   && AreaTrabalho.mosaico.length < AreaTrabalho.tetoDoMosaico
        }
        onEntered: (drag) => {
            aceita = podeAbrir(drag.source ? String(drag.source.idConversa || "") : "")
            drag.accepted = aceita
        }
        onExited: aceita = false
        onDropped: (drop) => {
            const id = drop.source ? String(drop.source.idConversa || "") : ""
            aceita = false
            if (podeAbrir(id)) { AreaTrabalho.abrirNoMosaico(id); drop.accept() }
        }
    }
    Rectangle {
        objectName: "soltarAoLado"
        visible: alvo.aceita && alvo.containsDrag
        anchors.fill: parent
        anchors.margins: 4
        radius: 12
        color: Qt.rgba(0.145, 0.388, 0.922, 0.08)
        border.width: 2
        border.color: "#2563EB"
        z: 10
        Rectangle {
            anchors.centerIn: parent
            width: rotulo.implicitWidth + 28
            height: rotulo.implicitHeight + 14
            radius: height / 2
            color: "#2563EB"
            Label {
                id: rotulo
                anchors.centerIn: parent
                text: Idioma.t("Solte para abrir ao lado")
                color: "white"
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13)
                font.bold: true
            }
        }
    }
}
