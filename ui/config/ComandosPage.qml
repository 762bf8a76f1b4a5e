import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Config

// "Comandos salvos": "/" commands of the person, editable, and of the open
// project, read-only.
Rectangle {
    id: pagina
    objectName: "ComandosPage"
    color: Tema.fundo
    ComandosState {
        id: vm
        onAviso: (texto) => barra.mostrar(texto)
        onReabrir: (nome, descricao, texto, novo) => pagina.editar(nome, descricao, texto, novo)
    }
    readonly property ComandosState estado: vm

    function editar(nome: string, descricao: string, texto: string, novo: bool) {
        editor.active = true
        const d = editor.item as DialogoVexora
        d.novo = novo
        d.nome = nome
        d.descricao = descricao
        d.texto = texto
        d.open()
    }

    IndicadorDeEspera {
        anchors.centerIn: parent
        visible: vm.carregando
        running: visible
        Accessible.name: Idioma.t("Carregando")
    }
    ListView {
        id: lista
        objectName: "comandos-lista"
        visible: !vm.carregando
        anchors { top: parent.top; bottom: parent.bottom; topMargin: 20; horizontalCenter: parent.horizontalCenter }
        width: Math.min(820, parent.width - 48)
        clip: true
        spacing: 8
        model: vm.comandos
        ScrollBar.vertical: BarraDeRolagem {}
        header: Column {
            width: lista.width
            spacing: 10
            bottomPadding: 10
            RotuloDoAjuste {
                width: parent.width
                text: Idioma.t("No chat, comece a mensagem com / para disparar um destes. Comandos guardados em .vexora/comandos dentro do projeto valem para todo mundo do time e aparecem aqui também.")
                fraco: true
            }
            RotuloDoAjuste {
                objectName: "comandos-vazio"
                visible: vm.comandos.length === 0
                width: parent.width
                text: Idioma.t("Nenhum comando salvo ainda.")
            }
        }
        footer: Item { width: lista.width; height: 88 }
        delegate: Rectangle {
            id: cartao
            required property var modelData
            objectName: "comando-" + modelData.nome
            width: lista.width
            height: Math.max(60, textos.implicitHeight + 20)
            radius: 12
            color: Tema.superficie
            border.color: Tema.contornoVariante
            Icone {
                id: icone
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                nome: cartao.modelData.doProjeto ? "pasta" : "raio"
                cor: Tema.primaria
                lado: 20
                Accessible.ignored: true
            }
            Column {
                id: textos
                anchors { left: icone.right; leftMargin: 14; right: acoes.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                spacing: 2
                Label {
                    width: parent.width
                    text: "/" + cartao.modelData.nome
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Tema.sobreSuperficie
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(14)
                    font.weight: Font.DemiBold
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Label {
                    width: parent.width
                    text: cartao.modelData.resumo
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: Tema.sobreSuperficieVariante
                    font.family: Tema.familia
                    font.pixelSize: Tema.tamanho(12)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Row {
                id: acoes
                anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                spacing: 2
                Etiqueta {
                    visible: cartao.modelData.doProjeto
                    anchors.verticalCenter: parent.verticalCenter
                    texto: Idioma.t("do projeto")
                }
                BotaoDeFerramenta {
                    objectName: "comando-editar-" + cartao.modelData.nome
                    visible: !cartao.modelData.doProjeto
                    icone: "lapis"
                    dica: Idioma.t("Editar")
                    Accessible.name: Idioma.t("Editar") + " /" + cartao.modelData.nome
                    onClicked: pagina.editar(cartao.modelData.nome, cartao.modelData.descricao, cartao.modelData.texto, false)
                }
                BotaoDeFerramenta {
                    objectName: "comando-excluir-" + cartao.modelData.nome
                    visible: !cartao.modelData.doProjeto
                    icone: "lixeira"
                    dica: Idioma.t("Excluir")
                    Accessible.name: Idioma.t("Excluir") + " /" + cartao.modelData.nome
                    onClicked: vm.remover(cartao.modelData.nome)
                }
            }
        }
    }

    Botao {
        objectName: "comandos-novo"
        anchors { right: parent.right; bottom: parent.bottom; margins: 24 }
        highlighted: true
        text: "+  " + Idioma.t("Novo comando")
        Accessible.name: Idioma.t("Novo comando")
        onClicked: pagina.editar("", "", "", true)
    }

    Loader {
        id: editor
        anchors.fill: parent
        active: false
        sourceComponent: Component {
            DialogoVexora {
                id: d
                objectName: "comando-editor"
                property bool novo: true
                property alias nome: campoNome.text
                property alias descricao: campoDescricao.text
                property alias texto: campoTexto.text
                anchors.centerIn: parent
                width: Math.min(520, pagina.width - 48)
                closePolicy: Popup.CloseOnEscape
                title: novo ? Idioma.t("Novo comando") : Idioma.t("Editar comando")
                focoInicial: novo ? campoNome : campoTexto
                Column {
                    width: d.availableWidth
                    spacing: 6
                    RotuloDoAjuste { text: Idioma.t("Nome"); negrito: true }
                    Row {
                        width: parent.width
                        spacing: 4
                        Label { text: "/"; color: Tema.sobreSuperficieVariante; font.pixelSize: Tema.tamanho(15); anchors.verticalCenter: parent.verticalCenter; Accessible.ignored: true }
                        CampoDeTexto {
                            id: campoNome
                            objectName: "comando-nome"
                            width: parent.width - 16
                            readOnly: !d.novo
                            color: Tema.sobreSuperficie
                            font.family: Tema.familia
                            Accessible.name: Idioma.t("Nome")
                            background: Rectangle { implicitHeight: 36; radius: 10; color: Tema.superficieAlta; border.color: campoNome.activeFocus ? Tema.primaria : "transparent" }
                        }
                    }
                    RotuloDoAjuste { text: Idioma.t("Letras minúsculas, números, - e _."); fraco: true; tamanho: 11.5 }
                    RotuloDoAjuste { text: Idioma.t("Descrição (aparece na lista)"); negrito: true }
                    CampoDeTexto {
                        id: campoDescricao
                        objectName: "comando-descricao"
                        width: parent.width
                        color: Tema.sobreSuperficie
                        font.family: Tema.familia
                        Accessible.name: Idioma.t("Descrição (aparece na lista)")
                        background: Rectangle { implicitHeight: 36; radius: 10; color: Tema.superficieAlta; border.color: campoDescricao.activeFocus ? Tema.primaria : "transparent" }
                    }
                    RotuloDoAjuste { text: Idioma.t("Texto que vai para a IA"); negrito: true }
                    AreaDeRolagem {
                        width: parent.width
                        height: Math.min(12, Math.max(4, campoTexto.lineCount)) * 20 + 16
                        AreaDeTexto {
                            id: campoTexto
                            objectName: "comando-texto"
                            wrapMode: TextEdit.Wrap
                            textFormat: TextEdit.PlainText
                            color: Tema.sobreSuperficie
                            font.family: Tema.familia
                            Accessible.name: Idioma.t("Texto que vai para a IA")
                            background: Rectangle { radius: 10; color: Tema.superficieAlta }
                        }
                    }
                    RotuloDoAjuste { width: parent.width; text: Idioma.t("Use {{argumento}} onde entra o que você digitar depois do comando."); fraco: true; tamanho: 11.5 }
                }
                footer: BotoesDoDialogo {
                    Botao {
                        objectName: "comando-salvar"
                        text: Idioma.t("Salvar")
                        highlighted: true
                        onClicked: {
                            const n = campoNome.text, ds = campoDescricao.text, tx = campoTexto.text, nv = d.novo
                            d.close()
                            vm.salvar(n, ds, tx, nv)
                        }
                    }
                    Botao { objectName: "comando-cancelar"; text: Idioma.t("Cancelar"); onClicked: d.close() }
                }
            }
        }
    }

    BarraPassageira {
        id: barra
        z: 10
        anchors { bottom: parent.bottom; bottomMargin: 20; horizontalCenter: parent.horizontalCenter }
    }
}
