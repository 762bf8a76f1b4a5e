import QtQuick
import Vexora.Comum
import Vexora.Raiz

// The main window's frame: its own title bar (the system one is hidden),
// whose actions the application carries out.
Item {
    id: moldura
    objectName: "MolduraDesktopVexora"
    signal sobre()
    implicitHeight: barra.implicitHeight

    function focarInicio() { barra.focarInicio() }

    VexoraTitleBar {
        id: barra
        anchors.fill: parent
        temPaginaHospedada: ControleDaTela.paginaNoLayout !== ""
        modoTema: ControleDaTela.modoTema
        onTema: (modo) => ControleDaTela.escolherTema(modo)
        onNovoChat: ControleDaTela.acaoDaMoldura("novo")
        onVoltar: ControleDaTela.acaoDaMoldura("voltar")
        onAjustes: ControleDaTela.acaoDaMoldura("ajustes")
        onPermissoes: ControleDaTela.acaoDaMoldura("permissoes")
        onDiagnostico: ControleDaTela.acaoDaMoldura("diagnostico")
        onRelatar: ControleDaTela.acaoDaMoldura("relatar")
        onSobre: moldura.sobre()
    }
}
