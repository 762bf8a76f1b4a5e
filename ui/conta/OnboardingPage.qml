import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Conta
import Vexora.Provedores

// The first screen of a new installation: start as a guest, create an
// account or sign in, or bring another provider's key. The provider page
// opens over it; it gives way to the chat page after a success.
Rectangle {
    id: boasVindas
    objectName: "OnboardingPage"
    color: Tema.fundo
    signal concluida()
    // A provider page is open over the screen: the root keeps the screen.
    readonly property bool segurando: provedor.visible
    // A short window tightens the column so that every way in fits at 700 px.
    readonly property bool compacta: height < 760
    readonly property int margem: compacta ? 32 : 64

    OnboardingPageState {
        id: estado
        onConcluida: boasVindas.concluida()
    }

    StackView {
        id: pilha
        objectName: "pilhaDasBoasVindas"
        anchors.fill: parent
        initialItem: rolagem
        // Out of the focus chain under the provider page.
        visible: !provedor.visible
    }

    // Focus starts on the first way in.
    function focarInicio(): bool {
        comecar.forceActiveFocus()
        return true
    }

        AreaDeRolagem {
            id: rolagem
            contentWidth: availableWidth
            // From the column alone: the window's height only centres it.
            contentHeight: coluna.implicitHeight + boasVindas.margem
            clip: true
            readonly property bool temMais: contentHeight > availableHeight + 1
            // Where the column does not fit, the bar stays shown and the
            // bottom edge fades while there is more below.
            ScrollBar.vertical.policy: temMais ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            Item {
                width: rolagem.availableWidth
                height: Math.max(rolagem.availableHeight, coluna.implicitHeight + boasVindas.margem)
                Column {
                    id: coluna
                    width: Math.min(460, parent.width - 40)
                    anchors.centerIn: parent
                    spacing: boasVindas.compacta ? 10 : 14

                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: boasVindas.compacta ? 64 : 88
                        height: width
                        radius: width * 0.27
                        clip: true
                        color: "transparent"
                        Image {
                            anchors.fill: parent
                            source: "image://vexora/icone"
                            sourceSize.width: 176
                            sourceSize.height: 176
                            Accessible.ignored: true
                        }
                    }
                    Text {
                        objectName: "tituloDasBoasVindas"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "Zade Vexora IA"
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(26)
                        font.weight: Font.Bold
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Label {
                        objectName: "versaoDasBoasVindas"
                        visible: estado.versao !== ""
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "v" + estado.versao
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(11.5)
                    }
                    Label {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: Idioma.t("Converse, mande uma foto, peça para procurar na internet. Sem cadastro para começar.")
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(14.5)
                    }
                    Item { width: 1; height: 4 }
                    Repeater {
                        model: [
                            { icone: "raio", titulo: Idioma.t("Começa funcionando"), texto: Idioma.t("O provedor da casa já vem pronto. É só falar.") },
                            { icone: "cadeado", titulo: Idioma.t("Sem conta, tudo fica no aparelho"), texto: Idioma.t("As conversas não saem daqui. Nada é enviado para lugar nenhum além do modelo.") },
                            { icone: "nuvem", titulo: Idioma.t("Com conta, acompanha você"), texto: Idioma.t("O histórico sincroniza e você continua a conversa em outro aparelho ou no site.") }
                        ]
                        delegate: Row {
                            id: itemDasBoasVindas
                            required property var modelData
                            width: parent ? parent.width : 0
                            spacing: 12
                            Rectangle {
                                width: 38; height: 38; radius: 11
                                color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.12)
                                Icone { anchors.centerIn: parent; nome: itemDasBoasVindas.modelData.icone; cor: Tema.primaria; lado: 18 }
                            }
                            Column {
                                width: parent.width - 50
                                spacing: 2
                                Label { text: itemDasBoasVindas.modelData.titulo; color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(14); font.weight: Font.Bold }
                                Label { width: parent.width; text: itemDasBoasVindas.modelData.texto; wrapMode: Text.Wrap; color: Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(13) }
                            }
                        }
                    }
                    Item { width: 1; height: 4 }
                    Text {
                        objectName: "erroDasBoasVindas"
                        visible: estado.erro !== ""
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: estado.erro
                        color: Tema.erro
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13)
                        Accessible.role: Accessible.AlertMessage
                        Accessible.name: text
                    }
                    Botao {
                        id: comecar
                        objectName: "comecarAConversar"
                        width: parent.width
                        height: 46
                        enabled: !estado.preparando
                        icone: estado.preparando ? "" : "balao"
                        text: estado.preparando ? Idioma.t("Preparando...") : Idioma.t("Começar a conversar")
                        Accessible.name: estado.preparando ? Idioma.t("Preparando...") : Idioma.t("Começar a conversar")
                        highlighted: true
                        palette.button: Tema.primaria
                        palette.buttonText: Tema.sobrePrimaria
                        font.weight: Font.DemiBold
                        onClicked: estado.comecar()
                        IndicadorDeEspera { visible: estado.preparando; running: visible; width: 22; height: 22; anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter } }
                    }
                    Row {
                        width: parent.width
                        spacing: 10
                        Botao {
                            objectName: "criarConta"
                            width: (parent.width - 10) / 2
                            enabled: !estado.preparando
                            text: Idioma.t("Criar conta")
                            flat: false
                            onClicked: estado.abrirConta(true)
                        }
                        Botao {
                            objectName: "entrarNaConta"
                            width: (parent.width - 10) / 2
                            enabled: !estado.preparando
                            text: Idioma.t("Entrar")
                            onClicked: estado.abrirConta(false)
                        }
                    }
                    Text {
                        objectName: "avisoDasBoasVindas"
                        visible: estado.aviso !== ""
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: estado.aviso
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13)
                        Accessible.role: Accessible.AlertMessage
                        Accessible.name: text
                    }
                    CaixaDeMarcar {
                        objectName: "naoMostrarDeNovo"
                        // Its box drawn in the theme's colours, in both themes.
                        palette.base: Tema.superficie
                        palette.mid: Tema.sobreSuperficieVariante
                        palette.text: Tema.sobreSuperficie
                        palette.windowText: Tema.sobreSuperficie
                        text: Idioma.t("Não mostrar esta tela de novo")
                        checked: estado.pularBoasVindas
                        onToggled: estado.pularBoasVindas = checked
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13)
                        Accessible.name: text
                    }
                    Rectangle { width: parent.width; height: 1; color: Tema.contornoVariante }
                    Botao {
                        id: tenhoAChave
                        objectName: "tenhoAChave"
                        anchors.horizontalCenter: parent.horizontalCenter
                        enabled: !estado.preparando
                        flat: true
                        text: Idioma.t("Tenho a chave de outro provedor")
                        palette.buttonText: Tema.primaria
                        onClicked: seletor.open()
                    }
                }
            }
        }

    Rectangle {
        objectName: "sinalDeRolagem"
        readonly property Flickable vista: rolagem.contentItem as Flickable
        visible: pilha.visible && rolagem.temMais && vista !== null && vista.contentY + vista.height < vista.contentHeight - 2
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; rightMargin: 14 }
        height: 56
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(Tema.fundo.r, Tema.fundo.g, Tema.fundo.b, 0) }
            GradientStop { position: 1.0; color: Tema.fundo }
        }
    }

    SeletorDeProvedor {
        id: seletor
        onEscolhido: (presetId) => {
            provedor.presetId = presetId
            provedor.visible = true
            provedor.abrir()
        }
    }

    // The provider page opens over the welcome screen, which stays under it
    // until a provider is saved.
    ProviderPage {
        id: provedor
        anchors.fill: parent
        visible: false
        onFechar: { provedor.visible = false; tenhoAChave.forceActiveFocus() }
        onSalvo: boasVindas.concluida()
    }
}
