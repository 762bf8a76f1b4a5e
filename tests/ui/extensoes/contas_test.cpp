// The skills page's state over the service stand-in, without its screen:
// the load and what it keeps, bad answers, the flows signed out, the
// addresses that may not reach the browser, the follows on an injected
// clock, and a follow that outlives its page.
#include "ui/extensoes/com_conta.h"

#include <QCoroTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <deque>
#include <gtest/gtest.h>

namespace {

const char *kCatalogo = R"([
  {"id": "qb", "nome": "Conta", "ligada": true},
  {"id": "internet", "nome": "Busca na internet", "disponivel": true, "ligada": true},
  {"id": "visao", "nome": "Visão", "disponivel": true},
  {"id": "database_read", "nome": "Banco de dados", "disponivel": true},
  {"id": "google_agenda", "nome": "Agenda", "categoria": "conexao", "grupo": "Google", "tipo": "conectar", "disponivel": true},
  {"id": "github", "nome": "GitHub", "categoria": "conexao", "grupo": "GitHub", "tipo": "conectar"},
  {"id": "whatsapp", "nome": "WhatsApp Business", "categoria": "conexao", "grupo": "Meta", "tipo": "conectar"}
])";

class EstadoDasContas : public ComConta {
protected:
  void SetUp() override {
    ComConta::SetUp();
    servico.conexoes.habilidades = QJsonDocument::fromJson(kCatalogo).array();
  }
  void TearDown() override {
    pagina.reset();
    ComConta::TearDown();
  }

  // A page with its first load done; its questions answered from
  // `respostas`, front first (none: dismissed).
  HabilidadesPageState &abrir() {
    pagina = std::make_unique<HabilidadesPageState>();
    HabilidadesPageState *s = pagina.get();
    QObject::connect(s, &HabilidadesPageState::pergunta, s, [this, s](int vez, const QString &tipo, const QVariantMap &) {
      perguntas << tipo;
      QVariant r;
      if (!respostas.empty()) {
        r = respostas.front();
        respostas.pop_front();
      }
      QMetaObject::invokeMethod(s, [s, vez, r] { s->responder(vez, r); }, Qt::QueuedConnection);
    });
    QObject::connect(s, &HabilidadesPageState::avisar, s, [this](const QString &t, const QString &) { avisos << t; });
    EXPECT_TRUE(QTest::qWaitFor([s] { return !s->carregando(); }, 10000));
    QCoreApplication::processEvents(); // its rows
    return *s;
  }
  QVariantMap linha(const QString &provedor) {
    for (const QVariantMap &l : pagina->linhasDasConexoes()->linhas())
      if (l.value(QStringLiteral("nome")).toString() == provedor) return l;
    return {};
  }
  QString status(const QString &provedor) { return linha(provedor).value(QStringLiteral("status")).toString(); }
  // Free again, and its rows rebuilt.
  bool esperarLivre() {
    const bool livre = QTest::qWaitFor([this] { return pagina && !pagina->ocupado() && !pagina->alternando().size(); }, 20000);
    QCoreApplication::processEvents();
    return livre;
  }

  std::unique_ptr<HabilidadesPageState> pagina;
  std::deque<QVariant> respostas;
  QStringList perguntas, avisos;
};

} // namespace

// A load drops the account's own entry, files the database under the
// connections, publishes the list and writes its readable copy.
TEST_F(EstadoDasContas, CargaGuardaPublicaEEscreveACopia) {
  entrar();
  HabilidadesPageState &s = abrir();
  EXPECT_TRUE(s.erroDaCarga().isEmpty());
  ASSERT_EQ(s.catalogo().size(), 6);
  EXPECT_EQ(HabilidadesPageState::ultimoCatalogo().lista(), s.catalogo());
  EXPECT_EQ(s.ativas(), 1);
  QStringList ids;
  for (const QVariantMap &l : s.linhasDasHabilidades()->linhas()) ids << l.value(QStringLiteral("id")).toString();
  EXPECT_EQ(ids, (QStringList{QStringLiteral("internet"), QStringLiteral("visao")}));
  QStringList provedores;
  for (const QVariantMap &l : s.linhasDasConexoes()->linhas()) provedores << l.value(QStringLiteral("nome")).toString();
  EXPECT_EQ(provedores, (QStringList{QStringLiteral("Google"), QStringLiteral("Bancos de dados"),
                                     QStringLiteral("GitHub"), QStringLiteral("Meta")}));
  EXPECT_EQ(status(QStringLiteral("Google")), QStringLiteral("1 recurso"));
  ASSERT_EQ(servico.conexoes.pedidosDe(QStringLiteral("GET /skills")).size(), 1);
  EXPECT_EQ(servico.conexoes.pedidosDe(QStringLiteral("GET /skills"))[0].autorizacao, "Bearer k-1");

  QFile copia(home(QStringLiteral(".vexora/habilidades/catalogo.json")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return copia.exists(); }, 5000));
  ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
  const QByteArray escrito = copia.readAll();
  EXPECT_TRUE(escrito.startsWith("[\n  {\n    \"")) << escrito.left(80).toStdString();
  EXPECT_FALSE(escrito.contains("\"qb\""));
  const std::optional<Json> lido = json::ler(escrito.toStdString());
  ASSERT_TRUE(lido);
  EXPECT_EQ(lido->size(), 6u);
  EXPECT_EQ((*lido)[0].value("id", ""), "internet");
}

// An answer that is not a catalogue fails the load with its sentence and
// leaves the catalogue as it was; an answer without "data" empties it; a
// large one is stored; names are kept as the service wrote them.
TEST_F(EstadoDasContas, RespostasRuins) {
  entrar();
  std::optional<Json> proxima;
  bool falhar = false;
  HabilidadesPageState &s = abrir();
  s.carregarCatalogo = [&]() -> QCoro::Task<Json> {
    if (falhar) throw std::runtime_error("Exception: O servidor caiu.");
    co_return *proxima;
  };
  const auto carregar = [&](const char *resposta) {
    proxima = json::ler(std::string(resposta));
    s.recarregar();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s.carregando(); }, 5000));
    QCoreApplication::processEvents();
  };
  const QList<Json> antes = s.catalogo();
  for (const char *ruim : {R"({"data": 5})", R"({"data": [{"id": "a"}, 1]})", R"([{"id": "a"}])", R"("texto")",
                           R"({"data": {"id": "a"}})"}) {
    carregar(ruim);
    EXPECT_EQ(s.erroDaCarga(), QStringLiteral("Resposta inválida do servidor.")) << ruim;
    EXPECT_EQ(s.catalogo(), antes) << ruim;
  }
  falhar = true;
  s.recarregar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return s.erroDaCarga() == u"O servidor caiu."; }, 5000));
  EXPECT_EQ(s.catalogo(), antes);
  falhar = false;

  carregar(R"({"outro": 1})");
  EXPECT_TRUE(s.erroDaCarga().isEmpty());
  EXPECT_TRUE(s.catalogo().isEmpty());
  EXPECT_TRUE(s.semHabilidades());

  const QString estranho = QStringLiteral("Nome\u202E\u0007<b>x</b>");
  Json muitos = Json::object();
  muitos["data"] = Json::array();
  for (int i = 0; i < 10'000; ++i) {
    Json e = Json::object();
    e["id"] = "h" + std::to_string(i);
    e["nome"] = i == 0 ? json::u8(estranho) : "Habilidade " + std::to_string(i);
    e["disponivel"] = true;
    muitos["data"].push_back(e);
  }
  proxima = muitos;
  s.recarregar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !s.carregando() && s.catalogo().size() == 10'000; }, 10000));
  QCoreApplication::processEvents();
  ASSERT_EQ(s.linhasDasHabilidades()->linhas().size(), 10'000);
  EXPECT_EQ(s.linhasDasHabilidades()->linhas()[0].value(QStringLiteral("titulo")).toString(), estranho);
}

// Signed in, with the account's calls as the program leaves them until its
// client lands: the load and a switch say so, and nothing reaches the
// service.
TEST_F(EstadoDasContas, SemClienteDaContaDizQueNaoEstaNestaVersao) {
  entrar();
  ServicosDasExtensoes::instance().ganchos.conta = GanchosDasExtensoes::Conta();
  HabilidadesPageState &s = abrir();
  EXPECT_EQ(s.erroDaCarga(), QStringLiteral("As habilidades da conta ainda não estão disponíveis nesta versão."));
  s.alternar(QStringLiteral("visao"), true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !avisos.isEmpty(); }, 5000));
  EXPECT_EQ(avisos.takeFirst(), QStringLiteral("As habilidades da conta ainda não estão disponíveis nesta versão."));
  EXPECT_TRUE(servico.conexoes.pedidos.isEmpty());
}

// Signed out, the load and every flow say they need the account; the
// disconnection stops without a word.
TEST_F(EstadoDasContas, SemContaCadaFluxoDizOQueFalta) {
  HabilidadesPageState &s = abrir();
  EXPECT_EQ(s.erroDaCarga(), QStringLiteral("Entre na sua conta para escolher as habilidades."));
  // The switch a page could still show from an earlier load.
  s.alternar(QStringLiteral("visao"), true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !avisos.isEmpty(); }, 5000));
  EXPECT_EQ(avisos.takeFirst(), QStringLiteral("Entre na sua conta para escolher as habilidades."));

  const struct {
    const char *provedor;
    std::vector<QVariant> respostas;
    const char *frase;
  } casos[] = {
      {"Google", {}, "Entre na sua conta para conectar o Google."},
      {"GitHub", {}, "Entre na sua conta para conectar o GitHub."},
      {"E-mail privado", {QVariantMap{{QStringLiteral("email"), QStringLiteral("a@b.c")}}}, "Entre na sua conta para conectar o e-mail."},
      {"Bancos de dados", {QVariantMap{{QStringLiteral("host"), QStringLiteral("db")}}}, "Entre na sua conta para conectar o banco."},
      {"Meta", {QStringLiteral("api"), QVariantMap{}}, "Entre na sua conta para conectar o WhatsApp."},
      {"Meta", {QStringLiteral("coexistencia")}, "Entre na sua conta para conectar o WhatsApp."},
  };
  for (const auto &c : casos) {
    respostas.assign(c.respostas.begin(), c.respostas.end());
    avisos.clear();
    s.conectar(QString::fromUtf8(c.provedor));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !avisos.isEmpty(); }, 5000)) << c.provedor;
    EXPECT_TRUE(esperarLivre());
    EXPECT_EQ(avisos.last(), QString::fromUtf8(c.frase)) << c.provedor;
  }
  perguntas.clear();
  s.desconectar(QStringLiteral("Google"));
  QTest::qWait(50);
  EXPECT_TRUE(perguntas.isEmpty());
  EXPECT_FALSE(s.ocupado());
  EXPECT_TRUE(servico.conexoes.pedidos.isEmpty());
}

// Only a web address of the start's answer reaches the browser; a browser
// that does not open says so.
TEST_F(EstadoDasContas, EnderecosDaAutorizacao) {
  entrar();
  HabilidadesPageState &s = abrir();
  for (const char *url : {"", "   ", "file:///etc/passwd", "javascript:x"}) {
    servico.conexoes.urlGoogle = QString::fromLatin1(url);
    avisos.clear();
    s.conectar(QStringLiteral("Google"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !avisos.isEmpty(); }, 5000)) << url;
    EXPECT_EQ(avisos.last(), QStringLiteral("Não consegui abrir a autorização agora.")) << url;
    EXPECT_TRUE(esperarLivre());
  }
  EXPECT_TRUE(abertos.isEmpty());
  EXPECT_EQ(linha(QStringLiteral("Google")).value(QStringLiteral("cor")), QStringLiteral("erro"));

  servico.conexoes.estadoCoexistencia = QStringLiteral("  ");
  respostas = {QStringLiteral("coexistencia")};
  avisos.clear();
  s.conectar(QStringLiteral("Meta"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !avisos.isEmpty(); }, 5000));
  EXPECT_EQ(avisos.last(), QStringLiteral("Não consegui abrir a autorização agora."));
  EXPECT_TRUE(esperarLivre());
  EXPECT_TRUE(abertos.isEmpty());

  navegadorAbre = false;
  servico.conexoes.urlGithub = QStringLiteral("https://github.example/apps/x");
  avisos.clear();
  s.conectar(QStringLiteral("GitHub"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !avisos.isEmpty(); }, 5000));
  EXPECT_EQ(avisos.last(), QStringLiteral("Não consegui abrir o navegador."));
  EXPECT_EQ(abertos, QStringList{QStringLiteral("https://github.example/apps/x")});
  EXPECT_TRUE(servico.conexoes.pedidosDe(QStringLiteral("GET /github")).isEmpty());
}

// The follows on the injected clock: 2 s apart, three failures in a row
// end one (a pending answer restarts the count), the limit ends it, and a
// coexistence follows for 900 s with its latest problem on the row.
TEST_F(EstadoDasContas, AcompanhamentosNoRelogio) {
  entrar();
  HabilidadesPageState &s = abrir();
  using R = ConexoesFalsas::Resposta;
  const R falha{500, R"({"error": {"message": "instável"}})"};
  const R pendente{200, R"({"conectado": false})"};
  servico.conexoes.roteiro[QStringLiteral("GET /github")] = {falha, falha, pendente, {200, "lixo"}, falha, falha};
  servico.conexoes.checagensGithub = 0;
  const qint64 inicio = relogio;
  s.conectar(QStringLiteral("GitHub"));
  ASSERT_TRUE(esperarLivre());
  EXPECT_EQ(status(QStringLiteral("GitHub")), QStringLiteral("Conexão caiu; não consegui conferir"));
  EXPECT_EQ(servico.conexoes.pedidosDe(QStringLiteral("GET /github")).size(), 6);
  EXPECT_EQ(relogio - inicio, 12'000);
  EXPECT_EQ(recargasDaCasa, 0);

  // Never linked: the 180 s limit.
  avisos.clear();
  const qint64 segundo = relogio;
  s.conectar(QStringLiteral("GitHub"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico.conexoes.pedidosDe(QStringLiteral("GET /github")).size() == 7; }, 5000));
  relogio = segundo + 176'000; // the limit in a few checks
  ASSERT_TRUE(esperarLivre());
  EXPECT_EQ(avisos.last(), QStringLiteral("Não conectou; tente novamente"));
  EXPECT_EQ(relogio - segundo, 180'000);

  servico.conexoes.coexistencia = {R"({"status": "pending", "ultimo_erro": " Aguardando a Meta "})"};
  respostas = {QStringLiteral("coexistencia")};
  avisos.clear();
  const qint64 antes = relogio;
  s.conectar(QStringLiteral("Meta"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return status(QStringLiteral("Meta")) == u"Aguardando a Meta"; }, 5000));
  EXPECT_EQ(linha(QStringLiteral("Meta")).value(QStringLiteral("cor")), QStringLiteral("erro"));
  EXPECT_TRUE(avisos.isEmpty());
  relogio = antes + 898'000; // the limit in a few checks
  ASSERT_TRUE(esperarLivre());
  EXPECT_EQ(relogio - antes, 900'000);
  EXPECT_LT(servico.conexoes.pedidosDe(QStringLiteral("GET /whatsapp/coexistencia/status")).size(), 450);
  EXPECT_EQ(servico.conexoes.pedidosDe(QStringLiteral("GET /whatsapp/coexistencia/status"))[0].consulta,
            QStringLiteral("state=coex-1"));
  EXPECT_EQ(avisos, QStringList{QStringLiteral("Não conectou; tente novamente")});

  // Done in the phone app's mode: its own sentence, the messenger told.
  servico.conexoes.coexistencia = {R"({"status": "pending"})", R"({"status": "done", "result": {"modo": "coexistencia"}})"};
  respostas = {QStringLiteral("coexistencia")};
  avisos.clear();
  s.conectar(QStringLiteral("Meta"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return avisos.size() == 2; }, 20000));
  ASSERT_TRUE(esperarLivre());
  EXPECT_EQ(avisos, (QStringList{QStringLiteral("Conectado com sucesso"), QStringLiteral("WhatsApp Business do celular conectado")}));
  EXPECT_EQ(recargasDasMensagens, 1);
  EXPECT_EQ(recargasDaCasa, 1);
}

// A failed disconnection says "Não consegui: " and the failure, reloads
// nothing and frees the page; a provider without a flow says so.
TEST_F(EstadoDasContas, DesconexaoQueFalhaEProvedorSemFluxo) {
  entrar();
  QJsonArray cs = servico.conexoes.habilidades;
  QJsonObject e = cs[5].toObject();
  e[QStringLiteral("conectado")] = true;
  cs[5] = e;
  servico.conexoes.habilidades = cs;
  HabilidadesPageState &s = abrir();
  servico.conexoes.roteiro[QStringLiteral("DELETE /github")] = {{502, R"({"error": {"message": "Exception: falhou lá"}})"}};
  respostas = {true};
  s.desconectar(QStringLiteral("GitHub"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !avisos.isEmpty(); }, 5000));
  EXPECT_TRUE(avisos.last().startsWith(QStringLiteral("Não consegui: "))) << avisos.last().toStdString();
  EXPECT_TRUE(avisos.last().contains(QStringLiteral("Exception: falhou lá")));
  EXPECT_TRUE(esperarLivre());
  EXPECT_EQ(servico.conexoes.pedidosDe(QStringLiteral("GET /skills")).size(), 1);
  EXPECT_EQ(perguntas, QStringList{QStringLiteral("confirmar")});

  avisos.clear();
  s.conectar(QStringLiteral("Cloudflare"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !avisos.isEmpty(); }, 5000));
  EXPECT_EQ(avisos.last(), QStringLiteral("Ainda não dá para conectar este aqui."));
}

// Once the service call is under way the follow runs to its end without
// its page: the house tool server is still reloaded.
TEST_F(EstadoDasContas, OAcompanhamentoTerminaSemAPagina) {
  entrar();
  abrir();
  servico.conexoes.checagensGoogle = 3;
  pagina->conectar(QStringLiteral("Google"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico.conexoes.pedidosDe(QStringLiteral("GET /google")).size() == 1; }, 5000));
  pagina.reset();
  ASSERT_TRUE(QTest::qWaitFor([&] { return recargasDaCasa == 1; }, 5000));
  EXPECT_EQ(servico.conexoes.pedidosDe(QStringLiteral("GET /google")).size(), 3);
  EXPECT_EQ(abertos, QStringList{servico.conexoes.urlGoogle});
}
