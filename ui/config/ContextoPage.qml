import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Config

// "Contexto": how the open conversation's context is handled with the
// active provider, and a summary on demand.
Rectangle {
    id: pagina
    objectName: "ContextoPage"
    color: Tema.fundo
    ContextoState {
        id: vm
        onAviso: (texto) => barra.mostrar(texto)
    }
    readonly property ContextoState estado: vm
    signal abrirDaLinha(string destino)

    Flickable {
        id: rolo
        anchors.fill: parent
        contentHeight: miolo.implicitHeight + 48
        clip: true
        ScrollBar.vertical: BarraDeRolagem {}
        Miolo {
            id: miolo
            width: rolo.width
            larguraMaxima: 760
            Column {
                x: 24
                y: 20
                width: parent.width - 48
                spacing: 12
                CartaoDoAjuste {
                    width: parent.width
                    realce: true
                    Item {
                        width: parent.width
                        height: Math.max(tituloDoCartao.implicitHeight, ativo.implicitHeight)
                        RotuloDoAjuste {
                            id: tituloDoCartao
                            anchors { left: parent.left; right: ativo.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                            text: Idioma.t("Contexto automático")
                            Accessible.name: Idioma.t("Contexto automático")
                            titulo: true
                            tamanho: 14.5
                        }
                        Rectangle {
                            id: ativo
                            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                            implicitWidth: rotuloAtivo.implicitWidth + 16
                            implicitHeight: 24
                            radius: 12
                            color: Qt.rgba(0.2, 0.7, 0.35, 0.18)
                            Label {
                                id: rotuloAtivo
                                anchors.centerIn: parent
                                text: Idioma.t("Ativo")
                                color: Tema.escuro ? "#7BE0A0" : "#1B7F3B"
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(11.5)
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                        }
                    }
                    RotuloDoAjuste {
                        objectName: "contexto-explicacao"
                        width: parent.width
                        text: vm.explicacao
                        fraco: true
                    }
                }
                Repeater {
                    model: vm.linhas
                    Rectangle {
                        id: linha
                        required property var modelData
                        objectName: "contexto-" + modelData.id
                        property string valor: modelData.valor
                        width: parent.width
                        height: textos.implicitHeight + 20
                        radius: 12
                        color: Tema.superficie
                        border.color: Tema.contornoVariante
                        Icone {
                            id: icone
                            x: 14
                            anchors.verticalCenter: parent.verticalCenter
                            nome: linha.modelData.icone
                            cor: Tema.primaria
                        }
                        Column {
                            id: textos
                            anchors { left: icone.right; leftMargin: 14; right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
                            spacing: 2
                            RotuloDoAjuste { width: parent.width; text: linha.modelData.rotulo; negrito: true }
                            RotuloDoAjuste { objectName: "contexto-valor-" + linha.modelData.id; width: parent.width; text: linha.modelData.valor; fraco: true }
                        }
                    }
                }
                Row {
                    spacing: 8
                    Botao {
                        objectName: "contexto-resumir"
                        highlighted: true
                        enabled: vm.podeResumir
                        text: vm.ocupado ? Idioma.t("Resumindo…") : "\u2261  " + Idioma.t("Resumir agora")
                        Accessible.name: Idioma.t("Resumir agora")
                        onClicked: vm.resumirAgora()
                    }
                    IndicadorDeEspera {
                        visible: vm.ocupado
                        running: visible
                        height: 32; width: 32
                        Accessible.name: Idioma.t("Resumindo…")
                    }
                }
                Botao {
                    objectName: "contexto-provedor"
                    visible: vm.paginaDoProvedor !== ""
                    icone: "ajustes"
                    text: Idioma.t("Ajustes avançados deste provedor")
                    Accessible.name: Idioma.t("Ajustes avançados deste provedor")
                    onClicked: pagina.abrirDaLinha(vm.paginaDoProvedor)
                }
                RotuloDoAjuste {
                    width: parent.width
                    text: Idioma.t("As mensagens completas continuam salvas no histórico. Resumir muda somente o que é reenviado ao modelo nas próximas respostas.")
                    fraco: true
                    tamanho: 12
                }
            }
        }
    }

    BarraPassageira {
        id: barra
        z: 10
        anchors { bottom: parent.bottom; bottomMargin: 20; horizontalCenter: parent.horizontalCenter }
    }
}
