/*
 * Turns time stamp texts into instants, and instants back into UTC text. parseStamp first tries
 * parseUtcStamp, which reads one fixed layout by character position, and falls back to a regular
 * expression when that gives nothing. Both paths cut the fraction to microseconds and return no
 * value for text they can't read. utcStamp goes the other way with chrono arithmetic; for
 * four-digit years its output has the layout the fast path reads.
 */
#include "records/stamp.h"

#include <QDateTime>
#include <QRegularExpression>

#include <chrono>

namespace kavro {

namespace {

// The server's own form, "yyyy-mm-ddThh:mm:ss[.fraction]Z", read without a pattern: lists sort and
// age hundreds of stamps at a time. None for any other form, which the full reading takes.
std::optional<WallTime> parseUtcStamp(const QString& text) {
  // The shortest fit, "2026-03-01T09:05:07Z", has 20 characters. The length test must stay first,
  // because the fixed indexes after it are in range only once it has passed.
  const qsizetype n = text.size();
  if (n < 20 || text[n - 1] != QLatin1Char('Z') || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-') ||
      text[10] != QLatin1Char('T') || text[13] != QLatin1Char(':') || text[16] != QLatin1Char(':'))
    return std::nullopt;
  // Gives -1 at the first character outside ASCII 0 to 9, so a sign or a blank can't pass as part
  // of a number.
  const auto digits = [&](qsizetype from, qsizetype count) -> int {
    int v = 0;
    for (qsizetype i = from; i < from + count; ++i) {
      const char16_t c = text[i].unicode();
      if (c < u'0' || c > u'9') return -1;
      v = v * 10 + (c - u'0');
    }
    return v;
  };
  const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
  const int hour = digits(11, 2), minute = digits(14, 2), second = digits(17, 2);
  if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) return std::nullopt;
  qint64 micros = 0;
  if (n > 20) {
    if (text[19] != QLatin1Char('.') && text[19] != QLatin1Char(',')) return std::nullopt;
    // Leaves out the 19 characters before the separator, the separator and the Z: a stamp ending
    // in "07.25Z" has n 23 and count 2.
    const qsizetype count = n - 21;
    if (count < 1) return std::nullopt;
    // Missing places count as zero, so "25" becomes 250000 microseconds.
    for (qsizetype i = 0; i < 6; ++i) {
      int d = 0;
      if (i < count) {
        d = digits(20 + i, 1);
        if (d < 0) return std::nullopt;
      }
      micros = micros * 10 + d;
    }
    // Places past the sixth don't change the value but must still be digits.
    for (qsizetype i = 6; i < count; ++i)
      if (digits(20 + i, 1) < 0) return std::nullopt;
  }
  using namespace std::chrono;
  const year_month_day date{std::chrono::year(year), std::chrono::month(unsigned(month)), std::chrono::day(unsigned(day))};
  if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  const auto at = sys_days(date) + hours(hour) + minutes(minute) + seconds(second) + microseconds(micros);
  return WallTime(duration_cast<WallTime::duration>(at.time_since_epoch()));
}

}  // namespace

std::optional<WallTime> parseStamp(const QString& text) {
  if (const std::optional<WallTime> utc = parseUtcStamp(text)) return utc;
  // Date; then "T" or a blank and hh:mm[:ss[.fraction]]; then the zone: Z, ±hh, ±hhmm or ±hh:mm.
  static const QRegularExpression kStamp(QStringLiteral(
      "^([0-9]{4})-([0-9]{2})-([0-9]{2})"
      "(?:[Tt ]([0-9]{2}):([0-9]{2})(?::([0-9]{2})(?:[.,]([0-9]+))?)?"
      "\\s*([Zz]|[+-][0-9]{2}(?::?[0-9]{2})?)?)?$"));
  const QRegularExpressionMatch m = kStamp.match(text.trimmed());
  if (!m.hasMatch()) return std::nullopt;
  const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  // A group that took no part captures an empty text, which toInt reads as 0: a bare date is
  // midnight, and "09:05" has zero seconds.
  const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
  if (!date.isValid() || !time.isValid()) return std::nullopt;

  const QString fraction = m.captured(7).left(6);
  const qint64 micros = fraction.isEmpty() ? 0 : fraction.leftJustified(6, QLatin1Char('0')).toLongLong();
  const QString zone = m.captured(8);
  QDateTime at;
  if (zone.isEmpty()) {
    at = QDateTime(date, time, Qt::LocalTime);
  } else if (zone.compare(QLatin1String("z"), Qt::CaseInsensitive) == 0) {
    at = QDateTime(date, time, Qt::UTC);
  } else {
    // "+05:30" and "+0530" both give 5 hours and 30 minutes, an offset of 19800 seconds; "+05" has
    // three characters and so zero minutes. The sign applies to the sum, so "-0530" is -19800.
    const QString digits = QString(zone).remove(QLatin1Char(':'));
    const int hours = digits.mid(1, 2).toInt();
    const int minutes = digits.size() > 3 ? digits.mid(3, 2).toInt() : 0;
    if (hours > 23 || minutes > 59) return std::nullopt;
    const int offset = (hours * 3600 + minutes * 60) * (digits.startsWith(QLatin1Char('-')) ? -1 : 1);
    at = QDateTime(date, time, Qt::OffsetFromUTC, offset);
  }
  if (!at.isValid()) return std::nullopt;
  return WallTime(std::chrono::duration_cast<WallTime::duration>(std::chrono::seconds(at.toSecsSinceEpoch()) +
                                                                  std::chrono::microseconds(micros)));
}

QString utcStamp(WallTime at) {
  using namespace std::chrono;
  // Qt's date-time stops at milliseconds: the calendar and the fraction come from the chrono value.
  const auto micros = floor<microseconds>(at);
  // Floor, not truncation, keeps the time of day from going negative before 1970: one microsecond
  // before the epoch is 1969-12-31 at 23:59:59.999999.
  const auto day = floor<days>(micros);
  const year_month_day date(day);
  const hh_mm_ss<microseconds> time(micros - day);
  const qint64 fraction = time.subseconds().count();
  const auto two = [](long v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
  QString out = QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
                    .arg(QString::number(int(date.year())).rightJustified(4, QLatin1Char('0')),
                         two(long(unsigned(date.month()))), two(long(unsigned(date.day()))),
                         two(time.hours().count()), two(time.minutes().count()), two(long(time.seconds().count())),
                         QString::number(fraction / 1000).rightJustified(3, QLatin1Char('0')));
  // A fraction of 250125 gives "250" above and "125" here; 250000 stops at "250".
  if (fraction % 1000 != 0) out += QString::number(fraction % 1000).rightJustified(3, QLatin1Char('0'));
  return out + QLatin1Char('Z');
}

}  // namespace kavro
