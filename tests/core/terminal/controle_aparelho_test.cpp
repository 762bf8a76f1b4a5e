#include "core/terminal/controle_aparelho.h"

#include "data/base/espera.h"
#include "par_do_navegador.h"
#include "support/rodar.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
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

namespace {

// The runner's channel itself: the host beside the runner's Win32 tests
// (runner/windows/testes), under wine with the test window in front, is
// this service's native side, one JSON line each way. Those tests run this
// case (scripts/test) and name the host; elsewhere it is skipped.
class ControleAparelhoNoWine : public ::testing::Test {
protected:
  void SetUp() override {
    const QString hospedeiro = qEnvironmentVariable("VEXORA_HOSPEDEIRO_DO_CONTROLE");
    if (hospedeiro.isEmpty()) GTEST_SKIP() << "run by the runner's Win32 tests under wine";
    wine.setProcessChannelMode(QProcess::SeparateChannels);
    wine.start(QStringLiteral("wine"), {hospedeiro});
    // A cold wine takes its time to start.
    const QJsonObject pronto = rodar(resposta(120000));
    ASSERT_TRUE(pronto.value(QStringLiteral("pronto")).toBool()) << QJsonDocument(pronto).toJson().toStdString();
    controle.ladoNativo = [this](QString metodo, QVariant argumentos) -> QCoro::Task<QVariant> {
      // Named first: GCC 12 destroys twice what a co_await's argument builds.
      const QJsonObject pedido{{QStringLiteral("metodo"), metodo},
                               {QStringLiteral("argumentos"), QJsonValue::fromVariant(argumentos)}};
      const QJsonObject r = co_await pedir(pedido);
      if (r.contains(QStringLiteral("sem_metodo"))) throw ErroDoLadoNativo(QStringLiteral("sem ") + metodo);
      co_return r.value(QStringLiteral("resposta")).toVariant();
    };
  }
  void TearDown() override {
    if (wine.state() == QProcess::NotRunning) return;
    // The end of its input closes the window and ends the host.
    wine.closeWriteChannel();
    if (!esperarAte([&] { return wine.state() == QProcess::NotRunning; }, 30000)) wine.kill();
  }

  QCoro::Task<QJsonObject> pedir(QJsonObject pedido) {
    wine.write(QJsonDocument(pedido).toJson(QJsonDocument::Compact) + '\n');
    const QJsonObject r = co_await resposta(30000);
    co_return r;
  }
  // The host's next line that is a JSON object.
  QCoro::Task<QJsonObject> resposta(int ms) {
    const std::function<void(QObject *, Espera::Chegou)> ligar = [this](QObject *ctx, Espera::Chegou chegou) {
      QObject::connect(&wine, &QProcess::readyReadStandardOutput, ctx, chegou);
      QObject::connect(&wine, &QProcess::finished, ctx, chegou);
    };
    const std::function<bool()> pronto = [this] { return wine.canReadLine() || wine.state() == QProcess::NotRunning; };
    const QDeadlineTimer prazo(ms);
    for (;;) {
      while (wine.canReadLine()) {
        const QJsonDocument d = QJsonDocument::fromJson(wine.readLine());
        if (d.isObject()) co_return d.object();
      }
      if (wine.state() == QProcess::NotRunning || prazo.hasExpired())
        throw std::runtime_error("o hospedeiro não respondeu: " + wine.readAllStandardError().toStdString());
      Espera espera(&wine, int(prazo.remainingTime()), ligar, pronto);
      co_await espera;
    }
  }
  QStringList anotacoes() {
    QStringList r;
    for (const QJsonValue &v : rodar(pedir(QJsonObject{{QStringLiteral("anotacoes"), true}}))
                                   .value(QStringLiteral("linhas"))
                                   .toArray())
      r << v.toString();
    return r;
  }

  QProcess wine;
  ControleAparelho controle;
};

std::optional<QVariantMap> elementoComId(const QVariantList &elementos, const QString &id) {
  for (const QVariant &e : elementos)
    if (e.toMap().value(QStringLiteral("id")).toString() == id) return e.toMap();
  return std::nullopt;
}

} // namespace

TEST_F(ControleAparelhoNoWine, EstadoObservarEAgirCruzamOCanal) {
  const EstadoControleAparelho e = rodar(controle.estado());
  EXPECT_TRUE(e.ativo);
  EXPECT_EQ(e.plataforma, QStringLiteral("windows"));
  EXPECT_EQ(e.mensagem, QStringLiteral("UI Automation do Windows disponível. A porta do chat ainda decide cada uso."));

  const QVariantMap obs = rodar(controle.observar());
  EXPECT_EQ(obs.value(QStringLiteral("janela")), QStringLiteral("Janela de prova Vexora"));
  EXPECT_GT(obs.value(QStringLiteral("processo")).toLongLong(), 0);
  EXPECT_EQ(obs.value(QStringLiteral("truncado")), false);
  const QVariantList elementos = obs.value(QStringLiteral("elementos")).toList();
  for (const QVariant &el : elementos)
    for (const char *chave : {"texto", "tipo", "id", "x", "y", "largura", "altura", "acionavel", "focado", "protegido"})
      EXPECT_TRUE(el.toMap().contains(QString::fromLatin1(chave))) << chave;
  const std::optional<QVariantMap> botao = elementoComId(elementos, QStringLiteral("101"));
  ASSERT_TRUE(botao) << elementos.size();
  const QVariantMap enviar = *botao;
  EXPECT_EQ(enviar.value(QStringLiteral("texto")), QStringLiteral("Enviar"));
  EXPECT_EQ(enviar.value(QStringLiteral("acionavel")), true);
  const std::optional<QVariantMap> senha = elementoComId(elementos, QStringLiteral("103"));
  ASSERT_TRUE(senha);
  EXPECT_EQ(senha->value(QStringLiteral("texto")), QStringLiteral("[campo protegido]"));
  EXPECT_EQ(senha->value(QStringLiteral("protegido")), true);

  // A click on the button's centre; the action is the call's, not the
  // map's.
  const auto meio = [&](const char *a, const char *b) {
    return enviar.value(QString::fromLatin1(a)).toInt() + enviar.value(QString::fromLatin1(b)).toInt() / 2;
  };
  const QVariantMap feito = rodar(controle.agir(QStringLiteral("clicar"), {{QStringLiteral("acao"), QStringLiteral("voar")},
                                                                          {QStringLiteral("x"), meio("x", "largura")},
                                                                          {QStringLiteral("y"), meio("y", "altura")}}));
  EXPECT_EQ(feito.value(QStringLiteral("ok")), true) << feito.value(QStringLiteral("mensagem")).toString().toStdString();
  EXPECT_FALSE(feito.value(QStringLiteral("mensagem")).toString().isEmpty());
  const QDeadlineTimer prazo(10000);
  while (!anotacoes().contains(QStringLiteral("clique 101")) && !prazo.hasExpired())
    esperarAte([] { return false; }, 100);
  EXPECT_TRUE(anotacoes().contains(QStringLiteral("clique 101"))) << anotacoes().join(u'|').toStdString();

  // The runner's refusal is an answer, not a failure.
  const QVariantMap recusa = rodar(controle.agir(QStringLiteral("voar"), {}));
  EXPECT_EQ(recusa.value(QStringLiteral("ok")), false);
  EXPECT_FALSE(recusa.value(QStringLiteral("mensagem")).toString().isEmpty());
}
