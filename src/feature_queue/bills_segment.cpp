/*
 * Shows the tickets that can be settled as a table of bills, with a charge button for each and, on
 * a wide window, a pane holding the selected bill's details. State flows one way: rebuild reads
 * the incoming and shell state, derives the columns, the table state and the shown bill, and
 * pushes them into widgets that the constructor made once. Taps go back through a single busy
 * flag, so charging and opening a bill can't overlap. The free functions at the top decide a
 * bill's title, status, amount and hold reason, so that a row and the pane's footer agree.
 */
#include "feature_queue/bills_segment.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QResizeEvent>

#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/data_table.h"
#include "design_system/responsive.h"
#include "feature_checkout/charge_sheet.h"
#include "feature_queue/details_sheets.h"
#include "feature_queue/incoming_state.h"
#include "feature_queue/online_words.h"
#include "feature_queue/queue_pieces.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/clock.h"
#include "toolkit/empty_layout.h"
#include "toolkit/keyed_children.h"
#include "toolkit/tap_guard.h"
#include "toolkit/bidi_text.h"

namespace kavro {

namespace {

constexpr qreal kRail = 88;  // the tablet's tab rail beside the page

// Gives nothing both for a ticket without a table and for a table id that the map lacks, so
// callers need only one fallback.
std::optional<QString> labelOf(const TicketView& ticket, const QHash<TableId, QString>& labels) {
  if (!ticket.tableId()) return std::nullopt;
  const auto it = labels.constFind(*ticket.tableId());
  if (it == labels.cend()) return std::nullopt;
  return *it;
}

}  // namespace

// Takes the first that exists: table label, non-empty guest name, ticket reference, then the "no
// table" text. A ticket whose table isn't in the map, with an empty guest name and a reference, is
// titled by its reference.
QString billTitle(KavroBridge& core, const TicketView& ticket, const QHash<TableId, QString>& tableLabels) {
  if (const std::optional<QString> label = labelOf(ticket, tableLabels)) return *label;
  if (ticket.guestName() && !ticket.guestName()->isEmpty()) return *ticket.guestName();
  if (ticket.ref()) return bidi::ltr(*ticket.ref());
  return trKey(core, QStringLiteral("queue.no_table"));
}

KavroTone billTone(const TicketView& ticket) {
  if (ticket.queued()) return KavroTone::warning;
  return ticketStatusTone(ticket);
}

// The queued check comes first, so a ticket not yet sent never shows its own status. For the
// others the translation key is built from the status text, so each status value needs a matching
// "ticket.status." entry.
KavroStatus billStatus(KavroBridge& core, const TicketView& ticket) {
  if (ticket.queued()) return KavroStatus{trKey(core, QStringLiteral("waiter.queued")), KavroTone::warning, KavroGlyph::wifiOff};
  return KavroStatus{trKey(core, QStringLiteral("ticket.status.") + ticket.status()), billTone(ticket), {}};
}

// In minor units. The bill's own total wins once there is a bill; until then the ticket's total
// stands in.
qint64 billAmount(const TicketView& ticket) { return ticket.bill() ? ticket.bill()->totalMinor() : ticket.totalMinor(); }

// The order decides which reason is shown: a queued ticket on a device without a till reads "not
// synced", not "need shift". Callers also use an empty result as the sign to enable the charge.
std::optional<QString> billHoldHint(KavroBridge& core, const TicketView& ticket, bool hasTill) {
  if (ticket.queued()) return trKey(core, QStringLiteral("queue.bill_not_synced"));
  if (!hasTill) return trKey(core, QStringLiteral("queue.need_shift"));
  return std::nullopt;
}

// With a gutter of g on each side, the window must be at least 900 + 88 + 2g wide, that is 988 +
// 2g.
bool billsSplit(bool phone, qreal windowWidth) {
  return !phone && windowWidth - 2 * gutter(KavroLayout::tablet) - kRail >= 900;
}

// ref_ must be declared before acts_ in the class, because acts_ is built from it and members are
// initialised in declaration order.
BillsSegment::BillsSegment(OpenBill onOpenBill, QWidget* parent)
    : QWidget(parent),
      ref_(this, [this] { rebuild(); }),
      acts_(ref_, queueViewsOver(this)),
      onOpenBill_(std::move(onOpenBill)) {
  setObjectName(QStringLiteral("bills-segment"));
  QHBoxLayout* row = rowOf(this, 16);
  auto* column = new QWidget(this);
  QVBoxLayout* stack = columnOf(column, 12);
  shiftNotice_ = new NoticeBanner(QString(), ChipTone::warning, column);
  shiftNotice_->setIcon(QStringLiteral("lock"));
  shiftNotice_->setObjectName(QStringLiteral("bills.need_shift"));
  errorNotice_ = new NoticeBanner(QString(), ChipTone::danger, column);
  errorNotice_->setIcon(QStringLiteral("exclamationmark.circle"));
  errorNotice_->setObjectName(QStringLiteral("bills.error"));
  table_ = new KavroDataTable<TicketView>({}, column);
  table_->setObjectName(QStringLiteral("bills.table"));
  stack->addWidget(shiftNotice_);
  stack->addWidget(errorNotice_);
  stack->addWidget(table_, 1);
  row->addWidget(column, 1);
  pane_ = new KeyedChildren(0, this);
  pane_->setObjectName(QStringLiteral("bills.pane"));
  row->addWidget(pane_);
  // The first build waits for placement because rebuild measures window(), which is not the final
  // window while the widget is still being constructed.
  whenPlaced(this, [this] { ref_.rebuildNow(); });
  // The load starts after the constructor has returned. The alive mark is captured by value and
  // tested first, since the widget may be gone by the time this runs.
  clock().microtask([this, alive = ref_.alive()] {
    if (alive) launch(ref_.notifier(incomingProvider).loadOpenTickets(), "open tickets");
  });
}

// Defined here because the header only forward declares KeyedChildren, and turning it into a
// QWidget pointer needs the full type.
QWidget* BillsSegment::pane() const { return pane_; }

void BillsSegment::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Compares against the split used by the last rebuild, so only crossing the threshold rebuilds.
  // The call is queued so that margins and children don't change inside the resize event, and Qt
  // drops it if this widget is destroyed first.
  if (billsSplit(isPhone(this), window()->width()) != split_)
    QMetaObject::invokeMethod(this, [this] { ref_.rebuildNow(); }, Qt::QueuedConnection);
}

void BillsSegment::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const IncomingState s = ref_.watch(incomingProvider);
  // Takes just the two shell values the table depends on. Without a session the currency is empty.
  const auto [currency, hasTill] = ref_.select(shellProvider, [](const ShellState& sh) {
    return std::pair(sh.session ? sh.session->currency() : QString(), sh.ownTill.has_value());
  });
  const bool phone = isPhone(this);
  const qreal g = gutter(layoutOf(this));
  const qreal available = window()->width() - 2 * g - (phone ? 0 : kRail);
  // Stored before anything uses it: resizeEvent compares with it and tapRow picks its behaviour by
  // it.
  split_ = billsSplit(phone, window()->width());
  layout()->setContentsMargins(qRound(g), 16, qRound(g), 16);

  const QList<TicketView> rows = s.settleableTickets();
  shiftNotice_->setVisible(!hasTill);
  shiftNotice_->setText(trKey(*core, QStringLiteral("queue.need_shift")));
  // An error is shown in one place only. With bills still listed it goes into this banner above
  // them; with none it replaces the table's content further down.
  const bool showsError = s.error && !rows.isEmpty();
  errorNotice_->setVisible(showsError);
  if (showsError) errorNotice_->setText(s.error->of(*core));

  const QHash<TableId, QString> labels = s.tableLabels;
  KavroColumn<TicketView> title;
  title.label = trKey(*core, s.hasFloor ? QStringLiteral("order.table") : QStringLiteral("order.customer"));
  // The column functions hold the bridge and the labels by value, so they don't depend on this
  // method's locals.
  title.textOf = [core, labels](const TicketView& t) { return billTitle(*core, t, labels); };
  title.flex = 2;
  title.phoneRole = KavroPhoneRole::title;
  KavroColumn<TicketView> status;
  status.label = trKey(*core, QStringLiteral("queue.col_status"));
  status.statusOf = [core](const TicketView& t) { return billStatus(*core, t); };
  status.width = 150;
  status.phoneRole = KavroPhoneRole::status;
  KavroColumn<TicketView> waiter;
  waiter.label = trKey(*core, QStringLiteral("order.waiter"));
  waiter.textOf = [](const TicketView& t) {
    // The name is wrapped in Unicode's first strong isolate and pop directional isolate, so a name
    // written in the other direction doesn't reorder the text around it.
    return t.waiterName() ? QStringLiteral("\u2068") + *t.waiterName() + QStringLiteral("\u2069") : QString();
  };
  waiter.flex = 2;
  // Beside the pane, which names the selected bill's waiter, the table may be too narrow for every
  // column: the waiter goes first, then the time open.
  waiter.dropPriority = 2;
  waiter.phoneRole = KavroPhoneRole::meta;
  KavroColumn<TicketView> openFor;
  openFor.label = trKey(*core, QStringLiteral("queue.col_open_for"));
  openFor.textOf = [core](const TicketView& t) {
    return readOr(QString(), [&] { return core->formatElapsedSince(t.openedAt()); }, "bill open for");
  };
  openFor.width = 96;
  openFor.dropPriority = 1;
  openFor.numeric = true;
  openFor.phoneRole = KavroPhoneRole::meta;
  KavroColumn<TicketView> total;
  total.label = trKey(*core, QStringLiteral("order.total"));
  total.amountOf = [](const TicketView& t) { return billAmount(t); };
  total.currency = currency;
  total.width = 132;
  total.align = KavroColumnAlign::end;
  total.phoneRole = KavroPhoneRole::value;
  KavroColumn<TicketView> action;
  action.builder = [this](QWidget* parent, const TicketView& t) { return chargeFor(parent, t); };
  action.width = 116;
  action.align = KavroColumnAlign::end;
  action.phoneRole = KavroPhoneRole::hidden;

  KavroDataTableFields<TicketView> f;
  // The phone has no action column; its charge button comes from trailingOf below. Elsewhere the
  // waiter stands before the time open.
  f.columns = {title, status, openFor, waiter, total};
  if (!phone) f.columns = {title, status, waiter, openFor, total, action};
  // Loading is tested first, so an error or an empty list appears only once tickets have been
  // loaded.
  if (!s.ticketsLoaded) {
    f.state = KavroTableLoading{4};
  } else if (s.error && rows.isEmpty()) {
    f.state = KavroTableError{s.error->of(*core), trKey(*core, QStringLiteral("history.retry")),
                              [this] { launch(ref_.notifier(incomingProvider).loadOpenTickets(), "open tickets"); }};
  } else {
    f.state = KavroTableData<TicketView>{rows};
  }
  // Rows are identified by ticket id, not by position, which changes as bills come and go.
  f.rowKey = [](const TicketView& t) { return QVariant(t.id().wire()); };
  f.empty = {trKey(*core, QStringLiteral("queue.empty")), trKey(*core, QStringLiteral("queue.empty_bills_hint")),
             QStringLiteral("tray")};
  f.onRowTap = [this](const TicketView& t) { tapRow(t); };
  f.toneOf = [](const TicketView& t) { return std::optional(billTone(t)); };
  f.showChevron = false;
  f.scrollable = true;
  if (phone) f.trailingOf = [this](QWidget* parent, const TicketView& t) { return chargeFor(parent, t); };

  // Points into rows, which lives until this method returns. It stays null when there is no split
  // or no bill.
  const TicketView* shown = nullptr;
  if (split_ && !rows.isEmpty()) {
    // The first bill is the default, and the picked one replaces it if it is still listed. With
    // bills A, B, C and B picked, B is shown; once B is settled and gone, A is.
    shown = &rows.first();
    for (const TicketView& t : rows)
      if (selectedId_ && t.id() == *selectedId_) shown = &t;
    // The id is copied for the lambda, which must not keep a pointer into the local list.
    const TicketId shownId = shown->id();
    f.selectedOf = [shownId](const TicketView& t) { return t.id() == shownId; };
  }
  table_->setFields(f);

  pane_->setVisible(split_);
  pane_->setFixedWidth(qRound(queuePaneWidth(available)));
  if (!shown) {
    pane_->setChildren({});
    return;
  }
  const TicketView ticket = *shown;
  // Another bill took the pane without being picked (the one shown left the list).
  if (shownId_ && *shownId_ != ticket.id() && selectedId_ != ticket.id()) tap_guard::changedBySelf(pane_);
  // Updated only after the check above, which needs the previously shown bill.
  shownId_ = ticket.id();
  const std::optional<QString> label = labelOf(ticket, labels);
  // Keyed by ticket id. The builder captures the ticket as it was when the card was made, so the
  // lines after it pass in the current ticket and label each time.
  QWidget* card = pane_->show({QStringLiteral("pane-") + ticket.id().wire(), [ticket, label] {
                                 auto* footer = new QWidget;
                                 footer->setObjectName(QStringLiteral("bills.footer"));
                                 columnOf(footer, 0);
                                 auto* frame = new KavroCard;
                                 frame->setPadding(KavroInsets::all(0));
                                 frame->addChild(new TicketDetailsSheet(ticket, label, footer));
                                 frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
                                 return frame;
                               }});
  if (auto* sheet = card->findChild<TicketDetailsSheet*>()) sheet->setTicket(ticket, label);
  if (auto* footer = card->findChild<QWidget*>(QStringLiteral("bills.footer"))) {
    // The footer is remade on each rebuild because amount, currency and hold reason may have
    // changed. Deletion is deferred since a button in it may still be handling the click that led
    // here.
    emptyLayout(footer->layout(), Emptying::deleteLater);
    footer->layout()->addWidget(paneFooter(ticket));
  }
}

// Returns a box without a parent; adding it to the footer's layout gives it one. State is read,
// not watched, as rebuild already watches what matters here.
QWidget* BillsSegment::paneFooter(const TicketView& ticket) {
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  const ShellState shell = ref_.read(shellProvider);
  const bool hasTill = shell.ownTill.has_value();
  const QString currency = shell.session ? shell.session->currency() : QString();
  auto* box = new QWidget;
  QVBoxLayout* column = columnOf(box, 8);
  auto* bar = new KavroMoneyBar(trKey(*core, QStringLiteral("queue.charge")), billAmount(ticket), currency,
                                [this, ticket] { guarded([this, ticket] { return charge(ticket); }); });
  bar->setObjectName(QStringLiteral("bills.charge"));
  const std::optional<QString> hint = billHoldHint(*core, ticket, hasTill);
  bar->setBarEnabled(!hint);
  if (hint) bar->setNote(*hint);
  column->addWidget(bar);
  auto* open = new KavroButton(trKey(*core, QStringLiteral("queue.open_bill")), [this, ticket] {
    guarded([this, ticket] { return onOpenBill_(this, ticket); });
  }, KavroButtonVariant::secondary);
  open->setGlyph(KavroGlyph::receipt);
  open->setObjectName(QStringLiteral("bills.open"));
  column->addWidget(open);
  return box;
}

// Used for both the action column and the phone's trailing slot. The parent argument is unused, so
// the button is returned without one.
QWidget* BillsSegment::chargeFor(QWidget*, const TicketView& ticket) {
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  const bool hasTill = ref_.read(shellProvider).ownTill.has_value();
  auto* button = new KavroButton(trKey(*core, QStringLiteral("queue.charge")),
                                 [this, ticket] { guarded([this, ticket] { return charge(ticket); }); },
                                 KavroButtonVariant::primary, KavroButtonSize::compact);
  button->setObjectName(QStringLiteral("charge-") + ticket.id().wire());
  // Every row has one: each says whose bill it charges.
  button->setAccessibleDescription(billTitle(*core, ticket, ref_.read(incomingProvider).tableLabels));
  const std::optional<QString> hint = billHoldHint(*core, ticket, hasTill);
  button->setButtonEnabled(!hint);
  if (hint) button->setHoldHint(*hint);
  return button;
}

// Beside the pane a tap only selects and rebuilds at once; without the pane it opens the bill.
void BillsSegment::tapRow(const TicketView& ticket) {
  if (split_) {
    selectedId_ = ticket.id();
    ref_.rebuildNow();
    return;
  }
  guarded([this, ticket] { return open(ticket); });
}

// A call made while busy is dropped, not queued, so a double tap on charge starts one charge.
void BillsSegment::guarded(std::function<QCoro::Task<>()> action) {
  if (busy_) return;
  busy_ = true;
  QPointer<BillsSegment> self(this);
  // The coroutine lambda captures nothing and takes its data as parameters, which are copied into
  // the coroutine frame. Captures would die with the temporary lambda at the first suspension. The
  // QPointer covers the widget being destroyed while the action runs.
  launch(
      [](QPointer<BillsSegment> self, std::function<QCoro::Task<>()> action) -> QCoro::Task<> {
        try {
          co_await action();
        } catch (...) {
          // The flag is cleared on failure too, otherwise every later tap would be ignored; the
          // exception then goes on to launch.
          if (self) self->busy_ = false;
          throw;
        }
        if (self) self->busy_ = false;
      }(self, std::move(action)),
      "bills action");
}

QCoro::Task<> BillsSegment::charge(TicketView ticket) {
  // The label must be looked up before the ticket is moved away in the next statement.
  const std::optional<QString> label = labelOf(ticket, ref_.read(incomingProvider).tableLabels);
  return acts_.chargeBill(std::move(ticket), label);
}

// The ticket is taken by value so that it lives in the coroutine frame while the bill page is
// open. An earlier error is cleared before that page opens.
QCoro::Task<> BillsSegment::open(TicketView ticket) {
  ref_.notifier(incomingProvider).clearError();
  QCoro::Task<> opening = onOpenBill_(this, ticket);
  co_await std::move(opening);
}

}  // namespace kavro
