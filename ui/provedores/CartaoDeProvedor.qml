import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Mensagem
import Vexora.Provedores

// One provider of the settings list: its brand, how it reaches its models,
// the active models, the tool's version for an official account, and
// "Configurar" (with a tap action) and "Atualizar modelos".
LinhaDeBotao {
    id: cartao
    property string perfilId: ""
    // With a tap action the card opens the provider page.
    property bool tocavel: false
    signal tocado()
    readonly property CartaoDeProvedorState vm: CartaoDeProvedorState { perfilId: cartao.perfilId }
    readonly property var cores: ({ "conectado": "#16A34A", "contaOficial": "#2563EB",
                                    "chavePropria": "#D97706", "local": "#64748B" })
    readonly property var icones: ({ "conectado": "certo", "contaOficial": "escudo",
                                     "chavePropria": "chave", "local": "computador" })
    objectName: "cartao-provedor-" + perfilId
    implicitHeight: corpo.implicitHeight + 28
    focusPolicy: tocavel ? Qt.StrongFocus : Qt.NoFocus
    hoverEnabled: tocavel
    Accessible.name: vm.titulo + ", " + vm.rotuloDoEstado + (vm.emUso ? ", " + Idioma.t("em uso") : "")
                     + ", " + vm.legenda
    onClicked: if (tocavel) tocado()
    background: Rectangle {
        radius: 14
        color: cartao.hovered ? Tema.pairar : Tema.superficie
        border.width: cartao.visualFocus ? 2 : 1
        border.color: cartao.visualFocus ? Tema.primaria : Tema.contornoVariante
    }
    contentItem: Item {}

    Column {
        id: corpo
        x: 14; y: 14
        width: parent.width - 28
        spacing: 10

        Item {
            width: parent.width
            height: Math.max(32, textos.implicitHeight)
            MarcaDoProvedor {
                id: marca
                nome: cartao.vm.marca
                tamanho: 32
                anchors.verticalCenter: parent.verticalCenter
                Accessible.ignored: true
            }
            Column {
                id: textos
                anchors { left: marca.right; leftMargin: 12; right: chevron.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                spacing: 4
                Label {
                    objectName: "provedor-titulo-" + cartao.perfilId
                    width: parent.width
                    text: cartao.vm.titulo
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(14.5)
                    font.weight: Font.DemiBold
                    Accessible.ignored: true
                }
                Row {
                    spacing: 6
                    SeloVexora {
                        objectName: "provedor-estado-" + cartao.perfilId
                        rotulo: cartao.vm.rotuloDoEstado
                        icone: cartao.icones[cartao.vm.estadoDoProvedor] || ""
                        cor: cartao.cores[cartao.vm.estadoDoProvedor] || Tema.primaria
                    }
                    SeloVexora {
                        objectName: "provedor-em-uso-" + cartao.perfilId
                        visible: cartao.vm.emUso
                        rotulo: Idioma.t("em uso")
                        icone: "certo"
                        cor: Tema.primaria
                    }
                }
            }
            Label {
                id: chevron
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                visible: cartao.tocavel
                width: cartao.tocavel ? implicitWidth : 0
                text: "\u203A"
                color: Tema.sobreSuperficieVariante
                font.pixelSize: Tema.tamanho(20)
                Accessible.ignored: true
            }
        }

        Label {
            objectName: "provedor-legenda-" + cartao.perfilId
            width: parent.width
            text: cartao.vm.legenda
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12)
        }
        Flow {
            objectName: "provedor-fichas-" + cartao.perfilId
            visible: cartao.vm.fichas.length > 0
            width: parent.width
            spacing: 6
            Repeater {
                model: cartao.vm.fichas
                delegate: Rectangle {
                    required property var modelData
                    objectName: "provedor-ficha-" + modelData.id
                    height: rotulo.implicitHeight + 8
                    width: Math.min(rotulo.implicitWidth + 18, corpo.width)
                    radius: height / 2
                    color: modelData.padrao ? Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.14) : Tema.superficieAlta
                    border.color: modelData.padrao ? Tema.primaria : "transparent"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.rotulo + (modelData.padrao ? ", " + Idioma.t("padrão") : "")
                    Label {
                        id: rotulo
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, corpo.width - 18)
                        text: (modelData.padrao ? "\u2022 " : "") + modelData.rotulo
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: modelData.padrao ? Tema.primaria : Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(12)
                        Accessible.ignored: true
                    }
                }
            }
            Rectangle {
                objectName: "provedor-alem-" + cartao.perfilId
                visible: cartao.vm.alem > 0
                height: mais.implicitHeight + 8
                width: mais.implicitWidth + 14
                radius: height / 2
                color: Tema.superficieAlta
                Accessible.role: Accessible.StaticText
                Accessible.name: mais.text
                Label {
                    id: mais
                    anchors.centerIn: parent
                    text: "+" + cartao.vm.alem
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12)
                    Accessible.ignored: true
                }
            }
        }

        BlocoDeVersaoDoProvedor {
            width: parent.width
            runtimeId: cartao.vm.runtimeId
            compacto: true
        }

        Label {
            objectName: "provedor-erro-modelos-" + cartao.perfilId
            visible: cartao.vm.erro !== ""
            width: parent.width
            text: cartao.vm.erro
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: Tema.erro
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12)
        }

        Row {
            anchors.right: parent.right
            spacing: 8
            Botao {
                objectName: "provedor-configurar-" + cartao.perfilId
                visible: cartao.tocavel
                flat: true
                text: Idioma.t("Configurar")
                onClicked: cartao.tocado()
            }
            Botao {
                objectName: "provedor-atualizar-" + cartao.perfilId
                enabled: !cartao.vm.ocupado
                flat: true
                text: Idioma.t("Atualizar modelos")
                onClicked: cartao.vm.atualizar()
                IndicadorDeEspera {
                    visible: cartao.vm.ocupado
                    running: visible
                    anchors { left: parent.left; leftMargin: -18; verticalCenter: parent.verticalCenter }
                    width: 18; height: 18
                    Accessible.ignored: true
                }
            }
        }
    }
}
