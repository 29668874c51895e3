/*
 * Draws the till list as a card of rows; a row opens its till's report on a tap and prints it from
 * a tile. The card follows three fields of the till state and owns the rows, passing each its till
 * and loading flag through setTill. A row reaches the report through the two functions the card
 * gave it, and these ask the till notifier for it by till id. The print outcome lives in the row
 * and not in the shared state, so the card must reuse row objects when it rebuilds.
 */
#include "feature_till/drawers_card.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "app_core/core_access.h"
#include "app_core/printer_service.h"
#include "app_core/app_toast.h"
#include "app_core/receipt_printing.h"
#include "app_core/shell_state.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/list_row.h"
#include "design_system/skeleton.h"
#include "design_system/spinner.h"
#include "design_system/states.h"
#include "design_system/touch.h"
#include "feature_till/till_pieces.h"
#include "feature_till/till_report_sheet.h"
#include "feature_till/till_state.h"
#include "records/till_rules.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/bidi_text.h"
#include "toolkit/clock.h"
#include "toolkit/empty_layout.h"

namespace kavro {

KavroStatus tillStatus(KavroBridge& core, const TillSummaryView& till) {
  const till::RowStatus status = till::rowStatus(till);
  return KavroStatus{trKey(core, status.key), toneOf(status.tone), std::nullopt};
}

// ---- one drawer -------------------------------------------------------------------------------------

DrawerRow::DrawerRow(TillSummaryView till, Print print, std::function<void()> preview, QWidget* parent)
    : QWidget(parent),
      ref_(this, [this] { rebuild(); }),
      till_(std::move(till)),
      print_(std::move(print)),
      preview_(std::move(preview)),
      row_(new KavroListRow({})) {
  stretchedColumn(this, 0)->addWidget(row_);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

void DrawerRow::setTill(TillSummaryView till, bool loading) {
  till_ = std::move(till);
  loading_ = loading;
  // A row not yet placed just stores the values and draws them when whenPlaced fires; rebuilding
  // without a container would have no providers to read.
  if (containerFor(this)) ref_.rebuildNow();
}

std::optional<PrintState> DrawerRow::outcome() const {
  if (!outcome_) return std::nullopt;
  return outcome_->state;
}

void DrawerRow::print() {
  if (printing_ || loading_) return;
  printing_ = true;
  outcome_.reset();
  rebuild();
  // The lambda captures nothing and takes the row and token as parameters: a coroutine's frame
  // keeps its parameters, while captures would go with the lambda when print() returns.
  auto run = [](DrawerRow* self, AliveToken alive) -> QCoro::Task<> {
    QCoro::Task<std::optional<PrintResult>> printing = self->print_();
    const std::optional<PrintResult> answer = co_await std::move(printing);
    // The card may have deleted the row during the wait, for example when its till left the list,
    // so no member is touched before this test.
    if (!alive) co_return;
    self->printing_ = false;
    self->outcome_ = answer;
    // Two prints can end within two seconds: the first gets number 1 and the second, a second
    // later, number 2; a timer started for 1 then finds 2 and leaves the newer outcome alone.
    const quint64 mine = ++self->printNumber_;
    self->rebuild();
    if (!answer) co_return;
    // The outcome shows for two seconds, unless a newer print's took its place.
    self->outcomeTimer_ = clock().after(Millis{2000}, [self, alive, mine] {
      if (!alive || self->printNumber_ != mine) return;
      self->outcome_.reset();
      self->rebuild();
    });
  };
  launch(run(this, ref_.alive()), "drawer print");
}

void DrawerRow::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const QString currency = shellCurrency(ref_.watch(shellProvider));
  const auto tr = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
  const bool busy = loading_ || printing_;
  KavroStatus status = tillStatus(*core, till_);
  // The till's own status stands unless a print outcome replaces it; a successful print hides even
  // a warning status until its time is up.
  const std::optional<PrintState> outcome = this->outcome();
  if (outcome == PrintState::printed) status = {tr("receipt.printed"), KavroTone::success, std::nullopt};
  if (outcome == PrintState::noPrinter) status = {tr("receipt.no_printer"), KavroTone::warning, std::nullopt};
  if (outcome == PrintState::unconfirmed)
    status = {unconfirmedText(*core, outcome_->fault), KavroTone::warning, std::nullopt};
  if (outcome == PrintState::failed)
    status = {failedText(*core, QStringLiteral("receipt.print_failed"), outcome_->fault), KavroTone::danger, std::nullopt};
  std::optional<KavroTone> tone;
  if (status.tone == KavroTone::danger || status.tone == KavroTone::warning) tone = status.tone;
  QWidget* trailing = nullptr;
  if (busy) {
    trailing = busyTile();
  } else {
    auto* tile = new KavroGlyphTile(KavroGlyph::printer, [this] { print(); }, KavroButtonSize::compact);
    tile->setObjectName(QStringLiteral("drawer.print"));
    tile->setTooltip(tr("till.print_report"));
    trailing = tile;
  }
  // The tap is an empty function while busy, so no preview can start from this row over a running
  // print or read. The stamp is isolated to keep its own order inside right-to-left text.
  row_->setData({.variant = KavroListRowVariant::bill,
                 .title = till_.tellerName().value_or(QStringLiteral("\u2014")),
                 .subtitle = tr("till.opened_at") + QLatin1Char(' ') + bidi::isolate(core->formatStamp(till_.openedAt())),
                 .amount = till_.declaredMinor(),
                 .currency = currency,
                 .status = status,
                 .tone = tone,
                 .onTap = busy ? std::function<void()>() : preview_,
                 .trailing = trailing,
                 .showChevron = false});
}

// ---- the card ---------------------------------------------------------------------------------------

DrawersCard::DrawersCard(std::function<void()> onPastTills, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), onPastTills_(std::move(onPastTills)) {
  setObjectName(QStringLiteral("till.drawers"));
  auto* column = stretchedColumn(this, 12);
  header_ = new KavroSectionHeader(QString());
  auto* trailing = new QWidget;
  auto* end = new QHBoxLayout(trailing);
  end->setContentsMargins(0, 0, 0, 0);
  end->setSpacing(8);
  open_ = new KavroRoleText(QString(), KavroType::labelSm(), &KavroColors::textSecondary, 1);
  seeAll_ = new KavroButton(QString(), [this] {
    if (onPastTills_) onPastTills_();
  }, KavroButtonVariant::ghost);
  seeAll_->setButtonSize(KavroButtonSize::compact);
  seeAll_->setObjectName(QStringLiteral("drawers.see_all"));
  end->addWidget(open_);
  end->addWidget(seeAll_);
  header_->setTrailing(trailing);
  column->addWidget(header_);
  skeleton_ = new KavroCard(new SkeletonList(3));
  empty_ = new KavroCard(QList<QWidget*>{}, 0);
  empty_->setFixedHeight(140);
  list_ = new QWidget;
  stretchedColumn(list_, 0);
  card_ = new KavroCard(list_);
  card_->setFlush(true);
  for (QWidget* w : {skeleton_, empty_, static_cast<QWidget*>(card_)}) column->addWidget(w);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

// The list also holds hairlines and the note, which the cast drops. It is dynamic_cast because
// DrawerRow has no Q_OBJECT, which qobject_cast needs.
QList<DrawerRow*> DrawersCard::rows() const {
  QList<DrawerRow*> out;
  for (QWidget* w : list_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (auto* row = dynamic_cast<DrawerRow*>(w)) out << row;
  return out;
}

QString DrawersCard::openCountText() const {
  return open_->label().text();
}

QWidget* DrawersCard::shownBody() const {
  for (QWidget* w : {skeleton_, empty_, static_cast<QWidget*>(card_)})
    if (!w->isHidden()) return w;
  return nullptr;
}

void DrawersCard::rebuild() {
  const auto [drawers, loading, loadingId] = ref_.select(tillProvider, [](const TillState& s) {
    return std::tuple(s.drawers, s.loading, s.drawerReportLoadingId);
  });
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const auto tr = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
  header_->setLabel(tr("till.drawers"));
  int openCount = 0;
  for (const TillSummaryView& t : drawers) openCount += t.open() ? 1 : 0;
  open_->setText(trKey(*core, QStringLiteral("tills.open_count")).replace(QStringLiteral("{count}"), bidi::ltr(QString::number(openCount))));
  seeAll_->setLabel(tr("chrome.see_all"));
  // Eight drawers all fit and hide the button; a ninth shows it, provided the card was given
  // somewhere to go.
  seeAll_->setVisible(onPastTills_ && drawers.size() > kShown);
  header_->setTrailing(open_->parentWidget());  // placed again for its new width
  // The three conditions exclude one another, so exactly one body shows. A reread with three
  // drawers at hand keeps the card in place; the skeleton is for a read with nothing to show yet.
  skeleton_->setVisible(loading && drawers.isEmpty());
  empty_->setVisible(!loading && drawers.isEmpty());
  card_->setVisible(!drawers.isEmpty());
  // Built the first time it is needed and found by name afterwards, so later rebuilds add no
  // second one. isVisibleTo answers even before the card itself is on screen.
  if (empty_->isVisibleTo(this) && !empty_->findChild<QWidget*>(QStringLiteral("drawers.empty"))) {
    auto* empty = new EmptyState({.icon = QStringLiteral("tray"), .title = tr("tills.empty")});
    empty->setObjectName(QStringLiteral("drawers.empty"));
    static_cast<KavroCard*>(empty_)->addChild(empty);
  }
  // Rows are kept by till id, so a print's outcome survives a reread.
  QHash<QString, DrawerRow*> kept;
  for (DrawerRow* row : rows()) kept.insert(row->objectName(), row);
  // Takes everything out of the layout but deletes only what is no row, so hairlines and the note
  // are made afresh and the rows can be placed again in the new order.
  emptyLayout(list_->layout(), Emptying::deleteNow, [](QWidget* w) { return dynamic_cast<DrawerRow*>(w) != nullptr; });
  const qsizetype shown = std::min<qsizetype>(drawers.size(), kShown);
  for (qsizetype i = 0; i < shown; ++i) {
    const TillSummaryView& till = drawers.at(i);
    const QString name = QStringLiteral("drawer.") + till.tillId();
    if (i > 0) list_->layout()->addWidget(new KavroHairline(true));
    // take removes a reused row from kept. With rows a, b, c and new drawers a, c, d, the rows of
    // a and c are reused, d gets a new one and b stays behind in kept for deletion after the loop.
    DrawerRow* row = kept.take(name);
    if (!row) {
      const QString id = till.tillId();
      row = new DrawerRow(till, [this, id] { return printNow(id); }, [this, id] { preview(id); });
      row->setObjectName(name);
    }
    list_->layout()->addWidget(row);
    // Comes after addWidget, since setTill redraws at once only when the row has a container. It
    // also brings a reused row up to date.
    row->setTill(till, loadingId == till.tillId());
  }
  qDeleteAll(kept);
  if (shown > 0) {
    list_->layout()->addWidget(new KavroHairline(true));
    // The text draws over its whole box, so the inset is a margin around it.
    auto* note = new QWidget;
    auto* inset = stretchedColumn(note, 0);
    inset->setContentsMargins(20, 12, 20, 12);
    inset->addWidget(new KavroRoleText(tr("till.force_close_unavailable"), KavroType::bodySm(), &KavroColors::textSecondary));
    list_->layout()->addWidget(note);
  }
}

void DrawersCard::preview(const QString& tillId) {
  KavroHaptics::selection();
  auto run = [](DrawersCard* self, AliveToken alive, QString tillId) -> QCoro::Task<> {
    QCoro::Task<std::optional<TillReportView>> fetching = self->ref_.notifier(tillProvider).fetchDrawerReport(tillId);
    const std::optional<TillReportView> report = co_await std::move(fetching);
    // Without a report nothing opens here. The till is looked up again below, and one that has
    // left the list goes to the sheet as none.
    if (!report || !alive) co_return;
    // The drawer's row as it stands: whether the till is still open, and when it closed.
    std::optional<TillSummaryView> till;
    for (const TillSummaryView& t : self->ref_.read(tillProvider).drawers)
      if (t.tillId() == tillId) till = t;
    QCoro::Task<> sheet = showTillReportSheet(self, {.report = std::make_shared<const TillReportView>(*report),
                                                     .closedTillId = tillId,
                                                     .closed = false,
                                                     .till = till});
    co_await std::move(sheet);
  };
  launch(run(this, ref_.alive(), tillId), "drawer preview");
}

// The id comes by value so that it lasts through the waits. None means no report could be had:
// nothing is printed, no toast appears and the row returns to the till's status.
QCoro::Task<std::optional<PrintResult>> DrawersCard::printNow(QString tillId) {
  TillNotifier& till = ref_.notifier(tillProvider);
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  const std::shared_ptr<PrinterService> printer = ref_.read(printerServiceProvider);
  QCoro::Task<std::optional<TillReportView>> fetching = till.fetchDrawerReport(tillId);
  const std::optional<TillReportView> report = co_await std::move(fetching);
  if (!report) co_return std::nullopt;
  // The report alone, without its orders, within the print bound.
  TillReportPrint job{*report, false, std::nullopt, tillId, std::nullopt};
  AppToastNotifier& toasts = ref_.notifier(appToastProvider);
  // The toast depends on the toast notifier's life and not on the card's, so a result still
  // reaches a user who left the tab while it printed.
  const AliveToken toastsAlive = toasts.alive();
  QCoro::Task<PrintResult> printing = printTillReport(core, printer, std::move(job));
  const PrintResult result = co_await std::move(printing);
  if (toastsAlive) toastPrintOutcome(toasts, *core, result);
  co_return result;
}

}  // namespace kavro
