import QtQuick
import Vexora.Documentos

// The library of one conversation inside the work area's side panel: the
// panel frames it, so it draws no bar of its own.
BibliotecaPage {
    embutida: true
}
