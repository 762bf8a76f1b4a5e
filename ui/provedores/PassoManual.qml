import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Provedores

// A command for the person to run by hand: selectable, copied as it is,
// never run by the program.
Rectangle {
    id: passo
    property string comando: ""
    objectName: "passo-manual"
    implicitHeight: conteudo.implicitHeight + 20
    radius: 10
    color: Tema.superficieAlta
    border.color: Tema.contornoVariante
    Column {
        id: conteudo
        x: 12; y: 10
        width: parent.width - 24 - copiar.width - 8
        spacing: 4
        Label {
            text: Idioma.t("No terminal, rode:")
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12)
        }
        TextEdit {
            objectName: "passo-manual-comando"
            width: parent.width
            text: passo.comando
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            color: Tema.sobreSuperficie
            selectionColor: Tema.selecao
            font.family: Tema.mono
            font.pixelSize: Tema.tamanho(12.5)
            Accessible.role: Accessible.StaticText
            Accessible.name: passo.comando
        }
    }
    BotaoDeFerramenta {
        id: copiar
        objectName: "passo-manual-copiar"
        anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
        icone: "copiar"
        dica: Idioma.t("Copiar")
        Accessible.name: Idioma.t("Copiar")
        onClicked: AtualizacaoDosProvedores.copiar(passo.comando)
    }
}
