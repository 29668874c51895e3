/*
 * Shares the floor page's space between the tables' column and the side panel. place asks
 * floorPanelPlacement for the panel's side and extent, then sets both geometries by hand, without
 * a layout. It must run again after the panel is shown or hidden or the margins change.
 */
#include "feature_floor/floor_page_body.h"

#include <QVBoxLayout>

#include <algorithm>

#include "feature_floor/table_inspector.h"

namespace kavro::floor {

FloorPanelPlacement floorPanelPlacement(QSizeF available) {
  // A space of 800 by 1000 puts a panel 420 high below; 1200 by 800 puts one 420 wide beside.
  if (available.height() > available.width()) return {true, available.height() * 0.42};
  return {false, std::clamp(available.width() * 0.35, 340.0, 440.0)};
}

FloorPageBody::FloorPageBody(QWidget* parent) : QWidget(parent) {
  main = new QWidget(this);
  mainColumn = new QVBoxLayout(main);
  mainColumn->setContentsMargins(0, 0, 0, 0);
  mainColumn->setSpacing(12);
}

void FloorPageBody::setPanel(QWidget* panel) {
  panel_ = panel;
  place();
}

void FloorPageBody::place() {
  const QRect area = contentsRect();
  const bool withPanel = panel_ && panel_->isVisibleTo(this);
  if (!withPanel) {
    main->setGeometry(area);
    return;
  }
  const FloorPanelPlacement at = floorPanelPlacement(area.size());
  if (at.below) {
    const int h = int(at.extent);
    main->setGeometry(area.x(), area.y(), area.width(), std::max(0, area.height() - h - 16));
    // QRect's bottom and right are the last pixel inside, hence the added 1 here and below.
    panel_->setGeometry(area.x(), area.bottom() + 1 - h, area.width(), h);
  } else {
    const int w = int(at.extent);
    const int mainWidth = std::max(0, area.width() - w - 16);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    main->setGeometry(rtl ? area.right() + 1 - mainWidth : area.x(), area.y(), mainWidth, area.height());
    panel_->setGeometry(rtl ? area.x() : area.right() + 1 - w, area.y(), w, area.height());
  }
}

FloorPanelSurface::FloorPanelSurface(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("floor.panel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(1, 1, 1, 1);
}

void FloorPanelSurface::paintEvent(QPaintEvent*) {
  paintBorderedSurface(this, 20);
}

}  // namespace kavro::floor
