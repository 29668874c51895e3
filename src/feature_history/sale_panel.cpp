/*
 * Shows one sale with its sold lines, totals, customer, refunds and the buttons that act on it.
 * SalePanel::rebuild drops the old body and makes a new one from the sale in acts_ and the facts
 * selected from the history, so body widgets carry nothing over between builds. The buttons for
 * receipt, refund and void launch coroutines that pass through to acts_, which asks for a rebuild
 * when its state changes and opens sheets through the views given in the constructor.
 * SaleCustomerRow stands apart: it reads the customer straight from the core and rebuilds by
 * itself.
 */
#include "feature_history/sale_panel.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>

#include "app_core/core_access.h"
#include "app_core/printer_service.h"
#include "app_core/receipt_printing.h"
#include "app_core/shell_state.h"
#include "core_bridge/generated/api/catalog.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/page.h"
#include "design_system/responsive.h"
#include "design_system/sheet.h"
#include "design_system/skeleton.h"
#include "design_system/status.h"
#include "design_system/touch.h"
#include "feature_checkout/chit_preview.h"
#include "feature_checkout/customer_sheet.h"
#include "feature_checkout/loyalty_award.h"
#include "feature_history/history_state.h"
#include "feature_checkout/manager_asks.h"
#include "feature_history/orders_table.h"
#include "feature_history/refund_sheet.h"
#include "feature_history/void_sheet.h"
#include "records/history_rules.h"
#include "records/stamp.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/bidi_text.h"
#include "toolkit/clock.h"

namespace kavro {

// Makes the manager askers that SalePanel::manager uses. The order id is put into the act here, so
// RefundSheet::confirm names just the act and the amount. The QPointer turns null if the context
// widget is deleted before the manager is asked.
Provider<SaleAskerFactory> saleAskerProvider([](Ref&) -> SaleAskerFactory {
  return [](QWidget* context, const OrderId& orderId) -> ManagerAsker {
    return [guard = QPointer<QWidget>(context), orderId](ManagerAct act) {
      act.orderId = orderId;
      return askManager(guard, std::move(act));
    };
  };
});

namespace {

const QString kDot = QStringLiteral(" · ");

// Narrows the history to the five fields the panel draws from, for the select in
// SalePanel::rebuild.
SaleFacts factsOf(const HistoryState& s) {
  return SaleFacts{s.detail, s.receipt, s.refunds, s.detailLoading, s.loyaltyOffered};
}

// A note row: a status pill beside a muted text.
QWidget* noteRow(const KavroStatus& status, const QString& text) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(new KavroStatusPill(status), 0, Qt::AlignTop);
  auto* note = new MutedText;
  note->setText(text);
  layout->addWidget(note, 1);
  return row;
}

QWidget* hairline() { return new KavroHairline(true); }

}  // namespace

QString saleMeta(KavroBridge& core, const OrderSummaryView& sale) {
  return history::metaLine([&](const QString& key) { return trKey(core, key); }, sale,
                           core.formatStamp(sale.createdAt()), salePaymentLabel(core, sale));
}

std::optional<QString> saleMods(const OrderDetailLineView& line, KavroBridge& core, const QString& currency) {
  // The order is size, modifiers, extras, and a price is added only from 1 minor unit up. Size
  // Large, a modifier Oat at 50 and an extra Ice at 0 give "Large · Oat", then the formatted 50,
  // then " · Ice". A line with none of these gets no subtitle at all.
  QStringList parts;
  if (line.sizeName()) parts << *line.sizeName();
  for (const QList<ReceiptModifierView>& group : {line.modifiers(), line.extras()}) {
    for (const ReceiptModifierView& m : group) {
      parts << (m.priceMinor() < 1 ? m.name()
                                   : m.name() + QLatin1Char(' ') + core.formatMoney(m.priceMinor(), currency, true));
    }
  }
  if (parts.isEmpty()) return std::nullopt;
  return parts.join(kDot);
}

QList<SaleTotalLine> saleTotals(KavroBridge& core, const OrderSummaryView& sale,
                                const std::optional<OrderDetailView>& detail,
                                const std::optional<ReceiptView>& receipt, const QString& currency) {
  // The detail is preferred and the summary fills in for subtotal and tax. The discount falls back
  // to the receipt instead, then to 0. Service, tip and delivery come from the receipt alone, so
  // they count as 0 until it is known.
  const qint64 subtotal = detail ? detail->subtotalMinor() : sale.subtotalMinor();
  const qint64 discount = detail ? detail->discountMinor() : receipt ? receipt->discountMinor() : 0;
  const qint64 tax = detail ? detail->taxMinor() : sale.taxMinor();
  const qint64 service = receipt ? receipt->serviceChargeMinor() : 0;
  const qint64 tip = receipt ? receipt->tipMinor() : 0;
  const qint64 delivery = receipt ? receipt->deliveryFeeMinor() : 0;
  const qint64 total = sale.totalMinor();
  // The core tells from these amounts whether the total already contains the tax; the tip is not
  // among them. With a total of 1150 and a tax of 150, an inclusive sale shows 1150 and then a
  // muted 150 below it, any other sale shows the 150 above the total.
  const bool inclusive = core.saleTaxInclusive(subtotal, discount, service, delivery, tax, total);
  const auto tr = [&](const char* key) { return trKey(core, QString::fromLatin1(key)); };
  const auto line = [&](QString key, QString label, qint64 amount) {
    SaleTotalLine l{std::move(key), KavroSummaryLineData{}};
    l.data.label = std::move(label);
    l.data.amount = amount;
    l.data.currency = currency;
    return l;
  };

  QList<SaleTotalLine> lines;
  // The detail's shown subtotal is for display only; the inclusive check above works with the
  // plain subtotal.
  lines << line(QStringLiteral("sale-subtotal"), tr("order.subtotal"),
                detail ? detail->shownSubtotalMinor() : subtotal);
  // Reductions arrive as positive amounts and are negated for display: a deal of 500 becomes a
  // line of -500. Deals are known from the detail alone, so without it there are no such lines.
  for (const ReceiptDealView& deal : detail ? detail->deals() : QList<ReceiptDealView>()) {
    SaleTotalLine l = line(QStringLiteral("sale-deal-") + deal.name(), deal.name(), -deal.amountMinor());
    l.data.tone = KavroTone::success;
    lines << l;
  }
  if (discount > 0) {
    SaleTotalLine l = line(QStringLiteral("sale-discount"), tr("order.discount"), -discount);
    l.data.tone = KavroTone::success;
    lines << l;
  }
  if (service > 0) lines << line(QStringLiteral("sale-service"), tr("history.service"), service);
  if (!inclusive) lines << line(QStringLiteral("sale-tax"), tr("order.tax"), tax);
  SaleTotalLine totalLine = line(QStringLiteral("sale-total"), tr("order.total"), total);
  totalLine.data.emphasis = true;
  // A voided sale keeps its total in the list, struck through.
  totalLine.data.struck = sale.status() == OrderStatus::voided;
  lines << totalLine;
  if (inclusive) {
    SaleTotalLine l = line(QStringLiteral("sale-vat-included"), tr("history.vat_included"), tax);
    l.data.muted = true;
    lines << l;
  }
  if (tip > 0) {
    SaleTotalLine l = line(QStringLiteral("sale-tip"), tr("history.tip"), tip);
    l.data.muted = true;
    lines << l;
  }
  return lines;
}

// acts_ holds ref_ by reference, and its last argument asks for a rebuild on each change it
// reports, which is how the reprint button turns busy and back. The sheets open with this panel as
// their context.
SalePanel::SalePanel(OrderSummaryView sale, std::function<void()> onClose, bool header, QWidget* parent)
    : QWidget(parent),
      onClose_(std::move(onClose)),
      header_(header),
      ref_(this, [this] { rebuild(); }),
      acts_(ref_, std::move(sale),
            SaleViews{.showReceipt = [this](ReceiptView receipt) { return showReceiptSheet(this, std::move(receipt)); },
                      .refundSheet = [this](OrderSummaryView sale,
                                            ManagerAsker ask) { return showRefundSheet(this, std::move(sale), std::move(ask)); },
                      .voidSheet = [this](OrderSummaryView sale,
                                          ManagerAsker ask) { return showVoidSheet(this, std::move(sale), std::move(ask)); },
                      .manager = [this] { return manager(); }},
            [this] { ref_.rebuildNow(); }) {
  setObjectName(QStringLiteral("sale-panel"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(12);
  // Without a header of its own the panel shows the meta line inside the body instead, and without
  // onClose the header gets no close button.
  if (header_) {
    headerView_ = new KavroHeader(QString(), this);
    if (onClose_) {
      close_ = new KavroHeaderAction(KavroGlyph::close, [this] { onClose_(); });
      close_->setObjectName(QStringLiteral("sale-panel.close"));
      headerView_->setActions({close_});
    }
    outer->addWidget(headerView_);
  }
  auto* holder = new QWidget(this);
  column_ = new QVBoxLayout(holder);
  column_->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(holder, 1);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

SalePanel::~SalePanel() = default;

void SalePanel::setSale(const OrderSummaryView& sale) {
  // An equal sale is ignored, so the body is not thrown away for nothing. While containerFor finds
  // nothing the sale is just stored, and the whenPlaced callback draws it later.
  if (sale == acts_.sale()) return;
  acts_.setSale(sale);
  if (containerFor(this)) ref_.rebuildNow();
}

void SalePanel::rebuild() {
  const SaleFacts facts = ref_.select(historyProvider, factsOf);
  const QString currency = tabCurrency(ref_.watch(shellProvider));
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  KavroBridge& c = *core;
  const QString meta = saleMeta(c, acts_.sale());
  if (headerView_) {
    headerView_->setTitle(saleTitle(c, acts_.sale()));
    headerView_->setSubtitle(meta);
    if (close_) close_->setTooltip(trKey(c, QStringLiteral("common.close")));
  }

  if (body_) {
    // A tap on one of its buttons may be what rebuilds: the old body goes once that handler is done.
    body_->hide();
    body_->setParent(nullptr);
    body_->deleteLater();
  }
  // Filled without a parent and added to column_ last, so it appears only when complete.
  body_ = new QWidget;
  auto* outer = new QVBoxLayout(body_);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(12);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // This hides the bar alone; the content can still be scrolled.
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  scroll->setWidget(content);
  content->setAutoFillBackground(false);  // setWidget turns it on
  scroll->viewport()->setAutoFillBackground(false);

  if (!header_) {
    auto* metaText = new MutedText;
    metaText->setText(meta);
    column->addWidget(metaText);
  }
  const history::SaleStatus status = history::saleStatus(acts_.sale());
  if (status.hint) column->addWidget(noteRow(orderStatus(c, acts_.sale()), status.hint->of(c)));
  if (acts_.sale().priceFlagged()) {
    column->addWidget(noteRow(KavroStatus{trKey(c, QStringLiteral("history.price_flagged")), KavroTone::warning,
                                          KavroGlyph::percent},
                              trKey(c, QStringLiteral("history.price_flagged_hint"))));
  }
  // The lines and the totals both accept a missing detail or receipt, so the panel can draw from
  // the summary before those facts are there.
  fillLines(column, c, currency, facts);
  for (const SaleTotalLine& line : saleTotals(c, acts_.sale(), facts.detail, facts.receipt, currency)) {
    auto* view = new KavroSummaryLine(line.data);
    view->setObjectName(line.key);
    column->addWidget(view);
  }
  column->addWidget(new SaleCustomerRow(acts_.sale().id()));
  if (facts.refunds && facts.refunds->refundedMinor() > 0) {
    column->addWidget(new KavroSectionHeader(trKey(c, QStringLiteral("history.refunded"))));
    column->addWidget(hairline());
    for (const RefundView& refund : facts.refunds->refunds()) {
      QStringList subtitle;
      if (!refund.caption().isEmpty()) subtitle << refund.caption();
      if (refund.queued()) subtitle << trKey(c, QStringLiteral("history.refund_queued"));
      KavroListRowData row;
      row.variant = KavroListRowVariant::ledger;
      row.title = c.paymentMethodLabel(refund.method());
      if (!subtitle.isEmpty()) row.subtitle = subtitle.join(kDot);
      row.amount = -refund.amountMinor();
      row.currency = currency;
      column->addWidget(new KavroListRow(row));
      column->addWidget(hairline());
    }
    KavroSummaryLineData left;
    left.currency = currency;
    // Of a 1000 sale with 400 refunded and 600 refundable, this line shows the 600 left. Once
    // nothing is refundable it turns muted and shows the refunded sum, here 1000.
    if (facts.refunds->refundableMinor() > 0) {
      left.label = trKey(c, QStringLiteral("history.refund_left_label"));
      left.amount = facts.refunds->refundableMinor();
    } else {
      left.label = trKey(c, QStringLiteral("history.refund_all"));
      left.amount = facts.refunds->refundedMinor();
      left.muted = true;
    }
    column->addWidget(new KavroSummaryLine(left));
  }
  // Takes up spare height, so short content stays at the top.
  column->addStretch();
  outer->addWidget(scroll, 1);
  outer->addWidget(hairline());
  // The actions go outside the scroll area and stay in view however long the bill is.
  auto* actions = new QVBoxLayout;
  actions->setSpacing(8);
  fillActions(actions, c, facts);
  outer->addLayout(actions);
  column_->addWidget(body_);
}

void SalePanel::fillLines(QVBoxLayout* column, KavroBridge& core, const QString& currency, const SaleFacts& facts) {
  // While the detail loads a placeholder stands for the lines. With no detail and no load under
  // way, or with an empty list, nothing is added, not even the first hairline.
  if (facts.detailLoading) {
    column->addWidget(new SkeletonList(3));
    return;
  }
  if (!facts.detail || facts.detail->lines().isEmpty()) return;
  column->addWidget(hairline());
  for (const OrderDetailLineView& line : facts.detail->lines()) {
    KavroListRowData row;
    row.variant = KavroListRowVariant::bill;
    // Number and sign are wrapped together as left-to-right text, so 2× keeps its order beside an
    // Arabic name; two of Latte read "2× Latte".
    row.title = bidi::ltr(QString::number(line.qty()) + QStringLiteral("×")) + QLatin1Char(' ') + line.name();
    row.subtitle = saleMods(line, core, currency);
    row.amount = line.lineTotalMinor();
    row.currency = currency;
    auto* view = new KavroListRow(row);
    if (line.kind() == ItemKind::comboPart) {
      // A combo's part stands under its combo.
      auto* indented = new QWidget;
      auto* layout = new QHBoxLayout(indented);
      layout->setContentsMargins(24, 0, 0, 0);
      layout->addWidget(view);
      column->addWidget(indented);
    } else {
      column->addWidget(view);
    }
    column->addWidget(hairline());
  }
}

void SalePanel::fillActions(QVBoxLayout* column, KavroBridge& core, const SaleFacts& facts) {
  const history::SaleStatus status = history::saleStatus(acts_.sale());
  const SaleState state = status.state;
  // Reprint needs a settled or voided sale, while preview is ruled out only for a failed one. What
  // can be reprinted can thus be previewed too, so the test that opens the receipt row need not
  // name the reprint.
  const bool canReprint = state == SaleState::settled || state == SaleState::voided;
  const bool canPreview = state != SaleState::failed;
  // The local tests come first, so the core is asked about the award window only for a sale that
  // passes them. If that call fails, the button is left out and the rebuild goes on.
  const bool canAddPoints = facts.loyaltyOffered && state != SaleState::voided && state != SaleState::failed &&
                            tried([&] { return core.loyaltyAwardWindowOpen(acts_.sale().createdAt(), utcStamp(clock().wallNow())); })
                                .value_or(false);
  std::optional<QString> voidBlock;
  if (status.voidRefusal) voidBlock = status.voidRefusal->of(core);
  // What bars the void bars the refund too. Only without such a bar does the refund get a test of
  // its own, on a record that belongs to this sale. Unknown refunds do not disable the button, as
  // the refund sheet reads them itself.
  std::optional<QString> refundBlock = voidBlock;
  if (!refundBlock && facts.refunds && facts.refunds->orderId() == acts_.sale().id() &&
      facts.refunds->refundableMinor() <= 0)
    refundBlock = trKey(core, QStringLiteral("history.refund_all"));

  if (canPreview || canAddPoints) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    if (canReprint) {
      auto* reprintButton = new KavroButton(trKey(core, QStringLiteral("history.reprint")),
                                            [this] { launch(reprint(), "reprint"); }, KavroButtonVariant::secondary);
      reprintButton->setObjectName(QStringLiteral("sale.reprint"));
      reprintButton->setGlyph(KavroGlyph::printer);
      reprintButton->setBusy(acts_.reprinting());
      // A long press shows the receipt instead of printing it.
      reprintButton->setLongPressAction([this] {
        if (acts_.reprinting()) return;
        KavroHaptics::impact();
        launch(previewReceipt(), "preview receipt");
      });
      row->addWidget(reprintButton, 1);
      // A phone has no room for the reprint's label beside another (Arabic's is long): it takes a row of its own.
      if ((canPreview || canAddPoints) && isPhone(this)) {
        column->addLayout(row);
        row = new QHBoxLayout;
        row->setSpacing(8);
      }
    }
    if (canPreview) {
      auto* preview = new KavroButton(trKey(core, QStringLiteral("history.preview_receipt")),
                                      [this] { launch(previewReceipt(), "preview receipt"); }, KavroButtonVariant::ghost,
                                      KavroButtonSize::compact);
      preview->setObjectName(QStringLiteral("sale.preview"));
      preview->setGlyph(KavroGlyph::receipt);
      row->addWidget(preview, 1);
    }
    if (canAddPoints) {
      auto* points = new KavroButton(trKey(core, QStringLiteral("loyalty.add_points")), [this] { addPoints(); },
                                     KavroButtonVariant::ghost, KavroButtonSize::compact);
      points->setObjectName(QStringLiteral("sale.add_points"));
      points->setGlyph(KavroGlyph::star);
      row->addWidget(points, 1);
    }
    column->addLayout(row);
  }
  auto* acts = new QHBoxLayout;
  acts->setSpacing(8);
  auto* refundButton = new KavroButton(trKey(core, QStringLiteral("history.refund_sale")),
                                       [this] { launch(refund(), "refund sheet"); }, KavroButtonVariant::secondary,
                                       KavroButtonSize::compact);
  refundButton->setObjectName(QStringLiteral("sale.refund"));
  refundButton->setGlyph(KavroGlyph::receipt);
  refundButton->setButtonEnabled(!refundBlock);
  auto* voidButton = new KavroButton(trKey(core, QStringLiteral("history.void_sale")),
                                     [this] { launch(voidSale(), "void sheet"); }, KavroButtonVariant::danger,
                                     KavroButtonSize::compact);
  voidButton->setObjectName(QStringLiteral("sale.void"));
  voidButton->setGlyph(KavroGlyph::trash);
  voidButton->setButtonEnabled(!voidBlock);
  acts->addWidget(refundButton, 1);
  acts->addWidget(voidButton, 1);
  column->addLayout(acts);
  // A text shared by both bars is shown once: a void refusal fills voidBlock and refundBlock alike
  // and gives one sentence. A sale that may be voided but has nothing left to refund shows the
  // refund's text alone.
  QStringList blocks;
  for (const std::optional<QString>& block : {voidBlock, refundBlock})
    if (block && !blocks.contains(*block)) blocks << *block;
  if (!blocks.isEmpty()) {
    auto* text = new MutedText;
    text->setObjectName(QStringLiteral("sale.blocks"));
    text->setText(blocks.join(QLatin1Char(' ')));
    column->addWidget(text);
  }
}

// A queued sale is known by its queued id until the server has it.
void SalePanel::addPoints() {
  // One of the two ids is set and the other empty: a queued sale passes its id as queuedId, any
  // other sale as orderId. The builder holds copies, so a later setSale does not change what the
  // sheet is made for.
  const bool queued = acts_.sale().queued();
  SheetBuilder build = [createdAt = acts_.sale().createdAt(), orderId = queued ? std::nullopt : std::optional(acts_.sale().id()),
                        queuedId = queued ? std::optional(acts_.sale().id()) : std::nullopt] {
    return new LoyaltyAwardSheet(createdAt, orderId, queuedId, std::nullopt);
  };
  launch(showKavroSheet<bool>(this, std::move(build), SheetOptions{.size = SheetSize::hug, .maxWidth = 540}),
         "sale add points");
}

// ---- the sale's customer ---------------------------------------------------------------------------

SaleCustomerRow::SaleCustomerRow(OrderId saleId, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), saleId_(std::move(saleId)) {
  setObjectName(QStringLiteral("sale.customer"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

void SaleCustomerRow::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  // A failed read counts as no customer, and a failed permission question below as no permission,
  // so the row can still be built.
  customer_ = tried([&] { return core->orderCustomer(saleId_); }).value_or(std::nullopt);
  const bool canAttach = tried([&] { return core->can(QStringLiteral("customers.attach")); }).value_or(false);
  delete row_;
  row_ = nullptr;
  // A customer with the permission gives the card and a remove tile, a customer without it the
  // card alone. No customer with the permission gives the search, and with neither the row is
  // hidden and left empty.
  setVisible(customer_ || canAttach);
  if (!customer_ && !canAttach) return;
  KavroListRowData data;
  data.variant = KavroListRowVariant::nav;
  data.glyph = KavroGlyph::user;
  data.title = trKey(*core, QStringLiteral("customers.attach"));
  if (customer_) {
    const std::optional<QString> phone = customer_->phone() ? customer_->phone() : customer_->altContact();
    if (phone && !phone->isEmpty()) data.subtitle = bidi::ltr(*phone);
    data.value = customer_->member()
                     ? customer_->name() + kDot + trKey(*core, QStringLiteral("customers.member"))
                     : customer_->name();
    // customer_ is read at the tap and not captured, so the card opens for the customer the row
    // last read.
    data.onTap = [this] {
      if (customer_) launch(showCustomerCard(this, *customer_), "customer card");
    };
    if (canAttach) {
      auto* remove = new KavroGlyphTile(KavroGlyph::close, [this] { set(std::nullopt); }, KavroButtonSize::compact);
      remove->setObjectName(QStringLiteral("sale.customer.remove"));
      remove->setToolTip(trKey(*core, QStringLiteral("customers.remove")));
      data.trailing = remove;
    }
  } else {
    data.value = trKey(*core, QStringLiteral("customers.search_hint"));
    // The title is translated now and kept in the closure, because the core handle is local to
    // this method.
    data.onTap = [this, title = trKey(*core, QStringLiteral("customers.history_title"))] {
      launch(showCustomerSheet(this, title, QString(), [this](const CustomerView& picked) { set(picked); }),
             "attach customer");
    };
  }
  row_ = new KavroListRow(data, this);
  layout()->addWidget(row_);
}

// Picking and removing both end here. attachSaleCustomer catches the core's KavroError itself,
// which is why the rebuild is reached after a refusal as well.
void SaleCustomerRow::set(const std::optional<CustomerView>& customer) {
  attachSaleCustomer(ref_, saleId_, customer);
  // The row reads the sale's customer again, after a failure too.
  ref_.rebuildNow();
}

QCoro::Task<> SalePanel::previewReceipt() { return acts_.previewReceipt(); }

QCoro::Task<> SalePanel::reprint() { return acts_.reprint(); }

// Works in two steps: the sheet first hands in the act and gets an asker back, and calling that
// asker with the detail text is what opens the approval. The sale's id is copied when this method
// runs, as a sheet is being opened, so a later setSale cannot turn the approval to another sale.
ManagerAsker SalePanel::manager() {
  // Read only when the core asks for a manager: an act the core allows needs no approval sheet.
  return [panel = QPointer<SalePanel>(this), id = acts_.sale().id()](ManagerAct act) -> ApprovalAsker {
    return [panel, id, act](const QString& detail) -> QCoro::Task<std::optional<ApprovalView>> {
      // The panel may be gone by the time an approval is needed; without it the answer is no
      // approval.
      if (!panel) co_return std::nullopt;
      // Kept in this frame: the asker's own coroutine runs inside it until the sheet answers.
      const ApprovalAsker ask = panel->ref_.read(saleAskerProvider)(panel, id)(act);
      QCoro::Task<std::optional<ApprovalView>> asking = ask(detail);
      co_return co_await std::move(asking);
    };
  };
}

// The work is in the controller, which opens the sheet through the constructor's views and reloads
// the history only if the sheet answers true.
QCoro::Task<> SalePanel::refund() { return acts_.refund(); }

QCoro::Task<> SalePanel::voidSale() { return acts_.voidSale(); }

}  // namespace kavro
