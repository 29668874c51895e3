#include "app/pin_pad.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "design_system/icons.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/tokens/motion.h"
#include "design_system/touch.h"
#include "toolkit/animation_controller.h"

namespace kavro {

namespace {

constexpr double kFilledDiameter = 14;
constexpr double kEmptyDiameter = 12;
constexpr qreal kDisabledOpacity = 0.4;

double diameterFor(bool filled) {
  return filled ? kFilledDiameter : kEmptyDiameter;
}

}  // namespace

PinDot::PinDot(bool filled, QWidget* parent)
    : QWidget(parent),
      filled_(filled),
      size_(std::make_unique<AnimationController>(AnimationController::unbounded(diameterFor(filled)))) {
  setFixedSize(14, 14);
  size_->setMotionScope(this);
  connect(size_.get(), &AnimationController::valueChanged, this, [this] { update(); });
}

PinDot::~PinDot() = default;

double PinDot::diameter() const {
  return size_->value();
}

void PinDot::setFilled(bool filled) {
  if (filled == filled_) return;
  filled_ = filled;
  static const SpringDescription spring = SpringDescription::from(MotionSpec::bouncy);
  size_->springTo(diameterFor(filled), spring);
}

void PinDot::paintEvent(QPaintEvent*) {
  const KavroColors& colors = KavroColors::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double d = std::max(0.0, diameter());
  const QPointF centre = QRectF(rect()).center();
  // The 2-wide border lies inside the diameter.
  const QRectF circle(centre.x() - d / 2 + 1, centre.y() - d / 2 + 1, d - 2, d - 2);
  if (filled_) {
    // The ink shadow (blur 6): a few widening rings of fading ink.
    p.setPen(Qt::NoPen);
    for (int i = 3; i >= 1; --i) {
      QColor glow = colors.ink;
      glow.setAlphaF(0.08);
      p.setBrush(glow);
      p.drawEllipse(circle.adjusted(-i, -i, i, i));
    }
    p.setBrush(colors.ink);
    p.setPen(QPen(colors.ink, 2));
  } else {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colors.line, 2));
  }
  p.drawEllipse(circle);
}

PinKey::PinKey(const QString& label, qreal diameter, QWidget* parent)
    : PaintedControl(parent), label_(label), diameter_(diameter) {
  setFixedSize(int(diameter), int(diameter));
  setObjectName(QStringLiteral("pin.key.") + (label == QStringLiteral("<") ? QStringLiteral("back") : label));
  if (!label.isEmpty()) tactile_ = new TactileScale(this, true, 0.92);
}

QSize PinKey::sizeHint() const {
  return {int(diameter_), int(diameter_)};
}

void PinKey::paintContent(QPainter& p) {
  if (label_.isEmpty()) return;
  const KavroColors& colors = KavroColors::of(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF area = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
  p.setPen(QPen(colors.line, 1.5));
  p.setBrush(colors.surface);
  p.drawEllipse(area);
  if (label_ == QStringLiteral("<")) {
    const QRectF icon(area.center().x() - 11, area.center().y() - 11, 22, 22);
    paintIconFor(this, p, icon, u"delete.left", colors.textSecondary);
    return;
  }
  static const KavroTextStyle style = styleWith(KavroType::h3(), {.size = 22});
  p.setFont(style.font);
  p.setPen(colors.text);
  p.drawText(area, Qt::AlignCenter, label_);
}

PinPad::PinPad(std::function<void(const QString&)> onDigit, std::function<void()> onBackspace, QWidget* parent)
    : QWidget(parent), onDigit_(std::move(onDigit)), onBackspace_(std::move(onBackspace)) {
  setObjectName(QStringLiteral("pin.pad"));
  // A keypad reads 1-2-3 from the left in every language.
  setLayoutDirection(Qt::LeftToRight);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  auto* dotRow = new QHBoxLayout;
  dotRow->setContentsMargins(0, 0, 0, 8);
  dotRow->setSpacing(16);
  dotRow->addStretch();
  for (int i = 0; i < kDots; ++i) {
    auto* dot = new PinDot(false, this);
    dot->setObjectName(QStringLiteral("pin.dot.%1").arg(i));
    dots_.append(dot);
    dotRow->addWidget(dot);
  }
  dotRow->addStretch();
  column->addLayout(dotRow);

  static const char* const kRows[4][3] = {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"", "0", "<"}};
  for (const auto& labels : kRows) {
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    row->addStretch();
    for (const char* text : labels) {
      const QString label = QString::fromLatin1(text);
      auto* key = new PinKey(label, kKeyDiameter, this);
      if (label == QStringLiteral("<")) {
        key->setOnTap([this] {
          if (onBackspace_) onBackspace_();
        });
      } else if (!label.isEmpty()) {
        key->setOnTap([this, label] {
          if (onDigit_) onDigit_(label);
        });
      }
      keys_.append(key);
      row->addWidget(key);
    }
    row->addStretch();
    column->addLayout(row);
  }
}

void PinPad::setPin(const QString& pin) {
  for (int i = 0; i < dots_.size(); ++i) dots_[i]->setFilled(i < pin.size());
}

void PinPad::setPadEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  for (PinKey* key : keys_) {
    key->setOpacity(enabled ? 1.0 : kDisabledOpacity);
    key->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
  }
}

}  // namespace kavro
