/*
 * Drives the two list models behind the chat, the messages and the send queue, with hand-built
 * data and no page or engine. A test builds a message list, passes it whole to atualizar(), edits
 * its own copy and passes it again; the model has to work out what changed. Espiao records the
 * signals between two updates, so the checks cover which rows repaint as well as what they hold.
 * The spy is attached after the first update, or cleared, so that the initial inserts do not
 * count.
 */
#include "ui/zade/modelo_da_fila.h"
#include "ui/zade/modelo_das_mensagens.h"

#include <QDateTime>
#include <QSignalSpy>
#include <gtest/gtest.h>

// Stays at global scope because GoogleTest finds PrintTo through the namespace of the argument's
// type, and would miss it inside the anonymous namespace below. With it a failed comparison shows
// readable text rather than a list of characters.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Builds a message of conversation c1 with one text part. Role and status go through Latin-1, so
// they must be plain ASCII.
Message msg(const QString &id, const char *papel, const QString &texto, const char *status = "completed") {
  Message m;
  m.id = id;
  m.conversationId = QStringLiteral("c1");
  m.role = QString::fromLatin1(papel);
  m.status = QString::fromLatin1(status);
  // The time depends on the id's length alone: "m7" adds 2 ms and "viva" adds 4. Messages
  // therefore lie milliseconds apart on one day, and ids of equal length share a time.
  m.createdAt = 1'760'000'000'000 + id.size();
  ContentPart p;
  p.texto = texto;
  m.parts = {p};
  return m;
}

// Rows the model said changed, one entry per signalled row.
struct Espiao {
  // The lambdas capture this and are connected without a receiver object, so nothing disconnects
  // them when the spy goes. Declare the spy after its model, do not copy it, and do not update the
  // model once the spy is gone.
  explicit Espiao(QAbstractItemModel &m) {
    QObject::connect(&m, &QAbstractItemModel::dataChanged, [this](const QModelIndex &a, const QModelIndex &b) {
      // Unrolls the inclusive range, so a signal for rows 3 to 5 records 3, 4, 5. A row signalled
      // twice appears twice, which lets a test catch needless repaints.
      for (int r = a.row(); r <= b.row(); ++r) linhas << r;
    });
    QObject::connect(&m, &QAbstractItemModel::rowsInserted, [this](const QModelIndex &, int a, int b) {
      // Both bounds are inclusive: inserting just row 2 arrives as 2, 2 and counts as 1.
      inseridas += b - a + 1;
    });
    QObject::connect(&m, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex &, int a, int b) {
      removidas += b - a + 1;
    });
    QObject::connect(&m, &QAbstractItemModel::modelReset, [this] { ++reinicios; });
  }
  void limpar() { linhas.clear(), inseridas = removidas = reinicios = 0; }
  QList<int> linhas;
  int inseridas = 0, removidas = 0, reinicios = 0;
};

} // namespace

// A long conversation with a streaming answer: each delta repaints only the
// streaming row; the rows above stay as they were built.
TEST(ModeloDasMensagens, PedacoTransmitidoSinalizaSoALinhaQueMudou) {
  ModeloDasMensagens modelo;
  QList<Message> ms;
  for (int i = 0; i < 200; ++i)
    ms << msg(QStringLiteral("m%1").arg(i), i % 2 ? "assistant" : "user", QStringLiteral("texto %1").arg(i));
  ms << msg(QStringLiteral("viva"), "assistant", QString(), "streaming");
  EntradaDaLista e;
  e.emStreaming = QStringLiteral("viva");
  modelo.atualizar(QStringLiteral("c1"), ms, e);
  ASSERT_EQ(modelo.rowCount(), 201);
  // Fetched once and used after every later update, so the test also requires the row to keep the
  // same object while its text grows.
  auto *viva = qobject_cast<ModeloDaMensagem *>(modelo.data(modelo.index(200), ModeloDasMensagens::Modelo).value<QObject *>());
  ASSERT_TRUE(viva);
  EXPECT_TRUE(viva->transmitindo());

  Espiao espiao(modelo);
  for (int pedaco = 0; pedaco < 50; ++pedaco) {
    // The text is optional, hence value_or before appending. After 50 rounds the last message
    // holds 50 times "x".
    ms.last().parts.first().texto = ms.last().parts.first().texto.value_or(QString()) + QStringLiteral("x");
    modelo.atualizar(QStringLiteral("c1"), ms, e);
  }
  // The parentheses matter: this is fifty entries of value 200, one per delta. With braces it
  // would be a list of the two numbers 50 and 200.
  EXPECT_EQ(espiao.linhas, QList<int>(50, 200));
  EXPECT_EQ(espiao.inseridas + espiao.removidas + espiao.reinicios, 0);
  EXPECT_EQ(viva->textoPublico(), QString(50, QLatin1Char('x')));

  // The answer ends: one last repaint of its row, then nothing while
  // nothing changes.
  espiao.limpar();
  ms.last().status = QStringLiteral("completed");
  e.emStreaming.reset();
  modelo.atualizar(QStringLiteral("c1"), ms, e);
  // The repeated call has identical input and must add no signal, so the expected list holds row
  // 200 once.
  modelo.atualizar(QStringLiteral("c1"), ms, e);
  EXPECT_EQ(espiao.linhas, QList<int>{200});
  EXPECT_FALSE(viva->transmitindo());
  // Once seen final it never streams again, even if the engine still names it.
  e.emStreaming = QStringLiteral("viva");
  modelo.atualizar(QStringLiteral("c1"), ms, e);
  EXPECT_FALSE(viva->transmitindo());
}

TEST(ModeloDasMensagens, FilaFicaForaELinhasEntramSaemETrocamDeConversa) {
  ModeloDasMensagens modelo;
  QList<Message> ms{msg(QStringLiteral("p1"), "user", QStringLiteral("oi")),
                    msg(QStringLiteral("r1"), "assistant", QStringLiteral("olá")),
                    msg(QStringLiteral("f1"), "user", QStringLiteral("depois"), "queued")};
  // Three messages go in and two rows come out, because the queued one belongs to the queue panel.
  modelo.atualizar(QStringLiteral("c1"), ms, {});
  ASSERT_EQ(modelo.rowCount(), 2);
  // The day label sits on the first row of a day; the second row shares that day and has none.
  EXPECT_FALSE(modelo.data(modelo.index(0), ModeloDasMensagens::Dia).toString().isEmpty());
  EXPECT_TRUE(modelo.data(modelo.index(1), ModeloDasMensagens::Dia).toString().isEmpty());

  Espiao espiao(modelo);
  // The queued message is sent: it leaves the queue and becomes a row, and
  // the answer above it now ends a turn, so its row repaints too.
  ms[2].status = QStringLiteral("completed");
  modelo.atualizar(QStringLiteral("c1"), ms, {});
  EXPECT_EQ(modelo.rowCount(), 3);
  EXPECT_EQ(espiao.inseridas, 1);
  // The divider goes on a question that follows an answer. Row 2 qualifies; row 0 has nothing
  // above it.
  EXPECT_TRUE(modelo.data(modelo.index(2), ModeloDasMensagens::Divisor).toBool());
  EXPECT_FALSE(modelo.data(modelo.index(0), ModeloDasMensagens::Divisor).toBool());

  espiao.limpar();
  ms.removeAt(1);
  modelo.atualizar(QStringLiteral("c1"), ms, {});
  EXPECT_EQ(espiao.removidas, 1);
  EXPECT_EQ(modelo.data(modelo.index(1), ModeloDasMensagens::Id).toString(), QStringLiteral("f1"));
  // With the answer removed, f1 comes right after another question and loses its divider.
  EXPECT_FALSE(modelo.data(modelo.index(1), ModeloDasMensagens::Divisor).toBool());

  espiao.limpar();
  modelo.atualizar(QStringLiteral("c2"), {msg(QStringLiteral("x"), "user", QStringLiteral("nova"))}, {});
  // Another conversation id replaces the contents through a reset, with no row-by-row comparison
  // against the old conversation.
  EXPECT_EQ(espiao.reinicios, 1);
  EXPECT_EQ(modelo.rowCount(), 1);
}

// A row passed over because its own message did not change still repaints
// when what it shows comes from elsewhere: an earlier answer of its run, a
// neighbour, the settings or the date.
TEST(ModeloDasMensagens, MudancaForaDaLinhaAindaRepinta) {
  auto conversa = [] {
    QList<Message> ms{msg(QStringLiteral("p1"), "user", QStringLiteral("oi")),
                      msg(QStringLiteral("r1"), "assistant", QStringLiteral("primeira")),
                      msg(QStringLiteral("r2"), "assistant", QStringLiteral("segunda")),
                      msg(QStringLiteral("r3"), "assistant", QStringLiteral("terceira")),
                      msg(QStringLiteral("p2"), "user", QStringLiteral("e agora?")),
                      msg(QStringLiteral("r4"), "assistant", QStringLiteral("pronto"))};
    // One shared time puts all six messages on one day, so row 0 alone carries a day label and the
    // "day turns" case expects just that row.
    for (Message &m : ms) m.createdAt = 1'760'000'000'000;
    return ms;
  };
  // One change and its effect: mudar edits the input, linhas lists the rows that must repaint,
  // numbered as they stand after the change, and conferir checks what they then show. At the start
  // the answers form two runs, rows 1 to 3 and row 5.
  struct Caso {
    const char *nome;
    std::function<void(QList<Message> &, EntradaDaLista &)> mudar;
    QList<int> linhas;
    std::function<void(ModeloDasMensagens &)> conferir;
  };
  auto modeloDa = [](ModeloDasMensagens &m, int linha) {
    return qobject_cast<ModeloDaMensagem *>(m.data(m.index(linha), ModeloDasMensagens::Modelo).value<QObject *>());
  };
  const Caso casos[] = {
      {"a primeira resposta da sequência cresce",
       [](QList<Message> &ms, EntradaDaLista &) { ms[1].parts.first().texto = QStringLiteral("primeira, maior"); },
       // The run's last row repaints though neither it nor its neighbours changed.
       {1, 3},
       [&](ModeloDasMensagens &m) {
         EXPECT_EQ(modeloDa(m, 3)->textoParaCopiar(), QStringLiteral("primeira, maior\n\nsegunda\n\nterceira"));
       }},
      {"a pergunta do meio sai",
       [](QList<Message> &ms, EntradaDaLista &) { ms.removeAt(4); },
       {3, 4},
       [&](ModeloDasMensagens &m) {
         // The two runs join: the last row now closes the whole answer.
         EXPECT_EQ(modeloDa(m, 4)->textoParaCopiar(), QStringLiteral("primeira\n\nsegunda\n\nterceira\n\npronto"));
         // Removing the question moves "pronto" from row 5 to row 4. Row 3 stops closing a run and
         // row 4 closes the longer one, so both repaint.
         EXPECT_FALSE(modeloDa(m, 3)->fechaSequencia());
       }},
      {"a densidade muda",
       [](QList<Message> &, EntradaDaLista &e) { e.densidade = QStringLiteral("compact"); },
       {0, 1, 2, 3, 4, 5},
       [&](ModeloDasMensagens &m) { EXPECT_TRUE(modeloDa(m, 5)->compacta()); }},
      {"o dia vira",
       [](QList<Message> &, EntradaDaLista &e) { e.hoje = e.hoje.addDays(1); },
       {0},
       [&](ModeloDasMensagens &m) {
         EXPECT_EQ(m.data(m.index(0), ModeloDasMensagens::Dia).toString(), QStringLiteral("Ontem"));
       }},
  };
  for (const Caso &c : casos) {
    ModeloDasMensagens modelo;
    QList<Message> ms = conversa();
    EntradaDaLista e;
    // Today is pinned to the messages' own date, so the result does not depend on the day the test
    // runs.
    e.hoje = QDateTime::fromMSecsSinceEpoch(ms.first().createdAt).date();
    modelo.atualizar(QStringLiteral("c1"), ms, e);
    // The identical second update leaves every row in its unchanged state, the starting point from
    // which a change elsewhere could be missed.
    modelo.atualizar(QStringLiteral("c1"), ms, e);
    Espiao espiao(modelo);
    c.mudar(ms, e);
    modelo.atualizar(QStringLiteral("c1"), ms, e);
    QList<int> linhas = espiao.linhas;
    // The order of the signals does not matter here, but sorting keeps duplicates, so a row
    // repainted twice still fails.
    std::sort(linhas.begin(), linhas.end());
    EXPECT_EQ(linhas, c.linhas) << c.nome;
    c.conferir(modelo);
    espiao.limpar();
    modelo.atualizar(QStringLiteral("c1"), ms, e);
    EXPECT_TRUE(espiao.linhas.isEmpty()) << c.nome << ": nada mais mudou";
  }
}

// Any change a person can see changes the signature; nothing else does.
TEST(ModeloDasMensagens, AssinaturaMudaComOQueSeVe) {
  const Message base = msg(QStringLiteral("a"), "assistant", QStringLiteral("texto"));
  const EntradaDaLista e;
  const QString sig = ModeloDasMensagens::assinatura(base, false, true, QStringLiteral("texto"), e);
  EXPECT_EQ(ModeloDasMensagens::assinatura(base, false, true, QStringLiteral("texto"), e), sig);
  Message m = base;
  m.status = QStringLiteral("failed");
  EXPECT_NE(ModeloDasMensagens::assinatura(m, false, true, QStringLiteral("texto"), e), sig);
  // Each check starts again from base, so a different signature can be put down to a single
  // change.
  m = base;
  m.updatedAt = 5;
  EXPECT_NE(ModeloDasMensagens::assinatura(m, false, true, QStringLiteral("texto"), e), sig);
  m = base;
  AcaoDaIa a;
  a.rotulo = QStringLiteral("Lendo");
  m.acoes = {a};
  EXPECT_NE(ModeloDasMensagens::assinatura(m, false, true, QStringLiteral("texto"), e), sig);
  EXPECT_NE(ModeloDasMensagens::assinatura(base, true, true, QStringLiteral("texto"), e), sig);
  EXPECT_NE(ModeloDasMensagens::assinatura(base, false, true, QStringLiteral("outro"), e), sig);
  EntradaDaLista compacta;
  compacta.densidade = QStringLiteral("compact");
  EXPECT_NE(ModeloDasMensagens::assinatura(base, false, true, QStringLiteral("texto"), compacta), sig);
}

TEST(ModeloDaFila, CabecalhoPosicoesEAnexos) {
  ModeloDaFila fila;
  QList<Message> q;
  // The padding around each text checks that the panel shows it trimmed; the blank message added
  // next has to fall back to a label.
  for (int i = 0; i < 3; ++i) q << msg(QStringLiteral("f%1").arg(i), "user", QStringLiteral("  item %1 ").arg(i), "queued");
  q << msg(QStringLiteral("anexo"), "user", QStringLiteral("   "), "queued");
  fila.atualizar(q, std::nullopt);
  EXPECT_EQ(fila.cabecalho(), QStringLiteral("4 na fila · vou mandando uma de cada vez"));
  EXPECT_EQ(fila.data(fila.index(0), ModeloDaFila::Posicao).toString(), QStringLiteral("Próxima na fila"));
  // Positions count from 1, so row 2 reads 3, while row 0 has its own wording.
  EXPECT_EQ(fila.data(fila.index(2), ModeloDaFila::Posicao).toString(), QStringLiteral("Na fila · 3"));
  EXPECT_EQ(fila.data(fila.index(0), ModeloDaFila::Texto).toString(), QStringLiteral("item 0"));
  EXPECT_EQ(fila.data(fila.index(3), ModeloDaFila::Texto).toString(), QStringLiteral("Mensagem com anexos"));

  struct Caso {
    const char *motivo, *detalhe, *cabecalho;
  } casos[] = {
      {"desativada", "", "4 na fila · em pausa porque você desativou a fila"},
      {"interrompida", "", "4 na fila · em pausa porque você interrompeu a resposta"},
      {"falhou", "", "4 na fila · em pausa porque a resposta anterior falhou"},
      {"falhou", "Sem internet", "4 na fila · em pausa porque a resposta anterior falhou: Sem internet"},
      {"reaberta", "", "4 na fila · em pausa porque o aplicativo foi reaberto"},
      {"saiu", "", "4 na fila · em pausa porque você saiu desta conversa"},
  };
  for (const Caso &c : casos) {
    // The pair is the reason code and an optional detail. The detail is appended after a colon
    // when it is not empty, as in the "Sem internet" case.
    fila.atualizar(q, std::pair(QString::fromLatin1(c.motivo), QString::fromUtf8(c.detalhe)));
    EXPECT_EQ(fila.cabecalho(), QString::fromUtf8(c.cabecalho));
    EXPECT_TRUE(fila.pausada());
    // Comparing through QByteArray compares the characters; two bare char pointers would compare
    // addresses.
    EXPECT_EQ(fila.desativada(), QByteArray(c.motivo) == "desativada");
  }

  QSignalSpy mudou(&fila, &ModeloDaFila::mudou);
  fila.atualizar(q, std::nullopt);
  fila.atualizar(q, std::nullopt);
  // The loop left the queue paused, so the first call without a pause is a change and signals
  // once; the second repeats it and stays silent.
  EXPECT_EQ(mudou.count(), 1);
}
