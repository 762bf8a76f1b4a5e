import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Extensoes

// "Novo hook": an identifier, an action with its one field, and the events
// that fire it. The catalogue applies the rules when it saves.
DialogoVexora {
    id: d
    objectName: "hook-dialogo"
    property AutomacoesVexoraState estado: AutomacoesVexoraState {}
    property int acao: 0
    property var escolhidos: []
    readonly property bool podeCriar: estado.podeCriar(campoId.text, escolhidos)
    closePolicy: Popup.CloseOnEscape
    title: Idioma.t("Novo hook")
    focoInicial: campoId

    function limpar() {
        acao = 0
        escolhidos = []
        campoId.text = ""
        campoAcao.text = ""
        listaAcao.currentIndex = 0
    }
    function alternarEvento(nome: string, marcado: bool) {
        const l = escolhidos.filter(e => e !== nome)
        if (marcado) l.push(nome)
        escolhidos = l
    }

    AreaDeRolagem {
        anchors.fill: parent
        contentWidth: availableWidth
        Column {
            width: d.availableWidth
            spacing: 6
            Texto { text: Idioma.t("Identificador"); negrito: true }
            CampoDeTexto {
                id: campoId
                objectName: "hook-id"
                width: parent.width
                leftPadding: 10
                placeholderText: "aviso-de-falha"
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                Accessible.name: Idioma.t("Identificador")
                background: Rectangle { implicitHeight: 36; radius: 10; color: Tema.superficieAlta; border.color: campoId.activeFocus ? Tema.primaria : "transparent" }
            }
            Texto { text: Idioma.t("Ação"); negrito: true }
            ListaDoDialogo {
                id: listaAcao
                objectName: "hook-acao"
                width: parent.width
                model: [Idioma.t("Aviso"), Idioma.t("Comando"), "HTTP"]
                Accessible.name: Idioma.t("Ação")
                onActivated: (i) => { if (i >= 0) d.acao = i }
            }
            Texto { id: rotuloCampo; text: d.estado.rotuloDoCampo(d.acao); negrito: true }
            CampoDeTexto {
                id: campoAcao
                objectName: "hook-campo"
                width: parent.width
                leftPadding: 10
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                Accessible.name: rotuloCampo.text
                background: Rectangle { implicitHeight: 36; radius: 10; color: Tema.superficieAlta; border.color: campoAcao.activeFocus ? Tema.primaria : "transparent" }
            }
            Texto { text: Idioma.t("Quando disparar"); negrito: true }
            Flow {
                width: parent.width
                spacing: 6
                Repeater {
                    model: d.estado.eventos
                    delegate: Botao {
                        id: ficha
                        required property string modelData
                        objectName: "hook-evento-" + modelData
                        text: d.estado.rotuloDoEvento(modelData)
                        checkable: true
                        checked: d.escolhidos.indexOf(modelData) >= 0
                        highlighted: checked
                        font.pixelSize: Tema.tamanho(12)
                        Accessible.checkable: true
                        Accessible.checked: checked
                        onToggled: {
                            d.alternarEvento(modelData, checked)
                            checked = Qt.binding(() => d.escolhidos.indexOf(modelData) >= 0)
                        }
                        Accessible.onPressAction: {
                            ficha.forceActiveFocus()
                            ficha.toggle()
                            ficha.toggled()
                        }
                    }
                }
            }
        }
    }
    footer: BotoesDoDialogo {
        Botao {
            objectName: "hook-criar"
            text: Idioma.t("Criar")
            highlighted: true
            enabled: d.podeCriar
            onClicked: {
                const id = campoId.text, a = d.acao, campo = campoAcao.text, ev = d.escolhidos.slice()
                d.close()
                d.estado.criar(id, a, campo, ev)
            }
        }
        Botao { objectName: "hook-cancelar"; text: Idioma.t("Cancelar"); onClicked: d.close() }
    }
}
