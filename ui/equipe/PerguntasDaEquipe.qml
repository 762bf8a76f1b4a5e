import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum

// The team space's small questions: a yes/no confirmation, a one-field
// text, the mute's duration and a list of options. Each answers once
// through its callback; dismissing answers false or null.
Item {
    id: perguntas

    component Texto: Text {
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(13.5)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    function confirmar(titulo, texto, rotulo, perigo, feito) {
        const d = confirmacao.popup()
        d.resposta = feito
        d.title = titulo
        d.texto = texto
        d.rotulo = rotulo
        d.perigo = perigo === true
        d.open()
    }
    function pedirTexto(inicial, rotulo, titulo, feito) {
        const d = campo.popup()
        d.resposta = feito
        d.title = titulo
        d.rotulo = rotulo
        d.inicial = inicial
        d.open()
    }
    function escolherTempoDeSilencio(feito) {
        escolher(Idioma.t("Silenciar notificações"), "",
                 [{ rotulo: Idioma.t("8 horas"), valor: 8, chave: "equipe-silenciar-8" },
                  { rotulo: Idioma.t("1 semana"), valor: 168, chave: "equipe-silenciar-168" },
                  { rotulo: Idioma.t("Sempre"), valor: -1, chave: "equipe-silenciar-sempre" }], feito)
    }
    // Options {rotulo, valor, chave}; `nota` in small type above them; with
    // `campo` a text field under them (Enter answers its text).
    function escolher(titulo, nota, opcoes, feito, campo, inicial) {
        const d = escolha.popup()
        d.resposta = feito
        d.title = titulo
        d.nota = nota
        d.opcoes = opcoes
        d.campo = campo || ""
        d.inicial = inicial || ""
        d.open()
    }

    SobDemanda {
        id: confirmacao
        sourceComponent: DialogoVexora {
            id: dConfirmar
            objectName: "equipe-dialogo-confirmar"
            property var resposta: null
            property string texto: ""
            property string rotulo: ""
            property bool perigo: false
            property bool _sim: false
            parent: Overlay.overlay
            anchors.centerIn: parent
            width: Math.min(440, (parent ? parent.width : 440) - 32)
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
            focoInicial: botaoNao
            onAboutToShow: _sim = false
            onClosed: {
                const f = resposta
                resposta = null
                if (f) f(_sim)
            }
            contentItem: Texto { text: dConfirmar.texto; color: Tema.sobreSuperficieVariante }
            footer: BotoesDoDialogo {
                Botao {
                    objectName: "equipe-confirmar"
                    highlighted: true
                    perigo: dConfirmar.perigo
                    text: dConfirmar.rotulo
                    onClicked: { dConfirmar._sim = true; dConfirmar.close() }
                }
                Botao { id: botaoNao; objectName: "equipe-confirmar-cancelar"; text: Idioma.t("Cancelar"); onClicked: dConfirmar.close() }
            }
        }
    }

    SobDemanda {
        id: campo
        sourceComponent: DialogoVexora {
            id: dTexto
            objectName: "equipe-dialogo-texto"
            property var resposta: null
            property string rotulo: ""
            property string inicial: ""
            property var _valor: null
            parent: Overlay.overlay
            anchors.centerIn: parent
            width: Math.min(440, (parent ? parent.width : 440) - 32)
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
            focoInicial: campoDoTexto
            onAboutToShow: { _valor = null; campoDoTexto.text = inicial }
            onClosed: {
                const f = resposta
                resposta = null
                if (f) f(_valor)
            }
            function salvar() { _valor = campoDoTexto.text; close() }
            contentItem: ColumnLayout { // qmllint disable deferred-property-id
                Texto { text: dTexto.rotulo; color: Tema.sobreSuperficieVariante; font.pixelSize: Tema.tamanho(12) }
                CampoDeTexto {
                    id: campoDoTexto
                    objectName: "equipe-campo-texto"
                    Layout.fillWidth: true
                    font.family: Tema.familia
                    color: Tema.sobreSuperficie
                    Accessible.name: dTexto.rotulo
                    onAccepted: dTexto.salvar()
                }
            }
            footer: BotoesDoDialogo {
                Botao { objectName: "equipe-salvar-texto"; highlighted: true; text: Idioma.t("Salvar"); onClicked: dTexto.salvar() }
                Botao { text: Idioma.t("Cancelar"); onClicked: dTexto.close() }
            }
        }
    }

    SobDemanda {
        id: escolha
        sourceComponent: DialogoVexora {
            id: dEscolha
            objectName: "equipe-dialogo-escolha"
            property var resposta: null
            property string nota: ""
            property var opcoes: []
            property string campo: ""
            property string inicial: ""
            property var _valor: null
            parent: Overlay.overlay
            anchors.centerIn: parent
            width: Math.min(400, (parent ? parent.width : 400) - 32)
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
            onAboutToShow: { _valor = null; campoDaEscolha.text = inicial }
            onOpened: if (repeticao.count > 0) repeticao.itemAt(0).forceActiveFocus()
            onClosed: {
                const f = resposta
                resposta = null
                if (f) f(_valor)
            }
            contentItem: ColumnLayout { // qmllint disable deferred-property-id
                spacing: 2
                Texto {
                    visible: dEscolha.nota !== ""
                    Layout.fillWidth: true
                    Layout.bottomMargin: 6
                    text: dEscolha.nota
                    color: Tema.sobreSuperficieVariante
                    font.pixelSize: Tema.tamanho(12)
                }
                Repeater {
                    id: repeticao
                    model: dEscolha.opcoes
                    delegate: LinhaDeBotao {
                        id: opcao
                        required property var modelData
                        objectName: modelData.chave || ""
                        Layout.fillWidth: true
                        text: modelData.rotulo
                        font.family: Tema.familia
                        Accessible.name: text
                        Keys.onUpPressed: nextItemInFocusChain(false).forceActiveFocus()
                        Keys.onDownPressed: nextItemInFocusChain(true).forceActiveFocus()
                        contentItem: Label {
                            text: opcao.text
                            textFormat: Text.PlainText
                            color: Tema.sobreSuperficie
                            font: opcao.font
                        }
                        onClicked: { dEscolha._valor = modelData.valor; dEscolha.close() }
                    }
                }
                Texto {
                    visible: dEscolha.campo !== ""
                    Layout.topMargin: 6
                    text: dEscolha.campo
                    color: Tema.sobreSuperficieVariante
                    font.pixelSize: Tema.tamanho(12)
                }
                CampoDeTexto {
                    id: campoDaEscolha
                    objectName: "equipe-escolha-campo"
                    visible: dEscolha.campo !== ""
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    placeholderText: dEscolha.campo
                    font.family: Tema.familia
                    color: Tema.sobreSuperficie
                    Accessible.name: dEscolha.campo
                    onAccepted: { dEscolha._valor = text; dEscolha.close() }
                }
            }
            footer: BotoesDoDialogo {
                Botao { text: Idioma.t("Cancelar"); onClicked: dEscolha.close() }
            }
        }
    }
}
