#pragma once
// Whether a screen reading a holder shows, for holders whose reads grow with the day (a till's sales read
// whole): a tick while none shows is put off, and the first screen to show again takes it once.

#include <algorithm>
#include <utility>

namespace kavro {

class ScreensShowing {
 public:
  // A screen shows; true when ticks came (or something was let go) while none did.
  bool shown() {
    count_ = std::max(count_, 0) + 1;
    return std::exchange(owed_, false);
  }
  void hidden() { count_ = std::max(count_ - 1, 0); }
  // Screens have said they show, and none does now.
  bool none() const { return count_ == 0; }
  // A tick: true when it may be acted on now; otherwise the next screen to show takes it.
  bool tick() {
    if (none()) owed_ = true;
    return !none();
  }
  // What the screens read was let go: the next to show reads it again.
  void owe() { owed_ = true; }

 private:
  int count_ = -1;  // -1: none has said (a holder with no screen, in a test): every tick counts
  bool owed_ = false;
};

}  // namespace kavro
