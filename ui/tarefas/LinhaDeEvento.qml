import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Tarefas

// One event of a task: its icon, its label and detail (two lines at most),
// and its time at the right when given.
Item {
    id: evento
    property var dados: ({})
    implicitHeight: Math.max(18, texto.implicitHeight)
    Accessible.role: Accessible.StaticText
    Accessible.name: (dados.hora ? dados.hora + ", " : "") + (dados.texto || "")
    Icone {
        id: simbolo
        y: 2
        width: 16
        nome: EstiloDasTarefas.icone(evento.dados.icone || "")
        cor: EstiloDasTarefas.cor(evento.dados.cor || "")
        lado: 13
    }
    Label {
        id: texto
        anchors { left: simbolo.right; leftMargin: 4; right: hora.left; rightMargin: 6 }
        text: evento.dados.texto || ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(11.5)
        Accessible.ignored: true
    }
    Label {
        id: hora
        anchors.right: parent.right
        width: evento.dados.hora ? implicitWidth : 0
        text: evento.dados.hora || ""
        color: Tema.sobreSuperficieVariante
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(10.5)
        Accessible.ignored: true
    }
}
