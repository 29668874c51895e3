// The cart discount sheet's acts without its widgets, on simcore with the demo teller signed in and a
// cart of two croissants: the manager's sheet answered by a script with a PIN, or closed. A discount
// the teller may give applies at once; one that needs a manager applies with the manager's PIN and
// not when the sheet is closed; one the core refuses is said; a clear takes it off.
#include <gtest/gtest.h>

#include <optional>

#include "app_core/signed_in_flows.h"
#include "feature_checkout/discount_controller.h"
#include "records/cart_place.h"

namespace kavro {
namespace {

struct DiscountFlows : test::SignedInFlows {
  std::optional<CartDiscountController> controller;
  std::optional<QString> pin;
  QStringList seen;

  DiscountFlows() : SignedInFlows("1111") {
    openTill();
    auto adding = sim.bridge().cartAdd(CartPlace::counter().cart(), QStringLiteral("it-croissant"), QString(), 2);
    test::deliver();
    test::takeResult(adding);
    ManagerAsker asker = [this](ManagerAct act) -> ApprovalAsker {
      return [this, act](const QString&) -> QCoro::Task<std::optional<ApprovalView>> {
        seen << QStringLiteral("manager");
        if (!pin) co_return std::nullopt;
        co_return co_await act.approve(*pin);
      };
    };
    controller.emplace(*ref,
                       std::nullopt,
                       CartDiscountViews{.askManager = std::move(asker),
                                         .refusedFeel = [this] { seen << QStringLiteral("refused"); },
                                         .close = [this] { seen << QStringLiteral("close"); }},
                       [] {});
  }
  ~DiscountFlows() override { controller.reset(); }
  QString applied() {
    auto reading = sim.bridge().cartDiscount(std::nullopt);
    test::deliver();
    return test::takeResult(reading).kind();
  }
};

TEST(CartDiscountController, ADiscountAppliesAsTheCoreDecidesAndClears) {
  struct Case {
    const char* name;
    checkout::DiscountAsk ask;
    std::optional<QString> pin;
    QStringList seen;
    bool error;
  };
  const QList<Case> cases{
      {"a percentage the teller may give", {.kind = "manual_percent", .percentBps = 1000}, std::nullopt, {"close"}, false},
      {"an amount with a manager's PIN", {.kind = "manual_amount", .amountMinor = 300}, QStringLiteral("9999"),
       {"manager", "close"}, false},
      {"an amount, the manager's sheet closed", {.kind = "manual_amount", .amountMinor = 300}, std::nullopt,
       {"manager"}, false},
      {"more than the whole, refused by the decision", {.kind = "manual_percent", .percentBps = 20000}, std::nullopt, {},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiscountFlows flows;
    flows.pin = c.pin;
    flows.run(flows.controller->apply(c.ask));
    EXPECT_EQ(flows.seen, c.seen);
    EXPECT_EQ(flows.controller->error().has_value(), c.error);
    EXPECT_FALSE(flows.controller->busy() && c.error);
    const bool applied = c.seen.contains(QStringLiteral("close"));
    EXPECT_EQ(flows.applied(), applied ? c.ask.kind : QString());
    if (!applied) continue;
    flows.seen.clear();
    flows.run(flows.controller->clear());
    EXPECT_EQ(flows.seen, QStringList{"close"});
    EXPECT_EQ(flows.applied(), QString()) << "the clear took it off";
  }
}

}  // namespace
}  // namespace kavro
