/*
 * Draws the till tab: the drawer home while the shell has an own till, else the form that opens
 * one. TillScreen picks that face and builds the page anew only when the face, the tablet layout
 * or the manager flag changes; otherwise it just refreshes texts. The sections inside watch the
 * till state through their own WidgetRef and redraw themselves, first when they are placed. Pages
 * opened from here go through pushTillPage, so that the till is read again after them. Money
 * figures and the waste entry depend on core permissions, and a failed permission read counts as a
 * no.
 */
#include "feature_till/till_screen.h"

#include <QBoxLayout>
#include <QPointer>
#include <QResizeEvent>

#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/list_row.h"
#include "design_system/modal.h"
#include "design_system/page.h"
#include "design_system/refresh.h"
#include "design_system/responsive.h"
#include "design_system/skeleton.h"
#include "design_system/status.h"
#include "design_system/tab_stack.h"
#include "feature_till/cash_movements_screen.h"
#include "feature_till/cash_spot.h"
#include "feature_till/close_till_screen.h"
#include "feature_till/drawers_card.h"
#include "feature_till/manager_actions.h"
#include "feature_till/open_till_screen.h"
#include "feature_till/till_history_screen.h"
#include "feature_till/till_notices.h"
#include "feature_till/till_common.h"
#include "feature_till/till_controller.h"
#include "feature_till/till_pieces.h"
#include "feature_till/till_punch.h"
#include "feature_till/till_report_sheet.h"
#include "feature_till/till_state.h"
#include "feature_till/waste_screen.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/bidi_text.h"
#include "toolkit/empty_layout.h"
#include "toolkit/keyed_children.h"

namespace kavro {

namespace {

const QString kJoin = QStringLiteral(" \u00b7 ");

// A detail line breaks only at its separators.
QString term(QString line) {
  // Non-breaking spaces hold a label and its amount together, so "Cash sales 12.00" wraps as one
  // piece. The separator is joined on afterwards and keeps its ordinary spaces, which are the
  // places left to break at.
  return line.replace(QLatin1Char(' '), QChar(0x00A0));
}

QWidget* statSkeleton() {
  auto* bars = new QWidget;
  auto* column = stretchedColumn(bars, 12);
  column->addWidget(new SkeletonBlock(96, 12), 0, Qt::AlignLeading);
  column->addWidget(new SkeletonBlock(200, 30), 0, Qt::AlignLeading);
  column->addWidget(new SkeletonBlock(std::nullopt, 12));
  return new KavroCard(new SkeletonScope(bars));
}

// The spot check from the tab, then the tab read again.
void spotCheckFrom(QWidget* context, WidgetRef& ref) {
  launch(refreshTillAfter(ref.notifier(tillProvider), showCashSpot(context)), "till spot check");
}

}  // namespace

// The notifier is looked up from context before the page goes up, so reading the till again
// afterwards does not need context for it. This is no coroutine itself: context is used right here
// and the caller gets the task to launch or await.
QCoro::Task<> pushTillPage(QWidget* context, std::function<QWidget*()> builder) {
  const std::shared_ptr<detail::ContainerImpl> container = containerFor(context);
  TillNotifier& till = detail::readNotifier<TillNotifier>(*container, tillProvider.id);
  return refreshTillAfter(till, KavroPages::push<bool>(context, std::move(builder)));
}

void pushPastTills(QWidget* context) {
  launch(pushTillPage(context, [] { return new TillHistoryScreen(); }), "past tills page");
}

void pushWaste(QWidget* context) {
  launch(pushTillPage(context, [] { return new WasteScreen(); }), "waste page");
}

// ---- stat cards -------------------------------------------------------------------------------------

DrawerStatCards::DrawerStatCards(QWidget* parent) : QWidget(parent), ref_(this, [this] { rebuild(); }) {
  setObjectName(QStringLiteral("till.stat_cards"));
  auto* column = stretchedColumn(this, 0);
  cards_ = new QWidget;
  row_ = new QBoxLayout(QBoxLayout::LeftToRight, cards_);
  row_->setContentsMargins(0, 0, 0, 0);
  sales_ = new KavroStatCard(QString());
  sales_->setObjectName(QStringLiteral("till.sales_card"));
  sales_->setGlyph(KavroGlyph::receipt);
  cash_ = new KavroStatCard(QString());
  cash_->setObjectName(QStringLiteral("till.cash_card"));
  cash_->setGlyph(KavroGlyph::wallet);
  salesSkeleton_ = statSkeleton();
  cashSkeleton_ = statSkeleton();
  // Each card sits beside its own skeleton and rebuild shows exactly one of the two. A hidden
  // widget takes no room in a box layout, so with equal stretch the row is two even halves whether
  // a half is loaded or not.
  for (QWidget* w : {static_cast<QWidget*>(sales_), salesSkeleton_, static_cast<QWidget*>(cash_), cashSkeleton_})
    row_->addWidget(w, 1);
  column->addWidget(cards_);
  auto* spot = new KavroButton(QString(), [this] { spotCheckFrom(this, ref_); }, KavroButtonVariant::secondary);
  spot->setObjectName(QStringLiteral("till.hidden_spot_check"));
  spot->setGlyph(KavroGlyph::wallet);
  hidden_ = new FiguresHiddenPanel(QStringLiteral("till.this_shift"), spot);
  column->addWidget(hidden_);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

void DrawerStatCards::rebuild() {
  const auto [report, stats, queued] = ref_.select(tillProvider, [](const TillState& s) {
    return std::tuple(s.report, s.stats, s.queuedOrders);
  });
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const auto tr = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
  // Set before the early return below, since the panel's button is what shows when the figures are
  // hidden.
  static_cast<FiguresHiddenPanel*>(hidden_)->action()->setLabel(tr("spot.button"));
  // A read that fails gives false, so money is hidden unless the core says it may be seen.
  const bool figures = readOr(false, [&] { return core->tillFiguresVisible(); }, "till figures");
  hidden_->setVisible(!figures);
  cards_->setVisible(figures);
  if (!figures) return;
  const QString currency = shellCurrency(ref_.read(shellProvider));
  const bool phone = isPhone(this);
  // On a phone each detail has its own line; on a wider screen they run on, parted by the dot.
  const QString separator = phone ? QStringLiteral("\n") : kJoin;
  const auto money = [&](qint64 minor) { return core->formatMoney(minor, currency, false); };
  row_->setDirection(phone ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  row_->setSpacing(phone ? 12 : 16);
  // Side by side the two cards take the row's height, so their tops and bottoms line up whatever
  // their detail lines.
  for (QWidget* card : {static_cast<QWidget*>(sales_), static_cast<QWidget*>(cash_)})
    card->setSizePolicy(QSizePolicy::Preferred, phone ? QSizePolicy::Fixed : QSizePolicy::Preferred);

  // The sales card waits for the stats and the cash card for the report, each on its own, so one
  // can show figures while the other is still a skeleton.
  sales_->setVisible(stats.has_value());
  salesSkeleton_->setVisible(!stats);
  if (stats) {
    sales_->setLabel(tr("till.sales"));
    sales_->setAmount(stats->salesMinor(), currency);
    QStringList lines;
    // The stats can be there before the report; the card then shows its amount with an empty
    // caption, and the payment lines come with a later rebuild.
    if (report)
      for (const TillReportPaymentLine& p : report->payments())
        lines << term(core->paymentMethodLabel(p.method()) + QLatin1Char(' ') + money(p.totalMinor()));
    salesDetail_ = lines.join(separator);
    sales_->setCaption(salesDetail_);
    // The warning shows from one queued order up. With 3 queued, {count} in the translated text
    // becomes 3, wrapped as left-to-right so that it reads properly inside right-to-left text.
    if (queued >= 1) {
      sales_->setStatus(KavroStatus{trKey(*core, QStringLiteral("till.queued_count")).replace(QStringLiteral("{count}"), bidi::ltr(QString::number(queued))),
                                    KavroTone::warning, std::nullopt});
    } else {
      // The card outlives a rebuild, so a warning from an earlier one has to be taken off.
      sales_->setStatus(std::nullopt);
    }
  }
  cash_->setVisible(report.has_value());
  cashSkeleton_->setVisible(!report);
  if (report) {
    cash_->setLabel(tr("till.cash_in_till"));
    cash_->setAmount(report->expectedCashMinor(), currency);
    // The float and the cash sales are listed even at zero; paid in and paid out join them only
    // when above zero.
    QStringList lines{term(tr("till.opening_float") + QLatin1Char(' ') + money(report->openingFloatMinor())),
                      term(tr("till.cash_sales") + QLatin1Char(' ') + money(core->tillCashSalesMinor(*report)))};
    if (report->cashInMinor() > 0) lines << term(tr("till.paid_in") + QLatin1Char(' ') + money(report->cashInMinor()));
    // The amount is held as a positive number and shown as money leaving the till: 500 minor units
    // are formatted as -500.
    if (report->cashOutMinor() > 0) lines << term(tr("till.paid_out") + QLatin1Char(' ') + money(-report->cashOutMinor()));
    cashDetail_ = lines.join(separator);
    cash_->setCaption(cashDetail_);
    // The offline mark follows the report's own flag, so it speaks of the figures on the card and
    // not of the connection at this moment.
    if (!report->online()) cash_->setStatus(KavroStatus{tr("chrome.offline"), KavroTone::warning, std::nullopt});
    else cash_->setStatus(std::nullopt);
  }
}

// ---- links ------------------------------------------------------------------------------------------

TillLinks::TillLinks(TillLinkActions actions, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("till.links"));
  auto* column = stretchedColumn(this, 12);
  header_ = new KavroSectionHeader(QString());
  rows_ = new KeyedChildren(0);
  card_ = new KavroCard(rows_);
  card_->setFlush(true);
  column->addWidget(header_);
  column->addWidget(card_);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

// Gives each link as key=value, for example "cash.title=3", or "waste.title=" for a row without a
// value.
QStringList TillLinks::rowsShown() const {
  QStringList out;
  for (const QString& key : rows_->keys()) {
    // The hairlines live among the same children under "line." keys and are not list rows, so the
    // cast below must not reach them.
    if (key.startsWith(QLatin1String("line."))) continue;
    auto* row = static_cast<KavroListRow*>(rows_->childFor(key));
    out << key + QLatin1Char('=') + row->data().value.value_or(QString());
  }
  return out;
}

void TillLinks::setOnWaste(std::function<void()> onWaste) {
  // Two functions cannot be compared, so only having one or not counts as a change. The caller
  // passes a new but equal action on each of its rebuilds, and that alone must not redraw the
  // rows.
  const bool changed = bool(onWaste) != bool(actions_.onWaste);
  actions_.onWaste = std::move(onWaste);
  // Without a container the widget is not placed yet; the action is stored and the rebuild set up
  // in the constructor picks it up.
  if (changed && containerFor(this)) ref_.rebuildNow();
}

void TillLinks::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const auto tr = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
  const bool figures = readOr(false, [&] { return core->tillFiguresVisible(); }, "till figures");
  const int movements = ref_.select(tillProvider, [](const TillState& s) { return int(s.movements.size()); });
  std::optional<QString> orders;
  // The order count is one of the guarded figures: its row stays and can be tapped, but has no
  // value while figures are hidden or the stats are not in. The number of cash movements is shown
  // either way.
  if (figures) {
    const std::optional<TillStatsView> stats = ref_.select(tillProvider, [](const TillState& s) { return s.stats; });
    if (stats) orders = bidi::ltr(QString::number(stats->orderCount()));
  }
  header_->setLabel(tr("till.this_shift"));
  struct Link {
    const char* key;
    KavroGlyph glyph;
    std::optional<QString> value;
    std::function<void()> action;
  };
  QList<Link> shown{
      {"till.orders_this_shift", KavroGlyph::receipt, orders, actions_.onOpenOrders},
      {"cash.title", KavroGlyph::wallet, bidi::ltr(QString::number(movements)), actions_.onCashInOut},
  };
  // The waste row has no permission check of its own: having an action is what makes it appear.
  if (actions_.onWaste) shown << Link{"waste.title", KavroGlyph::trash, std::nullopt, actions_.onWaste};
  // The punch only while the core has it on.
  if (tillOrvelOn(*core))
    shown << Link{"staff.till_punch", KavroGlyph::clock, std::nullopt, [this] { launch(punchFrom(this), "till punch"); }};
  // These two come last whatever was added before them, so the list runs from four rows to six.
  shown << Link{"spot.button", KavroGlyph::wallet, std::nullopt, [this] { spotCheckFrom(this, ref_); }}
        << Link{"tills.title", KavroGlyph::clock, std::nullopt, actions_.onPastTills};
  QList<KeyedChild> children;
  for (int i = 0; i < shown.size(); ++i) {
    const Link& link = shown.at(i);
    // A line goes before each row but the first and is keyed by position: four links give line.1
    // to line.3. A link added in the middle thus needs just one more line at the end of the
    // numbering.
    if (i > 0) children << KeyedChild{QStringLiteral("line.") + QString::number(i), [] { return new KavroHairline(true); }};
    children << KeyedChild{QString::fromLatin1(link.key), [] { return new KavroListRow({}); }};
  }
  // The children are made blank and filled in the loop below, so new and kept rows get their
  // title, value and action the same way. The call has to come first, because childFor looks the
  // rows up by key.
  rows_->setChildren(children);
  for (const Link& link : shown) {
    auto* row = static_cast<KavroListRow*>(rows_->childFor(QString::fromLatin1(link.key)));
    row->setData({.title = tr(link.key), .glyph = link.glyph, .value = link.value, .onTap = link.action});
  }
}

// ---- branch tills -----------------------------------------------------------------------------------

BranchTills::BranchTills(QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), acts_(ref_, tillViewsOver(this)) {
  setObjectName(QStringLiteral("till.branch_tills"));
  auto* column = stretchedColumn(this, 12);
  header_ = new KavroSectionHeader(QString());
  rows_ = new QWidget;
  stretchedColumn(rows_, 0);
  card_ = new KavroCard(rows_);
  card_->setFlush(true);
  column->addWidget(header_);
  column->addWidget(card_);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

QStringList BranchTills::titles() const {
  QStringList out;
  for (KavroListRow* row : rows_->findChildren<KavroListRow*>(Qt::FindDirectChildrenOnly)) out << row->data().title;
  return out;
}

// A row counts as closable when it holds a button, as the force close button is the one put in a
// row here.
QStringList BranchTills::forceClosable() const {
  QStringList out;
  for (KavroListRow* row : rows_->findChildren<KavroListRow*>(Qt::FindDirectChildrenOnly))
    if (row->findChild<KavroButton*>()) out << row->data().title;
  return out;
}

void BranchTills::rebuild() {
  const auto [tills, canForce, closing] = ref_.select(tillProvider, [](const TillState& s) {
    return std::tuple(s.branchTills, s.canForceClose, s.forceClosingId);
  });
  // With no open till the whole section goes, header included. The rows are still emptied before
  // the return, so titles() then gives an empty list.
  setVisible(!tills.isEmpty());
  // Old rows must be gone before the new ones are added: titles() and forceClosable() look through
  // the direct children and would otherwise find both.
  emptyLayout(rows_->layout(), Emptying::deleteNow);
  if (tills.isEmpty()) return;
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const auto tr = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
  header_->setLabel(tr("till.branch_open_tills"));
  // Two passes put this device's till on top and keep the given order within each group: A, B
  // (this device), C becomes B, A, C.
  QList<BranchOpenTillView> ordered;
  for (const BranchOpenTillView& t : tills)
    if (t.thisDevice()) ordered << t;
  for (const BranchOpenTillView& t : tills)
    if (!t.thisDevice()) ordered << t;
  // Counts the tills as given, this device's own among them.
  auto* count = new KavroRoleText(bidi::ltr(QString::number(tills.size())), KavroType::num(), &KavroColors::textSecondary, 1);
  header_->setTrailing(count);
  bool first = true;
  for (const BranchOpenTillView& t : ordered) {
    if (!first) rows_->layout()->addWidget(new KavroHairline(true));
    first = false;
    QStringList parts;
    // The first part says where the till is: this device, else the device's name, else its code.
    // When neither is known it is left out and the line starts with the opening time. Names and
    // times are isolated so their writing direction does not disturb the rest.
    if (t.thisDevice()) parts << bidi::isolate(tr("till.this_device"));
    else if (t.deviceName() || t.deviceCode()) parts << bidi::isolate(t.deviceName().value_or(t.deviceCode().value_or(QString())));
    parts << tr("till.open_since") + QLatin1Char(' ') + bidi::isolate(core->formatStamp(t.openedAt()));
    KavroButton* force = nullptr;
    // Force closing is for tills on other devices; the own till has its close page for that.
    if (canForce && !t.thisDevice()) {
      // Copied out because the button outlives this loop, while t refers to an entry of the local
      // list.
      const QString id = t.tillId();
      const QString name = t.tellerName();
      force = new KavroButton(tr("till.force_close_elsewhere"), [this, id, name] {
        launch(acts_.forceClose(id, name), "branch force close");
      }, KavroButtonVariant::ghost);
      force->setButtonSize(KavroButtonSize::compact);
      force->setObjectName(QStringLiteral("till.force_close.") + id);
      // Just the button of the till being closed turns busy. As the rows are remade each time,
      // this has to come from the state.
      force->setBusy(closing == id);
    }
    auto* row = new KavroListRow({.title = t.tellerName(),
                                  .subtitle = parts.join(kJoin),
                                  .glyph = KavroGlyph::wallet,
                                  .trailing = force,
                                  .showChevron = false});
    row->setObjectName(QStringLiteral("till.branch.") + t.tillId());
    rows_->layout()->addWidget(row);
  }
}

// ---- the drawer home --------------------------------------------------------------------------------

DrawerHome::DrawerHome(std::function<void()> onOpenOrders, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }) {
  setObjectName(QStringLiteral("till.drawer_home"));
  column_ = stretchedColumn(this, 24);
  column_->setContentsMargins(0, 16, 0, 24);
  notice_ = new QWidget;
  stretchedColumn(notice_, 0);
  stats_ = new DrawerStatCards;
  // Used twice, by the cash link and by the ledger's "see all", so both open the same page and
  // read the till again after it.
  const auto cashInOut = [this] { launch(pushTillPage(this, [] { return new CashMovementsScreen(); }), "till cash page"); };
  links_ = new TillLinks({.onOpenOrders = std::move(onOpenOrders),
                          .onCashInOut = cashInOut,
                          .onPastTills = [this] { pushPastTills(this); }});
  ledger_ = new CashLedger({.titleKey = QStringLiteral("cash.title"), .limit = 4, .onSeeAll = cashInOut});
  linksAndLedger_ = new QWidget;
  pair_ = new QBoxLayout(QBoxLayout::TopToBottom, linksAndLedger_);
  pair_->setContentsMargins(0, 0, 0, 0);
  pair_->setSpacing(24);
  // Equal stretch gives the two the same width side by side, and the top alignment keeps the
  // shorter one from being drawn out to the height of the other.
  pair_->addWidget(links_, 1, Qt::AlignTop);
  pair_->addWidget(ledger_, 1, Qt::AlignTop);
  branch_ = new BranchTills;
  drawers_ = new DrawersCard([this] { pushPastTills(this); });
  close_ = new KavroButton(QString(), [this] {
    launch(pushTillPage(this, [] { return new CloseTillScreen(); }), "till close page");
  }, KavroButtonVariant::danger);
  close_->setObjectName(QStringLiteral("till.close_button"));
  close_->setGlyph(KavroGlyph::lock);
  for (QWidget* w : {static_cast<QWidget*>(new ManagerActionsBanner), notice_, static_cast<QWidget*>(stats_), linksAndLedger_, static_cast<QWidget*>(branch_),
                     static_cast<QWidget*>(drawers_), static_cast<QWidget*>(close_)})
    column_->addWidget(w);
  // Takes the spare height, so the sections stay together at the top of a tall window.
  column_->addStretch(1);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

void DrawerHome::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange();
}

// Depends on the width and not on the till, so it runs on each resize as well as at the end of a
// rebuild. A phone stacks the pair whatever besideFor says.
void DrawerHome::arrange() {
  const bool phone = isPhone(this);
  beside_ = !phone && besideFor(width());
  pair_->setDirection(beside_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  pair_->setSpacing(beside_ ? 16 : 24);
  // On a phone the close button ends the column; in the tablet layout TillScreen puts one in the
  // page header instead.
  close_->setVisible(phone);
}

void DrawerHome::rebuild() {
  const auto [notice, manager] =
      ref_.select(tillProvider, [](const TillState& s) { return std::pair(s.notice, s.isManager); });
  drawers_->setVisible(manager);
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const bool waste = readOr(false, [&] { return core->canRecordWaste(); }, "can record waste");
  // An empty function takes the waste row away, so a permission that goes is followed on the next
  // rebuild.
  links_->setOnWaste(waste ? std::function<void()>([this] { pushWaste(this); }) : nullptr);
  close_->setLabel(trKey(*core, QStringLiteral("till.close_title")));
  // The holder has at most one banner. It is looked up each time and updated in place, so a
  // changed bill count does not replace the widget.
  auto* banner = dynamic_cast<OpenBillsNoticeBanner*>(notice_->findChild<NoticeBanner*>());
  // A notice with no bills is treated like none at all, here and for the holder's visibility
  // below.
  if (notice && notice->billCount() > 0) {
    if (banner) banner->setNotice(*notice);
    else notice_->layout()->addWidget(new OpenBillsNoticeBanner(*notice));
  } else {
    // Deleting the widget also takes it out of the layout; with no banner there the pointer is
    // null and nothing happens.
    delete banner;
  }
  // An empty holder left visible would still get the column's spacing of 24 and leave a gap.
  notice_->setVisible(notice && notice->billCount() > 0);
  arrange();
}

// ---- the page ---------------------------------------------------------------------------------------

TillScreen::TillScreen(std::function<void()> onOpenOrders, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), onOpenOrders_(std::move(onOpenOrders)) {
  setObjectName(QStringLiteral("screen.till"));
  stretchedColumn(this, 0);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

void TillScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Only crossing the tablet boundary matters here, as that decides the header's buttons. Before
  // the first rebuild tablet_ is empty and a resize is ignored.
  if (tablet_ && *tablet_ != (layoutOf(this) == KavroLayout::tablet)) ref_.rebuildNow();
}

// Reports to the notifier that the tab is in view; hideEvent is the counterpart and the two must
// stay paired.
void TillScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ref_.notifier(tillProvider).viewShown();
}

void TillScreen::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  ref_.notifier(tillProvider).viewHidden();
}

// What stands below the opening form. It is built together with the page, so the waste permission
// is read at that time, and the caller passes the manager flag it builds the page for.
QWidget* TillScreen::openTillFooter(bool manager) {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  auto* footer = new QWidget;
  footer->setObjectName(QStringLiteral("till.footer"));
  auto* column = stretchedColumn(footer, 24);
  column->addWidget(new ManagerActionsBanner);
  if (readOr(false, [&] { return core->canRecordWaste(); }, "can record waste")) {
    // The tap uses the footer as its context, since the row lives inside it and goes with it.
    auto* row = new KavroListRow({.title = trKey(*core, QStringLiteral("waste.title")),
                                  .glyph = KavroGlyph::trash,
                                  .onTap = [footer] { pushWaste(footer); }});
    row->setObjectName(QStringLiteral("till.waste_card"));
    waste_ = row;
    auto* card = new KavroCard(row);
    card->setFlush(true);
    column->addWidget(card);
  }
  // A manager without a till still sees the branch's drawers.
  if (manager) column->addWidget(new DrawersCard([footer] { pushPastTills(footer); }));
  return footer;
}

// The header may hold other buttons too, so those of this screen are told apart by the start of
// their object name. Before the page exists the list is empty.
QList<QWidget*> TillScreen::headerActions() const {
  QList<QWidget*> out;
  if (!page_ || !page_->header()) return out;
  for (KavroButton* b : page_->header()->findChildren<KavroButton*>())
    if (b->objectName().startsWith(QLatin1String("till.header."))) out << b;
  return out;
}

void TillScreen::rebuild() {
  const std::optional<TillView> own = ref_.select(shellProvider, [](const ShellState& s) { return s.ownTill; });
  // The result is dropped on purpose: the call makes a change of the manager flag rebuild this
  // screen, and the value itself is read further down.
  ref_.select(tillProvider, [](const TillState& s) { return s.isManager; });
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const bool open = own.has_value();
  const bool tablet = layoutOf(this) == KavroLayout::tablet;
  const auto tr = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
  const bool manager = ref_.read(tillProvider).isManager;
  // The page is costly to lose: building it anew drops the scroll position and whatever was
  // entered in the form. So it is kept unless one of these three differs. On the first run tablet_
  // is empty, which differs from either value, and the page gets built.
  if (face_ != open || tablet_ != tablet || manager_ != manager) {
    face_ = open;
    tablet_ = tablet;
    manager_ = manager;
    // The body goes with the page, so the pointers into it are cleared at once, before the new
    // face sets one of them.
    delete page_;
    home_ = nullptr;
    openTill_ = nullptr;
    QWidget* body = nullptr;
    if (open) {
      home_ = new DrawerHome(onOpenOrders_);
      body = new KavroPullable(home_);
      static_cast<KavroPullable*>(body)->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
      body = openTill_ = new OpenTillScreen(openTillFooter(manager));
    }
    auto* refresh = new KavroRefresh(
        [this]() -> QCoro::Task<> {
          TillNotifier& till = ref_.notifier(tillProvider);
          // The inner function holds a local by reference. That works because this coroutine waits
          // for the whole pull, which keeps its frame and the local alive until then.
          co_await pullThenReread(ref_, [&till] { return till.refresh(); });
        },
        body, true);
    QList<QWidget*> actions;
    // Without an open till there is nothing to count or close, and other layouts have these
    // actions in the body, so the header gets them only here.
    if (open && tablet) {
      auto* spot = new KavroButton(tr("spot.button"), [this] { spotCheckFrom(this, ref_); },
                                   KavroButtonVariant::secondary);
      spot->setObjectName(QStringLiteral("till.header.spot_check"));
      spot->setButtonSize(KavroButtonSize::compact);
      spot->setGlyph(KavroGlyph::wallet);
      spot_ = spot;
      auto* close = new KavroButton(tr("till.close_title"), [this] {
        launch(pushTillPage(this, [] { return new CloseTillScreen(); }), "till close page");
      }, KavroButtonVariant::ink);
      close->setObjectName(QStringLiteral("till.header.close"));
      close->setButtonSize(KavroButtonSize::compact);
      close->setGlyph(KavroGlyph::lock);
      close_ = close;
      actions << spot << close;
    }
    // The drawer home uses the full width for its side-by-side cards, while the opening form is
    // held to the form width.
    page_ = new KavroPageScaffold(refresh, {.contentWidth = open ? KavroContentWidth::full : KavroContentWidth::form,
                                            .frameBody = true,
                                            .title = tr("till.title"),
                                            .actions = actions});
    layout()->addWidget(page_);
  }
  // What the page was built with is read again in the language now chosen.
  page_->header()->setTitle(tr("till.title"));
  // The buttons exist only with a till open on a tablet, so each is tested before its label is
  // set.
  if (spot_) spot_->setLabel(tr("spot.button"));
  if (close_) close_->setLabel(tr("till.close_title"));
  if (waste_) {
    // The data is copied, given the new title and put back, so the glyph and the tap action stay
    // as they were.
    KavroListRowData row = waste_->data();
    row.title = tr("waste.title");
    waste_->setData(std::move(row));
  }
  // Written on each rebuild and not just with a new page: if one open till is followed by another,
  // the face stays the same and the page is kept, but the teller and the opening time have
  // changed.
  if (own) {
    page_->header()->setSubtitle(bidi::isolate(own->tellerName()) + kJoin + tr("till.open_since") + QLatin1Char(' ') +
                                 bidi::isolate(core->formatStamp(own->openedAt())));
  } else {
    page_->header()->setSubtitle(QString());
  }
}

}  // namespace kavro
