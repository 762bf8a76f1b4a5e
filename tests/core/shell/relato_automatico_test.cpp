/*
 * Checks how problem reports are reduced, addressed, counted and sent. The first tests call the
 * static helpers of RelatoAutomatico directly, with no network. The fixture then points a reporter
 * at a local HTTP service, so a call to contar can be followed through to the request that
 * arrives. Sending is asynchronous: the provider is asked through a coroutine and the end of a
 * send is a signal, so a test waits before it reads the received reports, while enviados can be
 * read at once.
 */
#include "core/shell/relato_automatico.h"
#include "data/base/json.h"
#include "support/rodar.h"
#include "tools/servico/servico_falso.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(RelatoAutomaticoTeste, AssinaturaIgnoraNumerosIdsEHashes) {
  const QString a = RelatoAutomatico::assinatura(
      QStringLiteral("crash"), QStringLiteral("processo"),
      RelatoAutomatico::apenasNossoEcossistema(QStringLiteral("falhou a conversa 3f2b8c1e-9a4d na linha 42")));
  // The two texts differ in the id and in the number, 42 against 7. Equal signatures therefore
  // mean that both were reduced to one text first.
  const QString b = RelatoAutomatico::assinatura(
      QStringLiteral("crash"), QStringLiteral("processo"),
      RelatoAutomatico::apenasNossoEcossistema(QStringLiteral("falhou a conversa 77aa00ff-1b2c na linha 7")));
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.size(), 16);
  // The kind takes part in the signature: the place is the same and the text already has # for the
  // id and the number, yet "rede" gives another value than "crash".
  EXPECT_NE(a, RelatoAutomatico::assinatura(QStringLiteral("rede"), QStringLiteral("processo"),
                                            QStringLiteral("falhou a conversa # na linha #")));
}

TEST(RelatoAutomaticoTeste, ResumoSemCaminhosNemConteudo) {
  // The folders and the file name go, but the extension stays inside the mark, so the report still
  // says what type of file was involved.
  EXPECT_EQ(RelatoAutomatico::apenasNossoEcossistema(QStringLiteral("não abri C:\\Users\\ana\\Relatorio.docx agora")),
            QStringLiteral("não abri <caminho.docx> agora"));
  // Here the ending .backup123 disappears with the path, unlike .docx above: an extension is not
  // carried over unconditionally.
  EXPECT_EQ(RelatoAutomatico::apenasNossoEcossistema(QStringLiteral("em /home/ana/dados.backup123 ok")),
            QStringLiteral("em <caminho> ok"));
  // Four lines go in and two come out. The line of carets is dropped together with the line before
  // it, and the long quoted text on the last line becomes <conteudo>.
  EXPECT_EQ(RelatoAutomatico::apenasNossoEcossistema(
                QStringLiteral("linha boa\nlinha ruim\n   ^^^^\nfim 'um texto longo que a pessoa escreveu aqui'")),
            QStringLiteral("linha boa\nfim <conteudo>"));
}

TEST(RelatoAutomaticoTeste, EnderecoComOuSemV1) {
  const QString esperado = QStringLiteral("https://api.exemplo/base/v1/qb/relato-automatico");
  EXPECT_EQ(RelatoAutomatico::urlDoRelato(QStringLiteral("https://api.exemplo/base/v1/")).toString(), esperado);
  EXPECT_EQ(RelatoAutomatico::urlDoRelato(QStringLiteral("https://api.exemplo/base/v1")).toString(), esperado);
  // Text that is no address gives an empty URL, which a caller can test for.
  EXPECT_TRUE(RelatoAutomatico::urlDoRelato(QStringLiteral("nada")).isEmpty());
}

TEST(RelatoAutomaticoTeste, RuidoDeTesteNaoConta) {
  RelatoAutomatico r;
  // The category comes with spaces around it, so recognising it has to tolerate them. In the next
  // call the category is ordinary and the message itself marks the noise.
  r.contar(QStringLiteral("x"), {}, QStringLiteral(" QtTest "));
  r.contar(QStringLiteral("a value was changed by the test"), {}, QStringLiteral("ui"));
  EXPECT_EQ(r.enviados(), 0);
}

namespace {
class RelatoComServico : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_GT(servico.ouvir(), 0);
    // The lambda reads chave when it is called, not when it is set, so a test can clear the key
    // after SetUp.
    r.provedor = [this]() -> QCoro::Task<std::optional<RelatoAutomatico::Provedor>> {
      co_return RelatoAutomatico::Provedor{servico.baseUrl() + QStringLiteral("/v1/"), chave};
    };
    r.versao = [] { return QStringLiteral("1.2.3+45"); };
  }
  // Waits until n reports have arrived or three seconds pass without a finished send. A timeout is
  // not a failure here, so callers check the count themselves.
  void esperarRelatos(int n) {
    QSignalSpy spy(&r, &RelatoAutomatico::terminouEnvio);
    while (servico.relatos().size() < n && spy.wait(3000)) {
    }
  }
  ServicoFalso servico;
  // Declared after servico, so it is destroyed while the service it posts to still exists.
  RelatoAutomatico r;
  QString chave = QStringLiteral("chave-secreta");
};
} // namespace

TEST_F(RelatoComServico, EnviaUmRelatoPorAssinaturaComAChaveDaPessoa) {
  r.contar(QString(201, QLatin1Char('x')), QStringLiteral("#0 vexora::main (app.cpp:10)\n#1 lixo"),
           QStringLiteral("processo"));
  // This call has no stack and is still taken as a repeat, so the stack is no part of the
  // signature.
  r.contar(QString(201, QLatin1Char('x')), {}, QStringLiteral("processo"));  // same signature
  esperarRelatos(1);
  ASSERT_EQ(servico.relatos().size(), 1);
  const auto rel = servico.relatos()[0];
  EXPECT_EQ(rel.caminho, QStringLiteral("/v1/qb/relato-automatico"));
  EXPECT_EQ(rel.autorizacao, QByteArray("Bearer chave-secreta"));
  EXPECT_EQ(rel.tipoDeConteudo, QByteArray("application/json"));
  const Json corpo = json::ler(QString::fromUtf8(rel.corpo).toStdString()).value();
  std::vector<std::string> chaves;
  for (const auto &[k, v] : corpo.items()) chaves.push_back(k);
  // The comparison covers the order as well as the names, so a new, missing or moved field fails
  // here.
  EXPECT_EQ(chaves, (std::vector<std::string>{"tipo", "resumo", "onde", "versao", "plataforma", "pilha"}));
  // 201 characters were given and 200 arrive: the summary is cut, not refused.
  EXPECT_EQ(corpo["resumo"].get<std::string>(), std::string(200, 'x'));
  EXPECT_EQ(corpo["versao"], "1.2.3+45");
  // The frame from the program's own namespace stays and "#1 lixo" is removed.
  EXPECT_EQ(corpo["pilha"], "#0 vexora::main (app.cpp:10)");
}

TEST_F(RelatoComServico, NoMaximoOitoPorExecucao) {
  // Letters a to i make nine different signatures. Digits would not do, since numbers are ignored
  // when the signature is made.
  for (int i = 0; i < 9; ++i) r.contar(QStringLiteral("problema ") + QChar(u'a' + i), {}, QStringLiteral("x"));
  EXPECT_EQ(r.enviados(), 8);
  esperarRelatos(8);
  EXPECT_EQ(servico.relatos().size(), 8);
}

TEST_F(RelatoComServico, SemContaSemChaveOuSobTesteNadaSai) {
  chave.clear();
  r.contar(QStringLiteral("um"), {}, QStringLiteral("x"));
  r.provedor = []() -> QCoro::Task<std::optional<RelatoAutomatico::Provedor>> { co_return std::nullopt; };
  r.contar(QStringLiteral("dois"), {}, QStringLiteral("x"));
  r.provedor = [this]() -> QCoro::Task<std::optional<RelatoAutomatico::Provedor>> {
    co_return RelatoAutomatico::Provedor{servico.baseUrl(), QStringLiteral("k")};
  };
  // The provider is complete again by now, so this hook is what stops the third report.
  r.rodandoSobTeste = [] { return true; };
  r.contar(QStringLiteral("tres"), {}, QStringLiteral("x"));
  // Each of these stops before any request is made.
  EXPECT_EQ(r.enviados(), 3);
  EXPECT_TRUE(servico.relatos().isEmpty());
}

TEST_F(RelatoComServico, SegredoNoResumoNaoSaiDoComputador) {
  const QString chaveVazada = QStringLiteral("sk-abcdefghijklmnop0123456789");
  r.contar(QStringLiteral("falhou com api_key=") + chaveVazada, {}, QStringLiteral("processo"));
  esperarRelatos(1);
  ASSERT_EQ(servico.relatos().size(), 1);
  // The raw body is searched, which covers all its fields. The report itself still goes out,
  // without the key.
  EXPECT_FALSE(servico.relatos()[0].corpo.contains(chaveVazada.toUtf8()));
}
