import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Extensoes

// The service's official connectors with connect and disconnect; one
// connector at a time waits for its authorisation in the browser.
Column {
    id: lista
    readonly property ConectoresOficiaisState vm: ConectoresOficiaisState {}
    // A failure of a connection, for the host's transient bar.
    signal avisar(string texto)
    objectName: "conectores-oficiais"
    spacing: 10
    Connections {
        target: lista.vm
        function onAvisar(texto) { lista.avisar(texto) }
    }

    Text {
        text: Idioma.t("Conectores oficiais")
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(15)
        font.weight: Font.DemiBold
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Label {
        width: parent.width
        text: Idioma.t("Serviços que o Vexora acessa pelo login oficial de cada um. A autorização fica no servidor; este aparelho nunca guarda a senha nem o token.")
        wrapMode: Text.Wrap
        color: Tema.sobreSuperficieVariante
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(12.5)
    }
    IndicadorDeEspera {
        objectName: "conectores-carregando"
        visible: lista.vm.carregando
        running: visible
        width: 28; height: 28
        Accessible.name: Idioma.t("Carregando")
    }
    Label {
        objectName: "conectores-erro"
        visible: !lista.vm.carregando && lista.vm.erro !== ""
        width: parent.width
        text: lista.vm.erro !== "" ? lista.vm.erro : Idioma.t("Não consegui carregar os conectores agora.")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Tema.erro
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(12.5)
    }
    Repeater {
        model: lista.vm.carregando || lista.vm.erro !== "" ? [] : lista.vm.conectores
        delegate: Rectangle {
            id: cartao
            required property var modelData
            readonly property bool esperando: lista.vm.pendente === modelData.slug
            objectName: "conector-" + modelData.slug
            width: lista.width
            height: Math.max(56, textos.implicitHeight + 20)
            radius: 12
            color: Tema.superficie
            border.color: Tema.contornoVariante
            Accessible.role: Accessible.Grouping
            Accessible.name: modelData.nome + ", " + subtitulo.text
            Icone {
                id: icone
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                nome: cartao.modelData.conectado ? "certo" : "elo"
                cor: cartao.modelData.conectado ? "#16A34A" : Tema.sobreSuperficieVariante
                lado: 18
                Accessible.ignored: true
            }
            Column {
                id: textos
                anchors { left: icone.right; leftMargin: 12; right: fim.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
                spacing: 2
                Label {
                    width: parent.width
                    text: cartao.modelData.nome
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(14)
                    font.weight: Font.DemiBold
                    Accessible.ignored: true
                }
                Label {
                    id: subtitulo
                    width: parent.width
                    text: cartao.esperando && !cartao.modelData.conectado ? Idioma.t("Aguardando a autorização no navegador…")
                          : cartao.modelData.conectado ? Idioma.t("Conectado") : cartao.modelData.descricao
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12)
                    Accessible.ignored: true
                }
            }
            Item {
                id: fim
                anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                width: cartao.esperando ? 24 : botao.implicitWidth
                height: 36
                IndicadorDeEspera {
                    visible: cartao.esperando
                    running: visible
                    anchors.centerIn: parent
                    width: 24; height: 24
                    Accessible.name: Idioma.t("Aguarde")
                }
                Botao {
                    id: botao
                    objectName: "conector-acao-" + cartao.modelData.slug
                    visible: !cartao.esperando
                    anchors.right: parent.right
                    flat: true
                    enabled: lista.vm.pendente === ""
                    text: cartao.modelData.conectado ? Idioma.t("Desconectar") : Idioma.t("Conectar")
                    onClicked: cartao.modelData.conectado ? lista.vm.desconectar(cartao.modelData.slug)
                                                          : lista.vm.conectar(cartao.modelData.slug)
                }
            }
        }
    }
}
