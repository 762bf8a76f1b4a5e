import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Mensageiro

// One message of a conversation: a note centred in pale yellow, or a
// bubble (this business's at the right in green, the contact's at the
// left) with its quote, media, template label, text, placeholder, error and
// footer (reaction, origin, time, delivery mark). A secondary click or a
// long press opens its menu when it has an entry.
Item {
    id: balao
    property var linha: ({})
    property ConversaDeMensagens vista: null
    property MenuDoMensageiro menu: null
    property string contaId: ""
    property real larguraDaLista: 600
    property real larguraDaJanela: 800
    readonly property bool nota: linha.tipo === "nota"
    readonly property bool minha: linha.minha === true
    readonly property real larguraMaxima: nota ? Math.min(520, larguraDaLista - 24)
                                               : Math.min(larguraDaLista - 24, Math.max(200, Math.min(560, larguraDaJanela * 0.78)))
    objectName: linha.chave || ""
    implicitHeight: (nota ? caixaDaNota.height : caixa.height) + 6
    width: larguraDaLista

    readonly property string _tiqueTexto: linha.tique === "read" ? Idioma.t("Lida")
                                        : linha.tique === "delivered" ? Idioma.t("Entregue")
                                        : linha.tique === "failed" ? Idioma.t("Falhou") : Idioma.t("Enviada")
    Accessible.role: Accessible.StaticText
    Accessible.name: nota ? Idioma.t("Nota interna") + " · " + linha.autor + ": " + linha.texto + ", " + linha.hora
                          : (minha ? Idioma.t("Você") : Idioma.t("Contato")) + ": "
                            + (linha.texto !== "" ? linha.texto : linha.semTexto ? Idioma.t("Mensagem que o Vexora ainda não mostra") : Idioma.t("Mídia"))
                            + ", " + linha.hora + (minha ? ", " + _tiqueTexto : "")

    // ---- note ----
    Rectangle {
        id: caixaDaNota
        visible: balao.nota
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(balao.larguraMaxima, Math.max(textoDaNota.implicitWidth, cabecaDaNota.implicitWidth) + 24)
        height: colunaDaNota.implicitHeight + 16
        radius: 10
        color: Tema.escuro ? "#4A3B12" : "#FFF3C4"
        ColumnLayout {
            id: colunaDaNota
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 8; leftMargin: 12; rightMargin: 12 }
            spacing: 4
            RowLayout {
                id: cabecaDaNota
                spacing: 6
                Label { text: "🔒"; font.pixelSize: 12; Accessible.ignored: true }
                Label {
                    Layout.fillWidth: true
                    text: Idioma.t("Nota interna") + " · " + (balao.linha.autor || "")
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.bold: true
                    font.pixelSize: Tema.tamanho(12)
                    color: Tema.sobreSuperficie
                    Accessible.ignored: true
                }
                Label { text: balao.linha.hora || ""; font.pixelSize: Tema.tamanho(11); color: Tema.sobreSuperficieVariante; Accessible.ignored: true }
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

    // ---- bubble ----
    Rectangle {
        id: caixa
        visible: !balao.nota
        x: balao.minha ? balao.width - width - 12 : 12
        width: Math.min(balao.larguraMaxima, Math.ceil(Math.max(coluna.implicitWidth, 80)) + 24)
        height: coluna.implicitHeight + 14
        radius: 12
        color: balao.minha ? (Tema.escuro ? "#005C4B" : "#D9FDD3") : (Tema.escuro ? "#202C33" : "#FFFFFF")
        // The lower corner on the sender's side is nearly square.
        Rectangle {
            width: 12; height: 12
            color: caixa.color
            anchors.bottom: parent.bottom
            x: balao.minha ? parent.width - width : 0
            Rectangle { width: 3; height: 3; radius: 3; color: caixa.color; anchors.bottom: parent.bottom }
        }
        ColumnLayout {
            id: coluna
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 10; topMargin: 7 }
            spacing: 4
            Rectangle {
                objectName: "citada-" + (balao.linha.id || "")
                visible: balao.linha.temCitacao === true
                Layout.fillWidth: true
                Layout.preferredWidth: citada.implicitWidth + 16
                implicitHeight: citada.implicitHeight + 10
                radius: 6
                color: Qt.rgba(0, 0, 0, 0.06)
                Rectangle { width: 3; height: parent.height; radius: 2; color: "#25D366" }
                Label {
                    id: citada
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 10; rightMargin: 6 }
                    text: balao.linha.citada || ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: Tema.sobreSuperficieVariante
                    font.pixelSize: Tema.tamanho(12)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: Idioma.t("Citando") + ": " + text
                }
            }
            Loader {
                active: balao.linha.temMidia === true
                visible: active
                sourceComponent: MidiaDoBalao {
                    contaId: balao.contaId
                    midiaId: balao.linha.midiaId
                    tipo: balao.linha.midiaTipo
                    mime: balao.linha.midiaMime
                    nome: balao.linha.midiaNome
                }
            }
            Label {
                objectName: "modelo-" + (balao.linha.id || "")
                visible: balao.linha.modelo === true
                text: Idioma.t("Modelo")
                font.bold: true
                font.pixelSize: Tema.tamanho(11)
                color: Tema.primaria
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            TextEdit {
                id: texto
                objectName: "texto-" + (balao.linha.id || "")
                visible: (balao.linha.texto || "") !== ""
                Layout.fillWidth: true
                Layout.preferredWidth: Math.min(implicitWidth, balao.larguraMaxima - 20)
                text: (balao.linha.local ? "📍 " : "") + (balao.linha.texto || "")
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(14)
                activeFocusOnTab: false
                Accessible.ignored: true
            }
            Label {
                visible: balao.linha.semTexto === true
                text: Idioma.t("Mensagem que o Vexora ainda não mostra")
                font.italic: true
                color: Tema.sobreSuperficieVariante
                font.pixelSize: Tema.tamanho(13)
                Accessible.ignored: true
            }
            Label {
                visible: (balao.linha.erro || "") !== ""
                Layout.fillWidth: true
                text: balao.linha.erro || ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Tema.erro
                font.pixelSize: Tema.tamanho(12)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 4
                Label { visible: (balao.linha.reacao || "") !== ""; text: balao.linha.reacao || ""; textFormat: Text.PlainText; Accessible.ignored: true }
                Label {
                    visible: (balao.linha.origem || "") !== ""
                    text: balao.linha.origem || ""
                    textFormat: Text.PlainText
                    color: Tema.sobreSuperficieVariante
                    font.pixelSize: Tema.tamanho(11)
                    Accessible.ignored: true
                }
                Label { text: balao.linha.hora || ""; color: Tema.sobreSuperficieVariante; font.pixelSize: Tema.tamanho(11); Accessible.ignored: true }
                Label {
                    objectName: "tique-" + (balao.linha.id || "")
                    visible: balao.minha
                    readonly property string marca: balao.linha.tique === "read" || balao.linha.tique === "delivered" ? "✓✓"
                                                  : balao.linha.tique === "failed" ? "⚠" : "✓"
                    text: marca
                    font.pixelSize: 13
                    color: balao.linha.tique === "read" ? "#34B7F1" : balao.linha.tique === "failed" ? Tema.erro : Tema.sobreSuperficieVariante
                    Accessible.ignored: true
                }
            }
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: (ponto) => balao.abrirMenu(ponto.position.x, ponto.position.y)
        }
        TapHandler {
            onLongPressed: balao.abrirMenu(point.position.x, point.position.y)
        }
    }

    function abrirMenu(px, py) {
        if (!vista || !menu) return
        const m = vista.menuDe(linha.id)
        const itens = []
        if (m.responder) itens.push({ chave: "mensagens-menu-responder", rotulo: Idioma.t("Responder"), valor: "responder" })
        if (m.copiar) itens.push({ chave: "mensagens-menu-copiar", rotulo: Idioma.t("Copiar"), valor: "copiar" })
        // Neither entry: no menu at all.
        if (itens.length === 0) return
        menu.itens = itens
        menu.alvo = linha.id
        menu.texto = linha.texto
        const p = caixa.mapToItem(menu.parent, px, py)
        menu.x = Math.min(p.x, menu.parent.width - menu.width)
        menu.y = Math.min(p.y, menu.parent.height - 100)
        menu.open()
    }
}
