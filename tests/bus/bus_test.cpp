// Through the real accessibility bus: a private session bus with the accessibility bus, a private X
// server, and a window of the design system's controls in a process of its own, read and pressed by
// the AT-SPI client library as a screen reader would.
#include <gtest/gtest.h>

#include <algorithm>

#include "bus/atspi_client.h"

namespace kavro::bus {
namespace {

using namespace std::chrono_literals;

class Bus : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    desktop = new PrivateDesktop;
    if (!desktop->failure().empty()) return;
    desktop->useFromHere();
    client = new Client;
    // Heard from the start: the application asks at its start what the tools listen to.
    client->listen({"object:state-changed:showing", "object:text-changed"});
  }
  static void TearDownTestSuite() {
    delete client;
    delete desktop;
  }
  void SetUp() override {
    ASSERT_TRUE(desktop->failure().empty()) << desktop->failure();
    ASSERT_TRUE(desktop->launch(KAVRO_BUS_SUBJECT, {}));
    ASSERT_TRUE(client->attach("kavro-bus-subject", 30s)) << "the window never reached the bus";
  }

  static inline PrivateDesktop* desktop = nullptr;
  static inline Client* client = nullptr;
};

TEST_F(Bus, AButtonPressedByItsActionIsHeardAsAnAlertAndAPasswordNeverLeaves) {
  const Node park = client->find([](const Node& n) { return n.name == "Park order"; }, 10s);
  ASSERT_NE(park.handle, nullptr) << "no node named Park order";
  EXPECT_EQ(park.role, "push button");
  EXPECT_TRUE(park.has("enabled") && park.has("focusable")) << describe(park);
  ASSERT_FALSE(park.actions.empty()) << describe(park);
  EXPECT_EQ(park.actions.front(), "Press");

  ASSERT_TRUE(client->act(park, "Press"));
  EXPECT_TRUE(client->hear(
      [](const Heard& h) { return h.sourceRole == "alert" && h.sourceName == "Order parked" && h.detail1 == 1; }, 10s))
      << "the toast was not heard as an alert";

  const Node pin = client->find([](const Node& n) { return n.name == "Manager PIN"; }, 5s);
  ASSERT_NE(pin.handle, nullptr);
  EXPECT_EQ(pin.role, "password text");
  ASSERT_TRUE(client->focus(pin));
  ASSERT_TRUE(client->insertText(pin, "99"));
  EXPECT_TRUE(client->hear([](const Heard& h) { return h.type.rfind("object:text-changed:insert", 0) == 0; }, 10s))
      << "no text change was heard at all";
  for (const Heard& h : client->heard()) {
    EXPECT_EQ(h.text.find('9'), std::string::npos) << h.type << " carried \"" << h.text << "\"";
  }
}

}  // namespace
}  // namespace kavro::bus
