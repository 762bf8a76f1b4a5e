// The local engine through the program's own composition: the coordinator
// the program installs starts the real llama-server of the cache, a turn on
// "Vexora Local" goes through the turn engine's routing and streams from
// it; the engine falls, the conversation reads why, and the next message
// starts it again on a new key; turned off, nothing is left running.
#include "programa_ligado.h"
#include "data/banco/db.h"
#include "ia_local/ia_local.h"
#include "ia_local/processo_do_motor.h"
#include "support/motor_de_teste.h"

#include <QTcpServer>

namespace {

int portaLivre() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  return s.serverPort();
}

qint64 pidDoMotor(const IaLocal &ia) {
  QFile f(ia.pasta + QStringLiteral("/motor.pid"));
  return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed().toLongLong() : 0;
}

// Sends and waits until the answer has text, then stops it: the test
// models never end an answer by themselves.
QString textoQueChegou(AppState &s, const QString &conversa, const QString &pedido) {
  QCoro::Task<ResultadoEnvio> envio = s.send(pedido);
  QString texto;
  (void)QTest::qWaitFor([&] {
    const auto m = s.mensagemViva(conversa);
    if (m) texto = m->text();
    return !texto.isEmpty();
  }, 60000);
  s.stopEm(conversa);
  (void)QTest::qWaitFor([&] { return envio.isReady() && !s.conversaGerando(conversa); }, 20000);
  return texto;
}

} // namespace

TEST_F(ProgramaLigado, IaLocalRespondePeloMotorDeVerdadeCaiEVolta) {
  ASSERT_TRUE(pronto);
  IaLocal *ia = IaLocal::instance();
  ASSERT_TRUE(ia);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ia->iniciado(); }, 10000));
  const QString casa = raiz->path() + QStringLiteral("/casa-ia");
  ia->ambiente.insert(QStringLiteral("HOME"), casa);
  ia->ambiente.remove(QStringLiteral("OLLAMA_MODELS"));
  ia->motor.ambiente = ia->ambiente;
  ia->motor.ambiente.insert(QStringLiteral("VEXORA_LLAMA_SERVER"), motorDeTeste::servidor(VEXORA_CACHE_DO_MOTOR));
  ia->motor.acharPorta = [] { return portaLivre(); };
  QDir().mkpath(casa + QStringLiteral("/VexoraIA/modelos"));
  ASSERT_TRUE(QFile::copy(motorDeTeste::modelo(VEXORA_CACHE_DO_MOTOR, "teste-minimo"),
                          casa + QStringLiteral("/VexoraIA/modelos/teste-minimo.gguf")));
  // Read the models of this home now: a start-up scan of the other home may
  // still be landing, and would leave the engine nothing to start.
  rodar(ia->atualizarModelosNoPc());
  ASSERT_FALSE(ia->modelosNoPc.isEmpty());
  rodar(ia->ativar());
  ASSERT_EQ(ia->motor.estado, EstadoDoMotor::ligado) << ia->motor.mensagem.toStdString();

  AppState &s = AppState::instance();
  std::optional<ProviderProfile> local;
  for (const ProviderProfile &p : s.providers)
    if (p.id == QStringLiteral("vexora-local")) local = p;
  ASSERT_TRUE(local);
  const Conversation c = rodar(s.newConversation(std::nullopt, *local, false));
  const QString primeira = textoQueChegou(s, c.id, QStringLiteral("olá"));
  EXPECT_FALSE(primeira.isEmpty());

  // The engine falls: the conversation's notice tells why.
  const QString chave = ia->motor.chave;
  ASSERT_TRUE(processoDoMotor::matar(pidDoMotor(*ia)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return ia->motor.estado == EstadoDoMotor::erro; }, 20000));
  EXPECT_EQ(s.avisoDoMotor(c.id),
            QStringLiteral("O motor da IA local parou. Religue a IA local ou escolha outro modelo no topo da conversa."));

  // The next message starts it again, on a new key, and is answered.
  const QString segunda = textoQueChegou(s, c.id, QStringLiteral("de novo"));
  EXPECT_FALSE(segunda.isEmpty());
  EXPECT_EQ(ia->motor.estado, EstadoDoMotor::ligado);
  EXPECT_NE(ia->motor.chave, chave);

  // Off: no process left, and the next message is refused with the reason.
  const qint64 pid = pidDoMotor(*ia);
  rodar(ia->desativar());
  EXPECT_FALSE(processoDoMotor::identidade(pid));
  EXPECT_FALSE(AppState::chavesDaSessao.contains(QStringLiteral("vexora-local")));
}
