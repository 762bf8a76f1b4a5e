// The mosaic's rows: a new list of conversations moves, removes and inserts
// rows, never resets them, so the panels that stay are kept.
#include "ui/area/paineis_do_mosaico.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(PaineisDoMosaico, NovaListaMoveTiraEPoeSemRecomecar) {
  PaineisDoMosaico m;
  QSignalSpy recomecos(&m, &QAbstractItemModel::modelReset);
  QSignalSpy postas(&m, &QAbstractItemModel::rowsInserted);
  QSignalSpy tiradas(&m, &QAbstractItemModel::rowsRemoved);
  QSignalSpy movidas(&m, &QAbstractItemModel::rowsMoved);
  const auto linhas = [&] {
    QStringList r;
    for (int i = 0; i < m.rowCount(); ++i) r << m.data(m.index(i), PaineisDoMosaico::ConversaRole).toString();
    return r;
  };
  m.definirConversas({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
  EXPECT_EQ(linhas(), QStringList({"a", "b", "c"}));
  EXPECT_EQ(postas.size(), 3);
  // "b" leaves, "d" comes, "c" goes first: one removal, one move, one insertion.
  m.definirConversas({QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("d")});
  EXPECT_EQ(linhas(), QStringList({"c", "a", "d"}));
  EXPECT_EQ(tiradas.size(), 1);
  EXPECT_EQ(movidas.size(), 1);
  EXPECT_EQ(postas.size(), 4);
  // Empty ids and repeats are dropped.
  m.definirConversas({QStringLiteral("c"), QString(), QStringLiteral("c"), QStringLiteral("a")});
  EXPECT_EQ(linhas(), QStringList({"c", "a"}));
  m.definirConversas({});
  EXPECT_EQ(m.rowCount(), 0);
  EXPECT_EQ(recomecos.size(), 0);
}
