import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Admin
import Vexora.Operacoes

// The panel's head: what kind of section this is with its count, the
// search, the views and state chips, and the section's counters.
FocusScope {
    id: cabeca
    // The page hands its own; a bare one keeps the file loadable alone.
    property PainelAdminPageState vm: PainelAdminPageState {}
    implicitHeight: coluna.implicitHeight + 12
    onActiveFocusChanged: if (activeFocus) campo.forceActiveFocus()

    component Segmento: Botao {
        required property var modelData
        property string atual: ""
        signal escolhido(string valor)
        checkable: true
        checked: atual === modelData.valor
        highlighted: checked
        text: modelData.rotulo
        Accessible.name: modelData.rotulo
        Accessible.role: Accessible.RadioButton
        onClicked: { escolhido(modelData.valor); checked = Qt.binding(() => atual === modelData.valor) }
    }

    Column {
        id: coluna
        y: 12
        width: parent.width
        spacing: 10
        Rectangle {
            objectName: "painel-cabecalho"
            width: parent.width
            implicitHeight: Math.max(linhaCabeca.implicitHeight, 40) + 20
            radius: 12
            color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.32 * 0.35)
            Row {
                id: linhaCabeca
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
                spacing: 10
                Icone {
                    anchors.verticalCenter: parent.verticalCenter
                    nome: cabeca.vm.somenteLeitura ? "cadeado" : "escudo"
                    cor: Tema.primaria
                    lado: Math.round(Tema.tamanho(20))
                }
                Label {
                    id: textoCabeca
                    objectName: "painel-cabecalho-texto"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 40 - contagem.width
                    wrapMode: Text.Wrap
                    text: cabeca.vm.somenteLeitura
                          ? Idioma.t("Telemetria operacional em tempo real. Esta seção não altera a origem dos dados.")
                          : Idioma.t("Gestão administrativa protegida. As alterações são aplicadas e auditadas na fonte oficial.")
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12.5)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                AdminStatusTag {
                    id: contagem
                    objectName: "painel-contagem"
                    anchors.verticalCenter: parent.verticalCenter
                    texto: cabeca.vm.contagem
                    tom: "neutral"
                }
            }
        }
        Rectangle {
            width: parent.width
            implicitHeight: 44
            radius: Tema.raioDoCampo
            color: Tema.superficie
            border.color: campo.activeFocus ? Tema.primaria : Tema.contornoVariante
            Icone {
                id: lupa
                anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                nome: "busca"
                cor: Tema.sobreSuperficieVariante
                lado: Tema.tamanho(16)
            }
            CampoDeTexto {
                id: campo
                objectName: "painel-busca"
                anchors { left: lupa.right; right: limpar.left; verticalCenter: parent.verticalCenter; leftMargin: 6 }
                placeholderText: Idioma.t("Filtrar esta seção")
                text: cabeca.vm.busca
                onTextEdited: cabeca.vm.busca = text
                background: null
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13.5)
                Accessible.name: Idioma.t("Filtrar esta seção")
            }
            BotaoDeFerramenta {
                id: limpar
                objectName: "painel-limpar"
                anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
                visible: campo.text !== ""
                width: visible ? implicitWidth : 0
                icone: "fechar"
                ladoDoIcone: 14
                dica: Idioma.t("Limpar")
                Accessible.name: Idioma.t("Limpar")
                onClicked: { cabeca.vm.busca = ""; campo.forceActiveFocus() }
            }
        }
        Flow {
            width: parent.width
            spacing: 8
            visible: cabeca.vm.secao === "regras"
            Repeater {
                model: [
                    { valor: "personalizadas", rotulo: Idioma.t("Regras personalizadas") },
                    { valor: "protegidas", rotulo: Idioma.t("Regras protegidas") },
                    { valor: "ferramentas", rotulo: Idioma.t("Ferramentas de código") }
                ]
                delegate: Segmento {
                    objectName: "painel-visao-" + modelData.valor
                    atual: cabeca.vm.visaoRegras
                    onEscolhido: (v) => cabeca.vm.visaoRegras = v
                }
            }
        }
        Flow {
            width: parent.width
            spacing: 8
            visible: cabeca.vm.temChips
            Repeater {
                model: [
                    { valor: "todos", rotulo: Idioma.t("todos") },
                    { valor: "ativos", rotulo: Idioma.t("ativos") },
                    { valor: "atencao", rotulo: Idioma.t("atenção") }
                ]
                delegate: Segmento {
                    objectName: "painel-chip-" + modelData.valor
                    atual: cabeca.vm.filtroEstado
                    onEscolhido: (v) => cabeca.vm.filtroEstado = v
                }
            }
        }
        AdminMetricGrid {
            objectName: "painel-contadores"
            width: parent.width
            visible: cabeca.vm.contadores.length > 0
            maximo: cabeca.vm.colunas
            prefixo: "painel-contador"
            metricas: cabeca.vm.contadores
        }
        Flow {
            width: parent.width
            spacing: 8
            visible: cabeca.vm.secao === "uso"
            Repeater {
                model: [
                    { valor: "modelos", rotulo: Idioma.t("Por modelo") },
                    { valor: "recentes", rotulo: Idioma.t("Atividade recente") }
                ]
                delegate: Segmento {
                    objectName: "painel-uso-" + modelData.valor
                    atual: cabeca.vm.visaoUso
                    onEscolhido: (v) => cabeca.vm.visaoUso = v
                }
            }
        }
        Flickable {
            width: parent.width
            height: visible ? vistas.implicitHeight : 0
            visible: cabeca.vm.secao === "runtime"
            contentWidth: vistas.implicitWidth
            clip: true
            Row {
                id: vistas
                spacing: 8
                Repeater {
                    model: [
                        { valor: "servicos", rotulo: Idioma.t("Serviços") },
                        { valor: "entradas", rotulo: Idioma.t("Entradas") },
                        { valor: "capacidades", rotulo: Idioma.t("Capacidades") },
                        { valor: "maquina", rotulo: Idioma.t("Máquina") }
                    ]
                    delegate: Segmento {
                        objectName: "painel-runtime-" + modelData.valor
                        atual: cabeca.vm.visaoRuntime
                        onEscolhido: (v) => cabeca.vm.visaoRuntime = v
                    }
                }
            }
        }
        Label {
            objectName: "painel-nota"
            width: parent.width
            visible: cabeca.vm.nota !== ""
            wrapMode: Text.Wrap
            text: cabeca.vm.nota
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(11.5)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        AdminEmptyState {
            objectName: "painel-sem-regras"
            width: parent.width
            visible: cabeca.vm.semRegras
            icone: "lista"
            titulo: Idioma.t("Nenhuma regra personalizada.")
            mensagem: Idioma.t("Crie regras adicionais sem alterar o núcleo protegido.")
        }
    }
}
