/*
 * Tests the coroutine tools: launched tasks, completers, time limits, joined and queued calls,
 * streams and continuations bound to a context. Most tests park a small coroutine on a Completer's
 * future, then complete or fail it by hand and check the result on the next line, so they rely on
 * waiters being resumed inside that call. The into helper turns the end of a task into a plain
 * Outcome, while ReportCapture collects failures that reached no awaiter. Where time matters a
 * ScopedFakeClock is advanced, so nothing really waits.
 */
#include <gtest/gtest.h>

#include <QObject>

#include <coroutine>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "harness/report_capture.h"
#include "toolkit/alive.h"
#include "toolkit/async.h"
#include "toolkit/failure.h"
#include "toolkit/fake_clock.h"
#include "toolkit/stream.h"

namespace kavro {
namespace {

using test::FrameLocal;
using test::ReportCapture;

// How a task ended. While done is false the task is still waiting; once it is true, either value
// is set or error holds the message.
template <class T>
struct Outcome {
  std::optional<T> value;
  std::string error;
  bool done = false;
};

// Awaits `task` into `out` (which outlives it).
template <class T>
QCoro::Task<> into(QCoro::Task<T> task, Outcome<T>* out) {
  try {
    out->value = co_await std::move(task);
  } catch (const std::exception& e) {
    // Only exceptions derived from std::exception end up here. Anything else leaves done false and
    // goes on to whoever launched this.
    out->error = e.what();
  }
  out->done = true;
}

QCoro::Task<int> valueOf(Future<int> f) {
  co_return co_await f;
}

// Fails only after a wait, so the exception is thrown inside the call that completes the gate,
// long after launch has returned.
QCoro::Task<> throwsAfter(Future<int> f) {
  co_await f;
  throw std::runtime_error("late failure");
}

QCoro::Task<> throwsAtOnce() {
  throw std::runtime_error("early failure");
  // Never reached, but it makes this function a coroutine. Without it the exception would leave
  // the plain call before launch was given a task.
  co_return;
}

TEST(Launch, ReportsWhatATaskThrowsBeforeOrAfterWaiting) {
  ReportCapture capture;
  Completer<int> gate;
  launch(throwsAtOnce(), "tap handler");
  launch(throwsAfter(gate.future()), "refresh");
  // The second task is still waiting at its gate, so only the first has been reported.
  EXPECT_EQ(capture.reports, (std::vector<std::string>{"tap handler: early failure"}));
  gate.complete(1);
  EXPECT_EQ(capture.reports.back(), "refresh: late failure");
}

// A broken invariant is heard with where it broke and answered with false, in every build; one that
// holds says nothing.
TEST(SoftAssert, ReportsWhereItBrokeAndLetsTheCallerRefuse) {
  ReportCapture capture;
  EXPECT_TRUE(softAssert(true, "holds"));
  EXPECT_TRUE(capture.reports.empty());
  // The softAssert call must stay on the very next line, since the expected report is built from
  // this number.
  const int line = __LINE__ + 1;
  EXPECT_FALSE(softAssert(false, "a sale has its method"));
  ASSERT_EQ(capture.reports.size(), 1u);
  EXPECT_EQ(capture.reports[0], "invariant: a sale has its method at " + std::string(__FILE__) + ':' + std::to_string(line));
}

// Stands for an object whose coroutine may outlive it: load takes what it needs from the members
// before it waits, and looks at the token before it touches them again.
class Owner {
 public:
  explicit Owner(std::vector<std::string>* log) : log_(log) {}
  QCoro::Task<> load(Future<int> reply) {
    const AliveToken alive = guard_.token();
    // Copied into the coroutine's frame, because log_ is a member and cannot be read on the path
    // where the owner is gone.
    std::vector<std::string>* log = log_;
    const int value = co_await reply;
    if (!alive) {
      log->push_back("dropped");
      co_return;
    }
    value_ = value;  // touches the owner: must not happen once it is gone
    log_->push_back("stored");
  }
  int value_ = 0;

 private:
  std::vector<std::string>* log_;
  AliveGuard guard_;
};

TEST(AliveGuard, ACoroutineWhoseOwnerIsDestroyedTouchesNothingAfterItsAwait) {
  std::vector<std::string> log;
  Completer<int> reply;
  auto owner = std::make_unique<Owner>(&log);
  launch(owner->load(reply.future()));
  // Destroys the owner while load is waiting; the reply then resumes a coroutine whose this
  // pointer is dangling, and it may use only its locals.
  owner.reset();
  reply.complete(5);
  EXPECT_EQ(log, (std::vector<std::string>{"dropped"}));

  Completer<int> second;
  Owner kept(&log);
  launch(kept.load(second.future()));
  second.complete(9);
  EXPECT_EQ(kept.value_, 9);
}

TEST(Completer, EveryAwaiterGetsTheOneResult) {
  Completer<int> c;
  Outcome<int> a, b;
  launch(into(valueOf(c.future()), &a));
  launch(into(valueOf(c.future()), &b));
  EXPECT_FALSE(a.done);
  c.complete(4);
  c.complete(5);  // ignored
  Outcome<int> late;
  // This future is taken after the result is in, so the await must give 4 straight away.
  launch(into(valueOf(c.future()), &late));
  EXPECT_EQ(a.value, 4);
  EXPECT_EQ(b.value, 4);
  EXPECT_EQ(late.value, 4);
}

TEST(Completer, DroppingItUnfinishedFailsItsAwaiters) {
  Outcome<int> out;
  {
    Completer<int> c;
    launch(into(valueOf(c.future()), &out));
    // Both handles go at the closing brace, and the awaiter's failure is checked only after that.
    Completer<int> copy = c;
  }
  EXPECT_TRUE(out.done);
  EXPECT_EQ(out.error, "completer dropped without a result");
}

// ---- waitAtMost ---------------------------------------------------------------------------------

struct WaitCase {
  const char* name;
  std::optional<int> answerAtMs;  // none: never
  // Whether the answer is an exception instead of 7; it has no effect when answerAtMs is none.
  bool fails;
  // None stands both for a limit that passed and for a failure; the error text tells the two
  // apart.
  std::optional<int> value;       // what the wait gives
  std::string error;
};

class WaitAtMost : public ::testing::TestWithParam<WaitCase> {};

// Steps to one millisecond before the 15000 ms limit, then onto it, then far beyond, so each row
// is seen just before the limit, at it, and after any late answer has come.
TEST_P(WaitAtMost, GivesWhatComesInTimeAndNothingAfterTheLimit) {
  const WaitCase& c = GetParam();
  ScopedFakeClock clock;
  ReportCapture capture;
  Completer<int> answer;
  Timer answering;
  // The callback holds its own copy of the completer, and answering keeps the timer handle until
  // the test ends.
  if (c.answerAtMs)
    answering = clock.after(Millis{*c.answerAtMs}, [answer, fails = c.fails]() mutable {
      if (fails) answer.fail(std::make_exception_ptr(std::runtime_error("printer jammed")));
      else answer.complete(7);
    });
  Outcome<std::optional<int>> out;
  launch(into(waitAtMost(Millis{15000}, answer.future()), &out));
  clock.advance(Millis{14999});
  // Only the rows answering at 14999 and 100 are done here; those at 20000 and the one without an
  // answer must still be waiting.
  EXPECT_EQ(out.done, c.answerAtMs && *c.answerAtMs <= 14999);
  clock.advance(Millis{1});
  ASSERT_TRUE(out.done);
  EXPECT_EQ(out.error, c.error);
  // The outer optional is empty if the wait threw, the inner one if the limit passed. value_or
  // folds both into none, the form the table uses.
  EXPECT_EQ(out.value.value_or(std::nullopt), c.value);
  // A late answer, value or failure, goes nowhere.
  clock.advance(Millis{60000});
  EXPECT_TRUE(capture.reports.empty());
  // Only in the NoAnswer row is this the first result; the others were answered during the
  // advances above.
  answer.complete(0);
}

// The late rows answer at 20000, which is 5000 ms past the limit but well inside the extra 60000
// the test runs on.
INSTANTIATE_TEST_SUITE_P(
    Answers, WaitAtMost,
    ::testing::Values(WaitCase{"InTime", 14999, false, 7, ""},
                      WaitCase{"FailureInTimeIsPassedOn", 100, true, std::nullopt, "printer jammed"},
                      WaitCase{"LateValueIsDropped", 20000, false, std::nullopt, ""},
                      WaitCase{"LateFailureIsDropped", 20000, true, std::nullopt, ""},
                      WaitCase{"NoAnswer", std::nullopt, false, std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Work in steps of 10 ms that checks for cancellation between them; `steps` counts the steps begun.
QCoro::Task<> stepping(Cancellation cancel, int* steps, int count) {
  for (int i = 0; i < count; ++i) {
    // Checked before the count goes up, so a step that is refused is not counted.
    cancel.check();
    ++*steps;
    co_await delayFor(Millis{10});
  }
}

// Against a limit of 100 ms, the quick work needs 5 steps of 10 ms, or 50 ms, and the slow one 50
// steps, or 500 ms. The bool says whether the work finished in time.
TEST(WaitAtMostOnWork, WorkGivenUpOnStopsAtItsNextCheckAndItsEndIsDropped) {
  ScopedFakeClock clock;
  ReportCapture capture;
  int quickSteps = 0, slowSteps = 0;
  Outcome<bool> inTime, late;
  std::function<QCoro::Task<>(Cancellation)> quick = [&](Cancellation c) { return stepping(c, &quickSteps, 5); };
  std::function<QCoro::Task<>(Cancellation)> slow = [&](Cancellation c) { return stepping(c, &slowSteps, 50); };
  launch(into(waitAtMost(Millis{100}, quick), &inTime));
  launch(into(waitAtMost(Millis{100}, slow), &late));
  clock.advance(Millis{100});
  EXPECT_EQ(inTime.value, true);
  EXPECT_EQ(late.value, false);
  // Read from the run instead of written as a number, so the test does not depend on whether the
  // step due at exactly 100 ms began before the limit struck.
  const int stepsAtLimit = slowSteps;
  clock.advance(Millis{1000});
  EXPECT_EQ(quickSteps, 5);
  EXPECT_EQ(slowSteps, stepsAtLimit);
  EXPECT_TRUE(capture.reports.empty());
}

// Work past a step it cannot undo (a send the core has begun) is waited for to its end, and how it ends
// comes out; before that step the limit still stops it.
TEST(WaitAtMostOnWork, WorkThatCommittedIsWaitedForToItsEnd) {
  ScopedFakeClock clock;
  int steps = 0;
  bool fails = false;
  // This lambda is itself a coroutine, so its captures stay in the lambda object and not in the
  // frame; the object it is called through must outlive the run.
  std::function<QCoro::Task<>(Cancellation)> work = [&](Cancellation c) -> QCoro::Task<> {
    co_await delayFor(Millis{50});
    // Happens at 50 ms, before the limit of 100. The 30 steps after it take 300 ms more, so the
    // work ends at about 350 ms.
    c.commit();
    co_await stepping(c, &steps, 30);
    if (fails) throw std::runtime_error("the printer stopped");
  };
  Outcome<bool> ended;
  launch(into(waitAtMost(Millis{100}, work), &ended));
  clock.advance(Millis{200});
  // At 200 ms the limit has passed, yet no false has come out, because the work is still being
  // waited for.
  EXPECT_FALSE(ended.value.has_value());
  clock.advance(Millis{200});
  EXPECT_EQ(ended.value, true);
  EXPECT_EQ(steps, 30);

  // The lambda holds this flag by reference and reads it after its last step, so the second run
  // throws at its end.
  fails = true;
  Outcome<bool> failed;
  launch(into(waitAtMost(Millis{100}, work), &failed));
  clock.advance(Millis{400});
  EXPECT_FALSE(failed.value.has_value());
  EXPECT_EQ(failed.error, "the printer stopped");
}

struct Calls {
  int started = 0;
  Completer<int> reply;
};

QCoro::Task<int> slowCall(Calls* calls, Future<int> reply) {
  // Counted before the wait, so started tells how many calls were begun, not how many were
  // answered.
  ++calls->started;
  co_return co_await reply;
}

TEST(SingleFlight, LaterCallersJoinTheRunningCall) {
  SingleFlight<int> flight;
  Calls calls;
  // Every invocation would begin a new call, so a started count of 1 shows that the flight invoked
  // it for the first caller only.
  auto start = [&] { return slowCall(&calls, calls.reply.future()); };
  Outcome<int> first, second, third;
  launch(into(flight.run(start), &first));
  launch(into(flight.run(start), &second));
  launch(into(flight.run(start), &third));
  EXPECT_EQ(calls.started, 1);
  EXPECT_TRUE(flight.isRunning());
  calls.reply.complete(42);
  EXPECT_EQ(first.value, 42);
  EXPECT_EQ(second.value, 42);
  EXPECT_EQ(third.value, 42);

  // Once finished, the next caller starts a new call; a failure reaches everyone who joined.
  Calls again;
  Outcome<int> fourth, fifth;
  launch(into(flight.run([&] { return slowCall(&again, again.reply.future()); }), &fourth));
  launch(into(flight.run([&] { return slowCall(&again, again.reply.future()); }), &fifth));
  again.reply.fail(std::make_exception_ptr(std::runtime_error("offline")));
  EXPECT_EQ(again.started, 1);
  EXPECT_EQ(fourth.error, "offline");
  EXPECT_EQ(fifth.error, "offline");
}

// Logs on both sides of its gate, which makes the order of overlapping steps visible. A negative
// gate value makes it fail, but only after its end is logged.
QCoro::Task<int> step(std::vector<std::string>* log, std::string name, Future<int> gate) {
  log->push_back(name + " start");
  const int v = co_await gate;
  log->push_back(name + " end");
  if (v < 0) throw std::runtime_error(name + " failed");
  co_return v;
}

TEST(SerialQueue, StepsRunOneAfterAnotherAndAFailureDoesNotBlockTheNext) {
  SerialQueue queue;
  std::vector<std::string> log;
  Completer<int> g1, g2, g3;
  Outcome<int> r1, r2, r3;
  launch(into(queue.run<int>([&] { return step(&log, "a", g1.future()); }), &r1));
  launch(into(queue.run<int>([&] { return step(&log, "b", g2.future()); }), &r2));
  launch(into(queue.run<int>([&] { return step(&log, "c", g3.future()); }), &r3));
  g2.complete(2);  // b is ready early but must wait for a
  g3.complete(3);
  EXPECT_EQ(log, (std::vector<std::string>{"a start"}));
  // Sets off the whole chain within this one call: a fails, and b and c then run straight through
  // because their gates are already open.
  g1.complete(-1);
  EXPECT_EQ(log, (std::vector<std::string>{"a start", "a end", "b start", "b end", "c start", "c end"}));
  EXPECT_EQ(r1.error, "a failed");
  EXPECT_EQ(r2.value, 2);
  EXPECT_EQ(r3.value, 3);
}

QCoro::Task<> voidStep(std::vector<std::string>* log, std::string name, Future<int> gate) {
  co_await step(log, std::move(name), std::move(gate));
}

TEST(WhenAll, StartsTogetherWaitsForEveryTaskAndRethrowsTheFirstFailureAtTheEnd) {
  std::vector<std::string> log;
  Completer<int> g1, g2, g3;
  Outcome<bool> joined;
  // Kept in a named variable because the coroutine reads its captures through the lambda while it
  // waits.
  auto join = [&]() -> QCoro::Task<bool> {
    co_await whenAll(voidStep(&log, "a", g1.future()), voidStep(&log, "b", g2.future()),
                     voidStep(&log, "c", g3.future()));
    co_return true;
  };
  launch(into(join(), &joined));
  EXPECT_EQ(log, (std::vector<std::string>{"a start", "b start", "c start"}));
  g3.complete(-1);  // c fails first, b fails later: c's failure is the one given, after all ended
  g2.complete(-2);
  // Two of the three have failed by now, but a is still at its gate, so the join must not have
  // ended.
  EXPECT_FALSE(joined.done);
  g1.complete(1);
  EXPECT_TRUE(joined.done);
  EXPECT_EQ(joined.error, "c failed");
  EXPECT_EQ(log, (std::vector<std::string>{"a start", "b start", "c start", "c end", "b end", "a end"}));

  Outcome<bool> empty;
  // With no tasks nothing would ever wake the join, so it has to finish by itself. The lambda
  // captures nothing, so the coroutine needs nothing from this temporary.
  launch(into([]() -> QCoro::Task<bool> {
                co_await whenAll(std::vector<QCoro::Task<>>{});
                co_return true;
              }(),
              &empty));
  EXPECT_EQ(empty.value, true);
}

QCoro::Task<> readAll(Stream<int>* s, std::vector<std::string>* log) {
  while (true) {
    // The try sits inside the loop, so an error is logged as one more item and reading goes on;
    // only an empty item ends it.
    try {
      auto item = co_await s->next();
      if (!item) break;
      log->push_back(std::to_string(*item));
    } catch (const std::exception& e) {
      log->push_back(std::string("error ") + e.what());
    }
  }
  log->push_back("end");
}

TEST(Stream, BuffersUntilItsListenerComesThenDeliversInOrder) {
  std::vector<std::string> pushed, pulled;
  {
    StreamController<int> c;
    Stream<int> s = c.stream();
    c.add(1);
    c.addError(std::make_exception_ptr(std::runtime_error("glitch")));
    c.add(2);
    // Two values and an error are waiting at this point, and they must arrive in the order they
    // were added, with the error between the values.
    s.listen([&](int v) { pushed.push_back(std::to_string(v)); },
             [&](std::exception_ptr e) { pushed.push_back("error " + describeException(e).toStdString()); },
             [&] { pushed.push_back("end"); });
    c.add(3);
    c.close();
    c.add(4);  // after the end: dropped
  }
  EXPECT_EQ(pushed, (std::vector<std::string>{"1", "error glitch", "2", "3", "end"}));

  auto c = std::make_unique<StreamController<int>>();
  Stream<int> s = c->stream();
  c->add(1);
  // Takes the buffered 1 at once and then waits, so the error and the 2 reach a reader that is
  // already suspended.
  launch(readAll(&s, &pulled));
  c->addError(std::make_exception_ptr(std::runtime_error("glitch")));
  c->add(2);
  c.reset();  // a dropped producer ends the stream
  EXPECT_EQ(pulled, (std::vector<std::string>{"1", "error glitch", "2", "end"}));
}

TEST(Stream, CancellingStopsDeliveryAndTellsTheProducer) {
  StreamController<int> c;
  bool cancelled = false;
  c.onCancel([&] { cancelled = true; });
  std::vector<int> seen;
  {
    // The stream's own scope is what cancels: leaving it destroys the stream, listener included,
    // and the 2 added later goes nowhere.
    Stream<int> s = c.stream();
    s.listen([&](int v) { seen.push_back(v); });
    c.add(1);
  }
  c.add(2);
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(c.isCancelled());
  EXPECT_EQ(seen, (std::vector<int>{1}));
  // The stream can be taken only once; asking again, here after the cancel, throws.
  EXPECT_THROW((void)c.stream(), std::logic_error);
}

// Reads its own stream to the end; what follows the loop touches the owner.
class StreamOwner {
 public:
  explicit StreamOwner(Stream<int> stream) : stream_(std::move(stream)) {}
  QCoro::Task<> readAll(int* destroyed, std::vector<std::string>* log) {
    // Lives in the coroutine's frame, so its count shows when the frame itself is destroyed.
    const FrameLocal local(destroyed);
    while (auto item = co_await stream_.next()) log->push_back(std::to_string(*item));
    log->push_back("after the loop");
    // Touches a member, so resuming the reader after its owner has gone would write to freed
    // memory.
    ++ends_;
  }

 private:
  // The reader waits on a stream its owner holds, so destroying the owner destroys the stream
  // under a suspended coroutine.
  Stream<int> stream_;
  int ends_ = 0;
};

struct OwnerGoneCase {
  const char* name;
  // Takes the pointer by reference so that a row can also destroy the producer. The rows' lambdas
  // capture nothing, which lets them convert to a plain function pointer.
  void (*afterwards)(std::unique_ptr<StreamController<int>>& producer);
};

class StreamOwnerGone : public ::testing::TestWithParam<OwnerGoneCase> {};

TEST_P(StreamOwnerGone, EndsTheWaitingReaderWithoutResumingIt) {
  ReportCapture capture;
  auto producer = std::make_unique<StreamController<int>>();
  bool cancelled = false;
  producer->onCancel([&] { cancelled = true; });
  auto owner = std::make_unique<StreamOwner>(producer->stream());
  int destroyed = 0;
  std::vector<std::string> log;
  launch(owner->readAll(&destroyed, &log), "reader");
  producer->add(1);

  owner.reset();
  EXPECT_EQ(destroyed, 1) << "the reader's frame goes with its owner";
  EXPECT_TRUE(cancelled);
  GetParam().afterwards(producer);
  // Still 1: whatever the producer did afterwards, the frame was not destroyed a second time.
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"1"}));
  // The streamed message is evaluated only if the check fails, and then there is a first report to
  // show.
  EXPECT_TRUE(capture.reports.empty()) << capture.reports.front();
}

INSTANTIATE_TEST_SUITE_P(Cases, StreamOwnerGone,
                         ::testing::Values(OwnerGoneCase{"then_nothing", [](auto&) {}},
                                           OwnerGoneCase{"then_an_item", [](auto& p) { p->add(2); }},
                                           OwnerGoneCase{"then_a_close", [](auto& p) { p->close(); }},
                                           OwnerGoneCase{"then_the_producer_goes",
                                                         [](auto& p) { p.reset(); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// A coroutine that someone may destroy while it is suspended.
struct Destroyable {
  struct promise_type {
    Destroyable get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
    // Runs the body at once up to its first wait, so the reader is already listening when the call
    // returns.
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  // A bare handle with no destructor behind it: whoever holds it must destroy the frame, and only
  // once.
  std::coroutine_handle<promise_type> handle;
};

// Takes the stream by value, so it belongs to the frame and goes when the frame is destroyed.
Destroyable readOwnStream(Stream<int> stream, std::vector<std::string>* log) {
  while (auto item = co_await stream.next()) log->push_back(std::to_string(*item));
  log->push_back("after the loop");
}

TEST(Stream, AReaderDestroyedWhileItWaitsIsNeverResumed) {
  StreamController<int> producer;
  std::vector<std::string> log;
  Destroyable reader = readOwnStream(producer.stream(), &log);
  producer.add(1);
  reader.handle.destroy();  // drops its stream too
  producer.add(2);
  producer.close();
  EXPECT_EQ(log, (std::vector<std::string>{"1"}));
}

TEST(Stream, AFailingEndListenerIsReportedAlsoWhenTheProducerGoes) {
  ReportCapture capture;
  auto producer = std::make_unique<StreamController<int>>();
  Stream<int> s = producer->stream();
  s.listen([](int) {}, {}, [] { throw std::runtime_error("end listener broke"); });
  // The end listener throws while the producer is being destroyed. The exception must not leave
  // the destructor, so it is expected as a report.
  producer.reset();
  EXPECT_EQ(capture.reports, (std::vector<std::string>{"stream listener: end listener broke"}));
}

QCoro::Task<int> waitFor(Future<int> reply, int* destroyed) {
  const FrameLocal local(destroyed);
  co_return co_await reply;
}

TEST(LaunchFor, TheContinuationRunsOnlyWhileItsContextLives) {
  ReportCapture capture;
  std::vector<int> seen;
  int destroyed = 0;
  Completer<int> first;
  auto context = std::make_unique<QObject>();
  launchFor(
      context.get(), waitFor(first.future(), &destroyed), [&](int v) { seen.push_back(v); }, "load");
  context.reset();
  // The task still gets its reply, but the context went first, so its value is dropped and the
  // continuation is not called.
  first.complete(1);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(destroyed, 1);

  QObject kept;
  Completer<int> second;
  launchFor(
      &kept, waitFor(second.future(), &destroyed), [&](int v) { seen.push_back(v); }, "load");
  second.complete(2);
  EXPECT_EQ(seen, std::vector<int>{2});
  EXPECT_TRUE(capture.reports.empty());
}

TEST(LaunchFor, AFailureOfTheTaskOrOfTheContinuationIsReported) {
  ReportCapture capture;
  QObject context;
  bool ran = false;
  Completer<int> failing;
  launchFor(
      &context, valueOf(failing.future()), [&](int) { ran = true; }, "refresh");
  failing.fail(std::make_exception_ptr(std::runtime_error("offline")));
  Completer<> done;
  // The future is a parameter and not a capture, so it lives in the coroutine's frame and outlasts
  // the temporary lambda.
  launchFor(
      &context, [](Future<void> f) -> QCoro::Task<> { co_await f; }(done.future()),
      [] { throw std::runtime_error("view broke"); }, "refresh");
  done.complete();
  EXPECT_FALSE(ran);
  // Both failures carry the label given to launchFor, whether the task or the continuation threw.
  EXPECT_EQ(capture.reports, (std::vector<std::string>{"refresh: offline", "refresh: view broke"}));
}

}  // namespace
}  // namespace kavro
