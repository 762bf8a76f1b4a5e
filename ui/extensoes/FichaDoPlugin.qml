import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Extensoes

// The review of a manifest before it is installed: who made it, the servers
// it connects and the permissions it asks for. Closing any other way than
// "Instalar" installs nothing. Not `paraInstalar`, it shows an installed
// plugin's details with "Fechar" alone.
DialogoVexora {
    id: d
    objectName: "plugin-ficha"
    property AcoesDePluginsNaTela estado: AcoesDePluginsNaTela {}
    property var ficha: ({})
    property bool escolheu: false
    property bool paraInstalar: true
    closePolicy: Popup.CloseOnEscape
    title: ficha.nome || ""
    focoInicial: paraInstalar ? botaoInstalar : botaoFechar
    onAboutToShow: escolheu = false
    onClosed: if (paraInstalar) estado.confirmarInstalacao(escolheu)

    AreaDeRolagem {
        anchors.fill: parent
        contentWidth: availableWidth
        Column {
            width: d.availableWidth
            spacing: 8
            Texto { objectName: "plugin-ficha-de"; width: parent.width; text: d.ficha.de || ""; fraco: true }
            Texto { width: parent.width; visible: text !== ""; text: d.ficha.descricao || "" }
            Texto {
                visible: (d.ficha.servidores || []).length > 0
                text: Idioma.t("Vai conectar estes servidores:")
                negrito: true
            }
            Repeater {
                model: d.ficha.servidores || []
                delegate: Texto {
                    required property string modelData
                    width: parent.width
                    text: modelData
                }
            }
            Texto {
                visible: (d.ficha.permissoes || "") !== ""
                text: Idioma.t("Permissões que ele pede:")
                negrito: true
            }
            Texto { objectName: "plugin-ficha-permissoes"; width: parent.width; visible: text !== ""; text: d.ficha.permissoes || "" }
            Texto {
                visible: d.paraInstalar
                width: parent.width
                text: Idioma.t("Ele entra desligado. Nada roda até você ligar.")
                fraco: true
            }
        }
    }
    footer: BotoesDoDialogo {
        Botao {
            id: botaoInstalar
            visible: d.paraInstalar
            objectName: "plugin-ficha-instalar"
            text: Idioma.t("Instalar")
            highlighted: true
            onClicked: {
                d.escolheu = true
                d.close()
            }
        }
        Botao {
            id: botaoFechar
            objectName: d.paraInstalar ? "plugin-ficha-cancelar" : "plugin-ficha-fechar"
            text: d.paraInstalar ? Idioma.t("Cancelar") : Idioma.t("Fechar")
            onClicked: d.close()
        }
    }
}
