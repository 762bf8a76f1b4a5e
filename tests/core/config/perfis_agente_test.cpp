/*
 * Exercises agent profiles from their JSON form up to the stored list: how records are written and
 * read back, how a project is reduced to an identity, and how PerfisAgente loads, saves, removes
 * and looks up profiles over a Store opened on the test folder. The fixture feeds the clock and
 * the known projects in through callbacks, so a test steers both by assigning relogio or projetos.
 * Some tests put raw text straight into the store; the list sees it only after carregar. Writes go
 * through rodar, and the checks after it count on the write having finished.
 */
#include "core/config/perfis_agente.h"

#include "data/arquivos/arquivo_atomico.h"
#include "data/preferencias/cofre_seguro.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Keys come back in iteration order and QStringList equality compares position by position, so the
// callers check order as well as presence. The expected order is not alphabetical: a Json type
// that sorted its keys would fail them.
QStringList chaves(const Json &j) {
  QStringList r;
  for (auto it = j.begin(); it != j.end(); ++it) r << QString::fromStdString(it.key());
  return r;
}

// With no path given, it is derived from the name: ssh("app", "um") is /srv/app on host um. The
// user is fixed, so identities built from these projects can differ only through name, host or
// path.
ProjetoDoPerfil ssh(const QString &nome, const QString &host, const QString &caminho = {}) {
  ProjetoDoPerfil p;
  p.nome = nome;
  p.caminho = caminho.isEmpty() ? QStringLiteral("/srv/") + nome : caminho;
  p.onde = QStringLiteral("ssh");
  p.host = host;
  p.usuario = QStringLiteral("ana");
  return p;
}

class ComPerfis : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    store = std::make_unique<Store>(pastas.suporte, std::make_shared<CofreEmMemoria>());
    rodar(store->init());
    perfis = std::make_unique<PerfisAgente>(*store);
    // Both callbacks read the fixture's members at call time, so a test can change relogio or
    // projetos after SetUp and the next operation sees the new value.
    perfis->agora = [this] { return relogio; };
    perfis->projetos = [this] { return projetos; };
  }
  // PerfisAgente was built on a reference to the store, so it has to go first, and both go before
  // the base class tears down its part.
  void TearDown() override {
    perfis.reset();
    store.reset();
    ComPastas::TearDown();
  }
  // Both timestamps start at 5, far from the clock's 1000, which lets a test tell a kept time from
  // one taken from the clock.
  PerfilAgente perfil(const QString &id, const QString &nome, const QString &conta = QStringLiteral("ana@x.com")) {
    PerfilAgente p;
    p.id = id;
    p.nome = nome;
    p.conta = conta;
    p.criadoEm = p.atualizadoEm = 5;
    return p;
  }
  // Bypasses PerfisAgente and its checks, so a test can plant text that salvar would refuse.
  void guardar(const std::string &texto) { rodar(store->setPerfisAgente(QString::fromStdString(texto))); }
  // Dereferences both the stored text and the parse result, so call it only once valid JSON has
  // been stored.
  Json guardado() { return *json::ler(*store->perfisAgente()); }

  qint64 relogio = 1000;
  PerfisAgente::Projetos projetos;
  std::unique_ptr<Store> store;
  std::unique_ptr<PerfisAgente> perfis;
};

TEST(PerfilAgenteJson, GravaNaOrdemDasChavesELeComOsPadroes) {
  PerfilAgente p;
  p.id = QStringLiteral("perfil-1");
  p.nome = QStringLiteral("Revisora");
  p.escopo = EscopoPerfilAgente::projeto;
  p.projeto = QStringLiteral("app");
  p.projetoId = QStringLiteral("abc");
  p.ferramentasPermitidas = QStringList{QStringLiteral("ler_arquivo")};
  p.modoModelo = ModeloPerfilAgente::fixo;
  const Json j = p.toJson();
  EXPECT_EQ(chaves(j), QStringList({"id", "nome", "cor", "descricao", "modo_modelo", "provedor_id", "modelo", "escopo",
                                    "projeto", "projeto_id", "ferramentas_permitidas", "system_prompt",
                                    "injetar_agents_md", "conta", "criado_em", "atualizado_em"}));
  EXPECT_EQ(PerfilAgente::fromJson(j, 0), p);
  // The snapshot keeps what describes how the profile works and drops scope, project, account and
  // timestamps: 10 of the 16 keys remain.
  EXPECT_EQ(chaves(p.snapshot().toJson()),
            QStringList({"id", "nome", "cor", "descricao", "modo_modelo", "provedor_id", "modelo",
                         "ferramentas_permitidas", "system_prompt", "injetar_agents_md"}));
  // Without a restriction or a project identity the keys are left out.
  p.ferramentasPermitidas.reset();
  p.projetoId.clear();
  EXPECT_FALSE(p.toJson().contains("ferramentas_permitidas"));
  EXPECT_FALSE(p.toJson().contains("projeto_id"));
  EXPECT_FALSE(p.snapshot().toJson().contains("ferramentas_permitidas"));

  // Odd values here are read leniently: the number 5 becomes the id "5", 12.9 is cut to 12, and
  // "Fixo" with a capital matches no mode, so it falls back to herdar. The string "false" is not
  // taken as a boolean and leaves the default true. Repeated tools collapse into the first
  // occurrence, and 77, the second argument, fills in the missing creation time.
  const PerfilAgente l = PerfilAgente::fromJson(
      Json::parse(R"({"id":5,"nome":"N","cor":12.9,"modo_modelo":"Fixo","escopo":"x","injetar_agents_md":"false",
                      "ferramentas_permitidas":["ler_arquivo","ler_arquivo","editar_arquivo"]})"),
      77);
  EXPECT_EQ(l.id, QStringLiteral("5"));
  EXPECT_EQ(l.cor, 12u);
  EXPECT_EQ(l.modoModelo, ModeloPerfilAgente::herdar);
  EXPECT_EQ(l.escopo, EscopoPerfilAgente::usuario);
  EXPECT_TRUE(l.injetarAgentsMd);
  EXPECT_EQ(l.ferramentasPermitidas, QStringList({"ler_arquivo", "editar_arquivo"}));
  EXPECT_EQ(l.criadoEm, 77);
  EXPECT_EQ(PerfilAgente::fromJson(Json::parse(R"({"id":"a"})"), 0).cor, 0xFF5B6CFFu);
  // Leniency stops at a colour that is text and a tool list that is not a list: both throw instead
  // of taking a default. Loading a stored list depends on this to tell which elements to skip.
  EXPECT_THROW(PerfilAgente::fromJson(Json::parse(R"({"cor":"azul"})"), 0), ErroDeFormatoPerfil);
  EXPECT_THROW(PerfilAgente::fromJson(Json::parse(R"({"ferramentas_permitidas":"ler"})"), 0), ErroDeFormatoPerfil);
}

// Only an absent key means no restriction. An empty list and an explicit null both forbid the
// tool, so a reader that treated null as absent would turn a closed profile into an open one.
TEST(PerfilAgenteJson, ListaDeFerramentasVaziaNulaOuAusente) {
  const struct {
    const char *json;
    bool permiteQualquer;
  } casos[] = {{R"({"ferramentas_permitidas":[]})", false},
               {R"({"ferramentas_permitidas":null})", false},
               {R"({})", true}};
  for (const auto &c : casos) {
    const PerfilAgenteSnapshot s = PerfilAgenteSnapshot::fromJson(Json::parse(c.json));
    EXPECT_EQ(s.permiteFerramenta(QStringLiteral("ler_arquivo")), c.permiteQualquer) << c.json;
  }
  PerfilAgenteSnapshot s;
  s.ferramentasPermitidas = QStringList{QStringLiteral("ler_arquivo"), QStringLiteral("mcp__gh__issues")};
  EXPECT_TRUE(s.permiteFerramenta(QStringLiteral("mcp__gh__issues")));
  // Tool names match exactly, letter case included.
  EXPECT_FALSE(s.permiteFerramenta(QStringLiteral("Ler_arquivo")));
  EXPECT_EQ(PerfilAgenteSnapshot::fromJson(s.toJson()), s);
}

TEST(IdentidadeDoProjeto, LugaresDiferentesDaoIdentidadesDiferentes) {
  QTemporaryDir d;
  ProjetoDoPerfil a;
  a.nome = QStringLiteral("app");
  // The extra "/./" must vanish in normalisation: both spellings name the same existing folder and
  // have to give one identity.
  a.caminho = d.path() + QStringLiteral("/./");
  ProjetoDoPerfil b = a;
  b.caminho = d.path();
  EXPECT_EQ(identidadeEstavelPerfilProjeto(a), identidadeEstavelPerfilProjeto(b));
  EXPECT_EQ(identidadeEstavelPerfilProjeto(a).size(), 64);
  // Two folders that are gone stay apart.
  ProjetoDoPerfil x = a, y = a;
  // Qt's canonicalFilePath returns an empty string for a path that does not exist, so an identity
  // resting on it alone would merge these two.
  x.caminho = d.path() + QStringLiteral("/sumiu-1");
  y.caminho = d.path() + QStringLiteral("/sumiu-2");
  EXPECT_NE(identidadeEstavelPerfilProjeto(x), identidadeEstavelPerfilProjeto(y));
  // Windows paths compare without case and with either slash.
  ProjetoDoPerfil w1 = a, w2 = a;
  w1.caminho = QStringLiteral("C:\\Users\\Ana\\App");
  w2.caminho = QStringLiteral("c:/users/ana/app/");
  EXPECT_EQ(identidadeEstavelPerfilProjeto(w1), identidadeEstavelPerfilProjeto(w2));
  EXPECT_NE(identidadeEstavelPerfilProjeto(ssh("app", "um")), identidadeEstavelPerfilProjeto(ssh("app", "dois")));
  // The host is compared trimmed and without case, and the project's name does not count: "app" on
  // "Um " and "outro" on "um" share /srv/app and so share the identity. The line before shows that
  // the same path on another host does not.
  EXPECT_EQ(identidadeEstavelPerfilProjeto(ssh("app", "Um ")), identidadeEstavelPerfilProjeto(ssh("outro", "um", "/srv/app")));
}

TEST_F(ComPerfis, UmElementoIlegivelSoPulaEleEOsOutrosFicam) {
  // Only a and e survive. The others fail on a textual colour, a numeric tool list, an empty or
  // missing id, a missing name, or on not being an object at all.
  guardar(R"([{"id":"a","nome":"A"},{"id":"b","nome":"B","cor":"azul"},{"id":"c","nome":"C","ferramentas_permitidas":7},
             {"id":"","nome":"sem id"},{"nome":"sem id"},{"id":"d"},3,"x",{"id":"e","nome":"E"}])");
  perfis->carregar();
  QStringList ids;
  for (const PerfilAgente &p : perfis->todos()) ids << p.id;
  EXPECT_EQ(ids, QStringList({"a", "e"}));
  // The text as a whole was a list, so no copy is set aside, even though elements were skipped.
  EXPECT_TRUE(perfis->guardadoAParte().isEmpty());
  rodar(perfis->salvar(perfil(QStringLiteral("f"), QStringLiteral("F"))));
  // Saving writes the loaded list back, so a, e and f remain and the skipped elements are gone
  // from the store.
  EXPECT_EQ(guardado().size(), 3u);
}

TEST_F(ComPerfis, TextoQueNaoEListaFicaGuardadoAntesDaProximaGravacao) {
  // One text is valid JSON but an object, the other is 5 MiB of opening braces that cannot be
  // parsed. Both must give an empty list and a full copy on disk.
  for (const std::string &texto : {std::string(R"({"id":"a"})"), std::string(5 * 1024 * 1024, '{')}) {
    guardar(texto);
    perfis->carregar();
    EXPECT_TRUE(perfis->todos().isEmpty());
    ASSERT_FALSE(perfis->guardadoAParte().isEmpty());
    QFile f(perfis->guardadoAParte());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The whole content is compared, so a shortened copy fails, and so does a second round that
    // still points at the first round's copy.
    EXPECT_EQ(f.readAll().toStdString(), texto);
    EXPECT_TRUE(QFileInfo(f.fileName()).fileName().startsWith(QStringLiteral("perfis_agente.json.corrupt-")));
  }
}

TEST_F(ComPerfis, SalvarRecusaComAFrasesDoFormatoENadaMuda) {
  // Two projects named app make that name ambiguous, site is unique, and "nenhum" matches none. No
  // match and several matches give the same error.
  projetos.conhecidos = {ssh("app", "um"), ssh("app", "dois"), ssh("site", "um")};
  rodar(perfis->salvar(perfil(QStringLiteral("p1"), QStringLiteral("Revisora"))));
  const QString antes = *store->perfisAgente();
  auto deProjeto = [&](const QString &id, const QString &nome, const QString &projeto) {
    PerfilAgente p = perfil(id, nome);
    p.escopo = EscopoPerfilAgente::projeto;
    p.projeto = projeto;
    return p;
  };
  PerfilAgente fixo = perfil(QStringLiteral("p9"), QStringLiteral("Fixa"));
  fixo.modoModelo = ModeloPerfilAgente::fixo;
  // A provider without a model is still incomplete for the fixed mode.
  fixo.provedorId = QStringLiteral("prov");
  const struct {
    PerfilAgente p;
    QString erro;
  } casos[] = {
      {perfil(QStringLiteral("p2"), QStringLiteral("  ")), QStringLiteral("nome vazio")},
      {deProjeto(QStringLiteral("p3"), QStringLiteral("X"), QStringLiteral(" ")), QStringLiteral("projeto vazio")},
      {deProjeto(QStringLiteral("p4"), QStringLiteral("X"), QStringLiteral("app")), QStringLiteral("projeto ambíguo")},
      {deProjeto(QStringLiteral("p5"), QStringLiteral("X"), QStringLiteral("nenhum")), QStringLiteral("projeto ambíguo")},
      {fixo, QStringLiteral("modelo fixo incompleto")},
      {perfil(QStringLiteral("p6"), QStringLiteral(" REVISORA "), QStringLiteral(" Ana@X.com ")), QStringLiteral("nome duplicado")},
  };
  for (const auto &c : casos) {
    try {
      rodar(perfis->salvar(c.p));
      ADD_FAILURE() << "saved " << c.p.id.toStdString();
    } catch (const ErroDeFormatoPerfil &e) {
      EXPECT_EQ(e.texto, c.erro) << c.p.id.toStdString();
    }
    EXPECT_EQ(perfis->todos().size(), 1);
    EXPECT_EQ(*store->perfisAgente(), antes);
  }
  // The same name in a project, in another project, and in another account.
  rodar(perfis->salvar(deProjeto(QStringLiteral("p7"), QStringLiteral("Revisora"), QStringLiteral("site"))));
  rodar(perfis->salvar(perfil(QStringLiteral("p8"), QStringLiteral("Revisora"), QStringLiteral("bia@x.com"))));
  EXPECT_EQ(perfis->todos().size(), 3);
  // p7 was saved with only the project's name; salvar filled in the identity of the one project
  // called site.
  EXPECT_EQ(perfis->todos()[1].projetoId, identidadeEstavelPerfilProjeto(ssh("site", "um")));
}

TEST_F(ComPerfis, ResolverAchaPorIdOuNomeSoNaContaENoProjeto) {
  projetos.conhecidos = {ssh("app", "um"), ssh("site", "um")};
  PerfilAgente proj = perfil(QStringLiteral("perfil-2"), QStringLiteral("Testes"));
  proj.escopo = EscopoPerfilAgente::projeto;
  proj.projeto = QStringLiteral("app");
  rodar(perfis->salvar(perfil(QStringLiteral("perfil-1"), QStringLiteral("Revisora Sênior"), QStringLiteral(" ANA@x.com "))));
  rodar(perfis->salvar(proj));
  rodar(perfis->salvar(perfil(QStringLiteral("perfil-3"), QStringLiteral("Outra"), QStringLiteral("bia@x.com"))));
  // An empty achado means that nothing may be found. A null QString equals an empty one in Qt, so
  // a missing result compares equal to it.
  const struct {
    const char *referencia, *conta, *projeto, *achado;
  } casos[] = {
      {"PERFIL-1", "ana@x.com", "", "perfil-1"},
      {"  revisora sênior ", "ana@x.com", "", "perfil-1"},
      {"testes", "ana@x.com", "app", "perfil-2"},
      {"testes", "ana@x.com", "site", ""},
      {"testes", "ana@x.com", "", ""},
      {"perfil-3", "ana@x.com", "app", ""},
      {"Outra", "bia@x.com", "", "perfil-3"},
      {"  ", "ana@x.com", "", ""},
  };
  // Id and name both match trimmed and without case, accented letters included, but only inside
  // the given account. A project profile also needs its own project: "testes" is found in app, not
  // in site nor without a project.
  for (const auto &c : casos) {
    const auto r = perfis->resolver(QString::fromUtf8(c.referencia), QString::fromUtf8(c.conta), QString::fromUtf8(c.projeto));
    EXPECT_EQ(r ? r->id : QString(), QString::fromUtf8(c.achado)) << c.referencia << " / " << c.projeto;
  }
}

TEST_F(ComPerfis, InstrucaoListaOsPerfisQueValemNaConversa) {
  // With no profile to offer the result is empty, not a heading over an empty list.
  EXPECT_EQ(perfis->instrucaoPara(QStringLiteral("ana@x.com"), {}), QString());
  PerfilAgente a = perfil(QStringLiteral("p1"), QStringLiteral("Revisora"));
  a.descricao = QStringLiteral("  Revisa diffs.  ");
  PerfilAgente b = perfil(QStringLiteral("p2"), QStringLiteral("Pesquisa"));
  // A blank description counts as none, so this profile's line ends after its id, without the
  // colon.
  b.descricao = QStringLiteral("   ");
  rodar(perfis->salvar(a));
  rodar(perfis->salvar(b));
  EXPECT_EQ(perfis->instrucaoPara(QStringLiteral("ana@x.com"), {}),
            QStringLiteral("Perfis de trabalhadores disponíveis para esta conversa:\n"
                           "- Revisora (perfil: p1): Revisa diffs.\n"
                           "- Pesquisa (perfil: p2)\n"
                           "Quando a pessoa pedir um deles, envie o nome ou id no campo `perfil` de "
                           "`delegar_em_segundo_plano`. Sem pedido explícito, delegue sem perfil."));
  EXPECT_EQ(perfis->instrucaoPara(QStringLiteral("bia@x.com"), {}), QString());
}

TEST_F(ComPerfis, SalvarSubstituiNoLugarRemoverAvisaEReleDepoisDeReiniciar) {
  QSignalSpy avisos(perfis.get(), &PerfisAgente::mudou);
  rodar(perfis->salvar(perfil(QStringLiteral("p1"), QStringLiteral("A"))));
  rodar(perfis->salvar(perfil(QStringLiteral("p2"), QStringLiteral("B"))));
  // Moves the clock so that the replacement's update time, 2000, differs from the 1000 of the
  // first saves.
  relogio = 2000;
  PerfilAgente novo = perfil(QStringLiteral("p1"), QStringLiteral("A2"));
  novo.ferramentasPermitidas = QStringList{QStringLiteral("ler_arquivo"), QStringLiteral("mcp__gh__issues")};
  rodar(perfis->salvar(novo));
  ASSERT_EQ(perfis->todos().size(), 2);
  // Saving an existing id replaces the entry at its position, so the order the list is shown in
  // does not change.
  EXPECT_EQ(perfis->todos()[0].nome, QStringLiteral("A2"));
  EXPECT_EQ(perfis->todos()[0].atualizadoEm, 2000);
  EXPECT_EQ(perfis->todos()[0].criadoEm, 5);
  EXPECT_EQ(avisos.size(), 3);
  // Removing an unknown id returns false and emits nothing; the signal count stays at the three
  // saves.
  EXPECT_FALSE(rodar(perfis->remover(QStringLiteral("nada"))));
  EXPECT_EQ(avisos.size(), 3);
  EXPECT_TRUE(rodar(perfis->remover(QStringLiteral("p2"))));
  EXPECT_EQ(avisos.size(), 4);

  // A second store on the same folder, with a vault object of its own, stands for a restart: the
  // profile it finds has to come from what the first one wrote.
  Store outra(pastas.suporte, std::make_shared<CofreEmMemoria>());
  rodar(outra.init());
  PerfisAgente relidos(outra);
  relidos.carregar();
  ASSERT_EQ(relidos.todos().size(), 1);
  EXPECT_EQ(relidos.todos()[0], perfis->todos()[0]);
}

TEST_F(ComPerfis, GravacaoQueFalhaDeixaALista) {
  rodar(perfis->salvar(perfil(QStringLiteral("p1"), QStringLiteral("A"))));
  // The preference file's place taken by a folder: the replacement fails.
  const QString arquivo = store->caminhoDoArquivo();
  ASSERT_TRUE(QFile::remove(arquivo));
  // The inner folder keeps the directory from being empty, so a file cannot be renamed over it.
  ASSERT_TRUE(QDir().mkpath(arquivo + QStringLiteral("/x")));
  QSignalSpy avisos(perfis.get(), &PerfisAgente::mudou);
  const auto limite = ArquivoAtomico::limiteDaTroca;
  // The limit is static and outlives this test, so it is shortened only for the failing save and
  // put back afterwards. The checks in between are EXPECT ones, which do not return early and skip
  // the restore.
  ArquivoAtomico::limiteDaTroca = std::chrono::milliseconds(100);
  EXPECT_ANY_THROW(rodar(perfis->salvar(perfil(QStringLiteral("p2"), QStringLiteral("B")))));
  // The failed write must leave p2 out of the list and send no signal, so memory does not run
  // ahead of the file.
  EXPECT_EQ(perfis->todos().size(), 1);
  EXPECT_EQ(avisos.size(), 0);
  ArquivoAtomico::limiteDaTroca = limite;
  QDir(arquivo).removeRecursively();
}

TEST_F(ComPerfis, PerfilDeProjetoSemIdentidadeAGanhaAoCarregarQuandoONomeEUnico) {
  guardar(R"([{"id":"p1","nome":"A","escopo":"projeto","projeto":"app","conta":"ana@x.com"}])");
  perfis->carregar();
  // No projects are known yet, so the name cannot be tied to one, and without an identity the
  // profile is not offered even for a project of that name.
  EXPECT_TRUE(perfis->todos()[0].projetoId.isEmpty());
  EXPECT_TRUE(perfis->paraContexto(QStringLiteral("ana@x.com"), QStringLiteral("app")).isEmpty());
  projetos.recentes = {ssh("app", "um")};
  // The same project is both recent and current. It has to count once, or its name would look
  // ambiguous and the identity would stay empty.
  projetos.atual = ssh("app", "um");
  perfis->carregar();
  EXPECT_EQ(perfis->todos()[0].projetoId, identidadeEstavelPerfilProjeto(ssh("app", "um")));
  EXPECT_EQ(perfis->paraContexto(QStringLiteral("ana@x.com"), QStringLiteral(" app ")).size(), 1);
  // The identity is also written back to the store, but carregar does not wait for that, so the
  // test polls the stored text for up to 20 seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return guardado()[0].contains("projeto_id"); }, 20000));
}

TEST_F(ComPerfis, DezMilPerfisCarregam) {
  Json a = Json::array();
  for (int i = 0; i < 10000; ++i)
    a.push_back({{"id", "p" + std::to_string(i)}, {"nome", "N" + std::to_string(i)}, {"conta", "c" + std::to_string(i % 10)}});
  guardar(a.dump());
  perfis->carregar();
  EXPECT_EQ(perfis->todos().size(), 10000);
  // Accounts are handed out by i % 10, so c3 owns every tenth profile: 1000 of the 10000.
  EXPECT_EQ(perfis->paraContexto(QStringLiteral("c3"), {}).size(), 1000);
}

} // namespace
