/*
 * Turns integer hundredths, durations and fractions into display text. Money is put together from
 * a sign, grouped digits and a currency label, and the language decides the label, the order of
 * the parts and the isolate. A locale counts only by its first subtag, and whatever is not Arabic
 * takes the English form. No function keeps state, and all but the rates are computed in integers.
 */
#include "design_system/format.h"

#include <QLocale>
#include <QWidget>

#include <array>
#include <cmath>

namespace kavro {
namespace {

struct ArabicLabel {
  const char16_t* code;
  const char16_t* label;
};
constexpr std::array<ArabicLabel, 8> kArabicLabels{{
    {u"EGP", u"\u062C.\u0645"},
    {u"SAR", u"\u0631.\u0633"},
    {u"AED", u"\u062F.\u0625"},
    {u"KWD", u"\u062F.\u0643"},
    {u"QAR", u"\u0631.\u0642"},
    {u"BHD", u"\u062F.\u0628"},
    {u"OMR", u"\u0631.\u0639"},
    {u"JOD", u"\u062F.\u0623"},
}};

// Pads to at least two digits, 5 to "05", and cuts nothing off; callers pass remainders below 100.
QString twoDigits(qint64 n) {
  return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString KavroFormat::groupAmount(qint64 minor) {
  // From the unsigned magnitude: negating the most negative qint64 would overflow.
  const quint64 magnitude = minor < 0 ? quint64(0) - quint64(minor) : quint64(minor);
  const QString whole = QString::number(magnitude / 100);
  QString out;
  out.reserve(whole.size() + whole.size() / 3 + 3);
  for (qsizetype i = 0; i < whole.size(); ++i) {
    // A comma goes in wherever the digits left are a multiple of three: for "1234567" at i = 1
    // (six left) and i = 4 (three left), giving 1,234,567.
    if (i > 0 && (whole.size() - i) % 3 == 0) out += QLatin1Char(',');
    out += whole[i];
  }
  return out + QLatin1Char('.') + twoDigits(qint64(magnitude % 100));
}

QString KavroFormat::sign(qint64 minor, bool signedAmount) {
  if (minor < 0) return QString(kMinus);
  if (signedAmount && minor > 0) return QStringLiteral("+");
  return {};
}

QString KavroFormat::currencyLabel(QStringView currency, QStringView locale) {
  const QString code = currency.trimmed().toString().toUpper();
  if (isArabic(locale)) {
    for (const ArabicLabel& entry : kArabicLabels) {
      if (code == QStringView(entry.code)) return QString::fromUtf16(entry.label);
    }
  }
  // Codes without an Arabic label end up here too, so an Arabic text can carry a Latin code.
  return code;
}

bool KavroFormat::isArabic(QStringView locale) {
  qsizetype end = 0;
  while (end < locale.size() && locale[end] != u'-' && locale[end] != u'_') ++end;
  return locale.first(end).compare(u"ar", Qt::CaseInsensitive) == 0;
}

QString KavroFormat::ltr(QStringView text) {
  return bidi::ltr(text);
}

QString KavroFormat::isolate(QStringView text) {
  return bidi::isolate(text);
}

QString KavroFormat::money(qint64 minor, QStringView currency, QStringView locale, bool signedAmount) {
  const QString figures = sign(minor, signedAmount) + groupAmount(minor);
  const QString label = currencyLabel(currency, locale);
  if (isArabic(locale)) {
    // The sign goes inside the isolate with the digits, so right-to-left text around it cannot
    // move it to the other side.
    return label.isEmpty() ? ltr(figures) : ltr(figures) + QLatin1Char(' ') + label;
  }
  if (label.isEmpty()) return figures;
  // The sign leads the label instead of the digits: -1250 with EGP gives "−EGP 12.50".
  return sign(minor, signedAmount) + label + QLatin1Char(' ') + groupAmount(minor);
}

QString KavroFormat::localeOf(const QWidget* widget) {
  if (!widget) return QStringLiteral("en");
  const QLocale locale = widget->locale();
  if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage) {
    return QStringLiteral("en");
  }
  // Qt already maps deprecated codes to their replacements ("iw" reads as Hebrew, written "he").
  return QLocale::languageToCode(locale.language());
}

QString KavroFormat::elapsed(std::chrono::milliseconds duration, QStringView locale) {
  // Cut to whole seconds, then clamped. Each unit below is cut down as well: 3,900,000 ms is 3900
  // s, 65 minutes, 1 hour, shown as "1h 05m".
  const qint64 seconds = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(duration).count());
  const qint64 minutes = seconds / 60;
  const qint64 hours = minutes / 60;
  const qint64 days = hours / 24;
  const bool arabic = isArabic(locale);
  if (hours == 0) {
    return arabic ? QStringLiteral("%1 \u062F").arg(minutes) : QStringLiteral("%1m").arg(minutes);
  }
  // From one day on the minutes are dropped: 51 hours read "2d 03h".
  if (days > 0) {
    return arabic ? QStringLiteral("%1 \u064A %2 \u0633").arg(days).arg(twoDigits(hours % 24))
                  : QStringLiteral("%1d %2h").arg(days).arg(twoDigits(hours % 24));
  }
  return arabic ? QStringLiteral("%1 \u0633 %2 \u062F").arg(hours).arg(twoDigits(minutes % 60))
                : QStringLiteral("%1h %2m").arg(hours).arg(twoDigits(minutes % 60));
}

QString Money::format(qint64 minor, QStringView currency, QStringView locale, bool signedAmount) {
  return KavroFormat::money(minor, currency, locale, signedAmount);
}

QString Money::ratePercent(double fraction) {
  if (!std::isfinite(fraction)) return QStringLiteral("0");
  // Tenths of a percent, halves away from zero; + 0.0 turns a negative zero positive.
  const double tenths = std::round(fraction * 1000) + 0.0;
  // 150 tenths leave no remainder and print as "15"; 125 leave 5 and print as "12.5".
  const bool whole = std::fmod(tenths, 10) == 0;
  return QString::number(tenths / 10, 'f', whole ? 0 : 1);
}

}  // namespace kavro
