import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Config

// The hub's first page: wide, the section of the current destination;
// narrow, the bar over the list of destinations or over the open section.
Rectangle {
    id: corpo
    property SettingsPageState estado: null
    signal abrirDestino(string id)
    signal abrirDaLinha(string destino)
    signal abrirAtalho(int indice)
    color: Tema.fundo
    readonly property bool largo: estado?.largo ?? true
    readonly property bool menuMovel: !largo && (estado?.secaoAberta ?? "") === ""

    function focarPrimeiro() {
        const primeira = linhas.itemAt(0)
        if (primeira) primeira.nextItemInFocusChain(true).forceActiveFocus()
    }

    // The narrow layout's bar.
    Rectangle {
        id: barra
        visible: !corpo.largo
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: visible ? 52 : 0
        color: Tema.barraDoApp
        BotaoDeFerramenta {
            id: voltar
            objectName: "ajustes-voltar-secao"
            visible: (corpo.estado?.secaoAberta ?? "") !== ""
            width: visible ? implicitWidth : 0
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            icone: "voltar"
            font.pixelSize: Tema.tamanho(17)
            dica: Idioma.t("Voltar")
            Accessible.name: Idioma.t("Voltar")
            onClicked: corpo.estado?.fecharSecao()
        }
        Text {
            objectName: "ajustes-titulo-barra"
            anchors { left: voltar.right; leftMargin: 12; right: avatar.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
            text: corpo.estado?.tituloDaBarra ?? ""
            elide: Text.ElideRight
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(17)
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        // Room at the right for the page area's close button.
        Rectangle {
            id: avatar
            anchors { right: parent.right; rightMargin: 56; verticalCenter: parent.verticalCenter }
            width: 30
            height: 30
            radius: 15
            color: Tema.superficieAlta
            Label {
                anchors.centerIn: parent
                text: corpo.estado?.inicial ?? ""
                color: Tema.primaria
                font.pixelSize: Tema.tamanho(13)
                font.weight: Font.DemiBold
                Accessible.ignored: true
            }
        }
        Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Tema.contornoVariante }
    }

    // A control the keyboard reaches below or above the fold scrolls into
    // view.
    Connections {
        target: corpo.Window.window
        function onActiveFocusItemChanged() {
            const i = corpo.Window.activeFocusItem
            if (!i || !rolo.visible) return
            let p = i
            while (p && p !== conteudo) p = p.parent
            if (!p) return
            const y = i.mapToItem(conteudo, 0, 0).y + conteudo.y
            if (y < rolo.contentY) rolo.contentY = Math.max(0, y - 12)
            else if (y + i.height > rolo.contentY + rolo.height)
                rolo.contentY = Math.min(rolo.contentHeight - rolo.height, y + i.height - rolo.height + 12)
        }
    }
    Flickable {
        id: rolo
        anchors { left: parent.left; right: parent.right; top: barra.bottom; bottom: parent.bottom }
        contentHeight: conteudo.implicitHeight + 48
        clip: true
        ScrollBar.vertical: BarraDeRolagem {}
        Column {
            id: conteudo
            width: corpo.menuMovel ? rolo.width : Math.min(760, rolo.width - 48)
            x: corpo.menuMovel ? 0 : (corpo.largo ? 24 : (rolo.width - width) / 2)
            y: corpo.largo ? 28 : 12
            spacing: 10

            // The menu of the narrow layout.
            Column {
                objectName: "ajustes-menu-mobile"
                visible: corpo.menuMovel
                width: parent.width
                spacing: 8
                CampoDeBuscaDosAjustes {
                    x: 16
                    width: parent.width - 32
                    estado: corpo.estado
                    visible: corpo.menuMovel
                    onEscolhido: (id) => corpo.abrirDestino(id)
                }
                ListView {
                    id: fichas
                    objectName: "ajustes-grupos-mobile"
                    x: 16
                    width: parent.width - 32
                    height: 40
                    orientation: ListView.Horizontal
                    spacing: 8
                    clip: true
                    model: corpo.estado?.chips
                    Accessible.role: Accessible.List
                    Accessible.name: Idioma.t("Grupos")
                    delegate: Botao {
                        id: ficha
                        required property string modelData
                        readonly property bool escolhida: corpo.estado?.grupo === modelData
                        objectName: "ajustes-grupo-" + modelData
                        text: Idioma.t(modelData)
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13)
                        leftPadding: 14
                        rightPadding: 14
                        Accessible.role: Accessible.RadioButton
                        Accessible.name: text
                        Accessible.checkable: true
                        Accessible.checked: escolhida
                        onClicked: if (corpo.estado) corpo.estado.grupo = modelData
                        onActiveFocusChanged: if (activeFocus) fichas.positionViewAtIndex(fichas.indexAt(x + 1, 1), ListView.Contain)
                        contentItem: Text {
                            text: ficha.text
                            font: ficha.font
                            color: ficha.escolhida ? Tema.sobrePrimaria : Tema.sobreSuperficie
                            verticalAlignment: Text.AlignVCenter
                        }
                        background: Rectangle {
                            implicitHeight: 34
                            radius: 17
                            color: ficha.escolhida ? Tema.primaria : Tema.superficieAlta
                            border.width: ficha.visualFocus ? 2 : 0
                            border.color: Tema.sobreSuperficie
                        }
                    }
                }
                RotuloDoAjuste {
                    objectName: "ajustes-nada-encontrado-mobile"
                    visible: corpo.estado?.nadaEncontrado ?? false
                    x: 16
                    width: parent.width - 32
                    text: Idioma.t("Nenhuma configuração encontrada.")
                    fraco: true
                }
                Repeater {
                    model: corpo.menuMovel ? corpo.estado?.menu : null
                    delegate: Item {
                        id: itemMovel
                        required property string tipo
                        required property string chave
                        required property string titulo
                        required property string icone
                        required property string destino
                        width: conteudo.width
                        height: tipo === "grupo" ? 40 : 54
                        RotuloDoAjuste {
                            visible: itemMovel.tipo === "grupo"
                            anchors { left: parent.left; leftMargin: 20; bottom: parent.bottom; bottomMargin: 6 }
                            text: itemMovel.titulo.toUpperCase()
                            Accessible.name: itemMovel.titulo
                            titulo: true
                            fraco: true
                            tamanho: 11
                            font.letterSpacing: 1.1
                        }
                        EntradaDoMenu {
                            visible: itemMovel.tipo === "destino"
                            objectName: visible ? "ajustes-mobile-" + itemMovel.chave : ""
                            width: parent.width
                            movel: true
                            titulo: itemMovel.titulo
                            icone: itemMovel.icone
                            rolagem: rolo
                            onClicked: corpo.abrirDestino(itemMovel.destino)
                        }
                        Rectangle {
                            visible: itemMovel.tipo === "destino"
                            anchors { left: parent.left; leftMargin: 56; right: parent.right; bottom: parent.bottom }
                            height: 1
                            color: Tema.contornoVariante
                        }
                    }
                }
                BlocoDeAdministracao {
                    x: 16
                    width: parent.width - 32
                    movel: true
                    estado: corpo.estado
                    rolagem: rolo
                    onAbrirAtalho: (indice) => corpo.abrirAtalho(indice)
                }
            }

            // The section on screen.
            Column {
                objectName: corpo.largo ? "ajustes-secao-" + corpo.estado?.secaoMostrada
                                        : "ajustes-detalhe-mobile-" + corpo.estado?.secaoAberta
                visible: !corpo.menuMovel
                width: parent.width
                spacing: 10
                RotuloDoAjuste {
                    objectName: "ajustes-titulo-secao"
                    visible: corpo.largo
                    width: parent.width
                    text: corpo.estado?.secaoMostrada ?? ""
                    titulo: true
                    tamanho: 22
                    font.weight: Font.Bold
                    bottomPadding: 6
                }
                Repeater {
                    id: linhas
                    model: corpo.menuMovel ? null : corpo.estado?.conteudo
                    delegate: LinhaDoAjuste {
                        required property var model
                        tipo: model.tipo
                        chave: model.chave
                        titulo: model.titulo
                        subtitulo: model.subtitulo
                        icone: model.icone
                        destino: model.destino
                        preferencia: model.preferencia
                        valor: model.valor
                        opcoes: model.opcoes
                        selo: model.selo
                        endereco: model.endereco
                        width: conteudo.width
                        estado: corpo.estado
                        onAbrirPagina: (destino) => corpo.abrirDaLinha(destino)
                    }
                }
            }
        }
    }
}
