#pragma once
// One table of the floor plan as drawn: its state and colours, the chairs around it, what is written
// inside it within the room it has, the badges on its rim, the ring, hatch and halo, and the painter
// object that keeps the drawing of one table and rebuilds a layer only when that layer's inputs change.
// The canvas that places the painters, runs their pulses and takes their taps is table_glyph_canvas.h.

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPicture>
#include <QPixmap>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

#include "design_system/glyphs.h"
#include "design_system/tokens/kavro_colors.h"
#include "feature_floor/floor_list.h"

namespace kavro::floor {

enum class TableGlyphState { free, seated, bill, ready, needsClearing, reserved, held };

TableGlyphState tableGlyphState(const FloorTableStateView& table, const std::optional<TicketView>& ticket, WallTime now);
// The urgency a glyph state shows (a held table is a free one set apart).
FloorUrgency urgencyOfGlyphState(TableGlyphState state);
// The colour a table in this state is drawn in: its urgency's paint, muted when free, warning when held.
QColor glyphTone(const KavroColors& colors, TableGlyphState state);
std::optional<KavroGlyph> glyphIcon(TableGlyphState state);
QColor glyphBodyFill(const KavroColors& colors, TableGlyphState state);

// A table's part in a move being carried out.
enum class TableMoveRole { none, source, target, refused };

// "circle" is round; every other shape is drawn as a rectangle.
bool isRoundShape(const QString& shape);

// Chair sizes in plan units: the gap to the table's edge, the length along it and the depth away from it.
struct SeatMetrics {
  qreal gap = 4;
  qreal length = 0;
  qreal depth = 0;
};
SeatMetrics seatMetrics(qreal w, qreal h);

// A chair's centre in the table's own plan units (origin at its top-left corner) and its turn in degrees.
struct SeatSlot {
  qreal angle = 0;
  qreal x = 0;
  qreal y = 0;
};
// The chairs of a table of 1 to 12 seats: round tables clockwise from the top; rectangles share the
// even part between the sides by their lengths, the odd chair at the right end of a wide table or the
// bottom of a tall one; listed top, bottom, left, right.
QList<SeatSlot> seatSlots(const QString& shape, qint32 seats, qreal w, qreal h);

// The table's outline in `rect`: the inscribed oval, or the rectangle with corners of `radius`.
QPainterPath tableShapePath(const QRectF& rect, bool circle, qreal radius);

// Sizes inside a glyph at a canvas scale, in pixels.
struct GlyphSizes {
  qreal label;       // the label's text
  qreal chipText;    // a chip's text
  qreal chipHeight;
  qreal icon;
  qreal spacing;
  qreal badge;       // a badge's diameter
  static GlyphSizes of(qreal scale);
};

struct GlyphChip {
  QString text{};
  std::optional<KavroGlyph> glyph{};
  KavroTone tone = KavroTone::neutral;
  bool mono = false;
  bool strong = false;
  bool operator==(const GlyphChip&) const = default;
};
// A chip's width guessed from its text without measuring: the characters (isolate marks not counted)
// at 0.56 of the text size, the padding, and the glyph.
qreal chipWidthEstimate(const GlyphChip& chip, qreal textSize);

// What a glyph is given by its canvas.
struct TableGlyphInputs {
  FloorTableStateView table;
  std::optional<TicketView> ticket{};
  qreal scale = 1;
  QString seatsText{};  // "4 seats", in the count's form
  QString statusWord{};
  QString locale{};
  std::optional<QString> bookingText{};
  bool selected = false;
  TableMoveRole moveRole = TableMoveRole::none;
  std::function<void()> onTap{};  // none: the glyph is inert
  WallTime now{};
};

// The centre content: the state icon when it fits, the label, and the chips that fit, in a box of
// `box` centred in the glyph; the label is cut (no ellipsis) at `labelWidth`.
struct GlyphContent {
  std::optional<KavroGlyph> icon;
  QList<GlyphChip> chips;
  QSizeF box;
  qreal labelWidth = 0;
  bool operator==(const GlyphContent&) const = default;
};
GlyphContent glyphContent(const TableGlyphInputs& inputs, TableGlyphState state, QSizeF size);

enum class GlyphBadgeKind { covers, ready, queued };
struct GlyphBadge {
  GlyphBadgeKind kind = GlyphBadgeKind::covers;
  QPointF topLeft{};  // from the glyph's top-left corner in either writing direction
  bool operator==(const GlyphBadge&) const = default;
};
// The rim badges in stacking order: covers, ready, queued.
QList<GlyphBadge> glyphBadges(TableGlyphState state, const FloorTableModel& model, QSizeF size, qreal diameter);

// What assistive technology reads: label, status word, party, booking (reserved), occupied time, amount
// and (free) the seats, joined with ", ".
QString glyphSemanticLabel(const TableGlyphInputs& inputs, TableGlyphState state);

// The outline around the body.
struct RingLook {
  QColor color{};
  qreal width = 0;
  bool dashed = false;
  qreal dash = 0;
  qreal gap = 0;
  bool operator==(const RingLook&) const = default;
};
RingLook ringLook(const KavroColors& colors, TableGlyphState state, qreal scale);

// The hatch of a table to clear: parallel 45-degree lines rising to the right.
struct HatchLook {
  QColor color;
  qreal spacing = 0;
  qreal lineWidth = 0;
  bool operator==(const HatchLook&) const = default;
};
HatchLook hatchLook(const KavroColors& colors, qreal scale);
QList<QLineF> hatchLines(QSizeF size, qreal spacing);

// The halo under the body: a target's glow with a thin outline, a ready table's breathing glow, and
// the outline of the selected table or the move's source.
struct HaloLook {
  QColor color;
  bool target = false;
  bool pulsing = false;
  bool outline = false;
  qreal spread = 0;
  qreal stroke = 0;
  qreal radius = 0;
  bool any() const { return target || pulsing || outline; }
  bool operator==(const HaloLook&) const = default;
};
HaloLook haloLook(const KavroColors& colors, TableGlyphState state, bool selected, TableMoveRole role, qreal scale);

// The drawing of one table, in its box's own coordinates (0, 0, W, H). Each layer is recorded once
// and recorded again only when what it shows changes.
class TableGlyphPainter {
 public:
  // Takes new inputs and the palette; returns whether anything drawn changed.
  bool update(const TableGlyphInputs& inputs, const KavroColors& colors, Qt::LayoutDirection direction);

  TableGlyphState state() const { return state_; }
  QSizeF size() const { return size_; }
  bool circle() const { return circle_; }
  const HaloLook& halo() const { return halo_; }
  QColor bodyFill() const { return fill_; }
  const GlyphContent& content() const { return content_; }
  const QList<GlyphBadge>& badges() const { return badges_; }
  const QString& semanticLabel() const { return semanticLabel_; }
  // How far chairs, halo, shadow and badges reach beyond the box.
  qreal overhang() const;

  // Chairs, halo (at pulse value `pulse`), body in `fill`, hatch, content, ring and badges.
  void paint(QPainter& painter, qreal pulse, const QColor& fill) const;
  void paintHalo(QPainter& painter, qreal pulse) const;

  // Times each layer was recorded (tests).
  int chairsRecorded() const { return chairsRecorded_; }
  int ringRecorded() const { return ringRecorded_; }
  int contentRecorded() const { return contentRecorded_; }

 private:
  struct ChairsKey {
    QColor color;
    qreal length = 0, depth = 0;
    QList<SeatSlot> slots;
    bool operator==(const ChairsKey& o) const;
  };
  struct RingKey {
    RingLook look;
    bool circle = false;
    qreal radius = 0;
    QSizeF size;
    bool operator==(const RingKey&) const = default;
  };
  struct HatchKey {
    HatchLook look;
    bool circle = false;
    qreal radius = 0;
    QSizeF size;
    bool operator==(const HatchKey&) const = default;
  };
  struct ContentKey {
    GlyphContent content;
    QList<GlyphBadge> badges;
    TableGlyphState state = TableGlyphState::free;
    QString label;
    QString covers;
    qreal scale = 0;
    QSizeF size;
    KavroColors colors;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    bool operator==(const ContentKey&) const = default;
  };

  // A layer drawn once into a pixmap at the scale it is shown at, so panning blits it.
  struct LayerCache {
    QPixmap pixmap;
    qreal scale = 0;
    quint64 version = 0;
  };
  void paintCached(QPainter& painter, LayerCache& cache, const std::function<void(QPainter&)>& draw) const;

  void recordChairs();
  void recordRing();
  void recordHatch();
  void recordContent(const TableGlyphInputs& inputs);
  void paintBody(QPainter& painter, const QColor& fill) const;
  void paintOver(QPainter& painter) const;

  TableGlyphState state_ = TableGlyphState::free;
  QSizeF size_;
  bool circle_ = false;
  qreal scale_ = 1;
  qreal radius_ = 6;
  QColor fill_;
  QColor shadow_;
  HaloLook halo_;
  GlyphContent content_;
  QList<GlyphBadge> badges_;
  QString semanticLabel_;
  std::optional<ChairsKey> chairsKey_;
  std::optional<RingKey> ringKey_;
  std::optional<HatchKey> hatchKey_;
  std::optional<ContentKey> contentKey_;
  QPicture chairs_;
  QPicture ring_;
  QPicture hatch_;
  QPicture contentPicture_;
  QPicture badgesPicture_;
  quint64 version_ = 1;  // bumped whenever a recorded layer changes
  mutable LayerCache underCache_;
  mutable LayerCache overCache_;
  mutable LayerCache wholeCache_;  // a table without a halo at rest: every layer in one
  int chairsRecorded_ = 0;
  int ringRecorded_ = 0;
  int contentRecorded_ = 0;
};

}  // namespace kavro::floor
