#pragma once
// One painted surface for many table glyphs: it places each table's painter at its box, turned about
// the box's centre, under a view transform (pan and zoom), repaints only the rectangle of a table that
// changed or pulses, takes taps by hit-testing the turned boxes, and gives assistive technology one node
// per table.

#include <QList>
#include <QRectF>
#include <QTransform>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "feature_floor/table_glyph.h"

namespace kavro {
class AnimationController;
}

namespace kavro::floor {

class TableGlyphCanvas : public QWidget {
  Q_OBJECT

 public:
  // One breath of a ready table's glow; it breathes this many times, then rests.
  static constexpr Millis kPulsePeriod{1400};
  static constexpr int kPulseRuns = 4;

  struct Placed {
    TableGlyphInputs inputs;
    QRectF box{};        // in content coordinates
    qreal rotation = 0;  // degrees, clockwise about the box's centre
  };

  explicit TableGlyphCanvas(QWidget* parent = nullptr);
  ~TableGlyphCanvas() override;

  // Tables are kept by id: a table that stays keeps its painter and pulse, and only what changed is
  // recorded and repainted again. Later tables are drawn on top.
  void setGlyphs(QList<Placed> glyphs);
  int glyphCount() const { return int(items_.size()); }

  // Content to widget coordinates.
  void setViewTransform(const QTransform& transform);
  const QTransform& viewTransform() const { return view_; }
  // Painted under the tables, in content coordinates; `exposed` is the content rectangle to repaint,
  // all of which it must cover (the canvas is opaque while it has one).
  void setUnderlay(std::function<void(QPainter&, const QRectF& exposed)> underlay);

  // Tables are keyed here by their id's text, the name their nodes carry for assistive technology and
  // the probes below go by; the tables come in and their taps go out as records and callbacks.
  // The table under a point in widget coordinates, the topmost one first.
  std::optional<QString> glyphAt(const QPointF& point) const;
  // A table's drawing, its rectangle on the widget (overhang included), its pulse and paint count.
  const TableGlyphPainter* painterOf(const QString& id) const;
  QRect screenRectOf(const QString& id) const;
  std::optional<double> pulseOf(const QString& id) const;
  bool pulseRunning(const QString& id) const;
  quint64 paintsOf(const QString& id) const;
  // What the table's node tells assistive technology.
  QString semanticLabelOf(const QString& id) const;
  // The table's opacity as painted now (a refused table fades to 0.32).
  std::optional<qreal> opacityOf(const QString& id) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Item;
  friend class TableGlyphCanvasAccessible;
  friend class TableNodeAccessible;

  Item* find(const QString& id) const;
  QTransform transformOf(const Item& item) const;
  QRect rectOf(const Item& item) const;
  void refreshAll();
  void syncPulse(Item& item);
  void syncAllPulses();
  void repaintItem(const Item& item);

  std::vector<std::unique_ptr<Item>> items_;
  QTransform view_;
  std::function<void(QPainter&, const QRectF&)> underlay_;
  std::optional<QString> pressed_;
};

}  // namespace kavro::floor
