// The cart's flows that ask a person first, without a widget: over the hub on simcore's demo branch,
// every question, editor, picker and sheet answered by a script. A note's editor (stored trimmed, a
// blank one clearing it, a refusal said and the typed text offered again); the cart emptied only once
// confirmed; a table to clear asked until none is left; the live order named and parked from the
// person's answers; the whole cart's kitchen chit shown, then the kitchen notes read again.
#include <gtest/gtest.h>

#include <optional>

#include "app_core/app_toast.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "feature_order/cart_controller.h"
#include "feature_order/cart_note_controller.h"
#include "feature_order/held_strip_controller.h"
#include "feature_order/kitchen_chit_controller.h"
#include "order_hub/cart_notes.h"
#include "order_hub/drafts_state.h"
#include "order_hub/floor_state.h"
#include "order_hub/simcore_hub.h"
#include "simcore/runtime.h"
#include "state/widget_ref.h"

namespace kavro {
namespace {

using test::answered;

constexpr int32_t kClearTable = 82;
const TableId kT1{QStringLiteral("tb-1")};

// Holds the request whose question is open. The flow gets it as an argument, and the test expects
// it empty again once the flow is over.
NotifierProvider<SettableNotifier<std::optional<PendingTableClear>>> askingProvider;

// The flows run over the container's notifiers, while the tests' scripted views write what happens
// into `seen`, so one list comparison checks both which steps ran and their order.
class CartFlows : public test::ControllerFixture {
 protected:
  // Nothing to drop: the notifiers come from the container and the fixture keeps no controller as
  // a member.
  void dropController() override {}
  // The scripted answers are ready at once, so a flow normally gets to its end within this pump
  // and the test can check the result on the next line.
  void run(QCoro::Task<> task) {
    launch(std::move(task), "cart flow");
    pump();
  }
  CartNotifier& counter() { return container->notifier(cartProvider(CartPlace::counter())); }
  void addCroissants() {
    // This goes straight to the core, past the notifier, so the load after it is what brings the
    // new line into counter().state().
    settled(core->cartAdd(CartPlace::counter().cart(), QStringLiteral("it-croissant"), QString(), 2));
    run(counter().load());
  }
  std::optional<QString> storedNote() { return settled(core->cartNote(CartPlace::counter().cart())); }
  // An empty string stands for no toast, which lets a test check with isEmpty() that something was
  // said.
  QString toast() {
    const std::optional<ToastData> shown = container->read(appToastProvider);
    return shown ? shown->message : QString();
  }

  QStringList seen;
};

TEST_F(CartFlows, ANoteIsStoredFromTheEditorAndARefusalOffersTheTextAgain) {
  struct Case {
    const char* name;
    QList<std::optional<QString>> answers;  // the editor's, one each time it opens
    int refusals;                           // the first writes the core refuses
    std::optional<QString> stored;
    QStringList seen;
  };
  // In the last case the first write throws, the editor opens again with "extra hot", the second
  // answer is stored and "after" runs once. A blank answer still counts as a save and runs
  // "after"; a closed editor does not.
  const QList<Case> cases{
      {"closed", {std::nullopt}, 0, QStringLiteral("before"), {"editor before"}},
      {"typed", {QStringLiteral("  no onions ")}, 0, QStringLiteral("no onions"), {"editor before", "after"}},
      {"blanked", {QStringLiteral("  ")}, 0, std::nullopt, {"editor before", "after"}},
      {"refused, then saved",
       {QStringLiteral("extra hot"), QStringLiteral("extra hot!")},
       1,
       QStringLiteral("extra hot!"),
       {"editor before", "editor extra hot", "after"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with the same stored note: the editor has to open with it, and the closed
    // case has to leave it there.
    settled(core->cartSetNote(CartPlace::counter().cart(), QStringLiteral("before")));
    seen.clear();
    CartNoteIo io = cartNoteIo(core, CartPlace::counter());
    // Shared because the lambda may be copied and its captures are const; the copies then count
    // down one number. With 1, the first write finds 1 and throws, the second finds 0 and goes
    // through.
    auto refusals = std::make_shared<int>(c.refusals);
    // The real write is kept before io.write is replaced, so a write that is not refused still
    // reaches the core.
    auto write = io.write;
    io.write = [write, refusals](std::optional<QString> text) -> QCoro::Task<> {
      if ((*refusals)-- > 0) throw KavroError::validation(QStringLiteral("note"), QStringLiteral("is refused"));
      co_await write(std::move(text));
    };
    auto answers = std::make_shared<QList<std::optional<QString>>>(c.answers);
    NoteEditorView editor = [this, answers](QString text) {
      seen << QStringLiteral("editor ") + text;
      // When the script runs out the editor answers as closed, so one opening too many ends the
      // flow and shows up in `seen` instead of going round for ever.
      return answered(answers->isEmpty() ? std::nullopt : answers->takeFirst());
    };
    NoteEdit edit{.io = std::move(io), .after = [this]() -> QCoro::Task<> {
                    seen << QStringLiteral("after");
                    co_return;
                  }};
    run(editNote(container->notifier(orderProvider), std::move(edit), QString(), std::move(editor)));
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(storedNote(), c.stored);
    if (c.refusals) EXPECT_FALSE(toast().isEmpty()) << "the refusal is said";
  }
}

TEST_F(CartFlows, TheCartEmptiesOnlyOnceConfirmed) {
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "confirmed" : "declined");
    addCroissants();
    // Read from the cart and not written as a number: the declined round leaves its croissants
    // there, so the confirmed round starts with more.
    const qint64 items = counter().state().totals.itemCount();
    seen.clear();
    CartConfirm confirm = [this, yes](QString, QString, QString title, QString) {
      seen << title;
      return answered(yes);
    };
    run(clearCartAsked(*ref, CartPlace::counter(), std::move(confirm), [this] { seen << QStringLiteral("felt"); }));
    // The title is noted in both rounds and "felt" only after a yes, which makes two entries or
    // one.
    EXPECT_EQ(seen.size(), yes ? 2 : 1);
    EXPECT_EQ(seen.first(), trCount(*core, QStringLiteral("order.clear_cart_title"), items)) << "the title counts the items";
    EXPECT_EQ(counter().state().lines.isEmpty(), yes);
  }
}

TEST_F(CartFlows, ATableToClearIsAskedUntilNoneIsLeft) {
  // An answer has three forms: true clears the table, false drops the request, and no value means
  // the question went away unanswered, which leaves the request pending.
  struct Case {
    const char* name;
    QList<std::optional<bool>> answers;
    bool replaced;  // a new request arrives while the first question is open
    int asked;
    int cleared;  // calls that reached the core
    bool left;    // the request is still there to be asked by another screen
  };
  // In the last case the first yes belongs to a request already replaced and clears nothing; the
  // new request is asked in its turn, and its yes makes the single call.
  for (const Case& c : {Case{"later", {false}, false, 1, 0, false}, Case{"now", {true}, false, 1, 1, false},
                        Case{"the screen went", {std::nullopt}, false, 1, 0, true},
                        Case{"replaced while asked", {true, true}, true, 2, 1, false}}) {
    SCOPED_TRACE(c.name);
    FloorNotifier& tables = container->notifier(floorProvider);
    run(tables.loadFloor());
    // Held calls wait in the runtime, so releaseHeld() can later say how many clears reached the
    // core.
    simcore::Runtime::instance().intercept(kClearTable, {simcore::Runtime::Interception::Kind::Hold, {}});
    SettableNotifier<std::optional<PendingTableClear>>& asking = container->notifier(askingProvider);
    tables.askToClear(kT1, QStringLiteral("T1"));
    auto answers = std::make_shared<QList<std::optional<bool>>>(c.answers);
    int asked = 0;
    TableClearAsk ask = [&, answers](PendingTableClear request) {
      ++asked;
      // The new request is for the same table and differs only in its label, so the table check
      // below fits both questions.
      if (c.replaced && asked == 1) tables.askToClear(kT1, QStringLiteral("T1 again"));
      EXPECT_EQ(request.tableId, kT1);
      return answered(answers->isEmpty() ? std::optional<bool>() : answers->takeFirst());
    };
    run(askTableClears(container->notifier(orderProvider), tables, asking, std::move(ask)));
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(simcore::Runtime::instance().releaseHeld(), c.cleared);
    simcore::Runtime::instance().clearInterceptions();
    // Lets the released reply in and the flow finish while `asked` and the other locals that `ask`
    // refers to still exist.
    pump();
    EXPECT_EQ(tables.state().pendingTableClear.has_value(), c.left);
    EXPECT_FALSE(asking.state()) << "no question is open";
    // "The screen went" leaves its request pending, and without this it would carry over into the
    // next case.
    tables.dismissPendingTableClear();
  }
}

TEST_F(CartFlows, TheLiveOrderIsNamedAndParkedFromThePersonsAnswers) {
  run(nameLiveOrder(*ref, CartPlace::counter(), answered(std::optional<QString>())));
  EXPECT_FALSE(counter().state().name()) << "a closed sheet names nothing";
  run(nameLiveOrder(*ref, CartPlace::counter(), answered(std::optional<QString>(QStringLiteral("Window")))));
  EXPECT_EQ(counter().state().name(), QStringLiteral("Window"));

  addCroissants();
  int left = 0;
  // The closed picker comes first and must leave the croissants in the cart, as the second call
  // parks those same lines.
  run(parkLiveOrderOn(*ref, CartPlace::counter(), QStringLiteral("Patio"), answered(std::optional<TablePick>()),
                      [&left] { ++left; }));
  EXPECT_EQ(left, 0) << "a closed picker parks nothing";
  EXPECT_FALSE(counter().state().lines.isEmpty());
  run(parkLiveOrderOn(*ref, CartPlace::counter(), QStringLiteral("Patio"),
                      answered(std::optional<TablePick>(TablePick{kT1, QStringLiteral("T1")})), [&left] { ++left; }));
  EXPECT_EQ(left, 1);
  EXPECT_TRUE(counter().state().lines.isEmpty()) << "the order went onto the table";
  run(container->notifier(draftsProvider).loadDrafts());
  QStringList held;
  for (const DraftView& draft : container->read(draftsProvider).drafts)
    if (draft.tableId() == kT1) held << draft.name();
  // The parked order carries the name passed to the call, not the "Window" given to the live order
  // above.
  EXPECT_EQ(held, QStringList{"Patio"});
}

TEST_F(CartFlows, TheCartsKitchenChitIsShownThenTheNotesAreReadAgain) {
  addCroissants();
  const qint64 before = container->read(cartKitchenNotesReadTickProvider);
  QList<qsizetype> shownLines;
  run(previewCartKitchenChit(*ref, CartPlace::counter(), std::nullopt, std::nullopt,
                             [&](CartKitchenChit, std::optional<CartId>, QList<CartLineView> lines) -> QCoro::Task<> {
                               shownLines << lines.size();
                               co_return;
                             }));
  // Two croissants added in one call are one cart line, so the preview gets a list of one. The
  // scripted preview returns at once, as if closed straight away.
  EXPECT_EQ(shownLines, QList<qsizetype>{1});
  EXPECT_EQ(container->read(cartKitchenNotesReadTickProvider), before + 1);
}

}  // namespace
}  // namespace kavro
