#pragma once
// The shape of a platform seam: one listener, fed by the real adapter or by a test.

#include <functional>
#include <utility>

#include "toolkit/failure.h"

namespace kavro {

template <class... Args>
class EventSource {
 public:
  virtual ~EventSource() = default;
  // `onEvent` runs on every event; an empty function stops it.
  void setListener(std::function<void(Args...)> onEvent) { listener_ = std::move(onEvent); }

 protected:
  explicit EventSource(const char* where) : where_(where) {}
  void notify(Args... args) { callReported(listener_, where_, args...); }

 private:
  std::function<void(Args...)> listener_;
  const char* where_;
};

}  // namespace kavro
