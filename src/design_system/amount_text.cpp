#include "design_system/amount_text.h"

#include <charconv>
#include <cmath>
#include <string>

#include "core_bridge/wire/bounds.h"

namespace kavro {
namespace {

bool isAsciiDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

// The digits and points of a text, in order; everything else goes.
std::string amountChars(QStringView text) {
  std::string kept;
  kept.reserve(size_t(text.size()));
  for (const QChar c : text) {
    if (isAsciiDigit(c) || c == u'.') kept.push_back(char(c.unicode()));
  }
  return kept;
}

int integerDigits(const std::string& kept) {
  const size_t point = kept.find('.');
  const std::string_view whole = std::string_view(kept).substr(0, point);
  const size_t first = whole.find_first_not_of('0');
  return first == std::string_view::npos ? 0 : int(whole.size() - first);
}

}  // namespace

// Also within the largest amount the core takes: a field holds no amount the core would refuse for its
// size.
bool amountTextFits(QStringView text) {
  return integerDigits(amountChars(text)) <= kAmountMaxIntegerDigits && textToMinor(text) <= kMaxAmountMinor;
}

qint64 textToMinor(QStringView text) {
  const std::string kept = amountChars(text);
  // A decimal number: digits with at most one point and at least one digit.
  const size_t point = kept.find('.');
  if (kept.find_first_not_of('.') == std::string::npos) return 0;
  if (point != std::string::npos && kept.find('.', point + 1) != std::string::npos) return 0;
  // Checked before converting: a longer integer part could overflow the product.
  if (integerDigits(kept) > kAmountMaxIntegerDigits) return 0;
  double value = 0;
  const auto [end, error] = std::from_chars(kept.data(), kept.data() + kept.size(), value,
                                            std::chars_format::fixed);
  if (error != std::errc{} || end != kept.data() + kept.size()) return 0;
  return qint64(std::round(value * 100));
}

std::optional<qint64> amountTextToMinor(QStringView text) {
  for (const QChar c : text) {
    if (isAsciiDigit(c)) return textToMinor(text);
  }
  return std::nullopt;
}

QString minorToText(qint64 minor) {
  // The magnitude unsigned, so the most negative amount has one too.
  const quint64 magnitude = minor < 0 ? quint64(0) - quint64(minor) : quint64(minor);
  const QString sign = minor < 0 ? QStringLiteral("-") : QString();
  const quint64 units = magnitude / 100;
  const quint64 cents = magnitude % 100;
  if (cents == 0) return sign + QString::number(units);
  return sign + QString::number(units) + u'.' + QString::number(cents).rightJustified(2, u'0');
}

}  // namespace kavro
