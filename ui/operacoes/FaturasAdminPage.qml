import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Admin
import Vexora.Operacoes

// "Cobranças": the latest charges of every account with what was received
// and what is pending; it changes nothing and a row opens nothing.
Rectangle {
    id: pagina
    objectName: "FaturasAdminPage"
    color: Tema.fundo
    signal abrirPagina(string fonte, string titulo)
    readonly property FaturasAdminPageState estado: vm
    function focar() {
        const h = lista.headerItem
        if (h) h.forceActiveFocus()
    }

    FaturasAdminPageState { id: vm }

    ListView {
        id: lista
        objectName: "faturas-lista"
        anchors.fill: parent
        clip: true
        spacing: 8
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: BarraDeRolagem {}
        currentIndex: -1
        keyNavigationEnabled: false
        onCountChanged: currentIndex = -1
        bottomMargin: 24
        model: vm.linhas
        readonly property real larguraDoMiolo: Math.min(width, 1080) - 32
        header: FocusScope {
            width: lista.width // qmllint disable unqualified
            onActiveFocusChanged: if (activeFocus) atualizar.forceActiveFocus()
            implicitHeight: topo.implicitHeight + 20
            Column {
                id: topo
                x: (lista.width - lista.larguraDoMiolo) / 2 // qmllint disable unqualified
                y: 12
                width: lista.larguraDoMiolo // qmllint disable unqualified
                spacing: 10
                Item {
                    width: parent.width
                    implicitHeight: atualizar.implicitHeight
                    Text {
                        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                        text: Idioma.t("Cobranças")
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(20)
                        font.weight: Font.Black
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    BotaoDeFerramenta {
                        id: atualizar
                        objectName: "faturas-atualizar"
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        enabled: !vm.carregando // qmllint disable unqualified
                        icone: "atualizar"
                        font.pixelSize: Tema.tamanho(17)
                        dica: Idioma.t("Atualizar")
                        Accessible.name: Idioma.t("Atualizar")
                        onClicked: vm.carregar() // qmllint disable unqualified
                    }
                }
                AdminMetricGrid {
                    objectName: "faturas-metricas"
                    width: parent.width
                    maximo: 3
                    prefixo: "faturas-metrica"
                    metricas: vm.metricas // qmllint disable unqualified
                    onTocada: (i) => vm.tocarMetrica(i) // qmllint disable unqualified
                }
                Rectangle {
                    width: parent.width
                    implicitHeight: 42
                    radius: Tema.raioDoCampo
                    color: Tema.superficie
                    border.color: campo.activeFocus ? Tema.primaria : Tema.contornoVariante
                    Icone {
                        id: lupa
                        anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                        nome: "busca"
                        cor: Tema.sobreSuperficieVariante
                        lado: Tema.tamanho(16)
                    }
                    CampoDeTexto {
                        id: campo
                        objectName: "faturas-busca"
                        anchors { left: lupa.right; right: limpar.visible ? limpar.left : parent.right; verticalCenter: parent.verticalCenter; leftMargin: 6; rightMargin: 8 }
                        placeholderText: Idioma.t("Buscar por pessoa, e-mail, plano ou cobrança")
                        text: vm.busca // qmllint disable unqualified
                        onTextEdited: vm.busca = text // qmllint disable unqualified
                        background: null
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13.5)
                        Accessible.name: Idioma.t("Buscar por pessoa, e-mail, plano ou cobrança")
                    }
                    BotaoDeFerramenta {
                        id: limpar
                        objectName: "faturas-limpar"
                        visible: vm.busca !== "" // qmllint disable unqualified
                        anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
                        icone: "fechar"
                        font.pixelSize: Tema.tamanho(14)
                        dica: Idioma.t("Limpar")
                        Accessible.name: Idioma.t("Limpar")
                        onClicked: { vm.busca = ""; campo.forceActiveFocus() } // qmllint disable unqualified
                    }
                }
                Item {
                    width: parent.width
                    implicitHeight: Math.max(estados.implicitHeight, ordem.implicitHeight)
                    Flickable {
                        anchors { left: parent.left; right: ordem.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                        height: estados.implicitHeight
                        contentWidth: estados.implicitWidth
                        clip: true
                        Row {
                            id: estados
                            spacing: 8
                            Repeater {
                                model: [{ valor: "", rotulo: Idioma.t("Todos") }, { valor: "paid", rotulo: Idioma.t("Pagas") },
                                        { valor: "pending", rotulo: Idioma.t("Pendentes") }, { valor: "expired", rotulo: Idioma.t("Vencidas") }]
                                delegate: Botao {
                                    required property var modelData
                                    objectName: "faturas-status-" + (modelData.valor || "todos")
                                    checkable: true
                                    checked: vm.filtro === modelData.valor // qmllint disable unqualified
                                    highlighted: checked
                                    text: modelData.rotulo
                                    Accessible.role: Accessible.RadioButton
                                    Accessible.name: text
                                    onClicked: { vm.filtro = modelData.valor; checked = Qt.binding(() => vm.filtro === modelData.valor) } // qmllint disable unqualified
                                }
                            }
                        }
                    }
                    BotaoDeFerramenta {
                        id: ordem
                        objectName: "faturas-ordem"
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        text: vm.novasPrimeiro ? "\u2193" : "\u2191" // qmllint disable unqualified
                        font.pixelSize: Tema.tamanho(17)
                        dica: vm.novasPrimeiro ? Idioma.t("Mais novas primeiro") : Idioma.t("Mais antigas primeiro") // qmllint disable unqualified
                        Accessible.name: dica
                        onClicked: vm.novasPrimeiro = !vm.novasPrimeiro // qmllint disable unqualified
                    }
                }
                BarraDeProgresso {
                    objectName: "faturas-carregando"
                    visible: vm.carregando // qmllint disable unqualified
                    width: parent.width
                    indeterminate: true
                }
                Text {
                    objectName: "faturas-erro"
                    visible: vm.erro !== "" // qmllint disable unqualified
                    width: parent.width
                    text: vm.erro // qmllint disable unqualified
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Tema.erro
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12.5)
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
                Label {
                    objectName: "faturas-nenhuma"
                    visible: !vm.carregando && vm.erro === "" && vm.nVisiveis === 0 // qmllint disable unqualified
                    width: parent.width
                    topPadding: 28
                    horizontalAlignment: Text.AlignHCenter
                    text: Idioma.t("Nenhuma cobrança encontrada.")
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
        delegate: Rectangle {
            id: linha
            required property var fatura
            required property int index
            objectName: "fatura-" + index
            readonly property color _cor: fatura.cor === "pago" ? "#4CAF50"
                                        : fatura.cor === "expirado" ? Tema.erro : (Tema.escuro ? "#EFB8C8" : "#7D5260")
            x: (lista.width - lista.larguraDoMiolo) / 2 // qmllint disable unqualified
            width: lista.larguraDoMiolo // qmllint disable unqualified
            implicitHeight: Math.max(56, corpo.implicitHeight + 20)
            radius: 10
            color: Tema.superficie
            border.color: Tema.contornoVariante
            Accessible.role: Accessible.ListItem
            Accessible.name: fatura.nome + ", " + fatura.valor + ", " + fatura.status
            Row {
                id: corpo
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 12; rightMargin: 12 }
                spacing: 12
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 36
                    height: 36
                    radius: 18
                    color: Qt.rgba(linha._cor.r, linha._cor.g, linha._cor.b, 0.12)
                    Icone {
                        anchors.centerIn: parent
                        nome: "recibo"
                        cor: linha._cor
                        lado: 18
                    }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: corpo.width - 48 - fim.width - 2 * corpo.spacing
                    Label {
                        width: parent.width
                        text: linha.fatura.nome
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13.5)
                        font.weight: Font.DemiBold
                        Accessible.ignored: true
                    }
                    Label {
                        width: parent.width
                        text: linha.fatura.email + "\n" + linha.fatura.detalhe
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(11.5)
                        Accessible.ignored: true
                    }
                }
                Column {
                    id: fim
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Label {
                        anchors.right: parent.right
                        text: linha.fatura.valor
                        textFormat: Text.PlainText
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13.5)
                        font.weight: Font.Bold
                        Accessible.ignored: true
                    }
                    AdminStatusTag {
                        objectName: "fatura-status"
                        anchors.right: parent.right
                        width: Math.min(implicitWidth, 140)
                        clip: true
                        texto: linha.fatura.status
                        tom: linha.fatura.tom
                        Accessible.ignored: true
                    }
                }
            }
        }
    }
}
