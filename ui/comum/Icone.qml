import QtQuick
import Vexora.Comum

// One icon of the program's set (assets/icones/<nome>.svg), drawn in one
// colour at its size; a name the set lacks draws nothing. Screen readers
// skip it: the control that holds it names itself.
Image {
    property string nome: ""
    property color cor: Tema.sobreSuperficie
    property int lado: Tema.icone
    width: lado
    height: lado
    sourceSize.width: lado
    sourceSize.height: lado
    source: ConjuntoDeIcones.tem(nome) ? "image://icone/" + nome + "/" + String(cor).slice(1) : ""
    fillMode: Image.PreserveAspectFit
    Accessible.ignored: true
}
