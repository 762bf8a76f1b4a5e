import QtQuick
import Vexora.Comum
import Vexora.Extensoes

// A private mailbox over IMAP and SMTP. What is typed lives here for one
// opening and leaves in one request.
PerguntaDaConexao {
    id: d
    objectName: "form-email"
    width: Math.min(520, (parent ? parent.width : 520) - 32)
    title: Idioma.t("Conectar e-mail privado")
    focoInicial: email.campo

    function abrir(v) { abrirPergunta(v) }
    onEsquecer: {
        for (const c of [email, usuario, senha, imap.host, smtp.host]) c.texto = ""
        imap.porta.texto = "993"
        smtp.porta.texto = "465"
        imap.seguranca.currentIndex = 0
        smtp.seguranca.currentIndex = 0
    }
    readonly property var segurancas: [["SSL/TLS", "ssl"], ["STARTTLS", "starttls"]]
    function seguranca(i) { return i >= 0 ? segurancas[i][1] : "ssl" }

    component Servidor: Column {
        id: servidor
        property string nome: ""
        property string rotuloDoHost: ""
        property string rotuloDaSeguranca: ""
        property string dicaDoHost: ""
        property string portaPadrao: ""
        property alias host: campoDoHost
        property alias porta: campoDaPorta
        property alias seguranca: listaDaSeguranca
        width: parent ? parent.width : 0
        spacing: 8
        Texto { text: servidor.nome; negrito: true; Accessible.role: Accessible.Heading }
        Row {
            width: parent.width
            spacing: 8
            CampoDeConexao {
                id: campoDoHost
                objectName: "form-email-" + servidor.nome.toLowerCase() + "-host"
                width: parent.width - 100
                rotulo: servidor.rotuloDoHost
                dica: servidor.dicaDoHost
                teclado: Qt.ImhUrlCharactersOnly
            }
            CampoDeConexao {
                id: campoDaPorta
                objectName: "form-email-" + servidor.nome.toLowerCase() + "-porta"
                width: 92
                rotulo: Idioma.t("Porta")
                texto: servidor.portaPadrao
                teclado: Qt.ImhDigitsOnly
            }
        }
        Texto { text: servidor.rotuloDaSeguranca; fraco: true; tamanho: 12; Accessible.ignored: true }
        ListaDoDialogo {
            id: listaDaSeguranca
            objectName: "form-email-" + servidor.nome.toLowerCase() + "-seguranca"
            width: parent.width
            model: d.segurancas.map(s => s[0])
            Accessible.name: servidor.rotuloDaSeguranca
        }
    }

    AreaDeRolagem {
        anchors.fill: parent
        contentWidth: availableWidth
        Column {
            width: d.availableWidth
            spacing: 10
            Texto {
                width: parent.width
                text: Idioma.t("Use os mesmos dados que você colocaria no aplicativo de e-mail do celular. IMAP lê e organiza; SMTP envia. A senha fica cifrada e nunca volta para o aplicativo.")
                fraco: true
                tamanho: 12
            }
            CampoDeConexao {
                id: email
                objectName: "form-email-email"
                width: parent.width
                rotulo: Idioma.t("Seu e-mail")
                teclado: Qt.ImhEmailCharactersOnly
            }
            CampoDeConexao {
                id: usuario
                objectName: "form-email-usuario"
                width: parent.width
                rotulo: Idioma.t("Usuário")
                dica: Idioma.t("Normalmente é o e-mail completo")
            }
            CampoDeConexao {
                id: senha
                objectName: "form-email-senha"
                width: parent.width
                rotulo: Idioma.t("Senha ou senha de aplicativo")
                secreto: true
            }
            Servidor {
                id: imap
                nome: "IMAP"
                rotuloDoHost: Idioma.t("Servidor IMAP")
                rotuloDaSeguranca: Idioma.t("Segurança IMAP")
                dicaDoHost: "imap.exemplo.com"
                portaPadrao: "993"
            }
            Servidor {
                id: smtp
                nome: "SMTP"
                rotuloDoHost: Idioma.t("Servidor SMTP")
                rotuloDaSeguranca: Idioma.t("Segurança SMTP")
                dicaDoHost: "smtp.exemplo.com"
                portaPadrao: "465"
            }
        }
    }
    footer: BotoesDoDialogo {
        Botao {
            objectName: "form-email-conectar"
            text: Idioma.t("Conectar")
            highlighted: true
            onClicked: d.responder({
                "email": email.texto, "username": usuario.texto, "password": senha.texto,
                "imap_host": imap.host.texto, "imap_port": imap.porta.texto, "imap_security": d.seguranca(imap.seguranca.currentIndex),
                "smtp_host": smtp.host.texto, "smtp_port": smtp.porta.texto, "smtp_security": d.seguranca(smtp.seguranca.currentIndex)
            })
        }
        Botao {
            objectName: "form-email-cancelar"
            text: Idioma.t("Cancelar")
            onClicked: d.close()
        }
    }
}
