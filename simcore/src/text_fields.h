#pragma once
// Free text as the store keeps it.

#include <QString>

#include <optional>

namespace simcore {

// The text trimmed; none when it is blank.
inline std::optional<QString> trimmedOrNone(const std::optional<QString>& text) {
  if (!text || text->trimmed().isEmpty()) return std::nullopt;
  return text->trimmed();
}

}  // namespace simcore
