// The item sheet over simcore's demo latte: the keys, the guide and its highlight, the add that
// stays open, editing, the guide from the disabled button only in a panel page, the meal upgrade and
// results that arrive after the sheet closed; its looks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "app_core/app_toast.h"
#include "app_core/core_access.h"
#include "core_bridge/generated/api/orders.h"
#include "core_bridge/generated/api/till.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "design_system/button.h"
#include "design_system/chrome_values.h"
#include "design_system/field.h"
#include "design_system/looks.h"
#include "design_system/panel.h"
#include "design_system/sheet.h"
#include "design_system/theme.h"
#include "design_system/design_support.h"
#include "feature_items/item_detail_sheet.h"
#include "feature_items/item_sheet_header_extras.h"
#include "feature_items/item_sheet_addon_chips.h"
#include "feature_items/item_sheet_footer.h"
#include "feature_items/item_sheet_header_extras.h"
#include <QScrollArea>
#include "harness/screens.h"
#include "order_hub/catalog_state.h"
#include "order_hub/hub_window.h"
#include "order_hub/order_providers.h"
#include "panel_window.h"
#include "simcore/core_error.h"
#include "simcore/runtime.h"
#include "simcore/simcore_fixture.h"
#include "simcore/test_control.h"
#include "toolkit/anchored_popover.h"
#include "toolkit/async.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;

// This number and the next tell TestControl which core call to hold back or make fail, so both
// have to match the numbers the core uses.
constexpr int32_t kItemMealDraft = 142;
constexpr int32_t kCartAddConfigured = 33;

// Opens the real sheet on the simulated core with fake time. Nothing moves by itself: a test acts,
// lets pump or settle carry replies, posted events and timers forward, and then reads the sheet,
// the cart or the recorded results.
class ItemSheetOnSimcore : public test::SimcoreTellerFixture {
 protected:
  // The base comes first because the container is built around its core. The pump lets the
  // start-up replies in, so the catalog is filled before argsFor looks an item up in it.
  void SetUp() override {
    SimcoreTellerFixture::SetUp();
    container.emplace(std::vector<Override>{bridgeProvider.overrideWithValue(core)});
    launch(container->notifier(orderProvider).ensureInit());
    pump();
    toasts.emplace(container->listen(appToastProvider, [](const std::optional<ToastData>&) {}));
  }
  void TearDown() override {
    // A sheet still open leaves with no result before its window goes.
    if (screen) screen->nav->popUntil([](const Route& r) { return r.isFirst(); });
    // The exit runs here while window and container both still exist. After that the window goes
    // before the container it was built from, and the base with its core goes last.
    settle();
    screen.reset();
    toasts.reset();
    container.reset();
    SimcoreTellerFixture::TearDown();
  }
  // One round lets core replies in, delivers posted events and moves the clock by 20 ms. The
  // default of 12 rounds is thus 240 ms of fake time, which counts in tests that measure how long
  // something lasts.
  void pump(int rounds = 12) {
    for (int i = 0; i < rounds; ++i) {
      simcore::Runtime::instance().drain();
      // Layout requests too: a hugging sheet follows its content's size through them.
      QCoreApplication::sendPostedEvents();
      clock.advance(20ms);
    }
  }
  // The item comes from the loaded catalog, its add-ons and groups straight from the core. For an
  // unknown id the expectation fails first, and value() then throws and ends the test.
  ItemSheetArgs argsFor(const QString& itemId, std::optional<CartLineView> edit = std::nullopt,
                        std::optional<ComboPickInput> pick = std::nullopt) {
    const std::optional<MenuItemView> item = container->read(catalogProvider).menuItemById(itemId);
    EXPECT_TRUE(item.has_value());
    return ItemSheetArgs::make(std::move(pick), CartPlace::counter(), item.value(), settled(core->listItemAddons(itemId)),
                               settled(core->listItemModifierGroups(itemId)), std::move(edit));
  }
  // Opens the sheet over a phone window's page (or the given context) and waits for its entrance.
  ItemDetailSheet* open(ItemSheetArgs args, QWidget* context = nullptr) {
    // Without a context a new phone window replaces the one before, along with a sheet that may
    // still be on it. A caller with its own window or page passes it to keep it.
    if (!context) {
      screen.emplace(*container);
      context = screen->page;
    }
    // Cleared on each opening, so results and closed speak of the newest sheet.
    results.clear();
    closed = false;
    launchFor(context, showItemDetailSheet(context, std::move(args)),
              [this](std::optional<ItemSheetResult> r) {
                closed = true;
                results << r;
              });
    // Longer than the entrance takes, so tests begin with a sheet at rest. If no sheet is found
    // the cast gives null, which the callers look out for before they use it.
    clock.advance(600ms);
    pump();
    return dynamic_cast<ItemDetailSheet*>(context->window()->findChild<QWidget*>(QStringLiteral("item-detail-sheet")));
  }
  // Sends the press to whatever has the focus, as a real keyboard would, and falls back to the
  // sheet's key node. There is no release event. The two rounds afterwards use up 40 ms of fake
  // time.
  void key(ItemDetailSheet* sheet, int code, const QString& text = {}, bool repeat = false,
           Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : sheet->keyNode();
    QKeyEvent press(QEvent::KeyPress, code, mods, text, repeat);
    QApplication::sendEvent(target, &press);
    pump(2);
  }
  // Lets replies in, then the sheet's exit run.
  void settle() {
    // 240 ms for the replies, 600 ms for the exit and 240 ms for what follows it, 1080 ms in all.
    pump();
    clock.advance(600ms);
    pump();
  }
  QString toast() {
    const std::optional<ToastData> t = container->read(appToastProvider);
    return t ? t->message : QString();
  }
  // Picks the size and the milk, so nothing is left open.
  void answer(ItemDetailSheet* sheet) {
    // Safe to call on a sheet that already has its oat: a milk stays when tapped again, so the
    // second call changes the size at most. The group texts are not needed here, so the keys stand
    // in for them.
    sheet->config().selectSize(QStringLiteral("Medium"));
    for (const AddonGroup& g : fromCoreGroups(sheet->args(), [](const QString& k) { return k; }))
      if (g.id == QLatin1String("mg-milk")) sheet->config().toggleSingle(g, QStringLiteral("ad-milk-oat"));
    pump();
  }
  QList<CartLineView> lines() { return container->read(cartProvider(CartPlace::counter())).lines; }
  // The core's language and a window's theme, direction and locale as `look` has them.
  void dress(QWidget& window, KavroThemeManager& theme, const test::Look& look) {
    // The language is set before the hub is initialised again, so that the texts it loads are
    // already in it. The window is dressed before a sheet is opened in it.
    core->setLocale(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
    launch(container->notifier(orderProvider).ensureInit());
    pump();
    theme.setChoice(look.dark ? ThemeChoice::dark : ThemeChoice::light);
    theme.attach(&window);
    window.setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
    window.setLocale(look.rtl ? QLocale(QLocale::Arabic) : QLocale(QLocale::English));
  }
  // A size chosen and Return pressed with the milk still open: the guide to it.
  void toGuide(ItemDetailSheet* sheet) {
    // Size first, so the milk is the group that is open. From the key press to the end of this
    // helper 380 ms pass, which is well inside the highlight's time, so a picture taken next still
    // shows it.
    sheet->config().selectSize(QStringLiteral("Large"));
    pump();
    key(sheet, Qt::Key_Return);
    clock.advance(300ms);
    pump(2);
  }

  ScopedFakeClock clock;
  // Optional, like the subscription and the window below, so that TearDown can end them in its own
  // order while the base still has its core.
  std::optional<ProviderContainer> container;
  std::optional<Subscription> toasts;
  std::optional<test::HubWindow> screen;
  // An entry is added when a sheet closes. An entry without a value means that it closed with
  // nothing to hand back; an empty list means that it has not closed.
  QList<std::optional<ItemSheetResult>> results;
  bool closed = false;
};

struct KeyStroke {
  // Zero stands for a character that arrives without a key code, so the sheet has to go by the
  // text.
  int code;
  // UTF-8, so the Arabic digits and the minus sign can be written as they are.
  const char* text;
  // Marks the press as one that the keyboard repeats while the key is held down.
  bool repeat = false;
  Qt::KeyboardModifiers mods = Qt::NoModifier;
};

struct KeyCase {
  const char* name;
  QList<KeyStroke> strokes;
  // The quantity after the last stroke; a new sheet starts at 1.
  int qty;
};

// The fixture brings its own base class, so the parameter comes in through gtest's separate
// interface and not through TestWithParam.
class ItemSheetKeys : public ItemSheetOnSimcore, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ItemSheetKeys, SetTheQuantity) {
  ItemDetailSheet* sheet = open(argsFor(QStringLiteral("it-latte")));
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->keyNode()->hasFocus()) << "the keys are claimed after the first frame";
  for (const KeyStroke& s : GetParam().strokes) key(sheet, s.code, QString::fromUtf8(s.text), s.repeat, s.mods);
  EXPECT_EQ(sheet->config().state().qty, GetParam().qty);
}

// Held digits count once: 5, then a repeated 6 twice, stays 5. Held plus and minus do repeat: 1
// goes to 4 with three presses, and 4 goes to 2 with the minus sign and a repeated hyphen. The
// keypad digit has no text and is known by its code, the Arabic ones have no code and are known by
// their text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemSheetKeys,
    ::testing::Values(
        KeyCase{"AsciiDigit", {{Qt::Key_5, "5"}}, 5},
        KeyCase{"ArabicIndicSeven", {{0, "٧"}}, 7},
        KeyCase{"ExtendedArabicIndicThree", {{0, "۳"}}, 3},
        KeyCase{"NumpadDigitKey", {{Qt::Key_4, "", false, Qt::KeypadModifier}}, 4},
        KeyCase{"ZeroIsNoDigit", {{Qt::Key_0, "0"}}, 1},
        KeyCase{"HeldDigitSetsOnce", {{Qt::Key_5, "5"}, {Qt::Key_6, "6", true}, {Qt::Key_6, "6", true}}, 5},
        KeyCase{"HeldPlusRepeats", {{Qt::Key_Plus, "+"}, {Qt::Key_Plus, "+", true}, {Qt::Key_Plus, "+", true}}, 4},
        KeyCase{"MinusSignCharacter", {{Qt::Key_4, "4"}, {0, "−"}, {Qt::Key_Minus, "-", true}}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Under the name, the item's alternative name as the branch wrote it (not the text the front-end only carries).
TEST_F(ItemSheetOnSimcore, TheHeaderShowsTheAlternativeNameUnderTheName) {
  ItemDetailSheet* sheet = open(argsFor(QStringLiteral("it-latte")));
  ASSERT_NE(sheet, nullptr);
  ItemSheetHeader* header = nullptr;  // not a Q_OBJECT: found by its C++ type
  for (QWidget* w : sheet->findChildren<QWidget*>())
    if (auto* h = dynamic_cast<ItemSheetHeader*>(w)) header = h;
  ASSERT_NE(header, nullptr);
  // isHidden tells whether the subtitle itself was hidden, whatever the state of its parents.
  EXPECT_FALSE(header->subtitle()->isHidden());
  EXPECT_EQ(header->subtitle()->label().text(), QStringLiteral("لاتيه"));
}

TEST_F(ItemSheetOnSimcore, DigitsTypedIntoTheNoteStayInTheNote) {
  ItemDetailSheet* sheet = open(argsFor(QStringLiteral("it-latte")));
  ASSERT_NE(sheet, nullptr);
  auto* edit = sheet->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  // Takes the focus away from the sheet's key node. Neither the 5 nor the plus may then reach the
  // quantity, which stays at 1.
  edit->setFocus();
  QTest::keyClicks(edit, QStringLiteral("5+"));
  pump();
  EXPECT_EQ(sheet->config().state().qty, 1);
  EXPECT_EQ(sheet->notes().text(), QStringLiteral("5+"));
  // Focus falling back to the sheet's scope comes back to the keys.
  sheet->setFocus();
  pump(2);
  EXPECT_TRUE(sheet->keyNode()->hasFocus());
}

TEST_F(ItemSheetOnSimcore, EnterGuidesToTheOpenGroupAndTheHighlightEnds) {
  ItemDetailSheet* sheet = open(argsFor(QStringLiteral("it-latte")));
  ASSERT_NE(sheet, nullptr);
  // With the size answered, the milk is the one thing left open, so the guide has a single place
  // to go.
  sheet->config().selectSize(QStringLiteral("Medium"));
  pump();
  key(sheet, Qt::Key_Return);
  EXPECT_EQ(sheet->guided(), QStringLiteral("mg-milk"));
  // Enter led to the open group instead of adding the item, so the cart is still empty.
  EXPECT_TRUE(lines().isEmpty());
  // The key press has used 40 ms already. The highlight is still there at 1340 ms and gone at 1540
  // ms, so its length has to stay between these two.
  clock.advance(1300ms);
  EXPECT_EQ(sheet->guided(), QStringLiteral("mg-milk"));
  clock.advance(200ms);
  EXPECT_FALSE(sheet->guided().has_value());
}

TEST_F(ItemSheetOnSimcore, EnterWithNothingOpenAddsAndCloses) {
  ItemDetailSheet* sheet = open(argsFor(QStringLiteral("it-latte")));
  ASSERT_NE(sheet, nullptr);
  answer(sheet);
  // Keeps the reply back, so that the sheet can be seen in the middle of its commit.
  simcore::TestControl::delayReplies(kCartAddConfigured);
  key(sheet, Qt::Key_Enter);
  EXPECT_TRUE(sheet->config().state().committing);
  // A second Enter while the commit runs does nothing.
  key(sheet, Qt::Key_Enter);
  simcore::TestControl::releaseDelayed();
  settle();
  // One line with quantity 1: the second Enter neither added another line nor raised the first
  // one.
  ASSERT_EQ(lines().size(), 1);
  EXPECT_EQ(lines().first().qty(), 1);
  EXPECT_TRUE(closed);
  // An ordinary add goes to the cart and returns nothing to the opener, so there is exactly one
  // entry and it has no value.
  EXPECT_EQ(results, (QList<std::optional<ItemSheetResult>>{std::nullopt}));
}

TEST_F(ItemSheetOnSimcore, LongPressAddsAndStaysOpenWithItsPicks) {
  ItemDetailSheet* sheet = open(argsFor(QStringLiteral("it-latte")));
  ASSERT_NE(sheet, nullptr);
  answer(sheet);
  KavroButton* add = sheet->footer()->actionButton();
  QTest::mousePress(add, Qt::LeftButton, {}, add->rect().center());
  // The button is held for 600 ms of fake time, long enough to count as a long press before the
  // release arrives.
  clock.advance(600ms);
  QTest::mouseRelease(add, Qt::LeftButton, {}, add->rect().center());
  settle();
  // A single line shows that the release after the long press did not add the item again as a tap.
  EXPECT_EQ(lines().size(), 1);
  EXPECT_FALSE(closed);
  EXPECT_EQ(toast(), QStringLiteral("Added. Add another?"));
  EXPECT_EQ(sheet->config().state().size, QStringLiteral("Medium"));
}

TEST_F(ItemSheetOnSimcore, EditingUpdatesWithoutALongPressAndOffersTheRecipeChit) {
  ItemDetailSheet* sheet = open(argsFor(QStringLiteral("it-latte")));
  answer(sheet);
  // Puts a real line into the cart, so the sheet opened next edits something that the core knows.
  // That second opening brings a new phone window.
  launch(sheet->commit());
  settle();
  ASSERT_EQ(lines().size(), 1);
  sheet = open(argsFor(QStringLiteral("it-latte"), lines().first()));
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->footer()->actionButton()->label(), QStringLiteral("Update item"));
  EXPECT_FALSE(sheet->footer()->data().onActionLongPress);
  EXPECT_FALSE(sheet->last().has_value());
  EXPECT_NE(sheet->findChild<QWidget*>(QStringLiteral("item-send-recipe")), nullptr);
  EXPECT_EQ(sheet->config().state().size, QStringLiteral("Medium"));
}

TEST_F(ItemSheetOnSimcore, PickModeTakesOnlyEnterAndEscape) {
  // The pick brings its size and a note. The milk is still missing, so it has to be chosen before
  // Enter can finish.
  ComboPickInput pick({.slotId = QStringLiteral("slot-drink"),
                       .itemId = QStringLiteral("it-latte"),
                       .sizeLabel = QStringLiteral("Small"),
                       .qty = 1,
                       .note = QStringLiteral("no lid")});
  ItemDetailSheet* sheet = open(argsFor(QStringLiteral("it-latte"), std::nullopt, pick));
  ASSERT_NE(sheet, nullptr);
  // No stepper is shown, and the keys 5 and plus leave the quantity at 1 as well.
  EXPECT_TRUE(sheet->footer()->minus()->isHidden());
  EXPECT_EQ(sheet->notes().text(), QStringLiteral("no lid"));
  key(sheet, Qt::Key_5, QStringLiteral("5"));
  key(sheet, Qt::Key_Plus, QStringLiteral("+"));
  EXPECT_EQ(sheet->config().state().qty, 1);
  for (const AddonGroup& g : fromCoreGroups(sheet->args(), [](const QString& k) { return k; }))
    if (g.id == QLatin1String("mg-milk")) sheet->config().toggleSingle(g, QStringLiteral("ad-milk-oat"));
  pump();
  key(sheet, Qt::Key_Return);
  settle();
  ASSERT_EQ(results.size(), 1);
  ASSERT_TRUE(results.first().has_value());
  // The result can hold a pick or a meal draft, and here it has to be the pick. It keeps the slot
  // and the note it came with and gains the oat.
  const ComboPickInput* back = std::get_if<ComboPickInput>(&*results.first());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->slotId(), QStringLiteral("slot-drink"));
  EXPECT_EQ(back->note(), QStringLiteral("no lid"));
  EXPECT_EQ(back->addons(), (QList<AddonSelection>{AddonSelection(QStringLiteral("ad-milk-oat"), 1)}));
  // The choice goes back to whoever opened the sheet, and the cart is not touched.
  EXPECT_TRUE(lines().isEmpty());
}

TEST_F(ItemSheetOnSimcore, TheDisabledButtonGuidesOnlyInAPanelPage) {
  ItemDetailSheet* sheet = open(argsFor(QStringLiteral("it-latte")));
  ASSERT_NE(sheet, nullptr);
  EXPECT_FALSE(sheet->footer()->data().onDisabledTap) << "a bottom sheet's disabled button does nothing";
  KavroSheet::close(sheet);
  settle();

  QWidget window;
  provideContainer(&window, *container);
  // Gives the window a panel page, in which the sheet opens in place of a bottom sheet.
  QWidget* home = test::mountPanelHost(window);
  window.show();
  pump();
  sheet = open(argsFor(QStringLiteral("it-latte")), home);
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(sheet->inPanelPage());
  sheet->config().selectSize(QStringLiteral("Medium"));
  pump();
  ASSERT_TRUE(sheet->footer()->data().onDisabledTap);
  // Qt gives a disabled button no mouse events, so a separate widget takes the click for it.
  QWidget* cover = sheet->footer()->disabledTap();
  QTest::mouseClick(cover, Qt::LeftButton, {}, cover->rect().center());
  pump(2);
  EXPECT_EQ(sheet->guided(), QStringLiteral("mg-milk"));
  // Closed here because the window is a local of this test and TearDown looks after the phone
  // window's routes alone.
  KavroSheet::close(sheet);
  settle();
}

// A tap on a required one-choice group's chip: a panel page guides on to the next open group, a
// bottom sheet does not. The guide rebuilds the cards while the tapped chip is still taking its
// release, so the chip must outlive its own tap.
struct AdvanceCase {
  const char* name;
  // Chooses between a panel page and the phone's bottom sheet.
  bool panel;
  // The group highlighted after the tap; no value means that the guide stays away.
  std::optional<QString> guided;
};

class AutoAdvance : public ItemSheetOnSimcore, public ::testing::WithParamInterface<AdvanceCase> {};

TEST_P(AutoAdvance, AfterARequiredOneChoicePick) {
  // The syrup becomes a second required one-choice group, after the milk.
  site->store().db().exec(
      "UPDATE modifier_groups SET required = 1, min_picks = 1, max_picks = 1 WHERE id = 'mg-syrup'");
  QWidget window;
  // Stays null for the bottom sheet, which makes open() bring its own phone window.
  QWidget* context = nullptr;
  if (GetParam().panel) {
    provideContainer(&window, *container);
    context = test::mountPanelHost(window);
    window.show();
    pump();
  }
  ItemDetailSheet* sheet = open(argsFor(QStringLiteral("it-latte")), context);
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(sheet->inPanelPage(), GetParam().panel);
  sheet->config().selectSize(QStringLiteral("Medium"));
  pump();
  // Found by the start of its accessible name, so whatever follows the add-on's name does not
  // matter. A real click is needed, since the rebuild has to happen while the chip handles its
  // release.
  QWidget* oat = nullptr;
  for (QWidget* w : sheet->groupRow(QStringLiteral("mg-milk"))->findChildren<QWidget*>())
    if (w->isVisible() && w->accessibleName().startsWith(QStringLiteral("Oat milk"))) oat = w;
  ASSERT_NE(oat, nullptr);
  QTest::mouseClick(oat, Qt::LeftButton, {}, oat->rect().center());
  pump(2);
  // Null when the group has no pick. The pick has to be there in both cases; they differ just in
  // what is highlighted afterwards.
  const QString* milk = sheet->config().state().single.find(QStringLiteral("mg-milk"));
  ASSERT_NE(milk, nullptr);
  EXPECT_EQ(*milk, QStringLiteral("ad-milk-oat"));
  EXPECT_EQ(sheet->guided(), GetParam().guided);
  KavroSheet::close(sheet);
  settle();
}

INSTANTIATE_TEST_SUITE_P(Cases, AutoAdvance,
                         ::testing::Values(AdvanceCase{"PanelPageGuidesOn", true, QStringLiteral("mg-syrup")},
                                           AdvanceCase{"BottomSheetStays", false, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MealCase {
  const char* name;
  bool refused;
};

class MealUpgrade : public ItemSheetOnSimcore, public ::testing::WithParamInterface<MealCase> {};

TEST_P(MealUpgrade, ClosesWithTheDraftOrSaysTheRefusal) {
  ItemDetailSheet* sheet = open(argsFor(QStringLiteral("it-latte")));
  ASSERT_NE(sheet, nullptr);
  answer(sheet);
  QWidget* banner = sheet->findChild<QWidget*>(QStringLiteral("make-it-a-meal"));
  ASSERT_TRUE(banner && banner->isVisible()) << "the latte is a choice of the breakfast meal";
  // Has to be set before the banner is clicked, because the click is what sends the call.
  if (GetParam().refused)
    simcore::TestControl::failWith(kItemMealDraft, simcore::CoreError::validation(QStringLiteral("item_id"),
                                                                                  QStringLiteral("is in no meal")));
  QTest::mouseClick(banner, Qt::LeftButton, {}, banner->rect().center());
  settle();
  if (GetParam().refused) {
    // A refusal leaves the sheet open with its picks and says why in a toast. A success closes it
    // and hands over a draft that already contains picks. The cart is empty either way.
    EXPECT_FALSE(closed);
    EXPECT_FALSE(toast().isEmpty());
  } else {
    ASSERT_EQ(results.size(), 1);
    ASSERT_TRUE(results.first().has_value());
    const ComboDraft* draft = std::get_if<ComboDraft>(&*results.first());
    ASSERT_NE(draft, nullptr);
    EXPECT_FALSE(draft->picks().isEmpty());
  }
  EXPECT_TRUE(lines().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, MealUpgrade, ::testing::Values(MealCase{"Success", false}, MealCase{"Refusal", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ItemSheetOnSimcore, AMealDraftArrivingAfterEscapeChangesNothing) {
  ItemDetailSheet* sheet = open(argsFor(QStringLiteral("it-latte")));
  ASSERT_NE(sheet, nullptr);
  answer(sheet);
  // Holds the draft back so that Escape closes the sheet while the request is still under way.
  simcore::TestControl::delayReplies(kItemMealDraft);
  launch(sheet->makeItAMeal());
  pump(2);
  key(sheet, Qt::Key_Escape);
  settle();
  EXPECT_TRUE(closed);
  simcore::TestControl::releaseDelayed();
  settle();
  // Still the one entry from Escape. The late draft adds no second result and shows no toast.
  EXPECT_EQ(results, (QList<std::optional<ItemSheetResult>>{std::nullopt}));
  EXPECT_TRUE(toast().isEmpty());
}

// A chip's tap repaints what it changed and nothing else: no ancestor, neighbour or unchanged part may
// mark the window dirty, or every tap repaints the whole sheet.
struct RepaintCase {
  const char* name;
  // Looks the chip up when the test asks, once the sheet has settled, since the chips do not exist
  // when the cases are listed.
  QWidget* (*tapped)(ItemDetailSheet*);
  QList<QWidget*> (*mayRepaint)(ItemDetailSheet*);  // what the tap changes
};

class ChipTapRepaint : public ItemSheetOnSimcore, public ::testing::WithParamInterface<RepaintCase> {};

// Compares the region painted after one tap with the places that may change. Everything before the
// tap serves to get a quiet, fully painted window, so that no leftover update is blamed on the
// tap.
TEST_P(ChipTapRepaint, CoversOnlyWhatChanged) {
  // An earlier sale: the header offers its configuration again, beside the meal.
  settled(core->openTill(settled(core->suggestedOpeningCashMinor()), std::nullopt));
  settled(core->cartAddConfigured(std::nullopt, QStringLiteral("it-latte"), QStringLiteral("Large"),
                                  {AddonSelection(QStringLiteral("ad-milk-oat"), 1)}, {}, 1, std::nullopt));
  settled(core->checkout(std::nullopt, CheckoutInput({.methodId = MethodId(QStringLiteral("card"))})));
  ItemDetailSheet* sheet = open(argsFor(QStringLiteral("it-latte")));
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(sheet->last().has_value());
  // Medium is chosen beforehand, so the summary already exists and the tap does not make the sheet
  // grow. The size case then moves the choice from Medium to Large.
  sheet->config().selectSize(QStringLiteral("Medium"));
  settle();  // the sheet grows to the summary that appears
  QWidget& window = screen->window;
  QCoreApplication::processEvents();  // the window's expose: only a mapped window paints
  ASSERT_TRUE(window.testAttribute(Qt::WA_Mapped));
  // The update request Qt posts to the top-level widget after a change: it paints what is dirty.
  const auto frame = [&window] {
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&window, &request);
  };
  // Paints what is still dirty from the set-up, before the recording begins.
  frame();
  QWidget* chip = GetParam().tapped(sheet);
  ASSERT_NE(chip, nullptr);
  // A card rebuilds its chips after a pick: the tapped one may be gone by the frame.
  const QRect chipArea(chip->mapTo(&window, QPoint()), chip->size());
  test::PaintCounter paints;
  // Installed after that first frame and removed after the second, so it records what lies between
  // the two.
  window.installEventFilter(&paints);
  test::tap(chip, clock);
  clock.advance(20ms);  // the rebuild's frame
  QCoreApplication::sendPostedEvents();
  frame();
  window.removeEventFilter(&paints);

  EXPECT_TRUE(sheet->keyNode()->hasFocus()) << "the keys stay with the sheet";
  // Without this, a tap that painted nothing at all would pass as well.
  EXPECT_TRUE(paints.painted.intersects(chipArea)) << "the tapped chip shows its pick";
  QRegion allowed;
  // Asked after the tap, because a pick may replace widgets. Each one counts with its whole
  // rectangle, in the window's coordinates.
  for (QWidget* w : GetParam().mayRepaint(sheet)) {
    ASSERT_NE(w, nullptr);
    allowed += QRect(w->mapTo(&window, QPoint()), w->size());
  }
  const QRegion stray = paints.painted - allowed;
  EXPECT_TRUE(stray.isEmpty()) << "repainted beyond the change: " << QDebug::toString(stray).toStdString()
                               << " of the window " << QDebug::toString(window.rect()).toStdString();
}

// Null if there is no such widget; the test body looks out for that before it uses one.
QWidget* named(ItemDetailSheet* sheet, const char* name) {
  return sheet->findChild<QWidget*>(QString::fromLatin1(name));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChipTapRepaint,
    ::testing::Values(
        RepaintCase{"SizeChip", [](ItemDetailSheet* s) { return named(s, "item-size-Large"); },
                    [](ItemDetailSheet* s) {
                      // Medium loses the choice, Large gains it, and the summary names the new
                      // size.
                      return QList<QWidget*>{named(s, "item-size-Medium"), named(s, "item-size-Large"),
                                             named(s, "item-summary")};
                    }},
        // A pick rebuilds its card, whose column lays out again; the main button turns ready.
        RepaintCase{"MilkChip",
                    [](ItemDetailSheet* s) -> QWidget* {
                      // The first chip in the milk's row will do. With the size already chosen, a
                      // milk completes the selection, which is why the main button may repaint
                      // too.
                      for (QWidget* w : s->groupRow(QStringLiteral("mg-milk"))->findChildren<QWidget*>())
                        if (dynamic_cast<AddonOptionChip*>(w)) return w;
                      return nullptr;
                    },
                    [](ItemDetailSheet* s) {
                      return QList<QWidget*>{s->groupRow(QStringLiteral("mg-milk"))->parentWidget(),
                                             named(s, "item-summary"), s->footer()->actionButton()};
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// Takes four pictures for each look: as opened, guided to the milk, ready to add, and with the
// price breakdown open. The window is dressed first and passed on, so open() uses it and does not
// make a plain one.
TEST_F(ItemSheetOnSimcore, Screens) {
  for (const test::Look& look : test::kLooks) {
    KavroThemeManager theme;
    screen.emplace(*container);
    dress(screen->window, theme, look);
    ItemDetailSheet* sheet = open(argsFor(QStringLiteral("it-latte")), screen->page);
    ASSERT_NE(sheet, nullptr);
    test::renderScreen(&screen->window, QStringLiteral("item_sheet_phone_open_%1").arg(QLatin1String(look.name)));
    toGuide(sheet);
    test::renderScreen(&screen->window, QStringLiteral("item_sheet_phone_guide_%1").arg(QLatin1String(look.name)));
    answer(sheet);
    // By now 1700 ms have passed since the key press of the guide, so the highlight is gone from
    // this picture.
    settle();
    test::renderScreen(&screen->window, QStringLiteral("item_sheet_phone_ready_%1").arg(QLatin1String(look.name)));
    QTest::mouseClick(sheet->footer()->total(), Qt::LeftButton);
    pump(2);
    ASSERT_TRUE(sheet->footer()->total()->popover().isOpen());
    test::renderScreen(&screen->window,
                       QStringLiteral("item_sheet_phone_breakdown_%1").arg(QLatin1String(look.name)));
    KavroSheet::close(sheet);
    settle();
    // The window goes before the theme it is attached to, which is a local of this round.
    screen.reset();
  }
  // The last look may have left the core in Arabic.
  core->setLocale(QStringLiteral("en"));
}

// The sheet as a panel page beside the cart on a tablet: new (with a guide), editing a line, and
// customising a combo's pick.
TEST_F(ItemSheetOnSimcore, PanelScreens) {
  for (const test::Look& look : test::kLooks) {
    KavroThemeManager theme;
    // Declared after the theme and so destroyed before it at the end of each round.
    QWidget window;
    provideContainer(&window, *container);
    dress(window, theme, look);
    window.setAutoFillBackground(true);
    QWidget* home = test::mountPanelHost(window);
    window.show();
    pump();
    const auto shoot = [&](const char* name) {
      test::renderScreen(&window, QStringLiteral("item_sheet_tablet_%1_%2").arg(QLatin1String(name), QLatin1String(look.name)));
    };
    ItemDetailSheet* sheet = open(argsFor(QStringLiteral("it-latte")), home);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->inPanelPage());
    toGuide(sheet);
    shoot("panel_guide");
    answer(sheet);
    // Adds the configured latte, and the line that results is the one opened for editing next.
    launch(sheet->commit());
    settle();
    ASSERT_FALSE(lines().isEmpty());
    sheet = open(argsFor(QStringLiteral("it-latte"), lines().first()), home);
    ASSERT_NE(sheet, nullptr);
    shoot("panel_edit");
    KavroSheet::close(sheet);
    settle();
    // This pick carries size and milk, so its picture shows a sheet with nothing left to choose.
    ComboPickInput pick({.slotId = QStringLiteral("slot-drink"),
                         .itemId = QStringLiteral("it-latte"),
                         .sizeLabel = QStringLiteral("Small"),
                         .qty = 1,
                         .addons = {AddonSelection(QStringLiteral("ad-milk-oat"), 1)},
                         .note = QStringLiteral("no lid")});
    sheet = open(argsFor(QStringLiteral("it-latte"), std::nullopt, pick), home);
    ASSERT_NE(sheet, nullptr);
    shoot("panel_pick");
    KavroSheet::close(sheet);
    settle();
    // Empties the cart for the next look. Otherwise its first line would be the one from this
    // round, not the one it has just added.
    launch(container->notifier(cartProvider(CartPlace::counter())).clear());
    pump();
  }
  core->setLocale(QStringLiteral("en"));
}

}  // namespace
}  // namespace kavro
