import QtQuick
import Vexora.Comum
import Vexora.Documentos

// "Obsidian": the person's notes vault, connected, tested or let go.
Rectangle {
    id: cartao
    objectName: "obsidian-cartao"
    // Called after a vault was connected or disconnected.
    signal trocou()
    CartaoObsidianState {
        id: vm
        onTrocou: cartao.trocou()
    }
    readonly property CartaoObsidianState estado: vm
    implicitHeight: coluna.implicitHeight + 32
    radius: Tema.raioDoCartao
    color: Tema.superficie
    border.color: Tema.contornoVariante

    component Texto: Text {
        property bool fraco: false
        property int tamanho: 13
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: fraco ? Tema.sobreSuperficieVariante : Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(tamanho)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Column {
        id: coluna
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 10
        Texto {
            tamanho: 15
            font.weight: Font.Bold
            text: "Obsidian"
            Accessible.role: Accessible.Heading
        }
        Texto {
            width: parent.width
            fraco: true
            tamanho: 12
            text: Idioma.t("Opcional. Escolha a pasta do seu cofre e a conversa passa a buscar, ler e anotar nas suas notas. Elas continuam neste aparelho; gravar sempre pede a sua aprovação.")
        }
        Item {
            width: parent.width
            height: Math.max(36, textos.implicitHeight)
            Icone {
                id: icone
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                nome: vm.configurado ? "biblioteca" : "pasta"
                cor: vm.configurado ? Tema.primaria : Tema.sobreSuperficieVariante
                lado: 22
                Accessible.ignored: true
            }
            Column {
                id: textos
                anchors { left: icone.right; leftMargin: 12; right: giro.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                spacing: 2
                Texto {
                    objectName: "obsidian-nome"
                    width: parent.width
                    font.weight: Font.DemiBold
                    text: vm.configurado ? vm.nome : Idioma.t("Nenhum cofre conectado")
                }
                Texto {
                    objectName: "obsidian-mensagem"
                    visible: vm.mensagem !== ""
                    width: parent.width
                    fraco: true
                    tamanho: 12
                    text: vm.mensagem
                }
            }
            IndicadorDeEspera {
                id: giro
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                width: 24
                height: 24
                visible: vm.ocupado
                running: visible
                Accessible.name: Idioma.t("Carregando")
            }
        }
        Flow {
            width: parent.width
            spacing: 8
            Botao {
                objectName: "obsidian-escolher"
                enabled: !vm.ocupado
                highlighted: true
                text: vm.configurado ? Idioma.t("Trocar pasta") : Idioma.t("Escolher pasta do cofre")
                onClicked: vm.escolher()
            }
            Botao {
                objectName: "obsidian-testar"
                visible: vm.configurado
                enabled: !vm.ocupado
                text: Idioma.t("Testar")
                onClicked: vm.testar()
            }
            Botao {
                objectName: "obsidian-desconectar"
                visible: vm.configurado
                enabled: !vm.ocupado
                flat: true
                text: Idioma.t("Desconectar")
                onClicked: vm.desconectar()
            }
        }
    }
}
