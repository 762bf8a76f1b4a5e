import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Vexora.Comum

// One conversation of the list: its mark, title, pin, age and menu button.
// Titles come from people and models: shown as plain text. Thousands of
// rows scroll by, so a row is kept light: plain texts (the row carries the
// name; what a person reads is exposed on its own), and what few rows show
// (the spinner, the origin and pin marks with their tooltips) is built only
// for those rows.
T.ItemDelegate {
    id: linha
    property string idConversa
    property string titulo
    property string quando
    property bool fixada
    property bool selecionada
    property bool gerando
    property bool codigo
    property bool suporte
    property bool agrupada: true
    property bool soNoAparelho
    property string origem
    // Shared with a team or with people (a shared room, or the chat it came from).
    property bool compartilhada
    // A shared room's row has no conversation menu.
    property bool semMenu
    // Asks for the menu at a point of this row.
    signal menu(real x, real y)
    signal abrir()

    objectName: "linha-" + idConversa
    implicitHeight: 38
    leftPadding: agrupada ? 20 : 10
    rightPadding: 4
    focusPolicy: Qt.StrongFocus
    Accessible.name: titulo
    Accessible.role: Accessible.Button
    Accessible.onPressAction: linha.abrir()
    onClicked: linha.abrir()

    readonly property color _container: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.22)
    readonly property color _corDaMarca: linha.suporte ? "#16A34A" : linha.codigo ? "#2563EB"
        : linha.soNoAparelho && !linha.gerando ? Qt.rgba(Tema.sobreSuperficieVariante.r, Tema.sobreSuperficieVariante.g, Tema.sobreSuperficieVariante.b, 0.7)
        : Qt.rgba(Tema.sobreSuperficieVariante.r, Tema.sobreSuperficieVariante.g, Tema.sobreSuperficieVariante.b, 0.45)
    // Where the row's tint is drawn: the list's layer under all of its rows.
    property Item camadaDeFundo: null
    TintaDaLinha {
        linha: linha
        camada: linha.camadaDeFundo
        color: linha.selecionada ? Qt.rgba(linha._container.r, linha._container.g, linha._container.b, 0.45 * 0.9)
             // Pinned is a faint wash under its bar: never read as the open row.
             : linha.fixada ? Qt.rgba(linha._container.r, linha._container.g, linha._container.b, 0.10)
             : linha.hovered || linha.visualFocus ? Tema.pairar : "transparent"
        Rectangle {
            visible: linha.fixada
            width: 2
            height: parent.height - 8
            anchors.verticalCenter: parent.verticalCenter
            color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.72)
        }
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (ev) => linha.menu(ev.position.x, ev.position.y)
    }
    TapHandler {
        onLongPressed: linha.menu(point.pressPosition.x, point.pressPosition.y)
    }

    contentItem: Item {}
    Row {
        x: linha.leftPadding
        width: linha.availableWidth
        height: linha.height
        spacing: 8
        Item {
            width: 18
            height: parent.height
            Loader {
                active: linha.gerando
                anchors.centerIn: parent
                sourceComponent: IndicadorDeEspera {
                    objectName: "gerando"
                    running: true
                    width: 16
                    height: 16
                    cor: linha._corDaMarca
                }
            }
            Icone {
                visible: !linha.gerando
                anchors.centerIn: parent
                nome: linha.suporte ? "selo" : linha.codigo ? "codigo" : linha.soNoAparelho ? "celular" : "balao"
                cor: linha._corDaMarca
                lado: Tema.tamanho(13)
            }
        }
        Text {
            objectName: "tituloDaLinha"
            width: linha.availableWidth - 18 - 8 * 4 - (origemMarca.visible ? origemMarca.width + 8 : 0)
                   - (marcaCompartilhada.visible ? marcaCompartilhada.width + 8 : 0)
                   - (pino.visible ? pino.width + 8 : 0) - idade.width - botaoMenu.width
            anchors.verticalCenter: parent.verticalCenter
            text: linha.titulo
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13)
            font.weight: linha.selecionada ? Font.Bold : Font.Normal
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Loader {
            id: origemMarca
            active: linha.origem !== ""
            visible: active
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: Icone {
                nome: "raio"
                cor: "#D97706"
                lado: Tema.tamanho(13)
                ToolTip.visible: origemHover.hovered
                ToolTip.text: Idioma.t("Aberta por") + ": " + linha.origem
                HoverHandler { id: origemHover }
                Accessible.ignored: false
                Accessible.role: Accessible.StaticText
                Accessible.name: Idioma.t("Aberta por") + ": " + linha.origem
            }
        }
        Loader {
            id: marcaCompartilhada
            active: linha.compartilhada
            visible: active
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: Icone {
                objectName: "compartilhadaDaLinha"
                nome: "equipe"
                cor: "#7C3AED"
                lado: Tema.tamanho(13)
                ToolTip.visible: compartilhadaHover.hovered
                ToolTip.text: Idioma.t("Compartilhada")
                HoverHandler { id: compartilhadaHover }
                Accessible.ignored: false
                Accessible.role: Accessible.StaticText
                Accessible.name: Idioma.t("Compartilhada")
            }
        }
        Loader {
            id: pino
            active: linha.fixada
            visible: active
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: Icone {
                objectName: "pinoDaLinha"
                nome: "pino"
                cor: Tema.primaria
                lado: Tema.tamanho(13)
                ToolTip.visible: pinoHover.hovered
                ToolTip.text: Idioma.t("Fixada")
                HoverHandler { id: pinoHover }
                Accessible.ignored: false
                Accessible.role: Accessible.StaticText
                Accessible.name: Idioma.t("Fixada")
            }
        }
        Text {
            id: idade
            anchors.verticalCenter: parent.verticalCenter
            text: linha.quando
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(11)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        T.ToolButton {
            id: botaoMenu
            objectName: "menuDaLinha-" + linha.idConversa
            visible: !linha.semMenu
            width: linha.semMenu ? 0 : 24
            height: 24
            padding: 0
            anchors.verticalCenter: parent.verticalCenter
            focusPolicy: Qt.NoFocus
            contentItem: Item {
                Icone {
                    anchors.centerIn: parent
                    nome: "mais"
                    cor: Tema.sobreSuperficieVariante
                    lado: 16
                }
            }
            background: Rectangle { radius: 6; color: botaoMenu.hovered ? Tema.pairar : "transparent" }
            Accessible.name: Idioma.t("Opções da conversa")
            ToolTip.visible: hovered
            ToolTip.text: Idioma.t("Opções da conversa")
            ToolTip.delay: 600
            Accessible.onPressAction: botaoMenu.clicked()
            onClicked: {
                const p = botaoMenu.mapToItem(linha, 0, botaoMenu.height)
                linha.menu(p.x, p.y)
            }
        }
    }
    Keys.onMenuPressed: linha.menu(linha.width - 30, linha.height)
}
