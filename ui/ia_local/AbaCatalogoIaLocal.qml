import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.IaLocal

// "Catálogo": the downloads card, the Hugging Face search and the curated
// catalogue with its use and size chips, fit badges and "Baixar". Every
// download passes the licence dialog (once per repository and licence)
// and the free-space check of the view model.
Flickable {
    id: aba
    objectName: "ia-local-conteudo-catalogo"
    contentHeight: miolo.implicitHeight + 48
    clip: true
    ScrollBar.vertical: BarraDeRolagem {}
    readonly property CatalogoDaIaLocal estado: vm
    // The page's transient bar.
    signal aviso(string texto)

    CatalogoDaIaLocal { id: vm }
    Component.onCompleted: vm.carregar()
    Connections {
        target: vm
        function onAviso(texto) { aba.aviso(texto) }
        function onLicencaPedida(dialogo) {
            const d = dialogoDeLicenca.popup()
            d.dados = dialogo
            d.open()
        }
        function onFolhaAberta(folha) {
            const f = folhaDoRepositorio.popup()
            f.dados = folha
            f.open()
        }
    }

    // A choice chip: the selected one is filled.
    component Escolha: Botao {
        property bool escolhida: false
        highlighted: escolhida
        checkable: false
        // The button's own state: Qt 6.4 gives it to the screen reader over
        // the one set below whenever accessibility starts.
        checked: escolhida
        Accessible.role: Accessible.RadioButton
        Accessible.checkable: true
        Accessible.checked: escolhida
    }
    component RotuloDoFiltro: Row {
        property string icone: ""
        property string texto: ""
        spacing: 6
        bottomPadding: 6
        Icone { visible: ConjuntoDeIcones.tem(parent.icone); nome: parent.icone; cor: Tema.sobreSuperficieVariante; lado: 17 }
        Text { visible: !ConjuntoDeIcones.tem(parent.icone); text: parent.icone; color: Tema.sobreSuperficieVariante; font.pixelSize: Tema.tamanho(15); Accessible.ignored: true }
        TextoDaIaLocal { text: parent.texto; tamanho: 12; fraco: true; font.weight: Font.DemiBold; wrapMode: Text.NoWrap }
    }

    Miolo {
        id: miolo
        width: aba.width
        larguraMaxima: 1180
        Column {
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12

            CartaoDeDownloadsIaLocal { width: parent.width }

            CartaoDaIaLocal {
                objectName: "ia-local-busca"
                icone: "busca"
                titulo: Idioma.t("Buscar no Hugging Face")
                subtitulo: Idioma.t("Qualquer modelo GGUF público. Fora do catálogo, confira a licença antes de usar.")
                Row {
                    width: parent.width
                    spacing: 8
                    CampoDeTexto {
                        id: campo
                        objectName: "ia-local-campo-da-busca"
                        width: parent.width - (vm.buscando ? girando.width : botaoBuscar.width) - 8
                        text: vm.textoDaBusca
                        placeholderText: Idioma.t("Ex.: qwen, mistral, gemma, phi")
                        font.family: Tema.familia
                        color: Tema.sobreSuperficie
                        Accessible.name: Idioma.t("Buscar no Hugging Face")
                        onTextEdited: vm.textoDaBusca = text
                        onAccepted: vm.buscar()
                    }
                    IndicadorDeEspera {
                        id: girando
                        visible: vm.buscando
                        running: visible
                        width: 28
                        height: 28
                        anchors.verticalCenter: campo.verticalCenter
                        Accessible.name: Idioma.t("Buscando")
                    }
                    BotaoDeFerramenta {
                        id: botaoBuscar
                        objectName: "ia-local-buscar"
                        visible: !vm.buscando
                        anchors.verticalCenter: campo.verticalCenter
                        icone: "avancar"
                        dica: Idioma.t("Buscar")
                        Accessible.name: Idioma.t("Buscar")
                        onClicked: vm.buscar()
                    }
                }
                TextoDaIaLocal {
                    objectName: "ia-local-erro-da-busca"
                    visible: vm.erroDaBusca !== ""
                    width: parent.width
                    text: vm.erroDaBusca
                    color: Tema.erro
                }
                TextoDaIaLocal {
                    objectName: "ia-local-nada-encontrado"
                    visible: vm.semResultados
                    width: parent.width
                    text: Idioma.t("Nada encontrado com esse nome.")
                    fraco: true
                }
                Repeater {
                    model: vm.resultados
                    LinhaVexora {
                        required property var modelData
                        objectName: "ia-local-resultado-" + modelData.id
                        width: parent ? parent.width : 0
                        Accessible.name: modelData.id + ", " + modelData.downloads
                        Accessible.onPressAction: clicked()
                        onClicked: vm.abrirRepositorio(modelData.id)
                        contentItem: Row {
                            spacing: 12
                            Icone { nome: "iaLocal"; cor: Tema.primaria; lado: 18; anchors.verticalCenter: parent.verticalCenter }
                            Column {
                                width: parent.width - 60
                                TextoDaIaLocal { width: parent.width; text: modelData.id; font.weight: Font.DemiBold; Accessible.ignored: true }
                                TextoDaIaLocal { width: parent.width; text: modelData.downloads; tamanho: 12; fraco: true; Accessible.ignored: true }
                            }
                            Text { text: "\u203A"; color: Tema.sobreSuperficieVariante; font.pixelSize: Tema.tamanho(18); anchors.verticalCenter: parent.verticalCenter; Accessible.ignored: true }
                        }
                    }
                }
            }

            CartaoDaIaLocal {
                id: cartaoDoCatalogo
                objectName: "ia-local-catalogo"
                icone: "brilho"
                titulo: Idioma.t("Catálogo")
                subtitulo: Idioma.t("Modelos de código aberto com licença livre, baixados direto do Hugging Face. O selo diz como cada um roda neste PC.")
                Column {
                    width: parent.width
                    RotuloDoFiltro { icone: "servidor"; texto: Idioma.t("Uso") }
                    Flow {
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: [["todos", "Todos"], ["cabem", "Rodam liso aqui"], ["leves", "Leves"],
                                    ["codigo", "Programação"], ["raciocinio", "Raciocínio"]]
                            Escolha {
                                required property var modelData
                                objectName: "ia-local-uso-" + modelData[0]
                                text: Idioma.t(modelData[1])
                                escolhida: vm.filtroDeUso === modelData[0]
                                onClicked: vm.definirUso(modelData[0])
                            }
                        }
                    }
                    Item { width: 1; height: 10 }
                    RotuloDoFiltro { icone: "uso"; texto: Idioma.t("Tamanho") }
                    Flow {
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: [["qualquer", "Qualquer"], ["pequeno", "Até 3 GB"], ["medio", "3 a 8 GB"], ["grande", "Mais de 8 GB"]]
                            Escolha {
                                required property var modelData
                                objectName: "ia-local-tamanho-" + modelData[0]
                                text: Idioma.t(modelData[1])
                                escolhida: vm.filtroDeTamanho === modelData[0]
                                onClicked: vm.definirTamanho(modelData[0])
                            }
                        }
                    }
                    Item { width: 1; height: 14 }
                    IndicadorDeEspera {
                        visible: vm.carregando
                        running: visible
                        anchors.horizontalCenter: parent.horizontalCenter
                        Accessible.name: Idioma.t("Carregando o catálogo")
                    }
                    TextoDaIaLocal {
                        objectName: "ia-local-nenhum-modelo"
                        visible: !vm.carregando && vm.quantas === 0
                        width: parent.width
                        text: Idioma.t("Nenhum modelo com esses filtros.")
                        fraco: true
                    }
                    Grid {
                        id: grade
                        objectName: "ia-local-grade"
                        width: parent.width
                        columns: width >= 1000 ? 3 : width >= 640 ? 2 : 1
                        columnSpacing: 12
                        rowSpacing: 12
                        readonly property real larguraDoCartao: (width - 12 * (columns - 1)) / columns
                        Repeater {
                            model: vm.linhas
                            Rectangle {
                                id: entrada
                                required property var dados
                                readonly property var modelData: dados
                                objectName: "ia-local-card-" + modelData.id
                                width: grade.larguraDoCartao
                                height: conteudo.implicitHeight + 28
                                radius: 14
                                color: Tema.superficie
                                border.color: Qt.rgba(Tema.contornoVariante.r, Tema.contornoVariante.g, Tema.contornoVariante.b, 0.7)
                                Column {
                                    id: conteudo
                                    x: 14
                                    y: 14
                                    width: parent.width - 28
                                    Item {
                                        width: parent.width
                                        height: Math.max(nomeDaEntrada.implicitHeight, seloDaEntrada.height)
                                        TextoDaIaLocal {
                                            id: nomeDaEntrada
                                            anchors { left: parent.left; right: seloDaEntrada.left; rightMargin: 8 }
                                            text: entrada.modelData.nome
                                            tamanho: 15
                                            negrito: true
                                        }
                                        SeloCabimento {
                                            id: seloDaEntrada
                                            anchors.right: parent.right
                                            veredito: entrada.modelData.veredito
                                        }
                                    }
                                    Item { width: 1; height: 4 }
                                    TextoDaIaLocal { width: parent.width; text: entrada.modelData.linha; tamanho: 12; fraco: true }
                                    Item { width: 1; height: 8 }
                                    TextoDaIaLocal { width: parent.width; text: entrada.modelData.descricao; lineHeight: 1.3 }
                                    Item { width: 1; height: 8; visible: entrada.modelData.selo !== "" }
                                    TextoDaIaLocal {
                                        visible: entrada.modelData.selo !== ""
                                        width: parent.width
                                        text: entrada.modelData.explicacao
                                        tamanho: 12
                                        fraco: true
                                    }
                                    TextoDaIaLocal {
                                        visible: entrada.modelData.selo !== "" && entrada.modelData.sugestao !== ""
                                        topPadding: 4
                                        width: parent.width
                                        text: entrada.modelData.sugestao
                                        tamanho: 12
                                        color: Tema.primaria
                                    }
                                    Item { width: 1; height: 10 }
                                    Item {
                                        width: parent.width
                                        height: Math.max(36, noPc.height, porcentagem.implicitHeight)
                                        Rectangle {
                                            id: noPc
                                            objectName: "ia-local-no-pc-" + entrada.modelData.id
                                            visible: entrada.modelData.noPc
                                            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                                            width: textoNoPc.implicitWidth + 20
                                            height: 28
                                            radius: 14
                                            color: Qt.rgba(0.086, 0.639, 0.29, 0.12)
                                            Accessible.role: Accessible.StaticText
                                            Accessible.name: Idioma.t("No seu PC")
                                            Label { id: textoNoPc; anchors.centerIn: parent; text: "\u2022 " + Idioma.t("No seu PC"); color: "#16A34A"; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12); Accessible.ignored: true }
                                        }
                                        TextoDaIaLocal {
                                            id: porcentagem
                                            objectName: "ia-local-porcentagem-" + entrada.modelData.id
                                            visible: !entrada.modelData.noPc && entrada.modelData.porcentagem !== ""
                                            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                                            text: entrada.modelData.porcentagem
                                            font.weight: Font.DemiBold
                                            Accessible.name: entrada.modelData.nome + ": " + text
                                        }
                                        Botao {
                                            objectName: "ia-local-baixar-" + entrada.modelData.id
                                            visible: !entrada.modelData.noPc && entrada.modelData.porcentagem === ""
                                            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                                            enabled: entrada.modelData.podeBaixar
                                            icone: "baixar"
                                            text: Idioma.t("Baixar")
                                            Accessible.name: Idioma.t("Baixar") + " " + entrada.modelData.nome
                                            onClicked: vm.baixarEntrada(entrada.modelData.id)
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    SobDemanda {
        id: dialogoDeLicenca
        sourceComponent: Component { DialogoDeLicencaIaLocal { catalogo: vm } }
    }
    SobDemanda {
        id: folhaDoRepositorio
        sourceComponent: Component { FolhaDoRepositorioIaLocal { catalogo: vm } }
    }
}
