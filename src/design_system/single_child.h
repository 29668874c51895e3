#pragma once
// The base of the wrappers that hold one child filling them (a row under a sweep, a bell, a count, a
// page under cart flights): the wrapper takes the child's sizes and keeps it at its full size.

#include <QColor>
#include <QWidget>

#include <optional>

namespace kavro {

class SingleChildBox : public QWidget {
 public:
  QWidget* child() const { return child_; }
  QSize sizeHint() const override { return child_->sizeHint(); }
  QSize minimumSizeHint() const override { return child_->minimumSizeHint(); }

 protected:
  SingleChildBox(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
    child_->setParent(this);
    child_->setGeometry(rect());
  }
  void resizeEvent(QResizeEvent*) override { child_->setGeometry(rect()); }

 private:
  QWidget* child_;
};

// Fills `widget` with the solid colour it sits on before it paints: its own repaints then stay inside it
// and never reach its parents. None (or a translucent colour): the widget is see-through.
inline void setOpaqueBackdrop(QWidget* widget, std::optional<QColor> color) {
  const bool solid = color && color->alpha() == 255;
  if (solid && widget->palette().color(QPalette::Window) != *color) {
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, *color);
    widget->setPalette(p);
  }
  if (solid != widget->autoFillBackground()) widget->setAutoFillBackground(solid);
}

// The base of the marks that paint themselves on a square canvas `size` across and take no touches.
class SquareMark : public QWidget {
 public:
  qreal side() const { return size_; }
  QSize sizeHint() const override { return QSize(qCeil(size_), qCeil(size_)); }
  // The solid colour the mark sits on, painted under it: an animated mark is then opaque, and each of
  // its frames repaints its own pixels only, never its parents'. None (or a translucent colour): the
  // mark is see-through.
  void setBackdrop(std::optional<QColor> color) { setOpaqueBackdrop(this, color); }

 protected:
  SquareMark(qreal size, QWidget* parent) : QWidget(parent), size_(size) {
    setFixedSize(qCeil(size), qCeil(size));
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 private:
  qreal size_;
};

}  // namespace kavro
