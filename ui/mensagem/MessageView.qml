import QtQuick
import Vexora.Comum
import QtQuick.Controls
import Vexora.Mensagem

// One message of a conversation in every role and status. The owner gives
// `modelo` (a ModeloDaMensagem fed with the message and its live state) and
// listens to `modelo.acao` for "regenerate", "edit", "delete",
// "ativar_internet" and "configurar_internet".
Item {
    id: raiz
    property ModeloDaMensagem modelo
    // Builds the work card of one block of interleaved actions; gets
    // `acoes`, `emCurso`, `escrevendoAgora` and `escopo`.
    property Component cartaoDeFerramentas: cartaoSimples
    // Stops the live answer; only the side panel gives one.
    signal parar()
    objectName: "messageView"
    implicitHeight: modelo && modelo.layout !== "nada" ? carregador.implicitHeight : 0
    width: parent ? parent.width : 600

    Loader {
        id: carregador
        width: raiz.width
        active: raiz.modelo !== null && raiz.modelo.layout !== "nada"
        sourceComponent: !raiz.modelo ? null
            : raiz.modelo.layout === "resumo" ? resumo
            : raiz.modelo.layout === "bloqueio" ? bloqueio
            : raiz.modelo.layout === "usuario" ? usuario
            : resposta
    }

    // The menu and its two dialogs are built on first use: a long
    // conversation has many rows, and few of them are ever asked for one.
    property var _itensDoMenu: []
    SobDemanda { id: menuSob; sourceComponent: componenteDoMenu }
    SobDemanda { id: apagarSob; sourceComponent: componenteDoApagar }
    SobDemanda { id: motivoSob; sourceComponent: componenteDoMotivo }
    function abrirMenu(item, x, y) {
        raiz._itensDoMenu = raiz.modelo.itensDoMenu()
        const menu = menuSob.popup() as Menu
        const p = item ? item.mapToItem(raiz, x, y) : Qt.point(0, 0)
        menu.popup(raiz, p.x, p.y)
    }
    function perguntarSeApaga() { (apagarSob.popup() as Dialog).open() }
    function perguntarMotivo() { (motivoSob.popup() as Dialog).open() }

    Component {
        id: componenteDoMenu
        MenuVexora {
            id: menu
            objectName: "menuDaMensagem"
            // A width known before it opens: the menu is placed inside the
            // window by it.
            width: 220
            margins: 8
            Repeater {
                model: raiz._itensDoMenu
                delegate: ItemDeMenu {
                    id: entradaDoMenu
                    required property var modelData
                    objectName: "menu-" + modelData.valor
                    height: 36
                    text: modelData.rotulo
                    contentItem: Text {
                        leftPadding: 4
                        text: entradaDoMenu.modelData.rotulo
                        color: entradaDoMenu.modelData.perigo ? Tema.erro : Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13)
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        Accessible.ignored: true
                    }
                    background: Rectangle {
                        radius: 6
                        color: entradaDoMenu.down ? Tema.foco : entradaDoMenu.highlighted ? Tema.pairar : "transparent"
                    }
                    Accessible.name: modelData.rotulo
                    onTriggered: {
                        if (modelData.valor === "delete") raiz.perguntarSeApaga()
                        else raiz.modelo.escolherNoMenu(modelData.valor)
                    }
                }
            }
        }
    }

    Component {
        id: componenteDoApagar
        DialogoVexora {
            id: dialogoApagar
            objectName: "confirmarApagar"
            parent: Overlay.overlay
            anchors.centerIn: parent
            width: Math.min(400, larguraMaxima)
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
            title: ServicosDaMensagem.t("Apagar mensagem?")
            focoInicial: naoApagar
            Label {
                objectName: "corpoDoApagar"
                width: dialogoApagar.availableWidth
                text: ServicosDaMensagem.t("Esta mensagem sai da conversa e não volta.")
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(14)
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            footer: BotoesDoDialogo {
                Botao {
                    objectName: "confirmarApagarSim"
                    text: ServicosDaMensagem.t("Apagar")
                    highlighted: true
                    perigo: true
                    onClicked: { dialogoApagar.close(); raiz.modelo.agir("delete") }
                }
                Botao { id: naoApagar; text: ServicosDaMensagem.t("Cancelar"); flat: true; onClicked: dialogoApagar.close() }
            }
        }
    }

    Component {
        id: componenteDoMotivo
        DialogoVexora {
            id: motivo
            objectName: "dialogoDeAvaliacao"
            parent: Overlay.overlay
            anchors.centerIn: parent
            width: Math.min(400, larguraMaxima)
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
            title: ServicosDaMensagem.t("Por que esta resposta não ajudou?")
            Column {
                width: motivo.availableWidth
                spacing: 4
                Label { text: ServicosDaMensagem.t("Nenhum texto da conversa, código, arquivo ou caminho será enviado."); font.family: Tema.familia; font.pixelSize: 12; color: Tema.sobreSuperficieVariante; wrapMode: Text.Wrap; width: parent.width; Accessible.role: Accessible.StaticText; Accessible.name: text }
                Repeater {
                    model: raiz.modelo ? raiz.modelo.motivosDeAvaliacao() : []
                    delegate: LinhaVexora {
                        required property var modelData
                        objectName: "motivo-" + (modelData.valor || "nenhum")
                        width: parent.width
                        text: (modelData.valor ? "○  " : "→  ") + modelData.rotulo
                        Accessible.name: modelData.rotulo
                        Accessible.onPressAction: clicked()
                        onClicked: { motivo.close(); raiz.modelo.avaliar("down", modelData.valor) }
                    }
                }
            }
        }
    }

    Component {
        id: cartaoSimples
        Rectangle {
            id: cartao
            property var acoes: []
            property var emCurso: []
            property var escrevendoAgora
            property string escopo
            objectName: "cartaoDeFerramentas"
            implicitHeight: lista.implicitHeight + 16
            radius: 10
            color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.05)
            border.color: Tema.contornoVariante
            Column {
                id: lista
                x: 10; y: 8
                width: parent.width - 20
                Repeater {
                    model: cartao.acoes
                    delegate: Row {
                        id: acao
                        required property var modelData
                        objectName: "ferramentaFeita"
                        spacing: 5
                        Icone { id: feito; anchors.verticalCenter: parent.verticalCenter; nome: acao.modelData.ok ? "certo" : "fechar"; cor: acao.modelData.ok ? Tema.sobreSuperficieVariante : Tema.erro; lado: 13 }
                        Text { text: acao.modelData.rotulo; textFormat: Text.PlainText; color: Tema.sobreSuperficieVariante; font.pixelSize: 12; width: lista.width - feito.width - 5; elide: Text.ElideRight; Accessible.role: Accessible.StaticText; Accessible.name: acao.modelData.rotulo }
                    }
                }
                Repeater {
                    model: cartao.emCurso
                    delegate: Text { required property string modelData; objectName: "ferramentaEmCurso"; text: "… " + modelData; textFormat: Text.PlainText; color: Tema.primaria; font.pixelSize: 12; width: lista.width; elide: Text.ElideRight; Accessible.role: Accessible.StaticText; Accessible.name: modelData }
                }
            }
        }
    }

    Component {
        id: resumo
        Column {
            id: col
            property bool expandido: false
            objectName: "resumo"
            topPadding: 14
            bottomPadding: 6
            leftPadding: 12
            rightPadding: 12
            spacing: 8
            Item {
                width: col.width - 24
                height: 28
                Rectangle { anchors.verticalCenter: parent.verticalCenter; width: parent.width; height: 1; color: Tema.contornoVariante }
                Rectangle {
                    anchors.centerIn: parent
                    width: rotulo.implicitWidth + 20
                    height: 24
                    radius: 12
                    color: Tema.fundo
                    Row {
                        id: rotulo
                        anchors.centerIn: parent
                        spacing: 5
                        Icone { anchors.verticalCenter: parent.verticalCenter; nome: "lista"; cor: Tema.sobreSuperficieVariante; lado: 13 }
                        Text { anchors.verticalCenter: parent.verticalCenter; text: ServicosDaMensagem.t("conversa resumida até aqui"); font.pixelSize: 11; color: Tema.sobreSuperficieVariante }
                        Icone { anchors.verticalCenter: parent.verticalCenter; nome: col.expandido ? "acima" : "abaixo"; cor: Tema.sobreSuperficieVariante; lado: 13 }
                    }
                }
                MouseArea { anchors.fill: parent; onClicked: col.expandido = !col.expandido }
                Accessible.role: Accessible.Button
                Accessible.name: ServicosDaMensagem.t("conversa resumida até aqui")
                Accessible.onPressAction: col.expandido = !col.expandido
            }
            Rectangle {
                visible: col.expandido
                width: col.width - 24
                height: textoDoResumo.implicitHeight + 24
                radius: 12
                color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.05)
                TextEdit { id: textoDoResumo; x: 12; y: 12; width: parent.width - 24; readOnly: true; selectByMouse: true; wrapMode: TextEdit.Wrap; textFormat: TextEdit.PlainText; text: raiz.modelo.textoDoResumo; font.pixelSize: 12; color: Tema.sobreSuperficie }
            }
        }
    }

    Component {
        id: bloqueio
        Column {
            objectName: "bloqueioDeInternet"
            padding: 12
            spacing: 8
            Row {
                spacing: 7
                Rectangle { width: 17; height: 17; radius: 5; color: Tema.primaria; Icone { anchors.centerIn: parent; nome: "brilho"; cor: "white"; lado: 12 } }
                Text { text: "Vexora"; font.pixelSize: 11; font.weight: Font.DemiBold; color: Tema.sobreSuperficie }
            }
            Rectangle {
                width: raiz.width - 24
                height: cartao.implicitHeight + 28
                radius: 14
                color: Tema.superficie
                border.color: Tema.contornoVariante
                Column {
                    id: cartao
                    x: 14; y: 14
                    width: parent.width - 28
                    spacing: 5
                    Text { objectName: "tituloDoBloqueio"; width: parent.width; wrapMode: Text.Wrap; font.pixelSize: 14; font.bold: true; color: Tema.sobreSuperficie
                        Accessible.role: Accessible.Heading; Accessible.name: text
                        text: raiz.modelo.internetIndisponivel ? ServicosDaMensagem.t("Este provedor não está configurado para pesquisar na internet.") : ServicosDaMensagem.t("A pesquisa na internet não está liberada nesta conversa.") }
                    Text { objectName: "explicacaoDoBloqueio"; width: parent.width; wrapMode: Text.Wrap; font.pixelSize: 12; lineHeight: 1.4; color: Tema.sobreSuperficieVariante
                        Accessible.role: Accessible.StaticText; Accessible.name: text
                        text: raiz.modelo.internetIndisponivel ? ServicosDaMensagem.t("Habilite essa capacidade nas configurações para continuar.") : ServicosDaMensagem.t("Se você quiser, ative aqui e eu continuo esta pesquisa para você.") }
                    Item { width: 1; height: 5 }
                    Botao {
                        objectName: "botaoDoBloqueio"
                        icone: raiz.modelo.internetIndisponivel ? "ajustes" : "navegador"
                        text: raiz.modelo.internetIndisponivel ? ServicosDaMensagem.t("Configurar") : ServicosDaMensagem.t("Ativar e pesquisar")
                        Accessible.name: raiz.modelo.internetIndisponivel ? ServicosDaMensagem.t("Configurar") : ServicosDaMensagem.t("Ativar e pesquisar")
                        onClicked: raiz.modelo.agir(raiz.modelo.internetIndisponivel ? "configurar_internet" : "ativar_internet")
                    }
                }
            }
        }
    }

    Component {
        id: usuario
        Column {
            objectName: "mensagemDoUsuario"
            topPadding: 8
            bottomPadding: 8
            spacing: 4
            // Built only when it shows, as in the answer's rows below.
            Item {
                width: raiz.width
                height: selo.height
                Loader {
                    id: selo
                    active: raiz.modelo.midiasExcluidas > 0
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    sourceComponent: Component { SeloDasMidiasExcluidas { texto: raiz.modelo.textoDasMidiasExcluidas } }
                }
            }
            Flow {
                objectName: "documentosDaMensagem"
                visible: raiz.modelo.documentos.length > 0
                anchors.right: parent.right
                anchors.rightMargin: 40
                width: raiz.width - 52
                spacing: 6
                layoutDirection: Qt.RightToLeft
                Repeater {
                    model: raiz.modelo.documentos
                    delegate: FichaDoc { required property var modelData; parte: modelData }
                }
            }
            Loader {
                active: raiz.modelo.imagens.length > 0
                visible: active
                anchors.right: parent.right
                anchors.rightMargin: 40
                width: raiz.width - 52
                sourceComponent: Component {
                    ImagensDaMensagem {
                        doUsuario: true
                        imagens: raiz.modelo.imagens
                    }
                }
            }
            Item {
                width: raiz.width
                height: bolha.visible ? bolha.height : 0
                Rectangle {
                    id: bolha
                    objectName: "bolha"
                    visible: raiz.modelo.textoPublico.length > 0
                    anchors.right: avatar.left
                    anchors.rightMargin: 6
                    width: Math.min(textoDaBolha.implicitWidth + 32, raiz.width - 40 - 12 - 28)
                    height: textoDaBolha.implicitHeight + 24
                    radius: 18
                    color: Tema.primaria
                    Rectangle { anchors.right: parent.right; anchors.bottom: parent.bottom; width: 18; height: 18; radius: 4; color: Tema.primaria }
                    TextEdit {
                        id: textoDaBolha
                        x: 16; y: 12
                        width: parent.width - 32
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        text: raiz.modelo.textoPublico
                        color: Tema.sobrePrimaria
                        font.pixelSize: 15
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    TapHandler {
                        acceptedButtons: Qt.RightButton
                        enabled: !raiz.modelo.naFila
                        onTapped: function(ev) { raiz.abrirMenu(bolha, ev.position.x, ev.position.y) }
                    }
                    TapHandler {
                        enabled: !raiz.modelo.naFila
                        onLongPressed: raiz.abrirMenu(bolha, point.position.x, point.position.y)
                    }
                }
                Rectangle {
                    id: avatar
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.bottom: bolha.bottom
                    width: 22; height: 22; radius: 11
                    color: Qt.rgba(0.145, 0.388, 0.922, 0.18)
                    Accessible.role: Accessible.Graphic
                    Accessible.name: ServicosDaMensagem.t("Você")
                }
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 30
                spacing: 2
                BotaoDeIcone { objectName: "acao-copiar"; icone: "copiar"; rotulo: ServicosDaMensagem.t("Copiar"); onClicked: raiz.modelo.copiar() }
                BotaoDeIcone { objectName: "acao-editar"; visible: !raiz.modelo.naFila && raiz.modelo.editavel; icone: "lapis"; rotulo: ServicosDaMensagem.t("Editar e reenviar"); onClicked: raiz.modelo.agir("edit") }
                BotaoDeIcone { id: maisU; objectName: "acao-mais"; visible: !raiz.modelo.naFila; icone: "mais"; rotulo: ServicosDaMensagem.t("Mais"); onClicked: raiz.abrirMenu(maisU, 0, maisU.height) }
                Text { objectName: "horaDaMensagem"; anchors.verticalCenter: parent.verticalCenter; text: raiz.modelo.hora; font.pixelSize: 10; color: Tema.sobreSuperficieVariante; Accessible.role: Accessible.StaticText; Accessible.name: text }
            }
        }
    }

    Component {
        id: caixaDeFalha
        Item {
            height: caixa.y + caixa.height
            Rectangle {
                id: caixa
                objectName: "caixaDeFalha"
                y: 8
                width: parent.width
                height: falha.implicitHeight + 24
                radius: 12
                color: Qt.rgba(Tema.erro.r, Tema.erro.g, Tema.erro.b, 0.12)
                Row {
                    x: 12; y: 12
                    spacing: 8
                    Icone { nome: "aviso"; cor: Tema.erro; lado: 18 }
                    Column {
                        id: falha
                        width: caixa.width - 50
                        spacing: 4
                        TextEdit { objectName: "textoDaFalha"; width: parent.width; readOnly: true; selectByMouse: true; wrapMode: TextEdit.Wrap; textFormat: TextEdit.PlainText; text: raiz.modelo.textoDaFalha; font.pixelSize: 13; color: Tema.sobreSuperficie; Accessible.role: Accessible.StaticText; Accessible.name: text }
                        Text { objectName: "diagnostico"; visible: raiz.modelo.diagnostico.length > 0; text: raiz.modelo.diagnostico; textFormat: Text.PlainText; font.pixelSize: 11; color: Tema.sobreSuperficieVariante; Accessible.role: Accessible.StaticText; Accessible.name: text }
                        CaminhoDaRecusa { objectName: "caminhoDaRecusa"; visible: raiz.modelo.recusada; width: parent.width; texto: raiz.modelo.retornoDaRecusa }
                        Botao {
                            objectName: "adicionarCreditos"
                            visible: raiz.modelo.faltaDeSaldo
                            icone: "cartao"
                            text: ServicosDaMensagem.t("Adicionar créditos")
                            Accessible.name: ServicosDaMensagem.t("Adicionar créditos")
                            onClicked: raiz.modelo.abrirCreditos()
                        }
                    }
                }
            }
        }
    }

    Component {
        id: botaoParar
        Item {
            width: 40
            height: 48
            BotaoRedondo {
                objectName: "botaoParar"
                y: 8
                width: 40; height: 40
                icone: "parar"
                palette.button: Qt.rgba(Tema.erro.r, Tema.erro.g, Tema.erro.b, 0.1)
                palette.buttonText: Tema.erro
                ToolTip.visible: hovered
                ToolTip.text: ServicosDaMensagem.t("Interromper")
                Accessible.name: ServicosDaMensagem.t("Interromper")
                onClicked: raiz.parar()
            }
        }
    }

    Component {
        id: resposta
        Column {
            id: coluna
            objectName: "resposta"
            readonly property real largura: width - 24
            leftPadding: 12
            rightPadding: 12
            topPadding: raiz.modelo.continuaAnterior ? 2 : 8
            bottomPadding: raiz.modelo.fechaSequencia ? 8 : 2
            spacing: 0
            Row {
                objectName: "cabecalhoDaResposta"
                visible: !raiz.modelo.continuaAnterior
                spacing: 7
                height: visible ? 26 : 0
                MarcaDoProvedor { nome: raiz.modelo.marca; tamanho: 18 }
                Text {
                    text: raiz.modelo.rotuloDoModelo
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    color: Tema.sobreSuperficie
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Loader {
                    active: raiz.modelo.transmitindo
                    visible: active
                    width: 13; height: 13
                    sourceComponent: Component { IndicadorDeEspera { running: true; width: 13; height: 13 } }
                }
            }
            // Built only while the answer streams: its clock ticks every
            // second and would keep every row of the conversation busy.
            Loader {
                active: raiz.modelo.transmitindo
                visible: active
                width: coluna.largura
                sourceComponent: Component {
                    EstadoDeEspera {
                        semTexto: raiz.modelo.semTexto
                        comRaciocinio: raiz.modelo.comRaciocinio
                        pesquisando: raiz.modelo.pesquisando
                        forja: raiz.modelo.forja
                        passo: raiz.modelo.passo
                    }
                }
            }
            // What most answers lack is built only when it shows: every row
            // of a long conversation would carry it hidden.
            Loader {
                // Not while the answer streams: the growing reasoning does
                // not cross to the view (and lay out) on every piece.
                active: raiz.modelo.mostrarRaciocinio
                visible: active
                width: coluna.largura
                sourceComponent: Component { Raciocinio { texto: raiz.modelo.raciocinio } }
            }
            Loader {
                active: raiz.modelo.midiasExcluidas > 0
                visible: active
                sourceComponent: Component { SeloDasMidiasExcluidas { texto: raiz.modelo.textoDasMidiasExcluidas } }
            }
            Loader {
                active: raiz.modelo.imagens.length > 0
                visible: active
                width: coluna.largura
                sourceComponent: Component {
                    ImagensDaMensagem {
                        imagens: raiz.modelo.imagens
                        mensagem: raiz.modelo
                    }
                }
            }
            // One card per generated video, keyed by its job: a redraw of
            // the message keeps each card's state.
            Repeater {
                model: raiz.modelo.videosGerados
                delegate: CartaoDoVideo {
                    required property string modelData
                    width: Math.min(coluna.largura, estado.larguraMaxima)
                    mensagem: raiz.modelo
                    job: modelData
                }
            }
            Repeater {
                model: raiz.modelo.videosDeDocumento
                delegate: ReprodutorDoVideo {
                    required property var modelData
                    width: Math.min(coluna.largura, 380)
                    caminho: modelData.caminho
                    sensivel: modelData.sensivel === true
                }
            }
            Flow {
                width: coluna.largura
                spacing: 6
                Repeater {
                    model: raiz.modelo.arquivosProntos
                    delegate: Botao {
                        required property var modelData
                        objectName: "arquivoPronto"
                        flat: true
                        icone: "baixar"
                        text: "." + modelData.nome + (modelData.motivo.length > 0 ? "  " + modelData.motivo : "")
                        ToolTip.visible: hovered
                        ToolTip.text: modelData.endereco
                        Accessible.name: modelData.nome
                        onClicked: raiz.modelo.baixar(modelData.endereco)
                    }
                }
            }
            Column {
                objectName: "corpoDaResposta"
                visible: raiz.modelo.temCorpo
                width: coluna.largura
                spacing: 6
                Repeater {
                    model: raiz.modelo.pecas
                    delegate: Loader {
                        id: peca
                        required property var model
                        required property int index
                        width: coluna.largura
                        // Each block of actions names its card's memory.
                        EscopoDaSanfona.identidade: model.tipo === "texto" ? "" : model.escopo
                        sourceComponent: model.tipo === "texto" ? pecaDeTexto : raiz.cartaoDeFerramentas
                        Binding { target: peca.item; property: "acoes"; value: peca.model.acoes; when: peca.item !== null && peca.model.tipo !== "texto" }
                        Binding { target: peca.item; property: "emCurso"; value: peca.model.emCurso; when: peca.item !== null && peca.model.tipo !== "texto" }
                        Binding { target: peca.item; property: "escrevendoAgora"; value: peca.model.escrevendoAgora; when: peca.item !== null && peca.model.tipo !== "texto" }
                        Binding { target: peca.item; property: "escopo"; value: peca.model.escopo; when: peca.item !== null && peca.model.tipo !== "texto" }
                        Component {
                            id: pecaDeTexto
                            RespostaTransmitidaView {
                                width: coluna.largura
                                fonte: raiz.modelo.pecas
                                linha: peca.index
                                transmitindo: peca.model.transmitindo
                                identidade: peca.model.identidade
                                ocorrenciasAnteriores: peca.model.ocorrenciasAnteriores
                                conversaId: raiz.modelo ? raiz.modelo.conversaId : ""
                                compacta: raiz.modelo ? raiz.modelo.compacta : false
                                linksEmEtiqueta: raiz.modelo ? raiz.modelo.linksEmEtiqueta : false
                                mensagem: raiz.modelo
                                fontes: raiz.modelo ? raiz.modelo.fontes : []
                            }
                        }
                    }
                }
            }
            Loader {
                active: raiz.modelo.mostrarFontes
                visible: active
                width: coluna.largura
                sourceComponent: FontesDaResposta {
                    width: coluna.largura
                    fontes: raiz.modelo.fontes
                    pequenas: raiz.modelo.fontesPequenas
                    modelo: raiz.modelo
                }
            }
            Text {
                objectName: "interrompida"
                visible: raiz.modelo.cancelada
                topPadding: 6
                text: ServicosDaMensagem.t("Interrompido por você.")
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                font.italic: true
                font.pixelSize: 12
                color: Tema.sobreSuperficieVariante
            }
            Text {
                objectName: "interrompidaAoFechar"
                visible: raiz.modelo.interrompidaAoFechar
                width: coluna.largura
                wrapMode: Text.Wrap
                topPadding: 6
                text: ServicosDaMensagem.t("Interrompida: o aplicativo fechou antes do fim da resposta.")
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                font.italic: true
                font.pixelSize: 12
                color: Tema.sobreSuperficieVariante
            }
            Loader {
                active: raiz.modelo.falhou
                visible: active
                width: coluna.largura
                sourceComponent: caixaDeFalha
            }
            Loader {
                active: raiz.modelo.mostrarParar
                visible: active
                sourceComponent: botaoParar
            }
            Flow {
                objectName: "linhaDeAcoes"
                visible: raiz.modelo.mostrarAcoes
                width: coluna.largura
                topPadding: 4
                spacing: 2
                BotaoDeIcone { objectName: "acao-copiar"; icone: "copiar"; rotulo: ServicosDaMensagem.t("Copiar"); onClicked: raiz.modelo.copiar() }
                BotaoDeIcone { objectName: "acao-gostei"; visible: raiz.modelo.mostrarAvaliacao; icone: raiz.modelo.avaliacao === "up" ? "gosteiCheio" : "gostei"; destacado: raiz.modelo.avaliacao === "up"; rotulo: ServicosDaMensagem.t("Gostei"); onClicked: raiz.modelo.avaliar("up") }
                BotaoDeIcone { objectName: "acao-naoGostei"; visible: raiz.modelo.mostrarAvaliacao; icone: raiz.modelo.avaliacao === "down" ? "naoGosteiCheio" : "naoGostei"; destacado: raiz.modelo.avaliacao === "down"; rotulo: ServicosDaMensagem.t("Não gostei")
                    onClicked: if (!raiz.modelo.jaAvaliada("down")) raiz.perguntarMotivo() }
                BotaoDeIcone { objectName: "acao-revisar"; visible: raiz.modelo.podeRevisar; glifo: "±"; rotulo: ServicosDaMensagem.t("Revisar alterações"); onClicked: raiz.modelo.revisar() }
                BotaoDeIcone { objectName: "acao-regenerar"; visible: raiz.modelo.editavel; icone: "atualizar"; rotulo: ServicosDaMensagem.t("Regenerar"); onClicked: raiz.modelo.agir("regenerate") }
                BotaoDeIcone { id: maisR; objectName: "acao-mais"; icone: "mais"; rotulo: ServicosDaMensagem.t("Mais"); onClicked: raiz.abrirMenu(maisR, 0, maisR.height) }
                Text { height: 28; verticalAlignment: Text.AlignVCenter; leftPadding: 6; text: raiz.modelo.linhaDeInformacao; font.pixelSize: 10; color: Tema.sobreSuperficieVariante; Accessible.role: Accessible.StaticText; Accessible.name: text }
            }
        }
    }
}
