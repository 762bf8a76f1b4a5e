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
    Component.onCompleted: vm.carregar()

    function corDe(tipo: string): color {
        return tipo === "presente" ? "#16A34A" : tipo === "quimbo" ? "#2563EB" : Tema.sobreSuperficieVariante
    }
    function iconeDe(tipo: string): string {
        return tipo === "presente" ? "estrela" : tipo === "quimbo" ? "ajuda" : "sino"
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
        BotaoDeFerramenta {
            objectName: "soNaoLidas"
            visible: vm.algumaNaoLida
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
            visible: vm.algumaNaoLida
            flat: true
            text: Idioma.t("Marcar tudo")
            onClicked: vm.marcarTudo()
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
        IndicadorDeEspera {
            objectName: "carregandoAvisos"
            anchors.centerIn: parent
            visible: vm.carregando
            running: visible
        }
        Label {
            objectName: "erroDosAvisos"
            visible: !vm.carregando && vm.erro !== ""
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 24 }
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
        Column {
            objectName: "semAvisos"
            visible: !vm.carregando && vm.erro === "" && vm.vazio
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 24 }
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
            // Drawn with plain items, not a styled delegate and labels: a row
            // is built for each notice scrolled into sight, and the styled
            // ones took most of the first frame.
            delegate: Rectangle {
                id: linha
                required property int index
                required property string titulo
                required property string texto
                required property string tipo
                required property bool lida
                required property string quando
                required property string cabecalho
                readonly property real topo: cabecalho !== "" ? 34 : 0
                width: lista.width
                // A height of its own: a row laid out later would read 0 and
                // make the list build every row at once.
                height: topo + 72
                radius: 10
                color: linha.ListView.isCurrentItem && lista.activeFocus ? Tema.foco : pairar.hovered ? Tema.pairar : "transparent"
                Accessible.role: Accessible.ListItem
                Accessible.name: titulo + ", " + quando + ", " + (lida ? Idioma.t("lida") : Idioma.t("não lida"))
                Accessible.onPressAction: pagina.abrir(vm.linhas.linha(index))
                HoverHandler { id: pairar }
                TapHandler {
                    onTapped: {
                        lista.currentIndex = linha.index
                        pagina.abrir(vm.linhas.linha(linha.index))
                    }
                }
                Text {
                    visible: linha.cabecalho !== ""
                    y: 14
                    text: linha.cabecalho
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(11)
                    font.weight: Font.Bold
                    font.letterSpacing: 0.6
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Rectangle {
                    id: circulo
                    x: 8
                    y: linha.topo + (72 - height) / 2
                    width: 38; height: 38; radius: 19
                    color: linha.lida ? Tema.superficieAlta : Qt.rgba(0.145, 0.388, 0.922, 0.18)
                    Icone {
                        anchors.centerIn: parent
                        nome: pagina.iconeDe(linha.tipo)
                        cor: linha.lida ? Tema.sobreSuperficieVariante : pagina.corDe(linha.tipo)
                        lado: 18
                    }
                }
                Column {
                    x: circulo.x + circulo.width + 12
                    y: linha.topo + (72 - height) / 2
                    width: tempo.x - 12 - x
                    spacing: 2
                    Text {
                        width: parent.width
                        text: linha.titulo
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13.5)
                        font.weight: linha.lida ? Font.Medium : Font.Bold
                    }
                    Text {
                        width: parent.width
                        text: linha.texto
                        textFormat: Text.PlainText
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(12.5)
                    }
                }
                Text {
                    id: tempo
                    x: linha.width - width - 8
                    y: linha.topo + 14
                    text: linha.quando
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(11)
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
