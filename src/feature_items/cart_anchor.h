#pragma once
// Where the add-to-cart flight lands. One `CartAnchors` per selling screen: the cart icon of the cart
// column (the panel anchor) and of the phone bar (the bar anchor) attach to it through their
// `CartAnchorPad`, the screen's flight layer is its overlay, and `pulse` rises once per arrival so
// every attached icon dips. `CartAnchorScope` hands the anchors down the widget tree (the page and
// each sheet the screen opens over it).

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace kavro {

class CartFlightLayer;
class Nudge;

class CartAnchors : public QObject {
  Q_OBJECT

 public:
  // The object names the attached widgets take (the anchors' keys).
  static constexpr const char* kPanelKey = "cartPanelAnchor";
  static constexpr const char* kBarKey = "cartBarAnchor";
  static constexpr const char* kOverlayKey = "cartFlightOverlay";

  explicit CartAnchors(QObject* parent = nullptr);

  // The last widget attached under each key wins while it lives.
  void attachPanel(QWidget* anchor);
  void attachBar(QWidget* anchor);
  void attachOverlay(CartFlightLayer* layer);
  QWidget* panel() const { return panel_; }
  QWidget* bar() const { return bar_; }
  CartFlightLayer* overlay() const;

  int pulse() const { return pulse_; }

  // The anchors of the nearest scope at or above `widget`, or null outside any.
  static CartAnchors* maybeOf(const QWidget* widget);

  // The global centre of the panel anchor, else of the bar anchor, whichever is laid out first (shown,
  // with a size); none when neither is.
  std::optional<QPointF> center() const;

  // After the current frame (so a line just added is laid out), flies from `from` (global) to the
  // centre in the overlay; the arrival raises the pulse. Nothing when the overlay or the target is
  // missing then.
  void fly(QPointF from);

 Q_SIGNALS:
  void pulseChanged(int pulse);

 private:
  void arrived();

  QPointer<QWidget> panel_;
  QPointer<QWidget> bar_;
  QPointer<QWidget> overlay_;
  int pulse_ = 0;
};

// Marks `scope` and what lies below it as using `anchors` (not owned).
struct CartAnchorScope {
  static void provide(QWidget* scope, CartAnchors* anchors);
};

// The cart icon of the column's header (`bar` false) or of the phone bar (`bar` true). Inside a scope
// it attaches to its anchors and dips once per arrival; outside one it shows the icon unchanged. It
// follows the scope it is placed under and rebinds only when that gives a different anchors object.
class CartAnchorPad : public QWidget {
 public:
  CartAnchorPad(QWidget* child, bool bar, QWidget* parent = nullptr);

  CartAnchors* anchors() const { return anchors_; }
  Nudge* nudge() const { return nudge_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void bind();

  bool bar_;
  Nudge* nudge_;
  QPointer<CartAnchors> anchors_;
  QMetaObject::Connection pulses_;
};

}  // namespace kavro
