// The account service's stand-in, through plain HTTP: its state rules, its
// event stream read by the WHATWG client, its scripted answers and the
// program's state across a restart.
#include "support/pastas_de_teste.h"
#include "tools/servico/caixa_do_executor.h"
#include "tools/servico/servico_da_conta.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct Resposta {
  int status = 0;
  QByteArray corpo;
  QJsonObject json() const { return QJsonDocument::fromJson(corpo).object(); }
  QString tipoDoErro() const { return json()[QStringLiteral("error")][QStringLiteral("type")].toString(); }
};

// One request, waited for on its own signal (the guard only ends a hang).
Resposta pedir(QNetworkAccessManager &rede, const QByteArray &metodo, const QString &url, const QByteArray &corpo = {},
               const QList<QPair<QByteArray, QByteArray>> &cabecalhos = {}) {
  QNetworkRequest req{QUrl(url)};
  req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  for (const auto &[k, v] : cabecalhos) req.setRawHeader(k, v);
  QNetworkReply *r = rede.sendCustomRequest(req, metodo, corpo);
  QEventLoop laco;
  QObject::connect(r, &QNetworkReply::finished, &laco, &QEventLoop::quit);
  QTimer::singleShot(10000, &laco, &QEventLoop::quit);
  laco.exec();
  Resposta out;
  out.status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  out.corpo = r->readAll();
  r->deleteLater();
  return out;
}

QByteArray js(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

class ComServico : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(servico.ouvir(), 0);
    chave = servico.criarConta(QStringLiteral("ana@exemplo.com"), QStringLiteral("segredo"), QStringLiteral("Ana"));
  }
  QString qb(const QString &caminho) const { return servico.baseUrl() + QStringLiteral("/qb") + caminho; }
  QList<QPair<QByteArray, QByteArray>> comChave(QList<QPair<QByteArray, QByteArray>> extras = {}) const {
    extras.prepend({"Authorization", "Bearer " + chave.toUtf8()});
    return extras;
  }
  Resposta conversar(const QString &espelho, const QString &texto, const QString &chaveUsada = {}) {
    const QJsonObject corpo{{QStringLiteral("model"), QStringLiteral("vexora-zade")},
                            {QStringLiteral("stream"), true},
                            {QStringLiteral("messages"), QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                                                                {QStringLiteral("content"), texto}}}}};
    QList<QPair<QByteArray, QByteArray>> h{{"Authorization", "Bearer " + (chaveUsada.isEmpty() ? chave : chaveUsada).toUtf8()}};
    if (!espelho.isEmpty()) h.append({"X-Vexora-Conversation", espelho.toUtf8()});
    return pedir(rede, "POST", servico.baseUrl() + QStringLiteral("/chat/completions"), js(corpo), h);
  }

  ServicoDaConta servico;
  QNetworkAccessManager rede;
  QString chave;
};

} // namespace

// The account files what the person wrote: the text of an attached
// document the client gives the model, in any of its languages, and the
// note of an unreadable one stay out; a bracket line with no end stays in.
TEST_F(ComServico, TheFiledQuestionLeavesOutTheAttachedDocumentsText) {
  const struct {
    const char *enviado;
    const char *arquivado;
  } casos[] = {
      {"Resuma.\n\n[Documento anexado: notas.pdf]\nCaqui e laranja.\n[fim do documento: notas.pdf]", "Resuma."},
      {"Sum up.\n\n[Attached document: a.txt]\nline\n[document cut here: it is longer than fits in a message]\n"
       "[end of document: a.txt]\n\n[Documento adjunto: b.md]\nb\n[fin del documento: b.md]",
       "Sum up."},
      {"Leia.\n\n[Documento anexado: x.docx \u2014 o aplicativo não conseguiu ler este arquivo (formato não suportado). "
       "Diga isso a quem perguntou em vez de adivinhar o conteúdo.]",
       "Leia."},
      {"[Documento anexado: sem fim]\nfica", "[Documento anexado: sem fim]\nfica"},
  };
  int n = 0;
  for (const auto &c : casos) {
    const QString espelho = QStringLiteral("doc-%1").arg(++n);
    ASSERT_EQ(conversar(espelho, QString::fromUtf8(c.enviado)).status, 200);
    const QString id = pedir(rede, "GET", qb(QStringLiteral("/link?client_id=") + espelho), {}, comChave())
                           .json()[QStringLiteral("conversation_id")]
                           .toString();
    const QJsonObject conv = servico.conversa(chave, id);
    EXPECT_EQ(conv[QStringLiteral("messages")][0][QStringLiteral("content")].toString().toStdString(), c.arquivado) << c.enviado;
    EXPECT_EQ(conv[QStringLiteral("title")].toString().toStdString(), std::string(c.arquivado).substr(0, 60)) << c.enviado;
  }
}

TEST_F(ComServico, ConversationRevisionsAndTheStreamCursorAreOneSequence) {
  // The house model files the exchange under its mirror id: a new
  // conversation that takes it as its client id, then the same one again.
  const Resposta r = conversar(QStringLiteral("local-1"), QStringLiteral("Qual a capital do Peru?"));
  ASSERT_EQ(r.status, 200);
  EXPECT_TRUE(r.corpo.contains("chat.completion.chunk")) << r.corpo.constData();
  EXPECT_TRUE(r.corpo.endsWith("data: [DONE]\n\n"));
  const Resposta vinculo = pedir(rede, "GET", qb(QStringLiteral("/link?client_id=local-1")), {}, comChave());
  const QString id = vinculo.json()[QStringLiteral("conversation_id")].toString();
  ASSERT_FALSE(id.isEmpty()) << vinculo.corpo.constData();
  ASSERT_EQ(conversar(id, QStringLiteral("E a do Chile?")).status, 200);
  ASSERT_EQ(conversar(QStringLiteral("local-1"), QStringLiteral("E a da Bolívia?")).status, 200);
  QJsonObject conv = pedir(rede, "GET", qb(QStringLiteral("/conversations/") + id), {}, comChave()).json();
  EXPECT_EQ(conv[QStringLiteral("revision")].toInteger(), 3);
  EXPECT_EQ(conv[QStringLiteral("message_count")].toInt(), 6);
  EXPECT_EQ(servico.conversas(chave), QStringList{id});
  EXPECT_EQ(conv[QStringLiteral("client_id")].toString(), u"local-1");
  EXPECT_EQ(conv[QStringLiteral("messages")][2][QStringLiteral("content")].toString(), u"E a do Chile?");

  // Conditional writes: the right revision passes and takes the next value;
  // a stale one is refused with the current one named.
  const QString url = qb(QStringLiteral("/conversations/") + id);
  const QByteArray titulo = js({{QStringLiteral("title"), QStringLiteral("Capitais")}});
  EXPECT_EQ(pedir(rede, "PATCH", url, titulo, comChave({{"If-Match", "3"}})).json()[QStringLiteral("revision")].toInteger(), 4);
  const Resposta velha = pedir(rede, "PATCH", url, titulo, comChave({{"If-Match", "3"}}));
  EXPECT_EQ(velha.status, 409);
  EXPECT_EQ(velha.tipoDoErro(), u"conflict");
  EXPECT_EQ(velha.json()[QStringLiteral("error")][QStringLiteral("message")].toString(), u"revisão atual (4)");
  EXPECT_EQ(pedir(rede, "DELETE", url, {}, comChave({{"If-Match", "1"}})).status, 409);

  // Another device's conversation and a deletion take the next values too.
  const QString outra = servico.outroAparelhoCriaConversa(chave, QStringLiteral("Do celular"));
  EXPECT_EQ(servico.conversa(chave, outra)[QStringLiteral("revision")].toInteger(), 5);
  EXPECT_EQ(pedir(rede, "DELETE", url, {}, comChave({{"If-Match", "4"}})).status, 200);
  EXPECT_EQ(servico.cursor(chave), 6);
  EXPECT_EQ(pedir(rede, "GET", url, {}, comChave()).status, 404);
  const QJsonArray lapides = pedir(rede, "GET", qb(QStringLiteral("/conversations")), {}, comChave())
                                 .json()[QStringLiteral("deleted")].toArray();
  ASSERT_EQ(lapides.size(), 1);
  EXPECT_EQ(lapides[0][QStringLiteral("id")].toString(), id);
  EXPECT_EQ(lapides[0][QStringLiteral("client_id")].toString(), u"local-1");
}

TEST_F(ComServico, SyncedDataKeepTheirOwnRevisions) {
  // The workspace: kept as written, its "revisao" raised by each write.
  EXPECT_EQ(pedir(rede, "GET", qb(QStringLiteral("/espaco")), {}, comChave()).json()[QStringLiteral("revisao")].toInt(), 0);
  const QJsonObject doc{{QStringLiteral("pastas"), QJsonArray{QStringLiteral("Casa")}}, {QStringLiteral("revisao"), 99}};
  for (int esperada : {1, 2}) {
    const QJsonObject e = pedir(rede, "PUT", qb(QStringLiteral("/espaco")), js(doc), comChave()).json();
    EXPECT_EQ(e[QStringLiteral("revisao")].toInt(), esperada);
    EXPECT_EQ(e[QStringLiteral("pastas")].toArray(), doc[QStringLiteral("pastas")].toArray());
  }

  // A memory has a revision of its own; the MCP collection one for the whole list.
  const QJsonObject mem = pedir(rede, "POST", qb(QStringLiteral("/memories")),
                                js({{QStringLiteral("texto"), QStringLiteral("Gosto de chá")}}), comChave()).json();
  const QString url = qb(QStringLiteral("/memories/") + mem[QStringLiteral("id")].toString());
  const QByteArray texto = js({{QStringLiteral("texto"), QStringLiteral("Gosto de café")}});
  EXPECT_EQ(pedir(rede, "PATCH", url, texto, comChave({{"If-Match", "1"}})).json()[QStringLiteral("revisao")].toInt(), 2);
  const Resposta memoriaVelha = pedir(rede, "PATCH", url, texto, comChave({{"If-Match", "1"}}));
  EXPECT_EQ(memoriaVelha.status, 409);
  EXPECT_EQ(memoriaVelha.json()[QStringLiteral("error")][QStringLiteral("message")].toString(), u"revisão atual (2)");

  const QString mcp = qb(QStringLiteral("/mcps/") + QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("meu/servidor"))));
  const QByteArray servidor = js({{QStringLiteral("nome"), QStringLiteral("Meu")}, {QStringLiteral("url"), QStringLiteral("https://x/mcp")}});
  const QJsonObject colecao = pedir(rede, "PUT", mcp, servidor, comChave({{"If-Match", "0"}})).json();
  EXPECT_EQ(colecao[QStringLiteral("revision")].toInt(), 1);
  EXPECT_EQ(colecao[QStringLiteral("data")][0][QStringLiteral("slug")].toString(), u"meu/servidor");
  servico.outroAparelhoMudaMcp(chave, QStringLiteral("outro"), {{QStringLiteral("nome"), QStringLiteral("Outro")}});
  const Resposta mcpVelho = pedir(rede, "DELETE", mcp, {}, comChave({{"If-Match", "1"}}));
  EXPECT_EQ(mcpVelho.status, 409);
  EXPECT_EQ(mcpVelho.json()[QStringLiteral("error")][QStringLiteral("message")].toString(), u"revisão atual (2)");
  EXPECT_EQ(pedir(rede, "DELETE", mcp, {}, comChave({{"If-Match", "2"}})).json()[QStringLiteral("data")].toArray().size(), 1);

  // Every device's automations are kept; a run asked for stays asked until
  // the device's own list carries it back.
  const auto sincronizar = [&](const char *aparelho, const QJsonArray &lista) {
    return pedir(rede, "POST", qb(QStringLiteral("/automacoes/sync")),
                 js({{QStringLiteral("aparelho_id"), QLatin1String(aparelho)}, {QStringLiteral("automacoes"), lista}}), comChave())
        .json()[QStringLiteral("data")].toArray();
  };
  const QJsonObject a1{{QStringLiteral("id"), QStringLiteral("a1")}, {QStringLiteral("aparelho_id"), QStringLiteral("ap-a")}};
  sincronizar("ap-a", {a1});
  EXPECT_EQ(sincronizar("ap-b", {QJsonObject{{QStringLiteral("id"), QStringLiteral("b1")}}}).size(), 2);
  ASSERT_TRUE(servico.pedirExecucaoAgora(chave, QStringLiteral("a1")));
  const QJsonArray deA = sincronizar("ap-a", {a1});
  EXPECT_GT(deA[0][QStringLiteral("executar_agora_em")].toInteger(), 0);
  EXPECT_EQ(deA[1][QStringLiteral("aparelho_id")].toString(), u"ap-b");
}

TEST_F(ComServico, ListPagesFiftyWithAnOpaqueCursorNewestChangeFirst) {
  QStringList feitas;
  for (int i = 0; i < 120; ++i) feitas.prepend(servico.outroAparelhoCriaConversa(chave, QStringLiteral("c%1").arg(i)));
  QStringList vistas;
  QString cursor;
  QList<int> tamanhos;
  for (int pagina = 0; pagina < 5; ++pagina) {
    const QString url = qb(QStringLiteral("/conversations?limit=50")) +
                        (cursor.isEmpty() ? QString() : QStringLiteral("&cursor=") + QString::fromLatin1(QUrl::toPercentEncoding(cursor)));
    const QJsonObject p = pedir(rede, "GET", url, {}, comChave()).json();
    const QJsonArray dados = p[QStringLiteral("data")].toArray();
    tamanhos << int(dados.size());
    for (const QJsonValue &c : dados) {
      vistas << c[QStringLiteral("id")].toString();
      EXPECT_FALSE(c.toObject().contains(QStringLiteral("messages")));
    }
    EXPECT_EQ(p[QStringLiteral("has_more")].toBool(), dados.size() == 50 && vistas.size() < 120);
    if (!p[QStringLiteral("has_more")].toBool()) {
      EXPECT_TRUE(p[QStringLiteral("next_cursor")].isNull());
      break;
    }
    ASSERT_TRUE(p[QStringLiteral("next_cursor")].isString());
    cursor = p[QStringLiteral("next_cursor")].toString();
    // Opaque: not the revision it stands for.
    bool numero = false;
    cursor.toLongLong(&numero);
    EXPECT_FALSE(numero) << cursor.toStdString();
  }
  EXPECT_EQ(tamanhos, (QList<int>{50, 50, 20}));
  EXPECT_EQ(vistas, feitas);
  // A larger limit is held at 50; a cursor not of this service is refused.
  EXPECT_EQ(pedir(rede, "GET", qb(QStringLiteral("/conversations?limit=500")), {}, comChave())
                .json()[QStringLiteral("data")].toArray().size(), 50);
  EXPECT_EQ(pedir(rede, "GET", qb(QStringLiteral("/conversations?cursor=7")), {}, comChave()).status, 400);
}

TEST_F(ComServico, AccountsKeysAndRefusals) {
  const auto auth = [&](const char *acao, const QJsonObject &corpo) {
    return pedir(rede, "POST", qb(QStringLiteral("/auth/") + QLatin1String(acao)), js(corpo));
  };
  const Resposta nova = auth("signup", {{QStringLiteral("email"), QStringLiteral(" Bia@Exemplo.com ")},
                                        {QStringLiteral("password"), QStringLiteral("outra-senha")},
                                        {QStringLiteral("name"), QStringLiteral("Bia")}});
  ASSERT_EQ(nova.status, 200) << nova.corpo.constData();
  const QString chaveDaBia = nova.json()[QStringLiteral("api_key")].toString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^vx-[0-9a-f]{32}$")).match(chaveDaBia).hasMatch()) << chaveDaBia.toStdString();
  EXPECT_EQ(nova.json()[QStringLiteral("user")][QStringLiteral("email")].toString(), u"bia@exemplo.com");

  struct Caso {
    const char *nome;
    Resposta r;
    int status;
    const char *tipo;
  };
  const Caso casos[] = {
      {"e-mail taken", auth("signup", {{QStringLiteral("email"), QStringLiteral("bia@exemplo.com")}, {QStringLiteral("password"), QStringLiteral("x")}}),
       409, "email_taken"},
      {"wrong password", auth("signin", {{QStringLiteral("email"), QStringLiteral("ana@exemplo.com")}, {QStringLiteral("password"), QStringLiteral("errada")}}),
       401, "invalid_credentials"},
      {"unknown e-mail", auth("signin", {{QStringLiteral("email"), QStringLiteral("zé@exemplo.com")}, {QStringLiteral("password"), QStringLiteral("segredo")}}),
       401, "invalid_credentials"},
      {"wrong key", pedir(rede, "GET", qb(QStringLiteral("/me")), {}, {{"Authorization", "Bearer vx-00000000000000000000000000000000"}}),
       401, "invalid_credentials"},
      {"no key", pedir(rede, "GET", qb(QStringLiteral("/memories"))), 401, "invalid_credentials"},
      {"no key on the model", pedir(rede, "GET", servico.baseUrl() + QStringLiteral("/models")), 401, "invalid_credentials"},
  };
  for (const Caso &c : casos) {
    EXPECT_EQ(c.r.status, c.status) << c.nome;
    EXPECT_EQ(c.r.tipoDoErro(), QLatin1String(c.tipo)) << c.nome;
  }
  const Resposta entrou = auth("signin", {{QStringLiteral("email"), QStringLiteral("ANA@exemplo.com")}, {QStringLiteral("password"), QStringLiteral("segredo")}});
  EXPECT_EQ(entrou.json()[QStringLiteral("api_key")].toString(), chave);
  const QJsonObject me = pedir(rede, "GET", qb(QStringLiteral("/me")), {}, comChave()).json();
  EXPECT_EQ(me[QStringLiteral("email")].toString(), u"ana@exemplo.com");
  EXPECT_TRUE(me[QStringLiteral("usage")][QStringLiteral("ilimitado")].toBool());

  // One guest identity per device; the reset always answers and is recorded.
  const QString convidado = auth("dispositivo", {{QStringLiteral("device_id"), QStringLiteral("ap-1")}}).json()[QStringLiteral("api_key")].toString();
  EXPECT_FALSE(convidado.isEmpty());
  EXPECT_EQ(auth("dispositivo", {{QStringLiteral("device_id"), QStringLiteral("ap-1")}}).json()[QStringLiteral("api_key")].toString(), convidado);
  EXPECT_NE(auth("dispositivo", {{QStringLiteral("device_id"), QStringLiteral("ap-2")}}).json()[QStringLiteral("api_key")].toString(), convidado);
  // A guest's key reads no account: the client's probe keeps it a guest.
  EXPECT_EQ(pedir(rede, "GET", qb(QStringLiteral("/me")), {}, {{"Authorization", "Bearer " + convidado.toUtf8()}}).status, 403);
  EXPECT_EQ(pedir(rede, "POST", servico.baseUrl() + QStringLiteral("/qb/senha/esqueci"), js({{QStringLiteral("email"), QStringLiteral("ninguem@x.com")}})).status, 200);
  EXPECT_EQ(servico.senhasEsquecidas(), QStringList{QStringLiteral("ninguem@x.com")});
}

TEST_F(ComServico, GuestAndPlanLimitsAnswer429WithTheirUsage) {
  qint64 agora = 1'800'000'000'000;
  servico.definirRelogio([&agora] { return agora; });
  servico.limiteDoConvidado = 2;
  const QString convidado = pedir(rede, "POST", qb(QStringLiteral("/auth/dispositivo")), js({{QStringLiteral("device_id"), QStringLiteral("ap-9")}}))
                                .json()[QStringLiteral("api_key")].toString();
  servico.definirLimiteDiario(chave, 1);
  struct Caso {
    QString chave;
    int limite;
    const char *codigo;
  };
  for (const Caso &c : {Caso{convidado, 2, "guest_limit"}, Caso{chave, 1, "daily_limit_reached"}}) {
    for (int i = 0; i < c.limite; ++i) EXPECT_EQ(conversar({}, QStringLiteral("oi"), c.chave).status, 200) << c.codigo;
    const Resposta recusa = conversar({}, QStringLiteral("oi"), c.chave);
    EXPECT_EQ(recusa.status, 429) << c.codigo;
    const QJsonObject erro = recusa.json()[QStringLiteral("error")].toObject();
    EXPECT_EQ(erro[QStringLiteral("type")].toString(), QLatin1String(c.codigo));
    EXPECT_EQ(erro[QStringLiteral("usage")][QStringLiteral("messages")].toInt(), c.limite) << recusa.corpo.constData();
    EXPECT_EQ(erro[QStringLiteral("usage")][QStringLiteral("message_limit")].toInt(), c.limite);
  }
  // The next day on the injected clock the counters start again.
  agora += 86'400'000;
  EXPECT_EQ(conversar({}, QStringLiteral("oi"), convidado).status, 200);
  EXPECT_EQ(conversar({}, QStringLiteral("oi")).status, 200);

  // The plan's month spent: refused whatever the day, with the month's usage.
  servico.definirLimiteDiario(chave, 0);
  servico.definirCotaDoMes(chave, 900, 900);
  const Resposta mes = conversar({}, QStringLiteral("oi"));
  EXPECT_EQ(mes.status, 429);
  const QJsonObject erro = mes.json()[QStringLiteral("error")].toObject();
  EXPECT_EQ(erro[QStringLiteral("type")].toString(), u"daily_limit_reached");
  EXPECT_EQ(erro[QStringLiteral("usage")][QStringLiteral("tokens_month")].toInt(), 900) << mes.corpo.constData();
  EXPECT_EQ(erro[QStringLiteral("usage")][QStringLiteral("token_limit_month")].toInt(), 900);
  servico.definirCotaDoMes(chave, 899, 900);
  EXPECT_EQ(conversar({}, QStringLiteral("oi")).status, 200);
}

TEST_F(ComServico, TheReportDeskAsksTwiceThenFilesWithOrWithoutTheAccount) {
  QJsonArray conversa;
  const QStringList falas{QStringLiteral("O app fecha sozinho"), QStringLiteral("Ao abrir um PDF"), QStringLiteral("Sempre")};
  QJsonObject ultima;
  for (const QString &fala : falas) {
    conversa.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), fala}});
    ultima = pedir(rede, "POST", servico.raiz() + QStringLiteral("/relato-intake"),
                   js({{QStringLiteral("messages"), conversa}, {QStringLiteral("produto"), QStringLiteral("zade-vexora-ia")}}))
                 .json();
    EXPECT_EQ(ultima[QStringLiteral("ready")].toBool(), fala == falas.last()) << fala.toStdString();
    EXPECT_FALSE(ultima[QStringLiteral("reply")].toString().isEmpty());
    conversa.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), ultima[QStringLiteral("reply")]}});
  }
  ASSERT_TRUE(ultima[QStringLiteral("ticket")].isObject());
  const QJsonObject relato{{QStringLiteral("produto"), QStringLiteral("zade-vexora-ia")}, {QStringLiteral("solicitante"), QStringLiteral("anônimo")},
                           {QStringLiteral("ticket"), ultima[QStringLiteral("ticket")]}, {QStringLiteral("descricao"), falas.join(u'\n')},
                           {QStringLiteral("imagem"), QString()}};
  struct Caso {
    const char *nome;
    Resposta r;
    int status;
    bool ok;
  };
  const Caso casos[] = {
      {"desk", pedir(rede, "POST", servico.raiz() + QStringLiteral("/relato-criar"), js(relato)), 200, true},
      {"account", pedir(rede, "POST", qb(QStringLiteral("/relato")), js(relato), comChave()), 200, true},
      {"account, wrong key", pedir(rede, "POST", qb(QStringLiteral("/relato")), js(relato), {{"Authorization", "Bearer vx-0"}}), 401, false},
      {"no description", pedir(rede, "POST", servico.raiz() + QStringLiteral("/relato-criar"), js({{QStringLiteral("descricao"), QStringLiteral(" ")}})), 400, false},
  };
  for (const Caso &c : casos) {
    EXPECT_EQ(c.r.status, c.status) << c.nome;
    EXPECT_EQ(c.r.json()[QStringLiteral("ok")].toBool(), c.ok) << c.nome;
  }
  EXPECT_FALSE(casos[3].r.json()[QStringLiteral("erro")].toString().isEmpty());
  EXPECT_EQ(servico.relatosRecebidos().size(), 2);
}

TEST_F(ComServico, TheWhatwgClientReadsTheStreamReplayAndLiveChanges) {
  if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()) GTEST_SKIP() << "node missing";
  const QString npm = aoLadoDoTeste(VEXORA_SERVICO_NPM);
  ASSERT_TRUE(QFileInfo::exists(npm + QStringLiteral("/node_modules/eventsource/package.json")))
      << "run scripts/setup to install tools/servico/npm";
  const QString primeira = servico.outroAparelhoCriaConversa(chave, QStringLiteral("Antiga"));
  const QString segunda = servico.outroAparelhoCriaConversa(chave, QStringLiteral("Recente"));

  QProcess node;
  node.setWorkingDirectory(npm);
  QList<QJsonObject> eventos;
  QEventLoop laco;
  QObject::connect(&node, &QProcess::readyReadStandardOutput, &laco, [&] {
    while (node.canReadLine()) {
      eventos << QJsonDocument::fromJson(node.readLine()).object();
      // Live changes once the replay is in.
      if (eventos.size() == 2) {
        servico.outroAparelhoRenomeia(chave, segunda, QStringLiteral("Renomeada"));
        servico.outroAparelhoApaga(chave, primeira);
      }
    }
  });
  QObject::connect(&node, &QProcess::finished, &laco, &QEventLoop::quit);
  QTimer::singleShot(30000, &laco, &QEventLoop::quit);
  node.start(QStandardPaths::findExecutable(QStringLiteral("node")),
             {QStringLiteral("ler_eventos.mjs"), qb(QStringLiteral("/conversations/events?cursor=1")), chave,
              QStringLiteral("4"), QStringLiteral("ready"), QStringLiteral("conversation.updated"),
              QStringLiteral("conversation.deleted")});
  laco.exec();
  ASSERT_EQ(eventos.size(), 4) << node.readAllStandardError().constData();
  const auto e = [&](int i, const char *k) { return eventos[i][QLatin1String(k)]; };
  EXPECT_EQ(e(0, "tipo").toString(), u"ready");
  EXPECT_EQ(e(0, "dados")[QStringLiteral("cursor")].toInt(), 2);
  // Only what came after the asked cursor is replayed, with its revision as the event's id.
  EXPECT_EQ(e(1, "tipo").toString(), u"conversation.updated");
  EXPECT_EQ(e(1, "dados")[QStringLiteral("id")].toString(), segunda);
  EXPECT_EQ(e(1, "id").toString(), u"2");
  EXPECT_EQ(e(2, "tipo").toString(), u"conversation.updated");
  EXPECT_EQ(e(2, "dados")[QStringLiteral("revision")].toInt(), 3);
  EXPECT_EQ(e(3, "tipo").toString(), u"conversation.deleted");
  EXPECT_EQ(e(3, "dados")[QStringLiteral("id")].toString(), primeira);
  EXPECT_EQ(e(3, "id").toString(), u"4");
}

// The executor-pairing mailbox answers on the account service's own origin,
// to the key of the account that opened the pairing alone: another
// account's key and a guest's are refused as no account, a wrong secret
// as a wrong secret; the right one accepts, and its polls are proved with
// the pairing's secret.
TEST_F(ComServico, TheExecutorMailboxAnswersOnlyTheAccountThatOpenedThePairing) {
  const QString id = QStringLiteral("pair-0123456789abcdef0123456789abcdef");
  const QString segredo(40, u's');
  ASSERT_TRUE(servico.abrirPareamento(chave, id, segredo));
  EXPECT_FALSE(servico.abrirPareamento(QStringLiteral("vx-nenhuma"), QStringLiteral("pair-x"), segredo));
  const QString outra = servico.criarConta(QStringLiteral("bia@exemplo.com"), QStringLiteral("segredo"));
  const QString convidado =
      pedir(rede, "POST", qb(QStringLiteral("/auth/dispositivo")), js({{QStringLiteral("device_id"), QStringLiteral("d9")}}))
          .json()[QStringLiteral("api_key")].toString();
  ASSERT_FALSE(convidado.isEmpty());
  const QString aceite = qb(QStringLiteral("/executor-pairings/") + id + QStringLiteral("/accept"));
  auto aceitar = [&](const QString &k, const QString &s) {
    return pedir(rede, "POST", aceite,
                 js({{QStringLiteral("device_id"), QStringLiteral("aparelho-1")}, {QStringLiteral("secret"), s}}),
                 {{"Authorization", "Bearer " + k.toUtf8()}});
  };
  EXPECT_EQ(aceitar(outra, segredo).status, 401);
  EXPECT_EQ(aceitar(convidado, segredo).status, 401);
  EXPECT_EQ(aceitar(QStringLiteral("vx-falsa"), segredo).status, 401);
  EXPECT_EQ(aceitar(chave, QString(40, u'x')).status, 403);
  EXPECT_EQ(servico.caixaDoExecutor().pareamentos.value(id).estado, QStringLiteral("pending"));
  const Resposta r = aceitar(chave, segredo);
  EXPECT_EQ(r.status, 200) << r.corpo.toStdString();
  EXPECT_EQ(r.json()[QStringLiteral("state")].toString(), QStringLiteral("accepted"));
  EXPECT_EQ(servico.caixaDoExecutor().pareamentos.value(id).aparelho, QStringLiteral("aparelho-1"));
  // An unknown pairing is not found, for any account.
  EXPECT_EQ(pedir(rede, "POST", qb(QStringLiteral("/executor-pairings/pair-outro/accept")), js({}), comChave()).status, 404);

  const QString balde = QString::number(servico.caixaDoExecutor().minuto());
  auto consultar = [&](const QString &k, const QString &prova) {
    return pedir(rede, "GET",
                 qb(QStringLiteral("/executor-pairings/") + id + QStringLiteral("/tasks?device_id=aparelho-1&bucket=") +
                    balde + QStringLiteral("&proof=") + prova),
                 {}, {{"Authorization", "Bearer " + k.toUtf8()}});
  };
  const QString prova =
      CaixaDoExecutorFalsa::prova(QStringLiteral("poll|") + id + QStringLiteral("|aparelho-1|") + balde, segredo);
  EXPECT_EQ(consultar(outra, prova).status, 401);
  EXPECT_EQ(consultar(chave, QString(64, u'0')).status, 403);
  const Resposta lista = consultar(chave, prova);
  EXPECT_EQ(lista.status, 200) << lista.corpo.toStdString();
  EXPECT_TRUE(lista.json()[QStringLiteral("data")].isArray());
  EXPECT_EQ(pedir(rede, "DELETE", qb(QStringLiteral("/executor-pairings/") + id), {},
                  {{"Authorization", "Bearer " + outra.toUtf8()}}).status, 401);
  EXPECT_EQ(pedir(rede, "DELETE", qb(QStringLiteral("/executor-pairings/") + id), {}, comChave()).status, 204);
  EXPECT_EQ(servico.caixaDoExecutor().pareamentos.value(id).estado, QStringLiteral("revoked"));
}

// The SSH key vault on the service's root: a PEM key of at most 64 KiB for
// a named connection, under the account's key alone. What it keeps is the
// seal: the state holds neither the key nor its passphrase, a restored state
// opens under the same sealing key only, and "desligar" deletes it.
TEST_F(ComServico, TheSshKeyVaultKeepsOnlySealedKeys) {
  const QString pem = QStringLiteral("-----BEGIN RSA PRIVATE KEY-----\nMIIEowIBAAKCAQEAcorpo-da-chave\n-----END RSA PRIVATE KEY-----");
  const auto guardar = [&](const QJsonObject &corpo, const QList<QPair<QByteArray, QByteArray>> &h) {
    return pedir(rede, "POST", servico.raiz() + QStringLiteral("/ssh-nuvem/guardar"), js(corpo), h).status;
  };
  const QJsonObject certo{{QStringLiteral("conexao_id"), QStringLiteral("ssh-abc")}, {QStringLiteral("host"), QStringLiteral("srv")},
                          {QStringLiteral("porta"), 2222}, {QStringLiteral("usuario"), QStringLiteral("ana")},
                          {QStringLiteral("chave_pem"), pem}, {QStringLiteral("senha_chave"), QStringLiteral("frase-da-chave")}};
  const auto com = [&](const char *campo, const QJsonValue &v) {
    QJsonObject o = certo;
    o[QLatin1String(campo)] = v;
    return o;
  };
  struct Caso {
    const char *nome;
    QJsonObject corpo;
    QList<QPair<QByteArray, QByteArray>> cabecalhos;
    int status;
  };
  const QList<Caso> recusas = {
      {"sem chave da conta", certo, {}, 401},
      {"chave de ninguém", certo, {{"Authorization", "Bearer vx-falsa"}}, 401},
      {"sem conexão", com("conexao_id", QString()), comChave(), 400},
      {"outro formato", com("chave_pem", QStringLiteral("ssh-rsa AAAAB3Nza ana@pc")), comChave(), 400},
      {"64 KiB e um", com("chave_pem", QString(pem + QString(65537 - pem.size(), u'\n'))), comChave(), 400},
  };
  for (const Caso &c : recusas) EXPECT_EQ(guardar(c.corpo, c.cabecalhos), c.status) << c.nome;
  EXPECT_TRUE(servico.cofreSsh(chave).isEmpty());

  ASSERT_EQ(guardar(certo, comChave()), 200);
  const auto digest = [](const QString &t) {
    return QString::fromLatin1(QCryptographicHash::hash(t.toUtf8(), QCryptographicHash::Sha256).toHex());
  };
  const QJsonObject guardada = servico.cofreSsh(chave).value(QStringLiteral("ssh-abc")).toObject();
  EXPECT_EQ(guardada.value(QStringLiteral("chave_sha256")).toString(), digest(pem));
  EXPECT_EQ(guardada.value(QStringLiteral("senha_sha256")).toString(), digest(QStringLiteral("frase-da-chave")));
  EXPECT_EQ(guardada.value(QStringLiteral("porta")).toInt(), 2222);
  const QByteArray estado = js(servico.estado());
  for (const char *claro : {"corpo-da-chave", "PRIVATE KEY", "frase-da-chave"}) EXPECT_FALSE(estado.contains(claro)) << claro;

  ServicoDaConta mesmaChave, outraChave;
  mesmaChave.chaveDoCofre = servico.chaveDoCofre;
  ASSERT_TRUE(mesmaChave.restaurar(servico.estado()));
  ASSERT_TRUE(outraChave.restaurar(servico.estado()));
  EXPECT_EQ(mesmaChave.cofreSsh(chave), servico.cofreSsh(chave));
  EXPECT_TRUE(outraChave.cofreSsh(chave).value(QStringLiteral("ssh-abc"))[QStringLiteral("chave_sha256")].toString().isEmpty());

  EXPECT_EQ(pedir(rede, "POST", servico.raiz() + QStringLiteral("/ssh-nuvem/desligar"),
                  js({{QStringLiteral("conexao_id"), QStringLiteral("ssh-abc")}}), comChave()).status, 200);
  EXPECT_TRUE(servico.cofreSsh(chave).isEmpty());
}

TEST_F(ComServico, KeepAlivesComeAtTheSetInterval) {
  servico.definirIntervaloDeKeepAlive(20);
  QNetworkRequest req{QUrl(qb(QStringLiteral("/conversations/events?cursor=0")))};
  req.setRawHeader("Authorization", "Bearer " + chave.toUtf8());
  QNetworkReply *r = rede.get(req);
  QByteArray lido;
  QEventLoop laco;
  QObject::connect(r, &QNetworkReply::readyRead, &laco, [&] {
    lido += r->readAll();
    if (lido.contains(":\n\n")) laco.quit();
  });
  QTimer::singleShot(10000, &laco, &QEventLoop::quit);
  laco.exec();
  EXPECT_TRUE(lido.startsWith("event: ready\ndata: {\"cursor\":0}\n\n")) << lido.constData();
  EXPECT_TRUE(lido.contains(":\n\n"));
  EXPECT_EQ(r->header(QNetworkRequest::ContentTypeHeader).toString(), u"text/event-stream");
  EXPECT_EQ(servico.ouvintesDeEventos(), 1);
  r->abort();
  r->deleteLater();
}

TEST_F(ComServico, ScriptedAnswersComeBeforeTheRoutesOwn) {
  const QString me = qb(QStringLiteral("/me"));
  servico.roteirizar(QStringLiteral("GET /v1/qb/me"),
                     ServicoDaConta::Resposta::de(503, "<html>fora</html>").com("Content-Type", "text/html"));
  servico.roteirizar(QStringLiteral("GET /v1/qb/conversations/*"), ServicoDaConta::Resposta::de(500).repetida(2));
  const Resposta roteirizada = pedir(rede, "GET", me, {}, comChave());
  EXPECT_EQ(roteirizada.status, 503);
  EXPECT_EQ(roteirizada.corpo, "<html>fora</html>");
  EXPECT_EQ(pedir(rede, "GET", me, {}, comChave()).status, 200);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(pedir(rede, "GET", qb(QStringLiteral("/conversations/x")), {}, comChave()).tipoDoErro(), u"scripted");
  EXPECT_EQ(pedir(rede, "GET", qb(QStringLiteral("/conversations/x")), {}, comChave()).status, 404);

  // The route's own answer, trickling: the same body, byte by byte.
  servico.intervaloDoGotejoMs = 1;
  servico.roteirizar(QStringLiteral("GET /v1/qb/me"), ServicoDaConta::Resposta::propria().gotejando());
  const Resposta gotejada = pedir(rede, "GET", me, {}, comChave());
  EXPECT_EQ(gotejada.status, 200);
  EXPECT_EQ(gotejada.json()[QStringLiteral("email")].toString(), u"ana@exemplo.com");

  // A silent route holds its request while others are answered.
  servico.roteirizar(QStringLiteral("GET /v1/qb/inbox"), ServicoDaConta::Resposta::de(200).silenciosa());
  QNetworkRequest req{QUrl(qb(QStringLiteral("/inbox")))};
  req.setRawHeader("Authorization", "Bearer " + chave.toUtf8());
  QNetworkReply *calada = rede.get(req);
  QNetworkAccessManager outra;
  EXPECT_EQ(pedir(outra, "GET", me, {}, comChave()).status, 200);
  EXPECT_FALSE(calada->isFinished());
  EXPECT_EQ(servico.pedidosDe(QStringLiteral("GET /v1/qb/inbox")).value(0).status, 0);
  EXPECT_EQ(servico.pedidosDe(QStringLiteral("GET /v1/qb/me")).size(), 4);
  EXPECT_EQ(servico.pedidosDe(QStringLiteral("GET /v1/qb/me")).value(0).cabecalho("authorization"), "Bearer " + chave.toUtf8());
  calada->abort();
  calada->deleteLater();
}

namespace {
// The program on a port of its own choosing: its console, read line by line.
struct Programa {
  QProcess p;
  QStringList linhas;
  QString base;
  bool iniciar(const QString &pasta, const QStringList &extras) {
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(VEXORA_SERVICO_LOCAL), QStringList{QStringLiteral("--porta"), QStringLiteral("0"),
                                                                QStringLiteral("--pasta"), pasta} + extras);
    QEventLoop laco;
    QObject::connect(&p, &QProcess::readyRead, &laco, [&] {
      ler();
      if (!base.isEmpty()) laco.quit();
    });
    QObject::connect(&p, &QProcess::finished, &laco, &QEventLoop::quit);
    QTimer::singleShot(10000, &laco, &QEventLoop::quit);
    laco.exec();
    return !base.isEmpty();
  }
  void ler() {
    while (p.canReadLine()) {
      const QString l = QString::fromUtf8(p.readLine()).trimmed();
      linhas << l;
      const auto m = QRegularExpression(QStringLiteral("ouvindo em (\\S+)")).match(l);
      if (m.hasMatch()) base = m.captured(1);
    }
  }
  QString chaveDe(const QString &email) const {
    for (const QString &l : linhas)
      if (l.startsWith(QStringLiteral("[servico] conta ") + email)) return l.section(QStringLiteral("chave "), 1);
    return {};
  }
  // One control line on its input, and the answer's JSON.
  QJsonObject controlar(const QJsonObject &c) {
    p.write(js(c) + '\n');
    const QString prefixo = QStringLiteral("[servico] controle %1 ").arg(++controles);
    QEventLoop laco;
    QObject::connect(&p, &QProcess::readyRead, &laco, [&] {
      ler();
      if (!linhas.isEmpty() && linhas.last().startsWith(prefixo)) laco.quit();
    });
    QTimer::singleShot(10000, &laco, &QEventLoop::quit);
    if (linhas.isEmpty() || !linhas.last().startsWith(prefixo)) laco.exec();
    return QJsonDocument::fromJson(linhas.value(linhas.size() - 1).mid(prefixo.size()).toUtf8()).object();
  }
  int controles = 0;
  QStringList parar() {
    p.terminate();
    p.waitForFinished(5000);
    ler();
    linhas << QString::fromUtf8(p.readAll()).split(u'\n', Qt::SkipEmptyParts);
    return linhas;
  }
};
} // namespace

TEST(ServicoLocal, KeepsItsStateAcrossARestartAndNeverPrintsABodyOrAKey) {
  QTemporaryDir pasta;
  Programa primeiro;
  ASSERT_TRUE(primeiro.iniciar(pasta.path(), {QStringLiteral("--conta"), QStringLiteral("ana@exemplo.com:senha-da-ana:Ana")}))
      << primeiro.linhas.join(u'\n').toStdString();
  const QString chaveDaAna = primeiro.chaveDe(QStringLiteral("ana@exemplo.com"));
  ASSERT_FALSE(chaveDaAna.isEmpty());
  QNetworkAccessManager rede;
  const Resposta nova = pedir(rede, "POST", primeiro.base + QStringLiteral("/qb/auth/signup"),
                              js({{QStringLiteral("email"), QStringLiteral("bia@exemplo.com")},
                                  {QStringLiteral("password"), QStringLiteral("senha-secreta-da-bia")}}));
  const QString chaveDaBia = nova.json()[QStringLiteral("api_key")].toString();
  ASSERT_FALSE(chaveDaBia.isEmpty());
  const QList<QPair<QByteArray, QByteArray>> bia{{"Authorization", "Bearer " + chaveDaBia.toUtf8()}};
  ASSERT_EQ(pedir(rede, "POST", primeiro.base + QStringLiteral("/qb/memories"),
                  js({{QStringLiteral("texto"), QStringLiteral("texto-intimo-da-memoria")}}), bia).status, 200);
  ASSERT_EQ(pedir(rede, "POST", primeiro.base + QStringLiteral("/qb/whatsapp"),
                  js({{QStringLiteral("numero"), QStringLiteral("5511999990000")}, {QStringLiteral("phone_number_id"), QStringLiteral("pn-1")},
                      {QStringLiteral("token"), QStringLiteral("token-do-whatsapp")}}), bia).status, 200);
  const QStringList console = primeiro.parar();

  // Each request is one line of method, path and status; nothing of a body or a key.
  const QString tudo = console.join(u'\n');
  for (const char *segredo : {"senha-secreta-da-bia", "texto-intimo-da-memoria", "token-do-whatsapp"})
    EXPECT_FALSE(tudo.contains(QLatin1String(segredo))) << segredo;
  EXPECT_FALSE(tudo.contains(chaveDaBia));
  const QRegularExpression linhaDePedido(QStringLiteral("^\\[servico\\] (GET|POST|PUT|PATCH|DELETE) /\\S* \\d{3}$"));
  QStringList pedidos;
  for (const QString &l : console)
    if (linhaDePedido.match(l).hasMatch()) pedidos << l;
  EXPECT_EQ(pedidos, (QStringList{QStringLiteral("[servico] POST /v1/qb/auth/signup 200"),
                                  QStringLiteral("[servico] POST /v1/qb/memories 200"),
                                  QStringLiteral("[servico] POST /v1/qb/whatsapp 200")}))
      << tudo.toStdString();
  // The state file holds no connection token either.
  QFile estado(pasta.filePath(QStringLiteral("estado.json")));
  ASSERT_TRUE(estado.open(QIODevice::ReadOnly));
  EXPECT_FALSE(estado.readAll().contains("token-do-whatsapp"));

  Programa segundo;
  ASSERT_TRUE(segundo.iniciar(pasta.path(), {QStringLiteral("--conta"), QStringLiteral("ana@exemplo.com:outra:Ana")}));
  EXPECT_EQ(segundo.chaveDe(QStringLiteral("ana@exemplo.com")), chaveDaAna);
  const Resposta entrou = pedir(rede, "POST", segundo.base + QStringLiteral("/qb/auth/signin"),
                                js({{QStringLiteral("email"), QStringLiteral("bia@exemplo.com")},
                                    {QStringLiteral("password"), QStringLiteral("senha-secreta-da-bia")}}));
  EXPECT_EQ(entrou.json()[QStringLiteral("api_key")].toString(), chaveDaBia);
  const QJsonArray memorias = pedir(rede, "GET", segundo.base + QStringLiteral("/qb/memories"), {}, bia)
                                  .json()[QStringLiteral("data")].toArray();
  ASSERT_EQ(memorias.size(), 1);
  EXPECT_EQ(memorias[0][QStringLiteral("texto")].toString(), u"texto-intimo-da-memoria");
  segundo.parar();
}

// The SSH key vault's seals open after a restart: the key they were made
// with is kept beside the state, for its owner alone.
TEST(ServicoLocal, TheSshKeyVaultOpensAfterARestart) {
  QTemporaryDir pasta;
  Programa primeiro;
  ASSERT_TRUE(primeiro.iniciar(pasta.path(), {QStringLiteral("--conta"), QStringLiteral("ana@exemplo.com:senha-da-ana:Ana")}))
      << primeiro.linhas.join(u'\n').toStdString();
  const QString chave = primeiro.chaveDe(QStringLiteral("ana@exemplo.com"));
  const QString raiz = QString(primeiro.base).chopped(3);
  QNetworkAccessManager rede;
  ASSERT_EQ(pedir(rede, "POST", raiz + QStringLiteral("/ssh-nuvem/guardar"),
                  js({{QStringLiteral("conexao_id"), QStringLiteral("ssh-abc")},
                      {QStringLiteral("chave_pem"), QStringLiteral("-----BEGIN OPENSSH PRIVATE KEY-----\nb3Blbn\n-----END OPENSSH PRIVATE KEY-----")}}),
                  {{"Authorization", "Bearer " + chave.toUtf8()}})
                .status,
            200);
  const QJsonObject antes = primeiro.controlar({{QStringLiteral("op"), QStringLiteral("cofre_ssh")}, {QStringLiteral("email"), QStringLiteral("ana@exemplo.com")}});
  primeiro.parar();
  ASSERT_FALSE(antes[QStringLiteral("chaves")][QStringLiteral("ssh-abc")][QStringLiteral("chave_sha256")].toString().isEmpty())
      << QJsonDocument(antes).toJson().toStdString();
  // Group and others may not read it.
  EXPECT_EQ(QFileInfo(pasta.filePath(QStringLiteral("cofre-ssh.chave"))).permissions() & 0x0077, 0);

  Programa segundo;
  ASSERT_TRUE(segundo.iniciar(pasta.path(), {}));
  EXPECT_EQ(segundo.controlar({{QStringLiteral("op"), QStringLiteral("cofre_ssh")}, {QStringLiteral("email"), QStringLiteral("ana@exemplo.com")}}),
            antes);
  segundo.parar();
}
