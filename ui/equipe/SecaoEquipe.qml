import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Equipe

// The chat list's "Equipe" section: the person's channels, groups and direct
// rooms. Nothing at all while they have none.
Item {
    id: secao
    objectName: "secao-equipe"
    // Before a room opens: the list closes itself when drawn over the window.
    signal abrindo()
    signal aviso(string texto)
    implicitHeight: modelo.vazia ? 0 : coluna.implicitHeight
    visible: !modelo.vazia
    Accessible.role: Accessible.Grouping
    Accessible.name: Idioma.t("Equipe")

    SecaoEquipeNaTela { id: modelo }

    function abrir(sala) {
        secao.abrindo()
        modelo.abrir(sala.id, sala.equipeId)
    }

    Column {
        id: coluna
        width: secao.width
        spacing: 2

        LinhaDeBotao {
            id: cabecalho
            objectName: "secao-equipe-cabecalho"
            width: coluna.width
            height: 30
            padding: 0
            leftPadding: 8
            rightPadding: 8
            Accessible.name: Idioma.t("Equipe") + (modelo.total > 0 ? ", " + modelo.total + " " + Idioma.t("não lidas") : "")
                             + ", " + (modelo.recolhida ? Idioma.t("recolhida") : Idioma.t("aberta"))
            onClicked: modelo.alternarRecolhida()
            background: Rectangle { radius: 8; color: cabecalho.hovered || cabecalho.activeFocus ? Tema.pairar : "transparent" }
            contentItem: RowLayout { // qmllint disable deferred-property-id
                spacing: 6
                Icone { nome: "equipe"; lado: 14; cor: "#7C3AED" }
                Label {
                    text: Idioma.t("Equipe")
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12)
                    font.bold: true
                    Accessible.ignored: true
                }
                ContadorDeNaoLidas {
                    objectName: "secao-equipe-total"
                    visible: modelo.total > 0
                    quantidade: modelo.total
                    Accessible.ignored: true
                }
                Item { Layout.fillWidth: true }
                Icone {
                    objectName: "secao-equipe-chevron"
                    nome: modelo.recolhida ? "fechado" : "aberto"
                    lado: 14
                    cor: Tema.sobreSuperficieVariante
                }
            }
        }

        ListView {
            id: salas
            objectName: "secao-equipe-lista"
            visible: !modelo.recolhida
            width: coluna.width
            readonly property real teto: (secao.Window.window ? secao.Window.window.height : 800) * 0.38
            height: visible ? Math.min(contentHeight, teto) : 0
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            reuseItems: false
            interactive: contentHeight > height
            ScrollBar.vertical: BarraDeRolagem { policy: salas.contentHeight > salas.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }
            model: modelo.linhas
            delegate: LinhaDaEquipe {
                id: linhaDaSala
                required property var modelData
                sala: modelData
                width: salas.width
                onAbrir: secao.abrir(modelData)
                onMenu: (x, y) => menuDaConversa.abrir(linhaDaSala, x, y, modelData.registro, [])
            }
            footer: Column {
                width: salas.width
                Botao {
                    id: mais
                    objectName: "secao-equipe-mais"
                    visible: modelo.escondidas > 0
                    flat: true
                    height: visible ? implicitHeight : 0
                    text: modelo.rotuloDoMais
                    font.pixelSize: Tema.tamanho(11.5)
                    Accessible.name: text
                    onClicked: modelo.alternarTodas()
                }
                LinhaDeBotao {
                    id: arquivadas
                    objectName: "secao-equipe-arquivadas"
                    visible: modelo.quantasArquivadas > 0
                    width: parent.width
                    height: visible ? 38 : 0
                    leftPadding: 8
                    rightPadding: 8
                    Accessible.name: rotulo.text + ", " + (modelo.arquivadasAbertas ? Idioma.t("aberta") : Idioma.t("recolhida"))
                    onClicked: modelo.alternarArquivadas()
                    background: Rectangle { radius: 8; color: arquivadas.hovered || arquivadas.activeFocus ? Tema.pairar : "transparent" }
                    contentItem: RowLayout { // qmllint disable deferred-property-id
                        spacing: 8
                        Icone { nome: "arquivar"; lado: 14; cor: Tema.sobreSuperficieVariante }
                        Label {
                            id: rotulo
                            Layout.fillWidth: true
                            text: Idioma.t("Arquivadas") + " (" + modelo.quantasArquivadas + ")"
                            color: Tema.sobreSuperficieVariante
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(12.5)
                            Accessible.ignored: true
                        }
                        Icone {
                            nome: modelo.arquivadasAbertas ? "acima" : "abaixo"
                            lado: 14
                            cor: Tema.sobreSuperficieVariante
                        }
                    }
                }
                Repeater {
                    model: modelo.arquivadas
                    delegate: LinhaDaEquipe {
                        id: linhaArquivada
                        required property var modelData
                        sala: modelData
                        width: salas.width
                        onAbrir: secao.abrir(modelData)
                        onMenu: (x, y) => menuDaConversa.abrir(linhaArquivada, x, y, modelData.registro, [])
                    }
                }
            }
        }

        Rectangle {
            objectName: "secao-equipe-divisor"
            width: coluna.width
            height: 1
            color: Tema.contornoVariante
        }
    }

    MenuDaConversa {
        id: menuDaConversa
        onAviso: (texto) => secao.aviso(texto)
        // The row's open action.
        onAbrirDados: (registro) => {
            if (registro.id) secao.abrir({ id: registro.id, equipeId: registro.equipe_id || "" })
        }
    }
}
