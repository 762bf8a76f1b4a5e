import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Provedores

// The sum of the vendor tools' updates at the top of the provider list,
// with "Conferir" or "Atualizar todos" and the automatic-update switch.
// Absent while no tool is in use.
Rectangle {
    id: linha
    readonly property int n: AtualizacaoDosProvedores.disponiveis
    readonly property bool ocupada: AtualizacaoDosProvedores.ocupado
    objectName: "provedores-atualizar-todos"
    visible: AtualizacaoDosProvedores.emUso.length > 0
    implicitHeight: visible ? conteudo.implicitHeight + 24 : 0
    radius: 12
    color: Tema.superficie
    border.color: Tema.contornoVariante
    Accessible.role: Accessible.Grouping
    Accessible.name: titulo.text

    Column {
        id: conteudo
        x: 14; y: 12
        width: parent.width - 28
        spacing: 10
        Item {
            width: parent.width
            height: Math.max(titulo.implicitHeight, 36)
            Icone {
                id: icone
                anchors.verticalCenter: parent.verticalCenter
                nome: "atualizar"
                cor: linha.n > 0 ? "#D97706" : Tema.sobreSuperficieVariante
                lado: 21
                Accessible.ignored: true
            }
            Label {
                id: titulo
                objectName: "provedores-atualizar-titulo"
                anchors { left: icone.right; leftMargin: 10; right: fim.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
                text: linha.n > 0 ? Idioma.t("Atualizações disponíveis") + ": " + linha.n
                                  : Idioma.t("Provedores da sua conta em dia")
                wrapMode: Text.Wrap
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(14)
                font.weight: Font.DemiBold
            }
            Item {
                id: fim
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                width: linha.ocupada ? 24 : botao.implicitWidth
                height: 36
                IndicadorDeEspera {
                    visible: linha.ocupada
                    running: visible
                    anchors.centerIn: parent
                    width: 24; height: 24
                    Accessible.name: Idioma.t("Aguarde")
                }
                Botao {
                    id: botao
                    objectName: "provedores-botao-atualizar-todos"
                    visible: !linha.ocupada
                    anchors.right: parent.right
                    flat: true
                    text: linha.n > 0 ? Idioma.t("Atualizar todos") : Idioma.t("Conferir")
                    onClicked: linha.n > 0 ? AtualizacaoDosProvedores.atualizarTodos()
                                           : AtualizacaoDosProvedores.conferirTodos()
                }
            }
        }
        Item {
            width: parent.width
            height: Math.max(textosDaChave.implicitHeight, chave.implicitHeight)
            Column {
                id: textosDaChave
                anchors { left: parent.left; right: chave.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
                spacing: 2
                Label {
                    width: parent.width
                    text: Idioma.t("Atualizar automaticamente")
                    wrapMode: Text.Wrap
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                }
                Label {
                    width: parent.width
                    text: Idioma.t("Ao abrir o app e uma vez por dia, pelo instalador oficial de cada provedor, sem interromper conversas.")
                    wrapMode: Text.Wrap
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12)
                }
            }
            Interruptor {
                id: chave
                objectName: "provedores-atualizar-auto"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                checked: AtualizacaoDosProvedores.automatico
                Accessible.name: Idioma.t("Atualizar automaticamente")
                // The switch shows the updater's flag, not its own press.
                onToggled: {
                    const ligado = checked
                    checked = Qt.binding(() => AtualizacaoDosProvedores.automatico)
                    AtualizacaoDosProvedores.definirAutomatico(ligado)
                }
            }
        }
    }
}
