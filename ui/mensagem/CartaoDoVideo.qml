import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Mensagem

// A video the service generates for an answer: the being-created frame
// with its progress while the job runs, the still frame with its ready bar
// once the file is here, a stopped frame when it failed, was cancelled or
// expired.
Column {
    id: raiz
    property ModeloDaMensagem mensagem
    property string job
    readonly property alias estado: estado
    objectName: "cartaoDoVideo"
    width: Math.min(parent ? parent.width : estado.larguraMaxima, estado.larguraMaxima)
    spacing: 6

    EstadoDoCartaoDoVideo { id: estado; mensagem: raiz.mensagem; job: raiz.job }

    // The being-created frame's wave: one turn every 2.6 s.
    property real t
    NumberAnimation on t {
        running: estado.quadro === "criando" && raiz.visible
        from: 0; to: 1; duration: 2600
        loops: Animation.Infinite
    }

    Loader {
        width: raiz.width
        sourceComponent: estado.quadro === "pronto" ? pronto : estado.quadro === "parado" ? parado : criando
    }

    Component {
        id: pronto
        ReprodutorDoVideo {
            width: raiz.width
            caminho: estado.arquivo
            proporcao: estado.proporcao
            sensivel: estado.sensivel
        }
    }

    Component {
        id: criando
        Rectangle {
            objectName: "videoSendoCriado"
            width: raiz.width
            height: width / estado.proporcao
            radius: 16
            border.color: Tema.contornoVariante
            color: "transparent"
            // The light that sweeps across the frame as t runs.
            Rectangle {
                anchors.fill: parent
                anchors.margins: 1
                radius: 15
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.16) }
                    GradientStop { position: Math.max(0.01, Math.min(0.99, raiz.t)); color: Qt.rgba(Tema.superficieAlta.r, Tema.superficieAlta.g, Tema.superficieAlta.b, 0.55) }
                    GradientStop { position: 1; color: Qt.rgba(0.55, 0.36, 0.96, 0.14) }
                }
            }
            PintorDoVideoSendoCriado {
                objectName: "pintorDoVideo"
                anchors.fill: parent
                t: raiz.t
                cor: Tema.sobreSuperficieVariante
            }
            Rectangle {
                id: painel
                objectName: "painelDoVideo"
                anchors.centerIn: parent
                width: Math.min(300, parent.width - 24)
                height: colunaDoPainel.implicitHeight + 20
                radius: 12
                color: Qt.rgba(Tema.superficie.r, Tema.superficie.g, Tema.superficie.b, 0.86)
                Column {
                    id: colunaDoPainel
                    x: 10; y: 10
                    width: painel.width - 20
                    spacing: 6
                    Row {
                        width: parent.width
                        spacing: 6
                        Icone { anchors.verticalCenter: parent.verticalCenter; nome: "filme"; cor: Tema.sobreSuperficie; lado: 16 }
                        Label {
                            objectName: "tituloDoVideo"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 20 - cancelar.width - 12
                            text: estado.titulo
                            elide: Text.ElideRight
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            color: Tema.sobreSuperficie
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        Botao {
                            id: cancelar
                            objectName: "cancelarVideo"
                            flat: true
                            padding: 4
                            enabled: !estado.baixando
                            text: ServicosDaMensagem.t("Cancelar")
                            font.pixelSize: 12
                            Accessible.name: text
                            onClicked: estado.cancelar()
                        }
                    }
                    BarraDeProgresso {
                        objectName: "progressoDoVideo"
                        width: parent.width
                        indeterminate: !estado.determinado
                        value: estado.determinado ? estado.progresso : 0
                        Accessible.name: ServicosDaMensagem.t("Progresso do vídeo")
                    }
                    Item {
                        width: parent.width
                        height: Math.max(esquerda.implicitHeight, metaDoVideo.implicitHeight)
                        Label {
                            id: esquerda
                            objectName: "subtituloDoVideo"
                            width: parent.width - metaDoVideo.implicitWidth - 8
                            text: estado.determinado ? estado.porcento : estado.subtitulo
                            elide: Text.ElideRight
                            font.pixelSize: 11
                            color: Tema.sobreSuperficieVariante
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        Label {
                            id: metaDoVideo
                            objectName: "metaDoVideo"
                            anchors.right: parent.right
                            text: estado.meta
                            font.pixelSize: 11
                            color: Tema.sobreSuperficieVariante
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                    Label {
                        objectName: "estimativaDoVideo"
                        visible: estado.estimativa.length > 0
                        width: parent.width
                        text: estado.estimativa
                        font.pixelSize: 11
                        color: Tema.sobreSuperficieVariante
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Label {
                        visible: estado.voltaSozinha
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: ServicosDaMensagem.t("Ela volta para o seu vídeo sozinha.")
                        font.pixelSize: 11
                        color: Tema.sobreSuperficieVariante
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
        }
    }

    Component {
        id: parado
        Rectangle {
            objectName: "videoParado"
            width: raiz.width
            height: width / estado.proporcao
            radius: 16
            color: Tema.superficieAlta
            border.color: Tema.contornoVariante
            Column {
                anchors.centerIn: parent
                width: parent.width - 32
                spacing: 6
                Icone {
                    anchors.horizontalCenter: parent.horizontalCenter
                    nome: estado.estado === "erro" ? "bloqueio" : "filme"
                    cor: estado.estado === "erro" ? Tema.erro : Tema.sobreSuperficieVariante
                    lado: 30
                }
                Label {
                    objectName: "tituloDoVideo"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: estado.titulo
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Tema.sobreSuperficie
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Label {
                    visible: estado.erroDoJob.length > 0
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    text: estado.erroDoJob
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: Tema.sobreSuperficieVariante
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Botao {
                    objectName: "repetirVideo"
                    anchors.right: parent.right
                    visible: estado.podeRepetir
                    text: ServicosDaMensagem.t("Tentar de novo")
                    Accessible.name: text
                    onClicked: estado.repetir()
                }
            }
        }
    }

    Row {
        objectName: "barraDoVideoPronto"
        visible: estado.quadro === "pronto"
        spacing: 4
        Botao {
            objectName: "baixarVideo"
            flat: true
            icone: "baixar"
            text: ServicosDaMensagem.t("Baixar")
            Accessible.name: ServicosDaMensagem.t("Baixar")
            onClicked: ServicosDaMensagem.baixarArquivo(raiz, estado.arquivo, "video/mp4", estado.nomeParaSalvar)
        }
        Botao {
            objectName: "compartilharVideo"
            flat: true
            icone: "compartilhar"
            text: ServicosDaMensagem.t("Compartilhar")
            Accessible.name: ServicosDaMensagem.t("Compartilhar")
            onClicked: ServicosDaMensagem.compartilharArquivo(raiz, estado.arquivo, "video/mp4", estado.nomeParaSalvar)
        }
        Botao {
            objectName: "abrirVideo"
            flat: true
            icone: "reproduzir"
            text: ServicosDaMensagem.t("Abrir no reprodutor")
            Accessible.name: ServicosDaMensagem.t("Abrir no reprodutor")
            onClicked: estado.abrirNoReprodutor()
        }
    }

    Label {
        objectName: "erroDoVideo"
        visible: estado.erro.length > 0
        width: raiz.width
        wrapMode: Text.Wrap
        text: estado.erro
        font.pixelSize: 12
        color: Tema.erro
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
