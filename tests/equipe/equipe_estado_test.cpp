/*
 * Drives EquipeEstado against a test service and a fake clock, so each test decides who is signed
 * in, when a timer fires and how late or malformed a reply is. The fixture keeps two counts:
 * access requests that reached the service, which show whether a reload happened, and mudou
 * signals, which show whether listeners were told. Results are read from the object's own fields
 * and from the preference in the store. Replies arrive through the event loop, hence the waits
 * with a 5000 ms limit.
 */
#include "com_servico.h"
#include "core/conversa/falsos.h"
#include "equipe/equipe_estado.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {
using Resposta = ServicoDaConta::Resposta;
} // namespace

class EstadoDaEquipe : public ComServico {
protected:
  std::unique_ptr<EquipeEstado> criar() {
    auto e = std::make_unique<EquipeEstado>(*estado, relogio.temporizacao());
    // The lambda captures the fixture with no context object to break the connection. That holds
    // because each test keeps the returned object in a local, which is gone before the fixture is.
    QObject::connect(e.get(), &EquipeEstado::mudou, [this] { ++avisos; });
    return e;
  }
  int acessos() const { return int(servico.pedidosDe(QStringLiteral("GET /v1/qb/equipe/acesso")).size()); }
  RelogioFalso relogio;
  int avisos = 0;
};

TEST_F(EstadoDaEquipe, SegueAContaRecarregaEGuardaAEscolhida) {
  const QString ana = conta(QStringLiteral("ana@exemplo.com"), QStringLiteral("Ana"));
  const QString idAna = servico.idDe(ana);
  const QString t1 = equipes().criarEquipe(idAna, QStringLiteral("Um"));
  const QString t2 = equipes().criarEquipe(idAna, QStringLiteral("Dois"));
  equipes().definirNaoLidas(t1, idAna, 2);
  equipes().definirNaoLidas(t2, idAna, 3);
  const QString bia = conta(QStringLiteral("bia@exemplo.com"), QStringLiteral("Bia"));
  {
    // Signed out: silent.
    auto e = criar();
    e->ligar();
    // Calling ligar a second time must not add a second timer: one stays pending, and while signed
    // out neither call sends a request.
    e->ligar();
    EXPECT_EQ(acessos(), 0);
    EXPECT_EQ(relogio.pendentes(), 1);
    entrar(ana);
    ASSERT_TRUE(QTest::qWaitFor([&] { return e->equipes.size() == 2; }, 5000));
    EXPECT_TRUE(e->visivel);
    EXPECT_EQ(e->ativa()->id, t1);
    // An invitation to Ana from Bia's team: 2 + 3 + 1.
    const QString t3 = equipes().criarEquipe(servico.idDe(bia), QStringLiteral("Três"));
    entrar(bia);
    ASSERT_TRUE(QTest::qWaitFor([&] { return e->equipes.size() == 1; }, 5000));
    // The call names no account and goes out as whoever is signed in, so Bia has to be in before
    // her team can invite Ana.
    rodar(EquipeApi::pedir("POST", QStringLiteral("/") + t3 + QStringLiteral("/convites"),
                           OpcoesDaEquipe{Json{{"email", "ana@exemplo.com"}}, {}, {}, {}}));
    entrar(ana);
    ASSERT_TRUE(QTest::qWaitFor([&] { return e->equipes.size() == 2 && e->convites.size() == 1; }, 5000));
    EXPECT_EQ(e->naoLidas(), 6);
    EXPECT_EQ(e->convites[0].equipeNome, QStringLiteral("Três"));

    rodar(e->escolher(t2));
    EXPECT_EQ(e->ativa()->id, t2);
    EXPECT_EQ(store->lerTexto(EquipeEstado::kPreferencia), t2);
    // Every 180 s a reload.
    const int antes = acessos();
    relogio.avancar(180'000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return acessos() == antes + 1; }, 5000));

    // Signing out empties it and forgets the key; the choice stays in memory.
    const int avisosAntes = avisos;
    sair();
    EXPECT_TRUE(e->equipes.isEmpty());
    EXPECT_TRUE(e->convites.isEmpty());
    EXPECT_FALSE(e->visivel);
    EXPECT_FALSE(e->ativa());
    // ativaId holds the wanted id and ativa() looks it up in the current list, so the two can
    // disagree: with the list empty the id is still t2 while ativa() gives nothing.
    EXPECT_EQ(e->ativaId, t2);
    EXPECT_FALSE(EquipeApi::credencialEmCache());
    EXPECT_GT(avisos, avisosAntes);
    // Another account: its first team, as it has none with that id.
    entrar(bia);
    ASSERT_TRUE(QTest::qWaitFor([&] { return e->equipes.size() == 1; }, 5000));
    EXPECT_EQ(e->ativa()->id, t3);
    EXPECT_EQ(e->ativaId, t2);
  }
  // After a restart the first reload reads the stored choice; a stored id
  // that names no team leaves the first active, and the preference as it was.
  entrar(ana);
  auto e = criar();
  rodar(e->carregar());
  EXPECT_EQ(e->ativa()->id, t2);
  rodar(store->gravar(EquipeEstado::kPreferencia, "nenhuma"));
  auto f = criar();
  rodar(f->carregar());
  EXPECT_EQ(f->ativaId, QStringLiteral("nenhuma"));
  EXPECT_EQ(f->ativa()->id, t1);
  EXPECT_EQ(store->lerTexto(EquipeEstado::kPreferencia), QStringLiteral("nenhuma"));
  // A later reload does not read it again.
  rodar(store->gravar(EquipeEstado::kPreferencia, json::u8(t2)));
  rodar(f->carregar());
  EXPECT_EQ(f->ativa()->id, t1);
}

// A reload started before a change that finishes after the reload that
// follows the change does not put the older list back.
TEST_F(EstadoDaEquipe, RecargaAntigaNaoDesfazANova) {
  const QString ana = conta(QStringLiteral("ana@exemplo.com"), QStringLiteral("Ana"));
  entrar(ana);
  auto e = criar();
  rodar(e->carregar());
  EXPECT_TRUE(e->equipes.isEmpty());
  servico.roteirizar(QStringLiteral("GET /v1/qb/equipe/acesso"), Resposta::propria().atrasada(400));
  // A QCoro task starts running when called, so the request leaves here although the result is
  // awaited only at the end.
  auto velha = e->carregar();
  // The first reload was request 1 and this one is request 2. Creating the team before the service
  // has seen it would let the older reload count the new team too.
  ASSERT_TRUE(QTest::qWaitFor([&] { return acessos() == 2; }, 5000));
  const QString t = equipes().criarEquipe(servico.idDe(ana), QStringLiteral("Nova"));
  rodar(e->carregar());
  ASSERT_EQ(e->equipes.size(), 1);
  const int avisosAntes = avisos;
  // Tasks can only be moved, and by now the newer reload has filled the list. The late reply must
  // be dropped without a signal, not just without changing the list.
  rodar(std::move(velha));
  ASSERT_EQ(e->equipes.size(), 1);
  EXPECT_EQ(e->ativa()->id, t);
  EXPECT_EQ(avisos, avisosAntes);
}

TEST_F(EstadoDaEquipe, RespostasRuinsEFalhas) {
  entrar(conta(QStringLiteral("ana@exemplo.com"), QStringLiteral("Ana")));
  auto e = criar();
  QString muitas = QStringLiteral("[");
  for (int i = 0; i < 5000; ++i) muitas += QStringLiteral(R"({"id": "e%1", "nao_lidas": 1e300},)").arg(i);
  // The final 7 closes the array without a trailing comma and is also an entry that is no object,
  // so 5001 entries must give 5000 teams.
  muitas += QStringLiteral("7]");
  struct Caso {
    QByteArray corpo;
    int equipes, convites;
    bool visivel;
  } casos[] = {
      {R"({"visivel": "sim", "equipes": "x", "convites": {"a": 1}})", 0, 0, false},
      {R"({"visivel": true, "equipes": [1, "a", null, {"id": "e1"}], "convites": [[], {"token": "k"}], "ativa": null})", 1,
       1, true},
      {R"({"visivel": true, "equipes": )" + muitas.toUtf8() + "}", 5000, 0, true},
      {"[1, 2]", 0, 0, false},
  };
  for (const Caso &c : casos) {
    servico.roteirizar(QStringLiteral("GET /v1/qb/equipe/acesso"), Resposta::de(200, c.corpo));
    // One object goes through all the cases in order. The third leaves 5000 teams, so the 0
    // expected from the fourth shows that a 200 reply with a list at its root still replaces the
    // state.
    rodar(e->carregar());
    EXPECT_EQ(e->equipes.size(), c.equipes) << c.corpo.left(80).toStdString();
    EXPECT_EQ(e->convites.size(), c.convites) << c.corpo.left(80).toStdString();
    EXPECT_EQ(e->visivel, c.visivel) << c.corpo.left(80).toStdString();
  }
  servico.roteirizar(QStringLiteral("GET /v1/qb/equipe/acesso"), Resposta::de(200, R"({"visivel": true, "equipes": [{"id": "a", "nao_lidas": 1e300}]})"));
  rodar(e->carregar());
  // 1e300 does not fit an int; it must read as 0, neither clamped to the largest value nor
  // converted as it is.
  EXPECT_EQ(e->naoLidas(), 0);
  // A refusal keeps what was there, and tells nobody.
  const int avisosAntes = avisos;
  servico.roteirizar(QStringLiteral("GET /v1/qb/equipe/acesso"), Resposta::de(500));
  rodar(e->carregar());
  EXPECT_EQ(e->equipes.size(), 1);
  EXPECT_EQ(avisos, avisosAntes);
}
