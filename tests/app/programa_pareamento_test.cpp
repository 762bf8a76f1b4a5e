// An executor pairing link in the shipped program signed into the account
// stand-in run as its own process: the person answers the question with the
// keyboard, and the stand-in's mailbox, checking the account's own key,
// sees the pairing accepted and the device register again.
#include "conta_no_aparelho.h"

namespace {

const QString kPareamento = QStringLiteral("pair-0123456789abcdef0123456789abcdef");
const QString kSegredo = QStringLiteral("s3gr3do-do-painel-0123456789abcdef0123");
const QString kConversa = QStringLiteral("8f14e45f-ceea-467a-9575-4c3b1d9e0a11");

class PareamentoNoAparelho : public ContaNoAparelho {
protected:
  // A second launch with the link, which hands it to the running program.
  void lancarCom(const QString &link) {
    Programa outra(raiz.path(), aoLadoDoTeste(VEXORA_PROGRAMA));
    outra.iniciar({link});
    ASSERT_TRUE(outra.processo().waitForFinished(15000)) << outra.saida.toStdString();
    EXPECT_EQ(outra.processo().exitCode(), 0) << outra.saida.toStdString();
  }
  static QString responder(BarramentoAcessivel &a11y, Programa &p, const QString &passo) {
    return a11y.rodarScript(aoLadoDoTeste(VEXORA_LEITOR_PAREAMENTO),
                            {passo, QString::number(p.processo().processId())}, 60000);
  }
};

} // namespace

// Escape declines the first link: nothing reaches the mailbox. "Autorizar"
// on the second: the mailbox accepts it for the account's key, the channel
// polls it with the pairing's secret, and after the link's conversation is
// looked up the device registers its session again.
TEST_F(PareamentoNoAparelho, LinkConfirmadoEAceitoPelaCaixaEOAparelhoRegistraDeNovo) {
  ServicoLocal servico(raiz.filePath(QStringLiteral("servico")),
                       {QStringLiteral("--porta"), QStringLiteral("0"), QStringLiteral("--conta"),
                        kEmail + u':' + kSenha + QStringLiteral(":Ana"), QStringLiteral("--pareamento"),
                        kEmail + u':' + kPareamento + u':' + kSegredo});
  const QString base = servico.base();
  ASSERT_FALSE(base.isEmpty()) << servico.console.toStdString();
  EXPECT_FALSE(servico.console.contains(kSegredo));
  BarramentoAcessivel a11y;
  ASSERT_TRUE(a11y.pronto);
  ASSERT_TRUE(a11y.abrirCofre(raiz.filePath(QStringLiteral("cofre"))));
  auto p = abrir(raiz.path(), a11y, base);
  ASSERT_TRUE(p);
  QString lido = ler(a11y, *p, {QStringLiteral("entrar"), kEmail, kSenha, QStringLiteral("Ana")});
  ASSERT_TRUE(lido.contains(QStringLiteral("entrar: ok"))) << lido.toStdString() << p->saida.toStdString();
  const QString sessao = QStringLiteral("POST /v1/qb/sessoes 200");
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico.console.contains(sessao); }, 30000)) << servico.console.toStdString();

  const QString link = QStringLiteral("vexora://executor/") + kPareamento + QStringLiteral("?secret=") + kSegredo +
                       QStringLiteral("&conversation=") + kConversa;
  lancarCom(link);
  lido = responder(a11y, *p, QStringLiteral("recusar"));
  EXPECT_TRUE(lido.contains(QStringLiteral("recusar: ok"))) << lido.toStdString() << p->saida.toStdString();
  EXPECT_TRUE(p->esperar(QStringLiteral("[links] pareamento recusado pela pessoa"), 10000)) << p->saida.toStdString();
  EXPECT_FALSE(servico.console.contains(QStringLiteral("executor-pairings"))) << servico.console.toStdString();

  lancarCom(link);
  lido = responder(a11y, *p, QStringLiteral("autorizar"));
  EXPECT_TRUE(lido.contains(QStringLiteral("autorizar: ok"))) << lido.toStdString() << p->saida.toStdString()
                                                             << servico.console.toStdString();
  const QString aceite = QStringLiteral("POST /v1/qb/executor-pairings/") + kPareamento + QStringLiteral("/accept 200");
  const QString busca = QStringLiteral("GET /v1/qb/conversations/") + kConversa;
  const QString consulta = QStringLiteral("GET /v1/qb/executor-pairings/") + kPareamento + QStringLiteral("/tasks 200");
  // Accepted, then the link's conversation sought, then the session again.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const qsizetype a = servico.console.indexOf(aceite);
    const qsizetype b = a < 0 ? -1 : servico.console.indexOf(busca, a);
    return b >= 0 && servico.console.indexOf(sessao, b) >= 0 && servico.console.contains(consulta);
  }, 30000)) << servico.console.toStdString() << p->saida.toStdString();
  EXPECT_FALSE(servico.console.contains(QStringLiteral("executor-pairings/") + kPareamento + QStringLiteral("/tasks 403")))
      << servico.console.toStdString();
  EXPECT_FALSE(p->saida.contains(kSegredo));
  EXPECT_FALSE(capturarTela(QStringLiteral("pareamento_autorizado.png")).isNull());
  fechar(p);
}
