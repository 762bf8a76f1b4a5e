import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Admin

// The administrator's start screen: four live counters and the shortcuts
// to the other administration screens, which open on the host's stack.
Rectangle {
    id: pagina
    objectName: "AdminHubPage"
    color: Tema.fundo
    // A screen to open as a full page over this one.
    signal abrirPagina(string fonte, string titulo)
    // The service panel at one of its sections.
    signal abrirPainel(string fonte, string titulo, string secao)
    readonly property AdminHubPageState estado: vm
    function focar() { atualizar.forceActiveFocus() }

    AdminHubPageState { id: vm }

    Flickable {
        id: rolagem
        objectName: "admin-painel-rolagem"
        anchors.fill: parent
        contentHeight: miolo.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: BarraDeRolagem {}
        // Pulling the content down reloads, also while a load runs.
        onDragEnded: if (contentY < -64) vm.carregar()
        Miolo {
            id: miolo
            y: 24
            width: rolagem.width
            larguraMaxima: 1040
            Column {
                x: 20
                width: parent.width - 40
                spacing: 16
                Item {
                    width: parent.width
                    implicitHeight: Math.max(cabeca.implicitHeight, atualizar.implicitHeight)
                    Column {
                        id: cabeca
                        anchors { left: parent.left; right: atualizar.left; rightMargin: 8 }
                        spacing: 4
                        Text {
                            text: Idioma.t("Visão geral")
                            color: Tema.sobreSuperficie
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(22)
                            font.weight: Font.Black
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        Label {
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: Idioma.t("Contas, planos, cobranças e relatos em um só lugar.")
                            color: Tema.sobreSuperficieVariante
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(13)
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                    BotaoDeFerramenta {
                        id: atualizar
                        objectName: "admin-painel-atualizar"
                        anchors { right: parent.right; top: parent.top }
                        enabled: !vm.carregando
                        icone: "atualizar"
                        font.pixelSize: Tema.tamanho(17)
                        dica: Idioma.t("Atualizar")
                        Accessible.name: Idioma.t("Atualizar")
                        onClicked: vm.carregar()
                    }
                }
                AdminStatusTag {
                    objectName: "admin-painel-atualizado"
                    visible: vm.atualizado !== ""
                    texto: vm.atualizado
                    tom: "success"
                    icone: "atualizar"
                }
                BarraDeProgresso {
                    objectName: "admin-painel-carregando"
                    visible: vm.carregando
                    width: parent.width
                    indeterminate: true
                }
                ErroAdmin {
                    objectName: "admin-painel-erro"
                    visible: !vm.carregando && vm.erro !== ""
                    width: parent.width
                    mensagem: vm.erro
                    onTentar: vm.carregar()
                }
                AdminMetricGrid {
                    objectName: "admin-painel-contadores"
                    visible: !vm.carregando && vm.erro === ""
                    width: parent.width
                    maximo: 5
                    prefixo: "admin-contador"
                    metricas: vm.metricas
                    onTocada: (i) => {
                        const m = vm.metricas[i]
                        if (m.fonte !== "") pagina.abrirPagina(m.fonte, m.tituloDaPagina)
                    }
                }
                AdminSectionTitle {
                    visible: vm.operacao.length > 0
                    width: parent.width
                    titulo: Idioma.t("Operação")
                    subtitulo: Idioma.t("Infraestrutura e execução da casa.")
                }
                GradeAtalhosAdmin {
                    visible: vm.operacao.length > 0
                    width: parent.width
                    prefixo: "admin-operacao"
                    atalhos: vm.operacao
                    onEscolhido: (a) => pagina.abrirPainel(a.fonte, a.tituloDaPagina, a.secao)
                }
                AdminSectionTitle {
                    width: parent.width
                    titulo: Idioma.t("Gestão")
                    subtitulo: Idioma.t("Contas, receitas e atendimento.")
                }
                GradeAtalhosAdmin {
                    width: parent.width
                    prefixo: "admin-gestao"
                    atalhos: vm.gestao
                    onEscolhido: (a) => pagina.abrirPagina(a.fonte, a.tituloDaPagina)
                }
            }
        }
    }
}
