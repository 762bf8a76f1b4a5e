import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Equipe

// The share picker: a team (all of it or chosen members) or up to four
// people. A dialog of at most 520 x 680 from 700 px of window, a sheet of
// 86 % of its height below. `escolhido(destino)`: an empty map when cancelled.
Popup {
    id: tela
    objectName: "com-quem-tela"
    property bool soEquipe: false
    property bool preferirEquipe: false
    signal escolhido(var destino)
    property var _destino: ({})
    readonly property bool _dialogo: parent ? parent.width >= 700 : true
    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: !parent ? 520 : _dialogo ? Math.min(520, parent.width - 32) : parent.width
    height: !parent ? 680 : _dialogo ? Math.min(680, parent.height - 32) : parent.height * 0.86
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (_dialogo ? (parent.height - height) / 2 : parent.height - height) : 0
    padding: 16
    Overlay.modal: Rectangle { color: Tema.veu }
    NomeDoPopup { popup: tela; nome: titulo.text }
    palette.window: Tema.superficie
    palette.windowText: Tema.sobreSuperficie
    background: Rectangle { color: Tema.superficie; radius: Tema.raioDoDialogo; border.color: Tema.contornoVariante }

    function abrir(soEquipe, preferirEquipe) {
        tela.soEquipe = soEquipe
        tela.preferirEquipe = preferirEquipe
        _destino = ({})
        modelo.soEquipe = soEquipe
        modelo.preferirEquipe = preferirEquipe
        modelo.iniciar()
        open()
    }
    onOpened: lista.forceActiveFocus()
    onClosed: { modelo.encerrar(); escolhido(_destino) }

    SeletorComQuemNaTela { id: modelo }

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

    component LinhaDePessoa: LinhaDeMarcar {
        id: pessoa
        required property var modelData
        objectName: "com-quem-pessoa-" + modelData.id
        width: ListView.view ? ListView.view.width : 300
        checked: modelData.marcado
        enabled: modelData.habilitada
        text: modelData.nome
        font.family: Tema.familia
        Accessible.name: modelData.nome
        onToggled: modelo.marcar(modelData.id, checked)
        contentItem: RowLayout { // qmllint disable deferred-property-id
            spacing: 10
            FotoDaPessoa { tamanho: 30; nome: pessoa.modelData.nome; caminho: pessoa.modelData.foto; semente: pessoa.modelData.id; online: pessoa.modelData.online }
            Texto { Layout.fillWidth: true; text: pessoa.modelData.nome; elide: Text.ElideRight; wrapMode: Text.NoWrap; Accessible.ignored: true }
            Item { Layout.preferredWidth: pessoa.indicator ? pessoa.indicator.width : 0 }
        }
    }

    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 10
        Texto {
            id: titulo
            Layout.fillWidth: true
            text: tela.soEquipe ? Idioma.t("Levar para qual equipe?") : Idioma.t("Compartilhar com quem?")
            tamanho: 17
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
        }
        Texto {
            Layout.fillWidth: true
            fraco: true
            tamanho: 12
            text: Idioma.t("Quem entra vê o que já foi conversado e pode pedir à IA junto. Cada pedido usa o limite de quem pediu.")
        }
        ListView {
            id: lista
            objectName: "com-quem-opcoes"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 6
            activeFocusOnTab: true
            model: modelo.opcoes
            ScrollBar.vertical: BarraDeRolagem {}
            delegate: Column {
                id: opcao
                required property var modelData
                width: lista.width
                spacing: 4
                // A radio button drawn as the list's card, its mark at the row's end.
                BotaoDeOpcao {
                    id: cartao
                    objectName: "com-quem-" + opcao.modelData.valor
                    width: parent.width
                    padding: 12
                    topPadding: 8
                    bottomPadding: 8
                    indicator: null
                    // The picker's model holds the choice; a press only asks for it.
                    checkable: false
                    autoExclusive: false
                    checked: opcao.modelData.escolhida
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.RadioButton
                    Accessible.checkable: true
                    Accessible.checked: opcao.modelData.escolhida
                    Accessible.name: opcao.modelData.titulo + ", " + opcao.modelData.subtitulo
                    Accessible.onPressAction: clicked()
                    onClicked: modelo.escolher(opcao.modelData.valor)
                    background: Rectangle {
                        radius: 12
                        readonly property color c: opcao.modelData.cor
                        color: opcao.modelData.escolhida ? Qt.rgba(c.r, c.g, c.b, 0.10) : cartao.hovered || cartao.activeFocus ? Tema.pairar : "transparent"
                        border.color: opcao.modelData.escolhida ? c : Tema.contornoVariante
                    }
                    contentItem: RowLayout { // qmllint disable deferred-property-id
                        spacing: 10
                        Rectangle {
                            Layout.preferredWidth: 34
                            Layout.preferredHeight: 34
                            radius: 17
                            readonly property color c: opcao.modelData.cor
                            color: Qt.rgba(c.r, c.g, c.b, 0.16)
                            Icone { anchors.centerIn: parent; nome: opcao.modelData.icone; lado: 18; cor: parent.c }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Texto { Layout.fillWidth: true; text: opcao.modelData.titulo; font.weight: Font.DemiBold; elide: Text.ElideRight; wrapMode: Text.NoWrap; Accessible.ignored: true }
                            Texto { Layout.fillWidth: true; text: opcao.modelData.subtitulo; fraco: true; tamanho: 11.5; Accessible.ignored: true }
                        }
                        Icone {
                            nome: opcao.modelData.escolhida ? "alvo" : "circulo"
                            cor: opcao.modelData.escolhida ? opcao.modelData.cor : Tema.sobreSuperficieVariante
                            lado: 18
                        }
                    }
                }
                IndicadorDeEspera {
                    visible: opcao.modelData.escolhida && opcao.modelData.carregando === true
                    running: visible
                    implicitWidth: 22
                    implicitHeight: 22
                    anchors.horizontalCenter: parent.horizontalCenter
                    Accessible.name: Idioma.t("Carregando")
                }
                Repeater {
                    model: opcao.modelData.escolhida && opcao.modelData.pessoas ? opcao.modelData.pessoas : []
                    delegate: LinhaDePessoa { width: opcao.width }
                }
                RowLayout {
                    visible: opcao.modelData.escolhida && opcao.modelData.pessoal === true
                    width: parent.width
                    spacing: 6
                    CampoDeTexto {
                        id: campoEmail
                        objectName: "com-quem-email"
                        Layout.fillWidth: true
                        enabled: !modelo.cheia
                        placeholderText: Idioma.t("E-mail de alguém de fora")
                        inputMethodHints: Qt.ImhEmailCharactersOnly
                        font.family: Tema.familia
                        Accessible.name: Idioma.t("E-mail de alguém de fora")
                        onAccepted: if (modelo.adicionarEmail(text)) text = ""
                    }
                    Botao {
                        objectName: "com-quem-email-mais"
                        enabled: !modelo.cheia
                        text: "+"
                        ToolTip.visible: hovered
                        ToolTip.text: Idioma.t("Convidar")
                        Accessible.name: Idioma.t("Convidar")
                        onClicked: if (modelo.adicionarEmail(campoEmail.text)) campoEmail.text = ""
                    }
                }
                Flow {
                    visible: opcao.modelData.escolhida && opcao.modelData.pessoal === true && modelo.emails.length > 0
                    width: parent.width
                    spacing: 6
                    Repeater {
                        model: modelo.emails
                        delegate: Rectangle {
                            id: chip
                            required property string modelData
                            radius: 14
                            color: Tema.superficieAlta
                            border.color: Tema.contornoVariante
                            implicitHeight: 30
                            implicitWidth: linhaDoChip.implicitWidth + 16
                            Row {
                                id: linhaDoChip
                                anchors.centerIn: parent
                                spacing: 4
                                Icone { anchors.verticalCenter: parent.verticalCenter; nome: "mensagens"; lado: 14; cor: Tema.sobreSuperficieVariante }
                                Texto { anchors.verticalCenter: parent.verticalCenter; text: chip.modelData; tamanho: 12; wrapMode: Text.NoWrap }
                                BotaoDeFerramenta {
                                    objectName: "com-quem-tirar-" + chip.modelData
                                    anchors.verticalCenter: parent.verticalCenter
                                    implicitWidth: 24
                                    implicitHeight: 24
                                    icone: "fechar"
                                    ladoDoIcone: 14
                                    dica: Idioma.t("Tirar") + " " + chip.modelData
                                    Accessible.name: Idioma.t("Tirar") + " " + chip.modelData
                                    onClicked: modelo.tirarEmail(chip.modelData)
                                }
                            }
                        }
                    }
                }
                Texto {
                    visible: opcao.modelData.escolhida && opcao.modelData.pessoal === true
                    width: parent.width
                    fraco: true
                    tamanho: 11
                    text: modelo.linhaDaContagem
                }
            }
        }
        Texto {
            objectName: "com-quem-erro"
            Layout.fillWidth: true
            visible: modelo.erro !== ""
            text: modelo.erro
            color: Tema.erro
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            Botao {
                objectName: "com-quem-cancelar"
                flat: true
                text: Idioma.t("Cancelar")
                onClicked: tela.close()
            }
            Botao {
                objectName: "com-quem-confirmar"
                enabled: modelo.escolhida !== ""
                highlighted: true
                text: tela.soEquipe ? Idioma.t("Levar") : Idioma.t("Compartilhar")
                onClicked: {
                    const d = modelo.confirmar()
                    if (Object.keys(d).length > 0) { tela._destino = d; tela.close() }
                }
            }
        }
    }
}
