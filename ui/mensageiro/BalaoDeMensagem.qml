import QtQuick
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Mensageiro

// One message of a conversation: a note centred in pale yellow, or a
// bubble (this business's at the right in green, the contact's at the
// left) with its quote, media, template label, text, placeholder, error and
// footer (reaction, origin, time, delivery mark). A secondary click or a
// long press opens its menu when it has an entry; so do the menu key and
// Shift+F10 once the list has given it the focus, and Enter, Space and a
// screen reader's press, which open a picture first.
Item {
    id: balao
    property var linha: ({})
    property ConversaDeMensagens vista: null
    property SobDemanda menu: null
    property string contaId: ""
    property real larguraDaLista: 600
    property real larguraDaJanela: 800
    readonly property bool nota: linha.tipo === "nota"
    readonly property bool minha: linha.minha === true
    readonly property real larguraMaxima: nota ? Math.min(520, larguraDaLista - 24)
                                               : Math.min(larguraDaLista - 24, Math.max(200, Math.min(560, larguraDaJanela * 0.78)))
    objectName: linha.chave || ""
    // The list gives the focus to its current row.
    focus: true
    property MidiaDoBalao _midia: null
    implicitHeight: (nota ? caixaDaNota.height : caixa.height) + 6
    width: larguraDaLista
    // The list builds a bubble for each row it scrolls to: only the parts a
    // message has are made (a note or a bubble; a quote, an error, a label).

    readonly property string _tiqueTexto: linha.tique === "read" ? Idioma.t("Lida")
                                        : linha.tique === "delivered" ? Idioma.t("Entregue")
                                        : linha.tique === "failed" ? Idioma.t("Falhou") : Idioma.t("Enviada")
    Accessible.role: Accessible.StaticText
    Accessible.name: nota ? Idioma.t("Nota interna") + " · " + linha.autor + ": " + linha.texto + ", " + linha.hora
                          : (minha ? Idioma.t("Você") : Idioma.t("Contato")) + ": "
                            + (linha.texto !== "" ? linha.texto : linha.semTexto ? Idioma.t("Mensagem que o Vexora ainda não mostra") : Idioma.t("Mídia"))
                            + ", " + linha.hora + (minha ? ", " + _tiqueTexto : "")
    Accessible.onPressAction: agir()
    Keys.onPressed: (e) => {
        if (e.key === Qt.Key_Menu || (e.key === Qt.Key_F10 && (e.modifiers & Qt.ShiftModifier))) abrirMenuNoMeio()
        else if (e.key === Qt.Key_Return || e.key === Qt.Key_Enter || e.key === Qt.Key_Space) agir()
        else return
        e.accepted = true
    }
    function agir() {
        if (nota) return
        if (!(_midia && _midia.abrirFoto())) abrirMenuNoMeio()
    }
    function abrirMenuNoMeio() { if (!nota) abrirMenu(caixa.width / 2, caixa.height / 2, true) }

    // ---- note ----
    Loader {
        id: caixaDaNota
        active: balao.nota
        visible: active
        anchors.horizontalCenter: parent.horizontalCenter
        sourceComponent: Rectangle {
            width: Math.min(balao.larguraMaxima, Math.max(textoDaNota.implicitWidth, cabecaDaNota.implicitWidth) + 24)
            height: colunaDaNota.implicitHeight + 16
            radius: 10
            color: Tema.escuro ? "#4A3B12" : "#FFF3C4"
            AnelDoBalao { visible: balao.activeFocus }
            ColumnLayout {
                id: colunaDaNota
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 8; leftMargin: 12; rightMargin: 12 }
                spacing: 4
                RowLayout {
                    id: cabecaDaNota
                    spacing: 6
                    Icone { nome: "cadeado"; lado: 14; cor: Tema.sobreSuperficieVariante }
                    Text {
                        Layout.fillWidth: true
                        text: Idioma.t("Nota interna") + " · " + (balao.linha.autor || "")
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: Tema.familia
                        font.bold: true
                        font.pixelSize: Tema.tamanho(12)
                        color: Tema.sobreSuperficie
                        Accessible.ignored: true
                    }
                    Text { text: balao.linha.hora || ""; font.family: Tema.familia; font.pixelSize: Tema.tamanho(11); color: Tema.sobreSuperficieVariante; Accessible.ignored: true }
                }
                TextEdit {
                    id: textoDaNota
                    Layout.fillWidth: true
                    text: balao.nota ? balao.linha.texto : ""
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13.5)
                    activeFocusOnTab: false
                    Accessible.ignored: true
                }
            }
        }
    }

    // ---- bubble ----
    Loader {
        id: caixa
        active: !balao.nota
        visible: active
        x: balao.minha ? balao.width - width - 12 : 12
        sourceComponent: Rectangle {
            id: fundo
            // The widest part's natural width, within the bubble's bound
            // (plain positioning: a layout per bubble cost more than its texts).
            readonly property real largura: Math.min(balao.larguraMaxima - 24, Math.ceil(Math.max(
                80, cargaDaCitacao.implicitWidth, cargaDaMidia.implicitWidth, cargaDoModelo.implicitWidth,
                texto.implicitWidth, cargaDoSemTexto.implicitWidth, cargaDoErro.implicitWidth, rodape.implicitWidth)))
            width: largura + 24
            height: coluna.implicitHeight + 14
            radius: 12
            color: balao.minha ? (Tema.escuro ? "#005C4B" : "#D9FDD3") : (Tema.escuro ? "#202C33" : "#FFFFFF")
            AnelDoBalao { visible: balao.activeFocus }
            // The lower corner on the sender's side is nearly square.
            Rectangle {
                width: 12; height: 12
                color: fundo.color
                anchors.bottom: parent.bottom
                x: balao.minha ? parent.width - width : 0
                Rectangle { width: 3; height: 3; radius: 3; color: fundo.color; anchors.bottom: parent.bottom }
            }
            Column {
                id: coluna
                x: 12
                y: 7
                width: fundo.largura
                spacing: 4
                Loader {
                    id: cargaDaCitacao
                    active: balao.linha.temCitacao === true
                    visible: active
                    width: fundo.largura
                    sourceComponent: Rectangle {
                        objectName: "citada-" + (balao.linha.id || "")
                        implicitWidth: citada.implicitWidth + 16
                        implicitHeight: citada.implicitHeight + 10
                        radius: 6
                        color: Qt.rgba(0, 0, 0, 0.06)
                        Rectangle { width: 3; height: parent.height; radius: 2; color: "#25D366" }
                        Text {
                            id: citada
                            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 10; rightMargin: 6 }
                            text: balao.linha.citada || ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            color: Tema.sobreSuperficieVariante
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(12)
                            Accessible.role: Accessible.StaticText
                            Accessible.name: Idioma.t("Citando") + ": " + text
                        }
                    }
                }
                Loader {
                    id: cargaDaMidia
                    active: balao.linha.temMidia === true
                    visible: active
                    onLoaded: balao._midia = item as MidiaDoBalao
                    sourceComponent: MidiaDoBalao {
                        contaId: balao.contaId
                        midiaId: balao.linha.midiaId
                        tipo: balao.linha.midiaTipo
                        mime: balao.linha.midiaMime
                        nome: balao.linha.midiaNome
                    }
                }
                Loader {
                    id: cargaDoModelo
                    active: balao.linha.modelo === true
                    visible: active
                    width: fundo.largura
                    sourceComponent: Text {
                        objectName: "modelo-" + (balao.linha.id || "")
                        text: Idioma.t("Modelo")
                        font.family: Tema.familia
                        font.bold: true
                        font.pixelSize: Tema.tamanho(11)
                        color: Tema.primaria
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
                // A shared place: the set's pin before its words.
                Loader {
                    active: balao.linha.local === true
                    visible: active
                    sourceComponent: Icone { nome: "local"; cor: Tema.primaria }
                }
                // Drawn as plain text; a selectable copy over it while the
                // pointer is there (or a selection holds): an edit per
                // bubble was the list's dearest part.
                Item {
                    id: areaDoTexto
                    property bool selecionando: false
                    objectName: "texto-" + (balao.linha.id || "")
                    visible: texto.text !== ""
                    width: fundo.largura
                    height: texto.implicitHeight
                    Text {
                        id: texto
                        width: parent.width
                        opacity: selecionavel.item ? 0 : 1
                        text: balao.linha.texto || ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(14)
                        Accessible.ignored: true
                    }
                    HoverHandler { id: sobreOTexto }
                    Loader {
                        id: selecionavel
                        anchors.fill: parent
                        active: sobreOTexto.hovered || areaDoTexto.selecionando
                        sourceComponent: TextEdit {
                            text: texto.text
                            textFormat: TextEdit.PlainText
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.Wrap
                            color: Tema.sobreSuperficie
                            selectionColor: Tema.primaria
                            selectedTextColor: Tema.sobrePrimaria
                            font: texto.font
                            activeFocusOnTab: false
                            Accessible.ignored: true
                            onSelectedTextChanged: areaDoTexto.selecionando = selectedText !== ""
                        }
                    }
                }
                Loader {
                    id: cargaDoSemTexto
                    active: balao.linha.semTexto === true
                    visible: active
                    width: fundo.largura
                    sourceComponent: Text {
                        text: Idioma.t("Mensagem que o Vexora ainda não mostra")
                        font.family: Tema.familia
                        font.italic: true
                        color: Tema.sobreSuperficieVariante
                        font.pixelSize: Tema.tamanho(13)
                        Accessible.ignored: true
                    }
                }
                Loader {
                    id: cargaDoErro
                    active: (balao.linha.erro || "") !== ""
                    visible: active
                    width: fundo.largura
                    sourceComponent: Text {
                        objectName: "erro-" + (balao.linha.id || "")
                        text: balao.linha.erro || ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Tema.erro
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(12)
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
                Row {
                    id: rodape
                    x: fundo.largura - width
                    spacing: 4
                    Text {
                        visible: text !== ""
                        text: balao.linha.reacao || ""
                        textFormat: Text.PlainText
                        font.family: Tema.familia
                        Accessible.ignored: true
                    }
                    Text {
                        visible: text !== ""
                        text: balao.linha.origem || ""
                        textFormat: Text.PlainText
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(11)
                        Accessible.ignored: true
                    }
                    Text {
                        text: balao.linha.hora || ""
                        textFormat: Text.PlainText
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(11)
                        Accessible.ignored: true
                    }
                    // Only the person's own bubbles ask for the icon.
                    Icone {
                        objectName: "tique-" + (balao.linha.id || "")
                        visible: balao.minha
                        anchors.verticalCenter: parent.verticalCenter
                        nome: !balao.minha ? "" : balao.linha.tique === "read" || balao.linha.tique === "delivered" ? "certoDuplo"
                            : balao.linha.tique === "failed" ? "aviso" : "certo"
                        lado: 14
                        cor: balao.linha.tique === "read" ? "#34B7F1" : balao.linha.tique === "failed" ? Tema.erro : Tema.sobreSuperficieVariante
                    }
                }
            }
            // A secondary click, or a long press, opens the menu where it was.
            TapHandler {
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onTapped: (ponto, botao) => { if (botao === Qt.RightButton) balao.abrirMenu(ponto.position.x, ponto.position.y) }
                onLongPressed: balao.abrirMenu(point.position.x, point.position.y)
            }
        }
    }

    // The keyboard's focus, drawn around the bubble (its square corner stays inside).
    component AnelDoBalao: Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        z: 2
        radius: 14
        color: "transparent"
        border.color: Tema.primaria
        border.width: 2
    }

    // Opened by the keyboard or a screen reader, the menu gives the focus
    // back to this bubble when it closes.
    function abrirMenu(px, py, peloTeclado) {
        if (!vista || !menu) return
        const m = vista.menuDe(linha.id)
        const itens = []
        if (m.responder) itens.push({ chave: "mensagens-menu-responder", rotulo: Idioma.t("Responder"), valor: "responder" })
        if (m.copiar) itens.push({ chave: "mensagens-menu-copiar", rotulo: Idioma.t("Copiar"), valor: "copiar" })
        // Neither entry: no menu at all.
        if (itens.length === 0) return
        const popup = menu.popup()
        popup.itens = itens
        popup.alvo = linha.id
        popup.texto = linha.texto
        popup.origem = peloTeclado === true ? balao : null
        const p = caixa.mapToItem(popup.parent, px, py)
        popup.x = Math.min(p.x, popup.parent.width - popup.width)
        popup.y = Math.min(p.y, popup.parent.height - 100)
        popup.open()
    }
}
