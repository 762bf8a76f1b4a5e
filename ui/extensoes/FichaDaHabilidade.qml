import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Extensoes

// The details of one of the account's entries: its state, what it does,
// the permissions it uses and why it is unavailable; "Ligar" or "Desligar"
// for a skill that can be switched here.
DialogoVexora {
    id: d
    objectName: "habilidade-ficha"
    property HabilidadesPageState estado: null
    property string idDaEntrada: ""
    // Read again whenever the page changes, so a switch shows at once.
    property var ficha: ({})
    readonly property color verde: Qt.rgba(21 / 255, 128 / 255, 61 / 255, 1)
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(480, (parent ? parent.width : 480) - 32)
    height: Math.min(implicitHeight, (parent ? parent.height : 600) - 48)
    closePolicy: Popup.CloseOnEscape
    title: ficha.nome || ""
    icone: ficha.icone || ""
    corDoIcone: Tema.primaria
    focoInicial: botaoFechar

    function abrir(id) {
        idDaEntrada = id
        ficha = estado.ficha(id)
        open()
    }
    function _nomeDe(f) { return f.nome }
    Connections {
        target: d.estado
        enabled: d.visible
        function onMudou() {
            const f = d.estado.ficha(d.idDaEntrada)
            if (d._nomeDe(f) !== undefined) d.ficha = f
        }
    }

    AreaDeRolagem {
        anchors.fill: parent
        contentWidth: availableWidth
        Column {
            width: d.availableWidth
            spacing: 10
            Rectangle {
                objectName: "habilidade-ficha-estado"
                width: faixa.implicitWidth + 20
                height: faixa.implicitHeight + 10
                radius: height / 2
                color: d.ficha.verde ? Qt.rgba(d.verde.r, d.verde.g, d.verde.b, 0.12) : Tema.superficieAlta
                Accessible.role: Accessible.StaticText
                Accessible.name: d.ficha.estado || ""
                Row {
                    id: faixa
                    anchors.centerIn: parent
                    spacing: 6
                    Icone {
                        nome: d.ficha.verde ? "certo" : "pausa"
                        cor: d.ficha.verde ? d.verde : Tema.sobreSuperficieVariante
                        Accessible.ignored: true
                    }
                    Label {
                        text: d.ficha.estado || ""
                        color: d.ficha.verde ? d.verde : Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(12.5)
                        font.weight: Font.DemiBold
                        Accessible.ignored: true
                    }
                }
            }
            Texto {
                objectName: "habilidade-ficha-descricao"
                visible: text !== ""
                width: parent.width
                text: d.ficha.descricao || ""
                tamanho: 14
                font.weight: Font.DemiBold
            }
            Rectangle { width: parent.width; height: 1; color: Tema.contornoVariante }
            Texto {
                objectName: "habilidade-ficha-detalhe"
                width: parent.width
                text: d.ficha.detalhe || ""
            }
            Texto {
                visible: (d.ficha.capacidades || []).length > 0
                text: Idioma.t("Permissões")
                negrito: true
                Accessible.role: Accessible.Heading
            }
            Flow {
                visible: (d.ficha.capacidades || []).length > 0
                width: parent.width
                spacing: 6
                Repeater {
                    model: d.ficha.capacidades || []
                    Etiqueta {
                        required property string modelData
                        objectName: "habilidade-ficha-capacidade-" + modelData
                        texto: modelData
                    }
                }
            }
            Rectangle {
                objectName: "habilidade-ficha-motivo"
                visible: (d.ficha.motivo || "") !== ""
                width: parent.width
                height: motivo.implicitHeight + 20
                radius: 10
                color: Qt.rgba(Tema.erro.r, Tema.erro.g, Tema.erro.b, 0.12)
                Texto {
                    id: motivo
                    x: 10
                    y: 10
                    width: parent.width - 20
                    text: d.ficha.motivo || ""
                    color: Tema.erro
                }
            }
        }
    }
    footer: BotoesDoDialogo {
        Botao {
            id: botaoFechar
            objectName: "habilidade-ficha-fechar"
            text: Idioma.t("Fechar")
            onClicked: d.close()
        }
        Botao {
            objectName: "habilidade-ficha-acao"
            visible: (d.ficha.acao || "") !== ""
            enabled: d.estado && d.estado.alternando === ""
            text: d.ficha.rotuloDaAcao || ""
            highlighted: true
            onClicked: {
                const id = d.idDaEntrada
                const ligar = d.ficha.acao === "Ligar"
                d.close()
                d.estado.alternar(id, ligar)
            }
        }
    }
}
