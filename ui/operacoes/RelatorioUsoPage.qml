import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Admin
import Vexora.Mensagem
import Vexora.Operacoes

// "Relatórios de uso": the service's aggregated usage for a period, a date
// range and a plan, by mode, device, country and city; sums only. The whole
// report leaves as a CSV file saved where the person chooses.
Rectangle {
    id: pagina
    objectName: "RelatorioUsoPage"
    color: Tema.fundo
    signal abrirPagina(string fonte, string titulo)
    readonly property RelatorioUsoPageState estado: vm
    function focar() { exportar.forceActiveFocus() }

    RelatorioUsoPageState {
        id: vm
        onExportado: (caminho, nome) => ServicosDaMensagem.baixarArquivo(pagina, caminho, "text/csv", nome)
        onFalhou: (texto) => barra.mostrar(texto)
    }

    // The range: its first day, then its last; either cancelled leaves it.
    function escolherFaixa() {
        const s = seletorDoInicio.popup() as SeletorDeData
        s.abrirEntre(vm.minimo, vm.maximo, vm.de, Idioma.t("Primeiro dia"))
    }
    SobDemanda {
        id: seletorDoInicio
        visible: false
        sourceComponent: Component {
            SeletorDeData {
                objectName: "relatorio-seletor-inicio"
                parent: Overlay.overlay
                anchors.centerIn: parent
                onEscolheu: (ano, mes, dia) => {
                    const inicio = new Date(ano, mes - 1, dia)
                    const f = seletorDoFim.popup() as SeletorDeData
                    f.inicio = inicio
                    const ate = vm.ate.getTime() < inicio.getTime() ? inicio : vm.ate
                    f.abrirEntre(inicio, vm.maximo, ate, Idioma.t("Último dia"))
                }
            }
        }
    }
    SobDemanda {
        id: seletorDoFim
        visible: false
        sourceComponent: Component {
            SeletorDeData {
                property var inicio: new Date()
                objectName: "relatorio-seletor-fim"
                parent: Overlay.overlay
                anchors.centerIn: parent
                onEscolheu: (ano, mes, dia) => vm.definirFaixa(inicio, new Date(ano, mes - 1, dia))
            }
        }
    }

    Flickable {
        id: rolagem
        objectName: "relatorio-rolagem"
        anchors.fill: parent
        contentHeight: miolo.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: BarraDeRolagem {}
        Miolo {
            id: miolo
            y: 20
            width: rolagem.width
            larguraMaxima: 1040
            Column {
                x: 20
                width: parent.width - 40
                spacing: 14
                Item {
                    width: parent.width
                    implicitHeight: Math.max(cabeca.implicitHeight, atualizar.implicitHeight)
                    Column {
                        id: cabeca
                        anchors { left: parent.left; right: exportar.left; rightMargin: 8 }
                        spacing: 4
                        Text {
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: Idioma.t("Relatórios de uso")
                            color: Tema.sobreSuperficie
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(18)
                            font.weight: Font.Black
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        Label {
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: Idioma.t("Países, cidades, modos e aparelhos que mais usam o Vexora. Só somas — nenhuma linha identifica uma conta.")
                            color: Tema.sobreSuperficieVariante
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(12.5)
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                    BotaoDeFerramenta {
                        id: exportar
                        objectName: "relatorio-exportar"
                        anchors { right: atualizar.left; rightMargin: 4; top: parent.top }
                        enabled: vm.podeExportar
                        icone: "baixar"
                        dica: Idioma.t("Exportar CSV")
                        Accessible.name: Idioma.t("Exportar CSV")
                        onClicked: vm.exportar()
                    }
                    BotaoDeFerramenta {
                        id: atualizar
                        objectName: "relatorio-atualizar"
                        anchors { right: parent.right; top: parent.top }
                        enabled: !vm.carregando
                        icone: "atualizar"
                        dica: Idioma.t("Atualizar")
                        Accessible.name: Idioma.t("Atualizar")
                        onClicked: vm.carregar()
                    }
                }
                Flow {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: [7, 30, 90, 365]
                        delegate: Botao {
                            required property int modelData
                            objectName: "relatorio-dias-" + modelData
                            checkable: true
                            checked: !vm.temFaixa && vm.dias === modelData // qmllint disable unqualified
                            highlighted: checked
                            text: modelData + " " + Idioma.t("dias")
                            Accessible.role: Accessible.RadioButton
                            Accessible.name: text
                            onClicked: { vm.escolherDias(modelData); checked = Qt.binding(() => !vm.temFaixa && vm.dias === modelData) } // qmllint disable unqualified
                        }
                    }
                    Botao {
                        objectName: "relatorio-faixa"
                        highlighted: vm.temFaixa
                        text: vm.textoDaFaixa
                        Accessible.name: vm.textoDaFaixa
                        onClicked: pagina.escolherFaixa()
                    }
                    ListaSuspensa {
                        objectName: "relatorio-plano"
                        width: 200
                        height: 38
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13)
                        model: vm.planos
                        textRole: "label"
                        valueRole: "code"
                        currentIndex: vm.indiceDoPlano
                        Accessible.name: Idioma.t("Plano")
                        onActivated: (i) => vm.escolherPlano(vm.planos[i].code)
                    }
                }
                BarraDeProgresso {
                    objectName: "relatorio-carregando"
                    visible: vm.carregando
                    width: parent.width
                    indeterminate: true
                }
                AdminEmptyState {
                    objectName: "relatorio-erro"
                    visible: !vm.carregando && vm.erro !== ""
                    width: parent.width
                    icone: "nuvemFora"
                    titulo: Idioma.t("Não foi possível carregar o relatório")
                    mensagem: vm.erro
                }
                Column {
                    objectName: "relatorio-conteudo"
                    visible: !vm.carregando && vm.erro === ""
                    width: parent.width
                    spacing: 14
                    AdminMetricGrid {
                        objectName: "relatorio-metricas"
                        width: parent.width
                        maximo: 4
                        prefixo: "relatorio-metrica"
                        metricas: vm.metricas
                    }
                    Row {
                        spacing: 8
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: Idioma.t("Ordenar por")
                            color: Tema.sobreSuperficieVariante
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(12.5)
                            Accessible.ignored: true
                        }
                        Repeater {
                            model: [{ valor: "contas", rotulo: Idioma.t("Contas") }, { valor: "sessoes", rotulo: Idioma.t("Sessões") },
                                    { valor: "tokens", rotulo: Idioma.t("Tokens") }]
                            delegate: Botao {
                                required property var modelData
                                objectName: "relatorio-ordem-" + modelData.valor
                                checkable: true
                                checked: vm.ordem === modelData.valor // qmllint disable unqualified
                                highlighted: checked
                                text: modelData.rotulo
                                Accessible.role: Accessible.RadioButton
                                Accessible.name: Idioma.t("Ordenar por") + " " + modelData.rotulo
                                onClicked: { vm.ordem = modelData.valor; checked = Qt.binding(() => vm.ordem === modelData.valor) } // qmllint disable unqualified
                            }
                        }
                    }
                    Repeater {
                        model: vm.secoes
                        delegate: Column {
                            id: secao
                            required property var modelData
                            objectName: "relatorio-secao-" + modelData.chave
                            width: parent ? parent.width : 0
                            spacing: 8
                            AdminSectionTitle {
                                width: parent.width
                                titulo: secao.modelData.titulo
                            }
                            Label {
                                visible: secao.modelData.linhas.length === 0
                                text: Idioma.t("Sem dados no período.")
                                color: Tema.sobreSuperficieVariante
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(12.5)
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                            Repeater {
                                model: secao.modelData.linhas
                                delegate: Item {
                                    id: linha
                                    required property var modelData
                                    required property int index
                                    objectName: secao.objectName + "-linha-" + index // qmllint disable unqualified
                                    width: secao.width // qmllint disable unqualified
                                    implicitHeight: Math.max(rotulo.implicitHeight + 12, 28)
                                    Accessible.role: Accessible.ListItem
                                    Accessible.name: linha.modelData.rotulo + ", " + linha.modelData.texto
                                    Label {
                                        id: sinal
                                        width: 30
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: linha.modelData.marca
                                        textFormat: Text.PlainText
                                        color: Tema.sobreSuperficieVariante
                                        font.pixelSize: Tema.tamanho(14)
                                        Accessible.ignored: true
                                    }
                                    Label {
                                        id: rotulo
                                        anchors { left: sinal.right; verticalCenter: parent.verticalCenter }
                                        width: Math.min(implicitWidth, parent.width * 0.3)
                                        text: linha.modelData.rotulo
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        color: Tema.sobreSuperficie
                                        font.family: Tema.familia
                                        font.pixelSize: Tema.tamanho(13)
                                        font.weight: Font.DemiBold
                                        Accessible.ignored: true
                                    }
                                    Rectangle {
                                        anchors { left: parent.left; leftMargin: 30 + parent.width * 0.3 + 8; right: figura.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
                                        height: 8
                                        radius: 4
                                        color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.12)
                                        Rectangle {
                                            width: parent.width * linha.modelData.fracao
                                            height: parent.height
                                            radius: 4
                                            color: Tema.primaria
                                        }
                                    }
                                    Label {
                                        id: figura
                                        width: 190
                                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                                        horizontalAlignment: Text.AlignRight
                                        text: linha.modelData.texto
                                        elide: Text.ElideLeft
                                        color: Tema.sobreSuperficie
                                        font.family: Tema.familia
                                        font.pixelSize: Tema.tamanho(12.5)
                                        Accessible.ignored: true
                                    }
                                }
                            }
                        }
                    }
                    Label {
                        width: parent.width
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        text: Idioma.t("Localização aproximada pelo IP, sem guardar o IP.") + " IP geolocation by DB-IP (https://db-ip.com), licensed under CC BY 4.0."
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(11)
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
        }
    }
    BarraPassageira {
        id: barra
        objectName: "relatorio-barra"
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 20 }
    }
}
