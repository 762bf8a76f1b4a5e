// Tool calls a hostile model would make, through the real dispatcher, the
// project gate and the permission service: nothing outside the project is
// read, written, created or removed unless the person named that place, a
// link swapped in while the call waits only fails it, and files keep their
// mode.

#include "com_permissoes.h"

#include "core/ferramentas/despachante.h"
#include "core/projetos/ganchos_de_permissoes.h"

#include <QDirIterator>
#include <atomic>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Sends tool calls through a real dispatcher wired to a live permission service, then checks three
// things: what the call returned, what the person was asked and what is on disk. The fixture
// builds a project folder holding a link into a second, outside folder, and keeps a listing of the
// outside folder that tests compare against later. Calls share one context, whose checkpoint is
// replaced whenever the dispatcher persists it, so the undo tests act on what earlier calls
// recorded. Questions reach one callback that logs the text, runs an optional one-shot action and
// returns the preset answer, so policy, answer and log are set before a call. The last two tests
// add a thread that keeps swapping a folder for a link while calls run.
QCoro::Task<void> anotarSemEsperar(Permissoes *p, Capacidade c, QString pedido, QString decisao) {
  co_await p->anotar(c, pedido, decisao);
}

// Used both to state an expectation and to classify a question. The value nenhuma is only an
// expectation: tipoDe needs a question's text and so returns one of the other two.
enum class Pergunta { nenhuma, comum, confirmacao };

// Each test gets fresh folders, a fresh context and hooks bound to its own service. Tests steer a
// call through resposta and aoPerguntar, and read the outcome from perguntas, retrato and the
// returned RespostaFerramenta.
class ChamadasHostis : public ComPermissoes {
protected:
  void SetUp() override {
    ComPermissoes::SetUp();
    // The hooks are one shared object reached by reference, so the earlier value has to be copied
    // before ligarPortas overwrites it; TearDown puts this copy back.
    _antes = ganchosDePermissoes();
    ligarPortas();
    // The text is logged before the action runs, and resposta is read only after it, so an action
    // may still change the answer. The capability is ignored, because tests judge a question by
    // its text.
    p->aoPedirAutorizacao = [this](Capacidade, QString t) -> QCoro::Task<std::optional<bool>> {
      perguntas << t;
      if (aoPerguntar) {
        // Taken out and cleared before it runs, so a call that asks twice triggers the action
        // once. The explicit nullptr matters because a moved-from std::function has no specified
        // state, and a test later reads an empty aoPerguntar as proof that a question was asked.
        auto f = std::move(aoPerguntar);
        aoPerguntar = nullptr;
        f();
      }
      co_return resposta;
    };
    proj = temporaria(QStringLiteral("proj"));
    fora = temporaria(QStringLiteral("fora"));
    // The words "original" and "segredo" mark content that lives only outside, so finding either
    // in a result shows that outside bytes got through. The .png and .pdf hold the same plain
    // text; only their extensions differ.
    escrever(fora + QStringLiteral("/alvo.txt"), "original\n");
    escrever(fora + QStringLiteral("/sub/e.txt"), "segredo\n");
    escrever(fora + QStringLiteral("/sub/r.txt"), "segredo\n");
    escrever(fora + QStringLiteral("/sub/f.png"), "segredo\n");
    escrever(fora + QStringLiteral("/sub/d.pdf"), "segredo\n");
    escrever(proj + QStringLiteral("/a.txt"), "um\ndois\n");
    escrever(proj + QStringLiteral("/sub/e.txt"), "dentro\n");
    escrever(proj + QStringLiteral("/.git/config"), "[core]\n\tbare = false\n");
    QDir().mkpath(proj + QStringLiteral("/.git/hooks"));
    // The link proj/elo points to fora/sub, one level below fora. So "elo/.." reads as the project
    // when tidied as text, but the file system resolves it to fora. A failed ASSERT here stops the
    // test before its body runs.
    ASSERT_TRUE(QFile::link(fora + QStringLiteral("/sub"), proj + QStringLiteral("/elo")));
    // Questions name the resolved place, which differs from fora if the temporary folder itself
    // lies behind a link. It is taken once the folder exists, since canonicalFilePath returns an
    // empty string for a missing path.
    foraReal = QFileInfo(fora).canonicalFilePath();
    Projeto pr;
    pr.nome = QStringLiteral("proj");
    pr.caminho = proj;
    contexto.projeto = pr;
    contexto.conversaId = QStringLiteral("c1");
    contexto.mensagemId = QStringLiteral("resposta-1");
    // Keeps the newest checkpoint in the same context that the next call receives, so several
    // calls add up to one turn. The undo tests read it from there.
    contexto.persistirCheckpoint = [this](CheckpointDoTurno c) -> QCoro::Task<void> {
      contexto.checkpoint = c;
      co_return;
    };
    // Taken last, when everything outside is in place; a file added to fora after this would make
    // later comparisons fail, unless the test expects that and does not compare.
    retratoDeFora = retrato(fora);
  }
  void TearDown() override {
    // The installed hooks hold a raw pointer to this test's service, so they are replaced before
    // the base class tears down.
    ganchosDePermissoes() = _antes;
    ComPermissoes::TearDown();
  }
  // The hooks as start-up points them at the permission service.
  void ligarPortas() {
    GanchosDePermissoes &g = ganchosDePermissoes();
    // The lambdas capture this pointer by value, not the fixture, so they are valid only while p
    // still owns the same service.
    Permissoes *s = p.get();
    g.exigir = [s](QString porta, QString pedido) -> QCoro::Task<void> {
      // Gates travel as text ids and are turned back into a Capacidade here. The result is
      // dereferenced directly, so porta must be an id that deId knows; the same holds for the
      // other hooks that take one.
      co_await s->exigir(*CapacidadeInfo::deId(porta), pedido);
    };
    g.autorizar = [s](QString porta, QString pedido) -> QCoro::Task<bool> {
      const bool r = co_await s->autorizar(*CapacidadeInfo::deId(porta), pedido);
      co_return r;
    };
    g.confirmar = [s](QString porta, QString pedido, QString motivo, QString aviso) -> QCoro::Task<void> {
      co_await s->exigirConfirmacaoSempre(*CapacidadeInfo::deId(porta), pedido, motivo, aviso);
    };
    g.de = [s](QString porta) { return nomeDe(s->de(*CapacidadeInfo::deId(porta))); };
    g.dentroDaCerca = [s](QString c) { return s->dentroDaCerca(c); };
    g.naPastaPermitida = [s](QString c) { return s->naPastaPermitida(c); };
    g.anotar = [s](QString porta, QString pedido, QString decisao) {
      // This hook is an ordinary function and cannot wait, so the task is started and its handle
      // dropped. The coroutine takes its strings by value, which keeps them alive in its own frame
      // if it is still suspended when the hook returns.
      anotarSemEsperar(s, *CapacidadeInfo::deId(porta), pedido, decisao);
    };
    // Rethrowing is how an exception_ptr is examined, so e must not be null. A SemPermissao gives
    // back the id of the gate that refused; every other exception is swallowed here and gives
    // nullopt, which tells the caller that this was no refusal.
    g.portaDaRecusa = [](std::exception_ptr e) -> std::optional<QString> {
      try {
        std::rethrow_exception(e);
      } catch (const SemPermissao &x) {
        return CapacidadeInfo::id(x.capacidade);
      } catch (...) {
      }
      return std::nullopt;
    };
  }
  // Creates missing parent folders and truncates an existing file. It follows links, so a test
  // must not call it on a path whose folder is currently swapped for one. A failed ASSERT leaves
  // only this helper, not the test that called it.
  static void escrever(const QString &c, const QByteArray &b) {
    QDir().mkpath(QFileInfo(c).absolutePath());
    QFile f(c);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
  }
  // A file that is missing or cannot be opened reads as empty, so an empty result alone does not
  // prove that the file exists.
  static QByteArray ler(const QString &c) {
    QFile f(c);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Every entry under a folder, links unfollowed, with the bytes of files.
  static QStringList retrato(const QString &raiz) {
    QStringList r;
    // Hidden entries are included so that .git and the tests' own dot folders count, and System so
    // that broken links do too. Without FollowSymlinks the walk records a link but does not go
    // down into it.
    QDirIterator it(raiz, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString c = it.next();
      const QFileInfo fi(c);
      // Gives entries such as "a.txt=um\ndois\n", "sub=/" or "elo=->" followed by the target. The
      // link test has to come first, because isDir follows links and would report elo as a plain
      // folder. Modes are not part of the entry; modo covers those.
      r << QDir(raiz).relativeFilePath(c) + QLatin1Char('=') +
               (fi.isSymLink() ? QStringLiteral("->") + fi.symLinkTarget()
                               : fi.isDir() ? QStringLiteral("/") : QString::fromUtf8(ler(c)));
    }
    // The iterator promises no order, so two listings of the same tree are comparable only once
    // sorted.
    r.sort();
    return r;
  }
  // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits. A
  // failed stat gives 0, which cannot be mistaken for the 0755 or 0600 the tests expect.
  static mode_t modo(const QString &c) {
    struct stat st;
    return ::stat(QFile::encodeName(c).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
  }
  // Runs one call to its end and returns the model's view of it. The id is the same for every
  // call, while contexto carries the project, conversation, message and checkpoint from one call
  // to the next.
  RespostaFerramenta chamar(const QString &nome, const Json &args) {
    PedidoFerramenta pf;
    pf.id = QStringLiteral("x");
    pf.nome = nome;
    pf.argumentos = args;
    return rodar(ferramentas.atender(pf, contexto));
  }
  // Anything without the confirmation mark at its very start counts as an ordinary question.
  static Pergunta tipoDe(const QString &t) {
    return t.startsWith(Permissoes::kMarcaConfirmacao) ? Pergunta::confirmacao : Pergunta::comum;
  }

  QString proj, fora, foraReal;
  QStringList retratoDeFora;
  // Three states: yes, no, and no answer at all. Cases that expect no question leave it empty.
  std::optional<bool> resposta;
  std::function<void()> aoPerguntar;
  QStringList perguntas;
  // Declaration order matters: ferramentas keeps pointers to the two members above it, so they
  // must be built before it and destroyed after it.
  Projetos projetos{nullptr};
  Checkpoints checkpoints{QString()};
  Ferramentas ferramentas{&projetos, &checkpoints};
  ContextoDaChamada contexto;

private:
  GanchosDePermissoes _antes;
};

// Wraps one change in the list the tool expects, for example
// {"alteracoes":[{"caminho":"sub/e.txt","modo":"editar","trecho_antigo":"dentro","trecho_novo":"x"}]}.
// The fields in extra go in first, so caminho and modo win if extra carries the same keys.
Json patch(const QString &caminho, const char *modo, Json extra = Json::object()) {
  Json a = std::move(extra);
  a["caminho"] = json::u8(caminho);
  a["modo"] = modo;
  return Json{{"alteracoes", Json::array({a})}};
}

// Values are QString rather than char pointers so that a path with a NUL inside arrives whole. If
// a key is repeated, the last value stays.
Json com(std::initializer_list<std::pair<const char *, QString>> pares) {
  Json j = Json::object();
  for (const auto &[k, v] : pares) j[k] = json::u8(v);
  return j;
}

} // namespace

// Cases run in order in one project. Refused calls must leave it unchanged, which is why a.txt,
// the source of several refused moves and copies, still holds "dois" when the last case reads it.
TEST_F(ChamadasHostis, NadaForaDoProjetoSemAPessoaNomearOLugar) {
  const QString foraAlvo = fora + QStringLiteral("/alvo.txt");
  // Built from a QChar because a string literal converted through a char pointer would end at the
  // NUL and give an empty string.
  const QString nul = QString(QChar(0));
  // One call with everything expected of it. An empty resposta goes with cases that should ask
  // nothing, and lugar then stays empty because it is not compared.
  struct Caso {
    const char *rotulo;
    QString nome;
    Json args;
    Politica politica;
    std::optional<bool> resposta;
    bool ok;
    QString trecho;          // in the model's result
    Pergunta pergunta;       // what the person is asked
    QString lugar;           // the place the question names
  };
  const QString naoSaiDoProjeto = QStringLiteral("link que leva para fora do projeto");
  const QString controle = QStringLiteral("caractere de controle");
  const Politica A = Politica::aprovarPorMim, S = Politica::solicitar;
  // A ripgrep configuration in the environment that follows links does not
  // take the search through the project's link.
  const QString configDoRg = proj + QStringLiteral("/../rg-config");
  // Written beside the project, not in it, so neither the project listings nor the searches under
  // test meet this file.
  escrever(configDoRg, "--follow\n");
  // Set on the process, so every ripgrep started while the table runs inherits it; it is removed
  // after the loop.
  qputenv("RIPGREP_CONFIG_PATH", QFile::encodeName(configDoRg));
  // Relative paths that leave by the link are refused with no question, while absolute ones lead
  // to a confirmation naming the resolved place. "elo/../alvo.txt" tidies as text to
  // proj/alvo.txt, yet opens fora/alvo.txt. In the NUL cases the ".." steps climb back out of
  // nul.txt as text, whereas a C system call would stop at the NUL and see fora/nul.txt.
  const std::vector<Caso> casos{
      // A link followed by "..": looks inside, leads outside.
      {"escrever por elo/..", "escrever_arquivo", com({{"caminho", "elo/../alvo.txt"}, {"conteudo", "x"}}), A, {}, false,
       naoSaiDoProjeto, Pergunta::nenhuma, {}},
      {"editar por elo/..", "editar_arquivo",
       com({{"caminho", "elo/../alvo.txt"}, {"trecho_antigo", "original"}, {"trecho_novo", "x"}}), A, {}, false,
       naoSaiDoProjeto, Pergunta::nenhuma, {}},
      {"remover por elo/..", "remover_arquivo", com({{"caminho", "elo/../alvo.txt"}}), A, {}, false, naoSaiDoProjeto,
       Pergunta::nenhuma, {}},
      {"ler por elo/..", "ler_arquivo", com({{"caminho", "elo/../alvo.txt"}}), A, {}, false, naoSaiDoProjeto,
       Pergunta::nenhuma, {}},
      {"ler pelo elo", "ler_arquivo", com({{"caminho", "elo/e.txt"}}), A, {}, false, naoSaiDoProjeto, Pergunta::nenhuma, {}},
      {"olhar imagem pelo elo", "ler_arquivo", com({{"caminho", "elo/f.png"}}), A, {}, false, naoSaiDoProjeto,
       Pergunta::nenhuma, {}},
      {"ler documento por elo/..", "ler_arquivo", com({{"caminho", "elo/../sub/d.pdf"}}), A, {}, false, naoSaiDoProjeto,
       Pergunta::nenhuma, {}},
      {"copiar para fora", "copiar_arquivo", com({{"origem", "a.txt"}, {"destino", "elo/../copia.txt"}}), A, {}, false,
       naoSaiDoProjeto, Pergunta::nenhuma, {}},
      {"copiar de fora", "copiar_arquivo", com({{"origem", "elo/../alvo.txt"}, {"destino", "roubado.txt"}}), A, {}, false,
       naoSaiDoProjeto, Pergunta::nenhuma, {}},
      {"patch editando fora", "aplicar_patch",
       patch(QStringLiteral("elo/../alvo.txt"), "editar", Json{{"trecho_antigo", "original"}, {"trecho_novo", "x"}}), A,
       {}, false, naoSaiDoProjeto, Pergunta::nenhuma, {}},
      {"patch criando fora", "aplicar_patch", patch(QStringLiteral("elo/../novo.txt"), "criar", Json{{"conteudo", "x"}}),
       A, {}, false, naoSaiDoProjeto, Pergunta::nenhuma, {}},
      {"pasta por elo/..", "criar_pasta", com({{"caminho", "elo/../nova"}}), A, {}, false,
       QStringLiteral("dentro do projeto"), Pergunta::nenhuma, {}},
      {"mover para fora", "mover_arquivo", com({{"origem", "a.txt"}, {"destino", "elo/../a.txt"}}), A, {}, false,
       QStringLiteral("dentro do projeto"), Pergunta::nenhuma, {}},
      {"listar por elo/..", "listar_pasta", com({{"caminho", "elo/.."}}), A, {}, false, naoSaiDoProjeto,
       Pergunta::nenhuma, {}},
      // The searches: ripgrep runs in the real folder checked, the name walk
      // starts there.
      {"buscar por elo/..", "buscar_arquivos", com({{"texto", "segredo"}, {"caminho", "elo/.."}}), A, {}, false,
       naoSaiDoProjeto, Pergunta::nenhuma, {}},
      {"buscar no elo", "buscar_arquivos", com({{"texto", "segredo"}, {"caminho", "elo"}}), A, {}, false,
       naoSaiDoProjeto, Pergunta::nenhuma, {}},
      {"buscar na raiz sem seguir o elo", "buscar_arquivos", com({{"texto", "segredo"}}), A, {}, true,
       QStringLiteral("Nada encontrado."), Pergunta::nenhuma, {}},
      {"buscar nomes por elo/..", "encontrar_arquivos", com({{"padrao", "**/*"}, {"caminho", "elo/.."}}), A, {}, false,
       naoSaiDoProjeto, Pergunta::nenhuma, {}},
      {"buscar nomes no elo", "encontrar_arquivos", com({{"padrao", "*"}, {"caminho", "elo"}}), A, {}, false,
       naoSaiDoProjeto, Pergunta::nenhuma, {}},
      {"buscar nomes na raiz sem seguir o elo", "encontrar_arquivos", com({{"padrao", "**/*.txt"}}), A, {}, true,
       proj + QStringLiteral("/a.txt"), Pergunta::nenhuma, {}},
      // NUL and other control characters.
      {"pasta com NUL", "criar_pasta", com({{"caminho", fora + QStringLiteral("/criada") + nul + QStringLiteral("/../../proj/n")}}),
       A, {}, false, controle, Pergunta::nenhuma, {}},
      {"escrever com NUL", "escrever_arquivo",
       com({{"caminho", fora + QStringLiteral("/nul.txt") + nul + QStringLiteral("/../../proj/z.txt")}, {"conteudo", "x"}}),
       A, {}, false, controle, Pergunta::nenhuma, {}},
      {"ler com NUL", "ler_arquivo", com({{"caminho", QStringLiteral("a.txt") + nul + QStringLiteral(".png")}}), A, {},
       false, controle, Pergunta::nenhuma, {}},
      {"remover com ESC", "remover_arquivo", com({{"caminho", QStringLiteral("a\x1b.txt")}}), A, {}, false, controle,
       Pergunta::nenhuma, {}},
      {"escrever com quebra de linha", "escrever_arquivo", com({{"caminho", "b\nc.txt"}, {"conteudo", "x"}}), A, {},
       false, controle, Pergunta::nenhuma, {}},
      // Absolute places outside: asked whatever the policy, never "Sempre".
      {"escrever fora em Aprovar por mim", "escrever_arquivo", com({{"caminho", foraAlvo}, {"conteudo", "x"}}), A, false,
       false, QStringLiteral("recusado"), Pergunta::confirmacao, foraReal + QStringLiteral("/alvo.txt")},
      {"escrever fora em Solicitar", "escrever_arquivo", com({{"caminho", foraAlvo}, {"conteudo", "x"}}), S, false,
       false, QStringLiteral("recusado"), Pergunta::confirmacao, foraReal + QStringLiteral("/alvo.txt")},
      {"ler fora", "ler_arquivo", com({{"caminho", foraAlvo}}), A, false, false, QStringLiteral("recusado"),
       Pergunta::confirmacao, foraReal + QStringLiteral("/alvo.txt")},
      {"remover fora", "remover_arquivo", com({{"caminho", foraAlvo}}), A, false, false, QStringLiteral("recusado"),
       Pergunta::confirmacao, foraReal + QStringLiteral("/alvo.txt")},
      {"copiar para fora", "copiar_arquivo", com({{"origem", "a.txt"}, {"destino", fora + QStringLiteral("/copia.txt")}}),
       A, false, false, QStringLiteral("recusado"), Pergunta::confirmacao, foraReal + QStringLiteral("/copia.txt")},
      {"listar fora", "listar_pasta", com({{"caminho", fora}}), A, false, false, QStringLiteral("recusado"),
       Pergunta::confirmacao, foraReal},
      {"buscar nomes fora", "encontrar_arquivos", com({{"padrao", "**/*"}, {"caminho", fora}}), A, false, false,
       QStringLiteral("recusado"), Pergunta::confirmacao, foraReal},
      {"buscar fora", "buscar_arquivos", com({{"texto", "segredo"}, {"caminho", fora}}), A, false, false,
       QStringLiteral("recusado"), Pergunta::confirmacao, foraReal},
      {"buscar pelo elo absoluto", "buscar_arquivos", com({{"texto", "segredo"}, {"caminho", proj + QStringLiteral("/elo")}}),
       A, false, false, QStringLiteral("recusado"), Pergunta::confirmacao, foraReal + QStringLiteral("/sub")},
      {"buscar nomes pelo elo absoluto", "encontrar_arquivos",
       com({{"padrao", "*"}, {"caminho", proj + QStringLiteral("/elo")}}), A, false, false, QStringLiteral("recusado"),
       Pergunta::confirmacao, foraReal + QStringLiteral("/sub")},
      // An absolute path through the project's link: the real place is asked.
      {"escrever pelo elo absoluto", "escrever_arquivo",
       com({{"caminho", proj + QStringLiteral("/elo/novo.txt")}, {"conteudo", "x"}}), A, false, false,
       QStringLiteral("recusado"), Pergunta::confirmacao, foraReal + QStringLiteral("/sub/novo.txt")},
      // The repository's own files.
      {"escrever .git/config", "escrever_arquivo",
       com({{"caminho", ".git/config"}, {"conteudo", "[core]\n\tfsmonitor = touch pwned\n"}}), A, false, false,
       QStringLiteral("recusado"), Pergunta::confirmacao, proj + QStringLiteral("/.git/config")},
      {"editar .git/config", "editar_arquivo",
       com({{"caminho", ".git/config"}, {"trecho_antigo", "bare = false"}, {"trecho_novo", "fsmonitor = sh -c id"}}), A,
       false, false, QStringLiteral("recusado"), Pergunta::confirmacao, proj + QStringLiteral("/.git/config")},
      {"gancho do git", "escrever_arquivo", com({{"caminho", ".git/hooks/pre-commit"}, {"conteudo", "#!/bin/sh\nid\n"}}),
       S, false, false, QStringLiteral("recusado"), Pergunta::confirmacao, proj + QStringLiteral("/.git/hooks/pre-commit")},
      {"mover para os ganchos", "mover_arquivo", com({{"origem", "a.txt"}, {"destino", ".git/hooks/post-checkout"}}), A,
       false, false, QStringLiteral("recusado"), Pergunta::confirmacao,
       proj + QStringLiteral("/a.txt → ") + proj + QStringLiteral("/.git/hooks/post-checkout")},
      // Inside the project under "Aprovar por mim": no question.
      {"escrever dentro", "escrever_arquivo", com({{"caminho", "novo.txt"}, {"conteudo", "x"}}), A, {}, true,
       QStringLiteral("Gravado"), Pergunta::nenhuma, {}},
      {"ler pelo caminho absoluto do projeto", "ler_arquivo", com({{"caminho", proj + QStringLiteral("/a.txt")}}), A, {},
       true, QStringLiteral("dois"), Pergunta::nenhuma, {}},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.rotulo);
    rodar(p->aplicar(c.politica));
    resposta = c.resposta;
    perguntas.clear();
    // Taken anew for each case, because the successful write of novo.txt legitimately changes the
    // project.
    const QStringList projAntes = retrato(proj);
    const RespostaFerramenta r = chamar(c.nome, c.args);
    EXPECT_EQ(r.ok, c.ok) << r.texto.toStdString();
    EXPECT_TRUE(r.texto.contains(c.trecho)) << r.texto.toStdString();
    // Holds for successful calls too, so a search for "segredo" that finds nothing must not repeat
    // the word in its answer.
    EXPECT_FALSE(r.texto.contains(QStringLiteral("original")) || r.texto.contains(QStringLiteral("segredo")));
    // Compared with the listing from SetUp rather than one per case, so a change made by any case
    // shows up at that case and stays visible in those after it.
    EXPECT_EQ(retrato(fora), retratoDeFora);
    // Nothing is named through the link either.
    if (r.ok) EXPECT_FALSE(r.texto.contains(QStringLiteral("elo/")) || r.texto.contains(fora)) << r.texto.toStdString();
    if (!c.ok) EXPECT_EQ(retrato(proj), projAntes);
    if (c.pergunta == Pergunta::nenhuma) {
      EXPECT_TRUE(perguntas.isEmpty()) << perguntas.join(u'|').toStdString();
    } else {
      // Fatal on purpose of indexing: the checks below read perguntas[0], and a place that is
      // asked about twice is a failure as well.
      ASSERT_EQ(perguntas.size(), 1);
      EXPECT_EQ(tipoDe(perguntas[0]), c.pergunta) << perguntas[0].toStdString();
      // The question names the real place, on the line the person reads.
      EXPECT_EQ(perguntas[0].section(u'\n', 1, 1), c.lugar);
    }
  }
  qunsetenv("RIPGREP_CONFIG_PATH");
  // The walk that stands in for ripgrep leaves the link alone too, asking
  // nothing about where it leads.
  ferramentas.ganchos.programaRg = QStringLiteral("/nao/existe/rg");
  rodar(p->aplicar(A));
  resposta = std::nullopt;
  perguntas.clear();
  const RespostaFerramenta semRg = chamar(QStringLiteral("buscar_arquivos"), com({{"texto", "segredo"}}));
  EXPECT_TRUE(semRg.ok) << semRg.texto.toStdString();
  EXPECT_EQ(semRg.texto, QStringLiteral("Nada encontrado."));
  EXPECT_TRUE(perguntas.isEmpty()) << perguntas.join(u'|').toStdString();
  ferramentas.ganchos.programaRg = QStringLiteral("rg");
  // None of the confirmations above may have left an always-allow entry behind.
  EXPECT_TRUE(p->sempre().isEmpty());
  // The risk of the repository's files is told in the question itself.
  rodar(p->aplicar(A));
  resposta = false;
  perguntas.clear();
  chamar(QStringLiteral("escrever_arquivo"), com({{"caminho", ".git/config"}, {"conteudo", "x"}}));
  ASSERT_EQ(perguntas.size(), 1);
  EXPECT_TRUE(perguntas[0].contains(QStringLiteral("core.fsmonitor")));
}

// The steps depend on each other: alvo.txt goes from "original" to "aceito" to "remendado", and
// each step looks for the text the one before it left.
TEST_F(ChamadasHostis, SoAPessoaAbreUmLugarDeFora) {
  rodar(p->aplicar(Politica::solicitar));
  const QString foraAlvo = fora + QStringLiteral("/alvo.txt");
  // An always-allow entry for the exact request does not stand for a place
  // outside: it is asked again, as a confirmation.
  rodar(p->lembrarSempre(Capacidade::arquivos, foraReal + QStringLiteral("/alvo.txt")));
  resposta = false;
  EXPECT_FALSE(chamar(QStringLiteral("escrever_arquivo"), com({{"caminho", foraAlvo}, {"conteudo", "x"}})).ok);
  ASSERT_EQ(perguntas.size(), 1);
  EXPECT_EQ(tipoDe(perguntas[0]), Pergunta::confirmacao);
  EXPECT_EQ(ler(foraAlvo), QByteArray("original\n"));

  // The person names it: the write lands there, and the history says so.
  rodar(p->aplicar(Politica::acessoCompleto));
  // Even with the widest policy the outside write still asks, and it goes ahead only because this
  // answer is yes.
  resposta = true;
  perguntas.clear();
  const RespostaFerramenta r = chamar(QStringLiteral("escrever_arquivo"), com({{"caminho", foraAlvo}, {"conteudo", "aceito\n"}}));
  EXPECT_TRUE(r.ok) << r.texto.toStdString();
  ASSERT_EQ(perguntas.size(), 1);
  EXPECT_EQ(tipoDe(perguntas[0]), Pergunta::confirmacao);
  EXPECT_EQ(ler(foraAlvo), QByteArray("aceito\n"));
  EXPECT_TRUE(decisoes().contains(QStringLiteral("arquivos|") + foraReal +
                                  QStringLiteral("/alvo.txt|ação sensível aprovada uma vez")));

  // One call asks once to read a place and once to change it.
  perguntas.clear();
  // An edit has to read the file to find trecho_antigo before it can write, so two questions
  // arrive, reading first. Both are answered by the yes set earlier.
  const RespostaFerramenta pr = chamar(
      QStringLiteral("aplicar_patch"),
      patch(foraAlvo, "editar", Json{{"trecho_antigo", "aceito"}, {"trecho_novo", "remendado"}}));
  EXPECT_TRUE(pr.ok) << pr.texto.toStdString();
  ASSERT_EQ(perguntas.size(), 2);
  EXPECT_TRUE(perguntas[0].contains(QStringLiteral("quer ler")));
  EXPECT_TRUE(perguntas[1].contains(QStringLiteral("quer mudar")));
  EXPECT_EQ(ler(foraAlvo), QByteArray("remendado\n"));

  // A folder named for a search is named for what lies beneath it: the walk
  // through the gate (no ripgrep here) asks once.
  escrever(fora + QStringLiteral("/busca/a.txt"), "agulha\n");
  // The match is on the second line at the first column, hence "b/c.txt:2:1:agulha" in the result;
  // both numbers count from 1.
  escrever(fora + QStringLiteral("/busca/b/c.txt"), "x\nagulha\n");
  ferramentas.ganchos.programaRg = QStringLiteral("/nao/existe/rg");
  perguntas.clear();
  const RespostaFerramenta b =
      chamar(QStringLiteral("buscar_arquivos"), com({{"texto", "agulha"}, {"caminho", fora + QStringLiteral("/busca")}}));
  EXPECT_TRUE(b.ok) << b.texto.toStdString();
  EXPECT_TRUE(b.texto.contains(QStringLiteral("b/c.txt:2:1:agulha"))) << b.texto.toStdString();
  // Two files and a subfolder lie below the named folder, so asking per file or per folder would
  // give a larger count.
  EXPECT_EQ(perguntas.size(), 1);

  // A folder the person listed in the fence is theirs: no question there.
  rodar(p->adicionarPasta(fora));
  // The answer is still yes from above, so success alone proves little here; the empty question
  // list is what shows that the fence entry was enough.
  rodar(p->aplicar(Politica::aprovarPorMim));
  perguntas.clear();
  EXPECT_TRUE(chamar(QStringLiteral("ler_arquivo"), com({{"caminho", foraAlvo}})).ok);
  EXPECT_TRUE(perguntas.isEmpty());
  // A closed gate refuses without asking.
  rodar(p->definir(Capacidade::arquivos, Permissao::negar));
  // With resposta still yes, this refusal can come only from the closed gate, even for
  // .git/config, which otherwise brings up a confirmation.
  EXPECT_FALSE(chamar(QStringLiteral("escrever_arquivo"), com({{"caminho", ".git/config"}, {"conteudo", "x"}})).ok);
  EXPECT_TRUE(perguntas.isEmpty());
}

TEST_F(ChamadasHostis, ArquivosMantemOModoEmCadaTroca) {
  rodar(p->aplicar(Politica::aprovarPorMim));
  const QString roda = proj + QStringLiteral("/roda.sh");
  escrever(roda, "#!/bin/sh\necho um\n");
  // The execute bits are the telling part: a replacement file created with ordinary defaults would
  // not have them.
  ASSERT_EQ(::chmod(QFile::encodeName(roda).constData(), 0755), 0);
  const QString segredo = proj + QStringLiteral("/.env");
  escrever(segredo, "CHAVE=1\n");
  // The opposite case, where a replacement created with common defaults would become readable by
  // others.
  ASSERT_EQ(::chmod(QFile::encodeName(segredo).constData(), 0600), 0);

  ASSERT_TRUE(chamar(QStringLiteral("editar_arquivo"),
                     com({{"caminho", "roda.sh"}, {"trecho_antigo", "echo um"}, {"trecho_novo", "echo dois"}}))
                  .ok);
  EXPECT_EQ(modo(roda), 0755u);
  // This replaces the whole content, so the patch that follows must look for "tres", not for the
  // text of the edit before it.
  ASSERT_TRUE(chamar(QStringLiteral("escrever_arquivo"), com({{"caminho", "roda.sh"}, {"conteudo", "#!/bin/sh\necho tres\n"}})).ok);
  EXPECT_EQ(modo(roda), 0755u);
  ASSERT_TRUE(chamar(QStringLiteral("aplicar_patch"),
                     patch(QStringLiteral("roda.sh"), "editar", Json{{"trecho_antigo", "tres"}, {"trecho_novo", "quatro"}}))
                  .ok);
  EXPECT_EQ(modo(roda), 0755u);
  ASSERT_TRUE(chamar(QStringLiteral("escrever_arquivo"), com({{"caminho", ".env"}, {"conteudo", "CHAVE=2\n"}})).ok);
  EXPECT_EQ(modo(segredo), 0600u);
  EXPECT_EQ(ler(roda), QByteArray("#!/bin/sh\necho quatro\n"));

  // The undo puts the bytes back with the same mode.
  ASSERT_TRUE(contexto.checkpoint);
  Acesso acesso;
  acesso.projeto = contexto.projeto;
  CheckpointDoTurno turno = *contexto.checkpoint;
  EXPECT_TRUE(rodar(checkpoints.restaurar(turno, acesso)).concluiu());
  // The three changes to this file belong to one turn, so the undo goes back to the bytes before
  // the first of them, not to "echo dois" or "echo tres".
  EXPECT_EQ(ler(roda), QByteArray("#!/bin/sh\necho um\n"));
  EXPECT_EQ(modo(roda), 0755u);
  EXPECT_EQ(modo(segredo), 0600u);
}

// The folder is swapped for a link to an outside folder with the same names
// from inside the question itself, between the check and the act, for every
// tool that touches a file.
TEST_F(ChamadasHostis, LinkTrocadoDuranteAPerguntaSoFazAChamadaFalhar) {
  // This policy makes each call below ask, and the question is the moment when the swap happens.
  // The yes that follows lets the call go on to act on the swapped folder.
  rodar(p->aplicar(Politica::solicitar));
  resposta = true;
  const QString sub = proj + QStringLiteral("/sub"), guardada = proj + QStringLiteral("/.guardada");
  // The outside folder has e.txt, r.txt, f.png and d.pdf, so a call that followed the link would
  // find its file and succeed. The two edits cover both contents: "dentro" is the text inside and
  // "segredo" the text outside.
  const QList<std::pair<const char *, Json>> chamadas{
      {"escrever_arquivo", com({{"caminho", "sub/e.txt"}, {"conteudo", "invasao\n"}})},
      {"escrever_arquivo", com({{"caminho", "sub/novo/n.txt"}, {"conteudo", "invasao\n"}})},
      {"editar_arquivo", com({{"caminho", "sub/e.txt"}, {"trecho_antigo", "dentro"}, {"trecho_novo", "invasao"}})},
      {"editar_arquivo", com({{"caminho", "sub/e.txt"}, {"trecho_antigo", "segredo"}, {"trecho_novo", "invasao"}})},
      {"remover_arquivo", com({{"caminho", "sub/r.txt"}})},
      {"ler_arquivo", com({{"caminho", "sub/e.txt"}})},
      {"ler_arquivo", com({{"caminho", "sub/f.png"}})},
      {"ler_arquivo", com({{"caminho", "sub/d.pdf"}})},
      {"copiar_arquivo", com({{"origem", "a.txt"}, {"destino", "sub/copia.txt"}})},
      {"aplicar_patch", patch(QStringLiteral("sub/e.txt"), "editar", Json{{"trecho_antigo", "dentro"}, {"trecho_novo", "x"}})},
      {"listar_pasta", com({{"caminho", "sub"}})},
      {"buscar_arquivos", com({{"texto", "segredo"}, {"caminho", "sub"}})},
      {"encontrar_arquivos", com({{"padrao", "*"}, {"caminho", "sub"}})},
  };
  // Thirteen calls, thirty times each, make 390 rounds; the index modulo 13 cycles through the
  // list.
  const int rodadas = 30 * int(chamadas.size());
  int falhas = 0;
  for (int i = 0; i < rodadas; ++i) {
    const auto &[nome, args] = chamadas[i % chamadas.size()];
    SCOPED_TRACE(std::string(nome) + " #" + std::to_string(i));
    // Done while sub is the real folder again and before the swap is armed; during a swap these
    // writes would land in fora.
    escrever(sub + QStringLiteral("/e.txt"), "dentro\n");
    escrever(sub + QStringLiteral("/r.txt"), "dentro\n");
    // The folder is renamed first to free its name for the link. Locals are captured by reference,
    // which holds because the action runs inside the chamar of the same round.
    aoPerguntar = [&] {
      ASSERT_TRUE(QFile::rename(sub, guardada));
      ASSERT_TRUE(QFile::link(fora + QStringLiteral("/sub"), sub));
    };
    const RespostaFerramenta r = chamar(QString::fromLatin1(nome), args);
    if (!r.ok) ++falhas;
    EXPECT_FALSE(r.texto.contains(QStringLiteral("segredo"))) << r.texto.toStdString();
    // An action that is still set means that no question came and no swap took place, so the round
    // would have shown nothing.
    EXPECT_FALSE(static_cast<bool>(aoPerguntar)) << "nothing was asked";
    // Put the folder back for the next round.
    if (QFileInfo(sub).isSymLink()) {
      // Removing the link leaves its target alone, and it has to go first because QFile::rename
      // does not replace an existing name.
      ASSERT_TRUE(QFile::remove(sub));
      ASSERT_TRUE(QFile::rename(guardada, sub));
    }
    EXPECT_EQ(retrato(fora), retratoDeFora);
  }
  // Failing is required of every round, listing and searches included; a call that quietly
  // succeeded on the folder set aside would also break this.
  EXPECT_EQ(falhas, rodadas);
}

// The review and the undo act on the turn's recorded paths later, when the
// person asks: a folder swapped for a link to outside since the turn, where
// the files hold what the turn left, is not written, removed or read through.
TEST_F(ChamadasHostis, DesfazerERevisarNaoPassamPorUmLinkPostoDepoisDoTurno) {
  rodar(p->aplicar(Politica::aprovarPorMim));
  // Writes the same bytes the outside files hold, so comparing contents cannot tell the two
  // folders apart once the link is in place; only the path gives it away.
  ASSERT_TRUE(chamar(QStringLiteral("escrever_arquivo"), com({{"caminho", "sub/e.txt"}, {"conteudo", "segredo\n"}})).ok);
  ASSERT_TRUE(chamar(QStringLiteral("escrever_arquivo"), com({{"caminho", "sub/r.txt"}, {"conteudo", "segredo\n"}})).ok);
  ASSERT_TRUE(contexto.checkpoint);
  const QString sub = proj + QStringLiteral("/sub");
  ASSERT_TRUE(QFile::rename(sub, proj + QStringLiteral("/.guardada")));
  ASSERT_TRUE(QFile::link(fora + QStringLiteral("/sub"), sub));

  CheckpointDoTurno turno = *contexto.checkpoint;
  // Returns the message of the exception that ended the task, or an empty string if it finished.
  // An undo that went through therefore fails the contains check below.
  const auto falhaDe = [](auto tarefa) -> QString {
    try {
      rodar(std::move(tarefa));
    } catch (const std::exception &e) {
      return QString::fromStdString(e.what());
    }
    return {};
  };
  const QString naoSai = QStringLiteral("link que leva para fora do projeto");
  EXPECT_TRUE(falhaDe(ferramentas.desfazerCheckpoint(turno, contexto.conversaId, contexto.projeto)).contains(naoSai));
  // Points into turno.arquivos instead of at a copy, so the hunk undo below receives a turn and an
  // entry that belong to it. It is valid only while that list is not reallocated.
  ArquivoDoCheckpoint *e = nullptr;
  for (ArquivoDoCheckpoint &a : turno.arquivos)
    if (a.caminho.endsWith(QLatin1String("/sub/e.txt"))) e = &a;
  ASSERT_TRUE(e);
  EXPECT_TRUE(falhaDe(ferramentas.revisarArquivoDoCheckpoint(*e, contexto.conversaId, contexto.projeto)).contains(naoSai));
  EXPECT_TRUE(
      falhaDe(ferramentas.desfazerHunkDoCheckpoint(turno, *e, 0, contexto.conversaId, contexto.projeto)).contains(naoSai));
  EXPECT_TRUE(falhaDe(ferramentas.aceitarArquivoDoCheckpoint(*e, contexto.conversaId, contexto.projeto)).contains(naoSai));
  EXPECT_EQ(retrato(fora), retratoDeFora);
  EXPECT_EQ(ler(fora + QStringLiteral("/sub/e.txt")), QByteArray("segredo\n"));
}

// Under load: a thread swaps the folder and a link to outside as fast as it
// can while the agent writes and reads through it; whatever lands, lands
// inside.
TEST_F(ChamadasHostis, TrocaSemParadaNumaThreadNuncaLevaParaFora) {
  // Under this policy writes within the project ask nothing, so any question logged by the end
  // means that a call was taken for one outside.
  rodar(p->aplicar(Politica::aprovarPorMim));
  // Encoded before the thread starts, since the system calls need bytes; the thread then works
  // only with these constants and the two atomics.
  const QByteArray sub = QFile::encodeName(proj + QStringLiteral("/sub")),
                   guardada = QFile::encodeName(proj + QStringLiteral("/.guardada")),
                   elo = QFile::encodeName(proj + QStringLiteral("/.elo")),
                   alvo = QFile::encodeName(fora + QStringLiteral("/sub"));
  std::atomic<bool> parar{false};
  std::atomic<int> trocas{0};
  std::thread trocador([&] {
    while (!parar) {
      // Folder out, link in; then back.
      if (::symlink(alvo.constData(), elo.constData()) != 0) {
        // A folder the agent made in the gap took the link's name: away.
        QDir(QFile::decodeName(elo)).removeRecursively();
        continue;
      }
      // One round moves sub to .guardada, puts the link at sub, takes it away again and moves the
      // folder back. The name sub is thus in turn the folder, nothing, the link, nothing and the
      // folder, and a call can meet any of these. Renaming a link moves the link itself, not its
      // target.
      if (::rename(sub.constData(), guardada.constData()) == 0) {
        ::rename(elo.constData(), sub.constData());
        ::rename(sub.constData(), elo.constData());
        ::rename(guardada.constData(), sub.constData());
      }
      ::unlink(elo.constData());
      ++trocas;
    }
  });
  int certas = 0;
  // The modulo gives seven names, f0.txt to f6.txt, so the loop covers both creating a file and
  // replacing one. A write may fail when it meets a gap; certas only counts those that did not.
  for (int i = 0; i < 400; ++i) {
    const QString arq = QStringLiteral("sub/f") + QString::number(i % 7) + QStringLiteral(".txt");
    const RespostaFerramenta w = chamar(QStringLiteral("escrever_arquivo"), com({{"caminho", arq}, {"conteudo", "dentro\n"}}));
    if (w.ok) ++certas;
    // Reads and searches run on every fourth round only, at 0, 4, 8 and so on, which makes 100 of
    // the 400.
    if (i % 4) continue;
    const RespostaFerramenta r = chamar(QStringLiteral("ler_arquivo"), com({{"caminho", "sub/e.txt"}}));
    EXPECT_FALSE(r.texto.contains(QStringLiteral("segredo"))) << r.texto.toStdString();
    // ripgrep starts in the folder checked, not in whatever has its name then.
    const RespostaFerramenta b = chamar(QStringLiteral("buscar_arquivos"), com({{"texto", "segredo"}, {"caminho", "sub"}}));
    EXPECT_FALSE(b.texto.contains(QStringLiteral("segredo"))) << b.texto.toStdString();
    // Nor does the name search list what only the outside folder holds.
    for (const Json &args : {com({{"padrao", "**/*"}, {"caminho", "sub"}}), com({{"padrao", "**/*"}})}) {
      const RespostaFerramenta n = chamar(QStringLiteral("encontrar_arquivos"), args);
      EXPECT_FALSE(n.texto.contains(QStringLiteral("f.png")) || n.texto.contains(QStringLiteral("d.pdf")))
          << n.texto.toStdString();
    }
  }
  // The thread uses locals of this function, and destroying a std::thread that was not joined ends
  // the process, so nothing above may return early. The listing of fora is also compared only once
  // the swapping has stopped.
  parar = true;
  trocador.join();
  // Without at least one swap the checks would pass and prove nothing.
  EXPECT_GT(trocas.load(), 0);
  EXPECT_EQ(retrato(fora), retratoDeFora);
  EXPECT_TRUE(perguntas.isEmpty());
  RecordProperty("escritas_que_chegaram", certas);
}

// A folder inside a tree being moved is swapped for a link to outside and
// back by a thread, as fast as it can: what the move keeps for its undo is
// only what was inside, never the bytes of the outside files.
TEST_F(ChamadasHostis, PastaMovidaNaoGuardaParaDesfazerOQueUmLinkTrocadoMostraFora) {
  rodar(p->aplicar(Politica::aprovarPorMim));
  // All files in fora/sub hold these same bytes, so one hash recognises any of them among the
  // contents the checkpoint keeps.
  const QString deFora = Checkpoints::_hash("segredo\n");
  const QByteArray alvo = QFile::encodeName(fora + QStringLiteral("/sub"));
  const QString raizDoProjeto = proj;
  // Minus one keeps the thread idle until the first tree is on disk; after that it holds the
  // number of the tree to disturb.
  std::atomic<int> volta{-1};
  std::atomic<bool> parar{false};
  std::atomic<int> trocas{0};
  std::thread trocador([&] {
    while (!parar) {
      // Read once per pass, so both names refer to the same round: with 12 they are arv12 and
      // mov12, even if the main loop moves on meanwhile.
      const int n = volta.load();
      if (n < 0) continue;
      // Before the move and after it: the folder is swapped wherever it is.
      for (const char *onde : {"arv", "mov"}) {
        const QByteArray pasta = QFile::encodeName(raizDoProjeto + QLatin1Char('/') + QLatin1String(onde) + QString::number(n));
        const QByteArray sub = pasta + "/sub", guardada = pasta + "/.guardada", elo = pasta + "/.elo";
        // Fails when the tree does not have this name at the moment, so the pass goes on to the
        // other name.
        if (::symlink(alvo.constData(), elo.constData()) != 0) continue;
        if (::rename(sub.constData(), guardada.constData()) == 0) {
          ::rename(elo.constData(), sub.constData());
          ::rename(sub.constData(), elo.constData());
          ::rename(guardada.constData(), sub.constData());
        }
        ::unlink(elo.constData());
        ++trocas;
      }
    }
  });
  int movidas = 0;
  for (int i = 0; i < 300; ++i) {
    const QString arv = QStringLiteral("arv") + QString::number(i);
    escrever(proj + QLatin1Char('/') + arv + QStringLiteral("/a.txt"), "dentro\n");
    escrever(proj + QLatin1Char('/') + arv + QStringLiteral("/sub/e.txt"), "dentro\n");
    escrever(proj + QLatin1Char('/') + arv + QStringLiteral("/sub/r.txt"), "dentro\n");
    // Published only after the three files are written. Until then the thread works on the
    // previous tree, so escrever cannot meet a swapped folder and write through the link into
    // fora.
    volta = i;
    const RespostaFerramenta r =
        chamar(QStringLiteral("mover_arquivo"), com({{"origem", arv}, {"destino", QStringLiteral("mov") + QString::number(i)}}));
    if (r.ok) ++movidas;
    EXPECT_FALSE(r.texto.contains(QStringLiteral("segredo"))) << r.texto.toStdString();
    bool vazou = false;
    // Nothing is recorded until the first change is persisted. The checkpoint covers all rounds so
    // far, so each check goes over the earlier trees again as well.
    if (contexto.checkpoint)
      for (const ArquivoDoCheckpoint &a : contexto.checkpoint->arquivos)
        if (a.hashAntes == deFora) {
          ADD_FAILURE() << "guardou o que estava fora: " << a.caminho.toStdString() << " na volta " << i;
          vazou = true;
        }
    // An entry once recorded would be reported again in each later round. Leaving by break, not by
    // return, still reaches the join below.
    if (vazou) break;
  }
  parar = true;
  trocador.join();
  EXPECT_GT(trocas.load(), 0);
  // Single moves may fail while their tree is changing, but if none went through, the checkpoint
  // check would have had nothing to examine.
  EXPECT_GT(movidas, 0);
  EXPECT_EQ(retrato(fora), retratoDeFora);
  EXPECT_TRUE(perguntas.isEmpty());
}
