import QtQuick
import Vexora.Ssh

// The SSH and folder-sharing screens over the root view: each request of
// TelasDoSsh opens its panel. The first screen takes the terminal's
// host-identity question.
Item {
    id: host
    objectName: "TelasDoSshNaRaiz"
    Component.onCompleted: TelasDoSsh.assumir(host)

    // Each screen's file, compiled with its first request rather than with
    // the root.
    readonly property var arquivos: ({
        "conectar": "DialogoConectarSsh.qml",
        "identidade": "DialogoDeIdentidade.qml",
        "pastaRemota": "NavegadorRemotoPainel.qml",
        "compartilhar": "PainelCompartilhando.qml",
        "procurar": "PainelProcurando.qml",
        "hostNaNuvem": "DialogoHostNaNuvem.qml",
        "abrirNoServidor": "DialogoAbrirNoServidor.qml"
    })
    Connections {
        target: TelasDoSsh
        function onPedido(pedido, tipo) {
            const arquivo = host.arquivos[tipo]
            const c = arquivo ? Qt.createComponent(arquivo) : null
            if (!c || c.status !== Component.Ready) {
                if (c) console.warn(c.errorString())
                TelasDoSsh.responder(pedido, undefined)
                return
            }
            const painel = c.createObject(host, { pedido: pedido })
            painel.open()
        }
    }
}
