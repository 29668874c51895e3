/*
 * Shows a row of choices, either as separate buttons or as segments on a painted track.
 * `setSlots()` makes one child widget per slot, and `slots_`, `slotData_` and `selected_` share
 * its index. A tap only reports that index to `chosen()`; the selected look changes through
 * `setSelection()`. `relayout()` runs when the slots or the size change, measures the children and
 * may take their glyphs away to make room.
 */
#include "design_system/segmented.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <numeric>

#include "design_system/button.h"
#include "design_system/clipped_text.h"
#include "design_system/control_row.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_elevation.h"
#include "design_system/tokens/motion.h"
#include "design_system/touch.h"
#include "toolkit/animation_controller.h"
#include "toolkit/curves.h"
#include "toolkit/direction.h"
#include "toolkit/lerp.h"
#include "toolkit/painted_control.h"

namespace kavro {

namespace {
constexpr int kButtonGap = 8;
constexpr int kTrackHeight = 48;
// Taken off all four sides, so a segment on the 48 high track is 40 high.
constexpr int kTrackPadding = 4;
constexpr int kTrackGap = 4;
constexpr qreal kTrackRadius = 12;
constexpr qreal kSegmentRadius = 9;
}  // namespace

// One segment of the track: no press scale; the chosen one is a raised surface that fades in (at once
// under reduced motion).
class TrackSegment : public PaintedControl {
 public:
  TrackSegment(const KavroSegmentedBase::Slot& slot, bool iconOnly, std::function<void()> onTap,
               QWidget* parent)
      : PaintedControl(parent),
        label_(this),
        slotGlyph_(slot.glyph),
        glyph_(slot.glyph),
        labelHidden_(iconOnly && slot.glyph) {
    setObjectName(slot.key);
    // Icon-only applies just to slots that have a glyph; one without keeps its words, or the
    // segment would be blank. A hidden label is still given to the hold hint and the accessible
    // name.
    label_.setText(labelHidden_ ? QString() : slot.label);
    label_.setStyle(KavroType::buttonSm());
    if (labelHidden_) hint_ = new KavroHoldHint(this, slot.label, true, false);
    // A tap on the segment already chosen gives no haptic and does not reach the owner.
    setOnTap([this, onTap = std::move(onTap)] {
      if (selected_) return;
      KavroHaptics::selection();
      onTap();
    });
    accessibleLabel_ = slot.label;
    selection_.setMotionScope(this);
    connect(&selection_, &AnimationController::valueChanged, this, [this] { update(); });
    markAccessibleButton(this, accessibleLabel_, true, false);
  }

  void setSelected(bool selected) {
    // Owners may pass the same selection again; returning here keeps a running fade from being
    // started over.
    if (selected_ == selected) return;
    selected_ = selected;
    const Millis d{MotionSpec::standard.count()};
    if (selected) {
      selection_.animateTo(1.0, d, curves::easeOut());
    } else {
      selection_.animateBack(0.0, d, curves::easeOut());
    }
    markAccessibleButton(this, accessibleLabel_, true, selected);
    update();
  }
  bool isSelected() const { return selected_; }
  double surfaceProgress() const { return selection_.value(); }

  // The 8 is the 4 that `paintContent` takes off each side before it paints the row.
  qreal naturalWidth() const { return row().naturalWidth() + 8; }
  // Drops the glyph (when the label shows) so the label keeps its room on a narrow row.
  void showGlyph(bool show) {
    // A segment with a hidden label keeps its glyph whatever is asked, since it has nothing else
    // to show.
    const std::optional<KavroGlyph> glyph = show || labelHidden_ ? slotGlyph_ : std::nullopt;
    if (glyph_ == glyph) return;
    glyph_ = glyph;
    update();
  }

  void mousePressEvent(QMouseEvent* event) override {
    PaintedControl::mousePressEvent(event);
    // Qt passes an ignored press on to the parent widget, so a press the hold hint needs is
    // accepted here.
    if (wantsPress(hint_, event)) event->accept();
  }

 protected:
  void paintContent(QPainter& painter) override {
    const KavroColors& c = KavroColors::of(this);
    const double t = selection_.value();
    const QRectF box(rect());
    // The surface's progress doubles as its alpha: halfway, the fill is at 0.5 and the first
    // shadow at 0.07. The text colour below does not fade but follows `selected_` at once.
    if (t > 0) {
      // Two soft shadows in the chrome colour, fading with the surface.
      for (const auto& [alpha, blur] : {std::pair{0.14, 2.0}, std::pair{0.06, 1.0}}) {
        QColor shade = c.chrome;
        shade.setAlphaF(alpha * t);
        paintBoxShadow(painter, box, kSegmentRadius, BoxShadow{shade, {0, 1}, blur, 0});
      }
      QColor fill = c.surface;
      fill.setAlphaF(t);
      painter.setPen(Qt::NoPen);
      painter.setBrush(fill);
      painter.drawRoundedRect(box, kSegmentRadius, kSegmentRadius);
    }
    row().paint(painter, this, box.adjusted(4, 0, -4, 0), selected_ ? c.ink : c.textSecondary, false);
  }

 private:
  // Built anew for each use from the current glyph, so measuring and painting work from the same
  // content.
  ControlRow row() const { return ControlRow::of(glyph_, 18, &label_, 8); }
  ClippedLabel label_;
  std::optional<KavroGlyph> slotGlyph_;
  std::optional<KavroGlyph> glyph_;
  bool labelHidden_;
  KavroHoldHint* hint_ = nullptr;
  bool selected_ = false;
  QString accessibleLabel_;
  AnimationController selection_{AnimationController::Config{Millis{MotionSpec::standard.count()}}};
};

KavroSegmentedBase::KavroSegmentedBase(KavroSegmentStyle style, bool iconOnly, QWidget* parent)
    : QWidget(parent), style_(style), iconOnly_(iconOnly) {
  // The height is fixed by the style alone, which is why `sizeHint()` can simply return
  // `height()`.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setFixedHeight(style == KavroSegmentStyle::track ? kTrackHeight
                                                   : int(buttonSizeSpec(KavroButtonSize::compact).height));
}

void KavroSegmentedBase::setSlots(const QList<Slot>& slots) {
  // Owners give their items on every rebuild: the same slots again keep their widgets, so nothing is
  // made anew and a screen reader hears nothing.
  if (slots == slotData_ && slots_.size() == slots.size()) return;
  qDeleteAll(slots_);
  slots_.clear();
  slotData_ = slots;
  // New widgets start unselected, so `setSelection()` has to follow whenever the slots have really
  // changed.
  selected_ = QList<bool>(slots.size(), false);
  for (int i = 0; i < slots.size(); ++i) {
    const Slot& slot = slots[i];
    // The captured index stays right because any change to the slots, their order included,
    // replaces all the widgets.
    auto onTap = [this, i] { chosen(i); };
    if (style_ == KavroSegmentStyle::buttons) {
      const bool hidden = iconOnly_ && slot.glyph;
      auto* button = new KavroButton(hidden ? QString() : slot.label, onTap, KavroButtonVariant::secondary,
                                     KavroButtonSize::compact, this);
      button->setObjectName(slot.key);
      button->setGlyph(slot.glyph);
      button->setTrailing(slot.count, &KavroType::numMd());
      if (hidden) {
        button->setHoldHint(slot.label);
        // With its label hidden the button has no text to be read out, so the name is set here,
        // with the count added: "Open" and "3" become "Open, 3".
        button->setAccessibleName(slot.count.isEmpty() ? slot.label : slot.label + QStringLiteral(", ") + slot.count);
      }
      button->setSelectedForAccessibility(false);
      slots_.append(button);
    } else {
      auto* segment = new TrackSegment(slot, iconOnly_, onTap, this);
      if (iconOnly_ && slot.glyph) segment->setAccessibleName(slot.label);
      slots_.append(segment);
    }
    // A child added to a parent that is already visible stays hidden until it is shown.
    slots_.last()->show();
  }
  relayout();
  updateGeometry();
}

void KavroSegmentedBase::setSelection(const QList<bool>& selected) {
  selected_ = selected;
  // Stops at the shorter of the two lists, so slots without a value keep their present look.
  for (int i = 0; i < slots_.size() && i < selected.size(); ++i) {
    if (auto* button = qobject_cast<KavroButton*>(slots_[i])) {
      button->setVariant(selected[i] ? KavroButtonVariant::primary : KavroButtonVariant::secondary);
      button->setSelectedForAccessibility(selected[i]);
    } else {
      // `setSlots()` makes only buttons and track segments, so whatever is not a button is a
      // segment.
      static_cast<TrackSegment*>(slots_[i])->setSelected(selected[i]);
    }
  }
}

QSize KavroSegmentedBase::sizeHint() const {
  // Equal shares: as wide as the widest slot needs, times the count.
  qreal widest = 0;
  for (QWidget* w : slots_) {
    if (auto* segment = dynamic_cast<TrackSegment*>(w)) {
      widest = std::max(widest, segment->naturalWidth());
    } else {
      widest = std::max<qreal>(widest, w->sizeHint().width());
    }
  }
  const bool track = style_ == KavroSegmentStyle::track;
  const int gap = track ? kTrackGap : kButtonGap;
  const int n = int(slots_.size());
  // Three track slots, the widest needing 100, ask for 300 + 2 * 4 between them + 2 * 4 at the
  // ends = 316.
  const qreal w = n * widest + std::max(0, n - 1) * gap + (track ? 2 * kTrackPadding : 0);
  return QSize(int(std::ceil(w)), height());
}

void KavroSegmentedBase::resizeEvent(QResizeEvent* event) {
  relayout();
  QWidget::resizeEvent(event);
}

// Measuring changes the widget: it shows or drops the glyph first and leaves it that way. The last
// call for an index therefore decides what is seen.
qreal KavroSegmentedBase::naturalWidth(int index, bool glyph) {
  QWidget* w = slots_[index];
  if (auto* segment = dynamic_cast<TrackSegment*>(w)) {
    segment->showGlyph(glyph);
    return segment->naturalWidth();
  }
  auto* button = static_cast<KavroButton*>(w);
  const Slot& slot = slotData_[index];
  // A glyph-only item keeps its glyph: it is all the button shows.
  button->setGlyph(glyph || (iconOnly_ && slot.glyph) ? slot.glyph : std::nullopt);
  return button->sizeHint().width();
}

void KavroSegmentedBase::relayout() {
  const int n = int(slots_.size());
  // Below, an empty row would divide by zero and dereference the end of an empty list.
  if (n == 0) return;
  const bool track = style_ == KavroSegmentStyle::track;
  const qreal pad = track ? kTrackPadding : 0;
  const qreal gap = track ? kTrackGap : kButtonGap;
  const QRectF inner = QRectF(rect()).adjusted(pad, pad, -pad, -pad);
  const qreal room = inner.width() - (n - 1) * gap;
  const auto naturals = [&](bool glyphs) {
    QList<qreal> out;
    for (int i = 0; i < n; ++i) out << naturalWidth(i, glyphs);
    return out;
  };
  const auto sum = [](const QList<qreal>& ws) { return std::accumulate(ws.begin(), ws.end(), qreal(0)); };
  // Equal shares while every item fits in one. Where one would be cut, each item takes what it needs
  // and the rest is shared; where they cannot all fit, the glyphs give way before the words, and what
  // is still wanting is taken from each in proportion.
  QList<qreal> widths = naturals(true);
  if (sum(widths) > room) {
    const QList<qreal> bare = naturals(false);
    // Icon-only items keep their glyphs, so dropping them may save nothing. In that case the
    // glyphs are put back with another measuring pass, since the one above has already taken them
    // away.
    if (sum(bare) < sum(widths)) widths = bare;
    else naturals(true);
  }
  const qreal total = sum(widths);
  const qreal widest = *std::max_element(widths.begin(), widths.end());
  qreal x = inner.left();
  for (int i = 0; i < n; ++i) {
    // With a room of 300, needs of 60, 80 and 90 get 100 each, as 3 * 90 fits. Needs of 40, 60 and
    // 150 total 250, so each gets a third of the spare 50 on top. Needs of 100, 200 and 300 are
    // scaled by 300 / 600 to 50, 100 and 150.
    const qreal share = widest * n <= room ? room / n
                        : total <= room    ? widths[i] + (room - total) / n
                                           : widths[i] * room / total;
    // The first item stands at the start side.
    placeMirrored(this, slots_[i], QRectF(x, inner.top(), share, inner.height()));
    // In all three cases the shares add up to the room, so the last item ends at the inner edge,
    // apart from rounding.
    x += share + gap;
  }
}

void KavroSegmentedBase::paintEvent(QPaintEvent*) {
  // Separate buttons stand on no common background; only the track paints one under its segments.
  if (style_ != KavroSegmentStyle::track) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(KavroColors::of(this).surfaceSunken);
  p.drawRoundedRect(QRectF(rect()), kTrackRadius, kTrackRadius);
}

}  // namespace kavro
