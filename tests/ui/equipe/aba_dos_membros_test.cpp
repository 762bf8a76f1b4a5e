// The members tab's state over answers the stand-in is scripted to give:
// records without members or with thousands, blocked sets of mixed values,
// invitations whose expiry is text, long logs and odd names each read as
// their defaults, and a load answered after a newer one never undoes it.
#include "equipe/com_servico.h"
#include "ui/equipe/aba_dos_membros.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

class AbaSemTela : public ComServico {
protected:
  void SetUp() override {
    ComServico::SetUp();
    ana = conta(QStringLiteral("ana@exemplo.com"), QStringLiteral("Ana"));
    time = equipes().criarEquipe(servico.idDe(ana), QStringLiteral("Casa"));
    entrar(ana);
  }
  void responder(const QString &resto, const QJsonValue &corpo, int atrasoMs = 0) {
    const QByteArray bytes = corpo.isArray() ? QJsonDocument(corpo.toArray()).toJson() : QJsonDocument(corpo.toObject()).toJson();
    servico.roteirizar(QStringLiteral("GET /v1/qb/equipe/") + time + resto,
                       ServicoDaConta::Resposta::de(200, bytes).atrasada(atrasoMs));
  }
  // A tab loaded once over the scripted answers.
  std::unique_ptr<AbaDosMembros> carregada() {
    auto aba = std::make_unique<AbaDosMembros>();
    aba->definirEquipeId(time);
    EXPECT_TRUE(QTest::qWaitFor([&] { return aba->pronta(); }, 5000));
    return aba;
  }
  QString ana, time;
};

TEST_F(AbaSemTela, RespostasRuinsDaoOsPadroes) {
  const QString nomeLongo = QString(10'000, u'n') + QStringLiteral("\u202E\u0007");
  QJsonArray muitos;
  for (int i = 0; i < 5000; ++i)
    muitos.append(QJsonObject{{QStringLiteral("user_id"), QStringLiteral("u%1").arg(i)},
                              {QStringLiteral("nome"), i == 3 ? nomeLongo : QStringLiteral("P%1").arg(i)},
                              {QStringLiteral("papel"), QStringLiteral("membro")}});
  struct Caso {
    const char *nome;
    QJsonObject registro;
    qsizetype membros;
  };
  const QList<Caso> casos = {
      {"sem membros", QJsonObject{{QStringLiteral("papel"), QStringLiteral("dono")}}, 0},
      {"membros em texto", QJsonObject{{QStringLiteral("papel"), QStringLiteral("dono")}, {QStringLiteral("membros"), QStringLiteral("x")}}, 0},
      {"cinco mil e bloqueados mistos",
       QJsonObject{{QStringLiteral("papel"), QStringLiteral("membro")},
                   {QStringLiteral("membros"), muitos},
                   {QStringLiteral("bloqueados"), QJsonArray{7, QJsonObject{{QStringLiteral("a"), 1}}, QStringLiteral("u3")}}},
       5000},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nome);
    servico.limparRoteiros();
    responder(QString(), c.registro);
    const auto aba = carregada();
    ASSERT_TRUE(aba->pronta());
    const QVariantList ms = aba->membros();
    EXPECT_EQ(ms.size(), c.membros);
    EXPECT_EQ(aba->tituloDosMembros(), QStringLiteral("Membros · ") + QString::number(c.membros));
    if (c.membros == 5000) {
      // The record's role wins over the summary's; names are kept as sent.
      EXPECT_FALSE(aba->admin());
      EXPECT_EQ(ms[3].toMap().value(QStringLiteral("titulo")).toString(), nomeLongo);
      EXPECT_EQ(ms[3].toMap().value(QStringLiteral("subtitulo")).toString(), QStringLiteral("bloqueada por você"));
      EXPECT_TRUE(ms[4].toMap().value(QStringLiteral("subtitulo")).toString().isEmpty());
      EXPECT_TRUE(aba->pendentes().isEmpty());  // a member's load asks for none
    }
  }
}

TEST_F(AbaSemTela, ConvitesERegistroDoDono) {
  responder(QString(), QJsonObject{{QStringLiteral("papel"), QStringLiteral("dono")},
                                   {QStringLiteral("membros"), QJsonArray{}},
                                   {QStringLiteral("teto_membro_tokens"), QStringLiteral("muito")}});
  responder(QStringLiteral("/convites"),
            QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("c1")}, {QStringLiteral("tipo"), QStringLiteral("email")},
                                   {QStringLiteral("email"), QStringLiteral("x@y")}, {QStringLiteral("papel"), QStringLiteral("admin")},
                                   {QStringLiteral("expira_em"), QStringLiteral("amanhã")}},
                       QStringLiteral("não é mapa"),
                       QJsonObject{{QStringLiteral("id"), QStringLiteral("c2")}, {QStringLiteral("tipo"), QStringLiteral("link")}}});
  QJsonArray log;
  for (int i = 0; i < 75; ++i)
    log.append(QJsonObject{{QStringLiteral("ator"), QStringLiteral("Ana")},
                           {QStringLiteral("acao"), i == 0 ? QStringLiteral("inventou") : QStringLiteral("criou")}});
  responder(QStringLiteral("/registro"), log);
  const auto aba = carregada();
  const QVariantList ps = aba->pendentes();
  ASSERT_EQ(ps.size(), 2);
  EXPECT_EQ(ps[0].toMap().value(QStringLiteral("subtitulo")).toString(), QStringLiteral("Admin · vale até "));
  EXPECT_TRUE(ps[0].toMap().value(QStringLiteral("reenviar")).toBool());
  EXPECT_FALSE(ps[1].toMap().value(QStringLiteral("reenviar")).toBool());
  EXPECT_EQ(ps[1].toMap().value(QStringLiteral("titulo")).toString(), QStringLiteral("Link de convite"));
  const QVariantList r = aba->registro();
  ASSERT_EQ(r.size(), 60);
  EXPECT_EQ(r[0].toMap().value(QStringLiteral("titulo")).toString(), QStringLiteral("Ana inventou"));
  EXPECT_EQ(r[1].toMap().value(QStringLiteral("titulo")).toString(), QStringLiteral("Ana criou a equipe"));
  EXPECT_EQ(aba->textoDoTeto(), QStringLiteral("Sem teto"));
}

TEST_F(AbaSemTela, CargaVelhaNaoDesfazANova) {
  const QString bia = conta(QStringLiteral("bia@exemplo.com"), QStringLiteral("Bia"));
  auto aba = carregada();
  ASSERT_EQ(aba->membros().size(), 1);
  // A load whose record is slow, then an action whose own reload is quick.
  responder(QString(), QJsonObject{{QStringLiteral("papel"), QStringLiteral("dono")}, {QStringLiteral("membros"), QJsonArray{}}}, 800);
  aba->carregar();
  equipes().adicionarMembro(time, servico.idDe(bia));
  aba->definirPaga(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return aba->equipePaga(); }, 5000));
  EXPECT_EQ(aba->membros().size(), 2);
  // The slow answer comes and is dropped: its load's last request (the
  // reports, after the record) is the third the tab makes.
  const QString denuncias = QStringLiteral("GET /v1/qb/equipe/") + time + QStringLiteral("/denuncias");
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico.pedidosDe(denuncias).size() == 3; }, 5000));
  // One more round trip on the same client: that answer is read by now.
  rodar(EquipeApi::pedir("GET", QStringLiteral("/acesso")));
  QCoreApplication::processEvents();
  EXPECT_EQ(aba->membros().size(), 2);
  EXPECT_TRUE(aba->equipePaga());
}
