import QtQuick
import QtQuick.Controls
import Vexora.Comum

// An hour and a minute, typed or stepped with the arrows.
DialogoVexora {
    id: d
    objectName: "seletor-de-hora"
    property var _aoEscolher: null
    closePolicy: Popup.CloseOnEscape
    title: Idioma.t("Escolha a hora")
    focoInicial: hora
    width: 300

    function abrir(h: int, m: int, aoEscolher: var) {
        hora.value = h
        minuto.value = m
        _aoEscolher = aoEscolher
        open()
    }
    function confirmar() {
        const f = _aoEscolher, h = hora.value, m = minuto.value
        _aoEscolher = null
        close()
        if (f) f(h, m)
    }

    component Campo: CampoDeNumero {
        id: campo
        signal confirmar()
        editable: true
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(16)
        textFromValue: (v) => (v < 10 ? "0" : "") + v
        valueFromText: (t) => parseInt(t, 10) || 0
        Keys.onReturnPressed: campo.confirmar()
        Keys.onEnterPressed: campo.confirmar()
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
        Campo {
            id: hora
            objectName: "seletor-de-hora-hora"
            from: 0
            to: 23
            Accessible.name: Idioma.t("Hora")
            onConfirmar: d.confirmar()
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: ":"
            color: Tema.sobreSuperficie
            font.pixelSize: Tema.tamanho(18)
            Accessible.ignored: true
        }
        Campo {
            id: minuto
            objectName: "seletor-de-hora-minuto"
            from: 0
            to: 59
            Accessible.name: Idioma.t("Minuto")
            onConfirmar: d.confirmar()
        }
    }
    footer: BotoesDoDialogo {
        Botao { objectName: "seletor-de-hora-escolher"; text: Idioma.t("Escolher"); highlighted: true; onClicked: d.confirmar() }
        Botao { objectName: "seletor-de-hora-cancelar"; text: Idioma.t("Cancelar"); onClicked: d.close() }
    }
}
