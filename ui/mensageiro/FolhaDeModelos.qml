import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Mensageiro

// The approved-template sheet from the bottom of the window: loading, the
// list (or the notice), and the chosen template's fields with its preview.
Popup {
    id: folha
    objectName: "mensagens-folha-modelos"
    property string contaId: ""
    property string conversaId: ""
    signal avisar(string texto)
    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(parent.width, 640) : 640
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    height: Math.min(conteudo.implicitHeight + 40, parent ? parent.height * 0.8 : 500)
    padding: 16
    Overlay.modal: Rectangle { color: Tema.veu }
    NomeDoPopup { popup: folha; nome: vm.titulo }
    palette.window: Tema.superficie
    palette.windowText: Tema.sobreSuperficie
    palette.base: Tema.superficie
    palette.text: Tema.sobreSuperficie
    background: Rectangle {
        color: Tema.superficie
        radius: Tema.raioDoDialogo
        Rectangle { width: 36; height: 4; radius: 2; color: Tema.contornoVariante; anchors.horizontalCenter: parent.horizontalCenter; y: 6 }
    }

    property var valores: []
    function abrir() {
        vm.voltar()
        valores = []
        open()
        vm.carregar()
    }
    ModelosAprovados {
        id: vm
        contaId: folha.contaId
        conversaId: folha.conversaId
        onAvisar: (texto) => folha.avisar(texto)
        onEnviado: folha.close()
    }

    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        id: conteudo
        spacing: 10
        Text {
            Layout.fillWidth: true
            Layout.topMargin: 6
            text: vm.titulo
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: Tema.familia
            font.bold: true
            font.pixelSize: Tema.tamanho(16)
            color: Tema.sobreSuperficie
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        IndicadorDeEspera { visible: vm.carregando; running: visible; Layout.alignment: Qt.AlignHCenter }
        Label {
            objectName: "mensagens-modelos-aviso"
            visible: !vm.carregando && vm.escolhido < 0 && vm.aviso !== ""
            Layout.fillWidth: true
            text: vm.aviso
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Tema.sobreSuperficieVariante
            font.pixelSize: Tema.tamanho(13)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        ListView {
            objectName: "mensagens-modelos"
            visible: !vm.carregando && vm.escolhido < 0 && vm.modelos.length > 0
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 360)
            clip: true
            model: vm.modelos
            Accessible.role: Accessible.List
            delegate: LinhaDeBotao {
                id: linhaDoModelo
                required property var modelData
                required property int index
                objectName: "mensagens-modelo-" + modelData.nome
                width: ListView.view.width
                enabled: modelData.suportado
                Accessible.name: modelData.nome + ". " + modelData.texto
                onClicked: {
                    // Choosing, even the same template again, starts empty.
                    for (let i = 0; i < campos.count; ++i) {
                        const f = campos.itemAt(i) as TextField
                        if (f) f.clear()
                    }
                    folha.valores = []
                    vm.escolher(index)
                }
                contentItem: RowLayout {
                    spacing: 8
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label { Layout.fillWidth: true; text: linhaDoModelo.modelData.nome; textFormat: Text.PlainText; elide: Text.ElideRight; font.bold: true; color: Tema.sobreSuperficie; opacity: linhaDoModelo.enabled ? 1 : 0.6; Accessible.ignored: true }
                        Label {
                            Layout.fillWidth: true
                            text: linhaDoModelo.modelData.texto
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 3
                            elide: Text.ElideRight
                            color: Tema.sobreSuperficieVariante
                            font.pixelSize: Tema.tamanho(12)
                            Accessible.ignored: true
                        }
                    }
                    Label { text: linhaDoModelo.modelData.idioma; textFormat: Text.PlainText; color: Tema.sobreSuperficieVariante; font.pixelSize: Tema.tamanho(11); Accessible.ignored: true }
                }
            }
        }
        // ---- filling ----
        Rectangle {
            visible: vm.escolhido >= 0
            Layout.fillWidth: true
            implicitHeight: previa.implicitHeight + 20
            radius: 10
            color: "#D9FDD3"
            Label {
                id: previa
                objectName: "mensagens-modelo-previa"
                anchors.fill: parent
                anchors.margins: 10
                text: vm.escolhido >= 0 ? vm.previa(folha.valores) : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "#111B21"
                font.pixelSize: Tema.tamanho(13.5)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        // "Voltar" only hides the fields: they keep their texts until a
        // template is chosen again.
        Repeater {
            id: campos
            model: vm.campos
            delegate: CampoDeTexto {
                required property int index
                objectName: "mensagens-modelo-var-" + index
                visible: vm.escolhido >= 0
                Layout.fillWidth: true
                placeholderText: "{{" + (index + 1) + "}}"
                Accessible.name: placeholderText
                maximumLength: 1024
                color: Tema.sobreSuperficie
                onTextChanged: {
                    const v = folha.valores.slice()
                    while (v.length <= index) v.push("")
                    v[index] = text
                    folha.valores = v
                }
            }
        }
        RowLayout {
            visible: vm.escolhido >= 0
            Layout.alignment: Qt.AlignRight
            Botao { objectName: "mensagens-modelo-voltar"; flat: true; text: Idioma.t("Voltar"); onClicked: vm.voltar() }
            Botao {
                objectName: "mensagens-modelo-enviar"
                highlighted: true
                enabled: !vm.enviando
                text: Idioma.t("Enviar")
                onClicked: {
                    const v = folha.valores.slice()
                    while (v.length < vm.campos) v.push("")
                    vm.enviar(v)
                }
            }
        }
    }
}
