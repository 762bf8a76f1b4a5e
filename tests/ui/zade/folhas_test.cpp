// The composer's sheets over a real state (store, database, vault in
// memory), the model stand-in as two providers and the service stand-in for
// the plan's usage and the share link.
#include "core/conversa/com_estado.h"
#include "tests/ui/espelho_do_modelo.h"
#include "tools/modelos/servidor_de_modelos.h"
#include "tools/servico/servico_falso.h"
#include "ui/zade/folha_de_modelos.h"
#include "ui/zade/folha_de_uso.h"
#include "ui/zade/mcp_conversa.h"
#include "ui/zade/servicos_do_zade.h"
#include "ui/zade/zade_page.h"

#include <QClipboard>
#include <QPromise>
#include <QCoroFuture>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

// Sits in the global namespace, where QString lives, so that gtest picks it up and failures show
// readable text.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

// Waits on an event, never a fixed time, with room for a loaded machine.
#define ESPERAR(condicao) ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(condicao); }, 20000)) << #condicao

namespace {

// Joins the state fixture to two local servers and to the global hooks through which the sheets
// reach that state. A test first fills the providers with `doisProvedores` or `casaComConta`, then
// builds a sheet, and drives its coroutines to the end with `rodar` or waits on them with ESPERAR.
class Folhas : public ComEstado {
protected:
  void SetUp() override {
    ComEstado::SetUp();
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a server
    // that did not start.
    ASSERT_TRUE(modelos.iniciar());
    ASSERT_NE(servico.ouvir(), 0);
    AppState &s = criar();
    // The hooks belong to a single instance shared by the whole process, so they are wiped before
    // this test sets its own. The sheets are built with no arguments and find the state through
    // the `estado` hook.
    ServicosDoZade::instance().ganchos = GanchosDoZade();
    ServicosDoZade::instance().ganchos.folhas.estado = [this] { return estado.get(); };
    // Forwards state changes to the shared services object; the tests that write to `estado`
    // directly and never notify don't go through this path.
    QObject::connect(&s, &AppState::mudou, &ServicosDoZade::instance(), &ServicosDoZade::notificar);
  }
  void TearDown() override {
    // The hook holds this fixture's pointer, so it is dropped before the base fixture tears down.
    // The session keys are static and would otherwise be seen by the next test.
    ServicosDoZade::instance().ganchos = GanchosDoZade();
    AppState::chavesDaSessao.clear();
    ComEstado::TearDown();
  }

  // Two providers over the model stand-in: "a" with its models and "b" with a
  // model switched off on the server.
  void doisProvedores() {
    // "a" comes first and is the active provider, so its section starts open and "b" starts
    // closed. The row counts in the filter tests rest on this.
    ProviderProfile a = perfil(QStringLiteral("a"), QStringLiteral("gpt-a1"));
    a.name = QStringLiteral("Alfa");
    a.baseUrl = modelos.urlV1();
    a.models = {QStringLiteral("gpt-a1"), QStringLiteral("gpt-a2"), QStringLiteral("mini-a3")};
    ProviderProfile b = perfil(QStringLiteral("b"), QStringLiteral("b-um"));
    b.name = QStringLiteral("Beta");
    b.baseUrl = modelos.urlV1();
    b.models = {QStringLiteral("b-um"), QStringLiteral("b-desligado")};
    // The badge and the plan carry the same word on purpose: the badges test expects it once. The
    // dereference relies on the literal being valid JSON.
    b.modelInfo = *json::ler(std::string(R"({"b-desligado":{"status":"offline","descricao":"x"},
                                               "b-um":{"selo":"Novo","plano":"Novo","cobranca":"credito"}})"));
    // What the stand-in lists when a sheet refreshes a provider.
    modelos.definirModelos(*json::ler(std::string(R"([{"id":"gpt-a1"},{"id":"gpt-a2"},{"id":"mini-a3"}])")));
    // Keys are looked up by provider id, so these must match the ids given to `perfil` above.
    AppState::chavesDaSessao.insert(QStringLiteral("a"), QStringLiteral("chave-a"));
    AppState::chavesDaSessao.insert(QStringLiteral("b"), QStringLiteral("chave-b"));
    estado->providers = {a, b};
    rodar(estado->salvarProvedores());
  }

  // Row keys in display order, headers as `model-provider-<id>` and models as
  // `model-<id>-<model>`. Tests compare these instead of row numbers, which shift with the filter
  // and the open sections.
  QStringList chaves(const FolhaDeModelos &f) {
    QStringList r;
    for (int i = 0; i < f.rowCount(); ++i) r << f.data(f.index(i), FolhaDeModelos::Chave).toString();
    return r;
  }
  // Gives -1 when the row is not shown, which is why the tests check for a value below zero or at
  // least zero.
  int linhaDe(const FolhaDeModelos &f, const QString &chave) { return int(chaves(f).indexOf(chave)); }

  // A provider of the house, signed in to its service.
  void casaComConta() {
    ProviderProfile c = perfil(QStringLiteral("casa"), QStringLiteral("borvela"), QStringLiteral("vexora"));
    c.baseUrl = servico.baseUrl() + QStringLiteral("/v1");
    c.qbSync = true;
    AppState::chavesDaSessao.insert(QStringLiteral("casa"), QStringLiteral("chave-da-conta"));
    estado->providers = {c};
    rodar(estado->salvarProvedores());
  }

  // Both servers are still alive during TearDown, since gtest destroys the fixture only
  // afterwards.
  modelos::ServidorDeModelos modelos;
  ServicoFalso servico;
};

} // namespace

TEST_F(Folhas, SemConversaEscolherOModeloOTornaPadraoDoProvedorGuardado) {
  doisProvedores();
  FolhaDeModelos f;
  rodar(f._abrir());
  // The active provider's default model heads the summary.
  EXPECT_TRUE(f.resumo().startsWith(QStringLiteral("gpt-a1"))) << f.resumo().toStdString();
  EXPECT_TRUE(chaves(f).contains(QStringLiteral("model-provider-a")));
  QSignalSpy fechou(&f, &FolhaDeModelos::fechar);
  // With no conversation set, the choice goes to the provider and makes it the active one: the
  // active id moves from "a" to "b".
  rodar(f._choose(QStringLiteral("b"), QStringLiteral("b-um")));
  EXPECT_EQ(fechou.count(), 1);
  // Read back from a fresh store over the same files.
  Store outra(pastas.suporte, cofre);
  rodar(outra.init());
  EXPECT_EQ(outra.activeProviderId().value_or(QString()), QStringLiteral("b"));
  const QList<ProviderProfile> guardados = outra.loadProviders();
  // Both providers are still there in their old order, so "b" is read at index 1.
  ASSERT_EQ(guardados.size(), 2);
  EXPECT_EQ(guardados.at(1).model, QStringLiteral("b-um"));
}

TEST_F(Folhas, ComConversaEscolherGuardaNaConversaEMarcaALinha) {
  doisProvedores();
  // The conversation is saved and opened before the sheet gets its id, so the sheet has a current
  // conversation to mark and to change.
  Conversation c = conversa(QStringLiteral("c1"), QStringLiteral("a"), QStringLiteral("gpt-a1"));
  rodar(estado->gravarConversa(c));
  rodar(estado->openConversation(QStringLiteral("c1")));
  FolhaDeModelos f;
  f.definirConversaId(QStringLiteral("c1"));
  rodar(f._abrir());
  const int marcada = linhaDe(f, QStringLiteral("model-a-gpt-a1"));
  ASSERT_GE(marcada, 0);
  EXPECT_TRUE(f.data(f.index(marcada), FolhaDeModelos::Selecionado).toBool());
  rodar(f._choose(QStringLiteral("a"), QStringLiteral("gpt-a2")));
  // Read from the database and not from memory, to prove that the choice was stored. The
  // provider's own default in memory follows it too, as the last check shows.
  const auto lida = rodar(db->getConversation(QStringLiteral("c1")));
  ASSERT_TRUE(lida);
  EXPECT_EQ(lida->model, QStringLiteral("gpt-a2"));
  EXPECT_EQ(lida->providerId, QStringLiteral("a"));
  EXPECT_EQ(estado->providers.at(0).model, QStringLiteral("gpt-a2"));
}

TEST_F(Folhas, OFiltroEstreitaAsDuasSecoesEAbreAsFechadas) {
  doisProvedores();
  FolhaDeModelos f;
  rodar(f._abrir());
  // The closed section "b" has no model rows until the filter opens it.
  EXPECT_LT(linhaDe(f, QStringLiteral("model-b-b-um")), 0);
  f.alternarFiltro();
  f.definirFiltro(QStringLiteral("UM"));
  // The match ignores case: "UM" finds b-um, while b-desligado and all of "a" drop out. A header
  // stays only while one of its models matches.
  EXPECT_EQ(chaves(f), (QStringList{QStringLiteral("model-provider-b"), QStringLiteral("model-b-b-um")}));
  f.definirFiltro(QStringLiteral("MINI"));
  EXPECT_TRUE(chaves(f).contains(QStringLiteral("model-a-mini-a3")));
  EXPECT_FALSE(chaves(f).contains(QStringLiteral("model-provider-b")));
  f.definirFiltro(QStringLiteral("nada-assim"));
  EXPECT_EQ(f.rowCount(), 0);
  // Hiding the field empties the filter: "b" closes again.
  f.alternarFiltro();
  EXPECT_EQ(f.filtro(), QString());
  EXPECT_LT(linhaDe(f, QStringLiteral("model-b-b-um")), 0);
}

// A view of the sheet keeps the rows a keystroke or a section's toggle
// leaves in place: it is told only of the rows that come, go or change.
TEST_F(Folhas, CadaTeclaDoFiltroDizSoAsLinhasQueVemEVao) {
  doisProvedores();
  FolhaDeModelos f;
  rodar(f._abrir());
  // The mirror is attached after the sheet has opened, so the rows of the opening don't count. It
  // replays the model's signals on its own copy of the rows.
  EspelhoDoModelo espelho(f);
  f.alternarFiltro();
  struct Passo {
    const char *filtro;
    int saem, entram;
  };
  // From the open "a" and the closed "b".
  const Passo passos[] = {{"gpt", 2, 0},  {"gpt-a1", 1, 0}, {"a", 0, 4},  {"a1", 4, 0}, {"", 0, 3},
                          {"mini", 3, 0}, {"zzz", 2, 0},    {"um", 0, 2}, {"", 1, 4}};
  for (const Passo &p : passos) {
    // Counts start afresh for each step, while the sheet keeps the previous filter; the order of
    // the steps is therefore part of the expected numbers.
    espelho.limpar();
    f.definirFiltro(QString::fromLatin1(p.filtro));
    EXPECT_TRUE(espelho.coerente) << p.filtro;
    EXPECT_EQ(espelho.linhas, espelho.doModelo()) << p.filtro;
    // A model reset would also leave the right rows, but a view would lose its place, so none is
    // allowed.
    EXPECT_EQ(espelho.reinicios, 0) << p.filtro;
    EXPECT_EQ(espelho.removidas, p.saem) << p.filtro << " " << chaves(f).join(u' ').toStdString();
    EXPECT_EQ(espelho.inseridas, p.entram) << p.filtro << " " << chaves(f).join(u' ').toStdString();
  }
  // Opening "b" puts its two models under its header and repaints it.
  espelho.limpar();
  f.alternarSecao(QStringLiteral("b"));
  EXPECT_TRUE(espelho.coerente);
  EXPECT_EQ(espelho.linhas, espelho.doModelo());
  EXPECT_EQ(espelho.reinicios, 0);
  EXPECT_EQ(espelho.inseridas, 2);
  EXPECT_EQ(espelho.mudadas, 1);
  EXPECT_GE(linhaDe(f, QStringLiteral("model-b-b-um")), 0);
}

TEST_F(Folhas, UmMotorDesligadoRecusaComOAvisoESelosSemRepeticao) {
  doisProvedores();
  FolhaDeModelos f;
  rodar(f._abrir());
  f.alternarSecao(QStringLiteral("b"));
  const int um = linhaDe(f, QStringLiteral("model-b-b-um"));
  ASSERT_GE(um, 0);
  // Badge "Novo" and plan "Novo" collapse into one, and the billing value `credito` is shown as a
  // word with its accent.
  EXPECT_EQ(f.data(f.index(um), FolhaDeModelos::Selos).toStringList(),
            (QStringList{QStringLiteral("Novo"), QStringLiteral("crédito")}));
  const int off = linhaDe(f, QStringLiteral("model-b-b-desligado"));
  EXPECT_FALSE(f.data(f.index(off), FolhaDeModelos::Disponivel).toBool());
  EXPECT_EQ(f.data(f.index(off), FolhaDeModelos::Situacao).toString(), QStringLiteral("off"));
  QSignalSpy aviso(&f, &FolhaDeModelos::aviso);
  QSignalSpy fechou(&f, &FolhaDeModelos::fechar);
  // Touching the row of a switched-off model gives the notice only: the sheet stays open and the
  // default of "b" stays b-um.
  f.tocar(off);
  ASSERT_EQ(aviso.count(), 1);
  EXPECT_EQ(aviso.at(0).at(0).toString(), QStringLiteral("Esse motor está desligado no servidor."));
  EXPECT_EQ(fechou.count(), 0);
  EXPECT_EQ(estado->providers.at(1).model, QStringLiteral("b-um"));
}

TEST_F(Folhas, AtualizarListaBuscaNoProvedorEUm500MostraSuaLinha) {
  doisProvedores();
  modelos.definirModelos(*json::ler(std::string(R"([{"id":"novo-1"},{"id":"novo-2"}])")));
  FolhaDeModelos f;
  rodar(f._abrir());
  rodar(f._load(QStringLiteral("b")));
  EXPECT_EQ(f.erro(), QString());
  // The fetched list replaces the provider's old one; neither b-um nor b-desligado is kept.
  EXPECT_EQ(estado->providers.at(1).models, (QStringList{QStringLiteral("novo-1"), QStringLiteral("novo-2")}));
  // From here on the models route answers 500, so the next load of "a" fails.
  modelos.definirPadrao(QStringLiteral("modelos"), modelos::Roteiro::texto(500, QByteArrayLiteral(R"({"error":{"message":"quebrou"}})")));
  rodar(f._load(QStringLiteral("a")));
  EXPECT_NE(f.erro(), QString());
  // A failed load must also clear its marker, or the section would go on spinning.
  EXPECT_TRUE(f.carregando().isEmpty());
  // The list keeps what it had.
  EXPECT_EQ(estado->providers.at(1).models.size(), 2);
}

TEST_F(Folhas, DuasAtualizacoesAoMesmoTempoGuardamCadaUmaSeuMarcador) {
  doisProvedores();
  // Each provider's list waits until the test lets it go.
  std::map<QString, std::shared_ptr<QPromise<QStringList>>> portas;
  for (const char *id : {"a", "b"}) {
    portas[QString::fromLatin1(id)] = std::make_shared<QPromise<QStringList>>();
    portas[QString::fromLatin1(id)]->start();
  }
  // The hook keeps a reference to `portas`, so the map has to live as long as a fetch may run. The
  // provider reference is read before the first suspension and not after it.
  estado->vizinhos.provedores.modelosDoProvedor = [&portas](ProviderProfile &p, QString) -> QCoro::Task<QStringList> {
    QFuture<QStringList> f = portas.at(p.id)->future();
    co_return co_await f;
  };
  FolhaDeModelos f;
  // Started without waiting: both calls return with their fetches pending, and the next check
  // needs both markers set already.
  f.atualizar(QStringLiteral("a"));
  f.atualizar(QStringLiteral("b"));
  EXPECT_EQ(f.carregando(), (QSet<QString>{QStringLiteral("a"), QStringLiteral("b")}));
  // The second provider ends first: the first one's spinner stays.
  portas.at(QStringLiteral("b"))->addResult(QStringList{QStringLiteral("b-x")});
  // Finishing the promise is what lets the awaiting fetch go on; adding the result alone does not
  // end it.
  portas.at(QStringLiteral("b"))->finish();
  ESPERAR((f.carregando()) == (QSet<QString>{QStringLiteral("a")}));
  const int a = linhaDe(f, QStringLiteral("model-provider-a"));
  // The marker is seen in the header row's data as well as in the set, so the view can draw one
  // spinner for each section.
  EXPECT_TRUE(f.data(f.index(a), FolhaDeModelos::Carregando).toBool());
  portas.at(QStringLiteral("a"))->addResult(QStringList{QStringLiteral("a-x")});
  portas.at(QStringLiteral("a"))->finish();
  ESPERAR(f.carregando().isEmpty());
}

TEST_F(Folhas, UmNivelEscolhidoApareceNaHoraEASheetFicaAberta) {
  doisProvedores();
  FolhaDeModelos f;
  rodar(f._abrir());
  // The model's info is written after the sheet has opened and nobody is notified, so the card and
  // the level below are read from the state at the time of the call. With no level chosen yet, the
  // info's default applies.
  estado->providers[0].modelInfo = *json::ler(std::string(R"({"gpt-a1":{"levels":["off","low","medium","high"],"default":"medium"}})"));
  ASSERT_TRUE(f.temCartao());
  EXPECT_EQ(f.nivelAtual(), QStringLiteral("medium"));
  QSignalSpy fechou(&f, &FolhaDeModelos::fechar);
  // The task is held and not awaited yet, so the next two checks see the level before the save has
  // been driven to its end. Awaiting it first would hide a sheet that shows the level only after
  // saving.
  auto t = f._escolherNivel(QStringLiteral("high"));
  EXPECT_EQ(f.nivelAtual(), QStringLiteral("high"));
  EXPECT_TRUE(f.resumo().endsWith(QStringLiteral(" · bastante")));
  rodar(std::move(t));
  // Once the task is done the level is in the store as the default.
  EXPECT_EQ(estado->store.defaultThinking(), QStringLiteral("high"));
  EXPECT_EQ(fechou.count(), 0);
  // A capability the model's info says it lacks hides the card.
  estado->providers[0].modelInfo["gpt-a1"]["capacidades"] = {{"raciocinio", false}};
  EXPECT_FALSE(f.temCartao());
}

TEST_F(Folhas, VinteMilModelosFiltramSemTravar) {
  doisProvedores();
  // The stand-in lists them when the sheet opens.
  Json muitos = Json::array();
  // Ids run from modelo-0 to modelo-19999 with no leading zeros, which the expected counts below
  // depend on.
  for (int i = 0; i < 20000; ++i) muitos.push_back({{"id", "modelo-" + std::to_string(i)}});
  modelos.definirModelos(muitos);
  FolhaDeModelos f;
  rodar(f._abrir());
  // More than the models alone, since the section headers are rows too.
  EXPECT_GT(f.rowCount(), 20000);
  f.alternarFiltro();
  f.definirFiltro(QStringLiteral("modelo-1999"));
  // One header plus modelo-1999 and modelo-19990 to modelo-19999.
  EXPECT_EQ(f.rowCount(), 1 + 11);
  // Typing on and erasing test only the rows the last text left open; the
  // rows kept are those of a filter typed afresh.
  for (const auto &[filtro, n] : {std::pair{"modelo-19", 1111}, {"modelo-199", 111}, {"odelo-19", 1111},
                                  {"19", 1578}, {"modelo-1999", 11}}) {
    f.definirFiltro(QString::fromLatin1(filtro));
    EXPECT_EQ(f.rowCount(), 1 + n) << filtro;
  }
}

TEST_F(Folhas, OUsoDaCasaMostraCotasReinicioECredito) {
  casaComConta();
  // The odd values are deliberate input: a fractional count, a limit sent as text, a zero balance
  // and a reset time for the day only.
  servico.usos = {QByteArrayLiteral(R"({"hoje":{"respostas":9,"limite":10,"tokens":310000,"limite_tokens":1000000},
      "semana":{"respostas":30.7,"limite":"70"},"plano":{"label":"Pro"},"creditos":{"saldo_centavos":0},
      "reinicia":{"dia_em":3600}})")};
  EstadoDaFolhaDeUso f;
  // Checked before the event loop runs, so the answer can't have arrived and the loading body must
  // show.
  EXPECT_EQ(f.corpo(), QStringLiteral("carregando"));
  ESPERAR((f.corpo()) == (QStringLiteral("barras")));
  EXPECT_EQ(f.titulo(), QStringLiteral("Limites de uso do plano · Pro"));
  const QVariantList faixas = f.faixas();
  // Three bars come from two periods, because the day has a limit on answers and another on
  // tokens.
  ASSERT_EQ(faixas.size(), 3);
  EXPECT_EQ(faixas.at(0).toMap().value("valor").toString(), QStringLiteral("9 / 10"));
  // 3600 seconds become one hour and zero minutes.
  EXPECT_EQ(faixas.at(0).toMap().value("reinicia").toString(), QStringLiteral("em 1h 0min"));
  // Counts as the person's language writes them.
  EXPECT_EQ(faixas.at(1).toMap().value("valor").toString(), QStringLiteral("310.000 / 1.000.000"));
  // 30.7 is cut to 30, and the limit sent as the text "70" is not taken as a number and shows as
  // 0. The week has no reset time, so that field stays empty.
  EXPECT_EQ(faixas.at(2).toMap().value("valor").toString(), QStringLiteral("30 / 0"));
  EXPECT_EQ(faixas.at(2).toMap().value("reinicia").toString(), QString());
  EXPECT_EQ(f.credito().value("valor").toString(), QStringLiteral("R$ 0,00"));
  // 9 of 10 answers: the quota is at its end, so no line under a zero balance.
  EXPECT_EQ(f.credito().value("explicacao").toString(), QString());
  // The key went to the service's own origin.
  ASSERT_EQ(servico.pedidosDeUso().size(), 1);
  EXPECT_EQ(servico.pedidosDeUso().at(0).autorizacao, QByteArrayLiteral("Bearer chave-da-conta"));
}

TEST_F(Folhas, UmaChaveDeApiNaoPedeNadaAoServico) {
  ProviderProfile p = perfil(QStringLiteral("api"), QStringLiteral("gpt"));
  p.baseUrl = modelos.urlV1();
  // Set in memory without saving, which is enough because the sheet reads the live state.
  estado->providers = {p};
  EstadoDaFolhaDeUso f;
  ESPERAR((f.corpo()) == (QStringLiteral("api")));
  EXPECT_EQ(f.titulo(), QStringLiteral("Uso e limites · Via API"));
  EXPECT_FALSE(f.peloVexora());
  EXPECT_EQ(f.painel().value("cabecalho").toString(), QStringLiteral("Via API"));
  // Looked at only after the body has settled on `api`, so a request made on opening would already
  // have been noticed or sent.
  EXPECT_TRUE(servico.pedidosDeUso().isEmpty());
}

TEST_F(Folhas, TresRecusasParamOsPedidosDaquelaChave) {
  casaComConta();
  // Two waits of zero seconds allow two retries right after the first refusal, which makes the
  // three requests counted below.
  estado->freioDoUso.esperas = {0s, 0s};
  servico.statusDoUso = 401;
  // The timings are shared by the whole process. The short period speeds up the ticks, and the
  // last line of the test puts the defaults back for the tests that follow.
  temposDaFolhaDeUso().periodo = 20ms;
  EstadoDaFolhaDeUso f;
  ESPERAR((servico.pedidosDeUso().size()) == (3));
  const int batidas = f.batidas();
  // Ten more ticks go by with the sheet still alive; a count that stays at three shows that the
  // ticks go on but no longer ask.
  ESPERAR(f.batidas() >= batidas + 10);
  EXPECT_EQ(servico.pedidosDeUso().size(), 3);
  EXPECT_EQ(f.corpo(), QStringLiteral("semResposta"));
  temposDaFolhaDeUso() = TemposDaFolhaDeUso();
}

TEST_F(Folhas, UmPedidoCaladoNaoDeixaOutroComecar) {
  casaComConta();
  // The service takes the request and never answers, so the first one stays pending while the
  // ticks go on.
  servico.silencioDoUso = true;
  temposDaFolhaDeUso().periodo = 20ms;
  {
    // The block ends the sheet before the default timings are restored, so it lives wholly under
    // the short period.
    EstadoDaFolhaDeUso f;
    ESPERAR((servico.pedidosDeUso().size()) == (1));
    ESPERAR(f.batidas() >= 10);
    EXPECT_EQ(servico.pedidosDeUso().size(), 1);
  }
  temposDaFolhaDeUso() = TemposDaFolhaDeUso();
}

TEST_F(Folhas, ORebuildDoUsoJuntaUmaRajadaDeAvisos) {
  casaComConta();
  servico.usos = {QByteArrayLiteral(R"({"ilimitado":true})")};
  EstadoDaFolhaDeUso f;
  ESPERAR((f.corpo()) == (QStringLiteral("ilimitado")));
  const int antes = f.reconstrucoes();
  // The notices are sent in one go without returning to the event loop, so the rebuild timer can't
  // fire between them and 200 notices end in one rebuild.
  for (int i = 0; i < 200; ++i) estado->notifyListeners();
  ESPERAR((f.reconstrucoes()) == (antes + 1));
  // Another debounce period passes without a second rebuild.
  QTimer depois;
  depois.setSingleShot(true);
  // Twice the debounce time leaves room for a late second rebuild to show up before the count is
  // read again.
  depois.start(2 * temposDaFolhaDeUso().reconstrucao);
  ESPERAR(!depois.isActive());
  EXPECT_EQ(f.reconstrucoes(), antes + 1);
}

TEST_F(Folhas, CompartilharCopiaOLinkEPararMandaODelete) {
  casaComConta();
  Conversation c = conversa(QStringLiteral("c1"), QStringLiteral("casa"), QStringLiteral("borvela"));
  rodar(estado->gravarConversa(c));
  rodar(estado->openConversation(QStringLiteral("c1")));
  ZadePageState pagina;
  QSignalSpy avisos(&pagina, &ZadePageState::aviso);
  QSignalSpy painel(&pagina, &ZadePageState::painelDeCompartilhamento);
  // Not uploaded yet: its sentence, no panel.
  rodar(pagina._compartilhar());
  ASSERT_EQ(avisos.count(), 1);
  EXPECT_EQ(avisos.at(0).at(0).toString(), QStringLiteral("Esta conversa ainda não subiu para a sua conta."));
  EXPECT_EQ(painel.count(), 0);

  // The question mark is there to test the escaping: left raw, it would start the query string and
  // cut the path short.
  estado->current->remoteId = QStringLiteral("r?1");
  rodar(pagina._compartilhar());
  ASSERT_EQ(painel.count(), 1) << avisos.last().at(0).toString().toStdString();
  EXPECT_EQ(painel.at(0).at(0).toString(), QStringLiteral("https://vexora.app/c/abc123"));
  EXPECT_FALSE(painel.at(0).at(1).toBool());
  ASSERT_EQ(servico.compartilhamentos().size(), 1);
  // The remote id travels as one path segment.
  EXPECT_EQ(servico.compartilhamentos().at(0).caminho, QStringLiteral("/v1/qb/conversations/r%3F1/share"));
  EXPECT_EQ(servico.compartilhamentos().at(0).corpo, QByteArrayLiteral(R"({"aberto":true})"));
  // The link is taken from the panel's signal, so the clipboard check covers the same text the
  // person was shown.
  pagina.copiarLink(painel.at(0).at(0).toString());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://vexora.app/c/abc123"));
  rodar(pagina._pararDeCompartilhar());
  ASSERT_EQ(servico.compartilhamentos().size(), 2);
  EXPECT_TRUE(servico.compartilhamentos().at(1).caminho.startsWith(QStringLiteral("DELETE ")));
  EXPECT_EQ(avisos.last().at(0).toString(), QStringLiteral("Link derrubado."));

  // A link that is not https opens no panel.
  servico.respostaDoCompartilhamento = R"j({"url":"javascript:alert(1)"})j";
  rodar(pagina._compartilhar());
  // Still the one panel from the first successful share; the refusal adds a notice and nothing
  // else.
  EXPECT_EQ(painel.count(), 1);
  EXPECT_EQ(avisos.last().at(0).toString(), QStringLiteral("Não consegui compartilhar."));
}

TEST_F(Folhas, OSeletorMcpSemServidoresEComDoisAtivos) {
  SeletorMcpDaConversa vazio;
  EXPECT_EQ(vazio.contador(), QStringLiteral("0/0"));
  EXPECT_TRUE(vazio.linhas().isEmpty());

  // Two servers as the MCP service gives them, one off in the settings.
  ServidorNaFolha a, b;
  a.ficha.nome = QStringLiteral("Arquivos");
  a.ficha.slug = QStringLiteral("arquivos");
  a.ficha.ligado = true;
  a.ficha.permiteProjetoLocal = a.ficha.permiteProjetoRemoto = true;
  a.estado = QStringLiteral("pronto");
  a.ferramentas = 14;
  a.processo = true;
  b.ficha.nome = QStringLiteral("Tempo");
  b.ficha.slug = QStringLiteral("tempo");
  // `ligado` is not set for this server, unlike the first one, and its row comes out disabled with
  // a pointer to the settings.
  b.estado = QStringLiteral("desligado");
  const QList<ServidorNaFolha> servidores{a, b};
  // The same two servers are given through two hooks: the sheet's own, with state and tool count,
  // and the state's, with the records alone. Both lambdas hold copies, so later changes to `a` or
  // `b` would not reach the selector.
  ServicosDoZade::instance().ganchos.mcp.externos = [servidores] { return servidores; };
  QList<regras::FichaMcp> fichas{a.ficha, b.ficha};
  estado->vizinhos.extensoes.mcpExternos = [fichas] { return fichas; };
  SeletorMcpDaConversa s;
  ASSERT_EQ(s.linhas().size(), 2);
  const QVariantMap tempo = s.linhas().at(1).toMap();
  EXPECT_EQ(tempo.value("subtitulo").toString(),
            QStringLiteral("Desligado em Habilidades · Ative este servidor em Ajustes > Habilidades > MCP."));
  EXPECT_FALSE(tempo.value("habilitado").toBool());
  EXPECT_EQ(s.linhas().at(0).toMap().value("subtitulo").toString(), QStringLiteral("14 ferramentas"));
  // The state has no open conversation in this test, and the label comes back empty.
  EXPECT_EQ(folhas::rotuloMcpDaConversa(*estado, estado->current), QString());
}
