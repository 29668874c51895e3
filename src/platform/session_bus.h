#pragma once
// The session bus, connected on a worker thread while the window is built. The first accessibility
// update (the first widget with an accessible name) and the read of the desktop's settings would
// otherwise each wait for the connection on the UI thread, before the first frame. Later users share
// the connection, or wait only for what is left of it.

namespace kavro {

// Needs the application object.
void connectSessionBusAhead();

}  // namespace kavro
