/*
 * Tests the team inbox, its desktop notices, the team routes and the sharing of a chat. The first
 * two tests call pure functions on hand-written JSON. The others use a fixture where Ana is signed
 * in and shares a team with Bia, and where a recording layer takes the place of the desktop. A
 * message posted on the test service reaches the inbox, which passes it to a callback or to that
 * layer depending on the application's state. The sharing test replaces the screens with lambdas
 * and then checks the requests sent, the notices shown and the rooms opened.
 */
#include "com_servico.h"
#include "core/conversa/falsos.h"
#include "core/shell/notificacoes.h"
#include "equipe/caixa_da_equipe.h"
#include "equipe/chats_da_equipe.h"
#include "equipe/compartilhar_conversa.h"
#include "equipe/equipe_estado.h"

#include <QJsonArray>
#include <QTest>

namespace {
constexpr int kPrazo = 5000;
using Resposta = ServicoDaConta::Resposta;

// The desktop's notices as this program left them.
class AvisosGravados : public CamadaDeAvisos {
public:
  struct Aviso {
    QString titulo, corpo;
  };
  quint32 proximo = 1;
  QMap<quint32, Aviso> naTela;
  QCoro::Task<quint32> mostrar(QString titulo, QString corpo, QList<Acao>) override {
    naTela.insert(proximo, Aviso{titulo, corpo});
    // The handle returned is the key just used; the increment applies to the next notice.
    // Returning the new value would make fechar remove the wrong entry.
    co_return proximo++;
  }
  void fechar(quint32 h) override { naTela.remove(h); }
};

Json j(const char *texto) { return Json::parse(texto); }
QList<ConversaDaCaixa> salas(const char *texto) {
  QList<ConversaDaCaixa> r;
  for (const Json &c : Json::parse(texto)) r << ConversaDaCaixa(c);
  return r;
}
QStringList ids(const QList<ConversaDaCaixa> &l) {
  QStringList r;
  for (const ConversaDaCaixa &c : l) r << c.id();
  return r;
}
} // namespace

TEST(SecaoDaEquipe, SalasArquivadasEContagem) {
  const auto l = salas(R"([
    {"id": "c", "tipo": "canal", "nao_lidas": 3},
    {"id": "ia1", "tipo": "ia", "nao_lidas": 9},
    {"id": "g", "tipo": "grupo", "nao_lidas": 5, "silenciada": true},
    {"id": "d", "tipo": "direta", "arquivada": true, "nao_lidas": 4},
    {"id": "x", "tipo": "canal", "arquivada_sala": true},
    {"id": "y", "tipo": "canal", "arquivada": "true", "nao_lidas": "7"},
    {"id": "ia2", "tipo": "ia", "arquivada": true}])");
  // Rooms of type ia belong to neither list, archived or not. Either archive flag is enough to
  // move a room, but only as a real boolean: y has the text "true" and stays in the section. Of
  // the counts 3, 9, 5, 4 and "7", only the 3 of c is left for the total.
  EXPECT_EQ(ids(secao_equipe::conversasDaSecao(l)), (QStringList{"c", "g", "y"}));
  EXPECT_EQ(ids(secao_equipe::arquivadasDaSecao(l)), (QStringList{"d", "x"}));
  // Muted and archived rooms count nothing; a count as text is 0.
  EXPECT_EQ(secao_equipe::naoLidasDaSecao(l), 3);
  EXPECT_EQ(secao_equipe::naoLidasDaSecao(salas(R"([{"id": "a", "tipo": "canal", "arquivada": true, "nao_lidas": 2}])")), 0);
}

TEST(CaixaDaEquipe, IdDoAvisoFicaForaDosOutros) {
  for (const QString &id : {QString(), QStringLiteral("a"), QStringLiteral("0123456789abcdef0123456789abcdef"),
                            QString(10'000, QLatin1Char('z')), QStringLiteral("🙂")}) {
    // The id must depend on the text alone, so that a later message finds the notice of its room.
    // The range holds 1024 values, so ids are not unique: with more than 1024 rooms some must
    // share one.
    const int v = CaixaDaEquipe::idDoAviso(id);
    EXPECT_GE(v, 9000);
    EXPECT_LE(v, 10023);
    EXPECT_EQ(v, CaixaDaEquipe::idDoAviso(id));
    EXPECT_NE(v, Notificacoes::idPadrao);
  }
}

// Ana signed in here; Bia, Caio and the stand-in's rooms on the loopback.
class Espaco : public ComServico {
protected:
  void SetUp() override {
    ComServico::SetUp();
    ana = conta(QStringLiteral("ana@exemplo.com"), QStringLiteral("Ana Souza"));
    bia = conta(QStringLiteral("bia@exemplo.com"), QStringLiteral("Bia Lima"));
    idAna = servico.idDe(ana);
    idBia = servico.idDe(bia);
    time = equipes().criarEquipe(idAna, QStringLiteral("Casa"));
    equipes().adicionarMembro(time, idBia);
    // Signing in comes before the inbox is built, so the inbox starts with Ana's account already
    // in place.
    entrar(ana);
    caixa = std::make_unique<CaixaDaEquipe>(*estado, relogio.temporizacao());
    Notificacoes::instance().usarCamada(&avisos);
  }
  void TearDown() override {
    // The notification object is a singleton that outlives the fixture, while the layer is a
    // member of it. It has to be detached first or the singleton would keep a pointer to a
    // destroyed object.
    Notificacoes::instance().usarCamada(nullptr);
    caixa.reset();
    EquipeApi::esquecer();
    for (int i = 0; i < 3; ++i) {
      // processEvents alone does not run deleteLater requests made outside an event loop, so they
      // are sent explicitly. Deleting one object can post further events or deletions, hence
      // several passes before the base class takes its service down.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
    ComServico::TearDown();
  }
  // Sends as the account signed in at that moment, so a test switches person by calling entrar
  // before it. With no corpo the option stays unset, which differs from sending a JSON null. A
  // refusal comes out as an LlmException.
  Json pedir(const QByteArray &m, const QString &caminho, std::optional<Json> corpo = std::nullopt) {
    OpcoesDaEquipe o;
    o.corpo = std::move(corpo);
    return rodar(EquipeApi::pedir(m, caminho, std::move(o)));
  }
  // Gives each notice as "title|body", in the order of the handles, so an expected list also
  // checks which one was shown first.
  QList<QString> avisosDaTela() const {
    QList<QString> r;
    for (const auto &a : avisos.naTela) r << a.titulo + u'|' + a.corpo;
    return r;
  }

  RelogioFalso relogio;
  AvisosGravados avisos;
  std::unique_ptr<CaixaDaEquipe> caixa;
  QString ana, bia, idAna, idBia, time;
};

TEST_F(Espaco, CompartilhadasEntreOsChats) {
  CaixaDaEquipe &caixa = *this->caixa;
  // Nothing is fetched in this test: the flag is set by hand and aplicar receives the JSON
  // directly, as if a first load had ended.
  caixa.carregada = true;
  caixa.aplicar(j(R"({"conversas": [
    {"id": "r1", "tipo": "ia", "nome": "Plano", "origem": "minha"},
    {"id": "r2", "tipo": "ia", "nome": "Vendas", "origem": ""},
    {"id": "r3", "tipo": "ia", "nome": "Outra", "origem": "de-outro"},
    {"id": "r4", "tipo": "ia", "arquivada": true},
    {"id": "r5", "tipo": "ia", "arquivada_sala": true},
    {"id": "r6", "tipo": "canal", "nome": "geral"},
    {"id": "r7", "tipo": "ia", "origem": 42, "atividade": "muito"},
    {"id": "r8", "tipo": "ia", "origem": "minha", "atividade": 1e300}]})"));
  // The argument holds the ids of the chats present here, whose shared rooms would otherwise show
  // twice. That drops r1 and r8 for "minha", and r7 because its numeric origem 42 reads as the
  // text "42". Archived r4 and r5 and the channel r6 never qualify, which leaves r2 and r3.
  EXPECT_EQ(ids(caixa.compartilhadasParaChats({QStringLiteral("minha"), QStringLiteral("42")})),
            (QStringList{"r2", "r3"}));
  EXPECT_EQ(ids(caixa.compartilhadasParaChats({})), (QStringList{"r1", "r2", "r3", "r7", "r8"}));
  ASSERT_TRUE(caixa.compartilhadaDe(QStringLiteral("minha")));
  // Both r1 and r8 have this origem; the one earlier in the list is returned.
  EXPECT_EQ(caixa.compartilhadaDe(QStringLiteral("minha"))->id(), QStringLiteral("r1"));
  // An empty id finds nothing, even with a room of empty "origem".
  EXPECT_FALSE(caixa.compartilhadaDe(QString()));
  // The lookup goes by the id of the originating chat, so the id of a room finds nothing.
  EXPECT_FALSE(caixa.compartilhadaDe(QStringLiteral("r6")));
  // Bad numbers read as their defaults.
  for (const ConversaDaCaixa &c : caixa.conversas)
    if (c.id() == u"r7" || c.id() == u"r8") EXPECT_EQ(c.atividade(), 0) << c.id().toStdString();

  // A room made in this run speaks for its chat until the inbox lists it.
  caixa.lembrarCompartilhada(QStringLiteral("nova"), j(R"({"id": "r9", "tipo": "ia", "origem": "nova"})"));
  ASSERT_TRUE(caixa.compartilhadaDe(QStringLiteral("nova")));
  EXPECT_EQ(caixa.compartilhadaDe(QStringLiteral("nova"))->id(), QStringLiteral("r9"));
  caixa.aplicar(j(R"({"conversas": [{"id": "r9", "tipo": "ia", "origem": "nova", "nome": "Listada"}]})"));
  // Once the list brings r9 the remembered copy must go. If it stayed, it could hide later
  // changes, such as the name that only the listed row has.
  EXPECT_TRUE(caixa.feitasNestaExecucao.isEmpty());
  EXPECT_EQ(caixa.compartilhadaDe(QStringLiteral("nova"))->nome(), QStringLiteral("Listada"));
}

TEST_F(Espaco, ChegadaViraFaixaNaFrenteEAvisoForaDela) {
  const QString canal = equipes().criarSala(time, idAna, QStringLiteral("canal"), QStringLiteral("geral"));
  const QString direta = equipes().criarSala(time, idAna, QStringLiteral("direta"), QString(), {idBia});
  // Posted before the inbox starts, so it is history: it must not be reported as an arrival, which
  // is why the first count awaited below is 1 and not 2.
  equipes().postar(canal, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("antes")}});
  QList<ChegadaNaCaixa> faixas;
  caixa->quandoChegar = [&](const ChegadaNaCaixa &c) { faixas << c; };
  caixa->ligar();
  // The first load has to end before the next post, or that message could be taken in as part of
  // the history.
  ASSERT_TRUE(QTest::qWaitFor([&] { return caixa->carregada; }, kPrazo));

  equipes().postar(canal, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("na frente")}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return faixas.size() == 1; }, kPrazo));
  EXPECT_TRUE(avisos.naTela.isEmpty());

  // Minimised: a notice per room, the newer replacing the older; a
  // conversation's own notice stays.
  rodar(Notificacoes::instance().avisar(QStringLiteral("resposta pronta"), QStringLiteral("Chat"),
                                        Notificacoes::idDaConversa(QStringLiteral("c1"))));
  caixa->didChangeAppLifecycleState(Qt::ApplicationInactive);
  equipes().postar(canal, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("primeira <b>oi</b>")}});
  // Two notices are the chat's own and the channel's. The callback is no longer used once the
  // application is inactive, and its count is still 1 at the end of this part.
  ASSERT_TRUE(QTest::qWaitFor([&] { return avisos.naTela.size() == 2; }, kPrazo));
  equipes().postar(canal, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("segunda")}});
  // The number of notices stays at 2 when one replaces another, so the wait is for the new text
  // instead of a count.
  ASSERT_TRUE(QTest::qWaitFor([&] { return avisosDaTela().contains(QStringLiteral("geral|Bia Lima: segunda")); }, kPrazo));
  EXPECT_EQ(avisosDaTela(), (QList<QString>{QStringLiteral("Chat|resposta pronta"), QStringLiteral("geral|Bia Lima: segunda")}));
  // A direct room: the author as title, the text alone.
  equipes().postar(direta, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("só pra você")}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return avisos.naTela.size() == 3; }, kPrazo));
  EXPECT_TRUE(avisosDaTela().contains(QStringLiteral("Bia Lima|só pra você")));
  // The channel had two messages while inactive but must hold a single entry under its id; a
  // second one would mean that the older notice was never replaced.
  EXPECT_EQ(Notificacoes::instance().naTela().keys().count(CaixaDaEquipe::idDoAviso(canal)), 1);
  EXPECT_EQ(faixas.size(), 1);

  // In front again and no receiver: nothing at all.
  caixa->didChangeAppLifecycleState(Qt::ApplicationActive);
  caixa->quandoChegar = nullptr;
  equipes().postar(canal, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("ninguém ouve")}});
  const qint64 seq = equipes().seq();
  // An absence can't be waited for directly. Waiting until the inbox has reached the service's
  // sequence number proves that the message was handled, so the unchanged count of 3 is not just a
  // check made too early.
  ASSERT_TRUE(QTest::qWaitFor([&] { return caixa->seq >= seq; }, kPrazo));
  EXPECT_EQ(avisos.naTela.size(), 3);
}

TEST_F(Espaco, TarefasMemoriaEUsoNoServico) {
  // Tasks: with and without a person, a state change at the root, the
  // reply in a channel that hands one over.
  pedir("POST", QStringLiteral("/") + time + QStringLiteral("/tarefas"), j(R"({"titulo": "Sem dono"})"));
  Json corpo = Json::object();
  corpo["titulo"] = "Revisar";
  corpo["responsavel_id"] = json::u8(idBia);
  pedir("POST", QStringLiteral("/") + time + QStringLiteral("/tarefas"), corpo);
  Json l = pedir("GET", QStringLiteral("/") + time + QStringLiteral("/tarefas"));
  ASSERT_EQ(l["data"].size(), 2u);
  // Tasks come back in order of creation, so index 0 is the one without a person. Its name field
  // is missing altogether, not empty.
  EXPECT_FALSE(l["data"][0].contains("responsavel_nome"));
  EXPECT_EQ(l["data"][1]["responsavel_nome"], "Bia Lima");
  EXPECT_EQ(l["data"][1]["estado"], "aberta");
  pedir("PATCH", QStringLiteral("/tarefa/") + equipe::texto(l["data"][1], "id"), j(R"({"estado": "cancelada"})"));
  EXPECT_EQ(pedir("GET", QStringLiteral("/") + time + QStringLiteral("/tarefas"))["data"][1]["estado"], "cancelada");
  const QString canal = equipes().criarSala(time, idAna, QStringLiteral("canal"), QStringLiteral("geral"));
  const QJsonObject pergunta = equipes().postar(canal, idAna, QJsonObject{{QStringLiteral("texto"), QStringLiteral("Fechar o caixa\nhoje")}});
  // The reply mentions Bia and answers an earlier message, and that pair makes the task. The title
  // comes from the message answered, not from the reply, and only from its first line: "Fechar o
  // caixa\nhoje" gives "Fechar o caixa".
  equipes().postar(canal, idAna, QJsonObject{{QStringLiteral("texto"), QStringLiteral("@Bia cuida disso")},
                                            {QStringLiteral("responde_a"), pergunta.value(QStringLiteral("id"))},
                                            {QStringLiteral("mencoes"), QJsonArray{idBia}}});
  l = pedir("GET", QStringLiteral("/") + time + QStringLiteral("/tarefas"));
  ASSERT_EQ(l["data"].size(), 3u);
  EXPECT_EQ(l["data"][2]["titulo"], "Fechar o caixa");
  EXPECT_EQ(l["data"][2]["responsavel_id"], json::u8(idBia));

  // Memory: the owner edits; a plain member reads and is refused.
  pedir("POST", QStringLiteral("/") + time + QStringLiteral("/memoria"), j(R"({"pergunta": "", "resposta": ""})"));
  Json m = pedir("GET", QStringLiteral("/") + time + QStringLiteral("/memoria"));
  EXPECT_EQ(m["pode_editar"], true);
  ASSERT_EQ(m["data"].size(), 1u);
  Json edicao = Json::object();
  edicao["id"] = m["data"][0]["id"];
  edicao["pergunta"] = "Horário?";
  edicao["resposta"] = "9h";
  pedir("POST", QStringLiteral("/") + time + QStringLiteral("/memoria"), edicao);
  m = pedir("GET", QStringLiteral("/") + time + QStringLiteral("/memoria"));
  ASSERT_EQ(m["data"].size(), 1u);
  EXPECT_EQ(m["data"][0]["resposta"], "9h");
  EXPECT_EQ(m["data"][0]["criado_por"], "Ana Souza");
  const QString entrada = equipe::texto(m["data"][0], "id");
  entrar(bia);
  EXPECT_EQ(pedir("GET", QStringLiteral("/") + time + QStringLiteral("/memoria"))["pode_editar"], false);
  // Reading worked for Bia just before, so the exception is about the right to delete and not
  // about access to the team. Ana then deletes the same entry, which shows that the refused call
  // left it there.
  EXPECT_THROW(pedir("DELETE", QStringLiteral("/memoria/") + entrada), LlmException);
  entrar(ana);
  pedir("DELETE", QStringLiteral("/memoria/") + entrada);
  EXPECT_EQ(pedir("GET", QStringLiteral("/") + time + QStringLiteral("/memoria"))["data"].size(), 0u);

  equipes().definirUsoDaEquipe(time, {QJsonObject{{QStringLiteral("nome"), QStringLiteral("Bia")},
                                                  {QStringLiteral("sala"), QStringLiteral("Vendas")},
                                                  {QStringLiteral("prompts"), 12},
                                                  {QStringLiteral("tokens"), 3400},
                                                  {QStringLiteral("pago_por"), QStringLiteral("equipe")}}});
  const Json u = pedir("GET", QStringLiteral("/") + time + QStringLiteral("/uso"));
  ASSERT_EQ(u["data"].size(), 1u);
  EXPECT_EQ(u["data"][0]["pago_por"], "equipe");
}

namespace {
// A null texto, as from QString(), makes an image part with no text; an empty but non-null string
// would still make a text part. The id joins conversation and time, "chat-1" and 4 giving
// "chat-14", so each message of a conversation needs its own quando.
Message mensagem(const QString &conversa, const QString &papel, const QString &texto, qint64 quando) {
  Message m;
  m.id = conversa + QString::number(quando);
  m.conversationId = conversa;
  m.role = papel;
  m.createdAt = quando;
  ContentPart parte;
  if (!texto.isNull()) {
    parte.texto = texto;
  } else {
    parte.type = QStringLiteral("image");
    parte.path = QStringLiteral("/tmp/x.png");
  }
  m.parts = {parte};
  return m;
}
} // namespace

TEST_F(Espaco, CompartilharUmaConversa) {
  Conversation c;
  c.id = QStringLiteral("chat-1");
  c.title = QStringLiteral("Plano do trimestre");
  c.providerId = QStringLiteral("casa");
  // The spaces around the model are deliberate: the request must carry it trimmed.
  c.model = QStringLiteral("  vexora-2  ");
  c.codigo = true;
  rodar(db->upsertConversation(c));
  // Of these four only the first two may be sent. The tool message is internal, and the last has
  // an image but no text.
  for (const Message &m : {mensagem(c.id, QStringLiteral("user"), QStringLiteral(" Qual o plano? "), 1),
                           mensagem(c.id, QStringLiteral("assistant"), QStringLiteral("Três passos."), 2),
                           mensagem(c.id, QStringLiteral("tool"), QStringLiteral("interno"), 3),
                           mensagem(c.id, QStringLiteral("user"), QString(), 4)})
    rodar(db->upsertMessage(m));

  int escolhas = 0, pessoas = 0;
  QStringList avisosNaTela, abertas;
  std::optional<acoes_equipe::DestinoDoCompartilhar> destino;
  compartilhar::Telas telas;
  // The coroutine lambdas reach their captures through the closure object, so telas has to live
  // until each task ends; rodar makes sure of it by finishing the task before returning. destino
  // is captured by reference, so assigning to it later changes the next answer.
  telas.escolher = [&](bool) -> QCoro::Task<std::optional<acoes_equipe::DestinoDoCompartilhar>> {
    ++escolhas;
    co_return destino;
  };
  telas.abrirPessoas = [&](Json) -> QCoro::Task<void> {
    ++pessoas;
    co_return;
  };
  telas.avisar = [&](const QString &t) { avisosNaTela << t; };
  telas.abrirSala = [&](QString sala, QString equipe) -> QCoro::Task<void> {
    abertas << sala + u'@' + equipe;
    co_return;
  };

  // Cancelled: nothing sent.
  rodar(compartilhar::compartilharConversa(c, telas, *db, *estado, *caixa, true));
  // The picker did run, but with destino empty it returned no choice, and the share has to stop
  // before any room is created.
  EXPECT_EQ(servico.pedidosDe(QStringLiteral("POST /v1/qb/equipe/") + time + QStringLiteral("/salas")).size(), 0);

  acoes_equipe::DestinoDoCompartilhar eq;
  eq.equipeId = time;
  eq.equipeNome = QStringLiteral("Casa");
  destino = eq;
  rodar(compartilhar::compartilharConversa(c, telas, *db, *estado, *caixa, true));
  const auto enviados = servico.pedidosDe(QStringLiteral("POST /v1/qb/equipe/") + time + QStringLiteral("/salas"));
  ASSERT_EQ(enviados.size(), 1);
  const QJsonObject b = enviados[0].json();
  EXPECT_EQ(b.value(QStringLiteral("modelo")).toString(), QStringLiteral("vexora-2"));
  EXPECT_EQ(b.value(QStringLiteral("modo")).toString(), QStringLiteral("code"));
  EXPECT_EQ(b.value(QStringLiteral("origem")).toString(), c.id);
  EXPECT_EQ(b.value(QStringLiteral("membros")).toArray().size(), 0);
  EXPECT_EQ(b.value(QStringLiteral("mensagens")).toArray(),
            (QJsonArray{QJsonObject{{QStringLiteral("papel"), QStringLiteral("user")}, {QStringLiteral("texto"), QStringLiteral("Qual o plano?")}},
                        QJsonObject{{QStringLiteral("papel"), QStringLiteral("assistant")}, {QStringLiteral("texto"), QStringLiteral("Três passos.")}}}));
  EXPECT_EQ(avisosNaTela, (QStringList{QStringLiteral("Conversa compartilhada com Casa.")}));
  ASSERT_EQ(abertas.size(), 1);
  // Entries were recorded as "room@team", so the part before the separator is the id of the new
  // room.
  const QString sala = abertas[0].section(u'@', 0, 0);
  EXPECT_EQ(abertas[0], sala + u'@' + time);
  // The history became the room's first messages, for Bia too.
  ASSERT_EQ(equipes().mensagensDe(sala).size(), 2);
  EXPECT_EQ(equipes().mensagensDe(sala)[1].value(QStringLiteral("texto")).toString(), QStringLiteral("Três passos."));
  EXPECT_EQ(equipes().registroDaSala(sala, idBia).value(QStringLiteral("origem")).toString(), c.id);

  // Again before the inbox lists it: its people, no second room.
  rodar(compartilhar::compartilharConversa(c, telas, *db, *estado, *caixa, true));
  // The inbox was never loaded here, so the room is known only because the share remembered it.
  // The picker count stays at 2, from the cancelled and the first successful share, and the people
  // screen opens instead.
  EXPECT_EQ(pessoas, 1);
  EXPECT_EQ(escolhas, 2);
  EXPECT_EQ(equipes().salasDe(time).size(), 1);

  // A personal share with two e-mails: the first refused, the second sent,
  // the room opened.
  Conversation p;
  p.id = QStringLiteral("chat-2");
  p.title = QStringLiteral("Só imagens");
  p.providerId = QStringLiteral("outro");
  p.model = QStringLiteral("gpt");
  rodar(db->upsertConversation(p));
  rodar(db->upsertMessage(mensagem(p.id, QStringLiteral("user"), QString(), 1)));
  acoes_equipe::DestinoDoCompartilhar pessoal;
  pessoal.pessoas = {idBia};
  pessoal.emails = {QStringLiteral("um@fora.com"), QStringLiteral("dois@fora.com")};
  destino = pessoal;
  avisosNaTela.clear();
  // A first personal share makes the sharer's team of people; its first
  // invitation is refused next time.
  Conversation antes;
  antes.id = QStringLiteral("chat-0");
  antes.title = QStringLiteral("Primeira");
  rodar(db->upsertConversation(antes));
  // With neither team, people nor e-mails filled in, the share still goes through as a personal
  // one. It serves to learn the id of the team behind it, which the scripted refusal below needs
  // for its route.
  acoes_equipe::DestinoDoCompartilhar so;
  destino = so;
  rodar(compartilhar::compartilharConversa(antes, telas, *db, *estado, *caixa));
  ASSERT_EQ(abertas.size(), 2);
  const QString pessoas_ = abertas[1].section(u'@', 1);
  ASSERT_FALSE(pessoas_.isEmpty());
  // The scripted reply answers the first invitation only; the second gets the service's normal
  // answer. One refusal must not stop the remaining e-mails or the opening of the room.
  servico.roteirizar(QStringLiteral("POST /v1/qb/equipe/") + pessoas_ + QStringLiteral("/convites"),
                     Resposta::de(403, R"({"error": {"message": "Convite recusado pelo serviço.", "type": "forbidden"}})"));
  destino = pessoal;
  // The share just made left its own notice, which would otherwise come before the two expected
  // below.
  avisosNaTela.clear();
  rodar(compartilhar::compartilharConversa(p, telas, *db, *estado, *caixa));
  const auto partilhas = servico.pedidosDe(QStringLiteral("POST /v1/qb/equipe/compartilhar"));
  ASSERT_EQ(partilhas.size(), 2);
  // Index 0 is the share of "Primeira", so index 1 is the one with the e-mails. This chat is from
  // another provider and its model "gpt" is not sent; a fixed name goes in its place. The mode
  // also differs from the first chat's, which had codigo set.
  const QJsonObject pb = partilhas[1].json();
  EXPECT_EQ(pb.value(QStringLiteral("modelo")).toString(), QStringLiteral("Vexora"));
  EXPECT_EQ(pb.value(QStringLiteral("modo")).toString(), QStringLiteral("zade"));
  EXPECT_EQ(pb.value(QStringLiteral("mensagens")).toArray().size(), 0);
  EXPECT_EQ(pb.value(QStringLiteral("pessoas")).toArray(), QJsonArray{idBia});
  ASSERT_EQ(abertas.size(), 3);
  // The order matters: the service's own message about the refused invitation comes first, then
  // the confirmation, as the share itself succeeded.
  EXPECT_EQ(avisosNaTela, (QStringList{QStringLiteral("Convite recusado pelo serviço."), QStringLiteral("Conversa compartilhada.")}));
  const auto convites = servico.pedidosDe(QStringLiteral("POST /v1/qb/equipe/") + pessoas_ + QStringLiteral("/convites"));
  ASSERT_EQ(convites.size(), 2);
  EXPECT_EQ(convites[1].json(), (QJsonObject{{QStringLiteral("email"), QStringLiteral("dois@fora.com")}}));
  // Two invitations were sent but only the second is pending, so the refused one left no trace on
  // the service.
  EXPECT_EQ(equipes().convitesPendentes(pessoas_).size(), 1);
  // The sharer's team of people is not among their teams.
  EXPECT_EQ(pedir("GET", QStringLiteral("/acesso"))["equipes"].size(), 1u);
}
