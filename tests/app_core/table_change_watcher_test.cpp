// The table-change watcher: lists passed on, the "*" reports and the back-off while the stream is
// down, and nothing after dispose.
#include <gtest/gtest.h>

#include <QList>
#include <QStringList>

#include <deque>
#include <memory>
#include <stdexcept>

#include "app_core/table_change_watcher.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;

// Runs a watcher against streams the test controls and stamps each attach and report with the fake
// time. `watcher` is declared last: its callbacks use the other members, so these must be built
// before it and outlive it.
struct WatcherRig {
  ScopedFakeClock clock;
  std::deque<std::unique_ptr<StreamController<QStringList>>> streams;
  QList<Millis> attaches;
  QList<std::pair<Millis, QStringList>> reports;
  bool failOnAttach = false;  // each new stream fails right after it is listened to
  bool refuse = false;        // opening the stream throws
  TableChangeWatcher watcher{[this] { return open(); },
                             [this](const QStringList& tables) {
                               reports.append({clock.now(), tables});
                             }};

  Stream<QStringList> open() {
    // Noted before the refusal, so a refused attempt still shows in `attaches`.
    attaches << clock.now();
    if (refuse) throw std::runtime_error("no stream");
    streams.push_back(std::make_unique<StreamController<QStringList>>());
    StreamController<QStringList>* stream = streams.back().get();
    // The watcher can listen only once open() has returned, so the error waits in a microtask
    // until then.
    if (failOnAttach)
      clock.microtask([stream] { stream->addError(std::make_exception_ptr(std::runtime_error("gone"))); });
    return stream->stream();
  }
  StreamController<QStringList>& last() { return *streams.back(); }
  // Times of the reports that are exactly {"*"}; a list with further names is not counted.
  QList<Millis> starReports() const {
    QList<Millis> at;
    for (const auto& [time, tables] : reports)
      if (tables == QStringList{"*"}) at << time;
    return at;
  }
};

QList<Millis> seconds(std::initializer_list<int> values) {
  QList<Millis> out;
  for (int v : values) out << Millis(v * 1000);
  return out;
}

TEST(TableChangeWatcher, PassesEveryListOnWhileAttached) {
  WatcherRig rig;
  rig.watcher.start();
  rig.last().add({"orders", "tills"});
  rig.last().add({"floor"});
  ASSERT_EQ(rig.reports.size(), 2);
  EXPECT_EQ(rig.reports[0].second, (QStringList{"orders", "tills"}));
  EXPECT_EQ(rig.reports[1].second, QStringList{"floor"});
}

TEST(TableChangeWatcher, AStreamThatKeepsFailingIsReattachedWithDoublingBackoffAndPolledMeanwhile) {
  WatcherRig rig;
  rig.failOnAttach = true;
  rig.watcher.start();
  rig.clock.advance(95s);
  // The waits are 1, 2, 4, 8 and 16 s, then 30 s instead of 32: the doubling is capped.
  EXPECT_EQ(rig.attaches, seconds({0, 1, 3, 7, 15, 31, 61, 91}));
  // Once per failure, and every 10 s of each stretch spent detached.
  QList<Millis> before61;
  // At 61 s a poll would fall together with the re-attach, so only earlier reports are compared.
  // The 8 s stretch from 7 to 15 is too short for a poll; the one from 15 to 31 has one, at 25.
  for (Millis at : rig.starReports())
    if (at < 61s) before61 << at;
  EXPECT_EQ(before61, seconds({0, 1, 3, 7, 15, 25, 31, 41, 51}));
}

TEST(TableChangeWatcher, AListOnAReattachedStreamResetsTheBackoff) {
  WatcherRig rig;
  rig.failOnAttach = true;
  rig.watcher.start();
  rig.clock.advance(3s);  // attached at 0, 1, 3: the next wait would be 4 s
  ASSERT_EQ(rig.attaches, seconds({0, 1, 3}));
  // The attach at 3 s has failed already; the one due at 7 s now stays up.
  rig.failOnAttach = false;
  rig.clock.advance(4s);
  ASSERT_EQ(rig.attaches.size(), 4);
  rig.last().add({"kitchen"});
  EXPECT_EQ(rig.reports.back().second, QStringList{"kitchen"});
  rig.last().close();
  // Without the reset the wait here would be 8 s; 999 ms and then 1 ms pin it to exactly 1 s.
  rig.clock.advance(999ms);
  EXPECT_EQ(rig.attaches.size(), 4);
  rig.clock.advance(1ms);
  EXPECT_EQ(rig.attaches.size(), 5) << "back to a 1 s wait";
}

TEST(TableChangeWatcher, ThePollStopsOnceAnAttachListens) {
  WatcherRig rig;
  rig.watcher.start();
  rig.last().close();
  EXPECT_EQ(rig.starReports(), seconds({0}));
  rig.clock.advance(1s);
  ASSERT_TRUE(rig.watcher.attached());
  rig.clock.advance(60s);
  EXPECT_EQ(rig.starReports(), seconds({0})) << "attached, though nothing arrived";
}

TEST(TableChangeWatcher, StartWhileAttachedOrWaitingAttachesNothingMore) {
  WatcherRig rig;
  rig.watcher.start();
  rig.watcher.start();
  EXPECT_EQ(rig.attaches.size(), 1);
  rig.last().addError(std::make_exception_ptr(std::runtime_error("gone")));
  ASSERT_TRUE(rig.watcher.reattachPending());
  // A start during the wait neither attaches at once nor adds a second timer: one second later
  // there is one attach more, not two.
  rig.watcher.start();
  EXPECT_EQ(rig.attaches.size(), 1);
  rig.clock.advance(1s);
  EXPECT_EQ(rig.attaches.size(), 2);
}

TEST(TableChangeWatcher, AStreamThatCannotOpenCountsAsDetached) {
  WatcherRig rig;
  rig.refuse = true;
  rig.watcher.start();
  EXPECT_EQ(rig.starReports(), seconds({0}));
  EXPECT_TRUE(rig.watcher.reattachPending());
  // A throw from open() follows the same waits as a failing stream: 1 s, then 2 s.
  rig.clock.advance(3s);
  EXPECT_EQ(rig.attaches, seconds({0, 1, 3}));
}

TEST(TableChangeWatcher, NothingIsReportedOrAttachedAfterDispose) {
  WatcherRig rig;
  rig.watcher.start();
  rig.last().close();  // detached: polling, re-attach pending
  // The close has already made a "*" report, so the later count is compared with this and not with
  // zero.
  const auto reported = rig.reports.size();
  rig.watcher.dispose();
  rig.clock.advance(60s);
  rig.watcher.start();
  EXPECT_EQ(rig.attaches.size(), 1);
  EXPECT_EQ(rig.reports.size(), reported);

  WatcherRig attached;
  attached.watcher.start();
  StreamController<QStringList>& old = attached.last();
  attached.watcher.dispose();
  EXPECT_TRUE(old.isCancelled());
  // The rig still owns `old`, so events can be pushed into it after the watcher has cancelled.
  old.add({"orders"});
  old.addError(std::make_exception_ptr(std::runtime_error("late")));
  attached.clock.advance(60s);
  EXPECT_TRUE(attached.reports.isEmpty());
}

}  // namespace
}  // namespace kavro
