import QtQuick
import Vexora.Comum
import Vexora.Admin

// `_FichaConta`: the record's content in its panel, the sheet or the
// compact layout as the detail says, and the dialogs of its actions (each
// confirmed where the action table says, then sent by the state).
Item {
    id: raiz
    objectName: "FichaConta"
    property FichaContaAdminState estado: null
    signal fechar()
    signal barra(string texto)
    implicitHeight: carregador.item ? (carregador.item as Item).implicitHeight : 420

    function executar(id: string) {
        if (!estado) return
        if (id === "senha") { (senhaSob.popup() as DialogoSenhaAdmin).open(); return }
        if (id === "aviso") { (mensagemSob.popup() as DialogoMensagemAdmin).open(); return }
        if (id === "presente") { (presenteSob.popup() as DialogoPresenteAdmin).open(); return }
        const l = estado.linhaDaAcao(id)
        if (!l.acao) return
        const est = estado
        const c = confirmacaoSob.popup() as ConfirmacaoAdmin
        c.rotuloDoSim = Idioma.t("Confirmar")
        c.perguntar(l.titulo, l.texto, l.destrutiva, () => est.agir(l.acao, l.valor, {}))
    }

    Loader {
        id: carregador
        anchors.fill: parent
        sourceComponent: raiz.estado && raiz.estado.legada ? compacta : completa
    }
    Component {
        id: completa
        FichaContaAdmin {
            estado: raiz.estado // qmllint disable unqualified
            onFechar: raiz.fechar() // qmllint disable unqualified
            onAcao: (id) => raiz.executar(id)
            onBarra: (t) => raiz.barra(t)
        }
    }
    Component {
        id: compacta
        FichaCompactaAdmin {
            estado: raiz.estado // qmllint disable unqualified
            onFechar: raiz.fechar() // qmllint disable unqualified
            onAcao: (id) => raiz.executar(id)
        }
    }

    SobDemanda {
        id: confirmacaoSob
        sourceComponent: Component { ConfirmacaoAdmin {} }
    }
    SobDemanda {
        id: senhaSob
        sourceComponent: Component {
            DialogoSenhaAdmin {
                onSalvar: (senha) => { if (raiz.estado) raiz.estado.trocarSenha(senha) }
            }
        }
    }
    SobDemanda {
        id: mensagemSob
        sourceComponent: Component {
            DialogoMensagemAdmin {
                title: Idioma.t("Aviso para esta pessoa")
                onEnviar: (titulo, mensagem) => { if (raiz.estado) raiz.estado.mensagem(mensagem) }
            }
        }
    }
    SobDemanda {
        id: presenteSob
        sourceComponent: Component {
            DialogoPresenteAdmin {
                title: Idioma.t("Presentear redefinições")
                onContinuar: (q, v, m) => {
                    const est = raiz.estado
                    if (!est) return
                    const linha = est.linhaDoPresente(q, v)
                    // Out of bounds: the state says so in the bar.
                    if (linha === "") { est.presentear(q, v, m); return }
                    const c = confirmacaoSob.popup() as ConfirmacaoAdmin
                    c.rotuloDoSim = Idioma.t("Confirmar")
                    c.perguntar(Idioma.t("Presentear redefinições"), linha, false, () => est.presentear(q, v, m))
                }
            }
        }
    }
}
