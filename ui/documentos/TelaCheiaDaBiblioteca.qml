import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Mensagem
import Vexora.Documentos

// The library's full-screen viewer: one item per page on black, its title,
// origin and date on top and its actions at the bottom. It works on its own
// copy of the items the library showed; every action is the library's.
// Left and Right page, Escape closes.
Popup {
    id: tela
    property var itens: []
    property int inicio: 0
    property BibliotecaState biblioteca: null
    // Sensitive items shown in this viewer; forgotten when it closes.
    property var reveladas: []
    readonly property int atual: paginas.currentIndex
    readonly property var item: atual >= 0 && atual < itens.length ? itens[atual] : null
    readonly property var acoes: tela.biblioteca && tela.item && tela.biblioteca.carregados >= 0
        ? tela.biblioteca.acoesDe(tela.item.id).filter(a => a.valor !== "abrir" && a.divisor !== true) : []
    objectName: "telaCheiaDaBiblioteca"
    NomeDoPopup { popup: tela; nome: Idioma.t("Mídia da Biblioteca") }
    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 800
    height: parent ? parent.height : 600
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    Overlay.modal: Rectangle { color: "black" }
    background: Rectangle { color: "black" }
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 } }
    onOpened: {
        paginas.currentIndex = Math.max(0, Math.min(inicio, itens.length - 1))
        paginas.positionViewAtIndex(paginas.currentIndex, ListView.Beginning)
        fechar.forceActiveFocus()
    }
    onClosed: reveladas = []

    function revelada(id: string): bool { return reveladas.indexOf(id) >= 0 }
    function executar(valor: string) {
        const id = tela.item ? tela.item.id : ""
        if (id === "" || !tela.biblioteca) return
        // The conversation opens under the viewer: it goes first.
        if (valor === "localizar") tela.close()
        tela.biblioteca.executar(valor, id, valor === "localizar" ? null : paginas)
    }
    function abrirArquivo(id: string, remoto: bool) {
        if (!tela.biblioteca) return
        // The file viewer's page opens under this one.
        if (!remoto) tela.close()
        tela.biblioteca.abrirArquivo(id)
    }
    Connections {
        target: tela.biblioteca
        enabled: tela.opened
        function onExcluidos(ids) {
            const pagina = paginas.currentIndex
            tela.itens = tela.itens.filter(i => ids.indexOf(i.id) < 0)
            if (tela.itens.length === 0) { tela.close(); return }
            paginas.currentIndex = Math.min(pagina, tela.itens.length - 1)
            paginas.positionViewAtIndex(paginas.currentIndex, ListView.Beginning)
            // The pressed button went with the old actions.
            fechar.forceActiveFocus()
        }
        function onAviso(texto) { barra.mostrar(texto) }
    }
    Connections {
        target: ServicosDaMensagem
        enabled: tela.opened
        function onAviso(texto) { barra.mostrar(texto) }
    }

    component BotaoDaTelaCheia: AbstractButton {
        id: botao
        property string icone
        property string rotulo
        width: 72
        height: 58
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: rotulo
        Accessible.onPressAction: botao.clicked()
        background: Rectangle {
            radius: 10
            color: botao.down ? Qt.rgba(1, 1, 1, 0.18) : botao.hovered ? Qt.rgba(1, 1, 1, 0.10) : "transparent"
            border.width: botao.visualFocus ? 2 : 0
            border.color: "white"
        }
        contentItem: Column {
            spacing: 4
            Icone {
                anchors.horizontalCenter: parent.horizontalCenter
                nome: botao.icone
                cor: "white"
                lado: 20
            }
            Label {
                width: botao.width - 4
                horizontalAlignment: Text.AlignHCenter
                text: botao.rotulo
                elide: Text.ElideRight
                maximumLineCount: 1
                color: "white"
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11)
                Accessible.ignored: true
            }
        }
    }

    Item {
        anchors.fill: parent
        focus: true
        Keys.onLeftPressed: paginas.decrementCurrentIndex()
        Keys.onRightPressed: paginas.incrementCurrentIndex()

        ListView {
            id: paginas
            objectName: "paginasDaTelaCheia"
            anchors { left: parent.left; right: parent.right; top: topo.bottom; bottom: base.top }
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            highlightMoveDuration: 150
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            model: tela.itens
            delegate: Item {
                id: pagina
                required property var modelData
                required property int index
                readonly property bool protegida: modelData.sensivel === true && !tela.revelada(modelData.id)
                width: paginas.width
                height: paginas.height

                // A generated video: the player once its file is here,
                // else its cover and the download that brings the file.
                Loader {
                    objectName: "video-tela-cheia-" + pagina.modelData.id
                    anchors.centerIn: parent
                    // Built anew at each opening: the file is looked for again.
                    active: pagina.modelData.video === true && tela.opened
                    visible: active
                    sourceComponent: Component {
                        Item {
                            implicitWidth: Math.min(paginas.width - 48, (paginas.height - 48) * 16 / 9)
                            implicitHeight: estadoDoVideo.caminho !== "" ? implicitWidth * 9 / 16 : baixa.implicitHeight
                            VideoNaTelaCheiaState {
                                id: estadoDoVideo
                                item: pagina.modelData
                            }
                            ReprodutorDoVideo {
                                anchors.fill: parent
                                visible: estadoDoVideo.caminho !== ""
                                caminho: estadoDoVideo.caminho
                                proporcao: 16 / 9
                                sensivel: pagina.modelData.sensivel === true
                            }
                            Column {
                                id: baixa
                                visible: estadoDoVideo.caminho === ""
                                anchors.horizontalCenter: parent.horizontalCenter
                                spacing: 14
                                CapaDoVideoDaBiblioteca {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    width: 260
                                    height: 260 * 9 / 16
                                    item: pagina.modelData
                                }
                                Botao {
                                    objectName: "video-baixar-e-tocar"
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    enabled: !estadoDoVideo.baixando
                                    icone: estadoDoVideo.baixando ? "relogio" : "baixar"
                                    text: estadoDoVideo.baixando ? Idioma.t("Baixando o vídeo") : Idioma.t("Baixar e tocar")
                                    Accessible.name: estadoDoVideo.baixando ? Idioma.t("Baixando o vídeo") : Idioma.t("Baixar e tocar")
                                    onClicked: estadoDoVideo.baixar()
                                }
                                Label {
                                    objectName: "video-falhou"
                                    visible: estadoDoVideo.falhou
                                    width: 300
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    horizontalAlignment: Text.AlignHCenter
                                    wrapMode: Text.Wrap
                                    text: Idioma.t("Não consegui baixar o vídeo agora.")
                                    color: Qt.rgba(1, 1, 1, 0.7)
                                    font.family: Tema.familia
                                    font.pixelSize: Tema.tamanho(12)
                                    Accessible.role: Accessible.StaticText
                                    Accessible.name: text
                                }
                            }
                        }
                    }
                }

                // A picture of this computer, whole, zoomed 1 to 5 times.
                Item {
                    anchors.fill: parent
                    visible: pagina.modelData.video !== true && pagina.modelData.imagem === true
                    Flickable {
                        id: area
                        anchors.fill: parent
                        anchors.margins: 16
                        contentWidth: Math.max(width, quadro.width * quadro.scale)
                        contentHeight: Math.max(height, quadro.height * quadro.scale)
                        interactive: quadro.scale > 1
                        clip: true
                        QuadroDeImagem {
                            id: quadro
                            objectName: "imagem-tela-cheia-" + pagina.modelData.id
                            anchors.centerIn: parent
                            width: area.width
                            height: area.height
                            lado: 4096
                            cobrir: false
                            fonte: pagina.modelData.imagem === true ? pagina.modelData.caminho : ""
                            visible: !pagina.protegida
                        }
                        PinchHandler { target: quadro; minimumScale: 1; maximumScale: 5 }
                        WheelHandler {
                            onWheel: (ev) => quadro.scale = Math.max(1, Math.min(5, quadro.scale * (ev.angleDelta.y > 0 ? 1.15 : 1 / 1.15)))
                        }
                    }
                    Icone {
                        anchors.centerIn: parent
                        visible: quadro.estado === "falhou" && !pagina.protegida
                        nome: "imagem"
                        lado: 48
                        cor: Qt.rgba(1, 1, 1, 0.54)
                    }
                    Desfoque {
                        anchors.fill: area
                        visible: pagina.protegida
                        fonte: quadro
                        raio: 48
                        amostras: 97
                        desvio: 28
                    }
                    Rectangle { anchors.fill: parent; visible: pagina.protegida; color: Qt.rgba(0, 0, 0, 0.46) }
                    Botao {
                        objectName: "revelar-biblioteca-" + pagina.modelData.id
                        anchors.centerIn: parent
                        visible: pagina.protegida
                        icone: "olho"
                        text: Idioma.t("Ver conteúdo sensível")
                        Accessible.name: Idioma.t("Ver conteúdo sensível")
                        onClicked: tela.reveladas = tela.reveladas.concat([pagina.modelData.id])
                    }
                }

                // Any other file (also a remote one): its card and the way to open it.
                Column {
                    id: cartao
                    visible: pagina.modelData.video !== true && pagina.modelData.imagem !== true
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 48, 360)
                    spacing: 10
                    readonly property color destaque: CoresDaBiblioteca.cor(pagina.modelData.cor || "")
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 104
                        height: 104
                        radius: 26
                        color: Qt.rgba(cartao.destaque.r, cartao.destaque.g, cartao.destaque.b, 0.22)
                        Icone {
                            anchors.centerIn: parent
                            nome: pagina.modelData.icone || ""
                            cor: cartao.destaque
                            lado: 48
                        }
                    }
                    Label {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: pagina.modelData.nome || Idioma.t("Arquivo")
                        textFormat: Text.PlainText
                        wrapMode: Text.WrapAnywhere
                        color: "white"
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(16)
                        font.weight: Font.DemiBold
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Label {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: (pagina.modelData.rotuloDoTipo || "") + ((pagina.modelData.tamanho || "") !== "" ? " · " + pagina.modelData.tamanho : "")
                        color: Qt.rgba(1, 1, 1, 0.7)
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(12)
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Botao {
                        objectName: "abrir-arquivo-" + pagina.modelData.id
                        anchors.horizontalCenter: parent.horizontalCenter
                        highlighted: true
                        icone: pagina.modelData.remoto === true ? "abrirFora" : "arquivo"
                        text: pagina.modelData.remoto === true ? Idioma.t("Abrir no navegador") : Idioma.t("Abrir")
                        Accessible.name: pagina.modelData.remoto === true ? Idioma.t("Abrir no navegador") : Idioma.t("Abrir")
                        onClicked: tela.abrirArquivo(pagina.modelData.id, pagina.modelData.remoto === true)
                    }
                }
            }
        }

        // The item's title, origin and date; the counter of several.
        Item {
            id: topo
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 64
            AbstractButton {
                id: fechar
                objectName: "fechar-tela-cheia"
                x: 12
                width: 40
                height: 40
                anchors.verticalCenter: parent.verticalCenter
                focusPolicy: Qt.StrongFocus
                ToolTip.visible: hovered
                ToolTip.text: Idioma.t("Fechar")
                Accessible.role: Accessible.Button
                Accessible.name: Idioma.t("Fechar")
                Accessible.onPressAction: clicked()
                onClicked: tela.close()
                background: Rectangle {
                    radius: width / 2
                    color: fechar.down ? Qt.rgba(1, 1, 1, 0.28) : fechar.hovered ? Qt.rgba(1, 1, 1, 0.2) : Qt.rgba(1, 1, 1, 0.12)
                    border.width: fechar.visualFocus ? 2 : 0
                    border.color: "white"
                }
                contentItem: Item {
                    Icone {
                        anchors.centerIn: parent
                        nome: "fechar"
                        cor: "white"
                        lado: 18
                    }
                }
            }
            Column {
                anchors { left: fechar.right; leftMargin: 12; right: contador.visible ? contador.left : parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                spacing: 2
                Text {
                    objectName: "tela-cheia-titulo"
                    width: parent.width
                    text: tela.item ? tela.item.titulo : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: "white"
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(15)
                    font.weight: Font.DemiBold
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Label {
                    objectName: "tela-cheia-origem"
                    width: parent.width
                    text: tela.item ? tela.item.origem + " · " + tela.item.quando : ""
                    elide: Text.ElideRight
                    color: Qt.rgba(1, 1, 1, 0.7)
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12)
                    Accessible.role: Accessible.StaticText
                    // The origin's glyph is not read out.
                    Accessible.name: tela.item ? tela.item.origem + " · " + tela.item.quando : ""
                }
            }
            Label {
                id: contador
                objectName: "tela-cheia-contador"
                visible: tela.itens.length >= 2
                anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                text: (tela.atual + 1) + "/" + tela.itens.length
                color: Qt.rgba(1, 1, 1, 0.7)
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        // The item's actions.
        Item {
            id: base
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: botoes.implicitHeight + 24
            Flow {
                id: botoes
                anchors.horizontalCenter: parent.horizontalCenter
                y: 12
                width: Math.min(parent.width - 24, tela.acoes.length * 78)
                spacing: 6
                Repeater {
                    model: tela.acoes
                    delegate: BotaoDaTelaCheia {
                        required property var modelData
                        objectName: "tela-cheia-" + modelData.valor
                        icone: modelData.icone
                        rotulo: modelData.curto
                        onClicked: tela.executar(modelData.valor)
                    }
                }
            }
        }

        BarraPassageira {
            id: barra
            objectName: "avisoDaTelaCheia"
            anchors { horizontalCenter: parent.horizontalCenter; bottom: base.top; bottomMargin: 12 }
        }
    }
}
