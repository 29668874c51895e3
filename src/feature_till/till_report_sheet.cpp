/*
 * Draws a till's report as a sheet with a header, one of four bodies (hidden figures, error,
 * skeleton or report) and a print footer. The sheet and the report body watch the same provider
 * with the same request, so one load feeds both, and user actions go to its notifier and come back
 * as a new state that triggers rebuild. The report sections are thrown away and made again when
 * the report or the language changes, while the orders section is kept and updated in place.
 * Widgets start without texts, which the first rebuild after placement supplies.
 */
#include "feature_till/till_report_sheet.h"

#include <QBoxLayout>
#include <QResizeEvent>

#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/clipped_text.h"
#include "design_system/data_table.h"
#include "design_system/list_row.h"
#include "design_system/page.h"
#include "design_system/refresh.h"
#include "design_system/responsive.h"
#include "design_system/sheet.h"
#include "design_system/skeleton.h"
#include "design_system/states.h"
#include "design_system/status.h"
#include "feature_checkout/chit_preview.h"
#include "feature_history/orders_table.h"
#include "feature_till/till_pieces.h"
#include "records/till_report_rules.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/bidi_text.h"
#include "toolkit/flow_layout.h"

namespace kavro {

namespace {


// The drawer card's lines that show a sign, and those drawn muted; the line model carries the
// amounts already negated where money goes out.
bool signedLine(const QString& key) {
  return key == QLatin1String("till.opening_mismatch") || key == QLatin1String("till.cash_in") ||
         key == QLatin1String("till.cash_out") || key == QLatin1String("history.voided") ||
         key == QLatin1String("till.refunds") || key == QLatin1String("till.refunds_cash") ||
         key == QLatin1String("till.difference");
}
// Not a subset of the signed lines: voids and cash refunds are both signed and muted, while
// refunded cash-in and waived service are muted without a sign.
bool mutedLine(const QString& key) {
  return key == QLatin1String("history.voided") || key == QLatin1String("till.refunds_cash") ||
         key == QLatin1String("till.cash_in_refunded") || key == QLatin1String("till.service_waived");
}

KavroSummaryLine* summaryLine(const till::AmountLine& line, const QString& currency) {
  std::optional<KavroTone> tone;
  if (line.key == QLatin1String("till.opening_mismatch")) tone = KavroTone::warning;
  // Runs after the mismatch default, so a status given by the rules overrides the warning tone;
  // with neither, the tone stays unset.
  if (line.status) tone = toneOf(line.status->tone);
  auto* view = new KavroSummaryLine({.label = line.label,
                                     .amount = line.amountMinor,
                                     .currency = currency,
                                     .isSigned = signedLine(line.key),
                                     .tone = tone,
                                     .emphasis = line.emphasised,
                                     .muted = mutedLine(line.key)});
  view->setObjectName(line.key);
  return view;
}

template <class T>
KavroDataTable<T>* framedTable(QList<KavroColumn<T>> columns, QList<T> rows, std::function<QVariant(const T&)> key,
                               const QString& emptyTitle) {
  // The shared form of the payment, reconciliation and cash tables. Rows have no chevron because
  // nothing here gives them an action to open.
  typename KavroDataTable<T>::Fields fields;
  fields.columns = std::move(columns);
  fields.state = KavroTableData<T>{.rows = std::move(rows)};
  fields.rowKey = std::move(key);
  fields.empty = KavroEmptyContent{.title = emptyTitle, .icon = QStringLiteral("tray")};
  fields.framed = true;
  fields.showChevron = false;
  return new KavroDataTable<T>(std::move(fields));
}

}  // namespace

// ---- the hidden-figures panel ---------------------------------------------------------------------

FiguresHiddenPanel::FiguresHiddenPanel(std::optional<QString> titleKey, KavroButton* action, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), titleKey_(std::move(titleKey)), action_(action) {
  setObjectName(QStringLiteral("till.figures_hidden"));
  QList<QWidget*> children;
  // Title and action are both optional. Without a key no title widget is made, and rebuild() tests
  // the widget before it reads the key; the report sheet passes neither and shows the note alone.
  if (titleKey_) {
    title_ = new KavroClippedText(QString(), KavroType::title());
    children << title_;
  }
  note_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::textSecondary);
  children << note_;
  // The caller labels the action; rebuild() refreshes the title and the note but not this button.
  if (action_) children << action_;
  auto* card = new KavroCard(children, 12);
  growsWithText(card);
  stretchedColumn(this, 0)->addWidget(card);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

void FiguresHiddenPanel::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  if (title_) title_->setText(trKey(*core, *titleKey_));
  note_->setText(trKey(*core, QStringLiteral("spot.blind")));
}

// ---- stat cards -------------------------------------------------------------------------------------

TillStatCards::TillStatCards(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("till-report.stats"));
  row_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
  row_->setContentsMargins(0, 0, 0, 0);
}

// Replaces the whole set. The old cards are deleted before the new list is stored, so the list
// must not contain a card that is already shown here.
void TillStatCards::setCards(const QList<KavroStatCard*>& cards) {
  for (KavroStatCard* card : std::as_const(cards_)) delete card;
  cards_ = cards;
  for (KavroStatCard* card : cards_) row_->addWidget(card, 1, Qt::AlignTop);
  arrange();
}

// The layout's direction is itself the record of the current arrangement, so no separate flag can
// drift from it.
bool TillStatCards::stacked() const {
  return row_->direction() == QBoxLayout::TopToBottom;
}

void TillStatCards::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange();
}

void TillStatCards::arrange() {
  const bool phone = isPhone(this);
  // Skips the work on resizes that change nothing. The property test catches fresh cards: on a
  // wide screen a new row already runs left to right, so the direction matches, yet the cards have
  // not had setCompact called. Testing the first card is enough because setCards replaces them
  // together. An empty list falls through and just sets direction and spacing.
  if (phone == stacked() && !cards_.isEmpty() && cards_.first()->property("arranged").toBool()) return;
  row_->setDirection(phone ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  row_->setSpacing(phone ? 12 : 16);
  for (KavroStatCard* card : std::as_const(cards_)) {
    card->setCompact(phone);
    card->setProperty("arranged", true);
  }
}

// ---- the report body --------------------------------------------------------------------------------

TillReportBody::TillReportBody(TillReportRequest request, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), request_(std::move(request)) {
  setObjectName(QStringLiteral("till-report.body"));
  column_ = stretchedColumn(this, 24);
  column_->setContentsMargins(16, 16, 16, 24);
  // Made once and kept for the body's life, unlike the report sections, so its table survives a
  // report reload.
  orders_ = new QWidget;
  orders_->setObjectName(QStringLiteral("till-report.orders"));
  auto* ordersColumn = stretchedColumn(orders_, 12);
  ordersHeader_ = new KavroSectionHeader(QString());
  // The click changes the notifier's state and no widget; the label, chevron and table follow when
  // the watched state brings rebuild() back.
  ordersToggle_ = new KavroButton(QString(), [this] { ref_.notifier(tillReportProvider(request_)).toggleExpanded(); },
                                  KavroButtonVariant::ghost);
  ordersToggle_->setObjectName(QStringLiteral("till-report.orders_toggle"));
  ordersToggle_->setButtonSize(KavroButtonSize::compact);
  ordersHeader_->setTrailing(ordersToggle_);
  ordersColumn->addWidget(ordersHeader_);
  column_->addWidget(orders_);
  // Takes up the spare height below the orders. addSection counts on this order: report sections,
  // then orders, then the stretch.
  column_->addStretch(1);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

// Gives null for a section the current report did not produce, such as the tax section when there
// are no tax lines. A pointer from here goes stale when the report is redrawn, except for the
// orders section.
QWidget* TillReportBody::section(const QString& name) const {
  if (name == orders_->objectName()) return orders_;
  for (QWidget* s : sections_)
    if (s->objectName() == name) return s;
  return nullptr;
}

// Names come in screen order, with the orders last.
QStringList TillReportBody::sectionNames() const {
  QStringList names;
  for (QWidget* s : sections_) names << s->objectName();
  names << orders_->objectName();
  return names;
}

QWidget* TillReportBody::addSection(const QString& name, const QString& headerKey, QWidget* content) {
  auto* section = new QWidget;
  section->setObjectName(name);
  auto* column = stretchedColumn(section, 12);
  // An empty key means a section without a header, as the badges and the stat cards use it.
  if (!headerKey.isEmpty()) column->addWidget(new KavroSectionHeader(trKey(*bridge(ref_), headerKey)));
  column->addWidget(content);
  // With n sections in place the orders widget sits at index n, so inserting there puts the new
  // section right before it: the first goes to 0, the third to 2.
  column_->insertWidget(int(sections_.size()), section);
  sections_ << section;
  return section;
}

void TillReportBody::rebuild() {
  const TillReportSheetState state = ref_.watch(tillReportProvider(request_));
  const QString currency = shellCurrency(ref_.watch(shellProvider));
  const QString locale = bridge(ref_)->locale();
  // Sections hold translated texts and formatted stamps, so a change of language must redraw them
  // even for the same report. Expanding the orders or printing changes neither and leaves them
  // alone. A state without a report also leaves the last drawn one in place.
  if (state.report && (state.report != drawn_ || locale != drawnLocale_)) {
    drawn_ = state.report;
    drawnLocale_ = locale;
    rebuildReport(*state.report, currency);
  }
  // Runs on each rebuild, since expansion, rows and errors change without the report changing.
  rebuildOrders(state, currency);
}

void TillReportBody::rebuildReport(const TillReportView& report, const QString& currency) {
  for (QWidget* s : std::as_const(sections_)) delete s;
  sections_.clear();
  // The stat cards lived inside one of the sections just deleted, so the old pointer must not
  // survive.
  stats_ = nullptr;
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  KavroBridge& c = *core;
  const auto tr = [&c](const QString& key) { return trKey(c, key); };
  // The isolate keeps a stamp's digits and separators in their own order when it is placed inside
  // right-to-left text.
  const auto stamp = [&c](const QString& s) { return bidi::isolate(c.formatStamp(s)); };
  // The rules decide which lines exist and what they are called; the code below maps that model to
  // widgets, and empty parts mostly get no section.
  const till::ReportSheet sheet = till::reportSheet(report, tr, stamp);

  // Badges and notes: one wrapping row, pills first.
  if (!sheet.badges.isEmpty() || sheet.deviceLine || sheet.oldBillsLine) {
    auto* row = new QWidget;
    auto* flow = new FlowLayout(8, 8, row);
    for (const till::RowStatus& badge : sheet.badges) {
      auto* pill = new KavroStatusPill(KavroStatus{tr(badge.key), toneOf(badge.tone), std::nullopt});
      pill->setObjectName(badge.key);
      flow->addWidget(pill);
    }
    // The loop runs over both optional notes in display order and passes over an absent one.
    for (const std::optional<QString>& note : {sheet.deviceLine, sheet.oldBillsLine}) {
      if (!note) continue;
      auto* text = new KavroRoleText(*note, KavroType::bodySm(), &KavroColors::textSecondary, 1);
      // The loop variable does not say which note it holds, so the name is chosen by comparing the
      // text with the device line.
      text->setObjectName(note == sheet.deviceLine ? QStringLiteral("till-report.device")
                                                   : QStringLiteral("till-report.old_bills"));
      flow->addWidget(text);
    }
    addSection(QStringLiteral("till-report.badges"), QString(), row);
  }

  stats_ = new TillStatCards;
  QList<KavroStatCard*> cards;
  for (const till::AmountLine& stat : sheet.stats) {
    auto* card = new KavroStatCard(stat.label);
    card->setObjectName(stat.key);
    card->setAmount(stat.amountMinor, currency);
    // A card without a status from the rules gets no status call and keeps its default look.
    if (stat.status) card->setStatus(KavroStatus{tr(stat.status->key), toneOf(stat.status->tone), std::nullopt});
    cards << card;
  }
  stats_->setCards(cards);
  // The section first takes the cards' own name and is then renamed, so a search for
  // "till-report.stats" finds the cards and not their wrapper. sectionNames() therefore reports
  // "till-report.stats_section".
  addSection(stats_->objectName(), QString(), stats_)->setObjectName(QStringLiteral("till-report.stats_section"));

  // Added even when there are no payments: the table then has its "no sales" title to show. Tax,
  // reconciliation and cash movements are left out when they have no rows.
  addSection(QStringLiteral("till-report.payments"), QStringLiteral("till.payment_methods"),
             framedTable<till::PaymentRow>(
                 {{.label = tr(QStringLiteral("history.col_payment")),
                   .textOf = [core](const till::PaymentRow& r) { return core->paymentMethodLabel(r.method); },
                   .flex = 3, .strong = true, .phoneRole = KavroPhoneRole::title},
                  {.label = tr(QStringLiteral("till.orders_col")),
                   .textOf = [](const till::PaymentRow& r) { return QString::number(r.orderCount); },
                   .width = 96, .align = KavroColumnAlign::end, .numeric = true, .muted = true,
                   .phoneRole = KavroPhoneRole::meta},
                  {.label = tr(QStringLiteral("order.total")),
                   .amountOf = [](const till::PaymentRow& r) { return r.totalMinor; }, .currency = currency,
                   .width = 160, .align = KavroColumnAlign::end, .numeric = true}},
                 sheet.payments, [](const till::PaymentRow& r) { return QVariant(r.method.wire()); },
                 tr(QStringLiteral("till.report_no_sales"))));

  if (!sheet.tax.isEmpty()) {
    auto* lines = new QWidget;
    auto* column = stretchedColumn(lines, 8);
    for (const till::AmountLine& l : sheet.tax) column->addWidget(summaryLine(l, currency));
    addSection(QStringLiteral("till-report.tax"), QStringLiteral("order.tax"), lines);
  }

  if (!sheet.reconciliation.isEmpty()) {
    addSection(QStringLiteral("till-report.reconciliation"), QStringLiteral("till.z_reconciliation"),
               framedTable<till::ReconciliationRow>(
                   {{.label = tr(QStringLiteral("history.col_payment")),
                     .textOf = [](const till::ReconciliationRow& r) { return r.label; },
                     .flex = 3, .strong = true, .phoneRole = KavroPhoneRole::title},
                    {.label = tr(QStringLiteral("till.reconcile_system")),
                     .amountOf = [](const till::ReconciliationRow& r) { return r.systemMinor; }, .currency = currency,
                     .width = 150, .align = KavroColumnAlign::end, .numeric = true},
                    {.label = tr(QStringLiteral("till.reconcile_amount")),
                     .textOf =
                         [core, currency](const till::ReconciliationRow& r) {
                           // The amount is optional, which is why this column builds text rather
                           // than using amountOf: a missing amount shows a dash, while a zero is
                           // still formatted as money. The table keeps this callback, so it holds
                           // the bridge and the currency by value.
                           return r.amountMinor ? core->formatMoney(*r.amountMinor, currency, false)
                                                : QStringLiteral("\u2014");
                         },
                     .width = 150, .align = KavroColumnAlign::end, .numeric = true, .dropPriority = 1,
                     .phoneRole = KavroPhoneRole::meta},
                    {.statusOf =
                         [tr](const till::ReconciliationRow& r) {
                           // The rules give a status as a key and a tone; it is translated and
                           // mapped to the design system when the cell asks for it.
                           return KavroStatus{tr(r.status.key), toneOf(r.status.tone), std::nullopt};
                         },
                     .label = tr(QStringLiteral("history.col_status")), .width = 170}},
                   sheet.reconciliation, [](const till::ReconciliationRow& r) { return QVariant(r.key.wire()); },
                   tr(QStringLiteral("till.report_no_sales"))));
  }

  if (!sheet.cash.isEmpty()) {
    addSection(QStringLiteral("till-report.cash"), QStringLiteral("cash.title"),
               framedTable<till::CashRow>(
                   {{.label = tr(QStringLiteral("cash.note_col")),
                     .textOf = [](const till::CashRow& r) { return r.note; }, .flex = 3,
                     .phoneRole = KavroPhoneRole::title},
                    {.label = tr(QStringLiteral("till.teller")),
                     .textOf = [](const till::CashRow& r) { return r.teller; }, .flex = 2, .muted = true,
                     .dropPriority = 2, .phoneRole = KavroPhoneRole::meta},
                    {.label = tr(QStringLiteral("history.col_time")),
                     .textOf = [core](const till::CashRow& r) { return core->formatStamp(r.at); }, .width = 120,
                     .numeric = true, .muted = true, .dropPriority = 1, .phoneRole = KavroPhoneRole::meta},
                    {.label = tr(QStringLiteral("cash.amount_col")),
                     .amountOf = [](const till::CashRow& r) { return r.amountMinor; }, .currency = currency,
                     .width = 160, .align = KavroColumnAlign::end, .numeric = true}},
                   sheet.cash, [](const till::CashRow& r) { return QVariant(r.key); },
                   tr(QStringLiteral("cash.empty"))));
  }

  // The drawer card closes the report sections and is added without a check for lines, unlike the
  // tax lines above.
  QList<QWidget*> drawerLines;
  for (const till::AmountLine& l : sheet.drawer) drawerLines << summaryLine(l, currency);
  addSection(QStringLiteral("till-report.drawer"), QStringLiteral("till.drawer"), new KavroCard(drawerLines, 8));
}

void TillReportBody::rebuildOrders(const TillReportSheetState& state, const QString& currency) {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  ordersHeader_->setLabel(trKey(*core, QStringLiteral("tills.orders")));
  ordersToggle_->setLabel(trKey(*core, state.expanded ? QStringLiteral("till.hide_orders")
                                                      : QStringLiteral("till.show_orders")));
  ordersToggle_->setGlyph(state.expanded ? KavroGlyph::chevronUp : KavroGlyph::chevronDown);
  if (!state.expanded) {
    // Collapsing hides the table but keeps it, with its last inputs; they are renewed when it is
    // expanded again. Before the first expansion there is no table to hide.
    if (ordersTable_) ordersTable_->hide();
    return;
  }
  OrdersTableInputs inputs;
  inputs.currency = currency;
  // Rows win over an error, and an error over loading. An empty list still counts as loaded, so it
  // leads to the "no orders" content and not to the placeholder rows.
  if (state.orders) {
    inputs.state = KavroTableData<OrderSummaryView>{.rows = *state.orders};
  } else if (state.ordersError) {
    inputs.state = KavroTableError{.message = state.ordersError->of(*core),
                                   .retryLabel = trKey(*core, QStringLiteral("history.retry")),
                                   .onRetry = [this] { ref_.notifier(tillReportProvider(request_)).retry(); }};
  } else {
    inputs.state = KavroTableLoading{.rows = 3};
  }
  inputs.empty = KavroEmptyContent{.title = trKey(*core, QStringLiteral("tills.no_orders")), .icon = QStringLiteral("tray")};
  const QString reprint = trKey(*core, QStringLiteral("history.reprint"));
  inputs.trailing = [this, reprint](QWidget*, const OrderSummaryView& order) -> QWidget* {
    // The click handler copies the order, because the reference passed in is not promised to last
    // until the click.
    auto* tile = new KavroGlyphTile(KavroGlyph::printer, [this, order] {
      launch(ref_.notifier(tillReportProvider(request_)).printOrder(order), "till report reprint");
    }, KavroButtonSize::compact);
    // The order's id makes the name unique per row, so one row's reprint tile can be found.
    tile->setObjectName(QStringLiteral("reprint.") + order.id().wire());
    tile->setTooltip(reprint);
    return tile;
  };
  inputs.framed = true;
  inputs.onOpen = [this](const OrderSummaryView& order) {
    launch(previewOrderReceipt(this, ref_.read(bridgeProvider), order.id()), "till report receipt preview");
  };
  if (ordersTable_) {
    // The cast holds because the only object stored in this member is the OrdersTable made in the
    // other branch. Reusing it avoids building a new table on each state change.
    static_cast<OrdersTable*>(ordersTable_)->setInputs(std::move(inputs));
  } else {
    ordersTable_ = new OrdersTable(core, std::move(inputs));
    ordersTable_->setObjectName(QStringLiteral("till-report.orders_table"));
    orders_->layout()->addWidget(ordersTable_);
  }
  // Needed after a collapse, which hid the table explicitly; new inputs alone would not bring it
  // back.
  ordersTable_->show();
}

// ---- the sheet --------------------------------------------------------------------------------------

TillReportSheet::TillReportSheet(TillReportSheetArgs args, QWidget* parent)
    : QWidget(parent),
      ref_(this, [this] { rebuild(); }),
      args_(std::move(args)),
      request_{args_.report, args_.closedTillId} {
  // The request is built from the stored args_, as the parameter has already been moved from. It
  // is also the provider's key, so it must stay the same for the sheet's whole life.
  setObjectName(QStringLiteral("till-report-sheet"));
  auto* column = stretchedColumn(this, 0);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(16, 12, 16, 12);
  header->setSpacing(12);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  title_ = new KavroClippedText(QString(), styleWith(KavroType::h3(), {.weight = QFont::Black}));
  title_->setObjectName(QStringLiteral("till-report.title"));
  // A closed till's subtitle says when it opened and when it closed: two lines where one is too narrow.
  subtitle_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::textSecondary, 2);
  subtitle_->setObjectName(QStringLiteral("till-report.subtitle"));
  titles->addWidget(title_);
  titles->addWidget(subtitle_);
  header->addLayout(titles, 1);
  offline_ = new KavroStatusPill(KavroStatus{QString(), KavroTone::warning, std::nullopt});
  offline_->setObjectName(QStringLiteral("till-report.offline"));
  header->addWidget(offline_, 0, Qt::AlignVCenter);
  close_ = new KavroHeaderAction(KavroGlyph::close, [this] { KavroSheet::close(this); });
  close_->setObjectName(QStringLiteral("till-report.close"));
  header->addWidget(close_, 0, Qt::AlignVCenter);
  column->addLayout(header);
  column->addWidget(new KavroHairline(true));

  // No title and no action: the sheet's header and footer already provide them, so the panel is
  // just the note.
  hidden_ = new FiguresHiddenPanel(std::nullopt, nullptr);
  errorHolder_ = new QWidget;
  errorHolder_->setObjectName(QStringLiteral("till-report.error"));
  stretchedColumn(errorHolder_, 0);
  {
    auto* placeholders = new QWidget;
    auto* skeletonColumn = stretchedColumn(placeholders, 16);
    skeletonColumn->setContentsMargins(16, 16, 16, 16);
    skeletonColumn->addWidget(new SkeletonBlock(std::nullopt, 120, 12));
    skeletonColumn->addWidget(new SkeletonList(4));
    skeletonColumn->addStretch(1);
    skeleton_ = new SkeletonScope(placeholders);
  }
  skeleton_->setObjectName(QStringLiteral("till-report.skeleton"));
  // Gets the same request as the sheet and so watches the same state; the sheet chooses which body
  // is visible, and this widget draws the figures.
  report_ = new TillReportBody(request_);
  refresh_ = new KavroRefresh(
      [this]() -> QCoro::Task<> {
        // Looked up when the user pulls, then held by reference for the reload that runs inside
        // this coroutine.
        TillReportNotifier& holder = ref_.notifier(tillReportProvider(request_));
        co_await pullThenReread(ref_, [&holder] { return holder.reload(); });
      },
      new KavroPullable(report_));
  // The child is the KavroPullable passed in just above, so the cast is sound. The policy hides
  // the bar; the content can still be scrolled.
  static_cast<KavroPullable*>(refresh_->child())->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The panel sits in a holder that gives it margins and keeps it at the top. The holder is what
  // the column contains, so it, not the panel, has to be shown and hidden.
  auto* hiddenHolder = new QWidget;
  auto* hiddenColumn = stretchedColumn(hiddenHolder, 0);
  hiddenColumn->setContentsMargins(16, 16, 16, 16);
  hiddenColumn->addWidget(hidden_);
  hiddenColumn->addStretch(1);
  // The holder has no member of its own; figuresHidden(), shownBody() and rebuild() get it back
  // through this property, so its name and its QObject* type must match there.
  hidden_->setProperty("holder", QVariant::fromValue<QObject*>(hiddenHolder));
  // All four share the space between the two hairlines with equal stretch, and rebuild() leaves a
  // single one visible.
  for (QWidget* body : {hiddenHolder, errorHolder_, skeleton_, static_cast<QWidget*>(refresh_)})
    column->addWidget(body, 1);

  column->addWidget(new KavroHairline(true));
  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(16, 12, 16, 12);
  footer->setSpacing(12);
  feedback_ = new KavroStatusPill(KavroStatus{});
  feedback_->setObjectName(QStringLiteral("till-report.feedback"));
  footer->addWidget(feedback_, 0, Qt::AlignVCenter);
  footer->addStretch(1);
  print_ = new KavroButton(QString(), [this] { print(); });
  print_->setObjectName(QStringLiteral("till-report.print"));
  print_->setButtonSize(KavroButtonSize::compact);
  print_->setGlyph(KavroGlyph::printer);
  done_ = new KavroButton(QString(), [this] { KavroSheet::close(this); }, KavroButtonVariant::secondary);
  done_->setObjectName(QStringLiteral("till-report.done"));
  done_->setButtonSize(KavroButtonSize::compact);
  footer->addWidget(print_);
  footer->addWidget(done_);
  column->addLayout(footer);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

bool TillReportSheet::figuresHidden() const {
  const QWidget* shown = shownBody();
  // The null test matters before a body has been made visible: with nothing shown, the figures do
  // not count as hidden.
  return shown && shown == hidden_->property("holder").value<QObject*>();
}

QSize TillReportSheet::sizeHint() const {
  const QSize natural = QWidget::sizeHint();
  if (figuresHidden()) return natural;
  // Taller than any screen: a hugging sheet stops at its largest.
  return {natural.width(), QWIDGETSIZE_MAX / 2};
}

bool TillReportSheet::hasHeightForWidth() const {
  // Height for width is offered for the small note alone. With the other bodies a layout would
  // otherwise ask for a height at the given width and pass over the tall hint above.
  return figuresHidden() && QWidget::hasHeightForWidth();
}

QWidget* TillReportSheet::shownBody() const {
  for (QWidget* body : {qobject_cast<QWidget*>(hidden_->property("holder").value<QObject*>()), errorHolder_,
                        skeleton_, static_cast<QWidget*>(refresh_)})
    if (!body->isHidden()) return body == refresh_ ? static_cast<QWidget*>(report_) : body;
  return nullptr;
}

void TillReportSheet::print() {
  // The token is taken before the print starts, because the sheet can be closed while the print is
  // still running.
  const AliveToken alive = ref_.alive();
  TillReportNotifier& holder = ref_.notifier(tillReportProvider(request_));
  // The lambda captures nothing on purpose: a coroutine copies its parameters into its own frame,
  // but captures stay in the lambda object, which is gone once print() returns.
  auto run = [](TillReportSheet* self, AliveToken alive, TillReportNotifier* holder) -> QCoro::Task<> {
    co_await holder->printReport();
    // Only a report print that ended printed counts; the sheet may have gone meanwhile.
    if (!alive) co_return;
    // The result is read from the state after the wait, so a missing printer, a failure or an
    // unconfirmed print does not call onPrinted.
    if (self->ref_.read(tillReportProvider(self->request_)).print == TillPrintState::printed && self->args_.onPrinted)
      self->args_.onPrinted();
  };
  launch(run(this, alive, &holder), "till report print");
}

void TillReportSheet::rebuild() {
  const TillReportSheetState state = ref_.watch(tillReportProvider(request_));
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const auto tr = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
  // A title key from the caller wins over both standard titles, whether the till is closed or not.
  title_->setText(args_.titleKey ? trKey(*core, *args_.titleKey)
                                 : tr(args_.closed ? "till.closed_report_title" : "till.report_title"));
  if (state.report) {
    // Stays empty for a till that is still open. It is set when the caller says closed or the
    // given till is no longer open; a closed report without a till carries no closing time, just
    // the time the report was taken.
    std::optional<till::TillEnd> end;
    if (args_.closed || (args_.till && !args_.till->open()))
      end = till::TillEnd{args_.till ? args_.till->closedAt() : std::nullopt, state.takenAt};
    KavroBridge& c = *core;
    subtitle_->setText(till::reportSubtitle(
        *state.report, end, [&c](const QString& key) { return trKey(c, key); },
        [&c](const QString& s) { return bidi::isolate(c.formatStamp(s)); }));
  }
  // The subtitle is written only from a report, so it stays hidden until there is one.
  subtitle_->setVisible(state.report.has_value());
  offline_->setStatus(KavroStatus{tr("chrome.offline"), KavroTone::warning, std::nullopt});
  // Tells about the report on screen, not the connection: without a report the pill is hidden,
  // even when loading failed for lack of one.
  offline_->setVisible(state.report && !state.report->online());
  close_->setTooltip(tr("common.close"));

  QWidget* hiddenHolder = qobject_cast<QWidget*>(hidden_->property("holder").value<QObject*>());
  // A report in hand wins over everything else, so a failed reload does not take the figures away.
  // Without one the order is hidden figures, then the error, then the skeleton while neither is
  // known.
  QWidget* shown = refresh_;
  if (!state.report && state.figuresHidden) shown = hiddenHolder;
  else if (!state.report && state.loadError) shown = errorHolder_;
  else if (!state.report) shown = skeleton_;
  if (shown == errorHolder_) {
    const QString message = state.loadError->of(*core);
    // The error widget is replaced only when its message differs, so rebuilds for other reasons
    // leave it and its retry button in place.
    if (!error_ || error_->message()->label().text() != message) {
      delete error_;
      error_ = new ErrorState(message, [this] { ref_.notifier(tillReportProvider(request_)).retry(); },
                              tr("history.retry"));
      errorHolder_->layout()->addWidget(error_);
    }
  }
  for (QWidget* body : {hiddenHolder, errorHolder_, skeleton_, static_cast<QWidget*>(refresh_)})
    body->setVisible(body == shown);
  // sizeHint() and hasHeightForWidth() depend on the body just chosen, so the parent layout has to
  // be told to ask again.
  updateGeometry();

  switch (state.print) {
    case TillPrintState::printed:
      feedback_->setStatus(KavroStatus{tr("receipt.printed"), KavroTone::success, std::nullopt});
      break;
    case TillPrintState::noPrinter:
      feedback_->setStatus(KavroStatus{tr("receipt.no_printer"), KavroTone::warning, std::nullopt});
      break;
    case TillPrintState::failed:
      feedback_->setStatus(KavroStatus{failedText(*core, QStringLiteral("receipt.print_failed"),
                                                  state.printFault),
                                       KavroTone::danger, std::nullopt});
      break;
    case TillPrintState::unconfirmed:
      feedback_->setStatus(KavroStatus{unconfirmedText(*core, state.printFault), KavroTone::warning, std::nullopt});
      break;
    // These two have no message; the pill keeps its last status and is hidden below.
    case TillPrintState::idle:
    case TillPrintState::printing:
      break;
  }
  feedback_->setVisible(state.print != TillPrintState::idle && state.print != TillPrintState::printing);
  const bool printing = state.print == TillPrintState::printing;
  print_->setLabel(tr(printing ? "receipt.printing" : "till.print_report"));
  print_->setBusy(printing);
  // There is nothing to print until a report has loaded.
  print_->setButtonEnabled(state.report.has_value());
  done_->setLabel(tr("common.done"));
}

QCoro::Task<> showTillReportSheet(QWidget* context, TillReportSheetArgs args) {
  QCoro::Task<std::optional<bool>> shown = showKavroSheet<bool>(
      context, [args = std::move(args)] { return new TillReportSheet(args); }, SheetOptions{.size = SheetSize::hug, .maxWidth = 900});
  // Finishes when the sheet closes; the sheet's result is dropped, and a successful print is
  // reported through onPrinted instead.
  co_await std::move(shown);
}

}  // namespace kavro
