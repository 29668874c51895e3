#pragma once
// The line bench/startup.sh waits for: "first frame", printed once the frame being painted now is
// done, then the application quits. Qt alone, so that the benchmark's bare window prints it alike.

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdio>

namespace kavro {

inline void reportFirstFrameAndQuit() {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [] {
        std::printf("first frame\n");
        std::fflush(stdout);
        QCoreApplication::quit();
      },
      Qt::QueuedConnection);
}

}  // namespace kavro
