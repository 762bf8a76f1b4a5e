import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.IaLocal

// "Ajustes": the cloud fallback, the usage count, the context size, the
// models folder, CUDA with an NVIDIA card, and the engine's log.
Flickable {
    id: rolo
    objectName: "ia-local-conteudo-ajustes"
    // The page's own view model: its restart disables the header's switch,
    // and it opens the log dialog.
    property PaginaDaIaLocal pagina: null
    contentHeight: miolo.implicitHeight + 48
    clip: true
    ScrollBar.vertical: BarraDeRolagem {}
    AjustesDaIaLocal { id: ajustes; pagina: rolo.pagina }
    readonly property AjustesDaIaLocal estado: ajustes

    Miolo {
        id: miolo
        width: rolo.width
        larguraMaxima: 1180
        Column {
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12

            CartaoDaIaLocal {
                objectName: "ia-local-cartao-nuvem"
                icone: "nuvem"
                titulo: Idioma.t("Nuvem de reserva")
                Item {
                    id: linhaNuvem
                    width: parent.width
                    height: Math.max(52, textosNuvem.implicitHeight + 12)
                    readonly property string titulo: Idioma.t("Usar a nuvem quando o PC não aguentar")
                    readonly property string subtitulo: Idioma.t("Se o motor local cair ou não conseguir carregar, a mensagem vai pelo Vexora na nuvem.")
                    Column {
                        id: textosNuvem
                        anchors { left: parent.left; right: chaveNuvem.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
                        spacing: 2
                        TextoDaIaLocal { width: parent.width; text: linhaNuvem.titulo; tamanho: 14; negrito: true; Accessible.ignored: true }
                        TextoDaIaLocal { width: parent.width; text: linhaNuvem.subtitulo; tamanho: 12; fraco: true; Accessible.ignored: true }
                    }
                    Interruptor {
                        id: chaveNuvem
                        objectName: "ia-local-nuvem"
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        checked: ajustes.nuvem
                        Accessible.name: linhaNuvem.titulo
                        Accessible.description: linhaNuvem.subtitulo
                        onToggled: {
                            ajustes.definirNuvem(checked)
                            checked = Qt.binding(() => ajustes.nuvem)
                        }
                    }
                }
            }

            CartaoDaIaLocal {
                objectName: "ia-local-cartao-estatisticas"
                icone: "grafico"
                titulo: Idioma.t("Estatísticas")
                InterruptorContarUsoIaLocal { width: parent.width; estado: rolo.pagina }
            }

            CartaoDaIaLocal {
                objectName: "ia-local-cartao-contexto"
                icone: "janela"
                titulo: Idioma.t("Contexto")
                subtitulo: Idioma.t("Quanto da conversa o modelo enxerga de uma vez. Mais contexto usa mais memória.")
                ListaSuspensa {
                    id: contexto
                    objectName: "ia-local-contexto"
                    width: 200
                    model: ajustes.opcoesDeContexto
                    textRole: "rotulo"
                    valueRole: "valor"
                    currentIndex: ajustes.indiceDoContexto
                    Accessible.name: Idioma.t("Contexto")
                    onActivated: (i) => {
                        ajustes.escolherContexto(ajustes.opcoesDeContexto[i].valor)
                        currentIndex = Qt.binding(() => ajustes.indiceDoContexto)
                    }
                }
            }

            CartaoDaIaLocal {
                objectName: "ia-local-cartao-pasta"
                icone: "pasta"
                titulo: Idioma.t("Pasta de modelos")
                Item {
                    width: parent.width
                    height: Math.max(trocar.implicitHeight, caminho.implicitHeight)
                    TextEdit {
                        id: caminho
                        objectName: "ia-local-pasta-de-modelos"
                        anchors { left: parent.left; right: trocar.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.WrapAnywhere
                        textFormat: TextEdit.PlainText
                        text: ajustes.pastaDeModelos
                        color: Tema.sobreSuperficie
                        selectionColor: Tema.selecao
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(13)
                        // At most two lines.
                        height: Math.min(implicitHeight, Math.ceil(metrica.lineSpacing * 2))
                        clip: true
                        FontMetrics { id: metrica; font: caminho.font }
                        Accessible.role: Accessible.StaticText
                        Accessible.name: Idioma.t("Pasta de modelos") + ": " + text
                    }
                    Botao {
                        id: trocar
                        objectName: "ia-local-trocar-pasta"
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        text: Idioma.t("Trocar pasta")
                        onClicked: ajustes.trocarPasta()
                    }
                }
            }

            CartaoDaIaLocal {
                objectName: "ia-local-cartao-cuda"
                visible: ajustes.mostrarCuda
                icone: "raio"
                titulo: Idioma.t("Aceleração CUDA (NVIDIA)")
                TextoDaIaLocal {
                    objectName: "ia-local-cuda"
                    visible: ajustes.formaDoCuda === "indisponivel"
                    width: parent.width
                    text: Idioma.t("A aceleração CUDA ainda não está nesta versão.")
                    tamanho: 12
                    fraco: true
                }
                Item {
                    id: linhaCuda
                    visible: ajustes.formaDoCuda === "instalado"
                    width: parent.width
                    height: Math.max(44, textosCuda.implicitHeight + 8)
                    readonly property string titulo: Idioma.t("Aceleração CUDA (NVIDIA)")
                    readonly property string subtitulo: Idioma.t("Instalada. Desligue para voltar ao motor padrão.")
                    Column {
                        id: textosCuda
                        anchors { left: parent.left; right: chaveCuda.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
                        spacing: 2
                        TextoDaIaLocal { width: parent.width; text: linhaCuda.titulo; tamanho: 13; negrito: true; Accessible.ignored: true }
                        TextoDaIaLocal { width: parent.width; text: linhaCuda.subtitulo; tamanho: 12; fraco: true; Accessible.ignored: true }
                    }
                    Interruptor {
                        id: chaveCuda
                        objectName: "ia-local-cuda-chave"
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        checked: ajustes.preferirCuda
                        Accessible.name: linhaCuda.titulo
                        Accessible.description: linhaCuda.subtitulo
                        onToggled: {
                            ajustes.definirCuda(checked)
                            checked = Qt.binding(() => ajustes.preferirCuda)
                        }
                    }
                }
                Item {
                    visible: ajustes.formaDoCuda === "oferta"
                    width: parent.width
                    height: Math.max(ofertaCuda.implicitHeight, baixarCuda.height)
                    TextoDaIaLocal {
                        id: ofertaCuda
                        objectName: "ia-local-cuda-oferta"
                        anchors { left: parent.left; right: baixarCuda.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
                        text: Idioma.t("Placa NVIDIA encontrada. A aceleração CUDA oficial do llama.cpp deixa as respostas mais rápidas (download opcional de ~0,7 GB).")
                        tamanho: 12
                    }
                    Botao {
                        id: baixarCuda
                        objectName: "ia-local-baixar-cuda"
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        text: Idioma.t("Baixar CUDA")
                        onClicked: ajustes.baixarCuda()
                    }
                }
                TextoDaIaLocal {
                    objectName: "ia-local-cuda-baixando"
                    visible: ajustes.formaDoCuda === "baixando"
                    width: parent.width
                    text: Idioma.t("Baixando a aceleração CUDA…")
                    tamanho: 12
                }
                BarraDeProgresso {
                    objectName: "ia-local-cuda-progresso"
                    visible: ajustes.formaDoCuda === "baixando"
                    width: parent.width
                    from: 0
                    to: 1
                    value: ajustes.progressoDoCuda
                    Accessible.name: Idioma.t("Baixando a aceleração CUDA…") + " " + Math.round(ajustes.progressoDoCuda * 100) + "%"
                }
                TextoDaIaLocal {
                    objectName: "ia-local-cuda-erro"
                    visible: (ajustes.formaDoCuda === "baixando" || ajustes.formaDoCuda === "oferta") && ajustes.erroDoCuda !== ""
                    width: parent.width
                    text: ajustes.erroDoCuda
                    tamanho: 12
                    color: Tema.erro
                }
            }

            CartaoDaIaLocal {
                objectName: "ia-local-cartao-registro"
                icone: "recibo"
                titulo: Idioma.t("Registro do motor")
                subtitulo: Idioma.t("As últimas linhas do motor, para entender um erro.")
                Botao {
                    objectName: "ia-local-abrir-registro"
                    icone: "abrirFora"
                    text: Idioma.t("Abrir o registro")
                    Accessible.name: Idioma.t("Abrir o registro")
                    enabled: rolo.pagina !== null
                    onClicked: rolo.pagina.verRegistro()
                }
            }
        }
    }
}
