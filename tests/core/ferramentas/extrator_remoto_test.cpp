// Server-side reading of an attachment against the service stand-in: each
// reason, the request's shape, and no request without an account key.

#include "core/ferramentas/extrator_remoto.h"
#include "support/rodar.h"
#include "tools/servico/servico_falso.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

ProviderProfile casa(const QString &base) {
  ProviderProfile p;
  p.id = QStringLiteral("vexora");
  p.baseUrl = base;
  return p;
}

} // namespace

TEST(ExtratorRemoto, MotivosEPedidoAoServico) {
  ServicoFalso servico;
  ASSERT_NE(servico.ouvir(), 0);
  const QString base = servico.baseUrl() + QStringLiteral("/v1//");
  const QByteArray pdf("%PDF-1.4 digitalizado");

  const LeituraDoc lida = rodar(ExtratorRemoto::lerCom(casa(base), QStringLiteral(" chave-da-conta "), pdf,
                                                       QStringLiteral("nota.pdf")));
  EXPECT_TRUE(lida.ok());
  EXPECT_EQ(lida.texto, QStringLiteral("texto lido"));
  ASSERT_EQ(servico.extracoes().size(), 1);
  const ServicoFalso::Relato pedido = servico.extracoes().first();
  EXPECT_EQ(pedido.caminho, QStringLiteral("/v1/qb/extrair"));
  EXPECT_EQ(pedido.autorizacao, "Bearer chave-da-conta");
  EXPECT_EQ(pedido.tipoDeConteudo, "application/json");
  const QJsonObject corpo = QJsonDocument::fromJson(pedido.corpo).object();
  EXPECT_EQ(corpo.value(QStringLiteral("nome")).toString(), QStringLiteral("nota.pdf"));
  EXPECT_EQ(QByteArray::fromBase64(corpo.value(QStringLiteral("arquivo")).toString().toLatin1()), pdf);

  struct Caso {
    int status;
    QByteArray resposta;
    QString motivo;
  };
  const Caso casos[] = {
      {403, "{}", ExtratorRemoto::kSemAcesso},
      {401, "{}", ExtratorRemoto::kSemAcesso},
      {500, "{}", ExtratorRemoto::kNaoLeu},
      {200, R"({"ok":true,"texto":"  \n "})", ExtratorRemoto::kSemTexto},
      {200, R"({"ok":false,"texto":"x"})", ExtratorRemoto::kSemTexto},
      {200, "não é json", ExtratorRemoto::kSemConversa},
  };
  for (const Caso &c : casos) {
    servico.statusDaExtracao = c.status;
    servico.respostaDaExtracao = c.resposta;
    const LeituraDoc r = rodar(ExtratorRemoto::lerCom(casa(base), QStringLiteral("k"), pdf, QStringLiteral("a.pdf")));
    EXPECT_EQ(r.motivo, std::optional<QString>(c.motivo)) << c.status;
    EXPECT_TRUE(r.texto.isEmpty());
  }

  // Signed out, or no key, or a plain-http service on another computer:
  // nothing is sent.
  const int antes = int(servico.extracoes().size());
  EXPECT_EQ(rodar(ExtratorRemoto::lerCom(std::nullopt, QStringLiteral("k"), pdf, QStringLiteral("a.pdf"))).motivo,
            std::optional<QString>(ExtratorRemoto::kSemConta));
  EXPECT_EQ(rodar(ExtratorRemoto::lerCom(casa(base), QStringLiteral(" "), pdf, QStringLiteral("a.pdf"))).motivo,
            std::optional<QString>(ExtratorRemoto::kSemConta));
  EXPECT_EQ(rodar(ExtratorRemoto::lerCom(casa(QStringLiteral("http://servico.exemplo.com/v1")), QStringLiteral("k"), pdf,
                                         QStringLiteral("a.pdf")))
                .motivo,
            std::optional<QString>(ExtratorRemoto::kSemConversa));
  EXPECT_EQ(servico.extracoes().size(), antes);

  // Nobody listening.
  EXPECT_EQ(rodar(ExtratorRemoto::lerCom(casa(QStringLiteral("http://127.0.0.1:1/v1")), QStringLiteral("k"), pdf,
                                         QStringLiteral("a.pdf")))
                .motivo,
            std::optional<QString>(ExtratorRemoto::kSemConversa));
}
