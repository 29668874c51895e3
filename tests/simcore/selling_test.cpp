// simcore's catalogue and carts through the real entry points: the demo menu, pricing with tax,
// service charge and deals, removal with undo, order details and notes, and the refusals.
#include <gtest/gtest.h>

#include <limits>

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include "core_bridge/generated/api/cart.h"
#include "core_bridge/generated/api/catalog.h"
#include "core_bridge/generated/api/types.h"
#include "simcore/session_core.h"
#include "simcore/test_control.h"
#include "simcore_fixture.h"

namespace kavro {
namespace {

using Lines = QList<CartLineView>;
// An empty cart id means the counter's cart, which the helpers below use by default. A set id
// names a table's cart, and of the two only the table's bears the service charge.
const std::optional<CartId> kCounter;
const std::optional<CartId> kTable = CartId(QStringLiteral("tb-1"));
// The expected sums rest on the demo prices in hundredths of a riyal: croissant 900, karak 700,
// water 300. A change to the seeded menu changes the totals here.
const QString kCroissant = QStringLiteral("it-croissant");
const QString kKarak = QStringLiteral("it-karak");
const QString kWater = QStringLiteral("it-water");
const QString kTwoCroissants = QStringLiteral("deal-2-croissants");
const QString kBakery = QStringLiteral("deal-bakery-10");

// Each test starts signed in with PIN 1111 and reaches the core through two wrappers: settled
// gives a call's value where success is expected, and failure gives its KavroError where a refusal
// is.
class SimcoreSelling : public test::SimcoreFixture {
 protected:
  void SetUp() override {
    // Overriding SetUp replaces the base's, so it has to be called by hand, and before the
    // sign-in, which already uses the fixture's core.
    SimcoreFixture::SetUp();
    signIn("1111");
  }
  void TearDown() override {
    simcore::TestControl::reset();
    // The catalogue test ends with the world still offline. Clearing the flag here, which also
    // runs after a failed ASSERT, keeps it from reaching the next test.
    simcore::World::setOffline(false);
  }

  static LoginRequest byPin(const char* pin) {
    return LoginRequest({.mode = LoginMode::pin, .pin = QString::fromLatin1(pin)});
  }
  void signIn(const char* pin) { settled(core->signIn(byPin(pin))); }
  // Rates are fractions, so 0.15 is 15 %. The service rate falls back to 0, so a test that leaves
  // it out also clears any charge on table carts.
  void setBranch(bool inclusive, double taxRate, double serviceRate = 0) {
    // The row is written straight to the database, past any check in the core, which is how the
    // out-of-range test can plant a bad rate. The next pricing call already works with the new
    // values. There is no WHERE, so every branch row changes.
    SQLite::Statement q(site->store().db(), "UPDATE branch SET tax_inclusive = ?, tax_rate = ?, service_charge_rate = ?");
    q.bind(1, inclusive ? 1 : 0);
    q.bind(2, taxRate);
    q.bind(3, serviceRate);
    q.exec();
  }
  Lines add(const QString& itemId, const std::optional<CartId>& cart = kCounter) {
    // The name and price sent along are not what the line takes.
    return settled(core->cartAdd(cart, itemId, QStringLiteral("ignored"), 1));
  }
  CartTotals totals(const std::optional<CartId>& cart = kCounter) { return settled(core->cartTotals(cart)); }
  // Line keys come from the core, so tests look them up by item id and get the first line that
  // matches. With no match the test is marked failed but runs on with an empty key.
  QString keyOf(const QString& itemId, const std::optional<CartId>& cart = kCounter) {
    for (const CartLineView& line : settled(core->cartLines(cart)))
      if (line.itemId() == itemId) return line.lineKey();
    ADD_FAILURE() << "no line of " << itemId.toStdString();
    return {};
  }
  // Turns lines into short strings in cart order, such as it-croissantx2 for two croissants, so
  // one comparison covers items, quantities and order.
  static QStringList itemsOf(const Lines& lines) {
    QStringList out;
    for (const CartLineView& line : lines) out << line.itemId() + QLatin1Char('x') + QString::number(line.qty());
    return out;
  }
};

TEST_F(SimcoreSelling, TheDemoMenu) {
  const QList<CategoryView> categories = settled(core->listCategories());
  ASSERT_EQ(categories.size(), 6);
  EXPECT_EQ(categories.first().id(), QStringLiteral("cat-coffee"));
  EXPECT_TRUE(categories.first().visible());

  const QList<MenuItemView> items = settled(core->listMenuItems());
  // An unknown id is recorded as a failure, and the first item is returned only so that there is a
  // value to return. That fallback needs a menu that is not empty.
  const auto find = [&](const char* id) {
    for (const MenuItemView& item : items)
      if (item.id() == QLatin1String(id)) return item;
    ADD_FAILURE() << id;
    return items.first();
  };
  const MenuItemView latte = find("it-latte");
  EXPECT_EQ(latte.sizes().size(), 3);
  EXPECT_EQ(latte.defaultMilkId(), QStringLiteral("ad-milk-full"));
  EXPECT_TRUE(latte.addonIds().contains(QStringLiteral("ad-milk-oat")));
  // This has to be an ASSERT: the next lines call first(), which must not run on an empty list.
  ASSERT_FALSE(latte.addonSlots().isEmpty());
  EXPECT_EQ(latte.addonSlots().first().addonType(), QStringLiteral("milk"));
  EXPECT_TRUE(latte.addonSlots().first().required());
  EXPECT_EQ(latte.recipeSteps().size(), 3);
  EXPECT_EQ(latte.kind(), QStringLiteral("item"));
  // A meal is offered as a combo.
  EXPECT_EQ(find("it-breakfast-meal").kind(), QStringLiteral("combo"));
  EXPECT_EQ(find("it-coffee-croissant").kind(), QStringLiteral("combo"));

  // Some items have pictures, copied into the media folder beside the database when it was seeded.
  ASSERT_TRUE(latte.imagePath().has_value());
  EXPECT_EQ(*latte.imagePath(), QDir(dir.path()).filePath(QStringLiteral("media/latte.png")));
  // QImage is null when a file is missing or cannot be decoded, so this proves that a readable
  // picture lies at the path and not just that the path is well formed.
  EXPECT_FALSE(QImage(*latte.imagePath()).isNull());
  EXPECT_EQ(find("it-espresso").imagePath(), std::nullopt);
  // The latte's milk step carries an animation of its own in the same folder.
  ASSERT_EQ(latte.recipeSteps().size(), 3);
  const std::optional<QString> steam = latte.recipeSteps()[1].animationPath();
  ASSERT_TRUE(steam.has_value());
  // The picture's path is compared whole, but this one is resolved against the fixture's folder,
  // so a relative animation path passes too.
  EXPECT_TRUE(QFileInfo(QDir(dir.path()), *steam).isFile()) << steam->toStdString();
  EXPECT_EQ(latte.recipeSteps()[0].animationPath(), std::nullopt);

  EXPECT_EQ(core->categoryStyle(QStringLiteral("Coffee"), false).color(), QStringLiteral("#8B5E3C"));
  // No exact colour is fixed for this name. The test asks only that both values of the flag give
  // the same colour and that it is written with a leading #.
  const QString other = core->categoryStyle(QStringLiteral("Latte"), true).color();
  EXPECT_EQ(other, core->categoryStyle(QStringLiteral("Latte"), false).color());
  EXPECT_TRUE(other.startsWith(QLatin1Char('#')));
}

TEST_F(SimcoreSelling, RefreshingTheCatalogueTellsItsWatchers) {
  // The watcher has to exist before the refresh to hear it. The comparison is exact: one
  // announcement, naming the catalogue alone.
  test::TableChanges changes;
  settled(core->refreshCatalog());
  EXPECT_EQ(changes.seen(), (QList<QStringList>{{QStringLiteral("catalog")}}));

  simcore::World::setOffline(true);
  EXPECT_EQ(failure(core->refreshCatalog()).tag(), KavroError::Tag::offline);
  // The world is still offline from here on, yet signing out works, and the listings then report
  // the missing session rather than the missing connection.
  settled(core->logout(false));
  EXPECT_EQ(failure(core->listMenuItems()).tag(), KavroError::Tag::unauthenticated);
  EXPECT_EQ(failure(core->listCategories()).tag(), KavroError::Tag::unauthenticated);
}

// One row of the pricing table: the branch's tax set-up, the cart, the items added in order, and
// the totals that must come out.
struct PricingCase {
  const char* name;
  bool inclusive;
  double taxRate;
  double serviceRate;
  std::optional<CartId> cart;
  QStringList adds;
  qint64 qtyOfFirst;  // the first line's quantity set afterwards; 0 leaves it
  CartTotals expected;
};

// SimcoreSelling already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class SimcorePricing : public SimcoreSelling, public ::testing::WithParamInterface<PricingCase> {};

// Sets the branch, fills the cart, changes the first line if asked, then compares the totals as a
// whole rather than field by field.
TEST_P(SimcorePricing, Totals) {
  const PricingCase& c = GetParam();
  setBranch(c.inclusive, c.taxRate, c.serviceRate);
  for (const QString& item : c.adds) add(item, c.cart);
  // The quantity is set, not added. In QuantityChange two karaks become 3, so with one water there
  // are 4 items: 3 × 700 + 300 = 2400, plus 15 % tax of 360, makes 2760. Zero can mean "leave it"
  // here because cartSetQty with 0 would take the line out.
  if (c.qtyOfFirst > 0) settled(core->cartSetQty(c.cart, keyOf(c.adds.first(), c.cart), c.qtyOfFirst));
  EXPECT_EQ(totals(c.cart), c.expected);
}

// Inclusive tax is the part already inside the price, price × rate / (1 + rate), and leaves the
// total alone, while exclusive tax is added on top. In TableServiceCharge the charge is 10 % of
// 700 = 70 and the tax stays 91, so it is not taken on the charge, and the total is 770.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimcorePricing,
    ::testing::Values(
        // 700 × 15/115 = 91.30
        PricingCase{"InclusiveTax",
                    true,
                    0.15,
                    0,
                    kCounter,
                    {kKarak},
                    0,
                    CartTotals({.itemCount = 1, .subtotalMinor = 700, .taxMinor = 91, .totalMinor = 700})},
        PricingCase{"ExclusiveTax",
                    false,
                    0.15,
                    0,
                    kCounter,
                    {kKarak},
                    0,
                    CartTotals({.itemCount = 1, .subtotalMinor = 700, .taxMinor = 105, .totalMinor = 805})},
        // 900 × 0.125 = 112.5: a half rounds away from zero.
        PricingCase{"ExclusiveHalfRoundsUp",
                    false,
                    0.125,
                    0,
                    kCounter,
                    {kCroissant},
                    0,
                    CartTotals({.itemCount = 1, .subtotalMinor = 900, .taxMinor = 113, .totalMinor = 1013})},
        // 700 × 12.5/112.5 = 77.78
        PricingCase{"InclusiveRounds",
                    true,
                    0.125,
                    0,
                    kCounter,
                    {kKarak},
                    0,
                    CartTotals({.itemCount = 1, .subtotalMinor = 700, .taxMinor = 78, .totalMinor = 700})},
        // The same plain item again adds to its line; then the line is set to 3.
        PricingCase{"QuantityChange",
                    false,
                    0.15,
                    0,
                    kCounter,
                    {kKarak, kWater, kKarak},
                    3,
                    CartTotals({.itemCount = 4, .subtotalMinor = 2400, .taxMinor = 360, .totalMinor = 2760})},
        PricingCase{"TableServiceCharge",
                    true,
                    0.15,
                    0.10,
                    kTable,
                    {kKarak},
                    0,
                    CartTotals({.itemCount = 1,
                                .subtotalMinor = 700,
                                .taxMinor = 91,
                                .serviceChargeMinor = 70,
                                .totalMinor = 770})},
        PricingCase{"NoServiceChargeAtTheCounter",
                    true,
                    0.15,
                    0.10,
                    kCounter,
                    {kKarak},
                    0,
                    CartTotals({.itemCount = 1, .subtotalMinor = 700, .taxMinor = 91, .totalMinor = 700})},
        PricingCase{"EmptyCart", true, 0.15, 0, kCounter, {}, 0, CartTotals({})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimcoreSelling, ADealIsSuggestedAppliedAndDroppedWithANotice) {
  setBranch(true, 0.15);
  add(kCroissant);
  // One croissant is not enough for the deal, so nothing is suggested until the second is added.
  EXPECT_TRUE(core->cartDealSuggestions(kCounter).isEmpty());
  add(kCroissant);
  const QList<DealSuggestion> suggestions = core->cartDealSuggestions(kCounter);
  ASSERT_EQ(suggestions.size(), 1);
  EXPECT_EQ(suggestions.first().dealId(), kTwoCroissants);
  EXPECT_EQ(suggestions.first().savingMinor(), 300);  // two at 900 for 1500
  EXPECT_EQ(suggestions.first().count(), 1);

  const Lines lines = settled(core->cartApplyDeal(kCounter, kTwoCroissants));
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(lines.first().dealCutMinor(), 300);
  EXPECT_EQ(lines.first().dealLabel(), QStringLiteral("2 croissants for SAR 15"));
  // The line total stays at the full 2 × 900. The cut is kept beside it and comes off only in the
  // cart's totals.
  EXPECT_EQ(lines.first().lineTotalMinor(), 1800);
  EXPECT_TRUE(core->cartDealSuggestions(kCounter).isEmpty());
  const QList<AppliedDealView> applied = core->cartAppliedDeals(kCounter);
  ASSERT_EQ(applied.size(), 1);
  EXPECT_EQ(applied.first().discountMinor(), 300);
  // 1500 × 15/115 = 195.65
  EXPECT_EQ(totals(), CartTotals({.itemCount = 2,
                                  .subtotalMinor = 1800,
                                  .discountMinor = 300,
                                  .taxMinor = 196,
                                  .totalMinor = 1500}));
  // Both croissants are already in the deal, so a second use finds none free. The refusal leaves
  // no notice behind.
  EXPECT_EQ(failure(core->cartApplyDeal(kCounter, kTwoCroissants)).tag(), KavroError::Tag::validation);
  EXPECT_TRUE(settled(core->takeDealNotices(kCounter)).isEmpty());

  // Down to one croissant: the deal no longer applies and says so once.
  const Lines after = settled(core->cartSetQty(kCounter, lines.first().lineKey(), 1));
  EXPECT_EQ(after.first().dealCutMinor(), 0);
  EXPECT_EQ(after.first().dealLabel(), std::nullopt);
  EXPECT_TRUE(core->cartAppliedDeals(kCounter).isEmpty());
  // With the deal gone the full price is taxed again: 900 × 15/115 = 117.39, rounded to 117.
  EXPECT_EQ(totals(), CartTotals({.itemCount = 1, .subtotalMinor = 900, .taxMinor = 117, .totalMinor = 900}));
  EXPECT_EQ(settled(core->takeDealNotices(kCounter)),
            QStringList{QStringLiteral("2 croissants for SAR 15 no longer applies to this order.")});
  // Taking the notices also empties them, so a second call finds nothing.
  EXPECT_TRUE(settled(core->takeDealNotices(kCounter)).isEmpty());
}

TEST_F(SimcoreSelling, DealsShareNoUnitAndSplitTheirCutByValue) {
  // Without tax or service charge the total is simply subtotal less discount: 3900 − 300 = 3600.
  setBranch(false, 0);
  add(kCroissant);
  add(QStringLiteral("it-date-muffin"));
  add(QStringLiteral("it-brownie"));
  add(kCroissant);
  // Both deals qualify on their own; once the bakery deal takes three items, one croissant is left.
  EXPECT_EQ(core->cartDealSuggestions(kCounter).size(), 2);
  const Lines lines = settled(core->cartApplyDeal(kCounter, kBakery));
  EXPECT_TRUE(core->cartDealSuggestions(kCounter).isEmpty());
  EXPECT_EQ(failure(core->cartApplyDeal(kCounter, kTwoCroissants)).tag(), KavroError::Tag::validation);
  // 10% of the three dearest: brownie 1100, muffin 1000, one croissant 900.
  qint64 cuts = 0;
  // Only the sum of the cuts is checked, 10 % of 3000. How much each line bears is not pinned
  // here.
  for (const CartLineView& line : lines) cuts += line.dealCutMinor();
  EXPECT_EQ(cuts, 300);
  EXPECT_EQ(totals(),
            CartTotals({.itemCount = 4, .subtotalMinor = 3900, .discountMinor = 300, .totalMinor = 3600}));

  const Lines removed = settled(core->cartRemoveDeal(kCounter, kBakery));
  for (const CartLineView& line : removed) EXPECT_EQ(line.dealCutMinor(), 0);
  EXPECT_EQ(totals().discountMinor(), 0);
  // The deal is already off the cart, so removing it again is refused rather than passed over, as
  // is applying a deal id that does not exist.
  EXPECT_EQ(failure(core->cartRemoveDeal(kCounter, kBakery)).tag(), KavroError::Tag::validation);
  EXPECT_EQ(failure(core->cartApplyDeal(kCounter, QStringLiteral("deal-none"))).tag(), KavroError::Tag::validation);
}

TEST_F(SimcoreSelling, RemovalIsUndoneWithTheDealItDropped) {
  add(kKarak);
  add(kCroissant);
  add(kCroissant);
  settled(core->cartApplyDeal(kCounter, kTwoCroissants));

  // Removal takes the whole line, both croissants, and the deal goes with it because nothing is
  // left to carry it.
  const Lines left = settled(core->cartRemove(kCounter, keyOf(kCroissant)));
  EXPECT_EQ(itemsOf(left), QStringList{QStringLiteral("it-karakx1")});
  EXPECT_TRUE(core->cartAppliedDeals(kCounter).isEmpty());
  EXPECT_EQ(settled(core->takeDealNotices(kCounter)).size(), 1);

  const Lines back = settled(core->cartRestoreRemoved(kCounter));
  EXPECT_EQ(itemsOf(back), (QStringList{QStringLiteral("it-karakx1"), QStringLiteral("it-croissantx2")}));
  EXPECT_EQ(core->cartAppliedDeals(kCounter).size(), 1);
  // The undo brought back the line, its quantity and its deal, and that used it up: one removal
  // can be restored once.
  EXPECT_EQ(failure(core->cartRestoreRemoved(kCounter)).tag(), KavroError::Tag::validation);

  settled(core->cartClear(kCounter));
  EXPECT_TRUE(settled(core->cartLines(kCounter)).isEmpty());
  EXPECT_TRUE(core->cartAppliedDeals(kCounter).isEmpty());
  EXPECT_EQ(totals(), CartTotals({}));
}

TEST_F(SimcoreSelling, CartsAreApartAndPersist) {
  add(kKarak);
  add(kWater, kTable);
  EXPECT_EQ(itemsOf(settled(core->cartLines(kCounter))), QStringList{QStringLiteral("it-karakx1")});
  EXPECT_EQ(itemsOf(settled(core->cartLines(kTable))), QStringList{QStringLiteral("it-waterx1")});
  const CartLineView line = settled(core->cartLines(kCounter)).first();
  // The helper sent "ignored" and a price of 1, so the name and the 700 show that the line takes
  // both from the catalogue.
  EXPECT_EQ(line.name(), QStringLiteral("Karak tea"));
  EXPECT_EQ(line.lineTotalMinor(), 700);

  // Another instance on the same database sees the same carts.
  std::shared_ptr<KavroBridge> second = settled(KavroBridgeImpl::newInstance(bridge, configFor(dbPath())));
  // The second instance signs in for itself, with another PIN, before it reads. The cart belongs
  // to the table and not to the person who filled it.
  settled(second->signIn(byPin("2222")));
  EXPECT_EQ(itemsOf(settled(second->cartLines(kTable))), QStringList{QStringLiteral("it-waterx1")});
}

TEST_F(SimcoreSelling, MetaNoteAndBillSoFar) {
  const CartMeta blank = settled(core->cartMeta(kTable));
  EXPECT_EQ(blank, CartMeta({}));
  // Each with... call returns a changed copy, so blank stays empty and meta can be varied below
  // without building it again.
  const CartMeta meta = blank.withName(QStringLiteral("Omar"))
                            .withStartedAt(QStringLiteral("2026-12-14T10:00:00Z"))
                            .withTableLabel(QStringLiteral("T1"))
                            .withCovers(3)
                            .withCustomerId(QStringLiteral("cu-1"));
  const KavroError unknown = failure(core->cartSetMeta(kTable, meta));
  ASSERT_EQ(unknown.tag(), KavroError::Tag::validation);
  EXPECT_EQ(unknown.asValidation()->field, QStringLiteral("customer_id"));
  // The unknown customer is taken out first, so the bare time of day is the only thing left to
  // refuse.
  EXPECT_EQ(failure(core->cartSetMeta(kTable, meta.withCustomerId(std::nullopt).withStartedAt(QStringLiteral("10:00"))))
                .tag(),
            KavroError::Tag::validation);
  settled(core->cartSetMeta(kTable, meta.withCustomerId(std::nullopt)));
  EXPECT_EQ(settled(core->cartMeta(kTable)), meta.withCustomerId(std::nullopt));

  // Spaces around a note are trimmed, and a note of spaces alone is stored as no note.
  settled(core->cartSetNote(kCounter, QStringLiteral("  no rush  ")));
  EXPECT_EQ(settled(core->cartNote(kCounter)), QStringLiteral("no rush"));
  settled(core->cartSetNote(kCounter, QStringLiteral("   ")));
  EXPECT_EQ(settled(core->cartNote(kCounter)), std::nullopt);

  setBranch(true, 0.15);
  add(kKarak, kTable);
  // The amount passed in is added to the cart's own total: 5000 + 700. Tax is inclusive and the
  // service rate is 0, so neither adds anything.
  EXPECT_EQ(settled(core->cartBillSoFarMinor(kTable, 5000)), 5700);
  EXPECT_EQ(failure(core->cartBillSoFarMinor(kTable, -1)).tag(), KavroError::Tag::validation);
}

TEST_F(SimcoreSelling, WritesAnnounceCartsOnlyOnceCommitted) {
  test::TableChanges changes;
  add(kKarak);
  EXPECT_EQ(failure(core->cartSetQty(kCounter, QStringLiteral("ln-missing"), 2)).tag(), KavroError::Tag::validation);
  // One entry for two calls: the add was announced, while the refused quantity change wrote
  // nothing and stayed silent.
  EXPECT_EQ(changes.seen(), (QList<QStringList>{{QStringLiteral("carts")}}));
}

// A rate from a damaged file or a bad sync is refused naming it, never priced; the ends of the range sell.
TEST_F(SimcoreSelling, ABranchTaxRateOutOfRangeIsRefusedNamingIt) {
  const double inf = std::numeric_limits<double>::infinity();
  // Each rate is paired with the text expected in the message, the rate as a percentage: −0.5
  // reads as -50 %, and 1e300 as 1e+302 %.
  const struct {
    double rate;
    const char* named;
  } bad[] = {{-1, "-100 %"}, {-0.5, "-50 %"}, {1.5, "150 %"}, {1e300, "1e+302 %"}, {inf, "inf %"}, {-inf, "-inf %"}};
  for (const auto& c : bad) {
    SCOPED_TRACE(c.named);
    setBranch(true, c.rate);
    const KavroError e = failure(core->cartAdd(kCounter, kKarak, QString(), 0));
    ASSERT_TRUE(e.asValidation());
    EXPECT_EQ(e.asValidation()->field, QStringLiteral("tax_rate"));
    EXPECT_TRUE(e.asValidation()->detail.contains(QLatin1String(c.named))) << e.asValidation()->detail.toStdString();
    // The tax mode is switched so that the refusal is seen both ways, inclusive when adding and
    // exclusive when totalling.
    setBranch(false, c.rate);
    EXPECT_EQ(failure(core->cartTotals(kCounter)).tag(), KavroError::Tag::validation);
  }
  setBranch(true, 0);
  add(kKarak);
  // An item count of 1 after this single add also shows that the refused adds in the loop left no
  // lines behind.
  EXPECT_EQ(totals(), CartTotals({.itemCount = 1, .subtotalMinor = 700, .taxMinor = 0, .totalMinor = 700}));
  setBranch(true, 1);
  // The cart is not touched between the two checks; only the branch row changes. At 100 %
  // inclusive, half the price is tax: 700 × 1/2 = 350.
  EXPECT_EQ(totals(), CartTotals({.itemCount = 1, .subtotalMinor = 700, .taxMinor = 350, .totalMinor = 700}));
}

TEST_F(SimcoreSelling, Refusals) {
  add(kKarak);
  const QString karak = keyOf(kKarak);
  // Checks that the error is a validation error and returns the field it names. Any other kind
  // gives an empty string, so the comparison fails instead of reading a null pointer.
  const auto field = [&](KavroError e) {
    EXPECT_EQ(e.tag(), KavroError::Tag::validation);
    return e.asValidation() ? e.asValidation()->field : QString();
  };
  EXPECT_EQ(field(failure(core->cartLines(CartId(QStringLiteral("tb-none"))))), QStringLiteral("cart_id"));
  EXPECT_EQ(field(failure(core->cartAdd(kCounter, QStringLiteral("it-none"), QString(), 0))), QStringLiteral("item_id"));
  // The meal is on the menu, but as a combo, and cartAdd refuses it under the same field as an
  // unknown item.
  EXPECT_EQ(field(failure(core->cartAdd(kCounter, QStringLiteral("it-breakfast-meal"), QString(), 0))),
            QStringLiteral("item_id"));
  EXPECT_EQ(field(failure(core->cartSetQty(kCounter, karak, -1))), QStringLiteral("qty"));
  EXPECT_EQ(field(failure(core->cartSetQty(kCounter, karak, 100001))), QStringLiteral("qty"));
  EXPECT_EQ(field(failure(core->cartRemove(kCounter, QStringLiteral("ln-missing")))), QStringLiteral("line_key"));
  // Nothing has been removed from the table's cart, so there is nothing to bring back.
  EXPECT_EQ(field(failure(core->cartRestoreRemoved(kTable))), QStringLiteral("cart"));

  // Quantity 0 takes the line out.
  EXPECT_TRUE(settled(core->cartSetQty(kCounter, karak, 0)).isEmpty());

  // The kitchen may look but not sell; nobody signed in may do neither.
  signIn("5555");
  // The list is empty because the karak was taken out above. What counts is that the kitchen's
  // read succeeds, while its add is forbidden.
  EXPECT_TRUE(settled(core->cartLines(kCounter)).isEmpty());
  EXPECT_EQ(failure(core->cartAdd(kCounter, kKarak, QString(), 0)).tag(), KavroError::Tag::forbidden);
  settled(core->logout(false));
  // Signed out, even reading is refused, and the tag is unauthenticated rather than the forbidden
  // that a signed-in person without the right gets.
  EXPECT_EQ(failure(core->cartLines(kCounter)).tag(), KavroError::Tag::unauthenticated);
  EXPECT_EQ(failure(core->cartAdd(kCounter, kKarak, QString(), 0)).tag(), KavroError::Tag::unauthenticated);
}

}  // namespace
}  // namespace kavro
