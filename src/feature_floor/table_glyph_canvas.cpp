/*
 * Draws many tables on one widget and keeps one item per table, matched by id each time a new list
 * arrives. An item holds the table's painter, its placement and two optional animations: a pulse
 * while the table is ready, and an ease between old and new fill and opacity. Both end in a
 * repaint of that item's rectangle, and painting reads the eased values afresh. Painting,
 * hit-testing and accessibility geometry share one transform, so they agree on where a table lies.
 * Accessibility nodes hold only an id and look the item up on each call.
 */
#include "feature_floor/table_glyph_canvas.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include <cmath>

#include "design_system/control_row.h"
#include "design_system/touch.h"
#include "design_system/tokens/motion.h"
#include "toolkit/animation_controller.h"
#include "toolkit/media.h"

namespace kavro::floor {

namespace {
constexpr qreal kRefusedOpacity = 0.32;
}

struct TableGlyphCanvas::Item {
  Item(QString id, TableGlyphInputs inputs) : id(std::move(id)), inputs(std::move(inputs)) {}
  QString id;
  TableGlyphInputs inputs;
  QRectF box;
  qreal rotation = 0;
  TableGlyphPainter painter;
  AnimationController* pulse = nullptr;
  // The body's fill and the glyph's opacity ease to new values over one standard transition.
  AnimationController* ease = nullptr;
  QColor fromFill, toFill;
  qreal fromOpacity = 1, toOpacity = 1;
  quint64 paints = 0;
  QAccessible::Id node = 0;

  // Progress of the fill and opacity transition. An item that has never changed has no controller
  // and counts as finished, so it shows its target values.
  double easeT() const {
    static const Curve curve = Curve::cubic(MotionSpec::easeOut);
    return ease ? curve(ease->value()) : 1.0;
  }
  QColor fill() const { return lerpColor(fromFill, toFill, easeT()); }
  // Halfway along the curve, a fade from 1 to 0.32 gives 1 + (0.32 - 1) * 0.5 = 0.66.
  qreal opacity() const { return fromOpacity + (toOpacity - fromOpacity) * easeT(); }
  // The controller counts breaths, so the fraction is the position within the current one: 2.25 is
  // a quarter into the third breath and gives 0.25.
  double pulseValue() const {
    if (!pulse) return 0;
    const double v = pulse->value();
    return v - std::floor(v);
  }
};

// --- assistive technology ----------------------------------------------------------------------------

class TableNodeAccessible : public QAccessibleInterface {
 public:
  // A node can outlive its table, and even the canvas, while Qt holds it. It therefore keeps a
  // guarded pointer and an id, never an item pointer, and every answer must cope with either being
  // gone.
  TableNodeAccessible(TableGlyphCanvas* canvas, QString id) : canvas_(canvas), id_(std::move(id)) {}

  bool isValid() const override { return canvas_ && canvas_->find(id_); }
  // There is no QObject per table, so Qt cannot find or drop the node through one. The canvas
  // registers it by hand and deletes it by its id.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return canvas_ ? canvas_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return canvas_ ? accessibleInterfaceOf(canvas_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name && canvas_ ? canvas_->semanticLabelOf(id_) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!canvas_) return {};
    // The rectangle comes in widget coordinates, overhang included. Only its corner needs mapping
    // to the screen, as the size stays the same.
    const QRect r = canvas_->screenRectOf(id_);
    return QRect(canvas_->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::Role role() const override {
    const TableGlyphCanvas::Item* item = canvas_ ? canvas_->find(id_) : nullptr;
    return item && item->inputs.onTap ? QAccessible::Button : QAccessible::StaticText;
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    const TableGlyphCanvas::Item* item = canvas_ ? canvas_->find(id_) : nullptr;
    if (!item) {
      s.invalid = true;
      return s;
    }
    // A table without a tap handler is static text and gets neither flag. With a handler it is a
    // button, disabled and not focusable while its move role is refused.
    if (item->inputs.onTap) {
      const bool enabled = item->inputs.moveRole != TableMoveRole::refused;
      s.disabled = !enabled;
      s.focusable = enabled;
    }
    s.selectable = true;
    s.selected = item->inputs.selected;
    return s;
  }

 private:
  QPointer<TableGlyphCanvas> canvas_;
  QString id_;
};

// Presents the canvas as a group whose children follow the item order, which is also the drawing
// order.
class TableGlyphCanvasAccessible : public QAccessibleWidget {
 public:
  explicit TableGlyphCanvasAccessible(TableGlyphCanvas* canvas) : QAccessibleWidget(canvas, QAccessible::Grouping) {}
  TableGlyphCanvas* canvas() const { return static_cast<TableGlyphCanvas*>(widget()); }
  int childCount() const override { return canvas()->glyphCount(); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    TableGlyphCanvas::Item& item = *canvas()->items_[size_t(index)];
    // Nodes are made on first request and their id kept on the item, so a table that stays across
    // updates keeps the same node and assistive technology does not lose its place.
    if (!item.node) item.node = QAccessible::registerAccessibleInterface(new TableNodeAccessible(canvas(), item.id));
    return QAccessible::accessibleInterface(item.node);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (int i = 0; i < childCount(); ++i) {
      // A table whose node was never asked for has id 0 and cannot match, so searching creates no
      // nodes.
      const QAccessible::Id node = canvas()->items_[size_t(i)]->node;
      if (node && QAccessible::accessibleInterface(node) == child) return i;
    }
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    // Qt passes screen coordinates here, while the hit test works in widget coordinates.
    const std::optional<QString> id = canvas()->glyphAt(canvas()->mapFromGlobal(QPoint(x, y)));
    if (!id) return nullptr;
    for (int i = 0; i < childCount(); ++i)
      if (canvas()->items_[size_t(i)]->id == *id) return child(i);
    return nullptr;
  }
};

namespace {

QAccessibleInterface* canvasFactory(const QString&, QObject* object) {
  // Returning null for other classes lets Qt go on to its other factories.
  if (auto* canvas = qobject_cast<TableGlyphCanvas*>(object)) return new TableGlyphCanvasAccessible(canvas);
  return nullptr;
}

void installCanvasFactory() {
  // The static local makes the installation happen once per process, however many canvases are
  // built.
  static const bool installed = [] {
    QAccessible::installFactory(canvasFactory);
    return true;
  }();
  Q_UNUSED(installed);
}

}  // namespace

// --- the canvas --------------------------------------------------------------------------------------

TableGlyphCanvas::TableGlyphCanvas(QWidget* parent) : QWidget(parent) {
  installCanvasFactory();
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  connect(&MediaSignals::instance(), &MediaSignals::changed, this, [this] { syncAllPulses(); });
}

TableGlyphCanvas::~TableGlyphCanvas() {
  // Qt's accessibility registry owns the nodes, so destroying the items alone would leave them
  // registered.
  for (const auto& item : items_)
    if (item->node) QAccessible::deleteAccessibleInterface(item->node);
}

TableGlyphCanvas::Item* TableGlyphCanvas::find(const QString& id) const {
  for (const auto& item : items_)
    if (item->id == id) return item.get();
  return nullptr;
}

// Rebuilds the item list in the order given, moving over items whose id is already known and
// making the rest. Whatever is left in the old list has gone from the floor and is torn down at
// the end.
void TableGlyphCanvas::setGlyphs(QList<Placed> glyphs) {
  const KavroColors& colors = KavroColors::of(this);
  std::vector<std::unique_ptr<Item>> next;
  next.reserve(size_t(glyphs.size()));
  for (Placed& placed : glyphs) {
    const QString id = placed.inputs.table.id().wire();  // the node's key and name
    std::unique_ptr<Item> item;
    // Matched items are moved out and leave a null slot, which this search and the cleanup below
    // must skip.
    for (auto& old : items_)
      if (old && old->id == id) {
        item = std::move(old);
        break;
      }
    const bool fresh = !item;
    if (fresh) {
      item = std::make_unique<Item>(id, placed.inputs);
    } else {
      // Invalidates the old place before box, rotation and painter change. Otherwise a moved table
      // would leave its former image behind.
      repaintItem(*item);
    }
    // Readiness and the values now on screen must be read before the painter and the transition
    // ends are overwritten below.
    const bool wasReady = !fresh && item->painter.state() == TableGlyphState::ready;
    const QColor shownFill = fresh ? QColor() : item->fill();
    const qreal shownOpacity = fresh ? 1.0 : item->opacity();
    item->inputs = std::move(placed.inputs);
    item->box = placed.box;
    item->rotation = placed.rotation;
    item->painter.update(item->inputs, colors, layoutDirection());
    const QColor fill = item->painter.bodyFill();
    const qreal opacity = item->inputs.moveRole == TableMoveRole::refused ? kRefusedOpacity : 1.0;
    if (fresh) {
      item->fromFill = item->toFill = fill;
      item->fromOpacity = item->toOpacity = opacity;
    } else if (fill != item->toFill || opacity != item->toOpacity) {
      // Starts from what is on screen, so a change in mid-transition does not jump. A table at
      // 0.66 on its way to 0.32 that is accepted again eases from 0.66 to 1.
      item->fromFill = shownFill;
      item->toFill = fill;
      item->fromOpacity = shownOpacity;
      item->toOpacity = opacity;
      if (!item->ease) {
        item->ease = new AnimationController(AnimationController::Config{MotionSpec::standard}, this);
        item->ease->setMotionScope(this);
        // The raw pointer stays good because the unique_ptr moves between the lists while the item
        // itself stays put. The controller must not outlive the item.
        Item* raw = item.get();
        connect(item->ease, &AnimationController::valueChanged, this, [this, raw] { repaintItem(*raw); });
      }
      item->ease->forward(0.0);
    }
    next.push_back(std::move(item));
    Item& kept = *next.back();
    // Synced only when readiness changes. A ready table that has finished its breaths would
    // otherwise start again with every new list.
    if (fresh || wasReady != (kept.painter.state() == TableGlyphState::ready)) syncPulse(kept);
    repaintItem(kept);
  }
  // The rectangle is invalidated while the item still exists, then the node and both controllers
  // go, since the controllers' callbacks hold a pointer to the item.
  for (auto& gone : items_) {
    if (!gone) continue;
    repaintItem(*gone);
    if (gone->node) QAccessible::deleteAccessibleInterface(gone->node);
    delete gone->pulse;
    delete gone->ease;
  }
  items_ = std::move(next);
  // Forgets a press on a table that is no longer there, so the coming release does nothing.
  if (pressed_ && !find(*pressed_)) pressed_.reset();
}

void TableGlyphCanvas::setViewTransform(const QTransform& transform) {
  if (transform == view_) return;
  view_ = transform;
  // A new view moves every table and the underlay, so the whole widget is repainted.
  update();
}

void TableGlyphCanvas::setUnderlay(std::function<void(QPainter&, const QRectF&)> underlay) {
  underlay_ = std::move(underlay);
  // The underlay paints all it is asked to: the canvas then repaints a table (a ready table's breath)
  // by itself, without the widgets behind it.
  setAttribute(Qt::WA_OpaquePaintEvent, bool(underlay_));
  update();
}

// Maps the painter's own space, with its origin at the top left, to the widget. Qt applies the
// last local step first: centre on the origin, turn, move to the box's centre, then the view. For
// an 80 by 40 painter centred at (100, 50) and turned 90 degrees, the origin goes to (-40, -20),
// then (20, -40), then (120, 10).
QTransform TableGlyphCanvas::transformOf(const Item& item) const {
  const QSizeF size = item.painter.size();
  QTransform local;
  local.translate(item.box.center().x(), item.box.center().y());
  local.rotate(item.rotation);
  local.translate(-size.width() / 2, -size.height() / 2);
  return local * view_;
}

// The upright bounds of the turned drawing, rounded outwards with a pixel to spare for antialiased
// edges. An unturned 80 by 40 table centred at (100, 50) with overhang 6 and no view change gives
// (54, 24, 92, 52), then (53, 23, 94, 54). Anything painted outside this would not be refreshed.
QRect TableGlyphCanvas::rectOf(const Item& item) const {
  const qreal o = item.painter.overhang();
  const QSizeF size = item.painter.size();
  return transformOf(item).mapRect(QRectF(-o, -o, size.width() + 2 * o, size.height() + 2 * o)).toAlignedRect().adjusted(-1, -1, 1, 1);
}

void TableGlyphCanvas::repaintItem(const Item& item) {
  update(rectOf(item));
}

std::optional<QString> TableGlyphCanvas::glyphAt(const QPointF& point) const {
  // Goes backwards because later tables are drawn on top.
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    const Item& item = **it;
    bool invertible = false;
    // Taking the point back into the painter's upright space turns the test into a plain rectangle
    // check. The overhang does not count as a hit, and a transform without an inverse, such as a
    // zoom of 0, hits nothing.
    const QTransform inverse = transformOf(item).inverted(&invertible);
    if (!invertible) continue;
    if (QRectF(QPointF(0, 0), item.painter.size()).contains(inverse.map(point))) return item.id;
  }
  return std::nullopt;
}

const TableGlyphPainter* TableGlyphCanvas::painterOf(const QString& id) const {
  const Item* item = find(id);
  return item ? &item->painter : nullptr;
}

QRect TableGlyphCanvas::screenRectOf(const QString& id) const {
  const Item* item = find(id);
  return item ? rectOf(*item) : QRect();
}

std::optional<double> TableGlyphCanvas::pulseOf(const QString& id) const {
  const Item* item = find(id);
  // An unknown table gives no value, which differs from 0, the value of a table at rest.
  if (!item) return std::nullopt;
  return item->pulseValue();
}

bool TableGlyphCanvas::pulseRunning(const QString& id) const {
  const Item* item = find(id);
  return item && item->pulse && item->pulse->isAnimating();
}

quint64 TableGlyphCanvas::paintsOf(const QString& id) const {
  const Item* item = find(id);
  return item ? item->paints : 0;
}

QString TableGlyphCanvas::semanticLabelOf(const QString& id) const {
  const Item* item = find(id);
  return item ? item->painter.semanticLabel() : QString();
}

std::optional<qreal> TableGlyphCanvas::opacityOf(const QString& id) const {
  const Item* item = find(id);
  if (!item) return std::nullopt;
  return item->opacity();
}

// Brings the pulse in line with the painter's state and the reduced motion setting. It needs the
// painter updated first.
void TableGlyphCanvas::syncPulse(Item& item) {
  const bool ready = item.painter.state() == TableGlyphState::ready;
  if (ready && !motionReduced(this)) {
    if (!item.pulse) {
      // One controller from 0 to the number of runs: each whole step is one breath.
      item.pulse = new AnimationController(
          AnimationController::Config{kPulsePeriod * kPulseRuns, std::nullopt, 0.0, double(kPulseRuns)}, this);
      Item* raw = &item;
      connect(item.pulse, &AnimationController::valueChanged, this, [this, raw] { repaintItem(*raw); });
      connect(item.pulse, &AnimationController::statusChanged, this, [raw](AnimationStatus status) {
        // Rewinding marks the pulse as at rest, the state the start condition below looks for.
        if (status == AnimationStatus::completed) raw->pulse->setValue(0);
      });
    }
    // A pulse under way is left alone, so syncing again does not restart its breath.
    if (!item.pulse->isAnimating() && item.pulse->value() == 0) item.pulse->forward(0.0);
    return;
  }
  if (item.pulse) {
    item.pulse->stop();
    item.pulse->setValue(0);
  }
}

// A ready table whose breaths are over sits at 0, so this sets it breathing again.
void TableGlyphCanvas::syncAllPulses() {
  for (const auto& item : items_) syncPulse(*item);
}

void TableGlyphCanvas::refreshAll() {
  const KavroColors& colors = KavroColors::of(this);
  for (const auto& item : items_) {
    item->painter.update(item->inputs, colors, layoutDirection());
    // Both ends take the new fill, so a change of colours shows at once instead of easing from the
    // old ones.
    item->fromFill = item->toFill = item->painter.bodyFill();
  }
  update();
}

void TableGlyphCanvas::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange ||
      event->type() == QEvent::StyleChange) {
    refreshAll();
    syncAllPulses();
  }
  QWidget::changeEvent(event);
}

void TableGlyphCanvas::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (underlay_) {
    bool invertible = false;
    const QTransform inverse = view_.inverted(&invertible);
    if (invertible) {
      p.save();
      p.setTransform(view_);
      // The exposed rectangle is taken back to content coordinates: with a zoom of 2, widget (100,
      // 100, 50, 50) becomes (50, 50, 25, 25).
      underlay_(p, inverse.mapRect(QRectF(event->rect())));
      p.restore();
    }
  }
  const QRegion& region = event->region();
  for (const auto& item : items_) {
    // Tests the region, not its bounding rectangle, so two tables pulsing in opposite corners do
    // not cause those between them to be drawn.
    if (!region.intersects(rectOf(*item))) continue;
    ++item->paints;
    p.save();
    p.setTransform(transformOf(*item));
    p.setOpacity(item->opacity());
    item->painter.paint(p, item->pulseValue(), item->fill());
    p.restore();
  }
}

void TableGlyphCanvas::mousePressEvent(QMouseEvent* event) {
  // A press with another button clears any earlier one, so only a left press can begin a tap.
  pressed_ = event->button() == Qt::LeftButton ? glyphAt(event->position()) : std::nullopt;
  event->setAccepted(pressed_.has_value());
  if (!pressed_) QWidget::mousePressEvent(event);
}

void TableGlyphCanvas::mouseReleaseEvent(QMouseEvent* event) {
  // Cleared before anything else, so each press leads to one tap at most.
  const std::optional<QString> pressed = std::exchange(pressed_, std::nullopt);
  // The release must land on the table that was pressed; sliding off it cancels the tap.
  if (!pressed || event->button() != Qt::LeftButton || glyphAt(event->position()) != pressed) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  const Item* item = find(*pressed);
  if (!item || !item->inputs.onTap) return;
  // A copy: the tap may hand the canvas new tables.
  const std::function<void()> tap = item->inputs.onTap;
  KavroHaptics::selection();
  tap();
}

}  // namespace kavro::floor
