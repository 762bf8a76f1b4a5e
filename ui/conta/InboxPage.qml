import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Conta

// "Meus avisos": the service's notices under headings by age; each opens
// in a sheet, and the unread ones are marked read on the service.
Rectangle {
    id: pagina
    objectName: "InboxPage"
    color: Tema.fundo
    InboxPageState { id: vm }
    PessoaDoAvatar { id: pessoa }
    Component.onCompleted: vm.primeiraCarga(Window.window)

    function corDe(tipo: string): color {
        return tipo === "presente" ? "#16A34A" : tipo === "quimbo" ? "#2563EB" : Tema.sobreSuperficieVariante
    }
    function iconeDe(tipo: string): string {
        return tipo === "presente" ? "estrela" : tipo === "quimbo" ? "ajuda" : "sino"
    }
    // What every row shares, worked out once for the page: its fonts and
    // the badge of each kind of notice, read or not (the icon on its disc,
    // one picture), in the order of the rows' "selo".
    readonly property font letraDoTitulo: Qt.font({ family: Tema.familia, pixelSize: Tema.tamanho(13.5), weight: Font.Medium })
    readonly property font letraDoTituloNaoLido: Qt.font({ family: Tema.familia, pixelSize: Tema.tamanho(13.5), weight: Font.Bold })
    readonly property font letraDoCorpo: Qt.font({ family: Tema.familia, pixelSize: Tema.tamanho(12.5) })
    readonly property font letraDoTempo: Qt.font({ family: Tema.familia, pixelSize: Tema.tamanho(11) })
    readonly property var discos: {
        const r = []
        for (const tipo of ["presente", "quimbo", "geral"]) {
            for (const lida of [false, true]) {
                const cor = lida ? Tema.sobreSuperficieVariante : corDe(tipo)
                const fundo = lida ? Tema.superficieAlta : Qt.rgba(0.145, 0.388, 0.922, 0.18)
                r.push("image://icone/" + iconeDe(tipo) + "/" + String(cor).slice(1) + "/" + String(fundo).slice(1) + "/47")
            }
        }
        return r
    }
    function abrir(aviso: var) {
        const f = folha.popup() as DialogoVexora
        f.aviso = aviso
        f.open()
    }

    RowLayout {
        id: cabecalho
        anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 24; rightMargin: 64; topMargin: 20 }
        spacing: 8
        Text {
            Layout.fillWidth: true
            objectName: "tituloDosAvisos"
            text: Idioma.t("Meus avisos")
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(17)
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        // Made only while a notice is unread, when they show.
        Loader {
            active: vm.algumaNaoLida
            visible: active
            sourceComponent: RowLayout {
                spacing: 8
                BotaoDeFerramenta {
                    objectName: "soNaoLidas"
                    icone: "balao"
                    checkable: true
                    checked: vm.soNaoLidas
                    dica: vm.soNaoLidas ? Idioma.t("Ver todas") : Idioma.t("Só as não lidas")
                    Accessible.name: dica
                    Accessible.checkable: true
                    Accessible.checked: checked
                    onClicked: vm.soNaoLidas = !vm.soNaoLidas
                }
                Botao {
                    objectName: "marcarTudo"
                    flat: true
                    text: Idioma.t("Marcar tudo")
                    onClicked: vm.marcarTudo()
                }
            }
        }
        AvatarUsuario {
            objectName: "avatarDosAvisos"
            Layout.alignment: Qt.AlignVCenter
            tamanho: 26
            nome: pessoa.nome
            foto: pessoa.foto
        }
    }

    // A centred column at most 860 wide.
    Item {
        anchors { top: cabecalho.bottom; bottom: parent.bottom; topMargin: 12 }
        width: Math.min(pagina.width, 860)
        x: (pagina.width - width) / 2
        // The page's states, each made when it shows: the list with the
        // rows the state held is usually all the first frame needs.
        Loader {
            anchors.centerIn: parent
            active: vm.carregando
            sourceComponent: IndicadorDeEspera {
                objectName: "carregandoAvisos"
                running: true
            }
        }
        Loader {
            active: !vm.carregando && vm.erro !== ""
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 24 }
            sourceComponent: Label {
                objectName: "erroDosAvisos"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: vm.erro
                textFormat: Text.PlainText
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(14)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Loader {
            active: !vm.carregando && vm.erro === "" && vm.vazio
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 24 }
            sourceComponent: Column {
                objectName: "semAvisos"
                spacing: 8
                Icone { anchors.horizontalCenter: parent.horizontalCenter; nome: "mensagens"; lado: 40; cor: Tema.sobreSuperficieVariante }
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: Idioma.t("Nada por aqui ainda. É onde a Quimbo avisa o que você ganhou e o que mudou na sua conta.")
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
        ListView {
            id: lista
            objectName: "listaDeAvisos"
            visible: !vm.carregando && vm.erro === "" && !vm.vazio
            anchors { fill: parent; leftMargin: 16; rightMargin: 16 }
            clip: true
            model: vm.linhas
            boundsBehavior: Flickable.DragOverBounds
            keyNavigationEnabled: true
            activeFocusOnTab: true
            ScrollBar.vertical: BarraDeRolagem {}
            onDragEnded: if (contentY < originY - 70) vm.carregar()
            // The arrows walk the notices; Enter opens the one on the ring,
            // the first when the list takes the focus (a reload leaves none).
            onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
            Keys.onReturnPressed: if (currentIndex >= 0 && currentIndex < count) pagina.abrir(vm.linhas.linha(currentIndex))
            Keys.onEnterPressed: if (currentIndex >= 0 && currentIndex < count) pagina.abrir(vm.linhas.linha(currentIndex))
            Accessible.role: Accessible.List
            Accessible.name: Idioma.t("Meus avisos")
            // One hover and one tap for the whole list, not a pair in each
            // row: a row is built for each notice scrolled into sight.
            readonly property int pairada: pairar.hovered ? linhaEm(pairar.point.position) : -1
            function linhaEm(ponto: point): int {
                const p = pairar.parent.mapToItem(contentItem, ponto)
                return indexAt(p.x, p.y)
            }
            HoverHandler { id: pairar }
            TapHandler {
                onTapped: (evento) => {
                    const i = lista.linhaEm(evento.position)
                    if (i < 0) return
                    lista.currentIndex = i
                    pagina.abrir(vm.linhas.linha(i))
                }
            }
            // The heading of each age group, above its first row.
            section.property: "grupo"
            section.delegate: Text {
                required property string section
                height: 34
                verticalAlignment: Text.AlignBottom
                bottomPadding: 6
                text: section
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11)
                font.weight: Font.Bold
                font.letterSpacing: 0.6
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            // Drawn with plain items, not a styled delegate and labels.
            delegate: Rectangle {
                id: linha
                required property int index
                required property string titulo
                required property string texto
                required property bool lida
                required property string quando
                required property string leitura
                required property int selo
                width: lista.width
                height: 72
                radius: 10
                color: linha.ListView.isCurrentItem && lista.activeFocus ? Tema.foco : lista.pairada === index ? Tema.pairar : "transparent"
                Accessible.role: Accessible.ListItem
                Accessible.name: leitura
                Accessible.onPressAction: pagina.abrir(vm.linhas.linha(index))
                Image {
                    x: 8
                    y: 17
                    width: 38
                    height: 38
                    sourceSize.width: 38
                    sourceSize.height: 38
                    source: pagina.discos[linha.selo]
                }
                Text {
                    id: tituloDaLinha
                    x: 58
                    y: (72 - height - 2 - corpoDaLinha.height) / 2
                    width: tempo.x - 12 - x
                    text: linha.titulo
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Tema.sobreSuperficie
                    font: linha.lida ? pagina.letraDoTitulo : pagina.letraDoTituloNaoLido
                }
                Text {
                    id: corpoDaLinha
                    x: 58
                    y: tituloDaLinha.y + tituloDaLinha.height + 2
                    width: tituloDaLinha.width
                    text: linha.texto
                    textFormat: Text.PlainText
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    color: Tema.sobreSuperficieVariante
                    font: pagina.letraDoCorpo
                }
                Text {
                    id: tempo
                    x: linha.width - width - 8
                    y: 14
                    text: linha.quando
                    textFormat: Text.PlainText
                    color: Tema.sobreSuperficieVariante
                    font: pagina.letraDoTempo
                }
            }
        }
    }

    SobDemanda {
        id: folha
        sourceComponent: Component {
            DialogoVexora {
                id: dialogo
                objectName: "folhaDoAviso"
                property var aviso: ({})
                readonly property bool largo: Tela.ehLargo(parent ? parent.width : 0)
                parent: Overlay.overlay
                x: largo ? (parent.width - width) / 2 : 0
                y: largo ? (parent.height - height) / 2 : parent.height - height
                width: largo ? 560 : parent.width
                margemDaJanela: largo ? 16 : 0
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                title: aviso.titulo || ""
                icone: pagina.iconeDe(aviso.tipo || "")
                corDoIcone: pagina.corDe(aviso.tipo || "")
                focoInicial: fecharFolha
                // The title is the service's text: drawn as plain text.
                header: RowLayout {
                    spacing: 10
                    Icone {
                        Layout.leftMargin: 20
                        Layout.topMargin: 20
                        nome: dialogo.icone
                        cor: dialogo.corDoIcone
                        lado: 24
                    }
                    Text {
                        objectName: "tituloDaFolha"
                        Layout.fillWidth: true
                        Layout.topMargin: 20
                        Layout.rightMargin: 20
                        text: dialogo.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(18)
                        font.weight: Font.Bold
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                }
                onClosed: vm.fechouAviso(aviso.id || "", aviso.lida === true)
                ColumnLayout {
                    width: dialogo.availableWidth
                    spacing: 8
                    Label {
                        text: dialogo.aviso.quando || ""
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(11.5)
                    }
                    AreaDeRolagem {
                        Layout.fillWidth: true
                        Layout.preferredHeight: Math.min(corpo.implicitHeight, pagina.height * 0.6)
                        clip: true
                        AreaDeTexto {
                            id: corpo
                            objectName: "corpoDoAviso"
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.Wrap
                            textFormat: TextEdit.PlainText
                            text: dialogo.aviso.texto || ""
                            color: Tema.sobreSuperficie
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(13.5)
                            background: null
                            Accessible.name: dialogo.aviso.titulo || ""
                        }
                    }
                }
                footer: BotoesDoDialogo {
                    Botao {
                        id: fecharFolha
                        objectName: "fecharAviso"
                        text: Idioma.t("Fechar")
                        onClicked: dialogo.close()
                    }
                }
            }
        }
    }
}
