// The online orders on screen against a recording fake core that speaks simcore's texts: the shared
// labels and widths, the row order and the split, the table's states, the primary actions and the
// pane's preparation chips, the pane starting over per order, the accepting chips while busy, the
// decline and cancel sheets, the details sheets' conditional blocks; and the screens rendered for a
// person to look at.
#include <gtest/gtest.h>

#include <QTest>

#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/data_table.h"
#include "design_system/field.h"
#include "design_system/format.h"
#include "design_system/view_pieces.h"
#include "feature_checkout/customer_sheet.h"
#include "feature_queue/details_sheets.h"
#include "feature_queue/end_sheets.h"
#include "feature_queue/online_segment.h"
#include "feature_queue/online_words.h"
#include "feature_queue/queue_scene.h"
#include "harness/screens.h"
#include "harness/shown.h"
#include "toolkit/bidi_text.h"

namespace kavro {
namespace {

using test::orderOf;

// Builds an order with the same money and lines whatever its status, so tests vary just the fields
// passed in. The sums agree: 5000 subtotal - 500 discount + 700 delivery fee = 5200 total, shown
// as 52.00. The reference takes the last two characters of the id, so "o1" becomes "W-o1"; longer
// ids that end alike would share a reference.
DeliveryOrderView fullOrder(const QString& id, const QString& status, const QString& fulfilment,
                            const QString& placedAt, std::optional<QString> readyBy = std::nullopt,
                            std::optional<QString> readyAt = std::nullopt, bool closed = false,
                            std::optional<QString> channel = std::nullopt, qint64 prepMinutes = 15) {
  // The two line totals, 3600 and 1400, make up the 5000 subtotal even though the second line is
  // voided. That line is there so that the details have a voided one to show.
  const QList<TicketLineView> lines{TicketLineView({.id = id + "-1",
                                                    .name = "Flat white",
                                                    .qty = 2,
                                                    .variant = QString("Large"),
                                                    .modifiers = {"Oat milk"},
                                                    .totalMinor = 3600,
                                                    .round = 1,
                                                    .firedAt = placedAt}),
                                    TicketLineView({.id = id + "-2",
                                                    .name = "Croissant",
                                                    .qty = 1,
                                                    .totalMinor = 1400,
                                                    .voided = true,
                                                    .round = 1,
                                                    .firedAt = placedAt})};
  return DeliveryOrderView({.id = id,
                            .ref = QString("W-") + id.right(2),
                            .fulfilment = fulfilment,
                            .status = status,
                            .customerName = "Lina Haddad",
                            .customerPhone = "0501234567",
                            .address = QString("Olaya St. 12"),
                            .note = QString("Ring twice"),
                            .paymentLabel = QString("Card online"),
                            .subtotalMinor = 5000,
                            .discountMinor = 500,
                            .deliveryFeeMinor = 700,
                            .totalMinor = 5200,
                            .lines = lines,
                            .placedAt = placedAt,
                            .channel = channel,
                            .readyBy = readyBy,
                            .prepMinutes = prepMinutes,
                            .readyAt = readyAt,
                            .closed = closed});
}

// Collects the text of the clipped labels below root, hidden ones included, since findChildren
// does not look at visibility. Root itself is not among its own children, so a root that is such a
// label contributes nothing.
QStringList texts(QWidget* root) {
  QStringList out;
  for (QWidget* w : root->findChildren<QWidget*>())
    if (auto* t = dynamic_cast<KavroClippedText*>(w)) out << t->label().text();
  return out;
}

// ---- shared functions ------------------------------------------------------------------------------

TEST(OnlineWords, LabelsWidthsAndTheReadyLine) {
  // A bare QueueCore is enough here, as these functions need no widgets. The labels expected from
  // it are text keys, with the argument after the key where there is one.
  test::QueueCore core;
  const DeliveryOrderView pickupAccepted = orderOf("p", "confirmed", std::nullopt, false, "pickup");
  EXPECT_EQ(onlinePrimaryLabel(core, orderOf("a", "received")), "queue.accept");
  EXPECT_EQ(onlinePrimaryLabel(core, orderOf("a", "received", std::nullopt, false, "pickup")), "queue.accept");
  // A confirmed pickup order goes straight to charging. A confirmed delivery order has preparation
  // ahead of it instead, as the double-tap test further down shows when its last tap sends
  // "preparing".
  EXPECT_EQ(onlinePrimaryLabel(core, pickupAccepted), "queue.charge");
  EXPECT_EQ(onlinePrimaryLabel(core, orderOf("a", "preparing")), "delivery.action.ready");
  EXPECT_EQ(onlinePrimaryLabel(core, orderOf("a", "out_for_delivery")), "queue.charge");
  EXPECT_TRUE(onlineChargesNext(pickupAccepted));
  EXPECT_FALSE(onlineChargesNext(orderOf("c", "out_for_delivery", std::nullopt, true))) << "a closed order";

  // The first two widths fit two fifths of the room: 900 gives 360 and 1000 gives 400. At 1200 the
  // same share would be 480, but the pane stops at 440.
  EXPECT_EQ(queuePaneWidth(900), 360);
  EXPECT_EQ(queuePaneWidth(1000), 400);
  EXPECT_EQ(queuePaneWidth(1200), 440);

  // Stands in for the core's time formatting by keeping the last five characters, so "T12:30"
  // reads "12:30". The stamp "bad" makes it throw, and clockLabel has to turn that into an empty
  // string rather than let the error out.
  core.onFormatTime = [](const QString& stamp, TimeStyle) {
    if (stamp == "bad") throw KavroError::validation(QStringLiteral("stamp"), QStringLiteral("unreadable"));
    return stamp.right(5);
  };
  EXPECT_EQ(clockLabel(core, "bad"), QString());
  // Position 19 ("ready at") wins over position 21 ("ready by").
  EXPECT_EQ(onlineReadyLabel(core, fullOrder("x1", "ready", "delivery", "T10:00", "T12:30", "T12:45")),
            "queue.ready_at 12:30");
  // Field names and label keys cross over here: a readyBy stamp is worded with queue.ready_at, and
  // this readyAt stamp, used when readyBy is absent, with queue.ready_by. Lining them up by name
  // would swap the two wordings.
  EXPECT_EQ(onlineReadyLabel(core, fullOrder("x1", "ready", "delivery", "T10:00", std::nullopt, "T12:45")),
            "queue.ready_by 12:45");
  EXPECT_EQ(onlineReadyLabel(core, fullOrder("x1", "ready", "delivery", "T10:00")), std::nullopt);

  // One trailing colon is taken off and no more, so "Address::" keeps one. Text without a colon
  // comes back unchanged.
  EXPECT_EQ(stripColon("Address:"), "Address");
  EXPECT_EQ(stripColon("Address::"), "Address:");
  EXPECT_EQ(stripColon("العنوان"), "العنوان");
}

TEST(OnlineRows, NewFirstThenOldestAndTheSplitRule) {
  // The received orders come first, oldest on top: r1 from 10:00, then r2 from 11:00. The others
  // follow by time alone, so p1 from 08:00 stands above c1 from 09:00 although preparing is the
  // later status.
  const QList<DeliveryOrderView> rows = onlineRows(
      {fullOrder("c1", "confirmed", "delivery", "2026-12-14T09:00:00Z"),
       fullOrder("r2", "received", "delivery", "2026-12-14T11:00:00Z"),
       fullOrder("p1", "preparing", "delivery", "2026-12-14T08:00:00Z"),
       fullOrder("r1", "received", "delivery", "2026-12-14T10:00:00Z")});
  QStringList ids;
  for (const DeliveryOrderView& o : rows) ids << o.id();
  EXPECT_EQ(ids, QStringList({"r1", "r2", "p1", "c1"}));
  // The split begins at exactly 948 and is off at 947. A true first argument turns it off even at
  // 2000.
  EXPECT_TRUE(onlineSplits(false, 900 + 48));
  EXPECT_FALSE(onlineSplits(false, 900 + 47));
  EXPECT_FALSE(onlineSplits(true, 2000));
}

// ---- the segment -----------------------------------------------------------------------------------

class OnlineSegmentTest : public ::testing::Test {
 protected:
  test::QueueScene scene;
  test::QueueCore& core = scene.core;
  // Null until open() has run, so a test has to call that before it touches the segment.
  OnlineSegment* segment = nullptr;

  // The page gets its size before the segment is made, because the size decides between the split
  // and the phone layout. Settling also lets the segment read its list, so tests fill core.orders
  // before calling this.
  void open(QSize size = test::kTablet.size) {
    scene.page.resize(size);
    scene.root->setGeometry(scene.page.rect());
    segment = scene.show(new OnlineSegment());
    scene.settle();
  }
  // Searches the whole page and gives null when nothing has that name, which some tests use to
  // show that a button is absent.
  KavroButton* button(const QString& name) { return scene.page.findChild<KavroButton*>(name); }
  // A failed ASSERT in a helper leaves the helper, not the test, so after a missing widget the
  // test runs on to its own expectations. Use this where the widget matters and tapAt where the
  // spot does.
  void tap(QWidget* w) {
    ASSERT_TRUE(w);
    test::tap(w, scene.clock);
    scene.settle();
  }
  // A finger on the screen: the press goes to whatever is under the spot then, 50 ms before the release.
  void tapAt(QPoint at) {
    QWidget* under = scene.page.childAt(at);
    ASSERT_TRUE(under);
    const QPoint local = under->mapFrom(&scene.page, at);
    QTest::mousePress(under, Qt::LeftButton, {}, local);
    scene.clock.advance(Millis{50});
    // The release goes to the widget that took the press, as Qt delivers it, even if something
    // else has moved under the spot. Nothing is settled afterwards, so the caller decides how much
    // time passes before the next tap.
    QTest::mouseRelease(under, Qt::LeftButton, {}, local);
  }
};

// The row's button accepts o1 without a preparation call, as the first choice equals the order's
// own 15 minutes. For o2 the 40 minute chip is picked and the core gets 25, since
// deliverySetPrepTime is sent the extra minutes: 40 - 15 = 25.
TEST_F(OnlineSegmentTest, TheRowsButtonAcceptsWithTheFirstChoiceAndThePaneChipsSendTheDifference) {
  core.orders = {fullOrder("o1", "received", "delivery", "2026-12-14T11:00:00Z"),
                 fullOrder("o2", "received", "delivery", "2026-12-14T11:05:00Z")};
  open();
  ASSERT_TRUE(segment->isSplit());
  tap(button("primary-o1"));
  EXPECT_EQ(core.callsOf("deliverySetStatus"), QStringList({"deliverySetStatus o1 confirmed"}));
  EXPECT_TRUE(core.callsOf("deliverySetPrepTime").isEmpty());

  // The list moved o1 below o2; the pane stays on the order just accepted.
  ASSERT_TRUE(segment->pane()->findChild<QWidget*>("pane-o1")) << "the pane stays on the order accepted";
  // Choosing the other row is what moves the pane on; accepting o1 did not, although o2 is now the
  // first received order.
  segment->tapRow(core.orders[1]);
  scene.settle();
  ASSERT_TRUE(segment->pane()->findChild<QWidget*>("pane-o2"));
  tap(segment->pane()->findChild<KavroChip*>("prep.40"));
  tap(button("pane.primary"));
  EXPECT_EQ(core.callsOf("deliverySetPrepTime"), QStringList({"deliverySetPrepTime o2 25"}));
}

TEST_F(OnlineSegmentTest, AnInMallOrderIsOfferedTimesFromItsOwnAndGetsTheOneChosen) {
  core.orders = {fullOrder("m1", "received", "delivery", "2026-12-14T11:00:00Z", std::nullopt, std::nullopt, false,
                           QString("in_mall"), 10)};
  open();
  // The names are compared as a list, so the order of the chips counts as well as their minutes.
  // The first is the order's own time of 10, and the rest add 10, 25 and 40 to it.
  QStringList chips;
  for (KavroChip* chip : segment->pane()->findChildren<KavroChip*>()) chips << chip->objectName();
  EXPECT_EQ(chips, QStringList({"prep.10", "prep.20", "prep.35", "prep.50"}));
  tap(segment->pane()->findChild<KavroChip*>("prep.35"));
  tap(button("pane.primary"));
  EXPECT_EQ(core.callsOf("deliverySetPrepTime"), QStringList({"deliverySetPrepTime m1 25"}))
      << "ten minutes of its own and twenty-five more: the thirty-five the teller chose";
}

// The first tap accepts o1 and the button then stands for the next step. Without a pause in taking
// taps, the second tap of a quick double tap would send "preparing" at once. The third tap, after
// a full settle, shows that the pause ends.
TEST_F(OnlineSegmentTest, ADoubleTapOnThePanesAcceptAcceptsTheOrderShownAndNothingElse) {
  core.orders = {fullOrder("o1", "received", "delivery", "2026-12-14T11:00:00Z"),
                 fullOrder("o2", "received", "delivery", "2026-12-14T11:05:00Z")};
  open();
  ASSERT_TRUE(segment->pane()->findChild<QWidget*>("pane-o1"));
  KavroButton* accept = button("pane.primary");
  ASSERT_TRUE(accept);
  // The spot is fixed before the first tap, so the later taps aim at the same place whatever the
  // pane shows there by then.
  const QPoint at = accept->mapTo(&scene.page, accept->rect().center());
  // Two taps 150 ms apart on one spot, the answer to the first between them, as the window delivers them.
  tapAt(at);
  // The first tap takes 50 ms from press to release, and these 100 ms bring the second press to
  // 150 ms after the first.
  scene.settle(Millis{100});
  tapAt(at);
  scene.settle();
  EXPECT_EQ(core.callsOf("deliverySetStatus"), QStringList({"deliverySetStatus o1 confirmed"}));
  EXPECT_TRUE(segment->pane()->findChild<QWidget*>("pane-o1")) << "the pane stays on the order accepted";
  // Once the pane has stood still, its button takes a tap again.
  tapAt(at);
  scene.settle();
  EXPECT_EQ(core.callsOf("deliverySetStatus"),
            QStringList({"deliverySetStatus o1 confirmed", "deliverySetStatus o1 preparing"}));
}

// The chosen 55 minutes belong to one showing of the pane. Going to o2 clears them, and coming
// back to o1 does not bring them back, so a choice made for one order cannot be sent with another.
TEST_F(OnlineSegmentTest, ThePaneAndItsChosenTimeStartOverForEveryOrder) {
  core.orders = {fullOrder("o1", "received", "delivery", "2026-12-14T11:00:00Z"),
                 fullOrder("o2", "received", "delivery", "2026-12-14T11:05:00Z")};
  open();
  tap(segment->pane()->findChild<KavroChip*>("prep.55"));
  // The footer is looked up again after each change of order instead of being kept in a variable,
  // because a pointer to the earlier one may not outlive the pane's starting over.
  EXPECT_EQ(segment->pane()->findChild<OnlinePaneFooter*>()->readyIn(), 55);
  segment->tapRow(core.orders[1]);
  scene.settle();
  ASSERT_TRUE(segment->pane()->findChild<QWidget*>("pane-o2"));
  EXPECT_EQ(segment->pane()->findChild<OnlinePaneFooter*>()->readyIn(), std::nullopt);
  segment->tapRow(core.orders[0]);
  scene.settle();
  EXPECT_EQ(segment->pane()->findChild<OnlinePaneFooter*>()->readyIn(), std::nullopt);
}

struct TableCase {
  const char* name;
  bool stale;        // the read fails offline
  bool loud;         // the read fails otherwise
  // False means the first read succeeds with an empty list, not that there was no read.
  bool listedFirst;  // a list was read before
  // The check compares this with "error" alone; "data" stands for a table in some state other than
  // the error one.
  const char* table;  // "error", "data"
  bool staleNotice;
  bool errorNotice;
};

class OnlineTableState : public OnlineSegmentTest, public ::testing::WithParamInterface<TableCase> {};

// A failure shows in one place. With nothing listed, a loud failure takes the table and no banner
// appears; with rows listed, the rows stay and the banner carries the error. An offline read keeps
// the table out of its error state even when it is empty, and shows the stale banner.
TEST_P(OnlineTableState, StaleListsStayErrorsShowWhereTheyFit) {
  const TableCase& row = GetParam();
  if (row.listedFirst) core.orders = {fullOrder("o1", "ready", "delivery", "2026-12-14T11:00:00Z")};
  open();
  // Put in after open(), so the first read has succeeded and the failure meets a segment that is
  // already standing.
  if (row.stale) core.failing.insert("listDeliveryOrders", KavroError::offline("down"));
  if (row.loud) core.failing.insert("listDeliveryOrders", KavroError::internal("broken"));
  // With both flags set, the line above has just put the loud failure on the list read. Here that
  // read goes back to failing offline, and the loud failure moves to deliverySetAccepting, so the
  // two banners have separate causes.
  if (row.stale && row.loud) {
    core.failing.insert("listDeliveryOrders", KavroError::offline("down"));
    core.failing.insert("deliverySetAccepting", KavroError::internal("broken"));
    launch(scene.queue().cycleAccepting("outside", "auto"));
  }
  launch(scene.queue().loadDeliveryOrders());
  scene.settle();
  if (row.stale && row.loud) {
    // Made again once the read has settled, so that the error banner is checked after a failure
    // newer than the read.
    launch(scene.queue().cycleAccepting("outside", "auto"));
    scene.settle();
  }
  const auto& spec = segment->table()->spec();
  EXPECT_EQ(spec.state == table_detail::StateKind::error, QString(row.table) == "error");
  // Both banners are looked up and used without a null check, so they have to exist in the page
  // even in the rows where they are not visible.
  EXPECT_EQ(scene.page.findChild<NoticeBanner*>("online.stale")->isVisible(), row.staleNotice);
  EXPECT_EQ(scene.page.findChild<NoticeBanner*>("online.error")->isVisible(), row.errorNotice);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OnlineTableState,
    ::testing::Values(TableCase{"NothingListedFailsLoudly", false, true, false, "error", false, false},
                      TableCase{"ListedThenFailsLoudly", false, true, true, "data", false, true},
                      TableCase{"OfflineKeepsTheList", true, false, true, "data", true, false},
                      TableCase{"OfflineWithAnErrorOfAnotherCall", true, true, false, "data", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnlineSegmentTest, AcceptingChipsIgnoreTapsWhileTheQueueIsBusy) {
  open(test::kPhone.size);
  AcceptingRow* row = scene.page.findChild<AcceptingRow*>();
  ASSERT_TRUE(row);
  ASSERT_EQ(row->chips().size(), 2);
  // Holding the cancel keeps the queue busy for as long as the test needs. The order being
  // cancelled is not in the list, so what blocks the chips is the queue's state and not a
  // particular row.
  core.hold("deliveryCancel");
  launch(scene.queue().cancelDelivery(orderOf("x", "preparing"), std::nullopt, true));
  scene.settle();
  tap(row->chips().first());
  EXPECT_TRUE(core.callsOf("deliverySetAccepting").isEmpty());
  core.releaseAll("deliveryCancel");
  scene.settle();
  // The row is looked up afresh rather than through the earlier pointer, as it may have been
  // rebuilt when the queue became free. The same chip now gets through, which shows that the
  // earlier tap was dropped because of the busy queue.
  tap(scene.page.findChild<AcceptingRow*>()->chips().first());
  EXPECT_EQ(core.callsOf("deliverySetAccepting"), QStringList({"deliverySetAccepting in_mall open"}));
}

// An alert's View names its order: beside the list the pane shows that order, not the first row; on a
// phone its details open. Once brought it is forgotten, so a later rebuild brings nothing again.
TEST_F(OnlineSegmentTest, TheOrderAnAlertNamesIsBroughtBeforeThePerson) {
  core.orders = {fullOrder("o1", "received", "delivery", "2026-12-14T11:00:00Z"),
                 fullOrder("o2", "received", "delivery", "2026-12-14T11:05:00Z")};
  open();
  ASSERT_TRUE(segment->pane()->findChild<QWidget*>("pane-o1")) << "the first row at first";
  // The segment is already open here, so it has to react to the change. The phone test below names
  // the order before the segment exists, which covers picking up a request that was waiting.
  scene.c().notifier(incomingProvider).showOrder(QStringLiteral("o2"));
  scene.settle();
  EXPECT_TRUE(segment->pane()->findChild<QWidget*>("pane-o2"));
  EXPECT_FALSE(scene.c().read(incomingProvider).shownOrderId);
}

TEST_F(OnlineSegmentTest, OnAPhoneTheOrderAnAlertNamesOpensItsDetailsOnce) {
  core.orders = {fullOrder("o1", "received", "delivery", "2026-12-14T11:00:00Z"),
                 fullOrder("o2", "received", "delivery", "2026-12-14T11:05:00Z")};
  scene.c().notifier(incomingProvider).showOrder(QStringLiteral("o2"));
  open(test::kPhone.size);
  // Counts the sheets that are visible rather than looking for one, so that opening the details
  // twice would fail the test too.
  int sheets = 0;
  for (QWidget* w : scene.page.findChildren<QWidget*>(QStringLiteral("delivery-details"))) sheets += w->isVisible();
  EXPECT_EQ(sheets, 1) << "its details, once";
  EXPECT_FALSE(scene.c().read(incomingProvider).shownOrderId);
}

TEST_F(OnlineSegmentTest, OnAPhoneTheRowOffersOnlyItsPrimaryAction) {
  core.orders = {fullOrder("o1", "received", "delivery", "2026-12-14T11:00:00Z")};
  open(test::kPhone.size);
  EXPECT_FALSE(segment->isSplit());
  // The pane object is there on a phone as well, but it is hidden and has no end button in it, as
  // the last check shows. Code that uses pane() cannot take a non-null result to mean that the
  // list is split.
  EXPECT_FALSE(segment->pane()->isVisible());
  int shown = 0;
  for (KavroButton* b : scene.page.findChildren<KavroButton*>("primary-o1")) shown += b->isVisibleTo(&scene.page);
  EXPECT_EQ(shown, 1) << "the row and its action once, not a measured copy beside it";
  EXPECT_FALSE(button("pane.end")) << "no decline or cancel from the list";
}

// Each row carries its own action (on a phone, and in the grid at 1180). Accept on the first order
// would move it down the list; a second tap aimed at the next order's Accept comes some time after.
struct SecondTap {
  const char* name;
  // Counted from the press on Accept. That tap uses up 50 ms and the loop in the test starts at
  // 50, so for 200 ms it makes three steps of 50: 50 + 150 = 200.
  Millis after;
  // When true, the second tap must reach the order that stood second before; when false, the table
  // must already have taken the queue's own order.
  bool kept;  // the rows still stand as they were when Accept was tapped
  QSize size = test::kPhone.size;
};

class OnlinePhoneRows : public OnlineSegmentTest, public ::testing::WithParamInterface<SecondTap> {};

// The table holds its rows still after Accept while the queue's state has already reordered them.
// By its own order the list would be o2, p3, o1, so a finger aimed at o2 in second place would hit
// p3 and step the wrong order.
TEST_P(OnlinePhoneRows, ASecondTapActsOnTheOrderShownUnderTheFinger) {
  const SecondTap c = GetParam();
  core.orders = {fullOrder("o1", "received", "delivery", "2026-12-14T11:00:00Z"),
                 fullOrder("o2", "received", "delivery", "2026-12-14T11:05:00Z"),
                 fullOrder("p3", "preparing", "delivery", "2026-12-14T10:00:00Z")};
  open(c.size);
  // What the table shows, as against ownersIds, which sorts the queue's current orders with
  // onlineRows. The two differ for as long as the table holds its rows.
  const auto shownIds = [&] {
    QStringList ids;
    for (const DeliveryOrderView& o : segment->table()->rows()) ids << o.id();
    return ids;
  };
  const auto ownersIds = [&] {
    QStringList ids;
    for (const DeliveryOrderView& o : onlineRows(scene.queue().state().deliveryOrders)) ids << o.id();
    return ids;
  };
  const QStringList before{"o1", "o2", "p3"};
  ASSERT_EQ(shownIds(), before);
  // Takes the first button of that name that is visible within the page, passing over hidden
  // copies. If there is none, the point (-1, -1) lies outside the page, so childAt finds nothing
  // there and tapAt's assertion fails.
  const auto centre = [&](const QString& name) {
    for (KavroButton* b : scene.page.findChildren<KavroButton*>(name))
      if (b->isVisibleTo(&scene.page)) return b->mapTo(&scene.page, b->rect().center());
    return QPoint(-1, -1);
  };
  const QPoint accept = centre("primary-o1");
  // Measured before Accept is tapped, as the finger aims at where o2's button was seen and not at
  // where it has gone.
  const QPoint second = centre("primary-o2");
  tapAt(accept);
  // The core answers and the list is read again meanwhile.
  for (Millis t{50}; t < c.after; t += Millis{50}) {
    // Posted events are delivered before each step of the clock, so the core's answer and the new
    // read of the list can happen between the taps, in steps of 50 ms and not in one jump.
    QCoreApplication::sendPostedEvents();
    scene.clock.advance(Millis{50});
  }
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(core.callsOf("deliverySetStatus"), QStringList({"deliverySetStatus o1 confirmed"}));
  // Guards the test itself: had the accepted order not moved in the queue's order, a table that
  // holds nothing would pass as well.
  ASSERT_NE(ownersIds(), before) << "the accepted order moved in the list's own order";
  const QStringList now = shownIds();
  EXPECT_EQ(now, c.kept ? before : ownersIds());
  tapAt(second);
  scene.settle();
  const QStringList calls = core.callsOf("deliverySetStatus");
  ASSERT_EQ(calls.size(), 2);
  // The expected id comes from the rows on show just before the tap, and the space after it keeps
  // an id from matching a longer one that begins the same way. The status is left open, since it
  // depends on which order was hit.
  EXPECT_TRUE(calls[1].startsWith("deliverySetStatus " + now[1] + " ")) << calls[1].toStdString();
  // However long it is left alone, the list stands; left and come back to, it takes its own order.
  scene.settle(Millis{5000});
  EXPECT_EQ(shownIds(), now);
  // Time alone does not release the held order, as the five seconds above show. Hiding the table
  // and showing it again does, and then it matches the queue's order.
  segment->table()->hide();
  segment->table()->show();
  scene.settle();
  EXPECT_EQ(shownIds(), ownersIds());
}

INSTANTIATE_TEST_SUITE_P(AfterAccept, OnlinePhoneRows,
                         ::testing::Values(SecondTap{"At200ms", Millis{200}, true},
                                           SecondTap{"At700ms", Millis{700}, true},
                                           SecondTap{"At1500ms", Millis{1500}, true},
                                           SecondTap{"At3000ms", Millis{3000}, true},
                                           SecondTap{"At1500msOn1180", Millis{1500}, true, {1180, 820}},
                                           SecondTap{"At3000msOn1180", Millis{3000}, true, {1180, 820}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- decline and cancel ----------------------------------------------------------------------------

TEST_F(OnlineSegmentTest, DeclineNeedsAReasonAndSendsItTrimmed) {
  // A received order makes the pane's end button open the decline sheet. The preparing order in
  // the cancel test gets the cancel sheet from the same button.
  core.orders = {fullOrder("o1", "received", "delivery", "2026-12-14T11:00:00Z")};
  open();
  tap(button("pane.end"));
  auto* sheet = scene.page.findChild<DeclineSheet*>();
  ASSERT_TRUE(sheet);
  EXPECT_FALSE(sheet->button()->isButtonEnabled());
  sheet->reason()->setText("   ");
  // Calls confirm directly, past the disabled button, so the sheet's own check for a blank reason
  // is tested and not just the button's state.
  sheet->confirm();
  scene.settle();
  EXPECT_FALSE(sheet->button()->isButtonEnabled());
  EXPECT_TRUE(core.callsOf("deliveryCancel").isEmpty());
  sheet->reason()->setText("  out of milk ");
  EXPECT_TRUE(sheet->button()->isButtonEnabled());
  tap(sheet->button());
  // The reason arrives without its outer spaces. The last word is "restore", although this test
  // sets nothing about stock.
  EXPECT_EQ(core.callsOf("deliveryCancel"), QStringList({"deliveryCancel o1 [out of milk] restore"}));
  scene.settle(Millis{1000});
  EXPECT_FALSE(scene.page.findChild<DeclineSheet*>()) << "closed on success";
}

struct CancelCase {
  const char* name;
  // Typed into the sheet as it stands, spaces included; the trimmed form is expected in call.
  const char* reason;
  bool switchOff;
  std::optional<KavroError> failure;
  const char* call;
  // True for success and also for a conflict, where the sheet goes although the call failed. Other
  // failures leave it open with the error in it.
  bool closes;
};

class CancelRules : public OnlineSegmentTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelRules, ReasonRestoreAndHowTheSheetEnds) {
  const CancelCase& row = GetParam();
  core.orders = {fullOrder("o1", "preparing", "delivery", "2026-12-14T11:00:00Z")};
  // The core holds o1 as ready while the list still says preparing, the kind of change behind the
  // person's back that a 409 reports.
  core.details.insert("o1", fullOrder("o1", "ready", "delivery", "2026-12-14T11:00:00Z"));
  if (row.failure) core.failing.insert("deliveryCancel", *row.failure);
  open();
  tap(button("pane.end"));
  auto* sheet = scene.page.findChild<CancelSheet*>();
  ASSERT_TRUE(sheet);
  sheet->reason()->setText(row.reason);
  // Untouched, the switch leaves the stock to be restored, so the other rows expect "restore" and
  // the one that taps it expects "keep".
  if (row.switchOff) tap(sheet->findChild<QWidget*>("restore.off"));
  tap(sheet->button());
  EXPECT_EQ(core.callsOf("deliveryCancel"), QStringList({row.call}));
  scene.settle(Millis{1000});
  EXPECT_EQ(scene.page.findChild<CancelSheet*>() == nullptr, row.closes);
  // A sheet that stays open has to be usable again: the error is shown and the button is no longer
  // busy, so the person can retry.
  if (!row.closes) {
    EXPECT_TRUE(scene.page.findChild<NoticeBanner*>("end.error")->isVisible());
    EXPECT_FALSE(sheet->button()->isBusy());
  }
  // Of the four rows this holds for the conflict alone. With the sheet gone the refusal must still
  // be seen somewhere, so it goes into the queue's state for o1 and shows as a card in the pane.
  if (row.failure && row.closes) {
    EXPECT_TRUE(scene.queue().state().noticeFor("o1")) << "a conflict leaves a notice on the order";
    EXPECT_TRUE(segment->pane()->findChild<CardNotice*>());
  }
}

// Unlike a decline, a cancel goes through with a blank reason, which is sent as none. The
// forbidden and conflict rows differ in nothing but the failure, so the difference in how the
// sheet ends comes from the kind of error.
INSTANTIATE_TEST_SUITE_P(
    Rows, CancelRules,
    ::testing::Values(CancelCase{"BlankReasonIsNone", "   ", false, std::nullopt, "deliveryCancel o1 [none] restore", true},
                      CancelCase{"SwitchedOffKeepsStock", " late ", true, std::nullopt, "deliveryCancel o1 [late] keep", true},
                      CancelCase{"FailureStaysOpen", "x", false, KavroError::forbidden("delivery", "cancel"),
                                 "deliveryCancel o1 [x] restore", false},
                      CancelCase{"ConflictClosesWithANotice", "x", false,
                                 KavroError::server(409, "conflict", "changed"), "deliveryCancel o1 [x] restore", true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- details sheets --------------------------------------------------------------------------------

TEST(DetailsSheets, ConditionalBlocks) {
  test::QueueScene scene;
  // An order with as little as possible: no reference, address or lines, an empty phone and a note
  // made of spaces. The blocks for the missing parts have to be left out, not shown empty.
  DeliveryOrderView bare({.id = "d1",
                          .fulfilment = "pickup",
                          .status = "received",
                          .customerName = "Omar",
                          .customerPhone = "",
                          .note = QString("  "),
                          .subtotalMinor = 1000,
                          .totalMinor = 1000,
                          .placedAt = "2026-12-14T11:00:00Z",
                          .prepMinutes = 15});
  auto* sheet = scene.show(new DeliveryDetailsSheet(bare));
  EXPECT_TRUE(texts(sheet).contains("Online order")) << "no reference: the title text";
  EXPECT_TRUE(sheet->findChild<QWidget*>("details.no_lines"));
  EXPECT_FALSE(sheet->findChild<QWidget*>("details.where"));
  EXPECT_FALSE(sheet->findChild<QWidget*>("details.phone"));
  EXPECT_EQ(sheet->findChild<QWidget*>("details.totals")->findChildren<QWidget*>("totals.row").size(), 1)
      << "subtotal alone: no discount nor fee";

  // A ticket without a bill. Its 2500 appears in the totals line under the word Subtotal, with no
  // rows above it, since there is no breakdown to show. Its 0 covers count as not given.
  TicketView ticket({.id = TicketId("t1"),
                     .status = "open",
                     .waiterName = QString("Sara"),
                     .covers = 0,
                     .totalMinor = 2500,
                     .openedAt = "2026-12-14T11:00:00Z",
                     .queued = true});
  auto* plain = scene.show(new TicketDetailsSheet(ticket, std::nullopt));
  EXPECT_TRUE(plain->findChild<QWidget*>("chip.waiter"));
  EXPECT_FALSE(plain->findChild<QWidget*>("chip.table"));
  EXPECT_FALSE(plain->findChild<QWidget*>("chip.covers")) << "covers 0";
  EXPECT_TRUE(plain->findChild<QWidget*>("details.queued"));
  EXPECT_TRUE(plain->findChild<QWidget*>("details.totals")->findChildren<QWidget*>("totals.row").isEmpty());
  EXPECT_TRUE(texts(plain->findChild<QWidget*>("totals.total")).contains("Subtotal"));

  // Tax is inside the price, so subtotal and total are both 9000. The tax part is 9000 × 15 / 115,
  // about 1173.9, rounded to 1174. Adding it to the total would count it twice.
  const TicketBillView bill(
      {.subtotalMinor = 9000, .taxMinor = 1174, .totalMinor = 9000, .taxRate = 0.15, .taxInclusive = true});
  TicketView billed({.id = TicketId("t2"),
                     .ref = QString("R2"),
                     .tableId = TableId(QStringLiteral("tb1")),
                     .status = "ready",
                     .ready = true,
                     .covers = 4,
                     .totalMinor = 9000,
                     .bill = bill,
                     .openedAt = "2026-12-14T11:00:00Z"});
  // The table's name is passed in beside the ticket, which carries just the table's id. In the
  // ticket above both were absent, and no table chip appeared.
  auto* full = scene.show(new TicketDetailsSheet(billed, QString("T4")));
  EXPECT_TRUE(full->findChild<QWidget*>("chip.table"));
  EXPECT_TRUE(full->findChild<QWidget*>("chip.covers"));
  const QStringList shown = texts(full->findChild<QWidget*>("details.totals"));
  EXPECT_TRUE(shown.contains("VAT included"));
  EXPECT_FALSE(shown.contains("Discount"));
}

// The linked customer stands under the order's own contact; that contact is named beside the
// customer only when it differs.
TEST(DetailsSheets, LinkedCustomerRow) {
  test::QueueScene scene;
  // The core knows one customer, "c1". For another id it returns nothing, which is how the "gone"
  // order below has a customer id and still shows no row.
  scene.core.onCustomerById = [](const QString& id) {
    return id == "c1"
               ? std::optional(CustomerView({.customerId = "c1", .name = "Huda", .phone = QString("0555")}))
               : std::nullopt;
  };
  // The second argument becomes contactVisible, the flag that decides whether the row names the
  // order's contact beside the customer. Contact name and phone are the same in each order built
  // here, so the wording follows the flag and is not worked out by comparing the two.
  const auto order = [](std::optional<QString> customer, bool differs) {
    return DeliveryOrderView({.id = "d1",
                              .ref = QString("W-1"),
                              .fulfilment = "delivery",
                              .status = "received",
                              .customerName = "Omar",
                              .customerPhone = "0500",
                              .subtotalMinor = 1000,
                              .totalMinor = 1000,
                              .placedAt = "2026-12-14T11:00:00Z",
                              .prepMinutes = 15,
                              .customerId = std::move(customer),
                              .contactVisible = differs});
  };
  // Gives "none" both when the sheet has no such row and when the row has no customer; a failed
  // search yields null, which dynamic_cast passes through. Otherwise it returns the first label
  // not hidden, or "unnamed" if there is none.
  const auto rowText = [](QWidget* sheet) -> QString {
    auto* row = dynamic_cast<LinkedCustomerRow*>(sheet->findChild<QWidget*>("customers.linked"));
    if (!row || !row->customer()) return "none";
    for (QWidget* w : row->findChildren<QWidget*>())
      if (!w->isHidden() && !w->property("kavroLabel").toString().isEmpty()) return w->property("kavroLabel").toString();
    return "unnamed";
  };
  EXPECT_EQ(rowText(scene.show(new DeliveryDetailsSheet(order(std::nullopt, false)))), "none");
  EXPECT_EQ(rowText(scene.show(new DeliveryDetailsSheet(order(QString("gone"), false)))), "none")
      << "a customer the core does not know takes no room";
  EXPECT_EQ(rowText(scene.show(new DeliveryDetailsSheet(order(QString("c1"), false)))), "Customer: Huda");
  // The contact's name is isolated and the phone is forced left to right, so that neither disturbs
  // the order of the words around it in a right-to-left sentence. The expected text has to be
  // built with the same bidi helpers to match.
  EXPECT_EQ(rowText(scene.show(new DeliveryDetailsSheet(order(QString("c1"), true)))),
            "Huda, ordered by " + bidi::isolate(u"Omar") + " · " + bidi::ltr(u"0500"));
  // A ticket uses the same row but passes no separate contact, so the plain wording is expected.
  TicketView ticket({.id = TicketId("t1"),
                     .status = "open",
                     .customerId = QString("c1"),
                     .covers = 0,
                     .totalMinor = 2500,
                     .openedAt = "2026-12-14T11:00:00Z"});
  EXPECT_EQ(rowText(scene.show(new TicketDetailsSheet(ticket, std::nullopt))), "Customer: Huda");
}

// ---- screens ---------------------------------------------------------------------------------------

// Beside the rail and the pane of a 1280 window every column stays, and at 1180 only the channel goes
// (the pane beside it shows it): no order's reference or name, no header and no row's action is cut.
TEST(OnlineScreens, TheTableBesideThePaneKeepsItsColumnsWhole) {
  // Taken off the window's width to get the room the segment has: 1280 - 88 = 1192 and 1180 - 88 =
  // 1092. Both are above 948, where the split begins, so the pane is open at either width.
  constexpr int kRail = 88;
  // The statuses are chosen to put three different actions in the rows: accept, send out and
  // charge. The last two orders also carry a ready time, one as readyBy and one as readyAt.
  const QList<DeliveryOrderView> orders{
      fullOrder("o1", "received", "delivery", "2026-12-14T11:40:00Z"),
      fullOrder("o2", "ready", "delivery", "2026-12-14T11:20:00Z", "2026-12-14T12:05:00Z"),
      fullOrder("o3", "confirmed", "pickup", "2026-12-14T11:10:00Z", std::nullopt, "2026-12-14T11:55:00Z")};
  struct Width {
    int window;
    bool channel;
  };
  for (const test::Look& look : test::kLooks) {
    // The expected words are read from the look's own language. A missing key would give an empty
    // string here, not an error.
    const QJsonObject texts = test::textsOf(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
    const auto tr = [&texts](const char* key) { return texts.value(QLatin1String(key)).toString(); };
    for (const Width width : {Width{1280, true}, Width{1180, false}}) {
      // Puts the width and the look into failure messages; without it a failure in this double
      // loop would not say which pass it came from.
      SCOPED_TRACE(std::to_string(width.window) + " " + look.name);
      test::QueueScene scene(look, QSize(width.window - kRail, 800));
      scene.root->setGeometry(scene.page.rect());
      scene.core.orders = orders;
      auto* segment = scene.show(new OnlineSegment());
      scene.settle();
      ASSERT_TRUE(segment->isSplit());
      auto* table = scene.page.findChild<KavroDataTableBase*>(QStringLiteral("online.table"));
      ASSERT_TRUE(table);
      QStringList columns;
      // columnsInUse gives positions in the full list of columns, so the labels have to be taken
      // from the spec by index. A dropped column stays in the spec.
      for (const int i : table->columnsInUse()) columns << table->spec().columns[i].label;
      EXPECT_EQ(columns.contains(tr("queue.col_channel")), width.channel) << columns.join(", ").toStdString();
      EXPECT_TRUE(columns.contains(tr("queue.col_time"))) << columns.join(", ").toStdString();
      const test::Shown shown = test::Shown::render(
          &scene.page, QStringLiteral("online_table_%1_%2").arg(width.window).arg(QLatin1StringView(look.name)));
      QStringList whole{QStringLiteral("W-o1"), QStringLiteral("Lina Haddad"), tr("order.customer"),
                        tr("queue.col_status"), tr("queue.col_time"), tr("order.total"), tr("delivery.action.out_for_delivery")};
      // The channel's header and its value "Card online" are asked for just where the column is
      // kept. At 1180 both are gone from the table, so asking there would fail.
      if (width.channel) whole << tr("queue.col_channel") << QStringLiteral("Card online");
      EXPECT_TRUE(shown.whole(whole, QStringLiteral("online.table")));
    }
  }
}

// Draws the segment, its pane and the sheets in each look, then checks that the important texts
// are whole. Every block builds its own scene, so orders, failures and open sheets do not carry
// over from one picture to the next.
TEST(OnlineScreens, SegmentPanesAndSheetsInEachLook) {
  const QList<DeliveryOrderView> orders{
      fullOrder("o1", "received", "delivery", "2026-12-14T11:40:00Z"),
      fullOrder("o2", "preparing", "delivery", "2026-12-14T11:20:00Z", "2026-12-14T12:05:00Z"),
      fullOrder("o3", "confirmed", "pickup", "2026-12-14T11:10:00Z", std::nullopt, "2026-12-14T11:55:00Z"),
      fullOrder("o4", "out_for_delivery", "delivery", "2026-12-14T10:50:00Z")};
  // What an order's details show, in the pane or the sheet.
  const QStringList details{QStringLiteral("Lina Haddad"), QStringLiteral("Olaya St. 12"), QStringLiteral("Ring twice"),
                            QStringLiteral("Flat white"), QStringLiteral("Croissant")};
  for (const test::Look& look : test::kLooks) {
    const QString suffix = QLatin1StringView(look.name);
    const QJsonObject texts = test::textsOf(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
    const auto tr = [&texts](const char* key) { return texts.value(QLatin1String(key)).toString(); };
    {
      // The phone picture. Lookups are limited to one row's button by its object name, because the
      // same words could stand elsewhere on the page and hide a cut label.
      test::QueueScene scene(look, test::kPhone.size);
      scene.core.orders = orders;
      scene.show(new OnlineSegment());
      const test::Shown shown = test::Shown::render(&scene.page, "online_phone_" + suffix);
      // Each order's next step on its row's button; the rows' other lines may be cut on a phone.
      EXPECT_TRUE(shown.whole({tr("queue.accept")}, QStringLiteral("primary-o1"))) << look.name;
      EXPECT_TRUE(shown.whole({tr("delivery.action.ready")}, QStringLiteral("primary-o2"))) << look.name;
      EXPECT_TRUE(shown.whole({tr("queue.charge")}, QStringLiteral("primary-o3"))) << look.name;
      // The orders' total of 5200 in minor units, written with two decimals.
      EXPECT_TRUE(shown.whole({QStringLiteral("52.00")}, QStringLiteral("online.table"))) << look.name;
    }
    for (const char* id : {"o1", "o2", "o3"}) {
      test::QueueScene scene(look, test::kTablet.size);
      scene.core.orders = orders;
      auto* segment = scene.show(new OnlineSegment());
      for (const DeliveryOrderView& o : orders)
        if (o.id() == id) segment->tapRow(o);
      // o2 also gets a refused step: the core answers 409, and the order's pane has to show the
      // reason. The fresh copy put into core.details is the same order, so the step on offer stays
      // "ready".
      if (QString(id) == "o2") {
        scene.core.details.insert("o2", orders[1]);
        scene.core.failing.insert("deliverySetStatus", KavroError::server(409, "conflict", "The order changed meanwhile"));
        launch(scene.queue().stepDelivery(orders[1], "ready"));
      }
      scene.settle();
      const test::Shown shown =
          test::Shown::render(&scene.page, QStringLiteral("online_tablet_%1_%2").arg(QLatin1StringView(id), suffix));
      const QString pane = QStringLiteral("pane-") + QLatin1StringView(id);
      // The customer, address, note and item names come from the order and are not translated, so
      // the same strings are expected in either language.
      EXPECT_TRUE(shown.whole(details + QStringList{QStringLiteral("W-") + QLatin1StringView(id)}, pane)) << id << look.name;
      if (QString(id) == "o1") {
        EXPECT_TRUE(shown.whole({tr("queue.accept")}, QStringLiteral("pane.primary"))) << look.name;
        EXPECT_TRUE(shown.whole({tr("queue.decline")}, QStringLiteral("pane.end"))) << look.name;
      } else if (QString(id) == "o2") {
        // The refused step's reason above the step, which stays to try again.
        EXPECT_TRUE(shown.whole({QStringLiteral("The order changed meanwhile")}, QStringLiteral("card-notice"))) << look.name;
        EXPECT_TRUE(shown.whole({tr("delivery.action.ready")}, QStringLiteral("pane.primary"))) << look.name;
      } else {
        // When the next step is charging, the amount stands with the word, so the person sees what
        // will be taken. It is looked for in pane.charge, not in pane.primary.
        EXPECT_TRUE(shown.whole({tr("queue.charge"), QStringLiteral("52.00")}, QStringLiteral("pane.charge"))) << look.name;
      }
    }
    {
      test::QueueScene scene(look, test::kTablet.size);
      scene.core.orders = orders;
      scene.core.failing.insert("deliveryCancel", KavroError::forbidden("delivery", "decline"));
      auto* segment = scene.show(new OnlineSegment());
      segment->tapRow(orders[0]);
      scene.settle();
      // Launched and left running, because the sheet has to be filled in and confirmed while it is
      // open.
      launch(showDeclineSheet(segment, orders[0]));
      scene.settle();
      auto* sheet = scene.page.findChild<DeclineSheet*>();
      sheet->reason()->setText("Kitchen closing");
      sheet->confirm();
      scene.settle();
      const test::Shown shown = test::Shown::render(&scene.page, "online_decline_error_" + suffix);
      // The refusal is shown in the words of the look's language. The sheet stays open after it
      // with the reference and the decline button still whole, which makes this the picture of a
      // failed decline.
      EXPECT_TRUE(shown.whole({tr("err.not_allowed")}, QStringLiteral("end.error"))) << look.name;
      EXPECT_TRUE(shown.whole({QStringLiteral("W-o1")}, QStringLiteral("end.ref"))) << look.name;
      EXPECT_TRUE(shown.whole({tr("queue.decline")}, QStringLiteral("end.confirm"))) << look.name;
    }
    {
      test::QueueScene scene(look, test::kTablet.size);
      scene.core.orders = orders;
      auto* segment = scene.show(new OnlineSegment());
      // Opened directly on a preparing order and drawn without confirming, so the picture shows
      // the stock switch and the cancel button as the person first meets them.
      launch(showCancelSheet(segment, orders[1]));
      scene.settle();
      const test::Shown shown = test::Shown::render(&scene.page, "online_cancel_" + suffix);
      EXPECT_TRUE(shown.whole({QStringLiteral("Lina Haddad"), tr("delivery.restore_inventory")}, QStringLiteral("cancel-sheet")))
          << look.name;
      EXPECT_TRUE(shown.whole({tr("delivery.cancel")}, QStringLiteral("end.confirm"))) << look.name;
    }
    {
      test::QueueScene scene(look, test::kPhone.size);
      scene.core.onCustomerById = [](const QString&) {
        return std::optional(CustomerView(
            {.customerId = "c1", .name = "Huda Salem", .phone = QString("0555"), .member = true}));
      };
      // fullOrder has no parameter for a linked customer, so o3 is copied field by field with
      // customerId and contactVisible set. A field left out of the copy would fall back to its
      // default and quietly drop its block from the picture.
      const DeliveryOrderView& o = orders[2];
      scene.show(new DeliveryDetailsSheet(DeliveryOrderView({.id = o.id(),
                                                             .ref = o.ref(),
                                                             .fulfilment = o.fulfilment(),
                                                             .status = o.status(),
                                                             .customerName = o.customerName(),
                                                             .customerPhone = o.customerPhone(),
                                                             .address = o.address(),
                                                             .note = o.note(),
                                                             .paymentLabel = o.paymentLabel(),
                                                             .subtotalMinor = o.subtotalMinor(),
                                                             .discountMinor = o.discountMinor(),
                                                             .deliveryFeeMinor = o.deliveryFeeMinor(),
                                                             .totalMinor = o.totalMinor(),
                                                             .taxMinor = o.taxMinor(),
                                                             .lines = o.lines(),
                                                             .placedAt = o.placedAt(),
                                                             .channel = o.channel(),
                                                             .courier = o.courier(),
                                                             .readyBy = o.readyBy(),
                                                             .prepMinutes = o.prepMinutes(),
                                                             .readyAt = o.readyAt(),
                                                             .closed = o.closed(),
                                                             .customerId = QString("c1"),
                                                             .contactVisible = true})));
      const test::Shown shown = test::Shown::render(&scene.page, "delivery_details_" + suffix);
      EXPECT_TRUE(shown.whole(details + QStringList{QStringLiteral("W-o3"), QStringLiteral("52.00")},
                              QStringLiteral("delivery-details")))
          << look.name;
    }
    {
      test::QueueScene scene(look, test::kPhone.size);
      // The figures agree: 9000 - 500 discount + 900 service charge = 9400, where 900 is a tenth
      // of the subtotal. The 1174 of tax is included in the price and so not added.
      const TicketBillView bill({.subtotalMinor = 9000,
                                 .discountMinor = 500,
                                 .serviceChargeMinor = 900,
                                 .taxMinor = 1174,
                                 .totalMinor = 9400,
                                 .taxRate = 0.15,
                                 .serviceChargeRate = 0.1,
                                 .taxInclusive = true});
      // The lines come to 6000 + 3000 = 9000, the bill's subtotal, with the voided one counted in.
      // Between them they show modifiers, a variant and a voided line.
      const QList<TicketLineView> lines{TicketLineView({.id = "l1",
                                                        .name = "Shakshuka",
                                                        .qty = 2,
                                                        .modifiers = {"Extra feta"},
                                                        .totalMinor = 6000,
                                                        .round = 1,
                                                        .firedAt = ""}),
                                        TicketLineView({.id = "l2",
                                                        .name = "Mint tea",
                                                        .qty = 1,
                                                        .variant = QString("Pot"),
                                                        .totalMinor = 3000,
                                                        .voided = true,
                                                        .round = 1,
                                                        .firedAt = ""})};
      TicketView ticket({.id = TicketId("t1"),
                         .ref = QString("R-12"),
                         .tableId = TableId(QStringLiteral("tb4")),
                         .status = "ready",
                         .ready = true,
                         .guestName = QString("Noura"),
                         .waiterName = QString("Omar"),
                         .covers = 3,
                         .totalMinor = 9400,
                         .bill = bill,
                         .openedAt = "2026-12-14T11:00:00Z",
                         .queued = true,
                         .lines = lines});
      // The fullest ticket, with reference, table, guest, waiter, covers, bill and queued mark all
      // set, on the narrow phone page where texts are likeliest to be cut. "T4" is the name shown
      // for the table whose id is "tb4".
      scene.show(new TicketDetailsSheet(ticket, QString("T4")));
      const test::Shown shown = test::Shown::render(&scene.page, "ticket_details_" + suffix);
      EXPECT_TRUE(shown.whole({QStringLiteral("R-12"), QStringLiteral("Omar"), QStringLiteral("Noura"), QStringLiteral("T4"),
                               QStringLiteral("Shakshuka"), QStringLiteral("Extra feta"), QStringLiteral("Mint tea"),
                               QStringLiteral("94.00")},
                              QStringLiteral("ticket-details")))
          << look.name;
    }
  }
}

}  // namespace
}  // namespace kavro
