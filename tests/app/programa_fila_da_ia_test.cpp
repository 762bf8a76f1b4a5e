// A shared AI room of a team in the shipped program, read as a screen
// reader user does: the creating sheets of the hub's "Conversas" tab, the
// prompt queue while the stand-in's scripted AI answers one prompt and the
// person cancels their own waiting one, the answer, and the mention sheet.
// The other member is the stand-in's driver.
#include "computador_da_equipe.h"
#include "programa.h"
#include "servico_local.h"

#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kSenha = QStringLiteral("senha-boa-1");
const QString kAna = QStringLiteral("ana@exemplo.test");
const QString kBia = QStringLiteral("bia@exemplo.test");
const QString kSala = QStringLiteral("Planejamento");

bool ok(const QString &saida) { return saida.contains(QStringLiteral("fila: ok")); }

// The mean grey of a screenshot, 0 to 255.
int luz(const QImage &foto) {
  const QImage p = foto.scaled(64, 40).convertToFormat(QImage::Format_Grayscale8);
  qint64 soma = 0;
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x) soma += p.pixelColor(x, y).value();
  return int(soma / (p.width() * p.height()));
}

} // namespace

// Ana, the team's owner, opens and closes each creating sheet of the tab by
// keyboard, then creates the AI room "Planejamento". Bia's prompt is
// answering ("respondendo agora", no "Cancelar") when Ana's waits "na fila"
// with "Cancelar"; Ana cancels it by Enter and it leaves the queue. The AI's
// answer ends the queue and reads under "IA da equipe · para você". The
// mention sheet opens by Enter, reads Bia, and Escape closes it. Each sheet
// closed by Escape gives the keyboard back to the button that opened it.
TEST_F(ProgramaReal, FilaDaIaLidaECanceladaPeloLeitor) {
  if (!BarramentoAcessivel::existe() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
    GTEST_SKIP() << "sem at-spi2-core, python3-pyatspi, xdotool ou gnome-keyring";
  ServicoLocal servico(raiz.filePath(QStringLiteral("servico")),
                       {kAna + u':' + kSenha + QStringLiteral(":Ana Souza"), kBia + u':' + kSenha + QStringLiteral(":Bia Lima")},
                       {QStringLiteral("--equipe"), QStringLiteral("Casa")});
  ASSERT_FALSE(servico.base.isEmpty()) << servico.saida.toStdString();
  auto controlar = [&](const QString &op, const QString &email, QJsonObject mais = {}) {
    mais.insert(QStringLiteral("op"), op);
    mais.insert(QStringLiteral("email"), email);
    mais.insert(QStringLiteral("sala"), kSala);
    return servico.controlar(mais);
  };

  ComputadorDaEquipe ana(raiz.filePath(QStringLiteral("ana")));
  ASSERT_TRUE(ana.iniciar(servico.base));
  ASSERT_TRUE(ana.p.esperar(QStringLiteral("[arranque] raiz desenhada"), 40000)) << ana.p.saida.toStdString();
  QString saida;
  ASSERT_TRUE(ana.entrar(kAna, kSenha, saida)) << saida.toStdString() << ana.p.saida.toStdString();
  saida = ana.ler(VEXORA_LEITOR_SALAS, QStringLiteral("aba"));
  ASSERT_TRUE(saida.contains(QStringLiteral("salas: ok"))) << saida.toStdString() << ana.p.saida.toStdString();
  auto ler = [&](const QString &modo, const QStringList &args = {}) {
    return ana.ler(VEXORA_LEITOR_FILA_DA_IA, modo, args);
  };
  saida = ler(QStringLiteral("folhas"));
  ASSERT_TRUE(ok(saida)) << saida.toStdString() << ana.p.saida.toStdString();
  saida = ler(QStringLiteral("criar"), {kSala});
  ASSERT_TRUE(ok(saida)) << saida.toStdString() << ana.p.saida.toStdString();

  // Until the AI is started, a prompt only waits; none is answering yet.
  EXPECT_FALSE(controlar(QStringLiteral("equipe_ia_comecar"), kBia).value(QStringLiteral("ok")).toBool());
  ASSERT_FALSE(controlar(QStringLiteral("equipe_postar"), kBia, {{QStringLiteral("texto"), QStringLiteral("Resuma a semana")}})
                   .value(QStringLiteral("id"))
                   .toString()
                   .isEmpty());
  ASSERT_TRUE(controlar(QStringLiteral("equipe_ia_comecar"), kBia).value(QStringLiteral("ok")).toBool());
  saida = ler(QStringLiteral("pedir"), {QStringLiteral("Liste os riscos")});
  ASSERT_TRUE(ok(saida)) << saida.toStdString() << ana.p.saida.toStdString();
  saida = ler(QStringLiteral("fila"), {QStringLiteral("Bia Lima: Resuma a semana|respondendo agora|-"),
                                       QStringLiteral("Ana Souza: Liste os riscos|na fila|cancelar")});
  ASSERT_TRUE(ok(saida)) << saida.toStdString() << ana.p.saida.toStdString();
  saida = ler(QStringLiteral("pensando"));
  EXPECT_TRUE(ok(saida)) << saida.toStdString();

  // The room with its queue in both themes (the conversations reader's step).
  for (const char *tema : {"escuro", "claro"}) {
    saida = ana.ler(VEXORA_LEITOR_CONVERSAS, QStringLiteral("tema"), {QString::fromLatin1(tema)});
    EXPECT_TRUE(saida.contains(QStringLiteral("conversas: ok"))) << saida.toStdString();
    const bool escuro = qstrcmp(tema, "escuro") == 0;
    EXPECT_TRUE(QTest::qWaitFor([&] {
      const QImage foto = capturarTela(QStringLiteral("sala_ia_fila_") + QString::fromLatin1(tema) + QStringLiteral(".png"));
      return !foto.isNull() && (luz(foto) < 100) == escuro;
    }, 10000)) << tema;
  }

  saida = ler(QStringLiteral("cancelar"), {QStringLiteral("Liste os riscos")});
  ASSERT_TRUE(ok(saida)) << saida.toStdString() << ana.p.saida.toStdString();
  saida = ler(QStringLiteral("fila"), {QStringLiteral("Bia Lima: Resuma a semana|respondendo agora|-")});
  EXPECT_TRUE(ok(saida)) << saida.toStdString();

  // The cancelled prompt is not the next one the AI takes.
  ASSERT_TRUE(controlar(QStringLiteral("equipe_ia_terminar"), kBia,
                        {{QStringLiteral("markdown"), QStringLiteral("## Semana\n\n- **três** entregas feitas")}})
                  .value(QStringLiteral("ok"))
                  .toBool());
  EXPECT_FALSE(controlar(QStringLiteral("equipe_ia_comecar"), kBia).value(QStringLiteral("ok")).toBool());
  saida = ler(QStringLiteral("resposta"), {QStringLiteral("entregas feitas")});
  EXPECT_TRUE(ok(saida)) << saida.toStdString() << ana.p.saida.toStdString();
  saida = ler(QStringLiteral("fila"));
  EXPECT_TRUE(ok(saida)) << saida.toStdString();
  // The AI answers every prompt of its room: only the people are mentioned.
  saida = ler(QStringLiteral("mencoes"), {QStringLiteral("Bia Lima")});
  EXPECT_TRUE(ok(saida)) << saida.toStdString() << ana.p.saida.toStdString();
  EXPECT_FALSE(capturarTela(QStringLiteral("sala_ia_respondida.png")).isNull());
}
