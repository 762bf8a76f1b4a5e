import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Conta

// A public document of the service on a page over the whole window: the
// embedded view when it can be used, otherwise a short text; the browser
// button is always there. Escape or the back button closes it and the focus
// goes back where it was.
Popup {
    id: pagina
    objectName: "PaginaLegal"
    property string titulo: ""
    property alias endereco: vm.endereco
    // false while the view is prepared, then true; `falhou` when it cannot be used.
    property bool pronta: false
    property bool falhou: false
    property bool carregando: true
    property Item _focoAnterior: null
    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    NomeDoPopup { popup: pagina; nome: pagina.titulo !== "" ? pagina.titulo : Idioma.t("Documento") }
    background: Rectangle { color: Tema.fundo }

    PaginaLegalState { id: vm }

    function abrir(titulo: string, endereco: string) {
        const janela = (pagina.parent as Item) ? (pagina.parent as Item).Window.window : null
        _focoAnterior = janela ? janela.activeFocusItem : null
        pagina.titulo = titulo
        vm.endereco = endereco
        pronta = false
        falhou = false
        carregando = true
        open()
        // Only the site's own web pages load here; without a view (or for
        // any other address) the page says so and keeps the browser button.
        if (vm.fonteDaVisao === "" || !vm.enderecoWeb()) {
            falhou = true
            carregando = false
        } else {
            visao.active = true
        }
        voltar.forceActiveFocus()
    }
    // Closing drops the view and whatever its preparation still brings.
    onClosed: {
        visao.active = false
        if (_focoAnterior) _focoAnterior.forceActiveFocus()
        _focoAnterior = null
    }

    Item {
        anchors.fill: parent
        Rectangle {
            id: barra
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 52
            color: Tema.barraDoApp
            BotaoDeFerramenta {
                id: voltar
                objectName: "legal-voltar"
                anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                icone: "voltar"
                dica: Idioma.t("Voltar")
                Accessible.name: Idioma.t("Voltar")
                onClicked: pagina.close()
            }
            Text {
                objectName: "legal-titulo"
                anchors { left: voltar.right; leftMargin: 8; right: fora.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                text: pagina.titulo
                elide: Text.ElideRight
                textFormat: Text.PlainText
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(16)
                font.weight: Font.Bold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Botao {
                id: fora
                objectName: "legal-abrir-fora"
                anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                flat: true
                icone: "abrirFora"
                text: Idioma.t("Abrir no navegador")
                Accessible.name: Idioma.t("Abrir no navegador")
                onClicked: vm.abrirDocumentoFora()
            }
            Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Tema.contornoVariante }
        }
        Item {
            id: corpo
            anchors { left: parent.left; right: parent.right; top: barra.bottom; bottom: parent.bottom }
            Loader {
                id: visao
                objectName: "legal-visao"
                anchors.fill: parent
                active: false
                visible: pagina.pronta && !pagina.falhou
                source: vm.fonteDaVisao
                onStatusChanged: {
                    if (status === Loader.Error) { pagina.falhou = true; pagina.carregando = false }
                }
                onLoaded: {
                    const v = visao.item
                    v.permitir = (u) => vm.mesmaOrigem(u)
                    v.abrirFora = (u) => vm.abrirFora(u)
                    v.url = vm.endereco
                    pagina.pronta = true
                }
                Connections {
                    target: visao.item
                    ignoreUnknownSignals: true
                    function onCarregando(sim) { pagina.carregando = sim }
                    function onFalhou() { pagina.falhou = true; pagina.carregando = false }
                }
            }
            Rectangle {
                objectName: "legal-progresso"
                visible: pagina.pronta && !pagina.falhou && pagina.carregando
                anchors { left: parent.left; top: parent.top }
                height: 2
                width: parent.width * 0.4
                color: Tema.primaria
                Accessible.ignored: true
                SequentialAnimation on x {
                    running: pagina.pronta && !pagina.falhou && pagina.carregando
                    loops: Animation.Infinite
                    NumberAnimation { from: -corpo.width * 0.4; to: corpo.width; duration: 1100 }
                }
            }
            Column {
                objectName: "legal-reserva"
                visible: !pagina.pronta || pagina.falhou
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 420)
                spacing: 14
                Icone { anchors.horizontalCenter: parent.horizontalCenter; nome: "arquivo"; lado: 40; cor: Tema.sobreSuperficieVariante }
                Label {
                    objectName: "legal-reserva-texto"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: pagina.falhou ? Idioma.t("Não consegui carregar o documento aqui. Abra no navegador para ler.")
                                        : Idioma.t("Este documento abre no navegador.")
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13.5)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Botao {
                    objectName: "legal-reserva-abrir"
                    anchors.horizontalCenter: parent.horizontalCenter
                    highlighted: true
                    icone: "abrirFora"
                text: Idioma.t("Abrir no navegador")
                    Accessible.name: Idioma.t("Abrir no navegador")
                    onClicked: vm.abrirDocumentoFora()
                }
            }
        }
    }
}
