import QtQuick
import Vexora.Ssh

// The SSH and folder-sharing screens over the root view: each request of
// TelasDoSsh opens its panel. The first screen takes the terminal's
// host-identity question.
Item {
    id: host
    objectName: "TelasDoSshNaRaiz"
    Component.onCompleted: TelasDoSsh.assumir(host)

    readonly property var componentes: ({
        "conectar": conectar,
        "identidade": identidade,
        "pastaRemota": pastaRemota,
        "compartilhar": compartilhar,
        "procurar": procurar,
        "hostNaNuvem": hostNaNuvem,
        "abrirNoServidor": abrirNoServidor
    })
    Connections {
        target: TelasDoSsh
        function onPedido(pedido, tipo) {
            const c = host.componentes[tipo]
            if (!c) { TelasDoSsh.responder(pedido, undefined); return }
            const painel = c.createObject(host, { pedido: pedido })
            painel.open()
        }
    }
    Component { id: conectar; DialogoConectarSsh {} }
    Component { id: identidade; DialogoDeIdentidade {} }
    Component { id: pastaRemota; NavegadorRemotoPainel {} }
    Component { id: compartilhar; PainelCompartilhando {} }
    Component { id: procurar; PainelProcurando {} }
    Component { id: hostNaNuvem; DialogoHostNaNuvem {} }
    Component { id: abrirNoServidor; DialogoAbrirNoServidor {} }
}
