import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Config

// "Como o Vexora funciona": the platform this installation runs on, what
// each platform can do, and how data, account, models and versions work.
Rectangle {
    id: pagina
    objectName: "TecnologiaPage"
    color: Tema.fundo
    readonly property var fichas: PaginasDeLeitura.plataformas()
    readonly property var atual: {
        for (let i = 0; i < fichas.length; ++i)
            if (fichas[i].atual) return fichas[i]
        return fichas[0]
    }

    component Tags: Flow {
        id: tags
        property var ficha: null
        property bool comCanal: true
        spacing: 6
        Etiqueta { visible: tags.comCanal; texto: tags.ficha ? tags.ficha.canal : "" }
        Etiqueta { visible: tags.ficha !== null && tags.ficha.aviso !== ""; texto: tags.ficha ? tags.ficha.aviso : ""; alerta: true }
        Repeater {
            model: tags.ficha ? tags.ficha.tags : []
            delegate: Etiqueta {
                required property string modelData
                texto: modelData
            }
        }
    }

    Flickable {
        id: rolo
        anchors.fill: parent
        contentHeight: coluna.implicitHeight + 48
        clip: true
        ScrollBar.vertical: BarraDeRolagem {}
        Column {
            id: coluna
            width: Math.min(880, rolo.width - 48)
            x: (rolo.width - width) / 2
            y: 20
            spacing: 12
            RotuloDoAjuste {
                objectName: "tecnologia-titulo"
                width: parent.width
                text: Idioma.t("Vexora para") + " " + pagina.atual.nome
                titulo: true
                tamanho: 22
                font.weight: Font.Bold
            }
            RotuloDoAjuste {
                width: parent.width
                text: Idioma.t("Versão") + " " + PaginasDeLeitura.versao() + " · "
                      + Idioma.t("runtime, integrações e limites reais desta instalação") + "."
                fraco: true
            }
            Rectangle {
                objectName: "runtime-atual"
                width: parent.width
                height: resumo.implicitHeight + 28
                radius: 14
                color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.07)
                border.color: Tema.primaria
                Column {
                    id: resumo
                    x: 14
                    y: 14
                    width: parent.width - 28
                    spacing: 8
                    Row {
                        spacing: 8
                        Row { spacing: 8; Icone { anchors.verticalCenter: parent.verticalCenter; nome: pagina.atual.icone || ""; cor: Tema.primaria; lado: 18 } RotuloDoAjuste { text: Idioma.t("Executando neste aparelho"); Accessible.name: Idioma.t("Executando neste aparelho"); negrito: true; tamanho: 14 } }
                        Etiqueta { texto: Idioma.t("Atual"); destaque: true }
                    }
                    RotuloDoAjuste { width: parent.width; text: pagina.atual.runtime }
                    RotuloDoAjuste { width: parent.width; text: Idioma.t("Limites reais") + ": " + pagina.atual.limites }
                    Tags { width: parent.width; ficha: pagina.atual }
                }
            }
            Rectangle {
                objectName: "aviso-atraso-apple"
                width: parent.width
                height: textoApple.implicitHeight + 20
                radius: 10
                color: Tema.superficieAlta
                RotuloDoAjuste {
                    id: textoApple
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 24
                    text: Idioma.t("macOS e iOS são canais opcionais e podem ficar em uma versão anterior sem builder Apple. Isso não bloqueia Android, Windows e Linux.")
                }
            }
            RotuloDoAjuste { width: parent.width; text: Idioma.t("Plataformas e disponibilidade"); titulo: true; tamanho: 17; topPadding: 8 }
            RotuloDoAjuste {
                width: parent.width
                text: Idioma.t("A mesma conta pode acompanhar o trabalho em vários aparelhos, mas cada plataforma conserva seus próprios limites.")
                fraco: true
            }
            Repeater {
                model: pagina.fichas
                delegate: Rectangle {
                    id: cartao
                    required property var modelData
                    objectName: "plataforma-" + modelData.plataforma
                    width: coluna.width
                    height: dentro.implicitHeight + 24
                    radius: 12
                    color: modelData.atual ? Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.07) : Tema.superficie
                    border.color: modelData.atual ? Tema.primaria : Tema.contornoVariante
                    Column {
                        id: dentro
                        x: 14
                        y: 12
                        width: parent.width - 28
                        spacing: 6
                        Row {
                            spacing: 8
                            Row { spacing: 8; Icone { anchors.verticalCenter: parent.verticalCenter; nome: cartao.modelData.icone; cor: Tema.primaria; lado: 18 } RotuloDoAjuste { text: cartao.modelData.nome; Accessible.name: cartao.modelData.nome; negrito: true; tamanho: 14 } }
                            Etiqueta { visible: cartao.modelData.atual; texto: Idioma.t("Este aparelho"); destaque: true }
                        }
                        Tags { width: parent.width; ficha: cartao.modelData }
                        RotuloDoAjuste { width: parent.width; text: Idioma.t("Runtime") + ": " + cartao.modelData.runtime; tamanho: 12.5 }
                        RotuloDoAjuste { width: parent.width; text: Idioma.t("Limites reais") + ": " + cartao.modelData.limites; tamanho: 12.5; fraco: true }
                    }
                }
            }
            Repeater {
                model: PaginasDeLeitura.blocos()
                delegate: Rectangle {
                    id: bloco
                    required property var modelData
                    width: coluna.width
                    height: dentroDoBloco.implicitHeight + 24
                    radius: 12
                    color: Tema.superficie
                    border.color: Tema.contornoVariante
                    Column {
                        id: dentroDoBloco
                        x: 14
                        y: 12
                        width: parent.width - 28
                        spacing: 6
                        Row { width: parent.width; spacing: 8; Icone { anchors.verticalCenter: parent.verticalCenter; nome: bloco.modelData.icone; cor: Tema.primaria; lado: 18 } RotuloDoAjuste { width: parent.width - 26; text: bloco.modelData.titulo; Accessible.name: bloco.modelData.titulo; negrito: true; tamanho: 14 } }
                        RotuloDoAjuste { width: parent.width; text: bloco.modelData.texto; tamanho: 12.5 }
                        Flow {
                            width: parent.width
                            spacing: 6
                            Repeater {
                                model: bloco.modelData.tags
                                delegate: Etiqueta {
                                    required property string modelData
                                    texto: modelData
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
