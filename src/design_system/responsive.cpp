/*
 * Sorts window sizes into phone or tablet and into a span for each axis, and builds widgets that
 * act on the result. The functions that take a widget fetch its size through `mediaOf` and hand it
 * to the pure ones that take a size. The content frame gets its child's geometry and its height
 * for a width from the same `contentFrameMargins`, so both agree. The keyboard widget splits its
 * work: `follow()` picks a new target when the media changes, and the controller's ticks call
 * `applyPadding()` to move there.
 */
#include "design_system/responsive.h"

#include <QEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

#include "design_system/tokens/motion.h"
#include "toolkit/animation_controller.h"
#include "toolkit/curves.h"
#include "toolkit/failure.h"
#include "toolkit/media.h"

namespace kavro {
namespace {

constexpr qreal kTabletShortSide = 600;

// Every comparison with NaN is false, so without its own test NaN would end up as tight. Both
// limits are inclusive: with 600 and 1000, a width of 600 is snug and 1000 is roomy.
KavroSpan span(qreal v, qreal snugFrom, qreal roomyFrom) {
  if (std::isnan(v) || v >= roomyFrom) return KavroSpan::roomy;
  return v >= snugFrom ? KavroSpan::snug : KavroSpan::tight;
}

const char* spanName(KavroSpan s) {
  switch (s) {
    case KavroSpan::tight:
      return "KavroSpan.tight";
    case KavroSpan::snug:
      return "KavroSpan.snug";
    case KavroSpan::roomy:
      return "KavroSpan.roomy";
  }
  return "";
}

}  // namespace

// Using the shorter side makes the answer the same after a rotation: 800 x 1280 and 1280 x 800 are
// both tablets, while 900 x 400 is a phone.
KavroLayout layoutFromSize(const QSizeF& size) {
  return std::min(size.width(), size.height()) >= kTabletShortSide ? KavroLayout::tablet : KavroLayout::phone;
}

KavroLayout layoutOf(const QWidget* widget) {
  return layoutFromSize(mediaOf(widget).size);
}

bool isPhone(const QWidget* widget) {
  return layoutOf(widget) == KavroLayout::phone;
}

qreal gutter(KavroLayout layout) {
  return layout == KavroLayout::tablet ? 24 : 16;
}

// The axes have different limits, so a 1280 x 800 window is roomy in width but only snug in
// height.
KavroRoom KavroRoom::fromSize(const QSizeF& size) {
  return {span(size.width(), 600, 1000), span(size.height(), 640, 900)};
}

KavroRoom KavroRoom::of(const QWidget* widget) {
  return fromSize(mediaOf(widget).size);
}

qreal KavroRoom::cartColumnWidth() const {
  return width == KavroSpan::roomy ? 340 : 300;
}

QString KavroRoom::toString() const {
  return QStringLiteral("KavroRoom(width: %1, height: %2)")
      .arg(QLatin1StringView(spanName(width)), QLatin1StringView(spanName(height)));
}

qreal maxContentWidth(KavroContentWidth width) {
  switch (width) {
    case KavroContentWidth::full:
      break;
    case KavroContentWidth::reading:
      return 880;
    case KavroContentWidth::form:
      return 560;
  }
  return std::numeric_limits<qreal>::infinity();
}

// A form on a 1000 wide tablet with gutters: side is 24 and end is 1000 - 48 - 560 = 392. Left to
// right that gives margins of 24 and 416, leaving 560 for the child.
QMarginsF contentFrameMargins(KavroContentWidth width, bool gutters, KavroLayout layout, qreal incomingWidth,
                              Qt::LayoutDirection direction) {
  const qreal side = gutters ? gutter(layout) : 0;
  qreal end = 0;
  // An infinite width is left out because its excess would make the end margin infinite too. When
  // the width is below the limit the difference is negative, and the clamp leaves just the
  // gutters.
  if (width != KavroContentWidth::full && layout == KavroLayout::tablet && std::isfinite(incomingWidth)) {
    // The limit is measured inside the gutters.
    end = std::max<qreal>(0, incomingWidth - 2 * side - maxContentWidth(width));
  }
  const bool rtl = direction == Qt::RightToLeft;
  return {side + (rtl ? end : 0), 0, side + (rtl ? 0 : end), 0};
}

// The frame becomes the child's Qt parent and so deletes it with itself. The child must not be
// null.
KavroContentFrame::KavroContentFrame(QWidget* child, KavroContentWidth width, bool gutters, QWidget* parent)
    : QWidget(parent), child_(child), width_(width), gutters_(gutters) {
  child->setParent(this);
  relayout();
}

QMarginsF KavroContentFrame::margins() const {
  return contentFrameMargins(width_, gutters_, layoutOf(this), width(), layoutDirection());
}

// The end margin is left out, since it only takes up width beyond what the class allows.
QSize KavroContentFrame::sizeHint() const {
  const qreal side = gutters_ ? gutter(layoutOf(this)) : 0;
  return child_->sizeHint() + QSize(qRound(2 * side), 0);
}

QSize KavroContentFrame::minimumSizeHint() const {
  const qreal side = gutters_ ? gutter(layoutOf(this)) : 0;
  return child_->minimumSizeHint() + QSize(qRound(2 * side), 0);
}

bool KavroContentFrame::hasHeightForWidth() const {
  return child_->hasHeightForWidth();
}

// Works for the width asked about, which may differ from the present one; the parameter hides
// `width()`. Rounding the width down and the height up errs towards too much height instead of cut
// text.
int KavroContentFrame::heightForWidth(int width) const {
  const QMarginsF m = contentFrameMargins(width_, gutters_, layoutOf(this), width, layoutDirection());
  const int inner = std::max(0, int(std::floor(width - m.left() - m.right())));
  return child_->heightForWidth(inner) + int(std::ceil(m.top() + m.bottom()));
}

void KavroContentFrame::resizeEvent(QResizeEvent* event) {
  relayout();
  QWidget::resizeEvent(event);
}

bool KavroContentFrame::event(QEvent* event) {
  // The child's size hint changed: without a layout of its own the frame passes that on, so the
  // layout holding it asks again.
  if (event->type() == QEvent::LayoutRequest) updateGeometry();
  return QWidget::event(event);
}

// A change of direction moves the end margin to the other side without a resize, so the child has
// to be placed again here.
void KavroContentFrame::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LayoutDirectionChange) relayout();
  QWidget::changeEvent(event);
}

void KavroContentFrame::relayout() {
  const QMarginsF m = margins();
  child_->setGeometry(QRectF(rect()).marginsRemoved(m).toRect());
}

// `scope_` stands between this widget and the child so that the media override reaches only what
// is inside; this widget must go on reading the real inset.
KavroKeyboardInset::KavroKeyboardInset(QWidget* child, QWidget* parent)
    : QWidget(parent),
      child_(child),
      scope_(new QWidget(this)),
      controller_(std::make_unique<AnimationController>(
          AnimationController::Config{Millis{MotionSpec::standard.count()}, std::nullopt, 0.0, 1.0, 1.0})) {
  auto* inner = new QVBoxLayout(scope_);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->addWidget(child);
  QObject::connect(controller_.get(), &AnimationController::valueChanged, this, [this] { applyPadding(); });
  QObject::connect(&MediaSignals::instance(), &MediaSignals::changed, this, [this] { follow(); });
  // Equal ends make the padding right at once when the keyboard is already up: `follow()` then
  // finds its target unchanged and starts no animation.
  from_ = to_ = mediaOf(this).keyboardInset;
  follow();
  applyPadding();
}

// Defined here because the header only declares `AnimationController`, and `unique_ptr` needs the
// full type to delete it.
KavroKeyboardInset::~KavroKeyboardInset() = default;

qreal KavroKeyboardInset::bottomPadding() const {
  return from_ + (to_ - from_) * curves::easeOut().transform(controller_->value());
}

void KavroKeyboardInset::follow() {
  const MediaData media = mediaOf(this);
  // What lies inside sees the keyboard already taken care of.
  QMarginsF safe = media.safePadding;
  // The keyboard already covers the bottom safe area: 34 of safe padding under a 300 high keyboard
  // becomes 0.
  safe.setBottom(std::max<qreal>(0, safe.bottom() - media.keyboardInset));
  // Overriding announces a media change, which calls back here: only a new value is written.
  if (!overridden_ || safe != innerSafe_) {
    // Both fields are written before the override, so that the nested call it causes finds them up
    // to date and stops. The flag lets the first call through even when the padding equals the
    // zero default.
    overridden_ = true;
    innerSafe_ = safe;
    overrideMedia(scope_, MediaOverride{.safePadding = safe, .keyboardInset = 0.0});
  }
  if (media.keyboardInset == to_) return;
  // Read before `to_` changes, so a keyboard that turns back midway starts from the padding on
  // screen: at 150 on the way to 300, hiding runs from 150 to 0 without a jump.
  from_ = bottomPadding();
  to_ = media.keyboardInset;
  controller_->forward(0.0);
}

void KavroKeyboardInset::applyPadding() {
  scope_->setGeometry(0, 0, width(), std::max(0, height() - qRound(bottomPadding())));
}

void KavroKeyboardInset::resizeEvent(QResizeEvent* event) {
  applyPadding();
  QWidget::resizeEvent(event);
}

QSize KavroKeyboardInset::sizeHint() const {
  return scope_->sizeHint() + QSize(0, qRound(bottomPadding()));
}

QSize KavroKeyboardInset::minimumSizeHint() const {
  return scope_->minimumSizeHint() + QSize(0, qRound(bottomPadding()));
}

ResponsiveBuilder::ResponsiveBuilder(Builder build, QWidget* parent)
    : QWidget(parent), build_(std::move(build)) {}

// `info_` starts at -1, which no widget width equals, so the first resize builds even at width 0.
// A resize of the height alone builds nothing.
void ResponsiveBuilder::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const ResponsiveInfo info{qreal(width())};
  if (info == info_) return;
  // Stored before the call, so `info()` is current inside the builder and a nested resize to the
  // same width does not build again.
  info_ = info;
  if (build_) runReported("responsive build", [&] { build_(this, info_); });
}

}  // namespace kavro
