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

// Fills its space with `child` (an empty box when none) and floats the application toast over it.
class AppToastLayer : public QWidget {
 public:
  explicit AppToastLayer(QWidget* child, QWidget* parent = nullptr);

  QWidget* child() const { return child_; }
  AppToastHost* host() const { return host_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* child_;
  AppToastHost* host_;
};

}  // namespace kavro
