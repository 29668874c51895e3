#include "design_system/button.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <array>

#include "design_system/icons.h"
#include "design_system/theme.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/motion.h"
#include "design_system/touch.h"
#include "toolkit/animation_controller.h"
#include "toolkit/direction.h"

namespace kavro {
namespace {

constexpr qreal kBusyOpacity = 0.4;
constexpr qreal kSpinnerSize = 20;
constexpr qreal kSpinnerStroke = 2.5;
constexpr Millis kSpinnerTurn{1000};

const KavroTextStyle& denseLabel() {
  static const KavroTextStyle style = [] {
    KavroTextStyle s = KavroType::bodySm();
    s.font.setWeight(QFont::DemiBold);
    return s;
  }();
  return style;
}

// A push button as assistive technology sees it: enabled exactly when it would act.
class ButtonAccessible : public QAccessibleWidget {
 public:
  explicit ButtonAccessible(KavroButton* button) : QAccessibleWidget(button, QAccessible::Button), button_(button) {}
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.disabled = !button_->isInteractive();
    s.focusable = button_->isInteractive();
    return s;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && button_->accessibleName().isEmpty()) return button_->label();
    return QAccessibleWidget::text(t);
  }

 private:
  KavroButton* button_;
};

QAccessibleInterface* buttonAccessibleFactory(const QString&, QObject* object) {
  if (auto* button = qobject_cast<KavroButton*>(object)) return new ButtonAccessible(button);
  return nullptr;
}

}  // namespace

const KavroButtonSizeSpec& buttonSizeSpec(KavroButtonSize size) {
  static const std::array<KavroButtonSizeSpec, 5> specs{{
      {56, 22, 12, 20, 10, KavroType::button()},
      {44, 16, 10, 18, 8, KavroType::buttonSm()},
      {36, 4, 10, 16, 4, denseLabel()},
      {48, 16, 12, 20, 8, KavroType::buttonSm()},
      {60, 18, 14, 20, 10, KavroType::button()},
  }};
  return specs[size_t(size)];
}

KavroButtonColors buttonColors(KavroButtonVariant variant, bool enabled, const KavroColors& c, bool dark) {
  if (!enabled) {
    return {variant == KavroButtonVariant::ghost ? std::nullopt : std::optional<QColor>(c.surfaceSunken), c.textMuted};
  }
  const QColor white(0xFF, 0xFF, 0xFF);
  switch (variant) {
    case KavroButtonVariant::primary: return {c.ink, c.onInk};
    case KavroButtonVariant::secondary:
    case KavroButtonVariant::outline: return {c.surfaceSunken, c.text};
    case KavroButtonVariant::ghost: return {std::nullopt, c.ink};
    case KavroButtonVariant::danger: return {c.danger, white};
    case KavroButtonVariant::ink: return {dark ? c.chromeActive : c.chromeRaised, white};
  }
  return {c.ink, c.onInk};
}

qreal buttonPadding(KavroButtonVariant variant, KavroButtonSize size, bool hasLabel) {
  if (!hasLabel) return 0;
  if (variant == KavroButtonVariant::ghost && size != KavroButtonSize::dense) return 12;
  return buttonSizeSpec(size).padding;
}

KavroButton::KavroButton(const QString& label, std::function<void()> onTap, KavroButtonVariant variant,
                         KavroButtonSize size, QWidget* parent)
    : PaintedControl(parent), label_(this), onTap_(std::move(onTap)), variant_(variant), size_(size),
      tactile_(new TactileScale(this, false)) {
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(buttonAccessibleFactory);
    return true;
  }();
  Q_UNUSED(factoryInstalled);
  label_.setText(label);
  setPressedScale(MotionSpec::pressScale);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setButtonSize(size);
  rewire();
}

KavroButton::~KavroButton() = default;

void KavroButton::setLabel(const QString& label) {
  label_.setText(label);
  updateGeometry();
}

void KavroButton::setAction(std::function<void()> onTap) {
  onTap_ = std::move(onTap);
  rewire();
}

void KavroButton::setLongPressAction(std::function<void()> onLongPress) {
  onLongPress_ = std::move(onLongPress);
  rewire();
}

void KavroButton::setVariant(KavroButtonVariant variant) {
  variant_ = variant;
  updateGeometry();
  update();
}

void KavroButton::setButtonSize(KavroButtonSize size) {
  size_ = size;
  const KavroButtonSizeSpec& spec = buttonSizeSpec(size);
  label_.setStyle(spec.labelStyle);
  setFixedHeight(int(spec.height));
  updateGeometry();
  update();
}

void KavroButton::setGlyph(std::optional<KavroGlyph> glyph) {
  glyph_ = glyph;
  updateGeometry();
  update();
}

void KavroButton::setIcon(const QString& name) {
  icon_ = name;
  updateGeometry();
  update();
}

void KavroButton::setTrailing(const QString& text) {
  trailing_ = text;
  updateGeometry();
  update();
}

void KavroButton::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  setOpacity(busy ? kBusyOpacity : 1.0);
  if (busy) {
    spinner_ = std::make_unique<AnimationController>(AnimationController::Config{kSpinnerTurn});
    connect(spinner_.get(), &AnimationController::valueChanged, this, [this] { update(); });
    spinner_->repeat();
  } else {
    spinner_.reset();
  }
  rewire();
}

void KavroButton::setButtonEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  rewire();
}

void KavroButton::setHoldHint(const QString& hint) {
  holdHintText_ = hint;
  rewire();
}

void KavroButton::rewire() {
  const bool interactive = isInteractive();
  if (interactive) {
    setOnTap([this] {
      auto action = onTap_;
      KavroHaptics::impact();
      if (action) action();
    });
    if (onLongPress_) {
      setOnLongPress([this] {
        auto action = onLongPress_;
        KavroHaptics::impact();
        action();
      });
    } else {
      setOnLongPress(nullptr);
    }
  } else {
    setOnTap(nullptr);
    setOnLongPress(nullptr);
  }
  // No press, no spring, no haptic while it cannot act.
  pressable().setEnabled(interactive);

  // A long-press action or an explanation of its own quiets the label's reveal hint.
  const bool hasHint = !holdHintText_.isEmpty();
  KavroHoldHints::mark(this, hasHint || (interactive && onLongPress_));
  const bool holdToShow = !onLongPress_ || !interactive;
  if (hasHint && !holdHint_) {
    holdHint_ = new KavroHoldHint(this, holdHintText_, holdToShow, true);
  } else if (holdHint_) {
    holdHint_->setMessage(holdHintText_);
    holdHint_->setHoldToShow(holdToShow);
  }
  if (QAccessible::isActive()) {
    QAccessible::State changed;
    changed.disabled = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
  }
  update();
}

KavroButtonColors KavroButton::colors() const {
  return buttonColors(variant_, enabled_, KavroColors::of(this), KavroThemeManager::forWidget(this).isDark());
}

bool KavroButton::hasLeading() const { return glyph_.has_value() || resolveIcon(icon_, false).kind != ResolvedIcon::Kind::none; }

qreal KavroButton::contentWidth(qreal labelWidth) const {
  const KavroButtonSizeSpec& spec = buttonSizeSpec(size_);
  qreal w = 0;
  int pieces = 0;
  if (hasLeading()) {
    w += spec.iconSize;
    ++pieces;
  }
  if (!label_.text().isEmpty()) {
    w += labelWidth;
    ++pieces;
  }
  if (!trailing_.isEmpty()) {
    w += TextPainter::measure(trailing_, spec.labelStyle, 1e6).size.width();
    ++pieces;
  }
  return w + std::max(0, pieces - 1) * spec.gap;
}

QSize KavroButton::sizeHint() const {
  const KavroButtonSizeSpec& spec = buttonSizeSpec(size_);
  const bool hasLabel = !label_.text().isEmpty();
  const qreal labelWidth = hasLabel ? label_.measure(1e6).size.width() : 0;
  const qreal w = contentWidth(labelWidth) + 2 * buttonPadding(variant_, size_, hasLabel);
  return QSize(int(std::ceil(std::max(w, spec.height))), int(spec.height));
}

QSize KavroButton::minimumSizeHint() const {
  const int side = int(buttonSizeSpec(size_).height);
  return QSize(side, side);
}

void KavroButton::paintContent(QPainter& painter) {
  const KavroButtonSizeSpec& spec = buttonSizeSpec(size_);
  const KavroButtonColors pair = colors();
  const QRectF box(rect());
  if (pair.fill) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(*pair.fill);
    painter.drawRoundedRect(box, spec.radius, spec.radius);
  }
  if (busy_) {
    paintSpinner(painter, QRectF(box.center() - QPointF(kSpinnerSize, kSpinnerSize) / 2, QSizeF(kSpinnerSize, kSpinnerSize)),
                 pair.content);
    return;
  }

  // Laid out left to right, then mirrored for right-to-left.
  const bool hasLabel = !label_.text().isEmpty();
  const qreal pad = buttonPadding(variant_, size_, hasLabel);
  const QRectF inner = box.adjusted(pad, 0, -pad, 0);
  const qreal trailingWidth = trailing_.isEmpty() ? 0 : TextPainter::measure(trailing_, spec.labelStyle, 1e6).size.width();
  const qreal naturalLabel = hasLabel ? label_.measure(1e6).size.width() : 0;
  const qreal natural = contentWidth(naturalLabel);
  // The label gives way when the button is narrower than its content.
  const qreal labelWidth = std::max<qreal>(0, naturalLabel - std::max<qreal>(0, natural - inner.width()));
  const bool spread = !trailing_.isEmpty() && size_ != KavroButtonSize::tool && natural < inner.width();
  qreal x = spread ? inner.left() : inner.left() + std::max<qreal>(0, (inner.width() - natural) / 2);
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  auto place = [&](qreal width) { return mirrorRect(QRectF(x, 0, width, box.height()), box.width(), layoutDirection()); };

  if (hasLeading()) {
    const QRectF slot = place(spec.iconSize);
    const QRectF area(slot.center() - QPointF(spec.iconSize, spec.iconSize) / 2, QSizeF(spec.iconSize, spec.iconSize));
    if (glyph_) {
      paintGlyphFor(this, painter, area, *glyph_, pair.content, false);
    } else {
      const ResolvedIcon icon = resolveIcon(icon_, rtl);
      if (icon.kind == ResolvedIcon::Kind::glyph) {
        paintGlyphFor(this, painter, area, icon.glyph, pair.content, false);
      } else {
        paintFontIcon(painter, area, icon.codepoint, pair.content);
      }
    }
    x += spec.iconSize + spec.gap;
  }
  painter.setPen(pair.content);
  if (hasLabel) {
    TextOptions options;
    options.direction = layoutDirection();
    label_.setOptions(options);
    label_.paint(painter, place(labelWidth));
    x += labelWidth + spec.gap;
  }
  if (!trailing_.isEmpty()) {
    if (spread) x = inner.right() - trailingWidth;
    TextOptions options;
    options.direction = layoutDirection();
    painter.save();
    painter.setFont(spec.labelStyle.font);
    TextPainter::paint(painter, place(trailingWidth), trailing_, spec.labelStyle, options);
    painter.restore();
  }
}

void KavroButton::paintSpinner(QPainter& painter, const QRectF& area, const QColor& color) {
  const qreal turn = spinner_ ? spinner_->value() : 0;
  QPen pen(color, kSpinnerStroke);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  const qreal inset = kSpinnerStroke / 2;
  // Qt angles are counter-clockwise in 1/16 degree; the arc turns clockwise.
  painter.drawArc(area.adjusted(inset, inset, -inset, -inset), int((90 - turn * 360) * 16), -270 * 16);
}

void KavroButton::mousePressEvent(QMouseEvent* event) {
  PaintedControl::mousePressEvent(event);
  // A hint that opens on a hold needs the release too.
  if (holdHint_ && holdHint_->isActive() && holdHint_->holdToShow() && event->button() == Qt::LeftButton) event->accept();
  if (label_.hint() && event->button() == Qt::LeftButton) event->accept();
}

void KavroButton::mouseReleaseEvent(QMouseEvent* event) {
  PaintedControl::mouseReleaseEvent(event);
  if (holdHint_ || label_.hint()) event->accept();
}

void KavroButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LayoutDirectionChange) update();
  PaintedControl::changeEvent(event);
}

}  // namespace kavro
