// kavro_codegen end to end on a small schema of its own: a call or record that carries an id takes that
// id and nothing else, and a record with ids (alone, optional, in a list) crosses the wire as texts.
#include <gtest/gtest.h>

#include "core_bridge/generated/api/seating.h"
#include "core_bridge/generated/codec/seating.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/wire/wire_reader.h"
#include "core_bridge/wire/wire_writer.h"

namespace kavro {
namespace {

template <typename Id>
constexpr bool freesSeatBy = requires(KavroBridge& core, Id id) { core.freeSeat(id); };
static_assert(freesSeatBy<SeatId>);
static_assert(!freesSeatBy<TabId> && !freesSeatBy<QString>, "a seat is freed by its own id only");
static_assert(std::is_same_v<decltype(std::declval<KavroBridge&>().tabOf(SeatId())), std::optional<TabId>>);
static_assert(std::is_same_v<decltype(std::declval<const Seat&>().next()), const QList<SeatId>&>);
template <typename Id>
constexpr bool namesSeatBy = requires(Id id) { Seat::Fields{.id = id}; };
static_assert(namesSeatBy<SeatId>);
static_assert(!namesSeatBy<TabId> && !namesSeatBy<QString>, "a seat's record takes its own id only");

TEST(GeneratedIds, CrossTheWireAsTheirTexts) {
  const Seat seat({.id = SeatId(QStringLiteral("s-1")),
                   .tab = TabId(QStringLiteral("tab-7")),
                   .next = {SeatId(QStringLiteral("s-2")), SeatId(QStringLiteral("s-3"))},
                   .state = QStringLiteral("taken"),
                   .label = QStringLiteral("Window")});
  WireWriter w = WireWriter::onHeap();
  codec::encodeSeat(w, seat);
  const QByteArray bytes(reinterpret_cast<const char*>(w.data()), w.length());

  // The same bytes as the plain texts would give.
  WireWriter p = WireWriter::onHeap();
  p.writeString(QStringLiteral("s-1"));
  p.writeOptString(QStringLiteral("tab-7"));
  p.writeStringList({QStringLiteral("s-2"), QStringLiteral("s-3")});
  p.writeString(QStringLiteral("taken"));
  p.writeString(QStringLiteral("Window"));
  EXPECT_EQ(bytes, QByteArray(reinterpret_cast<const char*>(p.data()), p.length()));

  WireReader r(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
  const Seat back = codec::decodeSeat(r);
  EXPECT_EQ(back.id(), seat.id());
  EXPECT_EQ(back.tab(), seat.tab());
  EXPECT_EQ(back.next(), seat.next());
  EXPECT_EQ(back.state(), SeatState::taken);
}

}  // namespace
}  // namespace kavro
