import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Admin

// One item of the record's "Resumo", "Uso" or "Ações": a title with its
// line, a metric grid (`_GradeMetricas`), a framed section of rows
// (`_Secao`, `_LinhaInfo`), a usage bar (`_IndicadorUso`), the token chart
// (`_GraficoTokens`), a model bar (`_BarraModelo`) or action rows
// (`_AcaoFicha`).
Column {
    id: item
    property var dados: ({})
    signal acao(string id)
    readonly property string tipo: dados.tipo || ""
    spacing: 8

    // Title and its line.
    Column {
        visible: item.tipo === "titulo"
        width: item.width
        topPadding: 6
        Text {
            text: item.dados.titulo || ""
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(17)
            font.weight: 800
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Label {
            width: parent.width
            wrapMode: Text.Wrap
            text: item.dados.subtitulo || ""
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12.5)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    // Metric tiles: 4 columns from 700, 2 from 390, else 1.
    Flow {
        id: grade
        visible: item.tipo === "metricas"
        width: item.width
        spacing: 10
        readonly property int colunas: width >= 700 ? 4 : width >= 390 ? 2 : 1
        Repeater {
            model: item.tipo === "metricas" ? item.dados.itens : []
            delegate: Rectangle {
                id: tile
                required property var modelData
                width: (grade.width - (grade.colunas - 1) * 10) / grade.colunas // qmllint disable unqualified
                height: 84
                radius: Tema.raioDoCartao
                color: Tema.superficieAlta
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.rotulo + ": " + modelData.valor
                Column {
                    anchors { fill: parent; margins: 10 }
                    spacing: 2
                    MarcaAdmin { icone: tile.modelData.icone; cor: Tema.primaria; lado: 16 }
                    Label {
                        width: parent.width
                        text: tile.modelData.valor
                        elide: Text.ElideRight
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(17)
                        font.weight: Font.Bold
                        Accessible.ignored: true
                    }
                    Label {
                        width: parent.width
                        text: tile.modelData.rotulo
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(11)
                        Accessible.ignored: true
                    }
                }
            }
        }
    }

    // A model list's caption and one bar of it (`_BarraModelo`).
    Text {
        visible: item.tipo === "legenda"
        topPadding: 6
        text: item.dados.titulo || ""
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.weight: Font.Bold
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Column {
        id: barra
        visible: item.tipo === "barra"
        width: item.width
        spacing: 4
        Accessible.role: Accessible.StaticText
        Accessible.name: (item.dados.nome || "") + ": " + (item.dados.valor || "")
        Item {
            width: parent.width
            implicitHeight: nomeBarra.implicitHeight
            Label { id: nomeBarra; width: parent.width - valorBarra.implicitWidth - 8; text: item.dados.nome || ""; textFormat: Text.PlainText; elide: Text.ElideRight; color: Tema.sobreSuperficie; font.family: Tema.familia; Accessible.ignored: true }
            Label { id: valorBarra; anchors.right: parent.right; text: item.dados.valor || ""; color: Tema.sobreSuperficieVariante; font.family: Tema.familia; Accessible.ignored: true }
        }
        Rectangle {
            width: parent.width
            height: 4
            radius: 2
            color: Tema.superficieAlta
            Rectangle { width: parent.width * (item.dados.fracao || 0); height: parent.height; radius: 2; color: Tema.primaria }
        }
    }

    // A usage bar.
    Column {
        visible: item.tipo === "cota"
        width: item.width
        spacing: 6
        Accessible.role: Accessible.ProgressBar
        Accessible.name: (item.dados.titulo || "") + ": " + (item.dados.texto || "")
        Item {
            width: parent.width
            implicitHeight: cotaTitulo.implicitHeight
            Label { id: cotaTitulo; text: item.dados.titulo || ""; color: Tema.sobreSuperficie; font.family: Tema.familia; font.weight: Font.DemiBold; Accessible.ignored: true }
            Label { anchors.right: parent.right; text: item.dados.texto || ""; color: Tema.sobreSuperficieVariante; font.family: Tema.familia; Accessible.ignored: true }
        }
        BarraDeProgresso {
            width: parent.width
            indeterminate: (item.dados.fracao === undefined ? 0 : item.dados.fracao) < 0
            value: Math.max(0, item.dados.fracao || 0)
            Accessible.ignored: true
        }
    }

    // A framed section: rows, model bars, the chart or the actions.
    Rectangle {
        visible: item.tipo === "secao" || item.tipo === "grafico" || item.tipo === "acoes"
        width: item.width
        height: visible ? secao.implicitHeight : 0
        radius: Tema.raioDoCartao
        color: "transparent"
        readonly property color _cor: item.dados.perigo ? Tema.erro : Tema.contornoVariante
        border.color: item.dados.perigo ? Qt.rgba(Tema.erro.r, Tema.erro.g, Tema.erro.b, 0.45) : Tema.contornoVariante
        Column {
            id: secao
            width: parent.width
            Row {
                padding: 12
                spacing: 8
                MarcaAdmin { icone: item.dados.icone || ""; cor: item.dados.perigo ? Tema.erro : Tema.primaria; lado: 16 }
                Text {
                    text: item.dados.titulo || ""
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.weight: Font.Bold
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
            }
            Rectangle { width: parent.width; height: 1; color: Tema.contornoVariante }
            Repeater {
                model: item.tipo === "secao" ? item.dados.linhas : []
                delegate: Item {
                    id: info
                    required property var modelData
                    required property int index
                    width: secao.width // qmllint disable unqualified
                    readonly property bool empilhada: width < 480
                    implicitHeight: (empilhada ? rotuloInfo.implicitHeight + valorInfo.implicitHeight + 2
                                               : Math.max(rotuloInfo.implicitHeight, valorInfo.implicitHeight)) + 20
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.rotulo + ": " + modelData.valor
                    Rectangle { visible: info.index > 0; x: 14; width: parent.width - 28; height: 1; color: Tema.contornoVariante }
                    Label {
                        id: rotuloInfo
                        x: 14
                        y: 10
                        width: info.empilhada ? parent.width - 28 : parent.width * 0.45
                        text: info.modelData.rotulo
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13)
                        Accessible.ignored: true
                    }
                    TextEdit {
                        id: valorInfo
                        x: info.empilhada ? 14 : parent.width * 0.45 + 14
                        y: info.empilhada ? 12 + rotuloInfo.implicitHeight : 10
                        width: info.empilhada ? parent.width - 28 : parent.width * 0.55 - 28
                        horizontalAlignment: info.empilhada ? Text.AlignLeft : Text.AlignRight
                        readOnly: true
                        selectByMouse: info.modelData.selecionavel
                        activeFocusOnPress: false
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        text: info.modelData.valor
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13)
                        Accessible.ignored: true
                    }
                }
            }
            // The token chart: one column per day, 112 high, drawn on one
            // canvas (a year of days is one item, not 365); the day labels
            // and their readable names only while they fit.
            Item {
                id: grafico
                visible: item.tipo === "grafico"
                x: 12
                width: secao.width - 24
                height: visible ? 112 + 28 : 0
                readonly property var dias: item.tipo === "grafico" ? item.dados.dias : []
                readonly property real coluna: width / Math.max(1, dias.length)
                readonly property int sob: pairar.hovered ? Math.floor(pairar.point.position.x / coluna) : -1
                Canvas {
                    id: tela
                    y: 8
                    width: parent.width
                    height: 112
                    onPaint: {
                        const ctx = getContext("2d")
                        ctx.reset()
                        ctx.fillStyle = Tema.primaria
                        const dias = grafico.dias, w = grafico.coluna
                        for (let i = 0; i < dias.length; ++i) {
                            const h = 112 * dias[i].fracao
                            ctx.fillRect(i * w + Math.max(0.5, w * 0.15), 112 - h, Math.max(1, w * 0.7), h)
                        }
                    }
                    Connections {
                        target: grafico
                        function onDiasChanged() { tela.requestPaint() }
                        function onWidthChanged() { tela.requestPaint() }
                    }
                    Connections {
                        target: Tema
                        function onEscuroChanged() { tela.requestPaint() }
                    }
                }
                Repeater {
                    model: grafico.dias.length <= 60 ? grafico.dias : []
                    delegate: Label {
                        id: dia
                        required property var modelData
                        required property int index
                        x: index * grafico.coluna // qmllint disable unqualified
                        y: 8 + 114
                        width: grafico.coluna // qmllint disable unqualified
                        horizontalAlignment: Text.AlignHCenter
                        text: modelData.rotulo
                        textFormat: Text.PlainText
                        color: Tema.sobreSuperficieVariante
                        font.pixelSize: Tema.tamanho(9)
                        Accessible.role: Accessible.StaticText
                        Accessible.name: modelData.dica
                    }
                }
                HoverHandler { id: pairar }
                ToolTip.visible: sob >= 0 && sob < dias.length
                ToolTip.text: sob >= 0 && sob < dias.length ? dias[sob].dica : ""
            }
            Repeater {
                model: item.tipo === "acoes" ? item.dados.acoes : []
                delegate: LinhaDeBotao {
                    id: acaoFicha
                    required property var modelData
                    required property int index
                    objectName: "admin-acao-" + modelData.id
                    width: secao.width // qmllint disable unqualified
                    readonly property color _cor: modelData.perigosa ? Tema.erro : Tema.primaria
                    Accessible.name: modelData.titulo
                    Accessible.description: modelData.descricao
                    onClicked: item.acao(acaoFicha.modelData.id) // qmllint disable unqualified
                    contentItem: Row {
                        spacing: 12
                        Rectangle {
                            width: 38
                            height: 38
                            radius: 10
                            color: Qt.rgba(acaoFicha._cor.r, acaoFicha._cor.g, acaoFicha._cor.b, 0.12)
                            MarcaAdmin { anchors.centerIn: parent; icone: acaoFicha.modelData.icone; cor: acaoFicha._cor; lado: 18 }
                        }
                        Column {
                            width: acaoFicha.availableWidth - 38 - 12 - 24
                            anchors.verticalCenter: parent.verticalCenter
                            Label { width: parent.width; text: acaoFicha.modelData.titulo; elide: Text.ElideRight; color: acaoFicha.modelData.perigosa ? Tema.erro : Tema.sobreSuperficie; font.family: Tema.familia; font.weight: Font.Bold; Accessible.ignored: true }
                            Label { width: parent.width; text: acaoFicha.modelData.descricao; wrapMode: Text.Wrap; color: Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12); Accessible.ignored: true }
                        }
                        Label { anchors.verticalCenter: parent.verticalCenter; text: "\u203A"; color: Tema.sobreSuperficieVariante; Accessible.ignored: true }
                    }
                    background: Rectangle {
                        color: acaoFicha.hovered ? Tema.pairar : "transparent"
                        Rectangle { visible: acaoFicha.index > 0; x: 14; width: parent.width - 28; height: 1; color: Tema.contornoVariante }
                    }
                }
            }
        }
    }
}
