#include "core/shell/deep_links.h"
#include "core/shell/host_web.h"
#include "support/rodar.h"

#include <QCoroTimer>
#include <QTest>
#include <gtest/gtest.h>

namespace {
const QString uuid = QStringLiteral("3f2b8c1e-9a4d-4e7b-8c2d-1a2b3c4d5e6f");
const QString web = QStringLiteral("https://") + QString::fromLatin1(hostWebDoServico);
const QString par = QStringLiteral("pair-0123456789abcdef0123456789abcdef");
QString pareamento(const QString &segmento, int tamanhoDoSegredo, const QString &conversa) {
  return QStringLiteral("vexora://executor/") + segmento + QStringLiteral("?secret=") +
         QString(tamanhoDoSegredo, QLatin1Char('s')) + QStringLiteral("&conversation=") + conversa;
}
} // namespace

TEST(LinksDeConversa, FormasAceitasERecusadas) {
  struct Caso {
    QString link;
    bool conversa;
  };
  const std::vector<Caso> casos{
      {QStringLiteral("vexora://conversa/") + uuid, true},
      {QStringLiteral("  VEXORA://Conversa/") + uuid.toUpper() + QStringLiteral("  "), true},
      {QStringLiteral("vexora://conversa/") + uuid + QStringLiteral("/mensagens"), true},
      {QStringLiteral("vexora://conversa/nao-e-uuid"), false},
      {QStringLiteral("vexora://conversa/3f2b8c1e-9a4d-9e7b-8c2d-1a2b3c4d5e6f"), false},
      {web + QStringLiteral("/c/") + uuid, true},
      {web + QStringLiteral("/c/") + uuid + QStringLiteral("/x"), false},
      {web + QStringLiteral("/d/") + uuid, false},
      {QStringLiteral("https://outro.exemplo/c/") + uuid, false},
      {QStringLiteral("http:// quebrado"), false},
  };
  for (const auto &c : casos)
    EXPECT_EQ(DeepLinks::conversaIdDoLink(c.link).has_value(), c.conversa) << c.link.toStdString();
}

TEST(LinksDePareamento, SegredoSegmentoEConversaSaoConferidos) {
  const auto ok = DeepLinks::pareamentoExecutorDoLink(pareamento(par, 32, uuid));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->pareamentoId, par);
  EXPECT_EQ(ok->conversationId, uuid);
  EXPECT_TRUE(DeepLinks::pareamentoExecutorDoLink(pareamento(par, 96, uuid)));
  EXPECT_FALSE(DeepLinks::pareamentoExecutorDoLink(pareamento(par, 31, uuid)));
  EXPECT_FALSE(DeepLinks::pareamentoExecutorDoLink(pareamento(par, 97, uuid)));
  EXPECT_FALSE(DeepLinks::pareamentoExecutorDoLink(pareamento(par.toUpper().replace("PAIR", "pair"), 40, uuid)));
  EXPECT_FALSE(DeepLinks::pareamentoExecutorDoLink(pareamento(par, 40, QStringLiteral("c1"))));
  EXPECT_TRUE(DeepLinks::ehLinkDeAtualizacao(QStringLiteral("Vexora://ATUALIZAR")));
}

namespace {
struct Registro {
  QStringList passos;
  bool confirmar = true;
  std::optional<DestinoDoAviso> destino;
  DeepLinks::Acoes acoes() {
    DeepLinks::Acoes a;
    a.abrirConversa = [this](QString id) -> QCoro::Task<bool> {
      passos << QStringLiteral("abrir ") + id.left(4);
      co_await QCoro::sleepFor(std::chrono::milliseconds(30));
      passos << QStringLiteral("aberta ") + id.left(4);
      co_return true;
    };
    a.aposAbrir = [this](bool ok) { passos << DeepLinks::textoAposAbrir(ok); };
    a.confirmarPareamento = [this](PareamentoExecutorDoLink p) -> QCoro::Task<bool> {
      passos << QStringLiteral("perguntou ") + p.conversationId.left(4);
      co_return confirmar;
    };
    a.aceitarPareamento = [this](PareamentoExecutorDoLink) -> QCoro::Task<bool> {
      passos << QStringLiteral("pareou");
      co_return true;
    };
    a.aposParear = [this](bool ok) { passos << DeepLinks::textoAposParear(ok); };
    a.abrirVersaoNova = [this] { passos << QStringLiteral("atualizacao"); };
    a.destinoDoLink = [this](QString) { return destino; };
    a.abrirLinkDoAviso = [this](QString) { passos << QStringLiteral("aviso"); };
    return a;
  }
};
} // namespace

TEST(DeepLinksFila, LinksSeguidosRodamUmDepoisDoOutro) {
  Registro r;
  CanalDeLinks canal;
  DeepLinks d;
  const QString outro = QStringLiteral("11111111-2222-4333-9444-555555555555");
  d.iniciar(r.acoes(),
            {QStringLiteral("--x"), QStringLiteral("vexora://atualizar"),
             QStringLiteral("vexora://conversa/") + uuid, QStringLiteral("vexora://conversa/") + outro},
            canal);
  canal.onDeepLink(QStringLiteral("vexora://conversa/") + outro);
  canal.onDeepLink(std::nullopt);
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.passos.size() >= 6; }, 20000));
  // Only the first conversation link of the arguments; the update link there
  // is not acted on; the forwarded one waits for the first to finish.
  EXPECT_EQ(r.passos, (QStringList{QStringLiteral("abrir 3f2b"), QStringLiteral("aberta 3f2b"),
                                   DeepLinks::textoAposAbrir(true), QStringLiteral("abrir 1111"),
                                   QStringLiteral("aberta 1111"), DeepLinks::textoAposAbrir(true)}));
  // A second start does nothing.
  d.iniciar(r.acoes(), {QStringLiteral("vexora://conversa/") + uuid}, canal);
  EXPECT_EQ(r.passos.size(), 6);
  // Forwarded, the update link opens the update page.
  canal.onDeepLink(QStringLiteral("vexora://atualizar"));
  EXPECT_EQ(r.passos.last(), QStringLiteral("atualizacao"));
}

TEST(DeepLinksFila, PareamentoSoComOSimDaPessoa) {
  for (const bool sim : {false, true}) {
    Registro r;
    r.confirmar = sim;
    CanalDeLinks canal;
    DeepLinks d;
    d.iniciar(r.acoes(), {}, canal);
    rodar(d.receber(pareamento(par, 40, uuid)));
    if (sim)
      EXPECT_EQ(r.passos, (QStringList{QStringLiteral("perguntou 3f2b"), QStringLiteral("pareou"),
                                       DeepLinks::textoAposParear(true)}));
    else
      EXPECT_EQ(r.passos, QStringList{QStringLiteral("perguntou 3f2b")});
  }
}

TEST(DeepLinksFila, DestinoDeAvisoComAbaVaiParaOAviso) {
  Registro r;
  CanalDeLinks canal;
  DeepLinks d;
  d.iniciar(r.acoes(), {}, canal);
  r.destino = DestinoDoAviso{TipoDeDestino::conversa, QStringLiteral("3f2b"), QStringLiteral("longa")};
  rodar(d.receber(QStringLiteral("vexora://conversa/") + uuid));
  EXPECT_EQ(r.passos, QStringList{QStringLiteral("aviso")});
  r.passos.clear();
  r.destino = DestinoDoAviso{TipoDeDestino::conversa, QStringLiteral("3f2b")};
  rodar(d.receber(QStringLiteral("vexora://conversa/") + uuid));
  EXPECT_EQ(r.passos.first(), QStringLiteral("abrir 3f2b"));
  r.passos.clear();
  r.destino.reset();
  rodar(d.receber(QStringLiteral("vexora://qualquer/coisa")));
  EXPECT_TRUE(r.passos.isEmpty());
}

TEST(CanalDeLinksTeste, LinksAntesDoHandlerEsperamPorEle) {
  CanalDeLinks canal;
  canal.onDeepLink(QStringLiteral("a"));
  canal.onDeepLink(QStringLiteral("b"));
  QStringList vistos;
  canal.instalar([&](std::optional<QString> l) { vistos << l.value_or(QString()); });
  EXPECT_EQ(vistos, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}
