import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Area

// A web page, an SVG drawing or a served PHP page inside the program, with
// its address one click away in the browser. The web view is made on a file
// of its own, so that a view that cannot start leaves the page standing in
// its failure state.
Rectangle {
    id: pagina
    objectName: "PreviaPage"
    property url uri
    property string caminhoLocal: ""
    property string nome: ""
    signal fechar()
    color: Tema.fundo

    function focarInicio() { voltar.forceActiveFocus() }
    Keys.onEscapePressed: pagina.fechar()

    EstadoDaPrevia { id: vm; objectName: "previa-estado" }
    readonly property string titulo: nome !== "" ? nome : Idioma.t("Prévia")

    Rectangle {
        id: barra
        objectName: "previa-barra-compacta"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: pagina.width < 600 ? 52 : 44
        color: Tema.barraDoApp
        Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Tema.contornoVariante }
        Row {
            anchors { left: parent.left; leftMargin: 8; right: abrirFora.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
            spacing: 8
            BotaoDeFerramenta {
                id: voltar
                objectName: "previa-voltar"
                icone: "voltar"
                dica: Idioma.t("Voltar")
                Accessible.name: Idioma.t("Voltar")
                onClicked: pagina.fechar()
            }
            Icone {
                anchors.verticalCenter: parent.verticalCenter
                nome: "navegador"
                lado: 16
            }
            Text {
                objectName: "previa-titulo"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - voltar.width - 40
                text: pagina.titulo
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(14)
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }
        BotaoDeFerramenta {
            id: abrirFora
            objectName: "previa-abrir-navegador"
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            icone: "abrirFora"
            dica: Idioma.t("Abrir no navegador")
            Accessible.name: Idioma.t("Abrir no navegador")
            onClicked: PreviasNaTela.abrirNoNavegador(pagina)
        }
    }

    Item {
        id: corpo
        anchors { left: parent.left; right: parent.right; top: barra.bottom; bottom: parent.bottom }

        Loader {
            id: vista
            objectName: "previa-vista"
            anchors.fill: parent
            // Made anew (the next generation) after the runtime was installed.
            property int geracao: vm.geracao
            onGeracaoChanged: { active = false; active = true }
            // Loads unseen: a view that is not shown may not load at all.
            opacity: vm.pronto ? 1 : 0
            source: vm.erro === "" ? "VistaWeb.qml" : ""
            onStatusChanged: if (status === Loader.Error) vm.falhou(Idioma.t("A prévia embutida não iniciou."))
            onLoaded: item.endereco = pagina.uri
            Connections {
                target: vista.item
                ignoreUnknownSignals: true
                function onCarregou() { vm.carregou() }
                function onFalhou(motivo) { vm.falhou(motivo) }
            }
        }
        IndicadorDeEspera {
            objectName: "previa-carregando"
            anchors.centerIn: parent
            visible: !vm.pronto && vm.erro === ""
            running: visible
            Accessible.name: Idioma.t("Carregando a prévia")
        }

        Column {
            objectName: "previa-falha"
            visible: vm.erro !== ""
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 420)
            spacing: 14
            Icone {
                anchors.horizontalCenter: parent.horizontalCenter
                nome: "navegador"
                cor: Tema.sobreSuperficieVariante
                lado: 40
            }
            Label {
                objectName: "previa-texto-da-falha"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                // Only Windows has a runtime of its own to miss.
                text: Qt.platform.os === "windows"
                      ? Idioma.t("A prévia embutida precisa do WebView2 do Windows. Dá para abrir no seu navegador do mesmo jeito.")
                      : Idioma.t("A prévia embutida não iniciou. Dá para abrir no seu navegador do mesmo jeito.")
                color: Tema.sobreSuperficie
                font.family: Tema.familia
                font.pixelSize: Tema.tamanho(14)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Botao {
                objectName: "previa-falha-abrir-navegador"
                anchors.horizontalCenter: parent.horizontalCenter
                highlighted: true
                text: Idioma.t("Abrir no navegador")
                onClicked: PreviasNaTela.abrirNoNavegador(pagina)
            }
        }
    }

}
