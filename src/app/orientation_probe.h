#pragma once

#include "app_core/orientation.h"

class QWidget;

namespace kavro {

// Wraps a page: every resize classifies the device from the page's size, and a press in it on
// nothing that takes focus takes the focus away from whatever holds it (which closes the on-screen
// keyboard); a press on a field or a focusable form keeps the focus the press gave. The press itself
// still reaches the page.
void installOrientationProbe(QWidget* page,
                             OrientationController& controller = OrientationController::instance());

}  // namespace kavro
