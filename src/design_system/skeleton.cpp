/*
 * Draws pulsing placeholder shapes and decides which pulse drives them. Showing a block resolves
 * its pulse, the nearest scope's or one of its own, and attaches to it; hiding detaches. The first
 * attachment starts the controller and the last detachment stops it. A controller tick travels as
 * `changed` to the block's `update()`, and the paint then reads the opacity back. The row, list
 * and tile arrange blocks and paint the frames around them.
 */
#include "design_system/skeleton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

#include "design_system/tokens/kavro_colors.h"
#include "toolkit/animation_controller.h"
#include "toolkit/curves.h"

namespace kavro {

SkeletonPulse::SkeletonPulse(QObject* parent)
    : QObject(parent),
      // No motion scope: reduced motion leaves the pulse running.
      controller_(std::make_unique<AnimationController>(AnimationController::Config{kHalfCycle})) {
  connect(controller_.get(), &AnimationController::valueChanged, this, &SkeletonPulse::changed);
}

SkeletonPulse::~SkeletonPulse() = default;

double SkeletonPulse::opacity() const {
  static const Curve standard = curves::standard();
  // The curved value 0..1 maps to an opacity of 1..0.5: 0.4 gives 1 - 0.5 * 0.4 = 0.8.
  return 1.0 - 0.5 * standard.transform(controller_->value());
}

void SkeletonPulse::attach() {
  // Only the step from 0 to 1 users starts the controller, so a second block joins the running
  // phase.
  if (users_++ == 0) controller_->repeat(std::nullopt, std::nullopt, true);
}

void SkeletonPulse::detach() {
  // The count never falls below 0. With two users the first detach leaves 1 and the pulse running.
  if (users_ > 0 && --users_ == 0) controller_->stop();
}

bool SkeletonPulse::isRunning() const {
  return controller_->isAnimating();
}

SkeletonScope::SkeletonScope(QWidget* child, QWidget* parent) : QWidget(parent), pulse_(new SkeletonPulse(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (child) layout->addWidget(child);
}

SkeletonScope::~SkeletonScope() = default;

SkeletonPulse* SkeletonScope::maybePulseOf(const QWidget* widget) {
  // The search starts at the parent, so a scope asked about itself finds an enclosing scope, not
  // its own pulse.
  for (const QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
    if (auto* scope = dynamic_cast<const SkeletonScope*>(w)) return scope->pulse();
  }
  return nullptr;
}

SkeletonPulsed::SkeletonPulsed(bool ownPulse, QWidget* parent) : QWidget(parent), ownPulse_(ownPulse) {}

SkeletonPulsed::~SkeletonPulsed() {
  // Gives the attachment back, or a scope's pulse that outlives this widget would go on counting
  // it as a user.
  use(nullptr);
}

double SkeletonPulsed::opacity() const {
  return pulse_ ? pulse_->opacity() : 1.0;
}

void SkeletonPulsed::use(SkeletonPulse* pulse) {
  // Taking the same pulse again must not detach and attach: for a lone user that would stop and
  // restart the controller.
  if (pulse == pulse_) return;
  if (pulse_) {
    if (attached_) pulse_->detach();
    disconnect(repaint_);
  }
  // Cleared even when the old pulse is already gone and `pulse_` reads null, so the flag speaks
  // only for the new one.
  attached_ = false;
  pulse_ = pulse;
  if (pulse_) {
    repaint_ = connect(pulse_, &SkeletonPulse::changed, this, [this] { update(); });
    if (isVisible()) {
      pulse_->attach();
      attached_ = true;
    }
  }
  update();
}

void SkeletonPulsed::resolve() {
  SkeletonPulse* scoped = SkeletonScope::maybePulseOf(this);
  if (scoped) {
    // Switches before the delete below, so the detach and the disconnect still reach a living
    // pulse.
    use(scoped);
    delete own_;  // a scope took over
    own_ = nullptr;
    return;
  }
  // Without `ownPulse_`, `own_` stays null and the widget paints at a steady opacity of 1.
  if (ownPulse_ && !own_) own_ = new SkeletonPulse(this);
  use(own_);
}

void SkeletonPulsed::showEvent(QShowEvent* event) {
  resolve();
  // `resolve` has already attached if it switched pulses. This covers a block shown again with the
  // pulse it had, where `use` returns early.
  if (pulse_ && !attached_) {
    pulse_->attach();
    attached_ = true;
  }
  QWidget::showEvent(event);
}

void SkeletonPulsed::hideEvent(QHideEvent* event) {
  if (pulse_ && attached_) pulse_->detach();
  attached_ = false;
  QWidget::hideEvent(event);
}

bool SkeletonPulsed::event(QEvent* event) {
  // Moved under another ancestry: take that scope's pulse, or its own again.
  if (event->type() == QEvent::ParentChange && (pulse_ || isVisible())) resolve();
  return QWidget::event(event);
}

SkeletonBlock::SkeletonBlock(std::optional<qreal> width, qreal height, qreal radius, QWidget* parent)
    : SkeletonPulsed(true, parent), width_(width), height_(height), radius_(radius) {
  setFixedHeight(int(std::ceil(height)));
  if (width) {
    setFixedWidth(int(std::ceil(*width)));
  } else {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
}

QSize SkeletonBlock::sizeHint() const {
  // With no width the hint is 0 across, so a layout that aligns the block gives it none and
  // `paintEvent` draws nothing.
  return QSize(int(std::ceil(width_.value_or(0))), int(std::ceil(height_)));
}

void SkeletonBlock::paintEvent(QPaintEvent*) {
  if (width() <= 0) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(opacity());
  p.setPen(Qt::NoPen);
  p.setBrush(KavroColors::of(this).surfaceSunken);
  p.drawRoundedRect(QRectF(rect()), radius_, radius_);
}

namespace {

constexpr qreal kRowRadius = 10;
constexpr qreal kTileRadius = 16;

void paintFramed(QWidget* w, const QColor& border, qreal radius) {
  const KavroColors& c = KavroColors::of(w);
  QPainter p(w);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(border, 1));
  p.setBrush(c.surface);
  // A pen 1 wide straddles its path, so the 0.5 inset keeps the whole stroke inside: on a widget
  // 100 wide it covers 0 to 1 and 99 to 100.
  p.drawRoundedRect(QRectF(w->rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// The tile's image area: its top corners follow the tile's, and it pulses only under a scope.
class TileImage : public SkeletonPulsed {
 public:
  explicit TileImage(QWidget* parent) : SkeletonPulsed(false, parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inside the tile's 1-pixel border, clipped to its rounded top.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, 0);
    const qreal r = kTileRadius - 1;
    QPainterPath clip;
    // The clip runs `r` past the bottom, so its lower rounded corners fall outside the widget and
    // the image's bottom edge stays square.
    clip.addRoundedRect(box.adjusted(0, 0, 0, r), r, r);
    p.setClipPath(clip);
    p.setOpacity(opacity());
    p.fillRect(box, KavroColors::of(this).surfaceSunken);
  }
};

}  // namespace

SkeletonRow::SkeletonRow(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 12, 12, 12);
  row->setSpacing(12);
  auto* lines = new QVBoxLayout;
  lines->setSpacing(8);
  lines->addWidget(new SkeletonBlock(130, 14), 0, Qt::AlignLeading);
  lines->addWidget(new SkeletonBlock(80, 11), 0, Qt::AlignLeading);
  row->addLayout(lines, 1);
  row->addWidget(new SkeletonBlock(56, 14), 0, Qt::AlignVCenter);
}

void SkeletonRow::paintEvent(QPaintEvent*) {
  paintFramed(this, KavroColors::of(this).line, kRowRadius);
}

SkeletonList::SkeletonList(int rows, QWidget* parent) : SkeletonScope(nullptr, parent) {
  auto* column = new QWidget;
  column->setMaximumWidth(560);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(8);
  // Rows can be built without a parent: their blocks look for a pulse when shown, by which time
  // the column hangs below this scope.
  for (int i = 0; i < rows; ++i) layout->addWidget(new SkeletonRow);
  // The cast relies on `SkeletonScope`'s constructor having installed a `QVBoxLayout`.
  static_cast<QVBoxLayout*>(this->layout())->addWidget(column, 0, Qt::AlignTop);
  column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  static_cast<QVBoxLayout*>(this->layout())->addStretch();
}

SellTileSkeleton::SellTileSkeleton(QWidget* parent) : QWidget(parent), image_(new TileImage(this)) {
  auto* column = new QVBoxLayout(this);
  // The margin of 1 keeps the children off the border that `paintEvent` draws.
  column->setContentsMargins(1, 1, 1, 1);
  column->setSpacing(0);
  column->addWidget(image_, 1);
  auto* text = new QVBoxLayout;
  text->setContentsMargins(12, 12, 12, 12);
  text->setSpacing(8);
  text->addWidget(new SkeletonBlock(96, 13), 0, Qt::AlignLeading);
  text->addWidget(new SkeletonBlock(56, 15), 0, Qt::AlignLeading);
  column->addLayout(text);
}

void SellTileSkeleton::paintEvent(QPaintEvent*) {
  paintFramed(this, KavroColors::of(this).hairline, kTileRadius);
}

}  // namespace kavro
