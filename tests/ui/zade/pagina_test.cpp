/*
 * Runs the chat page's state without any interface, over the in-memory engine. Each test prepares
 * a MotorFalso, installs it and then creates the page, so the page is destroyed before the engine
 * its hooks point to. Calls on the page travel through the hooks to the engine, whose notification
 * brings the page up to date. The checks look at both ends: the page's properties and signals, and
 * the calls, screens and messages the engine recorded.
 */
#include "motor_falso.h"
#include "support/rodar.h"
#include "ui/zade/zade_page.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

// Has external linkage, so it must be inline and stay identical to the one in the models' test for
// both to be linked into one program.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Collects the page's notice bars in order, text and error flag side by side. Create it before the
// action under test, since earlier notices are not seen, and keep it alive as long as the page can
// signal.
struct Avisos {
  explicit Avisos(ZadePageState &p) {
    QObject::connect(&p, &ZadePageState::aviso, [this](const QString &t, bool erro, bool) {
      textos << t;
      erros << erro;
    });
  }
  QStringList textos;
  QList<bool> erros;
};

// Just the description of an attachment: the path is made up from the name and no file is created.
ContentPart anexo(const char *nome) {
  ContentPart p;
  p.type = QStringLiteral("doc");
  p.nome = QString::fromLatin1(nome);
  p.path = QStringLiteral("/tmp/") + p.nome.value();
  return p;
}

} // namespace

// What the composer holds after each answer of the engine, and the bar it shows.
TEST(PaginaDoZade, EnviarReageACadaResultadoDoMotor) {
  // anexosDepois is also the input: a case that expects one attachment back starts with one, the
  // others start with none. A null barra means no bar may appear, and erro is then not looked at.
  struct Caso {
    const char *nome;
    std::function<void(MotorFalso &)> preparar;
    const char *digitado;
    const char *compositorDepois;
    int anexosDepois;
    const char *barra;
    bool erro;
  } casos[] = {
      {"enviado", [](MotorFalso &) {}, "oi", "", 0, nullptr, false},
      {"fila cheia devolve o texto como digitado",
       [](MotorFalso &m) {
         m.comecarResposta();
         // Fills the queue directly, without send, so the page's own message is the first one to
         // be refused.
         for (int i = 0; i < 5; ++i) m.mensagens << m.nova(QStringLiteral("user"), QStringLiteral("q"), QStringLiteral("queued"));
       },
       "/resumo isto", "/resumo isto", 1, "A fila está cheia (5). Espere terminar ou limpe a fila.", true},
      {"em pausa", [](MotorFalso &m) { m.comecarResposta(); m.parada = std::pair(QStringLiteral("interrompida"), QString()); },
       "mais", "", 0, "Entrou na fila — mas a fila está em pausa. Toque em Continuar.", false},
      {"indisponível devolve o texto expandido, sem barra",
       [](MotorFalso &m) { m.motivo = MotivoSemConversa{QStringLiteral("Sem conta"), QStringLiteral("Entre"), QStringLiteral("Entrar")}; },
       "/resumo isto", "Resuma: isto", 1, nullptr, false},
      {"falha devolve tudo", [](MotorFalso &m) { m.falhaDoEnvio = QStringLiteral("disco cheio"); }, "/resumo isto",
       "/resumo isto", 1, "Não consegui enviar: disco cheio", true},
  };
  for (const Caso &c : casos) {
    MotorFalso motor;
    c.preparar(motor);
    motor.instalar();
    ZadePageState pagina;
    Avisos avisos(pagina);
    pagina.definirTexto(QString::fromUtf8(c.digitado));
    if (c.anexosDepois) pagina.definirAnexos({anexo("nota.pdf")});
    // Following is switched off first, so finding it on afterwards shows that sending did it, even
    // when the engine refused or failed.
    pagina.definirSeguindoOFim(false);
    rodar(pagina._send());
    EXPECT_EQ(pagina.textoDoCompositor(), QString::fromUtf8(c.compositorDepois)) << c.nome;
    EXPECT_EQ(pagina.anexosPendentes().size(), c.anexosDepois) << c.nome;
    EXPECT_TRUE(pagina.seguindoOFim()) << c.nome;
    if (c.barra) {
      // Stops the case here when no bar came, because first() needs a non-empty list.
      ASSERT_EQ(avisos.textos.size(), 1) << c.nome;
      EXPECT_EQ(avisos.textos.first(), QString::fromUtf8(c.barra)) << c.nome;
      EXPECT_EQ(avisos.erros.first(), c.erro) << c.nome;
    } else {
      EXPECT_TRUE(avisos.textos.isEmpty()) << c.nome << avisos.textos.join(u'|').toStdString();
    }
  }
}

TEST(PaginaDoZade, ComandoSalvoVazioESemProvedor) {
  MotorFalso motor;
  motor.instalar();
  ZadePageState pagina;
  pagina.definirTexto(QStringLiteral("/resumo a ata"));
  rodar(pagina._send());
  // The use of a saved command is counted before the send, and the engine receives the expanded
  // text.
  EXPECT_EQ(motor.chamadas, (QStringList{QStringLiteral("uso:comando_salvo"), QStringLiteral("send:Resuma: a ata+0")}));

  // An unknown command goes as typed and reports nothing; blank text without
  // attachments sends nothing; attachments alone are sent.
  motor.chamadas.clear();
  // The previous send left an answer running; without this the next message would go to the queue
  // instead of being sent at once.
  motor.gerando = false;
  pagina.definirTexto(QStringLiteral("/naoexiste x"));
  rodar(pagina._send());
  pagina.definirTexto(QStringLiteral("   \n"));
  rodar(pagina._send());
  // A single entry covers both attempts: the unknown command left no "uso:" entry, and the blank
  // text did not reach the engine.
  EXPECT_EQ(motor.chamadas, QStringList{QStringLiteral("send:/naoexiste x+0")});
  motor.chamadas.clear();
  motor.gerando = false;
  pagina.definirAnexos({anexo("a.pdf"), anexo("b.pdf")});
  rodar(pagina._send());
  // The blank text from the earlier attempt is still in the composer and goes out untrimmed,
  // followed by the count of two attachments.
  EXPECT_EQ(motor.chamadas, QStringList{QStringLiteral("send:   \n+2")});

  // With no provider at all, send opens the page of a new provider and
  // keeps the text.
  motor.chamadas.clear();
  motor.configurado = false;
  pagina.definirTexto(QStringLiteral("olá"));
  rodar(pagina._send());
  // The page checks for a provider before calling the engine, so not even a refused send is
  // recorded.
  EXPECT_TRUE(motor.chamadas.isEmpty());
  EXPECT_EQ(motor.telasAbertas, QStringList{QStringLiteral("provedor")});
  EXPECT_EQ(pagina.textoDoCompositor(), QStringLiteral("olá"));
}

// Six messages during a held answer: one runs, five wait, the sixth comes
// back with the refusal; the panel's controls change the engine's queue.
TEST(PaginaDoZade, SeisMensagensDuranteUmaRespostaEOsControlesDaFila) {
  MotorFalso motor;
  motor.instalar();
  ZadePageState pagina;
  Avisos avisos(pagina);
  // Message 1 starts the answer, 2 to 6 fill the five places of the queue, and 7 is refused and
  // returns to the composer.
  for (int i = 1; i <= 7; ++i) {
    pagina.definirTexto(QStringLiteral("mensagem %1").arg(i));
    rodar(pagina._send());
  }
  EXPECT_TRUE(pagina.gerando());
  EXPECT_EQ(pagina.mensagens()->quantidade(), 2);  // the question and the running answer
  ASSERT_EQ(pagina.fila()->quantidade(), 5);
  EXPECT_EQ(pagina.fila()->cabecalho(), QStringLiteral("5 na fila · vou mandando uma de cada vez"));
  EXPECT_EQ(pagina.textoDoCompositor(), QStringLiteral("mensagem 7"));
  // One bar for seven sends: joining a queue that is running is silent.
  EXPECT_EQ(avisos.textos, QStringList{QStringLiteral("A fila está cheia (5). Espere terminar ou limpe a fila.")});
  EXPECT_EQ(pagina.dicaDoEnviar(), QStringLiteral("Mandar para a fila"));

  // Reads the texts from the engine's queue rather than the page's model, so the checks show that
  // the controls really reached the engine.
  auto ids = [&] {
    QStringList l;
    for (const Message &m : motor.fila()) l << m.text();
    return l;
  };
  // Holds the id and not the row, so it still means "mensagem 2" after the move below changes the
  // order.
  const QString segunda = pagina.fila()->data(pagina.fila()->index(0), ModeloDaFila::Id).toString();
  pagina.moverParaBaixo(segunda);
  // Gives the event loop a turn, so that anything the call left pending is done before the checks.
  QTest::qWait(0);
  EXPECT_EQ(ids().mid(0, 2), (QStringList{QStringLiteral("mensagem 3"), QStringLiteral("mensagem 2")}));
  const QString ultima = pagina.fila()->data(pagina.fila()->index(4), ModeloDaFila::Id).toString();
  // The last message has no queued one after it, so the engine answers false and the page turns
  // that into a notice.
  pagina.moverParaBaixo(ultima);
  QTest::qWait(0);
  EXPECT_EQ(avisos.textos.last(), QStringLiteral("Esta já é a última mensagem da fila."));

  // No wait is needed around these two: the engine's pause and resume hooks are plain functions
  // that notify before they return.
  pagina.alternarFila();
  EXPECT_TRUE(pagina.fila()->desativada());
  EXPECT_EQ(pagina.fila()->cabecalho(), QStringLiteral("5 na fila · em pausa porque você desativou a fila"));
  pagina.retomarFila();
  EXPECT_FALSE(pagina.fila()->pausada());

  // Removal goes by id, so it takes out "mensagem 2" from its new second place.
  pagina.cancelarNaFila(segunda);
  QTest::qWait(0);
  EXPECT_EQ(pagina.fila()->quantidade(), 4);
  EXPECT_FALSE(ids().contains(QStringLiteral("mensagem 2")));

  pagina.editarNaFila(ultima, QStringLiteral("   "));
  QTest::qWait(0);
  EXPECT_EQ(avisos.textos.last(), QStringLiteral("A mensagem vazia não foi salva."));
  // The engine stores the text trimmed, and the message keeps its place at the end of the queue.
  pagina.editarNaFila(ultima, QStringLiteral("  nova versão "));
  QTest::qWait(0);
  EXPECT_EQ(ids().last(), QStringLiteral("nova versão"));

  pagina.parar();
  EXPECT_TRUE(motor.chamadas.contains(QStringLiteral("stop")));
}

TEST(PaginaDoZade, BannerAvisoDoMotorVazioEBoasVindas) {
  MotorFalso motor;
  // The uneven spaces are deliberate: the greeting must join the name as "Ana Maria", while the
  // empty state shows just "Ana".
  motor.nome = QStringLiteral("  Ana   Maria ");
  motor.motivo = MotivoSemConversa{QStringLiteral("Sem conexão com eu@servidor."), QStringLiteral("caiu"),
                                   QStringLiteral("Reconectar")};
  motor.aviso = QStringLiteral("O motor da IA local parou.");
  motor.instalar();
  ZadePageState pagina;
  QSignalSpy boasVindas(&pagina, &ZadePageState::boasVindas);
  pagina.reconstruir();
  // The second rebuild is there to show that the greeting is not sent again.
  pagina.reconstruir();
  QTest::qWait(0);
  // Once per page life, with the name cleaned.
  ASSERT_EQ(boasVindas.count(), 1);
  EXPECT_EQ(boasVindas.first().first().toString(), QStringLiteral("Bem-vindo de volta, Ana Maria!"));

  // The tone follows the offered action: "Reconectar" gives a warning, while "Entrar", set below,
  // gives an error.
  EXPECT_EQ(pagina.motivo().value(QStringLiteral("tom")).toString(), QStringLiteral("atencao"));
  // The key is made of a fixed prefix, the title and the detail, so a different reason yields a
  // different key.
  EXPECT_EQ(pagina.motivo().value(QStringLiteral("chave")).toString(),
            QStringLiteral("zade-indisponivel-Sem conexão com eu@servidor.-caiu"));
  motor.motivo->acao = QStringLiteral("Entrar");
  // The reason was changed directly in the engine without a notification, so the page has to be
  // told to read it again.
  pagina.reconstruir();
  EXPECT_EQ(pagina.motivo().value(QStringLiteral("tom")).toString(), QStringLiteral("erro"));
  // "Entrar" opens the sign-in screen.
  QSignalSpy avisos(&pagina, &ZadePageState::aviso);
  pagina.resolverIndisponivel();
  EXPECT_EQ(motor.telasAbertas, QStringList{QStringLiteral("conta-entrar")});
  EXPECT_EQ(avisos.count(), 0);
  motor.motivo->acao = QStringLiteral("Configurar");
  pagina.reconstruir();
  // The action's label decides where this leads: "Entrar" went to the sign-in screen, "Configurar"
  // goes to the provider page.
  pagina.resolverIndisponivel();
  EXPECT_EQ(motor.telasAbertas, (QStringList{QStringLiteral("conta-entrar"), QStringLiteral("provedor")}));

  EXPECT_EQ(pagina.avisoDoMotor(), QStringLiteral("O motor da IA local parou."));
  // Passes through the engine's hook, which clears the notice and notifies; the page then reads it
  // back as empty.
  pagina.dispensarAvisoDoMotor();
  EXPECT_TRUE(pagina.avisoDoMotor().isEmpty());

  // The empty state: first name only, the chat invitation, four chips.
  EXPECT_FALSE(pagina.temMensagens());
  EXPECT_EQ(pagina.vazio().value(QStringLiteral("nome")).toString(), QStringLiteral("Ana"));
  EXPECT_EQ(pagina.vazio().value(QStringLiteral("corpo")).toString(), QStringLiteral("sugestoes"));
  EXPECT_EQ(pagina.vazio().value(QStringLiteral("sugestoes")).toList().size(), 4);
  // Plays a tap on the third chip: its prompt goes into the composer, with the trailing space left
  // for the person to continue.
  pagina.usarTexto(pagina.vazio().value(QStringLiteral("sugestoes")).toList().at(2).toMap().value(QStringLiteral("prompt")).toString());
  EXPECT_EQ(pagina.textoDoCompositor(), QStringLiteral("Resuma e organize em tópicos: "));

  // A conversation that must pick its mode hides the composer and shows the fork.
  motor.precisaEscolherModo = true;
  pagina.reconstruir();
  EXPECT_FALSE(pagina.mostrarCompositor());
  EXPECT_EQ(pagina.vazio().value(QStringLiteral("corpo")).toString(), QStringLiteral("bifurcacao"));
  EXPECT_EQ(pagina.vazio().value(QStringLiteral("escolhas")).toList().size(), 2);
  // Without a provider, only the key button.
  motor.configurado = false;
  pagina.reconstruir();
  EXPECT_EQ(pagina.vazio().value(QStringLiteral("corpo")).toString(), QStringLiteral("chave"));
  EXPECT_EQ(pagina.vazio().value(QStringLiteral("subtitulo")).toString(), QStringLiteral("Conecte um provedor para começar"));

  // A code conversation without a folder waits for one, without composer.
  motor.configurado = true;
  motor.precisaEscolherModo = false;
  // The conversation has no project set, which is what makes the page ask for a folder.
  motor.conversa.codigo = true;
  pagina.reconstruir();
  EXPECT_EQ(pagina.vazio().value(QStringLiteral("corpo")).toString(), QStringLiteral("pasta"));
  EXPECT_FALSE(pagina.mostrarCompositor());
}

TEST(PaginaDoZade, AcoesDaMensagemESeguirOFim) {
  MotorFalso motor;
  // The engine numbers them in order: the question is m1 and the answer m2, the ids used below.
  motor.mensagens << motor.nova(QStringLiteral("user"), QStringLiteral("pergunta"), QStringLiteral("completed"))
                  << motor.nova(QStringLiteral("assistant"), QStringLiteral("resposta"), QStringLiteral("completed"));
  motor.instalar();
  ZadePageState pagina;
  QSignalSpy edicao(&pagina, &ZadePageState::pedirEdicao);
  QSignalSpy rolar(&pagina, &ZadePageState::rolarParaOFim);

  pagina.rolou(true, 100, 900, false);
  EXPECT_FALSE(pagina.seguindoOFim());
  pagina.rolou(false, 700, 900, true);
  EXPECT_FALSE(pagina.seguindoOFim());
  // With 900 as the end, 700 was still 200 away and did not resume following; 781 is 119 away and
  // does.
  pagina.rolou(false, 781, 900, true);
  EXPECT_TRUE(pagina.seguindoOFim());

  // While not following, notifications never pull the list down.
  pagina.rolou(true, 0, 900, false);
  ServicosDoZade::instance().notificar();
  ServicosDoZade::instance().notificar();
  // The jump is delivered through the event loop, so without this turn a count of zero would prove
  // nothing.
  QTest::qWait(0);
  EXPECT_EQ(rolar.count(), 0);
  // Asking for a new answer turns following back on, which the jump checked next depends on.
  pagina.acaoDaMensagem(QStringLiteral("m2"), QStringLiteral("regenerate"));
  EXPECT_TRUE(pagina.seguindoOFim());
  // Two notifications in one frame give one jump.
  ServicosDoZade::instance().notificar();
  ServicosDoZade::instance().notificar();
  QTest::qWait(0);
  EXPECT_EQ(rolar.count(), 1);

  pagina.acaoDaMensagem(QStringLiteral("m2"), QStringLiteral("delete"));
  // Editing starts in the page: it signals the id and current text, and the engine hears nothing
  // until editarEReenviar.
  pagina.acaoDaMensagem(QStringLiteral("m1"), QStringLiteral("edit"));
  ASSERT_EQ(edicao.count(), 1);
  EXPECT_EQ(edicao.first().at(1).toString(), QStringLiteral("pergunta"));
  // Blank text is dropped, so just the next call appears among the engine's calls.
  pagina.editarEReenviar(QStringLiteral("m1"), QStringLiteral("   "));
  pagina.editarEReenviar(QStringLiteral("m1"), QStringLiteral("outra pergunta"));
  pagina.acaoDaMensagem(QStringLiteral("m1"), QStringLiteral("desconhecida"));
  pagina.acaoDaMensagem(QStringLiteral("m1"), QStringLiteral("configurar_internet"));
  // Comparing the whole list also shows that the blank edit, the unknown action and the settings
  // action sent nothing to the engine.
  EXPECT_EQ(motor.chamadas, (QStringList{QStringLiteral("regenerate"), QStringLiteral("delete:m2"),
                                         QStringLiteral("edit:m1:outra pergunta")}));
  // The screen name carries the conversation's own provider id, p1.
  EXPECT_EQ(motor.telasAbertas, QStringList{QStringLiteral("provedor-p1")});
}

// "Reconectar" connects the conversation's project again, forced: a success
// says so for 2 s; a failure shows no bar and the banner takes its detail.
// Without remote connections in the program the project cannot be reached.
TEST(PaginaDoZade, ReconectarLigaDeNovoOProjetoOuMostraAFalhaNoBanner) {
  MotorFalso motor;
  motor.conversa.projeto = QStringLiteral("site");
  motor.motivo = MotivoSemConversa{QStringLiteral("Sem conexão com eu@servidor."), QStringLiteral("caiu"),
                                   QStringLiteral("Reconectar")};
  motor.instalar();
  ZadePageState pagina;
  Avisos avisos(pagina);
  const QString detalhePadrao =
      QStringLiteral("Não encontrei esta pasta na sua conta; ressincronize e tente de novo.");

  // The hook as the program ships it.
  pagina.resolverIndisponivel();
  ASSERT_TRUE(QTest::qWaitFor([&] { return pagina.motivo().value(QStringLiteral("detalhe")) == detalhePadrao; }, 2000));
  EXPECT_TRUE(avisos.textos.isEmpty());
  EXPECT_TRUE(motor.telasAbertas.isEmpty());

  QStringList pedidos;
  bool liga = false;
  // Replaced after instalar(), which would otherwise reset it. The existing page picks it up, so
  // it reads the hook at the time of the call. The lambda refers to local variables, which must
  // live as long as it can be called.
  ServicosDoZade::instance().ganchos.estado.conectarProjetoRemoto = [&](QString id, QString projeto,
                                                                        bool forcar) -> QCoro::Task<bool> {
    pedidos << id + QLatin1Char('/') + projeto + (forcar ? QStringLiteral("/forcar") : QString());
    // The message of the exception is what the banner must show as its detail.
    if (!liga) throw std::runtime_error("Chave recusada pelo servidor.");
    motor.motivo.reset();
    co_return true;
  };
  rodar(pagina._reconectar());
  EXPECT_EQ(pagina.motivo().value(QStringLiteral("detalhe")).toString(), QStringLiteral("Chave recusada pelo servidor."));
  // The detail is part of the key, so this failure has another key than the one before it.
  EXPECT_TRUE(pagina.motivo().value(QStringLiteral("chave")).toString().endsWith(QStringLiteral("-Chave recusada pelo servidor.")));
  EXPECT_TRUE(avisos.textos.isEmpty());

  liga = true;
  rodar(pagina._reconectar());
  // Two identical entries, "c1/site/forcar", one for the failure and one for the success. The
  // first attempt of the test ran on the default hook and is not among them.
  EXPECT_EQ(pedidos, QStringList(2, motor.conversa.id + QStringLiteral("/site/forcar")));
  // The hook cleared the engine's reason on success, so the banner is gone along with it.
  EXPECT_TRUE(pagina.motivo().isEmpty());
  EXPECT_EQ(avisos.textos, QStringList{QStringLiteral("Conexão restabelecida.")});
  EXPECT_EQ(avisos.erros, QList<bool>{false});
}

// A streamed piece changes only its row: the page's own properties are not
// announced again, so the bindings on them stay; a change among them is.
TEST(PaginaDoZade, PedacoTransmitidoNaoReanunciaAPagina) {
  MotorFalso motor;
  motor.instalar();
  motor.mensagens << motor.nova(QStringLiteral("user"), QStringLiteral("oi"), QStringLiteral("completed"));
  motor.comecarResposta();
  ZadePageState pagina;
  // Lets the page take in the running answer before the spy is attached, so that this first change
  // is not counted.
  ServicosDoZade::instance().notificar();
  ASSERT_TRUE(pagina.gerando());
  QSignalSpy mudou(&pagina, &ZadePageState::mudou);
  // Every piece notifies the page, so these are twenty full updates that must not announce a
  // single page property.
  for (int i = 0; i < 20; ++i) motor.acrescentar(QStringLiteral("pedaço "));
  EXPECT_EQ(mudou.count(), 0);
  // The answer is ended by hand: status, running flag and streaming id all change before the one
  // notification, so the page sees a single step and signals once.
  for (Message &m : motor.mensagens) m.status = QStringLiteral("completed");
  motor.gerando = false;
  motor.emStreaming.reset();
  ServicosDoZade::instance().notificar();
  EXPECT_EQ(mudou.count(), 1);
  EXPECT_FALSE(pagina.gerando());
  pagina.definirJanelaFlutuante(true);
  // A property of the page itself announces its change without any notification from the engine.
  EXPECT_EQ(mudou.count(), 2);
  EXPECT_TRUE(pagina.janelaFlutuante());
}
