#pragma once
// Records what reaches the unhandled-failure reporter while it lives, as "where: text".

#include <string>
#include <vector>

#include "toolkit/failure.h"

namespace kavro::test {

struct ReportCapture {
  ReportCapture()
      : previous(setUnhandledReporter([this](std::exception_ptr e, const char* where) {
          reports.push_back(std::string(where) + ": " + describeException(e).toStdString());
        })) {}
  ~ReportCapture() { setUnhandledReporter(previous); }
  ReportCapture(const ReportCapture&) = delete;
  ReportCapture& operator=(const ReportCapture&) = delete;
  std::vector<std::string> reports;
  UnhandledReporter previous;
};

// Shows that a coroutine frame was destroyed: a local of the frame (or held by a shared_ptr that
// only the frame keeps) adds one to the counter when it goes.
struct FrameLocal {
  explicit FrameLocal(int* counter) : destroyed(counter) {}
  FrameLocal(const FrameLocal&) = delete;
  FrameLocal& operator=(const FrameLocal&) = delete;
  ~FrameLocal() { ++*destroyed; }
  int* destroyed;
};

}  // namespace kavro::test
