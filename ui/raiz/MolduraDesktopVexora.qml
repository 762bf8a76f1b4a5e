import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Raiz

// The main window's own title bar: the system one is hidden.
Rectangle {
    id: moldura
    objectName: "MolduraDesktopVexora"
    signal sobre()
    color: Tema.barraDoApp

    // The first control of the window: where focus starts.
    function focarInicio() { acoes.itemAt(0).forceActiveFocus() }

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Tema.contornoVariante
        opacity: 0.4
    }

    DragHandler {
        target: null
        onActiveChanged: if (active) moldura.Window.window.startSystemMove()
    }

    Row {
        anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
        spacing: 10
        Image {
            source: "qrc:/vexora/assets/icone.png"
            width: 20
            height: 20
            sourceSize.width: 40
            sourceSize.height: 40
            anchors.verticalCenter: parent.verticalCenter
            Accessible.ignored: true
        }
        Label {
            text: "Zade Vexora IA"
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(14)
            font.weight: Font.DemiBold
            anchors.verticalCenter: parent.verticalCenter
        }
        Label {
            objectName: "versaoNaMoldura"
            visible: ControleDaTela.versao !== ""
            text: "v" + ControleDaTela.versao
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(11.5)
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: Idioma.t("Versão") + " " + ControleDaTela.versao
        }
    }

    Row {
        anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
        spacing: 2
        Repeater {
            id: acoes
            model: [
                { chave: "novo", rotulo: Idioma.t("Novo chat") },
                { chave: "voltar", rotulo: Idioma.t("Voltar") },
                { chave: "ajustes", rotulo: Idioma.t("Ajustes") },
                { chave: "permissoes", rotulo: Idioma.t("Permissões") },
                { chave: "relatar", rotulo: Idioma.t("Relatar problema") },
                { chave: "sobre", rotulo: Idioma.t("Sobre") }
            ]
            delegate: BotaoDeFerramenta {
                required property var modelData
                objectName: "moldura_" + modelData.chave
                text: modelData.rotulo
                onClicked: {
                    if (modelData.chave === "sobre") moldura.sobre()
                    else ControleDaTela.acaoDaMoldura(modelData.chave)
                }
            }
        }
        BotaoDeFerramenta {
            objectName: "moldura_minimizar"
            text: "–"
            dica: Idioma.t("Minimizar")
            Accessible.name: Idioma.t("Minimizar")
            onClicked: moldura.Window.window.showMinimized()
        }
        BotaoDeFerramenta {
            objectName: "moldura_fechar"
            text: "✕"
            dica: Idioma.t("Fechar janela")
            Accessible.name: Idioma.t("Fechar janela")
            onClicked: moldura.Window.window.close()
        }
    }
}
