/*
 * Tests the editing of a stored conversation: resending a changed message, regenerating an answer,
 * deleting one message and replacing a text block inside an answer. The engine's send and turn are
 * replaced by recorders, so the tests see what would be sent without any model running. Because a
 * recorded send stores nothing, the database afterwards shows just what the edit removed. Most
 * checks compare the database with the list in memory, which have to stay in step.
 */
#include "com_estado.h"

#include "core/conversa/edicao_de_mensagens.h"

#include <gtest/gtest.h>

namespace {

// Fixture that keeps what the engine was asked to do. The callbacks write to its members, so a
// loop that opens several states has to reset them itself.
class Edicao : public ComEstado {
protected:
  struct Envio {
    QString texto;
    QList<ContentPart> anexos;
    bool aguardar = false;
  };

  // A state whose conversation c1 is open with the history given, the
  // engine's send and turn recorded.
  AppState &abrir(const QList<std::pair<QString, QString>> &historia) {
    Vizinhos v;
    v.motor.enviar = [this](QString texto, QList<ContentPart> anexos, bool aguardar) -> QCoro::Task<ResultadoEnvio> {
      envios << Envio{texto, anexos, aguardar};
      co_return ResultadoEnvio::enviado;
    };
    v.motor.gerar = [this](QString id) -> QCoro::Task<void> {
      turnos << id;
      // The turn sees the history as it stands when it starts.
      historicoNoTurno = rodar(db->listMessages(id)).size();
      co_return;
    };
    v.motor.tamanhoDaFila = [this](QString) { return fila; };
    AppState &a = criar(std::move(v));
    a.providers = {perfil(QStringLiteral("p1"), QStringLiteral("m1"))};
    Conversation c = conversa(QStringLiteral("c1"));
    rodar(db->upsertConversation(c));
    // One counter gives both id and time, so the first message is m100 at time 100 and the order
    // of the ids is the order of the conversation.
    qint64 em = 100;
    for (const auto &[papel, texto] : historia) {
      Message m;
      m.id = QStringLiteral("m%1").arg(em);
      m.conversationId = c.id;
      m.role = papel;
      m.parts << ContentPart::text(texto);
      // An assistant message whose text is falhou is stored as failed, which lets a history ask
      // for one without another parameter.
      m.status = papel == QStringLiteral("assistant") && texto == QStringLiteral("falhou") ? QStringLiteral("failed")
                                                                                        : QStringLiteral("completed");
      m.createdAt = m.updatedAt = em++;
      rodar(db->upsertMessage(m));
    }
    // Opened last, so that the list in memory is filled from the rows just written.
    rodar(a.openConversation(c.id));
    return a;
  }

  // Asks the database, while idsDe reads a list in memory; comparing the two finds a change made
  // on one side only.
  QStringList ids() {
    QStringList r;
    for (const Message &m : rodar(db->listMessages(QStringLiteral("c1")))) r << m.id;
    return r;
  }
  static QStringList idsDe(const QList<Message> &l) {
    QStringList r;
    for (const Message &m : l) r << m.id;
    return r;
  }

  QList<Envio> envios;
  QStringList turnos;
  // Stays at -1 until a turn starts, so a turn over an empty history would be told apart from no
  // turn.
  qsizetype historicoNoTurno = -1;
  int fila = 0;
};

const QList<std::pair<QString, QString>> kHistoria = {
    {QStringLiteral("user"), QStringLiteral("primeira")},
    {QStringLiteral("assistant"), QStringLiteral("resposta 1")},
    {QStringLiteral("user"), QStringLiteral("segunda")},
    {QStringLiteral("assistant"), QStringLiteral("resposta 2")},
};

TEST_F(Edicao, EditarEReenviarCortaAHistoriaNaMensagemEditadaEMantemOsAnexos) {
  AppState &a = abrir(kHistoria);
  Message editada = a.messages[2];
  ContentPart imagem = ContentPart::fromJson(Json{{"type", "image"}, {"path", "/b/foto.png"}});
  // The image is added to the copy handed over and not to the stored message, so the attachments
  // must come from the argument.
  editada.parts << imagem;
  rodar(a.editAndResend(editada, QStringLiteral("segunda, corrigida")));
  // The cut takes the edited message and everything after it: m102 and m103 go. The new text would
  // come back as a new message through the engine.
  EXPECT_EQ(ids(), (QStringList{QStringLiteral("m100"), QStringLiteral("m101")}));
  EXPECT_EQ(idsDe(a.messages), ids());
  ASSERT_EQ(envios.size(), 1);
  EXPECT_EQ(envios[0].texto, QStringLiteral("segunda, corrigida"));
  EXPECT_EQ(envios[0].anexos, QList<ContentPart>{imagem});
  EXPECT_TRUE(envios[0].aguardar);

  // Editing the first message clears the whole history.
  rodar(a.editAndResend(a.messages[0], QStringLiteral("do zero")));
  EXPECT_TRUE(ids().isEmpty());
  EXPECT_EQ(envios.size(), 2);
}

TEST_F(Edicao, ReenvioQueSeriaRecusadoOuBloqueadoNaoMudaNada) {
  struct Caso {
    const char *nome;
    std::function<void(AppState &)> preparar;
    QString texto;
  };
  // Each case is a reason for the send to be refused. It must be found before the cut, or the
  // person would lose the messages and get no answer in return.
  const Caso casos[] = {
      {"sem texto nem anexos", [](AppState &) {}, QStringLiteral("   ")},
      {"sem provedor", [](AppState &a) { a.providers.clear(); }, QStringLiteral("nova")},
      {"fila esperando", [this](AppState &) { fila = 1; }, QStringLiteral("nova")},
      {"resposta em curso",
       [](AppState &a) {
         SessaoDeConversa &s = a._sessaoDe(QStringLiteral("c1"));
         s.gerando = true;
       },
       QStringLiteral("nova")},
  };
  for (const Caso &c : casos) {
    // Reset because the members outlive the state of the previous case.
    fila = 0;
    envios.clear();
    AppState &a = abrir(kHistoria);
    c.preparar(a);
    rodar(a.editAndResend(a.messages[2], c.texto));
    EXPECT_EQ(ids().size(), 4) << c.nome;
    EXPECT_EQ(a.messages.size(), 4) << c.nome;
    EXPECT_TRUE(envios.isEmpty()) << c.nome;
    // Ends the simulated answer, so this state is not left as if it were still writing.
    a._sessaoDe(QStringLiteral("c1")).gerando = false;
  }
}

TEST_F(Edicao, RegenerarApagaAsRespostasDoFimEComecaUmTurno) {
  AppState &a = abrir({{QStringLiteral("user"), QStringLiteral("pergunta")},
                       {QStringLiteral("assistant"), QStringLiteral("falhou")},
                       {QStringLiteral("assistant"), QStringLiteral("falhou")}});
  // Deletes backwards until a message from the person is last, so both failed answers go and not
  // just the newest.
  rodar(a.regenerate());
  EXPECT_EQ(ids(), QStringList{QStringLiteral("m100")});
  EXPECT_EQ(idsDe(a.messages), QStringList{QStringLiteral("m100")});
  EXPECT_EQ(turnos, QStringList{QStringLiteral("c1")});
  EXPECT_EQ(historicoNoTurno, 1);

  // The last message is the person's: nothing to delete, a turn all the same.
  rodar(a.regenerate());
  EXPECT_EQ(ids(), QStringList{QStringLiteral("m100")});
  EXPECT_EQ(turnos.size(), 2);

  // Messages waiting in the queue block a regeneration, so the count of turns stays at two.
  fila = 2;
  rodar(a.regenerate());
  EXPECT_EQ(turnos.size(), 2);
}

TEST_F(Edicao, RegenerarSemNadaQueSobreNaoComecaTurno) {
  AppState &a = abrir({{QStringLiteral("assistant"), QStringLiteral("boas-vindas")}});
  // Once the welcome answer is deleted there is no question left, and a turn would have nothing to
  // reply to.
  rodar(a.regenerate());
  EXPECT_TRUE(ids().isEmpty());
  EXPECT_TRUE(turnos.isEmpty());
}

TEST_F(Edicao, ApagarUmaMensagemTiraSoEla) {
  AppState &a = abrir(kHistoria);
  rodar(a.deleteMessage(QStringLiteral("m101")));
  // Unlike an edit, this leaves the later messages in place.
  EXPECT_EQ(ids(), (QStringList{QStringLiteral("m100"), QStringLiteral("m102"), QStringLiteral("m103")}));
  EXPECT_EQ(idsDe(a.messages), ids());
}

TEST(BlocoEditavel, SubstituiSoOBlocoPedido) {
  // The same text stands in three blocks, but the python one is code and is not editable, so the
  // valid positions are 0 and 1. Both kinds of fence count, also with extra words after the
  // language.
  const QString texto = QStringLiteral("Segue:\n```text\nOlá, Ana\n```\ne de novo\n~~~email assunto\nOlá, Ana\n~~~\n"
                                       "```python\nOlá, Ana\n```");
  struct Caso {
    const char *nome;
    QString antigo;
    QString texto;
    QString novo;
    int posicao;
    std::optional<QString> esperado;
  };
  // The position counts from zero among the editable blocks that hold the old text: 1 changes the
  // second block and leaves the first alone, while 2 and -1 match nothing and give nullopt. In the
  // last case the old text has plain line feeds and still matches, and the new lines take the CR
  // LF of the message.
  const Caso casos[] = {
      {"o segundo de dois iguais", QStringLiteral("Olá, Ana"), texto, QStringLiteral("Oi, Ana"), 1,
       QStringLiteral("Segue:\n```text\nOlá, Ana\n```\ne de novo\n~~~email assunto\nOi, Ana\n~~~\n"
                      "```python\nOlá, Ana\n```")},
      {"bloco de código não conta", QStringLiteral("Olá, Ana"), texto, QStringLiteral("x"), 2, std::nullopt},
      {"posição negativa", QStringLiteral("Olá, Ana"), texto, QStringLiteral("x"), -1, std::nullopt},
      {"fim de linha CR LF mantido", QStringLiteral("a\nb"), QStringLiteral("```txt\r\na\r\nb\r\n```"),
       QStringLiteral("c\nd"), 0, QStringLiteral("```txt\r\nc\r\nd\r\n```")},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(substituirBlocoDeTextoEditavel(c.antigo, c.texto, c.novo, c.posicao), c.esperado) << c.nome;
}

TEST_F(Edicao, EditarBlocoDeUmaRespostaGuardaOTextoEMantemAsMidias) {
  AppState &a = abrir({{QStringLiteral("user"), QStringLiteral("escreva")}});
  Message r;
  r.id = QStringLiteral("r1");
  r.conversationId = QStringLiteral("c1");
  r.role = QStringLiteral("assistant");
  r.parts << ContentPart::text(QStringLiteral("Aqui:\n```email\nCaro João\n```"))
          << ContentPart::fromJson(Json{{"type", "image"}, {"path", "/b/x.png"}});
  r.createdAt = r.updatedAt = 200;
  // Marked as synchronised, so the test can see the edit turn it back to local.
  r.syncState = QStringLiteral("synced");
  rodar(db->upsertMessage(r));
  rodar(a.openConversation(QStringLiteral("c1")));

  // Old and new text are equal, so this succeeds with nothing to do, although no block holds that
  // text.
  EXPECT_TRUE(rodar(a.editarBlocoDeTextoDaMensagem(QStringLiteral("igual"), QStringLiteral("c1"), QStringLiteral("r1"),
                                                   QStringLiteral("igual"), 0)));
  // Here the texts differ and the old one is not found, for example because the answer changed
  // meanwhile; the edit is refused.
  EXPECT_FALSE(rodar(a.editarBlocoDeTextoDaMensagem(QStringLiteral("Caro Pedro"), QStringLiteral("c1"),
                                                    QStringLiteral("r1"), QStringLiteral("x"), 0)));
  EXPECT_TRUE(rodar(a.editarBlocoDeTextoDaMensagem(QStringLiteral("Caro João"), QStringLiteral("c1"),
                                                   QStringLiteral("r1"), QStringLiteral("Cara Maria"), 0)));
  const Message guardada = rodar(db->listMessages(QStringLiteral("c1"))).last();
  EXPECT_EQ(guardada.text(), QStringLiteral("Aqui:\n```email\nCara Maria\n```"));
  ASSERT_EQ(guardada.parts.size(), 2);
  EXPECT_EQ(guardada.parts[1].path, QStringLiteral("/b/x.png"));
  EXPECT_EQ(guardada.syncState, QStringLiteral("local"));
  EXPECT_EQ(a.messages.last(), guardada);

  // The answer being written now is not edited.
  SessaoDeConversa &s = a._sessaoDe(QStringLiteral("c1"));
  // The live message has the same id as the stored one. An edit now would compete with the text
  // still arriving, so it is refused even though the block matches.
  s.viva = std::make_shared<Message>(guardada);
  EXPECT_FALSE(rodar(a.editarBlocoDeTextoDaMensagem(QStringLiteral("Cara Maria"), QStringLiteral("c1"),
                                                    QStringLiteral("r1"), QStringLiteral("y"), 0)));
}

} // namespace
