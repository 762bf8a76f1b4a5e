#include "com_permissoes.h"

#include <QDir>

using C = Capacidade;
using P = Permissao;

namespace {
QStringList valores(const Permissoes &p) {
  QStringList r;
  for (const auto &[k, v] : p.fotografia()) r << v;
  return r;
}
} // namespace

TEST_F(ComPermissoes, SemDocumentoCadaPortaTemSeuPadrao) {
  EXPECT_EQ(valores(*p), (QStringList{"negar", "negar", "perguntar", "perguntar", "perguntar", "negar", "perguntar",
                                      "negar", "perguntar", "permitir", "perguntar", "perguntar"}));
  EXPECT_EQ(p->fotografia().first().first, QStringLiteral("terminal_local"));
  EXPECT_FALSE(p->politica());
  EXPECT_FALSE(p->cerca());
  EXPECT_TRUE(p->avisoDeCarga().isEmpty());
}

TEST_F(ComPermissoes, DocumentoGuardadoVoltaIgualEChavesEstranhasSobrevivem) {
  rodar(store->setPermissoes(QStringLiteral(
      R"({"portas":{"arquivos":"talvez","terminal_local":"permitir","porta_nova":"negar"},)"
      R"("sempre":["terminal_local|git status"],"cerca":true,"pastas":["/srv/a"],)"
      R"("historico":[{"c":"x","p":"ls","d":"bloqueado","q":1700000000000},{"c":"y","d":"ok","q":1}]})")));
  novo();
  EXPECT_EQ(p->de(C::arquivos), P::perguntar);
  EXPECT_EQ(p->de(C::terminalLocal), P::permitir);
  EXPECT_TRUE(p->cerca());
  EXPECT_EQ(p->pastas(), QStringList{"/srv/a"});
  ASSERT_EQ(p->historico().size(), 2);
  EXPECT_EQ(p->historico()[1].pedido, QStringLiteral("null"));
  EXPECT_TRUE(p->avisoDeCarga().isEmpty());

  rodar(p->definir(C::mcp, P::negar));
  const Json d = documento();
  QStringList chaves;
  for (auto it = d["portas"].begin(); it != d["portas"].end(); ++it) chaves << json::qs(it.key());
  EXPECT_EQ(chaves.size(), 13);
  EXPECT_EQ(chaves.last(), QStringLiteral("porta_nova"));
  EXPECT_EQ(d["historico"][0]["q"], 1700000000000LL);
  QStringList ordem;
  for (auto it = d.begin(); it != d.end(); ++it) ordem << json::qs(it.key());
  EXPECT_EQ(ordem, (QStringList{"portas", "sempre", "cerca", "pastas", "historico"}));
}

// What cannot be read is shut and kept aside; nothing read wider than set.
TEST_F(ComPermissoes, DocumentoIlegivelFicaGuardadoBloqueiaENaoAbreACerca) {
  struct Caso {
    const char *doc;
    bool cerca;
    P agentes;
    P terminal;
    int historico;
  };
  const Caso casos[] = {
      {"isto não é json", true, P::negar, P::negar, 0},
      {"[1,2]", true, P::negar, P::negar, 0},
      {R"({"portas":{"terminal_local":"permitir"},"cerca":"true"})", true, P::permitir, P::permitir, 0},
      {R"({"portas":"x","cerca":false})", false, P::negar, P::negar, 0},
      {R"({"portas":{"agentes":7},"historico":[{"c":"a","p":"b","d":"c"},{"c":"a","p":"b","d":"c","q":5}]})", false,
       P::perguntar, P::negar, 1},
  };
  for (const Caso &c : casos) {
    QStringList avisos;
    rodar(store->setPermissoes(QString::fromUtf8(c.doc)));
    p = std::make_unique<Permissoes>(*store);
    p->aoAvisar = [&](QString t) { avisos << t; };
    p->carregar();
    EXPECT_EQ(p->cerca(), c.cerca) << c.doc;
    EXPECT_EQ(p->de(C::agentes), c.agentes) << c.doc;
    EXPECT_EQ(p->de(C::terminalLocal), c.terminal) << c.doc;
    EXPECT_EQ(p->historico().size(), c.historico) << c.doc;
    EXPECT_EQ(avisos.size(), 1) << c.doc;
    EXPECT_FALSE(p->avisoDeCarga().isEmpty());
    EXPECT_EQ(*store->permissoes(), QString::fromUtf8(c.doc)) << "the stored text stays until the next save";
  }
  const QDir guardados(suporte(QStringLiteral("preferencias-ilegiveis")));
  EXPECT_GE(guardados.entryList({QStringLiteral("permissoes-*.txt")}, QDir::Files).size(), 1);
}

TEST_F(ComPermissoes, DefinirPoliticasEBloquearTudoCuidamDoSempre) {
  const QStringList todas{"terminal_local|git status", "navegador|exato:1", "arquivos|exato:2", "agentes|exato:3",
                          "mcp|exato:4"};
  rodar(store->setPermissoes(QStringLiteral(R"({"sempre":["terminal_local|git status","navegador|exato:1","arquivos|exato:2","agentes|exato:3","mcp|exato:4"]})")));
  novo();
  QSignalSpy avisos(p.get(), &Permissoes::mudou);
  rodar(p->definir(C::terminalLocal, P::permitir));
  EXPECT_EQ(p->sempre(), todas);
  rodar(p->definir(C::terminalLocal, P::perguntar));
  EXPECT_FALSE(p->sempre().contains(QStringLiteral("terminal_local|git status")));
  rodar(p->aplicar(Politica::aprovarPorMim));
  EXPECT_EQ(p->sempre(), (QStringList{"navegador|exato:1", "arquivos|exato:2", "agentes|exato:3"}));
  EXPECT_EQ(p->politica(), Politica::aprovarPorMim);
  rodar(p->definir(C::mcp, P::negar));
  EXPECT_FALSE(p->politica());
  for (Politica x : PoliticaInfo::todas()) {
    rodar(p->aplicar(x));
    EXPECT_EQ(p->politica(), x);
  }
  rodar(p->bloquearTudo());
  EXPECT_TRUE(p->sempre().isEmpty());
  for (const auto &[k, v] : p->fotografia()) EXPECT_EQ(v, QStringLiteral("negar")) << k.toStdString();
  EXPECT_EQ(avisos.size(), 8);
}

TEST_F(ComPermissoes, PastasEmFormaCanonicaSemRepetir) {
  QSignalSpy avisos(p.get(), &Permissoes::mudou);
  rodar(p->adicionarPasta(QStringLiteral("/srv//Obra/./x/../")));
  rodar(p->adicionarPasta(QStringLiteral("/srv/Obra")));
  EXPECT_EQ(p->pastas(), QStringList{"/srv/Obra"});
  rodar(p->removerPasta(QStringLiteral("/nao/listada")));
  EXPECT_EQ(avisos.size(), 2);
  EXPECT_EQ(cerca::formaCanonica(QStringLiteral("C:/Work/"), cerca::Sistema::windows), QStringLiteral("c:\\work"));
  EXPECT_EQ(cerca::formaCanonica(QStringLiteral("\\\\?\\C:\\Work\\a"), cerca::Sistema::windows),
            QStringLiteral("c:\\work\\a"));
  EXPECT_EQ(cerca::formaCanonica(QStringLiteral("\\\\?\\UNC\\srv\\share\\a"), cerca::Sistema::windows),
            QStringLiteral("\\\\srv\\share\\a"));
}

TEST_F(ComPermissoes, AutorizarPorValorDaPorta) {
  responder({true, false});
  rodar(p->definir(C::aplicativos, P::permitir));
  EXPECT_TRUE(rodar(p->autorizar(C::aplicativos, QStringLiteral("abrir x"))));
  EXPECT_FALSE(rodar(p->autorizar(C::terminalLocal, QStringLiteral("ls"))));
  EXPECT_TRUE(perguntas.isEmpty());
  EXPECT_TRUE(rodar(p->autorizar(C::arquivos, QStringLiteral("/a"))));
  EXPECT_FALSE(rodar(p->autorizar(C::arquivos, QStringLiteral("/b"))));
  EXPECT_FALSE(rodar(p->autorizar(C::arquivos, QStringLiteral("/c"))));  // nothing answered
  EXPECT_EQ(decisoes(), (QStringList{"arquivos|/c|negado", "arquivos|/b|negado", "terminal_local|ls|bloqueado"}));
  EXPECT_EQ(p->historico().first().quando, QDateTime(QDate(2026, 3, 7), QTime(9, 5)));

  p->aoPedirAutorizacao = nullptr;
  try {
    rodar(p->exigir(C::mcp, QStringLiteral("srv.tool")));
    FAIL();
  } catch (const SemPermissao &e) {
    EXPECT_EQ(e.capacidade, C::mcp);
    EXPECT_EQ(e.texto(), QStringLiteral("Sem permissão para \"srv.tool\": a porta \"Ferramentas MCP\" recusou."));
  }
}

TEST_F(ComPermissoes, SempreVaieSoParaOQueFoiPermitido) {
  EXPECT_EQ(Permissoes::assinatura(QStringLiteral("  git status --short")), QStringLiteral("git status"));
  EXPECT_EQ(Permissoes::assinatura(QString()), QString());
  for (const char *c : {"ls | wc -l", "a && b", "a; b", "echo > f", "echo `x`", "echo $(x)", "a\nb", "a\rb"})
    EXPECT_TRUE(Permissoes::assinatura(QString::fromUtf8(c)).startsWith(QLatin1String("complex:"))) << c;
  EXPECT_EQ(Permissoes::assinatura(QStringLiteral("ls | wc -l")), Permissoes::assinatura(QStringLiteral("ls | wc -l")));
  EXPECT_NE(Permissoes::assinatura(QStringLiteral("ls | wc -l")), Permissoes::assinatura(QStringLiteral("ls | wc -c")));

  rodar(p->definir(C::terminalLocal, P::perguntar));
  rodar(p->lembrarSempre(C::terminalLocal, QStringLiteral("npm run build")));
  EXPECT_EQ(p->sempre(), QStringList{"terminal_local|npm run"});
  EXPECT_TRUE(p->jaLiberado(C::terminalLocal, QStringLiteral("NPM run test")));
  EXPECT_FALSE(p->jaLiberado(C::terminalLocal, QStringLiteral("npm test")));
  rodar(p->lembrarSempre(C::terminalLocal, QStringLiteral("ls | wc -l")));
  EXPECT_TRUE(p->jaLiberado(C::terminalLocal, QStringLiteral("ls | wc -l")));
  EXPECT_FALSE(p->jaLiberado(C::terminalLocal, QStringLiteral("ls | wc -l; rm x")));
  rodar(p->lembrarSempre(C::terminalSsh, QString()));
  EXPECT_TRUE(p->sempre().contains(QStringLiteral("terminal_ssh|")));

  // Elsewhere one path, address or call allows only itself.
  rodar(p->lembrarSempre(C::arquivos, QStringLiteral("/home/a/notas.txt")));
  EXPECT_TRUE(p->jaLiberado(C::arquivos, QStringLiteral("/home/a/notas.txt")));
  EXPECT_FALSE(p->jaLiberado(C::arquivos, QStringLiteral("/home/a/segredo.txt")));
  rodar(p->lembrarSempre(C::navegador, QStringLiteral("abrir https://a.example/x")));
  EXPECT_FALSE(p->jaLiberado(C::navegador, QStringLiteral("abrir https://evil.example/")));
  responder({});
  EXPECT_TRUE(rodar(p->autorizar(C::navegador, QStringLiteral("abrir https://a.example/x"))));
  EXPECT_TRUE(perguntas.isEmpty());
}

TEST_F(ComPermissoes, ConfirmacaoNaoOuveOSempreEDestrutivoSemprePergunta) {
  rodar(p->definir(C::terminalLocal, P::perguntar));
  rodar(p->lembrarSempre(C::terminalLocal, QStringLiteral("rm -rf build")));
  responder({false, true});
  EXPECT_THROW(rodar(p->exigirComando(C::terminalLocal, QStringLiteral("rm -rf build"))), SemPermissao);
  ASSERT_EQ(perguntas.size(), 1);
  EXPECT_EQ(perguntas[0].second,
            QStringLiteral("[CONFIRMAÇÃO OBRIGATÓRIA — remoção recursiva ou forçada]\nrm -rf build"));
  rodar(p->exigirComando(C::terminalLocal, QStringLiteral("rm -rf build")));
  EXPECT_EQ(decisoes(), (QStringList{"terminal_local|rm -rf build|ação sensível aprovada uma vez",
                                     "terminal_local|rm -rf build|ação sensível negada"}));
  rodar(p->definir(C::terminalLocal, P::permitir));
  rodar(p->exigirComando(C::terminalLocal, QStringLiteral("rm -rf build")));
  EXPECT_EQ(decisoes().first(), QStringLiteral("terminal_local|rm -rf build|liberado sem perguntar"));
  rodar(p->definir(C::terminalLocal, P::negar));
  EXPECT_THROW(rodar(p->exigirConfirmacao(C::terminalLocal, QStringLiteral("x"), QStringLiteral("m"))), SemPermissao);
  EXPECT_EQ(decisoes().first(), QStringLiteral("terminal_local|x|bloqueado"));
  EXPECT_EQ(perguntas.size(), 2);
}

TEST_F(ComPermissoes, RedePorTarefaEDestino) {
  rodar(p->definir(C::terminalLocal, P::permitir));
  responder({true, true, true, false});
  const QString cmd = QStringLiteral("curl https://a.example/x");
  rodar(p->exigirComando(C::terminalLocal, cmd, QStringLiteral("resp-1")));
  rodar(p->exigirComando(C::terminalLocal, cmd, QStringLiteral("resp-1")));  // remembered for this answer
  ASSERT_EQ(perguntas.size(), 1);
  EXPECT_EQ(perguntas[0].first, C::redeExterna);
  EXPECT_EQ(perguntas[0].second, QStringLiteral("[REDE DESTA TAREFA — a.example]\ncurl https://a.example/x"));
  rodar(p->exigirComando(C::terminalLocal, QStringLiteral("curl https://b.example/"), QStringLiteral("resp-1")));
  rodar(p->exigirComando(C::terminalLocal, cmd));  // no scope: asks every time
  EXPECT_EQ(perguntas.size(), 3);
  EXPECT_THROW(rodar(p->exigirComando(C::terminalLocal, cmd)), SemPermissao);
  EXPECT_EQ(decisoes().first(), QStringLiteral("rede_externa|a.example|negado"));

  rodar(p->definir(C::redeExterna, P::negar));
  try {
    rodar(p->exigirComando(C::terminalLocal, QStringLiteral("git push https://u:segredo@git.example/r")));
    FAIL();
  } catch (const SemPermissao &e) {
    EXPECT_EQ(e.capacidade, C::redeExterna);
  }
  EXPECT_EQ(decisoes().first(), QStringLiteral("rede_externa|git.example|bloqueado"));

  // The address's password never reaches the history.
  rodar(p->anotar(C::navegador, QStringLiteral("abrir https://eu:s3nh4@h.example/x"), QStringLiteral("aberto por você")));
  EXPECT_EQ(p->historico().first().pedido, QStringLiteral("abrir https://eu:***@h.example/x"));
  EXPECT_FALSE(store->permissoes()->contains(QLatin1String("s3nh4")));
}

TEST_F(ComPermissoes, HistoricoGuardaOs200MaisNovos) {
  for (int i = 0; i < 201; ++i) rodar(p->anotar(C::arquivos, QString::number(i), QStringLiteral("gravado")));
  ASSERT_EQ(p->historico().size(), 200);
  EXPECT_EQ(p->historico().first().pedido, QStringLiteral("200"));
  EXPECT_EQ(p->historico().last().pedido, QStringLiteral("1"));
  EXPECT_EQ(documento()["historico"].size(), 200u);
  rodar(p->limparHistorico());
  EXPECT_TRUE(p->historico().isEmpty());
}
