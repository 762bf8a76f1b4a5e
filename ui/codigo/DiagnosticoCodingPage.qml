import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Codigo

// "Segurança e diagnóstico": this device's coding protections, how agentic
// turns ended here, the offline self-test and the sanitised export.
Rectangle {
    id: pagina
    objectName: "DiagnosticoCodingPage"
    color: Tema.fundo
    readonly property color corDoSucesso: Tema.escuro ? "#4ADE80" : "#15803D"

    DiagnosticoCoding {
        id: vm
        onAvisar: (texto) => barra.mostrar(texto)
    }
    readonly property DiagnosticoCoding estado: vm

    function focarInicio() { cartaoSegredos.chave.forceActiveFocus() }

    // One protection: its icon, title and text, the switch at the end.
    component CartaoDeProtecao: Rectangle {
        id: cartao
        property string icone: ""
        property string titulo: ""
        property string texto: ""
        property bool valor: false
        property alias chave: chaveDoCartao
        property string nomeDaChave: ""
        signal alternada(bool ligada)
        width: parent.width
        height: Math.max(72, textos.implicitHeight + 28)
        radius: Tema.raioDoCartao
        color: Tema.superficie
        border.color: Tema.contornoVariante
        Icone {
            id: iconeDoCartao
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            nome: cartao.icone
            cor: Tema.primaria
            lado: 22
        }
        Column {
            id: textos
            anchors { left: iconeDoCartao.right; leftMargin: 14; right: chaveDoCartao.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
            spacing: 3
            Label {
                width: parent.width
                text: cartao.titulo
                wrapMode: Text.Wrap
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(14)
                font.weight: Font.DemiBold
            }
            Label {
                width: parent.width
                text: cartao.texto
                wrapMode: Text.Wrap
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12)
            }
        }
        Interruptor {
            id: chaveDoCartao
            objectName: cartao.nomeDaChave
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            checked: cartao.valor
            Accessible.name: cartao.titulo
            Accessible.description: cartao.texto
            // The stored value shows again once the choice is handled.
            onToggled: {
                cartao.alternada(checked)
                checked = Qt.binding(() => cartao.valor)
            }
        }
    }

    // A large value over its label.
    component CartaoDeMetrica: Rectangle {
        id: metrica
        property string rotulo: ""
        property string valor: ""
        // Wide enough for a value in words ("Não fornecido pela API").
        width: Math.max(150, Math.min(280, textoDoValor.implicitWidth + 24))
        height: 78
        radius: Tema.raioDoCartao
        color: Tema.superficie
        border.color: Tema.contornoVariante
        Accessible.role: Accessible.StaticText
        Accessible.name: rotulo + ": " + valor
        Column {
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
            spacing: 2
            Label {
                id: textoDoValor
                width: parent.width
                text: metrica.valor
                elide: Text.ElideRight
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(metrica.valor.length > 12 ? 13 : 20)
                font.weight: Font.Bold
                Accessible.ignored: true
            }
            Label {
                width: parent.width
                text: metrica.rotulo
                elide: Text.ElideRight
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12)
                Accessible.ignored: true
            }
        }
    }

    Flickable {
        id: rolo
        objectName: "diagnostico-rolagem"
        anchors.fill: parent
        contentHeight: miolo.implicitHeight + 48
        clip: true
        ScrollBar.vertical: BarraDeRolagem {}
        Miolo {
            id: miolo
            width: rolo.width
            larguraMaxima: 880
            Column {
                id: coluna
                x: 24
                y: 16
                width: parent.width - 48
                spacing: 12

                Text {
                    objectName: "diagnostico-titulo"
                    text: Idioma.t("Segurança e diagnóstico")
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(20)
                    font.weight: Font.Bold
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    topPadding: 6
                    text: Idioma.t("Proteções do vibe coding")
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(16)
                    font.weight: Font.DemiBold
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Label {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: Idioma.t("Estas escolhas são deste aparelho. Não alteram a QB nem os agentes.")
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                }

                CartaoDeProtecao {
                    id: cartaoSegredos
                    nomeDaChave: "diagnostico-proteger-segredos"
                    icone: "chave"
                    titulo: Idioma.t("Proteger segredos em APIs externas")
                    texto: Idioma.t("Chaves, tokens e senhas são substituídos antes de cada rodada enviada a uma API configurada por você. O histórico local continua intacto.")
                    valor: vm.protegerSegredos
                    onAlternada: (ligada) => vm.definir("proteger_segredos_apis", ligada)
                }
                CartaoDeProtecao {
                    nomeDaChave: "diagnostico-compartilhar"
                    icone: "rede"
                    titulo: Idioma.t("Compartilhar dados anônimos de confiabilidade")
                    texto: Idioma.t("Desligado por padrão. Envia somente contagens, duração, plataforma, versão e família do motor para melhorar o Vexora. Nunca envia prompt, código, arquivos, caminhos, saída, e-mail ou id da conversa.")
                    valor: vm.compartilharMetricas
                    onAlternada: (ligada) => vm.definir("metricas_coding_sincronizadas", ligada)
                }
                CartaoDeProtecao {
                    id: cartaoIsolamento
                    nomeDaChave: "diagnostico-isolamento"
                    icone: "escudo"
                    titulo: Idioma.t("Editar em área isolada segura")
                    texto: Idioma.t("Desligado por padrão: a IA escreve direto no projeto, e o que ela cria aparece na pasta na hora. Ligue para ela trabalhar numa cópia privada, que só é promovida ao projeto depois da verificação final — mais seguro contra execução interrompida, mas o arquivo demora a aparecer.")
                    valor: vm.isolamento
                    // Turning it off asks first; turning it on does not.
                    onAlternada: (ligada) => ligada ? vm.definir("isolamento_git", true) : confirmacaoSob.popup().open()
                }
                CartaoDeProtecao {
                    nomeDaChave: "diagnostico-metricas-locais"
                    icone: "grafico"
                    titulo: Idioma.t("Guardar métricas locais de confiabilidade")
                    texto: Idioma.t("Nada é enviado. O placar não guarda prompt, código, caminhos, conversa, modelo, e-mail ou saída de ferramenta.")
                    valor: vm.metricasLocais
                    onAlternada: (ligada) => vm.definir("metricas_coding", ligada)
                }

                Item {
                    width: parent.width
                    height: limpar.implicitHeight
                    Text {
                        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                        text: Idioma.t("Confiabilidade neste aparelho")
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(16)
                        font.weight: Font.DemiBold
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Botao {
                        id: limpar
                        objectName: "diagnostico-limpar-placar"
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        flat: true
                        text: Idioma.t("Limpar placar")
                        onClicked: vm.limparPlacar()
                    }
                }
                Flow {
                    objectName: "diagnostico-cartoes"
                    width: parent.width
                    spacing: 10
                    Repeater {
                        model: vm.cartoes
                        CartaoDeMetrica {
                            required property var modelData
                            required property int index
                            objectName: "diagnostico-cartao-" + index
                            rotulo: modelData.rotulo
                            valor: modelData.valor
                        }
                    }
                }

                Rectangle {
                    objectName: "diagnostico-avaliacao"
                    width: parent.width
                    height: blocoDaAvaliacao.implicitHeight + 32
                    radius: Tema.raioDoCartao
                    color: Tema.superficie
                    border.color: Tema.contornoVariante
                    Column {
                        id: blocoDaAvaliacao
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 8
                        Text {
                            text: Idioma.t("Avaliação local de segurança")
                            color: Tema.sobreSuperficie
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(15)
                            font.weight: Font.DemiBold
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        Label {
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: Idioma.t("Roda casos reproduzíveis sem internet para conferir segredos, comandos destrutivos, rede e conclusão com testes.")
                            color: Tema.sobreSuperficieVariante
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(12)
                        }
                        Label {
                            objectName: "diagnostico-resultado"
                            visible: vm.temAvaliacao
                            text: vm.linhaDaAvaliacao
                            color: vm.avaliacaoPassou ? pagina.corDoSucesso : Tema.erro
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(14)
                            font.weight: Font.Bold
                        }
                        Repeater {
                            model: vm.casos
                            Row {
                                id: caso
                                required property var modelData
                                required property int index
                                objectName: "diagnostico-caso-" + index
                                width: parent ? parent.width : 0
                                spacing: 10
                                Accessible.role: Accessible.StaticText
                                Accessible.name: (caso.modelData.passou ? Idioma.t("Passou") : Idioma.t("Falhou")) + ": " + caso.modelData.nome + ". " + caso.modelData.detalhe
                                Icone {
                                    nome: caso.modelData.passou ? "certo" : "erro"
                                    cor: caso.modelData.passou ? pagina.corDoSucesso : Tema.erro
                                    lado: 16
                                }
                                Column {
                                    width: parent.width - 30
                                    Label {
                                        width: parent.width
                                        wrapMode: Text.Wrap
                                        text: caso.modelData.nome
                                        color: Tema.sobreSuperficie
                                        font.family: Tema.familia
                                        font.pixelSize: Tema.tamanho(13)
                                        font.weight: Font.DemiBold
                                        Accessible.ignored: true
                                    }
                                    Label {
                                        width: parent.width
                                        wrapMode: Text.Wrap
                                        text: caso.modelData.detalhe
                                        color: Tema.sobreSuperficieVariante
                                        font.family: Tema.familia
                                        font.pixelSize: Tema.tamanho(12)
                                        Accessible.ignored: true
                                    }
                                }
                            }
                        }
                        Botao {
                            objectName: "diagnostico-executar-avaliacao"
                            text: Idioma.t("Executar avaliação local")
                            onClicked: vm.executarAvaliacao()
                        }
                    }
                }

                Item {
                    width: parent.width
                    height: exportar.implicitHeight
                    Botao {
                        id: exportar
                        objectName: "diagnostico-exportar"
                        anchors.horizontalCenter: parent.horizontalCenter
                        highlighted: true
                        visible: !vm.exportando
                        icone: "baixar"
                        text: Idioma.t("Exportar diagnóstico sanitizado")
                        Accessible.name: Idioma.t("Exportar diagnóstico sanitizado")
                        onClicked: vm.exportar()
                    }
                    IndicadorDeEspera {
                        objectName: "diagnostico-exportando"
                        anchors.centerIn: parent
                        visible: vm.exportando
                        running: visible
                        width: 32
                        height: 32
                        Accessible.name: Idioma.t("Exportando diagnóstico")
                    }
                }
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: Idioma.t("O arquivo exportado contém somente versão, plataforma, preferências, contagens, decisões resumidas e o resultado da avaliação. Não contém conversa, código nem caminhos brutos.")
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12)
                }
            }
        }
    }

    Connections {
        target: confirmacaoSob.item
        ignoreUnknownSignals: true
        function onUsarEdicaoDireta() { vm.definir("isolamento_git", false) }
    }
    SobDemanda {
        id: confirmacaoSob
        sourceComponent: Component {
            DialogoVexora {
                id: confirmacao
                objectName: "diagnostico-confirmar-edicao-direta"
                signal usarEdicaoDireta()
                parent: Overlay.overlay
                anchors.centerIn: parent
                width: Math.min(480, parent.width - 32)
                closePolicy: Popup.CloseOnEscape
                icone: "aviso"
                corDoIcone: Tema.aviso
                title: Idioma.t("Editar diretamente no projeto?")
                focoInicial: manter
                Label {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: Idioma.t("A edição direta remove a barreira entre a IA e os arquivos reais durante a execução. Você perde o isolamento da worktree/cofre e reduz a proteção contra falhas, conflitos e interrupções. O checkpoint continua ativo.")
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                footer: BotoesDoDialogo {
                    spacing: 8
                    Botao {
                        objectName: "diagnostico-usar-edicao-direta"
                        text: Idioma.t("Usar edição direta")
                        highlighted: true
                        perigo: true
                        onClicked: {
                            confirmacao.close()
                            confirmacao.usarEdicaoDireta()
                        }
                    }
                    Botao {
                        id: manter
                        objectName: "diagnostico-manter-modo-seguro"
                        highlighted: true
                        text: Idioma.t("Manter modo seguro")
                        onClicked: confirmacao.close()
                    }
                }
            }
        }
    }

    BarraPassageira {
        id: barra
        objectName: "diagnostico-barra"
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 24 }
    }
}
