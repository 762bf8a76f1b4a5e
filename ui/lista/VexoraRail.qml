import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Lista

// The app rail at the left edge of wide windows: the destinations, the
// settings button and the account footer (plan badge or administration
// menu, and the account button with its menu). It only draws and reports:
// each choice goes to TrilhoDoApp, whose actions the host supplies.
Rectangle {
    id: trilho
    objectName: "vexora-trilho-desktop"
    // The destination drawn selected ("" for none).
    property string atual: "inicio"
    implicitWidth: 55
    width: 55
    // The theme's lowest surface.
    color: Tema.escuro ? Tema.fundo : Tema.superficie
    Accessible.role: Accessible.ToolBar
    Accessible.name: Idioma.t("Navegação")

    Flickable {
        id: rolagem
        objectName: "trilho-rolagem"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: Math.max(height, corpo.implicitHeight)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: BarraDeRolagem { policy: ScrollBar.AsNeeded; width: 4 }

        Item {
            id: corpo
            width: rolagem.width
            height: rolagem.contentHeight
            implicitHeight: topo.y + topo.implicitHeight + 12 + rodape.implicitHeight + 10

            Column {
                id: topo
                y: 5
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 4
                Repeater {
                    model: TrilhoDoApp.destinos
                    delegate: Item {
                        id: lugar
                        required property var modelData
                        width: 40
                        height: modelData.marca !== "" ? 52 : 40
                        BotaoDoTrilho {
                            objectName: "trilho-" + lugar.modelData.destino
                            icone: lugar.modelData.icone
                            rotulo: lugar.modelData.rotulo
                            dica: lugar.modelData.dica
                            selecionado: trilho.atual === lugar.modelData.destino
                            ponto: lugar.modelData.ponto
                            contagem: lugar.modelData.contagem
                            chaveDoSelo: "trilho-" + lugar.modelData.destino + "-selo"
                            marca: lugar.modelData.marca
                            rotuloDaMarca: lugar.modelData.rotuloDaMarca
                            corDaMarca: lugar.modelData.corDaMarca !== "" ? lugar.modelData.corDaMarca : "#64748B"
                            onClicked: TrilhoDoApp.acionar(lugar.modelData.destino)
                        }
                    }
                }
                Rectangle {
                    objectName: "trilho-divisor"
                    width: 40
                    height: 9
                    color: "transparent"
                    Rectangle { anchors.centerIn: parent; width: 28; height: 1; color: Tema.contornoVariante }
                }
                BotaoDoTrilho {
                    objectName: "trilho-ajustes"
                    icone: "ajustes"
                    rotulo: Idioma.t("Configurações")
                    dica: Idioma.t("Configurações")
                    selecionado: trilho.atual === "ajustes"
                    onClicked: TrilhoDoApp.acionar("ajustes")
                }
            }

            // The account footer, at the bottom when there is room.
            Column {
                id: rodape
                anchors { bottom: parent.bottom; bottomMargin: 10; horizontalCenter: parent.horizontalCenter }
                spacing: 6
                Item {
                    id: caixaDoSelo
                    visible: TrilhoDoApp.selo !== ""
                    width: 40
                    height: 40
                    SeloVexora {
                        id: selo
                        objectName: "trilho-indicador-plano"
                        anchors.centerIn: parent
                        rotulo: TrilhoDoApp.selo
                        cor: TrilhoDoApp.corDoSelo
                        icone: TrilhoDoApp.iconeDoSelo !== "" ? TrilhoDoApp.iconeDoSelo : "etiqueta"
                        soIcone: true
                        dica: TrilhoDoApp.dicaDoSelo
                        tocavel: true
                        onTocado: trilho.tocarNoSelo()
                    }
                    HoverHandler { id: sobreOSelo }
                    ToolTip.visible: sobreOSelo.hovered
                    ToolTip.text: TrilhoDoApp.dicaDoSelo
                    ToolTip.delay: 500
                }
                BotaoDeFerramenta {
                    id: botaoDaConta
                    objectName: "trilho-perfil"
                    implicitWidth: 40
                    implicitHeight: 40
                    padding: 0
                    focusPolicy: Qt.StrongFocus
                    background: Rectangle {
                        radius: 20
                        color: botaoDaConta.down ? Tema.foco : botaoDaConta.hovered ? Tema.pairar : "transparent"
                        border.width: botaoDaConta.visualFocus ? 2 : 0
                        border.color: Tema.primaria
                    }
                    // Content as a child, not contentItem: ids there cannot be deferred.
                    Item {
                        anchors { fill: parent; leftMargin: botaoDaConta.leftPadding; rightMargin: botaoDaConta.rightPadding
                                  topMargin: botaoDaConta.topPadding; bottomMargin: botaoDaConta.bottomPadding }
                        AvatarDaConta {
                            anchors.centerIn: parent
                            tamanho: 30
                            inicial: TrilhoDoApp.inicial
                            naoLidas: TrilhoDoApp.naoLidas
                            chaveDaContagem: "trilho-perfil-avisos"
                        }
                    }
                    ToolTip.visible: hovered
                    ToolTip.text: Idioma.t("Conta e configurações")
                    ToolTip.delay: 500
                    Accessible.name: Idioma.t("Conta e configurações")
                    // The badge is drawn inside the button, where a reader does not look.
                    Accessible.description: TrilhoDoApp.naoLidas > 0
                                            ? Idioma.contagem(TrilhoDoApp.naoLidas, "aviso não lido", "avisos não lidos") : ""
                    Accessible.role: Accessible.Button
                    onClicked: contaSob.popup().abrirSobre(botaoDaConta)
                }
            }
        }
    }

    function tocarNoSelo() {
        if (TrilhoDoApp.tocarNoSelo()) adminSob.popup().abrirSobre(selo)
    }

    // A popup beside `origem`: its left edge `dx` right of it and its
    // bottom `dy` above the origin's bottom, kept inside the window as its
    // height settles.
    function _posicionar(popup, origem, dx, dy) {
        const janela = origem.Window.window
        const p = origem.mapToItem(janela.contentItem, 0, origem.height)
        popup.parent = janela.contentItem
        popup.ancoraX = p.x + dx
        popup.ancoraY = p.y - dy
    }

    // --- the account menu -------------------------------------------------
    SobDemanda {
        id: contaSob
        sourceComponent: Component {
            Popup {
                id: menuDaConta
                property real ancoraX: 0
                property real ancoraY: 0
                readonly property Item _area: parent
                x: _area ? Math.max(4, Math.min(ancoraX, _area.width - width - 4)) : ancoraX
                y: _area ? Math.max(4, Math.min(ancoraY - height, _area.height - height - 4)) : ancoraY - height
                objectName: "trilho-menu-conta"
                property var itens: []
                width: 264
                padding: 6
                focus: true
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                palette.window: Tema.superficie
                palette.windowText: Tema.sobreSuperficie
                background: Rectangle { color: Tema.superficie; radius: 12; border.color: Tema.contornoVariante }
                // Built when it opens: the current name, label, usage and items.
                function abrirSobre(origem) {
                    itens = TrilhoDoApp.itensDoMenuConta()
                    trilho._posicionar(menuDaConta, origem, 48, 8)
                    open()
                }
                Column {
                    id: colunaDaConta
                    width: menuDaConta.availableWidth
                    Repeater {
                        model: menuDaConta.itens
                        delegate: ItemDeMenu {
                            id: itemDaConta
                            required property var modelData
                            readonly property bool divisor: modelData.divisor === true
                            readonly property bool cabecalho: modelData.cabecalho === true
                            objectName: "trilho-conta-" + (cabecalho ? "cabecalho" : divisor ? "divisor" : modelData.valor)
                            width: colunaDaConta.width
                            implicitHeight: cabecalho ? 62 : divisor ? 9 : modelData.segunda !== "" ? 55 : 44
                            enabled: !divisor && !cabecalho
                            leftPadding: 10
                            rightPadding: 10
                            focusPolicy: Qt.StrongFocus
                            Accessible.role: cabecalho ? Accessible.StaticText : Accessible.MenuItem
                            Accessible.name: cabecalho ? modelData.rotulo + ", " + modelData.segunda
                                                       : (modelData.rotulo + (modelData.segunda !== "" ? ", " + modelData.segunda : ""))
                            Accessible.onPressAction: if (enabled) clicked()
                            background: Rectangle {
                                radius: 8
                                color: itemDaConta.cabecalho || itemDaConta.divisor ? "transparent"
                                     : itemDaConta.down ? Tema.foco : (itemDaConta.hovered || itemDaConta.visualFocus) ? Tema.pairar : "transparent"
                                Rectangle {
                                    visible: itemDaConta.divisor
                                    anchors.centerIn: parent
                                    width: parent.width
                                    height: 1
                                    color: Tema.contornoVariante
                                }
                            }
                            Item {
                                anchors { fill: parent; leftMargin: itemDaConta.leftPadding; rightMargin: itemDaConta.rightPadding
                                          topMargin: itemDaConta.topPadding; bottomMargin: itemDaConta.bottomPadding }
                                visible: !itemDaConta.divisor
                                AvatarDaConta {
                                    id: avatarDoCabecalho
                                    visible: itemDaConta.cabecalho
                                    anchors.verticalCenter: parent.verticalCenter
                                    tamanho: 28
                                    inicial: TrilhoDoApp.inicial
                                }
                                Icone {
                                    id: iconeDoItem
                                    visible: !itemDaConta.cabecalho
                                    x: 2
                                    anchors.verticalCenter: parent.verticalCenter
                                    nome: itemDaConta.modelData.icone
                                    cor: itemDaConta.modelData.perigo ? Tema.erro : Tema.sobreSuperficieVariante
                                    lado: 18
                                }
                                Column {
                                    anchors { left: parent.left; leftMargin: itemDaConta.cabecalho ? 40 : 34; right: atalho.left; rightMargin: 6
                                              verticalCenter: parent.verticalCenter }
                                    spacing: 2
                                    Label {
                                        width: parent.width
                                        text: itemDaConta.modelData.rotulo
                                        elide: Text.ElideRight
                                        textFormat: Text.PlainText
                                        color: itemDaConta.modelData.perigo ? Tema.erro : Tema.sobreSuperficie
                                        font.family: Tema.familia
                                        font.pixelSize: Tema.tamanho(itemDaConta.cabecalho ? 14 : 13.5)
                                        font.weight: itemDaConta.cabecalho ? Font.Bold : Font.Normal
                                        Accessible.ignored: true
                                    }
                                    Label {
                                        visible: itemDaConta.modelData.segunda !== ""
                                        width: parent.width
                                        text: itemDaConta.modelData.segunda
                                        elide: Text.ElideRight
                                        textFormat: Text.PlainText
                                        color: Tema.sobreSuperficieVariante
                                        font.family: Tema.familia
                                        font.pixelSize: Tema.tamanho(11.5)
                                        Accessible.ignored: true
                                    }
                                }
                                Label {
                                    id: atalho
                                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                                    text: itemDaConta.modelData.atalho || ""
                                    color: Tema.sobreSuperficieVariante
                                    font.family: Tema.familia
                                    font.pixelSize: Tema.tamanho(11)
                                    Accessible.ignored: true
                                }
                            }
                            onClicked: {
                                const v = modelData.valor
                                menuDaConta.close()
                                TrilhoDoApp.escolherNaConta(v)
                            }
                        }
                    }
                }
            }
        }
    }

    // --- the administration menu -------------------------------------------
    SobDemanda {
        id: adminSob
        sourceComponent: Component {
            Popup {
                id: menuAdmin
                property real ancoraX: 0
                property real ancoraY: 0
                readonly property Item _area: parent
                x: _area ? Math.max(4, Math.min(ancoraX, _area.width - width - 4)) : ancoraX
                y: _area ? Math.max(4, Math.min(ancoraY - height, _area.height - height - 4)) : ancoraY - height
                objectName: "trilho-menu-admin"
                property var itens: []
                width: 336
                height: Math.min(680, colunaAdmin.implicitHeight + topPadding + bottomPadding)
                padding: 6
                focus: true
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                palette.window: Tema.superficie
                palette.windowText: Tema.sobreSuperficie
                background: Rectangle { color: Tema.superficie; radius: 12; border.color: Tema.contornoVariante }
                function abrirSobre(origem) {
                    itens = TrilhoDoApp.itensDoMenuAdmin()
                    trilho._posicionar(menuAdmin, origem, 48, 8)
                    open()
                }
                Flickable {
                    anchors.fill: parent
                    clip: true
                    contentHeight: colunaAdmin.implicitHeight
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: BarraDeRolagem { }
                    Column {
                        id: colunaAdmin
                        width: menuAdmin.availableWidth
                        Repeater {
                            model: menuAdmin.itens
                            delegate: ItemDeMenu {
                                id: itemAdmin
                                required property var modelData
                                readonly property string tipo: modelData.tipo
                                objectName: tipo === "entrada" ? "admin-" + modelData.indice : "admin-" + tipo
                                width: colunaAdmin.width
                                implicitHeight: tipo === "secao" ? 34 : tipo === "divisor" ? 9 : (modelData.subtitulo || "") !== "" ? 55 : 44
                                enabled: tipo === "entrada"
                                leftPadding: 10
                                rightPadding: 10
                                focusPolicy: Qt.StrongFocus
                                Accessible.role: tipo === "entrada" ? Accessible.MenuItem : Accessible.Heading
                                Accessible.name: tipo === "divisor" ? "" : modelData.titulo
                                Accessible.description: modelData.subtitulo || ""
                                Accessible.onPressAction: if (enabled) clicked()
                                background: Rectangle {
                                    radius: 8
                                    color: itemAdmin.tipo !== "entrada" ? "transparent"
                                         : itemAdmin.down ? Tema.foco : (itemAdmin.hovered || itemAdmin.visualFocus) ? Tema.pairar : "transparent"
                                    Rectangle {
                                        visible: itemAdmin.tipo === "divisor"
                                        anchors.centerIn: parent
                                        width: parent.width
                                        height: 1
                                        color: Tema.contornoVariante
                                    }
                                }
                                Item {
                                    anchors { fill: parent; leftMargin: itemAdmin.leftPadding; rightMargin: itemAdmin.rightPadding
                                              topMargin: itemAdmin.topPadding; bottomMargin: itemAdmin.bottomPadding }
                                    visible: itemAdmin.tipo !== "divisor"
                                    Label {
                                        visible: itemAdmin.tipo === "secao"
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: itemAdmin.modelData.titulo || ""
                                        color: Tema.sobreSuperficieVariante
                                        font.family: Tema.familia
                                        font.pixelSize: Tema.tamanho(10.5)
                                        font.weight: Font.Bold
                                        font.letterSpacing: 0.8
                                        Accessible.ignored: true
                                    }
                                    Item {
                                        visible: itemAdmin.tipo === "entrada"
                                        width: 24
                                        height: 20
                                        anchors.verticalCenter: parent.verticalCenter
                                        Icone {
                                            anchors.centerIn: parent
                                            nome: itemAdmin.modelData.icone || ""
                                            cor: Tema.sobreSuperficieVariante
                                            lado: 19
                                        }
                                    }
                                    Column {
                                        visible: itemAdmin.tipo === "entrada"
                                        anchors { left: parent.left; leftMargin: 34; right: fora.left; rightMargin: 6
                                                  verticalCenter: parent.verticalCenter }
                                        spacing: 2
                                        Label {
                                            width: parent.width
                                            text: itemAdmin.modelData.titulo || ""
                                            elide: Text.ElideRight
                                            textFormat: Text.PlainText
                                            color: Tema.sobreSuperficie
                                            font.family: Tema.familia
                                            font.pixelSize: Tema.tamanho(13.5)
                                            Accessible.ignored: true
                                        }
                                        Label {
                                            visible: (itemAdmin.modelData.subtitulo || "") !== ""
                                            width: parent.width
                                            text: itemAdmin.modelData.subtitulo || ""
                                            elide: Text.ElideRight
                                            textFormat: Text.PlainText
                                            color: Tema.sobreSuperficieVariante
                                            font.family: Tema.familia
                                            font.pixelSize: Tema.tamanho(11)
                                            Accessible.ignored: true
                                        }
                                    }
                                    Icone {
                                        id: fora
                                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                                        visible: itemAdmin.modelData.temUrl === true
                                        nome: "abrirFora"
                                        cor: Tema.sobreSuperficieVariante
                                        lado: 13
                                    }
                                }
                                onClicked: {
                                    const i = modelData.indice
                                    menuAdmin.close()
                                    TrilhoDoApp.escolherNoAdmin(i)
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // --- signing out ----------------------------------------------------------
    Connections {
        target: TrilhoDoApp
        function onPerguntarSair() {
            const dialogo = sairSob.popup()
            dialogo.parent = trilho.Window.window ? trilho.Window.window.contentItem : trilho
            dialogo.open()
        }
    }
    SobDemanda {
        id: sairSob
        sourceComponent: Component {
            DialogoDaLista {
                id: dialogoSair
                objectName: "trilho-dialogo-sair"
                anchors.centerIn: parent
                icone: "sair"
                title: Idioma.t("Sair da conta?")
                corpo: Idioma.t("A chave é apagada deste aparelho. As conversas já baixadas continuam aqui, e nada é apagado no servidor.")
                botoes: [
                    { valor: "ficar", rotulo: Idioma.t("Ficar") },
                    { valor: "sair", rotulo: Idioma.t("Sair"), principal: true }
                ]
                onRespondido: (valor) => TrilhoDoApp.responderSair(valor === "sair")
            }
        }
    }
}
