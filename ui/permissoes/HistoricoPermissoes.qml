import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Permissoes

// The history tab: everything the gates decided and callers reported,
// newest first, searched, filtered and in pages of 20.
Item {
    id: aba
    objectName: "HistoricoPermissoes"
    function recarregar() { modelo.recarregar() }
    HistoricoDePermissoes { id: modelo }

    component Paginador: Row {
        spacing: 10
        Label {
            objectName: "faixaDoPaginador"
            anchors.verticalCenter: parent.verticalCenter
            text: modelo.primeiro + "–" + modelo.ultimo + " " + Idioma.t("de") + " " + modelo.total
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12)
        }
        BotaoDeFerramenta {
            objectName: "paginaAnterior"
            text: "‹"
            dica: Idioma.t("Anterior")
            Accessible.name: Idioma.t("Anterior")
            enabled: modelo.pagina > 0
            onClicked: modelo.anterior()
        }
        Label {
            objectName: "numeroDaPagina"
            anchors.verticalCenter: parent.verticalCenter
            text: Idioma.t("Página") + " " + (modelo.pagina + 1) + "/" + modelo.paginas
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12)
        }
        BotaoDeFerramenta {
            objectName: "proximaPagina"
            text: "›"
            dica: Idioma.t("Próxima")
            Accessible.name: Idioma.t("Próxima")
            enabled: modelo.pagina + 1 < modelo.paginas
            onClicked: modelo.proxima()
        }
    }

    AreaDeRolagem {
        id: rolagem
        anchors.fill: parent
        clip: true
        contentWidth: availableWidth
        Miolo {
            width: rolagem.availableWidth
            larguraMaxima: 900
            implicitHeight: coluna.implicitHeight + 48
            Column {
                id: coluna
                x: 24
                y: 24
                width: parent.width - 48
                spacing: 14

                Row {
                    width: parent.width
                    spacing: 12
                    Text {
                        text: Idioma.t("O que já foi feito")
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(16)
                        font.weight: Font.Bold
                        anchors.verticalCenter: parent.verticalCenter
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Botao {
                        objectName: "limparHistorico"
                        visible: !modelo.vazio
                        flat: true
                        text: Idioma.t("Limpar")
                        onClicked: modelo.limpar()
                    }
                }
                Label {
                    width: parent.width
                    text: Idioma.t("Todo comando que passou por aqui fica registrado, seu ou da IA. É como você confere depois o que aconteceu.")
                    wrapMode: Text.Wrap
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12)
                }
                Flow {
                    width: parent.width
                    spacing: 10
                    readonly property bool estreito: width < 620
                    CampoDeTexto {
                        id: busca
                        objectName: "buscaNoHistorico"
                        width: parent.estreito ? parent.width : 300
                        placeholderText: Idioma.t("Buscar no histórico")
                        placeholderTextColor: Tema.sobreSuperficieVariante
                        color: Tema.sobreSuperficie
                        Accessible.name: Idioma.t("Buscar no histórico")
                        text: modelo.busca
                        onTextEdited: modelo.busca = text
                        rightPadding: limparBusca.visible ? 36 : 8
                        BotaoDeFerramenta {
                            id: limparBusca
                            objectName: "limparBusca"
                            visible: busca.text !== ""
                            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                            icone: "fechar"
                            dica: Idioma.t("Limpar filtros")
                            Accessible.name: Idioma.t("Limpar filtros")
                            onClicked: modelo.busca = ""
                        }
                    }
                    ListaSuspensa {
                        id: portas
                        objectName: "filtroDePorta"
                        width: parent.estreito ? parent.width : 210
                        model: modelo.escolhasDePorta
                        textRole: "nome"
                        valueRole: "id"
                        Accessible.name: Idioma.t("Capacidade")
                        currentIndex: Math.max(0, indexOfValue(modelo.porta))
                        onActivated: modelo.porta = currentValue
                    }
                    Row {
                        Repeater {
                            model: [Idioma.t("Todos"), Idioma.t("Realizados"), Idioma.t("Bloqueados")]
                            delegate: Botao {
                                id: filtroBotao
                                required property string modelData
                                required property int index
                                objectName: "filtro_" + index
                                readonly property bool escolhido: modelo.filtro === index
                                text: modelData
                                Accessible.checkable: true
                                Accessible.checked: escolhido
                                contentItem: Label {
                                    text: filtroBotao.text
                                    color: filtroBotao.escolhido ? Tema.sobrePrimaria : Tema.sobreSuperficie
                                    font.family: Tema.familia
                                    font.pixelSize: Tema.tamanho(12)
                                    horizontalAlignment: Text.AlignHCenter
                                    Accessible.ignored: true
                                }
                                background: Rectangle {
                                    implicitWidth: 100
                                    implicitHeight: 34
                                    radius: 8
                                    color: filtroBotao.escolhido ? Tema.primaria : Tema.superficieAlta
                                    border.color: Tema.contornoVariante
                                }
                                onClicked: modelo.filtro = index
                            }
                        }
                    }
                }

                Paginador { objectName: "paginadorDeCima" }

                Label {
                    objectName: "nadaAinda"
                    visible: modelo.vazio
                    text: Idioma.t("Nada ainda.")
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                }
                Column {
                    visible: !modelo.vazio && modelo.total === 0
                    spacing: 8
                    Label {
                        objectName: "nenhumRegistro"
                        text: Idioma.t("Nenhum registro encontrado.")
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13)
                    }
                    Botao {
                        objectName: "limparFiltros"
                        text: Idioma.t("Limpar filtros")
                        onClicked: modelo.limparFiltros()
                    }
                }
                Repeater {
                    model: modelo.cartoes
                    delegate: Rectangle {
                        id: cartaoDoRegistro
                        required property var modelData
                        readonly property string pedido: modelData.pedido
                        readonly property string decisao: modelData.decisao
                        readonly property bool bloqueado: modelData.bloqueado
                        objectName: "cartaoDoHistorico"
                        width: coluna.width
                        height: cartao.implicitHeight + 20
                        radius: Tema.raioDoCartao
                        color: Tema.superficie
                        border.color: Tema.contornoVariante
                        Row {
                            id: cartao
                            x: 12
                            y: 10
                            spacing: 10
                            Item {
                                width: 18
                                height: 20
                                Icone {
                                    anchors.centerIn: parent
                                    nome: cartaoDoRegistro.bloqueado ? "bloqueio" : "certo"
                                    cor: cartaoDoRegistro.bloqueado ? Tema.erro : "#16A34A"
                                    lado: 16
                                }
                                Accessible.role: Accessible.StaticText
                                Accessible.name: cartaoDoRegistro.bloqueado ? Idioma.t("Bloqueados") : Idioma.t("Realizados")
                            }
                            Column {
                                spacing: 4
                                width: coluna.width - 60
                                TextEdit {
                                    width: parent.width
                                    text: cartaoDoRegistro.pedido
                                    textFormat: TextEdit.PlainText
                                    readOnly: true
                                    selectByMouse: true
                                    wrapMode: TextEdit.WrapAnywhere
                                    color: Tema.sobreSuperficie
                                    font.family: Tema.mono
                                    font.pixelSize: Tema.tamanho(13)
                                    Accessible.role: Accessible.StaticText
                                    Accessible.name: cartaoDoRegistro.pedido
                                }
                                Label {
                                    text: cartaoDoRegistro.modelData.nomeDaPorta + " · " + cartaoDoRegistro.decisao + " · " + cartaoDoRegistro.modelData.quando
                                    textFormat: Text.PlainText
                                    color: Tema.sobreSuperficieVariante
                                    font.family: Tema.familia
                                    font.pixelSize: Tema.tamanho(12)
                                }
                            }
                        }
                    }
                }
                Paginador {
                    objectName: "paginadorDeBaixo"
                    visible: modelo.total > 20
                }
            }
        }
    }
}
