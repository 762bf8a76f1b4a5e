import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Terminal

// One conversation's terminal: the header bar, the output bar with the
// problems and tests found in the recent output, a notice strip when the
// terminal is blocked or its shell has ended, and the emulator view.
Item {
    id: raiz
    // The conversation whose terminal is shown; empty: the current one.
    property string conversaId: ""
    readonly property alias painel: painel
    Accessible.role: Accessible.Pane
    Accessible.name: Idioma.t("Terminal")

    PainelDoTerminal {
        id: painel
        conversaId: raiz.conversaId
    }
    Component.onCompleted: painel.iniciar()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Header bar.
        Rectangle {
            objectName: "barraDoTerminal"
            Layout.fillWidth: true
            Layout.preferredHeight: 36
            color: Tema.superficie
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Tema.contornoVariante }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: Tema.espaco
                anchors.rightMargin: Tema.espaco / 2
                spacing: Tema.espaco
                Icone {
                    objectName: "iconeDoDestino"
                    nome: painel.ssh ? "servidor" : "terminal"
                    cor: painel.aberto ? "#16A34A" : Tema.sobreSuperficieVariante
                    lado: 17
                    Accessible.ignored: false
                    Accessible.role: Accessible.StaticText
                    Accessible.name: painel.ssh ? Idioma.t("Servidor por SSH") : Idioma.t("Este computador")
                }
                Label {
                    objectName: "tituloDoTerminal"
                    text: painel.titulo
                    font.bold: true
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    color: Tema.sobreSuperficie
                    elide: Text.ElideRight
                    Layout.fillWidth: painel.projeto === ""
                    Layout.maximumWidth: implicitWidth
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Label {
                    objectName: "projetoDoTerminal"
                    visible: painel.projeto !== ""
                    text: painel.projeto
                    color: Tema.sobreSuperficieVariante
                    font.pixelSize: Tema.tamanho(11)
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                BotaoDeFerramenta {
                    id: botaoDestino
                    objectName: "escolherDestino"
                    icone: "servidor"
                    dica: Idioma.t("Escolher onde rodar")
                    Accessible.name: Idioma.t("Escolher onde rodar")
                    onClicked: destinos.abrir()
                }
                Botao {
                    objectName: "limparTerminal"
                    text: Idioma.t("Limpar")
                    flat: true
                    implicitHeight: 30
                    ToolTip.visible: hovered
                    ToolTip.text: text
                    onClicked: painel.limpar()
                }
                Botao {
                    objectName: "encerrarSessao"
                    text: Idioma.t("Encerrar sessão")
                    flat: true
                    implicitHeight: 30
                    enabled: painel.aberto
                    ToolTip.visible: hovered
                    ToolTip.text: text
                    onClicked: painel.fechar()
                }
            }
        }

        // Output bar.
        Rectangle {
            objectName: "barraDaSaida"
            visible: painel.quantosProblemas > 0 || painel.temTestes
            Layout.fillWidth: true
            Layout.preferredHeight: 32
            color: Tema.superficie
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Tema.contornoVariante }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: Tema.espaco
                anchors.rightMargin: Tema.espaco
                spacing: Tema.espaco
                Botao {
                    id: botaoProblemas
                    objectName: "botaoProblemas"
                    visible: painel.quantosProblemas > 0
                    flat: true
                    implicitHeight: 28
                    leftPadding: 8
                    rightPadding: 8
                    perigo: painel.problemaDeErro
                    icone: painel.problemaDeErro ? "erro" : "aviso"
                    text: painel.quantosProblemas + " " + Idioma.t("Problemas")
                    Accessible.name: painel.quantosProblemas + " " + Idioma.t("Problemas")
                    onClicked: listaDeProblemas.open()
                }
                Label {
                    objectName: "linhaDosTestes"
                    visible: painel.temTestes
                    text: painel.textoDosTestes
                    color: painel.testesFalharam ? Tema.erro : "#16A34A"
                    font.pixelSize: Tema.tamanho(12)
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Item { Layout.fillWidth: !painel.temTestes }
            }
        }

        // Notice strip.
        Rectangle {
            objectName: "avisoDoTerminal"
            visible: painel.aviso !== ""
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(34, textoDoAviso.implicitHeight + 12)
            color: painel.avisoBloqueado ? Qt.tint(Tema.superficie, Qt.rgba(Tema.erro.r, Tema.erro.g, Tema.erro.b, 0.16)) : Tema.superficieAlta
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: Tema.espaco
                anchors.rightMargin: Tema.espaco
                Label {
                    id: textoDoAviso
                    objectName: "textoDoAviso"
                    text: painel.aviso
                    wrapMode: Text.Wrap
                    color: painel.avisoBloqueado ? Tema.erro : Tema.sobreSuperficie
                    font.pixelSize: Tema.tamanho(12)
                    Layout.fillWidth: true
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Botao {
                    objectName: "abrirDeNovo"
                    visible: !painel.avisoBloqueado
                    text: Idioma.t("Abrir de novo")
                    flat: true
                    implicitHeight: 28
                    onClicked: painel.abrir()
                }
            }
        }

        VistaDoEmulador {
            id: vista
            objectName: "vistaDoEmulador"
            Layout.fillWidth: true
            Layout.fillHeight: true
            emulador: painel.emulador
            escuro: Tema.escuro
            focus: true
            Accessible.role: Accessible.EditableText
            Accessible.name: Idioma.t("Tela do terminal")
            onTocou: (linha, coluna) => painel.abrirReferencia(linha, coluna)
            Component.onCompleted: forceActiveFocus()
        }
    }

    // A failed opening of a reference, for 3 seconds.
    Rectangle {
        objectName: "mensagemDoTerminal"
        visible: painel.mensagem !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Tema.espacoGrande
        width: textoDaMensagem.implicitWidth + 2 * Tema.espacoGrande
        height: textoDaMensagem.implicitHeight + Tema.espacoGrande
        radius: Tema.raioDoBotao
        color: Tema.sobreSuperficie
        Label {
            id: textoDaMensagem
            anchors.centerIn: parent
            text: painel.mensagem
            color: Tema.superficie
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Popup {
        id: listaDeProblemas
        objectName: "listaDeProblemas"
        NomeDoPopup { popup: listaDeProblemas; nome: Idioma.t("Problemas") }
        modal: true
        width: raiz.width
        height: Math.min(raiz.height * 0.6, altura + 24)
        property real altura: 0
        x: 0
        y: raiz.height - height
        padding: 0
        property var copia: []
        onAboutToShow: copia = painel.problemas
        background: Rectangle { color: Tema.superficie; radius: Tema.raioDoDialogo; border.color: Tema.contornoVariante }
        contentItem: ListView {
            clip: true
            onContentHeightChanged: listaDeProblemas.altura = contentHeight
            model: listaDeProblemas.copia
            topMargin: 12
            delegate: LinhaVexora {
                required property var modelData
                required property int index
                objectName: "problema" + index
                width: ListView.view.width
                Accessible.name: modelData.mensagem + ", " + modelData.subtitulo
                Accessible.onPressAction: clicked()
                contentItem: RowLayout {
                    spacing: Tema.espaco
                    Icone {
                        nome: modelData.severidade === "erro" ? "erro" : modelData.severidade === "aviso" ? "aviso" : "info"
                        cor: modelData.severidade === "erro" ? Tema.erro : Tema.sobreSuperficieVariante
                        lado: 16
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label {
                            text: modelData.mensagem
                            maximumLineCount: 2
                            wrapMode: Text.Wrap
                            elide: Text.ElideRight
                            color: Tema.sobreSuperficie
                            Layout.fillWidth: true
                            Accessible.ignored: true
                        }
                        Label {
                            text: modelData.subtitulo
                            font.pixelSize: Tema.tamanho(11)
                            color: Tema.sobreSuperficieVariante
                            Accessible.ignored: true
                        }
                    }
                }
                onClicked: {
                    listaDeProblemas.close()
                    painel.abrirProblema(index)
                }
            }
        }
    }

    // Where the terminal runs: this computer's shell, or an SSH server.
    Popup {
        id: destinos
        objectName: "destinosDoTerminal"
        width: Math.min(440, raiz.width)
        height: Math.min(300, implicitHeight)
        padding: 6
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        palette.window: Tema.superficie
        palette.windowText: Tema.sobreSuperficie
        background: Rectangle { color: Tema.superficie; radius: 10; border.color: Tema.contornoVariante }
        function abrir() {
            const p = botaoDestino.mapToItem(raiz, 0, botaoDestino.height)
            x = Math.max(0, Math.min(p.x, raiz.width - width))
            y = p.y
            open()
            local.forceActiveFocus()
        }
        component Destino: ItemDeMenu {
            id: linha
            property string icone
            property string titulo
            property string subtitulo
            property bool marcado: false
            width: destinos.availableWidth
            highlighted: marcado
            Accessible.role: Accessible.MenuItem
            Accessible.name: titulo + ", " + subtitulo
            Accessible.onPressAction: clicked()
            contentItem: Row {
                spacing: 10
                Icone { nome: linha.icone; cor: Tema.sobreSuperficieVariante; lado: 18; anchors.verticalCenter: parent.verticalCenter }
                Column {
                    Label { text: linha.titulo; font.bold: linha.marcado; color: Tema.sobreSuperficie; Accessible.ignored: true }
                    Label { text: linha.subtitulo; font.pixelSize: Tema.tamanho(11); color: Tema.sobreSuperficieVariante; Accessible.ignored: true }
                }
            }
        }
        Column {
            width: destinos.availableWidth
            Destino {
                id: local
                objectName: "destinoLocal"
                icone: "terminal"
                titulo: Idioma.t("Este computador")
                subtitulo: Idioma.t("PowerShell na sua máquina")
                marcado: !painel.ssh
                onClicked: { destinos.close(); painel.usarEsteComputador() }
                KeyNavigation.down: remoto
            }
            Destino {
                id: remoto
                objectName: "destinoSsh"
                visible: painel.temSsh
                icone: "servidor"
                titulo: Idioma.t("Servidor por SSH")
                subtitulo: painel.linhaDoSsh
                marcado: painel.ssh
                onClicked: { destinos.close(); painel.escolherSsh() }
                KeyNavigation.up: local
            }
        }
    }
}
