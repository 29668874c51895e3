#pragma once

#include <chrono>
#include <cmath>

#include "toolkit/curves.h"

namespace kavro {

// A damped spring described by its physical constants; the animation runtime simulates it.
struct KavroSpring {
  double mass;
  double stiffness;
  double dampingRatio;

  // The damping coefficient that gives `dampingRatio` for this mass and stiffness.
  double damping() const { return dampingRatio * 2.0 * std::sqrt(stiffness * mass); }
};

// A cubic Bézier easing curve from (0, 0) to (1, 1) through two control points.
using CubicCurve = CubicPoints;

// The shared motion vocabulary. Where a control uses one of these it says so at its place of use.
struct MotionSpec {
  // Bottom sheet entrance, drag release and dismissal.
  static constexpr KavroSpring sheet{1.0, 300.0, 0.9};
  // The tactile press scale of buttons, tiles and tappable banners.
  static constexpr KavroSpring press{1.0, 620.0, 0.72};
  // The PIN dots of the sign-in pad.
  static constexpr KavroSpring bouncy{1.0, 520.0, 0.5};

  // Field decorations and focus, chips, segmented tracks, row expansion, toasts, the sheet scrim, panel
  // entrance, the keyboard inset, animated money text; eases out.
  static constexpr std::chrono::milliseconds standard{220};
  // Sheet cards, panel pages, top cards, modals, the keyboard Done bar.
  static constexpr std::chrono::milliseconds quickFade{200};
  static constexpr std::chrono::milliseconds panelExit{160};
  // How long a dismissed sheet animates before its route is popped.
  static constexpr std::chrono::milliseconds sheetDismissal{280};

  static constexpr CubicCurve easeOut = curves::kEaseOut;
  // Overshooting ease-out of top cards, dialog surfaces and the animated status marks.
  static constexpr CubicCurve popIn = curves::kPopIn;

  // The scale most pressed tappable surfaces shrink to.
  static constexpr double pressScale = 0.97;
};

}  // namespace kavro
