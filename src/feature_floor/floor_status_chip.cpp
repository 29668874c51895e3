/*
 * Maps urgencies to their chip order, word keys and names, and draws the chip that shows one
 * urgency with its count. An animation value between 0 and 1 carries the selection: setState
 * starts it towards its new end, each change of it requests a repaint, and paintContent blends the
 * fill, outline colour and outline width from it. The size hint and the painting measure the same
 * texts with the same gaps, so a change to one has to be made in the other.
 */
#include "feature_floor/floor_status_chip.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "design_system/glyphs.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/tokens/motion.h"
#include "feature_floor/floor_list_view.h"
#include "feature_floor/urgency_look.h"
#include "toolkit/animation_controller.h"
#include "toolkit/curves.h"
#include "toolkit/lerp.h"
#include "toolkit/text_painter.h"

namespace kavro::floor {

const QList<FloorUrgency>& floorStatusOrder() {
  static const QList<FloorUrgency> order{FloorUrgency::needsClearing, FloorUrgency::foodReady, FloorUrgency::seated,
                                         FloorUrgency::reserved, FloorUrgency::free};
  return order;
}

QString floorStatusKey(FloorUrgency urgency) {
  return QLatin1String(urgencyLook(urgency).wordKey);
}

QString floorStatusName(FloorUrgency urgency) {
  return QLatin1String(urgencyLook(urgency).name);
}

FloorStatusChip::FloorStatusChip(FloorUrgency urgency, QString word, int count, bool selected,
                                 std::function<void()> onTap, QWidget* parent)
    : PaintedControl(parent),
      urgency_(urgency),
      word_(std::move(word)),
      count_(count),
      selected_(selected),
      selection_(std::make_unique<AnimationController>(
          AnimationController::Config{Millis{MotionSpec::standard.count()}})) {
  setObjectName(QStringLiteral("floor.status.") + floorStatusName(urgency));
  setOnTap(std::move(onTap));
  setPressedScale(0.97);
  setAccessibleName(word_ + QStringLiteral(", ") + QString::number(count_));
  setFixedHeight(44);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Reduced motion is the controller's scope's.
  selection_->setMotionScope(this);
  // Set directly, so a chip built already selected starts in its final look without a fade.
  selection_->setValue(selected ? 1.0 : 0.0);
  connect(selection_.get(), &AnimationController::valueChanged, this, [this] { update(); });
}

FloorStatusChip::~FloorStatusChip() = default;

double FloorStatusChip::selection() const {
  return selection_->value();
}

void FloorStatusChip::setState(int count, bool selected) {
  // An unchanged state leaves here, so repeated calls neither restart a fade nor ask for a new
  // layout.
  if (count == count_ && selected == selected_) return;
  count_ = count;
  // A change of count alone skips this and leaves a running fade to finish.
  if (selected != selected_) {
    if (selected)
      selection_->animateTo(1.0, Millis{MotionSpec::standard.count()}, curves::easeOut());
    else
      selection_->animateBack(0.0, Millis{MotionSpec::standard.count()}, curves::easeOut());
  }
  selected_ = selected;
  setAccessibleName(word_ + QStringLiteral(", ") + QString::number(count_));
  // The size policy is fixed, so a wider or narrower count takes effect only once the layout asks
  // for the size hint again.
  updateGeometry();
  update();
}

QSize FloorStatusChip::sizeHint() const {
  const qreal word = TextPainter::measure(word_, KavroType::label(), 1e6).size.width();
  const qreal num = TextPainter::measure(QString::number(count_), KavroType::num(), 1e6).size.width();
  // Margin, glyph, gap, word, gap, count, margin. A word 40 wide and a count 9 wide give 14 + 16 +
  // 8 + 40 + 8 + 9 + 14 = 109; fractions round up so that the text is not cut.
  return {int(std::ceil(14 + 16 + 8 + word + 8 + num + 14)), 44};
}

void FloorStatusChip::paintContent(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  const KavroColors& c = KavroColors::of(this);
  const KavroTone tone = urgencyTone(urgency_);
  const ToneColors colors = toneColors(tone, c);
  const QColor ink = tone == KavroTone::neutral ? c.textSecondary : colors.foreground;
  const double t = selection_->value();
  const qreal border = 1 + 0.5 * t;
  // The pen straddles the path, so the box is inset by half the border: 0.5 when unselected, 0.75
  // when selected. The outline then stays inside the widget.
  const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
  QPainterPath path;
  path.addRoundedRect(box, box.height() / 2, box.height() / 2);
  p.fillPath(path, lerp(c.surface, colors.fill, t));
  p.setPen(QPen(lerp(c.line, ink, t), border));
  p.drawPath(path);
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // Here x is the distance from the leading edge, mirrored for right-to-left layouts: in a chip
  // 109 wide the glyph at 14 lands at 109 - 14 - 16 = 79.
  const auto place = [&](qreal x, qreal w) { return rtl ? width() - x - w : x; };
  qreal x = 14;
  paintGlyphFor(this, p, QRectF(place(x, 16), 14, 16, 16), urgencyGlyph(urgency_), ink, false);
  x += 16 + 8;
  const qreal wordWidth = TextPainter::measure(word_, KavroType::label(), 1e6).size.width();
  p.setPen(c.text);
  TextOptions o;
  o.alignment = Qt::AlignLeading | Qt::AlignVCenter;
  TextPainter::paint(p, QRectF(place(x, wordWidth), 0, wordWidth + 1, height()), word_, KavroType::label(), o);
  x += wordWidth + 8;
  const QString num = QString::number(count_);
  const qreal numWidth = TextPainter::measure(num, KavroType::num(), 1e6).size.width();
  p.setPen(ink);
  // The count keeps left-to-right text direction in every language; only its position is mirrored,
  // by place.
  o.direction = Qt::LeftToRight;
  TextPainter::paint(p, QRectF(place(x, numWidth), 0, numWidth + 1, height()), num, KavroType::num(), o);
}

}  // namespace kavro::floor
