import QtQuick
import Vexora.Comum

// "Continuar com Google" and its kind: full width, 46 tall; disabled while
// the sign-in screen is busy (no action).
Botao {
    id: botao
    property string provedor: "google"
    // False while the screen is busy.
    property bool acao: true
    property bool criando: false
    signal acionado()
    readonly property bool _apple: provedor === "apple"
    width: parent ? parent.width : 320
    height: 46
    enabled: acao
    text: _apple ? (criando ? Idioma.t("Cadastrar com a Apple") : Idioma.t("Continuar com a Apple"))
                 : provedor === "google" ? Idioma.t("Continuar com Google") : Idioma.t("Continuar com Facebook")
    onClicked: botao.acionado()
    contentItem: Item {
        implicitHeight: 24
        Row {
            anchors.centerIn: parent
            spacing: 10
            opacity: botao.enabled ? 1 : 0.5
            IconeProvedor {
                provedor: botao.provedor
                cor: botao._apple ? (Tema.escuro ? "black" : "white") : "transparent"
                height: 24
                width: 24
            }
            Text {
                text: botao.text
                height: 24
                verticalAlignment: Text.AlignVCenter
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(14)
                font.weight: Font.DemiBold
                color: botao._apple ? (Tema.escuro ? "black" : "white") : Tema.sobreSuperficie
                Accessible.ignored: true
            }
        }
    }
    background: Rectangle {
        radius: 12
        color: botao._apple ? (Tema.escuro ? "white" : "black")
                            : botao.down ? Tema.superficieAlta : "transparent"
        border.width: botao._apple ? 0 : 1
        border.color: Tema.contornoVariante
    }
}
