#pragma once
// What the overlay tests share: the answer a sheet or panel page gave its caller.

#include <optional>
#include <string>

#include <QTest>
#include <QWidget>

#include <QCoro/QCoroTask>

namespace kavro::test {

struct Outcome {
  std::optional<std::string> value;
  bool done = false;
};

// Awaits `task` and records its answer in `out`, which must outlive the answer.
inline QCoro::Task<> collect(QCoro::Task<std::optional<std::string>> task, Outcome* out) {
  out->value = co_await std::move(task);
  out->done = true;
}

// Taps `window` at `pos` the way the platform does: the press goes to the widget lying there.
inline void tapAt(QWidget* window, QPoint pos) {
  QWidget* target = window->childAt(pos);
  if (!target) target = window;
  QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window, pos));
}

}  // namespace kavro::test
