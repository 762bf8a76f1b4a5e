import QtQuick
import QtQuick.Controls
import Vexora

// The splash: the icon over an indeterminate bar, on the light page colour.
Rectangle {
    objectName: "TelaArranqueVexora"
    color: "#F7F8FB"

    Column {
        anchors.centerIn: parent
        spacing: 22
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/vexora/assets/icone.png"
            width: 72; height: 72
            sourceSize: Qt.size(144, 144)
            smooth: true
        }
        ProgressBar {
            anchors.horizontalCenter: parent.horizontalCenter
            indeterminate: true
            width: 120
            height: 3
            background: Rectangle { radius: 1.5; color: "#DCE3F3" }
            contentItem: Item {
                clip: true
                Rectangle {
                    id: faixa
                    width: 40; height: 3; radius: 1.5
                    color: "#2563EB"
                    NumberAnimation on x { from: -40; to: 120; duration: 900; loops: Animation.Infinite }
                }
            }
        }
    }
}
