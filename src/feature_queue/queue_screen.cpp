/*
 * Builds the queue page once and then keeps it in step with the state through rebuild(). A tap on
 * a segment only writes the choice to the incoming notifier; the next rebuild works out which
 * segment to show, refreshes the counts and swaps the body if the segment changed. Ticks and pulls
 * go the same way, by reloading the notifiers and not touching widgets. Work put off to a
 * microtask or a pull checks the alive token first, as the screen may be gone by then.
 */
#include "feature_queue/queue_screen.h"

#include <QHBoxLayout>

#include <algorithm>

#include "app_core/core_access.h"
#include "app_core/kitchen_routing.h"
#include "app_core/ticks.h"
#include "core_bridge/uitext.h"
#include "design_system/page.h"
#include "design_system/refresh.h"
#include "design_system/responsive.h"
#include "design_system/segmented.h"
#include "feature_queue/kds_board.h"
#include "feature_queue/kds_state.h"
#include "feature_queue/online_segment.h"
#include "feature_queue/queue_pieces.h"
#include "records/incoming_rules.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/clock.h"

namespace kavro {

// With nothing chosen, an initial kitchen and no kitchen offered, this gives the bills. The choice
// itself is not rewritten, so a chosen kitchen comes back as soon as it is offered again.
QueueSegment shownSegment(std::optional<QueueSegment> chosen, QueueSegment initial, bool kitchenOffered) {
  const QueueSegment segment = chosen.value_or(initial);
  return segment == QueueSegment::kitchen && !kitchenOffered ? QueueSegment::bills : segment;
}

namespace {
// The width the segment buttons may always take; rebuild() raises the limit when the labels need
// more.
constexpr int kSegmentsWidth = 420;
}  // namespace

QueueScreen::QueueScreen(QueueSegment initialSegment, OpenBill onOpenBill, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), initial_(initialSegment), onOpenBill_(std::move(onOpenBill)) {
  setObjectName(QStringLiteral("queue-screen"));
  auto* header = new QWidget;
  QHBoxLayout* row = rowOf(header, 12);
  // Starts without buttons because their words and counts need the core; rebuild() fills them in.
  segments_ = new KavroSegmented<QueueSegment>(
      {}, initial_, [this](const QueueSegment& s) { ref_.notifier(incomingProvider).setSegment(s); },
      KavroSegmentStyle::buttons, false, header);
  segments_->setObjectName(QStringLiteral("queue.segments"));
  segments_->setMaximumWidth(kSegmentsWidth);
  row->addWidget(segments_, 1);
  // What the segments do not take goes between the two, so the chips sit at the row's end.
  row->addStretch(0);
  chipsHolder_ = new QWidget(header);
  columnOf(chipsHolder_, 0)->addWidget(new AcceptingRow(true, chipsHolder_));
  row->addWidget(chipsHolder_, 0, Qt::AlignVCenter);
  bodyHost_ = new QWidget;
  columnOf(bodyHost_, 0, QMargins(0, 4, 0, 0));
  // The pull can fire after the screen's ref has ended, so the token is tested before ref_ or this
  // is used.
  auto* refresh = new KavroRefresh(
      [this, alive = ref_.alive()]() -> QCoro::Task<> {
        if (!alive) co_return;
        co_await pullThenReread(ref_, [this] { return reread(); });
      },
      bodyHost_);
  page_ = new KavroPageScaffold(refresh, {.title = QString(), .headerBottom = header});
  columnOf(this, 0)->addWidget(page_);
  whenPlaced(this, [this] {
    // The ticks reload while the screen lives; the listeners end with it.
    ref_.listen(deliveryTickProvider, [this](qint64) {
      launch(ref_.notifier(incomingProvider).loadDeliveryOrders(), "online orders");
    });
    ref_.listen(ticketTickProvider, [this](qint64) {
      launch(ref_.notifier(incomingProvider).loadOpenTickets(), "open tickets");
    });
    ref_.rebuildNow();
  });
  // Entering the queue changes shared state, so it waits until construction is over. By then the
  // screen may already be gone, hence the token.
  clock().microtask([this, alive = ref_.alive()] {
    if (!alive) return;
    // A segment chosen before the screen was made (an incoming-order alert's view) stands.
    IncomingNotifier& queue = ref_.notifier(incomingProvider);
    // Passing none leaves the segment already chosen in place; otherwise the initial one is handed
    // over. Either way enter() is called.
    queue.enter(queue.state().segment ? std::nullopt : std::optional(initial_));
  });
}

QueueScreen::~QueueScreen() = default;

// QCoro tasks start running when they are called, so the loads overlap and whenAll waits for them
// together. The board is left out while the kitchen is not offered.
QCoro::Task<> QueueScreen::reread() {
  std::vector<QCoro::Task<>> all;
  all.push_back(ref_.notifier(incomingProvider).reload());
  if (kitchen_) all.push_back(ref_.notifier(kdsProvider(std::nullopt)).load());
  co_await whenAll(std::move(all));
}

// Runs on each change of what it watches, so it must be cheap to repeat: texts, counts and
// visibility are set again every time, while the body is replaced only when the segment differs
// from built_.
void QueueScreen::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  // Counts the bills through settleableTickets(), not the complete ticket list, so the number on
  // the button is of bills that can be charged.
  const auto [chosen, bills, online] = ref_.select(incomingProvider, [](const IncomingState& s) {
    return std::tuple(s.segment, int(s.settleableTickets().size()), int(s.deliveryOrders.size()));
  });
  kitchen_ = tillShowsKitchen(ref_.watch(kitchenRoutingModeProvider));
  const int firing = ref_.select(kdsProvider(std::nullopt), [](const KdsState& s) {
    return int(std::count_if(s.tickets.begin(), s.tickets.end(), [](const KdsTicketView& t) { return kds::isFiring(t); }));
  });
  // Kept as a member because shown() and the reads below rely on it; it can differ from the chosen
  // segment while the kitchen is not offered.
  shown_ = shownSegment(chosen, initial_, kitchen_);
  // The kitchen's count is the board's: read the board once the kitchen is offered, not only when its
  // segment is opened (the board loads itself then). Bumps, ticks and pulls reload it from there on.
  if (kitchen_ && !kitchenRead_) {
    // Never cleared, so this first read is started at most once for each screen, even if the
    // kitchen is withdrawn and offered again.
    kitchenRead_ = true;
    if (shown_ != QueueSegment::kitchen) {
      // Put off until this rebuild has returned, so the load does not start in the middle of it.
      clock().microtask([this, alive = ref_.alive()] {
        if (alive) launch(ref_.notifier(kdsProvider(std::nullopt)).load(), "kitchen board");
      });
    }
  }
  page_->header()->setTitle(trKey(*core, QStringLiteral("queue.title")));
  QList<KavroSegmentItem<QueueSegment>> items{
      {QueueSegment::bills, trKey(*core, QStringLiteral("queue.bills")), QStringLiteral("segment.bills"),
       QString::number(bills), KavroGlyph::receipt},
      {QueueSegment::online, trKey(*core, QStringLiteral("queue.online")), QStringLiteral("segment.online"),
       QString::number(online), KavroGlyph::bike}};
  if (kitchen_)
    items << KavroSegmentItem<QueueSegment>{QueueSegment::kitchen, trKey(*core, QStringLiteral("queue.kitchen")),
                                            QStringLiteral("segment.kitchen"), QString::number(firing), KavroGlyph::flame};
  // Emptied first so that a segment no longer offered loses its old count and countShown() answers
  // with an empty string.
  counts_.clear();
  for (const KavroSegmentItem<QueueSegment>& item : items) counts_.insert(int(item.value), item.count);
  segments_->setItems(items);
  // Marks the segment really shown, not the one chosen: a chosen kitchen that is not offered
  // lights the bills button.
  segments_->setValue(shown_);
  // 420 holds the three buttons in English; a language whose labels need more widens the row rather
  // than cut them.
  segments_->setMaximumWidth(std::max(kSegmentsWidth, segments_->sizeHint().width()));
  // The accepting chips matter only to online orders, and a phone's header leaves them out.
  chipsHolder_->setVisible(!isPhone(this) && shown_ == QueueSegment::online);
  // A changed count or text ends here, which keeps the body and whatever the person was doing in
  // it. built_ starts empty, so the first rebuild goes on and makes a body.
  if (built_ == shown_) return;
  built_ = shown_;
  // Null on the first pass, which delete accepts. Later, deleting the old widget also takes it out
  // of the host's layout, so the new one does not end up beneath it.
  delete body_;
  switch (shown_) {
    case QueueSegment::bills:
      body_ = new BillsSegment(onOpenBill_);
      break;
    case QueueSegment::online:
      body_ = new OnlineSegment();
      break;
    case QueueSegment::kitchen:
      body_ = new KdsBoardBody();
      break;
  }
  bodyHost_->layout()->addWidget(body_);
}

}  // namespace kavro
