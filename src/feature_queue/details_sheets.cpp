#include "feature_queue/details_sheets.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/cards.h"
#include "design_system/format.h"
#include "design_system/status.h"
#include "design_system/view_pieces.h"
#include "feature_checkout/customer_sheet.h"
#include "feature_queue/online_words.h"
#include "feature_queue/queue_pieces.h"
#include "state/wiring.h"
#include "toolkit/flow_layout.h"
#include "toolkit/bidi_text.h"

namespace kavro {

// The body (scrolling, 16 around, cards 12 apart) above the footer (16 around).
class QueueSheetScaffold : public QWidget {
 public:
  explicit QueueSheetScaffold(QWidget* footer, QWidget* parent = nullptr) : QWidget(parent) {
    auto* column = columnOf(this, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("details.body"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);
    if (footer) {
      auto* foot = new QWidget(this);
      columnOf(foot, 0, QMargins(16, 16, 16, 16))->addWidget(footer);
      column->addWidget(foot);
    }
  }
  // Replaces the body's cards.
  void setBody(const QList<QWidget*>& views) {
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    QVBoxLayout* cards = columnOf(body, 12, QMargins(16, 16, 16, 16));
    for (QWidget* view : views) cards->addWidget(view);
    cards->addStretch(1);
    delete scroll_->takeWidget();
    scroll_->setWidget(body);
  }

 private:
  QScrollArea* scroll_;
};

namespace {

struct Words {
  std::shared_ptr<KavroBridge> core;
  QString currency;
  QString locale;
  QString t(const char* key) const { return trKey(*core, QString::fromLatin1(key)); }
  QString money(qint64 minor) const { return KavroFormat::money(minor, currency, locale); }
};

KavroRoleText* text(const QString& s, const KavroTextStyle& style, QColor KavroColors::*role, int lines = 1) {
  return new KavroRoleText(s, style, role, lines);
}

KavroTextStyle weighted(const KavroTextStyle& style, QFont::Weight weight, std::optional<qreal> size = {}) {
  return styleWith(style, {.size = size, .weight = weight});
}

QWidget* sheetHeader(const QString& icon, const QString& title, const QList<QWidget*>& trailing) {
  auto* header = new QWidget;
  header->setObjectName(QStringLiteral("details.header"));
  QVBoxLayout* column = columnOf(header, 12);
  auto* top = new QWidget(header);
  QHBoxLayout* row = rowOf(top, 8);
  auto* tile = new RoleBox(QBoxLayout::LeftToRight, &KavroColors::inkSoft, 10, QMargins(9, 9, 9, 9), 0, top);
  tile->setFixedSize(40, 40);
  tile->box()->addWidget(new RoleIcon(icon, 22, &KavroColors::accent));
  row->addWidget(tile);
  KavroRoleText* heading = text(title, KavroType::h2(), &KavroColors::text);
  heading->setObjectName(QStringLiteral("details.title"));
  row->addWidget(heading, 1);
  column->addWidget(top);
  if (!trailing.isEmpty()) {
    auto* wrap = new QWidget(header);
    auto* chips = new FlowLayout(8, 8, wrap);
    for (QWidget* view : trailing) chips->addWidget(view);
    column->addWidget(wrap);
  }
  return header;
}

QWidget* contextChip(const QString& name, const QString& icon, const QString& label) {
  auto* chip = new RoleBox(QBoxLayout::LeftToRight, &KavroColors::surface, 999, QMargins(12, 6, 12, 6), 4);
  chip->setObjectName(name);
  chip->box()->addWidget(new RoleIcon(icon, 16, &KavroColors::textMuted));
  chip->box()->addWidget(text(label, KavroType::label(), &KavroColors::text));
  chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  return chip;
}

QWidget* chipsRow(const QList<QWidget*>& chips) {
  if (chips.isEmpty()) return nullptr;
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("details.chips"));
  auto* line = new FlowLayout(8, 8, row);
  for (QWidget* chip : chips) line->addWidget(chip);
  return row;
}

QWidget* customerHero(const Words& w, const QString& name, const QString& phone, qint64 amount) {
  auto* inner = new QWidget;
  QHBoxLayout* row = rowOf(inner, 8);
  auto* tile = new RoleBox(QBoxLayout::LeftToRight, &KavroColors::surfaceSunken, 10, QMargins(10, 10, 10, 10), 0);
  tile->setFixedSize(40, 40);
  tile->box()->addWidget(new RoleIcon(QStringLiteral("person.fill"), 20, &KavroColors::textMuted));
  row->addWidget(tile);
  auto* who = new QWidget(inner);
  QVBoxLayout* lines = columnOf(who, 2);
  lines->addWidget(text(name, KavroType::title(), &KavroColors::text));
  if (!phone.isEmpty()) {
    KavroRoleText* call = text(KavroFormat::ltr(phone), weighted(KavroType::label(), QFont::Medium), &KavroColors::textMuted);
    call->setObjectName(QStringLiteral("details.phone"));
    lines->addWidget(call);
  }
  row->addWidget(who, 1);
  auto* box = new RoleBox(QBoxLayout::LeftToRight, &KavroColors::inkSoft, 10, QMargins(12, 8, 12, 8), 0);
  box->box()->addWidget(text(w.money(amount), weighted(KavroType::money(), QFont::Black, 20), &KavroColors::text));
  row->addWidget(box);
  auto* card = new KavroCard(inner);
  card->setObjectName(QStringLiteral("details.customer"));
  return card;
}

QWidget* detailRow(const QString& icon, const QString& label, const QString& value) {
  auto* row = new QWidget;
  QHBoxLayout* line = rowOf(row, 8);
  line->addWidget(new RoleIcon(icon, 18, &KavroColors::textMuted));
  line->addWidget(text(label, KavroType::label(), &KavroColors::textMuted));
  KavroRoleText* v = text(value, weighted(KavroType::bodySm(), QFont::DemiBold), &KavroColors::text, 3);
  v->label().setOptions({.maxLines = 3, .alignment = Qt::AlignTrailing | Qt::AlignTop});
  line->addWidget(v, 1);
  return row;
}

QWidget* noteInset(const QString& note) {
  auto* box = new RoleBox(QBoxLayout::LeftToRight, &KavroColors::warningSoft, 10, QMargins(8, 7, 8, 7), 4);
  box->setObjectName(QStringLiteral("details.note"));
  box->box()->addWidget(new RoleIcon(QStringLiteral("text.bubble"), 16, &KavroColors::warning), 0, Qt::AlignTop);
  box->box()->addWidget(text(note, weighted(KavroType::label(), QFont::Medium), &KavroColors::warning, 20), 1);
  return box;
}

QWidget* lineRow(const Words& w, const TicketLineView& line) {
  const bool voided = line.voided();
  QColor KavroColors::*ink = voided ? &KavroColors::textMuted : &KavroColors::text;
  const auto struck = [voided](KavroTextStyle style) {
    style.font.setStrikeOut(voided);
    return style;
  };
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("line-") + line.id());
  QHBoxLayout* h = rowOf(row, 8);
  auto* badge = new RoleBox(QBoxLayout::LeftToRight, &KavroColors::inkSoft, 8, QMargins(8, 3, 8, 3), 0);
  badge->box()->addWidget(
      text(QString::number(line.qty()) + QStringLiteral("×"), weighted(KavroType::bodySm(), QFont::Bold),
           &KavroColors::accent));
  h->addWidget(badge, 0, Qt::AlignTop);
  auto* main = new QWidget(row);
  QVBoxLayout* v = columnOf(main, 2);
  v->addWidget(text(line.name(), struck(weighted(KavroType::body(), QFont::DemiBold)), ink, 3));
  QStringList details;
  if (line.variant() && !line.variant()->isEmpty()) details << *line.variant();
  details << line.modifiers();
  if (!details.isEmpty()) {
    KavroRoleText* more = text(details.join(QStringLiteral(" · ")), struck(weighted(KavroType::label(), QFont::Medium)),
                          &KavroColors::textMuted, 3);
    more->setObjectName(QStringLiteral("line.details"));
    v->addWidget(more);
  }
  h->addWidget(main, 1);
  KavroRoleText* amount = text(w.money(line.totalMinor()), struck(KavroType::money()), ink);
  amount->setContentsMargins(0, 2, 0, 0);
  h->addWidget(amount, 0, Qt::AlignTop);
  return row;
}

QWidget* linesCard(const Words& w, const QList<TicketLineView>& lines) {
  auto* card = new KavroCard;
  card->setObjectName(QStringLiteral("details.lines"));
  card->setSpacing(12);
  // The caption counts what the lines hold ("3 ITEMS"): the key is a counted text.
  qint64 items = 0;
  for (const TicketLineView& line : lines) items += line.qty();
  card->addChild(text(trCount(*w.core, QStringLiteral("order.items"), items).toUpper(), weighted(KavroType::label(), QFont::Bold),
                      &KavroColors::textMuted));
  if (lines.isEmpty()) {
    KavroRoleText* empty = text(w.t("order.cart_empty"), KavroType::bodySm(), &KavroColors::textMuted);
    empty->setObjectName(QStringLiteral("details.no_lines"));
    card->addChild(empty);
  }
  for (const TicketLineView& line : lines) card->addChild(lineRow(w, line));
  return card;
}

struct TotalRow {
  QString label;
  QString amount;
};

QWidget* totalsBlock(const Words& w, const QList<TotalRow>& rows, qint64 total, const QString& totalLabel) {
  auto* card = new KavroCard;
  card->setObjectName(QStringLiteral("details.totals"));
  card->setSpacing(4);
  for (const TotalRow& r : rows) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("totals.row"));
    QHBoxLayout* h = rowOf(row, 8);
    h->addWidget(text(r.label, weighted(KavroType::bodySm(), QFont::Medium), &KavroColors::textMuted), 1);
    h->addWidget(text(KavroFormat::ltr(r.amount), weighted(KavroType::bodySm(), QFont::DemiBold), &KavroColors::textMuted));
    card->addChild(row);
  }
  auto* box = new RoleBox(QBoxLayout::LeftToRight, &KavroColors::inkSoft, 12, QMargins(12, 12, 12, 12), 8);
  box->setObjectName(QStringLiteral("totals.total"));
  box->box()->addWidget(text(totalLabel, weighted(KavroType::body(), QFont::Bold), &KavroColors::accent), 1);
  box->box()->addWidget(text(w.money(total), weighted(KavroType::money(), QFont::Black, 20), &KavroColors::text));
  auto* spaced = new QWidget;
  columnOf(spaced, 0, QMargins(0, 4, 0, 0))->addWidget(box);
  card->addChild(spaced);
  return card;
}

}  // namespace

// ---- ticket ----------------------------------------------------------------------------------------

TicketDetailsSheet::TicketDetailsSheet(TicketView ticket, std::optional<QString> tableLabel, QWidget* footer,
                                       QWidget* parent)
    : QWidget(parent),
      ref_(this, [this] { rebuild(); }),
      ticket_(std::move(ticket)),
      tableLabel_(std::move(tableLabel)),
      footer_(footer) {
  setObjectName(QStringLiteral("ticket-details"));
  scaffold_ = new QueueSheetScaffold(footer_, this);
  columnOf(this, 0)->addWidget(scaffold_);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

void TicketDetailsSheet::setTicket(TicketView ticket, std::optional<QString> tableLabel) {
  if (ticket == ticket_ && tableLabel == tableLabel_) return;
  ticket_ = std::move(ticket);
  tableLabel_ = std::move(tableLabel);
  ref_.rebuildNow();
}

void TicketDetailsSheet::rebuild() {
  const Words w{bridge(ref_),
                ref_.select(shellProvider, [](const ShellState& s) { return s.session ? s.session->currency() : QString(); }),
                KavroFormat::localeOf(this)};
  const TicketView& t = ticket_;
  QList<QWidget*> trailing;
  const QString status = t.status();
  trailing << new KavroStatusPill(
      KavroStatus{trKey(*w.core, QStringLiteral("ticket.status.") + status), ticketStatusTone(t), {}});
  if (t.queued()) {
    auto* chip = new StatusChip(w.t("waiter.queued"), ChipTone::warning);
    chip->setIcon(QStringLiteral("tray.and.arrow.up"));
    chip->setObjectName(QStringLiteral("details.queued"));
    trailing << chip;
  }
  QList<QWidget*> body{sheetHeader(QStringLiteral("doc.text"), t.ref() ? bidi::ltr(*t.ref()) : w.t("waiter.ticket"), trailing)};
  QList<QWidget*> chips;
  if (t.waiterName() && !t.waiterName()->isEmpty())
    chips << contextChip(QStringLiteral("chip.waiter"), QStringLiteral("fork.knife"),
                         w.t("order.waiter") + QStringLiteral(": ") + *t.waiterName());
  if (t.guestName() && !t.guestName()->isEmpty())
    chips << contextChip(QStringLiteral("chip.customer"), QStringLiteral("person.fill"), *t.guestName());
  if (tableLabel_ && !tableLabel_->isEmpty())
    chips << contextChip(QStringLiteral("chip.table"), QStringLiteral("square.grid.2x2"),
                         w.t("order.table") + QLatin1Char(' ') + *tableLabel_);
  if (t.covers() && *t.covers() > 0)
    chips << contextChip(QStringLiteral("chip.covers"), QStringLiteral("person.2.fill"),
                         trCount(*w.core, QStringLiteral("tables.guests"), *t.covers()));
  if (QWidget* row = chipsRow(chips)) body << row;
  if (t.customerId()) body << new LinkedCustomerRow(*t.customerId(), std::nullopt);
  body << linesCard(w, t.lines());
  if (!t.bill()) {
    body << totalsBlock(w, {}, t.totalMinor(), w.t("order.subtotal"));
  } else {
    const TicketBillView& b = *t.bill();
    QList<TotalRow> rows{{w.t("order.subtotal"), w.money(b.subtotalMinor())}};
    if (b.discountMinor() > 0) rows << TotalRow{w.t("order.discount"), w.money(-b.discountMinor())};
    if (b.serviceChargeMinor() > 0) rows << TotalRow{w.t("order.service_charge"), w.money(b.serviceChargeMinor())};
    if (b.taxMinor() > 0)
      rows << TotalRow{b.taxInclusive() ? w.t("charge.vat_included") : w.t("order.tax"), w.money(b.taxMinor())};
    body << totalsBlock(w, rows, b.totalMinor(), w.t("order.total"));
  }
  scaffold_->setBody(body);
}

// ---- online order ----------------------------------------------------------------------------------

DeliveryDetailsSheet::DeliveryDetailsSheet(DeliveryOrderView order, QWidget* footer, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), order_(std::move(order)), footer_(footer) {
  setObjectName(QStringLiteral("delivery-details"));
  scaffold_ = new QueueSheetScaffold(footer_, this);
  columnOf(this, 0)->addWidget(scaffold_);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

void DeliveryDetailsSheet::setOrder(DeliveryOrderView order) {
  if (order == order_) return;
  order_ = std::move(order);
  ref_.rebuildNow();
}

void DeliveryDetailsSheet::rebuild() {
  const Words w{bridge(ref_),
                ref_.select(shellProvider, [](const ShellState& s) { return s.session ? s.session->currency() : QString(); }),
                KavroFormat::localeOf(this)};
  const DeliveryOrderView& o = order_;
  auto* status = new StatusChip(trKey(*w.core, QStringLiteral("delivery.status.") + o.status()),
                                deliveryStatusTone(o.status()));
  status->setObjectName(QStringLiteral("details.status"));
  auto* kind = new StatusChip(trKey(*w.core, QStringLiteral("delivery.") + o.fulfilment()), ChipTone::neutral);
  kind->setIcon(QStringLiteral("bag.fill"));
  QList<QWidget*> body{sheetHeader(QStringLiteral("bicycle"), o.ref() ? bidi::ltr(*o.ref()) : w.t("delivery.title"), {status, kind})};
  body << customerHero(w, o.customerName(), o.customerPhone(), o.totalMinor());
  if (o.customerId()) {
    std::optional<QString> contact;
    if (o.contactVisible()) contact = bidi::isolate(o.customerName()) + QStringLiteral(" · ") + bidi::ltr(o.customerPhone());
    body << new LinkedCustomerRow(*o.customerId(), contact);
  }
  QList<QWidget*> details;
  if (o.address() && !o.address()->isEmpty())
    details << detailRow(QStringLiteral("mappin.and.ellipse"), stripColon(w.t("receipt.address")), *o.address());
  if (o.paymentLabel() && !o.paymentLabel()->isEmpty())
    details << detailRow(QStringLiteral("creditcard"), w.t("order.payment_method"), *o.paymentLabel());
  if (!details.isEmpty()) {
    auto* card = new KavroCard(details, 8);
    card->setObjectName(QStringLiteral("details.where"));
    body << card;
  }
  if (o.note() && !o.note()->isEmpty()) body << noteInset(*o.note());
  body << linesCard(w, o.lines());
  QList<TotalRow> rows{{w.t("order.subtotal"), w.money(o.subtotalMinor())}};
  if (o.discountMinor() > 0) rows << TotalRow{w.t("order.discount"), w.money(-o.discountMinor())};
  if (o.deliveryFeeMinor() > 0) rows << TotalRow{w.t("receipt.delivery_fee"), w.money(o.deliveryFeeMinor())};
  body << totalsBlock(w, rows, o.totalMinor(), w.t("order.total"));
  scaffold_->setBody(body);
}

}  // namespace kavro
