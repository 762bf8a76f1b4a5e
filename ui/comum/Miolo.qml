import QtQuick

// A centred box of limited width; narrower windows give the content the
// whole width. Children go inside.
Item {
    id: miolo
    property real larguraMaxima: 980
    default property alias conteudo: caixa.data
    implicitHeight: caixa.childrenRect.height
    Item {
        id: caixa
        width: Math.min(miolo.width, miolo.larguraMaxima)
        height: miolo.height
        anchors.horizontalCenter: parent.horizontalCenter
    }
}
