#pragma once
// The floor page's body: the tables' column and, on tablets, the side panel in its bordered surface,
// placed by the panel's rule.

#include <QSizeF>
#include <QWidget>

class QVBoxLayout;

namespace kavro::floor {

// Where the tablet's side panel goes: below the tables at 42% of the height when the space is taller
// than wide, else beside them at 35% of the width, 340 to 440.
struct FloorPanelPlacement {
  bool below = false;
  qreal extent = 0;
  bool operator==(const FloorPanelPlacement&) const = default;
};
FloorPanelPlacement floorPanelPlacement(QSizeF available);

// The tables' column (`main`, laid out by `mainColumn`) and the panel beside or below it while shown.
class FloorPageBody : public QWidget {
 public:
  explicit FloorPageBody(QWidget* parent = nullptr);
  void setPanel(QWidget* panel);
  void place();

  QWidget* main;
  QVBoxLayout* mainColumn;

 protected:
  void resizeEvent(QResizeEvent*) override { place(); }

 private:
  QWidget* panel_ = nullptr;
};

// The panel's bordered surface ("floor.panel"), its content in a column.
class FloorPanelSurface : public QWidget {
 public:
  explicit FloorPanelSurface(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;
};

}  // namespace kavro::floor
