#pragma once

#include <QPainterPath>
#include <QString>

#include <stdexcept>
#include <vector>

namespace kavro {

// A path text that cannot be drawn: an unsupported command letter or a command cut short.
class SvgPathError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SvgPathToken {
  bool isCommand = false;
  char16_t command = 0;  // when isCommand
  double number = 0;     // otherwise
  bool operator==(const SvgPathToken&) const = default;
};

// Splits path text into command letters and numbers. Numbers are decimals without exponent or "+";
// a second point starts a new number ("6.1.9" is 6.1 and .9) and so does a minus sign; anything
// between tokens (spaces, commas, stray signs) is a separator.
std::vector<SvgPathToken> svgPathTokens(QStringView data);

// The drawable path for path text (M L H V C S Q A Z, absolute and relative, with implicit repeats).
// Each distinct text is parsed once per process and then served from a cache. Throws SvgPathError.
QPainterPath parseSvgPath(const QString& data);

}  // namespace kavro
