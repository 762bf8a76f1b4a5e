import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Admin

// One account of the list: on one line from 760 on, else three. A tap,
// Enter or a screen reader's press opens the record; the own account's row
// does not respond.
Item {
    id: linha
    property int indice: 0
    readonly property string nome: linha.dados.nome || ""
    readonly property string email: linha.dados.email || ""
    readonly property string letra: linha.dados.letra || ""
    readonly property string foto: linha.dados.foto || ""
    readonly property string modelo: linha.dados.modelo || ""
    readonly property string presenca: linha.dados.presenca || ""
    readonly property bool online: linha.dados.online || false
    readonly property bool minha: linha.dados.minha || false
    readonly property bool admin: linha.dados.admin || false
    readonly property bool suspensa: linha.dados.suspensa || false
    readonly property string acessos: linha.dados.acessos || ""
    readonly property string tokens: linha.dados.tokens || ""
    readonly property string posicao: linha.dados.posicao || ""
    readonly property bool rankingMudo: linha.dados.rankingMudo || false
    readonly property string tom: linha.dados.tom || "brand"
    readonly property var chips: linha.dados.chips || []
    readonly property int chipsAMais: linha.dados.chipsAMais || 0
    property bool ranking: false
    // The row's values, from the list's one role.
    property var dados: ({})
    objectName: "admin-conta-" + indice
    readonly property bool largo: width >= 760
    readonly property color _acento: AdminTone.adminToneColor(tom)
    implicitHeight: (largo ? Math.max(identidade.implicitHeight, tags.implicitHeight) + 20
                           : identidade.implicitHeight + tags.implicitHeight + rodape.implicitHeight + 36) + 1
    signal tocada()
    Accessible.role: Accessible.ListItem
    Accessible.name: nome
    Accessible.onPressAction: if (!linha.minha) linha.tocada()
    activeFocusOnTab: !minha
    Keys.onReturnPressed: if (!linha.minha) linha.tocada()
    Keys.onEnterPressed: if (!linha.minha) linha.tocada()
    Keys.onSpacePressed: if (!linha.minha) linha.tocada()
    TapHandler {
        enabled: !linha.minha
        // One record for a double click: the second tap finds it opening.
        onTapped: linha.tocada()
    }
    HoverHandler { enabled: !linha.minha; cursorShape: Qt.PointingHandCursor }
    Accessible.description: {
        const partes = [linha.presenca]
        if (linha.minha) partes.push(Idioma.t("Você"))
        if (linha.admin) partes.push(Idioma.t("Admin"))
        if (linha.suspensa) partes.push(Idioma.t("Suspensa"))
        partes.push(linha.modelo !== "" ? linha.modelo : Idioma.t("Sem uso recente"), linha.acessos, linha.tokens)
        return partes.join(", ")
    }

    readonly property real _numero: ranking ? 40 : 0
    readonly property real _livre: width - _numero - 175 - 135 - 24
    Label {
        id: numero
        visible: linha.ranking
        x: 0
        y: linha.largo ? (linha.height - height) / 2 : 12
        width: 36
        text: linha.posicao
        color: linha.rankingMudo ? Tema.sobreSuperficieVariante : Tema.primaria
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(14)
        font.weight: Font.Black
        Accessible.ignored: true
    }
    Item {
        id: identidade
        x: linha._numero
        y: linha.largo ? (linha.height - height) / 2 : 10
        width: linha.largo ? linha._livre * 4 / 7 : linha.width - linha._numero
        implicitHeight: Math.max(34, textos.implicitHeight)
        height: implicitHeight
        Rectangle {
            id: avatar
            width: 34
            height: 34
            radius: 17
            color: Qt.rgba(linha._acento.r, linha._acento.g, linha._acento.b, 0.12)
            clip: true
            Label {
                anchors.centerIn: parent
                visible: retrato.status !== Image.Ready
                text: linha.letra
                color: linha._acento
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(14)
                font.weight: Font.Bold
                Accessible.ignored: true
            }
            // The account's picture, decoded at the size it is drawn.
            Image {
                id: retrato
                objectName: "admin-conta-retrato"
                anchors.fill: parent
                visible: status === Image.Ready
                source: linha.foto
                sourceSize.width: Math.ceil(34 * Screen.devicePixelRatio)
                sourceSize.height: Math.ceil(34 * Screen.devicePixelRatio)
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                cache: false
                Accessible.ignored: true
            }
            Rectangle {
                visible: linha.online
                width: 10
                height: 10
                radius: 5
                color: "#159568"
                border.width: 2
                border.color: Tema.superficie
                anchors { right: parent.right; bottom: parent.bottom }
            }
        }
        Column {
            id: textos
            anchors { left: avatar.right; leftMargin: 10; right: parent.right; rightMargin: 8 }
            Label {
                width: parent.width
                text: linha.nome
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13.5)
                font.weight: Font.Bold
                Accessible.ignored: true
            }
            Label {
                width: parent.width
                text: linha.email
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11.5)
                Accessible.ignored: true
            }
            Flow {
                visible: linha.chips.length > 0
                width: parent.width
                spacing: 4
                topPadding: 4
                Repeater {
                    model: linha.chips
                    delegate: AdminStatusTag {
                        required property var modelData
                        texto: modelData.texto
                        tom: modelData.online ? "success" : "neutral"
                    }
                }
                Label {
                    visible: linha.chipsAMais > 0
                    text: "+" + linha.chipsAMais
                    color: Tema.sobreSuperficieVariante
                    font.pixelSize: Tema.tamanho(11)
                    Accessible.ignored: true
                }
            }
        }
    }
    Flow {
        id: tags
        x: linha.largo ? identidade.x + identidade.width : linha._numero
        y: linha.largo ? (linha.height - height) / 2 : identidade.y + identidade.height + 8
        width: linha.largo ? linha._livre * 3 / 7 : linha.width - linha._numero
        spacing: 4
        AdminStatusTag {
            texto: linha.presenca
            tom: linha.online ? "success" : "neutral"
            icone: linha.online ? "\u25CF" : "relogio"
        }
        AdminStatusTag { visible: linha.minha; texto: Idioma.t("Você"); tom: "brand" }
        AdminStatusTag { visible: linha.admin; texto: Idioma.t("Admin"); tom: "brand" }
        AdminStatusTag { visible: linha.suspensa; texto: Idioma.t("Suspensa"); tom: "danger" }
    }
    Item {
        id: rodape
        x: linha.largo ? tags.x + tags.width : linha._numero
        y: linha.largo ? 0 : tags.y + tags.height + 8
        width: linha.largo ? 175 + 135 : linha.width - linha._numero
        height: linha.largo ? linha.height : implicitHeight
        implicitHeight: Math.max(marca.height, uso.implicitHeight)
        Row {
            id: marca
            anchors.verticalCenter: parent.verticalCenter
            width: linha.largo ? 175 : parent.width - uso.width
            spacing: 6
            Rectangle {
                width: 24
                height: 24
                radius: 24 * 0.32
                color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.11)
                visible: linha.modelo !== ""
                Label {
                    anchors.centerIn: parent
                    text: linha.modelo.charAt(0).toUpperCase()
                    color: Tema.primaria
                    font.pixelSize: Tema.tamanho(12)
                    font.weight: Font.Bold
                    Accessible.ignored: true
                }
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                width: marca.width - 30
                text: linha.modelo !== "" ? linha.modelo : Idioma.t("Sem uso recente")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: linha.modelo !== "" ? Tema.sobreSuperficie : Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12.5)
                Accessible.ignored: true
            }
        }
        Column {
            id: uso
            anchors { right: linha.largo ? parent.right : undefined; left: linha.largo ? undefined : marca.right; verticalCenter: parent.verticalCenter }
            width: 135
            Label {
                width: parent.width
                horizontalAlignment: linha.largo ? Text.AlignRight : Text.AlignLeft
                text: linha.acessos
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12)
                font.weight: Font.Bold
                Accessible.ignored: true
            }
            Label {
                width: parent.width
                horizontalAlignment: linha.largo ? Text.AlignRight : Text.AlignLeft
                text: linha.tokens
                elide: Text.ElideRight
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11)
                Accessible.ignored: true
            }
        }
    }
    // The chevron that says the row opens; transparent on the own account's.
    Label {
        anchors { right: parent.right; verticalCenter: rodape.verticalCenter }
        text: "\u203A"
        opacity: linha.minha ? 0 : 1
        color: Tema.sobreSuperficieVariante
        font.pixelSize: Tema.tamanho(18)
        Accessible.ignored: true
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Tema.contornoVariante
    }
}
