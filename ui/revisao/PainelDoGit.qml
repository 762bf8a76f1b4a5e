import QtQuick
import QtQuick.Controls
import Vexora.Comum

// "Publicar com Git": shown only for a local Git repository. Each button
// asks what it needs, then runs one operation of the flow; its output stays
// below the buttons.
Rectangle {
    id: painel
    objectName: "painelDoGit"
    property var fluxo: null
    // Where the questions open: the review dialog's content.
    property Item camada: painel
    readonly property bool ocupado: fluxo ? fluxo.ocupado : false
    readonly property var pr: fluxo ? fluxo.pr : ({})
    readonly property bool temRemoto: fluxo ? fluxo.temRemoto : false
    readonly property bool ghPronto: fluxo ? fluxo.ghPronto : false
    visible: fluxo !== null && fluxo.visivel
    implicitHeight: visible ? conteudo.implicitHeight + 24 : 0
    radius: Tema.raioDoCartao
    color: "transparent"
    border.color: Tema.contornoVariante
    Accessible.role: Accessible.Grouping
    Accessible.name: Idioma.t("Publicar com Git")

    function _pedir(titulo, rotulo, linhas, f) { pergunta.perguntar(titulo, rotulo, linhas, f) }
    function _confirmar(titulo, texto, f) { confirmacao.perguntar(titulo, texto, f) }
    // Here and not in the chip: every reading rebuilds the chips, and the
    // answer must outlive the one pressed.
    function _reexecutar(i) {
        _confirmar(Idioma.t("Reexecutar check falho?"),
                   Idioma.t("Somente as etapas que falharam nesta execução serão reiniciadas."),
                   function (sim) { if (sim) painel.fluxo.reexecutar(i) })
    }

    PerguntaDoGit { id: pergunta; parent: painel.camada }
    ConfirmacaoDaRevisao { id: confirmacao; objectName: "confirmacaoDoGit"; parent: painel.camada; rotuloDoSim: Idioma.t("Continuar") }
    SobDemanda {
        id: conflitos
        sourceComponent: Component {
            ConflitosDoGitDialog { parent: Overlay.overlay }
        }
    }
    Connections {
        target: painel.fluxo
        function onConflitosAbertos(c) { conflitos.popup().abrir(c) }
        function onMesclaPossivel() {
            painel._confirmar(Idioma.t("Mesclar pull request?"),
                              Idioma.t("A PR será mesclada por squash. O Vexora não usará force nem excluirá a branch."),
                              function (sim) { if (sim) painel.fluxo.mesclar() })
        }
    }

    Column {
        id: conteudo
        x: 12; y: 12
        width: parent.width - 24
        spacing: 10
        Row {
            spacing: 8
            Icone { nome: "ramo"; cor: Tema.primaria; lado: 18 }
            Text {
                font.family: Tema.familia
                objectName: "tituloDoGit"
                text: Idioma.t("Publicar com Git") + " · " + (painel.fluxo ? painel.fluxo.branch : "")
                font.bold: true
                color: Tema.sobreSuperficie
                font.pixelSize: Tema.tamanho(14)
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            IndicadorDeEspera { objectName: "gitOcupado"; visible: painel.ocupado; running: visible; width: 20; height: 20; Accessible.name: Idioma.t("Executando") }
        }
        Label {
            objectName: "semPr"
            visible: !painel.pr.existe
            text: Idioma.t("Sem PR nesta branch")
            color: Tema.sobreSuperficieVariante
            font.pixelSize: Tema.tamanho(12)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Rectangle {
            objectName: "linhaDaPr"
            visible: painel.pr.existe === true
            width: parent.width
            implicitHeight: fluxoDaPr.implicitHeight + 12
            radius: 10
            color: Tema.superficieAlta
            Flow {
                id: fluxoDaPr
                readonly property real alturaDaLinha: 36
                x: 6; y: 6
                width: parent.width - 12
                spacing: 8
                // The texts as tall as the check chips, centred on their line.
                Label { objectName: "numeroDaPr"; height: fluxoDaPr.alturaDaLinha; verticalAlignment: Text.AlignVCenter; text: painel.pr.linha || ""; font.bold: true; color: Tema.sobreSuperficie; Accessible.role: Accessible.StaticText; Accessible.name: text }
                Label {
                    objectName: "ciDaPr"
                    height: fluxoDaPr.alturaDaLinha
                    verticalAlignment: Text.AlignVCenter
                    text: painel.pr.ciAprovada ? Idioma.t("CI aprovado") : Idioma.t("CI pendente")
                    color: painel.pr.ciAprovada ? "#1E7B45" : Tema.sobreSuperficieVariante
                    Accessible.role: Accessible.StaticText
                    Accessible.name: painel.pr.ciAprovada ? Idioma.t("CI aprovado") : Idioma.t("CI pendente")
                }
                Label { visible: (painel.pr.revisao || "") !== ""; height: fluxoDaPr.alturaDaLinha; verticalAlignment: Text.AlignVCenter; text: painel.pr.revisao || ""; color: Tema.sobreSuperficieVariante; font.pixelSize: Tema.tamanho(11); Accessible.role: Accessible.StaticText; Accessible.name: text }
                Repeater {
                    model: painel.pr.checks || []
                    delegate: Botao {
                        height: fluxoDaPr.alturaDaLinha
                        required property var modelData
                        required property int index
                        objectName: "check-" + index
                        flat: true
                        icone: modelData.ok ? "certo" : "atualizar"
                        text: modelData.nome
                        Accessible.name: modelData.nome + ", " + modelData.situacao
                        ToolTip.visible: hovered
                        ToolTip.text: modelData.situacao
                        enabled: !painel.ocupado && modelData.reexecutavel
                        onClicked: painel._reexecutar(index)
                    }
                }
            }
        }
        Flow {
            objectName: "botoesDoGit"
            width: parent.width
            spacing: 8
            Botao { objectName: "gitVerDiff"; text: Idioma.t("Ver diff"); enabled: !painel.ocupado; onClicked: painel.fluxo.verDiff() }
            Botao { objectName: "gitConflitos"; text: Idioma.t("Conflitos"); enabled: !painel.ocupado; onClicked: painel.fluxo.abrirConflitos() }
            Botao {
                objectName: "gitAtualizarBranch"; text: Idioma.t("Atualizar branch")
                enabled: !painel.ocupado && painel.temRemoto
                onClicked: painel._pedir(Idioma.t("Atualizar com a branch base"), "main", 1, function (base) {
                    if (base === null || !painel.visible) return
                    painel._confirmar(Idioma.t("Atualizar com a branch base"),
                                      Idioma.t("O Vexora fará fetch e rebase sem force. Se houver conflito, ele vai parar para revisão."),
                                      function (sim) { if (sim) painel.fluxo.atualizarComBase(base) })
                })
            }
            Botao {
                objectName: "gitComentarPr"; text: Idioma.t("Comentar na PR")
                enabled: !painel.ocupado && painel.ghPronto
                onClicked: painel._pedir(Idioma.t("Comentar na PR"), Idioma.t("Comentário"), 4, function (t) { if (t !== null) painel.fluxo.comentarPr(t) })
            }
            Botao {
                objectName: "gitComentarLinha"; text: Idioma.t("Comentar em uma linha")
                enabled: !painel.ocupado && painel.ghPronto
                onClicked: {
                    const titulo = Idioma.t("Comentar em uma linha")
                    painel._pedir(titulo, Idioma.t("Arquivo"), 1, function (arquivo) {
                        if (arquivo === null || !painel.visible) return
                        painel._pedir(titulo, Idioma.t("Linha"), 1, function (linha) {
                            if (linha === null || !painel.visible) return
                            painel._pedir(titulo, Idioma.t("Comentário"), 4, function (c) {
                                if (c !== null) painel.fluxo.comentarLinha(arquivo, linha, c)
                            })
                        })
                    })
                }
            }
            Botao {
                objectName: "gitPublicarEvidencias"; text: Idioma.t("Publicar evidências")
                enabled: !painel.ocupado && painel.ghPronto
                onClicked: painel._confirmar(Idioma.t("Publicar evidências na PR"),
                                             Idioma.t("O resumo de arquivos, verificações e pendências será publicado como comentário na PR atual."),
                                             function (sim) { if (sim) painel.fluxo.publicarEvidencias() })
            }
            Botao { objectName: "gitMesclar"; text: Idioma.t("Mesclar PR"); highlighted: true; enabled: !painel.ocupado && painel.ghPronto; onClicked: painel.fluxo.prepararMescla() }
            Botao {
                objectName: "gitCriarBranch"; text: Idioma.t("Criar branch"); enabled: !painel.ocupado
                onClicked: painel._pedir(Idioma.t("Nova branch"), "feature/minha-alteracao", 1, function (n) { if (n !== null) painel.fluxo.criarBranch(n) })
            }
            Botao {
                objectName: "gitCommit"; text: Idioma.t("Commit"); enabled: !painel.ocupado
                onClicked: painel._pedir(Idioma.t("Criar commit"), Idioma.t("Mensagem do commit"), 1, function (m) { if (m !== null) painel.fluxo.commit(m) })
            }
            Botao { objectName: "gitEnviar"; text: Idioma.t("Enviar branch"); enabled: !painel.ocupado && painel.temRemoto; onClicked: painel.fluxo.enviar() }
            Botao {
                objectName: "gitAbrirPr"; text: Idioma.t("Abrir PR"); highlighted: true
                enabled: !painel.ocupado && painel.ghPronto
                onClicked: painel._pedir(Idioma.t("Abrir pull request"), Idioma.t("Título"), 1, function (titulo) {
                    if (titulo === null || !painel.visible) return
                    painel._pedir(Idioma.t("Abrir pull request"), Idioma.t("Descrição"), 4, function (d) {
                        if (d !== null) painel.fluxo.abrirPr(titulo, d)
                    })
                })
            }
        }
        TextEdit {
            objectName: "saidaDoGit"
            visible: painel.fluxo !== null && painel.fluxo.saida !== ""
            width: parent.width
            text: !painel.fluxo ? "" : painel.fluxo.saidaDoPainel ? Idioma.t(painel.fluxo.saida) : painel.fluxo.saida
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            font.family: Tema.mono
            font.pixelSize: Tema.tamanho(12)
            color: Tema.sobreSuperficie
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
