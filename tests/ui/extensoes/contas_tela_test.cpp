// The account's skills and connected accounts on the full skills page,
// signed in, over the service stand-in: rows and details, one switch at a
// time, the authorisation follows, the number choice and the three forms.
#include "ui/extensoes/tela_com_conta.h"

namespace {

// The order and the gaps matter to the tests. "internet" is at index 1 here and moves to 0 on the
// page, which drops "qb". Five skill rows remain: internet, visao, memoria, audio and cloudflare.
// "database_read" has no "categoria" and is still filed as a connection, and an entry without
// "ligada" counts as off.
const char *kCatalogo = R"([
  {"id": "qb", "nome": "Conta Vexora", "ligada": true},
  {"id": "internet", "nome": "Busca na internet", "descricao": "Procura antes de responder", "disponivel": true, "ligada": true, "capacidades": ["ver", "aprovar"]},
  {"id": "visao", "nome": "Visão", "descricao": "Lê as imagens anexadas", "disponivel": true},
  {"id": "memoria", "nome": "Memória", "tipo": "integrada"},
  {"id": "audio", "nome": "Áudio", "motivo": "Só no plano Pro"},
  {"id": "cloudflare", "nome": "Cloudflare \u202Eetset"},
  {"id": "database_read", "nome": "Banco de dados", "descricao": "Somente leitura", "disponivel": true},
  {"id": "google_agenda", "nome": "Agenda", "categoria": "conexao", "grupo": "Google", "tipo": "conectar", "disponivel": true},
  {"id": "google_gmail", "nome": "Gmail", "categoria": "conexao", "grupo": "Google", "tipo": "conectar", "disponivel": true},
  {"id": "github", "nome": "GitHub", "categoria": "conexao", "grupo": "GitHub", "tipo": "conectar"},
  {"id": "email_privado", "nome": "E-mail privado", "categoria": "conexao", "grupo": "E-mail privado", "tipo": "conectar"},
  {"id": "whatsapp", "nome": "WhatsApp Business", "categoria": "conexao", "grupo": "Meta", "tipo": "conectar", "pode_conectar_mais": true}
])";

// A test first edits `catalogo` if it needs linked entries, then calls `abrir`, and only then
// scripts the answers to later requests.
class TelaDasContas : public TelaComConta {
protected:
  // Waiting for the "internet" row means the first load has arrived. With `aba` 1 it also goes to
  // the connections tab and waits for the Google row; any other value stays on the skills.
  void abrir(int aba = 0) {
    iniciar(catalogo);
    controle.abrirPagina(QStringLiteral("ajustes-habilidades"));
    ASSERT_TRUE(esperarItem(QStringLiteral("habilidade-linha-internet")));
    if (aba == 1) {
      ASSERT_TRUE(clicar(QStringLiteral("habilidades-aba-conexao")));
      ASSERT_TRUE(esperarItem(QStringLiteral("conexao-linha-Google")));
    }
    tela::assentar(janela);
  }
  void foto(const QString &nome) { tela::foto(janela, QStringLiteral("contas_") + nome + u'_' + modo()); }
  QString status(const QString &provedor) { return textoDe(QStringLiteral("conexao-status-") + provedor); }
  // Polls while events keep running, for up to 20 s, and gives false if the text never comes.
  bool esperarStatus(const QString &provedor, const QString &texto) {
    return QTest::qWaitFor([&] { return status(provedor) == texto; }, 20000);
  }
  // A missing item gives an empty text, so the comparison fails instead of reading through null.
  QString dica(const QString &nome) { return item(nome) ? item(nome)->property("dica").toString() : QString(); }
  // The body of the latest request to a route written as "POST /skills"; empty when there was
  // none.
  QByteArray corpo(const QString &rota) {
    const auto ps = servico.conexoes.pedidosDe(rota);
    return ps.isEmpty() ? QByteArray() : ps.last().corpo;
  }
  // Before `abrir`: the entry linked on the service.
  void conectado(const char *id, QJsonObject extra = {}) {
    // `toObject` gives a copy, so the changed entry has to be written back at its index. The keys
    // in `extra` go in after "conectado" and would replace it, and an id that matches no entry
    // changes nothing.
    for (qsizetype i = 0; i < catalogo.size(); ++i) {
      QJsonObject e = catalogo[i].toObject();
      if (e.value(QStringLiteral("id")).toString() != QLatin1String(id)) continue;
      e[QStringLiteral("conectado")] = true;
      for (auto it = extra.begin(); it != extra.end(); ++it) e[it.key()] = it.value();
      catalogo[i] = e;
    }
  }
  // Each test gets its own copy, so links made by `conectado` do not reach the next test.
  QJsonArray catalogo = QJsonDocument::fromJson(kCatalogo).array();
};

} // namespace

// The skills in rows: "qb" never shown, the database under connections;
// an integrated skill offers no switch, an unavailable one its reason; the
// details say what it does and may do. Switching from the dialog closes
// it and disables every switch until the answer is stored and the house
// tool server reloaded; a failed switch says why and keeps the old state.
TEST_P(TelaDasContas, LinhasFichaEUmaChaveDeCadaVez) {
  abrir();
  EXPECT_FALSE(tela::achar(janela, QStringLiteral("habilidade-linha-qb")));
  EXPECT_FALSE(tela::achar(janela, QStringLiteral("habilidade-linha-database_read")));
  // The tab counts the skills that are on: "internet" alone, because "qb" is also on but is left
  // out.
  EXPECT_EQ(nomeAcessivel(QStringLiteral("habilidades-aba-habilidade")), QStringLiteral("Habilidades: 1"));
  EXPECT_EQ(textoDe(QStringLiteral("resumo-habilidade-Total")), QStringLiteral("5 Total"));
  // Only "internet" and "visao" carry "disponivel": true; a missing key counts as not available.
  EXPECT_EQ(textoDe(QStringLiteral("resumo-habilidade-Disponíveis")), QStringLiteral("2 Disponíveis"));
  EXPECT_FALSE(item(QStringLiteral("habilidade-chave-memoria")));
  // Three sources for the tip: an integrated skill has a fixed sentence, "audio" shows the
  // "motivo" it came with, and "cloudflare", which has none, falls back to the general one.
  EXPECT_EQ(dica(QStringLiteral("habilidade-info-memoria")), QStringLiteral("Disponível com a permissão de arquivos"));
  EXPECT_EQ(dica(QStringLiteral("habilidade-info-audio")), QStringLiteral("Só no plano Pro"));
  EXPECT_EQ(dica(QStringLiteral("habilidade-info-cloudflare")), QStringLiteral("Indisponível nesta conta"));
  // Outside text is plain: the bidirectional mark stays a character.
  EXPECT_EQ(item(QStringLiteral("habilidade-linha-cloudflare"))->property("text").toString(), QStringLiteral("Cloudflare \u202Eetset"));
  foto(QStringLiteral("linhas"));

  ASSERT_TRUE(clicar(QStringLiteral("habilidade-linha-internet")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("habilidade-ficha")));
  tela::assentar(janela);
  EXPECT_EQ(nomeAcessivel(QStringLiteral("habilidade-ficha-estado")), QStringLiteral("Ativa"));
  EXPECT_TRUE(textoDe(QStringLiteral("habilidade-ficha-detalhe")).startsWith(QStringLiteral("A IA procura na internet")));
  // The capability "ver" has a label of its own, "Ver", while "aprovar" is shown just as the
  // service wrote it.
  EXPECT_TRUE(item(QStringLiteral("habilidade-ficha-capacidade-Ver")));
  EXPECT_TRUE(item(QStringLiteral("habilidade-ficha-capacidade-aprovar")));
  EXPECT_FALSE(item(QStringLiteral("habilidade-ficha-motivo")));
  EXPECT_EQ(textoDe(QStringLiteral("habilidade-ficha-acao")), QStringLiteral("Desligar"));
  foto(QStringLiteral("ficha"));

  // A slow answer: the mark lasts while it travels.
  ConexoesFalsas::Resposta lenta;
  // The 600 ms leave time to see the switches disabled; an immediate answer could enable them
  // again before the test looks.
  lenta.atrasoMs = 600;
  // The answer to a switch is the whole catalogue again, so the script sends the service's list
  // with only "internet" turned off. The index is 1 because this list still has "qb" in front.
  QJsonArray depois = servico.conexoes.habilidades;
  QJsonObject internet = depois[1].toObject();
  internet[QStringLiteral("ligada")] = false;
  depois[1] = internet;
  // The list travels under "data", the same wrapping the page reads on a load.
  lenta.corpo = QJsonDocument(QJsonObject{{QStringLiteral("data"), depois}}).toJson(QJsonDocument::Compact);
  servico.conexoes.roteiro[QStringLiteral("POST /skills")] = {lenta};
  ASSERT_TRUE(clicar(QStringLiteral("habilidade-ficha-acao")));
  EXPECT_TRUE(fechado(QStringLiteral("habilidade-ficha")));
  // The skill being switched is "internet"; watching "visao" shows that the others are held as
  // well.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !habilitado(QStringLiteral("habilidade-chave-visao")); }, 3000));
  EXPECT_TRUE(item(QStringLiteral("habilidade-tile-internet"))->property("girando").toBool());
  // Still zero while the answer travels: the reload comes after it, which the 1 below confirms.
  EXPECT_EQ(recargasDaCasa, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return habilitado(QStringLiteral("habilidade-chave-visao")); }, 5000));
  EXPECT_EQ(recargasDaCasa, 1);
  EXPECT_FALSE(item(QStringLiteral("habilidade-chave-internet"))->property("checked").toBool());
  // Compared as bytes, so the order of the keys and the absence of spaces count too.
  EXPECT_EQ(corpo(QStringLiteral("POST /skills")), R"({"id":"internet","ligar":false})");
  // Index 0 now, not 1: the page's published list has no "qb". The new state is there as well as
  // on the switch.
  EXPECT_EQ(HabilidadesPageState::ultimoCatalogo().lista()[0]["ligada"], false);

  // The notice shows the service's message without its "Exception: " prefix.
  servico.conexoes.roteiro[QStringLiteral("POST /skills")] = {{503, R"({"error": {"message": "Exception: Serviço em manutenção."}})"}};
  ASSERT_TRUE(clicar(QStringLiteral("habilidade-chave-visao")));
  EXPECT_TRUE(esperarAviso(QStringLiteral("Serviço em manutenção.")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return habilitado(QStringLiteral("habilidade-chave-visao")); }, 5000));
  // "visao" was off before the click and stays off, and the count stays at the 1 left by the first
  // switch: a refusal reloads nothing.
  EXPECT_FALSE(item(QStringLiteral("habilidade-chave-visao"))->property("checked").toBool());
  EXPECT_EQ(recargasDaCasa, 1);
}

// Google from its row: the page opens in the browser, the service answers
// "conectado" at the second check, 4 s on; then the catalogue and the
// house tool server reload and the row offers the disconnection.
TEST_P(TelaDasContas, GoogleConectaNaSegundaChecagem) {
  abrir(1);
  servico.conexoes.checagensGoogle = 2;
  // Rows are one for each group: Agenda and Gmail share "Google" and make 2, while the database
  // stands alone and takes the singular.
  EXPECT_EQ(status(QStringLiteral("Google")), QStringLiteral("2 recursos"));
  EXPECT_EQ(textoDe(QStringLiteral("conexao-status-Bancos de dados")), QStringLiteral("1 recurso"));
  EXPECT_EQ(dica(QStringLiteral("conexao-acao-Google")), QStringLiteral("Conectar conta Google"));
  EXPECT_EQ(dica(QStringLiteral("conexao-acao-GitHub")), QStringLiteral("Conectar GitHub"));
  foto(QStringLiteral("conexoes"));
  // `relogio` moves only when the page pauses, so the difference from here measures exactly the
  // waiting the follow asked for.
  const qint64 inicio = relogio;
  ASSERT_TRUE(clicar(QStringLiteral("conexao-acao-Google")));
  EXPECT_TRUE(esperarAviso(QStringLiteral("Conectado com sucesso")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return recargasDaCasa == 1; }, 10000));
  EXPECT_EQ(abertos, QStringList{servico.conexoes.urlGoogle});
  // Two pauses of 2000 ms, one ahead of each check, make 4000; the two GETs below are the checks
  // themselves.
  EXPECT_EQ(relogio - inicio, 4000);
  EXPECT_EQ(servico.conexoes.pedidosDe(QStringLiteral("GET /google")).size(), 2);
  // One from opening the page and one from the reload after the link.
  EXPECT_EQ(servico.conexoes.pedidosDe(QStringLiteral("GET /skills")).size(), 2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dica(QStringLiteral("conexao-acao-Google")) == u"Desconectar conta Google"; }, 5000));
  EXPECT_EQ(status(QStringLiteral("Google")), QStringLiteral("Conectado com sucesso"));
  // The tab counts providers, not resources: Google adds 1 although its row holds two entries.
  EXPECT_EQ(nomeAcessivel(QStringLiteral("habilidades-aba-conexao")), QStringLiteral("Conexões: 1"));

  ASSERT_TRUE(clicar(QStringLiteral("conexao-linha-Google")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("provedor-ficha")));
  tela::assentar(janela);
  EXPECT_EQ(textoDe(QStringLiteral("provedor-ficha-conta")), servico.conexoes.contaGoogle);
  // Once linked, the sheet has a switch for the resource and offers the disconnection in place of
  // the connection.
  EXPECT_TRUE(item(QStringLiteral("provedor-item-chave-google_agenda")));
  EXPECT_FALSE(item(QStringLiteral("provedor-ficha-conectar")));
  EXPECT_TRUE(item(QStringLiteral("provedor-ficha-desconectar")));
  foto(QStringLiteral("ficha_do_provedor"));
  QTest::keyClick(janela, Qt::Key_Escape);
  EXPECT_TRUE(fechado(QStringLiteral("provedor-ficha")));
}

// WhatsApp from its sheet, by the phone app's coexistence: the chooser,
// then a follow whose latest problem shows on the row, ending in another
// mode with its sentence.
TEST_P(TelaDasContas, CoexistenciaTerminadaEmOutroModo) {
  abrir(1);
  // The checks take these answers in order. The first keeps the follow going and carries a problem
  // to show; the second ends it, but with "api" where the person had chosen coexistence.
  servico.conexoes.coexistencia = {R"({"status": "pending", "ultimo_erro": "Aguardando a Meta"})",
                                   R"({"status": "done", "result": {"modo": "api"}})"};
  ASSERT_TRUE(clicar(QStringLiteral("conexao-linha-Meta")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("provedor-ficha")));
  // For Meta the button leads to the choice of mode, and no address is opened until a mode is
  // picked.
  ASSERT_TRUE(clicar(QStringLiteral("provedor-ficha-conectar")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("whatsapp-modo")));
  tela::assentar(janela);
  foto(QStringLiteral("modo_do_whatsapp"));
  ASSERT_TRUE(clicar(QStringLiteral("whatsapp-modo-coexistencia")));
  EXPECT_TRUE(esperarAviso(QStringLiteral("A conexão concluída não é do WhatsApp Business do celular")));
  // The same sentence stays on the row after the notice, so the outcome can still be read there.
  EXPECT_TRUE(esperarStatus(QStringLiteral("Meta"), QStringLiteral("A conexão concluída não é do WhatsApp Business do celular")));
  EXPECT_EQ(abertos, QStringList{servico.conexoes.urlCoexistencia});
  // "done" alone is not enough: with the wrong mode the flow does not count as connected, and
  // neither the house tools nor the messages are reloaded.
  EXPECT_EQ(recargasDaCasa, 0);
  EXPECT_EQ(recargasDasMensagens, 0);
}

// Two numbers: the choice is asked and the removal carries the chosen id;
// one number: no choice and no id; "Cancelar" changes nothing.
TEST_P(TelaDasContas, DoisNumerosPerguntaQualDesconectar) {
  // Two usable numbers with a string between them, which must be skipped without losing the one
  // after it. The second id holds "&" and "=", which have a meaning in a query, and it has no
  // "nome", so its label must come from somewhere else.
  conectado("whatsapp", {{QStringLiteral("numeros"),
                          QJsonArray{QJsonObject{{QStringLiteral("phone_number_id"), QStringLiteral("111 A")},
                                                 {QStringLiteral("nome"), QStringLiteral("Loja")},
                                                 {QStringLiteral("pista"), QStringLiteral("4321")}},
                                     QStringLiteral("não é um número"),
                                     QJsonObject{{QStringLiteral("phone_number_id"), QStringLiteral("222&x=1")},
                                                 {QStringLiteral("pista"), QStringLiteral("8765")}}}}});
  abrir(1);
  EXPECT_EQ(dica(QStringLiteral("conexao-acao-Meta")), QStringLiteral("Desconectar WhatsApp Business"));
  ASSERT_TRUE(clicar(QStringLiteral("conexao-acao-Meta")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("conexao-escolha")));
  tela::assentar(janela);
  // The label is the name followed by the "pista" behind dots; a number without a name is called
  // "WhatsApp".
  EXPECT_EQ(textoDe(QStringLiteral("desconectar-numero-111 A")), QStringLiteral("Loja · •••• 4321"));
  EXPECT_EQ(textoDe(QStringLiteral("desconectar-numero-222&x=1")), QStringLiteral("WhatsApp · •••• 8765"));
  EXPECT_EQ(textoDe(QStringLiteral("desconectar-numero-todos")), QStringLiteral("Todos os números"));
  foto(QStringLiteral("qual_numero"));
  ASSERT_TRUE(clicar(QStringLiteral("desconectar-numero-222&x=1")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("conexao-confirmar")));
  tela::assentar(janela);
  // "Cancelar" first: nothing sent.
  ASSERT_TRUE(clicar(QStringLiteral("conexao-confirmar-nao")));
  EXPECT_TRUE(fechado(QStringLiteral("conexao-confirmar")));
  EXPECT_TRUE(servico.conexoes.pedidosDe(QStringLiteral("DELETE /whatsapp")).isEmpty());

  // Cancelling forgets the chosen number too, so the second attempt begins at the choice again.
  ASSERT_TRUE(clicar(QStringLiteral("conexao-acao-Meta")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("conexao-escolha")));
  ASSERT_TRUE(clicar(QStringLiteral("desconectar-numero-222&x=1")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("conexao-confirmar")));
  ASSERT_TRUE(clicar(QStringLiteral("conexao-confirmar-sim")));
  // The reload comes after the removal is answered, so once the count is 1 the DELETE is already
  // recorded.
  ASSERT_TRUE(QTest::qWaitFor([&] { return recargasDaCasa == 1; }, 10000));
  const auto remocoes = servico.conexoes.pedidosDe(QStringLiteral("DELETE /whatsapp"));
  ASSERT_EQ(remocoes.size(), 1);
  // "&" becomes %26 and "=" becomes %3D. Left raw, the query would read as phone_number_id=222
  // plus a second parameter x=1, and another number would be named.
  EXPECT_EQ(remocoes[0].consulta, QStringLiteral("phone_number_id=222%26x%3D1"));
  // Removing a WhatsApp number also reloads the messages.
  EXPECT_EQ(recargasDasMensagens, 1);

  // One number left: no choice, no id.
  ASSERT_TRUE(QTest::qWaitFor([&] { return habilitado(QStringLiteral("conexao-acao-Meta")); }, 5000));
  // The row stays linked after the first removal, so the same button still disconnects; with a
  // single number it goes straight to the confirmation.
  ASSERT_TRUE(clicar(QStringLiteral("conexao-acao-Meta")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("conexao-confirmar")));
  ASSERT_TRUE(clicar(QStringLiteral("conexao-confirmar-sim")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return recargasDaCasa == 2; }, 10000));
  // Two removals are recorded by now, so `last` picks this one; its empty query names no number.
  EXPECT_EQ(servico.conexoes.pedidosDe(QStringLiteral("DELETE /whatsapp")).last().consulta, QString());
}

// Each form sends exactly its body and forgets what was typed once it
// closes; the service's refusal is the provider's error mark; "Abrir MCP"
// leaves the form for the MCP tab with nothing sent.
TEST_P(TelaDasContas, FormulariosEnviamOCorpoDoFormulario) {
  abrir(1);
  // "Abrir MCP" first.
  ASSERT_TRUE(clicar(QStringLiteral("conexao-acao-Bancos de dados")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("form-banco")));
  ASSERT_TRUE(clicar(QStringLiteral("form-banco-abrir-mcp")));
  EXPECT_TRUE(fechado(QStringLiteral("form-banco")));
  ASSERT_TRUE(esperarItem(QStringLiteral("habilidades-corpo-mcp")));
  EXPECT_TRUE(servico.conexoes.pedidosDe(QStringLiteral("POST /database")).isEmpty());
  // "Abrir MCP" changed the tab, so the connection rows have to be brought back before the form
  // can be opened again.
  ASSERT_TRUE(clicar(QStringLiteral("habilidades-aba-conexao")));
  ASSERT_TRUE(esperarItem(QStringLiteral("conexao-linha-Bancos de dados")));

  // The database: the engine resets the port; a port that is not a number
  // sends the engine's; the password goes as typed.
  ASSERT_TRUE(clicar(QStringLiteral("conexao-acao-Bancos de dados")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("form-banco")));
  tela::assentar(janela);
  QQuickItem *tipo = item(QStringLiteral("form-banco-tipo"));
  ASSERT_TRUE(tipo);
  // A port typed by hand, to show that changing the engine overwrites it: 7777 turns into 3306
  // below.
  digitar(QStringLiteral("form-banco-porta-campo"), QStringLiteral("7777"));
  // Setting `currentIndex` from code does not emit `activated`, which stands for a person's pick,
  // so the test emits it by hand. Without that the port would keep 7777.
  tipo->setProperty("currentIndex", 1);
  QMetaObject::invokeMethod(tipo, "activated", Q_ARG(int, 1));
  tela::assentar(janela);
  EXPECT_EQ(textoDe(QStringLiteral("form-banco-porta-campo")), QStringLiteral("3306"));
  // Not a number, so the body below carries 3306, the port of the engine picked above, as a number
  // and not as text.
  digitar(QStringLiteral("form-banco-porta-campo"), QStringLiteral("abc"));
  // The spaces around the host and after the user are there to be trimmed; those around the
  // password must survive, since they may be part of it.
  digitar(QStringLiteral("form-banco-host-campo"), QStringLiteral(" db.exemplo.com "));
  digitar(QStringLiteral("form-banco-database-campo"), QStringLiteral("loja"));
  digitar(QStringLiteral("form-banco-usuario-campo"), QStringLiteral("leitor "));
  digitar(QStringLiteral("form-banco-senha-campo"), QStringLiteral(" s3 nha "));
  EXPECT_EQ(item(QStringLiteral("form-banco-senha-campo"))->property("echoMode").toInt(), 2 /* Password */);
  foto(QStringLiteral("form_banco"));
  ASSERT_TRUE(clicar(QStringLiteral("form-banco-conectar")));
  EXPECT_TRUE(esperarAviso(QStringLiteral("Conectado com sucesso")));
  EXPECT_EQ(corpo(QStringLiteral("POST /database")),
            R"({"engine":"mysql","host":"db.exemplo.com","port":3306,"database":"loja","username":"leitor","password":" s3 nha ","ssl":true})");
  // `tela::achar` still finds the fields of the closed form. The password is empty, and the port
  // is back at 5432 instead of the "abc" that was typed, so the next opening starts afresh.
  EXPECT_EQ(tela::achar(janela, QStringLiteral("form-banco-senha-campo"))->property("text").toString(), QString());
  EXPECT_EQ(tela::achar(janela, QStringLiteral("form-banco-porta-campo"))->property("text").toString(), QStringLiteral("5432"));
  // The later counts start from this 1, so the database flow has to finish before the e-mail one
  // begins.
  ASSERT_TRUE(QTest::qWaitFor([&] { return recargasDaCasa == 1; }, 10000));

  // E-mail: an empty user sends the address; a port out of range is the
  // service's to refuse.
  ASSERT_TRUE(QTest::qWaitFor([&] { return habilitado(QStringLiteral("conexao-acao-E-mail privado")); }, 5000));
  ASSERT_TRUE(clicar(QStringLiteral("conexao-acao-E-mail privado")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("form-email")));
  tela::assentar(janela);
  // The spaces go, and because the user field is left alone the trimmed address is sent as
  // "username" too. The space inside the password stays.
  digitar(QStringLiteral("form-email-email-campo"), QStringLiteral(" ana@exemplo.com "));
  digitar(QStringLiteral("form-email-senha-campo"), QStringLiteral("app senha"));
  digitar(QStringLiteral("form-email-imap-host-campo"), QStringLiteral("imap.exemplo.com"));
  digitar(QStringLiteral("form-email-smtp-host-campo"), QStringLiteral("smtp.exemplo.com"));
  // Above 65535 and yet sent as typed: the body below has 70000, and the sentence in the notice is
  // the service's answer. The IMAP port is not touched and goes with the form's own 993.
  digitar(QStringLiteral("form-email-smtp-porta-campo"), QStringLiteral("70000"));
  foto(QStringLiteral("form_email"));
  ASSERT_TRUE(clicar(QStringLiteral("form-email-conectar")));
  EXPECT_TRUE(esperarAviso(QStringLiteral("A porta precisa ficar entre 1 e 65535.")));
  EXPECT_EQ(corpo(QStringLiteral("POST /email")),
            R"({"email":"ana@exemplo.com","username":"ana@exemplo.com","password":"app senha","imap_host":"imap.exemplo.com","imap_port":993,"imap_security":"ssl","smtp_host":"smtp.exemplo.com","smtp_port":70000,"smtp_security":"ssl"})");
  // The refusal also replaces the row's status, which may be redrawn a moment after the notice, so
  // the test waits for it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return status(QStringLiteral("E-mail privado")) == u"A porta precisa ficar entre 1 e 65535."; }, 5000));
  // Still the 1 from the database: a refused connection reloads nothing.
  EXPECT_EQ(recargasDaCasa, 1);

  // WhatsApp by the API: all three fields trimmed.
  ASSERT_TRUE(QTest::qWaitFor([&] { return habilitado(QStringLiteral("conexao-acao-Meta")); }, 5000));
  // This catalogue has WhatsApp unlinked, so the same button that disconnects in the test above
  // asks here for the mode of connection.
  ASSERT_TRUE(clicar(QStringLiteral("conexao-acao-Meta")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("whatsapp-modo")));
  ASSERT_TRUE(clicar(QStringLiteral("whatsapp-modo-api")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("form-whatsapp")));
  tela::assentar(janela);
  // Only the ends are trimmed; the spaces inside the number reach the service as typed.
  digitar(QStringLiteral("form-whatsapp-numero-campo"), QStringLiteral(" +55 11 91234-5678 "));
  digitar(QStringLiteral("form-whatsapp-id-campo"), QStringLiteral(" 1098 "));
  digitar(QStringLiteral("form-whatsapp-token-campo"), QStringLiteral(" EAAB-segredo "));
  foto(QStringLiteral("form_whatsapp"));
  ASSERT_TRUE(clicar(QStringLiteral("form-whatsapp-conectar")));
  // One from the database and one from here make 2, since the refused e-mail added none.
  ASSERT_TRUE(QTest::qWaitFor([&] { return recargasDaCasa == 2; }, 10000));
  EXPECT_EQ(corpo(QStringLiteral("POST /whatsapp")), R"({"numero":"+55 11 91234-5678","phone_number_id":"1098","token":"EAAB-segredo"})");
  // The token field is emptied on closing, as the password was, so reopening the form cannot show
  // it.
  EXPECT_EQ(tela::achar(janela, QStringLiteral("form-whatsapp-token-campo"))->property("text").toString(), QString());
  // The token is nowhere on screen or in the notice.
  EXPECT_FALSE(aviso().contains(QStringLiteral("EAAB")));
  EXPECT_FALSE(status(QStringLiteral("Meta")).contains(QStringLiteral("EAAB")));
}

// Each test above runs once with "claro" and once with "escuro", so five tests make ten runs.
INSTANTIATE_TEST_SUITE_P(Temas, TelaDasContas, ::testing::Values("claro", "escuro"));
