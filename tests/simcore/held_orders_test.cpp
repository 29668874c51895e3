// simcore's held orders through the real entry points: parking on the strip and on tables, opening in
// exchange for the cart in hand, completing, renaming and moving, discarding with a manager's approval
// checked in the core, and held orders open on another till.
#include <gtest/gtest.h>

#include "core_bridge/generated/api/approvals.h"
#include "core_bridge/generated/api/cart.h"
#include "core_bridge/generated/api/types.h"
#include "core_bridge/kavro_error_message.h"
#include "records/cart_place.h"
#include "simcore/session_core.h"
#include "simcore/test_control.h"
#include "simcore_fixture.h"

namespace kavro {
namespace {

const CartPlace kCounter = CartPlace::counter();
const TableId kTable1{QStringLiteral("tb-1")};
const TableId kTable2{QStringLiteral("tb-2")};
const QString kKarak = QStringLiteral("it-karak");
const QString kWater = QStringLiteral("it-water");
const QString kStarted = QStringLiteral("2026-12-14T09:00:00Z");

class SimcoreHeldOrders : public test::SimcoreTellerFixture {
 protected:
  void add(const QString& itemId, const CartPlace& cart = kCounter) {
    settled(core->cartAdd(cart.cart(), itemId, QString(), 0));
  }
  QStringList itemsIn(const CartPlace& cart) {
    QStringList out;
    for (const CartLineView& line : settled(core->cartLines(cart.cart()))) out << line.itemId();
    return out;
  }
  QList<DraftView> drafts() { return settled(core->listDrafts()); }
  DraftView only() {
    const QList<DraftView> all = drafts();
    EXPECT_EQ(all.size(), 1);
    return all.value(0, DraftView({}));
  }
  // Parks one karak from the counter (on the strip or a table) under the name, and answers its id.
  QString parkKarak(const std::optional<TableId>& onTable = std::nullopt, const QString& name = QStringLiteral("Ali")) {
    add(kKarak);
    EXPECT_FALSE(settled(core->holdCartOnTable(kCounter.cart(), QLatin1Char(' ') + name + QLatin1Char(' '), std::nullopt,
                                               kStarted, onTable)));
    for (const DraftView& d : drafts())
      if (d.name() == name) return d.id();
    ADD_FAILURE() << "nothing parked";
    return {};
  }
  static HeldParkInput parkOf(const CartMeta& meta) {
    return HeldParkInput(meta.name(), meta.draftId(), meta.startedAt());
  }
  void lockElsewhere(const QString& draftId) {
    SQLite::Statement q(site->store().db(), "UPDATE held_orders SET locked_by = 'till-other' WHERE id = ?");
    q.bind(1, draftId.toStdString());
    q.exec();
  }
  QString human(const KavroError& e) { return KavroErrorMessage::humanMessage(*core, e); }
};

TEST_F(SimcoreHeldOrders, ParkOpenInExchangeAndComplete) {
  // The order note and discount travel with the held order.
  settled(core->cartSetNote(kCounter.cart(), QStringLiteral("no sugar")));
  settled(core->applyDiscount(kCounter.cart(), QStringLiteral("preset"), QStringLiteral("disc-regular"), std::nullopt,
                              std::nullopt, std::nullopt));
  const QString ali = parkKarak();
  EXPECT_EQ(settled(core->cartDiscountId(kCounter.cart())), std::nullopt);
  EXPECT_TRUE(itemsIn(kCounter).isEmpty());
  EXPECT_EQ(settled(core->cartMeta(kCounter.cart())).name(), QString());
  const DraftView held = only();
  EXPECT_EQ(held.itemCount(), 1);
  EXPECT_EQ(held.startedAt(), kStarted);
  EXPECT_EQ(held.tableId(), std::nullopt);
  EXPECT_FALSE(held.locked());
  EXPECT_FALSE(held.startedByOther());

  // The cart in hand is parked in exchange; the held order opens into it.
  add(kWater);
  settled(core->cartSetMeta(kCounter.cart(), settled(core->cartMeta(kCounter.cart())).withName(QStringLiteral("Mona"))));
  const CartMeta inHand = settled(core->cartMeta(kCounter.cart()));
  const DraftSwitchView opened =
      settled(core->switchToDraft(kCounter.cart(), ali, parkOf(inHand), parkOf(inHand), std::nullopt));
  EXPECT_FALSE(opened.tableTaken());
  EXPECT_EQ(opened.tableId(), std::nullopt);
  EXPECT_EQ(itemsIn(kCounter), QStringList{kKarak});
  const CartMeta meta = settled(core->cartMeta(kCounter.cart()));
  EXPECT_EQ(meta.draftId(), ali);
  EXPECT_EQ(meta.name(), QStringLiteral("Ali"));
  EXPECT_EQ(meta.startedAt(), kStarted);
  EXPECT_EQ(settled(core->cartNote(kCounter.cart())), QStringLiteral("no sugar"));
  EXPECT_EQ(settled(core->cartDiscountId(kCounter.cart())), QStringLiteral("disc-regular"));
  QStringList names;
  for (const DraftView& d : drafts()) names << d.name();
  EXPECT_EQ(names, (QStringList{QStringLiteral("Ali"), QStringLiteral("Mona")}));

  // Parking it again keeps its id; completing it after the charge removes it, once.
  EXPECT_FALSE(settled(core->holdCartOnTable(kCounter.cart(), meta.name(), meta.draftId(), meta.startedAt(), std::nullopt)));
  EXPECT_EQ(drafts().size(), 2);
  settled(core->switchToDraft(kCounter.cart(), ali, std::nullopt, parkOf(settled(core->cartMeta(kCounter.cart()))), std::nullopt));
  settled(core->completeDraft(ali, std::nullopt));
  ASSERT_EQ(drafts().size(), 1);
  EXPECT_EQ(drafts().first().name(), QStringLiteral("Mona"));
  // A second completion (a retry after a lost answer) succeeds and changes nothing.
  settled(core->completeDraft(ali, std::nullopt));
  EXPECT_EQ(drafts().size(), 1);
}

TEST_F(SimcoreHeldOrders, TablesHoldOneOrderAndOpenIntoTheirCart) {
  const QString ali = parkKarak(kTable1);
  const DraftView held = only();
  EXPECT_EQ(held.tableId(), kTable1);
  EXPECT_TRUE(held.tableLabel().has_value());

  // The table is taken: nothing is parked, the cart keeps its line.
  add(kWater);
  EXPECT_TRUE(settled(core->holdCartOnTable(kCounter.cart(), QString(), std::nullopt, std::nullopt, kTable1)));
  EXPECT_EQ(itemsIn(kCounter), QStringList{kWater});
  EXPECT_EQ(drafts().size(), 1);

  // Opened with no cart in hand: it lands in its table's cart, the counter cart untouched; what the
  // table's cart held meanwhile is parked on the table in exchange.
  add(kWater, kTable1);
  const DraftSwitchView opened = settled(
      core->switchToDraft(kCounter.cart(), ali, std::nullopt, parkOf(settled(core->cartMeta(CartPlace(kTable1).cart()))), std::nullopt));
  EXPECT_EQ(opened.tableId(), kTable1);
  EXPECT_EQ(itemsIn(kTable1), QStringList{kKarak});
  EXPECT_EQ(itemsIn(kCounter), QStringList{kWater});
  ASSERT_EQ(drafts().size(), 2);
  EXPECT_EQ(drafts().last().tableId(), kTable1);
  EXPECT_EQ(drafts().last().itemCount(), 1);

  // The table's own cart may still be parked on it.
  EXPECT_FALSE(settled(core->holdCartOnTable(CartPlace(kTable1).cart(), QStringLiteral("Ali"), ali, kStarted, kTable1)));
  EXPECT_TRUE(itemsIn(kTable1).isEmpty());
  EXPECT_EQ(drafts().size(), 2);

  // A table with an open bill cannot take it back: nothing changes.
  SQLite::Statement bill(site->store().db(),
                         "INSERT INTO tickets (id, table_id, status, opened_at) VALUES ('tk-1', 'tb-1', 'open', ?)");
  bill.bind(1, kStarted.toStdString());
  bill.exec();
  const DraftSwitchView taken = settled(core->switchToDraft(kCounter.cart(), ali, std::nullopt, std::nullopt, std::nullopt));
  EXPECT_TRUE(taken.tableTaken());
  EXPECT_TRUE(itemsIn(kTable1).isEmpty());
  EXPECT_EQ(drafts().size(), 2);
}

TEST_F(SimcoreHeldOrders, RenameAndMove) {
  const QString ali = parkKarak();
  settled(core->renameDraft(ali, QStringLiteral("  Ali's table  ")));
  EXPECT_EQ(only().name(), QStringLiteral("Ali's table"));

  settled(core->assignDraftTable(ali, kTable2));
  EXPECT_EQ(only().tableId(), kTable2);
  // Another order on tb-1 takes it.
  add(kWater, kTable1);
  const KavroError taken = failure(core->assignDraftTable(ali, kTable1));
  EXPECT_EQ(human(taken), core->tr(QStringLiteral("err.table_taken")));
  settled(core->assignDraftTable(ali, std::nullopt));
  EXPECT_EQ(only().tableId(), std::nullopt);
  EXPECT_EQ(failure(core->assignDraftTable(ali, TableId(QStringLiteral("tb-none")))).asValidation()->field,
            QStringLiteral("table_id"));
}

TEST_F(SimcoreHeldOrders, RefusalsAndAnnouncements) {
  EXPECT_EQ(human(failure(core->holdCartOnTable(kCounter.cart(), QString(), std::nullopt, std::nullopt, std::nullopt))),
            core->tr(QStringLiteral("err.cart_empty")));
  add(kKarak);
  EXPECT_EQ(failure(core->holdCartOnTable(kCounter.cart(), QString(), std::nullopt, QStringLiteral("09:00"), std::nullopt))
                .asValidation()
                ->field,
            QStringLiteral("started_at"));
  EXPECT_EQ(human(failure(core->switchToDraft(kCounter.cart(), QStringLiteral("drf-none"), std::nullopt, std::nullopt,
                                              std::nullopt))),
            core->tr(QStringLiteral("err.parked_gone")));

  test::TableChanges changes;
  settled(core->holdCartOnTable(kCounter.cart(), QString(), std::nullopt, std::nullopt, kTable1));
  EXPECT_EQ(changes.seen(), (QList<QStringList>{{QStringLiteral("drafts"), QStringLiteral("carts"), QStringLiteral("floor")}}));

  // Someone else's held order says so; the kitchen may not park; nobody signed in sees nothing.
  signIn("2222");
  EXPECT_TRUE(only().startedByOther());
  EXPECT_EQ(only().startedByName(), QStringLiteral("Sara Nadim"));
  signIn("5555");
  EXPECT_EQ(failure(core->holdCartOnTable(kCounter.cart(), QString(), std::nullopt, std::nullopt, std::nullopt)).tag(),
            KavroError::Tag::forbidden);
  settled(core->logout(false));
  EXPECT_EQ(failure(core->listDrafts()).tag(), KavroError::Tag::unauthenticated);
}

// Discarding: the core decides per role, and a manager's approval is checked in the core.
TEST_F(SimcoreHeldOrders, DiscardNeedsAManagerForATeller) {
  const QString ali = parkKarak();
  const ActDecisionView decision = core->decideDraftAct(QStringLiteral("discard"), ali);
  EXPECT_EQ(decision.decision(), QStringLiteral("needs_approval"));
  EXPECT_EQ(decision.reason(), core->tr(QStringLiteral("drafts.discard_approval")));
  EXPECT_EQ(core->decideDraftAct(QStringLiteral("resume"), ali).decision(), QStringLiteral("allow"));

  // Without an approval, or with a made-up one, the core refuses.
  const KavroError without = failure(core->discardDraft(ali, std::nullopt));
  ASSERT_EQ(without.tag(), KavroError::Tag::forbidden);
  EXPECT_EQ(without.asForbidden()->resource, QStringLiteral("ORDERS_HELD_DISCARD"));
  const ApprovalView forged({.auxText = QStringLiteral("draft.discard"),
                             .auxRef = QStringLiteral("apv-forged"),
                             .auxCode = ali,
                             .auxName = QStringLiteral("X")});
  EXPECT_EQ(failure(core->discardDraft(ali, forged)).tag(), KavroError::Tag::forbidden);

  // A wrong PIN, and the PIN of someone who is no manager, give no approval.
  const KavroError wrong = failure(core->approveDraftAct(QStringLiteral("4321"), QStringLiteral("discard"), ali));
  EXPECT_EQ(human(wrong), core->tr(QStringLiteral("err.wrong_pin")));
  const KavroError teller = failure(core->approveDraftAct(QStringLiteral("1111"), QStringLiteral("discard"), ali));
  ASSERT_EQ(teller.tag(), KavroError::Tag::forbidden);
  EXPECT_EQ(human(teller), core->tr(QStringLiteral("approval.not_a_manager")))
      << "a teller's own PIN is no manager's, and the teller is told so";
  EXPECT_EQ(failure(core->approveDraftAct(QStringLiteral("12"), QStringLiteral("discard"), ali)).tag(),
            KavroError::Tag::validation);

  // The manager's approval is taken once, for this held order only.
  const QString mona = parkKarak(std::nullopt, QStringLiteral("Mona"));
  const ApprovalView approval = settled(core->approveDraftAct(QStringLiteral(" 9999 "), QStringLiteral("discard"), ali));
  EXPECT_EQ(failure(core->discardDraft(mona, approval)).tag(), KavroError::Tag::forbidden);
  settled(core->discardDraft(ali, approval));
  ASSERT_EQ(drafts().size(), 1);
  EXPECT_EQ(drafts().first().id(), mona);
  const ApprovalView again = settled(core->approveDraftAct(QStringLiteral("9999"), QStringLiteral("discard"), mona));
  settled(core->discardDraft(mona, again));
  EXPECT_EQ(failure(core->discardDraft(mona, again)).tag(), KavroError::Tag::validation);
}

TEST_F(SimcoreHeldOrders, AManagerDiscardsAloneAndTheKitchenMayNot) {
  const QString ali = parkKarak();
  signIn("9999");
  EXPECT_EQ(core->decideDraftAct(QStringLiteral("discard"), ali).decision(), QStringLiteral("allow"));
  settled(core->discardDraft(ali, std::nullopt));
  EXPECT_TRUE(drafts().isEmpty());

  signIn("1111");
  const QString mona = parkKarak(std::nullopt, QStringLiteral("Mona"));
  signIn("5555");
  EXPECT_EQ(core->decideDraftAct(QStringLiteral("discard"), mona).decision(), QStringLiteral("deny"));
  EXPECT_EQ(core->decideDraftAct(QStringLiteral("resume"), mona).decision(), QStringLiteral("deny"));
  EXPECT_EQ(failure(core->discardDraft(mona, std::nullopt)).tag(), KavroError::Tag::forbidden);
  EXPECT_EQ(core->decideDraftAct(QStringLiteral("discard"), QStringLiteral("drf-none")).decision(),
            QStringLiteral("deny"));
}

TEST_F(SimcoreHeldOrders, AnOrderOpenOnAnotherTillIsLocked) {
  const QString ali = parkKarak();
  lockElsewhere(ali);
  EXPECT_TRUE(only().locked());
  const ActDecisionView resume = core->decideDraftAct(QStringLiteral("resume"), ali);
  EXPECT_EQ(resume.decision(), QStringLiteral("deny"));
  EXPECT_EQ(resume.reason(), core->tr(QStringLiteral("err.held_elsewhere")));

  const QString elsewhere = core->tr(QStringLiteral("err.held_elsewhere"));
  EXPECT_EQ(human(failure(core->switchToDraft(kCounter.cart(), ali, std::nullopt, std::nullopt, std::nullopt))), elsewhere);
  EXPECT_EQ(human(failure(core->renameDraft(ali, QStringLiteral("x")))), elsewhere);
  EXPECT_EQ(human(failure(core->assignDraftTable(ali, kTable1))), elsewhere);
  EXPECT_EQ(human(failure(core->completeDraft(ali, std::nullopt))), elsewhere);
  signIn("9999");
  EXPECT_EQ(human(failure(core->discardDraft(ali, std::nullopt))), elsewhere);
  EXPECT_EQ(only().name(), QStringLiteral("Ali"));
}

}  // namespace
}  // namespace kavro
