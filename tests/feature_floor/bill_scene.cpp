/*
 * Sets up a selling scene for bill page tests, signed in as a waiter, with an empty root page on
 * which bill screens are pushed. Callers open a bill, let the clock settle, then read the hub, the
 * toast or the route depth.
 */
#include "feature_floor/bill_scene.h"

#include "toolkit/async.h"

namespace kavro::test {

BillScene::BillScene(const Look& look, QSize size) : SellScene(look, size) {
  core.session = SessionSnapshot({.userId = QStringLiteral("u-1"),
                                  .displayName = QStringLiteral("Omar"),
                                  .role = QStringLiteral("waiter"),
                                  .currency = QStringLiteral("SAR"),
                                  .taxRate = 0.15,
                                  .taxInclusive = true,
                                  .online = true});
  // Slices the stamp by position: 2026-12-14T13:05:00Z gives 13:05, or 2026-12-14 13:05 in other
  // styles.
  core.onFormatTime = [](const QString& stamp, TimeStyle style) {
    return style == TimeStyle::time ? stamp.mid(11, 5) : stamp.left(10) + QLatin1Char(' ') + stamp.mid(11, 5);
  };
  show(new QWidget);
}

BillScreen* BillScene::openBill(const QString& id, bool canCharge) {
  return push(new BillScreen(TicketId(id), canCharge));
}

void BillScene::settle(Millis time) {
  SellScene::settle(time);
  // Deferred deletes need an explicit send outside an event loop; otherwise closed screens would
  // linger.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

OrderNotifier& BillScene::hub() { return container.notifier(orderProvider); }

std::optional<ToastData> BillScene::toast() { return container.read(appToastProvider); }

void BillScene::reload() {
  launch(container.notifier(ticketsProvider).loadOpenTickets());
  settle();
}

int BillScene::depth() const { return int(root->routes().size()); }

}  // namespace kavro::test
