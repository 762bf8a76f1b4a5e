import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Zade

// Which configured MCP servers the AI may use in this conversation, each
// with its state and why it cannot be used here. Switching keeps it open;
// the new-conversation buttons close it first.
Popup {
    id: seletor
    objectName: "seletorMcpDaConversa"
    property string conversaId: ""
    signal aviso(string texto)
    width: Math.min(390, (parent && parent.Window.window ? parent.Window.window.width : 400) - 16)
    height: Math.min(420, corpo.implicitHeight + 24)
    padding: 12
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle { radius: 16; color: Tema.superficie; border.color: Tema.contornoVariante }

    property SeletorMcpDaConversa vm: null
    Component { id: fabrica; SeletorMcpDaConversa {} }
    function soltar() {
        const o = vm as QtObject
        vm = null
        if (o) o.destroy()
    }
    onAboutToShow: {
        soltar()
        vm = fabrica.createObject(seletor, { conversaId: seletor.conversaId }) as SeletorMcpDaConversa
        vm.fechar.connect(seletor.close)
        vm.aviso.connect(seletor.aviso)
    }
    onOpened: {
        const primeiro = linhas.count > 0 ? linhas.itemAt(0) as Item : null
        if (primeiro) primeiro.forceActiveFocus()
        else rolagem.forceActiveFocus()
    }
    onClosed: soltar()

    component Aviso: Rectangle {
        property alias texto: rotulo.text
        width: parent ? parent.width : 300
        height: rotulo.implicitHeight + 20
        radius: 10
        color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.08)
        Label {
            id: rotulo
            x: 10; y: 10
            width: parent.width - 20
            wrapMode: Text.Wrap
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Flickable {
        id: rolagem
        anchors.fill: parent
        contentHeight: corpo.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: BarraDeRolagem {}
        Column {
            id: corpo
            width: rolagem.width
            spacing: 8
            Row {
                spacing: 8
                width: parent.width
                Icone { nome: "tomada"; cor: Tema.primaria; lado: 18 }
                Text {
                    text: Idioma.t("MCPs desta conversa")
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(14)
                    font.weight: Font.Bold
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Label {
                    objectName: "mcp-conversa-contador"
                    text: seletor.vm ? seletor.vm.contador : ""
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12)
                    anchors.verticalCenter: parent.verticalCenter
                    Accessible.role: Accessible.StaticText
                    Accessible.name: Idioma.t("Ligados") + ": " + text
                }
            }
            Label {
                width: parent.width
                wrapMode: Text.Wrap
                text: Idioma.t("Só os conectores ligados aqui serão oferecidos à IA neste chat. Tokens continuam apenas neste aparelho.")
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11.5)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Label {
                objectName: "mcp-conversa-cadeado"
                visible: seletor.vm !== null && seletor.vm.sistemaFixo !== ""
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: Idioma.t("Esta conversa está ligada a") + " " + (seletor.vm ? seletor.vm.sistemaFixo : "")
                      + ". " + Idioma.t("Para trocar de MCP, abra uma nova conversa com outro MCP.")
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Aviso {
                objectName: "mcp-conversa-aviso-qb"
                visible: seletor.vm !== null && seletor.vm.qb
                texto: Idioma.t("QB Suporte é exclusiva: as ferramentas autenticadas da QB já entram automaticamente e nenhum MCP externo é misturado.")
            }
            Aviso {
                objectName: "mcp-conversa-vazio"
                visible: seletor.vm !== null && !seletor.vm.qb && seletor.vm.linhas.length === 0
                texto: Idioma.t("Nenhum MCP externo foi configurado. Adicione um em Ajustes > Habilidades > MCP.")
            }
            Column {
                visible: seletor.vm !== null && !seletor.vm.qb
                width: parent.width
                Repeater {
                    id: linhas
                    model: seletor.vm ? seletor.vm.linhas : []
                    // A server that can be switched on here is a check box the
                    // row's size under the row's content; one fixed on the
                    // conversation or kept for another is a text.
                    delegate: Item {
                        id: linha
                        required property var modelData
                        required property int index
                        readonly property string tipo: modelData.tipo
                        readonly property string nome: tipo === "fixo" ? "mcp-conversa-fixo-" + modelData.slug
                                                     : tipo === "outro" ? "mcp-conversa-outra-" + modelData.slug
                                                                        : "mcp-conversa-" + modelData.slug
                        readonly property real leftPadding: 12
                        readonly property real rightPadding: 12
                        objectName: tipo === "chave" ? "" : nome
                        width: parent.width
                        height: Math.max(50, textos.implicitHeight + 14)
                        Accessible.ignored: tipo === "chave"
                        Accessible.role: Accessible.StaticText
                        Accessible.name: modelData.nome + ", " + modelData.subtitulo
                        Rectangle {
                            anchors.fill: parent
                            color: marca.visualFocus ? Tema.foco : marca.hovered ? Tema.pairar : "transparent"
                            radius: 8
                            Rectangle { visible: linha.index > 0; width: parent.width; height: 1; color: Tema.contornoVariante }
                        }
                        CaixaDeMarcar {
                            id: marca
                            objectName: linha.tipo === "chave" ? linha.nome : ""
                            visible: linha.tipo === "chave"
                            anchors.fill: parent
                            enabled: linha.modelData.habilitado
                            // The server list holds the mark; a click only asks for a
                            // change (a check box that is not checkable reads as a
                            // push button).
                            nextCheckState: function() { return marca.checkState }
                            checked: linha.modelData.ligado
                            indicator: null
                            contentItem: Item {}
                            background: null
                            Accessible.name: linha.modelData.nome + ", " + linha.modelData.subtitulo
                            Accessible.checkable: true
                            Accessible.checked: linha.modelData.ligado
                            Accessible.onPressAction: marca.clicked()
                            Accessible.onToggleAction: marca.clicked()
                            onClicked: seletor.vm.alternar(linha.modelData.slug, !linha.modelData.ligado)
                        }
                        Item {
                            anchors { fill: parent; leftMargin: linha.leftPadding; rightMargin: linha.rightPadding }
                            Icone {
                                id: icone
                                anchors.verticalCenter: parent.verticalCenter
                                nome: linha.modelData.processo ? "terminal" : "tomada"
                                cor: Tema.sobreSuperficieVariante
                                lado: 16
                            }
                            Column {
                                id: textos
                                x: 30
                                width: parent.width - 30 - fim.width - 8
                                anchors.verticalCenter: parent.verticalCenter
                                Label {
                                    width: parent.width
                                    text: linha.modelData.nome
                                    elide: Text.ElideRight
                                    textFormat: Text.PlainText
                                    color: Tema.sobreSuperficie
                                    font.family: Tema.familia
                                    font.pixelSize: Tema.tamanho(13)
                                    font.weight: Font.DemiBold
                                }
                                Label {
                                    width: parent.width
                                    text: linha.modelData.subtitulo
                                    wrapMode: Text.Wrap
                                    maximumLineCount: 3
                                    elide: Text.ElideRight
                                    textFormat: Text.PlainText
                                    color: Tema.sobreSuperficieVariante
                                    font.family: Tema.familia
                                    font.pixelSize: Tema.tamanho(11)
                                }
                            }
                            Item {
                                id: fim
                                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                                width: linha.tipo === "outro" ? nova.implicitWidth : linha.tipo === "fixo" ? 24 : chave.implicitWidth
                                height: 32
                                Icone {
                                    visible: linha.tipo === "fixo"
                                    anchors.centerIn: parent
                                    nome: "cadeado"
                                    cor: Tema.sobreSuperficieVariante
                                    lado: 16
                                    Accessible.ignored: false
                                    ToolTip.visible: area.containsMouse
                                    ToolTip.text: Idioma.t("Fixo nesta conversa. Para usar outro MCP, abra uma nova conversa.")
                                    MouseArea { id: area; anchors.fill: parent; hoverEnabled: true }
                                    Accessible.role: Accessible.StaticText
                                    Accessible.name: Idioma.t("Fixo nesta conversa. Para usar outro MCP, abra uma nova conversa.")
                                }
                                Botao {
                                    id: nova
                                    objectName: "mcp-nova-conversa-" + linha.modelData.slug
                                    visible: linha.tipo === "outro"
                                    anchors.verticalCenter: parent.verticalCenter
                                    flat: true
                                    enabled: linha.modelData.habilitado
                                    text: Idioma.t("Nova conversa")
                                    ToolTip.visible: hovered
                                    ToolTip.text: Idioma.t("Abrir nova conversa com este MCP")
                                    onClicked: seletor.vm.novaConversaCom(linha.modelData.slug)
                                }
                                Interruptor {
                                    id: chave
                                    visible: linha.tipo === "chave"
                                    anchors.verticalCenter: parent.verticalCenter
                                    checked: linha.modelData.ligado
                                    enabled: linha.modelData.habilitado
                                    focusPolicy: Qt.NoFocus
                                    Accessible.ignored: true
                                    onToggled: { checked = Qt.binding(() => linha.modelData.ligado); seletor.vm.alternar(linha.modelData.slug, !linha.modelData.ligado) }
                                }
                            }
                        }
                    }
                }
            }
            Botao {
                objectName: "mcp-conversa-trocar"
                visible: seletor.vm !== null && seletor.vm.sistemaFixo !== ""
                anchors.right: parent.right
                flat: true
                icone: "lapis"
                text: Idioma.t("Abrir nova conversa com outro MCP")
                Accessible.name: Idioma.t("Abrir nova conversa com outro MCP")
                onClicked: seletor.vm.trocar()
            }
        }
    }
}
