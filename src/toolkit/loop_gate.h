#pragma once
// A looping animation (a breathing halo, an orbit, a turning arc) runs only while someone can see it:
// its widget is visible, its window is not minimised nor behind another (the active one), and motion is
// not reduced. With every loop stopped the clock schedules no frames, and the process does not wake for
// them.

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace kavro {

// Watches `widget` and calls `sync` whenever whether its loops may run can have changed: it was shown or
// hidden (itself or an ancestor), moved to another parent, its window was minimised or restored,
// activated or deactivated, or the media changed (reduced motion). The
// owner starts or stops its loops from `shouldLoop()` in `sync`, which must be cheap and idempotent.
class LoopGate : public QObject {
 public:
  LoopGate(QWidget* widget, std::function<void()> sync);

  // Shown, and its window not minimised.
  bool visible() const;
  // No other window (of this application or another) came in front of its window since it was last shown
  // or active.
  bool inFront() const;
  bool reduced() const;
  bool shouldLoop() const { return visible() && inFront() && !reduced(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watchWindow();

  QWidget* widget_;
  QPointer<QWidget> window_;
  std::function<void()> sync_;
};

}  // namespace kavro
