import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Conta

// "Uso e limites": the plan, the window's consumption and charts, the
// limits with their restarts, the resets, the external API, the models'
// ranking and what the use is worth.
Rectangle {
    id: pagina
    objectName: "UsoPage"
    color: Tema.fundo
    // The last window the page was in: a page being closed leaves its window
    // before it is destroyed, and reflowing it then (its width read as 0)
    // crashed Qt's layouts over items already gone.
    property var _janela: null
    Window.onWindowChanged: if (pagina.Window.window) pagina._janela = pagina.Window.window
    readonly property bool largo: Tela.ehLargo(_janela ? _janela.width : 0)
    UsoPageState {
        id: vm
        onBarra: (texto) => barra.mostrar(texto)
    }
    Component.onCompleted: {
        if (pagina.Window.window) pagina._janela = pagina.Window.window
        vm.carregar()
    }

    function pedirRedefinicao(id: string) {
        if (!vm.podeRedefinir(id)) return
        const d = confirmacao.popup() as DialogoVexora
        d.idDaRedefinicao = id
        d.open()
    }
    function escolherFaixa() {
        const f = vm.faixaParaEscolher()
        if (!f.minimo) return
        const s = seletor.popup() as SeletorDeFaixa
        s.abrir(f.minimo, f.maximo, f.de, f.ate)
    }

    Text {
        id: titulo
        objectName: "tituloDoUso"
        anchors { left: parent.left; top: parent.top; margins: 24 }
        text: Idioma.t("Uso e limites")
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(17)
        font.weight: Font.Bold
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    BarraDeAbas {
        id: abas
        objectName: "abasDoUso"
        visible: vm.temDocumento
        anchors { right: parent.right; rightMargin: 64; verticalCenter: titulo.verticalCenter }
        background: Item {}
        Accessible.name: Idioma.t("Uso e limites")
        AbaVexora { objectName: "abaResumo"; text: Idioma.t("Resumo"); width: implicitWidth + 16 }
        AbaVexora { objectName: "abaModelos"; text: Idioma.t("Modelos"); width: implicitWidth + 16 }
        AbaVexora { objectName: "abaCustos"; text: Idioma.t("Custos"); width: implicitWidth + 16 }
    }

    IndicadorDeEspera {
        objectName: "carregandoUso"
        anchors.centerIn: parent
        visible: !vm.temDocumento && vm.erro === ""
        running: visible
    }
    Label {
        objectName: "erroDoUso"
        visible: !vm.temDocumento && vm.erro !== ""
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

    ColumnLayout {
        visible: vm.temDocumento
        anchors { left: parent.left; right: parent.right; top: titulo.bottom; bottom: parent.bottom; topMargin: 14 }
        spacing: 0
        Flickable {
            id: rolagemDosFiltros
            Layout.fillWidth: true
            Layout.leftMargin: pagina.largo ? 28 : 16
            Layout.rightMargin: pagina.largo ? 28 : 16
            implicitHeight: filtros.implicitHeight + 8
            contentWidth: filtros.implicitWidth
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            visible: abas.currentIndex === 0
            Row {
                id: filtros
                objectName: "filtroDeJanela"
                spacing: 8
                Repeater {
                    model: [Idioma.t("Hoje"), Idioma.t("7 dias"), Idioma.t("30 dias")]
                    delegate: Botao {
                        required property string modelData
                        required property int index
                        objectName: "janela" + index
                        text: modelData
                        checked: vm.janela === index
                        highlighted: checked
                        Accessible.role: Accessible.RadioButton
                        Accessible.checkable: true
                        Accessible.checked: checked
                        onClicked: vm.escolherJanela(index)
                    }
                }
                Botao {
                    objectName: "janelaPersonalizada"
                    icone: "agenda"
                    text: vm.rotuloPersonalizado
                    checked: vm.janela === 3
                    highlighted: checked
                    Accessible.name: vm.rotuloPersonalizado
                    Accessible.role: Accessible.RadioButton
                    Accessible.checkable: true
                    Accessible.checked: checked
                    onClicked: pagina.escolherFaixa()
                }
            }
        }
        Rectangle { Layout.fillWidth: true; Layout.topMargin: 6; height: 1; color: Tema.contornoVariante }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: abas.currentIndex

            // ---------------------------------------------------- Resumo
            RolagemDoUso {
                objectName: "abaResumoConteudo"
                largo: pagina.largo
                onAtualizar: vm.carregar()
                FaixaDoUso {
                    visible: (vm.resumo.aviso || "") !== ""
                    texto: vm.resumo.aviso || ""
                }
                SecaoDoUso { text: Idioma.t("PLANO E DISPONIBILIDADE") }
                GradeDeDisponibilidade { objectName: "gradeDeDisponibilidade"; itens: vm.resumo.grade || [] }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    CaixaDoUso { objectName: "caixaTokens"; valor: vm.resumo.caixaTokens.valor; rotulo: vm.resumo.caixaTokens.rotulo }
                    CaixaDoUso { objectName: "caixaRespostas"; valor: vm.resumo.caixaRespostas.valor; rotulo: vm.resumo.caixaRespostas.rotulo }
                }
                Label {
                    objectName: "notaDaSerie"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: vm.resumo.nota || ""
                    wrapMode: Text.Wrap
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(11.5)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                SecaoDoUso { text: Idioma.t("SEUS LIMITES") }
                Repeater {
                    model: vm.resumo.medidores || []
                    delegate: MedidorDoUso {
                        required property var modelData
                        required property int index
                        objectName: "medidor" + index
                        dados: modelData
                    }
                }
                SecaoDoUso {
                    visible: (vm.resumo.redefinicoes || []).length > 0
                    text: Idioma.t("REDEFINIÇÕES DO LIMITE DE USO")
                }
                Rectangle {
                    objectName: "listaRedefinicoes"
                    visible: (vm.resumo.redefinicoes || []).length > 0
                    Layout.fillWidth: true
                    implicitHeight: colunaDasRedefinicoes.implicitHeight
                    radius: 12
                    color: "transparent"
                    border.color: Tema.contornoVariante
                    Column {
                        id: colunaDasRedefinicoes
                        width: parent.width
                        Repeater {
                            model: vm.resumo.redefinicoes || []
                            delegate: Item {
                                id: linhaDaRedefinicao
                                required property var modelData
                                required property int index
                                width: colunaDasRedefinicoes.width
                                height: 60
                                Rectangle { visible: linhaDaRedefinicao.index > 0; width: parent.width; height: 1; color: Tema.contornoVariante }
                                RowLayout {
                                    anchors { fill: parent; leftMargin: 14; rightMargin: 14 }
                                    spacing: 10
                                    Icone { nome: "atualizar"; cor: Tema.primaria; lado: 20 }
                                    Column {
                                        Layout.fillWidth: true
                                        Label {
                                            text: Idioma.t("Redefinição completa")
                                            color: Tema.sobreSuperficie
                                            font.family: Tema.familia
                                            font.pixelSize: Tema.tamanho(13)
                                            font.weight: Font.DemiBold
                                        }
                                        Label {
                                            text: linhaDaRedefinicao.modelData.expira
                                            color: Tema.sobreSuperficieVariante
                                            font.family: Tema.familia
                                            font.pixelSize: Tema.tamanho(11.5)
                                        }
                                    }
                                    Botao {
                                        objectName: "usarRedefinicao" + linhaDaRedefinicao.index
                                        highlighted: true
                                        enabled: vm.redimindo === ""
                                        readonly property bool esta: vm.redimindo !== "" && vm.redimindo === linhaDaRedefinicao.modelData.id
                                        text: esta ? "" : Idioma.t("Usar redefinição")
                                        Accessible.name: Idioma.t("Usar redefinição")
                                        IndicadorDeEspera { anchors.centerIn: parent; width: 15; height: 15; visible: parent.esta; running: visible }
                                        onClicked: pagina.pedirRedefinicao(linhaDaRedefinicao.modelData.id)
                                    }
                                }
                            }
                        }
                    }
                }
                SecaoDoUso { visible: vm.resumo.api.tem; text: Idioma.t("USO DA API") }
                FaixaDoUso {
                    visible: vm.resumo.api.tem && vm.resumo.api.isento
                    icone: "escudo"
                    texto: Idioma.t("Uso administrativo sem limite para a API externa.")
                }
                Rectangle {
                    objectName: "cartaoDaApi"
                    visible: vm.resumo.api.tem && !vm.resumo.api.isento
                    Layout.fillWidth: true
                    implicitHeight: colunaDaApi.implicitHeight + 24
                    radius: 12
                    color: "transparent"
                    border.color: Tema.contornoVariante
                    ColumnLayout {
                        id: colunaDaApi
                        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
                        spacing: 10
                        Label {
                            Layout.fillWidth: true
                            text: Idioma.t("O plano cobre o uso dentro do Vexora. Na API externa, você usa primeiro as chamadas gratuitas do dia; depois, continua por token se tiver créditos.")
                            wrapMode: Text.Wrap
                            color: Tema.sobreSuperficie
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(12.5)
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        MedidorDoUso { dados: vm.resumo.api.medidor }
                    }
                }
                SecaoDoUso { text: Idioma.t("TOKENS POR DIA") }
                BarrasDoUso { objectName: "barrasTokens"; Layout.fillWidth: true; barras: vm.resumo.barrasTokens; titulo: Idioma.t("TOKENS POR DIA") }
                SecaoDoUso { text: Idioma.t("RESPOSTAS POR DIA") }
                BarrasDoUso { objectName: "barrasRespostas"; Layout.fillWidth: true; barras: vm.resumo.barrasRespostas; titulo: Idioma.t("RESPOSTAS POR DIA") }
                SecaoDoUso { text: Idioma.t("NO TOTAL") }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    CaixaDoUso { valor: vm.resumo.mes.valor; rotulo: vm.resumo.mes.rotulo }
                    CaixaDoUso { valor: vm.resumo.total.valor; rotulo: vm.resumo.total.rotulo }
                }
            }

            // ---------------------------------------------------- Modelos
            RolagemDoUso {
                objectName: "abaModelosConteudo"
                largo: pagina.largo
                onAtualizar: vm.carregar()
                SecaoDoUso { text: Idioma.t("RANKING POR TOKEN (30 dias)") }
                NadaAinda { visible: (vm.modelos.porToken || []).length === 0 }
                Repeater {
                    model: vm.modelos.porToken || []
                    delegate: LinhaDoRanking { required property var modelData; dados: modelData }
                }
                SecaoDoUso { text: Idioma.t("RANKING POR RESPOSTA (30 dias)") }
                NadaAinda { visible: (vm.modelos.porResposta || []).length === 0 }
                Repeater {
                    model: vm.modelos.porResposta || []
                    delegate: LinhaDoRanking { required property var modelData; dados: modelData }
                }
            }

            // ---------------------------------------------------- Custos
            RolagemDoUso {
                objectName: "abaCustosConteudo"
                largo: pagina.largo
                onAtualizar: vm.carregar()
                readonly property color corCobrada: "#B3261E"
                FaixaDoUso {
                    objectName: "faixaDaCobranca"
                    icone: vm.custos.icone === "escudo" ? "escudo" : vm.custos.icone === "pagamento" ? "recibo" : "estrela"
                    cor: vm.custos.cobradoDeVerdade ? "#B3261E" : Tema.sobreSuperficieVariante
                    texto: vm.custos.faixa || ""
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    CaixaDoUso {
                        centrado: true
                        valor: vm.custos.valor || ""
                        rotulo: Idioma.t("valor do consumo · 30 dias")
                        corDoValor: Tema.sobreSuperficieVariante
                        fundo: Qt.rgba(Tema.sobreSuperficieVariante.r, Tema.sobreSuperficieVariante.g, Tema.sobreSuperficieVariante.b, 0.10)
                    }
                    CaixaDoUso {
                        centrado: true
                        valor: vm.custos.cobrado || ""
                        rotulo: Idioma.t("cobrado de você · 30 dias")
                        corDoValor: vm.custos.cobradoDeVerdade ? "#B3261E" : Tema.sobreSuperficieVariante
                        fundo: vm.custos.cobradoDeVerdade ? Qt.rgba(0.70, 0.15, 0.12, 0.10)
                                                         : Qt.rgba(Tema.sobreSuperficieVariante.r, Tema.sobreSuperficieVariante.g, Tema.sobreSuperficieVariante.b, 0.10)
                    }
                }
                Label {
                    Layout.fillWidth: true
                    text: Idioma.t("O primeiro é quanto este consumo vale pela tabela; o segundo é o que realmente saiu do seu saldo. Dentro do plano, o segundo é zero.")
                    wrapMode: Text.Wrap
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(11.5)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    CaixaDoUso { valor: vm.custos.mediaPorDia || ""; rotulo: Idioma.t("média por dia") }
                    CaixaDoUso { objectName: "mediaPorModelo"; valor: vm.custos.mediaPorModelo || ""; rotulo: Idioma.t("média por modelo") }
                }
                SecaoDoUso { text: Idioma.t("POR MODELO (30 dias)") }
                NadaAinda { visible: (vm.custos.linhas || []).length === 0 }
                Repeater {
                    model: vm.custos.linhas || []
                    delegate: LinhaDeCusto { required property var modelData; dados: modelData }
                }
            }
        }
    }

    SobDemanda {
        id: confirmacao
        sourceComponent: Component {
            DialogoVexora {
                id: dialogo
                objectName: "confirmarRedefinicao"
                property string idDaRedefinicao: ""
                parent: Overlay.overlay
                anchors.centerIn: parent
                width: Math.min(460, pagina.width - 48)
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                icone: "atualizar"
                corDoIcone: Tema.primaria
                title: Idioma.t("Usar redefinição completa?")
                focoInicial: cancelar
                Label {
                    width: dialogo.availableWidth
                    wrapMode: Text.Wrap
                    text: Idioma.t("Os limites correntes recomeçam agora. Seu histórico, plano, saldo e cobrança não serão apagados.")
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                footer: BotoesDoDialogo {
                    Botao {
                        id: cancelar
                        objectName: "cancelarRedefinicao"
                        text: Idioma.t("Cancelar")
                        onClicked: dialogo.close()
                    }
                    Botao {
                        objectName: "confirmarUsoDaRedefinicao"
                        text: Idioma.t("Usar redefinição")
                        highlighted: true
                        onClicked: {
                            dialogo.close()
                            vm.usarRedefinicao(dialogo.idDaRedefinicao)
                        }
                    }
                }
            }
        }
    }
    SobDemanda {
        id: seletor
        sourceComponent: Component {
            SeletorDeFaixa {
                parent: Overlay.overlay
                anchors.centerIn: parent
                onEscolheu: (de, ate) => vm.definirFaixa(de, ate)
            }
        }
    }

    BarraPassageira {
        id: barra
        objectName: "barraDoUso"
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 24 }
    }
}
