#pragma once
// A page for the animated pieces' tests: one look, a fake clock, pieces stacked in a column, and reduced
// motion or right to left when asked.

#include <QVBoxLayout>

#include "design_system/design_support.h"
#include "design_system/tokens/kavro_colors.h"
#include "toolkit/media.h"

namespace kavro::test {

struct MotionStage {
  ScopedFakeClock clock;
  ThemedPage page{kLooks[0]};

  explicit MotionStage(bool reduced = false, bool rtl = false) {
    if (reduced) overrideMedia(&page, {.reducedMotion = true});
    if (rtl) page.setLayoutDirection(Qt::RightToLeft);
    new QVBoxLayout(&page);
    page.resize(400, 400);
  }
  template <class T>
  T* add(T* w) {
    page.layout()->addWidget(w);
    return w;
  }
  void show() {
    page.show();
    clock.flush();
  }
  const KavroColors& colors() const { return KavroColors::of(&page); }
};

}  // namespace kavro::test
