import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Raiz

// Asks once, before the first SSH key of a project leaves this computer for
// the account's vault.
DialogoVexora {
    id: dialogo
    anchors.centerIn: parent
    objectName: "DialogoChaveNaNuvem"
    property bool respondido: false
    width: 480
    // Escape answers "Agora não".
    closePolicy: Popup.CloseOnEscape
    title: Idioma.t("Guardar a chave SSH na sua conta?")
    focoInicial: agoraNao
    contentItem: Label {
        objectName: "textoDaChaveNaNuvem"
        text: Idioma.t("Conectando por SSH COM ARQUIVO DE CHAVE, no computador e dentro da sua conta, essa chave sobe CIFRADA para o cofre da sua conta — é o que faz o celular conectar no mesmo servidor sem pedir nada.")
              + "\n\n" + Idioma.t("Você pode mudar isso depois em Ajustes, em “Chave SSH vai para a nuvem sozinha”.")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Tema.sobreSuperficie
        font.family: Tema.familia
        font.pixelSize: Tema.tamanho(14)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    footer: BotoesDoDialogo {
        spacing: 8
        Botao {
            objectName: "guardarChaveNaNuvem"
            text: Idioma.t("Guardar")
            onClicked: dialogo.responder(true)
        }
        Botao {
            id: agoraNao
            objectName: "naoGuardarChaveNaNuvem"
            flat: true
            text: Idioma.t("Agora não")
            onClicked: dialogo.responder(false)
        }
    }
    function abrir() { respondido = false; open() }
    function responder(guardar: bool) { respondido = true; close(); ControleDaTela.responderChaveNaNuvem(guardar) }
    onClosed: if (!respondido) ControleDaTela.responderChaveNaNuvem(false)
}
