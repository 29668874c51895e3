// The demo history is written by the operations the front-end calls, each in the name of the person
// who would have done it and at the moment it would have happened (a backdated clock on this
// thread), so its sales, tills, bills, kitchen tickets and outbox agree as the front-end's own would.
// Only what another device would have done is written here directly: its drawer and its lock on a
// held order.

#include "simcore/demo_history.h"

#include <QTimeZone>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <atomic>

#include "cart_operations.h"
#include "catalog_operations.h"
#include "checkout_operations.h"
#include "core_bridge/generated/api/all.h"
#include "floor_operations.h"
#include "held_operations.h"
#include "incoming_operations.h"
#include "migrations.h"
#include "order_history_operations.h"
#include "sim_instance.h"
#include "simcore/branch_area.h"
#include "simcore/device_sync.h"
#include "simcore/outbox.h"
#include "simcore/session_core.h"
#include "simcore/sim_clock.h"
#include "simcore/site.h"
#include "till_operations.h"
#include "till_session.h"

namespace simcore {

using namespace kavro;

namespace {

// Set by useDemoHistory; until then the environment says (kDemoHistoryVariable).
enum Wanted : int { asTheEnvironmentSays, no, yes };
// Three states rather than two, so that an explicit no can be told apart from no choice having
// been made.
std::atomic<Wanted> demoHistoryWanted{asTheEnvironmentSays};

const QString kDemoTeller = QStringLiteral("stf-teller-01");
const QString kDemoWaiter = QStringLiteral("stf-waiter-01");
const QString kDemoManager = QStringLiteral("stf-manager-01");
// The branch's second till, on the tablet by the terrace.
const QString kDemoOtherDevice = QStringLiteral("KV-TERRACE-2");
const QString kDemoOtherDeviceId = QStringLiteral("dv-terrace-2");

// A single till, ticket or order is enough to count as service. The seeding opens tills of its
// own, so this check also keeps a second call from writing the history twice.
bool servedAnythingYet(Store& store) {
  return store.db().execAndGet("SELECT EXISTS (SELECT 1 FROM tills) OR EXISTS (SELECT 1 FROM tickets) "
                               "OR EXISTS (SELECT 1 FROM orders)")
             .getInt() != 0;
}

constexpr qint64 kDemoMinute = 60;
constexpr qint64 kDemoHour = 60 * kDemoMinute;
// Today's service began this long before the device was set up (its till opened then).
constexpr qint64 kDemoTodaySpan = 3 * kDemoHour + 30 * kDemoMinute;

// Plays the history through the ordinary operations, all on one instance whose session changes
// hands as it goes. It is meant for a single run, because the steps build on what earlier ones
// left behind: tills still open, tables cleared, bills waiting.
class Seeder {
 public:
  // The present is read once, before the clock is moved, and every later moment is reckoned from
  // that reading. The branch's offset comes in minutes and is wanted in seconds: 180 minutes
  // become 10800.
  explicit Seeder(const std::shared_ptr<Site>& site)
      : sim_(InstanceConfig{QString(), QStringLiteral("prod"), site->store().path(), QStringLiteral("en"),
                            std::nullopt},
             site, false),
        now_(SimClock::now()),
        localNow_(now_.toOffsetFromUtc(60 * BranchArea(site->store()).info().utcOffsetMinutes)),
        clock_(now_) {}

  // The order matters. The floor comes first because the bills sit at its tables, and today() must
  // open the teller's till before sendingTrouble() sells from it. The trouble comes last, since it
  // leaves refused work in the outbox with other work waiting behind it.
  void run() {
    seed::placeDemoFloor(sim_.store().db(), now_);
    pastDays();
    today();
    openBills();
    heldOrders();
    writeOffs();
    sendingTrouble();
  }

 private:
  // --- who and when -------------------------------------------------------------------------------

  Instance& as(const QString& staffId) {
    // There is one instance for everybody, so the reference returned acts as whoever was named
    // last. Code that holds such a reference must call as() again after any helper that may have
    // changed the person.
    for (const StaffMember& m : BranchArea(sim_.store()).staff())
      if (m.id == staffId) {
        sim_.session.actAs(m);
        // Worked out afresh at each change of person, since a till may have been opened or closed
        // since that person last acted.
        sim_.session.setOwnTillOpen(areaFor(sim_, staffId).ownOpenTill().has_value());
        return sim_;
      }
    // Stopping here keeps the work from being recorded under the name of whoever acted before.
    throw std::runtime_error("demo history: no staff member " + staffId.toStdString());
  }
  // Today, `secondsAgo` before the device was set up; squeezed into the time since the branch's
  // midnight when it is set up in the small hours, so that today's service stays today.
  void at(qint64 secondsAgo) { clock_.moveTo(todayAgo(secondsAgo)); }
  QDateTime todayAgo(qint64 secondsAgo) const {
    const qint64 sinceMidnight = QDateTime(localNow_.date(), QTime(0, 0), localNow_.timeZone()).secsTo(localNow_);
    // Set up at 01:00, the branch has 3600 seconds of today and the span is 12600, so the till
    // that opened 12600 seconds ago lands 12600 * 3599 / 12600 = 3599 seconds ago, at 00:00:01.
    // The second taken off keeps it past midnight, and max() stops it going negative at midnight
    // itself. Scaling everything alike keeps the order of events, though close ones may fall on
    // the same second.
    if (sinceMidnight <= kDemoTodaySpan) secondsAgo = secondsAgo * std::max<qint64>(sinceMidnight - 1, 0) / kDemoTodaySpan;
    // Counted from the fixed start, not from where the clock now stands, so calls may jump back
    // and forth, as openBills() does from 15 to 40 minutes ago.
    return now_.addSecs(-secondsAgo);
  }
  // `daysBack` days before today at the branch's clock time "HH:mm".
  QDateTime onDay(int daysBack, const char* clock) const {
    // The time is read at the branch's offset and only then turned into UTC: at 180 minutes ahead,
    // "08:00" becomes 05:00 UTC. The day is also counted from the branch's own date, which can
    // differ from the UTC one.
    const QTime time = QTime::fromString(QLatin1String(clock), QStringLiteral("HH:mm"));
    return QDateTime(localNow_.date().addDays(-daysBack), time, localNow_.timeZone()).toUTC();
  }
  void at(int daysBack, const char* clock) { clock_.moveTo(onDay(daysBack, clock)); }

  // --- tills --------------------------------------------------------------------------------------

  QString openTill(const QString& staffId) {
    Instance& me = as(staffId);
    const OpenTillOutcome outcome = till_.openTill(me, till_.suggestedOpeningCashMinor(me), std::nullopt);
    // The sales and the close that follow need this till, so the run ends here rather than
    // carrying on without it.
    if (!outcome.till()) throw std::runtime_error("demo history: a till did not open");
    return outcome.till()->tillId();
  }
  // Counts the drawer `differenceMinor` off what it should hold.
  void closeTill(const QString& staffId, const QString& tillId, qint64 differenceMinor, const QString& reason) {
    Instance& me = as(staffId);
    // Read at the moment of closing, so sales, voids and refunds made up to now are already in it
    // and the difference comes out exactly as asked. With -1250 the drawer is counted 12.50 short;
    // with 0 no reason is passed on.
    const qint64 expected = areaFor(sim_, staffId).expectedCashMinor(tillId);
    till_.closeTill(me, expected + differenceMinor,
                    differenceMinor == 0 ? std::nullopt : std::optional<QString>(reason), {}, true);
  }
  void moveToOtherDevice(const QString& tillId) {
    SQLite::Statement q(sim_.store().db(), "UPDATE tills SET device_code = ?, device_id = ? WHERE id = ?");
    q.bind(1, kDemoOtherDevice.toStdString());
    q.bind(2, kDemoOtherDeviceId.toStdString());
    q.bind(3, tillId.toStdString());
    q.exec();
  }

  // --- selling ------------------------------------------------------------------------------------

  struct Line {
    // Only the item is required. A null size or add-on means that none was chosen, and a line with
    // neither is treated as a combo or a plain item by fill().
    const char* itemId;
    qint64 qty = 1;
    const char* size = nullptr;
    const char* addon = nullptr;
  };
  // Puts the lines in the cart by one of three routes: configured items, combos, then plain items.
  // A null cart id stands for the counter's cart, and a table's id for that table's.
  void fill(Instance& me, const std::optional<QString>& cartId, std::initializer_list<Line> lines) {
    for (const Line& l : lines) {
      // Tested before the combo lookup, so a line with a size or an add-on is never looked up as a
      // combo.
      if (l.size != nullptr || l.addon != nullptr) {
        QList<AddonSelection> addons;
        if (l.addon != nullptr) addons << AddonSelection(QLatin1String(l.addon), 1);
        catalog_.cartAddConfigured(me, cartId, QLatin1String(l.itemId),
                                   l.size != nullptr ? std::optional<QString>(QLatin1String(l.size)) : std::nullopt,
                                   addons, {}, l.qty, std::nullopt);
        continue;
      }
      if (const std::optional<ComboDraft> combo = catalog_.comboNewDraft(me, QLatin1String(l.itemId))) {
        // A combo or meal as its slots' defaults make it.
        catalog_.cartAddCombo(me, cartId, combo->comboId(), combo->picks(), l.qty, std::nullopt);
        continue;
      }
      cart_.cartAdd(me, cartId, QLatin1String(l.itemId), QString(), 0);
      if (l.qty > 1) {
        // The quantity is set by line key, which has to be read back from the cart after the item
        // is added. The match is on the item id alone, so a list should not name the same item on
        // another line when its plain line asks for more than one.
        const QList<CartLineView> now = cart_.cartLines(me, cartId);
        for (const CartLineView& v : now)
          if (v.itemId() == QLatin1String(l.itemId)) cart_.cartSetQty(me, cartId, v.lineKey(), l.qty);
      }
    }
  }
  // Goes to the next step strictly above the amount, so there is change even on a round sum: with
  // a step of 1000, 2350 gives 3000 and 1000 gives 2000.
  static qint64 roundUp(qint64 minor, qint64 step) { return (minor / step + 1) * step; }

  // How a sale is paid and what is attached to it; left alone, it is plain cash without a tip.
  struct Pay {
    QString method = QStringLiteral("cash");
    QList<CheckoutSplit> splits;
    std::optional<QString> discountId;
    std::optional<QString> dealId;
    std::optional<QString> customerId;
    std::optional<QString> customerName;
    std::optional<QString> note;
    qint64 tipMinor = 0;

    // The setters return the same object so that they can be chained on a temporary Pay(). That
    // temporary lives until the end of the call it is passed to, so the reference must not be kept
    // for longer.
    Pay& by(const char* m) { method = QLatin1String(m); return *this; }
    // The card leg's 0 is only a placeholder: the total is not known until sell() has filled the
    // cart.
    Pay& split(qint64 cashMinor) {
      // Cash first; the card leg takes the rest.
      splits = {CheckoutSplit(MethodId(QStringLiteral("cash")), cashMinor), CheckoutSplit(MethodId(QStringLiteral("card")), 0)};
      return *this;
    }
    Pay& discount(const char* id) { discountId = QLatin1String(id); return *this; }
    Pay& deal(const char* id) { dealId = QLatin1String(id); return *this; }
    // A null id gives the sale a customer's name without tying it to a customer record.
    Pay& customer(const char* id, const char* name) {
      if (id != nullptr) customerId = QLatin1String(id);
      customerName = QString::fromUtf8(name);
      return *this;
    }
    Pay& withNote(const char* text) { note = QString::fromUtf8(text); return *this; }
    Pay& tip(qint64 minor) { tipMinor = minor; return *this; }
  };
  // A counter sale by `staffId` from their open till; its order id.
  QString sell(const QString& staffId, std::initializer_list<Line> lines, const Pay& pay) {
    Instance& me = as(staffId);
    fill(me, std::nullopt, lines);
    if (pay.dealId) cart_.cartApplyDeal(me, std::nullopt, *pay.dealId);
    if (pay.discountId) checkout_.cartSetDiscount(me, std::nullopt, *pay.discountId);
    if (pay.note) cart_.cartSetNote(me, std::nullopt, pay.note);
    // Read only after the deal and the discount are on the cart, since the tender and the last leg
    // of a split are both worked out from it.
    const qint64 due = cart_.cartTotals(me, std::nullopt).totalMinor();
    QList<CheckoutSplit> splits = pay.splits;
    if (!splits.isEmpty()) {
      // The last leg takes what the others leave.
      qint64 rest = due;
      // With split(3000) and 4500 due, cash keeps 3000 and the card gets 1500. Nothing here stops
      // the rest from going below zero, so the fixed legs must add up to less than the total.
      for (qsizetype i = 0; i + 1 < splits.size(); ++i) rest -= splits[i].amountMinor();
      splits.last() = CheckoutSplit(splits.last().methodId(), rest);
    }
    // Only a sale paid wholly in cash has money tendered. With 2350 due and a tip of 500,
    // roundUp(2850, 1000) gives 3000, so 150 goes back; a split or any other method tenders 0.
    const bool cash = pay.method == QLatin1String("cash") && splits.isEmpty();
    const CheckoutInput input({.methodId = MethodId(pay.method),
                               .tenderedMinor = cash ? roundUp(due + pay.tipMinor, 1000) : 0,
                               .tipMinor = pay.tipMinor,
                               .customerName = pay.customerName,
                               .splits = splits,
                               .customerId = pay.customerId});
    return checkout_.checkout(me, std::nullopt, input).orderId().wire();
  }

  // Refunds to the card the sale was paid with (no drawer needed): every line, or the first.
  void refund(const QString& orderId, bool whole, const QString& reason, const QString& note) {
    Instance& me = as(kDemoManager);
    QList<RefundLinePick> picks;
    qint64 amount = 0;
    for (const RefundableLineView& l : orders_.refundableLines(me, orderId)) {
      picks << RefundLinePick(l.lineId(), l.refundableQty());
      // Summed from the same quantities as the picks, so the money given back agrees with the
      // lines. Units that can no longer be refunded are in neither.
      amount += l.unitMinor() * l.refundableQty();
      if (!whole) break;
    }
    orders_.refundOrderLinesApproved(me, orderId, amount, QStringLiteral("card"), reason, note, picks, std::nullopt);
  }

  // --- table bills --------------------------------------------------------------------------------

  QString fire(const QString& staffId, const std::optional<QString>& tableId, std::initializer_list<Line> lines,
               const std::optional<QString>& guest, std::optional<qint32> covers) {
    Instance& me = as(staffId);
    // The party is seated before its order is taken, and only when both table and covers are
    // given. A counter bill passes neither and goes straight to the cart.
    if (tableId && covers) floor_.seatTable(me, *tableId, covers);
    fill(me, tableId, lines);
    return floor_.fireTicket(me, tableId, guest, std::nullopt, covers, std::nullopt, std::nullopt).ticketId().wire();
  }
  void addRound(const QString& staffId, const QString& tableId, const QString& ticketId,
                std::initializer_list<Line> lines) {
    // The lines go through the table's own cart, while the ticket id says which bill the round
    // joins.
    Instance& me = as(staffId);
    fill(me, tableId, lines);
    floor_.addTicketRound(me, tableId, ticketId);
  }
  // Fetches the bill as it stands now, so lines and totals include the latest round. It leaves the
  // session acting as the manager, so a caller who needs somebody else must call as() afterwards.
  TicketView ticket(const QString& ticketId) {
    for (const TicketView& t : floor_.listOpenTickets(as(kDemoManager)))
      if (t.id().wire() == ticketId) return t;
    throw std::runtime_error("demo history: a bill is not open");
  }
  // Settles the bill from `staffId`'s open till and clears the table.
  void settle(const QString& staffId, const QString& tillId, const QString& ticketId, const QString& method,
              const std::optional<QString>& discountId = std::nullopt) {
    // Comes before as(staffId), because ticket() switches the session to the manager and the bill
    // would otherwise be settled in the manager's name.
    const TicketView t = ticket(ticketId);
    Instance& me = as(staffId);
    // A bill already drawn up gives the amount due; failing that, the ticket's own total is used.
    const qint64 due = t.bill() ? t.bill()->totalMinor() : t.totalMinor();
    const bool cash = method == QLatin1String("cash");
    floor_.settleTicket(me, ticketId, tillId, method, cash ? std::optional<qint64>(roundUp(due, 5000)) : std::nullopt,
                        std::nullopt, std::nullopt, discountId,
                        discountId ? std::optional<QString>(QStringLiteral("preset")) : std::nullopt, std::nullopt,
                        std::nullopt, {}, {}, false, std::nullopt, std::nullopt);
    // The view was taken before settling, so it still knows the table. A counter bill has none to
    // clear.
    if (t.tableId()) floor_.clearTable(me, t.tableId()->wire());
  }
  // The kitchen bumps every line of the bill's rounds (of one round when given).
  void kitchenReady(const QString& ticketId, std::optional<qint32> round = std::nullopt) {
    // Finds the bill's kitchen tickets by their shared reference, and takes a kitchen ticket's
    // number as its round. Lines already bumped are passed over, so a later call for the whole
    // bill touches only what is left.
    Instance& me = as(kDemoManager);
    const std::optional<QString> ref = ticket(ticketId).ref();
    for (const KdsTicketView& k : kitchen_.kdsList(me, std::nullopt))
      if (k.source() == KdsTicketSource::openTicket && k.ref() == ref && (!round || k.number() == *round))
        for (const KdsLineView& l : k.lines())
          if (!l.bumped()) kitchen_.kdsBump(me, l.id());
  }

  // --- the days -----------------------------------------------------------------------------------

  void pastDays() {
    // Two days ago: the teller's day, counted right.
    at(2, "08:00");
    const QString first = openTill(kDemoTeller);
    at(2, "08:20");
    sell(kDemoTeller, {{"it-latte", 1, "Medium", "ad-milk-oat"}, {"it-croissant"}}, Pay());
    at(2, "09:00");
    sell(kDemoTeller, {{"it-americano", 2, "Large"}, {"it-date-muffin"}}, Pay().by("card"));
    at(2, "09:50");
    // Paid by card because refund() gives the money back to a card. The id is kept for the refund
    // later that day.
    const QString refundedWhole =
        sell(kDemoTeller, {{"it-halloumi", 1, nullptr, "ad-cheese"}, {"it-orange"}}, Pay().by("card").customer("cus-002", "Faisal Qadri"));
    at(2, "10:30");
    const QString voided = sell(kDemoTeller, {{"it-chicken-wrap", 2}, {"it-water", 2}}, Pay());
    at(2, "11:00");
    sell(kDemoTeller, {{"it-mint-tea", 2}, {"it-brownie"}},
         Pay().withNote("Birthday candle on the brownie"));
    pastSitting(kDemoTeller, first, QStringLiteral("tb-1"), {{"it-cappuccino", 2, "Medium", "ad-milk-full"}, {"it-croissant", 2}},
                QStringLiteral("Al-Harbi family"), 3, onDay(2, "11:40"), onDay(2, "12:35"));
    at(2, "13:10");
    // The void and the refund both come before the till is closed, so that the expected cash read
    // by closeTill() already takes them into account.
    orders_.voidOrderApproved(as(kDemoManager), voided, QStringLiteral("mistake"), QStringLiteral("Rung up twice"), true,
                              std::nullopt);
    refund(refundedWhole, true, QStringLiteral("quality"), QStringLiteral("Juice was not fresh"));
    at(2, "14:00");
    closeTill(kDemoTeller, first, 0, QString());

    // Yesterday: a till on the terrace tablet closed by force, the manager's drawer short and the
    // teller's over by 5.00.
    at(1, "08:00");
    const QString terrace = openTill(kDemoTeller);
    at(1, "08:30");
    sell(kDemoTeller, {{"it-iced-latte", 2, nullptr, "ad-milk-oat"}, {"it-brownie", 2}}, Pay());
    at(1, "09:00");
    sell(kDemoTeller, {{"it-karak", 3}}, Pay().by("wallet"));
    // The till is opened and sold from here first, and only then handed to the other device.
    moveToOtherDevice(terrace);

    at(1, "10:00");
    const QString managers = openTill(kDemoManager);
    at(1, "10:30");
    sell(kDemoManager, {{"it-breakfast-meal"}, {"it-orange"}},
         Pay().by("card").discount("disc-regular"));
    at(1, "11:00");
    sell(kDemoManager, {{"it-latte", 2, "Large", "ad-milk-skim"}, {"it-croissant", 2}}, Pay().deal("deal-2-croissants"));
    at(1, "11:30");
    sell(kDemoManager, {{"it-espresso", 2, "Double"}, {"it-water"}}, Pay());
    pastSitting(kDemoManager, managers, QStringLiteral("tb-1"), {{"it-halloumi", 2}, {"it-mint-tea", 2}}, std::nullopt, 2,
                onDay(1, "12:00"), onDay(1, "12:40"));
    at(1, "14:00");
    closeTill(kDemoManager, managers, -1250, QStringLiteral("Short by a note, counted twice"));
    at(1, "14:15");
    till_.forceCloseTill(as(kDemoManager), terrace, QStringLiteral("The terrace tablet went flat before its close"));

    at(1, "14:30");
    // The teller's second till of the day, opened only once the terrace one has been closed by
    // force.
    const QString evening = openTill(kDemoTeller);
    at(1, "15:00");
    sell(kDemoTeller, {{"it-cappuccino", 2, "Small", "ad-milk-almond"}, {"it-date-muffin", 2}},
         Pay().by("qr"));
    at(1, "15:30");
    sell(kDemoTeller, {{"it-coffee-croissant"}}, Pay());
    at(1, "17:00");
    closeTill(kDemoTeller, evening, 500, QStringLiteral("A tip left in the drawer"));
  }

  // A party at `tableId` seated at `seated` that ordered, was served halfway through and paid from
  // `tillId` at `paid`.
  void pastSitting(const QString& staffId, const QString& tillId, const QString& tableId,
                   std::initializer_list<Line> lines, const std::optional<QString>& guest, qint32 covers,
                   const QDateTime& seated, const QDateTime& paid) {
    clock_.moveTo(seated);
    const QString id = fire(kDemoWaiter, tableId, lines, guest, covers);
    // Seated at 11:40 and paid at 12:35, the party has 3300 seconds, so the kitchen is done 1650
    // seconds in, at 12:07:30.
    clock_.moveTo(seated.addSecs(seated.secsTo(paid) / 2));
    kitchenReady(id);
    clock_.moveTo(paid);
    settle(staffId, tillId, id, QStringLiteral("card"));
  }

  // The teller's till for today. No step closes it, so it is still open for the sales in
  // sendingTrouble() and when the history ends.
  QString todaysTill;

  void today() {
    at(3 * kDemoHour + 30 * kDemoMinute);
    todaysTill = openTill(kDemoTeller);
    at(3 * kDemoHour + 10 * kDemoMinute);
    sell(kDemoTeller, {{"it-latte", 1, "Small", "ad-milk-oat"}, {"it-croissant"}, {"it-water"}}, Pay().customer(nullptr, "Huda"));
    at(2 * kDemoHour + 50 * kDemoMinute);
    sell(kDemoTeller, {{"it-croissant", 2}, {"it-americano", 1, "Small"}},
         Pay().by("card").deal("deal-2-croissants"));
    at(2 * kDemoHour + 30 * kDemoMinute);
    sell(kDemoTeller, {{"it-chicken-wrap"}, {"it-halloumi"}, {"it-orange", 2}},
         Pay().by("card").split(3000));
    at(2 * kDemoHour);
    // The brownie has to stay first in the list: the partial refund further down takes the first
    // refundable line, and its note speaks of the brownie.
    const QString partly = sell(kDemoTeller, {{"it-brownie"}, {"it-iced-latte", 1, nullptr, "ad-milk-full"}, {"it-date-muffin"}},
                                Pay().by("card").discount("disc-5"));
    at(1 * kDemoHour + 45 * kDemoMinute);
    sell(kDemoTeller, {{"it-tea-muffin"}, {"it-karak", 2}},
         Pay().customer("cus-001", "Huda Salem").tip(500));
    at(1 * kDemoHour + 30 * kDemoMinute);
    refund(partly, false, QStringLiteral("customer"), QStringLiteral("Brownie sent back"));
    // Earlier today at table 1, and a bill opened in error there (the kitchen clears its ticket).
    pastSitting(kDemoTeller, todaysTill, QStringLiteral("tb-1"), {{"it-latte", 2, "Medium", "ad-milk-full"}, {"it-brownie", 2}},
                QStringLiteral("Nora"), 2, todayAgo(1 * kDemoHour + 40 * kDemoMinute),
                todayAgo(1 * kDemoHour + 5 * kDemoMinute));
    at(1 * kDemoHour + 5 * kDemoMinute);
    // The sitting before this was paid and its table cleared at this very moment, 65 minutes ago,
    // so table 1 is free to be taken again.
    const QString wrong = fire(kDemoWaiter, QStringLiteral("tb-1"), {{"it-espresso", 1, "Single"}}, std::nullopt, 1);
    at(1 * kDemoHour);
    // Has to come before the void, since kitchenReady() looks the bill up among the open ones and
    // ticket() throws when it is not there.
    kitchenReady(wrong);
    floor_.voidTicket(as(kDemoManager), wrong, QStringLiteral("Opened on the wrong table"));
  }

  void openBills() {
    // Table 1: two rounds, the second with a line the manager took off.
    at(50 * kDemoMinute);
    const QString t1 = fire(kDemoWaiter, QStringLiteral("tb-1"), {{"it-latte", 2, "Large", "ad-milk-skim"}, {"it-croissant", 2}},
                            QStringLiteral("Al-Saud"), 4);
    at(35 * kDemoMinute);
    // Only the first round is served. The second is sent 15 minutes later and stays with the
    // kitchen.
    kitchenReady(t1, 1);
    at(20 * kDemoMinute);
    addRound(kDemoWaiter, QStringLiteral("tb-1"), t1, {{"it-halloumi", 2}, {"it-orange"}});
    at(15 * kDemoMinute);
    // Read again after the second round, because the id of the line to take off exists only from
    // then on.
    const TicketView first = ticket(t1);
    for (const TicketLineView& l : first.lines())
      if (l.round() == 2 && l.itemId() == QLatin1String("it-orange")) {
        floor_.voidTicketLine(as(kDemoManager), t1, l.id(), QStringLiteral("Out of oranges"));
        break;
      }
    // Table 3: everything served, waiting for the bill.
    at(40 * kDemoMinute);
    const QString t3 = fire(kDemoWaiter, QStringLiteral("tb-3"), {{"it-mint-tea", 2}, {"it-date-muffin", 2}},
                            std::nullopt, 2);
    at(25 * kDemoMinute);
    kitchenReady(t3);
    // The teller's own table bill and a counter bill.
    at(30 * kDemoMinute);
    fire(kDemoTeller, QStringLiteral("tb-5"), {{"it-breakfast-meal", 2}, {"it-americano", 2, "Large"}},
         QStringLiteral("Mr. Kareem"), 2);
    at(10 * kDemoMinute);
    // Neither table nor covers, so nobody is seated and the order goes through the counter's cart.
    fire(kDemoWaiter, std::nullopt, {{"it-cappuccino", 3, "Medium", "ad-milk-almond"}, {"it-brownie"}}, QStringLiteral("Office order"),
         std::nullopt);
  }

  void heldOrders() {
    at(35 * kDemoMinute);
    Instance& me = as(kDemoTeller);
    // The table's cart is filled but not fired, so holding it sends nothing to the kitchen from
    // here.
    fill(me, QStringLiteral("tb-6"), {{"it-iced-latte", 2, nullptr, "ad-milk-skim"}, {"it-croissant"}});
    held_.holdCartOnTable(me, QStringLiteral("tb-6"), QStringLiteral("Waiting for a friend"), std::nullopt,
                          std::nullopt, QStringLiteral("tb-6"));
    at(12 * kDemoMinute);
    fill(me, QStringLiteral("tb-8"), {{"it-bagel"}, {"it-orange"}});
    held_.holdCartOnTable(me, QStringLiteral("tb-8"), QStringLiteral("Terrace couple"), std::nullopt, std::nullopt,
                          QStringLiteral("tb-8"));
    // The terrace tablet has it open.
    SQLite::Statement q(sim_.store().db(), "UPDATE held_orders SET locked_by = ? WHERE table_id = 'tb-8'");
    // The lock carries the device's id, the same one the terrace till was given. It must follow
    // the hold: with no row for the table, the update would change nothing and raise no error.
    q.bind(1, kDemoOtherDeviceId.toStdString());
    q.exec();
  }

  void writeOffs() {
    // Both entries are made in the manager's name; between them only the clock moves.
    Instance& me = as(kDemoManager);
    at(2 * kDemoHour + 15 * kDemoMinute);
    waste_.recordWaste(me,
                       WasteInput({.kind = QStringLiteral("ingredient"),
                                   .targetId = QStringLiteral("ing-beans"),
                                   .quantity = 500,
                                   .unit = QStringLiteral("g"),
                                   .reason = QStringLiteral("expired"),
                                   .note = QStringLiteral("Opened bag")}),
                       std::nullopt);
    at(45 * kDemoMinute);
    waste_.recordWaste(me,
                       WasteInput({.kind = QStringLiteral("ingredient"),
                                   .targetId = QStringLiteral("ing-dough"),
                                   .quantity = 24,
                                   .unit = QStringLiteral("pc"),
                                   .reason = QStringLiteral("damaged"),
                                   .note = QStringLiteral("Freezer was left open")}),
                       std::nullopt);
  }

  // Taken while the service was away: a sale the service then refused, and a sale and a round that
  // wait behind it until it is retried or discarded.
  void sendingTrouble() {
    // Remembered so that the setting found here is put back afterwards, whatever it was.
    const bool wasOffline = World::offline();
    World::setOffline(true);
    at(25 * kDemoMinute);
    // Has to be the first thing taken offline: the refusal below names orange juice, and the later
    // sale and the round are meant to wait behind this one.
    sell(kDemoTeller, {{"it-orange", 2}}, Pay().by("card"));
    at(5 * kDemoMinute);
    sell(kDemoTeller, {{"it-water", 3}, {"it-date-muffin"}}, Pay());
    at(3 * kDemoMinute);
    fire(kDemoWaiter, QStringLiteral("tb-11"), {{"it-karak", 2}, {"it-croissant"}}, std::nullopt, 2);
    World::setOffline(wasOffline);
    at(2 * kDemoMinute);
    Outbox& outbox = sim_.site().deviceSync().outbox();
    // The refusal is arranged before the outbox goes online, so that it is already in place when
    // the waiting work is sent.
    outbox.refuseNext(QStringLiteral("price of Fresh orange juice is out of date"));
    outbox.setOnline(true);
  }

  SimInstance sim_;
  // Members are built in the order they are declared, so this one must stay ahead of localNow_ and
  // clock_, which are both made from it.
  QDateTime now_;
  QDateTime localNow_;  // now at the branch's clock
  SimClock::Backdate clock_;
  CartOperations cart_;
  CatalogOperations catalog_;
  CheckoutOperations checkout_;
  FloorOperations floor_;
  HeldOperations held_;
  OrdersOperations orders_;
  TillOperations till_;
  WasteOperations waste_;
  KitchenOperations kitchen_;
};

}  // namespace

// Passing nothing hands the decision back to the environment.
void useDemoHistory(std::optional<bool> on) {
  demoHistoryWanted.store(!on ? asTheEnvironmentSays : *on ? yes : no);
}

// Loaded once, so both tests see the same value even if another thread changes it in between. From
// the environment only "1" counts as yes; an unset variable or "true" means no.
bool demoHistoryInUse() {
  const Wanted wanted = demoHistoryWanted.load();
  if (wanted != asTheEnvironmentSays) return wanted == yes;
  return qEnvironmentVariable(kDemoHistoryVariable) == QLatin1String("1");
}

// Returns false without writing when the device has no branch yet or has already served. The whole
// run happens inside one write that names the areas it touches, and an exception from any step
// passes on to the caller.
bool seedDemoHistory(const std::shared_ptr<Site>& site) {
  Store& store = site->store();
  const bool setUp = site->deviceSync().device().branchId().has_value();
  if (!setUp || servedAnythingYet(store)) return false;
  store.write({QStringLiteral("tills"), QStringLiteral("orders"), QStringLiteral("open_tickets"),
               QStringLiteral("floor"), QStringLiteral("drafts"), QStringLiteral("kitchen"), QStringLiteral("sync")},
              [&](SQLite::Database&) { Seeder(site).run(); });
  return true;
}

// The history is a nicety, so a failure is logged and goes no further. A device that is not set up
// or has already served is passed over without a word.
void offerDemoHistory(SimInstance& sim) {
  if (!demoHistoryInUse()) return;
  try {
    seedDemoHistory(sim.siteHandle());
  } catch (const std::exception& e) {
    qWarning("simcore: the demo history was not seeded: %s", e.what());
  }
}

}  // namespace simcore
