import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Equipe

// The people of one room: a dialog of at most 480 x 640 from 700 px of
// window, the whole window below. `fechado` when it goes, `saiu` first when
// the person left the room through it.
Popup {
    id: tela
    objectName: "pessoas-da-conversa-tela"
    property var sala: ({})
    signal fechado()
    signal saiu()
    readonly property bool _dialogo: parent ? parent.width >= 700 : true
    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | (_dialogo ? Popup.CloseOnPressOutside : Popup.NoAutoClose)
    width: !parent ? 480 : _dialogo ? Math.min(480, parent.width - 32) : parent.width
    height: !parent ? 640 : _dialogo ? Math.min(640, parent.height - 32) : parent.height
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    padding: 0
    clip: true
    Overlay.modal: Rectangle { color: Tema.veu }
    NomeDoPopup { popup: tela; nome: Idioma.t("Pessoas da conversa") }
    palette.window: Tema.superficie
    palette.windowText: Tema.sobreSuperficie
    background: Rectangle { color: Tema.superficie; radius: tela._dialogo ? Tema.raioDoDialogo : 0; border.color: Tema.contornoVariante }

    function abrir(registro) {
        sala = registro
        modelo.sala = registro
        modelo.iniciar()
        open()
    }
    onOpened: botaoFechar.forceActiveFocus()
    onClosed: { modelo.encerrar(); fechado() }

    PessoasNaTela {
        id: modelo
        onAviso: (texto) => barra.mostrar(texto)
        onSaiu: { tela.saiu(); tela.close() }
    }

    component Texto: Text {
        property real tamanho: 13
        property bool fraco: false
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        color: fraco ? Tema.sobreSuperficieVariante : Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(tamanho)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    contentItem: Item { // qmllint disable deferred-property-id
      ColumnLayout {
        anchors.fill: parent
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 8
            BotaoDeFerramenta {
                id: botaoFechar
                objectName: "pessoas-fechar"
                text: tela._dialogo ? "\u00D7" : "\u2190"
                Accessible.name: tela._dialogo ? Idioma.t("Fechar") : Idioma.t("Voltar")
                onClicked: tela.close()
            }
            Texto { Layout.fillWidth: true; text: Idioma.t("Pessoas da conversa"); tamanho: 16; font.weight: Font.Bold; Accessible.role: Accessible.Heading }
            IndicadorDeEspera { visible: modelo.ocupado; running: visible; implicitWidth: 22; implicitHeight: 22; Accessible.name: Idioma.t("Carregando") }
        }
        Item {
            visible: !modelo.carregado
            Layout.fillWidth: true
            Layout.fillHeight: true
            Texto { objectName: "pessoas-erro"; anchors.centerIn: parent; visible: modelo.erro !== ""; text: modelo.erro; color: Tema.erro }
            IndicadorDeEspera { anchors.centerIn: parent; visible: modelo.erro === ""; running: visible; Accessible.name: Idioma.t("Carregando") }
        }
        ListView {
            id: lista
            objectName: "pessoas-da-conversa"
            visible: modelo.carregado
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            activeFocusOnTab: true
            model: modelo.pessoas
            ScrollBar.vertical: BarraDeRolagem {}
            header: ColumnLayout {
                width: lista.width
                spacing: 0
                Texto { Layout.fillWidth: true; Layout.margins: 12; objectName: "pessoas-resumo"; text: modelo.resumo; fraco: true; tamanho: 12 }
                Interruptor {
                    objectName: "pessoas-toda-equipe"
                    visible: modelo.mostraTodaEquipe
                    Layout.fillWidth: true
                    Layout.leftMargin: 8
                    enabled: !modelo.ocupado
                    checked: modelo.todaEquipe
                    text: Idioma.t("Toda a equipe")
                    font.family: Tema.familia
                    Accessible.name: Idioma.t("Toda a equipe") + ". " + Idioma.t("Desligue para escolher quem vê, pessoa por pessoa.")
                    onToggled: modelo.todaAEquipe(checked)
                }
                Texto { visible: modelo.mostraTodaEquipe; Layout.leftMargin: 20; text: Idioma.t("Desligue para escolher quem vê, pessoa por pessoa."); fraco: true; tamanho: 11.5 }
                LinhaVexora {
                    id: linhaDeAdicionar
                    objectName: "pessoas-adicionar"
                    visible: modelo.gerencia
                    Layout.fillWidth: true
                    enabled: !modelo.ocupado && modelo.cabem >= 1
                    text: Idioma.t("Adicionar pessoas")
                    contentItem: RowLayout {
                        spacing: 8
                        opacity: linhaDeAdicionar.enabled ? 1 : 0.5
                        Icone { nome: "somar" }
                        Texto { Layout.fillWidth: true; text: linhaDeAdicionar.text; elide: Text.ElideRight; wrapMode: Text.NoWrap; Accessible.ignored: true }
                    }
                    font.family: Tema.familia
                    Accessible.name: Idioma.t("Adicionar pessoas")
                    Accessible.onPressAction: clicked()
                    onClicked: tela.adicionar()
                }
                Rectangle { visible: modelo.gerencia; Layout.fillWidth: true; height: 1; color: Tema.contornoVariante }
            }
            delegate: LinhaVexora {
                id: linha
                required property var modelData
                objectName: "pessoas-linha-" + modelData.id
                width: lista.width
                Accessible.role: Accessible.ListItem
                Accessible.name: modelData.titulo + ", " + modelData.subtitulo
                contentItem: RowLayout { // qmllint disable deferred-property-id
                    spacing: 10
                    FotoDaPessoa { tamanho: 40; nome: linha.modelData.nome; caminho: linha.modelData.foto; semente: linha.modelData.id; online: linha.modelData.online }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Texto { Layout.fillWidth: true; text: linha.modelData.titulo; font.weight: Font.DemiBold; elide: Text.ElideRight; wrapMode: Text.NoWrap; Accessible.ignored: true }
                        Texto { Layout.fillWidth: true; text: linha.modelData.subtitulo; fraco: true; tamanho: 12; maximumLineCount: 2; elide: Text.ElideRight; Accessible.ignored: true }
                    }
                    BotaoDeFerramenta {
                        id: botaoMenu
                        objectName: "pessoas-menu-" + linha.modelData.id
                        visible: linha.modelData.temMenu
                        enabled: !modelo.ocupado
                        icone: "mais"
                        dica: Idioma.t("Mais opções")
                        Accessible.name: Idioma.t("Mais opções") + ": " + linha.modelData.nome
                        onClicked: tela.abrirMenuDaPessoa(botaoMenu, linha.modelData)
                    }
                }
            }
            footer: ColumnLayout {
                width: lista.width
                visible: modelo.convites.length > 0
                Texto { Layout.margins: 12; text: Idioma.t("Convites pendentes"); font.weight: Font.DemiBold; Accessible.role: Accessible.Heading }
                Repeater {
                    model: modelo.convites
                    delegate: RowLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.leftMargin: 12
                        Icone { nome: "relogio"; lado: 16; cor: Tema.sobreSuperficieVariante }
                        Texto { Layout.fillWidth: true; text: modelData.email }
                        BotaoDeFerramenta {
                            objectName: "pessoas-convite-cancelar-" + modelData.id
                            visible: modelo.gerencia
                            text: "\u00D7"
                            Accessible.name: Idioma.t("Cancelar convite")
                            ToolTip.visible: hovered
                            ToolTip.text: Idioma.t("Cancelar convite")
                            onClicked: modelo.cancelarConvite(modelData.id)
                        }
                    }
                }
            }
        }
      }
      BarraPassageira {
          id: barra
          objectName: "pessoas-aviso"
          anchors.horizontalCenter: parent.horizontalCenter
          anchors.bottom: parent.bottom
          anchors.bottomMargin: 24
          z: 10
      }
    }

    // ---- the actions on a person ----
    property var _alvo: ({})
    function abrirMenuDaPessoa(origem, pessoa) {
        _alvo = pessoa
        const itens = [{ rotulo: Idioma.t("Substituir por…"), valor: "trocar", chave: "pessoas-trocar" },
                       { rotulo: Idioma.t("Passar a posse"), valor: "posse", chave: "pessoas-posse" }]
        if (pessoa.podeRemover) itens.push({ rotulo: Idioma.t("Remover da conversa"), valor: "tirar", chave: "pessoas-tirar", perigo: true })
        const m = menuDaPessoa.popup()
        m.largo = true
        m.secoes = [{ titulo: "", itens: itens }]
        m.abrirEm(origem, 0, origem.height)
    }
    function agirNaPessoa(valor) {
        const p = _alvo
        if (valor === "tirar") {
            perguntas.confirmar(Idioma.t("Remover") + " " + p.nome + "?",
                                Idioma.t("A pessoa perde o acesso na hora. O que ela já escreveu continua na conversa."),
                                Idioma.t("Remover"), true, function(sim) { if (sim) modelo.mudar({ tirar: [p.id] }) })
        } else if (valor === "posse") {
            perguntas.confirmar(Idioma.t("Passar a conversa para") + " " + p.nome + "?",
                                Idioma.t("A pessoa vira dona da conversa: escolhe o modelo e decide quem entra e quem sai. Você continua nela."),
                                Idioma.t("Passar a posse"), false, function(sim) { if (sim) modelo.mudar({ dono: p.id }) })
        } else if (valor === "trocar") {
            escolher(Idioma.t("Substituir") + " " + p.nome + " " + Idioma.t("por") + "…", false, 0, function(ids) {
                if (ids && ids.length > 0) modelo.mudar({ trocar: { de: p.id, para: ids[0] } })
            })
        }
    }
    function adicionar() {
        if (modelo.cabem < 1) { barra.mostrar(Idioma.t("Uma conversa compartilhada tem até 4 pessoas.")); return }
        escolher(Idioma.t("Adicionar pessoas"), true, modelo.pessoal ? modelo.cabem : 0, function(ids) {
            if (ids && ids.length > 0) modelo.mudar({ entrar: ids })
        })
    }
    function escolher(titulo, varios, teto, feito) {
        if (modelo.candidatos.length === 0) {
            barra.mostrar(modelo.pessoal ? Idioma.t("Ninguém conhecido para adicionar. Convide por e-mail ou link.")
                                         : Idioma.t("Todo mundo da equipe já está nesta conversa."))
            return
        }
        const d = seletor.popup()
        d.title = titulo
        d.varios = varios
        d.teto = teto
        d.marcados = []
        d.resposta = feito
        d.open()
    }

    PerguntasDaEquipe { id: perguntas }
    SobDemanda {
        id: menuDaPessoa
        sourceComponent: MenuComSecoes {
            objectName: "pessoas-menu"
            nome: Idioma.t("Mais opções")
            onEscolhido: (valor) => tela.agirNaPessoa(valor)
        }
    }
    SobDemanda {
        id: seletor
        sourceComponent: DialogoVexora {
            id: dSeletor
            objectName: "pessoas-escolher"
            property bool varios: true
            property int teto: 0
            property var marcados: []
            property var resposta: null
            property var _ids: null
            parent: Overlay.overlay
            anchors.centerIn: parent
            width: Math.min(420, (parent ? parent.width : 420) - 32)
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
            onAboutToShow: _ids = null
            onClosed: {
                const f = resposta
                resposta = null
                if (f) f(_ids)
            }
            function alternar(id) {
                const i = marcados.indexOf(id)
                const m = marcados.slice()
                if (i >= 0) m.splice(i, 1)
                else m.push(id)
                marcados = m
            }
            contentItem: ListView { // qmllint disable deferred-property-id
                implicitHeight: Math.min(contentHeight, 360)
                clip: true
                model: modelo.candidatos
                activeFocusOnTab: true
                delegate: LinhaDeBotao {
                    id: candidato
                    required property var modelData
                    readonly property bool marcado: dSeletor.marcados.indexOf(modelData.id) >= 0
                    objectName: "pessoas-escolher-" + modelData.id
                    width: ListView.view.width
                    enabled: !dSeletor.varios || marcado || dSeletor.teto <= 0 || dSeletor.marcados.length < dSeletor.teto
                    // Heard as a button, checked or not while several are picked.
                    Accessible.checkable: dSeletor.varios
                    Accessible.checked: marcado
                    Accessible.name: modelData.nome
                    contentItem: RowLayout {
                        spacing: 8
                        Icone { visible: dSeletor.varios; nome: candidato.marcado ? "caixaMarcada" : "caixaVazia" }
                        FotoDaPessoa { tamanho: 32; nome: candidato.modelData.nome; caminho: candidato.modelData.foto; semente: candidato.modelData.id }
                        Texto { Layout.fillWidth: true; text: candidato.modelData.nome; Accessible.ignored: true }
                    }
                    onClicked: {
                        if (dSeletor.varios) dSeletor.alternar(modelData.id)
                        else { dSeletor._ids = [modelData.id]; dSeletor.close() }
                    }
                }
            }
            footer: BotoesDoDialogo {
                Botao {
                    objectName: "pessoas-escolher-ok"
                    visible: dSeletor.varios
                    highlighted: true
                    text: Idioma.t("Adicionar")
                    onClicked: { dSeletor._ids = dSeletor.marcados; dSeletor.close() }
                }
                Botao { text: Idioma.t("Cancelar"); onClicked: dSeletor.close() }
            }
        }
    }
}
