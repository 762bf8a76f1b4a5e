import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Config

// "Memória": what the assistant remembers, switched on and off as a whole
// or one by one, written, edited and forgotten.
Rectangle {
    id: pagina
    objectName: "MemoriaPage"
    color: Tema.fundo
    MemoriaState {
        id: vm
        onAviso: (texto) => barra.mostrar(texto)
    }
    readonly property MemoriaState estado: vm
    property string _editando: ""
    property string _aEsquecer: ""

    function editar(id: string) {
        pagina._editando = id
        dialogo.active = true
        const d = dialogo.item as DialogoVexora
        d.title = id === "" ? Idioma.t("Lembrar disto") : Idioma.t("Editar lembrança")
        d.texto = id === "" ? "" : vm.textoDe(id)
        d.open()
    }
    function confirmar(tipo: string, id: string) {
        pagina._aEsquecer = id
        pergunta.active = true
        const d = pergunta.item as DialogoVexora
        d.tudo = tipo === "tudo"
        d.texto = id === "" ? "" : vm.textoDe(id)
        d.open()
    }

    Row {
        id: acoesDoTopo
        anchors { right: parent.right; top: parent.top; margins: 12 }
        spacing: 8
        z: 2
        Botao {
            objectName: "memoria-sincronizar"
            visible: vm.vinculada
            enabled: !vm.carregando
            icone: "sync"
            text: Idioma.t("Sincronizar com a conta")
            Accessible.name: Idioma.t("Sincronizar com a conta")
            onClicked: vm.sincronizar()
        }
        Botao {
            objectName: "memoria-apagar-tudo"
            visible: vm.memorias.length > 0
            text: Idioma.t("Apagar tudo")
            perigo: true
            onClicked: pagina.confirmar("tudo", "")
        }
    }

    ListView {
        id: lista
        objectName: "memoria-lista"
        anchors { top: acoesDoTopo.bottom; bottom: parent.bottom; topMargin: 12; horizontalCenter: parent.horizontalCenter }
        width: Math.min(820, parent.width - 48)
        clip: true
        spacing: 8
        model: vm.carregando ? [] : vm.memorias
        reuseItems: true
        ScrollBar.vertical: BarraDeRolagem {}
        header: Column {
            width: lista.width
            spacing: 12
            bottomPadding: 12
            Rectangle {
                width: parent.width
                height: explicacao.implicitHeight + 28
                radius: Tema.raioDoCartao
                color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.08)
                Column {
                    id: explicacao
                    x: 14
                    y: 14
                    width: parent.width - 28
                    spacing: 10
                    RotuloDoAjuste {
                        width: parent.width
                        text: vm.vinculada
                              ? Idioma.t("Enquanto vocês conversam, o Vexora anota o que vale lembrar depois — seu jeito de trabalhar, seus projetos e como você gosta das respostas. A memória é privada da sua conta e sincroniza entre Android, Windows e OpenWebUI.")
                              : Idioma.t("Enquanto vocês conversam, o app anota o que vale lembrar depois — seu jeito de trabalhar, seus projetos, como você gosta das respostas. Sem uma conta conectada, fica somente neste aparelho.")
                    }
                    Item {
                        width: parent.width
                        height: Math.max(rotulos.implicitHeight, chave.implicitHeight)
                        Column {
                            id: rotulos
                            anchors { left: parent.left; right: chave.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
                            RotuloDoAjuste { width: parent.width; text: Idioma.t("Memória ativa"); negrito: true }
                            RotuloDoAjuste {
                                width: parent.width
                                text: vm.memoriaAtiva ? Idioma.t("usando nas respostas") : Idioma.t("desligada: nada é anotado nem usado")
                                fraco: true
                                tamanho: 12
                            }
                        }
                        Interruptor {
                            id: chave
                            objectName: "memoria-ativa"
                            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                            checked: vm.memoriaAtiva
                            Accessible.name: Idioma.t("Memória ativa")
                            onToggled: {
                                vm.ligarMemoria(checked)
                                checked = Qt.binding(() => vm.memoriaAtiva)
                            }
                        }
                    }
                }
            }
            IndicadorDeEspera {
                objectName: "memoria-carregando"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: vm.carregando
                running: visible
                Accessible.name: Idioma.t("Carregando")
            }
            Column {
                visible: !vm.carregando && vm.memorias.length === 0
                width: parent.width
                spacing: 8
                topPadding: 24
                Icone {
                    anchors.horizontalCenter: parent.horizontalCenter
                    nome: "brilho"
                    cor: Tema.primaria
                    lado: 46
                    Accessible.ignored: true
                }
                RotuloDoAjuste {
                    objectName: "memoria-vazia"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: Idioma.t("Nada guardado ainda. Conversa um pouco que ele começa a anotar sozinho — ou use o botão Lembrar para escrever você mesmo.")
                    fraco: true
                }
            }
        }
        footer: Item { width: lista.width; height: 88 }
        delegate: Rectangle {
            id: linha
            required property var modelData
            objectName: "memoria-" + modelData.id
            width: lista.width
            height: Math.max(60, colunaDaLinha.implicitHeight + 20)
            radius: 12
            color: toque.containsMouse ? Qt.tint(Tema.superficie, Tema.pairar) : Tema.superficie
            border.color: Tema.contornoVariante
            MouseArea {
                id: toque
                anchors.fill: parent
                hoverEnabled: true
                onClicked: pagina.editar(linha.modelData.id)
            }
            Icone {
                id: icone
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                nome: linha.modelData.automatica ? "brilho" : "lapis"
                cor: linha.modelData.ativa ? Tema.primaria : Tema.sobreSuperficieVariante
                lado: 21
                Accessible.ignored: true
            }
            Column {
                id: colunaDaLinha
                anchors { left: icone.right; leftMargin: 14; right: interruptor.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                spacing: 2
                Label {
                    width: parent.width
                    text: linha.modelData.texto
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    font.strikeout: !linha.modelData.ativa
                    color: linha.modelData.ativa ? Tema.sobreSuperficie : Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13.5)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Label {
                    width: parent.width
                    visible: text !== ""
                    text: linha.modelData.subtitulo
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: linha.modelData.erro ? Tema.erro : Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(11.5)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Interruptor {
                id: interruptor
                objectName: "memoria:ativa:" + linha.modelData.id
                anchors { right: lixo.left; verticalCenter: parent.verticalCenter }
                checked: linha.modelData.ativa
                Accessible.name: Idioma.t("ativa")
                onToggled: vm.alternar(linha.modelData.id, checked)
            }
            BotaoDeFerramenta {
                id: lixo
                objectName: "memoria:apagar:" + linha.modelData.id
                anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                icone: "lixeira"
                dica: Idioma.t("Apagar esta lembrança")
                Accessible.name: Idioma.t("Apagar esta lembrança")
                onClicked: pagina.confirmar("uma", linha.modelData.id)
            }
        }
    }

    Botao {
        objectName: "memoria-lembrar"
        anchors { right: parent.right; bottom: parent.bottom; margins: 24 }
        highlighted: true
        text: "+  " + Idioma.t("Lembrar")
        Accessible.name: Idioma.t("Lembrar")
        onClicked: pagina.editar("")
    }

    Loader {
        id: dialogo
        anchors.fill: parent
        active: false
        sourceComponent: Component {
            DialogoVexora {
                id: d
                objectName: "memoria-dialogo"
                property alias texto: campo.text
                anchors.centerIn: parent
                width: Math.min(520, pagina.width - 48)
                closePolicy: Popup.CloseOnEscape
                focoInicial: campo
                AreaDeRolagem {
                    width: d.availableWidth
                    height: Math.min(4, Math.max(2, campo.lineCount)) * 20 + 16
                    AreaDeTexto {
                        id: campo
                        objectName: "memoria-campo"
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        placeholderText: Idioma.t("Ex.: prefere respostas curtas e diretas")
                        placeholderTextColor: Tema.sobreSuperficieVariante
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13)
                        Accessible.name: d.title
                        background: Rectangle { radius: 10; color: Tema.superficieAlta }
                    }
                }
                footer: BotoesDoDialogo {
                    Botao {
                        objectName: "memoria-salvar"
                        text: Idioma.t("Salvar")
                        highlighted: true
                        onClicked: {
                            d.close()
                            vm.salvar(pagina._editando, campo.text)
                        }
                    }
                    Botao { objectName: "memoria-cancelar"; text: Idioma.t("Cancelar"); onClicked: d.close() }
                }
            }
        }
    }

    Loader {
        id: pergunta
        anchors.fill: parent
        active: false
        sourceComponent: Component {
            DialogoVexora {
                id: p
                objectName: "memoria-pergunta"
                property bool tudo: false
                property string texto: ""
                anchors.centerIn: parent
                width: Math.min(520, pagina.width - 48)
                closePolicy: Popup.CloseOnEscape
                title: tudo ? Idioma.t("Esquecer tudo?") : Idioma.t("Esquecer esta lembrança?")
                focoInicial: naoEsquecer
                RotuloDoAjuste {
                    width: p.availableWidth
                    maximumLineCount: 6
                    elide: Text.ElideRight
                    text: !p.tudo ? p.texto
                          : vm.vinculada ? Idioma.t("Apaga as lembranças da sua conta e dos aparelhos sincronizados. As conversas continuam.")
                          : Idioma.t("Apaga todas as lembranças deste aparelho. As conversas continuam.")
                }
                footer: BotoesDoDialogo {
                    Botao {
                        objectName: "memoria:confirmar-apagar"
                        text: Idioma.t("Esquecer")
                        perigo: true
                        highlighted: true
                        onClicked: {
                            p.close()
                            if (p.tudo) vm.esquecerTudo()
                            else vm.esquecer(pagina._aEsquecer)
                        }
                    }
                    Botao { id: naoEsquecer; objectName: "memoria-nao-esquecer"; text: Idioma.t("Cancelar"); onClicked: p.close() }
                }
            }
        }
    }

    BarraPassageira {
        id: barra
        z: 10
        anchors { bottom: parent.bottom; bottomMargin: 20; horizontalCenter: parent.horizontalCenter }
    }
}
