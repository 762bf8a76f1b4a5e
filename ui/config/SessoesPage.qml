import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Config

// "Aparelhos": where the account was opened, this device marked; another
// one can be taken off the list (which does not sign it out).
Rectangle {
    id: pagina
    objectName: "SessoesPage"
    color: Tema.fundo
    SessoesState { id: vm }
    readonly property SessoesState estado: vm
    property string _aEsquecer: ""

    BotaoDeFerramenta {
        id: atualizar
        objectName: "sessoes-atualizar"
        anchors { right: parent.right; top: parent.top; margins: 12 }
        enabled: !vm.carregando
        icone: "atualizar"
        dica: Idioma.t("Atualizar")
        Accessible.name: Idioma.t("Atualizar")
        onClicked: vm.carregar()
    }
    IndicadorDeEspera {
        anchors.centerIn: parent
        visible: vm.carregando
        running: visible
        Accessible.name: Idioma.t("Atualizar")
    }
    RotuloDoAjuste {
        objectName: "sessoes-erro"
        visible: !vm.carregando && vm.erro !== ""
        anchors.centerIn: parent
        width: Math.min(520, parent.width - 48)
        horizontalAlignment: Text.AlignHCenter
        text: vm.erro
        fraco: true
    }
    // Built as it scrolls: an account opened on many devices stays light.
    ListView {
        id: lista
        objectName: "sessoes-lista"
        visible: !vm.carregando && vm.erro === ""
        anchors { top: parent.top; bottom: parent.bottom; topMargin: 48; horizontalCenter: parent.horizontalCenter }
        width: Math.min(720, parent.width - 48)
        clip: true
        spacing: 10
        model: vm.aparelhos
        ScrollBar.vertical: BarraDeRolagem {}
        header: Column {
            width: lista.width
            spacing: 10
            bottomPadding: 10
            RotuloDoAjuste {
                width: lista.width
                text: Idioma.t("Estes são os aparelhos que abriram a sua conta. Não reconhece algum? Troque a sua senha e saia de todos.")
                fraco: true
            }
            RotuloDoAjuste {
                objectName: "sessoes-vazio"
                visible: vm.aparelhos.length === 0
                width: lista.width
                text: Idioma.t("Nenhum aparelho registrado ainda.")
            }
        }
        delegate: Rectangle {
            id: cartao
            required property var modelData
            objectName: "aparelho-" + modelData.id
            width: lista.width
            height: 64
            radius: 12
            color: Tema.superficie
            border.color: modelData.este ? Tema.primaria : Tema.contornoVariante
            Icone {
                id: icone
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                nome: cartao.modelData.icone
                cor: cartao.modelData.este ? Tema.primaria : Tema.sobreSuperficieVariante
                lado: 23
                Accessible.ignored: true
            }
            Column {
                anchors { left: icone.right; leftMargin: 14; right: tirar.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
                spacing: 2
                Row {
                    width: parent.width
                    spacing: 8
                    Label {
                        width: Math.min(implicitWidth, parent.width - (selo.visible ? selo.width + 8 : 0))
                        text: cartao.modelData.nome
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(14)
                        font.weight: Font.DemiBold
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text + (cartao.modelData.este ? ", " + Idioma.t("este") : "")
                    }
                    Etiqueta {
                        id: selo
                        objectName: "sessoes-este"
                        visible: cartao.modelData.este
                        texto: Idioma.t("este")
                        destaque: true
                    }
                }
                Label {
                    width: parent.width
                    text: cartao.modelData.subtitulo
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            BotaoDeFerramenta {
                id: tirar
                objectName: "sessoes-tirar-" + cartao.modelData.id
                visible: !cartao.modelData.este
                width: visible ? implicitWidth : 0
                anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                icone: "fechar"
                dica: Idioma.t("Tirar da lista")
                Accessible.name: Idioma.t("Tirar da lista") + " " + cartao.modelData.nome
                onClicked: {
                    if (!vm.podeEsquecer) return
                    pagina._aEsquecer = cartao.modelData.id
                    confirmar.active = true
                    const d = confirmar.item as DialogoVexora
                    d.open()
                }
            }
        }
        footer: Item {
            width: lista.width
            height: perdeuCartao.height + 10
            Rectangle {
                id: perdeuCartao
                y: 10
                width: parent.width
                height: perdeu.implicitHeight + 24
                radius: 12
                color: Qt.rgba(Tema.erro.r, Tema.erro.g, Tema.erro.b, 0.08)
                Column {
                    id: perdeu
                    x: 14
                    y: 12
                    width: parent.width - 28
                    spacing: 4
                    RotuloDoAjuste { width: parent.width; text: Idioma.t("Perdeu um aparelho?"); negrito: true }
                    RotuloDoAjuste {
                        width: parent.width
                        text: Idioma.t("Não dá para desconectar UM aparelho: a sua conta usa a mesma chave em todos. Trocar a senha derruba todos de uma vez, inclusive este — e é o caminho certo se você acha que alguém entrou.")
                        tamanho: 12.5
                    }
                }
            }
        }
    }

    Loader {
        id: confirmar
        anchors.fill: parent
        active: false
        sourceComponent: Component {
            DialogoVexora {
                id: dialogo
                objectName: "sessoes-confirmar"
                anchors.centerIn: parent
                width: Math.min(520, pagina.width - 48)
                closePolicy: Popup.CloseOnEscape
                title: Idioma.t("Tirar da lista?")
                focoInicial: cancelar
                RotuloDoAjuste {
                    width: dialogo.availableWidth
                    text: Idioma.t("Isto só limpa a lista. NÃO desconecta o aparelho — se ele ainda estiver com a sua conta, volta a aparecer na próxima vez que for aberto. Para tirar o acesso de verdade, use ")
                          + "\"" + Idioma.t("Sair de todos os aparelhos") + "\"."
                }
                footer: BotoesDoDialogo {
                    Botao {
                        objectName: "sessoes-tirar"
                        text: Idioma.t("Tirar da lista")
                        highlighted: true
                        perigo: true
                        onClicked: {
                            dialogo.close()
                            vm.esquecer(pagina._aEsquecer)
                        }
                    }
                    Botao {
                        id: cancelar
                        objectName: "sessoes-cancelar"
                        text: Idioma.t("Cancelar")
                        onClicked: dialogo.close()
                    }
                }
            }
        }
    }
}
