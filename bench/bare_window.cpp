// The bare Qt window bench/startup.sh compares the application's first frame with: a plain widget
// the size of the application's window, shown at once; its first painted frame prints "first frame"
// and quits, as the application's --startup-probe does.
#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "app/first_frame.h"

namespace {

class BareWindow : public QWidget {
 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::UpdateRequest && !reported_) {
      reported_ = true;
      kavro::reportFirstFrameAndQuit();
    }
    return QWidget::event(event);
  }

 private:
  bool reported_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  BareWindow window;
  window.resize(1280, 800);
  window.show();
  return QApplication::exec();
}
