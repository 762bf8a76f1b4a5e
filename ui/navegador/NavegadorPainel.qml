import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Navegador

// One conversation's in-app browser: the tab strip, the toolbar with the
// address field, and the active tab's page, or the start page when it shows
// nothing. The session and its pages outlive the panel.
Item {
    id: raiz
    objectName: "NavegadorPainel"
    // The conversation whose browser is shown; empty: no conversation.
    property string conversaId: ""
    readonly property alias estado: vm
    Accessible.role: Accessible.Pane
    Accessible.name: Idioma.t("Navegador")

    EstadoDoNavegadorPainel {
        id: vm
        conversaId: raiz.conversaId
        onLimiteDeAbas: (texto) => barra.mostrar(Idioma.t(texto))
    }

    // The active tab's view lives with its tab: shown here while active.
    property Item _vistaMostrada: null
    function _mostrarVista() {
        if (_vistaMostrada && _vistaMostrada !== vm.vista) { _vistaMostrada.visible = false; _vistaMostrada.parent = null }
        _vistaMostrada = vm.vista
        if (_vistaMostrada) {
            _vistaMostrada.parent = pagina
            _vistaMostrada.anchors.fill = pagina
            _vistaMostrada.visible = vm.corpo === "pagina"
        }
    }
    Connections { target: vm; function onMudou() { raiz._mostrarVista() } }
    Component.onDestruction: if (_vistaMostrada) { _vistaMostrada.visible = false; _vistaMostrada.parent = null }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Tab strip: the tabs share its width once they no longer fit.
        Item {
            id: faixa
            Layout.fillWidth: true
            Layout.preferredHeight: 34
            clip: true
            Row {
                id: abas
                objectName: "abasDoNavegador"
                anchors { left: parent.left; leftMargin: 4; verticalCenter: parent.verticalCenter }
                spacing: 2
                Repeater {
                    model: vm.sessao ? vm.sessao.quantidade : 0
                    delegate: AbstractButton {
                        id: aba
                        required property int index
                        readonly property var dados: vm.sessao ? vm.sessao.aba(aba.index) : null
                        readonly property bool ativa: vm.sessao && vm.sessao.indiceAtivo === aba.index
                        objectName: "aba-" + index
                        height: 28
                        // Icon, close button and gaps around the title.
                        readonly property real natural: Math.min(titulo.implicitWidth, 120) + 62
                        width: Math.min(natural, (faixa.width - novaAba.width - 8) / Math.max(1, vm.sessao ? vm.sessao.quantidade : 1) - 2)
                        clip: true
                        focusPolicy: Qt.StrongFocus
                        Accessible.role: Accessible.PageTab
                        Accessible.name: dados ? Idioma.t(dados.titulo) : ""
                        Accessible.selected: ativa
                        Accessible.onPressAction: clicked()
                        onClicked: vm.selecionar(aba.index)
                        background: Rectangle {
                            radius: 8
                            color: aba.ativa ? Tema.foco : aba.hovered ? Tema.pairar : "transparent"
                        }
                        contentItem: Item {}
                        Row {
                            id: linha
                            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                            spacing: 6
                            IndicadorDeEspera {
                                visible: aba.dados && aba.dados.carregando
                                running: visible
                                width: 14; height: 14
                                anchors.verticalCenter: parent.verticalCenter
                                Accessible.ignored: true
                            }
                            Icone {
                                visible: !(aba.dados && aba.dados.carregando)
                                nome: "navegador"
                                cor: Tema.sobreSuperficieVariante
                                lado: 14
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Label {
                                id: titulo
                                text: aba.dados ? Idioma.t(aba.dados.titulo) : ""
                                width: Math.max(0, Math.min(implicitWidth, 120, aba.width - 62))
                                // Too narrow for a word: the icon alone.
                                visible: width >= 16
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                textFormat: Text.PlainText
                                color: Tema.sobreSuperficie
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(12.5)
                                anchors.verticalCenter: parent.verticalCenter
                                Accessible.ignored: true
                            }
                            BotaoDeFerramenta {
                                objectName: "fechar-aba-" + aba.index
                                // A narrow tab keeps its close button only while active.
                                visible: aba.ativa || aba.width >= 80
                                icone: "fechar"
                                ladoDoIcone: 12
                                dica: Idioma.t("Fechar aba")
                                Accessible.name: Idioma.t("Fechar aba")
                                width: 20; height: 20
                                font.pixelSize: Tema.tamanho(10)
                                anchors.verticalCenter: parent.verticalCenter
                                onClicked: vm.fechar(aba.index)
                            }
                        }
                    }
                }
                BotaoDeFerramenta {
                    id: novaAba
                    objectName: "novaAba"
                    text: "+"
                    dica: Idioma.t("Nova aba")
                    Accessible.name: Idioma.t("Nova aba")
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: vm.novaAba()
                }
            }
        }
        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Tema.contornoVariante }

        // Toolbar.
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 6
            spacing: 4
            BotaoDeFerramenta {
                objectName: "navegador-voltar"
                text: "\u2190"; dica: Idioma.t("Voltar"); Accessible.name: Idioma.t("Voltar")
                enabled: vm.aba && vm.aba.pronta
                onClicked: vm.voltar()
            }
            BotaoDeFerramenta {
                objectName: "navegador-avancar"
                text: "\u2192"; dica: Idioma.t("Avançar"); Accessible.name: Idioma.t("Avançar")
                enabled: vm.aba && vm.aba.pronta
                onClicked: vm.avancar()
            }
            BotaoDeFerramenta {
                objectName: "navegador-recarregar"
                icone: "atualizar"; dica: Idioma.t("Recarregar"); Accessible.name: Idioma.t("Recarregar")
                enabled: vm.aba && vm.aba.pronta
                onClicked: vm.recarregar()
            }
            CampoDeTexto {
                id: campo
                objectName: "enderecoDoNavegador"
                Layout.fillWidth: true
                placeholderText: Idioma.t("Pesquise ou digite uma URL")
                Accessible.name: Idioma.t("Pesquise ou digite uma URL")
                inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhUrlCharactersOnly
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13)
                text: vm.aba ? vm.aba.textoDoCampo : ""
                onTextEdited: if (vm.aba) vm.aba.textoDoCampo = text
                onAccepted: vm.ir(text)
            }
            BotaoDeFerramenta {
                objectName: "navegador-abrir-fora"
                icone: "abrirFora"; dica: Idioma.t("Abrir no navegador do sistema")
                Accessible.name: Idioma.t("Abrir no navegador do sistema")
                onClicked: vm.abrirNoSistema(campo.text)
            }
        }
        BarraDeProgresso {
            objectName: "cargaDoNavegador"
            Layout.fillWidth: true
            Layout.preferredHeight: 2
            visible: vm.aba && vm.aba.carregando
            indeterminate: true
            Accessible.ignored: true
        }

        // Body.
        Item {
            id: pagina
            objectName: "corpoDoNavegador"
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                objectName: "erroDoNavegador"
                visible: vm.corpo === "erro"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 420)
                spacing: 10
                Icone {
                    nome: "bloqueio"
                    lado: 32
                    cor: Tema.sobreSuperficieVariante
                    Layout.alignment: Qt.AlignHCenter
                }
                Label {
                    objectName: "textoDoErroDoNavegador"
                    text: vm.aba ? Idioma.t(vm.aba.erro) : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(13)
                    Layout.fillWidth: true
                }
                Botao {
                    objectName: "navegador-tentar-de-novo"
                    visible: vm.aba && !vm.aba.pronta && !vm.aba.preparando
                    text: Idioma.t("Tentar novamente")
                    Layout.alignment: Qt.AlignHCenter
                    onClicked: vm.tentarDeNovo()
                }
            }
            IndicadorDeEspera {
                objectName: "preparandoNavegador"
                visible: vm.corpo === "preparando"
                running: visible
                anchors.centerIn: parent
                Accessible.name: Idioma.t("Preparando o navegador integrado…")
            }
            InicioDoNavegador {
                objectName: "InicioDoNavegador"
                visible: vm.corpo === "inicio"
                enabled: visible
                anchors.fill: parent
                aoNovaAba: function() { vm.novaAba() }
            }
        }
    }

    BarraPassageira {
        id: barra
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 16 }
    }
}
