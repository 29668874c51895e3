/*
 * Turns stored values into display text: whole minor units into money, ISO time stamps into local
 * dates and times, and seconds into short durations, in Arabic or English by the locale. Stamps go
 * through parseStamp to UTC and are then shifted by a fixed offset. Text that cannot be parsed is
 * no error: the stamp functions give it back unchanged and elapsedSince gives an empty string.
 */
#include "simcore/formatting.h"

#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>

namespace simcore::format {

namespace {

// The language is the first subtag: "ar", "ar-EG" and "AR_sa" are Arabic.
bool arabic(const QString& locale) {
  // Only the whole first subtag is compared, so "arz" is not taken for Arabic.
  return locale.section(QRegularExpression(QStringLiteral("[-_]")), 0, 0).compare(u"ar", Qt::CaseInsensitive) == 0;
}

// The trimmed upper-case code; in Arabic the Arabic label of the currencies that have one.
QString currencyLabel(const QString& currency, const QString& locale) {
  static const QHash<QString, QString> kArabic{
      {QStringLiteral("EGP"), QStringLiteral("\u062C.\u0645")}, {QStringLiteral("SAR"), QStringLiteral("\u0631.\u0633")},
      {QStringLiteral("AED"), QStringLiteral("\u062F.\u0625")}, {QStringLiteral("KWD"), QStringLiteral("\u062F.\u0643")},
      {QStringLiteral("QAR"), QStringLiteral("\u0631.\u0642")}, {QStringLiteral("BHD"), QStringLiteral("\u062F.\u0628")},
      {QStringLiteral("OMR"), QStringLiteral("\u0631.\u0639")}, {QStringLiteral("JOD"), QStringLiteral("\u062F.\u0623")}};
  const QString code = currency.trimmed().toUpper();
  // The code is its own fallback: "USD" stays "USD" in Arabic too, and an empty code stays empty,
  // which makes money leave the label out.
  return arabic(locale) ? kArabic.value(code, code) : code;
}

// "1,234.50": groups of three, two decimals.
QString plainAmount(quint64 minor) {
  QString whole = QString::number(minor / 100);
  // Works from the right, so positions still to come are not shifted: 1234567 gets commas at 4 and
  // then 1, giving "1,234,567". With three digits or fewer the loop does not run, so there is no
  // leading comma.
  for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, QLatin1Char(','));
  // The remainder is padded to two digits: 1205 gives "12.05", not "12.5".
  return whole + QLatin1Char('.') + QStringLiteral("%1").arg(minor % 100, 2, 10, QLatin1Char('0'));
}

QString monthName(int month, const QString& locale) {
  static const char* const kEnglish[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  static const char* const kArabic[] = {"يناير", "فبراير", "مارس",   "أبريل",  "مايو",   "يونيو",
                                        "يوليو", "أغسطس",  "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر"};
  // `month` must be 1 to 12, as it indexes the table directly; the callers pass dates from stamps
  // that parsed.
  return QString::fromUtf8((arabic(locale) ? kArabic : kEnglish)[month - 1]);
}

QDateTime local(const QDateTime& utc, int utcOffsetMinutes) {
  // QTimeZone takes seconds east of UTC: 180 minutes become 10800, which is UTC+3. A fixed offset
  // knows no daylight saving.
  return utc.toTimeZone(QTimeZone(utcOffsetMinutes * 60));
}

QString hhmm(const QDateTime& t) {
  return t.toString(QStringLiteral("HH:mm"));
}

QString dayMonthYear(const QDateTime& t, const QString& locale) {
  return QStringLiteral("%1 %2 %3")
      .arg(t.date().day())
      .arg(monthName(t.date().month(), locale))
      .arg(t.date().year());
}

}  // namespace

QString money(qint64 amountMinor, const QString& currency, bool showSign, const QString& locale) {
  // The magnitude from the unsigned value: negating the most negative amount would overflow.
  const quint64 magnitude = amountMinor < 0 ? quint64(0) - quint64(amountMinor) : quint64(amountMinor);
  // Zero gets no sign, even with `showSign`. In English the sign stands before the label: -123450
  // in EGP reads "−EGP 1,234.50".
  const QString sign = amountMinor < 0                ? QString(QChar(0x2212))
                       : showSign && amountMinor > 0 ? QStringLiteral("+")
                                                     : QString();
  const QString label = currencyLabel(currency, locale);
  const QString number = plainAmount(magnitude);
  if (arabic(locale)) {
    // The figures in a left-to-right isolate, the label after them.
    const QString figures = QChar(0x2066) + sign + number + QChar(0x2069);
    return label.isEmpty() ? figures : figures + QLatin1Char(' ') + label;
  }
  if (label.isEmpty()) return sign + number;
  return sign + label + QLatin1Char(' ') + number;
}

std::optional<QDateTime> parseStamp(const QString& stamp) {
  QString text = stamp.trimmed();
  // Qt reads at most milliseconds: cut longer fractions (microseconds) down to three digits.
  const qsizetype dot = text.indexOf(QLatin1Char('.'), text.indexOf(QLatin1Char('T')));
  if (dot > 0) {
    qsizetype end = dot + 1;
    while (end < text.size() && text[end].isDigit()) ++end;
    // Cuts without rounding: for ".123456Z" three characters are removed from the fourth digit on,
    // leaving ".123Z".
    if (end - dot - 1 > 3) text.remove(dot + 4, end - dot - 4);
  }
  QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!t.isValid()) return std::nullopt;
  // A stamp without a zone is read by Qt as local time; keeping its figures and calling them UTC
  // makes the result independent of the machine's zone. A stamp with an offset is converted
  // instead: 12:00+03:00 becomes 09:00 UTC.
  if (t.timeSpec() == Qt::LocalTime) t = QDateTime(t.date(), t.time(), Qt::UTC);
  return t.toUTC();
}

QString stamp(const QString& stamp, int utcOffsetMinutes, const QString& locale) {
  const auto t = parseStamp(stamp);
  if (!t) return stamp;
  // The date is taken after the shift: 21:30 UTC on 5 March at 180 minutes shows 6 March, 00:30.
  const QDateTime l = local(*t, utcOffsetMinutes);
  return dayMonthYear(l, locale) + (arabic(locale) ? QStringLiteral("\u060C ") : QStringLiteral(", ")) +
         hhmm(l);
}

QString time(const QString& stamp, TimeStyle style, int utcOffsetMinutes, const QString& locale) {
  const auto t = parseStamp(stamp);
  if (!t) return stamp;
  const QDateTime l = local(*t, utcOffsetMinutes);
  switch (style) {
    case TimeStyle::DateTime:
      return dayMonthYear(l, locale) + QLatin1Char(' ') + hhmm(l);
    case TimeStyle::Receipt:
      return l.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    // Both end in the hours and minutes below. With no default label, compilers can warn about a
    // style that is not handled.
    case TimeStyle::Time:
    case TimeStyle::Reserved:
      break;
  }
  return hhmm(l);
}

QString elapsed(qint64 seconds, const QString& locale) {
  const bool ar = arabic(locale);
  // A negative span, from a stamp later than now, counts as 0 and shows "0m".
  const qint64 minutes = std::max<qint64>(0, seconds) / 60;
  const qint64 hours = minutes / 60;
  const qint64 days = hours / 24;
  auto twoDigits = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
  if (hours == 0) return ar ? QStringLiteral("%1 \u062F").arg(minutes) : QStringLiteral("%1m").arg(minutes);
  // From a day on, the minutes are dropped: 93600 seconds are 26 hours and show "1d 02h", while
  // 3900 seconds show "1h 05m".
  if (days > 0) {
    return ar ? QStringLiteral("%1 \u064A %2 \u0633").arg(days).arg(twoDigits(hours % 24))
              : QStringLiteral("%1d %2h").arg(days).arg(twoDigits(hours % 24));
  }
  return ar ? QStringLiteral("%1 \u0633 %2 \u062F").arg(hours).arg(twoDigits(minutes % 60))
            : QStringLiteral("%1h %2m").arg(hours).arg(twoDigits(minutes % 60));
}

QString elapsedSince(const QString& stamp, const QDateTime& now, const QString& locale) {
  const auto t = parseStamp(stamp);
  if (!t) return QString();
  return elapsed(t->secsTo(now), locale);
}

}  // namespace simcore::format
