import QtQuick
import Vexora.Documentos

// The library the rail opens in the layout: the open conversation's files,
// or every conversation's when none is open.
BibliotecaPage {
    daConversaAberta: true
}
