import QtQuick
import Vexora.Comum
import Vexora.Extensoes

// An external database the service reaches from the internet, read only.
// What is typed lives here for one opening and leaves in one request.
PerguntaDaConexao {
    id: d
    objectName: "form-banco"
    property string engine: "postgresql"
    property bool ssl: true
    signal abrirMcp()
    width: Math.min(520, (parent ? parent.width : 520) - 32)
    title: Idioma.t("Conectar banco externo")
    focoInicial: tipo

    function abrir(v) { abrirPergunta(v) }
    onEsquecer: {
        engine = "postgresql"
        ssl = true
        tipo.currentIndex = 0
        for (const c of [nome, host, banco, usuario, senha]) c.texto = ""
        porta.texto = "5432"
    }
    readonly property var motores: [["PostgreSQL", "postgresql"], ["MySQL", "mysql"], ["MariaDB", "mariadb"]]

    AreaDeRolagem {
        anchors.fill: parent
        contentWidth: availableWidth
        Column {
            width: d.availableWidth
            spacing: 10
            Texto {
                width: parent.width
                text: Idioma.t("O Vexora poderá listar tabelas, entender o esquema e analisar dados. Apenas consultas de leitura são aceitas e a credencial fica cifrada. Use de preferência um usuário do banco que também seja somente leitura.")
                fraco: true
                tamanho: 12
            }
            Rectangle {
                width: parent.width
                height: Math.max(notaDoMcp.implicitHeight, botaoDoMcp.implicitHeight) + 20
                radius: 10
                color: Qt.rgba(Tema.primaria.r, Tema.primaria.g, Tema.primaria.b, 0.08)
                Icone {
                    id: iconeDaRede
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    nome: "navegador"
                    cor: Tema.primaria
                    Accessible.ignored: true
                }
                Texto {
                    id: notaDoMcp
                    anchors { left: iconeDaRede.right; leftMargin: 8; right: botaoDoMcp.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    text: Idioma.t("SQLite, localhost, VPN ou intranet: use um MCP no computador ou remote que realmente alcança o banco. A credencial e o arquivo permanecem nesse ambiente.")
                    tamanho: 12
                }
                Botao {
                    id: botaoDoMcp
                    objectName: "form-banco-abrir-mcp"
                    anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
                    flat: true
                    icone: "hub"
                    text: Idioma.t("Abrir MCP")
                    Accessible.name: Idioma.t("Abrir MCP")
                    onClicked: {
                        d.abrirMcp()
                        d.close()
                    }
                }
            }
            Texto { text: Idioma.t("Tipo de banco"); fraco: true; tamanho: 12; Accessible.ignored: true }
            ListaDoDialogo {
                id: tipo
                objectName: "form-banco-tipo"
                width: parent.width
                model: d.motores.map(m => m[0])
                Accessible.name: Idioma.t("Tipo de banco")
                onActivated: (i) => {
                    d.engine = i >= 0 ? d.motores[i][1] : "postgresql"
                    porta.texto = d.engine === "postgresql" ? "5432" : "3306"
                }
            }
            CampoDeConexao {
                id: nome
                objectName: "form-banco-nome"
                width: parent.width
                rotulo: Idioma.t("Nome para reconhecer")
                dica: Idioma.t("Ex.: Loja principal")
            }
            Row {
                width: parent.width
                spacing: 8
                CampoDeConexao {
                    id: host
                    objectName: "form-banco-host"
                    width: parent.width - 100
                    rotulo: Idioma.t("Servidor público")
                    dica: "db.exemplo.com"
                    teclado: Qt.ImhUrlCharactersOnly
                }
                CampoDeConexao {
                    id: porta
                    objectName: "form-banco-porta"
                    width: 92
                    rotulo: Idioma.t("Porta")
                    texto: "5432"
                    teclado: Qt.ImhDigitsOnly
                }
            }
            CampoDeConexao {
                id: banco
                objectName: "form-banco-database"
                width: parent.width
                rotulo: Idioma.t("Banco de dados")
            }
            CampoDeConexao {
                id: usuario
                objectName: "form-banco-usuario"
                width: parent.width
                rotulo: Idioma.t("Usuário")
            }
            CampoDeConexao {
                id: senha
                objectName: "form-banco-senha"
                width: parent.width
                rotulo: Idioma.t("Senha")
                secreto: true
            }
            Item {
                width: parent.width
                height: Math.max(textosDoSsl.implicitHeight, chaveDoSsl.implicitHeight)
                Column {
                    id: textosDoSsl
                    anchors { left: parent.left; right: chaveDoSsl.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    Texto { width: parent.width; text: Idioma.t("Exigir conexão SSL/TLS"); Accessible.ignored: true }
                    Texto { width: parent.width; text: Idioma.t("Recomendado para todo banco acessível pela internet."); fraco: true; tamanho: 12; Accessible.ignored: true }
                }
                Interruptor {
                    id: chaveDoSsl
                    objectName: "form-banco-ssl"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    checked: d.ssl
                    onToggled: d.ssl = checked
                    Accessible.name: Idioma.t("Exigir conexão SSL/TLS")
                }
            }
        }
    }
    footer: BotoesDoDialogo {
        Botao {
            objectName: "form-banco-conectar"
            icone: "elo"
            text: Idioma.t("Testar e conectar")
            Accessible.name: Idioma.t("Testar e conectar")
            highlighted: true
            onClicked: d.responder({
                "engine": d.engine, "label": nome.texto, "host": host.texto, "porta": porta.texto,
                "database": banco.texto, "username": usuario.texto, "password": senha.texto, "ssl": d.ssl
            })
        }
        Botao {
            objectName: "form-banco-cancelar"
            text: Idioma.t("Cancelar")
            onClicked: d.close()
        }
    }
}
