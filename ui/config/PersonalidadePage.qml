import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Config

// "Personalidade": the tone of every answer, or the person's own text built
// with behaviour shortcuts. Nothing is stored until a save.
Rectangle {
    id: pagina
    objectName: "PersonalidadePage"
    color: Tema.fundo
    PersonalidadeState {
        id: vm
        onAviso: (texto) => barra.mostrar(texto)
        onMudouOTexto: {
            campo.text = vm.prompt
            campo.cursorPosition = campo.length
        }
    }
    readonly property PersonalidadeState estado: vm
    readonly property bool podeSalvar: vm.alterado && !vm.salvando

    Flickable {
        id: rolo
        anchors.fill: parent
        contentHeight: miolo.implicitHeight + 48
        clip: true
        ScrollBar.vertical: BarraDeRolagem {}
        Miolo {
            id: miolo
            width: rolo.width
            larguraMaxima: 860
            Column {
                x: 24
                y: 20
                width: parent.width - 48
                spacing: 14
                Item {
                    width: parent.width
                    height: Math.max(cabeca.implicitHeight, salvarNoTopo.implicitHeight)
                    Column {
                        id: cabeca
                        anchors { left: parent.left; right: salvarNoTopo.left; rightMargin: 12 }
                        spacing: 4
                        RotuloDoAjuste {
                            width: parent.width
                            text: Idioma.t("Como o Vexora conversa com você")
                            titulo: true
                            tamanho: 17
                        }
                        RotuloDoAjuste {
                            width: parent.width
                            text: Idioma.t("Escolha um tom pronto ou monte o seu. A personalidade vale para chats novos e antigos, em qualquer modelo.")
                            fraco: true
                        }
                    }
                    Botao {
                        id: salvarNoTopo
                        objectName: "personalidade-salvar-topo"
                        anchors.right: parent.right
                        text: Idioma.t("Salvar")
                        enabled: pagina.podeSalvar
                        onClicked: vm.salvar()
                    }
                }
                CartaoDoAjuste {
                    width: parent.width
                    titulo: Idioma.t("Tom das respostas")
                    RotuloDoAjuste {
                        objectName: "personalidade-descricao"
                        width: parent.width
                        text: vm.descricao
                        fraco: true
                    }
                    ListaSuspensa {
                        id: tons
                        objectName: "personalidade-tom"
                        width: Math.min(parent.width, 360)
                        model: vm.rotulos
                        currentIndex: vm.tom
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13)
                        Accessible.name: Idioma.t("Personalidade")
                        palette.button: Tema.superficieAlta
                        palette.buttonText: Tema.sobreSuperficie
                        palette.base: Tema.superficie
                        palette.text: Tema.sobreSuperficie
                        background: Rectangle { implicitHeight: 36; radius: 10; color: Tema.superficieAlta; border.color: tons.visualFocus ? Tema.primaria : "transparent" }
                        onActivated: (i) => {
                            vm.escolherTom(i)
                            currentIndex = Qt.binding(() => vm.tom)
                        }
                    }
                }
                CartaoDoAjuste {
                    id: instrucoes
                    objectName: "personalidade-instrucoes"
                    width: parent.width
                    titulo: Idioma.t("Instruções personalizadas")
                    visible: opacity > 0
                    opacity: vm.personalizada ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 180 } }
                    Botao {
                        objectName: "personalidade-modelo"
                        text: Idioma.t("Usar modelo Vexora")
                        onClicked: {
                            vm.usarModelo()
                            campo.forceActiveFocus()
                        }
                    }
                    RotuloDoAjuste {
                        width: parent.width
                        text: Idioma.t("Escreva livremente ou toque nos atalhos para acrescentar comportamentos.")
                        fraco: true
                    }
                    AreaDeRolagem {
                        width: parent.width
                        height: Math.min(18, Math.max(8, campo.lineCount)) * 20 + 16
                        AreaDeTexto {
                            id: campo
                            objectName: "prompt-personalidade"
                            wrapMode: TextEdit.Wrap
                            textFormat: TextEdit.PlainText
                            text: vm.prompt
                            placeholderText: Idioma.t("Descreva como você quer que o Vexora converse e trabalhe.")
                            placeholderTextColor: Tema.sobreSuperficieVariante
                            color: Tema.sobreSuperficie
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(13)
                            Accessible.name: Idioma.t("Instruções personalizadas")
                            background: Rectangle { radius: 10; color: Tema.superficieAlta; border.color: campo.activeFocus ? Tema.primaria : "transparent" }
                            onTextChanged: {
                                if (text === vm.prompt) return
                                const guardado = vm.definirPrompt(text)
                                // Past the limit: the field keeps what fits.
                                if (guardado !== text) {
                                    text = guardado
                                    cursorPosition = length
                                }
                            }
                        }
                    }
                    RotuloDoAjuste {
                        width: parent.width
                        text: Idioma.t("Atalhos de comportamento")
                        negrito: true
                    }
                    Flow {
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: vm.atalhos
                            Botao {
                                required property int index
                                required property string modelData
                                objectName: "personalidade-atalho-" + index
                                text: "+ " + modelData
                                Accessible.name: Idioma.t("Acrescentar") + " " + modelData
                                onClicked: vm.aplicarAtalho(index)
                            }
                        }
                    }
                }
                Rectangle {
                    width: parent.width
                    height: aviso.implicitHeight + 24
                    radius: 12
                    color: Tema.superficieAlta
                    Icone {
                        id: escudo
                        x: 14
                        anchors.verticalCenter: parent.verticalCenter
                        nome: "escudo"
                        cor: Tema.primaria
                    }
                    RotuloDoAjuste {
                        id: aviso
                        anchors { left: escudo.right; leftMargin: 10; right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
                        text: Idioma.t("A personalidade muda o jeito de responder, não as regras de segurança, permissões ou ferramentas.")
                        fraco: true
                    }
                }
                Botao {
                    objectName: "personalidade-salvar"
                    width: parent.width
                    highlighted: true
                    enabled: pagina.podeSalvar
                    icone: vm.salvando ? "" : "certo"
                    text: vm.salvando ? Idioma.t("Salvando…")
                          : vm.alterado ? Idioma.t("Salvar personalidade") : Idioma.t("Personalidade salva")
                    Accessible.name: vm.alterado ? Idioma.t("Salvar personalidade") : Idioma.t("Personalidade salva")
                    onClicked: vm.salvar()
                }
            }
        }
    }

    BarraPassageira {
        id: barra
        anchors { bottom: parent.bottom; bottomMargin: 20; horizontalCenter: parent.horizontalCenter }
    }
}
