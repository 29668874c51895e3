// The generated identities: one cannot stand for another, nor a bare text for any of them; each keeps
// its text for the wire.
#include <gtest/gtest.h>

#include <QDebug>
#include <QSet>

#include <sstream>
#include <tuple>
#include <type_traits>

#include "core_bridge/generated/api/ids.h"

namespace kavro {
namespace {

using Ids = std::tuple<TableId, CartId, TicketId, OrderId, MethodId>;

// A is built from B, implicitly or at all.
template <typename A, typename B>
constexpr bool convertsFrom = std::is_convertible_v<B, A>;
// Checks at compile time that the identity types cannot be built from or converted to one another,
// and that a text becomes one only when asked. The two trait templates answer for one pair of
// types, and the fold functions below spread them over the Ids tuple, so a type added there is
// covered too. The run-time tests then look at text, order, hash and printed form.
template <typename A, typename B>
constexpr bool buildsFrom = std::is_constructible_v<A, B>;

// Compares A with each entry of Ids and skips A itself.
template <typename A, std::size_t... J>
constexpr bool apartFromEach(std::index_sequence<J...>) {
  return (... && (std::is_same_v<A, std::tuple_element_t<J, Ids>> ||
                  (!buildsFrom<A, std::tuple_element_t<J, Ids>> && !convertsFrom<A, std::tuple_element_t<J, Ids>>)));
}

template <std::size_t... I>
constexpr bool allApart(std::index_sequence<I...> each) {
  return (... && apartFromEach<std::tuple_element_t<I, Ids>>(each));
}

template <std::size_t... I>
constexpr bool onlyExplicitlyFromText(std::index_sequence<I...>) {
  return (... && (buildsFrom<std::tuple_element_t<I, Ids>, QString> &&
                  !convertsFrom<std::tuple_element_t<I, Ids>, QString> &&
                  !convertsFrom<QString, std::tuple_element_t<I, Ids>>));
}

constexpr auto kEach = std::make_index_sequence<std::tuple_size_v<Ids>>{};
static_assert(allApart(kEach), "an identity is built from another identity");
static_assert(onlyExplicitlyFromText(kEach), "an identity and a text convert without being asked");

TEST(TypedIds, KeepTheirTextAndCompareByIt) {
  const TableId t1(QStringLiteral("tb-1"));
  EXPECT_EQ(t1.wire(), QStringLiteral("tb-1"));
  EXPECT_EQ(t1, TableId(QStringLiteral("tb-1")));
  EXPECT_NE(t1, TableId(QStringLiteral("tb-2")));
  EXPECT_TRUE(t1 < TableId(QStringLiteral("tb-2")));
  EXPECT_FALSE(TableId(QStringLiteral("tb-2")) < t1);
  EXPECT_TRUE(TableId().isEmpty());
  EXPECT_FALSE(t1.isEmpty());

  // Three entries, two of them equal, leave two in the set, which needs equality and hash to
  // agree.
  const QSet<TableId> seen{t1, TableId(QStringLiteral("tb-1")), TableId(QStringLiteral("tb-2"))};
  EXPECT_EQ(seen.size(), 2);
  EXPECT_EQ(qHash(t1, 7), qHash(QStringLiteral("tb-1"), 7));
}

TEST(TypedIds, PrintWithTheirKind) {
  QString logged;
  // The temporary QDebug writes into the string when it is destroyed at the end of this statement,
  // and trimmed() removes the space it adds.
  QDebug(&logged) << TicketId(QStringLiteral("tk-9"));
  EXPECT_EQ(logged.trimmed(), QStringLiteral("TicketId(\"tk-9\")"));
  EXPECT_EQ(testing::PrintToString(MethodId(QStringLiteral("cash"))), "MethodId(\"cash\")");
}

}  // namespace
}  // namespace kavro
