#pragma once
// A bubble tied to an anchor widget, drawn in the overlay above it: placed from the anchor's box,
// following it when it moves, hidden while the anchor is not laid out, and closed by a press anywhere
// outside its tap group (the anchor and the bubble). Not a Qt::Popup: a popup would close on the very
// press on the anchor that is about to toggle it, which would then open it again.

#include <QMargins>
#include <QObject>
#include <QPointer>

#include <functional>

#include "toolkit/overlay.h"
#include "toolkit/pointer.h"

class QWidget;

namespace kavro {

// The entry's bottom end corner `gap` above the target's top end corner; end is the right in
// left-to-right and the left in right-to-left. `outset` is the part of the entry around its box that
// only holds its shadow.
Overlay::Placement aboveEndCorner(qreal gap, Qt::LayoutDirection direction, QMargins outset = {});

class AnchoredPopover : public QObject {
 public:
  using Builder = std::function<QWidget*()>;
  // Lives as long as `anchor`. `build` makes the bubble each time it opens.
  AnchoredPopover(QWidget* anchor, Builder build, Overlay::Placement place);
  ~AnchoredPopover() override;

  void open();
  void close();
  void toggle();
  bool isOpen() const { return !entry_.isNull(); }
  // The bubble while open (it may be hidden while the anchor is not laid out).
  QWidget* entry() const { return entry_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showWhenLaidOut();
  bool inGroup(const QWidget* target) const;

  QWidget* anchor_;
  Builder build_;
  Overlay::Placement place_;
  QPointer<QWidget> entry_;
  PointerWatch outside_;
};

}  // namespace kavro
