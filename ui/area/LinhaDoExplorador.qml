import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Area

// One row of the file tree: an entry (selected, opened, dragged, a drop
// target when a folder, with its menu) or the inline name row of a rename
// or a creation.
Item {
    id: linha
    property string tipo: ""
    property string nome: ""
    property string caminho: ""
    property bool pasta: false
    property int profundidade: 0
    property bool expandida: false
    property bool carregando: false
    property bool selecionada: false
    property string mudanca: ""
    property string icone: ""
    property color corDoIcone: "transparent"
    property EstadoDoProjetoPainel estado: PainelVazio.estado
    signal menu(Item origem, real x, real y)
    objectName: tipo === "item" ? "linha-" + caminho : "nome-inline-" + tipo
    height: tipo === "item" ? 28 : 34
    readonly property real recuo: 8 + profundidade * 13
    readonly property color corDaMudanca: mudanca === "A" ? "#1F9D55" : mudanca === "M" ? "#D97706" : Tema.erro

    Accessible.role: Accessible.TreeItem
    Accessible.name: tipo !== "item" ? campo.placeholderText
                   : nome + ", " + (pasta ? Idioma.t("pasta") + ", " + (expandida ? Idioma.t("expandida") : Idioma.t("recolhida"))
                                          : Idioma.t("arquivo"))
                     + (mudanca === "A" ? ", " + Idioma.t("adicionado") : mudanca === "M" ? ", " + Idioma.t("modificado") : mudanca === "D" ? ", " + Idioma.t("removido") : "")
    Accessible.selected: selecionada
    Accessible.onPressAction: if (tipo === "item") linha.estado.abrirItem(caminho)

    // ---- an entry
    Rectangle {
        id: fundo
        visible: linha.tipo === "item"
        anchors { fill: parent; leftMargin: 4; rightMargin: 4 }
        radius: 6
        opacity: area.drag.active ? 0.36 : 1
        color: soltar.aceito ? Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.16)
             : linha.selecionada ? Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.14)
             : area.containsMouse ? Qt.rgba(Tema.sobreSuperficie.r, Tema.sobreSuperficie.g, Tema.sobreSuperficie.b, 0.055)
             : "transparent"
        Behavior on color { ColorAnimation { duration: 100 } }
        Rectangle {
            visible: linha.mudanca !== "" || soltar.aceito
            width: soltar.aceito ? 3 : 2
            height: parent.height
            color: soltar.aceito ? Tema.primaria : linha.corDaMudanca
        }
        Repeater {
            model: linha.profundidade
            Rectangle {
                required property int index
                x: 8 + index * 13 + 6
                width: 1
                height: fundo.height
                color: Tema.contornoVariante
                opacity: 0.55
            }
        }
        Row {
            x: linha.recuo - 4
            height: parent.height
            spacing: 0
            Item {
                width: 14
                height: parent.height
                Icone {
                    visible: linha.pasta && !linha.carregando
                    anchors.centerIn: parent
                    nome: linha.expandida ? "aberto" : "fechado"
                    cor: Tema.sobreSuperficieVariante
                    lado: 12
                }
                IndicadorDeEspera {
                    visible: linha.carregando
                    running: visible
                    anchors.centerIn: parent
                    width: 11
                    height: 11
                }
            }
            Item {
                width: 18
                height: 18
                anchors.verticalCenter: parent.verticalCenter
                Icone {
                    anchors.centerIn: parent
                    nome: linha.pasta ? "pasta" : linha.icone
                    cor: linha.pasta ? (linha.expandida ? Tema.primaria : Tema.sobreSuperficieVariante) : linha.corDoIcone
                    lado: 15
                }
            }
            Item { width: 7; height: 1 }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                width: fundo.width - linha.recuo - 14 - 25 - 26 - (linha.mudanca !== "" ? 24 : 0)
                elide: Text.ElideRight
                textFormat: Text.PlainText
                text: linha.nome
                color: Tema.sobreSuperficie
                opacity: linha.selecionada ? 1 : 0.9
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12.5)
                font.weight: linha.selecionada ? Font.DemiBold : linha.pasta ? Font.Medium : Font.Normal
                Accessible.ignored: true
            }
            SeloDaMudanca {
                visible: linha.mudanca !== ""
                letra: linha.mudanca
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        BotaoDeFerramenta {
            objectName: "abrir-" + linha.caminho
            visible: linha.selecionada || area.containsMouse
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            width: 26
            height: 24
            focusPolicy: Qt.NoFocus
            icone: linha.pasta ? "avancar" : "lapis"
            dica: linha.pasta ? Idioma.t("Abrir pasta") : Idioma.t("Editar arquivo")
            Accessible.name: dica
            onClicked: linha.estado.abrirItem(linha.caminho)
        }
    }
    MouseArea {
        id: area
        visible: linha.tipo === "item"
        anchors.fill: parent
        anchors.rightMargin: 30
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        preventStealing: true
        drag.target: linha.estado.podeEditar ? cartao : null
        drag.threshold: 6
        onPressed: (m) => { cartao.x = m.x + 8; cartao.y = m.y - 10 }
        onClicked: (m) => {
            if (linha.ListView.view) linha.ListView.view.forceActiveFocus()
            if (m.button === Qt.RightButton) linha.menu(linha, m.x, m.y)
            else linha.estado.selecionar(linha.caminho)
        }
        onDoubleClicked: (m) => { if (m.button === Qt.LeftButton) linha.estado.abrirItem(linha.caminho) }
        onReleased: if (drag.active) cartao.Drag.drop()
    }
    // What follows the pointer while the row is dragged.
    Rectangle {
        id: cartao
        property string caminho: linha.caminho
        visible: area.drag.active
        width: Math.min(260, rotuloDoCartao.implicitWidth + 44)
        height: 30
        radius: 8
        color: Tema.superficieAlta
        border.color: Tema.contornoVariante
        Drag.active: area.drag.active
        Drag.keys: ["vexora-item"]
        Drag.hotSpot.x: 0
        Drag.hotSpot.y: 10
        z: 100
        Label {
            id: rotuloDoCartao
            x: 10
            width: parent.width - 20
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            textFormat: Text.PlainText
            leftPadding: 22
            text: linha.nome
            color: Tema.sobreSuperficie
            Icone {
                anchors.verticalCenter: parent.verticalCenter
                nome: linha.pasta ? "pasta" : linha.icone
                cor: Tema.sobreSuperficie
                lado: 15
            }
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12.5)
        }
    }
    DropArea {
        id: soltar
        enabled: linha.tipo === "item" && linha.pasta
        anchors.fill: parent
        keys: ["vexora-item"]
        property bool aceito: false
        onEntered: (drag) => { aceito = linha.estado.aceitaSoltar(drag.source.caminho, linha.caminho); drag.accepted = aceito }
        onExited: aceito = false
        onDropped: (drop) => { aceito = false; linha.estado.soltar(drop.source.caminho, linha.caminho) }
    }

    // ---- the inline name row
    Rectangle {
        visible: linha.tipo !== "item"
        anchors { fill: parent; leftMargin: 4; rightMargin: 4 }
        radius: 6
        color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.12)
        Row {
            x: linha.recuo
            height: parent.height
            spacing: 4
            Item {
                width: 18
                height: 18
                anchors.verticalCenter: parent.verticalCenter
                Icone {
                    anchors.centerIn: parent
                    nome: linha.pasta ? "pastaNova" : "arquivo"
                    cor: Tema.primaria
                    lado: 15
                }
            }
            CampoDeTexto {
                id: campo
                objectName: "nome-inline-campo"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.parent.width - linha.recuo - 22 - 3 * 30 - 8
                height: 28
                placeholderText: linha.pasta ? Idioma.t("Nome da pasta") : Idioma.t("Nome do arquivo")
                text: linha.tipo !== "item" ? linha.estado.nomeEmEdicao : ""
                onTextEdited: linha.estado.nomeEmEdicao = text
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12.5)
                color: Tema.sobreSuperficie
                Accessible.name: placeholderText
                Keys.onReturnPressed: linha.estado.confirmarNome()
                Keys.onEnterPressed: linha.estado.confirmarNome()
                Keys.onEscapePressed: { linha.estado.cancelarNome(); linha.ListView.view.forceActiveFocus() }
                Component.onCompleted: if (linha.tipo !== "item") { forceActiveFocus(); selectAll() }
                onVisibleChanged: if (visible && linha.tipo !== "item") { forceActiveFocus(); selectAll() }
            }
            Item {
                objectName: "erroDoNome"
                visible: linha.tipo !== "item" && linha.estado.erroDoNome !== ""
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                Icone {
                    anchors.centerIn: parent
                    nome: "aviso"
                    cor: Tema.erro
                    lado: 16
                }
                Accessible.role: Accessible.AlertMessage
                Accessible.name: linha.estado.erroDoNome
                HoverHandler { id: sobreOErro }
                ToolTip.visible: sobreOErro.hovered || visible
                ToolTip.text: linha.estado.erroDoNome
            }
            BotaoDeFerramenta {
                objectName: "confirmarNome"
                icone: "certo"
                dica: Idioma.t("Confirmar")
                Accessible.name: dica
                onClicked: linha.estado.confirmarNome()
            }
            BotaoDeFerramenta {
                objectName: "cancelarNome"
                icone: "fechar"
                dica: Idioma.t("Cancelar")
                Accessible.name: dica
                onClicked: { linha.estado.cancelarNome(); linha.ListView.view.forceActiveFocus() }
            }
        }
    }
}
