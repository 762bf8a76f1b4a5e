// The inbox's rows open a conversation's sealed texts only for the rows the
// view draws (and their neighbours), once, and again only when the row was
// written since; what was opened before stands in meanwhile.
#include "ui/mensageiro/linhas_da_caixa.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

const QString kConta = QStringLiteral("whatsapp:1");

ListadaMsg listada(int i, quint64 selo = 1) {
  ListadaMsg l;
  l.contaId = kConta;
  l.conversaId = QString::number(1000 + i);
  l.ultimoEm = 100000 - i;
  l.selo = selo;
  return l;
}

QList<ListadaMsg> listagem(int n) {
  QList<ListadaMsg> r;
  for (int i = 0; i < n; ++i) r << listada(i);
  return r;
}

ConversaMsg aberta(const ListadaMsg &l, const QString &nome) {
  ConversaMsg c = l.semTextos();
  c.nomePerfil = nome;
  return c;
}

struct Linhas {
  LinhasDaCaixa m{{"nome"},
                  [](const ConversaMsg &c) { return QVariantMap{{QStringLiteral("nome"), c.nome()}}; },
                  [](const ListadaMsg &) { return QString(); }};
  QSignalSpy faltam{&m, &LinhasDaCaixa::faltam};
  QSignalSpy mudadas{&m, &QAbstractItemModel::dataChanged};

  QString nome(int i) { return m.data(m.index(i), Qt::UserRole).toString(); }
  // The rows asked in the last turn, and forgets them.
  QList<ListadaMsg> pedidas() {
    QCoreApplication::processEvents();
    QList<ListadaMsg> r;
    for (const QList<QVariant> &s : faltam) r << s.at(0).value<QList<ListadaMsg>>();
    faltam.clear();
    return r;
  }
  void responder(const QList<ListadaMsg> &pedidas, const QString &prefixo = QStringLiteral("Cliente ")) {
    QList<ConversaMsg> abertas;
    for (const ListadaMsg &l : pedidas) abertas << aberta(l, prefixo + l.conversaId);
    m.guardarAbertas(pedidas, abertas);
  }
};

QStringList ids(const QList<ListadaMsg> &l) {
  QStringList r;
  for (const ListadaMsg &x : l) r << x.conversaId;
  return r;
}

} // namespace

TEST(LinhasDaCaixa, AbreSoAsLinhasDesenhadasEUmaVez) {
  Linhas l;
  l.m.definir(listagem(50'000));
  // Nothing is asked before a row is drawn.
  EXPECT_TRUE(l.pedidas().isEmpty());
  // Drawn rows show their numbers and bring the rows after them, in one
  // ask per turn, each row once.
  EXPECT_EQ(l.nome(0), QStringLiteral("+1000"));
  l.nome(1);
  const QList<ListadaMsg> primeiras = l.pedidas();
  ASSERT_EQ(primeiras.size(), LinhasDaCaixa::kVizinhas + 1);
  EXPECT_EQ(primeiras.first().conversaId, QStringLiteral("1000"));
  EXPECT_EQ(l.faltam.size(), 0);
  // Drawn again while asked: nothing more.
  l.nome(0);
  EXPECT_TRUE(l.pedidas().isEmpty());
  // The answer redraws those rows alone.
  l.responder(primeiras);
  EXPECT_EQ(l.mudadas.size(), LinhasDaCaixa::kVizinhas + 1);
  EXPECT_EQ(l.nome(0), QStringLiteral("Cliente 1000"));
  EXPECT_EQ(l.nome(39), QStringLiteral("Cliente 1039"));
  EXPECT_TRUE(l.pedidas().isEmpty());
  // Far down the list: only that stretch.
  l.nome(30'000);
  EXPECT_EQ(ids(l.pedidas()).first(), QStringLiteral("30990"));

  // The same keys listed again, row 3 written since: only it changes and
  // is asked again; its old texts stand in until the answer.
  QList<ListadaMsg> outra = listagem(50'000);
  outra[3].selo = 2;
  l.mudadas.clear();
  l.m.definir(outra);
  ASSERT_EQ(l.mudadas.size(), 1);
  EXPECT_EQ(l.mudadas.first().at(0).toModelIndex().row(), 3);
  EXPECT_EQ(l.nome(3), QStringLiteral("Cliente 1003"));
  const QList<ListadaMsg> denovo = l.pedidas();
  ASSERT_FALSE(denovo.isEmpty());
  EXPECT_EQ(denovo.first().conversaId, QStringLiteral("1003"));
  EXPECT_FALSE(ids(denovo).contains(QStringLiteral("1004")));
  l.responder(denovo, QStringLiteral("Bia "));
  EXPECT_EQ(l.nome(3), QStringLiteral("Bia 1003"));

  // Rows whose open failed are asked again when drawn next.
  l.nome(20'000);
  const QList<ListadaMsg> falhas = l.pedidas();
  ASSERT_FALSE(falhas.isEmpty());
  l.m.desistir(falhas);
  l.nome(20'001);
  EXPECT_TRUE(ids(l.pedidas()).contains(QStringLiteral("21000")));
}

TEST(LinhasDaCaixa, GuardaNoMaximoAsAbertasMaisUsadas) {
  Linhas l;
  const int n = LinhasDaCaixa::kGuardadas * 2;
  l.m.definir(listagem(n));
  l.nome(0);
  l.responder(l.pedidas());
  // Scrolling through the whole list opens every row once.
  for (int i = LinhasDaCaixa::kVizinhas; i < n; i += LinhasDaCaixa::kVizinhas) {
    l.nome(i);
    l.responder(l.pedidas());
  }
  // The last drawn are kept, the first drawn were let go.
  l.nome(n - 1);
  EXPECT_TRUE(l.pedidas().isEmpty());
  EXPECT_EQ(l.nome(0), QStringLiteral("+1000"));
  EXPECT_FALSE(l.pedidas().isEmpty());
}
