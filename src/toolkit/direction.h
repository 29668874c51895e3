#pragma once
// Qt mirrors layouts in right-to-left but not what a widget paints itself. Hand-painted geometry is
// written for left-to-right and passed through these helpers, which flip it inside the widget's width.

#include <QPointF>
#include <QRectF>

class QWidget;

namespace kavro {

// x measured from the left in left-to-right becomes the same distance from the right.
qreal mirrorX(qreal x, qreal width, Qt::LayoutDirection direction);
QPointF mirrorPoint(const QPointF& p, qreal width, Qt::LayoutDirection direction);
QRectF mirrorRect(const QRectF& r, qreal width, Qt::LayoutDirection direction);
QRect mirrorRect(const QRect& r, int width, Qt::LayoutDirection direction);

// The same, inside `widget`'s own width and direction.
qreal mirrorX(const QWidget* widget, qreal x);
QPointF mirrorPoint(const QWidget* widget, const QPointF& p);
QRectF mirrorRect(const QWidget* widget, const QRectF& r);
// Places `child` (if any) at a left-to-right rect of `host`, mirrored for the host's direction.
void placeMirrored(const QWidget* host, QWidget* child, const QRectF& ltr);

// Lays `subtree` out left to right whatever the application's direction (figures, keypads, maps).
// Its children inherit the forced direction.
void forceLeftToRight(QWidget* subtree);

}  // namespace kavro
