// A finished task's delivery over real files: which record and project get
// one, and which page of the turn it offers (index pages first, then the
// newest; paths in quotes, outside the project or through a link that
// leads out are not offered).
#include "ui/zade/entrega_da_tarefa.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// gtest finds a printer by looking in the namespace of the argument's type, so this one stays
// global beside QString and outside the anonymous namespace. Without it a failed comparison would
// list the string's elements instead of its text.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace cartoes;

namespace {

// Called with a parenthesis this is a plain function; written straight against a quote, u8 would
// be read as a literal prefix.
QString u8(const char *s) { return QString::fromUtf8(s); }

// The smallest proof these tests treat as valid: finished, persistence confirmed, one confirmed
// action and nothing pending. Adding a single entry to `pendencias` is enough to lose the
// delivery, as the first test shows.
ComprovanteDaTarefa comprovanteValido() {
  ComprovanteDaTarefa c;
  c.estado = QStringLiteral("concluida");
  c.persistenciaConfirmada = true;
  c.acoesConfirmadas = 1;
  return c;
}

ExecucaoDaTarefa concluida(const QStringList &doCheckpoint = {}, const QStringList &persistidos = {}) {
  ExecucaoDaTarefa e;
  e.comprovante = comprovanteValido();
  e.comprovante->arquivosPersistidos = persistidos;
  // With no names the checkpoint stays unset rather than empty, so code that reaches into
  // `e.checkpoint` must pass at least one path.
  if (!doCheckpoint.isEmpty()) {
    CheckpointDoTurno c;
    c.id = QStringLiteral("cp");
    for (const QString &caminho : doCheckpoint) {
      ArquivoDoCheckpoint a;
      a.caminho = caminho;
      c.arquivos << a;
    }
    e.checkpoint = c;
  }
  return e;
}

AcaoDaIa escrita(const QString &caminho, bool ok = true) {
  AcaoDaIa a;
  a.ferramenta = QStringLiteral("escrever_arquivo");
  a.detalhe = caminho;
  a.diferenca = QStringLiteral("+3");
  a.ok = ok;
  return a;
}

// Lays out a temporary root with the project in `site` and a sibling `other` that is outside it.
// The tests age files through `arquivo` and ask for the page through `resolver`. The tree goes
// away with `raiz`.
class Entrega : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(raiz.isValid());
    pasta = raiz.filePath(QStringLiteral("site"));
    QDir().mkpath(pasta + QStringLiteral("/sub"));
    QDir().mkpath(raiz.filePath(QStringLiteral("other")));
    projeto.nome = QStringLiteral("site");
    projeto.caminho = pasta;
  }
  // A file written `idadeS` seconds ago.
  QString arquivo(const QString &relativo, int idadeS, const QString &base = {}) {
    const QString c = (base.isEmpty() ? pasta : base) + u'/' + relativo;
    QFile f(c);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html></html>");
    // The bytes must reach the disk before the time is set, or the write left for the close would
    // stamp the file as new again.
    f.flush();
    f.setFileTime(QDateTime::currentDateTime().addSecs(-idadeS), QFileDevice::FileModificationTime);
    return c;
  }
  // Runs both steps, first the request and then its resolution on disk. The check is an EXPECT
  // because ASSERT can't be used in a function that returns a value; a refused request therefore
  // yields an empty delivery.
  EntregaDaTarefa resolver(const ExecucaoDaTarefa &e, const QList<AcaoDaIa> &acoes = {}, bool daqui = true) {
    const auto p = pedidoDeEntrega(acoes, e, projeto, daqui);
    EXPECT_TRUE(p.has_value());
    return p ? resolverEntrega(*p) : EntregaDaTarefa{};
  }

  QTemporaryDir raiz;
  QString pasta;
  Projeto projeto;
};

} // namespace

TEST_F(Entrega, SoUmaTarefaConcluidaComComprovanteValidoNumProjetoTemEntrega) {
  // The stage alone says finished here, but with no proof attached there is still no delivery.
  ExecucaoDaTarefa semComprovante;
  semComprovante.etapa = QStringLiteral("concluida");
  ExecucaoDaTarefa invalido = concluida();
  invalido.comprovante->pendencias = {QStringLiteral("falta")};
  EXPECT_FALSE(pedidoDeEntrega({}, semComprovante, projeto, true));
  EXPECT_FALSE(pedidoDeEntrega({}, invalido, projeto, true));
  EXPECT_FALSE(pedidoDeEntrega({}, concluida(), std::nullopt, true));
  EXPECT_FALSE(pedidoDeEntrega({}, std::nullopt, projeto, true));
  ASSERT_TRUE(pedidoDeEntrega({}, concluida(), projeto, true));

  // A project elsewhere, of another device, or whose folder is gone: the
  // project without a page or a folder to open.
  arquivo(QStringLiteral("index.html"), 10);
  // Each case breaks one condition and keeps the rest good. The QString() around the last path
  // keeps all four tuples of one type, which the braced list needs.
  for (const auto &[onde, daqui, caminho] : {std::tuple{OndeMora::ssh, true, pasta},
                                             std::tuple{OndeMora::rede, true, pasta},
                                             std::tuple{OndeMora::local, false, pasta},
                                             std::tuple{OndeMora::local, true, QString(pasta + QStringLiteral("/sumiu"))}}) {
    projeto.onde = onde;
    projeto.caminho = caminho;
    const EntregaDaTarefa r = resolver(concluida({QStringLiteral("index.html")}), {}, daqui);
    EXPECT_EQ(r.projeto, projeto);
    EXPECT_TRUE(r.arquivo.isEmpty()) << caminho.toStdString();
    EXPECT_FALSE(r.pastaLocalDisponivel) << caminho.toStdString();
  }
}

TEST_F(Entrega, PaginaIndexPrimeiroDepoisAMaisNova) {
  const QString index = arquivo(QStringLiteral("index.html"), 100);
  const QString sobre = arquivo(QStringLiteral("about.html"), 1);
  const QString a = arquivo(QStringLiteral("a.html"), 100);
  const QString b = arquivo(QStringLiteral("b.html"), 1);
  // about.html is 99 seconds newer, yet the name index wins; below, with no index page, b.html at
  // 1 second beats a.html at 100.
  EXPECT_EQ(resolver(concluida({QStringLiteral("about.html"), QStringLiteral("index.html")})).arquivo, index);
  EXPECT_EQ(resolver(concluida({QStringLiteral("a.html"), QStringLiteral("b.html")})).arquivo, b);
  // INDEX.HTM counts as an index page too; the checkpoint, the edits and the
  // persisted files are all candidates.
  const QString maiuscula = arquivo(QStringLiteral("sub/INDEX.htm"), 500);
  // The index page is the oldest of the three at 500 seconds and sits in a subfolder, and it still
  // wins. The other two paths are absolute.
  const EntregaDaTarefa r = resolver(concluida({}, {a}), {escrita(QStringLiteral("sub/INDEX.htm")), escrita(b, false)});
  EXPECT_EQ(r.arquivo, maiuscula);
  EXPECT_TRUE(r.pastaLocalDisponivel);
  (void)sobre;
}

TEST_F(Entrega, CandidatosEntreAspasForaDoProjetoOuQueNaoSaoPaginasFicamDeFora) {
  const QString site = arquivo(QStringLiteral("sub/index.html"), 10);
  arquivo(QStringLiteral("notes.md"), 1);
  arquivo(QStringLiteral("index.html"), 1, raiz.filePath(QStringLiteral("other")));
  // The quotes are stripped before the path is looked up, so both styles lead to the same file.
  EXPECT_EQ(resolver(concluida({u8("\"sub/index.html\"")})).arquivo, site);
  EXPECT_EQ(resolver(concluida({u8("'sub/index.html'")})).arquivo, site);
  // other/index.html does exist, so it is refused for where it is and not for being absent. The
  // rest are a file that is no page, a pair of quotes with nothing inside, a missing page and a
  // folder.
  EXPECT_TRUE(resolver(concluida({QStringLiteral("../other/index.html"), QStringLiteral("notes.md"), QStringLiteral("\"\""),
                                  QStringLiteral("sub/falta.html"), QStringLiteral("sub")}))
                  .arquivo.isEmpty());
  // A link inside the project that leads out of it is not offered.
  ASSERT_TRUE(QFile::link(raiz.filePath(QStringLiteral("other/index.html")), pasta + QStringLiteral("/fora.html")));
  EXPECT_TRUE(resolver(concluida({QStringLiteral("fora.html")})).arquivo.isEmpty());
  // A candidate in the checkpoint and among the persisted files is one.
  const auto p = pedidoDeEntrega({escrita(QStringLiteral("sub/index.html"))},
                                 concluida({QStringLiteral("sub/index.html")}, {QStringLiteral("sub/index.html")}), projeto, true);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->candidatos, QStringList{QStringLiteral("sub/index.html")});
}

TEST_F(Entrega, ArquivoMovidoPeloTurnoConcorreNoDestino) {
  const QString movido = arquivo(QStringLiteral("novo.html"), 1);
  ExecucaoDaTarefa e = concluida({QStringLiteral("velho.html")});
  // velho.html is never created, so the page can only come from the destination path.
  e.checkpoint->arquivos[0].caminhoDestino = QStringLiteral("novo.html");
  EXPECT_EQ(resolver(e).arquivo, movido);
}
