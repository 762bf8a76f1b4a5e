import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Admin

// One account online: its mark, name and figures on one line when wide,
// two when narrow; opened, its calls, last signal, environments and
// languages. While masked, nothing on it names the account.
Rectangle {
    id: cartao
    property var dados: ({})
    property int lugar: 0
    property bool estaAberto: false
    property bool larga: true
    property bool mascarado: true
    signal alternar()
    objectName: "atividade-conta-" + lugar
    implicitHeight: coluna.implicitHeight + 20
    radius: Tema.raioDoCartao
    color: Tema.superficie
    border.color: Tema.contornoVariante

    function tomDoPlano(): string { return cartao.dados.tomPlano || "neutral" }

    Column {
        id: coluna
        x: 12
        y: 10
        width: parent.width - 24
        spacing: 8
        AbstractButton {
            id: cabeca
            objectName: "atividade-conta-" + cartao.lugar + "-abrir"
            width: parent.width
            implicitHeight: Math.max(marca.height, cartao.larga ? linhaLarga.implicitHeight : linhaEstreita.implicitHeight)
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.name: cartao.dados.nome || ""
            Accessible.description: [cartao.dados.plano, cartao.dados.duracao, (cartao.dados.aparelhos || "") + " " + Idioma.t("Aparelhos"),
                                     (cartao.dados.tokensHoje || "") + " " + Idioma.t("tokens hoje"),
                                     (cartao.dados.tokensPeriodo || "") + " " + Idioma.t("Tokens no período")].join(", ")
            Accessible.onPressAction: cabeca.clicked()
            onClicked: cartao.alternar()
            background: Rectangle {
                radius: 8
                color: cabeca.hovered ? Tema.pairar : "transparent"
            }
            // Children of the button itself: a content item would defer them.
            Item {
                anchors.fill: parent
                Rectangle {
                    id: marca
                    width: 28
                    height: 28
                    radius: 7
                    anchors.verticalCenter: parent.verticalCenter
                    color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.12)
                    Icone {
                        visible: cartao.mascarado
                        anchors.centerIn: parent
                        nome: "escudo"
                        cor: Tema.primaria
                        lado: 15
                    }
                    Label {
                        visible: !cartao.mascarado
                        anchors.centerIn: parent
                        text: cartao.dados.iniciais || ""
                        textFormat: Text.PlainText
                        color: Tema.primaria
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(11)
                        font.weight: Font.Black
                        Accessible.ignored: true
                    }
                }
                Row {
                    id: linhaLarga
                    visible: cartao.larga
                    anchors { left: marca.right; leftMargin: 8; right: parent.right; verticalCenter: parent.verticalCenter }
                    readonly property real parte: width / 12
                    Label {
                        width: linhaLarga.parte * 3
                        anchors.verticalCenter: parent.verticalCenter
                        text: cartao.dados.nome || ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13)
                        font.weight: Font.Bold
                        Accessible.ignored: true
                    }
                    Item {
                        width: linhaLarga.parte * 2
                        height: tagPlano.implicitHeight
                        anchors.verticalCenter: parent.verticalCenter
                        AdminStatusTag {
                            id: tagPlano
                            width: Math.min(implicitWidth, parent.width - 8)
                            texto: cartao.dados.plano || "—"
                            tom: cartao.tomDoPlano()
                            icone: "estrela"
                            Accessible.ignored: true
                        }
                    }
                    Repeater {
                        model: [[cartao.dados.duracao, 2], [cartao.dados.aparelhos, 1], [cartao.dados.tokensHoje, 2], [cartao.dados.tokensPeriodo, 2]]
                        delegate: Label {
                            required property var modelData
                            width: linhaLarga.parte * modelData[1] // qmllint disable unqualified
                            height: linhaLarga.height // qmllint disable unqualified
                            verticalAlignment: Text.AlignVCenter
                            text: modelData[0] || ""
                            elide: Text.ElideRight
                            color: Tema.sobreSuperficie
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(12.5)
                            Accessible.ignored: true
                        }
                    }
                }
                Column {
                    id: linhaEstreita
                    visible: !cartao.larga
                    anchors { left: marca.right; leftMargin: 8; right: parent.right; verticalCenter: parent.verticalCenter }
                    spacing: 4
                    Label {
                        width: parent.width
                        text: cartao.dados.nome || ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13)
                        font.weight: Font.Bold
                        Accessible.ignored: true
                    }
                    Flow {
                        width: parent.width
                        spacing: 6
                        AdminStatusTag { texto: cartao.dados.plano || "—"; tom: cartao.tomDoPlano(); icone: "estrela"; Accessible.ignored: true }
                        AdminStatusTag { texto: cartao.dados.duracao || ""; tom: "success"; icone: "relogio"; Accessible.ignored: true }
                        AdminStatusTag { texto: (cartao.dados.tokensHoje || "") + " " + Idioma.t("tokens hoje"); icone: "\u2261"; Accessible.ignored: true }
                    }
                }
            }
        }
        Rectangle {
            visible: cartao.estaAberto
            width: parent.width
            height: 1
            color: Tema.contornoVariante
        }
        Flow {
            objectName: "atividade-conta-" + cartao.lugar + "-detalhes"
            visible: cartao.estaAberto
            width: parent.width
            spacing: 6
            AdminStatusTag { texto: cartao.dados.chamadas || ""; icone: "raio" }
            AdminStatusTag { texto: cartao.dados.sinal || ""; tom: "success"; icone: "\u2248" }
            Repeater {
                model: cartao.estaAberto ? cartao.dados.ambientes : []
                delegate: AdminStatusTag {
                    required property var modelData
                    texto: modelData.rotulo
                    tom: "success"
                    icone: modelData.icone
                }
            }
            Repeater {
                model: cartao.estaAberto ? cartao.dados.linguagens : []
                delegate: AdminStatusTag {
                    required property string modelData
                    texto: modelData
                    tom: "brand"
                    icone: "codigo"
                }
            }
        }
    }
}
