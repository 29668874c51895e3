#pragma once
// What the generated FakeKavroBridge shares between its operations.

#include <qcoro/qcorotask.h>

#include <functional>

namespace kavro::test::fake {

// Throws KavroError.internal naming the operation whose hook the test did not set.
[[noreturn]] void noHook(const char* operation);

// A task that completes with what `body` returns, or fails with what it throws. One per result type.
template <typename T>
QCoro::Task<T> settle(std::function<T()> body) {
  co_return body();
}

}  // namespace kavro::test::fake
