#include "feature_till/till_common.h"

#include "core_bridge/fallback.h"
#include "core_bridge/generated/kavro_bridge.h"

namespace kavro {

UiText tillFailure(const std::exception& error) {
  if (const auto* e = dynamic_cast<const KavroError*>(&error)) return UiText::fromError(*e);
  return UiText::fromKey(QStringLiteral("err.generic"));
}

bool tillOrvelOn(KavroBridge& core) {
  try {
    return core.tillOrvelOn();
  } catch (...) {
    return true;
  }
}

bool tillAllows(KavroBridge& core, const QString& key) {
  return readOr(false, [&] { return core.can(key); }, "till permission");
}

}  // namespace kavro
