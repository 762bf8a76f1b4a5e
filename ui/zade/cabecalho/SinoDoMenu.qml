import QtQuick
import Vexora.Comum

// A bell drawn in the text colour: filled when there are unread notices,
// an outline otherwise (the system fonts draw no bell).
Canvas {
    id: sino
    property bool ativo: false
    property color cor: Tema.sobreSuperficieVariante
    implicitWidth: 17
    implicitHeight: 17
    onAtivoChanged: requestPaint()
    onCorChanged: requestPaint()
    onPaint: {
        const c = getContext("2d")
        const w = width, h = height
        c.reset()
        c.lineWidth = 1.4
        c.strokeStyle = sino.cor
        c.fillStyle = sino.cor
        c.beginPath()
        c.moveTo(w * 0.2, h * 0.74)
        c.lineTo(w * 0.8, h * 0.74)
        c.lineTo(w * 0.72, h * 0.62)
        c.lineTo(w * 0.72, h * 0.42)
        c.bezierCurveTo(w * 0.72, h * 0.2, w * 0.28, h * 0.2, w * 0.28, h * 0.42)
        c.lineTo(w * 0.28, h * 0.62)
        c.closePath()
        if (sino.ativo) c.fill()
        c.stroke()
        c.beginPath()
        c.arc(w * 0.5, h * 0.84, w * 0.09, 0, Math.PI * 2)
        c.fill()
    }
}
