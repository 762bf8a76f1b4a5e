import QtQuick
import Vexora.Novidades

// Over the root: the what's-new pop-up whenever the check or the list opens it.
Item {
    id: camada
    objectName: "CamadaDasNovidades"
    ModalNovidades { id: modal }
    function _talvezAbrir() {
        if (NovidadesDoVexora.aberto && !modal.visible) modal.open()
        else if (!NovidadesDoVexora.aberto && modal.visible) modal.close()
    }
    Connections {
        target: NovidadesDoVexora
        function onPopupMudou() { camada._talvezAbrir() }
    }
    Component.onCompleted: _talvezAbrir()
}
