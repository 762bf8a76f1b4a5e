import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Area

// One panel kind's content for one conversation. Another conversation, or
// another kind, builds a fresh content with its own state; a kind this
// version does not have says so.
Item {
    id: conteudo
    property string painel: ""
    property string conversaId: ""
    // The content's key: the kind's prefix and the conversation.
    property string prefixo: ""
    readonly property string endereco: AreaTrabalho.conteudoDe(painel)
    readonly property string chave: prefixo + conversaId
    readonly property alias item: carregador.item

    property bool _temConteudo: false
    function _carregar() {
        _temConteudo = conversaId.trim() !== "" && endereco !== ""
        if (!_temConteudo) { carregador.source = ""; return }
        carregador.setSource(endereco, { conversaId: conversaId })
    }
    onChaveChanged: _carregar()
    onEnderecoChanged: _carregar()
    Component.onCompleted: _carregar()

    Loader {
        id: carregador
        objectName: conteudo.chave
        anchors.fill: parent
    }
    Label {
        objectName: "semConteudo"
        visible: !conteudo._temConteudo
        anchors.centerIn: parent
        width: parent.width - 40
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: Tema.sobreSuperficieVariante
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(13)
        text: conteudo.conversaId.trim() === "" ? Idioma.t("Abra uma conversa primeiro.")
                                                : Idioma.t("Este painel ainda não está disponível nesta versão.")
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
