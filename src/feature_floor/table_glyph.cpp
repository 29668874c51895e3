/*
 * Turns the state of one table into a drawing. Free functions first reduce the table, its ticket
 * and the time to a glyph state, and derive from it the tones, chairs, chips, badges, ring, hatch
 * and halo as plain values. The painter's update stores these values, compares them with the keys
 * of the last recording, records again the pictures whose keys differ, and raises a version number
 * when something drawn has changed. Painting replays the pictures through pixmaps that hold for
 * one version and one device scale. An update therefore has to come before painting, and a new
 * input that affects the picture has to reach one of the keys.
 */
#include "feature_floor/table_glyph.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "design_system/format.h"
#include "design_system/soft_blur.h"
#include "design_system/tokens/kavro_type.h"
#include "feature_floor/urgency_look.h"
#include "toolkit/text_painter.h"

namespace kavro::floor {

namespace {

// Scales a base size but holds it within its own limits, so text stays readable when the plan is
// zoomed out: a base of 18 at scale 0.5 would be 9 and becomes 14 when that is the lower limit.
qreal fs(qreal base, qreal scale, qreal lo, qreal hi) {
  return std::clamp(base * scale, lo, hi);
}

// A colour at `share` over the opaque surface.
QColor over(const KavroColors& c, const QColor& color, qreal share) {
  return lerpColor(c.surface, color, share);
}

// U+2066 to U+2069 are the Unicode directional isolates. They steer text direction and take no
// width, so a width guess must leave them out.
bool isIsolateMark(QChar ch) {
  return ch.unicode() >= 0x2066 && ch.unicode() <= 0x2069;
}

std::optional<GlyphChip> occupiedChip(const std::optional<Duration>& occupied, const QString& locale) {
  if (!occupied) return std::nullopt;
  return GlyphChip{KavroFormat::elapsed(std::chrono::duration_cast<std::chrono::milliseconds>(*occupied), locale),
                   KavroGlyph::clock, waitTone(occupied), false, false};
}

// A name made of nothing but spaces counts as no name, so no empty chip is offered for it.
std::optional<QString> trimmedPartyName(const FloorTableStateView& table) {
  if (!table.partyName()) return std::nullopt;
  const QString name = table.partyName()->trimmed();
  if (name.isEmpty()) return std::nullopt;
  return name;
}

qreal bodyRadius(qreal scale) {
  return std::clamp(10 * scale, 6.0, 16.0);
}

// The blur of a shadow given by its blur radius, as a standard deviation.
qreal sigmaOfBlur(qreal blur) {
  // A blur of 8 gives about 5.12. The added half keeps the result above zero even for a blur of 0.
  return blur * 0.57735 + 0.5;
}

KavroTextStyle sized(const KavroTextStyle& base, qreal size, QFont::Weight weight, qreal height) {
  return styleWith(base, StyleChange{size, weight, height, std::nullopt});
}

}  // namespace

// The urgency decides first, and two of its values split further. A seated table becomes a bill
// once a ticket exists, and a free one becomes held if drawnHeld says so. Food being ready or a
// table needing clearing wins over the ticket, because those cases return before it is looked at.
TableGlyphState tableGlyphState(const FloorTableStateView& table, const std::optional<TicketView>& ticket, WallTime now) {
  const FloorUrgency urgency = urgencyOf(table, ticket, now);
  switch (urgency) {
    case FloorUrgency::needsClearing: return TableGlyphState::needsClearing;
    case FloorUrgency::foodReady: return TableGlyphState::ready;
    case FloorUrgency::seated: return ticket ? TableGlyphState::bill : TableGlyphState::seated;
    case FloorUrgency::reserved: return TableGlyphState::reserved;
    case FloorUrgency::free: break;
  }
  return drawnHeld(table, urgency) ? TableGlyphState::held : TableGlyphState::free;
}

// The way back loses detail: seated and bill share one urgency, and so do free and held. Code that
// has to tell those apart must look at the glyph state itself.
FloorUrgency urgencyOfGlyphState(TableGlyphState state) {
  switch (state) {
    case TableGlyphState::seated:
    case TableGlyphState::bill: return FloorUrgency::seated;
    case TableGlyphState::ready: return FloorUrgency::foodReady;
    case TableGlyphState::needsClearing: return FloorUrgency::needsClearing;
    case TableGlyphState::reserved: return FloorUrgency::reserved;
    case TableGlyphState::free:
    case TableGlyphState::held: break;
  }
  return FloorUrgency::free;
}

QColor glyphTone(const KavroColors& c, TableGlyphState state) {
  // A free table is drawn muted on the plan, a held one as its booking; the others in their urgency's paint.
  if (state == TableGlyphState::free) return c.textMuted;
  if (state == TableGlyphState::held) return c.warning;
  // Free and held would both arrive here as the free urgency, so the two returns above are what
  // gives each its own colour.
  return urgencyPaint(urgencyOfGlyphState(state), c);
}

std::optional<KavroGlyph> glyphIcon(TableGlyphState state) {
  switch (state) {
    case TableGlyphState::free: return std::nullopt;
    case TableGlyphState::seated:
    case TableGlyphState::bill: return KavroGlyph::users;
    case TableGlyphState::ready: return KavroGlyph::checkCircle;
    case TableGlyphState::needsClearing: return KavroGlyph::sparkle;
    case TableGlyphState::reserved: return KavroGlyph::calendar;
    case TableGlyphState::held: return KavroGlyph::lock;
  }
  return std::nullopt;
}

// The tone is mixed into the surface colour instead of being made translucent, so chairs, shadow
// and halo do not show through the body. Seated and bill share a tone, and the stronger share,
// 0.22 against 0.10, is what sets their fills apart.
QColor glyphBodyFill(const KavroColors& c, TableGlyphState state) {
  const auto tinted = [&](qreal share) { return over(c, glyphTone(c, state), share); };
  switch (state) {
    case TableGlyphState::free: return c.surface;
    case TableGlyphState::seated: return tinted(0.10);
    case TableGlyphState::bill: return tinted(0.22);
    case TableGlyphState::ready: return tinted(0.16);
    case TableGlyphState::needsClearing: return tinted(0.08);
    case TableGlyphState::reserved:
    case TableGlyphState::held: return tinted(0.10);
  }
  return c.surface;
}

bool isRoundShape(const QString& shape) {
  return shape == TableShape::circle;
}

SeatMetrics seatMetrics(qreal w, qreal h) {
  SeatMetrics m;
  // The shorter side sets the chair: a table of 80 by 120 gets a length of 20.8 and a depth of
  // about 8.7. The limits apply in plan units, before any zoom.
  m.length = std::clamp(0.26 * std::min(w, h), 10.0, 28.0);
  m.depth = 0.42 * m.length;
  return m;
}

QList<SeatSlot> seatSlots(const QString& shape, qint32 seats, qreal w, qreal h) {
  QList<SeatSlot> slots;
  // Counts outside 1 to 12 give an empty list, so such a table is drawn without chairs. This also
  // keeps the division by the seat count below away from zero.
  if (seats < 1 || seats > 12) return slots;
  const SeatMetrics m = seatMetrics(w, h);
  // Distance from the table's edge to a chair's centre: the gap plus half the depth.
  const qreal o = m.gap + m.depth / 2;
  if (isRoundShape(shape)) {
    for (int i = 0; i < seats; ++i) {
      // The quarter turn taken off puts the first chair at the top, and since y grows downwards,
      // rising angles run clockwise. With 4 seats the second chair has theta 0, so it sits at (w +
      // o, h / 2) and is turned by 90 degrees, its length along the rim.
      const qreal theta = 2 * std::numbers::pi * i / seats - std::numbers::pi / 2;
      slots.append({theta * 180 / std::numbers::pi + 90, w / 2 + std::cos(theta) * (w / 2 + o),
                    h / 2 + std::sin(theta) * (h / 2 + o)});
    }
    return slots;
  }
  const int half = seats / 2;
  // Opposite sides get equal numbers, so only half of the seats are shared out, in proportion to
  // width and height. For 7 seats at 120 by 80, half is 3 and 3 * 120 / 200 = 1.8 rounds to 2 at
  // the top. That gives 2 at the bottom, 1 on the left and, with the odd chair, 2 on the right.
  const int top = std::clamp(int(std::round(half * w / (w + h))), 0, half);
  const bool odd = seats % 2 == 1;
  const bool wide = w >= h;
  const int bottom = top + (odd && !wide ? 1 : 0);
  const int left = half - top;
  const int right = half - top + (odd && wide ? 1 : 0);
  // Centre of part j when the side is cut into k equal parts: two chairs on a side of 120 sit at
  // 30 and 90. A side with no chairs never gets here, as its loop does not run, so k is not zero.
  const auto along = [](int j, int k, qreal length) { return (j + 0.5) / k * length; };
  for (int j = 0; j < top; ++j) slots.append({0, along(j, top, w), -o});
  for (int j = 0; j < bottom; ++j) slots.append({0, along(j, bottom, w), h + o});
  for (int j = 0; j < left; ++j) slots.append({90, -o, along(j, left, h)});
  for (int j = 0; j < right; ++j) slots.append({90, w + o, along(j, right, h)});
  return slots;
}

QPainterPath tableShapePath(const QRectF& rect, bool circle, qreal radius) {
  QPainterPath path;
  if (circle)
    path.addEllipse(rect);
  else
    path.addRoundedRect(rect, radius, radius);
  return path;
}

// The limits differ by item, so the sizes do not grow in step. At scale 1 a chip has 12 px text
// and is 21 high; at scale 2 its text stops at 14 and its height at 23.
GlyphSizes GlyphSizes::of(qreal scale) {
  GlyphSizes s;
  s.label = fs(18, scale, 14, 26);
  s.chipText = fs(12, scale, 11, 14);
  s.chipHeight = s.chipText + 9;
  s.icon = fs(14, scale, 12, 18);
  s.spacing = std::clamp(2 * scale, 2.0, 4.0);
  s.badge = fs(22, scale, 18, 26);
  return s;
}

qreal chipWidthEstimate(const GlyphChip& chip, qreal textSize) {
  const qsizetype chars = std::count_if(chip.text.cbegin(), chip.text.cend(), [](QChar ch) { return !isIsolateMark(ch); });
  // Five characters at size 12 come to 33.6 + 12 = 45.6, and a glyph adds 15. Real text can turn
  // out wider than this guess, which is why recordContent limits the measured width again.
  qreal width = qreal(chars) * textSize * 0.56 + 12;
  if (chip.glyph) width += textSize + 3;
  return width;
}

// Hands out the height from the top priority down: the label is charged first, then the icon in
// some states, then the chips in the order offered. A square table of 100 by 100 at scale 1 has 94
// - 20.7 = 73.3 left after the label, and each chip costs 23, so three would fit. A round one of
// that size has 53.3 left, enough for two.
GlyphContent glyphContent(const TableGlyphInputs& inputs, TableGlyphState state, QSizeF size) {
  const bool round = isRoundShape(inputs.table.shape());
  const qreal W = size.width();
  const qreal H = size.height();
  const GlyphSizes s = GlyphSizes::of(inputs.scale);
  const qreal available = (round ? 0.86 * W : W) - 8;
  const qreal height = (round ? 0.8 * H : H) - 6;
  qreal remaining = height - 1.15 * s.label;

  GlyphContent content;
  content.box = QSizeF(std::max<qreal>(0, available), std::max<qreal>(0, height));
  content.labelWidth = std::max<qreal>(0, (round ? 0.7071 * W : W) - 8);

  // In these three states the icon carries the meaning and takes its room before the chips. Seated
  // and bill get theirs from what is left at the end, and a ready table gets none here because its
  // check is a rim badge.
  const bool iconFirst = state == TableGlyphState::needsClearing || state == TableGlyphState::reserved ||
                         state == TableGlyphState::held;
  if (iconFirst && remaining >= s.spacing + s.icon) {
    remaining -= s.spacing + s.icon;
    content.icon = glyphIcon(state);
  }

  const FloorTableModel model(inputs.table, inputs.ticket, inputs.now);
  const std::optional<Duration> occupied = model.seatedFor(inputs.now);
  QList<GlyphChip> offered;
  switch (state) {
    case TableGlyphState::free:
      offered.append({QString::number(inputs.table.seats()), KavroGlyph::users});
      break;
    case TableGlyphState::seated:
      if (auto chip = occupiedChip(occupied, inputs.locale)) offered.append(*chip);
      if (auto name = trimmedPartyName(inputs.table)) offered.append({*name, std::nullopt});
      break;
    case TableGlyphState::bill:
    case TableGlyphState::ready:
      // The amount is offered before the time, so on a small table the time is the one to drop
      // out.
      if (const std::optional<qint64> amount = model.amount())
        offered.append({KavroFormat::ltr(KavroFormat::groupAmount(*amount)), std::nullopt, KavroTone::neutral, true, true});
      if (auto chip = occupiedChip(occupied, inputs.locale)) offered.append(*chip);
      break;
    case TableGlyphState::needsClearing:
      offered.append({inputs.statusWord, std::nullopt, KavroTone::danger});
      break;
    case TableGlyphState::reserved:
      if (inputs.bookingText) offered.append({*inputs.bookingText, std::nullopt, KavroTone::warning});
      break;
    case TableGlyphState::held:
      if (auto name = trimmedPartyName(inputs.table)) offered.append({*name, std::nullopt});
      break;
  }
  // A chip that is too wide is passed over without ending the loop, so a narrower one after it can
  // still be placed.
  for (const GlyphChip& chip : offered) {
    if (remaining >= s.spacing + s.chipHeight && available >= chipWidthEstimate(chip, s.chipText)) {
      content.chips.append(chip);
      remaining -= s.spacing + s.chipHeight;
    }
  }
  // The users icon stands in for an unknown number of covers. When the number is known it is left
  // to the covers badge, so the two never appear together.
  if ((state == TableGlyphState::seated || state == TableGlyphState::bill) && remaining >= s.spacing + s.icon &&
      !model.covers())
    content.icon = glyphIcon(state);
  return content;
}

QList<GlyphBadge> glyphBadges(TableGlyphState state, const FloorTableModel& model, QSizeF size, qreal b) {
  const bool round = isRoundShape(model.table().shape());
  const qreal W = size.width();
  const qreal H = size.height();
  // The corner of a round table's box lies off its rim, so badges move inwards. At 100 by 100 the
  // shift is about 14.6, and the point (85.4, 14.6) lies on the circle.
  const qreal dx = round ? 0.2929 * W / 2 : 0;
  const qreal dy = round ? 0.2929 * H / 2 : 0;
  // A badge straddles the rim with slightly more outside than inside: at a diameter of 22, 12.1
  // lies beyond the corner and 9.9 within it.
  const qreal p = 0.55 * b;
  const qreal q = 0.45 * b;
  QList<GlyphBadge> badges;
  const bool occupiedState =
      state == TableGlyphState::seated || state == TableGlyphState::bill || state == TableGlyphState::ready;
  if (occupiedState && model.covers() && W >= 56) badges.append({GlyphBadgeKind::covers, {W - dx - q, dy - p}});
  if (state == TableGlyphState::ready) badges.append({GlyphBadgeKind::ready, {dx - p, dy - p}});
  // A queued ticket is shown in any state. Its bottom-left place keeps it clear of the ready badge
  // at the top left and the covers at the top right.
  if (model.ticket() && model.ticket()->queued()) badges.append({GlyphBadgeKind::queued, {dx - p, H - dy - q}});
  return badges;
}

// Built from the model and not from the chips that fitted, so a table too small to show its amount
// or time still has them read out.
QString glyphSemanticLabel(const TableGlyphInputs& inputs, TableGlyphState state) {
  const FloorTableModel model(inputs.table, inputs.ticket, inputs.now);
  QStringList parts{inputs.table.label(), inputs.statusWord};
  if (auto name = model.partyName()) parts << *name;
  if (state == TableGlyphState::reserved && inputs.bookingText) parts << *inputs.bookingText;
  if (auto occupied = model.seatedFor(inputs.now))
    parts << KavroFormat::elapsed(std::chrono::duration_cast<std::chrono::milliseconds>(*occupied), inputs.locale);
  if (auto amount = model.amount()) parts << KavroFormat::groupAmount(*amount);
  if (state == TableGlyphState::free) parts << inputs.seatsText;
  return parts.join(QStringLiteral(", "));
}

RingLook ringLook(const KavroColors& c, TableGlyphState state, qreal scale) {
  RingLook look;
  const qreal base = state == TableGlyphState::ready ? 3 : state == TableGlyphState::free ? 1.5 : 2;
  // Zooming out never thins the ring below its base width, while zooming in thickens it up to 1.4
  // times: a ready table's 3 becomes at most 4.2.
  look.width = base * std::clamp(scale, 1.0, 1.4);
  look.color = state == TableGlyphState::free ? c.line : glyphTone(c, state);
  if (state == TableGlyphState::reserved) {
    const qreal unit = std::clamp(scale, 0.8, 1.4);
    look.dashed = true;
    look.dash = 6 * unit;
    look.gap = 4 * unit;
  }
  return look;
}

HatchLook hatchLook(const KavroColors& c, qreal scale) {
  HatchLook look;
  look.spacing = std::clamp(9 * scale, 6.0, 14.0);
  look.color = withOpacity(c.danger, 0.20);
  look.lineWidth = std::max(0.28 * look.spacing, 1.0);
  return look;
}

QList<QLineF> hatchLines(QSizeF size, qreal spacing) {
  QList<QLineF> lines;
  // A step of zero or less would keep the loop below from ever ending.
  if (spacing <= 0) return lines;
  const qreal W = size.width();
  const qreal H = size.height();
  // Each line climbs from the bottom edge to the top while moving H to the right, so the first
  // must start at -H to reach the top-left corner. For 60 by 40 with a spacing of 9 this gives 12
  // lines, starting at x = -40 and ending at 59. They run past the sides and rely on the clip in
  // recordHatch.
  for (qreal x = -H; x < W; x += spacing) lines.append(QLineF(x, H, x + H, 0));
  return lines;
}

HaloLook haloLook(const KavroColors& c, TableGlyphState state, bool selected, TableMoveRole role, qreal scale) {
  HaloLook look;
  // The move's source outranks the selection, and both outrank the default. A ready table that is
  // selected therefore pulses in the text colour.
  look.color = role == TableMoveRole::source ? c.info : selected ? c.text : c.success;
  // A move target suppresses both the pulse and the outline, and paintHalo relies on this when it
  // returns early for a target. A refused table gets no halo from its role.
  look.target = role == TableMoveRole::target;
  look.pulsing = !look.target && state == TableGlyphState::ready;
  look.outline = !look.target && (selected || role == TableMoveRole::source);
  look.spread = 5 * std::clamp(scale, 0.8, 1.4);
  look.stroke = 3 * std::clamp(scale, 0.8, 1.3);
  look.radius = 10 * scale;
  return look;
}

// --- the painter ----------------------------------------------------------------------------------------

bool TableGlyphPainter::ChairsKey::operator==(const ChairsKey& o) const {
  // The slots follow from the table's size, which repaints every layer anyway; their count is what the
  // chairs are keyed by beyond colour and size.
  return color == o.color && length == o.length && depth == o.depth && slots.size() == o.slots.size();
}

// Recomputes everything from the inputs and records only the layers whose keys differ. State,
// size, shape, scale and radius are set first because the record functions read them. Each key is
// likewise stored before its recording, which draws from it. The result is true exactly when the
// version was raised; the spoken label is refreshed without affecting it.
bool TableGlyphPainter::update(const TableGlyphInputs& inputs, const KavroColors& colors, Qt::LayoutDirection direction) {
  const QSizeF size(inputs.table.width() * inputs.scale, inputs.table.height() * inputs.scale);
  const bool resized = size != size_;
  state_ = tableGlyphState(inputs.table, inputs.ticket, inputs.now);
  size_ = size;
  circle_ = isRoundShape(inputs.table.shape());
  scale_ = inputs.scale;
  radius_ = bodyRadius(inputs.scale);
  const QColor tone = glyphTone(colors, state_);
  // Fill and shadow have no key of their own. They depend on the palette and the state, which are
  // both in ContentKey, so a change still raises the version and renews the cached pixmaps.
  fill_ = glyphBodyFill(colors, state_);
  shadow_ = withOpacity(colors.text, state_ == TableGlyphState::free ? 0.05 : 0.10);
  const HaloLook halo = haloLook(colors, state_, inputs.selected, inputs.moveRole, inputs.scale);
  // The halo is not in any pixmap, but overhang depends on it and sets the area the pixmaps cover.
  // Without a new version, an old pixmap would be laid over an area of another size and land in
  // the wrong place.
  bool changed = resized || halo != halo_;
  halo_ = halo;
  semanticLabel_ = glyphSemanticLabel(inputs, state_);

  ChairsKey chairs;
  chairs.color = state_ == TableGlyphState::free ? withOpacity(colors.textMuted, 0.35) : withOpacity(tone, 0.55);
  // Chairs are worked out in plan units and scaled afterwards, so they keep their proportion to
  // the table at any zoom. An 80 by 80 table has chairs 20.8 long, drawn 10.4 long at scale 0.5.
  const SeatMetrics m = seatMetrics(inputs.table.width(), inputs.table.height());
  chairs.length = m.length * inputs.scale;
  chairs.depth = m.depth * inputs.scale;
  for (SeatSlot slot : seatSlots(inputs.table.shape(), inputs.table.seats(), inputs.table.width(), inputs.table.height())) {
    slot.x *= inputs.scale;
    slot.y *= inputs.scale;
    chairs.slots.append(slot);
  }
  if (resized || !chairsKey_ || !(*chairsKey_ == chairs)) {
    chairsKey_ = chairs;
    recordChairs();
    changed = true;
  }

  const RingKey ring{ringLook(colors, state_, inputs.scale), circle_, radius_, size_};
  if (!ringKey_ || !(*ringKey_ == ring)) {
    ringKey_ = ring;
    recordRing();
    changed = true;
  }

  if (state_ == TableGlyphState::needsClearing) {
    const HatchKey hatch{hatchLook(colors, inputs.scale), circle_, radius_, size_};
    if (!hatchKey_ || !(*hatchKey_ == hatch)) {
      hatchKey_ = hatch;
      recordHatch();
      changed = true;
    }
  } else if (hatchKey_) {
    // Dropping the key is what hides the hatch, since paintOver tests it. It also makes the hatch
    // record anew when the table next needs clearing.
    hatchKey_.reset();
    hatch_ = QPicture();
    changed = true;
  }

  content_ = glyphContent(inputs, state_, size_);
  const FloorTableModel model(inputs.table, inputs.ticket, inputs.now);
  badges_ = glyphBadges(state_, model, size_, GlyphSizes::of(inputs.scale).badge);
  const std::optional<qint32> covers = model.covers();
  ContentKey key{content_, badges_, state_, inputs.table.label(), covers ? QString::number(*covers) : QString(),
                 inputs.scale, size_, colors, direction};
  if (!contentKey_ || !(*contentKey_ == key)) {
    contentKey_ = std::move(key);
    recordContent(inputs);
    changed = true;
  }
  if (changed) ++version_;
  return changed;
}

// Takes the largest reach and not the sum, as each part is measured from the same box. The 4
// repeats the gap in SeatMetrics, and the shadow terms repeat the blur and offset in paintBody;
// they must change together, or the cached pixmaps would cut off what they hold. The halo counts
// its spread twice because a pulse grows to that size.
qreal TableGlyphPainter::overhang() const {
  const qreal chairs = chairsKey_ ? chairsKey_->depth + 4 * scale_ + chairsKey_->length / 2 : 0;
  const qreal halo = halo_.any() ? 2 * halo_.spread + softReach(halo_.spread) + halo_.stroke : 0;
  const qreal shadowBlur = 8 * std::clamp(scale_, 0.6, 1.4);
  const qreal shadow = softReach(sigmaOfBlur(shadowBlur)) + 2 * std::clamp(scale_, 0.6, 1.4);
  const qreal badge = GlyphSizes::of(scale_).badge;
  return std::ceil(std::max({chairs, halo, shadow, badge}) + 2);
}

void TableGlyphPainter::recordChairs() {
  ++chairsRecorded_;
  chairs_ = QPicture();
  QPainter p(&chairs_);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(chairsKey_->color);
  const qreal l = chairsKey_->length;
  const qreal d = chairsKey_->depth;
  for (const SeatSlot& slot : chairsKey_->slots) {
    p.save();
    // Moving the origin to the chair's centre before turning makes the chair rotate in place. The
    // save and restore keep one chair's transform from adding to the next.
    p.translate(slot.x, slot.y);
    p.rotate(slot.angle);
    p.drawRoundedRect(QRectF(-l / 2, -d / 2, l, d), d / 2, d / 2);
    p.restore();
  }
}

void TableGlyphPainter::recordRing() {
  ++ringRecorded_;
  ring_ = QPicture();
  QPainter p(&ring_);
  p.setRenderHint(QPainter::Antialiasing);
  const RingLook& look = ringKey_->look;
  // A stroke is centred on its path, so the path moves in by half the width to keep the ring's
  // outer edge on the box.
  const qreal inset = look.width / 2;
  const QPainterPath path =
      tableShapePath(QRectF(QPointF(0, 0), size_).adjusted(inset, inset, -inset, -inset), circle_, radius_);
  QPen pen(look.color, look.width, Qt::SolidLine, look.dashed ? Qt::RoundCap : Qt::FlatCap, Qt::RoundJoin);
  p.setBrush(Qt::NoBrush);
  p.setPen(pen);
  if (look.dashed)
    p.drawPath(dashedPath(path, look.dash, look.gap, 4));
  else
    p.drawPath(path);
}

void TableGlyphPainter::recordHatch() {
  hatch_ = QPicture();
  QPainter p(&hatch_);
  p.setRenderHint(QPainter::Antialiasing);
  const HatchLook& look = hatchKey_->look;
  p.setClipPath(tableShapePath(QRectF(QPointF(0, 0), size_), circle_, radius_));
  p.setPen(QPen(look.color, look.lineWidth));
  for (const QLineF& line : hatchLines(size_, look.spacing)) p.drawLine(line);
}

// Records two pictures, the centre column and the rim badges, so that paintOver can put the ring
// between them. Colours, direction and the covers text come from contentKey_, which update must
// have set.
void TableGlyphPainter::recordContent(const TableGlyphInputs& inputs) {
  ++contentRecorded_;
  contentPicture_ = QPicture();
  QPainter p(&contentPicture_);
  p.setRenderHint(QPainter::Antialiasing);
  const KavroColors& c = contentKey_->colors;
  const GlyphSizes s = GlyphSizes::of(inputs.scale);
  const QColor tone = glyphTone(c, state_);
  const qreal W = size_.width();
  const qreal H = size_.height();

  // The column, only as tall as its children, centred.
  qreal column = 1.1 * s.label;
  if (content_.icon) column += s.icon + s.spacing;
  column += content_.chips.size() * (s.chipHeight + s.spacing);
  qreal y = (H - column) / 2;
  const qreal cx = W / 2;
  if (content_.icon) {
    paintGlyphShapes(p, QRectF(cx - s.icon / 2, y, s.icon, s.icon), glyphShapes(*content_.icon), tone, c.surface,
                     false, false);
    y += s.icon + s.spacing;
  }
  // The label on one line, cut without an ellipsis.
  const KavroTextStyle labelStyle = sized(KavroType::title(), s.label, QFont::ExtraBold, 1.1);
  TextOptions one;
  one.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
  one.direction = contentKey_->direction;
  const qreal natural = TextPainter::measure(inputs.table.label(), labelStyle, 1e6, one).size.width();
  // The text box is never narrower than the text, and both it and the clip are centred. A label
  // 120 wide in a clip of 80 thus loses 20 at each end.
  const qreal labelWidth = std::max(natural, content_.labelWidth);
  p.save();
  p.setClipRect(QRectF(cx - content_.labelWidth / 2, y - 2, content_.labelWidth, 1.1 * s.label + 4));
  p.setPen(c.text);
  TextPainter::paint(p, QRectF(cx - labelWidth / 2, y, labelWidth, 1.1 * s.label), inputs.table.label(), labelStyle, one);
  p.restore();
  y += 1.1 * s.label;

  for (const GlyphChip& chip : content_.chips) {
    y += s.spacing;
    const qreal d = s.chipText;
    const bool bold = chip.strong || chip.tone != KavroTone::neutral;
    const KavroTextStyle style = sized(chip.mono ? KavroType::num() : KavroType::labelSm(), d,
                                       bold ? QFont::Bold : QFont::DemiBold, 1.0);
    QColor bg, fg;
    if (chip.tone == KavroTone::neutral) {
      bg = chip.strong ? c.surface : withOpacity(c.surface, 0.85);
      fg = chip.strong ? c.text : c.textSecondary;
    } else {
      const ToneColors tc = toneColors(chip.tone, c);
      bg = tc.fill;
      fg = tc.foreground;
    }
    const qreal glyphPart = chip.glyph ? d + 3 : 0;
    // Keeps the pill within the content box: with a width of 92, text size 12 and a glyph, the
    // text may take 92 - 12 - 15 = 65.
    const qreal maxText = std::max<qreal>(0, content_.box.width() - d - glyphPart);
    const qreal textWidth = std::min(TextPainter::measure(chip.text, style, 1e6, one).size.width(), maxText);
    const qreal width = textWidth + glyphPart + d;
    const QRectF pill(cx - width / 2, y, width, s.chipHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(pill, s.chipHeight / 2, s.chipHeight / 2);
    const bool rtl = contentKey_->direction == Qt::RightToLeft;
    // x is the leading inner edge of the pill. It moves past the glyph in the reading direction,
    // so in right-to-left layouts glyph and text are both placed to the left of it.
    qreal x = rtl ? pill.right() - d / 2 : pill.left() + d / 2;
    if (chip.glyph) {
      const QRectF at(rtl ? x - d : x, pill.center().y() - d / 2, d, d);
      paintGlyphShapes(p, at, glyphShapes(*chip.glyph), fg, c.surface, false, false);
      x += rtl ? -(d + 3) : d + 3;
    }
    p.setPen(fg);
    TextOptions text = one;
    text.alignment = Qt::AlignLeading | Qt::AlignVCenter;
    TextPainter::paint(p, QRectF(rtl ? x - textWidth : x, pill.top(), textWidth, s.chipHeight), chip.text, style, text);
    y += s.chipHeight;
  }

  // A painter can work on one device at a time, so it must end before it begins on the badges.
  // Beginning again resets its settings, so antialiasing is turned on once more.
  p.end();

  // Badges on the rim, over the ring.
  badgesPicture_ = QPicture();
  p.begin(&badgesPicture_);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal b = s.badge;
  for (const GlyphBadge& badge : badges_) {
    const QRectF disc(badge.topLeft, QSizeF(b, b));
    QColor fill, border;
    switch (badge.kind) {
      case GlyphBadgeKind::covers: fill = c.surface; border = tone; break;
      case GlyphBadgeKind::ready: fill = c.success; border = c.surface; break;
      case GlyphBadgeKind::queued: fill = c.warningSoft; border = c.warning; break;
    }
    p.setPen(QPen(border, 1.5));
    p.setBrush(fill);
    // Half of the 1.5 pen width, so the border stays inside the badge's diameter.
    p.drawEllipse(disc.adjusted(0.75, 0.75, -0.75, -0.75));
    switch (badge.kind) {
      case GlyphBadgeKind::covers: {
        p.setPen(c.text);
        TextOptions centred = one;
        TextPainter::paint(p, disc, contentKey_->covers, sized(KavroType::num(), 0.52 * b, QFont::Bold, 1.0), centred);
        break;
      }
      case GlyphBadgeKind::ready: {
        const qreal g = 0.6 * b;
        paintGlyphShapes(p, QRectF(disc.center() - QPointF(g / 2, g / 2), QSizeF(g, g)), glyphShapes(KavroGlyph::check),
                         c.surface, c.surface, false, false);
        break;
      }
      case GlyphBadgeKind::queued: {
        const qreal g = 0.58 * b;
        paintGlyphShapes(p, QRectF(disc.center() - QPointF(g / 2, g / 2), QSizeF(g, g)),
                         glyphShapes(KavroGlyph::wifiOff), c.warning, c.surface, false, false);
        break;
      }
    }
  }
}

void TableGlyphPainter::paintBody(QPainter& p, const QColor& fill) const {
  const QRectF box(QPointF(0, 0), size_);
  QRectF body = box;
  if (circle_) {
    const qreal side = std::min(size_.width(), size_.height());
    body = QRectF(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
  }
  const qreal k = std::clamp(scale_, 0.6, 1.4);
  const SoftShape shadow{body.size(), circle_, radius_, shadow_, sigmaOfBlur(8 * k)};
  paintSoftShape(p, body.translated(0, 2 * k), shadow);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawPath(tableShapePath(body, circle_, radius_));
}

void TableGlyphPainter::paintHalo(QPainter& p, qreal v) const {
  if (!halo_.any()) return;
  const QRectF box(QPointF(0, 0), size_);
  const qreal e = halo_.spread;
  const qreal R = halo_.radius;
  const QColor& c = halo_.color;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  if (halo_.target) {
    const QRectF glow = box.adjusted(-1.4 * e, -1.4 * e, 1.4 * e, 1.4 * e);
    paintSoftShape(p, glow, SoftShape{glow.size(), circle_, R + e, withOpacity(c, 0.28), e});
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withOpacity(c, 0.80), 0.6 * halo_.stroke));
    p.drawPath(tableShapePath(box.adjusted(-e, -e, e, e), circle_, R + e));
    p.restore();
    return;
  }
  if (halo_.pulsing) {
    // Zero at v = 0 and v = 1 and one at the middle, so a repeated pulse has no jump. With a
    // spread of 5 the glow grows from 5 to 10 and back while its opacity falls from 0.22 to 0.10.
    const qreal k = std::sin(v * std::numbers::pi);
    const qreal grow = e + k * e;
    // One image at rest size, stretched as the glow breathes, keeps the blur out of the frames.
    const QRectF rest = box.adjusted(-e, -e, e, e);
    const QRectF glow = box.adjusted(-grow, -grow, grow, grow);
    p.setOpacity(p.opacity() * std::clamp(0.22 - 0.12 * k, 0.0, 1.0));
    paintSoftShape(p, glow, SoftShape{rest.size(), circle_, R + e, c, 0.9 * e});
  }
  p.restore();
  // Comes after the restore so that the outline is drawn at the caller's opacity and not at the
  // faded one of the glow.
  if (halo_.outline) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c, halo_.stroke));
    p.drawPath(tableShapePath(box.adjusted(-e, -e, e, e), circle_, R + e));
    p.restore();
  }
}

// Draws a layer through a pixmap made at device resolution, and rebuilds it when the version or
// the scale differs. The version starts at 1 and an empty cache holds 0, so the first call builds
// it.
void TableGlyphPainter::paintCached(QPainter& p, LayerCache& cache, const std::function<void(QPainter&)>& draw) const {
  const QTransform& t = p.worldTransform();
  const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  // The length of the transformed x unit, which stays right when the view is turned: after a
  // quarter turn m11 is 0 but m12 still holds the scale. One factor serves both axes, so this
  // expects even scaling.
  const qreal scale = std::hypot(t.m11(), t.m12()) * dpr;
  const qreal o = overhang();
  const QRectF area(-o, -o, size_.width() + 2 * o, size_.height() + 2 * o);
  if (scale <= 0) return;
  if (cache.version != version_ || std::abs(cache.scale - scale) > 1e-3 || cache.pixmap.isNull()) {
    QPixmap pixmap(QSize(std::max(1, int(std::ceil(area.width() * scale))), std::max(1, int(std::ceil(area.height() * scale)))));
    pixmap.fill(Qt::transparent);
    QPainter q(&pixmap);
    q.setRenderHint(QPainter::Antialiasing);
    q.scale(scale, scale);
    // Shifts the drawing so that the overhang left of and above the box falls inside the pixmap.
    q.translate(o, o);
    // A recorded layer keeps the player's pen and brush where it set none.
    q.setPen(Qt::NoPen);
    q.setBrush(Qt::NoBrush);
    draw(q);
    q.end();
    cache = {pixmap, scale, version_};
  }
  p.save();
  // Smoothing is used when the view is turned or sheared. Otherwise pixmap and device pixels match
  // in size, and filtering would soften the text.
  p.setRenderHint(QPainter::SmoothPixmapTransform, t.m12() != 0 || t.m21() != 0);
  // The target size comes from the pixmap and not from the area, because the pixel size was
  // rounded up. An area 147.3 wide at scale 2 becomes 295 pixels and is drawn 147.5 wide, without
  // squeezing.
  p.drawPixmap(QRectF(area.topLeft(), QSizeF(cache.pixmap.width() / scale, cache.pixmap.height() / scale)), cache.pixmap,
               QRectF(cache.pixmap.rect()));
  p.restore();
}

void TableGlyphPainter::paintOver(QPainter& q) const {
  // A recorded layer keeps the player's pen and brush where it set none.
  for (const QPicture* layer : {hatchKey_ ? &hatch_ : nullptr, &contentPicture_, &ring_, &badgesPicture_}) {
    if (!layer) continue;
    q.setPen(Qt::NoPen);
    q.setBrush(Qt::NoBrush);
    q.drawPicture(0, 0, *layer);
  }
}

// With no halo and the resting fill, a single pixmap holds the whole table. Otherwise the halo has
// to go between chairs and body and may change with each frame, so chairs and upper layers are
// cached apart and the halo and body are drawn live between them.
void TableGlyphPainter::paint(QPainter& p, qreal pulse, const QColor& fill) const {
  if (!halo_.any() && fill == fill_) {
    paintCached(p, wholeCache_, [this](QPainter& q) {
      q.drawPicture(0, 0, chairs_);
      paintBody(q, fill_);
      paintOver(q);
    });
    return;
  }
  paintCached(p, underCache_, [this](QPainter& q) { q.drawPicture(0, 0, chairs_); });
  paintHalo(p, pulse);
  paintBody(p, fill);
  paintCached(p, overCache_, [this](QPainter& q) { paintOver(q); });
}

}  // namespace kavro::floor
