#pragma once
// What a control's accessible mark (`markAccessibleButton`) tells of it, for code that weighs the
// controls on screen.

#include "toolkit/accessible_control.h"
