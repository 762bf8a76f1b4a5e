import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Mensageiro

// The people of one inbox from the bottom of the window: each with a role,
// and, for whoever administers it, a menu per person and adding from the
// team. Loaded when it opens and after each change it makes.
Popup {
    id: folha
    objectName: "mensagens-pessoas-folha"
    signal avisar(string texto)
    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(parent.width, 600) : 600
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    height: Math.min(lista.contentHeight + 48, parent ? parent.height * 0.8 : 520)
    padding: 16
    topPadding: 22
    Overlay.modal: Rectangle { color: Tema.veu }
    NomeDoPopup { popup: folha; nome: vm.titulo }
    palette.window: Tema.superficie
    palette.windowText: Tema.sobreSuperficie
    palette.base: Tema.superficie
    palette.text: Tema.sobreSuperficie
    background: Rectangle {
        color: Tema.superficie
        radius: Tema.raioDoDialogo
        Rectangle { width: 36; height: 4; radius: 2; color: Tema.contornoVariante; anchors.horizontalCenter: parent.horizontalCenter; y: 8 }
    }

    function abrir(conta) {
        vm.contaId = conta
        open()
        vm.carregar()
    }

    EquipeDaCaixa {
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

    contentItem: ListView { // qmllint disable deferred-property-id
        id: lista
        objectName: "mensagens-pessoas"
        clip: true
        model: vm.pessoas
        spacing: 2
        Accessible.role: Accessible.List
        Accessible.name: vm.titulo
        ScrollBar.vertical: BarraDeRolagem {}
        header: ColumnLayout {
            width: lista.width
            spacing: 8
            Texto { Layout.fillWidth: true; text: vm.titulo; tamanho: 16; font.bold: true; elide: Text.ElideRight; Accessible.role: Accessible.Heading }
            Texto {
                Layout.fillWidth: true
                Layout.bottomMargin: 6
                text: Idioma.t("Quem só vê lê as conversas. Quem responde também envia e recebe atribuições. Quem administra chama e tira pessoas.")
                tamanho: 12
                color: Tema.sobreSuperficieVariante
                wrapMode: Text.Wrap
            }
            Texto {
                objectName: "mensagens-pessoas-falha"
                visible: vm.falha !== ""
                Layout.fillWidth: true
                text: vm.falha
                color: Tema.erro
                wrapMode: Text.Wrap
            }
            IndicadorDeEspera {
                visible: !vm.carregou && vm.falha === ""
                running: visible
                Layout.alignment: Qt.AlignHCenter
                Accessible.name: Idioma.t("Carregando")
            }
        }
        footer: Item {
            width: lista.width
            height: vm.administro ? 52 : 4
            Botao {
                objectName: "mensagens-adicionar-pessoa"
                visible: vm.administro
                enabled: !vm.ocupado
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                flat: true
                icone: "somar"
                text: Idioma.t("Adicionar da equipe")
                Accessible.name: Idioma.t("Adicionar da equipe")
                onClicked: candidatos.popup().open()
            }
        }
        delegate: LinhaVexora {
            id: pessoa
            required property var modelData
            objectName: "mensagens-pessoa-" + modelData.id
            width: lista.width
            height: 52
            Accessible.role: Accessible.ListItem
            Accessible.name: modelData.nome + ", " + modelData.rotulo
            contentItem: RowLayout { // qmllint disable deferred-property-id
                spacing: 10
                Rectangle {
                    implicitWidth: 34
                    implicitHeight: 34
                    radius: 17
                    color: pessoa.modelData.cor
                    Label { anchors.centerIn: parent; text: pessoa.modelData.inicial; textFormat: Text.PlainText; color: "white"; font.bold: true; Accessible.ignored: true }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 1
                    Label { Layout.fillWidth: true; text: pessoa.modelData.nome; textFormat: Text.PlainText; elide: Text.ElideRight; maximumLineCount: 1; color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(14); Accessible.ignored: true }
                    Label { objectName: "mensagens-pessoa-papel-" + pessoa.modelData.id; Layout.fillWidth: true; text: pessoa.modelData.rotulo; textFormat: Text.PlainText; color: Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12); Accessible.ignored: true }
                }
                BotaoDeFerramenta {
                    id: botaoDoMenu
                    objectName: "mensagens-pessoa-menu-" + pessoa.modelData.id
                    visible: pessoa.modelData.temMenu
                    enabled: !vm.ocupado
                    icone: "mais"
                    dica: Idioma.t("Papel de") + " " + pessoa.modelData.nome
                    Accessible.name: Idioma.t("Papel de") + " " + pessoa.modelData.nome
                    onClicked: {
                        const m = menu.popup()
                        m.itens = vm.menuDe(pessoa.modelData.id)
                        const p = botaoDoMenu.mapToItem(Overlay.overlay, botaoDoMenu.width, botaoDoMenu.height)
                        m.x = p.x - m.width
                        m.y = p.y
                        m.open()
                    }
                }
            }
        }
    }

    SobDemanda {
        id: menu
        sourceComponent: MenuDoMensageiro {
            id: menuDaPessoa
            objectName: "mensagens-menu-da-pessoa"
            parent: Overlay.overlay
            onEscolhido: (valor) => {
                const alvo = menuDaPessoa.itens.length > 0 ? menuDaPessoa.itens[0].pessoa : ""
                if (valor === "tirar") vm.tirar(alvo)
                else vm.dar(alvo, valor)
            }
        }
    }

    SobDemanda {
        id: candidatos
        sourceComponent: DialogoVexora {
            id: dialogo
            objectName: "mensagens-candidatos"
            title: Idioma.t("Adicionar da equipe")
            anchors.centerIn: Overlay.overlay
            width: Math.min(420, (Overlay.overlay ? Overlay.overlay.width : 452) - 32)
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
            focoInicial: fechar
            ColumnLayout {
                width: parent ? parent.width : 0
                spacing: 2
                Texto {
                    objectName: "mensagens-candidatos-vazio"
                    visible: vm.candidatos.length === 0
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: Idioma.t("Ninguém da sua equipe do Vexora está fora desta caixa.")
                }
                ListView {
                    visible: vm.candidatos.length > 0
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(count * 44, 360)
                    clip: true
                    model: vm.candidatos
                    Accessible.role: Accessible.List
                    delegate: LinhaDeBotao {
                        required property var modelData
                        objectName: "mensagens-candidato-" + modelData.id
                        height: 44
                        width: ListView.view.width
                        text: modelData.nome
                        palette.text: Tema.sobreSuperficie
                        palette.windowText: Tema.sobreSuperficie
                        Accessible.name: modelData.nome
                        onClicked: { dialogo.close(); vm.dar(modelData.id, "responder") }
                    }
                }
            }
            footer: DialogButtonBox {
                Botao { id: fechar; objectName: "mensagens-candidatos-fechar"; text: Idioma.t("Cancelar"); onClicked: dialogo.close() }
            }
            onRejected: close()
        }
    }
}
