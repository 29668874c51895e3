/*
 * Builds the list of open bills, split into the signed-in person's own and the rest, and the sheet
 * that starts a new bill. A rebuild reads the order, tickets and floor states, groups and sorts
 * the tickets, turns each into row data, and replaces the body only when the key made from that
 * data differs. Placement, state changes, pull-to-refresh and a one-minute timer lead to rebuilds.
 * Tapping a row pushes that bill's page, while the new-bill flow runs in the controller and calls
 * back into the screen for its sheet and selling page.
 */
#include "feature_floor/bills_screen.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "app_core/core_access.h"
#include "app_core/ticks.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/clipped_text.h"
#include "design_system/field.h"
#include "design_system/page.h"
#include "design_system/refresh.h"
#include "design_system/responsive.h"
#include "design_system/sheet.h"
#include "design_system/states.h"
#include "design_system/tab_stack.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "feature_floor/bill_screen.h"
#include "feature_order/order_customer_row.h"
#include "feature_order/sell_screen.h"
#include "order_hub/floor_state.h"
#include "order_hub/order_providers.h"
#include "order_hub/tickets_state.h"
#include "records/floor_rules.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/bidi_text.h"

namespace kavro {

namespace bill {

// Ready bills come first, then the earlier opened. A ready bill from 12:30 precedes an unready one
// from 12:00, which precedes an unready one from 12:10. Equal bills give false both ways, as the
// standard sort requires.
bool sortsBefore(const TicketView& a, const TicketView& b) {
  if (a.ready() != b.ready()) return a.ready();
  return a.openedAt() < b.openedAt();
}

// Drops tickets that are not live and puts the rest in exactly one group. Names are compared
// trimmed but case-sensitively, so " Ana " matches "Ana" and "ana" does not.
BillGroups groupBills(const QList<TicketView>& tickets, const QString& displayName) {
  const QString me = displayName.trimmed();
  BillGroups groups;
  for (const TicketView& ticket : tickets) {
    if (!floor::isLiveTicket(ticket)) continue;
    // With an empty display name nothing is mine; without this test, tickets that have no waiter
    // would match it.
    const bool mine = !me.isEmpty() && ticket.waiterName().value_or(QString()).trimmed() == me;
    (mine ? groups.mine : groups.others) << ticket;
  }
  // The stable sort keeps tickets that tie on readiness and opening time in their incoming order,
  // so they do not swap places between rebuilds.
  std::stable_sort(groups.mine.begin(), groups.mine.end(), sortsBefore);
  std::stable_sort(groups.others.begin(), groups.others.end(), sortsBefore);
  return groups;
}

// Lines in rounds 1, 3 and 2 give 3; a ticket without lines gives 0, which the row reads as no
// round to show.
int highestRound(const TicketView& ticket) {
  int highest = 0;
  for (const TicketLineView& line : ticket.lines()) highest = std::max(highest, int(line.round()));
  return highest;
}

// Makes the data of one row without its tap handler, which the screen adds when it builds the
// widget. The subtitle joins only the parts that exist: elapsed time, round, waiter and customer,
// in that order. With a round 2 and waiter Ana but no readable opening time or customer, it is the
// round word, "2", a dot and "Ana".
KavroListRowData billRowData(KavroBridge& core, const TicketView& ticket, const std::optional<QString>& tableLabel,
                             const QString& currency, WallTime now, const QString& locale) {
  KavroListRowData data;
  data.variant = KavroListRowVariant::bill;
  data.title = titleOf(ticket, tableLabel);
  QStringList parts;
  if (const std::optional<QString> elapsed = elapsedText(ticket, now, locale)) parts << *elapsed;
  if (const int round = highestRound(ticket); round > 0)
    parts << trKey(core, QStringLiteral("tables.round")) + QLatin1Char(' ') + QString::number(round);
  if (const QString waiter = ticket.waiterName().value_or(QString()).trimmed(); !waiter.isEmpty()) parts << waiter;
  // The last argument is true when the bill has no table label.
  if (const std::optional<QString> customer = billCustomerLabel(core, ticket, !tableLabel)) parts << *customer;
  if (!parts.isEmpty()) data.subtitle = parts.join(QStringLiteral(" · "));
  const qint64 amount = floor::ticketAmountMinor(ticket);
  // Zero or negative amounts stay unset, which lets the screen's key use -1 for a missing amount.
  if (amount >= 1) data.amount = amount;
  data.currency = currency;
  // The same pills as the bill page; the first decides the row's tone.
  const QList<KavroStatus> pills = pillsOf(core, ticket);
  if (!pills.isEmpty()) {
    data.status = pills.first();
    data.tone = pills.first().tone;
  }
  return data;
}

}  // namespace bill

// ---- the new-bill sheet ---------------------------------------------------------------------------------

NewBillSheet::NewBillSheet(std::shared_ptr<std::optional<CustomerView>> chosen, QWidget* parent)
    : QWidget(parent),
      ref_(this, [this] { rebuild(); }),
      chosen_(std::move(chosen)),
      name_(new KavroTextController(QString(), this)) {
  setObjectName(QStringLiteral("bills.new_sheet"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(14);
  heading_ = new KavroClippedText(QString(), KavroType::h2(), this);
  column->addWidget(heading_);
  // Submitting the field closes the sheet with the typed text, the same result the continue button
  // gives.
  field_ = new KavroField(name_,
                          {.kind = KavroFieldKind::name,
                           .glyph = KavroGlyph::user,
                           .onSubmitted = [this](const QString& text) { KavroSheet::close(this, text); }},
                          this);
  field_->setObjectName(QStringLiteral("bills.guest_name"));
  column->addWidget(field_);
  customer_ = new OrderCustomerRow(std::nullopt, [this](const std::optional<CustomerView>& c) { choose(c); }, this);
  column->addWidget(customer_);
  go_ = new KavroButton(QString(), [this] { KavroSheet::close(this, name()); });
  go_->setObjectName(QStringLiteral("bills.continue"));
  column->addWidget(go_);
  // The heading, hint and button label start empty and are filled by this first rebuild, once the
  // sheet has been placed.
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

// Only texts are refreshed here, so a rebuild leaves the typed name and the chosen customer alone.
void NewBillSheet::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  heading_->setText(trKey(*core, QStringLiteral("bills.new_bill")));
  field_->setHint(trKey(*core, QStringLiteral("sell.guest_name")));
  go_->setLabel(trKey(*core, QStringLiteral("setup.continue")));
}

QString NewBillSheet::name() const { return name_->text(); }

// Writes through the pointer shared with the opener of the sheet, which reads the customer after
// the sheet has closed; the sheet's own result carries only the name.
void NewBillSheet::choose(const std::optional<CustomerView>& customer) {
  *chosen_ = customer;
  customer_->setCustomerId(customer ? std::optional(customer->customerId()) : std::nullopt);
  // A chosen customer names the bill; removing one leaves the name as typed.
  if (customer) name_->setText(customer->name());
}

// ---- the tab ----------------------------------------------------------------------------------------------

BillsScreen::BillsScreen(QWidget* parent) : QWidget(parent), ref_(this, [this] { rebuild(); }), acts_(ref_, views()) {
  setObjectName(QStringLiteral("bills-screen"));
  host_ = new QWidget;
  auto* hostColumn = new QVBoxLayout(host_);
  hostColumn->setContentsMargins(0, 0, 0, 0);
  auto* refresh = new KavroRefresh(
      [this, alive = ref_.alive()]() -> QCoro::Task<> {
        // The task may start after the screen is gone, so the token is tested before ref_ is used.
        if (!alive) co_return;
        co_await pullThenReread(ref_, [this] { return ref_.notifier(ticketsProvider).loadOpenTickets(); });
      },
      host_);
  page_ = new KavroPageScaffold(refresh, {.contentWidth = KavroContentWidth::reading, .frameBody = true, .title = QString()});
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(page_);
  whenPlaced(this, [this] {
    bill::keepTicketsFresh(ref_);
    ref_.rebuildNow();
  });
  // Elapsed times stay current.
  repaint_ = clock().every(Millis{60000}, [this] {
    ref_.rebuildNow();
  });
}

BillsScreen::~BillsScreen() = default;

// Watching the three states ties the screen to their changes. The header is set again on every
// run, whereas the body survives when its key is unchanged.
void BillsScreen::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const OrderState order = ref_.watch(orderProvider);
  const TicketsState tickets = ref_.watch(ticketsProvider);
  const FloorState floorNow = ref_.watch(floorProvider);
  const QString locale = core->locale();
  KavroHeader* header = page_->header();
  header->setTitle(trKey(*core, QStringLiteral("bills.title")));
  QList<QWidget*> actions;
  // The new-bill button appears only when there is no floor.
  if (!floorNow.hasFloor()) {
    auto* add = new KavroButton(trKey(*core, QStringLiteral("bills.new_bill")), [this] { launch(newBill(), "new bill"); },
                                KavroButtonVariant::primary, KavroButtonSize::compact);
    add->setGlyph(KavroGlyph::plus);
    add->setObjectName(QStringLiteral("bills.new_bill"));
    actions << add;
  }
  header->setActions(actions);

  const bill::BillGroups groups = bill::groupBills(tickets.openTickets, order.displayName);
  const WallTime now = clock().wallNow();
  // Keyed by what the rows show, so a re-read that changed nothing (new record objects, equal
  // values) keeps the rows and the scroll position.
  QHash<TicketId, KavroListRowData> rows;
  // Locale, currency and display name lead the key because they affect every row or the grouping,
  // even where no single row's text shows the change.
  QStringList key{locale, order.currency, order.displayName};
  for (const TicketView& t : groups.mine + groups.others) {
    const KavroListRowData data =
        bill::billRowData(*core, t, bill::tableLabelOf(floorNow, t), order.currency, now, locale);
    rows.insert(t.id(), data);
    // Elapsed time is part of the subtitle, so a minute tick replaces the rows only when some
    // shown text has moved on.
    key << t.id().wire() << data.title << data.subtitle.value_or(QString())
        << QString::number(data.amount.value_or(-1)) << (data.status ? data.status->label : QString())
        << QString::number(data.tone ? int(*data.tone) : -1);
  }
  // The first build has no body yet and must go on whatever the key says.
  if (body_ && key.join(QLatin1Char('|')) == builtKey_) return;
  builtKey_ = key.join(QLatin1Char('|'));
  // Deleting the old body also takes it out of the host's layout, so the new one is added alone;
  // on the first build the pointer is null and nothing happens.
  delete body_;
  if (groups.mine.isEmpty() && groups.others.isEmpty()) {
    body_ = new KavroPullable(new EmptyState({.icon = QStringLiteral("doc.text"),
                                              .title = trKey(*core, QStringLiteral("waiter.no_tickets"))}));
    body_->setObjectName(QStringLiteral("bills.empty"));
    host_->layout()->addWidget(body_);
    return;
  }
  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 8, 0, 24);
  column->setSpacing(8);
  // Adds one card of rows, under a header with the ticket count when a title is given.
  const auto group = [&](const QString& name, const std::optional<QString>& title, const QList<TicketView>& tickets) {
    if (title) {
      auto* header = new KavroSectionHeader(*title);
      header->setObjectName(QStringLiteral("bills.group.") + name);
      header->setTrailing(new KavroRoleText(bidi::ltr(QString::number(tickets.size())), KavroType::num(),
                                            &KavroColors::textMuted, 1));
      column->addWidget(header);
    }
    auto* card = new KavroCard;
    card->setFlush(true);
    card->setObjectName(QStringLiteral("bills.card.") + name);
    bool first = true;
    for (const TicketView& ticket : tickets) {
      // Hairlines go between rows only: three tickets get two.
      if (!first) card->addChild(new KavroHairline);
      first = false;
      KavroListRowData data = rows.value(ticket.id());
      // The handler holds its own copy of the ticket, since the lists of this rebuild are gone by
      // the time of a tap.
      data.onTap = [this, ticket] { launch(open(ticket), "open bill"); };
      auto* row = new KavroListRow(std::move(data));
      row->setObjectName(QStringLiteral("bills.row.") + ticket.id().wire());
      card->addChild(row);
    }
    column->addWidget(card);
    column->addSpacing(16);
  };
  // The others get a heading only when there is a group of mine above them; alone, they form an
  // untitled list.
  const bool hasMine = !groups.mine.isEmpty();
  if (hasMine) group(QStringLiteral("mine"), trKey(*core, QStringLiteral("bills.mine")), groups.mine);
  if (!groups.others.isEmpty())
    group(QStringLiteral("others"), hasMine ? std::optional(trKey(*core, QStringLiteral("bills.others"))) : std::nullopt,
          groups.others);
  column->addStretch(1);
  body_ = new KavroPullable(list);
  body_->setObjectName(QStringLiteral("bills.list"));
  host_->layout()->addWidget(body_);
}

// Hands the page only the id, as the page looks its ticket up itself. The false means it is opened
// without the right to charge, and its exit result is not used.
QCoro::Task<> BillsScreen::open(TicketView ticket) {
  const TicketId id = ticket.id();
  QCoro::Task<std::optional<BillExit>> pushing =
      KavroPages::push<BillExit>(this, [id]() -> QWidget* { return new BillScreen(id, false); });
  co_await std::move(pushing);
}

QCoro::Task<> BillsScreen::newBill() {
  return acts_.newBill();
}

// Called while the constructor is still initialising members, so it must only build the callbacks
// and leave the members unread; the callbacks use the screen later, when the flow runs.
BillsViews BillsScreen::views() {
  return {.askNewBill = [this]() -> QCoro::Task<std::optional<NewBillAnswer>> {
            // Shared ownership keeps the choice readable here after the sheet widget has been
            // destroyed. It starts as no customer and stays so if none is picked.
            auto chosen = std::make_shared<std::optional<CustomerView>>();
            SheetBuilder build = [chosen]() -> QWidget* { return new NewBillSheet(chosen); };
            const SheetOptions options{.size = SheetSize::hug, .maxWidth = 540};
            QCoro::Task<std::optional<QString>> asking = showKavroSheet<QString>(this, std::move(build), options);
            const std::optional<QString> name = co_await std::move(asking);
            // A dismissed sheet gives no name, and any customer picked before that is dropped with
            // it.
            if (!name) co_return std::nullopt;
            co_return NewBillAnswer{*name, *chosen};
          },
          .openSelling = [this]() -> QCoro::Task<> {
            // The flow waits until the selling page closes and ignores its result.
            QCoro::Task<std::optional<bool>> pushing =
                KavroPages::push<bool>(this, []() -> QWidget* { return new TakeawaySellScreen(true); });
            co_await std::move(pushing);
          }};
}

}  // namespace kavro
