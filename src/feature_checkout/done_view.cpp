/*
 * Presents the outcome of a charge as a floating card or a full page, with the sale's reference,
 * money, notices, print status and follow-up buttons. DoneSale holds the state and the actions;
 * DoneCard and DonePage arrange the widgets and refill them from that state in rebuild(). Work
 * starts with the first show inside a provider container, which draws the view and then starts the
 * closing countdown, the wait for the print and, for a queued sale, the watch for its sync. Each
 * coroutine takes an alive token before it suspends and tests it before it touches the view again.
 * The view's buttons and its countdown all leave through finish(), which passes on the first
 * result and drops later ones.
 */
#include "feature_checkout/done_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

#include "app_core/core_access.h"
#include "app_core/printer_service.h"
#include "app_core/app_toast.h"
#include "app_core/receipt_printing.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/kavro_error_message.h"
#include "core_bridge/uitext.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/clipped_text.h"
#include "design_system/icons.h"
#include "design_system/modal.h"
#include "design_system/money.h"
#include "design_system/panel.h"
#include "design_system/responsive.h"
#include "design_system/sheet.h"
#include "design_system/status_marks.h"
#include "design_system/theme.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/tokens/motion.h"
#include "design_system/top_card.h"
#include "design_system/touch.h"
#include "feature_checkout/after_charge.h"
#include "feature_checkout/loyalty_award.h"
#include "records/checkout_rules.h"
#include "app_core/ticks.h"
#include "toolkit/async.h"
#include "toolkit/elided_text.h"
#include "toolkit/flow_layout.h"
#include "toolkit/tap_guard.h"
#include "toolkit/bidi_text.h"

namespace kavro {

namespace {

constexpr qreal kCardRadius = 16;
const QString kDot = QStringLiteral(" · ");

// The look keeps a pointer to `style`, not a copy, so the style must outlive the look. moneyAt18()
// meets this with a function-local static.
MoneyLook moneyLook(const KavroTextStyle& style, qint64 amount = 0, const QString& currency = {},
                    std::optional<QColor> color = std::nullopt) {
  MoneyLook look;
  look.amount = amount;
  look.currency = currency;
  look.style = &style;
  look.color = color;
  return look;
}

// A single-line label in a role colour, as wide as its text.
KavroRoleText* lineText(const KavroTextStyle& style, QColor KavroColors::*role, QWidget* parent) {
  auto* label = new KavroRoleText(QString(), style, role, 1, parent);
  label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  return label;
}

// Compares against the parent rather than the screen: isVisible() is false while an ancestor is
// hidden, so it could not tell a part that is switched off from one whose view is not on screen
// yet.
void setShown(QWidget* widget, bool shown) {
  if (widget->isVisibleTo(widget->parentWidget()) != shown) widget->setVisible(shown);
}

}  // namespace

QString toString(DoneCardResult result) {
  return result == DoneCardResult::cleared ? QStringLiteral("DoneCardResult.cleared")
                                           : QStringLiteral("DoneCardResult.notYet");
}

// Picks the reference by what is known, in order: the receipt's name, then for a queued sale a
// short receipt id or the bill's reference, then the charge number. A number of 1001 gives
// "#1001"; with nothing known the result is empty.
QString doneSaleRef(const ChargeOutcome& outcome, const std::optional<ReceiptView>& receipt, bool queued) {
  // A receipt settles the matter even when it has no name: the result is then empty and the number
  // is not tried.
  if (receipt) return checkout::saleName(*receipt, outcome.target.cart() != nullptr).value_or(QString());
  if (queued) {
    // The first eight characters stand for the whole id, so "3f9a12c4-77d0" reads "#3f9a12c4"; a
    // shorter id is used whole.
    if (outcome.receiptId && !outcome.receiptId->isEmpty()) return QLatin1Char('#') + outcome.receiptId->wire().left(8);
    // A bill stored offline has no receipt yet: it goes by the bill's own reference, as its screens name it.
    if (const BillChargeTarget* bill = outcome.target.bill(); bill && bill->ticket.ref() && !bill->ticket.ref()->isEmpty())
      return *bill->ticket.ref();
  }
  if (outcome.number) return QLatin1Char('#') + QString::number(*outcome.number);
  return QString();
}

// --- the print status row -----------------------------------------------------------------------------

PrintStatusRow::PrintStatusRow(QWidget* parent) : PaintedControl(parent) {
  setObjectName(QStringLiteral("done.print-status"));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  new TactileScale(this, false, 0.97);
  // Stays out of the layout until setStatus() decides that there is something to show.
  hide();
}

// Sets text, tap action and visibility together from one print result, so that the three cannot
// disagree. A sale without a receipt hides the row whatever the print state, and so does the idle
// state.
void PrintStatusRow::setStatus(PrintResult result, bool hasReceipt, KavroBridge& core,
                               std::function<void()> onPrinterSettings) {
  const PrintState state = result.state;
  state_ = state;
  const bool shown = hasReceipt && state != PrintState::idle;
  switch (state) {
    case PrintState::printing: text_ = trKey(core, QStringLiteral("receipt.printing")); break;
    case PrintState::printed: text_ = trKey(core, QStringLiteral("charge.printed")); break;
    case PrintState::failed: text_ = failedText(core, QStringLiteral("receipt.print_failed"), result.fault); break;
    case PrintState::noPrinter: text_ = trKey(core, QStringLiteral("charge.not_printed")); break;
    case PrintState::unconfirmed: text_ = unconfirmedText(core, result.fault); break;
    case PrintState::idle: text_.clear(); break;
  }
  // Kept only while a missing printer is on show. Whether onSettings_ is set then decides the tap,
  // the cursor, the chevron and the extra width, so a caller that passes no callback gets a plain
  // status text.
  onSettings_ = shown && state == PrintState::noPrinter ? std::move(onPrinterSettings) : std::function<void()>();
  setOnTap(onSettings_ ? impactThen(onSettings_) : std::function<void()>());
  setCursor(onSettings_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setAccessibleName(text_);
  setVisible(shown);
  // The text and the chevron both change sizeHint(), so the layout has to ask for it again.
  updateGeometry();
  update();
}

QSize PrintStatusRow::sizeHint() const {
  const QFontMetricsF metrics(styleWith(KavroType::bodySm(), {.weight = QFont::Bold}).font);
  // Must match the offsets in paintContent(): an 18 px icon, a 6 px gap, the text, then a 4 px gap
  // and a 16 px chevron when the row can be tapped. A text 100.4 px wide asks for 125 px, or 145
  // px with the chevron; rounding down would elide it.
  const qreal width = 18 + 6 + metrics.horizontalAdvance(text_) + (onSettings_ ? 4 + 16 : 0);
  return QSize(int(std::ceil(width)), 24);
}

// Leaves 24 px for text, so a narrow layout may squeeze the row and paintContent() elides what
// does not fit.
QSize PrintStatusRow::minimumSizeHint() const { return QSize(18 + 6 + 24, 24); }

void PrintStatusRow::paintContent(QPainter& p) {
  const KavroColors& colors = KavroColors::of(this);
  QColor tone = colors.textSecondary;
  QString icon = QStringLiteral("printer");
  if (state_ == PrintState::printed) tone = colors.success;
  if (state_ == PrintState::noPrinter) tone = colors.warning;
  if (state_ == PrintState::unconfirmed) {
    tone = colors.warning;
    icon = QStringLiteral("exclamationmark.triangle");
  }
  if (state_ == PrintState::failed) {
    tone = colors.danger;
    icon = QStringLiteral("exclamationmark.triangle");
  }
  p.setRenderHint(QPainter::Antialiasing);
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const qreal w = width();
  const qreal h = height();
  // Takes positions as measured from the leading edge and mirrors them for right-to-left. In a row
  // 200 px wide the icon at 0 with width 18 lands at x = 182, and a 100 px text at 24 lands at 76.
  const auto place = [&](qreal x, qreal width) { return rtl ? w - x - width : x; };
  paintIconFor(this, p, QRectF(place(0, 18), (h - 18) / 2, 18, 18), icon, tone);
  const qreal chevron = onSettings_ ? 20 : 0;
  // What is left for the text after the icon, its gap and the chevron: 200 px gives 156 with a
  // chevron and 176 without. The floor of 0 covers a row narrower than those fixed parts.
  const qreal room = std::max<qreal>(0, w - 24 - chevron);
  const KavroTextStyle style = styleWith(KavroType::bodySm(), {.weight = QFont::Bold});
  p.setFont(style.font);
  p.setPen(tone);
  const QString shown = elidedText(QFontMetricsF(style.font), text_, room, layoutDirection());
  // Uses the width of the elided text, not the whole room, so that the chevron follows right after
  // the words instead of sitting at the far edge.
  const qreal textWidth = std::min(room, QFontMetricsF(style.font).horizontalAdvance(shown));
  // The extra pixel gives slack for rounding between the measured advance and the drawn glyphs.
  p.drawText(QRectF(place(24, textWidth), 0, textWidth + 1, h), Qt::AlignVCenter | Qt::AlignLeading, shown);
  if (onSettings_) {
    // place() mirrors only the position, so the chevron's direction has to be chosen here as well.
    paintIconFor(this, p, QRectF(place(24 + textWidth + 4, 16), (h - 16) / 2, 16, 16),
                 rtl ? QStringLiteral("chevron.backward") : QStringLiteral("chevron.forward"), tone);
  }
}

// --- the shared behaviour -----------------------------------------------------------------------------

DoneSale::DoneSale(ChargeOutcome outcome, Finish onFinish, std::function<void()> onPrinterSettings, QWidget* parent)
    : QWidget(parent),
      ref_(this, [this] {
        // The ref can ask for a rebuild before the view has opened. rebuild() works on widgets
        // that the subclass constructors create and needs the core, so nothing is drawn until
        // showEvent() has set opened_.
        if (opened_) rebuild();
      }),
      outcome_(std::move(outcome)),
      onFinish_(std::move(onFinish)),
      onPrinterSettings_(std::move(onPrinterSettings)),
      print_(outcome_.printState),
      queued_(outcome_.queued),
      receipt_(outcome_.receipt),
      staffNotice_(receipt_ ? receipt_->staffNotice() : std::nullopt) {
  // Any touch on the view keeps it open: the teller is reading or about to act.
  touches_ = PointerWatch([this](const QPointF&, QWidget* target) {
    // A touch elsewhere, or one with no widget under it, leaves the countdown running.
    if (target && (target == this || isAncestorOf(target))) holdOpen();
  });
}

DoneSale::~DoneSale() {
  // Both the sync listener and the countdown capture `this`, so they are stopped before the
  // members go.
  syncSub_.close();
  holdOpen();
}

std::shared_ptr<KavroBridge> DoneSale::core() { return bridge(ref_); }

// Points need something to be booked on, an order or a receipt, and the loyalty flag of the
// charge.
bool DoneSale::offersPoints() const { return (outcome_.orderId || outcome_.receiptId) && outcome_.loyaltyOn; }

void DoneSale::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Opens once: later shows, such as after a hide, change nothing. Without a provider container
  // opened_ stays false, so a later show under one can still open the view.
  if (opened_ || !containerFor(this)) return;
  // Set before rebuildNow(), because the ref's callback skips rebuild() while this is false.
  opened_ = true;
  ref_.rebuildNow();
  // Comes after the first rebuild, so the work started here finds the widgets already filled.
  open();
}

void DoneSale::open() {
  armDismiss();
  // Present when the charge handed over a print whose end is still to be awaited; otherwise
  // printState alone says how the print stands.
  if (outcome_.printResult) launch(awaitPrint(*outcome_.printResult), "done view print");
  if (queued_) {
    // Each sync tick may mean that the queued sale has reached the server. checkSynced() closes
    // this subscription once the sale is no longer queued.
    syncSub_ = ProviderContainer::subscribe(containerFor(this), syncTickProvider.id,
                                            detail::typedListener<qint64>([this](qint64) {
                                              launch(checkSynced(), "done view sync check");
                                            }),
                                            false);
  }
}

void DoneSale::holdOpen() { dismiss_.cancel(); }

void DoneSale::armDismiss() {
  // Drops the running countdown first, so at most one is pending. When the test below returns
  // early, this also means that the view stays open until someone acts.
  holdOpen();
  // The view does not close by itself while a table waits for an answer or while the receipt did
  // not surely come out. Idle, printing and printed sales without a table do count down.
  if (outcome_.tableId || print_.state == PrintState::failed || print_.state == PrintState::noPrinter ||
      print_.state == PrintState::unconfirmed)
    return;
  dismiss_ = clock().after(kCloseAfter, [this] {
    // Closing by itself: a tap already on its way to "New sale" must not reach what lies beneath.
    tap_guard::changedBySelf(this, MotionSpec::standard + tap_guard::kSettle);
    finish(DoneCardResult::notYet);
  });
}

// Waits for the print that the charge started and moves its result into the status row.
QCoro::Task<> DoneSale::awaitPrint(Future<PrintResult> printing) {
  const AliveToken alive = ref_.alive();
  const PrintResult result = co_await printing;
  // The result counts only while the row still says printing, so a late one cannot overwrite
  // another state.
  if (!alive || print_.state != PrintState::printing) co_return;
  print_ = result;
  // print_ is already updated, because armDismiss() reads it: a good print restarts the full
  // countdown, a failed one stops it. If a touch has ended the countdown, it is not started again.
  if (isCounting()) armDismiss();
  rebuild();
}

// Reads the queued sale's receipt again and, once the core no longer reports it as queued, swaps
// the view over to the real receipt.
QCoro::Task<> DoneSale::checkSynced() {
  // Ticks can come faster than the core answers; syncing_ keeps a second read from starting beside
  // the first. Without a receipt id there is nothing to look up.
  if (!queued_ || syncing_ || !outcome_.receiptId) co_return;
  const AliveToken alive = ref_.alive();
  syncing_ = true;
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  std::optional<ReceiptView> fresh;
  try {
    // Silent when the core cannot tell: the next tick tries again.
    QCoro::Task<std::optional<ReceiptView>> reading = readOrderReceipt(core, *outcome_.receiptId);
    fresh = co_await std::move(reading);
  } catch (...) {
    // Without this reset a single failed read would block the checks on later ticks. The error
    // then goes on to the launcher.
    if (alive) syncing_ = false;
    throw;
  }
  if (!alive) co_return;
  syncing_ = false;
  // No receipt yet, or still queued: the subscription stays and the next tick asks again.
  if (!fresh || fresh->queued()) co_return;
  queued_ = false;
  // An earlier notice survives a fresh receipt that has none. This has to come before the move
  // below, which empties `fresh`.
  if (fresh->staffNotice()) staffNotice_ = fresh->staffNotice();
  receipt_ = std::move(fresh);
  syncSub_.close();
  // The view has just changed under the reader, so a countdown still running starts over with its
  // full time.
  if (isCounting()) armDismiss();
  rebuild();
}

// Prints the receipt again, directly or after a question, depending on how the last print ended.
void DoneSale::reprint() {
  // One print and one question at a time: asking_ covers the span in which the confirm dialog is
  // open and print_ still says unconfirmed.
  if (!receipt_ || print_.state == PrintState::printing || asking_) return;
  if (print_.state == PrintState::unconfirmed) {
    // The receipt may be on the printer already: a second copy only once the person has checked.
    launch(askThenReprint(), "done view reprint check");
    return;
  }
  // Set before the launch, so a second tap is refused and rebuild() disables the button at once.
  print_ = PrintState::printing;
  rebuild();
  launch(runReprint(), "done view reprint");
}

QCoro::Task<> DoneSale::askThenReprint() {
  const AliveToken alive = ref_.alive();
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  const auto tr = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
  asking_ = true;
  QCoro::Task<bool> asked = showKavroConfirm(this, tr("common.cancel"), tr("printing.reprint_again"),
                                             tr("printing.reprint_check_title"), tr("printing.reprint_check_body"));
  const bool again = co_await std::move(asked);
  if (!alive) co_return;
  asking_ = false;
  // The view may have changed while the dialog was open, so the conditions of reprint() are tested
  // again. A "no" leaves the state unconfirmed, and the next tap asks again.
  if (!again || !receipt_ || print_.state == PrintState::printing) co_return;
  print_ = PrintState::printing;
  rebuild();
  co_await runReprint();
}

// Expects a receipt and print_ already set to printing; both callers see to that.
QCoro::Task<> DoneSale::runReprint() {
  const AliveToken alive = ref_.alive();
  // The core, the printer and the toasts are fetched before the wait, because ref_ belongs to the
  // view and may be gone afterwards.
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  const std::shared_ptr<PrinterService> printer = ref_.read(printerServiceProvider);
  AppToastNotifier& toasts = ref_.notifier(appToastProvider);
  // The toasts have a life of their own, so they get a token apart from the view's: the view can
  // be closed while they still work.
  const AliveToken toastsAlive = toasts.alive();
  QCoro::Task<PrintResult> printing = printReceiptView(core, printer, *receipt_, false);
  const PrintResult result = co_await std::move(printing);
  // The card may have closed itself meanwhile: the toast still tells how the reprint ended.
  if (toastsAlive) toastPrintOutcome(toasts, *core, result);
  if (!alive) co_return;
  // Leads to a rebuild only; unlike the first print, a reprint does not restart the countdown.
  print_ = result;
  rebuild();
}

void DoneSale::addPoints() {
  if (!offersPoints()) return;
  const ChargeOutcome& o = outcome_;
  // Only one id is handed on: the order's when there is one, the receipt's otherwise.
  const std::optional<OrderId> receiptId = o.orderId ? std::nullopt : o.receiptId;
  // Captures copies of the values and not `this`, so the builder does not depend on the view.
  SheetBuilder build = [paidAt = o.paidAt, orderId = o.orderId, receiptId, memberId = o.memberId] {
    return new LoyaltyAwardSheet(paidAt, orderId, receiptId, memberId);
  };
  launch(showKavroSheet<bool>(this, std::move(build), SheetOptions{.size = SheetSize::hug, .maxWidth = 540}),
         "done view add points");
}

// Starts clearing the sale's table. Does nothing for a sale without a table or while an earlier
// request is still running.
void DoneSale::clear() {
  if (clearing_ || !outcome_.tableId) return;
  // Set before the rebuild, which disables the button; dropping the old error in the same step
  // takes its banner away during the new try.
  clearing_ = true;
  clearError_.reset();
  rebuild();
  launch(runClear(*outcome_.tableId), "done view clear table");
}

// Takes the id by value, since a coroutine's reference parameter could dangle after the first
// suspension.
QCoro::Task<> DoneSale::runClear(TableId tableId) {
  const AliveToken alive = ref_.alive();
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  QCoro::Task<std::optional<QString>> clearing = clearChargedTable(core, ref_.read(afterChargeStepsProvider), tableId);
  const std::optional<QString> refused = co_await std::move(clearing);
  if (!alive) co_return;
  // A returned text is the reason for the refusal. The view stays open, shows it in the banner and
  // enables the button for another try.
  if (refused) {
    clearing_ = false;
    clearError_ = refused;
    rebuild();
    co_return;
  }
  KavroHaptics::impact();
  // clearing_ stays set on success, so the button cannot start a second request while the view
  // closes.
  finish(DoneCardResult::cleared);
}

void DoneSale::finish(DoneCardResult result) {
  if (finished_) return;
  // Set before anything is called, so a second tap, or a call that comes back from onFinish_, ends
  // at the test above.
  finished_ = true;
  holdOpen();
  if (onFinish_) {
    onFinish_(result);
  } else {
    // Without a callback the view closes the sheet it sits in. The result must be a DoneCardResult
    // inside the std::any, the type that the functions opening the view ask for.
    KavroSheet::close(this, std::any(result));
  }
}

// --- the facts both layouts show ---------------------------------------------------------------------

class DoneFacts : public QWidget {
 public:
  // Builds the widgets for one of the two layouts, once. Texts start empty; show() fills them and
  // switches parts on and off, so a change of language or state needs no new layout.
  DoneFacts(bool page, QWidget* parent) : QWidget(parent), page_(page) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(page ? 20 : 14);
    // A fixed box holds the mark's place, so swapping the mark does not shift the text. Its side,
    // 64 or 40, has to match the one used in show().
    markBox_ = new QWidget(this);
    markBox_->setFixedSize(page ? 64 : 40, page ? 64 : 40);
    new QHBoxLayout(markBox_);
    markBox_->layout()->setContentsMargins(0, 0, 0, 0);
    row->addWidget(markBox_, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(page ? 8 : 4);
    row->addLayout(column, 1);

    headline_ = new QWidget(this);
    headline_->setObjectName(QStringLiteral("done-headline"));
    // The headline is several widgets in a flow, so a long one wraps between its pieces. Aligned
    // baselines make the different text sizes read as one line.
    auto* head = new FlowLayout(0, 2, headline_);
    head->setAlignBaselines(true);
    lead_ = lineText(page ? KavroType::h2() : KavroType::h3(), &KavroColors::text, headline_);
    head->addWidget(lead_);
    ref_ = lineText(page ? KavroType::moneyLg() : KavroType::numLg(), &KavroColors::text, headline_);
    ref_->setObjectName(QStringLiteral("done.ref"));
    // A reference reads left to right in every language.
    ref_->setLayoutDirection(Qt::LeftToRight);
    head->addWidget(ref_);
    if (!page) {
      dot_ = lineText(KavroType::h3(), &KavroColors::text, headline_);
      head->addWidget(dot_);
      headAmount_ = new MoneyText(moneyLook(moneyAt18()), headline_);
      head->addWidget(headAmount_);
    }
    column->addWidget(headline_);
    if (page) {
      amount_ = new MoneyText(moneyLook(KavroType::moneyDisplay()), this);
      amount_->setObjectName(QStringLiteral("done.amount"));
      column->addWidget(amount_);
    }

    details_ = new QWidget(this);
    details_->setObjectName(QStringLiteral("done.details"));
    auto* line = new FlowLayout(0, 2, details_);
    line->setAlignBaselines(true);
    const KavroTextStyle& detailStyle = page ? KavroType::body() : KavroType::bodySm();
    if (!page) {
      queuedAmount_ = new MoneyText(moneyLook(KavroType::money()), details_);
      line->addWidget(queuedAmount_);
      // The texts paint over their contents margins: the gap before the method is a widget of its own.
      queuedGap_ = new QWidget(details_);
      queuedGap_->setFixedSize(4, 1);
      line->addWidget(queuedGap_);
    }
    method_ = lineText(detailStyle, &KavroColors::textSecondary, details_);
    line->addWidget(method_);
    changeLead_ = lineText(detailStyle, &KavroColors::textSecondary, details_);
    line->addWidget(changeLead_);
    change_ = new MoneyText(moneyLook(page ? KavroType::numMd() : KavroType::money()), details_);
    change_->setObjectName(QStringLiteral("done.change"));
    line->addWidget(change_);
    // The longest piece of the line: on a narrow page it wraps rather than cut.
    willSend_ = new KavroRoleText(QString(), detailStyle, &KavroColors::textSecondary, 3, details_);
    line->addWidget(willSend_);
    column->addWidget(details_);

    saleNotice_ = new KavroRoleText(QString(), detailStyle, &KavroColors::textSecondary, 3, this);
    saleNotice_->setObjectName(QStringLiteral("done.sale-notice"));
    column->addWidget(saleNotice_);
    staffNotice_ = new KavroRoleText(QString(), detailStyle, &KavroColors::textSecondary, 3, this);
    staffNotice_->setObjectName(QStringLiteral("done.staff-notice"));
    column->addWidget(staffNotice_);

    status_ = new PrintStatusRow(this);
    // The page has room for the print status beside the facts; the card puts it below them.
    if (page) {
      row->addWidget(status_, 0, Qt::AlignTop);
    } else {
      column->addWidget(status_, 0, Qt::AlignLeading);
    }
  }

  // Brings the widgets in line with the sale. May be called any number of times, since it sets
  // each part from the current state.
  void show(const DoneSale& sale, KavroBridge& core, const std::function<void()>& onPrinterSettings) {
    const ChargeOutcome& o = sale.outcome();
    const bool queued = sale.isQueued();
    // The mark is replaced only at the first call and when queued flips, as after a sync; other
    // rebuilds keep the one on screen.
    if (!mark_ || markQueued_ != queued) {
      // Deleting a widget also takes it out of its layout, and deleting null at the first call is
      // harmless.
      delete mark_;
      const qreal side = page_ ? 64 : 40;
      mark_ = queued ? static_cast<SquareMark*>(new QueuedMark(side, markBox_)) : new SettleMark(side, markBox_);
      mark_->setObjectName(queued ? QStringLiteral("done.queued-mark") : QStringLiteral("done.settle-mark"));
      markBox_->layout()->addWidget(mark_);
      // The box may be on screen already, and Qt does not show a child added later at once.
      mark_->show();
      markQueued_ = queued;
    }
    // The lead carries its own separator at the end, a dot or a space, because the reference
    // follows as a separate widget and headlineText() simply joins the two.
    lead_->setText(queued ? trKey(core, QStringLiteral("sync.queued")) + kDot : trKey(core, QStringLiteral("charge.sale")) + QLatin1Char(' '));
    // "#W-1001" is one left-to-right unit: beside Arabic its "#" would move to the other end.
    const QString saleRef = sale.saleRef();
    // An empty reference stays empty instead of being wrapped.
    ref_->setText(saleRef.isEmpty() ? saleRef : bidi::ltr(saleRef));
    ref_->setRole(queued ? &KavroColors::textSecondary : &KavroColors::text);
    if (page_) {
      amount_->setLook(moneyLook(KavroType::moneyDisplay(), o.amountMinor, o.currency));
    } else {
      // A paid card has its amount in the headline, after the dot. A queued card leaves it out
      // there and puts it at the start of the details line, so exactly one of the two amounts
      // shows.
      dot_->setText(kDot);
      setShown(dot_, !queued);
      headAmount_->setLook(moneyLook(moneyAt18(), o.amountMinor, o.currency));
      setShown(headAmount_, !queued);
      queuedAmount_->setLook(moneyLook(KavroType::money(), o.amountMinor, o.currency));
      setShown(queuedAmount_, queued);
      setShown(queuedGap_, queued);
    }
    method_->setText(o.methodLabel);
    // Change appears only for cash and only above zero: a card payment, or cash given exactly,
    // shows none.
    const bool change = o.isCash && o.changeMinor > 0;
    changeLead_->setText(kDot + trKey(core, QStringLiteral("charge.change_short")) + QLatin1Char(' '));
    setShown(changeLead_, change);
    const MoneyLook changeLook =
        page_ ? moneyLook(KavroType::numMd(), o.changeMinor, o.currency)
              : moneyLook(KavroType::money(), o.changeMinor, o.currency, KavroColors::of(this).textSecondary);
    change_->setLook(changeLook);
    setShown(change_, change);
    willSend_->setText(kDot + trKey(core, QStringLiteral("charge.will_send")));
    setShown(willSend_, queued);
    const std::optional<QString> saleNotice = sale.receipt() ? sale.receipt()->saleNotice() : std::nullopt;
    saleNotice_->setText(saleNotice.value_or(QString()));
    setShown(saleNotice_, saleNotice && !saleNotice->isEmpty());
    // Taken from the sale and not from its receipt, because the sale may still hold a notice that
    // the newer receipt lacks.
    staffNotice_->setText(sale.staffNotice().value_or(QString()));
    setShown(staffNotice_, sale.staffNotice() && !sale.staffNotice()->isEmpty());
    status_->setStatus(sale.printResult(), sale.receipt().has_value(), core, onPrinterSettings);
    // The number and the amount are painted: a screen reader hears the headline as one text.
    headline_->setAccessibleName(headlineText());
    if (page_) amount_->setAccessibleName(amount_->text());
    headline_->updateGeometry();
    details_->updateGeometry();
  }

  // What the headline and the details line read, as one text each.
  QString headlineText() const {
    QString out = lead_->label().text() + ref_->label().text();
    // Asks for visibility relative to the headline, so the text is right even before the view is
    // on screen. On the page dot_ is null and the amount is left out.
    if (dot_ && dot_->isVisibleTo(headline_)) out += dot_->label().text() + headAmount_->text();
    return out;
  }
  QString detailsText() const {
    QString out;
    // The space stands in for the gap widget, which has no text of its own.
    if (queuedAmount_ && queuedAmount_->isVisibleTo(details_)) out += queuedAmount_->text() + QLatin1Char(' ');
    out += method_->label().text();
    if (change_->isVisibleTo(details_)) out += changeLead_->label().text() + change_->text();
    if (willSend_->isVisibleTo(details_)) out += willSend_->label().text();
    return out;
  }
  PrintStatusRow* status() const { return status_; }
  SquareMark* mark() const { return mark_; }

 private:
  // Static because MoneyLook stores the style's address; a temporary would leave it dangling.
  static const KavroTextStyle& moneyAt18() {
    static const KavroTextStyle style = styleWith(KavroType::moneyMd(), {.size = 18});
    return style;
  }

  bool page_;
  QWidget* markBox_;
  SquareMark* mark_ = nullptr;
  // The state that mark_ was built for; it means nothing while mark_ is null.
  bool markQueued_ = false;
  QWidget* headline_;
  KavroRoleText* lead_;
  // The label with the sale's reference, not to be confused with the WidgetRef that DoneSale holds
  // under the same name.
  KavroRoleText* ref_;
  // Null on the page, like headAmount_, queuedAmount_ and queuedGap_; amount_ is null on the card
  // instead. Code that uses them tests page_ or the pointer first.
  KavroRoleText* dot_ = nullptr;
  MoneyText* headAmount_ = nullptr;
  MoneyText* amount_ = nullptr;
  QWidget* details_;
  MoneyText* queuedAmount_ = nullptr;
  QWidget* queuedGap_ = nullptr;
  KavroRoleText* method_;
  KavroRoleText* changeLead_;
  MoneyText* change_;
  KavroRoleText* willSend_;
  KavroRoleText* saleNotice_;
  KavroRoleText* staffNotice_;
  PrintStatusRow* status_;
};

// DoneFacts is defined in this source file, so code elsewhere can read the shown texts and parts
// through these four functions.
QString doneHeadline(const DoneFacts& facts) { return facts.headlineText(); }
QString doneDetails(const DoneFacts& facts) { return facts.detailsText(); }
PrintStatusRow* donePrintStatus(const DoneFacts& facts) { return facts.status(); }
SquareMark* doneMark(const DoneFacts& facts) { return facts.mark(); }

namespace {

// Starts without a label: the rebuilds set it in the current language.
KavroButton* secondaryButton(KavroGlyph glyph, std::function<void()> onTap, const char* name, QWidget* parent) {
  auto* button = new KavroButton(QString(), std::move(onTap), KavroButtonVariant::secondary, KavroButtonSize::compact,
                                 parent);
  button->setGlyph(glyph);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

NoticeBanner* clearErrorBanner(QWidget* parent) {
  auto* banner = new NoticeBanner(QString(), ChipTone::danger, parent);
  banner->setIcon(QStringLiteral("exclamationmark.circle"));
  banner->setObjectName(QStringLiteral("done.clear-error"));
  banner->hide();
  return banner;
}


}  // namespace

// Creates the parts common to both layouts; a subclass calls it once from its constructor. The
// facts and the banner go into `column`, but the box with the buttons does not: the caller reaches
// it as the returned layout's parentWidget(), places it and may add more buttons.
FlowLayout* DoneSale::addParts(QVBoxLayout* column, QWidget* parent, bool page) {
  facts_ = new DoneFacts(page, parent);
  column->addWidget(facts_);
  banner_ = clearErrorBanner(parent);
  column->addWidget(banner_);
  auto* wrapBox = new QWidget(parent);
  auto* wrap = new FlowLayout(8, 8, wrapBox);
  points_ = secondaryButton(KavroGlyph::star, [this] { addPoints(); }, "done.add-points", wrapBox);
  reprint_ = secondaryButton(KavroGlyph::printer, [this] { reprint(); }, "done.reprint", wrapBox);
  wrap->addWidget(points_);
  wrap->addWidget(reprint_);
  return wrap;
}

// Refreshes the parts made by addParts(); both rebuild() methods call it before they set their own
// buttons.
void DoneSale::showParts(KavroBridge& core) {
  facts_->show(*this, core, onPrinterSettings_);
  if (clearError_) banner_->setText(*clearError_);
  setShown(banner_, clearError_.has_value());
  // Add points when offered; reprint whenever a receipt exists, inert while a print runs.
  points_->setLabel(trKey(core, QStringLiteral("loyalty.add_points")));
  setShown(points_, offersPoints());
  reprint_->setLabel(trKey(core, QStringLiteral("charge.reprint")));
  reprint_->setButtonEnabled(print_.state != PrintState::printing);
  setShown(reprint_, receipt_.has_value());
}

// --- the card -----------------------------------------------------------------------------------------

DoneCard::DoneCard(ChargeOutcome outcome, Finish onFinish, std::function<void()> onPrinterSettings, QWidget* parent)
    : DoneSale(std::move(outcome), std::move(onFinish), std::move(onPrinterSettings), parent) {
  setObjectName(QStringLiteral("done-card"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(14);
  FlowLayout* wrap = addParts(column, this, false);
  // The box around the wrapped buttons, kept so that rebuild() can hide it as a whole.
  secondary_ = wrap->parentWidget();
  clear_ = secondaryButton(KavroGlyph::check, [this] { clear(); }, "done-cleared", secondary_);
  wrap->addWidget(clear_);
  // Leaves with notYet: starting a new sale does not clear the table.
  newSale_ = new KavroButton(QString(), [this] { finish(DoneCardResult::notYet); }, KavroButtonVariant::primary,
                             KavroButtonSize::compact, this);
  newSale_->setGlyph(KavroGlyph::plus);
  newSale_->setObjectName(QStringLiteral("done-new-sale"));
  // A plain QBoxLayout, because placeActions() turns its direction when the width class changes.
  actions_ = new QBoxLayout(QBoxLayout::LeftToRight);
  actions_->setSpacing(8);
  actions_->addWidget(secondary_, 1);
  actions_->addWidget(newSale_, 0, Qt::AlignBottom);
  column->addLayout(actions_);
}

void DoneCard::placeActions() {
  const bool phone = isPhone(this);
  // Runs at each resize and rebuild, but acts only when the width class changes, so the relayout
  // it causes does not set off another one.
  if (phone_ == phone) return;
  phone_ = phone;
  // A phone stacks the wrapped buttons over a full-width primary one.
  actions_->setDirection(phone ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  // An aligned item keeps its preferred width in a box layout; without an alignment it fills its
  // cell, which the full-width button needs.
  actions_->setAlignment(newSale_, phone ? Qt::Alignment() : Qt::AlignBottom);
  newSale_->setSizePolicy(phone ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void DoneCard::rebuild() {
  const std::shared_ptr<KavroBridge> core = this->core();
  placeActions();
  showParts(*core);
  const std::optional<QString>& label = outcome().label;
  // With a label of "T4" the button reads "T4 · " followed by the translated word; without one,
  // just the word.
  clear_->setLabel(label ? *label + kDot + trKey(*core, QStringLiteral("charge.cleared")) : trKey(*core, QStringLiteral("charge.cleared")));
  clear_->setButtonEnabled(!isClearing());
  setShown(clear_, outcome().tableId.has_value());
  // Comes after the three buttons are set. isHidden() gives each button's own state, so the test
  // also works while the box itself is hidden, and an empty box takes up no space.
  setShown(secondary_, !points_->isHidden() || !reprint_->isHidden() || !clear_->isHidden());
  newSale_->setLabel(trKey(*core, QStringLiteral("charge.new_sale")));
  updateGeometry();
}

void DoneCard::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeActions();
}

void DoneCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A 1 px pen is centred on its path, so the half-pixel inset keeps the border inside the widget:
  // at a width of 300 the path runs from 0.5 to 299.5 and the line covers 0 to 300.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const KavroColors& colors = KavroColors::of(this);
  p.setPen(QPen(colors.line, 1));
  p.setBrush(colors.surface);
  p.drawRoundedRect(box, kCardRadius, kCardRadius);
}

// --- the page -----------------------------------------------------------------------------------------

DonePage::DonePage(ChargeOutcome outcome, Finish onFinish, std::function<void()> onPrinterSettings, QWidget* parent)
    : DoneSale(std::move(outcome), std::move(onFinish), std::move(onPrinterSettings), parent) {
  setObjectName(QStringLiteral("done-page"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // Only the facts and their buttons scroll; the bar added below stays in reach however long the
  // notices get.
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget;
  auto* parts = new QVBoxLayout(body);
  parts->setContentsMargins(24, 24, 24, 24);
  parts->setSpacing(24);
  // addParts() runs first and puts the facts and the banner into `parts`, so the box with the
  // buttons lands below them.
  parts->addWidget(addParts(parts, body, true)->parentWidget());
  parts->addStretch();
  scroll->setWidget(body);
  // These two have to follow setWidget(), which turns the body's background filling on.
  scroll->viewport()->setAutoFillBackground(false);
  body->setAutoFillBackground(false);
  column->addWidget(scroll, 1);
  column->addWidget(new KavroHairline(true, this));

  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(24, 24, 24, 24);
  bar->setSpacing(12);
  question_ = new KavroRoleText(QString(), KavroType::title(), &KavroColors::text, 2, this);
  question_->setObjectName(QStringLiteral("done.question"));
  // The question gives way; the buttons keep their labels.
  question_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  bar->addWidget(question_, 1);
  notYet_ = new KavroButton(QString(), [this] { finish(DoneCardResult::notYet); }, KavroButtonVariant::ghost,
                            KavroButtonSize::regular, this);
  notYet_->setObjectName(QStringLiteral("done-not-yet"));
  bar->addWidget(notYet_);
  cleared_ = new KavroButton(QString(), [this] { clear(); }, KavroButtonVariant::primary, KavroButtonSize::regular,
                             this);
  cleared_->setGlyph(KavroGlyph::check);
  cleared_->setObjectName(QStringLiteral("done-cleared"));
  bar->addWidget(cleared_);
  // Shares the bar with the question, both with stretch 1. rebuild() shows one or the other, so
  // the shown one gets the spare width.
  newSale_ = new KavroButton(QString(), [this] { finish(DoneCardResult::notYet); }, KavroButtonVariant::primary,
                             KavroButtonSize::regular, this);
  newSale_->setGlyph(KavroGlyph::plus);
  newSale_->setObjectName(QStringLiteral("done-new-sale"));
  newSale_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  bar->addWidget(newSale_, 1);
  column->addLayout(bar);
}

// Gives the bar one of two forms: with a table the question, "not yet" and "cleared"; without one
// only the "new sale" button.
void DonePage::rebuild() {
  const std::shared_ptr<KavroBridge> core = this->core();
  showParts(*core);
  const bool table = outcome().tableId.has_value();
  const std::optional<QString>& label = outcome().label;
  // With a label the question starts with it and a space; otherwise a general wording is used.
  question_->setText(label ? *label + QLatin1Char(' ') + trKey(*core, QStringLiteral("charge.cleared_q"))
                           : trKey(*core, QStringLiteral("tables.clear_ask_generic")));
  setShown(question_, table);
  cleared_->setLabel(trKey(*core, QStringLiteral("charge.cleared")));
  cleared_->setButtonEnabled(!isClearing());
  setShown(cleared_, table);
  notYet_->setLabel(trKey(*core, QStringLiteral("charge.not_yet")));
  setShown(notYet_, table);
  newSale_->setLabel(trKey(*core, QStringLiteral("charge.new_sale")));
  setShown(newSale_, !table);
}

// --- opening them -------------------------------------------------------------------------------------

QCoro::Task<DoneCardResult> showDoneCard(QWidget* context, ChargeOutcome outcome,
                                         std::function<void()> onPrinterSettings) {
  const QMarginsF padding =
      layoutOf(context) == KavroLayout::tablet ? QMarginsF(24, 76, 24, 0) : QMarginsF(16, 60, 16, 0);
  // Passes no finish callback, so the card's finish() closes the top card with its result, which
  // the wait below receives.
  SheetBuilder build = [outcome = std::move(outcome), onPrinterSettings = std::move(onPrinterSettings)] {
    return new DoneCard(outcome, {}, onPrinterSettings);
  };
  QCoro::Task<std::optional<DoneCardResult>> shown =
      showKavroTopCard<DoneCardResult>(context, std::move(build), padding, DoneCardResult::notYet);
  const std::optional<DoneCardResult> result = co_await std::move(shown);
  // Closing without a result counts as notYet, so the caller never takes a table for cleared by
  // mistake.
  co_return result.value_or(DoneCardResult::notYet);
}

// Prefers the panel around `context` and falls back to the floating card when there is no panel
// host or it does not present the page.
QCoro::Task<DoneCardResult> showDonePage(QWidget* context, ChargeOutcome outcome,
                                         std::function<void()> onPrinterSettings) {
  if (KavroPanelHost* host = KavroPanelHost::maybeOf(context)) {
    // Copies the outcome and the callback instead of moving them, because the card below still
    // needs both if the panel presents nothing.
    SheetBuilder build = [outcome, onPrinterSettings] { return new DonePage(outcome, {}, onPrinterSettings); };
    std::optional<QCoro::Task<std::optional<DoneCardResult>>> presented =
        host->present<DoneCardResult>(context, std::move(build));
    // The outer optional tells whether the page was presented at all; the inner one, whether it
    // closed with a result.
    if (presented) {
      const std::optional<DoneCardResult> result = co_await std::move(*presented);
      co_return result.value_or(DoneCardResult::notYet);
    }
  }
  QCoro::Task<DoneCardResult> card = showDoneCard(context, std::move(outcome), std::move(onPrinterSettings));
  co_return co_await std::move(card);
}

}  // namespace kavro
