#pragma once
// Records the haptic pulses the controls play, by name ("selection", "impact", "warning"), for its own
// lifetime. Tests add their own events to the same list ("tap") to check the order.

#include <string>
#include <vector>

#include "design_system/touch.h"

namespace kavro::test {

class HapticRecorder {
 public:
  HapticRecorder()
      : previous_(KavroHaptics::setDevice([this](HapticPulse p) {
          events.push_back(p == HapticPulse::impact      ? "impact"
                           : p == HapticPulse::selection ? "selection"
                                                         : "warning");
        })) {}
  ~HapticRecorder() { KavroHaptics::setDevice(previous_); }
  HapticRecorder(const HapticRecorder&) = delete;
  HapticRecorder& operator=(const HapticRecorder&) = delete;

  std::vector<std::string> events;

 private:
  KavroHaptics::Device previous_;
};

}  // namespace kavro::test
