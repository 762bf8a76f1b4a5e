// The composer's dictation button over a dictation service of its own (a
// recorder that writes bytes, a provider's health on a loopback server):
// its clock, the text of a failure, every button following one recording,
// and hiding when the provider has no speech-to-text.
#include "core/terminal/ditado.h"
#include "support/rodar.h"
#include "ui/zade/estado_do_botao_ditado.h"

#include <QFile>
#include <QHttpServer>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct GravadorFalso : Gravador {
  bool pode = true;
  QString caminho;
  QCoro::Task<bool> permitido() override { co_return pode; }
  QCoro::Task<void> comecar(QString c, FormatoDeGravacao) override {
    caminho = c;
    co_return;
  }
  QCoro::Task<std::optional<QString>> parar() override {
    QFile f(caminho);
    if (f.open(QIODevice::WriteOnly)) f.write(QByteArray(4096, 'a'));
    co_return std::optional<QString>(caminho);
  }
};

class BotaoDitado : public ::testing::Test {
protected:
  void SetUp() override {
    gravador = new GravadorFalso;
    // Never deleted: a stop's coroutine may still hold it as the program's own one is.
    ditado = new Ditado(std::unique_ptr<Gravador>(gravador));
    servico = EstadoDoBotaoDitado::servico();
    relogio = EstadoDoBotaoDitado::agora();
    EstadoDoBotaoDitado::servico() = [this]() -> Ditado & { return *ditado; };
    EstadoDoBotaoDitado::agora() = [this] { return agora; };
  }
  void TearDown() override {
    EstadoDoBotaoDitado::servico() = servico;
    EstadoDoBotaoDitado::agora() = relogio;
  }
  static void assentar(const std::function<bool()> &pronto) { ASSERT_TRUE(QTest::qWaitFor(pronto, 5000)); }

  GravadorFalso *gravador = nullptr;
  Ditado *ditado = nullptr;
  std::function<Ditado &()> servico;
  std::function<qint64()> relogio;
  qint64 agora = 1'000'000;
};

TEST_F(BotaoDitado, Relogio) {
  for (const auto &[ms, texto] : {std::pair{0, "0:00"}, {999, "0:00"}, {75'000, "1:15"}, {600'000, "10:00"}, {-5, "0:00"}})
    EXPECT_EQ(EstadoDoBotaoDitado::relogioDe(ms), QString::fromLatin1(texto)) << ms;
}

TEST_F(BotaoDitado, GravaContaOTempoEMostraAFalha) {
  EstadoDoBotaoDitado a, b;
  EXPECT_TRUE(a.disponivel()) << "shown while the provider's answer is unknown";
  EXPECT_EQ(a.dica(), QStringLiteral("Falar em vez de digitar"));
  QSignalSpy avisos(&a, &EstadoDoBotaoDitado::aviso);

  // The microphone refused: the service's sentence, nothing recording.
  gravador->pode = false;
  a.tocar();
  assentar([&] { return avisos.count() == 1; });
  EXPECT_EQ(avisos.takeFirst().first().toString(), QStringLiteral("Preciso da permissão de microfone para ouvir você."));
  EXPECT_FALSE(a.gravando());

  gravador->pode = true;
  a.tocar();
  assentar([&] { return a.gravando(); });
  EXPECT_EQ(a.dica(), QStringLiteral("Parar e transcrever"));
  EXPECT_TRUE(b.gravando()) << "every button shows the one recording";
  agora += 75'000;
  a.tique();
  EXPECT_EQ(a.relogio(), QStringLiteral("1:15"));

  // Stopped from the other button: no provider, so its failure is shown
  // there; the clocks start again from zero.
  QSignalSpy avisosDeB(&b, &EstadoDoBotaoDitado::aviso);
  b.tocar();
  assentar([&] { return avisosDeB.count() == 1; });
  EXPECT_EQ(avisosDeB.first().first().toString(), QStringLiteral("Sem provedor configurado para transcrever."));
  EXPECT_TRUE(avisos.isEmpty());
  EXPECT_FALSE(a.gravando());
  EXPECT_EQ(a.relogio(), QStringLiteral("0:00"));
}

TEST_F(BotaoDitado, SomeQuandoOProvedorNaoTranscreve) {
  QHttpServer saude;
  saude.route(QStringLiteral("/health"), [] {
    return QHttpServerResponse(QJsonObject{{"ok", true}, {"audio_stt", QJsonObject{{"status", "indisponivel"}}}});
  });
  const quint16 porta = saude.listen(QHostAddress::LocalHost, 0);
  ASSERT_GT(porta, 0);
  ditado->provedor = [porta]() -> QCoro::Task<std::optional<ProvedorDoDitado>> {
    co_return ProvedorDoDitado{QStringLiteral("http://127.0.0.1:") + QString::number(porta) + QStringLiteral("/v1"),
                               QString()};
  };
  EstadoDoBotaoDitado botao;
  QSignalSpy mudou(&botao, &EstadoDoBotaoDitado::mudou);
  rodar(ditado->conferirServidor());
  EXPECT_FALSE(botao.disponivel());
  EXPECT_GE(mudou.count(), 1);
}

} // namespace
