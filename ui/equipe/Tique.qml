import QtQuick
import QtQuick.Controls
import Vexora.Comum

// How far one of the person's own messages got: a clock, an error mark to
// tap for a resend, one tick, two ticks, two blue ticks. Hidden, it asks
// for no icon: most bubbles of a room are not the person's.
Icone {
    id: tique
    // EstadoDoTique: 0 enviando, 1 falhou, 2 enviado, 3 entregue, 4 lida.
    property int estado: 0
    property real tamanho: 15
    property bool podeTocar: false
    signal tocado()
    readonly property var _nomes: ["enviando", "falhou", "enviado", "entregue", "lida"]
    readonly property string passo: _nomes[Math.max(0, Math.min(4, estado))] || "enviando"
    readonly property string dica: [Idioma.t("Enviando…"), Idioma.t("Não foi. Toque para mandar de novo."),
                                    Idioma.t("Enviada"), Idioma.t("Entregue"), Idioma.t("Lida")][Math.max(0, Math.min(4, estado))]
    objectName: "tique-" + passo
    nome: visible ? ["relogio", "aviso", "certo", "certoDuplo", "certoDuplo"][Math.max(0, Math.min(4, estado))] : ""
    cor: estado === 1 ? Tema.erro : estado === 4 ? "#34B7F1" : Tema.sobreSuperficieVariante
    lado: Math.round(estado === 0 ? tamanho - 3 : tamanho)
    Accessible.ignored: false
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
