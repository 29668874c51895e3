/*
 * Reads the core's till switch and permissions with a fallback for a failed read, and sorts a
 * caught exception into the text a screen shows.
 */
#include "feature_till/till_common.h"

#include "core_bridge/fallback.h"
#include "core_bridge/generated/kavro_bridge.h"

namespace kavro {

UiText tillFailure(std::exception_ptr error) {
  try {
    // Rethrowing gives the stored exception its type back, so the handlers below can tell the
    // cases apart.
    std::rethrow_exception(error);
  } catch (const KavroError& e) {
    return UiText::fromError(e);
  } catch (const OwnerGone&) {
    throw;
  } catch (...) {
    reportUnhandled(std::current_exception(), "till");
  }
  return UiText::fromKey(QStringLiteral("err.generic"));
}

bool tillOrvelOn(KavroBridge& core) {
  return readOr(true, [&] { return core.tillOrvelOn(); }, "till punch switch");
}

bool tillAllows(KavroBridge& core, const QString& key) {
  return readOr(false, [&] { return core.can(key); }, "till permission");
}

}  // namespace kavro
