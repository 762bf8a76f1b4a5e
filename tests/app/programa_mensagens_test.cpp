// The messenger in the shipped program, signed in through its sign-in
// screen against the account stand-in run as its own process, with the
// device's keys in a real Secret Service on a private bus.
#include "mensageiro_no_programa.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace {

const QString kZap = QStringLiteral("whatsapp:100");
const QString kTele = QStringLiteral("telegram:9");

QJsonObject conta(const QString &id, const QString &canal) {
  return {{QStringLiteral("id"), id},           {QStringLiteral("canal"), canal}, {QStringLiteral("apelido"), QStringLiteral("Loja")},
          {QStringLiteral("papel"), QStringLiteral("dono")}, {QStringLiteral("compartilhada"), false}};
}

QJsonObject mensagem(const QString &conta, const QString &conversa, const QString &id, const QString &texto) {
  return {{QStringLiteral("t"), QStringLiteral("msg")}, {QStringLiteral("conta"), conta},
          {QStringLiteral("conversa"), conversa},      {QStringLiteral("id"), id},
          {QStringLiteral("ts"), QDateTime::currentSecsSinceEpoch()}, {QStringLiteral("origem"), QStringLiteral("webhook")},
          {QStringLiteral("texto"), texto},            {QStringLiteral("nome"), QStringLiteral("Caio Cliente")}};
}

} // namespace

class MensagensNoPrograma : public MensageiroNoPrograma {
protected:
  QStringList bancos() {
    QStringList r;
    QDirIterator it(raiz.path(), {QStringLiteral("*.db")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString f = it.next();
      if (f.contains(QStringLiteral("/mensagens/"))) r << f;
    }
    return r;
  }
  // The one device the person registered, once it polls.
  QString aparelhoQueEspera(ServicoLocal &s, const QString &email, int pollsAlem = 0) {
    QString id;
    static_cast<void>(QTest::qWaitFor([&] {
      const QJsonObject a = s.aparelhos(email);
      if (a.size() != 1 || a.begin().value().toObject().value(QStringLiteral("polls")).toInt() <= pollsAlem) return false;
      id = a.begin().key();
      return true;
    }, 30000));
    return id;
  }
};

// Signed in as Ana, whose account has a WhatsApp and a Telegram number: the
// device registers a 32-byte key, a message in is stored sealed (sqlite3
// finds none of its text, python3-cryptography opens it with the vault's
// store key, which no file of the program's holds) and counted on the rail, "lida" zeroes the count, a removed
// account's rows go; after a restart the same key registers and nothing
// comes twice; signed out, the polling ends.
TEST_F(MensagensNoPrograma, EntradaDeVerdadeCaixaSeladaNoCofreDoSistemaEFimAoSair) {
  ASSERT_NO_FATAL_FAILURE(entrar({conta(kZap, QStringLiteral("whatsapp")), conta(kTele, QStringLiteral("telegram"))}));
  if (IsSkipped()) return;
  const QString leitor = aoLadoDoTeste(VEXORA_LEITOR_MENSAGENS);
  auto ler = [&](const QStringList &args) { return a11y->rodarScript(leitor, args, 90000); };
  QString r;

  // The device registered its key and polls.
  const QString aparelho = aparelhoQueEspera(*servico, kAna);
  ASSERT_FALSE(aparelho.isEmpty()) << servico->saida.toStdString() << p->saida.toStdString();
  const QJsonObject registro = servico->aparelhos(kAna).value(aparelho).toObject();
  EXPECT_EQ(registro.value(QStringLiteral("chave_bytes")).toInt(), 32);
  const QString chave = registro.value(QStringLiteral("chave_sha256")).toString();

  // A message in, within one poll, sealed on disk and counted on the rail.
  const QString texto = QStringLiteral("Quero o orçamento do bolo de cenoura");
  servico->injetar(kAna, mensagem(kZap, QStringLiteral("5511988887777"), QStringLiteral("wamid.1"), texto));
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico->aparelhos(kAna).value(aparelho).toObject().value(QStringLiteral("fila")).toInt() == 0; }, 20000));
  r = ler({QStringLiteral("trilho"), QStringLiteral("Mensagens (1)")});
  ASSERT_TRUE(r.contains(QStringLiteral("mensagens: ok"))) << r.toStdString();
  ASSERT_EQ(bancos().size(), 1);
  const QString banco = bancos().first();
  EXPECT_EQ(sqlite(banco, QStringLiteral("SELECT count(*) FROM mensagens")), QStringLiteral("1"));
  const QString dump = sqlite(banco, QStringLiteral(".dump"));
  EXPECT_TRUE(dump.contains(QStringLiteral("wamid.1"))) << dump.toStdString();
  for (const QString &parte : {QStringLiteral("orçamento"), QStringLiteral("cenoura"), QStringLiteral("Caio")})
    EXPECT_FALSE(dump.contains(parte)) << parte.toStdString();
  for (const QString &f : QStringList{banco, banco + QStringLiteral("-wal")}) {
    QFile arq(f);
    if (arq.open(QIODevice::ReadOnly)) {
      EXPECT_FALSE(arq.readAll().contains("cenoura")) << f.toStdString();
    }
  }
  r = ler({QStringLiteral("abrir"), banco, raiz.filePath(QStringLiteral("dados")), raiz.filePath(QStringLiteral("config")),
           raiz.filePath(QStringLiteral("home")), raiz.filePath(QStringLiteral("tmp"))});
  EXPECT_TRUE(r.contains(QStringLiteral("mensagens: ok"))) << r.toStdString();
  EXPECT_TRUE(r.contains(texto)) << r.toStdString();

  // Read on another device; then the Telegram number is removed.
  servico->injetar(kAna, {{QStringLiteral("t"), QStringLiteral("lida")}, {QStringLiteral("conta"), kZap},
                         {QStringLiteral("conversa"), QStringLiteral("5511988887777")}});
  r = ler({QStringLiteral("trilho"), QStringLiteral("Mensagens")});
  ASSERT_TRUE(r.contains(QStringLiteral("mensagens: ok"))) << r.toStdString();
  servico->injetar(kAna, mensagem(kTele, QStringLiteral("tg-7"), QStringLiteral("t1"), QStringLiteral("oi do telegram")));
  r = ler({QStringLiteral("trilho"), QStringLiteral("Mensagens (1)")});
  ASSERT_TRUE(r.contains(QStringLiteral("mensagens: ok"))) << r.toStdString();
  EXPECT_EQ(sqlite(banco, QStringLiteral("SELECT count(*) FROM mensagens WHERE conta_id = 'telegram:9'")), QStringLiteral("1"));
  servico->contas(kAna, {conta(kZap, QStringLiteral("whatsapp"))});
  servico->injetar(kAna, {{QStringLiteral("t"), QStringLiteral("conta_removida")}, {QStringLiteral("conta"), kTele}});
  r = ler({QStringLiteral("trilho"), QStringLiteral("Mensagens")});
  ASSERT_TRUE(r.contains(QStringLiteral("mensagens: ok"))) << r.toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] {
    return sqlite(banco, QStringLiteral("SELECT count(*) FROM mensagens WHERE conta_id = 'telegram:9'")) == u"0" &&
           sqlite(banco, QStringLiteral("SELECT count(*) FROM conversas WHERE conta_id = 'telegram:9'")) == u"0";
  }, 10000));

  // A restart: the same key registers again, nothing is applied twice.
  const int registros = servico->vezes(QStringLiteral("POST /v1/qb/mensagens/aparelho"));
  const int polls = servico->aparelhos(kAna).value(aparelho).toObject().value(QStringLiteral("polls")).toInt();
  p->processo().terminate();
  ASSERT_TRUE(p->processo().waitForFinished(20000));
  ASSERT_NO_FATAL_FAILURE(iniciarPrograma());
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico->vezes(QStringLiteral("POST /v1/qb/mensagens/aparelho")) == registros + 1; }, 30000))
      << p->saida.toStdString();
  ASSERT_EQ(aparelhoQueEspera(*servico, kAna, polls), aparelho);
  EXPECT_EQ(servico->aparelhos(kAna).value(aparelho).toObject().value(QStringLiteral("chave_sha256")).toString(), chave);
  r = ler({QStringLiteral("trilho"), QStringLiteral("Mensagens")});
  ASSERT_TRUE(r.contains(QStringLiteral("mensagens: ok"))) << r.toStdString();
  EXPECT_EQ(sqlite(banco, QStringLiteral("SELECT count(*) FROM mensagens")), QStringLiteral("1"));

  // Signed out (the device goes on as a guest): no poll of Ana's follows,
  // and what comes for her stays queued.
  r = ler({QStringLiteral("sair"), pid});
  ASSERT_TRUE(r.contains(QStringLiteral("mensagens: ok"))) << r.toStdString();
  r = ler({QStringLiteral("trilho"), QStringLiteral("-")});
  ASSERT_TRUE(r.contains(QStringLiteral("mensagens: ok"))) << r.toStdString();
  const int pollsAoSair = servico->aparelhos(kAna).value(aparelho).toObject().value(QStringLiteral("polls")).toInt();
  servico->injetar(kAna, mensagem(kZap, QStringLiteral("5511988887777"), QStringLiteral("wamid.2"), QStringLiteral("Depois de sair")));
  r = ler({QStringLiteral("trilho"), QStringLiteral("-")});
  ASSERT_TRUE(r.contains(QStringLiteral("mensagens: ok"))) << r.toStdString();
  p->processo().terminate();
  ASSERT_TRUE(p->processo().waitForFinished(20000));
  const QJsonObject daAna = servico->aparelhos(kAna).value(aparelho).toObject();
  EXPECT_EQ(daAna.value(QStringLiteral("polls")).toInt(), pollsAoSair);
  EXPECT_EQ(daAna.value(QStringLiteral("fila")).toInt(), 1);
  EXPECT_EQ(sqlite(banco, QStringLiteral("SELECT count(*) FROM mensagens")), QStringLiteral("1"));
}

// In a conversation with the house model (the stand-in's, scripted to call
// the inbox tools): the list and a conversation are read from this device's
// store, a draft is stored, a send opens the confirmation with the exact
// message and, confirmed, goes with "pela_ia" and is stored; refused, nothing
// goes and the history notes "envio negado"; a WhatsApp conversation whose
// last message in is 25 hours old is refused before anything is asked; once
// no account is listed, the tools are not offered. In the light theme and
// in the dark one, the rail and the confirmation photographed.
class FerramentasNoPrograma : public MensagensNoPrograma, public ::testing::WithParamInterface<const char *> {};

TEST_P(FerramentasNoPrograma, DaCaixaNumaConversaComOModeloDaCasa) {
  ASSERT_NO_FATAL_FAILURE(entrar({conta(kZap, QStringLiteral("whatsapp"))}, QString::fromLatin1(GetParam())));
  if (IsSkipped()) return;
  const QString tema = QString::fromLatin1(GetParam());
  auto ler = [&](const QStringList &args) { return a11y->rodarScript(aoLadoDoTeste(VEXORA_LEITOR_MENSAGENS), args, 120000); };
  QString r;
  ASSERT_FALSE(aparelhoQueEspera(*servico, kAna).isEmpty());

  const QString caio = QStringLiteral("5511988887777"), dora = QStringLiteral("5511977776666");
  servico->injetar(kAna, mensagem(kZap, caio, QStringLiteral("wamid.caio"), QStringLiteral("Tem bolo de cenoura?")));
  QJsonObject antiga = mensagem(kZap, dora, QStringLiteral("wamid.dora"), QStringLiteral("Vocês abrem amanhã?"));
  antiga[QStringLiteral("ts")] = QDateTime::currentSecsSinceEpoch() - 25 * 3600;
  antiga[QStringLiteral("nome")] = QStringLiteral("Dora Antiga");
  servico->injetar(kAna, antiga);
  r = ler({QStringLiteral("trilho"), QStringLiteral("Mensagens (2)")});
  ASSERT_TRUE(r.contains(QStringLiteral("mensagens: ok"))) << r.toStdString();
  capturarTela(QStringLiteral("mensagens_trilho_") + tema + QStringLiteral(".png"));

  const auto ferramenta = [](const char *nome, const QJsonObject &argumentos) {
    return QJsonObject{{QStringLiteral("ferramenta"), QLatin1String(nome)}, {QStringLiteral("argumentos"), argumentos}};
  };
  const QString fim = QStringLiteral("Pronto, cuidei da caixa.");
  servico->controlar(
      {{QStringLiteral("op"), QStringLiteral("modelo_passos")},
       {QStringLiteral("passos"),
        QJsonArray{ferramenta("mensagens_listar_conversas", {}),
                   ferramenta("mensagens_ler_conversa", {{QStringLiteral("conversa"), caio}}),
                   ferramenta("mensagens_rascunhar", {{QStringLiteral("conversa"), caio}, {QStringLiteral("texto"), QStringLiteral("Temos, sim.")}}),
                   ferramenta("mensagens_enviar", {{QStringLiteral("conversa"), caio}, {QStringLiteral("texto"), QStringLiteral("Temos bolo de cenoura hoje!")}}),
                   ferramenta("mensagens_enviar", {{QStringLiteral("conversa"), caio}, {QStringLiteral("texto"), QStringLiteral("Quer reservar um?")}}),
                   ferramenta("mensagens_enviar", {{QStringLiteral("conversa"), dora}, {QStringLiteral("texto"), QStringLiteral("Abrimos, sim.")}}),
                   QJsonObject{{QStringLiteral("texto"), fim}}}}});
  r = ler({QStringLiteral("conversar"), pid, QStringLiteral("Cuide da minha caixa de mensagens"), fim, QStringLiteral("permitir"),
           QStringLiteral("recusar"), QStringLiteral("--foto"),
           QFileInfo(aoLadoDoTeste(VEXORA_PASTA_DE_BUILD) + QStringLiteral("/mensagens_confirmacao_do_envio_") + tema + QStringLiteral(".png")).absoluteFilePath()});
  ASSERT_TRUE(r.contains(QStringLiteral("mensagens: ok"))) << r.toStdString() << p->saida.right(4000).toStdString();
  // The two confirmations, read whole: the exact message after the target.
  const QRegularExpression confirmacao(QStringLiteral("mensagens: confirmação: (.*)\\n"));
  QStringList lidas;
  for (auto it = confirmacao.globalMatch(r); it.hasNext();)
    lidas << QJsonDocument::fromJson("[" + it.next().captured(1).toUtf8() + "]").array().first().toString();
  ASSERT_EQ(lidas.size(), 2) << r.toStdString();
  EXPECT_TRUE(lidas[0].contains(QStringLiteral("Caio Cliente"))) << lidas[0].toStdString();
  EXPECT_TRUE(lidas[0].endsWith(QStringLiteral(":\n\nTemos bolo de cenoura hoje!"))) << lidas[0].toStdString();
  EXPECT_TRUE(lidas[1].endsWith(QStringLiteral(":\n\nQuer reservar um?"))) << lidas[1].toStdString();

  // Only the confirmed one went, by the assistant, and it is stored.
  const QJsonArray enviados =
      servico->controlar({{QStringLiteral("op"), QStringLiteral("mensageiro_enviados")}}).value(QStringLiteral("enviados")).toArray();
  ASSERT_EQ(enviados.size(), 1);
  EXPECT_EQ(enviados[0].toObject().value(QStringLiteral("texto")).toString(), QStringLiteral("Temos bolo de cenoura hoje!"));
  EXPECT_TRUE(enviados[0].toObject().value(QStringLiteral("pela_ia")).toBool());
  ASSERT_EQ(bancos().size(), 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return sqlite(bancos().first(), QStringLiteral("SELECT count(*) FROM mensagens WHERE minha = 1")) == u"1"; }, 10000));

  // What each tool told the model, from this device's store.
  const QJsonArray pedidos =
      servico->controlar({{QStringLiteral("op"), QStringLiteral("modelo_pedidos")}}).value(QStringLiteral("pedidos")).toArray();
  ASSERT_FALSE(pedidos.isEmpty());
  for (const QJsonValue &v : pedidos)
    EXPECT_TRUE(v.toObject().value(QStringLiteral("ferramentas")).toArray().contains(QStringLiteral("mensagens_enviar")));
  const QJsonArray resultados = pedidos.last().toObject().value(QStringLiteral("resultados")).toArray();
  ASSERT_EQ(resultados.size(), 6) << QJsonDocument(resultados).toJson().toStdString();
  const QStringList esperados{QStringLiteral("Caio Cliente"), QStringLiteral("Tem bolo de cenoura?"), QStringLiteral("Rascunho pronto"),
                              QStringLiteral("Enviada para"), QStringLiteral("Nada foi enviado"), QStringLiteral("24 horas")};
  for (int i = 0; i < 6; ++i)
    EXPECT_TRUE(resultados[i].toString().contains(esperados[i])) << i << ": " << resultados[i].toString().toStdString();

  // No account listed: the next turn offers no inbox tool.
  servico->contas(kAna, {});
  servico->injetar(kAna, {{QStringLiteral("t"), QStringLiteral("conta_removida")}, {QStringLiteral("conta"), kZap}});
  r = ler({QStringLiteral("trilho"), QStringLiteral("-")});
  ASSERT_TRUE(r.contains(QStringLiteral("mensagens: ok"))) << r.toStdString();
  const QString semCaixa = QStringLiteral("Sem caixa de mensagens agora.");
  servico->controlar({{QStringLiteral("op"), QStringLiteral("modelo_passos")},
                     {QStringLiteral("passos"), QJsonArray{QJsonObject{{QStringLiteral("texto"), semCaixa}}}}});
  r = ler({QStringLiteral("conversar"), pid, QStringLiteral("E agora?"), semCaixa});
  ASSERT_TRUE(r.contains(QStringLiteral("mensagens: ok"))) << r.toStdString();
  const QJsonArray depois =
      servico->controlar({{QStringLiteral("op"), QStringLiteral("modelo_pedidos")}}).value(QStringLiteral("pedidos")).toArray();
  ASSERT_EQ(depois.size(), pedidos.size() + 1);
  for (const QJsonValue &f : depois.last().toObject().value(QStringLiteral("ferramentas")).toArray())
    EXPECT_FALSE(f.toString().startsWith(QStringLiteral("mensagens_"))) << f.toString().toStdString();

  // The refusal is in the permission history on disk.
  p->processo().terminate();
  ASSERT_TRUE(p->processo().waitForFinished(20000));
  bool negado = false;
  QDirIterator it(raiz.filePath(QStringLiteral("dados")), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext() && !negado) {
    QFile f(it.next());
    negado = f.size() < (qint64(32) << 20) && f.open(QIODevice::ReadOnly) && f.readAll().contains("envio negado");
  }
  EXPECT_TRUE(negado);
}

INSTANTIATE_TEST_SUITE_P(, FerramentasNoPrograma, ::testing::Values("claro", "escuro"),
                         [](const auto &info) { return std::string(info.param); });
