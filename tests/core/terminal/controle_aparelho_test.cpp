#include "core/terminal/controle_aparelho.h"

#include "support/rodar.h"

#include <gtest/gtest.h>

namespace {

struct Chamada {
  QString metodo;
  QVariant argumentos;
};

} // namespace

TEST(ControleAparelho, SemLadoNativoOEstadoDizENadaMaisAnda) {
  ControleAparelho c;
  const EstadoControleAparelho e = rodar(c.estado());
  EXPECT_FALSE(e.ativo);
  EXPECT_EQ(e.plataforma, QStringLiteral("indisponível"));
  EXPECT_EQ(e.mensagem, QStringLiteral("A integração nativa não foi carregada."));
  for (auto tarefa : {std::function<void()>([&] { rodar(c.observar()); }),
                      std::function<void()>([&] { rodar(c.agir(QStringLiteral("clicar"), {})); })}) {
    try {
      tarefa();
      ADD_FAILURE();
    } catch (const std::exception &x) {
      EXPECT_STREQ(x.what(), "A integração nativa de controle não foi carregada.");
    }
  }
  EXPECT_FALSE(c.abrirConfiguracao());
}

TEST(ControleAparelho, MapasDoCanalChavesEmTextoEAcaoDoPedido) {
  ControleAparelho c;
  QList<Chamada> chamadas;
  QVariant proxima;
  c.ladoNativo = [&](QString metodo, QVariant args) -> QCoro::Task<QVariant> {
    chamadas << Chamada{metodo, args};
    co_return proxima;
  };
  // "estado" answered with nothing.
  EstadoControleAparelho e = rodar(c.estado());
  EXPECT_FALSE(e.ativo);
  EXPECT_TRUE(e.plataforma.isEmpty() && e.mensagem.isEmpty());
  proxima = QVariantMap{{QStringLiteral("ativo"), true}, {QStringLiteral("plataforma"), QStringLiteral("windows")},
                        {QStringLiteral("mensagem"), QStringLiteral("ok")}, {QStringLiteral("suportado"), true}};
  e = rodar(c.estado());
  EXPECT_TRUE(e.ativo);
  EXPECT_EQ(e.plataforma, QStringLiteral("windows"));
  proxima = QVariantMap{{QStringLiteral("ativo"), QStringLiteral("true")}};
  EXPECT_FALSE(rodar(c.estado()).ativo) << "only the boolean true";

  // Integer keys come back as their decimal text.
  proxima = QVariant::fromValue(QMap<int, QVariant>{{7, QStringLiteral("sete")}, {-1, 2}});
  const QVariantMap obs = rodar(c.observar());
  EXPECT_EQ(obs.value(QStringLiteral("7")), QStringLiteral("sete"));
  EXPECT_EQ(obs.value(QStringLiteral("-1")).toInt(), 2);
  proxima = QVariant::fromValue(QHash<qlonglong, QVariant>{{42, true}});
  EXPECT_EQ(rodar(c.observar()).value(QStringLiteral("42")), true);
  proxima = QVariant();
  EXPECT_TRUE(rodar(c.observar()).isEmpty());

  proxima = QVariantMap{{QStringLiteral("ok"), true}};
  rodar(c.agir(QStringLiteral("clicar"), {{QStringLiteral("acao"), QStringLiteral("apagar_tudo")}, {QStringLiteral("x"), 3}}));
  const QVariantMap enviado = chamadas.last().argumentos.toMap();
  EXPECT_EQ(chamadas.last().metodo, QStringLiteral("agir"));
  EXPECT_EQ(enviado.value(QStringLiteral("acao")), QStringLiteral("clicar"));
  EXPECT_EQ(enviado.value(QStringLiteral("x")), 3);
  const qsizetype antes = chamadas.size();
  EXPECT_FALSE(c.abrirConfiguracao());
  EXPECT_EQ(chamadas.size(), antes) << "nothing crosses the channel";
}

TEST(ControleAparelho, ErroDoLadoNativoComOuSemMensagem) {
  ControleAparelho c;
  std::optional<QString> mensagem;
  c.ladoNativo = [&](QString, QVariant) -> QCoro::Task<QVariant> {
    throw ErroDoLadoNativo(mensagem);
    co_return QVariant();
  };
  EstadoControleAparelho e = rodar(c.estado());
  EXPECT_EQ(e.plataforma, QStringLiteral("windows"));
  EXPECT_EQ(e.mensagem, QStringLiteral("Não foi possível consultar a integração."));
  const auto falha = [](const std::function<void()> &f) {
    try {
      f();
    } catch (const std::exception &x) {
      return QString::fromUtf8(x.what());
    }
    return QString();
  };
  EXPECT_EQ(falha([&] { rodar(c.observar()); }), QStringLiteral("Controle do aparelho indisponível."));
  EXPECT_EQ(falha([&] { rodar(c.agir(QStringLiteral("tecla"), {})); }), QStringLiteral("A ação foi recusada pelo aparelho."));
  mensagem = QStringLiteral("UI Automation falhou");
  EXPECT_EQ(rodar(c.estado()).mensagem, *mensagem);
  EXPECT_EQ(falha([&] { rodar(c.observar()); }), *mensagem);
  EXPECT_EQ(falha([&] { rodar(c.agir(QStringLiteral("tecla"), {})); }), *mensagem);
}
