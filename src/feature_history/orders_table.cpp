/*
 * Turns the history rules' answers about a sale into translated labels, tones and glyphs, and
 * builds the sales table from them. The rules take a lookup function or return untranslated
 * results, and the helpers here supply the core's words. OrdersTable keeps the core and passes
 * each new set of inputs through ordersTableFields(), which combines them with the columns into
 * the fields of the generic data table.
 */
#include "feature_history/orders_table.h"

#include <QVBoxLayout>

#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"

namespace kavro {

namespace {

KavroTone toneOf(history::StatusTone tone) {
  switch (tone) {
    case history::StatusTone::neutral:
      return KavroTone::neutral;
    case history::StatusTone::success:
      return KavroTone::success;
    case history::StatusTone::warning:
      return KavroTone::warning;
    case history::StatusTone::danger:
      return KavroTone::danger;
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a new tone is not handled.
  return KavroTone::neutral;
}

// An empty result means the status is drawn without a glyph.
std::optional<KavroGlyph> glyphOf(history::StatusGlyph glyph) {
  switch (glyph) {
    case history::StatusGlyph::none:
      return std::nullopt;
    case history::StatusGlyph::close:
      return KavroGlyph::close;
    case history::StatusGlyph::half:
      return KavroGlyph::half;
    case history::StatusGlyph::percent:
      return KavroGlyph::percent;
  }
  return std::nullopt;
}

}  // namespace

KavroStatus orderStatus(KavroBridge& core, const OrderSummaryView& sale) {
  const history::SaleStatus s = history::saleStatus(sale);
  return KavroStatus{s.label.of(core), toneOf(s.tone), glyphOf(s.glyph)};
}

// An empty rail is passed on as empty and not turned into the neutral tone, which would draw one.
std::optional<KavroTone> orderRail(KavroBridge&, const OrderSummaryView& sale) {
  const std::optional<history::StatusTone> rail = history::saleStatus(sale).rail();
  if (!rail) return std::nullopt;
  return toneOf(*rail);
}

QString orderTypeLabel(KavroBridge& core, const QString& type) {
  return history::orderTypeLabel([&](const QString& key) { return trKey(core, key); }, type);
}

// Unlike a bare "#" and number, the number is kept left to right, so "#12" reads the same way round
// in Arabic rows.
QString saleNumber(KavroBridge& core, const OrderSummaryView& sale) {
  return history::numberColumn([&](const QString& key) { return trKey(core, key); }, sale);
}

QString saleTitle(KavroBridge& core, const OrderSummaryView& sale) {
  return history::saleTitle([&](const QString& key) { return trKey(core, key); }, sale);
}

QString salePaymentLabel(KavroBridge& core, const OrderSummaryView& sale) {
  return sale.paidSplit() ? trKey(core, QStringLiteral("order.paid_split")) : core.paymentMethodLabel(sale.paymentMethod());
}

// The cell callbacks each capture the shared pointer where they need the core, so it lives as long
// as the columns do. Headings are translated right here, so a change of language needs new
// columns.
QList<KavroColumn<OrderSummaryView>> orderColumns(std::shared_ptr<KavroBridge> core, const QString& currency) {
  KavroBridge& c = *core;
  QList<KavroColumn<OrderSummaryView>> columns;

  KavroColumn<OrderSummaryView> number;
  number.label = trKey(c, QStringLiteral("history.col_number"));
  number.textOf = [core](const OrderSummaryView& s) { return saleNumber(*core, s); };
  number.width = 96;
  number.numeric = true;
  number.phoneRole = KavroPhoneRole::title;
  columns << number;

  KavroColumn<OrderSummaryView> time;
  time.label = trKey(c, QStringLiteral("history.col_time"));
  time.textOf = [core](const OrderSummaryView& s) { return core->formatStamp(s.createdAt()); };
  time.flex = 2;
  time.numeric = true;
  time.muted = true;
  // The larger number leaves first: type 4, payment 3, time 2, status 1. Number and total set
  // none.
  time.dropPriority = 2;
  time.phoneRole = KavroPhoneRole::meta;
  columns << time;

  KavroColumn<OrderSummaryView> type;
  type.label = trKey(c, QStringLiteral("history.col_type"));
  type.textOf = [core](const OrderSummaryView& s) { return orderTypeLabel(*core, s.orderType()); };
  type.flex = 2;
  type.dropPriority = 4;
  type.phoneRole = KavroPhoneRole::meta;
  columns << type;

  KavroColumn<OrderSummaryView> payment;
  payment.label = trKey(c, QStringLiteral("history.col_payment"));
  payment.textOf = [core](const OrderSummaryView& s) { return salePaymentLabel(*core, s); };
  payment.flex = 2;
  payment.dropPriority = 3;
  payment.phoneRole = KavroPhoneRole::meta;
  columns << payment;

  KavroColumn<OrderSummaryView> total;
  total.label = trKey(c, QStringLiteral("order.total"));
  // Gives the raw amount in minor units with the currency beside it, not finished text as the
  // other columns do.
  total.amountOf = [](const OrderSummaryView& s) { return s.totalMinor(); };
  total.currency = currency;
  total.width = 140;
  total.align = KavroColumnAlign::end;
  columns << total;

  KavroColumn<OrderSummaryView> status;
  status.label = trKey(c, QStringLiteral("history.col_status"));
  status.statusOf = [core](const OrderSummaryView& s) { return orderStatus(*core, s); };
  status.width = 168;
  status.dropPriority = 1;
  columns << status;
  return columns;
}

KavroDataTableFields<OrderSummaryView> ordersTableFields(std::shared_ptr<KavroBridge> core,
                                                         const OrdersTableInputs& inputs) {
  KavroDataTableFields<OrderSummaryView> f;
  f.columns = orderColumns(core, inputs.currency);
  f.state = inputs.state;
  // The sale's id identifies a row across updates, so a sale whose details change is still the
  // same row.
  f.rowKey = [](const OrderSummaryView& s) { return QVariant(s.id().wire()); };
  f.empty = inputs.empty;
  f.onRowTap = inputs.onOpen;
  f.query = inputs.query;
  // The id is copied into the callback, because `inputs` is only a reference and may be gone when
  // the rows are drawn. Without a selection the callback stays unset.
  if (const std::optional<OrderId> selected = inputs.selectedId)
    f.selectedOf = [selected](const OrderSummaryView& s) { return s.id() == *selected; };
  f.toneOf = [core](const OrderSummaryView& s) { return orderRail(*core, s); };
  f.trailingOf = inputs.trailing;
  f.loadMoreLabel = trKey(*core, QStringLiteral("search.load_more"));
  f.framed = inputs.framed;
  f.scrollable = inputs.fillHeight;
  f.phoneLayout = inputs.phoneLayout;
  // The chevron appears only when a tap leads somewhere.
  f.showChevron = bool(inputs.onOpen);
  return f;
}

OrdersTable::OrdersTable(std::shared_ptr<KavroBridge> core, OrdersTableInputs inputs, QWidget* parent)
    : QWidget(parent), core_(std::move(core)), table_(new KavroDataTable<OrderSummaryView>({}, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(table_);
  setObjectName(QStringLiteral("orders-table"));
  // Comes last, as it needs both core_ and table_; the table starts with empty fields until then.
  setInputs(std::move(inputs));
}

// Builds all fields anew on each call, columns and translated labels included, so nothing carries
// over from earlier inputs.
void OrdersTable::setInputs(OrdersTableInputs inputs) { table_->setFields(ordersTableFields(core_, inputs)); }

}  // namespace kavro
