// The project gate on a real folder: path rules, the reads' limits, edits,
// removals and the bad inputs that must leave every file as it was.
#include "apoio.h"
#include "core/projetos/falhas.h"
#include "core/projetos/projetos.h"
#include "support/rodar.h"
#include "support/vigia_do_laco.h"

#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

namespace {

// Drives Projetos over a real temporary folder and checks the results, the exact refusals and the
// bytes left on disk. The fixture makes one project, puts it in the access handed to each call,
// and runs the coroutines to their end on the spot. Tests steer the permission answers through
// valor and cerca, and read pedidos and confirmacoes to see what was asked. The tests outside the
// fixture cover path resolution, line numbering, a project's identity and the recent list, and the
// last one follows a project's token between the preference and the secret store.
class Gate : public ComPermissoes {
protected:
  void SetUp() override {
    ComPermissoes::SetUp();
    raizDoProjeto = temporaria(QStringLiteral("app"));
    QDir().mkpath(raizDoProjeto);
    projeto.nome = QStringLiteral("meu-app");
    projeto.caminho = raizDoProjeto;
    // Assigned after the name and the path are set, since the access takes the project as it is at
    // this moment.
    acesso.projeto = projeto;
  }
  // Runs a task for its error message and throws its result away. The sentinel returned when
  // nothing was thrown matches none of the expected messages, so an operation that wrongly
  // succeeds fails the comparison. What is not a std::exception passes through.
  template <typename T> QString falha(QCoro::Task<T> &&t) {
    try {
      rodar(std::move(t));
    } catch (const std::exception &e) {
      return QString::fromStdString(e.what());
    }
    return QStringLiteral("(sem falha)");
  }
  QString raizDoProjeto;
  Projeto projeto;
  Acesso acesso;
  Projetos p;
};

} // namespace

TEST(Caminhos, ResolverTiraARaizQueAIaEscreveEDeixaAbsolutos) {
  Projetos p;
  Projeto w;
  w.nome = QStringLiteral("obra");
  // A Windows root whatever system the test runs on. Its backslash is used for the join, while the
  // slashes in the rest of the path stay as given.
  w.caminho = QStringLiteral("C:\\obra\\app");
  // With porIA one leading segment is dropped when it is the root folder's name ("app"), the
  // project's name ("obra") or the word "projeto". Without it "app/src/main.c" keeps its first
  // folder, since such a subfolder may be meant. Absolute paths pass unchanged and a blank one
  // gives an empty string.
  const struct {
    const char *dado;
    bool porIA;
    const char *esperado;
  } casos[] = {
      {"src\\main.c", true, "C:\\obra\\app\\src\\main.c"},
      {"./src/main.c", true, "C:\\obra\\app\\src/main.c"},
      {"app/src/main.c", true, "C:\\obra\\app\\src/main.c"},
      {"projeto/src/main.c", true, "C:\\obra\\app\\src/main.c"},
      {"obra/src/main.c", true, "C:\\obra\\app\\src/main.c"},
      {"app/src/main.c", false, "C:\\obra\\app\\app/src/main.c"},
      {"/etc/passwd", true, "/etc/passwd"},
      {"  ", true, ""},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.dado);
    EXPECT_EQ(p.resolver(QString::fromUtf8(c.dado), w, c.porIA), QString::fromUtf8(c.esperado));
  }
}

TEST(Numeracao, NumerarEReconhecer) {
  // Numbers are right-aligned to six places and followed by a tab, so 99998 gets one space and
  // 100000 none. 1000000 takes a seventh place and is not cut.
  EXPECT_EQ(numerarLinhas({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 99998),
            QStringLiteral(" 99998\ta\n 99999\tb\n100000\tc"));
  EXPECT_EQ(numerarLinhas({QStringLiteral("a")}, 999999), QStringLiteral("999999\ta"));
  EXPECT_EQ(numerarLinhas({QStringLiteral("a"), QStringLiteral("b")}, 999999).split('\n')[1], QStringLiteral("1000000\tb"));
  // Two numbered lines are too few to be taken for a pasted reading, three are enough.
  EXPECT_FALSE(pareceNumeracaoDeLeitura(QStringLiteral("     1\ta\n     2\tb")));
  EXPECT_TRUE(pareceNumeracaoDeLeitura(QStringLiteral("     1\ta\n     2\tb\n     3\tc\n")));
  // The numbers must follow one another: 7 and 9 leave a gap, so nothing is stripped and the text
  // stays as it came.
  EXPECT_FALSE(semNumeroDeLinha(QStringLiteral("     7\ta\n     9\tb")).has_value());
  EXPECT_EQ(semNumeroDeLinha(QStringLiteral("     7\ta\n     8\tb")), QStringLiteral("a\nb"));
}

TEST_F(Gate, LeituraCortaSemCarregarOArquivoInteiro) {
  const QString grande = raizDoProjeto + QStringLiteral("/grande.log");
  // The cut is at 400 × 1024 = 409,600 bytes, so this file is 90,400 bytes over it.
  escrever(grande, QByteArray(500000, 'x'));
  const QString t = rodar(p.ler(QStringLiteral("grande.log"), acesso, true));
  EXPECT_EQ(t, QString(409600, QLatin1Char('x')) + QStringLiteral("\n\n[... arquivo cortado em 400 KB ...]"));
  // A sparse 4 GB log: read in its first cut, not whole.
  const QString enorme = raizDoProjeto + QStringLiteral("/enorme.log");
  {
    // The inner scope closes the file before it is read. resize sets the length without writing
    // the bytes, and the shift is done on a qint64 because 4 GB does not fit in 32 bits.
    QFile f(enorme);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(qint64(4) << 30));
  }
  const QString e = rodar(p.ler(QStringLiteral("enorme.log"), acesso, true));
  EXPECT_EQ(e.size(), 409600 + QStringLiteral("\n\n[... arquivo cortado em 400 KB ...]").size());
  // One permission request for each read, and none more for the size of the file.
  EXPECT_EQ(pedidos.size(), 2);
  EXPECT_EQ(pedidos[0], QStringLiteral("arquivos|") + grande);
}

TEST_F(Gate, EditarContaOcorrenciasTiraNumeracaoERecusaNaoUtf8) {
  const QString arq = raizDoProjeto + QStringLiteral("/a.txt");
  escrever(arq, "aaa\nx = 1\nx = 1\n");
  // Stands in for the callback that editar takes. It does nothing, so the checks below see the
  // edit alone.
  auto nada = [](bool, QByteArray) -> QCoro::Task<void> { co_return; };
  // An ambiguous excerpt is refused with the count, and the file is left as it was: the edits
  // below still find both lines.
  EXPECT_EQ(falha(p.editar(QStringLiteral("a.txt"), QStringLiteral("x = 1"), QStringLiteral("y"), nada, acesso)),
            QStringLiteral("Achei 2 ocorrências desse trecho — me dê mais contexto em volta (linhas antes e depois) para "
                           "eu saber qual trocar, ou use substituir_todas: true se a ideia é trocar todas."));
  // In "aaa" the match at 0 uses two letters and the one left is too short for another, so the
  // line becomes "ba".
  ResultadoDaEdicao r = rodar(p.editar(QStringLiteral("a.txt"), QStringLiteral("aa"), QStringLiteral("b"), nada, acesso, true));
  EXPECT_EQ(r.trocas, 1);  // occurrences do not overlap
  // The excerpt is pasted as a reading shows it, numbers included. They are stripped from the old
  // and the new text alike, and the two lines then match as one block, which leaves a single "z =
  // 2".
  r = rodar(p.editar(QStringLiteral("a.txt"), QStringLiteral("     2\tx = 1\n     3\tx = 1"),
                     QStringLiteral("     2\tz = 2"), nada, acesso));
  EXPECT_TRUE(r.tirouNumeracao);
  EXPECT_EQ(lerArquivo(arq), QByteArray("ba\nz = 2\n"));

  // \xe9 is "é" in Latin-1 but not valid UTF-8. Decoding it and writing it back would replace the
  // byte, so the edit is refused and the bytes must stay the same.
  const QByteArray latin = "caf\xe9 = 1\n";
  escrever(arq, latin);
  EXPECT_TRUE(falha(p.editar(QStringLiteral("a.txt"), QStringLiteral("1"), QStringLiteral("2"), nada, acesso))
                  .contains(QStringLiteral("não é texto UTF-8 válido")));
  EXPECT_EQ(lerArquivo(arq), latin);
}

TEST_F(Gate, EntradasRuinsDaIaNaoTocamNada) {
  const QString fora = temporaria(QStringLiteral("fora"));
  QDir().mkpath(fora);
  escrever(fora + QStringLiteral("/segredo.txt"), "original");
  ASSERT_TRUE(QFile::link(fora, raizDoProjeto + QStringLiteral("/atalho")));
  // Collapsed as text, "atalho/../fora" would be a folder inside the project. The system follows
  // the link first and then climbs from its target, which ends outside, so the link has to be
  // noticed before ".." is folded away. The reserved names are refused with an extension, in lower
  // case and on each platform.
  const struct {
    const char *caminho;
    const char *trecho;
  } casos[] = {
      {"../fora/segredo.txt", "O caminho sai da pasta do projeto"},
      {"atalho/segredo.txt", "passa por um link que leva para fora do projeto"},
      {"atalho/../fora/segredo.txt", "passa por um link que leva para fora do projeto"},
      {"sub/../atalho/../fora/segredo.txt", "passa por um link que leva para fora do projeto"},
      {"src/CON.txt", "é reservado pelo sistema"},
      {"nul", "é reservado pelo sistema"},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.caminho);
    EXPECT_TRUE(falha(p.gravar(QString::fromUtf8(c.caminho), QStringLiteral("x"), acesso, {}, true))
                    .contains(QString::fromUtf8(c.trecho)));
  }
  // Folded as text this path ends in app/x.txt, but a system call that takes a C string stops at
  // U+0000 and sees fora/nova. The control character is therefore refused for itself.
  EXPECT_TRUE(falha(p.gravar(fora + QStringLiteral("/nova") + QChar(0) + QStringLiteral("/../../app/x.txt"),
                             QStringLiteral("x"), acesso, {}, true))
                  .contains(QStringLiteral("caractere de controle (U+0000)")));
  // 304 characters, over the 255 bytes that common file systems allow for one name.
  const QString longo = QString(300, QLatin1Char('n')) + QStringLiteral(".txt");
  EXPECT_TRUE(falha(p.gravar(longo, QStringLiteral("x"), acesso, {}, true)).contains(QStringLiteral("255 bytes")));
  EXPECT_TRUE(falha(p.ler(QStringLiteral("atalho/segredo.txt"), acesso, true)).contains(QStringLiteral("link")));
  EXPECT_EQ(lerArquivo(fora + QStringLiteral("/segredo.txt")), QByteArray("original"));
  EXPECT_EQ(QDir(fora).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("segredo.txt")});
  // The refusals come before anybody is asked: nobody should be shown a confirmation for a write
  // that cannot happen.
  EXPECT_TRUE(confirmacoes.isEmpty());
  // No folder such as src was made on the way to a refused write either.
  EXPECT_EQ(QDir(raizDoProjeto).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("atalho")});
}

TEST_F(Gate, RemoverSoArquivosEPastaDoProjetoSumidaNaoRenasce) {
  QDir().mkpath(raizDoProjeto + QStringLiteral("/pasta"));
  EXPECT_EQ(falha(p.remover(QStringLiteral("pasta"), acesso)),
            QStringLiteral("Arquivo não encontrado: ") + raizDoProjeto + QStringLiteral("/pasta"));
  escrever(raizDoProjeto + QStringLiteral("/alvo.txt"), "a");
  // The target is an ordinary file inside the project, so what is refused here is the link itself
  // and not where it leads.
  ASSERT_TRUE(QFile::link(raizDoProjeto + QStringLiteral("/alvo.txt"), raizDoProjeto + QStringLiteral("/elo")));
  EXPECT_EQ(falha(p.remover(QStringLiteral("elo"), acesso)),
            QStringLiteral("Só é seguro remover arquivos, não pastas: ") + raizDoProjeto + QStringLiteral("/elo"));
  EXPECT_TRUE(QFileInfo::exists(raizDoProjeto + QStringLiteral("/alvo.txt")));

  // Writing may create missing folders, but not the project's root: otherwise a folder deleted or
  // unmounted elsewhere would come back empty with one file in it.
  QDir(raizDoProjeto).removeRecursively();
  EXPECT_TRUE(falha(p.gravar(QStringLiteral("novo.txt"), QStringLiteral("x"), acesso, {}, true))
                  .startsWith(QStringLiteral("A pasta do projeto não existe mais")));
  EXPECT_FALSE(QFileInfo::exists(raizDoProjeto));
}

TEST_F(Gate, ListarOrdenaEEncontrarSegueOGlob) {
  // Written before a.txt, so that the order of creation differs from the sorted one. Folders come
  // first in the listing, then files.
  escrever(raizDoProjeto + QStringLiteral("/b.txt"), "");
  escrever(raizDoProjeto + QStringLiteral("/a.txt"), "");
  QDir().mkpath(raizDoProjeto + QStringLiteral("/A"));
  escrever(raizDoProjeto + QStringLiteral("/src/x.c"), "");
  QStringList nomes;
  for (const ItemArquivo &i : rodar(p.listar(raizDoProjeto, acesso, true))) nomes << i.nome;
  EXPECT_EQ(nomes, (QStringList{"A", "src", "a.txt", "b.txt"}));
  EXPECT_TRUE(rodar(p.encontrar(QStringLiteral("*.c"), std::nullopt, acesso)).achados.isEmpty());
  EXPECT_EQ(rodar(p.encontrar(QStringLiteral("**/*.c"), std::nullopt, acesso)).achados,
            QStringList{raizDoProjeto + QStringLiteral("/src/x.c")});
}

// Expanding a folder of 50,000 entries lists and sorts them off the
// window's thread: the loop keeps turning meanwhile.
TEST_F(Gate, ListarPastaEnormeNaoParaAJanela) {
  const QString pasta = raizDoProjeto + QStringLiteral("/muitos");
  QDir().mkpath(pasta);
  for (int i = 0; i < 50000; ++i) {
    // Created from 49999 down to 0, so a listing that keeps the order of creation would not begin
    // with arquivo_0. The file closes at the end of each turn, which keeps the number of open
    // files at one.
    QFile f(pasta + QStringLiteral("/arquivo_%1.txt").arg(49999 - i));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  for (const bool pelaIa : {true, false}) {
    // Made anew in each turn and before the listing starts, so the longest pause it reports
    // belongs to this call.
    VigiaDoLaco vigia;
    const QList<ItemArquivo> itens = rodar(p.listar(pasta, acesso, pelaIa));
    ASSERT_EQ(itens.size(), 50000);
    EXPECT_EQ(itens.first().nome, QStringLiteral("arquivo_0.txt"));
    // Listing on the window's thread stalled it 0.7 s; a loaded machine
    // still preempts a turning loop for a tenth of a second or two.
    EXPECT_LT(vigia.maiorPausaMs(), 300) << pelaIa;
  }
}

TEST_F(Gate, PortaNegadaParaAPessoaEForaDaCerca) {
  valor = QStringLiteral("negar");
  EXPECT_EQ(falha(p.ler(QStringLiteral("x"), acesso)), QStringLiteral("Arquivos bloqueado. Libere em Ajustes → Permissões."));
  valor = QStringLiteral("perguntar");
  EXPECT_EQ(falha(p.gravar(QStringLiteral("x"), QStringLiteral("a"), acesso)),
            QStringLiteral("Escrever em arquivo precisa de permissão liberada."));
  valor = QStringLiteral("permitir");
  // With the permission granted the fence still applies: the project lies outside the one allowed
  // folder, so the write is refused all the same.
  cerca = temporaria(QStringLiteral("outra"));
  EXPECT_EQ(falha(p.gravar(QStringLiteral("x"), QStringLiteral("a"), acesso, {}, true)),
            QStringLiteral("Fora das pastas permitidas: ") + raizDoProjeto + QStringLiteral("/x"));
}

TEST(Projeto, IdentidadeEFormas) {
  Projeto a, b;
  // For a remote project the case of the user and the host does not change the identity, but the
  // case of the path does, because /srv/App and /srv/app can be two folders on the server.
  a.onde = b.onde = OndeMora::ssh;
  a.usuario = QStringLiteral("Ana");
  b.usuario = QStringLiteral("ana");
  a.host = QStringLiteral("Servidor");
  b.host = QStringLiteral("servidor");
  a.caminho = b.caminho = QStringLiteral("/srv/App");
  EXPECT_EQ(a.identidadeEstavel(), b.identidadeEstavel());
  b.caminho = QStringLiteral("/srv/app");
  EXPECT_NE(a.identidadeEstavel(), b.identidadeEstavel());
  EXPECT_EQ(a.identidadeEstavel().size(), 64);
  // An unknown place falls back to local and a missing port to 22, so such an entry is still read
  // instead of being refused.
  const Projeto lido = Projeto::fromJson(Json::parse(R"({"nome":"x","onde":"outro"})"));
  EXPECT_EQ(lido.onde, OndeMora::local);
  EXPECT_EQ(lido.porta, 22);
  // JSON may carry a whole number in floating form, and it is accepted as long as an integer holds
  // it.
  EXPECT_EQ(Projeto::fromJson(Json::parse(R"({"nome":"x","porta":2222.0})")).porta, 2222);
  // A port no integer holds is refused like one of the wrong type.
  for (const char *porta : {"1e300", "-1e300", "4294967296"})
    EXPECT_THROW(Projeto::fromJson(Json::parse(std::string(R"({"nome":"x","porta":)") + porta + "}")), ErroDeFormato)
        << porta;
  // The platform this program runs on decides which roots it can open.
#ifdef _WIN32
  EXPECT_FALSE(caminhoCompativelComPlataforma(QStringLiteral("/home/x")));
  EXPECT_TRUE(caminhoCompativelComPlataforma(QStringLiteral("\\\\srv\\x")));
#else
  EXPECT_TRUE(caminhoCompativelComPlataforma(QStringLiteral("/home/x")));
  EXPECT_FALSE(caminhoCompativelComPlataforma(QStringLiteral("\\\\srv\\x")));
#endif
  // A relative path names no root of either system, so it is compatible on both.
  EXPECT_TRUE(caminhoCompativelComPlataforma(QStringLiteral("rel/x")));
}

TEST(Projetos, RecentesEPorIdentidade) {
  Projetos p;
  for (int i = 0; i < 13; ++i) {
    Projeto x;
    x.nome = QStringLiteral("p%1").arg(i);
    x.caminho = QStringLiteral("/c/%1").arg(i);
    rodar(p.registrarSemAbrir(x));
  }
  // Thirteen went in and twelve stay, newest first, so p0 has dropped off the end.
  ASSERT_EQ(p.recentes.size(), 12);
  EXPECT_EQ(p.recentes.first().nome, QStringLiteral("p12"));
  // Same path under another name: the identity does not depend on the name, so this replaces the
  // p5 entry and moves it to the front, and the list does not grow.
  Projeto mesmo;
  mesmo.nome = QStringLiteral("outro-nome");
  mesmo.caminho = QStringLiteral("/c/5");
  rodar(p.registrarSemAbrir(mesmo));
  EXPECT_EQ(p.recentes.size(), 12);
  EXPECT_EQ(p.recentes.first().nome, QStringLiteral("outro-nome"));
  const QString id = mesmo.identidadeEstavel();
  EXPECT_EQ(p.porIdentidade(id)->nome, QStringLiteral("outro-nome"));
  // The identity is also accepted with the "project:" prefix, and a plain project name works as a
  // last form.
  EXPECT_EQ(p.porIdentidade(QStringLiteral("project:") + id)->nome, QStringLiteral("outro-nome"));
  EXPECT_EQ(p.porIdentidade(QStringLiteral("p3"))->caminho, QStringLiteral("/c/3"));
}

// The pairing token of a folder another device shares is a credential: it
// lives in the secret store, never in the "projetos" preference, and an
// older preference that still holds one gives it up to the store on read.
TEST(Projetos, FichaDePastaCompartilhadaFicaNoCofre) {
  QTemporaryDir pasta;
  // Shared with the store so that the test can look into the secrets, empty them and make writes
  // fail.
  auto cofre = std::make_shared<CofreEmMemoria>();
  Store store(pasta.path(), cofre);
  rodar(store.init());
  // Reads the preference afresh at each call, so the checks see what is stored now. A missing one
  // counts as empty text.
  auto documento = [&] { return store.lerTexto(QStringLiteral("projetos")).value_or(QString()); };

  Projeto r;
  r.nome = QStringLiteral("do-notebook");
  r.caminho = QStringLiteral("/home/ana/obra");
  r.onde = OndeMora::rede;
  r.host = QStringLiteral("192.168.0.7");
  r.porta = 47700;
  r.dono = QStringLiteral("notebook-ana");
  r.ficha = QStringLiteral("ficha-Zk8vQ2rLx9wQw3rTy9");
  // Built once the fields are set, since the key follows the identity and would differ for another
  // host or path.
  const QString chave = QStringLiteral("projeto_ficha_") + r.identidadeEstavel();
  {
    // Each block makes a new Projetos over the same store, as a restart would, so the next one
    // knows just what was stored.
    Projetos p(&store);
    rodar(p.registrarSemAbrir(r));
    rodar(p.irPara(r.nome));
    EXPECT_EQ(p.recentes.first().ficha, r.ficha);
    EXPECT_FALSE(documento().contains(r.ficha)) << documento().toStdString();
    EXPECT_FALSE(documento().contains(QStringLiteral("\"ficha\"")));
    EXPECT_EQ(cofre->entradas[chave], r.ficha);
  }
  {
    Projetos p(&store);
    // carregar brings the list from the preference, without the tokens. carregarFichas then fills
    // them in from the secret store, so it has to come second, and it must reach the current
    // project as well as the recent ones.
    p.carregar();
    ASSERT_EQ(p.recentes.size(), 1);
    rodar(p.carregarFichas());
    EXPECT_EQ(p.recentes.first().ficha, r.ficha);
    EXPECT_EQ(p.porNome(r.nome)->ficha, r.ficha);
    ASSERT_TRUE(p.atual);
    EXPECT_EQ(p.atual->ficha, r.ficha);
  }

  // A document of an older version, token in the clear.
  cofre->entradas.clear();
  const Json antigo{{"atual", nullptr}, {"recentes", Json::array({r.toJson()})}, {"conhecidos", Json::array({r.toJson()})}};
  // Makes sure the old document really holds a token; otherwise the checks that it disappears
  // would prove nothing.
  ASSERT_TRUE(antigo["recentes"][0].contains("ficha"));
  rodar(store.gravar(QStringLiteral("projetos"), Json(json::texto(antigo))));
  {
    Projetos p(&store);
    p.carregar();
    EXPECT_EQ(p.recentes.first().ficha, r.ficha);  // read with it
    // Moves the token: it is put in the secret store, taken out of the preference and kept in
    // memory, so the project stays usable meanwhile.
    rodar(p.carregarFichas());
    EXPECT_FALSE(documento().contains(r.ficha)) << documento().toStdString();
    EXPECT_EQ(cofre->entradas[chave], r.ficha);
    EXPECT_EQ(p.recentes.first().ficha, r.ficha);
  }

  // Without the secret store a new token is refused, never written in the clear.
  cofre->recusarGravacoes = true;
  Projetos p(&store);
  p.carregar();
  rodar(p.carregarFichas());
  Projeto outro = r;
  // Another path gives another identity, so this token needs an entry of its own and cannot rest
  // on the one already stored.
  outro.caminho = QStringLiteral("/home/ana/outra");
  outro.ficha = QStringLiteral("ficha-Qw3rTy9zXcVb77nM");
  EXPECT_THROW(rodar(p.registrarSemAbrir(outro)), std::exception);
  EXPECT_FALSE(documento().contains(outro.ficha));

  // Forgetting every project takes their tokens out of the secret store.
  cofre->recusarGravacoes = false;
  // The entry to be removed is the one that the move from the old document put there, so the check
  // starts from a key that exists.
  rodar(p.esquecerTudo());
  EXPECT_FALSE(cofre->entradas.count(chave));
}
