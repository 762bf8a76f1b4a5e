import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Equipe

// The team space's hub: the invitations that wait, creating and joining a
// team, the switcher between the person's teams, and the active team's
// header and tabs ("Conversas", "Tarefas", "Memória", "Membros" and "Uso").
Rectangle {
    id: pagina
    objectName: "EquipePage"
    color: Tema.fundo
    property string equipeInicial: ""
    property string conviteInicial: ""
    readonly property PaginaDaEquipe estado: vm
    readonly property color _logo: vm.corDoLogo

    PaginaDaEquipe {
        id: vm
        equipeInicial: pagina.equipeInicial
        conviteInicial: pagina.conviteInicial
        onAviso: (texto) => pagina.avisarEquipe(texto)
        onConviteAberto: (texto, token) => {
            dialogoDoConvite.texto = texto
            dialogoDoConvite.token = token
            dialogoDoConvite.open()
        }
    }
    Component.onCompleted: vm.iniciar()
    // The tabs are keyed by the account and the active team: another team, or
    // another person in the same team, starts them afresh.
    readonly property string _chaveDasAbas: !vm.carregando && vm.temEquipe ? vm.conta + "/" + vm.equipeId : ""
    // Another team, or another person, starts again on the first tab.
    on_ChaveDasAbasChanged: abas.currentIndex = 0
    // The key itself is the model: an equal model would keep the old tabs.
    readonly property var _abas: _chaveDasAbas === "" ? [] : [_chaveDasAbas]

    // The transient notice of the team space.
    function avisarEquipe(texto: string) { barra.mostrar(texto) }

    // A tab of the team's bar: an icon of the set before its name.
    component AbaComIcone: AbaVexora {
        id: abaComIcone
        property string icone: ""
        contentItem: RowLayout {
            spacing: 6
            Item { Layout.fillWidth: true }
            Icone { nome: abaComIcone.icone; lado: 16; cor: abaComIcone.checked ? Tema.primaria : Tema.sobreSuperficieVariante }
            Text {
                text: abaComIcone.text
                font: abaComIcone.font
                color: abaComIcone.checked ? Tema.primaria : Tema.sobreSuperficieVariante
                elide: Text.ElideRight
                Accessible.ignored: true
            }
            Item { Layout.fillWidth: true }
        }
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

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        // The bar: the title, or the active team's header.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 64
            color: Tema.barraDoApp
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 12
                Texto {
                    visible: vm.carregando || !vm.temEquipe
                    text: Idioma.t("Equipe")
                    tamanho: 18
                    font.weight: Font.Bold
                    Accessible.role: Accessible.Heading
                }
                Rectangle {
                    objectName: "equipe-logo"
                    visible: !vm.carregando && vm.temEquipe
                    width: 40
                    height: 40
                    radius: 10
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: pagina._logo }
                        GradientStop { position: 1; color: Qt.rgba(pagina._logo.r, pagina._logo.g, pagina._logo.b, 0.7) }
                    }
                    Label {
                        anchors.centerIn: parent
                        text: vm.inicial
                        textFormat: Text.PlainText
                        color: "white"
                        font.bold: true
                        font.pixelSize: 18
                        Accessible.ignored: true
                    }
                }
                ColumnLayout {
                    visible: !vm.carregando && vm.temEquipe
                    spacing: 0
                    Botao {
                        id: seletor
                        objectName: "equipe-seletor"
                        flat: true
                        leftPadding: 0
                        text: vm.nome
                        rightPadding: 16 + Tema.icone
                        Accessible.name: Idioma.t("Trocar de equipe") + ": " + vm.nome
                        Icone {
                            anchors.right: parent.right
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            nome: "aberto"
                            lado: 16
                            cor: Tema.primaria
                        }
                        ToolTip.visible: hovered
                        ToolTip.text: Idioma.t("Trocar de equipe")
                        onClicked: menuDoSeletor.abrirEm(seletor, 0, seletor.height)
                    }
                    Texto {
                        objectName: "equipe-resumo"
                        text: vm.resumo
                        fraco: true
                        tamanho: 12
                    }
                }
                Item { Layout.fillWidth: true }
            }
        }
        IndicadorDeEspera {
            visible: vm.carregando
            running: visible
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 40
            Accessible.name: Idioma.t("Carregando")
        }
        // The invitations that wait, above everything else.
        Column {
            visible: !vm.carregando && vm.convites.length > 0
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 8
            Repeater {
                model: vm.convites
                delegate: Rectangle {
                    required property var modelData
                    objectName: "equipe-convite-" + modelData.id
                    width: parent.width
                    height: linha.implicitHeight + 24
                    radius: Tema.raioDoCartao
                    color: Tema.superficie
                    border.color: Tema.contornoVariante
                    RowLayout {
                        id: linha
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 12
                        Icone { nome: "mensagens"; lado: 22; cor: Tema.primaria }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Texto { Layout.fillWidth: true; text: modelData.titulo; font.weight: Font.DemiBold }
                            Texto { Layout.fillWidth: true; text: modelData.de; fraco: true; tamanho: 12 }
                        }
                        Botao {
                            objectName: "equipe-recusar-" + modelData.id
                            text: Idioma.t("Recusar")
                            onClicked: vm.responder(modelData.token, false)
                        }
                        Botao {
                            objectName: "equipe-aceitar-" + modelData.id
                            text: Idioma.t("Aceitar")
                            highlighted: true
                            onClicked: vm.responder(modelData.token, true)
                        }
                    }
                }
            }
        }
        // No team: what the team space is, and the two ways in.
        Flickable {
            visible: !vm.carregando && !vm.temEquipe
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: vazio.implicitHeight + 48
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: BarraDeRolagem {}
            ColumnLayout {
                id: vazio
                width: Math.min(parent.width - 48, 520)
                x: (parent.width - width) / 2
                y: 24
                spacing: 14
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "\u263A\u263A"
                    font.pixelSize: 48
                    color: Tema.primaria
                    Accessible.ignored: true
                }
                Texto {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: Idioma.t("Trabalhe com a sua equipe no mesmo chat")
                    tamanho: 20
                    font.weight: Font.Bold
                    Accessible.role: Accessible.Heading
                }
                Texto {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    fraco: true
                    text: Idioma.t("Compartilhe uma conversa de IA e todos acompanham ao vivo, mandam pedidos numa fila e a IA responde um de cada vez. Também tem canais, conversas diretas, tarefas e a memória da equipe.")
                }
                Botao {
                    objectName: "equipe-nova"
                    Layout.alignment: Qt.AlignHCenter
                    highlighted: true
                    text: "+  " + Idioma.t("Criar equipe")
                    Accessible.name: Idioma.t("Criar equipe")
                    onClicked: dialogoNova.abrir()
                }
                Botao {
                    objectName: "equipe-tenho-convite"
                    Layout.alignment: Qt.AlignHCenter
                    flat: true
                    text: Idioma.t("Tenho um convite")
                    onClicked: dialogoDoLink.abrir()
                }
            }
        }
        // The active team's tabs, started again for each team.
        BarraDeAbas {
            id: abas
            visible: !vm.carregando && vm.temEquipe
            Layout.fillWidth: true
            background: Rectangle { color: Tema.barraDoApp }
            AbaComIcone {
                objectName: "equipe-aba-conversas"
                icone: "balao"
                text: Idioma.t("Conversas")
                Accessible.name: Idioma.t("Conversas")
                width: implicitWidth + 24
            }
            AbaComIcone {
                objectName: "equipe-aba-tarefas"
                icone: "tarefas"
                text: Idioma.t("Tarefas")
                Accessible.name: Idioma.t("Tarefas")
                width: implicitWidth + 24
            }
            AbaComIcone {
                objectName: "equipe-aba-memoria"
                icone: "biblioteca"
                text: Idioma.t("Memória")
                Accessible.name: Idioma.t("Memória")
                width: implicitWidth + 24
            }
            AbaComIcone {
                objectName: "equipe-aba-membros"
                icone: "pessoa"
                text: Idioma.t("Membros")
                Accessible.name: Idioma.t("Membros")
                width: implicitWidth + 24
            }
            AbaComIcone {
                objectName: "equipe-aba-uso"
                icone: "uso"
                text: Idioma.t("Uso")
                Accessible.name: Idioma.t("Uso")
                width: implicitWidth + 24
            }
        }
        Repeater {
            objectName: "equipe-abas"
            model: pagina._abas
            delegate: StackLayout {
                required property string modelData
                readonly property string equipeId: modelData.slice(modelData.indexOf("/") + 1)
                objectName: "equipe-abas-" + equipeId
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: abas.currentIndex
                AbaConversas {
                    equipeId: parent.equipeId
                    souAdmin: vm.papel === "dono" || vm.papel === "admin"
                    onAviso: (texto) => pagina.avisarEquipe(texto)
                }
                AbaTarefas {
                    equipeId: parent.equipeId
                    onAviso: (texto) => pagina.avisarEquipe(texto)
                }
                AbaMemoria {
                    equipeId: parent.equipeId
                    onAviso: (texto) => pagina.avisarEquipe(texto)
                }
                AbaMembros {
                    equipeId: parent.equipeId
                    papelDoResumo: vm.papel
                    onAviso: (texto) => pagina.avisarEquipe(texto)
                }
                AbaUso {
                    equipeId: parent.equipeId
                    onAviso: (texto) => pagina.avisarEquipe(texto)
                }
            }
        }
    }

    MenuNoPonteiro {
        id: menuDoSeletor
        itens: {
            const r = []
            for (const e of vm.equipes)
                r.push({ icone: "", rotulo: e.nome + (e.naoLidas > 0 ? "  (" + e.naoLidas + ")" : ""),
                         valor: e.id, marcado: e.ativa })
            if (r.length > 0) r.push({ divisor: true })
            r.push({ icone: "", rotulo: Idioma.t("Nova equipe"), valor: "+nova" })
            r.push({ icone: "", rotulo: Idioma.t("Entrar com convite"), valor: "+link" })
            return r
        }
        onEscolhido: (valor) => {
            if (valor === "+nova") dialogoNova.abrir()
            else if (valor === "+link") dialogoDoLink.abrir()
            else vm.escolher(valor)
        }
    }

    DialogoVexora {
        id: dialogoNova
        objectName: "equipe-dialogo-nova"
        title: Idioma.t("Nova equipe")
        anchors.centerIn: Overlay.overlay
        width: Math.min(420, pagina.width - 32)
        focoInicial: campoNome
        function abrir() { campoNome.text = ""; open() }
        function criar() { close(); vm.criar(campoNome.text) }
        CampoDeTexto {
            width: parent ? parent.width : 0
            id: campoNome
            objectName: "equipe-campo-nome"
            placeholderText: Idioma.t("Nome da equipe")
            Accessible.name: Idioma.t("Nome da equipe")
            Keys.onReturnPressed: dialogoNova.criar()
            Keys.onEnterPressed: dialogoNova.criar()
            Keys.onEscapePressed: dialogoNova.close()
        }
        footer: DialogButtonBox {
            Botao { text: Idioma.t("Cancelar"); objectName: "equipe-cancelar-nova"; onClicked: dialogoNova.close() }
            Botao { text: Idioma.t("Criar"); objectName: "equipe-criar"; highlighted: true; onClicked: dialogoNova.criar() }
        }
    }

    DialogoVexora {
        id: dialogoDoLink
        objectName: "equipe-dialogo-link"
        title: Idioma.t("Entrar com convite")
        anchors.centerIn: Overlay.overlay
        width: Math.min(460, pagina.width - 32)
        focoInicial: campoConvite
        function abrir() { campoConvite.text = ""; open() }
        CampoDeTexto {
            width: parent ? parent.width : 0
            id: campoConvite
            objectName: "equipe-campo-convite"
            placeholderText: Idioma.t("Cole o link do convite")
            Accessible.name: Idioma.t("Cole o link do convite")
            maximumLength: 4096
            Keys.onEscapePressed: dialogoDoLink.close()
        }
        footer: DialogButtonBox {
            Botao { text: Idioma.t("Cancelar"); objectName: "equipe-cancelar-link"; onClicked: dialogoDoLink.close() }
            Botao {
                text: Idioma.t("Continuar")
                objectName: "equipe-continuar"
                highlighted: true
                onClicked: { dialogoDoLink.close(); vm.abrirConvite(campoConvite.text) }
            }
        }
    }

    DialogoVexora {
        id: dialogoDoConvite
        objectName: "equipe-dialogo-convite"
        property string texto: ""
        property string token: ""
        title: Idioma.t("Convite para a equipe")
        anchors.centerIn: Overlay.overlay
        width: Math.min(460, pagina.width - 32)
        focoInicial: botaoEntrar
        closePolicy: Popup.CloseOnEscape
        contentItem: Texto { text: dialogoDoConvite.texto }
        footer: DialogButtonBox {
            Botao { text: Idioma.t("Agora não"); objectName: "equipe-agora-nao"; onClicked: dialogoDoConvite.close() }
            Botao {
                id: botaoEntrar
                text: Idioma.t("Entrar na equipe")
                objectName: "equipe-aceitar-convite"
                highlighted: true
                onClicked: { dialogoDoConvite.close(); vm.entrar(dialogoDoConvite.token) }
            }
        }
    }

    BarraPassageira {
        id: barra
        objectName: "equipe-aviso"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        z: 10
    }
}
