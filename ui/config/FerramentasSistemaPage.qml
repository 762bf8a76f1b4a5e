import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Config

// "Ferramentas do sistema": which of the programs the agent relies on are
// installed, and how to get a missing one.
Rectangle {
    id: pagina
    objectName: "FerramentasSistemaPage"
    color: Tema.fundo
    FerramentasSistemaState {
        id: vm
        onAvisar: (texto) => barra.mostrar(texto)
    }
    readonly property FerramentasSistemaState estado: vm

    function resolver(comando: string) {
        if (!vm.resolver(comando)) return
        dialogo.active = true
        const d = dialogo.item as DialogoInstalacaoFerramenta
        d.abrir(comando)
    }

    Flickable {
        id: rolo
        anchors.fill: parent
        contentHeight: miolo.implicitHeight + 48
        clip: true
        ScrollBar.vertical: BarraDeRolagem {}
        Miolo {
            id: miolo
            width: rolo.width
            larguraMaxima: 880
            Column {
                x: 24
                y: 20
                width: parent.width - 48
                spacing: 12
                Item {
                    width: parent.width
                    height: Math.max(introducao.implicitHeight, conferir.implicitHeight)
                    RotuloDoAjuste {
                        id: introducao
                        anchors { left: parent.left; right: conferir.left; rightMargin: 12 }
                        text: Idioma.t("Programas que a IA usa quando você pede para ela mexer no seu computador. O que estiver faltando aqui, ela vai saber que falta — em vez de tentar e falhar sem explicar.")
                        fraco: true
                    }
                    Botao {
                        id: conferir
                        objectName: "ferramentas-conferir"
                        anchors.right: parent.right
                        enabled: !vm.ocupado
                        icone: "atualizar"
                        text: Idioma.t("Conferir de novo")
                        Accessible.name: Idioma.t("Conferir de novo")
                        onClicked: vm.sondar(true)
                    }
                }
                IndicadorDeEspera {
                    objectName: "ferramentas-carregando"
                    visible: vm.ocupado && vm.achados.length === 0
                    running: visible
                    anchors.horizontalCenter: parent.horizontalCenter
                    Accessible.name: Idioma.t("Conferindo")
                }
                Rectangle {
                    objectName: "ferramentas-aviso"
                    visible: vm.aviso !== ""
                    width: parent.width
                    height: visible ? textoDoAviso.implicitHeight + 20 : 0
                    radius: 10
                    color: Tema.superficieAlta
                    RotuloDoAjuste {
                        id: textoDoAviso
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 24
                        text: vm.aviso
                        Accessible.name: vm.aviso
                    }
                }
                Repeater {
                    model: vm.achados
                    delegate: Rectangle {
                        id: cartao
                        required property var modelData
                        readonly property bool instalado: modelData.versao !== ""
                        objectName: "ferramenta-" + modelData.comando
                        width: parent.width
                        height: Math.max(64, textos.implicitHeight + 24)
                        radius: 12
                        color: Tema.superficie
                        border.color: instalado ? Tema.contornoVariante : Qt.rgba(Tema.erro.r, Tema.erro.g, Tema.erro.b, 0.45)
                        Icone {
                            id: marca
                            x: 14
                            anchors.verticalCenter: parent.verticalCenter
                            nome: cartao.instalado ? "certo" : "fechar"
                            cor: cartao.instalado ? "#16A34A" : Tema.erro
                            lado: 21
                            Accessible.ignored: true
                        }
                        Column {
                            id: textos
                            anchors { left: marca.right; leftMargin: 14; right: botao.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
                            spacing: 2
                            RotuloDoAjuste {
                                width: parent.width
                                text: cartao.modelData.nome
                                Accessible.name: cartao.modelData.nome + ", " + (cartao.instalado ? Idioma.t("instalado") : Idioma.t("faltando"))
                                tamanho: 14
                                negrito: true
                            }
                            RotuloDoAjuste {
                                width: parent.width
                                text: cartao.instalado ? cartao.modelData.versao : cartao.modelData.descricao
                                font.family: cartao.instalado ? Tema.mono : Tema.familia
                                tamanho: 12
                                fraco: true
                            }
                        }
                        Botao {
                            id: botao
                            objectName: "ferramenta-acao-" + cartao.modelData.comando
                            visible: !cartao.instalado
                            width: visible ? implicitWidth : 0
                            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                            text: cartao.modelData.acao
                            Accessible.name: cartao.modelData.acao + " " + cartao.modelData.nome
                            onClicked: pagina.resolver(cartao.modelData.comando)
                        }
                    }
                }
            }
        }
    }

    // The installation: after a success the page checks again.
    Loader {
        id: dialogo
        objectName: "ferramentas-dialogo"
        anchors.fill: parent
        active: false
        sourceComponent: Component {
            DialogoInstalacaoFerramenta {
                anchors.centerIn: parent
                onTerminou: (instalado) => { if (instalado) vm.sondar(true) }
            }
        }
    }

    BarraPassageira {
        id: barra
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 24 }
    }
}
