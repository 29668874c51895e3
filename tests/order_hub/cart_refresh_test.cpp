// The cart's load and its refresh after a change, against a fake core whose line reads can be held
// to make loads and changes overlap.
#include <gtest/gtest.h>

#include "order_hub/cart_refresh.h"
#include "test_support/fake_core.h"
#include "core_bridge/generated/api/error.h"
#include "test_support/fake_kavro_bridge.h"

namespace kavro {
namespace {

// The line total follows the quantity at 1400 a piece, so a quantity of 2 gives 2800. Tests tell
// lines apart by key alone, since id and name are fixed.
CartLineView line(const char* key, qint64 qty = 1) {
  return CartLineView({.lineKey = QString::fromLatin1(key),
                       .itemId = QStringLiteral("it-1"),
                       .name = QStringLiteral("Latte"),
                       .qty = qty,
                       .lineTotalMinor = 1400 * qty,
                       .kind = QStringLiteral("item")});
}

const QString kStarted = QStringLiteral("2026-12-14T10:00:00Z");
// The refresher's clock returns this, an hour after kStarted, so a start stamp it writes can be
// told from the one the cart already had.
const QString kNow = QStringLiteral("2026-12-14T11:00:00Z");
const CartTotals kZero({});

// A core whose cart is plain data; reads of the lines wait while `holdLines` is set until released.
class CartCore : public test::FakeKavroBridge {
 public:
  // The handlers read these members through `this` when they are called, so a test can change the
  // core's data between two calls without setting a handler again.
  QList<CartLineView> lines;
  CartTotals totals = kZero;
  CartMeta meta{CartMeta::Fields{.name = QStringLiteral("Omar"), .startedAt = kStarted, .covers = 2}};
  QStringList dealNotices;
  QStringList staffNotices;
  QList<CartMeta> metaWrites;
  bool holdLines = false;
  int lineReads = 0;

  CartCore() {
    onCartLines = [this](const auto&) { return lines; };
    onCartTotals = [this](const auto&) { return totals; };
    onCartMeta = [this](const auto&) { return meta; };
    // Keeps the history of writes for counting and also makes the new meta the answer to the next
    // read, so a refresh after a write sees it.
    onCartSetMeta = [this](const auto&, const CartMeta& m) {
      metaWrites << m;
      meta = m;
    };
    onCartAppliedDeals = [](const auto&) { return QList<AppliedDealView>(); };
    onCartDealSuggestions = [](const auto&) { return QList<DealSuggestion>(); };
    // Taking empties the list: the first reader gets the notices and a second gets none, so a
    // notice said twice would be the refresher's doing.
    onTakeDealNotices = [this](const auto&) { return std::exchange(dealNotices, {}); };
    onTakeStaffDrinkNotices = [this](const auto&) { return std::exchange(staffNotices, {}); };
    onCartAdd = [this](const auto&, const QString&, const QString&, qint64) {
      // The key comes from the size before the append, so an empty cart gets k0 and then k1. The
      // temporary byte array lives until the full expression ends, after line() has copied the
      // key. The totals below use the size after it.
      lines << line(QStringLiteral("k%1").arg(lines.size()).toLatin1().constData());
      totals = CartTotals({.itemCount = lines.size(),
                           .subtotalMinor = 1400 * lines.size(),
                           .totalMinor = 1400 * lines.size()});
      return lines;
    };
  }

  // The flag is looked at when the read starts: clearing holdLines later lets new reads through
  // but leaves those already waiting at their gates. Held reads are counted too.
  QCoro::Task<QList<CartLineView>> cartLines(const std::optional<CartId>& cartId) override {
    ++lineReads;
    if (!holdLines) return FakeKavroBridge::cartLines(cartId);
    Completer<> gate;
    held_ << gate;
    return afterGate(gate.future(), cartId);
  }
  void release() {
    // The list is swapped out first because completing a gate can resume a load at once, and that
    // load may start another held read. The new gate lands in the emptied held_ and waits for the
    // next release.
    const QList<Completer<>> gates = std::exchange(held_, {});
    for (Completer<> gate : gates) gate.complete();
  }
  int heldReads() const { return int(held_.size()); }

 private:
  // The arguments are taken by value because the coroutine is still suspended after cartLines has
  // returned. The lines are fetched after the gate, so the answer holds the core's data at
  // release, not at the call.
  QCoro::Task<QList<CartLineView>> afterGate(Future<void> gate, std::optional<CartId> cartId) {
    co_await gate;
    co_return onCartLines(cartId);
  }
  QList<Completer<>> held_;
};

class CartRefresh : public ::testing::Test {
 protected:
  // Order matters here: make() needs core, so cart comes last. Being destroyed first, it also goes
  // while the lists its callbacks append to still exist.
  std::shared_ptr<CartCore> core = std::make_shared<CartCore>();
  QList<CartShown> shown;
  QStringList warnings;
  QList<KavroError> failures;
  QList<KavroError> reports;
  std::unique_ptr<CartRefresher> cart = make();

  std::unique_ptr<CartRefresher> make() {
    // The callbacks are given by position: shown, warnings, failures, reports, clock. The tests
    // below find the errors of changes in failures and those of loads in reports, so swapping the
    // two would still compile.
    return std::make_unique<CartRefresher>(
        core, std::nullopt,
        CartFeedback{[this](const CartShown& s) { shown << s; }, [this](const QString& w) { warnings << w; },
                     [this](const KavroError& e) { failures << e; }, [this](const KavroError& e) { reports << e; },
                     [] { return kNow; }});
  }
  QCoro::Task<QList<CartLineView>> addOne() { return core->cartAdd(std::nullopt, QStringLiteral("it-1"), QString(), 0); }
  // Goes through change() so that the refresher counts the add and refreshes after it. Calling
  // addOne() alone would alter the core without the cart knowing.
  CartChangeOutcome add() {
    QCoro::Task<CartChangeOutcome> task = cart->change([this] { return addOne(); });
    return test::takeResult(task);
  }
  static QStringList keys(const QList<CartLineView>& lines) {
    QStringList out;
    for (const CartLineView& l : lines) out << l.lineKey();
    return out;
  }
};

TEST_F(CartRefresh, ALoadShowsEverythingOnceAndItsNotices) {
  core->lines = {line("a")};
  core->totals = CartTotals({.itemCount = 1, .subtotalMinor = 1400, .totalMinor = 1400});
  core->dealNotices = {QStringLiteral("deal gone")};
  core->staffNotices = {QStringLiteral("mark gone")};
  QCoro::Task<> load = cart->load();
  test::takeResult(load);
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown.last().loaded);
  EXPECT_EQ(keys(shown.last().lines), QStringList{QStringLiteral("a")});
  EXPECT_EQ(shown.last().totals.totalMinor(), 1400);
  EXPECT_EQ(shown.last().meta.name(), QStringLiteral("Omar"));
  // The order is part of the check: staff notices are said before deal notices, although both were
  // waiting when the load began.
  EXPECT_EQ(warnings, (QStringList{QStringLiteral("mark gone"), QStringLiteral("deal gone")}));
}

TEST_F(CartRefresh, ALoadThatFailsKeepsWhatIsShown) {
  core->lines = {line("a")};
  QCoro::Task<> first = cart->load();
  test::takeResult(first);
  // Lines and totals fail while the meta can still be read. Each of the two failed reads gives its
  // own report, hence the 2 below.
  core->onCartLines = [](const auto&) -> QList<CartLineView> { throw KavroError::offline(QStringLiteral("down")); };
  core->onCartTotals = [](const auto&) -> CartTotals { throw KavroError::offline(QStringLiteral("down")); };
  QCoro::Task<> second = cart->load();
  test::takeResult(second);
  EXPECT_EQ(keys(cart->shown().lines), QStringList{QStringLiteral("a")});
  EXPECT_EQ(reports.size(), 2);
}

TEST_F(CartRefresh, ALoadOverlappedByAChangeStartsAgain) {
  core->holdLines = true;
  QCoro::Task<> load = cart->load();
  core->holdLines = false;  // the change's own reads go through
  add();
  // Holding again before the release stops the restarted read at a new gate, where it can be
  // counted. Without this the load would run to its end inside release().
  core->holdLines = true;
  core->release();  // the first read comes back stale: the load reads again
  EXPECT_EQ(core->heldReads(), 1);
  core->release();
  ASSERT_TRUE(load.isReady());
  // Both reads are the load's own. The add brought its lines in its reply and had no staff
  // notices, so it read none.
  EXPECT_EQ(core->lineReads, 2);
  EXPECT_TRUE(cart->shown().loaded);
  EXPECT_EQ(keys(cart->shown().lines), QStringList{QStringLiteral("k0")});
}

TEST_F(CartRefresh, ALoadOverlappedFourTimesGivesUpAfterItsThirdRestart) {
  core->holdLines = true;
  QCoro::Task<> load = cart->load();
  // Each round overtakes the read now waiting and then lets it return. Rounds 0 to 2 each cause a
  // restart, giving reads 2, 3 and 4; in round 3 the load stops instead.
  for (int i = 0; i < 4; ++i) {
    core->holdLines = false;
    add();
    core->holdLines = true;
    core->release();
  }
  ASSERT_TRUE(load.isReady());
  EXPECT_EQ(core->lineReads, 4);  // the first read and three restarts
  EXPECT_EQ(core->heldReads(), 0);
  // The state is the last change's refresh, never the load's.
  EXPECT_FALSE(cart->shown().loaded);
  EXPECT_EQ(cart->shown().lines.size(), 4);
  EXPECT_EQ(cart->shown().totals.itemCount(), 4);
}

TEST_F(CartRefresh, TheRestartCountRunsAcrossLoadsUntilAReadIsShown) {
  // Two overtaken reads in one load, then a stale read that gives up: the count stays.
  core->holdLines = true;
  QCoro::Task<> first = cart->load();
  // Four changes overtake four reads of this one load, which uses up its three restarts and ends
  // it.
  for (int i = 0; i < 4; ++i) {
    core->holdLines = false;
    add();
    core->holdLines = true;
    core->release();
  }
  ASSERT_TRUE(first.isReady());
  // The count is 4, not 3, because the overtaken read that ended the load is counted along with
  // the three that were restarted.
  EXPECT_EQ(cart->loadRetries(), 4);
  // The next load has no restart left: one overtaken read and it stops, still not shown.
  QCoro::Task<> second = cart->load();
  core->holdLines = false;
  add();
  core->holdLines = true;
  core->release();
  ASSERT_TRUE(second.isReady());
  EXPECT_FALSE(cart->shown().loaded);
  // A read that nothing overtakes is shown and starts the count again.
  core->holdLines = false;
  QCoro::Task<> third = cart->load();
  test::takeResult(third);
  EXPECT_TRUE(cart->shown().loaded);
  EXPECT_EQ(cart->loadRetries(), 0);
}

TEST_F(CartRefresh, AFailedLineReadAfterStaffNoticesIsShownOnceAndKeepsWhatIsShown) {
  QCoro::Task<> load = cart->load();
  test::takeResult(load);
  const int before = int(shown.size());
  core->staffNotices = {QStringLiteral("mark dropped")};
  int reads = 0;
  // Just the first read fails. A second one would succeed with an empty list, so a refresher that
  // tried again and published would be caught by the size check below.
  core->onCartLines = [&](const auto&) -> QList<CartLineView> {
    if (++reads == 1) throw KavroError::server(500, QStringLiteral("x"), QStringLiteral("down"));
    return {};
  };
  add();
  ASSERT_EQ(failures.size(), 1);
  EXPECT_EQ(failures.first().tag(), KavroError::Tag::server);
  EXPECT_EQ(int(shown.size()), before) << "nothing published from lines that may still carry dropped marks";
}

TEST_F(CartRefresh, AChangeShowsItsLinesTotalsAndWarnsOfDealNotices) {
  QCoro::Task<> load = cart->load();
  test::takeResult(load);
  core->dealNotices = {QStringLiteral("deal gone")};
  const CartChangeOutcome outcome = add();
  EXPECT_TRUE(outcome.succeeded);
  EXPECT_EQ(outcome.dealNotices, QStringList{QStringLiteral("deal gone")}) << "handed back as well as said";
  EXPECT_EQ(warnings, QStringList{QStringLiteral("deal gone")});
  EXPECT_EQ(cart->shown().totals.totalMinor(), 1400);
  // One change and no more: the load is not counted, and the cart already has a start stamp, so
  // its first line needs no meta write.
  EXPECT_EQ(cart->changeCount(), 1u);
}

TEST_F(CartRefresh, StaffNoticesMakeTheLinesReadAgain) {
  core->staffNotices = {QStringLiteral("mark dropped")};
  // The reply differs from what the core holds, and this handler leaves core->lines alone, so the
  // key shown at the end tells which of the two was used.
  core->onCartAdd = [](const auto&, const QString&, const QString&, qint64) { return QList<CartLineView>{line("stale")}; };
  core->lines = {line("fresh")};
  add();
  EXPECT_EQ(warnings, QStringList{QStringLiteral("mark dropped")});
  EXPECT_EQ(keys(cart->shown().lines), QStringList{QStringLiteral("fresh")});
}

TEST_F(CartRefresh, TotalsThatFailAfterAChangeAreZero) {
  // A first add with working totals puts 1400 on show, so the zero at the end proves that the old
  // figure was dropped, unlike after a failed load.
  add();
  core->onCartTotals = [](const auto&) -> CartTotals { throw KavroError::offline(QStringLiteral("down")); };
  add();
  EXPECT_EQ(cart->shown().totals, kZero);
}

TEST_F(CartRefresh, AFailedChangeEndsWithItsErrorAndShowsNothingNew) {
  core->onCartAdd = [](const auto&, const QString&, const QString&, qint64) -> QList<CartLineView> {
    throw KavroError::validation(QStringLiteral("item_id"), QStringLiteral("is not on the menu"));
  };
  const CartChangeOutcome outcome = add();
  EXPECT_FALSE(outcome.succeeded);
  ASSERT_EQ(failures.size(), 1);
  EXPECT_EQ(failures.first().tag(), KavroError::Tag::validation);
  EXPECT_TRUE(shown.isEmpty());
}

TEST_F(CartRefresh, ARemovalCarriesItsDealNoticesInsteadOfWarning) {
  core->lines = {line("a"), line("b")};
  QCoro::Task<> load = cart->load();
  test::takeResult(load);
  core->onCartRemove = [this](const auto&, const QString& key) {
    core->lines.removeIf([&](const CartLineView& l) { return l.lineKey() == key; });
    // Set inside the removal, after the load has taken its notices, so they can belong to this
    // change alone.
    core->dealNotices = {QStringLiteral("deal gone")};
    return core->lines;
  };
  QCoro::Task<CartChangeOutcome> removal = cart->remove(QStringLiteral("a"));
  const CartChangeOutcome outcome = test::takeResult(removal);
  EXPECT_TRUE(outcome.succeeded);
  EXPECT_EQ(outcome.dealNotices, QStringList{QStringLiteral("deal gone")});
  EXPECT_TRUE(warnings.isEmpty());
  // Hidden at once, then the core's lines.
  EXPECT_EQ(keys(shown.at(1).lines), QStringList{QStringLiteral("b")});
  EXPECT_EQ(keys(cart->shown().lines), QStringList{QStringLiteral("b")});
}

TEST_F(CartRefresh, AFailedRemovalShowsTheLineTheCoreStillHolds) {
  core->lines = {line("a"), line("b")};
  core->totals = CartTotals({.itemCount = 2, .subtotalMinor = 2800, .totalMinor = 2800});
  QCoro::Task<> load = cart->load();
  test::takeResult(load);
  // The handler throws without touching core->lines, so reading the lines again brings back a,
  // which the refresher had already hidden.
  core->onCartRemove = [](const auto&, const QString&) -> QList<CartLineView> {
    throw KavroError::transient(QStringLiteral("busy"));
  };
  QCoro::Task<CartChangeOutcome> removal = cart->remove(QStringLiteral("a"));
  EXPECT_FALSE(test::takeResult(removal).succeeded);
  EXPECT_EQ(failures.size(), 1);
  EXPECT_EQ(keys(cart->shown().lines), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  EXPECT_EQ(cart->shown().totals.totalMinor(), 2800);

  // Even when the lines cannot be read either, the hidden line comes back.
  core->onCartLines = [](const auto&) -> QList<CartLineView> { throw KavroError::offline(QStringLiteral("down")); };
  QCoro::Task<CartChangeOutcome> again = cart->remove(QStringLiteral("b"));
  test::takeResult(again);
  EXPECT_EQ(keys(cart->shown().lines), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(CartRefresh, TheMetaIsTidiedWhenTheCartEmptiesOrGetsItsFirstLine) {
  // The fake's meta starts with a stamp. It must be taken away here, or the first line would find
  // one in place and cause no write.
  core->meta = core->meta.withStartedAt(std::nullopt);
  QCoro::Task<> load = cart->load();
  test::takeResult(load);
  add();
  ASSERT_EQ(core->metaWrites.size(), 1);
  EXPECT_EQ(core->metaWrites.last().startedAt(), kNow);
  EXPECT_EQ(cart->shown().meta.startedAt(), kNow);

  core->onCartSetQty = [this](const auto&, const QString&, qint64) {
    core->lines.clear();
    return core->lines;
  };
  QCoro::Task<CartChangeOutcome> empty =
      cart->change([this] { return core->cartSetQty(std::nullopt, QStringLiteral("k0"), 0); });
  test::takeResult(empty);
  ASSERT_EQ(core->metaWrites.size(), 2);
  // Name, start stamp, draft and customer go; the guests stay.
  EXPECT_EQ(core->metaWrites.last(), CartMeta({.covers = 2}));
  EXPECT_EQ(cart->changeCount(), 4u);  // two changes, two meta changes
}

TEST_F(CartRefresh, NothingIsShownOnceTheCartStateIsDropped) {
  core->holdLines = true;
  QCoro::Task<> load = cart->load();
  // The load is suspended at its gate when its refresher is destroyed. Once released it has to run
  // to its end without publishing or reaching into the destroyed object.
  cart.reset();
  core->release();
  EXPECT_TRUE(load.isReady());
  EXPECT_TRUE(shown.isEmpty());
}

}  // namespace
}  // namespace kavro
