import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Lista

// The account menu at the foot of the list in drawer mode: a header with
// the avatar, name and badge that unfolds in place into the account's
// screens and, for accounts that have them, the service's tool links.
Column {
    id: menu
    objectName: "menuDaConta"
    // The entries are shown; hidden again each time the drawer closes.
    property bool aberto: false
    onVisibleChanged: if (!visible) aberto = false
    // The window height the entries may take 42 % of.
    property real alturaDaJanela: Window.window ? Window.window.height : 720

    LinhaDeBotao {
        id: cabecalho
        objectName: "menuDaConta-cabecalho"
        width: menu.width
        implicitHeight: 56
        leftPadding: 12
        rightPadding: 12
        Accessible.name: nome.text + (seloDoMenu.visible ? ", " + seloDoMenu.rotulo : "")
        Accessible.description: menu.aberto ? Idioma.t("Recolher menu da conta") : Idioma.t("Abrir menu da conta")
        onClicked: menu.aberto = !menu.aberto
        background: Rectangle {
            color: cabecalho.down ? Tema.foco : (cabecalho.hovered || cabecalho.visualFocus) ? Tema.pairar : "transparent"
        }
        // Content as a child, not contentItem: ids there cannot be deferred.
        Item {
            anchors { fill: parent; leftMargin: cabecalho.leftPadding; rightMargin: cabecalho.rightPadding
                      topMargin: cabecalho.topPadding; bottomMargin: cabecalho.bottomPadding }
            AvatarDaConta {
                id: avatar
                anchors.verticalCenter: parent.verticalCenter
                tamanho: 28
                inicial: TrilhoDoApp.inicial
                naoLidas: TrilhoDoApp.naoLidas
                chaveDaContagem: "menuDaConta-avisos"
            }
            Column {
                anchors { left: avatar.right; leftMargin: 12; right: chevron.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                spacing: 1
                Row {
                    width: parent.width
                    spacing: 7
                    Label {
                        id: nome
                        objectName: "menuDaConta-nome"
                        width: Math.min(implicitWidth, parent.width - (seloDoMenu.visible ? seloDoMenu.width + 7 : 0))
                        anchors.verticalCenter: parent.verticalCenter
                        text: TrilhoDoApp.nomeDaConta !== "" ? TrilhoDoApp.nomeDaConta : Idioma.t("Perfil")
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(14)
                        font.weight: Font.DemiBold
                        Accessible.ignored: true
                    }
                    SeloVexora {
                        id: seloDoMenu
                        objectName: "menuDaConta-selo"
                        visible: TrilhoDoApp.selo !== ""
                        anchors.verticalCenter: parent.verticalCenter
                        rotulo: TrilhoDoApp.selo
                        cor: TrilhoDoApp.corDoSelo
                        icone: TrilhoDoApp.iconeDoSelo
                        Accessible.ignored: true
                    }
                }
                Label {
                    objectName: "menuDaConta-modoLocal"
                    visible: !TrilhoDoApp.ligada
                    text: Idioma.t("modo local")
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(11.5)
                }
            }
            Icone {
                id: chevron
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                nome: menu.aberto ? "acima" : "abaixo"
                cor: Tema.sobreSuperficieVariante
                lado: 20
            }
        }
    }

    Flickable {
        id: rolagem
        objectName: "menuDaConta-entradas"
        visible: menu.aberto
        width: menu.width
        height: visible ? Math.min(entradas.implicitHeight, menu.alturaDaJanela * 0.42) : 0
        contentHeight: entradas.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: BarraDeRolagem { }
        Column {
            id: entradas
            width: rolagem.width
            // Built when shown: the current count, usage and shortcuts.
            readonly property var itens: menu.aberto ? TrilhoDoApp.itensDoMenuDaLista() : []
            readonly property var ferramentas: menu.aberto ? TrilhoDoApp.ferramentasDaLista() : []
            Repeater {
                model: entradas.itens
                delegate: LinhaDeBotao {
                    id: entrada
                    required property var modelData
                    objectName: "menuDaConta-" + modelData.valor
                    width: entradas.width
                    implicitHeight: 40
                    leftPadding: 28
                    rightPadding: 16
                    Accessible.name: modelData.rotulo + (modelData.direita !== "" ? ", " + modelData.direita : "")
                    onClicked: TrilhoDoApp.escolherNoMenuDaLista(modelData.valor)
                    background: Rectangle {
                        color: entrada.down ? Tema.foco : (entrada.hovered || entrada.visualFocus) ? Tema.pairar : "transparent"
                    }
                    Item {
                        anchors { fill: parent; leftMargin: entrada.leftPadding; rightMargin: entrada.rightPadding
                                  topMargin: entrada.topPadding; bottomMargin: entrada.bottomPadding }
                        Icone {
                            id: iconeDaEntrada
                            width: 22
                            anchors.verticalCenter: parent.verticalCenter
                            nome: entrada.modelData.icone
                            cor: Tema.primaria
                            lado: 17
                        }
                        Label {
                            anchors { left: iconeDaEntrada.right; leftMargin: 12; right: direita.left; rightMargin: 6; verticalCenter: parent.verticalCenter }
                            text: entrada.modelData.rotulo
                            elide: Text.ElideRight
                            color: Tema.sobreSuperficie
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(13.5)
                            Accessible.ignored: true
                        }
                        Label {
                            id: direita
                            objectName: "menuDaConta-" + entrada.modelData.valor + "-direita"
                            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                            text: entrada.modelData.direita
                            color: Tema.sobreSuperficieVariante
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(11.5)
                            Accessible.ignored: true
                        }
                    }
                }
            }
            Text {
                objectName: "menuDaConta-ferramentas"
                visible: entradas.ferramentas.length > 0
                leftPadding: 28
                rightPadding: 16
                topPadding: 10
                bottomPadding: 4
                text: Idioma.t("FERRAMENTAS")
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(10)
                font.weight: Font.Bold
                font.letterSpacing: 0.8
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Repeater {
                model: entradas.ferramentas
                // Each opens the tool's site outside the program: a link.
                delegate: LinhaDeLink {
                    id: ferramenta
                    required property var modelData
                    objectName: "menuDaConta-ferramenta-" + modelData.indice
                    width: entradas.width
                    implicitHeight: modelData.descricao !== "" ? 48 : 40
                    leftPadding: 28
                    rightPadding: 16
                    text: modelData.titulo
                    Accessible.description: modelData.descricao
                    onClicked: TrilhoDoApp.abrirFerramentaDaLista(modelData.indice)
                    Item {
                        anchors { fill: parent; leftMargin: ferramenta.leftPadding; rightMargin: ferramenta.rightPadding
                                  topMargin: ferramenta.topPadding; bottomMargin: ferramenta.bottomPadding }
                        Icone {
                            id: iconeDaFerramenta
                            width: 22
                            anchors.verticalCenter: parent.verticalCenter
                            nome: ferramenta.modelData.icone
                            cor: Tema.primaria
                            lado: 17
                        }
                        Column {
                            anchors { left: iconeDaFerramenta.right; leftMargin: 12; right: marcaFora.left; rightMargin: 6; verticalCenter: parent.verticalCenter }
                            Label {
                                width: parent.width
                                text: ferramenta.modelData.titulo
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                                color: Tema.sobreSuperficie
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(13.5)
                                Accessible.ignored: true
                            }
                            Label {
                                visible: ferramenta.modelData.descricao !== ""
                                width: parent.width
                                text: ferramenta.modelData.descricao
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                                color: Tema.sobreSuperficieVariante
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(11)
                                Accessible.ignored: true
                            }
                        }
                        Icone {
                            id: marcaFora
                            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                            nome: "abrirFora"
                            cor: Tema.sobreSuperficieVariante
                            lado: 14
                        }
                    }
                }
            }
        }
    }
}
