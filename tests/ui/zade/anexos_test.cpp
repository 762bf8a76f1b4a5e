// The attachment pipeline over real files in a scratch folder: images to the
// image store, documents copied into the library with their text beside
// them, and every refusal on its own notice.
#include "support/rodar.h"
#include "ui/tela.h"
#include "data/base/json.h"
#include "ui/zade/anexos.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Swaps the pipeline's process-wide neighbours for fakes that work in a scratch folder and record
// their calls. Tests set `casa` and `respostaDoServidor` to steer the fakes, even after SetUp, as
// the lambdas read the members when called.
class Anexos : public ::testing::Test {
protected:
  void SetUp() override {
    // `antes` is a copy while `v` is a reference to the shared object, so the changes below take
    // effect everywhere and TearDown can put the old functions back.
    antes = anexos::vizinhos();
    anexos::Vizinhos &v = anexos::vizinhos();
    QDir(raiz.path()).mkpath(QStringLiteral("biblioteca"));
    v.pastaDosDocumentos = [this] { return raiz.filePath(QStringLiteral("biblioteca")); };
    // Stands in for the image store: bytes Qt cannot decode throw, and the error travels through
    // the task to whoever awaits it. Good bytes are written as they are to imagem-1.jpg,
    // imagem-2.jpg and so on.
    v.guardarImagem = [this](QByteArray bytes) -> QCoro::Task<std::pair<QString, QString>> {
      if (QImage::fromData(bytes).isNull()) throw std::runtime_error("imagem inválida ou formato não suportado");
      const QString c = raiz.filePath(QStringLiteral("imagem-%1.jpg").arg(++imagens));
      QFile f(c);
      f.open(QIODevice::WriteOnly);
      f.write(bytes);
      co_return std::pair(c, QStringLiteral("image/jpeg"));
    };
    v.temProvedorDaCasa = [this] { return casa; };
    // Notes the name of each document sent, so a test can tell which ones went to the service and
    // which did not.
    v.lerNoServidor = [this](QByteArray, QString nome) -> QCoro::Task<LeituraDoc> {
      servidor << nome;
      co_return LeituraDoc(respostaDoServidor);
    };
  }
  void TearDown() override { anexos::vizinhos() = antes; }

  // Picked files live in pick/, apart from biblioteca/, so a stored copy cannot be mistaken for
  // its source. Writing the same name again replaces the file.
  QString arquivo(const QString &nome, const QByteArray &bytes) {
    const QString c = raiz.filePath(QStringLiteral("pick/") + nome);
    QDir().mkpath(QFileInfo(c).path());
    QFile f(c);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return c;
  }
  // The format is given explicitly, so the content is a real JPEG whatever the case of the name's
  // extension.
  QString foto(const QString &nome) {
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString c = raiz.filePath(QStringLiteral("pick/") + nome);
    QDir().mkpath(QFileInfo(c).path());
    EXPECT_TRUE(img.save(c, "JPG"));
    return c;
  }
  // Errors get a "!" in front, which lets one list show both the text and the kind: "!x" is an
  // error, "x" plain information.
  anexos::Aviso aviso() {
    return [this](const QString &t, bool erro) { avisos << (erro ? QStringLiteral("!") : QString()) + t; };
  }

  anexos::Vizinhos antes;
  QTemporaryDir raiz;
  QStringList avisos, servidor;
  bool casa = false;
  // Text with no reason means a successful reading; a test turns it into a failure by giving an
  // empty text and a reason.
  LeituraDoc respostaDoServidor{QStringLiteral("texto do servidor"), std::nullopt};
  int imagens = 0;
};

} // namespace

TEST_F(Anexos, ImagensPrimeiroDocumentosComTextoAoLadoERecusasAvisadas) {
  // README and Makefile both lack an extension, yet only Makefile is accepted, so the name itself
  // counts. The upper-case .JPG and .PDF check that case does not.
  const QStringList escolhidos{foto(QStringLiteral("foto.JPG")), arquivo(QStringLiteral("notas.txt"), "olá\n"),
                               arquivo(QStringLiteral("setup.exe"), "MZ"), arquivo(QStringLiteral("README"), "x"),
                               arquivo(QStringLiteral("Makefile"), "all:\n"),
                               arquivo(QStringLiteral("Relatório.PDF"), "não é um pdf")};
  const QList<ContentPart> partes = rodar(anexos::separarEGuardar(escolhidos, aviso()));
  // Six picks less the refused setup.exe and README leave four.
  ASSERT_EQ(partes.size(), 4);
  EXPECT_EQ(partes[0].type, QStringLiteral("image"));
  EXPECT_EQ(partes[0].mime, QStringLiteral("image/jpeg"));
  EXPECT_FALSE(partes[0].nome);
  EXPECT_EQ(partes[1].type, QStringLiteral("doc"));
  EXPECT_EQ(partes[1].nome, QStringLiteral("notas.txt"));
  // The size is that of the picked file in bytes: "olá\n" is 5, as "á" takes two in UTF-8.
  EXPECT_EQ(partes[1].tamanho, 5);
  EXPECT_TRUE(partes[1].lido);
  EXPECT_FALSE(partes[1].motivo);
  EXPECT_TRUE(partes[1].path->startsWith(raiz.filePath(QStringLiteral("biblioteca/"))));
  EXPECT_TRUE(partes[1].path->endsWith(QStringLiteral(".txt")));
  // The text's name is the copy's full name plus .txt, even when the copy already ends in .txt.
  QFile texto(*partes[1].path + QStringLiteral(".txt"));
  ASSERT_TRUE(texto.open(QIODevice::ReadOnly));
  // The final newline is trimmed from the extracted text, though it still counts in the size
  // above.
  EXPECT_EQ(texto.readAll(), QByteArray("olá"));
  EXPECT_EQ(partes[2].nome, QStringLiteral("Makefile"));
  // The copy keeps the picked extension's case; an unreadable PDF stays
  // attached, unread, with its reason.
  EXPECT_TRUE(partes[3].path->endsWith(QStringLiteral(".PDF")));
  EXPECT_FALSE(partes[3].lido);
  EXPECT_TRUE(partes[3].motivo);
  EXPECT_FALSE(QFile::exists(*partes[3].path + QStringLiteral(".txt")));
  ASSERT_EQ(avisos.size(), 3) << avisos.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(avisos[0], QStringLiteral("!setup.exe: tipo de arquivo não suportado."));
  EXPECT_EQ(avisos[1], QStringLiteral("!README: tipo de arquivo não suportado."));
  // No "!" here: the PDF stays attached, so its notice is information and not a refusal.
  EXPECT_TRUE(avisos[2].startsWith(QStringLiteral("Relatório.PDF: "))) << avisos[2].toStdString();
  EXPECT_TRUE(servidor.isEmpty());  // no home provider
}

TEST_F(Anexos, TetoDeVinteMegabytesPastaESumidoNaoParamOsOutros) {
  // The limit is inclusive: exactly kTeto bytes pass and one more is refused.
  const QString exato = arquivo(QStringLiteral("exato.txt"), QByteArray(anexos::kTeto, 'a'));
  const QString demais = arquivo(QStringLiteral("demais.txt"), QByteArray(anexos::kTeto + 1, 'a'));
  // A folder with an accepted extension gets past the check on the name, so it must be caught as
  // not being a file.
  QDir().mkpath(raiz.filePath(QStringLiteral("pick/pasta.txt")));
  const QString sumido = raiz.filePath(QStringLiteral("pick/sumido.txt"));
  // The good file comes last, so it is attached only if the three refusals before it did not stop
  // the loop.
  const QList<ContentPart> partes = rodar(anexos::separarEGuardar(
      {demais, raiz.filePath(QStringLiteral("pick/pasta.txt")), sumido, exato}, aviso()));
  ASSERT_EQ(partes.size(), 1);
  EXPECT_EQ(partes[0].nome, QStringLiteral("exato.txt"));
  EXPECT_EQ(partes[0].tamanho, anexos::kTeto);
  // The whole list is compared, which also fixes the order: notices follow the order of the picks.
  EXPECT_EQ(avisos, (QStringList{QStringLiteral("!demais.txt: passa do teto de 20 MB."),
                                 QStringLiteral("!pasta.txt: arquivo não encontrado."),
                                 QStringLiteral("!sumido.txt: arquivo não encontrado.")}));
}

// The stored copy's name never carries a suffix that is not a plain
// extension, and a backslash is part of a POSIX name.
TEST_F(Anexos, NomeEExtensaoDaCopia) {
  // The part after the last dot counts, up to 12 characters: abcdefghijkl has 12 and stays,
  // abcdefghijklm has 13 and gives no extension. A colon, a space or nothing after the dot gives
  // none either, while letters outside ASCII are kept.
  const std::pair<const char *, const char *> casos[] = {
      {"Relatório.PDF", ".PDF"}, {"nota.txt:fluxo", ""}, {"a.tar.gz", ".gz"}, {"x.abcdefghijklm", ""},
      {"x.abcdefghijkl", ".abcdefghijkl"}, {"sem", ""}, {"fim.", ""}, {"x.t x", ""}, {"dados.çsv", ".çsv"}};
  for (const auto &[nome, ext] : casos)
    EXPECT_EQ(anexos::extensaoDaCopia(QString::fromUtf8(nome)), QString::fromUtf8(ext)) << nome;
#ifndef Q_OS_WIN
  EXPECT_EQ(anexos::nomeDe(QStringLiteral("/tmp/a\\b.txt")), QStringLiteral("a\\b.txt"));
  const QList<ContentPart> partes =
      rodar(anexos::separarEGuardar({arquivo(QStringLiteral("nota.txt:fluxo"), "x"),
                                     arquivo(QStringLiteral("a\\b.txt"), "y")}, aviso()));
  ASSERT_EQ(partes.size(), 2);
  EXPECT_EQ(partes[0].nome, QStringLiteral("nota.txt:fluxo"));
  // The name shown keeps the colon; only the file stored on disk goes without it.
  EXPECT_FALSE(QFileInfo(*partes[0].path).fileName().contains(QLatin1Char(':')));
  EXPECT_EQ(partes[1].nome, QStringLiteral("a\\b.txt"));
#endif
}

// A PDF the app cannot read goes to the service when the home provider is
// configured; a failed service keeps the local reason; a docx never goes.
TEST_F(Anexos, LeituraNoServidor) {
  casa = true;
  const QString pdf = arquivo(QStringLiteral("scan.pdf"), "%PDF-1.4 sem texto");
  QList<ContentPart> partes = rodar(anexos::separarEGuardar({pdf}, aviso()));
  ASSERT_EQ(partes.size(), 1);
  EXPECT_TRUE(partes[0].lido);
  // A reason can accompany a successful reading too, so `lido` and not `motivo` tells whether
  // there is text.
  EXPECT_EQ(partes[0].motivo, QStringLiteral("lido no servidor"));
  QFile t(*partes[0].path + QStringLiteral(".txt"));
  ASSERT_TRUE(t.open(QIODevice::ReadOnly));
  EXPECT_EQ(t.readAll(), QByteArray("texto do servidor"));
  EXPECT_EQ(avisos, QStringList{QStringLiteral("scan.pdf: lendo no servidor...")});

  avisos.clear();
  respostaDoServidor = LeituraDoc{QString(), QStringLiteral("sua conta não tem acesso à leitura no servidor")};
  partes = rodar(anexos::separarEGuardar({pdf, arquivo(QStringLiteral("novo.docx"), "não é zip")}, aviso()));
  ASSERT_EQ(partes.size(), 2);
  EXPECT_FALSE(partes[0].lido);
  // The service's own refusal must not replace the reason found locally; the notice compared below
  // repeats that local reason.
  EXPECT_NE(partes[0].motivo, QStringLiteral("sua conta não tem acesso à leitura no servidor"));
  // The list is not cleared between the two runs: one entry for each time the PDF was sent, and
  // none for novo.docx.
  EXPECT_EQ(servidor, (QStringList{QStringLiteral("scan.pdf"), QStringLiteral("scan.pdf")}));
  // Two notices for the PDF, the attempt and its reason, and one for the unreadable docx.
  ASSERT_EQ(avisos.size(), 3);
  EXPECT_EQ(avisos[0], QStringLiteral("scan.pdf: lendo no servidor..."));
  EXPECT_EQ(avisos[1], QStringLiteral("scan.pdf: ") + *partes[0].motivo);
}

// An image that cannot be stored fails the whole pick: the picker notice,
// nothing attached, no document stored.
TEST_F(Anexos, ImagemRuimFalhaAEscolhaInteira) {
  const QString ruim = arquivo(QStringLiteral("ruim.png"), "não é png");
  const QString doc = arquivo(QStringLiteral("doc.txt"), "texto");
  // The document is listed before the bad image, so an empty library at the end shows that images
  // are stored before any document is copied.
  anexos::vizinhos().escolherArquivos = [&]() -> QCoro::Task<QStringList> { co_return QStringList{doc, ruim}; };
  EXPECT_TRUE(rodar(anexos::anexarArquivos(aviso())).isEmpty());
  EXPECT_EQ(avisos, QStringList{QStringLiteral(
                        "!Não consegui abrir o seletor de arquivos: imagem inválida ou formato não suportado")});
  // SetUp creates this folder, so empty here means that no copy was made, not that the folder is
  // missing.
  EXPECT_TRUE(QDir(raiz.filePath(QStringLiteral("biblioteca"))).isEmpty());
  // A dismissed picker says nothing.
  avisos.clear();
  anexos::vizinhos().escolherArquivos = []() -> QCoro::Task<QStringList> { co_return QStringList(); };
  EXPECT_TRUE(rodar(anexos::anexarArquivos(aviso())).isEmpty());
  EXPECT_TRUE(avisos.isEmpty());
}

// The pair is the new text and the cursor just after the pasted part. Replacing 3 to 6 drops "def"
// and leaves the cursor at 3 + 1 = 4; -1, meaning no selection, appends at the end. A reversed
// selection past the end is clamped and put in order: 9 and 2 in "abc" become 2 to 3, so "c" is
// replaced and the cursor is 3.
TEST(ColarTexto, SubstituiASelecaoOuAcrescentaNoFim) {
  EXPECT_EQ(anexos::colarTexto(QStringLiteral("abcdefghi"), 3, 6, QStringLiteral("X")),
            std::pair(QStringLiteral("abcXghi"), 4));
  EXPECT_EQ(anexos::colarTexto(QStringLiteral("abc"), -1, -1, QStringLiteral("X")), std::pair(QStringLiteral("abcX"), 4));
  EXPECT_EQ(anexos::colarTexto(QStringLiteral("abc"), 9, 2, QStringLiteral("X")), std::pair(QStringLiteral("abX"), 3));
}
