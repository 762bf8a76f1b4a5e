import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Extensoes

// One provider of the connections tab: its account, the resources it
// grants with their switches, and connecting or disconnecting it.
DialogoVexora {
    id: d
    objectName: "provedor-ficha"
    property HabilidadesPageState estado: null
    property string nome: ""
    property var ficha: ({})
    signal fichaDoItem(string id)
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(520, (parent ? parent.width : 520) - 32)
    height: Math.min(implicitHeight, (parent ? parent.height : 600) - 48)
    closePolicy: Popup.CloseOnEscape
    title: nome
    focoInicial: botaoFechar

    function abrir(n) {
        nome = n
        ficha = estado.fichaDoProvedor(n)
        open()
    }
    Connections {
        target: d.estado
        enabled: d.visible
        function onMudou() {
            const f = d.estado.fichaDoProvedor(d.nome)
            if (f.nome !== undefined) d.ficha = f // qmllint disable type
        }
    }

    AreaDeRolagem {
        anchors.fill: parent
        contentWidth: availableWidth
        Column {
            width: d.availableWidth
            spacing: 10
            Row {
                spacing: 8
                Icone {
                    nome: d.ficha.conectado ? "certo" : "nuvemFora"
                    cor: d.ficha.conectado ? "#16A34A" : Tema.sobreSuperficieVariante
                    anchors.verticalCenter: parent.verticalCenter
                }
                Texto {
                    objectName: "provedor-ficha-conta"
                    anchors.verticalCenter: parent.verticalCenter
                    text: d.ficha.conta || ""
                    wrapMode: Text.NoWrap
                }
            }
            Texto {
                text: Idioma.t("Recursos desta conexão")
                negrito: true
                Accessible.role: Accessible.Heading
            }
            Repeater {
                model: d.ficha.itens || []
                LinhaVexora {
                    id: item
                    required property var modelData
                    objectName: "provedor-item-" + modelData.id
                    width: parent.width
                    height: Math.max(56, textos.implicitHeight + 16)
                    text: modelData.nome
                    Accessible.name: modelData.nome
                    Accessible.description: modelData.descricao
                    onClicked: d.fichaDoItem(modelData.id)
                    background: Rectangle { radius: 10; color: item.down ? Tema.foco : item.hovered ? Tema.pairar : "transparent" }
                    contentItem: Item { // qmllint disable deferred-property-id
                        Label {
                            id: iconeDoItem
                            anchors.verticalCenter: parent.verticalCenter
                            width: 24
                            text: item.modelData.icone
                            color: Tema.primaria
                            font.pixelSize: 16
                            Accessible.ignored: true
                        }
                        Column {
                            id: textos
                            anchors { left: iconeDoItem.right; leftMargin: 10; right: chaveDoItem.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                            spacing: 2
                            Label {
                                width: parent.width
                                text: item.modelData.nome
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: Tema.sobreSuperficie
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(13.5)
                                font.weight: Font.Bold
                                Accessible.ignored: true
                            }
                            Label {
                                visible: text !== ""
                                width: parent.width
                                text: item.modelData.descricao
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                color: Tema.sobreSuperficieVariante
                                font.family: Tema.familia
                                font.pixelSize: Tema.tamanho(11.5)
                                Accessible.ignored: true
                            }
                        }
                        Interruptor {
                            id: chaveDoItem
                            objectName: "provedor-item-chave-" + item.modelData.id
                            visible: item.modelData.disponivel === true
                            width: visible ? implicitWidth : 0
                            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                            scale: 0.8
                            readonly property bool ligada: item.modelData.ligada === true
                            readonly property bool mostrada: d.estado && d.estado.alternando === item.modelData.id ? !ligada : ligada
                            checked: mostrada
                            enabled: d.estado && d.estado.alternando === ""
                            Accessible.name: item.modelData.nome
                            onToggled: {
                                d.estado.alternar(item.modelData.id, checked)
                                checked = Qt.binding(() => mostrada)
                            }
                        }
                    }
                }
            }
        }
    }
    footer: BotoesDoDialogo {
        Botao {
            id: botaoFechar
            objectName: "provedor-ficha-fechar"
            text: Idioma.t("Fechar")
            onClicked: d.close()
        }
        Botao {
            objectName: "provedor-ficha-desconectar"
            visible: (d.ficha.desconectar || "") !== ""
            enabled: d.estado && !d.estado.ocupado
            flat: true
            perigo: true
            icone: "elo"
            text: (d.ficha.desconectar || "")
            Accessible.name: d.ficha.desconectar || ""
            onClicked: {
                const n = d.nome
                d.close()
                d.estado.desconectar(n)
            }
        }
        Botao {
            objectName: "conectar-outro-whatsapp"
            visible: d.ficha.outroNumero === true
            enabled: d.estado && !d.estado.ocupado
            text: Idioma.t("Conectar outro número")
            onClicked: {
                d.close()
                d.estado.conectarWhatsapp()
            }
        }
        Botao {
            objectName: "provedor-ficha-conectar"
            visible: (d.ficha.conectar || "") !== ""
            enabled: d.estado && !d.estado.ocupado
            icone: "elo"
            text: (d.ficha.conectar || "")
            Accessible.name: d.ficha.conectar || ""
            onClicked: {
                const n = d.nome
                d.close()
                d.estado.conectar(n)
            }
        }
    }
}
