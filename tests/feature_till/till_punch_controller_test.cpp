// The till punch sheet's act without its widgets, on simcore's demo branch: a PIN the core takes
// punches (the sheet closes with it, busy meanwhile); one it refuses keeps the refusal to show, clears
// the PIN and lets the next try go.
#include <gtest/gtest.h>

#include <optional>

#include "feature_till/till_flows.h"
#include "feature_till/till_punch_controller.h"

namespace kavro {
namespace {

class PunchFlows : public test::TillFlowsFixture {
 protected:
  void dropController() override { controller.reset(); }
  TillPunchController& make() {
    controller.emplace(*ref,
                       TillPunchViews{.punched = [this](TillPunchView) { seen << QStringLiteral("punched"); },
                                      .refused = [this] { seen << QStringLiteral("refused"); }},
                       [] {});
    return *controller;
  }
  std::optional<TillPunchController> controller;
  QStringList seen;
};

TEST_F(PunchFlows, APinIsPunchedOrItsRefusalKept) {
  struct Case {
    const char* name;
    const char* pin;
    QStringList seen;
    bool busy;   // stays busy while the punched sheet closes
    bool error;  // the refusal is shown
  };
  for (const Case& c : {Case{"a PIN the core refuses", "0000", {"refused"}, false, true},
                        Case{"the teller's own PIN", "1111", {"punched"}, true, false}}) {
    SCOPED_TRACE(c.name);
    seen.clear();
    TillPunchController& punch = make();
    launch(punch.punch(QString::fromLatin1(c.pin)), "punch");
    pump();
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(punch.busy(), c.busy);
    EXPECT_EQ(punch.error().has_value(), c.error);
  }
}

}  // namespace
}  // namespace kavro
