#pragma once
// The text a typed id (a cart's, a table's) goes to the core as, none staying none: the fakes keep what
// they were sent by that text, as the core does.

#include <QString>

#include <optional>

namespace kavro::test {

template <typename Id>
std::optional<QString> wireOf(const std::optional<Id>& id) {
  return id ? std::optional<QString>(id->wire()) : std::nullopt;
}

}  // namespace kavro::test
