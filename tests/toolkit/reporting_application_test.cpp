#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/async.h"
#include "toolkit/failure.h"

using namespace kavro;

namespace {

class ThrowingFilter : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::User) throw std::runtime_error("filter broke");
    return false;
  }
};

class ThrowingWidget : public QWidget {
 public:
  int seen = 0;

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) {
      ++seen;
      throw std::runtime_error("handler broke");
    }
    return QWidget::event(event);
  }
};

struct Reports {
  std::vector<std::string> texts;
  UnhandledReporter previous;
  Reports() {
    previous = setUnhandledReporter([this](std::exception_ptr e, const char* where) {
      texts.push_back(std::string(where) + ": " + describeException(e).toStdString());
    });
  }
  ~Reports() { setUnhandledReporter(previous); }
};

}  // namespace

// What an event filter or an event() override throws is reported where it happened; delivery goes on.
TEST(ReportingApplication, AThrowingFilterOrHandlerIsReportedAndTheNextEventStillArrives) {
  Reports reports;
  ThrowingWidget widget;
  QEvent first(QEvent::User);
  EXPECT_FALSE(QCoreApplication::sendEvent(&widget, &first));

  ThrowingFilter filter;
  QWidget filtered;
  filtered.installEventFilter(&filter);
  QEvent second(QEvent::User);
  QCoreApplication::sendEvent(&filtered, &second);

  QEvent third(QEvent::User);
  QCoreApplication::sendEvent(&widget, &third);
  EXPECT_EQ(widget.seen, 2);
  EXPECT_EQ(reports.texts, (std::vector<std::string>{"event handler: handler broke", "event handler: filter broke",
                                                     "event handler: handler broke"}));
}

// A sheet left open at quit leaves its awaiters without a result: no failure then, one at any other time.
TEST(ReportingApplication, AnAbandonedResultIsAFailureUntilTheApplicationQuits) {
  Reports reports;
  reportUnhandled(std::make_exception_ptr(CompleterAbandoned()), "sheet");
  noteQuitting();
  reportUnhandled(std::make_exception_ptr(CompleterAbandoned()), "sheet");
  reportUnhandled(std::make_exception_ptr(std::runtime_error("broke")), "task");
  noteQuitting(false);
  EXPECT_EQ(reports.texts, (std::vector<std::string>{"sheet: completer dropped without a result", "task: broke"}));
}
