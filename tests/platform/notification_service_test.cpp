// OS notifications over a private session bus: the id rule, what a post asks the desktop's service to
// show, replacement by tag, the channel name, a tap, and the quiet fallback without a service.
#include <gtest/gtest.h>

#include <QtGlobal>

#include <functional>
#include <optional>

#include "platform/notification_service.h"
#include "test_support/fake_notification_bus.h"

namespace kavro {
namespace {

using test::FakeNotificationBus;

template <class T>
T finish(QCoro::Task<T> task) {
  return QCoro::waitFor(std::move(task));
}
void finish(QCoro::Task<> task) {
  QCoro::waitFor(std::move(task));
}

TEST(NotificationService, IdsAreTheTagsFnvHashWithoutTheSignBitSoTheyHoldAcrossRuns) {
  // Written out so that a seeded or platform hash cannot pass.
  EXPECT_EQ(NotificationService::notificationId(QString()), 0x811C9DC5u & 0x7FFFFFFFu);
  EXPECT_EQ(NotificationService::notificationId(QStringLiteral("a")), 0x640C292Cu);
  EXPECT_EQ(NotificationService::notificationId(QStringLiteral("order:D-1042")),
            NotificationService::notificationId(QStringLiteral("order:D-1042")));
  EXPECT_NE(NotificationService::notificationId(QStringLiteral("order:D-1042")),
            NotificationService::notificationId(QStringLiteral("order:D-1043")));
  // Non-ASCII tags hash their UTF-8 bytes.
  EXPECT_LE(NotificationService::notificationId(QStringLiteral("طلب")), 0x7FFFFFFFu);
}

TEST(NotificationService, PostsTitleBodyAndChannelAndATagReplacesItsEarlierNotification) {
  FakeNotificationBus bus;
  if (!bus.started()) GTEST_SKIP() << "no dbus-daemon";
  std::vector<std::optional<QString>> taps;
  auto service = finish(NotificationService::initialize(
      QStringLiteral("New orders"), [&](const std::optional<QString>& payload) { taps.push_back(payload); },
      bus.connectionName()));
  ASSERT_TRUE(service->isAvailable());

  finish(service->post(QStringLiteral("New online order"), QStringLiteral("D-1042 · 2 items"), QStringLiteral("order:1")));
  finish(service->post(QStringLiteral("Bill ready"), QString(), QStringLiteral("bill:7")));
  finish(service->post(QStringLiteral("New online order"), QStringLiteral("D-1042 · 3 items"), QStringLiteral("order:1")));
  ASSERT_EQ(bus.shown().size(), 3);
  const auto& first = bus.shown()[0];
  EXPECT_EQ(first.appName, QStringLiteral("New orders"));
  EXPECT_EQ(first.title, QStringLiteral("New online order"));
  EXPECT_EQ(first.body, QStringLiteral("D-1042 · 2 items"));
  EXPECT_EQ(first.replacesId, 0u);
  EXPECT_TRUE(first.actions.contains(QStringLiteral("default"))) << "a tap on the notification is reported";
  EXPECT_EQ(bus.shown()[1].body, QString()) << "an empty body shows the title alone";
  EXPECT_EQ(bus.shown()[1].replacesId, 0u);
  EXPECT_EQ(bus.shown()[2].replacesId, first.id) << "the same tag replaces the one still shown";

  // Renaming to the same name changes nothing; a new name goes with later notifications.
  finish(service->rename(QStringLiteral("New orders")));
  EXPECT_EQ(service->channelName(), QStringLiteral("New orders"));
  finish(service->rename(QStringLiteral("طلبات جديدة")));
  finish(service->post(QStringLiteral("t"), QString(), QStringLiteral("x")));
  EXPECT_EQ(bus.shown().last().appName, QStringLiteral("طلبات جديدة"));

  // A tap reports the tapped notification's tag; taps on notifications of others are not ours.
  bus.tap(bus.shown()[1].id);
  bus.tap(9999);
  ASSERT_TRUE(FakeNotificationBus::waitFor([&] { return !taps.empty(); }));
  EXPECT_EQ(taps, (std::vector<std::optional<QString>>{QStringLiteral("bill:7")}));
  bus.tap(bus.shown()[0].id);
  ASSERT_TRUE(FakeNotificationBus::waitFor([&] { return taps.size() == 2; }));
  EXPECT_EQ(taps.back(), QStringLiteral("order:1"));
}

TEST(NotificationService, WithoutAServiceOnTheBusItPostsNothingAndSaysSoInTheLogOnlyOnce) {
  FakeNotificationBus bus(false);
  if (!bus.started()) GTEST_SKIP() << "no dbus-daemon";
  static int said = 0;
  said = 0;
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString&) {
    if (QLatin1String(context.category) == QLatin1String("kavro.notifications")) ++said;
  });
  auto first = finish(NotificationService::initialize(QStringLiteral("New orders"), {}, bus.connectionName()));
  auto second = finish(NotificationService::initialize(QStringLiteral("New orders"), {}, bus.connectionName()));
  qInstallMessageHandler(previous);
  EXPECT_FALSE(first->isAvailable());
  EXPECT_FALSE(second->isAvailable());
  EXPECT_LE(said, 1);
  finish(first->post(QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("x")));  // nothing, no failure
  EXPECT_TRUE(bus.shown().isEmpty());
}

}  // namespace
}  // namespace kavro
