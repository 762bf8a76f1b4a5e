import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Zade

// How much the model reasons before answering: the level in words, the
// model it applies to, "Restaurar padrão" and a stepped slider. A drag only
// previews; the level under the thumb is applied once, on release.
Rectangle {
    id: cartao
    objectName: "seletor-secao-raciocinio"
    property ZadePageState estado
    property var niveis: []
    property string nivelAtual: ""
    property string nivelPadrao: ""
    property string rotuloDoModelo: ""
    signal nivelEscolhido(string nivel)
    signal linhaDoModelo()

    property bool arrastando: false
    property int posicao: 0
    readonly property int indiceAtual: Math.max(0, niveis.indexOf(nivelAtual))
    readonly property int indice: Math.max(0, Math.min(niveis.length - 1, arrastando ? posicao : indiceAtual))
    readonly property string nivel: niveis.length > 0 ? niveis[indice] : ""
    function maiuscula(t) { return t.length > 0 ? t.charAt(0).toUpperCase() + t.substring(1) : t }
    readonly property string titulo: estado ? maiuscula(estado.rotuloDoNivel(nivel)) : nivel
    readonly property string frase: estado ? estado.fraseDoNivel(nivel) : ""
    readonly property color destaque: nivel === "off" ? Tema.sobreSuperficieVariante : Tema.primaria

    function posicaoDe(v) { return Math.max(0, Math.min(niveis.length - 1, Math.round(v))) }

    width: parent ? parent.width : 340
    implicitHeight: coluna.implicitHeight + 20
    radius: 12
    color: Tema.superficieAlta
    Accessible.role: Accessible.Grouping
    Accessible.name: Idioma.t("Pensar")

    Column {
        id: coluna
        x: 12
        y: 10
        width: parent.width - 24
        spacing: 4
        Item {
            width: parent.width
            height: Math.max(topo.implicitHeight, restaurar.implicitHeight)
            Row {
                id: topo
                spacing: 8
                width: parent.width - restaurar.width - 8
                Icone {
                    nome: "raio"
                    cor: cartao.destaque
                    lado: 17
                    anchors.verticalCenter: parent.verticalCenter
                    Accessible.ignored: true
                }
                Column {
                    width: parent.width - 30
                    Label {
                        objectName: "nivel-de-esforco-selecionado"
                        text: cartao.titulo
                        color: cartao.destaque
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(14)
                        font.weight: Font.Bold
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    AbstractButton {
                        id: linhaModelo
                        objectName: "seletor-modelo-atual"
                        width: Math.min(parent.width, rotuloModelo.implicitWidth + 16)
                        height: rotuloModelo.implicitHeight + 2
                        Accessible.role: Accessible.Button
                        Accessible.name: cartao.rotuloDoModelo
                        Accessible.onPressAction: clicked()
                        onClicked: cartao.linhaDoModelo()
                        contentItem: Item {}
                        background: Rectangle { radius: 4; color: linhaModelo.visualFocus ? Tema.foco : "transparent" }
                        Label {
                            id: rotuloModelo
                            width: Math.min(implicitWidth, linhaModelo.parent.width - 16)
                            text: cartao.rotuloDoModelo + "  \u203A"
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                            color: Tema.sobreSuperficieVariante
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(11.5)
                        }
                    }
                }
            }
            BotaoDeFerramenta {
                id: restaurar
                objectName: "restaurar-esforco-padrao"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                icone: "desfazer"
                enabled: cartao.nivelAtual !== cartao.nivelPadrao
                dica: Idioma.t("Restaurar padrão")
                Accessible.name: Idioma.t("Restaurar padrão")
                onClicked: cartao.nivelEscolhido(cartao.nivelPadrao)
            }
        }
        Deslizante {
            id: deslizante
            objectName: "controle-deslizante-de-esforco"
            width: parent.width
            enabled: cartao.niveis.length >= 2
            from: 0
            to: Math.max(1, cartao.niveis.length - 1)
            stepSize: 1
            snapMode: Slider.SnapAlways
            Accessible.name: Idioma.t("Pensar")
            Accessible.description: cartao.titulo
            ToolTip.visible: hovered || pressed
            ToolTip.text: cartao.frase !== "" ? cartao.titulo + ": " + cartao.frase : cartao.titulo
            Component.onCompleted: value = cartao.indiceAtual
            Connections {
                target: cartao
                function onIndiceAtualChanged() { if (!deslizante.pressed) deslizante.value = cartao.indiceAtual }
            }
            onPressedChanged: {
                if (pressed) {
                    cartao.posicao = cartao.indice
                    cartao.arrastando = true
                    return
                }
                const p = cartao.posicaoDe(value)
                cartao.arrastando = false
                if (cartao.niveis.length >= 2 && cartao.niveis[p] !== cartao.nivelAtual) cartao.nivelEscolhido(cartao.niveis[p])
            }
            onMoved: {
                const p = cartao.posicaoDe(value)
                if (pressed) {
                    cartao.posicao = p
                    return
                }
                // The keyboard's arrows apply at once.
                if (cartao.niveis[p] !== cartao.nivelAtual) cartao.nivelEscolhido(cartao.niveis[p])
            }
        }
    }
}
