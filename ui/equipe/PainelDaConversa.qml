import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Equipe

// The data panel of one team room or direct chat: photo, name, subtitle,
// description, quick actions, the room's latest media, files and links, its
// people and the footer. It changes the photo and the description itself;
// every other action goes to the room menu's actions (`acao`).
PainelLateralDeDados {
    id: raiz
    property var sala: ({})
    // The room screen's state, for the media its messages hold.
    property QtObject estadoDaSala: null
    property PerguntasDaEquipe perguntas: null
    signal acao(string nome)
    signal aviso(string texto)
    signal mudou()

    readonly property var _d: tela.dados
    function atualizarMidias() { if (estadoDaSala) tela.usarMidiasDe(estadoDaSala) }
    onEstadoDaSalaChanged: atualizarMidias()
    Component.onCompleted: atualizarMidias()
    Connections {
        target: raiz.estadoDaSala
        ignoreUnknownSignals: true
        function onMudou() { raiz.atualizarMidias() }
    }

    PainelNaTela {
        id: tela
        sala: raiz.sala
        onAviso: (texto) => raiz.aviso(texto)
        onMudou: raiz.mudou()
    }

    titulo: _d.titulo || ""
    nome: _d.nome || ""
    subtitulo: _d.subtitulo || ""
    corDoSubtitulo: _d.subtituloVerde === true ? "#16A34A" : "transparent"
    descricao: _d.descricao || ""
    descricaoEditavel: _d.editavel === true
    mudaFoto: _d.editavel === true
    acoes: _d.acoes || []
    rodape: _d.rodape || []
    foto: Component {
        FotoDaPessoa {
            tamanho: 112
            nome: raiz._d.fotoNome || ""
            caminho: raiz._d.fotoCaminho || ""
            semente: raiz._d.fotoSemente || ""
            online: raiz._d.fotoOnline === true
            icone: raiz._d.fotoIcone || ""
        }
    }
    onAcaoTocada: (a) => raiz.acao(a.acao)
    onRodapeTocado: (a) => raiz.acao(a.acao)
    onMudarFoto: tela.mudarFoto()
    onEditarDescricao: {
        if (!raiz.perguntas) return
        raiz.perguntas.pedirTexto(tela.descricaoParaEditar(), Idioma.t("Descrição"), Idioma.t("Descrição"), function(t) {
            if (t !== null) tela.mudarDescricao(t)
        })
    }

    component Linha: LinhaDeBotao {
        id: linha
        property string icone: ""
        property string titulo: ""
        property string subtitulo: ""
        property bool destaque: false
        width: parent ? parent.width : 0
        leftPadding: 16
        background: Rectangle { color: linha.hovered || linha.visualFocus ? Tema.pairar : "transparent" }
        Accessible.name: subtitulo !== "" ? titulo + ", " + subtitulo : titulo
        contentItem: RowLayout {
            spacing: 12
            Icone { nome: linha.icone; lado: 18; cor: Tema.sobreSuperficieVariante }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    Layout.fillWidth: true
                    text: linha.titulo
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: linha.destaque ? Tema.primaria : Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    Accessible.ignored: true
                }
                Label {
                    visible: linha.subtitulo !== ""
                    text: linha.subtitulo
                    textFormat: Text.PlainText
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(11)
                    Accessible.ignored: true
                }
            }
        }
    }

    SecaoDoPainel {
        objectName: "painel-midias"
        titulo: Idioma.t("Mídia, arquivos e links")
        contagem: raiz._d.midiaTotal || 0
        Label {
            visible: (raiz._d.midiaTotal || 0) === 0
            leftPadding: 16
            bottomPadding: 8
            text: Idioma.t("Nada enviado ainda.")
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Flow {
            visible: (raiz._d.imagens || []).length > 0
            x: 16
            width: parent.width - 32
            spacing: 6
            bottomPadding: 6
            Repeater {
                model: raiz._d.imagens || []
                delegate: Rectangle {
                    id: miniatura
                    required property var modelData
                    objectName: "painel-miniatura-" + modelData.id
                    width: 74
                    height: 74
                    radius: 8
                    clip: true
                    color: Tema.superficieAlta
                    border.color: Tema.contornoVariante
                    Accessible.role: Accessible.Graphic
                    Accessible.name: modelData.nome
                    readonly property string _endereco: FotosDaEquipe.versao >= 0 ? FotosDaEquipe.miniatura(raiz.sala.id || "", modelData.id) : ""
                    Icone {
                        anchors.centerIn: parent
                        visible: imagem.status !== Image.Ready
                        nome: "imagem"
                        lado: 24
                        cor: Tema.sobreSuperficieVariante
                    }
                    Image {
                        id: imagem
                        objectName: "painel-miniatura-imagem"
                        anchors.fill: parent
                        anchors.margins: 1
                        source: miniatura._endereco
                        sourceSize.width: 148
                        sourceSize.height: 148
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        visible: status === Image.Ready
                    }
                }
            }
        }
        Repeater {
            model: raiz._d.arquivos || []
            delegate: Linha {
                required property var modelData
                objectName: "painel-arquivo-" + modelData.id
                icone: "arquivo"
                titulo: modelData.nome
                subtitulo: modelData.tamanho
            }
        }
        Repeater {
            model: raiz._d.links || []
            delegate: Linha {
                required property var modelData
                required property int index
                objectName: "painel-link-" + index
                icone: "elo"
                titulo: modelData
                destaque: true
                onClicked: tela.abrirLink(modelData)
            }
        }
    }

    SecaoDoPainel {
        objectName: "painel-pessoas"
        visible: raiz._d.temPessoas === true
        titulo: Idioma.t("Pessoas")
        contagem: raiz._d.contagemDePessoas !== undefined ? raiz._d.contagemDePessoas : -1
        textoDaAcao: raiz._d.acaoDasPessoas || ""
        chaveDaAcao: "painel-pessoas-ver"
        onAcaoTocada: raiz.acao("pessoas")
        Linha {
            objectName: "painel-adicionar-pessoas"
            visible: raiz._d.gerencia === true
            icone: "somar"
            titulo: Idioma.t("Adicionar pessoas")
            onClicked: raiz.acao("pessoas")
        }
        Repeater {
            model: raiz._d.pessoas || []
            delegate: LinhaVexora {
                id: pessoa
                required property var modelData
                objectName: "painel-pessoa-" + modelData.id
                width: parent ? parent.width : 0
                leftPadding: 16
                focusPolicy: Qt.NoFocus
                background: Item {}
                Accessible.role: Accessible.ListItem
                Accessible.name: modelData.titulo + (modelData.subtitulo !== "" ? ", " + modelData.subtitulo : "")
                contentItem: RowLayout {
                    spacing: 12
                    FotoDaPessoa { tamanho: 34; nome: pessoa.modelData.nome; caminho: pessoa.modelData.foto; semente: pessoa.modelData.id; online: pessoa.modelData.online }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label {
                            Layout.fillWidth: true
                            text: pessoa.modelData.titulo
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Tema.sobreSuperficie
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(13)
                            Accessible.ignored: true
                        }
                        Label {
                            visible: pessoa.modelData.subtitulo !== ""
                            text: pessoa.modelData.subtitulo
                            textFormat: Text.PlainText
                            color: Tema.sobreSuperficieVariante
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(11)
                            Accessible.ignored: true
                        }
                    }
                }
            }
        }
    }
}
