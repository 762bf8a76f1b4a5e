import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Zade

// One finished tool action; opens to its path, diff and output when it has
// any.
Column {
    id: linha
    property var acao: ({})
    property bool expandidaInicial: false
    property bool _aberta: expandidaInicial
    onExpandidaInicialChanged: _aberta = expandidaInicial
    readonly property var _info: RegrasDosCartoes.linhaDeAcao(acao)
    readonly property bool _falhou: acao.ok === false
    objectName: "linhaDeAcao"
    spacing: 0

    AbstractButton {
        id: cabeca
        objectName: "cabecaDaAcao"
        width: linha.width
        height: Math.max(26, fila.implicitHeight + 6)
        enabled: linha._info.expansivel
        focusPolicy: linha._info.expansivel ? Qt.StrongFocus : Qt.NoFocus
        hoverEnabled: true
        onClicked: linha._aberta = !linha._aberta
        Accessible.role: linha._info.expansivel ? Accessible.Button : Accessible.StaticText
        Accessible.name: linha._info.rotulo + (linha._falhou ? ", " + Idioma.t("falhou") : "")
        Accessible.onPressAction: if (linha._info.expansivel) clicked()
        background: Rectangle { radius: 8; color: cabeca.hovered && cabeca.enabled ? Tema.pairar : "transparent" }
        Item {
            anchors.fill: parent
            Row {
                id: fila
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                IconeDeAtividade {
                    anchors.verticalCenter: parent.verticalCenter
                    ferramenta: linha.acao.ferramenta || ""
                    falhou: linha._falhou
                    tamanho: 18
                }
                Item { width: 8; height: 1 }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, fila.width - 26 - mudancas.width - seta.width)
                    text: linha._info.rotulo
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: linha._falhou ? Tema.erro : Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(11.5)
                }
                Item {
                    id: mudancas
                    width: (linha.acao.diferenca || "") !== "" ? chip.implicitWidth + 8 : 0
                    height: chip.implicitHeight
                    anchors.verticalCenter: parent.verticalCenter
                    Diferenca { id: chip; x: 8; texto: linha.acao.diferenca || "" }
                }
                Icone {
                    id: seta
                    visible: linha._info.expansivel
                    width: visible ? 19 : 0
                    anchors.verticalCenter: parent.verticalCenter
                    nome: linha._aberta ? "acima" : "abaixo"
                    cor: Tema.sobreSuperficieVariante
                    lado: 15
                }
            }
        }
    }

    Loader {
        objectName: "detalheDaAcao"
        active: linha._aberta && linha._info.expansivel
        visible: active
        width: linha.width
        sourceComponent: Component {
            Item {
                implicitHeight: painel.implicitHeight + 6
                Rectangle { x: 8; width: 2; height: painel.implicitHeight; color: Tema.contornoVariante }
                Column {
                    id: painel
                    x: 18
                    width: parent.width - 18
                    spacing: 6
                    TextEdit {
                        visible: linha._info.detalhe !== ""
                        width: parent.width
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.WrapAnywhere
                        textFormat: TextEdit.PlainText
                        text: linha._info.detalhe
                        color: Tema.sobreSuperficie
                        font.family: Tema.mono
                        font.pixelSize: Tema.tamanho(12)
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    DiffColorido {
                        visible: linha._info.temDiff
                        width: parent.width
                        texto: linha._info.temDiff ? linha.acao.diff : ""
                    }
                    AreaDeRolagem {
                        visible: linha._info.saida !== ""
                        width: parent.width
                        height: Math.min(220, saida.implicitHeight)
                        clip: true
                        TextEdit {
                            id: saida
                            width: painel.width - 12
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.WrapAnywhere
                            textFormat: TextEdit.PlainText
                            text: linha._info.saida
                            color: linha._falhou ? Tema.erro : Tema.sobreSuperficieVariante
                            font.family: Tema.mono
                            font.pixelSize: Tema.tamanho(11.5)
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                    // The page a successful edit wrote, in the in-app
                    // preview or a browser.
                    Flow {
                        objectName: "testesDaAcao"
                        visible: linha._info.noVexora || linha._info.noNavegador
                        width: parent.width
                        topPadding: 3
                        spacing: 8
                        Botao {
                            objectName: "testarNoVexora"
                            visible: linha._info.noVexora
                            palette.buttonText: Tema.primaria
                            icone: "brilho"
                            text: Idioma.t("Testar no Vexora")
                            Accessible.name: Idioma.t("Testar no Vexora")
                            onClicked: RegrasDosCartoes.testar(linha.acao.detalhe || "", true, linha)
                        }
                        Botao {
                            objectName: "testarNoNavegador"
                            visible: linha._info.noNavegador
                            palette.buttonText: Tema.primaria
                            icone: "abrirFora"
                            text: Idioma.t("Testar no navegador")
                            Accessible.name: Idioma.t("Testar no navegador")
                            onClicked: RegrasDosCartoes.testar(linha.acao.detalhe || "", false, linha)
                        }
                    }
                }
            }
        }
    }
}
