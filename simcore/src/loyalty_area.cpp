/*
 * Runs the loyalty programme on the store's tables: finding members, offering and taking rewards,
 * and crediting sales. A lookup yields a scan (member, rewards, recent ledger), which the board
 * and toggle logic combines with reward lines built from a cart or a bill. Picks are trimmed to
 * what fits while choosing, but at checkout the redemptions are priced strictly and then paid from
 * the balance. Earning takes another path: award checks the sale and queues an outbox item, and
 * credit applies such a payload to balance and ledger. The ledger's earn row for an order is what
 * stops a second credit.
 */
#include "loyalty_area.h"

#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <limits>

#include "core_bridge/counted_text.h"
#include "core_bridge/generated/api/error.h"
#include "money.h"
#include "customer_area.h"
#include "keys.h"
#include "simcore/device_sync.h"
#include "simcore/session_core.h"
#include "simcore/sim_clock.h"
#include "simcore/site.h"
#include "simcore/store.h"

namespace simcore {

using namespace kavro;

namespace {

// Seven days in milliseconds, the longest time after a sale that points can still be added.
constexpr qint64 kWindowMs = 7LL * 24 * 3600 * 1000;
// A sale stamped up to five minutes ahead of the present clock is still accepted, see windowOpen.
constexpr qint64 kClockSlackMs = 5LL * 60 * 1000;
constexpr int kLedgerShown = 10;

// With no programme row these defaults stand: disabled, so unitsFor gives 0.
struct Programme {
  bool enabled = false;
  QString name;
  QString unitKind;  // as the records name it: "visits" for stamps, else "points"
  qint64 goal = 0;
  qint64 earnEveryMinor = 0;
};

Programme programmeOf(Store& store) {
  Programme p;
  SQLite::Statement q(store.db(), "SELECT enabled, name, unit_kind, goal, earn_every_minor FROM loyalty_programme");
  if (!q.executeStep()) return p;
  p.enabled = q.getColumn(0).getInt() != 0;
  p.name = sql::text(q.getColumn(1));
  p.unitKind = q.getColumn(2).getString() == "stamps" ? QStringLiteral("visits") : QStringLiteral("points");
  p.goal = q.getColumn(3).getInt64();
  p.earnEveryMinor = q.getColumn(4).getInt64();
  return p;
}

// A programme that counts visits gives one stamp a sale; one that counts points, one per
// `earnEveryMinor` of the total (a whole currency unit when unset).
qint64 unitsFor(const Programme& p, qint64 totalMinor) {
  // A total of 1250 with earnEveryMinor 500 earns 2 units, the remainder being dropped; with it
  // unset, 1250 / 100 earns 12. A negative total earns 0.
  if (!p.enabled) return 0;
  if (p.unitKind == LoyaltyUnit::visits) return 1;
  return std::max<qint64>(0, totalMinor) / (p.earnEveryMinor > 0 ? p.earnEveryMinor : 100);
}

// Keeps ASCII digits only, so a plus sign, spaces and digits of other scripts drop out.
QString digitsOf(const QString& text) {
  QString out;
  for (const QChar c : text)
    if (c >= u'0' && c <= u'9') out += c;
  return out;
}

// Phone numbers match on their last nine digits (the number without the country or trunk prefix).
bool samePhone(const QString& a, const QString& b) {
  const QString x = digitsOf(a);
  const QString y = digitsOf(b);
  // A number shorter than nine digits must match in full, and text without digits matches nothing,
  // not even another empty one.
  if (x.size() < 9 || y.size() < 9) return !x.isEmpty() && x == y;
  return x.right(9) == y.right(9);
}

// Gives nothing for a stamp that cannot be read, so the caller decides what that means. Qt reads a
// stamp without a zone as local time.
std::optional<qint64> stampMs(const QString& stamp) {
  const QDateTime at = QDateTime::fromString(stamp.trimmed(), Qt::ISODateWithMs);
  if (!at.isValid()) return std::nullopt;
  return at.toMSecsSinceEpoch();
}

QString jsonText(const QJsonObject& o) {
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Throws, so code after a refuse call may rely on the condition it checked, such as an optional
// holding a value.
[[noreturn]] void refuse(const QString& field, const QString& detail) {
  throw KavroError::validation(field, detail);
}

// The reward each reward line names (its id), with what one of it costs in units.
QHash<QString, qint64> rewardCosts(const LoyaltyScanView& scan) {
  // Callers look a reward up with -1 as the fallback, which keeps "not offered" apart from a
  // reward that costs 0.
  QHash<QString, qint64> costs;
  for (const LoyaltyRewardView& r : scan.rewards()) costs.insert(r.id(), r.auxNumber());
  return costs;
}

// The flags are those linesOf sets: in a deal, a staff drink, a combo. Any one of them rules the
// line out.
bool redeemable(const RewardLineInput& line) {
  return !line.auxFlag() && !line.auxSecondFlag() && !line.auxThirdFlag();
}

// The picks that fit: lines that exist and may be redeemed, never more than a line holds, and never
// more than the balance pays for, taken in the order picked. Counts by line, in the order first picked.
QList<RewardPick> fitting(const QList<RewardLineInput>& lines, const LoyaltyScanView& scan,
                          const QList<RewardPick>& picks, qint64* left) {
  const QHash<QString, qint64> costs = rewardCosts(scan);
  qint64 balance = scan.member().balance();
  QList<RewardPick> out;
  for (const RewardPick& pick : picks) {
    // Picks may be older than the lines, so one that points past the list is dropped rather than
    // refused.
    if (pick.lineIndex() >= quint32(lines.size()) || pick.auxCount() < 1) continue;
    const RewardLineInput& line = lines[qsizetype(pick.lineIndex())];
    const qint64 cost = costs.value(line.auxNote().value_or(QString()), -1);
    if (!redeemable(line) || cost < 0) continue;
    // A line picked twice is merged into its first entry, and the units already accepted count
    // against the line's quantity.
    auto same = std::find_if(out.begin(), out.end(), [&](const RewardPick& p) { return p.lineIndex() == pick.lineIndex(); });
    const qint64 already = same == out.end() ? 0 : same->auxCount();
    qint64 count = std::min<qint64>(pick.auxCount(), line.quantity() - already);
    // With balance 25, cost 10 and a pick of 3, 25 / 10 leaves a count of 2 and a balance of 5. A
    // reward that costs 0 skips the division and is held back by the quantity alone.
    if (cost > 0) count = std::min(count, balance / cost);
    if (count < 1) continue;
    balance -= count * cost;
    if (same == out.end())
      out.append(RewardPick(pick.lineIndex(), qint32(count)));
    else
      *same = RewardPick(pick.lineIndex(), qint32(already + count));
  }
  if (left) *left = balance;
  return out;
}

// Writes the ledger row only; the caller changes the balance in the same store write, so the two
// stay in step. Units are signed: positive for earned, negative for redeemed.
void ledgerEntry(SQLite::Database& db, const QString& memberId, qint64 units, const char* kind, const QString& orderId,
                 const QString& at) {
  SQLite::Statement entry(db,
                          "INSERT INTO loyalty_ledger (id, member_id, units, kind, order_id, at) VALUES (?, ?, ?, ?, ?, ?)");
  sql::bind(entry, 1, QStringLiteral("ll-") + QUuid::createUuid().toString(QUuid::Id128).left(16));
  sql::bind(entry, 2, memberId);
  entry.bind(3, static_cast<int64_t>(units));
  entry.bind(4, kind);
  sql::bind(entry, 5, orderId);
  sql::bind(entry, 6, at);
  entry.exec();
}

// Returns the first match, which is enough because fitting leaves at most one entry for a line.
qint32 pickedOf(const QList<RewardPick>& picks, quint32 lineIndex) {
  for (const RewardPick& p : picks)
    if (p.lineIndex() == lineIndex) return p.auxCount();
  return 0;
}

}  // namespace

// One row of loyalty_members as read at that moment; its balance goes stale after a redeem or a
// credit, so read the member again then.
struct LoyaltyArea::Member {
  QString id;
  std::optional<QString> customerId;
  QString name;
  std::optional<QString> cardCode;
  std::optional<QString> phone;
  qint64 balance = 0;
};

// Both references are kept, so the site and its store must outlive this object.
LoyaltyArea::LoyaltyArea(Site& site, Texts tr) : site_(site), store_(site.store()), tr_(std::move(tr)) {}

LoyaltyProgrammeView LoyaltyArea::programme() const {
  const Programme p = programmeOf(store_);
  return LoyaltyProgrammeView(p.enabled, p.unitKind, p.name, QString());
}

// Sorts typed or scanned text into card token, phone number or neither. " kv-00123 " becomes the
// token "KV-00123"; the token test comes first, on the trimmed text.
LoyaltyScanInput LoyaltyArea::classify(const QString& text) {
  static const QRegularExpression token(QStringLiteral("^KV-[0-9]{4,12}$"), QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression phone(QStringLiteral("^\\+?[0-9]{7,15}$"));
  const QString t = text.trimmed();
  if (token.match(t).hasMatch()) return LoyaltyScanInput(QStringLiteral("token"), t.toUpper());
  QString compact = t;
  // Spaces, hyphens and parentheses are removed before the phone test, and the compact form is
  // what is returned. Seven to fifteen digits must remain, with an optional leading plus.
  compact.remove(QRegularExpression(QStringLiteral("[ \\-()]")));
  if (phone.match(compact).hasMatch()) return LoyaltyScanInput(QStringLiteral("phone"), compact);
  return LoyaltyScanInput(QStringLiteral("unknown"), QString());
}

// The condition is joined into the SQL as text, so it must be a fixed fragment with exactly one
// placeholder; the value itself is bound. If several rows match, the first one returned by the
// query is taken.
std::optional<LoyaltyArea::Member> LoyaltyArea::member(const QString& where, const QString& value) const {
  SQLite::Statement q(store_.db(),
                      ("SELECT id, customer_id, name, card_code, phone, balance FROM loyalty_members WHERE " + where)
                          .toStdString());
  sql::bind(q, 1, value);
  if (!q.executeStep()) return std::nullopt;
  return Member{sql::text(q.getColumn(0)), sql::optText(q.getColumn(1)), sql::text(q.getColumn(2)),
                sql::optText(q.getColumn(3)), sql::optText(q.getColumn(4)), q.getColumn(5).getInt64()};
}

// Stored numbers may be written in different ways, so the rows are compared one by one with
// samePhone instead of in SQL. Rowid order makes the earliest stored member win when two share a
// number.
std::optional<LoyaltyArea::Member> LoyaltyArea::memberByPhone(const QString& phone) const {
  SQLite::Statement q(store_.db(), "SELECT id, phone FROM loyalty_members WHERE phone IS NOT NULL ORDER BY rowid");
  while (q.executeStep())
    if (samePhone(sql::text(q.getColumn(1)), phone)) {
      // The id is copied before the reset, since the column can no longer be read after it; the
      // reset ends this query before the next one starts.
      const QString id = sql::text(q.getColumn(0));
      q.reset();
      return member(QStringLiteral("id = ?"), id);
    }
  return std::nullopt;
}

LoyaltyMemberView LoyaltyArea::memberView(const Member& m) const {
  const Programme p = programmeOf(store_);
  // Entries of +10, +5 and -8 give 15 earned, 8 spent and a count of 3. COALESCE turns the NULL
  // that SUM gives without matching rows into 0, and an aggregate without GROUP BY yields one row
  // even for an empty ledger.
  SQLite::Statement totals(store_.db(),
                           "SELECT COALESCE(SUM(CASE WHEN units > 0 THEN units END), 0), "
                           "COALESCE(-SUM(CASE WHEN units < 0 THEN units END), 0), count(*) "
                           "FROM loyalty_ledger WHERE member_id = ?");
  sql::bind(totals, 1, m.id);
  totals.executeStep();
  // The balance comes from the member row, not from the ledger sums.
  return LoyaltyMemberView({.id = m.id,
                            .name = m.name,
                            .auxText = m.customerId.value_or(QString()),
                            .unitKind = p.unitKind,
                            .balance = m.balance,
                            .goal = p.goal,
                            .auxNumber = totals.getColumn(0).getInt64(),
                            .auxSecondNumber = totals.getColumn(1).getInt64(),
                            .auxThirdNumber = totals.getColumn(2).getInt64(),
                            .auxFlag = m.customerId.has_value(),
                            .auxCode = m.cardCode.value_or(QString()),
                            .auxNote = p.name});
}

// Collects what the counter needs about one member: the view, the active rewards with how often
// the balance covers each, and the latest ledger entries.
LoyaltyScanView LoyaltyArea::scanOf(const Member& m) const {
  const Programme p = programmeOf(store_);
  QList<LoyaltyRewardView> rewards;
  SQLite::Statement r(store_.db(),
                      "SELECT id, name, cost_units, item_id FROM loyalty_rewards WHERE active = 1 ORDER BY rowid");
  while (r.executeStep()) {
    // A balance of 25 covers a cost of 10 twice. A cost of 0 would divide by zero, so such a
    // reward reports 0 here although fitting lets it be taken.
    const qint64 cost = r.getColumn(2).getInt64();
    rewards.append(LoyaltyRewardView({.id = sql::text(r.getColumn(0)),
                                      .name = sql::text(r.getColumn(1)),
                                      .auxNumber = cost,
                                      .auxText = sql::optText(r.getColumn(3)).value_or(QString()),
                                      .auxSecondNumber = cost > 0 ? m.balance / cost : 0}));
  }
  QList<LoyaltyLedgerView> ledger;
  // Newest first; rowid settles the order of entries that carry the same stamp.
  SQLite::Statement l(store_.db(),
                      "SELECT id, units, kind, note, order_id, at FROM loyalty_ledger WHERE member_id = ? "
                      "ORDER BY at DESC, rowid DESC LIMIT ?");
  sql::bind(l, 1, m.id);
  l.bind(2, kLedgerShown);
  while (l.executeStep())
    ledger.append(LoyaltyLedgerView({.id = sql::text(l.getColumn(0)),
                                     .auxNumber = l.getColumn(1).getInt64(),
                                     .auxText = sql::text(l.getColumn(2)),
                                     .auxLabel = p.name,
                                     .auxNote = sql::optText(l.getColumn(3)),
                                     .auxRef = sql::optText(l.getColumn(4)),
                                     .auxStamp = sql::text(l.getColumn(5))}));
  // With goal 10 a balance of 7 leaves 3 to go; once the balance reaches the goal there is no
  // value at all, rather than 0.
  const std::optional<qint64> toGoal =
      p.goal > m.balance ? std::optional<qint64>(p.goal - m.balance) : std::nullopt;
  return LoyaltyScanView({.member = memberView(m),
                          .rewards = rewards,
                          .ledger = ledger,
                          .auxFlag = p.enabled,
                          .auxNumber = SimClock::nowMs(),
                          .auxExtraNumber = toGoal});
}

LoyaltyScanView LoyaltyArea::lookup(const std::optional<QString>& token, const std::optional<QString>& phone) const {
  // Exactly one of the two must be given: both and neither are refused alike, and before the
  // offline check.
  if (token.has_value() == phone.has_value()) refuse(QString(), QStringLiteral("scan a card or type a phone number"));
  // Members are read from the local store, yet a lookup is still refused while the service is
  // offline.
  if (World::offline()) throw KavroError::offline(QStringLiteral("could not reach the service"));
  const std::optional<Member> m =
      token ? member(QStringLiteral("card_code = ? COLLATE NOCASE"), token->trimmed()) : memberByPhone(*phone);
  if (!m) refuse(QString(), tr_(QStringLiteral("loyalty.member_unknown")));
  return scanOf(*m);
}

// Reads a known member again by id, for instance to see a changed balance; it is refused offline
// just as lookup is.
LoyaltyScanView LoyaltyArea::refresh(const QString& memberId) const {
  if (World::offline()) throw KavroError::offline(QStringLiteral("could not reach the service"));
  const std::optional<Member> m = member(QStringLiteral("id = ?"), memberId);
  if (!m) refuse(QStringLiteral("member_id"), QStringLiteral("names no member"));
  return scanOf(*m);
}

std::optional<CustomerView> LoyaltyArea::customerOf(const QString& memberId) const {
  return CustomerArea(store_).forMember(memberId);
}

// Brings cart lines into the common form that linesOf works on. The item ids of a line's parts go
// along, since a line with parts is treated as a combo.
QList<RewardLineInput> LoyaltyArea::rewardLines(const QList<CartLineView>& cartLines) const {
  QList<Source> sources;
  for (const CartLineView& line : cartLines) {
    Source s{line.name(), line.lineKey(), line.itemId(), {}, line.qty(), line.lineTotalMinor(),
             line.dealCutMinor() > 0, line.staffDrink().has_value()};
    for (const CartPartView& part : line.parts()) s.partItemIds << part.itemId();
    sources << s;
  }
  return linesOf(sources);
}

// The counterpart of rewardLines for an open bill: closed bills are refused and voided lines left
// out. What the cart knows directly is worked out here from the stored charge and the line's
// config.
QList<RewardLineInput> LoyaltyArea::billRewardLines(const QString& ticketId) const {
  SQLite::Statement open(store_.db(), "SELECT 1 FROM tickets WHERE id = ? AND closed_at IS NULL");
  sql::bind(open, 1, ticketId);
  if (!open.executeStep()) refuse(QStringLiteral("ticket_id"), QStringLiteral("names no open bill"));
  open.reset();
  QList<Source> sources;
  SQLite::Statement q(store_.db(),
                      "SELECT id, COALESCE(item_id, ''), name, qty, total_minor, config FROM ticket_lines "
                      "WHERE ticket_id = ? AND voided = 0 ORDER BY position, rowid");
  sql::bind(q, 1, ticketId);
  while (q.executeStep()) {
    const QJsonObject config = QJsonDocument::fromJson(sql::text(q.getColumn(5)).toUtf8()).object();
    const qint64 qty = q.getColumn(3).getInt64();
    const qint64 charged = q.getColumn(4).getInt64();
    // Two units at 400 give a gross of 800; a charge of 600 then marks the line as in a deal, with
    // 800 as its total. Without a unitMinor the gross is 0, so the charge stands and no deal is
    // seen.
    const qint64 gross = qty * config.value(QLatin1String("unitMinor")).toInteger();
    // A staff drink may also be charged below its price, so it is flagged as such and kept out of
    // the deal test.
    const bool staff = config.contains(QLatin1String("staffCompLabel"));
    // A bill keeps what its lines were charged: a line charged below its price was in a deal.
    Source s{sql::text(q.getColumn(2)), sql::text(q.getColumn(0)), sql::text(q.getColumn(1)), {}, qty,
             std::max(gross, charged), !staff && charged < gross, staff};
    sources << s;
  }
  return linesOf(sources);
}

// Lines without a reward are left out, so a position in the result can differ from auxPosition,
// the place in the sources. If only the second source has a reward, it becomes entry 0 with
// auxPosition 1. Picks and redemptions count by place in the result.
QList<RewardLineInput> LoyaltyArea::linesOf(const QList<Source>& sources) const {
  QHash<QString, QString> rewardOfItem;
  SQLite::Statement q(store_.db(),
                      "SELECT item_id, id FROM loyalty_rewards WHERE active = 1 AND item_id IS NOT NULL ORDER BY rowid");
  while (q.executeStep()) {
    const QString item = sql::text(q.getColumn(0));
    // When several active rewards name the same item, the one stored first is kept.
    if (!rewardOfItem.contains(item)) rewardOfItem.insert(item, sql::text(q.getColumn(1)));
  }
  QList<RewardLineInput> out;
  for (qsizetype i = 0; i < sources.size(); ++i) {
    const Source& line = sources[i];
    const bool combo = !line.partItemIds.isEmpty();
    // The line's own item comes first, then the first part that has a reward. A combo found this
    // way stays in the list, but its flag makes it unavailable, so the board can say why.
    QString reward = rewardOfItem.value(line.itemId);
    for (const QString& part : line.partItemIds)
      if (reward.isEmpty()) reward = rewardOfItem.value(part);
    // The quantity check also keeps the unit price below from dividing by zero. That price is
    // rounded down: 1000 over 3 units gives 333.
    if (reward.isEmpty() || line.qty < 1) continue;
    // One free unit takes off what one unit of the line is charged.
    out.append(
        RewardLineInput({.name = line.name,
                         .auxPosition = quint32(i),
                         .auxText = line.key,
                         .auxNote = reward,
                         .quantity = qint32(std::min<qint64>(line.qty, std::numeric_limits<qint32>::max())),
                         .auxMinor = line.totalMinor / line.qty,
                         .auxFlag = line.inDeal,
                         .auxSecondFlag = line.staffDrink,
                         .auxThirdFlag = combo}));
  }
  return out;
}

// Checks the redemptions strictly and totals them. Where fitting trims a pick, this throws on the
// first entry that does not hold, so nothing is accepted in part. The balance is not looked at
// here; redeem does that.
LoyaltyArea::Redeemed LoyaltyArea::priced(const QList<RewardLineInput>& lines,
                                          const QList<CheckoutRedemption>& redemptions) const {
  QHash<QString, qint64> costs;
  // Costs are read afresh from the active rewards, so one switched off since the lines were built
  // is refused below.
  SQLite::Statement q(store_.db(), "SELECT id, cost_units FROM loyalty_rewards WHERE active = 1");
  while (q.executeStep()) costs.insert(sql::text(q.getColumn(0)), q.getColumn(1).getInt64());
  Redeemed out;
  QHash<quint32, qint64> taken;
  const QString field = QStringLiteral("redemptions");
  for (const CheckoutRedemption& r : redemptions) {
    if (r.lineIndex() >= quint32(lines.size())) refuse(field, QStringLiteral("that line is no longer in the cart"));
    const RewardLineInput& line = lines[qsizetype(r.lineIndex())];
    if (line.auxFlag()) refuse(field, QStringLiteral("This item is in a deal, so it can't also be a reward."));
    if (line.auxSecondFlag()) refuse(field, QStringLiteral("a staff drink cannot also be taken as a reward"));
    if (line.auxThirdFlag()) refuse(field, QStringLiteral("Rewards can't be used inside a combo."));
    if (r.rewardRef() != line.auxNote() || !costs.contains(*line.auxNote()))
      refuse(field, QStringLiteral("names another reward"));
    // Summed by line across entries: on a line of 2, one entry of 1 and another of 2 reach 3 and
    // are refused.
    taken[r.lineIndex()] += r.quantity();
    if (r.quantity() < 1 || taken[r.lineIndex()] > line.quantity()) refuse(field, QStringLiteral("amount is out of range"));
    // Two units at 350 with a reward cost of 10 add 700 to the value and 20 to the units.
    out.valueMinor += r.quantity() * line.auxMinor();
    out.units += r.quantity() * costs.value(*line.auxNote());
  }
  return out;
}

// Takes the units off the balance and records them. Reading, checking and reducing the balance
// happen inside one store write, and a refusal throws before anything has been changed.
void LoyaltyArea::redeem(const QString& memberId, const QString& orderId, qint64 units, const QString& at) {
  store_.write({}, [&](SQLite::Database& db) {
    const std::optional<Member> m = member(QStringLiteral("id = ?"), memberId);
    if (!m) refuse(QStringLiteral("loyalty_member_id"), QStringLiteral("names no member"));
    if (m->balance < units) refuse(QStringLiteral("redemptions"), QStringLiteral("the balance does not cover them"));
    SQLite::Statement pay(db, "UPDATE loyalty_members SET balance = balance - ? WHERE id = ?");
    pay.bind(1, static_cast<int64_t>(units));
    sql::bind(pay, 2, memberId);
    pay.exec();
    // The sign is turned because the ledger holds spending as negative units, which memberView
    // adds up separately.
    ledgerEntry(db, memberId, -units, "redeem", orderId, at);
  });
}

RewardBoardView LoyaltyArea::board(const QList<RewardLineInput>& lines, const LoyaltyScanView& scan,
                                   const QList<RewardPick>& picks, const Texts& tr, const QString& locale) {
  // The picks are trimmed first, and everything shown is worked out from the accepted ones, so the
  // amounts, the balance left and the returned picks agree.
  qint64 left = 0;
  const QList<RewardPick> accepted = fitting(lines, scan, picks, &left);
  const QHash<QString, qint64> costs = rewardCosts(scan);
  const bool visits = scan.member().unitKind() == LoyaltyUnit::visits;
  // "1 order", "5 orders": the unit in its count's form.
  const kavro::PluralText unitText =
      kavro::PluralText::read(locale, tr, visits ? QStringLiteral("loyalty.unit_orders") : QStringLiteral("loyalty.unit_points"));
  QList<RewardLineState> states;
  qint64 spent = 0;
  qint64 value = 0;
  qint64 units = 0;
  bool offered = false;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const RewardLineInput& line = lines[i];
    // A cost of -1 marks a reward missing from the scan. Fitting never accepts such a line, and
    // the state built for it has no note and an empty label.
    const qint64 cost = costs.value(line.auxNote().value_or(QString()), -1);
    const qint32 picked = pickedOf(accepted, quint32(i));
    spent += picked * std::max<qint64>(0, cost);
    // Clamped arithmetic holds the sum at its limit instead of letting it wrap.
    value = money::clampedAdd(value, money::clampedTimes(picked, line.auxMinor()));
    units += picked;
    std::optional<QString> note;
    bool selectable = false;
    if (cost < 0) {
      // A reward this member's programme does not offer: not shown.
    } else if (line.auxFlag()) {
      note = tr(QStringLiteral("deal.reward"));
    } else if (line.auxSecondFlag()) {
      note = tr(QStringLiteral("staff_pool.not_a_reward"));
    } else if (line.auxThirdFlag()) {
      note = tr(QStringLiteral("combo.reward"));
    } else if (picked > 0 || cost <= left) {
      // A line already picked stays selectable even when the balance cannot pay for another unit;
      // otherwise it could not be tapped again to take it off.
      selectable = true;
      offered = true;
    } else {
      // What is missing: a balance below nothing (as a record may hold) makes it more, never wrapped.
      qint64 missing = 0;
      // With cost 10 and 4 left, the note says 6 are missing.
      if (__builtin_sub_overflow(cost, left, &missing)) missing = std::numeric_limits<qint64>::max();
      note = tr(QStringLiteral("loyalty.needs_more")).replace(QStringLiteral("{count}"), QString::number(missing));
    }
    states.append(RewardLineState(
        {.lineIndex = quint32(i),
         .selectable = selectable,
         .auxNumber = cost,
         .picked = picked,
         .note = note,
         .auxSecondNumber = money::clampedTimes(picked, line.auxMinor()),
         .trailingLabel = cost < 0 ? QString() : unitText.counted(cost)}));
  }
  // Until something is taken, say that a line can be.
  std::optional<QString> note;
  if (offered && units == 0) note = tr(QStringLiteral("loyalty.board_note"));
  return RewardBoardView({.lines = states,
                          .picks = accepted,
                          .auxNumber = spent,
                          .balanceLeft = left,
                          .auxCount = qint32(std::min<qint64>(units, std::numeric_limits<qint32>::max())),
                          .auxSecondNumber = value,
                          .note = note});
}

// Each tap adds one unit until the line or the balance is used up, and the next tap clears the
// line. With quantity 2, cost 10 and balance 25 the count goes 1, 2, 0; with balance 15 it goes 1,
// 0.
QList<RewardPick> LoyaltyArea::toggle(const QList<RewardLineInput>& lines, const LoyaltyScanView& scan,
                                      const QList<RewardPick>& picks, quint32 lineIndex) {
  qint64 left = 0;
  QList<RewardPick> accepted = fitting(lines, scan, picks, &left);
  if (lineIndex >= quint32(lines.size())) return accepted;
  const RewardLineInput& line = lines[qsizetype(lineIndex)];
  const qint64 cost = rewardCosts(scan).value(line.auxNote().value_or(QString()), -1);
  if (!redeemable(line) || cost < 0) return accepted;
  const qint32 picked = pickedOf(accepted, lineIndex);
  // The amount left already has the accepted picks taken off, so it need only cover one more unit.
  if (picked < line.quantity() && cost <= left) {
    if (picked == 0) return accepted << RewardPick(lineIndex, 1);
    for (RewardPick& p : accepted)
      if (p.lineIndex() == lineIndex) p = RewardPick(lineIndex, picked + 1);
    return accepted;
  }
  // Also reached when nothing is picked and the balance is too low; then there is nothing to
  // remove and the picks come back as they were.
  accepted.removeIf([&](const RewardPick& p) { return p.lineIndex() == lineIndex; });
  return accepted;
}

// Turns picks into the form checkout sends, adding the reward each line names. Entries that point
// past the list or hold no units are skipped; the stricter checks are in priced.
QList<CheckoutRedemption> LoyaltyArea::redemptions(const QList<RewardLineInput>& lines, const QList<RewardPick>& picks) {
  QList<CheckoutRedemption> out;
  for (const RewardPick& p : picks) {
    if (p.lineIndex() >= quint32(lines.size()) || p.auxCount() < 1) continue;
    out.append(CheckoutRedemption(p.lineIndex(), lines[qsizetype(p.lineIndex())].auxNote(), p.auxCount()));
  }
  return out;
}

// Both limits are inclusive: a sale exactly seven days old still counts, as does one stamped five
// minutes ahead. A stamp that cannot be read closes the window.
bool LoyaltyArea::windowOpen(const QString& createdAt, const QString& now) {
  const std::optional<qint64> sale = stampMs(createdAt);
  const std::optional<qint64> at = stampMs(now);
  if (!sale || !at) return false;
  return *at - *sale <= kWindowMs && *sale - *at <= kClockSlackMs;
}

// Checks the order and the member first, then queues the award inside a store write. The balance
// is not touched here directly; that is done by credit from the queued payload.
LoyaltyAwardOutcome LoyaltyArea::award(const AwardAsk& ask) {
  const QString none = QStringLiteral("no order to add points to");
  // Exactly one order id must be given, and either kind is looked up in the same orders table.
  if (ask.orderId.has_value() == ask.pendingOrderId.has_value()) refuse(QString(), none);
  const int named = int(ask.token.has_value()) + int(ask.phone.has_value()) + int(ask.memberId.has_value());
  if (named != 1) refuse(QString(), QStringLiteral("scan a card or type a phone number"));
  const QString orderId = ask.orderId ? *ask.orderId : *ask.pendingOrderId;

  SQLite::Statement sale(store_.db(), "SELECT total_minor, created_at, status FROM orders WHERE id = ?");
  sql::bind(sale, 1, orderId);
  // The store's own status column: "voided" is a sale undone.
  if (!sale.executeStep() || sale.getColumn(2).getString() == "voided") refuse(QString(), none);
  const qint64 total = sale.getColumn(0).getInt64();
  const QString createdAt = sql::text(sale.getColumn(1));
  // The total and stamp have been copied, so the query is ended here and does not stay open into
  // the write below.
  sale.reset();
  if (!windowOpen(createdAt, SimClock::now().toString(Qt::ISODateWithMs)))
    refuse(QString(), tr_(QStringLiteral("loyalty.window_closed")));

  std::optional<Member> m;
  if (ask.memberId)
    m = member(QStringLiteral("id = ?"), *ask.memberId);
  else if (ask.token)
    m = member(QStringLiteral("card_code = ? COLLATE NOCASE"), ask.token->trimmed());
  else
    m = memberByPhone(*ask.phone);
  if (!m) refuse(QString(), tr_(QStringLiteral("loyalty.member_unknown")));

  const QString memberId = m->id;
  const qint64 units = unitsFor(programmeOf(store_), total);
  DeviceSync& sync = site_.deviceSync();
  return store_.write({}, [&](SQLite::Database&) {
    // Comes before the two checks, so they see the outbox and ledger as this call leaves them.
    sync.followService();
    // Finds a waiting award through the orderId key in its payload. The key must stay the same
    // here, in the payload queued below and in credit.
    SQLite::Statement waiting(
        store_.db(), "SELECT 1 FROM outbox WHERE kind = ? AND json_extract(payload, '$.orderId') = ?");
    sql::bind(waiting, 1, outbox_kind::kLoyaltyAward);
    sql::bind(waiting, 2, orderId);
    const bool queued = waiting.executeStep();
    waiting.reset();
    SQLite::Statement earned(store_.db(),
                             "SELECT 1 FROM loyalty_ledger WHERE kind = 'earn' AND order_id = ?");
    sql::bind(earned, 1, orderId);
    const bool collected = earned.executeStep();
    earned.reset();
    // A waiting award counts as collected, whichever member it was for; no member view is given,
    // as the balance does not include it yet.
    if (queued) return LoyaltyAwardOutcome({.queued = true, .alreadyCollected = true, .auxText = orderId});
    if (collected)
      return LoyaltyAwardOutcome({.member = memberView(*member(QStringLiteral("id = ?"), memberId)),
                                  .alreadyCollected = true,
                                  .auxText = orderId});
    // A disabled programme or a total too small for one unit ends here: nothing is queued or
    // recorded, so the order does not count as collected.
    if (units == 0) return LoyaltyAwardOutcome({.member = memberView(*m), .auxText = orderId});
    const QString at = SimClock::now().toString(Qt::ISODateWithMs);
    sync.outbox().enqueue(
        outbox_kind::kLoyaltyAward, at,
        jsonText(QJsonObject{{"orderId", orderId}, {"memberId", memberId}, {"units", units}, {"at", at}}));
    // Resetting keeps the bound values, so the same query can run again to see whether the new
    // item is still in the outbox.
    waiting.reset();
    if (waiting.executeStep())
      return LoyaltyAwardOutcome({.queued = true, .units = units, .auxText = orderId});
    // The item has already left the outbox, so the member is read again to show the present
    // balance instead of the one read before the write.
    return LoyaltyAwardOutcome({.member = memberView(*member(QStringLiteral("id = ?"), memberId)),
                                .units = units,
                                .auxText = orderId});
  });
}

// Applies one payload as award builds it. It can be run twice for the same order without harm to
// the balance, because the earn row written the first time ends the second run early.
void LoyaltyArea::credit(Store& store, const QString& payload) {
  const QJsonObject award = QJsonDocument::fromJson(payload.toUtf8()).object();
  const QString orderId = award.value(QLatin1String("orderId")).toString();
  const QString memberId = award.value(QLatin1String("memberId")).toString();
  const qint64 units = award.value(QLatin1String("units")).toInteger();
  store.write({}, [&](SQLite::Database& db) {
    SQLite::Statement earned(db, "SELECT 1 FROM loyalty_ledger WHERE kind = 'earn' AND order_id = ?");
    sql::bind(earned, 1, orderId);
    if (earned.executeStep()) return;
    SQLite::Statement add(db, "UPDATE loyalty_members SET balance = balance + ? WHERE id = ?");
    add.bind(1, static_cast<int64_t>(units));
    sql::bind(add, 2, memberId);
    // No row changed means the member does not exist; leaving now avoids a ledger entry without a
    // matching balance.
    if (add.exec() == 0) return;
    // The stamp is the one from the payload, so the ledger shows when the award was made, not when
    // it was applied.
    ledgerEntry(db, memberId, units, "earn", orderId, award.value(QLatin1String("at")).toString());
  });
}

}  // namespace simcore
