import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Zade

// The card at the foot of the column where the person writes: pending
// attachments, the text field, and the footer with the conversation type,
// the model, stop and send. Enter (or Ctrl+Enter) sends; while an answer
// runs, sending queues.
Column {
    id: compositor
    // What the conversation is for: "zadeAgent", "vibeCoding" or "qbSuporte".
    readonly property var _vazio: estado ? estado.vazio : ({})
    readonly property string modo: _vazio.modo || ""
    objectName: "CompositorDaConversa"
    property ZadePageState estado
    readonly property bool compacto: cartao.width - 24 < 620
    readonly property alias campo: campo
    spacing: 6

    function focar() { campo.forceActiveFocus(); campo.cursorPosition = campo.length }
    // The dictated text after what is written, one space between.
    function ditou(texto) {
        if (!compositor.estado || texto.trim() === "") return
        const base = compositor.estado.textoDoCompositor.replace(/\s+$/, "")
        compositor.estado.textoDoCompositor = base === "" ? texto : base + " " + texto
        focar()
    }

    // The turn goes without commands while the terminal's gate is closed.
    Rectangle {
        objectName: "avisoDeComandos"
        visible: compositor.estado ? compositor.estado.avisoDeComandos : false
        width: parent.width
        height: linhaDoAviso.implicitHeight + 16
        radius: 14
        color: Tema.superficieAlta
        border.color: Tema.contornoVariante
        Row {
            id: linhaDoAviso
            x: 12
            y: 8
            width: parent.width - 24
            spacing: 8
            Label {
                id: textoDoAviso
                objectName: "textoDoAvisoDeComandos"
                width: parent.width - permitir.width - agoraNao.width - 16
                anchors.verticalCenter: parent.verticalCenter
                text: Idioma.t("Os comandos estão bloqueados: a IA não vai rodar nada no terminal nesta conversa.")
                wrapMode: Text.Wrap
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Botao {
                id: permitir
                objectName: "permitirComandos"
                anchors.verticalCenter: parent.verticalCenter
                text: Idioma.t("Permitir comandos")
                Accessible.description: Idioma.t("Cada comando ainda pede a sua aprovação.")
                ToolTip.visible: hovered
                ToolTip.text: Idioma.t("Cada comando ainda pede a sua aprovação.")
                onClicked: compositor.estado.permitirComandos()
            }
            Botao {
                id: agoraNao
                objectName: "dispensarAvisoDeComandos"
                anchors.verticalCenter: parent.verticalCenter
                flat: true
                text: Idioma.t("Agora não")
                onClicked: compositor.estado.dispensarAvisoDeComandos()
            }
        }
    }

    Rectangle {
        id: cartao
        width: parent.width
        height: corpo.implicitHeight + 20
        radius: 22
        color: Tema.superficie
        border.width: 1
        border.color: campo.activeFocus ? Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.5) : Tema.contornoVariante

        Column {
            id: corpo
            x: 12
            y: 10
            width: parent.width - 24
            spacing: 6

            ListView {
                id: pendentes
                objectName: "anexosPendentes"
                visible: (compositor.estado ? compositor.estado.anexos : []).length > 0
                width: parent.width
                height: visible ? 90 : 0
                orientation: ListView.Horizontal
                spacing: 10
                model: (compositor.estado ? compositor.estado.anexos : [])
                delegate: Rectangle {
                    id: pastilhaDoAnexo
                    required property var modelData
                    required property int index
                    objectName: "anexo-" + index
                    readonly property bool imagem: modelData.tipo === "image"
                    width: Math.min(imagem ? 256 : 220, nomeDoAnexo.implicitWidth + (imagem ? 108 : 72))
                    height: 72
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    radius: 12
                    color: Tema.superficieAlta
                    Accessible.role: Accessible.StaticText
                    Accessible.name: (imagem ? Idioma.t("Imagem") : Idioma.t("Arquivo")) + ": " + modelData.nome
                    Icone { visible: !pastilhaDoAnexo.imagem; x: 12; anchors.verticalCenter: parent.verticalCenter; nome: "arquivo"; lado: 16 }
                    // The stored image itself, drawn small.
                    Image {
                        objectName: "miniatura-" + pastilhaDoAnexo.index
                        visible: pastilhaDoAnexo.imagem
                        x: 8
                        width: 56
                        height: 56
                        anchors.verticalCenter: parent.verticalCenter
                        source: pastilhaDoAnexo.imagem && pastilhaDoAnexo.modelData.caminho !== ""
                                ? "file://" + pastilhaDoAnexo.modelData.caminho : ""
                        sourceSize.width: 112
                        sourceSize.height: 112
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        Accessible.ignored: true
                    }
                    Label {
                        id: nomeDoAnexo
                        x: pastilhaDoAnexo.imagem ? 72 : 36
                        width: parent.width - x - 30
                        anchors.verticalCenter: parent.verticalCenter
                        text: pastilhaDoAnexo.modelData.nome
                        elide: Text.ElideMiddle
                        textFormat: Text.PlainText
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(12.5)
                    }
                    BotaoDeFerramenta {
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        icone: "fechar"
                        ladoDoIcone: 14
                        dica: Idioma.t("Remover anexo")
                        Accessible.name: Idioma.t("Remover anexo")
                        onClicked: compositor.estado.removerAnexo(pastilhaDoAnexo.index)
                    }
                }
            }

            Rectangle {
                objectName: "colagemGrande"
                visible: (compositor.estado ? compositor.estado.rotuloDaColagem : "") !== ""
                width: Math.min(parent.width, rotuloDaColagem.implicitWidth + 84)
                height: visible ? 34 : 0
                radius: 10
                color: Tema.superficieAlta
                Icone {
                    id: simboloDaColagem
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    nome: "colar"
                    lado: 16
                }
                Label {
                    id: rotuloDaColagem
                    anchors { left: simboloDaColagem.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
                    text: compositor.estado ? compositor.estado.rotuloDaColagem : ""
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12.5)
                }
                BotaoDeFerramenta {
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    icone: "fechar"
                    ladoDoIcone: 14
                    dica: Idioma.t("Remover texto colado")
                    Accessible.name: Idioma.t("Remover texto colado")
                    onClicked: compositor.estado.descartarColagem()
                }
            }

            MenuDeAtalhos {
                id: atalhos
                width: parent.width
                campo: campo
                onEscolhido: (texto, cursor) => {
                    compositor.estado.textoDoCompositor = texto
                    campo.cursorPosition = cursor
                }
            }

            AreaDeRolagem {
                id: rolagem
                width: parent.width
                height: Math.min(150, Math.max(campo.implicitHeight, 24))
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                AreaDeTexto {
                    id: campo
                    objectName: "campoDoCompositor"
                    text: (compositor.estado ? compositor.estado.textoDoCompositor : "")
                    onTextChanged: if (text !== compositor.estado.textoDoCompositor) compositor.estado.textoDoCompositor = text
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    color: Tema.sobreSuperficie
                    selectionColor: Tema.selecao
                    selectedTextColor: Tema.sobreSuperficie
                    // The focus ring goes round the whole card.
                    property Item anelDoFoco: cartao
                    // With suggestions open, Tab chooses one (the window's Tab moves on otherwise).
                    readonly property bool tabEscolhe: atalhos.temSugestao
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(14.5)
                    background: null
                    leftPadding: 4
                    rightPadding: 4
                    topPadding: 4
                    bottomPadding: 4
                    Accessible.name: Idioma.t("Mensagem")
                    Accessible.description: Idioma.t("Peça qualquer coisa")
                    // The hint as a text of its own, so a screen reader reads it too.
                    Label {
                        objectName: "dicaDoCompositor"
                        visible: campo.length === 0 && campo.preeditText === ""
                        x: campo.leftPadding
                        y: campo.topPadding
                        width: campo.width - campo.leftPadding - campo.rightPadding
                        text: Idioma.t("Peça qualquer coisa")
                        elide: Text.ElideRight
                        color: Tema.sobreSuperficieVariante
                        font: campo.font
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Keys.onPressed: (e) => {
                        if (atalhos.tecla(e)) {
                            e.accepted = true
                            return
                        }
                        // Ctrl+V (Shift and Alt aside) is the page's: files and images
                        // become attachments, and text goes in at the selection.
                        if (e.key === Qt.Key_V && (e.modifiers & (Qt.ControlModifier | Qt.MetaModifier)) === Qt.ControlModifier) {
                            e.accepted = true
                            compositor.estado.colarDaAreaDeTransferencia(campo.selectionStart, campo.selectionEnd)
                            return
                        }
                        if (e.key !== Qt.Key_Return) return
                        // Enter settles an input method's composition; it never sends it.
                        if (campo.preeditText !== "") return
                        const mods = e.modifiers & (Qt.ShiftModifier | Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)
                        const envia = compositor.estado.enviarComEnter ? mods === Qt.NoModifier
                                                                       : mods === Qt.ControlModifier
                        if (!envia) return
                        e.accepted = true
                        compositor.estado.enviar()
                    }
                }
            }

            Item {
                id: rodape
                objectName: compositor.compacto ? "rodape-compacto" : "rodape-largo"
                width: parent.width
                height: 40

                BotaoDeFerramenta {
                    id: controles
                    objectName: "compositor-anexar"
                    anchors.verticalCenter: parent.verticalCenter
                    // The reasoning mark shows beside the "+" only when compact.
                    readonly property bool marcado: compositor.estado !== null
                                                    && compositor.estado.nivelDeRaciocinio !== compositor.estado.nivelPadrao
                    icone: "somar"
                    ladoDoIcone: 20
                    // Highlighted while the reasoning level is not the model's default.
                    corDoIcone: marcado ? Tema.primaria : Tema.sobreSuperficie
                    Icone {
                        visible: compositor.compacto && controles.marcado
                        anchors { right: parent.right; top: parent.top; margins: 1 }
                        nome: "brilho"
                        cor: Tema.primaria
                        lado: 11
                    }
                    dica: Idioma.t("Anexar e ajustar")
                    Accessible.name: Idioma.t("Anexar e ajustar")
                    onClicked: (folhaDeControles.popup() as Popup).open()
                    // The controls sheet: what can be added to the message.
                    SobDemanda {
                        id: folhaDeControles
                        sourceComponent: Component {
                            Popup {
                                id: folha
                                objectName: "folhaDeControles"
                                parent: controles
                                y: -height - 6
                                width: Math.max(240, Math.min(720, rodape.width))
                                padding: 8
                                modal: false
                                focus: true
                                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                                background: Rectangle { radius: 14; color: Tema.superficie; border.color: Tema.contornoVariante }
                                onOpened: arquivos.forceActiveFocus()
                                Column {
                                    width: folha.availableWidth
                                    spacing: 2
                                    Text {
                                        leftPadding: 8
                                        text: Idioma.t("Adicionar")
                                        color: Tema.sobreSuperficieVariante
                                        font.family: Tema.familia
                                        font.pixelSize: Tema.tamanho(11.5)
                                        Accessible.role: Accessible.Heading
                                        Accessible.name: text
                                    }
                                    LinhaVexora {
                                        id: arquivos
                                        objectName: "controles-arquivos"
                                        width: parent.width
                                        readonly property string valor: Idioma.t("Fotos, PDF, Word, Excel, texto") + " · " + Idioma.t("no máximo") + " 20 MB"
                                                                        + (compositor.estado && compositor.estado.leNoServidor
                                                                           ? "\n" + Idioma.t("o que o app não ler é lido no servidor do Vexora") : "")
                                        Accessible.name: Idioma.t("Arquivos") + ", " + valor
                                        Accessible.onPressAction: clicked()
                                        // The sheet closes before the picker opens.
                                        onClicked: { folha.close(); compositor.estado.anexarArquivos() }
                                        background: Rectangle {
                                            radius: 10
                                            color: arquivos.down || arquivos.visualFocus ? Tema.foco : arquivos.hovered ? Tema.pairar : "transparent"
                                        }
                                        contentItem: Row {
                                            spacing: 10
                                            Icone {
                                                nome: "arquivo"
                                                cor: Tema.primaria
                                                lado: 18
                                                anchors.verticalCenter: parent.verticalCenter
                                            }
                                            Column {
                                                anchors.verticalCenter: parent.verticalCenter
                                                Label {
                                                    text: Idioma.t("Arquivos")
                                                    color: Tema.sobreSuperficie
                                                    font.family: Tema.familia
                                                    font.pixelSize: Tema.tamanho(13.5)
                                                    font.weight: Font.Medium
                                                    Accessible.ignored: true
                                                }
                                                Label {
                                                    text: arquivos.valor
                                                    color: Tema.sobreSuperficieVariante
                                                    font.family: Tema.familia
                                                    font.pixelSize: Tema.tamanho(12)
                                                    Accessible.ignored: true
                                                }
                                            }
                                        }
                                    }
                                    Text {
                                        leftPadding: 8
                                        topPadding: 6
                                        text: Idioma.t("Como responder")
                                        color: Tema.sobreSuperficieVariante
                                        font.family: Tema.familia
                                        font.pixelSize: Tema.tamanho(11.5)
                                        Accessible.role: Accessible.Heading
                                        Accessible.name: text
                                    }
                                    LinhaVexora {
                                        id: pensar
                                        objectName: "controles-pensar"
                                        width: parent.width
                                        readonly property string valor: compositor.estado ? compositor.estado.rotuloDoNivel(compositor.estado.nivelDeRaciocinio) : ""
                                        readonly property bool ligado: compositor.estado ? compositor.estado.nivelDeRaciocinio !== "off" : false
                                        Accessible.name: Idioma.t("Pensar") + ", " + valor
                                        Accessible.onPressAction: clicked()
                                        // The level choice opens once the sheet has closed.
                                        onClicked: { folha.close(); (escolhaDoNivel.popup() as Popup).open() }
                                        background: Rectangle {
                                            radius: 10
                                            color: pensar.down || pensar.visualFocus ? Tema.foco : pensar.hovered ? Tema.pairar : "transparent"
                                        }
                                        contentItem: Row {
                                            spacing: 10
                                            Icone {
                                                nome: "brilho"
                                                cor: pensar.ligado ? Tema.primaria : Tema.sobreSuperficieVariante
                                                lado: 18
                                                anchors.verticalCenter: parent.verticalCenter
                                            }
                                            Label {
                                                anchors.verticalCenter: parent.verticalCenter
                                                text: Idioma.t("Pensar")
                                                color: Tema.sobreSuperficie
                                                font.family: Tema.familia
                                                font.pixelSize: Tema.tamanho(13.5)
                                                font.weight: Font.Medium
                                                Accessible.ignored: true
                                            }
                                            Label {
                                                anchors.verticalCenter: parent.verticalCenter
                                                text: pensar.valor + "  \u203A"
                                                color: Tema.sobreSuperficieVariante
                                                font.family: Tema.familia
                                                font.pixelSize: Tema.tamanho(12.5)
                                                Accessible.ignored: true
                                            }
                                        }
                                    }
                                    // The conversation's MCP servers, when there are any to choose.
                                    Text {
                                        visible: linhaMcp.visible
                                        leftPadding: 8
                                        topPadding: 6
                                        text: "MCP"
                                        color: Tema.sobreSuperficieVariante
                                        font.family: Tema.familia
                                        font.pixelSize: Tema.tamanho(11.5)
                                        Accessible.role: Accessible.Heading
                                        Accessible.name: text
                                    }
                                    LinhaVexora {
                                        id: linhaMcp
                                        objectName: "controles-mcp"
                                        readonly property var mcp: compositor.estado ? compositor.estado.mcp : ({})
                                        visible: mcp.naFolha === true
                                        width: parent.width
                                        Accessible.name: Idioma.t("Escolher MCPs desta conversa") + (mcp.valor ? ", " + mcp.valor : "")
                                        Accessible.onPressAction: clicked()
                                        // The picker opens once the sheet has closed.
                                        onClicked: { folha.close(); (seletorMcp.popup() as Popup).open() }
                                        background: Rectangle {
                                            radius: 10
                                            color: linhaMcp.down || linhaMcp.visualFocus ? Tema.foco : linhaMcp.hovered ? Tema.pairar : "transparent"
                                        }
                                        contentItem: Row {
                                            spacing: 10
                                            Icone {
                                                nome: "tomada"
                                                cor: linhaMcp.mcp.ligado ? Tema.primaria : Tema.sobreSuperficieVariante
                                                lado: 18
                                                anchors.verticalCenter: parent.verticalCenter
                                            }
                                            Label {
                                                anchors.verticalCenter: parent.verticalCenter
                                                text: Idioma.t("Escolher MCPs desta conversa")
                                                color: Tema.sobreSuperficie
                                                font.family: Tema.familia
                                                font.pixelSize: Tema.tamanho(13.5)
                                                font.weight: Font.Medium
                                                Accessible.ignored: true
                                            }
                                            Label {
                                                anchors.verticalCenter: parent.verticalCenter
                                                text: (linhaMcp.mcp.valor || "") + "  \u203A"
                                                color: Tema.sobreSuperficieVariante
                                                font.family: Tema.familia
                                                font.pixelSize: Tema.tamanho(12.5)
                                                Accessible.ignored: true
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                    SobDemanda {
                        id: seletorMcp
                        sourceComponent: Component {
                            SeletorMcpDaConversaPopup {
                                parent: controles
                                y: -height - 6
                                conversaId: compositor.estado ? compositor.estado.conversaId : ""
                                onAviso: (texto) => compositor.estado.aviso(texto, true, false)
                            }
                        }
                    }
                    // How much the model reasons: a stepped slider over the
                    // levels it offers, applied when released (or Enter).
                    SobDemanda {
                        id: escolhaDoNivel
                        sourceComponent: Component {
                            Popup {
                                id: nivel
                                objectName: "seletor-visual-de-esforco"
                                parent: controles
                                y: -height - 6
                                width: 255
                                padding: 10
                                modal: false
                                focus: true
                                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                                background: Rectangle { radius: 14; color: Tema.superficie; border.color: Tema.contornoVariante }
                                readonly property var niveis: compositor.estado ? compositor.estado.niveisDeRaciocinio : []
                                property int indice: 0
                                readonly property string escolhido: niveis.length > 0 ? niveis[indice] : ""
                                onAboutToShow: {
                                    const i = niveis.indexOf(compositor.estado.nivelDeRaciocinio)
                                    indice = i < 0 ? 0 : i
                                    deslizante.value = indice
                                }
                                onOpened: deslizante.forceActiveFocus()
                                function escolher(n: string) { close(); compositor.estado.escolherNivel(n) }
                                Column {
                                    width: nivel.availableWidth
                                    spacing: 6
                                    Item {
                                        width: parent.width
                                        height: 36
                                        Icone {
                                            id: raio
                                            anchors.verticalCenter: parent.verticalCenter
                                            nome: "raio"
                                            cor: nivel.escolhido === "off" ? Tema.sobreSuperficieVariante : Tema.primaria
                                            lado: 16
                                        }
                                        Column {
                                            anchors { left: raio.right; leftMargin: 8; right: restaurar.left; verticalCenter: parent.verticalCenter }
                                            Label {
                                                objectName: "nivel-de-esforco-selecionado"
                                                text: compositor.estado ? compositor.estado.rotuloDoNivel(nivel.escolhido) : ""
                                                color: nivel.escolhido === "off" ? Tema.sobreSuperficieVariante : Tema.primaria
                                                font.family: Tema.familia
                                                font.pixelSize: Tema.tamanho(13.5)
                                                font.weight: Font.DemiBold
                                                Accessible.role: Accessible.StaticText
                                                Accessible.name: text
                                            }
                                            Label {
                                                visible: text !== ""
                                                width: parent.width
                                                text: compositor.estado ? compositor.estado.rotuloDoModelo : ""
                                                elide: Text.ElideRight
                                                color: Tema.sobreSuperficieVariante
                                                font.family: Tema.familia
                                                font.pixelSize: Tema.tamanho(11.5)
                                            }
                                        }
                                        BotaoDeFerramenta {
                                            id: restaurar
                                            objectName: "restaurar-esforco-padrao"
                                            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                                            icone: "desfazer"
                                            dica: Idioma.t("Restaurar padrão")
                                            Accessible.name: Idioma.t("Restaurar padrão")
                                            onClicked: nivel.escolher(compositor.estado.nivelPadrao)
                                        }
                                    }
                                    Deslizante {
                                        id: deslizante
                                        objectName: "controle-deslizante-de-esforco"
                                        width: parent.width
                                        enabled: nivel.niveis.length >= 2
                                        from: 0
                                        to: Math.max(1, nivel.niveis.length - 1)
                                        stepSize: 1
                                        snapMode: Slider.SnapAlways
                                        Accessible.name: Idioma.t("Pensar")
                                        // The arrows press the slider too: only a pointer's release applies.
                                        property bool _pelasSetas: false
                                        onMoved: nivel.indice = Math.round(value)
                                        onPressedChanged: {
                                            if (pressed) return
                                            if (_pelasSetas) _pelasSetas = false
                                            else if (nivel.niveis.length >= 2) nivel.escolher(nivel.niveis[Math.round(value)])
                                        }
                                        Keys.onPressed: (e) => {
                                            if (e.key === Qt.Key_Return || e.key === Qt.Key_Enter) {
                                                e.accepted = true
                                                nivel.escolher(nivel.escolhido)
                                            } else {
                                                _pelasSetas = true
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                Flickable {
                    id: pastilhas
                    objectName: "pastilhas-compositor"
                    anchors { left: controles.right; leftMargin: 6; verticalCenter: parent.verticalCenter }
                    width: Math.min(linhaDePastilhas.implicitWidth, (compositor.estado ? compositor.estado.larguraDasPastilhas(rodape.width) : 0))
                    height: 30
                    contentWidth: linhaDePastilhas.implicitWidth
                    clip: true
                    flickableDirection: Flickable.HorizontalFlick
                    Row {
                        id: linhaDePastilhas
                        height: parent.height
                        spacing: 6
                        PastilhaDoTipo {
                            anchors.verticalCenter: parent.verticalCenter
                            tipo: compositor.modo === "qbSuporte" ? "qb" : compositor.modo === "vibeCoding" ? "code" : "zade"
                            compacto: compositor.compacto
                        }
                        ChipDePolitica {
                            visible: compositor.modo !== "qbSuporte"
                            anchors.verticalCenter: parent.verticalCenter
                            estado: compositor.estado
                            compacto: compositor.compacto
                        }
                        PastilhaMcp {
                            anchors.verticalCenter: parent.verticalCenter
                            estado: compositor.estado
                            compacto: compositor.compacto
                        }
                        MedidorDaConversa {
                            anchors.verticalCenter: parent.verticalCenter
                            estado: compositor.estado
                        }
                    }
                }

                Row {
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    spacing: 6
                    AbstractButton {
                        id: seletor
                        objectName: "compositor-seletor-modelo"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, compositor.compacto ? 190 : 260)
                        implicitWidth: linhaDoModelo.implicitWidth + 20
                        height: 32
                        readonly property bool semContato: compositor.estado ? compositor.estado.semContato : false
                        Accessible.name: (compositor.estado ? compositor.estado.rotuloDoModelo : "")
                                         + (semContato ? " · " + Idioma.t("sem contato com o servidor") : "")
                        Accessible.role: Accessible.Button
                        Accessible.onPressAction: clicked()
                        ToolTip.visible: hovered
                        ToolTip.text: (compositor.estado ? compositor.estado.rotuloDoModelo : "")
                        onClicked: (menuDeModelos.popup() as Popup).open()
                        background: Rectangle { radius: 16; color: seletor.hovered ? Tema.pairar : "transparent" }
                        contentItem: Item {}
                        // The model sheet; without the application state (a page
                        // over stand-ins) the provider's own list.
                        SobDemanda {
                            id: menuDeModelos
                            sourceComponent: Component {
                                FolhaDeModelosDoCompositor {
                                    parent: seletor
                                    x: seletor.width - width
                                    y: -height - 6
                                    estado: compositor.estado
                                    conversaId: compositor.estado ? compositor.estado.conversaId : ""
                                    onAviso: (texto) => compositor.estado.aviso(texto, true, false)
                                }
                            }
                        }
                        Row {
                            id: linhaDoModelo
                            anchors.verticalCenter: parent.verticalCenter
                            x: 10
                            spacing: 7
                            Rectangle {
                                objectName: "compositor-ponto-do-modelo"
                                width: 7; height: 7; radius: 3.5
                                color: seletor.semContato ? "#D97706" : "#16A34A"
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Label {
                                objectName: "compositor-rotulo-modelo"
                                // From the selector's cap, not its width: its width
                                // follows this label's, and each pass would widen
                                // both by a few pixels.
                                width: Math.min(implicitWidth, (compositor.compacto ? 190 : 260) - 44)
                                text: (compositor.estado ? compositor.estado.rotuloDoModelo : "")
                                elide: Text.ElideRight
                                color: Tema.sobreSuperficie
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(13)
                                font.weight: Font.Medium
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Icone { nome: "abaixo"; cor: Tema.sobreSuperficieVariante; lado: 14; anchors.verticalCenter: parent.verticalCenter }
                        }
                    }
                    BotaoDitado {
                        anchors.verticalCenter: parent.verticalCenter
                        compacto: compositor.compacto
                        onAviso: (texto) => compositor.estado.aviso(texto, true, false)
                        onDitou: (texto) => compositor.ditou(texto)
                    }
                    BotaoRedondo {
                        id: parar
                        objectName: "compositor-parar"
                        visible: (compositor.estado ? compositor.estado.gerando : false)
                        anchors.verticalCenter: parent.verticalCenter
                        width: compositor.compacto ? 30 : 32
                        height: width
                        icone: "parar"
                        ladoDoIcone: 16
                        palette.button: Tema.erro
                        palette.buttonText: Tema.sobreErro
                        Accessible.name: Idioma.t("Parar")
                        ToolTip.visible: hovered
                        ToolTip.text: Idioma.t("Parar")
                        onClicked: compositor.estado.parar()
                    }
                    BotaoRedondo {
                        id: enviar
                        objectName: "compositor-enviar"
                        anchors.verticalCenter: parent.verticalCenter
                        width: compositor.compacto ? 34 : 38
                        height: width
                        icone: (compositor.estado ? compositor.estado.gerando : false) ? "fila" : "enviar"
                        ladoDoIcone: 20
                        palette.button: Tema.primaria
                        palette.buttonText: Tema.sobrePrimaria
                        Accessible.name: (compositor.estado ? compositor.estado.dicaDoEnviar : "")
                        ToolTip.visible: hovered
                        ToolTip.text: (compositor.estado ? compositor.estado.dicaDoEnviar : "")
                        onClicked: compositor.estado.enviar()
                    }
                }
            }
        }
    }

    Label {
        objectName: "avisoDoCompositor"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: Idioma.t("O Vexora pode cometer erros. Por isso, lembre-se de conferir informações relevantes.")
        maximumLineCount: 2
        elide: Text.ElideRight
        wrapMode: Text.Wrap
        color: Tema.sobreSuperficieVariante
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(11)
    }

    Connections {
        target: compositor.estado
        function onFocarCompositor() { compositor.focar() }
        function onCursorDoCompositor(posicao: int) { campo.cursorPosition = posicao }
    }
}
