import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Zade

// One titled section of the task card's body: lines with a tone each;
// a collapsible one shows its count and remembers being opened.
Column {
    id: secao
    property string titulo: ""
    // Each {texto, tom, icone, cor, dica}; `cor` a colour, "mudo", "erro" or nothing.
    property var linhas: []
    property bool recolhida: false
    property string identidade: ""
    property bool _aberta: EstadoDasSanfonas.aberta(identidade, !recolhida)
    objectName: "secao-" + titulo
    spacing: 3

    function corDoTom(tom: string): color {
        return tom === "sucesso" ? "#328465" : tom === "atencao" ? "#B45309"
             : tom === "falha" ? Tema.erro : Tema.sobreSuperficieVariante
    }
    function iconeDoTom(tom: string): string {
        return tom === "sucesso" ? "check_circle_outline" : tom === "atencao" ? "error_outline"
             : tom === "falha" ? "cancel" : "circle"
    }
    function corDaLinha(l: var): color {
        if (l.cor === "mudo") return Tema.sobreSuperficieVariante
        if (l.cor === "erro") return Tema.erro
        return l.cor ? l.cor : corDoTom(l.tom)
    }

    Label {
        visible: !secao.recolhida
        text: secao.titulo
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(11.5)
        font.weight: Font.DemiBold
    }
    AbstractButton {
        id: cabeca
        objectName: "cabecaDaSecao"
        visible: secao.recolhida
        width: Math.min(secao.width, conteudo.implicitWidth + 8)
        height: 24
        hoverEnabled: true
        onClicked: {
            secao._aberta = !secao._aberta
            EstadoDasSanfonas.definir(secao.identidade, secao._aberta)
        }
        Accessible.role: Accessible.Button
        Accessible.name: secao.titulo + " · " + secao.linhas.length
        Accessible.description: secao._aberta ? Idioma.t("Recolher") : Idioma.t("Expandir")
        Accessible.onPressAction: clicked()
        background: Rectangle { radius: 6; color: cabeca.hovered ? Tema.pairar : "transparent" }
        Row {
            id: conteudo
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: secao.titulo + " · " + secao.linhas.length
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11.5)
                font.weight: Font.DemiBold
            }
            Icone {
                anchors.verticalCenter: parent.verticalCenter
                nome: secao._aberta ? "acima" : "abaixo"
                cor: Tema.sobreSuperficieVariante
                lado: 14
            }
        }
    }
    Repeater {
        model: !secao.recolhida || secao._aberta ? secao.linhas : []
        delegate: Row {
            id: fila
            required property var modelData
            width: secao.width
            spacing: 6
            Icone {
                width: 14
                nome: IconesDosCartoes.nome(fila.modelData.icone ? fila.modelData.icone : secao.iconeDoTom(fila.modelData.tom))
                cor: secao.corDaLinha(fila.modelData)
                lado: 14
                ToolTip.visible: fila.modelData.dica !== "" && dica.hovered
                ToolTip.text: fila.modelData.dica
                HoverHandler { id: dica }
                Accessible.role: Accessible.StaticText
                Accessible.name: fila.modelData.dica
            }
            Label {
                width: secao.width - 20
                text: fila.modelData.texto
                textFormat: Text.PlainText
                wrapMode: Text.WrapAnywhere
                maximumLineCount: 6
                elide: Text.ElideRight
                color: fila.modelData.tom === "falha" ? Tema.erro
                     : Qt.rgba(Tema.sobreSuperficie.r, Tema.sobreSuperficie.g, Tema.sobreSuperficie.b, 0.82)
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11.5)
            }
        }
    }
}
