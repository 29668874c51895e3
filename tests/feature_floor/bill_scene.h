#pragma once
// The bill screens' window: the selling scene's scripted hub with open tickets built from a few
// parts, a home page under the pushed page (so the page can close), and the texts in the look's
// language.

#include "design_system/tab_stack.h"
#include "feature_floor/bill_screen.h"
#include "feature_order/sell_scene.h"
#include "order_hub/tickets_state.h"

namespace kavro::test {

inline TicketLineView ticketLine(const QString& id, qint32 round, qint64 total = 1400, bool voided = false,
                                 const QString& name = QStringLiteral("Latte"), qint32 qty = 1) {
  return TicketLineView({.id = id,
                         .itemId = QStringLiteral("latte"),
                         .name = name,
                         .qty = qty,
                         .totalMinor = total,
                         .voided = voided,
                         .round = round,
                         .firedAt = QStringLiteral("2026-12-14T11:0%1:00Z").arg(round)});
}

// The first widget below `root` of type T (named `name` when given); classes without their own meta
// object are told apart by their dynamic type.
template <class T>
T* find(const QObject* root, const QString& name = {}) {
  for (QWidget* w : root->findChildren<QWidget*>(name))
    if (auto* t = dynamic_cast<T*>(w)) return t;
  return nullptr;
}

struct TicketParts {
  QString id = QStringLiteral("t1");
  std::optional<QString> ref = QStringLiteral("A-12");
  std::optional<TableId> tableId = std::nullopt;
  QString status = QStringLiteral("open");
  bool ready = false;
  std::optional<QString> guest = std::nullopt;
  std::optional<QString> waiter = std::nullopt;
  std::optional<qint32> covers = std::nullopt;
  qint64 total = 2800;
  std::optional<TicketBillView> bill = std::nullopt;
  QString openedAt = QStringLiteral("2026-12-14T11:30:00Z");
  bool queued = false;
  QList<TicketLineView> lines = {};
};
inline TicketView ticketOf(const TicketParts& p) {
  return TicketView({.id = TicketId(p.id),
                     .ref = p.ref,
                     .tableId = p.tableId,
                     .status = p.status,
                     .ready = p.ready,
                     .guestName = p.guest,
                     .waiterName = p.waiter,
                     .covers = p.covers,
                     .totalMinor = p.total,
                     .bill = p.bill,
                     .openedAt = p.openedAt,
                     .queued = p.queued,
                     .lines = p.lines});
}

inline TicketBillView pricedBill(qint64 subtotal, qint64 discount, qint64 service, qint64 tax, double rate,
                                 bool inclusive) {
  return TicketBillView({.subtotalMinor = subtotal,
                         .discountMinor = discount,
                         .serviceChargeMinor = service,
                         .taxMinor = tax,
                         .totalMinor = subtotal - discount + service + (inclusive ? 0 : tax),
                         .taxRate = rate,
                         .taxInclusive = inclusive});
}

struct BillScene : SellScene {
  // Defined in bill_scene.cpp, compiled once in each binary that uses it.
  explicit BillScene(const Look& look = kLooks[0], QSize size = kTablet.size);
  // Loads the hub with the core's tickets and floor, then pushes `page` over the home page.
  template <class W>
  W* push(W* page) {
    root->pushRoute(KavroPages::pageRoute([page] { return page; }));
    settle();
    return page;
  }
  BillScreen* openBill(const QString& id = QStringLiteral("t1"), bool canCharge = true);
  // As the event loop would: widgets given up (a header's old actions) are gone afterwards.
  void settle(Millis time = Millis{600});
  OrderNotifier& hub();
  std::optional<ToastData> toast();
  void reload();
  int depth() const;
};

}  // namespace kavro::test
