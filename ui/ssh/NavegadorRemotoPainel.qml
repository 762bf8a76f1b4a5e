import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Ssh

// The folders of an SSH host over SFTP: walk in, go up, use the folder shown.
PainelDoSsh {
    id: painel
    objectName: "navegadorRemoto"
    title: nav.titulo
    larguraPedida: 520
    alturaPedida: 560
    focoInicial: lista

    NavegadorRemoto {
        id: nav
        pedido: painel.pedido
    }

    header: RowLayout {
        spacing: 8
        Text {
            objectName: "tituloDoDialogo"
            Layout.leftMargin: 20
            Layout.topMargin: 16
            Layout.fillWidth: true
            text: painel.title
            elide: Text.ElideRight
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(18)
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        BotaoDeFerramenta {
            objectName: "navegador-atualizar"
            Layout.rightMargin: 12
            Layout.topMargin: 12
            enabled: !nav.carregando
            icone: "atualizar"
            dica: Idioma.t("Atualizar")
            Accessible.name: Idioma.t("Atualizar")
            onClicked: nav.atualizar()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: caminho.implicitHeight + 12
            radius: 8
            color: Tema.superficieAlta
            TextEdit {
                id: caminho
                objectName: "navegador-aqui"
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 8 }
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.NoWrap
                clip: true
                textFormat: TextEdit.PlainText
                text: nav.aqui
                color: Tema.sobreSuperficie
                font.family: Tema.mono
                font.pixelSize: Tema.tamanho(12)
                activeFocusOnTab: false
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            IndicadorDeEspera {
                anchors.centerIn: parent
                visible: nav.carregando
                running: visible
            }
            ColumnLayout {
                anchors.centerIn: parent
                width: parent.width - 32
                visible: !nav.carregando && nav.erro !== ""
                spacing: 10
                Text {
                    font.family: Tema.familia
                    objectName: "navegador-erro"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: nav.erro
                    color: Tema.erro
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
                Botao {
                    objectName: "navegador-voltar"
                    Layout.alignment: Qt.AlignHCenter
                    text: Idioma.t("Voltar")
                    onClicked: nav.voltar()
                }
            }
            ListView {
                id: lista
                objectName: "navegador-lista"
                anchors.fill: parent
                visible: !nav.carregando && nav.erro === ""
                clip: true
                activeFocusOnTab: true
                keyNavigationEnabled: true
                reuseItems: true
                model: nav.pastas
                Accessible.role: Accessible.List
                Accessible.name: Idioma.t("Pastas")
                ScrollBar.vertical: BarraDeRolagem {}
                header: LinhaVexora {
                    id: acima
                    objectName: "navegador-acima"
                    visible: !nav.naRaiz
                    width: ListView.view ? ListView.view.width : 0
                    height: visible ? implicitHeight : 0
                    text: ".."
                    font.family: Tema.mono
                    contentItem: Row {
                        spacing: 8
                        Icone { anchors.verticalCenter: parent.verticalCenter; nome: "subir"; cor: Tema.sobreSuperficieVariante; lado: 15 }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: acima.availableWidth - 23
                            text: acima.text
                            font: acima.font
                            color: Tema.sobreSuperficie
                            elide: Text.ElideRight
                            Accessible.ignored: true
                        }
                    }
                    Accessible.name: Idioma.t("Pasta acima")
                    Accessible.onPressAction: clicked()
                    onClicked: nav.subir()
                }
                delegate: LinhaVexora {
                    id: pasta
                    required property var model
                    required property int index
                    readonly property string nome: model.display
                    objectName: "navegador-pasta-" + index
                    width: ListView.view.width
                    highlighted: ListView.isCurrentItem && lista.activeFocus
                    text: nome
                    contentItem: Row {
                        spacing: 8
                        Icone { anchors.verticalCenter: parent.verticalCenter; nome: "pasta"; cor: Tema.sobreSuperficieVariante; lado: 15 }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: pasta.availableWidth - 23
                            text: pasta.text
                            font: pasta.font
                            color: Tema.sobreSuperficie
                            elide: Text.ElideRight
                            Accessible.ignored: true
                        }
                    }
                    Accessible.name: nome
                    Accessible.onPressAction: clicked()
                    onClicked: nav.entrar(nome)
                }
                Keys.onReturnPressed: if (currentIndex >= 0) nav.entrar(nav.pastas.nomeEm(currentIndex))
                Keys.onBackPressed: nav.subir()
            }
        }
    }

    footer: RowLayout {
        spacing: 8
        Label {
            objectName: "navegador-rodape"
            Layout.leftMargin: 20
            Layout.bottomMargin: 16
            Layout.fillWidth: true
            elide: Text.ElideRight
            text: !nav.carregando && nav.erro === "" && nav.quantas === 0 ? Idioma.t("Nenhuma subpasta aqui.")
                                                                          : nav.quantas + " " + Idioma.t("pastas")
            color: Tema.sobreSuperficieVariante
            font.pixelSize: Tema.tamanho(12)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Botao {
            objectName: "navegador-cancelar"
            Layout.bottomMargin: 16
            flat: true
            text: Idioma.t("Cancelar")
            onClicked: painel.responder(undefined)
        }
        Botao {
            objectName: "navegador-usar"
            Layout.rightMargin: 20
            Layout.bottomMargin: 16
            highlighted: true
            text: Idioma.t("Usar esta pasta")
            onClicked: painel.responder(nav.aqui)
        }
    }
}
