import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Ssh

// One connection's card: its state, who holds it, the last failure or
// connection, its actions and the conversations made on it.
Rectangle {
    id: cartao
    // Empty until the list gives the card its row.
    property var dados: ({ nome: "", endereco: "", estado: "", quem: "", linha: "", conversas: [], tituloDasConversas: "" })
    property int indice: -1
    property ListaDeConexoes estado: null
    property bool conversasAbertas: false
    objectName: "conexao-" + indice
    readonly property color cor: dados.tom === "verde" ? "#16A34A" : dados.tom === "ambar" ? "#D97706" : Tema.erro
    readonly property bool vivo: dados.tom === "verde"
    implicitHeight: coluna.implicitHeight + 28
    radius: Tema.raioDoCartao
    color: Tema.superficie
    border.width: 1
    border.color: vivo ? Qt.rgba(cor.r, cor.g, cor.b, 0.45) : Qt.rgba(Tema.contornoVariante.r, Tema.contornoVariante.g, Tema.contornoVariante.b, 0.7)
    Accessible.role: Accessible.Grouping
    Accessible.name: dados.nome + ", " + dados.estado + ", " + dados.quem

    component Pastilha: Rectangle {
        id: pastilha
        property string texto
        property color tinta: Tema.sobreSuperficieVariante
        property bool cheia: false
        implicitWidth: rotulo.implicitWidth + 16
        implicitHeight: rotulo.implicitHeight + 6
        radius: height / 2
        color: cheia ? Qt.rgba(tinta.r, tinta.g, tinta.b, 0.13) : "transparent"
        border.width: cheia ? 0 : 1
        border.color: Tema.contornoVariante
        Label {
            id: rotulo
            anchors.centerIn: parent
            text: pastilha.texto
            color: pastilha.cheia ? pastilha.tinta : Tema.sobreSuperficieVariante
            font.pixelSize: Tema.tamanho(11)
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    ColumnLayout {
        id: coluna
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 14 }
        spacing: 10
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                width: 44
                height: 44
                radius: 12
                color: Qt.rgba(cartao.cor.r, cartao.cor.g, cartao.cor.b, 0.12)
                Icone {
                    anchors.centerIn: parent
                    nome: cartao.dados.nuvem ? "nuvem" : "servidor"
                    cor: cartao.cor
                    lado: 20
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    font.family: Tema.familia
                    objectName: "conexao-nome"
                    Layout.fillWidth: true
                    text: cartao.dados.nome
                    font.bold: true
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    color: Tema.sobreSuperficie
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Label {
                    objectName: "conexao-endereco"
                    Layout.fillWidth: true
                    text: cartao.dados.endereco
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    color: Tema.sobreSuperficieVariante
                    font.pixelSize: Tema.tamanho(12)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            BotaoDeFerramenta {
                id: mais
                objectName: "conexao-mais-" + cartao.indice
                icone: "mais"
                dica: Idioma.t("Mais")
                Accessible.name: Idioma.t("Mais") + ", " + cartao.dados.nome
                onClicked: {
                    menu.itens = cartao.dados.menu
                    menu.abrirEm(mais, 0, mais.height)
                }
            }
        }
        Flow {
            Layout.fillWidth: true
            spacing: 6
            Pastilha { objectName: "conexao-estado"; texto: cartao.dados.estado; tinta: cartao.cor; cheia: true }
            Pastilha { objectName: "conexao-quem"; texto: cartao.dados.quem }
        }
        Label {
            objectName: "conexao-linha"
            visible: cartao.dados.linha !== ""
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: cartao.dados.linha
            color: cartao.dados.falhou ? Tema.erro : Tema.sobreSuperficieVariante
            font.pixelSize: Tema.tamanho(12)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        RowLayout {
            spacing: 8
            Botao {
                objectName: "conexao-principal-" + cartao.indice
                highlighted: true
                enabled: !cartao.dados.conectando
                text: cartao.dados.rotuloPrincipal
                Accessible.name: text + ", " + cartao.dados.nome
                onClicked: cartao.estado.principal(cartao.indice)
            }
            Botao {
                objectName: "conexao-desconectar-" + cartao.indice
                visible: cartao.dados.conectado === true
                text: Idioma.t("Desconectar")
                Accessible.name: text + ", " + cartao.dados.nome
                onClicked: cartao.estado.desconectar(cartao.indice)
            }
        }
        Label {
            visible: cartao.dados.conversas.length === 0
            text: Idioma.t("Nenhuma conversa nesta conexão ainda.")
            color: Tema.sobreSuperficieVariante
            font.pixelSize: Tema.tamanho(12)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Botao {
            objectName: "conexao-conversas-" + cartao.indice
            visible: cartao.dados.conversas.length > 0
            flat: true
            leftPadding: 0
            icone: cartao.conversasAbertas ? "aberto" : "fechado"
            text: cartao.dados.tituloDasConversas
            Accessible.name: cartao.dados.tituloDasConversas
            Accessible.role: Accessible.ButtonMenu
            onClicked: cartao.conversasAbertas = !cartao.conversasAbertas
        }
        Repeater {
            model: cartao.conversasAbertas ? cartao.dados.conversas : []
            LinhaVexora {
                id: linhaDaConversa
                required property var modelData
                required property int index
                objectName: "conexao-conversa-" + index
                Layout.fillWidth: true
                text: modelData.titulo
                contentItem: Row {
                    spacing: 8
                    Icone { anchors.verticalCenter: parent.verticalCenter; nome: "balao"; cor: Tema.sobreSuperficieVariante; lado: 15 }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: linhaDaConversa.availableWidth - 23
                        text: linhaDaConversa.text
                        font: linhaDaConversa.font
                        color: Tema.sobreSuperficie
                        elide: Text.ElideRight
                        Accessible.ignored: true
                    }
                }
                Accessible.name: modelData.titulo
                Accessible.onPressAction: clicked()
                onClicked: cartao.estado.abrirConversa(modelData.id)
            }
        }
    }

    MenuNoPonteiro {
        id: menu
        objectName: "conexao-menu-" + cartao.indice
        onEscolhido: (valor) => cartao.estado.acao(cartao.indice, valor)
    }
}
