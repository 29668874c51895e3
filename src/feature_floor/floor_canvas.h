#pragma once
// One section of the floor plan: tables without a usable position spread into rows, the plan's bounds
// and scale, each table's glyph placed and turned on a dot grid, the move roles, and the frame that
// pans, zooms, scrolls or only shows the plan.

#include <QList>
#include <QPicture>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

#include "feature_floor/table_glyph.h"
#include "records/floor_words.h"

class QScrollArea;

namespace kavro {
class KavroButton;
class PanZoomView;
class TransformController;
}  // namespace kavro

namespace kavro::floor {

class TableGlyphCanvas;

// What a glyph of the plan is given for one table with its live ticket at `now`.
TableGlyphInputs glyphInputsFor(const FloorTableStateView& table, const std::optional<TicketView>& ticket, qreal scale,
                                const PluralText& seatsWord, const TableStatusWords& words, WallTime now);

// A table at the plan position it is drawn at.
struct PlacedTable {
  FloorTableStateView table;
  double x = 0;
  double y = 0;
};
// Tables sharing a position (several left at the origin) go into rows of 120 below the placed ones.
QList<PlacedTable> spreadTables(const QList<FloorTableStateView>& tables, double sectionWidth, double sectionHeight);

struct PlanBounds {
  double left = 0, top = 0, width = 1000, height = 700;
  bool operator==(const PlanBounds&) const = default;
};
// What the tables cover, whatever their turn, with a margin of 22.
PlanBounds floorBounds(const QList<PlacedTable>& placed);
// The smallest positive table edge; 80 without one.
double smallestTableEdge(const QList<PlacedTable>& placed);

// Never above this: a malformed table a tiny fraction of a unit wide would otherwise blow the plan up to
// hundreds of thousands of pixels; a sane plan stays far below it.
inline constexpr double kMaxFloorScale = 10;
// Fits the plan in the room, at most 1.6, never drawing the smallest table edge under 44 pixels (which
// may make the plan scroll); 1 without a width.
double floorScale(const PlanBounds& plan, double availableWidth, std::optional<double> availableHeight, double smallestEdge);

// Where everything goes in a room of the given width and (when bounded) height.
struct FloorLayout {
  double scale = 1;
  QPointF offset;        // of the plan, centred
  QSizeF area;           // the drawing area
  PlanBounds bounds;
  QList<PlacedTable> placed;
  QList<QRectF> boxes;   // one per placed table, in the drawing area
};
FloorLayout layoutFloor(const QList<FloorTableStateView>& tables, std::optional<QSizeF> sectionSize,
                        double availableWidth, std::optional<double> availableHeight);

// A table's part in a move: the source whatever the tap test says, else target or refused by it.
TableMoveRole roleOf(const FloorTableStateView& table, const std::optional<TableId>& moveFromId, bool tappable);

// The grid's dots: every spacing from the drawing area's corner, strictly inside; none under 8.
inline constexpr double kGridStep = 50;
QList<QPointF> gridDots(QSizeF area, double spacing);

struct FloorCanvasInputs {
  std::optional<FloorSectionInfo> section{};
  QList<FloorTableStateView> tables{};
  QList<TicketView> tickets{};
  PluralText seatsWord{};
  TableStatusWords words{};
  std::function<void(const FloorTableStateView&)> onTap{};
  std::function<bool(const FloorTableStateView&)> canTap{};  // none: every table
  std::function<void(const FloorTableStateView&)> onBlockedTap{};
  std::optional<TableId> selectedId{};
  std::optional<TableId> moveFromId{};
  bool interactive = false;
  std::optional<QString> fitLabel{};
};

// The plan of one section in its rounded frame. With a bounded height and `interactive` it pans and
// zooms (the transform survives new tables and tickets, and a fit-room button brings it back); a plan
// wider than the room scrolls sideways; otherwise it is only shown. Unbounded, it is as tall as its
// plan (heightForWidth).
class FloorCanvas : public QWidget {
  Q_OBJECT

 public:
  enum class Presentation { panZoom, scroll, plain, panZoomDefault };

  explicit FloorCanvas(QWidget* parent = nullptr);
  ~FloorCanvas() override;

  void setInputs(FloorCanvasInputs inputs);
  const FloorCanvasInputs& inputs() const { return inputs_; }
  void setHeightBounded(bool bounded);

  // Moved away from the view that shows every table.
  bool zoomed() const { return zoomed_; }
  TransformController& transform() const;
  // Back to the view that shows every table: the plan as laid out when it fits the canvas, else zoomed
  // out about its centre. A plan the person has not moved keeps to it as it changes.
  void fit();
  QTransform fitting() const;
  Presentation presentation() const { return presentation_; }
  const FloorLayout& layout() const { return layout_; }
  TableGlyphCanvas* glyphs() const { return glyphs_; }
  KavroButton* fitButton() const { return fitButton_; }
  PanZoomView* panZoom() const { return panZoom_; }
  // Times the grid was recorded (it is recorded again only for a new spacing, colour or area).
  int gridRecorded() const { return gridRecorded_; }

  bool hasHeightForWidth() const override { return !bounded_; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  class Frame;
  void rebuild();
  void place();
  void paintGrid(QPainter& painter, const QRectF& exposed);
  void onTransformChanged();

  FloorCanvasInputs inputs_;
  FloorLayout layout_;
  bool bounded_ = true;
  bool zoomed_ = false;
  bool fitted_ = true;  // the person left the view at its fit (or never moved it)
  Presentation presentation_ = Presentation::plain;
  TransformController* controller_;
  TableGlyphCanvas* glyphs_;
  PanZoomView* panZoom_;
  QScrollArea* scroll_;
  KavroButton* fitButton_;
  Frame* frame_;
  struct GridKey {
    double spacing = 0;
    QColor color;
    QSizeF area;
    bool operator==(const GridKey&) const = default;
  };
  std::optional<GridKey> gridKey_;
  QPicture grid_;
  int gridRecorded_ = 0;
};

}  // namespace kavro::floor
