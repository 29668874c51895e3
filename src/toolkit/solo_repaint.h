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
//
// A widget that covers the whole window while it moves (an overlay's scrim and card) sets a step
// instead and asks for it from its animations; see setStep.

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRegion>

#include <functional>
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
  // True while a step repaints the widget alone: nothing but the step's own changes is painted, so
  // whatever the widget holds that the step did not change looks as it did at its last paint.
  bool repaintingAlone() const { return repaintingAlone_; }

  // `apply` makes the widget's changes for its present animated values. step() asked for from a
  // frame's callbacks runs it once after them and repaints at once: whatever else waits to be
  // painted goes through the widgets beneath first (a change beneath is never left under the copy),
  // then the widget's own changes, alone when it can. Asked for outside a frame it runs at once, as a
  // plain update would.
  void setStep(std::function<void()> apply);
  void step();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void forget();
  void watchBeneath();
  void unwatch();
  bool drawnThroughEffect() const;
  void runStep();

  QWidget* widget_;
  QImage beneath_;  // device pixels of the widget's rectangle
  QRegion kept_;    // where `beneath_` holds what lies beneath, in the widget's coordinates
  QRegion stale_;   // where the widgets beneath painted again since, until the widget keeps it anew
  QPoint at_;       // the widget's place in its window when it was kept
  std::vector<QPointer<QWidget>> watched_;
  std::function<void()> apply_;
  // The window's repaints (update requests) counted, the one in which the widget last painted alone
  // and the one in which something beneath last painted near it.
  quint64 sync_ = 0;
  quint64 aloneInSync_ = ~quint64(0);
  quint64 beneathInSync_ = ~quint64(0);
  bool stepPending_ = false;
  bool repaintingAlone_ = false;
};

}  // namespace kavro
