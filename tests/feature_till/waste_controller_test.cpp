// The waste page's record without its widgets, on simcore's demo branch: the manager's sheet answered
// by a script with a PIN, or closed. Each decision of the core for the person signed in (allowed,
// needing a manager's PIN, refused), a PIN that is not a manager's, and an entry the page must not
// send (a quantity that does not parse, no reason).
#include <gtest/gtest.h>

#include <optional>

#include "core_bridge/generated/kavro_bridge.h"
#include "feature_till/till_flows.h"
#include "feature_till/waste_controller.h"

namespace kavro::waste {
namespace {

class WasteFlows : public test::TillFlowsFixture {
 protected:
  void dropController() override { controller.reset(); }
  // A controller whose manager's sheet says what it was asked and answers with `pin` (none: closed).
  WasteController& make() {
    ManagerAsker asker = [this](ManagerAct act) -> ApprovalAsker {
      return [this, act](const QString&) -> QCoro::Task<std::optional<ApprovalView>> {
        seen << QStringLiteral("manager");
        if (!pin) co_return std::nullopt;
        co_return co_await act.approve(*pin);
      };
    };
    controller.emplace(*ref, std::move(asker), [] {});
    return *controller;
  }
  int wasteRows() {
    return site->store().db().execAndGet("SELECT COUNT(*) FROM waste").getInt();
  }

  std::optional<WasteController> controller;
  std::optional<QString> pin;
  QStringList seen;
};

TEST_F(WasteFlows, ARecordFollowsTheCoresDecisionAndTheManagersPin) {
  struct Case {
    const char* name;
    const char* signedIn;
    std::optional<QString> pin;
    const char* quantity;
    bool reason;
    RecordOutcome outcome;
    bool asked;  // the manager's sheet opened
    bool error;  // the page shows why
  };
  const QList<Case> cases{
      {"a manager records at once", "9999", std::nullopt, "2", true, RecordOutcome::recorded, false, false},
      {"a teller with a manager's PIN", "1111", QStringLiteral("9999"), "1", true, RecordOutcome::recorded, true, false},
      {"a teller, the sheet closed", "1111", std::nullopt, "1", true, RecordOutcome::notSent, true, false},
      {"a PIN that is not a manager's", "1111", QStringLiteral("2222"), "1", true, RecordOutcome::failed, true, true},
      {"a waiter is refused", "2222", QStringLiteral("9999"), "1", true, RecordOutcome::notSent, false, true},
      {"a quantity that does not parse", "9999", std::nullopt, "two", true, RecordOutcome::notSent, false, false},
      {"no reason", "9999", std::nullopt, "1", false, RecordOutcome::notSent, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    signIn(c.signedIn);
    pin = c.pin;
    seen.clear();
    WasteController& waste = make();
    waste.setSearch(QStringLiteral("Croissant"));
    ASSERT_FALSE(waste.itemResults().isEmpty());
    waste.pickItem(waste.itemResults().first());
    waste.setQuantityText(QString::fromLatin1(c.quantity));
    if (c.reason) waste.setReason(core->wasteReasons().first().code());
    const int before = wasteRows();
    EXPECT_EQ(run(waste.record()), c.outcome);
    EXPECT_EQ(wasteRows(), before + (c.outcome == RecordOutcome::recorded ? 1 : 0));
    EXPECT_EQ(seen.size(), c.asked ? 1 : 0);
    EXPECT_EQ(waste.error().has_value(), c.error);
    EXPECT_FALSE(waste.busy());
  }
}

}  // namespace
}  // namespace kavro::waste
