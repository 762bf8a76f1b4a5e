import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Tarefas

// The conversation's agent team: fronts done of all, a thin progress bar,
// one line per front (a front with a worker opens its agent view), the
// team's synthesis once it is finished and its latest messages.
Rectangle {
    id: cartao
    property var dados: ({})
    signal abrirFrente(string tarefaId)
    height: coluna.implicitHeight + 20
    radius: 10
    color: "transparent"
    border.color: Tema.contornoVariante
    Column {
        id: coluna
        x: 10
        y: 10
        width: cartao.width - 20
        spacing: 6
        Item {
            width: parent.width
            height: 22
            Accessible.role: Accessible.Heading
            Accessible.name: Idioma.t("Equipe de agentes") + ", " + (cartao.dados.contagem || "")
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Icone {
                    anchors.verticalCenter: parent.verticalCenter
                    nome: "hub"
                    cor: Tema.primaria
                    lado: 14
                }
                Label {
                    text: Idioma.t("Equipe de agentes")
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12.5)
                    font.weight: Font.Bold
                    Accessible.ignored: true
                }
            }
            Label {
                objectName: "contagemDaEquipe"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                text: cartao.dados.contagem || ""
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11)
                Accessible.ignored: true
            }
        }
        Rectangle {
            width: parent.width
            height: 3
            radius: 1.5
            color: Tema.superficieAlta
            Rectangle {
                width: parent.width * (cartao.dados.progresso || 0)
                height: parent.height
                radius: 1.5
                color: Tema.primaria
            }
        }
        Repeater {
            model: cartao.dados.frentes || []
            delegate: AbstractButton {
                id: frente
                required property var modelData
                required property int index
                objectName: "frente-" + index
                readonly property bool toca: modelData.tarefaId !== ""
                width: coluna.width
                height: modelData.caminhos !== "" ? 38 : 26
                enabled: toca
                focusPolicy: toca ? Qt.StrongFocus : Qt.NoFocus
                onClicked: cartao.abrirFrente(modelData.tarefaId)
                Accessible.role: toca ? Accessible.Button : Accessible.StaticText
                Accessible.name: modelData.titulo + (modelData.caminhos !== "" ? ", " + modelData.caminhos : "")
                Accessible.onPressAction: if (toca) clicked()
                background: Rectangle { radius: 6; color: frente.hovered ? Tema.pairar : "transparent" }
                contentItem: Item {}
                Item {
                    anchors.fill: parent
                    Icone {
                        id: estado
                        x: 2
                        y: 5
                        nome: EstiloDasTarefas.icone(frente.modelData.icone)
                        cor: EstiloDasTarefas.cor(frente.modelData.cor)
                        lado: 14
                    }
                    Label {
                        id: titulo
                        anchors { left: estado.right; leftMargin: 6; right: seta.left; top: parent.top; topMargin: 4 }
                        text: frente.modelData.titulo
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(12)
                        Accessible.ignored: true
                    }
                    Label {
                        visible: frente.modelData.caminhos !== ""
                        anchors { left: titulo.left; right: titulo.right; top: titulo.bottom }
                        text: frente.modelData.caminhos
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(10.5)
                        Accessible.ignored: true
                    }
                    Icone {
                        id: seta
                        anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
                        visible: frente.toca
                        width: visible ? lado : 0
                        nome: "avancar"
                        cor: Tema.sobreSuperficieVariante
                        lado: 14
                    }
                }
            }
        }
        SecaoRecolhida {
            objectName: "sinteseDaEquipe"
            visible: (cartao.dados.sintese || "") !== ""
            width: parent.width
            titulo: Idioma.t("Síntese da equipe")
            TextEdit {
                width: parent.width
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                text: cartao.dados.sintese || ""
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        SecaoRecolhida {
            objectName: "mensagensDaEquipe"
            visible: (cartao.dados.totalDeMensagens || 0) > 0
            width: parent.width
            titulo: Idioma.t("Mensagens da equipe") + " · " + (cartao.dados.totalDeMensagens || 0)
            Repeater {
                model: cartao.dados.mensagens || []
                delegate: Label {
                    required property string modelData
                    width: coluna.width
                    text: modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(11.5)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }
}
