import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Admin

// One breakdown row (private to the scoreboard): its name, the thumbs up
// and down, the total, and a bar filled in green to the row's positive
// share over a faint error track.
Rectangle {
    id: linha
    property var dados: ({})
    implicitHeight: coluna.implicitHeight + 20
    radius: 8
    color: "transparent"
    border.color: Tema.contornoVariante
    Accessible.role: Accessible.ListItem
    Accessible.name: (dados.nome || "") + ", " + (dados.up || "") + " " + Idioma.t("positivas") + ", " + (dados.down || "") + " "
                     + Idioma.t("negativas") + ", " + (dados.total || "")
    Column {
        id: coluna
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
        spacing: 8
        Row {
            id: cabeca
            width: parent.width
            spacing: 8
            Label {
                width: Math.max(40, cabeca.width - positivas.width - negativas.width - total.width - 3 * cabeca.spacing)
                anchors.verticalCenter: parent.verticalCenter
                text: linha.dados.nome || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13.5)
                font.weight: Font.DemiBold
                Accessible.ignored: true
            }
            AdminStatusTag {
                id: positivas
                anchors.verticalCenter: parent.verticalCenter
                texto: linha.dados.up || ""
                icone: "gostei"
                tom: "success"
                Accessible.ignored: true
            }
            AdminStatusTag {
                id: negativas
                anchors.verticalCenter: parent.verticalCenter
                texto: linha.dados.down || ""
                icone: "naoGostei"
                tom: linha.dados.tomDown || "neutral"
                Accessible.ignored: true
            }
            Label {
                id: total
                anchors.verticalCenter: parent.verticalCenter
                text: linha.dados.total || ""
                textFormat: Text.PlainText
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11.5)
                Accessible.ignored: true
            }
        }
        Rectangle {
            width: parent.width
            height: 6
            radius: 3
            color: Qt.rgba(Tema.erro.r, Tema.erro.g, Tema.erro.b, 0.45)
            Rectangle {
                objectName: "feedback-barra-cheia"
                width: parent.width * (linha.dados.fracao || 0)
                height: parent.height
                radius: 3
                color: "#2E9E5B"
            }
        }
    }
}
