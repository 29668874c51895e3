/*
 * Builds the past-sales tab around one history state shared through historyProvider: a list
 * column, a panel for the selected sale beside it on wide tablets, and a separate page for that
 * sale elsewhere. Chips, scope switch, search text and row taps call the history notifier, and the
 * changed state comes back through each widget's ref_, whose rebuild() reads it again and updates
 * the widgets in place where it can. The constructors lay out mostly empty parts; labels, table
 * and panel arrive with the rebuild asked for through whenPlaced(). On a resize the screen decides
 * whether panel and list fit side by side and hands the answer to the list column, which then
 * either marks a tapped row or opens a page for it.
 */
#include "feature_history/order_history_screen.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>

#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "design_system/banners.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/field.h"
#include "design_system/page.h"
#include "design_system/refresh.h"
#include "design_system/responsive.h"
#include "design_system/segmented.h"
#include "design_system/states.h"
#include "design_system/tab_stack.h"
#include "feature_history/act_sheet_parts.h"
#include "feature_history/orders_table.h"
#include "feature_history/sale_panel.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/bidi_text.h"
#include "toolkit/empty_layout.h"

namespace kavro {

namespace {

const QString kDot = QStringLiteral(" · ");

// The key is used twice: as the translation key of the label and as the tail of the chip's object
// name.
struct FilterChip {
  const char* key;
  OrdersFilter filter;
};
// The order here is the order on screen. The constructor adds one chip per entry and rebuild()
// pairs chip i with entry i, so chips must not be added, dropped or sorted anywhere else.
const FilterChip kFilterChips[] = {{"history.type.all", OrdersFilter::all},
                                   {"history.type.dine_in", OrdersFilter::dineIn},
                                   {"history.type.takeaway", OrdersFilter::takeaway},
                                   {"history.type.online", OrdersFilter::online},
                                   {"history.voided", OrdersFilter::voided}};

// What the list column shows; an unrelated change (a sale's detail arriving) leaves it alone.
struct MasterFacts {
  OrdersScope scope = OrdersScope::thisTill;
  OrdersFilter filter = OrdersFilter::all;
  QString search;
  bool loading = false;
  bool loadingMore = false;
  std::optional<UiText> error;
  bool online = true;
  // Taken from the rows held before filtering, so the list can tell "nothing loaded" from "nothing
  // matches"; an empty `filtered` alone can't say which it is.
  bool noRows = true;
  QList<OrderSummaryView> filtered;
  int visibleLimit = 20;
  // Used as it stands in the whole-branch scope; for the own till rebuild() works out its own
  // answer from visibleLimit.
  bool hasMore = false;
  std::optional<OrderId> selectedId;
  // Compares every member, so a field the list reads has to be added here to count as a change.
  friend bool operator==(const MasterFacts&, const MasterFacts&) = default;
};

// What the page itself shows: its subtitle, the scope switch and the selected sale.
struct ScreenFacts {
  OrdersScope scope = OrdersScope::thisTill;
  bool loading = false;
  std::optional<TillStatsView> stats;
  qint64 serverTotal = 0;
  std::optional<OrderSummaryView> selected;
  friend bool operator==(const ScreenFacts&, const ScreenFacts&) = default;
};

// Filled by position, so the values must follow the member order of ScreenFacts.
ScreenFacts screenFacts(const HistoryState& s) {
  return ScreenFacts{s.scope, s.loading, s.stats, s.serverTotal, s.selected()};
}

// Also filled by position. Neighbours of the same type, such as loading and loadingMore, would
// still compile if swapped.
MasterFacts masterFacts(const HistoryState& s) {
  return MasterFacts{s.scope,      s.filter,   s.search,       s.loading, s.loadingMore, s.error,
                     s.online,     s.rows.isEmpty(), s.filtered, s.visibleLimit, s.hasMore, s.selectedId};
}

}  // namespace

// The fixed panel width and the 16 of row spacing come off first, and the list must keep at least
// 440. With 560 for the panel, a width of 1016 leaves exactly 440 and is wide, while 1015 leaves
// 439 and is not. A phone is never wide, whatever its width.
bool wideHistory(bool tablet, int availableWidth) {
  return tablet && availableWidth - kSalePanelWidth - 16 >= 440;
}

// Collects the parts that apply and joins them with the dot. The whole-branch scope returns early,
// so till figures never appear there; for the own till the full line is the shift label, the
// number of sales and the sales amount.
QString scopeLine(KavroBridge& core, const HistoryState& state, bool ownTill, bool figuresVisible,
                  const QString& currency) {
  const auto tr = [&](const char* key) { return trKey(core, QString::fromLatin1(key)); };
  QStringList parts;
  if (state.scope == OrdersScope::all) {
    parts << tr("order.all");
    // A total of zero leaves the count out, so the line is then just the scope's name. The number
    // is wrapped left to right to keep its place in Arabic text.
    if (state.serverTotal > 0)
      parts << tr("history.found_count").replace(QStringLiteral("{count}"), bidi::ltr(QString::number(state.serverTotal)));
    return parts.join(kDot);
  }
  // While a load is running the line falls through to the shift label instead of announcing that
  // there is no shift.
  if (!ownTill && !state.loading) return tr("history.no_shift");
  parts << tr("history.this_shift");
  // The note needs all three: an own till, no stats and hidden figures. Missing stats with visible
  // figures add nothing to the line.
  if (!state.stats && ownTill && !figuresVisible) parts << tr("spot.blind_count_note");
  if (state.stats) {
    parts << trCount(core, QStringLiteral("history.sales_count"), state.stats->orderCount());
    parts << core.formatMoney(state.stats->salesMinor(), currency, false);
  }
  return parts.join(kDot);
}

// ---- the list column ---------------------------------------------------------------------------

OrdersMaster::OrdersMaster(QWidget* parent) : QWidget(parent), ref_(this, [this] { rebuild(); }) {
  setObjectName(QStringLiteral("orders-master"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(12);
  auto* chipStrip = new QScrollArea(this);
  chipStrip->setFrameShape(QFrame::NoFrame);
  chipStrip->setWidgetResizable(true);
  chipStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chipStrip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* chips = new QWidget;
  chipsBox_ = chips;
  auto* row = new QHBoxLayout(chips);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  for (const FilterChip& f : kFilterChips) {
    // The label stays empty until rebuild() has the core to translate it. The filter is copied
    // into the callback, which outlives this loop.
    auto* chip = new KavroChip(QString(), [this, filter = f.filter] {
      ref_.notifier(historyProvider).setFilter(filter);
    });
    chip->setObjectName(QStringLiteral("history.filter.") + QString::fromLatin1(f.key));
    chips_ << chip;
    row->addWidget(chip);
  }
  row->addStretch();
  chipStrip->setWidget(chips);
  chipStrip->viewport()->setAutoFillBackground(false);
  // QScrollArea::setWidget() turns background filling on for the widget it is given, so this must
  // come after that call or the strip would paint its own background.
  chips->setAutoFillBackground(false);
  // Pinned to the height of the chip row, so the strip takes no more of the column than the chips
  // need and the rest goes to the table.
  chipStrip->setFixedHeight(chips->sizeHint().height());
  column_->addWidget(chipStrip);
  banner_ = new NoticeBanner(QString(), ChipTone::warning, this);
  banner_->setObjectName(QStringLiteral("history.banner"));
  banner_->hide();
  column_->addWidget(banner_);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

// wide_ is not a watched field, so a change has to ask for the rebuild itself. Without a container
// the flag is only stored, and the rebuild at placement reads it.
void OrdersMaster::setWide(bool wide) {
  if (wide_ == wide) return;
  wide_ = wide;
  if (containerFor(this)) ref_.rebuildNow();
}

// The selection must be set before the page is pushed: SaleScreen gets no sale as an argument and
// reads the selected one from the history state. On a wide layout the selection is enough, since
// the screen's own rebuild shows the panel.
void OrdersMaster::open(const OrderSummaryView& sale) {
  HistoryNotifier& history = ref_.notifier(historyProvider);
  history.select(sale);
  if (wide_) return;
  launch(KavroPages::push<bool>(this, [] { return new SaleScreen; }), "sale page");
}

// Works in four steps: chip labels, the rows to show, the table's state with its empty message,
// then the banner. The results go to the table in a single set of inputs.
void OrdersMaster::rebuild() {
  const MasterFacts f = ref_.select(historyProvider, masterFacts);
  const bool ownTill = ref_.select(shellProvider, [](const ShellState& s) { return s.ownTill.has_value(); });
  const QString currency = ref_.select(shellProvider, [](const ShellState& s) { return tabCurrency(s); });
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  KavroBridge& c = *core;
  const auto tr = [&](const char* key) { return trKey(c, QString::fromLatin1(key)); };
  HistoryNotifier* history = &ref_.notifier(historyProvider);
  // One action for the error state, the offline state and the error banner, so each retry runs the
  // same load.
  const auto reload = [this] { launch(ref_.notifier(historyProvider).load(), "order history"); };

  for (int i = 0; i < chips_.size(); ++i) {
    // Labels go in before the strip's minimum width is taken below, because that width follows
    // from them.
    chips_[i]->setLabel(tr(kFilterChips[i].key));
    chips_[i]->setSelected(kFilterChips[i].filter == f.filter);
  }
  // The strip scrolls sideways rather than squeezing its chips.
  chipsBox_->setMinimumWidth(chipsBox_->sizeHint().width());

  // The two scopes page differently. The whole branch shows every filtered row held and takes
  // "more" from the state; the own till cuts its list here. With 45 filtered rows and a limit of
  // 20, 20 are shown and more is true; with a limit of 60, mid() stops at the end, all 45 are
  // shown and more is false.
  QList<OrderSummaryView> visible = f.filtered;
  bool more = f.hasMore;
  if (f.scope == OrdersScope::thisTill) {
    more = f.visibleLimit < f.filtered.size();
    visible = f.filtered.mid(0, f.visibleLimit);
  }
  // Chosen by noRows: the first message is for a history without sales, the second for rows that
  // the search or filter hides.
  KavroEmptyContent empty = f.noRows ? KavroEmptyContent{tr("history.empty"), tr("history.empty_message"),
                                                          QStringLiteral("tray")}
                                     : KavroEmptyContent{tr("history.no_match"), std::nullopt,
                                                         QStringLiteral("line.3.horizontal.decrease.circle")};
  KavroTableState<OrderSummaryView> state;
  const KavroTableData<OrderSummaryView> data{visible, more, f.loadingMore, [history] { history->showMore(); }};
  // The order of these tests matters. Loading, error and offline take over the table only when no
  // rows are held, so a reload or a failure never blanks a list that already has something to
  // show.
  if (f.loading && f.noRows) {
    state = KavroTableLoading{6};
  } else if (f.error && f.noRows) {
    state = KavroTableError{f.error->of(c), tr("history.retry"), reload};
  } else if (f.scope == OrdersScope::all && !f.online && f.noRows) {
    // Offline without rows is an empty table with its own message and a retry, not an error state.
    state = KavroTableData<OrderSummaryView>{};
    empty = KavroEmptyContent{tr("history.offline_search"), std::nullopt, QStringLiteral("wifi.slash"),
                              tr("history.retry"), reload};
  } else if (f.scope == OrdersScope::all || ownTill) {
    state = data;
  } else {
    // Reached in the own till's scope without a till. Rows still held are not shown, and the
    // button offers the whole branch instead.
    state = KavroTableData<OrderSummaryView>{};
    empty = KavroEmptyContent{tr("history.no_shift"), std::nullopt, QStringLiteral("lock"), tr("order.all"),
                              [history] { history->setScope(OrdersScope::all); }};
  }

  // The banner covers the cases the table state leaves out: rows are on show but may be old. It
  // belongs to the whole-branch scope, and being offline wins over an error, since the second test
  // asks for online.
  if (f.scope == OrdersScope::all && !f.online && !f.noRows) {
    banner_->setTone(ChipTone::warning);
    banner_->setText(tr("history.offline_cached"));
    banner_->setIcon(QStringLiteral("wifi.slash"));
    // The banner is reused, so a reload action left from an earlier error has to be taken off.
    banner_->setAction(nullptr);
    banner_->show();
  } else if (f.scope == OrdersScope::all && f.online && f.error && !f.noRows) {
    banner_->setTone(ChipTone::danger);
    banner_->setText(f.error->of(c));
    banner_->setIcon(QStringLiteral("exclamationmark.triangle"));
    banner_->setAction(reload);
    banner_->show();
  } else {
    banner_->hide();
  }

  OrdersTableInputs in;
  in.currency = currency;
  in.state = std::move(state);
  in.empty = std::move(empty);
  in.onOpen = [this](const OrderSummaryView& sale) { open(sale); };
  // Rows the person's own search or filter moved take taps at once.
  in.query = QVariantList{int(f.scope), int(f.filter), f.search};
  // Only a wide layout marks the row; elsewhere a tap leads to the sale's own page.
  if (wide_) in.selectedId = f.selectedId;
  in.framed = true;
  in.fillHeight = true;
  // Beside the panel the list may be as narrow as 440, below the 600 at which the table would
  // stack its rows by itself. Passing false keeps the grid on a tablet; a phone leaves the choice
  // to the table.
  in.phoneLayout = isPhone(this) ? std::nullopt : std::optional<bool>(false);
  // The table is made on the first rebuild, as it needs the core. Later rebuilds only pass new
  // inputs, which keeps the widgets of rows that stay.
  if (!table_) {
    table_ = new OrdersTable(core, std::move(in), this);
    column_->addWidget(table_, 1);
  } else {
    table_->setInputs(std::move(in));
  }
  ++tableBuilds_;
}

// ---- the screen ----------------------------------------------------------------------------------

OrderHistoryScreen::OrderHistoryScreen(OrdersScope scope, QWidget* parent)
    : QWidget(parent), scope_(scope), ref_(this, [this] { rebuild(); }) {
  setObjectName(QStringLiteral("screen.orders"));
  search_ = new KavroTextController(QString(), this);
  searchField_ = new KavroField(search_, KavroFieldOptions{.kind = KavroFieldKind::search,
                                                            .glyph = KavroGlyph::search,
                                                            .onChanged = [this](const QString& text) {
                                                              ref_.notifier(historyProvider).setSearch(text);
                                                            }});
  searchField_->setObjectName(QStringLiteral("history.search"));
  // Starts without segments; rebuild() adds them once the labels can be translated.
  scopeSwitch_ = new KavroSegmented<OrdersScope>(
      {}, OrdersScope::thisTill,
      [this](const OrdersScope& chosen) { ref_.notifier(historyProvider).setScope(chosen); },
      KavroSegmentStyle::buttons, false);
  scopeSwitch_->setObjectName(QStringLiteral("history.scope"));
  // Has no layout yet: placeSearch() gives it a stacked or a side-by-side one and puts the field
  // and the switch into it.
  searchBar_ = new QWidget;

  auto* body = new QWidget;
  bodyRow_ = new QHBoxLayout(body);
  bodyRow_->setContentsMargins(0, 0, 0, 24);
  bodyRow_->setSpacing(16);
  master_ = new OrdersMaster;
  bodyRow_->addWidget(master_, 1);
  panelColumn_ = new QWidget;
  panelColumn_->setFixedWidth(kSalePanelWidth);
  (new QVBoxLayout(panelColumn_))->setContentsMargins(0, 0, 0, 0);
  panelColumn_->hide();
  bodyRow_->addWidget(panelColumn_);
  auto* refresh = new KavroRefresh(
      [this]() -> QCoro::Task<> {
        co_await pullThenReread(ref_, [this]() -> QCoro::Task<> { co_await ref_.notifier(historyProvider).load(); });
      },
      body, true);

  page_ = new KavroPageScaffold(refresh, {.contentWidth = KavroContentWidth::full, .title = QString(),
                                          .subtitle = QString(), .headerBottom = searchBar_});
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(page_);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

// phoneBar_ is empty before the first call and so equals neither true nor false, which makes that
// call always lay the bar out. Later calls do nothing until the answer changes.
void OrderHistoryScreen::placeSearch() {
  const bool phone = isPhone(this);
  if (phoneBar_ == phone) return;
  phoneBar_ = phone;
  // A QWidget takes no second layout while it has one, so the old one goes first. Deleting a
  // layout leaves its widgets alive, so field and switch keep their state.
  delete searchBar_->layout();
  QBoxLayout* bar = phone ? static_cast<QBoxLayout*>(new QVBoxLayout(searchBar_))
                          : static_cast<QBoxLayout*>(new QHBoxLayout(searchBar_));
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(12);
  bar->addWidget(searchField_, phone ? 0 : 1);
  // setFixedWidth() sets both the minimum and the maximum, so the phone branch has to undo both
  // before the switch can fill the row.
  if (!phone) scopeSwitch_->setFixedWidth(280);
  else scopeSwitch_->setMinimumWidth(0), scopeSwitch_->setMaximumWidth(QWIDGETSIZE_MAX);
  bar->addWidget(scopeSwitch_);
}

void OrderHistoryScreen::rebuild() {
  // Watches single fields: typing a search changes none of them.
  const ScreenFacts facts = ref_.select(historyProvider, screenFacts);
  const ShellState shell = ref_.watch(shellProvider);
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  KavroBridge& c = *core;
  const bool ownTill = shell.ownTill.has_value();
  // With true the blind-count note stays away; the flag affects nothing else in the subtitle.
  const bool figures = readOr(true, [&] { return c.tillFiguresVisible(); }, "till figures visible");
  // A partial state holding just the four fields scopeLine() reads. If it comes to read another,
  // that field must be added to ScreenFacts and copied here too.
  HistoryState state;
  state.scope = facts.scope;
  state.loading = facts.loading;
  state.stats = facts.stats;
  state.serverTotal = facts.serverTotal;
  page_->header()->setTitle(trKey(c, QStringLiteral("history.title")));
  page_->header()->setSubtitle(scopeLine(c, state, ownTill, figures, tabCurrency(shell)));
  searchField_->setHint(trKey(c, QStringLiteral("history.search_hint")));
  // Every field given: GCC 12 at -O3 may leave the glyph's default initializer unemitted here.
  const std::optional<KavroGlyph> noGlyph{};
  const QString thisTill = trKey(c, QStringLiteral("history.this_shift"));
  const QString all = trKey(c, QStringLiteral("order.all"));
  // The segments are set again only when a label differs, as on the first build or after a change
  // of language.
  if (scopeLabels_ != QStringList{thisTill, all}) {
    scopeLabels_ = {thisTill, all};
    scopeSwitch_->setItems(
        {{OrdersScope::thisTill, thisTill, QStringLiteral("history.scope.this_till"), QString(), noGlyph},
         {OrdersScope::all, all, QStringLiteral("history.scope.all"), QString(), noGlyph}});
  }
  scopeSwitch_->setValue(facts.scope);
  placeSearch();

  const std::optional<OrderSummaryView>& selected = facts.selected;
  // The panel is made once and then handed each new sale. Its callback clears the selection, and
  // the rebuild that follows takes the branch below.
  if (wide_ && selected) {
    if (!panel_) {
      panel_ = new SalePanel(*selected, [this] { ref_.notifier(historyProvider).clearSelection(); }, true);
      auto* card = new KavroCard(panel_);
      panelColumn_->layout()->addWidget(new KavroContentFrame(card, KavroContentWidth::full, false));
    } else {
      panel_->setSale(*selected);
    }
    panelColumn_->show();
  } else {
    panelColumn_->hide();
    if (panel_) {
      // Deletes the frame with the card and panel inside it, so panel_ must become null, or the
      // next selection would call setSale() on a deleted widget.
      emptyLayout(panelColumn_->layout(), Emptying::deleteNow);
      panel_ = nullptr;
    }
  }
}

// The side margins follow the gutter on every resize, while the rebuild is asked for only when the
// wide answer flips. The list column is told first, then this screen shows or removes the panel;
// the selection lives in the history state and survives the change.
void OrderHistoryScreen::arrange() {
  const int side = qRound(gutter(layoutOf(this)));
  bodyRow_->setContentsMargins(side, 0, side, 24);
  const bool wide = wideHistory(layoutOf(this) == KavroLayout::tablet, width());
  if (wide == wide_) return;
  wide_ = wide;
  master_->setWide(wide);
  if (containerFor(this)) ref_.rebuildNow();
}

// Paired with viewHidden() in hideEvent(). SaleScreen reports to the same notifier in the same
// way.
void OrderHistoryScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ref_.notifier(historyProvider).viewShown();
}

void OrderHistoryScreen::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  ref_.notifier(historyProvider).viewHidden();
}

void OrderHistoryScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange();
  // Catches a change between phone and tablet bar that left the wide answer alone. If arrange()
  // has already rebuilt, phoneBar_ matches and nothing more happens; before the first rebuild it
  // is empty and there is nothing to move.
  if (phoneBar_ && *phoneBar_ != isPhone(this) && containerFor(this)) ref_.rebuildNow();
}

// ---- the sale's page -------------------------------------------------------------------------------

SaleScreen::SaleScreen(QWidget* parent) : QWidget(parent), ref_(this, [this] { rebuild(); }) {
  setObjectName(QStringLiteral("screen.sale"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

void SaleScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ref_.notifier(historyProvider).viewShown();
}

void SaleScreen::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  ref_.notifier(historyProvider).viewHidden();
}

// Replaces the whole page only when the selected id changes. New data for the same sale goes into
// the existing panel.
void SaleScreen::rebuild() {
  const std::optional<OrderSummaryView> selected =
      ref_.select(historyProvider, [](const HistoryState& s) { return s.selected(); });
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const std::optional<OrderId> id = selected ? std::optional(selected->id()) : std::nullopt;
  // built_ is needed because a first build without a selection compares two empty ids, which are
  // equal; without it the empty page would never be made.
  if (built_ && id == shownId_) {
    if (panel_ && selected) panel_->setSale(*selected);
    return;
  }
  built_ = true;
  shownId_ = id;
  // Takes the old panel down with its page, hence the null below. On the first build shown_ is
  // null and the delete does nothing.
  delete shown_;
  panel_ = nullptr;
  if (!selected) {
    auto* empty = new EmptyState(EmptyStateOptions{.icon = QStringLiteral("receipt"),
                                                   .title = trKey(*core, QStringLiteral("history.select_prompt")),
                                                   .animationSize = 140});
    shown_ = new KavroPageScaffold(empty, {.contentWidth = KavroContentWidth::full,
                                           .title = trKey(*core, QStringLiteral("history.title"))});
  } else {
    // Unlike the side panel, this one gets no callback for clearing the selection.
    panel_ = new SalePanel(*selected, nullptr, false);
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 16);
    column->addWidget(new KavroCard(panel_), 1);
    shown_ = new KavroPageScaffold(holder, {.contentWidth = KavroContentWidth::form, .frameBody = true,
                                            .title = saleTitle(*core, *selected)});
  }
  layout()->addWidget(shown_);
}

}  // namespace kavro
