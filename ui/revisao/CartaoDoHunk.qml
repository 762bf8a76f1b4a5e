import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum

// One hunk, 120 display lines a page, with its own "Rejeitar trecho" unless
// it holds moved lines (those go back only with the whole file).
Rectangle {
    id: cartao
    objectName: "hunk-" + dados.indice
    // The hunk as the review model gives it.
    property var dados: ({ indice: 0, cabecalho: "", temMovimento: false, pagina: 0, paginas: 1, linhas: [] })
    property bool bloqueado: false
    property var dialogo: null
    property bool expandido: true
    signal rejeitar(int indice)
    signal pagina(int indice, int passo)
    implicitHeight: coluna.implicitHeight + 16
    radius: 12
    color: "transparent"
    border.color: Tema.contornoVariante
    Column {
        id: coluna
        x: 8; y: 8
        width: parent.width - 16
        spacing: 6
        RowLayout {
            width: parent.width
            spacing: 8
            Botao {
                objectName: "expandirHunk"
                flat: true
                icone: cartao.expandido ? "aberto" : "fechado"
                Accessible.name: cartao.expandido ? Idioma.t("Recolher trecho") : Idioma.t("Expandir trecho")
                ToolTip.visible: hovered
                ToolTip.text: Accessible.name
                onClicked: cartao.expandido = !cartao.expandido
            }
            Column {
                Layout.fillWidth: true
                Label { objectName: "cabecalhoDoHunk"; width: parent.width; elide: Text.ElideRight; text: cartao.dados.cabecalho; font.family: Tema.mono; color: Tema.sobreSuperficie; textFormat: Text.PlainText; Accessible.role: Accessible.StaticText; Accessible.name: text }
                Label { objectName: "contemMovimento"; visible: cartao.dados.temMovimento; width: parent.width; wrapMode: Text.Wrap; text: Idioma.t("Contém movimento; restauração somente por arquivo."); font.pixelSize: Tema.tamanho(11); color: Tema.sobreSuperficieVariante; Accessible.role: Accessible.StaticText; Accessible.name: text }
            }
            Botao {
                id: rejeitarTrecho
                objectName: "rejeitarTrecho"
                visible: !cartao.dados.temMovimento
                flat: true
                icone: "desfazer"
                text: Idioma.t("Rejeitar trecho")
                Accessible.name: Idioma.t("Rejeitar trecho")
                enabled: !cartao.bloqueado
                onClicked: cartao.rejeitar(cartao.dados.indice)
            }
        }
        Rectangle {
            visible: cartao.expandido
            width: parent.width
            height: linhas.height + 12
            radius: 8
            color: Tema.escuro ? "#11151C" : "#F6F8FA"
            Flickable {
                x: 6; y: 6
                width: parent.width - 12
                height: linhas.height
                contentWidth: linhas.width
                flickableDirection: Flickable.HorizontalFlick
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                Column {
                    id: linhas
                    width: Math.min(Math.max(780, implicitWidth), 1600)
                    Repeater {
                        model: cartao.dados.linhas
                        delegate: Rectangle {
                            required property var modelData
                            width: linhas.width
                            height: texto.implicitHeight
                            color: cartao.dialogo ? cartao.dialogo.fundoDaLinha(modelData.tipo) : "transparent"
                            Text {
                                id: texto
                                objectName: "linha-" + modelData.tipo
                                text: modelData.texto
                                textFormat: Text.PlainText
                                font.family: Tema.mono
                                // 11.5 logical pixels, which pixelSize cannot hold.
                                font.pointSize: 11.5 * 0.75
                                lineHeight: 1.35
                                color: cartao.dialogo ? cartao.dialogo.corDaLinha(modelData.tipo) : Tema.sobreSuperficie
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                        }
                    }
                }
            }
        }
        Row {
            objectName: "paginasDoHunk"
            visible: cartao.expandido && cartao.dados.paginas > 1
            spacing: 8
            Label { objectName: "rotuloDaPagina"; anchors.verticalCenter: parent.verticalCenter; text: Idioma.t("Página") + " " + (cartao.dados.pagina + 1) + "/" + cartao.dados.paginas; color: Tema.sobreSuperficieVariante; Accessible.role: Accessible.StaticText; Accessible.name: text }
            Botao { objectName: "paginaAnterior"; text: "‹"; Accessible.name: Idioma.t("Página anterior"); enabled: cartao.dados.pagina > 0; onClicked: cartao.pagina(cartao.dados.indice, -1) }
            Botao { objectName: "proximaPagina"; text: "›"; Accessible.name: Idioma.t("Próxima página"); enabled: cartao.dados.pagina + 1 < cartao.dados.paginas; onClicked: cartao.pagina(cartao.dados.indice, 1) }
        }
    }
}
