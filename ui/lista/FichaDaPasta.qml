import QtQuick
import QtQuick.Controls
import Vexora.Comum

// What the list knows of one folder: its kind, state, conversations and
// their ages. Read only.
Popup {
    id: ficha
    objectName: "fichaDaPasta"
    property var dados: ({})
    // 420 wide, narrower in a narrow window.
    width: Math.min(420, parent ? parent.width - 8 : 420)
    padding: 18
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    palette.window: Tema.superficie
    palette.windowText: Tema.sobreSuperficie
    background: Rectangle { color: Tema.superficie; radius: 14; border.color: Tema.contornoVariante }

    function abrirEm(origem, dadosDaPasta) {
        dados = dadosDaPasta
        const janela = origem.Window.window
        const p = origem.mapToItem(janela.contentItem, 0, origem.height)
        parent = janela.contentItem
        x = Math.max(4, Math.min(p.x, janela.width - width - 4))
        y = Math.max(4, Math.min(p.y, janela.height - Math.min(590, implicitHeight) - 4))
        open()
    }

    component LinhaDaFicha: Row {
        id: linhaDaFicha
        property string rotulo
        property string valor
        property real largura: 300
        spacing: 8
        Label {
            width: 116
            text: linhaDaFicha.rotulo
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12.5)
        }
        Label {
            width: linhaDaFicha.largura - 124
            text: linhaDaFicha.valor
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12.5)
            font.weight: Font.DemiBold
        }
    }

    Column {
        width: ficha.availableWidth
        spacing: 10
        Row {
            spacing: 12
            Rectangle {
                width: 38
                height: 38
                radius: 10
                color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.12)
                Icone {
                    anchors.centerIn: parent
                    nome: "pasta"
                    cor: Tema.primaria
                    lado: Tema.tamanho(18)
                }
            }
            Text {
                objectName: "tituloDaFicha"
                width: ficha.availableWidth - 50
                anchors.verticalCenter: parent.verticalCenter
                text: ficha.dados.titulo || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 2
                wrapMode: Text.Wrap
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(15)
                font.weight: Font.Bold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }
        Flow {
            width: ficha.availableWidth
            spacing: 6
            SeloVexora { rotulo: ficha.dados.tipo || ""; cor: Tema.primaria }
            SeloVexora { objectName: "estadoDaFicha"; rotulo: ficha.dados.estado || ""; cor: "#16A34A" }
        }
        Rectangle { width: ficha.availableWidth; height: 1; color: Tema.contornoVariante }
        LinhaDaFicha { largura: ficha.availableWidth; rotulo: Idioma.t("Conversas"); valor: String(ficha.dados.conversas || 0) }
        LinhaDaFicha {
            largura: ficha.availableWidth
            visible: ficha.dados.maisAntiga !== undefined
            rotulo: Idioma.t("Mais antiga")
            valor: ficha.dados.maisAntiga || ""
        }
        LinhaDaFicha {
            largura: ficha.availableWidth
            visible: ficha.dados.ultimaAtividade !== undefined
            rotulo: Idioma.t("Última atividade")
            valor: ficha.dados.ultimaAtividade || ""
        }
        Row {
            spacing: 8
            Icone {
                nome: "info"
                cor: Tema.sobreSuperficieVariante
                lado: Tema.tamanho(13)
            }
            Label {
                width: ficha.availableWidth - 24
                wrapMode: Text.Wrap
                text: Idioma.t("As métricas aparecem quando a pasta ou o servidor está acessível.")
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12)
            }
        }
    }
}
