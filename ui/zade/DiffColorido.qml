import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Zade

// A unified diff, added lines green and removed ones red. Only the lines on
// screen are built: a diff may hold a hundred thousand.
Rectangle {
    id: caixa
    property string texto: ""
    readonly property color verde: Tema.escuro ? "#6FCF97" : "#1E7B45"
    readonly property color vermelho: Tema.escuro ? "#EB8686" : "#B3261E"
    objectName: "diffColorido"
    radius: 8
    color: Tema.escuro ? "#11151C" : "#F6F8FA"
    border.color: Qt.rgba(Tema.contornoVariante.r, Tema.contornoVariante.g, Tema.contornoVariante.b, 0.35)
    implicitHeight: Math.min(260, lista.contentHeight + 16)
    Accessible.role: Accessible.StaticText
    Accessible.name: Idioma.t("Diferenças") + ": " + caixa.modelo.linhas
    readonly property var modelo: RegrasDosCartoes.modeloDoDiff(caixa)
    Binding { target: caixa.modelo; property: "texto"; value: caixa.texto }
    FontMetrics { id: medida; font.family: Tema.mono; font.pixelSize: Tema.tamanho(11.5) }
    readonly property real alturaDaLinha: Math.ceil(medida.height * 1.35)
    ListView {
        id: lista
        objectName: "linhasDoDiff"
        anchors { fill: parent; leftMargin: 10; rightMargin: 10; topMargin: 8; bottomMargin: 8 }
        clip: true
        model: caixa.modelo
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.HorizontalAndVerticalFlick
        contentWidth: Math.max(width, Math.min(caixa.modelo.colunas, 4000) * medida.averageCharacterWidth)
        ScrollBar.vertical: BarraDeRolagem {}
        ScrollBar.horizontal: BarraDeRolagem {}
        delegate: Rectangle {
            id: linhaDoDiff
            required property string texto
            required property int tipo
            width: lista.contentWidth
            height: caixa.alturaDaLinha
            color: tipo > 0 ? Qt.rgba(caixa.verde.r, caixa.verde.g, caixa.verde.b, 0.12)
                 : tipo < 0 ? Qt.rgba(caixa.vermelho.r, caixa.vermelho.g, caixa.vermelho.b, 0.12) : "transparent"
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: linhaDoDiff.texto
                textFormat: Text.PlainText
                color: linhaDoDiff.tipo > 0 ? caixa.verde : linhaDoDiff.tipo < 0 ? caixa.vermelho : Tema.sobreSuperficieVariante
                font.family: Tema.mono
                font.pixelSize: Tema.tamanho(11.5)
            }
        }
    }
}
