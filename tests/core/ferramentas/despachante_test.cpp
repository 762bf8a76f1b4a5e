// The dispatcher on a real project folder: every bad call is a clear result
// for the model that leaves the files alone, and every change it makes,
// copies and moves included, is in the turn's checkpoint before it lands.

#include "core/ferramentas/despachante.h"
#include "core/projetos/ganchos_de_permissoes.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <QDirIterator>
#include <gtest/gtest.h>

namespace {

// Exercises the tool dispatcher end to end: each call goes through atender against a real folder
// under the fixture's root, with the permission hooks swapped for ones that obey the flag negar.
// The hooks read that flag when they run, so a test can switch from granting to refusing between
// two calls. Checkpoints travel back through persistirCheckpoint into contexto, which is how
// consecutive calls share one turn. The tests judge side effects by comparing listings from arvore
// taken before and after.
class Despachante : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    // ganchosDePermissoes gives a reference to shared hooks, so the previous set has to be copied
    // before it is overwritten. The lambdas below capture this fixture and must not stay installed
    // after it is gone.
    antes = ganchosDePermissoes();
    GanchosDePermissoes &g = ganchosDePermissoes();
    // A refusal is an exception here, while autorizar answers false and de answers a word. All
    // three read the same flag, so the gate cannot give mixed answers within one case.
    g.exigir = [this](QString porta, QString pedido) -> QCoro::Task<void> {
      if (negar) throw RecusaDePorta(porta, pedido);
      co_return;
    };
    g.autorizar = [this](QString, QString) -> QCoro::Task<bool> { co_return !negar; };
    g.de = [this](QString) { return negar ? QStringLiteral("negar") : QStringLiteral("permitir"); };
    g.dentroDaCerca = [](QString) { return true; };
    pasta = raiz.path() + QStringLiteral("/proj");
    escrever(QStringLiteral("a.txt"), "um\ndois\n");
    Projeto p;
    p.nome = QStringLiteral("proj");
    p.caminho = pasta;
    contexto.projeto = p;
    contexto.conversaId = QStringLiteral("c1");
    contexto.mensagemId = QStringLiteral("resposta-1");
    // The record, the context and the disk listing are updated together, so persistidos and
    // emDisco match index by index.
    contexto.persistirCheckpoint = [this](CheckpointDoTurno c) -> QCoro::Task<void> {
      persistidos << c;
      // The engine hands the recorded checkpoint to the next call.
      contexto.checkpoint = c;
      // What is on disk when the record is made durable.
      emDisco << arvore();
      co_return;
    };
  }
  void TearDown() override {
    ganchosDePermissoes() = antes;
    ComPastas::TearDown();
  }
  // ASSERT_TRUE may return early only from a void function, and it leaves this helper, not the
  // test that called it. Parent folders are created first, which also creates the project folder
  // on the first call from SetUp.
  void escrever(const QString &rel, const QByteArray &b) {
    const QString c = pasta + QLatin1Char('/') + rel;
    QDir().mkpath(QFileInfo(c).absolutePath());
    QFile f(c);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
  }
  // Yields one "path=content" entry per file, for example "a.txt=um\ndois\n". Empty folders and
  // hidden files do not appear, so a comparison says nothing about them.
  QStringList arvore() const {
    QStringList r;
    QDirIterator it(pasta, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString c = it.next();
      QFile f(c);
      f.open(QIODevice::ReadOnly);
      r << QDir(pasta).relativeFilePath(c) + QLatin1Char('=') + QString::fromUtf8(f.readAll());
    }
    // Directory iteration has no guaranteed order; without the sort two equal trees could compare
    // as different.
    r.sort();
    return r;
  }
  // Passes the fixture's own contexto, so a checkpoint recorded by one call is visible to the next
  // one in the same test.
  RespostaFerramenta chamar(const QString &nome, const Json &args) {
    PedidoFerramenta p;
    p.id = QStringLiteral("x");
    p.nome = nome;
    p.argumentos = args;
    return rodar(ferramentas.atender(p, contexto));
  }

  GanchosDePermissoes antes;
  bool negar = false;
  QString pasta;
  Projetos projetos{nullptr};
  Checkpoints checkpoints{QString()};
  // Takes the addresses of the two members above, so they must stay declared before it: members
  // are built in this order and destroyed in reverse.
  Ferramentas ferramentas{&projetos, &checkpoints};
  ContextoDaChamada contexto;
  QList<CheckpointDoTurno> persistidos;
  QList<QStringList> emDisco;
};

} // namespace

TEST_F(Despachante, ChamadasRuinsDaoUmaFraseEDeixamOsArquivos) {
  const QStringList antesDeTudo = arvore();
  struct Caso {
    const char *nome;
    Json args;
    bool negar;
    // Only a fragment of the expected answer; it is matched with contains, so the rest of the
    // sentence is free to vary.
    const char *trecho;
  };
  // A missing conteudo and an explicit null must give the same sentence. The refused row uses
  // valid arguments, so permission is the only thing that can stop it.
  const std::vector<Caso> casos{
      {"nao_existe", Json::object(), false, "Não existe ferramenta chamada \"nao_existe\"."},
      {"escrever_arquivo", Json{{"caminho", "a.txt"}}, false,
       "Falta o argumento obrigatório conteudo; nada foi feito."},
      {"escrever_arquivo", Json{{"caminho", "a.txt"}, {"conteudo", nullptr}}, false,
       "Falta o argumento obrigatório conteudo; nada foi feito."},
      {"editar_arquivo", Json{{"caminho", "a.txt"}, {"trecho_antigo", "tres"}, {"trecho_novo", "x"}}, false,
       "Não achei esse trecho no arquivo."},
      {"escrever_arquivo", Json{{"caminho", "../fora.txt"}, {"conteudo", "x"}}, false, "fora"},
      {"escrever_arquivo", Json{{"caminho", "con.txt"}, {"conteudo", "x"}}, false, "con"},
      {"escrever_arquivo", Json{{"caminho", "a.txt"}, {"conteudo", "x"}}, true,
       "Sem permissão para escrever_arquivo. Arquivos: recusado."},
      {"rodar_em_segundo_plano", Json{{"comando", "ls"}}, false, "Erro em rodar_em_segundo_plano: A ferramenta rodar_em_segundo_plano ainda não está disponível neste aparelho. Nada foi executado."},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(std::string(c.nome) + " " + c.args.dump());
    negar = c.negar;
    const RespostaFerramenta r = chamar(QString::fromLatin1(c.nome), c.args);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.texto.contains(QString::fromUtf8(c.trecho))) << r.texto.toStdString();
    // Catches the null argument of the third case being printed into the answer.
    EXPECT_FALSE(r.texto.contains(QStringLiteral("null")));
    // The person's sentence, never a runtime's class words.
    for (const char *classe : {"Exception", "Bad state", "runtime_error"})
      EXPECT_FALSE(r.texto.contains(QString::fromLatin1(classe))) << r.texto.toStdString();
    EXPECT_EQ(arvore(), antesDeTudo);
  }
  // Built by hand because chamar fills in only parsed arguments, and this request carries the raw,
  // truncated text plus the invalid flag. The last row above left negar false, so permission is
  // not what stops it.
  PedidoFerramenta ilegivel;
  ilegivel.id = QStringLiteral("y");
  ilegivel.nome = QStringLiteral("escrever_arquivo");
  ilegivel.argumentosInvalidos = true;
  ilegivel.argumentosBrutos = QStringLiteral("{\"caminho\": ");
  const RespostaFerramenta r = rodar(ferramentas.atender(ilegivel, contexto));
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.texto.contains(QStringLiteral("não são um JSON válido e nada foi executado")));
  // A project the conversation names but this device does not have.
  ContextoDaChamada semProjeto = contexto;
  // Works on a copy, leaving the fixture's contexto with its project.
  semProjeto.projeto.reset();
  semProjeto.nomeDoProjeto = QStringLiteral("sumido");
  PedidoFerramenta ler;
  ler.nome = QStringLiteral("ler_arquivo");
  ler.argumentos = Json{{"caminho", "a.txt"}};
  EXPECT_TRUE(rodar(ferramentas.atender(ler, semProjeto))
                  .texto.contains(QStringLiteral("O projeto \"sumido\" desta conversa não está disponível")));
  // Covers every call in this test: none of them got as far as recording a checkpoint.
  EXPECT_TRUE(persistidos.isEmpty());
}

TEST_F(Despachante, CopiaEMovidaFicamNoCheckpointAntesDeMudarEODesfazerVolta) {
  escrever(QStringLiteral("m.txt"), "move-me\n");
  QDir().mkpath(pasta + QStringLiteral("/d"));
  // Taken after the extra setup, so m.txt belongs to the state that undo must bring back.
  const QStringList antesDoTurno = arvore();
  EXPECT_TRUE(chamar(QStringLiteral("copiar_arquivo"), Json{{"origem", "a.txt"}, {"destino", "copia.txt"}}).ok);
  const RespostaFerramenta movida = chamar(QStringLiteral("mover_arquivo"), Json{{"origem", "m.txt"}, {"destino", "d/m2.txt"}});
  EXPECT_TRUE(movida.ok) << movida.texto.toStdString();
  EXPECT_TRUE(chamar(QStringLiteral("escrever_arquivo"), Json{{"caminho", "a.txt"}, {"conteudo", "novo\n"}}).ok);
  ASSERT_TRUE(contexto.checkpoint);
  QStringList guardados;
  for (const ArquivoDoCheckpoint &f : contexto.checkpoint->arquivos) guardados << QDir(pasta).relativeFilePath(f.caminho);
  // The order follows the calls. A copy lists only its destination, since the origin does not
  // change; a move lists both ends; the final write adds a.txt.
  EXPECT_EQ(guardados, (QStringList{"copia.txt", "m.txt", "d/m2.txt", "a.txt"}));
  // The first durable record was made while the tree was still untouched.
  ASSERT_FALSE(emDisco.isEmpty());
  // If the copy had landed before its record was persisted, this first listing would already
  // contain copia.txt.
  EXPECT_EQ(emDisco.first(), antesDoTurno);
  // The last one holds every file's after-digest.
  EXPECT_EQ(persistidos.last(), *contexto.checkpoint);

  Acesso acesso;
  acesso.projeto = contexto.projeto;
  CheckpointDoTurno turno = *contexto.checkpoint;
  const ResultadoDeRestauracao r = rodar(checkpoints.restaurar(turno, acesso));
  EXPECT_TRUE(r.concluiu()) << r.falhas.join(u';').toStdString() << r.conflitos.join(u';').toStdString();
  // One restore has to reverse three kinds of change: delete copia.txt, bring m.txt back from
  // d/m2.txt, and return a.txt to its two original lines.
  EXPECT_EQ(arvore(), antesDoTurno);
}
