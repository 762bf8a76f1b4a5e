import QtQuick
import QtQuick.Controls
import Vexora.Comum

// The four editors of the panel (MCP server, rule, engine, agent), built
// from the fields the state describes; "Salvar" hands their texts back.
DialogoVexora {
    id: dialogo
    objectName: "painel-editor"
    property var editor: ({})
    property var campos: []
    property var motores: []
    property string motor: ""
    property bool temVisivel: false
    property bool visivel: true
    signal salvar(var valores)
    function abrir(e: var) {
        editor = e
        title = e.titulo
        motores = e.motores || []
        motor = e.motor || ""
        temVisivel = e.visivel !== undefined
        visivel = e.visivel !== false
        campos = e.campos
        rolagem.contentY = 0
        open()
    }
    function valores(): var {
        const r = {}
        for (let i = 0; i < repetidor.count; ++i) {
            const c = repetidor.itemAt(i)
            if (c) r[c.chave] = c.texto // qmllint disable
        }
        if (motores.length > 0) r.motor = motor
        if (temVisivel) r.visivel = visivel
        return r
    }
    function confirmar() {
        const v = valores()
        close()
        salvar(v)
    }
    parent: Overlay.overlay
    width: Math.min(editor.largura || 560, larguraMaxima)
    x: ((parent ? parent.width : 0) - width) / 2
    y: ((parent ? parent.height : 0) - height) / 2
    closePolicy: Popup.CloseOnEscape
    onOpened: {
        const c = repetidor.itemAt(0)
        const primeiro = c && c.editavel ? c : repetidor.itemAt(1) // qmllint disable
        if (primeiro) primeiro.focar() // qmllint disable
    }
    onClosed: campos = []

    component CampoDoEditor: Column {
        id: campoEd
        required property var modelData
        readonly property string chave: modelData.chave
        readonly property bool editavel: modelData.editavel
        readonly property bool varias: modelData.maxLinhas > 1
        readonly property string texto: varias ? area.text : linha.text
        function focar() { if (varias) area.forceActiveFocus(); else linha.forceActiveFocus() }
        width: parent ? parent.width : 0
        spacing: 4
        Label {
            text: campoEd.modelData.rotulo
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12)
            Accessible.ignored: true
        }
        CampoDeTexto {
            id: linha
            objectName: "painel-campo-" + campoEd.chave
            visible: !campoEd.varias
            width: parent.width
            text: campoEd.modelData.valor
            enabled: campoEd.editavel
            inputMethodHints: campoEd.modelData.numerico ? Qt.ImhDigitsOnly : Qt.ImhNone
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13)
            Accessible.name: campoEd.modelData.rotulo
            onAccepted: dialogo.confirmar()
        }
        Rectangle {
            id: cartao
            visible: campoEd.varias
            width: parent.width
            height: Math.min(Math.max(area.implicitHeight, campoEd.modelData.minLinhas * 18 + 16), campoEd.modelData.maxLinhas * 18 + 16)
            radius: Tema.raioDoCampo
            color: Tema.superficie
            border.color: area.activeFocus ? Tema.primaria : Tema.contornoVariante
            AreaDeRolagem {
                anchors.fill: parent
                AreaDeTexto {
                    id: area
                    objectName: "painel-area-" + campoEd.chave
                    property Item anelDoFoco: cartao
                    text: campoEd.modelData.valor
                    wrapMode: TextEdit.Wrap
                    background: null
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    Accessible.name: campoEd.modelData.rotulo
                }
            }
        }
    }

    contentItem: Flickable { // qmllint disable deferred-property-id
        id: rolagem
        implicitHeight: corpo.implicitHeight
        contentHeight: corpo.implicitHeight
        clip: true
        ScrollBar.vertical: BarraDeRolagem {}
        Column {
            id: corpo
            width: rolagem.width
            spacing: 10
            Repeater {
                id: repetidor
                model: dialogo.campos
                delegate: CampoDoEditor {}
            }
            Column {
                width: parent.width
                spacing: 4
                visible: dialogo.motores.length > 0
                Label {
                    text: Idioma.t("Motor")
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12)
                    Accessible.ignored: true
                }
                ListaSuspensa {
                    id: escolhaDoMotor
                    objectName: "painel-motor"
                    width: parent.width
                    model: dialogo.motores
                    textRole: "rotulo"
                    valueRole: "valor"
                    currentIndex: {
                        const m = dialogo.motores
                        for (let i = 0; i < m.length; ++i)
                            if (m[i].valor === dialogo.motor) return i
                        return 0
                    }
                    Accessible.name: Idioma.t("Motor")
                    onActivated: dialogo.motor = currentValue
                }
                Label {
                    width: parent.width
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    text: Idioma.t("Se o motor escolhido falhar, a borvela continua atrás — o agente não para.")
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(11)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Item {
                width: parent.width
                visible: dialogo.temVisivel
                implicitHeight: Math.max(textoVisivel.implicitHeight, chaveVisivel.implicitHeight)
                Column {
                    id: textoVisivel
                    anchors { left: parent.left; right: chaveVisivel.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    Label {
                        text: Idioma.t("Visível no catálogo")
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13)
                    }
                    Label {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: Idioma.t("Desative para ocultar sem apagar o cadastro.")
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(11)
                    }
                }
                Interruptor {
                    id: chaveVisivel
                    objectName: "painel-visivel"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    checked: dialogo.visivel
                    Accessible.name: Idioma.t("Visível no catálogo")
                    onToggled: dialogo.visivel = checked
                }
            }
            Label {
                objectName: "painel-editor-nota"
                width: parent.width
                visible: (dialogo.editor.nota || "") !== ""
                wrapMode: Text.Wrap
                text: dialogo.editor.nota || ""
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
    footer: BotoesDoDialogo {
        Botao {
            objectName: "painel-editor-salvar"
            highlighted: true
            text: Idioma.t("Salvar")
            Accessible.name: text
            onClicked: dialogo.confirmar()
        }
        Botao {
            objectName: "painel-editor-cancelar"
            text: Idioma.t("Cancelar")
            Accessible.name: text
            onClicked: dialogo.close()
        }
    }
}
