import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum

// The drawing parts of the usage screen: each drawn from what it is given.
QtObject {
    component Secao: Label {
        Layout.fillWidth: true
        Layout.topMargin: 10
        color: Tema.sobreSuperficieVariante
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(11)
        font.weight: Font.Bold
        font.letterSpacing: 0.6
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    component Faixa: Rectangle {
        id: faixa
        property string icone: Icones.de("info")
        property color cor: Tema.primaria
        property string texto: ""
        Layout.fillWidth: true
        implicitHeight: linhaDaFaixa.implicitHeight + 20
        radius: 10
        color: Qt.rgba(cor.r, cor.g, cor.b, 0.12)
        Accessible.role: Accessible.StaticText
        Accessible.name: texto
        RowLayout {
            id: linhaDaFaixa
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
            spacing: 10
            Label { text: faixa.icone; color: faixa.cor; font.pixelSize: Tema.tamanho(16); Accessible.ignored: true }
            Label {
                Layout.fillWidth: true
                text: faixa.texto
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13)
                Accessible.ignored: true
            }
        }
    }

    component Caixa: Rectangle {
        id: caixa
        property string valor: ""
        property string rotulo: ""
        property color corDoValor: Tema.sobreSuperficie
        property color fundo: Tema.superficieAlta
        property bool centrado: false
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: colunaDaCaixa.implicitHeight + 24
        radius: 12
        color: fundo
        Accessible.role: Accessible.StaticText
        Accessible.name: valor + " " + rotulo
        Column {
            id: colunaDaCaixa
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 14 }
            spacing: 2
            Label {
                width: parent.width
                horizontalAlignment: caixa.centrado ? Text.AlignHCenter : Text.AlignLeft
                text: caixa.valor
                elide: Text.ElideRight
                color: caixa.corDoValor
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(22)
                font.weight: Font.Bold
            }
            Label {
                width: parent.width
                horizontalAlignment: caixa.centrado ? Text.AlignHCenter : Text.AlignLeft
                text: caixa.rotulo
                wrapMode: Text.Wrap
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11.5)
            }
        }
    }

    component Medidor: Rectangle {
        id: medidor
        // {titulo, nivel, fracao, valores, rodape, reinicia, detalhe}
        property var dados: ({})
        readonly property color corDoNivel: dados.nivel === "acima" ? Tema.erro : dados.nivel === "perto" ? "#B45309"
                                          : dados.nivel === "normal" ? "#16A34A" : "#2563EB"
        Layout.fillWidth: true
        implicitHeight: colunaDoMedidor.implicitHeight + 24
        radius: 12
        color: "transparent"
        border.color: Tema.contornoVariante
        Accessible.role: Accessible.ProgressBar
        Accessible.name: (dados.titulo || "") + ": " + (dados.valores || "")
        Accessible.description: [dados.rodape || "", dados.detalhe || "", dados.reinicia || ""].filter(t => t !== "").join(". ")
        ColumnLayout {
            id: colunaDoMedidor
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    text: medidor.dados.titulo || ""
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    font.weight: Font.DemiBold
                }
                Label {
                    objectName: "valoresDoMedidor"
                    text: medidor.dados.valores || ""
                    color: medidor.corDoNivel
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    font.weight: Font.Bold
                }
            }
            Rectangle {
                Layout.fillWidth: true
                height: 6
                radius: 3
                color: Tema.superficieAlta
                Rectangle {
                    width: parent.width * (medidor.dados.fracao || 0)
                    height: parent.height
                    radius: 3
                    color: medidor.corDoNivel
                    opacity: medidor.dados.nivel === "aberto" ? 0.35 : 1
                }
            }
            Label {
                objectName: "rodapeDoMedidor"
                text: medidor.dados.rodape || ""
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11.5)
            }
            Label {
                Layout.fillWidth: true
                visible: text !== ""
                text: medidor.dados.detalhe || ""
                wrapMode: Text.Wrap
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11.5)
            }
            Label {
                visible: text !== ""
                text: medidor.dados.reinicia || ""
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11.5)
            }
        }
    }

    component Marca: Rectangle {
        id: marca
        property string modelo: ""
        property real tamanho: 30
        readonly property var m: UsoPageState.marca(modelo)
        width: tamanho
        height: tamanho
        radius: tamanho * 0.28
        color: Qt.rgba(m.cor.r, m.cor.g, m.cor.b, 0.16)
        Label {
            anchors.centerIn: parent
            text: marca.m.brilho ? "\u2728" : marca.m.letras
            color: marca.m.cor
            font.family: Tema.familia
            font.pixelSize: marca.m.brilho ? marca.tamanho / 2 : marca.tamanho * 0.34
            font.weight: Font.Bold
            Accessible.ignored: true
        }
    }

    component LinhaDoRanking: RowLayout {
        id: ranking
        // {posicao, modelo, valor, detalhe, fatia}
        property var dados: ({})
        Layout.fillWidth: true
        spacing: 10
        Accessible.role: Accessible.ListItem
        Accessible.name: dados.posicao + ". " + dados.modelo + ": " + dados.valor
        Label {
            Layout.preferredWidth: 20
            text: ranking.dados.posicao
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(11)
            font.weight: Font.Bold
        }
        Marca { modelo: ranking.dados.modelo; tamanho: 34 }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            RowLayout {
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    text: ranking.dados.modelo
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    font.weight: Font.DemiBold
                }
                Label {
                    text: ranking.dados.valor
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                }
            }
            Rectangle {
                Layout.fillWidth: true
                height: 5
                radius: 2.5
                color: Tema.superficieAlta
                Rectangle {
                    width: parent.width * Math.max(0, Math.min(1, ranking.dados.fatia))
                    height: parent.height
                    radius: 2.5
                    color: Tema.primaria
                }
            }
            Label {
                Layout.fillWidth: true
                text: ranking.dados.detalhe
                wrapMode: Text.Wrap
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11)
            }
        }
    }

    component LinhaDeCusto: RowLayout {
        id: custo
        // {modelo, tokens, custo, cobrado}
        property var dados: ({})
        readonly property bool cobrado: dados.cobrado > 0
        Layout.fillWidth: true
        spacing: 10
        Accessible.role: Accessible.ListItem
        Accessible.name: dados.modelo + ": " + dados.custo
        Marca { modelo: custo.dados.modelo; tamanho: 30 }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            Label {
                Layout.fillWidth: true
                text: custo.dados.modelo
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13)
                font.weight: Font.DemiBold
            }
            Label {
                text: custo.dados.tokens + " tokens"
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11)
            }
        }
        Rectangle {
            implicitWidth: textoDoCusto.implicitWidth + 16
            implicitHeight: textoDoCusto.implicitHeight + 6
            radius: height / 2
            color: custo.cobrado ? Qt.rgba(0.70, 0.15, 0.12, 0.12)
                                 : Qt.rgba(Tema.sobreSuperficieVariante.r, Tema.sobreSuperficieVariante.g, Tema.sobreSuperficieVariante.b, 0.08)
            Label {
                id: textoDoCusto
                anchors.centerIn: parent
                text: custo.dados.custo
                color: custo.cobrado ? "#B3261E" : Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11.5)
            }
        }
    }

    component Grade: Rectangle {
        id: grade
        // [{icone, valor, rotulo}]
        property var itens: []
        readonly property var glifos: ({ "plano": "\u2605", "carteira": "\u25A4", "api": "\u2328" })
        Layout.fillWidth: true
        implicitHeight: colunaDaGrade.implicitHeight
        radius: 12
        color: "transparent"
        border.color: Tema.contornoVariante
        Column {
            id: colunaDaGrade
            width: parent.width
            Repeater {
                model: grade.itens
                delegate: Item {
                    id: linhaDaGrade
                    required property var modelData
                    required property int index
                    width: colunaDaGrade.width
                    height: 44
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.rotulo + ": " + modelData.valor
                    Rectangle { visible: linhaDaGrade.index > 0; width: parent.width; height: 1; color: Tema.contornoVariante }
                    RowLayout {
                        anchors { fill: parent; leftMargin: 14; rightMargin: 14 }
                        spacing: 10
                        Label { text: grade.glifos[linhaDaGrade.modelData.icone] || ""; color: Tema.primaria; Accessible.ignored: true }
                        Label {
                            text: linhaDaGrade.modelData.rotulo
                            color: Tema.sobreSuperficie
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(13)
                            font.weight: Font.DemiBold
                        }
                        Label {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignRight
                            text: linhaDaGrade.modelData.valor
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Tema.sobreSuperficie
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(13)
                        }
                    }
                }
            }
        }
    }

    component Nada: Label {
        text: Idioma.t("Nada ainda.")
        color: Tema.sobreSuperficieVariante
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(13)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
