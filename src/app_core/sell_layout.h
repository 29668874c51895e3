#pragma once
// The selling screen's layout setting, apart from the rest of the application-wide state so that the
// screens that only lay out by it do not rebuild with every change to that state.

#include <QString>

namespace kavro {

// An enumeration (standard, fast) that can parse its stored name.
class SellLayout {
 public:
  enum Value { standard, fast };
  constexpr SellLayout(Value value = standard) : value_(value) {}  // NOLINT: converts like the enum
  constexpr operator Value() const { return value_; }              // NOLINT
  // "fast" and the older "legacy" give fast, compared exactly; any other text standard.
  static SellLayout parse(const QString& text);

 private:
  Value value_;
};

}  // namespace kavro
