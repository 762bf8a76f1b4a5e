import QtQuick
import Vexora.Comum
import Vexora.Mensagem

// What the assistant is doing while the answer streams (`_Estado`): a
// word swept by a highlight with a clock, or the media progress box.
Item {
    id: raiz
    property alias semTexto: estado.semTexto
    property alias comRaciocinio: estado.comRaciocinio
    property alias pesquisando: estado.pesquisando
    property alias forja: estado.forja
    property alias passo: estado.passo
    readonly property alias estado: estado
    property real fase
    objectName: "estadoDeEspera"
    implicitWidth: 380
    implicitHeight: estado.forja === 0 ? linha.height : (estado.forja === 4 ? tira.height : caixa.height)
    ModeloDeEspera { id: estado }
    NumberAnimation on fase { from: 0; to: 1; duration: 1400; loops: Animation.Infinite; running: raiz.visible }

    Row {
        id: linha
        visible: estado.forja === 0
        spacing: 8
        height: 22
        Text {
            id: palavra
            objectName: "textoDeEspera"
            text: estado.texto
            font.pixelSize: 13
            elide: Text.ElideRight
            width: Math.min(implicitWidth, raiz.width - 60)
            color: Tema.sobreSuperficieVariante
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            // The moving highlight: the primary colour sweeps across the word.
            Rectangle {
                anchors.fill: parent
                opacity: 0.35
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: Math.max(0, raiz.fase - 0.3); color: "transparent" }
                    GradientStop { position: raiz.fase; color: Tema.primaria }
                    GradientStop { position: Math.min(1, raiz.fase + 0.3); color: "transparent" }
                }
            }
        }
        Text {
            objectName: "relogioDeEspera"
            visible: estado.mostrarRelogio
            text: estado.relogio
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: Qt.rgba(Tema.sobreSuperficieVariante.r, Tema.sobreSuperficieVariante.g, Tema.sobreSuperficieVariante.b, 0.7)
        }
    }

    Column {
        id: tira
        visible: estado.forja === 4
        width: Math.min(raiz.width, 320)
        spacing: 5
        topPadding: 6
        bottomPadding: 6
        Row {
            width: parent.width
            spacing: 5
            Icone { id: folha; anchors.verticalCenter: parent.verticalCenter; nome: "documento"; cor: Tema.sobreSuperficieVariante; lado: 14 }
            Text { text: estado.tituloDaForja; font.pixelSize: 12; font.weight: Font.DemiBold; color: Tema.sobreSuperficieVariante; width: parent.width - folha.width - 10 - pct.width }
            Text { id: pct; text: estado.porcento + "%  ·  " + estado.relogio; font.pixelSize: 11; color: Tema.sobreSuperficieVariante }
        }
        Rectangle {
            width: parent.width; height: 3; radius: 3; color: Tema.contornoVariante
            Rectangle { width: parent.width * barraAnimada.valor; height: 3; radius: 3; color: Tema.primaria }
        }
    }

    Rectangle {
        id: caixa
        visible: estado.forja !== 0 && estado.forja !== 4
        readonly property real proporcao: estado.forja === 5 ? 16 / 9 : 1
        width: Math.min(raiz.width, estado.forja === 5 ? 380 : 300)
        height: width / proporcao
        radius: estado.forja === 3 ? width / 2 : 16
        clip: true
        color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.08)
        border.color: Qt.rgba(Tema.contornoVariante.r, Tema.contornoVariante.g, Tema.contornoVariante.b, 0.6)
        Canvas {
            id: malha
            anchors.fill: parent
            property real fase: raiz.fase
            // Painted only while the box shows: an unseen canvas would still
            // be painted again on every frame of the animation.
            onFaseChanged: if (caixa.visible) requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                const w = width, h = height
                if (w <= 0 || h <= 0) return
                for (let x = 13; x < w; x += 13)
                    for (let y = 13; y < h; y += 13) {
                        const d = (Math.sin(2 * Math.PI * ((x + y) / (w + h) - fase)) + 1) / 2
                        ctx.globalAlpha = 0.1 + 0.32 * d
                        ctx.fillStyle = Tema.primaria
                        ctx.beginPath()
                        ctx.arc(x, y, 0.7 + 2.6 * d, 0, 2 * Math.PI)
                        ctx.fill()
                    }
            }
        }
        Rectangle {
            anchors.centerIn: parent
            width: parent.width - 36
            height: painel.implicitHeight + 20
            radius: 13
            color: Qt.rgba(Tema.superficie.r, Tema.superficie.g, Tema.superficie.b, 0.88)
            border.color: Tema.contornoVariante
            Column {
                id: painel
                x: 10; y: 10
                width: parent.width - 20
                spacing: 8
                Row {
                    width: parent.width
                    spacing: 5
                    Icone { id: brilho; anchors.verticalCenter: parent.verticalCenter; nome: "brilho"; cor: Tema.primaria; lado: 14 }
                    Text { objectName: "tituloDaForja"; text: estado.tituloDaForja; font.pixelSize: 12; font.weight: Font.DemiBold; color: Tema.sobreSuperficie; elide: Text.ElideRight; width: parent.width - brilho.width - 5 }
                }
                Rectangle {
                    width: parent.width; height: 6; radius: 5; color: Tema.contornoVariante
                    Rectangle { width: parent.width * barraAnimada.valor; height: 6; radius: 5; color: Tema.primaria }
                }
                Row {
                    width: parent.width
                    Text { objectName: "porcentoDaForja"; text: estado.porcento + "%"; font.pixelSize: 11; font.bold: true; color: Tema.primaria; width: parent.width - resto.width }
                    Text { id: resto; objectName: "faltaDaForja"; text: estado.quantoFalta + "  ·  " + estado.relogio; font.pixelSize: 11; color: Tema.sobreSuperficieVariante }
                }
            }
        }
    }
    QtObject {
        id: barraAnimada
        property real valor: estado.fracao
        Behavior on valor { NumberAnimation { from: 0; duration: 900; easing.type: Easing.OutCubic } }
    }
}
