#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;
class QPainterPath;

namespace kavro {

struct KavroColors;

// The system's own icons, drawn on a 24 × 24 grid. The first seven point along the reading direction and
// mirror in right-to-left layouts.
enum class KavroGlyph {
  chevronBack,
  chevronForward,
  arrowUpEnd,
  arrowDownStart,
  undo,
  signOut,
  backspace,
  chevronUp,
  chevronDown,
  arrowUp,
  arrowDown,
  move,
  close,
  check,
  plus,
  minus,
  search,
  more,
  refresh,
  edit,
  trash,
  printer,
  camera,
  scan,
  split,
  percent,
  bag,
  grid,
  inbox,
  wallet,
  receipt,
  user,
  users,
  table,
  flame,
  bike,
  bookmark,
  settings,
  globe,
  bell,
  tag,
  star,
  sparkle,
  clock,
  calendar,
  list,
  menu,
  note,
  phone,
  lock,
  banknote,
  card,
  wifi,
  wifiOff,
  pause,
  chef,
  half,
  quarter,
  hollow,
  full,
  ring,
  checkCircle,
  xCircle,
  alertCircle,
  alertTriangle,
  squareCheck,
  square,
  radio,
  mark,
};
inline constexpr int kGlyphCount = int(KavroGlyph::mark) + 1;

inline constexpr bool isMirrored(KavroGlyph glyph) {
  return int(glyph) <= int(KavroGlyph::backspace);
}

// The glyph's name as written in code ("chevronBack").
QString glyphName(KavroGlyph glyph);

// One path of a glyph.
struct GlyphShape {
  QString path;         // path text on the 24-unit grid
  bool fill = false;    // filled solid instead of stroked
  bool tint = false;    // gets the translucent duotone fill when the icon is active
  bool dashed = false;  // stroked dashed
  bool accent = false;  // stroked in the accent colour, a cut-out line over a filled shape
};

// The shapes of a glyph, painted in order.
const QList<GlyphShape>& glyphShapes(KavroGlyph glyph);

// Dashes of 4 grid units with gaps of 3.5 along every contour, each dash starting with a move.
QPainterPath dashedPath(const QPainterPath& path);
// Dashes of `dash` with gaps of `gap` laid from the start of every contour, the last one cut at the
// contour's end; curves are flattened at `fineness` times the path's units. Stroke them with round caps
// for rounded dashes.
QPainterPath dashedPath(const QPainterPath& path, qreal dash, qreal gap, qreal fineness);

// Paints shapes in the largest square centred in `area`, stroked 2.5 grid units wide in `color`;
// `accent` colours the accent shapes; `mirror` flips the drawing about its vertical centre line.
void paintGlyphShapes(QPainter& painter, const QRectF& area, const QList<GlyphShape>& shapes,
                      const QColor& color, const QColor& accent, bool duotone, bool mirror);

// Shows one glyph in a `size` × `size` box. The colour defaults to the widget palette's text colour
// (WindowText), which a parent can set for all icons below it; directional glyphs mirror in
// right-to-left layouts.
class KavroGlyphIcon : public QWidget {
  Q_OBJECT

 public:
  explicit KavroGlyphIcon(KavroGlyph glyph, qreal size = 24, QWidget* parent = nullptr);

  KavroGlyph glyph() const { return glyph_; }
  void setGlyph(KavroGlyph glyph);
  qreal iconSize() const { return size_; }
  void setIconSize(qreal size);
  std::optional<QColor> color() const { return color_; }
  void setColor(std::optional<QColor> color);
  // A colour of the theme in force, read when painted (so a theme switch needs nothing more); it wins
  // over setColor. Null for none.
  void setColorRole(QColor KavroColors::*role);
  bool duotone() const { return duotone_; }
  void setDuotone(bool duotone);
  // Announced by assistive technology; without one the icon is decoration.
  void setSemanticLabel(const QString& label);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  KavroGlyph glyph_;
  qreal size_;
  std::optional<QColor> color_;
  QColor KavroColors::*role_ = nullptr;
  bool duotone_ = false;
};

// Paints a glyph for a widget: its colour (or the widget's text colour), the accent from the widget's
// theme, mirrored when the glyph is directional and the widget lays out right to left.
void paintGlyphFor(const QWidget* widget, QPainter& painter, const QRectF& area, KavroGlyph glyph,
                   const std::optional<QColor>& color, bool duotone);

}  // namespace kavro
