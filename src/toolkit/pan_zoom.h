#pragma once
// Pan and zoom over painted content: a transform controller (identity at first; its listeners hear every
// change) and a view that drives it with wheel, pinch and drag, within a smallest and largest zoom and a
// margin around the content. The content is not laid out again: the view hands its transform to the
// content, which paints through it.

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QSizeF>
#include <QTransform>
#include <QWidget>

#include <functional>

class QGestureEvent;

namespace kavro {

class TransformController : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  const QTransform& value() const { return value_; }
  void setValue(const QTransform& value);
  bool isIdentity() const { return value_.isIdentity(); }
  void reset() { setValue(QTransform()); }

 Q_SIGNALS:
  void changed();

 private:
  QTransform value_;
};

struct PanZoomLimits {
  qreal minScale = 0.8;
  qreal maxScale = 2.5;
  qreal boundaryMargin = 0;  // content units around the content the view may show
};

// Watches `content` (a child filling the view) for wheel, pinch and drags; a press that does not move
// past the drag slop stays the content's own (a tap).
class PanZoomView : public QWidget {
  Q_OBJECT

 public:
  static constexpr qreal kDragSlop = 8;

  explicit PanZoomView(QWidget* parent = nullptr);

  // The content filling the view, now a child of it; none lets the last one go (it keeps its parent).
  void setContent(QWidget* content);

  // The controller driven; without one given the view keeps its own.
  void setController(TransformController* controller);
  TransformController& controller() const { return *controller_; }
  void setLimits(const PanZoomLimits& limits) { limits_ = limits; }
  const PanZoomLimits& limits() const { return limits_; }
  // The content's own size, in content units.
  void setContentSize(const QSizeF& size) { contentSize_ = size; }
  // Called with every new transform (and once when set).
  void setOnTransform(std::function<void(const QTransform&)> apply);

  // Zooms by `factor` about `focus` (view coordinates), and pans by `delta`, within the limits.
  void zoomBy(qreal factor, const QPointF& focus);
  void panBy(const QPointF& delta);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QTransform clamped(qreal scale, QPointF translation) const;
  void apply();
  bool handle(QEvent* event);
  void gesture(QGestureEvent* event);

  QPointer<QWidget> content_;
  TransformController own_;
  TransformController* controller_ = &own_;
  QMetaObject::Connection listening_;
  PanZoomLimits limits_;
  QSizeF contentSize_;
  std::function<void(const QTransform&)> apply_;
  QPointF pressAt_;
  QPointF lastAt_;
  bool pressed_ = false;
  bool panning_ = false;
  qreal pinchScale_ = 1;
};

}  // namespace kavro
