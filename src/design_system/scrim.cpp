/*
 * Decides which overlay draws the scrim through two variables shared by all claims: the number of
 * live owners and the one claim still fading out. `claim()` reads both, `release()` turns an owner
 * into the fading claim, and `dispose()` clears it. `StackScrim` checks its claim at each paint.
 */
#include "design_system/scrim.h"

#include <QPainter>

#include <algorithm>

namespace kavro {
namespace {

// Plain statics: everything runs on the UI thread.
int owners = 0;
// Not owned. The destructor goes through `dispose()`, which clears it before the claim is gone.
ScrimClaim* fading = nullptr;

}  // namespace

std::unique_ptr<ScrimClaim> ScrimClaim::claim() {
  if (owners > 0) return std::unique_ptr<ScrimClaim>(new ScrimClaim(false, 0.0));
  ++owners;
  double inherited = 0.0;
  // A sheet fading at 0.3 starts the new claim at 0.3. Without a source, or when the source gives
  // nothing, it starts at 0.
  if (ScrimClaim* previous = fading) {
    if (previous->currentOpacity_) inherited = previous->currentOpacity_().value_or(0.0);
    previous->supersede();
  }
  return std::unique_ptr<ScrimClaim>(new ScrimClaim(true, std::clamp(inherited, 0.0, 1.0)));
}

ScrimClaim::~ScrimClaim() {
  dispose();
}

void ScrimClaim::supersede() {
  if (fading == this) fading = nullptr;
  if (disposed_ || superseded_) return;
  superseded_ = true;
  Q_EMIT supersededChanged(true);
}

void ScrimClaim::release() {
  if (released_) return;
  released_ = true;
  if (!owner_) return;
  if (owners > 0) --owners;
  if (!disposed_ && !superseded_) fading = this;
}

// `release()` may make this claim the fading one, so the pointer is cleared after it.
void ScrimClaim::dispose() {
  release();
  disposed_ = true;
  if (fading == this) fading = nullptr;
}

int ScrimClaim::ownerCount() {
  return owners;
}

const ScrimClaim* ScrimClaim::fadingClaim() {
  return fading;
}

StackScrim::StackScrim(ScrimClaim* claim, QWidget* parent) : QWidget(parent), claim_(claim) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  if (claim) connect(claim, &ScrimClaim::supersededChanged, this, qOverload<>(&QWidget::update));
}

void StackScrim::setOpacity(double opacity) {
  opacity = std::clamp(opacity, 0.0, 1.0);
  if (opacity == opacity_) return;
  opacity_ = opacity;
  if (claim_ && claim_->isOwner() && !claim_->isSuperseded()) update();
}

double StackScrim::paintedAlpha() const {
  if (!claim_ || !claim_->isOwner() || claim_->isSuperseded()) return 0.0;
  return kMaxAlpha * opacity_;
}

void StackScrim::paintEvent(QPaintEvent*) {
  const double alpha = paintedAlpha();
  if (alpha <= 0) return;
  QColor color(Qt::black);
  color.setAlphaF(float(alpha));
  QPainter(this).fillRect(rect(), color);
}

}  // namespace kavro
