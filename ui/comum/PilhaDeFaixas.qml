import QtQuick
import QtQuick.Controls
import Vexora.Comum

// The top banners over every screen, newest on top; the root view places
// it at the top of the window. A swipe up or the 6 s expiry removes one; a
// click removes it and runs its action.
Item {
    id: pilha
    objectName: "pilhaDeFaixas"
    visible: FaixasDoTopo.mostrando
    width: Math.min(460, parent ? parent.width - 20 : 460)
    height: coluna.implicitHeight

    Column {
        id: coluna
        width: pilha.width
        spacing: 6
        Repeater {
            model: FaixasDoTopo
            delegate: Item {
                id: faixa
                objectName: "faixa-do-topo"
                required property var chave
                required property string titulo
                required property string corpo
                required property int repeticoes
                required property string hora
                required property string iniciais
                required property string corDoAvatar
                required property string foto
                required property string icone
                required property bool daEquipe
                required property string caminhoDaFoto
                required property string autor
                required property string semente
                width: coluna.width
                height: cartao.height
                opacity: 0

                // Slides down from above its place as it first shows; later
                // changes of the stack only move it.
                transform: Translate { id: deslize; y: -1.2 * faixa.height }
                ParallelAnimation {
                    id: entrada
                    running: true
                    NumberAnimation { target: deslize; property: "y"; to: 0; duration: 260; easing.type: Easing.OutCubic }
                    NumberAnimation { target: faixa; property: "opacity"; to: 1; duration: 260; easing.type: Easing.OutCubic }
                }

                Rectangle {
                    x: 0; y: 3
                    width: cartao.width; height: cartao.height
                    radius: 16
                    color: "black"
                    opacity: Tema.escuro ? 0.5 : 0.18
                }
                Rectangle {
                    id: cartao
                    objectName: "cartaoDaFaixa"
                    width: parent.width
                    height: linha.implicitHeight + 20
                    radius: 16
                    color: Tema.escuro ? Tema.superficieAlta : Tema.superficie
                    border.color: Qt.rgba(Tema.contornoVariante.r, Tema.contornoVariante.g, Tema.contornoVariante.b, 0.6)
                    Accessible.role: Accessible.Button
                    Accessible.name: faixa.titulo + ". " + faixa.corpo
                    Accessible.onPressAction: FaixasDoTopo.tocar(faixa.chave)

                    Row {
                        id: linha
                        x: 12; y: 10
                        width: parent.width - 24
                        spacing: 10
                        // A team member's photo as the team space draws it,
                        // loaded by address so this module needs none of its.
                        Loader {
                            id: fotoDaEquipe
                            active: faixa.daEquipe
                            visible: active
                            width: 40; height: 40
                            source: active ? "qrc:/qt/qml/Vexora/Equipe/FotoDaPessoa.qml" : ""
                            Binding { target: fotoDaEquipe.item; property: "tamanho"; value: 40; when: fotoDaEquipe.item !== null }
                            Binding { target: fotoDaEquipe.item; property: "nome"; value: faixa.autor; when: fotoDaEquipe.item !== null }
                            Binding { target: fotoDaEquipe.item; property: "caminho"; value: faixa.caminhoDaFoto; when: fotoDaEquipe.item !== null }
                            Binding { target: fotoDaEquipe.item; property: "semente"; value: faixa.semente; when: fotoDaEquipe.item !== null }
                        }
                        Rectangle {
                            id: avatar
                            visible: !faixa.daEquipe
                            width: 40; height: 40; radius: 20
                            color: faixa.corDoAvatar
                            clip: true
                            Icone {
                                anchors.centerIn: parent
                                visible: foto.status !== Image.Ready && faixa.icone !== ""
                                nome: faixa.icone
                                cor: "white"
                                lado: 20
                            }
                            Label {
                                anchors.centerIn: parent
                                visible: foto.status !== Image.Ready && faixa.icone === ""
                                text: faixa.iniciais
                                color: "white"
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(15)
                                font.weight: Font.Bold
                                Accessible.ignored: true
                            }
                            Image {
                                id: foto
                                anchors.fill: parent
                                source: faixa.foto
                                fillMode: Image.PreserveAspectCrop
                                asynchronous: true
                                visible: status === Image.Ready
                            }
                        }
                        Column {
                            width: linha.width - 40 - linha.spacing
                            spacing: 2
                            Row {
                                width: parent.width
                                spacing: 6
                                Label {
                                    objectName: "tituloDaFaixa"
                                    width: parent.width - (novas.visible ? novas.width + 6 : 0) - horaDaFaixa.width - 6
                                    text: faixa.titulo
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    color: Tema.sobreSuperficie
                                    font.family: Tema.familia
                                    font.pixelSize: Tema.tamanho(14)
                                    font.weight: Font.Bold
                                }
                                Label {
                                    id: novas
                                    objectName: "novasDaFaixa"
                                    visible: faixa.repeticoes > 1
                                    text: faixa.repeticoes + " " + Idioma.t("novas")
                                    color: Tema.primaria
                                    font.family: Tema.familia
                                    font.pixelSize: Tema.tamanho(11)
                                    font.weight: Font.DemiBold
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                                Label {
                                    id: horaDaFaixa
                                    objectName: "horaDaFaixa"
                                    text: faixa.hora
                                    color: Tema.sobreSuperficieVariante
                                    font.family: Tema.familia
                                    font.pixelSize: Tema.tamanho(11)
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                            }
                            Label {
                                objectName: "corpoDaFaixa"
                                width: parent.width
                                text: faixa.corpo
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                lineHeight: 1.3
                                color: Tema.sobreSuperficieVariante
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(13)
                            }
                        }
                    }

                    TapHandler { onTapped: FaixasDoTopo.tocar(faixa.chave) }
                    DragHandler {
                        id: arrasto
                        target: null
                        xAxis.enabled: false
                        onActiveChanged: if (!active && arrasto.translation.y < -24) FaixasDoTopo.dispensar(faixa.chave)
                    }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                }
            }
        }
    }
}
