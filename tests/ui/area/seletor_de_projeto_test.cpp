// The project selector's rules and its answers, over projects in memory.
#include "support/rodar.h"
#include "ui/area/seletor_de_projeto.h"

#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Fields left out become empty strings, and whatever isn't set here, such as a port, keeps the
// default of Projeto.
Projeto projeto(const char *nome, OndeMora onde, const char *caminho, const char *host = "", const char *dono = "",
                const char *usuario = "") {
  Projeto p;
  p.nome = QString::fromUtf8(nome);
  p.onde = onde;
  p.caminho = QString::fromUtf8(caminho);
  p.host = QString::fromUtf8(host);
  p.dono = QString::fromUtf8(dono);
  p.usuario = QString::fromUtf8(usuario);
  return p;
}

// Reads one key from each row as text. A bool comes out as "true" or "false", which is how the
// "atual" marks are compared, and a missing key gives an empty string.
QStringList nomes(const QVariantList &l, const char *chave = "nome") {
  QStringList r;
  for (const QVariant &v : l) r << v.toMap().value(QString::fromLatin1(chave)).toString();
  return r;
}

} // namespace

TEST(NomeDoProjeto, PartesDoCaminhoEmQualquerSeparadorERaizPeloCaminho) {
  // Both separators split a path wherever it comes from, and trailing ones are ignored, even
  // doubled. A root such as "/" or "D:\" has no folder name to offer, so the whole path serves as
  // the name.
  const std::pair<const char *, const char *> locais[] = {
      {"/home/ana/site", "site"},     {"/home/ana/site/", "site"},   {"D:\\obras\\site", "site"},
      {"D:\\obras\\site\\\\", "site"}, {"D:/obras\\misto", "misto"}, {"\\\\servidor\\compartilhada", "compartilhada"},
      {"/", "/"},                     {"D:\\", "D:\\"},             {"C:", "C:"},
  };
  for (const auto &[caminho, nome] : locais)
    EXPECT_EQ(nomeDoProjetoLocal(QString::fromUtf8(caminho)), QString::fromUtf8(nome)) << caminho;
  EXPECT_EQ(nomeDoProjetoSsh(QStringLiteral("/srv/app/")), QStringLiteral("app"));
  EXPECT_EQ(nomeDoProjetoSsh(QStringLiteral("/")), QStringLiteral("/"));
}

TEST(SeletorDeProjeto, FiltraMarcaOAbertoEBuscaPelaOrigem) {
  SeletorDeProjeto s(nullptr);
  QList<Projeto> recentes{projeto("site", OndeMora::local, "/home/ana/site"),
                          projeto("api", OndeMora::ssh, "/srv/api", "servidor.exemplo", "", "ana"),
                          projeto("fotos", OndeMora::rede, "/fotos", "", "notebook"),
                          projeto("velho", OndeMora::local, "/mnt/velho", "", "outro-pc")};
  Projeto aberto = recentes[1];
  aberto.usuario = QStringLiteral("bruno");  // another user of the same place
  // The hooks capture the test's variables by reference, so later changes to recentes and aberto
  // show up at the next pedir.
  s.ganchos.projetos.recentes = [&] { return recentes; };
  s.ganchos.projetos.atual = [&] { return std::optional<Projeto>(aberto); };
  s.ganchos.projetos.daquiMesmo = [](const Projeto &p) { return p.dono.isEmpty() && p.onde == OndeMora::local; };
  // These two only have to be set for the "ssh" and "rede" actions to be offered; no action is
  // chosen in this test.
  s.ganchos.telas.novaConexaoSsh = []() -> QCoro::Task<void> { co_return; };
  s.ganchos.telas.pastaDeOutroAparelho = []() -> QCoro::Task<std::optional<Projeto>> { co_return std::nullopt; };

  struct Caso {
    const char *filtro;
    QString titulo;
    QStringList linhas, acoes;
  };
  // The "local" filter drops only the SSH project, so the network one stays in the list although
  // the "rede" action is gone.
  const Caso casos[] = {
      {"todos", "Selecionar projeto", {"site", "api", "fotos", "velho"}, {"local", "rede", "ssh", "nenhum"}},
      {"local", "Selecionar projeto", {"site", "fotos", "velho"}, {"local"}},
      {"remoto", "Selecionar conexão", {"api"}, {"ssh"}},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.filtro);
    s.pedir(QString::fromLatin1(c.filtro));
    ASSERT_TRUE(s.aberto());
    EXPECT_EQ(s.titulo(), c.titulo);
    EXPECT_EQ(nomes(s.linhas()), c.linhas);
    EXPECT_EQ(nomes(s.acoes()), c.acoes);
    EXPECT_FALSE(s.comBusca());
    // Each round closes the selector, so the next pedir starts from a closed one.
    s.dispensar();
  }

  s.pedir(QStringLiteral("todos"));
  // The second row is marked although the open project has another user: the user plays no part in
  // deciding that two projects are the same.
  EXPECT_EQ(nomes(s.linhas(), "atual"), QStringList({"false", "true", "false", "false"}));
  // "velho" is of the local kind but has an owner, so daquiMesmo refuses it and the owner's name
  // is shown as its origin.
  EXPECT_EQ(nomes(s.linhas(), "origem"),
            QStringList({"Neste aparelho", "SSH · servidor.exemplo", "Outro aparelho", "outro-pc"}));
  // No port was given to the project, so the 22 in the hint is a default.
  EXPECT_EQ(s.linhas()[1].toMap().value("dica").toString(), QStringLiteral("ana@servidor.exemplo:22 · /srv/api"));
  // Only the host "servidor.exemplo" contains this text, so the search covers the origin as well
  // as the name and ignores case.
  s.definirBusca(QStringLiteral("EXE"));
  EXPECT_EQ(nomes(s.linhas()), QStringList({"api"}));
  // Spaces around the search are trimmed. "fotos" stays out, as its origin reads "Outro aparelho".
  s.definirBusca(QStringLiteral(" neste aparelho "));
  EXPECT_EQ(nomes(s.linhas()), QStringList({"site"}));
  s.definirBusca(QStringLiteral("zzz"));
  EXPECT_EQ(s.semLinhas(), QStringLiteral("Nada encontrado."));
  s.dispensar();

  // Seven recent projects bring the search field.
  for (int i = 0; i < 3; ++i) recentes << projeto("mais", OndeMora::local, "/x");
  s.pedir(QStringLiteral("todos"));
  EXPECT_TRUE(s.comBusca());
  s.dispensar();
  recentes.clear();
  aberto = Projeto();
  // The hook has to be replaced: the earlier one would return an optional holding an empty
  // project, which is not the same as none open.
  s.ganchos.projetos.atual = [] { return std::optional<Projeto>(); };
  s.pedir(QStringLiteral("todos"));
  EXPECT_EQ(s.semLinhas(), QStringLiteral("Nenhum projeto recente."));
  // With no project open there is nothing to close, so "nenhum" is not offered.
  EXPECT_EQ(nomes(s.acoes()), QStringList({"local", "rede", "ssh"}));
  s.dispensar();
}

TEST(SeletorDeProjeto, SemAsTelasDeSshEDeAparelhosSoOferecePastaLocal) {
  SeletorDeProjeto s(nullptr);
  // No hook is set at all, so pedir has to work without a list of recent projects or a current
  // one.
  s.pedir(QStringLiteral("todos"));
  EXPECT_EQ(nomes(s.acoes()), QStringList({"local"}));
  s.dispensar();
  s.pedir(QStringLiteral("remoto"));
  EXPECT_TRUE(s.acoes().isEmpty());
  s.dispensar();
}

TEST(SeletorDeProjeto, AbreOEscolhidoENovaPastaComNomeEReiniciaOTerminal) {
  SeletorDeProjeto s(nullptr);
  // The hooks write here in the order they run, so the final comparison checks the sequence as
  // well as the calls.
  QStringList feito;
  const QList<Projeto> recentes{projeto("api", OndeMora::ssh, "/srv/api", "h"),
                                projeto("site", OndeMora::local, "/home/ana/site")};
  s.ganchos.projetos.recentes = [&] { return recentes; };
  s.ganchos.projetos.atual = [&] { return std::optional<Projeto>(recentes[0]); };
  // The project comes by value so that it lives in the coroutine's frame. The captures live in the
  // lambda itself, which s.ganchos keeps while the task runs.
  s.ganchos.projetos.abrir = [&](Projeto p) -> QCoro::Task<void> {
    feito << QStringLiteral("abrir ") + p.nome + QLatin1Char(' ') + p.caminho;
    co_return;
  };
  s.ganchos.projetos.fechar = [&]() -> QCoro::Task<void> {
    feito << QStringLiteral("fechar");
    co_return;
  };
  s.ganchos.telas.reiniciarTerminal = [&]() -> QCoro::Task<void> {
    feito << QStringLiteral("terminal");
    co_return;
  };
  s.ganchos.telas.escolherPasta = []() -> QCoro::Task<std::optional<QString>> {
    co_return QStringLiteral("D:\\obras\\site\\");
  };
  // A zero timer fires only when events are processed, so the answer is queued first and arrives
  // once the question is already open. With `s` as context, it is dropped if the selector is gone.
  auto responder = [&](std::function<void()> f) { QTimer::singleShot(0, &s, f); };

  // Index 0 is the project already open: abrir is still called, but the terminal isn't restarted.
  responder([&] { s.escolher(0); });
  rodar(s.escolherProjeto());
  responder([&] { s.escolher(1); });
  rodar(s.escolherProjeto());
  responder([&] { s.agir(QStringLiteral("nenhum")); });
  rodar(s.escolherProjeto());
  // The folder chosen ends in a separator. The new project takes the name "site" from its last
  // part and keeps the path exactly as given.
  responder([&] { s.agir(QStringLiteral("local")); });
  rodar(s.escolherProjeto());
  responder([&] { s.dispensar(); });
  rodar(s.escolherProjeto());
  // Five answers leave six entries: one for the open project, two for the other, one for closing,
  // two for the new folder and none for the dismissal.
  EXPECT_EQ(feito, QStringList({"abrir api /srv/api", "abrir site /home/ana/site", "terminal", "fechar",
                                "abrir site D:\\obras\\site\\", "terminal"}));
  EXPECT_FALSE(s.aberto());
}
