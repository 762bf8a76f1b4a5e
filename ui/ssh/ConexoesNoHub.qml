import QtQuick
import Vexora.Ssh

// The connections inside the settings hub, whose frame draws the bar.
ConexoesPage {
    embutida: true
}
