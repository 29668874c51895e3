// The item sheet's header and footer against simcore's texts: the disabled button's guide, the ready
// button's pulse and glow on the fake clock, the price breakdown's rows and its popover's tap group
// and place, the meal banner, the extras; their looks.
#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QCoreApplication>
#include <QTest>

#include "app_core/core_access.h"
#include "design_system/button.h"
#include "design_system/chips.h"
#include "design_system/format.h"
#include "design_system/looks.h"
#include "core_bridge/uitext.h"
#include "design_system/status.h"
#include "design_system/theme.h"
#include "feature_items/item_sheet_footer.h"
#include "feature_items/item_sheet_header_extras.h"
#include "harness/screens.h"
#include "harness/shown.h"
#include "item_sheet_scene.h"
#include "simcore/runtime.h"
#include "simcore/simcore_fixture.h"
#include "state/widget_ref.h"
#include "toolkit/anchored_popover.h"
#include "toolkit/fake_clock.h"
#include "toolkit/media.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;

// The typographic minus sign U+2212, not the ASCII hyphen; an expected amount written with a
// hyphen would not match.
const QString kMinus = QString(QChar(0x2212));

// The default figures add up: 1400 base + 100 size + 50 oat milk - 150 member price = 1400 a unit,
// and 2 of them make 2800. Unit, total and base are fixed, so a case that passes other rows or
// another size change still gets 1400 and 2800.
LinePreviewView preview(std::optional<QString> sizeLabel = QStringLiteral("Large"), qint64 sizeDelta = 100,
                        QList<LinePriceRowView> rows = {{QStringLiteral("Oat milk"), 50},
                                                        {QStringLiteral("Member price"), -150}},
                        qint64 qty = 2) {
  return LinePreviewView(
      {.unitMinor = 1400,
       .totalMinor = 2800,
       .qty = qty,
       .baseMinor = 1400,
       .sizeLabel = std::move(sizeLabel),
       .sizeDeltaMinor = sizeDelta,
       .rows = std::move(rows),
       .parts = {{QStringLiteral("size"), QStringLiteral("Large"), QStringLiteral("Large")},
                 {QStringLiteral("addon"), QStringLiteral("oat"), QStringLiteral("Oat milk")}}});
}

// The label is padded with spaces on purpose: the banner's spoken text is expected to carry it
// trimmed.
MealOffer meal(qint64 saving) {
  return MealOffer(
      {.upgradeMinor = 1500, .savingMinor = saving, .label = QStringLiteral("  Breakfast combo ")});
}

// Holds one footer on the scene's window and a log of the callbacks it fires. A test fills a data
// object with data(), changes what it needs, hands it to make() and then reads `calls` or the
// footer's own parts.
class ItemSheetFrame : public test::ItemSheetScene {
 protected:
  void SetUp() override {
    ItemSheetScene::SetUp();
    window.resize(480, 640);
  }
  void TearDown() override {
    // The footer goes before the scene is torn down; as a child it leaves its parent when deleted,
    // so it is not deleted twice. In tests that never make one the pointer is null and the delete
    // does nothing.
    delete footer;
    ItemSheetScene::TearDown();
  }
  // Stands in front of the scene's pump to give it a default of five frames.
  void pump(int frames = 5) { ItemSheetScene::pump(frames); }
  // A footer with quantity 2 and a total of 2800. The action, minus and plus callbacks each add a
  // word to `calls`; onDisabledTap and the preview are left unset, so a test that needs them must
  // add them. The callbacks hold `this`, so the data must not be used after the fixture is gone.
  ItemSheetFooterData data(bool ready, bool busy = false) {
    ItemSheetFooterData d;
    d.currency = QStringLiteral("SAR");
    d.totalMinor = 2800;
    d.actionLabel = ready ? QStringLiteral("Add to cart") : QStringLiteral("Select Milk");
    d.ready = ready;
    d.busy = busy;
    d.qty = 2;
    d.onAction = [this] { calls << QStringLiteral("action"); };
    d.onMinus = [this] { calls << QStringLiteral("minus"); };
    d.onPlus = [this] { calls << QStringLiteral("plus"); };
    return d;
  }
  // Creates the footer on the first call and reuses it afterwards, so a second call tests a change
  // of data on a living footer, not a fresh start. It also pumps frames; a test that samples an
  // animation from its first instant has to call setData itself.
  ItemSheetFooter* make(ItemSheetFooterData d) {
    if (!footer) {
      footer = new ItemSheetFooter(&window);
      footer->setGeometry(0, 400, 480, 220);
      window.show();
    }
    footer->setData(std::move(d));
    footer->setGeometry(0, 400, 480, 220);
    pump();
    return footer;
  }
  // A tap where `w` lies, taken by whatever is on top there (as a finger's would be).
  void tapOn(QWidget* w) {
    const QPoint at = w->mapTo(w->window(), QPoint(w->width() / 2, w->height() / 2));
    QWidget* top = w->window()->childAt(at);
    // childAt gives null where no child covers the point; the click then goes to `w`. The point is
    // mapped from the window into whichever widget receives it.
    QTest::mouseClick(top ? top : w, Qt::LeftButton, {}, (top ? top : w)->mapFrom(w->window(), at));
  }
  // The scale and the glow painted at each of `instants` after `step`.
  std::vector<qreal> scalesAfter(const std::function<void()>& step, std::initializer_list<int> instants) {
    step();
    std::vector<qreal> out;
    int at = 0;
    for (int ms : instants) {
      // The instants count from the step, not from each other, and must ascend: {0, 100, 300}
      // advances the clock by 0, 100 and 200 ms.
      clock.advance(Millis(ms - at));
      at = ms;
      out.push_back(footer->actionButton()->outerScale());
    }
    return out;
  }

  // Null until the first make().
  ItemSheetFooter* footer = nullptr;
  QStringList calls;
};

struct TapCase {
  const char* name;
  bool ready;
  bool busy;
  bool guides;  // an onDisabledTap is given
  // The whole log expected after the tap; empty means that no callback ran.
  QStringList expected;
};

class FooterTap : public ItemSheetFrame, public ::testing::WithParamInterface<TapCase> {};

// The tap goes through tapOn, so it reaches whatever lies on top of the button, as it would on a
// screen. All callbacks write to the same log, so one that fires wrongly shows up as an extra
// word.
TEST_P(FooterTap, TheGuideOnlyWhenNotReadyAndNotBusy) {
  const TapCase& c = GetParam();
  ItemSheetFooterData d = data(c.ready, c.busy);
  if (c.guides) d.onDisabledTap = [this] { calls << QStringLiteral("guide"); };
  make(std::move(d));
  tapOn(footer->actionButton());
  pump();
  EXPECT_EQ(calls, c.expected);
}

// The ready and the busy cases are given a guide as well, so an empty or "action" log there shows
// that the guide was held back and not merely absent.
INSTANTIATE_TEST_SUITE_P(Cases, FooterTap,
                         ::testing::Values(TapCase{"NotReadyGuides", false, false, true, {"guide"}},
                                           TapCase{"NotReadyWithoutGuideDoesNothing", false, false, false, {}},
                                           TapCase{"ReadyActs", true, false, true, {"action"}},
                                           TapCase{"BusyTakesNoTap", false, true, true, {}},
                                           TapCase{"ReadyAndBusyTakesNoTap", true, true, true, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// First checks that each button calls its own callback once, then that turning showQty off on the
// same footer hides both.
TEST_F(ItemSheetFrame, StepButtonsStepAndHideWithTheQuantity) {
  make(data(true));
  QTest::mouseClick(footer->minus(), Qt::LeftButton);
  QTest::mouseClick(footer->plus(), Qt::LeftButton);
  pump();
  EXPECT_EQ(calls, (QStringList{"minus", "plus"}));
  EXPECT_EQ(footer->qtyText(), QStringLiteral("2"));
  ItemSheetFooterData d = data(true);
  d.showQty = false;
  make(std::move(d));
  // isHidden tells whether the button itself was hidden, whatever the state of its parents.
  EXPECT_TRUE(footer->minus()->isHidden());
  EXPECT_TRUE(footer->plus()->isHidden());
}

// Follows one footer through four states: not ready, ready, ready again with the same data, and
// busy then free. The pulse belongs to the change into the active state, the glow to the state
// itself.
TEST_F(ItemSheetFrame, EmphasisPulsesOncePerActivationAndGlowsWhileActive) {
  ItemSheetFooterData d = data(false);
  d.emphasize = true;
  // make takes the data by value, so `d` stays whole here and can be changed and handed over again
  // below.
  make(d);
  // Not ready: neither glow nor pulse.
  EXPECT_FALSE(footer->emphasis().glowShown());
  EXPECT_EQ(footer->actionButton()->outerScale(), 1.0);

  d.ready = true;
  // Calls setData directly, because make would pump frames before the first sample. The samples
  // run from the instant of the change to 900 ms, when the pulse must be over.
  const auto pulse = scalesAfter([&] { footer->setData(d); }, {0, 100, 200, 300, 400, 500, 600, 900});
  EXPECT_GT(pulse.front(), 1.0) << "its first frame, at once, is a frame into the pulse";
  EXPECT_LT(pulse.front(), 1.01);
  // The largest sample stands for the peak of 1.04; the tolerance allows for a peak that falls
  // between two sampled instants.
  EXPECT_NEAR(*std::max_element(pulse.begin(), pulse.end()), 1.04, 0.003);
  EXPECT_EQ(pulse.back(), 1.0);
  EXPECT_TRUE(footer->emphasis().glowShown());
  // Staying ready does not pulse again.
  const auto still = scalesAfter([&] { footer->setData(d); }, {100, 300});
  // The same data once more is no new activation, so the scale rests at exactly 1.0 at both
  // instants.
  EXPECT_EQ(still, (std::vector<qreal>{1.0, 1.0}));

  // Busy ends the active state although `ready` and `emphasize` are still set, so the glow goes at
  // once, without a frame being pumped.
  d.busy = true;
  footer->setData(d);
  EXPECT_FALSE(footer->emphasis().glowShown());
  d.busy = false;
  // Leaving busy counts as a new activation: 300 ms later the button is in a pulse again.
  const auto again = scalesAfter([&] { footer->setData(d); }, {300});
  EXPECT_GT(again.front(), 1.01);
}

TEST_F(ItemSheetFrame, ReducedMotionKeepsTheScaleButShowsTheGlow) {
  // Set on the window before the footer exists, so the footer lives under reduced motion from the
  // start.
  overrideMedia(&window, {.reducedMotion = true});
  ItemSheetFooterData d = data(false);
  d.emphasize = true;
  make(d);
  d.ready = true;
  const auto pulse = scalesAfter([&] { footer->setData(d); }, {0, 150, 300, 450, 600});
  // One 1.0 for each of the five instants above; the count has to change with that list.
  EXPECT_EQ(pulse, (std::vector<qreal>(5, 1.0)));
  EXPECT_TRUE(footer->emphasis().glowShown());
}

// One preview and the rows it should give. Labels and amounts are parallel lists with an entry for
// each row, so a row without an amount, such as the heading or the divider, needs an empty string.
struct RowsCase {
  const char* name;
  LinePreviewView preview;
  const char* locale;
  QStringList labels;  // "|" for the divider
  QStringList amounts;
};

class BreakdownRows : public ::testing::TestWithParam<RowsCase> {};

TEST_P(BreakdownRows, SizeRowOnlyForAPriceChangeAndSignedExtras) {
  const RowsCase& c = GetParam();
  // Returns the key itself, so the fixed rows are expected as keys such as "order.price_base",
  // while names out of the preview appear as they are.
  const auto tr = [](const QString& key) { return key; };
  QStringList labels, amounts;
  for (const BreakdownRow& row : breakdownRows(c.preview, QStringLiteral("EGP"), QLatin1String(c.locale), tr)) {
    labels << (row.divider ? QStringLiteral("|") : row.label);
    amounts << row.amount;
  }
  EXPECT_EQ(labels, c.labels);
  EXPECT_EQ(amounts, c.amounts);
}

// The end that all cases share: the divider, the price of one, and the price times the quantity.
const QStringList kTail{"|", "order.price_each", "order.price_times"};

// A size row needs both a label and a price change: "Small" with 0 gives none, and neither does
// 100 without a label. Base, unit and total are written unsigned, the changes with + or the minus
// sign: 50 becomes "+EGP 0.50", -150 the minus sign and "EGP 1.50". The Arabic amounts are
// expected through KavroFormat itself, so that case checks which rows are signed, not how a sign
// is written.
INSTANTIATE_TEST_SUITE_P(
    Cases, BreakdownRows,
    ::testing::Values(
        RowsCase{"SizeAndSignedRows",
                 preview(),
                 "en",
                 QStringList{"order.price_breakdown", "order.price_base", "Large", "Oat milk", "Member price"} + kTail,
                 {"", "EGP 14.00", "+EGP 1.00", "+EGP 0.50", kMinus + "EGP 1.50", "", "EGP 14.00", "EGP 28.00"}},
        RowsCase{"NoSizeRowForAZeroDelta", preview(QStringLiteral("Small"), 0, {}), "en",
                 QStringList{"order.price_breakdown", "order.price_base"} + kTail,
                 {"", "EGP 14.00", "", "EGP 14.00", "EGP 28.00"}},
        RowsCase{"NoSizeRowWithoutALabel", preview(std::nullopt, 100, {}), "en",
                 QStringList{"order.price_breakdown", "order.price_base"} + kTail,
                 {"", "EGP 14.00", "", "EGP 14.00", "EGP 28.00"}},
        RowsCase{"ArabicKeepsTheSigns",
                 preview(std::nullopt, 0, {{QStringLiteral("Oat milk"), 50}, {QStringLiteral("Member"), -150}}),
                 "ar",
                 QStringList{"order.price_breakdown", "order.price_base", "Oat milk", "Member"} + kTail,
                 {"", KavroFormat::money(1400, u"EGP", u"ar"), KavroFormat::money(50, u"EGP", u"ar", true),
                  KavroFormat::money(-150, u"EGP", u"ar", true), "", KavroFormat::money(1400, u"EGP", u"ar"),
                  KavroFormat::money(2800, u"EGP", u"ar")}}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks the sign characters themselves, which the Arabic rows case takes from the formatter on
// both sides of its comparison.
TEST(BreakdownSigns, ArabicSignedAmountsCarryPlusAndTheMinusSign) {
  EXPECT_TRUE(KavroFormat::money(50, u"EGP", u"ar", true).contains(QLatin1Char('+')));
  EXPECT_TRUE(KavroFormat::money(-150, u"EGP", u"ar", true).contains(kMinus));
  EXPECT_EQ(QStringLiteral("%1").arg(preview().qty()), QStringLiteral("2"));
}

// data() sets neither a preview nor a total label, so the label falls back to "Total" and a click
// has no breakdown to open. A label that is given replaces the default.
TEST_F(ItemSheetFrame, TotalReadsTheDefaultLabelAndTakesNoTapWithoutAPreview) {
  make(data(true));
  EXPECT_EQ(footer->total()->block()->label(), QStringLiteral("Total"));
  QTest::mouseClick(footer->total(), Qt::LeftButton);
  pump();
  EXPECT_FALSE(footer->total()->popover().isOpen());
  ItemSheetFooterData d = data(true);
  d.totalLabel = QStringLiteral("Extras");
  make(std::move(d));
  EXPECT_EQ(footer->total()->block()->label(), QStringLiteral("Extras"));
}

TEST_F(ItemSheetFrame, TotalCrossFadesANewAmount) {
  make(data(true));
  ItemSheetFooterData d = data(true);
  d.totalMinor = 3000;
  // Set directly and not through make, whose frames would already move the fade before it is read.
  footer->setData(d);
  EXPECT_EQ(footer->total()->block()->fade(), 0.0);
  clock.advance(110ms);
  EXPECT_GT(footer->total()->block()->fade(), 0.0);
  // 230 ms after the change the fade must be complete and stand at exactly 1.0.
  clock.advance(120ms);
  EXPECT_EQ(footer->total()->block()->fade(), 1.0);
  EXPECT_EQ(footer->total()->block()->amountText(), QStringLiteral("SAR 30.00"));
}

struct PopoverCase {
  const char* name;
  bool rtl;
};

class BreakdownPopover : public ItemSheetFrame, public ::testing::WithParamInterface<PopoverCase> {};

// Runs once for each direction. The first half measures where the card sits against the total, the
// second taps inside it, on the total and elsewhere.
TEST_P(BreakdownPopover, TapGroupAndPlace) {
  window.setLayoutDirection(GetParam().rtl ? Qt::RightToLeft : Qt::LeftToRight);
  ItemSheetFooterData d = data(true);
  d.preview = preview();
  make(d);
  TotalWithBreakdown* total = footer->total();
  QTest::mouseClick(total, Qt::LeftButton);
  pump();
  // Fatal on failure, since the steps below need the popover's entry.
  ASSERT_TRUE(total->popover().isOpen());
  QWidget* entry = total->popover().entry();
  EXPECT_EQ(entry->objectName(), QStringLiteral("item-price-breakdown"));
  // The entry is larger than the visible card by the room kept for its shadow. Taking that off
  // leaves the card's own edges, in window coordinates like the anchor's, so the two can be
  // compared.
  const QRect card = QRect(entry->mapTo(&window, QPoint(0, 0)), entry->size()).marginsRemoved(ItemPriceBreakdown::kShadowRoom);
  const QRect anchor(total->mapTo(&window, QPoint(0, 0)), total->size());
  EXPECT_EQ(card.width(), 320);
  // QRect's bottom is the last row inside, hence the + 1. With the total's top at 500 the card
  // ends at 492, a gap of 8.
  EXPECT_EQ(card.bottom() + 1, anchor.top() - 8);
  // The card lines up with the total's trailing edge: right in left-to-right, left in
  // right-to-left.
  if (GetParam().rtl) EXPECT_EQ(card.left(), anchor.left());
  else EXPECT_EQ(card.right(), anchor.right());

  // A press on the popover keeps it; the total toggles it; a press elsewhere closes it.
  QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(entry->width() / 2, entry->height() / 2));
  pump();
  EXPECT_TRUE(total->popover().isOpen());
  // The total has to count as part of the popover's tap group: if its press were taken as one
  // outside, the popover could close on the press and open again on the tap.
  QTest::mouseClick(total, Qt::LeftButton);
  pump();
  EXPECT_FALSE(total->popover().isOpen());
  QTest::mouseClick(total, Qt::LeftButton);
  pump();
  ASSERT_TRUE(total->popover().isOpen());
  // The gap beside the quantity is neither popover nor total, so it serves as the press elsewhere.
  QTest::mouseClick(footer->qtyGap(), Qt::LeftButton);
  pump();
  EXPECT_FALSE(total->popover().isOpen());
}

INSTANTIATE_TEST_SUITE_P(Directions, BreakdownPopover,
                         ::testing::Values(PopoverCase{"LeftToRight", false}, PopoverCase{"RightToLeft", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The popover is opened once in code and not opened again; it must follow the footer out of sight
// and back by itself.
TEST_F(ItemSheetFrame, PopoverHidesWhileTheTotalIsNotLaidOut) {
  ItemSheetFooterData d = data(true);
  d.preview = preview();
  make(d);
  footer->total()->popover().open();
  pump();
  EXPECT_TRUE(footer->total()->popover().entry()->isVisible());
  footer->hide();
  // Read without pumping, so the popover has to vanish together with the footer and not a frame
  // later.
  EXPECT_FALSE(footer->total()->popover().entry()->isVisible());
  footer->show();
  EXPECT_TRUE(footer->total()->popover().entry()->isVisible());
}

// A saving in minor units with the text shown for it, empty for none, and the full text spoken for
// the banner.
struct MealCase {
  const char* name;
  qint64 saving;
  const char* savingText;
  const char* spoken;
};

class MealBanner : public ItemSheetFrame, public ::testing::WithParamInterface<MealCase> {};

TEST_P(MealBanner, SavingOnlyFromOneMinorUnit) {
  const MealCase& c = GetParam();
  int taps = 0;
  // On the stack with the window as parent: it is destroyed at the end of the test, before the
  // window, and so leaves the window's children in time.
  ItemSheetMealBanner banner(&window);
  banner.setData(meal(c.saving), QStringLiteral("SAR"), [&] { ++taps; });
  EXPECT_EQ(banner.priceText(), QStringLiteral("+SAR 15.00"));
  EXPECT_EQ(banner.savingText(), QString::fromUtf8(c.savingText));
  EXPECT_EQ(banner.accessibleLabel(), QString::fromUtf8(c.spoken));
  // No layout places the banner, so it takes its preferred size by hand to give the click a proper
  // target.
  banner.resize(banner.sizeHint());
  window.show();
  banner.show();
  QTest::mouseClick(&banner, Qt::LeftButton);
  EXPECT_EQ(taps, 1);
}

// The two sides of the boundary: 0 leaves the saving out of both texts, 1 gives "Save SAR 0.01" in
// both.
INSTANTIATE_TEST_SUITE_P(
    Cases, MealBanner,
    ::testing::Values(MealCase{"NoSaving", 0, "", "Make it a meal Breakfast combo +SAR 15.00"},
                      MealCase{"OneMinorUnit", 1, "Save SAR 0.01", "Make it a meal Breakfast combo +SAR 15.00 Save SAR 0.01"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ExtrasCase {
  const char* name;
  bool last;
  bool meal;
};

class HeaderExtras : public ItemSheetFrame, public ::testing::WithParamInterface<ExtrasCase> {};

// Shows the repeat chip, the meal banner or both, and compares the height with the sum of the
// parts shown.
TEST_P(HeaderExtras, SpaceOnlyBetweenTwo) {
  const ExtrasCase& c = GetParam();
  ItemSheetHeaderExtras extras(&window);
  int repeats = 0;
  ItemSheetHeaderExtrasData d;
  d.currency = QStringLiteral("SAR");
  if (c.last) d.last = LastItemConfig({.summary = QStringLiteral("Large · Oat milk")});
  d.onRepeatLast = [&] { ++repeats; };
  if (c.meal) d.meal = meal(200);
  extras.setData(d);
  extras.resize(400, 200);
  // isVisible is true only once the parents are shown too, so the window must be up before the
  // checks.
  window.show();
  EXPECT_EQ(extras.repeatChip()->isVisible(), c.last);
  EXPECT_EQ(extras.mealBanner()->isVisible(), c.meal);
  // The 8 of spacing counts only when both parts are there; a single part must not leave an empty
  // gap above or below it.
  EXPECT_EQ(extras.sizeHint().height(), (c.last ? extras.repeatChip()->sizeHint().height() : 0) +
                                            (c.last && c.meal ? 8 : 0) +
                                            (c.meal ? extras.mealBanner()->sizeHint().height() : 0));
  if (c.last) {
    QTest::mouseClick(extras.repeatChip(), Qt::LeftButton);
    EXPECT_EQ(repeats, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HeaderExtras,
                         ::testing::Values(ExtrasCase{"LastOnly", true, false}, ExtrasCase{"MealOnly", false, true},
                                           ExtrasCase{"Both", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Sets two contrasting data objects on one header, so the second half also checks that parts shown
// before are hidden again.
TEST_F(ItemSheetFrame, HeaderWithoutExtrasHasNoExtrasRow) {
  ItemSheetHeader header(&window);
  int toggles = 0;
  header.setData({.title = QStringLiteral("Latte"), .subtitle = QString(), .extras = std::nullopt,
                  .priceMinor = 1400, .currency = QStringLiteral("SAR"), .badge = std::nullopt,
                  .recipeShown = true, .onToggleRecipe = [&] { ++toggles; }});
  header.resize(400, 200);
  window.show();
  EXPECT_TRUE(header.extras()->isHidden());
  // Here the subtitle is an empty string, not nullopt, and must be hidden all the same.
  EXPECT_TRUE(header.subtitle()->isHidden());
  EXPECT_TRUE(header.badge()->isHidden());
  EXPECT_TRUE(header.recipeButton()->isFilled());
  QTest::mouseClick(header.recipeButton(), Qt::LeftButton);
  EXPECT_EQ(toggles, 1);
  // An empty callback, not recipeShown, takes the recipe button away; a missing price hides the
  // pill, and the badge now given appears.
  header.setData({.title = QStringLiteral("Breakfast"), .subtitle = std::nullopt, .extras = std::nullopt,
                  .priceMinor = std::nullopt, .currency = QStringLiteral("SAR"), .badge = QStringLiteral("Combo"),
                  .recipeShown = false, .onToggleRecipe = {}});
  EXPECT_TRUE(header.recipeButton()->isHidden());
  EXPECT_TRUE(header.pricePill()->isHidden());
  EXPECT_FALSE(header.badge()->isHidden());
}

// Each word carries a callback to reveal it and, optionally, one to remove it; "Large" has none to
// remove it.
TEST_F(ItemSheetFrame, SummaryChipsCarryTheirKeysAndRemoveLabel) {
  ItemSheetFooterData d = data(true);
  QList<ItemSummaryWord> words{
      {LineSummaryPartView(QStringLiteral("size"), QStringLiteral("Large"), QStringLiteral("Large")),
       [this] { calls << QStringLiteral("reveal-size"); }, nullptr},
      {LineSummaryPartView(QStringLiteral("addon"), QStringLiteral("oat"), QStringLiteral("Oat milk")),
       [this] { calls << QStringLiteral("reveal-oat"); }, [this] { calls << QStringLiteral("remove-oat"); }}};
  d.summary = words;
  make(std::move(d));
  // The names are built from the part: kind and id for the chip, as in "item-summary-addon-oat",
  // and the id alone for its remove button.
  auto* size = footer->findChild<SummaryChip*>(QStringLiteral("item-summary-size-Large"));
  auto* oat = footer->findChild<SummaryChip*>(QStringLiteral("item-summary-addon-oat"));
  ASSERT_TRUE(size && oat);
  // Without a remove callback the chip has no remove button at all, rather than a disabled one.
  EXPECT_EQ(size->removeButton(), nullptr);
  auto* remove = footer->findChild<QWidget*>(QStringLiteral("item-summary-remove-oat"));
  ASSERT_NE(remove, nullptr);
  EXPECT_EQ(remove->accessibleName(), QStringLiteral("Remove Oat milk"));
  // Label and remove button are separate targets in one chip; the log must show one call for each,
  // so removing does not reveal as well.
  QTest::mouseClick(oat->labelArea(), Qt::LeftButton);
  QTest::mouseClick(remove, Qt::LeftButton);
  pump();
  EXPECT_EQ(calls, (QStringList{"reveal-oat", "remove-oat"}));
}

// For each look, draws three headers on one page, then removes them and draws five footers on it
// one at a time.
TEST_F(ItemSheetFrame, Screens) {
  for (const test::Look& look : test::kLooks) {
    core->setLocale(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
    // Declared before the page, so the page is destroyed first and the theme outlives the widgets
    // attached to it.
    KavroThemeManager theme;
    theme.setChoice(look.dark ? ThemeChoice::dark : ThemeChoice::light);
    QWidget page;
    provideContainer(&page, *container);
    theme.attach(&page);
    // Direction and locale are set on the page, and its children inherit them.
    page.setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
    page.setLocale(look.rtl ? QLocale(QLocale::Arabic) : QLocale(QLocale::English));
    page.setAutoFillBackground(true);
    page.resize(420, 900);
    auto* column = new QVBoxLayout(&page);
    column->setSpacing(24);
    KavroBridge& tr = *core;
    auto* plain = new ItemSheetHeader(&page);
    plain->setData({.title = QStringLiteral("Spanish latte"), .subtitle = QStringLiteral("Espresso, milk and condensed milk"),
                    .extras = std::nullopt, .priceMinor = 1800, .currency = QStringLiteral("SAR"),
                    .badge = std::nullopt, .recipeShown = false, .onToggleRecipe = [] {}});
    column->addWidget(plain);
    auto* extras = new ItemSheetHeader(&page);
    extras->setData(
        {.title = QStringLiteral("Flat white"),
         .subtitle = std::nullopt,
         .extras = ItemSheetHeaderExtrasData{QStringLiteral("SAR"),
                                             LastItemConfig({.summary = QStringLiteral("Large · Oat milk")}),
                                             [] {}, meal(300), [] {}},
         .priceMinor = 1600,
         .currency = QStringLiteral("SAR"),
         .badge = std::nullopt,
         .recipeShown = true,
         .onToggleRecipe = [] {}});
    column->addWidget(extras);
    auto* combo = new ItemSheetHeader(&page);
    combo->setData({.title = QStringLiteral("Breakfast combo"), .subtitle = QStringLiteral("A drink and a pastry"),
                    .extras = std::nullopt, .priceMinor = 3200, .currency = QStringLiteral("SAR"),
                    .badge = trKey(tr, QStringLiteral("combo.badge")), .recipeShown = false, .onToggleRecipe = {}});
    column->addWidget(combo);
    // The stretch stays in the column when the headers are deleted, so the footers added later sit
    // at the bottom of the page, with room above for the breakdown.
    column->addStretch(1);
    page.show();
    pump();
    const test::Shown headers = test::Shown::render(&page, QStringLiteral("item_sheet_headers_%1").arg(QLatin1String(look.name)));
    // Each header's name, description and price; the last choice and the meal offer; the combo's badge.
    EXPECT_TRUE(headers.whole({QStringLiteral("Spanish latte"), QStringLiteral("Espresso, milk and condensed milk"),
                               QStringLiteral("18.00"), QStringLiteral("Flat white"), QStringLiteral("16.00"),
                               QStringLiteral("Breakfast combo"), QStringLiteral("A drink and a pastry"),
                               QStringLiteral("32.00"), trKey(tr, QStringLiteral("combo.badge"))}))
        << look.name;
    EXPECT_TRUE(headers.whole({QStringLiteral("Large · Oat milk")}, QStringLiteral("item-last-config"))) << look.name;
    // The meal's upgrade price of 1500, not its saving.
    EXPECT_TRUE(headers.whole({QStringLiteral("15.00")}, QStringLiteral("make-it-a-meal"))) << look.name;
    // Deleting a widget also takes it out of the layout, so the footer pictures hold no headers.
    delete plain;
    delete extras;
    delete combo;

    // Draws one footer. `settle` is the number of frames pumped after its data is set, `open`
    // opens the breakdown, and `shows` lists the texts expected besides the total.
    const auto foot = [&](const char* name, ItemSheetFooterData d, bool open, int settle, const QStringList& shows) {
      // Worked out before `d` is moved into the footer below. The amount is cut to whole units,
      // 2800 to "28.00", so footers drawn here need totals that are multiples of 100.
      const QStringList total{d.totalLabel.value_or(trKey(tr, QStringLiteral("order.total"))),
                              QStringLiteral("%1.00").arg(d.totalMinor / 100)};
      auto* f = new ItemSheetFooter(&page);
      column->addWidget(f);
      page.show();
      pump();
      // The data comes only after the footer has been shown and pumped, so a pulse starts here and
      // `settle` alone decides how far it has run.
      f->setData(std::move(d));
      pump(settle);
      if (open) f->total()->popover().open();
      pump(1);
      const test::Shown shown =
          test::Shown::render(&page, QStringLiteral("item_sheet_footer_%1_%2").arg(QLatin1String(name), QLatin1String(look.name)));
      // The total under its label, then what the footer shows besides (the action's label, unless busy).
      EXPECT_TRUE(shown.whole(total, QStringLiteral("item-total")))
          << name << " " << look.name;
      EXPECT_TRUE(shown.whole(shows)) << name << " " << look.name;
      delete f;
    };
    ItemSheetFooterData notReady = data(false);
    notReady.actionLabel = trKey(tr, QStringLiteral("order.select_prefix")) + QLatin1Char(' ') +
                           trKey(tr, QStringLiteral("order.size"));
    foot("not_ready", notReady, false, 1, {notReady.actionLabel});
    ItemSheetFooterData ready = data(true);
    ready.actionLabel = trKey(tr, QStringLiteral("order.add_to_cart"));
    ready.emphasize = true;
    ready.preview = preview();
    ready.summary = QList<ItemSummaryWord>{
        {LineSummaryPartView(QStringLiteral("size"), QStringLiteral("Large"), QStringLiteral("Large")), [] {}, nullptr},
        {LineSummaryPartView(QStringLiteral("addon"), QStringLiteral("oat"), QStringLiteral("Oat milk")), [] {},
         [] {}}};
    // No settling: the single frame pumped before the picture is all the time the pulse gets.
    foot("ready_pulse", ready, false, 0, {ready.actionLabel, QStringLiteral("Large"), QStringLiteral("Oat milk")});
    // Forty frames are pumped before the breakdown opens, and "× 2", the preview's quantity, is
    // expected only in this picture.
    foot("breakdown_open", ready, true, 40, {ready.actionLabel, QStringLiteral("× 2")});
    // A copy of the ready footer with its emphasis still set, so the picture shows busy taking
    // precedence over it.
    ItemSheetFooterData busy = ready;
    busy.busy = true;
    foot("busy", busy, false, 1, {QStringLiteral("Large")});
    ItemSheetFooterData pick = data(true);
    pick.showQty = false;
    // With a label of its own the total is looked for under that text and not under the default
    // one; 300 is expected as "3.00".
    pick.totalLabel = trKey(tr, QStringLiteral("combo.extras"));
    pick.totalMinor = 300;
    pick.actionLabel = trKey(tr, QStringLiteral("combo.done"));
    foot("pick", pick, false, 1, {pick.actionLabel});
  }
  // The loop changes the locale of the scene's core, so it is set back to English once the last
  // look is drawn.
  core->setLocale(QStringLiteral("en"));
}

}  // namespace
}  // namespace kavro
