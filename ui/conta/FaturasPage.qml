import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Conta

// "Faturas": the subscription's card, the charges by situation twenty at a
// time, and a paid charge's receipt to read and copy.
Rectangle {
    id: pagina
    objectName: "FaturasPage"
    color: Tema.fundo
    // The last window the page was in: a page being closed leaves its window
    // before it is destroyed, and reflowing it then (its width read as 0)
    // crashed Qt's layouts over items already gone.
    property var _janela: null
    Window.onWindowChanged: if (pagina.Window.window) pagina._janela = pagina.Window.window
    readonly property bool largo: Tela.ehLargo(_janela ? _janela.width : 0)
    FaturasPageState {
        id: vm
        onBarra: (texto) => barra.mostrar(texto)
        onComprovante: (campos) => {
            const p = painel.popup() as DialogoVexora
            p.campos = campos
            p.open()
        }
    }
    Component.onCompleted: {
        if (pagina.Window.window) pagina._janela = pagina.Window.window
        vm.carregar()
    }
    function corDe(c: string): color { return c === "suave" ? Tema.sobreSuperficieVariante : c === "primaria" ? Tema.primaria : c }

    RowLayout {
        id: cabecalho
        anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 24; rightMargin: 64; topMargin: 20 }
        Text {
            Layout.fillWidth: true
            text: Idioma.t("Faturas")
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(17)
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        BotaoDeFerramenta {
            objectName: "atualizarFaturas"
            icone: "atualizar"
            dica: Idioma.t("Atualizar lista")
            Accessible.name: Idioma.t("Atualizar lista")
            onClicked: vm.carregar()
        }
    }
    IndicadorDeEspera {
        objectName: "carregandoFaturas"
        anchors.centerIn: parent
        visible: vm.carregando
        running: visible
    }
    Label {
        objectName: "erroDasFaturas"
        visible: !vm.carregando && vm.erro !== ""
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 32 }
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: vm.erro
        textFormat: Text.PlainText
        color: Tema.sobreSuperficieVariante
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(14)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    RolagemDoUso {
        objectName: "rolagemDasFaturas"
        visible: !vm.carregando && vm.erro === ""
        anchors { left: parent.left; right: parent.right; top: cabecalho.bottom; bottom: parent.bottom; topMargin: 8 }
        largo: pagina.largo
        larguraMaxima: pagina.largo ? 1000 : 820
        onAtualizar: vm.carregar()

        // The subscription card.
        Rectangle {
            id: cartaoVisivel
            objectName: "cartaoDaAssinatura"
            Layout.fillWidth: true
            implicitHeight: colunaDoCartao.implicitHeight + 28
            radius: 14
            readonly property color cor: pagina.corDe(vm.cartao.cor || "suave")
            color: Qt.rgba(cor.r, cor.g, cor.b, 0.08)
            border.color: Qt.rgba(cor.r, cor.g, cor.b, 0.3)
            Accessible.role: Accessible.Grouping
            Accessible.name: vm.cartao.titulo || ""
            ColumnLayout {
                id: colunaDoCartao
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 14 }
                spacing: 6
                RowLayout {
                    spacing: 8
                    Icone { nome: vm.cartao.icone || ""; cor: cartaoVisivel.cor; lado: 20 }
                    Label {
                        objectName: "tituloDoCartao"
                        text: vm.cartao.titulo || ""
                        textFormat: Text.PlainText
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(15)
                        font.weight: Font.Bold
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
                Repeater {
                    model: vm.cartao.linhas || []
                    delegate: RowLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        Accessible.role: Accessible.StaticText
                        Accessible.name: modelData.rotulo + ": " + modelData.valor
                        Label { Layout.fillWidth: true; text: parent.modelData.rotulo; color: Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12.5) }
                        Label { text: parent.modelData.valor; color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12.5); font.weight: Font.DemiBold }
                    }
                }
                Label {
                    Layout.fillWidth: true
                    text: vm.cartao.nota || ""
                    wrapMode: Text.Wrap
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(11.5)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
        SecaoDoUso { text: Idioma.t("HISTÓRICO") }
        Label {
            objectName: "semCobrancas"
            visible: vm.semCobrancas
            Layout.fillWidth: true
            Layout.topMargin: 24
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: Idioma.t("Nenhuma cobrança ainda. Quando você assinar, tudo aparece aqui.")
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Flow {
            objectName: "abasDasFaturas"
            visible: !vm.semCobrancas
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: vm.abas
                delegate: Botao {
                    required property string modelData
                    required property int index
                    objectName: "abaFatura" + index
                    text: modelData
                    checked: vm.aba === index
                    highlighted: checked
                    Accessible.role: Accessible.PageTab
                    Accessible.checked: checked
                    onClicked: vm.escolherAba(index)
                }
            }
        }
        Label {
            objectName: "semNestaSituacao"
            visible: !vm.semCobrancas && vm.linhas.length === 0
            Layout.fillWidth: true
            Layout.topMargin: 16
            horizontalAlignment: Text.AlignHCenter
            text: Idioma.t("Nenhuma cobrança nesta situação.")
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        RowLayout {
            visible: pagina.largo && vm.linhas.length > 0
            Layout.fillWidth: true
            Layout.leftMargin: 40
            Layout.rightMargin: 44
            component Titulo: Label {
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(10.5)
                font.weight: Font.Bold
            }
            Titulo { Layout.fillWidth: true; text: Idioma.t("PLANO") }
            Titulo { Layout.preferredWidth: 130; text: Idioma.t("SITUAÇÃO") }
            Titulo { Layout.preferredWidth: 100; text: Idioma.t("DATA") }
            Titulo { Layout.preferredWidth: 110; horizontalAlignment: Text.AlignRight; text: Idioma.t("VALOR") }
        }
        Repeater {
            model: vm.linhas
            delegate: Rectangle {
                id: linha
                required property var modelData
                required property int index
                objectName: "fatura" + index
                Layout.fillWidth: true
                implicitHeight: 54
                radius: 10
                color: index % 2 === 0 ? Tema.superficie : "transparent"
                readonly property color corDaSituacao: pagina.corDe(modelData.cor)
                Accessible.role: Accessible.ListItem
                Accessible.name: modelData.plano + ", " + modelData.situacao + ", " + modelData.data + ", " + modelData.valor
                RowLayout {
                    anchors { fill: parent; leftMargin: 12; rightMargin: 4 }
                    spacing: 10
                    Icone { nome: linha.modelData.pix ? "raio" : "recibo"; cor: Tema.sobreSuperficieVariante; lado: 18 }
                    Column {
                        Layout.fillWidth: true
                        Label {
                            width: parent.width
                            text: linha.modelData.plano
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Tema.sobreSuperficie
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(13)
                        }
                        Label {
                            visible: !pagina.largo
                            text: linha.modelData.situacao + " · " + linha.modelData.data
                            textFormat: Text.PlainText
                            color: linha.corDaSituacao
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(11.5)
                        }
                    }
                    Label {
                        visible: pagina.largo
                        Layout.preferredWidth: 130
                        text: linha.modelData.icone + " " + linha.modelData.situacao
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: linha.corDaSituacao
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(12)
                    }
                    Label {
                        visible: pagina.largo
                        Layout.preferredWidth: 100
                        text: linha.modelData.data
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(12)
                    }
                    Label {
                        Layout.preferredWidth: pagina.largo ? 110 : implicitWidth
                        horizontalAlignment: Text.AlignRight
                        text: linha.modelData.valor
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13)
                        font.weight: Font.DemiBold
                    }
                    Item {
                        implicitWidth: 36
                        implicitHeight: 36
                        BotaoDeFerramenta {
                            objectName: "verComprovante" + linha.index
                            anchors.fill: parent
                            visible: linha.modelData.paga
                            icone: "recibo"
                            dica: Idioma.t("Ver comprovante")
                            Accessible.name: Idioma.t("Ver comprovante")
                            onClicked: vm.verComprovante(linha.modelData.id)
                        }
                    }
                }
            }
        }
        Botao {
            objectName: "carregarMaisFaturas"
            visible: vm.carregarMaisTexto !== ""
            Layout.alignment: Qt.AlignHCenter
            text: vm.carregarMaisTexto
            onClicked: vm.carregarMais()
        }
        Label {
            objectName: "totalDeCobrancas"
            visible: vm.totalTexto !== ""
            Layout.alignment: Qt.AlignHCenter
            text: vm.totalTexto
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(11.5)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    SobDemanda {
        id: painel
        sourceComponent: Component {
            DialogoVexora {
                id: dialogo
                objectName: "comprovante"
                property var campos: ({})
                readonly property bool largo: Tela.ehLargo(parent ? parent.width : 0)
                parent: Overlay.overlay
                x: largo ? (parent.width - width) / 2 : 0
                y: largo ? (parent.height - height) / 2 : parent.height - height
                width: largo ? 460 : parent.width
                margemDaJanela: largo ? 16 : 0
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                icone: "certo"
                corDoIcone: "#16A34A"
                title: Idioma.t("Comprovante de pagamento")
                focoInicial: copiar
                ColumnLayout {
                    width: dialogo.availableWidth
                    spacing: 6
                    component LinhaDoRecibo: RowLayout {
                        property string rotulo: ""
                        property string valor: ""
                        property bool forte: false
                        Layout.fillWidth: true
                        Accessible.role: Accessible.StaticText
                        Accessible.name: rotulo + ": " + valor
                        Label { text: parent.rotulo; color: Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12.5) }
                        Label {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignRight
                            text: parent.valor
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Tema.sobreSuperficie
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(parent.forte ? 15 : 12.5)
                            font.weight: parent.forte ? Font.Bold : Font.Normal
                        }
                    }
                    Label {
                        text: dialogo.campos.numero || ""
                        textFormat: Text.PlainText
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(12)
                    }
                    LinhaDoRecibo { rotulo: Idioma.t("Produto"); valor: dialogo.campos.produto || "" }
                    LinhaDoRecibo { rotulo: Idioma.t("Plano"); valor: dialogo.campos.plano || "" }
                    LinhaDoRecibo { rotulo: Idioma.t("Valor"); valor: dialogo.campos.valor || ""; forte: true }
                    LinhaDoRecibo { rotulo: Idioma.t("Forma de pagamento"); valor: dialogo.campos.metodo || "" }
                    LinhaDoRecibo { rotulo: Idioma.t("Pago em"); valor: dialogo.campos.pagoEm || "" }
                    Rectangle { Layout.fillWidth: true; height: 1; color: Tema.contornoVariante }
                    Label {
                        Layout.fillWidth: true
                        text: dialogo.campos.emitente || ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(11)
                    }
                }
                footer: BotoesDoDialogo {
                    Botao {
                        objectName: "fecharComprovante"
                        text: Idioma.t("Fechar")
                        onClicked: dialogo.close()
                    }
                    Botao {
                        id: copiar
                        objectName: "copiarComprovante"
                        text: Idioma.t("Copiar")
                        highlighted: true
                        onClicked: {
                            dialogo.close()
                            vm.copiarComprovante()
                        }
                    }
                }
            }
        }
    }

    BarraPassageira {
        id: barra
        objectName: "barraDasFaturas"
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 24 }
    }
}
