import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Mensagem

// One file of a conversation's viewer: its tabs (when there are two or more
// and the file on screen is one), a header with the name, its path and
// copy, save and export, and a body chosen by the file's kind. A host gives
// `arquivo` (a map with "caminho", "nome" and optionally "mime", "id",
// "texto", "linha") and `conversaId`, and keys it by the file's identity.
Item {
    id: raiz
    property var arquivo: ({})
    property string conversaId
    readonly property alias modelo: modelo
    objectName: "visualizadorArquivo"
    clip: true
    ModeloDoVisualizador {
        id: modelo
        arquivo: raiz.arquivo
        conversaId: raiz.conversaId
        escuro: Tema.escuro
    }
    // Rebuilt on every change of the registry.
    property var abas: VisualizadoresDeArquivo.abasDe(raiz.conversaId)
    Connections {
        target: VisualizadoresDeArquivo
        function onMudou() { raiz.abas = VisualizadoresDeArquivo.abasDe(raiz.conversaId) }
    }
    readonly property bool mostrarAbas: abas.length >= 2 && abas.some(a => a.identidade === modelo.identidade)

    Column {
        id: topo
        width: parent.width
        AbasDeArquivos {
            visible: raiz.mostrarAbas
            width: parent.width
            height: visible ? 34 : 0
            abas: raiz.abas
            atual: modelo.identidade
            onSelecionar: function(identidade) { VisualizadoresDeArquivo.focarEm(identidade, raiz.conversaId) }
            onFechar: function(identidade) { VisualizadoresDeArquivo.fecharEm(identidade, raiz.conversaId) }
        }
        Rectangle {
            width: parent.width
            height: 52
            color: Tema.superficie
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Tema.contornoVariante }
            Row {
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 24
                spacing: 10
                Icone {
                    anchors.verticalCenter: parent.verticalCenter
                    nome: modelo.icone
                    cor: modelo.cor
                    lado: 18
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 30 - acoes.width - 20
                    spacing: 2
                    Text {
                        objectName: "visualizador-nome"
                        width: parent.width
                        text: modelo.nome
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: Tema.sobreSuperficie
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    CaminhoNavegavel {
                        objectName: "visualizador-caminho"
                        visible: modelo.trilha.length >= 2
                        width: parent.width
                        height: visible ? 17 : 0
                        segmentos: modelo.trilha
                    }
                    Text {
                        visible: modelo.trilha.length < 2
                        text: modelo.tipo
                        font.pixelSize: 11
                        color: Tema.sobreSuperficieVariante
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
                Row {
                    id: acoes
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    BotaoDeIcone { objectName: "visualizador-copiar"; enabled: !modelo.carregando; icone: "copiar"; rotulo: ServicosDaMensagem.t("Copiar conteúdo"); onClicked: modelo.copiar() }
                    BotaoDeIcone { objectName: "visualizador-baixar"; enabled: !modelo.carregando; icone: "baixar"; rotulo: ServicosDaMensagem.t("Baixar"); onClicked: modelo.baixar(raiz) }
                    BotaoDeIcone { objectName: "visualizador-exportar"; enabled: !modelo.carregando; icone: "nuvemSubir"; rotulo: ServicosDaMensagem.t("Exportar"); onClicked: modelo.exportar(raiz) }
                }
            }
        }
    }

    Loader {
        id: corpo
        objectName: "corpoDoVisualizador-" + modelo.corpo
        anchors { top: topo.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        sourceComponent: modelo.corpo === "carregando" ? carregando
            : modelo.corpo === "erro" ? falha
            : modelo.corpo === "imagem" ? imagem
            : modelo.corpo === "markdown" ? markdown
            : modelo.corpo === "planilha" ? planilha
            : modelo.corpo === "codigo" ? codigo
            : texto
    }

    Component { id: carregando; Item { IndicadorDeEspera { anchors.centerIn: parent; running: true } } }

    Component {
        id: falha
        Item {
            Column {
                anchors.centerIn: parent
                width: Math.min(parent.width - 40, 420)
                spacing: 8
                Icone { anchors.horizontalCenter: parent.horizontalCenter; nome: "bloqueio"; cor: Tema.erro; lado: 34 }
                Text {
                    objectName: "visualizador-falha"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: ServicosDaMensagem.t("Não consegui visualizar este arquivo")
                    font.bold: true
                    color: Tema.sobreSuperficie
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Text {
                    objectName: "visualizador-motivo"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: ServicosDaMensagem.t(modelo.erro)
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: Tema.sobreSuperficieVariante
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Botao {
                    objectName: "visualizador-tentarDeNovo"
                    anchors.horizontalCenter: parent.horizontalCenter
                    icone: "atualizar"
                    text: ServicosDaMensagem.t("Tentar novamente")
                    flat: true
                    Accessible.name: ServicosDaMensagem.t("Tentar novamente")
                    onClicked: modelo.carregar()
                }
            }
        }
    }

    Component {
        id: imagem
        Flickable {
            id: area
            clip: true
            contentWidth: Math.max(width, foto.width * foto.scale)
            contentHeight: Math.max(height, foto.height * foto.scale)
            Image {
                id: foto
                objectName: "visualizador-imagem"
                anchors.centerIn: parent
                width: Math.min(area.width, implicitWidth)
                height: Math.min(area.height, implicitHeight)
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                source: "file://" + modelo.arquivoLocal
                sourceSize.width: 4096
                sourceSize.height: 4096
                Accessible.role: Accessible.Graphic
                Accessible.name: modelo.nome
            }
            PinchHandler { target: foto; minimumScale: 0.5; maximumScale: 5 }
            WheelHandler {
                acceptedModifiers: Qt.ControlModifier
                onWheel: function(ev) { foto.scale = Math.max(0.5, Math.min(5, foto.scale * (ev.angleDelta.y > 0 ? 1.1 : 1 / 1.1))) }
            }
        }
    }

    Component {
        id: markdown
        Flickable {
            id: rolagemMd
            clip: true
            contentHeight: blocosMd.implicitHeight + 52
            ScrollBar.vertical: BarraDeRolagem {}
            BlocosMarkdown {
                id: blocosMd
                x: 18
                y: 16
                width: rolagemMd.width - 36
                blocos: modelo.blocos
                conversaId: raiz.conversaId
            }
        }
    }

    Component {
        id: planilha
        Item {
            Text {
                visible: modelo.planilha.vazia
                anchors.centerIn: parent
                text: ServicosDaMensagem.t("Planilha vazia")
                color: Tema.sobreSuperficieVariante
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Flickable {
                id: horizontal
                visible: !modelo.planilha.vazia
                anchors.fill: parent
                anchors.margins: 12
                anchors.bottomMargin: 28
                contentWidth: modelo.planilha.larguraTotal
                contentHeight: height
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ScrollBar.horizontal: BarraDeRolagem {}
                ListView {
                    objectName: "visualizador-planilha"
                    width: modelo.planilha.larguraTotal
                    height: horizontal.height
                    clip: true
                    model: modelo.planilha
                    ScrollBar.vertical: BarraDeRolagem {}
                    delegate: Row {
                        id: linhaDaPlanilha
                        required property var celulas
                        required property bool cabecalho
                        Repeater {
                            model: linhaDaPlanilha.celulas
                            delegate: Rectangle {
                                id: celula
                                required property string modelData
                                required property int index
                                width: modelo.planilha.larguras[index] || 88
                                height: textoDaCelula.implicitHeight + 14
                                color: linhaDaPlanilha.cabecalho ? Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.42 * 0.4) : "transparent"
                                border.color: Tema.contornoVariante
                                TextEdit {
                                    id: textoDaCelula
                                    x: 9; y: 7
                                    width: parent.width - 18
                                    readOnly: true
                                    selectByMouse: true
                                    textFormat: TextEdit.PlainText
                                    wrapMode: TextEdit.NoWrap
                                    clip: true
                                    text: celula.modelData
                                    font.pixelSize: 13
                                    font.weight: linhaDaPlanilha.cabecalho ? Font.DemiBold : Font.Normal
                                    color: Tema.sobreSuperficie
                                    Accessible.role: Accessible.StaticText
                                    Accessible.name: text
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: codigo
        ListView {
            id: linhas
            objectName: "visualizador-codigo"
            clip: true
            model: modelo.codigo.linhas
            ScrollBar.vertical: BarraDeRolagem {}
            readonly property real gutter: Math.max(3, String(count).length) * 8 + 16
            contentWidth: width
            Component.onCompleted: if (modelo.linha > 0) positionViewAtIndex(Math.min(count - 1, modelo.linha - 1), ListView.Center)
            delegate: Row {
                id: linhaDeCodigo
                required property string html
                required property int numero
                width: linhas.width
                Text {
                    width: linhas.gutter
                    horizontalAlignment: Text.AlignRight
                    rightPadding: 10
                    text: linhaDeCodigo.numero
                    font.family: Tema.mono
                    font.pixelSize: 13
                    color: linhaDeCodigo.numero === modelo.linha ? Tema.primaria : Tema.sobreSuperficieVariante
                    Accessible.ignored: true
                }
                Text {
                    width: linhas.width - linhas.gutter
                    text: linhaDeCodigo.html
                    textFormat: Text.RichText
                    wrapMode: Text.WrapAnywhere
                    font.family: Tema.mono
                    font.pixelSize: 13
                    color: Tema.sobreSuperficie
                }
            }
        }
    }

    Component {
        id: texto
        ListView {
            objectName: "visualizador-texto"
            clip: true
            model: modelo.linhasDeTexto
            topMargin: 16
            bottomMargin: 36
            ScrollBar.vertical: BarraDeRolagem {}
            delegate: TextEdit {
                id: pedaco
                required property string texto
                x: 18
                width: ListView.view ? ListView.view.width - 36 : 0
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                text: pedaco.texto
                font.pixelSize: 14
                color: Tema.sobreSuperficie
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
