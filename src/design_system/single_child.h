#pragma once
// The base of the wrappers that hold one child filling them (a row under a sweep, a bell, a count, a
// page under cart flights): the wrapper takes the child's sizes and keeps it at its full size.

#include <QWidget>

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

// The base of the marks that paint themselves on a square canvas `size` across and take no touches.
class SquareMark : public QWidget {
 public:
  qreal side() const { return size_; }
  QSize sizeHint() const override { return QSize(qCeil(size_), qCeil(size_)); }

 protected:
  SquareMark(qreal size, QWidget* parent) : QWidget(parent), size_(size) {
    setFixedSize(qCeil(size), qCeil(size));
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 private:
  qreal size_;
};

}  // namespace kavro
