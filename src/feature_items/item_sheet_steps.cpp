/*
 * Builds the rows for preparation steps and for computed recipe lines. StepList creates one
 * StepRow per step and keeps the index of the active one; a tap on a row with an animation path
 * goes through activate, which stops the old row before it starts the new one. StepRow passes the
 * active state to its StepBox, whose controller drives the frame that paintEvent renders.
 * RecipeRow stands apart: it is filled once in its constructor and has no active state.
 */
#include "feature_items/item_sheet_steps.h"

#include <QBoxLayout>
#include <QPainter>

#include "design_system/clipped_text.h"
#include "design_system/control_row.h"
#include "design_system/status.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "platform/local_image.h"
#include "platform/vector_animation.h"
#include "records/item_config_rules.h"
#include "toolkit/animation_controller.h"
#include "toolkit/media.h"
#include "toolkit/text_painter.h"

namespace kavro {
namespace {

// Shared by the step box and the recipe row's amount column. Both rows also use a margin of 10 and
// a spacing of 12, so their texts start at the same place: 10 + 54 + 12 = 76 pixels in.
constexpr int kBox = 54;

QString stepLabel(const RecipeStepView& step, int number) {
  return QString::number(number) + QStringLiteral(". ") + step.text();
}

}  // namespace

std::unique_ptr<VectorAnimation> loadStepAnimation(const QString& path) {
  // The path comes from the core: the parser sees only files the media folder's check admits.
  const std::optional<QByteArray> bytes = LocalImages::readBytes(path);
  if (!bytes) return nullptr;
  return VectorAnimation::fromData(*bytes, *LocalImages::admit(path));
}

StepBox::StepBox(int number, std::unique_ptr<VectorAnimation> animation, QWidget* parent)
    : QWidget(parent), number_(number), animation_(std::move(animation)) {
  setFixedSize(kBox, kBox);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  if (animation_) {
    // Created only together with animation_, which lets paintEvent read run_->value() after
    // checking animation_ alone. Each change of value repaints the box.
    run_ = std::make_unique<AnimationController>(AnimationController::Config{.duration = animation_->duration()});
    run_->setMotionScope(this);
    connect(run_.get(), &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
  }
}

// Defined here, where VectorAnimation and AnimationController are complete types; the header only
// declares them, and the unique_ptr members need the full types to delete them.
StepBox::~StepBox() = default;

void StepBox::setActive(bool active) {
  // A box that shows its number has no controller, so there is nothing to start or stop.
  if (!run_) return;
  if (!active) {
    run_->stop();
  } else if (motionReduced(this)) {
    // Starting from 0.0 lets a step that is chosen again play its single pass from the beginning.
    run_->forward(0.0);
  } else {
    run_->repeat();
  }
  update();
}

bool StepBox::isPlaying() const {
  return run_ && run_->isAnimating();
}

void StepBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const KavroColors& c = KavroColors::of(this);
  p.setPen(Qt::NoPen);
  p.setBrush(c.surfaceSunken);
  p.drawRoundedRect(QRectF(rect()), 12, 12);
  if (animation_) {
    const qreal dpr = devicePixelRatioF();
    // Rendered in device pixels to stay sharp: at a ratio of 2 the 54-pixel box gets a 108 × 108
    // image. Setting the ratio on the image then brings it back to 54 logical pixels when drawn.
    QImage frame = animation_->render(animation_->frameAt(run_->value()), (QSizeF(size()) * dpr).toSize());
    frame.setDevicePixelRatio(dpr);
    p.drawImage(QPointF(0, 0), frame);
    return;
  }
  p.setPen(c.text);
  TextOptions centred;
  centred.alignment = Qt::AlignCenter;
  centred.direction = Qt::LeftToRight;
  TextPainter::paint(p, QRectF(rect()), QString::number(number_), KavroType::h3(), centred);
}

// The path alone decides whether the row is tappable. If the animation cannot be loaded, the row
// still takes taps and its box falls back to the number.
StepRow::StepRow(const RecipeStepView& step, int number, QWidget* parent)
    : PaintedControl(parent), tappable_(step.animationPath().has_value() && !step.animationPath()->isEmpty()) {
  setPressedScale(1.0);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 10, 14, 10);
  row->setSpacing(12);
  box_ = new StepBox(number, tappable_ ? loadStepAnimation(*step.animationPath()) : nullptr, this);
  row->addWidget(box_, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  // An animation takes the place of the number in the box, so a tappable row carries it in the
  // text, as in "2. Shake"; other rows show the bare text beside the numbered box.
  auto* text = new KavroClippedText(tappable_ ? stepLabel(step, number) : step.text(), KavroType::body(), this);
  text->label().setOptions([] {
    TextOptions o;
    o.maxLines = 4;
    return o;
  }());
  texts->addWidget(text);
  if (step.detail() && !step.detail()->isEmpty()) {
    auto* note = new KavroClippedText(*step.detail(), KavroType::label(), this);
    note->setColor(KavroColors::of(this).textSecondary);
    texts->addWidget(note);
  }
  texts->addStretch(1);
  row->addLayout(texts, 1);
  // Lets presses on the texts and the box reach the row itself. It has to come after the children
  // are created, since findChildren sees only those that exist.
  for (QWidget* w : findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Spoken with the number in both cases, because the number painted in the box is not text a
  // screen reader can read.
  setAccessibleName(stepLabel(step, number));
  if (tappable_) {
    markAccessibleButton(this, accessibleName(), true);
  } else {
    unmarkAccessibleButton(this);
  }
}

void StepRow::setActive(bool active) {
  active_ = active;
  box_->setActive(active);
  update();
}

void StepRow::paintContent(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  const KavroColors& c = KavroColors::of(this);
  p.setPen(QPen(active_ ? c.ink : c.line, 1));
  p.setBrush(c.surface);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

StepList::StepList(const QList<RecipeStepView>& steps, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  for (int i = 0; i < steps.size(); ++i) {
    auto* row = new StepRow(steps[i], i + 1, this);
    if (row->tappable()) {
      row->setOnTap([this, i] { activate(i); });
      // The first tappable row becomes the active one: with a plain step followed by two animated
      // ones, active_ ends as 1. Without a tappable row it stays -1 and nothing is started.
      if (active_ < 0) active_ = i;
    }
    rows_ << row;
    column->addWidget(row);
  }
  if (active_ >= 0) rows_[active_]->setActive(true);
}

void StepList::activate(int index) {
  // A tap on the active row changes nothing, so its running animation is not restarted.
  if (index == active_) return;
  if (active_ >= 0) rows_[active_]->setActive(false);
  active_ = index;
  rows_[active_]->setActive(true);
}

RecipeRow::RecipeRow(const ComputedRecipeLineView& line, QWidget* parent)
    : QWidget(parent), highlighted_(line.highlight()) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 8, 12, 8);
  row->setSpacing(12);
  auto* amount = new QWidget(this);
  amount->setFixedWidth(kBox);
  auto* amountColumn = new QVBoxLayout(amount);
  amountColumn->setContentsMargins(0, 0, 0, 0);
  amountColumn->setSpacing(0);
  auto* qty = new KavroClippedText(config::recipeQuantityText(line.quantity()), KavroType::numMd(), amount);
  TextOptions centred;
  // Quantity and unit share these options, which centre them over each other and keep them left to
  // right in any layout.
  centred.alignment = Qt::AlignCenter;
  centred.direction = Qt::LeftToRight;
  qty->label().setOptions(centred);
  auto* unit = new KavroClippedText(line.unit(), styleWith(KavroType::labelSm(), {.size = 10}), amount);
  unit->label().setOptions(centred);
  unit->setColor(KavroColors::of(this).textMuted);
  amountColumn->addWidget(qty);
  amountColumn->addWidget(unit);
  row->addWidget(amount);
  row->addWidget(new KavroClippedText(
                     line.name(), styleWith(KavroType::body(), {.weight = highlighted_ ? QFont::Bold : QFont::DemiBold}),
                     this),
                 1);
  // An untagged line (the core sends an empty tag) shows no chip rather than an empty one.
  if (!line.tag().isEmpty())
    row->addWidget(new StatusChip(line.tag().toUpper(), highlighted_ ? ChipTone::accent : ChipTone::neutral, this));
  // For a quantity text of "30", the unit "ml" and the name "Lime juice" this reads "30 ml, Lime
  // juice". The tag is left out.
  setAccessibleName(config::recipeQuantityText(line.quantity()) + QLatin1Char(' ') + line.unit() +
                    QStringLiteral(", ") + line.name());
}

void RecipeRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const KavroColors& c = KavroColors::of(this);
  const QColor tone = toneColors(ChipTone::accent, c).foreground;
  p.setPen(QPen(highlighted_ ? withOpacity(tone, 0.25) : c.line, 1));
  p.setBrush(highlighted_ ? c.inkSoft : c.surface);
  // The half-pixel inset keeps the whole one-pixel border inside the widget, where it is not
  // clipped.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

}  // namespace kavro
