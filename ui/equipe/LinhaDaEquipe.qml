import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexora.Comum
import Vexora.Equipe

// One room of the chat list's team section: picture, name, preview, time
// and unread pill. A click opens it; a right click, a long press or the
// menu key opens its menu.
LinhaDeBotao {
    id: linha
    property var sala: ({ id: "", equipeId: "", tipo: "", nome: "", titulo: "", previa: "", minha: false, leitura: "",
                          fixada: false, silenciada: false, quando: "", naoLidas: 0, destaque: false, negrito: false,
                          selecionada: false, foto: "", semente: "", online: false, icone: "" })
    signal abrir()
    signal menu(real x, real y)
    property point _ultimoToque: Qt.point(0, 0)
    objectName: "equipe-linha-" + sala.id
    height: 38
    padding: 0
    leftPadding: 8
    rightPadding: 8
    Accessible.name: sala.titulo + (sala.previa !== "" ? ", " + sala.previa : "")
                     + (sala.quando !== "" ? ", " + sala.quando : "")
                     + (sala.naoLidas > 0 ? ", " + sala.naoLidas + " " + Idioma.t("não lidas") : "")
    onClicked: linha.abrir()
    onPressAndHold: linha.menu(_ultimoToque.x, _ultimoToque.y)
    Keys.onMenuPressed: linha.menu(linha.width / 2, linha.height / 2)
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (ponto) => linha.menu(ponto.position.x, ponto.position.y)
    }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        gesturePolicy: TapHandler.DragThreshold
        grabPermissions: PointerHandler.ApprovesTakeOverByAnything
        onPressedChanged: if (pressed) linha._ultimoToque = point.position
    }
    background: Rectangle {
        color: linha.sala.selecionada ? Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.45 * 0.5)
               : linha.hovered || linha.activeFocus ? Tema.pairar : "transparent"
        radius: 8
    }
    contentItem: RowLayout { // qmllint disable deferred-property-id
        spacing: 8
        FotoDaPessoa {
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            tamanho: 22
            nome: linha.sala.nome
            caminho: linha.sala.foto
            semente: linha.sala.semente
            online: linha.sala.online
            icone: linha.sala.icone
        }
        Label {
            objectName: "equipe-linha-nome"
            Layout.maximumWidth: 150
            text: linha.sala.titulo
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Tema.sobreSuperficie
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(13)
            font.weight: linha.sala.negrito ? Font.DemiBold : Font.Normal
            Accessible.ignored: true
        }
        Tique {
            visible: linha.sala.minha
            tamanho: 12
            estado: linha.sala.leitura === "lida" ? 4 : linha.sala.leitura === "entregue" ? 3 : 2
            Accessible.ignored: true
        }
        Label {
            objectName: "equipe-linha-previa"
            Layout.fillWidth: true
            visible: linha.sala.previa !== ""
            text: linha.sala.previa
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(11.5)
            Accessible.ignored: true
        }
        Item { Layout.fillWidth: true; visible: linha.sala.previa === "" }
        Icone {
            visible: linha.sala.fixada
            nome: "pino"
            lado: 12
            cor: Tema.sobreSuperficieVariante
        }
        Icone {
            visible: linha.sala.silenciada
            nome: "sinoMudo"
            lado: 12
            cor: Tema.sobreSuperficieVariante
        }
        Label {
            objectName: "equipe-linha-quando"
            text: linha.sala.quando
            color: linha.sala.destaque ? "#16A34A" : Tema.sobreSuperficieVariante
            font.family: Tema.familia
            font.pixelSize: Tema.tamanho(11)
            Accessible.ignored: true
        }
        ContadorDeNaoLidas {
            visible: linha.sala.naoLidas > 0
            quantidade: linha.sala.naoLidas
            silenciada: linha.sala.silenciada
            Accessible.ignored: true
        }
    }
}
