/*
 * Builds a button's look, actions and spoken name from a handful of stored fields. Setters that
 * bear on whether or how it acts end in rewire(), which installs the actions, the hold hint and
 * the accessibility mark together, so that these cannot drift apart. Colours, padding and the
 * content row are derived afresh from the variant and size at each use, which keeps the size hint
 * and the painting in agreement. While busy, a spinner is painted in place of the content.
 */
#include "design_system/button.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "design_system/control_row.h"
#include "design_system/spinner.h"
#include "design_system/theme.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/touch.h"
#include "toolkit/animation_controller.h"
#include "toolkit/direction.h"

namespace kavro {
namespace {

constexpr qreal kBusyOpacity = 0.4;
constexpr qreal kSpinnerSize = 20;

}  // namespace

KavroButtonColors buttonColors(KavroButtonVariant variant, bool enabled, const KavroColors& c, bool dark) {
  // Decided before the variant, so disabled buttons look alike, except that a ghost stays without
  // a fill.
  if (!enabled) {
    return {variant == KavroButtonVariant::ghost ? std::nullopt : std::optional<QColor>(c.surfaceSunken),
            c.textMuted};
  }
  const QColor white(0xFF, 0xFF, 0xFF);
  switch (variant) {
    case KavroButtonVariant::primary:
      return {c.ink, c.onInk};
    case KavroButtonVariant::secondary:
    case KavroButtonVariant::outline:
      return {c.surfaceSunken, c.text};
    case KavroButtonVariant::ghost:
      return {std::nullopt, c.ink};
    case KavroButtonVariant::danger:
      return {c.danger, white};
    case KavroButtonVariant::ink:
      return {dark ? c.chromeActive : c.chromeRaised, white};
  }
  // A value matching none of the cases falls back to the primary colours.
  return {c.ink, c.onInk};
}

qreal buttonPadding(KavroButtonVariant variant, KavroButtonSize size, bool hasLabel) {
  // Without a label there is no padding, which lets sizeHint() come out square for a lone icon.
  if (!hasLabel) return 0;
  // Ghost buttons have a padding of their own, except in the dense size, which keeps the padding
  // of its spec.
  if (variant == KavroButtonVariant::ghost && size != KavroButtonSize::dense) return kGhostButtonPadding;
  return buttonSizeSpec(size).padding;
}

KavroButton::KavroButton(const QString& label, std::function<void()> onTap, KavroButtonVariant variant,
                         KavroButtonSize size, QWidget* parent)
    : PaintedControl(parent),
      label_(this),
      onTap_(std::move(onTap)),
      variant_(variant),
      size_(size),
      tactile_(new TactileScale(this, false)) {
  // The label goes in before rewire(), which reads it for the spoken name.
  label_.setText(label);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setButtonSize(size);
  rewire();
}

KavroButton::~KavroButton() = default;

// A label "Pay" with the trailing text "12.50" is read as "Pay, 12.50". With no label, a trailing
// "3" and the hint "Open orders", it is read as "Open orders, 3".
QString KavroButton::spokenText() const {
  // What it shows after the label (a count, an amount) is read with it.
  const QString shown = trailing_.isEmpty() || label_.text().isEmpty()
                            ? label_.text() + trailing_
                            : label_.text() + QStringLiteral(", ") + trailing_;
  // A button that shows a figure alone (a count beside a glyph) is named by what its hint says it is.
  const bool saysAWord = std::any_of(shown.begin(), shown.end(), [](QChar c) { return c.isLetter(); });
  // Digits and punctuation are not letters, so a bare figure takes the hint in front; without a
  // hint the figure is read alone.
  if (saysAWord || holdHintText_.isEmpty()) return shown;
  return shown.isEmpty() ? holdHintText_ : holdHintText_ + QStringLiteral(", ") + shown;
}

void KavroButton::setLabel(const QString& label) {
  label_.setText(label);
  markAccessibleButton(this, spokenText(), isInteractive(), selectedForAccessibility_);
  updateGeometry();
}

void KavroButton::setSelectedForAccessibility(std::optional<bool> selected) {
  // Kept because each later marking passes it again; otherwise a new label would drop the selected
  // state.
  selectedForAccessibility_ = selected;
  markAccessibleButton(this, spokenText(), isInteractive(), selected);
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
  // The padding depends on the variant, so the width may change along with the colours.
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

void KavroButton::setTrailing(const QString& text, const KavroTextStyle* style) {
  trailing_ = text;
  // Only the pointer is kept, so the style must outlive its use here. Null means the label style
  // of the current size.
  trailingStyle_ = style;
  markAccessibleButton(this, spokenText(), isInteractive(), selectedForAccessibility_);
  updateGeometry();
  update();
}

void KavroButton::setBusy(bool busy) {
  // Repeating the same state must not start the spinner's turn over.
  if (busy_ == busy) return;
  busy_ = busy;
  setOpacity(busy ? kBusyOpacity : 1.0);
  if (busy) {
    spinner_ = startSpinnerTurn(this);
  } else {
    spinner_.reset();
  }
  rewire();
  update();
}

void KavroButton::setButtonEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  rewire();
  update();
}

void KavroButton::setHoldHint(const QString& hint) {
  holdHintText_ = hint;
  rewire();
}

// Can be run again at any time. The actions stay in their fields while the button cannot act, so
// becoming interactive again restores them without the caller's help.
void KavroButton::rewire() {
  const bool interactive = isInteractive();
  if (interactive) {
    setOnTap(impactThen(onTap_));
    setOnLongPress(onLongPress_ ? impactThen(onLongPress_) : nullptr);
  } else {
    setOnTap(nullptr);
    setOnLongPress(nullptr);
  }
  // No press, no spring, no haptic while it cannot act.
  pressable().setEnabled(interactive);

  // A long-press action or an explanation of its own quiets the label's reveal hint.
  const bool hasHint = !holdHintText_.isEmpty();
  const bool wasMarked = KavroHoldHints::isMarked(this);
  KavroHoldHints::mark(this, hasHint || (interactive && onLongPress_));
  // Holding shows the explanation unless a live long-press action needs the same gesture. On a
  // button that cannot act, holding shows it even if such an action is set.
  const bool holdToShow = !onLongPress_ || !interactive;
  // Created with the first non-empty hint and kept from then on; clearing the hint later hands it
  // an empty message instead of deleting it.
  if (hasHint && !holdHint_) {
    holdHint_ = new KavroHoldHint(this, holdHintText_, holdToShow, true);
  } else if (holdHint_) {
    holdHint_->setMessage(holdHintText_);
    holdHint_->setHoldToShow(holdToShow);
  }
  markAccessibleButton(this, spokenText(), interactive, selectedForAccessibility_);
  // The look follows the enabled and busy flags, whose setters repaint, and the marker, which the label
  // reads as it paints; the actions themselves do not show.
  if (KavroHoldHints::isMarked(this) != wasMarked) update();
}

KavroButtonColors KavroButton::colors() const {
  return buttonColors(variant_, enabled_, KavroColors::of(this), KavroThemeManager::forWidget(this).isDark());
}

// The row borrows pointers to the label and to the text style, so it is built for immediate use
// and not stored.
ControlRow KavroButton::row() const {
  const KavroButtonSizeSpec& spec = buttonSizeSpec(size_);
  ControlRow row;
  row.glyph = glyph_;
  row.iconName = icon_;
  row.iconSize = spec.iconSize;
  // The row takes a mutable label, while this method must be const for sizeHint() to call it.
  row.label = const_cast<ClippedLabel*>(&label_);
  row.trailing = trailing_;
  row.trailingStyle = trailingStyle_ ? trailingStyle_ : &spec.labelStyle;
  row.gap = spec.gap;
  return row;
}

QSize KavroButton::sizeHint() const {
  const KavroButtonSizeSpec& spec = buttonSizeSpec(size_);
  const qreal w = row().naturalWidth() + 2 * buttonPadding(variant_, size_, !label_.text().isEmpty());
  // Never narrower than it is high: if the height is 44, an icon-only row 20 wide still gives 44
  // by 44.
  return QSize(int(std::ceil(std::max(w, spec.height))), int(spec.height));
}

QSize KavroButton::minimumSizeHint() const {
  // A layout may squeeze the button down to a square, below the natural width of its label.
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
    paintSpinnerArc(
        painter,
        QRectF(box.center() - QPointF(kSpinnerSize, kSpinnerSize) / 2, QSizeF(kSpinnerSize, kSpinnerSize)),
        pair.content, spinnerStroke(kSpinnerSize), spinner_ ? spinner_->value() : 0.0);
    // The label, icon and trailing text are skipped, yet sizeHint() still counts them, so the
    // button keeps its width while busy.
    return;
  }

  // The same padding as in sizeHint(), so at the hinted width the row gets its natural width.
  const qreal pad = buttonPadding(variant_, size_, !label_.text().isEmpty());
  // With a trailing piece the label keeps to the start and the trailing piece to the end, except in
  // the tool size.
  row().paint(painter, this, box.adjusted(pad, 0, -pad, 0), pair.content, size_ != KavroButtonSize::tool);
}

void KavroButton::mousePressEvent(QMouseEvent* event) {
  PaintedControl::mousePressEvent(event);
  // In Qt an ignored press goes on to the parent, and the release with it. Accepting it for a hint
  // lets a button without a live action still follow a hold to its end.
  if (wantsPress(holdHint_, event) || wantsPress(label_.hint(), event)) event->accept();
}

void KavroButton::mouseReleaseEvent(QMouseEvent* event) {
  PaintedControl::mouseReleaseEvent(event);
  // With a hint present the release ends here too and does not travel on to the parent.
  if (holdHint_ || label_.hint()) event->accept();
}

void KavroButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LayoutDirectionChange) update();
  PaintedControl::changeEvent(event);
}

}  // namespace kavro
