import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Area
import Vexora.Mensagem

// The open file: its path, its bar, find, compare and minimap, the text with
// its line ruler, and the status line. Ctrl+S saves, Ctrl+F finds.
FocusScope {
    id: raiz
    objectName: "editorDoArquivo"
    property EstadoDoProjetoPainel estado: PainelVazio.estado
    property bool largo: false
    readonly property EditorDoProjeto editor: estado.editor
    readonly property bool podeSalvar: estado.editavel && editor.alterado && !editor.salvando && !editor.somenteLeitura
    readonly property color acento: Tema.escuro ? "#7CB7FF" : "#1D5FD1"
    readonly property alias campo: campo
    readonly property alias rolagem: rolagem

    Keys.onPressed: (e) => {
        const ctrl = e.modifiers === Qt.ControlModifier || e.modifiers === Qt.MetaModifier
        if (ctrl && e.key === Qt.Key_S) { raiz.estado.salvar(); e.accepted = true }
        else if (ctrl && e.key === Qt.Key_F) { raiz.editor.alternarBusca(); e.accepted = true }
    }

    Column {
        id: cima
        width: parent.width

        // The file's path, each folder a way back to it in the tree.
        Rectangle {
            objectName: "editor-breadcrumb"
            width: parent.width
            height: 36
            color: Tema.superficie
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Tema.contornoVariante }
            CaminhoNavegavel {
                id: caminho
                anchors { left: parent.left; leftMargin: 10; right: pontoDoCaminho.left; rightMargin: 6; verticalCenter: parent.verticalCenter }
                segmentos: raiz.editor.aberto ? raiz.estado.segmentosDoEditor() : []
                clicavel: true
                tamanho: 11.5
                onPasta: (s) => raiz.estado.navegarPara(s.caminho, !raiz.largo)
            }
            Rectangle {
                id: pontoDoCaminho
                visible: raiz.editor.alterado
                anchors { right: abrirEmIde.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
                width: visible ? 7 : 0
                height: 7
                radius: 3.5
                color: Tema.primaria
                HoverHandler { id: sobreOPonto }
                ToolTip.visible: sobreOPonto.hovered
                ToolTip.text: Idioma.t("Alterações não salvas")
            }
            Botao {
                id: abrirEmIde
                objectName: "acao-abrir-em-ide"
                visible: raiz.estado.podeAbrirEmIde
                anchors { right: parent.right; rightMargin: visible ? 8 : 0; verticalCenter: parent.verticalCenter }
                width: visible ? implicitWidth : 0
                height: 28
                leftPadding: 10
                rightPadding: 10
                font.pixelSize: Tema.tamanho(11.5)
                icone: "codigo"
                text: Idioma.t("Abrir em")
                Accessible.name: Idioma.t("Abrir projeto em")
                onClicked: raiz.estado.abrirEmIde("")
            }
        }

        // The file bar.
        Rectangle {
            id: barra
            objectName: "editor-barra-compacta"
            readonly property bool compacta: width < 520
            readonly property bool muitoCompacta: width < 390
            width: parent.width
            height: 44
            color: Tema.superficie
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Tema.contornoVariante }
            Row {
                anchors { left: parent.left; leftMargin: 4; right: direita.left; verticalCenter: parent.verticalCenter }
                spacing: 6
                BotaoDeFerramenta {
                    objectName: "voltarAosArquivos"
                    anchors.verticalCenter: parent.verticalCenter
                    icone: "voltar"
                    dica: Idioma.t("Voltar aos arquivos")
                    Accessible.name: dica
                    onClicked: raiz.estado.fecharEditor()
                }
                Label {
                    visible: !barra.muitoCompacta
                    anchors.verticalCenter: parent.verticalCenter
                    text: "\u2261"
                    color: Tema.sobreSuperficieVariante
                    Accessible.ignored: true
                }
                Text {
                    objectName: "nomeDoArquivoAberto"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, barra.width - 220)
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    text: raiz.editor.nome
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    font.bold: true
                    Accessible.role: Accessible.Heading
                    Accessible.name: text + (raiz.editor.alterado ? ", " + Idioma.t("Alterações não salvas") : "")
                }
                Rectangle {
                    visible: raiz.editor.alterado
                    anchors.verticalCenter: parent.verticalCenter
                    width: 7
                    height: 7
                    radius: 3.5
                    color: Tema.primaria
                }
            }
            Row {
                id: direita
                anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
                spacing: 6
                BotaoDeFerramenta {
                    id: testar
                    objectName: "acao-previa-projeto"
                    // Only web pages and SVG, and only once previews exist.
                    visible: raiz.estado.comPrevia && /\.(html?|xhtml|svg|php|phtml)$/i.test(raiz.editor.nome)
                    anchors.verticalCenter: parent.verticalCenter
                    icone: "reproduzir"
                    dica: Idioma.t("Testar arquivo")
                    Accessible.name: dica
                    onClicked: menuDeTeste.abrirEm(testar, 0, testar.height)
                }
                Rectangle {
                    visible: !barra.compacta
                    anchors.verticalCenter: parent.verticalCenter
                    width: tipo.implicitWidth + 12
                    height: 20
                    radius: 6
                    color: Tema.superficieAlta
                    Label {
                        id: tipo
                        anchors.centerIn: parent
                        text: raiz.editor.tipo === "Texto" ? Idioma.t("Texto") : raiz.editor.tipo
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(10.5)
                    }
                }
                Botao {
                    objectName: "acao-salvar-projeto"
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: raiz.podeSalvar
                    highlighted: raiz.podeSalvar
                    implicitHeight: 32
                    implicitWidth: barra.compacta ? 40 : Math.max(88, implicitContentWidth + leftPadding + rightPadding)
                    leftPadding: barra.compacta ? 8 : 14
                    rightPadding: barra.compacta ? 8 : 14
                    icone: barra.compacta ? "baixar" : ""
                    text: barra.compacta ? "" : (raiz.editor.salvando ? Idioma.t("Salvando...") : Idioma.t("Salvar"))
                    Accessible.name: raiz.editor.salvando ? Idioma.t("Salvando...") : Idioma.t("Salvar")
                    ToolTip.visible: hovered && barra.compacta
                    ToolTip.text: Accessible.name
                    onClicked: raiz.estado.salvar()
                }
            }
            MenuNoPonteiro {
                id: menuDeTeste
                itens: [{ rotulo: Idioma.t("Testar no Vexora"), valor: "vexora" },
                        { rotulo: Idioma.t("Testar no navegador"), valor: "navegadorPadrao" },
                        { rotulo: Idioma.t("Testar no Edge"), valor: "edge" },
                        { rotulo: Idioma.t("Testar no Chrome"), valor: "chrome" }]
                onEscolhido: (valor) => raiz.estado.testarArquivo(valor)
            }
        }

        // Find, compare and minimap.
        Rectangle {
            objectName: "barraDeFerramentasDoEditor"
            width: parent.width
            height: raiz.editor.buscaAberta ? 42 : 31
            color: Tema.superficie
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Tema.contornoVariante }
            Row {
                visible: raiz.editor.buscaAberta
                anchors { left: parent.left; leftMargin: 6; verticalCenter: parent.verticalCenter }
                spacing: 2
                CampoDeTexto {
                    id: busca
                    objectName: "busca-no-editor"
                    width: Math.max(120, raiz.width - 260)
                    height: 32
                    leftPadding: 26
                    rightPadding: contador.implicitWidth + 12
                    placeholderText: Idioma.t("Buscar no arquivo")
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12.5)
                    color: Tema.sobreSuperficie
                    Accessible.name: Idioma.t("Buscar no arquivo")
                    Accessible.description: contador.text
                    onTextEdited: raiz.editor.buscar(text)
                    Keys.onReturnPressed: raiz.editor.proxima(1)
                    Keys.onEnterPressed: raiz.editor.proxima(1)
                    Keys.onEscapePressed: { raiz.editor.alternarBusca(); campo.forceActiveFocus() }
                    onVisibleChanged: if (visible) { text = raiz.editor.busca; forceActiveFocus() }
                    Icone {
                        x: 8
                        anchors.verticalCenter: parent.verticalCenter
                        nome: "busca"
                        cor: Tema.sobreSuperficieVariante
                    }
                    Label {
                        id: contador
                        objectName: "contadorDaBusca"
                        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                        text: raiz.editor.indiceDaBusca + "/" + raiz.editor.ocorrencias
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(11)
                    }
                }
                BotaoDeFerramenta {
                    objectName: "buscaAnterior"
                    enabled: raiz.editor.ocorrencias > 0
                    text: "\u2191"
                    dica: Idioma.t("Anterior")
                    Accessible.name: dica
                    onClicked: raiz.editor.proxima(-1)
                }
                BotaoDeFerramenta {
                    objectName: "buscaProxima"
                    enabled: raiz.editor.ocorrencias > 0
                    text: "\u2193"
                    dica: Idioma.t("Próxima")
                    Accessible.name: dica
                    onClicked: raiz.editor.proxima(1)
                }
            }
            Row {
                anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
                BotaoDeFerramenta {
                    objectName: "alternarBusca"
                    icone: raiz.editor.buscaAberta ? "fechar" : "busca"
                    dica: raiz.editor.buscaAberta ? Idioma.t("Fechar busca") : Idioma.t("Buscar no arquivo")
                    Accessible.name: dica
                    onClicked: raiz.editor.alternarBusca()
                }
                BotaoDeFerramenta {
                    objectName: "compararAlteracoes"
                    enabled: raiz.editor.alterado
                    text: "\u00B1"
                    dica: Idioma.t("Comparar alterações")
                    Accessible.name: dica
                    onClicked: raiz.estado.mostrarDiff()
                }
                BotaoDeFerramenta {
                    objectName: "alternarMinimapa"
                    icone: "lateral"
                    corDoIcone: raiz.editor.minimapa ? Tema.primaria : Tema.sobreSuperficie
                    dica: Idioma.t("Minimapa")
                    Accessible.name: dica
                    checkable: true
                    checked: raiz.editor.minimapa
                    onClicked: raiz.editor.alternarMinimapa()
                }
            }
        }

        // Why it can only be read, or why the last save failed.
        Rectangle {
            objectName: "editor-aviso"
            visible: raiz.editor.aviso !== ""
            width: parent.width
            height: visible ? textoDoAviso.implicitHeight + 10 : 0
            color: Qt.rgba(Tema.aviso.r, Tema.aviso.g, Tema.aviso.b, 0.12)
            Label {
                id: textoDoAviso
                x: 10
                width: parent.width - 20
                anchors.verticalCenter: parent.verticalCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: raiz.editor.aviso
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11.5)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Rectangle {
            objectName: "editor-erro"
            visible: raiz.editor.erro !== ""
            width: parent.width
            height: visible ? textoDoErro.implicitHeight + 10 : 0
            color: Qt.rgba(Tema.erro.r, Tema.erro.g, Tema.erro.b, 0.12)
            Text {
                id: textoDoErro
                x: 10
                width: parent.width - 20
                anchors.verticalCenter: parent.verticalCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: raiz.editor.erro
                color: Tema.erro
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11.5)
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
        }
    }

    // The text and its ruler.
    Rectangle {
        id: area
        anchors { left: parent.left; right: parent.right; top: cima.bottom; bottom: estadoDoEditor.top }
        color: raiz.editor.corDeFundo
        clip: true
        // One line's height as the text lays it out.
        readonly property real passo: campo.lineCount > 0 ? campo.contentHeight / campo.lineCount : 20
        readonly property int primeira: Math.max(0, Math.floor((rolagem.contentY - campo.topPadding) / passo))
        readonly property int quantas: Math.ceil(height / passo) + 2

        Rectangle {
            id: regua
            objectName: "editor-regua-linhas"
            width: 54
            height: parent.height
            color: Qt.tint(area.color, Qt.rgba(raiz.editor.corDoTexto.r, raiz.editor.corDoTexto.g, raiz.editor.corDoTexto.b, Tema.escuro ? 0.055 : 0.025))
            Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: Tema.contornoVariante }
            clip: true
            // The numbers in view, as one text.
            Text {
                id: numeros
                objectName: "numerosDaRegua"
                y: campo.topPadding + area.primeira * area.passo - rolagem.contentY
                width: parent.width - 11
                horizontalAlignment: Text.AlignRight
                lineHeightMode: Text.FixedHeight
                lineHeight: area.passo
                font: campo.font
                color: Tema.sobreSuperficieVariante
                opacity: 0.48
                text: {
                    const fim = Math.min(raiz.editor.linhas, area.primeira + area.quantas)
                    const n = []
                    for (let i = area.primeira + 1; i <= fim; ++i) n.push(i)
                    return n.join("\n")
                }
                Accessible.ignored: true
            }
            // The caret's line over it, in the accent.
            Rectangle {
                y: campo.topPadding + (raiz.editor.linhaDoCursor - 1) * area.passo - rolagem.contentY
                width: parent.width - 1
                height: area.passo
                color: regua.color
                Text {
                    width: parent.width - 10
                    height: parent.height
                    horizontalAlignment: Text.AlignRight
                    verticalAlignment: Text.AlignVCenter
                    font.family: campo.font.family
                    font.pixelSize: campo.font.pixelSize
                    font.bold: true
                    color: raiz.acento
                    text: raiz.editor.linhaDoCursor
                    Accessible.ignored: true
                }
            }
        }
        Flickable {
            id: rolagem
            objectName: "editor-scroll-vertical"
            anchors { left: regua.right; right: parent.right; top: parent.top; bottom: horizontal.top }
            contentWidth: Math.max(width, campo.implicitWidth)
            contentHeight: Math.max(height, campo.implicitHeight)
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            interactive: false
            ScrollBar.vertical: BarraDeRolagem { policy: ScrollBar.AlwaysOn; width: 7; interactive: true }
            ScrollBar.horizontal: BarraDeRolagem { id: horizontalDoFlick; visible: false }
            onContentYChanged: raiz.editor.rolou(contentX, contentY)
            onContentXChanged: raiz.editor.rolou(contentX, contentY)
            WheelHandler {
                target: null
                onWheel: (e) => {
                    const dy = e.pixelDelta.y !== 0 ? e.pixelDelta.y : e.angleDelta.y / 120 * area.passo * 3
                    const dx = e.pixelDelta.x !== 0 ? e.pixelDelta.x : e.angleDelta.x / 120 * 40
                    rolagem.contentY = Math.max(0, Math.min(rolagem.contentHeight - rolagem.height, rolagem.contentY - dy))
                    rolagem.contentX = Math.max(0, Math.min(rolagem.contentWidth - rolagem.width, rolagem.contentX - dx))
                }
            }
            TextEdit {
                id: campo
                objectName: "editor-codigo"
                width: rolagem.contentWidth
                height: rolagem.contentHeight
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.NoWrap
                readOnly: raiz.editor.somenteLeitura || !raiz.estado.editavel
                selectByMouse: true
                persistentSelection: true
                focus: true
                leftPadding: 14
                topPadding: 14
                rightPadding: 30
                bottomPadding: 28
                font.family: Tema.mono
                font.pixelSize: 13
                font.letterSpacing: 0.05
                color: raiz.editor.corDoTexto
                selectionColor: Qt.rgba(raiz.acento.r, raiz.acento.g, raiz.acento.b, 0.22)
                selectedTextColor: raiz.editor.corDoTexto
                cursorDelegate: Rectangle { width: 1.6; color: raiz.acento; visible: campo.activeFocus }
                Accessible.role: Accessible.EditableText
                Accessible.name: raiz.editor.nome
                Accessible.readOnly: readOnly
                Keys.onPressed: (e) => {
                    // Ctrl+Y redoes too, as Ctrl+Shift+Z does.
                    if (e.key === Qt.Key_Y && e.modifiers === Qt.ControlModifier) { campo.redo(); e.accepted = true }
                }
                onCursorPositionChanged: raiz.editor.cursorEm(cursorPosition)
                onCursorRectangleChanged: raiz.mostrar(cursorRectangle)
                Component.onCompleted: raiz.editor.ligar(campo)
            }
        }
        BarraDeRolagem {
            id: horizontal
            objectName: "editor-scroll-horizontal"
            anchors { left: regua.right; right: parent.right; bottom: parent.bottom }
            height: 7
            orientation: Qt.Horizontal
            policy: ScrollBar.AlwaysOn
            size: rolagem.width / rolagem.contentWidth
            position: rolagem.contentX / rolagem.contentWidth
            onPositionChanged: if (pressed) rolagem.contentX = position * rolagem.contentWidth
        }
        // The shape of the whole file.
        Rectangle {
            objectName: "minimapa-editor"
            visible: raiz.editor.minimapa
            anchors { right: parent.right; rightMargin: 9; top: parent.top; topMargin: 8; bottom: parent.bottom; bottomMargin: 18 }
            width: 66
            radius: 6
            color: Qt.rgba(Tema.superficie.r, Tema.superficie.g, Tema.superficie.b, 0.88)
            border.color: Tema.contornoVariante
            Repeater {
                model: raiz.editor.barras
                Rectangle {
                    required property var modelData
                    required property int index
                    x: 5
                    y: 5 + index * (parent.height - 10) / Math.max(1, raiz.editor.barras.length)
                    width: modelData
                    height: 1.2
                    color: Qt.rgba(Tema.sobreSuperficieVariante.r, Tema.sobreSuperficieVariante.g, Tema.sobreSuperficieVariante.b, 0.24)
                }
            }
        }
    }

    // Mode, problems and where the caret is.
    Rectangle {
        id: estadoDoEditor
        objectName: "estadoDoEditor"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 29
        color: Tema.superficie
        Rectangle { width: parent.width; height: 1; color: Tema.contornoVariante }
        Row {
            anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
            spacing: 10
            Label {
                objectName: "modoDoEditor"
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: 18
                text: campo.readOnly ? Idioma.t("Somente leitura") : Idioma.t("Editor")
                color: Tema.sobreSuperficieVariante
                Icone {
                    anchors.verticalCenter: parent.verticalCenter
                    nome: campo.readOnly ? "cadeado" : "lapis"
                    cor: Tema.sobreSuperficieVariante
                    lado: 13
                }
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11)
                Accessible.role: Accessible.StaticText
                Accessible.name: campo.readOnly ? Idioma.t("Somente leitura") : Idioma.t("Editor")
            }
            Botao {
                objectName: "chipDeProblemas"
                visible: raiz.estado.local
                anchors.verticalCenter: parent.verticalCenter
                flat: true
                implicitHeight: 24
                leftPadding: 6
                rightPadding: 6
                enabled: !raiz.estado.analisando
                font.pixelSize: Tema.tamanho(11)
                icone: raiz.estado.analisando ? "relogio" : raiz.estado.problemas.length === 0 ? "certo" : "aviso"
                text: Idioma.t("Problemas") + " " + raiz.estado.problemas.length
                Accessible.name: Idioma.t("Problemas") + " " + raiz.estado.problemas.length
                onClicked: raiz.estado.analisarProblemas()
            }
        }
        Label {
            objectName: "editor-status-posicao"
            anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
            width: Math.min(implicitWidth, parent.width - 240)
            elide: Text.ElideRight
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(11)
            text: Idioma.t("Linha") + " " + raiz.editor.linhaDoCursor + ", " + Idioma.t("Coluna").toLowerCase() + " " + raiz.editor.colunaDoCursor
                  + "  ·  " + raiz.editor.linhas + " " + Idioma.t("Linhas").toLowerCase()
                  + "  ·  " + raiz.editor.caracteres + " " + Idioma.t("Caracteres").toLowerCase()
                  + "  ·  UTF-8  ·  " + raiz.editor.fimDeLinha + "  ·  " + Idioma.t("Espaços") + ": 2  ·  "
                  + (raiz.estado.remoto ? "SSH" : Idioma.t("Local"))
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    // The caret's rectangle in view, as the person types or moves.
    function mostrar(r) {
        const topo = r.y - 4, baixo = r.y + r.height + 4
        if (topo < rolagem.contentY) rolagem.contentY = Math.max(0, topo)
        else if (baixo > rolagem.contentY + rolagem.height) rolagem.contentY = baixo - rolagem.height
        if (r.x < rolagem.contentX + 14) rolagem.contentX = Math.max(0, r.x - 14)
        else if (r.x + 30 > rolagem.contentX + rolagem.width) rolagem.contentX = r.x + 30 - rolagem.width
    }
    NumberAnimation { id: pular; target: rolagem; property: "contentY"; duration: 220; easing.type: Easing.OutCubic }
    Connections {
        target: raiz.editor
        // A found text or a chosen problem: about three lines under the top.
        function onPosicionar(inicio, fim, focar) {
            if (fim > inicio) campo.select(inicio, fim)
            else campo.cursorPosition = inicio
            const r = campo.positionToRectangle(inicio)
            const alvo = Math.max(0, Math.min(rolagem.contentHeight - rolagem.height, r.y - 3 * area.passo))
            pular.stop()
            pular.to = alvo
            pular.start()
            if (focar) campo.forceActiveFocus()
        }
        function onArquivoMudou() { raiz.restaurar() }
    }
    // The place the person left this file at, once the text is laid out.
    function restaurar() {
        if (!editor.aberto) return
        aoRestaurar.restart()
    }
    Timer {
        id: aoRestaurar
        interval: 0
        onTriggered: {
            const p = raiz.editor.posicaoGuardada()
            rolagem.contentY = Math.max(0, Math.min(rolagem.contentHeight - rolagem.height, p.y))
            rolagem.contentX = Math.max(0, Math.min(rolagem.contentWidth - rolagem.width, p.x))
            campo.forceActiveFocus()
        }
    }
}
