/*
 * Checks the app's side rail in two layers: plain rules that turn an account's JSON, a counter, an
 * engine state or an address into texts, icons and keys, and the view model that offers those
 * results as menus. The rule tests are mostly tables of input and expected output. The view-model
 * tests share a fixture whose hooks read its fields when called and append requests to one log. A
 * test therefore sets fields, calls the model, then reads the log or a signal spy. Hooks have to
 * be filled before the model is built from them.
 */
#include "core/shell/idioma.h"
#include "support/rodar.h"
#include "ui/lista/regras_do_trilho.h"
#include "ui/lista/trilho_do_app.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace trilho;

namespace {

// Gives the rules the same optional they take for an account, so a signed-out case is simply
// std::nullopt. The text is read as UTF-8 because some accounts carry accented names and titles.
std::optional<Json> conta(const char *texto) { return json::ler(QString::fromUtf8(texto)); }

// The bar's text for a known destination with no action behind it, compared letter for letter with
// what the model emits.
const QString kIndisponivel = QStringLiteral("Esta tela ainda não está disponível nesta versão.");

} // namespace

TEST(RegrasDoTrilho, SeloECorDaContaPelaPrimeiraRegraQueVale) {
  struct Caso {
    const char *conta;  // nullptr: no account
    const char *selo, *cor, *icone;
  };
  // A row without "plan_label", or with an empty one, falls back to the raw plan key: "max_mensal"
  // and "empresa" appear as they are stored. A plan outside the known families keeps the neutral
  // grey #64748B and no icon, the same look as having no account.
  const Caso casos[] = {
      {nullptr, "", "#64748B", ""},
      {R"j({"name":"Ana","plan":"free"})j", "grátis", "#64748B", ""},
      {R"j({"name":"Ana"})j", "grátis", "#64748B", ""},
      // The role wins over the plan.
      {R"j({"papel":"gerente","plan":"pro_mensal"})j", "gerente", "#D97706", "cracha"},
      {R"j({"papel":"admin","plan":"free"})j", "admin", "#DC2626", "escudo"},
      {R"j({"plan":"admin"})j", "admin", "#DC2626", "escudo"},
      {R"j({"plan":"pro_mensal","plan_label":"Pro"})j", "Pro", "#4F46E5", "raio"},
      {R"j({"plan":"max_mensal"})j", "max_mensal", "#7C3AED", "fita"},
      {R"j({"plan":"plus_mensal","plan_label":"Plus"})j", "Plus", "#2563EB", "estrela"},
      {R"j({"plan":"beta_tester","plan_label":"Beta"})j", "Beta", "#0D9488", "frasco"},
      {R"j({"plan":"empresa","plan_label":""})j", "empresa", "#64748B", ""},
  };
  for (const Caso &c : casos) {
    // A null row means signed out. It becomes std::nullopt here and is printed as "-" if the row
    // fails.
    const auto a = c.conta ? conta(c.conta) : std::nullopt;
    EXPECT_EQ(seloDaConta(a), QString::fromUtf8(c.selo)) << (c.conta ? c.conta : "-");
    // Text and look are checked on the same account, so a rule that changes the badge's words
    // without its colour or icon fails its row.
    EXPECT_EQ(visualDoSelo(a), (VisualDoSelo{QString::fromUtf8(c.cor), QString::fromUtf8(c.icone)}))
        << (c.conta ? c.conta : "-");
  }
  // An administrator by role (any case) or by plan; a "papel" of admin alone
  // does not make one.
  EXPECT_TRUE(souAdmin(conta(R"j({"role":"Admin","plan":"free"})j")));
  EXPECT_TRUE(souAdmin(conta(R"j({"role":"user","plan":"admin"})j")));
  // The table above gives an account with "papel" of admin the red admin badge. That is display
  // only: the right itself is read from "role" or "plan", and here neither grants it.
  EXPECT_FALSE(souAdmin(conta(R"j({"role":"user","papel":"admin"})j")));
  EXPECT_FALSE(souAdmin(std::nullopt));
}

TEST(RegrasDoTrilho, ContagemMarcaDaIaLocalEDestinoDaPagina) {
  // Zero and negative counts give an empty text, so no number appears. 99 is the last exact count
  // and 100 already turns into "99+". The first pair fixes the element type, and the bare braces
  // after it convert to that type.
  for (const auto &[n, texto] : {std::pair{0, ""}, {-2, ""}, {1, "1"}, {99, "99"}, {100, "99+"}, {5000, "99+"}})
    EXPECT_EQ(contagemDoSelo(n), QString::fromLatin1(texto)) << n;

  struct Caso {
    EstadoDoMotor motor;
    bool ligada;
    EstadoVisivel visivel;
    const char *marca;
  };
  // With the engine off, the configuration flag decides: switched on it reads as still loading
  // ("…"), switched off as "DESL". An engine that is running shows "LIG" even while the flag is
  // false.
  for (const Caso &c : {Caso{EstadoDoMotor::erro, true, EstadoVisivel::erro, "!"},
                        Caso{EstadoDoMotor::ligado, false, EstadoVisivel::ligado, "LIG"},
                        Caso{EstadoDoMotor::ligando, false, EstadoVisivel::carregando, "…"},
                        Caso{EstadoDoMotor::desligado, true, EstadoVisivel::carregando, "…"},
                        Caso{EstadoDoMotor::desligado, false, EstadoVisivel::desligado, "DESL"}}) {
    // A fresh state for each row, so only the engine and the flag set here can decide the result.
    EstadoDaIaLocal e;
    e.motor = c.motor;
    e.ligadaNaConfiguracao = c.ligada;
    EXPECT_EQ(estadoVisivelDe(e), c.visivel);
    // Needs fromUtf8: the ellipsis is three bytes in UTF-8, and reading it as Latin-1 would give
    // three characters instead of one.
    EXPECT_EQ(rotuloDaMarca(estadoVisivelDe(e)), QString::fromUtf8(c.marca));
  }
  // Used as the translation step. It returns its text unchanged, so the hints below can be
  // compared with the Portuguese source strings.
  const auto igual = [](const QString &s) { return s; };
  EstadoDaIaLocal e;
  e.modelo = QStringLiteral("qwen");
  // The model's name is already set but stays out of the hint while the engine is off.
  EXPECT_EQ(dicaDoEstado(e, igual), QStringLiteral("IA local · Desligada"));
  e.motor = EstadoDoMotor::ligado;
  e.velocidade = QStringLiteral("30 tokens/s");
  EXPECT_EQ(dicaDoEstado(e, igual), QStringLiteral("IA local · Ligada · qwen · 30 tokens/s"));
  // The speed from the previous step is still in the state, yet the hint for an error leaves it
  // out and ends with the error text instead.
  e.motor = EstadoDoMotor::erro;
  e.erro = QStringLiteral("sem memória");
  EXPECT_EQ(dicaDoEstado(e, igual), QStringLiteral("IA local · Parada com erro · qwen · sem memória"));

  // Several page keys share one rail destination: "permissoes", "ajustes-uso" and "atualizacao"
  // all give "ajustes". An empty key means the start page, while "avisos" and "relatar" belong to
  // no destination and give an empty string.
  for (const auto &[chave, destino] : {std::pair{"", "inicio"}, {"permissoes", "ajustes"}, {"ajustes-uso", "ajustes"},
                                       {"atualizacao", "ajustes"}, {"ia-local", "iaLocal"},
                                       {"tarefas-longas", "tarefas"}, {"avisos", ""}, {"relatar", ""}})
    EXPECT_EQ(destinoDaPagina(QString::fromLatin1(chave)), QString::fromLatin1(destino)) << chave;
}

TEST(RegrasDoTrilho, SoEnderecosDaWebSaemDoPrograma) {
  // The scheme is matched in any case and spaces around the address are tolerated, as the third
  // entry shows.
  for (const char *bom : {"https://painel.exemplo.com/x?y=1", "http://exemplo.com", " HTTPS://Exemplo.com/ "})
    EXPECT_TRUE(enderecoAbrivel(QString::fromLatin1(bom))) << bom;
  for (const char *ruim : {"file:///etc/passwd", "javascript:alert(1)", "data:text/html,<b>x</b>", "https://",
                           "www.exemplo.com", "", "ftp://exemplo.com", "vexora://abrir"})
    EXPECT_FALSE(enderecoAbrivel(QString::fromLatin1(ruim))) << ruim;
}

TEST(RegrasDoTrilho, FerramentasAdminPulamOPainelEEscolhemOIcone) {
  const auto c = conta(R"j({"role":"admin","shortcuts":[
      {"id":"1","titulo":"Eventos","descricao":"Agenda","icone":"eventos","url":"https://e.exemplo.com"},
      {"id":"2","titulo":"Painel","icone":"painel","url":"https://adm.exemplo.com/painel/"},
      {"id":"3","titulo":"Base","icone":"cliente","url":"https://adm.exemplo.com"},
      {"id":"4","titulo":"Outro","icone":"foguete","url":"https://o.exemplo.com"},
      {"id":"5","titulo":"Robôs","icone":"agentes"}]})j");
  // Shortcuts 2 and 3 lead to the panel itself, one through "/painel/" and one through the bare
  // address, so they are dropped. The panel comes first as its own entry, "VuDiv": five shortcuts,
  // minus two, plus one, give four.
  const QList<AcaoDoMenuAdmin> r = ferramentasAdmin(c, QStringLiteral("https://adm.exemplo.com"));
  QStringList titulos, icones;
  for (const AcaoDoMenuAdmin &a : r) titulos << a.titulo, icones << a.icone;
  EXPECT_EQ(titulos, (QStringList{"VuDiv", "Eventos", "Outro", "Robôs"}));
  // The icon names are mapped, not passed through: "eventos" becomes "ingresso" and "agentes"
  // becomes "robo". A name with no mapping, such as "foguete", gets "abrirFora".
  EXPECT_EQ(icones, (QStringList{"grafico", "ingresso", "abrirFora", "robo"}));
  EXPECT_EQ(r[0].url, QStringLiteral("https://adm.exemplo.com"));
  EXPECT_EQ(r[1].subtitulo, QStringLiteral("Agenda"));
  // A shortcut without "url" stays in the list with an empty address.
  EXPECT_TRUE(r[3].url.isEmpty());
  // Without a panel address, no shortcut is mistaken for it.
  EXPECT_EQ(ferramentasAdmin(conta(R"j({"shortcuts":[{"titulo":"Sem url"}]})j"), {}).size(), 2);
}

namespace {

// The rail's view model over hooks that record what was asked.
class Trilho : public ::testing::Test {
protected:
  // Hooks that return state read the fixture's fields on each call, so a test may change a field
  // after the model exists and see it in the next answer. Hooks left unset keep their defaults,
  // which the test of missing actions relies on with "tarefas".
  void SetUp() override {
    g.conta.conta = [this] { return contaAtual; };
    g.conta.naoLidas = [this] { return naoLidas; };
    g.conta.ligada = [this] { return ligada; };
    g.conta.provedorDaCasa = [this] { return daCasa; };
    g.conta.resumoDoUso = [this] { return resumo; };
    g.conta.painelAdmin = [] { return QStringLiteral("https://adm.exemplo.com"); };
    g.conta.atalhosAdministracao = [] {
      return QList<AtalhoAdmin>{{QStringLiteral("Visão geral"), QStringLiteral("painel"), QStringLiteral("visao")}};
    };
    g.conta.sair = [this]() -> QCoro::Task<bool> {
      pedidos << QStringLiteral("sair");
      co_return true;
    };
    g.conta.atualizarNaoLidas = [this]() -> QCoro::Task<void> {
      pedidos << QStringLiteral("naoLidas");
      co_return;
    };
    // The "!" marks a forced reload, so the log tells it from an ordinary one.
    g.conta.carregarConta = [this](bool forcar) -> QCoro::Task<void> {
      pedidos << (forcar ? QStringLiteral("conta!") : QStringLiteral("conta"));
      co_return;
    };
    g.vizinhos.equipe = [this] { return equipe; };
    g.vizinhos.mensagens = [this] { return mensagens; };
    g.destinos.biblioteca = [this] { return pedir(QStringLiteral("biblioteca")); };
    g.destinos.ajustes = [this] { return pedir(QStringLiteral("ajustes")); };
    g.destinos.uso = [this] { return pedir(QStringLiteral("uso")); };
    g.destinos.perfil = [this] { return pedir(QStringLiteral("perfil")); };
    g.destinos.abrirTela = [this](QString nome) { return pedir(QStringLiteral("tela:") + nome); };
    // The list menu has its own settings action. The "lista:" prefix keeps it apart from the
    // rail's "ajustes" in the log.
    g.menuDaLista.ajustes = [this] { return pedir(QStringLiteral("lista:ajustes")); };
    g.abrirEndereco = [this](const QUrl &u) { return pedir(QStringLiteral("url:") + u.toString()); };
    // Built last, from hooks already filled. A test that replaces a hook later builds the model
    // again.
    t = std::make_unique<TrilhoDoApp>(g);
  }
  // Logs the request and reports success in one expression, so a hook can be a single return.
  bool pedir(const QString &o) {
    pedidos << o;
    return true;
  }
  // Picks one field from each item, in order. A missing or empty field gives "", which keeps
  // positions intact: a divider still takes its place in the result.
  static QStringList valores(const QVariantList &itens, const char *campo = "valor") {
    QStringList r;
    for (const QVariant &i : itens) r << i.toMap().value(QString::fromLatin1(campo)).toString();
    return r;
  }

  // Declared before the model, so it is destroyed after it.
  GanchosDoTrilho g;
  std::unique_ptr<TrilhoDoApp> t;
  std::optional<Json> contaAtual;
  int naoLidas = 0;
  bool ligada = false, daCasa = false;
  QString resumo;
  // Hidden by default: both entries stay out of the rail until a test makes them visible.
  Presenca equipe, mensagens;
  // One log for the recording hooks, in call order. Comparing it whole also shows that nothing
  // else was asked.
  QStringList pedidos;
};

} // namespace

TEST_F(Trilho, DestinosNaOrdemComEquipeEMensagensSoQuandoVisiveis) {
  EXPECT_EQ(valores(t->destinos(), "destino"),
            (QStringList{"inicio", "biblioteca", "tarefas", "conexoes", "personalizar", "iaLocal"}));
  equipe = {true, 3};
  mensagens = {true, 100};
  naoLidas = 2;
  const QVariantList d = t->destinos();
  // The two optional entries come after the six fixed ones, at positions 6 and 7, which the checks
  // below index directly.
  EXPECT_EQ(valores(d, "destino").mid(6), (QStringList{"equipe", "mensagens"}));
  EXPECT_TRUE(d[0].toMap()[QStringLiteral("ponto")].toBool());
  EXPECT_TRUE(d[6].toMap()[QStringLiteral("ponto")].toBool());
  EXPECT_EQ(d[7].toMap()[QStringLiteral("contagem")].toString(), QStringLiteral("99+"));
  // "marca" carries the state's key, not the short label "DESL" that rotuloDaMarca gives for it.
  EXPECT_EQ(d[5].toMap()[QStringLiteral("marca")].toString(), QStringLiteral("desligado"));
  EXPECT_EQ(d[5].toMap()[QStringLiteral("dica")].toString(), QStringLiteral("IA local · Desligada"));
}

TEST_F(Trilho, AcoesChamamOHostEAsQueFaltamDizemQueNaoHa) {
  QSignalSpy barras(t.get(), &TrilhoDoApp::barra);
  t->acionar(QStringLiteral("biblioteca"));
  t->acionar(QStringLiteral("ajustes"));
  EXPECT_EQ(pedidos, (QStringList{"biblioteca", "ajustes"}));
  EXPECT_EQ(barras.count(), 0);
  t->acionar(QStringLiteral("tarefas"));  // left at its default
  // Fatal on purpose: the next line indexes the first signal, which must exist.
  ASSERT_EQ(barras.count(), 1);
  EXPECT_EQ(barras[0][0].toString(), kIndisponivel);
  // A key that names no destination is ignored in silence, so the bar's count stays at one.
  t->acionar(QStringLiteral("nao-existe"));
  EXPECT_EQ(barras.count(), 1);
}

TEST_F(Trilho, MenuDaContaNaOrdemESairSoPerguntaEDepoisSai) {
  // Local mode: "Conta", "modo local", no sign-out.
  QVariantList itens = t->itensDoMenuConta();
  EXPECT_EQ(valores(itens), (QStringList{"conta", "", "perfil", "uso", "ajustes", "ajuda"}));
  EXPECT_EQ(itens[0].toMap()[QStringLiteral("rotulo")].toString(), QStringLiteral("Conta"));
  EXPECT_EQ(itens[0].toMap()[QStringLiteral("segunda")].toString(), QStringLiteral("modo local"));
  EXPECT_EQ(itens[4].toMap()[QStringLiteral("atalho")].toString(), QStringLiteral("Ctrl+,"));

  contaAtual = conta(R"j({"name":"Ana Lima","plan":"pro_mensal","plan_label":"Pro"})j");
  ligada = true;
  resumo = QStringLiteral("42% restante");
  itens = t->itensDoMenuConta();
  // Signing in appends an item without a value and then "sair", so the positions of the earlier
  // items do not move.
  EXPECT_EQ(valores(itens), (QStringList{"conta", "", "perfil", "uso", "ajustes", "ajuda", "", "sair"}));
  EXPECT_EQ(itens[0].toMap()[QStringLiteral("rotulo")].toString(), QStringLiteral("Ana Lima"));
  EXPECT_EQ(itens[0].toMap()[QStringLiteral("segunda")].toString(), QStringLiteral("Pro"));
  EXPECT_EQ(itens[3].toMap()[QStringLiteral("segunda")].toString(), QStringLiteral("42% restante"));
  EXPECT_TRUE(itens[7].toMap()[QStringLiteral("perigo")].toBool());

  t->escolherNaConta(QStringLiteral("perfil"));
  t->escolherNaConta(QStringLiteral("uso"));
  t->escolherNaConta(QStringLiteral("ajustes"));
  EXPECT_EQ(pedidos, (QStringList{"perfil", "uso", "ajustes"}));

  QSignalSpy perguntas(t.get(), &TrilhoDoApp::perguntarSair);
  // Choosing "sair" emits the question and nothing more. The sign-out hook runs after
  // responderSair(true).
  t->escolherNaConta(QStringLiteral("sair"));
  EXPECT_EQ(perguntas.count(), 1);
  EXPECT_EQ(pedidos.size(), 3);  // only asked
  t->responderSair(false);       // "Ficar"
  EXPECT_FALSE(pedidos.contains(QStringLiteral("sair")));
  t->responderSair(true);
  // The sign-out is a coroutine, so the event loop is given up to two seconds to reach the hook.
  EXPECT_TRUE(QTest::qWaitFor([&] { return pedidos.contains(QStringLiteral("sair")); }, 2000));
}

TEST_F(Trilho, SeloDoPlanoLevaAoUsoEODoAdministradorAoMenuAdmin) {
  QSignalSpy barras(t.get(), &TrilhoDoApp::barra);
  EXPECT_FALSE(t->tocarNoSelo());  // no account, no badge: nothing happens
  EXPECT_TRUE(pedidos.isEmpty());

  contaAtual = conta(R"j({"name":"Ana","plan":"free"})j");
  EXPECT_EQ(t->selo(), QStringLiteral("grátis"));
  EXPECT_EQ(t->dicaDoSelo(), QStringLiteral("Plano atual: grátis"));
  // The result tells the caller whether to open the administrator's menu. For a plan badge it is
  // false, and the model has already called the usage action itself.
  EXPECT_FALSE(t->tocarNoSelo());
  EXPECT_EQ(pedidos, QStringList{"uso"});

  pedidos.clear();
  contaAtual = conta(R"j({"name":"Ana","role":"admin","plan":"max_mensal","shortcuts":[
      {"titulo":"Eventos","icone":"eventos","url":"https://e.exemplo.com"},
      {"titulo":"Perigoso","icone":"x","url":"javascript:alert(1)"}]})j");
  EXPECT_EQ(t->dicaDoSelo(), QStringLiteral("Administração · max_mensal"));
  EXPECT_TRUE(t->tocarNoSelo());
  EXPECT_TRUE(pedidos.isEmpty());  // never the usage action

  const QVariantList admin = t->itensDoMenuAdmin();
  EXPECT_EQ(valores(admin, "tipo"),
            (QStringList{"secao", "entrada", "entrada", "entrada", "divisor", "secao", "entrada"}));
  EXPECT_EQ(valores(admin, "titulo"),
            (QStringList{"ATALHOS", "VuDiv", "Eventos", "Perigoso", "", "Administração", "Visão geral"}));
  // The index counts entries and skips sections and dividers. "VuDiv" is row 1 but index 0, and
  // "Visão geral" is row 6 but index 3.
  t->escolherNoAdmin(0);
  t->escolherNoAdmin(1);
  EXPECT_EQ(pedidos, (QStringList{"url:https://adm.exemplo.com", "url:https://e.exemplo.com"}));
  // A shortcut that is not a web address never reaches the launcher.
  t->escolherNoAdmin(2);
  EXPECT_EQ(pedidos.size(), 2);
  ASSERT_EQ(barras.count(), 1);
  EXPECT_EQ(barras[0][0].toString(), QStringLiteral("Não consegui abrir este endereço."));

  // The administration screen is keyed by its untranslated title.
  Idioma::instance().aplicar(QStringLiteral("en"));
  EXPECT_EQ(valores(t->itensDoMenuAdmin(), "titulo")[5], QStringLiteral("Administration"));
  t->escolherNoAdmin(3);
  // The language lives in a process-wide instance, so it is set back to Portuguese for the tests
  // that follow.
  Idioma::instance().aplicar(QStringLiteral("pt"));
  EXPECT_EQ(pedidos.last(), QStringLiteral("tela:admin-Visão geral"));
}

TEST_F(Trilho, LauncherQueFalhaDizQueNaoAbriu) {
  g.abrirEndereco = [](const QUrl &) { return false; };
  // The model is rebuilt to take the failing launcher, and the spy is attached afterwards because
  // it watches one object. The address itself is acceptable, so the message can come only from the
  // launcher's false.
  t = std::make_unique<TrilhoDoApp>(g);
  QSignalSpy barras(t.get(), &TrilhoDoApp::barra);
  EXPECT_FALSE(t->abrirEndereco(QStringLiteral("https://exemplo.com")));
  ASSERT_EQ(barras.count(), 1);
  EXPECT_EQ(barras[0][0].toString(), QStringLiteral("Não consegui abrir este endereço."));
}

TEST_F(Trilho, MenuDaListaLocalComAvisosEFerramentasSoParaQuemNaoEhAdmin) {
  // Local mode: "Perfil", "modo local", no badge, "Uso" only with the
  // maker's provider.
  EXPECT_EQ(t->tituloDoMenuDaLista(), QStringLiteral("Perfil"));
  EXPECT_EQ(t->subtituloDoMenuDaLista(), QStringLiteral("modo local"));
  EXPECT_TRUE(t->selo().isEmpty());
  EXPECT_EQ(valores(t->itensDoMenuDaLista()),
            (QStringList{"perfil", "biblioteca", "habilidades", "avisos", "automacoes", "ajustes"}));
  daCasa = true;
  EXPECT_EQ(valores(t->itensDoMenuDaLista())[1], QStringLiteral("uso"));

  naoLidas = 12;
  // "uso" now sits at position 1, which moves "avisos" from 3 to 4 and "ajustes" from 5 to 6.
  QVariantList itens = t->itensDoMenuDaLista();
  EXPECT_EQ(itens[4].toMap()[QStringLiteral("icone")].toString(), QStringLiteral("sinoAtivo"));
  EXPECT_EQ(itens[4].toMap()[QStringLiteral("direita")].toString(), QStringLiteral("12"));
  EXPECT_EQ(itens[6].toMap()[QStringLiteral("direita")].toString(), QStringLiteral("Ctrl+,"));
  naoLidas = 0;
  itens = t->itensDoMenuDaLista();
  EXPECT_EQ(itens[4].toMap()[QStringLiteral("icone")].toString(), QStringLiteral("sino"));
  EXPECT_TRUE(itens[4].toMap()[QStringLiteral("direita")].toString().isEmpty());

  contaAtual = conta(R"j({"name":"Bia","papel":"gerente","plan":"pro_mensal","shortcuts":[
      {"titulo":"Clientes","descricao":"Carteira","icone":"cliente","url":"https://c.exemplo.com"}]})j");
  EXPECT_EQ(t->selo(), QStringLiteral("gerente"));
  EXPECT_EQ(t->corDoSelo(), QStringLiteral("#D97706"));
  // Someone who is not an administrator gets the account's own shortcuts, without the panel entry
  // that ferramentasAdmin puts first.
  EXPECT_EQ(valores(t->ferramentasDaLista(), "titulo"), QStringList{"Clientes"});
  t->abrirFerramentaDaLista(0);
  EXPECT_EQ(pedidos, QStringList{"url:https://c.exemplo.com"});
  contaAtual = conta(R"j({"name":"Bia","role":"admin","shortcuts":[{"titulo":"Clientes","url":"https://c.exemplo.com"}]})j");
  EXPECT_TRUE(t->ferramentasDaLista().isEmpty());
}

TEST_F(Trilho, EntradaDoMenuDaListaFechaAGavetaAbreEAtualizaAConta) {
  QSignalSpy fechar(t.get(), &TrilhoDoApp::fecharGaveta);
  QSignalSpy barras(t.get(), &TrilhoDoApp::barra);
  t->escolherNoMenuDaLista(QStringLiteral("ajustes"));
  EXPECT_EQ(fechar.count(), 1);
  // The entry's action is followed by two refreshes, unread count and then account, both
  // coroutines, hence the wait for three requests.
  EXPECT_TRUE(QTest::qWaitFor([&] { return pedidos.size() == 3; }, 2000));
  EXPECT_EQ(pedidos, (QStringList{"lista:ajustes", "naoLidas", "conta!"}));
  t->escolherNoMenuDaLista(QStringLiteral("habilidades"));  // not in this version
  EXPECT_EQ(fechar.count(), 2);
  ASSERT_EQ(barras.count(), 1);
  EXPECT_EQ(barras[0][0].toString(), kIndisponivel);
  // An unavailable entry still closes the drawer, but it triggers neither refresh: the log keeps
  // its three requests.
  EXPECT_EQ(pedidos.size(), 3);
}
