/*
 * Wraps content in a vertical scroll inside a new parentless host, which the caller must place or
 * delete.
 */
#include "feature_floor/bill_scroll.h"

#include <QScrollArea>
#include <QWidget>

#include "feature_floor/floor_list_view.h"

namespace kavro::bill {

QWidget* scrollOf(QWidget* content) {
  auto* host = new QWidget;
  content->setAutoFillBackground(false);
  floor::fillWithVerticalScroll(host)->setWidget(content);
  return host;
}

}  // namespace kavro::bill
