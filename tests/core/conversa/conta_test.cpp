// The account on this device against the account service's stand-in: the
// device id, sign-up, sign-in and the guest start, the owner switch and the
// sign-out, the loads' answers, usage and notices.
#include "com_estado.h"

#include "data/registros/presets.h"
#include "sync/enderecos.h"
#include "tools/servico/servico_da_conta.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace {

// Builds a real PNG in memory, so the avatar reader gets bytes that an image decoder accepts. The
// fill is needed because a new QImage holds uninitialised pixels.
QString pngDataUrl() {
  QImage img(2, 2, QImage::Format_RGB32);
  img.fill(Qt::red);
  QByteArray bytes;
  QBuffer b(&bytes);
  b.open(QIODevice::WriteOnly);
  img.save(&b, "PNG");
  return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// Fixture that runs the account flows against a local service. The house preset is shared by the
// whole process, so its addresses are pointed at the service before a state is created and put
// back at the end; otherwise later tests would inherit the address of a service that is gone.
class Conta : public ComEstado {
protected:
  void SetUp() override {
    ComEstado::SetUp();
    // The port is chosen at run time, and zero means that listening failed.
    ASSERT_NE(servico.ouvir(), 0);
    const Preset *casa = presetById(QStringLiteral("vexora"));
    baseAntes = casa->baseUrl;
    siteAntes = casa->keyUrl.value_or(QString());
    Preset::definirCasa(servico.baseUrl(), servico.raiz() + QStringLiteral("/conta"));
  }
  void TearDown() override {
    // The base teardown runs first, so the house addresses do not change while it is still
    // working.
    ComEstado::TearDown();
    Preset::definirCasa(baseAntes, siteAntes);
  }

  // Creates a state and runs its boot to the end, for tests that need the startup steps done
  // before they sign in.
  AppState &iniciado() {
    AppState &a = criar();
    rodar(a.boot());
    return a;
  }
  // The two empty arguments are the invitation code and the name, which the sign-up test fills in.
  // A failed sign-in throws out of this call.
  void entrar(AppState &a, const QString &email, const QString &senha = QStringLiteral("senha-boa-1")) {
    rodar(a.entrarNaConta(email, {}, {}, QStringLiteral("signin"), senha));
  }
  // Reads the raw file rather than asking the store, so a test sees what really reached the disk.
  QString arquivoDePreferencias() const {
    QFile f(store->caminhoDoArquivo());
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
  }

  ServicoDaConta servico;
  QString baseAntes, siteAntes;
};

} // namespace

TEST_F(Conta, IdDoAparelhoFeitoUmaVezGuardadoAparadoERefeitoQuandoEmBranco) {
  AppState &a = criar();
  // The spy has to exist before the first request, because a task may run and write as soon as it
  // is called.
  QSignalSpy gravacoes(store.get(), &Store::mudou);
  // Both requests start before either is waited for. They must share one id and one write; two
  // separate generations would leave one caller with an id that was never kept.
  auto primeira = a.garantirIdAparelho();
  auto segunda = a.garantirIdAparelho();
  const QString id = rodar(std::move(primeira));
  EXPECT_EQ(rodar(std::move(segunda)), id);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(id).hasMatch()) << id.toStdString();
  int escritas = 0;
  // The signal's first argument is the name of the preference that changed, so writes of other
  // preferences are left out of the count.
  for (const auto &g : gravacoes) escritas += g[0].toString() == u"id_aparelho";
  EXPECT_EQ(escritas, 1);
  EXPECT_EQ(rodar(a.garantirIdAparelho()), id);

  // Stored with spaces and a line break around it, the id must come back trimmed and equal to the
  // first one, not be replaced.
  rodar(store->setIdAparelho(QStringLiteral("  ") + id + QStringLiteral("\n")));
  EXPECT_EQ(rodar(a.garantirIdAparelho()), id);
  // Only blanks count as no id at all: a new one is made and stored.
  rodar(store->setIdAparelho(QStringLiteral("   ")));
  const QString novo = rodar(a.garantirIdAparelho());
  EXPECT_EQ(novo.size(), 64);
  EXPECT_NE(novo, id);
  EXPECT_EQ(store->idAparelho(), novo);
}

TEST(ContaRegras, AvatarSoDeImagemDentroDoTeto) {
  const QString png = pngDataUrl();
  EXPECT_FALSE(AppState::_lerAvatar(png).isEmpty());
  struct Caso {
    const char *nome;
    QString url;
  };
  // Each address breaks one condition, and each refusal is an empty result rather than an
  // exception.
  const QList<Caso> nulos{
      {"três bytes que não são imagem", QStringLiteral("data:image/png;base64,AAEC")},
      {"sem base64,", QStringLiteral("data:image/png,AAAA")},
      {"base64 quebrado", QStringLiteral("data:image/png;base64,@@@")},
      {"não é data:image", QStringLiteral("https://exemplo.test/a.png")},
      {"maior que 2 MiB", QStringLiteral("data:image/png;base64,") + QString((qsizetype(2) << 20) + 4, u'A')},
  };
  for (const Caso &c : nulos) EXPECT_TRUE(AppState::_lerAvatar(c.url).isEmpty()) << c.nome;
}

TEST(ContaRegras, RetratoLocalSoDaContaDoDonoEPaginasDaPrimeiraSincronia) {
  const Json bom = *json::ler(std::string(R"({"id":"u1","email":"ana@exemplo.test","name":"Ana"})"));
  // The owner differs from the copy in case and outer spaces, and still matches.
  const auto a = AppState::contaDoRetratoLocal(QStringLiteral(" Ana@Exemplo.test "), bom, true);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->name, QStringLiteral("Ana"));
  // With no owner recorded, the last argument decides: true accepts the copy and false refuses it.
  EXPECT_TRUE(AppState::contaDoRetratoLocal({}, bom, true));
  EXPECT_FALSE(AppState::contaDoRetratoLocal({}, bom, false));
  EXPECT_FALSE(AppState::contaDoRetratoLocal(QStringLiteral("outra@exemplo.test"), bom, true));
  // A guest owner never takes over an account's copy.
  EXPECT_FALSE(AppState::contaDoRetratoLocal(QStringLiteral("abc@convidado.vexora.local"), bom, true));
  // A blank id, a list in place of an object and a usage of the wrong type each make the whole
  // copy unusable; nothing is half read.
  EXPECT_FALSE(AppState::contaDoRetratoLocal({}, *json::ler(std::string(R"({"id":" ","email":"a@b.c"})")), true));
  EXPECT_FALSE(AppState::contaDoRetratoLocal({}, *json::ler(std::string(R"([1,2])")), true));
  EXPECT_FALSE(AppState::contaDoRetratoLocal({}, *json::ler(std::string(R"({"id":"u1","email":"a@b.c","usage":[]})")), true));

  // Fifty items fill a page, rounded up and capped at 100: 51 gives 2, 4999 gives 100, and 100000
  // would need 2000 but stays at 100. Zero is the exception and gives 2, more than the single page
  // for one item.
  const QList<std::pair<qint64, int>> paginas{{0, 2}, {1, 1}, {50, 1}, {51, 2}, {4999, 100}, {100000, 100}};
  for (const auto &[n, p] : paginas) EXPECT_EQ(AppState::paginasParaSincronizarConta(n), p) << n;
}

TEST_F(Conta, AdministradorPeloPapelEmQualquerCaixaOuPeloPlanoExato) {
  AppState &a = criar();
  EXPECT_FALSE(a.souAdmin());
  EXPECT_EQ(a.idDaContaAtual(), QString());
  // The role is compared without regard to case, the plan exactly: a role of Admin grants the
  // right, a plan of Admin does not.
  const QList<std::tuple<const char *, const char *, bool>> casos{
      {"Admin", "free", true}, {"user", "Admin", false}, {"user", "admin", true}, {"user", "pro", false}};
  for (const auto &[papel, plano, admin] : casos) {
    QbAccount c;
    c.id = QStringLiteral("u1");
    c.role = QString::fromUtf8(papel);
    c.plan = QString::fromUtf8(plano);
    a.conta = c;
    EXPECT_EQ(a.souAdmin(), admin) << papel << " " << plano;
  }
  EXPECT_EQ(a.idDaContaAtual(), QStringLiteral("u1"));
}

// A new person: sign-up with a name, the account loaded and its copy kept,
// the device registered once a timer; the password is nowhere on disk.
TEST_F(Conta, CriarContaCarregaAContaERegistraOAparelho) {
  AppState &a = iniciado();
  // The outer spaces belong to the password and must reach the service untouched, while the
  // address, the code and the name are trimmed.
  const QString senha = QStringLiteral("  senha com espaços 9 ");
  rodar(a.entrarNaConta(QStringLiteral(" ana@exemplo.test "), QStringLiteral(" CONVITE1 "), QStringLiteral(" Ana Lima "),
                        QStringLiteral("signup"), senha));
  const auto pedidos = servico.pedidosDe(QStringLiteral("POST /v1/qb/auth/signup"));
  // Fatal on purpose of the next line: pedidos[0] would be out of range if no request had arrived.
  ASSERT_EQ(pedidos.size(), 1);
  const QJsonObject corpo = pedidos[0].json();
  EXPECT_EQ(corpo.value(QStringLiteral("email")).toString(), QStringLiteral("ana@exemplo.test"));
  EXPECT_EQ(corpo.value(QStringLiteral("password")).toString(), senha);
  EXPECT_EQ(corpo.value(QStringLiteral("name")).toString(), QStringLiteral("Ana Lima"));
  EXPECT_EQ(corpo.value(QStringLiteral("indicacao")).toString(), QStringLiteral("CONVITE1"));

  ASSERT_TRUE(a.conta);
  EXPECT_EQ(a.conta->email, QStringLiteral("ana@exemplo.test"));
  EXPECT_EQ(a.conta->name, QStringLiteral("Ana Lima"));
  EXPECT_FALSE(a.carregandoConta);
  EXPECT_EQ(a.contaDasConversas(), QStringLiteral("ana@exemplo.test"));
  const auto sync = a.syncProvider();
  ASSERT_TRUE(sync);
  // Signing in links the house profile, makes it the active one and keeps the service's key under
  // that profile's id.
  EXPECT_EQ(sync->presetId, QStringLiteral("vexora"));
  EXPECT_FALSE(sync->guestAccess);
  EXPECT_EQ(store->activeProviderId(), sync->id);
  const QString chave = servico.chaveDe(QStringLiteral("ana@exemplo.test"));
  EXPECT_EQ(rodar(a.keyOf(sync->id)), chave);
  ASSERT_TRUE(store->retratoConta());
  EXPECT_EQ(json::str(*store->retratoConta(), "email"), QStringLiteral("ana@exemplo.test"));

  // The registration runs after the sign-in without being waited for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico.sessoes(chave).size() == 1; }, 5000));
  EXPECT_EQ(servico.sessoes(chave)[0].toObject().value(QStringLiteral("aparelho_id")).toString(), store->idAparelho());
  EXPECT_TRUE(a.registroPeriodicoLigado());
  // Registering again by hand must not start a second timer, so the live repeating timers of 45000
  // are counted and must still be one.
  rodar(a.registrarAparelho(false));
  int de45s = 0;
  for (const auto &e : relogio.entradas) de45s += e->vivo && e->repetir && e->intervalo == 45000;
  EXPECT_EQ(de45s, 1);
  // Every 45 s the session is registered again.
  servico.limparPedidos();
  // The clock is simulated, so the timer fires at once; the request it sends is real network
  // traffic and has to be waited for.
  relogio.avancar(45000);
  EXPECT_TRUE(QTest::qWaitFor([&] { return servico.pedidosDe(QStringLiteral("POST /v1/qb/sessoes")).size() == 1; }, 5000));

  // The trimmed text is searched for, because it would be found whether a leak had kept the outer
  // spaces or dropped them.
  EXPECT_FALSE(arquivoDePreferencias().contains(senha.trimmed()));
  EXPECT_FALSE(lerLog().contains(senha.trimmed()));
}

TEST_F(Conta, ConvidadoTemSuasConversasAdotadasPelaPrimeiraContaEUmaSegundaContaApagaAPrimeira) {
  AppState &a = iniciado();
  rodar(a.comecarComoConvidado());
  const QString convidado = a.contaDasConversas();
  // The guest's owner name is derived from the device id, so it stays the same for as long as that
  // id is kept.
  EXPECT_EQ(convidado, store->idAparelho() + AppState::kSufixoDoConvidado);
  ASSERT_TRUE(a.provedorDaCasa());
  EXPECT_TRUE(a.provedorDaCasa()->guestAccess);
  // A guest has a house profile but no account to synchronise with.
  EXPECT_FALSE(a.syncProvider());
  EXPECT_FALSE(a.conta);

  Conversation c = conversa(QStringLiteral("do-convidado"));
  c.conta = convidado;
  // Made to look already synchronised, so the test can see the adoption undo that.
  c.remoteId = QStringLiteral("remota-1");
  c.syncState = QStringLiteral("synced");
  rodar(db->upsertConversation(c));

  servico.criarConta(QStringLiteral("ana@exemplo.test"), QStringLiteral("senha-boa-1"), QStringLiteral("Ana"));
  servico.criarConta(QStringLiteral("bia@exemplo.test"), QStringLiteral("senha-boa-1"), QStringLiteral("Bia"));
  entrar(a, QStringLiteral("Ana@Exemplo.test"));
  ASSERT_TRUE(a.conta);
  const auto adotada = rodar(db->getConversation(QStringLiteral("do-convidado")));
  ASSERT_TRUE(adotada);
  // The address was typed with capitals, and the conversation is stored under its lower-case form.
  // The remote id from the guest's time is dropped and the state returns to local.
  EXPECT_EQ(adotada->conta, QStringLiteral("ana@exemplo.test"));
  EXPECT_FALSE(adotada->remoteId);
  EXPECT_EQ(adotada->syncState, QStringLiteral("local"));

  rodar(store->setProjetos(QStringLiteral("[\"proj-da-ana\"]")));
  rodar(store->gravar(QStringLiteral("pastas_zade"), Json::array({"pasta-da-ana"})));
  // Bia enters with no sign-out in between, so the sign-in itself has to notice the change of
  // owner and clear what Ana left in the preferences.
  entrar(a, QStringLiteral("bia@exemplo.test"));
  EXPECT_EQ(a.conta->email, QStringLiteral("bia@exemplo.test"));
  EXPECT_FALSE(store->projetos());
  EXPECT_FALSE(store->lerTexto(QStringLiteral("pastas_zade")));
  // Adoption applies to a guest's conversations only; those of another account are not handed on.
  EXPECT_TRUE(rodar(db->listConversationsDaConta(QStringLiteral("bia@exemplo.test"))).isEmpty());
  // Ana's conversation waits in the database for her.
  EXPECT_EQ(rodar(db->listConversationsDaConta(QStringLiteral("ana@exemplo.test"))).size(), 1);
}

TEST_F(Conta, SairVoltaAConvidadoApagandoAsPreferenciasDaConta) {
  AppState &a = iniciado();
  servico.criarConta(QStringLiteral("ana@exemplo.test"), QStringLiteral("senha-boa-1"), QStringLiteral("Ana"));
  entrar(a, QStringLiteral("ana@exemplo.test"));
  ASSERT_TRUE(a.conta);
  rodar(store->setProjetos(QStringLiteral("[\"proj-da-ana\"]")));
  // Signing out ends in a new guest start, so a house profile exists afterwards, now with guest
  // access.
  rodar(a.sairDaConta());
  EXPECT_FALSE(a.saindoDaConta);
  EXPECT_FALSE(a.conta);
  EXPECT_FALSE(a.syncProvider());
  ASSERT_TRUE(a.provedorDaCasa());
  EXPECT_TRUE(a.provedorDaCasa()->guestAccess);
  EXPECT_TRUE(AppState::ehConvidado(a.contaDasConversas()));
  EXPECT_FALSE(store->projetos());
  EXPECT_FALSE(store->retratoConta());

  // Offline, the sign-out still ends in a state: none.
  entrar(a, QStringLiteral("ana@exemplo.test"));
  ASSERT_TRUE(a.syncProvider());
  // With this route failing, no guest can be started, yet the account must still be unlinked.
  servico.roteirizar(QStringLiteral("POST /v1/qb/auth/dispositivo"), ServicoDaConta::Resposta::de(500).repetida(-1));
  rodar(a.sairDaConta());
  EXPECT_FALSE(a.syncProvider());
  EXPECT_FALSE(a.conta);
}

// The vault refuses the account's key: the profile list stays as it was
// and the person reads why.
TEST_F(Conta, CofreQueRecusaAChaveDeixaOsPerfisComoEramEDizPorQue) {
  AppState &a = iniciado();
  // Starting as a guest puts a profile in the list, so the comparison below has something that
  // could be lost.
  rodar(a.comecarComoConvidado());
  const QList<ProviderProfile> antes = a.providers;
  servico.criarConta(QStringLiteral("ana@exemplo.test"), QStringLiteral("senha-boa-1"));
  cofre->recusarGravacoes = true;
  // Caught by hand instead of with EXPECT_THROW because the message shown to the person is checked
  // too.
  try {
    entrar(a, QStringLiteral("ana@exemplo.test"));
    ADD_FAILURE() << "entrou sem a chave guardada";
  } catch (const LlmException &e) {
    EXPECT_EQ(e.mensagem, QStringLiteral("O cofre de senhas do sistema não respondeu — a chave não foi guardada."));
  }
  // Both the list in memory and the stored one are compared, since a change to either alone would
  // put them out of step.
  EXPECT_EQ(a.providers, antes);
  EXPECT_EQ(store->loadProviders(), antes);
  EXPECT_FALSE(a.syncProvider());
  EXPECT_FALSE(a.conta);
}

TEST_F(Conta, SessaoSemChaveNaoEntraESemUsuarioMantemODono) {
  AppState &a = iniciado();
  // The answer is a 200 with a user but an empty key. Without a key there is no session, so
  // nothing may be stored and no owner set.
  servico.roteirizar(QStringLiteral("POST /v1/qb/auth/signin"),
                     ServicoDaConta::Resposta::de(200, R"({"api_key":"","user":{"id":"u","email":"a@b.cd"}})"));
  EXPECT_THROW(entrar(a, QStringLiteral("a@b.cd")), LlmException);
  EXPECT_TRUE(a.providers.isEmpty());
  EXPECT_TRUE(a.contaDasConversas().isEmpty());
}

// Started again with the key refused: the capability review unlinks the
// profile before the restore, and the account shown from its copy goes with
// it (and the copy), the house profile staying in the list.
TEST_F(Conta, ChaveRecusadaNaRevisaoDoArranqueLevaAContaESuaCopia) {
  AppState &a = iniciado();
  servico.criarConta(QStringLiteral("ana@exemplo.test"), QStringLiteral("senha-boa-1"), QStringLiteral("Ana"));
  entrar(a, QStringLiteral("ana@exemplo.test"));
  ASSERT_TRUE(a.conta);
  ASSERT_TRUE(store->retratoConta());
  // A second state over the same store plays the next start of the application. Its probe reports
  // the key as refused, whatever the service would say.
  Vizinhos v;
  v.conta.sondarConta = [](ProviderProfile, QString) -> QCoro::Task<regras::Disponibilidade> {
    co_return regras::Disponibilidade::recusada;
  };
  // Uses the real reader, so the new state can first show the account from its stored copy, which
  // the refusal then has to remove.
  v.conta.contaDoRetratoLocal = &AppState::contaDoRetratoLocal;
  AppState &b = criar(std::move(v));
  rodar(b.boot());
  // Part of this work goes on after boot returns, so the three conditions are waited for together.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !b.syncProvider() && !b.conta && !b.carregandoConta; }, 5000))
      << (b.conta ? b.conta->name.toStdString() : std::string());
  EXPECT_FALSE(store->retratoConta());
  EXPECT_TRUE(b.avatarDaConta.isEmpty());
  EXPECT_TRUE(b.provedorDaCasa());
}

// Loads: a refused key drops the account and its copy but keeps the
// profile; a server failure or an answer that does not parse keeps the
// loaded account; a load overtaken by a sign-out applies nothing.
TEST_F(Conta, CargaDaContaDianteDasRespostasDoServico) {
  AppState &a = iniciado();
  servico.criarConta(QStringLiteral("ana@exemplo.test"), QStringLiteral("senha-boa-1"), QStringLiteral("Ana"));
  entrar(a, QStringLiteral("ana@exemplo.test"));
  ASSERT_TRUE(a.conta);

  servico.roteirizar(QStringLiteral("GET /v1/qb/me"), ServicoDaConta::Resposta::de(500));
  // True although the request failed: the result tells whether an account stands, not whether the
  // service answered well.
  EXPECT_TRUE(rodar(a.carregarConta(true)));
  // The usage has the wrong type, so the whole answer is thrown away; neither its id nor its
  // address may replace Ana's.
  servico.roteirizar(QStringLiteral("GET /v1/qb/me"),
                     ServicoDaConta::Resposta::de(200, R"({"id":"u9","email":"x@y.zz","usage":[1]})"));
  ASSERT_TRUE(rodar(a.carregarConta(true)));
  EXPECT_EQ(a.conta->email, QStringLiteral("ana@exemplo.test"));
  EXPECT_FALSE(a.carregandoConta);

  // A name with bidirectional and control characters and a huge plan label
  // stay plain data.
  servico.roteirizar(QStringLiteral("GET /v1/qb/me"),
                     ServicoDaConta::Resposta::de(200, QJsonDocument(QJsonObject{
                                                           {QStringLiteral("id"), QStringLiteral("u1")},
                                                           {QStringLiteral("email"), QStringLiteral("ana@exemplo.test")},
                                                           {QStringLiteral("name"), QStringLiteral("An\u202Ea\u0007")},
                                                           {QStringLiteral("plan_label"), QString(5000, u'P')},
                                                           {QStringLiteral("avatar_url"), QStringLiteral("data:image/png;base64,AAEC")}})
                                                           .toJson()));
  ASSERT_TRUE(rodar(a.carregarConta(true)));
  EXPECT_EQ(a.conta->name, QStringLiteral("An\u202Ea\u0007"));
  EXPECT_EQ(a.conta->planLabel.size(), 5000);
  // An avatar that does not decode leaves the picture empty and does not fail the load.
  EXPECT_TRUE(a.avatarDaConta.isEmpty());

  servico.roteirizar(QStringLiteral("GET /v1/qb/me"), ServicoDaConta::Resposta::de(401));
  EXPECT_FALSE(rodar(a.carregarConta(true)));
  EXPECT_FALSE(store->retratoConta());
  EXPECT_TRUE(a.syncProvider());

  // The answer of a load the sign-out overtook is dropped.
  rodar(a.carregarConta(true));
  ASSERT_TRUE(a.conta);
  servico.roteirizar(QStringLiteral("GET /v1/qb/me"), ServicoDaConta::Resposta::propria().atrasada(300));
  // The load has to be under way before the sign-out starts, and its answer is held back so that
  // it arrives afterwards. Applied then, it would bring back the account the person had just left.
  auto carga = a.carregarConta(true);
  rodar(a.sairDaConta());
  EXPECT_FALSE(rodar(std::move(carga)));
  EXPECT_FALSE(a.conta);
  EXPECT_FALSE(store->retratoConta());
}

TEST_F(Conta, RotuloDeUsoENaoLidasDasRespostasDoServico) {
  AppState &a = iniciado();
  EXPECT_FALSE(a.rotuloDeUso);
  const QString chave =
      servico.criarConta(QStringLiteral("ana@exemplo.test"), QStringLiteral("senha-boa-1"), QStringLiteral("Ana"));
  entrar(a, QStringLiteral("ana@exemplo.test"));
  // The load's own refresh has had its answer.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    // A status other than zero means the request was answered. Waiting for it keeps this earlier
    // refresh from taking the first scripted answer below.
    return !servico.pedidosDe(QStringLiteral("GET /v1/qb/usage")).isEmpty() &&
           servico.pedidosDe(QStringLiteral("GET /v1/qb/usage")).last().status != 0;
  }, 5000));
  QList<InformacoesDaBandeja> bandeja;
  a.vizinhos.shell.mostrarNaBandeja = [&](InformacoesDaBandeja i) { bandeja << i; };
  // The label is the share left: 50 of 200 used gives 75%, and 250 of 200 stops at 0% instead of
  // going negative. A limit of zero means no limit, and ilimitado wins over a limit of 10. The
  // order matters, because the last case expects the label of the one before it.
  const QList<std::pair<QByteArray, std::optional<QString>>> casos{
      {R"({"hoje":{"tokens":50,"limite_tokens":200}})", QStringLiteral("75% restante")},
      {R"({"hoje":{"tokens":250,"limite_tokens":200}})", QStringLiteral("0% restante")},
      {R"({"hoje":{"tokens":5,"limite_tokens":0}})", QStringLiteral("sem limite")},
      {R"({"ilimitado":true,"hoje":{"tokens":5,"limite_tokens":10}})", QStringLiteral("sem limite")},
      // A count as text is no usage: the label stays.
      {R"({"hoje":{"tokens":"5","limite_tokens":10}})", QStringLiteral("sem limite")},
  };
  for (const auto &[corpo, rotulo] : casos) {
    servico.roteirizar(QStringLiteral("GET /v1/qb/usage"), ServicoDaConta::Resposta::de(200, corpo));
    // Forced, since otherwise these calls in quick succession would be skipped by the minimum
    // interval.
    rodar(a.atualizarBandeja(true));
    EXPECT_EQ(a.rotuloDeUso, rotulo) << corpo.constData();
  }
  ASSERT_FALSE(bandeja.isEmpty());
  EXPECT_TRUE(bandeja.last().conta.contains(QStringLiteral("Ana"))) << bandeja.last().conta.toStdString();
  // Unforced within 120 s: no query.
  servico.limparPedidos();
  rodar(a.atualizarBandeja(false));
  EXPECT_TRUE(servico.pedidosDe(QStringLiteral("GET /v1/qb/usage")).isEmpty());

  servico.avisar(chave, QStringLiteral("Oi"), QStringLiteral("Um aviso"));
  rodar(a.atualizarNaoLidas());
  EXPECT_EQ(a.naoLidas, 1);
  // The answer is held for the notices page; a failed read keeps it.
  ASSERT_TRUE(a.avisosGuardados());
  EXPECT_EQ(a.avisosGuardados()->at("data").size(), 1u);
  // A negative count is read as zero.
  servico.roteirizar(QStringLiteral("GET /v1/qb/inbox"), ServicoDaConta::Resposta::de(200, R"({"nao_lidas":-3})"));
  rodar(a.atualizarNaoLidas());
  EXPECT_EQ(a.naoLidas, 0);
  servico.roteirizar(QStringLiteral("GET /v1/qb/inbox"), ServicoDaConta::Resposta::de(500));
  // Set by hand to a value the service never gave, so keeping it proves that a failed read changes
  // nothing.
  a.naoLidas = 4;
  rodar(a.atualizarNaoLidas());
  EXPECT_EQ(a.naoLidas, 4);
  EXPECT_TRUE(a.avisosGuardados());
  // Another account on the same profile sees none of Ana's notices.
  servico.criarConta(QStringLiteral("bia@exemplo.test"), QStringLiteral("senha-boa-1"), QStringLiteral("Bia"));
  // The held notices are dropped at the switch itself, before Bia's own are read.
  entrar(a, QStringLiteral("bia@exemplo.test"));
  EXPECT_FALSE(a.avisosGuardados());
  rodar(a.atualizarNaoLidas());
  ASSERT_TRUE(a.avisosGuardados());
  EXPECT_EQ(a.avisosGuardados()->at("data").size(), 0u);

  // The earlier callback writes to a local list that dies with this test, so it is replaced before
  // the sign-out triggers more updates.
  a.vizinhos.shell.mostrarNaBandeja = [](InformacoesDaBandeja) {};
  rodar(a.sairDaConta());
  EXPECT_FALSE(a.avisosGuardados());
  const int antes = avisos;
  a.naoLidas = 4;
  rodar(a.atualizarNaoLidas());
  // With no account the count goes to zero without a request being needed, and the avisos counter
  // does not move.
  EXPECT_EQ(a.naoLidas, 0);
  EXPECT_EQ(avisos, antes);
}

TEST_F(Conta, SemContatoPelaFalhaDeRedeOuPeloTempoRealCalado) {
  AppState &a = iniciado();
  EXPECT_FALSE(a.semContato());
  a.marcarFalhaDeRede();
  EXPECT_TRUE(a.semContato());
  const int antes = avisos;
  a.marcarRedeOk();
  EXPECT_FALSE(a.semContato());
  a.marcarRedeOk();
  // Only the change from failing to working is announced; the second call finds nothing to change.
  EXPECT_EQ(avisos, antes + 1);

  servico.criarConta(QStringLiteral("ana@exemplo.test"), QStringLiteral("senha-boa-1"));
  entrar(a, QStringLiteral("ana@exemplo.test"));
  // The requests have just succeeded, but with an account the silent real-time channel alone
  // counts as no contact. Connecting it, or turning it off in the preferences, ends that.
  EXPECT_TRUE(a.semContato());
  a.tempoRealConectado = true;
  EXPECT_FALSE(a.semContato());
  a.tempoRealConectado = false;
  rodar(store->setTempoReal(false));
  EXPECT_FALSE(a.semContato());
}
