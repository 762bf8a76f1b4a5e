// The messenger's team in the shipped program, signed in to the account
// stand-in run as its own process, read and driven as a screen reader does:
// the list's "Mensagens" section, "Contas e equipe" for each role, renaming,
// leaving, the people sheet and assigning a conversation.
#include "mensageiro_no_programa.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace {

// Each id is the channel, a colon and a number; caixa() cuts the channel out of it. The SQL texts
// in the test spell out 'whatsapp:200' by hand, so a change to kVendas has to be made there too.
const QString kLoja = QStringLiteral("whatsapp:100"), kSuporte = QStringLiteral("telegram:9"),
              kVendas = QStringLiteral("whatsapp:200");
// A slash: the id must travel as one encoded segment of the people paths.
const QString kBruno = QStringLiteral("bruno/1");

QJsonObject caixa(const QString &id, const QString &canalNome, const QString &papel, const QString &apelido, int pessoas) {
  QJsonObject c{{QStringLiteral("id"), id},
                {QStringLiteral("canal"), id.section(u':', 0, 0)},
                {QStringLiteral("canal_nome"), canalNome},
                {QStringLiteral("papel"), papel},
                {QStringLiteral("apelido"), apelido},
                {QStringLiteral("pessoas"), pessoas},
                {QStringLiteral("compartilhada"), true}};
  // An inbox of somebody else names its owner, which the accounts sheet reads as "de Dora". Ana's
  // own inbox has no such key.
  if (papel != u"dono") c.insert(QStringLiteral("dono"), QJsonObject{{QStringLiteral("nome"), QStringLiteral("Dora")}});
  return c;
}

// An id with an "@" goes under the key "email", any other under "id". The role's key is present
// even when no role is given, as for the plain team list.
QJsonObject membro(const QString &id, const QString &nome, const QString &papel = {}) {
  return {{id.contains(u'@') ? QStringLiteral("email") : QStringLiteral("id"), id},
          {QStringLiteral("nome"), nome},
          {QStringLiteral("papel"), papel}};
}

// An incoming message event. The time is in seconds and sets the order of the list's rows; the id
// is repeated in the text, so each message reads differently.
QJsonObject entrada(const QString &conta, const QString &conversa, const QString &nome, const QString &id, qint64 ts) {
  return {{QStringLiteral("t"), QStringLiteral("msg")}, {QStringLiteral("conta"), conta},
          {QStringLiteral("conversa"), conversa},      {QStringLiteral("id"), id},
          {QStringLiteral("ts"), double(ts)},                {QStringLiteral("origem"), QStringLiteral("webhook")},
          {QStringLiteral("texto"), QString(QStringLiteral("Mensagem ") + id)}, {QStringLiteral("nome"), nome}};
}

// The reader's "equipe: WHAT: <json>" lines, the last of each.
QJsonValue lido(const QString &saida, const QString &oQue) {
  // A label that was not printed leaves this null, which reads as an empty string or, through
  // lista(), as an empty list. That is why "equipe: ok" is checked before what was read is
  // compared.
  QJsonValue r;
  // With MultilineOption, ^ and $ match at each line of the output instead of only at its ends.
  // The label is escaped so that it is matched literally.
  const QRegularExpression linha(QStringLiteral("^equipe: %1: (.*)$").arg(QRegularExpression::escape(oQue)),
                                 QRegularExpression::MultilineOption);
  // The brackets turn a bare value into a document the parser takes: "Loja" in quotes becomes an
  // array of one, and first() gives it back. Each match overwrites the one before, so the last
  // line wins.
  for (auto it = linha.globalMatch(saida); it.hasNext();)
    r = QJsonDocument::fromJson("[" + it.next().captured(1).toUtf8() + "]").array().first();
  return r;
}

// An element that is not a string becomes an empty string and keeps its place, so sizes and
// positions still match what the reader printed.
QStringList lista(const QString &saida, const QString &oQue) {
  QStringList r;
  for (const QJsonValue &v : lido(saida, oQue).toArray()) r << v.toString();
  return r;
}

} // namespace

class MensageiroEquipeNoPrograma : public MensageiroNoPrograma {};

// Ana owns "Loja", administers "Suporte" and only sees "Vendas". The list's
// section reads 7 for conversations of 3 and 4 unread and its six newest,
// is collapsed by Enter and stays so after a restart, and a row opens the
// page on its conversation; the accounts sheet opened by keyboard reads
// each card and the 30-day report (1 of 3 with the AI: 33 %); the people
// sheet for each role; a rename sent trimmed and a blank one not at all;
// leaving refused (the conversations stay) and then accepted (they go);
// a conversation assigned to Bruno and to nobody; an emoji picked by name;
// owning no inbox, no report; with no account left, no trace of the section.
TEST_F(MensageiroEquipeNoPrograma, ContasPessoasAtribuicaoESecaoDaLista) {
  // Built apart from the other two because it alone gets a "pista": its card reads "WhatsApp ·
  // •••• 4321 · Dona da caixa", while the others go straight from the channel to the role.
  QJsonObject loja = caixa(kLoja, QStringLiteral("WhatsApp"), QStringLiteral("dono"), QStringLiteral("Loja"), 3);
  loja.insert(QStringLiteral("pista"), QStringLiteral("4321"));
  // The order matters: the expected buttons follow it, and the reader's numbers count along it.
  // "renomear 1" is the first "Renomear", on "Loja"; "sair 2" is the second "Sair desta caixa", on
  // "Vendas", as "Loja" has none.
  const QJsonArray contas{loja, caixa(kSuporte, QStringLiteral("Telegram"), QStringLiteral("administrar"), QStringLiteral("Suporte"), 2),
                          caixa(kVendas, QStringLiteral("WhatsApp"), QStringLiteral("ver"), QStringLiteral("Vendas"), 5)};
  ASSERT_NO_FATAL_FAILURE(entrar(contas, {}, [&](ServicoLocal &s) {
    const auto membros = [&](const QString &conta, const QJsonArray &m) {
      s.controlar({{QStringLiteral("op"), QStringLiteral("mensageiro_membros")}, {QStringLiteral("conta"), conta},
                         {QStringLiteral("membros"), m}});
    };
    // Carla only sees "Loja", so she is the one who must be missing when a conversation of this
    // inbox is assigned further down.
    membros(kLoja, {membro(kAna, QStringLiteral("Ana"), QStringLiteral("dono")),
                    membro(kBruno, QStringLiteral("Bruno Lima"), QStringLiteral("responder")),
                    membro(QStringLiteral("carla"), QStringLiteral("Carla"), QStringLiteral("ver"))});
    membros(kSuporte, {membro(QStringLiteral("dora"), QStringLiteral("Dora"), QStringLiteral("dono")),
                       membro(kAna, QStringLiteral("Ana"), QStringLiteral("administrar")),
                       membro(kBruno, QStringLiteral("Bruno Lima"), QStringLiteral("responder"))});
    // Two members, though caixa() gives this inbox 5 people: the button reads "5 pessoas" and its
    // sheet lists Dora and Ana.
    membros(kVendas, {membro(QStringLiteral("dora"), QStringLiteral("Dora"), QStringLiteral("dono")),
                      membro(kAna, QStringLiteral("Ana"), QStringLiteral("ver"))});
    // The team Ana can add from. Bruno and Carla are already in "Loja", so its "Adicionar da
    // equipe" must offer Davi alone.
    s.controlar({{QStringLiteral("op"), QStringLiteral("mensageiro_equipe")}, {QStringLiteral("email"), kAna},
                       {QStringLiteral("equipe"), QJsonArray{membro(kBruno, QStringLiteral("Bruno Lima")),
                                                             membro(QStringLiteral("carla"), QStringLiteral("Carla")),
                                                             membro(QStringLiteral("davi"), QStringLiteral("Davi"))}}});
    // The share is taken from the messages sent: 1 of 3 gives 33%. The 12 received must stay out
    // of it, as 1 of 12 would read 8%.
    s.controlar({{QStringLiteral("op"), QStringLiteral("mensageiro_relatorio")},
                       {QStringLiteral("relatorio"),
                        QJsonObject{{QStringLiteral("total"), QJsonObject{{QStringLiteral("recebidas"), 12}, {QStringLiteral("enviadas"), 3},
                                                                          {QStringLiteral("enviadas_ia"), 1},
                                                                          {QStringLiteral("enviadas_equipe"), 2}}}}}});
  }));
  // A skip inside entrar() returns from that helper only, so the test has to leave by itself
  // before it uses a program that was not started.
  if (IsSkipped()) return;
  const auto equipe = [&] { return servico->controlar({{QStringLiteral("op"), QStringLiteral("mensageiro_equipe_ler")}}); };

  QString r;
  // The process id goes in right after the mode: "secao", "X" becomes "secao", pid, "X". It is
  // read at each call, as the program is restarted midway. Without "equipe: ok" the screen is
  // saved, but failing is left to the caller.
  auto ler = [&](QStringList args) {
    args.insert(1, pid);
    const QString saida = a11y->rodarScript(aoLadoDoTeste(VEXORA_LEITOR_MENSAGEIRO_EQUIPE), args, 60000);
    if (!saida.contains(QStringLiteral("equipe: ok"))) capturarTela(QStringLiteral("mensageiro_equipe_falha.png"));
    return saida;
  };
  // The number of events queued for Ana's device, or -1 until there is exactly one device and it
  // has polled. Without the -1, a device not yet registered would look like one with an empty
  // queue.
  const auto fila = [&] {
    const QJsonObject a = servico->aparelhos(kAna);
    return a.size() == 1 && a.begin().value().toObject().value(QStringLiteral("polls")).toInt() > 0
               ? a.begin().value().toObject().value(QStringLiteral("fila")).toInt()
               : -1;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return fila() == 0; }, 30000)) << servico->saida.toStdString();

  // Bia 3 unread on "Loja", Caio 4 on "Suporte"; five older read ones, and
  // a read one on "Vendas".
  const qint64 agora = QDateTime::currentSecsSinceEpoch();
  // Antiga 0 to 4, one second apart, so Antiga 4 is the newest of them. Each "lida" follows its
  // message, which leaves these conversations with nothing unread and the total at 3 + 4 = 7.
  for (int i = 0; i < 5; ++i) {
    const QString c = QStringLiteral("55119000000%1").arg(i);
    servico->injetar(kAna, entrada(kLoja, c, QStringLiteral("Antiga %1").arg(i), QStringLiteral("w.a%1").arg(i), agora - 1000 + i));
    servico->injetar(kAna, {{QStringLiteral("t"), QStringLiteral("lida")}, {QStringLiteral("conta"), kLoja}, {QStringLiteral("conversa"), c}});
  }
  // The only conversation of "Vendas". It is the one row counted in the database before Ana leaves
  // that inbox.
  servico->injetar(kAna, entrada(kVendas, QStringLiteral("5511955554444"), QStringLiteral("Eva Vendas"), QStringLiteral("w.v"), agora - 500));
  servico->injetar(kAna, {{QStringLiteral("t"), QStringLiteral("lida")}, {QStringLiteral("conta"), kVendas},
                         {QStringLiteral("conversa"), QStringLiteral("5511955554444")}});
  // Different ids in one conversation, so they count as 3 unread. Their times, like those of
  // Caio's four below, are later than all the others: Caio comes first in the list, Bia second.
  for (int i = 0; i < 3; ++i)
    servico->injetar(kAna, entrada(kLoja, QStringLiteral("5511988887777"), QStringLiteral("Bia Cliente"), QStringLiteral("w.b%1").arg(i), agora - 100 + i));
  for (int i = 0; i < 4; ++i)
    servico->injetar(kAna, entrada(kSuporte, QStringLiteral("tg-7"), QStringLiteral("Caio Cliente"), QStringLiteral("t.c%1").arg(i), agora - 50 + i));
  ASSERT_TRUE(QTest::qWaitFor([&] { return fila() == 0; }, 30000));

  // The list's section: the total, the six newest (not the two oldest).
  r = ler({QStringLiteral("secao"), QStringLiteral("Mensagens, 7 não lidas, aberta")});
  ASSERT_TRUE(r.contains(QStringLiteral("equipe: ok"))) << r.toStdString();
  QStringList filas = lista(r, QStringLiteral("filas"));
  // An ASSERT, since the lines below index up to 6 and a shorter list would be read past its end.
  ASSERT_EQ(filas.size(), 7) << r.toStdString();  // six rows and "Abrir Mensagens"
  EXPECT_TRUE(filas[0].startsWith(QStringLiteral("Caio Cliente, 4 não lidas, "))) << filas[0].toStdString();
  EXPECT_TRUE(filas[1].startsWith(QStringLiteral("Bia Cliente, 3 não lidas, "))) << filas[1].toStdString();
  EXPECT_TRUE(filas[2].startsWith(QStringLiteral("Eva Vendas, "))) << filas[2].toStdString();
  // Of eight conversations the six newest are Caio, Bia, Eva and Antiga 4, 3 and 2, so the sixth
  // row is Antiga 2, and Antiga 1 and 0 are left out.
  EXPECT_TRUE(filas[5].startsWith(QStringLiteral("Antiga 2, "))) << filas[5].toStdString();
  EXPECT_EQ(filas[6], QStringLiteral("Abrir Mensagens"));
  capturarTela(QStringLiteral("mensageiro_equipe_secao_aberta.png"));
  r = ler({QStringLiteral("secao"), QStringLiteral("Mensagens, 7"), QStringLiteral("recolher")});
  ASSERT_TRUE(r.contains(QStringLiteral("equipe: ok"))) << r.toStdString();
  EXPECT_EQ(lido(r, QStringLiteral("cabecalho")).toString(), QStringLiteral("Mensagens, 7 não lidas, recolhida"));
  // Collapsed, neither a client's row nor the "Abrir Mensagens" button may remain. Other rows are
  // allowed, and so is an empty list.
  for (const QString &f : lista(r, QStringLiteral("filas")))
    EXPECT_FALSE(f.contains(QStringLiteral(" Cliente, ")) || f == u"Abrir Mensagens") << r.toStdString();
  capturarTela(QStringLiteral("mensageiro_equipe_secao_recolhida.png"));

  // A restart: still collapsed; a row opens the page on its conversation.
  p->processo().terminate();
  // The old process must be gone before the next one starts, or two would work on the same data.
  ASSERT_TRUE(p->processo().waitForFinished(20000));
  ASSERT_NO_FATAL_FAILURE(iniciarPrograma());
  // The header is matched before the row is opened: it shows that both the collapsed state and the
  // 7 unread outlived the restart.
  r = ler({QStringLiteral("secao"), QStringLiteral("Mensagens, 7 não lidas, recolhida"), QStringLiteral("abrir"), QStringLiteral("Bia Cliente")});
  ASSERT_TRUE(r.contains(QStringLiteral("equipe: ok"))) << r.toStdString() << p->saida.right(3000).toStdString();
  EXPECT_EQ(lido(r, QStringLiteral("aberta")).toString(), QStringLiteral("Bia Cliente"));

  // The accounts sheet, by keyboard.
  r = ler({QStringLiteral("contas")});
  ASSERT_TRUE(r.contains(QStringLiteral("equipe: ok"))) << r.toStdString();
  const QStringList textos = lista(r, QStringLiteral("textos"));
  for (const QString &t : {QStringLiteral("Contas e equipe"), QStringLiteral("Loja"), QStringLiteral("WhatsApp · •••• 4321 · Dona da caixa"),
                           QStringLiteral("Suporte"), QStringLiteral("Telegram · Administra · de Dora"), QStringLiteral("Vendas"),
                           QStringLiteral("WhatsApp · Só vê · de Dora"), QStringLiteral("Últimos 30 dias"), QStringLiteral("33% com a IA"),
                           QStringLiteral("Conecte até 3 números por plataforma em Ajustes › Conexões.")})
    EXPECT_TRUE(textos.contains(t)) << t.toStdString() << "\n" << r.toStdString();
  // Card by card: "Loja" can be renamed but not left by its owner, "Suporte" can be both renamed
  // and left, "Vendas" can only be left. Each has its people button.
  EXPECT_EQ(lista(r, QStringLiteral("botoes")),
            (QStringList{QStringLiteral("Renomear"), QStringLiteral("3 pessoas"), QStringLiteral("Renomear"), QStringLiteral("2 pessoas"),
                         QStringLiteral("Sair desta caixa"), QStringLiteral("5 pessoas"), QStringLiteral("Sair desta caixa")}))
      << r.toStdString();
  // Exactly one query, since the sheet has been opened once so far.
  EXPECT_EQ(equipe().value(QStringLiteral("consultas_do_relatorio")).toArray(), (QJsonArray{QStringLiteral("dias=30")}));
  capturarTela(QStringLiteral("mensageiro_equipe_contas.png"));

  // The owner's people: "Administra" in the menu, none on the owner's tile.
  r = ler({QStringLiteral("pessoas"), QStringLiteral("3 pessoas"), QStringLiteral("dar"), QStringLiteral("Bruno Lima"), QStringLiteral("Administra")});
  ASSERT_TRUE(r.contains(QStringLiteral("equipe: ok"))) << r.toStdString();
  EXPECT_EQ(lido(r, QStringLiteral("titulo")).toString(), QStringLiteral("Equipe da caixa · Loja"));
  EXPECT_EQ(lista(r, QStringLiteral("botoes")),
            (QStringList{QStringLiteral("Adicionar da equipe"), QStringLiteral("Papel de Bruno Lima"), QStringLiteral("Papel de Carla")}))
      << r.toStdString();
  EXPECT_EQ(lista(r, QStringLiteral("menu")), (QStringList{QStringLiteral("Só vê"), QStringLiteral("Vê e responde"),
                                                           QStringLiteral("Administra"), QStringLiteral("Tirar da caixa")}));
  EXPECT_EQ(lista(r, QStringLiteral("pessoas")),
            (QStringList{QStringLiteral("Ana, Dona da caixa"), QStringLiteral("Bruno Lima, Administra"), QStringLiteral("Carla, Só vê")}));
  // Each role's people sheet, left open for its picture.
  const auto fotoDasPessoas = [&](const QString &botao, const QString &nome) {
    // "aberta" leaves the sheet on screen for the picture, so it has to be closed again before the
    // next reader step. An ASSERT in here ends only this lambda; the test goes on.
    const QString f = ler({QStringLiteral("pessoas"), botao, QStringLiteral("aberta")});
    ASSERT_TRUE(f.contains(QStringLiteral("equipe: ok"))) << f.toStdString();
    capturarTela(nome);
    const QString g = ler({QStringLiteral("fechar-pessoas")});
    ASSERT_TRUE(g.contains(QStringLiteral("equipe: ok"))) << g.toStdString();
  };
  fotoDasPessoas(QStringLiteral("3 pessoas"), QStringLiteral("mensageiro_equipe_pessoas_dona.png"));
  r = ler({QStringLiteral("pessoas"), QStringLiteral("3 pessoas"), QStringLiteral("adicionar"), QStringLiteral("Davi")});
  ASSERT_TRUE(r.contains(QStringLiteral("equipe: ok"))) << r.toStdString();
  EXPECT_EQ(lista(r, QStringLiteral("candidatos")), QStringList{QStringLiteral("Davi")});
  r = ler({QStringLiteral("pessoas"), QStringLiteral("3 pessoas"), QStringLiteral("tirar"), QStringLiteral("Davi")});
  ASSERT_TRUE(r.contains(QStringLiteral("equipe: ok"))) << r.toStdString();
  QJsonArray mudancas = equipe().value(QStringLiteral("mudancas")).toArray();
  // Bruno's new role, Davi added, Davi removed. Opening the sheet for its picture sent nothing.
  ASSERT_EQ(mudancas.size(), 3) << QJsonDocument(mudancas).toJson().toStdString();
  EXPECT_EQ(mudancas[0].toObject(), (QJsonObject{{QStringLiteral("metodo"), QStringLiteral("POST")}, {QStringLiteral("conta"), kLoja},
                                                 {QStringLiteral("user_id"), kBruno}, {QStringLiteral("papel"), QStringLiteral("administrar")}}));
  // Davi was added without a role being picked, and goes in as one who sees and answers.
  EXPECT_EQ(mudancas[1].toObject().value(QStringLiteral("papel")).toString(), QStringLiteral("responder"));
  EXPECT_EQ(mudancas[2].toObject(), (QJsonObject{{QStringLiteral("metodo"), QStringLiteral("DELETE")}, {QStringLiteral("conta"), kLoja},
                                                 {QStringLiteral("user_id"), QStringLiteral("davi")}}));
  // Who administers: no "Administra"; who only sees: no menu, no adding.
  r = ler({QStringLiteral("pessoas"), QStringLiteral("2 pessoas"), QStringLiteral("dar"), QStringLiteral("Bruno Lima"), QStringLiteral("Só vê")});
  ASSERT_TRUE(r.contains(QStringLiteral("equipe: ok"))) << r.toStdString();
  EXPECT_EQ(lista(r, QStringLiteral("menu")),
            (QStringList{QStringLiteral("Só vê"), QStringLiteral("Vê e responde"), QStringLiteral("Tirar da caixa")}));
  fotoDasPessoas(QStringLiteral("2 pessoas"), QStringLiteral("mensageiro_equipe_pessoas_administra.png"));
  fotoDasPessoas(QStringLiteral("5 pessoas"), QStringLiteral("mensageiro_equipe_pessoas_so_ve.png"));
  r = ler({QStringLiteral("pessoas"), QStringLiteral("5 pessoas")});
  ASSERT_TRUE(r.contains(QStringLiteral("equipe: ok"))) << r.toStdString();
  EXPECT_EQ(lista(r, QStringLiteral("pessoas")), (QStringList{QStringLiteral("Dora, Dona da caixa"), QStringLiteral("Ana, Só vê")}));
  EXPECT_TRUE(lista(r, QStringLiteral("botoes")).isEmpty()) << r.toStdString();

  // Renaming: typed with spaces around, sent trimmed; blanks send nothing.
  r = ler({QStringLiteral("renomear"), QStringLiteral("1"), QStringLiteral("  Loja Centro  ")});
  ASSERT_TRUE(r.contains(QStringLiteral("equipe: ok"))) << r.toStdString();
  // What the field held before typing: the current name, not the new one.
  EXPECT_EQ(lido(r, QStringLiteral("campo")).toString(), QStringLiteral("Loja"));
  r = ler({QStringLiteral("renomear"), QStringLiteral("1"), QStringLiteral("   ")});
  ASSERT_TRUE(r.contains(QStringLiteral("equipe: ok"))) << r.toStdString();
  QJsonArray renomeacoes = equipe().value(QStringLiteral("renomeacoes")).toArray();
  // Two renames were typed and one arrived, so the blank one was held back by the program.
  ASSERT_EQ(renomeacoes.size(), 1);
  EXPECT_EQ(renomeacoes[0].toObject().value(QStringLiteral("apelido")).toString(), QStringLiteral("Loja Centro"));

  // Leaving "Vendas": asked first; refused, its conversation stays.
  const QString banco = bancoDeMensagens();
  ASSERT_FALSE(banco.isEmpty());
  const QString vendas = QStringLiteral("SELECT count(*) FROM conversas WHERE conta_id = 'whatsapp:200'");
  // Eva's conversation. Without this count first, the 0 expected later would also pass had the row
  // never been stored.
  ASSERT_EQ(sqlite(banco, vendas), QStringLiteral("1"));
  servico->controlar({{QStringLiteral("op"), QStringLiteral("mensageiro_recusar_equipe")}, {QStringLiteral("texto"), QStringLiteral("Esta caixa está em revisão.")}});
  r = ler({QStringLiteral("sair"), QStringLiteral("2"), QStringLiteral("Esta caixa está em revisão.")});
  ASSERT_TRUE(r.contains(QStringLiteral("equipe: ok"))) << r.toStdString();
  EXPECT_EQ(lista(r, QStringLiteral("pergunta")),
            QStringList{QStringLiteral("As conversas desta caixa saem deste aparelho e você para de receber as mensagens novas.")});
  EXPECT_EQ(sqlite(banco, vendas), QStringLiteral("1"));
  servico->controlar({{QStringLiteral("op"), QStringLiteral("mensageiro_recusar_equipe")}, {QStringLiteral("texto"), QString()}});
  r = ler({QStringLiteral("sair"), QStringLiteral("2"), QStringLiteral("-")});
  ASSERT_TRUE(r.contains(QStringLiteral("equipe: ok"))) << r.toStdString();
  EXPECT_FALSE(lista(r, QStringLiteral("botoes")).contains(QStringLiteral("5 pessoas"))) << r.toStdString();
  // The program deletes in its own process and time, so the count is polled. The messages are then
  // counted once, without waiting: they must be gone by the time their conversation is.
  EXPECT_TRUE(QTest::qWaitFor([&] { return sqlite(banco, vendas) == u"0"; }, 10000));
  EXPECT_EQ(sqlite(banco, QStringLiteral("SELECT count(*) FROM mensagens WHERE conta_id = 'whatsapp:200'")), QStringLiteral("0"));
  mudancas = equipe().value(QStringLiteral("mudancas")).toArray();
  // The three from "Loja", Bruno's role on "Suporte", the refused leaving and the accepted one.
  // The refused request is recorded too, so the accepted one is at index 5.
  ASSERT_EQ(mudancas.size(), 6) << QJsonDocument(mudancas).toJson().toStdString();
  EXPECT_EQ(mudancas[5].toObject().value(QStringLiteral("metodo")).toString(), QStringLiteral("DELETE"));
  EXPECT_EQ(mudancas[5].toObject().value(QStringLiteral("conta")).toString(), kVendas);

  // Assigning: nobody who only sees, the signed-in person marked; the
  // header follows the stand-in's event.
  r = ler({QStringLiteral("atribuir"), QStringLiteral("Bia Cliente"), QStringLiteral("Bruno Lima"), QStringLiteral("Atribuída a Bruno Lima")});
  ASSERT_TRUE(r.contains(QStringLiteral("equipe: ok"))) << r.toStdString();
  // Bruno is offered because he administers "Loja"; his later change to "Só vê" was on "Suporte".
  // Carla only sees this inbox and is left out.
  EXPECT_EQ(lista(r, QStringLiteral("opcoes")),
            (QStringList{QStringLiteral("Ana (você)"), QStringLiteral("Bruno Lima"), QStringLiteral("Ninguém (tirar atribuição)")}));
  capturarTela(QStringLiteral("mensageiro_equipe_atribuida.png"));
  r = ler({QStringLiteral("atribuir"), QStringLiteral("Bia Cliente"), QStringLiteral("Ninguém (tirar atribuição)"), QStringLiteral("-")});
  ASSERT_TRUE(r.contains(QStringLiteral("equipe: ok"))) << r.toStdString();
  const QJsonArray atribuicoes = equipe().value(QStringLiteral("atribuicoes")).toArray();
  ASSERT_EQ(atribuicoes.size(), 2);
  EXPECT_EQ(atribuicoes[0].toObject().value(QStringLiteral("user_id")).toString(), kBruno);
  // Taking the assignment away is a request of its own, naming nobody. toString() also gives an
  // empty string for a null or absent value, so any of these forms passes.
  EXPECT_EQ(atribuicoes[1].toObject().value(QStringLiteral("user_id")).toString(), QString());

  // An emoji, found by its name, in place of the selected word.
  r = ler({QStringLiteral("emoji"), QStringLiteral("Rosto chorando de rir")});
  ASSERT_TRUE(r.contains(QStringLiteral("equipe: ok"))) << r.toStdString();
  const QStringList emoji = lista(r, QStringLiteral("emoji"));
  EXPECT_EQ(emoji.size(), 24) << r.toStdString();
  EXPECT_TRUE(emoji.contains(QStringLiteral("Rosto chorando de rir"))) << r.toStdString();
  // "Oi " stays and the emoji takes the place of the word after it. The four escaped bytes are a
  // single character in UTF-8.
  EXPECT_EQ(lido(r, QStringLiteral("campo")).toString(), QStringLiteral("Oi ") + QString::fromUtf8("\xF0\x9F\x98\x82"));

  // Owning no inbox: no 30-day report, and none asked for.
  const qsizetype consultas = equipe().value(QStringLiteral("consultas_do_relatorio")).toArray().size();
  servico->contas(kAna, {caixa(kSuporte, QStringLiteral("Telegram"), QStringLiteral("administrar"), QStringLiteral("Suporte"), 2)});
  // Sent after the new list is in place, so a program that reloads its accounts on this event
  // already finds "Suporte" alone.
  servico->injetar(kAna, {{QStringLiteral("t"), QStringLiteral("conta_removida")}, {QStringLiteral("conta"), kLoja}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return fila() == 0; }, 30000));
  r = ler({QStringLiteral("contas"), QStringLiteral("sem-relatorio")});
  ASSERT_TRUE(r.contains(QStringLiteral("equipe: ok"))) << r.toStdString();
  // Checked first: it shows that the cards were read, so the texts missing below are missing from
  // a filled sheet.
  EXPECT_TRUE(lista(r, QStringLiteral("textos")).contains(QStringLiteral("Telegram · Administra · de Dora"))) << r.toStdString();
  EXPECT_FALSE(lista(r, QStringLiteral("textos")).contains(QStringLiteral("Loja"))) << r.toStdString();
  // Looks for the heading and for any percentage, not just the 33% read earlier.
  for (const QString &t : lista(r, QStringLiteral("textos")))
    EXPECT_FALSE(t == u"Últimos 30 dias" || t.endsWith(QStringLiteral("% com a IA"))) << r.toStdString();
  EXPECT_EQ(equipe().value(QStringLiteral("consultas_do_relatorio")).toArray().size(), consultas);

  // No messenger account left: no trace of the section.
  servico->contas(kAna, {});
  // Again the list is emptied before the event goes out. "Suporte" was the last inbox, so the
  // section itself has to go, not only its rows.
  servico->injetar(kAna, {{QStringLiteral("t"), QStringLiteral("conta_removida")}, {QStringLiteral("conta"), kSuporte}});
  r = ler({QStringLiteral("secao"), QStringLiteral("-")});
  EXPECT_TRUE(r.contains(QStringLiteral("equipe: ok"))) << r.toStdString();
}
