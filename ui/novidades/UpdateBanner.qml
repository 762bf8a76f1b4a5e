import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Novidades

// The update banner: shown only while an update needs attention. The text
// column opens the update screen; the buttons act on the updater.
Rectangle {
    id: banner
    objectName: "UpdateBanner"
    readonly property alias estado: vm
    readonly property color azul: Tema.escuro ? "#60A5FA" : "#2563EB"
    readonly property bool pronto: vm.fase === "pronto"
    visible: vm.bannerVisivel
    implicitHeight: visible ? Math.max(56, coluna.implicitHeight + 20) : 0
    radius: Tema.raioDoCartao
    color: pronto ? Qt.rgba(azul.r, azul.g, azul.b, 0.14) : Tema.superficieAlta
    border.color: Tema.contornoVariante
    clip: true
    Accessible.role: Accessible.Grouping
    Accessible.name: vm.tituloDoBanner

    EstadoDaAtualizacao { id: vm }

    Icone {
        id: icone
        anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
        nome: vm.iconeDoBanner
        cor: banner.pronto ? banner.azul : Tema.sobreSuperficieVariante
        lado: Tema.tamanho(20)
    }
    // The icon-less text column is one tap target.
    LinhaDeBotao {
        id: alvo
        objectName: "banner-abrir"
        anchors { left: icone.right; leftMargin: 12; right: botoes.left; rightMargin: 8; top: parent.top; bottom: parent.bottom }
        onClicked: vm.abrirTela()
        Accessible.name: vm.tituloDoBanner
        background: Item {}
        contentItem: Item {}
        Column {
            id: coluna
            width: parent.width
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Label {
                objectName: "banner-titulo"
                width: parent.width
                text: vm.tituloDoBanner
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(13.5)
                font.weight: Font.DemiBold
            }
            Label {
                objectName: "banner-transferencia"
                visible: text !== ""
                width: parent.width
                text: vm.linhaDaTransferencia
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12)
            }
            Label {
                objectName: "banner-notas"
                visible: banner.pronto && vm.notas !== ""
                width: parent.width
                text: vm.notas
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: Tema.sobreSuperficieVariante
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12)
            }
            Label {
                objectName: "banner-erro"
                visible: vm.fase === "erro" && vm.erro !== ""
                width: parent.width
                text: vm.erro
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: Tema.erro
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12)
            }
            Label {
                visible: banner.pronto && vm.notas !== ""
                text: Idioma.t("ver o que mudou")
                color: Tema.primaria
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(12)
            }
        }
    }
    Row {
        id: botoes
        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
        spacing: 6
        Botao {
            objectName: "banner-instalar"
            visible: banner.pronto
            highlighted: true
            enabled: !vm.aguardandoOcioso
            text: vm.botaoInstalar
            onClicked: vm.instalar()
        }
        Botao {
            objectName: "banner-baixar"
            visible: vm.mostraBaixar
            highlighted: true
            text: Idioma.t("Baixar")
            onClicked: vm.procurar()
        }
        Botao {
            objectName: "banner-tentar"
            visible: vm.mostraTentar
            text: Idioma.t("Tentar de novo")
            onClicked: vm.procurar()
        }
        BotaoDeFerramenta {
            objectName: "banner-fechar"
            visible: vm.mostraFechar
            icone: "fechar"
            dica: Idioma.t("Agora não")
            Accessible.name: Idioma.t("Agora não")
            onClicked: vm.dispensar()
        }
    }
    BarraDeProgresso {
        objectName: "banner-progresso"
        visible: vm.mostraBarra
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 3
        from: 0
        to: 1
        value: vm.progresso
        indeterminate: !vm.progressoDeterminado
        Accessible.name: Idioma.t("Progresso da atualização")
        Accessible.description: Math.round(vm.progresso * 100) + "%"
    }
}
