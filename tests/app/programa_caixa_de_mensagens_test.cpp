// The messenger's inbox and conversation in the shipped program, signed in
// to the account stand-in run as its own process, walked by a screen reader
// and the real pointer and keys, in the light theme and in the dark one:
// two accounts with their picker and chips, the pills, both banners, the
// search, a new conversation; the 860 px split, a quoted reply, a colleague
// answering, the closing window, a note and a document opened by the system.
#include "mensageiro_no_programa.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace {

const QString kLoja = QStringLiteral("whatsapp:100"), kSuporte = QStringLiteral("telegram:9");
const QString kBia = QStringLiteral("5511911110000"), kEva = QStringLiteral("5511944440000"), kDora = QStringLiteral("5511933330000"),
              kCaio = QStringLiteral("tg-7");

QJsonObject caixa(const QString &id, const QString &apelido, const QString &papel) {
  return {{QStringLiteral("id"), id},         {QStringLiteral("canal"), id.section(u':', 0, 0)},
          {QStringLiteral("apelido"), apelido}, {QStringLiteral("papel"), papel},
          {QStringLiteral("compartilhada"), true}};
}

QJsonObject mensagem(const QString &conta, const QString &conversa, const QString &nome, const QString &id, const QString &texto,
                     qint64 ts) {
  return {{QStringLiteral("t"), QStringLiteral("msg")}, {QStringLiteral("conta"), conta},
          {QStringLiteral("conversa"), conversa},      {QStringLiteral("id"), id},
          {QStringLiteral("ts"), double(ts)},          {QStringLiteral("origem"), QStringLiteral("webhook")},
          {QStringLiteral("texto"), texto},            {QStringLiteral("nome"), nome}};
}

// The reader's "caixa: WHAT: <json>" line.
QJsonValue lido(const QString &saida, const QString &oQue) { return lidoPeloLeitor(saida, QStringLiteral("caixa"), oQue); }

bool casa(const QString &texto, const QString &padrao) {
  return QRegularExpression(QStringLiteral("^") + padrao + QStringLiteral("$")).match(texto).hasMatch();
}

const QString kHora = QStringLiteral("\\d\\d:\\d\\d");

// A reader step as the script takes it.
QJsonArray passo(std::initializer_list<QJsonValue> partes) { return QJsonArray(partes); }

} // namespace

class CaixaDeMensagensNoPrograma : public MensageiroNoPrograma, public ::testing::WithParamInterface<const char *> {
protected:
  void SetUp() override {
    MensageiroNoPrograma::SetUp();
    tema = QString::fromLatin1(GetParam());
  }
  // The reader's steps in one run; its output, which ends in "caixa: ok".
  QString ler(std::initializer_list<QJsonArray> lista) {
    QJsonArray passos;
    for (const QJsonArray &p : lista) passos.append(p);
    const QString r = a11y->rodarScript(aoLadoDoTeste(VEXORA_LEITOR_CAIXA_DE_MENSAGENS),
                                        {pid, QString::fromUtf8(QJsonDocument(passos).toJson(QJsonDocument::Compact))}, 120000);
    if (!r.contains(QStringLiteral("caixa: ok"))) capturarTela(QStringLiteral("caixa_de_mensagens_falha_") + tema + QStringLiteral(".png"));
    return r;
  }
  QString foto(const QString &nome) {
    return QFileInfo(aoLadoDoTeste(VEXORA_PASTA_DE_BUILD) + QStringLiteral("/mensagens_") + nome + u'_' + tema + QStringLiteral(".png"))
        .absoluteFilePath();
  }
  bool filaVazia() {
    return QTest::qWaitFor([&] {
      const QJsonObject a = servico->aparelhos(kAna);
      return a.size() == 1 && a.begin().value().toObject().value(QStringLiteral("fila")).toInt() == 0;
    }, 20000);
  }
  QJsonObject enviados() { return servico->controlar({{QStringLiteral("op"), QStringLiteral("mensageiro_enviados")}}); }

  QString tema;
};

// Ana owns "Loja" (WhatsApp) and answers "Suporte" (Telegram), both shared;
// Bia is assigned to her. The rows read each account's chip and the
// assignment; "Não lidas" counts two conversations for three messages; the
// picker, each pill and "Atribuídas a mim" narrow the list; the search
// finds a name and a message text; the import's banner reads 40 % and stays
// when the page opens again, and an owner's number that stops receiving
// takes its place; a new number opens its conversation at the top.
TEST_P(CaixaDeMensagensNoPrograma, DuasContasFiltrosFaixasBuscaENovaConversa) {
  ASSERT_NO_FATAL_FAILURE(entrar({caixa(kLoja, QStringLiteral("Loja"), QStringLiteral("dono")),
                                  caixa(kSuporte, QStringLiteral("Suporte"), QStringLiteral("responder"))},
                                 tema, [&](ServicoLocal &s) {
                                   s.controlar({{QStringLiteral("op"), QStringLiteral("mensageiro_atribuicoes")},
                                                {QStringLiteral("conta"), kLoja},
                                                {QStringLiteral("atribuicoes"),
                                                 QJsonObject{{kBia, QJsonObject{{QStringLiteral("email"), kAna},
                                                                                {QStringLiteral("nome"), QStringLiteral("Ana")}}}}}});
                                 }));
  if (IsSkipped()) return;
  const qint64 agora = QDateTime::currentSecsSinceEpoch();
  servico->injetar(kAna, mensagem(kLoja, kEva, QStringLiteral("Eva Lima"), QStringLiteral("w.e1"), QStringLiteral("Obrigada pela entrega"), agora - 400));
  servico->injetar(kAna, {{QStringLiteral("t"), QStringLiteral("lida")}, {QStringLiteral("conta"), kLoja}, {QStringLiteral("conversa"), kEva}});
  servico->injetar(kAna, mensagem(kLoja, kBia, QStringLiteral("Bia Cliente"), QStringLiteral("w.b1"), QStringLiteral("Bom dia"), agora - 300));
  servico->injetar(kAna, mensagem(kLoja, kBia, QStringLiteral("Bia Cliente"), QStringLiteral("w.b2"), QStringLiteral("Tem a mesa azul?"), agora - 200));
  servico->injetar(kAna, mensagem(kSuporte, kCaio, QStringLiteral("Caio Souza"), QStringLiteral("t.c1"), QStringLiteral("Meu pedido chegou?"), agora - 100));
  ASSERT_TRUE(filaVazia());

  QString r = ler({passo({QStringLiteral("trilho")}), passo({QStringLiteral("linhas"), QStringLiteral("todas"), 3}),
                   passo({QStringLiteral("pilulas"), QStringLiteral("pilulas")}), passo({QStringLiteral("foto"), foto(QStringLiteral("caixa_duas_contas"))}),
                   passo({QStringLiteral("conta"), QStringLiteral("contas"), QStringLiteral("Suporte")}),
                   passo({QStringLiteral("linhas"), QStringLiteral("suporte"), 1}),
                   passo({QStringLiteral("conta"), QStringLiteral("contas_depois"), QStringLiteral("Todas as contas")}),
                   passo({QStringLiteral("linhas"), QStringLiteral("de_novo"), 3}),
                   passo({QStringLiteral("pilula"), QStringLiteral("Não lidas")}), passo({QStringLiteral("linhas"), QStringLiteral("nao_lidas"), 2}),
                   passo({QStringLiteral("pilula"), QStringLiteral("telegram")}), passo({QStringLiteral("linhas"), QStringLiteral("telegram"), 1}),
                   passo({QStringLiteral("pilula"), QStringLiteral("WhatsApp")}), passo({QStringLiteral("linhas"), QStringLiteral("whatsapp"), 2}),
                   passo({QStringLiteral("pilula"), QStringLiteral("Atribuídas a mim")}),
                   passo({QStringLiteral("linhas"), QStringLiteral("atribuidas"), 1}),
                   passo({QStringLiteral("foto"), foto(QStringLiteral("caixa_atribuidas"))}),
                   passo({QStringLiteral("pilula"), QStringLiteral("Todas")}),
                   passo({QStringLiteral("buscar"), QStringLiteral("por_nome"), QStringLiteral("Caio"), 1, QStringLiteral("Caio Souza, ")}),
                   passo({QStringLiteral("limpar_busca")}),
                   passo({QStringLiteral("buscar"), QStringLiteral("por_texto"), QStringLiteral("mesa azul"), 1, QStringLiteral("Bia Cliente, ")}),
                   passo({QStringLiteral("foto"), foto(QStringLiteral("caixa_busca"))}), passo({QStringLiteral("limpar_busca")})});
  ASSERT_TRUE(r.contains(QStringLiteral("caixa: ok"))) << r.toStdString() << p->saida.right(3000).toStdString();

  // Newest first; each row reads its account's chip, Bia's her assignment.
  const QStringList todas = textos(lido(r, QStringLiteral("todas")));
  ASSERT_EQ(todas.size(), 3);
  EXPECT_TRUE(casa(todas[0], QStringLiteral("Caio Souza, 1 não lidas, ") + kHora + QStringLiteral(", Suporte, Meu pedido chegou\\?"))) << todas[0].toStdString();
  EXPECT_TRUE(casa(todas[1], QStringLiteral("Bia Cliente, 2 não lidas, ") + kHora + QStringLiteral(", Loja, Atribuída a Ana, Tem a mesa azul\\?")))
      << todas[1].toStdString();
  EXPECT_TRUE(casa(todas[2], QStringLiteral("Eva Lima, ") + kHora + QStringLiteral(", Loja, Obrigada pela entrega"))) << todas[2].toStdString();
  // "Não lidas" counts conversations (two), not messages (three); a pill per
  // channel; "Atribuídas a mim" with shared accounts.
  const QJsonArray pilulas = lido(r, QStringLiteral("pilulas")).toArray();
  EXPECT_EQ(pilulas, (QJsonArray{QJsonArray{QStringLiteral("Todas"), true}, QJsonArray{QStringLiteral("Não lidas, 2"), false},
                                 QJsonArray{QStringLiteral("WhatsApp"), false}, QJsonArray{QStringLiteral("telegram"), false},
                                 QJsonArray{QStringLiteral("Atribuídas a mim"), false}}))
      << QJsonDocument(pilulas).toJson().toStdString();
  EXPECT_EQ(textos(lido(r, QStringLiteral("contas"))),
            (QStringList{QStringLiteral("✓ Todas as contas"), QStringLiteral("Loja"), QStringLiteral("Suporte")}));
  EXPECT_EQ(textos(lido(r, QStringLiteral("contas_depois"))),
            (QStringList{QStringLiteral("Todas as contas"), QStringLiteral("Loja"), QStringLiteral("✓ Suporte")}));
  const auto nomes = [&](const QString &oQue) {
    QStringList n;
    for (const QString &l : textos(lido(r, oQue))) n << l.section(QStringLiteral(", "), 0, 0);
    return n;
  };
  EXPECT_EQ(nomes(QStringLiteral("suporte")), QStringList{QStringLiteral("Caio Souza")});
  EXPECT_EQ(nomes(QStringLiteral("nao_lidas")), (QStringList{QStringLiteral("Caio Souza"), QStringLiteral("Bia Cliente")}));
  EXPECT_EQ(nomes(QStringLiteral("telegram")), QStringList{QStringLiteral("Caio Souza")});
  EXPECT_EQ(nomes(QStringLiteral("whatsapp")), (QStringList{QStringLiteral("Bia Cliente"), QStringLiteral("Eva Lima")}));
  EXPECT_EQ(nomes(QStringLiteral("atribuidas")), QStringList{QStringLiteral("Bia Cliente")});
  // The search: a contact's name, then a message's text.
  const QStringList porNome = textos(lido(r, QStringLiteral("por_nome"))), porTexto = textos(lido(r, QStringLiteral("por_texto")));
  ASSERT_EQ(porNome.size(), 1);
  EXPECT_TRUE(porNome[0].startsWith(QStringLiteral("Caio Souza, "))) << porNome[0].toStdString();
  ASSERT_EQ(porTexto.size(), 1);
  EXPECT_TRUE(casa(porTexto[0], QStringLiteral("Bia Cliente, ") + kHora + QStringLiteral(", Tem a mesa azul\\?"))) << porTexto[0].toStdString();

  // The phone imports Suporte's history: 40 %, still there when the page
  // opens again (and the accounts' windows are asked again).
  servico->injetar(kAna, {{QStringLiteral("t"), QStringLiteral("conta_estado")}, {QStringLiteral("conta"), kSuporte},
                          {QStringLiteral("historico_progresso"), 40}});
  ASSERT_TRUE(filaVazia());
  const int janelas = servico->vezes(QStringLiteral("GET /v1/qb/mensagens/conta/telegram%3A9/janelas"));
  r = ler({passo({QStringLiteral("texto"), QStringLiteral("importando"), QStringLiteral("Importando o histórico")}),
           passo({QStringLiteral("foto"), foto(QStringLiteral("caixa_importando"))}), passo({QStringLiteral("rail"), QStringLiteral("Início")}),
           passo({QStringLiteral("trilho")}), passo({QStringLiteral("linhas"), QStringLiteral("voltou"), 3})});
  ASSERT_TRUE(r.contains(QStringLiteral("caixa: ok"))) << r.toStdString();
  EXPECT_EQ(lido(r, QStringLiteral("importando")).toString(), QStringLiteral("Importando o histórico do celular… 40%"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico->vezes(QStringLiteral("GET /v1/qb/mensagens/conta/telegram%3A9/janelas")) > janelas; }, 10000))
      << servico->saida.right(2000).toStdString();
  r = ler({passo({QStringLiteral("texto"), QStringLiteral("ainda"), QStringLiteral("Importando o histórico")})});
  ASSERT_TRUE(r.contains(QStringLiteral("caixa: ok"))) << r.toStdString();
  EXPECT_EQ(lido(r, QStringLiteral("ainda")).toString(), QStringLiteral("Importando o histórico do celular… 40%"));

  // Loja's number stops receiving: its owner's banner wins over the import.
  servico->controlar({{QStringLiteral("op"), QStringLiteral("mensageiro_janelas")}, {QStringLiteral("conta"), kLoja},
                      {QStringLiteral("janelas"), QJsonObject()}, {QStringLiteral("recebendo"), false}});
  r = ler({passo({QStringLiteral("rail"), QStringLiteral("Início")}), passo({QStringLiteral("trilho")}),
           passo({QStringLiteral("texto"), QStringLiteral("recebendo"), QStringLiteral("Conectado, mas")}),
           passo({QStringLiteral("sob_o_texto"), QStringLiteral("sob"), QStringLiteral("Conectado, mas")}),
           passo({QStringLiteral("foto"), foto(QStringLiteral("caixa_sem_receber"))})});
  ASSERT_TRUE(r.contains(QStringLiteral("caixa: ok"))) << r.toStdString();
  // The band's wrapped text ends above the first row (it was drawn over it
  // once the page was rebuilt).
  const QJsonArray sob = lido(r, QStringLiteral("sob")).toArray();
  EXPECT_LE(sob.at(0).toInt(), sob.at(1).toInt()) << r.toStdString();
  EXPECT_EQ(lido(r, QStringLiteral("recebendo")).toString(),
            QStringLiteral("Conectado, mas a Meta ainda não está mandando as mensagens para o Vexora. Desconecte e conecte de novo "
                           "pelo WhatsApp Business do celular."));

  // "Nova conversa" with a number typed with spaces: the service is asked
  // once, and the new conversation opens beside the list, at its top.
  r = ler({passo({QStringLiteral("botao"), QStringLiteral("Nova conversa")}),
           passo({QStringLiteral("dialogo"), QStringLiteral("dialogo"), QStringLiteral("Nova conversa")}),
           passo({QStringLiteral("digitar"), QStringLiteral("Número com DDI e DDD"), QStringLiteral("5511 95555 0000")}),
           passo({QStringLiteral("foto"), foto(QStringLiteral("caixa_nova_conversa"))}), passo({QStringLiteral("botao"), QStringLiteral("Abrir")}),
           passo({QStringLiteral("aberta"), QStringLiteral("nova"), QStringLiteral("+5511955550000")}),
           passo({QStringLiteral("linhas"), QStringLiteral("com_a_nova"), 4})});
  ASSERT_TRUE(r.contains(QStringLiteral("caixa: ok"))) << r.toStdString() << p->saida.right(3000).toStdString();
  EXPECT_TRUE(textos(lido(r, QStringLiteral("dialogo"))).contains(QStringLiteral("Número com DDI e DDD")));
  EXPECT_EQ(lido(r, QStringLiteral("nova")).toObject().value(QStringLiteral("lado")).toBool(), true);
  EXPECT_TRUE(textos(lido(r, QStringLiteral("com_a_nova"))).value(0).startsWith(QStringLiteral("+5511955550000, "))) << r.toStdString();
  EXPECT_EQ(servico->vezes(QStringLiteral("POST /v1/qb/mensagens/conta/whatsapp%3A100/conversas")), 1);
}

// Bia, Dora (whose window closes in 3 h) and Caio (a PDF) write to Loja, a
// shared inbox Ana owns. At 860 px a conversation opens beside the list; at
// 859 the list stands alone and a row pushes the conversation as a page.
// A bubble's menu under the real pointer quotes it and the reply carries
// "responde_a"; with Bruno answering, a send asks first and, dismissed,
// sends nothing; a note goes as a note and is drawn centred in pale yellow;
// the PDF goes to the system as a ".pdf" in a folder of this run's own.
TEST_P(CaixaDeMensagensNoPrograma, LadoALadoCitacaoRespondendoJanelaNotaEDocumento) {
  const QString bin = raiz.filePath(QStringLiteral("bin"));
  ASSERT_TRUE(QDir().mkpath(bin));
  {
    // What the desktop would open: a stand-in for its opener, first in PATH.
    QFile xdg(bin + QStringLiteral("/xdg-open"));
    ASSERT_TRUE(xdg.open(QIODevice::WriteOnly));
    xdg.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/abertos.txt\"\n");
    xdg.close();
    xdg.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  ambiente.insert(QStringLiteral("PATH"), bin + u':' + qEnvironmentVariable("PATH"));
  const QByteArray pdf = QByteArrayLiteral("%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n");
  ASSERT_NO_FATAL_FAILURE(entrar({caixa(kLoja, QStringLiteral("Loja"), QStringLiteral("dono"))}, tema, [&](ServicoLocal &s) {
    s.controlar({{QStringLiteral("op"), QStringLiteral("mensageiro_midia")}, {QStringLiteral("conta"), kLoja},
                 {QStringLiteral("id"), QStringLiteral("m-pdf")}, {QStringLiteral("base64"), QString::fromLatin1(pdf.toBase64())}});
    s.controlar({{QStringLiteral("op"), QStringLiteral("mensageiro_janelas")}, {QStringLiteral("conta"), kLoja},
                 {QStringLiteral("janelas"), QJsonObject{{kDora, 10800}}}});
  }));
  if (IsSkipped()) return;
  const qint64 agora = QDateTime::currentSecsSinceEpoch();
  servico->injetar(kAna, mensagem(kLoja, kDora, QStringLiteral("Dora Antiga"), QStringLiteral("w.d1"), QStringLiteral("Vocês abrem sábado?"),
                                  agora - 21 * 3600));
  QJsonObject documento = mensagem(kLoja, kCaio, QStringLiteral("Caio Souza"), QStringLiteral("w.c1"), QString(), agora - 500);
  documento.insert(QStringLiteral("tipo"), QStringLiteral("document"));
  documento.insert(QStringLiteral("midia"), QJsonObject{{QStringLiteral("id"), QStringLiteral("m-pdf")},
                                                        {QStringLiteral("mime"), QStringLiteral("application/pdf; charset=binary")}});
  servico->injetar(kAna, documento);
  servico->injetar(kAna, mensagem(kLoja, kBia, QStringLiteral("Bia Cliente"), QStringLiteral("w.b1"), QStringLiteral("Bom dia"), agora - 300));
  servico->injetar(kAna, mensagem(kLoja, kBia, QStringLiteral("Bia Cliente"), QStringLiteral("w.b2"), QStringLiteral("Tem a mesa azul?"), agora - 200));
  ASSERT_TRUE(filaVazia());

  const QString resposta = QStringLiteral("Temos sim, a azul.");
  QString r = ler({passo({QStringLiteral("trilho")}), passo({QStringLiteral("largura"), 860}),
                   passo({QStringLiteral("linhas"), QStringLiteral("linhas"), 3}), passo({QStringLiteral("abrir"), QStringLiteral("Dora Antiga")}),
                   passo({QStringLiteral("aberta"), QStringLiteral("dora"), QStringLiteral("Dora Antiga")}),
                   passo({QStringLiteral("texto"), QStringLiteral("janela"), QStringLiteral("A janela de 24 horas")}),
                   passo({QStringLiteral("abrir"), QStringLiteral("Bia Cliente")}),
                   passo({QStringLiteral("aberta"), QStringLiteral("a860"), QStringLiteral("Bia Cliente")}),
                   passo({QStringLiteral("foto"), foto(QStringLiteral("conversa_860"))}),
                   passo({QStringLiteral("largura"), 859}), passo({QStringLiteral("linhas"), QStringLiteral("sozinha"), 3}),
                   passo({QStringLiteral("abrir"), QStringLiteral("Bia Cliente")}),
                   passo({QStringLiteral("aberta"), QStringLiteral("a859"), QStringLiteral("Bia Cliente")}),
                   passo({QStringLiteral("menu_pelo_leitor"), QStringLiteral("pelo_leitor"), QStringLiteral("Tem a mesa azul?")}),
                   passo({QStringLiteral("menu_do_balao"), QStringLiteral("menu"), QStringLiteral("Tem a mesa azul?")}),
                   passo({QStringLiteral("item"), QStringLiteral("Responder")}),
                   passo({QStringLiteral("texto"), QStringLiteral("citando"), QStringLiteral("Tem a mesa azul?")}),
                   passo({QStringLiteral("digitar"), QStringLiteral("Mensagem"), resposta}), passo({QStringLiteral("tecla"), QStringLiteral("Return")}),
                   passo({QStringLiteral("baloes"), QStringLiteral("citada"), QString(QStringLiteral("Você: ") + resposta)}),
                   passo({QStringLiteral("foto"), foto(QStringLiteral("conversa_859_citacao"))})});
  ASSERT_TRUE(r.contains(QStringLiteral("caixa: ok"))) << r.toStdString() << p->saida.right(3000).toStdString();
  // Beside the list at 860, with no back button of its own; a page with
  // one at 859.
  const QJsonObject a860 = lido(r, QStringLiteral("a860")).toObject(), a859 = lido(r, QStringLiteral("a859")).toObject();
  EXPECT_TRUE(a860.value(QStringLiteral("lado")).toBool()) << r.toStdString();
  EXPECT_FALSE(a859.value(QStringLiteral("lado")).toBool()) << r.toStdString();
  EXPECT_EQ(a859.value(QStringLiteral("voltar")).toInt(), a860.value(QStringLiteral("voltar")).toInt() + 1) << r.toStdString();
  EXPECT_EQ(lido(r, QStringLiteral("janela")).toString(), QStringLiteral("A janela de 24 horas fecha em 3h. Depois disso, só modelos aprovados."));
  EXPECT_EQ(textos(lido(r, QStringLiteral("menu"))), (QStringList{QStringLiteral("Responder"), QStringLiteral("Copiar")}));
  // A screen reader's press and the menu key open the same menu.
  const QJsonArray peloLeitor = lido(r, QStringLiteral("pelo_leitor")).toArray();
  ASSERT_EQ(peloLeitor.size(), 2) << r.toStdString();
  for (const QJsonValue &entradas : peloLeitor) EXPECT_EQ(textos(entradas), (QStringList{QStringLiteral("Responder"), QStringLiteral("Copiar")}));
  EXPECT_EQ(lido(r, QStringLiteral("citando")).toString(), QStringLiteral("Tem a mesa azul?"));
  const QStringList citada = textos(lido(r, QStringLiteral("citada")));
  EXPECT_TRUE(citada.contains(QStringLiteral("Citando: Tem a mesa azul?"))) << citada.join(u'\n').toStdString();
  QJsonArray textosEnviados = enviados().value(QStringLiteral("enviados")).toArray();
  ASSERT_EQ(textosEnviados.size(), 1);
  EXPECT_EQ(textosEnviados[0].toObject().value(QStringLiteral("texto")).toString(), resposta);
  EXPECT_EQ(textosEnviados[0].toObject().value(QStringLiteral("responde_a")).toString(), QStringLiteral("w.b2"));

  // Bruno answers Bia now: the next batch says so.
  servico->controlar({{QStringLiteral("op"), QStringLiteral("mensageiro_presenca")}, {QStringLiteral("email"), kAna},
                      {QStringLiteral("presenca"),
                       QJsonObject{{kLoja, QJsonObject{{kBia, QJsonObject{{QStringLiteral("nome"), QStringLiteral("Bruno")}}}}}}}});
  servico->injetar(kAna, mensagem(kLoja, kEva, QStringLiteral("Eva Lima"), QStringLiteral("w.e1"), QStringLiteral("Oi"), agora - 1000));
  ASSERT_TRUE(filaVazia());
  const QString nota = QStringLiteral("Cliente quer a azul");
  r = ler({passo({QStringLiteral("texto"), QStringLiteral("respondendo"), QStringLiteral("Bruno está")}),
           passo({QStringLiteral("digitar"), QStringLiteral("Mensagem"), QStringLiteral("Posso ajudar?")}),
           passo({QStringLiteral("tecla"), QStringLiteral("Return")}),
           passo({QStringLiteral("dialogo"), QStringLiteral("pergunta"), QStringLiteral("Alguém já está respondendo")}),
           passo({QStringLiteral("foto"), foto(QStringLiteral("conversa_alguem_respondendo"))}),
           passo({QStringLiteral("tecla"), QStringLiteral("Escape")}), passo({QStringLiteral("sem_dialogo"), QStringLiteral("Alguém já está respondendo")}),
           passo({QStringLiteral("campo"), QStringLiteral("campo"), QStringLiteral("Mensagem")}),
           passo({QStringLiteral("menu"), QStringLiteral("Nota interna")}),
           passo({QStringLiteral("texto"), QStringLiteral("modo"), QStringLiteral("Nota interna: ")}),
           passo({QStringLiteral("digitar"), QStringLiteral("Nota para a equipe"), nota}), passo({QStringLiteral("botao"), QStringLiteral("Enviar")}),
           passo({QStringLiteral("baloes"), QStringLiteral("nota"), nota}), passo({QStringLiteral("lugar"), QStringLiteral("lugar"), nota}),
           passo({QStringLiteral("foto"), foto(QStringLiteral("conversa_nota"))}),
           passo({QStringLiteral("botao"), QStringLiteral("Voltar")}), passo({QStringLiteral("abrir"), QStringLiteral("Caio Souza")}),
           passo({QStringLiteral("botao"), QStringLiteral("Documento")})});
  ASSERT_TRUE(r.contains(QStringLiteral("caixa: ok"))) << r.toStdString() << p->saida.right(3000).toStdString();
  EXPECT_EQ(lido(r, QStringLiteral("respondendo")).toString(), QStringLiteral("Bruno está respondendo esta conversa agora."));
  EXPECT_TRUE(textos(lido(r, QStringLiteral("pergunta"))).contains(QStringLiteral("Bruno está respondendo esta conversa agora. Enviar mesmo assim?")))
      << r.toStdString();
  // Dismissed: the text stays in the field and nothing more went.
  EXPECT_EQ(lido(r, QStringLiteral("campo")).toString(), QStringLiteral("Posso ajudar?"));
  EXPECT_EQ(lido(r, QStringLiteral("modo")).toString(), QStringLiteral("Nota interna: só a sua equipe vê. Não vai para o contato."));
  const QJsonObject depois = enviados();
  EXPECT_EQ(depois.value(QStringLiteral("enviados")).toArray().size(), 1);
  const QJsonArray notas = depois.value(QStringLiteral("notas")).toArray();
  ASSERT_EQ(notas.size(), 1);
  EXPECT_EQ(notas[0].toObject().value(QStringLiteral("texto")).toString(), nota);
  const QStringList baloes = textos(lido(r, QStringLiteral("nota")));
  EXPECT_TRUE(std::any_of(baloes.cbegin(), baloes.cend(),
                          [&](const QString &t) { return casa(t, QStringLiteral("Nota interna · Ana: ") + nota + QStringLiteral(", ") + kHora); }))
      << r.toStdString();
  // Centred in pale yellow: the note's colour at the list's middle, just
  // under its top edge, and the wallpaper at the list's left.
  const QImage tela(foto(QStringLiteral("conversa_nota")));
  const QJsonArray lugar = lido(r, QStringLiteral("lugar")).toArray();
  ASSERT_FALSE(tela.isNull());
  ASSERT_EQ(lugar.size(), 2);
  const QJsonArray balao = lugar[0].toArray(), lista = lugar[1].toArray();
  const int y = balao[1].toInt() + 3, meio = lista[0].toInt() + lista[2].toInt() / 2;
  const QColor amarela(tema == u"escuro" ? QColor(0x4A, 0x3B, 0x12) : QColor(0xFF, 0xF3, 0xC4));
  const auto perto = [](QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 24;
  };
  EXPECT_TRUE(perto(tela.pixelColor(meio, y), amarela)) << tela.pixelColor(meio, y).name().toStdString();
  EXPECT_FALSE(perto(tela.pixelColor(lista[0].toInt() + 20, y), amarela)) << tela.pixelColor(lista[0].toInt() + 20, y).name().toStdString();

  // The PDF went to the desktop's opener once, as a ".pdf" of its bytes in
  // a folder only this user reads.
  const QString abertos = bin + QStringLiteral("/abertos.txt");
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(abertos).size() > 0; }, 15000)) << p->saida.right(3000).toStdString();
  QFile lidos(abertos);
  ASSERT_TRUE(lidos.open(QIODevice::ReadOnly));
  const QStringList linhas = QString::fromUtf8(lidos.readAll()).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(linhas.size(), 1);
  const QUrl url(linhas[0]);
  ASSERT_TRUE(url.isLocalFile()) << linhas[0].toStdString();
  const QFileInfo arquivo(url.toLocalFile());
  EXPECT_EQ(arquivo.fileName(), QStringLiteral("mensagem-m-pdf.pdf"));
  QFile copia(arquivo.filePath());
  ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
  EXPECT_EQ(copia.readAll(), pdf);
  EXPECT_EQ(QFileInfo(arquivo.path()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
            QFile::Permissions());
}

INSTANTIATE_TEST_SUITE_P(, CaixaDeMensagensNoPrograma, ::testing::Values("claro", "escuro"),
                         [](const auto &info) { return std::string(info.param); });
