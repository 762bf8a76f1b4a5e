import QtQuick
import QtQuick.Controls
import Vexora.Comum

// The text of an empty list.
Label {
    text: Idioma.t("Nada ainda.")
    color: Tema.sobreSuperficieVariante
    font.family: Tema.familia
    font.pixelSize: Tema.tamanho(13)
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
