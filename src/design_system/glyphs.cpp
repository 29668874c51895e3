/*
 * Draws icons from vector shapes written as SVG path data on a 24 by 24 grid. The shape table is
 * built on first use and indexed by glyph value, as is the list of names. Painting runs from the
 * widget's paint event through `paintGlyphFor`, which settles colour and mirroring, to
 * `paintGlyphShapes`, which maps the grid onto the target area and lays down tints, fills and
 * strokes. Dashes are cut as real pieces of path in grid units. The icon widget holds settings
 * only and resolves its colour at each paint.
 */
#include "design_system/glyphs.h"

#include "design_system/tokens/kavro_colors.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>

#include "design_system/svg_path.h"
#include "design_system/theme.h"

namespace kavro {

namespace {

Q_LOGGING_CATEGORY(lcGlyphs, "kavro.glyphs")

constexpr qreal kStrokeWidth = 2.5;
constexpr qreal kTintOpacity = 0.28;
constexpr qreal kDashLength = 4.0;
constexpr qreal kDashGap = 3.5;

// Single bits, so they combine with |. Zero is a plain outline in the icon's colour.
enum Flag { kPlain = 0, kFill = 1, kTint = 2, kDashed = 4, kAccent = 8 };

// Unpacks the bits into the fields by position: path, fill, tint, dashed, accent. A change to the
// field order of GlyphShape has to be matched here.
GlyphShape shape(const QString& path, int flags = kPlain) {
  return GlyphShape{path, (flags & kFill) != 0, (flags & kTint) != 0, (flags & kDashed) != 0,
                    (flags & kAccent) != 0};
}
GlyphShape shape(const char* path, int flags = kPlain) {
  return shape(QString::fromLatin1(path), flags);
}

// A decimal with at least one fractional digit: 12 is "12.0".
QString num(double value) {
  // The shortest text that reads back as the same double, so 1.6 stays "1.6" without a tail of
  // digits.
  QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
  if (!text.contains(u'.')) text += QStringLiteral(".0");
  return text;
}

// Two half arcs from the leftmost point.
QString circle(double cx, double cy, double r) {
  // `circle(11, 11, 7)` gives "M4.0 11.0a7.0 7.0 0 1 0 14.0 0a7.0 7.0 0 1 0 -14.0 0z". Two arcs
  // are needed because an SVG arc whose end equals its start draws nothing.
  return QStringLiteral("M%1 %2a%3 %3 0 1 0 %4 0a%3 %3 0 1 0 %5 0z")
      .arg(num(cx - r), num(cy), num(r), num(2 * r), num(-2 * r));
}

// A rectangle with corners of radius r, clockwise from the end of the top-left corner.
QString rect(double x, double y, double w, double h, double r) {
  // Radii and flags shared by the four corners; each corner adds its own relative end point after
  // the trailing space.
  const QString arc = QStringLiteral("a%1 %1 0 0 1 ").arg(num(r));
  // `rect(7, 14, 10, 7, 1)` starts at (8, 14), runs 8 right, 5 down, 8 left and 5 up, with a
  // corner arc after each run. The radius may be at most half the shorter side, or the straight
  // runs turn negative and go backwards.
  return QStringLiteral("M%1 %2h%3%4%5 %5v%6%4%7 %5h%8%4%7 %7v%9%4%5 %7z")
      .arg(num(x + r), num(y), num(w - 2 * r), arc, num(r), num(h - 2 * r), num(-r), num(-(w - 2 * r)),
           num(-(h - 2 * r)));
}

// Built once and shared by the glyphs that sit on this disc, as is the smaller one below.
const QString& disc9() {
  static const QString path = circle(12, 12, 9);
  return path;
}
const QString& disc85() {
  static const QString path = circle(12, 12, 8.5);
  return path;
}

using G = KavroGlyph;

// Coordinates lie on a grid from 0 to 24 with y pointing down. Within a glyph the order of the
// shapes matters, since later ones are painted over earlier ones: `squareCheck` needs its filled
// box before the accent tick.
std::array<QList<GlyphShape>, kGlyphCount> buildShapes() {
  std::array<QList<GlyphShape>, kGlyphCount> s;
  // Stores by enum value, so the calls below may stand in any order. A glyph without a call keeps
  // an empty list and paints nothing.
  const auto set = [&s](G glyph, QList<GlyphShape> shapes) { s[size_t(glyph)] = std::move(shapes); };
  set(G::chevronBack, {shape("m15 18-6-6 6-6")});
  set(G::chevronForward, {shape("m9 18 6-6-6-6")});
  set(G::arrowUpEnd, {shape("M7 17 17 7M8 7h9v9")});
  set(G::arrowDownStart, {shape("M17 7 7 17M16 17H7V8")});
  set(G::undo, {shape("M4 10h11a5 5 0 0 1 0 10h-3"), shape("m8 6-4 4 4 4")});
  set(G::signOut, {shape("M10 4H6a2 2 0 0 0-2 2v12a2 2 0 0 0 2 2h4"), shape("m15 8 4 4-4 4M19 12H9")});
  set(G::backspace,
      {shape("M20 5H9L3 12l6 7h11a1 1 0 0 0 1-1V6a1 1 0 0 0-1-1z", kTint), shape("m12 9 6 6m0-6-6 6")});
  set(G::chevronUp, {shape("m18 15-6-6-6 6")});
  set(G::chevronDown, {shape("m6 9 6 6 6-6")});
  set(G::arrowUp, {shape("M12 19V5m-7 7 7-7 7 7")});
  set(G::arrowDown, {shape("M12 5v14m7-7-7 7-7-7")});
  set(G::move, {shape("M12 3v18M3 12h18"), shape("m8 7 4-4 4 4M8 17l4 4 4-4M7 8l-4 4 4 4M17 8l4 4-4 4")});
  set(G::close, {shape("M18 6 6 18M6 6l12 12")});
  set(G::check, {shape("m5 12.5 4.5 4.5L19 7.5")});
  set(G::plus, {shape("M12 5v14M5 12h14")});
  set(G::minus, {shape("M5 12h14")});
  set(G::search, {shape(circle(11, 11, 7), kTint), shape("m20 20-4-4")});
  set(G::more, {shape(circle(5, 12, 1.6), kFill | kTint), shape(circle(12, 12, 1.6), kFill | kTint),
                shape(circle(19, 12, 1.6), kFill | kTint)});
  set(G::refresh,
      {shape("M20 12a8 8 0 0 1-14.5 4.6M4 12a8 8 0 0 1 14.5-4.6"), shape("M4 20v-5h5M20 4v5h-5")});
  set(G::edit, {shape("M4 20h4L19 9l-4-4L4 16z", kTint), shape("m13 7 4 4")});
  set(G::trash, {shape("M4 7h16M10 7V4h4v3"), shape("m6 7 1 13h10l1-13z", kTint), shape("M10 11v5M14 11v5")});
  set(G::printer, {shape("M7 9V3h10v6"),
                   shape("M7 17H4a1 1 0 0 1-1-1v-6a1 1 0 0 1 1-1h16a1 1 0 0 1 1 1v6a1 1 0 0 1-1 1h-3"),
                   shape(rect(7, 14, 10, 7, 1), kTint)});
  set(G::camera, {shape("M4 8h3l2-3h6l2 3h3v11H4z", kTint), shape(circle(12, 13, 3.5))});
  set(G::scan,
      {shape(
           "M4 8V5a1 1 0 0 1 1-1h3M16 4h3a1 1 0 0 1 1 1v3M20 16v3a1 1 0 0 1-1 1h-3M8 20H5a1 1 0 0 1-1-1v-3"),
       shape("M4 12h16")});
  set(G::split, {shape(disc9(), kTint), shape("M12 3v18")});
  set(G::percent, {shape("M19 5 5 19"), shape(circle(7, 7, 2.5), kTint), shape(circle(17, 17, 2.5), kTint)});
  set(G::bag,
      {shape("M5 8h14l-1 12a1 1 0 0 1-1 1H7a1 1 0 0 1-1-1L5 8z", kTint), shape("M9 8V6a3 3 0 0 1 6 0v2")});
  set(G::grid, {shape(rect(3, 3, 18, 18, 4), kTint), shape(circle(9, 9, 1.8), kFill | kTint),
                shape(circle(16, 9, 1.8), kFill | kTint), shape(circle(9, 16, 1.8), kFill | kTint),
                shape(circle(16, 16, 1.8), kFill | kTint)});
  set(G::inbox, {shape("M4 4h16v10h-5l-1.5 3h-3L9 14H4z", kTint), shape("M4 14v6h16v-6")});
  set(G::wallet,
      {shape(rect(3, 6, 18, 14, 3), kTint), shape("M3 10h18"), shape(circle(16.5, 15, 1.5), kFill | kTint)});
  set(G::receipt, {shape("M6 3h12v18l-3-2-3 2-3-2-3 2z", kTint), shape("M9 8h6M9 12h6M9 16h3")});
  set(G::user, {shape(circle(12, 8, 4), kTint), shape("M4 21a8 8 0 0 1 16 0")});
  set(G::users, {shape(circle(9, 8, 3.5), kTint), shape("M2.5 20a6.5 6.5 0 0 1 13 0"),
                 shape(circle(17, 9, 2.5), kTint), shape("M21.5 19a5 5 0 0 0-5-5")});
  set(G::table, {shape(rect(3, 6, 18, 6, 2), kTint), shape("M6 12v7M18 12v7")});
  set(G::flame, {shape("M12 3c1 4 5 5 5 10a5 5 0 0 1-10 0c0-2 1-3 2-4 0 2 1 3 2 3 0-4 1-6 1-9z", kTint)});
  set(G::bike, {shape(circle(6, 16, 3.5), kTint), shape(circle(18, 16, 3.5), kTint),
                shape("M6 16 10 8h4l4 8M10 8l4 8M13 5h3")});
  set(G::bookmark, {shape("M6 4h12v16l-6-3-6 3z", kTint)});
  set(G::settings, {shape("M4 7h9M18 7h2M4 17h3M12 17h8"), shape(circle(15.5, 7, 2.5), kTint),
                    shape(circle(9.5, 17, 2.5), kTint)});
  set(G::globe, {shape(disc9(), kTint), shape("M3 12h18"), shape("M12 3c-3 3-3 15 0 18M12 3c3 3 3 15 0 18")});
  set(G::bell, {shape("M6 16V11a6 6 0 0 1 12 0v5l2 2H4z", kTint), shape("M10 21h4")});
  set(G::tag, {shape("M3 3h8l10 10-8 8L3 11z", kTint), shape(circle(8, 8, 1.5), kFill | kTint)});
  set(G::star, {shape("m12 3 2.7 5.6 6.1.9-4.4 4.3 1 6.1L12 17l-5.4 2.9 1-6.1L3.2 9.5l6.1-.9z", kTint)});
  set(G::sparkle,
      {shape("M12 3v4M12 17v4M3 12h4M17 12h4M6 6l2.5 2.5M15.5 15.5 18 18M6 18l2.5-2.5M15.5 8.5 18 6")});
  set(G::clock, {shape(disc9(), kTint), shape("M12 7v5l3.5 2")});
  set(G::calendar, {shape(rect(3, 5, 18, 16, 3), kTint), shape("M3 10h18M8 3v4M16 3v4")});
  set(G::list, {shape("M8 6h13M8 12h13M8 18h13"), shape(circle(4, 6, 1.2), kFill | kTint),
                shape(circle(4, 12, 1.2), kFill | kTint), shape(circle(4, 18, 1.2), kFill | kTint)});
  set(G::menu, {shape("M4 7h16M4 12h16M4 17h16")});
  set(G::note,
      {shape("M5 4h14a1 1 0 0 1 1 1v10a1 1 0 0 1-1 1h-8l-5 4v-4H5a1 1 0 0 1-1-1V5a1 1 0 0 1 1-1z", kTint)});
  set(G::phone,
      {shape("M5 3h4l2 5-2.5 1.5a11 11 0 0 0 6 6L16 13l5 2v4a2 2 0 0 1-2 2A16 16 0 0 1 3 5a2 2 0 0 1 2-2z",
             kTint)});
  set(G::lock, {shape(rect(4, 10, 16, 11, 3), kTint), shape("M8 10V7a4 4 0 0 1 8 0v3")});
  set(G::banknote, {shape(rect(2, 6, 20, 12, 2), kTint), shape(circle(12, 12, 2.5)),
                    shape(circle(6, 12, 1), kFill | kTint), shape(circle(18, 12, 1), kFill | kTint)});
  set(G::card, {shape(rect(3, 5, 18, 14, 3), kTint), shape("M3 10h18M7 15h4")});
  set(G::wifi, {shape("M2 9a15 15 0 0 1 20 0M5.5 12.5a10 10 0 0 1 13 0M9 16a5 5 0 0 1 6 0"),
                shape(circle(12, 19.5, 1.2), kFill | kTint)});
  set(G::wifiOff, {shape("M2 9a15 15 0 0 1 4-2.5M22 9a15 15 0 0 0-11-3M5.5 12.5a10 10 0 0 1 5-2.3M18.5 "
                         "12.5a10 10 0 0 0-2-1.4M9 16a5 5 0 0 1 6 0"),
                   shape(circle(12, 19.5, 1.2), kFill | kTint), shape("m3 3 18 18")});
  set(G::pause,
      {shape(rect(6.5, 5, 3.5, 14, 1), kFill | kTint), shape(rect(14, 5, 3.5, 14, 1), kFill | kTint)});
  set(G::chef,
      {shape("M7 14v5h10v-5"), shape("M7 14a4 4 0 1 1 1.5-7.7A4 4 0 0 1 16 6.5 4 4 0 1 1 17 14z", kTint)});
  set(G::half, {shape(disc85()), shape("M12 3.5a8.5 8.5 0 0 1 0 17z", kFill | kTint)});
  set(G::quarter, {shape(disc85()), shape("M12 3.5a8.5 8.5 0 0 1 8.5 8.5H12z", kFill | kTint)});
  set(G::hollow, {shape(disc85(), kDashed)});
  set(G::full, {shape(disc85(), kFill | kTint)});
  set(G::ring, {shape(disc85())});
  set(G::checkCircle, {shape(disc9(), kTint), shape("m8.5 12.5 2.5 2.5 5-5")});
  set(G::xCircle, {shape(disc9(), kTint), shape("m9 9 6 6m0-6-6 6")});
  set(G::alertCircle, {shape(disc9(), kTint), shape("M12 7v6"), shape(circle(12, 16.5, 1.2), kFill | kTint)});
  set(G::alertTriangle,
      {shape("M12 3 2 20h20L12 3z", kTint), shape("M12 10v4"), shape(circle(12, 17, 1.2), kFill | kTint)});
  set(G::squareCheck,
      {shape(rect(3, 3, 18, 18, 5), kFill | kTint), shape("m8 12.5 2.8 2.8L16.5 9", kAccent)});
  set(G::square, {shape(rect(3, 3, 18, 18, 5))});
  set(G::radio, {shape(disc9())});
  set(G::mark, {shape("M4 20V6l8 9 8-9v14")});
  return s;
}

// Indexed by enum value, so the entries must follow the order of the enum. The compiler rejects
// too many names, but a list that is too short compiles and leaves null pointers at its end.
constexpr const char* kNames[kGlyphCount] = {
    "chevronBack", "chevronForward", "arrowUpEnd",  "arrowDownStart", "undo",    "signOut",     "backspace",
    "chevronUp",   "chevronDown",    "arrowUp",     "arrowDown",      "move",    "close",       "check",
    "plus",        "minus",          "search",      "more",           "refresh", "edit",        "trash",
    "printer",     "camera",         "scan",        "split",          "percent", "bag",         "grid",
    "inbox",       "wallet",         "receipt",     "user",           "users",   "table",       "flame",
    "bike",        "bookmark",       "settings",    "globe",          "bell",    "tag",         "star",
    "sparkle",     "clock",          "calendar",    "list",           "menu",    "note",        "phone",
    "lock",        "banknote",       "card",        "wifi",           "wifiOff", "pause",       "chef",
    "half",        "quarter",        "hollow",      "full",           "ring",    "checkCircle", "xCircle",
    "alertCircle", "alertTriangle",  "squareCheck", "square",         "radio",   "mark",
};

}  // namespace

QString glyphName(KavroGlyph glyph) {
  return QString::fromLatin1(kNames[size_t(glyph)]);
}

// The table is built by the first call and lives until the program ends, so the returned reference
// stays valid. The glyph value is used as an index unchecked and must lie below `kGlyphCount`.
const QList<GlyphShape>& glyphShapes(KavroGlyph glyph) {
  static const std::array<QList<GlyphShape>, kGlyphCount> shapes = buildShapes();
  return shapes[size_t(glyph)];
}

QPainterPath dashedPath(const QPainterPath& path) {
  // Flattened at 64 times the grid so curves stay smooth at any icon size.
  return dashedPath(path, kDashLength, kDashGap, 64);
}

// Walks each contour by distance and copies out the stretches that carry a dash, as separate open
// pieces. `dash` and `gap` are in the units of `path`; `fineness` only sets how closely curves are
// followed.
QPainterPath dashedPath(const QPainterPath& path, qreal dash, qreal gap, qreal fineness) {
  QPainterPath dashes;
  // A positive dash and a gap of at least zero keep the step of the loop below above zero, so it
  // ends. `fineness` is divided by.
  if (dash <= 0 || gap < 0 || fineness <= 0) return dashes;
  const qreal fine = fineness;
  // Flattening happens in the enlarged space, where its tolerance is small against the shape.
  // Lengths and points are divided by `fine` again to return to path units.
  for (const QPolygonF& contour : path.toSubpathPolygons(QTransform::fromScale(fine, fine))) {
    if (contour.size() < 2) continue;
    std::vector<qreal> at(size_t(contour.size()), 0);  // distance along the contour of each point
    for (qsizetype i = 1; i < contour.size(); ++i)
      at[size_t(i)] = at[size_t(i - 1)] + QLineF(contour[i - 1], contour[i]).length() / fine;
    const qreal length = at.back();
    // Finds the point at distance `d`. With distances {0, 3, 7} and d = 5, the first entry not
    // below 5 is index 2, the span is 4 and f is 0.5: halfway between points 1 and 2.
    const auto pointAt = [&](qreal d) {
      const auto it = std::lower_bound(at.begin(), at.end(), d);
      // At least 1, because d = 0 finds the first point, which has no predecessor; at most the
      // last index, should the search run off the end.
      const qsizetype i = std::clamp<qsizetype>(it - at.begin(), 1, contour.size() - 1);
      const qreal span = at[size_t(i)] - at[size_t(i - 1)];
      // Repeated points make a segment of no length; the test avoids dividing by zero.
      const qreal f = span > 0 ? (d - at[size_t(i - 1)]) / span : 0;
      return (contour[i - 1] + (contour[i] - contour[i - 1]) * f) / fine;
    };
    // The pattern starts anew on every contour, and a contour of zero length gets no dash.
    for (qreal d = 0; d < length; d += dash + gap) {
      // The last dash is cut at the end of the contour. A circle of radius 8.5 is about 53.4 long,
      // so its eighth dash starts at 52.5 and is only about 0.9 long.
      const qreal end = std::min(d + dash, length);
      dashes.moveTo(pointAt(d));
      // Corner points inside the dash are kept so it bends with the contour. The comparisons are
      // strict because both ends are added by `pointAt`.
      for (qsizetype i = 0; i < contour.size(); ++i)
        if (at[size_t(i)] > d && at[size_t(i)] < end) dashes.lineTo(contour[i] / fine);
      dashes.lineTo(pointAt(end));
    }
  }
  return dashes;
}

// Fits the 24-unit grid into the largest square centred in `area`. `accent` colours only the
// shapes marked for it, and `duotone` switches the tinted interiors on.
void paintGlyphShapes(QPainter& painter, const QRectF& area, const QList<GlyphShape>& shapes,
                      const QColor& color, const QColor& accent, bool duotone, bool mirror) {
  const qreal side = std::min(area.width(), area.height());
  if (side <= 0) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(area.center());
  // Applied to a point in reverse order: the grid centre moves to the origin, is scaled, then
  // moves to the centre of the area. In a 48 by 24 area at the origin, grid point (0, 0) lands on
  // (12, 0), or mirrored on (36, 0). The negative x scale flips about the centre, so the icon
  // stays in place.
  painter.scale(mirror ? -side / 24 : side / 24, side / 24);
  painter.translate(-12, -12);

  // The width is in grid units and scales with the icon: 2.5 pixels at size 24, 5 at size 48.
  QPen stroke(color, kStrokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  QColor tint = color;
  // Replaces the alpha of the colour instead of multiplying it, so a translucent colour gets the
  // same tint strength as an opaque one.
  tint.setAlphaF(float(kTintOpacity));
  // All tints go down before any stroke; otherwise the tint of a later shape would cover the
  // outline of an earlier one. Filled shapes are left out, as they get the full colour below.
  if (duotone) {
    for (const GlyphShape& s : shapes)
      if (s.tint && !s.fill) painter.fillPath(parseSvgPath(s.path), tint);
  }
  for (const GlyphShape& s : shapes) {
    const QPainterPath path = parseSvgPath(s.path);
    // The first match decides: a filled shape gets no outline, and a dashed one ignores its accent
    // flag.
    if (s.fill) {
      painter.fillPath(path, color);
    } else if (s.dashed) {
      // The path is still in grid units here, so the dashes grow with the icon.
      painter.strokePath(dashedPath(path), stroke);
    } else if (s.accent) {
      // A copy, so the shapes after this one keep the normal colour.
      QPen accentStroke = stroke;
      accentStroke.setColor(accent);
      painter.strokePath(path, accentStroke);
    } else {
      painter.strokePath(path, stroke);
    }
  }
  painter.restore();
}

// `widget` supplies palette, direction and theme colours and must not be null. Without a `color`
// the ink is the palette's window text colour.
void paintGlyphFor(const QWidget* widget, QPainter& painter, const QRectF& area, KavroGlyph glyph,
                   const std::optional<QColor>& color, bool duotone) {
  const QColor ink = color.value_or(widget->palette().color(QPalette::WindowText));
  // Both must hold: a glyph that is not marked as mirrored looks the same in either direction.
  const bool mirror = isMirrored(glyph) && widget->layoutDirection() == Qt::RightToLeft;
  try {
    // The surface colour serves as the accent, so the tick on a filled box looks cut out of it.
    paintGlyphShapes(painter, area, glyphShapes(glyph), ink, KavroColors::of(widget).surface, duotone,
                     mirror);
  } catch (const SvgPathError& error) {
    // The glyph data is fixed and tested; this only fires on a broken build, and must not escape a paint.
    qCWarning(lcGlyphs) << error.what();
  }
}

KavroGlyphIcon::KavroGlyphIcon(KavroGlyph glyph, qreal size, QWidget* parent)
    : QWidget(parent), glyph_(glyph), size_(size) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(sizeHint());
}

void KavroGlyphIcon::setGlyph(KavroGlyph glyph) {
  if (glyph == glyph_) return;
  glyph_ = glyph;
  update();
}

// The explicit repaint matters for fractional sizes: going from 18.2 to 18.6 leaves the widget 19
// pixels wide, so no resize would trigger one.
void KavroGlyphIcon::setIconSize(qreal size) {
  if (size == size_) return;
  size_ = size;
  setFixedSize(sizeHint());
  update();
}

// No value returns to the palette colour. While a role is set the colour is only stored, since the
// role wins.
void KavroGlyphIcon::setColor(std::optional<QColor> color) {
  if (color == color_) return;
  color_ = color;
  update();
}

// Keeps which theme colour to use, not its value, so each paint reads the current theme. Null
// hands the choice back to `color_`.
void KavroGlyphIcon::setColorRole(QColor KavroColors::*role) {
  if (role == role_) return;
  role_ = role;
  update();
}

void KavroGlyphIcon::setDuotone(bool duotone) {
  if (duotone == duotone_) return;
  duotone_ = duotone;
  update();
}

void KavroGlyphIcon::setSemanticLabel(const QString& label) {
  setAccessibleName(label);
}

// Rounded up so a fractional icon is not clipped: 18.5 needs 19 pixels.
QSize KavroGlyphIcon::sizeHint() const {
  const int edge = int(std::ceil(size_));
  return QSize(edge, edge);
}

void KavroGlyphIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const std::optional<QColor> color = role_ ? std::optional(KavroColors::of(this).*role_) : color_;
  // Draws at the exact size from the top-left corner, not over the rounded-up widget, so a
  // fractional size keeps its true scale.
  paintGlyphFor(this, painter, QRectF(0, 0, size_, size_), glyph_, color, duotone_);
}

}  // namespace kavro
