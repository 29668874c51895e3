#pragma once
// A loop over a fixed number of equal steps (the frames of a prepared animation): it wakes only when the
// next step is due and asks the frame ticker for that one frame, so between steps nothing runs. A
// 25-frame-a-second loop costs 25 frames a second, not the ticker's 60. Given a beat, it wakes only on
// the beat's grid of the clock's time, skipping the steps that fall between: loops on one beat share
// their frames, so two of them on one screen cost the frames of one.

#include <functional>

#include "toolkit/clock.h"

namespace kavro {

class SteppedLoop {
 public:
  // The beat the loops a screen keeps running at rest share: 10 steps a second. Each step is a whole
  // frame of the shell (a wake, a repaint, a round trip to the display and a flush) however few pixels
  // it paints, so a loop left running for hours costs what its beat does; a halo's fade and an
  // illustration's loop read the same at this rate.
  static constexpr Millis kScreenBeat{100};

  // `steps` steps shown `period / steps` each, round and round; `onStep` runs in the frame that shows a
  // new one. The owner may be deleted from inside `onStep`.
  SteppedLoop(int steps, Millis period, std::function<void(int step)> onStep, Millis beat = Millis{0});
  ~SteppedLoop();
  SteppedLoop(const SteppedLoop&) = delete;
  SteppedLoop& operator=(const SteppedLoop&) = delete;

  // Runs on from the step it stands on.
  void start();
  // Stands on the current step.
  void stop();
  // Stops on the first step.
  void rewind() {
    stop();
    step_ = 0;
  }
  bool isRunning() const { return running_; }
  int step() const { return step_; }
  int steps() const { return steps_; }

 private:
  // When step `index` begins, from the origin.
  Millis offsetOf(qint64 index) const;
  void arm();
  void onFrame(Millis frameTime);

  int steps_;
  Millis period_;
  Millis beat_;
  std::function<void(int)> onStep_;
  bool running_ = false;
  int step_ = 0;
  // Steps counted from `origin_`, the time step 0 of the run's first round began.
  qint64 index_ = 0;
  Millis origin_{0};
  Timer wake_;
  Timer frame_;
};

}  // namespace kavro
