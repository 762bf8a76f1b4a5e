import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Admin

// One paged tab of the record (`_ConversasAdminTab`, `_HistoricoContaAdminTab`,
// `_FaturasContaAdminTab`): title, search and filter, counters, the page's
// rows and the pager (`_PaginadorAdmin`).
Item {
    id: aba
    property alias tipo: vm.tipo
    property alias contaId: vm.contaId
    property alias resumoInicial: vm.resumoInicial
    readonly property AbaDaFichaAdmin estado: vm
    signal barra(string texto)
    objectName: "admin-aba-" + tipo
    readonly property var _textos: ({
        conversas: { titulo: "Conversas", nota: "Somente metadados; o conteúdo das mensagens não aparece ao admin.",
                     dica: "Filtrar por título, pasta ou identificador", filtro: "Situação", largura: 180,
                     busca: "admin-conversas-busca", status: "admin-conversas-status", lista: "admin-conversas-lista",
                     vazioIcone: "balao", vazioTitulo: "Nenhuma conversa encontrada",
                     vazioTexto: "Altere a busca ou o filtro para tentar novamente." },
        historico: { titulo: "Histórico da conta", nota: "Cadastro, presentes, avisos, segurança, assinatura e cobranças em uma linha do tempo.",
                     dica: "Buscar evento, motivo, situação ou responsável", filtro: "Tipo de evento", largura: 210,
                     busca: "admin-historico-busca", status: "admin-historico-filtro", lista: "admin-historico-lista",
                     vazioIcone: "relogio", vazioTitulo: "Nenhum evento encontrado",
                     vazioTexto: "Altere a busca ou o filtro para tentar novamente." },
        faturas: { titulo: "Histórico de faturas", nota: "Pagamentos, cancelamentos e recibos registrados para esta conta.",
                   dica: "Buscar por cobrança, plano ou forma de pagamento", filtro: "Situação", largura: 180,
                   busca: "admin-faturas-busca", status: "admin-faturas-status", lista: "admin-faturas-lista",
                   vazioIcone: "recibo", vazioTitulo: "Nenhuma fatura encontrada",
                   vazioTexto: "Esta conta ainda não tem cobrança nesta situação." }
    })
    readonly property var _t: _textos[tipo] || _textos.conversas
    function cor(nome: string): color {
        if (nome === "primary") return Tema.primaria
        if (nome === "error") return Tema.erro
        if (nome === "muted") return Tema.sobreSuperficieVariante
        if (nome === "tertiary") return "#7C3AED"
        return nome
    }

    AbaDaFichaAdmin {
        id: vm
        onBarra: (texto) => aba.barra(texto)
        onComprovante: (linhas, texto) => {
            const d = comprovanteSob.popup() as ComprovanteAdminDialog
            d.linhas = linhas
            d.textoDoRecibo = texto
            d.aba = vm
            d.open()
        }
    }

    ListView {
        id: lista
        objectName: "admin-aba-rolagem-" + aba.tipo
        anchors.fill: parent
        clip: true
        ScrollBar.vertical: BarraDeRolagem {}
        boundsBehavior: Flickable.StopAtBounds
        // The rows stay under a failed load (the error stands in their place):
        // the list is rebuilt only when an answer changes them.
        model: vm.linhas
        header: Column {
            width: lista.width // qmllint disable unqualified
            padding: 16
            spacing: 10
            Item {
                width: parent.width - 32
                implicitHeight: Math.max(cabeca.implicitHeight, atualizar.implicitHeight)
                Column {
                    id: cabeca
                    width: parent.width - atualizar.width - (cancelada.visible ? cancelada.width + 8 : 0) - 8
                    Text {
                        text: Idioma.t(aba._t.titulo) // qmllint disable unqualified
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(16)
                        font.weight: Font.Bold
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Label {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: Idioma.t(aba._t.nota) // qmllint disable unqualified
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(12)
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
                Rectangle {
                    id: cancelada
                    visible: vm.renovacaoCancelada // qmllint disable unqualified
                    anchors { right: atualizar.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    radius: height / 2
                    color: Qt.rgba(Tema.erro.r, Tema.erro.g, Tema.erro.b, 0.1)
                    width: rc.implicitWidth + 16
                    height: rc.implicitHeight + 6
                    Label {
                        id: rc
                        anchors.centerIn: parent
                        text: Idioma.t("Renovação cancelada")
                        color: Tema.erro
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(11)
                    }
                }
                BotaoDeFerramenta {
                    id: atualizar
                    objectName: "admin-aba-atualizar"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    icone: "atualizar"
                    dica: Idioma.t("Atualizar")
                    Accessible.name: dica
                    enabled: !vm.carregando // qmllint disable unqualified
                    onClicked: vm.carregar() // qmllint disable unqualified
                }
            }
            Flow {
                id: filtros
                width: parent.width - 32
                spacing: 10
                readonly property bool largo: width >= 620
                Row {
                    width: filtros.largo ? filtros.width - aba._t.largura - 10 : filtros.width // qmllint disable unqualified
                    spacing: 4
                    CampoDeTexto {
                        id: busca
                        objectName: aba._t.busca // qmllint disable unqualified
                        width: parent.width - buscar.width - 4
                        text: vm.busca // qmllint disable unqualified
                        onTextEdited: vm.busca = text // qmllint disable unqualified
                        onAccepted: vm.carregar(1) // qmllint disable unqualified
                        placeholderText: Idioma.t(aba._t.dica) // qmllint disable unqualified
                        Accessible.name: Idioma.t(aba._t.dica) // qmllint disable unqualified
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                    }
                    BotaoDeFerramenta {
                        id: buscar
                        objectName: "admin-aba-buscar"
                        icone: "busca"
                        dica: Idioma.t("Buscar")
                        Accessible.name: dica
                        onClicked: vm.carregar(1) // qmllint disable unqualified
                    }
                }
                ListaSuspensa {
                    objectName: aba._t.status // qmllint disable unqualified
                    width: filtros.largo ? aba._t.largura : filtros.width // qmllint disable unqualified
                    enabled: !vm.carregando // qmllint disable unqualified
                    model: vm.opcoes // qmllint disable unqualified
                    textRole: "rotulo"
                    valueRole: "valor"
                    displayText: Idioma.t(aba._t.filtro) + ": " + currentText // qmllint disable unqualified
                    Accessible.name: Idioma.t(aba._t.filtro) // qmllint disable unqualified
                    onActivated: (i) => vm.escolherFiltro(vm.opcoes[i].valor)
                }
            }
            Flow {
                width: parent.width - 32
                spacing: 8
                Repeater {
                    model: vm.contadores // qmllint disable unqualified
                    delegate: Rectangle {
                        id: chip
                        required property string modelData
                        radius: height / 2
                        color: Tema.superficieAlta
                        width: chipTexto.implicitWidth + 16
                        height: chipTexto.implicitHeight + 6
                        Accessible.role: Accessible.StaticText
                        Accessible.name: modelData
                        Label {
                            id: chipTexto
                            anchors.centerIn: parent
                            text: chip.modelData
                            color: Tema.sobreSuperficie
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(11)
                            Accessible.ignored: true
                        }
                    }
                }
            }
            BarraDeProgresso {
                width: parent.width - 32
                height: 2
                visible: vm.carregando // qmllint disable unqualified
                indeterminate: true
            }
            Column {
                visible: vm.erro !== "" || (!vm.carregando && vm.linhas.length === 0) // qmllint disable unqualified
                width: parent.width - 32
                topPadding: 24
                bottomPadding: 24
                spacing: 6
                objectName: "admin-aba-vazio"
                Accessible.role: Accessible.StaticText
                Accessible.name: vazioTitulo.text + ". " + vazioTexto.text
                Icone {
                    anchors.horizontalCenter: parent.horizontalCenter
                    nome: vm.erro !== "" ? "nuvemFora" : aba._t.vazioIcone // qmllint disable unqualified
                    lado: 30
                    cor: Tema.sobreSuperficieVariante
                }
                Label {
                    id: vazioTitulo
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: vm.erro !== "" ? Idioma.t("Não foi possível carregar") : Idioma.t(aba._t.vazioTitulo) // qmllint disable unqualified
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.weight: Font.Bold
                    Accessible.ignored: true
                }
                Label {
                    id: vazioTexto
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: vm.erro !== "" ? vm.erro : Idioma.t(aba._t.vazioTexto) // qmllint disable unqualified
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12)
                    Accessible.ignored: true
                }
            }
        }
        delegate: LinhaDaAbaAdmin {
            required property var modelData
            required property int index
            tipo: aba.tipo // qmllint disable unqualified
            dados: modelData
            width: lista.width - 32 // qmllint disable unqualified
            x: 16
            objectName: index === 0 ? aba._t.lista : "admin-aba-linha-" + index // qmllint disable unqualified
            ultima: index === lista.count - 1 // qmllint disable unqualified
            visible: vm.erro === "" // qmllint disable unqualified
            height: visible ? implicitHeight : 0 // qmllint disable unqualified
            corDe: aba.cor // qmllint disable unqualified
            onComprovante: vm.verComprovante(modelData.id) // qmllint disable unqualified
        }
        footer: Row {
            visible: vm.erro === "" // qmllint disable unqualified
            height: visible ? implicitHeight + 24 : 0
            anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
            topPadding: 12
            spacing: 8
            BotaoDeFerramenta {
                objectName: "admin-pagina-anterior"
                text: "\u2039"
                dica: Idioma.t("Página anterior")
                Accessible.name: dica
                enabled: vm.podeAnterior // qmllint disable unqualified
                onClicked: vm.anterior() // qmllint disable unqualified
            }
            Label {
                objectName: "admin-paginador"
                anchors.verticalCenter: parent.verticalCenter
                text: vm.paginador // qmllint disable unqualified
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            BotaoDeFerramenta {
                objectName: "admin-pagina-proxima"
                text: "\u203A"
                dica: Idioma.t("Próxima página")
                Accessible.name: dica
                enabled: vm.podeProxima // qmllint disable unqualified
                onClicked: vm.proxima() // qmllint disable unqualified
            }
        }
    }

    SobDemanda {
        id: comprovanteSob
        sourceComponent: Component { ComprovanteAdminDialog {} }
    }
}
