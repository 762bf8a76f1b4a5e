// Push on the account: the long missions' watcher, and the state's wiring of
// the push service through a real account stand-in.
#include "com_estado.h"
#include "core/conversa/vigia_de_tarefas_longas.h"
#include "data/base/erros.h"
#include "sync/push.h"
#include "tools/servico/servico_da_conta.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {

const QString kUuid = QStringLiteral("3f2b8c1e-9a4d-4e7b-8c2d-1a2b3c4d5e6f");

MissaoDoAviso missao(const QString &id, const QString &estado, const QString &conversa = kUuid) {
  return MissaoDoAviso{id, conversa, QStringLiteral("Refatorar"), {}, 1, estado};
}

} // namespace

TEST(VigiaDeTarefasLongas, SoAMudancaDeEstadoVistaDepoisDaPrimeiraConferencia) {
  QList<MissaoDoAviso> lista{missao(QStringLiteral("a"), QStringLiteral("pausada"))};
  QStringList chaves;
  VigiaDeTarefasLongas v([&] { return lista; }, [&](EventoDeTarefaLonga e) { chaves << e.chave; },
                         [](QString) { return QStringLiteral("Título"); });
  v.conferir();  // learns, says nothing
  EXPECT_TRUE(v.preparada);
  EXPECT_TRUE(chaves.isEmpty());

  lista[0].estado = QStringLiteral("ativa");
  lista << missao(QStringLiteral("b"), QStringLiteral("pausada"));  // new, already paused
  v.conferir();
  EXPECT_TRUE(chaves.isEmpty());
  lista[0].estado = QStringLiteral("pausada");
  v.conferir();
  v.conferir();  // no change, no second notice
  EXPECT_EQ(chaves, QStringList{QStringLiteral("a#1#pausada")});
  lista[1].estado = QStringLiteral("concluida");
  v.conferir();
  EXPECT_EQ(chaves, (QStringList{QStringLiteral("a#1#pausada"), QStringLiteral("b#1#concluida")}));
}

namespace {

// The state signed in to the stand-in's account, away from the window, with
// its own push service recording the desktop notices.
class PushNoEstado : public ComEstado {
protected:
  void SetUp() override {
    ComEstado::SetUp();
    ASSERT_NE(servico.ouvir(), 0);
    chave = servico.criarConta(QStringLiteral("ana@ex.com"), QStringLiteral("segredo123"));
    Vizinhos v;
    v.tarefas.missoesLongas = [this] { return missoes; };
    v.tarefas.observarMissoesLongas = [this](std::function<void()> f) { ouvinte = std::move(f); };
    v.conta.garantirIdAparelho = []() -> QCoro::Task<QString> { co_return QString(64, QLatin1Char('a')); };
    AppState &a = criar(std::move(v));
    _push = std::make_unique<PushVexora>(*store);
    _push->mostrarAviso = [this](QString titulo, QString texto, int id) -> QCoro::Task<void> {
      mostrados << QStringLiteral("%1|%2|%3").arg(id).arg(titulo, texto);
      co_return;
    };
    a.push = _push.get();
    ProviderProfile p = perfil(QStringLiteral("casa"), QStringLiteral("vexora-zade"), QStringLiteral("vexora"));
    p.baseUrl = servico.baseUrl();
    p.qbSync = true;
    rodar(a.saveProvider(p, chave));
    a.conta = QbAccount::fromJson(Json{{"id", servico.idDe(chave).toStdString()}});
    a.emPrimeiroPlano = false;
  }

  PushVexora &push() { return *_push; }
  ServicoDaConta servico;
  QString chave;
  QStringList mostrados;
  QList<MissaoDoAviso> missoes{missao(QStringLiteral("ml-1"), QStringLiteral("ativa"))};
  std::function<void()> ouvinte;

private:
  std::unique_ptr<PushVexora> _push;
};

QString linkEnviado(const QJsonArray &eventos, int i) {
  return eventos[i].toObject().value(QStringLiteral("corpo")).toObject().value(QStringLiteral("link")).toString();
}

} // namespace

TEST_F(PushNoEstado, MissaoPausadaLongeDaJanelaAvisaAquiEMandaOIdRemoto) {
  AppState &a = *estado;
  Conversation c = conversa(kUuid);
  c.title = QStringLiteral("Refatoração do módulo");
  c.remoteId = QStringLiteral("r-77");
  a.conversations = {conversa(QStringLiteral("outra")), c};
  a._ligarPush();
  ASSERT_TRUE(a.vigiaDeTarefasLongas);
  ASSERT_TRUE(ouvinte);
  EXPECT_EQ(push().contaAtual(), servico.idDe(chave));

  missoes[0].estado = QStringLiteral("pausada");
  ouvinte();
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico.eventosDePush(chave).size() == 1; }, 5000));
  EXPECT_EQ(mostrados, QStringList{QStringLiteral("%1|Tarefa longa pausada|Refatoração do módulo")
                                       .arg(PushVexora::idDoAviso(QStringLiteral("ml-1#1#pausada")))});
  const QJsonObject corpo = servico.eventosDePush(chave)[0].toObject().value(QStringLiteral("corpo")).toObject();
  EXPECT_EQ(corpo.value(QStringLiteral("link")).toString(), QStringLiteral("vexora://conversa/r-77?aba=longa"));
  EXPECT_EQ(corpo.value(QStringLiteral("aparelho_id")).toString(), QString(64, QLatin1Char('a')));

  // Without a remote id the link goes as it is; a second wiring keeps the
  // one watcher.
  a.conversations = {conversa(kUuid)};
  const auto vigia = a.vigiaDeTarefasLongas;
  a._ligarPush();
  EXPECT_EQ(a.vigiaDeTarefasLongas, vigia);
  missoes[0].estado = QStringLiteral("parada");
  ouvinte();
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico.eventosDePush(chave).size() == 2; }, 5000));
  EXPECT_EQ(linkEnviado(servico.eventosDePush(chave), 1),
            QStringLiteral("vexora://conversa/") + kUuid + QStringLiteral("?aba=longa"));
}

TEST_F(PushNoEstado, NaFrenteNadaESemContaSoODesktop) {
  AppState &a = *estado;
  a._ligarPush();
  a.emPrimeiroPlano = true;
  missoes[0].estado = QStringLiteral("pausada");
  ouvinte();
  rodar(push().avisarDoAparelho(QStringLiteral("k"), {}, QStringLiteral("x"), QStringLiteral("t")));
  EXPECT_TRUE(mostrados.isEmpty());

  a.emPrimeiroPlano = false;
  a.conta.reset();
  EXPECT_EQ(push().contaAtual(), QString());
  rodar(push().avisarDoAparelho(QStringLiteral("k"), {}, QStringLiteral("x"), QStringLiteral("t")));
  EXPECT_EQ(mostrados.size(), 1);
  // The account's call itself refuses without an account.
  EXPECT_THROW(rodar(push().enviar(QByteArrayLiteral("POST"), QStringLiteral("evento"), Json::object())),
               ErroDeEstado);
  EXPECT_TRUE(servico.eventosDePush(chave).isEmpty());
}
