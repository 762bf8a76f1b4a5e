import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Zade

// The messages waiting to be sent after the running answer: how many, why
// the queue is paused, and each one with its controls. Takes no room when
// the queue is empty.
Item {
    id: painel
    objectName: "PainelDaFilaDaConversa"
    property ZadePageState estado
    property bool compacto: false
    readonly property ModeloDaFila fila: (estado ? estado.fila : null)
    visible: fila ? fila.quantidade > 0 : false
    implicitHeight: visible ? caixa.height + 8 : 0

    Rectangle {
        id: caixa
        // From the side margin, not from x: the centring moves x, and a
        // width read from it settles on a negative one.
        readonly property real margem: painel.compacto ? 5 : 12
        width: Math.min(painel.width - 2 * margem, 920)
        anchors.horizontalCenter: parent.horizontalCenter
        height: coluna.implicitHeight
        radius: painel.compacto ? 12 : 15
        color: Qt.rgba(Tema.superficie.r, Tema.superficie.g, Tema.superficie.b, 0.92)
        border.color: Tema.contornoVariante
        clip: true

        Column {
            id: coluna
            width: parent.width
            Item {
                width: parent.width
                height: 36
                Icone {
                    id: marca
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    nome: (painel.fila ? painel.fila.pausada : false) ? "parar" : "fila"
                    cor: (painel.fila ? painel.fila.pausada : false) ? Tema.erro : Tema.primaria
                    lado: 15
                }
                Label {
                    objectName: "cabecalhoDaFila"
                    anchors { left: marca.right; leftMargin: 8; right: continuar.visible ? continuar.left : parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    text: (painel.fila ? painel.fila.cabecalho : "")
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(painel.compacto ? 10.5 : 11.5)
                    font.weight: Font.DemiBold
                }
                Botao {
                    id: continuar
                    objectName: "continuarFila"
                    visible: (painel.fila ? painel.fila.pausada : false)
                    flat: true
                    anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
                    text: Idioma.t("Continuar")
                    font.pixelSize: Tema.tamanho(12)
                    onClicked: painel.estado.retomarFila()
                }
            }
            Repeater {
                model: painel.fila
                delegate: Item {
                    id: etiqueta
                    required property string mensagemId
                    required property string texto
                    required property string textoCompleto
                    required property string posicao
                    objectName: "linha-fila-" + mensagemId
                    width: coluna.width
                    height: Math.max(42, textoDaLinha.implicitHeight + 14)
                    Rectangle { width: parent.width; height: 1; color: Tema.contornoVariante; opacity: 0.6 }
                    Icone {
                        id: alca
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        nome: "arrastar"
                        cor: Tema.sobreSuperficieVariante
                        lado: 15
                    }
                    Label {
                        id: textoDaLinha
                        anchors { left: alca.right; leftMargin: 8; right: acoes.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                        text: etiqueta.texto
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: painel.compacto ? 1 : 2
                        elide: Text.ElideRight
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13)
                        ToolTip.visible: dicaDoTexto.hovered
                        ToolTip.text: etiqueta.textoCompleto
                        HoverHandler { id: dicaDoTexto }
                    }
                    Row {
                        id: acoes
                        anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
                        spacing: 2
                        Label {
                            objectName: "posicao-" + etiqueta.mensagemId
                            visible: !painel.compacto && etiqueta.width >= 390
                            anchors.verticalCenter: parent.verticalCenter
                            rightPadding: 6
                            text: etiqueta.posicao
                            color: Tema.sobreSuperficieVariante
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(11.5)
                        }
                        BotaoDeFerramenta {
                            objectName: "orientar-" + etiqueta.mensagemId
                            text: "\u2192 " + Idioma.t("Orientar")
                            Accessible.name: Idioma.t("Orientar")
                            onClicked: painel.estado.orientar(etiqueta.mensagemId)
                        }
                        BotaoDeFerramenta {
                            objectName: "cancelar-" + etiqueta.mensagemId
                            icone: "lixeira"
                            dica: Idioma.t("Cancelar mensagem")
                            Accessible.name: Idioma.t("Cancelar mensagem")
                            onClicked: confirmar.abrir(etiqueta.mensagemId)
                        }
                        BotaoDeFerramenta {
                            id: opcoes
                            objectName: "opcoes-" + etiqueta.mensagemId
                            icone: "mais"
                            dica: Idioma.t("Opções da fila")
                            Accessible.name: Idioma.t("Opções da fila")
                            onClicked: menu.abrir(etiqueta.mensagemId, etiqueta.textoCompleto, opcoes)
                        }
                    }
                }
            }
        }
    }

    MenuVexora {
        id: menu
        objectName: "menuDaFila"
        property string alvo: ""
        property string textoDoAlvo: ""
        function abrir(id: string, texto: string, ancora: Item) {
            alvo = id
            textoDoAlvo = texto
            popup(ancora, 0, ancora.height)
        }
        ItemDeMenu { objectName: "fila-editar"; text: Idioma.t("Editar mensagem"); onTriggered: edicao.abrir(menu.alvo, menu.textoDoAlvo) }
        ItemDeMenu {
            objectName: "fila-alternar"
            text: (painel.fila ? painel.fila.desativada : false) ? Idioma.t("Ativar fila") : Idioma.t("Desativar fila")
            onTriggered: painel.estado.alternarFila()
        }
        ItemDeMenu { objectName: "fila-baixo"; text: Idioma.t("Mover para baixo"); onTriggered: painel.estado.moverParaBaixo(menu.alvo) }
        ItemDeMenu {
            objectName: "fila-cancelar"
            text: Idioma.t("Cancelar mensagem")
            perigo: true
            onTriggered: confirmar.abrir(menu.alvo)
        }
    }

    DialogoVexora {
        id: confirmar
        objectName: "confirmarCancelarNaFila"
        property string alvo: ""
        function abrir(id: string) { alvo = id; open() }
        title: Idioma.t("Cancelar mensagem?")
        Label {
            width: 340
            wrapMode: Text.Wrap
            text: Idioma.t("Ela ainda não foi enviada. As outras mensagens da fila serão preservadas.")
            color: Tema.sobreSuperficie
            font.family: Tema.familia
        }
        footer: BotoesDoDialogo {
            Botao {
                objectName: "confirmarCancelarSim"
                text: Idioma.t("Cancelar mensagem")
                highlighted: true
                perigo: true
                onClicked: { confirmar.close(); painel.estado.cancelarNaFila(confirmar.alvo) }
            }
            Botao { objectName: "confirmarCancelarVoltar"; text: Idioma.t("Voltar"); flat: true; onClicked: confirmar.close() }
        }
    }

    DialogoVexora {
        id: edicao
        objectName: "editarNaFila"
        property string alvo: ""
        function abrir(id: string, texto: string) { alvo = id; campoDaEdicao.text = texto; open(); campoDaEdicao.forceActiveFocus() }
        title: Idioma.t("Editar mensagem da fila")
        AreaDeRolagem {
            width: 420
            height: 160
            AreaDeTexto {
                id: campoDaEdicao
                objectName: "campoDaEdicaoNaFila"
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                Accessible.name: Idioma.t("Editar mensagem da fila")
            }
        }
        footer: BotoesDoDialogo {
            Botao {
                objectName: "salvarEdicaoNaFila"
                text: Idioma.t("Salvar")
                highlighted: true
                onClicked: { edicao.close(); painel.estado.editarNaFila(edicao.alvo, campoDaEdicao.text) }
            }
            Botao { text: Idioma.t("Cancelar"); flat: true; onClicked: edicao.close() }
        }
    }
}
