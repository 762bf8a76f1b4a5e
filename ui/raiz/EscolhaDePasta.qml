import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Raiz

// The folder picker the root opens when a screen asks for a folder: the
// folder one is in with its subfolders; a row goes into its folder, the
// button above goes up, and the confirm button chooses the folder one is in,
// leaf or not.
DialogoVexora {
    id: dialogo
    objectName: "escolhaDePasta"
    anchors.centerIn: parent
    width: Math.min(560, (parent ? parent.width : 600) - 32)
    height: Math.min(560, (parent ? parent.height : 600) - 32)
    closePolicy: Popup.CloseOnEscape
    focoInicial: escolher
    property string rotuloDeEscolha: Idioma.t("Escolher pasta")
    property bool _respondida: false

    function abrir(titulo: string, inicial: url, rotulo: string) {
        dialogo.title = titulo
        dialogo.rotuloDeEscolha = rotulo
        dialogo._respondida = false
        pastas.abrir(inicial)
        dialogo.open()
    }
    function responder(url) {
        if (dialogo._respondida) return
        dialogo._respondida = true
        ControleDaTela.responderPasta(url)
        dialogo.close()
    }
    onClosed: responder("")

    PastasDoSeletor {
        id: pastas
        // After a move the pressed row is gone: the keyboard goes on from
        // the first row, or from the confirm button in a leaf folder.
        onPastaMudou: if (!carregando && dialogo._navegou) {
            dialogo._navegou = false
            aposMudar.restart()
        }
    }
    property bool _navegou: false
    // Once the list has its new rows.
    Timer { id: aposMudar; interval: 0; onTriggered: dialogo.focarDepoisDeMudar() }
    function ir(acao) {
        dialogo._navegou = true
        acao()
    }
    function focarDepoisDeMudar() {
        lista.forceLayout()
        const primeira = lista.count > 0 ? lista.itemAtIndex(0) : null
        if (primeira) primeira.forceActiveFocus(Qt.TabFocusReason)
        else escolher.forceActiveFocus(Qt.TabFocusReason)
    }

    Item {
        anchors.fill: parent
        Row {
            id: topo
            width: parent.width
            spacing: 8
            BotaoDeFerramenta {
                id: acima
                objectName: "pastaAcima"
                enabled: pastas.podeSubir
                text: "\u2191"
                dica: Idioma.t("Pasta acima")
                Accessible.name: Idioma.t("Pasta acima")
                onClicked: dialogo.ir(() => pastas.subir())
            }
            Label {
                objectName: "pastaAtual"
                width: parent.width - acima.width - 8
                anchors.verticalCenter: parent.verticalCenter
                text: pastas.pasta
                elide: Text.ElideMiddle
                textFormat: Text.PlainText
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13)
                Accessible.role: Accessible.StaticText
                Accessible.name: Idioma.t("Pasta atual") + ": " + pastas.pasta
            }
        }
        Rectangle {
            anchors { left: parent.left; right: parent.right; top: topo.bottom; bottom: rodape.top; topMargin: 10; bottomMargin: 10 }
            radius: 12
            color: "transparent"
            border.color: Tema.contornoVariante
            ListView {
                id: lista
                objectName: "listaDePastas"
                anchors.fill: parent
                anchors.margins: 1
                clip: true
                model: pastas
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: BarraDeRolagem {}
                Accessible.role: Accessible.List
                Accessible.name: Idioma.t("Subpastas de {nome}").replace("{nome}", pastas.nome)
                delegate: LinhaDeBotao {
                    id: linha
                    required property int index
                    required property string nome
                    required property string quando
                    required property string acessivel
                    objectName: "pasta-" + nome
                    width: ListView.view ? ListView.view.width : 0
                    height: 48
                    Accessible.name: acessivel
                    onClicked: dialogo.ir(() => pastas.entrar(linha.index))
                    background: Rectangle { color: linha.hovered ? Tema.pairar : "transparent" }
                    contentItem: Item {}
                    Icone {
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        nome: "pasta"
                        cor: Tema.primaria
                        lado: 18
                    }
                    Label {
                        x: 40
                        width: parent.width - x - data.width - 24
                        anchors.verticalCenter: parent.verticalCenter
                        text: linha.nome
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13.5)
                        Accessible.ignored: true
                    }
                    Label {
                        id: data
                        objectName: "quando-" + linha.nome
                        anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                        text: linha.quando
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(11.5)
                        Accessible.ignored: true
                    }
                }
            }
            Label {
                objectName: "semSubpastas"
                anchors.centerIn: parent
                width: parent.width - 32
                visible: !pastas.carregando && pastas.quantidade === 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: Idioma.t("Esta pasta não tem subpastas.")
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12.5)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Row {
            id: rodape
            anchors { right: parent.right; bottom: parent.bottom }
            spacing: 10
            Botao {
                objectName: "cancelarPasta"
                text: Idioma.t("Cancelar")
                onClicked: dialogo.responder("")
            }
            Botao {
                id: escolher
                objectName: "escolherPasta"
                text: dialogo.rotuloDeEscolha
                highlighted: true
                enabled: pastas.pasta !== ""
                onClicked: dialogo.responder(pastas.url())
            }
        }
    }
}
