// Reading the kitchen display's tickets and the online orders: ages and tones, titles, the bump of all
// lines, status steps, the accepting cycle and the preparation times offered.
#include <gtest/gtest.h>

#include <QDateTime>

#include "records/incoming_rules.h"
#include "toolkit/bidi_text.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;

// Lines differ by id and by whether they are bumped, the two things the ready and bump rules look
// at.
KdsLineView line(const char* id, bool bumped) {
  return KdsLineView(
      {.id = QString::fromLatin1(id), .name = QStringLiteral("Latte"), .qty = 1, .bumped = bumped});
}

// The round number is fixed at 3, and the source defaults to a table bill's ticket. Table and
// reference are absent unless given, so the title's fallback can be tested by leaving them out.
KdsTicketView ticket(const char* status, QList<KdsLineView> lines, std::optional<QString> table = std::nullopt,
                     std::optional<QString> ref = std::nullopt, const char* source = "open_ticket") {
  return KdsTicketView({.id = QStringLiteral("kt-1"),
                        .ref = ref,
                        .tableLabel = table,
                        .number = 3,
                        .source = QString::fromLatin1(source),
                        .status = QString::fromLatin1(status),
                        .createdAt = QStringLiteral("2026-12-14T09:00:00.000Z"),
                        .lines = lines});
}

// The reference clock, 09:00 UTC, equal to the creation stamp of most cases. Giving Qt::UTC
// explicitly keeps the ages the same whatever zone the test machine is set to.
const WallTime kNine{std::chrono::milliseconds(QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC).toMSecsSinceEpoch())};

struct AgeCase {
  const char* name;
  const char* createdAt;
  std::chrono::seconds since;  // after 09:00
  // Minutes added to the measured age: one minute passed and a skew of 9 make 10.
  qint32 skew;
  qint64 age;
  kds::CardTone tone;
};

class KdsAge : public ::testing::TestWithParam<AgeCase> {};

TEST_P(KdsAge, MinutesAndTone) {
  const AgeCase& c = GetParam();
  // The stamp comes from the case, the clock is nine o'clock plus the time passed, and the skew is
  // added to the difference.
  const qint64 age = kds::ageMinutes(QString::fromLatin1(c.createdAt), kNine + c.since, c.skew);
  EXPECT_EQ(age, c.age);
  // The ticket has one line not yet bumped, so it is not ready and the tone depends on the age
  // alone. A ready ticket would be success at any age here.
  EXPECT_EQ(kds::cardTone(ticket("firing", {line("l1", false)}), age), c.tone);
}

// Ages are whole minutes rounded down: 299 seconds is 4, still accent. Warning starts at 5 and
// danger at 10. 12:00+03:00 is the same instant as 09:00Z, so seven minutes later the age is 7. A
// stamp half an hour ahead gives 0 and not -30, and an unreadable one gives 0 too, so neither
// raises an alarm.
INSTANTIATE_TEST_SUITE_P(
    Cases, KdsAge,
    ::testing::Values(AgeCase{"JustUnderFive", "2026-12-14T09:00:00.000Z", 299s, 0, 4, kds::CardTone::accent},
                      AgeCase{"Four", "2026-12-14T09:00:00Z", 4min, 0, 4, kds::CardTone::accent},
                      AgeCase{"Five", "2026-12-14T09:00:00Z", 5min, 0, 5, kds::CardTone::warning},
                      AgeCase{"Ten", "2026-12-14T09:00:00Z", 10min, 0, 10, kds::CardTone::danger},
                      AgeCase{"OtherZone", "2026-12-14T12:00:00+03:00", 7min, 0, 7, kds::CardTone::warning},
                      AgeCase{"SkewAdds", "2026-12-14T09:00:00Z", 1min, 9, 10, kds::CardTone::danger},
                      AgeCase{"InTheFuture", "2026-12-14T09:30:00Z", 0s, 0, 0, kds::CardTone::accent},
                      AgeCase{"Unreadable", "soon", 30min, 0, 0, kds::CardTone::accent}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KdsTickets, ReadyTitlesAndBumpAll) {
  const KdsTicketView allBumped = ticket("firing", {line("l1", true), line("l2", true)}, QStringLiteral("T4"));
  // All lines bumped makes a ticket ready even though its status still says "firing".
  EXPECT_TRUE(kds::isReady(allBumped));
  // Ready is checked before age: at 30 minutes an unfinished ticket would be danger.
  EXPECT_EQ(kds::cardTone(allBumped, 30), kds::CardTone::success);
  EXPECT_TRUE(kds::linesToBump(allBumped).isEmpty());
  // Firing follows the status and not the lines, so a ticket can be ready and firing at once.
  EXPECT_TRUE(kds::isFiring(allBumped));

  const KdsTicketView half = ticket("firing", {line("l1", true), line("l2", false), line("l3", false)});
  EXPECT_FALSE(kds::isReady(half));
  // Lines already bumped are left out and the rest keep their order, so bumping all does not send
  // l1 again.
  EXPECT_EQ(kds::linesToBump(half), (QList<QString>{"l2", "l3"}));
  // The "ready" status is enough by itself, even with a line still open.
  EXPECT_TRUE(kds::isReady(ticket("ready", {line("l1", false)})));

  // A table bill's ticket without table or reference: "#" and the round, the waiter mark, no round tag.
  // A reference or number keeps its "#" and order beside Arabic: one left-to-right unit.
  EXPECT_EQ(kds::title(half), bidi::ltr(u"#3"));
  EXPECT_TRUE(kds::showsWaiterMark(half));
  EXPECT_FALSE(kds::showsRoundTag(half));
  EXPECT_EQ(kds::title(allBumped), QStringLiteral("T4"));
  // The table label has taken the title, so the round number needs a tag of its own.
  EXPECT_TRUE(kds::showsRoundTag(allBumped));
  // The reference is shown as it came, without a "#", and the round number 3 appears nowhere. The
  // waiter mark is left out because of the source.
  const KdsTicketView online = ticket("firing", {}, std::nullopt, QStringLiteral("W-1042"), "online");
  EXPECT_EQ(kds::title(online), bidi::ltr(u"W-1042"));
  EXPECT_FALSE(kds::showsWaiterMark(online));
  EXPECT_FALSE(kds::showsRoundTag(online));
}

// The default id is longer than the part a title shows, so a case can test the shortening without
// passing one.
DeliveryOrderView order(const char* fulfilment, const char* status, bool closed = false,
                        std::optional<QString> ref = std::nullopt, const char* id = "d-12345678") {
  return DeliveryOrderView({.id = QString::fromLatin1(id),
                            .ref = ref,
                            .fulfilment = QString::fromLatin1(fulfilment),
                            .status = QString::fromLatin1(status),
                            .customerName = QStringLiteral("Huda"),
                            .customerPhone = QStringLiteral("+966500000000"),
                            .subtotalMinor = 3000,
                            .totalMinor = 3000,
                            .taxMinor = 391,
                            .placedAt = QStringLiteral("2026-12-14T09:00:00Z"),
                            .closed = closed});
}

struct StepCase {
  const char* name;
  const char* fulfilment;
  const char* status;
  bool closed;
  // nullopt means that no status step is offered; charge then tells whether payment comes next or
  // nothing does.
  std::optional<QString> next;
  bool charge;
};

class DeliverySteps : public ::testing::TestWithParam<StepCase> {};

// Both answers are checked on one order, so a case also shows that a step and a charge are not
// offered together.
TEST_P(DeliverySteps, NextStepOrCharge) {
  const StepCase& c = GetParam();
  const DeliveryOrderView o = order(c.fulfilment, c.status, c.closed);
  EXPECT_EQ(delivery::nextStatus(o), c.next);
  EXPECT_EQ(delivery::chargesNext(o), c.charge);
}

// A delivery goes from received through confirmed, preparing, ready and out for delivery, and is
// then charged. A pickup leaves this path at confirmed, where it is charged at once. A closed
// order gets neither a step nor a charge, even at the status where payment would be due.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeliverySteps,
    ::testing::Values(StepCase{"NewIsAccepted", "delivery", "received", false, QStringLiteral("confirmed"), false},
                      StepCase{"NewPickupIsAccepted", "pickup", "received", false, QStringLiteral("confirmed"), false},
                      StepCase{"PickupConfirmedIsCharged", "pickup", "confirmed", false, std::nullopt, true},
                      StepCase{"ConfirmedPrepares", "delivery", "confirmed", false, QStringLiteral("preparing"), false},
                      StepCase{"PreparingGetsReady", "delivery", "preparing", false, QStringLiteral("ready"), false},
                      StepCase{"ReadyGoesOut", "delivery", "ready", false, QStringLiteral("out_for_delivery"), false},
                      StepCase{"OutIsCharged", "delivery", "out_for_delivery", false, std::nullopt, true},
                      StepCase{"ClosedIsNotCharged", "delivery", "out_for_delivery", true, std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeliveryOrders, TonesAndChargeTitles) {
  using delivery::StatusTone;
  EXPECT_EQ(delivery::statusTone(QStringLiteral("received"), false), StatusTone::accent);
  EXPECT_EQ(delivery::statusTone(QStringLiteral("preparing"), false), StatusTone::warning);
  EXPECT_EQ(delivery::statusTone(QStringLiteral("delivered"), false), StatusTone::success);
  EXPECT_EQ(delivery::statusTone(QStringLiteral("rejected"), true), StatusTone::danger);
  EXPECT_EQ(delivery::statusTone(QStringLiteral("confirmed"), false), StatusTone::neutral);
  // Closing changes the tone of a status without a colour of its own: the same "confirmed" is
  // neutral while open and accent once closed.
  EXPECT_EQ(delivery::statusTone(QStringLiteral("confirmed"), true), StatusTone::accent);

  EXPECT_EQ(delivery::chargeTitle(order("pickup", "confirmed", false, QStringLiteral("W-7"))), bidi::ltr(u"W-7"));
  // Without a reference the title takes the first six characters of the id: "d-12345678" becomes
  // "#d-1234". The next check has an id of four characters, which is shown whole.
  EXPECT_EQ(delivery::chargeTitle(order("pickup", "confirmed")), bidi::ltr(u"#d-1234"));
  EXPECT_EQ(delivery::chargeTitle(order("pickup", "confirmed", false, std::nullopt, "d-12")), bidi::ltr(u"#d-12"));
}

TEST(DeliverySettings, AcceptingCycleAndPrepChoices) {
  EXPECT_EQ(delivery::nextAcceptingMode(QStringLiteral("auto")), QStringLiteral("open"));
  EXPECT_EQ(delivery::nextAcceptingMode(QStringLiteral("open")), QStringLiteral("closed"));
  EXPECT_EQ(delivery::nextAcceptingMode(QStringLiteral("closed")), QStringLiteral("auto"));
  // A value outside the cycle leads to auto, so the button gets back into the cycle from a mode it
  // does not know.
  EXPECT_EQ(delivery::nextAcceptingMode(QStringLiteral("pickup")), QStringLiteral("auto"));

  // The two preparation times differ, so each result shows which setting was used.
  const DeliverySettingsView settings({.inMallEnabled = true,
                                       .inMallMode = QStringLiteral("open"),
                                       .inMallPrepMinutes = 10,
                                       .outsideEnabled = true,
                                       .outsideMode = QStringLiteral("auto"),
                                       .outsidePrepMinutes = 15});
  // The choices count from the order's own time: an in-mall order is promised sooner than an outside one,
  // and the minutes sent are what the chosen time exceeds it by, so the order is due when the teller said.
  struct Case {
    const char* name;
    std::optional<QString> channel;
    qint64 orderPrep;  // 0: the core sent none
    QList<qint64> choices;
  };
  // The choices are the order's own time plus 0, 10, 25 and 40 minutes: 15 gives 15, 25, 40, 55.
  // When the core sent no time, the channel picks the setting, and an order without a channel
  // counts as outside.
  for (const Case& c : {Case{"outside", QString("outside"), 15, {15, 25, 40, 55}},
                        Case{"in mall", QString("in_mall"), 10, {10, 20, 35, 50}},
                        Case{"in mall, no time of its own", QString("in_mall"), 0, {10, 20, 35, 50}},
                        Case{"no channel, no time of its own", std::nullopt, 0, {15, 25, 40, 55}}}) {
    const DeliveryOrderView order({.id = "d-1", .status = "received", .channel = c.channel, .prepMinutes = c.orderPrep});
    const QList<qint64> choices = delivery::prepChoices(order, settings);
    EXPECT_EQ(choices, c.choices) << c.name;
    // The first choice is the order's own time, so there is nothing to add and no value is sent,
    // not even 0.
    EXPECT_EQ(delivery::prepAddMinutes(choices[0], order, settings), std::nullopt) << c.name;
    // The third choice lies 25 above the own time in each case: 40 - 15 and 35 - 10.
    EXPECT_EQ(delivery::prepAddMinutes(choices[2], order, settings), 25u) << c.name;
    // A time below the order's own also sends nothing. The result is unsigned, so a difference of
    // -5 must not reach it, where it would wrap to a huge number.
    EXPECT_EQ(delivery::prepAddMinutes(choices[0] - 5, order, settings), std::nullopt) << c.name;
  }
}

}  // namespace
}  // namespace kavro
