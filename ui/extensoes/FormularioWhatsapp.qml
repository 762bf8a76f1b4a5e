import QtQuick
import Vexora.Comum
import Vexora.Extensoes

// A WhatsApp Business number of the person's own Meta API account. What is
// typed lives here for one opening and leaves in one request.
PerguntaDaConexao {
    id: d
    objectName: "form-whatsapp"
    width: Math.min(480, (parent ? parent.width : 480) - 32)
    title: Idioma.t("Conectar WhatsApp Business")
    focoInicial: numero.campo

    function abrir(v) { abrirPergunta(v) }
    onEsquecer: {
        numero.texto = ""
        idDoNumero.texto = ""
        token.texto = ""
    }

    AreaDeRolagem {
        anchors.fill: parent
        contentWidth: availableWidth
        Column {
            width: d.availableWidth
            spacing: 10
            Texto {
                width: parent.width
                text: Idioma.t("Estes dados são da SUA conta da Meta. Pegue-os no painel do WhatsApp Business, em Configurações da API.")
                fraco: true
                tamanho: 12
            }
            CampoDeConexao {
                id: numero
                objectName: "form-whatsapp-numero"
                width: parent.width
                rotulo: Idioma.t("Seu número")
                dica: "+55 11 91234-5678"
                teclado: Qt.ImhDialableCharactersOnly
            }
            CampoDeConexao {
                id: idDoNumero
                objectName: "form-whatsapp-id"
                width: parent.width
                rotulo: "Phone Number ID"
                teclado: Qt.ImhDigitsOnly
            }
            CampoDeConexao {
                id: token
                objectName: "form-whatsapp-token"
                width: parent.width
                rotulo: Idioma.t("Token permanente")
                secreto: true
            }
        }
    }
    footer: BotoesDoDialogo {
        Botao {
            objectName: "form-whatsapp-conectar"
            text: Idioma.t("Conectar")
            highlighted: true
            onClicked: d.responder({ "numero": numero.texto, "phone_number_id": idDoNumero.texto, "token": token.texto })
        }
        Botao {
            objectName: "form-whatsapp-cancelar"
            text: Idioma.t("Cancelar")
            onClicked: d.close()
        }
    }
}
