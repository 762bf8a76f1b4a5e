import QtQuick
import QtQuick.Controls
import Vexora.Comum

// A day chart: every bar drawn by one canvas, so that a year of days stays
// one item. The pointer shows the day under it; the arrows walk the days
// and the screen reader reads the chosen one.
Rectangle {
    id: grafico
    // {"itens": [{dia, valor, altura, rotulo, dica}], "inicio"}
    property var barras: ({})
    property string titulo: ""
    readonly property var itens: barras && barras.itens ? barras.itens : []
    property int escolhido: -1
    readonly property real larguraDaBarra: itens.length > 0 ? width / itens.length : 0
    implicitHeight: itens.length === 0 ? vazio.implicitHeight + 24 : 108 + rodape.implicitHeight + 24
    radius: 12
    color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.05)
    activeFocusOnTab: itens.length > 0
    Accessible.role: Accessible.Chart
    Accessible.name: escolhido >= 0 && escolhido < itens.length ? itens[escolhido].dica : titulo
    Accessible.description: itens.length > 0 ? itens[itens.length - 1].dica : ""
    onItensChanged: { escolhido = -1; tela.requestPaint() }
    Keys.onLeftPressed: escolhido = Math.max(0, escolhido < 0 ? itens.length - 1 : escolhido - 1)
    Keys.onRightPressed: escolhido = Math.min(itens.length - 1, escolhido + 1)

    Label {
        id: vazio
        visible: grafico.itens.length === 0
        anchors.centerIn: parent
        text: Idioma.t("Sem movimento ainda.")
        color: Tema.sobreSuperficieVariante
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(12)
    }
    Canvas {
        id: tela
        objectName: "telaDasBarras"
        visible: grafico.itens.length > 0
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        height: 108
        renderStrategy: Canvas.Cooperative
        onWidthChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const lista = grafico.itens
            const n = lista.length
            if (n === 0) return
            const w = width / n
            const base = height
            const gradiente = ctx.createLinearGradient(0, base, 0, base - 84)
            gradiente.addColorStop(0, "#2563EB")
            gradiente.addColorStop(1, "#2DD4BF")
            ctx.fillStyle = gradiente
            const folga = Math.min(2.5, w / 4)
            for (let i = 0; i < n; ++i) {
                const h = lista[i].altura
                ctx.fillRect(i * w + folga, base - h, Math.max(0.5, w - 2 * folga), h)
            }
            // Values above the bars only where they fit.
            if (w >= 14) {
                ctx.fillStyle = Tema.sobreSuperficieVariante
                ctx.font = "9px sans-serif"
                ctx.textAlign = "center"
                for (let j = 0; j < n; ++j)
                    if (lista[j].rotulo !== "") ctx.fillText(lista[j].rotulo, j * w + w / 2, base - lista[j].altura - 3)
            }
        }
        MouseArea {
            id: ponteiro
            anchors.fill: parent
            hoverEnabled: true
            onPositionChanged: (m) => grafico.escolhido = Math.min(grafico.itens.length - 1, Math.floor(m.x / Math.max(1, tela.width / grafico.itens.length)))
            onExited: grafico.escolhido = -1
        }
        Rectangle {
            visible: grafico.escolhido >= 0
            x: grafico.escolhido * tela.width / Math.max(1, grafico.itens.length)
            width: Math.max(1, tela.width / Math.max(1, grafico.itens.length))
            height: tela.height
            color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.12)
        }
        Dica {
            id: dica
            objectName: "dicaDaBarra"
            visible: grafico.escolhido >= 0 && (ponteiro.containsMouse || grafico.activeFocus)
            text: grafico.escolhido >= 0 && grafico.escolhido < grafico.itens.length ? grafico.itens[grafico.escolhido].dica : ""
        }
    }
    Item {
        id: rodape
        visible: grafico.itens.length > 0
        anchors { left: tela.left; right: tela.right; top: tela.bottom; topMargin: 4 }
        implicitHeight: inicio.implicitHeight
        Label {
            id: inicio
            text: grafico.barras && grafico.barras.inicio ? grafico.barras.inicio : ""
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(10.5)
        }
        Label {
            anchors.right: parent.right
            text: Idioma.t("hoje")
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(10.5)
        }
    }
}
