import QtQuick
import Vexora.Comum
import Vexora.Config

// The card a code conversation shows when its Git check finds no Git; the
// screen that shows it answers the button (opens the installation dialog
// for Git and, after a success, checks Git again with the cache forgotten).
Rectangle {
    id: cartao
    objectName: "CartaoGitNecessario"
    signal acao()
    implicitHeight: coluna.implicitHeight + 24
    radius: 12
    color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.08)
    border.color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.3)
    Column {
        id: coluna
        x: 14
        y: 12
        width: parent.width - 28
        spacing: 6
        RotuloDoAjuste {
            width: parent.width
            text: Idioma.t("Git não está instalado")
            Accessible.name: Idioma.t("Git não está instalado")
            tamanho: 14
            negrito: true
        }
        RotuloDoAjuste {
            width: parent.width
            text: Idioma.t("A tarefa continua protegida. Instale o Git para liberar snapshots, branches e worktrees.")
            maximumLineCount: 2
            elide: Text.ElideRight
            fraco: true
        }
        Botao {
            objectName: "cartao-git-instalar"
            icone: "baixar"
            text: Idioma.t("Instalar Git")
            Accessible.name: Idioma.t("Instalar Git")
            onClicked: cartao.acao()
        }
    }
}
