/*
 * Builds the past tills page from nested widgets: the page scaffold holds a TillsTable, and each
 * expanded row there holds a TillOrders. Neither table widget stores tills or orders itself. A
 * rebuild selects what it needs from tillHistoryProvider and hands over a fresh set of fields,
 * while taps launch the notifier's loads and reprints, and loaded data comes back through the
 * state. A report takes another path: it returns to openReport, which shows it in a sheet.
 */
#include "feature_till/till_history_screen.h"

#include <QVBoxLayout>

#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "core_bridge/generated/api/device.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "design_system/chips.h"
#include "design_system/data_table.h"
#include "design_system/page.h"
#include "feature_checkout/chit_preview.h"
#include "feature_history/orders_table.h"
#include "feature_till/drawers_card.h"
#include "feature_till/till_history_state.h"
#include "feature_till/till_pieces.h"
#include "feature_till/till_report_sheet.h"
#include "records/till_rules.h"
#include "state/wiring.h"
#include "toolkit/async.h"

namespace kavro {

// ---- one till's orders --------------------------------------------------------------------------------

TillOrders::TillOrders(QString tillId, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), tillId_(std::move(tillId)) {
  // The constructor only names the widget and gives it an empty column. Reading the state waits
  // for the whenPlaced callback, and the table itself is made by the first rebuild.
  setObjectName(QStringLiteral("tills.orders.") + tillId_);
  stretchedColumn(this, 0);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

void TillOrders::rebuild() {
  const QString id = tillId_;
  // Narrows the shared state to this till: its orders if they were read, whether its read is the
  // one marked as running, and its own error.
  const auto [orders, reading, error] = ref_.select(tillHistoryProvider, [id](const TillHistoryState& s) {
    return std::tuple(s.ordersByTill.contains(id) ? std::optional(s.ordersByTill.value(id)) : std::nullopt,
                      s.ordersLoadingId == id,
                      s.ordersErrors.contains(id) ? std::optional(s.ordersErrors.value(id)) : std::nullopt);
  });
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  OrdersTableInputs inputs;
  inputs.currency = shellCurrency(ref_.watch(shellProvider));
  // Orders already held win over the other two cases. The error shows only while this till is not
  // being read, so a retry goes back to placeholder rows. Those also cover the moment before the
  // first read starts, when there are neither orders nor an error.
  if (orders) {
    inputs.state = KavroTableData<OrderSummaryView>{.rows = *orders};
  } else if (error && !reading) {
    inputs.state = KavroTableError{.message = error->of(*core),
                                   .retryLabel = trKey(*core, QStringLiteral("history.retry")),
                                   .onRetry = [this] {
                                     launch(ref_.notifier(tillHistoryProvider).loadTillOrders(tillId_), "till orders retry");
                                   }};
  } else {
    inputs.state = KavroTableLoading{.rows = 3};
  }
  inputs.empty = KavroEmptyContent{.title = trKey(*core, QStringLiteral("tills.no_orders")), .icon = QStringLiteral("tray")};
  inputs.onOpen = [this](const OrderSummaryView& order) {
    launch(previewOrderReceipt(this, ref_.read(bridgeProvider), order.id()), "past till receipt preview");
  };
  const QString reprint = trKey(*core, QStringLiteral("history.reprint"));
  inputs.trailing = [this, reprint](QWidget*, const OrderSummaryView& order) -> QWidget* {
    // The handler keeps its own copy of the order, because a tap comes after the reference passed
    // in here may have ended.
    auto* tile = new KavroGlyphTile(KavroGlyph::printer, [this, order] {
      launch(ref_.notifier(tillHistoryProvider).printOrder(order), "past till reprint");
    }, KavroButtonSize::compact);
    tile->setObjectName(QStringLiteral("reprint.") + order.id().wire());
    tile->setTooltip(reprint);
    return tile;
  };
  // Later rebuilds change the inputs of the same widget; making a new table each time would add
  // another one to the column.
  if (table_) {
    table_->setInputs(std::move(inputs));
  } else {
    table_ = new OrdersTable(core, std::move(inputs));
    layout()->addWidget(table_);
  }
}

// ---- the tills ----------------------------------------------------------------------------------------

TillsTable::TillsTable(QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), table_(new KavroDataTable<TillSummaryView>()) {
  // The table is made without a parent; adding it to the column makes it a child of this widget,
  // which then owns it.
  setObjectName(QStringLiteral("tills.table"));
  stretchedColumn(this, 0)->addWidget(table_);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

void TillsTable::rebuild() {
  const auto [tills, loading, loadError, reportLoadingId] = ref_.select(tillHistoryProvider, [](const TillHistoryState& s) {
    return std::tuple(s.tills, s.loading, s.loadError, s.reportLoadingId);
  });
  const std::optional<TillView> own = ref_.select(shellProvider, [](const ShellState& s) { return s.ownTill; });
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const auto tr = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
  const QString currency = shellCurrency(ref_.read(shellProvider));
  // The own till comes from the shell's state and the list from the history's. They are merged
  // here for drawing only, and the notifier's list stays as it was read.
  const QList<TillSummaryView> rows = till::withOwnOpenTill(tills, own);

  KavroDataTableFields<TillSummaryView> fields;
  // Placeholders appear only when there is nothing to draw, so a reload leaves the present rows
  // up. After a failed reload with four tills held, the second branch keeps those four.
  if (loading && rows.isEmpty()) {
    fields.state = KavroTableLoading{.rows = 6};
  } else if (!loadError || !tills.isEmpty()) {
    fields.state = KavroTableData<TillSummaryView>{.rows = rows};
  } else {
    // Reached only with an error set and no tills held, so loadError can be dereferenced. The
    // branch above tests tills and not rows: the device's own till alone does not hide the error
    // and its retry.
    fields.state = KavroTableError{.message = loadError->of(*core),
                                   .retryLabel = tr("history.retry"),
                                   .onRetry = [this] { launch(ref_.notifier(tillHistoryProvider).load(), "past tills retry"); }};
  }
  const QString none = QStringLiteral("\u2014");
  // An amount the till does not have reads as a dash rather than as zero. The sign flag is passed
  // as true for the difference column alone.
  const auto money = [core, currency, none](const std::optional<qint64>& minor, bool sign) {
    return minor ? core->formatMoney(*minor, currency, sign) : none;
  };
  fields.columns = {
      {.label = tr("till.teller"),
       .textOf = [none](const TillSummaryView& t) { return t.tellerName().value_or(none); },
       .flex = 2,
       .strong = true,
       .phoneRole = KavroPhoneRole::title},
      {.label = tr("till.opened_at"),
       .textOf = [core](const TillSummaryView& t) { return core->formatStamp(t.openedAt()); },
       .flex = 3,
       .numeric = true,
       .muted = true,
       .phoneRole = KavroPhoneRole::meta},
      {.label = tr("tills.length"),
       .textOf = [core](const TillSummaryView& t) { return tillLengthText(*core, t); },
       .width = 104,
       .numeric = true,
       .dropPriority = 2,
       .phoneRole = KavroPhoneRole::meta},
      {.label = tr("tills.declared"),
       .textOf = [money](const TillSummaryView& t) { return money(t.declaredMinor(), false); },
       .width = 144,
       .align = KavroColumnAlign::end,
       .numeric = true,
       .dropPriority = 1,
       .phoneRole = KavroPhoneRole::value},
      {.label = tr("till.difference"),
       .textOf = [money](const TillSummaryView& t) { return money(t.differenceMinor(), true); },
       .width = 128,
       .align = KavroColumnAlign::end,
       .numeric = true,
       .muted = true,
       .dropPriority = 3,
       .phoneRole = KavroPhoneRole::hidden},
      {.statusOf = [core](const TillSummaryView& t) { return tillStatus(*core, t); },
       .label = tr("history.col_status"),
       .width = 128},
  };
  fields.rowKey = [](const TillSummaryView& t) { return QVariant(t.tillId()); };
  fields.empty = {.title = tr("tills.empty"), .message = tr("tills.empty_message"), .icon = QStringLiteral("clock.arrow.circlepath")};
  // Only danger and warning colour the row; for any other status the tone shows in the status
  // column alone.
  fields.toneOf = [core](const TillSummaryView& t) -> std::optional<KavroTone> {
    const KavroTone tone = tillStatus(*core, t).tone;
    if (tone == KavroTone::danger || tone == KavroTone::warning) return tone;
    return std::nullopt;
  };
  const QString reportTip = tr("till.report_title");
  // The loading id is captured at rebuild, so it is the rebuild after a change of reportLoadingId
  // that swaps this row's printer tile for the busy one and back.
  fields.trailingOf = [this, reportLoadingId, reportTip](QWidget*, const TillSummaryView& t) -> QWidget* {
    if (reportLoadingId == t.tillId()) return busyTile();
    auto* tile = new KavroGlyphTile(KavroGlyph::printer, [this, t] { openReport(t); }, KavroButtonSize::compact);
    tile->setObjectName(QStringLiteral("tills.report.") + t.tillId());
    tile->setTooltip(reportTip);
    return tile;
  };
  fields.detailOf = [](QWidget*, const TillSummaryView& t) -> QWidget* { return new TillOrders(t.tillId()); };
  // Reads the state at the moment of the tap. A till whose orders are held is not read again, even
  // when it has none, since an empty list is stored too. A failed read stores no orders, so the
  // next expansion tries again.
  fields.onExpansionChanged = [this](const TillSummaryView& t, bool expanded) {
    if (!expanded || ref_.read(tillHistoryProvider).ordersByTill.contains(t.tillId())) return;
    launch(ref_.notifier(tillHistoryProvider).loadTillOrders(t.tillId()), "past till orders");
  };
  fields.framed = true;
  fields.scrollable = true;
  table_->setFields(std::move(fields));
}

void TillsTable::openReport(const TillSummaryView& till) {
  // Taps on any row are dropped while a report is being fetched. fetchReport makes the same test,
  // but the own till's sheet below does not go through it.
  if (ref_.read(tillHistoryProvider).reportLoadingId) return;
  const std::optional<TillView> own = ref_.read(shellProvider).ownTill;
  // This device's open till: its current report, read by the sheet itself.
  if (till.open() && own && own->tillId() == till.tillId()) {
    launch(showTillReportSheet(this, {}), "own till report");
    return;
  }
  // The lambda captures nothing and takes all it needs as parameters. Parameters are copied into
  // the coroutine's frame, while captures would live in the lambda object, which is gone when
  // openReport returns and the fetch may still be waiting.
  auto run = [](TillsTable* self, AliveToken alive, TillSummaryView till) -> QCoro::Task<> {
    QCoro::Task<std::optional<TillReportView>> fetching =
        self->ref_.notifier(tillHistoryProvider).fetchReport(till.tillId());
    const std::optional<TillReportView> report = co_await std::move(fetching);
    // Without a report there is nothing to show, and a failure has had its toast from fetchReport.
    // The alive test must come before self is used again, since the table may have been closed
    // during the fetch.
    if (!report || !alive) co_return;
    QCoro::Task<> sheet = showTillReportSheet(self, {.report = std::make_shared<const TillReportView>(*report),
                                                     .closedTillId = till.tillId(),
                                                     .closed = false,
                                                     .till = till});
    co_await std::move(sheet);
  };
  launch(run(this, ref_.alive(), till), "past till report");
}

// ---- the page -----------------------------------------------------------------------------------------

TillHistoryScreen::TillHistoryScreen(QWidget* parent) : QWidget(parent), ref_(this, [this] { retitle(); }) {
  setObjectName(QStringLiteral("past-tills-page"));
  stretchedColumn(this, 0);
  // The page is put together here and not in the constructor, so tills_ and page_ stay null until
  // this callback has run.
  whenPlaced(this, [this] {
    const std::shared_ptr<KavroBridge> core = bridge(ref_);
    const QString branch = core->deviceConfig().branchName().value_or(QString()).trimmed();
    tills_ = new TillsTable;
    auto* body = new QWidget;
    auto* column = stretchedColumn(body, 0);
    column->setContentsMargins(0, 16, 0, 24);
    column->addWidget(tills_, 1);
    KavroPageOptions options{.contentWidth = KavroContentWidth::reading,
                             .frameBody = true,
                             .title = trKey(*core, QStringLiteral("tills.title"))};
    // The branch name was trimmed above, so a missing name and one made of spaces both leave the
    // page without a subtitle.
    if (!branch.isEmpty()) options.subtitle = branch;
    page_ = new KavroPageScaffold(body, options);
    layout()->addWidget(page_);
  });
}

// Can be called before the page exists, hence the null test; the page takes its first title from
// the options it is built with.
void TillHistoryScreen::retitle() {
  // After a language change: the title in the language now chosen.
  if (page_ != nullptr) page_->header()->setTitle(trKey(*bridge(ref_), QStringLiteral("tills.title")));
}

}  // namespace kavro
