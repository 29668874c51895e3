// The cart's notes (the block under the lines, the editors and their failures) and its deals (the
// suggestion banner, the applied row, applying and removing), with their screens.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "design_system/button.h"
#include "design_system/chips.h"
#include "design_system/field.h"
#include "design_system/looks.h"
#include "design_system/money.h"
#include "design_system/theme.h"
#include "design_system/tokens/kavro_colors.h"
#include "feature_order/cart_deals.h"
#include "harness/screens.h"
#include "feature_order/cart_note_editors.h"
#include "order_hub/hub_core.h"
#include "order_hub/hub_window.h"
#include "toolkit/accessible_control.h"
#include "toolkit/fake_clock.h"
#include "toolkit/navigator.h"

namespace kavro {
namespace {

// Runs the cart's note widgets, note editors and deal widgets against a core whose answers are
// plain fields, and checks both what is shown and what is written back. NotesScope is the hub of
// it: its constructor routes the core's note and cart calls to its own members, so a test sets a
// member, builds a widget or launches an editor, and then reads the members or the widget tree.
// Editors and cart loads are asynchronous, so settle() has to come between an action and its
// check. The last test renders notes, deals and an editor together in the looks of test::kLooks.
const KavroError kOffline = KavroError::offline(QStringLiteral("no network"));

// Apart from the key and the note the values are fixed, so the line-note hook in NotesScope can
// replace a stored line with a new one from here and lose nothing.
CartLineView lineWith(const QString& key, std::optional<QString> kitchenNote = std::nullopt) {
  return CartLineView({.lineKey = key,
                       .itemId = QStringLiteral("latte"),
                       .name = QStringLiteral("Latte"),
                       .qty = 1,
                       .lineTotalMinor = 1400,
                       .kitchenNote = std::move(kitchenNote),
                       .kind = QStringLiteral("item")});
}

// A window over a hub whose core keeps the counter cart's notes as plain data.
struct NotesScope : test::HubScope {
  // Declared before the screen, so fake time is in place when the window is built and outlasts it
  // on the way down.
  ScopedFakeClock clock;
  test::HubWindow screen{container};
  QWidget& window = screen.window;
  // A reference to the screen's own pointer: the destructor clears it there as well, not just a
  // copy.
  Navigator*& nav = screen.nav;
  QWidget*& page = screen.page;
  std::optional<QString> note;
  std::optional<QString> kitchenNote;
  // The three setter hooks share this list, so comparing it whole also shows that no second write
  // happened. A refused write is not in it.
  QList<std::optional<QString>> sent;  // every note written, in order
  QList<CartLineView> lines{lineWith(QStringLiteral("a"))};
  int noteReads = 0;
  int kitchenReads = 0;
  // Read by the order note's setter alone, and used up by the first write that meets it.
  std::optional<KavroError> refuseOnce;

  // The hooks capture this and look at the members when called, so a test may change a note or the
  // lines after construction and the next read gives the new value.
  NotesScope() {
    core->onCartNote = [this](const auto&) {
      ++noteReads;
      return note;
    };
    core->onCartKitchenNote = [this](const auto&) {
      ++kitchenReads;
      return kitchenNote;
    };
    core->onCartSetNote = [this](const auto&, const std::optional<QString>& n) {
      // Thrown before the list and the note are touched, so a refused write leaves no trace. The
      // exchange empties refuseOnce first, which lets the retry through.
      if (refuseOnce) throw *std::exchange(refuseOnce, std::nullopt);
      sent << n;
      note = n;
    };
    core->onCartSetKitchenNote = [this](const auto&, const std::optional<QString>& n) {
      sent << n;
      kitchenNote = n;
    };
    // The write is recorded even when no line has the key; only a matching line is rebuilt with
    // the new note.
    core->onCartSetLineKitchenNote = [this](const auto&, const QString& key, const std::optional<QString>& n) {
      sent << n;
      for (CartLineView& l : lines) {
        if (l.lineKey() == key) l = lineWith(key, n);
      }
    };
    core->onCartLines = [this](const auto&) { return lines; };
    core->onCartTotals = [](const auto&) { return CartTotals({}); };
    core->onCartMeta = [](const auto&) { return CartMeta({.startedAt = QStringLiteral("x")}); };
    core->onCartAppliedDeals = [](const auto&) { return QList<AppliedDealView>(); };
    core->onCartDealSuggestions = [](const auto&) { return QList<DealSuggestion>(); };
    core->onTakeDealNotices = [](const auto&) { return QStringList(); };
    core->onTakeStaffDrinkNotices = [](const auto&) { return QStringList(); };

    settle();
  }
  ~NotesScope() {
    // The navigator goes while the hooks, the members they write to and the clock are still alive.
    // The flush that follows runs under the same condition.
    delete std::exchange(nav, nullptr);
    clock.flush();
  }
  // A whole second of fake time, which costs the test no real waiting.
  void settle() { clock.advance(Millis{1000}); }
  QWidget* top() const { return screen.top(); }
  // Searches the top route alone, so null is how the tests tell that no editor is open.
  KavroField* field() const { return top() ? top()->findChild<KavroField*>(QStringLiteral("note.field")) : nullptr; }
  // Replaces the whole text, prefill included, without key events. An ASSERT in a helper returns
  // from the helper only; the calling test runs on, already marked as failed.
  void type(const QString& text) {
    ASSERT_NE(field(), nullptr);
    field()->input()->setText(text);
  }
  void save() {
    auto* button = top() ? top()->findChild<KavroButton*>(QStringLiteral("note.save")) : nullptr;
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
  }
  CartNotes* notes(int lineCount = 1) {
    // The page is the parent and owns the block, so a test deletes it only to end it early. No
    // layout places it here, hence the explicit size.
    auto* block = new CartNotes(CartPlace::counter(), lineCount, page);
    block->resize(360, 120);
    settle();
    return block;
  }
  // Gives null for an unknown name, and callers use the result at once, so the names must match
  // the object names the block sets.
  QWidget* row(CartNotes* block, const char* name) { return block->findChild<QWidget*>(QString::fromLatin1(name)); }
};

TEST(CartNotes, ABlankNoteIsSentAsNoneAndItsRowGoes) {
  NotesScope scope;
  scope.note = QStringLiteral("Birthday");
  CartNotes* block = scope.notes();
  ASSERT_TRUE(scope.row(block, "cart-note-order-text")->isVisibleTo(block));
  EXPECT_FALSE(scope.row(block, "cart-note-kitchen-text")->isVisibleTo(block));
  // The row is a button a screen reader can press, named by the note.
  QAccessibleInterface* node = accessibleInterfaceOf(scope.row(block, "cart-note-order-text"));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->role(), QAccessible::Button);
  ASSERT_NE(node->actionInterface(), nullptr);
  EXPECT_TRUE(node->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
  EXPECT_TRUE(node->text(QAccessible::Name).contains(QStringLiteral("Birthday")));
  QTest::mouseClick(scope.row(block, "cart-note-order-text"), Qt::LeftButton);
  scope.settle();
  ASSERT_NE(scope.field(), nullptr);
  EXPECT_EQ(scope.field()->text(), QStringLiteral("Birthday")) << "prefilled from the core";
  // Three blanks rather than an empty text: the editor has to trim before it decides there is no
  // note. The write is then nullopt, the core's note becomes nullopt, and the block, reading
  // again, hides.
  scope.type(QStringLiteral("   "));
  scope.save();
  EXPECT_EQ(scope.sent, (QList<std::optional<QString>>{std::nullopt}));
  EXPECT_FALSE(block->isVisibleTo(scope.page)) << "read again: no note, no block";
}

TEST(CartNotes, ADismissedEditorStoresNothing) {
  NotesScope scope;
  scope.note = QStringLiteral("Birthday");
  WidgetRef ref(scope.page, [] {});
  // launch starts the task and returns, so the steps below can act on the editor while its task is
  // still waiting.
  launch(editCartNote(scope.page, ref, CartPlace::counter()), "edit");
  scope.settle();
  scope.type(QStringLiteral("Anniversary"));
  // Closes the editor without the save button, after the text was changed, so an editor that
  // stored on closing would show up in sent.
  scope.nav->pop();
  scope.settle();
  EXPECT_TRUE(scope.sent.isEmpty());
  EXPECT_EQ(scope.note, QStringLiteral("Birthday"));
}

TEST(CartNotes, OnlyAKitchenNoteShowsOnlyItsRowInTheWarningColour) {
  NotesScope scope;
  // Stored with blanks around it; the accessible name checked below has them trimmed, "  Nut
  // allergy " becoming "Nut allergy".
  scope.kitchenNote = QStringLiteral("  Nut allergy ");
  CartNotes* block = scope.notes();
  EXPECT_FALSE(scope.row(block, "cart-note-order-text")->isVisibleTo(block));
  QWidget* kitchen = scope.row(block, "cart-note-kitchen-text");
  ASSERT_TRUE(kitchen->isVisibleTo(block));
  EXPECT_EQ(kitchen->accessibleName(), QStringLiteral("sell.kitchen_note · Nut allergy"));
  auto* text = kitchen->findChild<KavroGlyphIcon*>();
  ASSERT_NE(text, nullptr);
  // The expected colour comes from the palette in force for this widget, not from a fixed value,
  // so the check does not depend on the theme.
  EXPECT_EQ(text->color(), KavroColors::of(kitchen).warning);
}

TEST(CartNotes, BothNotesAreReadAgainWhenTheLineCountChanges) {
  NotesScope scope;
  CartNotes* block = scope.notes(1);
  // Exact counts: building the block reads each note once, and going from one line to two reads
  // each once more. A doubled read fails just as a missing one does.
  EXPECT_EQ(scope.noteReads, 1);
  EXPECT_EQ(scope.kitchenReads, 1);
  block->setLineCount(2);
  scope.settle();
  EXPECT_EQ(scope.noteReads, 2);
  EXPECT_EQ(scope.kitchenReads, 2);
}

TEST(CartNotes, TheNextOrderDoesNotShowTheNotesOfTheOrderCharged) {
  NotesScope scope;
  scope.note = QStringLiteral("No sugar");
  scope.kitchenNote = QStringLiteral("Nut allergy");
  CartNotifier& cart = scope.container.notifier(cartProvider(CartPlace::counter()));
  launch(cart.load(), "load");
  scope.settle();
  CartNotes* charged = scope.notes(1);
  ASSERT_TRUE(scope.row(charged, "cart-note-kitchen-text")->isVisibleTo(charged));
  // The old block is gone before the cart is emptied, so the new one can inherit nothing from the
  // widget, only from state kept in the container.
  delete charged;

  // Charged: the core empties the cart with its notes; the next order starts with one line.
  scope.lines.clear();
  scope.note.reset();
  scope.kitchenNote.reset();
  // Loads the empty cart as a step of its own, so the cart's state passes through "no lines"
  // between the two orders.
  launch(cart.load(), "load");
  scope.settle();
  scope.lines = {lineWith(QStringLiteral("b"))};
  launch(cart.load(), "load");
  scope.settle();

  // The line count is 1, as it was for the charged order, so the count alone cannot tell the block
  // that the order has changed.
  CartNotes* next = scope.notes(1);
  EXPECT_FALSE(next->isVisibleTo(scope.page)) << "neither note of the last order";
}

TEST(CartNotes, AFailedSaveIsSaidAndOffersTheTypedTextAgain) {
  NotesScope scope;
  WidgetRef ref(scope.page, [] {});
  // Only the first save fails: it throws kOffline, the toast appears and the editor returns. The
  // second save passes, so sent ends with one entry.
  scope.refuseOnce = kOffline;
  launch(editCartNote(scope.page, ref, CartPlace::counter()), "edit");
  scope.settle();
  scope.type(QStringLiteral("No onions on anything"));
  scope.save();
  ASSERT_TRUE(scope.toast());
  EXPECT_EQ(scope.toast()->tone, ChipTone::danger);
  ASSERT_NE(scope.field(), nullptr) << "the editor is open again";
  EXPECT_EQ(scope.field()->text(), QStringLiteral("No onions on anything"));
  // Nothing is typed before this save, so what is sent is the text the reopened editor kept.
  scope.save();
  EXPECT_EQ(scope.sent, (QList<std::optional<QString>>{QStringLiteral("No onions on anything")}));
  EXPECT_EQ(scope.field(), nullptr);
}

TEST(CartNotes, AFailedReadOpensNoEditorAndSaysSo) {
  NotesScope scope;
  WidgetRef ref(scope.page, [] {});
  // The return type is spelled out because a lambda that only throws would deduce void, which does
  // not fit the hook.
  scope.core->onCartKitchenNote = [](const auto&) -> std::optional<QString> { throw kOffline; };
  launch(editCartKitchenNote(scope.page, ref, CartPlace::counter()), "edit");
  scope.settle();
  EXPECT_EQ(scope.field(), nullptr);
  ASSERT_TRUE(scope.toast());
  EXPECT_EQ(scope.toast()->tone, ChipTone::danger);
}

TEST(CartNotes, ALineKitchenNoteIsTrimmedAndTheCartReadAgain) {
  NotesScope scope;
  // Brings the cart's state up while the stored line has no note, so the last check needs a fresh
  // read to see the new one.
  scope.container.read(cartProvider(CartPlace::counter()));
  scope.settle();
  WidgetRef ref(scope.page, [] {});
  // The line handed over says "Warm" while the core's line has no note, so the prefill must come
  // from the line passed in.
  launch(editLineKitchenNote(scope.page, ref, lineWith(QStringLiteral("a"), QStringLiteral("Warm")), CartPlace::counter()),
         "edit");
  scope.settle();
  EXPECT_EQ(scope.field()->text(), QStringLiteral("Warm"));
  scope.type(QStringLiteral(" Extra hot "));
  scope.save();
  EXPECT_EQ(scope.sent, (QList<std::optional<QString>>{QStringLiteral("Extra hot")}));
  EXPECT_EQ(scope.container.read(cartProvider(CartPlace::counter())).lines.first().kitchenNote(), QStringLiteral("Extra hot"));
}

// Each editor: what it opens on and what reads the stored note back.
struct EditorCase {
  const char* name;
  // The scope is a parameter because the test makes a new one for each key, long after the cases
  // are built.
  std::function<QCoro::Task<>(NotesScope&, WidgetRef&)> open;
  std::function<std::optional<QString>(NotesScope&)> stored;
};

class NoteEditorKeys : public ::testing::TestWithParam<EditorCase> {};

TEST_P(NoteEditorKeys, EnterSavesWhatWasTypedAndEscapeStoresNothing) {
  // A new scope for each key, so the Escape round does not see the note that Enter stored.
  for (const bool enter : {true, false}) {
    NotesScope scope;
    scope.container.read(cartProvider(CartPlace::counter()));
    scope.settle();
    WidgetRef ref(scope.page, [] {});
    launch(GetParam().open(scope, ref), "edit");
    scope.settle();
    ASSERT_NE(scope.field(), nullptr);
    QLineEdit* input = scope.field()->input();
    // Checked by itself because QTest sends keys to the widget it is given, focused or not; a
    // user's first key needs the focus.
    ASSERT_TRUE(input->hasFocus());
    QTest::keyClicks(input, QStringLiteral(" No sesame "));
    QTest::keyClick(input, enter ? Qt::Key_Return : Qt::Key_Escape);
    scope.settle();
    EXPECT_EQ(scope.field(), nullptr) << (enter ? "Enter" : "Escape") << " closes the editor";
    if (enter) {
      EXPECT_EQ(scope.sent, (QList<std::optional<QString>>{QStringLiteral("No sesame")}));
      EXPECT_EQ(GetParam().stored(scope), QStringLiteral("No sesame"));
    } else {
      EXPECT_TRUE(scope.sent.isEmpty());
      EXPECT_EQ(GetParam().stored(scope), std::nullopt);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Editors, NoteEditorKeys,
    ::testing::Values(
        EditorCase{"CartNote", [](NotesScope& s, WidgetRef& ref) { return editCartNote(s.page, ref, CartPlace::counter()); },
                   [](NotesScope& s) { return s.note; }},
        EditorCase{"CartKitchenNote",
                   [](NotesScope& s, WidgetRef& ref) { return editCartKitchenNote(s.page, ref, CartPlace::counter()); },
                   [](NotesScope& s) { return s.kitchenNote; }},
        EditorCase{"LineKitchenNote",
                   [](NotesScope& s, WidgetRef& ref) {
                     // Key "a" is that of the scope's default line, so the setter hook finds a
                     // line to change.
                     return editLineKitchenNote(s.page, ref, lineWith(QStringLiteral("a")), CartPlace::counter());
                   },
                   [](NotesScope& s) {
                     // Read through the cart's state, not from the scope's lines, so this case
                     // also needs the cart to be loaded again after the save.
                     return s.container.read(cartProvider(CartPlace::counter())).lines.first().kitchenNote();
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- deals -----------------------------------------------------------------------------------------

DealSuggestion suggestionOf(qint64 count) {
  // The count goes in twice, as a number and as ready text: 3 gives "3 times", which the banner
  // puts after the saving label.
  return DealSuggestion({.dealId = QStringLiteral("d1"),
                         .dealName = QStringLiteral("2 croissants for SAR 15"),
                         .count = count,
                         .countText = QStringLiteral("%1 times").arg(count),
                         .savingMinor = 300});
}

TEST(CartDeals, TheSavingLineNamesTheCountOnlyFromTwo) {
  NotesScope scope;
  // One on each side of the threshold: a count of 1 leaves the label bare, 3 adds " · 3 times".
  for (const qint64 count : {1, 3}) {
    auto* banner = new DealSuggestionBanner(suggestionOf(count), QStringLiteral("SAR"), [] {}, scope.page);
    scope.settle();
    const QString expected = count > 1 ? QStringLiteral("deal.save · 3 times") : QStringLiteral("deal.save");
    EXPECT_EQ(banner->savingText(), expected) << count;
    EXPECT_NE(banner->findChild<KavroButton*>(QStringLiteral("deal-apply-d1")), nullptr);
  }
}

TEST(CartDeals, TheAppliedRowShowsTheSavingAsANegativeAmountInBothLanguages) {
  NotesScope scope;
  const AppliedDealView deal(
      {.dealId = QStringLiteral("d1"), .name = QStringLiteral("Bakery trio"), .discountMinor = 450});
  bool removed = false;
  for (const char* language : {"en", "ar"}) {
    auto* row = new AppliedDealRow(deal, QStringLiteral("SAR"), [&] { removed = true; }, scope.page);
    row->setLocale(QLocale(QString::fromLatin1(language)));
    scope.settle();
    // The deal holds the discount as a positive 450 minor units; the row turns the sign, so the
    // look carries -450.
    EXPECT_EQ(row->saving()->look().amount, -450);
    EXPECT_TRUE(row->saving()->look().signedAmount);
    // Locales differ in the minus they write, so both the ASCII hyphen and U+2212 are accepted.
    EXPECT_TRUE(row->saving()->text().contains(QChar(u'-')) || row->saving()->text().contains(QChar(0x2212)))
        << language << ": " << row->saving()->text().toStdString();
    auto* remove = row->findChild<KavroGlyphTile*>(QStringLiteral("deal-remove-d1"));
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    scope.settle();
  }
  EXPECT_TRUE(removed);
}

// ---- screens ---------------------------------------------------------------------------------------

QJsonObject texts(bool ar) {
  QFile file(ar ? QStringLiteral(":/simcore/data/texts.ar.json") : QStringLiteral(":/simcore/data/texts.en.json"));
  // An unreadable file gives an empty object, and the lookup in the gallery then falls back to the
  // key itself.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

TEST(CartNotesGallery, NotesDealsAndTheEditor) {
  for (const test::Look& look : test::kLooks) {
    NotesScope scope;
    const QJsonObject words = texts(look.rtl);
    // The words are captured by value, so the hook holds its own copy. A key without a text is
    // shown as the key.
    scope.core->onTr = [words](const QString& key) { return words.value(key).toString(key); };
    scope.note = QStringLiteral("Birthday: bring the cake out with the coffee");
    scope.kitchenNote = QStringLiteral("Nut allergy at this table");
    // Declared after the scope, so it is destroyed before the window it is attached to.
    KavroThemeManager theme;
    theme.setChoice(look.dark ? ThemeChoice::dark : ThemeChoice::light);
    theme.attach(&scope.window);
    scope.window.setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
    scope.window.setLocale(QLocale(look.rtl ? QStringLiteral("ar") : QStringLiteral("en")));
    scope.page->setAutoFillBackground(true);
    // The widgets added below are made without a parent; adding them to the page's layout makes
    // the page their owner.
    auto* column = new QVBoxLayout(scope.page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    column->addWidget(new AppliedDealRow(AppliedDealView({.dealId = QStringLiteral("d2"),
                                                          .name = QStringLiteral("10% off 3 bakery items"),
                                                          .discountMinor = 450}),
                                         QStringLiteral("SAR"), [] {}));
    column->addWidget(new DealSuggestionBanner(suggestionOf(2), QStringLiteral("SAR"), [] {}));
    auto* notes = new CartNotes(CartPlace::counter(), 1);
    column->addWidget(notes);
    column->addStretch(1);
    // Children added to a parent already on screen stay hidden until shown, and a layout gives
    // hidden ones no room. activate() then applies the sizes without waiting for an event.
    for (QWidget* child : scope.page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->show();
    column->activate();
    scope.settle();
    // A block without height would be missing from the picture and no other check would notice.
    ASSERT_GT(notes->height(), 0);
    test::renderScreen(&scope.window, QStringLiteral("cart_notes_deals_%1").arg(QLatin1String(look.name)));

    WidgetRef ref(scope.page, [] {});
    launch(editCartKitchenNote(scope.page, ref, CartPlace::counter()), "edit");
    scope.settle();
    test::renderScreen(&scope.window, QStringLiteral("cart_note_editor_%1").arg(QLatin1String(look.name)));
    // Closes the editor before the scope of this look is torn down.
    scope.nav->pop();
    scope.settle();
  }
}

}  // namespace
}  // namespace kavro
