/*
 * Paints labels that may be cut to their box and offers the full text of a cut one in a floating
 * bubble. ClippedLabel::paint() measures as it draws, and a changed result takes effect only after
 * the frame, through measured() and refresh(). From there the text goes either to the nearest
 * KavroRevealHints scope, which joins the texts of its labels into one bubble, or to a
 * KavroHoldHint on the host, which opens on a long press. Both put a HintBubble in the target's
 * nearest Overlay and position it with placeBubble().
 */
#include "design_system/clipped_text.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

#include "design_system/text_access.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/touch.h"
#include "toolkit/overlay.h"
#include "toolkit/pointer.h"
#include "toolkit/text_faces.h"

namespace kavro {
namespace {

constexpr int kGap = 8;
constexpr QMarginsF kBubblePadding{12, 8, 12, 8};
constexpr int kBubbleMinHeight = 26;
constexpr qreal kBubbleRadius = 10;
const char* const kHoldHintsMarker = "kavroHoldHintsOff";

// sizeHint() and paintEvent() both lay the message out with these flags; if they differed, the
// text could wrap into more lines than the bubble was sized for.
int bubbleFlags(const QWidget* w) {
  return Qt::TextWordWrap | int(QStyle::visualAlignment(w->layoutDirection(), Qt::AlignLeading));
}

}  // namespace

// Example with margins of 16: an overlay of 400x800, a bubble of 100x40 and a target at (10, 100)
// sized 60x20. The centre is (40, 110) and d is 10 + 8 = 18, so the top is 110 - 18 - 40 = 52 and
// the bubble ends at 92, 8 above the target. Centred, x would be -10, which is clamped to 16.
QRect placeBubble(const QSize& overlay, const QSize& bubble, const QRect& target, int marginX, int marginY) {
  const QPointF centre = QRectF(target).center();
  const qreal d = target.height() / 2.0 + kGap;
  const bool fitsBelow = centre.y() + d + bubble.height() <= overlay.height() - marginY;
  const bool fitsAbove = centre.y() - d - bubble.height() >= marginY;
  qreal y;
  if (fitsBelow && !fitsAbove) {
    y = std::min(centre.y() + d, qreal(overlay.height() - marginY));
  } else {
    // Also taken when the bubble fits on neither side: it then sits at the top margin and may
    // cover the target.
    y = std::max(centre.y() - d - bubble.height(), qreal(marginY));
  }
  qreal x;
  // Past this test the upper bound below is greater than `marginX`, as std::clamp needs. A bubble
  // wider than the overlay gets a negative x and runs out equally on both sides.
  if (overlay.width() - bubble.width() <= 2 * marginX) {
    x = (overlay.width() - bubble.width()) / 2.0;
  } else {
    x = std::clamp(centre.x() - bubble.width() / 2.0, qreal(marginX),
                   qreal(overlay.width() - bubble.width() - marginX));
  }
  return QRect(qRound(x), qRound(y), bubble.width(), bubble.height());
}

// The bubble lives in an overlay rather than inside the widget it explains, so it copies that
// widget's layout direction here, once. Mouse events pass through it to whatever lies beneath.
HintBubble::HintBubble(const QString& message, int maxWidth, QWidget* colorsFrom)
    : message_(message), maxWidth_(maxWidth), colorsFrom_(colorsFrom) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFont(KavroType::body().font);
  if (colorsFrom) setLayoutDirection(colorsFrom->layoutDirection());
}

void HintBubble::setMaxWidth(int maxWidth) {
  maxWidth_ = maxWidth;
  updateGeometry();
}

void HintBubble::setMessage(const QString& message) {
  if (message_ == message) return;
  message_ = message;
  updateGeometry();
  update();
}

// With a limit of 440 the text wraps within 416. Text measuring 100.2x20 gives 125x36 after
// padding and rounding up. Wrapping breaks only between words, so one long word can measure wider
// than the limit, hence the cap on the width.
QSize HintBubble::sizeHint() const {
  const qreal textMax = maxWidth_ - kBubblePadding.left() - kBubblePadding.right();
  const QRectF text =
      QFontMetricsF(font()).boundingRect(QRectF(0, 0, textMax, 1e6), bubbleFlags(this), message_);
  const qreal w = text.width() + kBubblePadding.left() + kBubblePadding.right();
  const qreal h = text.height() + kBubblePadding.top() + kBubblePadding.bottom();
  return QSize(int(std::ceil(std::min<qreal>(w, maxWidth_))), std::max(kBubbleMinHeight, int(std::ceil(h))));
}

QRectF HintBubble::textBox() const {
  return QRectF(rect()).marginsRemoved(kBubblePadding);
}

void HintBubble::paintEvent(QPaintEvent*) {
  // Without a theme of its own, the colours of the widget it explains (the light palette otherwise).
  const KavroColors& c = colorsFrom_ ? KavroColors::of(colorsFrom_) : KavroColors::light();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(c.text);
  p.drawRoundedRect(QRectF(rect()), kBubbleRadius, kBubbleRadius);
  p.setPen(c.surface);
  p.setFont(font());
  QRectF box = textBox();
  const QRectF used = p.boundingRect(box, bubbleFlags(this), message_);
  // Centres the text when the minimum height leaves spare room; text taller than the box starts at
  // its top instead of moving above it.
  box.setTop(box.top() + std::max<qreal>(0, (box.height() - used.height()) / 2));
  p.drawText(box, bubbleFlags(this), message_);
}

void KavroHoldHints::mark(QWidget* widget, bool on) {
  // Setting an invalid QVariant removes the dynamic property, so an unmarked widget is the same as
  // one never marked.
  widget->setProperty(kHoldHintsMarker, on ? QVariant(true) : QVariant());
}

bool KavroHoldHints::isMarked(const QWidget* widget) {
  return widget->property(kHoldHintsMarker).toBool();
}

bool KavroHoldHints::enabledOf(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (isMarked(w)) return false;
  }
  return true;
}

KavroHoldHint::KavroHoldHint(QWidget* target, const QString& message, bool holdToShow, bool announce)
    : QObject(target),
      target_(target),
      message_(message),
      holdToShow_(holdToShow),
      announce_(announce),
      pressable_(new Pressable(target)) {
  // From here the hint owns the pressable, so deleting the hint early, as ~ClippedLabel() does,
  // also ends the callbacks that capture `this`.
  pressable_->setParent(this);
  pressable_->onLongPress = [this] { onLongPress(); };
  pressable_->onUp = [this] { onRelease(); };
  pressable_->onCancel = [this] { onRelease(); };
  applyAnnounce();
}

KavroHoldHint::~KavroHoldHint() {
  // Straight away: the target (and its window) may be on its way out.
  delete bubble_.data();
  if (announce_) target_->setAccessibleDescription({});
}

// An empty message is how an owner switches the hint off without destroying it: an open bubble
// closes, and a later message makes the hint usable again.
void KavroHoldHint::setMessage(const QString& message) {
  if (message_ == message) return;
  message_ = message;
  if (bubble_) bubble_->setMessage(message_);
  if (!isActive()) hide();
  applyAnnounce();
}

void KavroHoldHint::setAnnounce(bool on) {
  if (announce_ == on) return;
  // Cleared before the flag changes, because applyAnnounce() leaves the description alone once
  // announcing is off.
  if (announce_) target_->setAccessibleDescription({});
  announce_ = on;
  applyAnnounce();
}

void KavroHoldHint::applyAnnounce() {
  if (announce_) target_->setAccessibleDescription(isActive() ? message_ : QString());
}

bool KavroHoldHint::isActive() const {
  return !message_.trimmed().isEmpty() && KavroHoldHints::enabledOf(target_->parentWidget());
}

void KavroHoldHint::show() {
  if (!isActive()) return;
  if (!bubble_) {
    Overlay& overlay = Overlay::nearest(target_);
    bubble_ = new HintBubble(message_, kMaxWidth, target_);
    overlay.insert(bubble_);
    // The vertical margin is 0 here, so a bubble may go right up to the overlay's top edge. For a
    // target whose top is at 50, a bubble 40 high lands at 50 - 8 - 40 = 2; the default margin of
    // 16 would reject that place.
    overlay.anchor(bubble_, target_, [](const QRect& target, const QSize& host, const QSize& entry) {
      return placeBubble(host, entry, target, 16, 0);
    });
  }
  // During a hold no timer is started here; onRelease() starts it when the press ends.
  if (!holding_) hideTimer_ = clock().after(kShowDuration, [this] { hide(); });
}

// Clearing `holding_` makes a release that comes after the hide do nothing, and clearing `bubble_`
// makes the next show() build a new bubble.
void KavroHoldHint::hide() {
  hideTimer_.cancel();
  holding_ = false;
  if (bubble_) Overlay::nearest(target_).remove(bubble_);
  bubble_ = nullptr;
}

void KavroHoldHint::onLongPress() {
  if (!holdToShow_ || !isActive()) return;
  KavroHaptics::selection();
  // The hold was for the hint: whatever else listens to the target's presses (a tap, a press scale)
  // sees it cancelled.
  for (QObject* child : target_->children()) {
    auto* other = dynamic_cast<Pressable*>(child);
    // Only a pressable that is enabled and pressed is toggled, so one that its owner had disabled
    // is not switched on by the second call.
    if (other && other != pressable_ && other->isEnabled() && other->isPressed()) {
      other->setEnabled(false);
      other->setEnabled(true);
    }
  }
  // Set before show(), which would otherwise start the hide timer under the finger. The cancel
  // drops a timer still running from an earlier showing.
  holding_ = true;
  hideTimer_.cancel();
  show();
}

// Runs for both a release and a cancelled press. A press that never became a hold leaves
// `holding_` false and starts no timer.
void KavroHoldHint::onRelease() {
  if (!holding_) return;
  holding_ = false;
  hideTimer_ = clock().after(kShowDuration, [this] { hide(); });
}

// Accepts a null hint, which is what ClippedLabel::hint() returns when nothing is on offer.
bool wantsPress(const KavroHoldHint* hint, const QMouseEvent* event) {
  return hint && hint->isActive() && hint->holdToShow() && event->button() == Qt::LeftButton;
}

ClippedLabel::ClippedLabel(QWidget* host) : host_(host), style_(KavroType::body()) {}

// The scope keeps a raw pointer to this label, so the label must take itself off the list. The
// hint is a child of the host; as a member of KavroClippedText, the label dies before the QWidget
// base deletes its children, so the hint is deleted once.
ClippedLabel::~ClippedLabel() {
  if (scope_) scope_->report(this, std::nullopt, true);
  delete hint_;
}

// Only asks for a repaint: the cut flag and the offered text still describe the old text until
// paint() runs.
void ClippedLabel::setText(const QString& text) {
  if (text_ == text) return;
  text_ = text;
  host_->update();
}

// A cut label offers its reveal text, or its own text if none is set. A whole label offers
// something only when it has a reveal text and is set to always reveal.
std::optional<QString> ClippedLabel::revealing() const {
  if (cut_) return fullText();
  if (alwaysReveal_ && revealText_) return revealText_;
  return std::nullopt;
}

KavroHoldHint* ClippedLabel::hint() const {
  return hint_ && hint_->isActive() ? hint_ : nullptr;
}

TextMetrics ClippedLabel::measure(qreal width) const {
  return TextPainter::measure(text_, style_, width, options_);
}

qreal ClippedLabel::firstBaseline(const QRectF& box) const {
  return TextPainter::firstBaseline(box, text_, style_, options_);
}

TextMetrics ClippedLabel::paint(QPainter& painter, const QRectF& box) {
  TextMetrics metrics;
  if (overflow_ == Overflow::visible) {
    // Runs past its box as it must; such a label is never cut.
    painter.save();
    painter.setFont(style_.font);
    int flags = int(QStyle::visualAlignment(host_->layoutDirection(), options_.alignment));
    if (options_.maxLines > 1) flags |= Qt::TextWordWrap;
    painter.drawText(box, flags, text_);
    painter.restore();
  } else if (overflow_ == Overflow::clip) {
    painter.save();
    painter.setFont(style_.font);
    painter.setClipRect(box, Qt::IntersectClip);
    // Laid out as wide as it needs, so nothing is elided; the clip cuts it at the box's edge, which
    // is its start (or both sides when centred).
    TextOptions single = options_;
    single.maxLines = 1;
    const qreal natural = TextPainter::measure(text_, style_, 1e6, single).size.width();
    QRectF wide = box;
    // For a box from 0 to 100 and a text 140 wide, the layout box becomes 0 to 140 left to right,
    // -40 to 100 right to left, or -20 to 120 when centred. The clip then shows the part between 0
    // and 100.
    if (natural > box.width()) {
      const Qt::LayoutDirection dir = single.direction != Qt::LayoutDirectionAuto ? single.direction
                                      : text_.isRightToLeft()                   ? Qt::RightToLeft
                                                                                : Qt::LeftToRight;
      wide.setWidth(natural);
      if (single.alignment & Qt::AlignHCenter) {
        wide.moveCenter(box.center());
      } else if (dir == Qt::RightToLeft) {
        wide.moveRight(box.right());
      }
    }
    metrics = TextPainter::paint(painter, wide, text_, style_, single);
    // The painter was given a box wide enough for the whole text, so the cut has to be worked out
    // against the real box.
    metrics.cut = natural > box.width() + TextPainter::kCutAllowance;
    painter.restore();
  } else {
    painter.save();
    painter.setFont(style_.font);
    // The painter allows for the shaper's rounding across; only the height is checked here.
    metrics = TextPainter::paint(painter, box, text_, style_, options_);
    painter.restore();
  }
  const bool cut = metrics.cut || metrics.size.height() > box.height() + TextPainter::kCutAllowance;
  lastMeasurement_ = cut;
  // Runs on each paint, still with the old cut flag, to pick up a changed text or a host that has
  // moved into or out of a scope.
  refresh();
  if (cut != cut_ && !checkPending_) {
    // The flag changes only after the frame, never during a paint.
    checkPending_ = true;
    // One callback serves all paints until it runs, and it compares the latest measurement, so a
    // label that was cut and became whole again in between changes nothing. The token covers a
    // label destroyed before the callback.
    clock().postFrame([this, alive = alive_.token()] {
      if (!alive) return;
      checkPending_ = false;
      if (lastMeasurement_ != cut_) measured(lastMeasurement_);
    });
  }
  return metrics;
}

// The repaint asked for here measures the same result if text and box are unchanged, so it
// schedules no further check.
void ClippedLabel::measured(bool cut) {
  if (cut == cut_) return;
  cut_ = cut;
  refresh();
  host_->update();
}

void ClippedLabel::refresh() {
  KavroRevealHints* scope = KavroRevealHints::maybeOf(host_);
  if (scope != scope_) {
    if (scope_) scope_->report(this, std::nullopt, true);
    // Enrolling must come before the report below, since report() ignores a label that is not on
    // the list.
    if (scope) scope->enrol(this);
    scope_ = scope;
  }
  const std::optional<QString> offered = revealing();
  if (scope_) {
    scope_->report(this, offered);
    // Inside a scope the shared bubble does the offering, so the label's own hint is emptied and
    // kept for when the host leaves the scope.
    if (hint_) hint_->setMessage({});
    return;
  }
  // The label is painted inside its host, so a marker on the host itself switches its hint off.
  const QString message = offered && KavroHoldHints::enabledOf(host_) ? *offered : QString();
  if (!hint_ && !message.isEmpty()) {
    // Made only once there is something to offer, then reused. It does not announce, so the host's
    // accessible description stays untouched.
    hint_ = new KavroHoldHint(host_, message, true, false);
  } else if (hint_) {
    hint_->setMessage(message);
  }
}

QString KavroClippedText::shownText() const {
  return label_.text();
}

KavroClippedText::KavroClippedText(const QString& text, const KavroTextStyle& style, QWidget* parent)
    : QWidget(parent), label_(this) {
  installTextAccess();
  label_.setText(text);
  label_.setStyle(style);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void KavroClippedText::setText(const QString& text) {
  label_.setText(text);
  // The label itself only asks for a repaint, but the size hints depend on the text, so the layout
  // must be told as well.
  updateGeometry();
}

void KavroClippedText::setColor(std::optional<QColor> color) {
  color_ = color;
  update();
}

namespace {

// How far a text's faces reach past its line box, above and below together: a line height under the
// faces' ascent and descent (a heading's 1.0, Arabic in a figure face) would cut the tops and tails of
// the letters and Arabic marks at the widget's edge, so the widget keeps room for them.
qreal faceOverhang(const ClippedLabel& label) {
  // A face height of 31 over a line height of 28 adds 3; a face height of 24 adds nothing.
  return std::max<qreal>(0, faceHeight(label.text(), label.style()) - label.style().lineHeight());
}

}  // namespace

// The width is that of the text unwrapped by any real limit, and the height is at least one line,
// so an empty label still holds its row.
QSize KavroClippedText::sizeHint() const {
  const TextMetrics m = label_.measure(1e6);
  return QSize(int(std::ceil(m.size.width())),
               int(std::ceil(std::max(m.size.height(), label_.style().lineHeight()) + faceOverhang(label_))));
}

QSize KavroClippedText::minimumSizeHint() const {
  // A width of 0 lets a layout squeeze the label below its text, which is when it gets cut.
  return QSize(0, int(std::ceil(label_.style().lineHeight() + faceOverhang(label_))));
}

int KavroClippedText::heightForWidth(int width) const {
  return int(std::ceil(label_.measure(width).size.height() + faceOverhang(label_)));
}

qreal KavroClippedText::firstBaseline(const QSize& size) const {
  return label_.firstBaseline(QRectF(QPointF(0, 0), size));
}

void KavroClippedText::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Must be set before the label paints, because ClippedLabel::paint() draws with the painter's
  // current pen.
  p.setPen(color_.value_or(KavroColors::of(this).text));
  label_.paint(p, QRectF(rect()));
}

void KavroClippedText::mousePressEvent(QMouseEvent* event) {
  // Keeps the press only while a hint waits for it, so the release reaches the hint.
  event->setAccepted(wantsPress(label_.hint(), event));
}

namespace {
// The scopes by their target. Every label asks for its scope when it paints; most have none, so the
// walk up compares pointers rather than casting every child of every ancestor.
QHash<const QWidget*, KavroRevealHints*>& revealScopes() {
  static QHash<const QWidget*, KavroRevealHints*> scopes;
  return scopes;
}
}  // namespace

KavroRevealHints::KavroRevealHints(QWidget* target) : QObject(target), target_(target) {
  revealScopes().insert(target, this);
}

KavroRevealHints::~KavroRevealHints() {
  // Matched by scope, not by target: a second scope on the same target replaces the first one's
  // entry, and destroying the first must not remove it.
  revealScopes().removeIf([this](const auto& entry) { return entry.value() == this; });
  delete bubble_.data();
}

KavroRevealHints* KavroRevealHints::maybeOf(const QWidget* widget) {
  const QHash<const QWidget*, KavroRevealHints*>& scopes = revealScopes();
  for (const QWidget* w = widget; w && !scopes.isEmpty(); w = w->parentWidget()) {
    if (const auto found = scopes.constFind(w); found != scopes.constEnd()) return *found;
  }
  return nullptr;
}

// A label with nothing to offer keeps its place in the list. With "Inbox", nothing and "Drafts"
// the message is two lines; if the middle label is cut later, its text appears between them.
QString KavroRevealHints::message() const {
  QStringList texts;
  for (const auto& [label, text] : entries_) {
    if (text) texts.append(*text);
  }
  return texts.join(QLatin1Char('\n'));
}

void KavroRevealHints::enrol(const ClippedLabel* label) {
  const bool known =
      std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == label; });
  if (!known) entries_.emplace_back(label, std::nullopt);
}

void KavroRevealHints::report(const ClippedLabel* label, std::optional<QString> text, bool gone) {
  const QString before = message();
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == label; });
  if (gone) {
    if (it != entries_.end()) entries_.erase(it);
  } else if (it != entries_.end()) {
    it->second = std::move(text);
  }
  // Reports arrive during paints, so the bubble is changed only after the frame. One pending
  // callback covers all reports until then, and apply() reads the message afresh, so it shows the
  // latest state.
  if (message() == before || applyPending_) return;
  applyPending_ = true;
  clock().postFrame([self = QPointer<KavroRevealHints>(this)] {
    if (!self) return;
    self->applyPending_ = false;
    self->apply();
  });
}

void KavroRevealHints::apply() {
  const QString text = message();
  Overlay& overlay = Overlay::nearest(target_);
  if (text.isEmpty()) {
    if (bubble_) overlay.remove(bubble_);
    bubble_ = nullptr;
    return;
  }
  // Laid out loosely, up to the overlay's width.
  const int maxWidth = std::max(1, overlay.host()->width());
  // An open bubble is updated in place, including its width limit, as the overlay may have been
  // resized since; it is anchored again below just like a new one.
  if (bubble_) {
    bubble_->setMaxWidth(maxWidth);
    bubble_->setMessage(text);
  } else {
    bubble_ = new HintBubble(text, maxWidth, target_);
    overlay.insert(bubble_);
  }
  overlay.anchor(bubble_, target_, [](const QRect& target, const QSize& host, const QSize& entry) {
    return placeBubble(host, entry, target);
  });
}

KavroRoleText::KavroRoleText(const QString& text, const KavroTextStyle& style, QColor KavroColors::*role,
                             int maxLines, QWidget* parent)
    : KavroClippedText(text, style, parent), role_(role) {
  label().setOptions({.maxLines = maxLines, .alignment = Qt::AlignLeading | Qt::AlignTop});
  // Vertically the size hint becomes the minimum, so a layout does not squeeze the text below that
  // height.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

void KavroRoleText::setRole(QColor KavroColors::*role) {
  if (role_ == role) return;
  role_ = role;
  update();
}

void KavroRoleText::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(KavroColors::of(this).*role_);
  // Options are rebuilt at each paint so the text follows the widget's current layout direction;
  // the line limit and alignment are carried over from the ones already set.
  label().setOptions({label().options().maxLines, label().options().alignment, layoutDirection()});
  label().paint(p, QRectF(rect()));
}

}  // namespace kavro
