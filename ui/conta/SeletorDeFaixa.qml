import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum

// A range of days between two bounds on a month grid: the first press picks
// the start, the second the end. The arrows walk the days; Enter takes the
// focused day.
DialogoVexora {
    id: d
    objectName: "seletorDeFaixa"
    signal escolheu(date de, date ate)
    property date minimo: new Date()
    property date maximo: new Date()
    property date de: new Date()
    property date ate: new Date()
    // The day the keyboard is on, and whether the next pick ends the range.
    property date cursor: new Date()
    property bool escolhendoFim: false
    property int ano: cursor.getFullYear()
    property int mes: cursor.getMonth()
    readonly property var local: Qt.locale(Idioma.codigo === "pt" ? "pt_BR" : Idioma.codigo)
    closePolicy: Popup.CloseOnEscape
    title: Idioma.t("Escolha o período")
    focoInicial: grade
    width: 360

    function dia(x: date): real { return new Date(x.getFullYear(), x.getMonth(), x.getDate()).getTime() }
    function abrir(minimo: date, maximo: date, de: date, ate: date) {
        d.minimo = minimo
        d.maximo = maximo
        d.de = de
        d.ate = ate
        d.cursor = de
        d.ano = de.getFullYear()
        d.mes = de.getMonth()
        d.escolhendoFim = false
        open()
    }
    function dentro(x: date): bool { return dia(x) >= dia(minimo) && dia(x) <= dia(maximo) }
    function tocar(x: date) {
        if (!dentro(x)) return
        cursor = x
        if (!escolhendoFim) {
            de = x
            ate = x
            escolhendoFim = true
        } else {
            if (dia(x) < dia(de)) { ate = de; de = x } else ate = x
            escolhendoFim = false
        }
    }
    function mover(dias: int) {
        const x = new Date(cursor.getFullYear(), cursor.getMonth(), cursor.getDate() + dias)
        if (!dentro(x)) return
        cursor = x
        ano = x.getFullYear()
        mes = x.getMonth()
    }
    function mudarMes(n: int) {
        const x = new Date(ano, mes + n, 1)
        ano = x.getFullYear()
        mes = x.getMonth()
    }

    ColumnLayout {
        width: d.availableWidth
        spacing: 6
        RowLayout {
            Layout.fillWidth: true
            BotaoDeFerramenta {
                objectName: "faixaMesAnterior"
                icone: "voltar"
                dica: Idioma.t("Mês anterior")
                Accessible.name: Idioma.t("Mês anterior")
                enabled: d.ano * 12 + d.mes > d.minimo.getFullYear() * 12 + d.minimo.getMonth()
                onClicked: d.mudarMes(-1)
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: d.local.standaloneMonthName(d.mes) + " " + d.ano
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(14)
                font.weight: Font.DemiBold
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            BotaoDeFerramenta {
                objectName: "faixaMesSeguinte"
                icone: "avancar"
                dica: Idioma.t("Mês seguinte")
                Accessible.name: Idioma.t("Mês seguinte")
                enabled: d.ano * 12 + d.mes < d.maximo.getFullYear() * 12 + d.maximo.getMonth()
                onClicked: d.mudarMes(1)
            }
        }
        DayOfWeekRow {
            Layout.fillWidth: true
            locale: d.local // qmllint disable type
            delegate: Label {
                required property string shortName
                text: shortName
                horizontalAlignment: Text.AlignHCenter
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11)
            }
        }
        MonthGrid {
            id: grade
            objectName: "gradeDaFaixa"
            Layout.fillWidth: true
            Layout.preferredHeight: 6 * 36
            month: d.mes
            year: d.ano
            locale: d.local // qmllint disable type
            focus: true
            Accessible.role: Accessible.Table
            Accessible.name: d.cursor.toLocaleDateString(d.local, Locale.LongFormat)
            Keys.onLeftPressed: d.mover(-1)
            Keys.onRightPressed: d.mover(1)
            Keys.onUpPressed: d.mover(-7)
            Keys.onDownPressed: d.mover(7)
            Keys.onSpacePressed: d.tocar(d.cursor)
            onClicked: (x) => d.tocar(x)
            delegate: Rectangle {
                id: celula
                required property var model
                readonly property real t: d.dia(model.date)
                readonly property bool noMes: model.month === grade.month
                readonly property bool naFaixa: t >= d.dia(d.de) && t <= d.dia(d.ate)
                readonly property bool pode: d.dentro(model.date)
                implicitHeight: 34
                radius: 8
                color: naFaixa && noMes ? Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, t === d.dia(d.de) || t === d.dia(d.ate) ? 0.9 : 0.2) : "transparent"
                border.width: t === d.dia(d.cursor) && grade.activeFocus ? 2 : 0
                border.color: Tema.primaria
                Label {
                    anchors.centerIn: parent
                    text: celula.model.day
                    opacity: celula.noMes ? (celula.pode ? 1 : 0.3) : 0
                    color: celula.naFaixa && (celula.t === d.dia(d.de) || celula.t === d.dia(d.ate)) ? Tema.sobrePrimaria : Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12.5)
                }
            }
        }
        Label {
            Layout.fillWidth: true
            text: d.de.toLocaleDateString(d.local, Locale.ShortFormat) + " – " + d.ate.toLocaleDateString(d.local, Locale.ShortFormat)
            horizontalAlignment: Text.AlignHCenter
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    footer: BotoesDoDialogo {
        Botao {
            objectName: "faixaCancelar"
            text: Idioma.t("Cancelar")
            onClicked: d.close()
        }
        Botao {
            objectName: "faixaConfirmar"
            text: Idioma.t("Confirmar")
            highlighted: true
            onClicked: {
                d.close()
                d.escolheu(d.de, d.ate)
            }
        }
    }
}
