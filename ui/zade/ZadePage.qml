import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Zade
import Vexora.Revisao
import Vexora.Novidades

// The home page of the main window and the only page of a floating chat
// window: the header, the conversation column (banners, messages or the
// empty state, the send queue and the composer) and the place of the
// docked conversation list.
Rectangle {
    id: pagina
    objectName: "ZadePage"
    property bool janelaFlutuante: false
    // The docked conversation list, when the list's screens give one.
    property Component lista: null
    // The work area's panel buttons, when the page sits in one.
    property Component acoesDoCabecalho: null
    property string layoutDaConversa: "boxed"
    readonly property ZadePageState estado: estado
    // The width that picks the wide layout: the work area's, when the page
    // sits in one, so that a side panel does not fold the header.
    property real larguraDoLayout: width
    readonly property bool largo: !janelaFlutuante && Tela.ehLargo(larguraDoLayout)
    readonly property var _vazio: estado.vazio
    readonly property color tinta: pagina._vazio.modo === "qbSuporte" ? "#16A34A"
                                 : pagina._vazio.modo === "vibeCoding" ? "#2563EB" : "transparent"
    readonly property bool comTinta: pagina._vazio.modo !== "zadeAgent"
    color: comTinta ? Qt.tint(Tema.fundo, Qt.rgba(tinta.r, tinta.g, tinta.b, 0.04)) : Tema.fundo

    ZadePageState {
        id: estado
        janelaFlutuante: pagina.janelaFlutuante
        onAviso: (texto, erro, curto) => barra.mostrar(texto, erro, curto ? 2000 : 4000)
        onBoasVindas: (texto) => barra.mostrar(texto, false, 4000)
        onPedirEdicao: (id, texto) => edicao.abrir(id, texto)
        onPainelDeCompartilhamento: (link, exigeConta) => {
            const p = painelDeCompartilhamento.popup() as PainelDeCompartilhamento
            p.link = link
            p.exigeConta = exigeConta
            p.open()
        }
        onFecharCompartilhamento: if (painelDeCompartilhamento.item) (painelDeCompartilhamento.item as PainelDeCompartilhamento).close()
    }
    Connections {
        target: estado.perguntaDoDesfazer
        function onAbrir() { (perguntaDoDesfazer.popup() as Dialog).open() }
    }
    SobDemanda {
        id: perguntaDoDesfazer
        sourceComponent: Component { DialogoDoDesfazer { pergunta: estado.perguntaDoDesfazer } }
    }
    SobDemanda {
        id: painelDeCompartilhamento
        sourceComponent: Component { PainelDeCompartilhamento { estado: pagina.estado } }
    }

    Loader {
        id: lugarDaLista
        objectName: "lugarDaLista"
        active: pagina.largo && pagina.lista !== null
        sourceComponent: pagina.lista
        width: item ? 300 : 0
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
    }
    Rectangle {
        visible: lugarDaLista.width > 0
        anchors { left: lugarDaLista.right; top: parent.top; bottom: parent.bottom }
        width: 1
        color: Tema.contornoVariante
    }

    Item {
        id: coluna
        anchors { left: lugarDaLista.right; leftMargin: lugarDaLista.width > 0 ? 1 : 0; right: parent.right; top: parent.top; bottom: parent.bottom }

        // The header of the wide layout, or the narrow top bar.
        Rectangle {
            id: cabecalho
            objectName: "cabecalhoDoZade"
            width: parent.width
            height: 44
            color: pagina.comTinta ? Qt.tint(Tema.superficie, Qt.rgba(pagina.tinta.r, pagina.tinta.g, pagina.tinta.b, 0.10)) : Tema.superficie
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Tema.contornoVariante; opacity: 0.7 }
            Row {
                anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                spacing: 10
                Icone { nome: "balao"; lado: 18; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    objectName: "tituloDaConversa"
                    anchors.verticalCenter: parent.verticalCenter
                    text: pagina.largo ? estado.tituloDaConversa : estado.tituloCurto
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, cabecalho.width - 80 - acoesEstreitas.width)
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(15)
                    font.weight: Font.DemiBold
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                    ToolTip.visible: dicaDoTitulo.hovered && !pagina.largo
                    ToolTip.text: estado.tituloDaConversa
                    // Shown after a pause and for a while only: it sits over the title.
                    ToolTip.delay: 600
                    ToolTip.timeout: 4000
                    HoverHandler { id: dicaDoTitulo }
                }
            }
            // The narrow top bar's and the new chat's menu: for a new chat
            // only the notices, so none without them.
            Loader {
                id: acoesEstreitas
                objectName: "lugarDasAcoesEstreitas"
                active: !cabecalhoDaConversa.active && estado.conversaId !== "" && pagina.acoesDoCabecalho !== null
                sourceComponent: pagina.acoesDoCabecalho
                width: active && item ? (item as Item).implicitWidth : 0
                anchors { right: menuEstreito.left; rightMargin: 2; verticalCenter: parent.verticalCenter }
            }
            MenuDaConversa {
                id: menuEstreito
                visible: !cabecalhoDaConversa.active && (estado.conversaId !== "" || comAvisos)
                anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
                conversaId: estado.conversaId
                naoLidas: ServicosDoCabecalho.naoLidas
                comCompartilhar: estado.temMensagens && ServicosDoCabecalho.temCompartilhar
                comAvisos: ServicosDoCabecalho.temAvisos
                onCompartilhar: ServicosDoCabecalho.compartilhar(estado.conversaId)
                onAbrirAvisos: ServicosDoCabecalho.abrirAvisos()
                onAviso: (texto) => barra.mostrar(texto, true, 4000)
            }
            // The wide header exists only while a conversation is open.
            Loader {
                id: cabecalhoDaConversa
                anchors.fill: parent
                active: pagina.largo && estado.conversaId !== ""
                sourceComponent: Component {
                    ConversationHeader {
                        titulo: estado.tituloDaConversa
                        temProjeto: menuDoCabecalho.modelo.temProjeto
                        qb: pagina._vazio.modo === "qbSuporte"
                        codigo: pagina._vazio.modo === "vibeCoding"
                        Loader {
                            objectName: "lugarDasAcoesDaBancada"
                            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                            active: pagina.acoesDoCabecalho !== null
                            sourceComponent: pagina.acoesDoCabecalho
                        }
                        MenuDaConversa {
                            id: menuDoCabecalho
                            conversaId: estado.conversaId
                            naoLidas: ServicosDoCabecalho.naoLidas
                            comCompartilhar: estado.temMensagens && ServicosDoCabecalho.temCompartilhar
                            comAvisos: ServicosDoCabecalho.temAvisos
                            onCompartilhar: ServicosDoCabecalho.compartilhar(estado.conversaId)
                            onAbrirAvisos: ServicosDoCabecalho.abrirAvisos()
                            onAviso: (texto) => barra.mostrar(texto, true, 4000)
                        }
                    }
                }
            }
        }

        // At the top of the conversation column while an update needs attention.
        UpdateBanner {
            id: bannerDaAtualizacao
            height: visible ? implicitHeight : 0
            anchors { top: cabecalho.bottom; left: parent.left; right: parent.right; leftMargin: 16; rightMargin: 16; topMargin: visible ? 8 : 0 }
        }

        // The work strip, after the update banner and before the engine notice.
        FaixaDeTrabalho {
            id: faixaDeTrabalho
            readonly property var dados: estado.faixa
            visible: dados.mostrar === true
            height: visible ? implicitHeight : 0
            anchors { top: bannerDaAtualizacao.bottom; topMargin: bannerDaAtualizacao.visible ? 8 : 0; left: parent.left; right: parent.right }
            modo: dados.modo || "zadeAgent"
            lugar: dados.lugar || ""
            mcp: dados.mcp || ""
            cravado: dados.cravado === true
            etapa: dados.etapa || ""
            emCurso: dados.emCurso === true
            tom: dados.tom || "pronto"
            falado: dados.falado || ""
            acaoNoLugar: (dados.acaoLugar || "") !== ""
            acaoNaEtapa: dados.acaoEtapa === true
            onLugarAcionado: estado.acaoDoLugar()
            onEtapaAcionada: estado.acaoDaEtapa()
        }

        AvisoDoMotorDaConversa {
            id: avisoDoMotor
            anchors { top: faixaDeTrabalho.bottom; left: parent.left; right: parent.right; leftMargin: 16; rightMargin: 16 }
            conversaId: estado.conversaId
            texto: estado.avisoDoMotor
            onFechar: estado.dispensarAvisoDoMotor()
        }

        Item {
            id: areaDasMensagens
            anchors { top: avisoDoMotor.bottom; left: parent.left; right: parent.right; bottom: blocoDoCompositor.top }
            Loader {
                id: vazio
                anchors.fill: parent
                active: !estado.temMensagens
                sourceComponent: Component { EstadoVazio { estado: pagina.estado } }
                onLoaded: if (pagina.querFoco) pagina.focarNoVazio()
            }
            // Named by its address, not by its type: the message views and
            // everything they draw with are read the first time a
            // conversation with messages shows, not at every start.
            Loader {
                id: mensagens
                anchors.fill: parent
                active: estado.temMensagens
                source: "qrc:/qt/qml/Vexora/Zade/ListaDeMensagens.qml"
            }
            Binding { target: mensagens.item; property: "estado"; value: pagina.estado; when: mensagens.item !== null }
            Binding { target: mensagens.item; property: "layoutDaConversa"; value: pagina.layoutDaConversa; when: mensagens.item !== null }
            // The way to tell the maker about a problem, at the message
            // area's bottom right.
            BotaoDeRelato {
                anchors { right: parent.right; bottom: parent.bottom; rightMargin: 12; bottomMargin: 8 }
                estado: pagina.estado
            }
            ConvitesDeZade {
                id: convites
                anchors { top: parent.top; right: parent.right; topMargin: 12; rightMargin: 12 }
                width: Math.min(300, parent.width - 24)
                lista: estado.convites
                onAbrir: (id) => estado.abrirConvite(id)
                onDispensar: (id) => estado.dispensarConvite(id)
            }
        }

        MioloDaConversa {
            id: blocoDoCompositor
            objectName: "blocoDoCompositor"
            visible: estado.mostrarCompositor
            layout: pagina.layoutDaConversa
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: visible ? pilha.implicitHeight + 14 : 0
            Column {
                id: pilha
                width: parent.width
                spacing: 6
                ZadeIndisponivel {
                    width: parent.width
                    motivo: estado.motivo
                    onResolver: estado.resolverIndisponivel()
                }
                // Built when the first message waits in the queue, then kept:
                // its dialogs may stay open after the queue empties.
                Loader {
                    id: fila
                    width: parent.width
                    active: false
                    readonly property int naFila: pagina.estado.fila.quantidade
                    onNaFilaChanged: if (naFila > 0) active = true
                    Component.onCompleted: if (naFila > 0) active = true
                    sourceComponent: Component {
                        PainelDaFilaDaConversa { estado: pagina.estado }
                    }
                }
                // The long task's goal bar, just above the composer.
                ObjetivoDaConversa { width: parent.width; conversaId: pagina.estado.conversaId }
                // Built when first shown (a first start asks for the mode
                // before it), then kept with what was typed.
                Loader {
                    id: compositor
                    x: 12
                    width: parent.width - 24
                    active: false
                    readonly property bool mostrar: pagina.estado.mostrarCompositor
                    onMostrarChanged: if (mostrar) active = true
                    Component.onCompleted: if (mostrar) active = true
                    property bool _focarAoCarregar: false
                    function focar() { if (item) (item as CompositorDaConversa).focar(); else _focarAoCarregar = true }
                    onLoaded: if (_focarAoCarregar) { _focarAoCarregar = false; (item as CompositorDaConversa).focar() }
                    sourceComponent: Component {
                        CompositorDaConversa { estado: pagina.estado }
                    }
                }
            }
        }
    }

    // Transient bars of the page: failures in the error colour.
    Rectangle {
        id: barra
        objectName: "barraDoZade"
        property bool erro: false
        property alias texto: textoDaBarra.text
        visible: opacity > 0
        opacity: 0
        // Above the composer and the queue panel, never over their controls.
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: Math.max(110, blocoDoCompositor.height + 12) }
        width: Math.min(textoDaBarra.implicitWidth + 36, parent.width - 48)
        height: textoDaBarra.implicitHeight + 20
        radius: Tema.raioDaBarra
        color: erro ? Tema.erro : Tema.sobreSuperficie
        Text {
            id: textoDaBarra
            objectName: "textoDaBarraDoZade"
            anchors.centerIn: parent
            width: parent.width - 36
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            textFormat: Text.PlainText
            color: barra.erro ? Tema.sobreErro : Tema.superficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13)
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        Behavior on opacity { NumberAnimation { duration: 150 } }
        Timer { id: duracao; onTriggered: barra.opacity = 0 }
        function mostrar(t: string, e: bool, ms: int) { texto = t; erro = e; opacity = 1; duracao.interval = ms; duracao.restart() }
    }

    // Built the first time a message is edited.
    SobDemanda {
        id: edicao
        property string alvo: ""
        function abrir(id: string, texto: string) { alvo = id; popup().mostrar(texto) }
        sourceComponent: Component {
            DialogoVexora {
                id: dialogoDeEdicao
                objectName: "editarEReenviar"
                anchors.centerIn: Overlay.overlay
                // Escape cancels, as "Cancelar" does.
                closePolicy: Popup.CloseOnEscape
                function mostrar(texto: string) { campoDaEdicao.text = texto; open(); campoDaEdicao.forceActiveFocus() }
                title: Idioma.t("Editar e reenviar")
                AreaDeRolagem {
                    // Sized from its own numbers: a ScrollView takes no size
                    // from its text area, and the dialog from it.
                    implicitWidth: Math.min(520, pagina.width - 80)
                    implicitHeight: Math.min(220, Math.max(120, campoDaEdicao.implicitHeight))
                    AreaDeTexto {
                        id: campoDaEdicao
                        objectName: "campoDeEditarEReenviar"
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        Accessible.name: Idioma.t("Editar e reenviar")
                    }
                }
                footer: BotoesDoDialogo {
                    Botao {
                        objectName: "reenviar"
                        text: Idioma.t("Reenviar")
                        highlighted: true
                        onClicked: { dialogoDeEdicao.close(); estado.editarEReenviar(edicao.alvo, campoDaEdicao.text) }
                    }
                    Botao { objectName: "cancelarEdicao"; text: Idioma.t("Cancelar"); flat: true; onClicked: dialogoDeEdicao.close() }
                }
            }
        }
    }

    // Focus starts in the composer when the page shows one.
    // Asked for before its first way on was built: taken once it is.
    property bool querFoco: false
    function focarInicio(): bool {
        querFoco = !estado.mostrarCompositor && !vazio.item
        if (querFoco) return true
        if (!estado.mostrarCompositor) return focarNoVazio()
        compositor.focar()
        return true
    }
    function focarNoVazio(): bool {
        const v = vazio.item as EstadoVazio
        return v ? v.focarInicio() : false
    }
    // The way in that was chosen is gone with its page: the composer that
    // took its place takes the focus.
    readonly property bool comCompositor: estado.mostrarCompositor
    onComCompositorChanged: if (comCompositor) compositor.focar()
    // Escape anywhere on the page stops the answer that is running; a popup
    // open over it takes its own Escape first.
    Keys.onEscapePressed: (e) => {
        e.accepted = estado.gerando
        if (e.accepted) estado.parar()
    }

    Component.onCompleted: if (estado.mostrarCompositor) compositor.focar()
}
