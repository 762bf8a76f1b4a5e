import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Area

// The browser's start page: shortcuts to the workspace's panels and a new
// tab, two per row when there is room.
Flickable {
    id: inicio
    // The panel's new-tab action.
    property var aoNovaAba: function() {}
    contentHeight: coluna.implicitHeight + 40
    clip: true
    Accessible.role: Accessible.Pane
    Accessible.name: Idioma.t("Ferramentas")

    readonly property var _permitidos: AreaTrabalho.paineisPermitidos
    readonly property int _colunas: coluna.width >= 540 ? 2 : 1
    readonly property real _larguraDoLadrilho: _colunas === 2 ? (coluna.width - 10) / 2 : coluna.width
    readonly property var _atalhos: {
        const r = []
        const p = _permitidos
        if (p.indexOf("projeto") >= 0) r.push({ id: "arquivos", rotulo: "Arquivos", icone: "pasta", dica: "Ctrl+Alt+P", acao: function() { AreaTrabalho.abrirPainelEm("projeto") } })
        if (p.indexOf("terminal") >= 0) r.push({ id: "terminal", rotulo: "Terminal", icone: "terminal", dica: "Ctrl+J", acao: function() { AreaTrabalho.alternarDoca() } })
        r.push({ id: "novaAba", rotulo: "Nova aba", icone: "somar", dica: "", acao: function() { inicio.aoNovaAba() } })
        if (p.indexOf("biblioteca") >= 0) r.push({ id: "biblioteca", rotulo: "Biblioteca", icone: "biblioteca", dica: "", acao: function() { AreaTrabalho.abrirPainelEm("biblioteca") } })
        if (p.indexOf("resumo") >= 0) r.push({ id: "resumo", rotulo: "Resumo", icone: "lista", dica: "", acao: function() { AreaTrabalho.abrirPainelEm("resumo") } })
        if (p.indexOf("tarefas") >= 0) r.push({ id: "tarefas", rotulo: "Tarefas", icone: "tarefas", dica: "", acao: function() { AreaTrabalho.abrirPainelEm("tarefas") } })
        return r
    }

    Column {
        id: coluna
        x: 20
        y: 20
        width: inicio.width - 40
        spacing: 12
        Label {
            text: Idioma.t("Ferramentas")
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(16)
            font.weight: Font.DemiBold
            color: Tema.sobreSuperficie
        }
        Grid {
            id: grade
            objectName: "atalhosDoInicio"
            columns: inicio._colunas
            spacing: 10
            width: coluna.width
            Repeater {
                model: inicio._atalhos
                delegate: AbstractButton {
                    id: ladrilho
                    required property var modelData
                    objectName: "inicio-" + modelData.id
                    width: inicio._larguraDoLadrilho
                    height: 52
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: Idioma.t(modelData.rotulo)
                    Accessible.onPressAction: clicked()
                    onClicked: modelData.acao()
                    background: Rectangle {
                        radius: 12
                        color: ladrilho.hovered ? Tema.pairar : Tema.superficie
                        border.color: Tema.contornoVariante
                    }
                    contentItem: Item {}
                    Icone {
                            id: icone
                            nome: ladrilho.modelData.icone
                            cor: Tema.primaria
                            lado: 18
                            anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
                        }
                        Label {
                            text: Idioma.t(ladrilho.modelData.rotulo)
                            color: Tema.sobreSuperficie
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(13.5)
                            anchors { left: icone.right; leftMargin: 12; verticalCenter: parent.verticalCenter }
                            Accessible.ignored: true
                        }
                        Label {
                            text: ladrilho.modelData.dica
                            visible: text !== ""
                            color: Tema.sobreSuperficieVariante
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(11.5)
                            anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
                            Accessible.ignored: true
                        }
                }
            }
        }
    }
}
