/*
 * Drives the banner stack, the toast queue and the routing of a notice's destination through plain
 * calls, with no window. The stack gets its timers from a fake clock, so a test decides which one
 * fires and sees a cancelled one as a dead number. The toast test for passing notices runs on
 * real, short delays instead. Routing is checked through hooks that write down each call as a line
 * of text, so one list comparison covers which steps ran, with what values and in what order.
 */
#include "support/rodar.h"
#include "ui/comum/aviso_flutuante.h"
#include "ui/comum/destino_do_aviso.h"
#include "ui/comum/faixas_do_topo.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

namespace {

// Timers a test fires itself: each pending one by its order of start.
struct RelogioFalso {
  // The handle given to the stack for a started timer. Destroying it erases the callback, so
  // dropping the handle is what cancels the timer. It refers back to the clock, which is why tests
  // declare the clock before the stack: the stack then dies first.
  struct Pendente : TemporizadorDaFaixa {
    Pendente(RelogioFalso &r, int n) : relogio(r), numero(n) {}
    ~Pendente() override { relogio.vivos.erase(numero); }
    RelogioFalso &relogio;
    int numero;
  };
  // Callbacks whose handle still exists. Firing one does not remove it here; only the handle's
  // destructor does.
  std::map<int, std::function<void()>> vivos;
  // Delays stay after a cancel, so they can be read at any point of a test.
  std::map<int, std::chrono::milliseconds> prazos;
  // Numbers are not reused: the first start is 0, and a restart for the same banner gets a new
  // number.
  int proximo = 0;
  // The returned function keeps a pointer to this clock, so the clock must neither move nor die
  // while a stack may still start timers.
  TemporizacaoDaFaixa temporizacao() {
    return [this](std::chrono::milliseconds ms, std::function<void()> f) -> std::unique_ptr<TemporizadorDaFaixa> {
      const int n = proximo++;
      vivos[n] = std::move(f);
      prazos[n] = ms;
      return std::make_unique<Pendente>(*this, n);
    };
  }
  bool vivo(int n) const { return vivos.count(n) > 0; }
  void disparar(int n) {
    // Copied out before the call: the callback may dismiss the banner, whose handle then erases
    // the map entry, and running it from the map would destroy it midway. A cancelled number makes
    // at() throw, which fails the test.
    auto f = vivos.at(n);
    f();
  }
};

// Builds a banner with a fixed author and the hour 09:05. The label decides its kind: the default
// gives a room, an empty one a direct message.
FaixaDoAviso faixa(const QString &id, const QString &texto, const QString &rotulo = QStringLiteral("Sala")) {
  FaixaDoAviso f;
  f.id = id;
  f.autor = QStringLiteral("Ana Souza");
  f.rotulo = rotulo;
  f.texto = texto;
  f.hora = QDateTime(QDate(2026, 3, 4), QTime(9, 5));
  return f;
}

// Reads the rows from the top down, which is newest first.
QStringList textos(const FaixasDoTopo &p) {
  QStringList r;
  for (int i = 0; i < p.quantidade(); ++i) r << p.faixa(i).texto;
  return r;
}

} // namespace

// Four distinct ids start timers 0 to 3 for a, b, c and d. The stack holds three, so d pushes out
// a, the oldest.
TEST(FaixasDoTopo, QuatroDiferentesDeixamAsTresMaisNovasEOPrimeiroTimerMorre) {
  RelogioFalso relogio;
  FaixasDoTopo pilha(relogio.temporizacao());
  for (const char *t : {"a", "b", "c", "d"}) pilha.mostrar(faixa(QString::fromLatin1(t), QString::fromLatin1(t)));
  EXPECT_EQ(textos(pilha), (QStringList{QStringLiteral("d"), QStringLiteral("c"), QStringLiteral("b")}));
  EXPECT_FALSE(relogio.vivo(0));  // the pushed-out one's timer is cancelled
  EXPECT_EQ(relogio.prazos.at(3), std::chrono::milliseconds(6000));
  // Timer 1 belongs to b, the bottom row, so the two above it keep their order.
  relogio.disparar(1);
  EXPECT_EQ(textos(pilha), (QStringList{QStringLiteral("d"), QStringLiteral("c")}));
  EXPECT_TRUE(pilha.mostrando());
  relogio.disparar(2);
  relogio.disparar(3);
  EXPECT_EQ(pilha.quantidade(), 0);
  EXPECT_FALSE(pilha.mostrando());  // the overlay entry goes with the last banner
}

// Timers here go by call, not by banner: 0 for the first sala-1, 1 for outra, 2 and 3 for the two
// repeats of sala-1.
TEST(FaixasDoTopo, MesmoIdViraUmaFaixaQueContaEExpiraSeisSegundosDepoisDaSegunda) {
  RelogioFalso relogio;
  FaixasDoTopo pilha(relogio.temporizacao());
  pilha.mostrar(faixa(QStringLiteral("sala-1"), QStringLiteral("primeira")));
  pilha.mostrar(faixa(QStringLiteral("outra"), QStringLiteral("x")));
  pilha.mostrar(faixa(QStringLiteral("sala-1"), QStringLiteral("segunda")));
  // The repeat replaces the text and climbs back over outra, while the list stays at two rows.
  // Asserted because the next checks read row 0.
  ASSERT_EQ(textos(pilha), (QStringList{QStringLiteral("segunda"), QStringLiteral("x")}));
  EXPECT_EQ(pilha.faixa(0).repeticoes, 2);
  // The model role must give the same count as the struct.
  EXPECT_EQ(pilha.data(pilha.index(0), FaixasDoTopo::Repeticoes).toInt(), 2);
  // The first one's timer can no longer dismiss the thread.
  EXPECT_FALSE(relogio.vivo(0));
  pilha.mostrar(faixa(QStringLiteral("sala-1"), QStringLiteral("terceira")));
  EXPECT_EQ(pilha.faixa(0).repeticoes, 3);
  // Only the newest timer of the thread is left to end it; x stays, as its own timer 1 has not
  // fired.
  relogio.disparar(3);
  EXPECT_EQ(textos(pilha), QStringList{QStringLiteral("x")});
}

// The second argument tells whether there is an overlay to draw on. Without one the banner is
// still listed and its time runs, but nothing counts as showing.
TEST(FaixasDoTopo, SemOverlayFicaListadaETemporizadaAteUmaChamadaComOverlay) {
  RelogioFalso relogio;
  FaixasDoTopo pilha(relogio.temporizacao());
  pilha.mostrar(faixa(QStringLiteral("a"), QStringLiteral("a")), false);
  EXPECT_EQ(pilha.quantidade(), 1);
  EXPECT_FALSE(pilha.mostrando());
  EXPECT_TRUE(relogio.vivo(0));
  // The overlay brought by b serves the whole stack, so a, listed earlier, is kept beside it.
  pilha.mostrar(faixa(QStringLiteral("b"), QStringLiteral("b")), true);
  EXPECT_TRUE(pilha.mostrando());
  EXPECT_EQ(pilha.quantidade(), 2);
}

TEST(FaixasDoTopo, TituloCorpoEHora) {
  // Qt's timers are fine here, since no banner is shown and none is started.
  FaixasDoTopo pilha(temporizacaoDaFaixaDoQt());
  // A fixed clock, read only when a banner carries no hour of its own.
  pilha.agora = [] { return QDateTime(QDate(2026, 1, 2), QTime(23, 7)); };
  // With no label the author is the title and the body is the bare text.
  FaixaDoAviso direta = faixa(QStringLiteral("d"), QStringLiteral("oi, tudo bem?"), QString());
  // With a label the room takes the title, so the author moves into the body, before the text.
  FaixaDoAviso sala = faixa(QStringLiteral("s"), QStringLiteral("reunião às 10"), QStringLiteral("Obra da casa"));
  EXPECT_EQ(FaixasDoTopo::tituloDe(direta), QStringLiteral("Ana Souza"));
  EXPECT_EQ(FaixasDoTopo::corpoDe(direta), QStringLiteral("oi, tudo bem?"));
  EXPECT_EQ(FaixasDoTopo::tituloDe(sala), QStringLiteral("Obra da casa"));
  EXPECT_EQ(FaixasDoTopo::corpoDe(sala), QStringLiteral("Ana Souza: reunião às 10"));
  EXPECT_EQ(pilha.horaDe(sala), QStringLiteral("09:05"));
  sala.hora.reset();
  EXPECT_EQ(pilha.horaDe(sala), QStringLiteral("23:07"));  // drawn now
}

TEST(FaixasDoTopo, CliqueDispensaAntesDeAgirEFotoSoDaWeb) {
  RelogioFalso relogio;
  FaixasDoTopo pilha(relogio.temporizacao());
  // Starts at -1, which no count can be, so an action that did not run differs from one that ran
  // on an empty stack.
  int quantasAoAgir = -1;
  FaixaDoAviso f = faixa(QStringLiteral("a"), QStringLiteral("a"));
  // Reads the stack at the moment the action runs: 0 proves the banner had already left, 1 would
  // mean it was still listed.
  f.aoTocar = [&] { quantasAoAgir = pilha.quantidade(); };
  f.fotoUrl = QStringLiteral("file:///etc/passwd");
  pilha.mostrar(f);
  // A photo address outside the web comes out of the role as an empty string, though the banner
  // itself is still shown.
  EXPECT_EQ(pilha.data(pilha.index(0), FaixasDoTopo::Foto).toString(), QString());
  // Touching and dismissing take a banner's key, not its row, because rows shift as banners come
  // and go.
  pilha.tocar(pilha.chaveDe(0));
  EXPECT_EQ(quantasAoAgir, 0);
  f.fotoUrl = QStringLiteral("https://exemplo.com/ana.png");
  pilha.mostrar(f);
  EXPECT_EQ(pilha.data(pilha.index(0), FaixasDoTopo::Foto).toString(), QStringLiteral("https://exemplo.com/ana.png"));
  // Banners are rows of their own: one swiped away leaves the others.
  pilha.mostrar(faixa(QStringLiteral("b"), QStringLiteral("b")));
  // Row 1 is a, since b arrived later and sits on top.
  pilha.dispensar(pilha.chaveDe(1));
  EXPECT_EQ(textos(pilha), QStringList{QStringLiteral("b")});
}

// A banner's or toast's address opens only over the web.
TEST(FaixasDoTopo, EnderecoSoAbreSeForHttpOuHttps) {
  FaixasDoTopo pilha(temporizacaoDaFaixaDoQt());
  QList<QUrl> abertos;
  // Stands in for the browser: it records the address and reports success, so no program is
  // started.
  pilha.abrirNoNavegador = [&](const QUrl &u) {
    abertos << u;
    return true;
  };
  QSignalSpy recusas(&pilha, &FaixasDoTopo::enderecoRecusado);
  struct Caso {
    const char *endereco;
    bool abre;
  };
  // The scheme is matched without regard to case, and it is not enough alone: an address without a
  // host and a blank one are refused too.
  for (const Caso &c : {Caso{"https://exemplo.com/sala?x=1", true}, Caso{"HTTP://exemplo.com", true},
                        Caso{"file:///etc/passwd", false}, Caso{"javascript:alert(1)", false},
                        Caso{"vexora://conversa/1", false}, Caso{"https://", false}, Caso{"  ", false}}) {
    abertos.clear();
    // The spy keeps adding up over the loop, so each case compares with the count before it.
    const int antes = int(recusas.size());
    pilha.acaoDeAbrir(QString::fromLatin1(c.endereco))();
    // Each address must either open once or be refused once, not both and not neither.
    EXPECT_EQ(abertos.size(), c.abre ? 1 : 0) << c.endereco;
    EXPECT_EQ(int(recusas.size()) - antes, c.abre ? 0 : 1) << c.endereco;
  }
  // The browser that fails to start says so.
  pilha.abrirNoNavegador = [](const QUrl &) { return false; };
  pilha.acaoDeAbrir(QStringLiteral("https://exemplo.com"))();
  EXPECT_EQ(recusas.last().first().toString(), QStringLiteral("Não consegui abrir o navegador."));
}

TEST(AvisosFlutuantes, PersisteAteAAcaoEOSeguinteEsperaAtras) {
  AvisosFlutuantes avisos(nullptr);
  int corrigido = 0;
  avisos.mostrar({QStringLiteral("Não consegui reconectar: senha recusada"), QStringLiteral("Corrigir credencial"),
                  [&] { ++corrigido; }});
  // Queued behind the first with an empty callback; showing it does not push out the current
  // toast.
  avisos.mostrar({QStringLiteral("segundo"), QStringLiteral("Tentar de novo"), {}});
  EXPECT_EQ(avisos.mensagem(), QStringLiteral("Não consegui reconectar: senha recusada"));
  // Counts those waiting, without the one on show.
  EXPECT_EQ(avisos.esperando(), 1);
  EXPECT_EQ(avisos.duracao(), 8000);
  // Runs the callback and also moves the queue on, so the second toast becomes current.
  avisos.agir();
  EXPECT_EQ(corrigido, 1);
  EXPECT_EQ(avisos.mensagem(), QStringLiteral("segundo"));
  // A bar that hides the current one first takes its place.
  avisos.substituir({QStringLiteral("terceiro"), {}, {}});
  EXPECT_EQ(avisos.mensagem(), QStringLiteral("terceiro"));
  // Hiding the replacement leaves nothing, which shows that the replaced toast was dropped and not
  // put back in the queue.
  avisos.esconderAtual();
  EXPECT_FALSE(avisos.temAviso());
}

// A passing notice goes by itself once its bar has run out, and the one
// waiting behind it shows then; one hidden early leaves the next alone.
TEST(AvisosFlutuantes, PassageiroSaiSozinho) {
  AvisosFlutuantes avisos(nullptr);
  // 60 ms keeps the real wait short; the second argument becomes the duration of the bar.
  avisos.passar(QStringLiteral("Codex atualizado para 0.170.0"), 60);
  avisos.mostrar({QStringLiteral("depois"), {}, {}});
  EXPECT_TRUE(avisos.passageiro());
  EXPECT_EQ(avisos.duracao(), 60);
  // Returns as soon as the next toast is current; the 5 s are just the limit for a slow machine.
  ASSERT_TRUE(QTest::qWaitFor([&] { return avisos.mensagem() == u"depois"; }, 5000));
  EXPECT_FALSE(avisos.passageiro());
  // Kind and duration follow the current toast, so the lasting one is back at 8000.
  EXPECT_EQ(avisos.duracao(), 8000);
  avisos.esconderAtual();
  avisos.passar(QStringLiteral("passa"), 60);
  // Hidden before its 60 ms are over, so its timer must not act on the toast that follows.
  avisos.esconderAtual();
  avisos.mostrar({QStringLiteral("fica"), {}, {}});
  // Attached after the last call, so it hears only changes that come later.
  QSignalSpy mudou(&avisos, &AvisosFlutuantes::mudou);
  // Waits five times the 60 ms. A leftover timer would hide the new toast and emit the signal
  // within that time.
  EXPECT_FALSE(mudou.wait(300));
  EXPECT_EQ(avisos.mensagem(), QStringLiteral("fica"));
}

// --- notice routing ---------------------------------------------------------

namespace {

// Records the hook calls of one run. The hooks point back to this object, so it must outlive them.
struct Roteiro {
  QStringList passos;
  bool abre = true;
  GanchosDoDestinoDoAviso ganchos(bool comTelas = true) {
    GanchosDoDestinoDoAviso g;
    g.estado.abrirConversaPorLink = [this](QString id) -> QCoro::Task<bool> {
      // Noted before the answer is given, so a refused opening leaves its line as well.
      passos << QStringLiteral("abrir ") + id;
      co_return abre;
    };
    // Differs on purpose from the ids in the notices, so the steps show which of the two reaches
    // the tab's panel.
    g.estado.conversaAtual = [] { return std::optional<QString>(QStringLiteral("atual")); };
    g.estado.atualizarNaoLidas = [this] { passos << QStringLiteral("naoLidas"); };
    g.janela.voltarAoInicio = [this] { passos << QStringLiteral("inicio"); };
    g.janela.mostrarBarra = [this](QString t) { passos << QStringLiteral("barra ") + t; };
    g.janela.abrirVersaoNova = [this] { passos << QStringLiteral("versao"); };
    // Without screens these hooks stay empty, which is how a screen that does not exist yet is
    // represented.
    if (!comTelas) return g;
    // One recorder serves four screens; the name and destination it is handed tell them apart.
    auto tela = [this](TelaDoAviso t) {
      QStringList dados;
      for (auto i = t.dados.cbegin(); i != t.dados.cend(); ++i)
        if (!i.value().isNull()) dados << i.key() + u'=' + i.value().toString();
      passos << QStringLiteral("tela ") + t.nome + u'/' + t.destino + u' ' + dados.join(u',');
    };
    g.telas.abrirAvisos = g.telas.abrirCreditos = g.telas.abrirEquipe = g.telas.abrirMensagens = tela;
    // An absent value is written as a dash, so it cannot be mistaken for an empty one.
    g.telas.abrirTarefas = [this](std::optional<QString> aba, std::optional<QString> id) {
      passos << QStringLiteral("tarefas ") + aba.value_or(QStringLiteral("-")) + u' ' + id.value_or(QStringLiteral("-"));
    };
    // The WhatsApp account comes second, so picking it for a bare contact cannot be the result of
    // taking the first.
    g.telas.contasDoMensageiro = [] {
      return QList<std::pair<QString, QString>>{{QStringLiteral("tg:1"), QStringLiteral("telegram")},
                                                {QStringLiteral("wa:55"), QStringLiteral("whatsapp")}};
    };
    return g;
  }
};

DestinoDoAviso destino(TipoDeDestino t) {
  DestinoDoAviso d;
  d.tipo = t;
  return d;
}

} // namespace

TEST(DestinoDoAviso, CadaTipoAbreSuaTela) {
  struct Caso {
    const char *nome;
    DestinoDoAviso destino;
    QStringList passos;
  };
  DestinoDoAviso conversaComAba = destino(TipoDeDestino::conversa);
  conversaComAba.conversaId = QStringLiteral("c1");
  conversaComAba.aba = QStringLiteral("longa");
  DestinoDoAviso conversa = conversaComAba;
  conversa.aba.reset();
  DestinoDoAviso tarefas = destino(TipoDeDestino::tarefas);
  tarefas.aba = QStringLiteral("agentes");
  DestinoDoAviso equipe = destino(TipoDeDestino::equipe);
  equipe.equipeId = QStringLiteral("e1");
  equipe.salaId = QStringLiteral("s1");
  DestinoDoAviso soContato = destino(TipoDeDestino::mensagens);
  soContato.contato = QStringLiteral("5511999");
  DestinoDoAviso comConta = soContato;
  comConta.contaMensageiro = QStringLiteral("tg:1");
  // Each row lists the full sequence, so an extra step fails too. A conversation without an id
  // does nothing, notices refresh the unread count before their screen opens, and a contact
  // without an account goes to wa:55, while a given tg:1 is kept.
  const QList<Caso> casos = {
      {"conversa", conversa, {QStringLiteral("abrir c1"), QStringLiteral("inicio")}},
      {"conversa com aba",
       conversaComAba,
       {QStringLiteral("abrir c1"), QStringLiteral("inicio"), QStringLiteral("tarefas longa atual")}},
      {"conversa sem id", destino(TipoDeDestino::conversa), {}},
      {"avisos", destino(TipoDeDestino::avisos), {QStringLiteral("naoLidas"), QStringLiteral("tela avisos/ ")}},
      {"tarefas", tarefas, {QStringLiteral("tarefas agentes -")}},
      {"creditos", destino(TipoDeDestino::creditos), {QStringLiteral("tela creditos/ajustes ")}},
      {"atualizar", destino(TipoDeDestino::atualizar), {QStringLiteral("versao")}},
      {"equipe", equipe, {QStringLiteral("tela equipe/equipe equipeId=e1,salaId=s1")}},
      {"contato sem conta", soContato, {QStringLiteral("tela mensagens/mensagens conta=wa:55,contato=5511999")}},
      {"contato com conta", comConta, {QStringLiteral("tela mensagens/mensagens conta=tg:1,contato=5511999")}},
      {"mensagens", destino(TipoDeDestino::mensagens), {QStringLiteral("tela mensagens/mensagens ")}},
  };
  for (const Caso &c : casos) {
    Roteiro r;
    rodar(abrirDestinoDoAviso(c.destino, r.ganchos()));
    EXPECT_EQ(r.passos, c.passos) << c.nome;
  }
}

TEST(DestinoDoAviso, ConversaQueNaoAbreMostraABarraENaoSaiDaTela) {
  Roteiro r;
  r.abre = false;
  DestinoDoAviso d = destino(TipoDeDestino::conversa);
  d.conversaId = QStringLiteral("c9");
  d.aba = QStringLiteral("longa");
  rodar(abrirDestinoDoAviso(d, r.ganchos()));
  // The opening is tried, then the bar explains; neither the return to the start nor the tab's
  // panel may follow.
  EXPECT_EQ(r.passos, (QStringList{QStringLiteral("abrir c9"),
                                   QStringLiteral("barra Entre na conta que recebeu este aviso para abrir a conversa.")}));
  // A service that fails to answer is the same refusal.
  GanchosDoDestinoDoAviso g = r.ganchos();
  g.estado.abrirConversaPorLink = [](QString) -> QCoro::Task<bool> {
    throw std::runtime_error("sem rede");
    // Not reached, but it makes the lambda a coroutine, so the exception travels in the task and
    // surfaces when awaited, not at the call.
    co_return true;
  };
  // The replaced hook notes nothing, so after this only the bar's line is expected.
  r.passos.clear();
  rodar(abrirDestinoDoAviso(d, g));
  EXPECT_EQ(r.passos, QStringList{QStringLiteral("barra Entre na conta que recebeu este aviso para abrir a conversa.")});
}

TEST(DestinoDoAviso, TelaAindaInexistenteEhRecusadaComBarra) {
  const QString recusa = QStringLiteral("barra Esta tela ainda não está disponível nesta versão do Vexora.");
  for (TipoDeDestino t : {TipoDeDestino::avisos, TipoDeDestino::tarefas, TipoDeDestino::creditos,
                          TipoDeDestino::equipe, TipoDeDestino::mensagens}) {
    Roteiro r;
    // The refusal is the sole step: even the unread refresh that goes with the notices screen is
    // left out.
    rodar(abrirDestinoDoAviso(destino(t), r.ganchos(false)));
    EXPECT_EQ(r.passos, QStringList{recusa}) << int(t);
  }
  // A conversation opens; only its tab's panel is refused.
  Roteiro r;
  DestinoDoAviso d = destino(TipoDeDestino::conversa);
  d.conversaId = QStringLiteral("c1");
  d.aba = QStringLiteral("longa");
  rodar(abrirDestinoDoAviso(d, r.ganchos(false)));
  EXPECT_EQ(r.passos, (QStringList{QStringLiteral("abrir c1"), QStringLiteral("inicio"), recusa}));
}
