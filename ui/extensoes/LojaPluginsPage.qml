import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Extensoes

// "Loja de plugins": the service's catalogue, each card installed through
// the review, or marked "instalado"; a manifest can also come by link.
Rectangle {
    id: pagina
    objectName: "LojaPluginsPage"
    color: Tema.fundo
    property AcoesDePluginsNaTela estado: AcoesDePluginsNaTela {}
    signal voltar()
    signal porLink()
    Keys.onEscapePressed: voltar()
    function focar() { botaoVoltar.forceActiveFocus() }

    Rectangle {
        id: barraDoTopo
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 48
        color: Tema.barraDoApp
        BotaoDeFerramenta {
            id: botaoVoltar
            objectName: "loja-voltar"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            icone: "voltar"
            font.pixelSize: Tema.tamanho(17)
            dica: Idioma.t("Voltar")
            Accessible.name: Idioma.t("Voltar")
            onClicked: pagina.voltar()
        }
        Text {
            anchors { left: botaoVoltar.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
            text: Idioma.t("Loja de plugins")
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(16)
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Row {
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            BotaoDeFerramenta {
                objectName: "loja-link"
                icone: "elo"
                dica: Idioma.t("Instalar por link")
                Accessible.name: Idioma.t("Instalar por link")
                onClicked: pagina.porLink()
            }
            BotaoDeFerramenta {
                objectName: "loja-atualizar"
                icone: "atualizar"
                dica: Idioma.t("Atualizar")
                Accessible.name: Idioma.t("Atualizar")
                onClicked: pagina.estado.carregarLoja()
            }
        }
    }

    IndicadorDeEspera {
        objectName: "loja-carregando"
        anchors.centerIn: parent
        visible: pagina.estado.carregandoLoja
        running: visible
        Accessible.name: Idioma.t("Carregando")
    }
    Flickable {
        anchors { left: parent.left; right: parent.right; top: barraDoTopo.bottom; bottom: parent.bottom }
        visible: !pagina.estado.carregandoLoja
        contentHeight: miolo.implicitHeight + 48
        clip: true
        ScrollBar.vertical: BarraDeRolagem {}
        Miolo {
            id: miolo
            larguraMaxima: 880
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 24 }
            implicitHeight: coluna.implicitHeight
            Column {
                id: coluna
                width: parent.width
                spacing: 10
                Rectangle {
                    objectName: "loja-erro"
                    visible: pagina.estado.erroDaLoja !== ""
                    width: parent.width
                    height: textosDoErro.implicitHeight + 24
                    radius: 12
                    color: Qt.rgba(Tema.erro.r, Tema.erro.g, Tema.erro.b, 0.12)
                    Column {
                        id: textosDoErro
                        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 14 }
                        spacing: 2
                        Texto { width: parent.width; text: Idioma.t("Não consegui abrir a loja"); negrito: true; color: Tema.erro }
                        Texto { objectName: "loja-erro-texto"; width: parent.width; text: pagina.estado.erroDaLoja; color: Tema.erro }
                    }
                }
                Column {
                    visible: pagina.estado.erroDaLoja === "" && pagina.estado.loja.length === 0
                    width: parent.width
                    spacing: 2
                    Texto { objectName: "loja-vazia"; width: parent.width; text: Idioma.t("Nenhum plugin publicado ainda."); negrito: true }
                    Texto { width: parent.width; text: Idioma.t("Você ainda pode instalar por link, no ícone acima."); fraco: true }
                }
                Repeater {
                    model: pagina.estado.loja
                    delegate: Rectangle {
                        id: cartao
                        required property var modelData
                        objectName: "loja-item-" + modelData.id
                        width: coluna.width
                        height: Math.max(60, textos.implicitHeight + 20)
                        radius: 12
                        color: Tema.superficie
                        border.color: Tema.contornoVariante
                        Icone {
                            id: peca
                            x: 14
                            anchors.verticalCenter: parent.verticalCenter
                            nome: "peca"
                            lado: 20
                            Accessible.ignored: true
                        }
                        Column {
                            id: textos
                            anchors { left: peca.right; leftMargin: 14; right: acao.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                            spacing: 2
                            Texto { width: parent.width; text: cartao.modelData.titulo; tamanho: 14; negrito: true }
                            Texto {
                                width: parent.width
                                text: cartao.modelData.subtitulo
                                fraco: true
                                tamanho: 12
                                maximumLineCount: 3
                                elide: Text.ElideRight
                            }
                        }
                        Item {
                            id: acao
                            anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
                            width: cartao.modelData.instalado ? selo.implicitWidth : instalar.implicitWidth
                            height: instalar.implicitHeight
                            Botao {
                                id: instalar
                                objectName: "loja-instalar-" + cartao.modelData.id
                                visible: !cartao.modelData.instalado
                                text: Idioma.t("Instalar")
                                Accessible.name: Idioma.t("Instalar") + " " + cartao.modelData.titulo
                                onClicked: pagina.estado.revisarDaLoja(cartao.modelData.id)
                            }
                            Etiqueta {
                                id: selo
                                objectName: "loja-instalado-" + cartao.modelData.id
                                visible: cartao.modelData.instalado
                                anchors.verticalCenter: parent.verticalCenter
                                texto: Idioma.t("instalado")
                            }
                        }
                    }
                }
            }
        }
    }
}
