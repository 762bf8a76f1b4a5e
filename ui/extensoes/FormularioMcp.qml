import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Extensoes

// The add and edit form (`_formulario`): a remote server by address and
// optional token, or a local one by command; its time limit, category and
// where it may be used. Nothing is saved before "Salvar".
DialogoVexora {
    id: form
    objectName: "mcp-formulario"
    property MeusServidoresMcpState secao: null
    property real largura: 600
    property string servidor: ""
    property string item: ""
    property bool local: false
    property bool exclusivo: false
    property bool utilidade: false
    // A managed npm item of the local kind installs first; the dialog calls
    // back with the installed command.
    signal instalarAntes(string item, string comando, var continuar)
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(480, largura - 32)
    height: Math.min(650, parent ? parent.height - 32 : 650)
    closePolicy: Popup.CloseOnEscape
    title: Idioma.t("Servidor MCP")
    focoInicial: nome

    function abrirPara(servidorSlug, itemSlug) {
        servidor = servidorSlug
        item = itemSlug
        const v = secao.formulario(servidorSlug, itemSlug)
        nome.text = v.nome
        url.text = v.url
        token.text = v.token
        comando.text = v.comando
        minutos.text = v.minutos
        local = v.local
        exclusivo = v.exclusivo
        utilidade = v.utilidade
        projetoLocal.checked = v.permiteProjetoLocal
        projetoRemoto.checked = v.permiteProjetoRemoto
        rolo.contentY = 0
        open()
    }

    function salvar() {
        const valores = { nome: nome.text, url: url.text, token: token.text, comando: comando.text,
                          minutos: minutos.text, local: local, exclusivo: exclusivo, utilidade: utilidade,
                          permiteProjetoLocal: projetoLocal.checked, permiteProjetoRemoto: projetoRemoto.checked }
        const s = servidor, i = item, c = comando.text.trim()
        // Nothing of the token stays in the form once it is handed over.
        token.text = ""
        close()
        if (valores.nome.trim() === "") return
        if (valores.local && i !== "" && secao.gerenciado(i)) {
            const alvo = secao
            form.instalarAntes(i, c, (instalado) => alvo.salvar(valores, s, i, instalado))
            return
        }
        secao.salvar(valores, s, i, c)
    }

    component Segmento: Botao {
        property bool escolhido: false
        highlighted: escolhido
        checkable: false
        Accessible.role: Accessible.RadioButton
        Accessible.checkable: true
        Accessible.checked: escolhido
    }

    Flickable {
        id: rolo
        anchors.fill: parent
        contentHeight: coluna.implicitHeight
        clip: true
        ScrollBar.vertical: BarraDeRolagem {}
        Column {
            id: coluna
            width: parent.width - 8
            spacing: 8
            Texto { text: Idioma.t("Nome"); fraco: true; tamanho: 12 }
            CampoDeTexto {
                id: nome
                objectName: "mcp-form-nome"
                width: parent.width
                selectByMouse: true
                Accessible.name: Idioma.t("Nome")
            }
            Row {
                spacing: 6
                Segmento {
                    objectName: "mcp-form-remoto"
                    text: Idioma.t("Remoto (URL)")
                    escolhido: !form.local
                    onClicked: form.local = false
                }
                Segmento {
                    objectName: "mcp-form-local"
                    text: Idioma.t("Local (comando)")
                    escolhido: form.local
                    onClicked: form.local = true
                }
            }
            Texto { visible: form.local; text: Idioma.t("Comando"); fraco: true; tamanho: 12 }
            CampoDeTexto {
                id: comando
                objectName: "mcp-form-comando"
                visible: form.local
                width: parent.width
                selectByMouse: true
                font.family: Tema.mono
                placeholderText: "npx -y @modelcontextprotocol/server-filesystem C:\\projetos"
                Accessible.name: Idioma.t("Comando")
            }
            Texto { visible: !form.local; text: "URL"; fraco: true; tamanho: 12 }
            CampoDeTexto {
                id: url
                objectName: "mcp-form-url"
                visible: !form.local
                width: parent.width
                selectByMouse: true
                inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoPredictiveText
                placeholderText: "https://mcp.exemplo.com/mcp"
                Accessible.name: "URL"
            }
            Texto { visible: !form.local; text: Idioma.t("Token (se precisar)"); fraco: true; tamanho: 12 }
            CampoDeTexto {
                id: token
                objectName: "mcp-form-token"
                visible: !form.local
                width: parent.width
                echoMode: TextInput.Password
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                Accessible.name: Idioma.t("Token (se precisar)")
                property string nomeAcessivel: Idioma.t("Token (se precisar)")
            }
            Texto { text: Idioma.t("Tempo máximo por ferramenta (minutos)"); fraco: true; tamanho: 12 }
            CampoDeTexto {
                id: minutos
                objectName: "mcp-form-minutos"
                width: 120
                inputMethodHints: Qt.ImhDigitsOnly
                Accessible.name: Idioma.t("Tempo máximo por ferramenta (minutos)")
            }
            Texto {
                width: parent.width
                text: Idioma.t("Consultas lentas podem usar de 1 a 30 minutos. O aperto de mão continua limitado a 30 segundos.")
                fraco: true
                tamanho: 11
                maximumLineCount: 2
            }
            Texto { text: Idioma.t("O que este MCP alcança"); negrito: true; Accessible.role: Accessible.Heading }
            Row {
                objectName: "mcp-categoria"
                spacing: 6
                Segmento {
                    objectName: "mcp-form-sistema"
                    icone: "servidor"
                    text: Idioma.t("Sistema")
                    Accessible.name: Idioma.t("Sistema")
                    escolhido: !form.utilidade
                    onClicked: form.utilidade = false
                }
                Segmento {
                    objectName: "mcp-form-utilidade"
                    icone: "peca"
                    text: Idioma.t("Utilidade")
                    Accessible.name: Idioma.t("Utilidade")
                    escolhido: form.utilidade
                    onClicked: form.utilidade = true
                }
            }
            Texto {
                width: parent.width
                fraco: true
                tamanho: 12
                text: form.utilidade ? Idioma.t("Documentação, agenda, busca: pode entrar no meio de uma conversa, mas depois de usado não sai dela.")
                                     : Idioma.t("Máquina, VPS, banco ou painel: depois da primeira mensagem fica fixo na conversa. Para usar outro, abra uma nova conversa.")
            }
            Interruptor {
                id: chaveExclusiva
                objectName: "mcp-form-exclusivo"
                text: Idioma.t("Uso exclusivo nesta conversa")
                checked: form.exclusivo
                onToggled: form.exclusivo = checked
                Accessible.name: text
            }
            Texto { width: parent.width; text: Idioma.t("Não mistura este MCP com outras ferramentas ou conectores."); fraco: true; tamanho: 12 }
            Interruptor {
                id: projetoLocal
                objectName: "mcp-form-projeto-local"
                text: Idioma.t("Permitir com projeto local")
                enabled: !form.exclusivo
                Accessible.name: text
            }
            Interruptor {
                id: projetoRemoto
                objectName: "mcp-form-projeto-remoto"
                text: Idioma.t("Permitir com servidor remoto")
                enabled: !form.exclusivo
                Accessible.name: text
            }
            Rectangle {
                width: parent.width
                height: nota.implicitHeight + 16
                radius: 8
                color: Tema.superficieAlta
                Texto {
                    id: nota
                    objectName: "mcp-form-nota"
                    x: 8; y: 8
                    width: parent.width - 16
                    tamanho: 12
                    text: form.secao && form.secao.conectado
                          ? Idioma.t("MCP remoto acompanha a sua conta e o token fica cifrado no cofre. MCP por comando continua somente neste computador. Cada uso passa pela sua permissão.")
                          : Idioma.t("Entre na sua conta para sincronizar MCPs remotos entre os seus aparelhos. MCP por comando continua somente neste computador.")
                }
            }
        }
    }
    footer: BotoesDoDialogo {
        spacing: 8
        Botao {
            objectName: "mcp-form-salvar"
            text: Idioma.t("Salvar")
            highlighted: true
            onClicked: form.salvar()
        }
        Botao {
            objectName: "mcp-form-cancelar"
            text: Idioma.t("Cancelar")
            onClicked: {
                token.text = ""
                form.close()
            }
        }
    }
}
