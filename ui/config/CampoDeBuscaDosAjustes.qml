import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Config

// The hub's search field: every change filters the menus at once; the clear
// button empties it.
CampoDeTexto {
    id: campo
    objectName: "pesquisa-ajustes"
    property SettingsPageState estado: null
    property bool compacto: false
    text: estado?.busca ?? ""
    onTextEdited: if (estado) estado.busca = text
    // Enter opens the first match, as a click on it would.
    signal escolhido(string id)
    Keys.onReturnPressed: abrirPrimeiro()
    Keys.onEnterPressed: abrirPrimeiro()
    function abrirPrimeiro() {
        const id = estado ? estado.primeiroDestinoDaBusca() : ""
        if (id !== "") escolhido(id)
    }
    Accessible.name: Idioma.t("Pesquisar configurações...")
    font.family: Tema.familia
    font.pixelSize: Tema.tamanho(compacto ? 13 : 14)
    color: Tema.sobreSuperficie
    leftPadding: 34
    rightPadding: limpar.visible ? 36 : 12
    implicitHeight: compacto ? 38 : 46
    background: Rectangle {
        radius: Tema.raioDoCampo
        color: Tema.superficieAlta
        border.color: campo.activeFocus ? Tema.primaria : "transparent"
    }
    Icone {
        anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
        nome: "busca"
        cor: Tema.sobreSuperficieVariante
        lado: Tema.tamanho(15)
    }
    // The hint, drawn here: the field's own placeholder is a text a screen
    // reader cannot reach.
    Label {
        visible: campo.text === "" && !campo.preeditText
        anchors { left: parent.left; leftMargin: campo.leftPadding; verticalCenter: parent.verticalCenter }
        text: Idioma.t("Pesquisar configurações...")
        color: Tema.sobreSuperficieVariante
        font: campo.font
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    BotaoDeFerramenta {
        id: limpar
        objectName: "limpar-pesquisa-ajustes"
        visible: campo.text !== ""
        anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
        icone: "fechar"
        dica: Idioma.t("Limpar pesquisa")
        Accessible.name: Idioma.t("Limpar pesquisa")
        onClicked: {
            campo.estado?.limparBusca()
            campo.forceActiveFocus()
        }
    }
}
