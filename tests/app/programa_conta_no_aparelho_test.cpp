// The account on this device in the shipped program, against the account
// service's stand-in run as its own process (so that a test can stop it,
// resume it, and start it again empty on the same port), read and driven
// as a screen reader user does.
#include "conta_no_aparelho.h"

// A person signs in from the welcome screen (a wrong password and the
// forgotten-password dialog on the way) and leaves. Started again with the
// service stopped, the rail's menu names the account from its offline copy
// at once; once the service resumes, the account it loads (renamed
// meanwhile) replaces the copy. Started once more against a service that no
// longer knows the key, the account and its copy are dropped, while the
// house profile stays (unlinked). The open menu is saved in light and
// dark.
TEST_F(ContaNoAparelho, ReinicioComOServicoParadoRetomadoEAChaveRecusada) {
  auto servico = std::make_unique<ServicoLocal>(
      raiz.filePath(QStringLiteral("servico")),
      QStringList{QStringLiteral("--porta"), QStringLiteral("0"), QStringLiteral("--conta"),
                  kEmail + u':' + kSenha + QStringLiteral(":Ana")});
  const QString base = servico->base();
  ASSERT_FALSE(base.isEmpty()) << servico->console.toStdString();
  const QString chave = servico->chaveDe(kEmail);
  ASSERT_FALSE(chave.isEmpty()) << servico->console.toStdString();
  BarramentoAcessivel a11y;
  ASSERT_TRUE(a11y.pronto);
  ASSERT_TRUE(a11y.abrirCofre(raiz.filePath(QStringLiteral("cofre"))));

  auto p = abrir(raiz.path(), a11y, base);
  ASSERT_TRUE(p);
  QString lido = ler(a11y, *p, {QStringLiteral("entrar"), kEmail, kSenha, QStringLiteral("Ana")});
  ASSERT_TRUE(lido.contains(QStringLiteral("entrar: ok"))) << lido.toStdString() << p->saida.toStdString();
  EXPECT_TRUE(servico->console.contains(QStringLiteral("POST /v1/qb/senha/esqueci"))) << servico->console.toStdString();
  lido = ler(a11y, *p, {QStringLiteral("menu"), QStringLiteral("Ana")});
  ASSERT_TRUE(lido.contains(QStringLiteral("menu: ok"))) << lido.toStdString();
  EXPECT_FALSE(capturarTela(QStringLiteral("conta_menu_do_trilho_claro.png")).isNull());
  fechar(p);
  ASSERT_EQ(valor(preferencias(raiz.path()), QStringLiteral("retrato_conta")).toObject().value(QStringLiteral("name")).toString(),
            QStringLiteral("Ana"));

  // Renamed on another device meanwhile; this one next opens dark.
  ASSERT_FALSE(pedir(QStringLiteral("POST"), base + QStringLiteral("/qb/me"), chave,
                     {{QStringLiteral("nome"), QStringLiteral("Ana Nova")}}).isEmpty());
  ASSERT_TRUE(gravarPreferencia(raiz.path(), QStringLiteral("theme"), QStringLiteral("dark")));

  servico->parar();
  p = abrir(raiz.path(), a11y, base);
  lido = ler(a11y, *p, {QStringLiteral("menu"), QStringLiteral("Ana"), QStringLiteral("10")});
  EXPECT_TRUE(lido.contains(QStringLiteral("menu: ok"))) << lido.toStdString() << p->saida.toStdString();
  EXPECT_FALSE(capturarTela(QStringLiteral("conta_menu_do_trilho_escuro.png")).isNull());
  // Nothing answered while the service was stopped.
  EXPECT_FALSE(p->saida.contains(QStringLiteral("não carreguei a conta"))) << p->saida.toStdString();
  servico->continuar();
  lido = ler(a11y, *p, {QStringLiteral("menu"), QStringLiteral("Ana Nova"), QStringLiteral("40")});
  EXPECT_TRUE(lido.contains(QStringLiteral("menu: ok"))) << lido.toStdString() << p->saida.toStdString();
  fechar(p);
  EXPECT_EQ(valor(preferencias(raiz.path()), QStringLiteral("retrato_conta")).toObject().value(QStringLiteral("name")).toString(),
            QStringLiteral("Ana Nova"));

  // The same address, a service that never saw the key: 401.
  const QString porta = servico->porta();
  servico->encerrar();
  servico = std::make_unique<ServicoLocal>(raiz.filePath(QStringLiteral("servico-vazio")),
                                           QStringList{QStringLiteral("--porta"), porta});
  ASSERT_EQ(servico->base(), base) << servico->console.toStdString();
  p = abrir(raiz.path(), a11y, base);
  lido = ler(a11y, *p, {QStringLiteral("sem-conta"), QStringLiteral("Ana"), QStringLiteral("40")});
  EXPECT_TRUE(lido.contains(QStringLiteral("sem-conta: ok"))) << lido.toStdString() << p->saida.toStdString();
  EXPECT_TRUE(servico->console.contains(QStringLiteral("GET /v1/qb/me 401"))) << servico->console.toStdString();
  fechar(p);
  const QJsonObject prefs = preferencias(raiz.path());
  EXPECT_FALSE(prefs.contains(QStringLiteral("retrato_conta")));
  // The house profile stays, no longer linked to an account.
  const QJsonArray perfis = valor(prefs, QStringLiteral("providers")).toArray();
  ASSERT_EQ(perfis.size(), 1) << QJsonDocument(prefs).toJson().toStdString();
  EXPECT_EQ(perfis[0].toObject().value(QStringLiteral("preset_id")).toString(), QStringLiteral("vexora"));
  EXPECT_FALSE(perfis[0].toObject().value(QStringLiteral("qb_sync")).toBool());
}

// Two profiles of the program, each with its own folders (one desktop
// session, so one vault), sign into one account: the devices page of the first lists both of them and
// the account's phone, this one marked.
TEST_F(ContaNoAparelho, SegundoPerfilNaMesmaContaApareceNosAparelhos) {
  ServicoLocal servico(raiz.filePath(QStringLiteral("servico")),
                       {QStringLiteral("--porta"), QStringLiteral("0"), QStringLiteral("--conta"),
                        kEmail + u':' + kSenha + QStringLiteral(":Ana")});
  const QString base = servico.base();
  ASSERT_FALSE(base.isEmpty()) << servico.console.toStdString();
  const QString chave = servico.chaveDe(kEmail);
  BarramentoAcessivel a11y;
  ASSERT_TRUE(a11y.pronto);
  ASSERT_TRUE(a11y.abrirCofre(raiz.filePath(QStringLiteral("cofre"))));
  const QString outro = raiz.filePath(QStringLiteral("segundo"));
  prepararPerfil(outro);

  auto a = abrir(raiz.path(), a11y, base);
  QString lido = ler(a11y, *a, {QStringLiteral("entrar"), kEmail, kSenha, QStringLiteral("Ana")});
  ASSERT_TRUE(lido.contains(QStringLiteral("entrar: ok"))) << lido.toStdString() << a->saida.toStdString();
  auto b = abrir(outro, a11y, base);
  lido = ler(a11y, *b, {QStringLiteral("entrar"), kEmail, kSenha, QStringLiteral("Ana")});
  ASSERT_TRUE(lido.contains(QStringLiteral("entrar: ok"))) << lido.toStdString() << b->saida.toStdString();
  // Each registers its session after its sign-in: the phone and two here.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const QJsonDocument d = QJsonDocument::fromJson(pedir(QStringLiteral("GET"), base + QStringLiteral("/qb/sessoes"), chave));
    return d.object().value(QStringLiteral("data")).toArray().size() == 3;
  }, 30000)) << a->saida.toStdString() << b->saida.toStdString();
  lido = ler(a11y, *a, {QStringLiteral("aparelhos"), QStringLiteral("3")});
  EXPECT_TRUE(lido.contains(QStringLiteral("aparelhos: ok"))) << lido.toStdString() << a->saida.toStdString();
  EXPECT_FALSE(capturarTela(QStringLiteral("conta_aparelhos_dois_perfis.png")).isNull());
}

// "Começar a conversar" as a guest chats with the service's house model;
// past the guest's daily answers the next answer shows the service's
// sentence, and again after a restart.
TEST_F(ContaNoAparelho, ConvidadoConversaComACasaAteOLimite) {
  ServicoLocal servico(raiz.filePath(QStringLiteral("servico")),
                       {QStringLiteral("--porta"), QStringLiteral("0"), QStringLiteral("--limite-do-convidado"),
                        QStringLiteral("1")});
  const QString base = servico.base();
  ASSERT_FALSE(base.isEmpty()) << servico.console.toStdString();
  BarramentoAcessivel a11y;
  ASSERT_TRUE(a11y.pronto);
  ASSERT_TRUE(a11y.abrirCofre(raiz.filePath(QStringLiteral("cofre"))));
  const QString recusa = QStringLiteral("Você usou as 1 respostas de hoje sem conta. Crie uma conta para continuar.");
  auto p = abrir(raiz.path(), a11y, base);
  QString lido = ler(a11y, *p, {QStringLiteral("convidado"),
                                QStringLiteral("Certo! Esta é a resposta do serviço local da Vexora."), recusa});
  EXPECT_TRUE(lido.contains(QStringLiteral("convidado: ok"))) << lido.toStdString() << p->saida.toStdString()
                                                              << servico.console.toStdString();
  EXPECT_TRUE(servico.console.contains(QStringLiteral("POST /v1/chat/completions 429"))) << servico.console.toStdString();
  EXPECT_FALSE(capturarTela(QStringLiteral("conta_convidado_no_limite.png")).isNull());
  // Started again, the start-up's probe of the guest's key keeps it a
  // guest: the house still answers it, with the same day's refusal.
  fechar(p);
  p = abrir(raiz.path(), a11y, base);
  lido = ler(a11y, *p, {QStringLiteral("de-novo"), recusa});
  EXPECT_TRUE(lido.contains(QStringLiteral("de-novo: ok"))) << lido.toStdString() << p->saida.toStdString()
                                                            << servico.console.toStdString();
  EXPECT_TRUE(servico.console.contains(QStringLiteral("GET /v1/qb/me 403"))) << servico.console.toStdString();
}

// With the account loaded, a house turn whose model calls the web search
// tool searches through the service ("/qb/search"), and the answer cites
// the service's first result.
TEST_F(ContaNoAparelho, PesquisaDaCasaComAContaCarregada) {
  ServicoLocal servico(raiz.filePath(QStringLiteral("servico")),
                       {QStringLiteral("--porta"), QStringLiteral("0"), QStringLiteral("--conta"),
                        kEmail + u':' + kSenha + QStringLiteral(":Ana")});
  const QString base = servico.base();
  ASSERT_FALSE(base.isEmpty()) << servico.console.toStdString();
  BarramentoAcessivel a11y;
  ASSERT_TRUE(a11y.pronto);
  ASSERT_TRUE(a11y.abrirCofre(raiz.filePath(QStringLiteral("cofre"))));
  auto p = abrir(raiz.path(), a11y, base);
  QString lido = ler(a11y, *p, {QStringLiteral("entrar"), kEmail, kSenha, QStringLiteral("Ana")});
  ASSERT_TRUE(lido.contains(QStringLiteral("entrar: ok"))) << lido.toStdString() << p->saida.toStdString();
  lido = ler(a11y, *p, {QStringLiteral("pesquisa"), QStringLiteral("clima em Lisboa"),
                        QStringLiteral("https://exemplo.invalid/1?q=clima%20em%20Lisboa")});
  EXPECT_TRUE(lido.contains(QStringLiteral("pesquisa: ok"))) << lido.toStdString() << p->saida.toStdString()
                                                             << servico.console.toStdString();
  EXPECT_TRUE(servico.console.contains(QStringLiteral("POST /v1/qb/search 200"))) << servico.console.toStdString();
  EXPECT_FALSE(capturarTela(QStringLiteral("conta_pesquisa_da_casa.png")).isNull());
}
