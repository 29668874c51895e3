#pragma once
// The design system's value types that application state holds: tones (tokens/kavro_colors.h), the
// theme choice, the outbox's state, the signed-in person and a toast. No widget header comes in here.

#include <QString>

#include <optional>

#include "design_system/tokens/kavro_colors.h"

namespace kavro {

// The user's theme preference; `system` follows the platform's brightness.
enum class ThemeChoice { light, dark, system };

// The sync state of the outbox, as the pill shows it.
enum class OutboxState { synced, queued, offline, stuck };

// The signed-in person as the chrome shows them.
struct KavroPerson {
  QString name;     // may be empty
  QString initial;  // computed by the caller
  bool online = false;
  bool operator==(const KavroPerson&) const = default;
};

struct ToastData {
  int id = 0;  // grows with every toast shown
  QString message;
  ChipTone tone = ChipTone::info;
  std::optional<QString> actionLabel;  // set only when the toast has an action
  double seconds = 2.6;                // how long a timed toast stays
  std::optional<QString> icon;         // a symbol name; "bell" rings once per toast
  bool sticky = false;                 // stays until dismissed or replaced

  bool operator==(const ToastData&) const = default;
};

}  // namespace kavro
