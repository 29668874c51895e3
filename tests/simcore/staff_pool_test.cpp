// simcore's staff pool through the real entry points: what a line may be offered, recording a staff
// drink with the permission or a manager's approval checked in the core, the day's allowance, notes,
// marks given back, the notices about dropped marks and the cart's summary.
#include <gtest/gtest.h>

#include "core_bridge/generated/api/approvals.h"
#include "core_bridge/generated/api/cart.h"
#include "core_bridge/generated/api/staff_pool.h"
#include "core_bridge/generated/api/types.h"
#include "core_bridge/kavro_error_message.h"
#include "simcore/sim_clock.h"
#include "simcore/test_control.h"
#include "simcore_fixture.h"

namespace kavro {
namespace {

const std::optional<CartId> kCounter;
const QString kKarak = QStringLiteral("it-karak");
const QString kCroissant = QStringLiteral("it-croissant");

class SimcoreStaffPool : public test::SimcoreFixture {
 protected:
  void SetUp() override {
    // One fixed day: the allowance is counted per day of the branch.
    simcore::SimClock::useManual(QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC));
    SimcoreFixture::SetUp();
    signIn("1111");
  }
  void TearDown() override {
    simcore::TestControl::reset();
    simcore::SimClock::useSystem();
  }

  void sql(const char* statement) { site->store().db().exec(statement); }
  // Adds the item to the counter cart and answers its line.
  CartLineView add(const QString& itemId) {
    for (const CartLineView& line : settled(core->cartAdd(kCounter, itemId, QString(), 0)))
      if (line.itemId() == itemId) return line;
    ADD_FAILURE() << "no line";
    return settled(core->cartLines(kCounter)).first();
  }
  CartLineView lineOf(const QString& key) {
    for (const CartLineView& line : settled(core->cartLines(kCounter)))
      if (line.lineKey() == key) return line;
    ADD_FAILURE() << "no line " << key.toStdString();
    return settled(core->cartLines(kCounter)).first();
  }
  StaffDrinkPreviewView preview(const QString& itemId, quint32 qty = 1, const QString& note = QString()) {
    return core->previewStaffDrink(StaffDrinkInput({.itemId = itemId, .qty = qty, .note = note}));
  }
  ApprovalView managerApproval() { return settled(core->approveStaffDrink(QStringLiteral("9999"))); }
  QString human(const KavroError& e) { return KavroErrorMessage::humanMessage(*core, e); }
};

struct PreviewCase {
  const char* name;
  const char* setup;  // SQL run first; "" for the demo pool
  const char* pin;    // who asks
  QString itemId;
  QString note;
  bool offer;
  std::optional<StaffDrinkRefusal> refusal;
  const char* decision;
};

class SimcoreStaffPoolPreview : public SimcoreStaffPool, public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(SimcoreStaffPoolPreview, OfferAndDecision) {
  const PreviewCase& c = GetParam();
  if (*c.setup) sql(c.setup);
  signIn(c.pin);
  const StaffDrinkPreviewView p = preview(c.itemId, 1, c.note);
  EXPECT_EQ(p.offer(), c.offer);
  EXPECT_EQ(p.staff().refusal(), c.refusal);
  EXPECT_EQ(p.decision().decision(), QLatin1String(c.decision));
  EXPECT_EQ(p.staff().allowed(), QLatin1String(c.decision) != QLatin1String("deny"));
  EXPECT_FALSE(p.decision().reason().isEmpty() && QLatin1String(c.decision) != QLatin1String("allow"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimcoreStaffPoolPreview,
    ::testing::Values(
        PreviewCase{"TellerAsksAManager", "", "1111", kKarak, {}, true, std::nullopt, "needs_approval"},
        PreviewCase{"ManagerRecordsAlone", "", "9999", kKarak, {}, true, std::nullopt, "allow"},
        PreviewCase{"WaiterMayNot", "", "2222", kKarak, {}, true, std::nullopt, "deny"},
        PreviewCase{"ItemNotInThePool", "", "1111", kCroissant, {}, false, StaffDrinkRefusal::itemNotEligible, "deny"},
        PreviewCase{"PoolOff", "UPDATE staff_pool SET enabled = 0", "1111", kKarak, {}, false,
                    StaffDrinkRefusal::poolOff, "deny"},
        PreviewCase{"NoItems", "DELETE FROM staff_pool_items", "1111", kKarak, {}, false,
                    StaffDrinkRefusal::noEligibleItems, "deny"},
        PreviewCase{"NoteMissing", "UPDATE staff_pool SET note_required = 1", "9999", kKarak, QStringLiteral("  "),
                    true, StaffDrinkRefusal::noteRequired, "deny"},
        PreviewCase{"NoteGiven", "UPDATE staff_pool SET note_required = 1", "9999", kKarak, QStringLiteral("Ali"),
                    true, std::nullopt, "allow"}),
    [](const ::testing::TestParamInfo<PreviewCase>& info) { return std::string(info.param.name); });

TEST_F(SimcoreStaffPool, ATellerRecordsWithAManagersApproval) {
  const CartLineView karak = add(kKarak);
  add(kCroissant);
  EXPECT_EQ(preview(kKarak).tag(), core->tr(QStringLiteral("staff_pool.tag_left")).replace(QStringLiteral("{count}"), QStringLiteral("2")));

  // No approval, a wrong PIN, or a person without the permission: nothing is recorded.
  const KavroError without = failure(core->markStaffDrink(kCounter, karak.lineKey(), QStringLiteral("Ali"), std::nullopt));
  ASSERT_EQ(without.tag(), KavroError::Tag::forbidden);
  EXPECT_EQ(without.asForbidden()->resource, QStringLiteral("ORDERS_STAFF_DRINK_RECORD"));
  EXPECT_EQ(human(failure(core->approveStaffDrink(QStringLiteral("4321")))), core->tr(QStringLiteral("err.wrong_pin")));
  EXPECT_EQ(failure(core->approveStaffDrink(QStringLiteral("1111"))).tag(), KavroError::Tag::forbidden);
  EXPECT_FALSE(lineOf(karak.lineKey()).staffDrink().has_value());

  const ApprovalView approval = managerApproval();
  settled(core->markStaffDrink(kCounter, karak.lineKey(), QStringLiteral("Ali "), approval));
  const CartLineView marked = lineOf(karak.lineKey());
  ASSERT_TRUE(marked.staffDrink().has_value());
  EXPECT_EQ(marked.staffDrink()->note(), QStringLiteral("Ali "));
  EXPECT_EQ(marked.staffDrink()->chargedMinor(), 0);
  EXPECT_EQ(marked.lineTotalMinor(), 700);
  EXPECT_EQ(settled(core->cartTotals(kCounter)).totalMinor(), 900);  // the croissant alone
  EXPECT_EQ(core->cartStaffSummary(kCounter), CartStaffSummary(1, 700, 0));
  EXPECT_EQ(preview(kKarak).staff().pool().auxNumber3(), 1);  // one left today

  // The approval was taken: it records nothing more.
  const CartLineView second = add(QStringLiteral("it-water"));
  EXPECT_EQ(failure(core->markStaffDrink(kCounter, second.lineKey(), QString(), approval)).tag(),
            KavroError::Tag::forbidden);
}

TEST_F(SimcoreStaffPool, TheDaysAllowanceAndGivingDrinksBack) {
  signIn("9999");
  const CartLineView karak = add(kKarak);
  settled(core->cartSetQty(kCounter, karak.lineKey(), 3));
  // Over the allowance of 2: a manager may still record it, with a warning.
  const StaffDrinkPreviewView over = preview(kKarak, 3);
  EXPECT_TRUE(over.staff().warn());
  EXPECT_EQ(over.decision().decision(), QStringLiteral("allow"));
  EXPECT_FALSE(over.warning().isEmpty());
  settled(core->markStaffDrink(kCounter, karak.lineKey(), QString(), std::nullopt));
  EXPECT_EQ(preview(kKarak).staff().pool().auxNumber2(), 3);
  // Asked again for the marked line itself, its own drink is not counted twice.
  EXPECT_FALSE(
      core->previewStaffDrink(StaffDrinkInput({.itemId = kKarak, .qty = 2, .markedLineKey = karak.lineKey()}))
          .staff()
          .warn());

  // A note is edited; a blank one is refused.
  settled(core->editStaffDrinkNote(kCounter, karak.lineKey(), QStringLiteral("for Omar")));
  EXPECT_EQ(lineOf(karak.lineKey()).staffDrink()->note(), QStringLiteral("for Omar"));
  EXPECT_EQ(failure(core->editStaffDrinkNote(kCounter, karak.lineKey(), QStringLiteral("  "))).tag(),
            KavroError::Tag::validation);

  // Another quantity drops the mark with a notice, taken once; the drinks come back to the day.
  settled(core->cartSetQty(kCounter, karak.lineKey(), 2));
  EXPECT_FALSE(lineOf(karak.lineKey()).staffDrink().has_value());
  const QStringList notices = core->takeStaffDrinkNotices(kCounter);
  ASSERT_EQ(notices.size(), 1);
  EXPECT_TRUE(notices.first().startsWith(QStringLiteral("Karak tea")));
  EXPECT_TRUE(core->takeStaffDrinkNotices(kCounter).isEmpty());
  EXPECT_EQ(preview(kKarak).staff().pool().auxNumber2(), 0);

  // Unmarking and removing the line give the drink back too; undo brings the line back unmarked.
  settled(core->markStaffDrink(kCounter, karak.lineKey(), QString(), std::nullopt));
  settled(core->unmarkStaffDrink(kCounter, karak.lineKey()));
  EXPECT_EQ(preview(kKarak).staff().pool().auxNumber2(), 0);
  EXPECT_EQ(core->cartStaffSummary(kCounter), std::nullopt);
  settled(core->markStaffDrink(kCounter, karak.lineKey(), QString(), std::nullopt));
  settled(core->cartRemove(kCounter, karak.lineKey()));
  EXPECT_EQ(preview(kKarak).staff().pool().auxNumber2(), 0);
  const QList<CartLineView> back = settled(core->cartRestoreRemoved(kCounter));
  ASSERT_EQ(back.size(), 1);
  EXPECT_FALSE(back.first().staffDrink().has_value());
}

TEST_F(SimcoreStaffPool, MarksDroppedForABillAndRefusals) {
  signIn("9999");
  const CartLineView karak = add(kKarak);
  settled(core->markStaffDrink(kCounter, karak.lineKey(), QString(), std::nullopt));
  EXPECT_EQ(failure(core->markStaffDrink(kCounter, karak.lineKey(), QString(), std::nullopt)).tag(),
            KavroError::Tag::validation);
  EXPECT_EQ(core->dropStaffMarksForBill(kCounter).size(), 1);
  EXPECT_FALSE(lineOf(karak.lineKey()).staffDrink().has_value());
  EXPECT_EQ(preview(kKarak).staff().pool().auxNumber2(), 0);

  // A line in a deal, a line gone, a table's cart and an item outside the pool are refused.
  sql("INSERT INTO staff_pool_items (item_id) VALUES ('it-croissant')");
  const CartLineView croissant = add(kCroissant);
  settled(core->cartSetQty(kCounter, croissant.lineKey(), 2));
  settled(core->cartApplyDeal(kCounter, QStringLiteral("deal-2-croissants")));
  EXPECT_EQ(human(failure(core->markStaffDrink(kCounter, croissant.lineKey(), QString(), std::nullopt))),
            core->tr(QStringLiteral("deal.staff_drink")));
  EXPECT_EQ(human(failure(core->markStaffDrink(kCounter, QStringLiteral("ln-gone"), QString(), std::nullopt))),
            core->tr(QStringLiteral("err.line_gone")));
  EXPECT_EQ(failure(core->markStaffDrink(CartId(QStringLiteral("tb-1")), karak.lineKey(), QString(), std::nullopt)).tag(),
            KavroError::Tag::validation);
  sql("DELETE FROM staff_pool_items WHERE item_id = 'it-karak'");
  const KavroError outside = failure(core->markStaffDrink(kCounter, karak.lineKey(), QString(), std::nullopt));
  ASSERT_EQ(outside.tag(), KavroError::Tag::validation);
  EXPECT_EQ(outside.asValidation()->detail, core->tr(QStringLiteral("staff_pool.item_not_eligible")));

  // The kitchen may not mark; nobody signed in may not even look.
  signIn("5555");
  EXPECT_EQ(failure(core->unmarkStaffDrink(kCounter, karak.lineKey())).tag(), KavroError::Tag::forbidden);
  settled(core->logout(false));
  EXPECT_EQ(failure(core->approveStaffDrink(QStringLiteral("9999"))).tag(), KavroError::Tag::unauthenticated);
}

}  // namespace
}  // namespace kavro
