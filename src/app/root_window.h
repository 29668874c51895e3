#pragma once

#include <QWidget>

namespace kavro {

// The application's top-level window. The shell mounts its screens inside it.
class RootWindow : public QWidget {
 public:
  explicit RootWindow(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace kavro
