import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Conta

// The provider picker: a sheet from the bottom with the built-in presets in
// five groups and the search for a model server on this computer.
Drawer {
    id: folha
    objectName: "SeletorDeProvedor"
    NomeDoPopup { popup: folha; nome: Idioma.t("Escolha o provedor") }
    signal escolhido(string presetId)
    edge: Qt.BottomEdge
    width: parent ? parent.width : 800
    height: (parent ? parent.height : 600) * 0.78
    modal: true
    // Escape closes it: the sheet takes the focus while open.
    focus: true
    palette.window: Tema.superficie
    palette.windowText: Tema.sobreSuperficie
    palette.button: Tema.superficieAlta
    palette.buttonText: Tema.sobreSuperficie
    background: Rectangle { color: Tema.superficie; radius: 22; Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 22; color: Tema.superficie } }

    SeletorDeProvedorState {
        id: estado
        onEscolhido: (presetId) => { folha.close(); if (presetId !== "") folha.escolhido(presetId) }
    }

    Rectangle { anchors.horizontalCenter: parent.horizontalCenter; y: 8; width: 40; height: 4; radius: 2; color: Tema.contornoVariante }

    AreaDeRolagem {
        id: rolagem
        signal escolheu(string presetId)
        onEscolheu: (presetId) => estado.escolhido(presetId)
        anchors { fill: parent; topMargin: 22 }
        contentWidth: availableWidth
        clip: true
        Column {
            id: coluna
            width: Math.min(620, rolagem.availableWidth - 32)
            x: (rolagem.availableWidth - width) / 2
            spacing: 12
            Text {
                text: Idioma.t("Escolha o provedor")
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(19)
                font.weight: Font.Bold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Botao {
                objectName: "encontrarServidor"
                enabled: !estado.buscando
                icone: estado.buscando ? "" : "busca"
                text: estado.buscando ? Idioma.t("Procurando…") : Idioma.t("Encontrar servidor neste computador")
                Accessible.name: estado.buscando ? Idioma.t("Procurando…") : Idioma.t("Encontrar servidor neste computador")
                onClicked: estado.detectar()
            }
            Label {
                objectName: "statusDaBusca"
                visible: estado.status !== ""
                text: estado.status
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Repeater {
                model: estado.grupos
                delegate: Column {
                    id: grupo
                    required property var modelData
                    width: parent ? parent.width : 0
                    spacing: 6
                    topPadding: 6
                    Label {
                        text: grupo.modelData.titulo
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(11)
                        font.weight: Font.Bold
                        font.letterSpacing: 1.2
                    }
                    Rectangle {
                        width: parent.width
                        height: linhas.implicitHeight
                        radius: 14
                        color: "transparent"
                        border.color: Tema.contornoVariante
                        Column {
                            id: linhas
                            width: parent.width
                            Repeater {
                                model: grupo.modelData.presets
                                delegate: LinhaVexora {
                                    id: linha
                                    required property var modelData
                                    required property int index
                                    objectName: "preset-" + modelData.id
                                    width: parent ? parent.width : 0
                                    height: 54
                                    // Reached by Tab as every other way in (a delegate takes none by default).
                                    focusPolicy: Qt.StrongFocus
                                    Accessible.name: modelData.nome
                                    Accessible.onPressAction: clicked()
                                    onClicked: rolagem.escolheu(linha.modelData.id) // qmllint disable unqualified
                                    background: Rectangle { radius: 14; color: linha.hovered ? Tema.pairar : "transparent" }
                                    contentItem: Item {}
                                    Icone {
                                        id: marca
                                        objectName: "marca-" + linha.modelData.id
                                        x: 4
                                        anchors.verticalCenter: parent.verticalCenter
                                        nome: linha.modelData.detectado ? "certo" : grupo.modelData.icone
                                        cor: linha.modelData.detectado ? "#16A34A" : Tema.sobreSuperficieVariante
                                        lado: 18
                                    }
                                    Column {
                                        x: 34
                                        width: parent.width - 60
                                        anchors.verticalCenter: parent.verticalCenter
                                        Label { text: linha.modelData.nome; color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(13.5); font.weight: Font.Bold }
                                        Label { visible: text !== ""; width: parent.width; text: linha.modelData.descricao; elide: Text.ElideRight; color: Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12) }
                                    }
                                    Label { anchors { right: parent.right; verticalCenter: parent.verticalCenter } text: "›"; color: Tema.sobreSuperficieVariante; font.pixelSize: Tema.tamanho(18); Accessible.ignored: true }
                                    Rectangle { visible: linha.index > 0; x: 46; width: parent.width - 46; height: 1; color: Tema.contornoVariante; opacity: 0.7 }
                                }
                            }
                        }
                    }
                }
            }
            Item { width: 1; height: 20 }
        }
    }
}
