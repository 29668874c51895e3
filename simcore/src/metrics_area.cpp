/*
 * Works out the sales figures of a period from the store, and the words and days a date picker
 * needs to choose one. A preset or a custom pair of days becomes a first and a last local day,
 * then two UTC stamps that bound the queries: the first included, the second not. Money stays in
 * whole minor units; only the shares are fractions. The branch's UTC offset is used both ways, to
 * turn local days into stamps and to turn sale times back into local hours, so the two must stay
 * in step.
 */
#include "metrics_area.h"

#include <QLocale>
#include <QMap>

#include <algorithm>
#include <cmath>

#include "core_bridge/generated/api/error.h"
#include "simcore/session_core.h"
#include "simcore/sim_clock.h"
#include "simcore/store.h"

namespace simcore {

using namespace kavro;

namespace {

// These keys are both the accepted presets and the endings of their text keys. A key added here
// also needs its days set in figures, or it would cover today alone.
const QStringList kPresetKeys{QStringLiteral("today"), QStringLiteral("yesterday"), QStringLiteral("last_7_days"),
                              QStringLiteral("this_month")};
constexpr int kTopItems = 5;
// The branch's week starts on Sunday.
constexpr int kFirstWeekday = 0;

// Being noreturn, it lets callers use an optional right after the check that refuses an empty one.
[[noreturn]] void refusePeriod(const char* field, const char* detail) {
  throw KavroError::validation(QString::fromLatin1(field), QString::fromLatin1(detail));
}

// The strict day text: four-digit year, two-digit month and day, a day that exists.
std::optional<QDate> dayOf(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  const QString t = text->trimmed();
  // The length is tested first, so the fixed positions read here and below exist.
  if (t.size() != 10 || t[4] != u'-' || t[7] != u'-') return std::nullopt;
  // Digits are checked one by one because toInt also takes signs and blanks: "2024-+1-05" would
  // otherwise pass as a day.
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (t[i] < u'0' || t[i] > u'9') return std::nullopt;
  const QDate d(t.left(4).toInt(), t.mid(5, 2).toInt(), t.mid(8, 2).toInt());
  // Catches well-formed days that do not exist, such as 2023-02-30.
  if (!d.isValid()) return std::nullopt;
  return d;
}

QString dayText(QDate day) {
  return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// A part over its whole, 1 of 4 giving 0.25. A whole of zero or less gives 0, so a period without
// sales does not divide by zero.
double shareOf(qint64 part, qint64 whole) {
  return whole > 0 ? double(part) / double(whole) : 0.0;
}

// Any language other than "ar" gets the English names.
QLocale localeOf(const SessionCore& session) {
  return session.locale() == QLatin1String("ar") ? QLocale(QLocale::Arabic, QLocale::SaudiArabia)
                                                 : QLocale(QLocale::English, QLocale::UnitedStates);
}

}  // namespace

MetricsArea::MetricsArea(Store& store, const SessionCore& session)
    : store_(store), session_(session), offsetMinutes_(session.branch().utcOffsetMinutes) {}

QString MetricsArea::tr(const QString& key) const {
  return session_.tr(key);
}

QDate MetricsArea::today() const {
  // The offset is added before the date is taken: at 22:30 UTC on 1 May a branch at +180 minutes
  // is already on 2 May.
  return SimClock::now().toUTC().addSecs(qint64(offsetMinutes_) * 60).date();
}

QString MetricsArea::dayLabel(QDate day) const {
  return localeOf(session_).standaloneMonthName(day.month(), QLocale::ShortFormat) + u' ' +
         QString::number(day.day());
}

QList<MetricsPresetView> MetricsArea::presets() const {
  QList<MetricsPresetView> out;
  for (const QString& key : kPresetKeys) out.append(MetricsPresetView(key, tr(QStringLiteral("metrics.preset.") + key)));
  return out;
}

DatePickerChromeView MetricsArea::chrome() const {
  const QLocale locale = localeOf(session_);
  QStringList weekdays;
  for (int i = 0; i < 7; ++i) {
    const int weekday = (kFirstWeekday + i) % 7;  // 0 Sunday
    // Qt counts Monday as 1 and Sunday as 7, so the 0 used here for Sunday is turned into 7; the
    // other days agree.
    weekdays << locale.standaloneDayName(weekday == 0 ? 7 : weekday, QLocale::NarrowFormat);
  }
  QStringList months;
  QStringList shortMonths;
  for (int m = 1; m <= 12; ++m) {
    months << locale.standaloneMonthName(m, QLocale::LongFormat);
    shortMonths << locale.standaloneMonthName(m, QLocale::ShortFormat);
  }
  return DatePickerChromeView({.today = dayText(today()),
                               .firstWeekday = kFirstWeekday,
                               .weekdayLabels = weekdays,
                               .monthNames = months,
                               .monthShortNames = shortMonths});
}

PosMetricsView MetricsArea::figures(const QString& preset, const std::optional<QString>& from,
                                    const std::optional<QString>& to) {
  // Read once, so the period's ends and its subtitle rest on the same day even if midnight passes
  // meanwhile.
  const QDate now = today();
  QDate first = now;
  QDate last = now;
  QString subtitle;
  if (preset == QLatin1String("custom")) {
    const std::optional<QDate> start = dayOf(from);
    if (!start) refusePeriod("custom_from", "is not a day");
    // A missing end means the start day alone, while an end that is given but unreadable is
    // refused.
    const std::optional<QDate> end = to ? dayOf(to) : start;
    if (!end) refusePeriod("custom_to", "is not a day");
    if (*end < *start) refusePeriod("custom_to", "is before the first day");
    first = *start;
    last = *end;
    subtitle = first == last ? dayLabel(first) : dayLabel(first) + QStringLiteral(" \u2013 ") + dayLabel(last);
  } else {
    if (!kPresetKeys.contains(preset)) refusePeriod("preset", "is not a period");
    if (preset == QLatin1String("yesterday")) first = last = now.addDays(-1);
    // Today is one of the seven: on 10 May the period runs from 4 May to 10 May.
    if (preset == QLatin1String("last_7_days")) first = now.addDays(-6);
    if (preset == QLatin1String("this_month")) first = QDate(now.year(), now.month(), 1);
    subtitle = tr(QStringLiteral("metrics.preset.") + preset) + QStringLiteral(" · ") +
               (first == last ? dayLabel(first) : dayLabel(first) + QStringLiteral(" \u2013 ") + dayLabel(last));
  }
  // The local days as UTC stamps in the form sales are stamped with, so that texts compare as times.
  const auto stamp = [&](QDate day) {
    // Local midnight is the UTC midnight less the offset: 2 May 2024 at +180 minutes becomes
    // 2024-05-01T21:00:00.000Z.
    return QDateTime(day, QTime(0, 0), Qt::UTC).addSecs(-qint64(offsetMinutes_) * 60).toString(Qt::ISODateWithMs);
  };
  const std::string start = stamp(first).toStdString();
  // The end is the midnight after the last day and is compared with "<", so the whole last day
  // counts and the next day's first moment does not.
  const std::string end = stamp(last.addDays(1)).toStdString();
  // Binds the first two placeholders, so each query using it must put its period ahead of other
  // parameters.
  const auto inPeriod = [&](SQLite::Statement& q) {
    q.bind(1, start);
    q.bind(2, end);
  };
  // Relies on orders being aliased as "o". The query for voided sales spells out the opposite of
  // this condition, so a change to one needs the same change in the other, or sales would be
  // counted twice or not at all.
  constexpr const char* kLive = "o.voided_at IS NULL AND o.status <> 'voided'";

  // Refunds are summed per order before the join, so a sale with several refunds still gives one
  // row. A sale of 1000 refunded by 300 and 700 adds 1000 to gross once, 1000 to refunded and one
  // to the refunded in full. A sale with a total of zero is never counted as refunded in full.
  SQLite::Statement sales(store_.db(), std::string("SELECT COUNT(*), COALESCE(SUM(o.total_minor), 0), "
                                                   "COALESCE(SUM(r.refunded), 0), COALESCE(SUM(o.total_minor > 0 AND "
                                                   "r.refunded >= o.total_minor), 0) FROM orders o LEFT JOIN "
                                                   "(SELECT order_id, SUM(amount_minor) AS refunded FROM refunds GROUP BY "
                                                   "order_id) r ON r.order_id = o.id WHERE o.created_at >= ? AND "
                                                   "o.created_at < ? AND ") + kLive);
  inPeriod(sales);
  // An aggregate without GROUP BY gives one row even when no sale matches, so the result of the
  // step needs no test.
  sales.executeStep();
  const qint64 orders = sales.getColumn(0).getInt64();
  const qint64 gross = sales.getColumn(1).getInt64();
  const qint64 refunded = sales.getColumn(2).getInt64();
  const qint64 refundedInFull = sales.getColumn(3).getInt64();

  // Stays on its single row until the view is built at the end, which reads its columns; it must
  // not be reset or stepped again before then. The same holds for the refunds issued.
  SQLite::Statement voided(store_.db(),
                           "SELECT COUNT(*), COALESCE(SUM(o.total_minor), 0) FROM orders o WHERE o.created_at >= ? AND "
                           "o.created_at < ? AND NOT (o.voided_at IS NULL AND o.status <> 'voided')");
  inPeriod(voided);
  voided.executeStep();

  SQLite::Statement issued(store_.db(),
                           "SELECT COUNT(*), COALESCE(SUM(amount_minor), 0) FROM refunds WHERE at >= ? AND at < ?");
  inPeriod(issued);
  issued.executeStep();

  QList<MetricsTenderView> tenders;
  {
    // Payments are chosen by the time of their sale, not their own. The left join keeps a payment
    // whose method has no row and shows the method's id as its label.
    SQLite::Statement q(store_.db(), std::string("SELECT p.method_id, COALESCE(m.name, p.method_id), "
                                                 "SUM(p.amount_minor), COUNT(*) FROM payments p JOIN orders o ON "
                                                 "o.id = p.order_id LEFT JOIN payment_methods m ON m.id = p.method_id "
                                                 "WHERE o.created_at >= ? AND o.created_at < ? AND ") +
                                         kLive + " GROUP BY p.method_id ORDER BY SUM(p.amount_minor) DESC, p.method_id");
    inPeriod(q);
    // The shares need the sum of all tenders, so the rows are gathered first and turned into views
    // after. Amounts of 7500 and 2500 give 0.75 and 0.25.
    qint64 all = 0;
    struct Row {
      QString id, label;
      qint64 amount, count;
    };
    QList<Row> rows;
    while (q.executeStep()) {
      rows.append(Row{sql::text(q.getColumn(0)), sql::text(q.getColumn(1)), q.getColumn(2).getInt64(),
                      q.getColumn(3).getInt64()});
      all += rows.last().amount;
    }
    for (const Row& r : rows)
      tenders.append(MetricsTenderView({.auxText = r.id,
                                        .label = r.label,
                                        .amountMinor = r.amount,
                                        .count = r.count,
                                        .share = shareOf(r.amount, all)}));
  }

  QList<MetricsItemView> items;
  {
    // Lines are grouped by the name stored on them, so lines sharing a name count as one item.
    // Quantity ranks them, then amount, then name, which keeps the order steady on ties.
    SQLite::Statement q(store_.db(), std::string("SELECT l.name, SUM(l.qty), SUM(l.line_total_minor) FROM order_lines l "
                                                 "JOIN orders o ON o.id = l.order_id WHERE o.created_at >= ? AND "
                                                 "o.created_at < ? AND ") +
                                         kLive + " GROUP BY l.name ORDER BY SUM(l.qty) DESC, SUM(l.line_total_minor) "
                                                 "DESC, l.name LIMIT ?");
    inPeriod(q);
    q.bind(3, kTopItems);
    qint64 most = 0;
    while (q.executeStep()) {
      const qint64 qty = q.getColumn(1).getInt64();
      most = std::max(most, qty);
      items.append(MetricsItemView(sql::text(q.getColumn(0)), qty, q.getColumn(2).getInt64(), 0));
    }
    // The share is measured against the best seller, not the sum: quantities of 40 and 10 give 1.0
    // and 0.25. It can only be set once the largest quantity is known.
    for (MetricsItemView& item : items)
      item = MetricsItemView(item.name(), item.quantity(), item.amountMinor(), shareOf(item.quantity(), most));
  }

  QList<MetricsHourView> hours;
  {
    // One slot for each local hour, starting at zero, so hours without sales are still listed.
    qint64 amounts[24] = {};
    qint64 counts[24] = {};
    SQLite::Statement q(store_.db(), std::string("SELECT o.created_at, o.total_minor FROM orders o WHERE "
                                                 "o.created_at >= ? AND o.created_at < ? AND ") +
                                         kLive);
    inPeriod(q);
    while (q.executeStep()) {
      const QDateTime at = QDateTime::fromString(sql::text(q.getColumn(0)), Qt::ISODateWithMs);
      // A sale whose time cannot be read is left out of the hours, though the totals above still
      // count it.
      if (!at.isValid()) continue;
      // Must use the same offset as the period's stamps, or sales would land in the wrong hour of
      // the day.
      const int hour = at.toUTC().addSecs(qint64(offsetMinutes_) * 60).time().hour();
      amounts[hour] += q.getColumn(1).getInt64();
      counts[hour] += 1;
    }
    // The hour with the largest amount, not the most orders, is the full bar. Without sales this
    // is 0 and the shares are 0 too.
    const qint64 most = *std::max_element(std::begin(amounts), std::end(amounts));
    for (int h = 0; h < 24; ++h)
      hours.append(MetricsHourView({.hour = h,
                                    .label = QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')),
                                    .orderCount = counts[h],
                                    .amountMinor = amounts[h],
                                    .share = shareOf(amounts[h], most)}));
  }

  // Adds a note only; the figures come from the store whether offline or not.
  const std::optional<QString> offlineNote =
      World::offline() ? std::optional<QString>(tr(QStringLiteral("metrics.offline_note"))) : std::nullopt;
  // Rounds to the nearest minor unit, halves up, when gross is not negative: 1001 over 2 orders
  // gives (1001 + 1) / 2 = 501, and 1000 over 3 gives 333. No orders gives 0.
  const qint64 average = orders > 0 ? (gross + orders / 2) / orders : 0;
  // Net takes off the refunds of the period's own sales, whenever they were made. Refunds issued
  // go by their own time, so the two amounts may differ.
  return PosMetricsView({.auxText = preset,
                         .auxLabel = dayText(first),
                         .auxDetail = dayText(last),
                         .subtitle = subtitle,
                         .offlineNote = offlineNote,
                         .currency = session_.branch().currency,
                         .netSalesMinor = gross - refunded,
                         .grossSalesMinor = gross,
                         .refundedMinor = refunded,
                         .orderCount = orders,
                         .averageTicketMinor = average,
                         .tenders = tenders,
                         .voidedCount = voided.getColumn(0).getInt64(),
                         .voidedMinor = voided.getColumn(1).getInt64(),
                         .refundedInFullCount = refundedInFull,
                         .refundsIssuedCount = issued.getColumn(0).getInt64(),
                         .refundsIssuedMinor = issued.getColumn(1).getInt64(),
                         .topItems = items,
                         .hours = hours});
}

}  // namespace simcore
