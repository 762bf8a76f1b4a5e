import QtQuick
import Vexora.Comum
import Vexora.Zade

// What kind of conversation this is: chat, code, QB, group or team.
PastilhaDoCompositor {
    id: tipoDaPastilha
    // "zade", "code", "qb", "grupo" or "equipe".
    property string tipo: "zade"
    property bool compacto: false
    objectName: "pastilha-tipo-" + tipo
    readonly property var _estilo: ({
        "zade": { cor: Tema.sobreSuperficieVariante, icone: "balao", rotulo: "Zade", dica: Idioma.t("Conversa de chat: perguntas, textos e ideias.") },
        "code": { cor: "#2563EB", icone: "codigo", rotulo: "Code", dica: Idioma.t("Esta conversa é de código: a IA mexe em arquivo e roda comando.") },
        "qb": { cor: "#16A34A", icone: "estrela", rotulo: "QB", dica: Idioma.t("Esta conversa é do modo QB e continua nele.") },
        "grupo": { cor: "#0D9488", icone: "pessoa", rotulo: Idioma.t("Grupo"), dica: Idioma.t("Conversa com outras pessoas: todos veem e a IA responde para todos.") },
        "equipe": { cor: "#7C3AED", icone: "equipe", rotulo: Idioma.t("Equipe"), dica: Idioma.t("Conversa da sua equipe: todos da equipe veem e a IA responde na fila.") }
    })
    readonly property var _deste: _estilo[tipo] || _estilo["zade"]
    cor: _deste.cor
    icone: _deste.icone
    dica: _deste.dica
    rotulo: compacto ? "" : _deste.rotulo
    Accessible.name: _deste.rotulo + ": " + _deste.dica
}
