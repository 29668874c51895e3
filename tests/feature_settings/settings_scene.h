#pragma once
// The settings' screens are shown in the shared scene over their scope's fake core.

#include "design_system/scope_scene.h"

namespace kavro::test {

template <class Scope>
using SettingsScene = ScopeScene<Scope>;

}  // namespace kavro::test
