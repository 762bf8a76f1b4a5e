import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Extensoes

// "Nova automação" or "Editar automação": a name, what the agent must do,
// the engine, the repetition and the first run. It closes with the request
// handed to the panel's state, or with nothing.
DialogoVexora {
    id: d
    objectName: "automacao-dialogo"
    property AutomacoesPainelState estado: AutomacoesPainelState {}
    // The automation being edited; empty for a new one.
    property string editar: ""
    property int frequencia: 0
    property double quando: 0
    property string perfil: ""
    property string motor: ""
    readonly property bool editando: editar !== ""
    readonly property var opcoes: estado.opcoesDoMotor()
    closePolicy: Popup.CloseOnEscape
    title: editando ? Idioma.t("Editar automação") : Idioma.t("Nova automação")
    focoInicial: campoTitulo

    function abrir(modelo: int, instrucaoInicial: string, id: string) {
        const v = estado.valoresIniciais(modelo, instrucaoInicial, id)
        editar = v.editando ? id : ""
        campoTitulo.text = v.titulo
        campoInstrucao.text = v.instrucao
        frequencia = v.frequencia
        quando = v.quando
        perfil = v.perfil
        motor = v.motor
        listaMotor.mostrar()
        open()
    }
    function salvar() {
        if (campoInstrucao.text.trim() === "") return
        const id = editar, t = campoTitulo.text, i = campoInstrucao.text
        const f = frequencia, q = quando, p = perfil, m = motor
        close()
        estado.salvar(id, t, i, f, q, p, m)
    }
    function alterarMomento() {
        const seletor = seletorDeData.popup() as SeletorDeData
        seletor.abrir(new Date(estado.agoraMs()), new Date(quando))
    }

    header: Item {
        implicitHeight: 64
        Icone {
            id: iconeDoTitulo
            x: 20
            anchors.verticalCenter: parent.verticalCenter
            nome: d.editando ? "agenda" : "relogio"
            cor: Tema.primaria
            lado: 18
            Accessible.ignored: true
        }
        Text {
            objectName: "tituloDoDialogo"
            anchors { left: iconeDoTitulo.right; leftMargin: 10; right: fechar.left; verticalCenter: parent.verticalCenter }
            text: d.title
            elide: Text.ElideRight
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(18)
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        BotaoDeFerramenta {
            id: fechar
            objectName: "automacao-fechar"
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            icone: "fechar"
            dica: Idioma.t("Fechar")
            Accessible.name: Idioma.t("Fechar")
            onClicked: d.close()
        }
    }

    AreaDeRolagem {
        id: rolagem
        anchors.fill: parent
        contentWidth: availableWidth
        Column {
            width: rolagem.availableWidth
            spacing: 6
            Texto {
                width: parent.width
                text: Idioma.t("A automação usa o contexto, o projeto, as conexões e as permissões desta conversa.")
                fraco: true
            }
            Texto { id: rotuloNome; text: Idioma.t("Nome"); negrito: true; topPadding: 4 }
            CampoDeTexto {
                id: campoTitulo
                objectName: "automacao-titulo"
                width: parent.width
                leftPadding: 10
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                Accessible.name: rotuloNome.text
                background: Rectangle { implicitHeight: 36; radius: 10; color: Tema.superficieAlta; border.color: campoTitulo.activeFocus ? Tema.primaria : "transparent" }
            }
            Texto { id: rotuloInstrucao; text: Idioma.t("O que o agente deve fazer"); negrito: true; topPadding: 4 }
            Rectangle {
                id: moldura
                width: parent.width
                readonly property real linha: campoInstrucao.font.pixelSize * 1.45
                height: Math.max(4 * linha, Math.min(7 * linha, campoInstrucao.contentHeight)) + 16
                radius: 10
                color: Tema.superficieAlta
                border.color: campoInstrucao.activeFocus ? Tema.primaria : "transparent"
                AreaDeRolagem {
                    anchors.fill: parent
                    AreaDeTexto {
                        id: campoInstrucao
                        objectName: "automacao-instrucao"
                        property Item anelDoFoco: moldura
                        wrapMode: TextEdit.Wrap
                        placeholderText: Idioma.t("Descreva o resultado esperado e quando o Vexora deve avisar.")
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        Accessible.name: rotuloInstrucao.text
                        background: Item {}
                    }
                }
            }
            Texto { id: rotuloMotor; text: Idioma.t("Motor"); negrito: true; topPadding: 4 }
            ListaDoDialogo {
                id: listaMotor
                objectName: "automacao-motor"
                width: parent.width
                model: d.opcoes.map(o => o.rotulo)
                Accessible.name: rotuloMotor.text
                // The profile's entry, else the engine's, else the
                // conversation's own when that one is no longer offered.
                function mostrar() {
                    const v = d.estado.valorDoMotor(d.perfil, d.motor)
                    currentIndex = Math.max(0, d.opcoes.findIndex(o => o.valor === v))
                }
                onActivated: (i) => {
                    const v = i >= 0 && i < d.opcoes.length ? d.opcoes[i].valor : ""
                    if (v.startsWith("perfil:")) {
                        d.perfil = v.substring(7)
                        d.motor = ""
                    } else {
                        d.perfil = ""
                        d.motor = v
                    }
                }
            }
            Texto {
                width: parent.width
                text: Idioma.t("Escolha o modelo que executa, ou um perfil de agente com instruções e ferramentas próprias.")
                fraco: true
                tamanho: 12
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Texto { text: Idioma.t("Repetição"); negrito: true; topPadding: 4 }
            Flow {
                width: parent.width
                spacing: 6
                Repeater {
                    model: d.estado.frequencias
                    delegate: Botao {
                        id: ficha
                        required property string modelData
                        required property int index
                        objectName: "automacao-frequencia-" + index
                        text: modelData
                        checkable: true
                        checked: d.frequencia === index
                        highlighted: checked
                        font.pixelSize: Tema.tamanho(12)
                        Accessible.checkable: true
                        Accessible.checked: checked
                        // A click, a key or the screen reader's press.
                        onClicked: {
                            d.frequencia = ficha.index
                            checked = Qt.binding(() => d.frequencia === ficha.index)
                        }
                    }
                }
            }
            Rectangle {
                width: parent.width
                height: 52
                radius: 10
                color: "transparent"
                border.color: Tema.contornoVariante
                Icone {
                    id: calendario
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    nome: "agenda"
                    lado: 18
                    Accessible.ignored: true
                }
                Column {
                    anchors { left: calendario.right; leftMargin: 10; right: alterar.left; verticalCenter: parent.verticalCenter }
                    Texto { text: Idioma.t("Primeira execução"); fraco: true; tamanho: 12 }
                    Texto { id: momento; objectName: "automacao-momento"; text: d.estado.momento(d.quando); negrito: true }
                }
                Botao {
                    id: alterar
                    objectName: "automacao-alterar-momento"
                    anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    flat: true
                    text: Idioma.t("Alterar")
                    Accessible.name: Idioma.t("Alterar") + " " + Idioma.t("Primeira execução") + ": " + momento.text
                    onClicked: d.alterarMomento()
                }
            }
            Row {
                spacing: 8
                topPadding: 2
                Icone { anchors.verticalCenter: parent.verticalCenter; nome: "elo"; cor: Tema.sobreSuperficieVariante; lado: 15 }
                Texto { anchors.verticalCenter: parent.verticalCenter; text: Idioma.t("Vinculada à conversa atual"); fraco: true; tamanho: 12 }
                Etiqueta { anchors.verticalCenter: parent.verticalCenter; texto: Idioma.t("Neste computador") }
            }

            // The day first, then the hour; either cancelled leaves the moment.
            SobDemanda {
                id: seletorDeData
                visible: false
                sourceComponent: Component {
                    SeletorDeData {
                        parent: Overlay.overlay
                        anchors.centerIn: parent
                        onEscolheu: (ano, mes, dia) => {
                            if (!d.opened) return
                            const antes = new Date(d.quando)
                            const h = seletorDeHora.popup() as SeletorDeHora
                            h.abrir(antes.getHours(), antes.getMinutes(), (hora, minuto) => {
                                if (d.opened) d.quando = d.estado.compor(ano, mes, dia, hora, minuto)
                            })
                        }
                    }
                }
            }
            SobDemanda {
                id: seletorDeHora
                visible: false
                sourceComponent: Component {
                    SeletorDeHora {
                        parent: Overlay.overlay
                        anchors.centerIn: parent
                    }
                }
            }
        }
    }
    footer: BotoesDoDialogo {
        Botao {
            objectName: "salvar-automacao"
            text: d.editando ? Idioma.t("Salvar") : Idioma.t("Agendar")
            highlighted: true
            enabled: campoInstrucao.text.trim() !== ""
            onClicked: d.salvar()
        }
        Botao { objectName: "automacao-cancelar"; text: Idioma.t("Cancelar"); onClicked: d.close() }
    }
}
