import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Conta

// The credit statement: the balance, when credit is spent, and the
// movements. The host gives the title bar.
Rectangle {
    id: pagina
    objectName: "CreditosPage"
    color: Tema.fundo
    CreditosPageState { id: vm }
    Component.onCompleted: vm.carregar()
    function focar() { if (tentar.visible) tentar.forceActiveFocus(); else lista.forceActiveFocus() }

    IndicadorDeEspera {
        objectName: "creditos-carregando"
        anchors.centerIn: parent
        running: vm.carregando
        visible: running
        Accessible.name: Idioma.t("Carregando")
    }
    // The error view.
    Column {
        objectName: "creditos-falha"
        visible: !vm.carregando && vm.erro !== ""
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 440)
        spacing: 14
        Icone { anchors.horizontalCenter: parent.horizontalCenter; nome: "nuvem"; cor: Tema.sobreSuperficieVariante; lado: 32 }
        Text {
            objectName: "creditos-erro"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: vm.erro
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13.5)
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        Botao {
            id: tentar
            objectName: "creditos-tentar"
            anchors.horizontalCenter: parent.horizontalCenter
            text: Idioma.t("Tentar de novo")
            onClicked: vm.carregar()
        }
    }

    ListView {
        id: lista
        objectName: "creditos-lista"
        visible: !vm.carregando && vm.erro === ""
        anchors.fill: parent
        clip: true
        activeFocusOnTab: true
        Accessible.role: Accessible.List
        Accessible.name: Idioma.t("Extrato")
        model: vm.extrato
        ScrollBar.vertical: BarraDeRolagem {}
        // Pulled past the top: a new load.
        onDragEnded: if (contentY < originY - 64) vm.carregar()
        Keys.onPressed: (e) => { if (e.key === Qt.Key_F5) { vm.carregar(); e.accepted = true } }
        readonly property real largura: Math.min(width - 48, 880)
        header: Item {
            width: lista.width
            height: cabeca.implicitHeight + 24
            Column {
                id: cabeca
                x: (lista.width - lista.largura) / 2
                y: 16
                width: lista.largura
                spacing: 14
                Rectangle {
                    objectName: "creditos-saldo"
                    width: parent.width
                    height: 96
                    radius: 14
                    readonly property color tinta: vm.negativo ? Tema.erro : "#2563EB"
                    color: Qt.rgba(tinta.r, tinta.g, tinta.b, vm.negativo ? 0.08 : 0.10)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: Idioma.t("Saldo") + " " + vm.saldo
                    Column {
                        x: 18; anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        Label { text: Idioma.t("Saldo"); color: Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12.5); Accessible.ignored: true }
                        Label {
                            objectName: "creditos-saldo-valor"
                            text: vm.saldo
                            color: vm.negativo ? Tema.erro : Tema.sobreSuperficie
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(30)
                            font.weight: Font.Black
                            Accessible.ignored: true
                        }
                    }
                }
                Text { text: Idioma.t("Como o crédito é usado"); color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(14); font.weight: Font.Bold; Accessible.role: Accessible.Heading; Accessible.name: text }
                Label {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: Idioma.t("Enquanto a cota do seu plano dura, ela é usada primeiro e o crédito nem é tocado. Quando ela acaba, a conversa continua e o consumo passa a sair daqui. Pela chave de API, fora do aplicativo, o gasto sai sempre do crédito — nunca do plano.")
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Text { text: Idioma.t("Extrato"); color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(14); font.weight: Font.Bold; Accessible.role: Accessible.Heading; Accessible.name: text }
                Label {
                    objectName: "creditos-vazio"
                    visible: lista.count === 0
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: Idioma.t("Nada gasto ainda.")
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
        delegate: Item {
            id: linha
            required property var modelData
            readonly property string titulo: modelData.titulo
            readonly property string quando: modelData.quando
            readonly property string valor: modelData.valor
            readonly property bool credito: modelData.credito
            width: lista.width
            height: 56
            Accessible.role: Accessible.ListItem
            Accessible.name: titulo + ", " + quando + ", " + valor
            Row {
                x: (lista.width - lista.largura) / 2
                width: lista.largura
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: linha.credito ? "+" : "\u2212"
                    color: linha.credito ? Tema.primaria : Tema.sobreSuperficieVariante
                    font.pixelSize: Tema.tamanho(18)
                    font.weight: Font.Bold
                    width: 20
                    Accessible.ignored: true
                }
                Column {
                    width: parent.width - 32 - 12 - valorDaLinha.width - 12
                    anchors.verticalCenter: parent.verticalCenter
                    Label { objectName: "creditos-linha-titulo"; width: parent.width; text: linha.titulo; elide: Text.ElideRight; maximumLineCount: 1; textFormat: Text.PlainText; color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(13.5); Accessible.ignored: true }
                    Label { text: linha.quando; color: Tema.sobreSuperficieVariante; font.family: Tema.familia; font.pixelSize: Tema.tamanho(11.5); Accessible.ignored: true }
                }
                Label {
                    id: valorDaLinha
                    objectName: "creditos-linha-valor"
                    anchors.verticalCenter: parent.verticalCenter
                    text: linha.valor
                    color: linha.credito ? Tema.primaria : Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13.5)
                    font.weight: Font.DemiBold
                    Accessible.ignored: true
                }
            }
            Rectangle { x: (lista.width - lista.largura) / 2; width: lista.largura; height: 1; anchors.bottom: parent.bottom; color: Tema.contornoVariante; opacity: 0.5 }
        }
    }
}
