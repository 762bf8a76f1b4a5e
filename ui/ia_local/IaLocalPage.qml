import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.IaLocal

// "IA local": the header with the engine's state and the switch, the
// overview with the downloads and the phone card, the models on this
// computer, the catalogue, the computer and the settings.
Rectangle {
    id: pagina
    objectName: "IaLocalPage"
    color: Tema.fundo
    // 0 the overview, 1 the models, 2 the catalogue, 3 the computer, 4 the settings.
    property int abaInicial: 0
    property bool carregarAoAbrir: true
    PaginaDaIaLocal { id: vm }
    readonly property PaginaDaIaLocal estado: vm
    // The settings hub draws its own bar; inside the layout the page has one.
    readonly property bool comBarra: !parent || parent.objectName === "telaDaPagina"
    readonly property color verde: "#16A34A"
    readonly property color corDoEstado: vm.estadoVisivel === "desligado" ? Tema.sobreSuperficieVariante
                                         : vm.estadoVisivel === "erro" ? Tema.erro
                                         : vm.estadoVisivel === "carregando" ? "#D97706" : verde

    function tinta(c: color, a: real): color { return Qt.rgba(c.r, c.g, c.b, a) }
    function irPara(aba: int) { abas.currentIndex = aba }
    // By the tab's enumeration name ("computador", "ajustes"…).
    function irParaAba(nome: string) {
        for (let i = 0; i < abas.count; ++i)
            if (abas.itemAt(i).objectName === "ia-local-aba-" + nome) abas.currentIndex = i
    }

    Component.onCompleted: {
        abas.currentIndex = abaInicial
        if (carregarAoAbrir) vm.carregar()
    }
    Connections {
        target: vm
        function onAviso(texto) { barra.mostrar(texto) }
        function onPerguntarRemocao(apelido, texto) {
            const d = dialogoDeRemocao.popup()
            d.apelido = apelido
            d.texto = texto
            d.open()
        }
        function onRegistroPronto(texto, arquivo) {
            const d = dialogoDoRegistro.popup()
            d.texto = texto
            d.arquivo = arquivo
            d.open()
        }
    }

    component Texto: TextoDaIaLocal {}
    component Cartao: CartaoDaIaLocal {}
    // _Pastilha: a small rounded pill with an icon and a text.
    component Pastilha: Rectangle {
        id: pastilha
        property string icone: ""
        property string texto: ""
        width: filaDaPastilha.implicitWidth + 16
        height: 26
        radius: 13
        color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.08)
        Accessible.role: Accessible.StaticText
        Accessible.name: texto
        Row {
            id: filaDaPastilha
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Icone { anchors.verticalCenter: parent.verticalCenter; visible: ConjuntoDeIcones.tem(pastilha.icone); nome: pastilha.icone; cor: Tema.primaria; lado: 14 }
            Text { anchors.verticalCenter: parent.verticalCenter; visible: !ConjuntoDeIcones.tem(pastilha.icone); text: pastilha.icone; color: Tema.primaria; font.pixelSize: Tema.tamanho(12); Accessible.ignored: true }
            Label { anchors.verticalCenter: parent.verticalCenter; text: pastilha.texto; textFormat: Text.PlainText; color: Tema.sobreSuperficie; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12); Accessible.ignored: true }
        }
    }
    // _Faixa: a banner tinted with its colour.
    component Faixa: FaixaDaIaLocal {}
    // _Contador: a small pill with a number.
    component Contador: Rectangle {
        property int valor: 0
        width: Math.max(20, numero.implicitWidth + 10)
        height: 18
        radius: 9
        color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.16)
        Label { id: numero; anchors.centerIn: parent; text: parent.valor; color: Tema.primaria; font.family: Tema.familia; font.pixelSize: Tema.tamanho(11); font.weight: Font.DemiBold; Accessible.ignored: true }
    }
    // _Vazio: a large icon, the text, then the action.
    component Vazio: Column {
        property alias texto: textoDoVazio.text
        width: parent ? parent.width : 0
        spacing: 8
        topPadding: 8
        bottomPadding: 8
        Icone { anchors.horizontalCenter: parent.horizontalCenter; nome: "baixar"; cor: Tema.sobreSuperficieVariante; lado: 36 }
        Texto { id: textoDoVazio; width: parent.width; horizontalAlignment: Text.AlignHCenter; fraco: true }
    }

    Rectangle {
        id: barraDoApp
        visible: pagina.comBarra
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: visible ? 56 : 0
        color: Tema.barraDoApp
        Text {
            objectName: "ia-local-titulo"
            anchors { left: parent.left; leftMargin: 24; right: parent.right; rightMargin: 64; verticalCenter: parent.verticalCenter }
            text: Idioma.t("IA local")
            elide: Text.ElideRight
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(17)
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Tema.contornoVariante }
    }

    Column {
        id: lista
        objectName: "ia-local-lista"
        anchors { left: parent.left; right: parent.right; top: barraDoApp.bottom; bottom: parent.bottom }

        Miolo {
            width: parent.width
            larguraMaxima: 1180
            height: cabecalho.height + 4
            Rectangle {
                id: cabecalho
                objectName: "ia-local-cabecalho"
                x: 16
                y: 4
                width: parent.width - 32
                height: Math.max(72, textosDoCabecalho.implicitHeight + 24)
                radius: Tema.raioDoCartao
                color: pagina.tinta(pagina.corDoEstado, 0.08)
                border.color: pagina.tinta(pagina.corDoEstado, 0.35)
                Rectangle {
                    id: emblema
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    width: 44
                    height: 44
                    radius: 22
                    color: pagina.tinta(pagina.corDoEstado, 0.14)
                    IndicadorDeEspera {
                        anchors.centerIn: parent
                        width: 30
                        height: 30
                        running: vm.estadoVisivel === "carregando"
                        visible: running
                        Accessible.ignored: true
                    }
                    Icone {
                        anchors.centerIn: parent
                        visible: vm.estadoVisivel !== "carregando"
                        nome: "iaLocal"
                        cor: pagina.corDoEstado
                        lado: 23
                        Accessible.ignored: true
                    }
                }
                Column {
                    id: textosDoCabecalho
                    anchors { left: emblema.right; leftMargin: 12; right: controles.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
                    spacing: 2
                    Texto { width: parent.width; text: Idioma.t("Ativar IA local"); tamanho: 15; negrito: true; Accessible.role: Accessible.Heading }
                    Texto {
                        objectName: "ia-local-estado"
                        width: parent.width
                        text: vm.linhaDoEstado
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        color: pagina.corDoEstado
                    }
                }
                Row {
                    id: controles
                    anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
                    spacing: 8
                    IndicadorDeEspera {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 22
                        height: 22
                        running: vm.ocupado && vm.estadoVisivel !== "carregando"
                        visible: running
                        Accessible.ignored: true
                    }
                    Label {
                        objectName: "ia-local-interruptor-texto"
                        anchors.verticalCenter: parent.verticalCenter
                        text: vm.ativo ? "ON" : "OFF"
                        color: vm.ativo ? pagina.verde : Tema.sobreSuperficieVariante
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(12)
                        font.weight: Font.Bold
                        Accessible.ignored: true
                    }
                    Interruptor {
                        id: interruptor
                        objectName: "ia-local-ativar"
                        anchors.verticalCenter: parent.verticalCenter
                        checked: vm.ativo
                        enabled: !vm.ocupado
                        Accessible.name: Idioma.t("Ativar IA local")
                        Accessible.description: vm.linhaDoEstado
                        onToggled: {
                            vm.alternar(checked)
                            checked = Qt.binding(() => vm.ativo)
                        }
                    }
                }
            }
        }

        Item { width: 1; height: 8 }

        Miolo {
            width: parent.width
            larguraMaxima: 1180
            height: abas.height
            BarraDeAbas {
                id: abas
                objectName: "ia-local-abas"
                x: 16
                width: Math.min(parent.width - 32, 170 * count)
                background: Item {}
                AbaVexora {
                    objectName: "ia-local-aba-visao"
                    text: Idioma.t("Visão geral")
                    height: 44
                }
                AbaVexora {
                    id: abaModelos
                    objectName: "ia-local-aba-modelos"
                    text: Idioma.t("Modelos")
                    height: 44
                    rightPadding: contador.visible ? contador.width + 14 : 8
                    Contador {
                        id: contador
                        objectName: "ia-local-contador-modelos"
                        visible: vm.modelos.length > 0
                        valor: vm.modelos.length
                        anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
                    }
                }
                AbaVexora {
                    objectName: "ia-local-aba-catalogo"
                    text: Idioma.t("Catálogo")
                    height: 44
                }
                AbaVexora { objectName: "ia-local-aba-computador"; text: Idioma.t("Meu computador"); height: 44 }
                AbaVexora { objectName: "ia-local-aba-ajustes"; text: Idioma.t("Ajustes"); height: 44 }
            }
        }
        Rectangle { width: parent.width; height: 1; color: Tema.contornoVariante }

        StackLayout {
            width: parent.width
            height: lista.height - y
            currentIndex: abas.currentIndex

            // Overview.
            Flickable {
                id: roloVisao
                objectName: "ia-local-conteudo-visao"
                contentHeight: mioloVisao.implicitHeight + 48
                clip: true
                ScrollBar.vertical: BarraDeRolagem {}
                Miolo {
                    id: mioloVisao
                    width: roloVisao.width
                    larguraMaxima: 1180
                    Column {
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 12

                        Cartao {
                            objectName: "ia-local-motor"
                            icone: "raio"
                            titulo: Idioma.t("Motor")
                            Faixa {
                                visible: vm.erroDoMotor !== ""
                                icone: "aviso"
                                tom: Tema.erro
                                texto: vm.erroDoMotor
                                nomeDoTexto: "ia-local-erro-do-motor"
                            }
                            Texto {
                                width: parent.width
                                text: Idioma.t("Desligada, a IA local não abre nenhum programa nem porta. Ligada, aparece como \"Vexora Local\" no seletor de modelo do chat.")
                                tamanho: 12
                                fraco: true
                            }
                            Flow {
                                width: parent.width
                                spacing: 8
                                visible: vm.motorLigado
                                Pastilha { objectName: "ia-local-endereco"; icone: "rede"; texto: vm.endereco }
                                Pastilha { icone: "janela"; texto: vm.contexto }
                                Pastilha { visible: vm.velocidade !== ""; icone: "relogio"; texto: vm.velocidade }
                            }
                            Flow {
                                width: parent.width
                                spacing: 8
                                Botao {
                                    objectName: "ia-local-usar-no-chat"
                                    visible: vm.motorLigado
                                    highlighted: true
                                    text: Idioma.t("Usar no chat")
                                    onClicked: vm.usarNoZade()
                                }
                                Botao {
                                    objectName: "ia-local-religar"
                                    visible: vm.podeReligar
                                    enabled: !vm.ocupado
                                    text: Idioma.t("Religar")
                                    onClicked: vm.religar()
                                }
                                Botao {
                                    objectName: "ia-local-registro"
                                    text: Idioma.t("Registro do motor")
                                    onClicked: vm.verRegistro()
                                }
                            }
                        }

                        Cartao {
                            objectName: "ia-local-modelo-ativo"
                            icone: "ajustes"
                            titulo: Idioma.t("Modelo ativo")
                            fim: Botao {
                                objectName: "ia-local-trocar-modelo"
                                flat: true
                                text: vm.nomeDoModeloAtivo !== "" ? Idioma.t("Trocar") : Idioma.t("Escolher")
                                onClicked: pagina.irPara(1)
                            }
                            Texto {
                                objectName: "ia-local-sem-modelo-ativo"
                                visible: vm.nomeDoModeloAtivo === ""
                                width: parent.width
                                text: vm.semModeloAtivo
                                fraco: true
                            }
                            Item {
                                visible: vm.nomeDoModeloAtivo !== ""
                                width: parent.width
                                height: Math.max(nomeAtivo.implicitHeight, seloAtivo.height)
                                Column {
                                    id: nomeAtivo
                                    anchors { left: parent.left; right: seloAtivo.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                                    spacing: 2
                                    Texto { objectName: "ia-local-nome-do-modelo-ativo"; width: parent.width; text: vm.nomeDoModeloAtivo; negrito: true }
                                    Texto { width: parent.width; text: vm.detalheDoModeloAtivo; tamanho: 12; fraco: true }
                                }
                                SeloCabimento {
                                    id: seloAtivo
                                    objectName: "ia-local-selo-do-modelo-ativo"
                                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                                    veredito: vm.vereditoDoModeloAtivo
                                }
                            }
                        }

                        CartaoDeDownloadsIaLocal { objectName: "ia-local-downloads-visao" }

                        CartaoUsarNoCelular { onAviso: (texto) => barra.mostrar(texto) }

                        AtalhosDaIaLocal { width: parent.width; paginaDaIa: pagina; noCatalogo: abaCatalogo.estado.total }
                    }
                }
            }

            // Models on this computer.
            Flickable {
                id: roloModelos
                objectName: "ia-local-conteudo-modelos"
                contentHeight: mioloModelos.implicitHeight + 48
                clip: true
                ScrollBar.vertical: BarraDeRolagem {}
                Miolo {
                    id: mioloModelos
                    width: roloModelos.width
                    larguraMaxima: 1180
                    Column {
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 12
                        Cartao {
                            objectName: "ia-local-modelos-no-pc"
                            icone: "servidor"
                            titulo: Idioma.t("Modelos no seu PC")
                            subtitulo: Idioma.t("Inclui os que você já tem no LM Studio e no Ollama — usados no lugar, sem copiar.")
                            fim: BotaoDeFerramenta {
                                objectName: "ia-local-procurar-de-novo"
                                icone: "atualizar"
                                dica: Idioma.t("Procurar de novo")
                                Accessible.name: Idioma.t("Procurar de novo")
                                onClicked: vm.procurarDeNovo()
                            }
                            Vazio {
                                objectName: "ia-local-sem-modelos"
                                visible: vm.modelos.length === 0
                                texto: Idioma.t("Nenhum modelo ainda. Escolha um no catálogo.")
                            }
                            Botao {
                                objectName: "ia-local-abrir-catalogo"
                                visible: vm.modelos.length === 0
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: Idioma.t("Abrir o catálogo")
                                onClicked: pagina.irPara(2)
                            }
                            Repeater {
                                model: vm.modelos
                                Item {
                                    id: linha
                                    required property var modelData
                                    required property int index
                                    objectName: "ia-local-modelo-" + modelData.apelido
                                    width: parent ? parent.width : 0
                                    height: Math.max(52, nomes.implicitHeight + 12)
                                    readonly property color tom: modelData.origem === "vexora" ? Tema.primaria
                                                                 : modelData.origem === "lmStudio" ? "#7C3AED" : "#0F766E"
                                    Rectangle {
                                        visible: linha.index > 0
                                        anchors { left: parent.left; right: parent.right; top: parent.top }
                                        height: 1
                                        color: Tema.contornoVariante
                                    }
                                    Rectangle {
                                        id: origem
                                        width: 36
                                        height: 36
                                        radius: 10
                                        anchors.verticalCenter: parent.verticalCenter
                                        color: pagina.tinta(linha.tom, 0.14)
                                        Icone {
                                            anchors.centerIn: parent
                                            nome: linha.modelData.origem === "vexora" ? "computador" : linha.modelData.origem === "lmStudio" ? "frasco" : "estrela"
                                            cor: linha.tom
                                            lado: 18
                                            Accessible.ignored: true
                                        }
                                    }
                                    Column {
                                        id: nomes
                                        anchors { left: origem.right; leftMargin: 12; right: acoes.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                                        spacing: 2
                                        Texto { width: parent.width; text: linha.modelData.nome; negrito: true; wrapMode: Text.NoWrap; elide: Text.ElideRight }
                                        Flow {
                                            width: parent.width
                                            spacing: 8
                                            Texto { text: linha.modelData.detalhe; tamanho: 12; fraco: true; wrapMode: Text.NoWrap }
                                            SeloCabimento {
                                                objectName: "ia-local-selo-" + linha.modelData.apelido
                                                compacto: true
                                                veredito: linha.modelData.veredito
                                            }
                                        }
                                    }
                                    Row {
                                        id: acoes
                                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                                        spacing: 6
                                        Rectangle {
                                            visible: linha.modelData.emUso
                                            objectName: "ia-local-em-uso-" + linha.modelData.apelido
                                            anchors.verticalCenter: parent.verticalCenter
                                            width: emUso.implicitWidth + 20
                                            height: 28
                                            radius: 14
                                            color: pagina.tinta(pagina.verde, 0.12)
                                            Accessible.role: Accessible.StaticText
                                            Accessible.name: Idioma.t("Em uso")
                                            Label { id: emUso; anchors.centerIn: parent; text: "\u2022 " + Idioma.t("Em uso"); color: pagina.verde; font.family: Tema.familia; font.pixelSize: Tema.tamanho(12); Accessible.ignored: true }
                                        }
                                        Botao {
                                            visible: !linha.modelData.emUso
                                            objectName: "ia-local-usar-" + linha.modelData.apelido
                                            enabled: linha.modelData.podeUsar
                                            text: Idioma.t("Usar")
                                            Accessible.name: Idioma.t("Usar") + " " + linha.modelData.nome
                                            onClicked: vm.usar(linha.modelData.apelido)
                                        }
                                        BotaoDeFerramenta {
                                            visible: linha.modelData.removivel
                                            objectName: "ia-local-remover-" + linha.modelData.apelido
                                            anchors.verticalCenter: parent.verticalCenter
                                            enabled: !linha.modelData.emUso
                                            // A disabled button still tells why.
                                            hoverEnabled: true
                                            icone: "lixeira"
                                            dica: linha.modelData.dicaDeRemover
                                            Accessible.name: Idioma.t("Remover do PC") + " " + linha.modelData.nome
                                            Accessible.description: linha.modelData.dicaDeRemover
                                            onClicked: vm.pedirRemocao(linha.modelData.apelido)
                                        }
                                    }
                                }
                            }
                        }
                        CartaoDeDownloadsIaLocal { objectName: "ia-local-downloads-modelos" }
                    }
                }
            }

            AbaCatalogoIaLocal {
                id: abaCatalogo
                onAviso: (texto) => barra.mostrar(texto)
            }

            // The computer and the settings, each in a file of its own.
            Loader { id: cargaDoComputador; objectName: "ia-local-carga-computador"; source: "AbaComputador.qml" }
            Connections {
                target: cargaDoComputador.item
                function onVerOsQueRodamLiso() {
                    abaCatalogo.estado.definirUso("cabem")
                    pagina.irParaAba("catalogo")
                }
            }
            Loader {
                objectName: "ia-local-carga-ajustes"
                Component.onCompleted: setSource("AbaAjustes.qml", { pagina: vm })
            }
        }
    }

    SobDemanda {
        id: dialogoDeRemocao
        sourceComponent: Component {
            DialogoVexora {
                id: remocao
                objectName: "ia-local-dialogo-remover"
                property string apelido: ""
                property string texto: ""
                parent: Overlay.overlay
                anchors.centerIn: parent
                width: Math.min(460, pagina.width - 40)
                icone: "lixeira"
                title: Idioma.t("Remover do PC?")
                focoInicial: cancelarRemocao
                contentItem: Texto { text: remocao.texto }
                footer: Row {
                    padding: 16
                    spacing: 8
                    layoutDirection: Qt.RightToLeft
                    Botao {
                        objectName: "ia-local-remover-confirmar"
                        highlighted: true
                        perigo: true
                        text: Idioma.t("Remover")
                        onClicked: {
                            const a = remocao.apelido
                            remocao.close()
                            vm.remover(a)
                        }
                    }
                    Botao { id: cancelarRemocao; objectName: "ia-local-remover-cancelar"; text: Idioma.t("Cancelar"); onClicked: remocao.close() }
                }
                closePolicy: Popup.CloseOnEscape
            }
        }
    }

    SobDemanda {
        id: dialogoDoRegistro
        sourceComponent: Component {
            DialogoVexora {
                id: registro
                objectName: "ia-local-dialogo-registro"
                property string texto: ""
                property string arquivo: ""
                parent: Overlay.overlay
                anchors.centerIn: parent
                icone: ""
                title: Idioma.t("Registro do motor")
                focoInicial: fecharRegistro
                contentItem: AreaDeRolagem {
                    implicitWidth: Math.min(720, pagina.width - 80)
                    implicitHeight: Math.min(420, pagina.height - 200)
                    AreaDeTexto {
                        objectName: "ia-local-texto-do-registro"
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.NoWrap
                        textFormat: TextEdit.PlainText
                        font.family: Tema.mono
                        font.pixelSize: Tema.tamanho(12)
                        color: Tema.sobreSuperficie
                        text: registro.texto !== "" ? registro.texto : Idioma.t("O motor ainda não foi ligado.")
                        Accessible.name: Idioma.t("Registro do motor")
                    }
                }
                footer: Row {
                    padding: 16
                    spacing: 8
                    layoutDirection: Qt.RightToLeft
                    Botao { id: fecharRegistro; objectName: "ia-local-fechar-registro"; highlighted: true; text: Idioma.t("Fechar"); onClicked: registro.close() }
                    Botao {
                        objectName: "ia-local-copiar-caminho-do-registro"
                        visible: registro.arquivo !== ""
                        flat: true
                        text: Idioma.t("Copiar caminho do arquivo")
                        onClicked: vm.copiarCaminhoDoRegistro()
                    }
                }
                closePolicy: Popup.CloseOnEscape
            }
        }
    }

    BarraPassageira {
        id: barra
        objectName: "ia-local-aviso"
        z: 10
        anchors { bottom: parent.bottom; bottomMargin: 20; horizontalCenter: parent.horizontalCenter }
    }
}
