import QtQuick
import Vexora.Comum
import Vexora.Zade

// The icon of a tool name in its colour on a tinted square: a spinner while
// it runs, an error mark when it failed.
Rectangle {
    id: icone
    property string ferramenta: ""
    property bool pensando: false
    property bool falhou: false
    property bool rodando: false
    property real tamanho: 18
    // Replace the icon and colour the name chooses.
    property string iconeDado: ""
    property var corDada: undefined
    readonly property var _base: pensando ? ({ nome: "lightbulb_outline", cor: "#7A68A6" })
                                          : RegrasDosCartoes.estilo(ferramenta)
    readonly property color tinta: falhou ? Tema.erro
        : RegrasDosCartoes.corDoIcone(corDada !== undefined ? corDada : _base.cor, false, Tema.escuro, Tema.erro)
    width: tamanho
    height: tamanho
    radius: 7
    color: Qt.rgba(tinta.r, tinta.g, tinta.b, 0.09)
    Accessible.ignored: true

    Icone {
        anchors.centerIn: parent
        visible: !(icone.rodando && !icone.falhou)
        nome: icone.falhou ? "aviso" : IconesDosCartoes.nome(icone.iconeDado !== "" ? icone.iconeDado : icone._base.nome)
        cor: icone.tinta
        lado: Math.round(icone.tamanho * 0.62)
    }
    // A circular spinner: an arc drawn once and turned.
    Canvas {
        id: giro
        visible: icone.rodando && !icone.falhou
        anchors.centerIn: parent
        width: Math.round(icone.tamanho * 0.56)
        height: width
        onPaint: {
            const c = getContext("2d")
            c.reset()
            c.lineWidth = 1.6
            c.strokeStyle = icone.tinta
            c.beginPath()
            c.arc(width / 2, height / 2, width / 2 - 1, 0, Math.PI * 1.5)
            c.stroke()
        }
        RotationAnimator on rotation {
            running: giro.visible
            from: 0; to: 360; duration: 900
            loops: Animation.Infinite
        }
    }
    onTintaChanged: giro.requestPaint()
}
