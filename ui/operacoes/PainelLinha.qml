import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Admin
import Vexora.Mensagem

// One row of the service panel: leading box, title with its health dot,
// secondary line, and the section's controls or its status tag.
LinhaVexora {
    id: linha
    property var dados: ({})
    property string agindo: ""
    property bool ocupado: false
    // The health's words: "No ar"/"Fora" for MCP servers.
    property string saude: ""
    signal alternar()
    signal abrirMenu(Item origem)
    signal editar()
    readonly property bool emProgresso: dados.chave !== undefined && dados.chave !== "" && agindo === dados.chave
    readonly property bool temFim: emProgresso || dados.temSwitch || dados.temLapis || dados.temMenu || dados.protegido || dados.status !== ""
    focusPolicy: dados.tocavel ? Qt.StrongFocus : Qt.NoFocus
    hoverEnabled: dados.tocavel
    implicitHeight: Math.max(54, texto.implicitHeight + 16)
    padding: 0
    background: Rectangle {
        color: linha.dados.tocavel && (linha.hovered || linha.down) ? Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.06) : "transparent"
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: Qt.rgba(Tema.contornoVariante.r, Tema.contornoVariante.g, Tema.contornoVariante.b, 0.42)
        }
    }
    Accessible.onPressAction: linha.clicked()
    Accessible.name: [linha.dados.titulo, linha.dados.secundaria, linha.saude, linha.dados.status].filter(t => t && t !== "").join(", ")
    contentItem: Item { // qmllint disable deferred-property-id
        Item {
            id: inicio
            width: 32
            height: 32
            anchors { left: parent.left; leftMargin: 4; verticalCenter: parent.verticalCenter }
            MarcaAdmin {
                anchors.centerIn: parent
                visible: linha.dados.inicio === ""
                icone: linha.dados.icone || ""
                cor: Tema.sobreSuperficieVariante
                lado: 20
            }
            MarcaDoProvedor {
                anchors.centerIn: parent
                visible: linha.dados.inicio === "marca"
                nome: linha.dados.marca || "generico"
                tamanho: 30
            }
            Rectangle {
                anchors.fill: parent
                visible: linha.dados.inicio === "avatar"
                radius: width / 2
                color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.12)
                clip: true
                Icone {
                    anchors.centerIn: parent
                    visible: foto.status !== Image.Ready && !linha.dados.emoji
                    nome: "brilho"
                    cor: Tema.sobreSuperficie
                    lado: 16
                }
                Label {
                    anchors.centerIn: parent
                    visible: foto.status !== Image.Ready && !!linha.dados.emoji
                    text: linha.dados.emoji || ""
                    font.pixelSize: Tema.tamanho(16)
                    color: Tema.sobreSuperficie
                    Accessible.ignored: true
                }
                Image {
                    id: foto
                    objectName: "painel-foto"
                    anchors.fill: parent
                    visible: status === Image.Ready
                    source: linha.dados.inicio === "avatar" ? (linha.dados.foto || "") : ""
                    sourceSize.width: 64
                    sourceSize.height: 64
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    cache: false
                }
            }
        }
        Column {
            id: texto
            anchors { left: inicio.right; leftMargin: 10; right: fim.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
            spacing: 2
            Row {
                width: parent.width
                spacing: 6
                Label {
                    id: titulo
                    width: Math.min(implicitWidth, parent.width - (ponto.visible ? 14 : 0))
                    text: linha.dados.titulo || ""
                    textFormat: Text.PlainText
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    font.weight: Font.DemiBold
                }
                Rectangle {
                    id: ponto
                    objectName: "painel-ponto"
                    visible: linha.dados.ponto === true
                    anchors.verticalCenter: titulo.verticalCenter
                    width: 8
                    height: 8
                    radius: 4
                    color: linha.dados.ok ? "#159568" : AdminTone.adminToneColor("danger")
                }
            }
            Label {
                width: parent.width
                visible: (linha.dados.secundaria || "") !== ""
                text: linha.dados.secundaria || ""
                textFormat: Text.PlainText
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                lineHeight: 1.25
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(10.5)
            }
        }
        Row {
            id: fim
            anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
            spacing: 4
            IndicadorDeEspera {
                objectName: "painel-progresso"
                visible: linha.emProgresso
                running: visible
                width: 17
                height: 17
                anchors.verticalCenter: parent.verticalCenter
            }
            Interruptor {
                id: chave
                objectName: "painel-switch"
                visible: !linha.emProgresso && linha.dados.temSwitch === true
                enabled: !linha.ocupado
                checked: linha.dados.ligado === true
                anchors.verticalCenter: parent.verticalCenter
                Accessible.name: (linha.dados.titulo || "") + ", " + (checked ? Idioma.t("Ativo") : Idioma.t("Inativo"))
                onToggled: {
                    linha.alternar()
                    checked = Qt.binding(() => linha.dados.ligado === true)
                }
            }
            BotaoDeFerramenta {
                objectName: "painel-lapis"
                visible: !linha.emProgresso && linha.dados.temLapis === true
                enabled: !linha.ocupado
                anchors.verticalCenter: parent.verticalCenter
                icone: "lapis"
                ladoDoIcone: 16
                dica: Idioma.t("Editar")
                Accessible.name: Idioma.t("Editar") + " " + (linha.dados.titulo || "")
                onClicked: linha.editar()
            }
            BotaoDeFerramenta {
                id: menu
                objectName: "painel-menu"
                visible: !linha.emProgresso && linha.dados.temMenu === true
                anchors.verticalCenter: parent.verticalCenter
                icone: "mais"
                dica: Idioma.t("Ações")
                Accessible.name: Idioma.t("Ações") + " " + (linha.dados.titulo || "")
                onClicked: linha.abrirMenu(menu)
            }
            AdminStatusTag {
                visible: !linha.emProgresso && linha.dados.protegido === true
                anchors.verticalCenter: parent.verticalCenter
                texto: Idioma.t("Protegido")
                tom: "neutral"
            }
            AdminStatusTag {
                objectName: "painel-status"
                visible: !linha.emProgresso && !linha.dados.temMenu && !linha.dados.temSwitch && (linha.dados.status || "") !== ""
                anchors.verticalCenter: parent.verticalCenter
                texto: linha.dados.status || ""
                tom: linha.dados.tom || "neutral"
            }
            Label {
                visible: linha.dados.tocavel === true && !linha.temFim || linha.dados.chevron === true
                anchors.verticalCenter: parent.verticalCenter
                text: "\u203A"
                color: Tema.sobreSuperficieVariante
                font.pixelSize: Tema.tamanho(18)
                Accessible.ignored: true
            }
        }
    }
}
