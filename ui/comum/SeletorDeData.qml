import QtQuick
import QtQuick.Controls
import Vexora.Comum

// A day between two bounds (by default today and ten years ahead), on a
// month grid: clicked, or moved with the arrows (a week up and down, a
// month with Page Up and Page Down) and taken with Enter.
DialogoVexora {
    id: d
    objectName: "seletor-de-data"
    signal escolheu(int ano, int mes, int dia)
    property var minimo: new Date()
    property var maximo: new Date()
    property var dia: new Date()
    readonly property var local: Qt.locale(Idioma.codigo === "pt" ? "pt_BR" : Idioma.codigo)
    closePolicy: Popup.CloseOnEscape
    title: Idioma.t("Escolha o dia")
    focoInicial: grade
    width: 340

    function soData(x: var): var { return new Date(x.getFullYear(), x.getMonth(), x.getDate()) }
    function abrir(agora: var, inicial: var) {
        minimo = soData(agora)
        maximo = new Date(minimo.getFullYear(), minimo.getMonth(), minimo.getDate() + 3650)
        definir(soData(inicial))
        open()
    }
    // Between `de` and `ate`, both days included, with a title of its own.
    function abrirEntre(de: var, ate: var, inicial: var, titulo: string) {
        minimo = soData(de)
        maximo = soData(ate)
        title = titulo
        definir(soData(inicial))
        open()
    }
    function definir(x: var) {
        const t = x.getTime()
        dia = t < minimo.getTime() ? minimo : t > maximo.getTime() ? maximo : x
    }
    function mover(dias: int) {
        definir(new Date(dia.getFullYear(), dia.getMonth(), dia.getDate() + dias))
    }
    function moverMes(meses: int) {
        const alvo = new Date(dia.getFullYear(), dia.getMonth() + meses, 1)
        const ultimo = new Date(alvo.getFullYear(), alvo.getMonth() + 1, 0).getDate()
        definir(new Date(alvo.getFullYear(), alvo.getMonth(), Math.min(dia.getDate(), ultimo)))
    }
    function confirmar() {
        const x = dia
        close()
        escolheu(x.getFullYear(), x.getMonth() + 1, x.getDate())
    }

    Column {
        width: d.availableWidth
        spacing: 6
        Item {
            width: parent.width
            height: anterior.implicitHeight
            BotaoDeFerramenta {
                id: anterior
                objectName: "seletor-de-data-anterior"
                icone: "voltar"
                dica: Idioma.t("Mês anterior")
                Accessible.name: Idioma.t("Mês anterior")
                enabled: d.dia.getFullYear() * 12 + d.dia.getMonth() > d.minimo.getFullYear() * 12 + d.minimo.getMonth()
                onClicked: d.moverMes(-1)
            }
            Label {
                objectName: "seletor-de-data-mes"
                anchors.centerIn: parent
                text: d.local.standaloneMonthName(d.dia.getMonth()) + " " + d.dia.getFullYear()
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(14)
                font.weight: Font.DemiBold
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            BotaoDeFerramenta {
                objectName: "seletor-de-data-seguinte"
                anchors.right: parent.right
                icone: "avancar"
                dica: Idioma.t("Mês seguinte")
                Accessible.name: Idioma.t("Mês seguinte")
                enabled: d.dia.getFullYear() * 12 + d.dia.getMonth() < d.maximo.getFullYear() * 12 + d.maximo.getMonth()
                onClicked: d.moverMes(1)
            }
        }
        DayOfWeekRow {
            width: parent.width
            // (The locale's type is not declared to qmllint.)
            locale: d.local // qmllint disable type
            delegate: Label {
                required property string shortName
                text: shortName
                horizontalAlignment: Text.AlignHCenter
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11)
                Accessible.ignored: true
            }
        }
        MonthGrid {
            id: grade
            objectName: "seletor-de-data-grade"
            width: parent.width
            month: d.dia.getMonth()
            year: d.dia.getFullYear()
            locale: d.local // qmllint disable type
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Table
            Accessible.name: d.local.toString(d.dia, "dddd, d MMMM yyyy")
            Accessible.description: Idioma.t("Use as setas para mudar o dia e Enter para escolher.")
            Keys.onLeftPressed: d.mover(-1)
            Keys.onRightPressed: d.mover(1)
            Keys.onUpPressed: d.mover(-7)
            Keys.onDownPressed: d.mover(7)
            Keys.onPressed: (e) => {
                if (e.key === Qt.Key_PageUp) d.moverMes(-1)
                else if (e.key === Qt.Key_PageDown) d.moverMes(1)
                else if (e.key === Qt.Key_Return || e.key === Qt.Key_Enter) d.confirmar()
                else return
                e.accepted = true
            }
            delegate: Rectangle {
                id: celula
                required property int day
                required property int month
                required property int year
                required property bool today
                readonly property var esteDia: new Date(year, month, day)
                readonly property bool doMes: month === grade.month
                readonly property bool permitido: doMes && esteDia.getTime() >= d.minimo.getTime() && esteDia.getTime() <= d.maximo.getTime()
                readonly property bool escolhida: permitido && day === d.dia.getDate()
                objectName: "seletor-de-data-dia-" + (doMes ? day : "fora")
                implicitWidth: (grade.availableWidth - 6 * grade.spacing) / 7
                implicitHeight: 34
                radius: 17
                color: escolhida ? Tema.primaria : toque.hovered && permitido ? Tema.pairar : "transparent"
                border.width: grade.activeFocus && escolhida ? 2 : 0
                border.color: Tema.sobrePrimaria
                Accessible.ignored: true
                Label {
                    anchors.centerIn: parent
                    text: celula.day
                    opacity: celula.permitido ? 1 : 0.35
                    color: celula.escolhida ? Tema.sobrePrimaria : Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    font.weight: celula.today ? Font.Bold : Font.Normal
                }
                HoverHandler { id: toque }
                TapHandler {
                    enabled: celula.permitido
                    onTapped: {
                        d.definir(celula.esteDia)
                        grade.forceActiveFocus()
                    }
                    onDoubleTapped: d.confirmar()
                }
            }
        }
    }
    footer: BotoesDoDialogo {
        Botao { objectName: "seletor-de-data-escolher"; text: Idioma.t("Escolher"); highlighted: true; onClicked: d.confirmar() }
        Botao { objectName: "seletor-de-data-cancelar"; text: Idioma.t("Cancelar"); onClicked: d.close() }
    }
}
