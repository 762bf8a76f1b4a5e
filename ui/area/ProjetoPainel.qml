import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Area
import Vexora.Mensagem

// The project panel of a conversation: the project bar over the file tree,
// or the open file's editor (with the tree beside it when there is room).
// Its state lives in C++; this draws it.
FocusScope {
    id: painel
    objectName: "ProjetoPainel"
    property string conversaId
    readonly property alias estado: estado
    // A side panel of 720 px or more: the panel's 1 px border is outside us.
    readonly property bool largo: width >= 719
    clip: true

    EstadoDoProjetoPainel {
        id: estado
        conversaId: painel.conversaId
        escuro: Tema.escuro
        onFechar: AreaTrabalho.abrirPainelEm("projeto")
        onAvisar: (texto, ms) => { barra.duracao = ms; barra.mostrar(texto) }
        onPerguntar: (pedido, dados) => pergunta.perguntar(pedido, dados)
        onFolha: (qual, conteudo) => folhas.abrir(qual, conteudo)
        onBaixar: (fonte, nome) => ServicosDaMensagem.baixarArquivo(painel, fonte, "application/octet-stream", nome)
    }

    Rectangle { anchors.fill: parent; color: Tema.superficie }

    SemProjeto {
        visible: !estado.temProjeto
        anchors.fill: parent
        estado: estado
    }

    Column {
        id: topo
        visible: estado.temProjeto
        width: parent.width
        BarraDoProjeto {
            width: parent.width
            estado: estado
            onPedirFolha: (qual) => {
                if (qual === "busca") estado.abrirBuscaRapida()
                else if (qual === "testes") estado.abrirTestes()
                else estado.abrirExecucoes()
            }
        }
        Rectangle {
            objectName: "arquivosBloqueados"
            visible: estado.bloqueado
            width: parent.width
            height: visible ? aviso.implicitHeight + 16 : 0
            color: Qt.rgba(Tema.erro.r, Tema.erro.g, Tema.erro.b, 0.12)
            Label {
                id: aviso
                x: 12
                width: parent.width - 24
                anchors.verticalCenter: parent.verticalCenter
                wrapMode: Text.Wrap
                text: Idioma.t("Arquivos bloqueado. Libere em Ajustes → Permissões.")
                color: Tema.erro
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12)
            }
        }
        Rectangle {
            objectName: "carregandoRaiz"
            visible: estado.carregandoRaiz && !estado.editor.aberto
            width: parent.width
            height: visible ? 2 : 0
            color: Tema.primaria
            opacity: 0.7
        }
    }

    Item {
        id: corpo
        visible: estado.temProjeto
        anchors { left: parent.left; right: parent.right; top: topo.bottom; bottom: parent.bottom }
        readonly property bool editando: estado.editor.aberto
        readonly property real larguraDoExplorador:
            Math.min(Math.max(AreaTrabalho.larguraExplorador, 200), Math.max(200, width - 320))

        ExploradorDoProjeto {
            id: explorador
            estado: estado
            embutido: corpo.editando
            visible: corpo.editando ? painel.largo : estado.erro === ""
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
            width: corpo.editando ? corpo.larguraDoExplorador : corpo.width
            onAbrirMenu: (caminho, origem, x, y) => menu.abrirPara(caminho, origem, x, y)
        }
        Puxador {
            id: divisor
            objectName: "divisorDoExplorador"
            visible: corpo.editando && painel.largo
            anchors { left: explorador.right; top: parent.top; bottom: parent.bottom }
            width: 8
            onArrastar: (d) => AreaTrabalho.redimensionarExplorador(d)
            Rectangle { anchors.centerIn: parent; width: 1; height: parent.height; color: Tema.contornoVariante }
        }
        EditorDoArquivo {
            id: editor
            visible: corpo.editando
            estado: estado
            largo: painel.largo
            anchors {
                left: divisor.visible ? divisor.right : parent.left
                right: parent.right; top: parent.top; bottom: parent.bottom
            }
        }
        EstadoVazioDoPainel {
            visible: !corpo.editando && estado.erro !== ""
            anchors.fill: parent
            remoto: estado.remoto
            detalhe: estado.erro
            onTentar: estado.recarregar()
        }
    }

    MenuNoPonteiro {
        id: menu
        property string caminho
        // Focus goes back to the row the menu was opened for.
        property Item origem: null
        function abrirPara(c, o, px, py) {
            caminho = c
            origem = o
            itens = estado.opcoesDe(c).map(x => x.acao === "" ? { divisor: true, valor: "" }
                                                           : { icone: x.icone, rotulo: x.texto, valor: x.acao, perigo: x.perigosa })
            abrirEm(o, px, py)
        }
        onEscolhido: (valor) => estado.agir(caminho, valor)
        onClosed: if (origem) explorador.focarLista()
    }

    PerguntaDoPainel {
        id: pergunta
        estado: estado
    }

    FolhasDoPainel {
        id: folhas
        estado: estado
        painel: painel
    }

    BarraPassageira {
        id: barra
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 16 }
        z: 10
    }
}
