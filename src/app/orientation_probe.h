#pragma once

#include "app_core/orientation.h"

class QWidget;

namespace kavro {

// Wraps a page: every resize classifies the device from the page's size, and any press anywhere in
// it takes the focus away from whatever holds it (which closes the on-screen keyboard). The press
// itself still reaches the page.
void installOrientationProbe(QWidget* page,
                             OrientationController& controller = OrientationController::instance());

}  // namespace kavro
