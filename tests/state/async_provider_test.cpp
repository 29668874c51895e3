/*
 * Drives providers whose value arrives later through loading, data and error, with the test
 * deciding when a build finishes. Each run of BootLike's build appends a Completer to the
 * fixture's list, reached through `replies`, and the test settles it by hand. Invalidating and
 * then flushing the clock starts a second build, so the list then holds the old reply and the new
 * one. The square family has nothing to wait for and can be read at once.
 */
#include <gtest/gtest.h>

#include <QString>

#include <stdexcept>
#include <vector>

#include "state/async_provider.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

// The test hands out each boot's reply by hand.
std::vector<Completer<QString>>* replies = nullptr;

// Takes the future by value so that it lives in the coroutine frame and not in the vector, whose
// elements may move when a later build appends.
QCoro::Task<QString> awaitReply(Future<QString> f) {
  co_return co_await f;
}

class BootLike : public AsyncNotifier<QString> {
 public:
  QCoro::Task<QString> build(Ref&) override {
    replies->emplace_back();
    return awaitReply(replies->back().future());
  }
};
AsyncNotifierProvider<BootLike> bootLikeProvider;

FutureFamily<int, int> squareProvider([](Ref&, const int& n) -> QCoro::Task<int> {
  if (n < 0) throw std::invalid_argument("negative");
  co_return n* n;
});

struct AsyncProviderTest : ::testing::Test {
  AsyncProviderTest() { replies = &pending; }
  ~AsyncProviderTest() override { replies = nullptr; }
  std::vector<Completer<QString>> pending;
  ScopedFakeClock clock;
};

TEST_F(AsyncProviderTest, LoadsThenHoldsAValueOrAnErrorAndARetryKeepsWhatWasShown) {
  ProviderContainer c;
  std::vector<AsyncValue<QString>::Status> seen;
  Subscription s =
      c.listen(bootLikeProvider, [&](const AsyncValue<QString>& v) { seen.push_back(v.status()); });
  EXPECT_TRUE(c.read(bootLikeProvider).isLoading());

  pending.back().fail(std::make_exception_ptr(std::runtime_error("vault")));
  EXPECT_TRUE(c.read(bootLikeProvider).hasError());

  c.invalidate(bootLikeProvider);
  clock.flush();
  const AsyncValue<QString> retrying = c.read(bootLikeProvider);
  EXPECT_TRUE(retrying.isLoading());
  EXPECT_TRUE(retrying.hasError());  // the failure page stays up while the retry runs

  pending.back().complete(QStringLiteral("booted"));
  EXPECT_EQ(c.read(bootLikeProvider).value(), QStringLiteral("booted"));
  EXPECT_FALSE(c.read(bootLikeProvider).hasError());
  using S = AsyncValue<QString>::Status;
  // The first loading state is missing because listen was not asked to fire at once; the entries
  // are the failure, the retry and its result.
  EXPECT_EQ(seen, (std::vector<S>{S::error, S::loading, S::data}));
}

TEST_F(AsyncProviderTest, AnInvalidatedBuildsLateReplyIsDropped) {
  ProviderContainer c;
  Subscription s = c.listen(bootLikeProvider, [](const AsyncValue<QString>&) {});
  c.invalidate(bootLikeProvider);
  clock.flush();
  ASSERT_EQ(pending.size(), 2u);
  pending[1].complete(QStringLiteral("new"));
  // Slot 0 belongs to the invalidated build and is settled last, so a reply that still counted
  // would overwrite "new".
  pending[0].complete(QStringLiteral("stale"));
  EXPECT_EQ(c.read(bootLikeProvider).value(), QStringLiteral("new"));
}

TEST_F(AsyncProviderTest, FutureFamilyMembersResolveOnTheirOwn) {
  ProviderContainer c;
  EXPECT_EQ(c.read(squareProvider(7)).value(), 49);
  const AsyncValue<int> failed = c.read(squareProvider(-1));
  EXPECT_TRUE(failed.hasError());
  EXPECT_FALSE(failed.hasValue());
  // With no earlier value to return, value() rethrows what the build threw.
  EXPECT_THROW((void)failed.value(), std::invalid_argument);
}

TEST_F(AsyncProviderTest, DisposingTheContainerWhileABuildWaitsDropsItsReply) {
  {
    ProviderContainer c;
    c.read(bootLikeProvider);
  }
  pending.back().complete(QStringLiteral("late"));  // nothing left to touch; ASan would object
  SUCCEED();
}

}  // namespace
}  // namespace kavro
