// Team rooms in the shipped program: two members of one team, each on a
// computer of their own (a run of the program with its own folders, buses
// and vault), against the account stand-in running as its own process,
// driven and read as screen reader users do.
#include "computador_da_equipe.h"
#include "programa.h"
#include "support/pastas_de_teste.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kSenha = QStringLiteral("senha-boa-1");
const QString kAna = QStringLiteral("ana@exemplo.test");
const QString kBia = QStringLiteral("bia@exemplo.test");

// The stand-in as its own program with both accounts in one team, Ana its
// owner; its console in a file.
class ServicoDaEquipe {
public:
  explicit ServicoDaEquipe(const QString &pasta) : _pasta(pasta) {
    _p.setStandardOutputFile(_pasta + QStringLiteral("/console.txt"));
    _p.setStandardErrorFile(_pasta + QStringLiteral("/console.txt"), QIODevice::Append);
    _p.start(aoLadoDoTeste(VEXORA_SERVICO_LOCAL),
             {QStringLiteral("--porta"), QStringLiteral("0"), QStringLiteral("--pasta"), _pasta + QStringLiteral("/estado"),
              QStringLiteral("--conta"), kAna + u':' + kSenha + QStringLiteral(":Ana Souza"), QStringLiteral("--conta"),
              kBia + u':' + kSenha + QStringLiteral(":Bia Lima"), QStringLiteral("--equipe"), QStringLiteral("Casa")});
    static_cast<void>(QTest::qWaitFor([&] {
      base = QRegularExpression(QStringLiteral("ouvindo em (\\S+)")).match(console()).captured(1);
      return !base.isEmpty();
    }, 15000));
  }
  ~ServicoDaEquipe() {
    _p.terminate();
    if (!_p.waitForFinished(5000)) _p.kill();
  }
  QString console() const {
    QFile f(_pasta + QStringLiteral("/console.txt"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  QString base;

private:
  QString _pasta;
  QProcess _p;
};

// One member's computer, read through tests/app/leitor_salas.py.
struct Computador : ComputadorDaEquipe {
  using ComputadorDaEquipe::ComputadorDaEquipe;
  bool entrar(const QString &email, QString &saida) { return ComputadorDaEquipe::entrar(email, kSenha, saida); }
  QString ler(const QString &modo, const QStringList &args = {}) {
    return ComputadorDaEquipe::ler(VEXORA_LEITOR_SALAS, modo, args);
  }
};

bool ok(const QString &saida) { return saida.contains(QStringLiteral("salas: ok")); }

} // namespace

// Bia has the hub's "Conversas" tab open when Ana, the team's owner,
// creates "# geral" from "Canais" by keyboard on her computer and says "Oi"
// by Enter: the bubble shows with its tick. Bia's tab lists the channel from
// the inbox's answer alone; opened with her window in front, it reads "Oi"
// by Ana, and Ana's tick turns "Lida" with her own window behind. Bia's
// answer reaches Ana's open room.
TEST_F(ProgramaReal, MensagemNumaSalaChegaAoOutroMembro) {
  if (!BarramentoAcessivel::existe() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
    GTEST_SKIP() << "sem at-spi2-core, python3-pyatspi, xdotool ou gnome-keyring";
  ServicoDaEquipe servico(raiz.path());
  ASSERT_FALSE(servico.base.isEmpty()) << servico.console().toStdString();
  ASSERT_TRUE(servico.console().contains(QStringLiteral("equipe Casa: "))) << servico.console().toStdString();

  Computador ana(raiz.filePath(QStringLiteral("ana"))), bia(raiz.filePath(QStringLiteral("bia")));
  // One after the other: a window that maps takes the keyboard's focus.
  const QString desenhada = QStringLiteral("[arranque] raiz desenhada");
  ASSERT_TRUE(bia.iniciar(servico.base));
  ASSERT_TRUE(bia.p.esperar(desenhada, 40000)) << bia.p.saida.toStdString();
  QString saida;
  ASSERT_TRUE(bia.entrar(kBia, saida)) << saida.toStdString() << bia.p.saida.toStdString();
  saida = bia.ler(QStringLiteral("aba"));
  ASSERT_TRUE(ok(saida)) << saida.toStdString() << bia.p.saida.toStdString();

  ASSERT_TRUE(ana.iniciar(servico.base));
  ASSERT_TRUE(ana.p.esperar(desenhada, 40000)) << ana.p.saida.toStdString();
  ASSERT_TRUE(ana.entrar(kAna, saida)) << saida.toStdString() << ana.p.saida.toStdString();
  saida = ana.ler(QStringLiteral("aba"));
  ASSERT_TRUE(ok(saida)) << saida.toStdString() << ana.p.saida.toStdString();
  saida = ana.ler(QStringLiteral("canal"), {QStringLiteral("geral"), QStringLiteral("Oi")});
  ASSERT_TRUE(ok(saida)) << saida.toStdString() << ana.p.saida.toStdString();

  saida = bia.ler(QStringLiteral("abrir"), {QStringLiteral("geral")});
  ASSERT_TRUE(ok(saida)) << saida.toStdString() << bia.p.saida.toStdString();
  saida = bia.ler(QStringLiteral("ver"), {QStringLiteral("Ana Souza"), QStringLiteral("Oi")});
  EXPECT_TRUE(ok(saida)) << saida.toStdString() << bia.p.saida.toStdString();
  saida = ana.ler(QStringLiteral("tique"), {QStringLiteral("Oi"), QStringLiteral("Lida")});
  EXPECT_TRUE(ok(saida)) << saida.toStdString() << ana.p.saida.toStdString();

  saida = bia.ler(QStringLiteral("escrever"), {QStringLiteral("Tudo certo por aqui")});
  ASSERT_TRUE(ok(saida)) << saida.toStdString() << bia.p.saida.toStdString();
  saida = ana.ler(QStringLiteral("ver"), {QStringLiteral("Bia Lima"), QStringLiteral("Tudo certo por aqui")});
  EXPECT_TRUE(ok(saida)) << saida.toStdString() << ana.p.saida.toStdString();
  const QImage tela = capturarTela(QStringLiteral("salas_dois_programas.png"));
  EXPECT_FALSE(tela.isNull());
}
