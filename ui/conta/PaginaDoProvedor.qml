import QtQuick
import Vexora.Conta
import Vexora.Provedores

// The provider page as a page of the layout: a profile's page to edit it,
// or, for a new one, the picker over the custom server's form.
Item {
    id: raiz
    objectName: "PaginaDoProvedor"
    property string perfilId: ""
    // A new profile on this preset, without the picker ("Usar minha chave").
    property string presetId: ""
    signal fechar()

    function abrir() {
        provedor.perfilId = raiz.perfilId
        provedor.presetId = raiz.presetId !== "" ? raiz.presetId : "custom"
        provedor.abrir()
        if (raiz.perfilId === "" && raiz.presetId === "") seletor.open()
    }

    ProviderPage {
        id: provedor
        anchors.fill: parent
        onFechar: raiz.fechar()
        onSalvo: raiz.fechar()
        onRemovido: raiz.fechar()
    }
    SeletorDeProvedor {
        id: seletor
        onEscolhido: (presetId) => {
            provedor.presetId = presetId
            provedor.abrir()
        }
    }
}
