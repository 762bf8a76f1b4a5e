import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Admin

// The compact record, for a detail marked "__legacy": one scrolling column.
Flickable {
    id: compacta
    objectName: "FichaCompactaAdmin"
    property FichaContaAdminState estado: null
    signal fechar()
    signal acao(string id)
    readonly property var _d: estado && estado.compacta.length > 0 ? estado.compacta[0] : ({})
    implicitHeight: Math.max(360, Math.min(760, (Window.height || 760) * 0.86))
    contentHeight: coluna.implicitHeight + 32
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: BarraDeRolagem {}

    component Legenda: Text {
        color: Tema.primaria
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(11)
        font.weight: Font.Bold
        font.letterSpacing: 0.8
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    component Caixas: Row {
        id: caixas
        property var itens: []
        spacing: 8
        Repeater {
            model: caixas.itens
            delegate: Rectangle {
                id: caixa
                required property var modelData
                width: (caixas.width - 3 * 8) / 4 // qmllint disable unqualified
                height: 58
                radius: 10
                color: Tema.superficieAlta
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.rotulo + ": " + modelData.valor
                Column {
                    anchors.centerIn: parent
                    Label { anchors.horizontalCenter: parent.horizontalCenter; text: caixa.modelData.valor; textFormat: Text.PlainText; color: Tema.sobreSuperficie; font.pixelSize: Tema.tamanho(17); font.weight: Font.Bold; Accessible.ignored: true }
                    Label { anchors.horizontalCenter: parent.horizontalCenter; text: caixa.modelData.rotulo; color: Tema.sobreSuperficieVariante; font.pixelSize: Tema.tamanho(11); Accessible.ignored: true }
                }
            }
        }
    }
    component LinhasDeModelo: Column {
        id: linhasM
        property var itens: []
        Repeater {
            model: linhasM.itens
            delegate: Item {
                id: lm
                required property var modelData
                width: linhasM.width // qmllint disable unqualified
                implicitHeight: 24
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.modelo + ": " + modelData.valor
                Label { width: parent.width - 80; text: lm.modelData.modelo; textFormat: Text.PlainText; elide: Text.ElideRight; color: Tema.sobreSuperficie; Accessible.ignored: true }
                Label { anchors.right: parent.right; text: lm.modelData.valor; textFormat: Text.PlainText; color: Tema.sobreSuperficieVariante; Accessible.ignored: true }
            }
        }
    }

    Column {
        id: coluna
        x: 16
        y: 16
        width: compacta.width - 32
        spacing: 10
        Item {
            width: parent.width
            implicitHeight: fechar.implicitHeight
            Text { anchors.verticalCenter: parent.verticalCenter; text: Idioma.t("Detalhes da conta"); color: Tema.sobreSuperficieVariante; font.family: Tema.familia; Accessible.role: Accessible.Heading; Accessible.name: text }
            BotaoDeFerramenta {
                id: fechar
                objectName: "ficha-fechar"
                anchors.right: parent.right
                icone: "fechar"
                dica: Idioma.t("Fechar")
                Accessible.name: dica
                onClicked: compacta.fechar()
            }
        }
        Text { objectName: "ficha-nome"; width: parent.width; text: compacta._d.nome || ""; textFormat: Text.PlainText; elide: Text.ElideRight; color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(20); font.weight: Font.Bold; Accessible.role: Accessible.Heading; Accessible.name: text }
        Label { width: parent.width; text: compacta._d.email || ""; textFormat: Text.PlainText; color: Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12); Accessible.role: Accessible.StaticText; Accessible.name: text }
        Flow {
            width: parent.width
            spacing: 6
            Repeater {
                model: compacta._d.selos || []
                delegate: Rectangle {
                    id: seloC
                    required property var modelData
                    radius: height / 2
                    color: Qt.rgba(0.06, 0.46, 0.43, 0.16)
                    width: seloCT.implicitWidth + 14
                    height: seloCT.implicitHeight + 6
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.texto
                    Label { id: seloCT; anchors.centerIn: parent; text: seloC.modelData.texto; textFormat: Text.PlainText; color: "#0F766E"; font.pixelSize: Tema.tamanho(11); Accessible.ignored: true }
                }
            }
        }
        Rectangle {
            width: parent.width
            height: 56
            radius: 10
            color: "transparent"
            border.color: Tema.contornoVariante
            Accessible.role: Accessible.StaticText
            Accessible.name: Idioma.t("Plano atual") + ": " + (compacta._d.plano || "")
            Column {
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                Label { text: Idioma.t("Plano atual"); color: Tema.sobreSuperficieVariante; font.pixelSize: Tema.tamanho(11); Accessible.ignored: true }
                Label { text: compacta._d.plano || ""; textFormat: Text.PlainText; color: Tema.sobreSuperficie; font.weight: Font.Bold; Accessible.ignored: true }
            }
            Rectangle {
                visible: compacta._d.suspensa === true
                anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                radius: height / 2
                color: Qt.rgba(Tema.erro.r, Tema.erro.g, Tema.erro.b, 0.16)
                width: suspT.implicitWidth + 14
                height: suspT.implicitHeight + 6
                Label { id: suspT; anchors.centerIn: parent; text: Idioma.t("acesso suspenso"); color: Tema.erro; font.pixelSize: Tema.tamanho(11) }
            }
        }
        Legenda { text: Idioma.t("TOKENS") }
        Caixas { width: parent.width; itens: compacta._d.tokens || [] }
        Label { width: parent.width; wrapMode: Text.Wrap; text: compacta._d.cota || ""; color: Tema.sobreSuperficieVariante; font.pixelSize: Tema.tamanho(12); Accessible.role: Accessible.StaticText; Accessible.name: text }
        Legenda { visible: (compacta._d.tokensPorModelo || []).length > 0; text: Idioma.t("TOKENS POR MODELO (30 dias)") }
        LinhasDeModelo { width: parent.width; itens: compacta._d.tokensPorModelo || [] }
        Legenda { text: Idioma.t("RESPOSTAS") }
        Caixas { width: parent.width; itens: compacta._d.respostas || [] }
        Legenda { visible: (compacta._d.modelos || []).length > 0; text: Idioma.t("MODELOS QUE USA (30 dias)") }
        LinhasDeModelo { width: parent.width; itens: compacta._d.modelos || [] }
        Legenda { text: Idioma.t("AÇÕES") }
        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: compacta._d.acoes || []
                delegate: Botao {
                    id: botaoC
                    required property var modelData
                    objectName: "admin-acao-" + modelData.id
                    text: modelData.titulo
                    perigo: modelData.perigosa
                    onClicked: compacta.acao(botaoC.modelData.id) // qmllint disable unqualified
                }
            }
        }
    }
}
