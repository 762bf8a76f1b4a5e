import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Zade

// The conversation's long task as the tasks panel shows it: state, elapsed
// time, goal, the reason of a pause, cycle, agents and model, with pause or
// resume, a new goal and discard. Without one, why there is none.
Item {
    id: raiz
    property string conversaId: ""
    ModeloDoObjetivo {
        id: modelo
        conversaId: raiz.conversaId
        onAviso: (texto) => barra.mostrar(texto)
    }
    readonly property color destaque: modelo.pausada ? "#B45309" : Tema.primaria
    implicitHeight: modelo.visivel ? cartao.height : vazio.implicitHeight

    Label {
        id: vazio
        objectName: "sem-tarefa-longa"
        visible: !modelo.visivel
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        lineHeight: 1.45
        color: Tema.sobreSuperficieVariante
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(12)
        text: Idioma.t("Nenhuma tarefa longa nesta conversa. Quando a IA trabalha em várias rodadas no modo Code, a meta, o progresso e os controles aparecem aqui.")
    }

    Rectangle {
        id: cartao
        objectName: "cartao-tarefa-longa"
        visible: modelo.visivel
        width: parent.width
        height: coluna.implicitHeight + 20
        radius: 10
        color: Tema.superficieAlta
        border.width: 1
        border.color: Tema.contornoVariante
        Accessible.role: Accessible.Grouping
        Accessible.name: modelo.rotulo + ", " + modelo.tempo

        Column {
            id: coluna
            x: 10
            y: 10
            width: parent.width - 20
            spacing: 0
            Row {
                width: parent.width
                spacing: 8
                Rectangle {
                    width: 20
                    height: 20
                    radius: 6
                    color: Qt.rgba(raiz.destaque.r, raiz.destaque.g, raiz.destaque.b, 0.10)
                    Icone {
                        anchors.centerIn: parent
                        nome: modelo.pausada ? "pausa" : "alvo"
                        cor: raiz.destaque
                        lado: 14
                        Accessible.ignored: true
                    }
                }
                Label {
                    objectName: "estado-da-tarefa-longa"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 28 - tempo.implicitWidth - 8
                    text: modelo.rotulo
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: raiz.destaque
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12)
                    font.weight: Font.Bold
                }
                Label {
                    id: tempo
                    objectName: "tempo-da-tarefa-longa"
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelo.tempo
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(10.5)
                }
            }
            Column {
                x: 28
                width: parent.width - 28
                topPadding: 4
                spacing: 5
                Label {
                    objectName: "meta-da-tarefa-longa"
                    width: parent.width
                    text: modelo.objetivo
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    lineHeight: 1.35
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12)
                }
                Label {
                    objectName: "motivo-da-tarefa-longa"
                    visible: modelo.motivo !== ""
                    width: parent.width
                    text: modelo.motivo
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    lineHeight: 1.35
                    color: raiz.destaque
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(11)
                }
                Label {
                    objectName: "numeros-da-tarefa-longa"
                    width: parent.width
                    text: modelo.numeros
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(10.5)
                }
            }
            Flow {
                x: 20
                width: parent.width - 20
                topPadding: 4
                spacing: 2
                component BotaoDaTarefa: Botao {
                    property string rotulo
                    flat: true
                    leftPadding: 8
                    rightPadding: 8
                    topPadding: 4
                    bottomPadding: 4
                    implicitHeight: Math.max(28, implicitContentHeight + 8)
                    palette.buttonText: Tema.primaria
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(11.5)
                    font.weight: Font.DemiBold
                    text: rotulo
                    Accessible.name: rotulo
                }
                BotaoDaTarefa {
                    objectName: "retomar-objetivo"
                    visible: modelo.pausada && modelo.podeRetomar
                    icone: "reproduzir"
                    rotulo: Idioma.t("Retomar")
                    onClicked: modelo.retomar()
                }
                BotaoDaTarefa {
                    objectName: "pausar-objetivo"
                    visible: !modelo.pausada && modelo.podePausar
                    icone: "pausa"
                    rotulo: Idioma.t("Pausar")
                    onClicked: modelo.pausar()
                }
                BotaoDaTarefa {
                    objectName: "editar-objetivo"
                    visible: modelo.podeEditar
                    icone: "lapis"
                    rotulo: Idioma.t("Editar meta")
                    onClicked: (edicao.popup() as DialogoVexora).open()
                }
                BotaoDaTarefa {
                    objectName: "encerrar-objetivo"
                    visible: modelo.podeDescartar
                    icone: "fechar"
                    rotulo: Idioma.t("Descartar")
                    palette.buttonText: Tema.sobreSuperficieVariante
                    onClicked: (descarte.popup() as DialogoVexora).open()
                }
            }
        }
    }

    SobDemanda {
        id: edicao
        sourceComponent: Component {
            DialogoVexora {
                id: dialogo
                objectName: "editar-a-meta"
                parent: Overlay.overlay
                anchors.centerIn: parent
                width: Math.min(480, parent ? parent.width - 40 : 480)
                closePolicy: Popup.CloseOnEscape
                title: Idioma.t("Editar a meta")
                focoInicial: campo
                onAboutToShow: campo.text = modelo.objetivo
                AreaDeRolagem {
                    implicitWidth: dialogo.availableWidth
                    implicitHeight: Math.min(8, Math.max(3, campo.lineCount)) * 20 + 16
                    AreaDeTexto {
                        id: campo
                        objectName: "campo-editar-objetivo"
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        placeholderText: Idioma.t("Descreva o resultado que precisa ser concluído")
                        Accessible.name: Idioma.t("Descreva o resultado que precisa ser concluído")
                    }
                }
                footer: BotoesDoDialogo {
                    Botao {
                        objectName: "salvar-objetivo"
                        text: Idioma.t("Salvar")
                        highlighted: true
                        Accessible.name: text
                        onClicked: { dialogo.close(); modelo.editar(campo.text) }
                    }
                    Botao {
                        objectName: "cancelar-editar-objetivo"
                        text: Idioma.t("Cancelar")
                        flat: true
                        Accessible.name: text
                        onClicked: dialogo.close()
                    }
                }
            }
        }
    }
    SobDemanda {
        id: descarte
        sourceComponent: Component {
            DialogoVexora {
                id: dialogo
                objectName: "descartar-tarefa-longa"
                parent: Overlay.overlay
                anchors.centerIn: parent
                width: Math.min(440, parent ? parent.width - 40 : 440)
                closePolicy: Popup.CloseOnEscape
                title: Idioma.t("Descartar a tarefa longa?")
                focoInicial: naoDescartar
                contentItem: Label {
                    text: Idioma.t("A tarefa longa e os agentes desta conversa serão interrompidos. O histórico e os checkpoints permanecem salvos.")
                    wrapMode: Text.Wrap
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                }
                footer: BotoesDoDialogo {
                    Botao {
                        objectName: "confirmar-descarte"
                        text: Idioma.t("Descartar")
                        highlighted: true
                        Accessible.name: text
                        onClicked: { dialogo.close(); modelo.descartar() }
                    }
                    Botao {
                        id: naoDescartar
                        objectName: "cancelar-descarte"
                        text: Idioma.t("Cancelar")
                        flat: true
                        Accessible.name: text
                        onClicked: dialogo.close()
                    }
                }
            }
        }
    }

    BarraPassageira {
        id: barra
        objectName: "barraDaTarefaLonga"
        anchors { horizontalCenter: parent.horizontalCenter; top: parent.bottom; topMargin: 8 }
        z: 5
    }
}
