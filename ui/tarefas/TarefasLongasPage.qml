import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Tarefas

// "Tarefas longas": the policy of long missions, the limits of local tasks
// and the missions and regression scenarios kept on this device.
Rectangle {
    id: pagina
    objectName: "TarefasLongasPage"
    color: Tema.fundo
    PaginaDeTarefasLongas { id: vm }
    readonly property PaginaDeTarefasLongas estado: vm
    // The settings hub draws its own bar; inside the layout the page has one.
    readonly property bool comBarra: !parent || parent.objectName === "telaDaPagina"

    function cor(nome: string): color {
        switch (nome) {
        case "primaria": return Tema.primaria
        case "terciaria": return Tema.escuro ? "#94A3B8" : "#64748B"
        case "laranja": return Tema.escuro ? "#FFB74D" : "#F57C00"
        case "verde": return Tema.escuro ? "#81C784" : "#388E3C"
        case "erro": return Tema.erro
        default: return Tema.sobreSuperficieVariante
        }
    }
    function tinta(c: color, a: real): color { return Qt.rgba(c.r, c.g, c.b, a) }

    component Texto: Text {
        property real tamanho: 13
        property bool fraco: false
        property bool negrito: false
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        color: fraco ? Tema.sobreSuperficieVariante : Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(tamanho)
        font.weight: negrito ? Font.DemiBold : Font.Normal
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    component Titulo: Texto {
        width: parent.width
        topPadding: 8
        tamanho: 15
        negrito: true
        Accessible.role: Accessible.Heading
    }
    // Every box of the page: a soft card on the low surface.
    component Caixa: Rectangle {
        default property alias conteudo: dentro.data
        width: parent.width
        height: dentro.implicitHeight + 28
        radius: Tema.raioDoCartao
        color: Tema.superficie
        border.color: Tema.contornoVariante
        Column {
            id: dentro
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 10
        }
    }
    // A pill: the text in a colour on a tint of it.
    component Etiqueta: Rectangle {
        property string texto: ""
        property color tom: Tema.primaria
        width: rotuloDaEtiqueta.implicitWidth + 16
        height: 22
        radius: 11
        color: pagina.tinta(tom, 0.14)
        Accessible.role: Accessible.StaticText
        Accessible.name: texto
        Label {
            id: rotuloDaEtiqueta
            anchors.centerIn: parent
            text: parent.texto
            textFormat: Text.PlainText
            color: parent.tom
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(11)
            font.weight: Font.DemiBold
            Accessible.ignored: true
        }
    }
    component Fato: Rectangle {
        id: fato
        property string icone: ""
        property string texto: ""
        width: filaDoFato.implicitWidth + 14
        height: 24
        radius: 12
        color: pagina.tinta(Tema.primaria, 0.08)
        Accessible.role: Accessible.StaticText
        Accessible.name: texto
        Row {
            id: filaDoFato
            x: 7
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            Icone { anchors.verticalCenter: parent.verticalCenter; nome: fato.icone; cor: Tema.primaria; lado: 12 }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: fato.texto
                textFormat: Text.PlainText
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11)
                Accessible.ignored: true
            }
        }
    }
    // One switch of the policy: its title and text, the switch at the end.
    component LinhaComChave: Item {
        id: linhaChave
        property string titulo: ""
        property string texto: ""
        property bool valor: false
        property string nomeDaChave: ""
        signal alternada(bool ligada)
        width: parent.width
        height: Math.max(52, textosDaLinha.implicitHeight + 12)
        Column {
            id: textosDaLinha
            anchors { left: parent.left; right: chaveDaLinha.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
            spacing: 2
            Texto { width: parent.width; text: linhaChave.titulo; tamanho: 14; negrito: true; Accessible.ignored: true }
            Texto { width: parent.width; text: linhaChave.texto; tamanho: 12; fraco: true; Accessible.ignored: true }
        }
        Interruptor {
            id: chaveDaLinha
            objectName: linhaChave.nomeDaChave
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            checked: linhaChave.valor
            Accessible.name: linhaChave.titulo
            Accessible.description: linhaChave.texto
            // Shows the stored value again once the write is read back.
            onToggled: {
                linhaChave.alternada(checked)
                checked = Qt.binding(() => linhaChave.valor)
            }
        }
    }

    Rectangle {
        id: barraDoApp
        visible: pagina.comBarra
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: visible ? 56 : 0
        color: Tema.barraDoApp
        Text {
            objectName: "tarefasLongas-titulo"
            anchors { left: parent.left; leftMargin: 24; right: parent.right; rightMargin: 64; verticalCenter: parent.verticalCenter }
            text: Idioma.t("Tarefas longas")
            elide: Text.ElideRight
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(17)
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Tema.contornoVariante }
    }

    Flickable {
        id: rolo
        objectName: "tarefasLongas-rolo"
        anchors { left: parent.left; right: parent.right; top: barraDoApp.bottom; bottom: parent.bottom }
        contentHeight: miolo.implicitHeight + 48
        clip: true
        ScrollBar.vertical: BarraDeRolagem {}
        Miolo {
            id: miolo
            width: rolo.width
            larguraMaxima: 920
            Column {
                id: coluna
                x: 24
                y: 20
                width: parent.width - 48
                spacing: 12

                Row {
                    objectName: "tarefasLongas-cabecalho"
                    width: parent.width
                    spacing: 14
                    Rectangle {
                        width: 44
                        height: 44
                        radius: 12
                        color: pagina.tinta(Tema.primaria, 0.12)
                        Icone { anchors.centerIn: parent; nome: "raio"; cor: Tema.primaria; lado: 24 }
                    }
                    Column {
                        width: parent.width - 58
                        spacing: 3
                        Texto { width: parent.width; text: Idioma.t("Trabalho durável em ciclos seguros"); tamanho: 18; negrito: true; Accessible.role: Accessible.Heading }
                        Texto { width: parent.width; text: Idioma.t("Cada ciclo mantém seu próprio limite. O Vexora só continua depois de salvar um checkpoint e confirmar progresso real."); fraco: true }
                    }
                }

                Titulo { text: Idioma.t("Política da missão") }
                Caixa {
                    objectName: "tarefasLongas-politica"
                    LinhaComChave {
                        nomeDaChave: "tarefasLongas-ativas"
                        titulo: Idioma.t("Usar missões longas em Código")
                        texto: Idioma.t("Mantém a retomada manual disponível mesmo quando desligado.")
                        valor: vm.missoesAtivas
                        onAlternada: (ligada) => vm.definirMissoesAtivas(ligada)
                    }
                    LinhaComChave {
                        nomeDaChave: "tarefasLongas-continuar"
                        enabled: vm.missoesAtivas
                        titulo: Idioma.t("Continuar após checkpoint válido")
                        texto: Idioma.t("Não repete ações incertas e pausa quando dois ciclos não demonstram progresso novo.")
                        valor: vm.continuarAutomaticamente
                        onAlternada: (ligada) => vm.definirContinuar(ligada)
                    }
                    Flow {
                        id: grade
                        objectName: "tarefasLongas-grade"
                        width: parent.width
                        spacing: 12
                        readonly property bool duasColunas: width >= 620
                        readonly property real larguraDoCampo: duasColunas ? (width - 12) / 2 : width
                        Repeater {
                            model: vm.chavesDosCampos
                            Column {
                                id: campo
                                required property string modelData
                                readonly property var dados: vm.campos[modelData]
                                width: grade.larguraDoCampo
                                spacing: 4
                                Texto { width: parent.width; text: campo.dados.rotulo; tamanho: 12; negrito: true; Accessible.ignored: true }
                                ListaSuspensa {
                                    id: escolha
                                    objectName: "tarefasLongas-" + campo.modelData
                                    width: parent.width
                                    model: campo.dados.opcoes
                                    currentIndex: campo.dados.indice
                                    font.family: Tema.familia
                                    font.pixelSize: Tema.tamanho(13)
                                    palette.button: Tema.superficieAlta
                                    palette.buttonText: Tema.sobreSuperficie
                                    palette.base: Tema.superficie
                                    palette.text: Tema.sobreSuperficie
                                    Accessible.name: campo.dados.rotulo
                                    Accessible.description: campo.dados.dica
                                    background: Rectangle { implicitHeight: 36; radius: 10; color: Tema.superficieAlta; border.color: escolha.visualFocus ? Tema.primaria : "transparent" }
                                    // Shows the stored value again once the write is read back.
                                    onActivated: (i) => {
                                        vm.escolher(campo.modelData, i)
                                        currentIndex = Qt.binding(() => campo.dados.indice)
                                    }
                                }
                                Texto { visible: text !== ""; width: parent.width; text: campo.dados.dica; tamanho: 11; fraco: true; Accessible.ignored: true }
                            }
                        }
                    }
                }

                Titulo { text: Idioma.t("Proteção de recursos locais") }
                Caixa {
                    objectName: "tarefasLongas-recursos"
                    Repeater {
                        model: vm.recursos
                        Column {
                            required property var modelData
                            width: parent.width
                            spacing: 2
                            Accessible.role: Accessible.StaticText
                            Accessible.name: modelData.titulo + ". " + modelData.subtitulo
                            Texto { width: parent.width; text: parent.modelData.titulo; negrito: true; Accessible.ignored: true }
                            Texto { width: parent.width; text: parent.modelData.subtitulo; tamanho: 12; fraco: true; Accessible.ignored: true }
                        }
                    }
                    Row {
                        objectName: "tarefasLongas-isolamento"
                        width: parent.width
                        spacing: 10
                        Accessible.role: Accessible.StaticText
                        Accessible.name: vm.isolamento.titulo + ". " + vm.isolamento.subtitulo // qmllint disable type
                        Icone {
                            nome: vm.isolamento.forte ? "certo" : "escudo" // qmllint disable type
                            cor: vm.isolamento.forte ? pagina.cor("verde") : Tema.primaria // qmllint disable type
                            lado: 20
                        }
                        Column {
                            width: parent.width - 30
                            spacing: 2
                            Texto { width: parent.width; text: vm.isolamento.titulo; negrito: true; Accessible.ignored: true } // qmllint disable type
                            Texto { width: parent.width; text: vm.isolamento.subtitulo; tamanho: 12; fraco: true; Accessible.ignored: true } // qmllint disable type
                        }
                    }
                }

                Titulo { text: Idioma.t("Executores externos") }
                Caixa {
                    objectName: "tarefasLongas-executores"
                    ExecutoresExternos {
                        width: parent.width
                        ex: vm.executores
                        onAvisar: (texto) => barra.mostrar(texto)
                    }
                }

                Titulo { text: Idioma.t("Missões neste aparelho") }
                Caixa {
                    objectName: "tarefasLongas-vazio"
                    visible: vm.conversasDasMissoes.length === 0
                    Icone { anchors.horizontalCenter: parent.horizontalCenter; nome: "raio"; cor: Tema.sobreSuperficieVariante; lado: 24 }
                    Texto {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: Idioma.t("Nenhuma missão longa registrada neste aparelho.")
                        fraco: true
                    }
                }
                Repeater {
                    model: vm.conversasDasMissoes
                    Caixa {
                        id: cartao
                        required property string modelData
                        objectName: "tarefasLongas-missao-" + modelData
                        readonly property var dados: vm.missoes[modelData] || ({ fatos: [], plano: [], falhas: [] })
                        readonly property color tom: pagina.cor(dados.cor || "")
                        Item {
                            width: parent.width
                            height: 24
                            Icone {
                                id: iconeDoEstado
                                anchors.verticalCenter: parent.verticalCenter
                                nome: cartao.dados.icone
                                cor: cartao.tom
                                lado: 18
                            }
                            Texto {
                                anchors { left: iconeDoEstado.right; leftMargin: 8; right: pilula.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                                text: cartao.dados.titulo
                                negrito: true
                                tamanho: 14
                                wrapMode: Text.NoWrap
                                elide: Text.ElideRight
                                Accessible.role: Accessible.Heading
                            }
                            Etiqueta {
                                id: pilula
                                objectName: "estadoDaMissao"
                                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                                texto: cartao.dados.estado
                                tom: cartao.tom
                            }
                        }
                        Texto { visible: text !== ""; width: parent.width; text: cartao.dados.origem; tamanho: 11; fraco: true }
                        Flow {
                            objectName: "fatosDaMissao"
                            width: parent.width
                            spacing: 6
                            Repeater {
                                model: cartao.dados.fatos
                                Fato { required property var modelData; icone: modelData.icone; texto: modelData.texto }
                            }
                        }
                        SecaoRecolhida {
                            objectName: "planoDaMissao"
                            visible: cartao.dados.plano.length > 0
                            width: parent.width
                            titulo: Idioma.t("Plano persistido") + " (" + cartao.dados.plano.length + ")"
                            Repeater {
                                model: cartao.dados.plano
                                Texto {
                                    required property var modelData
                                    width: parent.width
                                    leftPadding: 24
                                    text: modelData
                                    tamanho: 12
                                    Icone { x: 4; y: 1; nome: "caixaMarcada"; cor: Tema.sobreSuperficieVariante; lado: 14 }
                                }
                            }
                        }
                        Texto {
                            objectName: "proximoPasso"
                            visible: cartao.dados.proximoPasso !== ""
                            width: parent.width
                            text: Idioma.t("Próximo passo") + ": " + cartao.dados.proximoPasso
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            tamanho: 12
                        }
                        SecaoRecolhida {
                            objectName: "falhasDaMissao"
                            visible: cartao.dados.totalDeFalhas > 0
                            width: parent.width
                            titulo: Idioma.t("Histórico de falhas") + " (" + cartao.dados.totalDeFalhas + ")"
                            Repeater {
                                model: cartao.dados.falhas
                                Row {
                                    required property var modelData
                                    width: parent.width
                                    spacing: 6
                                    Icone { y: 1; nome: "aviso"; cor: Tema.erro; lado: 14 }
                                    Texto { width: parent.width - 24; text: parent.modelData; tamanho: 12; maximumLineCount: 3; elide: Text.ElideRight }
                                }
                            }
                        }
                        Row {
                            visible: cartao.dados.viva
                            anchors.right: parent.right
                            spacing: 8
                            Botao {
                                objectName: "pausarMissao"
                                icone: "pausa"
                                text: Idioma.t("Pausar")
                                Accessible.name: Idioma.t("Pausar")
                                onClicked: vm.pausar(cartao.modelData)
                            }
                            Botao {
                                objectName: "pararMissao"
                                icone: "parar"
                                text: Idioma.t("Parar missão")
                                Accessible.name: Idioma.t("Parar missão")
                                perigo: true
                                onClicked: vm.parar(cartao.modelData)
                            }
                        }
                    }
                }

                Titulo { visible: vm.regressoes.length > 0; text: Idioma.t("Regressões aguardando revisão humana") }
                Repeater {
                    model: vm.regressoes
                    Caixa {
                        id: cenario
                        required property var modelData
                        objectName: "tarefasLongas-regressao-" + modelData.id
                        Item {
                            width: parent.width
                            height: 24
                            Icone { id: frasco; anchors.verticalCenter: parent.verticalCenter; nome: "frasco"; cor: Tema.primaria; lado: 18 }
                            Texto {
                                anchors { left: frasco.right; leftMargin: 8; right: aguardando.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                                text: Idioma.t("Rascunho sanitizado de regressão")
                                negrito: true
                                wrapMode: Text.NoWrap
                                elide: Text.ElideRight
                                Accessible.role: Accessible.Heading
                            }
                            Etiqueta { id: aguardando; anchors { right: parent.right; verticalCenter: parent.verticalCenter } texto: Idioma.t("Aguardando revisão humana"); tom: pagina.cor("laranja") }
                        }
                        Texto { width: parent.width; text: cenario.modelData.cenario }
                        Texto { width: parent.width; text: cenario.modelData.linha; tamanho: 12; fraco: true }
                        Texto { width: parent.width; text: Idioma.t("Nenhum prompt, resposta, caminho, saída ou identificador reversível foi copiado."); tamanho: 12; fraco: true }
                        Row {
                            anchors.right: parent.right
                            spacing: 8
                            Botao {
                                objectName: "descartarCenario"
                                text: Idioma.t("Descartar")
                                flat: true
                                onClicked: vm.revisar(cenario.modelData.id, false)
                            }
                            Botao {
                                objectName: "aprovarCenario"
                                text: Idioma.t("Aprovar cenário")
                                highlighted: true
                                onClicked: vm.revisar(cenario.modelData.id, true)
                            }
                        }
                    }
                }

                Botao {
                    objectName: "tarefasLongas-exportar"
                    visible: vm.podeExportar
                    icone: "baixar"
                    text: Idioma.t("Exportar diagnóstico sanitizado")
                    Accessible.name: Idioma.t("Exportar diagnóstico sanitizado")
                    onClicked: vm.exportar()
                }
            }
        }
    }

    BarraPassageira {
        id: barra
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 24 }
    }
}
