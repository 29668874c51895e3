#pragma once
// What a void of a ticket or of one of its lines carries, apart from the sheet that asks for it.

#include <QString>

#include <optional>

namespace kavro {

// What a confirmed void sheet gives: the text to store with the void (none: void without a reason).
// A sheet closed any other way gives no result at all.
struct VoidTicketResult {
  std::optional<QString> reason;
  bool operator==(const VoidTicketResult&) const = default;
};

}  // namespace kavro
