/*
 * Works out what the floor's list says about each table: its live ticket, urgency, possible
 * actions and place in the order. buildFloorRows matches one live ticket to each table, derives
 * urgency and seated time from a single `now`, and sorts on keys computed beforehand.
 * needsAttention then filters such rows without reordering them, and waitTone colours a waiting
 * time. The table model answers the same questions for one table, reading the clock when it was
 * given no time.
 */
#include "feature_floor/floor_list.h"

#include <algorithm>

#include "toolkit/clock.h"

namespace kavro::floor {

namespace {

// Blank text counts as absent: "  " gives none and " Ada " gives "Ada".
std::optional<QString> trimmedText(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  QString t = text->trimmed();
  if (t.isEmpty()) return std::nullopt;
  return t;
}

// Narrower than QChar::isDigit, which also accepts the digits of other scripts.
bool isAsciiDigit(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The same 45 minutes at which waitTone turns to warning. The number is written separately there,
// so a change here does not carry over.
constexpr std::chrono::minutes kAttentionAfter{45};

}  // namespace

QString floorActionName(FloorAction action) {
  switch (action) {
    case FloorAction::seat: return QStringLiteral("seat");
    case FloorAction::takeOrder: return QStringLiteral("takeOrder");
    case FloorAction::openBill: return QStringLiteral("openBill");
    case FloorAction::charge: return QStringLiteral("charge");
    case FloorAction::addRound: return QStringLiteral("addRound");
    case FloorAction::move: return QStringLiteral("move");
    case FloorAction::unseat: return QStringLiteral("unseat");
    case FloorAction::cleared: return QStringLiteral("cleared");
    case FloorAction::seatBooking: return QStringLiteral("seatBooking");
    case FloorAction::noShow: return QStringLiteral("noShow");
    case FloorAction::walkIn: return QStringLiteral("walkIn");
    case FloorAction::voidBill: return QStringLiteral("voidBill");
    case FloorAction::history: return QStringLiteral("history");
  }
  // Reached by a value with no case above. Leaving out a default lets compilers warn when an
  // enumerator is missed.
  return {};
}

std::optional<QString> partyNameOf(const FloorTableStateView& table, const std::optional<TicketView>& ticket) {
  // The first present name counts, blank or not, as the table's party name only stands in for a
  // ticket without one.
  const std::optional<QString>& name = ticket && ticket->guestName() ? ticket->guestName() : table.partyName();
  // A ticket named "  " therefore gives none, even when the table's party is "Ada".
  return trimmedText(name);
}

std::optional<qint64> tableAmountOf(const std::optional<TicketView>& ticket) {
  if (!ticket) return std::nullopt;
  const qint64 amount = ticketAmountMinor(*ticket);
  // Zero and negative amounts count as no amount, so a returned value is at least 1.
  if (amount < 1) return std::nullopt;
  return amount;
}

WallTime FloorTableModel::nowOrClock() const {
  // Without a set time each call reads the clock anew, so two calls on one model can see different
  // times.
  return now_ ? *now_ : clock().wallNow();
}

FloorUrgency FloorTableModel::urgency() const {
  return urgencyOf(table_, ticket_, nowOrClock());
}

std::optional<QString> FloorTableModel::server() const {
  if (!ticket_) return std::nullopt;
  return trimmedText(ticket_->waiterName());
}

QList<FloorAction> FloorTableModel::actions(bool canCharge) const {
  using A = FloorAction;
  // The first three cases are settled by urgency alone, whatever the ticket or `canCharge`; the
  // occupied ones go on below.
  switch (urgency()) {
    case FloorUrgency::needsClearing: return {A::cleared, A::history};
    case FloorUrgency::reserved: return {A::seatBooking, A::noShow, A::walkIn, A::history};
    case FloorUrgency::free: return {A::seat, A::history};
    case FloorUrgency::seated:
    case FloorUrgency::foodReady: break;
  }
  // Without a ticket there is nothing to charge or void, and the party can still be unseated. Once
  // a ticket exists, unseating is no longer offered and voiding is.
  if (!ticket_) return {A::takeOrder, A::move, A::unseat, A::openBill, A::history};
  QList<FloorAction> actions;
  if (canCharge) actions << A::charge;
  actions << A::addRound << A::move << A::openBill << A::voidBill << A::history;
  return actions;
}

std::optional<Duration> FloorTableModel::seatedForOf(const FloorTableStateView& table,
                                                     const std::optional<TicketView>& ticket, WallTime time,
                                                     bool occupied) {
  if (!occupied) return std::nullopt;
  return floor::seatedFor(table, ticket, time);
}

QHash<TableId, TicketView> liveTicketsByTable(const QList<TicketView>& tickets) {
  QHash<TableId, TicketView> byTable;
  // The first live ticket in list order wins; later ones for the same table are ignored, as are
  // tickets without a table.
  for (const TicketView& t : tickets)
    if (t.tableId() && isLiveTicket(t) && !byTable.contains(*t.tableId())) byTable.insert(*t.tableId(), t);
  return byTable;
}

// Builds a sort key that puts numbers in counting order by padding the first run of digits to six:
// "T2" becomes "t000002" and sorts before "T10", "t000010". Later digit runs stay as text.
QString naturalLabel(const QString& label) {
  const QString trimmed = label.trimmed();
  qsizetype start = 0;
  while (start < trimmed.size() && !isAsciiDigit(trimmed[start])) ++start;
  if (start == trimmed.size()) return label.toLower();
  qsizetype end = start;
  while (end < trimmed.size() && isAsciiDigit(trimmed[end])) ++end;
  const QString rest = trimmed.mid(end);
  // The rest of the label is matched by a dot, which stops at a line break: such a label has no digits
  // for the pattern.
  if (rest.contains(QLatin1Char('\n')) || rest.contains(QLatin1Char('\r'))) return label.toLower();
  // Padding never cuts, so a run of seven digits stays whole, but the counting order holds just up
  // to six.
  return trimmed.left(start).toLower() + trimmed.mid(start, end - start).rightJustified(6, QLatin1Char('0')) +
         rest.toLower();
}

QList<FloorRow> buildFloorRows(WallTime now, const QList<FloorTableStateView>& tables,
                               const std::function<std::optional<TicketView>(const TableId&)>& ticketOf) {
  struct Keyed {
    FloorRow row;
    std::optional<Duration> seated;
    QString label;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(size_t(tables.size()));
  for (const FloorTableStateView& table : tables) {
    std::optional<TicketView> ticket = ticketOf(table.id());
    // Must come before the next line, which moves the ticket into the row.
    const FloorUrgency urgency = urgencyOf(table, ticket, now);
    FloorRow row{table, std::move(ticket), urgency};
    std::optional<Duration> seated = row.seatedFor(now);
    keyed.push_back({std::move(row), seated, naturalLabel(table.label())});
  }
  // Keys are computed once, so the comparison is a strict weak order whatever the stamps say.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    // The order of the enumerators is the order of the list, so rearranging FloorUrgency
    // rearranges the page.
    if (a.row.urgency != b.row.urgency) return a.row.urgency < b.row.urgency;
    // Both rows share an urgency here, so checking one is enough. The longest seated comes first,
    // 50 minutes before 20, and a row without a time goes after those with one.
    if (isOccupied(a.row.urgency) && a.seated != b.seated) {
      if (!a.seated) return false;
      if (!b.seated) return true;
      return *a.seated > *b.seated;
    }
    // Decides between equal times and among tables that are not occupied. Equal labels keep the
    // order they came in, as the sort is stable.
    return a.label < b.label;
  });
  QList<FloorRow> rows;
  rows.reserve(qsizetype(keyed.size()));
  for (Keyed& k : keyed) rows.append(std::move(k.row));
  return rows;
}

QList<FloorRow> buildFloorRows(WallTime now, const QList<FloorTableStateView>& tables, const QList<TicketView>& tickets) {
  // Indexed once, so the tickets are not searched again for each table. The lambda may hold it by
  // reference because it is used only during the call.
  const QHash<TableId, TicketView> live = liveTicketsByTable(tickets);
  return buildFloorRows(now, tables, [&live](const TableId& id) -> std::optional<TicketView> {
    const auto it = live.constFind(id);
    if (it == live.constEnd()) return std::nullopt;
    return *it;
  });
}

QList<FloorRow> needsAttention(const QList<FloorRow>& rows, WallTime now) {
  QList<FloorRow> out;
  for (const FloorRow& row : rows) {
    switch (row.urgency) {
      case FloorUrgency::foodReady:
      case FloorUrgency::needsClearing:
      case FloorUrgency::reserved: out.append(row); break;
      case FloorUrgency::seated:
        // An unknown seated time counts as zero and keeps the row out; 44:59 is left out too, and
        // 45:00 is listed.
        if (FloorTableModel::seatedForOf(row.table, row.ticket, now, true).value_or(Duration{0}) >= kAttentionAfter)
          out.append(row);
        break;
      case FloorUrgency::free: break;
    }
  }
  return out;
}

KavroTone waitTone(std::optional<Duration> duration) {
  // Whole minutes, rounded down: 89:59 counts as 89 and is still a warning, 90:00 is danger. No
  // duration counts as zero and stays neutral.
  const qint64 minutes = std::chrono::duration_cast<std::chrono::minutes>(duration.value_or(Duration{0})).count();
  if (minutes >= 90) return KavroTone::danger;
  if (minutes >= 45) return KavroTone::warning;
  return KavroTone::neutral;
}

}  // namespace kavro::floor
