#include "app/root_window.h"

#include <QPainter>

namespace kavro {

RootWindow::RootWindow(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("rootWindow"));
  setWindowTitle(QStringLiteral("Kavro Cashier"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(1280, 800);
}

void RootWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
}

}  // namespace kavro
