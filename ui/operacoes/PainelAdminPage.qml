import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Admin
import Vexora.Operacoes

// The service panel: one section of the service's operational data, its
// search, chips and views, and only the actions the service lists.
Rectangle {
    id: pagina
    objectName: "PainelAdminPage"
    color: Tema.fundo
    property string secao: ""
    property string titulo: ""
    readonly property PainelAdminPageState estado: vm
    property int _linhaDoMenu: -1
    function focar() { atualizar.forceActiveFocus() }
    function abrirMenu(indice: int, origem: Item) {
        pagina._linhaDoMenu = indice
        const m = menuSob.popup() as MenuNoPonteiro
        m.itens = vm.entradas(indice).map(e => ({ rotulo: e.rotulo, valor: e.valor }))
        m.abrirEm(origem, 0, origem.height)
    }

    PainelAdminPageState {
        id: vm
        secao: pagina.secao
        Component.onCompleted: carregar()
        onBarra: (texto, erro) => barra.mostrar(texto, erro)
        onDetalhesPedidos: (titulo, corpo, tags) => (detalhesSob.popup() as PainelDetalhes).abrir(titulo, corpo, tags)
        onConfirmacaoPedida: (titulo, texto, botao) => (confirmacaoSob.popup() as PainelConfirmacao).abrir(titulo, texto, botao)
        onEditorPedido: (editor) => (editorSob.popup() as PainelEditor).abrir(editor)
    }

    Item {
        id: ferramentas
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 44
        Row {
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            spacing: 4
            BotaoDeFerramenta {
                id: adicionar
                objectName: "painel-adicionar"
                visible: vm.dicaAdicionar !== "" && !vm.carregando && vm.erro === ""
                enabled: vm.agindo === ""
                text: "+"
                font.pixelSize: Tema.tamanho(19)
                dica: vm.dicaAdicionar
                Accessible.name: vm.dicaAdicionar
                onClicked: vm.adicionar()
            }
            BotaoDeFerramenta {
                id: atualizar
                objectName: "painel-atualizar"
                enabled: !vm.carregando
                icone: "atualizar"
                font.pixelSize: Tema.tamanho(17)
                dica: Idioma.t("Atualizar")
                Accessible.name: Idioma.t("Atualizar")
                onClicked: vm.carregar()
            }
        }
    }

    IndicadorDeEspera {
        objectName: "painel-carregando"
        anchors.centerIn: parent
        visible: vm.carregando
        running: visible
    }
    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        visible: !vm.carregando && vm.erro !== ""
        spacing: 16
        Text {
            objectName: "painel-erro"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: vm.erro
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(14)
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        Botao {
            objectName: "painel-tentar"
            anchors.horizontalCenter: parent.horizontalCenter
            highlighted: true
            text: Idioma.t("Tentar novamente")
            Accessible.name: text
            onClicked: vm.carregar()
        }
    }
    Label {
        objectName: "painel-nada"
        anchors.centerIn: parent
        visible: !vm.carregando && vm.erro === "" && !vm.conhecida
        text: Idioma.t("Nada para mostrar aqui agora.")
        color: Tema.sobreSuperficieVariante
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(14)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    ListView {
        id: lista
        objectName: "painel-lista"
        anchors { left: parent.left; right: parent.right; top: ferramentas.bottom; bottom: parent.bottom }
        visible: !vm.carregando && vm.erro === "" && vm.conhecida
        enabled: visible
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: BarraDeRolagem {}
        onDragEnded: if (contentY < originY - 64) vm.carregar()
        currentIndex: -1
        keyNavigationEnabled: false
        onCountChanged: currentIndex = -1
        model: visible ? vm.linhas : null
        readonly property real margem: width > 700 ? 20 : 12
        readonly property real larguraDoMiolo: Math.min(width - 2 * margem, 1080)
        readonly property real xDoMiolo: (width - larguraDoMiolo) / 2
        header: PainelCabecalho {
            x: lista.xDoMiolo // qmllint disable unqualified
            width: lista.larguraDoMiolo // qmllint disable unqualified
            vm: pagina.estado // qmllint disable unqualified
        }
        delegate: PainelLinha {
            required property var linha
            required property int index
            objectName: "painel-linha-" + index
            x: lista.xDoMiolo // qmllint disable unqualified
            width: lista.larguraDoMiolo // qmllint disable unqualified
            dados: linha
            agindo: vm.agindo // qmllint disable unqualified
            ocupado: vm.agindo !== "" // qmllint disable unqualified
            saude: linha.ponto ? (vm.secao === "mcps" ? (linha.ok ? Idioma.t("No ar") : Idioma.t("Fora")) // qmllint disable unqualified
                                                      : (linha.ok ? Idioma.t("Ativo") : Idioma.t("Inativo"))) : ""
            onClicked: if (linha.tocavel) vm.tocar(index) // qmllint disable unqualified
            onAlternar: vm.alternar(index) // qmllint disable unqualified
            onEditar: vm.tocar(index) // qmllint disable unqualified
            onAbrirMenu: (origem) => pagina.abrirMenu(index, origem) // qmllint disable unqualified
        }
        footer: Item {
            width: lista.width // qmllint disable unqualified
            implicitHeight: vazio.visible ? vazio.implicitHeight + 36 : 24
            AdminEmptyState {
                id: vazio
                objectName: "painel-vazio"
                x: lista.xDoMiolo // qmllint disable unqualified
                y: 12
                width: lista.larguraDoMiolo // qmllint disable unqualified
                visible: vm.semResultados && !vm.semRegras // qmllint disable unqualified
                icone: "busca"
                titulo: Idioma.t("Nenhum item corresponde aos filtros.")
                mensagem: Idioma.t("Limpe a busca ou escolha outro estado.")
            }
        }
    }

    SobDemanda {
        id: menuSob
        sourceComponent: Component {
            MenuNoPonteiro {
                objectName: "painel-menu-da-linha"
                width: 260
                onEscolhido: (valor) => vm.escolher(pagina._linhaDoMenu, valor)
            }
        }
    }
    SobDemanda {
        id: detalhesSob
        sourceComponent: Component { PainelDetalhes {} }
    }
    SobDemanda {
        id: confirmacaoSob
        sourceComponent: Component {
            PainelConfirmacao { onConfirmado: vm.confirmar() }
        }
    }
    SobDemanda {
        id: editorSob
        sourceComponent: Component {
            PainelEditor { onSalvar: (valores) => vm.salvarEditor(valores) }
        }
    }

    Rectangle {
        id: barra
        objectName: "painel-barra"
        property bool erro: false
        property alias texto: rotuloDaBarra.text
        function mostrar(t: string, e: bool) { rotuloDaBarra.text = t; erro = e; opacity = 1; some.restart() }
        z: 10
        visible: opacity > 0
        opacity: 0
        anchors { bottom: parent.bottom; bottomMargin: 20; horizontalCenter: parent.horizontalCenter }
        width: Math.min(rotuloDaBarra.implicitWidth + 32, pagina.width - 32)
        height: rotuloDaBarra.implicitHeight + 20
        radius: Tema.raioDaBarra
        color: erro ? Tema.erro : Tema.superficie
        border.color: Qt.rgba(Tema.contornoVariante.r, Tema.contornoVariante.g, Tema.contornoVariante.b, 0.8)
        Text {
            id: rotuloDaBarra
            objectName: "painel-barra-texto"
            anchors.centerIn: parent
            width: parent.width - 32
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            color: barra.erro ? Tema.sobreErro : Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13)
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        Timer { id: some; interval: 4000; onTriggered: barra.opacity = 0 }
    }
}
