import QtQuick
import Vexora.Comum
import Vexora.Raiz

// The root of a running window: picks the first page, applies the theme
// mode and text scale, and frames the main window's pages.
Item {
    id: raiz
    objectName: "VelorinVuDiv"
    readonly property bool flutuante: ControleDaTela.flutuante
    // The welcome screen finished (a guest start, a sign-in or a saved
    // provider) before the application state said so.
    property bool boasVindasConcluidas: false

    Binding { target: Tema; property: "escuro"; value: ControleDaTela.escuro }
    Binding { target: Tema; property: "escala"; value: ControleDaTela.escalaDoTexto }

    Rectangle {
        anchors.fill: parent
        color: Tema.fundo
        Behavior on color { ColorAnimation { duration: 200 } }
    }

    MolduraDesktopVexora {
        id: quadro
        visible: !raiz.flutuante
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: visible ? 44 : 0
        onSobre: sobre.open()
    }

    CarregadorSeguro {
        id: inicio
        objectName: "paginaInicial"
        anchors { left: parent.left; right: parent.right; top: quadro.bottom; bottom: parent.bottom }
        source: raiz.flutuante || ControleDaTela.entrou || raiz.boasVindasConcluidas
                ? "qrc:/qt/qml/Vexora/Zade/ZadePage.qml" : "qrc:/qt/qml/Vexora/Conta/OnboardingPage.qml"
        onLoaded: {
            if (item.objectName === "ZadePage") item.janelaFlutuante = raiz.flutuante
            else if (item.objectName === "OnboardingPage") item.concluida.connect(() => raiz.boasVindasConcluidas = true)
        }
    }

    PaginaNoLayout {
        anchors.fill: inicio
        chave: ControleDaTela.paginaNoLayout
    }

    BarraPassageira {
        id: barra
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
    }

    AlertaSaidaVexora { id: alerta; anchors.centerIn: parent }
    DialogoPareamento { id: pareamento; anchors.centerIn: parent }
    DialogoSobre { id: sobre; anchors.centerIn: parent }

    Connections {
        target: ControleDaTela
        function onMostrarBarra(texto: string) { barra.mostrar(texto) }
        function onPedirAlertaSaida(quantidade: int, texto: string) { alerta.abrir(texto) }
        function onPedirPareamento(texto: string) { pareamento.abrir(texto) }
    }

    Component.onCompleted: {
        if (raiz.flutuante) inicio.forceActiveFocus()
        else quadro.focarInicio()
    }
}
