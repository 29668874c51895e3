/*
 * Draws one open bill and wires its buttons to the controller's flows. A change in the watched
 * order, tickets, floor or till runs rebuild(), which refreshes the header's title and subtitle
 * each time but replaces the body only when the ticket or a key of layout inputs differs. The body
 * holds the rounds, customer, totals and action buttons, in one or two columns by width. The
 * controller reaches sheets and other pages through the callables of views(), and what its flows
 * change in the hub comes back here as another rebuild.
 */
#include "feature_floor/bill_screen.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/clipped_text.h"
#include "design_system/format.h"
#include "design_system/list_row.h"
#include "design_system/modal.h"
#include "design_system/money.h"
#include "design_system/page.h"
#include "design_system/responsive.h"
#include "design_system/sheet.h"
#include "design_system/skeleton.h"
#include "design_system/states.h"
#include "design_system/status.h"
#include "design_system/tab_stack.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "feature_checkout/charge_sheet.h"
#include "feature_floor/bill_scroll.h"
#include "feature_floor/floor_list.h"
#include "order_hub/catalog_state.h"
#include "order_hub/tickets_state.h"
#include "records/floor_words.h"
#include "feature_order/order_customer_row.h"
#include "order_hub/floor_state.h"
#include "order_hub/order_providers.h"
#include "feature_order/sell_screen.h"
#include "feature_floor/table_history_sheet.h"
#include "feature_floor/table_picker.h"
#include "feature_floor/waiter_void_sheet.h"
#include "records/floor_rules.h"
#include "records/stamp.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/bidi_text.h"
#include "toolkit/flow_layout.h"
#include "toolkit/navigator.h"

namespace kavro {

namespace bill {

// A stamp that does not parse gives none. One ahead of this device's clock is held at zero: opened
// at 12:05 with the clock at 12:04 gives zero elapsed, not minus one minute.
std::optional<QString> elapsedText(const TicketView& ticket, WallTime now, const QString& locale) {
  const std::optional<WallTime> opened = parseStamp(ticket.openedAt());
  if (!opened) return std::nullopt;
  const auto since = std::max(std::chrono::duration_cast<std::chrono::milliseconds>(now - *opened),
                              std::chrono::milliseconds::zero());
  return KavroFormat::elapsed(since, locale);
}

// Both pills can show at once, ready first. Either the flag or the status is enough for queued.
// With neither state the list is empty and the phone layout adds no row for it.
QList<KavroStatus> pillsOf(KavroBridge& core, const TicketView& ticket) {
  QList<KavroStatus> pills;
  if (ticket.ready())
    pills << KavroStatus{trKey(core, QStringLiteral("bill.ready")), KavroTone::success, KavroGlyph::checkCircle};
  if (ticket.queued() || ticket.status() == TicketStatus::queued)
    pills << KavroStatus{trKey(core, QStringLiteral("bill.queued")), KavroTone::warning, KavroGlyph::wifiOff};
  return pills;
}

QString subtitleOf(KavroBridge& core, const TicketView& ticket, const std::optional<QString>& tableLabel, WallTime now,
                   const QString& locale) {
  // Parts without content are left out, so no separator stands alone. A ticket with a table label,
  // a reference, 2 covers and no waiter gives the reference, the guests and the elapsed time, then
  // the customer if there is a label for one.
  QStringList parts;
  // Shown only beside a table label, because without one the title may already be the reference.
  if (tableLabel && ticket.ref()) parts << KavroFormat::ltr(*ticket.ref());
  if (ticket.covers() && *ticket.covers() > 0)
    parts << floor::guestsText(core, *ticket.covers());
  // A name made only of spaces trims to empty and is skipped.
  if (const QString waiter = ticket.waiterName().value_or(QString()).trimmed(); !waiter.isEmpty()) parts << waiter;
  if (const std::optional<QString> elapsed = elapsedText(ticket, now, locale)) parts << *elapsed;
  if (const std::optional<QString> customer = billCustomerLabel(core, ticket, !tableLabel)) parts << *customer;
  // Each part is isolated so that a left-to-right name or number cannot reorder its neighbours in
  // a right-to-left line.
  return bidi::joinIsolated(parts, QStringLiteral(" · "));
}

}  // namespace bill

namespace {

using bill::Act;

KavroGlyph actGlyph(Act act) {
  switch (act) {
    case Act::history: return KavroGlyph::clock;
    case Act::move: return KavroGlyph::move;
    case Act::unseat: return KavroGlyph::users;
    case Act::tableActions: return KavroGlyph::table;
    case Act::voidBill: break;
  }
  return KavroGlyph::trash;
}

// An act not named here is drawn as secondary, so a destructive one added later needs its own
// case.
KavroButtonVariant moreVariant(Act act) {
  switch (act) {
    case Act::unseat: return KavroButtonVariant::ghost;
    case Act::voidBill: return KavroButtonVariant::danger;
    default: return KavroButtonVariant::secondary;
  }
}

// Styles are handed on by address, so the two struck ones are function statics, built at first use
// and alive until the program ends. A local copy would leave the text with a dangling pointer.
const KavroTextStyle& struckStyle(const KavroTextStyle& base, bool money) {
  static const KavroTextStyle title = [] {
    // A copy, so the strike does not spread to the other titles that use the shared style.
    KavroTextStyle s = KavroType::title();
    s.font.setStrikeOut(true);
    return s;
  }();
  static const KavroTextStyle amount = [] {
    KavroTextStyle s = KavroType::num();
    s.font.setStrikeOut(true);
    return s;
  }();
  (void)base;
  return money ? amount : title;
}

// Made without a parent; adding it to the column of rounds gives it one.
QWidget* pillsRow(const QList<KavroStatus>& pills) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("bill.pills"));
  auto* flow = new FlowLayout(8, 8, row);
  for (const KavroStatus& pill : pills) flow->addWidget(new KavroStatusPill(pill));
  return row;
}

}  // namespace

// ---- a round --------------------------------------------------------------------------------------------

BillRoundCard::BillRoundCard(int round, const QList<TicketLineView>& lines, const QString& currency,
                             const QString& roundWord, const QString& voidedWord, const QString& firedText,
                             std::function<void(const TicketLineView&)> onLine, QWidget* parent)
    : QWidget(parent) {
  // The names carry the round number and, further down, the line id, so round 2 is found as
  // "bill.round.2".
  setObjectName(QStringLiteral("bill.round.") + QString::number(round));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* header = new KavroSectionHeader(roundWord + QLatin1Char(' ') + QString::number(round), this);
  if (!firedText.isEmpty())
    header->setTrailing(new KavroRoleText(bidi::ltr(firedText), KavroType::num(), &KavroColors::textMuted, 1));
  column->addWidget(header);
  auto* card = new KavroCard(nullptr, this);
  card->setFlush(true);
  for (const TicketLineView& line : lines) {
    // rows_ grows as rows are added, so an empty one marks the first line: three lines get two
    // hairlines, none at the top or bottom.
    if (!rows_.isEmpty()) card->addChild(new KavroHairline);
    auto* row = new KavroRow(bill::lineTitle(line));
    row->setObjectName(QStringLiteral("bill.line.") + line.id());
    QStringList sub;
    // An empty variant is dropped so the subtitle does not start with a separator. Variant "Large"
    // with modifiers "No ice" and "Lemon" reads "Large · No ice · Lemon".
    if (line.variant() && !line.variant()->isEmpty()) sub << *line.variant();
    sub << line.modifiers();
    if (!sub.isEmpty()) row->setSubtitle(sub.join(QStringLiteral(" · ")));
    auto* amount = new MoneyText(MoneyLook{.amount = line.totalMinor(),
                                           .currency = currency,
                                           .style = line.voided() ? &struckStyle(KavroType::num(), true) : &KavroType::num(),
                                           .color = std::nullopt});
    amount->setAlignment(Qt::AlignTrailing);
    row->setValue(amount);
    // A voided line stays on the bill with its amount, struck through and marked by a pill. It
    // gets no action, so a tap cannot start a second void; the controller's voidLine() tests for
    // it as well.
    if (line.voided()) {
      row->setTitleStyle(struckStyle(KavroType::title(), false));
      auto* pill = new KavroStatusPill(KavroStatus{voidedWord, KavroTone::danger, std::nullopt});
      pill->setObjectName(QStringLiteral("bill.voided"));
      row->setTrailing(pill);
      // The look is replaced as a whole, so amount, currency and style are given again along with
      // the muted colour.
      amount->setLook(MoneyLook{.amount = line.totalMinor(),
                                .currency = currency,
                                .style = &struckStyle(KavroType::num(), true),
                                .color = KavroColors::of(this).textMuted});
    } else {
      // The line is captured by value, because `lines` is a reference that need not outlive the
      // constructor while the row is tapped much later.
      row->setAction([onLine, line] { onLine(line); });
      row->setChevron(false);
    }
    rows_ << row;
    card->addChild(row);
  }
  column->addWidget(card);
}

// ---- totals ---------------------------------------------------------------------------------------------

BillTotals::BillTotals(KavroBridge& core, const std::optional<TicketBillView>& bill, qint64 fallback,
                       const QString& currency, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("bill.totals"));
  // Carries its own leading space and percent sign, so it can be appended as it is: a rate
  // formatted as 14 gives " 14%". It is empty without a bill or at a zero rate.
  const QString rate =
      bill && bill->taxRate() > 0 ? QLatin1Char(' ') + Money::ratePercent(bill->taxRate()) + QLatin1Char('%') : QString();
  QList<QWidget*> children;
  // Puts each line in two lists: lines_, which the widget keeps, and children, which also takes
  // the hairline and the note and fills the card in this order.
  const auto line = [&](const QString& key, qint64 amount, bool emphasis = false, const QString& suffix = {}) {
    auto* l = new KavroSummaryLine({.label = trKey(core, key) + suffix, .amount = amount, .currency = currency,
                                    .emphasis = emphasis});
    l->setObjectName(key);
    lines_ << l;
    children << l;
  };
  if (bill) {
    line(QStringLiteral("order.subtotal"), bill->subtotalMinor());
    // The discount is held as a positive amount and shown as a negative one, 500 as -500.
    // Discount, service charge and tax get no row at zero, while subtotal and total are shown
    // whatever their amount.
    if (bill->discountMinor() >= 1) line(QStringLiteral("order.discount"), -bill->discountMinor());
    if (bill->serviceChargeMinor() > 0) line(QStringLiteral("order.service_charge"), bill->serviceChargeMinor());
    // Tax has a row only when it is added on top of the prices. Inclusive tax is already within
    // them, and a row would make the column seem to sum to more than the total.
    if (bill->taxMinor() > 0 && !bill->taxInclusive()) line(QStringLiteral("order.tax"), bill->taxMinor(), false, rate);
    children << new KavroHairline;
    line(QStringLiteral("order.total"), bill->totalMinor(), true);
    // Included tax is told in words under the total, since it explains the sum and is not a part
    // to be added.
    if (bill->taxInclusive() && bill->taxMinor() > 0) {
      note_ = trKey(core, QStringLiteral("charge.vat_included")) + rate + QLatin1Char(' ') +
              Money::format(bill->taxMinor(), currency, core.locale());
      auto* note = new KavroRoleText(note_, KavroType::bodySm(), &KavroColors::textMuted, 2);
      note->setObjectName(QStringLiteral("bill.vat_note"));
      children << note;
    }
  } else {
    // Without a bill only the ticket's own total is at hand, with no discount, service or tax to
    // list, so the single emphasised line is labelled as a subtotal.
    line(QStringLiteral("order.subtotal"), fallback, true);
  }
  auto* card = new KavroCard(children, 8, this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(card);
}

// ---- the page ---------------------------------------------------------------------------------------------

BillScreen::BillScreen(TicketId ticketId, bool canCharge, QWidget* parent)
    : QWidget(parent),
      ref_(this, [this] { rebuild(); }),
      ticketId_(std::move(ticketId)),
      canCharge_(canCharge),
      controller_(ref_, ticketId_, views()) {
  setObjectName(QStringLiteral("bill-screen"));
  // host_ stays while the bodies inside it come and go, so rebuild() can swap its child without
  // touching the scaffold or the header.
  host_ = new QWidget;
  auto* hostColumn = new QVBoxLayout(host_);
  hostColumn->setContentsMargins(0, 0, 0, 0);
  page_ = new KavroPageScaffold(host_, {.contentWidth = KavroContentWidth::full, .title = QString()});
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(page_);
  // The first build waits for placing because it depends on the width and on whether this is a
  // phone. The controller starts first, so its listener is in place when the page is drawn.
  whenPlaced(this, [this] {
    controller_.start();
    ref_.rebuildNow();
  });
  // Elapsed times stay current.
  repaint_ = clock().every(Millis{60000}, [this] { repaintNow(); });
}

// With the ticket and the key unchanged this renews only the header texts and leaves the body
// alone.
void BillScreen::repaintNow() { ref_.rebuildNow(); }

BillScreen::~BillScreen() = default;

void BillScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Must stay the same test as the one for twoColumns_ in rebuild(), or a resize would ask for
  // rebuilds that change nothing, or miss one.
  const bool two = !isPhone(this) && width() >= bill::kTwoColumnWidth;
  // Only crossing the width limit matters. The rebuild is queued because it deletes body_, which
  // must not happen while the layout is still passing this resize on to its children.
  if (shape_ == Shape::shown && two != twoColumns_)
    QMetaObject::invokeMethod(this, [this, alive = ref_.alive()] { if (alive) ref_.rebuildNow(); }, Qt::QueuedConnection);
}

void BillScreen::close(std::optional<BillExit> result) {
  Route* route = Route::of(this);
  Navigator* nav = route ? route->navigator() : nullptr;
  // A page that is off the navigator, already closing or the last one left stays as it is, so a
  // second close returns here.
  if (!nav || !route->isActive() || !nav->canPop()) return;
  // No exit becomes an empty std::any, which the opener can tell from a real one.
  std::any value = result ? std::any(*result) : std::any();
  // When another route lies on top, such as a sheet open while the ticket vanished, a pop would
  // close that one; the page's own route is then taken out from under it.
  if (nav->top() == route)
    nav->pop(std::move(value));
  else
    nav->removeRoute(route, std::move(value));
}

// Click handlers cannot await, so they pass their flow here and return at once.
void BillScreen::run(QCoro::Task<> act, const char* where) { launch(std::move(act), where); }

void BillScreen::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  // These reads stand before the early returns, so a page without its ticket also follows the
  // tickets and redraws when it appears.
  const OrderState order = ref_.watch(orderProvider);
  const TicketsState tickets = ref_.watch(ticketsProvider);
  const FloorState floorNow = ref_.watch(floorProvider);
  // Only the presence of a till matters to the page, so just that is selected from the shell
  // state.
  const bool hasTill = ref_.select(shellProvider, [](const ShellState& s) { return s.ownTill.has_value(); });
  const QString locale = core->locale();
  const bool tablet = !isPhone(this);
  KavroHeader* header = page_->header();
  const std::optional<TicketView> ticket = bill::ticketOf(tickets, ticketId_);
  if (!ticket) {
    const bool loading = ref_.select(catalogProvider, [](const CatalogState& s) { return s.isLoadingCatalog; });
    // Waiting needs both an empty list and a catalogue still loading. A list that holds other
    // tickets but not this one counts as gone at once, even during loading.
    shape_ = tickets.openTickets.isEmpty() && loading ? Shape::waiting : Shape::gone;
    header->setTitle(trKey(*core, QStringLiteral("bill.title")));
    header->setSubtitle(QString());
    // The actions work on a ticket, so they go with it.
    header->setActions({});
    // The text of the gone state depends on the language, hence the locale in its key; the
    // skeleton has no words.
    const QString key = shape_ == Shape::waiting ? QStringLiteral("waiting") : QStringLiteral("gone|") + locale;
    if (body_ && key == builtKey_) return;
    builtKey_ = key;
    builtTicket_.reset();
    // Deleting a widget also takes it out of the host's layout, and deleting null does nothing.
    // body_ is set again right after, so it does not dangle.
    delete body_;
    if (shape_ == Shape::waiting) {
      body_ = new SkeletonList(3);
      body_->setObjectName(QStringLiteral("bill.waiting"));
    } else {
      body_ = new EmptyState({.icon = QStringLiteral("doc.text"), .title = trKey(*core, QStringLiteral("bill.gone"))});
      body_->setObjectName(QStringLiteral("bill.gone"));
    }
    host_->layout()->addWidget(body_);
    return;
  }
  shape_ = Shape::shown;
  const std::optional<QString> label = bill::tableLabelOf(floorNow, *ticket);
  const QString title = bill::titleOf(*ticket, label);
  // Kept current because charge() falls back on this title when the ticket has no table label.
  controller_.setTitle(title);
  header->setTitle(title);
  // Set before the unchanged check below, since the elapsed time moves on even when nothing else
  // does.
  header->setSubtitle(bill::subtitleOf(*core, *ticket, label, clock().wallNow(), locale));
  twoColumns_ = tablet && width() >= bill::kTwoColumnWidth;
  // Holds what the body and header actions use besides the ticket; a new input must be added here
  // or the old widgets stay. A missing label becomes "\x01", so it differs from an empty one. A
  // tablet in two columns with a till, a floor and table T4 gives "1|1|1|1|T4|", then currency and
  // locale.
  const QString key = QStringList{QString::number(int(tablet)), QString::number(int(twoColumns_)),
                                  QString::number(int(hasTill)), QString::number(int(floorNow.hasFloor())),
                                  label.value_or(QStringLiteral("\x01")), order.currency, locale}
                          .join(QLatin1Char('|'));
  // Keeping the body also keeps its scroll position and spares the user a redraw on unrelated
  // changes.
  if (body_ && key == builtKey_ && builtTicket_ == ticket) return;
  builtKey_ = key;
  builtTicket_ = ticket;
  header->setActions(headerActions(*core, *ticket, label, floorNow.hasFloor(), tablet));
  delete body_;
  body_ = buildBody(*core, order, *ticket, tablet, hasTill);
  host_->layout()->addWidget(body_);
}

QList<QWidget*> BillScreen::headerActions(KavroBridge& core, const TicketView& ticket,
                                          const std::optional<QString>& label, bool hasFloor, bool tablet) {
  QList<QWidget*> actions;
  // A phone's header holds only the more button: the pills go to the top of the body, and history,
  // move and unseat to the more sheet.
  if (tablet) {
    for (const KavroStatus& pill : bill::pillsOf(core, ticket)) actions << new KavroStatusPill(pill);
    for (Act act : bill::headerTiles(ticket, label, hasFloor)) {
      auto* tile = new KavroHeaderAction(actGlyph(act), [this, act] { controller_.runAct(act); }, trKey(core, bill::actLabelKey(act)));
      tile->setObjectName(bill::tileKey(act));
      actions << tile;
    }
  }
  // `this->` is needed, because inside the lambda the plain name would find the local variable.
  auto* more = new KavroHeaderAction(KavroGlyph::more, [this] { run(this->more(), "bill more"); },
                                     trKey(core, QStringLiteral("chrome.more")));
  more->setObjectName(QStringLiteral("bill.more"));
  actions << more;
  return actions;
}

QWidget* BillScreen::buildBody(KavroBridge& core, const OrderState& order, const TicketView& ticket, bool tablet,
                               bool hasTill) {
  const bool phone = !tablet;
  const QString currency = order.currency;
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("bill.body"));

  // The rounds, and in one column the customer and totals under them.
  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("bill.rounds"));
  auto* listColumn = new QVBoxLayout(list);
  const int g = int(gutter(tablet ? KavroLayout::tablet : KavroLayout::phone));
  // Symmetric margins: a layout's margins do not follow right-to-left.
  listColumn->setContentsMargins(twoColumns_ ? 0 : g, 8, twoColumns_ ? 0 : g, 16);
  listColumn->setSpacing(16);
  if (phone) {
    const QList<KavroStatus> pills = bill::pillsOf(core, ticket);
    if (!pills.isEmpty()) listColumn->addWidget(pillsRow(pills));
  }
  const QList<floor::BillRound> rounds = floor::groupBillByRound(ticket.lines());
  // With no rounds a card says the bill is pending, and the customer, totals and buttons still
  // follow it.
  if (rounds.isEmpty()) {
    auto* pending = new KavroRoleText(trKey(core, QStringLiteral("tables.bill_pending")), KavroType::body(),
                                      &KavroColors::textMuted, 3);
    auto* card = new KavroCard(pending);
    card->setObjectName(QStringLiteral("bill.pending"));
    listColumn->addWidget(card);
  }
  const QString roundWord = trKey(core, QStringLiteral("tables.round"));
  const QString voidedWord = trKey(core, QStringLiteral("bill.voided"));
  const auto onLine = [this](const TicketLineView& line) { run(voidLine(line), "bill void line"); };
  for (const floor::BillRound& round : rounds) {
    // An empty stamp is not formatted; the empty text then makes the card leave the time out.
    const QString fired = round.firedAt.isEmpty() ? QString() : core.formatTime(round.firedAt, TimeStyle::time);
    listColumn->addWidget(new BillRoundCard(round.number, round.lines, currency, roundWord, voidedWord, fired, onLine));
  }

  // The ticket id is copied in, since `ticket` is a reference and the row calls back long after
  // this method has returned.
  auto* customer = new OrderCustomerRow(ticket.customerId(), [this, id = ticket.id()](const std::optional<CustomerView>& c) {
    launch(ref_.notifier(ticketsProvider).setBillCustomer(id, c), "bill customer");
  });
  // The last amount is the fallback, used only when the ticket carries no bill.
  auto* totals = new BillTotals(core, ticket.bill(), ticket.totalMinor(), currency);

  // Stays null when this page may not charge; both layouts below test it before adding it.
  KavroMoneyBar* chargeBar = nullptr;
  if (canCharge_) {
    chargeBar = new KavroMoneyBar(trKey(core, QStringLiteral("sell.charge")), floor::ticketAmountMinor(ticket), currency,
                                  [this] { run(charge(), "bill charge"); });
    chargeBar->setObjectName(QStringLiteral("bill.charge"));
    chargeBar->setVariant(KavroButtonVariant::primary);
    // Without a till the bar stays visible but disabled, with a note that says why. The till is
    // part of the key in rebuild(), so gaining one builds the bar afresh.
    chargeBar->setBarEnabled(hasTill);
    if (!hasTill) chargeBar->setNote(trKey(core, QStringLiteral("waiter.need_shift")));
  }
  // Takes the primary look only when there is no charge bar to hold it. `this->` is needed here
  // too, as the local hides the method.
  auto* addRound = new KavroButton(trKey(core, QStringLiteral("tables.add_round")),
                                   [this] { run(this->addRound(), "bill add round"); },
                                   canCharge_ ? KavroButtonVariant::secondary : KavroButtonVariant::primary);
  addRound->setGlyph(KavroGlyph::plus);
  addRound->setObjectName(QStringLiteral("bill.add_round"));

  if (twoColumns_) {
    // Takes up the spare height, so a short bill stays at the top instead of spreading its cards.
    listColumn->addStretch(1);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(g, 0, g, 0);
    row->setSpacing(16);
    // The rounds get the width left beside the fixed side column. With g at 24, a body 1000 wide
    // leaves 1000 - 48 - 16 - 360 = 576.
    row->addWidget(bill::scrollOf(list), 1);
    auto* side = new QWidget;
    side->setObjectName(QStringLiteral("bill.side"));
    auto* sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(0, 8, 0, 16);
    sideColumn->setSpacing(12);
    sideColumn->addWidget(customer);
    sideColumn->addWidget(totals);
    if (chargeBar) sideColumn->addWidget(chargeBar);
    sideColumn->addWidget(addRound);
    sideColumn->addStretch(1);
    auto* sideScroll = bill::scrollOf(side);
    sideScroll->setFixedWidth(360);
    row->addWidget(sideScroll, 0);
    // Both columns fill the height and start at the top; each scrolls on its own.
    return body;
  }
  // In one column the customer and totals scroll with the rounds, while the buttons sit below the
  // scroll area and stay in reach on a long bill.
  listColumn->addWidget(customer);
  listColumn->addWidget(totals);
  listColumn->addStretch(1);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(bill::scrollOf(list), 1);
  column->addWidget(new KavroHairline);
  auto* actions = new QWidget;
  actions->setObjectName(QStringLiteral("bill.actions"));
  // The two layouts are different types, which a conditional cannot join, so both are cast to
  // their common base. They stack only on a phone that has a charge bar.
  QBoxLayout* area = phone && chargeBar ? static_cast<QBoxLayout*>(new QVBoxLayout(actions))
                                        : static_cast<QBoxLayout*>(new QHBoxLayout(actions));
  area->setContentsMargins(g, 12, g, 12);
  area->setSpacing(10);
  if (phone && chargeBar) {
    area->addWidget(chargeBar);
    area->addWidget(addRound);
  } else {
    // Equal stretch splits the row in halves; without a charge bar the button fills it alone.
    area->addWidget(addRound, 1);
    if (chargeBar) area->addWidget(chargeBar, 1);
  }
  column->addWidget(actions);
  return body;
}

// ---- acts ---------------------------------------------------------------------------------------------------

QCoro::Task<bool> showBillCharge(QWidget* context, TicketView ticket, QString tableLabel, std::function<void()> onDone) {
  ShowChargeActions actions;
  // Drops the outcome and the card's result, which the plain callback of TicketCharge has no place
  // for. `onDone` is called untested, so it must not be empty.
  actions.onDone = [onDone = std::move(onDone)](const ChargeOutcome&, DoneCardResult) { onDone(); };
  QCoro::Task<std::optional<ChargeOutcome>> charging =
      showCharge(context, BillChargeTarget{std::move(ticket), std::move(tableLabel)}, std::move(actions));
  const std::optional<ChargeOutcome> outcome = co_await std::move(charging);
  // An outcome of whatever content means charged; none means the sheet closed without a charge,
  // and chargeBill() then marks nothing.
  co_return outcome.has_value();
}

namespace {

// The more sheet: a button per act, closing with the act tapped.
QCoro::Task<std::optional<Act>> chooseBillAct(QWidget* context, std::shared_ptr<KavroBridge> core, QList<Act> acts) {
  // Acts and core are copied into the builder, so it does not depend on this function's arguments
  // when the sheet is built. The shared pointer keeps the bridge alive until then.
  SheetBuilder build = [acts, core]() -> QWidget* {
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("bill.more_sheet"));
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(10);
    for (Act act : acts) {
      auto* button = new KavroButton(trKey(*core, bill::actLabelKey(act)), nullptr, moreVariant(act));
      button->setGlyph(actGlyph(act));
      button->setObjectName(QStringLiteral("bill.more.") + bill::tileKey(act));
      // Set after construction because the action needs the button itself, from which the sheet to
      // close is found.
      button->setAction([button, act] { KavroSheet::close(button, act); });
      column->addWidget(button);
    }
    return sheet;
  };
  const SheetOptions options{.size = SheetSize::hug, .maxWidth = 540};
  return showKavroSheet<Act>(context, std::move(build), options);
}

}  // namespace

// Runs inside the constructor's initialiser list, before the widgets exist, so it may only capture
// `this`; the page is first read when a flow calls one of these.
BillViews BillScreen::views() {
  BillViews v;
  v.phone = [this] { return isPhone(this); };
  v.charge = [this](TicketView ticket, QString label, std::function<void()> onDone) {
    return showBillCharge(this, std::move(ticket), std::move(label), std::move(onDone));
  };
  v.chooseAct = [this](QList<Act> acts) { return chooseBillAct(this, bridge(ref_), std::move(acts)); };
  v.askVoid = [this](TicketView ticket, std::optional<QString> lineTitle) {
    return showWaiterVoidSheet(this, std::move(ticket), std::move(lineTitle));
  };
  v.confirm = [this](QString cancel, QString confirm, QString title, std::optional<QString> body) {
    return showKavroConfirm(this, std::move(cancel), std::move(confirm), std::move(title), std::move(body));
  };
  v.pickTable = [this](TablePickerOptions options) { return showTablePickerSheet(this, ref_, std::move(options)); };
  v.history = [this](QString label, TableId tableId) { return showTableHistory(this, std::move(label), std::move(tableId)); };
  v.openTable = [this](TableId tableId) -> QCoro::Task<> {
    QCoro::Task<std::optional<bool>> pushing =
        KavroPages::push<bool>(this, [id = std::move(tableId)]() -> QWidget* { return new TableOrderScreen(id); });
    co_await std::move(pushing);
  };
  // Ends only when the selling page has closed. addRound() relies on that: it clears the counter's
  // selected ticket right after this wait, and ending early would cut the round off from the bill.
  v.openCounter = [this]() -> QCoro::Task<> {
    QCoro::Task<std::optional<bool>> pushing =
        KavroPages::push<bool>(this, []() -> QWidget* { return new TakeawaySellScreen(true); });
    co_await std::move(pushing);
  };
  // Goes to the screen's own close(), which decides whether the route can leave.
  v.close = [this](std::optional<BillExit> exit) { close(exit); };
  return v;
}

}  // namespace kavro
