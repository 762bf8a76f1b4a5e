import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum

// A limit gauge: used of the ceiling, the level colour, what is left and when it restarts.
Rectangle {
    id: medidor
    // {titulo, nivel, fracao, valores, rodape, reinicia, detalhe}
    property var dados: ({})
    readonly property color corDoNivel: dados.nivel === "acima" ? Tema.erro : dados.nivel === "perto" ? "#B45309"
                                      : dados.nivel === "normal" ? "#16A34A" : "#2563EB"
    Layout.fillWidth: true
    implicitHeight: colunaDoMedidor.implicitHeight + 24
    radius: 12
    color: "transparent"
    border.color: Tema.contornoVariante
    Accessible.role: Accessible.ProgressBar
    Accessible.name: (dados.titulo || "") + ": " + (dados.valores || "")
    Accessible.description: [dados.rodape || "", dados.detalhe || "", dados.reinicia || ""].filter(t => t !== "").join(". ")
    ColumnLayout {
        id: colunaDoMedidor
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        spacing: 6
        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: medidor.dados.titulo || ""
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13)
                font.weight: Font.DemiBold
            }
            Label {
                objectName: "valoresDoMedidor"
                text: medidor.dados.valores || ""
                color: medidor.corDoNivel
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13)
                font.weight: Font.Bold
            }
        }
        Rectangle {
            Layout.fillWidth: true
            height: 6
            radius: 3
            color: Tema.superficieAlta
            Rectangle {
                width: parent.width * (medidor.dados.fracao || 0)
                height: parent.height
                radius: 3
                color: medidor.corDoNivel
                opacity: medidor.dados.nivel === "aberto" ? 0.35 : 1
            }
        }
        Label {
            objectName: "rodapeDoMedidor"
            text: medidor.dados.rodape || ""
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(11.5)
        }
        Label {
            Layout.fillWidth: true
            visible: text !== ""
            text: medidor.dados.detalhe || ""
            wrapMode: Text.Wrap
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(11.5)
        }
        Label {
            visible: text !== ""
            text: medidor.dados.reinicia || ""
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(11.5)
        }
    }
}
