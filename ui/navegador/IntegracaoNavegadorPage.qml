import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Navegador

// "Navegadores conectados": the browser-extension bridge's switch, the
// browsers connected, the extension's files, pairing and the site settings.
Item {
    id: pagina
    objectName: "IntegracaoNavegadorPage"
    Accessible.role: Accessible.Pane
    Accessible.name: Idioma.t("Navegadores conectados")

    EstadoDaIntegracaoNavegador { id: vm }

    Flickable {
        anchors.fill: parent
        contentHeight: coluna.implicitHeight + 48
        clip: true
        ScrollBar.vertical: BarraDeRolagem {}

        ColumnLayout {
            id: coluna
            x: Math.max(24, (parent.width - 760) / 2)
            y: 24
            width: Math.min(760, pagina.width - 48)
            spacing: 12

            Text {
                text: Idioma.t("Navegadores conectados")
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(20)
                font.weight: Font.DemiBold
                color: Tema.sobreSuperficie
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Icone { nome: "abas"; cor: Tema.primaria; lado: 22 }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        text: Idioma.t("Usar o Vexora no navegador")
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(14)
                    }
                    Label {
                        Layout.fillWidth: true
                        text: Idioma.t("A extensão acessa somente as páginas que você autorizar e conversa apenas com este computador.")
                        wrapMode: Text.Wrap
                        color: Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(12)
                    }
                }
                Interruptor {
                    objectName: "integracao-ativa"
                    checked: vm.ativa
                    Accessible.name: Idioma.t("Usar o Vexora no navegador")
                    onToggled: vm.alternar(checked)
                }
            }

            Row {
                spacing: 8
                Repeater {
                    model: [{ nome: "Google Chrome", ligado: vm.chromeConectado }, { nome: "Microsoft Edge", ligado: vm.edgeConectado }]
                    delegate: Rectangle {
                        id: chip
                        required property var modelData
                        objectName: "chip-" + modelData.nome
                        radius: 14
                        height: 28
                        width: rotuloDoChip.implicitWidth + 40
                        color: Tema.superficie
                        border.color: Tema.contornoVariante
                        Accessible.role: Accessible.StaticText
                        Accessible.name: modelData.nome + (modelData.ligado ? ", " + Idioma.t("conectado") : "")
                        Icone {
                            id: marcaDoChip
                            x: 10
                            anchors.verticalCenter: parent.verticalCenter
                            nome: chip.modelData.ligado ? "certo" : "circulo"
                            cor: chip.modelData.ligado ? "#16A34A" : Tema.sobreSuperficieVariante
                            lado: 14
                        }
                        Label {
                            id: rotuloDoChip
                            anchors { left: marcaDoChip.right; leftMargin: 6; verticalCenter: parent.verticalCenter }
                            text: chip.modelData.nome
                            color: Tema.sobreSuperficie
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(12.5)
                            Accessible.ignored: true
                        }
                    }
                }
            }

            Text {
                text: Idioma.t("Instalar a extensão")
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(15)
                font.weight: Font.DemiBold
                color: Tema.sobreSuperficie
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Label {
                text: Idioma.t("Chrome e Edge usam o mesmo pacote.")
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12.5)
            }
            Row {
                spacing: 8
                Botao {
                    objectName: "preparar-chrome"
                    text: Idioma.t("Preparar para Chrome")
                    enabled: !vm.preparando
                    onClicked: vm.preparar("chrome")
                }
                Botao {
                    objectName: "preparar-edge"
                    text: Idioma.t("Preparar para Edge")
                    enabled: !vm.preparando
                    onClicked: vm.preparar("edge")
                }
            }
            BarraDeProgresso {
                visible: vm.preparando
                indeterminate: true
                Layout.fillWidth: true
                Accessible.name: Idioma.t("Preparando")
            }
            TextEdit {
                objectName: "pastaCopiada"
                visible: vm.pastaPreparada !== "" && !vm.preparando
                Layout.fillWidth: true
                readOnly: true
                selectByMouse: true
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                leftPadding: 22
                text: Idioma.t("Pasta copiada") + ": " + vm.pastaPreparada + "\n" +
                      Idioma.t("Ative o modo do desenvolvedor e escolha Carregar sem compactação.")
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12.5)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Icone { y: 1; nome: "pasta"; cor: Tema.sobreSuperficie; lado: 16 }
            }
            TextEdit {
                objectName: "erroDaIntegracao"
                visible: vm.erro !== ""
                Layout.fillWidth: true
                readOnly: true
                selectByMouse: true
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                leftPadding: 22
                text: vm.erro
                color: Tema.erro
                Icone { y: 1; nome: "aviso"; cor: Tema.erro; lado: 16 }
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12.5)
                Accessible.role: Accessible.AlertMessage
                Accessible.name: vm.erro
            }

            Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Tema.contornoVariante }
            Text {
                text: Idioma.t("Pareamento")
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(15)
                font.weight: Font.DemiBold
                color: Tema.sobreSuperficie
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: Idioma.t("O código vale por cinco minutos. Digite-o no ícone do Vexora no navegador.")
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12.5)
            }
            RowLayout {
                spacing: 16
                Botao {
                    objectName: "gerar-codigo"
                    text: Idioma.t("Gerar código")
                    highlighted: true
                    enabled: vm.ativa
                    onClicked: vm.gerarCodigo()
                }
                TextEdit {
                    objectName: "codigoDePareamento"
                    visible: vm.codigo !== ""
                    readOnly: true
                    selectByMouse: true
                    text: vm.codigo
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(26)
                    font.weight: Font.Bold
                    font.letterSpacing: 6
                    Accessible.role: Accessible.StaticText
                    Accessible.name: Idioma.t("Código de pareamento") + " " + vm.codigo.split("").join(" ")
                }
            }
            Repeater {
                model: vm.clientes
                delegate: RowLayout {
                    id: cliente
                    required property var modelData
                    required property int index
                    objectName: "cliente-" + index
                    Layout.fillWidth: true
                    spacing: 12
                    Rectangle {
                        width: 32; height: 32; radius: 16
                        color: Tema.foco
                        Icone { anchors.centerIn: parent; nome: "navegador"; cor: Tema.sobreSuperficie; lado: 18 }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label {
                            text: cliente.modelData.nome
                            textFormat: Text.PlainText
                            color: Tema.sobreSuperficie
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(13.5)
                        }
                        Label {
                            Layout.fillWidth: true
                            visible: text !== ""
                            text: cliente.modelData.subtitulo
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Tema.sobreSuperficieVariante
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(12)
                        }
                    }
                    Botao {
                        objectName: "desconectar-" + cliente.index
                        flat: true
                        text: Idioma.t("Desconectar")
                        Accessible.name: Idioma.t("Desconectar") + " " + cliente.modelData.nome
                        onClicked: vm.desconectar(cliente.modelData.id)
                    }
                }
            }

            Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Tema.contornoVariante }
            Text {
                text: Idioma.t("Permissões de site")
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(15)
                font.weight: Font.DemiBold
                color: Tema.sobreSuperficie
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Label {
                text: Idioma.t("Padrão para todos os sites")
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13)
            }
            ListaSuspensa {
                id: politica
                objectName: "politicaDeSites"
                Layout.preferredWidth: 360
                Accessible.name: Idioma.t("Padrão para todos os sites")
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13)
                palette.button: Tema.superficieAlta
                palette.buttonText: Tema.sobreSuperficie
                palette.base: Tema.superficie
                palette.text: Tema.sobreSuperficie
                background: Rectangle { implicitHeight: 36; radius: 10; color: Tema.superficieAlta; border.color: politica.visualFocus ? Tema.primaria : "transparent" }
                model: [{ rotulo: Idioma.t("Perguntar em cada site"), valor: "perguntar" },
                        { rotulo: Idioma.t("Permitir sites autorizados no navegador"), valor: "todos" }]
                textRole: "rotulo"
                valueRole: "valor"
                currentIndex: vm.politica === "todos" ? 1 : 0
                onActivated: (i) => vm.escolherPolitica(i === 1 ? "todos" : "perguntar")
            }
            Label {
                text: Idioma.t("Sites bloqueados")
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13)
                font.weight: Font.Bold
                color: Tema.sobreSuperficie
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                CampoDeTexto {
                    id: campoDoSite
                    objectName: "campoDoSite"
                    Layout.fillWidth: true
                    // The field is named by its label.
                    Accessible.name: Idioma.t("Sites bloqueados")
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    background: Rectangle { implicitHeight: 38; radius: 10; color: Tema.superficieAlta; border.color: campoDoSite.activeFocus ? Tema.primaria : "transparent" }
                    onAccepted: if (vm.adicionarSite(text)) text = ""
                    // The example, drawn here: the field's own placeholder is a
                    // text a screen reader cannot reach.
                    Label {
                        visible: campoDoSite.text === "" && !campoDoSite.preeditText
                        anchors { left: parent.left; leftMargin: campoDoSite.leftPadding; verticalCenter: parent.verticalCenter }
                        text: "exemplo.com.br"
                        color: Tema.sobreSuperficieVariante
                        font: campoDoSite.font
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
                BotaoDeFerramenta {
                    objectName: "adicionarSite"
                    text: "+"
                    dica: Idioma.t("Bloquear site")
                    Accessible.name: Idioma.t("Bloquear site")
                    onClicked: if (vm.adicionarSite(campoDoSite.text)) campoDoSite.text = ""
                }
            }
            Repeater {
                model: vm.sitesBloqueados
                delegate: RowLayout {
                    id: linhaDoSite
                    required property string modelData
                    required property int index
                    Layout.fillWidth: true
                    spacing: 8
                    Icone { nome: "bloqueio"; cor: Tema.erro; lado: 16 }
                    Label {
                        objectName: "site-" + linhaDoSite.index
                        Layout.fillWidth: true
                        text: linhaDoSite.modelData
                        textFormat: Text.PlainText
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13)
                    }
                    BotaoDeFerramenta {
                        objectName: "remover-site-" + linhaDoSite.index
                        icone: "fechar"
                        dica: Idioma.t("Remover")
                        Accessible.name: Idioma.t("Remover") + " " + linhaDoSite.modelData
                        onClicked: vm.removerSite(linhaDoSite.modelData)
                    }
                }
            }
        }
    }
}
