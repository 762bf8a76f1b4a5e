// How the library words and draws its items, by tables: sizes, the actions
// an item offers, the storage gauge, the date chip's periods and titles.
#include "ui/documentos/regras_da_biblioteca.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace biblioteca;

namespace {
// QDateTime without a zone uses the machine's local time, so the expected instants follow whatever
// zone the tests run in. Each bound is built from its own date rather than by adding 24 hours,
// which would drift across a daylight saving change.
qint64 meiaNoite(int a, int m, int d) { return QDateTime(QDate(a, m, d), QTime(0, 0)).toMSecsSinceEpoch(); }
} // namespace

// Units step by 1024: 1023 stays in bytes and 1024 becomes 1 KB. From MB up there is one decimal
// below 100 and none above: 1500000 / 1048576 = 1.43 gives "1.4 MB", and 157286400 is exactly "150
// MB". The decimal is chosen before rounding, so 104857599, just under 100 MB, reads "100.0 MB".
TEST(RegrasDaBiblioteca, TamanhosComPontoEArredondados) {
  const std::pair<qint64, const char *> casos[] = {
      {0, "0 B"},           {512, "512 B"},          {1023, "1023 B"},     {1024, "1 KB"},
      {2048, "2 KB"},       {1500000, "1.4 MB"},     {104857599, "100.0 MB"}, {157286400, "150 MB"},
      {3221225472, "3.0 GB"},
  };
  for (const auto &[n, texto] : casos) EXPECT_EQ(bytes(n), QString::fromUtf8(texto)) << n;
}

TEST(RegrasDaBiblioteca, AcoesDependemDoItem) {
  using A = AcaoImagem;
  ItemDaBiblioteca foto;
  foto.storage = QStringLiteral("local");
  // QList compares element by element, so these checks fix the order of the actions as well as
  // which ones are offered.
  EXPECT_EQ(acoesDe(foto), (QList<A>{A::abrir, A::localizar, A::baixar, A::compartilhar, A::adicionarNuvem, A::excluir}));
  // Without the account's cloud, no cloud action.
  EXPECT_EQ(acoesDe(foto, false), (QList<A>{A::abrir, A::localizar, A::baixar, A::compartilhar, A::excluir}));
  foto.storage = QStringLiteral("cloud");
  foto.cloudId = QStringLiteral("n1");
  // Storage, cloud id and the sensitive flag change together, so the list below holds for the
  // combination: download goes, and removing from the cloud takes the place of adding to it.
  foto.sensivel = true;
  EXPECT_EQ(acoesDe(foto), (QList<A>{A::abrir, A::localizar, A::compartilhar, A::removerNuvem, A::excluir}));
  ItemDaBiblioteca remoto;
  remoto.remoto = true;
  remoto.storage = QStringLiteral("remoto");
  EXPECT_EQ(acoesDe(remoto), (QList<A>{A::abrir, A::localizar, A::baixar, A::compartilhar}));
  // A generated video whose file is not here.
  ItemDaBiblioteca video;
  video.storage = QStringLiteral("video");
  video.videoId = QStringLiteral("v1");
  EXPECT_EQ(acoesDe(video), (QList<A>{A::abrir, A::localizar}));
  QTemporaryDir d;
  // The path alone is not the point: the file is really created, and download and share join the
  // list that had only open and locate.
  video.caminho = d.filePath(QStringLiteral("v1.mp4"));
  QFile f(video.caminho);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("mp4");
  f.close();
  EXPECT_EQ(acoesDe(video), (QList<A>{A::abrir, A::localizar, A::baixar, A::compartilhar}));

  EXPECT_EQ(rotuloCurtoDaAcao(A::localizar), QStringLiteral("Na conversa"));
  EXPECT_EQ(rotuloCurtoDaAcao(A::compartilhar), QStringLiteral("Compartilhar"));
  EXPECT_EQ(rotuloDaAcao(A::removerNuvem), QStringLiteral("Manter só neste aparelho"));
}

TEST(RegrasDaBiblioteca, MedidorDoArmazenamento) {
  EXPECT_FALSE(medidorDoArmazenamento(Json::object(), false).visivel);
  // The same empty object gives a hidden gauge with false and a visible, cloudless one with true,
  // so the second argument alone decides here.
  const Medidor aqui = medidorDoArmazenamento(Json::object(), true);
  EXPECT_TRUE(aqui.visivel);
  EXPECT_FALSE(aqui.nuvem);
  EXPECT_EQ(aqui.texto, QStringLiteral("Neste aparelho"));
  const Medidor livre = medidorDoArmazenamento(Json::parse(R"({"unlimited":true,"used_bytes":5})"), false);
  EXPECT_EQ(livre.texto, QStringLiteral("Nuvem sem limite"));
  EXPECT_FALSE(livre.barra);
  struct Caso {
    const char *json;
    const char *texto;
    double fracao;
    bool alerta;
  };
  // The alert starts at 0.95 inclusive: 950 of 1000 raises it, 949 does not. A limit of zero
  // counts as full instead of being divided by, 2000 of 1000 is capped at 1.0, and missing numbers
  // read as zero.
  const Caso casos[] = {
      {R"({"used_bytes":950,"limit_bytes":1000})", "950 B / 1000 B", 0.95, true},
      {R"({"used_bytes":949,"limit_bytes":1000})", "949 B / 1000 B", 0.949, false},
      {R"({"used_bytes":10,"limit_bytes":0})", "10 B / 0 B", 1.0, true},
      {R"({"used_bytes":2000,"limit_bytes":1000})", "2 KB / 1000 B", 1.0, true},
      {R"({"unlimited":false})", "0 B / 0 B", 1.0, true},
  };
  for (const Caso &c : casos) {
    const Medidor m = medidorDoArmazenamento(Json::parse(c.json), false);
    EXPECT_TRUE(m.visivel && m.nuvem && m.barra) << c.json;
    EXPECT_EQ(m.texto, QString::fromUtf8(c.texto)) << c.json;
    EXPECT_DOUBLE_EQ(m.fracao, c.fracao) << c.json;
    EXPECT_EQ(m.alerta, c.alerta) << c.json;
  }
}

TEST(RegrasDaBiblioteca, PeriodosDesdeAMeiaNoiteLocal) {
  // 5 March 2025 is a Wednesday: the last 7 days start on Thursday.
  const QDate quarta(2025, 3, 5);
  // The end is the midnight after today, shared by the three ranges. Seven days count today: 27
  // and 28 February plus 1 to 5 March. Thirty are 25 days from 4 February plus 5 in March.
  const qint64 fim = meiaNoite(2025, 3, 6);
  EXPECT_EQ(intervaloDo(Periodo::hoje, quarta), (Intervalo{meiaNoite(2025, 3, 5), fim}));
  EXPECT_EQ(intervaloDo(Periodo::seteDias, quarta), (Intervalo{meiaNoite(2025, 2, 27), fim}));
  EXPECT_EQ(intervaloDo(Periodo::trintaDias, quarta), (Intervalo{meiaNoite(2025, 2, 4), fim}));
  EXPECT_EQ(intervaloDo(Periodo::todas, quarta), Intervalo{});
  // A single chosen day is its own 24 hours.
  EXPECT_EQ(intervaloEntre(QDate(2024, 6, 1), QDate(2024, 6, 1)), (Intervalo{meiaNoite(2024, 6, 1), meiaNoite(2024, 6, 2)}));
  EXPECT_EQ(periodoDeNome(QStringLiteral("seteDias")), Periodo::seteDias);
  EXPECT_EQ(rotuloDoPeriodo(Periodo::personalizado), QStringLiteral("Escolher período…"));
}

TEST(RegrasDaBiblioteca, TitulosIconesEDatas) {
  ItemDaBiblioteca pdf;
  pdf.nome = QStringLiteral(" manual.pdf ");
  pdf.tituloConversa = QStringLiteral("Obra");
  EXPECT_EQ(tituloDoItem(pdf), QStringLiteral("manual.pdf"));
  // Copies of the same item differ in one field each: a document shows its trimmed file name,
  // while an image name, a video id or a blank name falls back to the conversation's title.
  ItemDaBiblioteca foto = pdf;
  foto.nome = QStringLiteral("foto.png");
  EXPECT_EQ(tituloDoItem(foto), QStringLiteral("Obra"));
  ItemDaBiblioteca video = pdf;
  video.videoId = QStringLiteral("v1");
  EXPECT_EQ(tituloDoItem(video), QStringLiteral("Obra"));
  ItemDaBiblioteca semNome = pdf;
  semNome.nome = QStringLiteral("  ");
  EXPECT_EQ(tituloDoItem(semNome), QStringLiteral("Obra"));

  const QString pagina = iconeDoTipo(TipoDoArquivo::documento);
  EXPECT_NE(iconeDoTipo(TipoDoArquivo::documento, QStringLiteral("manual.pdf")), pagina);
  EXPECT_NE(iconeDoTipo(TipoDoArquivo::documento, QStringLiteral("planilha.csv")), pagina);
  EXPECT_EQ(iconeDoTipo(TipoDoArquivo::documento, QStringLiteral("notas.txt")), pagina);
  // The extension is matched without regard to case, and both spreadsheet formats share one icon.
  EXPECT_EQ(iconeDoTipo(TipoDoArquivo::documento, QStringLiteral("planilha.csv")),
            iconeDoTipo(TipoDoArquivo::documento, QStringLiteral("contas.XLSX")));
  EXPECT_EQ(corDoTipo(TipoDoArquivo::video), QStringLiteral("#D9485F"));
  EXPECT_EQ(rotuloDoTipo(TipoDoArquivo::modelo3d), QStringLiteral("3D"));

  EXPECT_EQ(quando(QDateTime(QDate(2025, 3, 5), QTime(9, 7)).toMSecsSinceEpoch()), QStringLiteral("05/03/2025 · 09:07"));
}
