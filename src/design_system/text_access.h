#pragma once
// What a person reads on screen, assistive technology reads too: a label and an amount are texts
// named by what they show now (in the language they show it in), unless given a name of their own.

#include <QString>

namespace kavro {

// A widget that paints a text reads it to assistive technology through this.
class ShownText {
 public:
  virtual ~ShownText() = default;
  virtual QString shownText() const = 0;
};

// Installs the factory of the texts' nodes once.
void installTextAccess();

}  // namespace kavro
