import QtQuick
import Vexora.Novidades

// The full what's-new list, as the page the app opens.
TelaNovidades {
    objectName: "NovidadesPage"
}
