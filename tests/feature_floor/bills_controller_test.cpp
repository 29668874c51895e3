// The bills tab's new bill without a widget, over the hub on simcore: the sheet's answer given by a
// script. A dismissed sheet changes nothing and opens no page; an answer names the counter cart (its
// trimmed name, its customer) before the selling page opens.
#include <gtest/gtest.h>

#include <optional>

#include "feature_floor/bills_controller.h"
#include "feature_floor/floor_flows.h"

namespace kavro {
namespace {

class BillsFlows : public test::FloorFlowsFixture {
 protected:
  void dropController() override { controller.reset(); }
  BillsController& make(std::optional<NewBillAnswer> answer) {
    controller.emplace(*ref, BillsViews{.askNewBill =
                                            [this, answer] {
                                              seen << QStringLiteral("new bill?");
                                              return test::answered(answer);
                                            },
                                        .openSelling =
                                            [this] {
                                              seen << QStringLiteral("selling for ") + counter().meta.name();
                                              return test::done();
                                            }});
    return *controller;
  }
  CartState counter() { return container->read(cartProvider(CartPlace::counter())); }

  std::optional<BillsController> controller;
  QStringList seen;
};

TEST_F(BillsFlows, ANewBillIsNamedOnlyFromTheSheetsAnswer) {
  const CustomerView huda({.customerId = QStringLiteral("cus-001"), .name = QStringLiteral("Huda Salem")});
  struct Case {
    const char* name;
    std::optional<NewBillAnswer> answer;
    QStringList seen;
    QString cartName;
    std::optional<QString> customerId;
  };
  const QString before = counter().meta.name();
  for (const Case& c : {Case{"dismissed", std::nullopt, {"new bill?"}, before, std::nullopt},
                        Case{"a guest", NewBillAnswer{QStringLiteral("  Window seat "), std::nullopt},
                             {"new bill?", "selling for Window seat"}, QStringLiteral("Window seat"), std::nullopt},
                        Case{"a customer", NewBillAnswer{QStringLiteral("Huda"), huda},
                             {"new bill?", "selling for Huda"}, QStringLiteral("Huda"), QStringLiteral("cus-001")}}) {
    SCOPED_TRACE(c.name);
    seen.clear();
    run(make(c.answer).newBill());
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(counter().meta.name(), c.cartName);
    EXPECT_EQ(counter().meta.customerId(), c.customerId);
  }
}

}  // namespace
}  // namespace kavro
