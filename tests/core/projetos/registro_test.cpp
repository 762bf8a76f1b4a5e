// The project registry over a real store file and real folders: opening,
// closing, forgetting, nicknames, and the person's create, rename and
// discard of items through the gate.
#include "apoio.h"
#include "core/projetos/falhas.h"
#include "core/projetos/projetos.h"
#include "support/rodar.h"

#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"

#include <QDirIterator>
#include <QTemporaryDir>

namespace {

// Only the name and path are set. The owner and the kind of place keep their defaults, so the
// result is a local project that nobody owns yet; opening it is what fills the owner in.
Projeto local(const QString &nome, const QString &caminho) {
  Projeto p;
  p.nome = nome;
  p.caminho = caminho;
  return p;
}

// Fixture with one real Store in a temporary folder, a registry p over it, and a project folder
// that exists on disk. Tests steer it through plain members: agora is the clock, chamadas collects
// callbacks in the order they fire, and valor and cerca set the permission and the allowed folder
// that the gate sees.
class Registro : public ComPermissoes {
protected:
  void SetUp() override {
    ComPermissoes::SetUp();
    // The store has to exist and finish init() before novo(), which hands its raw pointer to the
    // registry.
    store = std::make_unique<Store>(temporaria(QStringLiteral("prefs")), std::make_shared<CofreEmMemoria>());
    rodar(store->init());
    p = novo();
    // The space and the accents are deliberate: every path built from this root goes through
    // non-ASCII text on the real file system.
    raizDoProjeto = temporaria(QStringLiteral("obra ação"));
    QDir().mkpath(raizDoProjeto);
    projeto = local(QStringLiteral("obra"), raizDoProjeto);
    acesso.projeto = projeto;
  }
  // Builds a registry over the same Store, so calling it again in a test stands for a fresh start
  // of the program. The hooks capture this and read agora when called, so changing the member
  // moves the clock of registries already built.
  std::unique_ptr<Projetos> novo() {
    auto r = std::make_unique<Projetos>(store.get());
    r->esteAparelho = [] { return QStringLiteral("estacao-ana"); };
    r->agoraEmSegundos = [this] { return agora; };
    r->aoSincronizarEspaco = [this] { chamadas << QStringLiteral("sincronizar"); };
    r->aoAbrirProjeto = [this](QString nome) { chamadas << QStringLiteral("abriu ") + nome; };
    return r;
  }
  // Runs the task and turns its outcome into text: the exception's message, or "(sem falha)" when
  // nothing was thrown. A call that wrongly succeeds therefore shows up as a plain string
  // mismatch. It is a template because the tasks under test return different types, and the
  // returned value is dropped.
  template <typename T> QString falha(QCoro::Task<T> &&t) {
    try {
      rodar(std::move(t));
    } catch (const std::exception &e) {
      return QString::fromStdString(e.what());
    }
    return QStringLiteral("(sem falha)");
  }
  // Lists everything below the folder as relative paths, hidden entries included, so a stray dot
  // folder would be noticed. The sort is needed because QDirIterator promises no order.
  QStringList itensEm(const QString &pasta) const {
    QStringList r;
    QDirIterator it(pasta, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) r << QDir(pasta).relativeFilePath(it.next());
    r.sort();
    return r;
  }

  // Declared before p so that it is destroyed after it; the registry holds only a raw pointer to
  // the store.
  std::unique_ptr<Store> store;
  std::unique_ptr<Projetos> p;
  qint64 agora = 1700000000;
  QStringList chamadas;
  QString raizDoProjeto;
  Projeto projeto;
  Acesso acesso;
};

TEST_F(Registro, AbrirCarimbaDonoEAberturaEAvisaNaOrdem) {
  // Forgotten on another device whose clock runs ahead.
  rodar(store->gravar(QStringLiteral("projetos_apagados"), Json::parse(R"({"obra": 1700000500})")));
  rodar(p->abrir(projeto));
  ASSERT_TRUE(p->atual);
  EXPECT_EQ(p->atual->dono, QStringLiteral("estacao-ana"));
  // Comparing the whole list fixes both the order and the count: one synchronisation, then one
  // notice of the opening.
  EXPECT_EQ(chamadas, (QStringList{QStringLiteral("sincronizar"), QStringLiteral("abriu obra")}));
  // The opening must be newer than the forgetting, or the project would still look forgotten. The
  // local clock says 1700000000 and the mark says 1700000500, so the stamp becomes the mark plus
  // one, 1700000501, instead of the clock's time.
  EXPECT_EQ(json::comoInteiro((*store->valor(QStringLiteral("projetos_em")))["obra"]), 1700000501);
  EXPECT_TRUE(p->daquiMesmo(*p->atual));

  // What was saved is what a fresh start reads.
  auto outro = novo();
  // The second registry starts with nothing open; atual and recentes come back only through
  // carregar().
  outro->carregar();
  ASSERT_TRUE(outro->atual);
  EXPECT_EQ(outro->atual->dono, QStringLiteral("estacao-ana"));
  EXPECT_EQ(outro->recentes.size(), 1);

  // Another device's local project is not this one's.
  Projeto alheio = projeto;
  // The path is the same and exists here, so the owner alone decides the answer.
  alheio.dono = QStringLiteral("notebook-bia");
  EXPECT_FALSE(p->daquiMesmo(alheio));
}

TEST_F(Registro, MapaDeAberturasIlegivelRecomecaSemPerderAAbertura) {
  // A string sits where an object is expected. Opening has to replace it with a new map instead of
  // throwing, and with no forgetting mark in the way the entry is simply agora.
  rodar(store->gravar(QStringLiteral("projetos_em"), Json("lixo")));
  rodar(p->abrir(projeto));
  const Json em = *store->valor(QStringLiteral("projetos_em"));
  ASSERT_TRUE(em.is_object());
  EXPECT_EQ(json::comoInteiro(em["obra"]), agora);
}

TEST_F(Registro, RecentesGuardamDozeSemRepetirOLugar) {
  // Thirteen different places, p0 to p12, go into a list that holds twelve with the newest first.
  // p0 falls off the end, which leaves p1 last.
  for (int i = 0; i < 13; ++i) rodar(p->abrir(local(QStringLiteral("p%1").arg(i), QStringLiteral("/c/%1").arg(i))));
  ASSERT_EQ(p->recentes.size(), 12);
  EXPECT_EQ(p->recentes.last().nome, QStringLiteral("p1"));
  // p5 is still in the list, so opening it again moves it to the front and the size stays at
  // twelve; no other entry is pushed out.
  rodar(p->abrir(local(QStringLiteral("p5"), QStringLiteral("/c/5"))));
  EXPECT_EQ(p->recentes.size(), 12);
  EXPECT_EQ(p->recentes.first().nome, QStringLiteral("p5"));
  EXPECT_EQ(p->porNome(QStringLiteral("  p5 "))->caminho, QStringLiteral("/c/5"));
  // After trimming nothing is left to look for, and a blank name must find nothing instead of
  // matching some nameless project.
  EXPECT_FALSE(p->porNome(QStringLiteral("  ")));
}

TEST_F(Registro, FecharEsquecerERenomearConexao) {
  rodar(p->abrir(projeto));
  // A copy, because the calls below change the registry's own state. It keeps the empty nickname
  // it had here and serves only to say which connection is meant.
  const Projeto aberto = *p->atual;
  chamadas.clear();
  // Forgetting takes the project out of the recent list but does not close it: atual stays set.
  rodar(p->esquecer(aberto));
  EXPECT_TRUE(p->recentes.isEmpty());
  EXPECT_TRUE(p->atual);
  EXPECT_TRUE(p->porNome(QStringLiteral("obra")));  // still known
  EXPECT_EQ(chamadas, QStringList{QStringLiteral("sincronizar")});

  // Only the open project holds this place now: renaming it still works.
  rodar(p->renomearConexao(aberto, QStringLiteral("  Obra da Ana  ")));
  // Spaces around the nickname are trimmed, and the new value must reach both the open project and
  // its entry among the known ones.
  EXPECT_EQ(p->atual->apelido, QStringLiteral("Obra da Ana"));
  EXPECT_EQ(p->conhecidos.first().apelido, QStringLiteral("Obra da Ana"));
  // The limit is inclusive: 61 characters are refused and the 60 of the next call are accepted.
  EXPECT_EQ(falha(p->renomearConexao(aberto, QString(61, QLatin1Char('a')))),
            QStringLiteral("Apelido muito longo (máximo 60 caracteres)."));
  rodar(p->renomearConexao(aberto, QString(60, QLatin1Char('a'))));
  // A blank nickname is the way to remove one. The saved text must then lack the key altogether,
  // not carry it with an empty value.
  rodar(p->renomearConexao(aberto, QStringLiteral("   ")));
  EXPECT_TRUE(p->atual->apelido.isEmpty());
  EXPECT_FALSE(store->lerTexto(QStringLiteral("projetos")).value_or(QString()).contains(QStringLiteral("apelido")));

  rodar(p->fechar());
  EXPECT_FALSE(p->atual);
  // Closing has to reach the store too, otherwise the next start would open the project again.
  auto outro = novo();
  outro->carregar();
  EXPECT_FALSE(outro->atual);
  // This place is neither open nor known, so there is no entry to rename and the call must fail
  // instead of adding one.
  Projeto ninguem = local(QStringLiteral("x"), QStringLiteral("/em/lugar/nenhum"));
  EXPECT_EQ(falha(p->renomearConexao(ninguem, QStringLiteral("a"))), QStringLiteral("Não achei essa conexão para renomear."));
}

TEST_F(Registro, OndeMoraEDeQuemE) {
  Projeto nuvem;
  nuvem.onde = OndeMora::ssh;
  nuvem.dono = QStringLiteral("vexora");
  EXPECT_EQ(nuvem.hostRotulo(), QStringLiteral("Nuvem"));
  EXPECT_TRUE(nuvem.remoto());
  Projeto rede;
  rede.onde = OndeMora::rede;
  rede.dono = QStringLiteral("notebook-bia");
  EXPECT_EQ(rede.hostRotulo(), QStringLiteral("notebook-bia"));
  EXPECT_TRUE(rede.naRede());
  // A network project counts as belonging here even with another device as its owner, unlike the
  // local project with the same owner in the first test.
  EXPECT_TRUE(p->daquiMesmo(rede));
  EXPECT_EQ(Projeto().hostRotulo(), QStringLiteral("Este aparelho"));

  // Without an owner, a root this system can open belongs here.
  struct Caso {
    const char *raiz;
    bool daqui;
  };
#ifdef _WIN32
  const Caso casos[] = {{"C:\\obra", true}, {"\\\\srv\\obra", true}, {"/home/ana/obra", false}, {"", true}};
#else
  // The shape of the root decides, not whether the folder exists: a drive or UNC path is foreign
  // outside Windows, and a path starting with a slash is foreign on it. An empty root counts as
  // here on both.
  const Caso casos[] = {{"/home/ana/obra", true}, {"C:\\obra", false}, {"\\\\srv\\obra", false}, {"", true}};
#endif
  for (const Caso &c : casos)
    EXPECT_EQ(p->daquiMesmo(local(QStringLiteral("x"), QString::fromUtf8(c.raiz))), c.daqui) << c.raiz;
}

TEST_F(Registro, CriarArquivoRecusaNomesRuinsEOQueJaExiste) {
  // The two sentences split the cases: a separator or control character, including 127, gets the
  // first, while a blank name or ".." gets the second.
  const struct {
    QString nome;
    const char *frase;
  } ruins[] = {
      {QStringLiteral("a/b"), "Use somente o nome, sem /, \\ ou caracteres de controle."},
      {QStringLiteral("a\\b"), "Use somente o nome, sem /, \\ ou caracteres de controle."},
      {QStringLiteral(".."), "Digite um nome válido."},
      {QStringLiteral("  "), "Digite um nome válido."},
      {QStringLiteral("tab\tela"), "Use somente o nome, sem /, \\ ou caracteres de controle."},
      {QString(QChar(127)), "Use somente o nome, sem /, \\ ou caracteres de controle."},
  };
  for (const auto &r : ruins)
    EXPECT_EQ(falha(p->criarArquivo(raizDoProjeto, r.nome, acesso)), QString::fromUtf8(r.frase)) << r.nome.toStdString();
  // A name no file system keeps fails with a sentence, leaving nothing.
  EXPECT_TRUE(falha(p->criarArquivo(raizDoProjeto, QString(1000, QLatin1Char('n')), acesso))
                  .startsWith(QStringLiteral("Não consegui criar o arquivo")));
  // Covers the whole table above as well as the overlong name: no refused attempt may leave an
  // entry behind.
  EXPECT_TRUE(itensEm(raizDoProjeto).isEmpty());

  // The outer spaces are trimmed and the inner one stays.
  const ItemArquivo criado = rodar(p->criarArquivo(raizDoProjeto, QStringLiteral(" notas ü.md "), acesso));
  EXPECT_EQ(criado.nome, QStringLiteral("notas ü.md"));
  EXPECT_EQ(criado.caminho, raizDoProjeto + QStringLiteral("/notas ü.md"));
  EXPECT_TRUE(QFileInfo(criado.caminho).isFile());
  // Exactly one note, so the refused attempts before it recorded nothing.
  EXPECT_EQ(notas, QStringList{QStringLiteral("criado|") + criado.caminho});
  // The file gets content first so that a second creation which truncated it would be seen below.
  escrever(criado.caminho, "conteúdo");
  EXPECT_EQ(falha(p->criarArquivo(raizDoProjeto, QStringLiteral("notas ü.md"), acesso)),
            QStringLiteral("Já existe um item com esse nome."));
  EXPECT_EQ(lerArquivo(criado.caminho), QByteArray("conteúdo"));

  // With the permission set to ask, creation is refused outright; it does not wait for an answer.
  valor = QStringLiteral("perguntar");
  EXPECT_EQ(falha(p->criarArquivo(raizDoProjeto, QStringLiteral("b"), acesso)),
            QStringLiteral("Criar arquivo precisa de permissão de arquivos liberada."));
  valor = QStringLiteral("permitir");
  cerca = temporaria(QStringLiteral("outra"));
  EXPECT_EQ(falha(p->criarArquivo(raizDoProjeto, QStringLiteral("b"), acesso)),
            QStringLiteral("Fora das pastas permitidas: ") + raizDoProjeto + QStringLiteral("/b"));
  // The fence has to be lifted first, or the next call could fail for the fence and not for
  // leaving the project.
  cerca.clear();
  EXPECT_EQ(falha(p->criarArquivo(temporaria(), QStringLiteral("b"), acesso)),
            QStringLiteral("A operação precisa ficar dentro do projeto."));
  EXPECT_EQ(falha(p->criarArquivo(raizDoProjeto, QStringLiteral("b"), Acesso{})), QStringLiteral("Abra um projeto primeiro."));
}

TEST_F(Registro, RenomearMoveNaMesmaPastaEItemSumidoAvisa) {
  escrever(raizDoProjeto + QStringLiteral("/src/velho.txt"), "x");
  // The item carries its full path, and the new name is joined to that path's folder. The file
  // therefore stays in src and does not move to the project root.
  const ItemArquivo item{QStringLiteral("velho.txt"), raizDoProjeto + QStringLiteral("/src/velho.txt"), false, 1};
  const ItemArquivo novo = rodar(p->renomear(item, QStringLiteral("núcleo.txt"), acesso));
  EXPECT_EQ(novo.caminho, raizDoProjeto + QStringLiteral("/src/núcleo.txt"));
  EXPECT_EQ(lerArquivo(novo.caminho), QByteArray("x"));
  EXPECT_EQ(notas, QStringList{QStringLiteral("movido|") + item.caminho + QStringLiteral(" → ") + novo.caminho});
  // The item still points at the old path, as a stale listing would, and the failure tells the
  // person to reload.
  EXPECT_EQ(falha(p->renomear(item, QStringLiteral("outro.txt"), acesso)),
            QStringLiteral("O item não existe mais. Recarregue o projeto."));
  EXPECT_EQ(falha(p->renomear(novo, QStringLiteral("../fora.txt"), acesso)),
            QStringLiteral("Use somente o nome, sem /, \\ ou caracteres de controle."));
  // The full listing shows that neither failed rename left or moved anything.
  EXPECT_EQ(itensEm(raizDoProjeto), (QStringList{QStringLiteral("src"), QStringLiteral("src/núcleo.txt")}));

  EXPECT_EQ(Projetos::pastaPai(raizDoProjeto + QStringLiteral("/src/./a.txt"), projeto), raizDoProjeto + QStringLiteral("/src"));
  // The root itself is accepted and yields the folder above it, which is outside the project.
  // Callers can't take the result as proof of being inside.
  EXPECT_EQ(Projetos::pastaPai(raizDoProjeto, projeto), QFileInfo(raizDoProjeto).path());
  EXPECT_THROW(Projetos::pastaPai(QStringLiteral("/etc/passwd"), projeto), Falha);
  const Projeto win = local(QStringLiteral("w"), QStringLiteral("C:\\Obra"));
  // A root with a drive letter is handled by Windows rules on any system: c:/obra matches C:\Obra
  // despite case and slashes, and the result uses backslashes but keeps the case that was passed
  // in.
  EXPECT_EQ(Projetos::pastaPai(QStringLiteral("c:/obra/Src/a.txt"), win), QStringLiteral("c:\\obra\\Src"));
}

TEST_F(Registro, LixeiraGuardaComONomeDoInstanteEContaSeJaHouver) {
  escrever(raizDoProjeto + QStringLiteral("/lição.txt"), "1");
  escrever(raizDoProjeto + QStringLiteral("/.vexora-trash/42-lição.txt"), "anterior");
  // Freezing the instant forces the clash: 42-lição.txt is already taken, so the name gains a
  // counter and becomes 42-1-lição.txt. The older item must survive with its own content.
  p->agoraEmMicros = [] { return qint64(42); };
  const QString destino =
      rodar(p->moverParaLixeira(ItemArquivo{QStringLiteral("lição.txt"), raizDoProjeto + QStringLiteral("/lição.txt")}, acesso));
  EXPECT_EQ(destino, raizDoProjeto + QStringLiteral("/.vexora-trash/42-1-lição.txt"));
  EXPECT_EQ(lerArquivo(destino), QByteArray("1"));
  EXPECT_EQ(lerArquivo(raizDoProjeto + QStringLiteral("/.vexora-trash/42-lição.txt")), QByteArray("anterior"));

  // A folder goes whole, into a trash made on the way.
  QDir(raizDoProjeto + QStringLiteral("/.vexora-trash")).removeRecursively();
  escrever(raizDoProjeto + QStringLiteral("/módulo/a.txt"), "a");
  p->agoraEmMicros = [] { return qint64(7); };
  const QString pasta = rodar(p->moverParaLixeira(ItemArquivo{QStringLiteral("módulo"), raizDoProjeto + QStringLiteral("/módulo"), true}, acesso));
  EXPECT_EQ(lerArquivo(pasta + QStringLiteral("/a.txt")), QByteArray("a"));

  EXPECT_EQ(falha(p->moverParaLixeira(ItemArquivo{QStringLiteral("x"), raizDoProjeto, true}, acesso)),
            QStringLiteral("A pasta raiz do projeto é protegida."));
  // The dots are resolved before the check, so a path that begins with the root but climbs out of
  // it is refused. The target doesn't exist either, yet the answer is about the project's limits,
  // so that check comes first.
  EXPECT_EQ(falha(p->moverParaLixeira(ItemArquivo{QStringLiteral("x"), raizDoProjeto + QStringLiteral("/../fora"), false}, acesso)),
            QStringLiteral("A operação precisa ficar dentro do projeto."));
  valor = QStringLiteral("negar");
  // Nothing called x exists, so this sentence also shows that permission is checked before the
  // item is looked up.
  EXPECT_EQ(falha(p->moverParaLixeira(ItemArquivo{QStringLiteral("x"), raizDoProjeto + QStringLiteral("/x"), false}, acesso)),
            QStringLiteral("Excluir item precisa de permissão de arquivos liberada."));
  // Restored so that the last call gets past the gate and reaches the missing folder.
  valor = QStringLiteral("permitir");

  // The project's folder went away meanwhile: nothing is made anew.
  QDir(raizDoProjeto).removeRecursively();
  EXPECT_EQ(falha(p->moverParaLixeira(ItemArquivo{QStringLiteral("x"), raizDoProjeto + QStringLiteral("/x"), false}, acesso)),
            QStringLiteral("O item não existe mais. Recarregue o projeto."));
  // Creating the trash folder with its parents would bring the deleted root back, so the item's
  // absence must be found before that.
  EXPECT_FALSE(QFileInfo::exists(raizDoProjeto));
}

} // namespace
