import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Area

// The project selector's dropdown: the recent projects that match the
// search, then the actions. Built the first time it opens.
Popup {
    id: seletor
    objectName: "seletorDeProjeto"
    property Item _focoAnterior: null
    width: 370
    height: Math.min(410, coluna.implicitHeight + topPadding + bottomPadding)
    padding: 8
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle {
        color: Tema.superficie
        radius: 12
        border.width: 1
        border.color: Tema.contornoVariante
    }
    palette.window: Tema.superficie
    palette.windowText: Tema.sobreSuperficie
    palette.base: Tema.superficie
    palette.text: Tema.sobreSuperficie
    palette.placeholderText: Tema.sobreSuperficieVariante
    onAboutToShow: _focoAnterior = Window.activeFocusItem
    onOpened: {
        if (busca.visible) busca.forceActiveFocus()
        else if (lista.count > 0) lista.itemAtIndex(0).forceActiveFocus()
        else if (acoes.count > 0) acoes.itemAt(0).forceActiveFocus()
    }
    // Closed without an answer counts as dismissed.
    Connections {
        target: SeletorDeProjeto
        function onRespondido() { seletor.close() }
    }
    onClosed: {
        SeletorDeProjeto.dispensar()
        if (_focoAnterior) _focoAnterior.forceActiveFocus()
    }

    Column {
        id: coluna
        width: parent.width
        spacing: 4
        Row {
            spacing: 8
            width: parent.width
            Icone {
                nome: SeletorDeProjeto.remoto ? "servidor" : "pasta"
                cor: Tema.sobreSuperficieVariante
            }
            Text {
                objectName: "tituloDoSeletor"
                text: SeletorDeProjeto.titulo
                font.bold: true
                font.family: Tema.familia
                color: Tema.sobreSuperficie
                width: parent.width - 60
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Label {
                objectName: "quantosNoSeletor"
                text: String(SeletorDeProjeto.linhas.length)
                color: Tema.sobreSuperficieVariante
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        CampoDeTexto {
            id: busca
            objectName: "buscaDoSeletor"
            visible: SeletorDeProjeto.comBusca
            width: parent.width
            placeholderText: Idioma.t("Pesquisar projetos")
            Accessible.name: Idioma.t("Pesquisar projetos")
            text: SeletorDeProjeto.busca
            onTextEdited: SeletorDeProjeto.busca = text
            Keys.onDownPressed: if (lista.count > 0) lista.itemAtIndex(0).forceActiveFocus()
        }
        Rectangle { width: parent.width; height: 1; color: Tema.contornoVariante }
        ListView {
            id: lista
            objectName: "linhasDoSeletor"
            width: parent.width
            height: Math.min(contentHeight, 240)
            clip: true
            model: SeletorDeProjeto.linhas
            keyNavigationEnabled: true
            delegate: LinhaDoSeletor {
                id: linhaDoProjeto
                required property var modelData
                required property int index
                objectName: "projeto-" + index
                atual: modelData.atual
                text: modelData.nome
                Accessible.name: modelData.nome + ", " + modelData.origem + (modelData.atual ? ", " + Idioma.t("aberto") : "")
                ToolTip.visible: hovered
                ToolTip.delay: 450
                ToolTip.text: modelData.dica
                contentItem: Row {
                    spacing: 10
                    Icone {
                        anchors.verticalCenter: parent.verticalCenter
                        nome: linhaDoProjeto.modelData.onde === "ssh" ? "servidor" : linhaDoProjeto.modelData.onde === "rede" ? "aparelhos" : "pasta"
                        cor: linhaDoProjeto.modelData.atual ? Tema.primaria : Tema.sobreSuperficieVariante
                    }
                    Column {
                        width: linhaDoProjeto.width - 60
                        Label {
                            width: parent.width
                            text: linhaDoProjeto.modelData.nome
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.family: Tema.familia
                            font.weight: linhaDoProjeto.modelData.atual ? Font.DemiBold : Font.Normal
                            color: Tema.sobreSuperficie
                            Accessible.ignored: true
                        }
                        Label {
                            width: parent.width
                            text: linhaDoProjeto.modelData.origem
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(11)
                            color: Tema.sobreSuperficieVariante
                            Accessible.ignored: true
                        }
                    }
                    Icone {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: linhaDoProjeto.modelData.atual
                        nome: "certo"
                        cor: Tema.primaria
                        lado: 16
                    }
                }
                onClicked: SeletorDeProjeto.escolher(linhaDoProjeto.index)
            }
        }
        Label {
            objectName: "seletorVazio"
            visible: SeletorDeProjeto.semLinhas !== ""
            width: parent.width
            padding: 8
            text: SeletorDeProjeto.semLinhas
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Rectangle { width: parent.width; height: 1; color: Tema.contornoVariante }
        Repeater {
            id: acoes
            model: SeletorDeProjeto.acoes
            LinhaDoSeletor {
                id: linhaDeAcao
                required property var modelData
                objectName: "acao-" + modelData.nome
                text: modelData.rotulo
                Accessible.name: modelData.rotulo
                contentItem: Row {
                    spacing: 10
                    Icone { anchors.verticalCenter: parent.verticalCenter; nome: linhaDeAcao.modelData.icone; cor: Tema.sobreSuperficieVariante; lado: 16 }
                    Label {
                        text: linhaDeAcao.modelData.rotulo
                        width: linhaDeAcao.width - 70
                        font.family: Tema.familia
                        color: Tema.sobreSuperficie
                        Accessible.ignored: true
                    }
                    Label { text: "\u203A"; color: Tema.sobreSuperficieVariante; Accessible.ignored: true }
                }
                onClicked: SeletorDeProjeto.agir(linhaDeAcao.modelData.nome)
            }
        }
    }
}
