// A scripted model turn through the real turn engine, the real dispatcher,
// the project gate and the undo store, in a temporary project with Git and
// in one without: every change is checkpointed and the review's undo of one
// hunk, one file and the whole turn gives back exactly the earlier bytes.

#include "core/conversa/com_estado.h"
#include "permissoes_abertas.h"

#include "core/conversa/motor_de_turno.h"
#include "core/ferramentas/catalogo_de_ferramentas.h"
#include "core/ferramentas/despachante.h"
#include "core/ferramentas/instrucoes_de_ferramentas.h"
#include "core/ferramentas/revisao_do_turno.h"
#include "core/projetos/ganchos_de_permissoes.h"
#include "tools/modelos/servidor_de_modelos.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <filesystem>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using modelos::Roteiro;
using modelos::ServidorDeModelos;

// Builds one streamed chunk with a single choice. With no second argument, fim becomes JSON null,
// so the chunk says the stream goes on. Both chamadas and texto close with an empty delta and a
// reason, "tool_calls" or "stop", which ends the round.
Json pedaco(Json delta, Json fim = nullptr) {
  return Json{{"id", "t"}, {"object", "chat.completion.chunk"}, {"model", "m1"},
              {"choices", Json::array({Json{{"index", 0}, {"delta", std::move(delta)}, {"finish_reason", fim}}})}};
}

// One round of tool calls, each call in one fragment.
Roteiro chamadas(const QList<std::pair<const char *, Json>> &lista) {
  // The round opens with a line of prose, so the turn has both text and calls to handle in the
  // same answer.
  QList<Json> eventos{pedaco(Json{{"role", "assistant"}, {"content", "Vou mexer nos arquivos."}})};
  int i = 0;
  for (const auto &[nome, args] : lista) {
    // The counter gives each call its index and its id, so the second call is index 1 and
    // "call_1". The arguments go as a string holding dumped JSON, not as a nested object, because
    // that is how the chat completion format carries them.
    Json chamada{{"index", i}, {"id", "call_" + std::to_string(i)}, {"type", "function"},
                 {"function", Json{{"name", nome}, {"arguments", args.dump()}}}};
    eventos << pedaco(Json{{"tool_calls", Json::array({chamada})}});
    ++i;
  }
  // The reason "tool_calls" is what tells the reader of the stream to run the calls and ask again,
  // where "stop" would end the turn.
  eventos << pedaco(Json::object(), "tool_calls");
  return Roteiro::eventos(eventos);
}

// A final answer: one chunk with the whole text and one that stops. Tests queue it after chamadas,
// for the request that follows the tool results.
Roteiro texto(const char *t) {
  return Roteiro::eventos({pedaco(Json{{"role", "assistant"}, {"content", t}}), pedaco(Json::object(), "stop")});
}

// Runs Git in the folder and waits up to 20 seconds for it. Only standard output comes back, which
// is what the tests compare; an empty string from a porcelain status means nothing to report.
QString git(const QString &pasta, QStringList args) {
  QProcess p;
  p.setWorkingDirectory(pasta);
  // A status must not refresh the index itself: the index is what is compared.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("GIT_OPTIONAL_LOCKS"), QStringLiteral("0"));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral("git"), args);
  p.waitForFinished(20000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Every file of the tree (Git's own folder apart) by its digest.
std::map<QString, QByteArray> retrato(const QString &raiz) {
  std::map<QString, QByteArray> r;
  // Hidden is asked for so that a dot file left in the project shows up as a difference too.
  QDirIterator it(raiz, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString c = it.next();
    const QString rel = QDir(raiz).relativeFilePath(c);
    // The path is relative to the root, so the prefix matches only the Git folder at the top of
    // the project.
    if (rel.startsWith(QLatin1String(".git/"))) continue;
    QFile f(c);
    f.open(QIODevice::ReadOnly);
    r[rel] = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
  }
  return r;
}

// What Git keeps: the index's bytes, the refs and the object files.
QString estadoDoGit(const QString &raiz) {
  // Joins four things into one comparable text: the index digest, the refs, the object paths and
  // the porcelain status. Equal texts before and after a turn mean that nothing was staged or
  // committed and that no object file was added.
  QFile indice(raiz + QStringLiteral("/.git/index"));
  indice.open(QIODevice::ReadOnly);
  QStringList objetos;
  QDirIterator it(raiz + QStringLiteral("/.git/objects"), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) objetos << it.next();
  // Directory iteration promises no order, so the paths are sorted; otherwise two equal stores
  // could give different texts.
  objetos.sort();
  return QString::fromLatin1(QCryptographicHash::hash(indice.readAll(), QCryptographicHash::Sha256).toHex()) +
         QLatin1Char('\n') + git(raiz, {QStringLiteral("for-each-ref")}) + objetos.join(QLatin1Char('\n')) +
         QLatin1Char('\n') + git(raiz, {QStringLiteral("status"), QStringLiteral("--porcelain")});
}

// Missing parent folders are made first, so a test can name a nested path directly, and an
// existing file is truncated. The function returns void because ASSERT_TRUE can only be used in
// one that does.
void escrever(const QString &caminho, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(caminho).absolutePath());
  QFile f(caminho);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// The whole tree as the disk has it (Git's own folder apart), links not
// followed: each path's kind, permission bits and bytes or link target.
std::map<std::string, std::string> arvore(const QString &raiz) {
  namespace fs = std::filesystem;
  // Unlike retrato, this map also holds folders, modes and links, so a lost empty folder or a
  // dropped executable bit makes two trees differ.
  std::map<std::string, std::string> r;
  const fs::path base(QFile::encodeName(raiz).toStdString());
  for (auto it = fs::recursive_directory_iterator(base); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path p = it->path();
    const std::string rel = p.lexically_relative(base).string();
    if (rel == ".git") {
      // Skipping the entry alone would still walk into the folder. Turning off the pending
      // recursion keeps everything below it out of the map.
      it.disable_recursion_pending();
      continue;
    }
    // This asks about the link itself. A call that followed it would record a link to a file as a
    // regular file, and a link replaced by a copy of its target would go unnoticed.
    const fs::file_status st = fs::symlink_status(p);
    // The mode is written in octal, so permissions 0755 become "755" and can be read in a failed
    // comparison.
    const std::string modo = QString::number(int(st.permissions() & fs::perms::mask), 8).toStdString();
    if (fs::is_symlink(st)) {
      r[rel] = "link " + fs::read_symlink(p).string();
    } else if (fs::is_directory(st)) {
      r[rel] = "pasta " + modo;
    } else {
      QFile f(QFile::decodeName(QByteArray::fromStdString(p.string())));
      f.open(QIODevice::ReadOnly);
      // The bytes go in as hex so that two files compare exactly and a difference prints legibly
      // even when the content is not text.
      r[rel] = "arquivo " + modo + " " + f.readAll().toHex().toStdString();
    }
  }
  return r;
}

// Leaves the project with one commit and a clean status, so a later empty status proves that the
// undo is complete for Git. The identity is passed on the command line because the machine may
// have none configured, and the commit would then fail.
void commitarTudo(const QString &proj) {
  git(proj, {QStringLiteral("init"), QStringLiteral("-q")});
  git(proj, {QStringLiteral("add"), QStringLiteral("-A")});
  git(proj, {QStringLiteral("-c"), QStringLiteral("user.name=t"), QStringLiteral("-c"), QStringLiteral("user.email=t@t"),
             QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("base")});
}

// Sets mode 0755 through std::filesystem. Git tracks the executable bit and arvore records the
// whole mode, so an undo that rewrote the file without it would fail both checks.
void executavel(const QString &caminho) {
  std::filesystem::permissions(QFile::encodeName(caminho).toStdString(), std::filesystem::perms(0755));
}

// Each round rebuilds the state, projects, checkpoints, tools, review and engine through iniciar,
// while the scripted server and the recorded answers live as long as the test. Those two must
// therefore be cleared between rounds, as turno does and as the first test does by hand.
class TurnoComFerramentas : public ComEstado {
protected:
  void SetUp() override {
    ComEstado::SetUp();
    // This copy is taken before abrirPermissoes receives the shared hooks, so TearDown can put
    // back what was there and other tests in the process are not left with open permissions.
    antes = ganchosDePermissoes();
    abrirPermissoes(ganchosDePermissoes());
    ASSERT_TRUE(servidor.iniciar());
  }
  void TearDown() override {
    // The engine and the review were built on the state, so they go before the base class tears
    // its part down.
    encerrarRodada();
    ComEstado::TearDown();
    ganchosDePermissoes() = antes;
  }

  // The state, the engine and the tools over fresh folders, with the
  // project registered under "demo".
  AppState &iniciar(const QString &pasta) {
    // A state of an earlier round ends first: its engine's late requests
    // would take the answers queued for this round.
    encerrarRodada();
    // The neighbours are filled in before criar because they are moved into the state. The lambdas
    // capture only this and read projetos and ferramentas when called, so they can be written
    // before those objects exist.
    Vizinhos v;
    v.projetos.projetoPorNome = [this](QString nome) -> std::optional<ProjetoConhecido> {
      // An unknown name gives nullopt, never a made-up project.
      const auto p = projetos->porNome(nome);
      if (!p) return std::nullopt;
      return p->conhecido();
    };
    // The lambda only forwards to a member coroutine and is not one itself, so the running
    // coroutine does not depend on the lambda's own captures staying alive.
    v.ferramentas.atender = [this](PedidoFerramenta p, std::function<QCoro::Task<void>(CheckpointDoTurno)> g,
                                   std::optional<CheckpointDoTurno> c, QString id, QString projeto, QString nome,
                                   QString mensagem) {
      return atenderGravando(std::move(p), std::move(g), std::move(c), id, projeto, nome, mensagem);
    };
    v.ferramentas.ferramentaTemEfeito = [](QString n) { return ferramentaTemEfeito(n); };
    v.ferramentas.ferramentaMudaArquivos = [](QString n) { return ferramentaMudaArquivos(n); };
    v.ferramentas.rotuloEmCurso = [](PedidoFerramenta p) { return rotuloEmCurso(p); };
    AppState &a = criar(std::move(v));
    // The order matters from here on: the projects take the store, the tools take raw pointers to
    // the projects and the checkpoints, and the review takes the state and the tools.
    projetos = std::make_unique<Projetos>(store.get());
    checkpoints = std::make_unique<Checkpoints>(pastas.suporte + QStringLiteral("/checkpoints"));
    ferramentas = std::make_unique<Ferramentas>(projetos.get(), checkpoints.get());
    revisao = std::make_unique<RevisaoDoTurno>(a, *ferramentas);
    ligarRevisao(a.vizinhos.projetos, *revisao);
    Projeto p;
    p.nome = QStringLiteral("demo");
    p.caminho = pasta;
    // Registration has to finish before a conversation uses "demo", since projetoPorNome finds the
    // folder through this record.
    rodar(projetos->registrarSemAbrir(p));

    VizinhosDoTurno vt;
    // The hooks are asked at the time of the call, so the catalogue offered to the model follows
    // the permissions that SetUp opened.
    vt.catalogo = [](bool codigo) {
      return especsDoCatalogo(codigo, [](QString porta) { return ganchosDePermissoes().de(porta); });
    };
    motor = std::make_unique<MotorDeTurno>(a, std::move(vt), relogio.temporizacao());
    motor->ligar();
    ProviderProfile perfilDoTeste = perfil(QStringLiteral("p1"), QStringLiteral("m1"));
    // The profile points at the scripted server, so a sent message is answered from its queue and
    // not by a real model.
    perfilDoTeste.baseUrl = servidor.urlV1();
    rodar(a.saveProvider(perfilDoTeste, QStringLiteral("chave")));
    return a;
  }

  // Can be called at any time, including before the first round and again from TearDown: a null or
  // already closing state is skipped, and resetting an empty pointer does nothing. The state ends
  // first, while the engine that works on it still exists.
  void encerrarRodada() {
    if (estado && !estado->encerrando) rodar(estado->encerrar());
    motor.reset();
    revisao.reset();
  }

  // The real dispatcher, its answers kept for the test.
  QCoro::Task<RespostaFerramenta> atenderGravando(PedidoFerramenta p,
                                                  std::function<QCoro::Task<void>(CheckpointDoTurno)> g,
                                                  std::optional<CheckpointDoTurno> c, QString id, QString projeto,
                                                  QString nome, QString mensagem) {
    // The parameters are taken by value because the coroutine may suspend after its caller's
    // arguments are gone. Each answer is appended once its tool ends, and the tests read respostas
    // by the position of the call in the script.
    RespostaFerramenta r = co_await ferramentas->atenderDoTurno(std::move(p), std::move(g), std::move(c), id,
                                                                projeto, nome, mensagem);
    respostas << r;
    co_return r;
  }

  // A code conversation on the project "demo" in `proj`, its turn answered
  // by the given tool calls and then a text; the stored answer.
  Message turno(const QString &proj, const QString &id, const QList<std::pair<const char *, Json>> &lista) {
    // What an earlier turn left behind goes first, so the indexes in respostas and the queue on
    // the server belong to this turn alone.
    respostas.clear();
    servidor.limpar();
    AppState &a = iniciar(proj);
    Conversation c = conversa(id);
    c.codigo = true;
    c.projeto = QStringLiteral("demo");
    rodar(db->upsertConversation(c));
    rodar(a.openConversation(c.id));
    // Two answers are queued because one turn makes two requests here: the first receives the tool
    // calls, and the one sent with their results receives the closing text.
    servidor.enfileirar(chamadas(lista));
    servidor.enfileirar(texto("Pronto."));
    EXPECT_EQ(rodar(a.send(QStringLiteral("mexa nos arquivos"))), ResultadoEnvio::enviado);
    // The message is read from the database and not from the state in memory, so the tests see the
    // checkpoint that was really stored.
    return rodar(db->listMessages(c.id)).last();
  }

  ServidorDeModelos servidor;
  GanchosDePermissoes antes;
  // Members are destroyed in reverse order. With this declaration order the engine and the review
  // go first, then the tools, and only then the checkpoints and projects that the tools point to.
  std::unique_ptr<Projetos> projetos;
  std::unique_ptr<Checkpoints> checkpoints;
  std::unique_ptr<Ferramentas> ferramentas;
  std::unique_ptr<RevisaoDoTurno> revisao;
  std::unique_ptr<MotorDeTurno> motor;
  QList<RespostaFerramenta> respostas;
};

} // namespace

TEST_F(TurnoComFerramentas, OTurnoMudaOsArquivosEADesfeitaDevolveOsBytes) {
  for (const bool comGit : {true, false}) {
    SCOPED_TRACE(comGit ? "com Git" : "sem Git");
    respostas.clear();
    servidor.limpar();
    const QString proj = raiz.path() + (comGit ? QStringLiteral("/com-git") : QStringLiteral("/sem-git"));
    escrever(proj + QStringLiteral("/a.txt"), "linha 1\nlinha 2\nlinha 3\n");
    escrever(proj + QStringLiteral("/b.txt"), "b antes\n");
    escrever(proj + QStringLiteral("/m.txt"), "para mover\n");
    // This is a plain file with the name that the patch later uses as a folder, so creating
    // bloqueio/c.txt has to fail.
    escrever(proj + QStringLiteral("/bloqueio"), "um arquivo no lugar de uma pasta\n");
    if (comGit) {
      git(proj, {QStringLiteral("init"), QStringLiteral("-q")});
      // Only two files are tracked. The others stay untracked, and the undo must bring m.txt back
      // to its place without Git knowing its content.
      git(proj, {QStringLiteral("add"), QStringLiteral("a.txt"), QStringLiteral("b.txt")});
      git(proj, {QStringLiteral("-c"), QStringLiteral("user.name=t"), QStringLiteral("-c"),
                 QStringLiteral("user.email=t@t"), QStringLiteral("commit"), QStringLiteral("-qm"),
                 QStringLiteral("base")});
    }
    // Both pictures are taken before iniciar, so a file that the registration or the engine left
    // in the project would count as a difference too.
    const auto bytesAntes = retrato(proj);
    const QString gitAntes = comGit ? estadoDoGit(proj) : QString();

    AppState &a = iniciar(proj);
    Conversation c = conversa(QStringLiteral("turno-") + (comGit ? QStringLiteral("git") : QStringLiteral("pasta")));
    c.codigo = true;
    c.projeto = QStringLiteral("demo");
    rodar(db->upsertConversation(c));
    rodar(a.openConversation(c.id));

    // The first change is valid and the second cannot succeed. Seeing b.txt with its old bytes
    // afterwards shows that the batch is all or nothing.
    const Json patch = Json::array(
        {Json{{"caminho", "b.txt"}, {"modo", "editar"}, {"trecho_antigo", "b antes"}, {"trecho_novo", "b depois"}},
         Json{{"caminho", "bloqueio/c.txt"}, {"modo", "criar"}, {"conteudo", "nunca chega\n"}}});
    servidor.enfileirar(chamadas({
        {"escrever_arquivo", Json{{"caminho", "novo.txt"}, {"conteudo", "novo\n"}}},
        {"editar_arquivo", Json{{"caminho", "a.txt"}, {"trecho_antigo", "linha 2"}, {"trecho_novo", "linha dois"}}},
        {"aplicar_patch", Json{{"alteracoes", patch}}},
        {"criar_pasta", Json{{"caminho", "sub"}}},
        {"mover_arquivo", Json{{"origem", "m.txt"}, {"destino", "sub/m.txt"}}},
        {"buscar_arquivos", Json{{"texto", "linha dois"}}},
    }));
    servidor.enfileirar(texto("Pronto."));
    EXPECT_EQ(rodar(a.send(QStringLiteral("arrume os arquivos"))), ResultadoEnvio::enviado);

    // One answer for each of the six calls: the failed patch at index 2 does not stop the three
    // that come after it.
    ASSERT_EQ(respostas.size(), 6);
    EXPECT_TRUE(respostas[0].ok) << respostas[0].texto.toStdString();
    EXPECT_TRUE(respostas[1].ok) << respostas[1].texto.toStdString();
    EXPECT_FALSE(respostas[2].ok);
    EXPECT_TRUE(respostas[2].texto.contains(QStringLiteral("O lote foi restaurado."))) << respostas[2].texto.toStdString();
    EXPECT_TRUE(respostas[3].ok) << respostas[3].texto.toStdString();
    EXPECT_TRUE(respostas[4].ok) << respostas[4].texto.toStdString();
    // The hit reads as path, line, column and text. The edited line is the second and the match
    // starts it, hence 2:1, and finding "linha dois" proves that the search sees the edit made
    // earlier in the same turn.
    EXPECT_TRUE(respostas[5].texto.contains(QStringLiteral("a.txt:2:1:linha dois"))) << respostas[5].texto.toStdString();
    // The tools reached the disk; the failed batch left b.txt as it was.
    EXPECT_EQ(retrato(proj).count(QStringLiteral("novo.txt")), 1u);
    EXPECT_EQ(retrato(proj).count(QStringLiteral("sub/m.txt")), 1u);
    EXPECT_EQ(retrato(proj)[QStringLiteral("b.txt")], bytesAntes.at(QStringLiteral("b.txt")));
    // The model was offered the catalogue's file tools.
    ASSERT_GE(servidor.pedidos().size(), 1);
    QStringList oferecidas;
    for (const modelos::PedidoGravado &pedido : servidor.pedidos()) {
      const Json corpo = pedido.json();
      // Requests that carry no tools are passed over, since only one that has them can show what
      // was offered.
      if (!corpo.is_object() || !corpo.contains("tools")) continue;
      for (const Json &f : corpo["tools"]) oferecidas << QString::fromStdString(f["function"]["name"].get<std::string>());
    }
    EXPECT_TRUE(oferecidas.contains(QStringLiteral("aplicar_patch")));
    EXPECT_TRUE(oferecidas.contains(QStringLiteral("buscar_arquivos")));

    // The answer as the engine stored it carries the turn's checkpoint.
    const Message m = rodar(db->listMessages(c.id)).last();
    ASSERT_TRUE(m.execucao && m.execucao->checkpoint);
    const CheckpointDoTurno cp = *m.execucao->checkpoint;
    // Checkpoints live in the program's own store, never in the project.
    EXPECT_FALSE(QDir(proj).exists(QStringLiteral(".vexora-checkpoints")));
    QStringList guardados;
    for (const ArquivoDoCheckpoint &f : cp.arquivos) guardados << QDir(proj).relativeFilePath(f.caminho);
    // A move is recorded at both ends: the undo needs m.txt to bring it back and sub/m.txt to take
    // it away.
    for (const char *n : {"novo.txt", "a.txt", "m.txt", "sub/m.txt"})
      EXPECT_TRUE(guardados.contains(QString::fromLatin1(n))) << n << " " << guardados.join(u',').toStdString();

    // One hunk, one file, then the rest of the turn.
    const QString caminhoA = QDir(proj).filePath(QStringLiteral("a.txt"));
    const std::shared_ptr<ArquivoParaRevisao> rev = rodar(a.revisarArquivo(c.id, m.id, caminhoA));
    ASSERT_TRUE(rev && rev->diff);
    EXPECT_FALSE(rev->mudou);
    ASSERT_EQ(rev->diff->hunks.size(), 1u);
    EXPECT_TRUE(rodar(a.desfazerHunk(c.id, m.id, caminhoA, rev->diff->hunks[0].indice)).concluiu());
    EXPECT_EQ(retrato(proj)[QStringLiteral("a.txt")], bytesAntes.at(QStringLiteral("a.txt")));
    const ResultadoDeRestauracao umArquivo =
        rodar(a.desfazerArquivo(c.id, m.id, QDir(proj).filePath(QStringLiteral("novo.txt"))));
    EXPECT_TRUE(umArquivo.concluiu()) << umArquivo.falhas.join(u';').toStdString();
    EXPECT_EQ(retrato(proj).count(QStringLiteral("novo.txt")), 0u);
    // By now a.txt and novo.txt are already back to their earlier state. Undoing the whole turn
    // must accept that and still conclude, without reporting them as failures.
    const ResultadoDeRestauracao turno = rodar(a.desfazerTurno(c.id, m.id));
    EXPECT_TRUE(turno.concluiu()) << turno.falhas.join(u';').toStdString() << turno.conflitos.join(u';').toStdString();

    auto depois = retrato(proj);
    EXPECT_EQ(depois, bytesAntes);
    if (comGit) {
      // The undo works on the project's files alone: the index, the refs and the object store must
      // be as they were before the turn.
      EXPECT_EQ(estadoDoGit(proj), gitAntes);
    }
    const Message guardada = rodar(db->listMessages(c.id)).last();
    ASSERT_TRUE(guardada.execucao);
    // The stored message is read again, because the undone state must survive outside the memory
    // of the running program.
    EXPECT_EQ(guardada.execucao->etapa, QStringLiteral("desfeita"));
    EXPECT_EQ(guardada.execucao->checkpoint->estado, QStringLiteral("restaurado"));
  }
}

TEST_F(TurnoComFerramentas, MoverECopiarAbremORegistroEUmCheckpointJuntaOTurnoTodo) {
  struct Caso {
    const char *nome;
    bool escreveDepois;
  };
  // The first case has no writing tool, so its checkpoint can only come from the move and the
  // copy. The second adds a write and must still end in a single checkpoint that undoes all three.
  for (const Caso caso : {Caso{"so-mover", false}, Caso{"mover-e-escrever", true}}) {
    SCOPED_TRACE(caso.nome);
    const QString proj = raiz.path() + QLatin1Char('/') + QString::fromLatin1(caso.nome);
    escrever(proj + QStringLiteral("/m.txt"), "para mover\n");
    escrever(proj + QStringLiteral("/c.txt"), "para copiar\n");
    commitarTudo(proj);
    // This local holds the tree before the turn and hides the fixture's member of the same name,
    // which keeps the permission hooks.
    const auto antes = arvore(proj);
    QList<std::pair<const char *, Json>> lista{
        {"mover_arquivo", Json{{"origem", "m.txt"}, {"destino", "movido.txt"}}},
        {"copiar_arquivo", Json{{"origem", "c.txt"}, {"destino", "copia.txt"}}}};
    if (caso.escreveDepois) lista.append({"escrever_arquivo", Json{{"caminho", "novo.txt"}, {"conteudo", "novo\n"}}});
    const Message m = turno(proj, QStringLiteral("cp-") + QString::fromLatin1(caso.nome), lista);
    for (const RespostaFerramenta &r : respostas) EXPECT_TRUE(r.ok) << r.texto.toStdString();
    ASSERT_TRUE(m.execucao && m.execucao->checkpoint) << "sem registro do turno";
    QStringList guardados;
    for (const ArquivoDoCheckpoint &f : m.execucao->checkpoint->arquivos) guardados << QDir(proj).relativeFilePath(f.caminho);
    for (const char *n : {"m.txt", "movido.txt", "copia.txt"})
      EXPECT_TRUE(guardados.contains(QString::fromLatin1(n))) << n << ": " << guardados.join(u',').toStdString();
    // Without this check the comparison after the undo would also pass if the tools had done
    // nothing.
    EXPECT_NE(arvore(proj), antes);

    const ResultadoDeRestauracao r = rodar(estado->desfazerTurno(m.conversationId, m.id));
    EXPECT_TRUE(r.concluiu()) << r.falhas.join(u';').toStdString();
    EXPECT_EQ(arvore(proj), antes);
    EXPECT_EQ(git(proj, {QStringLiteral("status"), QStringLiteral("--porcelain")}).toStdString(), "");
  }
}

TEST_F(TurnoComFerramentas, PatchRecusaArquivoQueNaoEUtf8EGuardaOsOutrosBytes) {
  const QString proj = raiz.path() + QStringLiteral("/patch");
  // The byte E9 followed by a line break is not valid UTF-8. The passage to replace is plain
  // ASCII, so the refusal has to come from checking the whole file and not just the matched text.
  const QByteArray latin("caf\xe9\nlinha dois\na\xe7\xe3o\n");
  // Starts with the UTF-8 byte order mark and uses CRLF, two things that a careless read and write
  // in text mode would lose.
  const QByteArray bom("\xef\xbb\xbfum\r\ndois\r\n");
  escrever(proj + QStringLiteral("/latin.txt"), latin);
  escrever(proj + QStringLiteral("/bom.txt"), bom);
  escrever(proj + QStringLiteral("/bloqueio"), "um arquivo no lugar de uma pasta\n");
  commitarTudo(proj);
  const Json soLatin = Json::array({Json{{"caminho", "latin.txt"}, {"trecho_antigo", "linha dois"}, {"trecho_novo", "linha 2"}}});
  // The batch fails on its second file and rolls the first back.
  const Json desfeito = Json::array(
      {Json{{"caminho", "latin.txt"}, {"trecho_antigo", "linha dois"}, {"trecho_novo", "linha 2"}},
       Json{{"caminho", "bloqueio/c.txt"}, {"modo", "criar"}, {"conteudo", "nunca chega\n"}}});
  const Json soBom = Json::array({Json{{"caminho", "bom.txt"}, {"trecho_antigo", "dois"}, {"trecho_novo", "2"}}});
  turno(proj, QStringLiteral("patch"),
        {{"aplicar_patch", Json{{"alteracoes", soLatin}}},
         {"aplicar_patch", Json{{"alteracoes", desfeito}}},
         {"aplicar_patch", Json{{"alteracoes", soBom}}},
         {"editar_arquivo", Json{{"caminho", "bom.txt"}, {"trecho_antigo", "um"}, {"trecho_novo", "1"}}}});
  ASSERT_EQ(respostas.size(), 4);
  EXPECT_FALSE(respostas[0].ok);
  EXPECT_TRUE(respostas[0].texto.contains(QStringLiteral("não é texto UTF-8 válido"))) << respostas[0].texto.toStdString();
  EXPECT_FALSE(respostas[1].ok);
  EXPECT_TRUE(respostas[2].ok) << respostas[2].texto.toStdString();
  EXPECT_TRUE(respostas[3].ok) << respostas[3].texto.toStdString();
  QFile l(proj + QStringLiteral("/latin.txt")), b(proj + QStringLiteral("/bom.txt"));
  ASSERT_TRUE(l.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
  // Decoding as UTF-8 and writing back would have replaced the accented bytes, so the file is
  // compared byte by byte.
  EXPECT_EQ(l.readAll(), latin);
  // Only the patched and edited lines change: the mark at the start and the
  // line ends stay.
  EXPECT_EQ(b.readAll(), QByteArray("\xef\xbb\xbf" "1\r\n2\r\n"));
}

TEST_F(TurnoComFerramentas, DesfazerDevolveAArvoreExataNumRepositorio) {
  const QString proj = raiz.path() + QStringLiteral("/arvore");
  escrever(proj + QStringLiteral("/run.sh"), "echo oi\n");
  escrever(proj + QStringLiteral("/tool.sh"), "echo tool\n");
  executavel(proj + QStringLiteral("/run.sh"));
  executavel(proj + QStringLiteral("/tool.sh"));
  escrever(proj + QStringLiteral("/alvo.txt"), "alvo\n");
  // The target is relative, and arvore records its text, so the undo must restore the link as
  // written and not a resolved path.
  QFile::link(QStringLiteral("alvo.txt"), proj + QStringLiteral("/link.txt"));
  escrever(proj + QStringLiteral("/pasta/a.txt"), "a\n");
  escrever(proj + QStringLiteral("/pasta/sub/b.txt"), "b\n");
  escrever(proj + QStringLiteral("/pasta/sub/x.sh"), "echo x\n");
  executavel(proj + QStringLiteral("/pasta/sub/x.sh"));
  // Git does not track empty folders, so only arvore can notice if this one is lost when pasta is
  // moved and brought back.
  QDir().mkpath(proj + QStringLiteral("/pasta/vazia"));
  std::filesystem::create_symlink("a.txt", QFile::encodeName(proj + QStringLiteral("/pasta/ln")).toStdString());
  commitarTudo(proj);
  const auto antes = arvore(proj);

  // Each call puts a different kind of entry at stake: an executable's content, a removed file, a
  // link written over, a whole folder moved, new nested folders and an empty new one.
  const Message m = turno(proj, QStringLiteral("arvore"),
                          {{"editar_arquivo", Json{{"caminho", "run.sh"}, {"trecho_antigo", "oi"}, {"trecho_novo", "ola"}}},
                           {"remover_arquivo", Json{{"caminho", "tool.sh"}}},
                           {"escrever_arquivo", Json{{"caminho", "link.txt"}, {"conteudo", "novo\n"}}},
                           {"mover_arquivo", Json{{"origem", "pasta"}, {"destino", "movida"}}},
                           {"escrever_arquivo", Json{{"caminho", "novas/dentro/n.txt"}, {"conteudo", "n\n"}}},
                           {"criar_pasta", Json{{"caminho", "feita"}}}});
  ASSERT_EQ(respostas.size(), 6);
  for (const RespostaFerramenta &r : respostas) EXPECT_TRUE(r.ok) << r.texto.toStdString();
  ASSERT_TRUE(m.execucao && m.execucao->checkpoint);
  EXPECT_NE(arvore(proj), antes);

  // The executable's one hunk first, then the rest of the turn.
  const QString run = QDir(proj).filePath(QStringLiteral("run.sh"));
  const std::shared_ptr<ArquivoParaRevisao> rev = rodar(estado->revisarArquivo(m.conversationId, m.id, run));
  ASSERT_TRUE(rev && rev->diff && rev->diff->hunks.size() == 1u);
  EXPECT_TRUE(rodar(estado->desfazerHunk(m.conversationId, m.id, run, rev->diff->hunks[0].indice)).concluiu());
  // The value includes the mode, so this also proves that undoing a hunk keeps the file
  // executable.
  EXPECT_EQ(arvore(proj).at("run.sh"), antes.at("run.sh"));
  const ResultadoDeRestauracao r = rodar(estado->desfazerTurno(m.conversationId, m.id));
  EXPECT_TRUE(r.concluiu()) << r.falhas.join(u';').toStdString() << r.conflitos.join(u';').toStdString();
  EXPECT_EQ(arvore(proj), antes);
  // Ignored files are listed as well, so a leftover that an ignore rule would hide still fails the
  // test.
  EXPECT_EQ(git(proj, {QStringLiteral("status"), QStringLiteral("--porcelain"), QStringLiteral("--ignored")}).toStdString(), "");
}

TEST_F(TurnoComFerramentas, DesfazerDizOQueNaoDevolveuEmVezDeContarComoDevolvido) {
  const QString proj = raiz.path() + QStringLiteral("/sobra");
  escrever(proj + QStringLiteral("/a.txt"), "a\n");
  commitarTudo(proj);
  const Message m = turno(proj, QStringLiteral("sobra"),
                          {{"escrever_arquivo", Json{{"caminho", "nova/n.txt"}, {"conteudo", "n\n"}}}});
  ASSERT_EQ(respostas.size(), 1);
  EXPECT_TRUE(respostas[0].ok) << respostas[0].texto.toStdString();
  // Something the turn never recorded lands in the folder it created.
  escrever(proj + QStringLiteral("/nova/da-pessoa.txt"), "meu\n");

  const ResultadoDeRestauracao r = rodar(estado->desfazerTurno(m.conversationId, m.id));
  // The recorded n.txt can be removed, but nova still holds the other file and must stay. The
  // result therefore does not count as concluded and has one failure, which starts with the
  // folder's path.
  EXPECT_FALSE(r.concluiu());
  const QString pasta = QDir(proj).filePath(QStringLiteral("nova"));
  EXPECT_FALSE(r.restaurados.contains(pasta)) << r.restaurados.join(u';').toStdString();
  ASSERT_EQ(r.falhas.size(), 1) << r.restaurados.join(u';').toStdString();
  EXPECT_TRUE(r.falhas[0].startsWith(pasta + QStringLiteral(": "))) << r.falhas[0].toStdString();
  EXPECT_TRUE(QFile::exists(proj + QStringLiteral("/nova/da-pessoa.txt")));
  EXPECT_FALSE(QFile::exists(proj + QStringLiteral("/nova/n.txt")));
}

TEST_F(TurnoComFerramentas, PastaGrandeDemaisParaDesfazerNaoSeMove) {
  const QString proj = raiz.path() + QStringLiteral("/grande");
  // The bound is inclusive, so this makes 2001 files of one byte each, from 0.txt to 2000.txt.
  for (int i = 0; i <= 2000; ++i) escrever(proj + QStringLiteral("/muitos/%1.txt").arg(i), "x");
  turno(proj, QStringLiteral("grande"), {{"mover_arquivo", Json{{"origem", "muitos"}, {"destino", "outro"}}}});
  ASSERT_EQ(respostas.size(), 1);
  EXPECT_FALSE(respostas[0].ok);
  EXPECT_TRUE(respostas[0].texto.contains(QStringLiteral("passa do limite seguro para desfazer. Nada foi alterado.")))
      << respostas[0].texto.toStdString();
  // The refusal must come before anything moves: the source is still a folder and the destination
  // does not exist.
  EXPECT_TRUE(QFileInfo(proj + QStringLiteral("/muitos")).isDir());
  EXPECT_FALSE(QFileInfo::exists(proj + QStringLiteral("/outro")));
}
