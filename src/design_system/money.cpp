/*
 * Lays out and paints an amount of money as one line of text that shrinks to fit its box, either
 * still or cross-fading when the amount changes. A MoneyLook says what to show; sizing, baselines
 * and painting build a short-lived MoneyLayout from it and the widget's current language, so no
 * composed text is kept that could go stale. MoneyText paints its look directly, while
 * AnimatedMoneyText hands it to a MoneyTransition, which holds the outgoing look until its
 * controller completes and repaints the host as the value moves. Measuring, baseline and painting
 * repeat the same line height and scale arithmetic and must change together.
 */
#include "design_system/money.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <cmath>

#include "design_system/format.h"
#include "design_system/text_access.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/motion.h"
#include "toolkit/animation_controller.h"
#include "toolkit/media.h"
#include "toolkit/text_watch.h"

namespace kavro {
namespace {

constexpr qreal kLabelOpacity = 0.75;
// The incoming text starts this fraction of its height below its place.
constexpr qreal kSlideFraction = 0.25;

QColor colorOf(const MoneyLook& look, const QWidget* widget) {
  return look.color.value_or(KavroColors::of(widget).ink);
}

// Rounds up, so a hint is not a fraction narrower than the text, which would make paint() scale it
// down: 80.2 becomes 81.
QSize ceilSize(const QSizeF& s) {
  return QSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
}

}  // namespace

const KavroTextStyle& MoneyLook::textStyle() const {
  return style ? *style : KavroType::money();
}

// Keeps a pointer to the look's text style, not a copy, so whatever holds that style must outlive
// the layout. With a split label, its start is taken from the length of the text built so far:
// after a one-character sign, a three-letter label gets start 1 and length 3, and the sign and
// figures keep the full style.
MoneyLayout::MoneyLayout(const MoneyLook& look, const QString& language)
    : style_(&look.textStyle()), rtl_(KavroFormat::isArabic(language)) {
  const QString label = KavroFormat::currencyLabel(look.currency, language);
  if (!look.split || label.isEmpty()) {
    text_ = KavroFormat::money(look.amount, look.currency, language, look.signedAmount);
    return;
  }
  const QString sign = KavroFormat::sign(look.amount, look.signedAmount);
  const QString grouped = KavroFormat::groupAmount(look.amount);
  // This is logical order: in Arabic the figures come first and the label follows, and the
  // layout's right-to-left direction then places the label to their left.
  if (rtl_) {
    text_ = KavroFormat::ltr(sign + grouped) + QLatin1Char(' ');
    labelStart_ = text_.size();
    text_ += label;
  } else {
    text_ = sign;
    labelStart_ = text_.size();
    text_ += label + QLatin1Char(' ') + grouped;
  }
  labelLength_ = label.size();
}

namespace {

// One unwrapped line of `text`; the caller keeps the layout alive while it draws.
qreal layOut(QTextLayout& layout, const KavroTextStyle& style, bool rtl) {
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
  layout.setFont(style.font);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  // The width is far beyond that of an amount, so the line's natural width is the true measure and
  // does not depend on the box.
  line.setLineWidth(1e6);
  line.setPosition({0, 0});
  layout.endLayout();
  return line.naturalTextWidth();
}

}  // namespace

// The label's format goes on before the line is laid out, because its smaller font changes the
// width that is returned. The label's alpha is a share of the colour's own: 0.8 gives 0.6.
qreal MoneyLayout::lay(QTextLayout& layout, const QColor& color) const {
  if (labelStart_ >= 0) {
    QTextLayout::FormatRange range;
    range.start = int(labelStart_);
    range.length = int(labelLength_);
    QFont small = style_->font;
    small.setPixelSize(qRound(KavroType::num().size));
    range.format.setFont(small);
    QColor faint = color;
    faint.setAlphaF(color.alphaF() * kLabelOpacity);
    range.format.setForeground(faint);
    layout.setFormats({range});
  }
  return layOut(layout, *style_, rtl_);
}

QSizeF MoneyLayout::naturalSize() const {
  QTextLayout layout(text_);
  const qreal width = lay(layout, {});
  const QTextLine line = layout.lineAt(0);
  // The Arabic currency label is set in a fallback face taller than the figures' own.
  return {width, std::max(style_->lineHeight(), line.ascent() + line.descent())};
}

// For a box 100 wide and 24 high, a text 200 wide, a line height of 24, faces of 20 and an ascent
// of 16, the scale is 0.5 and the baseline 12 - 6 + (2 + 16) * 0.5 = 15.
qreal MoneyLayout::firstBaseline(const QRectF& box) const {
  QTextLayout layout(text_);
  const qreal natural = lay(layout, {});
  const QTextLine line = layout.lineAt(0);
  const qreal faces = line.ascent() + line.descent();
  const qreal lineHeight = std::max(style_->lineHeight(), faces);
  const qreal scale = natural > box.width() && natural > 0 ? box.width() / natural : 1.0;
  // As paint() places it: the line centred in the box, the faces centred in the line.
  return box.center().y() - lineHeight * scale / 2 + ((lineHeight - faces) / 2 + line.ascent()) * scale;
}

void MoneyLayout::paint(QPainter& painter, const QRectF& box, const QColor& color, Qt::Alignment alignment) const {
  QTextLayout layout(text_);
  const qreal natural = lay(layout, color);
  const qreal faces = layout.lineAt(0).ascent() + layout.lineAt(0).descent();
  const qreal lineHeight = std::max(style_->lineHeight(), faces);
  // Text 200 wide in a box of 160 is drawn at 0.8; a wider box does not enlarge it.
  const qreal scale = natural > box.width() && natural > 0 ? box.width() / natural : 1.0;
  // The text's language decides which side is leading, not the widget's layout direction:
  // AlignLeft puts Arabic at the right edge unless AlignAbsolute is set. The vertical flags are
  // dropped, as the line is centred in height.
  const Qt::Alignment visual =
      QStyle::visualAlignment(rtl_ ? Qt::RightToLeft : Qt::LeftToRight, alignment & Qt::AlignHorizontal_Mask);
  qreal x = box.left();
  if (visual & Qt::AlignRight) {
    x = box.right() - natural * scale;
  } else if (visual & Qt::AlignHCenter) {
    x = box.center().x() - natural * scale / 2;
  }
  const qreal y = box.center().y() - lineHeight * scale / 2;
  // The faces' height centred in the line height.
  const qreal shift = (lineHeight - faces) / 2;
  painter.save();
  painter.setPen(color);
  // Moving before scaling keeps x and y in box coordinates, while the shift passed to draw() is
  // scaled with the text.
  painter.translate(x, y);
  painter.scale(scale, scale);
  layout.draw(&painter, {0, shift});
  painter.restore();
  if (TextWatch::active()) {
    // Scaled down to its box, never cut; what it covers is still the faces' full height.
    const QRectF line = layout.lineAt(0).naturalTextRect();
    // The painter is restored by now, so the scale and offset are applied by hand to give the
    // line's rectangle in the same coordinates as the box.
    TextWatch::note(painter, {text_, box,
                              {QRectF(x + line.x() * scale, y + (shift + line.y()) * scale, line.width() * scale,
                                      line.height() * scale)},
                              false});
  }
}

QString MoneyText::shownText() const {
  return text();
}

MoneyText::MoneyText(const MoneyLook& look, QWidget* parent) : QWidget(parent), look_(look) {
  installTextAccess();
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void MoneyText::setLook(const MoneyLook& look) {
  if (look_ == look) return;
  look_ = look;
  updateGeometry();
  update();
}

void MoneyText::setAmount(qint64 amount) {
  MoneyLook look = look_;
  look.amount = amount;
  setLook(look);
}

void MoneyText::setAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
}

QString MoneyText::text() const {
  return MoneyLayout(look_, KavroFormat::localeOf(this)).text();
}

QSize MoneyText::sizeHint() const {
  return ceilSize(MoneyLayout(look_, KavroFormat::localeOf(this)).naturalSize());
}

QSize MoneyText::minimumSizeHint() const {
  // Narrower than the text scales it down.
  return QSize(0, sizeHint().height());
}

// Answers for the size passed in, so it can be asked before the widget is resized.
qreal MoneyText::firstBaseline(const QSize& size) const {
  return MoneyLayout(look_, KavroFormat::localeOf(this)).firstBaseline(QRectF(QPointF(0, 0), size));
}

void MoneyText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  MoneyLayout(look_, KavroFormat::localeOf(this)).paint(painter, rect(), colorOf(look_, this), alignment_);
}

// The language is read anew whenever the text is measured or painted, so a locale change needs
// only a new layout pass and a repaint.
void MoneyText::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LocaleChange) {
    updateGeometry();
    update();
  }
  QWidget::changeEvent(event);
}

MoneyTransition::MoneyTransition(QWidget* host)
    : QObject(host),
      host_(host),
      fade_(new AnimationController(AnimationController::Config{MotionSpec::standard, std::nullopt, 0, 1, 1.0},
                                    this)) {
  fade_->setMotionScope(host_);
  connect(fade_, &AnimationController::valueChanged, host_, [this] { host_->update(); });
  connect(fade_, &AnimationController::statusChanged, this, [this](AnimationStatus status) {
    if (status == AnimationStatus::completed) outgoing_.reset();
  });
}

MoneyTransition::~MoneyTransition() = default;

// Only a new amount or currency starts a fade; a change of colour or style alone shows at once and
// leaves a running fade going. If 100 is fading to 200 when 300 arrives, 100 is dropped and the
// fade restarts from 200 to 300.
void MoneyTransition::setLook(const MoneyLook& look, bool animate) {
  const bool switches = look.amount != look_.amount || look.currency != look_.currency;
  const MoneyLook before = look_;
  look_ = look;
  if (!switches) {
    host_->update();
    return;
  }
  if (!animate || motionReduced(host_)) {
    fade_->setValue(1.0);
    outgoing_.reset();
  } else {
    // A switch during a switch starts over from what is settled now.
    outgoing_ = before;
    fade_->forward(0.0);
  }
  host_->update();
}

bool MoneyTransition::isRunning() const {
  return outgoing_.has_value();
}

// During a switch the size covers both looks, the larger width and the larger height, so neither
// is scaled down in a box of this size.
QSizeF MoneyTransition::naturalSize() const {
  const QString language = KavroFormat::localeOf(host_);
  QSizeF size = MoneyLayout(look_, language).naturalSize();
  if (outgoing_) size = size.expandedTo(MoneyLayout(*outgoing_, language).naturalSize());
  return size;
}

void MoneyTransition::paint(QPainter& painter, const QRectF& box, const QColor& color,
                            Qt::Alignment alignment) const {
  const QString language = KavroFormat::localeOf(host_);
  const MoneyLayout current(look_, language);
  if (!outgoing_) {
    current.paint(painter, box, color, alignment);
    return;
  }
  // The two sides mirror each other: the old amount sinks as it fades and the new one rises into
  // place. At t = 0.25 with a height of 24, the old is at opacity 0.75 and 1.5 down, the new at
  // 0.25 and 4.5 down. Both take the one colour passed in.
  const double t = Curve::cubic(MotionSpec::easeOut).transform(fade_->value());
  auto side = [&](const MoneyLayout& layout, double shown) {
    painter.save();
    painter.setOpacity(painter.opacity() * std::clamp(shown, 0.0, 1.0));
    painter.translate(0, (1.0 - shown) * kSlideFraction * layout.naturalSize().height());
    layout.paint(painter, box, color, alignment);
    painter.restore();
  };
  side(MoneyLayout(*outgoing_, language), 1.0 - t);
  side(current, t);
}

QString AnimatedMoneyText::shownText() const {
  return MoneyLayout(look(), KavroFormat::localeOf(this)).text();
}

AnimatedMoneyText::AnimatedMoneyText(const MoneyLook& look, QWidget* parent)
    : QWidget(parent), transition_(new MoneyTransition(this)) {
  installTextAccess();
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // The first look is set without animation, so the widget does not open with a fade from an empty
  // look.
  MoneyLook first = look;
  first.signedAmount = false;
  transition_->setLook(first, false);
}

// The signed form is switched off here as in the constructor, and setAmount() comes through here
// too. The geometry update follows the transition's change because sizeHint() reads from it.
void AnimatedMoneyText::setLook(MoneyLook look) {
  look.signedAmount = false;
  transition_->setLook(look);
  updateGeometry();
}

void AnimatedMoneyText::setAmount(qint64 amount) {
  MoneyLook look = transition_->look();
  look.amount = amount;
  setLook(look);
}

void AnimatedMoneyText::setAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
}

QSize AnimatedMoneyText::sizeHint() const {
  return ceilSize(transition_->naturalSize());
}

void AnimatedMoneyText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  transition_->paint(painter, rect(), colorOf(transition_->look(), this), alignment_);
}

}  // namespace kavro
