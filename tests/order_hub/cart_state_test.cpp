// The carts of the order hub: their life in the container, the removal toast and its mends, the
// settled order's completion, failed meta writes, and the cart lookups.
#include <gtest/gtest.h>

#include "app_core/ticks.h"
#include "order_hub/hub_core.h"
#include "order_hub/tickets_state.h"
#include "test_support/wire_of.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

using test::HubScope;

// Every line costs 1400, so the totals can be worked out from the number of lines. The name can be
// chosen because the removal toast quotes it.
CartLineView line(const QString& key, const QString& name = QStringLiteral("Latte")) {
  return CartLineView({.lineKey = key,
                       .itemId = QStringLiteral("latte"),
                       .name = name,
                       .qty = 1,
                       .lineTotalMinor = 1400,
                       .kind = QStringLiteral("item")});
}

// The two errors take different ways: an offline read counts in scope.probes, while a refusal
// shows as a danger toast.
const KavroError kOffline = KavroError::offline(QStringLiteral("no network"));
const KavroError kRefused = KavroError::validation(QStringLiteral("line"), QStringLiteral("line is fired"));
const std::optional<QString> kT1 = QStringLiteral("T1");

// A hub whose core holds one counter cart as plain data.
struct CartScope : HubScope {
  // Work the hub puts off, such as a new cart's load, waits for clock.flush(). This lets a test
  // look at the state before and after it.
  ScopedFakeClock clock;
  QList<CartLineView> lines{line(QStringLiteral("a")), line(QStringLiteral("b"), QStringLiteral("Tea"))};
  CartMeta meta{CartMeta::Fields{.name = QStringLiteral("Omar"),
                 .draftId = QStringLiteral("d-1"),
                 .startedAt = QStringLiteral("2026-12-14T10:00:00Z"),
                 .covers = 2}};
  QStringList dealNotices;
  QStringList completed;

  // Takes a ready-made core so that a test can pass a subclass and keep its own pointer to it. The
  // handlers capture `this`, so a scope must stay where it was built.
  explicit CartScope(std::shared_ptr<test::HubCore> over = std::make_shared<test::HubCore>())
      : HubScope(std::move(over)) {
    core->onCartLines = [this](const auto&) { return lines; };
    // Worked out from the lines at each call, so the two starting lines give 2800 and a removal
    // lowers the figure without further setup.
    core->onCartTotals = [this](const auto&) {
      return CartTotals({.itemCount = lines.size(),
                         .subtotalMinor = 1400 * lines.size(),
                         .totalMinor = 1400 * lines.size()});
    };
    core->onCartMeta = [this](const auto&) { return meta; };
    core->onCartSetMeta = [this](const auto&, const CartMeta& m) { meta = m; };
    core->onCartAppliedDeals = [](const auto&) { return QList<AppliedDealView>(); };
    core->onCartDealSuggestions = [](const auto&) { return QList<DealSuggestion>(); };
    core->onTakeDealNotices = [this](const auto&) { return std::exchange(dealNotices, {}); };
    core->onTakeStaffDrinkNotices = [](const auto&) { return QStringList(); };
    // Edits the scope's own list before answering, so the reply and any later read of the lines
    // agree.
    core->onCartRemove = [this](const auto&, const QString& key) {
      lines.removeIf([&](const CartLineView& l) { return l.lineKey() == key; });
      return lines;
    };
    core->onCompleteDraft = [this](const QString& id, const std::optional<QString>&) { completed << id; };
  }
  // Looked up again at each call because another sign-in builds the carts anew. A reference kept
  // across that would point at the earlier cart.
  CartNotifier& counter() { return container.notifier(cartProvider(CartPlace::counter())); }
  // The first read also creates the cart and schedules its load. That is why tests call this once,
  // ignore the result and then flush the clock.
  CartState counterState() { return container.read(cartProvider(CartPlace::counter())); }
};

TEST(Carts, ANewCartIsEmptyUntilItsLoadAndAFailedLoadStillMarksItLoaded) {
  CartScope scope;
  scope.core->onCartLines = [](const auto&) -> QList<CartLineView> { throw kOffline; };
  scope.core->onCartTotals = [](const auto&) -> CartTotals { throw kOffline; };
  scope.core->onCartMeta = [](const auto&) -> CartMeta { throw kOffline; };
  // Read before the flush, so the load has not run yet. This call is also what creates the cart.
  EXPECT_FALSE(scope.counterState().loaded);
  scope.clock.flush();
  const CartState state = scope.counterState();
  EXPECT_TRUE(state.loaded);
  EXPECT_TRUE(state.lines.isEmpty());
  // One probe for each failed read: lines, totals and meta. The applied deals and suggestions
  // still answer and add none.
  EXPECT_EQ(scope.probes, 3);
}

TEST(Carts, TheClearedTickAndAnotherSignInEmptyEveryCartAndLoadItAgain) {
  CartScope scope;
  scope.counterState();
  scope.clock.flush();
  EXPECT_EQ(scope.counterState().lines.size(), 2);
  // The hub is first set up with its starting session, so that the later ensureInit() with u-2
  // meets a different user.
  auto first = scope.hub().ensureInit();
  ASSERT_TRUE(first.isReady());

  // One line instead of two, so the size after the flush proves that the cart was read again and
  // not just put back.
  scope.lines = {line(QStringLiteral("c"))};
  scope.container.notifier(cartsClearedTickProvider).bump();
  EXPECT_TRUE(scope.counterState().lines.isEmpty()) << "emptied first";
  scope.clock.flush();
  EXPECT_EQ(scope.counterState().lines.size(), 1);

  // Kept for comparing addresses alone. After the second ensureInit() it must not be dereferenced,
  // since the cart has been replaced.
  CartNotifier* before = &scope.counter();
  scope.core->session = test::hubSession(QStringLiteral("u-2"));
  auto second = scope.hub().ensureInit();
  ASSERT_TRUE(second.isReady());
  EXPECT_NE(&scope.counter(), before) << "the counter cart was built anew";
  EXPECT_FALSE(scope.counterState().loaded);
  scope.clock.flush();
  EXPECT_TRUE(scope.counterState().loaded);
}

struct RemovalRow {
  const char* name;
  QStringList notices;
  bool refused;
  // Its presence also picks the branch of the test: with a message the removal went through and
  // icon, action and seconds are checked; without one those expectations are skipped, so the row's
  // 0 seconds is just a filler.
  std::optional<QString> message;  // none: only the refusal
  ChipTone tone;
  double seconds;
};

class CartRemoval : public ::testing::TestWithParam<RemovalRow> {};

TEST_P(CartRemoval, OneToastWithItsNoticesAndUndoOrOnlyTheRefusal) {
  const RemovalRow& row = GetParam();
  CartScope scope;
  scope.counterState();
  scope.clock.flush();
  // Set after the first load has run, because a load takes waiting notices itself and would leave
  // none for the removal.
  scope.dealNotices = row.notices;
  // Replaces the handler that edits the list, so the core keeps both lines and the refused row
  // must show two again.
  if (row.refused) scope.core->onCartRemove = [](const auto&, const QString&) -> QList<CartLineView> { throw kRefused; };
  // The toast names the line from the view handed in here, Tea, which matches line b in the core.
  // One of the two lines is left afterwards.
  auto removal = scope.counter().swipeRemove(line(QStringLiteral("b"), QStringLiteral("Tea")));
  ASSERT_TRUE(removal.isReady());
  const std::optional<ToastData> toast = scope.toast();
  ASSERT_TRUE(toast);
  // Ids count up from 1, so an id of 1 on the current toast means that no other was shown before
  // it. A separate toast for the notices would have raised it.
  EXPECT_EQ(toast->id, 1) << "one toast";
  EXPECT_EQ(toast->tone, row.tone);
  if (row.message) {
    EXPECT_EQ(toast->message, *row.message);
    EXPECT_EQ(toast->icon, QStringLiteral("trash"));
    EXPECT_EQ(toast->actionLabel, QStringLiteral("order.undo"));
    EXPECT_EQ(toast->seconds, row.seconds);
    EXPECT_EQ(scope.counterState().lines.size(), 1);
  } else {
    EXPECT_FALSE(toast->actionLabel) << "no undo for a removal that did not happen";
    EXPECT_EQ(scope.counterState().lines.size(), 2) << "the row comes back";
  }
}

// Notices are joined to the removal text with a middle dot, and they turn the tone from neutral to
// warning and the time from 4 to 6 seconds. The row names become part of the test names, so they
// must be unique and contain no spaces.
INSTANTIATE_TEST_SUITE_P(
    Carts, CartRemoval,
    ::testing::Values(
        RemovalRow{"Plain", {}, false, QStringLiteral("order.removed Tea"), ChipTone::neutral, 4},
        RemovalRow{"EndsTwoDeals",
                   {QStringLiteral("Meal deal ended"), QStringLiteral("2 for 1 ended")},
                   false,
                   QStringLiteral("order.removed Tea · Meal deal ended · 2 for 1 ended"),
                   ChipTone::warning,
                   6},
        RemovalRow{"Refused", {}, true, std::nullopt, ChipTone::danger, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Carts, ASettledOrderWhoseCompletionFailsIsCompletedAtTheNextDraftsRead) {
  CartScope scope;
  scope.counterState();
  scope.clock.flush();
  // Throws without recording, so `completed` stays empty until a later attempt gets through. The
  // settling itself still finishes, with a warning toast.
  scope.core->onCompleteDraft = [](const QString&, const std::optional<QString>&) { throw kOffline; };
  auto settled = scope.counter().onOrderSettled(QStringLiteral("d-1"));
  ASSERT_TRUE(settled.isReady());
  ASSERT_TRUE(scope.toast());
  EXPECT_EQ(scope.toast()->tone, ChipTone::warning);
  EXPECT_TRUE(scope.completed.isEmpty());

  scope.core->onCompleteDraft = [&](const QString& id, const std::optional<QString>&) { scope.completed << id; };
  // Reading the drafts is what sends the remembered completion again. The second loadDrafts()
  // below checks that d-1 is forgotten after it succeeded, or the list would hold it twice.
  auto drafts = scope.drafts().loadDrafts();
  ASSERT_TRUE(drafts.isReady());
  auto again = scope.drafts().loadDrafts();
  ASSERT_TRUE(again.isReady());
  EXPECT_EQ(scope.completed, QStringList{QStringLiteral("d-1")}) << "once it went through, not again";
}

TEST(Carts, ARefusedMetaWriteIsShownAndTheCoresMetaReadBack) {
  CartScope scope;
  scope.counterState();
  scope.clock.flush();
  // Refuses without storing, so the core's meta keeps Omar. The state must return to that name and
  // not stay on the one just typed.
  scope.core->onCartSetMeta = [](const auto&, const CartMeta&) { throw kRefused; };
  auto named = scope.counter().setName(QStringLiteral("  Lina "));
  ASSERT_TRUE(named.isReady());
  EXPECT_EQ(scope.counterState().meta.name(), QStringLiteral("Omar"));
  ASSERT_TRUE(scope.toast());
  EXPECT_EQ(scope.toast()->tone, ChipTone::danger);

  // The function returns the meta unchanged, yet a write is still tried: the false result can come
  // from nothing but the refusal.
  auto update = scope.counter().updateMeta([](const CartMeta& m) { return m; });
  ASSERT_TRUE(update.isReady());
  EXPECT_FALSE(test::takeResult(update)) << "the completion tells the write failed";
  scope.core->onCartSetMeta = [&](const auto&, const CartMeta& m) { scope.meta = m; };
  // Removing the customer must not take the name with it. The write goes through now, so
  // scope.meta holds what the cart really sent.
  auto cleared = scope.counter().setCustomer(std::nullopt);
  ASSERT_TRUE(cleared.isReady());
  EXPECT_EQ(scope.meta.name(), QStringLiteral("Omar")) << "no customer keeps the name";
}

TEST(Carts, AConfirmedClearThatFailsIsShownAndTheCartReadAgain) {
  CartScope scope;
  scope.counterState();
  scope.clock.flush();
  // Refuses and leaves the list alone, so reading again finds both lines still there.
  scope.core->onCartClear = [](const auto&) { throw kRefused; };
  auto cleared = scope.counter().clear();
  ASSERT_TRUE(cleared.isReady());
  ASSERT_TRUE(scope.toast());
  EXPECT_EQ(scope.toast()->tone, ChipTone::danger);
  EXPECT_EQ(scope.counterState().lines.size(), 2);

  scope.core->onCartClear = [&](const auto&) { scope.lines.clear(); };
  auto again = scope.counter().clear();
  ASSERT_TRUE(again.isReady());
  EXPECT_TRUE(scope.counterState().lines.isEmpty());
  // The id is still that of the refusal's toast: a clear that works shows no toast of its own.
  EXPECT_EQ(scope.toast()->id, 1) << "nothing more said";
}

TEST(Carts, LineChangesHandBackTheDealNoticesTheySaid) {
  CartScope scope;
  scope.counterState();
  scope.clock.flush();
  // This handler and the four after it return the lines unchanged, so the notices are the one
  // thing that sets a change apart from a plain refresh.
  scope.core->onCartAdd = [&](const auto&, const QString&, const QString&, qint64) { return scope.lines; };
  scope.core->onCartSetQty = [&](const auto&, const QString&, qint64) { return scope.lines; };
  scope.core->onCartRestoreRemoved = [&](const auto&) { return scope.lines; };
  scope.core->onCartApplyDeal = [&](const auto&, const QString&) { return scope.lines; };
  scope.core->onCartRemoveDeal = [&](const auto&, const QString&) { return scope.lines; };
  // Stored as functions because a change starts when it is called. Each must run after its round's
  // notices are in place.
  const std::vector<std::pair<const char*, std::function<QCoro::Task<QStringList>()>>> changes{
      {"add", [&] { return scope.counter().add(test::menuItem(QStringLiteral("latte"))); }},
      {"setQty", [&] { return scope.counter().setQty(QStringLiteral("a"), 3); }},
      {"undoRemove", [&] { return scope.counter().undoRemove(); }},
      {"applyDeal", [&] { return scope.counter().applyDeal(QStringLiteral("d1")); }},
      {"removeDeal", [&] { return scope.counter().removeDeal(QStringLiteral("d1")); }},
  };
  for (const auto& [name, run] : changes) {
    // Filled again in each round, since the change before has taken the notices and left the list
    // empty.
    scope.dealNotices = {QStringLiteral("Meal deal ended")};
    QCoro::Task<QStringList> change = run();
    ASSERT_TRUE(change.isReady()) << name;
    EXPECT_EQ(test::takeResult(change), QStringList{QStringLiteral("Meal deal ended")}) << name;
    ASSERT_TRUE(scope.toast()) << name;
    EXPECT_EQ(scope.toast()->message, QStringLiteral("Meal deal ended")) << name;
    EXPECT_EQ(scope.toast()->tone, ChipTone::warning) << name;
  }
}

// A core whose configured-line calls can be held open.
class ConfiguredCore : public test::HubCore {
 public:
  QStringList configured;
  // Runs through answer() under the method's name, the same string a test puts into `holding` or
  // `failing`. The item id is captured by value because the work may run after this call has
  // returned.
  QCoro::Task<QList<CartLineView>> cartAddConfigured(const std::optional<CartId>&, const QString& itemId,
                                                     const std::optional<QString>&, const QList<AddonSelection>&,
                                                     const QStringList&, qint64, const std::optional<QString>&) override {
    return answer<QList<CartLineView>>(QStringLiteral("cartAddConfigured"), [this, itemId] {
      // Recorded inside the answer, so a refused call leaves no entry. The empty list returned
      // next is not the cart's content: a cart that showed the reply instead of reading again
      // would end up with no lines.
      configured << QStringLiteral("add ") + itemId;
      return QList<CartLineView>();
    });
  }
  QCoro::Task<QList<CartLineView>> cartReplaceConfigured(const std::optional<CartId>&, const QString& lineKey,
                                                         const QString& itemId, const std::optional<QString>&,
                                                         const QList<AddonSelection>&, const QStringList&, qint64,
                                                         const std::optional<QString>&) override {
    return answer<QList<CartLineView>>(QStringLiteral("cartReplaceConfigured"), [this, lineKey, itemId] {
      configured << QStringLiteral("replace ") + lineKey + QLatin1Char(' ') + itemId;
      return QList<CartLineView>();
    });
  }
};

struct ConfiguredRow {
  const char* name;
  // Decides which core call is made: no key adds a line, a key replaces that line. `call` has to
  // name the matching method, or the hold and the failure would not take effect.
  std::optional<QString> replaceLineKey;
  bool refused;
  QString call;
  QStringList sent;  // what the core took
};

class CartConfigured : public ::testing::TestWithParam<ConfiguredRow> {};

TEST_P(CartConfigured, TheCoreCallThenTheCartReadAgain) {
  const ConfiguredRow& row = GetParam();
  // Kept under its own type, since the scope knows the core as a HubCore and `configured` exists
  // just in the subclass.
  auto core = std::make_shared<ConfiguredCore>();
  CartScope scope(core);
  CartNotifier& cart = scope.counter();
  scope.counterState();
  scope.clock.flush();
  if (row.refused) core->failing.emplace(row.call, kRefused);
  // Set before the call, so addConfigured() stops inside the core and leaves room for the load
  // below. A failure set above shows up when the call is released.
  core->holding.insert(row.call);
  QCoro::Task<bool> added = cart.addConfigured(QStringLiteral("latte"), std::nullopt, {}, {}, 1, std::nullopt,
                                               row.replaceLineKey);
  // A load while the core works on the line is not overtaken: the change counts only when its
  // refresh starts.
  scope.lines << line(QStringLiteral("c"));
  QCoro::Task<> load = cart.load();
  ASSERT_TRUE(load.isReady());
  EXPECT_EQ(cart.loadRetries(), 0);
  EXPECT_EQ(scope.counterState().lines.size(), 3);
  // Back to two lines before the release. The cart shows three at this point, so the 2 checked
  // further down can come only from a fresh read.
  scope.lines.removeLast();
  core->release(row.call);
  ASSERT_TRUE(added.isReady());
  EXPECT_EQ(test::takeResult(added), !row.refused);
  EXPECT_EQ(core->configured, row.sent);
  EXPECT_EQ(scope.counterState().lines.size(), 2) << "read again either way";
  const std::optional<ToastData> toast = scope.toast();
  // A change that works is silent here; a toast appears for the refusal alone.
  EXPECT_EQ(toast.has_value(), row.refused);
  if (toast) {
    EXPECT_EQ(toast->tone, ChipTone::danger);
  }
}

// The replace row expects the line key before the item: "replace ", then a, a space and latte. The
// refused row expects nothing sent, because its call fails before it is recorded.
INSTANTIATE_TEST_SUITE_P(
    Carts, CartConfigured,
    ::testing::Values(ConfiguredRow{"Add", std::nullopt, false, QStringLiteral("cartAddConfigured"), {QStringLiteral("add latte")}},
                      ConfiguredRow{"Replace", QStringLiteral("a"), false, QStringLiteral("cartReplaceConfigured"),
                                    {QStringLiteral("replace a latte")}},
                      ConfiguredRow{"Refused", std::nullopt, true, QStringLiteral("cartAddConfigured"), {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Carts, ARefusedComboIsSaidOnceAndTheCartReadAgain) {
  CartScope scope;
  scope.counterState();
  scope.clock.flush();
  QStringList sent;
  scope.core->onCartAddCombo = [&](const auto&, const QString& combo, const auto&, qint64, const auto&) {
    sent << QStringLiteral("add ") + combo;
    scope.lines << line(QStringLiteral("m"), QStringLiteral("Meal"));
    return scope.lines;
  };
  // The return type is spelled out because the body ends in a throw and would otherwise be deduced
  // as void. The call is noted before the throw, so `sent` contains the refused one as well.
  scope.core->onCartReplaceCombo = [&](const auto&, const QString& key, const QString& combo, const auto&, qint64,
                                       const auto&) -> QList<CartLineView> {
    sent << QStringLiteral("replace ") + key + QLatin1Char(' ') + combo;
    throw kRefused;
  };
  // Without a line key the combo is added and the cart grows from 2 lines to 3. The later call
  // passes m and so goes to the replace handler.
  auto saved = scope.counter().saveCombo(QStringLiteral("meal"), std::nullopt, {}, 1);
  ASSERT_TRUE(saved.isReady());
  EXPECT_TRUE(test::takeResult(saved));
  EXPECT_EQ(scope.counterState().lines.size(), 3);
  EXPECT_FALSE(scope.toast());

  scope.lines.removeLast();  // the core changed meanwhile; the refusal reads it again
  auto replaced = scope.counter().saveCombo(QStringLiteral("meal"), std::nullopt, {}, 1, QStringLiteral("m"));
  ASSERT_TRUE(replaced.isReady());
  EXPECT_FALSE(test::takeResult(replaced));
  EXPECT_EQ(sent, (QStringList{QStringLiteral("add meal"), QStringLiteral("replace m meal")}));
  EXPECT_EQ(scope.counterState().lines.size(), 2);
  ASSERT_TRUE(scope.toast());
  // An id of 1 shows two things: the successful save said nothing, and the refusal was said once.
  EXPECT_EQ(scope.toast()->id, 1);
  EXPECT_EQ(scope.toast()->tone, ChipTone::danger);
}

TEST(Carts, ARefusedDealIsSaidOnceAndTheCartReadFromTheCore) {
  CartScope scope;
  scope.counterState();
  scope.clock.flush();
  scope.core->onCartApplyDeal = [](const auto&, const QString&) -> QList<CartLineView> { throw kRefused; };
  scope.lines.removeLast();  // what the core holds now
  // The cart still shows two lines while the core holds one. The refusal makes it read the core,
  // which the later size of 1 confirms.
  auto apply = scope.counter().applyDeal(QStringLiteral("d1"));
  ASSERT_TRUE(apply.isReady());
  ASSERT_TRUE(scope.toast());
  EXPECT_EQ(scope.toast()->id, 1) << "one toast";
  EXPECT_EQ(scope.toast()->tone, ChipTone::danger);
  EXPECT_EQ(scope.counterState().lines.size(), 1) << "refreshed from the core's lines";

  scope.core->onCartRemoveDeal = [](const auto&, const QString&) -> QList<CartLineView> { throw kRefused; };
  // The core now has two lines while the cart shows one. A refused removeDeal() does not read
  // again, unlike a refused applyDeal(), so the shown size stays 1.
  scope.lines << line(QStringLiteral("z"));
  auto remove = scope.counter().removeDeal(QStringLiteral("d1"));
  ASSERT_TRUE(remove.isReady());
  EXPECT_EQ(scope.toast()->id, 2);
  EXPECT_EQ(scope.counterState().lines.size(), 1) << "a refused removal leaves the cart as shown";
}

TEST(Carts, TheBillSoFarIsReadPerRoundAndNoneWhenItFails) {
  CartScope scope;
  QList<std::pair<std::optional<QString>, qint64>> asked;
  scope.core->onCartBillSoFarMinor = [&](const std::optional<CartId>& idSent, qint64 bill) -> qint64 {
    const std::optional<QString> id = test::wireOf(idSent);
    asked << std::pair(id, bill);
    // A negative bill is this fake's way to ask for a failure. The question is noted first, so a
    // failed read counts in `asked` too.
    if (bill < 0) throw kOffline;
    return bill + 700;
  };
  // The first read starts the provider, the flush lets its work run and the second read fetches
  // the result. A failed read still has a value, an empty one.
  auto figure = [&](const BillSoFarKey& key) {
    scope.container.read(billSoFarProvider(key));
    scope.clock.flush();
    const AsyncValue<std::optional<qint64>> value = scope.container.read(billSoFarProvider(key));
    EXPECT_TRUE(value.hasValue());
    return value.hasValue() ? value.value() : std::nullopt;
  };
  EXPECT_EQ(figure({test::placeOf(kT1), 2800, 700}), 3500);
  // The same key is answered from the provider without asking the core. Of the four calls here
  // only three reach it, which the size of `asked` checks below.
  EXPECT_EQ(figure({test::placeOf(kT1), 2800, 700}), 3500);
  EXPECT_EQ(figure({test::placeOf(kT1), 2800, 1400}), 3500) << "a new round reads again";
  EXPECT_EQ(figure({test::placeOf(kT1), -1, 0}), std::nullopt);
  EXPECT_EQ(asked.size(), 3);
  EXPECT_EQ(asked.first(), std::pair(kT1, qint64(2800)));
  EXPECT_EQ(scope.probes, 1) << "a failed read goes to the connectivity refresher";
}

// ---- the footer's figures -------------------------------------------------------------------------

struct DiscountRow {
  const char* name;
  qint64 discount;
  // No view means that the core's read throws. That differs from a row whose discount is 0, where
  // the core is not asked at all.
  std::optional<CartDiscountView> view;
  std::optional<QString> expected;
};

class CartDiscountShort : public ::testing::TestWithParam<DiscountRow> {};

// The amount is the same 500 for all kinds and turns up in none of the expected texts, so a label
// made from it would fail its row.
CartDiscountView discountOf(const char* kind, std::optional<QString> preset, std::optional<qint64> bps) {
  return CartDiscountView({.kind = QString::fromLatin1(kind),
                           .presetId = std::move(preset),
                           .amountMinor = 500,
                           .percentBps = bps});
}

TEST_P(CartDiscountShort, TextPerKind) {
  const DiscountRow& row = GetParam();
  CartScope scope;
  int reads = 0;
  scope.core->onCartDiscount = [&](const auto&) -> CartDiscountView {
    ++reads;
    if (!row.view) throw kOffline;
    return *row.view;
  };
  // The preset's value is a fraction: 0.2 is expected as "Staff 20%". With p1 as the sole preset,
  // a discount that refers to p9 finds nothing.
  scope.core->onListDiscounts = [] {
    return QList<DiscountView>{DiscountView({.id = QStringLiteral("p1"),
                                             .name = QStringLiteral("Staff"),
                                             .kind = QStringLiteral("percentage"),
                                             .value = 0.2,
                                             .active = true})};
  };
  // The handle is kept so that the read before the flush and the one after it reach the same
  // provider entry.
  auto handle = cartDiscountShortProvider({CartPlace::counter(), row.discount});
  scope.container.read(handle);
  scope.clock.flush();
  const AsyncValue<std::optional<QString>> value = scope.container.read(handle);
  ASSERT_TRUE(value.hasValue());
  EXPECT_EQ(value.value(), row.expected);
  // Without a discount the core is not asked. Otherwise one read is enough, also when it fails.
  EXPECT_EQ(reads, row.discount > 0 ? 1 : 0);
}

// Basis points become a percentage with at most one decimal: 1250 gives 12.5%, 1000 gives 10%
// without a trailing zero, and 5005, which is 50.05, is rounded up to 50.1%. NoDiscount carries a
// percent view on purpose, so its empty result is down to the amount of 0.
INSTANTIATE_TEST_SUITE_P(
    Carts, CartDiscountShort,
    ::testing::Values(DiscountRow{"NoDiscount", 0, discountOf("manual_percent", std::nullopt, 1250), std::nullopt},
                      DiscountRow{"Percent", 300, discountOf("manual_percent", std::nullopt, 1250), QStringLiteral("12.5%")},
                      DiscountRow{"PercentWhole", 300, discountOf("manual_percent", std::nullopt, 1000), QStringLiteral("10%")},
                      DiscountRow{"PercentHalf", 300, discountOf("manual_percent", std::nullopt, 5005), QStringLiteral("50.1%")},
                      DiscountRow{"Amount", 300, discountOf("manual_amount", std::nullopt, std::nullopt), std::nullopt},
                      DiscountRow{"Preset", 300, discountOf("preset", QStringLiteral("p1"), std::nullopt),
                                  QStringLiteral("Staff 20%")},
                      DiscountRow{"PresetGone", 300, discountOf("preset", QStringLiteral("p9"), std::nullopt), std::nullopt},
                      DiscountRow{"ReadFails", 300, std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- lookups ---------------------------------------------------------------------------------------

struct GuestsRow {
  const char* name;
  std::optional<QString> tableId;
  // The sources stand in the order in which they are tried: ticket, table, pending covers, then
  // the cart's meta.
  std::optional<qint32> ticketGuests, tableCovers;
  std::optional<int> pending;
  std::optional<qint32> metaCovers;
  std::optional<int> expected;
};

class CartGuests : public ::testing::TestWithParam<GuestsRow> {};

TEST_P(CartGuests, FirstSourceOfAtLeastOne) {
  const GuestsRow& row = GetParam();
  TicketsState tickets;
  tickets.openTickets = {test::ticket(QStringLiteral("t1"), QStringLiteral("open"), row.tableId, row.ticketGuests)};
  FloorState floor;
  floor.floorLayout = FloorLayoutView({}, {test::floorTable(QStringLiteral("T1"), QStringLiteral("1"), row.tableCovers)});
  // Inserted only when the row has a value, so "no entry" and "an entry of 0" stay separate cases.
  if (row.pending) floor.pendingCovers.insert(TableId(QStringLiteral("T1")), *row.pending);
  CartState cart;
  cart.place = test::placeOf(row.tableId);
  cart.meta = CartMeta({.covers = row.metaCovers});
  EXPECT_EQ(cartGuests(tickets, floor, cart), row.expected);
}

// A source that is missing or 0 passes the question on: ticket 0 and table 4 give 4, and a pending
// 0 with meta 6 gives 6. When the last one is 0 too, there is no figure. A counter cart gets none
// even with 6 in its meta.
INSTANTIATE_TEST_SUITE_P(Carts, CartGuests,
                         ::testing::Values(GuestsRow{"Ticket", kT1, 3, 4, 5, 6, 3},
                                           GuestsRow{"ZeroTicketThenTable", kT1, 0, 4, 5, 6, 4},
                                           GuestsRow{"ZeroTableThenPending", kT1, std::nullopt, 0, 5, 6, 5},
                                           GuestsRow{"ZeroPendingThenMeta", kT1, std::nullopt, std::nullopt, 0, 6, 6},
                                           GuestsRow{"OnlyZero", kT1, std::nullopt, std::nullopt, std::nullopt, 0,
                                                     std::nullopt},
                                           GuestsRow{"CounterIgnoresMeta", std::nullopt, std::nullopt, 4, 5, 6,
                                                     std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Carts, TheTicketTheTableAndTheNameOfACart) {
  TicketsState tickets;
  // Two open tickets on one table: without an active ticket the cart takes the first in the list,
  // t1, and the active id then picks t2.
  tickets.openTickets = {test::ticket(QStringLiteral("t1"), QStringLiteral("open"), kT1),
                       test::ticket(QStringLiteral("t2"), QStringLiteral("open"), kT1)};
  FloorState floor;
  floor.floorLayout = FloorLayoutView({}, {test::floorTable(QStringLiteral("T1"), QStringLiteral("Window"))});
  CartState table;
  table.place = test::placeOf(kT1);
  EXPECT_EQ(cartTicket(tickets, table)->id(), TicketId(QStringLiteral("t1")));
  table.activeTicketId = TicketId(QStringLiteral("t2"));
  EXPECT_EQ(cartTicket(tickets, table)->id(), TicketId(QStringLiteral("t2")));
  EXPECT_EQ(cartTableLabel(floor, table), QStringLiteral("Window"));
  // A default cart has no table, so neither a ticket nor a label is found although the table above
  // has both.
  CartState counter;
  EXPECT_FALSE(cartTicket(tickets, counter));
  EXPECT_FALSE(cartTableLabel(floor, counter));

  // A name that reads as a time of day, with or without spaces around it, is not given out as the
  // cart's name.
  for (const char* clock : {"9:05", " 12:30 "}) {
    counter.meta = cartMetaWith(counter.meta, {.name = QString::fromLatin1(clock)});
    EXPECT_FALSE(counter.name()) << clock;
    EXPECT_TRUE(OrderNotifier::looksLikeTimeLabel(QString::fromLatin1(clock)));
  }
  // Near misses stay ordinary names: 123:45 has three digits before the colon and 9:5 has just one
  // after it.
  for (const char* name : {"123:45", "9:5", "Omar"}) {
    counter.meta = cartMetaWith(counter.meta, {.name = QString::fromLatin1(name)});
    EXPECT_EQ(counter.name(), QString::fromLatin1(name));
  }
}

}  // namespace
}  // namespace kavro
