import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Conta

// The account's social logins: Apple (only while linked), Google and
// Facebook, each linked in the browser or unlinked after a confirmation.
// Built anew for each account-linked profile.
Column {
    id: painel
    objectName: "logins-vinculados"
    width: parent ? parent.width : 0
    spacing: 0
    LoginsVinculadosState { id: vm }
    Component.onCompleted: vm.carregar()
    property string _aDesvincular: ""

    Repeater {
        model: vm.linhas
        Item {
            id: linha
            required property string modelData
            objectName: "login-vinculado-" + modelData
            width: painel.width
            height: 52
            IconeProvedor {
                id: icone
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                width: 28
                provedor: linha.modelData
                cor: linha.modelData === "apple" ? Tema.sobreSuperficie : "transparent"
            }
            Column {
                anchors { left: icone.right; leftMargin: 10; right: acao.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                Label {
                    width: parent.width
                    elide: Text.ElideRight
                    text: Idioma.t("Entrar com") + " " + vm.nome(linha.modelData)
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(14)
                    font.weight: Font.DemiBold
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Label {
                    objectName: "login-vinculado-" + linha.modelData + "-subtitulo"
                    width: parent.width
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    text: { vm.carregando; vm.ocupado; return vm.subtitulo(linha.modelData) }
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Item {
                id: acao
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                width: Math.max(botao.implicitWidth, 28)
                height: botao.implicitHeight
                readonly property bool _ligado: { vm.carregando; vm.ocupado; return vm.conectado(linha.modelData) }
                IndicadorDeEspera {
                    anchors.centerIn: parent
                    width: 22; height: 22
                    running: vm.carregando || vm.ocupado === linha.modelData
                    visible: running
                    Accessible.name: Idioma.t("Carregando")
                }
                Botao {
                    id: botao
                    objectName: "login-vinculado-" + linha.modelData + "-acao"
                    anchors.right: parent.right
                    visible: !vm.carregando && vm.ocupado !== linha.modelData
                    flat: true
                    enabled: vm.ocupado === "" && (acao._ligado || linha.modelData !== "apple")
                    text: acao._ligado ? Idioma.t("Desvincular") : Idioma.t("Vincular")
                    Accessible.name: text + " " + vm.nome(linha.modelData)
                    onClicked: {
                        if (!acao._ligado) { vm.vincular(linha.modelData); return }
                        painel._aDesvincular = linha.modelData
                        const d = confirmacao.popup() as DialogoVexora
                        d.open()
                    }
                }
            }
        }
    }
    SobDemanda {
        id: confirmacao
        sourceComponent: Component {
            DialogoVexora {
                id: dialogo
                objectName: "logins-desvincular-dialogo"
                title: Idioma.t("Desvincular") + " " + vm.nome(painel._aDesvincular) + "?"
                anchors.centerIn: Overlay.overlay
                width: Math.min(440, (Overlay.overlay ? Overlay.overlay.width : 480) - 32)
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                focoInicial: cancelar
                Column {
                    width: parent.width
                    spacing: 12
                    Label {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: vm.textoDoDesvinculo(painel._aDesvincular)
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13)
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Row {
                        anchors.right: parent.right
                        spacing: 8
                        Botao { id: cancelar; objectName: "logins-desvincular-cancelar"; text: Idioma.t("Cancelar"); onClicked: dialogo.close() }
                        Botao {
                            objectName: "logins-desvincular-confirmar"
                            perigo: true
                            highlighted: true
                            text: Idioma.t("Desvincular")
                            onClicked: { dialogo.close(); vm.desvincular(painel._aDesvincular) }
                        }
                    }
                }
            }
        }
    }
}
