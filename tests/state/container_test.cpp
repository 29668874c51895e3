/*
 * Exercises the synchronous side of the provider container: publishing, dependency rebuilds,
 * families, overrides and disposal. Builds and dispose callbacks write to a log through note(),
 * and the fixture points `events` at a fresh log for each test, so a test can count builds and
 * check their order. A new state reaches direct listeners at once. Dependents wait until
 * clock.flush() ends the turn or a read needs them fresh, and auto-disposed entries go at the
 * flush.
 */
#include <gtest/gtest.h>

#include <QString>

#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "state/provider.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

// Null outside a ContainerTest, in which case note() drops its text. The providers below are
// globals and cannot capture a fixture's log, so they reach it through this pointer.
std::vector<std::string>* events = nullptr;
void note(std::string e) {
  if (events) events->push_back(std::move(e));
}

class Counter : public Notifier<int> {
 public:
  explicit Counter(int start = 0) : start_(start) {}
  int build(Ref&) override { return start_; }
  void set(int v) { setState(v); }

 private:
  int start_;
};

// The provider object holds no state of its own: each container keeps its own counter, so tests
// that share this global still start from 0.
NotifierProvider<Counter> counterProvider;
NotifierProvider<Counter> otherCounterProvider;
Provider<int> doubledProvider([](Ref& ref) {
  note("doubled built");
  return ref.watch(counterProvider) * 2;
});
// Depends on the counter twice over (directly and through doubled): a diamond.
Provider<std::string> summaryProvider([](Ref& ref) {
  note("summary built");
  return std::to_string(ref.watch(counterProvider)) + "/" + std::to_string(ref.watch(doubledProvider));
});
// Depends on the parity alone, not on the number, so going from 2 to 4 leaves it as it is while 4
// to 5 rebuilds it.
Provider<bool> isEvenProvider([](Ref& ref) {
  note("isEven built");
  return ref.select(counterProvider, [](int v) { return v % 2 == 0; });
});
Provider<QString> coreProvider([](Ref&) -> QString {
  throw std::logic_error("coreProvider read before boot override");
});

class Labelled : public Notifier<QString> {
 public:
  explicit Labelled(std::optional<QString> key) : key_(std::move(key)) {}
  QString build(Ref& ref) override {
    // Copies the key into the callback instead of capturing `this`, so the callback does not
    // depend on the notifier still existing when it runs.
    ref.onDispose([k = key_] { note("dispose " + k.value_or(QStringLiteral("<none>")).toStdString()); });
    return key_.value_or(QStringLiteral("counter"));
  }
  void rename(QString s) { setState(std::move(s)); }

 private:
  std::optional<QString> key_;
};

NotifierFamily<Labelled, std::optional<QString>> labelProvider([](const std::optional<QString>& key) {
  return std::make_unique<Labelled>(key);
});
// The extra 1000 shows whether the optional half of the key was set: ("a", 5) gives 1005 and
// (nullopt, 5) gives 5.
ProviderFamily<qint64, std::tuple<std::optional<QString>, qint64>> sumProvider(
    [](Ref&, const std::tuple<std::optional<QString>, qint64>& key) {
      return std::get<1>(key) + (std::get<0>(key) ? 1000 : 0);
    });

enum class Side { left, right };
ProviderFamily<QString, Side> sideProvider([](Ref&, const Side& side) {
  return side == Side::left ? QStringLiteral("left") : QStringLiteral("right");
});

Provider<int> autoProvider(
    [](Ref& ref) {
      note("auto built");
      ref.onDispose([] { note("auto disposed"); });
      return 7;
    },
    Lifetime::autoDispose);

struct ContainerTest : ::testing::Test {
  ContainerTest() { events = &log; }
  ~ContainerTest() override { events = nullptr; }
  std::vector<std::string> log;
  ScopedFakeClock clock;  // declared before the container: outlives it
};

TEST_F(ContainerTest, NotifierPublishesOnlyWhenTheStateDiffers) {
  ProviderContainer c;
  std::vector<std::pair<int, int>> seen;
  // `prev` can be dereferenced unchecked here because the listener is not asked to fire at once,
  // so each call reports a change from an earlier state.
  Subscription s =
      c.listen(counterProvider, [&](const int* prev, int next) { seen.emplace_back(*prev, next); });
  Counter& n = c.notifier(counterProvider);
  // Equal to the 0 that build returned, so nothing is published; the second set(3) is dropped for
  // the same reason, which leaves 0 to 3 and 3 to 4.
  n.set(0);
  n.set(3);
  n.set(3);
  n.set(4);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 3}, {3, 4}}));
  EXPECT_EQ(c.read(counterProvider), 4);
}

TEST_F(ContainerTest, ListenFiresAtOnceOnlyWhenAsked) {
  ProviderContainer c;
  std::vector<int> quiet, eager;
  Subscription a = c.listen(counterProvider, [&](int v) { quiet.push_back(v); });
  // The last argument asks for an immediate call, which puts the 0 into `eager`. Closing `b`
  // before set(2) keeps the 2 out of it.
  Subscription b = c.listen(
      counterProvider, [&](int v) { eager.push_back(v); }, true);
  c.notifier(counterProvider).set(1);
  b.close();
  c.notifier(counterProvider).set(2);
  EXPECT_EQ(quiet, (std::vector<int>{1, 2}));
  EXPECT_EQ(eager, (std::vector<int>{0, 1}));
}

TEST_F(ContainerTest, DependentsRebuildOncePerTurnAndNotifyOnlyOnChange) {
  ProviderContainer c;
  std::vector<std::string> summaries;
  Subscription s = c.listen(summaryProvider, [&](const std::string& v) { summaries.push_back(v); });
  Subscription e = c.listen(isEvenProvider, [&](bool v) { summaries.push_back(v ? "even" : "odd"); });
  // The two listen calls built the providers and logged it; clearing leaves just the rebuilds to
  // count.
  log.clear();

  Counter& n = c.notifier(counterProvider);
  n.set(1);
  n.set(2);
  // Nothing rebuilds until the turn ends; a read in between is fresh.
  EXPECT_TRUE(log.empty());
  // This read rebuilds doubled on the spot, 2 * 2 = 4. The flush must then reuse that result,
  // which is why "doubled built" is counted once further down.
  EXPECT_EQ(c.read(doubledProvider), 4);
  clock.flush();
  // Two sets give one entry, since the dependents never saw the state 1. The parity listener stays
  // silent because 0 and 2 are both even.
  EXPECT_EQ(summaries, (std::vector<std::string>{"2/4"}));
  EXPECT_EQ(std::count(log.begin(), log.end(), "summary built"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "doubled built"), 1);

  // isEven selects "even" before and after: not even rebuilt.
  log.clear();
  n.set(4);
  clock.flush();
  EXPECT_EQ(std::count(log.begin(), log.end(), "isEven built"), 0);
  // Now the parity changes too, so both listeners fire: "odd" and "5/10" join the "4/8" left by
  // the flush after set(4).
  n.set(5);
  clock.flush();
  EXPECT_EQ(summaries, (std::vector<std::string>{"2/4", "4/8", "odd", "5/10"}));
}

TEST_F(ContainerTest, FamilyMembersAreKeyedByValue) {
  ProviderContainer c;
  c.notifier(labelProvider(QStringLiteral("t1"))).rename(QStringLiteral("renamed"));
  EXPECT_EQ(c.read(labelProvider(QStringLiteral("t1"))), QStringLiteral("renamed"));
  EXPECT_EQ(c.read(labelProvider(QStringLiteral("t2"))), QStringLiteral("t2"));
  // No key (the counter) and an empty key are different members.
  EXPECT_EQ(c.read(labelProvider(std::nullopt)), QStringLiteral("counter"));
  EXPECT_EQ(c.read(labelProvider(QString())), QString());
  // Two separate calls with equal keys must lead to the same notifier instance, not to an equal
  // copy.
  EXPECT_EQ(&c.notifier(labelProvider(QStringLiteral("t2"))),
            &c.notifier(labelProvider(QStringLiteral("t2"))));
  EXPECT_EQ(c.read(sumProvider({QStringLiteral("a"), 5})), 1005);
  EXPECT_EQ(c.read(sumProvider({std::nullopt, 5})), 5);
  EXPECT_EQ(c.read(sideProvider(Side::right)), QStringLiteral("right"));
}

TEST_F(ContainerTest, InvalidatingAFamilyReplacesEveryMember) {
  ProviderContainer c;
  Labelled& t1 = c.notifier(labelProvider(QStringLiteral("t1")));
  AliveToken t1Alive = t1.alive();
  t1.rename(QStringLiteral("changed"));
  c.read(labelProvider(std::nullopt));
  // Listening starts after the rename, so "changed" is not recorded and the single entry expected
  // below comes from the rebuild.
  std::vector<QString> seen;
  Subscription s =
      c.listen(labelProvider(QStringLiteral("t1")), [&](const QString& v) { seen.push_back(v); });
  log.clear();

  c.invalidate(labelProvider);
  EXPECT_FALSE(t1Alive);  // work still running for the old instance stops at its next check
  // One dispose note each from "t1" and the member without a key, written during invalidate itself
  // and not at the flush.
  EXPECT_EQ(log.size(), 2u);
  clock.flush();
  // The listened member was rebuilt and its listener saw the fresh state.
  EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("t1")}));
  EXPECT_NE(&c.notifier(labelProvider(QStringLiteral("t1"))), nullptr);
  EXPECT_TRUE(c.notifier(labelProvider(QStringLiteral("t1"))).alive());
}

TEST_F(ContainerTest, OverridesBindValuesAndNotifiersPerContainer) {
  ProviderContainer plain;
  EXPECT_THROW(plain.read(coreProvider), std::logic_error);
  ProviderContainer bound({coreProvider.overrideWithValue(QStringLiteral("core")),
                           counterProvider.overrideWith([] { return std::make_unique<Counter>(41); })});
  EXPECT_EQ(bound.read(coreProvider), QStringLiteral("core"));
  // The override of the counter also reaches providers that watch it: 41 * 2 = 82 here, while the
  // other container still computes 0 * 2.
  EXPECT_EQ(bound.read(doubledProvider), 82);
  EXPECT_EQ(plain.read(doubledProvider), 0);
}

TEST_F(ContainerTest, AutoDisposeWaitsForTheEndOfTheTurn) {
  ProviderContainer c;
  {
    Subscription first = c.listen(autoProvider, [](int) {});
  }
  // Listened again in the same turn (a rebuild): kept.
  Subscription second = c.listen(autoProvider, [](int) {});
  clock.flush();
  EXPECT_EQ(log, (std::vector<std::string>{"auto built"}));

  second.close();
  // Closing the last subscription disposes nothing yet; the entry goes when the turn ends.
  EXPECT_EQ(log.size(), 1u);
  clock.flush();
  EXPECT_EQ(log, (std::vector<std::string>{"auto built", "auto disposed"}));

  // A plain read gets the value and the entry still goes after the turn.
  EXPECT_EQ(c.read(autoProvider), 7);
  clock.flush();
  EXPECT_EQ(log.back(), "auto disposed");
  // Two full rounds of built and disposed: the read after the first disposal had to build the
  // value again.
  EXPECT_EQ(log.size(), 4u);
}

TEST_F(ContainerTest, KeepAliveProvidersOutliveTheirListeners) {
  ProviderContainer c;
  {
    Subscription s = c.listen(counterProvider, [](int) {});
  }
  // No subscription is left by now, but the counter was not declared autoDispose, so its entry and
  // the 5 survive the flush.
  c.notifier(counterProvider).set(5);
  clock.flush();
  EXPECT_EQ(c.read(counterProvider), 5);
}

Provider<int> baseProvider([](Ref& ref) {
  ref.onDispose([] { note("base"); });
  return 1;
});
Provider<int> middleProvider([](Ref& ref) {
  ref.onDispose([] { note("middle 1"); });
  ref.onDispose([] { note("middle 2"); });
  return ref.watch(baseProvider) + 1;
});
Provider<int> topProvider([](Ref& ref) {
  ref.onDispose([] { note("top"); });
  return ref.watch(middleProvider) + 1;
});

TEST_F(ContainerTest, DisposingAContainerDisposesDependentsFirst) {
  {
    ProviderContainer c;
    EXPECT_EQ(c.read(topProvider), 3);
    // A provider outside the chain and without a dispose callback is torn down as well and must
    // add nothing to the log.
    c.read(otherCounterProvider);
  }
  // A dependent goes before what it watches, so its callbacks can still rely on the dependency.
  // Within one provider the callbacks run in the order they were registered.
  EXPECT_EQ(log, (std::vector<std::string>{"top", "middle 1", "middle 2", "base"}));
}

class Listening : public Notifier<int> {
 public:
  int build(Ref& ref) override {
    // Listening does not make the counter a dependency that rebuilds this notifier: a rebuild
    // would reset the state to 0, whereas the callback sets it to next * 10. Capturing `this`
    // relies on the container ending the subscription when this instance is disposed.
    ref.listen(counterProvider, [this](const int* prev, int next) {
      note("heard " + std::to_string(*prev) + "->" + std::to_string(next));
      setState(next * 10);
    });
    return 0;
  }
};
NotifierProvider<Listening> listeningProvider;

TEST_F(ContainerTest, ANotifierListensToAnotherFromItsBuild) {
  ProviderContainer c;
  c.read(listeningProvider);
  c.notifier(counterProvider).set(2);
  EXPECT_EQ(c.read(listeningProvider), 20);
  EXPECT_EQ(log, (std::vector<std::string>{"heard 0->2"}));
  Listening& n = c.notifier(listeningProvider);
  c.invalidate(listeningProvider);
  EXPECT_TRUE(n.disposed());
  // The replacement is not built until the read below, so it misses the change to 3 and starts
  // from the 0 its build returns. The change to 4 then gives 40.
  c.notifier(counterProvider).set(3);
  // The replacement listens; the disposed one no longer does.
  EXPECT_EQ(c.read(listeningProvider), 0);
  c.notifier(counterProvider).set(4);
  EXPECT_EQ(c.read(listeningProvider), 40);
}

}  // namespace
}  // namespace kavro
