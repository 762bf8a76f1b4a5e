// The application state's side of an area: the record's fields, the areas a
// live turn holds, and the rewriting of a finished turn's records.

#include "core/git/areas_isoladas.h"
#include "support/pastas_de_teste.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Builds a record whose area folder really exists under the test's root, while the real project
// root is just a path in text. One test follows a registered area through its life, in a fixed
// order: first while the test still holds the shared pointer, then after it is released, and last
// after the folder is removed. The other fills a message with paths inside the area and passes it
// through the two static rewriting calls, comparing the fields that must change with those that
// must not.
class AreasDaTarefa : public ComPastas {
protected:
  std::shared_ptr<AreaIsoladaGit> area() {
    auto a = std::make_shared<AreaIsoladaGit>();
    a->projetoReal.nome = QStringLiteral("loja");
    a->raizReal = QStringLiteral("/home/p/loja");
    // The last segment of this path is what the registration test expects back as the area's
    // label, so the two strings must be changed together.
    a->caminho = raiz.path() + QStringLiteral("/areas/msg-0123456789abcdef-1700000000000000");
    QDir().mkpath(a->caminho);
    return a;
  }
};

TEST_F(AreasDaTarefa, RegistroEscreveOsSeisCamposEAreaSoltaSaiDoUso) {
  AreasIsoladas servico;
  Message m;
  m.id = QStringLiteral("msg");
  m.execucao = ExecucaoDaTarefa{};
  auto a = area();
  servico.registrar(m, a, 42);
  EXPECT_EQ(m.execucao->tipoAreaIsolada, QStringLiteral("worktree"));
  EXPECT_EQ(m.execucao->rotuloAreaIsolada, QStringLiteral("msg-0123456789abcdef-1700000000000000"));
  EXPECT_EQ(m.execucao->destinoDaTarefa, QStringLiteral("loja"));
  EXPECT_EQ(m.execucao->estadoDaPromocao, QStringLiteral("trabalhando"));
  EXPECT_FALSE(m.execucao->edicaoDireta);
  EXPECT_EQ(m.execucao->atualizadaEm, 42);
  EXPECT_EQ(servico.ativa(QStringLiteral("msg")), a);
  EXPECT_EQ(servico.emUso().size(), 1);
  EXPECT_TRUE(servico.temAreaIsoladaLocal(QStringLiteral("msg")));
  QString aberta;
  servico.abrirPasta = [&aberta](QString p) {
    aberta = p;
    return true;
  };
  EXPECT_TRUE(servico.abrirAreaIsoladaLocal(QStringLiteral("msg")));
  EXPECT_EQ(aberta, a->caminho);
  // Copied first because the pointer is null after the reset, and the folder still has to be found
  // and removed.
  const QString pasta = a->caminho;
  // Drops the test's own reference. The area then stops being active, which shows that the service
  // keeps no owning pointer to it.
  a.reset();
  EXPECT_FALSE(servico.ativa(QStringLiteral("msg")));
  EXPECT_TRUE(servico.emUso().isEmpty());
  // A kept area can still be opened while its folder exists.
  EXPECT_TRUE(servico.temAreaIsoladaLocal(QStringLiteral("msg")));
  QDir(pasta).removeRecursively();
  EXPECT_FALSE(servico.temAreaIsoladaLocal(QStringLiteral("msg")));
  EXPECT_FALSE(servico.abrirAreaIsoladaLocal(QStringLiteral("outra")));
}

TEST_F(AreasDaTarefa, RebaseLevaOsRegistrosAoProjetoReal) {
  const auto a = area();
  Message m;
  // The area path occurs twice in one text, so a rewrite that stopped at the first match would
  // leave the second file pointing into the area.
  m.parts << ContentPart::text(QStringLiteral("Criei ") + a->caminho + QStringLiteral("/a.txt e ") + a->caminho +
                               QStringLiteral("/b.txt."));
  ContentPart imagem;
  imagem.type = QStringLiteral("image");
  imagem.path = a->caminho + QStringLiteral("/tela.png");
  m.parts << imagem;
  ContentPart semCaminho;
  semCaminho.type = QStringLiteral("rating");
  // This holds the bare area path, but in a part of type "rating", whose text must come through
  // unchanged.
  semCaminho.texto = a->caminho;
  m.parts << semCaminho;
  AcaoDaIa acao;
  acao.ferramenta = QStringLiteral("escrever_arquivo");
  acao.detalhe = a->caminho + QStringLiteral("/a.txt");
  acao.aposTexto = 3;
  m.acoes << acao;
  m.execucao = ExecucaoDaTarefa{};
  CheckpointDoTurno cp;
  ArquivoDoCheckpoint arq;
  arq.caminho = a->caminho + QStringLiteral("/a.txt");
  // Filled in beforehand so that the check for an empty destination after the rewrite proves it
  // was cleared.
  arq.caminhoDestino = QStringLiteral("/home/p/loja/a.txt");
  cp.arquivos << arq;
  m.execucao->checkpoint = cp;
  RegistroDoDiario d;
  d.saida = QStringLiteral("gravado em ") + a->caminho + QStringLiteral("/a.txt");
  m.execucao->diario << d;

  AreasIsoladas::rebasearArtefatosDaTarefa(m, *a);
  EXPECT_EQ(m.parts[0].texto, std::optional<QString>(QStringLiteral("Criei /home/p/loja/a.txt e /home/p/loja/b.txt.")));
  EXPECT_EQ(m.parts[1].path, std::optional<QString>(QStringLiteral("/home/p/loja/tela.png")));
  EXPECT_EQ(m.parts[2].texto, std::optional<QString>(a->caminho));
  EXPECT_EQ(m.acoes[0].detalhe, QStringLiteral("/home/p/loja/a.txt"));
  EXPECT_EQ(m.acoes[0].aposTexto, std::optional<qint64>(3));
  EXPECT_EQ(m.execucao->checkpoint->arquivos[0].caminho, QStringLiteral("/home/p/loja/a.txt"));
  EXPECT_TRUE(m.execucao->checkpoint->arquivos[0].caminhoDestino.isEmpty());
  EXPECT_EQ(m.execucao->diario[0].saida, QStringLiteral("gravado em /home/p/loja/a.txt"));

  const Message antes = m;
  // An empty new path leaves the action's detail as it was.
  AreasIsoladas::rebasearArquivoAceito(m, QStringLiteral("/home/p/loja/a.txt"), QString());
  EXPECT_EQ(m.acoes[0].detalhe, antes.acoes[0].detalhe);
  AreasIsoladas::rebasearArquivoAceito(m, QStringLiteral("/home/p/loja/a.txt"), QStringLiteral("/home/p/loja/c.txt"));
  EXPECT_EQ(m.acoes[0].detalhe, QStringLiteral("/home/p/loja/c.txt"));
  // Accepting a file under another name moves the action's detail to c.txt, but the checkpoint
  // keeps a.txt.
  EXPECT_EQ(m.execucao->checkpoint->arquivos[0].caminho, QStringLiteral("/home/p/loja/a.txt"));
}

} // namespace
