import QtQuick
import Vexora.Mensagem

// The file viewer's full page as the root shows it, in a file of its own so
// that the viewer compiles when first opened rather than with the root.
VisualizadorArquivoPage {
    arquivo: VisualizadoresDeArquivo.pagina
    conversaId: VisualizadoresDeArquivo.conversaDaPagina
    onFechar: VisualizadoresDeArquivo.fecharPagina()
    Component.onCompleted: focarInicio()
}
