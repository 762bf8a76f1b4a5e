import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Admin
import Vexora.Mensagem

// One ranking of live activity: the first five lines, then lines 6 to 20
// behind "Ver ranking completo", whose title counts every line. The bars
// measure against the largest value of all lines, at least 1.
Rectangle {
    id: cartao
    property var linhas: []
    property int total: 0
    property bool comMarca: false
    property bool completo: false
    readonly property bool vazio: linhas.length === 0
    implicitHeight: vazio ? semDados.implicitHeight : coluna.implicitHeight + 20
    radius: Tema.raioDoCartao
    color: vazio ? "transparent" : Tema.superficie
    border.color: vazio ? "transparent" : Tema.contornoVariante

    AdminEmptyState {
        id: semDados
        visible: cartao.vazio
        width: parent.width
        icone: "estrela"
        titulo: Idioma.t("Ainda não há dados neste período")
    }

    component Linha: Item {
        id: linha
        property var dados: ({})
        implicitHeight: Math.max(28, textos.implicitHeight)
        Accessible.role: Accessible.ListItem
        Accessible.name: "#" + (dados.posicao || 0) + " " + (dados.etiqueta || "") + ", " + (dados.texto || "") + ", " + (dados.detalhes || "")
        Label {
            id: posicao
            width: 30
            anchors.verticalCenter: parent.verticalCenter
            text: "#" + (linha.dados.posicao || 0)
            color: (linha.dados.posicao || 0) <= 3 ? Tema.primaria : Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(11.5)
            font.weight: Font.Black
            Accessible.ignored: true
        }
        MarcaDoProvedor {
            id: marcaDoModelo
            visible: cartao.comMarca // qmllint disable unqualified
            anchors { left: posicao.right; verticalCenter: parent.verticalCenter }
            nome: linha.dados.marca || "generico"
            tamanho: 28
            Accessible.ignored: true
        }
        Rectangle {
            visible: !cartao.comMarca // qmllint disable unqualified
            anchors { left: posicao.right; verticalCenter: parent.verticalCenter }
            width: 28
            height: 28
            radius: 7
            color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.10)
            Label {
                anchors.centerIn: parent
                text: "</>"
                color: Tema.primaria
                font.family: Tema.mono
                font.pixelSize: Tema.tamanho(10)
                Accessible.ignored: true
            }
        }
        Column {
            id: textos
            anchors { left: posicao.right; leftMargin: 36; right: parent.right; verticalCenter: parent.verticalCenter }
            spacing: 3
            Item {
                width: parent.width
                implicitHeight: nome.implicitHeight
                Label {
                    id: nome
                    anchors { left: parent.left; right: valor.left; rightMargin: 8 }
                    text: linha.dados.etiqueta || ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    font.weight: Font.Bold
                    Accessible.ignored: true
                }
                Label {
                    id: valor
                    anchors.right: parent.right
                    text: linha.dados.texto || ""
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12.5)
                    Accessible.ignored: true
                }
            }
            Rectangle {
                width: parent.width
                height: 6
                radius: 3
                color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.12)
                Rectangle {
                    width: parent.width * (linha.dados.fracao || 0)
                    height: parent.height
                    radius: 3
                    color: Tema.primaria
                }
            }
            Label {
                width: parent.width
                text: linha.dados.detalhes || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11)
                Accessible.ignored: true
            }
        }
    }

    Column {
        id: coluna
        visible: !cartao.vazio
        x: 12
        y: 10
        width: parent.width - 24
        spacing: 10
        Repeater {
            model: cartao.linhas.slice(0, 5)
            delegate: Linha {
                required property var modelData
                required property int index
                objectName: cartao.objectName + "-linha-" + (index + 1) // qmllint disable unqualified
                width: coluna.width // qmllint disable unqualified
                dados: modelData
            }
        }
        Botao {
            objectName: cartao.objectName + "-completo"
            visible: cartao.linhas.length > 5
            checkable: true
            checked: cartao.completo
            text: Idioma.t("Ver ranking completo") + " · " + cartao.total
            Accessible.name: Idioma.t("Ver ranking completo") + " · " + cartao.total
            onClicked: { cartao.completo = !cartao.completo; checked = Qt.binding(() => cartao.completo) }
        }
        Repeater {
            model: cartao.completo ? cartao.linhas.slice(5, 20) : []
            delegate: Linha {
                required property var modelData
                required property int index
                objectName: cartao.objectName + "-linha-" + (index + 6) // qmllint disable unqualified
                width: coluna.width // qmllint disable unqualified
                dados: modelData
            }
        }
    }
}
