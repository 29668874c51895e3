#pragma once
// A demo combo's detail and its slots by name, read from simcore as the combo tests need them.

#include <gtest/gtest.h>

#include "core_bridge/generated/api/catalog.h"
#include "core_bridge/generated/kavro_bridge.h"

namespace kavro::test {

inline ComboDetail comboDetailOf(KavroBridge& core, const char* comboId) {
  const std::optional<ComboDetail> d = core.comboDetail(QString::fromLatin1(comboId));
  EXPECT_TRUE(d.has_value()) << "no combo " << comboId;
  return d.value();
}

inline QString comboSlotId(const ComboDetail& d, const char* name) {
  for (const ComboSlotDetail& s : d.slots_())
    if (s.name() == QLatin1String(name)) return s.id();
  ADD_FAILURE() << "no slot " << name;
  return {};
}

}  // namespace kavro::test
