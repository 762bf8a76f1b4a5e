import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Config
import Vexora.Extensoes

// The hub's Plugins section: the store ("Loja") and the plugins installed
// here ("Meus plugins"), filtered by the hub's search, on the shared cards.
Item {
    id: secao
    objectName: "plugins"
    property string busca: ""
    property bool meusPlugins: false
    readonly property SecaoPluginsState estado: vm
    // The plugin actions, read through an untyped value: their type is
    // not declared to qmllint from this module.
    readonly property var _acoes: _acoesDe(vm)
    function _acoesDe(e) { return e.acoes }
    signal trocarVista(bool meus)
    signal avisar(string texto)

    SecaoPluginsState { id: vm; busca: secao.busca }
    Connections {
        target: secao._acoes
        function onAviso(texto) { secao.avisar(texto) }
        function onRevisar(ficha) { secao.abrirFicha(ficha, true) }
    }

    function abrirFicha(ficha, paraInstalar) {
        const d = ficha_.popup() as FichaDoPlugin
        d.ficha = ficha
        d.paraInstalar = paraInstalar
        d.open()
    }
    function detalhes(id) { abrirFicha(secao._acoes.fichaDoInstalado(id), false) }
    function abrirMenu(origem, id) {
        menu.alvo = id
        menu.itens = [
            { "rotulo": vm.habilitado(id) ? Idioma.t("Desligar") : Idioma.t("Ligar"), "valor": "alternar" },
            { "rotulo": Idioma.t("Detalhes"), "valor": "ficha", "icone": "info" },
            { "rotulo": Idioma.t("Remover"), "valor": "remover", "icone": "lixeira", "perigo": true }
        ]
        menu.abrirEm(origem, 0, origem.height)
    }

    MenuNoPonteiro {
        id: menu
        objectName: "plugin-menu"
        property string alvo: ""
        onEscolhido: (v) => {
            if (v === "alternar") vm.acoes.alternar(alvo, !vm.habilitado(alvo))
            else if (v === "ficha") secao.detalhes(alvo)
            else if (v === "remover") remocao.popup().abrirPara(alvo)
        }
    }
    SobDemanda {
        id: ficha_
        sourceComponent: FichaDoPlugin {
            estado: vm.acoes
            parent: Overlay.overlay
            anchors.centerIn: parent
            width: Math.min(460, secao.width - 32)
        }
    }
    SobDemanda {
        id: remocao
        sourceComponent: DialogoVexora {
            id: d
            objectName: "plugin-remover-dialogo"
            property string alvo: ""
            parent: Overlay.overlay
            anchors.centerIn: parent
            width: Math.min(420, secao.width - 32)
            closePolicy: Popup.CloseOnEscape
            focoInicial: naoRemover
            function abrirPara(id) {
                alvo = id
                title = Idioma.t("Remover") + " " + vm.nomeDe(id) + "?"
                open()
            }
            Texto {
                width: d.availableWidth
                text: Idioma.t("O plugin sai deste aparelho. Você pode instalar de novo quando quiser.")
            }
            footer: BotoesDoDialogo {
                Botao {
                    objectName: "plugin-remover-sim"
                    text: Idioma.t("Remover")
                    highlighted: true
                    perigo: true
                    onClicked: {
                        d.close()
                        vm.acoes.remover(d.alvo)
                    }
                }
                Botao {
                    id: naoRemover
                    objectName: "plugin-remover-nao"
                    text: Idioma.t("Cancelar")
                    onClicked: d.close()
                }
            }
        }
    }

    // The empty state: a crossed-out puzzle, a text and maybe a second line.
    component Vazio: Column {
        property string texto: ""
        property string segunda: ""
        width: parent ? parent.width : 0
        topPadding: 32
        bottomPadding: 16
        spacing: 6
        Icone {
            anchors.horizontalCenter: parent.horizontalCenter
            nome: "peca"
            cor: Tema.sobreSuperficieVariante
            lado: 30
        }
        Texto {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: parent.texto
            tamanho: 14
        }
        Texto {
            visible: parent.segunda !== ""
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: parent.segunda
            fraco: true
            tamanho: 12
        }
    }

    Component {
        id: cCartaoDaLoja
        CartaoPersonalizar {
            id: cartao
            readonly property var d: (parent as CargaDoCartao)?.dados ?? ({})
            readonly property string idDoPlugin: d.id ?? ""
            objectName: "plugin-cartao-" + idDoPlugin
            width: parent ? parent.width : 0
            icone: "peca"
            titulo: d.titulo ?? ""
            descricao: d.descricao ?? ""
            chave: idDoPlugin
            estado: d.estado ?? ""
            onClicked: d.instalado ? secao.detalhes(idDoPlugin) : vm.acoes.revisarDaLoja(idDoPlugin)
            BotaoDeFerramenta {
                objectName: "plugin-instalar-" + cartao.idDoPlugin
                visible: cartao.d.instalado !== true
                text: "+"
                font.pixelSize: Tema.tamanho(18)
                dica: Idioma.t("Instalar") + " " + cartao.titulo
                Accessible.name: dica
                onClicked: vm.acoes.revisarDaLoja(cartao.idDoPlugin)
            }
            BotaoDeFerramenta {
                id: maisDaLoja
                objectName: "plugin-menu-" + cartao.idDoPlugin
                visible: cartao.d.instalado === true
                icone: "mais"
                dica: Idioma.t("Opções") + ": " + cartao.titulo
                Accessible.name: dica
                Accessible.role: Accessible.ButtonMenu
                onClicked: secao.abrirMenu(maisDaLoja, cartao.idDoPlugin)
            }
        }
    }

    Component {
        id: cCartaoMeu
        CartaoPersonalizar {
            id: cartao
            readonly property var d: (parent as CargaDoCartao)?.dados ?? ({})
            readonly property string idDoPlugin: d.id ?? ""
            objectName: "plugin-meu-" + idDoPlugin
            width: parent ? parent.width : 0
            icone: "peca"
            titulo: d.titulo ?? ""
            descricao: d.descricao ?? ""
            chave: idDoPlugin
            apagado: d.apagado === true
            estado: d.estado ?? ""
            onClicked: secao.detalhes(idDoPlugin)
            Interruptor {
                objectName: "plugin-ligar-" + cartao.idDoPlugin
                scale: 0.78
                checked: cartao.d.habilitado === true
                Accessible.name: cartao.titulo
                onToggled: {
                    vm.acoes.alternar(cartao.idDoPlugin, checked)
                    checked = Qt.binding(() => cartao.d.habilitado === true)
                }
            }
            BotaoDeFerramenta {
                id: maisMeu
                objectName: "plugin-menu-" + cartao.idDoPlugin
                icone: "mais"
                dica: Idioma.t("Opções") + ": " + cartao.titulo
                Accessible.name: dica
                Accessible.role: Accessible.ButtonMenu
                onClicked: secao.abrirMenu(maisMeu, cartao.idDoPlugin)
            }
        }
    }

    Flickable {
        id: lista
        objectName: "plugins-lista"
        anchors.fill: parent
        contentHeight: coluna.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: BarraDeRolagem {}
        onDragEnded: if (contentY < -72) secao._acoes.carregarLoja()
        Column {
            id: coluna
            x: (lista.width - width) / 2
            width: Math.min(lista.width, 980) - 48
            topPadding: 4
            spacing: 8

            Row {
                id: abas
                objectName: "plugins-abas"
                spacing: 0
                Accessible.role: Accessible.PageTabList
                Repeater {
                    model: [["loja", "extensao", Idioma.t("Loja")],
                            ["meus", "pilha", Idioma.t("Meus plugins") + " · " + vm.totalInstalados]]
                    Botao {
                        required property var modelData
                        required property int index
                        readonly property bool escolhido: (index === 1) === secao.meusPlugins
                        objectName: "plugins-aba-" + modelData[0]
                        height: 34
                        highlighted: escolhido
                        icone: modelData[1]
                        text: modelData[2]
                        Accessible.role: Accessible.PageTab
                        Accessible.name: modelData[2]
                        Accessible.selectable: true
                        Accessible.selected: escolhido
                        onClicked: if (!escolhido) secao.trocarVista(index === 1)
                    }
                }
            }

            // "Meus plugins"
            GradePersonalizar {
                objectName: "plugins-meus"
                visible: secao.meusPlugins && vm.meus.length > 0
                width: parent.width
                modelo: vm.meus
                cartao: cCartaoMeu
            }
            Vazio {
                visible: secao.meusPlugins && vm.meus.length === 0
                texto: vm.buscando ? Idioma.t("Nenhum plugin encontrado.") : Idioma.t("Nenhum plugin instalado.")
                segunda: vm.buscando ? "" : Idioma.t("Instale da loja ou pelo botão Adicionar.")
            }

            // The store.
            IndicadorDeEspera {
                objectName: "plugins-carregando"
                visible: !secao.meusPlugins && secao._acoes.carregandoLoja
                running: visible
                anchors.horizontalCenter: parent.horizontalCenter
                Accessible.name: Idioma.t("Carregando")
            }
            Rectangle {
                objectName: "plugins-erro"
                visible: !secao.meusPlugins && !secao._acoes.carregandoLoja && secao._acoes.erroDaLoja !== ""
                width: parent.width
                height: colunaDoErro.implicitHeight + 24
                radius: Tema.raioDoCartao
                color: Qt.rgba(Tema.erro.r, Tema.erro.g, Tema.erro.b, 0.12)
                Column {
                    id: colunaDoErro
                    x: 14
                    y: 12
                    width: parent.width - 28
                    spacing: 6
                    Texto { text: Idioma.t("Não consegui abrir a loja"); negrito: true; Accessible.name: Idioma.t("Não consegui abrir a loja") }
                    Texto {
                        width: parent.width
                        text: secao._acoes.erroDaLoja
                        maximumLineCount: 3
                        elide: Text.ElideRight
                    }
                    Botao {
                        objectName: "plugins-tentar-de-novo"
                        text: Idioma.t("Tentar de novo")
                        onClicked: secao._acoes.carregarLoja()
                    }
                }
            }
            Column {
                visible: !secao.meusPlugins && !secao._acoes.carregandoLoja && secao._acoes.erroDaLoja === ""
                width: parent.width
                spacing: 8
                Vazio {
                    visible: vm.paraInstalar.length === 0 && vm.jaInstalados.length === 0
                    texto: vm.buscando ? Idioma.t("Nenhum plugin encontrado.") : Idioma.t("Nenhum plugin publicado ainda.")
                    segunda: vm.buscando ? "" : Idioma.t("Você ainda pode instalar por link, no botão Adicionar.")
                }
                TituloSecaoPersonalizar {
                    visible: vm.paraInstalar.length > 0
                    width: parent.width
                    titulo: Idioma.t("Para instalar")
                    contagem: vm.paraInstalar.length
                }
                GradePersonalizar {
                    objectName: "plugins-para-instalar"
                    visible: vm.paraInstalar.length > 0
                    width: parent.width
                    modelo: vm.paraInstalar
                    cartao: cCartaoDaLoja
                }
                TituloSecaoPersonalizar {
                    visible: vm.jaInstalados.length > 0
                    width: parent.width
                    titulo: Idioma.t("Já instalados")
                    contagem: vm.jaInstalados.length
                }
                GradePersonalizar {
                    objectName: "plugins-ja-instalados"
                    visible: vm.jaInstalados.length > 0
                    width: parent.width
                    modelo: vm.jaInstalados
                    cartao: cCartaoDaLoja
                }
                Texto {
                    width: parent.width
                    topPadding: 12
                    text: Idioma.t("Cada plugin mostra autor, versão e permissões antes de instalar, e entra desligado.")
                    fraco: true
                    tamanho: 12
                }
            }
        }
    }
}
