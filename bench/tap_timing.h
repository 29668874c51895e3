#pragma once
// A tap (or a key) in the application over the boot rig, timed until what it leads to has been painted:
// the rounds of the event loop step the fake clock a frame at a time, so the wall is the work, not
// animation time; the worker's time is in the wall where the UI waits for its answer. Shared by the
// benchmarks that time single taps.
//
// APP_TAPS_FRAMES=1 prints the paint events of each frame of a timed tap; APP_TAPS_FRAMES=widgets also
// what each frame painted (the window's rectangles and the widgets); APP_TAPS_SLOW=ms each tap slower
// than that with its UI-thread CPU and each frame's wall; APP_TAPS_PERF_CTL and APP_TAPS_PERF_ACK name
// perf's control fifos (`perf record -D -1 --control fifo:CTL,ACK`) so a profile holds the timed taps
// only.

#include <QApplication>
#include <QPaintEvent>
#include <QPointer>
#include <QStringList>

#include <fcntl.h>
#include <time.h>
#include <typeinfo>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "app/boot_rig.h"
#include "e2e/app_hands.h"

namespace kavro::bench {

// ---- paints seen while a tap is timed ------------------------------------------------------------

class PaintWatch : public QObject {
 public:
  PaintWatch() { qApp->installEventFilter(this); }
  ~PaintWatch() override { qApp->removeEventFilter(this); }
  void clear() {
    painted_.clear();
    windowAreas_.clear();
  }
  int count() const { return int(painted_.size()); }
  // Adds the widgets painted since clear() to `into`, by class and name.
  void tally(std::map<QString, int>& into) const {
    for (const QPointer<QWidget>& w : painted_)
      if (w) ++into[QString::fromLatin1(typeid(*w.data()).name()) + QLatin1Char(' ') + w->objectName()];
  }
  // The widgets painted from the `from`th paint event on (object name, else class), and before them
  // the rectangles the window painted since `areasFrom`: what one frame painted, and why.
  QString frameFrom(int from, qsizetype areasFrom) const {
    QStringList out;
    for (qsizetype i = areasFrom; i < windowAreas_.size(); ++i) {
      const QRect& r = windowAreas_[i];
      out << QStringLiteral("[%1x%2+%3+%4]").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
    }
    for (size_t i = size_t(from); i < painted_.size(); ++i)
      if (const QWidget* w = painted_[i].data())
        out << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    return out.join(QLatin1Char(' '));
  }
  qsizetype windowAreas() const { return windowAreas_.size(); }
  // Whether a widget that `accept`s, or one inside it, was painted since clear().
  bool painted(const std::function<bool(const QWidget*)>& accept) const {
    for (const QPointer<QWidget>& w : painted_)
      for (const QWidget* at = w.data(); at != nullptr; at = at->parentWidget())
        if (accept(at)) return true;
    return false;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType()) {
      auto* w = static_cast<QWidget*>(watched);
      if (w->isWindow())
        for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) windowAreas_.push_back(r);
      painted_.emplace_back(w);
    }
    return false;
  }

 private:
  std::vector<QPointer<QWidget>> painted_;
  QList<QRect> windowAreas_;
};

inline bool named(const QWidget* w, const char* prefix) {
  return w->objectName().startsWith(QLatin1String(prefix));
}

inline double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// perf's control fifos: the profile then holds the timed taps only, not the set-up between them.
class PerfGate {
 public:
  PerfGate() {
    const QByteArray ctl = qgetenv("APP_TAPS_PERF_CTL"), ack = qgetenv("APP_TAPS_PERF_ACK");
    if (ctl.isEmpty() || ack.isEmpty()) return;
    ctl_ = ::open(ctl.constData(), O_WRONLY | O_CLOEXEC);
    ack_ = ::open(ack.constData(), O_RDONLY | O_CLOEXEC);
  }
  ~PerfGate() {
    if (ctl_ >= 0) ::close(ctl_);
    if (ack_ >= 0) ::close(ack_);
  }
  PerfGate(const PerfGate&) = delete;
  PerfGate& operator=(const PerfGate&) = delete;
  void enable() { say("enable\n"); }
  void disable() { say("disable\n"); }

 private:
  // Waits for perf's acknowledgement, so the samples start and stop where the tap does.
  void say(const char* command) {
    if (ctl_ < 0 || ack_ < 0) return;
    if (::write(ctl_, command, std::strlen(command)) < 0) return;
    char reply[8];
    [[maybe_unused]] const ssize_t n = ::read(ack_, reply, sizeof reply);
  }
  int ctl_ = -1;
  int ack_ = -1;
};

// ---- the timing ----------------------------------------------------------------------------------

class TapTimer {
 public:
  explicit TapTimer(test::BootRig& rig) : rig_(rig) {}

  // Runs `act` (a tap, keys typed), then frames until `done` holds (at most 240 frames): the wall and
  // the UI thread's CPU of it kept as samples. False when `done` never held.
  bool time(const std::function<void()>& act, const std::function<bool()>& done) {
    watch.clear();
    perf.enable();
    if (onStart) onStart();
    const double cpu0 = threadCpuMs();
    const auto wall0 = std::chrono::steady_clock::now();
    act();
    bool reached = false;
    std::vector<double> frameMs;
    for (int frame = 0; frame < 240 && !(reached = done()); ++frame) {
      const auto frame0 = std::chrono::steady_clock::now();
      const int before = watch.count();
      const qsizetype areasBefore = watch.windowAreas();
      test::hands::settle(rig_, 1);
      if (traceFrames) std::fprintf(stderr, "  frame %d: %d paint events\n", frame + 1, watch.count() - before);
      if (traceFrameWidgets) std::fprintf(stderr, "    %s\n", qPrintable(watch.frameFrom(before, areasBefore)));
      frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - frame0).count());
    }
    const auto wall1 = std::chrono::steady_clock::now();
    const double cpu1 = threadCpuMs();
    if (onEnd) onEnd();
    perf.disable();
    paints.push_back(watch.count());
    if (tallyPaints) watch.tally(paintedBy);
    wall.push_back(std::chrono::duration<double, std::milli>(wall1 - wall0).count());
    cpu.push_back(cpu1 - cpu0);
    if (slowMs > 0 && wall.back() > slowMs) {
      QStringList frames;
      for (double ms : frameMs) frames << QString::number(ms, 'f', 1);
      std::fprintf(stderr, "  slow tap: %.1f ms wall, %.1f ms UI-thread CPU; frames %s ms\n", wall.back(), cpu.back(),
                   qPrintable(frames.join(QLatin1Char(' '))));
    }
    return reached;
  }
  // Taps `w` (false when there is nothing enabled to tap) and times it as above.
  bool tap(QWidget* w, const std::function<bool()>& done) {
    if (w == nullptr || !w->isEnabled()) return false;
    return time([this, w] { test::tap(w, rig_.clock); }, done);
  }
  // Until a widget whose object name starts with `prefix` (or one inside it) is painted.
  std::function<bool()> paintedNamed(const char* prefix) const {
    return [this, prefix] { return watch.painted([prefix](const QWidget* w) { return named(w, prefix); }); };
  }

  void clear() {
    wall.clear();
    cpu.clear();
    paints.clear();
  }

  // With APP_TAPS_PAINTS set: the widgets a tap painted, by class and name, most first.
  void printPaints(const std::string& what, size_t taps) {
    std::vector<std::pair<QString, int>> rows(paintedBy.begin(), paintedBy.end());
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::fprintf(stderr, "%s: paint events a tap, by widget\n", what.c_str());
    const double n = taps == 0 ? 1.0 : double(taps);
    for (const auto& [widget, count] : rows) std::fprintf(stderr, "  %6.2f %s\n", count / n, qPrintable(widget));
    paintedBy.clear();
  }

  PaintWatch watch;
  PerfGate perf;
  std::function<void()> onStart, onEnd;  // around each timed act (counting what it calls)
  const bool tallyPaints = qEnvironmentVariableIsSet("APP_TAPS_PAINTS");
  const bool traceFrames = qEnvironmentVariableIsSet("APP_TAPS_FRAMES");
  const bool traceFrameWidgets = qgetenv("APP_TAPS_FRAMES") == "widgets";
  const double slowMs = qEnvironmentVariableIntValue("APP_TAPS_SLOW");
  std::map<QString, int> paintedBy;
  std::vector<double> wall, cpu;
  std::vector<int> paints;

 private:
  test::BootRig& rig_;
};

}  // namespace kavro::bench
