#pragma once
// Shared words of the till records' rules: the tone a status is drawn in and text lookups.

#include <QString>

#include "core_bridge/function_ref.h"

namespace kavro::till {

using TextLookup = FunctionRef<QString(const QString& key)>;

// The tone a status is drawn in.
enum class Tone { neutral, accent, success, warning, danger };

struct RowStatus {
  QString key;
  Tone tone = Tone::neutral;
  bool operator==(const RowStatus&) const = default;
};

}  // namespace kavro::till
