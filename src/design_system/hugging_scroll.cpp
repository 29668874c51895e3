/*
 * The height hint is taken from the held widget at the viewport's width; an event filter on that
 * widget turns its layout requests into updateGeometry(), so the surrounding layout reads the hint
 * again.
 */
#include "design_system/hugging_scroll.h"

#include <QEvent>

namespace kavro {

KavroHuggingScroll::KavroHuggingScroll(QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void KavroHuggingScroll::hold(QWidget* content) {
  setWidget(content);
  content->setAutoFillBackground(false);
  content->installEventFilter(this);
}

QSize KavroHuggingScroll::sizeHint() const {
  QSize s = QScrollArea::sizeHint();
  if (const QWidget* w = widget()) {
    // A viewport of 50 or less is not taken as a real width; the height is then worked out at the
    // content's own preferred width.
    const int width = viewport()->width() > 50 ? viewport()->width() : w->sizeHint().width();
    s.setHeight(w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height());
  }
  return s;
}

bool KavroHuggingScroll::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
  return QScrollArea::eventFilter(watched, event);
}

void KavroHuggingScroll::resizeEvent(QResizeEvent* event) {
  if (QWidget* w = widget()) w->setFixedWidth(viewport()->width());
  QScrollArea::resizeEvent(event);
}

}  // namespace kavro
