import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Area

// The file tree: a filter, the agent's changes, the root row and one row per
// visible entry. Rows are selected, opened, dragged onto folders and carry a
// menu; the keyboard walks them as a tree.
Item {
    id: explorador
    objectName: "exploradorDoProjeto"
    property EstadoDoProjetoPainel estado: PainelVazio.estado
    property bool embutido: false
    signal abrirMenu(string caminho, Item origem, real x, real y)
    function focarLista() { lista.forceActiveFocus() }

    Column {
        id: cima
        width: parent.width
        Rectangle {
            visible: explorador.embutido
            width: parent.width
            height: visible ? 35 : 0
            color: Tema.superficie
            Text {
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: 20
                text: Idioma.t("Explorador")
                color: Tema.sobreSuperficieVariante
                Icone {
                    anchors.verticalCenter: parent.verticalCenter
                    nome: "lista"
                    cor: Tema.sobreSuperficieVariante
                    lado: 14
                }
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12)
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
                Accessible.name: Idioma.t("Explorador")
            }
            Label {
                objectName: "contagemDoExplorador"
                anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
                text: String(explorador.estado.emCache)
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(11)
            }
        }
        Item {
            width: parent.width
            height: 40
            CampoDeTexto {
                id: filtro
                objectName: "filtroDoExplorador"
                anchors { fill: parent; margins: 4; leftMargin: 8; rightMargin: 8 }
                leftPadding: 28
                rightPadding: limpar.visible ? 30 : 8
                placeholderText: Idioma.t("Filtrar arquivos")
                text: explorador.estado.filtro
                onTextEdited: explorador.estado.filtro = text
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12.5)
                color: Tema.sobreSuperficie
                placeholderTextColor: Tema.sobreSuperficieVariante
                Accessible.name: Idioma.t("Filtrar arquivos")
                Keys.onDownPressed: lista.forceActiveFocus()
                background: Rectangle {
                    radius: 8
                    color: Tema.superficieAlta
                    border.width: filtro.activeFocus ? 1 : 0
                    border.color: Tema.primaria
                }
                Icone {
                    x: 9
                    anchors.verticalCenter: parent.verticalCenter
                    nome: "busca"
                    cor: Tema.sobreSuperficieVariante
                }
                BotaoDeFerramenta {
                    id: limpar
                    objectName: "limparFiltro"
                    visible: filtro.text.trim() !== ""
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    icone: "fechar"
                    dica: Idioma.t("Limpar filtro")
                    Accessible.name: dica
                    onClicked: { explorador.estado.filtro = ""; filtro.forceActiveFocus() }
                }
            }
        }
        MudancasDaMissao {
            width: parent.width
            estado: explorador.estado
            visible: explorador.estado.mudancas.length > 0 && explorador.estado.filtro.trim() === ""
        }
        Item {
            objectName: "raizDoExplorador"
            width: parent.width
            height: 30
            Label {
                x: 10
                width: parent.width - 20
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                textFormat: Text.PlainText
                leftPadding: 22
                text: explorador.estado.nomeDoProjeto
                color: Tema.sobreSuperficie
                Icone {
                    anchors.verticalCenter: parent.verticalCenter
                    nome: explorador.estado.remoto ? "nuvem" : "pasta"
                    cor: Tema.sobreSuperficie
                    lado: 15
                }
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12.5)
                font.weight: Font.DemiBold
                Accessible.role: Accessible.StaticText
                Accessible.name: explorador.estado.nomeDoProjeto
            }
        }
    }

    // The tree area also takes drops, into the root.
    DropArea {
        id: soltarNaRaiz
        anchors { left: parent.left; right: parent.right; top: cima.bottom; bottom: parent.bottom }
        keys: ["vexora-item"]
        property bool aceito: false
        onEntered: (drag) => { aceito = explorador.estado.aceitaSoltar(drag.source.caminho, explorador.estado.raiz); drag.accepted = aceito }
        onExited: aceito = false
        onDropped: (drop) => { aceito = false; explorador.estado.soltar(drop.source.caminho, explorador.estado.raiz) }
        Rectangle {
            anchors.fill: parent
            color: soltarNaRaiz.aceito ? Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.06) : "transparent"
            border.width: soltarNaRaiz.aceito ? 1.5 : 0
            border.color: Tema.primaria
            Behavior on color { ColorAnimation { duration: 120 } }
        }
        ListView {
            id: lista
            objectName: "arvoreDoExplorador"
            anchors.fill: parent
            topMargin: 4
            bottomMargin: 4
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: explorador.estado.linhas
            currentIndex: explorador.estado.linhas.indiceDe(explorador.estado.selecionado)
            keyNavigationEnabled: false
            activeFocusOnTab: true
            ScrollBar.vertical: BarraDeRolagem { policy: ScrollBar.AsNeeded }
            Accessible.role: Accessible.Tree
            Accessible.name: Idioma.t("Arquivos do projeto")
            delegate: LinhaDoExplorador {
                required tipo
                required nome
                required caminho
                required pasta
                required profundidade
                required expandida
                required carregando
                required selecionada
                required mudanca
                required icone
                required corDoIcone
                width: lista.width
                estado: explorador.estado
                onMenu: (origem, px, py) => explorador.abrirMenu(caminho, origem, px, py)
            }
            function atual() { const a = currentItem as LinhaDoExplorador; return a && a.tipo === "item" ? a : null }
            function mover(d) {
                const n = count
                if (n === 0) return
                const i = Math.max(0, Math.min(n - 1, currentIndex + d))
                positionViewAtIndex(i, ListView.Contain)
                const alvo = itemAtIndex(i) as LinhaDoExplorador
                if (alvo && alvo.tipo === "item") explorador.estado.selecionar(alvo.caminho)
            }
            Keys.onUpPressed: mover(-1)
            Keys.onDownPressed: mover(1)
            Keys.onRightPressed: { const a = atual(); if (a && a.pasta && !a.expandida) explorador.estado.alternar(a.caminho) }
            Keys.onLeftPressed: { const a = atual(); if (a && a.pasta && a.expandida) explorador.estado.alternar(a.caminho) }
            Keys.onReturnPressed: { const a = atual(); if (a) explorador.estado.abrirItem(a.caminho) }
            Keys.onEnterPressed: { const a = atual(); if (a) explorador.estado.abrirItem(a.caminho) }
            Keys.onPressed: (e) => {
                const a = atual()
                if (!a) return
                if (e.key === Qt.Key_F2 && explorador.estado.podeEditar) { explorador.estado.agir(a.caminho, "renomear"); e.accepted = true }
                else if (e.key === Qt.Key_Delete && explorador.estado.podeEditar) { explorador.estado.agir(a.caminho, "excluir"); e.accepted = true }
                else if (e.key === Qt.Key_Menu || (e.key === Qt.Key_F10 && (e.modifiers & Qt.ShiftModifier))) {
                    explorador.abrirMenu(a.caminho, a, 24, a.height)
                    e.accepted = true
                }
            }
        }
        Label {
            objectName: "arvoreVazia"
            visible: lista.count === 0 && !explorador.estado.carregandoRaiz
            anchors.centerIn: parent
            width: parent.width - 32
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: explorador.estado.filtro.trim() !== "" ? Idioma.t("Nenhum arquivo corresponde ao filtro.")
                                                         : Idioma.t("Nenhum arquivo encontrado.")
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12.5)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
