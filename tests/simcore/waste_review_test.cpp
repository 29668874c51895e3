// simcore's waste and manager review through the real entry points: what may be written off, the
// preview of what a write-off takes out of stock and its decision per role, recording with a manager's
// single-use approval, costly write-offs flagged for review, and batch authorizations of explicit ids.
#include <gtest/gtest.h>

#include "core_bridge/generated/api/approvals.h"
#include "core_bridge/generated/api/sync.h"
#include "core_bridge/generated/api/waste.h"
#include "core_bridge/kavro_error_message.h"
#include "simcore/test_control.h"
#include "simcore_fixture.h"

namespace kavro {
namespace {

// Pass a null size for an item sold without sizes. The unit is fixed to "pcs", so the quantity
// counts whole servings of the item, not what goes into it.
WasteInput item(const char* id, std::optional<QString> size, double qty, const char* reason = "spilled") {
  return WasteInput({.kind = QStringLiteral("menu_item"),
                     .targetId = QString::fromLatin1(id),
                     .size = size,
                     .quantity = qty,
                     .unit = QStringLiteral("pcs"),
                     .reason = QString::fromLatin1(reason)});
}

// Size is left out, so it stays null; the quantity is read in the given unit, which may be larger
// than the one stock is kept in.
WasteInput ingredient(const char* id, double qty, const char* unit, const char* reason = "expired") {
  return WasteInput({.kind = QStringLiteral("ingredient"),
                     .targetId = QString::fromLatin1(id),
                     .quantity = qty,
                     .unit = QString::fromLatin1(unit),
                     .reason = QString::fromLatin1(reason)});
}

class SimcoreWaste : public test::SimcoreFixture {
 protected:
  // The offline switch is set through static calls and outlives the fixture, so without this reset
  // a test that went offline would leave the next one offline too.
  void TearDown() override { simcore::TestControl::reset(); }
  QStringList outboxKinds() {
    QStringList kinds;
    for (const OutboxItemView& i : settled(core->listOutbox())) kinds << i.kind();
    return kinds;
  }
  // Asks with the manager's PIN while whoever signed in stays signed in. The whole input goes
  // along because the approval is tied to it, reason included.
  ApprovalView approval(const WasteInput& input) { return settled(core->approveWaste(QStringLiteral("9999"), input)); }
};

TEST_F(SimcoreWaste, CatalogueAndReasons) {
  signIn("1111");
  QStringList names;
  // The search ignores case and matches inside the name: "LAT" finds "Iced latte" as well as
  // "Latte", and the exact list also pins their order.
  for (const WasteItemView& i : core->wasteItems(QStringLiteral("LAT"))) names << i.name();
  EXPECT_EQ(names, (QStringList{"Iced latte", "Latte"}));
  EXPECT_EQ(core->wasteItems(QStringLiteral("LAT")).last().sizes(), (QList<QString>{"Small", "Medium", "Large"}));
  EXPECT_TRUE(core->wasteItems(QStringLiteral("%")).isEmpty()) << "a wildcard is taken literally";
  // An empty search is no filter: it lists the catalogue instead of matching nothing.
  EXPECT_GT(core->wasteItems(QString()).size(), 8);

  const QList<WasteIngredientView> milk = core->wasteIngredients(QStringLiteral("milk"));
  ASSERT_EQ(milk.size(), 1);
  EXPECT_EQ(milk.first().defaultUnit(), QStringLiteral("ml"));
  EXPECT_EQ(milk.first().units(), (QList<QString>{"ml", "l"}));
  EXPECT_EQ(core->wasteIngredients(QStringLiteral("bread")).first().units(), QList<QString>{"slice"});

  const QList<WasteReasonView> reasons = core->wasteReasons();
  ASSERT_EQ(reasons.size(), 4);
  EXPECT_EQ(reasons.first(), WasteReasonView(QStringLiteral("expired"), QStringLiteral("Expired")));
}

// One preview and what it must answer. A null valueMinor means that no value could be worked out,
// which is different from a value of zero; partial says the value does not cover every line.
struct PreviewCase {
  const char* name;
  WasteInput input;
  QList<WasteLineView> lines;
  std::optional<qint64> valueMinor;
  bool partial;
};

class SimcoreWastePreview : public SimcoreWaste, public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(SimcoreWastePreview, StockLinesAndValue) {
  const PreviewCase& c = GetParam();
  // Signed in as the manager, though the lines and the value checked here come from the input;
  // what the role changes is tested in DecisionsByRole.
  signIn("9999");
  const WastePreviewView p = core->previewWaste(c.input);
  EXPECT_EQ(p.lines(), c.lines);
  EXPECT_EQ(p.valueMinor(), c.valueMinor);
  EXPECT_EQ(p.valuePartial(), c.partial);
}

// Two small lattes take 2 x 18 g of beans and 2 x 220 ml of milk, so 36 x 12 + 440 x 1 = 872. In
// the second case 1.5 l is priced as 1500 ml at 1, yet the line keeps the litres that were
// entered. Water has no recipe, so it stands as its own line, without a value and marked partial.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimcoreWastePreview,
    ::testing::Values(
        // 36 g of beans at 12 and 440 ml of milk at 1.
        PreviewCase{"ItemBySize", item("it-latte", QStringLiteral("Small"), 2),
                    {WasteLineView("Espresso beans", 36, "g"), WasteLineView("Milk", 440, "ml")}, 872, false},
        PreviewCase{"IngredientInALargerUnit", ingredient("ing-milk", 1.5, "l"), {WasteLineView("Milk", 1.5, "l")},
                    1500, false},
        PreviewCase{"ItemWithoutRecipe", item("it-water", std::nullopt, 3), {WasteLineView("Water", 3, "pcs")},
                    std::nullopt, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Each case breaks one field and keeps the others valid, so the field named in the error can only
// be the broken one. A latte comes in sizes, so leaving the size out is refused just as an unknown
// one is; 1e9 ml is a finite quantity but beyond the bound; kilograms are no unit of an ingredient
// measured in millilitres.
TEST_F(SimcoreWaste, InputsThatNameNothingAreRefused) {
  signIn("9999");
  const std::pair<const char*, WasteInput> cases[] = {
      {"kind", WasteInput({.kind = "box",
                           .targetId = "it-latte",
                           .size = "Small",
                           .quantity = 1,
                           .unit = "pcs",
                           .reason = "spilled"})},
      {"size", item("it-latte", QStringLiteral("Huge"), 1)},
      {"size", item("it-latte", std::nullopt, 1)},
      {"quantity", item("it-water", std::nullopt, std::numeric_limits<double>::infinity())},
      {"quantity", item("it-water", std::nullopt, 0)},
      {"quantity", ingredient("ing-milk", 1e9, "ml")},
      {"unit", ingredient("ing-milk", 1, "kg")},
      {"target_id", ingredient("ing-gold", 1, "g")},
  };
  for (const auto& [field, input] : cases) {
    // previewWaste answers synchronously and throws from the call itself, so it is caught here
    // instead of going through failure(), which the asynchronous calls use.
    try {
      core->previewWaste(input);
      ADD_FAILURE() << field << " was accepted";
    } catch (const KavroError& e) {
      EXPECT_EQ(e.tag(), KavroError::Tag::validation);
      EXPECT_EQ(e.asValidation()->field, QString::fromLatin1(field));
    }
  }
}

// The same input is asked about under three sign-ins, so only the role can change the decision.
// canRecordWaste is true for the teller as well: it tells whether recording is open to the role at
// all, with or without an approval.
TEST_F(SimcoreWaste, DecisionsByRole) {
  const WasteInput input = ingredient("ing-milk", 500, "ml");
  signIn("9999");
  EXPECT_TRUE(core->canRecordWaste());
  EXPECT_EQ(core->previewWaste(input).decision().decision(), QStringLiteral("allow"));
  signIn("1111");
  EXPECT_TRUE(core->canRecordWaste());
  EXPECT_EQ(core->previewWaste(input).decision().decision(), QStringLiteral("needs_approval"));
  signIn("2222");
  EXPECT_FALSE(core->canRecordWaste());
  const ActDecisionView denied = core->previewWaste(input).decision();
  EXPECT_EQ(denied.decision(), QStringLiteral("deny"));
  // The preview only advises; recording has to enforce the same decision by itself, and it gives
  // the preview's reason as the refused action.
  const KavroError refused = failure(core->recordWaste(input, std::nullopt));
  ASSERT_EQ(refused.tag(), KavroError::Tag::forbidden);
  EXPECT_EQ(refused.asForbidden()->action, denied.reason()) << "the front-end shows the action text";
}

TEST_F(SimcoreWaste, RecordedWithASingleUseApproval) {
  signIn("1111");
  const WasteInput input = ingredient("ing-milk", 1.5, "l");
  // What the preview calls needs_approval comes back as forbidden when the write-off is recorded
  // with no approval attached.
  EXPECT_EQ(failure(core->recordWaste(input, std::nullopt)).tag(), KavroError::Tag::forbidden);
  const KavroError wrongPin = failure(core->approveWaste(QStringLiteral("0000"), input));
  EXPECT_EQ(KavroErrorMessage::humanMessage(*core, wrongPin), core->tr(QStringLiteral("err.wrong_pin")));
  // The teller's own PIN holds no right to approve a write-off.
  EXPECT_EQ(failure(core->approveWaste(QStringLiteral("1111"), input)).tag(), KavroError::Tag::forbidden);

  const ApprovalView approved = approval(input);
  // An approval covers the write-off it was given for and nothing else.
  EXPECT_EQ(failure(core->recordWaste(ingredient("ing-milk", 15, "l"), approved)).tag(), KavroError::Tag::forbidden);
  // The refused attempt with 15 l did not use the approval up: it still covers the 1.5 l it was
  // given for.
  const WasteRecordedView recorded = settled(core->recordWaste(input, approved));
  EXPECT_EQ(recorded.summary(), QStringLiteral("1.5 l Milk"));
  // 1.5 l is 1500 ml at 1 each, the same value the preview gives.
  EXPECT_EQ(recorded.valueMinor(), 1500);
  EXPECT_EQ(failure(core->recordWaste(input, approved)).tag(), KavroError::Tag::forbidden) << "used once";
  EXPECT_EQ(outboxKinds(), QStringList()) << "sent at once while online";

  // A write-off without a reason is not kept, and its approval stays unused.
  const WasteInput noReason = ingredient("ing-tea", 100, "g", "");
  // The approval is granted even though the reason is empty; the reason is only checked when the
  // write-off is recorded.
  const ApprovalView second = approval(noReason);
  EXPECT_EQ(failure(core->recordWaste(noReason, second)).tag(), KavroError::Tag::validation);
  const WasteInput withReason = ingredient("ing-tea", 100, "g");
  EXPECT_EQ(failure(core->recordWaste(withReason, second)).tag(), KavroError::Tag::forbidden)
      << "the reason is part of what was approved";

  // From here the approval is asked for offline as well, because approval(withReason) runs inside
  // the next statement: both the PIN check and the recording have to work without the service.
  simcore::TestControl::setOffline(true);
  settled(core->recordWaste(withReason, approval(withReason)));
  EXPECT_EQ(outboxKinds(), QStringList{"record_waste"}) << "held while offline";
}

class SimcoreReview : public SimcoreWaste {
 protected:
  // Ten halloumi sandwiches: 800 g of halloumi and 20 slices of bread, worth 64.00.
  WasteRecordedView costly() {
    // No approval is passed, so the caller must be signed in as someone who may record waste
    // alone; under the teller's sign-in this would be refused.
    return settled(core->recordWaste(item("it-halloumi", std::nullopt, 10), std::nullopt));
  }
  // Ids in the order the pending list gives them, which the batch test relies on. The view is kept
  // in a local so that the list the loop walks lives as long as the loop.
  QList<QString> pendingIds() {
    QList<QString> ids;
    const ManagerActionsView pending = core->pendingManagerActions();
    for (const ManagerActionView& a : pending.actions()) ids << a.id();
    return ids;
  }
};

TEST_F(SimcoreReview, CostlyWriteOffsWaitForAReview) {
  signIn("9999");
  // 1 l is 1000 ml at 1, so 10.00 stays unflagged while the 64.00 of costly() is flagged; the
  // threshold lies somewhere between and is not pinned here.
  settled(core->recordWaste(ingredient("ing-milk", 1, "l"), std::nullopt));  // 10.00: not flagged
  EXPECT_EQ(core->pendingManagerActions().count(), 0u);
  EXPECT_TRUE(core->pendingManagerActions().bannerText().isEmpty());

  const WasteRecordedView recorded = costly();
  const ManagerActionsView pending = core->pendingManagerActions();
  ASSERT_EQ(pending.count(), 1u);
  EXPECT_TRUE(pending.canAuthorize());
  EXPECT_EQ(pending.bannerText(), QStringLiteral("1 actions wait for a manager's review"));
  const ManagerActionView& action = pending.actions().first();
  EXPECT_EQ(action.status(), QStringLiteral("pending"));
  EXPECT_EQ(action.subtitle(), recorded.summary());
  EXPECT_EQ(action.refText(), recorded.id());
  EXPECT_EQ(action.staffName(), QStringLiteral("Layla Mansour"));
  // 6400 minor units are the 64.00 of the ten sandwiches.
  EXPECT_EQ(action.auxMinor(), 6400);
  EXPECT_TRUE(pending.offlineNote().isEmpty());

  // Reading the flags still works offline and adds a note, while refreshing them needs the service
  // and fails.
  simcore::TestControl::setOffline(true);
  EXPECT_FALSE(core->pendingManagerActions().offlineNote().isEmpty());
  EXPECT_EQ(failure(core->refreshReviewFlags()).tag(), KavroError::Tag::offline);
}

TEST_F(SimcoreReview, ABatchAuthorizesExactlyTheIdsSent) {
  signIn("9999");
  costly();
  costly();
  costly();
  const QList<QString> ids = pendingIds();
  ASSERT_EQ(ids.size(), 3);
  // The teller is signed in from here on, so the right to authorize must come from the PIN sent
  // with the batch and not from the session.
  signIn("1111");

  // An empty list authorizes nothing: it is refused before the PIN is looked at.
  const KavroError empty = failure(core->authorizeManagerActions(QStringLiteral("0000"), {}));
  // The PIN sent is a wrong one too, so a validation error shows that the empty list was caught
  // first.
  EXPECT_EQ(empty.tag(), KavroError::Tag::validation);
  EXPECT_EQ(pendingIds(), ids);
  // Someone who may not authorize these authorizes none of them.
  EXPECT_EQ(failure(core->authorizeManagerActions(QStringLiteral("1111"), {ids[0]})).tag(),
            KavroError::Tag::forbidden);

  // Spaces around the PIN are dropped. The ids go out as third, first and come back as first,
  // third: the answer follows the order of the pending list, not the order sent.
  const BatchAuthorizeView batch = settled(core->authorizeManagerActions(QStringLiteral(" 9999 "), {ids[2], ids[0]}));
  EXPECT_EQ(batch.auxIds(), (QList<QString>{ids[0], ids[2]}));
  // Empty although ids[1] still waits, so this is not a list of everything left to review;
  // pendingIds() is what shows that.
  EXPECT_TRUE(batch.remaining().isEmpty());
  EXPECT_EQ(batch.message(), QStringLiteral("2 authorized."));
  EXPECT_EQ(pendingIds(), QList<QString>{ids[1]});

  // Ids that no longer wait are passed over.
  const BatchAuthorizeView again = settled(core->authorizeManagerActions(QStringLiteral("9999"), {ids[0], ids[1]}));
  // ids[0] was authorized by the batch before, so only ids[1] is reported, and the stale id does
  // not make the call fail.
  EXPECT_EQ(again.auxIds(), QList<QString>{ids[1]});
  EXPECT_EQ(core->pendingManagerActions().count(), 0u);
}

// The till screen reads the flags again on every change of the tills: a refresh that moves no flag
// announces nothing, or the two keep each other going.
TEST_F(SimcoreReview, AWriteOffTheServiceRefusedShowsAsRefused) {
  signIn("9999");
  // Must be set before costly(), whose write-off is the one to be refused. Recording still
  // succeeds: the refusal shows up later, on the flag.
  site->deviceSync().outbox().refuseNext(QStringLiteral("stock closed"));
  costly();
  EXPECT_EQ(core->pendingManagerActions().actions().first().status(), QStringLiteral("pending"));
  {
    // The inner scope ends this watcher before the second one starts, so each sees the changes of
    // its own refresh only.
    test::TableChanges changes;
    EXPECT_EQ(settled(core->refreshReviewFlags()), 1u);
    EXPECT_EQ(core->pendingManagerActions().actions().first().status(), QStringLiteral("refused"));
    EXPECT_EQ(changes.seen(), QList<QStringList>{{"tills"}});
  }
  test::TableChanges changes;
  // Still 1 although no flag moved, so the result does not count changes; the empty list of
  // changes is what proves the refresh was quiet.
  EXPECT_EQ(settled(core->refreshReviewFlags()), 1u);
  EXPECT_EQ(changes.seen(), QList<QStringList>{}) << "nothing moved";
}

}  // namespace
}  // namespace kavro
