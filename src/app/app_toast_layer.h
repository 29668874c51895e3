#pragma once
// The application toast on screen: the design system's presenter bound to app_core's toast.

#include <QWidget>

#include "design_system/toast.h"
#include "state/widget_ref.h"

namespace kavro {

// The design system's toast presenter bound to the application toast; each new toast is announced to
// assistive technology.
class AppToastHost : public ToastHost {
 public:
  explicit AppToastHost(QWidget* parent);

 private:
  void rebuild();

  WidgetRef ref_;
};

// Fills its space with `child` (an empty box when none) and floats the application toast over it; a
// sticky toast (the new-order alert) gets a band of its own below the child instead, so it covers no
// control, row or amount of any screen or sheet and keeps its place while it shows.
class AppToastLayer : public QWidget {
 public:
  explicit AppToastLayer(QWidget* child, QWidget* parent = nullptr);

  // The band kept for a sticky toast at the foot of the layer: the child gives up that much height.
  static constexpr int kBandHeight = 64;

  QWidget* child() const { return child_; }
  AppToastHost* host() const { return host_; }
  // While a sticky toast is held the child stands above a band of its own.
  void setBanded(bool banded);
  bool isBanded() const { return banded_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void place();

  QWidget* child_;
  AppToastHost* host_;
  bool banded_ = false;
};

}  // namespace kavro
