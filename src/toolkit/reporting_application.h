#pragma once
// The application object of the cashier and of every test binary: what an event handler, an event
// filter or an `event()` override throws is reported where it happened, instead of unwinding through
// Qt's event delivery (which Qt does not support and ends the process).

#include <QApplication>

namespace kavro {

class ReportingApplication : public QApplication {
 public:
  ReportingApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace kavro
