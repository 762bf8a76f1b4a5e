import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Conta

// The settings page of this version: the providers, each opening its page,
// and a new one; the other settings are not in this version and say so.
Rectangle {
    id: pagina
    objectName: "PaginaDeAjustes"
    color: Tema.fundo
    // A page of the layout to open ("provedor" or "provedor-" and an id).
    signal abrir(string chave)

    ListaDeProvedoresState { id: lista }

    ScrollView {
        id: rolagem
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true
        Column {
            id: coluna
            width: Math.min(620, rolagem.availableWidth - 48)
            x: 24
            topPadding: 24
            bottomPadding: 24
            spacing: 12
            Label {
                objectName: "tituloDosAjustes"
                text: Idioma.t("Ajustes")
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(17)
                font.weight: Font.Bold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Label {
                text: Idioma.t("Provedores de IA").toUpperCase()
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11)
                font.weight: Font.Bold
                font.letterSpacing: 1.2
                Accessible.role: Accessible.Heading
                Accessible.name: Idioma.t("Provedores de IA")
            }
            Label {
                objectName: "semProvedores"
                visible: lista.provedores.length === 0
                text: Idioma.t("Nenhum provedor configurado.")
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Repeater {
                model: lista.provedores
                delegate: ItemDelegate {
                    id: linha
                    required property var modelData
                    required property int index
                    objectName: "editarProvedor-" + index
                    width: coluna.width
                    height: 52
                    readonly property string detalhe: (modelData.modelo !== "" ? modelData.modelo : Idioma.t("sem modelo"))
                                                      + (modelData.ativo ? " · " + Idioma.t("ativo") : "")
                    Accessible.role: Accessible.Button
                    Accessible.name: Idioma.t("Editar provedor") + " " + modelData.nome + ", " + detalhe
                    Accessible.onPressAction: clicked()
                    onClicked: pagina.abrir("provedor-" + modelData.id)
                    background: Rectangle {
                        radius: Tema.raioDoCartao
                        color: linha.hovered ? Tema.pairar : Tema.superficie
                        border.color: linha.visualFocus ? Tema.primaria : Tema.contornoVariante
                        border.width: linha.visualFocus ? 2 : 1
                    }
                    contentItem: Item {}
                    Column {
                        x: 14
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 44
                        spacing: 2
                        Label { width: parent.width; text: linha.modelData.nome; textFormat: Text.PlainText; elide: Text.ElideRight; color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(14); font.weight: Font.DemiBold; Accessible.ignored: true }
                        Label { width: parent.width; text: linha.detalhe; textFormat: Text.PlainText; elide: Text.ElideRight; color: Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12); Accessible.ignored: true }
                    }
                    Label { anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter } text: "›"; color: Tema.sobreSuperficieVariante; font.pixelSize: Tema.tamanho(18); Accessible.ignored: true }
                }
            }
            Botao {
                objectName: "adicionarProvedor"
                text: "＋  " + Idioma.t("Adicionar provedor")
                Accessible.name: Idioma.t("Adicionar provedor")
                onClicked: pagina.abrir("provedor")
            }
            Label {
                width: coluna.width
                wrapMode: Text.Wrap
                text: Idioma.t("Os outros ajustes ainda não estão disponíveis nesta versão do Vexora.")
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12.5)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
