// The combo sheet against simcore's demo combos: the quantity rules, one-choice and many-choice taps,
// the default size, a pick the core still needs a choice for, a double save, stale and failed quotes
// (the button acts only on a quote for the picks on screen), and replacing one of two equal picks.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QBoxLayout>
#include <QTest>

#include "app_core/app_toast.h"
#include "app_core/core_access.h"
#include "core_bridge/uitext.h"
#include "design_system/button.h"
#include "design_system/clipped_text.h"
#include "design_system/looks.h"
#include "design_system/panel.h"
#include "design_system/sheet.h"
#include "design_system/status.h"
#include "design_system/touch.h"
#include "feature_items/combo_lookup.h"
#include "feature_items/combo_sheet.h"
#include "order_hub/hub_window.h"
#include "feature_items/item_detail_sheet.h"
#include "feature_items/item_sheet_footer.h"
#include "feature_items/item_sheet_chip.h"
#include "feature_items/item_sheet_group_card.h"
#include "order_scene.h"
#include "order_hub/look_window.h"
#include "order_hub/order_providers.h"
#include "simcore/runtime.h"
#include "simcore/simcore_fixture.h"
#include "simcore/test_control.h"
#include "harness/screens.h"
#include "harness/shown.h"
#include "toolkit/fake_clock.h"
#include "toolkit/navigator.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;

// Handed to TestControl to pick out the combo quote among the core's calls, so that delayReplies
// and failWith hold back or fail quotes and leave the other calls alone.
constexpr qint32 kComboQuote = 92;

// Without a size the label stays nullopt, which is also how the sheet sends the default size; a
// test that wants another size has to name it, as "Medium" below.
ComboPickInput pick(const QString& slotId, const char* itemId, qint64 qty = 1,
                    std::optional<QString> size = std::nullopt) {
  return ComboPickInput(
      {.slotId = slotId, .itemId = QString::fromLatin1(itemId), .sizeLabel = std::move(size), .qty = qty});
}

// Copies the slot field by field with another minimum. The id has to stay the same, because picks
// refer to their slot by id. A minimum of 0 makes the slot optional, so a tap on its one choice
// may empty it.
ComboSlotDetail withMinimum(const ComboSlotDetail& s, qint64 minPicks) {
  return ComboSlotDetail({.id = s.id(),
                          .name = s.name(),
                          .minPicks = minPicks,
                          .maxPicks = s.maxPicks(),
                          .hint = s.hint(),
                          .auxText1 = s.auxText1(),
                          .auxText2 = s.auxText2(),
                          .choices = s.choices()});
}

// Puts a ComboSheet on a real page and drives it through its own methods or mouse clicks. A test
// opens it with open(), which takes the detail as given and parents the sheet to the page, or with
// show(), which goes through showComboSheet and so gives a sheet that can close itself. Both leave
// the pointer in `sheet`; after a close, look the sheet up from the window instead of using that
// pointer.
class ComboOnSimcore : public test::OrderScene {
 protected:
  void SetUp() override {
    OrderScene::SetUp();
    // Comes after the base SetUp, because the screen is built on the base's container.
    screen.emplace(*container);
  }
  void TearDown() override {
    // The runtime is one instance shared by the whole process, so a delay or failure left in place
    // would reach the next test. Interceptions go first, then the held replies are let out, while
    // the scene they answer to still stands.
    simcore::Runtime::instance().clearInterceptions();
    simcore::TestControl::releaseDelayed();
    OrderScene::TearDown();
  }
  ComboDetail detail(const char* comboId) { return test::comboDetailOf(*core, comboId); }
  static QString slotId(const ComboDetail& d, const char* name) { return test::comboSlotId(d, name); }
  ComboSheet* open(const ComboDetail& d, QList<ComboPickInput> picks, qint64 qty = 1,
                   std::optional<QString> lineKey = std::nullopt) {
    // The page owns the sheet through the parent argument, so nothing here deletes it.
    sheet = new ComboSheet(
        d,
        ComboDraft({.comboId = d.id(), .lineKey = std::move(lineKey), .qty = qty, .picks = std::move(picks)}),
        CartPlace::counter(), screen->page);
    sheet->resize(420, 800);
    sheet->show();
    // Lets the first frame and the first quote through: tests that count requests start from 1,
    // not 0.
    pump();
    return sheet;
  }
  // Opened as the selling screen opens it, in a sheet over the home page.
  ComboSheet* show(const ComboDetail& d, QList<ComboPickInput> picks) {
    // Passes the combo's id and not the detail, so a detail altered by the test would not reach
    // the sheet; such cases use open() or build the sheet themselves. The flow is launched rather
    // than run to its end, since the sheet has to stay open for the test.
    launch(showComboSheet(screen->page, nullptr, d.id(),
                          ComboDraft({.comboId = d.id(), .qty = 1, .picks = picks}), CartPlace::counter()));
    clock.advance(600ms);
    pump();
    // Null if the sheet did not open, so callers assert on the result before they touch `sheet`.
    sheet = named<ComboSheet>(QStringLiteral("combo-sheet"), &screen->window);
    return sheet;
  }
  // Writes the slot's picks as item id, "x" and quantity, in the sheet's order: two croissants
  // read "it-croissantx2". Equal picks stay separate entries and are not summed.
  QStringList picked(const QString& slot) const {
    QStringList out;
    for (const ComboPickInput& p : sheet->picks())
      if (p.slotId() == slot) out << p.itemId() + QLatin1Char('x') + QString::number(p.qty());
    return out;
  }
  // A widget by its key (most pieces have no meta-object of their own to find them by type).
  template <class T>
  T* named(const QString& key, QWidget* in = nullptr) const {
    // Finds by object name as a plain QWidget and casts afterwards, so null means either that no
    // widget has the key or that the widget found is not a T. The search starts at the combo sheet
    // unless a root is given; sheets opened over it, and checks after it closed, need the window.
    return dynamic_cast<T*>((in ? in : static_cast<QWidget*>(sheet))->findChild<QWidget*>(key));
  }
  // Gives the first pick of the item, or 0 if there is none. Among equal picks it can't tell which
  // one is meant; a test with such picks reads the serials from pickList().
  quint64 serialOf(const char* itemId) const {
    for (const ComboPick& p : sheet->pickList())
      if (p.input.itemId() == QLatin1String(itemId)) return p.serial;
    return 0;
  }

  ComboSheet* sheet = nullptr;
};

// One row: the draft's quantity, the step added to it, the quantity expected on opening and after
// the step, and how many quotes the step may ask for beyond the first.
struct QtyRow {
  const char* name;
  qint64 draftQty;
  int step;
  int opened;
  int after;
  int newRequests;
};

class ComboQty : public ComboOnSimcore, public ::testing::WithParamInterface<QtyRow> {};

TEST_P(ComboQty, FromTheDraftAndTheSteps) {
  const QtyRow& r = GetParam();
  const ComboDetail d = detail("it-coffee-croissant");
  open(d, {}, r.draftQty);
  EXPECT_EQ(sheet->qty(), r.opened);
  const int asked = sheet->quoteRequests();
  EXPECT_EQ(asked, 1) << "the first quote after the first frame";
  // The sum is passed on unclamped, so it is the sheet that has to bring it into 1 to 99. From
  // 150, plus gives 151 and minus gives 149, and both end at 99 with one new quote. From 1, minus
  // gives 0, which comes back to 1; the quantity did not change, so no quote is asked for.
  sheet->setQty(sheet->qty() + r.step);
  pump();
  EXPECT_EQ(sheet->qty(), r.after);
  EXPECT_EQ(sheet->quoteRequests() - asked, r.newRequests);
}

// A draft below the minimum is raised on opening, but one above the maximum is shown as it is
// until the first step. A line of 150 is thus not changed merely by being opened.
INSTANTIATE_TEST_SUITE_P(Cases, ComboQty,
                         ::testing::Values(QtyRow{"BelowOneOpensAtOne", 0, 0, 1, 1, 0},
                                           QtyRow{"AboveTheMaximumKeptUntilPlus", 150, 1, 150, 99, 1},
                                           QtyRow{"AboveTheMaximumKeptUntilMinus", 150, -1, 150, 99, 1},
                                           QtyRow{"MinusAtOneAsksNothing", 1, -1, 1, 1, 0},
                                           QtyRow{"PlusAtTheMaximumAsksNothing", 99, 1, 99, 99, 0},
                                           QtyRow{"PlusAsksOnce", 2, 1, 2, 3, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// `minPicks` replaces the Drink slot's own minimum, and `after` uses the form of picked(), where
// an empty list means the slot was emptied.
struct OneChoiceRow {
  const char* name;
  qint64 minPicks;
  const char* tapped;
  QStringList after;
};

class ComboOneChoice : public ComboOnSimcore, public ::testing::WithParamInterface<OneChoiceRow> {};

TEST_P(ComboOneChoice, Taps) {
  const OneChoiceRow& r = GetParam();
  const ComboDetail meal = detail("it-breakfast-meal");
  const QString drink = slotId(meal, "Drink");
  QList<ComboSlotDetail> slots;
  // Swaps in the changed Drink slot and keeps the others in their order. The detail is then
  // rebuilt whole around the new list.
  for (const ComboSlotDetail& s : meal.slots_()) slots << (s.id() == drink ? withMinimum(s, r.minPicks) : s);
  const ComboDetail d({.id = meal.id(),
                       .name = meal.name(),
                       .altName = meal.altName(),
                       .auxText = meal.auxText(),
                       .priceMinor = meal.priceMinor(),
                       .auxFlag = meal.auxFlag(),
                       .available = meal.available(),
                       .unavailableReason = meal.unavailableReason(),
                       .slots_ = slots});
  open(d, {pick(drink, "it-americano")});
  sheet->tapChoice(drink, QString::fromLatin1(r.tapped));
  pump();
  EXPECT_EQ(picked(drink), r.after);
}

// The slot starts with an americano. Tapping it again removes it at a minimum of 0 and leaves it
// at 1, where removal would break the minimum. Another choice takes its place in one tap, with no
// need to empty the slot first.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComboOneChoice,
    ::testing::Values(OneChoiceRow{"OptionalSlotEmptiedByItsChoice", 0, "it-americano", {}},
                      OneChoiceRow{"RequiredSlotUnchanged", 1, "it-americano", {"it-americanox1"}},
                      OneChoiceRow{"AnotherChoiceSwaps", 1, "it-orange", {"it-orangex1"}},
                      OneChoiceRow{"AnUnknownChoiceDoesNothing", 1, "it-water", {"it-americanox1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComboOnSimcore, AManyChoiceSlotAtItsMaximumOnlyGivesAHaptic) {
  const ComboDetail box = detail("it-pastry-box");
  const QString pastries = slotId(box, "Pastries");
  const QString coffee = slotId(box, "Coffee");
  // Two croissants and one muffin make three, which fills the Pastries slot.
  open(box, {pick(pastries, "it-croissant", 2), pick(pastries, "it-date-muffin"), pick(coffee, "it-americano")});
  const int asked = sheet->quoteRequests();
  // Drops the pulses from opening, so the list compared below holds just those of the two refused
  // acts.
  pulses.clear();
  sheet->tapChoice(pastries, QStringLiteral("it-brownie"));
  sheet->more(serialOf("it-croissant"));
  pump();
  EXPECT_EQ(picked(pastries), (QStringList{"it-croissantx2", "it-date-muffinx1"}));
  // One pulse for the new choice and one for the plus on a picked one. Both are refused before the
  // picks change, which is why the request count stays put.
  EXPECT_EQ(pulses, (QList<HapticPulse>{HapticPulse::selection, HapticPulse::selection}));
  EXPECT_EQ(sheet->quoteRequests(), asked);

  // The muffin's quantity is 1, so one less removes the pick altogether and leaves room for one
  // more pastry.
  sheet->less(serialOf("it-date-muffin"));
  pump();
  EXPECT_EQ(picked(pastries), (QStringList{"it-croissantx2"}));
  EXPECT_EQ(sheet->quoteRequests(), asked + 1);
  // The card's chips carry their keys, and plus on a picked choice raises that pick.
  ASSERT_NE(sheet->slotCard(pastries), nullptr);
  EXPECT_EQ(sheet->slotCard(pastries)->objectName(), QStringLiteral("slot-") + pastries);
  // The same tap that was refused above now goes in: 2 + 1 fills the slot again, and the fresh
  // quote turns the button on.
  sheet->tapChoice(pastries, QStringLiteral("it-brownie"));
  pump();
  EXPECT_EQ(picked(pastries), (QStringList{"it-croissantx2", "it-browniex1"}));
  EXPECT_TRUE(sheet->quoteFresh());
  EXPECT_TRUE(sheet->actionEnabled()) << sheet->actionLabel().toStdString();
}

TEST_F(ComboOnSimcore, TheDefaultSizeClearsTheLabelAndShowsSelected) {
  const ComboDetail box = detail("it-pastry-box");
  const QString pastries = slotId(box, "Pastries");
  const QString coffee = slotId(box, "Coffee");
  // The latte is put last in the list, so picks().last() below is the coffee pick.
  open(box, {pick(pastries, "it-croissant", 3), pick(coffee, "it-latte", 1, QStringLiteral("Medium"))});
  // Looks the chip up anew at each use, so no pointer is kept across the tap, after which the
  // sheet may have rebuilt its chips.
  const auto chip = [&](const char* label) {
    return named<ItemSheetChip>(QStringLiteral("size-it-latte-") + QLatin1String(label));
  };
  ASSERT_NE(chip("Small"), nullptr);
  EXPECT_FALSE(chip("Small")->isSelected());
  EXPECT_TRUE(chip("Medium")->isSelected());
  QTest::mouseClick(chip("Small"), Qt::LeftButton);
  pump();
  // The chip reads "Small" but the pick carries no label. Sending the name instead would make a
  // pick that differs from one never given a size.
  EXPECT_EQ(sheet->picks().last().sizeLabel(), std::nullopt) << "the default size is sent as none";
  EXPECT_TRUE(chip("Small")->isSelected());
  EXPECT_FALSE(chip("Medium")->isSelected());
}

TEST_F(ComboOnSimcore, APickTheCoreStillNeedsAChoiceForSaysSoEverywhere) {
  const ComboDetail box = detail("it-pastry-box");
  const QString pastries = slotId(box, "Pastries");
  const QString coffee = slotId(box, "Coffee");
  // The slots are full, yet the latte still lacks a choice of its own, so the quote comes back
  // with ok() false and a list of needs. The button's label, the chip on the pick and the look of
  // its customise button all follow from that one answer.
  open(box, {pick(pastries, "it-croissant", 3), pick(coffee, "it-latte")});
  ASSERT_TRUE(sheet->quote().has_value());
  ASSERT_FALSE(sheet->quote()->ok());
  ASSERT_FALSE(sheet->quote()->needs().isEmpty());
  const ComboPickNeed need = sheet->quote()->needs().first();
  EXPECT_EQ(sheet->actionLabel(), need.message());
  EXPECT_FALSE(sheet->actionEnabled());
  // The key joins slot id and item id, so the same item in two slots would have two separate
  // chips.
  auto* chip = named<StatusChip>(QStringLiteral("need-") + coffee + QStringLiteral("-it-latte"));
  ASSERT_NE(chip, nullptr);
  EXPECT_EQ(chip->tone(), ChipTone::danger);
  auto* customise = sheet->findChild<KavroButton*>(QStringLiteral("customise-it-latte"));
  ASSERT_NE(customise, nullptr);
  EXPECT_EQ(customise->variant(), KavroButtonVariant::primary);

  // Swapping to a drink without needs must undo all three signs: the chip goes, the customise
  // button falls back to outline and the action gets its usual label.
  sheet->tapChoice(coffee, QStringLiteral("it-americano"));
  pump();
  EXPECT_EQ(named<StatusChip>(QStringLiteral("need-") + coffee + QStringLiteral("-it-latte")), nullptr);
  auto* plain = sheet->findChild<KavroButton*>(QStringLiteral("customise-it-americano"));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->variant(), KavroButtonVariant::outline);
  EXPECT_EQ(sheet->actionLabel(), QStringLiteral("Add to order"));
  EXPECT_TRUE(sheet->actionEnabled());
}

TEST_F(ComboOnSimcore, ACustomisedPickNamesItsAddOnsAfterTheFirstFrame) {
  const ComboDetail box = detail("it-pastry-box");
  // "ad-shot" is taken twice to bring out the "×2", and "gone" is an id the item's add-ons don't
  // have. The note follows the names after a dot.
  const ComboPickInput americano(
      {.slotId = slotId(box, "Coffee"),
       .itemId = QStringLiteral("it-americano"),
       .qty = 1,
       .addons = {AddonSelection(QStringLiteral("ad-shot"), 2), AddonSelection(QStringLiteral("gone"), 1)},
       .note = QStringLiteral("no sugar")});
  open(box, {pick(slotId(box, "Pastries"), "it-croissant", 3), americano});
  auto* line = named<KavroClippedText>(QStringLiteral("pick-details-it-americano"));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->label().text(), QStringLiteral("Extra shot ×2 · no sugar")) << "unknown add-ons are left out";
}

TEST_F(ComboOnSimcore, CustomiseOnPickOpensTheItemSheetAndADismissKeepsThePlainPick) {
  const ComboDetail box = detail("it-pastry-box");
  const QString coffee = slotId(box, "Coffee");
  const QList<ComboPickInput> picks{pick(slotId(box, "Pastries"), "it-croissant", 3), pick(coffee, "it-americano")};
  ASSERT_NE(show(box, picks), nullptr);
  // Serves both ways: it moves the clock past the sheet's opening or closing, then gives the item
  // sheet or null. It searches from the window, because the item sheet is not a child of the combo
  // sheet.
  const auto customising = [&] {
    clock.advance(600ms);
    pump();
    return named<ItemDetailSheet>(QStringLiteral("customise-sheet-it-latte"), &screen->window);
  };

  sheet->tapChoice(coffee, QStringLiteral("it-latte"));
  ItemDetailSheet* item = customising();
  ASSERT_NE(item, nullptr) << "a choice that needs choices opens the item sheet at once";
  ASSERT_TRUE(item->args().pick.has_value());
  // The plain latte is in the slot before the item sheet is answered. That is what lets a
  // dismissal simply leave it there.
  EXPECT_EQ(picked(coffee), (QStringList{"it-lattex1"}));
  // Stays empty if no group has the id, so the assert below stops the test before an add-on is
  // toggled in a group that isn't there.
  AddonGroup milk;
  for (const AddonGroup& g : fromCoreGroups(item->args(), [this](const QString& key) { return trKey(*core, key); }))
    if (g.id == QLatin1String("mg-milk")) milk = g;
  ASSERT_FALSE(milk.addons.isEmpty());
  item->config().toggleSingle(milk, QStringLiteral("ad-milk-oat"));
  // Committing closes the item sheet and puts its answer on the pick that opened it.
  launch(item->commit());
  pump();
  EXPECT_EQ(customising(), nullptr);
  EXPECT_EQ(QList<AddonSelection>(sheet->picks().last().addons()),
            (QList<AddonSelection>{AddonSelection(QStringLiteral("ad-milk-oat"), 1)}));

  // Goes back to the americano first, so that the latte is a new pick without the oat milk of the
  // round before, and its item sheet opens again.
  sheet->tapChoice(coffee, QStringLiteral("it-americano"));
  pump();
  sheet->tapChoice(coffee, QStringLiteral("it-latte"));
  item = customising();
  ASSERT_NE(item, nullptr);
  KavroSheet::close(item);
  EXPECT_EQ(customising(), nullptr);
  EXPECT_EQ(picked(coffee), (QStringList{"it-lattex1"})) << "a dismissed customise keeps the plain pick";
  EXPECT_TRUE(sheet->picks().last().addons().isEmpty());
  // Closes the combo sheet and runs the clock on, so the flow launched by show() comes to its end
  // before the scene is torn down. `sheet` must not be used after this.
  KavroSheet::close(sheet);
  clock.advance(600ms);
  pump();
}

TEST_F(ComboOnSimcore, ADoublePressSavesOnceAndTheSheetCloses) {
  const ComboDetail box = detail("it-pastry-box");
  const QList<ComboPickInput> picks{pick(slotId(box, "Pastries"), "it-croissant", 3),
                                    pick(slotId(box, "Coffee"), "it-americano")};
  ASSERT_NE(show(box, picks), nullptr);
  ASSERT_TRUE(sheet->actionEnabled());
  KavroButton* save = sheet->footer()->actionButton();
  EXPECT_EQ(save->objectName(), QStringLiteral("combo-save"));
  EXPECT_EQ(save->label(), QStringLiteral("Add to order"));
  // No pump between the two clicks: the second arrives while the first save is still under way.
  // saving() is checked before a pump too, so the flag has to be set within the first click
  // itself.
  QTest::mouseClick(save, Qt::LeftButton);
  QTest::mouseClick(save, Qt::LeftButton);
  EXPECT_TRUE(sheet->saving());
  EXPECT_FALSE(sheet->actionEnabled());
  // Two rounds, because the closing starts once the save's answer has been handled in the first
  // pump, and then needs time on the clock itself.
  clock.advance(600ms);
  pump();
  clock.advance(600ms);
  pump();
  const QList<CartLineView> lines = container->read(cartProvider(CartPlace::counter())).lines;
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const CartLineView& l) { return l.itemId() == QLatin1String("it-pastry-box"); }),
            1);
  // Searched from the window, since `sheet` may point to a deleted widget by now.
  EXPECT_EQ(named<ComboSheet>(QStringLiteral("combo-sheet"), &screen->window), nullptr) << "a saved combo closes its sheet";
}

TEST_F(ComboOnSimcore, TheQuotesSavingShowsUnderTheTotal) {
  const ComboDetail meal = detail("it-breakfast-meal");
  open(meal, {pick(slotId(meal, "Sandwich"), "it-halloumi"), pick(slotId(meal, "Drink"), "it-americano"),
              pick(slotId(meal, "Pastry"), "it-croissant")});
  ASSERT_TRUE(sheet->quote().has_value());
  // The line under the total is there to show a saving, so the demo prices have to yield one
  // before its text is worth checking. Just the opening words are compared, which keeps the test
  // free of the actual amount.
  ASSERT_GE(sheet->quote()->savingMinor(), 1);
  auto* saving = named<KavroClippedText>(QStringLiteral("combo-saving"));
  ASSERT_NE(saving, nullptr);
  EXPECT_TRUE(saving->label().text().startsWith(QStringLiteral("You save "))) << saving->label().text().toStdString();
  EXPECT_EQ(sheet->chrome().unitMinor, sheet->quote()->eachMinor());
}

TEST_F(ComboOnSimcore, AnAnswerToAnOlderRequestIsDropped) {
  const ComboDetail d = detail("it-coffee-croissant");
  open(d, {pick(slotId(d, "Coffee"), "it-americano"), pick(slotId(d, "Croissant"), "it-croissant")});
  // From here a quote's reply is held, so the request for 2 goes out and stays unanswered.
  simcore::TestControl::delayReplies(kComboQuote);
  sheet->setQty(2);
  pump();
  // Ends the holding for new requests but keeps the reply already held. The request for 3 is
  // therefore answered at once and overtakes the one for 2.
  simcore::Runtime::instance().clearInterceptions();
  sheet->setQty(3);
  pump();
  ASSERT_TRUE(sheet->quote().has_value());
  const qint64 forThree = sheet->quote()->totalMinor();
  EXPECT_TRUE(sheet->quoteFresh());
  // The 1 confirms that an old reply really was waiting; without it the check below would pass
  // with nothing to drop.
  EXPECT_EQ(simcore::TestControl::releaseDelayed(), 1);
  pump();
  EXPECT_EQ(sheet->quote()->totalMinor(), forThree) << "the answer for 2 came last and was dropped";
  EXPECT_TRUE(sheet->actionEnabled());
}

TEST_F(ComboOnSimcore, AStaleOrFailedQuoteNeverDecidesTheButton) {
  const ComboDetail d = detail("it-coffee-croissant");
  open(d, {pick(slotId(d, "Coffee"), "it-americano"), pick(slotId(d, "Croissant"), "it-croissant")});
  ASSERT_TRUE(sheet->actionEnabled());
  const qint64 forOne = sheet->quote()->totalMinor();

  simcore::TestControl::delayReplies(kComboQuote);
  // Checked without a pump, in the moment after the change. The quote for one is still shown and
  // was good, but it no longer matches the quantity, so the button has to be off at once.
  sheet->setQty(2);
  EXPECT_FALSE(sheet->actionEnabled()) << "the quote on screen is for one";
  EXPECT_EQ(sheet->actionLabel(), QStringLiteral("Add to order"));
  simcore::Runtime::instance().clearInterceptions();
  simcore::TestControl::releaseDelayed();
  pump();
  EXPECT_TRUE(sheet->actionEnabled());

  // Gives the current toast's id, or 0 when there is none. Ids go up by one per toast, so the
  // difference between two readings counts the toasts said in between.
  const auto toastId = [&] {
    const std::optional<ToastData> t = container->read(appToastProvider);
    return t ? t->id : 0;
  };
  const int toastsBefore = toastId();
  simcore::TestControl::failWith(kComboQuote, simcore::CoreError::offline(QStringLiteral("no route")));
  sheet->setQty(3);
  pump();
  // A second pump gives a repeated request or a repeated toast the chance to show itself before
  // the count is checked.
  pump();
  EXPECT_FALSE(sheet->actionEnabled());
  // The quantity is 3 but the total is still that for 2, from the last quote that succeeded. It
  // may stay in view because the button is off meanwhile.
  EXPECT_EQ(sheet->chrome().totalMinor, forOne * 2) << "the last answer stays on screen";
  EXPECT_EQ(toastId(), toastsBefore + 1) << "the failure is said once";
  EXPECT_EQ(container->read(appToastProvider)->tone, ChipTone::warning);

  simcore::Runtime::instance().clearInterceptions();
  // A failure must not leave the sheet stuck: with the interception gone, one change brings a
  // quote, and the total goes from twice to four times the price of one.
  sheet->setQty(4);
  pump();
  EXPECT_TRUE(sheet->actionEnabled()) << "the next change asks again";
  EXPECT_EQ(sheet->chrome().totalMinor, forOne * 4);
}

TEST_F(ComboOnSimcore, ReplaceFindsThatVeryPickAmongEqualOnes) {
  const ComboDetail box = detail("it-pastry-box");
  const QString pastries = slotId(box, "Pastries");
  // Two separate picks of one croissant, equal in all they carry, so that only their serials tell
  // them apart.
  open(box, {pick(pastries, "it-croissant"), pick(pastries, "it-croissant"), pick(slotId(box, "Coffee"), "it-americano")});
  const QList<ComboPick> before = sheet->pickList();
  ASSERT_EQ(before.size(), 3);
  ASSERT_EQ(before[0].input, before[1].input);
  // Takes away the second of the two. A search by value would find the first one instead, and the
  // serials compared below would show it.
  sheet->less(before[1].serial);
  pump();
  const QList<ComboPick> after = sheet->pickList();
  ASSERT_EQ(after.size(), 2);
  EXPECT_EQ(after[0].serial, before[0].serial) << "the other equal pick stays itself";
  EXPECT_EQ(after[1].serial, before[2].serial);
}

// Draws three states of the sheet in the looks of kLooks, at phone and tablet size, and checks on
// the rendered picture that the main texts are whole. The sheets are built here from each case's
// detail, since showComboSheet would fetch the core's unchanged one.
TEST_F(ComboOnSimcore, Screens) {
  const ComboDetail meal = detail("it-breakfast-meal");
  const QString pastry = slotId(meal, "Pastry");
  QList<ComboSlotDetail> slots;
  // With a minimum of 0 the Pastry slot may stay empty, as it does in mealPicks, so required and
  // optional slots appear in one picture.
  for (const ComboSlotDetail& s : meal.slots_()) slots << (s.id() == pastry ? withMinimum(s, 0) : s);
  const ComboDetail optional({.id = meal.id(),
                              .name = meal.name(),
                              .altName = meal.altName(),
                              .auxText = meal.auxText(),
                              .priceMinor = meal.priceMinor(),
                              .auxFlag = meal.auxFlag(),
                              .available = meal.available(),
                              .unavailableReason = meal.unavailableReason(),
                              .slots_ = slots});
  // Leaves out `available` and the reason, so the view's defaults apply. available() has to read
  // false here, because the check of the "not now" notice runs on that condition.
  const ComboDetail unavailable({.id = meal.id(),
                                 .name = meal.name(),
                                 .altName = meal.altName(),
                                 .auxText = meal.auxText(),
                                 .priceMinor = meal.priceMinor(),
                                 .auxFlag = meal.auxFlag(),
                                 .slots_ = meal.slots_()});
  const ComboDetail box = detail("it-pastry-box");
  // The three pastries fill their slot, while the latte has a size but no milk, which leaves a
  // need to be shown.
  const QList<ComboPickInput> boxPicks{pick(slotId(box, "Pastries"), "it-croissant", 2),
                                       pick(slotId(box, "Pastries"), "it-brownie"),
                                       pick(slotId(box, "Coffee"), "it-latte", 1, QStringLiteral("Medium"))};
  const QList<ComboPickInput> mealPicks{pick(slotId(meal, "Sandwich"), "it-halloumi"),
                                        pick(slotId(meal, "Drink"), "it-americano")};
  struct Case {
    const char* name;
    ComboDetail detail;
    QList<ComboPickInput> picks;
  };
  const QList<Case> cases{{"required_and_optional", optional, mealPicks},
                          {"many_choice_sizes_need", box, boxPicks},
                          {"unavailable", unavailable, mealPicks}};
  for (const test::Look& look : test::kLooks) {
    // Set before the window and sheet are built, so their texts come out in the look's language;
    // the expected texts are read through the same core.
    core->setLocale(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
    for (const Case& c : cases) {
      for (const bool tablet : {false, true}) {
        test::LookWindow dressed(look);
        QWidget& window = dressed.window;
        provideContainer(&window, *container);
        window.resize(tablet ? QSize(1180, 820) : QSize(390, 844));
        auto* nav = new Navigator(&window);
        QWidget* home = new QWidget;
        if (tablet) {
          auto* panelArea = new QWidget;
          auto* host = new KavroPanelHost(panelArea, &window);
          // The panel takes the right-hand 560 pixels: in a window 1180 wide it starts at 620. The
          // navigator moves into the panel area, so the sheet opens there and not across the whole
          // window.
          host->setGeometry(window.width() - 560, 0, 560, window.height());
          nav->setParent(panelArea);
          nav->setGeometry(0, 0, 560, window.height());
          nav->pushRoute(std::make_unique<PageRoute>([home] { return home; }, Route::Settings{"home"}));
          host->setNavigator(nav);
        } else {
          nav->setGeometry(window.rect());
          nav->pushRoute(std::make_unique<PageRoute>([home] { return home; }, Route::Settings{"home"}));
        }
        window.show();
        pump();
        // The case's own detail (some are changed from the core's), placed as showComboSheet places it.
        const ComboDraft draft({.comboId = c.detail.id(), .qty = 1, .picks = c.picks});
        // The draft is copied into the builder but the case is held by reference, so `cases` has
        // to outlive the route; the navigator is deleted within the same pass.
        launch(showKavroSheet<bool>(
            home, [&c, draft] { return new ComboSheet(c.detail, draft, CartPlace::counter()); },
            SheetOptions{.size = SheetSize::hug, .maxWidth = 640}));
        // Moves on in four steps of 300 ms, with a pump and the posted layout events after each,
        // because a quote that arrives can change the layout, which then has to settle before the
        // picture is taken.
        for (int i = 0; i < 4; ++i) {
          clock.advance(300ms);
          pump();
          QCoreApplication::sendPostedEvents();  // the layouts, as the event loop would
        }
        const QString shot = QStringLiteral("combo_sheet_%1_%2_%3")
                                 .arg(QLatin1String(c.name), QLatin1String(tablet ? "tablet" : "phone"),
                                      QLatin1String(look.name));
        const test::Shown shown = test::Shown::render(&window, shot);
        // The combo by name, its total's label; a combo that cannot be sold says so above its slots.
        EXPECT_TRUE(shown.whole({c.detail.name()}, QStringLiteral("combo-sheet"))) << shot.toStdString();
        EXPECT_TRUE(shown.whole({trKey(*core, QStringLiteral("combo.total"))}, QStringLiteral("item-total")))
            << shot.toStdString();
        if (!c.detail.available()) {
          EXPECT_TRUE(shown.whole({trKey(*core, QStringLiteral("combo.not_now"))}, QStringLiteral("combo-unavailable")))
              << shot.toStdString();
        }
        // The order matters: close the sheet, let the closing run out on the clock, then delete
        // the navigator while its window still stands. The next pass starts with a window of its
        // own and no route left over.
        if (ComboSheet* open = named<ComboSheet>(QStringLiteral("combo-sheet"), &window)) KavroSheet::close(open);
        clock.advance(600ms);
        pump();
        delete nav;
      }
    }
  }
}

}  // namespace
}  // namespace kavro
