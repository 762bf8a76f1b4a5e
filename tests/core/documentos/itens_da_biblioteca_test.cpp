// The library's kinds and filters by tables, and the folder test that
// decides whether a file may be removed from disk, over real links.
#include "core/documentos/itens_da_biblioteca.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds an item with only the fields that decide its kind; the rest keep their defaults. The
// default MIME type says nothing about the content, so the name decides unless a test passes
// another type.
ItemDaBiblioteca item(const QString &nome, const QString &mime = QStringLiteral("application/octet-stream"),
                      const QString &caminho = {}) {
  ItemDaBiblioteca i;
  i.nome = nome;
  i.mime = mime;
  i.caminho = caminho;
  return i;
}

} // namespace

TEST(ItensDaBiblioteca, TipoPelaExtensaoDepoisPeloMime) {
  // One row per name and MIME type, with the kind they must give together.
  struct Caso {
    const char *nome;
    const char *mime;
    TipoDoArquivo tipo;
  };
  // An extension settles the kind by itself, in any case. Even the unknown .xyz makes a document
  // although the MIME type says image, and Makefile counts as having one. Only a name without an
  // extension falls back to the MIME type, which is trimmed and compared without case.
  // Octet-stream or nothing at all leaves "outro".
  const Caso casos[] = {
      {"foto.PNG", "", TipoDoArquivo::imagem},
      {"clip.MOV", "", TipoDoArquivo::video},
      {"voz.opus", "", TipoDoArquivo::audio},
      {"peca.stl", "", TipoDoArquivo::modelo3d},
      {"app.tsx", "", TipoDoArquivo::codigo},
      {"relatorio.xyz", "image/png", TipoDoArquivo::documento},
      {"Makefile", "", TipoDoArquivo::documento},
      {"foto", "image/png", TipoDoArquivo::imagem},
      {"foto", "application/octet-stream", TipoDoArquivo::outro},
      {"filme", "video/webm", TipoDoArquivo::video},
      {"som", " AUDIO/mpeg ", TipoDoArquivo::audio},
      {"cena", "model/gltf+json", TipoDoArquivo::modelo3d},
      {"texto", "text/plain", TipoDoArquivo::documento},
      {"", "", TipoDoArquivo::outro},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(tipoDoArquivo(QString::fromUtf8(c.nome), QString::fromUtf8(c.mime)), c.tipo) << c.nome << " " << c.mime;
}

TEST(ItensDaBiblioteca, TipoDoItemUsaOCaminhoSemNomeEOMimeDeImagem) {
  // A name of only spaces counts as no name, so the extension is taken from the path.
  EXPECT_EQ(tipoDoItem(item(QStringLiteral("  "), {}, QStringLiteral("/x/clip.mp4"))), TipoDoArquivo::video);
  // A file named without an extension but stored as a PNG is a picture.
  EXPECT_EQ(tipoDoItem(item(QStringLiteral("foto"), QStringLiteral("image/png"))), TipoDoArquivo::imagem);
  EXPECT_TRUE(ehImagemRaster(item(QStringLiteral("foto"), QStringLiteral(" IMAGE/WEBP "))));
  // An image type is not enough: SVG is an image but not a raster one.
  EXPECT_FALSE(ehImagemRaster(item(QStringLiteral("foto.svg"), QStringLiteral("image/svg+xml"))));
  EXPECT_EQ(tipoDoItem(item(QStringLiteral("notas"), QStringLiteral("text/plain"))), TipoDoArquivo::documento);
}

TEST(ItensDaBiblioteca, FiltroPorTipoEOrigem) {
  // No extension and a MIME type that says nothing, so this item is of the kind "outro".
  ItemDaBiblioteca outro = item(QStringLiteral("dados"));
  ItemDaBiblioteca foto = item(QStringLiteral("a.png"));
  // A generated image, so that the origin filters below have something to tell apart.
  foto.origem = OrigemImagem::gerada;
  const FiltroDaBiblioteca inicial;
  EXPECT_TRUE(inicial.vazio());
  EXPECT_TRUE(inicial.aceita(outro));
  // A file of no known kind goes with the documents.
  const FiltroDaBiblioteca docs = inicial.copiar(QList<TipoDoArquivo>{TipoDoArquivo::documento});
  EXPECT_FALSE(docs.vazio());
  EXPECT_TRUE(docs.aceita(outro));
  EXPECT_FALSE(docs.aceita(foto));
  const FiltroDaBiblioteca imagens = inicial.copiar(QList<TipoDoArquivo>{TipoDoArquivo::imagem});
  // The unknown kind is let in by the documents filter and not by the others' filters such as this
  // one.
  EXPECT_FALSE(imagens.aceita(outro));
  EXPECT_TRUE(imagens.aceita(foto));
  // In copiar, nullopt keeps the kinds already chosen and changes just the origin.
  EXPECT_TRUE(imagens.copiar(std::nullopt, OrigemDoFiltro::geradas).aceita(foto));
  EXPECT_FALSE(imagens.copiar(std::nullopt, OrigemDoFiltro::recebidas).aceita(foto));
  EXPECT_EQ(imagens.copiar(std::nullopt, OrigemDoFiltro::recebidas).tipos, imagens.tipos);

  // Generated and received both map to recebidas, so this restriction alone cannot separate them.
  // The aceita checks above show the filter doing that afterwards.
  EXPECT_EQ(restricaoDaOrigem(OrigemDoFiltro::todas), FiltroBiblioteca::todas);
  EXPECT_EQ(restricaoDaOrigem(OrigemDoFiltro::enviadas), FiltroBiblioteca::enviadas);
  EXPECT_EQ(restricaoDaOrigem(OrigemDoFiltro::geradas), FiltroBiblioteca::recebidas);
  EXPECT_EQ(restricaoDaOrigem(OrigemDoFiltro::recebidas), FiltroBiblioteca::recebidas);
  // Goes from name to kind and back, so a kind whose two tables disagree is caught.
  for (const char *n : {"imagem", "video", "documento", "codigo", "modelo3d", "audio", "outro"})
    EXPECT_EQ(nomeDoTipo(*tipoDeNome(QString::fromLatin1(n))), QString::fromLatin1(n));
  // An unknown name gives no value, so callers must test the result before using it.
  EXPECT_FALSE(tipoDeNome(QStringLiteral("pasta")));
}

// Only a file that really lies inside the folder, its links resolved, may go.
TEST(ItensDaBiblioteca, DentroDaPastaResolveLigacoes) {
  QTemporaryDir raiz;
  const QDir r(raiz.path());
  r.mkpath(QStringLiteral("biblioteca/imagens"));
  // Shares its first letters with the library folder. A plain comparison of path beginnings would
  // take its files for library files.
  r.mkpath(QStringLiteral("biblioteca2"));
  r.mkpath(QStringLiteral("fora"));
  auto criar = [&](const QString &rel) {
    QFile f(r.filePath(rel));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  };
  criar(QStringLiteral("biblioteca/imagens/a.png"));
  criar(QStringLiteral("biblioteca2/b.png"));
  criar(QStringLiteral("fora/segredo.txt"));
  // The links must really exist, or the checks below would give false merely because the path is
  // missing. One is a link to a file and the next a link to a folder, both leading out of the
  // library.
  ASSERT_TRUE(QFile::link(r.filePath(QStringLiteral("fora/segredo.txt")), r.filePath(QStringLiteral("biblioteca/atalho.txt"))));
  ASSERT_TRUE(QFile::link(r.filePath(QStringLiteral("fora")), r.filePath(QStringLiteral("biblioteca/pasta"))));
  const QString pasta = r.filePath(QStringLiteral("biblioteca"));

  EXPECT_TRUE(dentroDaPasta(r.filePath(QStringLiteral("biblioteca/imagens/a.png")), pasta));
  // The ".." is resolved before comparing, so a detour through another folder still counts as
  // inside.
  EXPECT_TRUE(dentroDaPasta(r.filePath(QStringLiteral("fora/../biblioteca/imagens/a.png")), pasta));
  EXPECT_FALSE(dentroDaPasta(r.filePath(QStringLiteral("biblioteca2/b.png")), pasta));
  EXPECT_FALSE(dentroDaPasta(r.filePath(QStringLiteral("fora/segredo.txt")), pasta));
  EXPECT_FALSE(dentroDaPasta(r.filePath(QStringLiteral("biblioteca/atalho.txt")), pasta));
  // The last part of this path is a plain file; the link is the folder above it, so resolving just
  // the final name would miss it.
  EXPECT_FALSE(dentroDaPasta(r.filePath(QStringLiteral("biblioteca/pasta/segredo.txt")), pasta));
  // A path that does not exist cannot be resolved and counts as outside.
  EXPECT_FALSE(dentroDaPasta(r.filePath(QStringLiteral("biblioteca/sumiu.png")), pasta));
  // The folder is not inside itself, which keeps the library's own root from being removed.
  EXPECT_FALSE(dentroDaPasta(pasta, pasta));
  // The same holds for the folder: one that does not exist contains nothing.
  EXPECT_FALSE(dentroDaPasta(r.filePath(QStringLiteral("biblioteca/imagens/a.png")), r.filePath(QStringLiteral("nada"))));
}
