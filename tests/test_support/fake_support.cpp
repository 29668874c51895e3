/*
 * Builds and throws the error for an operation without a hook.
 */
#include "test_support/fake_support.h"

#include "core_bridge/generated/api/error.h"

namespace kavro::test::fake {

void noHook(const char* operation) {
  // The name is decoded as Latin-1, so non-ASCII UTF-8 would come out garbled.
  throw KavroError::internal(
      QStringLiteral("FakeKavroBridge: no hook set for %1").arg(QString::fromLatin1(operation)));
}

}  // namespace kavro::test::fake
