/*
 * Exercises memory extraction, automatic titles and topics, and conversation compaction against a
 * local model server. A test queues the model's answer, runs the call, and then checks the
 * returned value, the request the server received and the rows left in the database. The answer
 * has to be queued before the call that consumes it. The LerLista and LimparTitulo tests need none
 * of this and feed raw model answers straight to the parsers.
 */
#include "core/config/cerebro.h"

#include "support/pastas_de_teste.h"
#include "support/respostas_do_modelo.h"
#include "support/rodar.h"
#include "tools/modelos/servidor_de_modelos.h"

#include "data/preferencias/cofre_seguro.h"

#include <gtest/gtest.h>
#include <memory>

using modelos::ServidorDeModelos;

namespace {

// Store, Db and Cerebro work over the same temporary folders, and Cerebro sees whatever a test
// writes to the other two after it was built.
class ComCerebro : public ComPastas {
protected:
  // The order matters: the base class runs first because pastas is used right after it, the store
  // is initialised before it is written, and Cerebro comes after the two objects it works on.
  void SetUp() override {
    ComPastas::SetUp();
    ASSERT_TRUE(servidor.iniciar());
    store = std::make_unique<Store>(pastas.suporte, std::make_shared<CofreEmMemoria>());
    rodar(store->init());
    rodar(store->gravar(QStringLiteral("conta_local"), Json("Ana@Exemplo.com")));
    db = std::make_unique<Db>(pastas.suporte);
    cerebro = std::make_unique<Cerebro>(*db, *store);
    rodar(db->upsertConversation(conversa()));
  }
  // Cerebro goes first because it uses the other two. The database is closed while its object
  // still exists, and the folders are left to the base class at the end.
  void TearDown() override {
    cerebro.reset();
    rodar(db->fechar());
    db.reset();
    store.reset();
    ComPastas::TearDown();
  }

  ProviderProfile perfil() const {
    ProviderProfile p;
    p.id = QStringLiteral("p1");
    p.baseUrl = servidor.urlV1();
    p.model = QStringLiteral("m1");
    return p;
  }
  static Conversation conversa() {
    Conversation c;
    c.id = QStringLiteral("c1");
    c.title = QStringLiteral("Planos");
    c.createdAt = 1;
    return c;
  }
  // Builds a message from its number alone. Even numbers are the user and odd ones the assistant,
  // unless papel says otherwise. The id is padded to three digits, so ids sort like numbers, and
  // times are 10 apart: message 1 is at 1010 and message 2 at 1020, which leaves room for a
  // summary between them.
  static Message mensagem(int n, const QString &texto, const QString &papel = {}) {
    Message m;
    m.id = QStringLiteral("m%1").arg(n, 3, 10, QLatin1Char('0'));
    m.conversationId = QStringLiteral("c1");
    m.role = papel.isEmpty() ? (n % 2 ? QStringLiteral("assistant") : QStringLiteral("user")) : papel;
    m.parts << ContentPart::text(texto);
    m.createdAt = 1000 + n * 10;
    m.updatedAt = m.createdAt;
    return m;
  }
  static QList<Message> conversaDe(int n) {
    QList<Message> r;
    for (int i = 0; i < n; ++i) r << mensagem(i, QStringLiteral("fala número %1").arg(i));
    return r;
  }
  // The text under test is the last message of the latest request; the system instruction, read by
  // the next helper, is the first. Both describe the most recent call only, so they must be read
  // before another request is made.
  QString textoDoUsuario() const {
    const Json corpo = servidor.ultimo().json();
    return json::qs(corpo["messages"].back()["content"].get<std::string>());
  }
  QString textoDoSistema() const {
    const Json corpo = servidor.ultimo().json();
    return json::qs(corpo["messages"][0]["content"].get<std::string>());
  }
  // Sorted, so the expected lists don't depend on the order the database returns.
  QStringList textosGuardados() {
    QStringList r;
    for (const Memoria &m : rodar(db->listMemorias(QStringLiteral("ana@exemplo.com")))) r << m.texto;
    r.sort();
    return r;
  }

  ServidorDeModelos servidor;
  std::unique_ptr<Store> store;
  std::unique_ptr<Db> db;
  std::unique_ptr<Cerebro> cerebro;
};

// The answer holds ten candidates. "curto" is too short, the Rust one repeats a stored fact once
// case, punctuation and spacing are ignored, the password is a secret, and 241 characters is one
// too many. Five of the other six are stored; "Estuda japonês" is as valid as they are but comes
// sixth, past the limit for one extraction.
TEST_F(ComCerebro, ExtracaoLevaAsUltimasDozeEGuardaSoFatosNovosValidosESemSegredos) {
  Memoria antiga;
  antiga.id = QStringLiteral("ja");
  antiga.texto = QStringLiteral("Trabalha com Rust no emprego");
  antiga.conta = QStringLiteral("ana@exemplo.com");
  antiga.createdAt = antiga.updatedAt = 5;
  rodar(db->upsertMemoria(antiga));

  QList<Message> lista = conversaDe(19);
  // Number 19 would be an assistant message, so the role is given explicitly to make the secret
  // come from the user.
  lista << mensagem(19, QStringLiteral("minha chave é api_key=abc123XYZ, guarde"), QStringLiteral("user"));
  const QString longo241(241, u'x');
  // 9 characters of prefix plus 231 make exactly 240, the longest fact accepted.
  const QString longo240 = QStringLiteral("Gosta de ") + QString(231, u'y');
  servidor.enfileirar(respostas::texto(
      QStringLiteral("Claro! Aqui está:\n```json\n[\"curto\", \"TRABALHA com rust,  no emprego!\", ") +
      QStringLiteral("\"Usa a senha = hunter2 no servidor\", \"Chama-se Ana Souza\", \"") + longo241 +
      QStringLiteral("\", \"") + longo240 +
      QStringLiteral("\", \"Prefere respostas curtas\", \"Mora em Lisboa\", \"Tem dois gatos\", "
                     "\"Estuda japonês\"]\n```")));

  const int n = rodar(cerebro->extrair(QStringLiteral("sk-1"), lista, QStringLiteral("m1"),
                                       QStringLiteral("Planos"), perfil()));
  EXPECT_EQ(n, 5);
  EXPECT_EQ(textosGuardados(),
            (QStringList{QStringLiteral("Chama-se Ana Souza"), longo240, QStringLiteral("Mora em Lisboa"),
                         QStringLiteral("Prefere respostas curtas"), QStringLiteral("Tem dois gatos"),
                         QStringLiteral("Trabalha com Rust no emprego")}));
  for (const Memoria &m : rodar(db->listMemorias(QStringLiteral("ana@exemplo.com"))))
    if (m.id != QStringLiteral("ja")) {
      EXPECT_EQ(m.origem, QStringLiteral("Planos"));
      EXPECT_TRUE(m.automatica && m.ativa);
      EXPECT_EQ(m.syncState, QStringLiteral("local"));
    }

  const QStringList linhas = textoDoUsuario().split(u'\n');
  // One line per message: of the 20 sent in, numbers 8 to 19 are used, so the first line is number
  // 8, from the user.
  ASSERT_EQ(linhas.size(), 12);
  EXPECT_EQ(linhas.first(), QStringLiteral("Usuário: fala número 8"));
  EXPECT_EQ(linhas[1], QStringLiteral("Assistente: fala número 9"));
  // The model is never shown the secret it could hand back as a fact.
  EXPECT_FALSE(linhas.last().contains(QStringLiteral("abc123XYZ")));
  EXPECT_TRUE(textoDoSistema().startsWith(Cerebro::instrucaoDeExtracao));
  // The model is told what is already stored, and the answer is still checked for repeats, as the
  // Rust fact above shows.
  EXPECT_TRUE(textoDoSistema().endsWith(
      QStringLiteral("\n\nJá está guardado (não repita):\n- Trabalha com Rust no emprego")));
  EXPECT_EQ(servidor.ultimo().cabecalho("X-Vexora-Interno"), QByteArray("1"));
  EXPECT_DOUBLE_EQ(servidor.ultimo().json()["temperature"].get<double>(), 0.2);
}

TEST_F(ComCerebro, SemMemoriaOuComPoucasMensagensNaoPerguntaAoModelo) {
  rodar(cerebro->extrair(QStringLiteral("k"), conversaDe(3), QStringLiteral("m1"), {}, perfil()));
  EXPECT_TRUE(servidor.pedidos().isEmpty());

  // With memory switched off, twenty messages are not enough to cause a request, and a fact
  // already stored stays out of the prompt block.
  rodar(store->setMemoriaAtiva(false));
  Memoria m;
  m.id = QStringLiteral("x");
  m.texto = QStringLiteral("Gosta de chá verde");
  m.conta = QStringLiteral("ana@exemplo.com");
  rodar(db->upsertMemoria(m));
  EXPECT_EQ(rodar(cerebro->extrair(QStringLiteral("k"), conversaDe(20), QStringLiteral("m1"), {}, perfil())), 0);
  EXPECT_EQ(rodar(cerebro->blocoDeMemoria()), QString());
  EXPECT_TRUE(servidor.pedidos().isEmpty());
}

TEST_F(ComCerebro, BlocoDeMemoriaListaAsQuarentaMaisRecentesAtivas) {
  for (int i = 0; i < 42; ++i) {
    Memoria m;
    m.id = QString::number(i);
    m.texto = QStringLiteral("fato %1").arg(i);
    m.conta = QStringLiteral("ana@exemplo.com");
    // The newest fact is the inactive one, so it must be left out before the forty are counted.
    // That leaves 0 to 40 active, and the oldest, 0, falls off.
    m.ativa = i != 41;
    m.createdAt = m.updatedAt = 100 + i;
    rodar(db->upsertMemoria(m));
  }
  const QStringList linhas = rodar(cerebro->blocoDeMemoria()).split(u'\n');
  // An opening sentence, forty facts and a closing sentence.
  ASSERT_EQ(linhas.size(), 42);
  EXPECT_EQ(linhas[0], QStringLiteral("O que você já sabe sobre esta pessoa (memória privada da conta, "
                                      "com cache neste aparelho):"));
  EXPECT_EQ(linhas[1], QStringLiteral("- fato 40"));
  EXPECT_EQ(linhas[40], QStringLiteral("- fato 1"));
  EXPECT_EQ(linhas[41], QStringLiteral("Use isso só quando for útil. Não recite a lista nem diga que tem memória."));
}

// The list is taken from the brackets wherever they are, even inside a broken object; blanks are
// dropped and numbers become text. With no JSON list, an answer in lines is read line by line with
// its bullet marks removed. Very short lines such as "curtinho" are dropped there, while the JSON
// form keeps even "a".
TEST(LerLista, RespostasDoModelo) {
  struct Caso {
    const char *resposta;
    QStringList itens;
  };
  const Caso casos[] = {
      {"Aqui: [\"um fato\", \"outro\"] pronto", {QStringLiteral("um fato"), QStringLiteral("outro")}},
      {"```json\n[\"a\", \"  \", 3]\n```", {QStringLiteral("a"), QStringLiteral("3")}},
      {"[]", {}},
      {"{\"fatos\": [1]", {QStringLiteral("1")}},
      {"{\"a\": 1}", {}},
      {"Fatos:\n- Mora no Porto\n* curtinho\n  • Usa Linux todo dia\nSem marcador aqui", 
       {QStringLiteral("Mora no Porto"), QStringLiteral("Usa Linux todo dia"), QStringLiteral("Sem marcador aqui")}},
  };
  for (const Caso &c : casos) EXPECT_EQ(Cerebro::_lerLista(QString::fromUtf8(c.resposta)), c.itens) << c.resposta;
}

// Formatting, a leading "Título:" or "Title -", outer quotes and anything after the first line are
// removed. Long titles are cut at 60 characters and then get "...". In the last row the 60th
// character is a space, which is trimmed, so 59 characters stay before the dots.
TEST(LimparTitulo, RespostasDoModelo) {
  struct Caso {
    const char *resposta;
    const char *titulo;
  };
  const Caso casos[] = {
      {"**Receita de bolo**.", "Receita de bolo"},
      {"Title - Viagem a Roma\nmais texto", "Viagem a Roma"},
      {"  \"Título: Planilha de gastos\"  ", "Planilha de gastos"},
      {"abcdefghij abcdefghij abcdefghij abcdefghij abcdefghij abcdefghij abcd",
       "abcdefghij abcdefghij abcdefghij abcdefghij abcdefghij abcde..."},
      {"abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi",
       "abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi..."},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(TituloAutomatico::_limparTitulo(QString::fromUtf8(c.resposta)), QString::fromUtf8(c.titulo)) << c.resposta;
}

TEST_F(ComCerebro, TituloETopicosCurtosDemaisNaoChamamOModelo) {
  EXPECT_EQ(rodar(TituloAutomatico::titularConversa(*cerebro, QStringLiteral("k"), QStringLiteral("m1"),
                                                    QStringLiteral(" oi "), perfil(), QStringLiteral("olá"))),
            QString());
  EXPECT_EQ(rodar(TituloAutomatico::emTopicos(*cerebro, QStringLiteral("k"),
                                              {mensagem(0, QStringLiteral("oi")), mensagem(1, QStringLiteral("olá!"))},
                                              QStringLiteral("m1"), perfil())),
            QString());
  EXPECT_TRUE(servidor.pedidos().isEmpty());

  // The bullet summary sends each text cut to 900 characters, and only the
  // last 9000 characters in all.
  QList<Message> longas;
  // Twelve texts cut to 900 make at least 10800 characters, above the total limit, so the start is
  // lost and the end survives. Message 11 is the assistant's and is made of "l", which is why the
  // request ends with that letter.
  for (int i = 0; i < 12; ++i) longas << mensagem(i, QString(1000, QChar(u'a' + i)));
  servidor.enfileirar(respostas::texto(QStringLiteral("• tratou letras")));
  EXPECT_EQ(rodar(TituloAutomatico::emTopicos(*cerebro, QStringLiteral("k"), longas, QStringLiteral("m1"), perfil())),
            QStringLiteral("• tratou letras"));
  const QString enviado = textoDoUsuario();
  EXPECT_EQ(enviado.size(), 9000);
  EXPECT_TRUE(enviado.endsWith(QStringLiteral("IA: ") + QString(900, u'l')));
  EXPECT_EQ(textoDoSistema(), TituloAutomatico::instrucaoDeTopicos);
  // Written Portuguese, accents and all: the model answers in kind.
  EXPECT_TRUE(textoDoSistema().startsWith(QStringLiteral("Resuma a conversa em tópicos curtos, um por linha, começando com")));
  EXPECT_TRUE(textoDoSistema().contains(QStringLiteral("não repita a conversa")));
}

// The same server error is handled in two ways: a title is optional, so the failure becomes an
// empty string, while extraction lets the exception reach its caller and stores nothing.
TEST_F(ComCerebro, FalhaDoModeloNoTituloDaVazioENaExtracaoPassaAdiante) {
  servidor.enfileirar(modelos::ServidorDeModelos::fixture(QStringLiteral("erro_500")));
  EXPECT_EQ(rodar(TituloAutomatico::titularConversa(*cerebro, QStringLiteral("k"), QStringLiteral("m1"),
                                                    QStringLiteral("Como faço pão?"), perfil(),
                                                    QStringLiteral("Misture farinha e água."))),
            QString());
  servidor.enfileirar(modelos::ServidorDeModelos::fixture(QStringLiteral("erro_500")));
  EXPECT_THROW(rodar(cerebro->extrair(QStringLiteral("k"), conversaDe(6), QStringLiteral("m1"), {}, perfil())),
               LlmException);
  EXPECT_TRUE(textosGuardados().isEmpty());
}

// A model that answers the title request as if it were the conversation
// (a greeting, a sentence, a question back) gives no title: the
// conversation keeps the one taken from the person's question.
TEST_F(ComCerebro, UmaRespostaDeConversaNaoViraTitulo) {
  struct Caso { const char *resposta; const char *titulo; };
  // The last row keeps its colon: text before a colon is not cut off merely for standing there,
  // unlike the "Título:" label.
  const Caso casos[] = {
      {"Olá! Aqui é o Vexora, em que posso ajudar?", ""},
      {"Claro. Vou te ajudar com o pão", ""},
      {"Quer que eu explique melhor?", ""},
      {"Pão caseiro sem sova", "Pão caseiro sem sova"},
      {"Receita de pão: fermentação longa", "Receita de pão: fermentação longa"},
  };
  for (const Caso &c : casos) {
    servidor.enfileirar(respostas::texto(QString::fromUtf8(c.resposta)));
    EXPECT_EQ(rodar(TituloAutomatico::titularConversa(*cerebro, QStringLiteral("k"), QStringLiteral("m1"),
                                                      QStringLiteral("Como faço pão?"), perfil(),
                                                      QStringLiteral("Misture farinha e água."))),
              QString::fromUtf8(c.titulo))
        << c.resposta;
  }
}

TEST_F(ComCerebro, QuandoACompactacaoEDevida) {
  // Short messages add almost nothing to a token estimate, so in the rows built from them the
  // outcome depends on the usage figure, the settings and how many messages are still live.
  auto curtas = [](int n, bool compactadas = false) {
    QList<Message> r;
    for (int i = 0; i < n; ++i) {
      Message m = mensagem(i, QStringLiteral("oi"));
      m.compacted = compactadas;
      r << m;
    }
    return r;
  };
  QList<Message> longas = curtas(8);
  longas[0].parts = {ContentPart::text(QString(3400 * 13, u'z'))};  // 13000 tokens
  struct Caso {
    const char *nome;
    QList<Message> lista;
    qint64 janela;
    std::optional<bool> autoResumo;
    std::optional<qint64> limite;
    qint64 usados;
    bool devida;
  };
  // With a known window the threshold is 85% of it: 85000 of 100000 is due and 84999 is not.
  // Already compacted messages don't count, so seven live ones plus five compacted are still too
  // few. With a window of 0 the size is estimated from the text instead and compared with a token
  // limit, either the default or the one given.
  const Caso casos[] = {
      {"85% da janela", curtas(8), 100000, std::nullopt, std::nullopt, 85000, true},
      {"abaixo de 85%", curtas(8), 100000, std::nullopt, std::nullopt, 84999, false},
      {"sete vivas", curtas(7) << curtas(5, true), 100000, std::nullopt, std::nullopt, 99000, false},
      {"auto_resumo desligado", curtas(8), 100000, false, std::nullopt, 99000, false},
      {"acima do limite padrão", longas, 0, std::nullopt, std::nullopt, 0, true},
      {"abaixo do limite dado", longas, 0, true, 20000, 0, false},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(cerebro->precisaCompactar(c.lista, c.janela, c.autoResumo, c.limite, c.usados), c.devida) << c.nome;
  // The stored preference applies when the call passes no value; an explicit true wins over it.
  rodar(store->gravar(QStringLiteral("auto_compact"), Json(false)));
  EXPECT_FALSE(cerebro->precisaCompactar(curtas(8), 100000, std::nullopt, std::nullopt, 99000));
  EXPECT_TRUE(cerebro->precisaCompactar(curtas(8), 100000, true, std::nullopt, 99000));
}

// The six latest messages stay live, so of eight the first two are folded. The test then compacts
// twice more on the stored result: once with an empty answer and once with a real one.
TEST_F(ComCerebro, CompactacaoDobraAsAntigasPorIdEDeixaASeisUltimasVivas) {
  QList<Message> lista = conversaDe(8);
  lista[1].parts << ContentPart::fromJson(Json{{"type", "image"}, {"path", "/b/x.png"}});
  // Compaction marks rows in the database, so the messages have to be stored there first.
  for (const Message &m : lista) rodar(db->upsertMessage(m));
  // Another window wrote this one in the same millisecond as the last
  // message to fold, while the summary was being made.
  Message mesmoInstante = mensagem(50, QStringLiteral("escrita durante o resumo"));
  mesmoInstante.createdAt = lista[1].createdAt;
  rodar(db->upsertMessage(mesmoInstante));

  // Seven messages are below the minimum, so nothing is asked of the model.
  EXPECT_FALSE(rodar(cerebro->compactar(QStringLiteral("k"), conversa(), lista.mid(0, 7), QStringLiteral("m1"), perfil())));
  EXPECT_TRUE(servidor.pedidos().isEmpty());

  servidor.enfileirar(respostas::texto(QStringLiteral("- falaram de 0 e 1")));
  const auto resumo = rodar(cerebro->compactar(QStringLiteral("k"), conversa(), lista, QStringLiteral("m1"), perfil()));
  ASSERT_TRUE(resumo);
  EXPECT_EQ(resumo->role, QStringLiteral("summary"));
  EXPECT_EQ(resumo->text(), QStringLiteral("- falaram de 0 e 1"));
  // One millisecond after the last folded message, 1011 here, which places the summary before
  // message 2 at 1020.
  EXPECT_EQ(resumo->createdAt, lista[1].createdAt + 1);
  EXPECT_EQ(textoDoUsuario(), QStringLiteral("TRECHO A RESUMIR:\nUsuário: fala número 0\nAssistente: fala número 1\n"
                                             "(Assistente enviou 1 imagem/ns)"));
  EXPECT_EQ(textoDoSistema(), Cerebro::instrucaoDeCompactacao);

  QStringList compactadas;
  QList<Message> guardadas = rodar(db->listMessages(QStringLiteral("c1")));
  for (const Message &m : guardadas)
    if (m.compacted) compactadas << m.id;
  // m050 shares the time 1010 with m001 but was not in the list given to the model. Marking by
  // time would hide it without any summary covering it, so the marking must go by id.
  EXPECT_EQ(compactadas, (QStringList{QStringLiteral("m000"), QStringLiteral("m001")}));

  // The next one folds what has grown old since, under the previous summary.
  QList<Message> mais = guardadas;
  for (int i = 60; i < 63; ++i) {
    mais << mensagem(i, QStringLiteral("nova %1").arg(i));
    rodar(db->upsertMessage(mais.last()));
  }
  servidor.enfileirar(respostas::texto(QString()));
  EXPECT_FALSE(rodar(cerebro->compactar(QStringLiteral("k"), conversa(), mais, QStringLiteral("m1"), perfil())));
  int aindaCompactadas = 0;
  for (const Message &m : rodar(db->listMessages(QStringLiteral("c1")))) aindaCompactadas += m.compacted;
  EXPECT_EQ(aindaCompactadas, 2);  // an empty answer changes nothing

  servidor.enfileirar(respostas::texto(QStringLiteral("- tudo junto")));
  // The same list works again because the empty answer left the database as it was.
  ASSERT_TRUE(rodar(cerebro->compactar(QStringLiteral("k"), conversa(), mais, QStringLiteral("m1"), perfil())));
  const QStringList linhas = textoDoUsuario().split(u'\n');
  EXPECT_EQ(linhas.mid(0, 4), (QStringList{QStringLiteral("RESUMO ANTERIOR DESTA CONVERSA:"),
                                           QStringLiteral("- falaram de 0 e 1"), QString(),
                                           QStringLiteral("TRECHO A RESUMIR:")}));
  // Ten messages are live by now: m050, m002 to m007 and the three new ones. The last six stay,
  // which leaves four to fold, one line each below the four header lines.
  EXPECT_EQ(linhas.size(), 4 + 4);  // m002, m003, m004 and the same-instant one
}

} // namespace
