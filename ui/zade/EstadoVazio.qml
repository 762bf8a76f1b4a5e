import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Zade

// The column of a conversation with no visible message: the greeting, the
// mode, and the next step (a provider, the way to use the assistant, the
// project folder, or four ready prompt openings).
AreaDeRolagem {
    id: vazio
    objectName: "vexora-empty-scroll"
    property ZadePageState estado
    readonly property var v: estado ? estado.vazio
        : ({ escolherModo: false, nome: "", modo: "zadeAgent", subtitulo: "", corpo: "", sugestoes: [], escolhas: [] })
    readonly property bool largo: Tela.ehLargo(width)
    contentWidth: availableWidth
    clip: true

    // Focus starts on the first way on that shows, or on the first choice
    // once the choices are built.
    property bool querFoco: false
    function focarInicio(): bool {
        querFoco = false
        if (chave.visible) {
            chave.forceActiveFocus()
            return true
        }
        for (let i = 0; i < bifurcacao.children.length; ++i) {
            const b = bifurcacao.children[i]
            if (b.objectName.startsWith("escolha-")) {
                b.forceActiveFocus()
                return true
            }
        }
        querFoco = true
        return true
    }

    // From the content alone: the window's height only centres it.
    contentHeight: conteudo.implicitHeight + 2 * (vazio.largo ? 28 : 18)

    Item {
        width: vazio.availableWidth
        height: Math.max(vazio.availableHeight, conteudo.implicitHeight + 2 * margemV)
        readonly property real margemV: vazio.largo ? 28 : 18

        Column {
            id: conteudo
            objectName: "vexora-empty-content"
            width: Math.min(720, parent.width - 2 * (vazio.largo ? 28 : 20))
            anchors.centerIn: parent
            spacing: 18

            Item {
                width: parent.width
                height: saudacao.implicitHeight
                Row {
                    id: saudacao
                    objectName: "saudacaoDoVazio"
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 6
                    Text {
                        visible: vazio.v.escolherModo
                        text: "Vexora" + (vazio.v.nome !== "" ? ", " + vazio.v.nome : "")
                        textFormat: Text.PlainText
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(28)
                        font.weight: Font.ExtraBold
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Label {
                        visible: !vazio.v.escolherModo
                        text: Idioma.t("Você está em")
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(17)
                        font.weight: Font.Bold
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    RotuloVexora {
                        visible: !vazio.v.escolherModo
                        modo: vazio.v.modo
                        tamanho: 17
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Label {
                        visible: !vazio.v.escolherModo && vazio.v.nome !== ""
                        text: "· " + vazio.v.nome
                        textFormat: Text.PlainText
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(17)
                        font.weight: Font.Bold
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }

            Label {
                objectName: "subtituloDoVazio"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: vazio.v.subtitulo
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(15)
                font.weight: Font.DemiBold
            }

            Botao {
                id: chave
                objectName: "adicionarChaveDeApi"
                visible: vazio.v.corpo === "chave"
                anchors.horizontalCenter: parent.horizontalCenter
                icone: "chave"
                text: Idioma.t("Adicionar chave de API")
                Accessible.name: Idioma.t("Adicionar chave de API")
                highlighted: true
                palette.button: Tema.primaria
                palette.buttonText: Tema.sobrePrimaria
                onClicked: vazio.estado.abrirAjustes()
            }

            Grid {
                id: bifurcacao
                objectName: largaDemais ? "vexora-mode-grid" : "vexora-mode-list"
                readonly property bool largaDemais: parent.width >= 620
                visible: vazio.v.corpo === "bifurcacao"
                width: parent.width
                columns: largaDemais ? 2 : 1
                spacing: largaDemais ? 14 : 12
                // Cards and chips are built only for the body that shows.
                Repeater {
                    model: vazio.v.corpo === "bifurcacao" ? vazio.v.escolhas : []
                    onItemAdded: (i, b) => { if (i === 0 && vazio.querFoco) { vazio.querFoco = false; b.forceActiveFocus() } }
                    delegate: AbstractButton {
                        id: escolha
                        required property var modelData
                        objectName: "escolha-" + modelData.chave
                        width: bifurcacao.largaDemais ? (bifurcacao.width - 14) / 2 : bifurcacao.width
                        height: bifurcacao.largaDemais ? 164 : textos.implicitHeight + 32
                        readonly property color cor: modelData.cor
                        Accessible.name: modelData.titulo
                        Accessible.description: modelData.descricao
                        Accessible.role: Accessible.Button
                        Accessible.onPressAction: clicked()
                        onClicked: vazio.estado.escolherModo(modelData.chave)
                        background: Rectangle {
                            radius: 16
                            color: Qt.tint(Tema.superficie, Qt.rgba(escolha.cor.r, escolha.cor.g, escolha.cor.b, escolha.hovered ? 0.10 : 0.05))
                            border.color: Qt.rgba(escolha.cor.r, escolha.cor.g, escolha.cor.b, escolha.visualFocus ? 0.9 : 0.3)
                            border.width: escolha.visualFocus ? 2 : 1
                        }
                        contentItem: Item {}
                        Rectangle {
                            id: quadrado
                            x: 16; y: 16
                            width: 40; height: 40; radius: 12
                            color: Qt.rgba(escolha.cor.r, escolha.cor.g, escolha.cor.b, 0.16)
                            Label { anchors.centerIn: parent; text: escolha.modelData.icone; color: escolha.cor; font.pixelSize: Tema.tamanho(17); font.weight: Font.Bold; Accessible.ignored: true }
                        }
                        Column {
                            id: textos
                            x: bifurcacao.largaDemais ? 16 : 70
                            y: bifurcacao.largaDemais ? 68 : 16
                            width: parent.width - x - 36
                            spacing: 4
                            Label { text: escolha.modelData.titulo; color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(15); font.weight: Font.Bold }
                            Label { width: parent.width; text: escolha.modelData.descricao; wrapMode: Text.Wrap; maximumLineCount: 3; elide: Text.ElideRight; color: Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12.5) }
                        }
                        Label { anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter } text: "›"; color: Tema.sobreSuperficieVariante; font.pixelSize: Tema.tamanho(20); Accessible.ignored: true }
                    }
                }
            }

            EstadoDaSuperficie {
                objectName: "pedidoDePasta"
                visible: vazio.v.corpo === "pasta"
                width: Math.min(parent.width, 560)
                anchors.horizontalCenter: parent.horizontalCenter
                tom: "informativo"
                icone: "pasta"
                titulo: Idioma.t("Escolha a pasta do projeto.")
                detalhe: Idioma.t("No modo código a IA mexe em arquivos — ela precisa saber onde. Pode ser uma pasta deste aparelho, de um servidor por SSH ou de outro aparelho seu.")
                rotuloDaAcao: Idioma.t("Escolher pasta")
                onAcao: vazio.estado.escolherPasta()
            }

            Flow {
                id: sugestoes
                objectName: "sugestoesDoVazio"
                visible: vazio.v.corpo === "sugestoes"
                // One centred row when the chips fit, else rows of two, so
                // that no chip is left alone under the others.
                width: implicitLargura - spacing <= parent.width ? implicitLargura - spacing
                                                                 : Math.min(parent.width, larguraEmPares)
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10
                property real implicitLargura: 0
                function _medir() {
                    let soma = 0
                    for (let i = 0; i < chips.count; ++i) {
                        const c = chips.itemAt(i)
                        if (c) soma += c.width + spacing
                    }
                    implicitLargura = soma
                }
                readonly property real larguraEmPares: {
                    let maior = 0
                    for (let i = 0; i + 1 < chips.count; i += 2) {
                        const a = chips.itemAt(i), b = chips.itemAt(i + 1)
                        if (a && b) maior = Math.max(maior, a.width + b.width + spacing)
                    }
                    return maior
                }
                Repeater {
                    id: chips
                    model: vazio.v.corpo === "sugestoes" ? vazio.v.sugestoes : []
                    onItemAdded: sugestoes._medir()
                    onItemRemoved: sugestoes._medir()
                    delegate: AbstractButton {
                        id: tag
                        required property var modelData
                        required property int index
                        objectName: "sugestao-" + index
                        width: linhaDaTag.implicitWidth + 28
                        height: 38
                        Accessible.name: modelData.rotulo
                        Accessible.role: Accessible.Button
                        Accessible.onPressAction: clicked()
                        onClicked: vazio.estado.usarTexto(modelData.prompt)
                        background: Rectangle {
                            radius: 19
                            color: tag.hovered ? Tema.pairar : Tema.superficie
                            border.color: tag.visualFocus ? Tema.primaria : Tema.contornoVariante
                        }
                        contentItem: Item {}
                        Row {
                            id: linhaDaTag
                            anchors.centerIn: parent
                            spacing: 8
                            Label { text: tag.modelData.icone; color: Tema.primaria; font.pixelSize: Tema.tamanho(14); Accessible.ignored: true }
                            Label { text: tag.modelData.rotulo; color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(13.5) }
                        }
                    }
                }
            }
        }
    }
}
