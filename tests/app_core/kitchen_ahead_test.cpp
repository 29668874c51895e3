// What a round still sends once some of its lines' chits were printed before it.
#include <gtest/gtest.h>

#include "app_core/kitchen_ahead.h"
#include "state/provider.h"

namespace kavro {
namespace {

// The key doubles as the name, since these tests tell lines apart by key and quantity alone.
CartLineView line(const char* key, qint64 qty) {
  return CartLineView({.lineKey = QString::fromLatin1(key), .name = QString::fromLatin1(key), .qty = qty});
}

// Writes each line as key, "x" and quantity, so two teas become "teax2". The order is kept, so a
// comparison also catches lines that changed places.
QStringList shown(const QList<CartLineView>& lines) {
  QStringList out;
  for (const CartLineView& l : lines) out << l.lineKey() + QLatin1Char('x') + QString::number(l.qty());
  return out;
}

// `onPaper` holds the quantity already printed under each line key; `sent` is what must remain, in
// the form `shown` gives.
struct Case {
  const char* name;
  LinesOnPaper onPaper;
  QStringList sent;
};

class StillToSend : public ::testing::TestWithParam<Case> {};

// The round is the same in each case, two teas and one bun; only the marks differ. What is left is
// the round's quantity less the printed one: with one tea on paper, 2 - 1 sends "teax1". With
// three on paper the line is left out rather than sent with a negative quantity, and a mark under
// a key the round lacks changes nothing.
TEST_P(StillToSend, LeavesOutWhatTheKitchenHasOnPaper) {
  const QList<CartLineView> round{line("tea", 2), line("bun", 1)};
  EXPECT_EQ(shown(linesStillToSend(round, GetParam().onPaper)), GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(
    Rounds, StillToSend,
    ::testing::Values(Case{"nothing_printed", {}, {"teax2", "bunx1"}},
                      Case{"one_line_printed_whole", {{"tea", 2}}, {"bunx1"}},
                      Case{"a_line_grown_since_its_chit", {{"tea", 1}}, {"teax1", "bunx1"}},
                      Case{"a_line_shrunk_since_its_chit", {{"tea", 3}}, {"bunx1"}},
                      Case{"every_line_printed", {{"tea", 2}, {"bun", 1}}, {}},
                      Case{"another_lines_mark", {{"cake", 4}}, {"teax2", "bunx1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KitchenAhead, MarksAreKeptByCartAndOnlyForLinesStillThere) {
  ProviderContainer container;
  KitchenAheadNotifier& ahead = container.notifier(kitchenAheadProvider);
  const std::optional<CartId> table(CartId(QStringLiteral("tb-3")));
  ahead.printed(table, {line("tea", 2)});
  ahead.printed(table, {line("tea", 1)});  // a reprint is no more food
  // The mark stays at the larger quantity, 2, so 3 - 2 leaves one tea. Adding the two prints would
  // leave none, and taking the latest would leave two.
  EXPECT_EQ(shown(ahead.stillToSend(table, {line("tea", 3)})), QStringList{"teax1"});
  // A missing cart id has marks of its own, so the table's printed teas are not taken off here.
  EXPECT_EQ(shown(ahead.stillToSend(std::nullopt, {line("tea", 3)})), QStringList{"teax3"}) << "the counter's own cart";

  // The line left the cart (sent, removed): a new line under its key is sent whole.
  ahead.keepOnly(table, {line("bun", 1)});
  EXPECT_EQ(shown(ahead.stillToSend(table, {line("tea", 2)})), QStringList{"teax2"});
  // Dropping a cart's last mark removes the cart's entry too, so no empty entries pile up in the
  // map.
  EXPECT_TRUE(container.read(kitchenAheadProvider).byCart.isEmpty());
}

}  // namespace
}  // namespace kavro
