import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Equipe

// "Membros": the team's members and their roles, the invitations, the
// owner's settings, the reports, the log, and leaving or deleting the team.
Item {
    id: aba
    property alias equipeId: vm.equipeId
    property alias papelDoResumo: vm.papelDoResumo
    readonly property AbaDosMembros estado: vm
    signal aviso(string texto)

    AbaDosMembros {
        id: vm
        onAviso: (texto) => aba.aviso(texto)
    }

    component Texto: Text {
        property real tamanho: 13
        property bool fraco: false
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        color: fraco ? Tema.sobreSuperficieVariante : Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(tamanho)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    // A section's title.
    component Secao: Texto {
        Layout.fillWidth: true
        Layout.topMargin: 14
        tamanho: 14
        font.weight: Font.DemiBold
        color: Tema.primaria
        Accessible.role: Accessible.Heading
    }
    // A member's role.
    component ChipDoPapel: Rectangle {
        property string papel: ""
        property string rotulo: ""
        readonly property color _cor: papel === "dono" ? "#D97706" : papel === "admin" ? "#7C3AED" : Tema.sobreSuperficieVariante
        implicitWidth: chip.implicitWidth + 12
        implicitHeight: chip.implicitHeight + 4
        radius: 8
        color: Qt.rgba(_cor.r, _cor.g, _cor.b, 0.12)
        Label {
            id: chip
            anchors.centerIn: parent
            text: parent.rotulo
            textFormat: Text.PlainText
            color: parent._cor
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(11)
            font.weight: Font.DemiBold
            Accessible.ignored: true
        }
    }

    IndicadorDeEspera {
        anchors.centerIn: parent
        visible: !vm.pronta
        running: visible
        Accessible.name: Idioma.t("Carregando")
    }

    // The members are a list that builds only the rows in sight: a team of
    // thousands opens at once. The sections before and after are its header
    // and footer.
    ListView {
        id: rolagem
        objectName: "equipe-membros-lista"
        visible: vm.pronta
        anchors.fill: parent
        clip: true
        spacing: 6
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: BarraDeRolagem {}
        // Pulled down past the top: loaded again.
        onDragEnded: if (contentY < originY - 60) vm.carregar()
        model: vm.membros
        header: ColumnLayout {
            x: 16
            width: rolagem.width - 32
            spacing: 6
            Item { implicitHeight: 6 }

            RowLayout {
                visible: vm.admin
                spacing: 8
                Botao {
                    objectName: "equipe-convidar-email"
                    highlighted: true
                    icone: "mensagens"
                    text: Idioma.t("Convidar por e-mail")
                    Accessible.name: Idioma.t("Convidar por e-mail")
                    onClicked: dialogoDoEmail.abrir()
                }
                Botao {
                    objectName: "equipe-criar-link"
                    icone: "elo"
                    text: Idioma.t("Link de convite")
                    Accessible.name: Idioma.t("Link de convite")
                    onClicked: dialogoDaValidade.open()
                }
            }

            Secao { text: vm.tituloDosMembros }
            Item { implicitHeight: 0 }
        }
        delegate: Rectangle {
            id: linha
            required property var modelData
            objectName: "equipe-membro-" + modelData.id
            x: 16
            width: rolagem.width - 32
            height: 58
            radius: 10
            color: "transparent"
            Accessible.role: Accessible.ListItem
            Accessible.name: modelData.titulo + ", " + modelData.rotuloDoPapel +
                             (modelData.subtitulo !== "" ? ", " + modelData.subtitulo : "")
            RowLayout {
                anchors.fill: parent
                spacing: 12
                FotoDaPessoa {
                    tamanho: 40
                    nome: linha.modelData.nome
                    caminho: linha.modelData.foto
                    semente: linha.modelData.id
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    RowLayout {
                        spacing: 8
                        Layout.fillWidth: true
                        Label {
                            Layout.maximumWidth: rolagem.width - 192
                            text: linha.modelData.titulo
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Tema.sobreSuperficie
                            font.family: Tema.familia
                            font.pixelSize: Tema.tamanho(14)
                            Accessible.ignored: true
                        }
                        ChipDoPapel { papel: linha.modelData.papel; rotulo: linha.modelData.rotuloDoPapel }
                    }
                    Texto {
                        visible: text !== ""
                        Layout.fillWidth: true
                        text: linha.modelData.subtitulo
                        fraco: true
                        tamanho: 12
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        Accessible.ignored: true
                    }
                }
                Botao {
                    id: botaoDoMenu
                    objectName: "equipe-menu-" + linha.modelData.id
                    visible: !linha.modelData.souEu
                    flat: true
                    icone: "mais"
                    Accessible.name: Idioma.t("Ações de") + " " + linha.modelData.nome
                    ToolTip.visible: hovered
                    ToolTip.text: Accessible.name
                    onClicked: {
                        menuDoMembro.membro = linha.modelData
                        menuDoMembro.itens = linha.modelData.menu
                        menuDoMembro.abrirEm(botaoDoMenu, 0, botaoDoMenu.height)
                    }
                }
            }
        }
        footer: ColumnLayout {
            x: 16
            width: rolagem.width - 32
            spacing: 6
            Secao { visible: vm.pendentes.length > 0; text: Idioma.t("Convites pendentes") }
            Repeater {
                model: vm.pendentes
                delegate: RowLayout {
                    id: convite
                    required property var modelData
                    objectName: "equipe-pendente-" + modelData.id
                    Layout.fillWidth: true
                    spacing: 10
                    Icone { nome: convite.modelData.link ? "elo" : "mensagens"; cor: Tema.primaria }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Texto { Layout.fillWidth: true; text: convite.modelData.titulo; elide: Text.ElideRight; maximumLineCount: 1 }
                        Texto { Layout.fillWidth: true; text: convite.modelData.subtitulo; fraco: true; tamanho: 12 }
                    }
                    Botao {
                        visible: convite.modelData.reenviar
                        objectName: "equipe-reenviar-" + convite.modelData.id
                        flat: true
                        text: Idioma.t("Reenviar")
                        ToolTip.visible: hovered
                        ToolTip.text: text
                        onClicked: vm.reenviar(convite.modelData.id)
                    }
                    Botao {
                        objectName: "equipe-copiar-" + convite.modelData.id
                        flat: true
                        text: Idioma.t("Copiar link")
                        onClicked: vm.copiarLink(convite.modelData.endereco)
                    }
                    Botao {
                        objectName: "equipe-cancelar-convite-" + convite.modelData.id
                        flat: true
                        perigo: true
                        text: Idioma.t("Cancelar convite")
                        onClicked: vm.cancelarConvite(convite.modelData.id)
                    }
                }
            }

            Secao { visible: vm.dono; text: Idioma.t("Quem paga e quem responde") }
            RowLayout {
                visible: vm.dono
                Layout.fillWidth: true
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Texto { Layout.fillWidth: true; text: Idioma.t("A equipe paga") }
                    Texto {
                        Layout.fillWidth: true
                        fraco: true
                        tamanho: 12
                        text: Idioma.t("Cada pedido usa o limite de quem mandou. Ligado, quem ficar sem limite usa o seu, até o teto por pessoa no mês.")
                    }
                }
                Interruptor {
                    objectName: "equipe-paga"
                    checked: vm.equipePaga
                    Accessible.name: Idioma.t("A equipe paga")
                    // It shows the record: it moves once the reload brings the change.
                    onToggled: { const novo = checked; checked = Qt.binding(() => vm.equipePaga); vm.definirPaga(novo) }
                }
            }
            RowLayout {
                visible: vm.dono && vm.equipePaga
                Layout.fillWidth: true
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Texto { Layout.fillWidth: true; text: Idioma.t("Teto por pessoa no mês (tokens)") }
                    Texto { objectName: "equipe-teto"; Layout.fillWidth: true; fraco: true; tamanho: 12; text: vm.textoDoTeto }
                }
                Botao {
                    objectName: "equipe-editar-teto"
                    flat: true
                    icone: "lapis"
                    Accessible.name: Idioma.t("Mudar o teto por pessoa")
                    ToolTip.visible: hovered
                    ToolTip.text: Accessible.name
                    onClicked: dialogoDoTeto.abrir()
                }
            }
            RowLayout {
                visible: vm.dono
                Layout.fillWidth: true
                Texto { Layout.fillWidth: true; text: Idioma.t("Quem a IA consulta quando não sabe") }
                ListaSuspensa {
                    objectName: "equipe-ponte"
                    Layout.preferredWidth: 200
                    model: vm.membros
                    textRole: "nome"
                    currentIndex: vm.indiceDaPonte
                    displayText: currentIndex < 0 ? "" : currentText
                    Accessible.name: Idioma.t("Quem a IA consulta quando não sabe")
                    onActivated: (indice) => { currentIndex = Qt.binding(() => vm.indiceDaPonte); vm.definirPonte(indice) }
                }
            }

            Secao { visible: vm.denuncias.length > 0; text: Idioma.t("Denúncias") }
            Repeater {
                model: vm.denuncias
                delegate: RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 10
                    Icone { nome: "relatar"; cor: Tema.erro }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Texto { Layout.fillWidth: true; text: modelData.titulo; maximumLineCount: 2; elide: Text.ElideRight }
                        Texto { Layout.fillWidth: true; text: modelData.subtitulo; fraco: true; tamanho: 12 }
                    }
                }
            }

            Secao { text: Idioma.t("Registro") }
            Repeater {
                model: vm.registro
                delegate: ColumnLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 0
                    Texto { Layout.fillWidth: true; text: modelData.titulo; tamanho: 12.5 }
                    Texto { Layout.fillWidth: true; text: modelData.subtitulo; fraco: true; tamanho: 11 }
                }
            }

            RowLayout {
                Layout.topMargin: 16
                spacing: 8
                Botao {
                    objectName: "equipe-sair"
                    text: Idioma.t("Sair da equipe")
                    onClicked: confirmacao.perguntar(vm.perguntaDeSair(), () => vm.sair())
                }
                Botao {
                    objectName: "equipe-apagar"
                    visible: vm.dono
                    flat: true
                    perigo: true
                    text: Idioma.t("Apagar equipe")
                    onClicked: confirmacao.perguntar(Idioma.t("Apagar a equipe para todos? Conversas, canais, tarefas e memória da equipe serão apagados de vez."), () => vm.apagar())
                }
            }
            Item { implicitHeight: 20 }
        }
    }

    MenuNoPonteiro {
        id: menuDoMembro
        property var membro: ({})
        onEscolhido: (valor) => {
            const m = membro
            const pergunta = vm.perguntaDe(valor, m.nome)
            if (pergunta === "") vm.acaoMembro(m.id, valor)
            else confirmacao.perguntar(pergunta, () => vm.acaoMembro(m.id, valor))
        }
    }

    DialogoVexora {
        id: confirmacao
        objectName: "equipe-confirmacao"
        property string texto: ""
        property var aoConfirmar: null
        anchors.centerIn: Overlay.overlay
        width: Math.min(440, aba.width - 32)
        closePolicy: Popup.CloseOnEscape
        focoInicial: botaoCancelar
        title: Idioma.t("Confirmar")
        function perguntar(t, f) { texto = t; aoConfirmar = f; open() }
        contentItem: Texto { text: confirmacao.texto }
        footer: DialogButtonBox {
            Botao { id: botaoCancelar; objectName: "equipe-confirmacao-cancelar"; text: Idioma.t("Cancelar"); onClicked: confirmacao.close() }
            Botao {
                objectName: "equipe-confirmar"
                text: Idioma.t("Confirmar")
                highlighted: true
                onClicked: { const f = confirmacao.aoConfirmar; confirmacao.close(); if (f) f() }
            }
        }
    }

    DialogoVexora {
        id: dialogoDaValidade
        objectName: "equipe-dialogo-validade"
        title: Idioma.t("Link de convite vale por")
        anchors.centerIn: Overlay.overlay
        width: Math.min(360, aba.width - 32)
        closePolicy: Popup.CloseOnEscape
        focoInicial: umDia
        ColumnLayout {
            width: parent ? parent.width : 0
            spacing: 6
            Botao { id: umDia; objectName: "equipe-validade-24"; Layout.fillWidth: true; text: Idioma.t("1 dia"); onClicked: { dialogoDaValidade.close(); vm.criarLink(24) } }
            Botao { objectName: "equipe-validade-72"; Layout.fillWidth: true; text: Idioma.t("3 dias"); onClicked: { dialogoDaValidade.close(); vm.criarLink(72) } }
            Botao { objectName: "equipe-validade-168"; Layout.fillWidth: true; text: Idioma.t("7 dias"); onClicked: { dialogoDaValidade.close(); vm.criarLink(168) } }
        }
    }

    DialogoVexora {
        id: dialogoDoEmail
        objectName: "equipe-dialogo-email"
        title: Idioma.t("Convidar por e-mail")
        anchors.centerIn: Overlay.overlay
        width: Math.min(420, aba.width - 32)
        closePolicy: Popup.CloseOnEscape
        focoInicial: campoEmail
        function abrir() { campoEmail.text = ""; papel.currentIndex = 0; open() }
        ColumnLayout {
            width: parent ? parent.width : 0
            spacing: 10
            CampoDeTexto {
                id: campoEmail
                objectName: "equipe-campo-email"
                Layout.fillWidth: true
                placeholderText: "nome@empresa.com"
                inputMethodHints: Qt.ImhEmailCharactersOnly
                Accessible.name: Idioma.t("E-mail")
            }
            Texto { visible: vm.dono; text: Idioma.t("Papel") }
            ListaSuspensa {
                id: papel
                objectName: "equipe-papel-convite"
                visible: vm.dono
                Layout.fillWidth: true
                textRole: "rotulo"
                valueRole: "valor"
                model: [{ rotulo: Idioma.t("Membro"), valor: "membro" }, { rotulo: Idioma.t("Admin"), valor: "admin" }]
                Accessible.name: Idioma.t("Papel")
            }
        }
        footer: DialogButtonBox {
            Botao { objectName: "equipe-cancelar-email"; text: Idioma.t("Cancelar"); onClicked: dialogoDoEmail.close() }
            Botao {
                objectName: "equipe-enviar-convite"
                text: Idioma.t("Convidar")
                highlighted: true
                onClicked: { dialogoDoEmail.close(); vm.convidarPorEmail(campoEmail.text, vm.dono ? papel.currentValue : "membro") }
            }
        }
    }

    DialogoVexora {
        id: dialogoDoTeto
        objectName: "equipe-dialogo-teto"
        title: Idioma.t("Teto por pessoa no mês (tokens)")
        anchors.centerIn: Overlay.overlay
        width: Math.min(420, aba.width - 32)
        closePolicy: Popup.CloseOnEscape
        focoInicial: campoTeto
        property string recusa: ""
        function abrir() { campoTeto.text = vm.teto; recusa = ""; open() }
        function salvar() {
            recusa = vm.salvarTeto(campoTeto.text)
            if (recusa === "") close()
        }
        ColumnLayout {
            width: parent ? parent.width : 0
            spacing: 8
            CampoDeTexto {
                id: campoTeto
                objectName: "equipe-campo-teto"
                Layout.fillWidth: true
                inputMethodHints: Qt.ImhDigitsOnly
                Accessible.name: Idioma.t("Teto por pessoa no mês (tokens)")
                Keys.onReturnPressed: dialogoDoTeto.salvar()
                Keys.onEnterPressed: dialogoDoTeto.salvar()
            }
            Texto {
                objectName: "equipe-teto-recusa"
                visible: dialogoDoTeto.recusa !== ""
                Layout.fillWidth: true
                color: Tema.erro
                text: dialogoDoTeto.recusa
                Accessible.role: Accessible.AlertMessage
            }
        }
        footer: DialogButtonBox {
            Botao { objectName: "equipe-salvar-teto"; text: Idioma.t("Salvar"); highlighted: true; onClicked: dialogoDoTeto.salvar() }
        }
    }
}
