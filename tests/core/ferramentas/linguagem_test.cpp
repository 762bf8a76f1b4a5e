// The seven language tools over the dispatcher's language hooks: what they
// pass, what they refuse before any server starts, and a rename written
// through the project gate.

#include "core/ferramentas/despachante.h"
#include "permissoes_abertas.h"
#include "core/projetos/ganchos_de_permissoes.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <gtest/gtest.h>

namespace {

class Linguagem : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    antes = ganchosDePermissoes();
    abrirPermissoes(ganchosDePermissoes());
    pasta = raiz.path() + QStringLiteral("/proj");
    QDir().mkpath(pasta);
    for (const char *n : {"a.cpp", "b.cpp"}) {
      QFile f(pasta + QLatin1Char('/') + QString::fromUtf8(n));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("int total;\n");
    }
    Projeto p;
    p.nome = QStringLiteral("proj");
    p.caminho = pasta;
    projetos.atual = p;
    auto &l = ferramentas.ganchos.linguagem;
    const auto resultado = [](const char *op) {
      Json r = Json::object();
      r["servidor"] = "clangd";
      r["operacao"] = op;
      r["dados"] = Json::array();
      return r;
    };
    l.definicao = [this, resultado](QString a, qint64 li, qint64 c, QString r) -> QCoro::Task<Json> {
      chamadas << QStringLiteral("definicao %1 %2 %3 %4").arg(a).arg(li).arg(c).arg(r);
      co_return resultado("definicao");
    };
    l.hover = l.definicao;
    l.referencias = l.definicao;
    l.simbolos = [this, resultado](QString a, QString) -> QCoro::Task<Json> {
      chamadas << QStringLiteral("simbolos ") + a;
      co_return resultado("simbolos");
    };
    l.diagnosticar = l.simbolos;
    l.chamadas = [this, resultado](QString, qint64, qint64, QString, bool e, bool s) -> QCoro::Task<Json> {
      chamadas << QStringLiteral("chamadas %1 %2").arg(e).arg(s);
      co_return resultado("chamadas");
    };
    l.prepararRenomeacao = [this](QString, qint64, qint64, QString novo,
                                  QString) -> QCoro::Task<Ferramentas::Ganchos::Linguagem::Renomeacao> {
      chamadas << QStringLiteral("renomear ") + novo;
      co_return Ferramentas::Ganchos::Linguagem::Renomeacao{edicoes, deFora};
    };
    l.resumirDefinicao = [](Json, QString, QString s) -> QString { return QStringLiteral("def de ") + s; };
    l.resumirDescricao = [](Json, QString s) -> QString { return QStringLiteral("desc de ") + s; };
    l.resumirChamadas = [](Json, QString, QString s) -> QString { return QStringLiteral("chamadas de ") + s; };
  }
  void TearDown() override {
    ganchosDePermissoes() = antes;
    ComPastas::TearDown();
  }
  Acao rodarFerramenta(const char *nome, const Json &args) {
    ContextoDaChamada c;
    c.projeto = projetos.atual;
    return rodar(ferramentas.executar(QString::fromUtf8(nome), args, c));
  }

  GanchosDePermissoes antes;
  QString pasta;
  QStringList chamadas;
  QList<std::pair<QString, QString>> edicoes;
  QStringList deFora;
  Projetos projetos{nullptr};
  Checkpoints checkpoints{QString()};
  Ferramentas ferramentas{&projetos, &checkpoints};
};

const char *const sete[] = {"linguagem_definicao", "linguagem_descricao", "linguagem_chamadas", "linguagem_diagnosticar",
                            "linguagem_simbolos", "linguagem_referencias", "linguagem_renomear"};

} // namespace

TEST_F(Linguagem, ProjetoRemotoOuSemCaminhoOuColunaZeroNaoChegaAoServidor) {
  const Json pos = {{"caminho", "a.cpp"}, {"linha", 1}, {"coluna", 1}, {"novo_nome", "x"}};
  projetos.atual->onde = OndeMora::ssh;
  for (const char *n : sete) {
    const Acao a = rodarFerramenta(n, pos);
    EXPECT_FALSE(a.ok) << n;
    EXPECT_TRUE(a.texto.contains(QStringLiteral("A análise de linguagem precisa de um projeto local neste computador.")))
        << n << a.texto.toStdString();
  }
  projetos.atual->onde = OndeMora::local;
  EXPECT_TRUE(rodarFerramenta("linguagem_simbolos", Json{{"caminho", "  "}}).texto.contains(QStringLiteral("Informe o arquivo do projeto.")));
  EXPECT_TRUE(rodarFerramenta("linguagem_referencias", Json{{"caminho", "a.cpp"}, {"linha", 1}, {"coluna", 0}})
                  .texto.contains(QStringLiteral("coluna precisa ser um inteiro maior que zero.")));
  EXPECT_TRUE(chamadas.isEmpty()) << chamadas.join(QLatin1Char('|')).toStdString();
}

TEST_F(Linguagem, LeiturasPassamAPastaEDevolvemOTextoDoServico) {
  Acao a = rodarFerramenta("linguagem_definicao", Json{{"caminho", " src/a.cpp "}, {"linha", 3}, {"coluna", 7}});
  EXPECT_TRUE(a.ok) << a.texto.toStdString();
  ASSERT_EQ(chamadas.size(), 1);
  EXPECT_EQ(a.resumo, QStringLiteral("Achou definição em a.cpp"));
  EXPECT_EQ(a.texto, QStringLiteral("def de clangd"));
  EXPECT_EQ(a.detalhe, QStringLiteral("clangd"));
  EXPECT_EQ(chamadas.takeFirst(), QStringLiteral("definicao src/a.cpp 3 7 ") + pasta);
  a = rodarFerramenta("linguagem_diagnosticar", Json{{"caminho", "a.cpp"}});
  EXPECT_EQ(a.texto, QStringLiteral(R"({"servidor":"clangd","operacao":"simbolos","dados":[]})"));
  EXPECT_EQ(a.resumo, QStringLiteral("Diagnosticou a.cpp"));
  chamadas.clear();
  for (const auto &[direcao, esperado] : std::vector<std::pair<Json, const char *>>{
           {"entrada", "chamadas 1 0"}, {"saida", "chamadas 0 1"}, {"ambas", "chamadas 1 1"}, {Json(), "chamadas 1 1"}}) {
    Json args = {{"caminho", "a.cpp"}, {"linha", 1}, {"coluna", 1}};
    if (!direcao.is_null()) args["direcao"] = direcao;
    rodarFerramenta("linguagem_chamadas", args);
    ASSERT_EQ(chamadas.size(), 1);
    EXPECT_EQ(chamadas.takeFirst(), QString::fromUtf8(esperado)) << direcao.dump();
  }
}

TEST_F(Linguagem, RenomearGravaCadaArquivoPeloPortaoOuFalhaSemNada) {
  const Json args = {{"caminho", "a.cpp"}, {"linha", 1}, {"coluna", 5}, {"novo_nome", " soma "}};
  Acao a = rodarFerramenta("linguagem_renomear", args);
  EXPECT_FALSE(a.ok);
  EXPECT_TRUE(a.texto.contains(QStringLiteral("O servidor da linguagem não encontrou referências para renomear.")));
  edicoes = {{pasta + QStringLiteral("/a.cpp"), QStringLiteral("int soma;\n")},
             {pasta + QStringLiteral("/b.cpp"), QStringLiteral("int soma;\n")}};
  a = rodarFerramenta("linguagem_renomear", args);
  ASSERT_TRUE(a.ok) << a.texto.toStdString();
  EXPECT_EQ(chamadas.last(), QStringLiteral("renomear soma"));
  EXPECT_EQ(a.resumo, QStringLiteral("Renomeou soma em 2 arquivo(s)"));
  EXPECT_EQ(a.texto, QStringLiteral("Renomeação semântica aplicada em 2 arquivo(s) (+2 -2)."));
  for (const char *n : {"/a.cpp", "/b.cpp"}) {
    QFile f(pasta + QString::fromUtf8(n));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("int soma;\n"));
  }
  // Files the server left out still name the old symbol: the edit stays,
  // and the answer says it is partial and where.
  deFora = {pasta + QStringLiteral("/c.cpp"), pasta + QStringLiteral("/sub/d.h")};
  a = rodarFerramenta("linguagem_renomear", args);
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.resumo, QStringLiteral("Renomeação parcial de soma"));
  EXPECT_EQ(a.texto, QStringLiteral("Renomeação parcial: aplicada em 2 arquivo(s) (+0 -0), mas o nome antigo ainda aparece "
                                    "em arquivo(s) que o servidor da linguagem não editou (talvez fora do banco de "
                                    "compilação): c.cpp, sub/d.h. Confira e edite esses arquivos antes de dar a "
                                    "renomeação por concluída."));
}

// A rename is all or nothing: a file the gate refuses stops it before the
// first write, and a write that fails puts back the files already written.
TEST_F(Linguagem, RenomearPelaMetadeNaoDeixaOProjetoMeioRenomeado) {
  const Json args = {{"caminho", "a.cpp"}, {"linha", 1}, {"coluna", 5}, {"novo_nome", "soma"}};
  const QList<std::pair<QString, QString>> duas{{pasta + QStringLiteral("/a.cpp"), QStringLiteral("int soma;\n")},
                                                {pasta + QStringLiteral("/b.cpp"), QStringLiteral("int soma;\n")}};
  edicoes = duas;
  const auto conteudo = [this](const char *n) {
    QFile f(pasta + QLatin1Char('/') + QString::fromUtf8(n));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  ganchosDePermissoes().exigir = [](QString porta, QString pedido) -> QCoro::Task<void> {
    if (pedido.endsWith(QLatin1String("b.cpp"))) throw RecusaDePorta(porta, pedido);
    co_return;
  };
  Acao a = rodarFerramenta("linguagem_renomear", args);
  EXPECT_FALSE(a.ok);
  EXPECT_TRUE(a.resumo.startsWith(QStringLiteral("Recusado: "))) << a.resumo.toStdString();
  EXPECT_EQ(conteudo("a.cpp"), QByteArray("int total;\n"));

  // The second file's record cannot be made durable: its write never
  // happens, and the first file is put back.
  abrirPermissoes(ganchosDePermissoes());
  ContextoDaChamada c;
  c.projeto = projetos.atual;
  c.mensagemId = QStringLiteral("resposta-1");
  int vezes = 0;
  c.persistirCheckpoint = [&vezes](CheckpointDoTurno) -> QCoro::Task<void> {
    if (++vezes == 2) throw std::runtime_error("disco cheio");
    co_return;
  };
  edicoes = duas;
  a = rodar(ferramentas.executar(QStringLiteral("linguagem_renomear"), args, c));
  EXPECT_FALSE(a.ok);
  EXPECT_TRUE(a.texto.contains(QStringLiteral("Falha durante a renomeação: disco cheio Os arquivos já gravados foram "
                                              "restaurados.")))
      << a.texto.toStdString();
  EXPECT_EQ(conteudo("a.cpp"), QByteArray("int total;\n"));
  EXPECT_EQ(conteudo("b.cpp"), QByteArray("int total;\n"));
}
