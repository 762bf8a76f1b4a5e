import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Provedores

// Installs a vendor tool through its vendor's own installer: an estimated
// percentage (the installer tells no bytes), the stage, the time spent and
// left, the installer's latest line; it answers whether the tool is ready.
DialogoVexora {
    id: dialogo
    objectName: "DialogoInstalacaoOficial"
    signal respondido(bool instalado)
    property string nome: ""
    anchors.centerIn: parent
    width: Math.min(520, larguraMaxima)
    closePolicy: Popup.NoAutoClose
    title: Idioma.t("Instalar") + " " + nome
    icone: !vm.terminou ? "baixar" : vm.pronto ? "certo" : "aviso"
    corDoIcone: !vm.terminou ? Tema.primaria : vm.pronto ? "#15803D" : Tema.erro
    focoInicial: vm.instalando ? cancelar : vm.pronto ? continuar : fechar
    InstalacaoOficialState { id: vm }
    // Escape answers as "Cancelar" or "Fechar" do; a click outside does nothing.
    Shortcut {
        sequence: "Escape"
        enabled: dialogo.opened
        onActivated: dialogo.acabar()
    }
    readonly property InstalacaoOficialState estado: vm

    function abrir(runtimeId: string, nomeDoPerfil: string) {
        nome = nomeDoPerfil
        open()
        vm.iniciar(runtimeId)
    }
    function acabar() {
        const pronto = vm.fechar()
        close()
        respondido(pronto)
    }

    Column {
        width: Math.min(480, dialogo.availableWidth)
        spacing: 10
        Label {
            width: parent.width
            wrapMode: Text.Wrap
            text: Idioma.t("O Vexora usa somente o instalador oficial do fabricante. Senha e token continuam fora do Vexora.")
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12.5)
        }
        // The brain badge travels towards the cloud and back every 2.2 s.
        Item {
            id: faixa
            visible: vm.instalando
            width: parent.width
            height: 52
            readonly property real curso: Math.max(20, Math.min(320, width - 84))
            Label { x: 0; anchors.verticalCenter: parent.verticalCenter; text: "• • •"; color: Tema.sobreSuperficieVariante; Accessible.ignored: true }
            Icone { anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; nome: "nuvem"; lado: 28; cor: Tema.primaria }
            Icone {
                id: cerebro
                y: 12
                nome: "iaLocal"
                cor: Tema.primaria
                lado: 26
                SequentialAnimation on x {
                    running: vm.instalando && dialogo.visible
                    loops: Animation.Infinite
                    NumberAnimation { from: 30; to: 30 + faixa.curso; duration: 1100; easing.type: Easing.InOutQuad }
                    NumberAnimation { from: 30 + faixa.curso; to: 30; duration: 1100; easing.type: Easing.InOutQuad }
                }
            }
        }
        Item {
            width: parent.width
            height: percentual.implicitHeight
            Label {
                id: percentual
                objectName: "percentualDaInstalacao"
                text: vm.percentual
                color: vm.terminou && !vm.pronto ? Tema.erro : Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(14)
                font.weight: Font.Bold
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Label {
                objectName: "etapaDeTres"
                anchors.right: parent.right
                visible: !vm.terminou
                text: vm.etapaDeTres
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12.5)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        BarraDeProgresso {
            objectName: "barraDaInstalacao"
            width: parent.width
            from: 0; to: 1
            value: vm.fracao
            Accessible.name: Idioma.t("Instalação") + " " + vm.percentual
            cor: vm.terminou && !vm.pronto ? Tema.erro : Tema.primaria
        }
        Label {
            objectName: "linhaDoTempo"
            visible: !vm.terminou
            text: vm.linhaDoTempo
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Label {
            objectName: "etapaDaInstalacao"
            width: parent.width
            text: vm.etapa
            wrapMode: Text.Wrap
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13.5)
            font.weight: Font.Bold
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        TextEdit {
            objectName: "detalheDaInstalacao"
            visible: text !== ""
            width: parent.width
            height: Math.min(implicitHeight, 4 * 18)
            clip: true
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            text: vm.detalhe
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Label {
            visible: !vm.terminou
            width: parent.width
            wrapMode: Text.Wrap
            text: Idioma.t("O instalador oficial não informa bytes; percentual e tempo são estimados.")
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(11.5)
        }
    }

    footer: BotoesDoDialogo {
        Botao {
            id: continuar
            objectName: "continuarInstalacao"
            visible: vm.pronto
            highlighted: true
            text: Idioma.t("Continuar")
            onClicked: dialogo.acabar()
        }
        Botao {
            id: cancelar
            objectName: "cancelarInstalacao"
            visible: vm.instalando
            text: Idioma.t("Cancelar")
            onClicked: dialogo.acabar()
        }
        Botao {
            id: fechar
            objectName: "fecharInstalacao"
            visible: !vm.instalando
            text: Idioma.t("Fechar")
            onClicked: dialogo.acabar()
        }
        Botao {
            objectName: "tentarInstalacaoDeNovo"
            visible: !vm.instalando && vm.terminou && !vm.pronto
            text: Idioma.t("Tentar novamente")
            onClicked: vm.iniciar(vm.runtimeId)
        }
    }
}
