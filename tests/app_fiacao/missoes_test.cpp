// Long missions through the shipped program: a code conversation over a
// real Git project with Python tests, driven by the model stand-in. An edit
// with no test run after it is not accepted as done; the mission continues
// by itself from its checkpoint, the test runs, and only then the mission
// ends, as the long-tasks page shows it.
#include "programa_ligado.h"

#include "app/fiacao_das_missoes.h"
#include "core/ferramentas/permissoes.h"
#include "core/projetos/projetos.h"
#include "core/tarefas/conducao_das_missoes.h"
#include "core/tarefas/missao_longa.h"
#include "data/banco/db.h"
#include "data/preferencias/store.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/tela.h"

#include <QDir>
#include <QCoroTimer>
#include <QFile>
#include <QProcess>

namespace {

void escrever(const QString &caminho, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(caminho).absolutePath());
  QFile f(caminho);
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// A repository whose one test fails until soma() adds.
QString projetoComTestes(const QString &pasta) {
  escrever(pasta + QStringLiteral("/calc.py"), "def soma(a, b):\n    return a - b\n");
  escrever(pasta + QStringLiteral("/tests/test_calc.py"),
           "import unittest\nfrom calc import soma\n\n"
           "class Soma(unittest.TestCase):\n    def test_soma(self):\n        self.assertEqual(soma(2, 3), 5)\n");
  for (const QStringList &args :
       {QStringList{QStringLiteral("init"), QStringLiteral("-q")}, QStringList{QStringLiteral("add"), QStringLiteral("-A")},
        QStringList{QStringLiteral("-c"), QStringLiteral("user.name=t"), QStringLiteral("-c"), QStringLiteral("user.email=t@t"),
                    QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("um")}}) {
    QProcess git;
    git.setWorkingDirectory(pasta);
    git.start(QStringLiteral("git"), args);
    if (!git.waitForFinished(20000) || git.exitCode() != 0) return {};
  }
  return pasta;
}

// Text of every tool result and system block the model got in one request.
QString contextoDoPedido(const modelos::PedidoGravado &p) {
  QString r;
  const Json corpo = p.json();
  if (!corpo.contains("messages")) return r;
  for (const Json &m : corpo["messages"])
    if (m.contains("content")) r += QString::fromStdString(m["content"].is_string() ? m["content"].get<std::string>()
                                                                                    : m["content"].dump()) +
                                    u'\n';
  return r;
}

// A code conversation over a fresh project with the tests above; the
// mission's long waits are the test's, recorded and held until it lets them
// go, so the next script is queued before the next request.
class MissaoNoPrograma : public ProgramaLigado {
protected:
  void SetUp() override {
    ASSERT_TRUE(pronto);
    rodar(Store::instance().setIsolamentoGit(false));
    rodar(Permissoes::instance().definir(Capacidade::arquivos, Permissao::permitir));
    rodar(Permissoes::instance().definir(Capacidade::terminalLocal, Permissao::permitir));
    Pausa &esperar = conducaoDasMissoes().servicos().esperar;
    esperarAntes = esperar;
    esperar = [this](std::chrono::milliseconds ms) -> QCoro::Task<void> {
      if (ms < std::chrono::seconds(1)) {
        co_await esperarAntes(ms);
        co_return;
      }
      const qsizetype minha = esperas.size();
      esperas << ms;
      while (soltas <= minha) co_await esperarAntes(std::chrono::milliseconds(5));
    };
    ++numero;
    pasta = projetoComTestes(raiz->filePath(QStringLiteral("missao com testes %1").arg(numero)));
    ASSERT_FALSE(pasta.isEmpty());
    projeto.nome = QStringLiteral("missao-%1").arg(numero);
    projeto.caminho = pasta;
    rodar(Projetos::instance().registrarSemAbrir(projeto));
  }
  void TearDown() override {
    (void)QTest::qWaitFor([] { return MotorDeTurno::instance().turnosAndando() == 0; }, 30000);
    conducaoDasMissoes().servicos().esperar = esperarAntes;
    rodar(Permissoes::instance().definir(Capacidade::arquivos, Permissao::perguntar));
    rodar(Permissoes::instance().definir(Capacidade::terminalLocal, Permissao::perguntar));
    ProgramaLigado::TearDown();
  }
  Conversation conversar(const modelos::ServidorDeModelos &servidor) {
    return rodar(AppState::instance().newConversation(projeto.nome, provedorLocal(servidor, projeto.nome), false));
  }
  static EstadoMissaoLonga estadoDe(const Conversation &c) {
    const std::optional<MissaoLonga> m = MissoesLongas::instance().daConversa(c.id);
    return m ? m->estado : EstadoMissaoLonga::parada;
  }
  static bool esperarEstado(const Conversation &c, EstadoMissaoLonga e, int ms = 60000) {
    return QTest::qWaitFor([&] { return estadoDe(c) == e; }, ms);
  }
  // Lets the held wait go, once the next cycle's scripts are queued.
  void soltarEspera() { ++soltas; }
  QByteArray calc() const {
    QFile f(pasta + QStringLiteral("/calc.py"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  static inline int numero = 0;
  Pausa esperarAntes;
  QList<std::chrono::milliseconds> esperas;
  qsizetype soltas = 0;
  QString pasta;
  Projeto projeto;
};

const Json kConserto{{"caminho", "calc.py"}, {"conteudo", "def soma(a, b):\n    return a + b\n"}};
const Json kTeste{{"comando", "python3 -m unittest discover -s tests"}};
const QByteArray kConsertado("def soma(a, b):\n    return a + b\n");

} // namespace

TEST_F(MissaoNoPrograma, SoConcluiDepoisDoTesteEContinuaSozinhaDoCheckpoint) {
  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  servidor.definirPadrao(QStringLiteral("chat"), modelos::ServidorDeModelos::fixture(QStringLiteral("texto_simples")));
  AppState &s = AppState::instance();
  const Conversation c = conversar(servidor);

  // The first cycle fixes the code and stops there.
  rodadaDeChamadas(servidor, {{"escrever_arquivo", kConserto}});
  EXPECT_EQ(rodar(s.send(QStringLiteral("corrija a soma em calc.py"))), ResultadoEnvio::enviado);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !esperas.isEmpty(); }, 30000)) << int(estadoDe(c));
  const QList<Message> primeiras = rodar(Db::instance().listMessages(c.id));
  ASSERT_EQ(primeiras.size(), 2);
  const Message bloqueada = primeiras.last();
  EXPECT_EQ(bloqueada.status, QStringLiteral("blocked"));
  EXPECT_TRUE(bloqueada.error.value_or(QString()).startsWith(QStringLiteral("verificacao_pendente: ")))
      << bloqueada.error.value_or(QString()).toStdString();
  ASSERT_TRUE(bloqueada.execucao);
  EXPECT_TRUE(bloqueada.execucao->retomadaDisponivel);
  const std::optional<MissaoLonga> m = MissoesLongas::instance().daConversa(c.id);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->estado, EstadoMissaoLonga::ativa);
  EXPECT_EQ(m->ciclo, 1);
  EXPECT_FALSE(m->ultimoCheckpoint.isEmpty());

  // The second cycle, from the checkpoint, runs the tests and ends.
  rodadaDeChamadas(servidor, {{"rodar_comando", kTeste}});
  soltarEspera();
  ASSERT_TRUE(esperarEstado(c, EstadoMissaoLonga::concluida)) << int(estadoDe(c));
  (void)QTest::qWaitFor([] { return MotorDeTurno::instance().turnosAndando() == 0; }, 30000);
  const QList<Message> todas = rodar(Db::instance().listMessages(c.id));
  ASSERT_EQ(todas.size(), 3);
  const Message &fim = todas.last();
  EXPECT_EQ(fim.status, QStringLiteral("completed")) << fim.error.value_or(QString()).toStdString();
  ASSERT_TRUE(fim.execucao);
  EXPECT_EQ(fim.execucao->origemRetomadaId.value_or(QString()), bloqueada.id);
  ASSERT_TRUE(fim.execucao->comprovante);
  EXPECT_TRUE(fim.execucao->comprovante->valido());
  EXPECT_EQ(MissoesLongas::instance().daConversa(c.id)->ciclo, 2);
  // The resumed cycle was told what was already done.
  ASSERT_GE(servidor.pedidos().size(), 1);
  const QString contexto = contextoDoPedido(servidor.pedidos().first());
  EXPECT_TRUE(contexto.contains(QStringLiteral("[RETOMADA DURÁVEL INTERNA]"))) << contexto.toStdString();
  EXPECT_TRUE(contexto.contains(QStringLiteral("corrija a soma em calc.py")));
  EXPECT_EQ(calc(), kConsertado);

  // The long-tasks page the rail opens shows it finished.
  ControleDaTela &tela = ControleDaTela::atual();
  tela.abrirPagina(QStringLiteral("tarefas-longas"));
  QQuickWindow *janela = aplicativo->janela()->janela();
  QQuickItem *cartao = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    cartao = tela::itemVisivel(janela, QStringLiteral("tarefasLongas-missao-") + c.id);
    return cartao != nullptr;
  }, 5000));
  QQuickItem *estado = tela::itemVisivel(cartao, QStringLiteral("estadoDaMissao"));
  ASSERT_TRUE(estado);
  EXPECT_EQ(estado->property("texto").toString(), QStringLiteral("Concluída"));
  tela::foto(janela, QStringLiteral("missao-concluida-no-programa"));
  tela.fecharPagina();
}

// The model's address stops answering after the cycle's first edit: the
// mission waits for the network, probing that address, and goes on by
// itself from its checkpoint once it answers again.
TEST_F(MissaoNoPrograma, RedeQueCaiAguardaEContinuaQuandoVolta) {
  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  const quint16 porta = servidor.porta();
  servidor.definirPadrao(QStringLiteral("chat"), modelos::ServidorDeModelos::fixture(QStringLiteral("texto_simples")));
  AppState &s = AppState::instance();
  const Conversation c = conversar(servidor);
  rodadaDeChamadas(servidor, {{"escrever_arquivo", kConserto}});
  // The answer with the edit is the last one this address gives.
  QObject::connect(&servidor, &modelos::ServidorDeModelos::respostaCompleta, &servidor, [&] { servidor.parar(); },
                   Qt::QueuedConnection);

  EXPECT_EQ(rodar(s.send(QStringLiteral("corrija a soma em calc.py"))), ResultadoEnvio::enviado);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !esperas.isEmpty(); }, 30000))
      << int(estadoDe(c)) << ' ' << MissoesLongas::instance().daConversa(c.id)->proximoPasso.toStdString();
  EXPECT_EQ(estadoDe(c), EstadoMissaoLonga::aguardandoRede);
  const Message falhou = rodar(Db::instance().listMessages(c.id)).last();
  EXPECT_EQ(falhou.status, QStringLiteral("failed"));
  EXPECT_EQ(calc(), kConsertado);
  // Still closed: the probe fails and the mission waits longer.
  soltarEspera();
  ASSERT_TRUE(QTest::qWaitFor([&] { return esperas.size() == 2; }, 30000));
  EXPECT_EQ(esperas.last(), std::chrono::seconds(8));
  EXPECT_EQ(estadoDe(c), EstadoMissaoLonga::aguardandoRede);

  // Back on the same address: the resumed cycle runs the test.
  QObject::disconnect(&servidor, &modelos::ServidorDeModelos::respostaCompleta, &servidor, nullptr);
  ASSERT_TRUE(servidor.iniciar(porta));
  rodadaDeChamadas(servidor, {{"rodar_comando", kTeste}});
  soltarEspera();
  ASSERT_TRUE(esperarEstado(c, EstadoMissaoLonga::concluida))
      << int(estadoDe(c)) << ' ' << MissoesLongas::instance().daConversa(c.id)->proximoPasso.toStdString();
  const Message fim = rodar(Db::instance().listMessages(c.id)).last();
  EXPECT_EQ(fim.status, QStringLiteral("completed")) << fim.error.value_or(QString()).toStdString();
  ASSERT_TRUE(fim.execucao);
  EXPECT_EQ(fim.execucao->origemRetomadaId.value_or(QString()), falhou.id);
}

// A turn that only edits the README is done when its edit is: no test is
// asked for, the answer is not sent back, and no resume is scheduled.
TEST_F(MissaoNoPrograma, EdicaoSoDoLeiameConcluiSemPedirTeste) {
  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  servidor.definirPadrao(QStringLiteral("chat"), modelos::ServidorDeModelos::fixture(QStringLiteral("texto_simples")));
  AppState &s = AppState::instance();
  const Conversation c = conversar(servidor);
  rodadaDeChamadas(servidor, {{"escrever_arquivo", Json{{"caminho", "README.md"}, {"conteudo", "# Calc\n\nSoma dois números.\n"}}}});
  EXPECT_EQ(rodar(s.send(QStringLiteral("atualize o README.md do projeto"))), ResultadoEnvio::enviado);
  QList<Message> mensagens;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    if (MotorDeTurno::instance().turnosAndando() != 0) return false;
    mensagens = rodar(Db::instance().listMessages(c.id));
    return mensagens.size() >= 2 && mensagens.last().status != u"streaming";
  }, 30000));
  ASSERT_EQ(mensagens.size(), 2);
  const Message &fim = mensagens.last();
  EXPECT_EQ(fim.status, QStringLiteral("completed")) << fim.error.value_or(QString()).toStdString();
  EXPECT_FALSE(fim.error);
  ASSERT_TRUE(fim.execucao);
  EXPECT_EQ(fim.execucao->etapaEfetiva(), QStringLiteral("concluida"));
  EXPECT_TRUE(fim.execucao->pendencias.isEmpty()) << fim.execucao->pendencias.join(u'|').toStdString();
  EXPECT_FALSE(fim.execucao->retomadaDisponivel);
  ASSERT_TRUE(fim.execucao->comprovante);
  EXPECT_TRUE(fim.execucao->comprovante->valido());
  EXPECT_TRUE(esperas.isEmpty());
  for (const modelos::PedidoGravado &p : servidor.pedidos())
    EXPECT_FALSE(contextoDoPedido(p).contains(QStringLiteral("ainda não foram verificadas")));
  QFile leiame(pasta + QStringLiteral("/README.md"));
  ASSERT_TRUE(leiame.open(QIODevice::ReadOnly));
  EXPECT_EQ(leiame.readAll(), QByteArray("# Calc\n\nSoma dois números.\n"));
}
