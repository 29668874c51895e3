/*
 * Draws and wires the small controls: a selectable chip, a tinted tag, a square glyph button, a
 * divider and a round or rounded icon mark. Setters store a value, then ask for a repaint, a new
 * size hint, or a call to rewire(), which derives tap handling, opacity and accessible name from
 * the stored fields. The chip and the tag share one path for measuring and painting, a ControlRow
 * built afresh from the current label and glyph. Colours are looked up from the theme while
 * painting, so none are stored except the overrides given to a glyph tile.
 */
#include "design_system/chips.h"

#include <QMouseEvent>
#include <QPainter>

#include "design_system/icons.h"
#include "design_system/theme.h"
#include "design_system/tokens/motion.h"
#include "design_system/touch.h"
#include "toolkit/animation_controller.h"
#include "toolkit/curves.h"
#include "toolkit/direction.h"
#include "toolkit/lerp.h"

namespace kavro {
namespace {

constexpr qreal kDisabledOpacity = 0.4;

bool isDark(const QWidget* w) {
  return KavroThemeManager::forWidget(w).isDark();
}

}  // namespace

namespace {

// What a chip says: its label and the count it shows ("Arrivals, 5").
QString spokenText(const QString& label, std::optional<int> count) {
  // The separator appears only when both parts exist: without a count the label stands alone, and
  // an empty label with 5 reads "5".
  if (!count) return label;
  const QString number = QString::number(*count);
  return label.isEmpty() ? number : label + QStringLiteral(", ") + number;
}

}  // namespace

KavroChip::KavroChip(const QString& label, std::function<void()> onTap, bool large, QWidget* parent)
    : PaintedControl(parent),
      label_(this),
      onTap_(std::move(onTap)),
      large_(large),
      tactile_(new TactileScale(this, true)),
      selection_(std::make_unique<AnimationController>(
          AnimationController::Config{Millis{MotionSpec::standard.count()}})) {
  // The label must be set before rewire() below, which builds the accessible name from it.
  label_.setText(label);
  label_.setStyle(chipSpec(large).labelStyle);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setFixedHeight(int(chipSpec(large).height));
  selection_->setMotionScope(this);
  // fill() reads the controller's value, so each step of the fade needs a repaint.
  connect(selection_.get(), &AnimationController::valueChanged, this, [this] { update(); });
  rewire();
}

// Defined here because the header only forward-declares AnimationController, and unique_ptr needs
// the complete type to delete it.
KavroChip::~KavroChip() = default;

void KavroChip::setLabel(const QString& label) {
  if (label == label_.text()) return;  // screens set it on every rebuild: the same words repaint nothing
  label_.setText(label);
  rewire();
  updateGeometry();
}

void KavroChip::setAction(std::function<void()> onTap) {
  onTap_ = std::move(onTap);
  rewire();
}

void KavroChip::setSelected(bool selected) {
  // Repeating the current state returns early, so a fade already under way is not started again.
  if (selected_ == selected) return;
  selected_ = selected;
  if (selected) {
    selection_->animateTo(1.0, Millis{MotionSpec::standard.count()}, curves::easeOut());
  } else {
    selection_->animateBack(0.0, Millis{MotionSpec::standard.count()}, curves::easeOut());
  }
  // Passes the new selected state to the accessible button and repaints at once, without waiting
  // for the fade's first step.
  rewire();
}

void KavroChip::setGlyph(std::optional<KavroGlyph> glyph) {
  glyph_ = glyph;
  updateGeometry();
  update();
}

void KavroChip::setCount(std::optional<int> count) {
  count_ = count;
  // The count changes the spoken text but not the tap or opacity, so the name is refreshed without
  // a full rewire().
  markAccessibleButton(this, spokenText(label_.text(), count_), enabled_, selected_);
  updateGeometry();
  update();
}

void KavroChip::setChipEnabled(bool enabled) {
  enabled_ = enabled;
  rewire();
}

// Brings the base control in line with the fields and can be called repeatedly. The tap is handed
// over as a copy: disabling clears the base's handler while onTap_ stays, so enabling the chip
// later restores it.
void KavroChip::rewire() {
  setOnTap(enabled_ ? onTap_ : nullptr);
  pressable().setEnabled(enabled_);
  setOpacity(enabled_ ? 1.0 : kDisabledOpacity);
  markAccessibleButton(this, spokenText(label_.text(), count_), enabled_, selected_);
  update();
}

// The foreground and fill for one state, whichever state the chip is in; fill() needs both ends of
// the fade. Size matters only when selected: a large chip takes the ink pair, a small one white on
// a chrome shade chosen by theme.
ToneColors KavroChip::pair(bool selected) const {
  const KavroColors& c = KavroColors::of(this);
  if (!selected) return {c.textSecondary, c.surfaceSunken};
  if (large_) return {c.onInk, c.ink};
  // The ink button's fill.
  return {QColor(0xFF, 0xFF, 0xFF), isDark(this) ? c.chromeActive : c.chromeRaised};
}

QColor KavroChip::fill() const {
  // The controller runs from 0 (unselected) to 1 (selected), so at 0.5 the fill is halfway between
  // the two.
  return lerp(pair(false).fill, pair(true).fill, selection_->value());
}

QColor KavroChip::content() const {
  return pair(selected_).foreground;
}

// Measuring and painting both go through this row, so the width reserved matches what is drawn. It
// is given pointers to label_ and a shared style, so use it at once and do not keep it beyond the
// chip.
ControlRow KavroChip::row() const {
  const KavroChipSpec& spec = chipSpec(large_);
  ControlRow row = ControlRow::of(glyph_, spec.glyphSize, &label_, spec.gap);
  if (count_) row.trailing = QString::number(*count_);
  row.trailingStyle = &KavroType::numMd();
  row.trailingLeftToRight = true;
  return row;
}

QSize KavroChip::sizeHint() const {
  const KavroChipSpec& form = chipSpec(large_);
  // Rounded up so that a fraction of a pixel does not cut the text: content of 50.3 with padding
  // 14 gives 78.3, hence 79, unless minWidth is larger.
  const qreal w = std::max(form.minWidth, row().naturalWidth() + 2 * form.padding);
  return QSize(int(std::ceil(w)), int(form.height));
}

QSize KavroChip::minimumSizeHint() const {
  // Leaves the content out, so a layout may squeeze the chip below its natural width;
  // contentScale() then decides whether the content shrinks.
  const KavroChipSpec& form = chipSpec(large_);
  return QSize(int(std::max(form.minWidth, 2 * form.padding)), int(form.height));
}

void KavroChip::setScalesDown(bool on) {
  scalesDown_ = on;
  update();
}

qreal KavroChip::contentScale() const {
  if (!scalesDown_) return 1;
  const qreal natural = row().naturalWidth();
  const qreal room = width() - 2 * chipSpec(large_).padding;
  // With width 100 and padding 12 the room is 76, so content of 95 is drawn at 0.8. Room below
  // zero counts as 0, and the natural > 0 test prevents a division by zero for an empty chip.
  return natural > room && natural > 0 ? std::max(room, qreal(0)) / natural : 1;
}

void KavroChip::paintContent(QPainter& painter) {
  const KavroChipSpec& form = chipSpec(large_);
  const QRectF box(rect());
  // Capped at half the height, so a large radius in the spec gives a pill.
  const qreal radius = std::min(form.radius, box.height() / 2);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill());
  painter.drawRoundedRect(box, radius, radius);
  const QRectF inner = box.adjusted(form.padding, 0, -form.padding, 0);
  const qreal scale = contentScale();
  // A scale of 0, when there is no room at all, also takes the plain path, because the code below
  // divides by the scale.
  if (scale >= 1 || scale <= 0) {
    row().paint(painter, this, inner, content(), false);
    return;
  }
  // The whole content at its natural width, drawn smaller about the centre.
  const qreal natural = row().naturalWidth();
  painter.save();
  painter.translate(inner.center());
  painter.scale(scale, scale);
  // The origin is now the centre of the inner box, so the row is laid out around 0. Its height is
  // divided by the scale to cancel the shrinking: at 0.5 an inner height of 36 becomes 72, from
  // -36 to 36, and is drawn 36 high again.
  row().paint(painter, this, QRectF(-natural / 2, -inner.height() / (2 * scale), natural, inner.height() / scale),
              content(), false);
  painter.restore();
}

KavroTag::KavroTag(const QString& label, KavroTone tone, QWidget* parent)
    : QWidget(parent), label_(this), tone_(tone) {
  label_.setStyle(tagSpec().labelStyle);
  setLabel(label);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setFixedHeight(int(tagSpec().height));
}

void KavroTag::setLabel(const QString& label) {
  // Only the capitals are stored; the label as given is not kept.
  label_.setText(shownFor(label));
  updateGeometry();
}

void KavroTag::setTone(KavroTone tone) {
  // A tone changes colours alone, so no new size hint is needed.
  tone_ = tone;
  update();
}

void KavroTag::setGlyph(std::optional<KavroGlyph> glyph) {
  glyph_ = glyph;
  updateGeometry();
  update();
}

// Uses the same glyph size, gap and padding as paintTag(); change them together, or a box of this
// width no longer fits its content.
qreal KavroTag::naturalWidth(const ClippedLabel& label, std::optional<KavroGlyph> glyph) {
  return ControlRow::of(glyph, tagSpec().glyphSize, &label, tagSpec().gap).naturalWidth() + 2 * tagSpec().padding;
}

void KavroTag::paintTag(QPainter& p, const QWidget* host, const QRectF& box, const ClippedLabel& label,
                        KavroTone tone, std::optional<KavroGlyph> glyph) {
  const ToneColors colors = toneColors(tone, KavroColors::of(host));
  const KavroTagSpec& spec = tagSpec();
  // The painter may belong to another control in the middle of its own painting, so its pen, brush
  // and render hint are put back at the end.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(colors.fill);
  // The fill is mirrored here, while the row below gets the left-to-right box together with the
  // host. For a KavroTag the box is the whole widget, which mirrors onto itself.
  p.drawRoundedRect(mirrorRect(host, box), spec.radius, spec.radius);
  ControlRow::of(glyph, spec.glyphSize, &label, spec.gap)
      .paint(p, host, box.adjusted(spec.padding, 0, -spec.padding, 0), colors.foreground, false);
  p.restore();
}

QSize KavroTag::sizeHint() const {
  return QSize(int(std::ceil(naturalWidth(label_, glyph_))), int(tagSpec().height));
}
QSize KavroTag::minimumSizeHint() const {
  const KavroTagSpec& spec = tagSpec();
  return QSize(int(2 * spec.padding), int(spec.height));
}

void KavroTag::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintTag(p, this, QRectF(rect()), label_, tone_, glyph_);
}

KavroGlyphTile::KavroGlyphTile(KavroGlyph glyph, std::function<void()> onTap, KavroButtonSize size,
                               QWidget* parent)
    : PaintedControl(parent),
      glyph_(glyph),
      onTap_(std::move(onTap)),
      caption_(this),
      size_(size),
      tactile_(new TactileScale(this, false)) {
  caption_.setStyle(KavroType::labelSm());
  TextOptions options;
  options.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
  caption_.setOptions(options);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Also gives the tile its first fixed size, through the spec for its size and density.
  rewire();
}

KavroGlyphTile::~KavroGlyphTile() = default;

void KavroGlyphTile::setGlyph(KavroGlyph glyph) {
  glyph_ = glyph;
  update();
}
void KavroGlyphTile::setAction(std::function<void()> onTap) {
  onTap_ = std::move(onTap);
  rewire();
}
void KavroGlyphTile::setLongPressAction(std::function<void()> onLongPress) {
  onLongPress_ = std::move(onLongPress);
  rewire();
}
void KavroGlyphTile::setLabel(const QString& label) {
  caption_.setText(label);
  // The caption can be the accessible name, so a change has to go through rewire() and not just a
  // repaint.
  rewire();
}
void KavroGlyphTile::setTooltip(const QString& tooltip) {
  tooltip_ = tooltip;
  rewire();
}
void KavroGlyphTile::setHoldHint(const QString& hint) {
  holdHint_ = hint;
  rewire();
}
void KavroGlyphTile::setColor(std::optional<QColor> color) {
  color_ = color;
  update();
}
void KavroGlyphTile::setBackground(std::optional<QColor> background) {
  background_ = background;
  update();
}
void KavroGlyphTile::setTileSize(KavroButtonSize size) {
  size_ = size;
  rewire();
}
void KavroGlyphTile::setDense(bool dense) {
  dense_ = dense;
  rewire();
}
void KavroGlyphTile::setTileEnabled(bool enabled) {
  enabled_ = enabled;
  rewire();
}

// Recomputes the size, handlers, hint and accessible name from the fields. Disabling clears both
// handlers in the base but keeps onTap_ and onLongPress_, so enabling the tile brings them back.
void KavroGlyphTile::rewire() {
  const KavroGlyphTileSpec spec = glyphTileSpec(size_, dense_);
  setFixedSize(int(spec.side), int(spec.side));
  if (enabled_) {
    setOnTap(impactThen(onTap_));
    setOnLongPress(onLongPress_ ? impactThen(onLongPress_) : nullptr);
  } else {
    setOnTap(nullptr);
    setOnLongPress(nullptr);
  }
  pressable().setEnabled(enabled_);
  setOpacity(enabled_ ? 1.0 : kDisabledOpacity);
  // Its own explanation (or long press) quiets the caption's reveal hint.
  const QString message = holdHint_.isEmpty() ? tooltip_ : holdHint_;
  KavroHoldHints::mark(this, !message.isEmpty() || (enabled_ && onLongPress_));
  // A hold can serve one purpose: an enabled tile with a long-press action keeps it for that
  // action, while a disabled tile gives it back to the hint.
  const bool holdToShow = !onLongPress_ || !enabled_;
  // The hint is made on the first non-empty message and reused from then on; clearing the message
  // later leaves the object in place with an empty text.
  if (!message.isEmpty() && !hint_) {
    hint_ = new KavroHoldHint(this, message, holdToShow, false);
  } else if (hint_) {
    hint_->setMessage(message);
    hint_->setHoldToShow(holdToShow);
  }
  // Named by its tooltip; a tile without one is read by its caption.
  markAccessibleButton(this, tooltip_.isEmpty() ? caption_.text() : tooltip_, enabled_);
  update();
}

QSize KavroGlyphTile::sizeHint() const {
  const qreal side = glyphTileSpec(size_, dense_).side;
  return QSize(int(side), int(side));
}

void KavroGlyphTile::paintContent(QPainter& painter) {
  const KavroColors& c = KavroColors::of(this);
  const KavroGlyphTileSpec spec = glyphTileSpec(size_, dense_);
  const QRectF box(rect());
  painter.setPen(Qt::NoPen);
  painter.setBrush(background_.value_or(c.surfaceSunken));
  painter.drawRoundedRect(box, spec.radius, spec.radius);
  // One colour serves both glyph and caption, so an override recolours the two together.
  const QColor ink = color_.value_or(c.text);
  const qreal g = spec.glyphSize;
  if (caption_.text().isEmpty()) {
    paintGlyphFor(this, painter, QRectF(box.center() - QPointF(g, g) / 2, QSizeF(g, g)), glyph_, ink, false);
    return;
  }
  // Glyph over caption, the pair centred.
  const qreal captionHeight = caption_.style().lineHeight();
  // With a 20 glyph, a caption line of 14 and a 56 tile, the pair is 36 high, so it starts at 28 -
  // 18 = 10 and the caption at 32.
  const qreal top = box.center().y() - (g + 2 + captionHeight) / 2;
  paintGlyphFor(this, painter, QRectF(box.center().x() - g / 2, top, g, g), glyph_, ink, false);
  painter.setPen(ink);
  caption_.paint(painter, QRectF(4, top + g + 2, box.width() - 8, captionHeight));
}

void KavroGlyphTile::mousePressEvent(QMouseEvent* event) {
  PaintedControl::mousePressEvent(event);
  // Qt passes an ignored mouse event on to the parent widget. Accepting after the base handler has
  // run keeps a press the hint wants on this tile, even if the base ignored it.
  if (wantsPress(hint_, event)) event->accept();
}

void KavroGlyphTile::mouseReleaseEvent(QMouseEvent* event) {
  PaintedControl::mouseReleaseEvent(event);
  // With a hint present the release stays here too, whatever the base decided.
  if (hint_) event->accept();
}

KavroHairline::KavroHairline(bool soft, QWidget* parent, Qt::Orientation orientation)
    : QWidget(parent), soft_(soft), orientation_(orientation) {
  // One pixel thick across its orientation and free to stretch along it.
  if (orientation == Qt::Horizontal) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  } else {
    setFixedWidth(1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  }
}

void KavroHairline::paintEvent(QPaintEvent*) {
  const KavroColors& c = KavroColors::of(this);
  QPainter(this).fillRect(rect(), soft_ ? c.hairline : c.line);
}

KavroIconBadge::KavroIconBadge(const QString& icon, int side, qreal iconSize, ColorRole fill, ColorRole ink,
                               std::optional<qreal> radius, QWidget* parent)
    : QWidget(parent), icon_(icon), iconSize_(iconSize), fill_(fill), ink_(ink), radius_(radius) {
  setFixedSize(side, side);
}

void KavroIconBadge::paintEvent(QPaintEvent*) {
  const KavroColors& colors = KavroColors::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // The roles are pointers to members of KavroColors, resolved against the current palette at each
  // paint, so the badge keeps no colour that could go stale.
  p.setBrush(colors.*fill_);
  if (radius_)
    p.drawRoundedRect(QRectF(rect()), *radius_, *radius_);
  else
    p.drawEllipse(QRectF(rect()));
  // One inset serves both axes because the badge is square: a side of 40 with an icon of 22 gives
  // 9.
  const qreal inset = (width() - iconSize_) / 2;
  paintIconFor(this, p, QRectF(inset, inset, iconSize_, iconSize_), icon_, colors.*ink_);
}

}  // namespace kavro
