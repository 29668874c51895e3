/*
 * Draws the queue's online orders and turns taps on them into calls on the incoming-orders
 * notifier. OnlineSegment watches that notifier's state; every rebuild sorts the orders, refills
 * the table and, on a wide layout, fills a pane with one order's details and an OnlinePaneFooter.
 * Row buttons and the footer's main button both end in primary(), which accepts, steps or charges
 * the order. The notifier's changed state then comes back through the refs and redraws the
 * widgets. The selection is kept by order id, so it survives a new list, and the tap guard is told
 * when the pane changes under the user's finger.
 */
#include "feature_queue/online_segment.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>

#include <algorithm>

#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/api/types.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/control_row.h"
#include "design_system/data_table.h"
#include "design_system/format.h"
#include "design_system/glyphs.h"
#include "design_system/responsive.h"
#include "design_system/sheet.h"
#include "design_system/touch.h"
#include "design_system/view_pieces.h"
#include "feature_checkout/charge_sheet.h"
#include "feature_queue/details_sheets.h"
#include "feature_queue/end_sheets.h"
#include "feature_queue/incoming_state.h"
#include "feature_queue/online_words.h"
#include "feature_queue/queue_pieces.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/clock.h"
#include "toolkit/empty_layout.h"
#include "toolkit/flow_layout.h"
#include "toolkit/keyed_children.h"
#include "toolkit/tap_guard.h"

namespace kavro {

namespace {

// Selects just the currency rather than the whole shell state. Gives an empty string while there
// is no session.
QString sessionCurrency(WidgetRef& ref) {
  return ref.select(shellProvider, [](const ShellState& s) { return s.session ? s.session->currency() : QString(); });
}

// A mode that is neither closed nor open, including one this code does not know, takes the accent
// tone.
KavroTone modeTone(const QString& mode) {
  if (mode == AcceptingMode::closed) return KavroTone::danger;
  if (mode == AcceptingMode::open) return KavroTone::success;
  return KavroTone::accent;
}

}  // namespace

// Sorts a copy and leaves the caller's list as it was. For example, received at 10:05, under way
// since 9:50 and received at 10:01 come out as 10:01, 10:05, 9:50: the received pair leads
// although the other order is older. The sort is stable, so orders placed at the same moment keep
// their incoming order and do not swap places between rebuilds.
QList<DeliveryOrderView> onlineRows(const QList<DeliveryOrderView>& orders) {
  QList<DeliveryOrderView> rows = orders;
  std::stable_sort(rows.begin(), rows.end(), [](const DeliveryOrderView& a, const DeliveryOrderView& b) {
    const bool aNew = a.status() == DeliveryStatus::received;
    const bool bNew = b.status() == DeliveryStatus::received;
    if (aNew != bNew) return aNew;
    return a.placedAt() < b.placedAt();
  });
  return rows;
}

// The tablet gutter is used whatever the current layout is, so the answer depends on the two
// arguments alone. With a gutter of 24, say, the split would start at a width of 948, since 948 -
// 48 = 900.
bool onlineSplits(bool phone, qreal segmentWidth) {
  return !phone && segmentWidth - 2 * gutter(KavroLayout::tablet) >= 900;
}

// ---- accepting chips -------------------------------------------------------------------------------

AcceptingChip::AcceptingChip(QString kind, QString label, QString mode, QWidget* parent)
    : PaintedControl(parent), kind_(std::move(kind)), mode_(std::move(mode)), ref_(this, [] {}) {
  // The ref's rebuild callback is empty because a chip's kind, text and mode stay fixed for its
  // life. When the settings change, AcceptingRow builds new chips instead.
  setObjectName(QStringLiteral("accepting.") + kind_);
  text_ = label;
  markAccessibleButton(this, label, true);
  new TactileScale(this, false, 0.97);
  setOnTap([this] { tapped(); });
  setFixedHeight(44);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize AcceptingChip::sizeHint() const {
  // Left padding 16, dot 10, gap 8, text, right padding 16, rounded up, plus 2 spare pixels. A
  // text 80.3 wide gives 130.3, then 131, then 133. paintContent() uses the same numbers, so
  // change both together.
  const QFontMetricsF metrics(KavroType::label().font);
  return QSize(qCeil(16 + 10 + 8 + metrics.horizontalAdvance(text_) + 16) + 2, 44);
}

void AcceptingChip::paintContent(QPainter& p) {
  const KavroColors& colors = KavroColors::of(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset centres the 1-pixel outline on whole pixels and keeps it inside the
  // widget, where it would otherwise be cut at the edge.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath pill;
  pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
  p.fillPath(pill, colors.surface);
  p.setPen(QPen(colors.line, 1));
  p.drawPath(pill);
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // The dot sits on the leading side and is mirrored by hand, as painted content does not follow
  // the layout direction by itself. In a chip 133 wide it starts at 16 from left to right, and at
  // 107 from right to left.
  const qreal dotX = rtl ? width() - 16 - 10 : 16;
  p.setPen(Qt::NoPen);
  p.setBrush(toneColors(modeTone(mode_), colors).foreground);
  p.drawEllipse(QRectF(dotX, (height() - 10) / 2.0, 10, 10));
  p.setPen(colors.text);
  p.setFont(KavroType::label().font);
  // The text gets the width left after paddings, dot and gap: 133 - 50 = 83. From right to left it
  // runs from 16 to 99, which leaves the gap of 8 before the dot at 107.
  const QRectF textBox = rtl ? QRectF(16, 0, width() - 16 - 10 - 8 - 16, height())
                             : QRectF(16 + 10 + 8, 0, width() - 16 - 10 - 8 - 16, height());
  p.drawText(textBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), text_);
}

void AcceptingChip::tapped() {
  IncomingNotifier& queue = ref_.notifier(incomingProvider);
  if (queue.state().isBusy) return;  // a decline, cancel or mode change runs
  KavroHaptics::selection();
  // Passes the mode this chip was built with as the one to cycle from. The chip does not change
  // its own look; the new mode shows once the settings change and the row is rebuilt.
  launch(queue.cycleAccepting(kind_, mode_), "accepting mode");
}

AcceptingRow::AcceptingRow(bool compact, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), compact_(compact) {
  setObjectName(QStringLiteral("accepting-row"));
  new FlowLayout(8, 8, this);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

QList<AcceptingChip*> AcceptingRow::chips() const { return findChildren<AcceptingChip*>(); }

void AcceptingRow::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  // Selects the delivery settings alone, so the rest of the incoming state plays no part here.
  // Until settings exist neither channel counts as enabled, and no chips are made.
  const std::optional<DeliverySettingsView> settings =
      ref_.select(incomingProvider, [](const IncomingState& s) { return s.deliverySettings; });
  QLayout* row = layout();
  // The old chips must be gone before new ones are made: chips() searches the child widgets, and
  // would otherwise find old and new chips with the same names.
  emptyLayout(row, Emptying::deleteNow);
  QList<AcceptingChip*> chips;
  // The mode string becomes part of the text key, so each mode the settings can hold needs its own
  // delivery.mode_ text.
  const auto chipText = [&](const char* labelKey, const QString& mode) {
    return trKey(*core, QString::fromLatin1(labelKey)) + QStringLiteral(" · ") +
           trKey(*core, QStringLiteral("delivery.mode_%1").arg(mode));
  };
  if (settings && settings->inMallEnabled())
    chips << new AcceptingChip(QStringLiteral("in_mall"), chipText("delivery.in_mall", settings->inMallMode()),
                               settings->inMallMode(), this);
  if (settings && settings->outsideEnabled())
    chips << new AcceptingChip(QStringLiteral("outside"), chipText("delivery.outside", settings->outsideMode()),
                               settings->outsideMode(), this);
  setVisible(!chips.isEmpty());
  if (chips.isEmpty()) return;
  if (!compact_) {
    // As tall as a chip, so the label sits centred beside the chips of its run.
    auto* holder = new QWidget(this);
    holder->setFixedHeight(44);
    columnOf(holder, 0)->addWidget(new KavroRoleText(trKey(*core, QStringLiteral("delivery.accepting")), KavroType::label(),
                                                &KavroColors::textMuted, 1),
                                   0, Qt::AlignVCenter);
    row->addWidget(holder);
  }
  for (AcceptingChip* chip : chips) row->addWidget(chip);
}

// ---- notices ---------------------------------------------------------------------------------------

CardNotice::CardNotice(const QString& message, std::function<void()> onDismiss, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("card-notice"));
  auto* box = new RoleBox(QBoxLayout::LeftToRight, &KavroColors::warningSoft, 10, QMargins(10, 8, 6, 8), 8, this);
  columnOf(this, 0)->addWidget(box);
  box->box()->addWidget(new KavroGlyphIcon(KavroGlyph::alertCircle, 16), 0, Qt::AlignVCenter);
  box->box()->addWidget(new KavroRoleText(message, KavroType::bodySm(), &KavroColors::text, 2), 1);
  // The close tile does no more than call onDismiss; the notice does not hide itself. In the pane
  // footer the callback clears the notice in the incoming state, and the rebuild that follows
  // leaves it out.
  auto* close = new KavroGlyphTile(KavroGlyph::close, std::move(onDismiss), KavroButtonSize::compact);
  close->setObjectName(QStringLiteral("card-notice.close"));
  box->box()->addWidget(close, 0, Qt::AlignVCenter);
}

// ---- pane footer -----------------------------------------------------------------------------------

OnlinePaneFooter::OnlinePaneFooter(DeliveryOrderView order, std::function<void(std::optional<qint64>)> onPrimary,
                                   std::function<void()> onDecline, std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent),
      ref_(this, [this] { rebuild(); }),
      order_(std::move(order)),
      onPrimary_(std::move(onPrimary)),
      onDecline_(std::move(onDecline)),
      onCancel_(std::move(onCancel)) {
  setObjectName(QStringLiteral("foot-") + order_.id());
  // The empty column has to exist before the first rebuild, which adds the body to layout().
  columnOf(this, 0);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

void OnlinePaneFooter::setOrder(DeliveryOrderView order) {
  // An equal order keeps the present body. OnlineSegment calls this on each pass that fills the
  // pane, so most of the cost of an unrelated state change is avoided here.
  if (order == order_) return;
  // Compared before order_ is overwritten, as afterwards the old status is lost. A change that
  // leaves the status alone, such as a new total, rebuilds the footer but does not hold back the
  // next tap.
  const bool stepped = order.status() != order_.status();
  order_ = std::move(order);
  ref_.rebuildNow();
  // The order moved on: its button now does the next step, and the second tap of a double tap
  // must not take it.
  if (stepped) tap_guard::changedBySelf(this);
}

// Builds the whole body anew from order_ and three facts of the incoming state. The picked
// preparation time lives in readyIn_, outside the body, so it outlasts the rebuild.
void OnlinePaneFooter::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const QString id = order_.id();
  const auto [notice, busy, choices] = ref_.select(incomingProvider, [id, order = order_](const IncomingState& s) {
    // noticeFor() gives a pointer, so the text is copied into the tuple instead of letting a
    // pointer into the state leave the selector.
    const UiText* n = s.noticeFor(id);
    return std::tuple(n ? std::optional(*n) : std::nullopt, s.busyOrderIds.contains(id), s.prepChoices(order));
  });
  const QString currency = sessionCurrency(ref_);
  // Deleting the old body takes its chips and buttons with it and removes it from the layout. On
  // the first pass body_ is null, and the delete does nothing.
  delete body_;
  body_ = new QWidget(this);
  layout()->addWidget(body_);
  QVBoxLayout* column = columnOf(body_, 8);
  if (notice)
    column->addWidget(new CardNotice(notice->of(*core), [this, id] { ref_.notifier(incomingProvider).clearNotice(id); }));
  const bool received = order_.status() == DeliveryStatus::received;
  // The preparation time matters only while the order waits to be accepted. Without choices the
  // header and chips are left out, and accepting goes ahead with no picked time.
  if (received && choices && !choices->isEmpty()) {
    column->addWidget(new KavroSectionHeader(trKey(*core, QStringLiteral("queue.ready_in"))));
    auto* chips = new QWidget(body_);
    QHBoxLayout* row = rowOf(chips, 8);
    // With choices 10, 15 and 20 and nothing picked, 10 is shown as selected, the same value
    // primary() falls back to. The default is not written to readyIn_, which stays empty until a
    // chip is tapped.
    const qint64 chosen = readyIn_.value_or(choices->first());
    for (const qint64 minutes : *choices) {
      QString label = trKey(*core, QStringLiteral("queue.prep_minutes"));
      label.replace(QStringLiteral("{count}"), QString::number(minutes));
      // The chips change in place: a rebuild would delete the chip inside its own tap.
      auto* chip = new KavroChip(label, [this, minutes] {
        // The handler finds chips by object name, so the name set below must keep this form: a tap
        // on 15 selects prep.15 and clears the others.
        readyIn_ = minutes;
        for (KavroChip* other : body_->findChildren<KavroChip*>())
          other->setSelected(other->objectName() == QStringLiteral("prep.") + QString::number(minutes));
      });
      chip->setObjectName(QStringLiteral("prep.") + QString::number(minutes));
      chip->setSelected(minutes == chosen);
      chip->setScalesDown(true);
      // Ignoring the width hint, together with the equal stretch below, gives the chips equal
      // widths whatever the length of their labels.
      chip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
      row->addWidget(chip, 1);
    }
    column->addWidget(chips);
  }
  // A charge takes no preparation time, so the money bar passes none. The other button reads
  // readyIn_ at the moment of the tap, so a chip picked after the button was built still counts.
  if (onlineChargesNext(order_)) {
    auto* bar = new KavroMoneyBar(trKey(*core, QStringLiteral("queue.charge")), order_.totalMinor(), currency,
                                  [this] { onPrimary_(std::nullopt); });
    bar->setObjectName(QStringLiteral("pane.charge"));
    bar->setBusy(busy);
    column->addWidget(bar);
  } else {
    auto* primary = new KavroButton(onlinePrimaryLabel(*core, order_), [this] { onPrimary_(readyIn_); });
    primary->setObjectName(QStringLiteral("pane.primary"));
    primary->setBusy(busy);
    column->addWidget(primary);
  }
  // A received order can be declined; once it has moved past that, the same place offers cancel.
  // Text and callback depend on the same flag and must stay paired.
  auto* end = new KavroButton(trKey(*core, received ? QStringLiteral("queue.decline") : QStringLiteral("delivery.cancel")),
                              received ? onDecline_ : onCancel_, KavroButtonVariant::ghost);
  end->setObjectName(QStringLiteral("pane.end"));
  end->setButtonEnabled(!busy);
  column->addWidget(end);
}

// ---- the segment -----------------------------------------------------------------------------------

OnlineSegment::OnlineSegment(QWidget* parent) : QWidget(parent), ref_(this, [this] { rebuild(); }), acts_(ref_, views()) {
  // ref_ is declared before acts_ and so is ready when acts_ is built from it. views() also runs
  // during that construction, before the child widgets exist, so it may capture this but must not
  // use them yet.
  setObjectName(QStringLiteral("online-segment"));
  QHBoxLayout* row = rowOf(this, 16);
  column_ = new QWidget(this);
  QVBoxLayout* column = columnOf(column_, 12);
  staleNotice_ = new NoticeBanner(QString(), ChipTone::warning, column_);
  staleNotice_->setIcon(QStringLiteral("wifi.slash"));
  staleNotice_->setObjectName(QStringLiteral("online.stale"));
  errorNotice_ = new NoticeBanner(QString(), ChipTone::danger, column_);
  errorNotice_->setIcon(QStringLiteral("exclamationmark.circle"));
  errorNotice_->setObjectName(QStringLiteral("online.error"));
  table_ = new KavroDataTable<DeliveryOrderView>({}, column_);
  table_->setObjectName(QStringLiteral("online.table"));
  accepting_ = new AcceptingRow(false, column_);
  column->addWidget(staleNotice_);
  column->addWidget(errorNotice_);
  column->addWidget(table_, 1);
  column->addWidget(accepting_);
  // The column takes all spare width. The pane has no stretch and gets its fixed width in
  // rebuild().
  row->addWidget(column_, 1);
  pane_ = new KeyedChildren(0, this);
  pane_->setObjectName(QStringLiteral("online.pane"));
  row->addWidget(pane_, 0);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
  // Loading starts after the constructor has finished. The alive check comes first because the
  // segment may be gone by the time the task runs.
  clock().microtask([this, alive = ref_.alive()] {
    if (alive) launch(ref_.notifier(incomingProvider).loadDeliveryOrders(), "online orders");
  });
}

OnlineSegment::~OnlineSegment() = default;

// Defined here because the header only forward-declares KeyedChildren, and turning the pointer
// into a QWidget needs the full type.
QWidget* OnlineSegment::pane() const { return pane_; }

void OnlineSegment::resizeEvent(QResizeEvent* event) {
  // split_ still holds the answer of the last rebuild, so a rebuild is queued just when the new
  // width changes that answer. The queued call is bound to this widget, and Qt drops it if the
  // widget is deleted first.
  QWidget::resizeEvent(event);
  // Not from inside the layout pass that resized it: the table would be reloaded mid-layout.
  if (onlineSplits(isPhone(this), width()) != split_)
    QMetaObject::invokeMethod(this, [this] { ref_.rebuildNow(); }, Qt::QueuedConnection);
}

void OnlineSegment::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const IncomingState s = ref_.watch(incomingProvider);
  const QString currency = sessionCurrency(ref_);
  const bool phone = isPhone(this);
  const int g = qRound(gutter(layoutOf(this)));
  // Stored before anything else is laid out, as the pane below, tapRow() and resizeEvent() all
  // rely on it.
  split_ = onlineSplits(phone, width());
  layout()->setContentsMargins(g, 16, g, 16);

  staleNotice_->setVisible(s.onlineStale);
  staleNotice_->setText(trKey(*core, QStringLiteral("queue.offline_notice")));
  const QList<DeliveryOrderView> rows = onlineRows(s.deliveryOrders);
  // Must come before the pane's order is chosen below: it sets selectedId_, and so the order an
  // alert asked for appears in this same pass.
  if (s.shownOrderId) bringShownOrder(rows, *s.shownOrderId);
  // An error is told in one place. With rows on screen or the offline notice showing, it goes in
  // the banner; with an empty list that is not stale, the table's own error state shows it with a
  // retry.
  const bool showsError = s.error && (!rows.isEmpty() || s.onlineStale);
  errorNotice_->setVisible(showsError);
  if (showsError) errorNotice_->setText(s.error->of(*core));

  KavroDataTableFields<DeliveryOrderView> f;
  KavroColumn<DeliveryOrderView> customer;
  customer.label = trKey(*core, QStringLiteral("order.customer"));
  customer.textOf = [](const DeliveryOrderView& o) { return onlineRowName(o); };
  customer.flex = 2;
  customer.phoneRole = KavroPhoneRole::title;
  KavroColumn<DeliveryOrderView> channel;
  channel.label = trKey(*core, QStringLiteral("queue.col_channel"));
  // Joins the parts that exist, so a missing or empty payment label leaves no stray separator. The
  // core is captured by value because the table calls this after rebuild() has returned.
  channel.textOf = [core](const DeliveryOrderView& o) {
    QStringList parts{trKey(*core, QStringLiteral("delivery.") + o.fulfilment())};
    if (o.paymentLabel() && !o.paymentLabel()->isEmpty()) parts << *o.paymentLabel();
    if (const std::optional<QString> ready = onlineReadyLabel(*core, o)) parts << *ready;
    return parts.join(QStringLiteral(" · "));
  };
  channel.flex = 3;
  // Beside the pane the table may be too narrow for every column: the channel goes first, then the
  // time, so the customer's name keeps its room (the pane beside it shows both).
  channel.dropPriority = 2;
  channel.phoneRole = KavroPhoneRole::meta;
  KavroColumn<DeliveryOrderView> status;
  status.label = trKey(*core, QStringLiteral("queue.col_status"));
  status.statusOf = [core](const DeliveryOrderView& o) {
    return KavroStatus{trKey(*core, QStringLiteral("delivery.status.") + o.status()), deliveryTone(o.status()), {}};
  };
  status.width = 150;
  status.phoneRole = KavroPhoneRole::status;
  KavroColumn<DeliveryOrderView> time;
  time.label = trKey(*core, QStringLiteral("queue.col_time"));
  time.textOf = [core](const DeliveryOrderView& o) { return clockLabel(*core, o.placedAt()); };
  time.width = 72;
  time.numeric = true;
  time.dropPriority = 1;
  time.phoneRole = KavroPhoneRole::meta;
  KavroColumn<DeliveryOrderView> total;
  total.label = trKey(*core, QStringLiteral("order.total"));
  total.amountOf = [](const DeliveryOrderView& o) { return o.totalMinor(); };
  total.currency = currency;
  total.width = 132;
  total.align = KavroColumnAlign::end;
  total.phoneRole = KavroPhoneRole::value;
  KavroColumn<DeliveryOrderView> action;
  action.builder = [this](QWidget* parent, const DeliveryOrderView& o) { return primaryFor(parent, o); };
  // As wide as the longest action any order may show ("Out for delivery"), so no button is cut, and the
  // same as an order moves on: the columns beside it keep their room.
  qreal actionWidth = 136;
  // Throwaway buttons measure the translated labels. If the widest is 151 the column becomes 151;
  // if all are under 136 it stays 136. An action with a new label has to be added to this list, or
  // its width is not counted.
  for (const char* key : {"queue.accept", "queue.charge", "delivery.action.preparing", "delivery.action.ready",
                          "delivery.action.out_for_delivery"}) {
    const KavroButton probe(trKey(*core, QString::fromLatin1(key)), {}, KavroButtonVariant::secondary,
                            KavroButtonSize::compact);
    actionWidth = std::max<qreal>(actionWidth, probe.sizeHint().width());
  }
  action.width = actionWidth;
  action.align = KavroColumnAlign::end;
  action.phoneRole = KavroPhoneRole::hidden;
  f.columns = {customer, channel, status, time, total};
  if (!phone) f.columns << action;  // a phone row ends with the action instead
  // Loading and error replace the table only when there are no rows and the list is not stale. A
  // reload or failure with orders on screen therefore keeps them, and a stale empty list shows the
  // empty message under the offline notice.
  if (s.isLoadingDelivery && rows.isEmpty() && !s.onlineStale) {
    f.state = KavroTableLoading{4};
  } else if (s.error && rows.isEmpty() && !s.onlineStale) {
    f.state = KavroTableError{s.error->of(*core), trKey(*core, QStringLiteral("history.retry")), [this] {
                                launch(ref_.notifier(incomingProvider).loadDeliveryOrders(), "online orders");
                              }};
  } else {
    f.state = KavroTableData<DeliveryOrderView>{rows};
  }
  f.rowKey = [](const DeliveryOrderView& o) { return QVariant(o.id()); };
  f.empty = {trKey(*core, QStringLiteral("queue.empty")), trKey(*core, QStringLiteral("queue.empty_online_hint")),
             QStringLiteral("tray")};
  f.onRowTap = [this](const DeliveryOrderView& o) { tapRow(o); };
  f.toneOf = [](const DeliveryOrderView& o) { return std::optional(deliveryTone(o.status())); };
  f.showChevron = false;
  f.scrollable = true;
  if (phone) f.trailingOf = [this](QWidget* parent, const DeliveryOrderView& o) { return primaryFor(parent, o); };

  // Starts from the first row and lets the selected order override it while it is still listed.
  // With A, B, C and B selected, B is shown; once B leaves the list, A is. On a phone or a narrow
  // segment it stays null, and the pane is emptied below.
  const DeliveryOrderView* shown = nullptr;
  if (split_ && !rows.isEmpty()) {
    shown = &rows.first();
    for (const DeliveryOrderView& o : rows)
      if (selectedId_ && o.id() == *selectedId_) shown = &o;
    // Copied so that the selection callback kept by the table does not point into the local rows.
    const QString shownId = shown->id();
    f.selectedOf = [shownId](const DeliveryOrderView& o) { return o.id() == shownId; };
  }
  table_->setFields(f);
  accepting_->setVisible(phone);

  pane_->setVisible(split_);
  pane_->setFixedWidth(qRound(queuePaneWidth(width() - 2 * g)));
  if (!shown) {
    pane_->setChildren({});
    return;
  }
  // A copy, because shown points into rows, which end with this pass, while the card's callbacks
  // keep the order for longer.
  const DeliveryOrderView order = *shown;
  // Another order took the pane without being picked (the one shown left the list).
  if (shownId_ && *shownId_ != order.id() && selectedId_ != order.id()) tap_guard::changedBySelf(pane_);
  // Updated only after the check above, which needs the id of the order shown before.
  shownId_ = order.id();
  // The card's callbacks can be called later, so they hold a guarded pointer that turns null when
  // the segment is destroyed.
  QPointer<OnlineSegment> self(this);
  QWidget* card = pane_->show({QStringLiteral("pane-") + order.id(), [self, order] {
                                 auto* footer = new OnlinePaneFooter(
                                     order,
                                     [self, id = order.id()](std::optional<qint64> readyIn) {
                                       if (!self) return;
                                       // Looks the order up again by id, as its status may have
                                       // changed since the card was built; if it has left the
                                       // list, nothing happens. The state is copied, so the loop
                                       // stays valid even if primary() changes the list.
                                       const IncomingState now = self->ref_.read(incomingProvider);
                                       for (const DeliveryOrderView& o : now.deliveryOrders)
                                         if (o.id() == id) self->primary(o, readyIn);
                                     },
                                     [self, order] {
                                       if (self) launch(showDeclineSheet(self, order), "decline sheet");
                                     },
                                     [self, order] {
                                       if (self) launch(showCancelSheet(self, order), "cancel sheet");
                                     });
                                 auto* frame = new KavroCard;
                                 frame->setPadding(KavroInsets::all(0));
                                 frame->addChild(new DeliveryDetailsSheet(order, footer));
                                 frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
                                 return frame;
                               }});
  // A card built in an earlier pass holds that pass's order, so the current one is handed on here.
  // For a card just built, the footer sees an equal order and returns at once.
  if (auto* sheet = card->findChild<DeliveryDetailsSheet*>()) sheet->setOrder(order);
  if (auto* footer = card->findChild<OnlinePaneFooter*>()) footer->setOrder(order);
}

void OnlineSegment::bringShownOrder(const QList<DeliveryOrderView>& rows, const QString& orderId) {
  const auto it = std::find_if(rows.begin(), rows.end(), [&](const DeliveryOrderView& o) { return o.id() == orderId; });
  // Not read yet: the read its alert started brings it.
  if (it == rows.end() || bringing_ == orderId || !isVisible() || width() <= 0) return;
  // Reached only with the order in the list, the segment visible and its width known. When one of
  // these fails nothing is recorded, so a later rebuild tries again while the state still names
  // the order. bringing_ stops rebuilds in between from queueing a second task for the same order.
  selectedId_ = orderId;
  bringing_ = orderId;
  // Beside the list the pane shows it; on a phone its details open (only once the segment has its
  // width: a tablet's first narrow pass must not open a sheet its pane replaces).
  clock().microtask([this, alive = ref_.alive(), order = *it] {
    if (!alive) return;
    // This runs after the rebuild, since orderShown() acts on the very notifier that rebuild() is
    // reading. Clearing bringing_ lets a later alert bring the same order again. The split is
    // checked now, not when the task was queued.
    bringing_.reset();
    ref_.notifier(incomingProvider).orderShown(order.id());
    if (!split_ && isPhone(this)) launch(view(order), "online order details");
  });
}

QWidget* OnlineSegment::primaryFor(QWidget* parent, const DeliveryOrderView& order) {
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  // Read without watching, as buttons are made while the table is being filled. rebuild() watches
  // the whole incoming state, so a change in the busy orders makes new buttons.
  const bool busy = ref_.read(incomingProvider).busyOrderIds.contains(order.id());
  const bool received = order.status() == DeliveryStatus::received;
  // A row has no time chips, so it passes no minutes and primary() picks the first choice.
  auto* button = new KavroButton(onlinePrimaryLabel(*core, order), [this, order] { primary(order, std::nullopt); },
                                 received ? KavroButtonVariant::primary : KavroButtonVariant::secondary,
                                 KavroButtonSize::compact);
  (void)parent;  // the table adopts the view
  button->setObjectName(QStringLiteral("primary-") + order.id());
  button->setBusy(busy);
  return button;
}

void OnlineSegment::primary(const DeliveryOrderView& order, std::optional<qint64> readyIn) {
  IncomingNotifier& queue = ref_.notifier(incomingProvider);
  // The pane stays on the order acted on: the list moves it, and a second tap must not reach the
  // order that would take its place.
  selectedId_ = order.id();
  // A received order is accepted and goes no further here. Given 20 minutes, 20 is used; given
  // none with choices 10 and 15, 10 is used; with no choices the order is accepted without a time.
  if (order.status() == DeliveryStatus::received) {
    std::optional<qint64> minutes = readyIn;
    if (!minutes) {
      const std::optional<QList<qint64>> choices = queue.state().prepChoices(order);
      if (choices && !choices->isEmpty()) minutes = choices->first();
    }
    launch(queue.acceptDelivery(order, minutes), "accept an online order");
    return;
  }
  // An order without a next step is one to be charged, so an empty target leads to the charge and
  // is not an error.
  const std::optional<QString> target = onlineStepTarget(order);
  if (!target) {
    launch(charge(order), "charge an online order");
    return;
  }
  launch(queue.stepDelivery(order, *target), "step an online order");
}

void OnlineSegment::tapRow(const DeliveryOrderView& order) {
  // selectedId_ is a plain member that no provider reports, so the rebuild has to be asked for.
  // Without the split there is no pane to fill, and the details open instead.
  if (split_) {
    selectedId_ = order.id();
    ref_.rebuildNow();
    return;
  }
  launch(view(order), "online order details");
}

// Takes the order by value and moves it on, as the task may still be running when the row that
// held the order is gone. charge() does the same.
QCoro::Task<> OnlineSegment::view(DeliveryOrderView order) {
  return acts_.viewOnline(std::move(order));
}

QCoro::Task<> OnlineSegment::charge(DeliveryOrderView order) {
  return acts_.chargeOnline(std::move(order));
}

// Starts from the shared queue views and replaces only the details view with this segment's sheet.
// Its result is true when the user tapped the charge bar and false when the sheet was closed
// another way.
QueueViews OnlineSegment::views() {
  QueueViews views = queueViewsOver(this);
  views.details = [this](DeliveryOrderView order) -> QCoro::Task<bool> {
    const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
    // A failed read of the session falls back to none, and the sheet then opens with an empty
    // currency instead of not at all.
    const std::optional<SessionSnapshot> session =
        readOr(std::optional<SessionSnapshot>(), [&] { return core->currentSession(); }, "online order session");
    const QString currency = session ? session->currency() : QString();
    const SheetBuilder builder = [order, core, currency] {
      KavroMoneyBar* bar = nullptr;
      if (onlineChargesNext(order)) {
        bar = new KavroMoneyBar(trKey(*core, QStringLiteral("queue.charge")), order.totalMinor(), currency, {});
        bar->setObjectName(QStringLiteral("sheet.charge"));
        // Set after construction because the action needs the bar itself, to find the sheet it
        // closes. It takes no payment; it just closes the sheet with true.
        bar->setAction([bar] { KavroSheet::close(bar, true); });
      }
      return new DeliveryDetailsSheet(order, bar);
    };
    const std::optional<bool> charge =
        co_await showKavroSheet<bool>(this, builder, {.size = SheetSize::large, .maxWidth = 560});
    // A sheet dismissed without a result gives no value, which counts as not charging.
    co_return charge.value_or(false);
  };
  return views;
}

}  // namespace kavro
