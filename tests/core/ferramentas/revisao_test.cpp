// The person's review of a turn in the application state: what each action
// writes into the answer's execution record, and the failures that touch
// nothing.

#include "core/conversa/com_estado.h"

#include "core/ferramentas/revisao_do_turno.h"
#include "core/projetos/ganchos_de_permissoes.h"
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class Revisao : public ComEstado {
protected:
  void SetUp() override {
    ComEstado::SetUp();
    antes = ganchosDePermissoes();
    GanchosDePermissoes &g = ganchosDePermissoes();
    g.de = [](QString) { return QStringLiteral("permitir"); };
    g.dentroDaCerca = [](QString) { return true; };
    g.anotar = [this](QString, QString pedido, QString decisao) { notas << decisao + QLatin1Char('|') + pedido; };
    pasta = raiz.path() + QStringLiteral("/proj");
    QDir().mkpath(pasta);
    AppState &a = criar();
    projetos = std::make_unique<Projetos>(store.get());
    checkpoints = std::make_unique<Checkpoints>(pastas.suporte + QStringLiteral("/checkpoints"));
    ferramentas = std::make_unique<Ferramentas>(projetos.get(), checkpoints.get());
    revisao = std::make_unique<RevisaoDoTurno>(a, *ferramentas);
    revisao->agoraMs = [] { return qint64(1700000000000); };
    ligarRevisao(a.vizinhos.projetos, *revisao);
    Projeto p;
    p.nome = QStringLiteral("proj");
    p.caminho = pasta;
    rodar(projetos->registrarSemAbrir(p));

    // A turn that changed x.txt and y.txt.
    std::optional<CheckpointDoTurno> t;
    for (const char *n : {"x.txt", "y.txt"}) {
      const QString c = caminho(n);
      gravar(c, "antes\n");
      t = rodar(checkpoints->guardarAntes(t, "antes\n", c, true, QStringLiteral("r1")));
      gravar(c, "depois\n");
      checkpoints->guardarDepois(*t, c, "depois\n");
    }
    Conversation c = conversa(QStringLiteral("c1"));
    c.projeto = QStringLiteral("proj");
    rodar(db->upsertConversation(c));
    Message m = resposta(QStringLiteral("r1"), c.id);
    m.execucao = ExecucaoDaTarefa{};
    m.execucao->etapa = QStringLiteral("concluida");
    m.execucao->checkpoint = t;
    rodar(db->upsertMessage(m));
  }
  void TearDown() override {
    if (estado && !estado->encerrando) rodar(estado->encerrar());
    revisao.reset();
    ComEstado::TearDown();
    ganchosDePermissoes() = antes;
  }
  QString caminho(const char *n) const { return pasta + QLatin1Char('/') + QString::fromLatin1(n); }
  static void gravar(const QString &c, const QByteArray &b) {
    QFile f(c);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
  }
  static QByteArray ler(const QString &c) {
    QFile f(c);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  ExecucaoDaTarefa registro() { return *rodar(db->listMessages(QStringLiteral("c1"))).last().execucao; }
  template <typename T> QString falha(QCoro::Task<T> &&t) {
    try {
      rodar(std::move(t));
    } catch (const std::exception &e) {
      return QString::fromUtf8(e.what());
    }
    return QStringLiteral("(sem falha)");
  }

  GanchosDePermissoes antes;
  QString pasta;
  QStringList notas;
  std::unique_ptr<Projetos> projetos;
  std::unique_ptr<Checkpoints> checkpoints;
  std::unique_ptr<Ferramentas> ferramentas;
  std::unique_ptr<RevisaoDoTurno> revisao;
};

} // namespace

TEST_F(Revisao, ConflitoBloqueiaOTurnoEArquivoPorArquivoAteDesfeita) {
  AppState &a = *estado;
  gravar(caminho("y.txt"), "a pessoa mexeu\n");
  const ResultadoDeRestauracao r = rodar(a.desfazerTurno(QStringLiteral("c1"), QStringLiteral("r1")));
  EXPECT_EQ(r.conflitos, QStringList{caminho("y.txt")});
  EXPECT_EQ(ler(caminho("x.txt")), QByteArray("depois\n"));  // nothing written
  ExecucaoDaTarefa e = registro();
  EXPECT_EQ(e.etapa, QStringLiteral("bloqueada"));
  EXPECT_EQ(e.pendencias, QStringList{QStringLiteral("Não sobrescrevi 1 arquivo(s) que mudaram depois do turno.")});
  EXPECT_EQ(e.atualizadaEm, 1700000000000);

  EXPECT_TRUE(rodar(a.desfazerArquivo(QStringLiteral("c1"), QStringLiteral("r1"), caminho("x.txt"))).concluiu());
  EXPECT_EQ(ler(caminho("x.txt")), QByteArray("antes\n"));
  e = registro();
  EXPECT_EQ(e.etapa, QStringLiteral("bloqueada"));  // y.txt can still be undone
  EXPECT_EQ(e.evidencias.last(), QStringLiteral("Alteração rejeitada pela pessoa: ") + caminho("x.txt"));
  EXPECT_EQ(notas, QStringList{QStringLiteral("restaurado pela pessoa|") + caminho("x.txt")});

  // The person's edit is refused again; once it is gone, the last file ends the turn.
  EXPECT_FALSE(rodar(a.desfazerArquivo(QStringLiteral("c1"), QStringLiteral("r1"), caminho("y.txt"))).concluiu());
  EXPECT_EQ(registro().pendencias.last(),
            QStringLiteral("Não restaurei ") + caminho("y.txt") + QStringLiteral(" porque ele mudou depois do turno."));
  EXPECT_EQ(ler(caminho("y.txt")), QByteArray("a pessoa mexeu\n"));
  gravar(caminho("y.txt"), "depois\n");
  EXPECT_TRUE(rodar(a.desfazerArquivo(QStringLiteral("c1"), QStringLiteral("r1"), caminho("y.txt"))).concluiu());
  EXPECT_EQ(registro().etapa, QStringLiteral("desfeita"));
  EXPECT_EQ(ler(caminho("y.txt")), QByteArray("antes\n"));

  // A second undo of the whole turn restores nothing and concludes.
  const ResultadoDeRestauracao outra = rodar(a.desfazerTurno(QStringLiteral("c1"), QStringLiteral("r1")));
  EXPECT_TRUE(outra.concluiu());
  EXPECT_EQ(registro().evidencias.last(), QStringLiteral("0 arquivo(s) restaurado(s) pela pessoa."));
}

TEST_F(Revisao, FalhasAntesDeTocarEmArquivos) {
  AppState &a = *estado;
  EXPECT_EQ(falha(a.desfazerTurno(QStringLiteral("nenhuma"), QStringLiteral("r1"))),
            QStringLiteral("Conversa não encontrada."));
  EXPECT_EQ(falha(a.desfazerTurno(QStringLiteral("c1"), QStringLiteral("outra"))),
            QStringLiteral("Esta resposta não tem alterações protegidas."));
  EXPECT_EQ(falha(a.desfazerHunk(QStringLiteral("c1"), QStringLiteral("r1"), caminho("z.txt"), 0)),
            QStringLiteral("Arquivo fora deste checkpoint."));
  EXPECT_EQ(falha(a.revisarArquivo(QStringLiteral("c1"), QStringLiteral("r1"), caminho("z.txt"))),
            QStringLiteral("Arquivo fora deste checkpoint."));
  Conversation c = rodar(db->getConversation(QStringLiteral("c1"))).value();
  c.projeto = QStringLiteral("outro");
  rodar(db->upsertConversation(c));
  EXPECT_EQ(falha(a.desfazerTurno(QStringLiteral("c1"), QStringLiteral("r1"))),
            QStringLiteral("O projeto \"outro\" não está disponível neste aparelho."));
  EXPECT_EQ(ler(caminho("x.txt")), QByteArray("depois\n"));
  EXPECT_EQ(registro().etapa, QStringLiteral("concluida"));
  // A closed gate stops the review before any file.
  ganchosDePermissoes().de = [](QString) { return QStringLiteral("negar"); };
  c.projeto = QStringLiteral("proj");
  rodar(db->upsertConversation(c));
  EXPECT_EQ(falha(a.desfazerTurno(QStringLiteral("c1"), QStringLiteral("r1"))),
            QStringLiteral("Arquivos estão bloqueados. Libere a porta em Ajustes → Permissões."));
  EXPECT_EQ(ler(caminho("x.txt")), QByteArray("depois\n"));
}

TEST_F(Revisao, RevisarEAceitar) {
  AppState &a = *estado;
  const std::shared_ptr<ArquivoParaRevisao> r = rodar(a.revisarArquivo(QStringLiteral("c1"), QStringLiteral("r1"), caminho("x.txt")));
  ASSERT_TRUE(r && r->diff);
  EXPECT_FALSE(r->mudou);
  EXPECT_FALSE(r->binario);
  EXPECT_EQ(r->textoAtual, QStringLiteral("depois\n"));
  rodar(a.aceitarArquivo(QStringLiteral("c1"), QStringLiteral("r1"), caminho("x.txt")));
  const ExecucaoDaTarefa e = registro();
  EXPECT_EQ(e.evidencias.last(), QStringLiteral("Alteração aceita e persistida pela pessoa: ") + caminho("x.txt"));
  EXPECT_EQ(e.checkpoint->arquivos[0].revisao, QStringLiteral("aceita"));
  EXPECT_EQ(rodar(a.pastaGitDaRevisao(QStringLiteral("c1"))), std::optional<QString>(pasta));
  EXPECT_FALSE(rodar(a.contextoGitDaRevisao(QStringLiteral("c1"))));  // not a Git repository
}

// The review's Git status of a real repository, read while the thread
// goes on: the wait for git is a step of the event loop.
TEST_F(Revisao, ContextoGitDeUmRepositorio) {
  QProcess git;
  git.setWorkingDirectory(pasta);
  git.start(QStringLiteral("git"), {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("principal")});
  ASSERT_TRUE(git.waitForFinished(10000));
  int voltas = 0;
  QTimer t;
  QObject::connect(&t, &QTimer::timeout, [&] { ++voltas; });
  t.start(0);
  const std::optional<QString> contexto = rodar(estado->contextoGitDaRevisao(QStringLiteral("c1")));
  ASSERT_TRUE(contexto);
  EXPECT_TRUE(contexto->startsWith(QStringLiteral("## No commits yet on principal"))) << contexto->toStdString();
  EXPECT_TRUE(contexto->contains(QStringLiteral("?? x.txt"))) << contexto->toStdString();
  EXPECT_GT(voltas, 0);
}
