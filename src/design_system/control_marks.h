#pragma once
// What a control's accessible mark (`markAccessibleButton`) tells of it, for code that weighs the
// controls on screen.

#include <optional>

class QWidget;

namespace kavro {

// For a widget marked as a button, whether it takes a tap now (as announced); none when unmarked.
std::optional<bool> markedInteractive(const QWidget* widget);

}  // namespace kavro
