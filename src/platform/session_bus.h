#pragma once
// The session bus, connected on a worker thread while the window is built. The first accessibility
// update (the first widget with an accessible name) and the read of the desktop's settings would
// otherwise each wait for the connection on the UI thread, before the first frame. Later users share
// the connection, or wait only for what is left of it.

#include <QString>

#include <functional>

namespace kavro {

// Needs the application object.
void connectSessionBusAhead();

// What decides whether the session bus can be reached at all: the environment, whether a file exists,
// whether a program can be run.
struct SessionBusLookup {
  std::function<QString(const char*)> env;
  std::function<bool(const QString&)> fileExists;
  std::function<bool(const QString&)> canRun;
};

// True when no session bus can be reached: no address in the environment, no per-user bus socket and no
// dbus-launch to start one. libdbus would then fork the whole process to run the missing dbus-launch.
bool sessionBusUnreachable(const SessionBusLookup& lookup);

// Where no session bus can be reached, tells libdbus so through its address variable, so that neither
// the connection made ahead nor the accessibility bridge forks to look for one: the fork of a process
// this size slowed every thread at start-up by about 5 ms. Returns whether a bus may be reached (only
// then is there anything to connect ahead). Call first in main, before any thread starts (it may set
// an environment variable).
bool settleUnreachableSessionBus();

}  // namespace kavro
