import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Area

// The project bar: where the project lives, creating at its root, the
// three tools of a local project, reload and close.
Rectangle {
    id: barra
    objectName: "barraDoProjeto"
    property EstadoDoProjetoPainel estado: PainelVazio.estado
    signal pedirFolha(string qual)
    height: 36
    color: Tema.superficie
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Tema.contornoVariante }
    Row {
        id: nome
        anchors { left: parent.left; leftMargin: 10; right: acoes.left; rightMargin: 6; verticalCenter: parent.verticalCenter }
        spacing: 8
        Icone {
            anchors.verticalCenter: parent.verticalCenter
            nome: barra.estado.remoto ? "nuvem" : "pasta"
            cor: Tema.sobreSuperficieVariante
            lado: 16
        }
        Text {
            objectName: "rotuloDoProjeto"
            anchors.verticalCenter: parent.verticalCenter
            width: nome.width - 30
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: barra.estado.rotulo
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13)
            font.bold: true
            Accessible.role: Accessible.Heading
            Accessible.name: text
            HoverHandler { id: sobreONome }
            ToolTip.visible: sobreONome.hovered
            ToolTip.text: barra.estado.dicaDoRotulo
            ToolTip.delay: 500
        }
    }
    Row {
        id: acoes
        anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
        spacing: 0
        IndicadorDeEspera {
            visible: barra.estado.ocupado
            running: visible
            width: 24
            height: 24
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: Idioma.t("Carregando")
        }
        BotaoDeFerramenta {
            id: criar
            objectName: "criarNaRaiz"
            visible: !barra.estado.ocupado
            enabled: barra.estado.podeEditar
            text: "+"
            dica: Idioma.t("Criar na raiz do projeto")
            Accessible.name: dica
            onClicked: menuCriar.abrirEm(criar, 0, criar.height)
        }
        BotaoDeFerramenta {
            objectName: "abrirRapidamente"
            visible: barra.estado.local
            icone: "busca"
            dica: Idioma.t("Abrir rapidamente")
            Accessible.name: dica
            onClicked: barra.pedirFolha("busca")
        }
        BotaoDeFerramenta {
            objectName: "testesDoProjeto"
            visible: barra.estado.local
            icone: "frasco"
            dica: Idioma.t("Testes do projeto")
            Accessible.name: dica
            onClicked: barra.pedirFolha("testes")
        }
        BotaoDeFerramenta {
            objectName: "executarEDepurar"
            visible: barra.estado.local
            icone: "reproduzir"
            dica: Idioma.t("Executar e depurar")
            Accessible.name: dica
            onClicked: barra.pedirFolha("execucoes")
        }
        BotaoDeFerramenta {
            objectName: "recarregarProjeto"
            icone: "atualizar"
            dica: Idioma.t("Recarregar")
            Accessible.name: dica
            onClicked: barra.estado.recarregar()
        }
        BotaoDeFerramenta {
            objectName: "fecharProjeto"
            icone: "fechar"
            dica: Idioma.t("Fechar projeto")
            Accessible.name: dica
            onClicked: barra.estado.fecharProjeto()
        }
    }
    MenuNoPonteiro {
        id: menuCriar
        itens: [{ icone: "somar", rotulo: Idioma.t("Novo arquivo"), valor: "arquivo" },
                { icone: "pastaNova", rotulo: Idioma.t("Nova pasta"), valor: "pasta" }]
        onEscolhido: (valor) => barra.estado.criarNaRaiz(valor === "pasta")
    }
}
