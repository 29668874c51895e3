#pragma once

#include <QApplication>
#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

namespace kavro::bench {

// QCoro::waitFor needs a default-constructible result, which the core's records are not: wait for an
// optional instead.
template <typename T>
T awaitResult(QCoro::Task<T> task) {
  auto boxed = [](QCoro::Task<T> t) -> QCoro::Task<std::optional<T>> { co_return co_await std::move(t); };
  return *QCoro::waitFor(boxed(std::move(task)));
}

// The widgets application, made once, on the offscreen platform unless another is set. `name` is a
// literal (it stays the program's name).
inline QApplication& offscreenApplication(const char* name) {
  static int argc = 1;
  static char* argv[] = {const_cast<char*>(name), nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static auto* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace kavro::bench
