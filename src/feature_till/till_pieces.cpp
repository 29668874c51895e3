#include "feature_till/till_pieces.h"

#include "app_core/shell_state.h"

namespace kavro {

QString shellCurrency(const ShellState& shell) {
  return shell.session ? shell.session->currency() : QString();
}

KavroTone toneOf(till::Tone tone) {
  switch (tone) {
    case till::Tone::accent:
      return KavroTone::accent;
    case till::Tone::success:
      return KavroTone::success;
    case till::Tone::warning:
      return KavroTone::warning;
    case till::Tone::danger:
      return KavroTone::danger;
    case till::Tone::neutral:
      break;
  }
  return KavroTone::neutral;
}

}  // namespace kavro
