#include "toolkit/reporting_application.h"

#include "toolkit/failure.h"

namespace kavro {

ReportingApplication::ReportingApplication(int& argc, char** argv) : QApplication(argc, argv) {
  connect(this, &QCoreApplication::aboutToQuit, this, [] { noteQuitting(); });
}

bool ReportingApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  // A handler that threw leaves the event unhandled; the application goes on.
  runReported("event handler", [&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

}  // namespace kavro
