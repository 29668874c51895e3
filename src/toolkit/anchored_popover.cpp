/*
 * Ties the life and visibility of one bubble to an anchor widget. Opening builds the bubble and
 * gives it to the overlay nearest the anchor; the anchor's show, hide and resize events then
 * switch its visibility, and a pointer watch closes it. entry_ is the shared record of being open,
 * and as a QPointer it reads as closed once the bubble is destroyed elsewhere.
 */
#include "toolkit/anchored_popover.h"

#include <QEvent>
#include <QWidget>

namespace kavro {

Overlay::Placement aboveEndCorner(qreal gap, Qt::LayoutDirection direction, QMargins outset) {
  return [gap, direction, outset](const QRect& target, const QSize&, const QSize& entry) {
    // With gap 8, a target 40 wide at (100, 200), an entry of 80x50 and an outset of 10 on each
    // side, the box is 60x30 at (80, 162) in left-to-right, so the entry goes to (70, 152).
    const QSize box = entry.shrunkBy(outset);
    const int bottom = target.top() - qRound(gap);
    const int left = direction == Qt::RightToLeft ? target.left() : target.left() + target.width() - box.width();
    return QRect(QPoint(left, bottom - box.height()), box).marginsAdded(outset);
  };
}

AnchoredPopover::AnchoredPopover(QWidget* anchor, Builder build, Overlay::Placement place)
    : QObject(anchor), anchor_(anchor), build_(std::move(build)), place_(std::move(place)) {
  anchor_->installEventFilter(this);
}

AnchoredPopover::~AnchoredPopover() {
  delete entry_.data();
}

void AnchoredPopover::open() {
  if (entry_) return;
  QWidget* entry = build_();
  entry->setLayoutDirection(anchor_->layoutDirection());
  Overlay& overlay = Overlay::nearest(anchor_);
  overlay.insert(entry, {.interactive = true});
  overlay.anchor(entry, anchor_, place_);
  entry_ = entry;
  showWhenLaidOut();
  outside_ = PointerWatch([this](const QPointF&, QWidget* target) {
    if (!inGroup(target)) close();
  });
}

void AnchoredPopover::close() {
  outside_ = PointerWatch();
  if (!entry_) return;
  QWidget* entry = entry_;
  // Cleared before the removal, so code that runs during it already finds the popover closed.
  entry_ = nullptr;
  if (Overlay* overlay = Overlay::existing(entry->parentWidget())) overlay->remove(entry);
  else entry->deleteLater();
}

void AnchoredPopover::toggle() {
  if (entry_) close();
  else open();
}

bool AnchoredPopover::inGroup(const QWidget* target) const {
  for (const QWidget* w = target; w; w = w->parentWidget())
    if (w == anchor_ || w == entry_) return true;
  return false;
}

void AnchoredPopover::showWhenLaidOut() {
  if (entry_) entry_->setVisible(anchor_->isVisible() && !anchor_->size().isEmpty());
}

bool AnchoredPopover::eventFilter(QObject* watched, QEvent* event) {
  if (watched == anchor_) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::Hide || type == QEvent::Resize) showWhenLaidOut();
  }
  return false;
}

}  // namespace kavro
