// Where a cart stands, as the core's cart calls take it and as the carts are keyed by it.
#include <gtest/gtest.h>

#include <QHash>

#include "records/cart_place.h"

namespace kavro {
namespace {

const TableId kT4{QStringLiteral("tb-4")};

TEST(CartPlace, ATablesCartCarriesTheTablesIdAndTheCountersNone) {
  EXPECT_EQ(CartPlace(kT4).cart(), CartId(QStringLiteral("tb-4")));
  EXPECT_EQ(CartPlace(kT4).table(), kT4);
  EXPECT_FALSE(CartPlace(kT4).isCounter());
  EXPECT_EQ(CartPlace::counter().cart(), std::nullopt);
  EXPECT_EQ(CartPlace::counter().table(), std::nullopt);
  EXPECT_EQ(CartPlace::at(std::nullopt), CartPlace::counter());
  EXPECT_EQ(CartPlace::at(kT4), CartPlace(kT4));
}

TEST(CartPlace, KeysTellTheCounterFromEveryTableEvenOneWithAnEmptyId) {
  QHash<CartPlace, int> kept;
  kept.insert(CartPlace::counter(), 1);
  kept.insert(CartPlace(TableId()), 2);
  kept.insert(kT4, 3);
  EXPECT_EQ(kept.size(), 3);
  EXPECT_EQ(kept.value(CartPlace::counter()), 1);
  EXPECT_EQ(kept.value(CartPlace(TableId(QStringLiteral("tb-4")))), 3);
  EXPECT_NE(CartPlace(TableId()), CartPlace::counter());
}

}  // namespace
}  // namespace kavro
