// A person's first sessions with the shipped program, over one fresh
// profile: the first goes from the welcome screen through the provider
// picker and the provider page to a streamed answer and a send queue; the
// second one, a restart, finds the conversation and the key again.
#include "sessao.h"
#include "tools/modelos/servidor_de_modelos.h"

namespace {

using pessoa::Json;
using pessoa::Sessao;

const QString chaveDigitada = QStringLiteral("sk-pessoa-7f3a9c");
const QString respostaPadrao = QStringLiteral("Olá! Como posso ajudar você hoje? 🙂");

// Shown and whole inside the window.
bool naVista(QQuickWindow *janela, QQuickItem *i) {
  return tela::visivel(i) && QRectF(QPointF(), QSizeF(janela->size())).contains(tela::naJanela(i));
}

Json pedaco(const char *texto) {
  return modelos::pedacoDoChat({{"content", texto}});
}

} // namespace

// First start on a fresh profile: welcome screen, provider picker, provider
// page over the loopback model stand-in, one answered message, then six
// messages during a held answer and the queue panel's controls.
TEST_F(Sessao, PrimeiraVez) {
  modelos::ServidorDeModelos modelo;
  ASSERT_TRUE(modelo.iniciar());
  modelo.definirModelos(Json::array({Json{{"id", "m1"}}, Json{{"id", "m2"}}}));
  modelo.definirPadrao(QStringLiteral("chat"), modelos::ServidorDeModelos::fixture(QStringLiteral("texto_simples")));

  ASSERT_TRUE(aparece(QStringLiteral("OnboardingPage")));
  fotos(QStringLiteral("boas_vindas"));
  // At 860 × 700 every way in shows; at 860 × 600 the column scrolls, with
  // the bar and the fading edge saying so until the wheel reaches its end.
  tamanho(860, 700);
  EXPECT_TRUE(naVista(janela, item(QStringLiteral("tenhoAChave"))));
  EXPECT_FALSE(tela::visivel(item(QStringLiteral("sinalDeRolagem"))));
  tamanho(860, 600);
  ASSERT_TRUE(aparece(QStringLiteral("sinalDeRolagem")));
  EXPECT_FALSE(naVista(janela, item(QStringLiteral("tenhoAChave"))));
  for (const bool escuro : {false, true}) {
    tema(escuro);
    tela::foto(janela, escuro ? QStringLiteral("boas_vindas_escuro_860x600") : QStringLiteral("boas_vindas_claro_860x600"));
  }
  tema(false);
  const QPoint meio(430, 300);
  // The wheel's flick runs on the frames: each notch is given time to move.
  EXPECT_TRUE(QTest::qWaitFor([&] {
    QWheelEvent roda(meio, janela->mapToGlobal(meio), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(janela, &roda);
    QTest::qWait(50);
    return !tela::visivel(item(QStringLiteral("sinalDeRolagem")));
  }, 10000));
  assentar();
  EXPECT_TRUE(naVista(janela, item(QStringLiteral("tenhoAChave"))));
  tamanho(1280, 800);

  // "Tenho a chave de outro provedor" opens the picker; its custom preset
  // opens the provider page.
  tocar(QStringLiteral("tenhoAChave"));
  auto *seletor = item<QObject>(QStringLiteral("SeletorDeProvedor"));
  ASSERT_TRUE(seletor);
  ASSERT_TRUE(QTest::qWaitFor([&] { return seletor->property("opened").toBool(); }, 5000));
  tela::foto(janela, QStringLiteral("seletor_de_provedor_claro_1280x800"));
  ASSERT_TRUE(aparece(QStringLiteral("preset-custom")));
  tocar(QStringLiteral("preset-custom"));
  ASSERT_TRUE(aparece(QStringLiteral("ProviderPage")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !seletor->property("visible").toBool(); }, 5000));

  // A wrong key, then a server that is not there: the page says why, and
  // nothing is stored.
  escrever(QStringLiteral("campoNome"), QStringLiteral("Servidor da sala"));
  escrever(QStringLiteral("campoUrlBase"), modelo.urlV1());
  escrever(QStringLiteral("campoChave"), QStringLiteral("sk-errada"));
  modelo.enfileirar(QStringLiteral("modelos"), modelos::Roteiro::json(401, Json{{"error", {{"message", "Invalid API key"}}}}));
  tocar(QStringLiteral("testarProvedor"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return mostra(QStringLiteral("mensagemDoProvedor"), QStringLiteral("Chave rejeitada (HTTP 401)")); }, 15000));
  escrever(QStringLiteral("campoUrlBase"), QStringLiteral("http://127.0.0.1:1/v1"));
  tocar(QStringLiteral("testarProvedor"));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return tela::visivel(item(QStringLiteral("mensagemDoProvedor"))) &&
           !mostra(QStringLiteral("mensagemDoProvedor"), QStringLiteral("Chave rejeitada")) &&
           item(QStringLiteral("testarProvedor"))->isEnabled();
  }, 15000));
  EXPECT_FALSE(mostra(QStringLiteral("mensagemDoProvedor"), QStringLiteral("sk-errada")));
  EXPECT_TRUE(AppState::instance().providers.isEmpty());

  escrever(QStringLiteral("campoUrlBase"), modelo.urlV1());
  escrever(QStringLiteral("campoChave"), chaveDigitada);
  tocar(QStringLiteral("testarProvedor"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return mostra(QStringLiteral("mensagemDoProvedor"), QStringLiteral("2 modelos disponíveis.")); }, 15000));
  EXPECT_EQ(modelo.ultimo().cabecalho("Authorization"), QByteArray("Bearer ") + chaveDigitada.toUtf8());
  fotos(QStringLiteral("provedor"));
  // Its actions stay in the window down to 860 × 600.
  tamanho(860, 600);
  EXPECT_TRUE(naVista(janela, item(QStringLiteral("testarProvedor"))));
  EXPECT_TRUE(naVista(janela, item(QStringLiteral("salvarProvedor"))));
  tela::foto(janela, QStringLiteral("provedor_claro_860x600"));
  tamanho(1280, 800);
  tocar(QStringLiteral("salvarProvedor"));
  ASSERT_TRUE(aparece(QStringLiteral("ZadePage"), 15000));
  ASSERT_EQ(AppState::instance().providers.size(), 1);
  const ProviderProfile perfilSalvo = AppState::instance().providers.first();
  EXPECT_EQ(perfilSalvo.name, QStringLiteral("Servidor da sala"));
  EXPECT_EQ(perfilSalvo.model, QStringLiteral("m1"));

  // A first conversation asks how it will be used.
  if (tela::visivel(item(QStringLiteral("escolha-conversar")))) tocar(QStringLiteral("escolha-conversar"));
  ASSERT_TRUE(aparece(QStringLiteral("campoDoCompositor")));
  fotos(QStringLiteral("vazio"));

  int terminados = 0;
  QObject::connect(&MotorDeTurno::instance(), &MotorDeTurno::turnoTerminou, janela, [&] { ++terminados; });
  escrever(QStringLiteral("campoDoCompositor"), QStringLiteral("Oi, tudo bem?"));
  enter();
  ASSERT_TRUE(QTest::qWaitFor([&] { return mostra(QStringLiteral("listaDeMensagens"), QStringLiteral("Como posso ajudar")); }, 15000));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const auto l = mensagens("role = 'assistant'");
    return l.size() == 1 && l[0].status == "completed";
  }, 15000));
  {
    const auto l = mensagens();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].role, "user");
    EXPECT_NE(l[0].texto.find("Oi, tudo bem?"), std::string::npos);
    EXPECT_NE(l[1].texto.find(respostaPadrao.toStdString()), std::string::npos) << l[1].texto;
  }
  EXPECT_TRUE(pagina()->textoDoCompositor().isEmpty());
  // The answer is stored before its title and summary requests start: the
  // turn's end says they have, so the script below goes to the next answer.
  ASSERT_TRUE(QTest::qWaitFor([&] { return terminados == 1 && MotorDeTurno::instance().acompanhamentosAndando() == 0; }, 20000));

  // The next answer holds after its first words.
  modelos::Roteiro preso = modelos::Roteiro::eventos({pedaco("Vou pensar com calma "), pedaco("nessa pergunta")}, false);
  preso.pendurar = true;
  modelo.enfileirar(preso);
  escrever(QStringLiteral("campoDoCompositor"), QStringLiteral("Conte uma historia longa"));
  enter();
  ASSERT_TRUE(QTest::qWaitFor([&] { return mostra(QStringLiteral("listaDeMensagens"), QStringLiteral("nessa pergunta")); }, 15000));
  ASSERT_TRUE(pagina()->gerando());
  fotos(QStringLiteral("conversa_no_meio"));

  // Six messages typed meanwhile: five wait, the sixth is refused and stays typed.
  for (int i = 1; i <= 6; ++i) {
    const QString texto = QStringLiteral("Na fila %1").arg(i);
    escrever(QStringLiteral("campoDoCompositor"), texto);
    enter();
    if (i <= 5) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return filaGuardada().size() == i; }, 10000)) << i;
    } else {
      ASSERT_TRUE(QTest::qWaitFor([&] { return pagina()->textoDoCompositor() == texto; }, 10000));
    }
  }
  ASSERT_TRUE(aparece(QStringLiteral("textoDaBarraDoZade")));
  EXPECT_EQ(item(QStringLiteral("textoDaBarraDoZade"))->property("text").toString(),
            QStringLiteral("A fila está cheia (5). Espere terminar ou limpe a fila."));
  EXPECT_EQ(filaGuardada(), (QStringList{QStringLiteral("Na fila 1"), QStringLiteral("Na fila 2"), QStringLiteral("Na fila 3"),
                                         QStringLiteral("Na fila 4"), QStringLiteral("Na fila 5")}));
  EXPECT_TRUE(pagina()->gerando());
  EXPECT_EQ(mensagens("role = 'assistant' AND status = 'streaming'").size(), 1u);
  ASSERT_TRUE(aparece(QStringLiteral("PainelDaFilaDaConversa")));
  // The header follows the queue a frame later on a loaded machine.
  EXPECT_TRUE(QTest::qWaitFor([&] {
    QQuickItem *c = item(QStringLiteral("cabecalhoDaFila"));
    return c && c->property("text").toString() == u"5 na fila · vou mandando uma de cada vez";
  }, 5000));
  for (int i = 1; i <= 5; ++i)
    EXPECT_TRUE(aparece(QStringLiteral("linha-fila-") + idNaFila(QStringLiteral("Na fila %1").arg(i)), 2000)) << i;
  // Queued messages stay out of the message list.
  EXPECT_FALSE(mostra(QStringLiteral("listaDeMensagens"), QStringLiteral("Na fila 1")));
  // The panel is drawn between the list and the composer.
  QQuickItem *caixa = item(QStringLiteral("cabecalhoDaFila"));
  EXPECT_GT(caixa->width(), 300);
  EXPECT_GE(caixa->mapToScene({0, 0}).y(), item(QStringLiteral("listaDeMensagens"))->mapToScene({0, item(QStringLiteral("listaDeMensagens"))->height()}).y());
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("barraDoZade"))->opacity() == 1.0; }, 3000));
  EXPECT_LE(item(QStringLiteral("barraDoZade"))->mapToScene({0, item(QStringLiteral("barraDoZade"))->height()}).y(),
            caixa->mapToScene({0, 0}).y());
  tela::foto(janela, QStringLiteral("fila_cheia_claro_1280x800"));

  // Down one place, through the label's menu.
  const QString primeira = idNaFila(QStringLiteral("Na fila 1"));
  auto *menu = item<QObject>(QStringLiteral("menuDaFila"));
  ASSERT_TRUE(menu);
  abrir(QStringLiteral("opcoes-") + primeira, menu);
  tocar(QStringLiteral("fila-baixo"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return filaGuardada().value(0) == u"Na fila 2"; }, 5000));
  // A popup still fading out (or its modal shade) takes the next click.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 5000));
  EXPECT_EQ(filaGuardada(), (QStringList{QStringLiteral("Na fila 2"), QStringLiteral("Na fila 1"), QStringLiteral("Na fila 3"),
                                         QStringLiteral("Na fila 4"), QStringLiteral("Na fila 5")}));

  // Cancelling asks first.
  const QString terceira = idNaFila(QStringLiteral("Na fila 3"));
  auto *confirmar = item<QObject>(QStringLiteral("confirmarCancelarNaFila"));
  ASSERT_TRUE(confirmar);
  abrir(QStringLiteral("cancelar-") + terceira, confirmar);
  tocar(QStringLiteral("confirmarCancelarSim"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return filaGuardada().size() == 4; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !confirmar->property("visible").toBool(); }, 5000));
  EXPECT_EQ(filaGuardada(), (QStringList{QStringLiteral("Na fila 2"), QStringLiteral("Na fila 1"), QStringLiteral("Na fila 4"),
                                         QStringLiteral("Na fila 5")}));
  EXPECT_TRUE(mensagens("id = '" + terceira.toStdString() + "'").empty());

  // Paused, the queue keeps its messages when the running answer stops.
  abrir(QStringLiteral("opcoes-") + idNaFila(QStringLiteral("Na fila 2")), menu);
  tocar(QStringLiteral("fila-alternar"));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return item(QStringLiteral("cabecalhoDaFila"))->property("text").toString() ==
           u"4 na fila · em pausa porque você desativou a fila";
  }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 5000));
  tocar(QStringLiteral("compositor-parar"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return mensagens("role = 'assistant' AND status = 'streaming'").empty(); }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !AppState::instance()._conversaOcupada(pagina()->conversaId()); }, 10000));
  assentar();
  EXPECT_EQ(item(QStringLiteral("cabecalhoDaFila"))->property("text").toString(),
            QStringLiteral("4 na fila · em pausa porque você desativou a fila"));
  EXPECT_EQ(filaGuardada().size(), 4);
  EXPECT_EQ(mensagens("role = 'assistant'").size(), 2u);

  // "Continuar" sends them one at a time, in the stored order.
  tocar(QStringLiteral("continuarFila"));
  const bool drenou = QTest::qWaitFor([&] { return filaGuardada().isEmpty() && mensagens("role = 'assistant' AND status = 'completed'").size() == 5; }, 30000);
  if (!drenou)
    for (const Linha &m : mensagens()) std::cout << m.role << " " << m.status << " " << m.texto.substr(0, 80) << std::endl;
  ASSERT_TRUE(drenou);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !tela::visivel(item(QStringLiteral("PainelDaFilaDaConversa"))); }, 5000));
  QStringList perguntas;
  for (const Linha &m : mensagens("role = 'user'")) {
    const Json j = Json::parse(m.texto, nullptr, false);
    if (j.is_array() && !j.empty()) perguntas << QString::fromStdString(j[0].value("text", ""));
  }
  EXPECT_EQ(perguntas, (QStringList{QStringLiteral("Oi, tudo bem?"), QStringLiteral("Conte uma historia longa"),
                                    QStringLiteral("Na fila 2"), QStringLiteral("Na fila 1"), QStringLiteral("Na fila 4"),
                                    QStringLiteral("Na fila 5")}));
  // The refused sixth is still in the composer, never sent.
  EXPECT_EQ(pagina()->textoDoCompositor(), QStringLiteral("Na fila 6"));
  std::cout << "[pessoa] perfil " << perfilSalvo.id.toStdString() << std::endl;
}

// The same profile started again: no welcome screen, the conversation is
// shown again, and the key comes back from the vault.
TEST_F(Sessao, Reaberta) {
  ASSERT_TRUE(aparece(QStringLiteral("ZadePage"), 15000));
  EXPECT_FALSE(tela::visivel(item(QStringLiteral("OnboardingPage"))));
  ASSERT_TRUE(QTest::qWaitFor([&] { return mostra(QStringLiteral("listaDeMensagens"), QStringLiteral("Oi, tudo bem?")); }, 15000));
  EXPECT_TRUE(mostra(QStringLiteral("listaDeMensagens"), QStringLiteral("Como posso ajudar")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return mostra(QStringLiteral("listaDeMensagens"), QStringLiteral("Na fila 5")); }, 15000));
  ASSERT_EQ(AppState::instance().providers.size(), 1);
  AppState::chavesDaSessao.clear();
  EXPECT_EQ(rodar(AppState::instance().keyOf(AppState::instance().providers.first().id)), chaveDigitada);
  tela::foto(janela, QStringLiteral("reaberta_claro_1280x800"));
}

// The two sessions over one fresh profile and one Secret Service.
TEST(PessoaNoPrograma, BoasVindasProvedorConversaFilaEReinicio) {
  if (!qEnvironmentVariableIsEmpty(pessoa::variavelDoPerfil)) GTEST_SKIP();
  if (!pessoa::Ambiente::disponivel()) GTEST_SKIP() << "sem dbus-daemon ou gnome-keyring";
  pessoa::Ambiente ambiente;
  ASSERT_TRUE(ambiente.iniciar()) << ambiente.falha;
  ambiente.sessao(QStringLiteral("Sessao.PrimeiraVez"));
  // The key is nowhere in the profile's files: it went to the vault.
  QDirIterator it(ambiente.perfil(), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile f(it.next());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains(chaveDigitada.toUtf8())) << f.fileName().toStdString();
  }
  ambiente.sessao(QStringLiteral("Sessao.Reaberta"));
}
