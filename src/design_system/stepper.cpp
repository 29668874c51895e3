/*
 * Puts two tappable keys around a painted number and turns taps into proposed values. setValue(),
 * setBounds() and setCompact() store their fields and then run refresh(), which reconfigures both
 * keys, fixes the size, places the keys and schedules a repaint. A tap runs the key's action, then
 * propose() and the caller's callback; the number shown changes once the caller answers with
 * setValue(). Sizes and the text style come from the spec that compact_ selects.
 */
#include "design_system/stepper.h"

#include <QEvent>
#include <QPainter>

#include "design_system/control_row.h"
#include "design_system/glyphs.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_controls.h"
#include "design_system/touch.h"
#include "toolkit/painted_control.h"
#include "toolkit/text_painter.h"

namespace kavro {

// One key: a glyph, springing while pressed only when enabled.
class StepperKey : public PaintedControl {
 public:
  StepperKey(KavroGlyph glyph, QWidget* parent) : PaintedControl(parent), glyph_(glyph) {
    new TactileScale(this, false);
  }

  // Runs again on every refresh, so each branch must undo the other: a key muted at a bound loses
  // its tap handler and its pressed scale, and gets both back once the value moves off the bound.
  void configure(bool enabled, qreal glyphSize, qreal pressedScale, std::function<void()> action) {
    enabled_ = enabled;
    glyphSize_ = glyphSize;
    setPressedScale(enabled ? pressedScale : 1.0);
    pressable().setEnabled(enabled);
    if (enabled) {
      setOnTap([action = std::move(action)] {
        KavroHaptics::selection();
        action();
      });
    } else {
      setOnTap(nullptr);
    }
    // No label is given: the key is read by its sign.
    markAccessibleButton(this, accessibleName().isEmpty() ? glyphSign() : accessibleName(), enabled);
    update();
  }
  bool keyEnabled() const { return enabled_; }
  QString glyphSign() const { return glyph_ == KavroGlyph::minus ? QStringLiteral("\u2212") : QStringLiteral("+"); }

 protected:
  void paintContent(QPainter& painter) override {
    const KavroColors& c = KavroColors::of(this);
    const QRectF box(rect());
    // A square of side glyphSize_ centred in the key: in a 40 by 36 key, an 18 glyph starts at
    // (11, 9).
    const QRectF area(box.center() - QPointF(glyphSize_, glyphSize_) / 2, QSizeF(glyphSize_, glyphSize_));
    paintGlyphFor(this, painter, area, glyph_, enabled_ ? c.text : c.textMuted, false);
  }

 private:
  KavroGlyph glyph_;
  bool enabled_ = true;
  qreal glyphSize_ = 18;
};

KavroStepper::KavroStepper(int value, std::function<void(int)> onChanged, int min, std::optional<int> max,
                           bool compact, QWidget* parent)
    : QWidget(parent),
      value_(value),
      onChanged_(std::move(onChanged)),
      min_(min),
      max_(max),
      compact_(compact),
      minus_(new StepperKey(KavroGlyph::minus, this)),
      plus_(new StepperKey(KavroGlyph::plus, this)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  minus_->setObjectName(QStringLiteral("kavro.stepper.minus"));
  plus_->setObjectName(QStringLiteral("kavro.stepper.plus"));
  refresh();
}

// Takes a number outside the bounds too: with min 1, max 5 and value 0, minus is muted and plus
// still works.
void KavroStepper::setValue(int value) {
  value_ = value;
  refresh();
}
void KavroStepper::setBounds(int min, std::optional<int> max) {
  min_ = min;
  max_ = max;
  refresh();
}
void KavroStepper::setCompact(bool compact) {
  compact_ = compact;
  refresh();
}

QWidget* KavroStepper::minusKey() const {
  return minus_;
}
QWidget* KavroStepper::plusKey() const {
  return plus_;
}

// Leaves value_ alone: at 3, a tap on plus calls back with 4, and the stepper goes on showing 3
// until setValue(4).
void KavroStepper::propose(int next) {
  if (onChanged_) onChanged_(next);
}

void KavroStepper::refresh() {
  const KavroStepperSpec& spec = stepperSpec(compact_);
  // The proposal is computed at tap time from the value then shown.
  minus_->configure(minusEnabled(), spec.glyphSize, spec.pressedScale, [this] { propose(value_ - 1); });
  plus_->configure(plusEnabled(), spec.glyphSize, spec.pressedScale, [this] { propose(value_ + 1); });
  setFixedSize(sizeHint());
  // setFixedSize() sends no immediate resize event when the size is unchanged or the widget is
  // still hidden, so the keys are placed here as well.
  place();
  setAccessibleName(QString::number(value_));
  update();
}

QSize KavroStepper::sizeHint() const {
  const KavroStepperSpec& spec = stepperSpec(compact_);
  return QSize(int(2 * spec.keyWidth + spec.valueWidth), int(spec.height));
}

void KavroStepper::place() {
  const KavroStepperSpec& spec = stepperSpec(compact_);
  const int key = int(spec.keyWidth);
  const int h = int(spec.height);
  // Minus at the start edge, plus at the end edge.
  QWidget* left = isRightToLeft() ? plus_ : minus_;
  QWidget* right = isRightToLeft() ? minus_ : plus_;
  left->setGeometry(0, 0, key, h);
  right->setGeometry(width() - key, 0, key, h);
}

qreal KavroStepper::valueScale() const {
  const KavroStepperSpec& spec = stepperSpec(compact_);
  // The very wide limit keeps the text from wrapping, so this is its natural width. A text 60 wide
  // in a box of 48 gives 48 / 60 = 0.8.
  const qreal natural = TextPainter::measure(QString::number(value_), spec.valueStyle, 1e6).size.width();
  return natural > spec.valueWidth ? spec.valueWidth / natural : 1.0;
}

void KavroStepper::paintEvent(QPaintEvent*) {
  const KavroStepperSpec& spec = stepperSpec(compact_);
  const KavroColors& c = KavroColors::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(c.surfaceSunken);
  p.drawRoundedRect(QRectF(rect()), spec.radius, spec.radius);

  // The number reads left to right in either layout, scaled down (never up) to its box.
  const QRectF box((width() - spec.valueWidth) / 2, 0, spec.valueWidth, height());
  const qreal scale = valueScale();
  p.translate(box.center());
  p.scale(scale, scale);
  // Divided by the scale because the painter multiplies it back: at 0.8 a box of 48 becomes 60
  // here and covers 48 on screen.
  const qreal w = spec.valueWidth / scale;
  TextOptions options;
  options.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
  options.direction = Qt::LeftToRight;
  p.setPen(c.text);
  TextPainter::paint(p, QRectF(-w / 2, -box.height() / (2 * scale), w, box.height() / scale),
                     QString::number(value_), spec.valueStyle, options);
}

void KavroStepper::resizeEvent(QResizeEvent*) {
  place();
}

void KavroStepper::changeEvent(QEvent* event) {
  // A flipped direction swaps the keys' sides without changing the size, so no resize event would
  // move them.
  if (event->type() == QEvent::LayoutDirectionChange) place();
  QWidget::changeEvent(event);
}

}  // namespace kavro
