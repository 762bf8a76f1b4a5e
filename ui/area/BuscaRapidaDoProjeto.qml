import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Area

// Quick open: files of the project's index by name, path or symbol, searched
// again on every keystroke. Choosing one opens it; closing opens nothing.
DialogoVexora {
    id: dialogo
    objectName: "buscaRapida"
    property EstadoDoProjetoPainel estado
    property var resultados: []
    parent: Overlay.overlay
    anchors.centerIn: parent
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: Idioma.t("Abrir rapidamente")
    focoInicial: campo
    function escolher(r) {
        close()
        estado.abrirDaBusca(r.caminho, r.tamanho)
    }
    onAboutToShow: { campo.text = ""; resultados = estado.buscarRapido("") }
    Column {
        spacing: 8
        CampoDeTexto {
            id: campo
            objectName: "campoDaBuscaRapida"
            width: 560
            leftPadding: 28
            placeholderText: Idioma.t("Buscar arquivo ou símbolo")
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13)
            color: Tema.sobreSuperficie
            Accessible.name: placeholderText
            Accessible.description: lista.count + " " + Idioma.t("resultados")
            onTextEdited: dialogo.resultados = dialogo.estado.buscarRapido(text)
            // Enter takes the best match.
            onAccepted: if (dialogo.resultados.length > 0) dialogo.escolher(dialogo.resultados[0])
            Keys.onDownPressed: lista.forceActiveFocus()
            Icone {
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                nome: "busca"
                cor: Tema.sobreSuperficieVariante
            }
        }
        Item {
            width: 560
            height: 380
            ListView {
                id: lista
                objectName: "resultadosDaBuscaRapida"
                anchors.fill: parent
                clip: true
                model: dialogo.resultados
                ScrollBar.vertical: BarraDeRolagem {}
                Keys.onUpPressed: { if (currentIndex <= 0) campo.forceActiveFocus(); else decrementCurrentIndex() }
                Keys.onDownPressed: incrementCurrentIndex()
                delegate: LinhaVexora {
                    id: resultado
                    required property var modelData
                    required property int index
                    objectName: "resultado-" + index
                    width: ListView.view.width
                    height: 42
                    highlighted: ListView.isCurrentItem && lista.activeFocus
                    Accessible.name: modelData.rotulo + ", " + modelData.linguagem
                    Accessible.onPressAction: clicked()
                    Keys.onReturnPressed: clicked()
                    contentItem: Column {
                        Label {
                            width: resultado.width - 24
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                            text: "\u2261  " + resultado.modelData.rotulo
                            color: Tema.sobreSuperficie
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(12.5)
                        }
                        Label {
                            leftPadding: 20
                            text: resultado.modelData.linguagem
                            color: Tema.sobreSuperficieVariante
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(11)
                        }
                    }
                    onClicked: dialogo.escolher(modelData)
                }
            }
            Label {
                anchors.centerIn: parent
                visible: lista.count === 0
                text: Idioma.t("Nenhum arquivo encontrado.")
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12.5)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
