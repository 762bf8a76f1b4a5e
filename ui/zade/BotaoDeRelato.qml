import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Zade

// The chat screen's report button: the report chat in a dialog on a wide
// window, as a page of its own otherwise.
BotaoDeFerramenta {
    id: botao
    objectName: "botaoDeRelato"
    property ZadePageState estado: null
    width: 40
    height: 40
    icone: "relatar"
    font.pixelSize: Tema.tamanho(16)
    dica: Idioma.t("Relatar um problema")
    Accessible.name: Idioma.t("Relatar um problema")
    onClicked: {
        const janela = botao.Window.window
        if (janela && Tela.ehLargo(janela.width)) dialogo.popup().open()
        else if (estado) estado.abrirRelato()
    }
    SobDemanda {
        id: dialogo
        sourceComponent: Component {
            DialogoVexora {
                id: caixa
                objectName: "dialogoDoRelato"
                parent: Overlay.overlay
                anchors.centerIn: parent
                width: Math.min(560, larguraMaxima)
                height: Math.min(640, alturaMaxima)
                padding: 0
                topPadding: 0
                closePolicy: Popup.CloseOnEscape
                title: Idioma.t("Relatar um problema")
                header: null
                contentItem: Loader { // qmllint disable deferred-property-id
                    id: pagina
                    // A fresh chat at every opening: nothing is kept.
                    active: caixa.visible
                    source: "qrc:/qt/qml/Vexora/Conta/RelatarPage.qml"
                    onLoaded: {
                        item.noDialogo = true
                        item.focoNoCampo()
                    }
                }
                Connections {
                    target: pagina.item
                    ignoreUnknownSignals: true
                    function onFechar() { caixa.close() }
                }
            }
        }
    }
}
