import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Mensageiro

// The accounts-and-team sheet from the bottom of the window: a card per
// inbox with its rename and leave actions and the way into its people, the
// per-channel limit, the 30-day report for an owner and the privacy note.
Popup {
    id: folha
    objectName: "mensagens-contas-e-equipe"
    signal avisar(string texto)
    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(parent.width, 640) : 640
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    height: Math.min(conteudo.implicitHeight + 48, parent ? parent.height * 0.85 : 560)
    padding: 16
    topPadding: 22
    Overlay.modal: Rectangle { color: Tema.veu }
    NomeDoPopup { popup: folha; nome: Idioma.t("Contas e equipe") }
    palette.window: Tema.superficie
    palette.windowText: Tema.sobreSuperficie
    palette.base: Tema.superficie
    palette.text: Tema.sobreSuperficie
    background: Rectangle {
        color: Tema.superficie
        radius: Tema.raioDoDialogo
        Rectangle { width: 36; height: 4; radius: 2; color: Tema.contornoVariante; anchors.horizontalCenter: parent.horizontalCenter; y: 8 }
    }
    onOpened: {
        // A fresh report card each time the sheet opens, made (and so asked
        // of the service) only while the person owns an inbox.
        relatorio.active = false
        relatorio.active = Qt.binding(() => vm.mostrarRelatorio)
    }

    ContasDaEquipe {
        id: vm
        onAviso: (texto) => folha.avisar(texto)
    }

    component Texto: Text {
        property real tamanho: 13
        textFormat: Text.PlainText
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(tamanho)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    contentItem: AreaDeRolagem { // qmllint disable deferred-property-id
        id: rolagem
        objectName: "mensagens-contas-folha"
        clip: true
        contentWidth: availableWidth
        ColumnLayout {
            id: conteudo
            width: rolagem.availableWidth
            spacing: 12
            Texto { text: Idioma.t("Contas e equipe"); tamanho: 16; font.bold: true; Accessible.role: Accessible.Heading }
            Repeater {
                model: vm.contas
                delegate: Rectangle {
                    id: cartao
                    required property var modelData
                    objectName: "mensagens-conta-cartao-" + modelData.id
                    Layout.fillWidth: true
                    implicitHeight: colunaDoCartao.implicitHeight + 20
                    radius: 12
                    color: Tema.superficieAlta
                    ColumnLayout {
                        id: colunaDoCartao
                        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 10 }
                        spacing: 6
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 10
                            SeloDoCanal { canal: cartao.modelData.canal; diametro: 26 }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 1
                                Texto { objectName: "mensagens-conta-apelido-" + cartao.modelData.id; Layout.fillWidth: true; text: cartao.modelData.apelido; font.bold: true; elide: Text.ElideRight }
                                Texto {
                                    objectName: "mensagens-conta-linha-" + cartao.modelData.id
                                    Layout.fillWidth: true
                                    text: cartao.modelData.linha
                                    tamanho: 12
                                    color: Tema.sobreSuperficieVariante
                                    wrapMode: Text.Wrap
                                }
                            }
                            BotaoDeFerramenta {
                                objectName: "mensagens-renomear-" + cartao.modelData.id
                                visible: cartao.modelData.podeRenomear
                                enabled: !vm.ocupado
                                icone: "lapis"
                                dica: Idioma.t("Renomear")
                                Accessible.name: Idioma.t("Renomear")
                                onClicked: renomear.popup().abrir(cartao.modelData.id)
                            }
                        }
                        Flow {
                            Layout.fillWidth: true
                            spacing: 6
                            Botao {
                                objectName: "mensagens-equipe-" + cartao.modelData.id
                                flat: true
                                icone: "equipe"
                                text: cartao.modelData.botaoEquipe
                                Accessible.name: cartao.modelData.botaoEquipe
                                onClicked: pessoas.popup().abrir(cartao.modelData.id)
                            }
                            Botao {
                                objectName: "mensagens-sair-" + cartao.modelData.id
                                visible: cartao.modelData.podeSair
                                enabled: !vm.ocupado
                                flat: true
                                perigo: true
                                icone: "sair"
                                text: Idioma.t("Sair desta caixa")
                                Accessible.name: Idioma.t("Sair desta caixa")
                                onClicked: sair.popup().abrir(cartao.modelData.id)
                            }
                        }
                    }
                }
            }
            Texto {
                objectName: "mensagens-limite"
                Layout.fillWidth: true
                text: vm.limite
                tamanho: 12
                color: Tema.sobreSuperficieVariante
                wrapMode: Text.Wrap
            }
            Loader {
                id: relatorio
                Layout.fillWidth: true
                visible: vm.mostrarRelatorio
                active: false
                sourceComponent: RelatorioDeMensagens {}
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Icone { nome: "cadeado"; lado: 13; cor: Tema.sobreSuperficieVariante; Layout.alignment: Qt.AlignTop }
                Texto {
                    objectName: "mensagens-contas-privacidade"
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    tamanho: 11
                    color: Tema.sobreSuperficieVariante
                    text: Idioma.t("As conversas ficam no seu aparelho e nos aparelhos de quem você autorizou. O Vexora só repassa, cifrado, e apaga assim que cada aparelho recebe (no máximo em 7 dias).")
                }
            }
        }
    }

    SobDemanda {
        id: pessoas
        sourceComponent: PessoasDaCaixa {
            onAvisar: (texto) => folha.avisar(texto)
            onClosed: vm.recarregar()
        }
    }

    SobDemanda {
        id: renomear
        sourceComponent: DialogoVexora {
            id: dialogo
            objectName: "mensagens-renomear"
            title: Idioma.t("Nome desta caixa")
            anchors.centerIn: Overlay.overlay
            width: Math.min(420, (Overlay.overlay ? Overlay.overlay.width : 452) - 32)
            focoInicial: campo
            property string conta: ""
            function abrir(id) { conta = id; campo.text = vm.apelidoDe(id); open(); campo.selectAll() }
            function salvar() { const texto = campo.text; close(); vm.renomear(conta, texto) }
            CampoDeTexto {
                id: campo
                objectName: "mensagens-apelido"
                width: parent ? parent.width : 0
                maximumLength: 60
                Accessible.name: Idioma.t("Nome desta caixa")
                color: Tema.sobreSuperficie
                Keys.onReturnPressed: dialogo.salvar()
                Keys.onEnterPressed: dialogo.salvar()
            }
            footer: DialogButtonBox {
                Botao { objectName: "mensagens-apelido-cancelar"; text: Idioma.t("Cancelar"); onClicked: dialogo.close() }
                Botao { objectName: "mensagens-apelido-salvar"; text: Idioma.t("Salvar"); highlighted: true; onClicked: dialogo.salvar() }
            }
            onRejected: close()
        }
    }

    SobDemanda {
        id: sair
        sourceComponent: DialogoVexora {
            id: confirmar
            objectName: "mensagens-sair"
            title: Idioma.t("Sair desta caixa?")
            anchors.centerIn: Overlay.overlay
            width: Math.min(420, (Overlay.overlay ? Overlay.overlay.width : 452) - 32)
            focoInicial: cancelar
            property string conta: ""
            function abrir(id) { conta = id; open() }
            Texto {
                width: parent ? parent.width : 0
                wrapMode: Text.Wrap
                text: Idioma.t("As conversas desta caixa saem deste aparelho e você para de receber as mensagens novas.")
            }
            footer: DialogButtonBox {
                Botao { id: cancelar; objectName: "mensagens-sair-cancelar"; text: Idioma.t("Cancelar"); onClicked: confirmar.close() }
                Botao {
                    objectName: "mensagens-sair-confirmar"
                    text: Idioma.t("Sair")
                    highlighted: true
                    perigo: true
                    onClicked: { confirmar.close(); vm.sair(confirmar.conta) }
                }
            }
            onRejected: close()
        }
    }
}
