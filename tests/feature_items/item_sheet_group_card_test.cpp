// The group card against simcore's texts: its head chips before and after a pick, taps leaving through
// the right action (none from an unavailable add-on), a highlight that opens and never closes, the
// search box from six add-ons with a keystroke rebuilding the chips alone; its looks.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QBoxLayout>
#include <QTest>

#include "app_core/core_access.h"
#include "design_system/format.h"
#include "design_system/looks.h"
#include "design_system/touch.h"
#include "design_system/status.h"
#include "design_system/theme.h"
#include "feature_items/item_sheet_addon_chips.h"
#include "feature_items/item_sheet_chip_wrap.h"
#include "feature_items/item_sheet_group_card.h"
#include "feature_items/item_sheet_optionals.h"
#include "harness/screens.h"
#include "harness/shown.h"
#include "item_sheet_scene.h"
#include "simcore/runtime.h"
#include "simcore/simcore_fixture.h"
#include "state/widget_ref.h"
#include "toolkit/fake_clock.h"
#include "toolkit/media.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;

// Prices are in minor units, so the default of 150 is 1.50 in the card's currency.
ItemAddonView addon(const char* id, const char* name, qint64 price = 150) {
  return ItemAddonView(QString::fromLatin1(id), QString::fromUtf8(name), QStringLiteral("syrup"), price);
}

// Takes the first `count` of six fixed add-ons, so the order of the list decides what a test gets:
// 3 gives Vanilla, Caramel and Hazelnut, and 4 adds Mint. `mid` cuts a count above six down to six
// without an error.
AddonGroup syrups(bool multi, bool required, int count = 3, std::optional<int> maxPicks = std::nullopt,
                  int minPicks = 0) {
  QList<ItemAddonView> all{addon("van", "Vanilla"), addon("car", "Caramel", 200), addon("haz", "Hazelnut", 0),
                           addon("min", "Mint"),    addon("coc", "Coconut"),      addon("gin", "Ginger")};
  return {QStringLiteral("syrups"), QStringLiteral("Syrups"), all.mid(0, count), multi, maxPicks, required, minPicks};
}

// Holds one card at a time as a child of the scene's window, and one list in which the card's
// actions leave their mark in the order they ran.
class GroupCard : public test::ItemSheetScene {
 protected:
  // The card goes while its parent window still exists. A parent widget deletes its children, so
  // deleting the card after the window would free it twice. In tests that never call `make` the
  // pointer is null and the delete does nothing.
  void TearDown() override {
    delete card;
    ItemSheetScene::TearDown();
  }
  // Replaces the card of an earlier call, so chip pointers taken from that card are dead
  // afterwards. `calls` is not cleared here; a test that builds a second card clears it itself.
  ItemSheetGroupCard* make(GroupCardInputs inputs, GroupCardOptions options = {}) {
    delete card;
    // Overwrites whatever currency the caller passed, which is why tests can leave that field
    // empty.
    options.currency = QStringLiteral("SAR");
    // The callbacks are given by position: pick, toggle, increase, decrease. Each logs its own
    // prefix with the add-on's id, so an action wired to the wrong slot shows up as a wrong
    // prefix.
    GroupCardActions actions{
        [this](const QString& id) { calls << QStringLiteral("pick:") + id; },
        [this](const QString& id) { calls << QStringLiteral("toggle:") + id; },
        [this](const QString& id) { calls << QStringLiteral("inc:") + id; },
        [this](const QString& id) { calls << QStringLiteral("dec:") + id; },
    };
    card = new ItemSheetGroupCard(std::move(inputs), std::move(actions), std::move(options), &window);
    card->setFixedWidth(400);
    window.show();
    card->show();
    pump();
    card->adjustSize();
    return card;
  }
  // The chips are no QObjects of their own type: tell them apart by their C++ type.
  template <typename T>
  QList<T*> chips(QWidget* in = nullptr) {
    // The search goes through all descendants and does not look at visibility, so hidden chips
    // count too.
    QList<T*> out;
    for (QWidget* w : (in ? in : card)->findChildren<QWidget*>())
      if (T* chip = dynamic_cast<T*>(w)) out << chip;
    return out;
  }
  // Matches the start of the accessible name because a chip may add to it, as in "Caramel, Sold
  // out". Gives the first match, or null when there is none.
  template <typename T>
  T* chipNamed(const QString& name, QWidget* in = nullptr) {
    for (T* chip : chips<T>(in))
      if (chip->accessibleName().startsWith(name)) return chip;
    return nullptr;
  }

  ItemSheetGroupCard* card = nullptr;
  QStringList calls;
};

// One row of the head test. One-choice rows set `picked`, multi rows set `quantities`; the texts
// from `key` on are what the head must show.
struct HeadCase {
  const char* name;
  bool multi;
  std::optional<const char*> picked;
  QList<std::pair<QString, qint64>> quantities;
  std::optional<int> maxPicks;
  int minPicks;
  const char* key;  // of the required chip
  ChipTone tone;
  const char* maxChip;    // empty: none
  const char* countChip;  // empty: none
};

class GroupCardHead : public GroupCard, public ::testing::WithParamInterface<HeadCase> {};

TEST_P(GroupCardHead, RequiredMaximumAndCountChips) {
  const HeadCase& c = GetParam();
  // The group is required in every row, since the test reads the required chip each time.
  GroupCardInputs inputs{syrups(c.multi, true, 3, c.maxPicks, c.minPicks),
                         c.picked ? std::optional(QString::fromLatin1(*c.picked)) : std::nullopt,
                         {}};
  for (const auto& [id, qty] : c.quantities) inputs.quantities.set(id, qty);
  make(inputs);
  const StatusChip* required = card->requiredChip();
  ASSERT_NE(required, nullptr);
  EXPECT_EQ(required->objectName(), QString::fromLatin1(c.key));
  EXPECT_EQ(required->tone(), c.tone);
  EXPECT_EQ(required->showsDot(), c.tone == ChipTone::warning);  // the checkmark once answered
  // A missing chip gives an empty text, which equals the empty string that stands for "none" in
  // the table.
  const auto chipText = [&](const char* name) {
    StatusChip* chip = card->findChild<StatusChip*>(QString::fromLatin1(name));
    return chip ? chip->labelPiece().text() : QString();
  };
  // The "≤" lies outside Latin-1, hence `fromUtf8`. The expected text passes through the same
  // `ltr` helper as the label has to match; for "none" it is skipped so that the expectation stays
  // empty.
  EXPECT_EQ(chipText("max-picks"), *c.maxChip ? KavroFormat::ltr(QString::fromUtf8(c.maxChip)) : QString());
  EXPECT_EQ(chipText("pick-count"), QString::fromUtf8(c.countChip));
}

// The last row has one Vanilla and three Hazelnut: four units but two distinct add-ons, so the
// count chip says 2. That is below the minimum of 3, and the required chip still turns to its
// answered state. The second row has a maximum of 1 and a pick, yet shows neither extra chip.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupCardHead,
    ::testing::Values(
        HeadCase{"OneChoiceOpen", false, std::nullopt, {}, 1, 0, "required-syrups-open", ChipTone::warning, "", ""},
        HeadCase{"OneChoicePickedNeverCountsOrCaps", false, "car", {}, 1, 0, "required-syrups-ok", ChipTone::success,
                 "", ""},
        HeadCase{"MultiOpen", true, std::nullopt, {}, 3, 0, "required-syrups-open", ChipTone::warning, "≤3", ""},
        HeadCase{"MultiCountsDistinctPicksEvenWhenMoreAreNeeded", true, std::nullopt, {{"van", 1}, {"haz", 3}}, 3, 3,
                 "required-syrups-ok", ChipTone::success, "≤3", "2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GroupCard, TapsLeaveThroughTheirActionsAndUnavailableTakesNone) {
  GroupCardInputs multi{syrups(true, false), std::nullopt, {}};
  // An add-on with a quantity gets the chip with plus and minus; Vanilla, without one, stays a
  // plain option chip.
  multi.quantities.set(QStringLiteral("haz"), 2);
  multi.unavailableReason = [](const QString& id) {
    return id == QLatin1String("car") ? std::optional(QStringLiteral("Sold out")) : std::nullopt;
  };
  make(multi);
  // An optional group without a highlight starts closed, so it is opened before its chips are
  // clicked. A required group starts open.
  card->toggleExpanded();
  pump();
  QTest::mouseClick(chipNamed<AddonOptionChip>(QStringLiteral("Vanilla")), Qt::LeftButton);
  AddonQtyChip* qty = chipNamed<AddonQtyChip>(QStringLiteral("Hazelnut"));
  ASSERT_NE(qty, nullptr);
  QTest::mouseClick(qty->plus(), Qt::LeftButton);
  // The card only reports steps and keeps the quantity it was given, so Hazelnut is still at 2
  // here and its chip is still the same one.
  QTest::mouseClick(qty->minus(), Qt::LeftButton);
  UnavailableChip* off = chipNamed<UnavailableChip>(QStringLiteral("Caramel"));
  ASSERT_NE(off, nullptr);
  EXPECT_EQ(off->accessibleName(), QStringLiteral("Caramel, Sold out"));
  QTest::mouseClick(off, Qt::LeftButton);
  pump();
  // Three entries for four clicks: the one on Caramel left nothing.
  EXPECT_EQ(calls, (QStringList{"toggle:van", "inc:haz", "dec:haz"}));

  calls.clear();
  make({syrups(false, true), QStringLiteral("van"), {}});
  QTest::mouseClick(chipNamed<AddonOptionChip>(QStringLiteral("Caramel")), Qt::LeftButton);
  pump();
  EXPECT_EQ(calls, (QStringList{"pick:car"}));
  // The tap on Caramel does not move the selection. It stays on Vanilla until the owner hands in
  // new inputs.
  EXPECT_TRUE(chipNamed<AddonOptionChip>(QStringLiteral("Vanilla"))->isSelected());
}

TEST_F(GroupCard, HighlightOpensAClosedCardAndNeverClosesOne) {
  make({syrups(true, false), std::nullopt, {}});
  EXPECT_FALSE(card->expanded());
  EXPECT_EQ(card->summaryText(), QStringLiteral("Nothing chosen"));
  // Only the change from off to on opens the card. Switching the highlight off leaves the card as
  // it is, and switching it on over an open card must not act as a toggle.
  card->setHighlighted(true);
  EXPECT_TRUE(card->expanded());
  card->setHighlighted(false);
  EXPECT_TRUE(card->expanded());
  card->setHighlighted(true);
  EXPECT_TRUE(card->expanded());
  card->toggleExpanded();
  EXPECT_FALSE(card->expanded());
  // A highlight already on does not reopen what the user closed.
  card->setHighlighted(true);
  EXPECT_FALSE(card->expanded());
}

TEST_F(GroupCard, SearchFromSixAddonsRebuildsOnlyTheChips) {
  make({syrups(true, true, 5), std::nullopt, {}});
  EXPECT_FALSE(card->hasSearch());
  make({syrups(true, true, 6), std::nullopt, {}});
  ASSERT_TRUE(card->hasSearch());
  // The counters are read after the card is built, so the checks below measure only what the
  // search text causes.
  const int heads = card->headRebuilds();
  const int chipsBefore = card->chipRebuilds();
  card->setSearchText(QStringLiteral("co"));
  card->setSearchText(QStringLiteral("coc"));
  pump();
  EXPECT_EQ(card->headRebuilds(), heads);
  // Two texts set in a row give two rebuilds; they are not merged into one.
  EXPECT_EQ(card->chipRebuilds(), chipsBefore + 2);
  // Of the six names only Coconut contains "coc".
  EXPECT_EQ((chips<AddonOptionChip>().size()), 1);
  // The text stays across closing and opening.
  card->toggleExpanded();
  card->toggleExpanded();
  // The group is required and started open, so the two toggles closed it and opened it again.
  EXPECT_EQ((chips<AddonOptionChip>().size()), 1);
}

// A price of 0 leaves the chip's name bare, as in "No lid", while 100 gives "Extra hot, +SAR
// 1.00".
OptionalFieldView optional(const char* id, const char* name, qint64 price = 0) {
  return OptionalFieldView(
      {.id = QString::fromLatin1(id), .name = QString::fromUtf8(name), .priceMinor = price, .active = true});
}

// Five fields, just enough for the search box; the first four alone do not bring it.
const QList<OptionalFieldView> kOptionals{optional("ice", "No ice"), optional("hot", "Extra hot", 100),
                                          optional("lid", "No lid"), optional("shot", "Extra shot", 300),
                                          optional("cup", "Own cup")};

TEST_F(GroupCard, OptionalsSearchFromFiveKeepsSelectedAndTapsToggle) {
  // The section lives on the stack and ends before the window does, so it takes itself off its
  // parent and is not deleted twice.
  OptionalsSection section(QStringLiteral("SAR"), [&](const QString& id) { calls << id; }, &window);
  // Without fields the section hides itself, and the next call with fields brings it back.
  section.setFields({}, {});
  EXPECT_TRUE(section.isHidden());
  section.setFields(kOptionals.mid(0, 4), {});
  EXPECT_FALSE(section.isHidden());
  EXPECT_FALSE(section.chips().hasSearch());
  section.setFields(kOptionals, {QStringLiteral("hot")});
  ASSERT_TRUE(section.chips().hasSearch());
  // Upper case on purpose: "LID" must find "No lid".
  section.chips().setSearchText(QStringLiteral("LID"));
  section.resize(400, 300);
  window.show();
  pump();
  QStringList shown;
  for (AddonOptionChip* chip : chips<AddonOptionChip>(&section)) shown << chip->accessibleName();
  // "Extra hot" does not match the search but stays because it is selected. The chips keep the
  // order of the fields, not selected or matching first.
  EXPECT_EQ(shown, (QStringList{"Extra hot, +SAR 1.00", "No lid"}));
  QTest::mouseClick(chipNamed<AddonOptionChip>(QStringLiteral("No lid"), &section), Qt::LeftButton);
  pump();
  EXPECT_EQ(calls, (QStringList{"lid"}));
}

TEST_F(GroupCard, ShowAllToggleTapsOnce) {
  int taps = 0;
  ShowAllToggle toggle(false, QStringLiteral("Show all add-ons"), [&] { ++taps; }, &window);
  // Sized by hand because the click lands in the middle of the widget.
  toggle.resize(300, 44);
  window.show();
  QTest::mouseClick(&toggle, Qt::LeftButton);
  pump();
  EXPECT_EQ(taps, 1);
}

TEST_F(GroupCard, ChipsCarryTheirKeysAndTheTrailingViewStaysWhileClosed) {
  GroupCardInputs multi{syrups(true, false), std::nullopt, {}};
  multi.quantities.set(QStringLiteral("haz"), 2);
  multi.unavailableReason = [](const QString& id) {
    return id == QLatin1String("car") ? std::optional(QStringLiteral("Sold out")) : std::nullopt;
  };
  // Made without a parent and handed to the card, which places it among its own children; the test
  // must not delete it.
  auto* trailing = new QWidget;
  trailing->setObjectName(QStringLiteral("trailing"));
  // A bare widget has no size of its own, so it needs a minimum height to take up room.
  trailing->setMinimumHeight(20);
  make(multi, {.currency = {},
               .highlighted = false,
               .ruleText = std::nullopt,
               .chipKeyOf = [](const QString& id) { return QStringLiteral("slot-chip-") + id; },
               .trailing = trailing});
  ASSERT_FALSE(card->expanded());
  EXPECT_TRUE(trailing->isVisible()) << "below the chips, and there while the card is closed";
  card->toggleExpanded();
  pump();
  // Every kind of chip carries the key it was given.
  EXPECT_TRUE(dynamic_cast<AddonOptionChip*>(card->findChild<QWidget*>(QStringLiteral("slot-chip-van"))));
  // Caramel is sold out and Hazelnut has a quantity, so the three ids cover the three kinds of
  // chip.
  EXPECT_TRUE(dynamic_cast<UnavailableChip*>(card->findChild<QWidget*>(QStringLiteral("slot-chip-car"))));
  EXPECT_TRUE(dynamic_cast<AddonQtyChip*>(card->findChild<QWidget*>(QStringLiteral("slot-chip-haz"))));
  EXPECT_TRUE(trailing->isVisible());
  card->adjustSize();
  // Positions are compared next, so the layout has to be settled first.
  card->layout()->activate();
  const QWidget* chip = card->findChild<QWidget*>(QStringLiteral("slot-chip-van"));
  // Both points are in the card's coordinates: the top of the trailing view must be at or below
  // the bottom edge of the chip.
  EXPECT_GE(trailing->mapTo(card, QPoint()).y(), chip->mapTo(card, QPoint(0, chip->height())).y()) << "below the chips";
}

// The card's body opens over 300 ms, and at once when the platform asks for reduced motion.
TEST_F(GroupCard, TheBodyMovesOverTimeAndAtOnceUnderReducedMotion) {
  make({syrups(true, false), std::nullopt, {}});
  EXPECT_EQ(card->bodyHeight(), 0);
  card->toggleExpanded();
  clock.advance(150ms);
  const int midway = card->bodyHeight();
  EXPECT_GT(midway, 0);
  // Now 350 ms in all, past the end of the 300 ms movement, so this height is the full one.
  clock.advance(200ms);
  const int open = card->bodyHeight();
  EXPECT_GT(open, midway);

  // Set on the window while the card exists, so the card must heed the setting without being
  // rebuilt.
  overrideMedia(&window, MediaOverride{.reducedMotion = true});
  card->toggleExpanded();
  // A single short step, far less than the movement would need, has to be enough to close the
  // body.
  clock.advance(16ms);
  EXPECT_EQ(card->bodyHeight(), 0);
  card->toggleExpanded();
  clock.advance(16ms);
  EXPECT_EQ(card->bodyHeight(), open);
}

// Every tap gives the selection pulse before its action; the unavailable chip gives neither.
TEST_F(GroupCard, EachTapPulsesBeforeItsAction) {
  // The device is shared beyond this test and its callback captures the fixture, so the previous
  // one is put back at the end. An ASSERT in between would return early and leave the callback
  // pointing at a dead fixture.
  const KavroHaptics::Device previous =
      KavroHaptics::setDevice([this](HapticPulse p) { calls << (p == HapticPulse::selection ? "pulse" : "other"); });
  GroupCardInputs multi{syrups(true, true), std::nullopt, {}};
  multi.quantities.set(QStringLiteral("haz"), 2);
  multi.unavailableReason = [](const QString& id) {
    return id == QLatin1String("car") ? std::optional(QStringLiteral("Sold out")) : std::nullopt;
  };
  make(multi);
  calls.clear();
  QTest::mouseClick(chipNamed<AddonOptionChip>(QStringLiteral("Vanilla")), Qt::LeftButton);
  pump();
  // Only the last two entries are compared, so more pulses may come before them. The step below is
  // compared with the whole list.
  EXPECT_EQ(calls.mid(calls.size() - 2), (QStringList{"pulse", "toggle:van"}));
  calls.clear();
  QTest::mouseClick(chipNamed<AddonQtyChip>(QStringLiteral("Hazelnut"))->plus(), Qt::LeftButton);
  pump();
  EXPECT_EQ(calls, (QStringList{"pulse", "inc:haz"})) << "a step has no press pulse of its own";
  calls.clear();
  QTest::mouseClick(chipNamed<UnavailableChip>(QStringLiteral("Caramel")), Qt::LeftButton);
  pump();
  EXPECT_TRUE(calls.isEmpty());
  KavroHaptics::setDevice(previous);
}

TEST_F(GroupCard, Screens) {
  // Renders the card and checks that it shows `shows`, whole.
  const auto shoot = [&](const test::Look& look, const char* name, const QStringList& shows, GroupCardInputs inputs,
                         GroupCardOptions options = {}, const std::function<void()>& then = {}) {
    core->setLocale(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
    KavroThemeManager theme;
    theme.setChoice(look.dark ? ThemeChoice::dark : ThemeChoice::light);
    theme.attach(&window);
    window.setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
    window.setAutoFillBackground(true);
    // Built after locale, theme and direction are set, so the card starts out in the look being
    // rendered.
    make(std::move(inputs), std::move(options));
    card->move(10, 10);
    if (then) then();
    pump();
    // Longer than the 300 ms of the body, so a card that `then` opened or closed is at rest in the
    // picture.
    clock.advance(400ms);
    pump();
    card->adjustSize();
    // The card is 400 wide and sits at 10, 10; the extra 20 each way leaves an even margin of 10.
    window.resize(420, card->height() + 20);
    const test::Shown shown =
        test::Shown::render(&window, QStringLiteral("item_group_card_%1_%2").arg(QLatin1String(name), QLatin1String(look.name)));
    EXPECT_TRUE(shown.whole(QStringList{QStringLiteral("Syrups")} + shows)) << name << " " << look.name;
  };
  for (const test::Look& look : test::kLooks) {
    const QStringList three{QStringLiteral("Vanilla"), QStringLiteral("Caramel"), QStringLiteral("Hazelnut")};
    // Collapsed, the card shows what was picked; expanded, every choice.
    shoot(look, "one_choice_collapsed", {QStringLiteral("Caramel")}, {syrups(false, false), QStringLiteral("car"), {}});
    shoot(look, "one_choice_expanded", three, {syrups(false, true), QStringLiteral("car"), {}});
    GroupCardInputs multi{syrups(true, true, 4, 3), std::nullopt, {}};
    multi.quantities.set(QStringLiteral("van"), 1);
    multi.quantities.set(QStringLiteral("car"), 3);
    // Caramel at 200 taken three times is 600 minor units, the "6.00" expected below.
    multi.priceOf = [](const QString& id) -> qint64 { return id == QLatin1String("car") ? 200 : 150; };
    multi.unavailableReason = [](const QString& id) {
      return id == QLatin1String("min") ? std::optional(QStringLiteral("Sold out")) : std::nullopt;
    };
    shoot(look, "multi_quantities",
          three + QStringList{QStringLiteral("Mint"), QStringLiteral("Sold out"), QStringLiteral("6.00")}, multi);
    // The group is required and starts open, so one toggle closes it. The summary marks a quantity
    // only above one: Vanilla has 1 and no mark.
    shoot(look, "multi_collapsed", {QStringLiteral("Vanilla, Caramel ×3")}, multi, {}, [&] { card->toggleExpanded(); });
    {
      // The optionals section and the show-all toggle under it.
      core->setLocale(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
      KavroThemeManager theme;
      theme.setChoice(look.dark ? ThemeChoice::dark : ThemeChoice::light);
      // A top-level widget of its own, not a child of the scene's window, so it needs its own
      // container, theme and direction. Declared after the theme, it is destroyed before it.
      QWidget page;
      provideContainer(&page, *container);
      theme.attach(&page);
      page.setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
      page.setAutoFillBackground(true);
      auto* column = new QVBoxLayout(&page);
      auto* section = new OptionalsSection(QStringLiteral("SAR"), {}, &page);
      column->addWidget(section);
      // The two states of the toggle are spread over the looks: dark ones show the switched-on
      // text, light ones the other.
      column->addWidget(new ShowAllToggle(look.dark, look.dark ? QStringLiteral("Show this item's add-ons")
                                                                 : QStringLiteral("Show all add-ons"),
                                          {}, &page));
      column->addStretch(1);
      section->setFields(kOptionals, {QStringLiteral("hot"), QStringLiteral("cup")});
      page.resize(420, 400);
      page.show();
      pump();
      const test::Shown shown = test::Shown::render(&page, QStringLiteral("item_optionals_%1").arg(QLatin1String(look.name)));
      EXPECT_TRUE(shown.whole({QStringLiteral("No ice"), QStringLiteral("Extra hot"), QStringLiteral("Extra shot"),
                               QStringLiteral("3.00"), QStringLiteral("Own cup"),
                               look.dark ? QStringLiteral("Show this item's add-ons") : QStringLiteral("Show all add-ons")}))
          << look.name;
    }
    // An optional group would start closed; being built with the highlight on opens it, so all six
    // names must be visible.
    shoot(look, "with_search_highlighted", three + QStringList{QStringLiteral("Mint"), QStringLiteral("Coconut"), QStringLiteral("Ginger")},
          {syrups(true, false, 6), std::nullopt, {}}, {.currency = {}, .highlighted = true});
  }
}

}  // namespace
}  // namespace kavro
