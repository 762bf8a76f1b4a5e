#include "core/shell/relato_automatico.h"
#include "data/arquivos/log_local.h"
#include "data/base/console.h"
#include "llm/llm_exception.h"
#include "support/rodar.h"
#include "tools/servico/servico_falso.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// True when a run of 8 characters of `chave` shows up in `texto` that the
// text around the key (`molde`) does not hold by itself.
bool vazaParte(const QString &texto, const QString &chave, const QString &molde) {
  for (qsizetype i = 0; i + 8 <= chave.size(); ++i) {
    const QStringView parte = QStringView(chave).mid(i, 8);
    if (texto.contains(parte) && !molde.contains(parte)) return true;
  }
  return false;
}

QString chaveDe(const QString &prefixo, int n) {
  QString k = prefixo;
  const QString letras = QStringLiteral("aB3dE6gH9jK2mN5pQ8sT1vW4yZ7");
  for (int i = 0; i < n; ++i) k += letras.at((i * 7 + 3) % letras.size());
  return k;
}

// A vendor's error body that quotes the key back after `antes` characters of
// text.
QString corpoDeErro(const QString &frase, qsizetype antes) {
  const QString recheio = QStringLiteral("palavra ").repeated(antes / 8 + 1).left(antes);
  return QStringLiteral(R"({"error":{"message":")") + recheio + frase +
         QStringLiteral(R"(","type":"invalid_request_error","code":"invalid_api_key"}})");
}

} // namespace

// Wherever the key sits in a long error body, no fragment of it reaches the
// error text, the local log or the console.
TEST(ChaveCitadaDeVolta, NuncaApareceNemEmParteNoErroNoLogOuNoConsole) {
  QTemporaryDir pasta;
  ASSERT_TRUE(pasta.isValid());
  LogLocal log(pasta.path());
  console::Captura console;
  const std::pair<QString, QString> casos[] = {
      {chaveDe(QStringLiteral("sk-proj-"), 120),
       QStringLiteral("Incorrect API key provided: %1. You can find your API key at https://platform.openai.com/account/api-keys.")},
      {chaveDe(QString(), 48), QStringLiteral("Incorrect API key provided: %1. Check it.")},
      {chaveDe(QString(), 40), QStringLiteral("invalid x-api-key: '%1' for this workspace")},
  };
  int linhas = 0;
  for (const auto &[chave, frase] : casos) {
    for (qsizetype antes = 0; antes < 1200; antes += (antes > 250 && antes < 450) ? 1 : 37) {
      const QString corpo = corpoDeErro(frase.arg(chave), antes);
      const QString molde = corpoDeErro(frase.arg(QString()), antes);
      const LlmException e = LlmException::http(401, corpo);
      ASSERT_FALSE(vazaParte(e.mensagem, chave, molde)) << antes << ": " << e.mensagem.toStdString();
      log.registrar(QStringLiteral("geracao_falhou"), QStringLiteral("erro"),
                    Json{{"erro", json::u8(e.mensagem)}, {"corpo", json::u8(corpo)}});
      console::escrever(QStringLiteral("geracao"), corpo);
      ++linhas;
    }
  }
  log.esvaziar();
  QFile f(QDir(pasta.path()).filePath(QStringLiteral("vexora.jsonl")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString gravado = QString::fromUtf8(f.readAll());
  EXPECT_EQ(gravado.count(QLatin1Char('\n')), linhas);
  const QString escrito = console.linhas().join(QLatin1Char('\n'));
  EXPECT_EQ(console.linhas().size(), linhas);
  for (const auto &[chave, frase] : casos) {
    EXPECT_FALSE(vazaParte(gravado, chave, frase.arg(QString())));
    EXPECT_FALSE(vazaParte(escrito, chave, frase.arg(QString())));
  }
}

TEST(ChaveCitadaDeVolta, NuncaSaiNumRelatoAutomatico) {
  ServicoFalso servico;
  ASSERT_GT(servico.ouvir(), 0);
  RelatoAutomatico r;
  r.provedor = [&]() -> QCoro::Task<std::optional<RelatoAutomatico::Provedor>> {
    co_return RelatoAutomatico::Provedor{servico.baseUrl(), QStringLiteral("chave-da-pessoa")};
  };
  r.versao = [] { return QStringLiteral("1+1"); };
  const QString chave = chaveDe(QStringLiteral("sk-ant-api03-"), 90);
  // Around the 200-character cut of the summary, and across the path rule.
  const qsizetype posicoes[] = {150, 170, 185, 190, 195, 199};
  for (qsizetype antes : posicoes)
    r.contar(QStringLiteral("x").repeated(antes) + QStringLiteral(" key=") + chave + QStringLiteral("/fim ") +
                 QString::number(antes),
             QStringLiteral("#0 vexora (app.cpp:1) Authorization: Bearer ") + chave, QStringLiteral("processo"));
  QSignalSpy fim(&r, &RelatoAutomatico::terminouEnvio);
  while (servico.relatos().size() < 6 && fim.wait(5000)) {
  }
  ASSERT_EQ(servico.relatos().size(), 6);
  for (const auto &rel : servico.relatos())
    EXPECT_FALSE(vazaParte(QString::fromUtf8(rel.corpo), chave, QString())) << rel.corpo.toStdString();
}
