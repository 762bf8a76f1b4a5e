// The phone bridge in the shipped program: run in a network namespace of its
// own, signed in to the account stand-in, the local AI on the real engine;
// the stand-in phone in a second namespace pairs at home from the QR read
// off the screen, then, from a public-range address the bridge refuses,
// chats through the account's relay; a team's request the card lets in comes
// through the relay and is answered by the engine, another team's is
// refused; a screen reader reads the card all the way, revokes the phone and
// signs out, after which only the LAN is left.
#include "programa.h"
#include "data/base/json.h"
#include "ia_local/ponte/ponte_protocolo.h"
#include "ponte/celular_de_teste.h"
#include "support/motor_de_teste.h"
#include "support/pastas_de_teste.h"
#include "support/rede_de_dois_aparelhos.h"
#include "tools/servico/equipe_falsa.h"
#include "tools/servico/servico_da_conta.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>
#include <csignal>
#include <unistd.h>

namespace {

const char *const kNsDoCelular = "VEXORA_NS_DO_CELULAR";

// A reader script run beside the test, which waits on its lines.
class LeitorAoLado {
public:
  LeitorAoLado(const QProcessEnvironment &env, const QString &script, const QStringList &args) {
    _p.setProcessEnvironment(env);
    _p.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&_p, &QProcess::readyRead, [this] { saida += QString::fromUtf8(_p.readAll()); });
    _p.start(QStringLiteral("/usr/bin/python3"), QStringList{script} + args);
  }
  ~LeitorAoLado() {
    if (_p.state() != QProcess::NotRunning) {
      _p.kill();
      _p.waitForFinished(3000);
    }
  }
  // Whether it wrote `linha`; false also when it ended first.
  bool esperar(const QString &linha, int ms) {
    static_cast<void>(QTest::qWaitFor([&] { return saida.contains(linha) || _p.state() == QProcess::NotRunning; }, ms));
    saida += QString::fromUtf8(_p.readAll());
    return saida.contains(linha);
  }
  void dizer(const QByteArray &linha) { _p.write(linha + '\n'); }
  bool terminouBem(int ms) {
    static_cast<void>(QTest::qWaitFor([&] { return _p.state() == QProcess::NotRunning; }, ms));
    return _p.state() == QProcess::NotRunning && _p.exitStatus() == QProcess::NormalExit && _p.exitCode() == 0;
  }
  QString saida;

private:
  QProcess _p;
};

// The invitation inside a QR text.
Json conviteDoQr(const QString &qr) {
  const auto bytes = QByteArray::fromBase64Encoding(qr.mid(qsizetype(qstrlen("vexoraponte:1:"))).toLatin1(),
                                                    QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals |
                                                        QByteArray::AbortOnBase64DecodingErrors);
  return bytes ? json::ler(QString::fromUtf8(bytes.decoded)).value_or(Json::object()) : Json::object();
}

} // namespace

TEST_F(ProgramaReal, CelularPareiaEmCasaEConversaPelaContaComOProgramaDeVerdade) {
  const QString ns = qEnvironmentVariable(kNsDoCelular);
  if (ns.isEmpty()) GTEST_SKIP() << "roda por ProgramaNaRedeDeCasa.CelularPareiaEConversaPelaConta";
  const QString servidor = motorDeTeste::servidor(VEXORA_CACHE_DO_MOTOR);
  ASSERT_FALSE(servidor.isEmpty());
  // Open to the phone's namespace; the computer reaches it on the loopback.
  ServicoDaConta servico;
  ASSERT_NE(servico.ouvir(0, QHostAddress(QHostAddress::AnyIPv4)), 0);

  // The model already on the computer.
  const QString modelos = raiz.filePath(QStringLiteral("home/VexoraIA/modelos"));
  const QString iaLocal = raiz.filePath(QStringLiteral("dados/Vexora/VexoraZade/ia_local"));
  ASSERT_TRUE(QDir().mkpath(modelos));
  ASSERT_TRUE(QFile::copy(motorDeTeste::modelo(VEXORA_CACHE_DO_MOTOR, "teste-minimo"), modelos + QStringLiteral("/teste-minimo.gguf")));

  BarramentoAcessivel a11y;
  ASSERT_TRUE(a11y.pronto);
  ASSERT_TRUE(a11y.abrirCofre(raiz.filePath(QStringLiteral("cofre"))));
  Programa p(raiz.path(), aoLadoDoTeste(VEXORA_PROGRAMA));
  a11y.ligar(p);
  p.definir(QStringLiteral("VEXORA_SERVICO"), servico.baseUrl());
  p.definir(QStringLiteral("VEXORA_LLAMA_SERVER"), servidor);
  p.iniciar();
  // The engine goes with the program: ended by its own shutdown, and by
  // its pid file if that failed.
  struct Fim {
    Programa &p;
    QString pid;
    ~Fim() {
      if (p.processo().state() != QProcess::NotRunning) {
        ::kill(pid_t(p.processo().processId()), SIGTERM);
        if (!p.processo().waitForFinished(20000)) p.processo().kill();
      }
      QFile f(pid);
      if (!f.open(QIODevice::ReadOnly)) return;
      const QList<QByteArray> linhas = f.readAll().split('\n');
      const qint64 motor = linhas.value(0).toLongLong();
      if (motor > 0 && linhas.size() > 2 && QFileInfo(QStringLiteral("/proc/%1/exe").arg(motor)).canonicalFilePath() ==
                                                QFileInfo(QString::fromUtf8(linhas.at(2))).canonicalFilePath())
        ::kill(pid_t(motor), SIGKILL);
    }
  } fim{p, iaLocal + QStringLiteral("/motor.pid")};
  ASSERT_TRUE(p.esperar(QStringLiteral("[arranque] raiz desenhada"))) << p.saida.toStdString();
  const QString pid = QString::number(p.processo().processId());
  const QString conta = a11y.rodarScript(aoLadoDoTeste(VEXORA_LEITOR_CONTA), {pid, QStringLiteral("Ana")}, 120000);
  ASSERT_TRUE(conta.contains(QStringLiteral("conta: ok"))) << conta.toStdString() << p.saida.toStdString();
  const QString chave = servico.chaveDe(QStringLiteral("nova@exemplo.test"));
  ASSERT_FALSE(chave.isEmpty());
  // A team of the person's, whose queue the card may let run here.
  const QString equipe = servico.equipe().criarEquipe(servico.idDe(chave), QStringLiteral("Equipe da Ana"));

  // The card turned on and the QR shown, as the screen reader goes.
  LeitorAoLado leitor(a11y.env, aoLadoDoTeste(VEXORA_LEITOR_PONTE),
                      {QStringLiteral("Celular da Ana"), QStringLiteral("Equipe da Ana")});
  ASSERT_TRUE(leitor.esperar(QStringLiteral("ponte: qr"), 150000)) << leitor.saida.toStdString() << p.saida.toStdString();
  ASSERT_FALSE(capturarTela(QStringLiteral("programa-ponte-qr.png")).isNull());
  QProcess zbar;
  zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"),
                                         aoLadoDoTeste(VEXORA_PASTA_DE_BUILD) + QStringLiteral("/programa-ponte-qr.png")});
  ASSERT_TRUE(zbar.waitForFinished(20000));
  const QString qr = QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
  ASSERT_TRUE(qr.startsWith(QStringLiteral("vexoraponte:1:"))) << qr.toStdString();
  const Json convite = conviteDoQr(qr);
  EXPECT_EQ(convite.value("e", Json()), Json::array({json::u8(RedeDeDoisAparelhos::kEnderecoA + QStringLiteral(":47815"))}));

  // At home: the broadcast probe finds the computer and the phone pairs.
  Celular celular(ns);
  const QString marca = PonteProtocolo::marcaDoPc(QString::fromStdString(convite.value("pc", "")));
  EXPECT_EQ(celular({{"cmd", "descobrir"}, {"endereco", "10.77.0.255"}, {"porta", 47816}, {"marca", json::u8(marca)}}),
            (Json{{"resposta", json::u8(QStringLiteral("VXP!") + marca + QStringLiteral(":47815"))}}));
  ASSERT_EQ(celular({{"cmd", "conectar"}, {"endereco", json::u8(RedeDeDoisAparelhos::kEnderecoA)}, {"porta", 47815}}),
            (Json{{"ok", true}}));
  const Json pareado = celular({{"cmd", "parear"}, {"qr", json::u8(qr)}, {"id", "cel-1"}, {"nome", "Celular da Ana"}});
  ASSERT_TRUE(pareado.contains("pareado")) << json::texto(pareado);
  EXPECT_TRUE(leitor.esperar(QStringLiteral("ponte: pareado"), 60000)) << leitor.saida.toStdString();
  celular({{"cmd", "fechar"}});

  // Away: the bridge refuses the public address; the relay carries the chat.
  ASSERT_EQ(celular({{"cmd", "conectar"}, {"endereco", json::u8(RedeDeDoisAparelhos::kForaA)}, {"porta", 47815}}),
            (Json{{"ok", true}}));
  // Closed before a word: the hello meets the end, or a reset.
  const Json recusado = celular({{"cmd", "ola"}, {"id", "cel-1"}});
  EXPECT_TRUE(recusado == (Json{{"fim", true}}) || recusado.contains("erro")) << json::texto(recusado);
  celular({{"cmd", "fechar"}});
  const QString base = QStringLiteral("http://%1:%2/v1").arg(RedeDeDoisAparelhos::kForaA).arg(servico.porta());
  celular({{"cmd", "nuvem"}, {"base", json::u8(base)}, {"chave", json::u8(chave)}, {"canal", "k1"}});
  const Json ola = celular({{"cmd", "ola"}, {"id", "cel-1"}});
  ASSERT_TRUE(ola.contains("estado")) << json::texto(ola) << p.saida.toStdString();
  EXPECT_EQ(ola["estado"]["motor"], "ligado");
  EXPECT_EQ(ola["estado"]["modelo"], "teste-minimo");
  celular({{"cmd", "op"}, {"objeto", {{"op", "estado"}}}});
  EXPECT_EQ(celular({{"cmd", "ler"}})["quadro"]["enderecos"],
            Json::array({json::u8(RedeDeDoisAparelhos::kEnderecoA + QStringLiteral(":47815"))}));
  celular({{"cmd", "op"}, {"objeto", {{"op", "zade"}, {"id", "c1"},
                                      {"corpo", {{"stream", true}, {"max_tokens", 8},
                                                 {"messages", Json::array({{{"role", "user"}, {"content", "olá de longe"}}})}}}}}});
  const QString fluxo = celular.fluxo();
  EXPECT_TRUE(fluxo.contains(QStringLiteral("\"content\""))) << fluxo.toStdString();
  EXPECT_TRUE(fluxo.contains(QStringLiteral("data: [DONE]"))) << fluxo.toStdString();
  // The relay saw the hellos in clear and the rest sealed.
  const QStringList idas = servico.ponteDoCelular(chave, QStringLiteral("k1")),
                    voltas = servico.ponteDoPc(chave, QStringLiteral("k1"));
  ASSERT_GE(idas.size(), 3);
  ASSERT_GE(voltas.size(), 4);
  for (const QStringList *lado : {&idas, &voltas})
    for (qsizetype i = 1; i < lado->size(); ++i) {
      const Json l = json::ler(lado->at(i)).value_or(Json());
      EXPECT_EQ(l.size(), 2u) << lado->at(i).toStdString();
      EXPECT_EQ(l.value("t", ""), "q") << lado->at(i).toStdString();
    }
  for (const QString &l : idas + voltas) {
    EXPECT_FALSE(l.contains(QStringLiteral("olá de longe"))) << l.toStdString();
    EXPECT_FALSE(l.contains(QStringLiteral("content"))) << l.toStdString();
  }

  // The team the card let in: the computer announces it on its long poll,
  // and the service's request for it streams the engine's answer back in
  // "parcial" lines and one "fim"; another team's is refused.
  ASSERT_TRUE(leitor.saida.contains(QStringLiteral("ponte: equipe"))) << leitor.saida.toStdString();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return servico.ponteUltimaEspera(chave).value(QStringLiteral("equipes")).toArray().contains(equipe); }, 40000))
      << p.saida.toStdString();
  const QString idDoPc = QString::fromStdString(convite.value("pc", ""));
  servico.ponteParaOPc(chave, idDoPc, QStringLiteral("eq:1"),
                       QString::fromStdString(json::texto(
                           Json{{"op", "equipe"}, {"equipe", json::u8(equipe)},
                            {"mensagens", Json::array({{{"role", "user"}, {"content", "oi da equipe"}}})}})));
  servico.ponteParaOPc(chave, idDoPc, QStringLiteral("eq:2"), QStringLiteral(R"({"op":"equipe","equipe":"outra"})"));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const QStringList l = servico.ponteDoPc(chave, QStringLiteral("eq:1"));
        return !l.isEmpty() && l.last().contains(QStringLiteral("\"fim\"")) &&
               !servico.ponteDoPc(chave, QStringLiteral("eq:2")).isEmpty();
      },
      120000))
      << servico.ponteDoPc(chave, QStringLiteral("eq:1")).join(u'\n').toStdString() << p.saida.toStdString();
  const QStringList daEquipe = servico.ponteDoPc(chave, QStringLiteral("eq:1"));
  // "parcial" lines come at most every 400 ms: a short answer may end first.
  ASSERT_GE(daEquipe.size(), 1);
  for (qsizetype i = 0; i + 1 < daEquipe.size(); ++i)
    EXPECT_EQ(json::ler(daEquipe[i]).value_or(Json()).value("op", ""), "parcial") << daEquipe[i].toStdString();
  const Json fimDaEquipe = json::ler(daEquipe.last()).value_or(Json());
  EXPECT_EQ(fimDaEquipe.value("op", ""), "fim");
  EXPECT_FALSE(fimDaEquipe.value("texto", "").empty()) << daEquipe.last().toStdString();
  EXPECT_GT(fimDaEquipe.value("tokens", 0), 0) << daEquipe.last().toStdString();
  EXPECT_EQ(json::ler(servico.ponteDoPc(chave, QStringLiteral("eq:2")).value(0)).value_or(Json()),
            (Json{{"op", "erro"}, {"tipo", "sem_consentimento"}}));

  // Seen over the internet; revoked from the card, the phone hears it
  // through the relay and its next hello is refused.
  leitor.dizer("longe");
  EXPECT_TRUE(leitor.esperar(QStringLiteral("ponte: revogado"), 60000)) << leitor.saida.toStdString();
  EXPECT_EQ(celular({{"cmd", "ler"}}), (Json{{"quadro", {{"op", "revogado"}}}}));
  celular({{"cmd", "nuvem"}, {"base", json::u8(base)}, {"chave", json::u8(chave)}, {"canal", "k2"}});
  EXPECT_EQ(celular({{"cmd", "ola"}, {"id", "cel-1"}}), (Json{{"quadro", {{"t", "recusa"}, {"motivo", "revogado"}}}}));

  // Signed out: the computer leaves the relay it held under the person's
  // key and polls it no more, under the guest's key either; the LAN still
  // answers.
  EXPECT_TRUE(leitor.esperar(QStringLiteral("ponte: saiu"), 60000)) << leitor.saida.toStdString() << p.saida.toStdString();
  EXPECT_TRUE(leitor.terminouBem(10000)) << leitor.saida.toStdString();
  const QByteArray portador = "Bearer " + chave.toUtf8();
  const auto saidaDoRepasse = [&] {
    const QList<ServicoDaConta::Pedido> todos = servico.pedidos();
    for (qsizetype i = 0; i < todos.size(); ++i)
      if (todos[i].caminho == "/v1/qb/ponte-local/pc/sair" && todos[i].cabecalho("authorization") == portador) return i;
    return qsizetype(-1);
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return saidaDoRepasse() >= 0; }, 10000));
  EXPECT_EQ(celular({{"cmd", "descobrir"}, {"endereco", "10.77.0.255"}, {"porta", 47816}, {"marca", json::u8(marca)}}),
            (Json{{"resposta", json::u8(QStringLiteral("VXP!") + marca + QStringLiteral(":47815"))}}));
  const QList<ServicoDaConta::Pedido> todos = servico.pedidos();
  for (qsizetype i = saidaDoRepasse() + 1; i < todos.size(); ++i)
    EXPECT_FALSE(todos[i].caminho.startsWith("/v1/qb/ponte-local/pc/esperar")) << "o repasse voltou depois de sair";

  // Neither the QR text nor its secret in the program's output or log.
  const QString segredo = QString::fromStdString(convite.value("s", ""));
  ASSERT_FALSE(segredo.isEmpty());
  for (const QString &t : {p.saida, lerLog()}) {
    EXPECT_FALSE(t.contains(qr));
    EXPECT_FALSE(t.contains(segredo));
  }
}

// The parent of the test above: the computer's namespace at 10.77.0.1 (and
// 203.0.113.1), the phone's at 10.77.0.2 (and 203.0.113.7), joined by a veth;
// the test run again in the computer's.
TEST(ProgramaNaRedeDeCasa, CelularPareiaEConversaPelaConta) {
  if (!qEnvironmentVariableIsEmpty(kNsDoCelular)) GTEST_SKIP();
  if (::geteuid() != 0) GTEST_SKIP() << "namespaces de rede precisam de root";
  for (const char *p : {"Xvfb", "xdotool", "gnome-keyring-daemon", "zbarimg", "dbus-daemon"})
    if (QStandardPaths::findExecutable(QString::fromLatin1(p)).isEmpty()) GTEST_SKIP() << "sem " << p;
  if (!BarramentoAcessivel::existe()) GTEST_SKIP() << "sem at-spi2-core ou python3-pyatspi";
  RedeDeDoisAparelhos rede;
  QString porque;
  if (!rede.montar(&porque) || !rede.montarForaDeCasa(&porque))
    GTEST_SKIP() << "sem namespaces de rede aqui: " << porque.toStdString();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kNsDoCelular), rede.b);
  auto pc = rede.rodarEm(
      rede.a, {QStringLiteral("--gtest_filter=ProgramaReal.CelularPareiaEmCasaEConversaPelaContaComOProgramaDeVerdade")}, env);
  const bool terminou = QTest::qWaitFor([&] { return pc->state() == QProcess::NotRunning; }, 280000);
  if (!terminou) pc->kill();
  pc->waitForFinished(3000);
  const QString saida = QString::fromUtf8(pc->readAllStandardOutput() + pc->readAllStandardError());
  ASSERT_TRUE(terminou) << saida.toStdString();
  EXPECT_TRUE(pc->exitCode() == 0 && saida.contains(QStringLiteral("[  PASSED  ] 1 test"))) << saida.toStdString();
}
