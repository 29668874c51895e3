#pragma once
// What a person reads on screen, assistive technology reads too: a label and an amount are texts
// named by what they show now (in the language they show it in), unless given a name of their own.

namespace kavro {

// Installs the factory of the texts' nodes once.
void installTextAccess();

}  // namespace kavro
