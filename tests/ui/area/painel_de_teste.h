#pragma once

// The project panel over a real project: a Git repository in a fresh folder,
// a projects service of the test's own, the permission gate at a value the
// test chooses, and the panel's hooks pointed at the test's stand-ins.

#include "core/projetos/ganchos_de_permissoes.h"
#include "core/projetos/projetos.h"
#include "core/tarefas/tarefa.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "ui/area/estado_do_projeto_painel.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <memory>

// Another device's or a server's files, over a local folder: every call
// waits `latencia` ms first, and a path under `falhar` fails.
class ClienteDeArquivosDeTeste : public ClienteDeArquivos {
public:
  // Zero skips the timer altogether, so the call goes on without returning to the event loop.
  int latencia = 0;
  QString falhar;
  // listar raises emCurso before it waits and lowers it afterwards, and the maximum keeps the
  // peak: three listings waiting together leave 3, the same three in sequence leave 1.
  int emCurso = 0, maximoAoMesmoTempo = 0;
  QStringList listadas;

  QCoro::Task<std::optional<QByteArray>> lerBytesSeExistir(QString c) override {
    co_await esperar(c);
    QFile f(c);
    // Any file that cannot be opened gives nullopt, while an empty file gives an empty array, so
    // callers can tell the two apart.
    if (!f.open(QIODevice::ReadOnly)) co_return std::nullopt;
    co_return f.readAll();
  }
  QCoro::Task<void> gravarBytes(QString c, QByteArray b) override {
    co_await esperar(c);
    QFile f(c);
    // Opening for writing truncates an existing file but does not create missing folders, so a
    // path in an absent folder throws. A short write throws too.
    if (!f.open(QIODevice::WriteOnly) || f.write(b) != b.size()) throw std::runtime_error("falha de escrita");
  }
  QCoro::Task<void> remover(QString c) override {
    co_await esperar(c);
    QFile::remove(c);
  }
  QCoro::Task<QList<ItemArquivo>> listar(QString pasta) override {
    ++emCurso;
    maximoAoMesmoTempo = std::max(maximoAoMesmoTempo, emCurso);
    // Noted before the wait, so the list holds the order in which listings were asked for,
    // including those that fail.
    listadas << pasta;
    co_await esperar(pasta);
    --emCurso;
    QList<ItemArquivo> r;
    // Hidden entries such as .git are included, and folders report size 0.
    for (const QFileInfo &i : QDir(pasta).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
      r.append({i.fileName(), pasta + u'/' + i.fileName(), i.isDir(), i.isDir() ? 0 : i.size()});
    co_return r;
  }
  QCoro::Task<bool> existe(QString c) override {
    co_await esperar(c);
    co_return QFileInfo::exists(c);
  }
  QCoro::Task<void> mover(QString de, QString para) override {
    co_await esperar(de);
    if (!QDir().rename(de, para)) throw std::runtime_error("falha ao mover");
  }
  QCoro::Task<void> criarPasta(QString c) override {
    co_await esperar(c);
    // Creates missing parents as well and accepts a folder that already exists.
    QDir().mkpath(c);
  }
  QCoro::Task<void> criarArquivo(QString c) override {
    co_await esperar(c);
    QFile f(c);
    // NewOnly refuses an existing file, so its content is kept and the caller gets the error.
    if (!f.open(QIODevice::NewOnly)) throw std::runtime_error("já existe");
  }

private:
  // Taking the path by reference works because each caller holds its own copy in its coroutine
  // frame while it awaits this.
  QCoro::Task<void> esperar(const QString &c) {
    if (latencia > 0) {
      QTimer t;
      t.setSingleShot(true);
      t.start(latencia);
      co_await qCoro(&t, &QTimer::timeout);
    }
    if (!falhar.isEmpty() && c.startsWith(falhar)) {
      --emCurso;
      throw std::runtime_error("Sem conexão com o servidor.");
    }
  }
};

// A terminal as the panel follows it: connected or not, telling of changes.
class TerminalDeTeste : public QObject {
  Q_OBJECT
public:
  bool conectado = false;
  // Emits even when the value stays the same, so a test can also use it as a plain signal.
  void definir(bool c) {
    conectado = c;
    Q_EMIT mudou();
  }
Q_SIGNALS:
  void mudou();
};

// Tests derive from this and call abrirPainel once portao and the other members are as they need
// them.
class ComProjeto : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    _permissoes = ganchosDePermissoes();
    GanchosDePermissoes &g = ganchosDePermissoes();
    g.exigir = [this](QString porta, QString pedido) -> QCoro::Task<void> {
      // Refuses the "arquivos" gate alone; other gates pass here whatever portao says, although
      // autorizar below answers false for all of them unless it is "permitir".
      if (porta == u"arquivos" && portao != u"permitir") throw RecusaDePorta(porta, pedido);
      co_return;
    };
    g.autorizar = [this](QString, QString) -> QCoro::Task<bool> { co_return portao == u"permitir"; };
    g.de = [this](QString) { return portao; };
    g.dentroDaCerca = [](QString) { return true; };
    g.naPastaPermitida = [](QString) { return true; };
    g.anotar = [](QString, QString, QString) {};
    projetos = std::make_unique<Projetos>();
    Projetos::instalar(projetos.get());
    raiz = QDir(temporaria(QStringLiteral("app"))).absolutePath();
    QDir().mkpath(raiz);
    QProcess git;
    git.setWorkingDirectory(raiz);
    git.start(QStringLiteral("git"), {QStringLiteral("init"), QStringLiteral("-q")});
    ASSERT_TRUE(git.waitForFinished(20000));
    projeto.nome = QStringLiteral("app");
    projeto.caminho = raiz;
    projetos->atual = projeto;
    _ganchos = EstadoDoProjetoPainel::ganchos();
    GanchosDoProjetoPainel &h = EstadoDoProjetoPainel::ganchos();
    // Starts from default hooks, so nothing set by an earlier user of the panel stays active next
    // to the ones assigned below.
    h = GanchosDoProjetoPainel();
    h.estado.nomeDoProjeto = [this](QString) { return nomeDaConversa; };
    h.estado.mensagens = [this] { return mensagens; };
    h.estado.ouvir = [this](QObject *r, std::function<void()> f) {
      // The receiver is the connection's context, so Qt drops the connection when the receiver is
      // destroyed. Emitting aviso.mudou is how a test announces that the conversation changed.
      return QObject::connect(&aviso, &TerminalDeTeste::mudou, r, std::move(f));
    };
    h.conexoes.ouvirTerminal = [this](QString, QObject *r, std::function<void()> f) {
      return QObject::connect(&terminal, &TerminalDeTeste::mudou, r, std::move(f));
    };
    h.conexoes.terminalConectado = [this](QString) { return terminal.conectado; };
    h.conexoes.sftp = [this](Projeto, QString) -> QCoro::Task<ClienteDeArquivos *> {
      // The client is a member of the fixture, so the panel gets a borrowed pointer, or null while
      // the terminal is disconnected.
      co_return terminal.conectado ? &cliente : nullptr;
    };
    h.tarefas.iniciar = [this](QString comando, QString, QString titulo, QString pasta) -> QCoro::Task<QString> {
      // No process is started; the request is recorded as "title|command|folder" and the id is
      // "t1" every time.
      iniciadas << titulo + u'|' + comando + u'|' + pasta;
      co_return QStringLiteral("t1");
    };
    h.tarefas.daConversa = [this](QString) { return tarefas; };
  }
  void TearDown() override {
    painel.reset();
    EstadoDoProjetoPainel::ganchos() = _ganchos;
    Projetos::instalar(nullptr);
    ganchosDePermissoes() = _permissoes;
    ComPastas::TearDown();
  }

  // A panel of conversation "c1", its root listed.
  EstadoDoProjetoPainel &abrirPainel() {
    painel = std::make_unique<EstadoDoProjetoPainel>();
    painel->esperaDaRecarga = 20;
    painel->setConversaId(QStringLiteral("c1"));
    painel->iniciar();
    esperarRaiz();
    return *painel;
  }
  void esperarRaiz() {
    // Runs the event loop until the flag clears and returns at once if it is already clear, so a
    // reload must have begun before this is called.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !painel->carregandoRaiz(); }, 10000));
  }
  // Writes straight to disk, creating missing folders, without telling the panel, as a change made
  // by another program would.
  void escrever(const QString &rel, const QByteArray &bytes) const {
    const QString c = raiz + u'/' + rel;
    QDir().mkpath(QFileInfo(c).absolutePath());
    QFile f(c);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QByteArray ler(const QString &rel) const {
    QFile f(raiz + u'/' + rel);
    // A missing file and an empty one both read as an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // The visible rows, each its depth in dots and its name.
  QStringList arvore() const {
    QStringList r;
    for (const LinhaDoExplorador &l : painel->linhas()->linhas())
      r << QString(l.profundidade, u'.') + (l.tipo == LinhaDoExplorador::Tipo::item ? l.item.nome : QStringLiteral("[nome]"));
    return r;
  }
  ItemArquivo item(const QString &rel) const {
    const std::optional<ItemArquivo> i = painel->itemDe(raiz + u'/' + rel);
    EXPECT_TRUE(i) << rel.toStdString();
    // A missing row fails the test but returns an empty item, so the caller goes on without
    // reading an empty optional.
    return i.value_or(ItemArquivo{});
  }

  QString portao = QStringLiteral("permitir");
  QString nomeDaConversa = QStringLiteral("app");
  QList<Message> mensagens;
  QList<Tarefa> tarefas;
  QStringList iniciadas;
  TerminalDeTeste aviso, terminal;
  ClienteDeArquivosDeTeste cliente;
  std::unique_ptr<Projetos> projetos;
  QString raiz;
  Projeto projeto;
  std::unique_ptr<EstadoDoProjetoPainel> painel;

private:
  // Copies of the shared hooks from before the test. Without putting them back, later code would
  // call lambdas that point to a destroyed fixture.
  GanchosDePermissoes _permissoes;
  GanchosDoProjetoPainel _ganchos;
};
