// Agent team plans: their validation as a table of plans, the moves of the
// fronts, and the coordinator's file and lookups over a real folder.

#include "core/tarefas/coordenador_equipes.h"
#include "data/arquivos/log_local.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

FrenteAgente frente(const char *id, QStringList ownership, QStringList deps = {}) {
  FrenteAgente f;
  f.id = QString::fromUtf8(id);
  f.titulo = QStringLiteral("Frente ") + f.id;
  f.ownership = std::move(ownership);
  f.dependencias = std::move(deps);
  return f;
}

PlanoEquipeAgentes plano(QList<FrenteAgente> frentes, const QString &id = QStringLiteral("e1"),
                         const QString &conversa = QStringLiteral("c1")) {
  PlanoEquipeAgentes p;
  p.id = id;
  p.conversaId = conversa;
  p.frentes = std::move(frentes);
  return p;
}

const QStringList src{QStringLiteral("src")};

} // namespace

TEST(PlanoDeEquipe, Validacao) {
  FrenteAgente longa = frente("a", {QStringLiteral("x")});
  longa.id = QString(81, u'a');
  FrenteAgente semTitulo = frente("b", {QStringLiteral("y")});
  semTitulo.titulo = QStringLiteral("  ");
  semTitulo.orcamentoTokens = -1;
  struct Caso {
    const char *nome;
    PlanoEquipeAgentes plano;
    QStringList erros;
  };
  const Caso casos[] = {
      {"valida", plano({frente("api", {QStringLiteral("src/app")}), frente("web-1", {QStringLiteral("src/application")}),
                        frente("a.b_c", {QStringLiteral("docs")})}),
       {}},
      {"uma frente", plano({frente("a", src)}), {QStringLiteral("A equipe precisa ter de 2 a 4 frentes.")}},
      {"cinco frentes",
       plano({frente("a", {"1"}), frente("b", {"2"}), frente("c", {"3"}), frente("d", {"4"}), frente("e", {"5"})}),
       {QStringLiteral("A equipe precisa ter de 2 a 4 frentes.")}},
      {"ids", plano({frente("Api", {"1"}), frente("-x", {"2"}), longa, frente("", {"3"})}, QStringLiteral(" ")),
       {QStringLiteral("Equipe sem identidade ou conversa."), QStringLiteral("ID de frente inválido: Api."),
        QStringLiteral("ID de frente inválido: -x."), QStringLiteral("ID de frente inválido: ") + longa.id + u'.',
        QStringLiteral("ID de frente inválido: .")}},
      {"duplicada e sem dono", plano({frente("a", src), frente("a", {}), semTitulo}),
       {QStringLiteral("Frente duplicada: a."), QStringLiteral("Ownership ausente: a."),
        QStringLiteral("Frente sem título: b."), QStringLiteral("Orçamento inválido: b.")}},
      {"paralelas no mesmo dono", plano({frente("a", src), frente("b", {QStringLiteral(".\\src\\")})}),
       {QStringLiteral("Ownership paralelo em conflito: a e b (src ↔ .\\src\\).")}},
      {"uma depois da outra", plano({frente("a", src), frente("c", {QStringLiteral("lib")}, {"a"}),
                                     frente("b", src, {"c"})}),
       {}},
      {"depende dela mesma", plano({frente("a", src, {"a"}), frente("b", {QStringLiteral("/")}, {"z"})}),
       {QStringLiteral("Frente depende dela mesma: a."), QStringLiteral("Dependência ausente: b -> z."),
        QStringLiteral("O plano possui dependência circular.")}},
  };
  for (const Caso &c : casos) EXPECT_EQ(c.plano.validar().erros, c.erros) << c.nome;
}

TEST(PlanoDeEquipe, FrentesAndamEMensagens) {
  PlanoEquipeAgentes p = plano({frente("a", {"1"}), frente("c", {"2"}), frente("b", {"3"}, {"a", "c"})});
  EXPECT_EQ(p.prontas().size(), 2);
  p.iniciar(QStringLiteral("a"), QStringLiteral("t-a"), 5);
  EXPECT_THROW(p.iniciar(QStringLiteral("b"), QStringLiteral("t-b"), 6), ErroDeEquipe);
  EXPECT_THROW(p.concluir(QStringLiteral("c"), QStringLiteral("x"), 6), ErroDeEquipe);
  p.concluir(QStringLiteral("a"), QString(4500, u'r'), 7);
  EXPECT_EQ(p.porId(QStringLiteral("a"))->resumo, QString(4000, u'r') + QChar(0x2026));
  EXPECT_EQ(p.porId(QStringLiteral("b"))->estado, EstadoFrenteAgente::pendente);  // c is not done yet
  p.iniciar(QStringLiteral("c"), QStringLiteral("t-c"), 8);
  p.concluir(QStringLiteral("c"), QStringLiteral("ok"), 9);
  EXPECT_EQ(p.porId(QStringLiteral("b"))->estado, EstadoFrenteAgente::pronta);
  EXPECT_EQ(p.atualizadoEm, 9);

  for (int i = 0; i < 501; ++i)
    p.registrarMensagem(MensagemEquipeAgentes(QStringLiteral("a"), QStringLiteral("coordenador"),
                                              QString::number(i), TipoMensagemEquipe::progresso, i),
                        10);
  EXPECT_EQ(p.mensagens.size(), 500);
  EXPECT_EQ(p.mensagens.first().resumo, QStringLiteral("1"));
  EXPECT_THROW(p.registrarMensagem(MensagemEquipeAgentes(QStringLiteral("coordenador"), QStringLiteral("a"),
                                                         QStringLiteral("x"), TipoMensagemEquipe::decisao, 0),
                                   11),
               ErroDeEquipe);

  p.porId(QStringLiteral("b"))->estado = EstadoFrenteAgente::falhou;
  EXPECT_TRUE(p.finalizado());
  EXPECT_EQ(p.sinteseFinal().split(u'\n').last(), QStringLiteral("Frente b [falhou]: sem resumo"));
  // The JSON form reads back the same.
  const PlanoEquipeAgentes lido = PlanoEquipeAgentes::fromJson(p.toJson());
  EXPECT_EQ(json::texto(lido.toJson()), json::texto(p.toJson()));
  EXPECT_EQ(p.toJson()["frentes"][2]["dependencias"], Json::array({"a", "c"}));
}

class Coordenador : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    log = std::make_unique<LogLocal>(pastas.suporte + QStringLiteral("/logs"));
    criar();
  }
  void criar() {
    CoordenadorEquipes::Servicos s;
    s.pasta = pastas.suporte + QStringLiteral("/equipes");
    s.log = log.get();
    c = std::make_unique<CoordenadorEquipes>(s);
    c->iniciarFrente = [this](PlanoEquipeAgentes, FrenteAgente f, QString instrucao) -> QCoro::Task<Tarefa> {
      instrucoes << instrucao;
      Tarefa t;
      t.id = QStringLiteral("t-") + f.id;
      co_return t;
    };
  }
  void escrever(const QByteArray &bytes) {
    QDir().mkpath(pastas.suporte + QStringLiteral("/equipes"));
    QFile f(c->_arquivo());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  std::unique_ptr<LogLocal> log;
  std::unique_ptr<CoordenadorEquipes> c;
  QStringList instrucoes;
};

// The newest plan of a conversation is its team; a new one waits until no
// plan of the conversation is active.
TEST_F(Coordenador, EquipeMaisNovaEUmaAtivaPorConversa) {
  rodar(c->adicionar(plano({frente("a", {"1"}), frente("b", {"2"}, {"a"})})));
  EXPECT_EQ(rodar(c->iniciarProntas(QStringLiteral("e1"))).size(), 1);
  try {
    rodar(c->adicionar(plano({frente("x", {"1"}), frente("y", {"2"})}, QStringLiteral("e2"))));
    ADD_FAILURE();
  } catch (const ErroDeEquipe &e) {
    EXPECT_EQ(e.frase, QStringLiteral("Esta conversa já possui uma equipe ativa."));
  }
  rodar(c->sincronizarTarefa(QStringLiteral("t-a"), EstadoTarefa::terminou, QStringLiteral("feito a")));
  rodar(c->aguardarPendencias());
  EXPECT_EQ(instrucoes.last().section(u'\n', -2), QStringLiteral("Dependências concluídas:\n- Frente a: feito a"));
  rodar(c->sincronizarTarefa(QStringLiteral("t-b"), EstadoTarefa::parada, QString()));
  EXPECT_TRUE(c->porConversa(QStringLiteral("c1"))->finalizado());
  rodar(c->adicionar(plano({frente("x", {"1"}), frente("y", {"2"})}, QStringLiteral("e2"))));
  EXPECT_EQ(c->porConversa(QStringLiteral("c1"))->id, QStringLiteral("e2"));
  EXPECT_THROW(rodar(c->adicionar(plano({frente("x", {"1"}), frente("y", {"2"})}, QStringLiteral("e2"),
                                        QStringLiteral("c2")))),
               ErroDeEquipe);

  // A second coordinator over the same file sees both, and the newest first.
  rodar(c->aguardarGravacoes());
  criar();
  rodar(c->carregar());
  EXPECT_EQ(c->planos().size(), 2);
  EXPECT_EQ(c->porConversa(QStringLiteral("c1"))->id, QStringLiteral("e2"));
}

// One plan of the wrong kind is left out alone, the file is kept aside,
// and a front that was running comes back paused.
TEST_F(Coordenador, ArquivoComUmaEntradaRuim) {
  PlanoEquipeAgentes bom = plano({frente("a", {"1"}), frente("b", {"2"})});
  bom.frentes[0].estado = EstadoFrenteAgente::rodando;
  Json ruim = plano({frente("x", {"1"}), frente("y", {"2"})}, QStringLiteral("e2"), QStringLiteral("c2")).toJson();
  ruim["frentes"][0]["orcamento_tokens"] = "muitos";
  Json invalido = plano({frente("z", {"1"})}, QStringLiteral("e3"), QStringLiteral("c3")).toJson();
  const Json doc{{"schema", "vexora.agent-teams.v1"}, {"teams", Json::array({ruim, bom.toJson(), invalido})}};
  escrever(QByteArray::fromStdString(json::texto(doc)));
  rodar(c->carregar());
  ASSERT_EQ(c->planos().size(), 1);
  EXPECT_EQ(c->planos()[0].frentes[0].estado, EstadoFrenteAgente::pausada);
  EXPECT_THROW(rodar(c->adicionar(plano({frente("x", {"1"}), frente("y", {"2"})}, QStringLiteral("e9")))), ErroDeEquipe);
  const QStringList copias =
      QDir(pastas.suporte + QStringLiteral("/equipes")).entryList({QStringLiteral("equipes.json.corrupt-*")});
  EXPECT_EQ(copias.size(), 1);
  log->esvaziar();
  QFile l(pastas.suporte + QStringLiteral("/logs/vexora.jsonl"));
  ASSERT_TRUE(l.open(QIODevice::ReadOnly));
  EXPECT_TRUE(l.readAll().contains("equipes_estado_invalido"));

  // Another schema: kept aside, the service starts empty.
  escrever(R"({"schema":"outro","teams":[]})");
  rodar(c->carregar());
  EXPECT_TRUE(c->planos().isEmpty());
}
