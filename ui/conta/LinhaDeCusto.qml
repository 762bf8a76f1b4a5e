import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Conta

// One model of the costs: mark, name, tokens and a pill with the cost.
RowLayout {
    id: custo
    // {modelo, tokens, custo, cobrado}
    property var dados: ({ "modelo": "", "tokens": "", "custo": "", "cobrado": 0 })
    readonly property bool cobrado: dados.cobrado > 0
    Layout.fillWidth: true
    spacing: 10
    Accessible.role: Accessible.ListItem
    Accessible.name: dados.modelo + ": " + dados.custo
    MarcaDoModelo { modelo: custo.dados.modelo; tamanho: 30 }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 1
        Label {
            Layout.fillWidth: true
            text: custo.dados.modelo
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13)
            font.weight: Font.DemiBold
        }
        Label {
            text: custo.dados.tokens + " tokens"
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(11)
        }
    }
    Rectangle {
        implicitWidth: textoDoCusto.implicitWidth + 16
        implicitHeight: textoDoCusto.implicitHeight + 6
        radius: height / 2
        color: custo.cobrado ? Qt.rgba(0.70, 0.15, 0.12, 0.12)
                             : Qt.rgba(Tema.sobreSuperficieVariante.r, Tema.sobreSuperficieVariante.g, Tema.sobreSuperficieVariante.b, 0.08)
        Label {
            id: textoDoCusto
            anchors.centerIn: parent
            text: custo.dados.custo
            color: custo.cobrado ? "#B3261E" : Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(11.5)
        }
    }
}
