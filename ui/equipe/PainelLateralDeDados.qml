import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum

// A data panel about one subject: an optional header with a close button,
// the photo, name, subtitle and description, a row of quick actions, the
// caller's sections and a footer of actions, the dangerous ones in the
// error colour. It keeps no state: every action is its holder's.
Rectangle {
    id: painel
    property string titulo: ""
    property Component foto: null
    property string nome: ""
    property string subtitulo: ""
    // Transparent: the muted text colour.
    property color corDoSubtitulo: "transparent"
    property string descricao: ""
    property bool descricaoEditavel: false
    property bool mudaFoto: false
    // [{icone, rotulo, chave, ativa, ...}]
    property var acoes: []
    // [{icone, rotulo, chave, perigo, ...}]
    property var rodape: []
    property bool comFechar: false
    default property alias secoes: colunaDasSecoes.data
    signal fechar()
    signal editarDescricao()
    signal mudarFoto()
    signal acaoTocada(var acao)
    signal rodapeTocado(var acao)
    color: Tema.superficie

    component Texto: Text {
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    // One quick action: a circle with its icon and the label under it.
    component AcaoRapida: AbstractButton {
        id: tile
        required property var modelData
        objectName: modelData.chave
        width: 72
        implicitHeight: coluna.implicitHeight + 8
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: modelData.rotulo
        Accessible.checkable: true
        Accessible.checked: modelData.ativa === true
        Accessible.onPressAction: clicked()
        onClicked: painel.acaoTocada(modelData)
        background: Rectangle { radius: 10; color: tile.hovered ? Tema.pairar : "transparent" }
        contentItem: Item {}
        Column {
            id: coluna
            anchors.horizontalCenter: parent.horizontalCenter
            y: 4
            spacing: 4
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 46
                height: 46
                radius: 23
                color: tile.modelData.ativa === true ? Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.22) : Tema.superficieAlta
                border.color: Tema.contornoVariante
                Icone {
                    anchors.centerIn: parent
                    nome: tile.modelData.icone
                    cor: tile.modelData.ativa === true ? Tema.primaria : Tema.sobreSuperficie
                    lado: 22
                }
            }
            Label {
                width: 72
                horizontalAlignment: Text.AlignHCenter
                text: tile.modelData.rotulo
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11.5)
                Accessible.ignored: true
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Rectangle {
            visible: painel.comFechar
            Layout.fillWidth: true
            implicitHeight: 56
            color: Tema.superficie
            Rectangle { width: parent.width; height: 1; anchors.bottom: parent.bottom; color: Tema.contornoVariante }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 4
                anchors.rightMargin: 12
                BotaoDeFerramenta {
                    objectName: "painel-dados-fechar"
                    icone: "fechar"
                    dica: Idioma.t("Fechar")
                    onClicked: painel.fechar()
                }
                Texto {
                    Layout.fillWidth: true
                    text: painel.titulo
                    wrapMode: Text.NoWrap
                    elide: Text.ElideRight
                    font.pixelSize: Tema.tamanho(16)
                    font.weight: Font.DemiBold
                    Accessible.role: Accessible.Heading
                }
            }
        }
        Flickable {
            id: lista
            objectName: "painel-dados"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentHeight: conteudo.implicitHeight + 20
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: BarraDeRolagem {}
            Column {
                id: conteudo
                width: lista.width
                topPadding: 16
                spacing: 8
                Item {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: fotoCarregada.width
                    height: fotoCarregada.height
                    Loader { id: fotoCarregada; sourceComponent: painel.foto }
                    BotaoRedondo {
                        objectName: "painel-dados-foto"
                        visible: painel.mudaFoto
                        x: parent.width - width + 4
                        y: parent.height - height + 4
                        width: 36
                        height: 36
                        icone: "fotos"
                        ToolTip.visible: hovered
                        ToolTip.text: Idioma.t("Mudar a foto")
                        Accessible.name: Idioma.t("Mudar a foto")
                        onClicked: painel.mudarFoto()
                    }
                }
                Texto {
                    objectName: "painel-dados-nome"
                    width: parent.width - 32
                    anchors.horizontalCenter: parent.horizontalCenter
                    horizontalAlignment: Text.AlignHCenter
                    text: painel.nome
                    font.pixelSize: Tema.tamanho(22)
                    font.weight: Font.Bold
                    Accessible.role: Accessible.Heading
                }
                Texto {
                    objectName: "painel-dados-subtitulo"
                    visible: painel.subtitulo !== ""
                    width: parent.width - 32
                    anchors.horizontalCenter: parent.horizontalCenter
                    horizontalAlignment: Text.AlignHCenter
                    text: painel.subtitulo
                    color: painel.corDoSubtitulo.a > 0 ? painel.corDoSubtitulo : Tema.sobreSuperficieVariante
                    font.pixelSize: Tema.tamanho(13)
                }
                AbstractButton {
                    id: descricaoRow
                    objectName: "painel-dados-descricao"
                    readonly property bool _temTexto: painel.descricao.trim() !== ""
                    visible: _temTexto || painel.descricaoEditavel
                    enabled: painel.descricaoEditavel
                    width: parent.width - 32
                    anchors.horizontalCenter: parent.horizontalCenter
                    implicitHeight: textoDaDescricao.implicitHeight + 12
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: painel.descricaoEditavel ? Accessible.Button : Accessible.StaticText
                    Accessible.name: (_temTexto ? painel.descricao : Idioma.t("Adicionar descrição"))
                    Accessible.description: painel.descricaoEditavel ? Idioma.t("Descrição") : ""
                    Accessible.onPressAction: clicked()
                    onClicked: painel.editarDescricao()
                    background: Rectangle { radius: 8; color: descricaoRow.hovered && descricaoRow.enabled ? Tema.pairar : "transparent" }
                    contentItem: Item {}
                    Texto {
                        id: textoDaDescricao
                        anchors.centerIn: parent
                        width: parent.width - 12 - (painel.descricaoEditavel ? 2 * Tema.icone : 0)
                        horizontalAlignment: Text.AlignHCenter
                        text: descricaoRow._temTexto ? painel.descricao : Idioma.t("Adicionar descrição")
                        maximumLineCount: 8
                        elide: Text.ElideRight
                        color: descricaoRow._temTexto ? Tema.sobreSuperficie : Tema.sobreSuperficieVariante
                        font.pixelSize: Tema.tamanho(13)
                        Accessible.ignored: true
                    }
                    Icone {
                        visible: painel.descricaoEditavel
                        anchors.right: parent.right
                        anchors.rightMargin: 6
                        anchors.verticalCenter: parent.verticalCenter
                        nome: "lapis"
                        lado: 16
                        cor: Tema.sobreSuperficieVariante
                    }
                }
                Flow {
                    visible: painel.acoes.length > 0
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(parent.width - 16, painel.acoes.length * 76)
                    spacing: 4
                    Repeater { model: painel.acoes; delegate: AcaoRapida {} }
                }
                Column {
                    id: colunaDasSecoes
                    width: parent.width
                    spacing: 8
                }
                Rectangle {
                    visible: painel.rodape.length > 0
                    width: parent.width
                    implicitHeight: colunaDoRodape.implicitHeight
                    color: Tema.superficieAlta
                    Rectangle { width: parent.width; height: 1; color: Tema.contornoVariante }
                    Rectangle { width: parent.width; height: 1; anchors.bottom: parent.bottom; color: Tema.contornoVariante }
                    Column {
                        id: colunaDoRodape
                        width: parent.width
                        Repeater {
                            model: painel.rodape
                            delegate: LinhaDeBotao {
                                id: linhaDoRodape
                                required property var modelData
                                objectName: modelData.chave
                                width: colunaDoRodape.width
                                Accessible.name: modelData.rotulo
                                onClicked: painel.rodapeTocado(modelData)
                                contentItem: RowLayout {
                                    spacing: 14
                                    Icone {
                                        nome: linhaDoRodape.modelData.icone
                                        cor: linhaDoRodape.modelData.perigo ? Tema.erro : Tema.sobreSuperficie
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        text: linhaDoRodape.modelData.rotulo
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        color: linhaDoRodape.modelData.perigo ? Tema.erro : Tema.sobreSuperficie
                                        font.family: Tema.familia
                                        font.pixelSize: Tema.tamanho(14)
                                        Accessible.ignored: true
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
