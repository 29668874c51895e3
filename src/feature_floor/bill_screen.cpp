#include "feature_floor/bill_screen.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app_core/core_access.h"
#include "app_core/ticks.h"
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
#include "feature_checkout/after_charge.h"
#include "feature_checkout/charge_sheet.h"
#include "feature_floor/bill_scroll.h"
#include "feature_floor/floor_list.h"
#include "feature_order/floor_words.h"
#include "feature_order/order_customer_row.h"
#include "order_hub/order_providers.h"
#include "feature_order/sell_screen.h"
#include "feature_floor/table_history_sheet.h"
#include "feature_floor/table_picker.h"
#include "feature_floor/waiter_void_sheet.h"
#include "feature_settings/printer_sheet.h"
#include "records/floor_rules.h"
#include "records/stamp.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/bidi_text.h"
#include "toolkit/flow_layout.h"
#include "toolkit/navigator.h"

namespace kavro {

namespace bill {

std::optional<TicketView> ticketOf(const OrderState& order, const QString& ticketId) {
  for (const TicketView& ticket : order.openTickets)
    if (ticket.id() == ticketId) return ticket;
  return std::nullopt;
}

std::optional<QString> tableLabelOf(const OrderState& order, const TicketView& ticket) {
  if (!order.floorLayout || !ticket.tableId()) return std::nullopt;
  for (const FloorTableStateView& table : order.floorLayout->tables())
    if (table.id() == *ticket.tableId()) return table.label();
  return std::nullopt;
}

QString titleOf(const TicketView& ticket, const std::optional<QString>& tableLabel) {
  if (tableLabel) return *tableLabel;
  if (ticket.guestName()) return *ticket.guestName();
  if (ticket.ref()) return *ticket.ref();
  return QString();
}

std::optional<QString> elapsedText(const TicketView& ticket, WallTime now, const QString& locale) {
  const std::optional<WallTime> opened = parseStamp(ticket.openedAt());
  if (!opened) return std::nullopt;
  const auto since = std::max(std::chrono::duration_cast<std::chrono::milliseconds>(now - *opened),
                              std::chrono::milliseconds::zero());
  return KavroFormat::elapsed(since, locale);
}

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
  QStringList parts;
  if (tableLabel && ticket.ref()) parts << KavroFormat::ltr(*ticket.ref());
  if (ticket.covers() && *ticket.covers() > 0)
    parts << floor::guestsText(core, *ticket.covers());
  if (const QString waiter = ticket.waiterName().value_or(QString()).trimmed(); !waiter.isEmpty()) parts << waiter;
  if (const std::optional<QString> elapsed = elapsedText(ticket, now, locale)) parts << *elapsed;
  if (const std::optional<QString> customer = billCustomerLabel(core, ticket, !tableLabel)) parts << *customer;
  return parts.join(QStringLiteral(" · "));
}

QList<Act> headerTiles(const TicketView& ticket, const std::optional<QString>& tableLabel, bool hasFloor) {
  QList<Act> tiles;
  const bool table = ticket.tableId().has_value();
  if (table && tableLabel) tiles << Act::history;
  if (table && hasFloor) tiles << Act::move;
  if (table) tiles << Act::unseat;
  if (table && hasFloor) tiles << Act::tableActions;
  return tiles;
}

QList<Act> moreActs(const TicketView& ticket, const std::optional<QString>& tableLabel, bool hasFloor, bool phone) {
  QList<Act> acts;
  const bool table = ticket.tableId().has_value();
  if (phone && table && tableLabel) acts << Act::history;
  if (table && hasFloor) acts << Act::move;
  if (phone && table) acts << Act::unseat;
  acts << Act::voidBill;
  return acts;
}

QString tileKey(Act act) {
  switch (act) {
    case Act::history: return QStringLiteral("bill.history");
    case Act::move: return QStringLiteral("bill.move");
    case Act::unseat: return QStringLiteral("bill.unseat");
    case Act::tableActions: return QStringLiteral("bill.table_actions");
    case Act::voidBill: break;
  }
  return QStringLiteral("bill.void_bill");
}

QString actLabelKey(Act act) {
  switch (act) {
    case Act::history: return QStringLiteral("tables.history");
    case Act::move: return QStringLiteral("tables.move");
    case Act::unseat: return QStringLiteral("floor.unseat");
    case Act::tableActions: return QStringLiteral("floor.table_actions");
    case Act::voidBill: break;
  }
  return QStringLiteral("bill.void_bill");
}

void keepTicketsFresh(WidgetRef& ref) {
  ref.listen(ticketTickProvider, [&ref](qint64) { launch(ref.notifier(orderProvider).loadOpenTickets(), "open tickets"); });
  clock().postFrame([&ref, alive = ref.alive()] {
    if (!alive) return;
    launch([](OrderNotifier& hub, AliveToken alive) -> QCoro::Task<> {
      co_await hub.ensureInit();
      if (!alive) co_return;
      co_await hub.loadOpenTickets();
    }(ref.notifier(orderProvider), alive), "open tickets");
  });
}

QString lineTitle(const TicketLineView& line) { return QString::number(line.qty()) + QStringLiteral("× ") + line.name(); }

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

KavroButtonVariant moreVariant(Act act) {
  switch (act) {
    case Act::unseat: return KavroButtonVariant::ghost;
    case Act::voidBill: return KavroButtonVariant::danger;
    default: return KavroButtonVariant::secondary;
  }
}

const KavroTextStyle& struckStyle(const KavroTextStyle& base, bool money) {
  static const KavroTextStyle title = [] {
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
    if (!rows_.isEmpty()) card->addChild(new KavroHairline);
    auto* row = new KavroRow(bill::lineTitle(line));
    row->setObjectName(QStringLiteral("bill.line.") + line.id());
    QStringList sub;
    if (line.variant() && !line.variant()->isEmpty()) sub << *line.variant();
    sub << line.modifiers();
    if (!sub.isEmpty()) row->setSubtitle(sub.join(QStringLiteral(" · ")));
    auto* amount = new MoneyText(MoneyLook{.amount = line.totalMinor(),
                                           .currency = currency,
                                           .style = line.voided() ? &struckStyle(KavroType::num(), true) : &KavroType::num(),
                                           .color = std::nullopt});
    amount->setAlignment(Qt::AlignTrailing);
    row->setValue(amount);
    if (line.voided()) {
      row->setTitleStyle(struckStyle(KavroType::title(), false));
      auto* pill = new KavroStatusPill(KavroStatus{voidedWord, KavroTone::danger, std::nullopt});
      pill->setObjectName(QStringLiteral("bill.voided"));
      row->setTrailing(pill);
      amount->setLook(MoneyLook{.amount = line.totalMinor(),
                                .currency = currency,
                                .style = &struckStyle(KavroType::num(), true),
                                .color = KavroColors::of(this).textMuted});
    } else {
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
  const QString rate =
      bill && bill->taxRate() > 0 ? QLatin1Char(' ') + Money::ratePercent(bill->taxRate()) + QLatin1Char('%') : QString();
  QList<QWidget*> children;
  const auto line = [&](const QString& key, qint64 amount, bool emphasis = false, const QString& suffix = {}) {
    auto* l = new KavroSummaryLine({.label = trKey(core, key) + suffix, .amount = amount, .currency = currency,
                                    .emphasis = emphasis});
    l->setObjectName(key);
    lines_ << l;
    children << l;
  };
  if (bill) {
    line(QStringLiteral("order.subtotal"), bill->subtotalMinor());
    if (bill->discountMinor() >= 1) line(QStringLiteral("order.discount"), -bill->discountMinor());
    if (bill->serviceChargeMinor() > 0) line(QStringLiteral("order.service_charge"), bill->serviceChargeMinor());
    if (bill->taxMinor() > 0 && !bill->taxInclusive()) line(QStringLiteral("order.tax"), bill->taxMinor(), false, rate);
    children << new KavroHairline;
    line(QStringLiteral("order.total"), bill->totalMinor(), true);
    if (bill->taxInclusive() && bill->taxMinor() > 0) {
      note_ = trKey(core, QStringLiteral("charge.vat_included")) + rate + QLatin1Char(' ') +
              Money::format(bill->taxMinor(), currency, core.locale());
      auto* note = new KavroRoleText(note_, KavroType::bodySm(), &KavroColors::textMuted, 2);
      note->setObjectName(QStringLiteral("bill.vat_note"));
      children << note;
    }
  } else {
    line(QStringLiteral("order.subtotal"), fallback, true);
  }
  auto* card = new KavroCard(children, 8, this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(card);
}

// ---- the page ---------------------------------------------------------------------------------------------

BillScreen::BillScreen(QString ticketId, bool canCharge, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), ticketId_(std::move(ticketId)), canCharge_(canCharge) {
  setObjectName(QStringLiteral("bill-screen"));
  host_ = new QWidget;
  auto* hostColumn = new QVBoxLayout(host_);
  hostColumn->setContentsMargins(0, 0, 0, 0);
  page_ = new KavroPageScaffold(host_, {.contentWidth = KavroContentWidth::full, .title = QString()});
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(page_);
  whenPlaced(this, [this] {
    ref_.listen(orderProvider, [this](const OrderState& order) { watchTicket(order); });
    bill::keepTicketsFresh(ref_);
    seen_ = bill::ticketOf(ref_.read(orderProvider), ticketId_);
    ref_.rebuildNow();
  });
  // Elapsed times stay current.
  repaint_ = clock().every(Millis{60000}, [this] { repaintNow(); });
}

void BillScreen::repaintNow() { ref_.rebuildNow(); }

BillScreen::~BillScreen() = default;

void BillScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool two = !isPhone(this) && width() >= bill::kTwoColumnWidth;
  if (shape_ == Shape::shown && two != twoColumns_)
    QMetaObject::invokeMethod(this, [this, alive = ref_.alive()] { if (alive) ref_.rebuildNow(); }, Qt::QueuedConnection);
}

std::optional<TicketView> BillScreen::current() { return bill::ticketOf(ref_.read(orderProvider), ticketId_); }

void BillScreen::watchTicket(const OrderState& order) {
  std::optional<TicketView> now = bill::ticketOf(order, ticketId_);
  const bool vanished = seen_.has_value() && !now.has_value();
  seen_ = std::move(now);
  if (!vanished) return;
  // The page's own charge or void closes it quietly; anyone else's is announced.
  if (!leaving_) {
    ref_.notifier(orderProvider)
        .showToast(trKey(*bridge(ref_), QStringLiteral("bill.gone")),
                   {.icon = QStringLiteral("xmark.circle"), .tone = ChipTone::warning});
  }
  close();
}

void BillScreen::close(std::optional<BillExit> result) {
  Route* route = Route::of(this);
  Navigator* nav = route ? route->navigator() : nullptr;
  if (!nav || !route->isActive() || !nav->canPop()) return;
  std::any value = result ? std::any(*result) : std::any();
  if (nav->top() == route)
    nav->pop(std::move(value));
  else
    nav->removeRoute(route, std::move(value));
}

void BillScreen::run(QCoro::Task<> act, const char* where) { launch(std::move(act), where); }

void BillScreen::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const OrderState order = ref_.watch(orderProvider);
  const bool hasTill = ref_.select(shellProvider, [](const ShellState& s) { return s.ownTill.has_value(); });
  const QString locale = core->locale();
  const bool tablet = !isPhone(this);
  KavroHeader* header = page_->header();
  const std::optional<TicketView> ticket = bill::ticketOf(order, ticketId_);
  if (!ticket) {
    shape_ = order.openTickets.isEmpty() && order.isLoadingCatalog ? Shape::waiting : Shape::gone;
    header->setTitle(trKey(*core, QStringLiteral("bill.title")));
    header->setSubtitle(QString());
    header->setActions({});
    const QString key = shape_ == Shape::waiting ? QStringLiteral("waiting") : QStringLiteral("gone|") + locale;
    if (body_ && key == builtKey_) return;
    builtKey_ = key;
    builtTicket_.reset();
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
  const std::optional<QString> label = bill::tableLabelOf(order, *ticket);
  lastTitle_ = bill::titleOf(*ticket, label);
  header->setTitle(lastTitle_);
  header->setSubtitle(bill::subtitleOf(*core, *ticket, label, clock().wallNow(), locale));
  twoColumns_ = tablet && width() >= bill::kTwoColumnWidth;
  const QString key = QStringList{QString::number(int(tablet)), QString::number(int(twoColumns_)),
                                  QString::number(int(hasTill)), QString::number(int(order.hasFloor())),
                                  label.value_or(QStringLiteral("\x01")), order.currency, locale}
                          .join(QLatin1Char('|'));
  if (body_ && key == builtKey_ && builtTicket_ == ticket) return;
  builtKey_ = key;
  builtTicket_ = ticket;
  header->setActions(headerActions(*core, *ticket, label, order.hasFloor(), tablet));
  delete body_;
  body_ = buildBody(*core, order, *ticket, tablet, hasTill);
  host_->layout()->addWidget(body_);
}

QList<QWidget*> BillScreen::headerActions(KavroBridge& core, const TicketView& ticket,
                                          const std::optional<QString>& label, bool hasFloor, bool tablet) {
  QList<QWidget*> actions;
  if (tablet) {
    for (const KavroStatus& pill : bill::pillsOf(core, ticket)) actions << new KavroStatusPill(pill);
    for (Act act : bill::headerTiles(ticket, label, hasFloor)) {
      auto* tile = new KavroHeaderAction(actGlyph(act), [this, act] { runAct(act); }, trKey(core, bill::actLabelKey(act)));
      tile->setObjectName(bill::tileKey(act));
      actions << tile;
    }
  }
  auto* more = new KavroHeaderAction(KavroGlyph::more, [this] { run(this->more(), "bill more"); },
                                     trKey(core, QStringLiteral("chrome.more")));
  more->setObjectName(QStringLiteral("bill.more"));
  actions << more;
  return actions;
}

void BillScreen::runAct(Act act) {
  switch (act) {
    case Act::history: return run(history(), "bill history");
    case Act::move: return run(move(), "bill move");
    case Act::unseat: return run(unseat(), "bill unseat");
    case Act::tableActions: return tableActions();
    case Act::voidBill: return run(voidBill(), "bill void");
  }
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
    const QString fired = round.firedAt.isEmpty() ? QString() : core.formatTime(round.firedAt, TimeStyle::time);
    listColumn->addWidget(new BillRoundCard(round.number, round.lines, currency, roundWord, voidedWord, fired, onLine));
  }

  auto* customer = new OrderCustomerRow(ticket.customerId(), [this, id = ticket.id()](const std::optional<CustomerView>& c) {
    launch(ref_.notifier(orderProvider).setBillCustomer(id, c), "bill customer");
  });
  auto* totals = new BillTotals(core, ticket.bill(), ticket.totalMinor(), currency);

  KavroMoneyBar* chargeBar = nullptr;
  if (canCharge_) {
    chargeBar = new KavroMoneyBar(trKey(core, QStringLiteral("sell.charge")), floor::ticketAmountMinor(ticket), currency,
                                  [this] { run(charge(), "bill charge"); });
    chargeBar->setObjectName(QStringLiteral("bill.charge"));
    chargeBar->setVariant(KavroButtonVariant::primary);
    chargeBar->setBarEnabled(hasTill);
    if (!hasTill) chargeBar->setNote(trKey(core, QStringLiteral("waiter.need_shift")));
  }
  auto* addRound = new KavroButton(trKey(core, QStringLiteral("tables.add_round")),
                                   [this] { run(this->addRound(), "bill add round"); },
                                   canCharge_ ? KavroButtonVariant::secondary : KavroButtonVariant::primary);
  addRound->setGlyph(KavroGlyph::plus);
  addRound->setObjectName(QStringLiteral("bill.add_round"));

  if (twoColumns_) {
    listColumn->addStretch(1);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(g, 0, g, 0);
    row->setSpacing(16);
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
  QBoxLayout* area = phone && chargeBar ? static_cast<QBoxLayout*>(new QVBoxLayout(actions))
                                        : static_cast<QBoxLayout*>(new QHBoxLayout(actions));
  area->setContentsMargins(g, 12, g, 12);
  area->setSpacing(10);
  if (phone && chargeBar) {
    area->addWidget(chargeBar);
    area->addWidget(addRound);
  } else {
    area->addWidget(addRound, 1);
    if (chargeBar) area->addWidget(chargeBar, 1);
  }
  column->addWidget(actions);
  return body;
}

// ---- acts ---------------------------------------------------------------------------------------------------

QCoro::Task<> BillScreen::charge() {
  const AliveToken alive = ref_.alive();
  const std::optional<TicketView> ticket = current();
  if (!ticket) co_return;
  const std::optional<QString> label = bill::tableLabelOf(ref_.read(orderProvider), *ticket);
  ChargeTarget target(BillChargeTarget{*ticket, label.value_or(lastTitle_)});
  OrderNotifier& hub = ref_.notifier(orderProvider);
  const AliveToken hubAlive = hub.alive();
  ShowChargeActions actions{
      .onDone = [&hub, hubAlive](const ChargeOutcome&, DoneCardResult) {
        if (hubAlive) launch(hub.loadFloor(), "floor after charge");
      },
      .onPrinterSettings = [this, alive] {
        if (alive) launch(showPrinterSheet(this), "printer sheet");
      }};
  // The page's own charge removes its ticket: the page then closes without saying the bill is gone.
  leaving_ = true;
  QCoro::Task<std::optional<ChargeOutcome>> charging = showCharge(this, std::move(target), std::move(actions));
  const std::optional<ChargeOutcome> outcome = co_await std::move(charging);
  if (!alive) co_return;
  if (!outcome) {
    leaving_ = false;
    co_return;
  }
  // Registered before any other wait, so the done view's clear of the table waits for it.
  QCoro::Task<> after = hub.afterBillCharged(ticket->id());
  if (ticket->tableId()) {
    const std::shared_ptr<AfterChargeSteps> steps = ref_.read(afterChargeStepsProvider);
    after = steps->run(*ticket->tableId(), std::move(after));
  }
  co_await std::move(after);
  if (alive) close();
}

QCoro::Task<> BillScreen::addRound() {
  const AliveToken alive = ref_.alive();
  const std::optional<TicketView> ticket = current();
  if (!ticket) co_return;
  if (const std::optional<QString> tableId = ticket->tableId()) {
    QCoro::Task<std::optional<bool>> pushing =
        KavroPages::push<bool>(this, [id = *tableId]() -> QWidget* { return new TableOrderScreen(id); });
    co_await std::move(pushing);
    co_return;
  }
  // A counter bill: the counter cart's next round joins this ticket while the selling page is open.
  CartNotifier& counter = ref_.notifier(orderProvider).cartOf(std::nullopt);
  const AliveToken cartAlive = counter.alive();
  counter.selectTicket(ticket->id());
  QCoro::Task<std::optional<bool>> pushing =
      KavroPages::push<bool>(this, []() -> QWidget* { return new TakeawaySellScreen(true); });
  co_await std::move(pushing);
  if (alive && cartAlive) counter.selectTicket(std::nullopt);
}

QCoro::Task<> BillScreen::voidLine(TicketLineView line) {
  if (line.voided()) co_return;
  const AliveToken alive = ref_.alive();
  const std::optional<TicketView> ticket = current();
  if (!ticket) co_return;
  QCoro::Task<std::optional<VoidTicketResult>> asking = showWaiterVoidSheet(this, *ticket, bill::lineTitle(line));
  const std::optional<VoidTicketResult> result = co_await std::move(asking);
  if (!result || !alive) co_return;
  QCoro::Task<> voiding = ref_.notifier(orderProvider).voidTicketLine(ticket->id(), line.id(), result->reason);
  co_await std::move(voiding);
}

QCoro::Task<> BillScreen::voidBill() {
  const AliveToken alive = ref_.alive();
  const std::optional<TicketView> ticket = current();
  if (!ticket) co_return;
  QCoro::Task<std::optional<VoidTicketResult>> asking = showWaiterVoidSheet(this, *ticket, std::nullopt);
  const std::optional<VoidTicketResult> result = co_await std::move(asking);
  if (!result || !alive) co_return;
  leaving_ = true;
  QCoro::Task<> voiding = ref_.notifier(orderProvider).voidTicket(ticket->id(), result->reason);
  co_await std::move(voiding);
  if (!alive) co_return;
  // A void the core refused keeps the ticket open: the page stays (the hub has said why).
  if (current()) {
    leaving_ = false;
    co_return;
  }
  close();
}

QCoro::Task<> BillScreen::more() {
  const AliveToken alive = ref_.alive();
  const std::optional<TicketView> ticket = current();
  if (!ticket) co_return;
  const OrderState order = ref_.read(orderProvider);
  const std::optional<QString> label = bill::tableLabelOf(order, *ticket);
  const QList<Act> acts = bill::moreActs(*ticket, label, order.hasFloor(), isPhone(this));
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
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
      button->setAction([button, act] { KavroSheet::close(button, act); });
      column->addWidget(button);
    }
    return sheet;
  };
  const SheetOptions options{.size = SheetSize::hug, .maxWidth = 540};
  QCoro::Task<std::optional<Act>> asking = showKavroSheet<Act>(this, std::move(build), options);
  const std::optional<Act> chosen = co_await std::move(asking);
  if (chosen && alive) runAct(*chosen);
}

QCoro::Task<> BillScreen::move() {
  const AliveToken alive = ref_.alive();
  const std::optional<TicketView> ticket = current();
  if (!ticket || !ticket->tableId()) co_return;
  const QString from = *ticket->tableId();
  QCoro::Task<std::optional<TablePick>> picking =
      showTablePickerSheet(this, ref_, {.currentTableId = from, .allowClear = false, .forMove = true});
  const std::optional<TablePick> pick = co_await std::move(picking);
  if (!alive || !pick || !pick->tableId) co_return;
  // The page follows its ticket by id wherever it went.
  QCoro::Task<bool> moving = floor::moveParty(this, ref_, from, *pick->tableId);
  co_await std::move(moving);
}

QCoro::Task<> BillScreen::unseat() {
  const AliveToken alive = ref_.alive();
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  QCoro::Task<bool> asking =
      showKavroConfirm(this, trKey(*core, QStringLiteral("common.cancel")), trKey(*core, QStringLiteral("bill.void_bill")),
                       trKey(*core, QStringLiteral("floor.unseat")), trKey(*core, QStringLiteral("bill.unseat_has_bill")));
  const bool confirmed = co_await std::move(asking);
  if (!confirmed || !alive) co_return;
  co_await voidBill();
}

QCoro::Task<> BillScreen::history() {
  const std::optional<TicketView> ticket = current();
  if (!ticket || !ticket->tableId()) co_return;
  const std::optional<QString> label = bill::tableLabelOf(ref_.read(orderProvider), *ticket);
  if (!label) co_return;
  QCoro::Task<> showing = showTableHistory(this, *label, *ticket->tableId());
  co_await std::move(showing);
}

void BillScreen::tableActions() { close(BillExit::tableActions); }

}  // namespace kavro
