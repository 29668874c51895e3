// The customer sheets' acts without their widgets, on simcore with the demo teller signed in: the
// search as typed, a customer created and picked (a blank phone sent as none), a refused creation
// said with nothing picked, and the form opened once.
#include <gtest/gtest.h>

#include <optional>

#include "app_core/signed_in_flows.h"
#include "feature_checkout/customer_controller.h"

namespace kavro {
namespace {

struct CustomerFlows : test::SignedInFlows {
  std::optional<CustomerController> controller;
  QStringList seen;

  CustomerFlows() : SignedInFlows("1111") {
    controller.emplace(
        *ref,
        [this](const CustomerView& customer) {
          seen << QStringLiteral("picked %1 %2").arg(customer.name(), customer.phone().value_or(QStringLiteral("-")));
        },
        [this] { seen << QStringLiteral("close"); }, [] {});
  }
  ~CustomerFlows() override { controller.reset(); }
  QStringList found() {
    QStringList names;
    for (const CustomerView& c : controller->results()) names << c.name();
    return names;
  }
};

TEST(CustomerController, SearchesCreatesAndPicks) {
  CustomerFlows flows;
  flows.controller->search(QStringLiteral("Huda"));
  EXPECT_TRUE(flows.found().contains(QStringLiteral("Huda Salem"))) << flows.found().join(u',').toStdString();
  EXPECT_TRUE(flows.controller->startCreating());
  EXPECT_FALSE(flows.controller->startCreating()) << "the form is open already";

  struct Case {
    const char* name;
    const char* typedName;
    const char* phone;
    QStringList seen;
    bool error;
  };
  for (const Case& c : {Case{"a blank phone", "Noura Fahad", "  ", {"picked Noura Fahad -", "close"}, false},
                        Case{"a phone", "Omar Said", " 0555 ", {"picked Omar Said 0555", "close"}, false},
                        Case{"a blank name", "  ", "0500", {}, true}}) {
    SCOPED_TRACE(c.name);
    flows.seen.clear();
    flows.controller->save(QString::fromLatin1(c.typedName), QString::fromLatin1(c.phone));
    EXPECT_EQ(flows.seen, c.seen);
    EXPECT_EQ(flows.controller->error().has_value(), c.error);
  }
  flows.controller->search(QStringLiteral("Omar Said"));
  EXPECT_EQ(flows.found(), QStringList{"Omar Said"}) << "created in the core";
}

}  // namespace
}  // namespace kavro
