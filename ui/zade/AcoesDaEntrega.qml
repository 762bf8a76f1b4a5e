import QtQuick
import Vexora.Comum
import Vexora.Zade

// A finished task's delivery: its project's files and folder, and the page
// it made in the in-app preview or the browser.
Flow {
    id: acoes
    property ModeloDoTrabalho trabalho
    readonly property var _entrega: trabalho ? trabalho.entrega : ({})
    objectName: "acoes-pos-conclusao"
    spacing: 2
    Accessible.role: Accessible.Grouping
    Accessible.name: Idioma.t("Entrega da tarefa")

    component BotaoDaEntrega: Botao {
        property string rotulo
        flat: true
        padding: 4
        leftPadding: 8
        rightPadding: 8
        implicitHeight: 28
        palette.buttonText: Tema.sobreSuperficieVariante
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(11.5)
        font.weight: Font.DemiBold
        text: rotulo
        Accessible.name: rotulo
    }

    BotaoDaEntrega {
        objectName: "conclusao-arquivos-projeto"
        visible: acoes._entrega.arquivosDoProjeto === true
        icone: "copiar"
        rotulo: Idioma.t("Arquivos do projeto")
        onClicked: acoes.trabalho.abrirArquivosDoProjeto()
    }
    BotaoDaEntrega {
        objectName: "conclusao-abrir-pasta"
        visible: acoes._entrega.abrirPasta === true
        icone: "pasta"
        rotulo: Idioma.t("Abrir pasta")
        onClicked: acoes.trabalho.abrirPasta()
    }
    BotaoDaEntrega {
        objectName: "conclusao-abrir-vexora"
        visible: acoes._entrega.noVexora === true
        icone: "janela"
        rotulo: Idioma.t("Abrir no Vexora")
        onClicked: acoes.trabalho.abrirPrevia(true)
    }
    BotaoDaEntrega {
        objectName: "conclusao-testar-navegador"
        visible: acoes._entrega.noNavegador === true
        icone: "navegador"
        rotulo: Idioma.t("Testar no navegador")
        onClicked: acoes.trabalho.abrirPrevia(false)
    }
}
