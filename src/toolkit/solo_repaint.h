#pragma once
// A looping piece (a pulsing halo, a breathing mark) that is see-through repaints only its own pixels:
// for a change of its own it paints as an opaque widget, over a copy of what the widgets beneath it
// last painted there, so the window does not paint the whole way down to it for every step. The copy
// is taken from the window's backing store while those widgets paint (a repaint that goes through
// them); whenever one of them paints over its area again, the next step goes through them once more
// and takes a fresh copy.
//
//   face->paintEvent:  QPainter p(this); solo_.paintBeneath(p, event->region()); ...paint the face...
//   each step:         solo_.update();

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRegion>

#include <vector>

class QPainter;
class QWidget;

namespace kavro {

class SoloRepaint : public QObject {
 public:
  explicit SoloRepaint(QWidget* widget);
  ~SoloRepaint() override;

  // Repaints the widget for a change of its own: alone when it holds what lies beneath all of it,
  // otherwise through the widgets beneath, keeping what they paint.
  void update();
  // The first thing the widget's paintEvent does, before anything moves its painter: paints what lies
  // beneath for a repaint of its own, or keeps what the widgets beneath have just painted.
  void paintBeneath(QPainter& painter, const QRegion& region);

  // Whether the next update() repaints the widget alone.
  bool alone() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void forget();
  void watchBeneath();
  void unwatch();
  bool drawnThroughEffect() const;

  QWidget* widget_;
  QImage beneath_;  // device pixels of the widget's rectangle
  QRegion kept_;    // where `beneath_` holds what lies beneath now, in the widget's coordinates
  QPoint at_;       // the widget's place in its window when it was kept
  std::vector<QPointer<QWidget>> watched_;
};

}  // namespace kavro
