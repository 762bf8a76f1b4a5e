import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Admin

// `FichaContaAdmin`: the header (`_cabecalho`) over six tabs. It reads the
// record's state and hands every action back to it.
Item {
    id: ficha
    objectName: "FichaContaAdmin"
    property FichaContaAdminState estado: null
    signal fechar()
    signal acao(string id)
    signal barra(string texto)
    readonly property var _cab: estado ? estado.cabecalho : ({})
    implicitHeight: Math.max(420, Math.min(820, (Window.height || 820) * 0.91))

    // An action is an event of the account's history: its page is asked
    // again once the detail came back.
    Connections {
        target: ficha.estado
        function onDetalheMudou() { abaHistorico.estado.carregar() }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: cabecalho.implicitHeight + 24
            color: Tema.superficie
            Item {
                id: cabecalho
                x: 16
                y: 12
                width: parent.width - 32
                implicitHeight: Math.max(54, identidade.implicitHeight)
                Rectangle {
                    id: avatar
                    width: 54
                    height: 54
                    radius: 27
                    color: "#DBEAFE"
                    clip: true
                    Label {
                        anchors.centerIn: parent
                        visible: (ficha._cab.foto || "") === ""
                        text: ficha._cab.letra || "?"
                        color: "#1E3A8A"
                        font.pixelSize: 22
                        font.weight: Font.Bold
                        Accessible.ignored: true
                    }
                    Image {
                        anchors.fill: parent
                        visible: source !== ""
                        source: ficha._cab.foto || ""
                        sourceSize.width: 108
                        sourceSize.height: 108
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        Accessible.ignored: true
                    }
                }
                Column {
                    id: identidade
                    x: 66
                    width: parent.width - 66 - fecharBotao.width - 8
                    spacing: 4
                    Text {
                        objectName: "ficha-nome"
                        width: parent.width
                        text: ficha._cab.nome || ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(20)
                        font.weight: Font.Bold
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    TextEdit {
                        width: parent.width
                        text: ficha._cab.email || ""
                        readOnly: true
                        selectByMouse: true
                        activeFocusOnPress: false
                        textFormat: TextEdit.PlainText
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13)
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Flow {
                        width: parent.width
                        spacing: 6
                        Repeater {
                            model: ficha._cab.selos || []
                            delegate: Rectangle {
                                id: selo
                                required property var modelData
                                objectName: "ficha-selo"
                                readonly property color _cor: modelData.perigo ? Tema.erro : Tema.primaria
                                radius: height / 2
                                color: Qt.rgba(_cor.r, _cor.g, _cor.b, 0.12)
                                width: seloLinha.implicitWidth + 16
                                height: seloLinha.implicitHeight + 6
                                Accessible.role: Accessible.StaticText
                                Accessible.name: modelData.texto
                                Row {
                                    id: seloLinha
                                    anchors.centerIn: parent
                                    spacing: 4
                                    MarcaAdmin {
                                        visible: (selo.modelData.icone || "") !== ""
                                        anchors.verticalCenter: parent.verticalCenter
                                        icone: selo.modelData.icone || ""
                                        cor: selo._cor
                                        lado: 12
                                    }
                                    Label {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: selo.modelData.texto
                                        textFormat: Text.PlainText
                                        color: selo._cor
                                        font.family: Tema.familia
                                        font.pixelSize: Tema.tamanho(11)
                                        font.weight: Font.Bold
                                        Accessible.ignored: true
                                    }
                                }
                            }
                        }
                    }
                }
                BotaoDeFerramenta {
                    id: fecharBotao
                    objectName: "ficha-fechar"
                    anchors.right: parent.right
                    icone: "fechar"
                    dica: Idioma.t("Fechar")
                    Accessible.name: dica
                    onClicked: ficha.fechar()
                }
            }
        }
        BarraDeAbas {
            id: abas
            objectName: "ficha-abas"
            Layout.fillWidth: true
            Accessible.role: Accessible.PageTabList
            Repeater {
                model: ["Resumo", "Uso", "Conversas", "Faturas", "Histórico", "Ações"]
                delegate: AbaVexora {
                    required property var modelData
                    required property int index
                    objectName: "ficha-aba-" + index
                    text: Idioma.t(modelData)
                    Accessible.name: Idioma.t(modelData)
                    Accessible.role: Accessible.PageTab
                    width: implicitWidth
                }
            }
        }
        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: abas.currentIndex
            ListaDaFicha { itens: ficha.estado ? ficha.estado.resumo : []; objectName: "ficha-resumo" }
            ListaDaFicha { itens: ficha.estado ? ficha.estado.uso : []; objectName: "ficha-uso" }
            AbaPaginadaAdmin {
                tipo: "conversas"
                contaId: ficha.estado ? ficha.estado.contaId : ""
                resumoInicial: ficha.estado ? ficha.estado.resumoConversas : ({})
                onBarra: (t) => ficha.barra(t)
            }
            AbaPaginadaAdmin {
                tipo: "faturas"
                contaId: ficha.estado ? ficha.estado.contaId : ""
                onBarra: (t) => ficha.barra(t)
            }
            AbaPaginadaAdmin {
                id: abaHistorico
                tipo: "historico"
                contaId: ficha.estado ? ficha.estado.contaId : ""
                onBarra: (t) => ficha.barra(t)
            }
            ListaDaFicha {
                itens: ficha.estado ? ficha.estado.acoes : []
                objectName: "ficha-acoes"
                onAcao: (id) => ficha.acao(id)
            }
        }
    }
}
