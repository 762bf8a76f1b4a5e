// The provider page over a real store, vault, database and application
// state, with the loopback model stand-in as the provider and as the local
// servers.
#include "core/conversa/app_state.h"
#include "data/arquivos/arquivo_atomico.h"
#include "data/preferencias/cofre_seguro.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "llm/fornecedores/certificacao_modelo.h"
#include "tools/modelos/modelo_homologavel.h"
#include "tools/modelos/servidor_de_modelos.h"
#include "ui/provedores/matriz_certificacao.h"
#include "ui/provedores/modelos_da_folha.h"
#include "ui/provedores/provider_page.h"
#include "ui/provedores/servicos_dos_provedores.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using modelos::Json;
using modelos::Roteiro;
using modelos::ServidorDeModelos;

// The in-memory vault whose reads wait until they are let go, or fail.
class CofreQueDemora : public QObject, public CofreSeguro {
  Q_OBJECT
public:
  // The flag is looked at once, as the read starts, so a test has to set segurar before the page
  // asks for the key. A held read resumes on the soltou signal and then asks base, so it sees the
  // entries and the refusal flag as they stand at the release, not at the call.
  QCoro::Task<std::optional<QString>> ler(QString nome) override {
    ++leiturasPendentes;
    if (segurar) co_await qCoro(this, &CofreQueDemora::soltou);
    --leiturasPendentes;
    co_return co_await base.ler(nome);
  }
  QCoro::Task<void> gravar(QString nome, QString valor) override { return base.gravar(nome, valor); }
  QCoro::Task<void> apagar(QString nome) override { return base.apagar(nome); }
  // The flag falls before the signal goes out: a read started by whoever resumes then passes
  // straight through instead of waiting for a second release.
  void soltar() {
    segurar = false;
    Q_EMIT soltou();
  }
  // Tests reach past the hold into this vault to refuse reads or writes and to look at what is
  // stored.
  CofreEmMemoria base;
  bool segurar = false;
  int leiturasPendentes = 0;
Q_SIGNALS:
  void soltou();
};

// Builds a store, a database and an application state over the test's own folders, and hands them
// to the page through the process-wide hooks. The loopback server plays the provider, while opened
// addresses and account loads are recorded instead of carried out.
class PaginaDoProvedor : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    // The store and the fixture share this vault, so a test can hold it or make it refuse after
    // the store has been built.
    cofreLento = std::make_shared<CofreQueDemora>();
    store = std::make_unique<Store>(pastas.suporte, cofreLento);
    rodar(store->init());
    db = std::make_unique<Db>(pastas.suporte);
    estado = std::make_unique<AppState>(*store, *db);
    auto &g = ServicosDosProvedores::instance().ganchos;
    // The hooks live in a singleton that outlasts the test, so they start from defaults and
    // whatever a previous test set is gone before this one's are put in.
    g = GanchosDosProvedores();
    g.estado = [this]() -> AppState & { return *estado; };
    // Stands in for the browser: the address is noted and reported as opened, so a test can tell
    // by the list alone whether the page let it through.
    g.abrirEndereco = [this](const QUrl &u) {
      abertos << u.toString();
      return true;
    };
    // Account loading ends at once and leaves just its flag behind. The lambda holds this
    // fixture's address, which stays valid because TearDown drops estado before the fixture goes.
    estado->vizinhos.conta.carregarConta = [this](bool forcar) -> QCoro::Task<void> {
      contasCarregadas << forcar;
      co_return;
    };
    ASSERT_TRUE(servidor.iniciar());
    // "Vexora" sits in second place on purpose for the checks: a test that ends with it chosen
    // shows a preference, while "modelo-a" shows that the first listed was taken.
    servidor.definirModelos(Json::array({Json{{"id", "modelo-a"}}, Json{{"id", "Vexora"}}, Json{{"id", "modelo-c"}}}));
  }
  void TearDown() override {
    // The hooks go first because their lambdas point at this fixture and at estado. The state then
    // goes before the database and the store it was built over.
    ServicosDosProvedores::instance().ganchos = GanchosDosProvedores();
    estado.reset();
    db.reset();
    store.reset();
    ComPastas::TearDown();
  }
  // The custom preset pointed at the stand-in, with a key typed.
  void preencher(ProviderPageState &p, const QString &base, const QString &chave) {
    // The preset has to come before the fields, since it starts the form that the next lines
    // overwrite. The spaces around the name are there to be trimmed: it is stored as "Meu
    // servidor".
    p.iniciarComPreset(QStringLiteral("custom"));
    p.setProperty("nome", QStringLiteral("  Meu servidor "));
    p.setProperty("baseUrl", base);
    p.setProperty("chave", chave);
  }
  // A saved provider with its key; its id.
  QString salvo(const QString &chave) {
    ProviderPageState p;
    preencher(p, servidor.urlV1(), chave);
    // Saving goes through the page itself, so the profile also gets its model list from the
    // server, and the server has already counted requests when the test's own part begins.
    rodar(p._save());
    // Expects an empty list beforehand, so a test calls this once, before it stores other
    // providers.
    EXPECT_EQ(estado->providers.size(), 1);
    return estado->providers.isEmpty() ? QString() : estado->providers.last().id;
  }
  // Looks directly at the inner vault's map, so a check neither waits on a held read nor fails
  // when reads are refused.
  std::map<QString, QString> &entradas() { return cofreLento->base.entradas; }

  std::shared_ptr<CofreQueDemora> cofreLento;
  std::unique_ptr<Store> store;
  std::unique_ptr<Db> db;
  std::unique_ptr<AppState> estado;
  ServidorDeModelos servidor;
  QStringList abertos;
  // One entry per load asked for, in call order, holding the value of forcar.
  QList<bool> contasCarregadas;
};

} // namespace

TEST_F(PaginaDoProvedor, TestarListaOsModelosComAChaveDigitadaSemGuardarNada) {
  ProviderPageState p;
  preencher(p, servidor.urlV1(), QStringLiteral("  sk-teste  "));
  EXPECT_EQ(p.titulo(), QStringLiteral("Novo provedor"));
  rodar(p._test());
  EXPECT_TRUE(p.mensagemDeSucesso()) << p.mensagem().toStdString();
  EXPECT_TRUE(p.mensagem().startsWith(QStringLiteral("3 modelos disponíveis."))) << p.mensagem().toStdString();
  EXPECT_EQ(p.property("modelo").toString(), QStringLiteral("Vexora"));
  EXPECT_EQ(p.rotuloDosModelos(), QStringLiteral("Todos (3)"));
  // The key was typed with two spaces on both sides; the header shows that it is trimmed before it
  // is sent.
  EXPECT_EQ(servidor.ultimo().cabecalho("Authorization"), QByteArray("Bearer sk-teste"));
  // A new profile is stored only by "Salvar".
  EXPECT_TRUE(estado->providers.isEmpty());
  // The typed key goes to the request without passing through the vault, so a test of a new
  // profile leaves no entry to clean up.
  EXPECT_TRUE(entradas().empty());
}

// A key or an address that fails gives the transport's sentence and
// stores nothing.
TEST_F(PaginaDoProvedor, FalhasDoTesteDaoAFraseENaoGuardamNada) {
  // The address is a function so that it is asked for when the case runs. A null comeco means that
  // the sentence's wording is left open and just has to be non-empty, as for a refused connection,
  // whose text may vary by platform.
  struct Caso {
    const char *nome;
    std::function<QString()> base;
    std::function<void()> preparar;
    const char *comeco;
  } casos[] = {
      {"chave errada", [&] { return servidor.urlV1(); },
       [&] { servidor.enfileirar(QStringLiteral("modelos"), Roteiro::json(401, Json{{"error", {{"message", "Invalid API key"}}}})); },
       "Chave rejeitada (HTTP 401)"},
      {"servidor fora do ar", [] { return QStringLiteral("http://127.0.0.1:1/v1"); }, [] {}, nullptr},
      {"não é compatível", [&] { return servidor.urlV1(); },
       [&] { servidor.enfileirar(QStringLiteral("modelos"), Roteiro::texto(200, "<html>portal</html>", "text/html")); },
       nullptr},
  };
  for (const Caso &c : casos) {
    // The bad answer has to be queued before the page makes its request, or the server would give
    // its normal model list and the test would succeed.
    c.preparar();
    ProviderPageState p;
    preencher(p, c.base(), QStringLiteral("sk-errada"));
    rodar(p._test());
    EXPECT_FALSE(p.mensagemDeSucesso()) << c.nome << ": " << p.mensagem().toStdString();
    EXPECT_FALSE(p.mensagem().isEmpty()) << c.nome;
    // The sentence is shown on screen, so the typed key must not be echoed in it, whatever the
    // server or the transport put in their error.
    EXPECT_FALSE(p.mensagem().contains(QStringLiteral("sk-errada"))) << c.nome;
    if (c.comeco) EXPECT_TRUE(p.mensagem().startsWith(QString::fromUtf8(c.comeco))) << p.mensagem().toStdString();
    // A failure must free the page as a success does, otherwise the person could not correct the
    // key and try again.
    EXPECT_FALSE(p.ocupado());
    EXPECT_TRUE(estado->providers.isEmpty()) << c.nome;
    EXPECT_TRUE(entradas().empty()) << c.nome;
  }
}

TEST_F(PaginaDoProvedor, SalvarGuardaOPerfilEAChaveNoCofreOuNada) {
  ProviderPageState p;
  QSignalSpy salvo(&p, &ProviderPageState::salvo);
  preencher(p, servidor.urlV1(), QStringLiteral(" sk-boa "));
  // Zero is not a limit, so this one ends up unset in the stored profile, while the 12 below is
  // kept as a number.
  p.setProperty("voltas", QStringLiteral("0"));
  p.setProperty("minutos", QStringLiteral("12"));

  // The vault refuses: neither the key nor the profile is stored, the page stays.
  cofreLento->base.recusarGravacoes = true;
  // The key is written as part of the save, so a refusal there has to stop the profile too: a
  // stored profile without its key would look configured and fail on use.
  rodar(p._save());
  EXPECT_EQ(p.mensagem(), QStringLiteral("O cofre de senhas do sistema não respondeu — a chave não foi guardada."));
  EXPECT_TRUE(estado->providers.isEmpty());
  EXPECT_EQ(salvo.count(), 0);
  EXPECT_FALSE(p.ocupado());

  cofreLento->base.recusarGravacoes = false;
  // The same page is saved again without retyping, which shows that the refused attempt left the
  // form and its key intact.
  rodar(p._save());
  ASSERT_EQ(salvo.count(), 1);
  // The signal carries the new profile's id, the same one that names the vault entry checked
  // below.
  const QString id = salvo.first().first().toString();
  ASSERT_EQ(estado->providers.size(), 1);
  // This refers into the live list, so it is read before the next save can replace the element.
  const ProviderProfile &guardado = estado->providers.first();
  EXPECT_EQ(guardado.id, id);
  EXPECT_EQ(guardado.name, QStringLiteral("Meu servidor"));
  EXPECT_FALSE(guardado.voltasFerramenta);
  EXPECT_EQ(guardado.minutosCicloFerramentas, 12);
  EXPECT_EQ(guardado.models.size(), 3);  // fetched after saving
  EXPECT_EQ(guardado.model, guardado.models.first());  // saved by hand: the first one listed
  // The vault entry is named "apikey_" plus the profile's id and holds the trimmed key: " sk-boa "
  // becomes "sk-boa".
  EXPECT_EQ(entradas().at(QStringLiteral("apikey_") + id), QStringLiteral("sk-boa"));
  EXPECT_EQ(store->activeProviderId(), id);
  EXPECT_TRUE(estado->configured());
  // A fresh store over the same folder reads the profile back.
  Store outro(pastas.suporte, cofreLento);
  // Nothing is shared with the first store but the folder and the vault, so a profile found here
  // has really reached the disk.
  rodar(outro.init());
  EXPECT_EQ(outro.loadProviders().size(), 1);

  // Editing it: the stored key fills the field; an empty name becomes "Provedor".
  ProviderPageState edicao;
  edicao.iniciarComPerfil(id);
  EXPECT_EQ(edicao.titulo(), QStringLiteral("Editar provedor"));
  // Opening a profile returns before the key is read. Saving while that read is pending does
  // nothing, so the test waits for the field to fill before it edits.
  ASSERT_TRUE(QTest::qWaitFor([&] { return edicao.property("chave").toString() == u"sk-boa"; }, 3000));
  edicao.setProperty("nome", QStringLiteral("   "));
  rodar(edicao._save());
  EXPECT_EQ(estado->providers.first().name, QStringLiteral("Provedor"));

  // An empty base URL stores nothing.
  ProviderPageState semUrl;
  preencher(semUrl, QStringLiteral("  "), QStringLiteral("k"));
  rodar(semUrl._save());
  EXPECT_FALSE(semUrl.mensagemDeSucesso());
  // Still one: the edit replaced the profile under its id, and the refused save added none.
  EXPECT_EQ(estado->providers.size(), 1);
}

// The profile list cannot reach the disk: the save is one step, so the key
// goes back to what it was (none for a new profile, the old one for an
// edited profile), the list too, and the page is free and says why.
TEST_F(PaginaDoProvedor, PerfilQueNaoChegaAoDiscoDevolveAChaveEDizPorque) {
  // This first save has to succeed on a working disk, as it gives the later failures an old key
  // and an old list to go back to.
  ProviderPageState primeira;
  preencher(primeira, servidor.urlV1(), QStringLiteral("sk-antiga"));
  rodar(primeira._save());
  ASSERT_EQ(estado->providers.size(), 1);
  const QString id = estado->providers.first().id;

  // The preference file's place taken by a folder: no write of it succeeds
  // (and the writer gives up soon).
  const auto limite = ArquivoAtomico::limiteDaTroca;
  // The limit is static and shared by the whole process, hence the copy taken above and its return
  // at the end of the test.
  ArquivoAtomico::limiteDaTroca = std::chrono::milliseconds(100);
  const QString arquivo = store->caminhoDoArquivo();
  // A folder can't be created while the file holds the name, so the file goes first. Replacing a
  // folder with a file then fails even for a user who ignores permissions.
  ASSERT_TRUE(QFile::remove(arquivo));
  ASSERT_TRUE(QDir().mkpath(arquivo));
  struct Caso {
    const char *nome;
    std::function<void(ProviderPageState &)> abrir;
    // Both cases expect the same vault for different reasons: the new profile's own entry is taken
    // out again, and the edited one goes from "sk-trocada" back to "sk-antiga".
    std::map<QString, QString> cofreDepois;
  } casos[] = {
      {"novo", [&](ProviderPageState &p) { preencher(p, servidor.urlV1(), QStringLiteral("sk-nova")); },
       {{QStringLiteral("apikey_") + id, QStringLiteral("sk-antiga")}}},
      {"editado",
       [&](ProviderPageState &p) {
         // Waiting for the old key first matters, because a save pressed during the read returns
         // early and would never reach the failing write.
         p.iniciarComPerfil(id);
         ASSERT_TRUE(QTest::qWaitFor([&] { return p.property("chave").toString() == u"sk-antiga"; }, 3000));
         p.setProperty("nome", QStringLiteral("Outro nome"));
         p.setProperty("chave", QStringLiteral("sk-trocada"));
       },
       {{QStringLiteral("apikey_") + id, QStringLiteral("sk-antiga")}}},
  };
  for (const Caso &c : casos) {
    ProviderPageState p;
    QSignalSpy salvo(&p, &ProviderPageState::salvo);
    c.abrir(p);
    rodar(p._save());
    EXPECT_EQ(salvo.count(), 0) << c.nome;
    EXPECT_FALSE(p.ocupado()) << c.nome;
    EXPECT_FALSE(p.mensagemDeSucesso()) << c.nome;
    EXPECT_TRUE(p.mensagem().startsWith(QStringLiteral("Não consegui salvar o provedor: "))) << p.mensagem().toStdString();
    // The whole map is compared, not one entry, so a key left behind under a new id would show up.
    EXPECT_EQ(entradas(), c.cofreDepois) << c.nome;
    ASSERT_EQ(estado->providers.size(), 1) << c.nome;
    // The edited case had already typed "Outro nome"; the list in memory must show the old name
    // again, in step with what the disk last accepted.
    EXPECT_EQ(estado->providers.first().name, QStringLiteral("Meu servidor")) << c.nome;
    EXPECT_EQ(store->loadProviders().size(), 1) << c.nome;
  }
  ArquivoAtomico::limiteDaTroca = limite;
}

// "Salvar" and "Testar" wait for the stored key's read: pressed before it
// ends they do nothing, and a read that fails leaves the stored key alone;
// a field the person empties deletes it.
TEST_F(PaginaDoProvedor, ChaveGuardadaNaoSePerdeAoSalvarCedo) {
  const QString id = salvo(QStringLiteral("sk-guardada"));
  const QString nome = QStringLiteral("apikey_") + id;
  ASSERT_EQ(entradas().at(nome), QStringLiteral("sk-guardada"));
  // Saving the new profile asked for one account load, with the forced flag on.
  EXPECT_EQ(contasCarregadas, QList<bool>{true});

  // Held before the profile is opened, because the vault decides whether to wait when the read
  // begins.
  cofreLento->segurar = true;
  ProviderPageState p;
  QSignalSpy salvou(&p, &ProviderPageState::salvo);
  p.iniciarComPerfil(id);
  EXPECT_TRUE(p.lendoChave());
  EXPECT_FALSE(p.podeAgir());
  // The earlier save already made requests, so the check compares against this count and not
  // against zero.
  const int pedidos = servidor.pedidos().size();
  // Nothing releases the read until soltar() below, so these two calls can finish only by
  // returning early. If they waited for the key, the test would hang here.
  rodar(p._save());
  rodar(p._test());
  EXPECT_EQ(salvou.count(), 0);
  EXPECT_EQ(servidor.pedidos().size(), pedidos);
  EXPECT_EQ(entradas().at(nome), QStringLiteral("sk-guardada"));
  cofreLento->soltar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !p.lendoChave(); }, 5000));
  EXPECT_EQ(p.chave(), QStringLiteral("sk-guardada"));
  EXPECT_TRUE(p.podeAgir());

  // The read fails: the field stays empty and saving keeps the stored key.
  cofreLento->base.recusarLeituras = true;
  ProviderPageState falhou;
  falhou.iniciarComPerfil(id);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !falhou.lendoChave(); }, 5000));
  EXPECT_TRUE(falhou.chave().isEmpty());
  // An empty field is not enough to delete a key: this one is empty because the read failed, not
  // because someone cleared it, so the stored entry stays.
  rodar(falhou._save());
  EXPECT_EQ(entradas().at(nome), QStringLiteral("sk-guardada"));
  // Reads work again before the last step, so what happens to the key there comes from the edit
  // alone.
  cofreLento->base.recusarLeituras = false;

  // Emptied by the person: the key goes.
  p.setProperty("chave", QString());
  rodar(p._save());
  EXPECT_EQ(salvou.count(), 1);
  EXPECT_EQ(entradas().count(nome), 0u);
}

// Tool rounds and cycle minutes: whole numbers of 1 or more, else automatic.
TEST_F(PaginaDoProvedor, LimitesDasVoltas) {
  // Both fields follow the same rule. Outer spaces are trimmed (" 3 " gives 3), then just ASCII
  // digits count: "1e9" and the Arabic-Indic digits for twelve are refused, and so are numbers
  // below 1.
  struct {
    const char *texto;
    std::optional<qint64> limite;
  } casos[] = {{"12", 12}, {" 3 ", 3}, {"0", std::nullopt}, {"-1", std::nullopt}, {"1e9", std::nullopt},
               {"١٢", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt}};
  for (const auto &c : casos) {
    ProviderPageState p;
    p.iniciarComPreset(QStringLiteral("custom"));
    p.setProperty("voltas", QString::fromUtf8(c.texto));
    p.setProperty("minutos", QString::fromUtf8(c.texto));
    const ProviderProfile &perfil = p._collect();
    EXPECT_EQ(perfil.voltasFerramenta, c.limite) << c.texto;
    EXPECT_EQ(perfil.minutosCicloFerramentas, c.limite) << c.texto;
  }
  // A 300-character right-to-left name with emoji is kept as typed.
  ProviderPageState p;
  p.iniciarComPreset(QStringLiteral("custom"));
  // 150 Hebrew letters plus 75 emoji of two UTF-16 units each make 300 QChars, so a cut at a fixed
  // length could also split a surrogate pair.
  const QString nome = QString(150, QChar(0x05D0)) + QString::fromUtf8("🙂").repeated(75);
  p.setProperty("nome", nome);
  // Collecting the form keeps the address as typed, with no check and no attempt to open it.
  p.setProperty("baseUrl", QStringLiteral("javascript:alert(1)"));
  EXPECT_EQ(p._collect().name, nome);
  EXPECT_EQ(p._collect().baseUrl, QStringLiteral("javascript:alert(1)"));
  EXPECT_TRUE(abertos.isEmpty());
}

TEST_F(PaginaDoProvedor, UrlBaseVaziaDizOExemplo) {
  ProviderPageState p;
  preencher(p, QStringLiteral("  "), QStringLiteral("k"));
  rodar(p._save());
  // The expected sentence is built from the page's own example, so changing the example does not
  // break this test; the line below pins just its ending.
  EXPECT_EQ(p.mensagem(), QStringLiteral("Informe a URL base (ex.: ") + ProviderPageState::exemploDaUrl() + QStringLiteral(")."));
  EXPECT_TRUE(ProviderPageState::exemploDaUrl().endsWith(QStringLiteral("/v1")));
  EXPECT_TRUE(estado->providers.isEmpty());
}

// The sheets' rows: the filter over lower-case ids, the selection over the
// whole list, and the answer that is empty when every model is ticked.
TEST(ModelosDaFolha, FiltroSelecaoEResposta) {
  QStringList ids;
  for (int i = 0; i < 30; ++i) ids << QStringLiteral("Modelo-%1").arg(i);
  ModelosDaFolha f;
  // Six names are asked for but "fora" is not in the list, so it is dropped and the counter starts
  // at 5 of 30.
  f.definir(ids, {}, QStringLiteral("Modelo-3"), QStringList{QStringLiteral("Modelo-1"), QStringLiteral("fora"), QStringLiteral("Modelo-2"),
                                                        QStringLiteral("Modelo-3"), QStringLiteral("Modelo-4"), QStringLiteral("Modelo-5")});
  EXPECT_EQ(f.contador(), QStringLiteral("5/30"));
  EXPECT_EQ(f.rowCount(), 30);
  f.definirFiltro(QStringLiteral("MODELO-2"));
  EXPECT_EQ(f.rowCount(), 11);  // 2, 20..29
  EXPECT_EQ(f.idDaLinha(0), QStringLiteral("Modelo-2"));
  f.marcarTodos();  // the rows the filter hides too
  EXPECT_EQ(f.contador(), QStringLiteral("30/30"));
  // An empty answer stands for no filter, so models that the provider lists later are visible too.
  EXPECT_TRUE(f.resultado().isEmpty());
  f.desmarcarTodos();
  EXPECT_EQ(f.selecionados(), 0);
  // Rows are counted within the filter: row 1 is "Modelo-20" and row 0 is "Modelo-2". They are
  // ticked in reverse, yet the answer follows the list's order.
  f.alternar(1);
  f.alternar(0);
  EXPECT_EQ(f.resultado(), (QStringList{QStringLiteral("Modelo-2"), QStringLiteral("Modelo-20")}));
  f.definirFiltro(QStringLiteral("nada"));
  EXPECT_EQ(f.rowCount(), 0);
  // No visible list: everything ticked.
  f.definir(ids, {}, QString(), std::nullopt);
  EXPECT_EQ(f.contador(), QStringLiteral("30/30"));
  // Case folding covers letters beyond ASCII, so "Ä" finds "gpt-ä". The result holds positions in
  // the full list, here 0, not the ids.
  EXPECT_EQ(ModelosDaFolha::filtrar({QStringLiteral("gpt-ä"), QStringLiteral("ab")}, QStringLiteral("Ä")), std::vector<int>{0});
}

TEST_F(PaginaDoProvedor, ModelosQueAparecemFicamNoPerfilSalvo) {
  QStringList ids;
  Json lista = Json::array();
  for (int i = 0; i < 30; ++i) {
    ids << QStringLiteral("m%1").arg(i);
    lista.push_back(Json{{"id", ids.last().toStdString()}});
  }
  servidor.definirModelos(lista);
  ProviderPageState p;
  QSignalSpy abriu(&p, &ProviderPageState::abrirFolhaDeVisiveis);
  preencher(p, servidor.urlV1(), QStringLiteral("sk"));
  EXPECT_EQ(p.rotuloDosModelos(), QStringLiteral("Buscar modelos"));
  // Without models the test runs first, then the sheet opens.
  rodar(p._escolherVisiveis());
  ASSERT_EQ(abriu.count(), 1);
  EXPECT_EQ(p.folhaDeVisiveis()->contador(), QStringLiteral("30/30"));
  EXPECT_EQ(p.rotuloDosModelos(), QStringLiteral("Todos (30)"));
  p.aplicarVisiveis(ids.mid(0, 5));
  EXPECT_EQ(p.rotuloDosModelos(), QStringLiteral("5/30"));
  rodar(p._save());
  ASSERT_EQ(estado->providers.size(), 1);
  EXPECT_EQ(estado->providers.first().modelosVisiveis, ids.mid(0, 5));
  // Every model ticked: the filter goes.
  p.aplicarVisiveis({});
  EXPECT_EQ(p.rotuloDosModelos(), QStringLiteral("Todos (30)"));

  // The default-model sheet marks the field's model; a choice fills it.
  QSignalSpy folha(&p, &ProviderPageState::abrirFolhaDeModelos);
  // The field is set by hand so that the mark can come from it alone and not from the model that
  // the test had picked.
  p.setProperty("modelo", QStringLiteral("m7"));
  rodar(p._pickModel());
  ASSERT_EQ(folha.count(), 1);
  EXPECT_EQ(p.folhaDeModelos()->atual(), QStringLiteral("m7"));
  p.escolherModelo(QStringLiteral("m9"));
  EXPECT_EQ(p.property("modelo").toString(), QStringLiteral("m9"));

  // A provider whose test fails opens no sheet.
  ProviderPageState semModelos;
  QSignalSpy nada(&semModelos, &ProviderPageState::abrirFolhaDeModelos);
  preencher(semModelos, QStringLiteral("http://127.0.0.1:1/v1"), QStringLiteral("sk"));
  rodar(semModelos._pickModel());
  // The sheet depends on a list fetched first; with a refused connection there is none, and the
  // failure message is what the person sees.
  EXPECT_EQ(nada.count(), 0);
  EXPECT_FALSE(semModelos.mensagemDeSucesso());
}

TEST_F(PaginaDoProvedor, EncontrarAutomaticamenteEnchaOEnderecoEOModelo) {
  auto &g = ServicosDosProvedores::instance().ganchos;
  // Shortens the wait for targets that do not answer, so the probes of dead addresses do not slow
  // the test.
  g.limiteDaSondagem = std::chrono::milliseconds(300);
  const AlvoLocal ninguem{QStringLiteral("http://127.0.0.1:1/v1"), QStringLiteral("LM Studio"), QStringLiteral("lmstudio"),
                          QStringLiteral("http://127.0.0.1:1/v1/models")};
  ProviderPageState p;
  p.iniciarComPreset(QStringLiteral("lmstudio"));
  EXPECT_TRUE(p.servidorLocal());
  // Replacing the targets keeps the result independent of the machine: a real local server running
  // there cannot be found by accident.
  g.alvosLocais = {ninguem};
  rodar(p._detectarServidorLocal());
  EXPECT_EQ(p.mensagem(), QStringLiteral("Não encontrei esse servidor no computador. Abra o programa, inicie o servidor local e tente novamente."));
  EXPECT_FALSE(p.ocupado());

  // The dead target comes first, so finding the second one shows that the search goes on after a
  // failure.
  g.alvosLocais = {ninguem, AlvoLocal{servidor.urlV1(), QStringLiteral("LM Studio"), QStringLiteral("lmstudio"), servidor.urlV1() + QStringLiteral("/models")}};
  rodar(p._detectarServidorLocal());
  EXPECT_TRUE(p.mensagemDeSucesso());
  EXPECT_EQ(p.mensagem(), QStringLiteral("LM Studio encontrado · 3 modelo(s)."));
  EXPECT_EQ(p.property("baseUrl").toString(), servidor.urlV1());
  // Detection takes the first model listed, "modelo-a", unlike the connection test, which picks
  // "Vexora" from the same list.
  EXPECT_EQ(p.property("modelo").toString(), QStringLiteral("modelo-a"));
  EXPECT_EQ(p.modelos().size(), 3);

  // A server with no models: the address, no model change.
  servidor.definirModelos(Json::array());
  rodar(p._detectarServidorLocal());
  EXPECT_EQ(p.mensagem(), QStringLiteral("LM Studio encontrado."));
  // The known list is emptied, but the field keeps its model: a server with nothing loaded is no
  // reason to lose the person's choice.
  EXPECT_EQ(p.property("modelo").toString(), QStringLiteral("modelo-a"));
  EXPECT_TRUE(p.modelos().isEmpty());
}

TEST_F(PaginaDoProvedor, PaginaDaChaveSoAbreEnderecoDaWeb) {
  ProviderPageState p;
  QSignalSpy barra(&p, &ProviderPageState::avisoPassageiro);
  p.iniciarComPreset(QStringLiteral("openai"));
  ASSERT_FALSE(p.rotuloDaChaveUrl().isEmpty());
  p.abrirLoginConta();
  ASSERT_EQ(abertos.size(), 1);
  EXPECT_TRUE(abertos.first().startsWith(QStringLiteral("https://")));
  // Two have a scheme that is not of the web; the third lacks the colon, so it has no scheme at
  // all.
  for (const char *ruim : {"file:///etc/passwd", "javascript:alert(1)", "http//sem-esquema"}) {
    ProviderPageState q;
    QSignalSpy b(&q, &ProviderPageState::avisoPassageiro);
    q.iniciarComPreset(QStringLiteral("custom"));
    // The key page's address comes with the preset and has no form field, so the test writes it
    // straight into the page's own profile.
    const_cast<ProviderProfile &>(q.perfil()).keyUrl = QString::fromUtf8(ruim);
    q.abrirLoginConta();
    ASSERT_EQ(b.count(), 1) << ruim;
    // The refused address is shown as text in the passing notice, so the person can still read it.
    EXPECT_EQ(b.first().first().toString(), QString::fromUtf8(ruim));
  }
  // Still the one address from the openai preset: none of the three refused ones reached the hook.
  EXPECT_EQ(abertos.size(), 1);
  EXPECT_EQ(barra.count(), 0);
}

TEST_F(PaginaDoProvedor, RemoverApagaOPerfilESuaChave) {
  const QString id = salvo(QStringLiteral("sk-x"));
  ProviderPageState p;
  QSignalSpy removido(&p, &ProviderPageState::removido);
  p.iniciarComPerfil(id);
  // Lets the key's read end first, so it cannot be still running while the profile and its entry
  // are removed.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !p.lendoChave(); }, 5000));
  EXPECT_TRUE(p.removivel());
  rodar(p._remover());
  EXPECT_EQ(removido.count(), 1);
  EXPECT_TRUE(estado->providers.isEmpty());
  EXPECT_EQ(entradas().count(QStringLiteral("apikey_") + id), 0u);
  ProviderPageState novo;
  novo.iniciarComPreset(QStringLiteral("custom"));
  EXPECT_FALSE(novo.removivel());
}

#include "provider_page_test.moc"

// ---------------------------------------------------------------- the coding certification

namespace {

// The first "certificacao_code" anywhere in a stored document.
const Json *certificacaoGuardada(const Json &v) {
  // Depth first, with an object's own key tried before its children. The result points into the
  // argument, so the document has to outlive it; anything that is neither object nor array gives
  // null.
  if (v.is_object()) {
    if (auto it = v.find("certificacao_code"); it != v.end()) return &*it;
    for (const auto &x : v)
      if (const Json *r = certificacaoGuardada(x)) return r;
  } else if (v.is_array()) {
    for (const auto &x : v)
      if (const Json *r = certificacaoGuardada(x)) return r;
  }
  return nullptr;
}

// Adds a model that can pass the whole coding certification, with its faults switched on by the
// test, and runs it at a hundredth of the normal times.
class HomologacaoNaPagina : public PaginaDoProvedor {
protected:
  void SetUp() override {
    PaginaDoProvedor::SetUp();
    // The server's delays and the certification's deadlines shrink by the same factor, so their
    // proportion holds: a 10 s delay against a 20 s deadline becomes 100 ms against 200 ms.
    servidor.definirEscalaDeTempo(0.01);
    CertificacaoDeModelo::prazos().escala = 0.01;
    modelo.instalarEm(servidor);
    // Replaces the base fixture's list, whose entries declare no window. 65536 is enough for the
    // long-context proof, while a later case shows that 65535 is not.
    servidor.definirModelos(Json::array({Json{{"id", "modelo-a"}, {"context_window", 65536}},
                                         Json{{"id", "Vexora"}, {"context_window", 65536}}}));
  }
  void TearDown() override {
    // The scale belongs to the whole process; left at 0.01 it would cut the deadlines of tests
    // that run at normal speed.
    CertificacaoDeModelo::prazos().escala = 1.0;
    PaginaDoProvedor::TearDown();
  }
  // The providers as a fresh store reads them back from disk.
  Json arquivoGuardado() {
    // Waits for pending writes before a second store opens the folder, otherwise it could read the
    // list as it was before the certification.
    rodar(store->gravadoSemFalha());
    Store lida(pastas.suporte, cofreLento);
    rodar(lida.init());
    Json l = Json::array();
    for (const ProviderProfile &p : lida.loadProviders()) l.push_back(p.toJson());
    return l;
  }
  // The test's message has several lines and the verdict on coding comes last; an empty message
  // gives an empty string.
  static QString linhaDoCode(const ProviderPageState &p) {
    const QStringList linhas = p.mensagem().split(u'\n');
    return linhas.isEmpty() ? QString() : linhas.last();
  }
  modelos::ModeloHomologavel modelo;
};

} // namespace

TEST_F(HomologacaoNaPagina, TestarHomologaOModeloPadraoEGuardaOPerfilExistente) {
  const QString id = salvo(QStringLiteral("sk-teste"));
  ProviderPageState p;
  p.iniciarComPerfil(id);
  rodar(p._test());
  ASSERT_TRUE(p.mensagemDeSucesso()) << p.mensagem().toStdString();
  // Saving alone had left the first listed model, "modelo-a"; the test moves the field to
  // "Vexora", and that is the model certified.
  EXPECT_EQ(p.property("modelo").toString(), QStringLiteral("Vexora"));
  EXPECT_EQ(linhaDoCode(p), QStringLiteral("Code: homologação completa — Matriz Code completa aprovada."));
  QVariantMap m = p.matrizCode();
  EXPECT_EQ(m.value("pilula").toString(), QStringLiteral("6/6"));
  EXPECT_TRUE(m.value("completa").toBool());
  EXPECT_EQ(m.value("celulas").toList().size(), 6);

  // Stored with the profile: state, signature, environment, six proofs in
  // the run's order.
  const Json doc = arquivoGuardado();
  const Json *cc = certificacaoGuardada(doc);
  ASSERT_TRUE(cc) << doc.dump().substr(0, 3000);
  EXPECT_EQ((*cc)["estado"], "aprovado");
  EXPECT_EQ((*cc)["assinatura_ambiente"].get<std::string>().size(), 64u);
  EXPECT_EQ(json::texto((*cc)["ambiente"]), R"({"contrato":1,"sistema":"windows","runtime":"openai"})");
  std::vector<std::string> ordem;
  // The JSON type keeps insertion order, so this reads the order in which the proofs were stored.
  // It differs from the matrix, which shows "Cancelamento" third.
  for (auto it = (*cc)["provas"].begin(); it != (*cc)["provas"].end(); ++it) ordem.push_back(it.key());
  EXPECT_EQ(ordem, (std::vector<std::string>{"ferramentas", "streaming", "timeout", "contextoLongo", "retomada", "cancelamento"}));

  // The matrix follows the form: another base path only declares it, the
  // same address in other letters and spaces keeps it.
  const QString base = p.property("baseUrl").toString();
  // The certificate belongs to one environment. With another path the six proofs are still
  // counted, but the signature no longer matches, so the matrix is not complete.
  p.setProperty("baseUrl", QString(servidor.url() + QStringLiteral("/outra/v1")));
  m = p.matrizCode();
  EXPECT_EQ(m.value("pilula").toString(), QStringLiteral("6/6"));
  EXPECT_FALSE(m.value("completa").toBool());
  p.setProperty("baseUrl", QString(QStringLiteral("  ") + base.toUpper() + QStringLiteral(" ")));
  EXPECT_TRUE(p.matrizCode().value("completa").toBool());
  // A model of the form with nothing stored shows no box.
  p.setProperty("modelo", QStringLiteral("modelo-a"));
  // The server does list "modelo-a", but the certificate is looked up by the model's name and was
  // given to "Vexora".
  EXPECT_TRUE(p.matrizCode().isEmpty());
}

TEST_F(HomologacaoNaPagina, ModeloQueFalhaDizPorqueNaMensagemENaMatriz) {
  struct Caso {
    const char *nome;
    std::function<void(modelos::ModeloHomologavel &)> ligar;
    qint64 limite;
    const char *linha;
    int aprovadas;
  } casos[] = {
      {"duas chamadas", [](auto &m) { m.falhas.duasChamadasNaRodada1 = true; }, 65536,
       "Code: não aprovado — A primeira rodada não pediu a ferramenta com os argumentos esperados.", 0},
      {"termina antes do prazo", [](auto &m) { m.falhas.terminaAntesDoPrazo = true; }, 65536,
       "Code: não aprovado — Uma ou mais provas da matriz Code falharam.", 5},
      {"limite curto", [](auto &) {}, 65535, "Code: não aprovado — Uma ou mais provas da matriz Code falharam.", 5},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nome);
    // The cases share one model, so the previous case's fault is cleared before the next is
    // switched on.
    modelo.falhas = {};
    c.ligar(modelo);
    // The window is the last case's sole difference from a passing run: one below 65536 costs one
    // proof.
    servidor.definirModelos(Json::array({Json{{"id", "Vexora"}, {"context_window", c.limite}}}));
    ProviderPageState p;
    preencher(p, servidor.urlV1(), QStringLiteral("sk-teste"));
    rodar(p._test());
    // The connection succeeded and the models were listed, so the message stays a success; the
    // coding verdict is carried by its last line.
    EXPECT_TRUE(p.mensagemDeSucesso()) << p.mensagem().toStdString();
    EXPECT_EQ(linhaDoCode(p), QString::fromUtf8(c.linha));
    const QVariantMap m = p.matrizCode();
    EXPECT_EQ(m.value("aprovadas").toInt(), c.aprovadas);
    EXPECT_FALSE(m.value("completa").toBool());
    const QVariantList celulas = m.value("celulas").toList();
    ASSERT_EQ(celulas.size(), 6);
    const QVariantMap primeira = celulas.first().toMap();
    EXPECT_EQ(primeira.value("nomeAcessivel").toString(),
              c.aprovadas ? QStringLiteral("Ferramentas: Aprovado") : QStringLiteral("Ferramentas: Reprovado"));
    if (!c.aprovadas) {
      // Only the tool proof ran; the others read as not checked.
      EXPECT_EQ(celulas.at(1).toMap().value("dica").toString(), QStringLiteral("Não verificado"));
    }
    // A new profile is still stored only by "Salvar".
    EXPECT_TRUE(estado->providers.isEmpty());
  }
}

TEST(MatrizCertificacao, CelulasContagemEHora) {
  ProviderProfile p;
  p.id = QStringLiteral("p");
  p.model = QStringLiteral("m");
  // Signed for the same model and profile that the matrix is asked about, so a mismatch of
  // environment cannot be what makes it incomplete.
  const QString assinatura = CertificacaoDeModelo::assinaturaAmbiente(QStringLiteral("m"), p);
  p.modelInfo = Json{{"m", {{"certificacao_code",
                              {{"estado", "aprovado"},
                               {"quando", "2025-03-05T14:07:59.999Z"},
                               {"assinatura_ambiente", json::u8(assinatura)},
                               {"provas", {{"ferramentas", {{"aprovado", true}, {"detalhe", "<b>ok</b>"}}},
                                           {"timeout", {{"aprovado", false}, {"detalhe", "lento"}}}}}}}}}};
  struct Caso {
    // An empty field falls back to the profile's model "m", and spaces around a name are ignored;
    // a name without an entry gives no matrix.
    const char *campo;
    bool mostra;
  } casos[] = {{"", true}, {"  m ", true}, {"outro", false}};
  for (const Caso &c : casos)
    EXPECT_EQ(matrizCertificacaoCode(p, QString::fromUtf8(c.campo), QString()).has_value(), c.mostra) << c.campo;
  const MatrizCertificacaoCode m = *matrizCertificacaoCode(p, QString(), QString());
  EXPECT_EQ(m.aprovadas, 1);
  // The stored state says "aprovado" and the signature matches, yet one proof failed and four are
  // absent: the matrix goes by the proofs, not by the stored word.
  EXPECT_FALSE(m.completa);
  // Seconds are cut and not rounded: 14:07:59.999 reads 14:07.
  EXPECT_EQ(m.quando, QStringLiteral("05/03/2025 · 14:07"));
  QStringList rotulos, nomes, dicas;
  for (const auto &cel : m.celulas) {
    rotulos << cel.rotulo;
    nomes << cel.nomeAcessivel;
    dicas << cel.dica;
  }
  // A fixed order of display, in which the six cells appear even though just two proofs are
  // stored.
  EXPECT_EQ(rotulos, (QStringList{"Ferramentas", "Streaming", "Cancelamento", "Contexto longo", "Tempo limite", "Retomada"}));
  EXPECT_EQ(nomes.first(), QStringLiteral("Ferramentas: Aprovado"));
  EXPECT_EQ(nomes.at(4), QStringLiteral("Tempo limite: Reprovado"));
  // Details pass through unchanged, with the markup left as plain characters; a proof with no
  // entry reads "Não verificado". "lento" lands fifth because the "timeout" proof is the cell
  // "Tempo limite".
  EXPECT_EQ(dicas, (QStringList{"<b>ok</b>", "Não verificado", "Não verificado", "Não verificado", "lento", "Não verificado"}));

  // A model only declared through "tools" has no box.
  ProviderProfile q;
  q.model = QStringLiteral("m");
  q.modelInfo = Json{{"m", {{"tools", true}}}};
  EXPECT_FALSE(matrizCertificacaoCode(q, QString(), QString()));
  // With the profile's model cleared and a field of spaces, there is no name left to look up, so
  // the result is empty.
  q.model.clear();
  EXPECT_FALSE(matrizCertificacaoCode(q, QStringLiteral("   "), QString()));
}
