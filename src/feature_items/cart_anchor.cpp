/*
 * Finds the cart icon a flight should land on and tells the icons when it arrives. A scope stores
 * the anchors object as a widget property, and pads below find it by walking up their parents and
 * attach themselves. fly() picks the target and plays the flight on the overlay; its end raises
 * the pulse, which each bound pad passes to its nudge.
 */
#include "feature_items/cart_anchor.h"

#include <QEvent>
#include <QVariant>

#include "design_system/playful.h"
#include "toolkit/clock.h"

namespace kavro {

namespace {

const char* const kScopeProperty = "kavroCartAnchors";

bool laidOut(const QWidget* widget) {
  return widget && widget->isVisible() && !widget->size().isEmpty();
}

}  // namespace

CartAnchors::CartAnchors(QObject* parent) : QObject(parent) {}

void CartAnchors::attachPanel(QWidget* anchor) {
  panel_ = anchor;
  anchor->setObjectName(QString::fromLatin1(kPanelKey));
}

void CartAnchors::attachBar(QWidget* anchor) {
  bar_ = anchor;
  anchor->setObjectName(QString::fromLatin1(kBarKey));
}

void CartAnchors::attachOverlay(CartFlightLayer* layer) {
  overlay_ = layer;
  layer->setObjectName(QString::fromLatin1(kOverlayKey));
}

CartFlightLayer* CartAnchors::overlay() const {
  return static_cast<CartFlightLayer*>(overlay_.data());
}

// The nearest scope wins: the first widget with the property set ends the walk, even if it holds
// null.
CartAnchors* CartAnchors::maybeOf(const QWidget* widget) {
  for (const QWidget* at = widget; at; at = at->parentWidget()) {
    const QVariant held = at->property(kScopeProperty);
    if (held.isValid()) return qobject_cast<CartAnchors*>(held.value<QObject*>());
  }
  return nullptr;
}

std::optional<QPointF> CartAnchors::center() const {
  for (const QWidget* anchor : {panel_.data(), bar_.data()}) {
    // The panel is tried before the bar. A 40 by 30 anchor gives its local point (20, 15), mapped
    // to global.
    if (laidOut(anchor)) return QPointF(anchor->mapToGlobal(QPointF(anchor->width() / 2.0, anchor->height() / 2.0)));
  }
  return std::nullopt;
}

void CartAnchors::fly(QPointF from) {
  // The anchors may be destroyed before the frame or during the flight, so both callbacks hold a
  // guarded pointer.
  clock().postFrame([self = QPointer<CartAnchors>(this), from] {
    if (!self) return;
    CartFlightLayer* layer = self->overlay();
    const std::optional<QPointF> to = self->center();
    if (!layer || !layer->isVisible() || !to) return;
    playCartFlight(layer, from, [self] {
      if (self) self->arrived();
    }, &layer->overlay(), *to);
  });
}

void CartAnchors::arrived() {
  ++pulse_;
  Q_EMIT pulseChanged(pulse_);
}

void CartAnchorScope::provide(QWidget* scope, CartAnchors* anchors) {
  // Stored as a QObject pointer because maybeOf() reads back exactly that type.
  scope->setProperty(kScopeProperty, QVariant::fromValue(static_cast<QObject*>(anchors)));
}

CartAnchorPad::CartAnchorPad(QWidget* child, bool bar, QWidget* parent)
    : QWidget(parent), bar_(bar), nudge_(new Nudge(child, 0, NudgeKind::dip, this)) {
  bind();
}

QSize CartAnchorPad::sizeHint() const { return nudge_->sizeHint(); }

void CartAnchorPad::resizeEvent(QResizeEvent*) { nudge_->setGeometry(rect()); }

bool CartAnchorPad::event(QEvent* event) {
  // A parent change reaches only the widget that was moved itself; binding on show also catches a
  // move further up the tree.
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) bind();
  return QWidget::event(event);
}

// Attaches again even when the anchors are the same, so the pad shown last becomes the target.
void CartAnchorPad::bind() {
  CartAnchors* found = CartAnchors::maybeOf(this);
  if (found && bar_) found->attachBar(this);
  if (found && !bar_) found->attachPanel(this);
  if (found == anchors_) return;
  // Without this, a pad moved to another scope would still follow the old pulses.
  disconnect(pulses_);
  anchors_ = found;
  if (!found) return;
  // Brings the nudge level with the current count: bound at 3, it gets 4 on the next arrival.
  nudge_->setTrigger(found->pulse());
  pulses_ = connect(found, &CartAnchors::pulseChanged, nudge_, [this](int pulse) { nudge_->setTrigger(pulse); });
}

}  // namespace kavro
