import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Conta

// "Relatar um problema": a short chat with the report desk, a screenshot if
// it helps, and the registration once the desk has its ticket.
Rectangle {
    id: pagina
    objectName: "RelatarPage"
    // Inside the chat screen's dialog: its card shows through, and the page
    // brings its own close control.
    property bool noDialogo: false
    color: noDialogo ? "transparent" : Tema.fundo
    // "Fechar" after the report is registered: the dialog or the page closes.
    signal fechar()
    EstadoDoRelato { id: vm; onAoFim: pagina._aoFim() }

    function _aoFim() { Qt.callLater(() => { if (conversa.visible) rolagem.start() }) } // qmllint disable type
    NumberAnimation {
        id: rolagem
        target: conversa
        property: "contentY"
        to: Math.max(conversa.originY, conversa.contentHeight - conversa.height + conversa.originY)
        duration: 220
        easing.type: Easing.OutCubic
    }

    Text {
        id: titulo
        objectName: "tituloDoRelato"
        anchors { left: parent.left; top: parent.top; margins: 24 }
        text: Idioma.t("Relatar um problema")
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(17)
        font.weight: Font.Bold
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    BotaoDeFerramenta {
        objectName: "fecharDialogoDoRelato"
        visible: pagina.noDialogo
        anchors { right: parent.right; top: parent.top; margins: 14 }
        icone: "fechar"
        dica: Idioma.t("Fechar")
        Accessible.name: Idioma.t("Fechar")
        onClicked: pagina.fechar()
    }

    Miolo {
        anchors { left: parent.left; right: parent.right; top: titulo.bottom; bottom: parent.bottom; topMargin: 12; bottomMargin: 16 }
        larguraMaxima: 860
        visible: !vm.feito

        ColumnLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 10

            ListView {
                id: conversa
                objectName: "conversaDoRelato"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: 8
                model: vm.conversa
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: BarraDeRolagem {}
                Accessible.role: Accessible.List
                Accessible.name: Idioma.t("Conversa com a Central de Relatos")
                delegate: Item {
                    id: linha
                    required property var modelData
                    required property int index
                    readonly property bool doUsuario: modelData.papel === "user"
                    width: conversa.width
                    height: balao.height
                    Rectangle {
                        id: balao
                        objectName: "balaoDoRelato-" + linha.index
                        anchors.right: linha.doUsuario ? parent.right : undefined
                        anchors.left: linha.doUsuario ? undefined : parent.left
                        width: Math.min(texto.implicitWidth + 28, linha.width * 0.82)
                        height: texto.implicitHeight + 20
                        radius: 14
                        color: linha.doUsuario ? Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, Tema.escuro ? 0.22 : 0.12)
                                               : Tema.superficieAlta
                        Accessible.role: Accessible.StaticText
                        Accessible.name: (linha.doUsuario ? Idioma.t("Sua mensagem") : Idioma.t("Mensagem da central")) + ": " + linha.modelData.texto
                        Text {
                            id: texto
                            x: 14
                            y: 10
                            width: balao.width - 28
                            text: linha.modelData.texto
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Tema.sobreSuperficie
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(14)
                            Accessible.ignored: true
                        }
                    }
                }
                footer: Item {
                    width: conversa.width
                    height: vm.ocupado ? 40 : 0
                    IndicadorDeEspera {
                        objectName: "relatoPensando"
                        visible: vm.ocupado
                        running: vm.ocupado
                        width: 28
                        height: 28
                        anchors.verticalCenter: parent.verticalCenter
                        Accessible.name: Idioma.t("Carregando")
                    }
                }
            }

            RowLayout {
                objectName: "printAnexado"
                visible: vm.temAnexo
                spacing: 8
                Icone {
                    nome: "imagem"
                    cor: Tema.primaria
                    Accessible.ignored: true
                }
                Label {
                    text: Idioma.t("print anexado")
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    Accessible.name: text
                }
                BotaoDeFerramenta {
                    objectName: "removerPrint"
                    icone: "fechar"
                    dica: Idioma.t("Remover o print")
                    Accessible.name: Idioma.t("Remover o print")
                    onClicked: vm.removerAnexo()
                }
            }

            Botao {
                objectName: "registrarRelato"
                Layout.fillWidth: true
                visible: vm.temTicket
                enabled: !vm.ocupado
                highlighted: true
                icone: "enviar"
                text: Idioma.t("Registrar este relato")
                Accessible.name: Idioma.t("Registrar este relato")
                onClicked: vm.criar()
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                BotaoDeFerramenta {
                    objectName: "anexarPrint"
                    Layout.alignment: Qt.AlignBottom
                    icone: "arquivo"
                    enabled: !vm.ocupado
                    dica: Idioma.t("Anexar print")
                    Accessible.name: Idioma.t("Anexar print")
                    onClicked: vm.anexar()
                }
                AreaDeRolagem {
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(Math.max(campo.implicitHeight, 40), 4 * 20 + 20)
                    AreaDeTexto {
                        id: campo
                        objectName: "relatar:campo"
                        placeholderText: Idioma.t("Conte o que aconteceu...")
                        wrapMode: TextArea.Wrap
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(14)
                        color: Tema.sobreSuperficie
                        placeholderTextColor: Tema.sobreSuperficieVariante
                        focus: true
                        Accessible.name: Idioma.t("Conte o que aconteceu...")
                        EnterEnvia.ativo: true
                        EnterEnvia.onEnviar: pagina._enviar()
                        background: Rectangle {
                            radius: 12
                            color: Tema.superficie
                            border.width: campo.activeFocus ? 2 : 1
                            border.color: campo.activeFocus ? Tema.primaria : Tema.contornoVariante
                        }
                    }
                }
                Botao {
                    objectName: "enviarRelato"
                    Layout.alignment: Qt.AlignBottom
                    text: "↑"
                    enabled: !vm.ocupado
                    highlighted: true
                    Accessible.name: Idioma.t("Enviar")
                    onClicked: pagina._enviar()
                }
            }
        }
    }

    function focoNoCampo() { campo.forceActiveFocus() }
    function _enviar() {
        if (vm.enviar(campo.text)) campo.text = ""
    }

    // Registered: the thanks and the way out.
    Column {
        objectName: "relatoRegistrado"
        visible: vm.feito
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 16
        Icone {
            anchors.horizontalCenter: parent.horizontalCenter
            nome: "certo"
            cor: "#16A34A"
            lado: 48
            Accessible.ignored: true
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: Idioma.t("Relato registrado. A equipe já vai ver — obrigado por avisar.")
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(15)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Botao {
            objectName: "fecharRelato"
            anchors.horizontalCenter: parent.horizontalCenter
            highlighted: true
            text: Idioma.t("Fechar")
            onClicked: pagina.fechar()
        }
    }
}
