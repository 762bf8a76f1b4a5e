import QtQuick
import QtQuick.Controls
import Vexora

// The root of a running window: picks the first page, applies the theme
// mode and font scale, and frames the main window's pages.
Item {
    id: raiz
    objectName: "VelorinVuDiv"
    readonly property bool flutuante: vexora.flutuante
    readonly property bool moldura: !flutuante

    Binding { target: Tema; property: "escuro"; value: vexora.modoTema === "escuro" }
    Binding {
        target: Tema; property: "escala"
        value: Math.min(Math.max(1.0, vexora.escalaDaFonte), 1.3 * vexora.escalaDaFonte)
    }

    Rectangle { anchors.fill: parent; color: Tema.fundo; Behavior on color { ColorAnimation { duration: 200 } } }

    MolduraDesktopVexora {
        id: quadro
        visible: raiz.moldura
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: visible ? 44 : 0
        onSobre: sobre.open()
    }

    Loader {
        id: inicio
        objectName: "paginaInicial"
        anchors { left: parent.left; right: parent.right; top: quadro.bottom; bottom: parent.bottom }
        source: raiz.flutuante || vexora.entrou ? "ZadePage.qml" : "OnboardingPage.qml"
        onStatusChanged: if (status === Loader.Error) source = "ErroNaTela.qml"
    }

    PaginaNoLayout {
        anchors.fill: inicio
        chave: vexora.paginaNoLayout
        visible: chave !== ""
    }

    BarraPassageira { id: barra; anchors.horizontalCenter: parent.horizontalCenter; anchors.bottom: parent.bottom; anchors.bottomMargin: 24 }

    AlertaSaidaVexora { id: alerta; anchors.centerIn: parent }
    DialogoPareamento { id: pareamento; anchors.centerIn: parent }

    Dialog {
        id: sobre
        objectName: "sobreVexora"
        anchors.centerIn: parent
        width: 420
        modal: true
        title: "Zade Vexora IA"
        standardButtons: Dialog.Close
        background: Rectangle { color: Tema.superficie; radius: Tema.raioDoDialogo }
        contentItem: Row {
            spacing: 14
            Image { source: "qrc:/vexora/assets/icone.png"; width: 42; height: 42; sourceSize: Qt.size(84, 84) }
            Column {
                spacing: 4
                Text { text: "v" + vexora.versao; color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(14) }
                Text {
                    text: vexora.t("Seu espaço de conversa, código e ferramentas de IA.")
                    color: Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12.5)
                }
            }
        }
    }

    Connections {
        target: vexora
        function onMostrarBarra(texto) { barra.mostrar(texto) }
        function onPedirAlertaSaida(quantidade, texto) { alerta.abrir(texto) }
        function onPedirPareamento(texto) { pareamento.abrir(texto) }
    }
}
