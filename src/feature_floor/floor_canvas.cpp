/*
 * Turns one section's tables into scaled boxes and shows them through a single glyph canvas that
 * moves between a pan-zoom view, a scroll area and this widget itself. New inputs, a changed
 * height mode and a resize lead to rebuild(), which computes the layout, fills the glyphs and then
 * calls place() to pick the presentation and set the geometry. Changes of the view transform come
 * back through onTransformChanged(), which calls place() only when the view leaves its fit or
 * returns to it. The layout functions at the top keep no state, so heightForWidth() can try a
 * width without touching the current layout.
 */
#include "feature_floor/floor_canvas.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

#include <algorithm>
#include <cmath>
#include <limits>

#include "design_system/button.h"
#include "design_system/format.h"
#include "feature_floor/table_glyph_canvas.h"
#include "toolkit/direction.h"
#include "toolkit/pan_zoom.h"

namespace kavro::floor {

// Selection, move role and tap handler are left unset here; rebuild() fills them in afterwards.
TableGlyphInputs glyphInputsFor(const FloorTableStateView& table, const std::optional<TicketView>& ticket, qreal scale,
                                const PluralText& seatsWord, const TableStatusWords& words, WallTime now) {
  TableGlyphInputs in{table, ticket};
  in.scale = scale;
  in.seatsText = seatsWord.counted(table.seats());
  in.locale = words.locale;
  in.now = now;
  in.statusWord = words.wordFor(table, ticket, now);
  // The name decides whether there is a booking text: a blank name gives none even with a time.
  // "Ana " with a time shown as 19:30 gives "Ana · 19:30", and without a time or a time formatter
  // just "Ana".
  if (table.bookingName()) {
    const QString name = table.bookingName()->trimmed();
    if (!name.isEmpty()) {
      QString text = name;
      if (table.bookingTime() && words.time)
        text += QStringLiteral(" · ") + KavroFormat::ltr(words.time(*table.bookingTime()));
      in.bookingText = text;
    }
  }
  return in;
}

}  // namespace kavro::floor

// --- layout ------------------------------------------------------------------------------------------

namespace kavro::floor {

namespace {

constexpr double kSpreadMargin = 16;
constexpr double kSpreadStep = 120;
constexpr double kBoundsMargin = 22;
constexpr double kFitLimit = 1.6;
constexpr double kSmallestEdgePixels = 44;
constexpr qreal kFrameRadius = 16;
constexpr qreal kFitInset = 12;
// Serves fitting() and the pan-zoom limits alike; if the two differed, the fitted view could lie
// below the smallest zoom allowed.
constexpr qreal kMinPlanZoom = 0.5;

// Positions are compared after rounding, so tables at x 9.6 and 10.4 share a column key (10),
// while 10.4 and 10.6 do not.
QString positionKey(const FloorTableStateView& t) {
  return QStringLiteral("%1:%2").arg(qint64(std::round(t.x()))).arg(qint64(std::round(t.y())));
}

}  // namespace

// Counts the tables per position, finds the first free row under those with a position of their
// own, then places them. Each table of a shared position is moved, the first one included. The
// input order is kept and one entry comes out per table.
QList<PlacedTable> spreadTables(const QList<FloorTableStateView>& tables, double sectionWidth, double) {
  QHash<QString, int> perKey;
  for (const FloorTableStateView& t : tables) ++perKey[positionKey(t)];
  double startRow = kSpreadMargin;
  for (const FloorTableStateView& t : tables)
    if (perKey.value(positionKey(t)) == 1) startRow = std::max(startRow, t.y() + t.height() + kSpreadMargin);
  // At least one column, since the column count divides below. A section 1000 wide gives floor(984
  // / 120) = 8 columns, so the ninth spread table starts the second row at x 16, 120 lower.
  const int columns = std::max(1, int(std::floor((sectionWidth - kSpreadMargin) / kSpreadStep)));
  QList<PlacedTable> placed;
  placed.reserve(tables.size());
  int spread = 0;
  for (const FloorTableStateView& t : tables) {
    if (perKey.value(positionKey(t)) == 1) {
      placed.append({t, t.x(), t.y()});
      continue;
    }
    const int column = spread % columns;
    const int row = spread / columns;
    ++spread;
    placed.append({t, column * kSpreadStep + kSpreadMargin, row * kSpreadStep + startRow});
  }
  return placed;
}

// Each table counts as the circle around its centre through its corners, which holds it at
// whatever angle it is turned. A 60 by 80 table at the origin has centre (30, 40) and radius 50,
// so it spans -20 to 80 across; with the margins the plan starts at -42 and is 144 wide. Without
// tables the default bounds apply.
PlanBounds floorBounds(const QList<PlacedTable>& placed) {
  if (placed.isEmpty()) return {};
  double minX = std::numeric_limits<double>::infinity(), minY = minX;
  double maxX = -minX, maxY = -minX;
  for (const PlacedTable& p : placed) {
    const double w = p.table.width();
    const double h = p.table.height();
    const double cx = p.x + w / 2;
    const double cy = p.y + h / 2;
    const double r = std::sqrt(w * w + h * h) / 2;
    minX = std::min(minX, cx - r);
    minY = std::min(minY, cy - r);
    maxX = std::max(maxX, cx + r);
    maxY = std::max(maxY, cy + r);
  }
  return {minX - kBoundsMargin, minY - kBoundsMargin, std::max(1.0, maxX - minX + 2 * kBoundsMargin),
          std::max(1.0, maxY - minY + 2 * kBoundsMargin)};
}

// Zero and negative edges are skipped, so the result is positive and floorScale() can divide by
// it.
double smallestTableEdge(const QList<PlacedTable>& placed) {
  std::optional<double> smallest;
  for (const PlacedTable& p : placed) {
    const double edge = std::min(p.table.width(), p.table.height());
    if (edge > 0 && (!smallest || edge < *smallest)) smallest = edge;
  }
  return smallest.value_or(80);
}

double floorScale(const PlanBounds& plan, double availableWidth, std::optional<double> availableHeight,
                  double smallestEdge) {
  // Written as a negated test so that a NaN width also ends here.
  if (!(plan.width > 0 && availableWidth > 0)) return 1;
  double fit = availableWidth / plan.width;
  if (availableHeight && *availableHeight > 0 && plan.height > 0) fit = std::min(fit, *availableHeight / plan.height);
  // The order of the limits matters: the readable table size overrides the fit, and the upper
  // limit overrides both. A plan 1000 wide in a room of 400 fits at 0.4, but a smallest edge of 80
  // asks for 44 / 80 = 0.55, so the plan is drawn 550 wide and no longer fits the room.
  return std::min(std::max(std::min(fit, kFitLimit), kSmallestEdgePixels / smallestEdge), kMaxFloorScale);
}

// The boxes are the unturned tables, in the same order as the placed ones; rebuild() pairs them by
// index and hands the rotation over separately.
FloorLayout layoutFloor(const QList<FloorTableStateView>& tables, std::optional<QSizeF> sectionSize,
                        double availableWidth, std::optional<double> availableHeight) {
  FloorLayout l;
  const QSizeF section = sectionSize.value_or(QSizeF(1000, 700));
  l.placed = spreadTables(tables, section.width(), section.height());
  l.bounds = floorBounds(l.placed);
  l.scale = floorScale(l.bounds, availableWidth, availableHeight, smallestTableEdge(l.placed));
  const double contentW = l.bounds.width * l.scale;
  const double contentH = l.bounds.height * l.scale;
  const double w = std::max(0.0, availableWidth);
  // Centres a plan smaller than the room. A larger one starts at 0, because a negative offset
  // would push its left or top edge out of the drawing area.
  l.offset = QPointF(std::max(0.0, (w - contentW) / 2),
                     availableHeight ? std::max(0.0, (*availableHeight - contentH) / 2) : 0.0);
  l.area = QSizeF(std::max(w, contentW), availableHeight ? std::max(*availableHeight, contentH) : contentH);
  for (const PlacedTable& p : l.placed)
    l.boxes.append(QRectF(l.offset.x() + (p.x - l.bounds.left) * l.scale, l.offset.y() + (p.y - l.bounds.top) * l.scale,
                          p.table.width() * l.scale, p.table.height() * l.scale));
  return l;
}

TableMoveRole roleOf(const FloorTableStateView& table, const std::optional<TableId>& moveFromId, bool tappable) {
  // Outside a move a table that cannot be tapped also counts as refused.
  if (!moveFromId) return tappable ? TableMoveRole::none : TableMoveRole::refused;
  if (table.id() == *moveFromId) return TableMoveRole::source;
  return tappable ? TableMoveRole::target : TableMoveRole::refused;
}

QList<QPointF> gridDots(QSizeF area, double spacing) {
  QList<QPointF> dots;
  // Besides keeping the dots from crowding, this ends the call for a spacing of zero, with which
  // the loops below would never advance. With the grid step of 50 it takes effect under a scale of
  // 0.16.
  if (spacing < 8) return dots;
  for (double x = spacing; x < area.width(); x += spacing)
    for (double y = spacing; y < area.height(); y += spacing) dots.append(QPointF(x, y));
  return dots;
}

// --- the widget --------------------------------------------------------------------------------------

// The rounded frame over the plan: the corners outside it in the page's colour and the border line.
class FloorCanvas::Frame : public QWidget {
 public:
  // The frame lies on top of the plan, so it must let the mouse through or it would take the taps
  // and drags near the edge.
  explicit Frame(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

 protected:
  // The frame paints its edge and rounded corners only: held to them, it lies over the plan's edge
  // alone, so a table that breathes inside repaints the plan without the frame and the page.
  void resizeEvent(QResizeEvent*) override {
    // The mask is a ring two pixels wide plus a square of 16 + 2 = 18 pixels at each corner,
    // enough for the curve and its smoothed edge.
    const int corner = int(std::ceil(kFrameRadius)) + 2;
    QRegion ring = QRegion(rect()) - QRegion(rect().adjusted(2, 2, -2, -2));
    // QRect::right() and bottom() are the last pixel inside, hence the + 1: at a width of 100 the
    // right squares start at 99 - 18 + 1 = 82 and end flush with the edge.
    for (const QPoint& at : {rect().topLeft(), QPoint(rect().right() - corner + 1, 0),
                             QPoint(0, rect().bottom() - corner + 1),
                             QPoint(rect().right() - corner + 1, rect().bottom() - corner + 1)})
      ring += QRect(at, QSize(corner, corner));
    setMask(ring);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const KavroColors& c = KavroColors::of(this);
    // Half a pixel inwards, so the one-pixel line falls on whole pixels instead of being cut at
    // the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outside;
    outside.addRect(rect());
    QPainterPath inside;
    inside.addRoundedRect(r, kFrameRadius, kFrameRadius);
    p.fillPath(outside.subtracted(inside), c.canvas);
    p.setPen(QPen(c.line, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, kFrameRadius, kFrameRadius);
  }
};

FloorCanvas::FloorCanvas(QWidget* parent) : QWidget(parent) {
  controller_ = new TransformController(this);
  // Starts as a direct child of this widget, which matches the initial plain presentation: place()
  // has no host to change until it picks another one.
  glyphs_ = new TableGlyphCanvas(this);
  glyphs_->setUnderlay([this](QPainter& p, const QRectF& exposed) { paintGrid(p, exposed); });
  panZoom_ = new PanZoomView(this);
  panZoom_->setOnTransform([this](const QTransform& t) { glyphs_->setViewTransform(t); });
  panZoom_->hide();
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The glyph canvas keeps the size place() gives it; a resizable one would be fitted to the
  // viewport.
  scroll_->setWidgetResizable(false);
  scroll_->hide();
  frame_ = new Frame(this);
  fitButton_ = new KavroButton(QString(), [this] { fit(); }, KavroButtonVariant::secondary, KavroButtonSize::compact, this);
  fitButton_->setObjectName(QStringLiteral("floor.fit_room"));
  fitButton_->setGlyph(KavroGlyph::scan);
  fitButton_->hide();
  connect(controller_, &TransformController::changed, this, [this] { onTransformChanged(); });
}

FloorCanvas::~FloorCanvas() = default;

TransformController& FloorCanvas::transform() const {
  return *controller_;
}

void FloorCanvas::setInputs(FloorCanvasInputs inputs) {
  inputs_ = std::move(inputs);
  rebuild();
}

void FloorCanvas::setHeightBounded(bool bounded) {
  if (bounded == bounded_) return;
  bounded_ = bounded;
  // The size hint and hasHeightForWidth() depend on this flag, so the parent layout has to ask
  // again.
  updateGeometry();
  rebuild();
}

void FloorCanvas::fit() {
  // Set directly as well, so that the plan counts as fitted whether or not the new value is
  // reported as a change.
  fitted_ = true;
  controller_->setValue(fitting());
}

// The identity outside the pan-zoom presentation and for a plan that fits within half a pixel.
// Otherwise a 550 by 300 plan in a 400 by 300 canvas gets a zoom of 400 / 550, about 0.73, and is
// moved down about 41 pixels to sit in the middle.
QTransform FloorCanvas::fitting() const {
  const QSizeF area = layout_.area;
  if (presentation_ != Presentation::panZoom || area.isEmpty() ||
      (area.width() <= width() + 0.5 && area.height() <= height() + 0.5))
    return {};
  // A plan of small tables is laid out larger than the canvas, so that each table can be tapped once
  // zoomed in; at its fit it is zoomed out (never under the smallest zoom) so that every table shows.
  const qreal zoom = std::clamp(std::min(width() / area.width(), height() / area.height()), kMinPlanZoom, 1.0);
  // Points are scaled first and then moved, so the translation is in canvas pixels.
  return QTransform::fromTranslate((width() - area.width() * zoom) / 2, (height() - area.height() * zoom) / 2)
      .scale(zoom, zoom);
}

void FloorCanvas::onTransformChanged() {
  const bool zoomed = controller_->value() != fitting();
  fitted_ = !zoomed;
  // Panning and zooming away from the fit change nothing that place() decides; only crossing the
  // fit shows or hides the button.
  if (zoomed == zoomed_) return;
  zoomed_ = zoomed;
  place();
}

int FloorCanvas::heightForWidth(int width) const {
  const std::optional<QSizeF> section =
      inputs_.section ? std::optional(QSizeF(inputs_.section->width(), inputs_.section->height())) : std::nullopt;
  // Without a height the scale follows the width alone. The height is rounded up so that the last
  // part of a pixel is not cut off.
  return int(std::ceil(layoutFloor(inputs_.tables, section, width, std::nullopt).area.height()));
}

QSize FloorCanvas::sizeHint() const {
  return QSize(400, bounded_ ? 300 : heightForWidth(400));
}

void FloorCanvas::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  rebuild();
}

void FloorCanvas::changeEvent(QEvent* event) {
  // The layout itself does not depend on the direction; only the fit button changes sides, so
  // placing is enough.
  if (event->type() == QEvent::LayoutDirectionChange) place();
  QWidget::changeEvent(event);
}

void FloorCanvas::rebuild() {
  const std::optional<QSizeF> section =
      inputs_.section ? std::optional(QSizeF(inputs_.section->width(), inputs_.section->height())) : std::nullopt;
  layout_ = layoutFloor(inputs_.tables, section, width(), bounded_ ? std::optional<double>(height()) : std::nullopt);
  // One time and one live-ticket map for the whole build.
  const WallTime now = clock().wallNow();
  const QHash<TableId, TicketView> live = liveTicketsByTable(inputs_.tickets);
  QList<TableGlyphCanvas::Placed> glyphs;
  glyphs.reserve(layout_.placed.size());
  for (qsizetype i = 0; i < layout_.placed.size(); ++i) {
    const FloorTableStateView& table = layout_.placed[i].table;
    const auto it = live.constFind(table.id());
    const std::optional<TicketView> ticket = it == live.constEnd() ? std::nullopt : std::optional(*it);
    const bool tappable = !inputs_.canTap || inputs_.canTap(table);
    TableGlyphCanvas::Placed p{glyphInputsFor(table, ticket, layout_.scale, inputs_.seatsWord, inputs_.words, now)};
    p.box = layout_.boxes[i];
    p.rotation = table.rotation();
    p.inputs.selected = inputs_.selectedId && *inputs_.selectedId == table.id();
    p.inputs.moveRole = roleOf(table, inputs_.moveFromId, tappable);
    // The handlers hold their own copies of the callback and the table, so they do not depend on
    // inputs_ staying as it is. A table without a matching callback gets no handler.
    if (tappable && inputs_.onTap)
      p.inputs.onTap = [tap = inputs_.onTap, table] { tap(table); };
    else if (!tappable && inputs_.onBlockedTap)
      p.inputs.onTap = [tap = inputs_.onBlockedTap, table] { tap(table); };
    glyphs.append(std::move(p));
  }
  glyphs_->setGlyphs(std::move(glyphs));
  glyphs_->update();
  // Has to come before the fit check below, because fitting() reads the presentation that is
  // chosen here.
  place();
  // A plan the person has not moved stays at its fit as its tables and room change.
  if (fitted_ && controller_->value() != fitting()) controller_->setValue(fitting());
}

void FloorCanvas::place() {
  const QRect full = rect();
  Presentation next;
  // The order is the priority: bounded interactive plans pan and zoom even when wider than the
  // room, other wide plans scroll, and what remains is plain or, when interactive, uses the
  // default pan-zoom. Half a pixel of excess width is put down to rounding.
  if (inputs_.interactive && bounded_)
    next = Presentation::panZoom;
  else if (layout_.area.width() > width() + 0.5)
    next = Presentation::scroll;
  else if (!inputs_.interactive)
    next = Presentation::plain;
  else
    next = Presentation::panZoomDefault;
  const bool panning = next == Presentation::panZoom || next == Presentation::panZoomDefault;
  if (next != presentation_) {
    presentation_ = next;
    // A scroll area owns its widget; taking it out hands the glyph canvas back before one of the
    // branches below gives it a new host.
    if (scroll_->widget() == glyphs_) scroll_->takeWidget();
    panZoom_->setContent(nullptr);
    if (panning) {
      // Only the bounded presentation drives the transform that fit() and zoomed() work with; the
      // default one runs without this controller.
      panZoom_->setController(next == Presentation::panZoom ? controller_ : nullptr);
      panZoom_->setContent(glyphs_);
    } else if (next == Presentation::scroll) {
      // Clears the zoom a former pan-zoom presentation may have left; scrolling and plain showing
      // draw the plan as laid out.
      glyphs_->setViewTransform(QTransform());
      scroll_->setWidget(glyphs_);
    } else {
      glyphs_->setParent(this);
      glyphs_->setViewTransform(QTransform());
    }
    // Qt hides a widget when its parent changes, so it has to be shown again.
    glyphs_->show();
  }
  panZoom_->setVisible(panning);
  scroll_->setVisible(next == Presentation::scroll);
  // Done on each call, since the room or the plan can change while the presentation stays the
  // same.
  if (panning) {
    panZoom_->setGeometry(full);
    panZoom_->setContentSize(layout_.area);
    panZoom_->setLimits(next == Presentation::panZoom ? PanZoomLimits{kMinPlanZoom, 2.5, 80} : PanZoomLimits{});
  } else if (next == Presentation::scroll) {
    scroll_->setGeometry(full);
    glyphs_->resize(layout_.area.toSize());
  } else {
    glyphs_->setGeometry(QRect(QPoint(0, 0), layout_.area.toSize()));
  }
  const bool showFit = next == Presentation::panZoom && zoomed_ && inputs_.fitLabel;
  fitButton_->setVisible(showFit);
  if (showFit) {
    // The label goes first because the size hint below depends on it.
    fitButton_->setLabel(*inputs_.fitLabel);
    const QSize size = fitButton_->sizeHint();
    // Worked out for the bottom right corner of a left-to-right layout, then mirrored for the
    // actual direction.
    const QRectF ltr(width() - kFitInset - size.width(), height() - kFitInset - size.height(), size.width(), size.height());
    fitButton_->setGeometry(mirrorRect(this, ltr).toRect());
    fitButton_->raise();
  }
  frame_->setGeometry(full);
  frame_->raise();
  // The frame has just been raised over everything, so the button goes above it again.
  if (showFit) fitButton_->raise();
}

// The dots are recorded once and replayed on later paints, so panning, zooming and table changes
// do not compute them again while the key stays the same. The spacing follows the layout scale: at
// 0.55 the dots are 27.5 apart.
void FloorCanvas::paintGrid(QPainter& p, const QRectF& exposed) {
  const KavroColors& c = KavroColors::of(this);
  const GridKey key{kGridStep * layout_.scale, withOpacity(c.line, 0.5), layout_.area};
  p.fillRect(exposed, c.surfaceSunken);
  if (!gridKey_ || !(*gridKey_ == key)) {
    gridKey_ = key;
    ++gridRecorded_;
    grid_ = QPicture();
    // This painter ends with the block; a picture must be finished before it can be played below.
    QPainter g(&grid_);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(key.color);
    for (const QPointF& dot : gridDots(key.area, key.spacing)) g.drawEllipse(dot, 1.1, 1.1);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::NoBrush);
  p.drawPicture(0, 0, grid_);
}

}  // namespace kavro::floor
