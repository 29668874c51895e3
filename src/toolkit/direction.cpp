/*
 * Flips left-to-right geometry inside a given width for right-to-left and returns it unchanged
 * otherwise. The overloads taking a width hold the arithmetic; those taking a widget pass in its
 * own width and direction. Flipping twice undoes the flip, so geometry must go through these
 * helpers once.
 */
#include "toolkit/direction.h"

#include <QWidget>

namespace kavro {

qreal mirrorX(qreal x, qreal width, Qt::LayoutDirection direction) {
  return direction == Qt::RightToLeft ? width - x : x;
}

QPointF mirrorPoint(const QPointF& p, qreal width, Qt::LayoutDirection direction) {
  return {mirrorX(p.x(), width, direction), p.y()};
}

QRectF mirrorRect(const QRectF& r, qreal width, Qt::LayoutDirection direction) {
  if (direction != Qt::RightToLeft) return r;
  // The old right edge becomes the new left one: in a width of 100, x = 10 with width 30 moves to
  // x = 60.
  return {width - r.x() - r.width(), r.y(), r.width(), r.height()};
}

QRect mirrorRect(const QRect& r, int width, Qt::LayoutDirection direction) {
  if (direction != Qt::RightToLeft) return r;
  return {width - r.x() - r.width(), r.y(), r.width(), r.height()};
}

qreal mirrorX(const QWidget* widget, qreal x) {
  return mirrorX(x, widget->width(), widget->layoutDirection());
}

QPointF mirrorPoint(const QWidget* widget, const QPointF& p) {
  return mirrorPoint(p, widget->width(), widget->layoutDirection());
}

QRectF mirrorRect(const QWidget* widget, const QRectF& r) {
  return mirrorRect(r, widget->width(), widget->layoutDirection());
}

void placeMirrored(const QWidget* host, QWidget* child, const QRectF& ltr) {
  if (!child) return;
  // Each edge to its nearest pixel: neighbours that meet keep meeting, neither lies on the other.
  const QRectF r = mirrorRect(host, ltr);
  // QRect's corner constructor takes the last pixel inside, hence the - 1. Edges at 10.4 and 20.6
  // cover pixels 10 to 20, and a neighbour starting at 20.6 begins at 21.
  child->setGeometry(QRect(QPoint(qRound(r.left()), qRound(r.top())), QPoint(qRound(r.right()) - 1, qRound(r.bottom()) - 1)));
}

void forceLeftToRight(QWidget* subtree) {
  // Setting the direction explicitly stops the widget from following its parent's.
  subtree->setLayoutDirection(Qt::LeftToRight);
}

}  // namespace kavro
