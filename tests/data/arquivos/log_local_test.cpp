#include "data/arquivos/log_local.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class LogLocalTeste : public ComPastas {
protected:
  QString arquivo(const QString &nome = QStringLiteral("vexora.jsonl")) const {
    return QDir(LogLocal::pasta()).filePath(nome);
  }
  std::vector<Json> linhas(const QString &nome = QStringLiteral("vexora.jsonl")) const {
    QFile f(arquivo(nome));
    std::vector<Json> v;
    if (!f.open(QIODevice::ReadOnly)) return v;
    for (const QByteArray &l : f.readAll().split('\n'))
      if (!l.isEmpty()) v.push_back(*json::ler(l.toStdString()));
    return v;
  }
  static void encher(const QString &caminho, qint64 tamanho, char c = 'x') {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(tamanho, c));
  }
};

TEST_F(LogLocalTeste, PrimeiroEventoCriaPastasEUmaLinha) {
  LogLocal log;
  rodar(log.registrar(QStringLiteral("aplicativo_inicio"), QStringLiteral("aviso"),
                      Json{{"versao", "1.2"}, {"n", 3}, {"ok", true}, {"nada", nullptr}}));
  const auto v = linhas();
  ASSERT_EQ(v.size(), 1u);
  const Json &l = v[0];
  std::vector<std::string> chaves;
  for (auto it = l.begin(); it != l.end(); ++it) chaves.push_back(it.key());
  EXPECT_EQ(chaves, (std::vector<std::string>{"ts", "nivel", "evento", "pid", "dados"}));
  EXPECT_EQ(l["nivel"], "aviso");
  EXPECT_EQ(l["evento"], "aplicativo_inicio");
  EXPECT_EQ(l["pid"], QCoreApplication::applicationPid());
  EXPECT_EQ(json::texto(l["dados"]), std::string("{\"versao\":\"1.2\",\"n\":3,\"ok\":true,\"nada\":null}"));
  const QString ts = json::qs(l["ts"].get<std::string>());
  EXPECT_TRUE(QRegularExpression(
                  QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})?Z$"))
                  .match(ts)
                  .hasMatch())
      << ts.toStdString();
  const QDateTime quando = QDateTime::fromString(ts.left(23) + QLatin1Char('Z'), Qt::ISODateWithMs);
  EXPECT_LT(std::abs(quando.msecsTo(QDateTime::currentDateTimeUtc())), 60000);
}

TEST_F(LogLocalTeste, RodaSoAPartirDeQuatroMiB) {
  LogLocal log;
  QDir().mkpath(LogLocal::pasta());
  encher(arquivo(), LogLocal::tamanhoDeRotacao - 1);
  rodar(log.registrar(QStringLiteral("um")));
  EXPECT_FALSE(QFile::exists(arquivo(QStringLiteral("vexora.1.jsonl"))));
  EXPECT_GT(QFileInfo(arquivo()).size(), LogLocal::tamanhoDeRotacao);

  QFile::remove(arquivo());
  encher(arquivo(), LogLocal::tamanhoDeRotacao);
  rodar(log.registrar(QStringLiteral("dois")));
  EXPECT_EQ(QFileInfo(arquivo(QStringLiteral("vexora.1.jsonl"))).size(), LogLocal::tamanhoDeRotacao);
  const auto v = linhas();
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0]["evento"], "dois");
}

TEST_F(LogLocalTeste, RotacaoMantemCincoAntigos) {
  LogLocal log;
  QDir().mkpath(LogLocal::pasta());
  encher(arquivo(), LogLocal::tamanhoDeRotacao, '0');
  for (int n = 1; n <= 5; ++n) encher(arquivo(QStringLiteral("vexora.%1.jsonl").arg(n)), n, char('0' + n));
  rodar(log.registrar(QStringLiteral("depois")));
  auto conteudo = [&](int n) {
    QFile f(arquivo(QStringLiteral("vexora.%1.jsonl").arg(n)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  EXPECT_EQ(conteudo(1).size(), LogLocal::tamanhoDeRotacao);
  for (int n = 2; n <= 5; ++n) EXPECT_EQ(conteudo(n), QByteArray(n - 1, char('0' + n - 1))) << n;
  EXPECT_FALSE(QFile::exists(arquivo(QStringLiteral("vexora.6.jsonl"))));
  const QStringList todos = QDir(LogLocal::pasta()).entryList(QDir::Files);
  EXPECT_EQ(todos.size(), 6) << todos.join(QLatin1Char(' ')).toStdString();
}

TEST(LogLocalLimpeza, Tabela) {
  const std::vector<std::pair<QString, QString>> casos = {
      {QStringLiteral("Authorization: Bearer abc.def-123"), QStringLiteral("[segredo removido]")},
      {QStringLiteral("cabecalho authorization=xyz; resto"), QStringLiteral("cabecalho [segredo removido]; resto")},
      {QStringLiteral("usando bearer eyJhbGciOi.J9x== fim"), QStringLiteral("usando [segredo removido] fim")},
      {QStringLiteral("api_key=abc123"), QStringLiteral("api_key[removido]")},
      {QStringLiteral("API-KEY: zzz, outro"), QStringLiteral("API-KEY[removido], outro")},
      {QStringLiteral("senha = hunter2"), QStringLiteral("senha[removido]")},
      {QStringLiteral("{\"api_key\": \"s3cr3t\", \"modelo\": \"x\"}"),
       QStringLiteral("{\"api_key\": \"[removido]\", \"modelo\": \"x\"}")},
      {QStringLiteral("{\"password\":\"a b\\\"c\"}"), QStringLiteral("{\"password\":\"[removido]\"}")},
      {QStringLiteral("{\"access_token\": 12345}"), QStringLiteral("{\"access_token\": \"[removido]\"}")},
      {QStringLiteral("https://ana:pw%40x@host.com/p"), QStringLiteral("https://ana:[removido]host.com/p")},
      {QStringLiteral("chave sk-ant-api03-AbCdEfGhIjKlMnOp no texto"),
       QStringLiteral("chave [segredo removido] no texto")},
      {QStringLiteral("sk-proj-0123456789abcdefXYZ"), QStringLiteral("[segredo removido]")},
      {QStringLiteral("AIzaSyA1234567890abcdefghijklmnopqrstu"), QStringLiteral("[segredo removido]")},
      {QStringLiteral("ghp_0123456789abcdefghijABCDEFGHIJ"), QStringLiteral("[segredo removido]")},
      {QStringLiteral("slack xoxb-1234567890-abcdef"), QStringLiteral("slack [segredo removido]")},
      {QStringLiteral("a\n-----BEGIN RSA PRIVATE KEY-----\nMIIE\nabc\n-----END RSA PRIVATE KEY-----\nb"),
       QStringLiteral("a\n[segredo removido]\nb")},
      {QStringLiteral("x -----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXk"),
       QStringLiteral("x [segredo removido]")},
      {QStringLiteral("task-force-without-any-key-here"), QStringLiteral("task-force-without-any-key-here")},
      {QStringLiteral("texto comum, nada a remover"), QStringLiteral("texto comum, nada a remover")},
  };
  for (const auto &[entrada, saida] : casos)
    EXPECT_EQ(LogLocal::limpar(entrada), saida) << entrada.toStdString();
}

TEST(LogLocalLimpeza, CorteEmQuatroMilNaFronteiraDeCaractere) {
  EXPECT_EQ(LogLocal::limpar(QString(5000, QLatin1Char('a'))),
            QString(4000, QLatin1Char('a')) + QStringLiteral("…"));
  EXPECT_EQ(LogLocal::limpar(QString(4000, QLatin1Char('a'))), QString(4000, QLatin1Char('a')));
  const QString par = QString::fromUcs4(U"😀");
  const QString s = QString(3999, QLatin1Char('a')) + par + QStringLiteral("zz");
  EXPECT_EQ(LogLocal::limpar(s), QString(3999, QLatin1Char('a')) + QStringLiteral("…"));
}

TEST_F(LogLocalTeste, LimpaEventoEValoresMesmoAninhados) {
  LogLocal log;
  Json dados;
  dados["cabecalho"] = "Authorization: Bearer abc";
  dados["url"] = "https://u:p@h";
  dados["grande"] = std::string(5000, 'z');
  dados["numero"] = 12345678901234;
  dados["lista"] = Json::array({"token=abc", 7});
  dados["obj"] = Json{{"x", "password: pw"}};
  rodar(log.registrar(QStringLiteral("falhou token: abc"), QStringLiteral("erro"), dados));
  const auto v = linhas();
  ASSERT_EQ(v.size(), 1u);
  const Json &d = v[0]["dados"];
  EXPECT_EQ(v[0]["evento"], "falhou token[removido]");
  EXPECT_EQ(d["cabecalho"], "[segredo removido]");
  EXPECT_EQ(d["url"], "https://u:[removido]h");
  EXPECT_EQ(d["grande"], std::string(4000, 'z') + "…");
  EXPECT_EQ(d["numero"], 12345678901234);
  EXPECT_EQ(json::texto(d["lista"]), std::string("[\"token[removido]\",7]"));
  EXPECT_EQ(d["obj"]["x"], "password[removido]");
}

TEST_F(LogLocalTeste, OrdemDasChamadasSemEsperar) {
  LogLocal log;
  for (int i = 0; i < 200; ++i)
    log.registrar(QStringLiteral("e%1").arg(i), QStringLiteral("info"), Json{{"i", i}});
  log.esvaziar();
  QCoreApplication::processEvents();
  const auto v = linhas();
  ASSERT_EQ(v.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(v[size_t(i)]["dados"]["i"], i);
}

TEST_F(LogLocalTeste, PastaImpossivelPerdeALinhaSemFalhar) {
  // A file where the folder should be: the line is dropped, nothing throws,
  // and the next call with a usable folder works.
  encher(suporte(QStringLiteral("logs")), 3);
  LogLocal log;
  rodar(log.registrar(QStringLiteral("perdida")));
  QFile::remove(suporte(QStringLiteral("logs")));
  rodar(log.registrar(QStringLiteral("gravada")));
  const auto v = linhas();
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0]["evento"], "gravada");
}

} // namespace
