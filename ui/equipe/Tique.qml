import QtQuick
import QtQuick.Controls
import Vexora.Comum

// How far one of the person's own messages got: a clock, an error mark to
// tap for a resend, one tick, two ticks, two blue ticks.
Text {
    font.family: Tema.familia
    id: tique
    // EstadoDoTique: 0 enviando, 1 falhou, 2 enviado, 3 entregue, 4 lida.
    property int estado: 0
    property real tamanho: 15
    property bool podeTocar: false
    signal tocado()
    readonly property var _nomes: ["enviando", "falhou", "enviado", "entregue", "lida"]
    readonly property string nome: _nomes[Math.max(0, Math.min(4, estado))] || "enviando"
    readonly property string dica: [Idioma.t("Enviando…"), Idioma.t("Não foi. Toque para mandar de novo."),
                                    Idioma.t("Enviada"), Idioma.t("Entregue"), Idioma.t("Lida")][Math.max(0, Math.min(4, estado))]
    objectName: "tique-" + nome
    text: ["\u{1F552}", "\u26A0", "\u2713", "\u2713\u2713", "\u2713\u2713"][Math.max(0, Math.min(4, estado))]
    color: estado === 1 ? Tema.erro : estado === 4 ? "#34B7F1" : Tema.sobreSuperficieVariante
    font.pixelSize: estado === 0 ? tamanho - 4 : tamanho - 2
    font.bold: estado >= 2
    ToolTip.visible: toque.hovered
    ToolTip.text: dica
    Accessible.role: podeTocar ? Accessible.Button : Accessible.StaticText
    Accessible.name: dica
    Accessible.onPressAction: if (podeTocar) tique.tocado()
    activeFocusOnTab: podeTocar
    Keys.onReturnPressed: if (podeTocar) tique.tocado()
    HoverHandler { id: toque }
    TapHandler { enabled: tique.podeTocar; onTapped: tique.tocado() }
}
