#include "simcore/formatting.h"

#include <QTimeZone>

namespace simcore::format {

namespace {

bool arabic(const QString& locale) {
  return locale == QLatin1String("ar");
}

QString currencySymbol(const QString& currency, const QString& locale) {
  if (arabic(locale) && currency == QLatin1String("SAR")) return QStringLiteral("\u0631.\u0633");
  return currency;
}

// "1,234.50": groups of three, two decimals.
QString plainAmount(quint64 minor) {
  QString whole = QString::number(minor / 100);
  for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, QLatin1Char(','));
  return whole + QLatin1Char('.') + QStringLiteral("%1").arg(minor % 100, 2, 10, QLatin1Char('0'));
}

QString monthName(int month, const QString& locale) {
  static const char* const kEnglish[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  static const char* const kArabic[] = {"يناير", "فبراير", "مارس",   "أبريل",  "مايو",   "يونيو",
                                        "يوليو", "أغسطس",  "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر"};
  return QString::fromUtf8((arabic(locale) ? kArabic : kEnglish)[month - 1]);
}

QDateTime local(const QDateTime& utc, int utcOffsetMinutes) {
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
  const bool negative = amountMinor < 0;
  // Magnitude without overflow for the most negative amount.
  const quint64 magnitude = negative ? quint64(-(amountMinor + 1)) + 1 : quint64(amountMinor);
  const QString sign =
      negative ? QStringLiteral("-") : (showSign && amountMinor > 0 ? QStringLiteral("+") : QString());
  const QString symbol = currencySymbol(currency, locale);
  const QString number = plainAmount(magnitude);
  if (symbol.isEmpty()) return sign + number;
  if (arabic(locale)) return sign + number + QLatin1Char(' ') + symbol;
  return sign + symbol + QLatin1Char(' ') + number;
}

std::optional<QDateTime> parseStamp(const QString& stamp) {
  QString text = stamp.trimmed();
  // Qt reads at most milliseconds: cut longer fractions (microseconds) down to three digits.
  const qsizetype dot = text.indexOf(QLatin1Char('.'), text.indexOf(QLatin1Char('T')));
  if (dot > 0) {
    qsizetype end = dot + 1;
    while (end < text.size() && text[end].isDigit()) ++end;
    if (end - dot - 1 > 3) text.remove(dot + 4, end - dot - 4);
  }
  QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!t.isValid()) return std::nullopt;
  if (t.timeSpec() == Qt::LocalTime) t = QDateTime(t.date(), t.time(), Qt::UTC);
  return t.toUTC();
}

QString stamp(const QString& stamp, int utcOffsetMinutes, const QString& locale) {
  const auto t = parseStamp(stamp);
  if (!t) return stamp;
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
    case TimeStyle::Time:
    case TimeStyle::Reserved:
      break;
  }
  return hhmm(l);
}

QString elapsed(qint64 seconds, const QString& locale) {
  const bool ar = arabic(locale);
  const qint64 s = seconds < 0 ? 0 : seconds;
  auto unit = [ar](qint64 n, const char* en, const char* arWord) {
    return ar ? QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(arWord))
              : QStringLiteral("%1%2").arg(n).arg(QLatin1String(en));
  };
  auto twoDigits = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
  if (s < 60) return unit(s, "s", "ث");
  if (s < 3600) return unit(s / 60, "m", "د");
  if (s < 86400) {
    const QString minutes = ar ? twoDigits((s % 3600) / 60) + QStringLiteral(" د")
                               : twoDigits((s % 3600) / 60) + QLatin1Char('m');
    return unit(s / 3600, "h", "س") + QLatin1Char(' ') + minutes;
  }
  return unit(s / 86400, "d", "ي") + QLatin1Char(' ') + unit((s % 86400) / 3600, "h", "س");
}

QString elapsedSince(const QString& stamp, const QDateTime& now, const QString& locale) {
  const auto t = parseStamp(stamp);
  if (!t) return QString();
  return elapsed(t->secsTo(now), locale);
}

}  // namespace simcore::format
