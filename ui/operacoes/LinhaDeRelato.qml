import QtQuick
import QtQuick.Controls
import Vexora.Comum

// One report of the desk (private to it): the head line opens and closes
// it; open, its description, flow, dossier and the decisions. Everything a
// person wrote is plain text.
Column {
    id: linha
    property var dados: ({})
    property bool _aberto: false
    signal decidir(string acao)
    readonly property color _cor: dados.cor === "contorno" ? Tema.contornoVariante
                                : dados.cor === "erro" ? Tema.erro
                                : dados.cor === "verde" ? "#43A047" : Tema.primaria
    readonly property string _estado: dados.encerrado ? Idioma.t("encerrados")
                                    : dados.aprovado ? Idioma.t("aprovados") : Idioma.t("aguardando")

    AbstractButton {
        id: cabeca
        objectName: "relato-cabeca-" + (linha.dados.linha === undefined ? "" : linha.dados.linha)
        width: parent.width
        focusPolicy: Qt.StrongFocus
        implicitHeight: faixa.implicitHeight + 14
        Accessible.role: Accessible.Button
        Accessible.name: (linha.dados.automatico ? Idioma.t("O próprio app relatou") : (linha.dados.solicitante || ""))
                         + ", " + (linha.dados.titulo || "") + ", " + (linha.dados.quando || "") + ", " + linha._estado
        Accessible.onPressAction: cabeca.clicked()
        onClicked: linha._aberto = !linha._aberto
        background: Rectangle { color: cabeca.down ? Tema.foco : cabeca.hovered ? Tema.pairar : "transparent" }
        contentItem: Item { // qmllint disable deferred-property-id
            Row {
                id: faixa
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 8; rightMargin: 6 }
                spacing: 0
                readonly property real _fixos: 3 + 9 + quem.width + 9 + (alta.visible ? 21 : 0) + (aprovado.visible ? 21 : 0) + 8 + tempo.width + 4 + seta.width
                Rectangle { width: 3; height: 26; radius: 2; color: linha._cor; anchors.verticalCenter: parent.verticalCenter }
                Item { width: 9; height: 1 }
                Item {
                    id: quem
                    anchors.verticalCenter: parent.verticalCenter
                    width: linha.dados.automatico ? raio.implicitWidth : Math.min(solicitante.implicitWidth, 130)
                    height: Math.max(raio.implicitHeight, solicitante.implicitHeight)
                    Icone {
                        id: raio
                        visible: linha.dados.automatico === true
                        nome: "raio"
                        cor: Tema.sobreSuperficieVariante
                        lado: 16
                        ToolTip.visible: visible && cabeca.hovered
                        ToolTip.text: Idioma.t("O próprio app relatou")
                    }
                    Label {
                        id: solicitante
                        visible: linha.dados.automatico !== true
                        width: parent.width
                        text: linha.dados.solicitante || ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        font.pixelSize: Tema.tamanho(12)
                        font.weight: Font.DemiBold
                        Accessible.ignored: true
                    }
                }
                Item { width: 9; height: 1 }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(20, faixa.width - faixa._fixos)
                    text: linha.dados.titulo || ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.strikeout: linha.dados.encerrado === true
                    color: linha.dados.encerrado ? Tema.sobreSuperficieVariante : Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12.5)
                    Accessible.ignored: true
                }
                Label {
                    id: alta
                    visible: linha.dados.alta === true && linha.dados.encerrado !== true
                    anchors.verticalCenter: parent.verticalCenter
                    leftPadding: 6
                    text: "!"
                    color: linha._cor
                    font.pixelSize: Tema.tamanho(15)
                    font.weight: Font.Black
                    Accessible.ignored: true
                }
                Item { visible: aprovado.visible; width: 6; height: 1 }
                Icone {
                    id: aprovado
                    visible: linha.dados.aprovado === true && linha.dados.encerrado !== true
                    anchors.verticalCenter: parent.verticalCenter
                    nome: "certo"
                    cor: "#43A047"
                    lado: 15
                    ToolTip.visible: visible && cabeca.hovered
                    ToolTip.text: Idioma.t("você aprovou")
                }
                Item { width: 8; height: 1 }
                Label {
                    id: tempo
                    anchors.verticalCenter: parent.verticalCenter
                    text: linha.dados.quando || ""
                    textFormat: Text.PlainText
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(10.5)
                    Accessible.ignored: true
                }
                Item { width: 4; height: 1 }
                Icone {
                    id: seta
                    anchors.verticalCenter: parent.verticalCenter
                    nome: linha._aberto ? "acima" : "abaixo"
                    cor: Tema.sobreSuperficieVariante
                    lado: 18
                }
            }
        }
    }
    Column {
        objectName: "relato-detalhe"
        visible: linha._aberto
        x: 20
        width: parent.width - 30
        spacing: 0
        bottomPadding: 10
        TextEdit {
            objectName: "relato-descricao"
            visible: text !== ""
            width: parent.width
            readOnly: true
            selectByMouse: true
            activeFocusOnPress: false
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            text: linha._aberto ? (linha.dados.descricao || "") : ""
            color: Tema.sobreSuperficie
            selectionColor: Tema.selecao
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(12)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Label {
            objectName: "relato-fluxo"
            visible: (linha.dados.fluxo || "") !== ""
            width: parent.width
            topPadding: 6
            text: linha.dados.fluxo || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(11)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Row {
            visible: (linha.dados.dossie || "") !== ""
            width: parent.width
            topPadding: 8
            spacing: 6
            Icone {
                nome: "arquivo"
                cor: Tema.sobreSuperficieVariante
                lado: Tema.tamanho(14)
            }
            Flickable {
                width: parent.width - 26
                height: dossie.implicitHeight
                contentWidth: dossie.implicitWidth
                clip: true
                interactive: contentWidth > width
                TextEdit {
                    id: dossie
                    objectName: "relato-dossie"
                    readOnly: true
                    selectByMouse: true
                    activeFocusOnPress: false
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.NoWrap
                    text: linha._aberto ? (linha.dados.dossie || "") : ""
                    color: Tema.sobreSuperficie
                    selectionColor: Tema.selecao
                    font.family: Tema.mono
                    font.pixelSize: Tema.tamanho(11)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
        Item { width: 1; height: 4 }
        Row {
            visible: linha.dados.encerrado !== true
            anchors.right: parent.right
            spacing: 4
            Botao {
                objectName: "relato-encerrar"
                flat: true
                text: Idioma.t("Encerrar")
                onClicked: linha.decidir("complete")
            }
            Botao {
                objectName: "relato-aprovar"
                highlighted: true
                text: linha.dados.aprovado ? Idioma.t("Cobrar de novo") : Idioma.t("Aprovar conserto")
                onClicked: linha.decidir(linha.dados.aprovado ? "requeue" : "approve")
            }
        }
    }
    Rectangle {
        width: parent.width
        height: 1
        color: Qt.rgba(Tema.contornoVariante.r, Tema.contornoVariante.g, Tema.contornoVariante.b, 0.5)
    }
}
