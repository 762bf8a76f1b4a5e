import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.IaLocal

// The overview's shortcuts (_Atalho) to the other tabs: three columns from
// 720 px, else one per row.
Flow {
    id: atalhos
    objectName: "ia-local-atalhos"
    // The page: it switches the tab.
    property Item paginaDaIa: null
    // The entries of the catalogue.
    property int noCatalogo: 0
    readonly property int colunas: width >= 720 ? 3 : 1
    readonly property real larguraDoAtalho: (width - (colunas * 12 - 12)) / colunas
    spacing: 12
    ComputadorDaIaLocal { id: pc }

    component Atalho: AbstractButton {
        id: atalho
        property string icone: ""
        property string titulo: ""
        property string subtitulo: ""
        width: atalhos.larguraDoAtalho
        height: 64
        hoverEnabled: true
        Accessible.role: Accessible.Button
        Accessible.name: titulo
        Accessible.description: subtitulo
        Accessible.onPressAction: clicked()
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        background: Rectangle {
            radius: Tema.raioDoCartao
            color: atalho.hovered || atalho.visualFocus ? Tema.superficieAlta : Tema.superficie
            border.color: atalho.visualFocus ? Tema.primaria : Tema.contornoVariante
        }
        contentItem: Item { // qmllint disable deferred-property-id
            Rectangle {
                id: quadrado
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                width: 36
                height: 36
                radius: 10
                color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.12)
                Icone { anchors.centerIn: parent; visible: ConjuntoDeIcones.tem(atalho.icone); nome: atalho.icone; cor: Tema.primaria; lado: 18 }
                Text { anchors.centerIn: parent; visible: !ConjuntoDeIcones.tem(atalho.icone); text: atalho.icone; color: Tema.primaria; font.pixelSize: Tema.tamanho(16); Accessible.ignored: true }
            }
            Column {
                anchors { left: quadrado.right; leftMargin: 12; right: seta.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                spacing: 2
                Label { width: parent.width; text: atalho.titulo; elide: Text.ElideRight; textFormat: Text.PlainText; color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(14); font.weight: Font.Bold; Accessible.ignored: true }
                Label { width: parent.width; text: atalho.subtitulo; elide: Text.ElideRight; maximumLineCount: 1; textFormat: Text.PlainText; color: Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12); Accessible.ignored: true }
            }
            Text { id: seta; anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter } text: "\u203A"; color: Tema.sobreSuperficieVariante; font.pixelSize: Tema.tamanho(18); Accessible.ignored: true }
        }
    }

    Atalho {
        objectName: "ia-local-atalho-catalogo"
        icone: "busca"
        titulo: Idioma.t("Baixar modelos")
        subtitulo: Idioma.t("{n} no catálogo").replace("{n}", atalhos.noCatalogo)
        onClicked: if (atalhos.paginaDaIa) atalhos.paginaDaIa.irParaAba("catalogo") // qmllint disable
    }
    Atalho {
        objectName: "ia-local-atalho-computador"
        icone: "computador"
        titulo: Idioma.t("Meu computador")
        subtitulo: pc.subtituloDoAtalho
        onClicked: if (atalhos.paginaDaIa) atalhos.paginaDaIa.irParaAba("computador") // qmllint disable
    }
    Atalho {
        objectName: "ia-local-atalho-ajustes"
        icone: "ajustes"
        titulo: Idioma.t("Ajustes")
        subtitulo: Idioma.t("Nuvem de reserva, contexto, pasta")
        onClicked: if (atalhos.paginaDaIa) atalhos.paginaDaIa.irParaAba("ajustes") // qmllint disable
    }
}
