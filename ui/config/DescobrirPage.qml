import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Config

// "O que dá para fazer aqui": eight features and where each one lives.
// Nothing here is tapped: the place is text, not a link.
Rectangle {
    id: pagina
    objectName: "DescobrirPage"
    color: Tema.fundo
    Flickable {
        id: rolo
        anchors.fill: parent
        contentHeight: coluna.implicitHeight + 48
        clip: true
        ScrollBar.vertical: BarraDeRolagem {}
        Column {
            id: coluna
            width: Math.min(880, rolo.width - 48)
            x: (rolo.width - width) / 2
            y: 20
            spacing: 12
            RotuloDoAjuste {
                width: parent.width
                text: Idioma.t("Cada um destes já está no seu Vexora. O caminho vem junto — recurso que ninguém acha é recurso que ninguém usa.")
                fraco: true
            }
            Repeater {
                model: PaginasDeLeitura.recursos()
                delegate: Rectangle {
                    id: cartao
                    required property var modelData
                    objectName: "recurso-" + modelData.id
                    width: coluna.width
                    height: textos.implicitHeight + 24
                    radius: 12
                    color: Tema.superficie
                    border.color: Tema.contornoVariante
                    Icone {
                        id: icone
                        x: 14
                        y: 12
                        nome: cartao.modelData.icone
                        cor: Tema.primaria
                    }
                    Column {
                        id: textos
                        anchors { left: icone.right; leftMargin: 12; right: parent.right; rightMargin: 14 }
                        y: 12
                        spacing: 4
                        RotuloDoAjuste { width: parent.width; text: cartao.modelData.titulo; tamanho: 14.5; negrito: true }
                        RotuloDoAjuste { width: parent.width; text: cartao.modelData.descricao }
                        RotuloDoAjuste {
                            width: parent.width
                            text: "→ " + cartao.modelData.caminho
                            Accessible.name: cartao.modelData.caminho
                            tamanho: 12
                            fraco: true
                        }
                    }
                }
            }
        }
    }
}
