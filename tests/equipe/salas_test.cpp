#include "com_servico.h"
#include "core/conversa/falsos.h"
#include "core/shell/notificacoes.h"
#include "equipe/caixa_da_equipe.h"
#include "equipe/sala_da_equipe.h"
#include "tools/servico/equipe_falsa_rele.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTest>
#include <iostream>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {
using Resposta = ServicoDaConta::Resposta;
// Real milliseconds, not time on the test's clock. When they run out qWaitFor returns false, and
// the ASSERT around it ends the test.
constexpr int kPrazo = 5000;
} // namespace

// Two people of one team: this program signed in as Ana, and Bia played by
// the stand-in's driver. The inbox and the rooms poll the stand-in for real;
// waits and limits run on the test's clock.
class Salas : public ComServico {
protected:
  // The order matters: the base class brings up the service, the ids need the accounts, and the
  // inbox is built last because it takes the signed-in state. A test that wants the inbox to poll
  // calls ligar() itself; the others only hand it to a room.
  void SetUp() override {
    ComServico::SetUp();
    ana = conta(QStringLiteral("ana@exemplo.com"), QStringLiteral("Ana Souza"));
    bia = conta(QStringLiteral("bia@exemplo.com"), QStringLiteral("Bia Lima"));
    idAna = servico.idDe(ana);
    idBia = servico.idDe(bia);
    time = equipes().criarEquipe(idAna, QStringLiteral("Casa"));
    equipes().adicionarMembro(time, idBia);
    entrar(ana);
    caixa = std::make_unique<CaixaDaEquipe>(*estado, relogio.temporizacao());
  }
  // The inbox goes first, while the service and the clock it works with are still there; the base
  // class takes its part down last.
  void TearDown() override {
    caixa.reset();
    // Requests still held end here, while the clock their waits use lives.
    EquipeApi::esquecer();
    // Outside a running event loop processEvents alone does not carry out deleteLater, so those
    // events are sent by hand. Handling them may post more, hence several rounds.
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
    ComServico::TearDown();
  }
  // The notice handler is connected before initState, so a notice raised while the page starts is
  // recorded too. The caller owns the page, and it dies with the test body, before TearDown
  // destroys the inbox it points to.
  std::unique_ptr<SalaPageState> abrir(const QString &sala) {
    ServicosDaSala s;
    s.temporizacao = relogio.temporizacao();
    s.agoraMs = relogio.agoraMs();
    s.caixa = caixa.get();
    auto p = std::make_unique<SalaPageState>(sala, time, false, s);
    QObject::connect(p.get(), &SalaPageState::aviso, [this](const QString &t) { avisos << t; });
    p->initState();
    return p;
  }
  int pedidos(const QString &rota) const { return int(servico.pedidosDe(rota).size()); }
  QString sala(const QString &id) const { return QStringLiteral("/v1/qb/equipe/sala/") + id; }
  // The wait the loop is now in: the interval of the newest live timer.
  qint64 esperaAtual() const {
    // Searches from the newest timer back and passes over dead ones and those of 40 s or more,
    // which are request limits and not backoffs. With a 45 s limit and a 2 s backoff both live it
    // returns 2000; with the limit alone it returns -1.
    for (qsizetype i = relogio.entradas.size() - 1; i >= 0; --i)
      if (relogio.entradas[i]->vivo && relogio.entradas[i]->intervalo < 40'000) return relogio.entradas[i]->intervalo;
    return -1;
  }

  // Declared ahead of the inbox that uses its timers: members are destroyed in reverse order, so
  // the clock outlives the inbox.
  RelogioFalso relogio;
  std::unique_ptr<CaixaDaEquipe> caixa;
  QString ana, bia, idAna, idBia, time;
  QStringList avisos;
};

TEST(TextoSemMarcacao, TiraAsMarcasEJuntaAsLinhas) {
  // The link keeps its label and loses its address, and the blank line between the paragraphs
  // shrinks to one space.
  EXPECT_EQ(textoSemMarcacao(QStringLiteral("## Plano **de** _hoje_ e [o link](https://x.example/a)\n\n`fim`")),
            QStringLiteral("Plano de hoje e o link fim"));
  EXPECT_EQ(textoSemMarcacao(QStringLiteral("  ~~a~~\tb  ")), QStringLiteral("a b"));
}

TEST(Tiques, RegraEHoras) {
  // The person furthest behind decides the tick. For order 7, b has seen it but c has only
  // received it, so the result is entregue. For order 5 both have seen it, which gives lida, and
  // order 8 has reached neither. Having seen a message counts as having received it, since b
  // carries no "entregue" at all.
  const Json l = Json::parse(R"({"b": {"vista": 7}, "c": {"entregue": 7.0, "vista": 5}})");
  const QStringList outros{QStringLiteral("b"), QStringLiteral("c")};
  EXPECT_EQ(tiqueDaMensagem(l, 7, outros), EstadoDoTique::entregue);
  EXPECT_EQ(tiqueDaMensagem(l, 5, outros), EstadoDoTique::lida);
  EXPECT_EQ(tiqueDaMensagem(l, 8, outros), EstadoDoTique::enviado);
  // Someone with no reading entry has received nothing. With no other people the tick also stays
  // at enviado, so "everyone has read it" is not taken as true of an empty list.
  EXPECT_EQ(tiqueDaMensagem(l, 1, {QStringLiteral("ausente")}), EstadoDoTique::enviado);
  EXPECT_EQ(tiqueDaMensagem(l, 9, {}), EstadoDoTique::enviado);
  EXPECT_EQ(horaCurta(0), QString());
  const QDateTime meiaNoite(QDate(2026, 3, 10), QTime(0, 7));
  EXPECT_EQ(horaCurta(meiaNoite.toSecsSinceEpoch()), QStringLiteral("00:07"));
  // Only eight minutes separate the two times, yet the text says "ontem": calendar days are
  // compared, not elapsed hours.
  const QDateTime ontem(QDate(2026, 3, 9), QTime(23, 59));
  EXPECT_EQ(textoDoVistoPorUltimo(ontem.toSecsSinceEpoch(), meiaNoite), QStringLiteral("visto por último ontem às 23:59"));
  EXPECT_EQ(textoDoVistoPorUltimo(meiaNoite.addSecs(3600).toSecsSinceEpoch(), meiaNoite),
            QStringLiteral("visto por último hoje às 01:07"));
  EXPECT_EQ(textoDoVistoPorUltimo(QDateTime(QDate(2025, 1, 2), QTime(8, 0)).toSecsSinceEpoch(), meiaNoite),
            QStringLiteral("visto por último em 02/01 às 08:00"));
}

TEST(MensagemDaSala, LeituraComDefaults) {
  // Each field here is missing or has an unfit type, and none of them makes the read fail. Without
  // an id the message gets the text "null", so two such messages share one id. A reaction whose
  // value is null keeps its emoji with nobody under it, and the text "true" does not count as
  // true.
  const auto m = MensagemDaSala::deJson(Json::parse(
      R"({"ordem": 7.9, "criada_em": "ontem", "anexos": [1, "x", {"nome": "a.png"}], "reacoes": {"👍": null},
          "apagada": "true", "_local": "true", "cid": ""})"));
  EXPECT_EQ(m.id(), QStringLiteral("null"));
  EXPECT_EQ(m.ordem(), 7);
  EXPECT_EQ(m.criadaEm(), 0);
  ASSERT_EQ(m.anexos().size(), 1);
  EXPECT_EQ(m.anexos()[0].nome, QStringLiteral("a.png"));
  ASSERT_EQ(m.reacoes().size(), 1);
  EXPECT_TRUE(m.reacoes()[0].second.isEmpty());
  EXPECT_FALSE(m.apagada());
  EXPECT_FALSE(m.local());
  EXPECT_TRUE(m.cid().isEmpty());
  // An order too large for an integer becomes 0, while a fractional one is cut toward zero, so
  // -3.5 gives -3 and not -4.
  EXPECT_EQ(MensagemDaSala::deJson(Json::parse(R"({"ordem": 1e300})")).ordem(), 0);
  EXPECT_EQ(MensagemDaSala::deJson(Json::parse(R"({"ordem": -3.5})")).ordem(), -3);
}

namespace {
// Turns a reply into one Json value, so two replies are compared field by field in a single
// EXPECT_EQ. The older messages read later go in `antes`, ahead of the page, which restores the
// room's order. A missing seq becomes null, which keeps it apart from 0.
Json resumo(const RespostaDaSala &r, const QList<MensagemDaSala> &antes = {}) {
  Json m = Json::array();
  for (const MensagemDaSala &x : antes + r.mensagens) m.push_back(x.paraJson());
  Json vistas = Json::object();
  for (auto it = r.vistas.cbegin(); it != r.vistas.cend(); ++it) vistas[json::u8(it.key())] = it.value();
  return Json{{"completo", r.completo}, {"mensagens", m}, {"leituras", r.leituras}, {"vistas", vistas},
              {"fila", Json(r.fila)}, {"presenca", Json(r.presenca)}, {"sala", r.sala}, {"seq", r.seq ? Json(*r.seq) : Json()}};
}
} // namespace

// A reply read in parts (the newest page of a whole room, then the rest)
// reads as the same reply parsed whole.
TEST(RespostaDaSala, LidaPorPartesComoInteira) {
  // The cases are chosen to mislead a reader that looks for the list in the raw bytes: the key
  // given twice, or written with an escape, or found inside another object or a string, plus
  // brackets and quotes within texts, odd spacing, a repeated id and broken JSON. The tests below
  // pick entries 0 and 9 by position, so new cases belong at the end.
  const char *casos[] = {
      R"({"completo": true, "mensagens": [{"id": "a", "ordem": 1}, {"id": "b", "ordem": 2}, {"id": "c", "ordem": 3}, {"id": "d"}], "seq": 5, "sala": {"tipo": "canal"}})",
      R"({"completo": true, "mensagens": [1, "x", [{"id": "a"}], {"id": "b"}, null, {"id": "c"}, {"id": "d"}]})",
      R"({"completo": true, "mensagens": [{"id": "a"}], "mensagens": [{"id": "b"}, {"id": "c"}, {"id": "d"}]})",
      R"({"completo": true, "mensagens": [{"id": "a"}, {"id": "b"}, {"id": "c"}], "mensagens": 5})",
      R"({"completo": true, "mensagens": [{"id": "a"}, {"id": "b"}, {"id": "c"}], "mensagens": "x"})",
      R"({"completo": true, "mensagen\u0073": [{"id": "a"}, {"id": "b"}, {"id": "c"}]})",
      R"({"completo": true, "mensagens": [{"id": "a", "texto": "} ] \" { [ \\"}, {"id": "b]"}, {"id": "c", "texto": "\"mensagens\": ["}]})",
      R"({"sala": {"mensagens": [1]}, "completo": true, "mensagens": [{"id": "x", "reacoes": {"👍": ["u"]}, "anexos": [{"id": "1", "nome": "a"}]}, {"id": "y"}, {"id": "z"}], "leituras": {"u": null}, "vistas": {"u": 3}})",
      " { \"completo\" : true ,\n \"mensagens\" :\n\t[ {\"id\":\"a\"} ,{\"id\":\"b\"},\r\n{\"id\":\"c\"} ] } ",
      R"({"mensagens": [{"id": "a"}, {"id": "b"}, {"id": "c"}, {"id": "d"}], "seq": 9})",
      R"({"completo": true, "mensagens": [{"id": "a", "texto": "1"}, {"id": "b"}, {"id": "a", "texto": "2"}]})",
      R"({"completo": true})",
      "", "[]", "5", R"({"mensagens": [{"id": }]})", R"({"a": 1} x)", R"({"mensagens": [{"id": "a"}])",
      R"({"a": "sem fim})", R"({"mensagens": [{"id": "a"}]]})", R"({"completo": true, "mensagens": [{"id": "a"}, {"id": "b"}, {"id": "c"}], "x": tru})",
  };
  for (const char *caso : casos) {
    const QByteArray bytes(caso);
    // The ordinary parser is the reference. When it fails, or yields something other than an
    // object, such as [] or 5, the reader by parts has to refuse the same bytes.
    const std::optional<Json> inteira = json::ler(std::string(caso));
    const std::optional<RespostaDaSala> r = RespostaDaSala::deBytes(bytes, 2);
    if (!inteira || !inteira->is_object()) {
      EXPECT_FALSE(r) << caso;
      continue;
    }
    ASSERT_TRUE(r) << caso;
    // porLer is set only when older messages were left unread; without it the page already holds
    // the whole list.
    const QList<MensagemDaSala> antes = r->porLer ? r->porLer->ler() : QList<MensagemDaSala>();
    EXPECT_EQ(resumo(*r, antes), resumo(RespostaDaSala::de(*inteira))) << caso;
  }
  // Only a whole room is read in parts.
  const auto inteira = RespostaDaSala::deBytes(casos[0], 2);
  // Of four messages with a page of two, c and d are parsed at once, while a and b wait as two raw
  // pieces. Entry 9 also has four messages but lacks "completo", so nothing in it is put off.
  EXPECT_EQ(inteira->mensagens.size(), 2);
  EXPECT_EQ(inteira->porLer->trechos.size(), 2);
  EXPECT_FALSE(RespostaDaSala::deBytes(casos[9], 2)->porLer);
  // An older message that is no JSON is left out, where a page shown is refused.
  const auto r = RespostaDaSala::deBytes(R"({"completo": true, "mensagens": [{"id": "a", "ordem": tru}, {"id": "b"}, {"id": "c"}]})", 2);
  ASSERT_TRUE(r && r->porLer);
  EXPECT_TRUE(r->porLer->ler().isEmpty());
  // Here both messages fit in the page of two, so the bad value is met at once and the whole reply
  // is refused. In the case before it, the bad message was the oldest of three and lay outside the
  // page.
  EXPECT_FALSE(RespostaDaSala::deBytes(R"({"completo": true, "mensagens": [{"id": "a"}, {"id": "b", "ordem": tru}]})", 2));
}

TEST_F(Salas, CaixaAnunciaSoOQueENovoDosOutros) {
  const QString canal = equipes().criarSala(time, idAna, QStringLiteral("canal"), QStringLiteral("geral"));
  // Posted before the inbox starts, so the first answer already contains it and it must not be
  // announced as an arrival.
  equipes().postar(canal, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("antes")}});
  QList<ChegadaNaCaixa> chegadas;
  caixa->quandoChegar = [&](const ChegadaNaCaixa &c) { chegadas << c; };
  caixa->ligar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return caixa->carregada; }, kPrazo));
  EXPECT_EQ(caixa->conversas.size(), 1);
  EXPECT_TRUE(chegadas.isEmpty());  // the first answer is silent
  const QString primeira = servico.pedidosDe(QStringLiteral("GET /v1/qb/equipe/caixa")).first().alvo;
  // The first poll asks the service not to wait, so the list can show at once even when nothing is
  // new.
  EXPECT_TRUE(primeira.endsWith(QStringLiteral("espera=0"))) << primeira.toStdString();

  // Held: a message of Bia's wakes it and is announced once.
  equipes().postar(canal, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("**Oi** [Ana](x)")}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !chegadas.isEmpty(); }, kPrazo));
  EXPECT_EQ(chegadas.first().texto, QStringLiteral("Oi Ana"));
  EXPECT_EQ(chegadas.first().autorId, idBia);
  // The open room, but in a window that is not in front: still announced,
  // on the desktop.
  struct Gravados : CamadaDeAvisos {
    int vistos = 0;
    QCoro::Task<quint32> mostrar(QString, QString, QList<Acao>) override { co_return quint32(++vistos); }
    void fechar(quint32) override {}
  } desktop;
  Notificacoes::instance().usarCamada(&desktop);
  caixa->salaAberta = canal;
  caixa->didChangeAppLifecycleState(Qt::ApplicationInactive);
  equipes().postar(canal, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("minimizada")}});
  // The result is kept and the layer unhooked before the ASSERT. A failing ASSERT leaves the test
  // at once, and the shared Notificacoes would then still point to `desktop`, a local that is
  // gone.
  const bool avisou = QTest::qWaitFor([&] { return desktop.vistos == 1; }, kPrazo);
  Notificacoes::instance().usarCamada(nullptr);
  ASSERT_TRUE(avisou);
  // The message went to the desktop instead of the callback, so the count of arrivals stays at
  // one.
  EXPECT_EQ(chegadas.size(), 1);
  caixa->didChangeAppLifecycleState(Qt::ApplicationActive);
  equipes().postar(canal, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("aberta")}});
  // Waiting for the inbox to reach the service's own sequence shows that the poll carrying this
  // message was handled. Checking the count straight away would pass even if the announcement were
  // merely late.
  const qint64 seq = equipes().seq();
  ASSERT_TRUE(QTest::qWaitFor([&] { return caixa->seq >= seq; }, kPrazo));
  EXPECT_EQ(chegadas.size(), 1);
}

TEST_F(Salas, CaixaRecuaEmFalhasEParaNo401) {
  servico.roteirizar(QStringLiteral("GET /v1/qb/equipe/caixa"), Resposta::de(500).repetida(6));
  caixa->ligar();
  // 2, 4, 6, 8, 10, then 20 s on the test's clock.
  for (const qint64 espera : {2000, 4000, 6000, 8000, 10000, 20000}) {
    // While a backoff is armed no request can leave until the test moves the clock, so this count
    // is stable and each advance must add exactly one.
    const int antes = pedidos(QStringLiteral("GET /v1/qb/equipe/caixa"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return esperaAtual() == espera; }, kPrazo)) << espera;
    relogio.avancar(espera);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pedidos(QStringLiteral("GET /v1/qb/equipe/caixa")) == antes + 1; }, kPrazo));
  }
  // Six failures and the seventh request, which succeeds, make seven; the eighth is the next poll,
  // already under way.
  ASSERT_TRUE(QTest::qWaitFor([&] { return caixa->carregada && pedidos(QStringLiteral("GET /v1/qb/equipe/caixa")) == 8; }, kPrazo));
  // "conversas" that is not a list fails the poll and keeps the list.
  servico.roteirizar(QStringLiteral("GET /v1/qb/equipe/caixa"), Resposta::de(200, R"({"conversas": 3, "seq": 99})"));
  // The restart sends a poll at once, and it takes the scripted reply. The wait is back at 2 s,
  // not 20 s, so the earlier run of failures no longer counts. The 99 in the refused reply must
  // not be kept either, or later polls would ask for changes from a point the list never reached.
  caixa->reiniciar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return esperaAtual() == 2000; }, kPrazo));
  EXPECT_NE(caixa->seq, 99);
  // A 401 ends the loop until a restart.
  servico.roteirizar(QStringLiteral("GET /v1/qb/equipe/caixa"), Resposta::de(401));
  relogio.avancar(2000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico.pedidosDe(QStringLiteral("GET /v1/qb/equipe/caixa")).last().status == 401; }, kPrazo));
  const int depois = pedidos(QStringLiteral("GET /v1/qb/equipe/caixa"));
  // A minute is longer than the longest backoff, so a retry still armed would fire here and raise
  // the count.
  relogio.avancar(60'000);
  QCoreApplication::processEvents();
  EXPECT_EQ(pedidos(QStringLiteral("GET /v1/qb/equipe/caixa")), depois);
}

TEST_F(Salas, MensagemTiquesEVistaSoEmFrente) {
  const QString grupo = equipes().criarSala(time, idAna, QStringLiteral("grupo"), QStringLiteral("Dupla"), {idBia});
  auto s = abrir(grupo);
  ASSERT_TRUE(QTest::qWaitFor([&] { return s->carregou(); }, kPrazo));
  EXPECT_EQ(s->subtitulo(), QStringLiteral("Bia, você"));
  // The spies start after the first load, so they count only what happens to a list already on
  // show.
  QSignalSpy resets(s->mensagens(), &QAbstractItemModel::modelReset);
  QSignalSpy insercoes(s->mensagens(), &QAbstractItemModel::rowsInserted);

  s->definirTexto(QStringLiteral("Oi"));
  s->enviar();
  // At once, with the clock.
  ASSERT_EQ(s->mensagens()->rowCount(), 1);
  const QModelIndex i = s->mensagens()->index(0);
  EXPECT_EQ(i.data(ListaDaSala::TextoRole).toString(), QStringLiteral("Oi"));
  EXPECT_EQ(i.data(ListaDaSala::TiqueRole).toInt(), int(EstadoDoTique::enviando));
  EXPECT_TRUE(s->texto().isEmpty());
  // The row stops being local once the service's copy takes the place of the pending one; the row
  // count must stay at one, or the message would show twice.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const auto *m = s->mensagens()->mensagem(0);
    return m && !m->local();
  }, kPrazo));
  EXPECT_EQ(s->mensagens()->rowCount(), 1);
  EXPECT_EQ(s->mensagens()->index(0).data(ListaDaSala::TiqueRole).toInt(), int(EstadoDoTique::enviado));
  EXPECT_EQ(equipes().mensagensDe(grupo).size(), 1);

  // Bia's client polls: two ticks; Bia reads: blue.
  equipes().entregarA(idBia);
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return s->mensagens()->index(0).data(ListaDaSala::TiqueRole).toInt() == int(EstadoDoTique::entregue);
  }, kPrazo));
  equipes().marcarVista(grupo, idBia, 1);
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return s->mensagens()->index(0).data(ListaDaSala::TiqueRole).toInt() == int(EstadoDoTique::lida);
  }, kPrazo));
  // Only Bia is listed: the author does not appear among those who saw her own message.
  const QVariantList vistoPor = s->mensagens()->index(0).data(ListaDaSala::VistoPorRole).toList();
  ASSERT_EQ(vistoPor.size(), 1);
  EXPECT_EQ(vistoPor[0].toMap().value(QStringLiteral("nome")).toString(), QStringLiteral("Bia Lima"));
  EXPECT_EQ(vistoPor[0].toMap().value(QStringLiteral("id")).toString(), idBia);

  // Bia's message while Ana's window is not in front: no read mark until it is.
  caixa->didChangeAppLifecycleState(Qt::ApplicationInactive);
  equipes().postar(grupo, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("Tudo bem?")}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return s->mensagens()->rowCount() == 2; }, kPrazo));
  EXPECT_EQ(s->mensagens()->index(1).data(ListaDaSala::AutorIdRole).toString(), idBia);
  // Her mark stands at 1, the order of her own message. Bia's has order 2 and is already in the
  // list, so only the inactive window keeps the mark back.
  EXPECT_EQ(equipes().leituraDe(grupo, idAna).value(QStringLiteral("vista")).toInteger(), 1);
  caixa->didChangeAppLifecycleState(Qt::ApplicationActive);
  ASSERT_TRUE(QTest::qWaitFor([&] { return equipes().leituraDe(grupo, idAna).value(QStringLiteral("vista")).toInteger() == 2; }, kPrazo));
  // The list grew row by row, never rebuilt: the pending copy, its
  // confirmed form, Bia's message.
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(insercoes.count(), 3);

  // Typing: the subtitle, gone when the marks expire on the clock.
  equipes().digitar(grupo, idBia, true, 3);
  ASSERT_TRUE(QTest::qWaitFor([&] { return s->subtitulo() == QStringLiteral("Bia digitando…"); }, kPrazo));
  // The mark lasts 3 s and the clock moves 3.3 s. The next check does not wait for a reply, so the
  // page has to drop the mark by itself.
  relogio.avancar(3300);
  EXPECT_EQ(s->subtitulo(), QStringLiteral("Bia, você"));
}

// In a room where the person's latest message lies far above the newest
// rows, the seen-by row still sits under it, follows a newer one of theirs
// that a reply brings, and the read mark reaches the newest order.
TEST_F(Salas, VistoPorDaMinhaMensagemLongeDoFim) {
  const QString grupo = equipes().criarSala(time, idAna, QStringLiteral("grupo"), QStringLiteral("Dupla"), {idBia});
  equipes().postar(grupo, idAna, QJsonObject{{QStringLiteral("texto"), QStringLiteral("Minha")}});
  equipes().encherSala(grupo, idBia, 500);
  // Her message has order 1 and the 500 that follow take orders 2 to 501, so Bia has read
  // everything and the seen-by row belongs to row 0.
  equipes().marcarVista(grupo, idBia, 501);
  auto s = abrir(grupo);
  // The older messages, her own among them, follow the newest page.
  ASSERT_TRUE(QTest::qWaitFor([&] { return s->mensagens()->rowCount() == 501; }, kPrazo));
  // Looks at every row instead of stopping at the first hit, so a second seen-by row is caught. It
  // also runs inside a qWaitFor below, so two such rows fail the test even if they appear only for
  // a moment. With none it returns -1.
  const auto linhaDoVisto = [&] {
    int r = -1;
    for (int i = 0; i < s->mensagens()->rowCount(); ++i)
      if (!s->mensagens()->index(i).data(ListaDaSala::VistoPorRole).toList().isEmpty()) {
        EXPECT_EQ(r, -1) << "two seen-by rows";
        r = i;
      }
    return r;
  };
  const auto vista = [&] { return equipes().leituraDe(grupo, idAna).value(QStringLiteral("vista")).toInteger(); };
  EXPECT_EQ(linhaDoVisto(), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return vista() == 501; }, kPrazo));

  equipes().postar(grupo, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("Mais uma")}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return s->mensagens()->rowCount() == 502; }, kPrazo));
  EXPECT_EQ(linhaDoVisto(), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return vista() == 502; }, kPrazo));

  // Ana's newer message from another of her devices, read by Bia.
  equipes().postar(grupo, idAna, QJsonObject{{QStringLiteral("texto"), QStringLiteral("De outro aparelho")}});
  equipes().marcarVista(grupo, idBia, 503);
  ASSERT_TRUE(QTest::qWaitFor([&] { return s->mensagens()->rowCount() == 503 && linhaDoVisto() == 502; }, kPrazo))
      << linhaDoVisto();
}

TEST_F(Salas, EnvioRecusadoEReenvioComOMesmoCid) {
  const QString canal = equipes().criarSala(time, idAna, QStringLiteral("canal"), QStringLiteral("geral"));
  auto s = abrir(canal);
  ASSERT_TRUE(QTest::qWaitFor([&] { return s->carregou(); }, kPrazo));
  const QString rota = QStringLiteral("POST /v1/qb/equipe/sala/") + canal + QStringLiteral("/mensagens");
  // Only one failure is scripted, so the resend further down reaches the service's normal
  // handling.
  servico.roteirizar(rota, Resposta::de(500, R"({"error": {"message": "Fora do ar."}})"));
  s->definirTexto(QStringLiteral("Primeira"));
  s->enviar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !avisos.isEmpty(); }, kPrazo));
  EXPECT_EQ(avisos.first(), QStringLiteral("Fora do ar."));
  const auto *m = s->mensagens()->mensagem(0);
  ASSERT_TRUE(m);
  EXPECT_EQ(s->mensagens()->index(0).data(ListaDaSala::TiqueRole).toInt(), int(EstadoDoTique::falhou));
  // The cid is copied out because m points to an entry of a list that the resend changes; the wait
  // below looks its entry up anew.
  const QString cid = m->cid();
  s->reenviar(cid);
  EXPECT_EQ(s->mensagens()->index(0).data(ListaDaSala::TiqueRole).toInt(), int(EstadoDoTique::enviando));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const auto *x = s->mensagens()->mensagem(0);
    return x && !x->local();
  }, kPrazo));
  const auto envios = servico.pedidosDe(rota);
  // Both posts carry one cid, which lets the service recognise a retry. With a new cid, a message
  // that was stored but whose answer got lost would be stored twice.
  ASSERT_EQ(envios.size(), 2);
  EXPECT_EQ(envios[0].json().value(QStringLiteral("cid")).toString(), cid);
  EXPECT_EQ(envios[1].json().value(QStringLiteral("cid")).toString(), cid);
  EXPECT_EQ(s->mensagens()->rowCount(), 1);
  // The same cid posted again stores nothing new.
  equipes().postar(canal, idAna, envios[1].json());
  EXPECT_EQ(equipes().mensagensDe(canal).size(), 1);
}

TEST_F(Salas, MencoesQueFicamNoTextoEAnexos) {
  const QString canal = equipes().criarSala(time, idAna, QStringLiteral("canal"), QStringLiteral("geral"));
  auto s = abrir(canal);
  ASSERT_TRUE(QTest::qWaitFor([&] { return s->carregou() && s->candidatosAMencao().size() == 2; }, kPrazo));
  const QString rota = QStringLiteral("POST /v1/qb/equipe/sala/") + canal + QStringLiteral("/mensagens");
  s->definirTexto(QStringLiteral("Oi"));
  s->mencionar(idBia);
  s->mencionar(idBia);
  EXPECT_EQ(s->texto(), QStringLiteral("Oi @Bia @Bia "));
  s->enviar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return pedidos(rota) == 1; }, kPrazo));
  // The text names Bia twice, but the list sent with it holds her id once.
  EXPECT_EQ(servico.pedidosDe(rota)[0].json().value(QStringLiteral("mencoes")).toArray(), QJsonArray{idBia});
  // Deleted before sending: carried by nobody.
  s->mencionar(idBia);
  // Replacing the text removes the "@Bia" just inserted. Mentions are matched against the text
  // when sending, so nobody is notified by a name that is no longer there.
  s->definirTexto(QStringLiteral("sem ninguém"));
  s->enviar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return pedidos(rota) == 2; }, kPrazo));
  EXPECT_TRUE(servico.pedidosDe(rota)[1].json().value(QStringLiteral("mencoes")).toArray().isEmpty());

  QTemporaryDir dir;
  const QString grande = dir.filePath(QStringLiteral("grande.bin"));
  {
    // Resizing sets the length, one byte over the limit, without writing that much data. The inner
    // scope closes the file before it is attached.
    QFile f(grande);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(SalaPageState::kMaiorAnexo + 1));
  }
  const QString fifo = dir.filePath(QStringLiteral("cano"));
  // Opening a FIFO to read blocks until someone opens it to write, and nobody does here. Attaching
  // it has to be refused without that wait, or the test would hang.
  ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  rodar(s->_anexarArquivo(grande));
  rodar(s->_anexarArquivo(fifo));
  EXPECT_EQ(avisos, (QStringList{SalaPageState::kAnexoGrande, QStringLiteral("Não consegui ler esse arquivo.")}));
  const QString foto = dir.filePath(QStringLiteral("Foto.JPG"));
  {
    QFile f(foto);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Exactly the limit is still accepted; only one byte more is refused. The content is no
    // picture, so the type image/jpeg asserted below must come from the name, in spite of its
    // capitals.
    f.write(QByteArray(SalaPageState::kMaiorAnexo, 'x'));
  }
  rodar(s->_anexarArquivo(foto));
  ASSERT_EQ(s->anexosPendentes(), QVariantList{QStringLiteral("Foto.JPG")});
  // With a file pending, a message without text is still sent.
  s->definirTexto(QString());
  s->enviar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return pedidos(rota) == 3; }, kPrazo));
  const QJsonObject corpo = servico.pedidosDe(rota)[2].json();
  EXPECT_EQ(corpo.value(QStringLiteral("texto")).toString(), QString());
  EXPECT_EQ(corpo.value(QStringLiteral("anexos")).toArray()[0].toObject().value(QStringLiteral("tipo")).toString(),
            QStringLiteral("image/jpeg"));
  EXPECT_FALSE(corpo.contains(QStringLiteral("responde_a")));
}

TEST_F(Salas, RecuoDaSalaRespostaVelhaESemAcesso) {
  const QString canal = equipes().criarSala(time, idAna, QStringLiteral("canal"), QStringLiteral("geral"));
  equipes().postar(canal, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("um")}});
  auto s = abrir(canal);
  ASSERT_TRUE(QTest::qWaitFor([&] { return s->carregou(); }, kPrazo));
  const QString primeira = servico.pedidosDe(QStringLiteral("GET ") + sala(canal)).first().alvo;
  EXPECT_TRUE(primeira.endsWith(QStringLiteral("desde=0&espera=0"))) << primeira.toStdString();

  // A reload taken now and released after newer replies changes nothing.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const auto p = servico.pedidosDe(QStringLiteral("GET ") + sala(canal));
    return p.size() == 2 && p.last().status == 0;
  }, kPrazo));
  equipes().reterProxima();
  auto velha = s->_recarregarSala();
  equipes().postar(canal, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("dois")}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return s->mensagens()->rowCount() == 2; }, kPrazo));
  const qint64 seq = s->_seqDaSala;
  equipes().soltarRetida();
  rodar(std::move(velha));
  EXPECT_EQ(s->mensagens()->rowCount(), 2);
  // The loop goes on polling meanwhile, so the sequence may have grown; what it must not do is
  // fall back to that of the old reply.
  EXPECT_GE(s->_seqDaSala, seq);

  // Failures: 2 s five times, then 10 s.
  servico.roteirizar(QStringLiteral("GET ") + sala(canal), Resposta::de(503).repetida(6));
  // The new message ends the poll being held, so the loop asks again and meets the scripted
  // failures.
  equipes().postar(canal, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("três")}});
  // Unlike the inbox, whose waits grow step by step, a room keeps to 2 s for five failures in a
  // row and goes to 10 s at the sixth.
  for (const qint64 espera : {2000, 2000, 2000, 2000, 2000, 10000}) {
    const int antes = pedidos(QStringLiteral("GET ") + sala(canal));
    ASSERT_TRUE(QTest::qWaitFor([&] { return esperaAtual() == espera && pedidos(QStringLiteral("GET ") + sala(canal)) >= antes; }, kPrazo));
    relogio.avancar(espera);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pedidos(QStringLiteral("GET ") + sala(canal)) == antes + 1; }, kPrazo));
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return s->mensagens()->rowCount() == 3; }, kPrazo));
  EXPECT_EQ(s->mensagens()->index(2).data(ListaDaSala::TextoRole).toString(), QStringLiteral("três"));

  // Taken out: the no-access view, and the inbox restarts once.
  const quint64 geracao = caixa->geracao;
  equipes().tirarDaSala(canal, idAna);
  ASSERT_TRUE(QTest::qWaitFor([&] { return s->semAcesso(); }, kPrazo));
  EXPECT_EQ(caixa->geracao, geracao + 1);
}

TEST_F(Salas, FilaDaIaEResposta) {
  const QString ia = equipes().criarSala(time, idAna, QStringLiteral("ia"), QStringLiteral("Planejamento"));
  auto s = abrir(ia);
  ASSERT_TRUE(QTest::qWaitFor([&] { return s->carregou() && s->_ehIa(); }, kPrazo));
  const QString rota = QStringLiteral("POST /v1/qb/equipe/sala/") + ia + QStringLiteral("/mensagens");
  // Posted before Ana sends hers, which puts Bia's prompt at the head of the queue and makes it
  // the one that starts.
  equipes().postar(ia, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("pedido da Bia")}});
  s->definirTexto(QStringLiteral("meu pedido"));
  s->enviar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return s->fila().size() == 2 && pedidos(rota) == 1; }, kPrazo));
  equipes().iaComecar(ia);
  ASSERT_TRUE(QTest::qWaitFor([&] { return s->fila().first().toMap().value(QStringLiteral("rodando")).toBool(); }, kPrazo));
  // These maps are copies taken while both prompts are queued, so the id used to cancel later does
  // not depend on the panel's next update.
  const QVariantMap rodando = s->fila()[0].toMap(), minha = s->fila()[1].toMap();
  EXPECT_EQ(rodando.value(QStringLiteral("subtitulo")).toString(), QStringLiteral("respondendo agora"));
  EXPECT_FALSE(rodando.value(QStringLiteral("podeCancelar")).toBool());
  EXPECT_EQ(minha.value(QStringLiteral("titulo")).toString(), QStringLiteral("Ana Souza: meu pedido"));
  EXPECT_EQ(minha.value(QStringLiteral("subtitulo")).toString(), QStringLiteral("na fila"));
  EXPECT_TRUE(minha.value(QStringLiteral("podeCancelar")).toBool());
  // The waiting prompt is in the queue panel only, not in the list.
  for (int i = 0; i < s->mensagens()->rowCount(); ++i)
    EXPECT_NE(s->mensagens()->index(i).data(ListaDaSala::TextoRole).toString(), QStringLiteral("meu pedido"));
  s->cancelarNaFila(minha.value(QStringLiteral("id")).toString());
  ASSERT_TRUE(QTest::qWaitFor([&] { return s->fila().size() == 1; }, kPrazo));
  equipes().iaTerminar(ia, QStringLiteral("**Pronto**"), QStringLiteral("pronta"), QStringLiteral("A fila parou."));
  ASSERT_TRUE(QTest::qWaitFor([&] { return s->fila().isEmpty() && !s->pausada().isEmpty(); }, kPrazo));
  // Without this flag the loop would pass when no answer of the AI arrived at all. The text must
  // keep its ** marks: the room's model hands out the raw text, unlike the inbox announcement,
  // which strips them.
  bool achou = false;
  for (int i = 0; i < s->mensagens()->rowCount(); ++i)
    if (s->mensagens()->index(i).data(ListaDaSala::TipoRole).toString() == u"ia") {
      achou = true;
      EXPECT_EQ(s->mensagens()->index(i).data(ListaDaSala::TextoRole).toString(), QStringLiteral("**Pronto**"));
    }
  EXPECT_TRUE(achou);
}

TEST_F(Salas, DigitacaoAvisaComIntervalos) {
  const QString canal = equipes().criarSala(time, idAna, QStringLiteral("canal"), QStringLiteral("geral"));
  auto s = abrir(canal);
  ASSERT_TRUE(QTest::qWaitFor([&] { return s->carregou(); }, kPrazo));
  const QString rota = QStringLiteral("POST /v1/qb/equipe/sala/") + canal + QStringLiteral("/presenca");
  // The values come in the order the service received them, so the comparisons check the sequence
  // and not just the number of notices.
  const auto valores = [&] {
    QList<bool> r;
    for (const auto &p : servico.pedidosDe(rota)) r << p.json().value(QStringLiteral("digitando")).toBool();
    return r;
  };
  s->definirTexto(QStringLiteral("a"));
  relogio.avancar(1000);
  s->definirTexto(QStringLiteral("ab"));
  // The second key, at 1000 ms, comes too soon for another notice but starts the 4 s of silence
  // again. At 4999 ms only "true" has been sent, and the next millisecond completes the pause and
  // sends "false".
  relogio.avancar(3999);
  ASSERT_TRUE(QTest::qWaitFor([&] { return pedidos(rota) == 1; }, kPrazo));
  relogio.avancar(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return pedidos(rota) == 2; }, kPrazo));
  EXPECT_EQ(valores(), (QList<bool>{true, false}));
  // Typing on and on: true again once more than 3 s passed.
  for (int i = 0; i < 10; ++i) {
    // One key a second, starting after the "false": the first sends "true" at once. The key 3 s
    // later is not yet past the interval, so the next notices go with the fifth and the ninth
    // keys. That makes three more, five in all, and the pauses of 1 s never reach the 4 s that
    // would send "false".
    s->definirTexto(QStringLiteral("x").repeated(i + 1));
    relogio.avancar(1000);
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return pedidos(rota) == 5; }, kPrazo));
  EXPECT_EQ(valores(), (QList<bool>{true, false, true, true, true}));
}

TEST_F(Salas, LimitesDasLongasNoRelogioDoTeste) {
  // A poll the service never answers fails at 45 s (the inbox) and 40 s
  // (a room) on the test's clock, then backs off.
  servico.roteirizar(QStringLiteral("GET /v1/qb/equipe/caixa"), Resposta::propria().silenciosa());
  caixa->ligar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return pedidos(QStringLiteral("GET /v1/qb/equipe/caixa")) == 1; }, kPrazo));
  // One millisecond short of the limit. The 45 s timer is still live, but esperaAtual passes over
  // it, so -1 means that no backoff has begun.
  relogio.avancar(44'999);
  QCoreApplication::processEvents();
  EXPECT_EQ(esperaAtual(), -1);
  relogio.avancar(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return esperaAtual() == 2000; }, kPrazo));
  // Only one silent answer was scripted, so the poll after the backoff is served normally and
  // loads the list.
  relogio.avancar(2000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return caixa->carregada; }, kPrazo));

  const QString canal = equipes().criarSala(time, idAna, QStringLiteral("canal"), QStringLiteral("geral"));
  servico.roteirizar(QStringLiteral("GET ") + sala(canal), Resposta::propria().silenciosa());
  auto s = abrir(canal);
  ASSERT_TRUE(QTest::qWaitFor([&] { return pedidos(QStringLiteral("GET ") + sala(canal)) == 1; }, kPrazo));
  // The inbox still polls on this same clock. The 42 s advanced in this part stay below its 45 s
  // limit, so only the room's request runs out.
  relogio.avancar(40'000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !s->erroDoLaco().isEmpty(); }, kPrazo));
  EXPECT_EQ(s->erroDoLaco(), QbSync::kDemorou);
  relogio.avancar(2000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return s->carregou(); }, kPrazo));
  // A good reply clears the error, so an old failure does not stay on show once the room has
  // loaded.
  EXPECT_TRUE(s->erroDoLaco().isEmpty());
}

TEST_F(Salas, SalaDeCemMilMensagensEEntradasRuins) {
  const QString canal = equipes().criarSala(time, idAna, QStringLiteral("canal"), QStringLiteral("cheio"));
  equipes().encherSala(canal, idBia, 100'000);
  // Bad entries: no id (they share "null"), fractional, negative and huge order, text time.
  equipes().inserirBruta(canal, QJsonObject{{QStringLiteral("texto"), QStringLiteral("sem id")}});
  equipes().inserirBruta(canal, QJsonObject{{QStringLiteral("texto"), QStringLiteral("sem id 2")}, {QStringLiteral("ordem"), -4.5}});
  equipes().inserirBruta(canal, QJsonObject{{QStringLiteral("id"), QStringLiteral("x")}, {QStringLiteral("ordem"), 1e300},
                                            {QStringLiteral("criada_em"), QStringLiteral("ontem")}});
  QElapsedTimer t;
  t.start();
  auto s = abrir(canal);
  ASSERT_TRUE(QTest::qWaitFor([&] { return s->carregou(); }, 60'000));
  // Read right after the first page arrives, so it measures how long opening takes and not the
  // loading of the whole room. It is only printed, so a slow machine does not fail on it.
  const qint64 ms = t.elapsed();
  // The newest page first, the newest message at its end; the rest after.
  const int primeira = s->mensagens()->rowCount();
  EXPECT_LT(primeira, 1000);
  EXPECT_EQ(s->mensagens()->index(primeira - 1).data(ListaDaSala::TextoRole).toString(),
            QStringLiteral("Mensagem número 100000 da sala cheia."));
  ASSERT_TRUE(QTest::qWaitFor([&] { return s->mensagens()->rowCount() == 100'002; }, 60'000));
  // The two without id are one entry under "null", as the record reads them.
  EXPECT_EQ(s->mensagens()->index(0).data(ListaDaSala::OrdemRole).toLongLong(), -4);
  EXPECT_EQ(s->mensagens()->index(100'001).data(ListaDaSala::TextoRole).toString(),
            QStringLiteral("Mensagem número 100000 da sala cheia."));
  std::cout << "[ medida ] sala de 100000 mensagens aberta em " << ms << " ms" << std::endl;
  // The room stays live: a new message is one more row.
  equipes().postar(canal, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("depois")}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return s->mensagens()->rowCount() == 100'003; }, 10'000));
}

TEST_F(Salas, CortesPeloReleRecuamEAlcancamSemDuplicar) {
  ReleDaEquipe rele(servico.porta());
  ASSERT_NE(rele.ouvir(), 0);
  entrar(ana, QStringLiteral("http://127.0.0.1:%1/v1").arg(rele.porta()));
  const QString canal = equipes().criarSala(time, idAna, QStringLiteral("canal"), QStringLiteral("geral"));
  equipes().postar(canal, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("um")}});
  auto s = abrir(canal);
  ASSERT_TRUE(QTest::qWaitFor([&] { return s->carregou(); }, kPrazo));
  const auto held = [&] {
    const auto p = servico.pedidosDe(QStringLiteral("GET ") + sala(canal));
    return !p.isEmpty() && p.last().status == 0;
  };
  ASSERT_TRUE(QTest::qWaitFor(held, kPrazo));
  // Qt may send a GET whose connection dropped unanswered once more by
  // itself: cut until the loop sees the failure and backs off.
  int cortes = 0;
  // Stops once the 2 s backoff is armed and the error is set, or after four cuts, so a loop that
  // never backs off cannot keep the test here.
  while (!(esperaAtual() == 2000 && !s->erroDoLaco().isEmpty()) && cortes < 4) {
    const int antes = pedidos(QStringLiteral("GET ") + sala(canal));
    rele.cortarTudo();
    ++cortes;
    (void)QTest::qWaitFor([&] {
      // Either the loop backed off or a resent GET is being held and needs another cut. The count
      // must have grown, because the request just cut may still be the last one listed with status
      // 0.
      return (esperaAtual() == 2000 && !s->erroDoLaco().isEmpty()) ||
             (pedidos(QStringLiteral("GET ") + sala(canal)) > antes && held());
    }, kPrazo);
  }
  // The loop can also end by using up its four cuts, so the backoff has to be confirmed here.
  ASSERT_EQ(esperaAtual(), 2000);
  std::cout << "[ medida ] cortes até o recuo: " << cortes << std::endl;
  // Both are posted during the backoff, when no poll is open, so the room has to catch up on what
  // it missed with its next request.
  equipes().postar(canal, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("dois")}});
  equipes().postar(canal, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("três")}});
  relogio.avancar(2000);
  // At least three, not exactly three: a duplicate then shows in the comparison of texts below
  // instead of as a wait that runs out.
  ASSERT_TRUE(QTest::qWaitFor([&] { return s->mensagens()->rowCount() >= 3; }, kPrazo));
  QStringList textos;
  for (int i = 0; i < s->mensagens()->rowCount(); ++i) textos << s->mensagens()->index(i).data(ListaDaSala::TextoRole).toString();
  EXPECT_EQ(textos, (QStringList{QStringLiteral("um"), QStringLiteral("dois"), QStringLiteral("três")}));
}

TEST_F(Salas, RespostaParadaDepoisDoCabecalhoEGotejada) {
  ReleDaEquipe rele(servico.porta());
  ASSERT_NE(rele.ouvir(), 0);
  entrar(ana, QStringLiteral("http://127.0.0.1:%1/v1").arg(rele.porta()));
  const QString canal = equipes().criarSala(time, idAna, QStringLiteral("canal"), QStringLiteral("geral"));
  equipes().postar(canal, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("um")}});
  auto s = abrir(canal);
  ASSERT_TRUE(QTest::qWaitFor([&] { return s->carregou(); }, kPrazo));
  const auto segurado = [&] {
    const auto p = servico.pedidosDe(QStringLiteral("GET ") + sala(canal));
    return !p.isEmpty() && p.last().status == 0;
  };
  ASSERT_TRUE(QTest::qWaitFor(segurado, kPrazo));
  const auto textos = [&] {
    QStringList t;
    for (int i = 0; i < s->mensagens()->rowCount(); ++i) t << s->mensagens()->index(i).data(ListaDaSala::TextoRole).toString();
    return t;
  };
  // The held answer's head comes and its body never does: the room's own
  // limit ends the wait, and the loop backs off.
  rele.definirModo(ReleDaEquipe::Modo::pararDepoisDoCabecalho);
  equipes().postar(canal, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("dois")}});
  // Once the relay is holding something back, the answer to the poll is on its way but incomplete,
  // and the list must not show any of it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return rele.retidos() > 0; }, kPrazo));
  EXPECT_EQ(textos(), QStringList{QStringLiteral("um")});
  relogio.avancar(40'000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return esperaAtual() == 2000; }, kPrazo));
  // Then every answer comes a few bytes at a time: each is read whole.
  rele.definirModo(ReleDaEquipe::Modo::gotejar, 7, 1);
  equipes().postar(canal, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("três")}});
  relogio.avancar(2000);
  // Replies that arrive in small pieces take longer in real time, so this wait is given 30 s
  // instead of kPrazo.
  ASSERT_TRUE(QTest::qWaitFor([&] { return s->mensagens()->rowCount() == 3; }, 30'000)) << textos().join(u'|').toStdString();
  // "dois" was in the answer that never finished. It shows up now only if the failed poll left the
  // room's sequence where it was, so that the next one asks for it again.
  EXPECT_EQ(textos(), (QStringList{QStringLiteral("um"), QStringLiteral("dois"), QStringLiteral("três")}));
  EXPECT_TRUE(s->erroDoLaco().isEmpty());
}
