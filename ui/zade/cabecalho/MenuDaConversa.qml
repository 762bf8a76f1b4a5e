import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Zade

// The open conversation's more-options button and its menu: rename, pin,
// a side chat, sharing, copying, another window and the account notices.
// Entries whose service is absent are not offered.
Item {
    id: popupDoMenu
    // "" for a new chat not saved yet.
    property string conversaId: ""
    property int naoLidas: 0
    // The caller's own actions; without them their entries are absent.
    property bool comCompartilhar: false
    property bool comAvisos: false
    property bool janelaPropria: false
    signal compartilhar()
    signal abrirAvisos()
    signal abrirJanela()
    signal aviso(string texto)

    readonly property ModeloDoMenuDaConversa modelo: modelo
    implicitWidth: 34
    implicitHeight: 34

    ModeloDoMenuDaConversa {
        id: modelo
        conversaId: popupDoMenu.conversaId
        naoLidas: popupDoMenu.naoLidas
        comCompartilhar: popupDoMenu.comCompartilhar
        comAvisos: popupDoMenu.comAvisos
        janelaPropria: popupDoMenu.janelaPropria
        onPronto: menuSob.popup().abrirJunto(botao)
        onPedirNome: (titulo) => renomearSob.popup().abrir(titulo)
        onCompartilhar: popupDoMenu.compartilhar()
        onAbrirAvisos: popupDoMenu.abrirAvisos()
        onAbrirJanela: popupDoMenu.abrirJanela()
        onAviso: (texto) => popupDoMenu.aviso(texto)
    }

    BotaoDeFerramenta {
        id: botao
        objectName: modelo.chave
        anchors.fill: parent
        icone: "mais"
        corDoIcone: Tema.sobreSuperficieVariante
        dica: modelo.dica
        Accessible.name: modelo.dica
        onClicked: modelo.pedirAbertura()
        Rectangle {
            objectName: "menu-conversa-nao-lido"
            visible: modelo.naoLidas > 0
            width: 5; height: 5; radius: 2.5
            color: Tema.erro
            x: parent.width / 2 + 6
            y: parent.height / 2 - 7
        }
    }

    SobDemanda {
        id: menuSob
        sourceComponent: Component {
            Popup {
                id: dropdown
                objectName: "dropdownDaConversa"
                property bool abaixo: true
                property real alturaMaxima: 460
                padding: 6
                modal: false
                focus: true
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                palette.window: Tema.superficie
                palette.windowText: Tema.sobreSuperficie
                background: Rectangle {
                    color: Tema.superficie
                    radius: 14
                    border.color: Tema.contornoVariante
                }
                // Beside the button, kept inside the window (Tela.dropdown).
                function abrirJunto(ancora) {
                    const janela = ancora.Window.window
                    if (!janela) return
                    parent = janela.contentItem
                    const p = ancora.mapToItem(janela.contentItem, 0, 0)
                    const lugar = Tela.dropdown(Qt.rect(p.x, p.y, ancora.width, ancora.height), janela.width, janela.height, 268, 460)
                    width = lugar.largura
                    alturaMaxima = lugar.alturaMaxima
                    abaixo = lugar.abaixo
                    x = lugar.x
                    const altura = Math.min(coluna.implicitHeight + topPadding + bottomPadding, lugar.alturaMaxima)
                    y = lugar.abaixo ? lugar.topo : janela.height - lugar.base - altura
                    open()
                }
                enter: Transition {
                    NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 140; easing.type: Easing.OutQuad }
                    NumberAnimation { property: "scale"; from: 0.97; to: 1; duration: 140; easing.type: Easing.OutCubic }
                }
                transformOrigin: abaixo ? Popup.TopLeft : Popup.BottomLeft
                // A single child sizes the popup: ids inside a content item would
                // be deferred and unseen.
                Flickable {
                    implicitWidth: dropdown.availableWidth
                    implicitHeight: Math.min(coluna.implicitHeight, dropdown.alturaMaxima - dropdown.topPadding - dropdown.bottomPadding)
                    width: dropdown.availableWidth
                    height: implicitHeight
                    contentHeight: coluna.implicitHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: BarraDeRolagem { }
                    Column {
                        id: coluna
                        width: dropdown.availableWidth
                        Repeater {
                            model: modelo.itens
                            delegate: ItemDeMenu {
                                id: entrada
                                required property var modelData
                                readonly property bool divisor: modelData.divisor === true
                                readonly property bool comSino: modelData.icone === "sino" || modelData.icone === "sinoAtivo"
                                objectName: divisor ? "" : "menu-conversa-item-" + modelData.valor
                                enabled: !divisor
                                width: coluna.width
                                implicitHeight: divisor ? 9 : 37
                                leftPadding: 12
                                rightPadding: 12
                                topPadding: 10
                                bottomPadding: 10
                                focusPolicy: Qt.StrongFocus
                                Accessible.name: modelData.rotulo || ""
                                Accessible.role: Accessible.MenuItem
                                Accessible.onPressAction: entrada.clicked()
                                background: Rectangle {
                                    radius: 8
                                    color: entrada.divisor ? "transparent"
                                         : entrada.down ? Tema.foco : (entrada.hovered || entrada.visualFocus) ? Tema.pairar : "transparent"
                                    Rectangle {
                                        visible: entrada.divisor
                                        anchors.centerIn: parent
                                        width: parent.width - 8
                                        height: 1
                                        color: Tema.contornoVariante
                                    }
                                }
                                contentItem: Row {
                                    visible: !entrada.divisor
                                    spacing: 10
                                    Item {
                                        width: 17; height: 17
                                        anchors.verticalCenter: parent.verticalCenter
                                        Icone {
                                            anchors.centerIn: parent
                                            visible: !entrada.comSino
                                            nome: entrada.modelData.icone || ""
                                            cor: Tema.sobreSuperficieVariante
                                            lado: 17
                                        }
                                        SinoDoMenu {
                                            anchors.fill: parent
                                            visible: entrada.comSino
                                            ativo: entrada.modelData.icone === "sinoAtivo"
                                        }
                                    }
                                    Label {
                                        width: entrada.availableWidth - 27
                                        text: entrada.modelData.rotulo || ""
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        color: Tema.sobreSuperficie
                                        font.family: Tema.familia
                                        font.pixelSize: Tema.tamanho(12.5)
                                        anchors.verticalCenter: parent.verticalCenter
                                    }
                                }
                                onClicked: {
                                    const v = modelData.valor
                                    dropdown.close()
                                    modelo.pedirEscolha(v)
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    SobDemanda {
        id: renomearSob
        sourceComponent: Component {
            DialogoVexora {
                id: renomear
                objectName: "dialogoRenomearConversa"
                parent: Overlay.overlay
                anchors.centerIn: parent
                width: Math.min(440, parent ? parent.width - 32 : 440)
                closePolicy: Popup.CloseOnEscape
                title: Idioma.t("Renomear conversa")
                focoInicial: campo
                function abrir(titulo: string) { campo.text = titulo; open() }
                function salvar() { const t = campo.text; close(); modelo.pedirRenomear(t) }
                CampoDeTexto {
                    id: campo
                    objectName: "campoRenomearConversa"
                    width: renomear.availableWidth
                    selectByMouse: true
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(14)
                    color: Tema.sobreSuperficie
                    Accessible.name: Idioma.t("Renomear conversa")
                    onAccepted: renomear.salvar()
                }
                footer: BotoesDoDialogo {
                    spacing: 8
                    Botao {
                        objectName: "renomear-salvar"
                        text: Idioma.t("Salvar")
                        highlighted: true
                        onClicked: renomear.salvar()
                    }
                    Botao {
                        objectName: "renomear-cancelar"
                        text: Idioma.t("Cancelar")
                        flat: true
                        onClicked: renomear.close()
                    }
                }
                // The closing animation may still read the field for a moment.
                onClosed: esquecer.restart()
                Timer { id: esquecer; interval: 250; onTriggered: if (!renomear.visible) campo.text = "" }
            }
        }
    }
}

