#pragma once
// How amounts, elapsed times and rates are written on screen. Money is a signed count of hundredths;
// the text has comma thousands, two decimals, a true minus sign (U+2212) and a currency label, and in
// Arabic the figures sit in a left-to-right isolate with the label after them. Local and deterministic:
// no core call, no locale database.

#include <QString>
#include <QStringView>

#include <chrono>

#include "toolkit/bidi_text.h"

class QWidget;

namespace kavro {

struct KavroFormat {
  static constexpr QChar kMinus{0x2212};
  static constexpr QChar kLeftToRightIsolate = bidi::kLeftToRightIsolate;
  static constexpr QChar kFirstStrongIsolate = bidi::kFirstStrongIsolate;
  static constexpr QChar kPopIsolate = bidi::kPopIsolate;

  // The magnitude, grouped: 1,234.56. Every qint64 has one, the most negative included.
  static QString groupAmount(qint64 minor);
  // "−" below zero, "+" above zero when `signedAmount`, else nothing.
  static QString sign(qint64 minor, bool signedAmount);
  // The full money text: "−EGP 12.50"; in Arabic "⁦−12.50⁩ ج.م".
  static QString money(qint64 minor, QStringView currency, QStringView locale, bool signedAmount = false);
  // The trimmed upper-case code, or in Arabic the Arabic label of the eight currencies that have one.
  static QString currencyLabel(QStringView currency, QStringView locale);
  // Whether the language (the first subtag) of `locale` is Arabic: "AR_eg" is, "en-AR" is not.
  static bool isArabic(QStringView locale);
  static QString ltr(QStringView text);
  static QString isolate(QStringView text);
  // The language code of the locale `widget` inherits; "en" without a widget or a language.
  static QString localeOf(const QWidget* widget);
  // "12m", "1h 05m", "2d 03h"; Arabic "12 د", "1 س 05 د", "2 ي 03 س". Negative counts as zero.
  static QString elapsed(std::chrono::milliseconds duration, QStringView locale);
};

struct Money {
  // KavroFormat::money with English and no currency by default; without a currency the signed,
  // grouped amount alone.
  static QString format(qint64 minor, QStringView currency = {}, QStringView locale = u"en",
                        bool signedAmount = false);
  // A fraction of one as percent text without the sign: 0.125 → "12.5", 0.15 → "15".
  static QString ratePercent(double fraction);
};

}  // namespace kavro
