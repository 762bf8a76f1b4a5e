import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Config
import Vexora.Provedores

// One row of an inline section, drawn by its kind: a page to open, a
// switch, a row of choice chips, the theme, the text size, the language,
// the update status, a text to read or a web page outside.
Item {
    id: linha
    property string tipo: ""
    property string chave: ""
    property string titulo: ""
    property string subtitulo: ""
    property string icone: ""
    property string destino: ""
    property string preferencia: ""
    property var valor: null
    property var opcoes: []
    property string selo: ""
    property string endereco: ""
    // The site's documents open inside the program, on a page over the window.
    function abrirLegal() {
        const janela = linha.Window.window
        const c = Qt.createComponent("qrc:/qt/qml/Vexora/Conta/PaginaLegal.qml")
        const web = /^https?:\/\//i.test(linha.endereco)
        const p = web && janela && c.status === Component.Ready ? c.createObject(janela.contentItem) : null
        if (!p) {
            linha.estado.abrirEndereco(linha.endereco)
            return
        }
        p.closed.connect(() => p.destroy())
        p.abrir(linha.titulo, linha.endereco)
    }
    property SettingsPageState estado: null
    // A row that opens a page asks the hub.
    signal abrirPagina(string destino)

    implicitHeight: carga.implicitHeight
    Loader {
        id: carga
        width: linha.width
        sourceComponent: linha.tipo === "chave" ? interruptor
                       : linha.tipo === "segmentos" || linha.tipo === "tema" ? segmentos
                       : linha.tipo === "escala" ? escala
                       : linha.tipo === "idioma" ? idioma
                       : linha.tipo === "atualizacao" ? atualizacao
                       : linha.tipo === "info" ? leitura
                       : linha.tipo === "provedor" ? cartaoDoProvedor
                       : linha.tipo === "atualizar-provedores" ? atualizarProvedores
                       : abrir
    }

    // A provider profile as its card; the house provider opens nothing.
    Component {
        id: cartaoDoProvedor
        CartaoDeProvedor {
            perfilId: linha.valor
            tocavel: linha.destino !== ""
            onTocado: linha.abrirPagina(linha.destino)
        }
    }

    Component {
        id: atualizarProvedores
        LinhaAtualizarProvedores {}
    }

    // A page, a provider or a web page: the whole row is the button.
    Component {
        id: abrir
        LinhaDeBotao {
            id: botao
            objectName: linha.chave
            enabled: linha.tipo !== "provedor" || linha.destino !== ""
            implicitHeight: Math.max(56, textos.implicitHeight + 20)
            Accessible.name: linha.titulo + (linha.subtitulo !== "" ? ", " + linha.subtitulo : "")
                             + (linha.selo !== "" ? ", " + linha.selo : "")
            onClicked: {
                if (linha.tipo === "link") linha.abrirLegal()
                else if (linha.tipo === "comando") linha.estado.executar(linha.destino)
                else if (linha.destino !== "") linha.abrirPagina(linha.destino)
            }
            background: Rectangle {
                radius: 12
                color: botao.hovered ? Tema.pairar : Tema.superficie
                border.width: botao.visualFocus ? 2 : 1
                border.color: botao.visualFocus ? Tema.primaria : Tema.contornoVariante
            }
            contentItem: Item {}
            Rectangle {
                id: marca
                visible: linha.tipo === "conta"
                width: visible ? 40 : 0
                height: 40
                radius: 20
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                color: Tema.superficieAlta
                Label {
                    anchors.centerIn: parent
                    text: linha.icone
                    color: Tema.primaria
                    font.pixelSize: Tema.tamanho(17)
                    font.weight: Font.DemiBold
                    Accessible.ignored: true
                }
            }
            Column {
                id: textos
                anchors { left: marca.right; leftMargin: 14; right: fim.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
                spacing: 2
                Label {
                    width: parent.width
                    text: linha.titulo
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(14)
                    font.weight: Font.DemiBold
                    Accessible.ignored: true
                }
                Label {
                    visible: linha.subtitulo !== ""
                    width: parent.width
                    text: linha.subtitulo
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12)
                    Accessible.ignored: true
                }
            }
            Item {
                id: fim
                anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
                width: Math.max(seloDaLinha.visible ? seloDaLinha.width : 0, marcador.visible ? marcador.implicitWidth : linha.tipo === "link" ? 16 : 0)
                height: 24
                Rectangle {
                    id: seloDaLinha
                    visible: linha.selo !== ""
                    anchors.centerIn: parent
                    width: Math.max(24, numero.implicitWidth + 12)
                    height: 22
                    radius: 11
                    color: Tema.erro
                    Label {
                        id: numero
                        anchors.centerIn: parent
                        text: linha.selo
                        color: Tema.sobreErro
                        font.pixelSize: Tema.tamanho(11)
                        font.weight: Font.Bold
                        Accessible.ignored: true
                    }
                }
                Label {
                    id: marcador
                    visible: linha.selo === "" && botao.enabled && linha.tipo !== "link"
                    anchors.centerIn: parent
                    text: "\u203A"
                    color: Tema.sobreSuperficieVariante
                    font.pixelSize: Tema.tamanho(20)
                    Accessible.ignored: true
                }
                Icone {
                    visible: linha.selo === "" && botao.enabled && linha.tipo === "link"
                    anchors.centerIn: parent
                    nome: "abrirFora"
                    cor: Tema.sobreSuperficieVariante
                    lado: 16
                }
            }
        }
    }

    // A switch shows the stored value; after a turn it shows the stored
    // value again until the write is read back, so it never shows a value
    // that was not stored.
    Component {
        id: interruptor
        Rectangle {
            implicitHeight: Math.max(60, textosDaChave.implicitHeight + 24)
            radius: 12
            color: Tema.superficie
            border.color: Tema.contornoVariante
            Column {
                id: textosDaChave
                anchors { left: parent.left; leftMargin: 14; right: chaveDaLinha.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
                spacing: 2
                RotuloDoAjuste { width: parent.width; text: linha.titulo; tamanho: 14; negrito: true }
                RotuloDoAjuste { width: parent.width; text: linha.subtitulo; tamanho: 12; fraco: true }
            }
            Interruptor {
                id: chaveDaLinha
                objectName: linha.chave
                anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                checked: linha.valor === true
                Accessible.name: linha.titulo
                onToggled: {
                    linha.estado.alternar(linha.preferencia, checked)
                    checked = Qt.binding(() => linha.valor === true)
                }
            }
        }
    }

    // Choice chips: the selected one is the stored value; a tap on any chip,
    // the selected one too, stores its value.
    Component {
        id: segmentos
        Rectangle {
            objectName: linha.chave
            implicitHeight: colunaDosSegmentos.implicitHeight + 24
            radius: 12
            color: Tema.superficie
            border.color: Tema.contornoVariante
            Column {
                id: colunaDosSegmentos
                x: 14
                y: 12
                width: parent.width - 28
                spacing: 6
                RotuloDoAjuste { width: parent.width; text: linha.titulo; tamanho: 14; negrito: true }
                RotuloDoAjuste { width: parent.width; visible: text !== ""; text: linha.subtitulo; tamanho: 12; fraco: true }
                Flow {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: linha.opcoes
                        delegate: Botao {
                            id: ficha
                            required property var modelData
                            readonly property bool escolhida: modelData.valor === linha.valor
                            objectName: linha.chave + "-" + modelData.valor
                            text: modelData.rotulo
                            checkable: false
                            highlighted: escolhida
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(13)
                            leftPadding: 14
                            rightPadding: 14
                            Accessible.role: Accessible.RadioButton
                            Accessible.name: modelData.rotulo
                            Accessible.checkable: true
                            Accessible.checked: escolhida
                            onClicked: {
                                if (linha.tipo === "tema") linha.estado.escolherTema(modelData.valor)
                                else linha.estado.escolher(linha.preferencia, modelData.valor)
                            }
                            contentItem: Text {
                                text: ficha.text
                                font: ficha.font
                                color: ficha.escolhida ? Tema.sobrePrimaria : Tema.sobreSuperficie
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                            background: Rectangle {
                                implicitHeight: 32
                                radius: 16
                                color: ficha.escolhida ? Tema.primaria : ficha.hovered ? Tema.pairar : Tema.superficieAlta
                                border.width: ficha.visualFocus ? 2 : 0
                                border.color: Tema.sobreSuperficie
                            }
                        }
                    }
                }
            }
        }
    }

    // The text size: every step of a drag is stored and applied.
    Component {
        id: escala
        Rectangle {
            implicitHeight: colunaDaEscala.implicitHeight + 24
            radius: 12
            color: Tema.superficie
            border.color: Tema.contornoVariante
            Column {
                id: colunaDaEscala
                x: 14
                y: 12
                width: parent.width - 28
                spacing: 4
                RotuloDoAjuste {
                    width: parent.width
                    text: linha.titulo + "  " + deslizador.value.toFixed(2)
                    tamanho: 14
                    negrito: true
                }
                Deslizante {
                    id: deslizador
                    objectName: linha.chave
                    width: parent.width
                    from: 0.85
                    to: 1.4
                    stepSize: 0.05
                    snapMode: Slider.SnapAlways
                    value: Number(linha.valor)
                    Accessible.name: linha.titulo
                    onMoved: linha.estado.escolherEscala(value)
                }
            }
        }
    }

    Component {
        id: idioma
        Rectangle {
            implicitHeight: 64
            radius: 12
            color: Tema.superficie
            border.color: Tema.contornoVariante
            RotuloDoAjuste {
                anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
                text: linha.titulo
                tamanho: 14
                negrito: true
            }
            ListaSuspensa {
                id: lista
                objectName: linha.chave
                anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                width: 220
                model: linha.opcoes
                textRole: "rotulo"
                valueRole: "valor"
                currentIndex: {
                    const o = linha.opcoes
                    for (let i = 0; i < o.length; ++i)
                        if (o[i].valor === linha.valor) return i
                    return 0
                }
                Accessible.name: linha.titulo
                onActivated: linha.estado.escolherIdioma(currentValue)
            }
        }
    }

    // The update status: the check mark and "Você está em dia" while no
    // newer version is offered; with one, the alert mark and the button
    // that follows the updater's phase.
    Component {
        id: atualizacao
        Rectangle {
            id: cartaoDaAtualizacao
            readonly property var v: linha.valor || ({})
            readonly property bool nova: v.nova === true
            readonly property color cor: nova ? Tema.erro : "#16A34A"
            implicitHeight: 64
            radius: 12
            color: Tema.superficie
            border.color: Tema.contornoVariante
            Icone {
                id: certo
                anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                nome: cartaoDaAtualizacao.nova ? "aviso" : "certo"
                cor: cartaoDaAtualizacao.cor
                lado: 20
            }
            Column {
                anchors { left: certo.right; leftMargin: 14; right: procurar.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
                spacing: 2
                RotuloDoAjuste { width: parent.width; text: linha.titulo; tamanho: 14; negrito: true; color: cartaoDaAtualizacao.cor }
                RotuloDoAjuste { width: parent.width; text: linha.subtitulo; tamanho: 12; fraco: true }
            }
            Botao {
                id: procurar
                objectName: "ajustes-procurar-atualizacao"
                visible: cartaoDaAtualizacao.v.procurar === true
                width: visible ? implicitWidth : 0
                flat: !cartaoDaAtualizacao.nova
                highlighted: cartaoDaAtualizacao.nova
                enabled: !cartaoDaAtualizacao.nova || cartaoDaAtualizacao.v.ativo === true
                anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                text: cartaoDaAtualizacao.nova ? cartaoDaAtualizacao.v.botao : Idioma.t("Procurar")
                onClicked: linha.estado.procurarAtualizacao()
            }
        }
    }

    Component {
        id: leitura
        Rectangle {
            objectName: linha.chave
            implicitHeight: colunaDeLeitura.implicitHeight + 24
            radius: 12
            color: Tema.superficie
            border.color: Tema.contornoVariante
            Column {
                id: colunaDeLeitura
                x: 14
                y: 12
                width: parent.width - 28
                spacing: 2
                RotuloDoAjuste { width: parent.width; text: linha.titulo; tamanho: 14; negrito: true }
                RotuloDoAjuste { width: parent.width; text: linha.subtitulo; tamanho: 12; fraco: true }
            }
        }
    }
}
